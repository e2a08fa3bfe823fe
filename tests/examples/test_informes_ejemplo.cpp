// The reports over the sample network as a user gets them after a run: the analysis workbook
// holds the scenario's whole investment, and the E1 report needs no E1 when every call may be lost.

#include "BaseDatosPrueba.h"
#include "RedEjemplo.h"
#include "data/Consulta.h"
#include "reports/analisis/Analisis.h"
#include "reports/insumos/Insumos.h"

#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

// The sum of the subcomponent total rows ("Total Sub ..." in B, the cost in F).
double InversionDelLibro(const Hoja& h)
{
    double t = 0;
    for (int f = 0; f < h.filasUsadas(); ++f)
        if (h.celda(f, 1).valor().toString().startsWith(QStringLiteral("Total Sub ")))
            t += h.celda(f, 5).valor().toDouble();
    return t;
}

class InformesEjemplo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bd = new BaseDatosPrueba;
        ConstruirRedEjemplo(bd->con());
        CargarModulos(bd->con(), kProyecto, kEscenario);
        const Calculo c = Calcular(bd->con(), kProyecto, kEscenario);
        calculado = c.calculado;
    }
    static void TearDownTestSuite()
    {
        delete bd;
        bd = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(calculado); }

    static double Suma(const char* sql)
    {
        return Consulta::Valor(bd->con(), sql, {{"p", kProyecto}, {"e", kEscenario}}).toDouble();
    }

    static inline BaseDatosPrueba* bd = nullptr;
    static inline bool calculado = false;
};

TEST_F(InformesEjemplo, ElLibroDeAnalisisTieneLaInversionDelEscenario)
{
    const double inversion = Suma("SELECT SUM(CostoTotal) FROM InfoCA WHERE IdProyecto = :p AND IdEscenario = :e");
    ASSERT_GT(inversion, 0.0);
    // The sample has lines without a central (billing and management systems).
    EXPECT_GT(Suma("SELECT SUM(CostoTotal) FROM InfoINSUMOS WHERE IdProyecto = :p AND IdEscenario = :e"
                   " AND idCentral IS NULL"),
        0.0);
    const Libro libro = GenerarLibroAnalisis(bd->con(), kProyecto, kEscenario);
    ASSERT_EQ(libro.hojas.size(), 1u);
    EXPECT_NEAR(InversionDelLibro(libro.hojas[0]), inversion, 0.5);
}

TEST_F(InformesEjemplo, ConPerdidaTotalNoHacenFaltaE1)
{
    for (int servicio : {1, 2, 3}) {
        SCOPED_TRACE(servicio);
        const InformeE1 r = CalcularE1(bd->con(), {kVersion, kProyecto, kEscenario}, servicio, 4, 1.0);
        int total = 0;
        for (const FilaE1& f : r.filas)
            total += f.E1Aplic + f.E1 + f.E1ix + f.E1isp;
        EXPECT_EQ(total, 0);
    }
    // At the scenario's own loss probability the basic traffic does need E1.
    const InformeE1 r = CalcularE1(bd->con(), {kVersion, kProyecto, kEscenario}, 1, 1, 0.01);
    int total = 0;
    for (const FilaE1& f : r.filas)
        total += f.E1Aplic;
    EXPECT_GT(total, 0);
}

} // namespace
} // namespace peln::prueba
