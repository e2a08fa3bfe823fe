// The spreadsheet viewer: loading by extension, tabs, edits across tab
// changes, zoom, safe Save As, printing and its preview, and the query
// export that opens a viewer of its own.

#include "../ApoyoLibro.h"
#include "BaseDatosPrueba.h"
#include "CifrasPdf.h"
#include "RegionalPrograma.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "data/windows/RegistroVentanas.h"
#include "libro/ArchivoLibro.h"
#include "reports/windows/visor/ExportarExcel.h"
#include "reports/windows/visor/ModeloHoja.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace peln {
namespace {

using prueba::Contenido;
using prueba::Escribir;

// A viewer whose print dialog and preview answer as the test says; the printer writes a PDF.
class VisorGuionado : public TfrmXlsViewer {
public:
    // Path of the PDF that the scripted print dialog points the printer at; each case sets it
    // before printing, so every run writes a file of its own.
    QString pdf;
    // Print range the scripted dialog reports as the user's choice.
    QPrinter::PrintRange rango = QPrinter::AllPages;
    // Page bounds, used only when rango is PageRange; "paginas 2 a 3" sets 2 and 3 and expects a
    // two-page PDF.
    int desde = 0, hasta = 0;
    // When false, the dialog answers Rejected, and the test then requires that no PDF exists.
    bool aceptarDialogo = true;
    // Result each preview returns: Rejected stands for closing it, Accepted for its Imprimir
    // button.
    int resultadoPreliminar = QDialog::Accepted;
    // Counts previews shown, so print tests can assert that the print dialog printed without a
    // preview in between.
    int preliminares = 0;
    // Addresses of the previews in the order shown; tests compare only how many there are.
    std::vector<TfrmXlsPreview*> vistas;
    // Collects the texts the viewer would show as errors, so a test can print them when it expects
    // none.
    QStringList errores;
    // Options the print dialog carried when it ran, read by the test of what the dialog offers.
    QAbstractPrintDialog::PrintDialogOptions opciones;

protected:
    // Sets up the printer the way a user would in the dialog (PDF output to pdf, range and bounds)
    // and returns the scripted answer without opening a window.
    int EjecutarDialogoImpresion(QPrintDialog& d) override
    {
        opciones = d.options();
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(pdf);
        d.printer()->setPrintRange(rango);
        // Qt uses from/to only for a page range; other ranges leave the printer's bounds
        // unchanged.
        if (rango == QPrinter::PageRange)
            d.printer()->setFromTo(desde, hasta);
        return aceptarDialogo ? QDialog::Accepted : QDialog::Rejected;
    }
    // Stands in for running the preview modally: it records the preview and answers at once with
    // resultadoPreliminar.
    int EjecutarPreliminar(TfrmXlsPreview& p) override
    {
        ++preliminares;
        vistas.push_back(&p);
        return resultadoPreliminar;
    }
    // Routes error messages into errores instead of a message box, so no modal window blocks the
    // test.
    void MostrarError(const QString& texto) override { errores << texto; }
};

// Runs pdfinfo on the file and returns the number on its "Pages:" line; mid(6) skips those six
// characters, so "Pages:   3" gives 3. If no such line is printed, for example when pdfinfo fails,
// it returns -1.
int PaginasPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // Waits with the default timeout; the output is read only after the process has ended.
    p.waitForFinished();
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

// Gives each test a temporary folder, removed with the fixture, and a regional setting that lasts
// the whole test.
class VisorTest : public ::testing::Test {
protected:
    // Lives as long as the test, so every viewer in it formats under the same setting the expected
    // texts such as "2,5" are written for.
    prueba::RegionalPrograma locale;
    QTemporaryDir dir;
    // Builds paths inside the temporary folder, so every file a test writes goes with it.
    QString ruta(const QString& n) const { return dir.filePath(n); }

    // Two sheets, the second active, `filas` rows of three columns on it.
    QString LibroDosHojas(int filas = 3)
    {
        // The first sheet holds a single text cell, so the tests can tell it apart from the
        // numeric second sheet.
        Libro l;
        l.agregarHoja(QStringLiteral("Primera")).poner(0, 0, Celda::DeTexto(QStringLiteral("uno")));
        Hoja& h = l.agregarHoja(QStringLiteral("Segunda"));
        for (int f = 0; f < filas; ++f)
            for (int c = 0; c < 3; ++c)
                h.poner(f, c, Celda::DeNumero(f * 10 + c));
        // Makes the second sheet the active one, which the viewer must select on opening.
        l.hojaActiva = 1;
        // Returns the path GuardarLibro reports, and tests open that path rather than building it
        // themselves.
        return GuardarLibro(l, ruta(QStringLiteral("dos.xlsx")));
    }
};

TEST_F(VisorTest, MuestraCadaHojaEnUnaPestanaYLaHojaActiva)
{
    const QString archivo = LibroDosHojas();
    TfrmXlsViewer v;
    // The title without a file name is checked before anything is opened.
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Visor XLS"));
    v.AbrirArchivoXls(archivo);
    ASSERT_EQ(v.TabControl->count(), 2);
    EXPECT_EQ(v.TabControl->tabText(0), QStringLiteral("Primera"));
    EXPECT_EQ(v.TabControl->currentIndex(), 1);
    EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(2, 1)).toString(), QStringLiteral("21"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Visor XLS: ") + archivo);

    // A text file shows three tabs, the text on the first.
    Escribir(ruta(QStringLiteral("datos.Csv")), "a;1,5\nb;2\n");
    // The mixed-case ".Csv" extension must still be read as text, which replaces the two-sheet
    // workbook.
    v.AbrirArchivoXls(ruta(QStringLiteral("datos.Csv")));
    ASSERT_EQ(v.TabControl->count(), 3);
    EXPECT_EQ(v.TabControl->currentIndex(), 0);
    // "1,5" comes back exactly as written, with its decimal comma.
    EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(0, 1)).toString(), QStringLiteral("1,5"));
}

// Each failed open must throw ErrorUsuario and leave the tabs, title, file name and grid of the
// previous workbook untouched.
TEST_F(VisorTest, UnArchivoIlegibleDejaElVisorComoEstaba)
{
    const QString archivo = LibroDosHojas();
    Escribir(ruta(QStringLiteral("malo.xls")), "texto, no un libro");
    Escribir(ruta(QStringLiteral("malo.csv")), "\"abierta;1\n");
    // The copy is then overwritten with the workbook's first 300 bytes, giving a cut-short .xlsx.
    QFile::copy(archivo, ruta(QStringLiteral("cortado.xlsx")));
    Escribir(ruta(QStringLiteral("cortado.xlsx")), Contenido(archivo).left(300));
    TfrmXlsViewer v;
    v.AbrirArchivoXls(archivo);
    // "noexiste.xlsx" is never written, which covers a missing file as well as unreadable ones.
    for (const char* malo : {"malo.xls", "malo.csv", "cortado.xlsx", "noexiste.xlsx"}) {
        SCOPED_TRACE(malo);
        EXPECT_THROW(v.AbrirArchivoXls(ruta(QString::fromLatin1(malo))), ErrorUsuario);
        EXPECT_EQ(v.TabControl->count(), 2);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Visor XLS: ") + archivo);
        EXPECT_EQ(v.archivo(), archivo);
        EXPECT_TRUE(v.hayLibro());
        EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(2, 1)).toString(), QStringLiteral("21"));
    }
}

TEST_F(VisorTest, UnaEdicionSobreviveAlCambioDePestanaYSeGuarda)
{
    TfrmXlsViewer v;
    // The viewer is shown so that edit() can open a real editor, a QLineEdit the test finds in the
    // viewport.
    v.show();
    v.AbrirArchivoXls(LibroDosHojas());
    const QModelIndex i = v.Data->model()->index(1, 1);
    v.Data->setCurrentIndex(i);
    v.Data->edit(i);
    auto* editor = v.Data->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text is typed but never committed; changing tabs must commit it rather than drop it.
    editor->setText(QStringLiteral("2,5")); // still being edited when the tab changes
    // Switching away and back rebuilds the grid from the sheet, so the value survives only if the
    // edit was stored first.
    v.TabControl->setCurrentIndex(0);
    v.TabControl->setCurrentIndex(1);
    EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(1, 1)).toString(), QStringLiteral("2,5"));

    // A direct model edit on row 0, column 0 is included in both saves below.
    v.Data->model()->setData(v.Data->model()->index(0, 0), QStringLiteral("texto"));
    const QString csv = v.GuardarComo(ruta(QStringLiteral("editado.csv")));
    // Expected CSV: a UTF-8 mark, ";" between cells, a decimal comma and CRLF at the end of each
    // row, holding only the active sheet's cells.
    EXPECT_EQ(Contenido(csv), QByteArray("\xEF\xBB\xBFtexto;1;2\r\n10;2,5;12\r\n20;21;22\r\n"));
    // .xls names get .xlsx; every sheet is written, edits included.
    const QString xlsx = v.GuardarComo(ruta(QStringLiteral("editado.xls")));
    // GuardarComo returns the name it actually wrote, which the test then opens.
    EXPECT_EQ(xlsx, ruta(QStringLiteral("editado.xlsx")));
    const Libro l = AbrirLibro(xlsx);
    ASSERT_EQ(l.hojas.size(), 2u);
    // The edited "2,5" is stored as the number 2.5 in the saved workbook, not as text.
    EXPECT_EQ(l.hojas[1].celda(1, 1).valor(), QVariant(2.5));
}

// A text file opens with its own characters whatever its encoding, and "Guardar Como..."
// writes it back byte for byte: encoding, mark and line end as they came.
TEST_F(VisorTest, UnTextoLatinoOWindows1252SeVeYSeGuardaIgual)
{
    // One text file: its name, its exact bytes and the text the second row's first cell must show.
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QString celda; // what the first cell of the second row shows
    };
    // The cases cover a ";" file with CRLF and a quoted field holding the separator, a
    // tab-separated .txt, and a UTF-8 file with LF endings.
    const Caso casos[] = {
        {"latino.csv", "A\xF1o;Regi\xF3n;Poblaci\xF3n\r\n2024;Bogot\xE1;7,9\r\n2023;\"Medell\xEDn; Antioquia\";2,5\r\n",
            QStringLiteral("2024")},
        {"ventanas.txt", "A\xF1o\tNota\r\n\x93\xD1\x61nd\xFA\x94 \x96 5 \x80\tx\r\n",
            QString::fromUtf8("“Ñandú” – 5 €")},
        {"unix.csv", QString::fromUtf8("Año;Nota\n€;ñ\n").toUtf8(), QString::fromUtf8("€")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString original = ruta(QString::fromLatin1(c.nombre));
        Escribir(original, c.bytes);
        TfrmXlsViewer v;
        v.AbrirArchivoXls(original);
        // The first cell must read the same in every case, whatever bytes encode it.
        EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(0, 0)).toString(), QString::fromUtf8("Año"));
        EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(1, 0)).toString(), c.celda);
        const QString copia = v.GuardarComo(ruta(QStringLiteral("copia-") + QString::fromLatin1(c.nombre)));
        // Saving a copy must reproduce the input byte for byte, so the viewer has to keep the
        // encoding, any mark and the line ending it read.
        EXPECT_EQ(Contenido(copia), c.bytes);
    }
}

TEST_F(VisorTest, UnGuardarFallidoNoPierdeElArchivoDelUsuario)
{
    // A single line of 40000 characters, which the save to .xlsx below is expected to refuse.
    Escribir(ruta(QStringLiteral("largo.txt")), QByteArray(40000, 'x') + "\n");
    TfrmXlsViewer v;
    v.AbrirArchivoXls(ruta(QStringLiteral("largo.txt")));
    const QString destino = ruta(QStringLiteral("usuario.xlsx"));
    Escribir(destino, "DEL USUARIO");
    // The failed save must leave the user's existing destination with the bytes it had.
    EXPECT_THROW(v.GuardarComo(destino), ErrorUsuario);
    EXPECT_EQ(Contenido(destino), QByteArray("DEL USUARIO"));

    // A viewer with nothing loaded must also refuse to save without touching the destination.
    TfrmXlsViewer vacio;
    EXPECT_THROW(vacio.GuardarComo(destino), ErrorUsuario);
    EXPECT_EQ(Contenido(destino), QByteArray("DEL USUARIO"));
}

TEST_F(VisorTest, ElZoomSeMuestraYQuedaEntre10Y400)
{
    TfrmXlsViewer v;
    // Before any workbook is open, moving the slider changes only the label.
    v.TrackBarZoom->setValue(250);
    EXPECT_EQ(v.PanelZoom->text(), QStringLiteral("250%"));
    EXPECT_EQ(v.zoomRejilla(), 100) << "without a workbook only the label changes";
    v.AbrirArchivoXls(LibroDosHojas());
    // A value below the range gives 10 and one above gives 400, both in the grid's zoom and in the
    // label.
    v.TrackBarZoom->setValue(5);
    EXPECT_EQ(v.zoomRejilla(), 10);
    EXPECT_EQ(v.PanelZoom->text(), QStringLiteral("10%"));
    v.TrackBarZoom->setValue(1000);
    EXPECT_EQ(v.zoomRejilla(), 400);
    EXPECT_EQ(v.PanelZoom->text(), QStringLiteral("400%"));
}

// The zoom does not run off to 400 % when the wheel passes over it, moves in steps of
// ten, and Ctrl+0 brings it back to 100 %.
TEST_F(VisorTest, ElZoomNoSeEscapaYVuelveAlCien)
{
    TfrmXlsViewer v;
    v.AbrirArchivoXls(LibroDosHojas());
    v.resize(900, 500);
    v.show();
    // Processes pending events so the window is laid out before the synthetic wheel events.
    QApplication::processEvents();
    // Focus stays on the grid, so the slider receives the wheel without having focus.
    v.Data->setFocus();
    const QPoint centro = v.TrackBarZoom->rect().center();
    // Twenty wheel notches, each an angle delta of 120, sent straight to the slider; the zoom must
    // not move.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent rueda(centro, v.TrackBarZoom->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.TrackBarZoom, &rueda);
    }
    EXPECT_EQ(v.zoomRejilla(), 100) << "the wheel passing over the slider leaves the zoom";
    v.TrackBarZoom->setFocus();
    // A page step from the focused slider moves the zoom by ten: 100 to 110.
    QTest::keyClick(v.TrackBarZoom, Qt::Key_PageUp);
    EXPECT_EQ(v.zoomRejilla(), 110);
    // Sets 400 so that the reset to 100 below is visible.
    v.TrackBarZoom->setValue(400);
    v.Data->setFocus();
    // Ctrl+0 is pressed on the grid, not on the slider, and still resets the zoom and its label.
    QTest::keyClick(v.Data, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(v.zoomRejilla(), 100);
    EXPECT_EQ(v.PanelZoom->text(), QStringLiteral("100%"));
}

TEST_F(VisorTest, LaHojaCompletaMuestra65535Por255)
{
    TfrmXlsViewer v;
    v.AbrirArchivoXls(LibroDosHojas());
    // The action toggles: the first trigger shows the full 65535 by 255 grid, the second goes back
    // to the used rows only.
    v.ActionFullWorksheet->trigger();
    EXPECT_EQ(v.Data->model()->rowCount(), 65535);
    EXPECT_EQ(v.Data->model()->columnCount(), 255);
    v.ActionFullWorksheet->trigger();
    EXPECT_EQ(v.Data->model()->rowCount(), 3);
}

TEST_F(VisorTest, ImprimeLoElegidoEnUnPaso)
{
    // Page counts are read with pdfinfo, so the test is skipped where it is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo no está instalado";
    // 1000 rows make the whole sheet span several pages.
    const QString archivo = LibroDosHojas(1000);
    struct Caso {
        const char* nombre;
        QPrinter::PrintRange rango;
        int desde, hasta;
        bool aceptar;
        // paginas 0 means the count is worked out below from the page height.
        int paginas; // -1: nothing printed; 0: all pages
    };
    const std::vector<Caso> casos = {
        {"todo", QPrinter::AllPages, 0, 0, true, 0},
        {"paginas 2 a 3", QPrinter::PageRange, 2, 3, true, 2},
        {"seleccion", QPrinter::Selection, 0, 0, true, 1},
        {"cancelar el dialogo", QPrinter::AllPages, 0, 0, false, -1},
    };
    VisorGuionado v;
    v.AbrirArchivoXls(archivo);
    // Selects rows 0 to 9 of columns 0 and 1, which the Selection case expects on a single page.
    v.Data->selectionModel()->select(QItemSelection(v.Data->model()->index(0, 0), v.Data->model()->index(9, 1)),
        QItemSelectionModel::ClearAndSelect);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        v.pdf = ruta(QString::fromLatin1(c.nombre) + QStringLiteral(".pdf"));
        v.rango = c.rango;
        v.desde = c.desde;
        v.hasta = c.hasta;
        v.aceptarDialogo = c.aceptar;
        // Runs the scripted dialog and prints in the same call, writing the PDF when the dialog
        // accepts.
        v.ActionPrintExecute();
        EXPECT_TRUE(v.errores.isEmpty()) << v.errores.join(u'\n').toStdString();
        EXPECT_EQ(v.preliminares, 0) << "the dialog's Imprimir prints, without a preview between";
        if (c.paginas < 0) {
            // A rejected dialog must leave no file at all.
            EXPECT_FALSE(QFile::exists(v.pdf));
            continue;
        }
        ASSERT_TRUE(QFile::exists(v.pdf));
        // 1000 rows of 15 points at 50 % on the printer's page.
        const double altoPagina = v.impresora()->pageRect(QPrinter::Point).height();
        // Rows per page at 7.5 points each: for a page 770 points high, 770 / 7.5 is 102.67,
        // truncated to 102.
        const int filasPorPagina = static_cast<int>(altoPagina / 7.5);
        // Rounds up: with 102 rows a page, (1000 + 101) / 102 gives 10 pages.
        const int todas = (1000 + filasPorPagina - 1) / filasPorPagina;
        EXPECT_EQ(PaginasPdf(v.pdf), c.paginas == 0 ? todas : c.paginas);
        // The job name is the file name alone, "dos.xlsx" with no folder.
        EXPECT_EQ(v.impresora()->docName(), QStringLiteral("dos.xlsx")) << "the job is named without the folder";
    }
    // The print scale is stored on the active sheet after printing.
    EXPECT_EQ(v.libro().activa().escalaImpresion, 50);
}

// The preview is a button of its own; its "Imprimir" goes on to the print dialog.
TEST_F(VisorTest, ElPreliminarEsAparteYSuImprimirPasaPorElDialogo)
{
    // The page count of the preview's print needs pdfinfo.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo no está instalado";
    VisorGuionado v;
    v.AbrirArchivoXls(LibroDosHojas(100));
    v.pdf = ruta(QStringLiteral("preliminar.pdf"));
    // The first preview answers Rejected, standing for its close button.
    v.resultadoPreliminar = QDialog::Rejected;
    v.ActionPreview->trigger();
    EXPECT_EQ(v.preliminares, 1);
    // preliminar() must be null once the preview closes.
    EXPECT_EQ(v.preliminar(), nullptr) << "the preview is destroyed when it closes";
    EXPECT_FALSE(QFile::exists(v.pdf)) << "Cerra prints nothing";
    v.resultadoPreliminar = QDialog::Accepted;
    // An Accepted preview goes on to the scripted print dialog, which accepts and writes the PDF.
    v.ActionPreview->trigger();
    EXPECT_EQ(v.preliminares, 2) << "a new preview each time";
    EXPECT_EQ(v.vistas.size(), 2u);
    EXPECT_TRUE(QFile::exists(v.pdf));
    // 100 rows fit on one page.
    EXPECT_EQ(PaginasPdf(v.pdf), 1);
    EXPECT_TRUE(v.errores.isEmpty()) << v.errores.join(u'\n').toStdString();
}

// A sheet wider than the page prints at the scale that fits its width, so the page that
// holds the TOTAL row holds its figures too; the paper is the regional setting's.
// A sheet is fitted to the page's width down to 20 %; one wider still goes across pages and
// every page repeats the row labels, so the TOTAL row has its label beside its figures.
TEST_F(VisorTest, UnaHojaAnchaCabeEnElAnchoDeLaPaginaOLlevaSusRotulos)
{
    // Page text comes from pdftotext and page counts from pdfinfo, so both must be installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    struct Caso {
        int columnas;
        bool unaPagina;
    };
    // 30 columns must shrink to fit one page; 200 columns go below the 20 % limit and spill across
    // pages.
    for (const Caso caso : {Caso{30, true}, Caso{200, false}}) {
        SCOPED_TRACE(caso.columnas);
        Libro l;
        Hoja& h = l.agregarHoja(QStringLiteral("Costos"));
        h.poner(0, 0, Celda::DeTexto(QStringLiteral("Concepto")));
        for (int c = 1; c < caso.columnas; ++c)
            h.poner(0, c, Celda::DeTexto(QStringLiteral("Año %1").arg(2000 + c)));
        for (int f = 1; f <= 5; ++f) {
            h.poner(f, 0, Celda::DeTexto(QStringLiteral("Línea %1").arg(f)));
            for (int c = 1; c < caso.columnas; ++c)
                h.poner(f, c, Celda::DeNumero(f));
        }
        h.poner(6, 0, Celda::DeTexto(QStringLiteral("TOTAL")));
        // With 30 columns only the last column of TOTAL holds a figure, at the far right; with 200
        // every column has one.
        for (int c = 1; c < caso.columnas; ++c)
            if (!caso.unaPagina || c == caso.columnas - 1)
                h.poner(6, c, Celda::DeNumero(987654));
        VisorGuionado v;
        v.AbrirArchivoXls(GuardarLibro(l, ruta(QStringLiteral("ancha%1.xlsx").arg(caso.columnas))));
        v.pdf = ruta(QStringLiteral("ancha%1.pdf").arg(caso.columnas));
        v.ActionPrintExecute();
        ASSERT_TRUE(QFile::exists(v.pdf));
        const int paginasPdf = PaginasPdf(v.pdf);
        if (caso.unaPagina)
            EXPECT_EQ(paginasPdf, 1) << "the columns are not split across pages";
        else
            EXPECT_GT(paginasPdf, 1);
        // pdftotext ends each page with a form feed; the empty piece after the last one is removed
        // before counting.
        QStringList paginas = prueba::TextoPdf(v.pdf).split(u'\f');
        paginas.removeAll(QString());
        EXPECT_EQ(paginas.size(), paginasPdf);
        // The optional dot accepts the figure with or without its thousands separator.
        const QRegularExpression total(QStringLiteral("987\\.?654"));
        bool visto = false;
        for (const QString& pagina : paginas) {
            // Every figure of the TOTAL row is on a page that names the row.
            EXPECT_EQ(pagina.contains(total), pagina.contains(QStringLiteral("TOTAL"))) << pagina.toStdString();
            // Every page must show the row labels, "Línea 3" among them.
            EXPECT_TRUE(pagina.contains(QStringLiteral("Línea 3"))) << pagina.toStdString();
            // At least one page must carry the TOTAL row.
            visto = visto || pagina.contains(QStringLiteral("TOTAL"));
        }
        EXPECT_TRUE(visto);
        if (caso.unaPagina)
            EXPECT_LT(v.libro().activa().escalaImpresion, 50);
        else
            EXPECT_EQ(v.libro().activa().escalaImpresion, 20);
        // pdfinfo's "Page size" line gives the paper width in points.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {v.pdf});
        info.waitForFinished();
        const QString tamano = QString::fromUtf8(info.readAllStandardOutput());
        // A4 is 595 x 842 points, Letter 612 x 792.
        EXPECT_TRUE(tamano.contains(
            Regional::Actual().papel == Regional::Papel::A4 ? QStringLiteral("595") : QStringLiteral("612")))
            << tamano.toStdString();
    }
}

// Copy, cut, paste and clear work on the selected cells, rows by lines and cells by tabs,
// and the grid takes these keys before the main window's.
TEST_F(VisorTest, ElPortapapelesTrabajaSobreLaSeleccion)
{
    TfrmXlsViewer v;
    // The viewer is shown so key clicks reach the grid.
    v.show();
    v.AbrirArchivoXls(LibroDosHojas());
    QAbstractItemModel* m = v.Data->model();
    const auto texto = [m](int f, int c) { return m->data(m->index(f, c)).toString(); };
    // Selects the rectangle and makes its top-left cell current, with NoUpdate so the selection
    // just made is kept; paste starts from that cell.
    const auto elegir = [&](int f1, int c1, int f2, int c2) {
        v.Data->selectionModel()->select(
            QItemSelection(m->index(f1, c1), m->index(f2, c2)), QItemSelectionModel::ClearAndSelect);
        v.Data->selectionModel()->setCurrentIndex(m->index(f1, c1), QItemSelectionModel::NoUpdate);
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QClipboard* portapapeles = QApplication::clipboard();

    elegir(0, 0, 1, 1);
    QTest::keyClick(v.Data, Qt::Key_C, ctrl);
    // Cells are joined by tabs, and every row ends with a newline, the last one included.
    EXPECT_EQ(portapapeles->text(), QStringLiteral("0\t1\n10\t11\n"));

    elegir(1, 1, 2, 2);
    // Cut copies as copy does and then empties the cells, leaving those outside the selection.
    QTest::keyClick(v.Data, Qt::Key_X, ctrl);
    EXPECT_EQ(portapapeles->text(), QStringLiteral("11\t12\n21\t22\n"));
    for (const auto& [f, c] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}})
        EXPECT_TRUE(texto(f, c).isEmpty()) << f << "," << c;
    EXPECT_EQ(texto(1, 0), QStringLiteral("10"));

    // Pasted from the selection's top-left cell; what falls outside the sheet is dropped.
    portapapeles->setText(QStringLiteral("7\tocho\r\n9,5\t\n"));
    elegir(0, 1, 0, 1);
    QTest::keyClick(v.Data, Qt::Key_V, ctrl);
    EXPECT_EQ(texto(0, 1), QStringLiteral("7"));
    EXPECT_EQ(texto(0, 2), QStringLiteral("ocho"));
    EXPECT_EQ(texto(1, 1), QStringLiteral("9,5"));
    EXPECT_TRUE(texto(1, 2).isEmpty());

    elegir(0, 0, 0, 2);
    // Delete empties only the selected row 0; row 1 keeps its values.
    QTest::keyClick(v.Data, Qt::Key_Delete);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(texto(0, c).isEmpty()) << c;
    EXPECT_EQ(texto(1, 0), QStringLiteral("10"));
}

// The print dialog offers the printers and printing to a PDF file, besides page numbers
// and the selection.
TEST_F(VisorTest, ElDialogoDeImpresionOfreceImpresorasYArchivoPdf)
{
    VisorGuionado v;
    v.AbrirArchivoXls(LibroDosHojas());
    // The dialog is rejected, so only its options are recorded and nothing prints.
    v.aceptarDialogo = false;
    v.ActionPrintExecute();
    EXPECT_TRUE(v.errores.isEmpty()) << v.errores.join(u'\n').toStdString();
    // Each flag must be set on the dialog before it runs.
    for (const auto o :
        {QAbstractPrintDialog::PrintToFile, QAbstractPrintDialog::PrintPageRange, QAbstractPrintDialog::PrintSelection,
            QAbstractPrintDialog::PrintShowPageSize, QAbstractPrintDialog::PrintCollateCopies})
        EXPECT_TRUE(v.opciones.testFlag(o)) << o;
}

// Large amounts are shown whole: the column widens to the figure instead of cutting it short.
TEST_F(VisorTest, UnaCifraGrandeSeVeEntera)
{
    Libro l;
    Formato dinero;
    dinero.formatoNumero = QStringLiteral("#,##0.00");
    // formato returns the id that cells refer to for the format.
    const std::uint32_t id = l.formato(dinero);
    Hoja& h = l.agregarHoja(QStringLiteral("Costos"));
    h.poner(0, 0, Celda::DeTexto(QStringLiteral("Costo")));
    h.poner(1, 0, Celda::DeNumero(6049202394.67, id));
    h.poner(2, 0, Celda::DeNumero(12.5, id));
    TfrmXlsViewer v;
    v.AbrirArchivoXls(GuardarLibro(l, ruta(QStringLiteral("grande.xlsx"))));
    const QModelIndex i = v.Data->model()->index(1, 0);
    const QString texto = i.data().toString();
    // The format gives dots for thousands and a comma for decimals under the test's regional
    // setting.
    EXPECT_EQ(texto, QStringLiteral("6.049.202.394,67"));
    const QFont fuente = i.data(Qt::FontRole).value<QFont>();
    // The column must be wider than the text measured in the cell's own font.
    EXPECT_GT(v.Data->columnWidth(0), QFontMetrics(fuente).horizontalAdvance(texto));
    // Zoomed in, still whole.
    v.TrackBarZoom->setValue(200);
    // The font is read again after zooming in to 200 %; the column must still be wider than the
    // text.
    const QFont grande = i.data(Qt::FontRole).value<QFont>();
    EXPECT_GT(v.Data->columnWidth(0), QFontMetrics(grande).horizontalAdvance(texto));
}

// Long figures in narrow columns are never cut to fit: on screen the column widens for the figures of
// its first rows and a wider one further down shows the fill mark; in print every column is as wide
// as its figures. Stored doubles show at most 15 significant digits, in the cell's format.
TEST_F(VisorTest, UnaCifraQueNoCabeNuncaSeCorta)
{
    // The printed figures are read back with pdftotext.
    if (!prueba::HayPdftotext())
        GTEST_SKIP() << "poppler-utils no está instalado";
    Libro l;
    Formato entero, decimales;
    entero.formatoNumero = QStringLiteral("#,##0");
    decimales.formatoNumero = QStringLiteral("#,##0.0#########");
    const std::uint32_t idEntero = l.formato(entero), idDecimales = l.formato(decimales);
    struct Cifra {
        double valor;
        std::uint32_t formato;
        const char* texto;
    };
    // The figures the distribution's summary export holds, and the grid's texts of them.
    const std::vector<Cifra> cifras = {{36980815405, idEntero, "36.980.815.405"},
        {27156348924, idEntero, "27.156.348.924"}, {2828144.3412, idDecimales, "2.828.144,3412"},
        {87669703.5667, idDecimales, "87.669.703,5667"}, {-1234567.5, idDecimales, "-1.234.567,5"}};
    Hoja& h = l.agregarHoja(QStringLiteral("Resumen"));
    // 600 rows over 4 columns; row 550 is overwritten with a figure wider than the rest.
    constexpr int Columnas = 4, Filas = 600, Ancha = 550;
    // Every column starts narrow, so none of the figures fits without widening.
    for (int c = 0; c < Columnas; ++c)
        h.anchos[c] = 3;
    // One figure a row, so that each prints apart; past the rows the screen measures, a wider one.
    for (int f = 0; f < Filas; ++f) {
        // Row f gets figure f % 5 in column f % 4; row 6 puts 27156348924 in column 2.
        const Cifra& x = cifras[f % cifras.size()];
        h.poner(f, f % Columnas, Celda::DeNumero(x.valor, x.formato));
    }
    // Row 550 falls in column 2 (550 % 4) and replaces the first figure placed there.
    h.poner(Ancha, Ancha % Columnas, Celda::DeNumero(123456789012345.0, idEntero));
    VisorGuionado v;
    v.AbrirArchivoXls(GuardarLibro(l, ruta(QStringLiteral("angosta.xlsx"))));

    // Every text a figure may show, on screen or in print.
    QSet<QString> textos = {QStringLiteral("123.456.789.012.345")};
    for (const Cifra& x : cifras)
        textos << QString::fromLatin1(x.texto);
    // A fill mark is a run of '#' only.
    const QRegularExpression relleno(QStringLiteral("^#+$"));
    // On screen: the text the grid's delegate paints in each cell.
    const auto* delegado = dynamic_cast<const DelegadoHoja*>(v.Data->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    for (int f = 0; f < Filas; ++f) {
        const QModelIndex i = v.Data->model()->index(f, f % Columnas);
        const QString modelo = i.data().toString();
        EXPECT_TRUE(textos.contains(modelo)) << f << ": " << modelo.toStdString();
        const QString pintado = delegado->TextoMostrado(*v.Data, i);
        // Row 550 lies past the rows the column width is measured on, so it must paint a fill mark
        // rather than cut digits.
        if (f == Ancha) {
            EXPECT_TRUE(relleno.match(pintado).hasMatch()) << pintado.toStdString();
            continue;
        }
        // Every other row paints its full model text, narrower than its column.
        ASSERT_EQ(pintado, modelo) << f;
        EXPECT_LT(QFontMetrics(i.data(Qt::FontRole).value<QFont>()).horizontalAdvance(pintado),
            v.Data->columnWidth(f % Columnas))
            << f;
    }
    // In print: every figure read back is a cell's, whole, or a fill mark; each is there whole.
    v.pdf = ruta(QStringLiteral("angosta.pdf"));
    v.ActionPrintExecute();
    ASSERT_TRUE(v.errores.isEmpty()) << v.errores.join(u'\n').toStdString();
    // Pulls the figures out of the PDF text.
    const QStringList impresas = prueba::Cifras(prueba::TextoPdf(v.pdf));
    ASSERT_FALSE(impresas.isEmpty());
    // No printed figure may be a cut-down cell value.
    for (const QString& t : impresas)
        EXPECT_TRUE(textos.contains(t) || relleno.match(t).hasMatch()) << t.toStdString();
    // Every expected text, the 15-digit figure included, must appear whole in print.
    for (const QString& t : textos)
        EXPECT_TRUE(impresas.contains(t)) << t.toStdString();
}

// The viewer speaks Spanish: its commands, hints and file dialogs.
TEST_F(VisorTest, SusTextosEstanEnEspanol)
{
    TfrmXlsViewer v;
    EXPECT_EQ(v.ActionOpen->text(), QStringLiteral("Abrir..."));
    EXPECT_EQ(v.ActionSaveAs->text(), QStringLiteral("Guardar Como..."));
    EXPECT_EQ(v.ActionPrint->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(v.ActionPrint->toolTip(), QStringLiteral("Imprime la hoja seleccionada"));
    EXPECT_EQ(v.ActionFullWorksheet->text(), QStringLiteral("Hoja Completa"));
    // The open dialog's title and filters.
    QString titulo;
    QStringList filtros;
    // Runs once the file dialog's event loop starts; it records the title and filters of the
    // visible QFileDialog found among the top-level widgets and rejects it, so pedir() returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                titulo = d->windowTitle();
                filtros = d->nameFilters();
                d->reject();
            }
    });
    // Exposes the protected PedirArchivoAbrir to the test.
    struct Abrir : TfrmXlsViewer {
        QString pedir() { return PedirArchivoAbrir(); }
    } a;
    // A rejected dialog yields an empty path.
    EXPECT_TRUE(a.pedir().isEmpty());
    EXPECT_EQ(titulo, QStringLiteral("Seleccione un archivo de Excel"));
    ASSERT_FALSE(filtros.isEmpty());
    EXPECT_TRUE(filtros[0].startsWith(QStringLiteral("Todos los archivos conocidos"))) << filtros[0].toStdString();
    EXPECT_TRUE(filtros[1].startsWith(QStringLiteral("Archivos de Excel"))) << filtros[1].toStdString();
}

// The viewer opens at its own size inside the main window's area.
TEST_F(VisorTest, AbreConSuTamanoDentroDelArea)
{
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    RegistroVentanas registro(&area);
    // The registry puts the widget from the factory into the area.
    QWidget* visor = registro.NuevoVisor([]() -> QWidget* { return new TfrmXlsViewer; });
    QCoreApplication::processEvents();
    // The viewer keeps its own 696 by 480 size instead of taking the size of the 1200 by 900 area.
    EXPECT_EQ(visor->size(), QSize(696, 480));
    // The subwindow adds its frame, so it is at least as wide as the viewer.
    EXPECT_GE(area.subWindowList().first()->width(), 696);
}

// A .csv is read with the program's regional setting (list separator ";", decimal ","),
// whatever the machine's locale.
TEST(VisorCsv, SeLeeConLaConfiguracionDelPrograma)
{
    // This plain test makes its own folder and regional setting, since it does not use the
    // fixture.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("datos.csv"));
    // One line, three fields: a text, a number with a decimal comma, and a figure with thousands
    // dots.
    Escribir(csv, "a;0,08;1.553.182,66\n");
    prueba::RegionalPrograma regional;
    TfrmXlsViewer v;
    v.AbrirArchivoXls(csv);
    const Hoja& h = v.libro().hojas[0];
    EXPECT_EQ(h.celda(0, 0).texto, QStringLiteral("a"));
    EXPECT_EQ(h.celda(0, 1).tipo, TipoCelda::Numero);
    EXPECT_DOUBLE_EQ(h.celda(0, 1).numero, 0.08);
    // The number is shown again in the program's format.
    EXPECT_EQ(v.Data->model()->data(v.Data->model()->index(0, 1)).toString(), QStringLiteral("0,08"));
    // A grouped number is kept as the text it is, never misread.
    EXPECT_EQ(h.celda(0, 2).tipo, TipoCelda::Texto);
}

TEST_F(VisorTest, ElPreliminarTomaElZoomDeLaLista)
{
    QPrinter impresora;
    // A preview built on its own, outside any viewer, to test its zoom list.
    TfrmXlsPreview p(&impresora, nullptr, nullptr);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Preliminar"));
    // No zoom is chosen in the list, and zoom() reports 100.
    EXPECT_EQ(p.ComboZoom->currentIndex(), -1);
    EXPECT_EQ(p.zoom(), 100);
    // Entries are chosen by their visible text, with a space before "%".
    p.ComboZoom->setCurrentIndex(p.ComboZoom->findText(QStringLiteral("25 %")));
    EXPECT_EQ(p.zoom(), 25);
    p.ComboZoom->setCurrentIndex(p.ComboZoom->findText(QStringLiteral("400 %")));
    EXPECT_EQ(p.zoom(), 400);
}

class ExportarExcelTest : public VisorTest {
protected:
    // Test database the exports query.
    prueba::BaseDatosPrueba bd;
    // What the scripted dialogs received: the texts shown as warnings and the titles of the save
    // prompts.
    QStringList avisos, titulos;
    // The path the save prompt returns; an empty value stands for cancelling.
    QString respuesta;

    // The first callback plays the save prompt, recording its title and answering respuesta; the
    // second records warnings.
    DialogosExportacion Dialogos()
    {
        return {[this](const QString& titulo, const QString&) {
                    titulos << titulo;
                    return respuesta;
                },
            [this](const QString& t) { avisos << t; }};
    }
    // Fills expvisor with the ids 1 to filas from a recursive query, in a single statement.
    void CrearTabla(int filas)
    {
        Consulta::Ejecutar(bd.con(), QStringLiteral("CREATE TABLE expvisor (id INTEGER)"));
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO expvisor (id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < :max) SELECT i FROM n"),
            {{QStringLiteral("max"), filas}});
    }
};

TEST_F(ExportarExcelTest, CadaExportacionAbreUnVisorNuevo)
{
    CrearTabla(5);
    respuesta = ruta(QStringLiteral("exp.xlsx"));
    // Both exports go to the same file through the same prompt answer.
    std::unique_ptr<TfrmXlsViewer> a(ExportarExcel(bd.con(), QStringLiteral("expvisor"),
        QStringLiteral("SELECT id FROM expvisor"), QStringLiteral("Guardar"), {}, Dialogos()));
    std::unique_ptr<TfrmXlsViewer> b(ExportarExcel(bd.con(), QStringLiteral("expvisor"),
        QStringLiteral("SELECT id FROM expvisor WHERE id < 3"), QStringLiteral("Guardar"), {}, Dialogos()));
    ASSERT_TRUE(a && b);
    // Each export returns a viewer of its own.
    EXPECT_NE(a.get(), b.get());
    // The prompt ran once per export, with the title passed in.
    EXPECT_EQ(titulos, QStringList({QStringLiteral("Guardar"), QStringLiteral("Guardar")}));
    EXPECT_EQ(a->archivo(), respuesta);
    EXPECT_EQ(AbrirLibro(respuesta).hojas[0].filasUsadas(), 5 + 2) << "the second export replaced the file";
}

// Every export opens its viewer as a child window of the area, which then points at it.
TEST_F(ExportarExcelTest, ElVisorDeLaExportacionEsUnaVentanaDelArea)
{
    CrearTabla(3);
    respuesta = ruta(QStringLiteral("area.xlsx"));
    QMdiArea area;
    RegistroVentanas registro(&area);
    TfrmXlsViewer* v = ExportarExcel(bd.con(), QStringLiteral("expvisor"), QStringLiteral("SELECT id FROM expvisor"),
        QStringLiteral("Guardar"), {}, Dialogos(), nullptr, &registro);
    ASSERT_NE(v, nullptr);
    // The registry's Visor() is the viewer just created.
    EXPECT_EQ(registro.Visor(), v);
    ASSERT_EQ(area.subWindowList().size(), 1);
    // The subwindow holds the viewer itself.
    EXPECT_EQ(area.subWindowList().first()->widget(), v);
    // The main window's registry serves callers that name none.
    RegistroVentanas::FijarPrincipal(&registro);
    TfrmXlsViewer* w = ExportarExcel(bd.con(), QStringLiteral("expvisor"), QStringLiteral("SELECT id FROM expvisor"),
        QStringLiteral("Guardar"), {}, Dialogos());
    // The main registry is cleared again before the local registry goes out of scope.
    RegistroVentanas::FijarPrincipal(nullptr);
    EXPECT_EQ(registro.Visor(), w);
    // The second export, which passed no registry, still added a subwindow to the same area.
    EXPECT_EQ(area.subWindowList().size(), 2);
}

TEST_F(ExportarExcelTest, CancelarODemasiadasFilasNoEscribenNada)
{
    // 65535 rows, the export's limit.
    CrearTabla(65535);
    // An empty answer cancels at the prompt: no viewer and one title recorded.
    respuesta.clear();
    EXPECT_EQ(ExportarExcel(bd.con(), QStringLiteral("expvisor"),
                  QStringLiteral("SELECT id FROM expvisor WHERE id < 10"), QStringLiteral("T"), {}, Dialogos()),
        nullptr);
    EXPECT_EQ(titulos.size(), 1);
    respuesta = ruta(QStringLiteral("no.xlsx"));
    // The full table is refused with a warning before any prompt, so the count of titles stays at
    // 1.
    EXPECT_EQ(ExportarExcel(bd.con(), QStringLiteral("expvisor"), QStringLiteral("SELECT id FROM expvisor"),
                  QStringLiteral("T"), {}, Dialogos()),
        nullptr);
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Demasiados Registros para Mostrar (Max. 65535).")});
    EXPECT_EQ(titulos.size(), 1) << "the refusal comes before the save dialog";
    // Neither call left a file in the folder, hidden files included.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace peln
