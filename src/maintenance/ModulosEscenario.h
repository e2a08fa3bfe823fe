#pragma once
// The modules of one scenario without a window: load each module from the
// version's imported tables (or the default tables), unload it, clone it from
// the origin scenario, and the outside-plant loops that the scenarios of one
// version, operator and locality share. Questions and notices go through
// Interaccion; the scenario modules window only binds widgets and calls these.
//
// A load or clone asks every question of the module first, with no transaction
// open; then each sub-load (copy and state), each cloned table, each module
// unload and the loop unload runs in a transaction of its own, which first takes
// the scenario's lock and checks the state again under it. On a failure nothing
// of that unit stays, the user is shown the error, and the notices of that unit
// are not shown (they are held back until the commit, so no dialog waits while
// a transaction is open). What the units before it did stays.

#include "data/BloqueoEscenario.h"
#include "data/BloqueoSesion.h"
#include "data/Error.h"
#include "model/Datos.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace peln {

class Conexion;
class Interaccion;

// The scenario the operations act on, as stored.
struct EscenarioModulos {
    ClaveEscenario clave;
    bool conVersion = false; // IdVersion is not null
    QString Nombre;
    QVariant TipoOrigen;
    QVariant IdProyectoOrigen;
    QVariant IdEscenarioOrigen;
};

// One row of the outside-plant loop unload list: a scenario whose outside plant
// uses the loops of the current scenario's version, operator and locality.
struct EscenarioConBucles {
    int IdProyecto = 0;
    int IdEscenario = 0;
    int EstadoCargue = 0;
    QString NombreProyecto;
    QString IdUsuario; // owner of the project
    int IdVersion = 0;
    int IdOperador = 0;
    QString IdLocalidad;
};

class ModulosEscenario {
public:
    ModulosEscenario(Conexion& con, TDatos& datos, Interaccion& interaccion);

    // Reads the scenario; false (nothing to act on) when it does not exist.
    bool FijarEscenario(int IdProyecto, int IdEscenario);
    const EscenarioModulos& Escenario() const { return m_esc; }
    // The logged-on user: "Descargar para Todos" refuses scenarios of other users' projects.
    void FijarUsuario(const QString& usuario) { m_usuario = usuario; }

    // Called with true before long statements and false after (the SQL-wait cursor).
    std::function<void(bool)> Espera;
    // Called after each committed change of load states or scenario flags (the window re-reads).
    std::function<void()> AlCambiar;
    // Opens the loop unload dialog for the current scenario, after the PE unload questions.
    std::function<void()> DialogoDescargarBucles;

    // ---- the window's buttons; false when a failure was shown (it left no change behind)
    bool Cargar(const QString& IdModulo); // "Cargar"
    bool CargarTodos(); // "Cargar &Todos": loads, or clones a cloned scenario
    bool Descargar(const QString& IdModulo); // "Descargar"
    bool DescargarTodos(); // "&Descargar Todos"

    // The scenario's module codes in the order the "Todos" buttons visit them.
    QStringList CodigosModulos() const;
    // EstadoCargue of the scenario's row of the module; 0 when null or missing.
    int EstadoCargue(const QString& IdModulo) const;
    static bool DigitoCargado(int estado, int k);

    // ---- load (throw ErrorUsuario on a database error, after rolling the module back)
    void CargarModulo(const QString& IdModulo);
    bool ConfirmarCargue(const QString& etiqueta);
    bool ExistenDatosParaCargar(const QString& tabla, const QString& IdModulo);
    void ActualizarDistanciasBucles();

    // ---- unload
    void DescargarModulo(const QString& IdModulo);
    bool ConfirmarDescargue(const QString& nombre);
    void InvalidarCalculoEscenario(int IdProyecto, int IdEscenario);

    // ---- outside-plant loops (the loop unload dialog)
    // The list as the dialog shows it, ordered by project and scenario.
    std::vector<EscenarioConBucles> EscenariosConBucles() const;
    static QString SqlEscenariosConBucles(); // parameters :IdOperador, :IdLocalidad, :IdVersion
    // "Descargar Escenario Actual": PE of the current scenario; the loops stay.
    bool UnloadPE();
    // "Descargar para Todos": the loops and PE of every listed scenario. Refused, with
    // a message, when a listed scenario belongs to another user's project.
    bool UnloadAllPE();

    // ---- clone from the origin scenario
    void ClonarModulo(const QString& IdModulo);
    bool ExistenDatosParaClonar(const QString& tabla, int IdProyectoOrigen, int IdEscenarioOrigen);
    void FijarEstadoCargue(const QString& IdModulo, int valor);

    Conexion& Connection() const { return m_con; }
    Interaccion& interaccion() const { return m_ui; }

    // Sub-load table entry; public for the tables of the implementation files.
    struct SubCarga;

private:
    friend struct CopiasCarga;

    // Asks what the sub-load asks (no transaction open); true to run it.
    bool preguntarSubCarga(const SubCarga& s);
    // The confirmation text of a sub-load.
    QString textoConfirmacion(const QString& etiqueta) const;
    // Whether the source has a row to load, without a notice.
    bool hayDatosParaCargar(const QString& tabla, const QString& IdModulo);
    // "Cargar Todos" of a loaded scenario: every question in one checklist, then the chosen sub-loads.
    void cargarTodosLosModulos();
    // The chosen sub-loads of one module, each in its own unit, and the module's steps after them.
    void cargarElegidas(const QString& IdModulo, const std::vector<const SubCarga*>& elegidas);
    void ejecutarSubCarga(const SubCarga& s);
    void sumarEstado(const QString& IdModulo, int incremento);
    void rutasTrafico(); // the route traffic and its write-back into TRH1
    void copiar(const QString& subCarga);
    // After a copy into `tabla`: the small tables the run joins routes and exchanges through have
    // their rows counted where the engine plans by counts.
    void contarFilas(const QString& tabla);
    // Statistics of `columnas` of `tabla` from a small sample, where the engine plans by them.
    void muestrear(const QString& tabla, const QStringList& columnas);
    // A loop's distance as the fill makes it from its gauge's resistivity, the loop's row named `fila`;
    // the resistivity looked up by the gauge unless `resistividad` names it (a joined row's column).
    static QString distanciaRellena(const QString& fila, const QString& resistividad = QString());
    // No gauge has a resistivity of 0, so the fill fills every loop whose gauge has a row.
    bool rellenoDistanciasPosible() const;
    void descargarTablas(const QString& IdModulo, const QStringList& tablas);
    // The unload of a module whose questions were answered Yes (the outside plant through its dialog).
    void descargarConfirmado(const QString& IdModulo);
    void descargarPE(int IdVersion, int IdProyecto, int IdEscenario);
    bool clonarTabla(const QString& tabla, const QString& columnas, const QString& select);
    // The scenario's lock as the units take it.
    Bloqueo bloqueo() const;
    // Runs `escritura`; a write that waited too long names the scenario, as its lock does.
    void nombrarEscenarioOcupado(const std::function<void()>& escritura) const;
    // The version's lock, shared with imports and other loads, for a load from its imported data.
    std::unique_ptr<BloqueoSesion> bloquearVersion() const;
    // Runs one unit of work in a transaction; shows the held-back texts after the commit.
    void unidad(const std::function<void()>& trabajo);
    // A button's work, its failure shown. The scenario is held from its first question to its end:
    // alone by "Cargar Todos" and "Descargar Todos", beside other single-module work by the rest; the
    // other session is refused naming the holder.
    bool accion(const std::function<void()>& trabajo, BloqueoSesion::Modo modo = BloqueoSesion::Modo::Compartido,
        const QString& boton = QString());
    std::unique_ptr<BloqueoSesion> tomarEscenario(BloqueoSesion::Modo modo, const QString& boton) const;
    // The error of a button's work that stopped after some of its units committed: what stayed done.
    QString textoDetenido(const ErrorUsuario& e) const;
    void exito(const QString& texto); // held back until the unit commits
    void avisar(const QString& texto); // a notice, held back while a unit is open
    void advertir(const QString& texto); // a warning, held back while a unit is open
    void esperar(bool si) const;
    void avisarCambio() const;
    void exigirVersion() const;
    ParametrosSql claveSql() const;
    ParametrosSql filtroVersion() const;

    Conexion& m_con;
    TDatos& m_datos;
    Interaccion& m_ui;
    EscenarioModulos m_esc;
    QString m_usuario;
    QString m_operacion; // what the units do, for the scenario's lock
    std::vector<std::pair<bool, QString>> m_pendientes; // (warning, text) shown after the commit
    int m_profundidad = 0;
    // While set, the notices of the committed units are gathered here and shown as one at the end.
    bool m_juntarAvisos = false;
    QStringList m_avisosJuntos;
    bool m_escenarioTomado = false; // an outer button's work holds the scenario already
    QStringList m_hechos; // what the units committed since the button was pressed did
    QStringList m_exitosUnidad; // the success texts of the unit open
};

} // namespace peln
