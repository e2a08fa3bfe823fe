#pragma once
// Whether a scenario's results stand (Escenarios.Estado): the run sets it; "Habilitar" and an
// unload clear it, with the progress, so that the scenario can be changed and computed again.

namespace peln {

class Conexion;

// How many scenarios of the project have their results standing.
int EscenariosCalculados(Conexion& con, int IdProyecto);
// Clears the state of every scenario of the project; the scenarios changed.
int HabilitarEscenariosProyecto(Conexion& con, int IdProyecto);
// Clears the state of one scenario, by its key.
void HabilitarEscenario(Conexion& con, int IdProyecto, int IdEscenario);

} // namespace peln
