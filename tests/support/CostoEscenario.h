#pragma once
// The scenario's annual costs as its run wrote them (capital lines' annual payments and operating
// accounts' annual values), to the cent: what a distribution of the scenario has to account for and
// what every report shows as the scenario's cost.

#include "data/Consulta.h"
#include "data/Numeros.h"

namespace peln::prueba {

inline double CostoAnualEscenario(Conexion& con, int idProyecto, int idEscenario)
{
    double s = 0;
    for (const char* sql : {"SELECT SUM(PagoAnual) FROM InfoCA WHERE IdProyecto = :p AND IdEscenario = :e",
             "SELECT SUM(ValorAnual) FROM InfoOPEX WHERE IdProyecto = :p AND IdEscenario = :e"})
        s += NuloACero(Consulta::Valor(
            con, QString::fromUtf8(sql), {{QStringLiteral("p"), idProyecto}, {QStringLiteral("e"), idEscenario}}));
    return RoundHalfEven(s, 2);
}

} // namespace peln::prueba
