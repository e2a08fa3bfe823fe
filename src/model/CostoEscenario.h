#pragma once
// The scenario's annual cost as its last run wrote it: the annual payment of every capital line
// and the annual value of every operating account, added as money. The distribution, its
// exports and the reports all show this one amount, written by TextoMonto.

#include "data/Numeros.h"

#include <QString>

namespace peln {

class Conexion;

// Read in the caller's transaction; 0 for a scenario without results.
Currency CostoAnualEscenario(Conexion& con, int idVersion, int idProyecto, int idEscenario);

// An amount of money to the cent: its four decimals rounded, halves away from zero as the report
// pictures do. Every place that shows the scenario's cost rounds it this one way.
Currency AlCentavo(Currency monto);
// That amount as the regional setting writes it ("36.980.815.403,87").
QString TextoMonto(Currency monto);
QString TextoMonto(double monto);

} // namespace peln
