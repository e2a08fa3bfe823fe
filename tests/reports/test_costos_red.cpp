// "Costo de Red" by component, subcomponent and element: the rows, totals and
// shares worked out by hand from the list fixture, the base traffic, the traffic-mode
// line, lines left out for a missing name, and the reports drawn from them.

#include "ApoyoLibro.h"
#include "BaseDatosPrueba.h"
#include "libro/ArchivoLibro.h"
#include "reports/costosred/CostosRed.h"
#include "reports/motor/Exportar.h"
#include "reports/motor/MetricasLetra.h"
#include "test_listas_fixtura.h"

#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Seguidos;
using prueba::Sql;
using prueba::Textos;

// The fixture's scenario 3: capital lines
//   01/01 L1 1.000.000 / 150.000 / 15    01/01 L2 500.000 / 75.000 / 7,5
//   01/02 L1   200.000 /  30.000 /  3    02/01 L3 2.000.000 / 400.000 / 40
// and the accounts MANT_CX 100.000 / 10, MANT_GE 0 (left out), NOM_ADM 45.000 / 4,5.
// Totals: investment 3.700.000, annuity 800.000, cost per line 80.
class CostosRedTest : public prueba::FixturaListas {
protected:
    // Runs the list fixture's own setup first, so the database and its scenario 3 rows exist
    // before the parameters row that this report reads is added.
    void SetUp() override
    {
        prueba::FixturaListas::SetUp();
        // Parameters of scenario 3 as the report prints them: WACC 12.5 shows as "12,50", exchange
        // rate 2950.5 as "$2.951", tax 33 as "33,00", and traffic mode 1 gives the services line
        // "TPBCL".
        Sql(bd.con(),
            "INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario, HorizonteProyeccion, WACC, TasaCambio,"
            " TarifaImpuestoRenta, ModoTrafico) VALUES (1, :p, 3, 10, 12.5, 2950.5, 33, 1)",
            {{"p", ProyectoNorte}});
    }
    // Always version 1, ProyectoNorte and scenario 3, so each test differs only in the level asked
    // for and in the rows it changed beforehand.
    CostosRed Generar(NivelCostosRed nivel) { return GenerarCostosRed(bd.con(), {1, ProyectoNorte, 3}, nivel); }
};

// One expected row, in the order Comparar checks its fields.
struct Esperada {
    const char* grupo;
    const char* descripcion;
    double costo; // -1: empty (operating row)
    double pago, porLinea;
};

// Checks the row count with ASSERT first, so the loop never indexes past r.filas, then compares
// each row field by field; a mismatch is traced by its description.
void Comparar(const CostosRed& r, const std::vector<Esperada>& esperadas)
{
    ASSERT_EQ(r.filas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(esperadas[i].descripcion);
        const FilaCostoRed& f = r.filas[i];
        EXPECT_EQ(f.Grupo, QString::fromLatin1(esperadas[i].grupo));
        EXPECT_EQ(f.Descripcion, QString::fromUtf8(esperadas[i].descripcion));
        // A negative expected cost stands for an operating row, which must carry no investment at
        // all, not a zero.
        if (esperadas[i].costo < 0)
            EXPECT_FALSE(f.CostoTotal.has_value());
        else
            EXPECT_EQ(f.CostoTotal, Currency::FromDouble(esperadas[i].costo));
        EXPECT_EQ(f.PagoAnual, Currency::FromDouble(esperadas[i].pago));
        EXPECT_EQ(f.CostoPorLinea, Currency::FromDouble(esperadas[i].porLinea));
    }
}

TEST_F(CostosRedTest, FilasPorNivel)
{
    struct Caso {
        NivelCostosRed nivel;
        std::vector<Esperada> filas;
    };
    const Caso casos[] = {
        // Two subcomponents of component 01 make one row: 1.000.000 + 500.000 + 200.000 and so on.
        {NivelCostosRed::Componentes,
            {{"CAPEX", "Planta Externa", 1700000, 255000, 25.5}, {"CAPEX", "Conmutación", 2000000, 400000, 40},
                {"OPEX", "Mantenimiento Conmutación", -1, 100000, 10},
                {"OPEX", "Nómina Administrativa", -1, 45000, 4.5}}},
        {NivelCostosRed::Subcomponentes,
            {{"CAPEX", "Red Primaria", 1500000, 225000, 22.5}, {"CAPEX", "Red Secundaria", 200000, 30000, 3},
                {"CAPEX", "Equipos", 2000000, 400000, 40}, {"OPEX", "Mantenimiento Conmutación", -1, 100000, 10},
                {"OPEX", "Nómina Administrativa", -1, 45000, 4.5}}},
        {NivelCostosRed::Elementos,
            {{"CAPEX", "Cable primario", 1000000, 150000, 15}, {"CAPEX", "Ductos", 500000, 75000, 7.5},
                {"CAPEX", "Cable primario", 200000, 30000, 3}, {"CAPEX", "Equipos de conmutación", 2000000, 400000, 40},
                {"OPEX", "Mantenimiento Conmutación", -1, 100000, 10},
                {"OPEX", "Nómina Administrativa", -1, 45000, 4.5}}},
    };
    for (const Caso& c : casos) {
        // The level is an enum class, so it is traced by its number.
        SCOPED_TRACE(static_cast<int>(c.nivel));
        const CostosRed r = Generar(c.nivel);
        Comparar(r, c.filas);
        EXPECT_DOUBLE_EQ(r.totalInversion, 3700000);
        EXPECT_DOUBLE_EQ(r.totalAnualidad, 800000);
        EXPECT_DOUBLE_EQ(r.totalCostoPorLinea, 80);
        // Any warning fails the test and is printed, one per line.
        EXPECT_TRUE(r.advertencias.isEmpty()) << r.advertencias.join(u'\n').toStdString();
    }
}

// Each share is the row's value over its total times 100, e.g. 255.000 / 800.000 gives 31,875; the
// per-line shares match the annuity shares because 25,5 / 80 is also 31,875.
TEST_F(CostosRedTest, ParticipacionesSumanCien)
{
    const CostosRed r = Generar(NivelCostosRed::Componentes);
    ASSERT_EQ(r.filas.size(), 4u);
    // 1.700.000 / 3.700.000 and 2.000.000 / 3.700.000; operating rows count 0 of the investment.
    EXPECT_NEAR(*r.filas[0].PorcCostoTotal, 100.0 * 17 / 37, 1e-9);
    EXPECT_NEAR(*r.filas[1].PorcCostoTotal, 100.0 * 20 / 37, 1e-9);
    // An operating row has no investment, yet its investment share is a present 0, so
    // dereferencing it is valid.
    EXPECT_DOUBLE_EQ(*r.filas[2].PorcCostoTotal, 0);
    // 255.000, 400.000, 100.000, 45.000 of 800.000; 25,5, 40, 10, 4,5 of 80.
    const double pago[] = {31.875, 50, 12.5, 5.625};
    double suma = 0, sumaLinea = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(*r.filas[i].PorcPagoAnual, pago[i], 1e-9);
        EXPECT_NEAR(*r.filas[i].PorcCostoPorLinea, pago[i], 1e-9);
        suma += *r.filas[i].PorcPagoAnual;
        sumaLinea += *r.filas[i].PorcCostoPorLinea;
    }
    EXPECT_NEAR(suma, 100, 1e-9);
    EXPECT_NEAR(sumaLinea, 100, 1e-9);
    // The pie chart's slices: the capital rows.
    const auto porciones = r.Porciones();
    ASSERT_EQ(porciones.size(), 2u);
    EXPECT_EQ(porciones[0].first, QStringLiteral("Planta Externa"));
    EXPECT_DOUBLE_EQ(porciones[1].second, 2000000);
}

// A second MANT_CX row from another locality: at component and subcomponent level it joins the
// existing row, at element level it is a row of its own.
TEST_F(CostosRedTest, CuentaRepetidaUnaFilaPorComponenteVariasPorElemento)
{
    // The city row is added before the account row that names code 05001.
    Sql(bd.con(), "INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('05001', 'Medellín', '05', 1)");
    Sql(bd.con(),
        "INSERT INTO InfoOPEX (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, Codigo, ValorAnual,"
        " CostoPorLinea, CantAbonados) VALUES (1, :p, 3, 1, '05001', 'MANT_CX', 20000, 2, 4321)",
        {{"p", ProyectoNorte}});
    const CostosRed comp = Generar(NivelCostosRed::Componentes);
    ASSERT_EQ(comp.filas.size(), 4u);
    EXPECT_EQ(comp.filas[2].Codigo, QStringLiteral("MANT_CX"));
    EXPECT_EQ(comp.filas[2].PagoAnual, Currency::FromDouble(120000));
    EXPECT_EQ(comp.filas[2].CostoPorLinea, Currency::FromDouble(12));
    EXPECT_DOUBLE_EQ(comp.totalAnualidad, 820000);
    // The subscriber count is the one of the row that created the last new account (NOM_ADM: empty).
    EXPECT_EQ(comp.cantAbonados, 0);

    const CostosRed sub = Generar(NivelCostosRed::Subcomponentes);
    // Still five rows: the repeated account adds none at this level.
    EXPECT_EQ(sub.filas.size(), 5u);
    const CostosRed elem = Generar(NivelCostosRed::Elementos);
    // Six rows from the fixture plus the new locality's MANT_CX row.
    ASSERT_EQ(elem.filas.size(), 7u);
    EXPECT_EQ(elem.filas[4].PagoAnual, Currency::FromDouble(20000)); // locality 05001 first
    EXPECT_EQ(elem.filas[5].PagoAnual, Currency::FromDouble(100000));
    EXPECT_DOUBLE_EQ(elem.totalAnualidad, 820000);
}

// Base traffic is half the erlangs between different exchanges whose service is TPBCL or blank:
// the "servicios" case keeps 3 (TPBCL) and 1 (blank), giving (3 + 1) / 2 = 2,0; the "blancos" case
// keeps 3, 5 and 1, giving 4,5.
TEST_F(CostosRedTest, TraficoBaseYAbonados)
{
    struct Caso {
        const char* nombre;
        std::vector<std::tuple<int, int, const char*, double>> trafico; // origin, destination, service, erlangs
        double base;
    };
    const Caso casos[] = {
        // The fixture's rows have no service: 5->3 2,0 and 3->5 7,0 count half; 4->4 does not count.
        {"fixture", {}, 4.5},
        {"solo misma central", {{4, 4, "TPBCL", 3.0}}, 0},
        {"sin filas", {}, 0},
        {"servicios", {{1, 2, "TPBCL", 3.0}, {2, 1, "IX", 5.0}, {2, 3, "", 1.0}, {3, 2, "ISP", 8.0}}, 2.0},
        // The service is read as every step of the run reads it: blanks around it and letter case
        // do not matter, so these rows are basic traffic; "IX " is not.
        {"servicio con blancos",
            {{1, 2, "TPBCL ", 3.0}, {2, 1, " tpbcl", 5.0}, {2, 3, "  ", 1.0}, {3, 2, "IX ", 8.0}, {3, 1, "TPBC", 16.0}},
            4.5},
    };
    bool primero = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Only the first case keeps the fixture's traffic rows; each later case starts from an
        // empty table, so "sin filas" reads 0.
        if (!primero)
            Sql(bd.con(), "DELETE FROM Trafico");
        primero = false;
        // Each tuple becomes one traffic row of scenario 3.
        for (const auto& [o, d, s, t] : c.trafico)
            Sql(bd.con(),
                "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdCentralOrigen, IdCentralDestino,"
                " Servicio, CantTrafico) VALUES (1, :p, 3, :o, :d, :s, :t)",
                {{"p", ProyectoNorte}, {"o", o}, {"d", d}, {"s", s}, {"t", t}});
        EXPECT_DOUBLE_EQ(Generar(NivelCostosRed::Componentes).traficoBase, c.base);
    }
}

// The services line takes the mode's description from ModosTrafico and falls back to "Modo" and
// the number when there is no row for it.
TEST_F(CostosRedTest, LineaDeServicios)
{
    struct Caso {
        QVariant modo;
        const char* descripcion; // null: leave the catalogue row as it is
        const char* esperado;
    };
    const Caso casos[] = {
        {9, nullptr, "Modo 9"}, // not in ModosTrafico
        {2, "Base más IX", "Base más IX"}, {3, "", ""}, // an empty description is still a description
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // A null description leaves the catalogue row untouched, as for mode 9, which has no row.
        if (c.descripcion)
            Sql(bd.con(), "UPDATE ModosTrafico SET Descripcion = :d WHERE ModoTrafico = :m",
                {{"d", QString::fromUtf8(c.descripcion)}, {"m", c.modo}});
        EXPECT_EQ(LineaServicios(bd.con(), c.modo), QString::fromUtf8(c.esperado));
    }
    // A NULL description falls back to "Modo 4", while an empty string is kept as it is.
    Sql(bd.con(), "UPDATE ModosTrafico SET Descripcion = NULL WHERE ModoTrafico = 4");
    EXPECT_EQ(LineaServicios(bd.con(), 4), QStringLiteral("Modo 4"));
}

// Both new lines are left out of the rows and totals, each with its own warning, the capital one
// first.
TEST_F(CostosRedTest, LineaSinNombreQuedaFueraConAdvertencia)
{
    // A capital line of a subcomponent that the catalogue lacks, and an account without its row.
    Sql(bd.con(),
        "INSERT INTO InfoCA (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idComponente,"
        " idSubcomponente, idLineaInsumo, CostoTotal, PagoAnual, CostoPorLinea)"
        " VALUES (1, :p, 3, 1, '11001', '02', '99', 'L3', 5000, 500, 1)",
        {{"p", ProyectoNorte}});
    Sql(bd.con(),
        "INSERT INTO InfoOPEX (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, Codigo, ValorAnual,"
        " CostoPorLinea) VALUES (1, :p, 3, 1, '11001', 'SIN_CUENTA', 700, 1)",
        {{"p", ProyectoNorte}});
    const CostosRed r = Generar(NivelCostosRed::Componentes);
    // The 5000 and 500 of the unnamed subcomponent and the 700 of the unknown account are not
    // counted.
    EXPECT_DOUBLE_EQ(r.totalInversion, 3700000);
    EXPECT_DOUBLE_EQ(r.totalAnualidad, 800000);
    ASSERT_EQ(r.advertencias.size(), 2);
    EXPECT_TRUE(r.advertencias[0].contains(QStringLiteral("Subcomponentes"))) << r.advertencias[0].toStdString();
    EXPECT_TRUE(r.advertencias[1].contains(QStringLiteral("SIN_CUENTA"))) << r.advertencias[1].toStdString();
}

// Descripcion is cut to its first 50 characters; NombreLineaInsumo keeps the full name.
TEST_F(CostosRedTest, DescripcionLargaSeCortaA50)
{
    const QString larga = QStringLiteral("Equipos de conmutación digital con etapa de abonados remota y control");
    Sql(bd.con(), "UPDATE LineasInsumos SET Descripcion = :d WHERE IdLineaInsumo = 'L3'", {{"d", larga}});
    const CostosRed r = Generar(NivelCostosRed::Elementos);
    // At element level L3 is the fourth of six rows.
    ASSERT_EQ(r.filas.size(), 6u);
    EXPECT_EQ(r.filas[3].Descripcion, larga.left(50));
    EXPECT_EQ(r.filas[3].NombreLineaInsumo, larga);
}

// With every cost at zero no row is kept, so there is no CAPITAL section, but the "Total  Red"
// line, with its two spaces, still prints.
TEST_F(CostosRedTest, EscenarioSinCostosDaInformeVacio)
{
    Sql(bd.con(), "UPDATE InfoCA SET CostoTotal = 0");
    Sql(bd.con(), "UPDATE InfoOPEX SET ValorAnual = 0");
    const CostosRed r = Generar(NivelCostosRed::Componentes);
    EXPECT_TRUE(r.filas.empty());
    EXPECT_TRUE(r.Porciones().empty());
    EXPECT_DOUBLE_EQ(r.totalInversion, 0);
    const QStringList t = Textos(PrepararCostosRed(r, Regional::Espanol()));
    EXPECT_FALSE(t.contains(QStringLiteral("CAPITAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total  Red")));
}

// Checks the labels of the component report and, in sequence, the printed figures of a capital
// row, an operating row and the grand total.
TEST_F(CostosRedTest, ReportePorComponentes)
{
    const CostosRed r = Generar(NivelCostosRed::Componentes);
    const QStringList t = Textos(PrepararCostosRed(r, Regional::Espanol()));
    const std::string todo = t.join(u'|').toStdString();
    for (const char* texto : {"Costo de Red", "Componentes", "Escenario Tres", "Fecha:", "Proyecto:", "Proyecto Norte",
             "Versión", "DARV-V2.0", "Valor Inversión", "Anualidad", "Costo Por Línea", "CAPITAL",
             "COSTOS DE OPERACION", "Total CAPITAL", "Total COSTOS DE OPERACION", "Total  Red", "Parámetros",
             "WACC (%):", "Horizonte de Proyección (años):", "Cantidad de Abonados;",
             "Tasa de Cambio (pesos):", "Tarifa Impuesto de Renta (%):", "Tráfico base (Erlangs):"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(texto))) << texto << "\n" << todo;
    const auto hay = [&t](const QStringList& s) { return Seguidos(t, s); };
    // "$#,#" and "##0.##%": 1.700.000 is 45,95 % of the investment, 31,88 % of both other totals.
    EXPECT_TRUE(hay({"Planta Externa", "$1.700.000", "45,95%", "$255.000", "31,88%", "$26", "31,88%"})) << todo;
    // An operating row prints no investment and no investment share.
    EXPECT_TRUE(hay({"Mantenimiento Conmutación", "$100.000", "12,5%", "$10", "12,5%"})) << todo;
    EXPECT_TRUE(hay({"Total  Red", "$3.700.000", "100%", "$800.000", "100%", "$80", "100%"})) << todo;
    // The parameter lines with their printf formats ("%f" and "%m" take two and no decimals, padded
    // to their width); the traffic mode 1 by its description.
    const auto despues = [&t](const char* etiqueta) {
        // Returns the trimmed item after the label, or an empty string when the label is missing
        // or comes last.
        const int i = t.indexOf(QString::fromUtf8(etiqueta));
        return i >= 0 && i + 1 < t.size() ? t[i + 1].trimmed() : QString();
    };
    EXPECT_EQ(despues("WACC (%):"), QStringLiteral("12,50"));
    EXPECT_EQ(despues("Horizonte de Proyección (años):"), QStringLiteral("10"));
    EXPECT_EQ(despues("Cantidad de Abonados;"), QStringLiteral("0"));
    // 2950.5 is printed with no decimals as "$2.951".
    EXPECT_EQ(despues("Tasa de Cambio (pesos):"), QStringLiteral("$2.951"));
    EXPECT_EQ(despues("Tarifa Impuesto de Renta (%):"), QStringLiteral("33,00"));
    EXPECT_EQ(despues("Tráfico base (Erlangs):"), QStringLiteral("4,50"));
    EXPECT_EQ(r.parametros.Servicios, QStringLiteral("TPBCL"));
    EXPECT_TRUE(t.contains(r.parametros.Servicios)) << todo;
}

// The figures are the last run's: the line names the mode that run recorded, whatever the parameters
// say now, and says so when no run recorded one.
TEST_F(CostosRedTest, LaLineaDeServiciosNombraElModoDelCalculo)
{
    struct Caso {
        QVariant calculado, parametros;
        const char* linea;
    } casos[] = {{2, 1, "TPBCL + IX"}, {1, 4, "TPBCL"}, {4, 2, "TPBCL + IX + ISP"},
        {QVariant(), 2, "Modo de tráfico no registrado: calcule de nuevo el escenario"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        // Each case overwrites both modes before generating, so no case depends on the one before
        // it.
        prueba::ModosEscenario3(bd.con(), c.calculado, c.parametros);
        const CostosRed r = Generar(NivelCostosRed::Subcomponentes);
        EXPECT_EQ(r.parametros.Servicios, QString::fromUtf8(c.linea));
        // The same text reaches the printed report, not just the data.
        EXPECT_TRUE(Textos(PrepararCostosRed(r, Regional::Espanol())).contains(QString::fromUtf8(c.linea)));
    }
}

// The subcomponent report prints "WACC:" and no subscriber line; the element report is titled
// "Costo de la Red".
TEST_F(CostosRedTest, ReportesPorSubcomponenteYElemento)
{
    const QStringList sub = Textos(PrepararCostosRed(Generar(NivelCostosRed::Subcomponentes), Regional::Espanol()));
    const std::string todoSub = sub.join(u'|').toStdString();
    const auto haySub = [&sub](const QStringList& s) { return Seguidos(sub, s); };
    EXPECT_TRUE(sub.contains(QStringLiteral("Subcomponentes"))) << todoSub;
    EXPECT_TRUE(sub.contains(QStringLiteral("WACC:"))) << todoSub;
    EXPECT_FALSE(sub.contains(QStringLiteral("Cantidad de Abonados;"))) << todoSub;
    // Component 01 with its two subcomponents and its footer: 1.500.000 + 200.000.
    EXPECT_TRUE(haySub({"Planta Externa", "Red Primaria"})) << todoSub;
    // The component footer sums its subcomponents: 1.500.000 + 200.000 = 1.700.000.
    EXPECT_TRUE(haySub({"Total Planta Externa", "$1.700.000", "45,95%", "$255.000", "31,88%", "$26", "31,88%"}))
        << todoSub;
    // The operating group prints no component header or footer ("0").
    EXPECT_FALSE(sub.contains(QStringLiteral("Total "))) << todoSub;

    const QStringList elem = Textos(PrepararCostosRed(Generar(NivelCostosRed::Elementos), Regional::Espanol()));
    const std::string todoElem = elem.join(u'|').toStdString();
    const auto hayElem = [&elem](const QStringList& s) { return Seguidos(elem, s); };
    EXPECT_TRUE(elem.contains(QStringLiteral("Costo de la Red"))) << todoElem;
    EXPECT_TRUE(elem.contains(QStringLiteral("Elementos"))) << todoElem;
    // Subcomponent 01/01: its two lines, then its footer's sums.
    EXPECT_TRUE(hayElem(
        {"Red Primaria", "Cable primario", "$1.000.000", "27,03%", "$150.000", "18,75%", "$15", "18,75%", "Ductos"}))
        << todoElem;
    // Footer of subcomponent 01/01: 1.500.000 is 40,54 %, 225.000 is 28,125 rounded to 28,13 %,
    // and 22,5 per line prints as "$23".
    EXPECT_TRUE(hayElem({"$1.500.000", "40,54%", "$225.000", "28,13%", "$23", "28,13%"})) << todoElem;
}

TEST_F(CostosRedTest, UnaSumaEnCeroNoImprimeSignosSueltos)
{
    // The operating group has no investment: its footer prints no "$" and no "0%" for it.
    const informe::Documento doc = PrepararCostosRed(Generar(NivelCostosRed::Componentes), Regional::Espanol());
    const QStringList t = Textos(doc);
    const std::string todo = t.join(u'|').toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("$"))) << todo;
    EXPECT_FALSE(t.contains(QStringLiteral("0%"))) << todo;
    // 100.000 + 45.000 = 145.000 for the operating group's annuity.
    EXPECT_TRUE(Seguidos(t, {"Total COSTOS DE OPERACION", "$145.000"})) << todo;
    // A scenario without costs: the totals print nothing rather than "$" and "0%".
    Sql(bd.con(), "UPDATE InfoCA SET CostoTotal = 0");
    Sql(bd.con(), "UPDATE InfoOPEX SET ValorAnual = 0");
    const QStringList vacio = Textos(PrepararCostosRed(Generar(NivelCostosRed::Componentes), Regional::Espanol()));
    EXPECT_FALSE(vacio.contains(QStringLiteral("$"))) << vacio.join(u'|').toStdString();
    EXPECT_FALSE(vacio.contains(QStringLiteral("0%"))) << vacio.join(u'|').toStdString();
}

TEST_F(CostosRedTest, NombreDeEscenarioLargoSeParteEnPalabras)
{
    // Thirty words, far wider than the header item, so the name must be cut.
    QStringList palabras;
    for (int i = 1; i <= 30; ++i)
        palabras << QStringLiteral("Alternativa%1").arg(i);
    const QString largo = palabras.join(u' ');
    Sql(bd.con(), "UPDATE Escenarios SET Nombre = :n WHERE IdProyecto = :p AND IdEscenario = 3",
        {{"n", largo}, {"p", ProyectoNorte}});
    for (NivelCostosRed nivel : {NivelCostosRed::Componentes, NivelCostosRed::Elementos}) {
        const informe::Documento doc = PrepararCostosRed(Generar(nivel), Regional::Espanol());
        // Keeps the last page-header item of the first page whose text starts with the first word
        // and a space.
        const informe::Item* nombre = nullptr;
        for (const informe::Franja& f : doc.paginas[0].franjas)
            if (f.tipo == informe::TipoFranja::EncabezadoPagina)
                for (const informe::Item& it : f.items)
                    if (it.texto.startsWith(QStringLiteral("Alternativa1 ")))
                        nombre = &it;
        ASSERT_NE(nombre, nullptr);
        const QStringList lineas = nombre->texto.split(u'\n');
        // The name takes exactly two lines.
        ASSERT_EQ(lineas.size(), 2) << nombre->texto.toStdString();
        informe::Letra letra;
        letra.negrita = true;
        letra.puntos = 11;
        for (const QString& l : lineas)
            EXPECT_LE(informe::AnchoTextoMm(l, letra), nombre->rect.width() + 1e-9) << l.toStdString();
        // Whole words only, in order, then the mark of the cut.
        EXPECT_TRUE(lineas[1].endsWith(QStringLiteral("…")));
        // Drops the ellipsis; what is left, followed by a space, must begin the full name, so no
        // word was cut in half.
        const QString mostrado = lineas.join(u' ').chopped(1);
        EXPECT_TRUE(largo.startsWith(mostrado + u' ')) << mostrado.toStdString();
    }
}

TEST_F(CostosRedTest, LaHojaMuestraCadaTotalEntero)
{
    // Amounts of tens of thousands of millions, as a whole network costs.
    Sql(bd.con(), "UPDATE InfoCA SET CostoTotal = CostoTotal * 12500, PagoAnual = PagoAnual * 12500");
    const informe::Documento doc = PrepararCostosRed(Generar(NivelCostosRed::Componentes), Regional::Espanol());
    QTemporaryDir dir;
    const QString ruta
        = informe::Exportar(doc, dir.filePath(QStringLiteral("CostoRed.xls")), informe::FormatoSalida::Hoja).value(0);
    const Libro libro = AbrirLibro(ruta);
    const Hoja& h = libro.activa();
    bool total = false;
    for (const FilaHoja& fila : h.filas())
        for (const auto& [col, c] : fila.celdas) {
            if (c.tipo != TipoCelda::Numero)
                continue;
            const QString mostrado = TextoCelda(c, libro.formatoDe(c.formato));
            EXPECT_FALSE(mostrado.isEmpty()) << "a zero is shown, not left blank";
            ASSERT_TRUE(h.anchos.count(col));
            // Each numeric column is at least one character wider than the longest text shown in
            // it.
            EXPECT_GE(h.anchos.at(col), mostrado.size() + 1) << mostrado.toStdString();
            total |= c.numero == 46250000000.0; // 3.700.000 × 12.500
        }
    EXPECT_TRUE(total);
    // Without soffice the checks on the workbook have still run; only the conversion to CSV is
    // skipped.
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    const QString csv = prueba::ConvertirConSoffice(ruta, prueba::FiltroCsvSoffice(1), "csv", dir.path());
    ASSERT_FALSE(csv.isEmpty());
    const QString texto = QString::fromUtf8(prueba::Contenido(csv));
    // A spreadsheet shows "###" when a number does not fit its column, so none may appear.
    EXPECT_FALSE(texto.contains(QStringLiteral("###"))) << texto.toStdString();
    // Either thousands separator is accepted, since the conversion may use another locale.
    EXPECT_TRUE(texto.contains(QStringLiteral("46,250,000,000")) || texto.contains(QStringLiteral("46.250.000.000")))
        << texto.toStdString();
}

} // namespace
} // namespace peln
