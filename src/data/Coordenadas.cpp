/*
 * Reads numbers and angles written as free text, and computes the two distances of the model from
 * them. ParseNumber filters a text down to digits and points, and leerDecimal reads the leading
 * decimal of what is left. ParseGrados splits an angle into degrees, minutes and seconds, and
 * reads each part with ParseNumber. The text entry points parse their four coordinates and pass
 * them on. The geographic path drops signs, treats a zero as unknown, and ends in
 * DistanciaGranCirculo; the plane path ends in DistanciaPlanaNumeros.
 */
#include "Coordenadas.h"

#include <cmath>
#include <numbers>

namespace peln {

namespace {

// The longest leading "digits[.digits]" of a text made only of digits and points.
double leerDecimal(const QString& s)
{
    qsizetype fin = 0;
    bool punto = false;
    // Stops at the second point or at the first non-digit. "1.2.3" stops at index 3 and reads
    // "1.2"; an empty prefix fails to convert and gives 0.
    while (fin < s.size()) {
        const QChar c = s.at(fin);
        if (c == u'.') {
            if (punto)
                break;
            punto = true;
        } else if (!c.isDigit()) {
            break;
        }
        ++fin;
    }
    bool ok = false;
    const double v = s.left(fin).toDouble(&ok); // C locale whatever the user's setting
    return ok ? v : 0.0;
}

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

double ParseNumber(const QString& texto)
{
    QString guardado;
    guardado.reserve(texto.size());
    bool negativo = false;
    // Signs do not cancel each other: "--3" and "(3)" both give -3, and a sign after the digits,
    // as in "3-", counts as well.
    for (const QChar c : texto) {
        if (esDigito(c) || c == u'.')
            guardado.append(c);
        else if (c == u'-' || c == u'(' || c == u')')
            negativo = true;
    }
    const double v = leerDecimal(guardado);
    return negativo ? -v : v;
}

double ParseGrados(const QString& texto)
{
    if (texto.isEmpty())
        return 0.0;
    QString partes[3];
    int parte = 0; // 0 degrees, 1 minutes, 2 or more seconds
    // Each separator advances one part, so "4  30" with two spaces reads 30 as seconds. Trace of
    // "-74:05:30": "-74" goes to degrees, "05" fills the minutes and moves on, and "30" goes to
    // seconds, giving -74.0917.
    for (QChar c : texto) {
        if (c == u',')
            c = u'.';
        if (esDigito(c) || c == u'-' || c == u'.') {
            partes[std::min(parte, 2)].append(c);
            // Minutes take at most two characters, separator or not.
            if (partes[1].size() >= 2)
                ++parte;
        } else {
            ++parte;
        }
        parte = std::min(parte, 2);
    }
    const double g = ParseNumber(partes[0]);
    const double m = ParseNumber(partes[1]);
    const double s = ParseNumber(partes[2]);
    const bool signoGrados = partes[0].contains(u'-');
    const bool signoResto = partes[1].contains(u'-') || partes[2].contains(u'-');
    // "-74:05:30" means minus the whole angle, not -74 plus the minutes and seconds.
    if (signoGrados && !signoResto)
        return -(std::fabs(g) + m / 60.0 + s / 3600.0);
    return g + m / 60.0 + s / 3600.0;
}

double DistanciaGranCirculo(double lat1, double lon1, double lat2, double lon2)
{
    using std::numbers::pi_v;
    constexpr long double aRad = pi_v<long double> / 180.0L;
    const long double a1 = lat1 * aRad;
    const long double a2 = lat2 * aRad;
    const long double dl = (static_cast<long double>(lon1) - lon2) * aRad;
    const long double x = std::sin(a1) * std::sin(a2) + std::cos(a1) * std::cos(a2) * std::cos(dl);
    long double angulo = 0.0L;
    // A cosine outside [-1, 1] has no real arccosine, so the angle stays 0.
    if (x >= -1.0L && x <= 1.0L) // also false for NaN
        angulo = std::acos(x) / aRad;
    // One degree of arc gives 69 × 1.6 = 110.4 km.
    return static_cast<double>(angulo * 69.0L * 1.6L);
}

double DistanciaGeografica(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2)
{
    return DistanciaGeograficaGrados(std::fabs(ParseGrados(lat1)), std::fabs(ParseGrados(lon1)),
        std::fabs(ParseGrados(lat2)), std::fabs(ParseGrados(lon2)));
}

double DistanciaGeograficaGrados(double a1, double o1, double a2, double o2)
{
    // A coordinate of exactly 0 is taken as missing, not as the equator or the meridian.
    if (a1 == 0.0 || o1 == 0.0 || a2 == 0.0 || o2 == 0.0)
        return 0.0;
    if (a1 == a2 && o1 == o2)
        return 0.0;
    return DistanciaGranCirculo(a1, o1, a2, o2);
}

double DistanciaPlana(const QString& v1, const QString& h1, const QString& v2, const QString& h2)
{
    return DistanciaPlanaNumeros(ParseNumber(v1), ParseNumber(h1), ParseNumber(v2), ParseNumber(h2));
}

double DistanciaPlanaNumeros(double v1, double h1, double v2, double h2)
{
    const double dh = h1 - h2;
    const double dv = v1 - v2;
    // Example: (0,0) to (3,4) gives sqrt(25 / 10) ≈ 1.58.
    return std::sqrt((dh * dh + dv * dv) / 10.0);
}

} // namespace peln
