#pragma once
// Locks that outlive a transaction: an operation of several transactions with questions between
// them (an import, "Cargar Todos") holds one for its whole life, and another session that wants
// the same is refused with the holder's name. Taken outside a transaction, each lock is a row of
// BloqueosSesion written in its own short transaction, naming the program user, the operation,
// the machine and the time; inside a transaction it holds until that transaction ends.
//
// Whether a holder still lives is told by the system, never by a clock:
// - PostgreSQL: an advisory lock of the holder's session; the server frees it with the session.
// - SQLite: a byte of the file beside the database ("<archivo>-bloqueos") locked by the holder's
//   process; the system frees it when that process ends, however it ends. The same byte locks
//   that SQLite itself needs make it work where several machines share the file, so the lock of
//   a process gone on another machine is taken over too. Where the file system tells nothing
//   (the lock cannot be looked at), the holder is taken for alive: the lock is never taken from
//   a load that may still run.
// A row whose holder is gone is removed by the next session that meets it.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace peln {

class Conexion;

// Who holds a lock, as the others are told.
struct TitularBloqueo {
    QString usuario; // program user; empty when unknown
    QString operacion; // what it does ("Importar GH1")
    QString equipo; // machine name
    QDateTime desde;
    // "ana (Importar GH1; equipo pc-1, desde el 14/ene/2025 10:32)"
    QString Texto() const;
};

class BloqueoSesion {
public:
    enum class Modo {
        Exclusivo, // alone
        Compartido, // beside other shared holders, never beside an exclusive one
    };

    // Takes the lock `nombre` at once or not at all (ocupado()). Outside a transaction it is held
    // until the object goes, questions and several transactions included; inside one, until that
    // transaction ends (on SQLite its write lock keeps every other taker waiting meanwhile).
    BloqueoSesion(Conexion& con, const QString& nombre, const QString& usuario = QString(),
        const QString& operacion = QString(), Modo modo = Modo::Exclusivo);
    ~BloqueoSesion();
    BloqueoSesion(const BloqueoSesion&) = delete;
    BloqueoSesion& operator=(const BloqueoSesion&) = delete;

    // Another session holds it.
    bool ocupado() const { return m_ocupado; }
    // Who, when it is occupied.
    const TitularBloqueo& titular() const { return m_titular; }

private:
    void tomarPostgres(const QString& usuario, const QString& operacion);
    void tomarSqlite(const QString& usuario, const QString& operacion);
    void soltar();

    Conexion& m_con;
    QString m_nombre;
    Modo m_modo;
    bool m_sesion = false; // held beyond the transaction, with its row
    bool m_tomado = false, m_ocupado = false;
    qint64 m_clave = 0; // PostgreSQL: the advisory lock's key
    qint64 m_ranura = 0; // the row's number: SQLite's locked byte, PostgreSQL's session
    int m_archivo = -1; // SQLite: the file the byte is locked in
    TitularBloqueo m_titular;
};

// The lock of a version's imported data: imports and module loads share it; an unload of the
// version's data or its deletion takes it alone.
QString NombreBloqueoVersion(int idVersion);

// Takes the version's lock for `operacion` (a verb: "Descargar los Datos Importados"); throws
// ErrorUsuario naming the version and its holder when another session's work keeps it.
std::unique_ptr<BloqueoSesion> BloquearVersion(
    Conexion& con, int idVersion, const QString& usuario, const QString& operacion, BloqueoSesion::Modo modo);

// "No se puede <operacion>: la Versión <v> está en uso por <titular>. ..."
QString MensajeVersionEnUso(const QString& operacion, int idVersion, const TitularBloqueo& titular);

} // namespace peln
