// The interconnection share of the operation and maintenance accounts: the
// weighing by company size, the ceiling, the operator's caps, the values kept
// between calls (traffic modes, scenarios, several runs in a row) and the four
// interconnection accounts.

#include "BaseDatosPrueba.h"
#include "FixturaCosteo.h"
#include "data/Consulta.h"
#include "model/Datos.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

class AOMIX : public ::testing::Test {
protected:
    const ClaveEscenario a = Escenario(1, 1);
    const ClaveEscenario b = Escenario(1, 2);

    void SetUp() override
    {
        for (const auto& [abonados, tamano] :
            std::vector<std::pair<int, const char*>>{{1000, "PEQ"}, {5000, "MED"}, {20000, "GRA"}})
            Insertar(con(), "TamanosEmpr", {{"CantAbonados", abonados}, {"Tamano", tamano}});
        for (const ClaveEscenario& c : {a, b}) {
            CrearEscenario(con(), c, {{"ModoTrafico", 1}});
            // Trunk stage of 300 E1s; 10 erlangs a year = 10 x 7140 x 12 = 856,800 minutes.
            Insertar(con(), "InfoCX",
                ConClave(c,
                    {{"IdCentral", 1}, {"E1EnlacesConexion", 4}, {"E1TotalesEtapaTroncal", 200}, {"TrafLocal", 6},
                        {"TrafSaliente", 4}}));
            Insertar(con(), "InfoCX",
                ConClave(c, {{"IdCentral", 2}, {"E1EnlacesConexion", 0}, {"E1TotalesEtapaTroncal", 100}}));
            // Without a connection count the exchange's trunk E1s do not count.
            Insertar(con(), "InfoCX", ConClave(c, {{"IdCentral", 3}, {"E1TotalesEtapaTroncal", 999}}));
            for (const auto& [cuenta, valor] : std::vector<std::pair<const char*, double>>{
                     {"MANT_CX", 1000000}, {"NOM_ADM", 400000}, {"NOM_OPE", 200000}, {"MANT_GE", 100000}})
                Insertar(con(), "InfoOPEX", ConClave(c, {{"Codigo", cuenta}, {"ValorAnual", valor}}));
            for (const char* ix : {"NOM_ADM_IX", "NOM_OPE_IX", "MANT_CX_IX", "MANT_GE_IX"})
                Insertar(con(), "InfoOPEX", ConClave(c, {{"Codigo", ix}, {"CostoPorLinea", 7}}));
            abonados(c, 30000);
        }
        // E1 ratio 60 / 300 = 0.2; minute ratio 85,680 / 856,800 = 0.1.
        interconexion(a, 60, 3570);
    }

    Conexion& con() { return bd.con(); }

    void abonados(const ClaveEscenario& c, int s)
    {
        Consulta::Ejecutar(con(), "DELETE FROM InfoRED WHERE IdEscenario = :e", {{"e", c.IdEscenario}});
        Insertar(con(), "InfoRED", ConClave(c, {{"CantAbonadosEnServicio", s}}));
    }

    // One route with `minutos` in and out every month: 12 x 2 x minutos a year.
    void interconexion(const ClaveEscenario& c, double e1, double minutos)
    {
        ValoresInterconexion& v = datos.Interconexion().De({c.IdVersion, c.IdProyecto, c.IdEscenario});
        v.TotalE1IX = e1;
        v.ListaRutas.clear();
        RutaIX r;
        r.IdOperadorOrigen = 1;
        r.IdLocalidadOrigen = "11001";
        r.IdCentralOrigen = "1";
        r.IdOperadorDestino = 2;
        r.IdLocalidadDestino = "11001";
        r.IdCentralDestino = "9";
        for (auto& mes : r.Trafmin)
            mes = {minutos, minutos};
        v.ListaRutas.push_back(r);
    }

    double monto(const ClaveEscenario& c, CuentaAOM k)
    {
        return datos.Interconexion().De({c.IdVersion, c.IdProyecto, c.IdEscenario}).MontosAOMIX[std::size_t(k)];
    }

    void parametro(const ClaveEscenario& c, const QString& columna, const QVariant& v)
    {
        Consulta::Ejecutar(con(), QString("UPDATE Parametros SET %1 = :v WHERE IdEscenario = :e").arg(columna),
            {{"v", v}, {"e", c.IdEscenario}});
    }

    void valorCuenta(const ClaveEscenario& c, const char* cuenta, double v)
    {
        Consulta::Ejecutar(con(), "UPDATE InfoOPEX SET ValorAnual = :v WHERE IdEscenario = :e AND Codigo = :c",
            {{"v", v}, {"e", c.IdEscenario}, {"c", cuenta}});
    }

    QVariant opex(const char* codigo, const char* columna)
    {
        return Consulta::Valor(con(),
            QString("SELECT %1 FROM InfoOPEX WHERE IdEscenario = 1 AND Codigo = :c").arg(columna), {{"c", codigo}});
    }

    BaseDatosPrueba bd;
    TDatos datos{bd.con()};
};

struct CasoParte {
    const char* nombre;
    int abonados; // the company size by TamanosEmpr
    double e1IX;
    QVariant tope, reemplazo; // FactorTopeAOMIX, FactorReemplazoAOMIX (empty: 80)
    double montoMantCX; // of MANT_CX 1,000,000
};

class ParteAOMIX : public AOMIX, public ::testing::WithParamInterface<CasoParte> { };

// E1 ratio = e1IX / 300; minute ratio 0.1; share = w x E1 ratio + (1 - w) x minute ratio.
const CasoParte kPartes[] = {
    // 30 E1 / 300 = 0.1 at w = 1: 1,000,000 x 0.1
    {"GrandeSoloE1", 30000, 30, {}, {}, 100000},
    // 20,000 subscribers is exactly the GRA threshold.
    {"UmbralInclusivo", 20000, 30, {}, {}, 100000},
    // w = 0: the minute ratio 0.1 alone, whatever the E1s.
    {"PequenaSoloMinutos", 500, 60, {}, {}, 100000},
    // w = 0.5: (0.2 + 0.1) / 2 = 0.15
    {"MedianaPromedio", 3000, 60, {}, {}, 150000},
    // 270 / 300 = 0.9 is above the empty ceiling 80 %: it becomes 0.8
    {"SobreElTope", 30000, 270, {}, {}, 800000},
    // 240 / 300 = 0.8 equals the ceiling and stays
    {"IgualAlTope", 30000, 240, {}, {}, 800000},
    // 0.6 above a ceiling of 50 % becomes the replacement 40 %
    {"TopeYReemplazoPropios", 30000, 180, 50, 40, 400000},
};

TEST_P(ParteAOMIX, PesoPorTamanoYTope)
{
    const CasoParte& c = GetParam();
    abonados(a, c.abonados);
    interconexion(a, c.e1IX, 3570);
    parametro(a, "FactorTopeAOMIX", c.tope);
    parametro(a, "FactorReemplazoAOMIX", c.reemplazo);
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), c.montoMantCX, 1e-6);
    // The same share applies to every account: NOM_ADM 400,000 x share.
    EXPECT_NEAR(monto(a, CuentaAOM::NOM_ADM), c.montoMantCX * 0.4, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParteAOMIX, ::testing::ValuesIn(kPartes), [](const auto& info) { return std::string(info.param.nombre); });

struct CasoTope {
    const char* nombre;
    double MOCXIX;
    QVariant tC, tI; // rates of the scenario's first InfoOPEX row
    double montoMantCX; // 100,000 before the cap
};

class TopeAOMIX : public AOMIX, public ::testing::WithParamInterface<CasoTope> { };

const CasoTope kTopes[] = {
    {"CostoCeroNoLimita", 0, {}, {}, 100000},
    {"CostoMenorReemplaza", 60000, {}, {}, 60000},
    {"CostoMayorNoCambia", 150000, {}, {}, 100000},
    // 60,000 x (1 + 0.1) / (1 - 0.2) = 82,500, still below 100,000
    {"CostoBrutoPorImpuestos", 60000, 10, 20, 82500},
    // A levy of 100 % makes every cost 0, so none caps.
    {"GravamenTotalAnulaLosTopes", 60000, 10, 100, 100000},
};

TEST_P(TopeAOMIX, CostosDelOperador)
{
    const CasoTope& c = GetParam();
    interconexion(a, 30, 3570); // share 0.1: MANT_CX 100,000
    Consulta::Ejecutar(con(), "UPDATE InfoOPEX SET TarifaContribuciones = :c, TarifaGravamenesIngreso = :i",
        {{"c", c.tC}, {"i", c.tI}});
    Insertar(con(), "AOMIX",
        {{"IdVersion", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"}, {"Loaded", 0}, {"MOCXIX", c.MOCXIX},
            {"MOGestionIX", 5000}});
    // A load not yet accepted does not count.
    Insertar(
        con(), "AOMIX", {{"IdVersion", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"}, {"Loaded", 1}, {"MOCXIX", 1}});
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), c.montoMantCX, 1e-6);
    // MANT_GE 100,000 x 0.1 = 10,000; its cost 5,000 (grossed up alike) caps it unless the levy is 100 %.
    const double gestion
        = c.tI.toDouble() == 100 ? 10000 : 5000 * (1 + c.tC.toDouble() / 100) / (1 - c.tI.toDouble() / 100);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_GE), gestion, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TopeAOMIX, ::testing::ValuesIn(kTopes), [](const auto& info) { return std::string(info.param.nombre); });

// Several accepted rows: the first is the least by the four costs in turn, an empty cost after any
// stated one, and a row with an empty Loaded flag is accepted; the same caps on both engines.
TEST_F(AOMIX, VariasFilasSeTomaLaPrimeraEnOrdenTotal)
{
    interconexion(a, 30, 3570); // share 0.1: MANT_CX 100,000, MANT_GE 10,000
    const Valores clave = {{"IdVersion", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"}};
    const auto fila = [&](const Valores& v) {
        Valores todo = clave;
        todo.insert(todo.end(), v.begin(), v.end());
        Insertar(con(), "AOMIX", todo);
    };
    fila({{"Loaded", 0}, {"MOCXIX", QVariant()}, {"MOGestionIX", 1000}});
    fila({{"Loaded", 0}, {"MOCXIX", 60000}, {"MOGestionIX", QVariant()}});
    fila({{"Loaded", QVariant()}, {"MOCXIX", 60000}, {"MOGestionIX", 5000}});
    datos.CalcularAOMIX(a);
    // The last row: 60,000 ties with the second, whose empty MOGestionIX goes after 5,000.
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 60000, 1e-6);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_GE), 5000, 1e-6);
}

TEST_F(AOMIX, UnaRutaConServiciosIXeISPCuentaSusMinutosUnaVez)
{
    abonados(a, 500); // PEQ: the minute ratio alone
    ValoresInterconexion& v = datos.Interconexion().De({1, 1, 1});
    RutaIX isp = v.ListaRutas.front();
    isp.Servicio = "ISP"; // the same ends, so the same TRH2 row
    v.ListaRutas.push_back(isp);
    datos.CalcularAOMIX(a);
    // 85,680 / 856,800 = 0.1 of 1,000,000; counted twice it would be 0.2.
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 100000, 1e-6);
}

TEST_F(AOMIX, SinCuentaMANT_GEElMontoEsCero)
{
    Consulta::Ejecutar(con(), "DELETE FROM InfoOPEX WHERE Codigo = 'MANT_GE'");
    datos.CalcularAOMIX(a);
    EXPECT_EQ(monto(a, CuentaAOM::MANT_GE), 0.0);
    EXPECT_NEAR(monto(a, CuentaAOM::NOM_OPE), 200000 * 0.2, 1e-6);
}

// The distribution's two runs and runs of other scenarios in between.
TEST_F(AOMIX, VariasCorridasSeguidas)
{
    // Run of A in mode 1: share 0.2, MANT_CX 1,000,000 -> 200,000.
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 200000, 1e-6);

    // Its accounts change (the OP step rebuilt them); a mode-2 run keeps the mode-1 values...
    valorCuenta(a, "MANT_CX", 3000000);
    Consulta::Ejecutar(con(), "UPDATE InfoCX SET E1TotalesEtapaTroncal = 50 WHERE IdEscenario = 1 AND IdCentral = 1");
    parametro(a, "ModoTrafico", 2);
    interconexion(a, 90, 3570); // ...with its own interconnection figures: 90 / 300 = 0.3
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 300000, 1e-6);

    // Scenario B, never run in mode 1, reads its own values although its mode is 2.
    parametro(b, "ModoTrafico", 2);
    valorCuenta(b, "MANT_CX", 500000);
    interconexion(b, 150, 0); // 150 / 300 = 0.5
    datos.CalcularAOMIX(b);
    EXPECT_NEAR(monto(b, CuentaAOM::MANT_CX), 250000, 1e-6);

    // A keeps its own: still 1,000,000 x 0.3.
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 300000, 1e-6);

    // The base is the scenario's, not the program's: another program reads the one A's mode-1 call stored.
    {
        TDatos otro(bd.con());
        ValoresInterconexion& v = otro.Interconexion().De({a.IdVersion, a.IdProyecto, a.IdEscenario});
        v.TotalE1IX = 90;
        otro.CalcularAOMIX(a);
        EXPECT_NEAR(v.MontosAOMIX[std::size_t(CuentaAOM::MANT_CX)], 300000, 1e-6);
        const std::optional<BaseAOMIX> base = otro.BaseAOMIXGuardada(a);
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(base->SumaE1Troncal, 300);
        EXPECT_EQ(base->MinutosAnualesCX, 856800);
        EXPECT_EQ(base->ValoresCuentasAOM[std::size_t(CuentaAOM::MANT_CX)], 1000000);
        EXPECT_FALSE(otro.BaseAOMIXGuardada(b).has_value()) << "a call in mode 2 stores no base";
    }

    // Back in mode 1, A reads its tables again: 90 / (50 + 100) = 0.6 of 3,000,000.
    parametro(a, "ModoTrafico", 1);
    datos.CalcularAOMIX(a);
    EXPECT_NEAR(monto(a, CuentaAOM::MANT_CX), 1800000, 1e-6);
}

TEST_F(AOMIX, CuentasDeInterconexion)
{
    Insertar(
        con(), "Impuestos", {{"CodCiudad", "11001"}, {"TarifaGravamenesIngreso", 20}, {"TarifaContribuciones", 10}});
    Consulta::Ejecutar(con(), "UPDATE Cuentas SET FactorCostoGran = 3, FactorCostoMed = 2 WHERE Codigo = 'MANT_CX_IX'");
    parametro(a, "WACC", 12);
    parametro(a, "DiasEntreFacturacionYRecaudo", 30);
    datos.CalcularAOMIX(a); // GRA, share 0.2
    datos.CalcularOpexIX(a);

    // 30,000 subscribers: MANT_CX_IX 200,000 / 30,000 = 6.6667 a line.
    EXPECT_NEAR(opex("MANT_CX_IX", "ValorAnual").toDouble(), 200000, 1e-4);
    EXPECT_NEAR(opex("MANT_CX_IX", "CostoPorLinea").toDouble(), 6.6667, 1e-4);
    EXPECT_EQ(opex("MANT_CX_IX", "idClase").toString(), "O");
    EXPECT_EQ(opex("MANT_CX_IX", "idComponente").toString(), "02");
    EXPECT_EQ(opex("MANT_CX_IX", "FactorCostoGran").toDouble(), 3);
    EXPECT_EQ(opex("MANT_CX_IX", "FactorCostoPeq").toDouble(), 0);
    EXPECT_TRUE(opex("MANT_CX_IX", "OtrosOpex").isNull());
    EXPECT_EQ(opex("MANT_CX_IX", "Tamano").toString(), "GRA");
    EXPECT_EQ(opex("MANT_CX_IX", "TarifaGravamenesIngreso").toDouble(), 20);
    EXPECT_EQ(opex("MANT_CX_IX", "WACC").toDouble(), 12);
    EXPECT_EQ(opex("MANT_CX_IX", "TasaDescuento").toDouble(), 12);
    EXPECT_EQ(opex("MANT_CX_IX", "DiasEntreFacturacionYRecaudo").toInt(), 30);
    // NOM_ADM 400,000 x 0.2; NOM_OPE 200,000 x 0.2; MANT_GE 100,000 x 0.2.
    EXPECT_NEAR(opex("NOM_ADM_IX", "ValorAnual").toDouble(), 80000, 1e-4);
    EXPECT_EQ(opex("NOM_ADM_IX", "idComponente").toString(), "NA");
    EXPECT_EQ(opex("NOM_ADM_IX", "idClase").toString(), "A");
    EXPECT_NEAR(opex("NOM_OPE_IX", "ValorAnual").toDouble(), 40000, 1e-4);
    EXPECT_NEAR(opex("MANT_GE_IX", "ValorAnual").toDouble(), 20000, 1e-4);
    EXPECT_EQ(opex("MANT_GE_IX", "idComponente").toString(), "04");
}

TEST_F(AOMIX, SinAbonadosNiFilaDeLaCuentaNoSeEscribe)
{
    abonados(a, 0); // PEQ: minute ratio 0.1
    Consulta::Ejecutar(con(), "DELETE FROM InfoOPEX WHERE Codigo = 'MANT_GE_IX'");
    datos.CalcularAOMIX(a);
    datos.CalcularOpexIX(a);
    EXPECT_NEAR(opex("MANT_CX_IX", "ValorAnual").toDouble(), 100000, 1e-4);
    // With no subscribers the cost per line stays as it was.
    EXPECT_EQ(opex("MANT_CX_IX", "CostoPorLinea").toDouble(), 7);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoOPEX WHERE Codigo = 'MANT_GE_IX'").toInt(), 0);
}

} // namespace
