#include "Regional.h"

namespace peln {

namespace {

// Spanish as written in Colombia: "." groups every thousands ("1.234,5"); as written in
// Mexico when the decimal separator is ".". Both keep the Spanish month and day names.
QLocale LocaleBase(QChar decimal)
{
    return QLocale(QLocale::Spanish, decimal == u',' ? QLocale::Colombia : QLocale::Mexico);
}

Regional& enVigor()
{
    static Regional r = Regional::Espanol();
    return r;
}

} // namespace

Regional Regional::Espanol()
{
    Regional r;
    // Names from the same locale the grids use, so a date reads alike in a grid and a report.
    const QLocale l = LocaleBase(r.decimal);
    for (int m = 1; m <= 12; ++m) {
        r.mesesCortos << l.monthName(m, QLocale::ShortFormat);
        r.meses << l.monthName(m, QLocale::LongFormat);
    }
    for (int d : {7, 1, 2, 3, 4, 5, 6}) {
        r.diasCortos << l.dayName(d, QLocale::ShortFormat);
        r.dias << l.dayName(d, QLocale::LongFormat);
    }
    return r;
}

QLocale Regional::Locale() const
{
    QLocale l = LocaleBase(decimal);
    // Numbers a user types with a thousands separator are refused, never misread.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
}

const Regional& Regional::Actual()
{
    return enVigor();
}

void Regional::Establecer(const Regional& r)
{
    enVigor() = r;
    QLocale::setDefault(r.Locale());
}

QLocale LocaleRegional()
{
    return Regional::Actual().Locale();
}

void FijarConfiguracionRegional()
{
    Regional::Establecer(Regional::Espanol());
}

QChar SeparadorLista()
{
    return Regional::Actual().lista;
}

QString FormatoFecha()
{
    // Day-month-year patterns carry no minutes, so every "m" is a month.
    QString f = Regional::Actual().formatoFecha;
    f.replace(u'm', u'M');
    return f;
}

QString FormatoHora()
{
    // The setting writes minutes as "nn", Qt as "mm".
    QString f = Regional::Actual().formatoHora;
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return f;
}

} // namespace peln
