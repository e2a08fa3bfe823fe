#pragma once
// Numbers typed and shown by the windows: the program's one decimal separator
// (the regional setting, "," by default) for reading and writing, so a value
// written back reads again the same on any machine.

#include <QString>
#include <QVariant>

namespace peln {

struct DefinicionCampo;

// The decimal separator of the regional setting in force.
QChar SeparadorDecimal();

// A text read as a number with that separator (optional sign and exponent, blanks around
// it allowed, no thousands separator); false in *ok when it is not one.
double TextoANumero(const QString& texto, bool* ok);
// General format: up to 15 significant digits, the separator in force, "1E20" style
// exponents for very large or very small values.
QString NumeroATexto(double valor);
// A number as a field shows it to be edited: the separator in force, never an exponent
// and no thousands separator (so the text reads back as the same number), up to 15
// significant digits, at least `minimoDecimales` decimals ("1000000000000000",
// "0,00001", "12,50" with 2).
QString TextoParaEditar(double valor, int minimoDecimales = 0);
// The same for a field's value: money with the setting's money decimals (more when it has them).
QString TextoParaEditar(const QVariant& valor, const DefinicionCampo* campo);

// False for an empty text; true when the text reads as a number.
bool EsNumero(const QString& S);
// The absolute value of the number S holds, in general format; a text that is not a
// number is refused with an ErrorUsuario.
QString TextoValorAbsoluto(const QString& S);

} // namespace peln
