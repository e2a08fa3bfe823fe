#pragma once
// The projects window ("Proyectos"): the current user's projects kept through the
// record keyboard protocol, the scenarios of the current project in a grid, and
// the project actions: open the scenarios window, show the run window, default
// project, report, notes and "Habilitar" (every computed scenario made runnable again).

#include "TfrmEscenariosApoyo.h"
#include "data/windows/VentanaMdi.h"

class QFrame;
class QPushButton;
class QTableView;

namespace peln {

class BusquedaDatos;
class BusquedaDialogoDatos;
class EditDatos;
class EtiquetaDatos;
class Navegador;
class SelectorFecha;
class TextoEnriquecidoDatos;
class TfrmEscenarios;

class TfrmProyectos : public VentanaMdi {
    Q_OBJECT
public:
    // The window's name in the window registry.
    static const QString Clase;

    TfrmProyectos(UntUtilities& kit, EnlacesEscenarios enlaces, QWidget* parent = nullptr);

    // Opens the scenarios window beside this one (double click or Ctrl+E in the grid).
    TfrmEscenarios* CargaEscenariosFrm();
    void bbCalcularClick();
    void bbPredeterminarClick();
    void bbReporteClick();
    void bbHabilitarClick();
    void bObservacionesClick();
    // Opens the scenarios window, also for a project that has none yet (the grid offers no row).
    QPushButton* bbEscenarios = nullptr;

    // When set, called in place of running the notes editor and the report (tests).
    std::function<void(QDialog&)> AlAbrirNotas;
    std::function<void(const QString& reporte)> AlVerReporte;

    QFrame* pnlDatos;
    BusquedaDialogoDatos* dbeId;
    EtiquetaDatos* DBText1;
    EditDatos* dbeNombre;
    BusquedaDatos* dbluOperador;
    EditDatos* dbeDesOperador;
    EditDatos* dbeUserName;
    SelectorFecha* dbpdFecha;
    TextoEnriquecidoDatos* dbreObservaciones;
    Navegador* DBNavigator;
    QTableView* DBGEscenarios;
    Navegador* DBNavigatorEscenarios;
    QPushButton *bbEdit, *bbSave, *bbCancel, *bbDelete;
    QPushButton *bbCalcular, *bbPredeterminar, *bbReporte, *bbHabilitar, *bbHelp, *bbCerrar, *bObservaciones;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

protected:
    // Enter moves to the next control, but in the scenario grid.
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void crearControles();
    void FormCreate();
    bool hayProyectos();
    void cargarEscenarios();
    void corridaEnCurso(bool enCurso);

    EnlacesEscenarios m_enlaces;
    QWidget* pnlAcciones;
    bool m_colocada = false;
};

} // namespace peln
