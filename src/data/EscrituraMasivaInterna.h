#pragma once
// What the bulk writer's files share: the SQL they build, the check of a row's width, and the
// PostgreSQL path (COPY and the update by key) the writer calls.

#include "EscrituraMasiva.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <vector>

struct pg_conn;

namespace peln {

class Conexion;

namespace masiva {

// The columns' names, quoted, separated by commas.
QString listaColumnas(const QStringList& columnas);
// "INSERT ... VALUES (?, ...), (?, ...)" for `filas` rows.
QString insercion(const QString& tabla, const QStringList& columnas, qsizetype filas);
// The engine's own words for a refused row: the first line of what it said.
QString PalabrasDelMotor(const QString& detalle, const QString& mensaje);
// Every row carries one value per column named.
void exigirAncho(std::size_t valores, std::size_t n, const QString& tabla);
void exigirAncho(const FilasValores& filas, std::size_t n, const QString& tabla);

enum class TipoPg { Entero, Real, Numerico, Texto, Logico, Otro };

TipoPg tipoDeNombre(const QString& t);
// The server's name of the type of each column of a table, by the names given.
QStringList nombresTiposPg(Conexion& con, pg_conn* pg, const QString& tabla, const QStringList& columnas);
// Appends a value as an element of an array's text form; false where COPY would not take it.
bool elementoArreglo(QByteArray& out, const QVariant& v, TipoPg tipo);
// The session when it can take a statement of its own now, else nullptr (also on SQLite).
pg_conn* postgresLibre(Conexion& con);
// The rows to send for an update by key, later rows winning; false when only one statement per row
// can apply them in order.
bool filasUnicas(
    const FilasValores& filas, std::size_t nColumnas, std::vector<std::size_t>& elegidas, std::vector<int>& veces);
// Appends the rows on PostgreSQL: one COPY, or bound statements where COPY cannot take a value.
void insertarPg(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas);
// The same, a refused row told to `rechazo` and the others stored. The rows stored.
qint64 insertarPgRechazando(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas,
    const EscrituraMasiva::Rechazo& rechazo, std::size_t primera);

} // namespace masiva
} // namespace peln
