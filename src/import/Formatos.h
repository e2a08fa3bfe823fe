#pragma once
// The steps of the import rules, one file each: the plain formats, the switching
// hierarchy, the routes and the unique central identifiers.

#include "import/ReglasImportacion.h"

#include <QString>
#include <QStringList>

namespace peln {

class Conexion;
class Interaccion;

namespace importar {

// The accepted exchanges of the context's version in a work table of this connection,
// CentralesCXH1Tmp (IdOperador, IdLocalidad, IdCentral, CodCentral, ClaseCentral, CoordX,
// CoordY), indexed for the look-ups of the rules.
void CentralesAceptadas(Conexion& con, const ContextoCargue& contexto);

// The rule list of a format that has no steps of its own.
void ValidarFormato(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
// The hierarchy format (TXH1).
void ValidarJerarquia(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
// The route format (TRH2). Returns the notices for the user (combinations of the load
// without hierarchy), shown once the work is written.
QStringList ValidarRutas(Conexion& con, const ContextoCargue& contexto, const Avance& avance);

// True when the switching hierarchy lets a central of class `inferior` hang from one of
// class `superior` (texts compared exactly).
bool ClaseSuperiorValida(const QString& inferior, const QString& superior);

// Identifiers on acceptance.
void AsignarIUCCentrales(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
void AsignarIUC(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const Avance& avance);
void AsignarIUCTrafico(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
void AsignarIUCRelaciones(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
// Codes and classes of the routes of the running load, during their validation.
void AsignarIUCRutas(Conexion& con, const ContextoCargue& contexto, const Avance& avance);

} // namespace importar
} // namespace peln
