// The window side of the list reports: the information spreadsheets of the current
// scenario opened in the viewer the registry points at, the outside-plant inventory
// and "Costo Linea" as child windows, their default export files, and the wait
// cursor restored on every way out.

#include "../test_listas_fixtura.h"
#include "BaseDatosPrueba.h"
#include "data/Error.h"
#include "data/windows/DialogoArchivo.h"
#include "data/windows/RegistroVentanas.h"
#include "reports/listas/CostoLinea.h"
#include "reports/listas/ReportesLista.h"
#include "reports/windows/listas/VentanasListas.h"
#include "reports/windows/visor/TfrmXlsViewer.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Textos;

// Checks the list reports in two ways. First, every fixed caption in every band of their layouts
// is measured with its printed font, so it must fit its box and keep 1 mm from any caption beside
// it. Second, the window side is driven through VentanasListasTest, a fixture with its own
// database, scenario 3 made current, and save and message dialogs replaced by recorders.
// Information sheets go through AbrirHojaInformacion into viewers tracked by the registry. The
// inventory, the list reports and "Costo Linea" open as previews. Each case checks titles, default
// files, refusals and the restored cursor.
constexpr int FilaEncabezados = 4; // title, date, statement, blank, then the column names

// In the folder the file dialogs open in.
QString Documentos(const QString& archivo)
{
    // CarpetaArchivos gives that folder, and the file name is joined onto it.
    return QDir(CarpetaArchivos()).filePath(archivo);
}

// Where the ink of a fixed text falls in its band, measured with its font as printed (millimetres).
struct Tinta {
    // The element's full text, which may hold several lines separated by newlines.
    QString texto;
    QRectF rect; // the element's box
    // Left and right edges of the ink and its width, all in millimetres on the band.
    double izquierda = 0, derecha = 0, ancho = 0;
    bool cabe = true; // every line inside the box, nothing cut
};

std::vector<Tinta> TintasDe(const informe::Banda& b)
{
    // A dot at 720 dpi is 25.4/720 mm, the factor used below to turn font metrics into
    // millimetres.
    constexpr double ppp = 720; // dots per inch of the measure
    // A 1×1 image whose dots per metre are set to 720 dpi; giving it to QFontMetricsF makes the
    // metrics come out at that resolution. 720 / 0.0254 rounds to 28346.
    QImage lienzo(1, 1, QImage::Format_RGB32);
    lienzo.setDotsPerMeterX(qRound(ppp / 0.0254));
    lienzo.setDotsPerMeterY(qRound(ppp / 0.0254));
    std::vector<Tinta> r;
    for (const informe::Elemento& e : b.elementos) {
        // Only fixed text elements with some text are measured; field values and empty captions
        // are skipped.
        if (e.origen != informe::Origen::Texto || e.texto.isEmpty())
            continue;
        QFont f(e.letra.familia);
        f.setPointSizeF(e.letra.puntos);
        f.setBold(e.letra.negrita);
        f.setItalic(e.letra.cursiva);
        const QFontMetricsF fm(f, &lienzo);
        // The ink width is that of the widest line.
        const QStringList lineas = e.texto.split(u'\n');
        double ancho = 0;
        for (const QString& l : lineas)
            ancho = std::max(ancho, fm.horizontalAdvance(l) * 25.4 / ppp);
        Tinta t{e.texto, e.rect};
        // Fits when the widest line is within the box width and all lines stacked are within its
        // height plus 0.5 mm. For example, 3 lines with 100-dot spacing need 300 × 25.4 / 720 ≈
        // 10.6 mm.
        t.cabe = ancho <= e.rect.width() && fm.lineSpacing() * lineas.size() * 25.4 / ppp <= e.rect.height() + 0.5;
        // The alignment places the ink inside the box. For a box from 10 to 50 mm holding 30 mm of
        // ink, right alignment starts it at 20 and centring starts it at 15.
        switch (e.alineacion) {
        case informe::Alineacion::Izquierda:
            t.izquierda = e.rect.left();
            break;
        case informe::Alineacion::Derecha:
            t.izquierda = e.rect.right() - ancho;
            break;
        case informe::Alineacion::Centro:
            t.izquierda = e.rect.left() + (e.rect.width() - ancho) / 2;
            break;
        }
        t.derecha = t.izquierda + ancho;
        t.ancho = ancho;
        r.push_back(t);
    }
    return r;
}

// No caption of a band is cut, and two captions side by side keep a space between them.
void SinSolapes(const informe::Banda& b, const QString& donde)
{
    // Smallest gap allowed between the ink of two captions on the same height.
    constexpr double espacio = 1; // millimetres
    const std::vector<Tinta> t = TintasDe(b);
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_TRUE(t[i].cabe) << donde.toStdString() << ": \"" << t[i].texto.toStdString() << "\" no cabe: mide "
                               << t[i].ancho << " mm en " << t[i].rect.width() << " mm";
        for (std::size_t j = i + 1; j < t.size(); ++j) {
            // Strict comparisons mean two boxes that only share an edge are not on the same
            // height.
            const bool mismaAltura = t[i].rect.top() < t[j].rect.bottom() && t[j].rect.top() < t[i].rect.bottom();
            // Either order counts, as long as one ink ends at least 1 mm before the other starts.
            const bool separados = t[i].derecha + espacio <= t[j].izquierda || t[j].derecha + espacio <= t[i].izquierda;
            EXPECT_TRUE(!mismaAltura || separados) << donde.toStdString() << ": \"" << t[i].texto.toStdString()
                                                   << "\" y \"" << t[j].texto.toStdString() << "\" se tocan";
        }
    }
}

// Covers every band a definition holds, naming each one so a failure says where it happened.
void SinSolapes(const informe::DefinicionReporte& d, const QString& nombre)
{
    SinSolapes(d.bandaTitulo, nombre + " titulo");
    SinSolapes(d.encabezadoPagina, nombre + " encabezado");
    SinSolapes(d.piePagina, nombre + " pie");
    SinSolapes(d.resumen, nombre + " resumen");
    for (const informe::Seccion& s : d.secciones) {
        SinSolapes(s.encabezado, nombre + " seccion");
        SinSolapes(s.pie, nombre + " pie de seccion");
        for (const informe::Grupo& g : s.grupos) {
            SinSolapes(g.encabezado, nombre + " grupo " + g.campo);
            SinSolapes(g.pie, nombre + " pie de grupo " + g.campo);
        }
    }
}

TEST(ListasVentanas, LosTitulosDeColumnaNoSeTocan)
{
    // Every list report plus the "Costo Linea" layout, which is checked under the name prInfoCA.
    for (const ReporteLista& r : ReportesLista())
        SinSolapes(DefinicionReporteLista(r.nombre), r.nombre);
    SinSolapes(DefinicionCostoLinea(CostoLinea()), QStringLiteral("prInfoCA"));
}

// Unlike the window fixtures, this one owns its database and builds only the catalogs, the project
// and the scenarios, then makes scenario 3 current.
class VentanasListasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prueba::Catalogos(bd.con());
        prueba::ProyectoYEscenarios(bd.con());
        m.Escenario(3);
        // Records the dialog's title and the proposed name. It answers with the same file name in
        // the test database's folder, or with an empty string when cancelar is set.
        dialogos.guardarComo = [this](const QString& titulo, const QString& propuesto) {
            titulos << titulo;
            propuestos << QFileInfo(propuesto).fileName();
            return cancelar ? QString() : QDir(bd.carpeta()).filePath(QFileInfo(propuesto).fileName());
        };
        dialogos.informar = [this](const QString& texto) { avisos << texto; };
    }
    // Every test ends by requiring the wait cursor to be gone, errors included.
    void TearDown() override { EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "cursor de espera"; }

    prueba::BaseDatosPrueba bd;
    prueba::Modulos m{bd.con()};
    QMdiArea area;
    RegistroVentanas registro{&area};
    DialogosExportacion dialogos;
    bool cancelar = false;
    QStringList titulos, propuestos, avisos;
};

// The column of the sheet's header row with that name, without regard to case (PostgreSQL folds it).
int Columna(const Hoja& h, const QString& nombre)
{
    // Scans the header row up to the last used column and gives -1 when no header matches.
    for (int c = 0; c < h.columnasUsadas(); ++c)
        if (h.celda(FilaEncabezados, c).valor().toString().compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Five rows per table: 1 and 2 belong to scenario 3 of project 32768 (versions 1 and 9), 3 to its
// scenario 4, 4 to scenario 3 of project 5, and 5 to scenario 3 of project 32768 with central 99,
// which has no operator code.
TEST_F(VentanasListasTest, HojasDeInformacionSoloDelEscenarioActual)
{
    struct Caso {
        const char *accion, *tabla, *tablaSql, *columnas, *valores;
        bool conCentral;
    };
    // Cases with conCentral expect row 5 (central 99, which has no code) to be left out and a
    // central column first. The others keep all three rows of scenario 3 of project 32768.
    const Caso casos[] = {
        {"actInfoPlantaExterna", "InfoPE", "InfoPE", "IdCentral", ":c", true},
        {"actInfoInsumos", "InfoInsumos", "InfoINSUMOS", "idCentral, idComponente, idSubcomponente, idItem",
            ":c, '01', '01', :k", true},
        {"actTrafico", "InfoTR", "InfoTR", "IdCentral", ":c", true},
        {"actTransmision", "InfoTX", "InfoTX", "IdCentral", ":c", false},
        {"actConmutacion", "InfoCX", "InfoCX", "IdCentral", ":c", false},
        {"actCapex", "InfoCA", "InfoCA", "idComponente, idSubcomponente, idLineaInsumo", "'01', '01', :k", false},
        {"actInfo", "InfoOpex", "InfoOPEX", "Codigo", ":k", false},
        {"actInsumosOpex", "InfoOtrosOpex", "InfoOTROSOPEX", "idOrigen, idItem", "'PE', :k", false},
    };
    // Codes CEN-1 to CEN-4 for centrals 1-4; central 99 gets none.
    for (int c = 1; c <= 4; ++c)
        prueba::Sql(bd.con(),
            "INSERT INTO CodigosCentrales (IDCentral, IdOperador, IdLocalidad, IdCentralStr) VALUES (:c, 1, "
            "'11001', :s)",
            {{"c", c}, {"s", QStringLiteral("CEN-%1").arg(c)}});
    struct Fila {
        int version, proyecto, escenario, central;
    };
    const Fila filas[] = {{1, ProyectoNorte, 3, 1}, {9, ProyectoNorte, 3, 2}, {1, ProyectoNorte, 4, 3}, {1, 5, 3, 4},
        {1, ProyectoNorte, 3, 99}};

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.accion);
        // The test's own fixed table names.
        const QString insertar = QStringLiteral("INSERT INTO %1 (IdVersion, IdProyecto, IdEscenario, IdOperador, "
                                                "IdLocalidad, %2) VALUES (:v, :p, :e, 1, '11001', %3)")
                                     .arg(caso.tablaSql, caso.columnas, caso.valores);
        // The same five rows go into each case's table.
        for (std::size_t i = 0; i < std::size(filas); ++i) {
            const Fila& f = filas[i];
            std::vector<std::pair<QString, QVariant>> v = {{"v", f.version}, {"p", f.proyecto}, {"e", f.escenario}};
            // Only the placeholders the statement holds are bound.
            if (insertar.contains(QStringLiteral(":c")))
                v.emplace_back("c", f.central);
            if (insertar.contains(QStringLiteral(":k")))
                v.emplace_back("k", QStringLiteral("K%1").arg(i));
            Consulta::Ejecutar(bd.con(), insertar, v);
        }

        titulos.clear();
        QWidget* w = AbrirHojaInformacion(registro, m.modulo, QString::fromLatin1(caso.accion), dialogos);
        auto* visor = qobject_cast<TfrmXlsViewer*>(w);
        ASSERT_NE(visor, nullptr);
        EXPECT_EQ(registro.Visor(), w);
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr);
        // The save dialog is titled with the table name, one dialog per open.
        EXPECT_EQ(titulos, QStringList{QString::fromLatin1(caso.tabla)});
        EXPECT_EQ(propuestos.last(), QString::fromLatin1(caso.tabla) + QStringLiteral(".xlsx"));
        EXPECT_EQ(QFileInfo(visor->archivo()).fileName(), QString::fromLatin1(caso.tabla) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(visor->hayLibro());

        const Hoja& h = visor->libro().hojas.at(0);
        const int proyecto = Columna(h, QStringLiteral("IdProyecto"));
        const int escenario = Columna(h, QStringLiteral("IdEscenario"));
        const int version = Columna(h, QStringLiteral("IdVersion"));
        ASSERT_GE(proyecto, 0);
        ASSERT_GE(escenario, 0);
        // Rows 0 to 4 are the title, date, statement, blank row and headers; for example, 7 used
        // rows leave 2 data rows.
        const int datos = h.filasUsadas() - FilaEncabezados - 1;
        EXPECT_EQ(datos, caso.conCentral ? 2 : 3);
        QList<int> versiones;
        for (int r = FilaEncabezados + 1; r < h.filasUsadas(); ++r) {
            EXPECT_EQ(h.celda(r, proyecto).valor().toInt(), ProyectoNorte);
            EXPECT_EQ(h.celda(r, escenario).valor().toInt(), 3);
            versiones << h.celda(r, version).valor().toInt();
        }
        // Version 9 shows up too, so the sheet filters by project and scenario but not by version.
        EXPECT_TRUE(versiones.contains(9)) << "cualquier version";
        if (caso.conCentral) {
            // The first column holds the central codes, in central order.
            EXPECT_EQ(h.celda(FilaEncabezados, 0).valor().toString().toLower(), QStringLiteral("central"));
            EXPECT_EQ(h.celda(FilaEncabezados + 1, 0).valor().toString(), QStringLiteral("CEN-1"));
            EXPECT_EQ(h.celda(FilaEncabezados + 2, 0).valor().toString(), QStringLiteral("CEN-2"));
        }
    }
    // One new viewer per export, the registry pointing at the latest.
    EXPECT_EQ(area.subWindowList().size(), qsizetype(std::size(casos)));
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(VentanasListasTest, DialogoCanceladoMuestraElVisorQueHay)
{
    // A cancel before any export still shows a viewer, but an empty one, and writes no workbook.
    cancelar = true;
    QWidget* vacio = AbrirHojaInformacion(registro, m.modulo, QStringLiteral("InfoCA"), dialogos);
    auto* visor = qobject_cast<TfrmXlsViewer*>(vacio);
    ASSERT_NE(visor, nullptr);
    EXPECT_FALSE(visor->hayLibro());
    EXPECT_EQ(registro.Visor(), vacio);
    EXPECT_TRUE(QDir(bd.carpeta()).entryList({QStringLiteral("*.xls*")}, QDir::Files).isEmpty());

    // An export opens a new viewer; a later cancel brings that one forward.
    cancelar = false;
    QWidget* lleno = AbrirHojaInformacion(registro, m.modulo, QStringLiteral("InfoCA"), dialogos);
    EXPECT_NE(lleno, vacio);
    cancelar = true;
    // Cancelling after an export brings back the last viewer instead of adding a sub-window, so
    // the area keeps two.
    EXPECT_EQ(AbrirHojaInformacion(registro, m.modulo, QStringLiteral("InfoCA"), dialogos), lleno);
    EXPECT_EQ(area.subWindowList().size(), 2);
}

TEST_F(VentanasListasTest, SinEscenarioNoExportaPeroMuestraUnVisor)
{
    // With the scenario query closed there is no current project, so the sheet reports the missing
    // project and still shows a viewer.
    m.db.qryEscenarios.Close();
    QWidget* w = AbrirHojaInformacion(registro, m.modulo, QStringLiteral("actCapex"), dialogos);
    EXPECT_NE(qobject_cast<TfrmXlsViewer*>(w), nullptr);
    EXPECT_TRUE(titulos.isEmpty());
    EXPECT_EQ(m.ui.errores,
        QStringList{QStringLiteral("Falta Valor para Proyecto.\r\nDebe Tener al menos un Proyecto Activo")});
    // Given "Escenarios" as the action name, it throws ErrorUsuario instead.
    EXPECT_THROW(AbrirHojaInformacion(registro, m.modulo, QStringLiteral("Escenarios"), dialogos), ErrorUsuario);
}

TEST_F(VentanasListasTest, InventarioPlantaExternaComoVentanaHija)
{
    informe::VistaPrevia* vista = MostrarInventarioPE(&area, m.db);
    ASSERT_NE(vista, nullptr);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), vista);
    EXPECT_EQ(vista->windowTitle(), QStringLiteral("Inventario PE"));
    // The default export file lands in the file-dialog folder.
    EXPECT_EQ(vista->ArchivoPorDefecto(), Documentos(QStringLiteral("InventarioPE.html")));
    EXPECT_TRUE(Textos(vista->documento()).contains(QStringLiteral("Inventario Planta Externa")));
}

// The declared default export files, mapped to the user's documents folder; a declaration
// that names only the folder takes the report's title.
TEST_F(VentanasListasTest, ReportesDeListaConSuArchivoPorDefecto)
{
    const std::pair<const char*, const char*> casos[] = {
        {"prVersiones", "Reporte de Versiones.html"},
        {"prEscenarios", "Escenarios.html"},
        {"prItmes", "Items.htm"},
        {"prRelacionCamaras", "RelacionCamaras.html"},
        {"prInventarioPE", "InventarioPE.html"},
    };
    for (const auto& [nombre, archivo] : casos) {
        SCOPED_TRACE(nombre);
        informe::VistaPrevia* vista = VerReporteLista(QString::fromLatin1(nombre), m.modulo, &area);
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(vista->ArchivoPorDefecto(), Documentos(QString::fromLatin1(archivo)));
        EXPECT_EQ(vista->windowTitle(), BuscarReporteLista(QString::fromLatin1(nombre))->titulo);
        // Previews not docked in the area are closed, so that each case leaves nothing open.
        if (!qobject_cast<QMdiSubWindow*>(vista->parentWidget()))
            vista->window()->close();
    }
    // Only the inventory is a child window.
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(VentanasListasTest, CostoLineaComoVentanaHija)
{
    // Loads the result tables "Costo Linea" reads.
    prueba::Resultados(bd.con());
    informe::VistaPrevia* vista = VerCostoLinea(&area, m.modulo);
    ASSERT_NE(vista, nullptr);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(vista->windowTitle(), QStringLiteral("Costo Linea"));
    EXPECT_EQ(vista->ArchivoPorDefecto(), Documentos(QStringLiteral("CostoLinea.xls")));
    EXPECT_TRUE(Textos(vista->documento()).contains(QStringLiteral("COSTO POR MINUTO")));
}

TEST_F(VentanasListasTest, CostoLineaRechazaEscenarioNoCalculado)
{
    prueba::Resultados(bd.con());
    m.Escenario(4);
    // Scenario 4 is not computed, so nothing opens and a warning is shown.
    EXPECT_EQ(VerCostoLinea(&area, m.modulo), nullptr);
    EXPECT_EQ(m.ui.advertencias, QStringList{QStringLiteral("El Escenario 4 No ha sido Calculado")});
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(VentanasListasTest, CostoLineaSinEscenarioActual)
{
    // Points the closed scenario query at project 777, which has no scenarios, so only the notice
    // of a missing scenario appears.
    m.db.qryEscenarios.Close();
    m.db.qryEscenarios.SetParam(QStringLiteral("idproyecto"), 777);
    EXPECT_EQ(VerCostoLinea(&area, m.modulo), nullptr);
    EXPECT_EQ(
        m.ui.avisos, QStringList{QStringLiteral("Debe Tener al menos un Escenario, para realizar esta operación.")});
    EXPECT_TRUE(m.ui.advertencias.isEmpty());
}

// A database error ends the work with the cursor restored (checked in TearDown).
TEST_F(VentanasListasTest, ErrorDeBaseDeDatosRestauraElCursor)
{
    // Dropping these tables makes each report below fail in the database.
    for (const char* tabla : {"InfoCA", "Monedas", "InfoINSUMOS"})
        prueba::Sql(bd.con(), QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(tabla)).toUtf8().constData());
    EXPECT_THROW(VerCostoLinea(&area, m.modulo), ErrorUsuario);
    // VerReporteLista is called here without an area.
    EXPECT_THROW(VerReporteLista(QStringLiteral("prMoneda"), m.modulo), ErrorUsuario);
    EXPECT_THROW(MostrarInventarioPE(&area, m.db), ErrorUsuario);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

} // namespace
} // namespace peln
