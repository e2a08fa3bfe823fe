#pragma once
// What an engine said about a failed statement, turned into the error the user reads: why, in
// Spanish, never the statement's text. One classification for both engines: a statement refused
// for the values of its row (a key met twice, NOT NULL, CHECK, a foreign key, a trigger's
// refusal, a value the column cannot take) is the row's own failure; anything else (the disk
// full, a right missing, the connection lost) is the database's, and stops the work.

#include "Error.h"

#include <QString>

class QSqlError;
struct sqlite3;
struct pg_conn;
struct pg_result;

namespace peln {

class Conexion;

struct FalloMotor {
    CausaError causa = CausaError::Otra;
    QString detalle; // the engine's own words; left out of what the user reads when the cause says why
};

// The last failure of the SQLite database (its extended code and message).
FalloMotor FalloSqlite(sqlite3* db);
// A PostgreSQL failure: its SQLSTATE and message; `sinConexion` when the session is gone.
FalloMotor FalloPostgres(const char* sqlstate, const QString& mensaje, bool sinConexion = false);
// The failure of a statement run straight on a PostgreSQL session: its result, or the
// session's own message when there is none.
FalloMotor FalloPostgres(pg_conn* pg, pg_result* r);
// A failure Qt reported on the connection.
FalloMotor FalloQt(Conexion& con, const QSqlError& e);

// Whether the engine refused the statement for the values of its row, the session and its
// transaction still good: that row alone may be set aside and the work go on.
bool FalloDeLaFila(CausaError causa);

// The error for a failed statement: the message says why it failed.
[[noreturn]] void LanzarFallo(const FalloMotor& f);

// A unique key met twice, from the engine's words (the `detalle` of a ClaveRepetida failure), in
// Spanish: "la tabla Centrales (clave IdVersion, IdCentral = 1, 7)"; the values only where the engine
// tells them. Empty when the words name no table nor key.
QString ClaveRepetidaDescrita(const QString& detalle);

// The engine's message without the lines that quote a statement (PostgreSQL's LINE, QUERY,
// CONTEXT and STATEMENT lines).
QString DetalleSinSentencia(const QString& texto);

} // namespace peln
