/*
 * Tests the program's numeric helpers: half-even rounding of doubles to a number of decimals and
 * to an integer, truncation and ceiling that absorb last-bit binary error, the Currency type
 * counted in ten-thousandths, and null variants read as zero. Each group is a table of cases
 * walked by a parameterised suite or a loop, and every failure is labelled with its input.
 */
#include "data/Numeros.h"

#include <gtest/gtest.h>

using namespace peln;

// One row of the parameterised suite: the input, the decimals to keep and the value expected after
// rounding.
struct CasoRedondeo {
    double valor;
    int decimales;
    double esperado;
};

class RedondeoMitadPar : public ::testing::TestWithParam<CasoRedondeo> { };

TEST_P(RedondeoMitadPar, RedondeaLasMitadesAlPar)
{
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(RoundHalfEven(c.valor, c.decimales), c.esperado) << c.valor << " a " << c.decimales;
}

// Ties go to the even neighbour on either sign: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. At
// four decimals, 0.00015 and 0.00025 both give 0.0002. The decimal literal is treated as the tie
// even where its double lies a hair off it.
INSTANTIATE_TEST_SUITE_P(Casos, RedondeoMitadPar,
    ::testing::Values(CasoRedondeo{2.5, 0, 2}, CasoRedondeo{3.5, 0, 4}, CasoRedondeo{-2.5, 0, -2},
        CasoRedondeo{-3.5, 0, -4}, CasoRedondeo{0.5, 0, 0}, CasoRedondeo{1.5, 0, 2}, CasoRedondeo{2.4999, 0, 2},
        CasoRedondeo{2.5001, 0, 3}, CasoRedondeo{0.00005, 4, 0.0}, CasoRedondeo{0.00015, 4, 0.0002},
        CasoRedondeo{0.00025, 4, 0.0002}, CasoRedondeo{1.23456, 4, 1.2346}, CasoRedondeo{-0.00015, 4, -0.0002},
        CasoRedondeo{1234567.12345, 4, 1234567.1234}, CasoRedondeo{0.125, 2, 0.12}, CasoRedondeo{0.135, 2, 0.14},
        // Amounts of tens of thousands of millions: the noise of the last bits must not turn a
        // value with four decimals, or one near a whole ten-thousandth, into a tie.
        CasoRedondeo{54976463953.4335, 4, 54976463953.4335}, CasoRedondeo{86399758185.2665, 4, 86399758185.2665},
        CasoRedondeo{12345678901.23449, 4, 12345678901.2345}, CasoRedondeo{12345678901.23441, 4, 12345678901.2344},
        CasoRedondeo{12345678901.23445, 4, 12345678901.2344}, CasoRedondeo{12345678901.23455, 4, 12345678901.2346}));

// Values that are not ties round to the nearest integer as usual, so 7.2 gives 7 and 7.7 gives 8.
TEST(Redondeo, EnteroMitadPar)
{
    EXPECT_EQ(RedondearEntero(2.5), 2);
    EXPECT_EQ(RedondearEntero(3.5), 4);
    EXPECT_EQ(RedondearEntero(-2.5), -2);
    EXPECT_EQ(RedondearEntero(7.2), 7);
    EXPECT_EQ(RedondearEntero(7.7), 8);
}

TEST(Redondeo, TruncYCeilAbsorbenElRuidoBinario)
{
    EXPECT_EQ(Ceil(50 * 1.1), 55); // 55.000000000000007
    EXPECT_EQ(Trunc(0.29 * 100), 29); // 28.999999999999996
    EXPECT_EQ(Ceil(55.01), 56);
    EXPECT_EQ(Trunc(55.99), 55);
    // For negatives, Ceil goes up towards zero and Trunc cuts towards zero, so both give -1 for
    // -1.5.
    EXPECT_EQ(Ceil(-1.5), -1);
    EXPECT_EQ(Trunc(-1.5), -1);
    EXPECT_EQ(Ceil(0.0), 0);
    EXPECT_EQ(Ceil(30.0 / 30), 1);
    EXPECT_EQ(Ceil(61.0 / 30), 3);
}

// FromDouble rounds half-even to four decimals: 12.34565 keeps 12.3456 because 6 is even. The sum
// 0.1+0.2 evaluates to 0.30000000000000004 and still prints 0.3000.
TEST(Moneda, ConversionDesdeRealMitadPar)
{
    struct {
        double v;
        const char* texto;
    } casos[] = {{0.00005, "0.0000"}, {0.00015, "0.0002"}, {0.00025, "0.0002"}, {12.34565, "12.3456"},
        {-0.00015, "-0.0002"}, {1e9 + 0.5, "1000000000.5000"}, {0.1 + 0.2, "0.3000"}};
    for (const auto& c : casos)
        EXPECT_EQ(Currency::FromDouble(c.v).toString(), QString::fromLatin1(c.texto)) << c.v;
}

// From text, the tie is decided on the decimal digits themselves. The input 0.000151 lies past the
// tie and goes up, while the trailing zeros of 2.00005000 leave an exact tie that stays at 2.0000.
TEST(Moneda, ConversionDesdeTextoDecimalExacta)
{
    struct {
        const char* entrada;
        const char* salida;
    } casos[] = {{"123.4567", "123.4567"}, {"-0.5", "-0.5000"}, {"10", "10.0000"}, {"0.00005", "0.0000"},
        {"0.00015", "0.0002"}, {"0.000151", "0.0002"}, {"2.00005000", "2.0000"}, {"2.00015000", "2.0002"}};
    for (const auto& c : casos) {
        bool ok = false;
        EXPECT_EQ(Currency::FromString(QString::fromLatin1(c.entrada), &ok).toString(), QString::fromLatin1(c.salida))
            << c.entrada;
        EXPECT_TRUE(ok);
    }
}

TEST(Moneda, AritmeticaEnDiezmilesimas)
{
    const Currency precio = Currency::FromString(QStringLiteral("0.1000"));
    Currency total;
    for (int i = 0; i < 10; ++i)
        total += precio;
    EXPECT_EQ(total, Currency::FromRaw(10000)); // exactly 1, no binary drift
    EXPECT_EQ((Currency::FromString(QStringLiteral("3.3333")) * 3).toString(), QStringLiteral("9.9999"));
    // A raw value of 1 times 0.5 is half a ten-thousandth, a tie rounded to the even 0. On the
    // next line, raw 3 gives 1.5, which rounds to 2.
    EXPECT_EQ((Currency::FromString(QStringLiteral("0.0001")) * 0.5).toString(), QStringLiteral("0.0000"));
    EXPECT_EQ((Currency::FromString(QStringLiteral("0.0003")) * 0.5).toString(), QStringLiteral("0.0002"));
    EXPECT_EQ(Currency::FromVariant(QVariant()).raw(), 0);
    EXPECT_EQ(Currency::FromVariant(QVariant(QStringLiteral("5.25"))).toString(), QStringLiteral("5.2500"));
}

TEST(Nulos, NuloACero)
{
    EXPECT_EQ(NuloACero(QVariant()), 0.0);
    EXPECT_EQ(NuloACero(QVariant(QMetaType::fromType<double>())), 0.0);
    EXPECT_EQ(NuloACero(QVariant(QString())), 0.0);
    EXPECT_EQ(NuloACero(QVariant(2.5)), 2.5);
    EXPECT_EQ(NuloACero(QVariant(QStringLiteral("7.5"))), 7.5);
}
