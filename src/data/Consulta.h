#pragma once
// A statement built at run time (the pattern of Modulo.Query): the text is
// cleared, lines are added, values are bound by name, then it is executed or
// opened. Values are always bound, never spliced into the text; table and column
// names come from fixed lists and pass through Identificador().

#include <QByteArrayView>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

struct sqlite3_stmt;
struct pg_result;
struct pg_conn;

namespace peln {

class Conexion;

// One field of a row read as COPY text: its bytes (ending in a NUL), their length, and whether it is null.
struct CampoCopia {
    const char* valor = nullptr;
    int largo = 0;
    bool nulo = false;
};

class Consulta {
public:
    explicit Consulta(Conexion& con);
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    Consulta& Clear();
    Consulta& Add(const QString& linea);
    // Binds :nombre. A null QVariant binds SQL NULL.
    Consulta& Bind(const QString& nombre, const QVariant& valor);
    // Binds each (name, value) of the list.
    Consulta& Bind(const std::vector<std::pair<QString, QVariant>>& valores);
    QString Texto() const { return m_lineas.join(u'\n'); }

    // Runs a statement that returns no rows; the number of rows it touched.
    int ExecSQL();
    // Runs a SELECT; rows are read with Next(), forward only.
    void Open();
    // The same for a SELECT whose many rows are read once, in order (the model's bulk reads). The rows
    // come straight from the engine, Qt's conversions costing more than the reading; Value() gives
    // the same values as through Qt. No other statement may run on the connection until the last row
    // is read or Close() is called (PostgreSQL sends the rows while they are read).
    void AbrirLectura();
    // The same for the largest reads (a scenario's loops, its traffic, its cost lines): on PostgreSQL
    // the rows come as one COPY stream, which costs the client a fraction of a row-at-a-time read, for
    // three more trips to the server before the first row. The values are still bound, never spliced
    // into the text: each is set in the session and read there, cast to the type the statement gives it.
    void AbrirLecturaLarga();
    bool Next();
    QVariant Value(const QString& campo) const;
    QVariant Value(int i) const;
    // Typed reads of the current row that skip the QVariant where the engine already holds the type
    // (SQLite); each gives what the same conversion of Value(i) gives.
    bool Nulo(int i) const;
    double NumeroONulo(int i) const; // NuloACero(Value(i))
    int Entero(int i) const; // Value(i).toInt()
    // The UTF-8 bytes of a value held as text, valid until the next Next(); false for any other value
    // (read that one with Value()). For comparing a repeated text without building it again.
    bool TextoCrudo(int i, QByteArrayView& bytes) const;
    QSqlRecord Record() const { return m_lectura || m_lecturaPg ? m_registroLectura : m_q.record(); }
    bool Activa() const { return m_lectura != nullptr || m_lecturaPg || m_q.isActive(); }
    void Close();

    // Prepares once for many executions (batched inserts): Prepare(), then Bind() and Exec() per row.
    void Prepare();
    int Exec();
    // Binds the placeholder at `posicion` (from 0) of a statement written with "?" marks; the
    // fast way for statements with many values, which need no name look-up.
    Consulta& BindPos(int posicion, const QVariant& valor);

    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant Escalar();

    // Appends rows to one table (names from fixed lists), each row one value per column, inside the
    // caller's transaction. On SQLite the rows go through the engine's own statement, prepared once:
    // Qt's binding of each value costs more than the insert itself. Elsewhere several rows go in
    // each statement. Values are stored as a bound QSqlQuery would store them.
    static void InsertarFilas(Conexion& con, const QString& tabla, const QStringList& columnas,
        const std::vector<std::vector<QVariant>>& filas);

    // One-shot helpers.
    static int Ejecutar(
        Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    static QVariant Valor(
        Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});

private:
    void preparar();
    void vincular();
    [[noreturn]] void fallar() const;
    [[noreturn]] void fallarLectura();
    void cerrarLectura();
    void registrarColumnasSqlite();
    bool abrirLecturaPg();
    bool abrirCopiaPg();
    bool columnasPg(pg_result* r);
    [[noreturn]] void fallarLecturaPg(pg_result* r);
    const char* valorPg(int i) const;
    int largoPg(int i) const;
    bool nuloPg(int i) const;
    bool enFilaPg() const { return (m_filaPg != nullptr && m_filaPgLeida) || m_filaCopia != nullptr; }
    void devolver(bool reponer = true);
    bool liberarSesionPg();

    Conexion& m_con;
    QStringList m_lineas;
    std::vector<std::pair<QString, QVariant>> m_params;
    QSqlQuery m_q;
    bool m_preparada = false;
    QString m_textoPreparado; // the text m_q was prepared with, given back to the connection's store
    QSet<QString> m_nombresPrevios; // names ever bound to m_q, by this user or earlier ones
    bool m_nombresVistos = false; // this user's names already set against them
    bool m_posicional = false; // bound by position: not kept
    quint64 m_generacion = 0;
    quint64 m_sentencia = 0; // the connection's number of the statement last sent by this one
    sqlite3_stmt* m_lectura = nullptr; // AbrirLectura() on SQLite
    QString m_textoLectura; // its text and the connection's opening, to give it back
    quint64 m_generacionLectura = 0;
    bool m_columnasVistas = false; // the columns read again after the first step
    bool m_lecturaPg = false; // AbrirLectura() on PostgreSQL: rows still to come
    pg_conn* m_pgLectura = nullptr; // its session (looking it up through Qt costs more than a row)
    pg_result* m_filaPg = nullptr; // its current row, or its first result before the first Next()
    bool m_filaPgLeida = false; // m_filaPg is the current row (not yet the pending first one)
    bool m_copiaPg = false; // the rows come as COPY text (AbrirLecturaLarga)
    char* m_filaCopia = nullptr; // its current row, split into m_campos
    std::vector<CampoCopia> m_campos;
    std::vector<QMetaType::Type> m_tiposPg; // the type Qt gives each column
    QSqlRecord m_registroLectura;
};

// The last text read from one column of a long ordered read, built again only when its bytes change:
// the repeated keys of such a read (an exchange's districts, a network type) then cost one comparison
// a row. Leer() tells whether the text changed; Texto() is Value(i).toString() of the last row.
class TextoRepetido {
public:
    bool Leer(const Consulta& q, int i);
    const QString& Texto() const { return m_texto; }

private:
    QByteArray m_bytes;
    bool m_conBytes = false;
    bool m_leido = false;
    QString m_texto;
};

} // namespace peln
