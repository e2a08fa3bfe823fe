#pragma once
// The model data module: the one object in which the cost model runs. It holds
// the run context that stamps every cost line, the cost-line writer, the
// helpers every step uses (rows into memory, update by key, batched append),
// the scenario's parameters as the run read them, the algorithm switches, the
// interconnection state, the shared model functions and the eleven custom
// functions. Its methods live in one file per topic.

#include "EstadoInterconexion.h"
#include "ParametrosEscenario.h"
#include "data/Numeros.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDateTime;

namespace peln {

class Conexion;
class Consulta;
class Dialecto;
class MatrizTrafico;
class Transaccion;

// Scenario key in the order every step method takes it.
struct ClaveEscenario {
    int IdVersion = 0;
    int IdProyecto = 0;
    int IdEscenario = 0;
    int IdOperador = 0;
    QString IdLocalidad;
};

// What stamps every cost line: the scenario key and the producing part's origin code.
struct ContextoCorrida : ClaveEscenario {
    QString Origen;
};

// Origin codes of the cost lines (column idOrigen), in run order.
namespace idOrigen {
inline const QString CALRA = QStringLiteral("CALRA");
inline const QString PDI = QStringLiteral("PDI");
inline const QString PDII = QStringLiteral("PDII");
inline const QString PDIII = QStringLiteral("PDIII");
inline const QString PDIV = QStringLiteral("PDIV");
inline const QString SEI = QStringLiteral("SEI");
inline const QString SEII = QStringLiteral("SEII");
inline const QString SEIII = QStringLiteral("SEIII");
inline const QString SEAER = QStringLiteral("SEAER");
inline const QString CAJST = QStringLiteral("CAJST");
inline const QString EXT = QStringLiteral("EXT");
inline const QString INA = QStringLiteral("INA");
inline const QString TRI = QStringLiteral("TRI");
inline const QString TR = QStringLiteral("TR");
inline const QString TX = QStringLiteral("TX");
inline const QString TXSIN = QStringLiteral("TXSIN");
inline const QString TXSEN = QStringLiteral("TXSEN");
inline const QString CX = QStringLiteral("CX");
inline const QString GES = QStringLiteral("GES");
inline const QString PEOPX = QStringLiteral("PEOPX");
inline const QString SOP = QStringLiteral("SOP");
inline const QString CA = QStringLiteral("CA");
inline const QString OPEX = QStringLiteral("OPEX");
// All of them, in the order above.
const QStringList& Todos();
} // namespace idOrigen

// One priced line of InfoINSUMOS or InfoOTROSOPEX. The key and idOrigen come
// from the run context; idCentral, idAnillo, idRuta and Capacidad stay empty
// unless set. An empty or 0 FactorUtilizacion is stored as 1.
struct LineaCosto {
    QString idComponente;
    QString idSubcomponente;
    QVariant idCentral;
    QVariant idAnillo;
    QVariant idRuta;
    QString idItem;
    QVariant Capacidad;
    double Cantidad = 0;
    Currency CostoUnit;
    QVariant FactorUtilizacion;
    Currency CostoTotal;
};

// The rows of one query, held in memory (the step pattern's driving data set).
class FilasMemoria {
public:
    using Fila = std::vector<QVariant>;

    const QStringList& Columnas() const { return m_columnas; }
    // Index of a column, without regard to case; a missing name throws.
    int Columna(const QString& nombre) const;
    int Cantidad() const { return static_cast<int>(m_filas.size()); }
    bool Vacia() const { return m_filas.empty(); }
    const Fila& operator[](int i) const { return m_filas.at(static_cast<std::size_t>(i)); }
    QVariant Valor(int fila, int columna) const { return (*this)[fila].at(static_cast<std::size_t>(columna)); }
    QVariant Valor(int fila, const QString& columna) const { return Valor(fila, Columna(columna)); }
    auto begin() const { return m_filas.begin(); }
    auto end() const { return m_filas.end(); }

private:
    friend class TDatos;
    QStringList m_columnas;
    QHash<QString, int> m_indiceExacto; // name as the query spells it -> column
    QHash<QString, int> m_indice; // lower-case name -> column
    std::vector<Fila> m_filas;
};

// Finds rows of a FilasMemoria by a multi-column key (the Locate of the step
// pattern): texts compared without regard to case, numbers by value.
class IndiceFilas {
public:
    IndiceFilas(const FilasMemoria& filas, const QStringList& columnas);
    // First row with those key values; -1 when none.
    int Buscar(const QVariantList& valores) const;

    static QString TextoClave(const QVariantList& valores);
    // Appends one value's part of a key.
    static void AgregarAClave(QString& clave, const QVariant& valor);

private:
    QHash<QString, int> m_filas;
};

using ParametrosSql = std::vector<std::pair<QString, QVariant>>;

class TDatos {
public:
    explicit TDatos(Conexion& con);
    ~TDatos();
    TDatos(const TDatos&) = delete;
    TDatos& operator=(const TDatos&) = delete;

    Conexion& Connection() const { return m_con; }

    // ---- run context (Datos.cpp)
    const ContextoCorrida& Contexto() const { return m_contexto; }
    // Step pattern, step 2: the step's key arguments into the context. Origen stays.
    void FijarClave(const ClaveEscenario& clave);
    void FijarClave(int IdVersion, int IdProyecto, int IdEscenario, int IdOperador, const QString& IdLocalidad);
    // Step pattern, step 1: the code the next cost lines carry; one of idOrigen::Todos().
    void FijarOrigen(const QString& codigo);

    // ---- what the run reads once at its start (Datos.cpp)
    // Snapshot of the scenario's Parametros row and its project's currency.
    void TomarParametros(const ClaveEscenario& clave);
    // The traffic mode the snapshots take in place of the row's while set: the run's pass in
    // mode 1 that computes a missing base of the interconnection accounts. Empty: the row's.
    void ForzarModoTrafico(std::optional<int> modo) { m_modoForzado = modo; }
    const ParametrosEscenario& Parametros() const { return m_parametros; }
    int MonedaProyecto() const { return m_monedaProyecto; }
    // Reads the scenario's Algoritmos rows: the switches of the run, which opens here.
    void CargarAlgoritmos(const ClaveEscenario& clave);
    // True when the loaded switches are of this scenario and hold algorithm `id`.
    bool AlgoritmoActivo(const ClaveEscenario& clave, int id) const;
    // Closes what a run opened (prepared statements, the traffic matrix); the snapshot stays.
    void CerrarConsultas();

    // ---- log and warnings of the run (Datos.cpp)
    using SalidaLog = std::function<void(const QString&)>;
    void FijarLog(SalidaLog salida) { m_log = std::move(salida); }
    const SalidaLog& LogActual() const { return m_log; }
    void Log(const QString& linea) const;
    // Missing reference data: one log line per distinct text, counted for the run's end.
    void Advertir(const QString& texto);
    int Advertencias() const { return static_cast<int>(m_advertencias.size()); }
    void ReiniciarAdvertencias() { m_advertencias.clear(); }

    // ---- interconnection state kept between calls, per scenario
    EstadoInterconexion& Interconexion() { return m_interconexion; }

    // ---- null to zero
    // A null becomes the integer 0; anything else, an empty text included, is returned as it is.
    static QVariant NuloACero(const QVariant& v);

    // ---- step-pattern helpers (Datos.cpp)
    // Runs a SELECT once and keeps all its rows.
    FilasMemoria CargarFilas(const QString& sql, const ParametrosSql& parametros = {});
    // The same for a catalogue, which no step writes: within a step each query is run once.
    FilasMemoria CargarCatalogo(const QString& sql, const ParametrosSql& parametros = {});
    // The delete family: the scenario's rows of one table (by IdVersion, IdProyecto, IdEscenario).
    int BorrarDeEscenario(const QString& tabla, const ClaveEscenario& clave);
    // UPDATE tabla SET columnas WHERE columnasClave for each row, in one pass where the engine allows;
    // each row holds the values of `columnas` followed by those of `columnasClave`. All rows or none.
    int ActualizarPorClave(const QString& tabla, const QStringList& columnas, const QStringList& columnasClave,
        const std::vector<std::vector<QVariant>>& filas);
    // The scenario's rows of `tabla` become `filas`, every column of the table named. When the
    // stored rows are those already, nothing is written: a regeneration over unchanged data (the
    // run right after the module load) costs a read. Gives the rows written.
    int ReemplazarDeEscenario(const QString& tabla, const QStringList& columnas,
        const std::vector<std::vector<QVariant>>& filas, const ClaveEscenario& clave);
    // Batched INSERT of many rows, several rows per statement. All rows or none.
    int AgregarFilas(
        const QString& tabla, const QStringList& columnas, const std::vector<std::vector<QVariant>>& filas);

    // ---- cost lines (LineasCosto.cpp)
    void AgregarINSUMOS(const LineaCosto& linea);
    void AgregarINSUMOS(const std::vector<LineaCosto>& lineas);
    void AgregarOTROSOPEX(const LineaCosto& linea);
    void AgregarOTROSOPEX(const std::vector<LineaCosto>& lineas);
    // The cost lines of one component and subcomponent (bound as :c and :s): digit codes the program
    // writes, told apart by their bytes as the lines' index orders them.
    static QString FiltroComponente(const Dialecto& d);
    int BlanqInfoINSUMOS(
        int IdVersion, int IdProyecto, int IdEscenario, const QString& IdComponente, const QString& IdSubcomponente);
    int BlanqInfoOTROSOPEX(
        int IdVersion, int IdProyecto, int IdEscenario, const QString& IdComponente, const QString& IdSubcomponente);

    // ---- shared model functions (FuncionesModelo.cpp)
    static double ParseNumber(const QString& Texto);
    static QChar DigitChar(int Valor);
    static QString TimeCode();
    static QString TimeCode(const QDateTime& momento);
    static double ParseGrados(const QString& Texto);
    // Valor of Tipificaciones at the least Escala not below the scale, rounded; 0 when none.
    int BuscarTipificacion(const QString& TipoRed, double Escala);
    // Least circuits whose Erlang B loss for traffic A is at most P; 0 when A or P is 0 or less.
    static int NumCircuitosErlangB(double P, double A);
    // Price of an item from price-list version 1 (the IdVersion argument is not used).
    Currency PrecioDeItem(int IdVersion, const QString& IdItem, const QString& IdLocalidad, double Escala);
    QString BuscarEquipoEquivalente(int IdProveedor);
    QString BuscarItemSelector(
        const QString& IdComponente, const QString& IdSubcomponente, const QString& IdEquipo, int Capacidad);
    // Present value of 1 a period for n periods at rate i; n when i is 0.
    static double FactorValorPresente(int n, double i);
    // Present value of a payment growing at g for n periods at rate r; n when g equals r.
    static double FactorELE(int n, double r, double g);
    double FactorZDeLocalidad(const QString& IdLocalidad);
    static double DistanciaPlana(const QString& V1, const QString& H1, const QString& V2, const QString& H2);
    static double DistanciaGeografica(
        const QString& Lat1, const QString& Lon1, const QString& Lat2, const QString& Lon2);
    static double DistanciaGranCirculo(double Lat1, double Lon1, double Lat2, double Lon2);
    // The distance between two exchanges by the first one's Unidades ("BCPM" plane, else degrees).
    static double DistanciaCentrales(
        const QString& Unidades, const QString& Lat1, const QString& Lon1, const QString& Lat2, const QString& Lon2);
    // The distance, capped by the scenario's DistanciaMaximaEntreCentrales when that is above 0.
    double LimitarDistancia(double Distancia) const;

    // ---- custom model functions (FuncionesPersonalizadas.cpp)
    // Each handler takes the call's arguments in order and gives the result;
    // a wrong number of arguments, or a text where a number is due, throws.
    QVariant EPRegFuncs1Resistividad1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1PrecioDe1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1TamanoDeBastidor1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1PorcTipicoDeRed1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1RelacionCamaras1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1HallarFactorDeValorPresente1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1HallarFactorELE1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1HallarNumCircuitos1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1HallarFactorZ1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1RelacionDuctos1Evaluate(const QVariantList& args);
    QVariant EPRegFuncs1RelacRepav1Evaluate(const QVariantList& args);
    // The eleven registered names ("Resistividad", "PrecioDe", ...).
    static QStringList FuncionesRegistradas();
    // Calls a registered function by its name (case-insensitive).
    QVariant EvaluarFuncion(const QString& nombre, const QVariantList& args);

    // Typed forms the outside-plant steps call directly.
    double Resistividad(double calibre);
    Currency PrecioDe(const QString& idItem, const QString& idLocalidad, double escala);
    double TamanoDeBastidor(double escala);
    QVariant RelacionCamaras(double escala); // the item code, or the integer 0
    double RelacionDuctos(double numDuctos);
    double RelacionRepav(double numDuctos);

    // ---- switching and interconnection (costing/ConmutacionCarga.cpp, Conmutacion.cpp, Interconexion*.cpp)
    // The CX step: InfoCX rows with their stage E1s, their equipment, then the "02" cost lines.
    void CargarInfoCX(const ClaveEscenario& clave);
    void DimensionarConmutacion(const ClaveEscenario& clave);
    void CostearConmutacion(const ClaveEscenario& clave);
    // The IX step, also called by the traffic module load: the scenario's route, counterpart and
    // exchange lists from its version's history (filling empty TRH2 months), then their trend,
    // design traffic, circuits and E1s, kept in Interconexion() under the scenario's key.
    void CargarTraficoIX(const ClaveEscenario& clave);
    void ProcesarTraficoIX(const ClaveEscenario& clave);
    // The IX tables of the scenario's operator and locality and the "50"/"51" cost lines.
    void CostearNodosIX(const ClaveEscenario& clave);

    // ---- outside plant I (ParesMetro.cpp, PlantaExterna.cpp, TotalesPlantaExterna.cpp)
    // Rebuilds the scenario's pairs-metre, cabinet and box work tables from its loops; the run's
    // preparation and the outside-plant module load call it.
    void GenerarParesMetro(const ClaveEscenario& clave);
    void GenerarParesMetro(int IdVersion, int IdProyecto, int IdEscenario, int IdOperador, const QString& IdLocalidad);
    // The PE step's InfoPE, one row per exchange, and the scenario's InfoRED row with its outside-plant totals at 0.
    void CargarPlantaExterna(const ClaveEscenario& clave);
    // Box subscribers on pole and wall aerial network per InfoPE row; algorithm 10 first resets the shares.
    void CalcularPorcRedAerea(const ClaveEscenario& clave);
    // Aerial shares (0 to 100) of an exchange by its wall-network flag and direct pairs-metre (algorithm 10).
    struct PorcRedAerea {
        double MuralDir = 0;
        double PostesDir = 0;
        double MuralSec = 0;
        double PostesSec = 0;
    };
    static PorcRedAerea AlgoritmoPorcRedAerea(double RedMural, double ParesMetroDir);
    // The outside-plant sums of InfoPE and the lines and subscribers of Centrales into InfoRED.
    void TotalizarInfoRED(const ClaveEscenario& clave);
    // The scenario's one InfoRED row, inserted with its key when missing; later steps update its columns.
    void AsegurarInfoRED(const ClaveEscenario& clave);

    // ---- outside plant II (RedPrimaria.cpp, Empalmes.cpp, RedSecundaria.cpp, RedAerea.cpp, CajasStrips.cpp,
    //      InstalacionesExternas.cpp, RedesPlantaExterna.h/.cpp)
    // The priced parts of the PE step, in chain order. Each writes its "01" cost lines and its InfoPE
    // columns or result table; a zero divisor stops the part naming the parameter or the exchange.
    // Primary and direct network: frame and canalization (algorithm 11), cable, splices (12, 13).
    void CalcularRedPrimariaDirecta(const ClaveEscenario& clave);
    // Secondary network: canalization (21), splices (22), ducted cable, cabinets.
    void CalcularRedSecundaria(const ClaveEscenario& clave);
    // InfoAEREA and the pole and wall aerial network of the direct and secondary networks.
    void CalcularRedAerea(const ClaveEscenario& clave);
    // infoCAJAS and the boxes (pole, wall, protected) and strips.
    void CalcularCajasStrips(const ClaveEscenario& clave);
    // infoABO and the subscribers' external installations; the wireless lines ("04").
    void CalcularInstalacionesExternas(const ClaveEscenario& clave);
    void CalcularInalambrica(const ClaveEscenario& clave);
    // The built-in routines, on the step's exchanges in memory (RedesPlantaExterna.h).
    struct RedPE;
    void AlgoritmoRedPrimaria(RedPE& red);
    void AlgoritmoEmpalmesPrimaria(RedPE& red);
    void AlgoritmoEmpalmesDirecta(RedPE& red);
    void AlgoritmoCanalizacionSecundaria(RedPE& red);
    void AlgoritmoEmpalmesSecundaria(RedPE& red);

    // ---- transmission (Transmision.cpp, Anillos.cpp, RelacionesSDH.cpp, CostosTransmision.cpp)
    // The TX step: previous results out, distances to the superior, InfoTX with the virtual
    // tandem rows of the TLS exchanges, rings, ring relations and traffic, then the "03" lines.
    void BlanquearTransmision(const ClaveEscenario& clave);
    void CalcularDistancias(const ClaveEscenario& clave);
    // Sets the ring counter to 0.
    void CargarInfoTX(const ClaveEscenario& clave, int& ContadorAnillos);
    // Offset of the virtual tandem ids: 10000 while every exchange id is below it, else the least
    // power of ten above the largest id. Refuses a scenario whose ids leave no room for it.
    int DesplazamientoTandemVirtual(const ClaveEscenario& clave);
    // Rings of the groups of class Clase1 (and Clase2 when set), numbered on from the counter.
    void DisenarAnillos(
        const ClaveEscenario& clave, const QString& Clase1, const QString& Clase2, int& ContadorAnillos);
    void ProcesarRelacionSDH(const ClaveEscenario& clave);
    // Appends the EspecTX lines of one component and subcomponent for a stretch of that length;
    // Total gets the sum of factor x installation price.
    void CostearEspecTX(int IdVersion, const QString& IdLocalidad, const QString& IdComponente,
        const QString& IdSubcomponente, int IdAnillo, int IdRuta, double Factor, double Distancia, Currency& Total);
    // The same, the lines appended to `Lineas` for the caller to write with others, in that order.
    void CostearEspecTX(int IdVersion, const QString& IdLocalidad, const QString& IdComponente,
        const QString& IdSubcomponente, int IdAnillo, int IdRuta, double Factor, double Distancia, Currency& Total,
        std::vector<LineaCosto>& Lineas);
    void CalcularEnlacesSenalizacion(const ClaveEscenario& clave);
    void CostearEnlacesSenalizacion(const ClaveEscenario& clave);
    void CostearSistemasTransmision(const ClaveEscenario& clave);
    void CostearSincronizacion(const ClaveEscenario& clave);

    // ---- traffic and routes (Trafico.cpp, Rutas.cpp, Desborde.cpp; row types in FilasTrafico.h)
    struct FilaInfoTR; // one InfoTR row in memory
    struct FilaRuta; // one route of the route work table (an InfoRUTA row)
    // How much of a traffic row counts: Base, and Total for the traffic mode (1 base, 2 base + IX,
    // 3 base + ISP, 4 all, 5 IX, 6 ISP, 7 IX + ISP, any other value base).
    struct TraficoModo {
        double Base = 0;
        double Total = 0;
    };
    static TraficoModo TraficoSegunModo(const QVariant& CantTrafico, const QVariant& CantTraficoIX,
        const QVariant& CantTraficoISP, const QVariant& Servicio, int ModoTrafico, int MetodoImportacionTR);
    // The same for one row of CargarTrafico, with the scenario's ModoTrafico (empty stops the
    // step) and MetodoImportacionTR.
    TraficoModo TraficoSegunModo(const FilasMemoria& Trafico, int fila) const;
    // The same for a row of the traffic matrix.
    TraficoModo TraficoSegunModo(const MatrizTrafico& Trafico, int fila) const;
    // The scenario's basic-service traffic rows (Servicio "TPBCL", empty or null) in route key order.
    FilasMemoria CargarTrafico(const ClaveEscenario& clave);
    // The same rows as the traffic matrix. From CargarAlgoritmos to CerrarConsultas (a run), or within
    // a step, they are read once and shared by the steps: no step of the run writes the Trafico
    // table, only the module load does, and a run does not load modules.
    std::shared_ptr<const MatrizTrafico> MatrizDelEscenario(const ClaveEscenario& clave);
    // The run opens and closes each step: what a step read once outside a run, and the prices and
    // catalogue rows it looked up, are kept until its end.
    void EmpezarPaso();
    void TerminarPaso();
    // The TR step, in the order the run calls it; route dimensioning runs between the matrix and the signalling.
    void BlanquearTrafico(const ClaveEscenario& clave);
    void CargarInfoTR(const ClaveEscenario& clave);
    void AplicarAlgoritmoTRI(const ClaveEscenario& clave);
    void AcumularTraficoMenores(const ClaveEscenario& clave);
    void AplicarAlgoritmoTR(const ClaveEscenario& clave);
    void CalcularMatrizTrafico(const ClaveEscenario& clave);
    void ProcesarEnrutamiento(const ClaveEscenario& clave);
    void DimensionarDesborde(const ClaveEscenario& clave);
    void CalcularSenalizacion(const ClaveEscenario& clave);
    // Algorithms 31 (busy-hour traffic and call attempts) and 32 (the same with the exchanges below).
    void AlgoritmoBHCA(std::vector<FilaInfoTR>& InfoTR) const;
    void AlgoritmoBHCATotal(std::vector<FilaInfoTR>& InfoTR) const;

    // ---- management, capex and opex (costing/Gestion.cpp, Facturacion.cpp, Soporte.cpp, Capex.cpp,
    //      CargoFrecuencias.cpp, Opex.cpp, AOMIX.cpp)
    // The CA step: management systems and links ("04"), billing and systems (algorithms 51, 52),
    // spectrum fee (59), investment totals, support assets ("05"), InfoCA and its annual payment (71).
    // The four management methods after BlanquearGestion do nothing when UnicaCentral is set.
    void BlanquearGestion(const ClaveEscenario& clave);
    void CargarGestionCXTX(const ClaveEscenario& clave, bool UnicaCentral);
    void CostearGestionCXTX(const ClaveEscenario& clave, bool UnicaCentral);
    void CargarEnlacesGestion(const ClaveEscenario& clave, bool UnicaCentral);
    void CostearEnlacesGestion(const ClaveEscenario& clave, bool UnicaCentral);
    void AplicarAlgoritmoFacturacion(const ClaveEscenario& clave);
    void AplicarAlgoritmoSistemasGestion(const ClaveEscenario& clave);
    void AplicarAlgoritmoEspectro(const ClaveEscenario& clave);
    void TotalizarInversionComponentes(const ClaveEscenario& clave);
    // Company size: the TamanosEmpr class at the least CantAbonados not below the count; "GRA" when none.
    QString TamanoEmpresa(double CantAbonados);
    void CargarSoporte(const ClaveEscenario& clave);
    void CostearSoporte(const ClaveEscenario& clave);
    void CargarInfoCA(const ClaveEscenario& clave);
    void AplicarAlgoritmoPagoAnual(const ClaveEscenario& clave);
    // The OP step: one InfoOPEX row per account, valued (algorithm 81), other opex lines merged; then the
    // interconnection share (after every step) and the four interconnection accounts.
    void CargarInfoOPEX(const ClaveEscenario& clave);
    void CalcularOpex(const ClaveEscenario& clave);
    // In traffic mode 1 the base is read from the scenario's tables and stored with the scenario; in any
    // other mode the stored one is used (or, with none stored, the tables as they are: a run makes its
    // pass in mode 1 first, so only a call outside a run gets there).
    void CalcularAOMIX(const ClaveEscenario& clave);
    void CalcularOpexIX(const ClaveEscenario& clave);
    // The base the scenario's last run in traffic mode 1 stored; empty when none (BaseAOMIX.cpp).
    std::optional<BaseAOMIX> BaseAOMIXGuardada(const ClaveEscenario& clave);
    // Replaces the scenario's stored base; within a run it commits with the run.
    void GuardarBaseAOMIX(const ClaveEscenario& clave, const BaseAOMIX& base);

private:
    // ModoTrafico (empty stops the step) and MetodoImportacionTR of the run's parameters.
    const std::pair<int, int>& modoTrafico() const;
    // First row's `resultado` among the rows of `tabla` that match `filtros` and whose `columnaEscala`
    // is the least one not below `escala`; invalid when none.
    QVariant buscarPorEscala(const QString& tabla, const QString& resultado, const QString& columnaEscala,
        const ParametrosSql& filtros, const QVariant& escala);
    void agregarLineas(const QString& tabla, const std::vector<LineaCosto>& lineas, bool conUbicacion);
    // A transaction of its own for one write, or none within a run.
    std::optional<Transaccion> propiaTransaccion();
    Currency precioEnEtapa(const QString& idItem, int moneda, const QString* idLocalidad, const QString& propia,
        double escala, bool& hallado);
    // The same look-up answered from the price list read once (see ListaPrecios); false when it
    // cannot be answered so and the statement must be asked.
    bool precioEnLista(const QString& idItem, int moneda, const QString* idLocalidad, const QString& propia,
        double escala, bool& hallado, Currency& precio);
    // Forgets the price list read for a run or a step.
    void olvidarPrecios() { m_listaPrecios.reset(); }

    Conexion& m_con;
    ContextoCorrida m_contexto;
    ParametrosEscenario m_parametros;
    mutable std::optional<std::pair<int, int>> m_modoTrafico; // ModoTrafico, MetodoImportacionTR of m_parametros
    mutable std::optional<double> m_distanciaMaxima; // DistanciaMaximaEntreCentrales of m_parametros
    std::optional<int> m_modoForzado; // see ForzarModoTrafico
    bool m_enCorrida = false;
    bool m_enPaso = false;
    ClaveEscenario m_claveMatriz;
    std::shared_ptr<const MatrizTrafico> m_matriz;
    // Catalogue queries of the step (CargarCatalogo), by their text and values: a step asks the same
    // few many times, and no step writes a catalogue.
    QHash<QString, FilasMemoria> m_catalogos;
    // Price list version 1, read once within the transaction of a run (or of a step outside a run):
    // no run edits it.
    struct ListaPrecios;
    std::shared_ptr<ListaPrecios> m_listaPrecios;
    int m_monedaProyecto = 0;
    ClaveEscenario m_claveAlgoritmos;
    bool m_algoritmosCargados = false;
    QSet<int> m_algoritmos;
    SalidaLog m_log;
    QSet<QString> m_advertencias;
    EstadoInterconexion m_interconexion;
};

} // namespace peln
