#pragma once
// A statement's result to a spreadsheet with the generic layout: the data set's
// name (or a title of the caller's) as title, the date, an empty row, the column names, then the rows, every
// number with a display format.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace peln {

class Conexion;

using ParametrosConsulta = std::vector<std::pair<QString, QVariant>>;

// A result of this many rows or more is not exported.
constexpr qint64 MaxFilasExportacion = 65535;
// "Demasiados Registros para Mostrar (Max. 65535)."
QString MensajeDemasiadasFilas();

// The most UTF-16 units a spreadsheet cell holds; a longer text is cut to it, never inside a
// character, ending with NotaTextoCortado of its length in characters.
constexpr qsizetype MaxTextoCeldaExportada = 32767;
QString NotaTextoCortado(qsizetype largo);

// The headers of a result: each column name as the statement declares it (an alias as written,
// a column as its table declares it), whatever the engine did to its spelling; a name the
// statement does not declare stays as the engine gave it.
// With a connection, a column of a table the statement reads that the program does not declare
// (one a user added) is named as the database's catalogue holds it.
QStringList EncabezadosDeclarados(const QStringList& campos, const QString& sql, Conexion* con = nullptr);

// Rows the statement returns. `sql` is a statement built by the program.
qint64 ContarFilasConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params = {});

// What the first line of an export says, read with its rows; empty: the data set's name. It may also
// set the values of parameters the statement shows, read in the same state.
using TituloExportacion = std::function<QString(Conexion&, ParametrosConsulta&)>;

// Writes the result of `sql` to `archivo` (".xls" is written as ".xlsx"),
// streaming the rows so memory does not grow with them, and returns the path
// written. Everything it reads (the rows, and the title when `titulo` gives one) is
// one state of the database. A result of MaxFilasExportacion rows or more throws
// ErrorUsuario with MensajeDemasiadasFilas(); on any error nothing is written and an
// existing file stays.
QString ExportarConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params, const QString& nombre,
    const QString& archivo, const QDateTime& fecha = QDateTime::currentDateTime(),
    const TituloExportacion& titulo = {});

// Rows the program has read (in one state) with the first line that says whose they are: written
// in the same layout as a statement's result.
struct TablaExportacion {
    QString titulo; // the sheet's first line; empty: the data set's name
    QStringList columnas;
    std::vector<std::vector<QVariant>> filas;
};
// As ExportarConsulta, from rows already read; MaxFilasExportacion rows or more throw ErrorUsuario.
QString ExportarTabla(const TablaExportacion& tabla, const QString& nombre, const QString& archivo,
    const QDateTime& fecha = QDateTime::currentDateTime());

} // namespace peln
