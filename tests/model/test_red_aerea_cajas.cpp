// Aerial network, boxes and strips, external installations and wireless access: each exchange of
// the fixtures is one case, its rows and lines worked out by hand.

#include "FixturaRedesPE.h"

#include <array>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// A result row as numbers, -1 for empty.
std::vector<std::vector<double>> Numeros(TDatos& datos, const QString& sql)
{
    std::vector<std::vector<double>> r;
    for (const auto& f : datos.CargarFilas(sql)) {
        std::vector<double> v;
        for (const QVariant& x : f)
            v.push_back(x.isNull() ? -1 : x.toDouble());
        r.push_back(v);
    }
    return r;
}

using RedAerea = RedesPE;

TEST_F(RedAerea, UnidadesDeRedAereaPorPosteYMuro)
{
    for (const auto& [tipo, pm] :
        std::vector<std::pair<const char*, QVariant>>{{"RP1", 300}, {"RM1", 300}, {"RP2", 300}, {"RM0", 0}})
        Agregar(bd.con(), "RedAerea", {{"idRedAerea", tipo}, {"ParesMetro", pm}});
    for (const auto& [tipo, calibre, item, cantidad] :
        {std::tuple{"RP1", 0.4, "POSTE", 5}, {"RM1", 0.4, " HERRAJE ", 3}, {"RP2", 0.5, "CABLE-AER", 5},
            {"RP2", 0.5, "TENSOR", 7}, {"RM0", 0.4, "X", 1}})
        Agregar(bd.con(), "RedAereaDet",
            {{"idRedAerea", tipo}, {"calibre", calibre}, {"idItem", item}, {"Cantidad", cantidad}});
    Precios({{"POSTE", 10.5, 1}, {"HERRAJE", 2.25, 1}, {"CABLE-AER", 100, 1}, {"TENSOR", 7.3333, 1}, {"X", 1, 1}});
    const auto calibre
        = [&](const char* tabla, int central, double cal, double pm, const QVariant& postes, const QVariant& mural) {
              Escribir(tabla,
                  {{"IdCentral", central}, {"Calibre", cal}, {"ParesMetro", pm}, {"idRedAereaPostes", postes},
                      {"idRedAereaMural", mural}});
          };
    // 1: direct, 60 % ducted, half on poles and half on walls.
    calibre("ParesMetroCalDir", 1, 0.4, 1500, "RP1", "RM1");
    Escribir("ParesMetroDir", {{"IdCentral", 1}, {"PorcCanTipico", 60}});
    InfoPE(1, {{"PorcRedAereaPostesDir", 50}, {"PorcRedAereaMuralDir", 50}});
    // 2: secondary, not ducted, all on poles; the wall type has no items for gauge 0.5.
    calibre("CalcParesMetroCalSec", 2, 0.5, 150, "RP2", "RM1");
    Escribir("CalcParesMetroSec", {{"IdCentral", 2}, {"PorcCanTipico", 0}});
    InfoPE(2, {{"PorcRedAereaPostesSec", 100}, {"PorcRedAereaMuralSec", 0}});
    // 3: all ducted; the wall type's unit serves 0 pairs-metre.
    calibre("ParesMetroCalDir", 3, 0.4, 1000, "RP1", "RM0");
    Escribir("ParesMetroDir", {{"IdCentral", 3}, {"PorcCanTipico", 100}});
    InfoPE(3, {{"PorcRedAereaPostesDir", 60}, {"PorcRedAereaMuralDir", 40}});
    // 4: a type that RedAerea does not hold.
    calibre("ParesMetroCalDir", 4, 0.4, 1000, "RPX", QVariant());
    Escribir("ParesMetroDir", {{"IdCentral", 4}, {"PorcCanTipico", 50}});
    InfoPE(4, {{"PorcRedAereaPostesDir", 100}});

    datos.CalcularRedAerea(clave);

    // Columns: central, aerial pairs-metre, factor, total items, net items, share.
    // 1 poles: 1500 x (100 - 60) / 100 = 600; 600 / 300 = 2; 2 x 5 = 10; 10 x 50 % = 5.
    // 1 walls: 2 x 3 = 6; 3. 2: 150 / 300 = 0.5; 0.5 x 5 = 2.5 -> 2; 0.5 x 7 = 3.5 -> 4.
    // 3: nothing aerial: 0, 0, 0, 0; the unit of 0 pairs-metre leaves factor and items empty.
    EXPECT_EQ(Numeros(datos,
                  "SELECT IdCentral, ParesMetroAereos, Factor, TotalItems, NetoItems, PorcAplic FROM "
                  "InfoAEREA ORDER BY IdCentral, idRedAerea, idItem"),
        (std::vector<std::vector<double>>{{1, 600, 2, 6, 3, 50}, {1, 600, 2, 10, 5, 50}, {2, 150, 0.5, 2, 2, 100},
            {2, 150, 0.5, 4, 4, 100}, {3, 0, -1, -1, -1, 40}, {3, 0, 0, 0, 0, 60}}));
    // Direct lines first, then secondary; the item is trimmed: 3 x 2.25, 5 x 10.5, 2 x 100, 4 x 7.3333.
    EXPECT_EQ(Lineas("02"),
        (std::vector<Linea>{{"SEAER", "02", 1, "HERRAJE", -1, 3, "2.2500", "6.7500"},
            {"SEAER", "02", 1, "POSTE", -1, 5, "10.5000", "52.5000"}}));
    EXPECT_EQ(Lineas("03"),
        (std::vector<Linea>{{"SEAER", "03", 2, "CABLE-AER", -1, 2, "100.0000", "200.0000"},
            {"SEAER", "03", 2, "TENSOR", -1, 4, "7.3333", "29.3332"}}));
    // Warned: the wall type of 3 whose unit is 0 pairs-metre, and the type of 4 that RedAerea does not
    // hold; not the wall type of 2 without items for gauge 0.5, whose share is 0.
    EXPECT_EQ(datos.Advertencias(), 2);
}

using CajasStrips = RedesPE;

TEST_F(CajasStrips, CajasEnPosteMuroYProtegidas)
{
    Agregar(bd.con(), "Equivalencias", {{"TipoElemento", "C"}, {"idEquivalente", "CAJA"}});
    Agregar(bd.con(), "Equivalencias", {{"TipoElemento", "S"}, {"idEquivalente", "STRIP"}});
    for (const auto& [central, nivel, protecc] : {std::tuple{12, 1, 15}, {13, 2, 30}, {14, 3, 50}}) {
        Escribir("TipifCer", {{"IdCentral", central}, {"TipoRed", "D"}, {"NivelCeramico", nivel}});
        Agregar(bd.con(), "NivelesCer", {{"nivel", nivel}, {"Tipored", "D"}, {"PorcProtecc", protecc}});
    }
    Precios({{"CAJA-EN-POSTE", 50, 100}, {"CAJA-MURAL", 40, 100}, {"CAJA-PROT", 70, 100}});
    for (const auto& [central, postes, muro] :
        {std::tuple{11, 25, 75}, {12, 60, 40}, {13, 10, 90}, {14, 0, 0}, {15, 100, 0}})
        InfoPE(central, {{"PorcRedAereaPostesDir", postes}, {"PorcRedAereaMuralDir", muro}});
    InfoPE(16, {{"PorcRedAereaPostesSec", 100}, {"PorcRedAereaMuralSec", 0}});
    for (const auto& [central, red, tipo, capacidad, cantidad] :
        {std::tuple{11, "D", "C", 30, 10}, {12, "D", "C", 20, 10}, {13, "D", "C", 20, 10}, {14, "D", "C", 30, 5},
            {14, "D", "C", 20, 4}, {15, "D", "C", 20, 4}, {16, "S", "S", 10, 3}})
        Escribir("CantCajas",
            {{"IdCentral", central}, {"TipoRed", red}, {"TipoElementoDest", tipo}, {"Capacidad", capacidad},
                {"CantidadTotal", cantidad}});

    datos.CalcularCajasStrips(clave);

    // 11: 30 pairs, 10 x 25 % = 2.5 -> 2 on poles, 8 on walls, none protected.
    // 12: 20 pairs, poles 6, protected 10 x 15 % = 1.5 -> 2, poles 6 - 2 = 4, walls 4.
    // 13: 20 pairs, poles Round(1) = 1, protected Round(3) = 3 but no more than the 1 pole box; walls 9.
    // 14: no aerial shares: all on poles; 20 pairs: 4 poles, 2 protected; 30 pairs: 5 poles.
    // 15: no keraunic typification: kept, no protection, 4 on poles. 16: a strip without price.
    EXPECT_EQ(Lineas("02"),
        (std::vector<Linea>{
            {"CAJST", "02", 11, "CAJA-EN-POSTE", 30, 2, "50.0000", "100.0000"},
            {"CAJST", "02", 11, "CAJA-MURAL", 30, 8, "40.0000", "320.0000"},
            {"CAJST", "02", 12, "CAJA-PROT", 20, 2, "70.0000", "140.0000"},
            {"CAJST", "02", 12, "CAJA-EN-POSTE", 20, 4, "50.0000", "200.0000"},
            {"CAJST", "02", 12, "CAJA-MURAL", 20, 4, "40.0000", "160.0000"},
            {"CAJST", "02", 13, "CAJA-PROT", 20, 1, "70.0000", "70.0000"},
            {"CAJST", "02", 13, "CAJA-MURAL", 20, 9, "40.0000", "360.0000"},
            {"CAJST", "02", 14, "CAJA-PROT", 20, 2, "70.0000", "140.0000"},
            {"CAJST", "02", 14, "CAJA-EN-POSTE", 20, 2, "50.0000", "100.0000"},
            {"CAJST", "02", 14, "CAJA-EN-POSTE", 30, 5, "50.0000", "250.0000"},
            {"CAJST", "02", 15, "CAJA-EN-POSTE", 20, 4, "50.0000", "200.0000"},
        }));
    EXPECT_EQ(Lineas("03"), (std::vector<Linea>{{"CAJST", "03", 16, "STRIP", 10, 3, "0.0000", "0.0000"}}));
    EXPECT_EQ(Numeros(datos,
                  "SELECT IdCentral, capacidad, CantidadTotal, NivelCeramico, PorcProtecc, "
                  "PorcRedAereaPostes FROM infoCAJAS ORDER BY IdCentral, capacidad"),
        (std::vector<std::vector<double>>{{11, 30, 10, -1, -1, 25}, {12, 20, 10, 1, 15, 60}, {13, 20, 10, 2, 30, 10},
            {14, 20, 4, 3, 50, 0}, {14, 30, 5, 3, 50, 0}, {15, 20, 4, -1, -1, 100}, {16, 10, 3, -1, -1, 100}}));
}

using Instalaciones = RedesPE;

TEST_F(Instalaciones, InstalacionesExternasEInalambricas)
{
    for (const char* tipo : {"IM1", "IZ"})
        Agregar(bd.con(), "RedAerea", {{"idRedAerea", tipo}});
    // Two gauges of one type with the same item and quantity; a type without a RedAerea row.
    for (const auto& [tipo, calibre, item, cantidad] :
        {std::tuple{"IM1", 0.4, "ROSETA", 2}, {"IM1", 0.5, "ROSETA", 2}, {"IP9", 0.4, "ACOMETIDA", 1}})
        Agregar(bd.con(), "RedAereaDet",
            {{"idRedAerea", tipo}, {"calibre", calibre}, {"idItem", item}, {"Cantidad", cantidad}});
    Precios({{"ACOMETIDA", 3.5, 1}, {"ROSETA", 1.25, 1}, {"INAL1", 150, 1}});
    // Poles and walls per network: direct poles, direct walls, secondary poles, secondary walls.
    const auto central = [&](int id, const char* postes, const char* mural, std::array<int, 4> abonados,
                             const QVariant& item, const QVariant& res, const QVariant& noRes) {
        InfoPE(id,
            {{"idInstalacionesPostes", postes}, {"idInstalacionesMural", mural}, {"CantAbonadosPosteDir", abonados[0]},
                {"CantAbonadosMuroDir", abonados[1]}, {"CantAbonadosPosteSec", abonados[2]},
                {"CantAbonadosMuroSec", abonados[3]}, {"idItemInalambrica", item}, {"CantAbonadosInalamRes", res},
                {"CantAbonadosInalamNoRes", noRes}});
    };
    central(21, "IP9", "IM1", {10, 0, 0, 40}, "INAL1", 30, 20);
    // Same type and count on poles and walls: two rows, both costed.
    central(22, "IM1", "IM1", {0, 0, 5, 5}, "INAL1", QVariant(), 4);
    // A type without items; no wireless item.
    central(23, "IZ", "IM1", {7, 0, 0, 0}, QVariant(), 5, 5);
    central(24, "IM1", "IM1", {0, 0, 0, 0}, "INAL1", 0, 0);

    datos.CalcularInstalacionesExternas(clave);
    datos.CalcularInalambrica(clave);

    // Central, items per subscriber, subscribers, total items; installation -1 when RedAerea lacks the type.
    EXPECT_EQ(Numeros(datos,
                  "SELECT IdCentral, Cantidad, CantAbonados, TotalItems, CASE WHEN idInstalacion IS "
                  "NULL THEN -1 ELSE 1 END FROM infoABO ORDER BY IdCentral, TipoRed, CantAbonados"),
        (std::vector<std::vector<double>>{
            {21, 1, 10, 10, -1}, {21, 2, 40, 80, 1}, {22, 2, 5, 10, 1}, {22, 2, 5, 10, 1}}));
    // 10 x 3.5; 40 x 2 = 80 x 1.25 = 100; 5 x 2 = 10 x 1.25 = 12.5 twice.
    EXPECT_EQ(Lineas("02"), (std::vector<Linea>{{"EXT", "02", 21, "ACOMETIDA", -1, 10, "3.5000", "35.0000"}}));
    EXPECT_EQ(Lineas("03"),
        (std::vector<Linea>{{"EXT", "03", 21, "ROSETA", -1, 80, "1.2500", "100.0000"},
            {"EXT", "03", 22, "ROSETA", -1, 10, "1.2500", "12.5000"},
            {"EXT", "03", 22, "ROSETA", -1, 10, "1.2500", "12.5000"}}));
    // Wireless: 30 + 20 = 50 x 150; an empty count reads 0: 4 x 150; no item or no subscribers: no line.
    EXPECT_EQ(Lineas("04"),
        (std::vector<Linea>{{"INA", "04", 21, "INAL1", -1, 50, "150.0000", "7500.0000"},
            {"INA", "04", 22, "INAL1", -1, 4, "150.0000", "600.0000"}}));
}

} // namespace
