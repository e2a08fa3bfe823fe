// The price of an item: each fallback stage of the price list, both currencies
// and the conversion by the scenario's exchange rate.

#include "BaseDatosPrueba.h"
#include "FixturaModelo.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <optional>

using namespace peln;
using peln::prueba::BaseDatosPrueba;

namespace {

struct Precio {
    int version;
    const char* item;
    int moneda;
    const char* localidad;
    double escala;
    QVariant precio;
};

// Scenario 7 of project 3 sits in locality 11001.
const Precio kLista[] = {
    // Currency 1 in two localities at the same scale: the caller's own wins the tie.
    {1, "CABLE-1", 1, "05001", 1, 10.0},
    {1, "CABLE-1", 1, "11001", 1, 12.0},
    {1, "CABLE-1", 1, "11001", 5, 8.0},
    {2, "CABLE-1", 1, "11001", 1, 99.0}, // another price-list version: never read
    // Currency 2 only: converted unless the project's currency is 2.
    {1, "POSTE", 2, "05001", 1, 1.0001},
    // Currency 1 at the least scale has no price; the locality's own row has one.
    {1, "EMPALME", 1, "05001", 1, QVariant()},
    {1, "EMPALME", 1, "11001", 2, 7.25},
    // Only the locality's own currency-2 row has a price; the code carries an apostrophe.
    {1, "MUFA'X", 1, "05001", 1, QVariant()},
    {1, "MUFA'X", 2, "05001", 1, QVariant()},
    {1, "MUFA'X", 2, "11001", 2, 4.0},
};

class PrecioDeItem : public ::testing::Test {
protected:
    void preparar(int monedaProyecto, const QVariant& tasaCambio)
    {
        auto& c = bd.con();
        prueba::CrearProyecto(c, 3, monedaProyecto);
        prueba::CrearEscenario(c, 3, 7);
        prueba::FijarParametro(c, 3, 7, "TasaCambio", tasaCambio);
        for (const Precio& p : kLista)
            Consulta::Ejecutar(c,
                "INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) "
                "VALUES (:v, :i, :m, :l, :e, :p)",
                {{"v", p.version}, {"i", p.item}, {"m", p.moneda}, {"l", p.localidad}, {"e", p.escala},
                    {"p", p.precio}});
        datos.TomarParametros({1, 3, 7, 1, "11001"});
        datos.FijarLog([this](const QString& l) { log << l; });
    }

    BaseDatosPrueba bd;
    TDatos datos{bd.con()};
    QStringList log;
};

struct CasoPrecio {
    const char* item;
    const char* localidad;
    double escala;
    const char* esperado;
    const char* etapa;
};

TEST_F(PrecioDeItem, CadaEtapaEnProyectoDeMoneda1)
{
    preparar(1, 2.5);
    const CasoPrecio casos[] = {
        {"CABLE-1", "11001", 1, "12.0000", "moneda 1, cualquier localidad: la propia primero"},
        {"CABLE-1", "76001", 1, "10.0000", "moneda 1, cualquier localidad: la de menor código"},
        {"cable-1", "05001", 1, "10.0000", "códigos sin distinguir mayúsculas"},
        {"CABLE-1", "11001", 3, "8.0000", "la menor escala no inferior"},
        {"CABLE-1", "11001", 6, "0.0000", "escala sobre la mayor"},
        {"POSTE", "11001", 1, "2.5002", "moneda 2 convertida y redondeada a la par"},
        {"EMPALME", "11001", 1, "7.2500", "moneda 1 de la localidad"},
        {"MUFA'X", "11001", 1, "10.0000", "moneda 2 de la localidad, convertida"},
        {"NADA", "11001", 1, "0.0000", "sin precio"},
        {"", "11001", 1, "0.0000", "item vacío"},
    };
    for (const CasoPrecio& c : casos)
        EXPECT_EQ(datos.PrecioDeItem(2, c.item, c.localidad, c.escala).toString(), c.esperado) << c.etapa;
    // The missing price is reported once in the run log.
    EXPECT_EQ(log.filter("NADA").size(), 1);
    EXPECT_EQ(datos.Advertencias(), 2); // "NADA" and the scale above the largest

    // Within a step each price is looked up once: asked again, every stage gives the same.
    datos.EmpezarPaso();
    for (int vez = 0; vez < 2; ++vez)
        for (const CasoPrecio& c : casos)
            EXPECT_EQ(datos.PrecioDeItem(2, c.item, c.localidad, c.escala).toString(), c.esperado) << c.etapa;
    datos.TerminarPaso();
    // A price changed between steps is the one the next step sees.
    datos.EmpezarPaso();
    Consulta::Ejecutar(bd.con(),
        "UPDATE ListaPrecDet SET Precio = 13 WHERE idVersion = 1 AND idItem = 'CABLE-1' "
        "AND idLocalidad = '11001' AND Escala = 1");
    datos.TerminarPaso();
    datos.EmpezarPaso();
    EXPECT_EQ(datos.PrecioDeItem(2, "CABLE-1", "11001", 1).toString(), "13.0000");
    datos.TerminarPaso();
}

TEST_F(PrecioDeItem, EnUnaCorridaElEmpateEsDeLaLocalidadDelEscenario)
{
    preparar(1, 2.5);
    datos.FijarClave({1, 3, 7, 1, "11001"});
    // Whatever locality the step passes, none included, the scenario's own price wins the tie.
    for (const char* localidad : {"", "05001", "76001"})
        EXPECT_EQ(datos.PrecioDeItem(1, "CABLE-1", localidad, 1).toString(), "12.0000") << localidad;
}

TEST_F(PrecioDeItem, ProyectoEnMoneda2NoConvierte)
{
    preparar(2, 2.5);
    EXPECT_EQ(datos.PrecioDeItem(1, "POSTE", "11001", 1).toString(), "1.0001");
    EXPECT_EQ(datos.PrecioDeItem(1, "MUFA'X", "11001", 1).toString(), "4.0000");
    EXPECT_EQ(datos.PrecioDeItem(1, "CABLE-1", "11001", 1).toString(), "12.0000");
    // The custom function upper-cases its codes and passes its own scale.
    EXPECT_DOUBLE_EQ(datos.EvaluarFuncion("PrecioDe", {"cable-1", "11001", 3}).toDouble(), 8.0);
}

TEST_F(PrecioDeItem, SinTasaDeCambioSeDetieneNombrandola)
{
    preparar(1, QVariant());
    EXPECT_EQ(datos.PrecioDeItem(1, "CABLE-1", "11001", 1).toString(), "12.0000"); // no conversion needed
    try {
        datos.PrecioDeItem(1, "POSTE", "11001", 1);
        FAIL() << "debía detenerse";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("TasaCambio"));
        EXPECT_TRUE(e.mensaje().contains("POSTE"));
    }
}

// Within a run the price list is read once and every look-up answered from it: the same price (or
// the same missing price and warning) as the look-up outside a run, for scales a hair apart, codes
// and localities written in another case, ties between localities, a null price at the least scale.
TEST_F(PrecioDeItem, EnUnaCorridaCadaConsultaDaLoMismoQueFuera)
{
    preparar(1, 2.5);
    const Precio borde[] = {
        {1, "ESCALA", 1, "05001", 0.3, 1.0},
        {1, "ESCALA", 1, "05001", 0.5, 2.0},
        {1, "TRES", 1, "Z0001", 1, 3.0},
        {1, "TRES", 1, "b0001", 1, 2.0},
        {1, "TRES", 1, "A0001", 1, 1.0},
        {1, "LOCAL", 1, "05001", 1, QVariant()},
        {1, "LOCAL", 1, "C0001", 3, 6.0},
    };
    for (const Precio& p : borde)
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) "
            "VALUES (:v, :i, :m, :l, :e, :p)",
            {{"v", p.version}, {"i", p.item}, {"m", p.moneda}, {"l", p.localidad}, {"e", p.escala}, {"p", p.precio}});
    struct Caso {
        const char* item;
        QString localidad;
        double escala;
        const char* esperado;
        const char* que;
    };
    const Caso casos[] = {
        {"ESCALA", "05001", 0.1 + 0.2, "2.0000", "una escala apenas sobre 0.3 no toma la de 0.3"},
        {"ESCALA", "05001", 0.3, "1.0000", "la escala exacta"},
        {"escala", "05001", -0.0, "1.0000", "cero negativo y código en minúsculas"},
        {"TRES", "11001", 1, "1.0000", "empate: la localidad de menor código"},
        {"TRES", "B0001", 1, "2.0000", "empate: la propia, escrita en otras mayúsculas"},
        {"Tres", "z0001", 1, "3.0000", "empate: la propia, la de mayor código"},
        {"TRES", QString(), 1, "1.0000", "sin localidad"},
        {"LOCAL", "c0001", 1, "6.0000", "precio nulo a la menor escala: la localidad, en otras mayúsculas"},
        {"LOCAL", "05001", 1, "0.0000", "precio nulo en todas las etapas"},
        {"LOCAL", QString(), 1, "0.0000", "sin localidad ni precio"},
        {"NINGUNO", "05001", 1, "0.0000", "sin el item"},
        {"ESCALA", "05001", 1e300, "0.0000", "escala sobre todas"},
        {"CABLE-1", "11001", 3, "8.0000", "la menor escala no inferior"},
        {"MUFA'X", "11001", 1, "10.0000", "moneda 2 de la localidad, convertida"},
    };
    const auto consultar = [&](const char* donde) {
        log.clear();
        datos.ReiniciarAdvertencias();
        for (int vez = 0; vez < 2; ++vez)
            for (const Caso& c : casos)
                EXPECT_EQ(datos.PrecioDeItem(1, c.item, c.localidad, c.escala).toString(), c.esperado)
                    << donde << ": " << c.que;
        return log;
    };
    const QStringList fuera = consultar("fuera de una corrida");
    // A run is one transaction.
    std::optional<Transaccion> corrida(std::in_place, bd.con());
    datos.CargarAlgoritmos({1, 3, 7, 1, "11001"});
    const QStringList dentro = consultar("en una corrida");
    datos.CerrarConsultas();
    corrida->Commit();
    // The same warnings, each once.
    EXPECT_EQ(dentro, fuera);
    EXPECT_EQ(fuera.size(), 4);

    // A price changed between runs is the one the next run sees.
    Consulta::Ejecutar(bd.con(),
        "UPDATE ListaPrecDet SET Precio = 1.5 WHERE idVersion = 1 AND idItem = 'TRES' AND idLocalidad = 'A0001'");
    corrida.emplace(bd.con());
    datos.CargarAlgoritmos({1, 3, 7, 1, "11001"});
    EXPECT_EQ(datos.PrecioDeItem(1, "TRES", "11001", 1).toString(), "1.5000");
    // Nor does a later transaction of the same run see the list read in an earlier one.
    corrida->Commit();
    Consulta::Ejecutar(bd.con(),
        "UPDATE ListaPrecDet SET Precio = 1.75 WHERE idVersion = 1 AND idItem = 'TRES' AND idLocalidad = 'A0001'");
    corrida.emplace(bd.con());
    EXPECT_EQ(datos.PrecioDeItem(1, "TRES", "11001", 1).toString(), "1.7500");
    corrida->Commit();
    datos.CerrarConsultas();
}

} // namespace
