#include "EscrituraMasiva.h"
#include "EscrituraMasivaInterna.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"
#include "Transaccion.h"
#include "schema/Esquema.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace peln {

namespace {

// "(?, ?, ...)" for one row.
QString marcasFila(qsizetype columnas)
{
    QString grupo = QStringLiteral("(?");
    for (qsizetype c = 1; c < columnas; ++c)
        grupo += QStringLiteral(", ?");
    return grupo + u')';
}

} // namespace

namespace masiva {

QString listaColumnas(const QStringList& columnas)
{
    QStringList cols;
    for (const QString& c : columnas)
        cols << Identificador(c);
    return cols.join(QStringLiteral(", "));
}

// "INSERT ... VALUES (?, ...), (?, ...)" for `filas` rows.
QString insercion(const QString& tabla, const QStringList& columnas, qsizetype filas)
{
    QStringList grupos;
    for (qsizetype f = 0; f < filas; ++f)
        grupos << marcasFila(columnas.size());
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(Identificador(tabla), listaColumnas(columnas), grupos.join(QStringLiteral(", ")));
}

// The engine's own words for a refused row: the first line of what it said.
QString PalabrasDelMotor(const QString& detalle, const QString& mensaje)
{
    const QString d = detalle.section(u'\n', 0, 0).trimmed();
    return d.isEmpty() ? mensaje : d;
}

// Every row carries one value per column named.
void exigirAncho(std::size_t valores, std::size_t n, const QString& tabla)
{
    if (valores != n)
        throw ErrorUsuario(
            QStringLiteral("Fila con %1 valores para escribir en %2; se esperaban %3.").arg(valores).arg(tabla).arg(n));
}

void exigirAncho(const FilasValores& filas, std::size_t n, const QString& tabla)
{
    for (const auto& f : filas)
        exigirAncho(f.size(), n, tabla);
}

} // namespace masiva

using namespace masiva;

namespace {

// ---- SQLite: the engine's own statements, prepared once

// Rows kept for a statement: their values, typed, and their texts as UTF-8 in one buffer (handed
// UTF-16, the engine would convert each value into a block of its own). Texts are bound where they
// lie, without a copy: every row is put before any is bound, so the buffer does not move until
// the statement has run and Vaciar() lets it go.
class FilasSqlite {
public:
    explicit FilasSqlite(std::size_t columnas)
        : m_columnas(columnas)
    {
    }

    void Poner(std::span<const ValorFila> fila)
    {
        for (const ValorFila& v : fila) {
            Pendiente p{v.clase, v.entero, v.real, 0, 0};
            if (v.clase == ValorFila::Texto)
                ponerTexto(p, *v.texto, v.ascii);
            m_valores.push_back(p);
        }
        ++m_filas;
    }
    void Poner(const std::vector<QVariant>& fila)
    {
        for (const QVariant& v : fila) {
            Pendiente p{kVariante, 0, 0.0, 0, 0};
            const QString* t = v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
            if (t && !v.isNull() && !t->isNull()) {
                p.clase = ValorFila::Texto;
                ponerTexto(p, *t, false);
            } else {
                p.desde = m_variantes.size();
                m_variantes.push_back(v);
            }
            m_valores.push_back(p);
        }
        ++m_filas;
    }
    std::size_t filas() const { return m_filas; }

    // Binds `n` rows kept from row `desde` on to parameters 1, 2, ... in order, or one row to
    // `indices` (a parameter per column). The engine's code of the first failure.
    int Ligar(sqlite3_stmt* st, std::size_t desde, std::size_t n, const int* indices = nullptr) const
    {
        const std::size_t base = desde * m_columnas;
        const std::size_t total = n * m_columnas;
        for (std::size_t i = 0; i < total; ++i) {
            const Pendiente& v = m_valores[base + i];
            const int p = indices ? indices[i] : static_cast<int>(i) + 1;
            int r = SQLITE_OK;
            switch (v.clase) {
            case ValorFila::Nulo:
                r = sqlite3_bind_null(st, p);
                break;
            case ValorFila::Entero:
                r = sqlite3_bind_int64(st, p, v.entero);
                break;
            case ValorFila::Real:
                r = sqlite3_bind_double(st, p, v.real);
                break;
            case ValorFila::Texto:
                r = sqlite3_bind_text(st, p, m_utf8.data() + v.desde, v.largo, SQLITE_STATIC);
                break;
            default:
                r = directo::VincularSqlite(st, p, m_variantes[v.desde]);
            }
            if (r != SQLITE_OK)
                return r;
        }
        return SQLITE_OK;
    }

    // Only once the statement bound to them has run.
    void Vaciar()
    {
        m_filas = 0;
        m_valores.clear();
        m_variantes.clear();
        // A buffer grown by long texts is let go rather than kept for the next rows.
        if (m_utf8.capacity() > (std::size_t(1) << 20))
            std::string().swap(m_utf8);
        else
            m_utf8.clear();
    }

private:
    static constexpr unsigned char kVariante = 0xff; // bound as Qt binds it, from m_variantes
    struct Pendiente {
        unsigned char clase;
        qint64 entero;
        double real;
        std::size_t desde; // a text's place in m_utf8, a variant's in m_variantes
        int largo;
    };

    void ponerTexto(Pendiente& p, const QString& t, bool ascii)
    {
        const std::size_t desde = m_utf8.size();
        const std::size_t n = static_cast<std::size_t>(t.size());
        m_utf8.resize(desde + n);
        if (ascii) {
            const char16_t* s = reinterpret_cast<const char16_t*>(t.constData());
            char* d = m_utf8.data() + desde;
            for (std::size_t k = 0; k < n; ++k)
                d[k] = char(s[k]);
        } else if (!directo::CopiarAscii(t, m_utf8.data() + desde)) {
            m_utf8.resize(desde);
            const QByteArray u = t.toUtf8();
            m_utf8.append(u.constData(), static_cast<std::size_t>(u.size()));
        }
        p.desde = desde;
        p.largo = static_cast<int>(m_utf8.size() - desde);
    }

    std::size_t m_columnas;
    std::size_t m_filas = 0;
    std::vector<Pendiente> m_valores; // row after row
    std::vector<QVariant> m_variantes;
    std::string m_utf8;
};

class SentenciaSqlite {
public:
    // Taken from the statements the connection keeps, or prepared; given back when done.
    SentenciaSqlite(Conexion& con, const QString& sql)
        : m_con(con)
        , m_db(con.Sqlite())
        , m_sql(sql)
        , m_generacion(con.generacion())
        , m_st(con.PrepararSqlite(sql))
    {
        if (m_st == nullptr)
            Fallar();
    }
    ~SentenciaSqlite() { m_con.DevolverSqlite(m_sql, m_generacion, m_st); }
    SentenciaSqlite(const SentenciaSqlite&) = delete;
    SentenciaSqlite& operator=(const SentenciaSqlite&) = delete;

    // Binds a value that stays for every run: the engine keeps its own copy.
    void VincularFijo(int i, const QVariant& v)
    {
        if (directo::VincularSqlite(m_st, i, v) != SQLITE_OK)
            Fallar();
    }
    // The position of :nombre, 0 when the text does not use it.
    int Indice(const QString& nombre) const
    {
        const QByteArray n = (nombre.startsWith(u':') ? nombre : QStringLiteral(":") + nombre).toUtf8();
        return sqlite3_bind_parameter_index(m_st, n.constData());
    }
    // Runs the statement once on rows of `filas` (see FilasSqlite::Ligar); false when the engine
    // refuses it, its words left on the connection.
    bool Correr(const FilasSqlite& filas, std::size_t desde, std::size_t n, const int* indices = nullptr)
    {
        const bool ok = filas.Ligar(m_st, desde, n, indices) == SQLITE_OK && sqlite3_step(m_st) == SQLITE_DONE;
        sqlite3_reset(m_st);
        return ok;
    }
    // The same, throwing when refused; the rows it changed.
    int Ejecutar(const FilasSqlite& filas, std::size_t desde, std::size_t n, const int* indices = nullptr)
    {
        if (!Correr(filas, desde, n, indices))
            Fallar();
        return sqlite3_changes(m_db);
    }
    [[noreturn]] void Fallar() { LanzarFallo(FalloSqlite(m_db)); }

private:
    Conexion& m_con;
    sqlite3* m_db;
    QString m_sql;
    quint64 m_generacion;
    sqlite3_stmt* m_st = nullptr;
};

// Whether a failed statement was refused for its values (a key, NOT NULL, CHECK, a trigger, a type)
// with the transaction still open, so that its rows can go again one by one.
bool RefusadaPorSusValores(sqlite3* db, bool enTransaccion)
{
    if (enTransaccion && sqlite3_get_autocommit(db) != 0)
        return false; // the engine rolled the transaction back
    return FalloDeLaFila(FalloSqlite(db).causa);
}

} // namespace

// Several rows a statement: as many as the engine's limit of bound values allows, 32 at most.
// Each run of a statement costs what a few rows do (and a table with AUTOINCREMENT writes its
// counter once a statement). Rows short of a full statement go one a statement.
class EscrituraMasiva::InsercionSqlite {
public:
    static constexpr int MaxFilasPorInsercion = 32;

    InsercionSqlite(Conexion& con, const QString& tabla, const QStringList& columnas)
        : m_con(con)
        , m_tabla(tabla)
        , m_columnas(columnas)
        , m_filas(static_cast<std::size_t>(columnas.size()))
    {
        const int limite = sqlite3_limit(con.Sqlite(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        m_porInsercion = static_cast<std::size_t>(
            std::clamp(limite / std::max(static_cast<int>(columnas.size()), 1), 1, MaxFilasPorInsercion));
    }

    FilasSqlite& filas() { return m_filas; }
    bool lleno() const { return m_filas.filas() >= m_porInsercion; }

    // Inserts the rows kept, in their order. A full set goes in one statement; when the engine
    // refuses it (or the rows are fewer), each row goes alone, and a refused one is told to
    // `rechazo` by its place from `primera` on. Without `rechazo` the refusal throws. The rows stored.
    qint64 Escribir(const Rechazo& rechazo, std::size_t primera)
    {
        const std::size_t n = m_filas.filas();
        sqlite3* db = m_con.Sqlite();
        const bool enTransaccion = sqlite3_get_autocommit(db) == 0;
        const auto refusada = [&](SentenciaSqlite& st) {
            if (!rechazo || !RefusadaPorSusValores(db, enTransaccion))
                st.Fallar();
        };
        qint64 guardadas = 0;
        if (n == m_porInsercion && n > 1) {
            if (SentenciaSqlite* st = varias()) {
                if (st->Correr(m_filas, 0, n))
                    guardadas = static_cast<qint64>(n);
                else
                    refusada(*st);
            }
        }
        if (guardadas == 0) {
            SentenciaSqlite& st = una();
            for (std::size_t f = 0; f < n; ++f) {
                if (st.Correr(m_filas, f, 1)) {
                    ++guardadas;
                    continue;
                }
                refusada(st);
                const FalloMotor fallo = FalloSqlite(db);
                rechazo(primera + f, PalabrasDelMotor(fallo.detalle, QString::fromUtf8(sqlite3_errmsg(db))));
            }
        }
        m_filas.Vaciar();
        return guardadas;
    }

private:
    SentenciaSqlite& una()
    {
        if (!m_una)
            m_una.emplace(m_con, insercion(m_tabla, m_columnas, 1));
        return *m_una;
    }
    // The statement of a full set, or nullptr when the engine does not take one so long.
    SentenciaSqlite* varias()
    {
        if (!m_varias && !m_sinVarias) {
            try {
                m_varias.emplace(m_con, insercion(m_tabla, m_columnas, static_cast<qsizetype>(m_porInsercion)));
            } catch (const ErrorUsuario&) {
                m_sinVarias = true;
            }
        }
        return m_varias ? &*m_varias : nullptr;
    }

    Conexion& m_con;
    QString m_tabla;
    QStringList m_columnas;
    FilasSqlite m_filas;
    std::size_t m_porInsercion = 1;
    std::optional<SentenciaSqlite> m_una, m_varias;
    bool m_sinVarias = false;
};

// ---- the writer

EscrituraMasiva::EscrituraMasiva(Conexion& con, const QString& tabla, const QStringList& columnas, Rechazo rechazo)
    : m_con(con)
    , m_tabla(tabla)
    , m_columnas(columnas)
    , m_rechazo(std::move(rechazo))
{
    if (directo::Sqlite(con) != nullptr && !columnas.isEmpty())
        m_sqlite = std::make_unique<InsercionSqlite>(con, tabla, columnas);
}

EscrituraMasiva::~EscrituraMasiva() = default;

QVariant ValorFila::variante() const
{
    switch (clase) {
    case Entero:
        if (entero >= std::numeric_limits<int>::min() && entero <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(entero));
        return QVariant(static_cast<qlonglong>(entero));
    case Real:
        return QVariant(real);
    case Texto:
        return *texto;
    default:
        return QVariant();
    }
}

void EscrituraMasiva::Agregar(std::vector<QVariant> fila)
{
    exigirAncho(fila.size(), static_cast<std::size_t>(m_columnas.size()), m_tabla);
    ++m_dadas;
    if (m_sqlite) {
        m_sqlite->filas().Poner(fila);
        if (m_sqlite->lleno())
            escribir();
        return;
    }
    m_filas.push_back(std::move(fila));
    if (m_filas.size() >= FilasPorEnvio)
        escribir();
}

void EscrituraMasiva::Agregar(std::span<const ValorFila> fila)
{
    if (!m_sqlite) {
        std::vector<QVariant> valores;
        valores.reserve(fila.size());
        for (const ValorFila& v : fila)
            valores.push_back(v.variante());
        Agregar(std::move(valores));
        return;
    }
    exigirAncho(fila.size(), static_cast<std::size_t>(m_columnas.size()), m_tabla);
    ++m_dadas;
    m_sqlite->filas().Poner(fila);
    if (m_sqlite->lleno())
        escribir();
}

void EscrituraMasiva::escribir()
{
    if (m_sqlite) {
        m_guardadas += m_sqlite->Escribir(m_rechazo, m_primera);
    } else if (!m_filas.empty() && !m_columnas.isEmpty()) {
        if (m_rechazo) {
            m_guardadas += insertarPgRechazando(m_con, m_tabla, m_columnas, m_filas, m_rechazo, m_primera);
        } else {
            insertarPg(m_con, m_tabla, m_columnas, m_filas);
            m_guardadas += static_cast<qint64>(m_filas.size());
        }
    }
    m_filas.clear();
    m_primera = m_dadas;
}

void EscrituraMasiva::Terminar()
{
    escribir();
    m_dadas = 0;
    m_primera = 0;
}

void EscrituraMasiva::Insertar(
    Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
    if (filas.empty())
        return;
    exigirAncho(filas, static_cast<std::size_t>(columnas.size()), tabla);
    if (columnas.isEmpty())
        return;
    if (directo::Sqlite(con) == nullptr) {
        insertarPg(con, tabla, columnas, filas);
        return;
    }
    EscrituraMasiva w(con, tabla, columnas);
    for (const auto& f : filas) {
        w.m_sqlite->filas().Poner(f);
        if (w.m_sqlite->lleno())
            w.escribir();
    }
    w.Terminar();
}

int EscrituraMasiva::Actualizar(Conexion& con, const QString& tabla, const QStringList& columnas,
    const QStringList& columnasClave, const FilasValores& filas, const QString& condicion,
    const std::vector<std::pair<QString, QVariant>>& parametros)
{
    if (filas.empty())
        return 0;
    const std::size_t n = static_cast<std::size_t>(columnas.size() + columnasClave.size());
    exigirAncho(filas, n, tabla);
    const QString t = Identificador(tabla);
    const QString extra = condicion.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condicion);

    // PostgreSQL: one statement, each column's values bound as one array that it joins as a table.
    std::vector<std::size_t> elegidas;
    std::vector<int> veces; // how many given rows each one sent stands for
    PGconn* pg = filas.size() > 1 ? postgresLibre(con) : nullptr;
    if (pg && filasUnicas(filas, static_cast<std::size_t>(columnas.size()), elegidas, veces)) {
        const QStringList todas = columnas + columnasClave;
        const QStringList nombresTipos = nombresTiposPg(con, pg, tabla, todas);
        std::vector<std::pair<QString, QVariant>> valores = parametros;
        QStringList arreglos, nombres, set, donde;
        bool escribible = true;
        for (std::size_t c = 0; c <= n && escribible; ++c) {
            // The last array: how many given rows each row sent stands for. A column the table does
            // not have goes to the row-by-row statements below, which refuse it by name.
            const QString tipo = c < n ? nombresTipos[static_cast<qsizetype>(c)] : QStringLiteral("INTEGER");
            const TipoPg clase = tipoDeNombre(tipo);
            QByteArray arreglo = "{";
            escribible = !tipo.isEmpty();
            for (std::size_t e = 0; e < elegidas.size() && escribible; ++e) {
                if (e > 0)
                    arreglo += ',';
                if (c == n)
                    arreglo += QByteArray::number(veces[e]);
                else
                    escribible = elementoArreglo(arreglo, filas[elegidas[e]][c], clase);
            }
            arreglo += '}';
            const QString nombre = QStringLiteral("c%1").arg(c);
            const QString parametro = QStringLiteral("masiva%1").arg(c);
            valores.push_back({parametro, QString::fromUtf8(arreglo)});
            arreglos << QStringLiteral("CAST(:%1 AS %2[])").arg(parametro, tipo);
            nombres << nombre;
            if (c < static_cast<std::size_t>(columnas.size()))
                set << QStringLiteral("%1 = s.%2").arg(Identificador(columnas[static_cast<qsizetype>(c)]), nombre);
            else if (c < n)
                donde << QStringLiteral("%1.%2 = s.%3").arg(t, Identificador(todas[static_cast<qsizetype>(c)]), nombre);
        }
        if (escribible) {
            // Each changed row counts as many times as given rows reached it, as row by row.
            return Consulta::Valor(con,
                QStringLiteral("WITH s AS (SELECT * FROM unnest(%1) AS s(%2)), "
                               "u AS (UPDATE %3 SET %4 FROM s WHERE %5%6 RETURNING s.c%7) "
                               "SELECT COALESCE(SUM(c%7), 0) FROM u")
                    .arg(arreglos.join(QStringLiteral(", ")), nombres.join(QStringLiteral(", ")), t,
                        set.join(QStringLiteral(", ")), donde.join(QStringLiteral(" AND ")), extra, QString::number(n)),
                valores)
                .toInt();
        }
    }

    // One prepared statement run once per row, in order.
    QStringList set, donde;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        set << QStringLiteral("%1 = :masiva%2").arg(Identificador(columnas[i])).arg(i);
    for (qsizetype i = 0; i < columnasClave.size(); ++i)
        donde << QStringLiteral("%1 = :masiva%2").arg(Identificador(columnasClave[i])).arg(columnas.size() + i);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                            .arg(t, set.join(QStringLiteral(", ")), donde.join(QStringLiteral(" AND ")), extra);
    int total = 0;
    if (directo::Sqlite(con) != nullptr) {
        SentenciaSqlite st(con, sql);
        // As Qt binds: a value whose name is not in the text is left out.
        for (const auto& [nombre, valor] : parametros)
            if (const int i = st.Indice(nombre); i > 0)
                st.VincularFijo(i, valor);
        std::vector<int> indices;
        for (std::size_t c = 0; c < n; ++c)
            indices.push_back(st.Indice(QStringLiteral("masiva%1").arg(c)));
        // Each row's texts stay in `fila` until its run is done.
        FilasSqlite fila(n);
        for (const auto& f : filas) {
            fila.Poner(f);
            total += st.Ejecutar(fila, 0, 1, indices.data());
            fila.Vaciar();
        }
        return total;
    }
    Consulta q(con);
    q.Add(sql);
    q.Prepare();
    for (const auto& f : filas) {
        for (const auto& [nombre, valor] : parametros)
            q.Bind(nombre, valor);
        for (std::size_t c = 0; c < n; ++c)
            q.Bind(QStringLiteral("masiva%1").arg(c), f[c]);
        total += q.Exec();
    }
    return total;
}

} // namespace peln
