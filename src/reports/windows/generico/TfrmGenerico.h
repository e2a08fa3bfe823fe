#pragma once
// "Informe Genérico": one listed table of the model database, all its rows, as a
// spreadsheet shown in a new viewer. A typed name reaches SQL only when the list
// holds it.

#include "data/windows/VentanaMdi.h"
#include "reports/windows/visor/ExportarExcel.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace peln {

class TfrmGenerico : public VentanaMdi {
    Q_OBJECT
public:
    TfrmGenerico(UntUtilities& kit, RegistroVentanas* registro, QWidget* parent = nullptr);

    // "&Consultar"; returns the viewer brought forward, null when nothing happened.
    QWidget* bbConsultarClick();

    QTreeWidget* LstTables;
    QLineEdit* txtTable;
    QPushButton *bbConsultar, *bbHelp, *bbSalir;
    // The save dialog and notices of the export; tests replace them.
    DialogosExportacion dialogos;

private:
    RegistroVentanas* m_registro;
};

} // namespace peln
