#pragma once
// The main window: an MDI frame whose menu offers every function as an action
// secured by a privilege number, the logon and change of user, the status bar
// of the current project and scenario, and help.

#include "AccionesPrincipales.h"
#include "VentanasSubsistemas.h"

#include <QHash>
#include <QMainWindow>
#include <QVector>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace peln {

class Conexion;
class Interaccion;
class ProveedorCredenciales;
class RegistroVentanas;
class Seguridad;
class TDBdata;
class TModulo;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(TDBdata& dbdata, TModulo& modulo, Seguridad& seguridad, Interaccion& dialogos,
        ProveedorCredenciales& credenciales, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The automatic logon, then the creation handler. False when the logon failed
    // or was cancelled: the caller releases the window and the program ends.
    bool Iniciar();

    QAction* Accion(const QString& nombre) const;
    // The actions that carry a privilege, by name (the 51 and the two distribution items).
    QList<QAction*> AccionesSeguras() const;
    QLabel* Panel(int i) const { return m_paneles.value(i); }
    QMdiArea* Area() const { return m_area; }
    RegistroVentanas& Registro() const { return *m_registro; }
    // The model the run window runs and the step methods it binds; without it no run window opens.
    void FijarModelo(TDatos& datos, std::function<void(Corrida&)> pasos);
    QTimer* Timer;

    // Handlers.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void TimerTimer();
    // Writes the status bar; with sinDatosTambien, also while the project or scenario list is
    // closed (their panels then read "Sin ...").
    void EscribirBarraEstado(bool sinDatosTambien);
    void abSecurityLogon();
    void ConfirmarIdentificacion(const QString& texto);
    void actLogonExecute();
    void actAdministrarSeguridadExecute();
    void actPreferenciasExecute();
    void actProyectosExecute();
    void Referencia1Click();
    bool CargarProyectoPredeterminado();
    bool CargarEscenarioPredeterminado();
    void AbrirProyectosDelUsuario();
    // Help buttons of some windows call it: it does nothing.
    void AccionVacia(QObject* sender) { Q_UNUSED(sender); }

    // The current-scenario check; tells the user when there is none.
    bool ExisteEscenario();
    // Enables each secured action for the privileges of the logged-on user.
    void AplicarPrivilegios();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void crearPaneles();
    void crearAcciones();
    void crearMenus();
    QAction* accionMenu(
        QMenu* menu, const char* nombre, const QString& texto = QString(), const QKeySequence& atajo = QKeySequence());
    QMenu* submenu(QMenu* padre, const char* nombre, const QString& texto);
    void ejecutar(int privilegio, const std::function<void()>& efecto);
    bool autorizado(int privilegio);
    bool disponible(const AccionPrincipal& a) const;
    void abrirVentana(const QString& clase, bool guarda);

    TDBdata& m_dbdata;
    TModulo& m_modulo;
    Seguridad& m_seguridad;
    Interaccion& m_dialogos;
    ProveedorCredenciales& m_credenciales;

    QMdiArea* m_area;
    RegistroVentanas* m_registro;
    std::unique_ptr<UntUtilities> m_kit;
    ContextoVentanas m_contexto; // what the subsystem windows are built with
    QVector<QLabel*> m_paneles;
    QHash<QString, QAction*> m_acciones;
    QHash<QAction*, int> m_privilegios;
    QHash<QAction*, QString> m_clases; // window class an action opens
    bool m_mostrada = false;
};

} // namespace peln
