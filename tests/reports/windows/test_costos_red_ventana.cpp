// The "Costo de Red" windows: asked once at their first activation, built on Yes,
// refused for a scenario that is not computed, the pie chart of the component
// window, and "&Imprimir" opening the report's preview.

#include "../ReportePrueba.h"
#include "../test_listas_fixtura.h"
#include "data/windows/UntUtilities.h"
#include "reports/motor/Exportar.h"
#include "reports/windows/costosred/TRepCostosRed.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPushButton>
#include <gtest/gtest.h>

namespace peln {
namespace {

// Drives the three network-cost report windows through the fixture's scripted answers and
// scenarios. Each window asks its question on its first FormActivate only. A Yes builds the data
// and enables PrintBtn, and in the component window it also fills a pie chart; scenario 4 gets a
// not-computed warning instead. PrintBtnClick adds the preview to the MDI area as a second
// sub-window. The last test exports the component report to PDF and reads it back with pdftotext.
class VentanaCostosRedTest : public prueba::FixturaListas {
protected:
    UntUtilities kit{m.modulo};
};

// Counts the slices of the chart's first series, or gives 0 while the chart has no series yet. The
// cast is unchecked, so the first series must be a pie series.
int Porciones(const TRepCostosRedForm& w)
{
    const auto series = w.DBChart1->chart()->series();
    if (series.isEmpty())
        return 0;
    return static_cast<QPieSeries*>(series.first())->count();
}

TEST_F(VentanaCostosRedTest, PrimeraActivacionPreguntaUnaVez)
{
    struct Caso {
        int escenario;
        bool respuesta;
        bool construido;
        int advertencias;
    };
    // Scenario 3 answered Yes builds; scenario 3 answered No builds nothing and warns of nothing.
    // Scenario 4 answered Yes is still refused, with one warning.
    const Caso casos[] = {{3, true, true, 0}, {3, false, false, 0}, {4, true, false, 1}};
    for (const Caso& c : casos) {
        // The trace packs the case into one number: 31 is scenario 3 answered Yes, 30 is scenario
        // 3 answered No, 41 is scenario 4.
        SCOPED_TRACE(c.escenario * 10 + c.respuesta);
        m.Escenario(c.escenario);
        m.ui.preguntas.clear();
        m.ui.advertencias.clear();
        // Sets the answer the fixture's UI gives to the question FormActivate asks.
        m.ui.Responder(c.respuesta);
        TRepCostosRedCompForm w(kit);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Costo de Red por Componentes"));
        EXPECT_FALSE(w.PrintBtn->isEnabled());
        w.FormActivate();
        w.FormActivate(); // later activations do nothing
        EXPECT_EQ(
            m.ui.preguntas, QStringList{QStringLiteral("¿Desea generar informe de Costo de Red por Componentes?")});
        EXPECT_EQ(w.Datos().has_value(), c.construido);
        EXPECT_EQ(w.PrintBtn->isEnabled(), c.construido);
        // A built component report shows two slices, and a refused or declined one shows an empty
        // chart.
        EXPECT_EQ(Porciones(w), c.construido ? 2 : 0);
        EXPECT_EQ(m.ui.advertencias.size(), c.advertencias);
        if (c.advertencias) {
            EXPECT_EQ(m.ui.advertencias.first(), QStringLiteral("El Escenario 4 No ha sido Calculado"));
        }
        // The wait cursor must be gone whether the build ran, was declined or was refused.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(VentanaCostosRedTest, CaptionsYPreguntasDeLasOtrasDos)
{
    m.ui.porDefecto = true;
    TRepCostosRedSubcForm sub(kit);
    TRepCostosRedElemForm elem(kit);
    EXPECT_EQ(sub.windowTitle(), QStringLiteral("Costo de Red por Subcomponentes"));
    EXPECT_EQ(elem.windowTitle(), QStringLiteral("Costos de Red por Elemento"));
    // Only the component window carries a chart, so the subcomponent window's DBChart1 stays null.
    EXPECT_EQ(sub.DBChart1, nullptr);
    sub.FormActivate();
    elem.FormActivate();
    EXPECT_EQ(m.ui.preguntas,
        (QStringList{QStringLiteral("¿Desea generar informe de Costo de Red por Subcomponentes?"),
            QStringLiteral("¿Desea generar informe de Costo de Red por Elementos?")}));
    // Both must be built before their row counts are read through the optional.
    ASSERT_TRUE(sub.Datos() && elem.Datos());
    EXPECT_EQ(sub.Datos()->filas.size(), 5u);
    EXPECT_EQ(elem.Datos()->filas.size(), 6u);
}

TEST_F(VentanaCostosRedTest, ImprimirAbreLaVistaPreviaEnElArea)
{
    QMdiArea area;
    auto* w = new TRepCostosRedCompForm(kit);
    area.addSubWindow(w);
    m.ui.Responder(true);
    w->FormActivate();
    ASSERT_TRUE(w->PrintBtn->isEnabled());
    informe::VistaPrevia* vista = w->PrintBtnClick();
    ASSERT_NE(vista, nullptr);
    // The form and its preview: PrintBtnClick adds the preview to the same MDI area as the form.
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_GE(vista->documento().NumPaginas(), 1);
    EXPECT_TRUE(vista->documento().Textos(0).contains(QStringLiteral("Planta Externa")));
}

TEST_F(VentanaCostosRedTest, PdfConGrafico)
{
    // Builds the component-level report for version 1, project 32768, scenario 3. It is formatted
    // with Spanish regional settings, hence the comma decimals below.
    const informe::Documento doc = PrepararCostosRed(
        GenerarCostosRed(bd.con(), {1, prueba::ProyectoNorte, 3}, NivelCostosRed::Componentes), Regional::Espanol());
    const QString ruta = QDir(bd.carpeta()).filePath(QStringLiteral("componentes.pdf"));
    informe::Exportar(doc, ruta, informe::FormatoSalida::Pdf);
    // With "-" as its output argument, pdftotext writes the text to standard output; a null result
    // means no text came back.
    const QString texto = prueba::Salida(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    ASSERT_FALSE(texto.isNull()) << "pdftotext";
    // The two shares add up to 100%: 45,9 + 54,1.
    for (const char* s : {"Costo de Red", "CAPITAL", "Total  Red", "Planta Externa  45,9%", "Conmutación  54,1%"})
        // pdftotext joins the double blanks.
        EXPECT_TRUE(texto.simplified().contains(QString::fromUtf8(s).simplified())) << s << "\n" << texto.toStdString();
}

} // namespace
} // namespace peln
