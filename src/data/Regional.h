#pragma once
// The program's one regional setting, in place of the machine's: Spanish, decimal ",",
// thousands ".", list separator ";" (when the decimal separator is ","), dates d/mmm/yyyy
// with Spanish month abbreviations. The program puts it in force at start, before any
// window exists. Report formatters and the import's number reading read this struct;
// grids, numeric fields, the viewer and the run window read the default QLocale, which
// Establecer keeps in step with it.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace peln {

struct Regional {
    QChar decimal = u',';
    QChar miles = u'.';
    QChar lista = u';';
    QString moneda = QStringLiteral("$");
    int decimalesMoneda = 2;
    QString formatoFecha = QStringLiteral("d/mmm/yyyy");
    QString formatoHora = QStringLiteral("hh:nn:ss");
    // The one paper of every printout and report.
    enum class Papel { Carta, A4 };
    Papel papel = Papel::A4;
    QStringList mesesCortos;
    QStringList meses;
    QStringList diasCortos; // Sunday first, as the date patterns count them
    QStringList dias;

    static Regional Espanol();
    // The list separator follows the decimal one: ";" when the decimal is ",".
    static QChar ListaPara(QChar decimal) { return decimal == u',' ? QChar(u';') : QChar(u','); }

    // The Qt locale with these separators and names.
    QLocale Locale() const;

    // The setting in force.
    static const Regional& Actual();
    // Puts a setting in force for the whole program, Qt's default locale included.
    static void Establecer(const Regional& r);
};

// The locale of the setting in force.
QLocale LocaleRegional();
// Puts the program's own setting (Spanish) in force.
void FijarConfiguracionRegional();

// The list separator of the setting in force.
QChar SeparadorLista();
// The setting's date pattern written for QLocale::toString ("d/MMM/yyyy": 14/dic/2026).
QString FormatoFecha();
// The setting's time pattern in Qt's letters.
QString FormatoHora();

// ---- texts on screen and in files, all in the setting in force

// A date as the setting writes it ("15/dic/2026"); empty for an invalid date.
QString TextoFecha(const QDate& fecha);
// A date and time: the date, a blank and the time ("15/dic/2026 08:30:00").
QString TextoFechaHora(const QDateTime& momento);
// A number with the thousands separator and `decimales` decimals ("36.507.524.409,00").
// With `decimales` below 0 the number keeps the decimals it has, up to six, without
// trailing zeros ("0,4", "1.234,5678").
QString TextoCifra(double valor, int decimales);
// Digits written with '.' for the decimal point, an optional leading '-' and no grouping
// ("-1234.5"), in the setting's form: its decimal mark, its thousands separator when `miles`,
// and no sign on a value that rounds to zero ("-0.00" reads as a debt).
QString CifraRegional(QString t, bool miles);
// A date typed by a user: day, month and year separated by "/", "-", "." or blanks; the
// month as a number or by its name or abbreviation in the setting's language ("15/12/2026",
// "15/dic/2026", "15-Diciembre-2026"); a two-digit year is the one of those digits within
// fifty years of the current one ("15/12/26" is 2026, "31/12/99" 1999); the field that
// reads it then shows the year whole.
// An invalid date (31/02/2026) or any other text gives an invalid date.
QDate LeerFecha(const QString& texto);

} // namespace peln
