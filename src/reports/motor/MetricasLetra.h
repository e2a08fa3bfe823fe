#pragma once
// How the reports measure text without asking the machine's fonts: the widths of the
// standard sans-serif face (Arial's metrics, the same as Helvetica's and Liberation Sans'),
// built in. The layout (a text cut or wrapped at a word, the direct PDF's placement) then
// comes out the same whichever font stands in for Arial.

#include "reports/motor/Definicion.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace peln::informe {

// The WinAnsi byte of a character, or 0 when it has none.
unsigned char ByteWinAnsi(char16_t c);

// Widths per WinAnsi byte, in thousandths of the size, of the sans-serif face upright or bold
// (the slanted faces measure the same).
const std::array<std::uint16_t, 256>& AnchosSans(bool negrita);
inline constexpr double kAscensoSans = 905; // thousandths of the size
inline constexpr double kDescensoSans = 212;

// The families measured by the built-in widths: every sans-serif family that is not fixed-pitch
// (Arial, Helvetica, Liberation Sans, "sans-serif"), which is what the reports use.
bool SeMideFijo(const Letra& l);

// The family the painter asks for: the metric-compatible Liberation Sans in place of Arial or
// Helvetica when the machine has it, so painted pages measure as the layout does.
QString FamiliaPintada(const Letra& l);

// Width in millimetres of a one-line text; a character outside WinAnsi counts as a digit.
double AnchoTextoMm(const QString& texto, const Letra& l);
// Height of one line of text in millimetres.
double AltoLineaMm(const Letra& l);

// The text broken at blanks into lines no wider than `ancho` millimetres, at most `maxLineas`;
// what does not fit is cut after the last whole word that does, followed by "…". A single word
// wider than a line is cut to the line with "…".
QStringList PartirEnPalabras(const QString& texto, const Letra& l, double ancho, int maxLineas);

} // namespace peln::informe
