#pragma once
// "Importar de fuentes Externas": one button per operator data format; each runs
// the life cycle of a load (CicloCargue) with the import wizard, shows the log
// of the rows that were not loaded, and offers the log and the imported rows as
// spreadsheets.

#include "data/windows/VentanaMdi.h"
#include "import/CicloCargue.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace peln {

class DataSet;
class ModeloDataSet;

class TfrmImportar : public VentanaMdi {
    Q_OBJECT
public:
    explicit TfrmImportar(UntUtilities& kit, QWidget* parent = nullptr);
    ~TfrmImportar() override;

    // Runs the wizard of a load; returns Importado and the rows stored with a warning. Tests replace it.
    std::function<importar::ResultadoAsistente(const importar::ContextoCargue&)> CorrerAsistente;
    // Writes and shows a spreadsheet (ExportarExcel); set by whoever opens the window.
    std::function<void(const importar::ExportacionCargue&)> Exportar;

    // The format buttons, in the order of FormatosImportacion().
    std::vector<QPushButton*> BotonesFormato;
    QPushButton *bbCerrar, *bbHelp, *BitBtn1, *BitBtn2, *bbTraficoNew, *bbEnrutamientoNew;
    QTableView* dbGridLog;
    QProgressBar* ProgressBar;
    QLabel* PanelAccion;
    QLabel* lbResumen; // how the last load ended: rows stored, refused and warned

    // The status panel (the second one of the status bar).
    QLabel* PanelCargue() const { return m_panelCargue; }
    // The format button's click: the life cycle of that format.
    void ImportarFormato(const importar::FormatoImportacion& formato);

private:
    void mostrarLog(bool si);
    void espera(bool si);
    importar::ResultadoAsistente correrAsistente(const importar::ContextoCargue& contexto);

    QLabel* m_panelCargue;
    DataSet* m_log;
    ModeloDataSet* m_modeloLog;
    QString m_tablaLog;
    int m_versionLog = 0;
    bool m_espera = false;
    bool m_ocupado = false;
};

} // namespace peln
