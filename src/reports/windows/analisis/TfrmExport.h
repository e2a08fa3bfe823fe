#pragma once
// "Informacion": writes the current project's analysis workbook for its current
// scenario and opens it in a new spreadsheet viewer. Closing only minimises it.

#include "data/windows/VentanaMdi.h"

class QPushButton;

namespace peln {

class TfrmXlsViewer;

class TfrmExport : public VentanaMdi {
    Q_OBJECT
public:
    static constexpr CierreVentana Cierre = CierreVentana::Minimizar;

    explicit TfrmExport(UntUtilities& kit, QWidget* parent = nullptr);

    // "Generar": the path written, empty when the user cancelled or was told why it failed. The
    // file goes to `carpeta` when given; otherwise the user chooses it in a save dialog.
    QString btnGenerateClick(const QString& carpeta = QString());
    // The viewer the last "Generar" opened.
    TfrmXlsViewer* Visor() const { return m_visor; }

    QPushButton* btnGenerate;

private:
    TfrmXlsViewer* m_visor = nullptr;
};

} // namespace peln
