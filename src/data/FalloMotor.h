#pragma once
// What an engine said about a failed statement, turned into the error the user reads: why, in
// Spanish, with the engine's own words below it and never the statement's text.

#include "Error.h"

#include <QString>

class QSqlError;
struct sqlite3;

namespace peln {

class Conexion;

struct FalloMotor {
    CausaError causa = CausaError::Otra;
    QString detalle;
};

// The last failure of the SQLite database (its extended code and message).
FalloMotor FalloSqlite(sqlite3* db);
// A PostgreSQL failure: its SQLSTATE and message.
FalloMotor FalloPostgres(const char* sqlstate, const QString& mensaje);
// A failure Qt reported on the connection.
FalloMotor FalloQt(Conexion& con, const QSqlError& e);

// The error for a failed statement: the message says why it failed.
[[noreturn]] void LanzarFallo(const FalloMotor& f);

// The engine's message without the lines that quote a statement (PostgreSQL's LINE, QUERY,
// CONTEXT and STATEMENT lines).
QString DetalleSinSentencia(const QString& texto);

} // namespace peln
