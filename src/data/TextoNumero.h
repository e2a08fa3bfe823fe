#pragma once
// Numbers written as text with a given decimal separator: the windows read and
// write them with the program's separator, the import reads operators' files
// with it. Locale-free: the caller passes the separator.

#include <QChar>
#include <QString>

namespace peln {

// A text read as a number (optional sign and exponent, blanks around it allowed, no
// thousands separator); false in *ok when it is not one.
double TextoANumero(const QString& texto, QChar decimal, bool* ok);
// The same, and also a whole part grouped in threes by the separator that is not the
// decimal one ("13.076,5" with ",", "1,234.5" with "."), as the program's own screens
// write numbers. A single group without a decimal part ("1.234" with ",") reads as no
// number, with *ambiguo set: it may be a decimal written with the other separator.
double TextoANumeroAgrupado(const QString& texto, QChar decimal, bool* ok, bool* ambiguo = nullptr);
// General format: up to 15 significant digits, `decimal` as separator, "1E20" style
// exponents for very large or very small values.
QString NumeroATexto(double valor, QChar decimal);
// The same 15 significant digits never in exponent form and without grouping:
// "1000000000000000", "0,00001", "12345678901234600000".
QString NumeroSinExponente(double valor, QChar decimal);

} // namespace peln
