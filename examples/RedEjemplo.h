#pragma once
// The sample network: a fictional operator of the city of Valdeluz, with the
// imported data of one version, the catalogues, prices, parameters and
// algorithm rows, and a project whose scenarios are bound to that version.
// Built from the readable files of examples/red_ejemplo/ and a generator that
// scales the city (exchanges, loops, traffic matrix, routes) by a factor, or its
// exchanges and its loops by a factor each.
//
//   Conexion con; con.Abrir(ruta);
//   ejemplo::ConstruirRedEjemplo(con);            // imported data, project, scenarios
//   ejemplo::CargarModulos(con, 1, 1);            // the scenario's working tables
//   Corrida corrida(...); corrida.RunOneEscenario(1, 1);

#include <QString>
#include <QStringList>

namespace peln {

class Conexion;
class ObservadorCorrida;

namespace ejemplo {

inline constexpr int kVersion = 1;
inline constexpr int kOperador = 1;
inline constexpr int kProyecto = 1;
inline constexpr int kEscenario = 1; // exchanges in degrees ("GRAD"), as the module load leaves them
inline constexpr int kEscenarioPlano = 2; // the same network with plane coordinates ("BCPM")
inline const QString kLocalidad = QStringLiteral("73150");

// How the city is scaled: its exchanges (12 for each unit) and, apart, the loops of each
// exchange, and with them its subscribers and traffic. A plain factor scales both. The
// catalogues (ducts, chambers, frames, selectors, SDH equipment, company sizes) cover loops' factors up to
// 100, about 250,000 lines at one exchange, with any number of exchanges.
struct Escala {
    double centrales = 1.0;
    double bucles = 1.0;
    Escala() = default;
    Escala(double factor) // NOLINT(google-explicit-constructor): a plain factor is an Escala
        : centrales(factor)
        , bucles(factor)
    {
    }
    Escala(double factorCentrales, double factorBucles)
        : centrales(factorCentrales)
        , bucles(factorBucles)
    {
    }
};

// The named sizes: "ejemplo" (1, the tests' city), "pequena" (6.25: 75 exchanges), "mediana"
// (12.5: 150), "grande" (25: 300 exchanges, about 500,000 loops), "doble" (600 exchanges with
// the large city's loops per exchange) and "nacional" (3,000 exchanges, about 5,000,000 loops).
QStringList TamanosNombrados();
Escala EscalaNombrada(const QString& nombre);

// The size a command line asks for: "--tamano NOMBRE" or "--factor F", either factor then set
// apart by "--centrales C" and "--bucles B"; what is not given keeps the default.
Escala EscalaDeArgumentos(const QStringList& args, Escala porDefecto = Escala());

// How big the built city is.
struct TamanoRed {
    int centrales = 0; // own exchanges
    int bucles = 0; // rows of BuclesPrim + BuclesDir + BuclesSec
    int trafico = 0; // rows of TRH1
    int rutas = 0; // rows of TRH2
};

// The sizes a scale gives, without building anything: exchanges grow with their factor,
// loops per exchange with theirs, and the traffic matrix with the square of the exchanges
// of a region (600 exchanges; regions exchange traffic through their tandems only).
TamanoRed TamanoParaFactor(Escala escala);

// Fills an open model database, whose schema Abrir created, with the whole sample:
// catalogues, prices in both currencies, ParametrosOrg, AlgoritmosOrg, version 1 with
// accepted imported rows (Loaded = 0) and project 1 with scenarios 1 and 2. Refuses a
// database that already holds a version. One transaction.
TamanoRed ConstruirRedEjemplo(Conexion& con, Escala escala = Escala());

// Loads every module of a scenario from its version's imported rows and the default
// tables, as the scenario modules window does, and marks them loaded.
void CargarModulos(Conexion& con, int idProyecto, int idEscenario);

// Gives the scenario's exchanges their plane coordinates ("BCPM"), as a user edits them
// after the load; the scale must be the one the sample was built with.
void PasarACoordenadasPlanas(Conexion& con, int idProyecto, int idEscenario, Escala escala = Escala());

// The sample as a new user opens it: built, both scenarios loaded, scenario 2 in plane
// coordinates. A transmission technology given ("PDH") replaces the sample's SDH.
TamanoRed PrepararEjemplo(Conexion& con, Escala escala = Escala(), const QString& tecnologiaTX = QString());

// What a run of a sample scenario said.
struct Calculo {
    bool calculado = false; // the run ended with the scenario marked computed
    QStringList log; // the run window's log lines
    QStringList mensajes; // messages shown to the user
};

// Runs a scenario with every step method bound, as the run window does, answering No to
// every question. The observer, when given, also receives the log lines.
Calculo Calcular(Conexion& con, int idProyecto, int idEscenario, ObservadorCorrida* observador = nullptr);

// The prologue of the benches that measure what follows a run: the sample built at a scale,
// scenario 1 loaded and run. Throws ErrorUsuario when the run does not end computed.
TamanoRed ConstruirYCalcular(Conexion& con, Escala escala);
// The same into a new database file, at the scale the arguments give (factor 25 when none):
// prints the size, or the error and returns false.
bool ConstruirYCalcularEn(Conexion& con, const QString& archivo, const QStringList& argumentos, TamanoRed& tam);

// The rows a user keeps for the cost distribution: one input and hierarchy row per capital
// line and operating account that the scenario's last run costed, the flags of a plain
// split (interconnection subcomponents and accounts exclusive to SA, the subscriber plant
// to SB, switching and transmission joint) and a traffic weight per component.
void SembrarDistribucion(Conexion& con, int idProyecto, int idEscenario);

} // namespace ejemplo
} // namespace peln
