// Primary and direct network: frame and canalization (algorithm 11), cable per gauge and the
// typical-cable splices (algorithms 12 and 13) of exchanges whose values are worked out by hand.

#include "FixturaRedesPE.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

class RedPrimaria : public RedesPE {
protected:
    Valores Parametros() const override { return {{"CapacidadCablePromPrim", 600}, {"DistPromEntrCam_RP_RD", 100}}; }

    void SetUp() override
    {
        RedesPE::SetUp();
        Conexion& con = bd.con();
        for (const auto& [escala, tamano] : {std::pair{500, 512}, {2000, 2048}})
            Agregar(con, "Bastidores", {{"Escala", escala}, {"Tamano", tamano}});
        for (const auto& [n, cantidad] : {std::pair{4, 6}, {5, 7}, {8, 9}})
            Agregar(con, "RelacDuctos", {{"NumDuctos", n}, {"Cantidad", cantidad}});
        for (const auto& [n, ancho] : {std::pair{6, 0.8}, {9, 1.2}})
            Agregar(con, "RelacRepav", {{"NumDuctos", n}, {"Ancho", ancho}});
        Agregar(con, "RelacCamaras", {{"Escala", 4}, {"idItem", "CAMARA-B"}});
        Agregar(con, "RelacCamaras", {{"Escala", 8}, {"idItem", "CAMARA-A"}});
        // EMPALME-600 and EMPALME-500 have no price.
        Precios({{"CONEX", 2.5, 1}, {"PUENTE", 1.2345, 1}, {"CABLE-100-4-INT", 3.3333, 1}, {"BASTIDOR", 1000, 4096},
            {"EMP-TERM", 45.6789, 1200}, {"ZANJA-ANDEN", 20, 10}, {"ZANJA-CALZ", 30, 10}, {"DUCTO-4-PULG", 12.5, 10},
            {"ANDEN-CONCR", 15, 1}, {"CALZ-CONCR", 25, 1}, {"CAMARA-A", 350.5, 1}, {"CAMARA-B", 200.1234, 1},
            {"CABLE-PROM-PD-1-4", 0.0123, 1}, {"CABLE-PROM-PD-1-5", 0.0456, 1}, {"EMPALME-1200", 100.1111, 1},
            {"EMPALME-900", 80.5, 1}, {"EMPALME-400", 40, 1}, {"EMPALME-300", 30.25, 1}, {"EMPALME-200", 20, 1}});
    }

    void Calibre(const char* tabla, int central, double calibre, double paresMetro, const char* item)
    {
        Escribir(tabla, {{"IdCentral", central}, {"Calibre", calibre}, {"ParesMetro", paresMetro}, {"idItem", item}});
    }

    // Exchange 101: 1000 lines, 903 subscribers, 800 primary and 100 direct pairs, 120,000 primary and
    // 15,000 ducted direct pairs-metre; gauges 0.4 and 0.5 of the primary network, 0.4 of the direct one.
    void Central101(const QVariant& porcCanDir = 60)
    {
        InfoPE(101,
            {{"CantLineas", 1000}, {"CantAbonadosEnServicio", 903}, {"CapacidadPrim", 800}, {"CapacidadDir", 100},
                {"ParesMetroPrim", 120000}, {"ParesMetroCanDirTipico", 15000}, {"PorcCanDirTipico", porcCanDir}});
        Calibre("ParesMetroCalPrim", 101, 0.4, 80000, "CABLE-PROM-PD-1-4");
        Calibre("ParesMetroCalPrim", 101, 0.5, 40000, "CABLE-PROM-PD-1-5");
        Calibre("ParesMetroCalDir", 101, 0.4, 25000, "CABLE-PROM-PD-1-4");
    }

    void Correr() { datos.CalcularRedPrimariaDirecta(clave); }
};

// Cable of sub-part II for exchange 101: 80,000 x 0.0123 = 984; 40,000 x 0.0456 = 1824;
// ducted direct 25,000 x 60 / 100 = 15,000 x 0.0123 = 184.5.
const std::vector<Linea> kCable101 = {
    {"PDII", "02", 101, "CABLE-PROM-PD-1-4", -1, 80000, "0.0123", "984.0000"},
    {"PDII", "02", 101, "CABLE-PROM-PD-1-5", -1, 40000, "0.0456", "1824.0000"},
    {"PDII", "02", 101, "CABLE-PROM-PD-1-4", -1, 15000, "0.0123", "184.5000"},
};

TEST_F(RedPrimaria, CentralCalculadaAMano)
{
    Central101();
    Algoritmos({11, 12, 13});
    Correr();

    // Frame: T = 2048 (least scale >= 1000 is 2000); unit 1000 / 2048 = 0.48828125 -> 0.4883, cost 1000.
    // Bridges 903 x 1.2345 = 1114.7535. Connections: quantity 1000 lines, cost (800 + 100) x 2.5 = 2250.
    // Internal cable 900 / 100 x 10 = 90 x 3.3333 = 299.997. Terminal splices Ceil(900 / 1200) = 1 x 45.6789.
    EXPECT_EQ(Lineas("01"),
        (std::vector<Linea>{
            {"PDI", "01", 101, "BASTIDOR", -1, 2048, "0.4883", "1000.0000"},
            {"PDI", "01", 101, "PUENTE", -1, 903, "1.2345", "1114.7535"},
            {"PDI", "01", 101, "CONEX", -1, 1000, "2.5000", "2250.0000"},
            {"PDI", "01", 101, "CABLE-100-4-INT", -1, 90, "3.3333", "299.9970"},
            {"PDI", "01", 101, "EMP-TERM", -1, 1, "45.6789", "45.6789"},
        }));

    // Ducts: F = 1000 x 0.001 + 2 = 3, G = Ceil(3.5) = 4, H = 6, K = 0.8. Q = 0.5 x 600 = 300.
    // Trench 0.6 x 20 + 0.4 x 30 = 24; ducts 12.5; repaving 0.6 x 15 + 0.4 x 25 = 19; metre 55.5.
    // Per duct 55.5 / 6 = 9.25; per pair 9.25 / 300 = 0.0308333.. -> 0.0308.
    // Canalization 2 x (120,000 + 15,000) x 0.0308333.. = 8325; length 8325 / 55.5 = 150 m.
    // Chambers Round(150 / 100 + 1) = Round(2.5) = 2 of "CAMARA-A" (scale 8 >= 6): 2 x 350.5 = 701.
    // Splices (n = 1 for 800 and for 100 pairs): primary 7 x 100.1111 = 700.7777, 4 x 80.5 = 322,
    // 600 unpriced, 3 x 30.25 = 90.75; direct 3 x 100.1111 = 300.3333, 80.5, 40, 30.25, 3 x 20 = 60.
    std::vector<Linea> esperadas = {
        {"PDI", "02", 101, "ZANJA-ANDEN", 6, 90, "20.0000", "1800.0000"},
        {"PDI", "02", 101, "ZANJA-CALZ", 6, 60, "30.0000", "1800.0000"},
        {"PDI", "02", 101, "DUCTO-4-PULG", 6, 150, "2.0833", "1875.0000"},
        {"PDI", "02", 101, "ANDEN-CONCR", 6, 90, "15.0000", "1350.0000"},
        {"PDI", "02", 101, "CALZ-CONCR", 6, 60, "25.0000", "1500.0000"},
        {"PDI", "02", 101, "CAMARA-A", 6, 2, "350.5000", "701.0000"},
    };
    esperadas.insert(esperadas.end(), kCable101.begin(), kCable101.end());
    esperadas.insert(esperadas.end(),
        {
            {"PDIII", "02", 101, "EMPALME-1200", -1, 7, "100.1111", "700.7777"},
            {"PDIII", "02", 101, "EMPALME-900", -1, 4, "80.5000", "322.0000"},
            {"PDIII", "02", 101, "EMPALME-300", -1, 3, "30.2500", "90.7500"},
            {"PDIV", "02", 101, "EMPALME-1200", -1, 3, "100.1111", "300.3333"},
            {"PDIV", "02", 101, "EMPALME-900", -1, 1, "80.5000", "80.5000"},
            {"PDIV", "02", 101, "EMPALME-400", -1, 1, "40.0000", "40.0000"},
            {"PDIV", "02", 101, "EMPALME-300", -1, 1, "30.2500", "30.2500"},
            {"PDIV", "02", 101, "EMPALME-200", -1, 3, "20.0000", "60.0000"},
        });
    EXPECT_EQ(Lineas("02"), esperadas);

    const auto pe = PE(101);
    const std::vector<std::pair<const char*, const char*>> dinero = {{"CostoPuentes", "1114.7535"},
        {"CostoCableInt", "299.9970"}, {"CostoBastidor", "1000.0000"}, {"CostoEmpalmesTerminales", "45.6789"},
        {"CostoUnitZanja_RP_RD", "24.0000"}, {"CostoUnitDuctos_RP_RD", "12.5000"}, {"CostoUnitRepav_RP_RD", "19.0000"},
        {"CostoUnitCan_RP_RD", "55.5000"}, {"CostoUnitCanUnDuctoMetro_RP_RD", "9.2500"},
        {"CostoCanUnParMetro_RP_RD", "0.0308"}, {"CostoCan_RP_RD", "8325.0000"}, {"CostoCamaras_RP_RD", "701.0000"},
        // 984 + 1824 + 184.5
        {"CostoCableCan_RP_RD", "2992.5000"},
        // 700.7777 + 322 + 90.75; 300.3333 + 80.5 + 40 + 30.25 + 60
        {"CostoEmpalmes_RP", "1113.5277"}, {"CostoEmpalmesCan_RD", "511.0833"}};
    for (const auto& [columna, valor] : dinero)
        EXPECT_EQ(Dinero(pe, columna), valor) << columna;
    const std::vector<std::pair<const char*, double>> numeros
        = {{"CantCableInt", 90}, {"TamanoBastidor", 2048}, {"CantEmpalmesTerminales", 1}, {"NumMedioDuctosPrim", 6},
            {"LongCan_RP_RD", 150}, {"CantCamaras_RP_RD", 2}, {"DistPromEntrCam_RP_RD", 100},
            {"CantCableCan_RP_RD", 135000}, {"CantCableTipico_1200_RP", 1}, {"CantCableTipico_1200_RD", 1}};
    for (const auto& [columna, valor] : numeros)
        EXPECT_NEAR(N(pe, columna), valor, 1e-9) << columna;

    // A second run leaves one set of lines and the same cable totals.
    Correr();
    EXPECT_EQ(Lineas("02").size(), esperadas.size());
    EXPECT_EQ(Dinero(PE(101), "CostoCableCan_RP_RD"), "2992.5000");
}

// The frame is priced with no locality: a tie with another locality's price at the same scale
// still goes to the scenario's own (1000 / 2048 a slot, 1000 in all, as in the case above).
TEST_F(RedPrimaria, BastidorEmpatadoTomaElPrecioDeLaLocalidadDelEscenario)
{
    for (const char* otra : {"05001", "99001"})
        Agregar(bd.con(), "ListaPrecDet",
            {{"idVersion", 1}, {"idItem", "BASTIDOR"}, {"idMoneda", 1}, {"idLocalidad", otra}, {"Escala", 4096},
                {"Precio", 10000}});
    Central101();
    Algoritmos({11});
    Correr();
    EXPECT_EQ(Lineas("01").front(), (Linea{"PDI", "01", 101, "BASTIDOR", -1, 2048, "0.4883", "1000.0000"}));
    EXPECT_EQ(Dinero(PE(101), "CostoBastidor"), "1000.0000");
}

// Edge cases of algorithm 11, one exchange each (no subscribers, no direct network).
TEST_F(RedPrimaria, CasosDelAlgoritmo11)
{
    struct Caso {
        int central;
        QVariant lineas;
        int capacidad;
        double paresMetro;
        int ductos, empalmes, camaras;
        double bastidor;
    };
    const std::vector<Caso> casos = {
        // F = 3, G = 4, H = 6; 1200 pairs: 1 splice; length 2 x 225,000 / (6 x 300) = 250: Round(3.5) = 4.
        {201, 1000, 1200, 225000, 6, 1, 4, 2048},
        // F = 5, G = Ceil(4.5) = 5, H = 7; 1201 pairs: 2 splices; no pairs-metre: length 0, no chambers;
        // no frame size for 3000 lines: T = 0.
        {202, 3000, 1201, 0, 7, 2, 0, 0},
    };
    for (const Caso& c : casos)
        InfoPE(c.central, {{"CantLineas", c.lineas}, {"CapacidadPrim", c.capacidad}, {"ParesMetroPrim", c.paresMetro}});
    // Lines 0 or empty: nothing computed, no line.
    InfoPE(203, {{"CantLineas", 0}, {"CapacidadPrim", 500}, {"ParesMetroPrim", 1000}});
    InfoPE(204, {{"CantLineas", QVariant()}, {"CapacidadPrim", 500}});
    Algoritmos({11});
    Correr();

    const auto lineas = Lineas("01");
    const auto canal = Lineas("02");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.central);
        const auto pe = PE(c.central);
        EXPECT_EQ(N(pe, "NumMedioDuctosPrim"), c.ductos);
        EXPECT_EQ(N(pe, "CantEmpalmesTerminales"), c.empalmes);
        EXPECT_EQ(N(pe, "CantCamaras_RP_RD"), c.camaras);
        EXPECT_EQ(N(pe, "TamanoBastidor"), c.bastidor);
        EXPECT_EQ(
            std::count_if(lineas.begin(), lineas.end(), [&](const Linea& l) { return l.central == c.central; }), 5);
        EXPECT_EQ(std::count_if(canal.begin(), canal.end(), [&](const Linea& l) { return l.central == c.central; }), 6);
    }
    // The frame line of 202 is written with quantity, unit and cost 0.
    EXPECT_EQ(lineas[5], (Linea{"PDI", "01", 202, "BASTIDOR", -1, 0, "0.0000", "0.0000"}));
    for (int central : {203, 204}) {
        SCOPED_TRACE(central);
        EXPECT_TRUE(Nulo(PE(central), "CostoUnitCan_RP_RD"));
        EXPECT_TRUE(Nulo(PE(central), "CantEmpalmesTerminales"));
    }
    EXPECT_EQ(lineas.size() + canal.size(), 22u);

    // 250 m with 200 m between chambers: Round(2.25) = 2.
    FijarParametro(bd.con(), clave.IdProyecto, clave.IdEscenario, "DistPromEntrCam_RP_RD", 200);
    Correr();
    EXPECT_EQ(N(PE(201), "CantCamaras_RP_RD"), 2);
}

TEST_F(RedPrimaria, SinAlgoritmosSoloElCableDucteado)
{
    Central101();
    // 102: ducted percentage 0 gives a line of quantity 0; 103: no lines, so its gauge gives none.
    InfoPE(102, {{"CantLineas", 10}, {"PorcCanDirTipico", 0}});
    Calibre("ParesMetroCalDir", 102, 0.5, 3000, "CABLE-PROM-PD-1-5");
    InfoPE(103, {{"CantLineas", 0}, {"PorcCanDirTipico", 50}});
    Calibre("ParesMetroCalPrim", 103, 0.4, 5000, "CABLE-PROM-PD-1-4");
    Correr();

    EXPECT_TRUE(Lineas("01").empty());
    std::vector<Linea> esperadas = kCable101;
    esperadas.push_back({"PDII", "02", 102, "CABLE-PROM-PD-1-5", -1, 0, "0.0456", "0.0000"});
    EXPECT_EQ(Lineas("02"), esperadas);
    const auto pe = PE(101);
    for (const char* columna : {"CostoPuentes", "CostoUnitCan_RP_RD", "CantCamaras_RP_RD", "CostoEmpalmes_RP"})
        EXPECT_TRUE(Nulo(pe, columna)) << columna;
    EXPECT_EQ(Dinero(pe, "CostoCableCan_RP_RD"), "2992.5000");
}

TEST_F(RedPrimaria, EmpalmesPorCablesTipicos)
{
    Precios({{"EMPALME-600", 60, 1}});
    struct Caso {
        int central;
        QVariant capacidad;
        int cables;
        const char* costo;
    };
    const std::vector<Caso> casos = {
        {1, QVariant(), 0, "0.0000"},
        {2, 0, 0, "0.0000"},
        // 7 x 100.1111 + 4 x 80.5 + 3 x 60 + 3 x 30.25 = 700.7777 + 322 + 180 + 90.75
        {3, 1200, 1, "1293.5277"},
        {4, 1201, 2, "2587.0554"},
    };
    for (const Caso& c : casos)
        InfoPE(c.central, {{"CapacidadPrim", c.capacidad}});
    Algoritmos({12});
    Correr();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.central);
        EXPECT_EQ(N(PE(c.central), "CantCableTipico_1200_RP"), c.cables);
        EXPECT_EQ(Dinero(PE(c.central), "CostoEmpalmes_RP"), c.costo);
    }
    // Only 3 and 4 have lines; 1201 pairs: 14, 8, 6 and 6 splices.
    const auto lineas = Lineas("02");
    ASSERT_EQ(lineas.size(), 8u);
    EXPECT_EQ(lineas[4], (Linea{"PDIII", "02", 4, "EMPALME-1200", -1, 14, "100.1111", "1401.5554"}));
    EXPECT_EQ(lineas[5], (Linea{"PDIII", "02", 4, "EMPALME-900", -1, 8, "80.5000", "644.0000"}));
    EXPECT_EQ(lineas[6], (Linea{"PDIII", "02", 4, "EMPALME-600", -1, 6, "60.0000", "360.0000"}));
    EXPECT_EQ(lineas[7], (Linea{"PDIII", "02", 4, "EMPALME-300", -1, 6, "30.2500", "181.5000"}));
}

// A zero divisor stops the step naming it, and the previous lines and values stay.
TEST_F(RedPrimaria, DivisorCeroDetieneElPasoYConservaLoAnterior)
{
    Central101();
    Algoritmos({11, 12, 13});
    Correr();
    const auto antes = Lineas("02");
    const auto quitar = [&](const char* columna) {
        FijarParametro(bd.con(), clave.IdProyecto, clave.IdEscenario, columna, QVariant());
    };

    quitar("CapacidadCablePromPrim");
    EsperarError([&] { Correr(); }, "CapacidadCablePromPrim");
    FijarParametro(bd.con(), clave.IdProyecto, clave.IdEscenario, "CapacidadCablePromPrim", 600);
    // 0.4 m reads as the whole number 0.
    FijarParametro(bd.con(), clave.IdProyecto, clave.IdEscenario, "DistPromEntrCam_RP_RD", 0.4);
    EsperarError([&] { Correr(); }, "DistPromEntrCam_RP_RD");
    quitar("DistPromEntrCam_RP_RD");
    EsperarError([&] { Correr(); }, "DistPromEntrCam_RP_RD");
    FijarParametro(bd.con(), clave.IdProyecto, clave.IdEscenario, "DistPromEntrCam_RP_RD", 100);
    Consulta::Ejecutar(bd.con(),
        "UPDATE ListaPrecDet SET Precio = 0 WHERE idItem IN ('ZANJA-ANDEN', "
        "'ZANJA-CALZ', 'DUCTO-4-PULG', 'ANDEN-CONCR', 'CALZ-CONCR')");
    EsperarError([&] { Correr(); }, "central 101");
    Consulta::Ejecutar(bd.con(), "DELETE FROM RelacDuctos");
    EsperarError([&] { Correr(); }, "RelacDuctos");

    EXPECT_EQ(Lineas("02"), antes);
    EXPECT_EQ(Lineas("01").size(), 5u);
    EXPECT_EQ(N(PE(101), "CantCamaras_RP_RD"), 2);
}

} // namespace
