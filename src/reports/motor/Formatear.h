#pragma once
// Texts of numbers and dates by the pictures the reports use, with the program's
// regional setting: number pictures ("#,##0.00", "#,#", "$#,#", "##0.##%",
// "#.####"; "%" is a literal, as the report layouts take it), date pictures
// ("dd/mmm/yyyy", "dd/mm/yyyy", "mm/dd/yyyy hh:mm") and printf-style pictures
// ("%5.2f", "%12d", "%10.0m", "%d%%"). Halves round away from zero on the
// decimal value the double stands for.

#include "data/Regional.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace peln {

// Number picture: "0" digit, "#" optional digit, first "." decimal point, "," thousands,
// quoted text literal, up to three sections "positive;negative;zero". Empty: general format.
QString FormatearNumero(const QString& patron, double valor, const Regional& r = Regional::Actual());

// Date picture: d dd ddd dddd, m mm mmm mmmm (minutes right after h or hh), yy yyyy,
// h hh, n nn, s ss, z zzz, am/pm, quoted literals. Empty: the setting's date format.
QString FormatearFecha(const QString& patron, const QDateTime& valor, const Regional& r = Regional::Actual());

// printf-style picture with one value: %[-][width][.precision] and d, u, f, n, m, g, s, x; "%%" is "%".
QString FormatearPrintf(const QString& patron, const QVariant& valor, const Regional& r = Regional::Actual());

// True when the picture is printf-style (holds a "%" conversion) rather than a number picture.
bool EsPatronPrintf(const QString& patron);

// Any value: null gives ""; a printf picture, a date or a number picture by the value's kind;
// numeric text (as PostgreSQL returns NUMERIC) is read as a number under a number picture.
QString FormatearValor(const QVariant& valor, const QString& patron, const Regional& r = Regional::Actual());

} // namespace peln
