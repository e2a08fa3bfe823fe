#pragma once
// Writes many rows into one table inside the caller's transaction, with as few trips to the
// server as the engine allows. On SQLite the engine's own prepared statements run, several rows
// to a statement, the texts handed over as UTF-8 from one buffer. On PostgreSQL the rows go in
// one COPY: each value is written as text the way the server would convert the bound value into
// the column's type, so the stored figures are those a bound INSERT or UPDATE stores. A value it
// cannot write so (dates, bytes, a type the column does not take) sends the whole call the old
// way, several rows per bound statement.
// A row the engine refuses throws, and the caller's transaction is to be rolled back; a writer
// given a Rechazo instead stores the other rows and tells it of the refused one.
// Table and column names come from fixed lists and pass through Identificador().

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace peln {

class Conexion;

using FilasValores = std::vector<std::vector<QVariant>>;

// One value of a row, typed as the column takes it, without a QVariant. A text is not copied
// here: its string must live until the row is given to the writer.
struct ValorFila {
    enum Clase : unsigned char { Nulo, Entero, Real, Texto };
    Clase clase = Nulo;
    bool ascii = false; // a text of ASCII characters only
    qint64 entero = 0;
    double real = 0.0;
    const QString* texto = nullptr;

    void PonerTexto(const QString& t, bool soloAscii)
    {
        clase = Texto;
        texto = &t;
        ascii = soloAscii;
    }
    QVariant variante() const;
};

class EscrituraMasiva {
public:
    // A row the engine refused: its place among the rows given since the last Terminar() (from
    // 0) and the engine's own words. Only a refusal of the row for its own values is told so
    // (FalloDeLaFila); any other failure (the disk full, a right missing, the connection lost)
    // throws, and the caller's transaction is to be rolled back.
    using Rechazo = std::function<void(std::size_t fila, const QString& motivo)>;

    // Collects rows for `tabla`; every row holds one value per column, in order. With `rechazo`,
    // a refused row is left out alone and the others are stored, in their order.
    EscrituraMasiva(Conexion& con, const QString& tabla, const QStringList& columnas, Rechazo rechazo = {});
    ~EscrituraMasiva();
    EscrituraMasiva(const EscrituraMasiva&) = delete;
    EscrituraMasiva& operator=(const EscrituraMasiva&) = delete;

    // Adds a row; rows are written as they fill a statement or a COPY, so memory stays bounded.
    void Agregar(std::vector<QVariant> fila);
    // The same for typed values; their texts are copied before this returns.
    void Agregar(std::span<const ValorFila> fila);
    // Writes the rows still pending. Rows not written when the writer is destroyed are lost.
    void Terminar();
    // Rows stored so far.
    qint64 guardadas() const { return m_guardadas; }

    // Rows a PostgreSQL COPY takes at most.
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

    // Whether the rows of `tabla` that meet `condicion` are `filas` already, as this writer would
    // store them: as many rows, each found once, every value what the stored row holds (texts by
    // their characters, letter case included; numbers by value; nulls as nulls). Every column of
    // the table is named. False whenever that cannot be told for sure (a value its column would
    // convert, a column of a kind not compared here), so that the caller writes. `condicion` is
    // fixed text over the table's own columns, its values bound by name from `parametros`.
    static bool YaGuardadas(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas,
        const QString& condicion, const std::vector<std::pair<QString, QVariant>>& parametros);

private:
    class InsercionSqlite;
    void escribir();

    Conexion& m_con;
    QString m_tabla;
    QStringList m_columnas;
    Rechazo m_rechazo;
    std::unique_ptr<InsercionSqlite> m_sqlite; // on SQLite
    FilasValores m_filas; // pending for PostgreSQL
    std::size_t m_dadas = 0; // rows given since the last Terminar()
    std::size_t m_primera = 0; // the place among them of the first row pending
    qint64 m_guardadas = 0;
};

} // namespace peln
