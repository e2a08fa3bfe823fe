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

    // "Generar": the path written, empty (the user told) when it failed. The file goes to
    // `carpeta`, the current folder when empty.
    QString btnGenerateClick(const QString& carpeta = QString());
    // The viewer the last "Generar" opened.
    TfrmXlsViewer* Visor() const { return m_visor; }

    QPushButton* btnGenerate;

private:
    TfrmXlsViewer* m_visor = nullptr;
};

} // namespace peln
