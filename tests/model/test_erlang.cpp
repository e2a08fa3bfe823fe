// Erlang B circuit counts against the published loss tables.

#include "data/Error.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <limits>

using peln::TDatos;

namespace {

struct CasoErlang {
    double trafico; // erlangs
    double perdida; // blocking probability
    int circuitos; // least circuits
};

void PrintTo(const CasoErlang& c, std::ostream* os)
{
    *os << c.trafico << " E at " << c.perdida;
}

class ErlangBTabla : public ::testing::TestWithParam<CasoErlang> { };

TEST_P(ErlangBTabla, MenorNumeroDeCircuitos)
{
    const CasoErlang& c = GetParam();
    EXPECT_EQ(TDatos::NumCircuitosErlangB(c.perdida, c.trafico), c.circuitos);
}

// Least circuits read off the Erlang B capacity tables (traffic a circuit group carries at a given
// loss): each traffic lies between the capacities of n - 1 and n circuits, at least 0.008 % away
// from both. The 179 E and 500 E rows extend the printed tables with a 50-digit evaluation.
INSTANTIATE_TEST_SUITE_P(TablasPublicadas, ErlangBTabla,
    ::testing::Values(CasoErlang{0.1, 0.001, 3}, CasoErlang{1.0, 0.001, 6}, CasoErlang{4.4, 0.001, 13},
        CasoErlang{10.0, 0.001, 21}, CasoErlang{37.5, 0.001, 57}, CasoErlang{84.0, 0.001, 110},
        CasoErlang{179.0, 0.001, 215}, CasoErlang{500.0, 0.001, 555}, CasoErlang{0.1, 0.002, 3},
        CasoErlang{1.0, 0.002, 6}, CasoErlang{4.4, 0.002, 12}, CasoErlang{10.0, 0.002, 20}, CasoErlang{37.5, 0.002, 55},
        CasoErlang{84.0, 0.002, 108}, CasoErlang{179.0, 0.002, 211}, CasoErlang{500.0, 0.002, 548},
        CasoErlang{0.1, 0.005, 2}, CasoErlang{1.0, 0.005, 5}, CasoErlang{4.4, 0.005, 11}, CasoErlang{10.0, 0.005, 19},
        CasoErlang{37.5, 0.005, 52}, CasoErlang{84.0, 0.005, 104}, CasoErlang{179.0, 0.005, 205},
        CasoErlang{500.0, 0.005, 537}, CasoErlang{0.1, 0.01, 2}, CasoErlang{1.0, 0.01, 5}, CasoErlang{4.4, 0.01, 10},
        CasoErlang{10.0, 0.01, 18}, CasoErlang{37.5, 0.01, 50}, CasoErlang{84.0, 0.01, 100},
        CasoErlang{179.0, 0.01, 200}, CasoErlang{500.0, 0.01, 527}, CasoErlang{0.1, 0.02, 2}, CasoErlang{1.0, 0.02, 4},
        CasoErlang{4.4, 0.02, 10}, CasoErlang{10.0, 0.02, 17}, CasoErlang{37.5, 0.02, 48}, CasoErlang{84.0, 0.02, 96},
        CasoErlang{179.0, 0.02, 193}, CasoErlang{500.0, 0.02, 514}, CasoErlang{0.1, 0.05, 2}, CasoErlang{1.0, 0.05, 4},
        CasoErlang{4.4, 0.05, 8}, CasoErlang{10.0, 0.05, 15}, CasoErlang{37.5, 0.05, 43}, CasoErlang{84.0, 0.05, 90},
        CasoErlang{179.0, 0.05, 182}, CasoErlang{500.0, 0.05, 489}));

// The worked numbers and the degenerate inputs the model states.
INSTANTIATE_TEST_SUITE_P(CasosDelModelo, ErlangBTabla,
    ::testing::Values(CasoErlang{10, 0.01, 18}, CasoErlang{10, 0.002, 20}, CasoErlang{0.01, 0.002, 2},
        CasoErlang{0, 0.01, 0}, CasoErlang{-3, 0.01, 0}, CasoErlang{10, 0, 0}, CasoErlang{10, -0.5, 0},
        CasoErlang{10, 1, 0}, CasoErlang{10, 1.5, 0}, CasoErlang{std::numeric_limits<double>::quiet_NaN(), 0.01, 0},
        CasoErlang{10, std::numeric_limits<double>::quiet_NaN(), 0},
        // 1/B(1) = 1 + 1/A reaches 1/P exactly: one circuit is enough.
        CasoErlang{1, 0.5, 1}));

TEST(ErlangB, ElCalculoDeGranTraficoEsElDeLaRecurrencia)
{
    // Around the switch to the four-step form the count grows by whole circuits, never jumps back.
    int anterior = 0;
    for (double a = 45.0; a <= 60.0; a += 0.05) {
        const int n = TDatos::NumCircuitosErlangB(0.01, a);
        EXPECT_GE(n, anterior) << a;
        anterior = n;
    }
}

TEST(ErlangB, SinPerdidaOTodaPerdidaNoHayCircuitos)
{
    // P = 0 asks for no loss at all, which no finite group gives: the model states 0. P = 1 lets every
    // call be lost: 1/B(0) = 1 already meets 1/P, so no circuit is needed, below 50 erlangs and above.
    for (double a : {0.01, 0.5, 1.0, 10.0, 49.99, 50.0, 50.01, 51.0, 84.0, 179.0, 500.0, 1234.5, 1.0e5}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(TDatos::NumCircuitosErlangB(0.0, a), 0);
        EXPECT_EQ(TDatos::NumCircuitosErlangB(1.0, a), 0);
        // Just below 1 one circuit is needed: 1/B(1) = 1 + 1/A exceeds 1/P for any A when P is near 1.
        EXPECT_EQ(TDatos::NumCircuitosErlangB(0.999999, a), 1);
    }
}

TEST(ErlangB, TraficoInfinitoSeRechaza)
{
    EXPECT_THROW(TDatos::NumCircuitosErlangB(0.01, std::numeric_limits<double>::infinity()), peln::ErrorUsuario);
}

} // namespace
