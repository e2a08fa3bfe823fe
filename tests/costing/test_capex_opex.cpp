// The capital-cost and operating-cost steps on a small scenario: the company
// size, the management lines, the investment totals, the support assets, the
// capital cost lines with their annual payment, the spectrum fee, the operating
// accounts and the interconnection accounts, run through the step chains.

#include "BaseDatosPrueba.h"
#include "FixturaCosteo.h"
#include "InteraccionGuionada.h"
#include "costing/PasosCapexOpex.h"
#include "data/Consulta.h"
#include "model/Corrida.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Seeds three size classes keyed by subscriber threshold; both the size tests and the CapexOpex
// fixture use them, and the fixture's 4,000 subscribers fall in MED.
void Tamanos(Conexion& con)
{
    for (const auto& [abonados, tamano] :
        std::vector<std::pair<int, const char*>>{{1000, "PEQ"}, {5000, "MED"}, {20000, "GRA"}})
        Insertar(con, "TamanosEmpr", {{"CantAbonados", abonados}, {"Tamano", tamano}});
}

// One size case: a subscriber count and the class code expected for it.
struct CasoTamano {
    double abonados;
    const char* tamano;
};

class TamanoEmpresa : public ::testing::TestWithParam<CasoTamano> { };

// Thresholds 1000 PEQ, 5000 MED, 20000 GRA: the least threshold not below the count.
TEST_P(TamanoEmpresa, PorEscala)
{
    // Each case builds its own database, so the three class rows never pile up across cases.
    BaseDatosPrueba bd;
    Tamanos(bd.con());
    TDatos datos(bd.con());
    EXPECT_EQ(datos.TamanoEmpresa(GetParam().abonados), GetParam().tamano);
}

// Cases sit on and just past each threshold; 20001 is above the largest threshold and still gets
// GRA, the same fallback as an empty table.
INSTANTIATE_TEST_SUITE_P(Umbrales, TamanoEmpresa,
    ::testing::Values(CasoTamano{0, "PEQ"}, CasoTamano{1000, "PEQ"}, CasoTamano{1001, "MED"}, CasoTamano{5000, "MED"},
        CasoTamano{20000, "GRA"}, CasoTamano{20001, "GRA"}));

// With no TamanosEmpr rows at all, any count comes out GRA.
TEST(TamanoEmpresaSinClases, EsGrande)
{
    BaseDatosPrueba bd;
    TDatos datos(bd.con());
    EXPECT_EQ(datos.TamanoEmpresa(10), "GRA");
    // A class with an empty code counts as none.
    Insertar(bd.con(), "TamanosEmpr", {{"CantAbonados", 100}});
    // The new row has threshold 100 but no Tamano, so 10 is below it and still gets GRA.
    EXPECT_EQ(datos.TamanoEmpresa(10), "GRA");
}

// A scenario of 4,000 subscribers (MED) with lines of outside plant, switching (one of them
// interconnection, "50") and transmission, two LS exchanges of one supplier and an RSU.
class CapexOpex : public ::testing::Test {
protected:
    // Scenario key (1, 1); ConClave, the step calls and the run all use it.
    const ClaveEscenario c = Escenario(1, 1);

    void SetUp() override
    {
        // WACC 10 over horizon 10 gives K = 6.1445671; FactorLE 1.5 stretches the management link
        // distance; utilization 80 becomes 0.8 and divides the fibre cost; a wage of 1 keeps the
        // spectrum fee at 24,000.
        CrearEscenario(con(), c,
            {{"WACC", 10}, {"HorizonteProyeccion", 10}, {"DiasEntreFacturacionYRecaudo", 0}, {"TarifaImpuestoRenta", 0},
                {"PorcCrecimientoGeometricoAnual", 0}, {"FactorLE", 1.5}, {"FactorUtilizacionCableGestion", 80},
                {"SalarioMinimoLegalVigente", 1}, {"ModoTrafico", 1}});
        // Marks the scenario's modules with load states before the run reads them.
        FijarModulos(con());
        // Enables algorithms 59, 71 and 81 for the scenario; EspectroPorBanda shows that without
        // 59 no spectrum lines come.
        for (int a : {59, 71, 81})
            Insertar(con(), "Algoritmos",
                {{"IdVersion", 1}, {"IdProyecto", 1}, {"IdEscenario", 1}, {"IdAlgoritmo", QString::number(a)}});
        Tamanos(con());
        // The 1,935 already in buildings is subtracted from the 10 % buildings support: 8,000 -
        // 1,935 = 6,065.
        Insertar(con(), "InfoRED", ConClave(c, {{"CantAbonadosEnServicio", 4000}, {"InversionEdificiosCX", 1935}}));
        // z 1 is the city factor in the spectrum fee.
        Insertar(con(), "Ciudades", {{"CodCiudad", "11001"}, {"z", 1}});

        // Exchanges 10 plane units apart: sqrt((30^2 + 10^2) / 10) = 10.
        central(1, "LS", 3000, "1000", "2000", 4, 100);
        // Exchange 2 has no trunk E1s, so exchange 1's 100 is the whole 100 in the interconnection
        // share 0.5 x 10 / 100.
        central(2, "LS", 1000, "1030", "2010", 0, 0);
        // The RSU passes a null link count and gets no management link.
        central(3, "RSU", 500, "1100", "2100", QVariant(), 0);
        // Management items of supplier 7, whose two LS exchanges form the one management group.
        Insertar(con(), "EspecGESTION",
            {{"idComponente", "04"}, {"idProveedor", 7}, {"idItemSistemaGestionCX", "SG1"},
                {"idItemEstacionTrabajoCX", "ET1"}, {"idItemSoftwareAdicCX", "SWG"}});
        // The management links in 04/31 are costed with fibre FIB and installation INSF.
        Insertar(con(), "EspecTX",
            {{"idComponente", "04"}, {"idSubcomponente", "31"}, {"idItemInsumo", "FIB"},
                {"idItemInstalacion", "INSF"}});
        for (const auto& [item, precio] : std::vector<std::pair<const char*, double>>{
                 {"SG1", 1000}, {"ET1", 200}, {"SWG", 300}, {"FIB", 10}, {"INSF", 2}})
            Precio(con(), item, precio);

        // Lines of the earlier steps.
        linea("01", "02", "CAB", 10000);
        linea("02", "11", "CXE", 50000);
        // The interconnection line: left out of InversionTotalCX (50,000) but still given a
        // capital cost line.
        linea("02", "50", "CXTROIX", 5000);
        linea("03", "21", "TXE", 20000);
        // The subcomponents the lines use are among the fixed rows of every database.
        for (const auto& [comp, sub] : std::vector<std::pair<const char*, const char*>>{{"01", "02"}, {"02", "11"},
                 {"02", "50"}, {"03", "21"}, {"04", "31"}, {"04", "32"}, {"04", "33"}, {"05", "41"}, {"05", "42"}})
            EXPECT_EQ(Consulta::Valor(con(),
                          "SELECT COUNT(*) FROM Subcomponentes WHERE IdComponente = :c AND IdSubComponente = :s",
                          {{"c", comp}, {"s", sub}})
                          .toInt(),
                1);
        // Input lines: depreciable over 10 years, support over 20.
        for (const auto& [lineaInsumo, vida] : std::vector<std::pair<const char*, int>>{
                 {"L-PE", 10}, {"L-CX", 10}, {"L-TX", 10}, {"L-GE", 10}, {"L-SO", 20}})
            Insertar(con(), "LineasInsumos",
                {{"IdLineaInsumo", lineaInsumo}, {"EsDepreciable", 1}, {"VidaUtil", vida}, {"EsSensibleAlTrafico", 0}});
        // Items take their input line and so its life: 10 years for network and management, 20 for
        // the EDI and COM support items.
        for (const auto& [item, lineaInsumo] : std::vector<std::pair<const char*, const char*>>{{"CAB", "L-PE"},
                 {"CXE", "L-CX"}, {"TXE", "L-TX"}, {"SG1", "L-GE"}, {"ET1", "L-GE"}, {"SWG", "L-GE"}, {"FIB", "L-GE"},
                 {"INSF", "L-GE"}, {"EDI", "L-SO"}, {"COM", "L-SO"}})
            Insertar(con(), "Items", {{"idItem", item}, {"idLineaInsumo", lineaInsumo}});
        // CXTROIX already exists among the fixed rows; giving it L-CX puts its 02/50 line on a
        // 10-year life.
        Consulta::Ejecutar(con(), "UPDATE Items SET idLineaInsumo = 'L-CX' WHERE idItem = 'CXTROIX'");
        // Tying USO-ESPECTRO to account ESPECTRO is what brings the fee into InfoOPEX under that
        // code.
        Consulta::Ejecutar(con(), "UPDATE Items SET Cuenta = 'ESPECTRO' WHERE idItem = 'USO-ESPECTRO'");

        // Support assets valued as a percentage of the network total R: buildings 10 %, computers
        // 5 % (next line).
        Insertar(con(), "EspecSOPORTE", {{"idSoporte", "AF-EDI"}, {"IdItem", "EDI"}, {"PorcValoracionMed", 10}});
        Insertar(con(), "EspecSOPORTE", {{"idSoporte", "AF-COM"}, {"IdItem", "COM"}, {"PorcValoracionMed", 5}});
        // One radio band of 100 below 3000: 100 x 240 x 1 x z 1 = 24,000.
        Insertar(con(), "BandasInalam",
            {{"IdVersion", 1}, {"IdProyecto", 1}, {"IdEscenario", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"},
                {"FrecuenciaInferior", 1900}, {"FrecuenciaSuperior", 2000}});

        // The chart: maintenance of class "O" on an investment, payroll of class "A" on subscribers.
        cuenta("MANT_CX", "O", 2);
        // 5 % of the management total 1,935 gives 96.75.
        cuenta("MANT_GE", "O", 5);
        cuenta("NOM_ADM", "A", 3);
        cuenta("NOM_OPE", "A", 1);
        // ESPECTRO is inserted rather than updated, with OtrosOpex 1, so its base is the spectrum
        // line of 24,000.
        Insertar(
            con(), "Cuentas", {{"Codigo", "ESPECTRO"}, {"idClase", "A"}, {"OtrosOpex", 1}, {"idComponente", "01"}});

        // The interconnection step (not run here) left 10 E1s: share 0.5 x 10 / 100 + 0.5 x 0 = 0.05.
        datos.Interconexion().De({1, 1, 1}).TotalE1IX = 10;

        // Registers the capital and operating step chains on the run; calcular then runs them in
        // one go.
        RegistrarPasosCapexOpex(corrida);
    }

    Conexion& con() { return bd.con(); }

    // Static because it needs only the connection; the states are written for project 1, scenario
    // 1.
    static void FijarModulos(Conexion& con)
    {
        for (const auto& [m, e] : std::vector<std::pair<const char*, int>>{
                 {"PG", 1}, {"PE", 111111}, {"CX", 1}, {"TX", 1}, {"TR", 3}, {"CP", 7}, {"OP", 1}, {"AL", 1}})
            Insertar(
                con, "EscenarioModulos", {{"IdProyecto", 1}, {"IdEscenario", 1}, {"IdModulo", m}, {"EstadoCargue", e}});
    }

    // Latitude and longitude are plane coordinates passed as strings; enlaces may be null, as for
    // the RSU.
    void central(
        int id, const char* clase, int abonados, const char* lat, const char* lon, const QVariant& enlaces, int troncal)
    {
        Insertar(con(), "InfoCX",
            ConClave(c,
                {{"IdCentral", id}, {"ClaseCentral", clase}, {"IdProveedor", 7}, {"idEquipo", "SW1"},
                    {"CantAbonadosEnServicio", abonados}, {"Latitud", lat}, {"Longitud", lon}, {"Unidades", "BCPM"},
                    {"E1EnlacesConexion", enlaces}, {"E1TotalesEtapaTroncal", troncal}}));
    }

    // Writes one earlier-step line with quantity 1, unit cost equal to total, utilization 1 and
    // origin CX.
    void linea(const char* comp, const char* sub, const char* item, double costo)
    {
        Insertar(con(), "InfoINSUMOS",
            ConClave(c,
                {{"idComponente", comp}, {"idSubcomponente", sub}, {"idOrigen", "CX"}, {"idItem", item},
                    {"Cantidad", 1}, {"CostoUnit", costo}, {"CostoTotal", costo}, {"FactorUtilizacion", 1}}));
    }

    // Updates an existing account row only; a code not in Cuentas changes nothing.
    void cuenta(const char* codigo, const char* clase, double factorMed)
    {
        Consulta::Ejecutar(con(), "UPDATE Cuentas SET idClase = :c, FactorCostoMed = :f WHERE Codigo = :k",
            {{"c", clase}, {"f", factorMed}, {"k", codigo}});
    }

    QVariant valor(const QString& sql, const ParametrosSql& p = {}) { return Consulta::Valor(con(), sql, p); }

    // The column name is spliced into the SQL, so only literal column names are passed.
    double ca(const char* comp, const char* sub, const char* columna)
    {
        return valor(QString("SELECT %1 FROM InfoCA WHERE idComponente = :c AND idSubcomponente = :s").arg(columna),
            {{"c", comp}, {"s", sub}})
            .toDouble();
    }

    double opex(const char* codigo, const char* columna)
    {
        return valor(QString("SELECT %1 FROM InfoOPEX WHERE Codigo = :c").arg(columna), {{"c", codigo}}).toDouble();
    }

    double insumos(const char* comp, const char* sub)
    {
        return valor("SELECT SUM(CostoTotal) FROM InfoINSUMOS WHERE idComponente = :c AND idSubcomponente = :s",
            {{"c", comp}, {"s", sub}})
            .toDouble();
    }

    // Clears the state flag of every scenario before each run; UnaSegundaCorrida calls this twice
    // in a row.
    ResultadoCorrida calcular()
    {
        Consulta::Ejecutar(con(), "UPDATE Escenarios SET Estado = :f", {{"f", false}});
        return corrida.RunOneEscenario(1, 1);
    }

    // Members initialize in declaration order, so bd must stay above datos and corrida, which take
    // bd.con().
    BaseDatosPrueba bd;
    TDatos datos{bd.con()};
    InteraccionGuionada interaccion;
    Corrida corrida{bd.con(), datos, interaccion};
};

TEST_F(CapexOpex, EscenarioCompleto)
{
    // Stops the test on failure and prints the run's last error.
    ASSERT_EQ(calcular(), ResultadoCorrida::Calculado) << corrida.UltimoError().toStdString();

    // Management: one group of the two LS exchanges; one platform, workstation and software.
    EXPECT_EQ(valor("SELECT Cantidad FROM InfoGestionCXTX WHERE IdProveedor = 7 AND IdEquipo = 'SW1'").toInt(), 2);
    // Only one management group row, for supplier 7 with equipment SW1.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoGestionCXTX").toInt(), 1);
    EXPECT_EQ(insumos("04", "32"), 1200); // 1000 + 200
    EXPECT_EQ(insumos("04", "33"), 300);
    // The centre is exchange 1 (3,000 subscribers); one link to exchange 2 (the RSU gets none):
    // 10 x FactorLE 1.5 = 15; fibre 2 x 15 = 30 at 10 / 0.8 = 375, installation 30 x 2 = 60.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoGestionEnlac").toInt(), 1);
    // Route 1 from centre 1 reaches point 2, the other LS exchange.
    EXPECT_EQ(valor("SELECT IdPuntoGestion FROM InfoGestionEnlac WHERE IdCentroGestion = 1 AND idRuta = 1").toInt(), 2);
    EXPECT_NEAR(valor("SELECT DistanciaEnrutamiento FROM InfoGestionEnlac").toDouble(), 15, 1e-9);
    // 30 fibre at 10 divided by utilization 0.8: 300 / 0.8 = 375.
    EXPECT_EQ(valor("SELECT CostoTotal FROM InfoINSUMOS WHERE idItem = 'FIB'").toDouble(), 375);
    EXPECT_EQ(valor("SELECT Cantidad FROM InfoINSUMOS WHERE idItem = 'FIB'").toDouble(), 30);
    EXPECT_EQ(valor("SELECT FactorUtilizacion FROM InfoINSUMOS WHERE idItem = 'FIB'").toDouble(), 0.8);
    EXPECT_EQ(valor("SELECT CostoTotal FROM InfoINSUMOS WHERE idItem = 'INSF'").toDouble(), 60);
    // Management items carry origin GES.
    EXPECT_EQ(valor("SELECT idOrigen FROM InfoINSUMOS WHERE idItem = 'SG1'").toString(), "GES");

    // Totals without "50": PE 10,000, CX 50,000, TX 20,000, GE 375 + 60 + 1,200 + 300 = 1,935;
    // support R = 81,935 - 1,935 = 80,000: buildings 10 % - 1,935 = 6,065, computers 5 % = 4,000.
    const char* totales[]
        = {"InversionTotalPE", "InversionTotalCX", "InversionTotalTX", "InversionTotalGE", "InversionTotalSO"};
    // Buildings 6,065 plus computers 4,000 make the support total 10,065.
    const double esperados[] = {10000, 50000, 20000, 1935, 10065};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(valor(QString("SELECT %1 FROM InfoRED").arg(totales[i])).toDouble(), esperados[i]) << totales[i];
    EXPECT_EQ(valor("SELECT Tamano FROM InfoRED").toString(), "MED");
    // R leaves management out: 81,935 - 1,935 = 80,000.
    EXPECT_EQ(valor("SELECT InversionTotalRed FROM InfoSOPORTE").toDouble(), 80000);
    EXPECT_EQ(insumos("05", "41"), 6065);
    EXPECT_EQ(insumos("05", "42"), 4000);
    // Support lines carry origin SOP.
    EXPECT_EQ(valor("SELECT idOrigen FROM InfoINSUMOS WHERE idItem = 'EDI'").toString(), "SOP");

    // Capital cost lines: K = (1 - 1.1^-10) / 0.1 = 6.1445671; a 10-year line pays C / K.
    struct LineaCA {
        const char *comp, *sub;
        // pago is the annual payment; porLinea is pago over 4,000 subscribers at four decimals,
        // e.g. 1,627.4539 / 4,000 = 0.4069.
        double costo, pago, porLinea;
    };
    const LineaCA lineas[] = {
        {"01", "02", 10000, 1627.4539, 0.4069}, // 10,000 / 6.1445671; / 4,000 subscribers
        {"02", "11", 50000, 8137.2697, 2.0343},
        {"02", "50", 5000, 813.7270, 0.2034}, // interconnection lines reach InfoCA
        {"03", "21", 20000, 3254.9079, 0.8137},
        {"04", "31", 435, 70.7942, 0.0177},
        {"04", "32", 1200, 195.2945, 0.0488},
        {"04", "33", 300, 48.8236, 0.0122},
        // 20-year life over a 10-year horizon: s = 0.5, V = 6,065 x 0.5 / 1.1^10 = 1,169.1600,
        // P = (6,065 - 1,169.1600) / 6.1445671 = 796.7754
        {"05", "41", 6065, 796.7754, 0.1992},
        // V = 2,000 / 1.1^10 = 771.0866; P = 3,228.9134 / 6.1445671 = 525.4908
        {"05", "42", 4000, 525.4908, 0.1314},
    };
    // Nine lines: the four earlier ones, 04/31 to 04/33 and 05/41 to 05/42.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoCA").toInt(), 9);
    for (const LineaCA& l : lineas) {
        SCOPED_TRACE(std::string(l.comp) + "/" + l.sub);
        EXPECT_EQ(ca(l.comp, l.sub, "CostoTotal"), l.costo);
        EXPECT_NEAR(ca(l.comp, l.sub, "PagoAnual"), l.pago, 1e-9);
        EXPECT_NEAR(ca(l.comp, l.sub, "CostoPorLinea"), l.porLinea, 1e-9);
        // K depends only on WACC and horizon, so every line gets the same value whatever its life.
        EXPECT_NEAR(ca(l.comp, l.sub, "FactorK"), 6.1445671, 1e-7);
        EXPECT_EQ(ca(l.comp, l.sub, "CantAbonados"), 4000);
    }
    // Salvage share (20 - 10) / 20 = 50 %.
    EXPECT_EQ(ca("05", "41", "PorcValorSalvamento"), 50);
    // A life equal to the horizon leaves no salvage.
    EXPECT_EQ(ca("01", "02", "PorcValorSalvamento"), 0);

    // Spectrum fee: one line, charged to its account and valued without a size factor.
    EXPECT_EQ(valor("SELECT CostoTotal FROM InfoOTROSOPEX WHERE idItem = 'USO-ESPECTRO'").toDouble(), 24000);
    // The fee line is tagged PEOPX.
    EXPECT_EQ(valor("SELECT idOrigen FROM InfoOTROSOPEX WHERE idItem = 'USO-ESPECTRO'").toString(), "PEOPX");
    EXPECT_EQ(opex("ESPECTRO", "Base"), 24000);
    EXPECT_EQ(opex("ESPECTRO", "ValorAnual"), 24000);
    // 24,000 / 4,000 = 6.
    EXPECT_EQ(opex("ESPECTRO", "CostoPorLinea"), 6);
    EXPECT_EQ(opex("ESPECTRO", "OtrosOpex"), 1);

    // Accounts, size MED: MANT_CX 2 % of 50,000; MANT_GE 5 % of 1,935; NOM_ADM 3 x 4,000; NOM_OPE 1 x 4,000.
    EXPECT_EQ(opex("MANT_CX", "FactorAplicado"), 0.02);
    // 2 % of 50,000, the switching total without the 02/50 line.
    EXPECT_EQ(opex("MANT_CX", "ValorAnual"), 1000);
    EXPECT_EQ(opex("MANT_CX", "CostoPorLinea"), 0.25);
    EXPECT_EQ(opex("MANT_GE", "ValorAnual"), 96.75);
    // Per-line values are kept to four decimals: 96.75 / 4,000 = 0.0241875 becomes 0.0242.
    EXPECT_EQ(opex("MANT_GE", "CostoPorLinea"), 0.0242); // 0.0241875
    EXPECT_EQ(opex("NOM_ADM", "Base"), 4000);
    // 3 x 4,000 subscribers.
    EXPECT_EQ(opex("NOM_ADM", "ValorAnual"), 12000);
    EXPECT_EQ(opex("NOM_OPE", "ValorAnual"), 4000);

    // Interconnection, from this run's accounts: share 0.05.
    EXPECT_EQ(opex("MANT_CX_IX", "ValorAnual"), 50);
    // 12,000 x 0.05.
    EXPECT_EQ(opex("NOM_ADM_IX", "ValorAnual"), 600);
    EXPECT_EQ(opex("NOM_OPE_IX", "ValorAnual"), 200);
    // 96.75 x 0.05.
    EXPECT_EQ(opex("MANT_GE_IX", "ValorAnual"), 4.8375);
    // 600 / 4,000.
    EXPECT_EQ(opex("NOM_ADM_IX", "CostoPorLinea"), 0.15);
    // Five accounts and four _IX copies; ESPECTRO gets no interconnection copy.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoOPEX").toInt(), 9);
}

TEST_F(CapexOpex, UnaSegundaCorridaDejaUnSoloJuegoDeResultados)
{
    ASSERT_EQ(calcular(), ResultadoCorrida::Calculado);
    ASSERT_EQ(calcular(), ResultadoCorrida::Calculado);
    // A second run replaces the first run's rows rather than adding to them.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoSOPORTE").toInt(), 1);
    // Seven lines: SG1, ET1, SWG, FIB, INSF, EDI and COM.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoINSUMOS WHERE idComponente IN ('04', '05')").toInt(), 7);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoOTROSOPEX").toInt(), 1);
    // Same total as the first run, so the stored 1,935 in buildings is not subtracted twice.
    EXPECT_EQ(valor("SELECT InversionTotalSO FROM InfoRED").toDouble(), 10065);
    EXPECT_EQ(opex("MANT_CX_IX", "ValorAnual"), 50);
}

TEST_F(CapexOpex, UnaComponenteSinLineasQuedaEnCero)
{
    // A total of an earlier run (say management, before a single-exchange run) does not survive.
    Consulta::Ejecutar(con(), "UPDATE InfoRED SET InversionTotalGE = 999, InversionTotalSO = 5");
    // Totalizing alone rewrites every component total from the current lines.
    datos.TotalizarInversionComponentes(c);
    EXPECT_EQ(valor("SELECT InversionTotalGE FROM InfoRED").toDouble(), 0);
    EXPECT_EQ(valor("SELECT InversionTotalSO FROM InfoRED").toDouble(), 0);
    // CX comes back from its 50,000 line, still without the 02/50 line.
    EXPECT_EQ(valor("SELECT InversionTotalCX FROM InfoRED").toDouble(), 50000);
}

TEST_F(CapexOpex, LasLineasSeSumanExactasYSinDistinguirMayusculas)
{
    // One capital cost line from items spelt in two cases. Exactly, 29 x 2,979,302,006.3885 is
    // 86,399,758,185.2665; added as reals, in any order, it comes to .2666 (.26657104).
    Consulta::Ejecutar(con(), "DELETE FROM InfoINSUMOS");
    // Alternating case: cab and CAB must end up on one line with one input line.
    for (int i = 0; i < 29; ++i)
        linea("01", "02", i % 2 == 0 ? "cab" : "CAB", 2979302006.3885);
    // An item not in Items adds nothing: the line count stays 1 and the total leaves out its 7.
    linea("01", "02", "NO-EXISTE", 7);
    // Parameters are taken before the capital cost lines are built.
    datos.TomarParametros(c);
    datos.CargarInfoCA(c);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoCA").toInt(), 1);
    EXPECT_EQ(ca("01", "02", "CostoTotal"), 86399758185.2665);
    // The lowercase items still find L-PE through CAB.
    EXPECT_EQ(valor("SELECT idLineaInsumo FROM InfoCA").toString(), "L-PE");
}

TEST_F(CapexOpex, UnWACCDeMenosCienDetieneLaCorrida)
{
    // At -100 % the base 1 + WACC is zero and K cannot be formed.
    Consulta::Ejecutar(con(), "UPDATE Parametros SET WACC = -100");
    EXPECT_EQ(calcular(), ResultadoCorrida::Fallido);
    EXPECT_TRUE(corrida.UltimoError().contains("WACC")) << corrida.UltimoError().toStdString();
    // Rolled back: nothing of this run stays.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoCA").toInt(), 0);
    // The scenario's state is left unset after the failure.
    EXPECT_FALSE(valor("SELECT Estado FROM Escenarios").toBool());
}

struct CasoFactura {
    double facturas; // CantFacturasMes, with 1,000 subscribers
    double impresion; // 0.1 x 50 % x F x 12 = 0.6 F
};

// Reuses the whole CapexOpex fixture and adds a billing case as parameter.
class Facturacion : public CapexOpex, public ::testing::WithParamInterface<CasoFactura> { };

// F above 1.2 x 1,000 becomes 1,000; 1,100 stays; 0 becomes 1,000.
TEST_P(Facturacion, AlgoritmoFacturacion)
{
    // 1,000 subscribers set the bound 1.2 x 1,000 = 1,200 on the invoice count.
    Consulta::Ejecutar(con(), "UPDATE InfoRED SET CantAbonadosEnServicio = 1000");
    // Only the 50 % share from these parameters appears in the expected amounts; the rates come
    // from the scenario's Facturacion row.
    Consulta::Ejecutar(con(),
        "UPDATE Parametros SET CantRegistrosHoraFac = 1000, CantRegistrosProcesadosFac = 5, "
        "PorcAplicableATercPrimHoja = 50, CostoProcesamientoDatosHoraFac = 100, CostoImpresionHoja = 1, "
        "CostoEntregaHoja = 1");
    // Enables algorithm 51, the billing one this test applies.
    Insertar(con(), "Algoritmos", {{"IdVersion", 1}, {"IdProyecto", 1}, {"IdEscenario", 1}, {"IdAlgoritmo", "51"}});
    Insertar(con(), "Facturacion",
        ConClave(c,
            {{"CantFacturasMes", GetParam().facturas}, {"CantRegistrosHora", 500}, {"CantRegistrosFactura", 2},
                {"CostoProcDatosHora", 30}, {"CostoImpresionHoja", 0.1}, {"CostoEntregaHoja", 0.2}}));
    // Algorithms are reloaded so the newly inserted 51 is seen.
    datos.CargarAlgoritmos(c);
    datos.AplicarAlgoritmoFacturacion(c);
    // Reads one billing item's cost in 04/34.
    const auto monto = [&](const char* item) {
        return valor("SELECT CostoTotal FROM InfoOTROSOPEX WHERE idComponente = '04' AND idSubcomponente = '34' "
                     "AND idItem = :i",
            {{"i", item}})
            .toDouble();
    };
    // Recovers the invoice count used: 660 / 0.6 = 1,100, 600 / 0.6 = 1,000.
    const double F = GetParam().impresion / 0.6;
    // 30 / 500 x 2 x 1,000 x 12 = 1,440.
    EXPECT_NEAR(monto("PROC-REG-FAC"), 30.0 / 500 * 2 * F * 12, 1e-9); // 1,440 at F = 1,000
    EXPECT_NEAR(monto("IMPR-PRIM-HOJA"), GetParam().impresion, 1e-9); // 600 at F = 1,000
    EXPECT_NEAR(monto("DISTRIB-FAC"), 0.2 * 0.5 * F * 12, 1e-9); // 1,200 at F = 1,000
    // Billing lines carry origin GES.
    EXPECT_EQ(valor("SELECT idOrigen FROM InfoOTROSOPEX WHERE idItem = 'DISTRIB-FAC'").toString(), "GES");
}

// 1,300 is above 1,200 and clamps to 1,000; 1,100 stays; 0 becomes 1,000.
INSTANTIATE_TEST_SUITE_P(
    Facturas, Facturacion, ::testing::Values(CasoFactura{1300, 600}, CasoFactura{1100, 660}, CasoFactura{0, 600}));

TEST_F(CapexOpex, EspectroPorBanda)
{
    // Drops the fixture's band so only the four below count.
    Consulta::Ejecutar(con(), "DELETE FROM BandasInalam");
    // The wage multiplies every fee: 100 x 240 x 1,000 x 1 = 24,000,000.
    Consulta::Ejecutar(con(), "UPDATE Parametros SET SalarioMinimoLegalVigente = 1000");
    for (const auto& [inferior, superior] :
        std::vector<std::pair<double, double>>{{3400, 3600}, {1900, 2000}, {2500, 2500}, {2600, 2400}})
        Insertar(con(), "BandasInalam",
            {{"IdVersion", 1}, {"IdProyecto", 1}, {"IdEscenario", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"},
                {"FrecuenciaInferior", inferior}, {"FrecuenciaSuperior", superior}});
    datos.CargarAlgoritmos(c);
    datos.AplicarAlgoritmoEspectro(c);
    // 200 x 140 x 1,000 x 1 and 100 x 240 x 1,000 x 1; equal or reversed edges give no line.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoOTROSOPEX").toInt(), 2);
    EXPECT_EQ(valor("SELECT SUM(CostoTotal) FROM InfoOTROSOPEX WHERE CostoTotal = 28000000").toDouble(), 28000000);
    EXPECT_EQ(valor("SELECT SUM(CostoTotal) FROM InfoOTROSOPEX WHERE CostoTotal = 24000000").toDouble(), 24000000);

    // Without algorithm 59 the earlier lines go and none come.
    Consulta::Ejecutar(con(), "DELETE FROM Algoritmos WHERE IdAlgoritmo = '59'");
    // Reloading after deleting 59 makes the step see it disabled.
    datos.CargarAlgoritmos(c);
    datos.AplicarAlgoritmoEspectro(c);
    // The step deletes its earlier lines even when it then adds none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoOTROSOPEX").toInt(), 0);
}

TEST_F(CapexOpex, UnicaCentralSinGestion)
{
    // Parameters first, as the management steps read them.
    datos.TomarParametros(c);
    // Clears earlier management rows before the single-exchange chain; with the true flag every
    // step then leaves nothing, though the fixture holds two LS exchanges.
    datos.BlanquearGestion(c);
    datos.CargarGestionCXTX(c, true);
    datos.CostearGestionCXTX(c, true);
    datos.CargarEnlacesGestion(c, true);
    datos.CostearEnlacesGestion(c, true);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoGestionCXTX").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoGestionEnlac").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM InfoINSUMOS WHERE idComponente = '04'").toInt(), 0);
}

} // namespace
