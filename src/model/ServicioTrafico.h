#pragma once
// The one rule by which every reader of a traffic row's `Servicio` tells its service: the text
// is compared with the blanks around it removed and without regard to letter case; "TPBCL",
// an empty text and no value at all are the basic service; "IX" and "ISP" are interconnection
// and internet traffic; anything else is none of them. The SQL form and the C++ form trim the
// same characters (blanks only, as SQL's TRIM does), so a row is classed alike in both.

#include <QString>
#include <QVariant>

namespace peln::servicio {

enum class Clase { Basico, IX, ISP, Otra };

// The text of a service as the rule compares it: blanks around it removed, upper case.
inline QString Normalizado(const QString& texto)
{
    qsizetype i = 0, j = texto.size();
    while (i < j && texto[i] == u' ')
        ++i;
    while (j > i && texto[j - 1] == u' ')
        --j;
    return texto.mid(i, j - i).toUpper();
}

inline Clase ClaseDe(const QVariant& servicio)
{
    if (servicio.isNull())
        return Clase::Basico;
    const QString s = Normalizado(servicio.toString());
    if (s.isEmpty() || s == QLatin1String("TPBCL"))
        return Clase::Basico;
    if (s == QLatin1String("IX"))
        return Clase::IX;
    if (s == QLatin1String("ISP"))
        return Clase::ISP;
    return Clase::Otra;
}

inline bool EsBasico(const QVariant& servicio)
{
    return ClaseDe(servicio) == Clase::Basico;
}

inline bool EsIXoISP(const QVariant& servicio)
{
    const Clase c = ClaseDe(servicio);
    return c == Clase::IX || c == Clase::ISP;
}

// The service of `columna` (a fixed column name, with its table alias) as the rule compares it.
inline QString SqlNormalizado(const QString& columna)
{
    return QStringLiteral("UPPER(COALESCE(TRIM(%1), ''))").arg(columna);
}

// SQL condition: the row is basic service.
inline QString SqlEsBasico(const QString& columna = QStringLiteral("Servicio"))
{
    return SqlNormalizado(columna) + QStringLiteral(" IN ('TPBCL', '')");
}

// SQL condition: the row is of the service of class `c` (IX or ISP; Basico as SqlEsBasico).
inline QString SqlEsClase(Clase c, const QString& columna = QStringLiteral("Servicio"))
{
    switch (c) {
    case Clase::Basico:
        return SqlEsBasico(columna);
    case Clase::IX:
        return SqlNormalizado(columna) + QStringLiteral(" = 'IX'");
    case Clase::ISP:
        return SqlNormalizado(columna) + QStringLiteral(" = 'ISP'");
    case Clase::Otra:
        break;
    }
    return SqlNormalizado(columna) + QStringLiteral(" NOT IN ('TPBCL', '', 'IX', 'ISP')");
}

// SQL condition: the row is interconnection or internet traffic.
inline QString SqlEsIXoISP(const QString& columna = QStringLiteral("Servicio"))
{
    return SqlNormalizado(columna) + QStringLiteral(" IN ('IX', 'ISP')");
}

} // namespace peln::servicio
