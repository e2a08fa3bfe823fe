#pragma once
// An algorithm switch's key as the run reads it, and the rule that every writer of the two
// algorithm lists (a scenario's Algoritmos, the default AlgoritmosOrg) keeps: no two rows of
// one list read as the same number, since the run would take them as one algorithm.

#include <QVariant>
#include <optional>

namespace peln {

class Conexion;
class DataSet;
struct ClaveEscenario;

// The number the run takes a key as ("021" and " 21" are 21); none when it is not a number.
std::optional<int> NumeroAlgoritmo(const QVariant& clave);

// Refuses (ErrorUsuario) the key `clave` just written to the list of the scenario (or to the
// default list when `escenario` is null) when another row of that list reads as its number.
// Runs inside the transaction that wrote it, so that the refusal undoes the write.
void ExigirAlgoritmoUnico(Conexion& con, const ClaveEscenario* escenario, const QVariant& clave);

// Makes the saves of a data set over one of the lists keep the rule: each save waits for the
// other sessions' saves of the table and is refused when its key's number is taken. The
// scenario's data set carries IdVersion, IdProyecto and IdEscenario in each row.
void AplicarReglaAlgoritmos(DataSet& ds, bool escenario);

} // namespace peln
