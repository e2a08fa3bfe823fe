#pragma once
// The allotment of a scenario's IX and ISP traffic over its basic-service routes
// (TModulo.RepartirTraficoIXISP): the traffic module load copies the version's traffic
// into the scenario's Trafico rows already allotted; a clone allots the rows it copied.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace peln {

class Conexion;
struct ClaveEscenario;

// The columns of a traffic source as expressions over its table (from fixed lists).
struct ColumnasTrafico {
    QString operador, localidad, opOrigen, origen, opDestino, destino, servicio, cantidad;
};

// Copies the rows `desde` gives ("FROM ... WHERE ...", its values bound by name from `parametros`)
// into the scenario's Trafico with their IX and ISP already allotted: the rows and figures of
// copying them (basic rows with 0, the others with NULL) and then calling RepartirTraficoIXISP, in
// one transaction. Both put the rows in one order of their own (the order the shares are summed in)
// and a fresh copy writes them in it.
void CopiarTraficoRepartido(Conexion& con, const ClaveEscenario& clave, const ColumnasTrafico& columnas,
    const QString& desde, const std::vector<std::pair<QString, QVariant>>& parametros);

// Rebuilds CantTraficoIX and CantTraficoISP of the scenario's basic-service rows
// (IdVersion, IdProyecto, IdEscenario of the key) from 0, in one transaction.
void RepartirTraficoIXISP(Conexion& con, const ClaveEscenario& clave);

} // namespace peln
