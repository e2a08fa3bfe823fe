#pragma once
// The program's one regional setting, in place of the machine's: Spanish, decimal ",",
// thousands ".", list separator ";" (when the decimal separator is ","), dates d/mmm/yyyy
// with Spanish month abbreviations. The program puts it in force at start, before any
// window exists. Report formatters and the import's number reading read this struct;
// grids, numeric fields, the viewer and the run window read the default QLocale, which
// Establecer keeps in step with it.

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

} // namespace peln
