#pragma once
// The one database connection of the program (DBdata.Connection): an embedded
// SQLite file by default, or a PostgreSQL database shared by a team.

#include "Dialecto.h"

#include <QMultiHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace peln {

class Interaccion;

struct CadenaConexion {
    Motor motor = Motor::SQLite;
    QString archivo; // SQLite
    QString servidor; // PostgreSQL
    int puerto = 5432;
    QString base;
    QString usuario;
    QString contrasena; // only when the string itself carried one; never stored
    QString esquema; // PostgreSQL schema to work in (tests), empty = default
    // Standard libpq options that hold no secret (sslmode, sslrootcert, connect_timeout...), in order.
    std::vector<std::pair<QString, QString>> opciones;

    // "sqlite:RUTA" or a plain path; "postgresql://usuario@servidor:puerto/base[?schema=x&sslmode=y]";
    // a libpq "host=... dbname=..." string. A text that carries a password in any shape
    // ("password=", "pwd=", "usuario:clave@") is never taken for a file name.
    static CadenaConexion Parse(const QString& texto);
    // Whether libpq takes `clave` as one of its options that hold no secret.
    static bool OpcionAdmitida(const QString& clave);
    // The string without any password, as it may be kept in the recent list and shown.
    QString SinContrasena() const;
};

// A statement kept prepared, with the names its last user bound.
struct SentenciaPreparada {
    QSqlQuery q;
    QSet<QString> nombres;
};

class Conexion {
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    // Opens the database and makes sure it holds this program's schema: a missing
    // SQLite file is created with the schema and catalogue rows, an older schema is
    // upgraded, a database of another program is refused. Throws ErrorUsuario with a
    // Spanish message; on failure nothing is left open and no file is left behind.
    void Abrir(const QString& cadena);
    void Cerrar();
    bool Abierta() const;

    QSqlDatabase db() const;
    const Dialecto& dialecto() const { return m_dialecto; }
    Motor motor() const { return m_dialecto.motor(); }
    // The connection string without password, for captions and the recent list.
    QString Cadena() const { return m_cadena; }

    // Database password of the installation: environment PELN_DB_PASSWORD, or the
    // file named by PELN_DB_PASSWORD_FILE (default ~/.config/VTQ/peln-db-password),
    // which must be readable only by its owner. Empty when none is set.
    static QString ContrasenaInstalacion();

    // Transaction nesting, used by Transaccion.
    int profundidadTransaccion() const { return m_profundidad; }
    // A number for each outermost transaction begun: what was read within one is known to be the
    // same transaction's while this number stands and a transaction is open.
    quint64 NumeroTransaccion() const { return m_transacciones; }
    // A nested transaction is a savepoint of the outermost one, whatever kind it asks for.
    // `puntoPropio`: a nested guard that takes its savepoint even inside DeshacerSoloEntera(), for
    // work that goes on after undoing its own part (a refused row of a bulk write).
    void iniciarTransaccion(ModoTransaccion modo = ModoTransaccion::Escritura, bool puntoPropio = false);
    // While set, a transaction begun on SQLite waits for another session's write as long as it lets
    // it (see EsperaEscritura.h); without, it waits the usual few seconds.
    Interaccion* EsperaEscritura() const { return m_espera; }
    void FijarEsperaEscritura(Interaccion* espera) { m_espera = espera; }
    void confirmarTransaccion();
    void deshacerTransaccion();
    // The innermost open guard is undone whole on any error (a model run): the guards nested in it
    // take no savepoint, which on PostgreSQL is two trips to the server each. One of them undone
    // leaves it to be undone whole: its commit refuses.
    void DeshacerSoloEntera();

    // Statements prepared on this connection, kept by their text for the next query that asks
    // the same (see Consulta): a step that asks one question per element then has the engine
    // parse it once, and on PostgreSQL saves two round trips a time. A statement taken is the
    // caller's until given back; the generation tells a statement of an earlier opening.
    std::optional<SentenciaPreparada> TomarPreparada(const QString& texto);
    void DevolverPreparada(const QString& texto, quint64 generacion, SentenciaPreparada&& s);
    quint64 generacion() const { return m_generacion; }
    // A number for each statement a Consulta sends, the last one sent: whether the results the
    // session still holds can be a statement's own.
    quint64 NuevaSentencia() { return ++m_sentencias; }
    quint64 UltimaSentencia() const { return m_sentencias; }
    // The SQLite database itself while open (nullptr on PostgreSQL or closed).
    sqlite3* Sqlite() const { return m_sqlite; }
    // The engine's own SQLite statements, kept prepared by their text as TomarPreparada keeps Qt's:
    // a statement taken is the caller's until given back, reset and with no values bound.
    // TomarSqlite gives nullptr when none is kept for that text; PrepararSqlite then prepares one,
    // and gives nullptr when the text does not prepare (sqlite3_errmsg tells why).
    sqlite3_stmt* TomarSqlite(const QString& texto);
    sqlite3_stmt* PrepararSqlite(const QString& texto);
    void DevolverSqlite(const QString& texto, quint64 generacion, sqlite3_stmt* st);
    // Column types of the database's own tables (the server's names, as "numeric(19,4)"), by table
    // and column name, as the bulk writer looked them up; kept until the connection closes, a
    // rollback or OlvidarTablas().
    QHash<QString, QHash<QString, QString>>& TiposColumnas() { return m_tiposColumnas; }
    // The keys of the locks the open operation holds (see BloqueosOperacion.h).
    QSet<QString>& BloqueosTomados() { return m_bloqueosTomados; }
    // Forgets what is known of the tables' columns: called when the program changes tables.
    void OlvidarTablas() { m_tiposColumnas.clear(); }

private:
    void abrirSqlite(const CadenaConexion& c);
    void abrirPostgres(const CadenaConexion& c);
    void ejecutarDirecto(const QString& sql);
    void finalizarSqlite();

    QString m_nombre;
    QString m_cadena;
    Dialecto m_dialecto;
    int m_profundidad = 0;
    std::unordered_multimap<QString, SentenciaPreparada> m_preparadas; // no copy: a QSqlQuery is only moved
    QMultiHash<QString, sqlite3_stmt*> m_sqlitePreparadas;
    sqlite3* m_sqlite = nullptr;
    quint64 m_generacion = 0;
    quint64 m_sentencias = 0;
    quint64 m_transacciones = 0;
    int m_nivelEntero = 0; // the depth of the guard DeshacerSoloEntera() marked; 0 none
    bool m_parteDeshecha = false; // a guard nested in it was undone
    std::vector<bool> m_conPunto; // for each nested guard open, from the second: whether it took a savepoint
    Interaccion* m_espera = nullptr;
    QHash<QString, QHash<QString, QString>> m_tiposColumnas;
    QSet<QString> m_bloqueosTomados;
};

} // namespace peln
