// "Costo Linea": the figures of a computed scenario (groups, totals, annual traffic,
// cost per minute) worked out by hand from the fixture, the report that draws them,
// and the refusal of a scenario that is not computed.

#include "BaseDatosPrueba.h"
#include "ReportePrueba.h"
#include "reports/listas/CostoLinea.h"
#include "reports/motor/Exportar.h"
#include "test_listas_fixtura.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Seguidos;
using prueba::Textos;

// Wraps Currency::FromDouble so that the expected amounts read as plain numbers in the checks.
Currency Pesos(double v)
{
    return Currency::FromDouble(v);
}

class CostoLineaTest : public prueba::FixturaListas {
protected:
    // Reads the figures for key {version 1, project 32768, scenario 3} by default and renders them
    // with the Spanish setting. It returns only the texts.
    QStringList Reporte(const CostoLinea::Clave& clave = {1, ProyectoNorte, 3})
    {
        CostoLinea c = LeerCostoLinea(bd.con(), clave);
        return Textos(PrepararCostoLinea(c, Regional::Espanol()));
    }
};

// The expected figures are worked out by hand from the lines that Resultados inserts.
TEST_F(CostoLineaTest, CifrasDelEscenario)
{
    const CostoLinea c = LeerCostoLinea(bd.con(), {1, ProyectoNorte, 3});
    // The capital lines are the four of scenario 3. The 7.777.777 line of scenario 4 has the same
    // project and version but is filtered out.
    EXPECT_EQ(c.capex.Cantidad(), 4u); // scenario 4's line stays out
    EXPECT_EQ(c.opex.Cantidad(), 2u); // MANT_GE has ValorAnual 0
    // 150.000 + 75.000 + 30.000 + 400.000; 15 + 7,5 + 3 + 40.
    EXPECT_EQ(c.pagoAnualCapex, Pesos(655000));
    // 15 + 7,5 + 3 + 40 = 65,5 per line.
    EXPECT_EQ(c.costoPorLineaCapex, Pesos(65.5));
    // 100.000 + 0 + 45.000; 10 + 0 + 4,5.
    EXPECT_EQ(c.pagoAnualOpex, Pesos(145000));
    EXPECT_EQ(c.costoPorLineaOpex, Pesos(14.5));
    // 655.000 of capital plus 145.000 of operating cost gives 800.000. Per line, 65,5 + 14,5 = 80.
    EXPECT_EQ(c.TotalAnualidad(), Pesos(800000));
    EXPECT_EQ(c.TotalCostoPorLinea(), Pesos(80));
    // 2,0 (5->3) + 0,5 (4->4); 3->5 has the lower origin.
    EXPECT_DOUBLE_EQ(c.CantTrafico, 2.5);
    // 2,5 × 60 × 10 × 24 × 12 = 432.000 minutes; 800.000 / 432.000 = 1,85185...
    EXPECT_DOUBLE_EQ(c.TraficoAnual(), 432000);
    // A ratio of 800.000 to 432.000 minutes, about 1,85185. The report rounds it to four decimals.
    EXPECT_DOUBLE_EQ(c.CostoPorMinuto(), 800000.0 / 432000.0);
}

TEST_F(CostoLineaTest, GruposSumasYTotalesEnElReporte)
{
    const QStringList t = Reporte();
    const auto hay = [&t](const QStringList& s) { return Seguidos(t, s); };
    // The joined texts are printed on each failure, so a mismatch shows the whole report.
    const std::string todo = t.join(u'|').toStdString();

    // Header of the scenario.
    for (const char* texto : {"MODELO DARV V2.0", "Costo de Red", "Gerencial", "Proyecto:Proyecto Norte",
             "(IdProyecto:32768)", "Escenario:Escenario Tres", "(IdEscenario:3)", "Operador:Operadora O'Higgins",
             "(IdLocalidad:11001)", "Version:Version Base", "(IdVersion:1)", "Vigencia: 1/ene/2024-31/dic/2024",
             "Listado general Costos de Red", "Pagina 1 de 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(texto))) << texto << "\n" << todo;

    // The traffic-sensitivity heading is a single text with an embedded line break, so it must
    // appear that way in the sequence.
    EXPECT_TRUE(hay({"Componente", "Planta Externa", "Sub Componente", "Red Primaria", "Elemento", "Inversión",
        "Anualidad", "Costo por Linea", "Sensible\nTráfico"}))
        << todo;
    // After the three amounts comes the line's EsSensibleAlTrafico flag, 0 for cable and 1 for
    // ducts.
    EXPECT_TRUE(hay({"Cable primario", "1.000.000,00", "150.000,00", "15,00", "0"})) << todo;
    EXPECT_TRUE(hay({"Ductos", "500.000,00", "75.000,00", "7,50", "1"})) << todo;
    // 01/01: 1.000.000 + 500.000; 150.000 + 75.000; 15 + 7,5.
    EXPECT_TRUE(hay({"Total Sub Componente", "1.500.000,00", "225.000,00", "22,50"})) << todo;
    // Subcomponent 01/02 holds only the 200.000 cable line, so its totals equal that line.
    EXPECT_TRUE(hay({"Total Sub Componente", "200.000,00", "30.000,00", "3,00"})) << todo;
    // Component 01: 1.500.000 + 200.000; the accumulated sums equal it after the first component.
    EXPECT_TRUE(hay({"Total Componente Planta Externa", "1.700.000,00", "255.000,00", "25,50", "Total Acumulado",
        "1.700.000,00", "255.000,00", "25,50"}))
        << todo;
    // Component 02, then 1.700.000 + 2.000.000; 255.000 + 400.000; 25,5 + 40 accumulated.
    EXPECT_TRUE(hay({"Total Componente Conmutación", "2.000.000,00", "400.000,00", "40,00", "Total Acumulado",
        "3.700.000,00", "655.000,00", "65,50"}))
        << todo;
    // This is the investment of scenario 4's line and must not appear in scenario 3's report.
    EXPECT_FALSE(t.contains(QStringLiteral("7.777.777,00")));

    EXPECT_TRUE(hay({"OPEX", "Cuenta", "Mantenimiento Conmutación", "100.000,00", "10,00", "Nómina Administrativa",
        "45.000,00", "4,50", "Totales Opex", "145.000,00", "14,50"}))
        << todo;
    // MANT_GE is left out because its annual value is 0.
    EXPECT_FALSE(t.contains(QStringLiteral("Mantenimiento Gestión")));
    // The accumulated capital (655.000) is the capital share of the TOTAL (655.000 + 145.000).
    EXPECT_TRUE(hay({"TOTAL", "800.000,00", "80,00", "Trafico Anual", "432.000,00", "COSTO POR MINUTO", "1,8519"}))
        << todo;
}

// The PDF writes the standard sans-serif face and measures it by its own widths: the two-line
// heading and the amounts come out whole whichever font the machine has in place of Arial.
TEST_F(CostoLineaTest, ElPdfNoDependeDeLasLetrasInstaladas)
{
    // The document is exported as a PDF and read back by pdftotext, which writes its text to
    // standard output through the "-" argument.
    CostoLinea datos = LeerCostoLinea(bd.con(), {1, ProyectoNorte, 3});
    const informe::Documento doc = PrepararCostoLinea(datos, Regional::Espanol());
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CostoLinea.pdf"));
    informe::Exportar(doc, ruta, informe::FormatoSalida::Pdf);
    const QString texto = prueba::Salida(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    // A null result means the tool could not be run, so the test is skipped instead of failing.
    if (texto.isNull())
        GTEST_SKIP() << "sin poppler-utils";
    // The output is split on any whitespace, so only whole words are compared and line breaks and
    // spacing do not matter.
    QStringList palabras = texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char* palabra :
        {"Sensible", "Tráfico", "Inversión", "Anualidad", "1.000.000,00", "3.700.000,00", "COSTO", "MINUTO", "1,8519"})
        EXPECT_TRUE(palabras.contains(QString::fromUtf8(palabra))) << palabra << "\n" << texto.toStdString();
}

TEST_F(CostoLineaTest, DefinicionExportaALaHojaCostoLinea)
{
    // The definition carries the computed totals as named variables beside the title and the xls
    // export file.
    const informe::DefinicionReporte d = DefinicionCostoLinea(LeerCostoLinea(bd.con(), {1, ProyectoNorte, 3}));
    EXPECT_EQ(d.titulo, QStringLiteral("Costo Linea"));
    EXPECT_EQ(d.archivoExportacion, QStringLiteral("CostoLinea.xls"));
    EXPECT_EQ(d.formatoExportacion, QStringLiteral("xls"));
    EXPECT_DOUBLE_EQ(d.variables.value(QStringLiteral("TotalAnualidad")).toDouble(), 800000);
    EXPECT_DOUBLE_EQ(d.variables.value(QStringLiteral("TotalCostoPorLinea")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(d.variables.value(QStringLiteral("CantTrafico")).toDouble(), 2.5);
}

// Without annual traffic the cost per minute prints 0 instead of dividing by zero.
TEST_F(CostoLineaTest, SinTraficoElCostoPorMinutoEsCero)
{
    struct Caso {
        const char* nombre;
        std::vector<std::array<double, 3>> trafico; // origin, destination, traffic
    };
    // Three ways to reach zero traffic: no rows at all (a null sum), only a row whose origin is
    // below its destination, and a counted row with zero traffic.
    const Caso casos[] = {
        {"sin filas (suma nula)", {}},
        {"solo origen menor", {{{3, 5, 7.0}}}},
        {"trafico cero", {{{4, 4, 0.0}}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Scenario 3's traffic is deleted at the start of each case, so no case sees rows inserted
        // by an earlier one.
        prueba::Sql(bd.con(), "DELETE FROM Trafico WHERE IdProyecto = :p AND IdEscenario = 3", {{"p", ProyectoNorte}});
        for (const auto& [o, d, v] : c.trafico)
            prueba::Sql(bd.con(),
                "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdCentralOrigen, IdCentralDestino,"
                " CantTrafico) VALUES (1, :p, 3, :o, :d, :t)",
                {{"p", ProyectoNorte}, {"o", int(o)}, {"d", int(d)}, {"t", v}});
        CostoLinea datos = LeerCostoLinea(bd.con(), {1, ProyectoNorte, 3});
        EXPECT_EQ(datos.CantTrafico, 0.0);
        EXPECT_EQ(datos.TraficoAnual(), 0.0);
        EXPECT_EQ(datos.CostoPorMinuto(), 0.0);
        // The cost totals stay at 800.000 and 80, because traffic only feeds the annual traffic
        // and the cost per minute.
        EXPECT_TRUE(Seguidos(
            Reporte(), {"TOTAL", "800.000,00", "80,00", "Trafico Anual", "0,00", "COSTO POR MINUTO", "0,0000"}));
    }
}

TEST_F(CostoLineaTest, SinCuentasDeOpexLosTotalesSonElCapital)
{
    // Every operating account is deleted, for all scenarios, so the OPEX section prints zero
    // totals.
    prueba::Sql(bd.con(), "DELETE FROM InfoOPEX");
    const QStringList t = Reporte();
    EXPECT_TRUE(Seguidos(t, {"OPEX", "Cuenta", "Totales Opex", "0,00", "0,00"})) << t.join(u'|').toStdString();
    // The grand total falls back to the accumulated capital, 655.000 and 65,50.
    EXPECT_TRUE(Seguidos(t, {"TOTAL", "655.000,00", "65,50"}));
}

// Two computed scenarios of one project: each report shows only its own lines.
TEST_F(CostoLineaTest, OtroEscenarioCalculadoMuestraSoloLoSuyo)
{
    // Marks scenario 4 as computed in the database before it becomes current.
    prueba::Sql(bd.con(), "UPDATE Escenarios SET Estado = :c WHERE IdProyecto = :p AND IdEscenario = 4",
        {{"c", true}, {"p", ProyectoNorte}});
    m.Escenario(4);
    // CostoRedEscenarioActual reads the key from the module's current scenario. It returns no
    // value and adds a warning when the scenario is not computed.
    const std::optional<CostoLinea> c = CostoRedEscenarioActual(m.modulo);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->clave.IdEscenario, 4);
    // Scenario 4 has a single capital line, the 7.777.777 one inserted by Resultados.
    EXPECT_EQ(c->capex.Cantidad(), 1u);
    // 888.888 of capital + 123.456 of NOM_OPE.
    EXPECT_EQ(c->TotalAnualidad(), Pesos(1012344));
    // 9->1 counts: 50 × 172.800 = 8.640.000 minutes.
    EXPECT_DOUBLE_EQ(c->TraficoAnual(), 8640000);
    const QStringList t = Reporte({1, ProyectoNorte, 4});
    // The accumulated figures are that one line's 7.777.777, 888.888 and 99.
    EXPECT_TRUE(Seguidos(t, {"Total Acumulado", "7.777.777,00", "888.888,00", "99,00"}));
    EXPECT_FALSE(t.contains(QStringLiteral("1.000.000,00")));
    // A computed scenario produces no warning.
    EXPECT_TRUE(m.ui.advertencias.isEmpty());
}

TEST_F(CostoLineaTest, EscenarioNoCalculadoSeRechaza)
{
    // Scenario 4 is stored with Estado false in the fixture.
    m.Escenario(4);
    EXPECT_FALSE(CostoRedEscenarioActual(m.modulo).has_value());
    EXPECT_EQ(m.ui.advertencias, QStringList{QStringLiteral("El Escenario 4 No ha sido Calculado")});
    // The scenario's parameters were reopened first.
    EXPECT_TRUE(m.main.Parametros.Active());
}

// The stored state decides, not the copy the scenarios data set read before a change.
TEST_F(CostoLineaTest, ElEstadoSeLeeDeLaBaseDeDatos)
{
    // Scenario 3 is marked not computed in the database, while qryEscenarios still holds the row
    // it read at setup with Estado true.
    prueba::Sql(bd.con(), "UPDATE Escenarios SET Estado = :c WHERE IdProyecto = :p AND IdEscenario = 3",
        {{"c", false}, {"p", ProyectoNorte}});
    EXPECT_FALSE(CostoRedEscenarioActual(m.modulo).has_value());
    EXPECT_EQ(m.ui.advertencias, QStringList{QStringLiteral("El Escenario 3 No ha sido Calculado")});
    // A scenario number with no row, such as 99, counts as not computed.
    EXPECT_FALSE(EscenarioCalculado(bd.con(), ProyectoNorte, 99));
}

} // namespace
} // namespace peln
