#pragma once
// The allotment of a scenario's IX and ISP traffic over its basic-service routes
// (TModulo.RepartirTraficoIXISP): the traffic module load calls it after it has
// copied the version's traffic into the scenario's Trafico rows.

#include <QString>

namespace peln {

class Conexion;
struct ClaveEscenario;

// The IX and ISP a traffic row starts with, by its service: 0 on a basic-service row, which the
// allotment fills; NULL on any other. `servicio` is the service column's name (from a fixed list);
// the statement binds :basico to ServicioBasico().
QString TraficoIXISPInicial(const QString& servicio);
QString ServicioBasico();

// Rebuilds CantTraficoIX and CantTraficoISP of the scenario's basic-service rows
// (IdVersion, IdProyecto, IdEscenario of the key) from 0, in one transaction.
void RepartirTraficoIXISP(Conexion& con, const ClaveEscenario& clave);

} // namespace peln
