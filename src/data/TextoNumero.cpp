#include "TextoNumero.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace peln {

namespace {

// The common case without building a QString or matching a pattern: plain ASCII digits, sign, the
// separator and an exponent, read exactly; false sends the text the slow way.
bool LeerSimple(const QString& texto, QChar separador, double& x)
{
    char buf[48];
    const qsizetype n = texto.size();
    // Texts of 48 characters or more go the slow way, so the fixed buffer always has room.
    if (n >= qsizetype(sizeof buf))
        return false;
    const QChar* s = texto.constData();
    const char16_t sepu = separador.unicode();
    // A separator that is '-' or a digit would be confused with the sign or the digits, so such
    // texts skip the integer path.
    if (sepu != u'-' && !(sepu >= u'0' && sepu <= u'9')) {
        // Digits with at most one separator between digits, fifteen digits at most:
        // the digits as a whole number are exact in a double, and so is the power of
        // ten, so one division gives the correctly rounded value, as from_chars does.
        const char16_t* u = reinterpret_cast<const char16_t*>(s);
        qsizetype i = u[0] == u'-' ? 1 : 0;
        const bool negativo = i == 1;
        std::int64_t m = 0;
        int digitos = 0, decimales = 0;
        // An empty text or a lone "-" is not simple.
        bool sep = false, simple = i < n;
        for (; simple && i < n; ++i) {
            const char16_t c = u[i];
            if (c >= u'0' && c <= u'9') {
                m = m * 10 + (c - u'0');
                decimales += sep;
                simple = ++digitos <= 15;
            } else if (c == sepu && !sep && digitos > 0 && i + 1 < n) {
                sep = true;
            } else {
                simple = false;
            }
        }
        if (simple) {
            static constexpr double potencias[]
                = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            // Fifteen digits keep m below 2^53, so it is exact; "-12,5" with ',' gives m=125 and
            // decimales=1, so 125/10 = 12.5, negated to -12.5.
            const double r = double(m) / potencias[decimales];
            x = negativo ? -r : r;
            return true;
        }
    }
    // Blanks, '+' and any other character return false here and reach the pattern in TextoANumero.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (s[i] == separador)
            buf[i] = '.';
        else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'e' || c == u'E')
            buf[i] = char(c);
        else
            return false;
    }
    const auto r = std::from_chars(buf, buf + n, x);
    // All n characters must be consumed, and an overflowing exponent such as "1e999" counts as a
    // failure.
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(x);
}

} // namespace

double TextoANumero(const QString& texto, QChar decimal, bool* ok)
{
    double x = 0.0;
    // A null separator skips the fast path entirely.
    if (!decimal.isNull() && LeerSimple(texto, decimal, x)) {
        *ok = true;
        return x;
    }
    const QString t = texto.trimmed();
    const QString d = QRegularExpression::escape(QString(decimal));
    // The pattern is kept per thread and rebuilt only when the separator changes.
    static thread_local QString patronDe;
    static thread_local QRegularExpression patron;
    if (patronDe != d) {
        // Accepts "5,", ",5", a sign and an exponent, but no thousands grouping.
        patron.setPattern(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(d));
        patronDe = d;
    }
    if (!patron.match(t).hasMatch()) {
        *ok = false;
        return 0.0;
    }
    QString c = t;
    c.replace(decimal, u'.');
    x = c.toDouble(ok); // C locale whatever the machine's
    if (*ok && !std::isfinite(x))
        *ok = false;
    return *ok ? x : 0.0;
}

double TextoANumeroAgrupado(const QString& texto, QChar decimal, bool* ok, bool* ambiguo)
{
    if (ambiguo)
        *ambiguo = false;
    const double x = TextoANumero(texto, decimal, ok);
    // Only ',' and '.' have a thousands counterpart; any other separator never gets a grouped
    // retry.
    const QChar miles = decimal == u',' ? QChar(u'.') : decimal == u'.' ? QChar(u',') : QChar();
    if (*ok || miles.isNull() || !texto.contains(miles))
        return x;
    static thread_local QChar patronDe;
    static thread_local QRegularExpression patron;
    if (patronDe != decimal) {
        patron.setPattern(
            QStringLiteral("^\\s*([+-]?)(\\d{1,3}(?:%1\\d{3})+)(%2\\d+)?\\s*$")
                .arg(QRegularExpression::escape(QString(miles)), QRegularExpression::escape(QString(decimal))));
        patronDe = decimal;
    }
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch())
        return 0.0;
    QString entero = m.captured(2);
    // "1.234" with ',' has one group and no decimal part, so it is flagged ambiguous and *ok stays
    // false from the first read.
    if (entero.count(miles) == 1 && m.captured(3).isEmpty()) {
        if (ambiguo)
            *ambiguo = true;
        return 0.0;
    }
    // "13.076,5" with ',' is read again as "13076,5", giving 13076.5.
    return TextoANumero(m.captured(1) + entero.remove(miles) + m.captured(3), decimal, ok);
}

QString NumeroATexto(double valor, QChar decimal)
{
    QString s = QString::number(valor, 'g', 15);
    const int e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
        const int exponente = s.mid(e + 1).toInt();
        s = s.left(e) + QStringLiteral("E") + QString::number(exponente);
    }
    s.replace(u'.', decimal);
    return s;
}

QString NumeroSinExponente(double valor, QChar decimal)
{
    if (!std::isfinite(valor))
        return QString::number(valor);
    // The digits of the general form, the point moved by the exponent.
    QString s = QString::number(valor, 'g', 15);
    QString signo;
    if (s.startsWith(u'-')) {
        signo = QStringLiteral("-");
        s.remove(0, 1);
    }
    const qsizetype e = s.indexOf(u'e');
    const int exponente = e < 0 ? 0 : s.mid(e + 1).toInt();
    if (e >= 0)
        s.truncate(e);
    const qsizetype punto = s.indexOf(u'.');
    QString digitos = s;
    digitos.remove(u'.');
    // With 1.5e-07, s is "1.5", punto is 1 and the exponent is -7, so enteros is -6 and the
    // fraction is "000000"+"15", giving "0,00000015".
    const qsizetype enteros = (punto < 0 ? s.size() : punto) + exponente;
    QString entera, fraccion;
    if (enteros <= 0) {
        entera = QStringLiteral("0");
        fraccion = QString(-enteros, u'0') + digitos;
    } else if (enteros >= digitos.size()) {
        // With 1e+20, digitos is "1" and enteros is 21, so twenty zeros follow.
        entera = digitos + QString(enteros - digitos.size(), u'0');
    } else {
        entera = digitos.left(enteros);
        fraccion = digitos.mid(enteros);
    }
    while (fraccion.endsWith(u'0'))
        fraccion.chop(1);
    if (fraccion.isEmpty() && entera == u"0")
        signo.clear(); // no "-0"
    return signo + entera + (fraccion.isEmpty() ? QString() : QString(decimal) + fraccion);
}

} // namespace peln
