#pragma once
// A number shown through a workbook's number format code, as a spreadsheet program shows it,
// in the regional setting's separators.

#include <QString>

namespace peln {

// `v` through `codigo` (not a date code): sections for positive, negative, zero; digit
// placeholders 0 # ?; grouping and thousands scaling by ","; "%"; scientific E+/E-; quoted,
// escaped and bracketed currency literals; "_x" as a blank, "*x" fills nothing. A code this
// cannot show exactly (conditions, fractions, "@") shows the General form, 15 digits.
QString TextoNumeroConCodigo(double v, const QString& codigo);

// |v| as plain digits with `decimales` places ("." between units and decimals, no grouping),
// as a spreadsheet shows a stored double: at most 15 significant digits, the rest zeros.
QString Cifras15(double v, int decimales);

} // namespace peln
