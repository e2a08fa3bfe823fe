#pragma once
// The program's one regional setting, in place of the machine's: Spanish, decimal ",",
// thousands ".", list separator ";" (when the decimal separator is ","), dates d/MMM/yyyy
// with Spanish month abbreviations. The program sets it at start, before any window
// exists; formatters, readers and grids then read it through QLocale().

#include <QLocale>
#include <QString>

namespace peln {

// The setting itself.
QLocale LocaleRegional();
// Makes it the default locale of the process.
void FijarConfiguracionRegional();

// The list separator of the locale in force: ";" when its decimal separator is ",", else ",".
QChar SeparadorLista();
// How dates are shown: "d/MMM/yyyy" (14/dic/2026).
QString FormatoFecha();

} // namespace peln
