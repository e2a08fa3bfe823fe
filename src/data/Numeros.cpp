#include "Numeros.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace peln {

double RoundHalfEven(double x)
{
    if (!std::isfinite(x))
        return x;
    double entero = std::floor(x);
    double resto = x - entero;
    if (resto > 0.5)
        return entero + 1.0;
    if (resto < 0.5)
        return entero;
    return std::fmod(entero, 2.0) == 0.0 ? entero : entero + 1.0;
}

namespace {
constexpr long double kMaximoMitad = 0.25L;

// 10^n is exact in long double up to n = 27 (5^27 < 2^64), so the table holds what pow() gives,
// without its cost (about half a microsecond a call): every money amount of a run is rounded.
long double PotenciaDiez(int n)
{
    static const auto tabla = [] {
        std::array<long double, 28> t{};
        long double p = 1.0L;
        for (long double& v : t) {
            v = p;
            p *= 10.0L;
        }
        return t;
    }();
    return n >= 0 && n < static_cast<int>(tabla.size()) ? tabla[static_cast<std::size_t>(n)] : std::pow(10.0L, n);
}
} // namespace

double RoundHalfEven(double x, int decimales)
{
    if (!std::isfinite(x))
        return x;
    // A double such as 0.00015 lies a few ulps off the decimal tie it stands for;
    // a tie within that noise is treated as a real tie. Never beyond a quarter: on large amounts
    // a few ulps reach a whole unit of the last decimal, and a value nearer a whole number than a
    // tie stands for that number.
    const long double escala = PotenciaDiez(decimales);
    const long double y = static_cast<long double>(x) * escala;
    const long double entero = std::floor(y);
    const long double resto = y - entero;
    const long double tol
        = std::min(kMaximoMitad, 4.0L * std::numeric_limits<double>::epsilon() * std::max(1.0L, std::fabs(y)));
    long double r;
    if (std::fabs(resto - 0.5L) <= tol)
        r = std::fmod(entero, 2.0L) == 0.0L ? entero : entero + 1.0L;
    else
        r = resto > 0.5L ? entero + 1.0L : entero;
    return static_cast<double>(r / escala);
}

std::int64_t RedondearEntero(double x)
{
    return static_cast<std::int64_t>(RoundHalfEven(x));
}

static double tolerancia(double x)
{
    return 1e-9 * std::max(1.0, std::fabs(x));
}

double Trunc(double x)
{
    double r = std::round(x);
    if (std::fabs(x - r) <= tolerancia(x))
        return r;
    return std::trunc(x);
}

double Ceil(double x)
{
    return std::ceil(x - tolerancia(x));
}

double NuloACero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

Currency Currency::FromDouble(double v)
{
    return FromRaw(static_cast<std::int64_t>(RoundHalfEven(RoundHalfEven(v, 4) * Escala)));
}

Currency Currency::FromString(const QString& texto, bool* ok)
{
    QString t = texto.trimmed();
    bool neg = false;
    if (t.startsWith(u'-')) {
        neg = true;
        t.remove(0, 1);
    } else if (t.startsWith(u'+')) {
        t.remove(0, 1);
    }
    if (t.contains(u'e') || t.contains(u'E')) {
        bool okd = false;
        double d = texto.toDouble(&okd);
        if (ok)
            *ok = okd;
        return okd ? FromDouble(d) : Currency();
    }
    const qsizetype punto = t.indexOf(u'.');
    QString ent = punto < 0 ? t : t.left(punto);
    QString dec = punto < 0 ? QString() : t.mid(punto + 1);
    bool okE = true, okD = true;
    std::int64_t e = ent.isEmpty() ? 0 : ent.toLongLong(&okE);
    // Four decimals kept; the fifth and beyond decide the rounding, halves to even.
    QString cuatro = (dec + QStringLiteral("0000")).left(4);
    std::int64_t d = cuatro.toLongLong(&okD);
    std::int64_t raw = e * Escala + d;
    if (dec.size() > 4) {
        const QString resto = dec.mid(4);
        for (QChar c : resto)
            if (!c.isDigit())
                okD = false;
        const bool mitad = resto.front() == u'5' && resto.mid(1).count(u'0') == resto.size() - 1;
        if (resto.front() > u'5' || (resto.front() == u'5' && !mitad) || (mitad && (raw % 2 != 0)))
            raw += 1;
    }
    if (ok)
        *ok = okE && okD && !t.isEmpty();
    return FromRaw(neg ? -raw : raw);
}

Currency Currency::FromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return FromString(v.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FromRaw(v.toLongLong() * Escala);
    default:
        return FromDouble(v.toDouble());
    }
}

QString Currency::toString() const
{
    const std::int64_t a = m_raw < 0 ? -m_raw : m_raw;
    return QStringLiteral("%1%2.%3")
        .arg(m_raw < 0 ? QStringLiteral("-") : QString())
        .arg(a / Escala)
        .arg(a % Escala, 4, 10, QLatin1Char('0'));
}

Currency Currency::operator*(double f) const
{
    long double r = static_cast<long double>(m_raw) * f;
    long double entero = std::floor(r);
    long double resto = r - entero;
    long double res;
    if (std::fabs(resto - 0.5L) < 1e-9L)
        res = std::fmod(entero, 2.0L) == 0.0L ? entero : entero + 1.0L;
    else
        res = resto > 0.5L ? entero + 1.0L : entero;
    return FromRaw(static_cast<std::int64_t>(res));
}

Currency Currency::operator/(double d) const
{
    return *this * (1.0 / d);
}

} // namespace peln
