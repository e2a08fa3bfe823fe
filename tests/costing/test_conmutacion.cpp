// The CX step: exchange load with its stage E1s and tandem routes, equipment
// dimensioning by class and catalogue, and the "02" cost lines.

#include "BaseDatosPrueba.h"
#include "FixturaCosteo.h"

#include "data/Consulta.h"
#include "model/Datos.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

QVariant CX(Conexion& con, int central, const QString& columna)
{
    return Consulta::Valor(con,
        QString("SELECT %1 FROM InfoCX WHERE IdProyecto = 1 AND IdEscenario = 1 AND IdCentral = :c").arg(columna),
        {{"c", central}});
}

int FilasCX(Conexion& con)
{
    return Consulta::Valor(con, "SELECT COUNT(*) FROM InfoCX WHERE IdProyecto = 1 AND IdEscenario = 1").toInt();
}

// The two exchanges of the switching fixture, a tandem route from 102 to 101, and 103 TS of supplier 8,
// which has no equivalent equipment.
class Conmutacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        DosCentrales(con(), clave, {{"TipoTecnologiaTX", "SDH"}});
        Central(con(), clave, 103, "TS", 8, 5000);
        InfoTR(con(), clave, 103, 50, 0, 50);
        Insertar(con(), "InfoRUTA",
            ConClave(clave,
                {{"idOperadorOrigen", 1}, {"IdCentralOrigen", 102}, {"IdOperadorDestino", 1}, {"IdCentralDestino", 101},
                    {"TipoRuta", "T"}, {"E1ruta", 3}}));
        Trafico(con(), clave, 102, 101, "TPBCL", 1);
        Trafico(con(), clave, 101, 102, QVariant(), 2); // an empty service is basic traffic
    }
    Conexion& con() { return bd.con(); }

    BaseDatosPrueba bd;
    ClaveEscenario clave = Escenario();
    TDatos datos{bd.con()};
};

TEST_F(Conmutacion, CargaUnaFilaPorCentralConSusE1DeEtapa)
{
    // A second equivalence of supplier 7 would duplicate the exchange's key: the lowest one counts.
    Insertar(con(), "CentralEquiv", {{"idProveedor", 7}, {"idProveedorEquiv", 75}, {"idEquipo", "SW2"}});
    datos.CargarInfoCX(clave);

    // 103's supplier has no CentralEquiv row: no switching row.
    EXPECT_EQ(FilasCX(con()), 2);
    EXPECT_EQ(CX(con(), 101, "idEquipo").toString(), "SW1");
    EXPECT_EQ(CX(con(), 101, "idProveedor").toInt(), 70);
    EXPECT_DOUBLE_EQ(CX(con(), 101, "BHCA").toDouble(), 7200);
    EXPECT_DOUBLE_EQ(CX(con(), 101, "TrafSaliente").toDouble(), 1.5);
    EXPECT_EQ(CX(con(), 101, "CantAbonadosEnServicio").toInt(), 1000);
    // 101: A = 3 - 1 = 2 E, Erlang B at 0.002: B(7) = 0.00344 > 0.002, B(8) = 0.00086 -> 8 circuits, 1 E1;
    // the tandem route from 102 adds 3 and each direction's basic traffic takes its E1s away:
    // 1 E (6 circuits, 1 E1) and 2 E (8 circuits, 1 E1): 1 + 3 - 1 - 1 = 2.
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaTroncal").toInt(), 2);
    // Subscriber stage: busy-hour traffic 2 E -> 8 circuits -> 1 E1.
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaAbonado").toInt(), 1);
    // 102: static traffic 0 takes the busy-hour traffic 1 E for static and local alike: trunk 0;
    // subscriber stage 1 E -> B(5) = 0.0031, B(6) = 0.00051 -> 6 circuits -> 1 E1.
    EXPECT_DOUBLE_EQ(CX(con(), 102, "TrafEstatico").toDouble(), 1);
    EXPECT_DOUBLE_EQ(CX(con(), 102, "TrafLocal").toDouble(), 1);
    EXPECT_EQ(CX(con(), 102, "E1TotalesEtapaTroncal").toInt(), 0);
    EXPECT_EQ(CX(con(), 102, "E1TotalesEtapaAbonado").toInt(), 1);
}

// An exchange with no supplier matches no equivalence, not even one whose supplier is empty too.
TEST_F(Conmutacion, ProveedorVacioNoTomaEquipo)
{
    Insertar(con(), "CentralEquiv", {{"idProveedor", QVariant()}, {"idProveedorEquiv", 1}, {"idEquipo", "SW1"}});
    Insertar(con(), "Centrales",
        ConClave(clave,
            {{"IdCentral", 104}, {"Descripcion", "Central 104"}, {"IdProveedor", QVariant()}, {"ClaseCentral", "LS"},
                {"CantAbonadosEnServicio", 300}}));
    QStringList log;
    datos.FijarLog([&](const QString& l) { log << l; });
    datos.CargarInfoCX(clave);
    EXPECT_EQ(FilasCX(con()), 2);
    EXPECT_TRUE(CX(con(), 104, "idEquipo").isNull());
    EXPECT_EQ(log.filter("104").size(), 1) << log.join("\n").toStdString();
}

TEST_F(Conmutacion, RutasTandemSoloConTecnologiaYDeTipoT)
{
    struct Caso {
        const char* nombre;
        QVariant tecnologia;
        const char* tipo;
        int troncal101;
    };
    // 1 E1 of its own; a moved route gives 1 + 3 - 1 - 1 = 2.
    const Caso casos[] = {{"sin tecnologia", QVariant(), "T", 1}, {"ruta directa", "SDH", "D", 1},
        {"ruta de alto uso", "PDH", "H", 1}, {"tandem", "PDH", "T", 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Consulta::Ejecutar(con(), "UPDATE Parametros SET TipoTecnologiaTX = :t", {{"t", c.tecnologia}});
        Consulta::Ejecutar(con(), "UPDATE InfoRUTA SET TipoRuta = :t", {{"t", c.tipo}});
        datos.CargarInfoCX(clave);
        EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaTroncal").toInt(), c.troncal101);
    }
}

TEST_F(Conmutacion, EtapaTroncalNuncaQuedaBajoCero)
{
    // A tandem route into 102 (0 E1 of its own) carrying 1 E1, less 1 + 1 E1 of the traffic both ways,
    // would leave -1: the stage stays at 0.
    Consulta::Ejecutar(con(), "UPDATE InfoRUTA SET IdCentralOrigen = 101, IdCentralDestino = 102, E1ruta = 1");
    datos.CargarInfoCX(clave);
    EXPECT_EQ(CX(con(), 102, "E1TotalesEtapaTroncal").toInt(), 0);
}

TEST_F(Conmutacion, TraficoDeLaRutaSegunModo)
{
    // Mode 5 counts only the allotted IX traffic: 2 E one way (8 circuits, 1 E1), nothing the other way.
    Consulta::Ejecutar(con(), "UPDATE Parametros SET ModoTrafico = 5");
    Consulta::Ejecutar(con(), "UPDATE Trafico SET CantTraficoIX = 2 WHERE IdCentralOrigen = 102");
    datos.CargarInfoCX(clave);
    // 1 own + 3 of the route - 1 = 3.
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaTroncal").toInt(), 3);
}

TEST_F(Conmutacion, ProbabilidadCeroNoDaE1)
{
    Consulta::Ejecutar(con(), "UPDATE Parametros SET ProbabilidadPerdida = 0, TipoTecnologiaTX = NULL");
    datos.CargarInfoCX(clave);
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaTroncal").toInt(), 0);
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaAbonado").toInt(), 0);
}

TEST_F(Conmutacion, SinInfoTRYConTraficoLocalMayor)
{
    // 101: local traffic above static traffic -> trunk traffic 0, not negative; 102 without InfoTR row.
    Consulta::Ejecutar(con(), "UPDATE Parametros SET TipoTecnologiaTX = NULL");
    Consulta::Ejecutar(con(), "UPDATE InfoTR SET TrafLocal = 5 WHERE IdCentral = 101");
    Consulta::Ejecutar(con(), "DELETE FROM InfoTR WHERE IdCentral = 102");
    datos.CargarInfoCX(clave);
    EXPECT_EQ(CX(con(), 101, "E1TotalesEtapaTroncal").toInt(), 0);
    EXPECT_EQ(CX(con(), 102, "E1TotalesEtapaTroncal").toInt(), 0);
    EXPECT_EQ(CX(con(), 102, "E1TotalesEtapaAbonado").toInt(), 0);
    EXPECT_DOUBLE_EQ(CX(con(), 102, "TrafEstatico").toDouble(), 0);
}

// One exchange of 1000 subscribers with static traffic 3 E, local 1 E, busy hour 2 E, other operators
// 0.5 E, BHCA 7200 and 2 signalling E1s: trunk stage 1 E1 and subscriber stage 1 E1 (8 circuits each).
struct CasoDimension {
    const char* nombre;
    QVariant clase;
    int proveedor; // 7: SW1; 9: a model without catalogue rows; 6: no model
    int linea, interfaz, modulos, enlaces, procesadores, terminales;
    double consumo;
    int toneladas, rectificadoresTotal;
};

class Dimension : public ::testing::TestWithParam<CasoDimension> { };

TEST_P(Dimension, PorClaseYCatalogo)
{
    const CasoDimension& c = GetParam();
    BaseDatosPrueba bd;
    const ClaveEscenario clave = Escenario();
    CrearEscenario(bd.con(), clave, ParametrosCX());
    CatalogoSW1(bd.con());
    Central(bd.con(), clave, 101, c.clase, c.proveedor, 1000);
    InfoTR(bd.con(), clave, 101, 3, 1, 2, 0.5, 7200, 2);
    TDatos datos(bd.con());
    datos.CargarInfoCX(clave);
    datos.DimensionarConmutacion(clave);

    const auto v = [&](const char* col) { return NuloACero(CX(bd.con(), 101, col)); };
    EXPECT_EQ(v("CantSubmodulosLinea"), c.linea);
    EXPECT_EQ(v("CantSubmodulosInterfaz"), c.interfaz);
    EXPECT_EQ(v("CantModulosTroncalesBasicos"), c.modulos);
    EXPECT_EQ(v("E1EnlacesConexion"), c.enlaces);
    EXPECT_EQ(v("CantProcesadores"), c.procesadores);
    EXPECT_EQ(v("CantTerminalesSenalizacion"), c.terminales);
    EXPECT_NEAR(v("ConsumoPotencia"), c.consumo, 1e-9);
    EXPECT_EQ(v("ToneladasRefrigeracion"), c.toneladas);
    EXPECT_EQ(v("CantTotalRectificadores"), c.rectificadoresTotal);
}

// With SW1: lines s = 1000 x 110/100 / 512 = 2.148, traffic g = (3 - 0.5) / 2 = 1.25 -> 3 submodules;
// interface 3 / 2 = 1.5 -> 2; trunk 1 E1 / 4 -> 1 module; selector (1 + 1) x 1.1 = 2.2 -> 2;
// processors 7200 / 10000 x 1.2 = 0.864 -> 1; terminals = 2 signalling E1s.
// Power max(10 W x 1000, 100 W x 1 E1) = 10000 W -> BTU 34200, x 1.5 = 51300, x 1.3 = 66690,
// / 11000 = 6.06 -> 7 tons; current 10000 / 48 + 10 = 218.33 A, x 1.25 = 272.92 A, rectifiers of
// 100 A (scale 2000) -> 3, plus the spare = 4.
// Without catalogue rows (SW9): power per subscriber from the parameter, 2 W x 1000 = 2000 W ->
// BTU 6840 x 1.5 x 1.3 = 13338 -> 2 tons; 2000 / 48 + 10 = 51.67 A x 1.25 = 64.58 A -> 1 + 1 spare;
// the selector count and the terminals need no catalogue row.
INSTANTIATE_TEST_SUITE_P(Conmutacion, Dimension,
    ::testing::Values(CasoDimension{"LS", "LS", 7, 3, 2, 1, 2, 1, 2, 10000, 7, 4},
        CasoDimension{"TLS", "TLS", 7, 3, 2, 1, 2, 1, 2, 10000, 7, 4},
        CasoDimension{"RSU", "RSU", 7, 3, 2, 0, 0, 0, 0, 10000, 7, 4},
        CasoDimension{"TS", "TS", 7, 0, 0, 1, 2, 1, 2, 10000, 7, 4},
        CasoDimension{"SinClase", QVariant(), 7, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        CasoDimension{"LSSinCatalogo", "LS", 9, 0, 0, 0, 2, 0, 2, 2000, 2, 2},
        CasoDimension{"LSSinEquipo", "LS", 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CasoDimension>& i) { return std::string(i.param.nombre); });

TEST_F(Conmutacion, EquiposDeCadaCentral)
{
    datos.CargarInfoCX(clave);
    datos.DimensionarConmutacion(clave);
    // 101 LS, trunk stage 2 E1 after the tandem route: 2 / 4 -> 1 module; selector (2 + 1) x 1.1 = 3.3 -> 3,
    // least capacity not below 3 is SEL4.
    EXPECT_EQ(CX(con(), 101, "idItemSELEC").toString(), "SEL4");
    EXPECT_EQ(CX(con(), 101, "E1EnlacesConexion").toInt(), 3);
    EXPECT_EQ(CX(con(), 101, "idItemPROC").toString(), "PROC1");
    EXPECT_DOUBLE_EQ(CX(con(), 101, "FactorReservaProcesadorBHCA").toDouble(), 20);
    EXPECT_EQ(CX(con(), 101, "idItemFUERZA").toString(), "REC2");
    EXPECT_EQ(CX(con(), 101, "idItemControlSenalizacion").toString(), "CTRL1");
    // Current 10000 / 48 = 208.333 A, + 10 = 218.333 A, x 1.25 = 272.917 A.
    EXPECT_NEAR(CX(con(), 101, "CorrienteTotalConReserva").toDouble(), 272.9166667, 1e-6);
    EXPECT_DOUBLE_EQ(CX(con(), 101, "M2Central").toDouble(), 75);
    EXPECT_EQ(CX(con(), 101, "iditemTerreno").toString(), "TER1");
    // 102 RSU, 200 subscribers, 1 E: lines 200 x 1.1 / 512 = 0.43, traffic 1 / 2 = 0.5 -> 1; power 2000 W ->
    // 2 tons; 2000 / 48 + 10 = 51.67 A x 1.25 = 64.58 A over 50 A rectifiers (scale 500) -> 2 + 1.
    EXPECT_EQ(CX(con(), 102, "CantSubmodulosLinea").toInt(), 1);
    EXPECT_EQ(CX(con(), 102, "ToneladasRefrigeracion").toInt(), 2);
    EXPECT_EQ(CX(con(), 102, "CantTotalRectificadores").toInt(), 3);
    EXPECT_EQ(CX(con(), 102, "idItemBaterias").toString(), "BAT1");
    EXPECT_TRUE(CX(con(), 102, "idItemSELEC").isNull());
}

struct LineaEsperada {
    int central;
    const char* sub;
    const char* item;
    double cantidad;
    double unitario;
    double total;
};

TEST_F(Conmutacion, LineasDeCostoYEdificios)
{
    for (const auto& [item, precio] : std::vector<std::pair<QString, double>>{{"LIN1", 100}, {"INT1", 50},
             {"TRO1", 300}, {"SEL4", 2000}, {"PROC1", 5000}, {"SOFT1", 1000}, {"DES1", 200}, {"TERM1", 40},
             {"CTRL1", 400}, {"REC1", 60}, {"REC2", 80}, {"BAT1", 500}, {"BAT2", 700}, {"MDF1", 2}, {"EDI1", 10.5}})
        Precio(con(), item, precio);
    Precio(con(), "AIRE1", 1000, 5);
    Precio(con(), "AIRE1", 1500, 10);
    Insertar(con(), "InfoRED",
        {{"IdVersion", 1}, {"IdProyecto", 1}, {"IdEscenario", 1}, {"IdOperador", 1}, {"IdLocalidad", "11001"},
            {"InversionEdificiosCX", 99}, {"InversionTerrenosCX", 5}});
    // An interconnection line stays.
    Insertar(con(), "InfoINSUMOS",
        ConClave(clave, {{"idComponente", "02"}, {"idSubcomponente", "50"}, {"idItem", "CXTROIX"}, {"CostoTotal", 7}}));
    datos.TomarParametros(clave);

    for (int vez = 0; vez < 2; ++vez) {
        datos.CargarInfoCX(clave);
        datos.DimensionarConmutacion(clave);
        datos.CostearConmutacion(clave);
    }

    // Quantities and items from the dimensioning; prices at scale 1 except air at its tons
    // (7 tons -> scale 10, 1500; 2 tons -> scale 5, 1000); the frame adds its factor 0.5 to the price.
    const LineaEsperada esperadas[] = {
        {101, "11", "LIN1", 3, 100, 300},
        {101, "12", "INT1", 2, 50, 100},
        {101, "13", "TRO1", 1, 300, 300},
        {101, "14", "SEL4", 1, 2000, 2000},
        {101, "15", "PROC1", 1, 5000, 5000},
        {101, "15", "SOFT1", 1, 1000, 1000},
        {101, "15", "DES1", 1, 200, 200},
        {101, "16", "TERM1", 2, 40, 80},
        {101, "16", "CTRL1", 1, 400, 400},
        {101, "17", "REC2", 4, 80, 320},
        {101, "17", "BAT2", 2, 700, 1400},
        {101, "17", "AIRE1", 2, 1500, 3000},
        {101, "20", "MDF1", 1000, 2.5, 2500},
        {101, "19", "EDI1", 75, 10.5, 787.5},
        {102, "11", "LIN1", 1, 100, 100},
        {102, "12", "INT1", 1, 50, 50},
        {102, "17", "REC1", 3, 60, 180},
        {102, "17", "BAT1", 2, 500, 1000},
        {102, "17", "AIRE1", 2, 1000, 2000},
        {102, "20", "MDF1", 200, 2.5, 500},
        {102, "19", "EDI1", 75, 10.5, 787.5},
    };
    Consulta q(con());
    q.Add("SELECT idCentral, idSubcomponente, idItem, Cantidad, CostoUnit, CostoTotal, FactorUtilizacion, idOrigen");
    q.Add("FROM InfoINSUMOS WHERE IdProyecto = 1 AND IdEscenario = 1 AND idComponente = '02'");
    q.Add("AND idSubcomponente <> '50' ORDER BY IdInfoInsumos");
    q.Open();
    int n = 0;
    while (q.Next()) {
        ASSERT_LT(n, int(std::size(esperadas)));
        const LineaEsperada& e = esperadas[n++];
        SCOPED_TRACE(QString("%1 %2").arg(e.central).arg(e.item).toStdString());
        EXPECT_EQ(q.Value(0).toInt(), e.central);
        EXPECT_EQ(q.Value(1).toString(), e.sub);
        EXPECT_EQ(q.Value(2).toString(), e.item);
        EXPECT_DOUBLE_EQ(q.Value(3).toDouble(), e.cantidad);
        EXPECT_EQ(Currency::FromVariant(q.Value(4)), Currency::FromDouble(e.unitario));
        EXPECT_EQ(Currency::FromVariant(q.Value(5)), Currency::FromDouble(e.total));
        EXPECT_DOUBLE_EQ(q.Value(6).toDouble(), QByteArray(e.sub) == "20" ? 0.5 : 1.0);
        EXPECT_EQ(q.Value(7).toString(), "CX");
    }
    q.Close();
    EXPECT_EQ(n, int(std::size(esperadas)));
    // Buildings 787.5 + 787.5; land stays 0.
    EXPECT_EQ(Currency::FromVariant(Consulta::Valor(con(), "SELECT InversionEdificiosCX FROM InfoRED")),
        Currency::FromDouble(1575));
    EXPECT_EQ(Currency::FromVariant(Consulta::Valor(con(), "SELECT InversionTerrenosCX FROM InfoRED")), Currency());
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoINSUMOS WHERE idSubcomponente = '50'").toInt(), 1);
}

TEST(ConmutacionSinModelo, LineasConCostoCero)
{
    BaseDatosPrueba bd;
    const ClaveEscenario clave = Escenario();
    CrearEscenario(bd.con(), clave, ParametrosCX());
    CatalogoSW1(bd.con());
    Central(bd.con(), clave, 101, "RSU", 6, 300);
    TDatos datos(bd.con());
    datos.CargarInfoCX(clave);
    datos.DimensionarConmutacion(clave);
    datos.CostearConmutacion(clave);
    // RSU: 11, 12, 17 x 3, 20, 19, every one with cost 0; the frame still counts the subscribers.
    EXPECT_EQ(Consulta::Valor(bd.con(), "SELECT COUNT(*) FROM InfoINSUMOS").toInt(), 7);
    EXPECT_EQ(Consulta::Valor(bd.con(), "SELECT COUNT(*) FROM InfoINSUMOS WHERE CostoTotal <> 0").toInt(), 0);
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(bd.con(), "SELECT Cantidad FROM InfoINSUMOS WHERE idSubcomponente = '20'").toDouble(), 300);
}

} // namespace
