#pragma once
// The scenario's annual costs as its run wrote them (capital lines and operating accounts), each
// line and account in whole units: what a distribution of the scenario has to account for.

#include "data/Consulta.h"
#include "data/Numeros.h"

namespace peln::prueba {

inline double CostoAnualEscenario(Conexion& con, int idProyecto, int idEscenario)
{
    double s = 0;
    for (const char* sql : {"SELECT SUM(PagoAnual) FROM InfoCA WHERE IdProyecto = :p AND IdEscenario = :e "
                            "GROUP BY idComponente, idSubcomponente, idLineaInsumo",
             "SELECT SUM(ValorAnual) FROM InfoOPEX WHERE IdProyecto = :p AND IdEscenario = :e "
             "GROUP BY idClase, Codigo"}) {
        Consulta q(con);
        q.Add(QString::fromUtf8(sql));
        q.Bind(QStringLiteral("p"), idProyecto).Bind(QStringLiteral("e"), idEscenario);
        q.Open();
        while (q.Next())
            s += double(RedondearEntero(NuloACero(q.Value(0))));
    }
    return s;
}

} // namespace peln::prueba
