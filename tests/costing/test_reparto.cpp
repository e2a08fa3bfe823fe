// The allotment of a scenario's IX and ISP traffic over its basic-service routes.

#include "BaseDatosPrueba.h"
#include "FixturaCosteo.h"

#include "costing/RepartoTrafico.h"
#include "data/Consulta.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

class Reparto : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrearEscenario(con(), clave);
        // Exchange 10 of operator 1 with two basic routes leaving it.
        Trafico(con(), clave, 10, 11, "TPBCL", 30);
        Trafico(con(), clave, 10, 12, "TPBCL", 10);
    }
    Conexion& con() { return bd.con(); }
    double Asignado(const char* columna, int origen, int destino)
    {
        return NuloACero(Consulta::Valor(con(),
            QString("SELECT %1 FROM Trafico WHERE IdCentralOrigen = :o AND IdCentralDestino = :d "
                    "AND (Servicio = 'TPBCL' OR Servicio IS NULL)")
                .arg(columna),
            {{"o", origen}, {"d", destino}}));
    }

    BaseDatosPrueba bd;
    ClaveEscenario clave = Escenario();
};

TEST_F(Reparto, EnProporcionAlTraficoDeLasRutas)
{
    // IX of 8 leaving 10 for another operator's exchange 900: 8 x 30 / 40 = 6 and 8 x 10 / 40 = 2.
    Trafico(con(), clave, 10, 900, "IX", 8, 1, 2);
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 11), 6);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 12), 2);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 10, 11), 0);

    // Calling it again gives the same values.
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 11), 6);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 12), 2);
}

TEST_F(Reparto, TraficoPropioDeLaCentralNoRecibe)
{
    // A basic row of 40 from 10 to 10 counts in the sum but receives nothing: 8 x 30 / 80 = 3, 8 x 10 / 80 = 1.
    Trafico(con(), clave, 10, 10, "TPBCL", 40);
    Trafico(con(), clave, 10, 900, "ix", 8, 1, 2);
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 11), 3);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 12), 1);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 10), 0);
}

TEST_F(Reparto, ISPPorDestinoYFilasSinTrafico)
{
    // ISP of 5 arriving at 11 from another operator: the only basic row ending at 11 carries 30 of 30.
    // The basic row with empty traffic ending at 11 is left at 0; one with traffic 0 gets 0.
    Trafico(con(), clave, 12, 11, "TPBCL", QVariant());
    Trafico(con(), clave, 13, 11, QVariant(), 0);
    Trafico(con(), clave, 900, 11, "ISP", 5, 2, 1);
    // Rows without an exchange at the end used, or without traffic, allot nothing.
    Trafico(con(), clave, QVariant(), QVariant(), "ISP", 7, 2, 1);
    Trafico(con(), clave, 900, 12, "ISP", QVariant(), 2, 1);
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 10, 11), 5);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 12, 11), 0);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 13, 11), 0);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 10, 12), 0);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 11), 0);
}

TEST_F(Reparto, AmbosExtremosSeSuman)
{
    // A basic route in lower case receives like the others. IX of 8 leaving 10 is shared over
    // 30 + 10 + 40 = 80: 3, 1 and 4. IX of 6 arriving at 11 goes whole to the only basic route ending
    // there (30 of 30), so 10 -> 11 holds 6 + 3 = 9.
    Trafico(con(), clave, 10, 13, "tpbcl", 40);
    Trafico(con(), clave, 10, 900, "IX", 8, 1, 2);
    Trafico(con(), clave, 900, 11, "IX", 6, 2, 1);
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 11), 9);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 12), 1);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 13), 4);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 10, 13), 0);
}

TEST_F(Reparto, SinIXNiISPTodoEnCero)
{
    Consulta::Ejecutar(con(), "UPDATE Trafico SET CantTraficoIX = 4, CantTraficoISP = 9");
    // Another scenario's rows are not touched.
    const ClaveEscenario otro = Escenario(1, 2);
    CrearEscenario(con(), otro);
    Trafico(con(), otro, 10, 11, "TPBCL", 30);
    Consulta::Ejecutar(con(), "UPDATE Trafico SET CantTraficoIX = 4 WHERE IdEscenario = 2");
    RepartirTraficoIXISP(con(), clave);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoIX", 10, 12), 0);
    EXPECT_DOUBLE_EQ(Asignado("CantTraficoISP", 10, 12), 0);
    EXPECT_DOUBLE_EQ(Consulta::Valor(con(), "SELECT CantTraficoIX FROM Trafico WHERE IdEscenario = 2").toDouble(), 4);
}

TEST_F(Reparto, LasFilasSeSumanEnUnMismoOrdenComoQuieraQueEstenGuardadas)
{
    // Exchange 10 carries 0.3 to 11 and twice to 12 (0.1 and 0.2), and IX of 1 to another operator.
    // The sum over the exchange goes by route and then traffic, (0.3 + 0.1) + 0.2, whichever of the
    // two rows to 12 was stored first; (0.3 + 0.2) + 0.1 would give another last digit.
    const double suma = (0.3 + 0.1) + 0.2;
    ASSERT_NE(suma, (0.3 + 0.2) + 0.1);
    std::vector<std::vector<QVariant>> repartidos;
    for (const int escenario : {2, 3}) {
        const ClaveEscenario esc = Escenario(1, escenario);
        CrearEscenario(con(), esc);
        Trafico(con(), esc, 10, 11, "TPBCL", 0.3);
        Trafico(con(), esc, 10, 12, "TPBCL", escenario == 2 ? 0.1 : 0.2);
        Trafico(con(), esc, 10, 12, "TPBCL", escenario == 2 ? 0.2 : 0.1);
        Trafico(con(), esc, 10, 900, "IX", 1, 1, 2);
        RepartirTraficoIXISP(con(), esc);
        std::vector<QVariant> ix;
        Consulta q(con());
        q.Add("SELECT CantTraficoIX FROM Trafico WHERE IdEscenario = :e AND Servicio = 'TPBCL' "
              "ORDER BY IdCentralDestino, CantTrafico");
        q.Bind("e", escenario);
        q.Open();
        while (q.Next())
            ix.push_back(q.Value(0));
        repartidos.push_back(ix);
    }
    const std::vector<QVariant> esperado = {0.3 / suma, 0.1 / suma, 0.2 / suma};
    for (const auto& ix : repartidos) {
        ASSERT_EQ(ix.size(), esperado.size());
        for (std::size_t i = 0; i < ix.size(); ++i)
            EXPECT_EQ(ix[i].toDouble(), esperado[i].toDouble()) << i;
    }
}

} // namespace
