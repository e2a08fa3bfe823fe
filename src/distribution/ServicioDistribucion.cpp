/*
 * Runs the cost distribution of one scenario against the database. It checks the inputs, locks the
 * shared tables and runs the scenario's model twice: once with basic traffic only and once in the
 * final traffic mode. It copies each run's costs into the distribution's input tables, builds the
 * demand and derives the weights, then splits the costs through Distribuir. The results, summaries
 * and balance row are stored in one transaction, committed only at the end. A stop request between
 * steps rolls everything back. CorredorModelo adapts the model's run and holds its messages while
 * the transaction is open. Static helpers read back the stored balance, order and export the
 * result tables, and word the traffic-mode texts.
 */
#include "ServicioDistribucion.h"

#include "FilasDistribucion.h"

#include "data/BloqueosOperacion.h"
#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/Numeros.h"
#include "data/Regional.h"
#include "data/Transaccion.h"
#include "model/CostoEscenario.h"
#include "model/Datos.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace peln::distribucion {

namespace {

using Parametros = std::vector<std::pair<QString, QVariant>>;

const QString kSinInterconexion = QStringLiteral("Costeando Escenario Sin Interconexión");
const QString kConInterconexion = QStringLiteral("Costeando Escenario Con Interconexión");
const QString kNoSeDistribuyo
    = QStringLiteral("No se realizó la distribución de costos; se conservan los resultados anteriores.");
const QString kDetenida = QStringLiteral("La distribución de costos fue detenida por el usuario. No se guardó ningún "
                                         "resultado de esta distribución; se conservan los anteriores.");

// An amount as the regional setting writes it, in whole units.
QString Monto(double v)
{
    // Rounds to whole units first, then writes the amount with no decimals as the regional setting
    // gives it.
    return TextoCifra(double(RedondearEntero(v)), 0);
}

// Codes are compared as the database compares them: without case, surrounding blanks ignored.
QString Clave(const QVariant& v)
{
    return v.toString().trimmed().toCaseFolded();
}
QString Clave3(const QVariant& a, const QVariant& b, const QVariant& c)
{
    // The three keys are joined by the unit-separator character, so "a" + "bc" and "ab" + "c"
    // never make the same key.
    return Clave(a) + QChar(0x1f) + Clave(b) + QChar(0x1f) + Clave(c);
}

Parametros ClaveSql(const ClaveEscenario& c)
{
    // The :v, :p and :e parameters that every per-scenario statement filters on.
    return {
        {QStringLiteral("v"), c.IdVersion}, {QStringLiteral("p"), c.IdProyecto}, {QStringLiteral("e"), c.IdEscenario}};
}

// Money as the currency columns keep it: four decimals.
QVariant Moneda(double v)
{
    return RoundHalfEven(v, 4);
}

bool Bandera(const QVariant& v)
{
    // A null flag counts as false.
    return !v.isNull() && v.toBool();
}

// The statement's rows, each as a list of values; read whole so that updates can follow.
std::vector<std::vector<QVariant>> Leer(Conexion& con, const QString& sql, const Parametros& p = {})
{
    // Every named parameter is bound before opening; the column count is taken from the record
    // once, and an empty result gives an empty vector.
    Consulta q(con);
    q.Add(sql);
    for (const auto& [n, v] : p)
        q.Bind(n, v);
    q.Open();
    std::vector<std::vector<QVariant>> filas;
    const int columnas = q.Record().count();
    while (q.Next()) {
        std::vector<QVariant> f;
        f.reserve(std::size_t(columnas));
        for (int i = 0; i < columnas; ++i)
            f.push_back(q.Value(i));
        filas.push_back(std::move(f));
    }
    return filas;
}

QVariant ValorModo(Conexion& con, int idProyecto, int idEscenario)
{
    // The Parametros row is the one whose version matches the scenario's; a missing row gives a
    // null or invalid value, which callers check.
    return Consulta::Valor(con,
        QStringLiteral("SELECT pa.ModoTrafico FROM Parametros pa JOIN Escenarios es ON es.IdProyecto = pa.IdProyecto "
                       "AND es.IdEscenario = pa.IdEscenario AND es.IdVersion = pa.IdVersion "
                       "WHERE es.IdProyecto = :p AND es.IdEscenario = :e"),
        {{QStringLiteral("p"), idProyecto}, {QStringLiteral("e"), idEscenario}});
}

QString NombreModo(Conexion& con, int modo)
{
    const QVariant d = Consulta::Valor(con,
        QStringLiteral("SELECT Descripcion FROM ModosTrafico WHERE ModoTrafico = :m"), {{QStringLiteral("m"), modo}});
    const QString texto = d.isNull() ? QString() : d.toString().trimmed();
    // Example: mode 2 with a description gives "2 - <description>"; with none, just "2".
    return texto.isEmpty() ? QString::number(modo) : QStringLiteral("%1 - %2").arg(modo).arg(texto);
}

} // namespace

// ---- CorredorModelo

bool CorredorModelo::Diferida::Preguntar(const QString& texto, const QString& titulo)
{
    // Inside the distribution's transaction a question is the check's again: it was answered Yes.
    return directa ? directa->Preguntar(texto, titulo) : true;
}

void CorredorModelo::Diferida::Informar(const QString& texto)
{
    // Messages go straight to the user only while directa is set, which happens during
    // VerificarModulos; otherwise they queue until Correr clears them before the next run.
    if (directa)
        directa->Informar(texto);
    else
        mensajes << texto;
}

void CorredorModelo::Diferida::Error(const QString& texto)
{
    // Errors follow the same rule as Informar, queued in the same list.
    if (directa)
        directa->Error(texto);
    else
        mensajes << texto;
}

// The run is built with the deferring interaction, so it never speaks to the user directly; pasos
// lets the caller set the run up before use.
CorredorModelo::CorredorModelo(Conexion& con, TDatos& datos, Interaccion& interaccion,
    const std::function<void(Corrida&)>& pasos, ObservadorCorrida* observador)
    : m_interaccion(interaccion)
    , m_corrida(con, datos, m_diferida, observador)
{
    if (pasos)
        pasos(m_corrida);
}

bool CorredorModelo::VerificarModulos(int idProyecto, int idEscenario)
{
    // Fin clears directa on every exit, including an exception, so later runs inside the
    // transaction defer their messages again.
    m_diferida.directa = &m_interaccion;
    struct Fin {
        Diferida& d;
        ~Fin() { d.directa = nullptr; }
    } fin{m_diferida};
    return m_corrida.CheckModulosCargados(idProyecto, idEscenario);
}

ResultadoCorrida CorredorModelo::Correr(int idProyecto, int idEscenario, const QString&)
{
    // Clears the previous run's messages; the title is not passed to the run.
    m_diferida.mensajes.clear();
    return m_corrida.RunOneEscenario(idProyecto, idEscenario);
}

// ---- ServicioDistribucion

ServicioDistribucion::ServicioDistribucion(Conexion& con, TipoDistribucion tipo)
    : m_con(con)
    , m_tipo(tipo)
{
}

ServicioDistribucion::Cuadre ServicioDistribucion::LeerCuadre(Conexion& con, TipoDistribucion tipo)
{
    Cuadre c;
    // One balance row per distribution type; the subquery counts the stored result rows of that
    // type.
    const auto f = Leer(con,
        QStringLiteral(
            "SELECT c.CostoEscenario, c.Distribuido, c.NoAsignado, c.Markup, c.IdProyecto, c.IdEscenario, "
            "c.ModoTrafico, c.Usuario, c.Fecha, e.Nombre, (SELECT COUNT(*) FROM ResultadosDistr r WHERE "
            "r.TipoDistribucion = c.TipoDistribucion) FROM CuadreDistr c LEFT JOIN Escenarios e "
            "ON e.IdProyecto = c.IdProyecto AND e.IdEscenario = c.IdEscenario WHERE c.TipoDistribucion = :t"),
        {{QStringLiteral("t"), int(tipo)}});
    // With no row, hay stays false and every figure stays at its default.
    if (f.empty())
        return c;
    c.hay = true;
    c.costoEscenario = NuloACero(f[0][0]);
    c.distribuido = NuloACero(f[0][1]);
    c.noAsignado = NuloACero(f[0][2]);
    c.markup = NuloACero(f[0][3]);
    c.IdProyecto = f[0][4].toInt();
    c.IdEscenario = f[0][5].toInt();
    // A null traffic mode leaves the mode text empty, so TextoAutoria omits it.
    if (!f[0][6].isNull())
        c.modo = NombreModo(con, f[0][6].toInt());
    c.usuario = f[0][7].toString().trimmed();
    c.fecha = valores::ComoFechaHora(f[0][8]);
    c.escenario = f[0][9].toString().trimmed();
    c.filas = std::size_t(RedondearEntero(NuloACero(f[0][10])));
    return c;
}

QString ServicioDistribucion::TextoAutoria(const Cuadre& c)
{
    // Each part is added only when known. Example: 'Distribución del escenario 3 "Base" del
    // proyecto 1 (modo 2 - <description>), calculada por <usuario> el <date>.'
    if (!c.hay)
        return QStringLiteral("No hay una distribución guardada de este tipo.");
    if (!c.conocido())
        return QStringLiteral("Distribución de un escenario que no se guardó: fue calculada por una versión anterior "
                              "del programa. Calcule de nuevo para saber de qué escenario es.");
    QString t = QStringLiteral("Distribución del escenario %1").arg(c.IdEscenario);
    if (!c.escenario.isEmpty())
        t += QStringLiteral(" \"%1\"").arg(c.escenario);
    t += QStringLiteral(" del proyecto %1").arg(c.IdProyecto);
    if (!c.modo.isEmpty())
        t += QStringLiteral(" (modo %1)").arg(c.modo);
    t += QStringLiteral(", calculada");
    if (!c.usuario.isEmpty())
        t += QStringLiteral(" por %1").arg(c.usuario);
    if (c.fecha.isValid())
        t += QStringLiteral(" el %1").arg(TextoFechaHora(c.fecha));
    return t + u'.';
}

ServicioDistribucion::Cuadre ServicioDistribucion::CuadreDe(const ResultadoDistribucion& r)
{
    // Built from a fresh result without reading the database, so project, scenario, mode and
    // author stay empty.
    Cuadre c;
    c.hay = true;
    c.costoEscenario = r.costoEscenario;
    c.distribuido = r.distribuido;
    c.noAsignado = r.noAsignado;
    c.markup = r.calculo.markup;
    // The lines stored in ResultadosDistr.
    c.filas = std::size_t(std::count_if(r.calculo.filas.begin(), r.calculo.filas.end(),
        [](const FilaReparto& f) { return !f.idComponente.isEmpty(); }));
    return c;
}

ServicioDistribucion::Cuadre::Montos ServicioDistribucion::Cuadre::EnMontos() const
{
    // Each amount to the cent first, so that the shown amounts add up as written.
    auto centavos = [](double v) { return AlCentavo(Currency::FromDouble(v)); };
    Montos m;
    m.costo = centavos(costoEscenario);
    m.distribuido = centavos(distribuido);
    m.noAsignado = centavos(noAsignado);
    // Only one of exceso and redondeo is set; the other stays zero. Example: cost 1000.00,
    // distributed 998.00 and unassigned 1.50 give a rounding of 0.50.
    if (descuadrado())
        m.exceso = m.distribuido + m.noAsignado - m.costo;
    else
        m.redondeo = m.costo - m.distribuido - m.noAsignado;
    return m;
}

std::vector<std::pair<QString, Currency>> ServicioDistribucion::LineasCuadre(const Cuadre::Montos& m)
{
    // The five lines in display order; the one of exceso and redondeo that was not set shows zero.
    return {{QStringLiteral("Costo anual del escenario"), m.costo}, {QStringLiteral("Distribuido de más"), m.exceso},
        {QStringLiteral("Distribuido entre los servicios"), m.distribuido},
        {QStringLiteral("Costo no asignado"), m.noAsignado},
        {QStringLiteral("Redondeo de las partes a unidades"), m.redondeo}};
}

QString ServicioDistribucion::OrdenResumen()
{
    QStringList casos;
    // Only the item names matter here, so an empty row and demand are enough.
    const auto items = Resumen(FilaReparto{}, Demanda{}, TipoDistribucion::Incremental);
    for (std::size_t i = 0; i < items.size(); ++i)
        casos << QStringLiteral("WHEN :i%1 THEN %1").arg(i + 1);
    return QStringLiteral(" ORDER BY CASE Item ") + casos.join(u' ') + QStringLiteral(" ELSE 99 END, Item");
}

std::vector<std::pair<QString, QVariant>> ServicioDistribucion::ParametrosOrdenResumen()
{
    std::vector<std::pair<QString, QVariant>> p;
    const auto items = Resumen(FilaReparto{}, Demanda{}, TipoDistribucion::Incremental);
    for (std::size_t i = 0; i < items.size(); ++i)
        p.push_back({QStringLiteral("i%1").arg(i + 1), items[i].Item});
    return p;
}

QString ServicioDistribucion::OrdenResultados()
{
    // Orders by the three codes with nulls first.
    return OrdenNulosPrimero(
        {QStringLiteral("idComponente"), QStringLiteral("idSubcomponente"), QStringLiteral("idLineaInsumo")});
}

TablaExportacion ServicioDistribucion::Exportacion(Conexion& con, TipoDistribucion tipo, const QString& tabla)
{
    // The first line, the rows and the amounts of one state.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    const Cuadre cuadre = LeerCuadre(con, tipo);
    QString sql;
    // The rows in the order their tab shows them.
    const bool resultados = tabla == u"ResultadosDistr";
    // Only these three names are accepted, compared exactly; the SQL text uses fixed table names
    // and never the tabla argument itself.
    if (resultados)
        sql = QStringLiteral("SELECT * FROM ResultadosDistr WHERE TipoDistribucion = :t") + OrdenResultados();
    else if (tabla == u"ResumenDistr")
        sql = QStringLiteral("SELECT TipoDistribucion, Item, Anualidad, xUsuarioAnho, xMinuto, xEnlaceAnho FROM "
                             "ResumenDistr WHERE TipoDistribucion = :t")
            + OrdenResumen();
    else if (tabla == u"ResumenDistrRedAb")
        sql = QStringLiteral("SELECT * FROM ResumenDistrRedAb WHERE TipoDistribucion = :t") + OrdenResumen();
    else
        throw ErrorUsuario(QStringLiteral("No se puede exportar la tabla %1.").arg(tabla));

    TablaExportacion t;
    t.titulo = TextoAutoria(cuadre);
    Consulta q(con);
    q.Add(sql);
    q.Bind(QStringLiteral("t"), int(tipo));
    if (!resultados)
        for (const auto& [n, v] : ParametrosOrdenResumen())
            q.Bind(n, v);
    q.Open();
    const QSqlRecord rec = q.Record();
    QStringList campos;
    int columnaItem = -1;
    for (int i = 0; i < rec.count(); ++i) {
        campos << rec.fieldName(i);
        // The Item column is found case-insensitively; the balance lines below are placed relative
        // to it.
        if (rec.fieldName(i).compare(QStringLiteral("Item"), Qt::CaseInsensitive) == 0)
            columnaItem = i;
    }
    while (q.Next()) {
        std::vector<QVariant> f;
        f.reserve(std::size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i)
            f.push_back(q.Value(i));
        t.filas.push_back(std::move(f));
    }
    // The catalogue once the rows are read: a server connection streams one result at a time.
    t.columnas = EncabezadosDeclarados(campos, sql, &con);
    // The balance lines are added only to the summary, only when a balance row exists and the Item
    // column was found.
    if (tabla == u"ResumenDistr" && columnaItem >= 0 && cuadre.hay) {
        // Below the items, how the scenario's cost came out, to the cent as the tab shows it.
        for (const auto& [texto, monto] : LineasCuadre(cuadre.EnMontos())) {
            std::vector<QVariant> f(std::size_t(rec.count()));
            // The SELECT lists TipoDistribucion first and Anualidad right after Item, so the
            // amount lands under Anualidad; the other columns stay null.
            f[0] = int(tipo);
            f[std::size_t(columnaItem)] = texto;
            f[std::size_t(columnaItem) + 1] = monto.toDouble();
            t.filas.push_back(std::move(f));
        }
    }
    return t;
}

// ---- Calcular, step by step

// What one "Calcular" carries from step to step.
struct ServicioDistribucion::Ejecucion {
    // References into Calcular's locals, valid only while one distribuir call runs.
    const ClaveEscenario& clave;
    CorredorEscenario& corredor;
    OperacionBloqueada& tx;
    ResultadoDistribucion& r;
};

// The first failing check writes its message ending in kNoSeDistribuyo and returns false; nothing
// has been written at that point.
bool ServicioDistribucion::comprobar(const ClaveEscenario& clave, CorredorEscenario& corredor, QString& mensaje)
{
    // Everything the distribution needs is checked before anything runs or is written.
    if (const QString vacia = TablaEntradaVacia(m_con); !vacia.isEmpty()) {
        mensaje = QStringLiteral("La tabla %1 de la distribución de costos está vacía: sin sus filas no hay costos "
                                 "que distribuir. Abra de nuevo esta ventana después de calcular el escenario, o "
                                 "complete la tabla.\n%2")
                      .arg(vacia, kNoSeDistribuyo);
        return false;
    }
    if (const QString repetida = ClaveRepetida(m_con); !repetida.isEmpty()) {
        mensaje = repetida + QStringLiteral("\n") + kNoSeDistribuyo;
        return false;
    }
    if (m_tipo == TipoDistribucion::Ponderada) {
        // Checked against the maximums stored by the last run; ponerar checks again against this
        // run's demand.
        const QString invalido = ValidarPonderadores(CargarPonderadores(m_con));
        if (!invalido.isEmpty()) {
            mensaje = invalido + QStringLiteral("\n") + kNoSeDistribuyo;
            return false;
        }
    }

    // Nothing is zeroed for a scenario the run would refuse.
    if (!corredor.VerificarModulos(clave.IdProyecto, clave.IdEscenario)) {
        mensaje = QStringLiteral("Se deben Cargar TODOS los Modulos antes de Calcular.\n") + kNoSeDistribuyo;
        return false;
    }
    // Loaded modules without the parameters row would fail half-way with a message about a parameter.
    if (Consulta::Valor(m_con,
            QStringLiteral("SELECT COUNT(*) FROM Parametros WHERE IdVersion = :v AND IdProyecto = :p AND "
                           "IdEscenario = :e"),
            ClaveSql(clave))
            .toLongLong()
        == 0) {
        mensaje = QStringLiteral("El Escenario %1 del Proyecto %2 no tiene su fila de Parametros (versión %3): "
                                 "cargue el módulo Parametros Generales del escenario.\n%4")
                      .arg(clave.IdEscenario)
                      .arg(clave.IdProyecto)
                      .arg(clave.IdVersion)
                      .arg(kNoSeDistribuyo);
        return false;
    }
    return true;
}

bool ServicioDistribucion::detenido(Ejecucion& x)
{
    // Between two steps the user may have asked to stop: everything done so far is rolled back.
    if (!m_detener)
        return false;
    // The rollback discards the runs as well as the distribution's writes, since all of them share
    // this transaction.
    x.tx.Rollback();
    x.r.detenido = true;
    x.r.mensaje = kDetenida;
    return true;
}

bool ServicioDistribucion::correr(Ejecucion& x, int modoTrafico, const QString& titulo)
{
    // The mode and state are written before the run, which reads them inside the same transaction.
    prepararCorrida(x.clave, modoTrafico);
    if (detenido(x))
        return false;
    const ResultadoCorrida resultado = x.corredor.Correr(x.clave.IdProyecto, x.clave.IdEscenario, titulo);
    // After a successful run the stop flag is checked again, so a stop during the run still rolls
    // everything back.
    if (resultado == ResultadoCorrida::Calculado)
        return !detenido(x);
    x.tx.Rollback();
    // A run that stopped on its own, or any failure after a stop request, is reported as a stop;
    // any other failure passes on the run's own message.
    if (resultado == ResultadoCorrida::Detenido || m_detener) {
        x.r.detenido = true;
        x.r.mensaje = kDetenida;
    } else {
        x.r.mensaje = x.corredor.MensajeCorrida();
    }
    return false;
}

std::optional<std::vector<Ponderador>> ServicioDistribucion::ponderar(Ejecucion& x, const Demanda& demanda)
{
    std::vector<Ponderador> ponderadores;
    // The incremental method needs no weights: an empty vector, not a failure.
    if (m_tipo != TipoDistribucion::Ponderada)
        return ponderadores;
    ponderadores = CargarPonderadores(m_con);
    CalcularPonderadores(ponderadores, demanda);
    // The maximum of this demand may be below the one the weights were checked against.
    const QString invalido = ValidarPonderadores(ponderadores, demanda);
    if (!invalido.isEmpty()) {
        x.tx.Rollback();
        x.r.mensaje = invalido + QStringLiteral("\n") + kNoSeDistribuyo;
        return std::nullopt;
    }
    // The derived weights are stored in the same connection as the rest of the distribution.
    GuardarPonderadores(m_con, ponderadores);
    return ponderadores;
}

void ServicioDistribucion::avisarSinAsignar(ResultadoDistribucion& r)
{
    // Each unassigned cost raises the unassigned total and adds one warning.
    for (const CostoSinAsignar& c : CostosSinAsignar(r.calculo.filas)) {
        r.noAsignado += double(c.monto);
        const QString servicio = c.servicioAdicional ? QStringLiteral("del servicio adicional (SA)")
                                                     : QStringLiteral("del servicio básico (SB)");
        // The reason is chosen in this order: a component with no investment rows, then "NA", then
        // a named component whose rows have no cost of that service.
        const QString porque = c.sinLineas
            ? QStringLiteral("el componente %1 no tiene líneas de inversión").arg(c.componente)
            : c.componente.compare(QStringLiteral("NA"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("ninguna línea de inversión tiene costo anual %1").arg(servicio)
            : QStringLiteral("ninguna línea del componente %1 tiene costo anual %2").arg(c.componente, servicio);
        r.avisos << QStringLiteral("Advertencia: la cuenta %1 (clase %2, componente %3) no se asigna a ninguna "
                                   "línea: %4 de costo anual %5 quedan sin distribuir, porque %6.")
                        .arg(c.codigo, c.clase, c.componente, Monto(double(c.monto)), servicio, porque);
    }
}

void ServicioDistribucion::avisarExceso(ResultadoDistribucion& r)
{
    // Distributed and left out make the scenario's cost, but for the rounding of each line's cost
    // and four shares to whole units; beyond that an allocation gave out more (or less) than there is.
    const Cuadre cuadre = CuadreDe(r);
    if (!cuadre.descuadrado())
        return;
    const Cuadre::Montos m = cuadre.EnMontos();
    // The sign of exceso picks the wording; the amount is always shown as positive.
    const bool mas = m.exceso > Currency();
    QString aviso
        = QStringLiteral("Advertencia: se distribuyen %1 %2 que el costo anual del escenario: costo %3, "
                         "distribuido entre los servicios %4, sin asignar %5.")
              .arg(TextoMonto(mas ? m.exceso : -m.exceso), mas ? QStringLiteral("más") : QStringLiteral("menos"),
                  TextoMonto(m.costo), TextoMonto(m.distribuido), TextoMonto(m.noAsignado));
    if (mas)
        aviso += QStringLiteral(" Revise las banderas de la jerarquía: una línea de los subcomponentes 50 o 51 "
                                "que no es exclusiva del servicio adicional recibe su parte de los costos de "
                                "operación sin contar en su reparto.");
    r.avisos << aviso;
}

ResultadoDistribucion ServicioDistribucion::Calcular(
    int idProyecto, int idEscenario, CorredorEscenario& corredor, const std::function<void(int)>& progreso)
{
    auto avance = [&](int p) {
        if (progreso)
            progreso(p);
    };
    ResultadoDistribucion r;
    m_detener = false;
    // The scenario's version, operator, locality and name; the key built from them drives every
    // later statement.
    const auto esc = Leer(m_con,
        QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, Nombre FROM Escenarios WHERE IdProyecto = :p AND "
                       "IdEscenario = :e"),
        {{QStringLiteral("p"), idProyecto}, {QStringLiteral("e"), idEscenario}});
    if (esc.empty()) {
        r.mensaje = QStringLiteral("No existe el Escenario %1 en el Proyecto %2.").arg(idEscenario).arg(idProyecto);
        return r;
    }
    const ClaveEscenario clave{esc[0][0].toInt(), idProyecto, idEscenario, esc[0][1].toInt(), esc[0][2].toString()};
    if (!comprobar(clave, corredor, r.mensaje))
        return r;
    avance(0);
    // The mode before any change, so TextoModoFinal can say what it was.
    r.modoAnterior = ModoEscenario(m_con, idProyecto, idEscenario);

    // m_corredor is set only while Calcular runs, so SolicitarDetencion can reach the run; Fin
    // clears it on every exit.
    m_corredor = &corredor;
    struct Fin {
        CorredorEscenario*& c;
        ~Fin() { c = nullptr; }
    } fin{m_corredor};
    // Both runs and everything between them read the state of the database this transaction first
    // reads. Before it begins, it takes the distribution's tables, which every scenario shares, the
    // scenario and the interconnection tables its runs write; another session holding one refuses it
    // after a wait.
    const Bloqueos bloqueos = Bloqueos(QStringLiteral("Calcular la distribución"), m_usuario)
                                  .Distribucion()
                                  .Escenario(idProyecto, idEscenario, esc[0][3].toString())
                                  .TablasIX(clave.IdOperador, clave.IdLocalidad);
    std::optional<OperacionBloqueada> tx;
    try {
        // Failing to take the locks ends here with the error's message and nothing done.
        tx.emplace(m_con, bloqueos, ModoTransaccion::Instantanea);
    } catch (const ErrorUsuario& e) {
        r.mensaje = e.mensaje();
        return r;
    }
    // Another session that changed what it read starts it again, whole, on the state now committed.
    const ResultadoDistribucion inicial = r;
    for (;;) {
        try {
            Ejecucion x{clave, corredor, *tx, r};
            return distribuir(x, avance);
        } catch (const ErrorUsuario& e) {
            // When Reintentar declines the error, it goes on to the caller.
            if (!tx->Reintentar(e))
                throw;
            r = inicial;
        }
    }
}

ResultadoDistribucion ServicioDistribucion::distribuir(Ejecucion& x, const std::function<void(int)>& avance)
{
    const ClaveEscenario& clave = x.clave;
    ResultadoDistribucion& r = x.r;
    const int idProyecto = clave.IdProyecto, idEscenario = clave.IdEscenario;

    // The first run, with the basic traffic only: the costs without interconnection and the demand.
    ponerEnCeroEntradas(clave);
    if (!correr(x, 1, kSinInterconexion))
        return r;
    avance(40);
    // Only the incremental method needs the costs without interconnection.
    if (m_tipo == TipoDistribucion::Incremental)
        copiarCostos(clave, QStringLiteral("CostosinIX"));
    // The demand is taken from the first run's output, before the second run.
    Demanda demanda = demandaPrimeraCorrida(clave);
    if (detenido(x))
        return r;

    // The second run, with interconnection traffic: the costs to distribute.
    if (!correr(x, ModoFinal, kConInterconexion))
        return r;
    avance(80);
    double faltante = 0;
    // faltante collects the costs that have no input row; CargarFilas adds the costs that have no
    // hierarchy row.
    copiarCostos(clave, QStringLiteral("CostoconIX"), &r.avisos, &faltante);
    r.costoEscenario = CostoAnualEscenario(m_con, clave.IdVersion, idProyecto, idEscenario).toDouble();
    // The demand is written, then read back. LeerDemanda rounds the counts, and the stored values
    // are what the split uses.
    escribirDemanda(demanda);

    // The later steps read the demand as stored; SA and total links keep the first run's counts.
    const Demanda leida = LeerDemanda(m_con);
    demanda.Usuarios = leida.Usuarios;
    demanda.EnlacesSB = leida.EnlacesSB;
    demanda.MinutosSB = leida.MinutosSB;
    demanda.MinutosSA = leida.MinutosSA;
    demanda.MinutosTotal = leida.MinutosTotal;

    // std::nullopt means the weights failed against this demand and the transaction is already
    // rolled back.
    std::optional<std::vector<Ponderador>> ponderadores = ponderar(x, demanda);
    if (!ponderadores || detenido(x))
        return r;

    // The split, the totals and the summaries, stored with whose they are.
    r.calculo = Distribuir(CargarFilas(&r.avisos, &faltante), demanda, m_tipo, *ponderadores);
    r.noAsignado = faltante;
    avisarSinAsignar(r);
    // The distributed total is the Anualidad of the twelfth summary item, or 0 when there are
    // fewer than twelve.
    r.distribuido = r.calculo.resumen.size() >= 12 ? r.calculo.resumen[11].Anualidad : 0.0;
    avisarExceso(r);
    // All results are written inside the transaction; one last stop check comes before the commit.
    guardarResultados(r.calculo);
    guardarResumen(r.calculo);
    guardarCuadre(r, clave);
    if (detenido(x))
        return r;
    x.tx.Commit();
    avance(100);

    r.hecho = true;
    // The final mode is read after the commit, from the committed state.
    r.modoFinal = ModoEscenario(m_con, idProyecto, idEscenario);
    r.demanda = demanda;
    r.ponderadores = std::move(*ponderadores);
    return r;
}

void ServicioDistribucion::SolicitarDetencion()
{
    // The flag is read between steps, and the running model is stopped directly if one is running.
    m_detener = true;
    if (m_corredor)
        m_corredor->Detener();
}

QString ServicioDistribucion::TextoFinal(const ResultadoDistribucion& r)
{
    // To the cent, in amounts that add up as written.
    const Cuadre::Montos m = CuadreDe(r).EnMontos();
    // The rounding and excess parts appear only when they are non-zero.
    QString t = QStringLiteral("Costo anual del escenario: %1; distribuido entre los servicios: %2; sin asignar: %3")
                    .arg(TextoMonto(m.costo), TextoMonto(m.distribuido), TextoMonto(m.noAsignado));
    if (m.redondeo != Currency())
        t += QStringLiteral("; redondeo de las partes a unidades: %1").arg(TextoMonto(m.redondeo));
    if (m.exceso != Currency())
        t += QStringLiteral("; distribuido de más: %1").arg(TextoMonto(m.exceso));
    return t + QStringLiteral(".\n") + TextoModoFinal(r)
        + QStringLiteral("Distribución de costos terminada con %1 advertencia(s).").arg(r.avisos.size());
}

// ---- The traffic mode the distribution leaves

QString ServicioDistribucion::TextoModoFinal(const ResultadoDistribucion& r)
{
    // Empty when no mode was read, as for a distribution that did not finish.
    if (r.modoFinal.isEmpty())
        return {};
    QString t = QStringLiteral("El escenario queda calculado en el modo de tráfico %1, con los costos de esa corrida")
                    .arg(r.modoFinal);
    if (!r.modoAnterior.isEmpty() && r.modoAnterior != r.modoFinal)
        t += QStringLiteral(" (antes estaba en el modo %1)").arg(r.modoAnterior);
    return t + QStringLiteral(".\n");
}

QString ServicioDistribucion::ModoEscenario(Conexion& con, int idProyecto, int idEscenario)
{
    const QVariant v = ValorModo(con, idProyecto, idEscenario);
    return v.isValid() && !v.isNull() ? NombreModo(con, v.toInt()) : QString();
}

QString ServicioDistribucion::PreguntaModo(Conexion& con, int idProyecto, int idEscenario)
{
    const QVariant v = ValorModo(con, idProyecto, idEscenario);
    // No question is needed when the scenario is already in ModoFinal or its mode is unknown.
    if (!v.isValid() || v.isNull() || v.toInt() == ModoFinal)
        return {};
    return QStringLiteral("El escenario está en el modo de tráfico %1. La distribución lo calcula sin y con "
                          "interconexión y lo deja calculado en el modo de tráfico %2, con los costos de esa "
                          "corrida: los informes mostrarán esos costos. ¿Desea continuar?")
        .arg(NombreModo(con, v.toInt()), NombreModo(con, ModoFinal));
}

// ----

void ServicioDistribucion::ponerEnCeroEntradas(const ClaveEscenario& clave)
{
    // The shared distribution tables are zeroed in every row, with no scenario filter; only InfoCA
    // and InfoOPEX are limited to this scenario.
    Consulta::Ejecutar(m_con, QStringLiteral("UPDATE InfoCADistr SET CostoconIX = 0, CostosinIX = 0"));
    Consulta::Ejecutar(m_con, QStringLiteral("UPDATE InfoOPEXDistr SET CostoconIX = 0, CostosinIX = 0"));
    Consulta::Ejecutar(m_con, QStringLiteral("UPDATE InfoCXDistr SET SA = 0, SB = 0, SBSA = 0"));
    const QString porEscenario = QStringLiteral(" WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e");
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE InfoCA SET CostoTotal = 0, PagoAnual = 0, CostoPorLinea = 0") + porEscenario,
        ClaveSql(clave));
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE InfoOPEX SET Base = 0, ValorAnual = 0, CostoPorLinea = 0") + porEscenario,
        ClaveSql(clave));
}

void ServicioDistribucion::prepararCorrida(const ClaveEscenario& clave, int modoTrafico)
{
    // Marks the scenario as not calculated, with progress at 0, before each run.
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE Escenarios SET Estado = :estado, Progreso = 0 WHERE IdProyecto = :p AND "
                       "IdEscenario = :e"),
        {{QStringLiteral("estado"), false}, {QStringLiteral("p"), clave.IdProyecto},
            {QStringLiteral("e"), clave.IdEscenario}});
    Parametros p = ClaveSql(clave);
    p.push_back({QStringLiteral("modo"), modoTrafico});
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE Parametros SET ModoTrafico = :modo WHERE IdVersion = :v AND IdProyecto = :p AND "
                       "IdEscenario = :e"),
        p);
}

namespace {

// One table of costs copied into its input rows: `fuente` gives the key columns then the annual
// amount, `entrada` the input rows' key columns, `upd` binds :valor and the keys by `nombres`.
// Rows of one key (codes compared as the database does) are summed; the costed keys that have no
// input row are named.
void CopiarTabla(Conexion& con, const QString& fuente, const Parametros& p, const QString& entrada, Consulta& upd,
    const QStringList& nombres, const std::function<QString(const std::vector<QVariant>&, const QString&)>& aviso,
    QStringList* faltantes, double* montoFaltante)
{
    // n is the number of key columns, three or two; with two, the third key part is empty.
    const int n = int(nombres.size());
    auto clave = [n](const std::vector<QVariant>& f) { return Clave3(f[0], f[1], n > 2 ? f[2] : QVariant()); };
    std::map<QString, std::pair<std::vector<QVariant>, double>> costos;
    for (const auto& f : Leer(con, fuente, p)) {
        // Amounts of one key are summed, and the first row's key values are kept for the message.
        // Example: a line written for two operators, with 100 and 50, receives 150.
        auto& c = costos[clave(f)];
        if (c.first.empty())
            c.first.assign(f.begin(), f.begin() + n);
        c.second += NuloACero(f[std::size_t(n)]);
    }
    QSet<QString> conFila;
    for (const auto& f : Leer(con, entrada)) {
        const QString k = clave(f);
        conFila.insert(k);
        const auto it = costos.find(k);
        if (it == costos.end())
            continue; // a line or account the run did not cost keeps 0
        // Written at four decimals; several input rows with one key each receive the full sum.
        upd.Bind(QStringLiteral("valor"), Moneda(it->second.second));
        for (int i = 0; i < n; ++i)
            upd.Bind(nombres[i], f[std::size_t(i)]);
        upd.Exec();
    }
    for (const auto& [k, c] : costos) {
        // Keys whose rounded amount is zero are never reported.
        const double monto = double(RedondearEntero(c.second));
        if (faltantes && monto != 0 && !conFila.contains(k)) {
            *faltantes << aviso(c.first, Monto(monto));
            if (montoFaltante)
                *montoFaltante += monto;
        }
    }
}

} // namespace

void ServicioDistribucion::copiarCostos(
    const ClaveEscenario& clave, const QString& columna, QStringList* faltantes, double* montoFaltante)
{
    // `columna` is one of the two cost columns, never a value.
    Q_ASSERT(columna == u"CostoconIX" || columna == u"CostosinIX");

    // The annual payment of each capital line of the scenario. The input rows carry no operator or
    // locality: lines of one code written for several are the scenario's cost of that line together.
    Consulta upd(m_con);
    // The statement is prepared once and run for each input row by CopiarTabla.
    upd.Add(QStringLiteral("UPDATE InfoCADistr SET ") + columna
        + QStringLiteral(" = :valor WHERE idComponente = :c AND idSubcomponente = :s AND idLineaInsumo = :l"));
    upd.Prepare();
    CopiarTabla(
        m_con,
        QStringLiteral("SELECT idComponente, idSubcomponente, idLineaInsumo, PagoAnual FROM InfoCA "
                       "WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e "
                       "ORDER BY idComponente, idSubcomponente, idLineaInsumo, IdOperador, IdLocalidad"),
        ClaveSql(clave),
        QStringLiteral("SELECT idComponente, idSubcomponente, idLineaInsumo FROM "
                       "InfoCADistr ORDER BY idComponente, idSubcomponente, "
                       "idLineaInsumo"),
        upd, {QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("l")},
        [](const std::vector<QVariant>& k, const QString& monto) {
            return QStringLiteral("Advertencia: la línea de inversión %1 / %2 / %3 (componente / subcomponente "
                                  "/ línea de insumo) no está en InfoCADistr: %4 de costo anual de los "
                                  "servicios básico y adicional quedan sin distribuir.")
                .arg(k[0].toString(), k[1].toString(), k[2].toString(), monto);
        },
        faltantes, montoFaltante);

    Consulta updOp(m_con);
    updOp.Add(QStringLiteral("UPDATE InfoOPEXDistr SET ") + columna
        + QStringLiteral(" = :valor WHERE ClaseCosto = :c AND Codigo = :k"));
    updOp.Prepare();
    CopiarTabla(
        m_con,
        QStringLiteral("SELECT idClase, Codigo, ValorAnual FROM InfoOPEX "
                       "WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e "
                       "ORDER BY idClase, Codigo, IdOperador, IdLocalidad"),
        ClaveSql(clave), QStringLiteral("SELECT ClaseCosto, Codigo FROM InfoOPEXDistr ORDER BY ClaseCosto, Codigo"),
        updOp, {QStringLiteral("c"), QStringLiteral("k")},
        [](const std::vector<QVariant>& k, const QString& monto) {
            return QStringLiteral("Advertencia: la cuenta %1 (clase %2) no está en InfoOPEXDistr: %3 de costo "
                                  "anual de los servicios básico y adicional quedan sin distribuir.")
                .arg(k[1].toString(), k[0].toString(), monto);
        },
        faltantes, montoFaltante);
}

Demanda ServicioDistribucion::demandaPrimeraCorrida(const ClaveEscenario& clave)
{
    Demanda d;
    double minutos = 0;
    {
        // The scenario's users, trunk links and traffic, summed over all its rows in a fixed
        // order.
        Consulta q(m_con);
        q.Add(QStringLiteral("SELECT CantAbonadosEnServicio, E1TotalesEtapaTroncal, TrafLocal, TrafSaliente "
                             "FROM InfoCX WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e "
                             "ORDER BY IdOperador, IdLocalidad, IdCentral"));
        q.Bind(ClaveSql(clave));
        q.Open();
        while (q.Next()) {
            d.Usuarios += std::int64_t(NuloACero(q.Value(0)));
            d.EnlacesSB += std::int64_t(NuloACero(q.Value(1)));
            minutos += NuloACero(q.Value(2));
            minutos += NuloACero(q.Value(3));
        }
    }
    // Busy-hour Erlangs to minutes a year.
    d.MinutosSB = RoundHalfEven(minutos * 85680.0);

    // Interconnection minutes between different operators, of accepted imported rows only.
    QStringList columnas;
    // Twenty-four column names, Trafmin01in to Trafmin12out, with the month padded to two digits.
    for (int mes = 1; mes <= 12; ++mes) {
        const QString m = QStringLiteral("%1").arg(mes, 2, 10, QChar(u'0'));
        columnas << QStringLiteral("Trafmin") + m + QStringLiteral("in")
                 << QStringLiteral("Trafmin") + m + QStringLiteral("out");
    }
    {
        Consulta q(m_con);
        q.Add(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM TRH2"));
        q.Add(QStringLiteral("WHERE IdOperador = :o AND IdLocalidad = :l AND IdVersion = :v"));
        q.Add(QStringLiteral("AND IdOperadorOrigen <> IdOperadorDestino AND Loaded = 0"));
        q.Add(QStringLiteral("ORDER BY IdLocalidadOrigen, IdOperadorOrigen, IdCentralOrigen, IdLocalidadDestino, "
                             "IdOperadorDestino, IdCentralDestino"));
        q.Bind(QStringLiteral("o"), clave.IdOperador)
            .Bind(QStringLiteral("l"), clave.IdLocalidad)
            .Bind(QStringLiteral("v"), clave.IdVersion);
        q.Open();
        // Every month, in and out, goes into SA minutes; nulls count as 0.
        while (q.Next())
            for (int i = 0; i < columnas.size(); ++i)
                d.MinutosSA += NuloACero(q.Value(i));
    }
    d.MinutosTotal = d.MinutosSB + d.MinutosSA;

    // Routes of the operator and locality, whichever scenario wrote them.
    for (const auto& f :
        Leer(m_con, QStringLiteral("SELECT E1 FROM IXRutas WHERE IdOperador = :o AND IdLocalidad = :l"),
            {{QStringLiteral("o"), clave.IdOperador}, {QStringLiteral("l"), clave.IdLocalidad}}))
        d.EnlacesSA += RedondearEntero(NuloACero(f[0]));
    d.EnlacesTotal = d.EnlacesSB + d.EnlacesSA;
    return d;
}

void ServicioDistribucion::escribirDemanda(const Demanda& d)
{
    // One write per row, found by its Variable text.
    for (const FilaDemanda& f : FilasDemanda(d)) {
        const Parametros p = {{QStringLiteral("variable"), f.Variable}, {QStringLiteral("sb"), f.SB},
            {QStringLiteral("sa"), f.SA}, {QStringLiteral("sbsa"), f.SBSA}};
        // A missing demand row is put back rather than lost.
        if (Consulta::Ejecutar(m_con,
                QStringLiteral("UPDATE InfoCXDistr SET SB = :sb, SA = :sa, SBSA = :sbsa WHERE Variable = :variable"), p)
            == 0)
            Consulta::Ejecutar(m_con,
                QStringLiteral("INSERT INTO InfoCXDistr (Variable, SB, SA, SBSA) VALUES (:variable, :sb, :sa, :sbsa)"),
                p);
    }
}

Demanda ServicioDistribucion::LeerDemanda(Conexion& con)
{
    std::map<QString, std::vector<double>> filas;
    for (const auto& f : Leer(con, QStringLiteral("SELECT Variable, SB, SA, SBSA FROM InfoCXDistr")))
        filas[f[0].toString()] = {NuloACero(f[1]), NuloACero(f[2]), NuloACero(f[3])};
    auto valor = [&](const char* variable, int columna) {
        const auto it = filas.find(QString::fromUtf8(variable));
        return it == filas.end() ? 0.0 : it->second[std::size_t(columna)];
    };
    Demanda d;
    // Users are read from the SBSA column, the only one FilasDemanda fills for them.
    d.Usuarios = RedondearEntero(valor("Usuarios", 2));
    d.EnlacesSB = RedondearEntero(valor("Enlaces", 0));
    d.EnlacesSA = RedondearEntero(valor("Enlaces", 1));
    d.EnlacesTotal = RedondearEntero(valor("Enlaces", 2));
    d.MinutosSB = valor("Tráfico minutos año", 0);
    d.MinutosSA = valor("Tráfico minutos año", 1);
    d.MinutosTotal = valor("Tráfico minutos año", 2);
    return d;
}

std::vector<FilaReparto> ServicioDistribucion::CargarFilas(QStringList* faltantes, double* montoFaltante) const
{
    // Investment rows come first and operating rows after them, as Repartir expects; inversion
    // marks the boundary.
    std::vector<FilaReparto> filas;
    // Ties of equal codes keep one order on every engine: by the names too.
    for (const auto& f : Leer(m_con,
             QStringLiteral("SELECT idComponente, nombreComponente, idSubcomponente, nombreSubcomponente, "
                            "idLineaInsumo, nombreLineaInsumo, ExclusivoServicioBasico, ConjuntoServicioAdicional, "
                            "ExclusivoServicioAdicional FROM JerarquiaCostosInvDistr "
                            "ORDER BY idComponente, idSubcomponente, idLineaInsumo, nombreLineaInsumo, CodigoTotal"))) {
        FilaReparto r;
        r.idComponente = f[0].toString();
        r.nombreComponente = f[1].toString();
        r.idSubcomponente = f[2].toString();
        r.nombreSubcomponente = f[3].toString();
        r.idLineaInsumo = f[4].toString();
        r.nombreLineaInsumo = f[5].toString();
        r.ExclusivoServicioBasico = Bandera(f[6]);
        r.ConjuntoServicioAdicional = Bandera(f[7]);
        r.ExclusivoServicioAdicional = Bandera(f[8]);
        filas.push_back(r);
    }
    const std::size_t inversion = filas.size();
    for (const auto& f : Leer(m_con,
             QStringLiteral("SELECT idComponenteAsociado, ClaseCosto, DescripcionClase, Codigo, Descripcion, "
                            "ExclusivoServicioBasico, ConjuntoServicioAdicional, ExclusivoServicioAdicional "
                            "FROM JerarquiaCostosAOMDistr ORDER BY ClaseCosto, Codigo, Descripcion"))) {
        FilaReparto r;
        r.idComponente = QStringLiteral("OP");
        r.nombreComponente = f[0].toString();
        r.idSubcomponente = f[1].toString();
        r.nombreSubcomponente = f[2].toString();
        r.idLineaInsumo = f[3].toString();
        r.nombreLineaInsumo = f[4].toString();
        r.ExclusivoServicioBasico = Bandera(f[5]);
        r.ConjuntoServicioAdicional = Bandera(f[6]);
        r.ExclusivoServicioAdicional = Bandera(f[7]);
        filas.push_back(r);
    }

    // Costs as whole currency units, halves to even; the weighted method takes only the one with interconnection.
    const bool ambos = m_tipo == TipoDistribucion::Incremental;
    // Investment rows are keyed by component, subcomponent and line; operating rows by cost class
    // and code.
    QHash<QString, std::vector<std::size_t>> porLinea, porCuenta;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaReparto& r = filas[i];
        if (i < inversion)
            porLinea[Clave3(r.idComponente, r.idSubcomponente, r.idLineaInsumo)].push_back(i);
        else
            porCuenta[Clave3(r.idSubcomponente, r.idLineaInsumo, QString())].push_back(i);
    }
    // An input row with a cost and no hierarchy row reaches no working row: it is named.
    auto asignar = [&](const std::vector<std::size_t>& indices, const QVariant& con, const QVariant& sin,
                       const std::function<QString(const QString&)>& aviso) {
        // Every hierarchy row with the key gets the same cost, so a repeated hierarchy row
        // receives the full cost again.
        for (std::size_t i : indices) {
            filas[i].CostoconIX = RedondearEntero(NuloACero(con));
            filas[i].CostosinIX = ambos ? RedondearEntero(NuloACero(sin)) : 0;
        }
        const std::int64_t monto = RedondearEntero(NuloACero(con));
        if (indices.empty() && monto != 0 && faltantes) {
            *faltantes << aviso(Monto(double(monto)));
            if (montoFaltante)
                *montoFaltante += double(monto);
        }
    };
    for (const auto& f : Leer(m_con,
             QStringLiteral("SELECT idComponente, idSubcomponente, idLineaInsumo, CostoconIX, CostosinIX FROM "
                            "InfoCADistr ORDER BY idComponente, idSubcomponente, idLineaInsumo")))
        asignar(porLinea.value(Clave3(f[0], f[1], f[2])), f[3], f[4], [&f](const QString& monto) {
            return QStringLiteral("Advertencia: la línea de inversión %1 / %2 / %3 (componente / subcomponente / línea "
                                  "de insumo) no está en JerarquiaCostosInvDistr: %4 de costo anual de los servicios "
                                  "básico y adicional quedan sin distribuir.")
                .arg(f[0].toString(), f[1].toString(), f[2].toString(), monto);
        });
    for (const auto& f : Leer(m_con,
             QStringLiteral("SELECT ClaseCosto, Codigo, CostoconIX, CostosinIX FROM InfoOPEXDistr "
                            "ORDER BY ClaseCosto, Codigo")))
        asignar(porCuenta.value(Clave3(f[0], f[1], QString())), f[2], f[3], [&f](const QString& monto) {
            return QStringLiteral("Advertencia: la cuenta %1 (clase %2) no está en JerarquiaCostosAOMDistr: %3 de "
                                  "costo anual de los servicios básico y adicional quedan sin distribuir.")
                .arg(f[1].toString(), f[0].toString(), monto);
        });
    return filas;
}

std::vector<Ponderador> ServicioDistribucion::CargarPonderadores(Conexion& con)
{
    // Read in component order, which sets the order ValidarPonderadores reports in.
    std::vector<Ponderador> p;
    for (const auto& f : Leer(con,
             QStringLiteral("SELECT idComponente, nombreComponente, MaximoPonderadorTrafico, "
                            "PonderadorServicioAdicional, TraficoServicioBasicoPonderado, TraficoServicioAdPonderado, "
                            "ContribucionTraficoAdPonderado FROM PonderadoresDistr "
                            "ORDER BY idComponente, nombreComponente"))) {
        Ponderador x;
        x.idComponente = f[0].toString();
        x.nombreComponente = f[1].toString();
        x.MaximoPonderadorTrafico = NuloACero(f[2]);
        x.PonderadorServicioAdicional = NuloACero(f[3]);
        x.TraficoServicioBasicoPonderado = NuloACero(f[4]);
        x.TraficoServicioAdPonderado = NuloACero(f[5]);
        x.ContribucionTraficoAdPonderado = NuloACero(f[6]);
        p.push_back(x);
    }
    return p;
}

void ServicioDistribucion::GuardarPonderadores(Conexion& con, const std::vector<Ponderador>& ponderadores)
{
    // Replaces the whole table; weights with an empty component are not stored.
    Transaccion tx(con);
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM PonderadoresDistr"));
    std::vector<std::vector<QVariant>> filas;
    for (const Ponderador& p : ponderadores)
        if (!p.idComponente.isEmpty())
            filas.push_back(
                {p.idComponente, p.nombreComponente, p.MaximoPonderadorTrafico, p.PonderadorServicioAdicional,
                    p.TraficoServicioBasicoPonderado, p.TraficoServicioAdPonderado, p.ContribucionTraficoAdPonderado});
    Consulta::InsertarFilas(con, QStringLiteral("PonderadoresDistr"),
        {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"), QStringLiteral("MaximoPonderadorTrafico"),
            QStringLiteral("PonderadorServicioAdicional"), QStringLiteral("TraficoServicioBasicoPonderado"),
            QStringLiteral("TraficoServicioAdPonderado"), QStringLiteral("ContribucionTraficoAdPonderado")},
        filas);
    tx.Commit();
}

void ServicioDistribucion::guardarResultados(const Distribucion& d)
{
    // The columns are the six texts, the type, then the result fields in CamposResultado's order.
    const int tipo = int(m_tipo);
    QStringList columnas = {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
        QStringLiteral("idSubcomponente"), QStringLiteral("nombreSubcomponente"), QStringLiteral("idLineaInsumo"),
        QStringLiteral("nombreLineaInsumo"), QStringLiteral("TipoDistribucion")};
    for (const CampoResultado& c : CamposResultado())
        columnas << QString::fromLatin1(c.nombre);
    auto fila = [&](const FilaReparto& f) {
        std::vector<QVariant> v = {f.idComponente, f.nombreComponente, f.idSubcomponente, f.nombreSubcomponente,
            f.idLineaInsumo, f.nombreLineaInsumo, tipo};
        for (const CampoResultado& c : CamposResultado())
            v.push_back(c.entero ? QVariant(qlonglong(f.*c.entero)) : Moneda(f.*c.real));
        return v;
    };
    auto escribir = [&](const QString& tabla, const std::vector<FilaReparto>& filas, bool todas) {
        // Only this type's rows are deleted, so the other type's stored results remain.
        Consulta::Ejecutar(m_con,
            QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE TipoDistribucion = :t"),
            {{QStringLiteral("t"), tipo}});
        std::vector<std::vector<QVariant>> valores;
        for (const FilaReparto& f : filas)
            if (todas || !f.idComponente.isEmpty())
                valores.push_back(fila(f));
        Consulta::InsertarFilas(m_con, tabla, columnas, valores);
    };
    escribir(QStringLiteral("ResultadosDistr"), d.filas, false);
    escribir(QStringLiteral("ResultadosDistrSubComp"), d.subcomponentes, false);
    escribir(QStringLiteral("ResultadosDistrComp"), d.componentes, false);
    // The grand total is always one row, with empty texts.
    escribir(QStringLiteral("ResultadosDistrTotales"), {d.general}, true);
}

void ServicioDistribucion::guardarCuadre(const ResultadoDistribucion& r, const ClaveEscenario& clave)
{
    const int tipo = int(m_tipo);
    // Keeps a single balance row per type.
    Consulta::Ejecutar(
        m_con, QStringLiteral("DELETE FROM CuadreDistr WHERE TipoDistribucion = :t"), {{QStringLiteral("t"), tipo}});
    // The traffic mode as the second run found it, in this transaction's state.
    const QVariant modo = ValorModo(m_con, clave.IdProyecto, clave.IdEscenario);
    // An empty user name is stored as null; the time is the local clock's.
    Consulta::Ejecutar(m_con,
        QStringLiteral("INSERT INTO CuadreDistr (TipoDistribucion, CostoEscenario, Distribuido, NoAsignado, Markup, "
                       "IdProyecto, IdEscenario, ModoTrafico, Usuario, Fecha) "
                       "VALUES (:t, :c, :d, :n, :m, :p, :e, :modo, :u, :f)"),
        {{QStringLiteral("t"), tipo}, {QStringLiteral("c"), Moneda(r.costoEscenario)},
            {QStringLiteral("d"), Moneda(r.distribuido)}, {QStringLiteral("n"), Moneda(r.noAsignado)},
            {QStringLiteral("m"), r.calculo.markup}, {QStringLiteral("p"), clave.IdProyecto},
            {QStringLiteral("e"), clave.IdEscenario}, {QStringLiteral("modo"), modo},
            {QStringLiteral("u"), m_usuario.isEmpty() ? QVariant() : QVariant(m_usuario)},
            {QStringLiteral("f"), QDateTime::currentDateTime()}});
}

void ServicioDistribucion::guardarResumen(const Distribucion& d)
{
    // Both summary tables are replaced for this type only.
    const int tipo = int(m_tipo);
    const QStringList columnas
        = {QStringLiteral("TipoDistribucion"), QStringLiteral("Item"), QStringLiteral("Anualidad"),
            QStringLiteral("xUsuarioAnho"), QStringLiteral("xMinuto"), QStringLiteral("xEnlaceAnho")};
    auto escribir = [&](const QString& tabla, const std::vector<ItemResumen>& items) {
        Consulta::Ejecutar(m_con,
            QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE TipoDistribucion = :t"),
            {{QStringLiteral("t"), tipo}});
        std::vector<std::vector<QVariant>> valores;
        for (const ItemResumen& i : items)
            valores.push_back(
                {tipo, i.Item, Moneda(i.Anualidad), Moneda(i.xUsuarioAnho), Moneda(i.xMinuto), Moneda(i.xEnlaceAnho)});
        Consulta::InsertarFilas(m_con, tabla, columnas, valores);
    };
    escribir(QStringLiteral("ResumenDistr"), d.resumen);
    escribir(QStringLiteral("ResumenDistrRedAb"), d.resumenRedAb);
}

} // namespace peln::distribucion
