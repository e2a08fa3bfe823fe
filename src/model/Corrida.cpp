/*
 * Runs the calculation of one scenario or of all scenarios of a project. Each step code (PE, TR,
 * TX, CX, IX, CA, OP) maps to a fixed chain of actions: log lines, headed log lines, calls to
 * methods bound by name, progress writes, and an early end for a single-exchange run.
 * ejecutarAcciones walks a chain in order. Registrar accepts only names that appear in the chains
 * or in a short extra list, and calls to names never bound are skipped. RunOneEscenario checks the
 * loaded modules, runs everything in one locked snapshot transaction and may first make the
 * interconnection AOM base in traffic mode 1. It writes the end state, and retries when another
 * session's commit invalidates what was read.
 */
#include "Corrida.h"

#include "data/BloqueosOperacion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Regional.h"
#include "data/Transaccion.h"

#include <QDate>
#include <optional>
#include <vector>

namespace peln {

namespace {

// Separates the lines of messages and questions; RunOneEscenario's failure text is split on it
// again for the log.
const QString kSalto = QStringLiteral("\r\n");

// One row of the module check: the least load state the module needs, the error shown when the
// state is lower, and whether the user may go on anyway.
struct ReglaModulo {
    const char* modulo;
    int minimo;
    const char* mensaje;
    int pregunta; // 0 none: refuse; 1 or 2: ask Q1 or Q2
};

// In the order of the module rows' key (IdModulo). A missing row counts as state 0;
// traffic without routing (state 2) is asked about like traffic alone.
const std::vector<ReglaModulo>& reglasModulos()
{
    // A module passes when its stored EstadoCargue is at least minimo. For example, TR stored as 2
    // is below 3, so its message is shown and question 2 is asked. Rules with pregunta 0 refuse
    // the run outright.
    static const std::vector<ReglaModulo> r = {
        {"AL", 1, "No se ha Cargado el Modulo de Algoritmos.", 0},
        {"CP", 7, "No se ha Cargado en TOTALIDAD el Modulo de Capex.", 0},
        {"CX", 1, "No se ha Cargado el Modulo de Conmutación.", 0},
        {"OP", 1, "No se ha Cargado el Modulo Opex.", 0},
        {"PE", 111111, "No se ha Cargado en TOTALIDAD el Modulo de Planta Externa.", 1},
        {"PG", 1, "No se ha Cargado el Modulo de Parametros Generales.", 0},
        {"TR", 3, "No se ha Cargado en TOTALIDAD el Modulo de Tráfico (Enrutamiento).", 2},
        {"TX", 1, "No se ha Cargado el Modulo de Transmisión.", 2},
    };
    return r;
}

// Builds question 1 (partial networks) when cual is 1 and question 2 (a single exchange) for any
// other value, followed by the same two closing lines.
QString pregunta(int cual)
{
    const QString primera = cual == 1 ? QStringLiteral("Es posible que se trate de redes parciales.")
                                      : QStringLiteral("Es posible que se trate de una UNICA Central.");
    return primera + kSalto
        + QStringLiteral("De ser asi, podra realizar los calculos, en caso contrario, obtendrá resultados inesperados.")
        + kSalto + QStringLiteral("Desea realizar los calculos de todas formas?");
}

// Thrown by correrPasos when a stop was requested; RunOneEscenario catches it and rolls the run
// back as a stop, not as an error.
struct DetencionSolicitada { };

} // namespace

// One entry of a step chain.
struct AccionPaso {
    // Linea logs texto; Encabezado logs texto followed by the project and scenario; Llamar calls
    // the method named in texto; Progreso writes valor; FinSiUnicaCentral ends the chain in a
    // single-exchange run.
    enum Tipo { Linea, Encabezado, Llamar, Progreso, FinSiUnicaCentral } tipo;
    QString texto; // line, header prefix or method
    // Passed to the method as the clase of ArgumentosPaso, for example "RSU" for the first ring
    // group; it is empty for ordinary calls.
    QString clase = {};
    int valor = 0;
};

namespace {

using A = std::vector<AccionPaso>;

// "Log before", the calls, the progress written after them (0 = none) and the "log after" lines.
void renglon(A& v, const char* antes, std::initializer_list<const char*> metodos, int progreso,
    std::initializer_list<const char*> despues)
{
    // A null antes writes no line, but an empty string still logs an empty line, as the
    // TotalizarInfoRED row does.
    if (antes)
        v.push_back({AccionPaso::Linea, QString::fromUtf8(antes)});
    for (const char* m : metodos)
        v.push_back({AccionPaso::Llamar, QString::fromUtf8(m)});
    // Progress 0 means nothing is written, so rows that only call methods leave the stored
    // progress as it is.
    if (progreso > 0)
        v.push_back({AccionPaso::Progreso, {}, {}, progreso});
    for (const char* d : despues)
        v.push_back({AccionPaso::Linea, QString::fromUtf8(d)});
}

void encabezado(A& v, const char* prefijo)
{
    v.push_back({AccionPaso::Encabezado, QString::fromUtf8(prefijo)});
}

void llamada(A& v, const char* metodo, const char* clase = nullptr)
{
    v.push_back({AccionPaso::Llamar, QString::fromUtf8(metodo), clase ? QString::fromUtf8(clase) : QString()});
}

// PE loads the data, then computes the aerial share before the primary, secondary and aerial
// networks, boxes, installations and wireless. Progress goes from 4 to 24, and the networks are
// totalled after the closing header.
A cadenaPE()
{
    A v;
    encabezado(v, "Iniciando Calculos Planta Externa para Proyecto:");
    renglon(v, "   Iniciando Cargue Planta Externa...", {"CargarPlantaExterna"}, 4,
        {"   Terminando Cargue Planta Externa."});
    renglon(v, "   Iniciando Calculo Porcentaje Red Aerea...", {"CalcularPorcRedAerea"}, 7,
        {"   Terminando Calculo Porcentaje Red Aerea."});
    renglon(v, "   Iniciando Calculo Parte I,II,III,IV...", {"CalcularRedPrimariaDirecta"}, 10,
        {"   Terminando Calculo Parte I,II,III,IV."});
    renglon(v, "   Iniciando Calculo Red Secundaria I,II,III...", {"CalcularRedSecundaria"}, 13,
        {"   Terminando Calculo Red Secundaria I,II,III."});
    renglon(v, "   Iniciando Calculo Red Aerea...", {"CalcularRedAerea"}, 15, {"   Terminando Calculo Red Aerea."});
    renglon(v, "   Iniciando Calculo Cajas Strips...", {"CalcularCajasStrips"}, 18,
        {"   Terminando Calculo Cajas Strips."});
    renglon(v, "   Iniciando Calculo Instalaciones Externas...", {"CalcularInstalacionesExternas"}, 21,
        {"   Terminando Calculo Instalaciones Externas."});
    renglon(
        v, "   Iniciando Calculo Inalambrica...", {"CalcularInalambrica"}, 24, {"   Terminando Calculo Inalambrica."});
    encabezado(v, "Proceso Planta Externa Terminado para Proyecto:");
    renglon(v, "", {"TotalizarInfoRED"}, 0, {});
    return v;
}

A cadenaTR()
{
    A v;
    // Traffic results are blanked before the header is logged, so a failed run starts from blank
    // tables inside the same transaction.
    llamada(v, "BlanquearTrafico");
    encabezado(v, "Iniciando Calculos Tráfico para Proyecto:");
    // Rows without calls still log their line and advance the progress, so the log keeps every
    // stage even where no method runs.
    renglon(v, "   Iniciando Cargue Tráfico...", {}, 27, {});
    renglon(v, "   Iniciando Calculo Tráfico...", {"CargarInfoTR"}, 31, {"   Terminando Calculo Tráfico."});
    renglon(v, "   Iniciando Calculo de Acumulacion de TR...", {"AplicarAlgoritmoTRI"}, 35,
        {"   Terminando Calculo de Acumulacion de TR."});
    renglon(v, "   Iniciando Calculo de Tráfico parte II...", {}, 38,
        {"   Terminando Calculo Acumulacion de TR parte II."});
    renglon(v, "   Iniciando Calculo de Matriz de Tráfico Parte I...", {"AcumularTraficoMenores"}, 41,
        {"   Terminando Calculo Procesar Enrutamiento."});
    renglon(v, "   Iniciando Calculo de Tráfico parte III...", {"AplicarAlgoritmoTR"}, 44,
        {"   Terminando Calculo Matriz de Tráfico Parte I.."});
    renglon(v, "   Iniciando Calculo Procesar Enrutamiento...",
        {"CalcularMatrizTrafico", "ProcesarEnrutamiento", "DimensionarDesborde", "CalcularSenalizacion"}, 48,
        {"   Terminando Calculo de Tráfico parte III."});
    return v;
}

A cadenaTX()
{
    A v;
    encabezado(v, "Blanqueando valores previamente calculados:");
    llamada(v, "BlanquearTransmision");
    // After blanking, a run answered as a single exchange skips every transmission calculation
    // below; only BlanquearTransmision has run.
    v.push_back({AccionPaso::FinSiUnicaCentral, {}});
    encabezado(v, "Iniciando Calculos Transmisión para Proyecto:");
    renglon(v, "   Iniciando Calculo Distancia...", {"CalcularDistancias"}, 51, {"   Terminando Calculo Distancia."});
    renglon(v, "   Iniciando Cargue InfoTX...", {"CargarInfoTX"}, 55, {"   Terminando Cargue InfoTX."});
    // The three ring groups share the ring counter, so ring numbers run on across them.
    renglon(v, "   Iniciando Procesamiento Centrales RSU...", {}, 0, {});
    // The ring groups are called separately with their exchange class, RSU, then LS and TLS, then
    // TS, each group logged between its own start and end lines.
    llamada(v, "DisenarAnillos", "RSU");
    renglon(v, nullptr, {}, 59, {"   Terminando Procesamiento Centrales RSU."});
    renglon(v, "   Iniciando Procesamiento Centrales LS,TLS...", {}, 0, {});
    llamada(v, "DisenarAnillos", "LS");
    llamada(v, "DisenarAnillos", "TLS");
    renglon(v, nullptr, {}, 62, {"   Terminando Procesamiento Centrales LS,TLS."});
    renglon(v, "   Iniciando Procesamiento Centrales TS...", {}, 0, {});
    llamada(v, "DisenarAnillos", "TS");
    renglon(v, nullptr, {}, 65, {"   Terminando Procesamiento Centrales TS."});
    renglon(v, "   Iniciando Procesamiento Relación SDH...", {"ProcesarRelacionSDH"}, 69,
        {"   Terminando Procesamiento Relación SDH."});
    renglon(v, "   Iniciando Procesamiento Costo SDH...", {"CalcularEnlacesSenalizacion", "CostearSistemasTransmision"},
        73, {"   Terminando Procesamiento Costo SDH."});
    renglon(v, nullptr, {"CostearSincronizacion", "CostearEnlacesSenalizacion"}, 0, {});
    return v;
}

A cadenaCX()
{
    A v;
    encabezado(v, "Iniciando Calculos Conmutación:");
    renglon(v, "   Iniciando Cargue CX...", {"CargarInfoCX"}, 77, {"   Terminando Cargue CX."});
    renglon(v, "   Iniciando Procesamiento CX...", {"DimensionarConmutacion"}, 81, {"   Terminando Procesamiento CX."});
    renglon(v, nullptr, {"CostearConmutacion"}, 0, {});
    return v;
}

A cadenaIX()
{
    A v;
    encabezado(v, "Iniciando Calculos Interconexión:");
    renglon(v, "   Iniciando Cargue IX...", {"CargarTraficoIX"}, 77, {"   Terminando Cargue IX."});
    renglon(v, "   Iniciando Procesamiento IX...", {"ProcesarTraficoIX"}, 81, {"   Terminando Procesamiento IX."});
    renglon(v, nullptr, {"CostearNodosIX"}, 95, {"   Procesando costos AOM IX."});
    return v;
}

A cadenaCA()
{
    A v;
    // Management, billing, systems, spectrum and support are costed before the Capex header.
    // TotalizarInversionComponentes runs after each group, so each later algorithm reads totals
    // that include the earlier groups.
    renglon(v, nullptr,
        {"BlanquearGestion", "CargarGestionCXTX", "CostearGestionCXTX", "CargarEnlacesGestion", "CostearEnlacesGestion",
            "TotalizarInversionComponentes", "AplicarAlgoritmoFacturacion", "AplicarAlgoritmoSistemasGestion",
            "AplicarAlgoritmoEspectro", "TotalizarInversionComponentes", "CargarSoporte", "CostearSoporte",
            "TotalizarInversionComponentes"},
        0, {});
    encabezado(v, "Iniciando Calculos Capex:");
    renglon(v, "   Iniciando Cargue CA...", {"CargarInfoCA"}, 85, {"   Terminando Cargue CA."});
    renglon(v, "   Iniciando Calculo Pago Anual...", {"AplicarAlgoritmoPagoAnual"}, 89,
        {"   Terminando Calculo Pago Anual."});
    return v;
}

A cadenaOP()
{
    A v;
    encabezado(v, "Iniciando Calculos Opex:");
    renglon(v, "   Iniciando Cargue Info OPEX...", {"CargarInfoOPEX"}, 80, {"   Terminando Cargue Info Opex."});
    renglon(v, "   Iniciando Cargue Info Opex IX...", {"CalcularOpex"}, 100, {"   Terminando Calculo Opex."});
    // The interconnection amounts are taken from this run's accounts before they are written.
    renglon(v, nullptr, {"CalcularAOMIX", "CalcularOpexIX"}, 96,
        {"   Terminando Cargue Info Opex IX.", "   Iniciando Calculo Opex..."});
    return v;
}

const QHash<QString, A>& cadenas()
{
    // Built once on first use; later calls share the same chains.
    static const QHash<QString, A> c = {
        {QStringLiteral("PE"), cadenaPE()},
        {QStringLiteral("TR"), cadenaTR()},
        {QStringLiteral("TX"), cadenaTX()},
        {QStringLiteral("CX"), cadenaCX()},
        {QStringLiteral("IX"), cadenaIX()},
        {QStringLiteral("CA"), cadenaCA()},
        {QStringLiteral("OP"), cadenaOP()},
    };
    return c;
}

} // namespace

Corrida::Corrida(Conexion& con, TDatos& datos, Interaccion& interaccion, ObservadorCorrida* observador)
    : m_con(con)
    , m_datos(datos)
    , m_interaccion(interaccion)
    , m_obs(observador)
{
}

const QStringList& Corrida::Pasos()
{
    // The order in which correrPasos and RunEscenario run the steps; each later step reads what
    // the earlier steps wrote.
    static const QStringList p = {QStringLiteral("PE"), QStringLiteral("TR"), QStringLiteral("TX"),
        QStringLiteral("CX"), QStringLiteral("IX"), QStringLiteral("CA"), QStringLiteral("OP")};
    return p;
}

const QStringList& Corrida::MetodosConocidos()
{
    // Collects every method name the chains call, once each, in first-seen order. It then adds
    // CalcularAOMIX and GenerarParesMetro, which the run calls directly rather than through a
    // chain.
    static const QStringList m = [] {
        QStringList r;
        for (const QString& p : Pasos())
            for (const AccionPaso& a : cadenas().value(p))
                if (a.tipo == AccionPaso::Llamar && !r.contains(a.texto))
                    r << a.texto;
        for (const char* extra : {"CalcularAOMIX", "GenerarParesMetro"})
            if (!r.contains(QString::fromUtf8(extra)))
                r << QString::fromUtf8(extra);
        return r;
    }();
    return m;
}

void Corrida::Registrar(const QString& metodo, MetodoPaso funcion)
{
    // An unknown name fails when it is registered, not silently at run time, where llamar would
    // skip it.
    if (!MetodosConocidos().contains(metodo))
        throw ErrorUsuario(QStringLiteral("\"%1\" no es un método de los pasos del cálculo.").arg(metodo));
    m_metodos.insert(metodo, std::move(funcion));
}

void Corrida::log(const QString& linea)
{
    // Without an observer the line is dropped; with one, events are processed after each line so
    // the log is seen while the run goes on.
    if (m_obs) {
        m_obs->Log(linea);
        m_obs->ProcesarEventos();
    }
}

void Corrida::eventos()
{
    if (m_obs)
        m_obs->ProcesarEventos();
}

void Corrida::encabezado(const QString& prefijo)
{
    // For example, prefix "Iniciando Calculos Capex:" with project 5 and scenario 2 logs
    // "Iniciando Calculos Capex:5 Escenario:2".
    log(prefijo + QString::number(m_clave.IdProyecto) + QStringLiteral(" Escenario:")
        + QString::number(m_clave.IdEscenario));
}

void Corrida::progreso(int valor)
{
    // Progress is written inside the run's transaction, so other sessions see it only after
    // commit, and a rollback drops it.
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE Escenarios SET Progreso = :v WHERE IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("v"), valor}, {QStringLiteral("p"), m_clave.IdProyecto},
            {QStringLiteral("e"), m_clave.IdEscenario}});
    if (m_obs)
        m_obs->Progreso(valor);
    eventos();
}

void Corrida::llamar(const QString& metodo, const QString& clase)
{
    const auto it = m_metodos.constFind(metodo);
    if (it == m_metodos.constEnd())
        return; // not built yet: the chain goes on
    // The run's key is set before every call, so each method reads and writes the scenario being
    // calculated.
    m_datos.FijarClave(m_clave);
    // The single-exchange switch, the ring counter and the exchange class reach the method through
    // these arguments.
    ArgumentosPaso a{m_clave, m_unicaCentral, m_contadorAnillos, clase};
    (*it)(m_datos, a);
    eventos();
}

void Corrida::ejecutarAcciones(const std::vector<AccionPaso>& acciones)
{
    for (const AccionPaso& a : acciones) {
        switch (a.tipo) {
        case AccionPaso::Linea:
            log(a.texto);
            break;
        case AccionPaso::Encabezado:
            encabezado(a.texto);
            break;
        case AccionPaso::Llamar:
            llamar(a.texto, a.clase);
            break;
        case AccionPaso::Progreso:
            progreso(a.valor);
            break;
        case AccionPaso::FinSiUnicaCentral:
            // Ends only the current chain; the run goes on with the next step.
            if (m_unicaCentral)
                return;
            break;
        }
    }
}

void Corrida::ejecutarPaso(const QString& codigo)
{
    // Named in the failure message when the step throws.
    m_pasoActual = codigo;
    // What the step's methods read once is dropped when the step ends, even by an error.
    struct Paso {
        TDatos& d;
        explicit Paso(TDatos& datos)
            : d(datos)
        {
            d.EmpezarPaso();
        }
        ~Paso() { d.TerminarPaso(); }
    } paso(m_datos);
    // A code with no chain gives an empty list and runs nothing.
    ejecutarAcciones(cadenas().value(codigo));
}

// Runs either the one step given or, when codigo is empty, every step, then calls CalcularAOMIX.
// correrPasos calls it once per step, so CalcularAOMIX runs after each step.
void Corrida::RunEscenario(const ClaveEscenario& clave, const QString& codigo)
{
    m_clave = clave;
    const QVariant estado = Consulta::Valor(m_con,
        QStringLiteral("SELECT Estado FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("p"), clave.IdProyecto}, {QStringLiteral("e"), clave.IdEscenario}});
    // A scenario whose Estado is true was already calculated; its results are left as they are.
    if (estado.toBool()) {
        log(QStringLiteral("Ya se realizo Calculo para Proyecto:") + QString::number(clave.IdProyecto)
            + QStringLiteral(" Escenario:") + QString::number(clave.IdEscenario) + QStringLiteral(" En Modulo:")
            + codigo);
        return;
    }
    for (const QString& p : Pasos())
        if (codigo.isEmpty() || codigo == p)
            ejecutarPaso(p);
    llamar(QStringLiteral("CalcularAOMIX")); // FinishEscenario
}

// m_detener is checked before each step and once after the last one. The events processed between
// steps are where a stop request can arrive.
void Corrida::correrPasos(const ClaveEscenario& clave)
{
    for (const QString& p : Pasos()) {
        if (m_detener)
            throw DetencionSolicitada{};
        RunEscenario(clave, p);
        if (p != Pasos().last())
            eventos();
    }
    if (m_detener)
        throw DetencionSolicitada{};
}

// Makes the interconnection AOM base for a run in a mode other than 1, in the same transaction as
// the run.
void Corrida::prepararBaseAOMIX(const ClaveEscenario& clave, int modo)
{
    // Only the interconnection AOM step reads the base: a run without it (a partial set of steps) makes
    // none, and never reads one an earlier run left.
    if (!Registrado(QStringLiteral("CalcularAOMIX"))) {
        log(QStringLiteral("   Este cálculo no tiene el paso de los costos AOM de interconexión: no usa su base; sigue "
                           "el cálculo en modo de tráfico %1.")
                .arg(modo));
        return;
    }
    // The base comes from every table a run reads (traffic, prices, accounts, parameters, modules), so a
    // base stored by an earlier run may be stale: a whole pass in mode 1 over the data as they are now,
    // in this run's transaction, makes it; the run in the scenario's mode then replaces its results.
    log(QStringLiteral("   Costos AOM de interconexión: se calcula primero en modo de tráfico 1 sobre los datos "
                       "actuales y después en el modo de tráfico %1.")
            .arg(modo));
    // Clears the forced mode even when the mode-1 pass throws, so the data layer never keeps mode
    // 1 after this call.
    struct Forzado {
        TDatos& d;
        ~Forzado() { d.ForzarModoTrafico(std::nullopt); }
    } forzado{m_datos};
    // The parameters must be read again after forcing the mode, so the steps see mode 1.
    m_datos.ForzarModoTrafico(1);
    m_datos.TomarParametros(clave);
    correrPasos(clave);
    // Clears the forced mode and reads the parameters again, so the later run uses the scenario's
    // own mode.
    m_datos.ForzarModoTrafico(std::nullopt);
    m_datos.TomarParametros(clave);
    // The mode-1 pass must have stored the base by now; without it the later run cannot take its
    // interconnection amounts.
    const std::optional<BaseAOMIX> base = m_datos.BaseAOMIXGuardada(clave);
    if (!base)
        throw ErrorUsuario(QStringLiteral("El paso de los costos AOM de interconexión no guardó su base en el modo de "
                                          "tráfico 1: no se puede seguir el cálculo en el modo de tráfico %1.")
                               .arg(modo));
    // Logs the stored base: E1 and minutes with no decimals, and the four AOM accounts with two
    // decimals, in the order of ValoresCuentasAOM.
    log(QStringLiteral("   Base de los costos AOM de interconexión de este cálculo: E1 de etapas troncales %1, "
                       "minutos anuales %2, MANT_CX %3, NOM_ADM %4, NOM_OPE %5, MANT_GE %6; sigue el cálculo en "
                       "modo de tráfico %7.")
            .arg(TextoCifra(base->SumaE1Troncal, 0), TextoCifra(base->MinutosAnualesCX, 0),
                TextoCifra(base->ValoresCuentasAOM[0], 2), TextoCifra(base->ValoresCuentasAOM[1], 2),
                TextoCifra(base->ValoresCuentasAOM[2], 2), TextoCifra(base->ValoresCuentasAOM[3], 2))
            .arg(modo));
}

bool Corrida::CheckModulosCargados(int idProyecto, int idEscenario)
{
    // The switches are reset on each check, so answers from an earlier scenario never carry over.
    m_redesParciales = m_unicaCentral = m_enrutamientoParcial = false;
    QHash<QString, int> estados;
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdModulo, EstadoCargue FROM EscenarioModulos"));
    q.Add(QStringLiteral("WHERE IdProyecto = :p AND IdEscenario = :e ORDER BY IdModulo"));
    q.Bind(QStringLiteral("p"), idProyecto).Bind(QStringLiteral("e"), idEscenario);
    q.Open();
    // Module keys are trimmed and upper-cased so that " pe" matches the rule "PE"; a repeated key
    // keeps the last state read.
    while (q.Next())
        estados.insert(q.Value(0).toString().trimmed().toUpper(), q.Value(1).toInt());
    q.Close();

    for (const ReglaModulo& r : reglasModulos()) {
        // A module with no row reads as state 0 and so fails every rule.
        if (estados.value(QString::fromUtf8(r.modulo), 0) >= r.minimo)
            continue;
        m_interaccion.Error(QString::fromUtf8(r.mensaje));
        if (r.pregunta == 0)
            return false;
        const bool si = m_interaccion.Preguntar(pregunta(r.pregunta));
        const QString m = QString::fromUtf8(r.modulo);
        (m == u"PE" ? m_redesParciales : m == u"TX" ? m_unicaCentral : m_enrutamientoParcial) = si;
        if (!si)
            return false;
    }
    return true;
}

// The locks a run holds: the scenario by project, scenario and name, and the interconnection
// tables of its operator and locality.
Bloqueos BloqueosDeCalculo(const ClaveEscenario& clave, const QString& usuario, const QString& nombre)
{
    return Bloqueos(QStringLiteral("Calcular"), usuario)
        .Escenario(clave.IdProyecto, clave.IdEscenario, nombre)
        .TablasIX(clave.IdOperador, clave.IdLocalidad);
}

ResultadoCorrida Corrida::RunOneEscenario(int idProyecto, int idEscenario)
{
    // Guards against a second run started while events are processed during a run.
    if (m_enCurso) {
        m_interaccion.Informar(QStringLiteral("Ya hay un cálculo en curso. Espere a que termine para calcular otro "
                                              "escenario."));
        return ResultadoCorrida::EnCurso;
    }
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, Estado, Nombre FROM Escenarios"));
    q.Add(QStringLiteral("WHERE IdProyecto = :p AND IdEscenario = :e"));
    q.Bind(QStringLiteral("p"), idProyecto).Bind(QStringLiteral("e"), idEscenario);
    q.Open();
    if (!q.Next()) {
        m_interaccion.Error(
            QStringLiteral("No existe el Escenario %1 en el Proyecto %2.").arg(idEscenario).arg(idProyecto));
        return ResultadoCorrida::Fallido;
    }
    // The version, operator and locality come from the scenario row; the project and scenario come
    // from the arguments.
    const ClaveEscenario clave{q.Value(0).toInt(), idProyecto, idEscenario, q.Value(1).toInt(), q.Value(2).toString()};
    const bool calculado = q.Value(3).toBool();
    const Bloqueos bloqueos = BloqueosDeCalculo(clave, m_usuario, q.Value(4).toString());
    q.Close();

    // Modules are checked before the computed state, so a scenario that is both computed and
    // missing a module reports the module.
    if (!CheckModulosCargados(idProyecto, idEscenario)) {
        m_interaccion.Error(QStringLiteral("Se deben Cargar TODOS los Modulos antes de Calcular.") + kSalto
            + QStringLiteral("Realice el Cargue, mediante la Opción Modulos en la forma Escenarios, y "
                             "la Opcion Cargar en la forma Escenario-Modulos")
            + kSalto + QStringLiteral("Imposible Realizar el Calculo.") + kSalto);
        return ResultadoCorrida::ModulosNoCargados;
    }
    if (calculado) {
        m_interaccion.Informar(
            QStringLiteral("El Escenario :") + QString::number(idEscenario) + QStringLiteral(" ya Fue Calculado."));
        return ResultadoCorrida::YaCalculado;
    }

    // The in-progress flag and the log sink are restored by Salida on every return or throw from
    // here on.
    m_enCurso = true;
    m_detener = false;
    m_ultimoError.clear();
    m_pasoActual = QStringLiteral("de preparación");
    m_clave = clave;
    struct Salida {
        Corrida& c;
        TDatos::SalidaLog anterior;
        ~Salida()
        {
            c.m_enCurso = false;
            c.m_datos.FijarLog(anterior);
        }
    } salida{*this, m_datos.LogActual()};
    // Log lines from the data layer go to the run's log while the run lasts.
    m_datos.FijarLog([this](const QString& l) { log(l); });

    const ParametrosSql clavePar = {{QStringLiteral("p"), idProyecto}, {QStringLiteral("e"), idEscenario}};
    // Every step reads the state of the database this transaction first reads, taken after the locks.
    std::optional<OperacionBloqueada> tx;
    // Each pass of the loop is one attempt. A retryable conflict continues with the same
    // transaction object, and every other outcome returns or leaves through the break.
    for (;;) {
        try {
            if (!tx)
                tx.emplace(m_con, bloqueos, ModoTransaccion::Instantanea);
            // Each try counts only the warnings of the data it reads.
            m_datos.ReiniciarAdvertencias();
            // An error anywhere undoes the whole run: its steps' own guards need no savepoints.
            m_con.DeshacerSoloEntera();
            // One that ran it while this one waited leaves it computed.
            if (Consulta::Valor(m_con,
                    QStringLiteral("SELECT Estado FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e"),
                    clavePar)
                    .toBool()) {
                tx->Rollback();
                m_interaccion.Informar(QStringLiteral("El Escenario :") + QString::number(idEscenario)
                    + QStringLiteral(" ya Fue Calculado."));
                return ResultadoCorrida::YaCalculado;
            }
            // Resets the progress and stamps today's date before any step, in the same transaction
            // as the results.
            Consulta::Ejecutar(m_con,
                QStringLiteral("UPDATE Escenarios SET Progreso = 0, CalculadoEn = :hoy "
                               "WHERE IdProyecto = :p AND IdEscenario = :e"),
                {clavePar[0], clavePar[1], {QStringLiteral("hoy"), QDate::currentDate()}});
            if (m_obs)
                m_obs->Progreso(0);

            // Preparation: the parameters as this run reads them, the pairs when asked, the switches.
            m_datos.TomarParametros(clave);
            // Metro pairs are generated only when the parameter is 1; when it is missing, the
            // default 0 skips them.
            if (m_datos.Parametros().Entero(QStringLiteral("ProcesarGeneracionPares"), 0) == 1)
                llamar(QStringLiteral("GenerarParesMetro"));
            m_datos.CargarAlgoritmos(clave);
            eventos();

            // The mode the results are computed in, recorded with them for the reports.
            const QVariant modo = m_datos.Parametros().EsNulo(QStringLiteral("ModoTrafico"))
                ? QVariant()
                : QVariant(m_datos.Parametros().Entero(QStringLiteral("ModoTrafico")));
            if (!modo.isNull() && modo.toInt() != 1)
                prepararBaseAOMIX(clave, modo.toInt());
            correrPasos(clave);
            // Open queries are closed before the end state is written and committed.
            m_datos.CerrarConsultas();
            if (m_datos.Advertencias() > 0)
                log(QStringLiteral("Cálculo terminado con %1 advertencia(s): revise los datos de referencia señalados.")
                        .arg(m_datos.Advertencias()));

            // The end state is written by key, so it cannot be lost with an edit buffer.
            Consulta::Ejecutar(m_con,
                QStringLiteral("UPDATE Escenarios SET Estado = :estado, Progreso = 100, CalculadoEn = :hoy, "
                               "ModoTraficoCalculado = :modo WHERE IdProyecto = :p AND IdEscenario = :e"),
                {clavePar[0], clavePar[1], {QStringLiteral("estado"), true},
                    {QStringLiteral("hoy"), QDate::currentDate()}, {QStringLiteral("modo"), modo}});
            // The single commit makes the steps' results, the progress and the end state visible
            // together.
            tx->Commit();
            if (m_obs)
                m_obs->Progreso(100);
            eventos();
            return ResultadoCorrida::Calculado;
        } catch (const DetencionSolicitada&) {
            // Dropping the transaction without Commit discards everything this run wrote.
            tx.reset();
            m_datos.CerrarConsultas();
            m_ultimoError
                = QStringLiteral("El cálculo del Escenario %1 fue detenido por el usuario. No se guardó ningún "
                                 "resultado de este cálculo; se conservan los del cálculo anterior.")
                      .arg(idEscenario);
            log(m_ultimoError);
            return ResultadoCorrida::Detenido;
        } catch (const ErrorUsuario& e) {
            // Reintentar decides whether the error is a conflict with another session's commit
            // that a new attempt can get past.
            if (tx && tx->Reintentar(e)) {
                // Another session changed what this run read: it starts again on the state now committed.
                m_datos.CerrarConsultas();
                log(QStringLiteral("Otra sesión cambió datos que este cálculo leía: se calcula de nuevo con los datos "
                                   "actuales."));
                continue;
            }
            // Inside a distribution, the distribution starts again as a whole.
            if (tx && !tx->Externa() && e.causa() == CausaError::InstantaneaVieja) {
                tx.reset();
                m_datos.CerrarConsultas();
                throw;
            }
            m_ultimoError = e.texto();
        } catch (const std::exception& e) {
            m_ultimoError = QString::fromUtf8(e.what());
        } catch (...) {
            m_ultimoError = QStringLiteral("Error desconocido.");
        }
        // Reached by any error that is not retried or rethrown; the failure report follows.
        break;
    }
    tx.reset();
    m_datos.CerrarConsultas();
    // For example: "El cálculo del Escenario 4 se detuvo en el paso TX: …". Before any step has
    // run, the step reads "de preparación".
    m_ultimoError = QStringLiteral("El cálculo del Escenario %1 se detuvo en el paso %2: %3")
                        .arg(idEscenario)
                        .arg(m_pasoActual, m_ultimoError)
        + kSalto
        + QStringLiteral("No se guardó ningún resultado de este cálculo; se conservan los del cálculo "
                         "anterior.");
    // Each line of the message is logged separately, then the whole text is shown as one error.
    for (const QString& l : m_ultimoError.split(kSalto))
        log(l);
    m_interaccion.Error(m_ultimoError);
    return ResultadoCorrida::Fallido;
}

// Calculates every scenario of the project in ascending order, after clearing the log.
void Corrida::Procesar(int idProyecto)
{
    if (m_obs)
        m_obs->LimpiarLog();
    std::vector<int> escenarios;
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdEscenario FROM Escenarios WHERE IdProyecto = :p ORDER BY IdEscenario"));
    q.Bind(QStringLiteral("p"), idProyecto);
    q.Open();
    while (q.Next())
        escenarios.push_back(q.Value(0).toInt());
    q.Close();
    for (int e : escenarios) {
        const ResultadoCorrida r = RunOneEscenario(idProyecto, e);
        // A failed step ends the whole pass, as an error would.
        if (r == ResultadoCorrida::Fallido || r == ResultadoCorrida::Detenido || r == ResultadoCorrida::EnCurso)
            return;
    }
    // Reached only when no scenario failed, stopped or found a run in progress; computed scenarios
    // and ones with missing modules do not end the pass.
    m_interaccion.Informar(QStringLiteral("Proceso terminado."));
}

} // namespace peln
