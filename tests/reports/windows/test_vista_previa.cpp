#include "../ReportePrueba.h"
#include "data/Error.h"
#include "data/windows/DialogoArchivo.h"
#include "reports/motor/Maquetador.h"
#include "reports/windows/vista/VerReporte.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::informe;

namespace {

Documento DocumentoDePrueba(const std::vector<int>& grupos = {30, 40, 25})
{
    auto filas = prueba::FilasAgrupadas(grupos);
    return Preparar(prueba::ListaAgrupada(QStringLiteral("Escenarios")), filas, Regional::Espanol());
}

TEST(VistaPrevia, NavegaSinSalirDeLasPaginas)
{
    VistaPrevia v(DocumentoDePrueba());
    v.resize(800, 600);
    EXPECT_EQ(v.PaginaActual(), 0);
    const struct {
        int pedida, mostrada;
    } casos[] = {{2, 2}, {5, 2}, {-3, 0}, {1, 1}};
    for (const auto& c : casos) {
        v.IrAPagina(c.pedida);
        EXPECT_EQ(v.PaginaActual(), c.mostrada) << c.pedida;
    }
}

TEST(VistaPrevia, ZoomCambiaElTamanoDeLaPagina)
{
    VistaPrevia v(DocumentoDePrueba());
    v.FijarZoom(1.0);
    const QSize cien = v.ImagenActual().size();
    // A4 at 96 dpi: 210 / 25.4 * 96 = 793.7, 297 / 25.4 * 96 = 1122.5.
    EXPECT_NEAR(cien.width(), 794, 1);
    EXPECT_NEAR(cien.height(), 1123, 1);
    v.FijarZoom(2.0);
    EXPECT_NEAR(v.ImagenActual().width(), 2 * 794, 2);
    v.resize(1000, 700);
    v.FijarZoom(VistaPrevia::AjustePagina);
    EXPECT_LT(v.ImagenActual().height(), 700);
}

TEST(VistaPrevia, EsquemaDePaginasYGrupos)
{
    VistaPrevia v(DocumentoDePrueba());
    QTreeWidget* e = v.Esquema();
    ASSERT_EQ(e->topLevelItemCount(), 3);
    QStringList hijos;
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(e->topLevelItem(p)->text(0), QStringLiteral("Pagina %1").arg(p + 1));
        for (int i = 0; i < e->topLevelItem(p)->childCount(); ++i)
            hijos << e->topLevelItem(p)->child(i)->text(0);
    }
    // G02 starts on page 1; G03 on page 2.
    EXPECT_EQ(hijos, QStringList({"G01", "G02", "G03"}));
    EXPECT_EQ(e->topLevelItem(1)->child(0)->text(0), "G03");
    emit e->itemClicked(e->topLevelItem(1)->child(0), 0);
    EXPECT_EQ(v.PaginaActual(), 1);
}

TEST(VistaPrevia, ImprimeEnUnaImpresoraPdf)
{
    QTemporaryDir dir;
    VistaPrevia v(DocumentoDePrueba());
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    const QString ruta = dir.filePath("impreso.pdf");
    impresora.setOutputFileName(ruta);
    v.Imprimir(impresora, 2, 3);
    const QString texto = prueba::Salida("pdftotext", {ruta, "-"});
    if (texto.isNull())
        GTEST_SKIP() << "sin poppler-utils";
    EXPECT_FALSE(texto.contains("Pagina 1 de 3"));
    EXPECT_TRUE(texto.contains("Pagina 2 de 3"));
    EXPECT_TRUE(texto.contains("Pagina 3 de 3"));
}

TEST(VistaPrevia, ExportaPorTipoDeArchivoYPropone)
{
    QTemporaryDir dir;
    VistaPrevia v(DocumentoDePrueba());
    EXPECT_EQ(v.Exportar(dir.filePath("r.htm")), QStringList{dir.filePath("r.htm")});
    EXPECT_THROW(v.Exportar(dir.filePath("r.wmf")), ErrorUsuario);
    // "\Prueba" with the default device (HTML), in the folder a file was last chosen in.
    RecordarCarpeta(dir.filePath("r.htm"));
    EXPECT_EQ(v.ArchivoPorDefecto(), dir.filePath("Prueba.html"));
}

TEST(VerReporte, HijaDelAreaMdi)
{
    QMdiArea area;
    area.resize(1000, 800);
    auto filas = prueba::FilasAgrupadas({3});
    VistaPrevia* v = VerReporte(prueba::ListaAgrupada(), filas, QStringLiteral("Inventario Planta Externa"), &area);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), v);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), "Inventario Planta Externa");
    EXPECT_EQ(v->documento().NumPaginas(), 1);
    v->Cerrar();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(VerReporte, DialogoModalSinEsperar)
{
    auto filas = prueba::FilasAgrupadas({3});
    VistaPrevia* v = VerReporte(prueba::ListaAgrupada(), filas, QStringLiteral("Escenarios"));
    ASSERT_NE(v, nullptr);
    auto* d = qobject_cast<QDialog*>(v->window());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Escenarios");
    d->close();
}

TEST(VerReporte, SiNoSePreparaNoMuestraNada)
{
    QMdiArea area;
    informe::TablaFilas sinCampos({"Otro"});
    EXPECT_THROW(VerReporte(prueba::ListaAgrupada(), sinCampos, QStringLiteral("X"), &area), ErrorUsuario);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

} // namespace
