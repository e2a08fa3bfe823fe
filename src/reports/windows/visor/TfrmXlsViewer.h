#pragma once
// "Visor XLS": shows a workbook or a delimited text file, one tab per sheet,
// lets the user edit cells, zoom, save under another name and kind, print the
// active sheet and look at it first in the "Preliminar" preview. Registers nothing global.

#include "TfrmXlsPreview.h"
#include "libro/ImpresionHoja.h"
#include "libro/Libro.h"

#include <QAbstractPrintDialog>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QPrintDialog;
class QPrinter;
class QSlider;
class QTabBar;

namespace peln {

class ModeloHoja;
class RegistroVentanas;

// The grid: a table view that can apply the edit in progress on request, and whose
// clipboard keys (copy, cut, paste, clear) work on the selected cells, as a
// spreadsheet's do: rows by lines, cells by tabs.
class RejillaHoja : public QTableView {
public:
    using QTableView::QTableView;
    void AplicarEdicion();
    void Copiar();
    void Cortar();
    void Pegar();
    void Borrar();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    using Accion = void (RejillaHoja::*)();
    // The clipboard action of a key, or null.
    Accion accionDe(const QKeyEvent& e) const;
};

class TfrmXlsViewer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmXlsViewer(QWidget* padre = nullptr);
    ~TfrmXlsViewer() override;

    // Shows a file: the name becomes the viewer's file name, then it is loaded.
    // Throws ErrorUsuario when the file cannot be read; the viewer then keeps
    // what it showed before.
    void AbrirArchivoXls(const QString& FileName);
    void CargarArchivoXls();

    // What the print dialog offers: the printers and printing to a PDF file, page
    // numbers, the selection, the paper and the copies.
    static QAbstractPrintDialog::PrintDialogOptions OpcionesImpresion();
    // Rows measured when a column is widened for its figures.
    static constexpr int FilasMedidas = 500;
    // Writes the workbook (edits included) by the name's extension; returns the path written.
    QString GuardarComo(const QString& archivo);
    // Prints pages primera..ultima (-1: to the end) of a range of the active sheet; the pages printed.
    int ImprimirRango(QPrinter& impresora, const Rango& rango, int primera, int ultima);
    // Pages the used range of the active sheet takes at the print scale.
    int ContarPaginas(QPrinter& impresora, const Rango& rango);
    // The print scale of a range: 50 %, less when that is what fits its width on the page.
    double EscalaPara(QPrinter& impresora, const Rango& rango) const;

    bool hayLibro() const { return m_hayLibro; }
    const Libro& libro() const { return m_libro; }
    const QString& archivo() const { return m_archivo; }
    QPrinter* impresora() const { return m_impresora.get(); }
    TfrmXlsPreview* preliminar() const { return m_preliminar; }
    int zoomRejilla() const;

    // Handlers of the window, public so callers and tests can run them.
    void ActionOpenExecute();
    void ActionSaveAsExecute();
    void ActionPrintExecute();
    void ActionPreviewExecute();
    void ActionFullWorksheetExecute();
    void TrackBarZoomChange(int posicion);
    void TabControlChange(int indice);

    QAction* ActionOpen = nullptr;
    QAction* ActionSaveAs = nullptr;
    QAction* ActionPrint = nullptr;
    QAction* ActionPreview = nullptr;
    QAction* ActionZoom100 = nullptr;
    QAction* ActionFullWorksheet = nullptr;
    QSlider* TrackBarZoom = nullptr;
    QLabel* PanelZoom = nullptr;
    QTabBar* TabControl = nullptr;
    RejillaHoja* Data = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The dialogs, apart so that tests can answer them.
    virtual QString PedirArchivoAbrir();
    virtual QString PedirArchivoGuardar();
    virtual int EjecutarDialogoImpresion(QPrintDialog& dialogo);
    virtual int EjecutarPreliminar(TfrmXlsPreview& preliminar);
    virtual void MostrarError(const QString& texto);

private:
    // Runs `accion` on a chosen file under the hourglass; errors are shown.
    void ConArchivo(const QString& nombre, const std::function<void(const QString&)>& accion);
    void mostrarHoja(int hoja);
    void ajustarTamanos();
    void tamanoCambiado(Qt::Orientation o, int seccion, int nuevo);
    Rango rangoUsado() const;
    Rango rangoSeleccionado() const;
    void prepararImpresora();
    // A range laid out on the printer's pages at the scale that fits its width.
    ImpresionHoja impresion(QPrinter& impresora, const Rango& rango) const;

    Libro m_libro;
    bool m_hayLibro = false;
    QString m_archivo;
    bool m_cargando = false;
    bool m_ajustando = false;
    ModeloHoja* m_modelo = nullptr;
    std::unique_ptr<QPrinter> m_impresora;
    QPrintDialog* m_dialogoImpresion = nullptr;
    QPointer<TfrmXlsPreview> m_preliminar;
};

// A new viewer showing `archivo` (each call makes one; earlier viewers stay open): a child
// window of the area of `registro` (the main window's by default), which then points at it;
// without a main window (tests of the viewer alone) a window of its own, child of `padre`.
TfrmXlsViewer* AbrirEnVisor(const QString& archivo, QWidget* padre = nullptr, RegistroVentanas* registro = nullptr);

} // namespace peln
