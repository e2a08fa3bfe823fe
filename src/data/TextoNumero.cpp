#include "TextoNumero.h"

#include <QRegularExpression>
#include <cmath>

namespace peln {

double TextoANumero(const QString& texto, QChar decimal, bool* ok)
{
    const QString t = texto.trimmed();
    const QString d = QRegularExpression::escape(QString(decimal));
    static thread_local QString patronDe;
    static thread_local QRegularExpression patron;
    if (patronDe != d) {
        patron.setPattern(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(d));
        patronDe = d;
    }
    if (!patron.match(t).hasMatch()) {
        *ok = false;
        return 0.0;
    }
    QString c = t;
    c.replace(decimal, u'.');
    const double x = c.toDouble(ok); // C locale whatever the machine's
    if (*ok && !std::isfinite(x))
        *ok = false;
    return *ok ? x : 0.0;
}

QString NumeroATexto(double valor, QChar decimal)
{
    QString s = QString::number(valor, 'g', 15);
    const int e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
        const int exponente = s.mid(e + 1).toInt();
        s = s.left(e) + QStringLiteral("E") + QString::number(exponente);
    }
    s.replace(u'.', decimal);
    return s;
}

} // namespace peln
