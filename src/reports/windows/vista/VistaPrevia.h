#pragma once
// Preview of a prepared report: page navigation, zoom, an outline of pages and
// groups, printing and export by file type. A plain widget, so it can live in an
// MDI child window or in a modal dialog.

#include "reports/motor/Documento.h"
#include "reports/motor/Exportar.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace peln::informe {

class VistaPrevia : public QWidget {
    Q_OBJECT
public:
    // Zoom 0 fits the page width, -1 fits the whole page; otherwise a factor (1 = 100 %).
    static constexpr double AjusteAncho = 0;
    static constexpr double AjustePagina = -1;

    explicit VistaPrevia(Documento doc, QWidget* padre = nullptr);

    const Documento& documento() const { return m_doc; }
    int PaginaActual() const { return m_pagina; } // 0-based
    void IrAPagina(int pagina);
    double Zoom() const { return m_zoom; }
    void FijarZoom(double zoom);
    QTreeWidget* Esquema() const { return m_esquema; }
    // The shown page as drawn on screen.
    QImage ImagenActual() const;

    // Prints pages desde..hasta (1-based, 0 = all) on a printer that is already set up.
    void Imprimir(QPrinter& impresora, int desde = 0, int hasta = 0) const;
    // Writes the report by the file's extension; throws ErrorUsuario.
    QStringList Exportar(const QString& ruta) const;
    // The default export file: the user's documents folder, the report's name and device.
    QString ArchivoPorDefecto() const;

    void ImprimirConDialogo();
    void ExportarConDialogo();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ConstruirEsquema();
    void Mostrar();
    double PuntosPorPulgada() const;

    Documento m_doc;
    int m_pagina = 0;
    double m_zoom = AjusteAncho;
    QSpinBox* m_numero = nullptr;
    QLabel* m_total = nullptr;
    QComboBox* m_zoomCombo = nullptr;
    QTreeWidget* m_esquema = nullptr;
    QScrollArea* m_area = nullptr;
    QLabel* m_hoja = nullptr;
};

} // namespace peln::informe
