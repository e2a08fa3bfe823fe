#pragma once
// The few differences between the two engines, in one place. Nothing else in
// the program asks which engine it runs on.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace peln {

enum class Motor { SQLite, PostgreSQL };
enum class Tipo;

// What a transaction is for, as it begins (see Transaccion).
enum class ModoTransaccion {
    Escritura, // writes what it reads in the moment it reads it
    Instantanea, // writes, and sees one state of the database from its first read to its commit
    Lectura, // only reads (temporary tables aside), one state from its first read to its end
};

class Dialecto {
public:
    explicit Dialecto(Motor m = Motor::SQLite)
        : m_motor(m)
    {
    }
    Motor motor() const { return m_motor; }
    bool esPostgres() const { return m_motor == Motor::PostgreSQL; }

    // Column type text for a declared column.
    QString TipoColumna(Tipo t, int tam) const;
    // "TRUE" / "FALSE": both engines read them (SQLite as 1 and 0).
    static QString Logico(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    // CREATE [TEMP] TABLE name AS select
    static QString CrearTablaComo(const QString& tabla, const QString& select, bool temporal);
    static QString BorrarTablaSiExiste(const QString& tabla);
    // INSERT that skips rows whose key already exists.
    QString InsertarOIgnorar(const QString& tabla, const QStringList& columnas, const QString& valoresOSelect) const;
    // The statement that begins an outermost transaction of that kind.
    QString Comienzo(ModoTransaccion modo) const;
    // A statement, run first in a transaction, that makes other sessions' writes of the table wait
    // for its end; empty when a writing transaction already excludes them (SQLite).
    QString BloqueoEscrituras(const QString& tabla) const;
    // Statements that give the planner the row counts and spread of tables just filled (names from
    // fixed lists), before statements that join them. PostgreSQL plans with what it last counted, none
    // for a table just filled; SQLite needs none. With `columnas`, only those columns of one table,
    // from a sample a tenth of the server's default (the session's setting is put back). A table
    // another session is counting in its open transaction is left to it after the lock wait.
    QStringList Estadisticas(const QStringList& tablas) const;
    QStringList Estadisticas(const QString& tabla, const QStringList& columnas) const;
    // Name of the half-to-even rounding function, registered on both engines: redondear(x, decimales).
    static QString FuncionRedondeo() { return QStringLiteral("redondear"); }

    // Catalogue queries: table names of the working schema (one column "nombre"), and
    // column names of one table (bind :tabla, lower case on PostgreSQL).
    QString ConsultaTablas() const;
    // One value: 1 when the working schema has a table named :tabla (without regard to case), else 0.
    QString ConsultaExisteTabla() const;
    QString ConsultaColumnas(const QString& tabla) const;
    // What follows the column list of a new table's CREATE TABLE. A large table read and written
    // by its key (the loops) is stored in key order on SQLite (WITHOUT ROWID); on PostgreSQL its
    // pages are filled: the load writes each loop whole and the run reads them all.
    QString Almacenamiento(bool porClave) const;
    // The PostgreSQL storage parameters of such a table, for its CREATE and for the upgrade that sets them.
    static QString ParametrosPorClave();
    // A column that addresses a row of a plain table and that an UPDATE of its other columns leaves
    // alone (SQLite's rowid); empty where the engine has none (PostgreSQL's row address moves with
    // every update).
    QString ColumnaDireccionFila() const;
    // Whether a table stored by its key (Almacenamiento(true)) keeps its rows in key order: rows
    // inserted in that order grow it at its end, and rows scattered over the key split its pages.
    bool GuardaEnOrdenDeClave() const { return m_motor == Motor::SQLite; }
    // What ends a sub-select so that the planner works it out as written, once per row, instead of
    // writing its expressions out again into the statement around it.
    QString BarreraOptimizador() const;
    // Whether dropping a table's indexes for a bulk change and building them again at the end can
    // pay off. Not on a server: dropping one takes the whole table from every other session until
    // the change commits, and two changes that each hold rows of the table and then ask for it
    // deadlock.
    bool ReconstruirIndicesCompensa() const { return m_motor == Motor::SQLite; }
    // A boolean expression, true when the values of double columns reach the program exactly as
    // stored; empty where they always do (SQLite). PostgreSQL sends them exactly from version 12
    // on, unless the session asks for fewer digits.
    QString ExpresionDoblesExactos() const;
    // The schema of the session's temporary tables, with its dot: naming it keeps a permanent
    // table of the same name out of reach.
    QString EsquemaTemporal() const;
    // `a` and `b` (column expressions from fixed text) hold the same value, an empty one matching an
    // empty one, written so that a join on it still uses the key: SQLite indexes an IS term as it
    // does an equality; PostgreSQL hashes COALESCE terms, with `vacio` (a literal of the column's
    // type) standing in for an empty value and a second term keeping that apart from a real one.
    QString IgualesONulos(const QString& a, const QString& b, const QString& vacio) const;
    // `expresion` (fixed text) compared, grouped and ordered by its bytes on both engines: for codes
    // whose case never differs, where PostgreSQL's case-blind collation costs more than the work.
    QString PorBytes(const QString& expresion) const;
    // A column of an index in that order (Indice::porBytes).
    QString ColumnaPorBytes(const QString& columna) const;
    // The database role this session writes as, an SQL expression: a user's preferences row is that
    // role's own on a server where each analyst has a role; an embedded file has none ('').
    QString RolDeSesion() const;
    // Statements that prepare a new PostgreSQL database (the case-blind collation, the rounding function).
    QStringList Preparacion() const;
    // PostgreSQL's case-blind collation of codes and names, created by Preparacion.
    static QString ColacionSinMayusculas() { return QStringLiteral("sin_mayusculas"); }

private:
    Motor m_motor;
};

// Checks that a table or column name is a plain identifier (letters, digits, underscore;
// not starting with a digit) and returns it. Names come from fixed lists in the code;
// this is the last guard before one reaches SQL text.
QString Identificador(const QString& nombre);

// ORDER BY terms for the expressions (fixed text: columns, qualified or not) in turn, each one's
// nulls first on every engine (SQLite puts nulls first by itself, PostgreSQL last).
QString TerminosNulosPrimero(const QStringList& expresiones);
// " ORDER BY " those terms for the columns, which pass Identificador.
QString OrdenNulosPrimero(const QStringList& columnas);

// Each text's rank in the order SQLite's NOCASE gives (UTF-8 bytes, ASCII letters in lower case),
// texts equal but for ASCII case sharing one: rows put in order in memory by these ranks come in
// one order on both engines.
std::vector<std::int32_t> RangosSinMayusculas(const std::vector<QString>& textos);

} // namespace peln
