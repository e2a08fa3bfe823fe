#pragma once
// The locks an operation holds from before its first read to its end. An operation names what it
// needs (a scenario, the distribution's tables, the interconnection tables of an operator and
// locality); OperacionBloqueada takes them all before its transaction begins and holds them to its
// commit or rollback, so a lock waited for never leaves the waiter reading a state older than the
// holder's commit.
// - PostgreSQL: each is an advisory lock of the session, taken before BEGIN and released after the
//   transaction ends; whoever waits for it is told the holder's operation and program user.
// - SQLite: the database's write lock, taken as the transaction begins, is every lock.
// A wait goes through the connection's EsperaEscritura(), as an embedded database's writer waits:
// shown with "Cancelar" where a window answers, 5 seconds where none does.
// An operation begun inside another one takes nothing: the outer one must hold what it needs.

#include "Dialecto.h"

#include <QString>
#include <optional>

#include <vector>

namespace peln {

class Conexion;
class ErrorUsuario;

class Bloqueos {
public:
    // `operacion`: what the operation does, as a verb ("Calcular"); `usuario`: the program user.
    Bloqueos(QString operacion, QString usuario);

    // No other session loads, unloads, clones, runs or distributes the scenario meanwhile.
    Bloqueos& Escenario(int idProyecto, int idEscenario, const QString& nombre = QString());
    // The distribution's tables serve every scenario: one distribution at a time.
    Bloqueos& Distribucion();
    // The interconnection tables keep one set of rows per operator and locality, whatever scenario
    // wrote them: one writer of that set at a time.
    Bloqueos& TablasIX(int idOperador, const QString& idLocalidad);

    struct Candado {
        QString espacio; // the lock's space within the working schema; never a number
        int objeto = 0;
        QString nombre; // as the others are told: "el Escenario \"Base\" (Proyecto 1)"
        bool femenino = false, plural = false; // "está ocupado", "está ocupada", "están ocupadas"
        QString Clave() const { return espacio + u'/' + QString::number(objeto); }
    };
    const QString& operacion() const { return m_operacion; }
    const QString& usuario() const { return m_usuario; }
    const std::vector<Candado>& candados() const { return m_candados; }

private:
    void agregar(Candado c);

    QString m_operacion, m_usuario;
    std::vector<Candado> m_candados;
};

// One transaction of kind `modo` holding the declared locks. Rolls back and releases them when it
// goes without Commit().
class OperacionBloqueada {
public:
    // Times a serialization failure is met on a fresh snapshot before the user is told.
    static constexpr int kReintentos = 3;

    // Takes the locks, then begins the transaction. Throws ErrorUsuario (cause Ocupada) naming the
    // holder when another session keeps one past the wait or the user stops waiting; nothing is
    // held then. Inside another operation it takes nothing and refuses a lock the outer one lacks.
    OperacionBloqueada(Conexion& con, Bloqueos bloqueos, ModoTransaccion modo = ModoTransaccion::Escritura);
    ~OperacionBloqueada();
    OperacionBloqueada(const OperacionBloqueada&) = delete;
    OperacionBloqueada& operator=(const OperacionBloqueada&) = delete;

    void Commit();
    void Rollback();
    // After `e` ended a try: whether to run the operation again. True for a serialization failure of
    // the outermost operation, at most kReintentos times; the transaction is then begun again on a
    // fresh snapshot, its locks still held.
    bool Reintentar(const ErrorUsuario& e);
    // Whether this operation began the transaction (and holds the locks), not one around it.
    bool Externa() const { return m_externa; }

private:
    void tomar();
    void soltar();

    Conexion& m_con;
    Bloqueos m_bloqueos;
    ModoTransaccion m_modo;
    bool m_externa = false;
    bool m_activa = false;
    int m_intentos = 0;
    std::vector<std::pair<qint64, int>> m_tomados; // PostgreSQL: the keys held
    QString m_nombreAnterior; // PostgreSQL: the session's application_name before
    bool m_nombrada = false; // PostgreSQL: the session's name announces this operation
};

// PostgreSQL: how a session that holds a lock names itself to the others ("peln: Calcular de ana"), as
// the server keeps an application_name: ASCII only, the rest percent-encoded, 63 bytes at most.
QString NombreSesion(const QString& operacion, const QString& usuario);

// Who holds the scenario's lock on PostgreSQL ("Calcular de ana"), or nothing when no session does
// or the engine does not tell.
QString TitularEscenario(Conexion& con, int idProyecto, int idEscenario);

// PostgreSQL: who holds the advisory lock (`subclave` 1 for one 64-bit key, 2 for two keys) in
// another session: what it announced ("<operación> de <usuario>", as this program's sessions name
// themselves; empty when it announced nothing) and its database role. Nothing when none holds it.
struct TitularAnunciado {
    QString anunciado, rol;
};
std::optional<TitularAnunciado> TitularDeCandado(Conexion& con, int subclave, qint64 alto, qint64 bajo);

} // namespace peln
