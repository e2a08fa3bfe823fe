#include "Regional.h"

#include "TextoNumero.h"

#include <QRegularExpression>
#include <cmath>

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

// Letters without their accents, so "Sept" and "sep" or "Dic" and "dic" compare alike.
QString SinAcentos(const QString& t)
{
    QString n = t.normalized(QString::NormalizationForm_D);
    n.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    return n;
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

QString TextoFecha(const QDate& fecha)
{
    if (!fecha.isValid())
        return {};
    const Regional& r = Regional::Actual();
    // Written from the setting's own names, so the text never depends on Qt's locale data.
    QString f = r.formatoFecha;
    QString salida;
    for (int i = 0; i < f.size();) {
        const QChar ch = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == ch)
            ++n;
        if (ch == u'd') {
            if (n >= 4)
                salida += r.dias.value(fecha.dayOfWeek() % 7);
            else if (n == 3)
                salida += r.diasCortos.value(fecha.dayOfWeek() % 7);
            else
                salida += n == 2 ? QStringLiteral("%1").arg(fecha.day(), 2, 10, QChar(u'0'))
                                 : QString::number(fecha.day());
        } else if (ch == u'm') {
            if (n >= 4)
                salida += r.meses.value(fecha.month() - 1);
            else if (n == 3)
                salida += r.mesesCortos.value(fecha.month() - 1);
            else
                salida += n == 2 ? QStringLiteral("%1").arg(fecha.month(), 2, 10, QChar(u'0'))
                                 : QString::number(fecha.month());
        } else if (ch == u'y') {
            salida += n <= 2 ? QStringLiteral("%1").arg(fecha.year() % 100, 2, 10, QChar(u'0'))
                             : QString::number(fecha.year());
        } else {
            salida += f.mid(i, n);
        }
        i += n;
    }
    return salida;
}

QString TextoFechaHora(const QDateTime& momento)
{
    if (!momento.isValid())
        return {};
    return TextoFecha(momento.date()) + u' ' + momento.time().toString(FormatoHora());
}

QString TextoCifra(double valor, int decimales)
{
    if (!std::isfinite(valor))
        return QString::number(valor);
    int d = decimales;
    if (d < 0) {
        // The decimals the value has, up to six: the digits beyond binary noise.
        d = 6;
        const double a = std::fabs(valor);
        if (a >= 1e9)
            d = std::max(0, 15 - static_cast<int>(std::floor(std::log10(a))) - 1);
    }
    // Past 15 digits only the general form's digits are the value's; the rest is binary noise.
    QString t
        = decimales < 0 && std::fabs(valor) >= 1e15 ? NumeroSinExponente(valor, u'.') : QString::number(valor, 'f', d);
    if (decimales < 0 && t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return CifraRegional(t, true);
}

QString CifraRegional(QString t, bool miles)
{
    const Regional& r = Regional::Actual();
    bool negativo = t.startsWith(u'-');
    if (negativo)
        t.remove(0, 1);
    if (negativo && t.count(u'0') + t.count(u'.') == t.size())
        negativo = false;
    const int punto = t.indexOf(u'.');
    QString entera = punto < 0 ? t : t.left(punto);
    const QString fraccion = punto < 0 ? QString() : t.mid(punto + 1);
    if (miles)
        for (int i = static_cast<int>(entera.size()) - 3; i > 0; i -= 3)
            entera.insert(i, r.miles);
    QString salida = negativo ? QStringLiteral("-") + entera : entera;
    if (!fraccion.isEmpty())
        salida += r.decimal + fraccion;
    return salida;
}

QDate LeerFecha(const QString& texto)
{
    static const QRegularExpression patron(QStringLiteral(
        "^\\s*(\\d{1,2})\\s*[/\\-. ]\\s*([0-9]{1,2}|[^\\d\\s/\\-.]+)\\.?\\s*[/\\-. ]\\s*(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch())
        return {};
    const int dia = m.captured(1).toInt();
    const QString mesTexto = m.captured(2);
    int mes = 0;
    bool numero = false;
    mes = mesTexto.toInt(&numero);
    if (!numero) {
        const Regional& r = Regional::Actual();
        const QString buscado = SinAcentos(mesTexto).toLower();
        mes = 0;
        for (int i = 0; i < 12 && mes == 0; ++i) {
            const QString corto = SinAcentos(r.mesesCortos.value(i)).toLower().remove(u'.');
            const QString largo = SinAcentos(r.meses.value(i)).toLower();
            if (buscado == corto || buscado == largo || (buscado.size() >= 3 && largo.startsWith(buscado)))
                mes = i + 1;
        }
        if (mes == 0)
            return {};
    }
    int anio = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // The year of those two digits within fifty of this one: 99 is 1999, not 2099.
        const int actual = QDate::currentDate().year();
        anio += (actual - 50) / 100 * 100;
        if (anio < actual - 50)
            anio += 100;
    }
    return QDate(anio, mes, dia); // invalid when the day does not exist
}

} // namespace peln
