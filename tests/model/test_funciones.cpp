// Look-ups by scale, the custom model functions and the small helpers, on a
// fixture catalogue.

#include "BaseDatosPrueba.h"
#include "FixturaModelo.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "model/Datos.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;

namespace {

class FuncionesModelo : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& c = bd.con();
        for (const auto& [tipo, escala, valor] : std::vector<std::tuple<const char*, double, QVariant>>{
                 {"S", 10, 55.5}, {"S", 20, 60.5}, {"S", 30, QVariant()}, {"D", 5, 90.0}})
            Consulta::Ejecutar(c, "INSERT INTO Tipificaciones (TipoRed, Escala, Valor) VALUES (:t, :e, :v)",
                {{"t", tipo}, {"e", escala}, {"v", valor}});
        for (const auto& [escala, tamano] : std::vector<std::pair<double, double>>{{100, 12}, {200, 24}})
            Consulta::Ejecutar(
                c, "INSERT INTO Bastidores (Escala, Tamano) VALUES (:e, :t)", {{"e", escala}, {"t", tamano}});
        for (const auto& [escala, item] : std::vector<std::pair<int, const char*>>{{2, "CAM-A'1"}, {4, "CAM-B"}})
            Consulta::Ejecutar(
                c, "INSERT INTO RelacCamaras (Escala, idItem) VALUES (:e, :i)", {{"e", escala}, {"i", item}});
        for (const auto& [n, cant] : std::vector<std::pair<int, double>>{{2, 1.5}, {4, 3.0}}) {
            Consulta::Ejecutar(
                c, "INSERT INTO RelacDuctos (NumDuctos, Cantidad) VALUES (:n, :c)", {{"n", n}, {"c", cant}});
            Consulta::Ejecutar(
                c, "INSERT INTO RelacRepav (NumDuctos, Ancho) VALUES (:n, :c)", {{"n", n}, {"c", cant * 10}});
        }
        for (const auto& [cal, res] : std::vector<std::pair<double, double>>{{0.4, 135.9}, {0.5, 87.0}})
            Consulta::Ejecutar(
                c, "INSERT INTO Resistividades (calibre, Resistividad) VALUES (:c, :r)", {{"c", cal}, {"r", res}});
        Consulta::Ejecutar(c, "INSERT INTO Ciudades (CodCiudad, NombreCiudad, z) VALUES ('AB001', 'Uno', 1.25)");
        Consulta::Ejecutar(c, "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11001', 'Sin z')");
        for (const auto& [equiv, equipo] : std::vector<std::pair<int, const char*>>{{9, "EQ-Z"}, {2, "EQ-B"}})
            Consulta::Ejecutar(c,
                "INSERT INTO CentralEquiv (idProveedor, idProveedorEquiv, idEquipo) VALUES (5, :q, :e)",
                {{"q", equiv}, {"e", equipo}});
        for (const auto& [cap, item] : std::vector<std::pair<int, const char*>>{{1000, "SEL-1K"}, {2000, "SEL-2K"}})
            Consulta::Ejecutar(c,
                "INSERT INTO EspecSELEC (idComponente, idSubcomponente, idEquipo, Capacidad, idItem) "
                "VALUES ('02', '12', 'EQ''1', :c, :i)",
                {{"c", cap}, {"i", item}});
    }

    BaseDatosPrueba bd;
    TDatos datos{bd.con()};
};

TEST_F(FuncionesModelo, BusquedasPorEscalaTomanLaMenorNoInferior)
{
    const auto comprobar = [&] {
        // Valor rounded half to even; the scale between two rows takes the upper one.
        EXPECT_EQ(datos.BuscarTipificacion("S", 10), 56);
        EXPECT_EQ(datos.BuscarTipificacion("S", 15), 60);
        EXPECT_EQ(datos.BuscarTipificacion("s", 1), 56);
        EXPECT_EQ(datos.BuscarTipificacion("S", 25), 0); // a null Valor
        EXPECT_EQ(datos.BuscarTipificacion("S", 31), 0); // above the largest scale
        EXPECT_EQ(datos.BuscarTipificacion("D", 1), 90);

        EXPECT_EQ(datos.TamanoDeBastidor(150), 24);
        EXPECT_EQ(datos.TamanoDeBastidor(250), 0);
        EXPECT_EQ(datos.BuscarItemSelector("02", "12", "EQ'1", 1500), "SEL-2K");
        EXPECT_EQ(datos.BuscarItemSelector("02", "12", "EQ'1", 1000), "SEL-1K");
        EXPECT_EQ(datos.BuscarItemSelector("02", "12", "EQ'1", 3000), "");
        EXPECT_EQ(datos.BuscarItemSelector("02", "13", "EQ'1", 10), "");
    };
    comprobar();
    // Within a step each look-up is made once; asked again, each gives the same.
    datos.EmpezarPaso();
    comprobar();
    comprobar();
    datos.TerminarPaso();
}

TEST_F(FuncionesModelo, BusquedasPorClave)
{
    EXPECT_EQ(datos.BuscarEquipoEquivalente(5), "EQ-B"); // lowest equivalence first
    EXPECT_EQ(datos.BuscarEquipoEquivalente(6), "");
    EXPECT_DOUBLE_EQ(datos.FactorZDeLocalidad("AB001"), 1.25);
    EXPECT_DOUBLE_EQ(datos.FactorZDeLocalidad("ab001"), 1.25);
    EXPECT_EQ(datos.FactorZDeLocalidad("11001"), 0.0); // null z
    EXPECT_EQ(datos.FactorZDeLocalidad("99999"), 0.0);
}

struct CasoFuncion {
    const char* nombre;
    QVariantList args;
    QVariant esperado;
};

TEST_F(FuncionesModelo, FuncionesPersonalizadas)
{
    const CasoFuncion casos[] = {
        {"Resistividad", {0.4}, 135.9},
        {"Resistividad", {-0.4}, 0.0}, // a negative gauge is not looked up
        {"Resistividad", {0.45}, 0.0},
        {"TamanoDeBastidor", {"150"}, 24.0},
        {"PorcTipicoDeRed", {"S", 15}, 60},
        {"RelacionCamaras", {2.5}, "CAM-A'1"}, // 2.5 rounds to 2
        {"RelacionCamaras", {3.5}, "CAM-B"}, // 3.5 rounds to 4
        {"RelacionCamaras", {5}, 0},
        {"HallarFactorDeValorPresente", {10.9, 0.1}, 6.1445671057046},
        {"HallarFactorELE", {2.99, 0.1, 0.1}, 2.0},
        {"HallarNumCircuitos", {0.002, 10}, 20},
        {"HallarNumCircuitos", {"0.01", "10"}, 18},
        {"HallarFactorZ", {"ab001"}, 1.25},
        {"RelacionDuctos", {3}, 3.0},
        {"RelacionDuctos", {5}, 0.0}, // above the largest NumDuctos
        {"RelacionRepav", {1}, 15.0},
        {"relacionrepav", {4.4}, 30.0},
    };
    for (const CasoFuncion& c : casos) {
        const QVariant r = datos.EvaluarFuncion(c.nombre, c.args);
        if (c.esperado.typeId() == QMetaType::QString)
            EXPECT_EQ(r.toString(), c.esperado.toString()) << c.nombre;
        else
            EXPECT_NEAR(r.toDouble(), c.esperado.toDouble(), 1e-9) << c.nombre;
    }
    EXPECT_EQ(TDatos::FuncionesRegistradas().size(), 11);
}

TEST_F(FuncionesModelo, ArgumentosInvalidosSeRechazan)
{
    EXPECT_THROW(datos.EvaluarFuncion("HallarNumCircuitos", {0.01}), ErrorUsuario);
    EXPECT_THROW(datos.EvaluarFuncion("HallarNumCircuitos", {0.01, 10, 3}), ErrorUsuario);
    EXPECT_THROW(datos.EvaluarFuncion("HallarNumCircuitos", {"abc", 10}), ErrorUsuario);
    EXPECT_THROW(datos.EvaluarFuncion("Resistividad", {QVariant()}), ErrorUsuario);
    EXPECT_THROW(datos.EvaluarFuncion("NoExiste", {}), ErrorUsuario);
}

TEST(FuncionesSinBase, CodigoDeTiempoYDigitos)
{
    EXPECT_EQ(TDatos::TimeCode(QDateTime(QDate(2024, 5, 13), QTime(17, 5, 42))), "DH54");
    EXPECT_EQ(TDatos::TimeCode(QDateTime(QDate(2024, 5, 3), QTime(0, 0, 9))), "3000");
    EXPECT_EQ(TDatos::DigitChar(0), QChar('0'));
    EXPECT_EQ(TDatos::DigitChar(9), QChar('9'));
    EXPECT_EQ(TDatos::DigitChar(10), QChar('A'));
    EXPECT_EQ(TDatos::DigitChar(31), QChar('V'));
}

TEST(FuncionesSinBase, NuloACero)
{
    EXPECT_EQ(TDatos::NuloACero(QVariant()), QVariant(0));
    EXPECT_EQ(TDatos::NuloACero(QString("")), QVariant(QString("")));
    EXPECT_EQ(TDatos::NuloACero(2.5), QVariant(2.5));
}

TEST(FuncionesSinBase, LosLectoresDeTextoSonLosCompartidos)
{
    EXPECT_DOUBLE_EQ(TDatos::ParseNumber("(1,234.50)"), -1234.5);
    EXPECT_NEAR(TDatos::ParseGrados("-74:05:30"), -(74 + 5 / 60.0 + 30 / 3600.0), 1e-12);
    // "BCPM" measures in the plane, anything else in degrees.
    EXPECT_NEAR(TDatos::DistanciaCentrales("BCPM", "1000", "2000", "1300", "2400"), 158.11388300841898, 1e-9);
    EXPECT_NEAR(TDatos::DistanciaCentrales("GRAD", "4:0:0", "74:0:0", "5:0:0", "74:0:0"), 110.4, 1e-9);
}

TEST(ParametrosDelEscenario, LimitarDistancia)
{
    BaseDatosPrueba bd;
    prueba::CrearProyecto(bd.con(), 3);
    prueba::CrearEscenario(bd.con(), 3, 7);
    TDatos datos(bd.con());
    const ClaveEscenario clave{1, 3, 7, 1, "11001"};
    datos.TomarParametros(clave);
    EXPECT_EQ(datos.LimitarDistancia(80.0), 80.0); // no maximum
    prueba::FijarParametro(bd.con(), 3, 7, "DistanciaMaximaEntreCentrales", 50.0);
    datos.TomarParametros(clave);
    EXPECT_EQ(datos.LimitarDistancia(80.0), 50.0);
    EXPECT_EQ(datos.LimitarDistancia(30.0), 30.0);
}

} // namespace
