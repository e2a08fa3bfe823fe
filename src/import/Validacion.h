#pragma once
// The rule engine of the import: a rule is a condition on the format's table and
// a message; the rows of the running load that meet it are copied into the
// table's log with the message and deleted from the table. Rules of one list
// run in their order, so a row that breaks several is logged once, under the
// first.

#include "import/ReglasImportacion.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace peln {

class Conexion;
class DataSet;

namespace importar {

// The fixed table of the 122 rule messages, indexed from 0.
const QStringList& MensajesValidacion();
inline QString Mensaje(int i)
{
    return MensajesValidacion().at(i);
}

// One rule: the index of its message and a condition on the table's columns,
// written with the table's own name for correlated look-ups (constant text; values
// the condition needs are bound through `parametros`).
struct Regla {
    int mensaje;
    QString condicion;
};

using Parametros = std::vector<std::pair<QString, QVariant>>;

// The imported table of that name as the schema declares it (any case), or an
// ErrorUsuario for a name that is not an imported table.
QString TablaImportada(const QString& nombre);
// Its log table ("BuclesPrim" -> "BuclesPrimTmpLog").
QString TablaLog(const QString& tabla);
// Opens `ds` on the log rows of `tabla` for a version: the rows an import refused, each with
// its reason.
void AbrirLog(DataSet& ds, const QString& tabla, const QVariant& version);
// The filter of the running load of `tabla` ("+T.IdVersion = :version AND T.Loaded = 1",
// read in table order); binds :version.
QString CargueEnCurso(const QString& tabla);

// Runs one rule.
void Validar(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& mensaje,
    const QString& condicion, const Avance& avance, const Parametros& parametros = {});

// Runs a list of rules in their order. Equivalent to one Validar per rule, but the
// table is read twice in all (once to log, once to delete), whatever the number of rules.
void ValidarReglas(Conexion& con, const ContextoCargue& contexto, const QString& tabla,
    const std::vector<Regla>& reglas, const Avance& avance, const Parametros& parametros = {});

// Runs one rule whose rows are found by a statement: `sentencia` is a SELECT of the
// key values (one column, named `llave`) of the rows to refuse; they are kept in the
// work table TableTmp while the rule runs.
void ValidarIN(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& mensaje,
    const QString& sentencia, const QString& llave, const Avance& avance, const Parametros& parametros = {});

// The deletion step of ValidarIN: deletes the rows of the running load whose key is in
// TableTmp (a null key deletes nothing).
void EliminarPorTabla(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& llave,
    const QString& mensaje, const Avance& avance);

// Copies rows of the running load into the log with a message of our own (a
// failure that is not a rule's), as the rules do.
void Registrar(Conexion& con, const QString& tabla, const QString& mensaje, const QStringList& columnas,
    const std::vector<QVariant>& valores);

// Status text helper: calls avance.estado when set.
void Estado(const Avance& avance, const QString& texto);

} // namespace importar
} // namespace peln
