/*
 * Formats a double with a spreadsheet-style number code. The code is split into up to four ';'
 * sections, the section for the value's sign is tokenized, and its placeholders are filled with
 * the value's decimal digits. TextoNumeroConCodigo picks the section and falls back to
 * TextoNumeroGeneral when a code holds what cannot be shown. Mostrar sorts the placeholders into
 * units, decimals and exponent digits, and derives scaling and grouping from the commas. Partir
 * and Cifras15 supply the digits, and all rounding is done on 15-significant-digit strings. The
 * decimal and thousands separators are read from Regional::Actual() on each call.
 */
#include "CodigoNumero.h"

#include "Libro.h"
#include "data/Regional.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace peln {

// Rounds |v| half up on the decimal digits of its 15-significant-digit form, so 2.675 to 2
// decimals still gives "2.68"; the result has no sign, at least one unit digit and exactly
// `decimales` decimals.
QString Cifras15(double v, int decimales)
{
    const QString e = QString::number(std::abs(v), 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype marca = e.indexOf(u'e');
    int exponente = e.mid(marca + 1).toInt();
    QString d = e.left(marca).remove(u'.'); // |v| = 0.d x 10^(exponente + 1)
    // Trace for 0.05 with 1 decimal: exponente is -2 and guardar is 0, so the round-up empties d
    // and carries a new "1" with exponente -1, which gives "01" and then "0.1".
    const int guardar = exponente + 1 + decimales; // digits down to the last decimal shown
    // Less than half a unit of the last decimal: 0.0001 with 2 decimals has guardar -1 and prints
    // "0.00".
    if (guardar < 0) {
        d.clear();
    } else if (guardar < d.size()) {
        const bool subir = d[guardar] >= u'5';
        d.truncate(guardar);
        // The carry turns trailing 9s into 0s; if every digit was a 9, a "1" is prepended and the
        // value gains a unit digit. For example, 9.96 to 1 decimal becomes "100" with exponente 1,
        // which prints "10.0".
        if (subir) {
            int i = static_cast<int>(d.size()) - 1;
            for (; i >= 0 && d[i] == u'9'; --i)
                d[i] = u'0';
            if (i >= 0) {
                d[i] = QChar(d[i].unicode() + 1);
            } else {
                d.prepend(u'1');
                ++exponente;
            }
        }
    } else {
        d += QString(guardar - d.size(), u'0');
    }
    // Units first: none stand for a 0 and leading zeros of the decimals.
    const int unidades = exponente + 1;
    // Zeros between the point and the first kept digit, at most as many as there are decimals:
    // 0.001234 with 4 decimals gives "12" and then "0012".
    if (unidades <= 0)
        d = QString(std::min(decimales, -unidades), u'0') + d;
    // Pads the lone "0" unit of values below 1, so the string is units plus decimals long, e.g.
    // "00012" becomes "0.0012".
    d = d.rightJustified(decimales + std::max(1, unidades), u'0', true);
    if (decimales > 0)
        d.insert(d.size() - decimales, u'.');
    return d;
}

namespace {

enum class Pieza { Literal, Digito, Punto, Coma, Porciento, Exponente, General };

struct Token {
    Pieza pieza;
    QString texto; // a literal's text; a digit's placeholder; an exponent's "E+" or "e-"
};

// The sections of a code, split at ";" outside quotes, brackets and escapes.
QStringList Secciones(const QString& codigo)
{
    QStringList s;
    QString actual;
    bool comillas = false;
    bool corchete = false;
    for (int i = 0; i < codigo.size(); ++i) {
        const QChar ch = codigo[i];
        // Quotes and brackets stay in the section text; Leer reads them again.
        if (comillas) {
            comillas = ch != u'"';
        } else if (corchete) {
            corchete = ch != u']';
        } else if (ch == u'"') {
            comillas = true;
        } else if (ch == u'[') {
            corchete = true;
        } else if ((ch == u'\\' || ch == u'_' || ch == u'*') && i + 1 < codigo.size()) {
            actual += ch;
            actual += codigo[++i];
            continue;
        } else if (ch == u';') {
            s << actual;
            actual.clear();
            continue;
        }
        actual += ch;
    }
    s << actual;
    return s;
}

// Whether a bracket names a color, by name or as "Color" with a number, in any case; Leer drops
// colors and refuses any other bracket that is not a currency.
bool EsColor(const QString& c)
{
    static const QRegularExpression colores(
        QStringLiteral("^(black|blue|cyan|green|magenta|red|white|yellow|color\\s*\\d+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return colores.match(c).hasMatch();
}

// A section as tokens; false when it holds what is not shown exactly here (a condition, a
// fraction, "@", elapsed time).
bool Leer(const QString& s, std::vector<Token>& tokens)
{
    const auto literal = [&](const QString& t) {
        if (!tokens.empty() && tokens.back().pieza == Pieza::Literal)
            tokens.back().texto += t;
        else
            tokens.push_back({Pieza::Literal, t});
    };
    // Only the first point is the decimal point; a later one reaches the last branch and prints as
    // a literal.
    bool punto = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'"') {
            // An unclosed quote takes the rest of the section as its text.
            const qsizetype fin = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, (fin < 0 ? s.size() : fin) - i - 1));
            i = fin < 0 ? static_cast<int>(s.size()) : static_cast<int>(fin);
        } else if (ch == u'\\') {
            if (i + 1 < s.size())
                literal(QString(s[++i]));
        } else if (ch == u'_') {
            // The character after "_" only gives a width, so it is skipped and one blank is
            // written instead.
            ++i;
            literal(QStringLiteral(" "));
        } else if (ch == u'*') {
            ++i; // a fill repeats its character to the column's width: nothing of its own
        } else if (ch == u'[') {
            const qsizetype fin = s.indexOf(u']', i);
            const QString c = s.mid(i + 1, (fin < 0 ? s.size() : fin) - i - 1);
            i = fin < 0 ? static_cast<int>(s.size()) : static_cast<int>(fin);
            // A currency bracket writes what lies between '$' and the first '-': "[$ab-cd]" gives
            // "ab".
            if (c.startsWith(u'$'))
                literal(c.mid(1).section(u'-', 0, 0));
            else if (!EsColor(c))
                return false;
        } else if (ch == u'0' || ch == u'#' || ch == u'?') {
            tokens.push_back({Pieza::Digito, QString(ch)});
        } else if (ch == u'.' && !punto) {
            punto = true;
            tokens.push_back({Pieza::Punto, {}});
        } else if (ch == u',') {
            tokens.push_back({Pieza::Coma, {}});
        } else if (ch == u'%') {
            tokens.push_back({Pieza::Porciento, QStringLiteral("%")});
        } else if ((ch == u'E' || ch == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            tokens.push_back({Pieza::Exponente, s.mid(i, 2)});
            ++i;
        } else if (s.mid(i, 7).compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Pieza::General, {}});
            i += 6;
        } else if (ch == u'@' || ch == u'/') {
            return false;
        } else {
            literal(QString(ch));
        }
    }
    return true;
}

// Digits placed in their placeholders: the leftmost takes every digit left over; a missing
// digit is "0" under "0", a blank under "?", nothing under "#".
QString Colocar(const QString& cifras, const std::vector<QString>& lugares)
{
    QString salida;
    const int n = static_cast<int>(lugares.size());
    // A positive sobra means there are more digits than places. "12345" under "00" gives "12345";
    // "5" under "#00" gives nothing, then "0", then "5", which is "05".
    const int sobra = static_cast<int>(cifras.size()) - n;
    for (int j = 0; j < n; ++j) {
        const int p = sobra + j;
        if (p >= 0)
            salida += j == 0 ? cifras.left(p + 1) : QString(cifras[p]);
        else if (lugares[j] == u"0")
            salida += u'0';
        else if (lugares[j] == u"?")
            salida += u' ';
    }
    return salida;
}

// Inserts `miles` every three digits from the right, counting only digits, so blanks from '?' are
// skipped: "1234567" gives "1,234,567".
QString Agrupar(const QString& s, QChar miles)
{
    QString salida;
    int cifras = 0;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const bool cifra = s[i].isDigit();
        if (cifra && cifras > 0 && cifras % 3 == 0)
            salida.prepend(miles);
        salida.prepend(s[i]);
        if (cifra)
            ++cifras;
    }
    return salida;
}

struct Numero {
    QString entera; // digits of the units, "" for none
    QString decimales; // exactly as many digits as decimal placeholders
    int exponente = 0;
};

// |x| split into units and decimals; in scientific form with `enteras` unit placeholders
// (`ingenieria`: the exponent a multiple of them).
Numero Partir(double x, int decimales, bool cientifico, int enteras, bool ingenieria)
{
    Numero n;
    double m = x;
    // x is never negative here, because Mostrar passes a scaled |v|; x != 0 keeps log10 defined,
    // and zero keeps exponent 0.
    if (cientifico && x != 0) {
        const int paso = ingenieria ? std::max(1, enteras) : 1;
        const int digitosEnteros = ingenieria ? 0 : std::max(1, enteras);
        int e = static_cast<int>(std::floor(std::log10(x)));
        // Engineering form: 12345 under "##0.0E+0" has e = 4, which is floored to 3, giving the
        // mantissa 12.345 and the output "12.3E+3".
        e = ingenieria ? static_cast<int>(std::floor(static_cast<double>(e) / paso)) * paso : e - (digitosEnteros - 1);
        // Rounding can add a unit digit: 9.96 under "0.0E+0" first gives "10.0", so e rises to 1
        // and the mantissa becomes "1.0".
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            m = x / std::pow(10.0, e);
            const QString t = Cifras15(m, decimales);
            const qsizetype unidades = t.indexOf(u'.') < 0 ? t.size() : t.indexOf(u'.');
            const qsizetype cabe = ingenieria ? paso : digitosEnteros;
            if (unidades <= cabe)
                break;
            e += ingenieria ? paso : 1; // rounding carried into one more digit
        }
        n.exponente = e;
    }
    const QString t = Cifras15(m, decimales);
    const qsizetype p = t.indexOf(u'.');
    n.entera = p < 0 ? t : t.left(p);
    // A zero unit part is empty, so "#" shows nothing for 0.5 while "0" gets its 0 from Colocar.
    if (n.entera == u"0")
        n.entera.clear();
    n.decimales = p < 0 ? QString() : t.mid(p + 1);
    return n;
}

// One section with |v| (`signo`: write "-" before it when a digit shown is not zero).
QString Mostrar(const std::vector<Token>& tokens, double v, bool signo)
{
    const Regional& r = Regional::Actual();
    const int total = static_cast<int>(tokens.size());
    int exponente = -1, punto = -1, porcientos = 0;
    bool general = false;
    for (int i = 0; i < total; ++i) {
        const Pieza p = tokens[i].pieza;
        // Only a point before the exponent separates units from decimals; digits after the
        // exponent belong to the exponent.
        if (p == Pieza::Exponente && exponente < 0)
            exponente = i;
        else if (p == Pieza::Punto && exponente < 0)
            punto = i;
        else if (p == Pieza::Porciento)
            ++porcientos;
        else if (p == Pieza::General)
            general = true;
    }
    const int finMantisa = exponente >= 0 ? exponente : total;
    const int finEntera = punto >= 0 ? punto : finMantisa;
    std::vector<int> enteras, decimales, digitosExponente;
    for (int i = 0; i < total; ++i) {
        if (tokens[i].pieza != Pieza::Digito)
            continue;
        (i < finEntera ? enteras : i < finMantisa ? decimales : digitosExponente).push_back(i);
    }
    // "General" next to digit placeholders gives the general text of the signed value, ignoring
    // the rest of the section.
    if (general && !(enteras.empty() && decimales.empty()))
        return TextoNumeroGeneral(signo ? -v : v, r.decimal);
    // "," between unit placeholders groups; right after the last digit of the mantissa (or
    // before the point) each one divides by a thousand.
    bool grupos = false;
    int escala = 0;
    const int ultimo = !decimales.empty() ? decimales.back() : !enteras.empty() ? enteras.back() : -1;
    // Commas between unit placeholders turn grouping on; each comma after the last mantissa digit,
    // or after the last unit before the point, divides by 1000: 1234567 under "0.0,," prints
    // "1.2".
    for (int i = 0; i < finMantisa; ++i) {
        if (tokens[i].pieza != Pieza::Coma)
            continue;
        if (!enteras.empty() && i > enteras.front() && i < enteras.back())
            grupos = true;
        else if (ultimo >= 0 && i > ultimo)
            ++escala;
        else if (!enteras.empty() && i > enteras.back() && i < finEntera)
            ++escala;
    }
    double x = std::abs(v) * std::pow(100.0, porcientos) / std::pow(1000.0, escala);
    bool ingenieria = false;
    for (int i : enteras)
        ingenieria = ingenieria || tokens[i].texto == u"#";
    // Engineering form needs more than one unit placeholder and at least one '#' among them:
    // "##0.0E+0" uses it, "0.00E+0" does not.
    ingenieria = ingenieria && enteras.size() > 1;
    const Numero n
        = Partir(x, static_cast<int>(decimales.size()), exponente >= 0, static_cast<int>(enteras.size()), ingenieria);

    // Trailing zero decimals under "#" go, under "?" become blanks.
    std::vector<QString> textoDecimal(decimales.size());
    bool recortando = true;
    // Trailing zero decimals are trimmed from the right until a nonzero digit or a "0"
    // placeholder: 1.5 under "0.0#" gives "1.5", and under "0.0?" gives "1.5 ".
    for (int k = static_cast<int>(decimales.size()) - 1; k >= 0; --k) {
        const QChar d = n.decimales[k];
        const QString& lugar = tokens[decimales[k]].texto;
        if (recortando && d == u'0' && lugar != u"0")
            textoDecimal[k] = lugar == u"?" ? QStringLiteral(" ") : QString();
        else {
            recortando = false;
            textoDecimal[k] = QString(d);
        }
    }
    std::vector<QString> lugares;
    for (int i : enteras)
        lugares.push_back(tokens[i].texto);
    const QString textoEntero = Colocar(n.entera, lugares);
    // Literals between unit placeholders keep their places; grouping then applies to none.
    bool intercalado = false;
    // A literal between unit placeholders (as in "00-00") makes each placeholder print its own
    // digit, and grouping is then not applied.
    for (int i = enteras.empty() ? 0 : enteras.front(); !enteras.empty() && i < enteras.back(); ++i)
        intercalado = intercalado || tokens[i].pieza == Pieza::Literal;

    // No sign is written when every digit shown is zero: -0.001 under "0.00" prints "0.00".
    const bool cero
        = !(n.entera + n.decimales).contains(QRegularExpression(QStringLiteral("[1-9]"))) && !(general && x != 0);
    QString salida;
    int enteraColocada = 0;
    for (int i = 0; i < total; ++i) {
        const Token& t = tokens[i];
        switch (t.pieza) {
        case Pieza::Literal:
        case Pieza::Porciento:
            salida += t.texto;
            break;
        case Pieza::Coma:
            break;
        case Pieza::General:
            salida += TextoNumeroGeneral(x, r.decimal);
            break;
        case Pieza::Punto:
            // Without unit placeholders the units are still written before the point: 12.5 under
            // ".00" gives "12.50", and 0.5 gives ".50".
            if (enteras.empty())
                salida += n.entera;
            salida += r.decimal;
            break;
        case Pieza::Exponente: {
            const int e = n.exponente;
            salida += t.texto.left(1);
            // "E-" writes a sign only for a negative exponent, while "E+" always writes one.
            if (e < 0 || t.texto[1] == u'+')
                salida += e < 0 ? u'-' : u'+';
            int ancho = 0;
            for (int k : digitosExponente)
                ancho += tokens[k].texto == u"0" ? 1 : 0;
            // The exponent is padded to the number of "0" placeholders after it: an exponent of 3
            // under "E+00" gives "03".
            salida += QString::number(std::abs(e)).rightJustified(std::max(1, ancho), u'0');
            i = digitosExponente.empty() ? i : std::max(i, digitosExponente.back());
            break;
        }
        case Pieza::Digito:
            if (i < finEntera) {
                if (intercalado) {
                    // Each placeholder its own digit, from the right.
                    const auto pos = std::find(enteras.begin(), enteras.end(), i) - enteras.begin();
                    const int faltan = static_cast<int>(enteras.size() - pos) - 1;
                    const int desde = static_cast<int>(textoEntero.size()) - faltan - 1;
                    if (pos == 0)
                        salida += textoEntero.left(desde + 1);
                    else if (desde >= 0)
                        salida += textoEntero[desde];
                } else if (enteraColocada++ == 0) {
                    salida += grupos ? Agrupar(textoEntero, r.miles) : textoEntero;
                }
            } else if (i < finMantisa) {
                const auto pos = std::find(decimales.begin(), decimales.end(), i) - decimales.begin();
                salida += textoDecimal[pos];
            }
            break;
        }
    }
    // The sign goes before everything, including leading literals: -5 under "$0" prints "-$5".
    if (signo && !cero)
        salida.prepend(u'-');
    return salida;
}

} // namespace

QString TextoNumeroConCodigo(double v, const QString& codigo)
{
    const Regional& r = Regional::Actual();
    if (!std::isfinite(v))
        return QString();
    // Only the first three sections are tokenized; if any of them cannot be read, the whole code
    // falls back to the general format.
    const QStringList secciones = Secciones(codigo);
    std::vector<std::vector<Token>> leidas(secciones.size());
    // The fourth section is for text, never read for a number.
    for (qsizetype i = 0; i < secciones.size() && i < 3; ++i)
        if (!Leer(secciones[i], leidas[i]))
            return TextoNumeroGeneral(v, r.decimal);
    // Positive; negative (without its sign); zero; the fourth is for text.
    qsizetype s = 0;
    // -5 under "0;(0)" uses the second section and prints "(5)"; -5 under "0" uses the first
    // section with a sign; 0 uses the first section unless there is a third.
    if (v < 0 && secciones.size() >= 2)
        s = 1;
    else if (v == 0 && secciones.size() >= 3)
        s = 2;
    // An empty or blank code is the general format.
    if (secciones.size() == 1 && secciones[0].trimmed().isEmpty())
        return TextoNumeroGeneral(v, r.decimal);
    const std::vector<Token>& t = leidas[s];
    bool digitos = false;
    for (const Token& k : t)
        digitos = digitos || k.pieza == Pieza::Digito || k.pieza == Pieza::General;
    // A section without digits prints only its own text: 0 under "0;0;\"none\"" gives "none".
    if (!digitos) {
        QString salida;
        for (const Token& k : t)
            salida += k.texto;
        return s == 0 && v < 0 ? u'-' + salida : salida;
    }
    return Mostrar(t, std::abs(v), s == 0 && v < 0);
}

} // namespace peln
