#pragma once
// Number helpers shared by the whole program: money as fixed point and the
// rounding rules of the cost model (halves to even, truncation and ceiling
// that ignore binary noise).

#include <QString>
#include <QVariant>
#include <cstdint>

namespace peln {

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);
// Rounds to `decimales` places, halves to even, working on the decimal value
// the double stands for (so 0.00015 -> 0.0002 at four places).
double RoundHalfEven(double x, int decimales);
// Whole number as a 64-bit integer, halves to even.
std::int64_t RedondearEntero(double x);

// Truncation and ceiling that first absorb binary noise: 50 * 1.1 is 55.000000000000007
// and must give 55 for Ceil, and 0.29 * 100 is 28.999999999999996 and must give 29 for Trunc.
double Trunc(double x);
double Ceil(double x);

// A null or empty value read as a number is 0.
double NuloACero(const QVariant& v);

// Money: 64-bit integer of ten-thousandths, as the legacy currency type.
class Currency {
public:
    static constexpr std::int64_t Escala = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // A real becomes money rounded half to even at four decimals.
    static Currency FromDouble(double v);
    // Decimal text as PostgreSQL NUMERIC returns it ("123.4567"); exact, no binary detour.
    static Currency FromString(const QString& texto, bool* ok = nullptr);
    // A database value: null reads as 0; numbers and decimal texts are accepted.
    static Currency FromVariant(const QVariant& v);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Escala; }
    // Plain decimal text with a point and four decimals, for storage and tests.
    QString toString() const;
    // The value bound into SQL: a double rounded to four decimals.
    QVariant toVariant() const { return QVariant(toDouble()); }

    Currency operator+(Currency o) const { return FromRaw(m_raw + o.m_raw); }
    Currency operator-(Currency o) const { return FromRaw(m_raw - o.m_raw); }
    Currency operator-() const { return FromRaw(-m_raw); }
    Currency& operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    // Money times a real quantity, rounded half to even to the ten-thousandth.
    Currency operator*(double f) const;
    Currency operator/(double d) const;
    auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace peln
