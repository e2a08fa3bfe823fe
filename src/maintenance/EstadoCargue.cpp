/*
 * Turns a module's stored load state into the text the scenario modules window shows. For every
 * module, zero means not loaded and a negative value is unknown. PE reads one decimal digit per
 * part, CP three bits, TR the values 1 to 3, and every other code takes only 1 as loaded.
 */
#include "EstadoCargue.h"

#include <QStringList>

namespace peln {

namespace {

const QString SinCargar = QStringLiteral("Sin Cargar");
const QString Cargado = QStringLiteral("Cargado");

QString EnParte(const QStringList& partes)
{
    return QStringLiteral("Cargado en parte: ") + partes.join(QStringLiteral(", "));
}

QString Desconocido(int estado)
{
    return QStringLiteral("Estado desconocido (%1)").arg(estado);
}

} // namespace

QString TextoEstadoCargue(const QString& modulo, int estado)
{
    // The code is compared trimmed and upper-case, so " pe" reads as PE.
    const QString m = modulo.trimmed().toUpper();
    if (estado == 0)
        return SinCargar;
    if (estado < 0)
        return Desconocido(estado);
    if (m == u"PE") {
        static const char* const partes[] = {"Bucles Prim", "Bucles Dir", "Bucles Sec", "Costo Inalambrica",
            "Tipificación Red", "Tipificación Ceraunico"};
        if (estado == 111111)
            return Cargado;
        QStringList hechas;
        int resto = estado;
        // The lowest digit is the first part: 101 gives Bucles Prim and Bucles Sec. A digit above
        // 1, or a seventh digit left in resto as in 1111111, makes the state unknown.
        for (const char* parte : partes) {
            const int digito = resto % 10;
            if (digito > 1)
                return Desconocido(estado);
            if (digito == 1)
                hechas << QString::fromUtf8(parte);
            resto /= 10;
        }
        return resto == 0 ? EnParte(hechas) : Desconocido(estado);
    }
    if (m == u"TR") {
        switch (estado) {
        case 3:
            return Cargado;
        case 1:
            return EnParte({QStringLiteral("Tráfico")});
        case 2:
            return EnParte({QStringLiteral("Enrutamiento")});
        default:
            return Desconocido(estado);
        }
    }
    if (m == u"CP") {
        if (estado == 7)
            return Cargado;
        if (estado > 7)
            return Desconocido(estado);
        // For example, 5 gives Facturación and Sistema de Gestión.
        QStringList hechas;
        if (estado & 1)
            hechas << QStringLiteral("Facturación");
        if (estado & 2)
            hechas << QStringLiteral("Sig");
        if (estado & 4)
            hechas << QStringLiteral("Sistema de Gestión");
        return EnParte(hechas);
    }
    // PG, AL, CX, TX, OP, IX: one part.
    return estado == 1 ? Cargado : Desconocido(estado);
}

} // namespace peln
