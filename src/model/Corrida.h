#pragma once
// The run of one scenario, without a window: the module load check with its
// messages and questions, the refusal of a computed scenario, the preparation,
// the steps PE, TR, TX, CX, IX, CA, OP with their log lines and progress, and
// the end state. The whole run is one transaction: a failure at any step rolls
// back, so the results of the previous run stay and the scenario is not marked
// computed. It reads one state of the database from its first read to its commit
// (a colleague's save meanwhile reaches none of its steps, or the run is refused
// with the stale-data message). The step methods are registered by name; a method not registered
// yet is skipped, its log lines and progress still written.
//
//   Corrida corrida(con, datos, interaccion, &observador);
//   corrida.Registrar("CargarPlantaExterna", [](TDatos& d, ArgumentosPaso& a) { d.CargarPlantaExterna(a.clave); });
//   corrida.RunOneEscenario(idProyecto, idEscenario);

#include "Datos.h"
#include "data/BloqueosOperacion.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace peln {

class Conexion;
class Interaccion;
struct AccionPaso; // one entry of a step chain

// What a step method receives besides TDatos.
struct ArgumentosPaso {
    ClaveEscenario clave;
    bool UnicaCentral = false; // the user accepted a missing transmission load
    int& ContadorAnillos; // numbers the rings across the three class groups of TX
    QString ClaseCentral; // DisenarAnillos: "RSU", "LS", "TLS" or "TS"
};

using MetodoPaso = std::function<void(TDatos&, ArgumentosPaso&)>;

// The run window's side of a run.
class ObservadorCorrida {
public:
    virtual ~ObservadorCorrida() = default;
    virtual void Log(const QString& linea) = 0;
    virtual void LimpiarLog() { }
    // The scenario's Progreso after it is written.
    virtual void Progreso(int /*porcentaje*/) { }
    // Lets pending window messages through (repaint); input stays blocked.
    virtual void ProcesarEventos() { }
};

// What a run holds to its commit: no other session loads, unloads, clones, runs or distributes the
// scenario meanwhile, nor writes the interconnection tables of its operator and locality.
Bloqueos BloqueosDeCalculo(const ClaveEscenario& clave, const QString& usuario, const QString& nombre = QString());

enum class ResultadoCorrida {
    Calculado, // all steps ran and the scenario is marked computed
    ModulosNoCargados, // the load check refused
    YaCalculado, // the scenario was computed before
    EnCurso, // another run is in progress
    Detenido, // the user asked to stop; rolled back
    Fallido, // a step failed; rolled back
};

class Corrida {
public:
    Corrida(Conexion& con, TDatos& datos, Interaccion& interaccion, ObservadorCorrida* observador = nullptr);
    Corrida(const Corrida&) = delete;
    Corrida& operator=(const Corrida&) = delete;

    // Step codes in run order.
    static const QStringList& Pasos();
    // Every name the step chains call, plus "CalcularAOMIX" and "GenerarParesMetro".
    static const QStringList& MetodosConocidos();
    // Binds a step method to its name; an unknown name throws.
    void Registrar(const QString& metodo, MetodoPaso funcion);
    bool Registrado(const QString& metodo) const { return m_metodos.contains(metodo); }

    // Runs the model for one scenario and says how it ended; every message is
    // shown through the interaction, every line goes to the observer.
    ResultadoCorrida RunOneEscenario(int idProyecto, int idEscenario);
    // "Procesar": every scenario of the project in turn, then "Proceso terminado.".
    void Procesar(int idProyecto);

    // The load check of the scenario's modules; questions through the interaction.
    bool CheckModulosCargados(int idProyecto, int idEscenario);
    bool RedesParciales() const { return m_redesParciales; }
    bool UnicaCentral() const { return m_unicaCentral; }
    bool EnrutamientoParcial() const { return m_enrutamientoParcial; }

    // One step (or all, with an empty code) for the key, then CalcularAOMIX. The
    // caller owns the transaction; RunOneEscenario calls it once per code.
    void RunEscenario(const ClaveEscenario& clave, const QString& codigo);

    // The logged-on user, whom the scenario's lock names to another session that waits for it.
    void FijarUsuario(const QString& usuario) { m_usuario = usuario; }

    // Asked from the window (closing during a run): the run stops before its next step and rolls back.
    void SolicitarDetencion() { m_detener = true; }
    bool EnCurso() const { return m_enCurso; }
    const ClaveEscenario& Clave() const { return m_clave; }
    int ContadorAnillos() const { return m_contadorAnillos; }
    // The message of the last failed run.
    const QString& UltimoError() const { return m_ultimoError; }

private:
    // The seven steps with their calls after each; a stop asked for ends them.
    void correrPasos(const ClaveEscenario& clave);
    // A run in a mode other than 1 weighs the interconnection accounts against a base of mode 1 on the
    // data as they are now: a pass in mode 1 within the run makes it first. The base is logged.
    void prepararBaseAOMIX(const ClaveEscenario& clave, int modo);
    void ejecutarPaso(const QString& codigo);
    void ejecutarAcciones(const std::vector<AccionPaso>& acciones);
    void llamar(const QString& metodo, const QString& clase = QString());
    void log(const QString& linea);
    void encabezado(const QString& prefijo);
    void progreso(int valor);
    void eventos();

    Conexion& m_con;
    TDatos& m_datos;
    Interaccion& m_interaccion;
    ObservadorCorrida* m_obs;
    QHash<QString, MetodoPaso> m_metodos;

    ClaveEscenario m_clave;
    bool m_redesParciales = false;
    bool m_unicaCentral = false;
    bool m_enrutamientoParcial = false;
    int m_contadorAnillos = 0;
    bool m_enCurso = false;
    bool m_detener = false;
    QString m_pasoActual;
    QString m_ultimoError;
    QString m_usuario;
};

} // namespace peln
