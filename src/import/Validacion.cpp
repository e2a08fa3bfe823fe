/*
 * Runs the import's validation rules on the rows of the running load of an imported table. Each
 * rule copies the rows that meet its condition into the table's log table with a message, then
 * deletes those rows from the table. Every statement takes its column list from the schema's
 * declared columns and is filtered by CargueEnCurso, whose :version placeholder vincular binds
 * together with the caller's parameters. Validar handles one condition, ValidarReglas folds a list
 * into one CASE, and ValidarIN fills the connection's temporary TableTmp with keys that
 * EliminarPorTabla then deletes by. In each validation the log copy runs before the delete, since
 * once the rows are deleted the same filter finds nothing to log.
 */
#include "import/Validacion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "data/schema/Esquema.h"

namespace peln::importar {

namespace {

// Accepts only a schema table of class Importada or LogImportacion. An unknown name or any other
// class raises ErrorUsuario, so callers can use the returned reference without a null check.
const Tabla& declarada(const QString& nombre)
{
    const Tabla* t = Esquema::Buscar(nombre);
    if (!t || (t->clase != Clase::Importada && t->clase != Clase::LogImportacion))
        throw ErrorUsuario(QStringLiteral("La tabla \"%1\" no es una tabla de importación.").arg(nombre));
    return *t;
}

// The table's columns in its own order, each preceded by `prefijo` ("T." or nothing).
QString columnasDe(const QString& tabla, const QString& prefijo = QString())
{
    QStringList r;
    // For columns A and B with prefijo "T.", this yields "T.A,T.B", each name passed through
    // Identificador. Both sides of every INSERT ... SELECT use this same order, which keeps each
    // value in its own column.
    for (const Columna& c : declarada(tabla).columnas)
        r << prefijo + Identificador(c.nombre);
    return r.join(u',');
}

// Every statement built with CargueEnCurso needs :version, so each one is bound through here. The
// caller's pairs are bound by their own names after it.
void vincular(Consulta& q, const ContextoCargue& contexto, const Parametros& parametros)
{
    q.Bind(QStringLiteral("version"), contexto.idVersion);
    for (const auto& [n, v] : parametros)
        q.Bind(n, v);
}

} // namespace

QString TablaImportada(const QString& nombre)
{
    const Tabla& t = declarada(nombre);
    // declarada also lets log tables through; this second check narrows the result to imported
    // tables. The schema's own spelling of the name is returned, not the argument.
    if (t.clase != Clase::Importada)
        throw ErrorUsuario(QStringLiteral("La tabla \"%1\" no es una tabla de importación.").arg(nombre));
    return t.nombre;
}

QString TablaLog(const QString& tabla)
{
    const QString t = TablaImportada(tabla);
    // A name already ending in "Tmp" gets "Log", and any other name gets "TmpLog": "X" gives
    // "XTmpLog", and so does "XTmp". declarada then requires that the derived log table is
    // declared, otherwise it throws ErrorUsuario.
    return declarada(t.endsWith(QStringLiteral("Tmp")) ? t + QStringLiteral("Log") : t + QStringLiteral("TmpLog"))
        .nombre;
}

void AbrirLog(DataSet& ds, const QString& tabla, const QVariant& version)
{
    // Closing first lets the new SQL and parameter replace any query already open on ds.
    ds.Close();
    ds.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE IdVersion = :IdVersion").arg(Identificador(TablaLog(tabla))));
    ds.SetParam(QStringLiteral("IdVersion"), version);
    ds.Open();
}

QString CargueEnCurso(const QString& tabla)
{
    // "+" keeps SQLite from walking the whole load through the version index, a row
    // look-up each, when reading the table in order is many times faster.
    const QString t = Identificador(tabla);
    // Both columns are qualified with the table's name, so the filter stays unambiguous inside
    // statements whose conditions refer to other tables.
    return QStringLiteral("+%1.IdVersion = :version AND %1.Loaded = 1").arg(t);
}

void Estado(const Avance& avance, const QString& texto)
{
    // A caller without a status callback simply gets no status text.
    if (avance.estado)
        avance.estado(texto);
}

void Validar(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& mensaje,
    const QString& condicion, const Avance& avance, const Parametros& parametros)
{
    Estado(avance, QStringLiteral("Validando:") + mensaje);
    const QString t = TablaImportada(tabla);
    // The rule's condition is wrapped in parentheses so an OR inside it stays under the load
    // filter: "a OR b" becomes "... AND (a OR b)".
    const QString filtro = CargueEnCurso(t) + QStringLiteral(" AND (") + condicion + QLatin1Char(')');
    Consulta copia(con);
    // The copy and the delete use the same filter and bindings, so the rows deleted are the rows
    // just logged.
    copia.Add(QStringLiteral("INSERT INTO %1 (Error, %2)").arg(TablaLog(t), columnasDe(t)));
    // CAST makes the bound message a text value in the log's Error column.
    copia.Add(QStringLiteral("SELECT CAST(:mensaje AS TEXT), %1 FROM %2 WHERE %3")
                  .arg(columnasDe(t, Identificador(t) + QLatin1Char('.')), Identificador(t), filtro));
    copia.Bind(QStringLiteral("mensaje"), mensaje);
    vincular(copia, contexto, parametros);
    copia.ExecSQL();
    Consulta borra(con);
    borra.Add(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Identificador(t), filtro));
    vincular(borra, contexto, parametros);
    borra.ExecSQL();
}

void ValidarReglas(Conexion& con, const ContextoCargue& contexto, const QString& tabla,
    const std::vector<Regla>& reglas, const Avance& avance, const Parametros& parametros)
{
    if (reglas.empty())
        return;
    // Status is sent for every rule up front, because the rules then run as one pass and cannot
    // report one at a time.
    for (const Regla& r : reglas)
        Estado(avance, QStringLiteral("Validando:") + Mensaje(r.mensaje));
    const QString t = TablaImportada(tabla);
    // The first rule a row breaks decides its message: the same rows and messages as
    // running the rules one after the other.
    QStringList casos, alguna, mensajes;
    for (std::size_t i = 0; i < reglas.size(); ++i) {
        // CASE takes the first WHEN that holds, so regla_ is the index of the first rule broken.
        // If rules 0 and 1 both hold, regla_ is 0 and the row is logged once with message m0. A
        // row that meets no rule gets NULL.
        casos << QStringLiteral("WHEN (%1) THEN %2").arg(reglas[i].condicion).arg(i);
        // Joined with OR, these parenthesised conditions select for deletion exactly the rows that
        // received a non-null regla_.
        alguna << QLatin1Char('(') + reglas[i].condicion + QLatin1Char(')');
        // Messages are bound as :m0, :m1, … rather than placed in the SQL text.
        mensajes << QStringLiteral("WHEN %1 THEN CAST(:m%1 AS TEXT)").arg(i);
    }
    Consulta copia(con);
    copia.Add(QStringLiteral("INSERT INTO %1 (Error, %2)").arg(TablaLog(t), columnasDe(t)));
    copia.Add(QStringLiteral("SELECT CASE x.regla_ %1 END, %2 FROM (")
                  .arg(mensajes.join(u' '), columnasDe(t, QStringLiteral("x."))));
    copia.Add(QStringLiteral("SELECT CASE %1 END AS regla_, %2 FROM %3 WHERE %4")
                  .arg(casos.join(u' '), columnasDe(t, Identificador(t) + QLatin1Char('.')), Identificador(t),
                      CargueEnCurso(t)));
    // Dropping NULL leaves only the rows some rule caught. ORDER BY inserts the log rows grouped
    // by rule, in rule order, as successive Validar calls would.
    copia.Add(QStringLiteral(") x WHERE x.regla_ IS NOT NULL ORDER BY x.regla_"));
    for (std::size_t i = 0; i < reglas.size(); ++i)
        copia.Bind(QStringLiteral("m%1").arg(i), Mensaje(reglas[i].mensaje));
    vincular(copia, contexto, parametros);
    copia.ExecSQL();
    Consulta borra(con);
    borra.Add(QStringLiteral("DELETE FROM %1 WHERE %2 AND (%3)")
                  .arg(Identificador(t), CargueEnCurso(t), alguna.join(QStringLiteral(" OR "))));
    vincular(borra, contexto, parametros);
    borra.ExecSQL();
    // Clears the status text once the whole list has run.
    Estado(avance, QString());
}

void ValidarIN(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& mensaje,
    const QString& sentencia, const QString& llave, const Avance& avance, const Parametros& parametros)
{
    Estado(avance, QStringLiteral("Validando:") + mensaje);
    const QString t = TablaImportada(tabla);
    const QString k = Identificador(llave);
    // A work table of this connection only, so two users never share it.
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("TableTmp")));
    // TableTmp is recreated with one integer column named after the key, so the caller's SELECT
    // must yield one column that can fill it.
    Consulta::Ejecutar(
        con, QStringLiteral("CREATE TEMP TABLE TableTmp (%1 %2)").arg(k, con.dialecto().TipoColumna(Tipo::Entero, 0)));
    Consulta llena(con);
    llena.Add(QStringLiteral("INSERT INTO TableTmp (%1) ").arg(k) + sentencia);
    vincular(llena, contexto, parametros);
    llena.ExecSQL();
    Consulta copia(con);
    copia.Add(QStringLiteral("INSERT INTO %1 (Error, %2)").arg(TablaLog(t), columnasDe(t)));
    copia.Add(
        QStringLiteral("SELECT CAST(:mensaje AS TEXT), %1 FROM %2 WHERE %3 AND %2.%4 IN (SELECT %4 FROM TableTmp)")
            .arg(columnasDe(t, Identificador(t) + QLatin1Char('.')), Identificador(t), CargueEnCurso(t), k));
    copia.Bind(QStringLiteral("mensaje"), mensaje);
    // Only :version is bound here. The caller's parameters belonged to sentencia, which has
    // already run.
    vincular(copia, contexto, {});
    copia.ExecSQL();
    // The delete reads the same TableTmp, so it must run before the table is dropped on the next
    // line.
    EliminarPorTabla(con, contexto, t, llave, mensaje, avance);
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("TableTmp")));
}

void EliminarPorTabla(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const QString& llave,
    const QString& mensaje, const Avance& avance)
{
    Estado(avance, QStringLiteral("Eliminando:") + mensaje);
    const QString t = TablaImportada(tabla);
    const QString k = Identificador(llave);
    // One statement for every key: "IN" never matches a null key.
    Consulta borra(con);
    // The load filter comes first, so only rows of the running version can be deleted, even if
    // TableTmp holds keys of other rows.
    borra.Add(QStringLiteral("DELETE FROM %1 WHERE %2 AND %1.%3 IN (SELECT %3 FROM TableTmp WHERE %3 IS NOT NULL)")
                  .arg(Identificador(t), CargueEnCurso(t), k));
    vincular(borra, contexto, {});
    borra.ExecSQL();
    Estado(avance, QString());
}

void Registrar(Conexion& con, const QString& tabla, const QString& mensaje, const QStringList& columnas,
    const std::vector<QVariant>& valores)
{
    // The message takes :v0 and each column takes the next number, counted from marcas.size() as
    // marks are added. Columns A and B give "(Error,A,B) VALUES (:v0,:v1,:v2)".
    QStringList cols{QStringLiteral("Error")}, marcas{QStringLiteral(":v0")};
    for (const QString& c : columnas) {
        cols << Identificador(c);
        marcas << QStringLiteral(":v%1").arg(marcas.size());
    }
    Consulta q(con);
    q.Add(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(TablaLog(tabla), cols.join(u','), marcas.join(u',')));
    q.Bind(QStringLiteral("v0"), mensaje);
    // Values are bound by position: valores[i] goes to :v(i+1), the mark of columnas[i].
    for (std::size_t i = 0; i < valores.size(); ++i)
        q.Bind(QStringLiteral("v%1").arg(i + 1), valores[i]);
    q.ExecSQL();
}

} // namespace peln::importar
