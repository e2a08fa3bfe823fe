#pragma once
// Writes many rows into one table inside the caller's transaction, with as few trips to the
// server as the engine allows. On SQLite one prepared statement of the engine itself runs
// per row: in the open transaction that is as fast as the file allows. On PostgreSQL the
// rows go in one COPY: each value is written as text the way the server would convert the
// bound value into the column's type, so the stored figures are those a bound INSERT or
// UPDATE stores. A value it cannot write so (dates, bytes, a type the column does not
// take) sends the whole call the old way, several rows per bound statement.
// Table and column names come from fixed lists and pass through Identificador().

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace peln {

class Conexion;

using FilasValores = std::vector<std::vector<QVariant>>;

class EscrituraMasiva {
public:
    // Collects rows for `tabla`; every row holds one value per column, in order.
    EscrituraMasiva(Conexion& con, const QString& tabla, const QStringList& columnas);
    ~EscrituraMasiva() = default;
    EscrituraMasiva(const EscrituraMasiva&) = delete;
    EscrituraMasiva& operator=(const EscrituraMasiva&) = delete;

    // Adds a row; every FilasPorEnvio rows are written, so memory stays bounded.
    void Agregar(std::vector<QVariant> fila);
    // Writes the rows still pending. Rows not written when the writer is destroyed are lost.
    void Terminar();

    static constexpr std::size_t FilasPorEnvio = 20000;

    // Appends the rows to the table.
    static void Insertar(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas);

    // Sets `columnas` of the rows whose `columnasClave` equal the row's keys: each row holds the new
    // values, then the keys. Gives the rows changed, as one UPDATE ... WHERE key = ? per row would,
    // later rows winning over earlier ones with the same key. `condicion`, when given, is ANDed to
    // the match (fixed text over the table's own columns, values bound by name from `parametros`).
    static int Actualizar(Conexion& con, const QString& tabla, const QStringList& columnas,
        const QStringList& columnasClave, const FilasValores& filas, const QString& condicion = QString(),
        const std::vector<std::pair<QString, QVariant>>& parametros = {});

private:
    Conexion& m_con;
    QString m_tabla;
    QStringList m_columnas;
    FilasValores m_filas;
};

} // namespace peln
