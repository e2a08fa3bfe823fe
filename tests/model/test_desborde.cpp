// Overflow of high-usage routes to the route towards the superior exchange,
// traffic entering through tandem routes, and the final circuits and E1.

#include "BaseDatosPrueba.h"
#include "FixturaTrafico.h"
#include "data/Error.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

struct RutaFinal {
    int origen, destino;
    const char* tipo;
    double total, aplicado, entrantes;
    int circuitos, desborde, e1;
};

struct CasoDesborde {
    const char* nombre;
    ParametrosSql parametros;
    std::vector<RutaInfo> rutas;
    std::vector<RutaFinal> esperadas; // in route key order
    bool aviso; // the run log warns about an exchange without a route to its superior
};

void PrintTo(const CasoDesborde& c, std::ostream* os)
{
    *os << c.nombre;
}

class DesbordeTabla : public ::testing::TestWithParam<CasoDesborde> { };

TEST_P(DesbordeTabla, CircuitosFinales)
{
    const CasoDesborde& c = GetParam();
    BaseDatosPrueba bd;
    EscenarioTrafico esc;
    CrearEscenarioTrafico(bd.con(), esc);
    FijarParametros(bd.con(), esc, c.parametros);
    for (const RutaInfo& r : c.rutas)
        AgregarInfoRUTA(bd.con(), esc, r);
    TDatos datos(bd.con());
    QStringList log;
    datos.FijarLog([&](const QString& l) { log << l; });
    Preparar(datos, esc);
    datos.DimensionarDesborde(esc.clave());

    const auto filas = FilasInfoRUTA(bd.con(), esc);
    ASSERT_EQ(filas.size(), c.esperadas.size());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const QVariantMap& f = filas[i];
        const RutaFinal& e = c.esperadas[i];
        SCOPED_TRACE(testing::Message() << "ruta " << e.origen << "-" << e.destino << " " << e.tipo);
        EXPECT_EQ(Val(f, "IdCentralOrigen").toInt(), e.origen);
        EXPECT_EQ(Val(f, "IdCentralDestino").toInt(), e.destino);
        EXPECT_EQ(Val(f, "TipoRuta").toString(), e.tipo);
        EXPECT_NEAR(Num(f, "TrafTotal"), e.total, 1e-12);
        EXPECT_NEAR(Num(f, "TrafTotalAplic"), e.aplicado, 1e-12);
        EXPECT_NEAR(Num(f, "TrafRutasEntrantes"), e.entrantes, 1e-12);
        EXPECT_EQ(Val(f, "CantCircuitos").toInt(), e.circuitos);
        EXPECT_EQ(Val(f, "CantCircuitosDesborde").toInt(), e.desborde);
        EXPECT_EQ(Val(f, "E1ruta").toInt(), e.e1);
        EXPECT_EQ(Val(f, "idRuta").toInt(), 0);
    }
    const bool avisado = log.filter("La central 4").size() == 1;
    EXPECT_EQ(avisado, c.aviso) << log.join("\n").toStdString();
}

// Circuit counts from Erlang B at the direct probability 0.002 unless told: 9 E need 19 circuits
// (18 carry 8.64 E, 19 carry 9.35 E); 10 E need 20; 14 E need 26 (at 25 the loss is 0.24 %,
// at 26 0.13 %); 20 E need 34 (0.20 % at 33, 0.12 % at 34); 0.2 E needs 3 (2 carry 0.065 E,
// 3 carry 0.249 E); 1 E needs 6; 3 E need 10 (9 carry 2.85 E, 10 carry 3.43 E); at 0.01, 6 E
// need 13 (12 carry 5.88 E, 13 carry 6.61 E).
//
// The worked overflow of one high-usage route of a = 10 E and n = 12 circuits, Desborde 0.1:
//   m = 0.1 x 10 = 1; v = 1 x (1 - 1 + 10 / (12 + 1 + 1 - 10)) = 2.5; z = 2.5 / 1 = 2.5;
//   A* = 2.5 + 3 x 2.5 x 1.5 = 13.75; x = 1 - 1 / 3.5; N* = ceil(13.75 x 3.5 / 2.5 - 2) = ceil(17.25) = 18;
//   at ProbabilidadPerdidaRutaTan 0.01: B = 10 x 0.01 / 13.75 and Erlang B gives 23, so 23 - 18 = 5
//   overflow circuits; the high-usage route carries 10 - 1 = 9 E.
INSTANTIATE_TEST_SUITE_P(CasosDeDesborde, DesbordeTabla,
    ::testing::Values(
        // The tandem route to the superior ends with 26 + 5 = 31 circuits in its E1: 2 E1.
        // The interconnection route keeps 0 circuits and 0 E1.
        CasoDesborde{"ejemplo_resuelto", {{"Desborde", 0.1}, {"ProbabilidadPerdidaRutaTan", 0.01}},
            {{2, 5, "I", "TS", 0, 0, 0, 0}, {4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 3, "T", "RSU", 3, 14, 26, 1}},
            {{2, 5, "I", 0, 0, 0, 0, 0, 0}, {4, 2, "H", 10, 9, 0, 19, 0, 1}, {4, 3, "T", 14, 14, 0, 26, 5, 2}}, false},
        // Desborde 0: m = 0, so z and x are 0 and no overflow; the high-usage route keeps 10 E.
        CasoDesborde{"desborde_cero", {{"Desborde", 0.0}},
            {{4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 3, "T", "RSU", 3, 14, 26, 1}},
            {{4, 2, "H", 10, 10, 0, 20, 0, 1}, {4, 3, "T", 14, 14, 0, 26, 0, 1}}, false},
        // No route to the superior 3: the high-usage route keeps its traffic and the log warns.
        CasoDesborde{"sin_ruta_hacia_la_superior", {{"Desborde", 0.1}},
            {{4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 6, "T", "RSU", 3, 14, 26, 1}},
            {{4, 2, "H", 10, 10, 0, 20, 0, 1}, {4, 6, "T", 14, 14, 0, 26, 0, 1}}, true},
        // The only route to the superior 3 is direct: the 5 overflow circuits of the worked example are
        // recorded on it, but its E1 come from its own 26 circuits (1 E1), and the log says so.
        CasoDesborde{"sin_ruta_tandem_el_desborde_se_advierte",
            {{"Desborde", 0.1}, {"ProbabilidadPerdidaRutaTan", 0.01}},
            {{4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 3, "D", "RSU", 3, 14, 26, 1}},
            {{4, 2, "H", 10, 9, 0, 19, 0, 1}, {4, 3, "D", 14, 14, 0, 26, 5, 1}}, true},
        // At ProbabilidadPerdidaRutaTan 0.5, B = 5 / 13.75 = 0.36, and 14 circuits already lose less than
        // 20 % of 13.75 E (they carry 14.41 E at 20 %): n_T <= 14 < N* = 18, stored as 0. The tandem
        // route's 3 circuits then give 1 E1 in place of the 7 stored before.
        CasoDesborde{"desborde_negativo_se_guarda_como_cero", {{"Desborde", 0.1}, {"ProbabilidadPerdidaRutaTan", 0.5}},
            {{4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 3, "T", "RSU", 3, 0.2, 3, 7}},
            {{4, 2, "H", 10, 9, 0, 19, 0, 1}, {4, 3, "T", 0.2, 0.2, 0, 3, 0, 1}}, false},
        // A direct route with the same end points keeps its 20 E; the high-usage one overflows as worked.
        CasoDesborde{"la_directa_con_los_mismos_extremos_conserva_su_trafico",
            {{"Desborde", 0.1}, {"ProbabilidadPerdidaRutaTan", 0.01}},
            {{4, 2, "D", "RSU", 3, 20, 34, 2}, {4, 2, "H", "RSU", 3, 10, 12, 1}, {4, 3, "T", "RSU", 3, 14, 26, 1}},
            {{4, 2, "D", 20, 20, 0, 34, 0, 2}, {4, 2, "H", 10, 9, 0, 19, 0, 1}, {4, 3, "T", 14, 14, 0, 26, 5, 2}},
            false},
        // 6 -> 5 enters the RSU 5, 5 -> 3 enters the LS 3: the LS's tandem route takes 5 -> 3 as it
        // stood before (2 E), not with the 1 E this phase adds to it.
        CasoDesborde{"entrantes_como_estaban_antes", {},
            {{6, 5, "T", "RSU", 0, 1, 6, 1}, {5, 3, "T", "RSU", 0, 2, 8, 1}, {3, 1, "T", "LS", 0, 4, 10, 1}},
            {{3, 1, "T", 6, 6, 2, 13, 0, 1}, {5, 3, "T", 3, 3, 1, 10, 0, 1}, {6, 5, "T", 1, 1, 0, 6, 0, 1}}, false}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(DesbordeError, DivisorCeroDetieneElPasoSinCambiarLasRutas)
{
    BaseDatosPrueba bd;
    EscenarioTrafico esc;
    CrearEscenarioTrafico(bd.con(), esc);
    // m = 0.5 x 10 = 5 and 4 + 1 + 5 - 10 = 0.
    FijarParametros(bd.con(), esc, {{"Desborde", 0.5}});
    AgregarInfoRUTA(bd.con(), esc, {4, 2, "H", "RSU", 3, 10, 4, 1});
    AgregarInfoRUTA(bd.con(), esc, {4, 3, "T", "RSU", 3, 14, 26, 1});
    TDatos datos(bd.con());
    Preparar(datos, esc);
    try {
        datos.DimensionarDesborde(esc.clave());
        FAIL() << "se esperaba un error";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("central 4")) << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("central 2")) << e.mensaje().toStdString();
    }
    const auto filas = FilasInfoRUTA(bd.con(), esc);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_DOUBLE_EQ(Num(filas[0], "TrafTotalAplic"), 10.0);
    EXPECT_EQ(Val(filas[0], "CantCircuitos").toInt(), 4);
    EXPECT_EQ(Val(filas[1], "CantCircuitosDesborde").toInt(), 0);
    EXPECT_EQ(Val(filas[1], "idRuta").toInt(), 7);
}

} // namespace
