#include "Regional.h"

namespace peln {

QLocale LocaleRegional()
{
    // Spanish as written in Colombia: "." groups every thousands ("1.234,5"), as the setting asks.
    QLocale l(QLocale::Spanish, QLocale::Colombia);
    // Numbers a user types with a thousands separator are refused, never misread.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
}

void FijarConfiguracionRegional()
{
    QLocale::setDefault(LocaleRegional());
}

QChar SeparadorLista()
{
    return QLocale().decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

QString FormatoFecha()
{
    return QStringLiteral("d/MMM/yyyy");
}

} // namespace peln
