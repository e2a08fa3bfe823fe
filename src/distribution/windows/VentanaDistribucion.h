#pragma once
// The two cost distribution windows ("Distribución de Costos Incrementales" and
// "Distribución de Costos Ponderados"): the input tables of the last distribution,
// the demand, the weights (weighted window), the two cost hierarchies with their
// flags, the results and the summaries of the window's type, "Calcular" and the
// exports to the spreadsheet viewer. The work is ServicioDistribucion's; the window
// binds, asks and shows. While "Calcular" runs the program repaints but takes no input.

#include "data/windows/VentanaMdi.h"
#include "distribution/ServicioDistribucion.h"
#include "model/windows/TfrmRun.h"
#include "reports/windows/visor/ExportarExcel.h"

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace peln {

class DataSet;
class DataSource;
class GrillaDatos;
class Navegador;

// What the distribution windows reach outside themselves.
struct EnlacesDistribucion {
    AccesoCorrida corrida; // the run window and the model it runs
    RegistroVentanas* registro = nullptr; // the spreadsheet viewer
    DialogosExportacion dialogos; // empty: the standard dialogs
};

class VentanaDistribucion : public VentanaMdi {
    Q_OBJECT
public:
    ~VentanaDistribucion() override;

    distribucion::TipoDistribucion Tipo() const { return m_tipo; }

    // "Calcular": the whole distribution of the current scenario.
    void bCalcularClick();
    // The "Exportar" buttons: the rows the distribution gives for the table (ResultadosDistr, ResumenDistr,
    // ResumenDistrRedAb) of this window's type into a new viewer.
    void ExportarYMostrar(const QString& Tabla);
    bool Calculando() const { return m_calculando; }
    // What this window's last "Calcular" returned (the window shows what is stored).
    const distribucion::ResultadoDistribucion& UltimoCalculo() const { return m_ultimo; }

    QTabWidget* PageControl1;
    QWidget *tsInversion, *tsOperacion, *tsDemanda, *tsPonderadores, *tsJerarquia, *tsResultados, *tsResumen;
    GrillaDatos *grdInversion, *grdOperacion, *grdDemanda, *grdPonderadores, *grdJerarquiaINV, *grdJerarquiaAOM,
        *grdResultados, *grdResumen, *grdResumenRedAb;
    Navegador *navPonderadores, *navJerarquiaINV, *navJerarquiaAOM;
    // Whose the stored results of the window's type are, and whether they are another scenario's than
    // the current one.
    QLabel* lbAutoria;
    QLineEdit* edMarkup;
    // The stored distribution of the window's type, to the cent: the scenario's cost, what the services
    // get beyond it, the part distributed between them, the part left out and the rounding of the lines'
    // parts to whole units.
    QLineEdit *edCostoEscenario, *edDistribuido, *edNoAsignado, *edDiferencia, *edRedondeo;
    QPushButton* bDetener; // stops "Calcular" at its next step; usable only while it runs
    QPushButton *bExportarResultados, *bExportarResumen, *bExportarResumenRedAb;
    QPushButton *bAyuda, *bCalcular, *bCerrar;
    QProgressBar* pbProgreso;

    DataSet *qryInversionDistr, *qryOperacionDistr, *qryDemandaDistr, *qryJerarquiaINV2, *qryJerarquiaAOM2,
        *qryResultadosDistr, *qryResumenDistr, *qryResumenDistrRedAb, *qryPonderadores;

protected:
    VentanaDistribucion(UntUtilities& kit, const EnlacesDistribucion& enlaces, distribucion::TipoDistribucion tipo,
        const QString& titulo, const QString& temaAyuda, QWidget* parent);
    void closeEvent(QCloseEvent* e) override;

private:
    // The parts of the window, in the order they are made.
    void crearDatos();
    void crearPaginas();
    void crearResumen();
    void crearPie();
    // The rows the runs left without input or hierarchy rows, the data sets opened, and what follows
    // another session or scenario.
    void abrirAlCrear();
    QPushButton* botonExportar(QWidget* pagina, const QString& tabla);
    DataSet* dataSet(const QString& tabla, const QString& sql, const QStringList& clave = {});
    GrillaDatos* grilla(QWidget* pagina, DataSet* ds);
    // Closes the data sets, and opens them again when asked.
    void abrir(bool abiertos);
    // Opens again the data sets given (all of them, when none) and shows the stored distribution's
    // amounts and whose it is, all read from one state of the database.
    void releer(const std::vector<DataSet*>& conjuntos = {});
    // The mark-up and the amounts of the stored distribution.
    void mostrarMarkup();
    // Whose the stored distribution is, against the current scenario.
    void mostrarAutoria();
    void calcular();

    EnlacesDistribucion m_enlaces;
    distribucion::TipoDistribucion m_tipo;
    std::vector<DataSet*> m_dataSets;
    bool m_calculando = false;
    distribucion::ServicioDistribucion* m_servicio = nullptr; // while "Calcular" runs
    distribucion::ResultadoDistribucion m_ultimo;
    distribucion::ServicioDistribucion::Cuadre m_cuadre; // as last read
};

class TfrmIncrementales : public VentanaDistribucion {
    Q_OBJECT
public:
    static const QString Clase;
    TfrmIncrementales(UntUtilities& kit, const EnlacesDistribucion& enlaces, QWidget* parent = nullptr);
};

class TfrmPonderados : public VentanaDistribucion {
    Q_OBJECT
public:
    static const QString Clase;
    TfrmPonderados(UntUtilities& kit, const EnlacesDistribucion& enlaces, QWidget* parent = nullptr);
};

} // namespace peln
