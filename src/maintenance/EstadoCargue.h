#pragma once
// A module's load state in words, for the scenario modules window: what of the module
// is loaded, read from the state encoding the loads write (one decimal digit per
// outside-plant table; bits for capex; 1 traffic and 2 routing for traffic).

#include <QString>

namespace peln {

// "Sin Cargar", "Cargado", or "Cargado en parte: " and the parts that are loaded.
QString TextoEstadoCargue(const QString& modulo, int estado);

} // namespace peln
