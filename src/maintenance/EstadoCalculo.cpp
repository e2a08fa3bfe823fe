/*
 * Reads and clears Escenarios.Estado. One function counts the project's scenarios whose Estado is
 * true; the others set Estado false and Progreso 0, either for a whole project or for one
 * scenario.
 */
#include "EstadoCalculo.h"

#include "data/Consulta.h"

namespace peln {

int EscenariosCalculados(Conexion& con, int IdProyecto)
{
    return Consulta::Valor(con,
        QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE Estado = :estado AND IdProyecto = :p"),
        {{QStringLiteral("estado"), true}, {QStringLiteral("p"), IdProyecto}})
        .toInt();
}

int HabilitarEscenariosProyecto(Conexion& con, int IdProyecto)
{
    return Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Escenarios SET Estado = :estado, Progreso = 0 WHERE IdProyecto = :p"),
        {{QStringLiteral("estado"), false}, {QStringLiteral("p"), IdProyecto}});
}

// The unloads reach this through InvalidarCalculoEscenario. A key with no row changes nothing, and
// the result is not returned.
void HabilitarEscenario(Conexion& con, int IdProyecto, int IdEscenario)
{
    Consulta::Ejecutar(con,
        QStringLiteral(
            "UPDATE Escenarios SET Estado = :estado, Progreso = 0 WHERE IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("estado"), false}, {QStringLiteral("p"), IdProyecto}, {QStringLiteral("e"), IdEscenario}});
}

} // namespace peln
