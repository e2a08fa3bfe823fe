/*
 * Builds the messages shown when a scenario or the database is busy; the scenario message ends
 * with the database one.
 */
#include "BloqueoEscenario.h"

namespace peln {

namespace {

QString Nombre(const Bloqueo& b)
{
    // Named by its name when it has one, else by its number, as "3 del Proyecto 7".
    return b.escenario.isEmpty() ? QStringLiteral("%1 del Proyecto %2").arg(b.IdEscenario).arg(b.IdProyecto)
                                 : QStringLiteral("\"%1\" (Proyecto %2)").arg(b.escenario).arg(b.IdProyecto);
}

} // namespace

QString MensajeEscenarioOcupado(const Bloqueo& b)
{
    return QStringLiteral("No se puede %1: el Escenario %2 está ocupado: %3")
        .arg(b.operacion, Nombre(b), MensajeBaseOcupada());
}

QString MensajeBaseOcupada()
{
    return QStringLiteral("otra sesión (otro usuario u otra ventana del programa) escribe en la base de datos desde "
                          "hace más de 5 segundos. Intente de nuevo cuando termine; no se cambió nada.");
}

} // namespace peln
