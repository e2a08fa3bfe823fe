#include "reports/motor/MetricasLetra.h"

#include <QFontDatabase>
#include <cmath>

namespace peln::informe {

unsigned char ByteWinAnsi(char16_t c)
{
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
        return static_cast<unsigned char>(c);
    switch (c) {
    case u'€':
        return 0x80;
    case u'‚':
        return 0x82;
    case u'„':
        return 0x84;
    case u'…':
        return 0x85;
    case u'‘':
        return 0x91;
    case u'’':
        return 0x92;
    case u'“':
        return 0x93;
    case u'”':
        return 0x94;
    case u'•':
        return 0x95;
    case u'–':
        return 0x96;
    case u'—':
        return 0x97;
    default:
        return 0;
    }
}

const std::array<std::uint16_t, 256>& AnchosSans(bool negrita)
{
    // Advance widths of Arial's metrics by WinAnsi byte, sixteen bytes a row; 0 where the byte has
    // no character.
    // clang-format off
    static constexpr std::array<std::uint16_t, 256> normal = {
           0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x00
           0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x10
         278,  278,  355,  556,  556,  889,  667,  191,  333,  333,  389,  584,  278,  333,  278,  278, // 0x20
         556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  278,  278,  584,  584,  584,  556, // 0x30
        1015,  667,  667,  722,  722,  667,  611,  778,  722,  278,  500,  667,  556,  833,  722,  778, // 0x40
         667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  278,  278,  278,  469,  556, // 0x50
         333,  556,  556,  500,  556,  556,  278,  556,  556,  222,  222,  500,  222,  833,  556,  556, // 0x60
         556,  556,  333,  500,  278,  556,  500,  722,  500,  500,  500,  334,  260,  334,  584,    0, // 0x70
         556,    0,  222,    0,  333, 1000,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x80
           0,  222,  222,  333,  333,  350,  556, 1000,    0,    0,    0,    0,    0,    0,    0,    0, // 0x90
         278,  333,  556,  556,  556,  556,  260,  556,  333,  737,  370,  556,  584,  333,  737,  552, // 0xA0
         400,  549,  333,  333,  333,  576,  537,  278,  333,  333,  365,  556,  834,  834,  834,  611, // 0xB0
         667,  667,  667,  667,  667,  667, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278, // 0xC0
         722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611, // 0xD0
         556,  556,  556,  556,  556,  556,  889,  500,  556,  556,  556,  556,  278,  278,  278,  278, // 0xE0
         556,  556,  556,  556,  556,  556,  556,  549,  611,  556,  556,  556,  556,  500,  556,  500, // 0xF0
    };
    static constexpr std::array<std::uint16_t, 256> negrilla = {
           0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x00
           0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x10
         278,  333,  474,  556,  556,  889,  722,  238,  333,  333,  389,  584,  278,  333,  278,  278, // 0x20
         556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  333,  333,  584,  584,  584,  611, // 0x30
         975,  722,  722,  722,  722,  667,  611,  778,  722,  278,  556,  722,  611,  833,  722,  778, // 0x40
         667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  333,  278,  333,  584,  556, // 0x50
         333,  556,  611,  556,  611,  556,  333,  611,  611,  278,  278,  556,  278,  889,  611,  611, // 0x60
         611,  611,  389,  556,  333,  611,  556,  778,  556,  556,  500,  389,  280,  389,  584,    0, // 0x70
         556,    0,  278,    0,  500, 1000,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // 0x80
           0,  278,  278,  500,  500,  350,  556, 1000,    0,    0,    0,    0,    0,    0,    0,    0, // 0x90
         278,  333,  556,  556,  556,  556,  280,  556,  333,  737,  370,  556,  584,  333,  737,  552, // 0xA0
         400,  549,  333,  333,  333,  576,  556,  278,  333,  333,  365,  556,  834,  834,  834,  611, // 0xB0
         722,  722,  722,  722,  722,  722, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278, // 0xC0
         722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611, // 0xD0
         556,  556,  556,  556,  556,  556,  889,  556,  556,  556,  556,  556,  278,  278,  278,  278, // 0xE0
         611,  611,  611,  611,  611,  611,  611,  549,  611,  611,  611,  611,  611,  556,  611,  556, // 0xF0
    };
    // clang-format on
    return negrita ? negrilla : normal;
}

bool SeMideFijo(const Letra& l)
{
    const QString f = l.familia.toLower();
    if (f.contains(u"mono") || f.contains(u"courier") || f.contains(u"times"))
        return false;
    return f.contains(u"arial") || f.contains(u"helvetica") || f.contains(u"sans") || !f.contains(u"serif");
}

QString FamiliaPintada(const Letra& l)
{
    const QString f = l.familia.toLower();
    if (f == u"arial" || f == u"helvetica") {
        static const bool hay = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"));
        if (hay)
            return QStringLiteral("Liberation Sans");
    }
    return l.familia;
}

double AnchoTextoMm(const QString& texto, const Letra& l)
{
    const auto& anchos = AnchosSans(l.negrita);
    double milesimas = 0;
    for (QChar c : texto) {
        const unsigned char b = ByteWinAnsi(c.unicode());
        milesimas += b != 0 && anchos[b] != 0 ? anchos[b] : anchos[u'0'];
    }
    return milesimas / 1000.0 * l.puntos * 25.4 / 72.0;
}

double AltoLineaMm(const Letra& l)
{
    return (kAscensoSans + kDescensoSans) / 1000.0 * l.puntos * 25.4 / 72.0;
}

QStringList PartirEnPalabras(const QString& texto, const Letra& l, double ancho, int maxLineas)
{
    const QString puntos = QStringLiteral("…");
    const QStringList palabras = texto.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList lineas;
    QString actual;
    const auto cabe = [&](const QString& s) { return AnchoTextoMm(s, l) <= ancho + 1e-9; };
    for (qsizetype i = 0; i < palabras.size(); ++i) {
        const QString& p = palabras[i];
        const QString junto = actual.isEmpty() ? p : actual + u' ' + p;
        if (cabe(junto)) {
            actual = junto;
            continue;
        }
        if (!actual.isEmpty() && static_cast<int>(lineas.size()) + 1 < std::max(1, maxLineas)) {
            lineas << actual;
            actual.clear();
            --i; // the word starts the next line
            continue;
        }
        // The last line is full: it ends after the last whole word that fits with the mark.
        if (actual.isEmpty()) {
            QString corte = p;
            while (!corte.isEmpty() && !cabe(corte + puntos))
                corte.chop(1);
            actual = corte + puntos;
        } else {
            while (!cabe(actual + puntos)) {
                const qsizetype blanco = actual.lastIndexOf(u' ');
                if (blanco <= 0) {
                    actual.chop(1);
                    continue;
                }
                actual.truncate(blanco);
            }
            actual += puntos;
        }
        lineas << actual;
        return lineas;
    }
    if (!actual.isEmpty() || lineas.isEmpty())
        lineas << actual;
    return lineas;
}

} // namespace peln::informe
