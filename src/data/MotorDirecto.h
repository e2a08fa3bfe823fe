#pragma once
// The engines' own handles behind the Qt connection, for the few places where going
// through Qt costs more than the work itself (bulk reads and writes). Values are bound
// or sent exactly as Qt's drivers would send them.

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace peln {

class Conexion;

namespace directo {

// The open SQLite database of the connection, or nullptr on another engine.
sqlite3* Sqlite(Conexion& con);
// The PostgreSQL connection, or nullptr on another engine.
pg_conn* Postgres(Conexion& con);
// Whether the PostgreSQL session still has results of a statement to hand over (false elsewhere).
bool PostgresOcupada(Conexion& con);
// Reads and drops what is left of the statement the PostgreSQL session ran last, so the session is
// free again. Only for the statement just run by the caller.
void TerminarPostgres(Conexion& con);
// What Qt binds as NULL: an empty variant or a null text, bytes, date or time.
bool EsNulo(const QVariant& v);
// Binds one value as Qt's SQLite driver does, so the stored value and its type are the same.
int VincularSqlite(sqlite3_stmt* st, int i, const QVariant& v);
// Writes a plain-ASCII text's bytes (its UTF-8) into `destino`, which has room for t.size() bytes;
// false for a text with any other character, `destino` then holding nothing of use.
bool CopiarAscii(const QString& t, char* destino);

} // namespace directo
} // namespace peln
