/*
 * Holds a scenario key and origin code, reads that scenario's parameters and active algorithm ids,
 * and loads query results into memory as FilasMemoria, which IndiceFilas keys by column values for
 * lookup. Writes either replace a scenario's rows or update them by key. Each write opens its own
 * transaction unless a run is under way inside an open transaction. CargarAlgoritmos marks the
 * start of a run and CerrarConsultas its end; both drop the cached matrix and prices. Each
 * distinct warning text is logged once.
 */
#include "Datos.h"

#include "ClavesAlgoritmo.h"
#include "MatrizTrafico.h"
#include "PlantaExternaInterno.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EscrituraMasiva.h"
#include "data/Transaccion.h"

#include <QSqlRecord>
#include <charconv>
#include <cmath>

namespace peln {

const QStringList& idOrigen::Todos()
{
    // Built once on first call; FijarOrigen accepts only these codes.
    static const QStringList todos = {CALRA, PDI, PDII, PDIII, PDIV, SEI, SEII, SEIII, SEAER, CAJST, EXT, INA, TRI, TR,
        TX, TXSIN, TXSEN, CX, GES, PEOPX, SOP, CA, OPEX};
    return todos;
}

TDatos::TDatos(Conexion& con)
    : m_con(con)
{
}

TDatos::~TDatos() = default;

void TDatos::FijarClave(const ClaveEscenario& c)
{
    // Assigns only the ClaveEscenario part of m_contexto, so Origen keeps its value.
    static_cast<ClaveEscenario&>(m_contexto) = c;
}

void TDatos::FijarClave(int IdVersion, int IdProyecto, int IdEscenario, int IdOperador, const QString& IdLocalidad)
{
    FijarClave(ClaveEscenario{IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad});
}

void TDatos::FijarOrigen(const QString& codigo)
{
    // On an unknown code it throws before assigning, so the previous Origen stays.
    if (!idOrigen::Todos().contains(codigo))
        throw ErrorUsuario(
            QStringLiteral("El código de origen \"%1\" no es uno de los códigos del modelo.").arg(codigo));
    m_contexto.Origen = codigo;
}

void TDatos::TomarParametros(const ClaveEscenario& c)
{
    m_parametros = ParametrosEscenario::Leer(m_con, c.IdVersion, c.IdProyecto, c.IdEscenario);
    // The forced mode overrides the stored ModoTrafico only when the scenario's parameters exist.
    if (m_modoForzado && m_parametros.Existe())
        m_parametros.Fijar(QStringLiteral("ModoTrafico"), *m_modoForzado);
    // The cached values derived from the parameters are dropped so they are worked out again from
    // the new ones.
    m_modoTrafico.reset();
    m_distanciaMaxima.reset();
    const QVariant moneda = Consulta::Valor(m_con,
        QStringLiteral("SELECT IdMoneda FROM Proyectos WHERE IdProyecto = :p"), {{QStringLiteral("p"), c.IdProyecto}});
    // A missing project row or a null currency both give 0.
    m_monedaProyecto = moneda.isNull() ? 0 : moneda.toInt();
}

void TDatos::CargarAlgoritmos(const ClaveEscenario& c)
{
    m_algoritmos.clear();
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdAlgoritmo FROM Algoritmos"));
    q.Add(QStringLiteral("WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e"));
    q.Bind(QStringLiteral("v"), c.IdVersion)
        .Bind(QStringLiteral("p"), c.IdProyecto)
        .Bind(QStringLiteral("e"), c.IdEscenario);
    q.Open();
    while (q.Next()) {
        // The id is text; the run compares it with a number.
        if (const std::optional<int> id = NumeroAlgoritmo(q.Value(0)))
            m_algoritmos.insert(*id);
    }
    q.Close();
    // Kept so AlgoritmoActivo answers only for this version, project and scenario.
    m_claveAlgoritmos = c;
    m_algoritmosCargados = true;
    // The run's switches mark its start: what it reads once is read again from here.
    m_enCorrida = true;
    m_matriz.reset();
    olvidarPrecios();
}

bool TDatos::AlgoritmoActivo(const ClaveEscenario& c, int id) const
{
    // Operator and locality are not compared, so any key sharing version, project and scenario
    // matches.
    return m_algoritmosCargados && c.IdVersion == m_claveAlgoritmos.IdVersion
        && c.IdProyecto == m_claveAlgoritmos.IdProyecto && c.IdEscenario == m_claveAlgoritmos.IdEscenario
        && m_algoritmos.contains(id);
}

void TDatos::CerrarConsultas()
{
    m_algoritmosCargados = false;
    m_algoritmos.clear();
    m_enCorrida = false;
    m_matriz.reset();
    olvidarPrecios();
}

void TDatos::Log(const QString& linea) const
{
    if (m_log)
        m_log(linea);
}

void TDatos::Advertir(const QString& texto)
{
    // The set is never cleared here, so a repeated text stays silent for the life of the object.
    if (m_advertencias.contains(texto))
        return;
    m_advertencias.insert(texto);
    Log(QStringLiteral("   Advertencia: ") + texto);
}

QVariant TDatos::NuloACero(const QVariant& v)
{
    // Only null changes, to the integer 0; any other value keeps its type.
    return v.isNull() ? QVariant(0) : v;
}

// ---- rows in memory

int FilasMemoria::Columna(const QString& nombre) const
{
    // The spelling of the query first: it needs no lower-case copy.
    auto it = m_indiceExacto.constFind(nombre);
    // Falls back to the lower-case name, so a lookup ignores case; an unknown name throws.
    if (it != m_indiceExacto.constEnd())
        return *it;
    it = m_indice.constFind(nombre.toLower());
    if (it == m_indice.constEnd())
        throw ErrorUsuario(QStringLiteral("La columna \"%1\" no está en la consulta.").arg(nombre));
    return *it;
}

void IndiceFilas::AgregarAClave(QString& k, const QVariant& v)
{
    const int tipo = v.typeId();
    if (v.isNull()) {
        k += QChar(0x01);
    } else if (tipo == QMetaType::QString || tipo == QMetaType::QByteArray) {
        // Text is lower-cased, so keys match regardless of case.
        k += v.toString().toLower();
    } else {
        const double d = v.toDouble();
        // A whole number below 2^53 prints the same as with 17 digits, without the slow conversion
        // and without a string of its own.
        if (d == std::trunc(d) && std::abs(d) < 9007199254740992.0 && !(d == 0.0 && std::signbit(d))) {
            char cifras[24];
            const auto fin = std::to_chars(cifras, cifras + sizeof cifras, static_cast<long long>(d)).ptr;
            k += QLatin1StringView(cifras, fin - cifras);
        } else {
            k += QString::number(d, 'g', 17);
        }
    }
    // Each value is closed by this separator, so ("ab","c") and ("a","bc") give different keys.
    k += QChar(0x1f);
}

QString IndiceFilas::TextoClave(const QVariantList& valores)
{
    QString k;
    for (const QVariant& v : valores)
        AgregarAClave(k, v);
    return k;
}

IndiceFilas::IndiceFilas(const FilasMemoria& filas, const QStringList& columnas)
{
    QList<int> cols;
    for (const QString& c : columnas)
        cols << filas.Columna(c);
    m_filas.reserve(filas.Cantidad());
    for (int i = 0; i < filas.Cantidad(); ++i) {
        QString k;
        k.reserve(8 * cols.size());
        for (int c : cols)
            AgregarAClave(k, filas[i][static_cast<std::size_t>(c)]);
        // The first row with a given key wins; later duplicates are skipped.
        if (!m_filas.contains(k))
            m_filas.insert(k, i);
    }
}

int IndiceFilas::Buscar(const QVariantList& valores) const
{
    // Returns -1 when no row has these values. The key is built by the same rules as the index.
    return m_filas.value(TextoClave(valores), -1);
}

FilasMemoria TDatos::CargarFilas(const QString& sql, const ParametrosSql& parametros)
{
    Consulta q(m_con);
    q.Add(sql);
    for (const auto& p : parametros)
        q.Bind(p.first, p.second);
    q.AbrirLectura();
    FilasMemoria r;
    const QSqlRecord rec = q.Record();
    // If two column names differ only in case, the later one owns the lower-case entry.
    for (int i = 0; i < rec.count(); ++i) {
        r.m_columnas << rec.fieldName(i);
        r.m_indiceExacto.insert(rec.fieldName(i), i);
        r.m_indice.insert(rec.fieldName(i).toLower(), i);
    }
    const int n = rec.count();
    while (q.Next()) {
        FilasMemoria::Fila f;
        f.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            f.push_back(q.Value(i));
        r.m_filas.push_back(std::move(f));
    }
    q.Close();
    return r;
}

int TDatos::BorrarDeEscenario(const QString& tabla, const ClaveEscenario& c)
{
    return Consulta::Ejecutar(m_con,
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(Identificador(tabla), plantaexterna::kFiltroEscenario),
        plantaexterna::ClaveSql(c));
}

int TDatos::ReemplazarDeEscenario(const QString& tabla, const QStringList& columnas,
    const std::vector<std::vector<QVariant>>& filas, const ClaveEscenario& c)
{
    // When the stored rows already equal these, nothing is written and 0 is returned.
    if (EscrituraMasiva::YaGuardadas(
            m_con, tabla, columnas, filas, plantaexterna::kFiltroEscenario, plantaexterna::ClaveSql(c)))
        return 0;
    // The delete runs first, then the insert. Without the delete, each call would add a second
    // copy of the scenario's rows.
    BorrarDeEscenario(tabla, c);
    return AgregarFilas(tabla, columnas, filas);
}

int TDatos::ActualizarPorClave(const QString& tabla, const QStringList& columnas, const QStringList& columnasClave,
    const std::vector<std::vector<QVariant>>& filas)
{
    if (filas.empty())
        return 0;
    // If Actualizar throws, Commit is never reached.
    std::optional<Transaccion> tx = propiaTransaccion();
    const int total = EscrituraMasiva::Actualizar(m_con, tabla, columnas, columnasClave, filas);
    if (tx)
        tx->Commit();
    return total;
}

int TDatos::AgregarFilas(
    const QString& tabla, const QStringList& columnas, const std::vector<std::vector<QVariant>>& filas)
{
    if (filas.empty())
        return 0;
    std::optional<Transaccion> tx = propiaTransaccion();
    Consulta::InsertarFilas(m_con, tabla, columnas, filas);
    if (tx)
        tx->Commit();
    // Counts the rows passed in, not rows reported by the database.
    return static_cast<int>(filas.size());
}

std::optional<Transaccion> TDatos::propiaTransaccion()
{
    // A run is one transaction that an error undoes whole: a write within it needs no savepoint of
    // its own, which on PostgreSQL is two more trips to the server.
    if (m_enCorrida && m_con.profundidadTransaccion() > 0)
        return std::nullopt;
    // Outside a run, or in a run with no open transaction, the write gets a transaction of its
    // own.
    return std::optional<Transaccion>(std::in_place, m_con);
}

} // namespace peln
