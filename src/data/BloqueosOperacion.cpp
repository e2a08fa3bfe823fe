/*
 * Groups the locks an operation declares and holds them around one transaction. Bloqueos keeps
 * them in order, dropping duplicates by key. OperacionBloqueada takes them before its transaction
 * begins; on PostgreSQL each is a session advisory lock keyed by hashtext(schema ':' space) and
 * the object, polled every kIntervaloMs while the connection's EsperaEscritura() shows the wait.
 * Taken keys go into the connection's BloqueosTomados(), which a nested operation checks instead
 * of taking anything. While the locks are held, the session's application_name announces the
 * operation and user, percent-encoded, so TitularDeCandado can read them back through pg_locks and
 * pg_stat_activity.
 */
#include "BloqueosOperacion.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Error.h"
#include "EsperaEscritura.h"
#include "Interaccion.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace peln {

namespace {

// Between two tries.
constexpr int kIntervaloMs = 100;

// Only an application_name starting with this prefix is decoded as an announcement; any other
// client's name is left out and its role is shown instead.
const QString kPrefijo = QStringLiteral("peln: ");

// Who holds the two-key advisory lock (`clase`, `objeto`) in another session: the operation and
// program user it announced, or its database role when it announced none; empty when none holds it.
QString Titular(Conexion& con, qint64 clase, int objeto)
{
    // pg_locks shows each int4 key as an unsigned oid, so a negative hashtext such as -1 is looked
    // up as quint32 4294967295. Subclave 2 selects the two-key form.
    const std::optional<TitularAnunciado> t = TitularDeCandado(con, 2, qint64(quint32(clase)), qint64(quint32(objeto)));
    if (!t)
        return QString();
    return t->anunciado.isEmpty() ? QStringLiteral("usuario de la base de datos \"%1\"").arg(t->rol) : t->anunciado;
}

// Plural wins over femenino, so the interconnection tables, flagged both, read "están ocupadas".
QString Ocupado(const Bloqueos::Candado& c)
{
    return c.plural  ? QStringLiteral("están ocupadas")
        : c.femenino ? QStringLiteral("está ocupada")
                     : QStringLiteral("está ocupado");
}

const QString kIntenteDeNuevo = QStringLiteral("Intente de nuevo cuando termine; no se cambió nada.");

// Turns a lock name such as "el Escenario ..." into the start of a sentence; an empty text stays
// empty.
QString Capital(QString t)
{
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

} // namespace

Bloqueos::Bloqueos(QString operacion, QString usuario)
    : m_operacion(std::move(operacion))
    , m_usuario(std::move(usuario))
{
}

// A lock declared twice is kept once, with its first name; the order of declaration is the order
// of taking.
void Bloqueos::agregar(Candado c)
{
    for (const Candado& otro : m_candados)
        if (otro.Clave() == c.Clave())
            return;
    m_candados.push_back(std::move(c));
}

Bloqueos& Bloqueos::Escenario(int idProyecto, int idEscenario, const QString& nombre)
{
    // Within the schema, the space names the project: the keys are those every earlier version of the
    // program took, so it excludes them too.
    Candado c;
    // The key is project/scenario: project 1, scenario 7 gives Clave "1/7".
    c.espacio = QString::number(idProyecto);
    c.objeto = idEscenario;
    c.nombre = nombre.isEmpty() ? QStringLiteral("el Escenario %1 del Proyecto %2").arg(idEscenario).arg(idProyecto)
                                : QStringLiteral("el Escenario \"%1\" (Proyecto %2)").arg(nombre).arg(idProyecto);
    agregar(std::move(c));
    return *this;
}

Bloqueos& Bloqueos::Distribucion()
{
    // objeto stays 0: one key, "distribución/0", for the whole schema.
    Candado c;
    c.espacio = QStringLiteral("distribución");
    c.nombre = QStringLiteral("la distribución de costos");
    c.femenino = true;
    agregar(std::move(c));
    return *this;
}

Bloqueos& Bloqueos::TablasIX(int idOperador, const QString& idLocalidad)
{
    Candado c;
    // The locality is trimmed and upper-cased only in the key, so " lima " and "LIMA" of operator
    // 3 share "IXRutas:3/LIMA/0", while the shown name keeps its case.
    c.espacio = QStringLiteral("IXRutas:%1/%2").arg(idOperador).arg(idLocalidad.trimmed().toUpper());
    c.nombre = QStringLiteral("las tablas de interconexión del Operador %1 en la Localidad %2")
                   .arg(idOperador)
                   .arg(idLocalidad.trimmed());
    c.femenino = c.plural = true;
    agregar(std::move(c));
    return *this;
}

OperacionBloqueada::OperacionBloqueada(Conexion& con, Bloqueos bloqueos, ModoTransaccion modo)
    : m_con(con)
    , m_bloqueos(std::move(bloqueos))
    , m_modo(modo)
    , m_externa(con.profundidadTransaccion() == 0)
{
    // Keys held by the outermost operation on this connection; nested operations are checked
    // against them.
    auto& tomados = m_con.BloqueosTomados();
    if (!m_externa) {
        // Taken now, a lock would be waited for after the outer operation's snapshot began.
        for (const Bloqueos::Candado& c : m_bloqueos.candados())
            if (!tomados.contains(c.Clave()))
                throw ErrorUsuario(
                    QStringLiteral("No se puede %1: la operación en curso no tomó %2 antes de empezar a leer. "
                                   "No se cambió nada.")
                        .arg(m_bloqueos.operacion(), c.nombre));
        // Nested: the transaction is begun without taking or releasing any lock.
        m_con.iniciarTransaccion(modo);
        m_activa = true;
        return;
    }
    // Locks before BEGIN, so the snapshot starts only after any holder has committed.
    tomar();
    try {
        m_con.iniciarTransaccion(modo);
    } catch (const ErrorUsuario& e) {
        // A failed BEGIN leaves nothing held.
        soltar();
        // SQLite: the write lock is every lock; another session's write kept it past the wait.
        if (e.causa() != CausaError::Ocupada || m_bloqueos.candados().empty())
            throw;
        // The first declared lock is named as the one kept busy.
        const Bloqueos::Candado& c = m_bloqueos.candados().front();
        throw ErrorUsuario(QStringLiteral("No se puede %1: %2 %3: otra sesión (otro usuario u otra ventana del "
                                          "programa) escribe en la base de datos. %4")
                               .arg(m_bloqueos.operacion(), c.nombre, Ocupado(c), kIntenteDeNuevo),
            QString(), CausaError::Ocupada);
    }
    // Keys are recorded only once the transaction is running.
    m_activa = true;
    for (const Bloqueos::Candado& c : m_bloqueos.candados())
        tomados.insert(c.Clave());
}

OperacionBloqueada::~OperacionBloqueada()
{
    // After Commit() m_activa is false, so this does nothing.
    Rollback();
}

void OperacionBloqueada::Commit()
{
    if (!m_activa)
        return;
    m_con.confirmarTransaccion();
    // Cleared only after the commit succeeded: if it throws, the destructor still rolls back and
    // releases.
    m_activa = false;
    if (m_externa)
        soltar();
}

void OperacionBloqueada::Rollback()
{
    if (!m_activa)
        return;
    // Cleared first so that the destructor's call after an explicit Rollback() does nothing.
    m_activa = false;
    m_con.deshacerTransaccion();
    if (m_externa)
        soltar();
}

bool OperacionBloqueada::Reintentar(const ErrorUsuario& e)
{
    // A nested operation returns false so the error reaches the outermost one, which retries at
    // most kReintentos times; its locks stay held because soltar() is not called.
    if (!m_externa || e.causa() != CausaError::InstantaneaVieja || m_intentos >= kReintentos)
        return false;
    ++m_intentos;
    if (m_activa)
        m_con.deshacerTransaccion();
    m_activa = false;
    m_con.iniciarTransaccion(m_modo);
    m_activa = true;
    return true;
}

void OperacionBloqueada::tomar()
{
    // SQLite: the write lock taken by iniciarTransaccion stands for every lock.
    if (!m_con.dialecto().esPostgres())
        return;
    const auto& candados = m_bloqueos.candados();
    if (candados.empty())
        return;
    // Shown to a session that waits for this one, until the locks go.
    m_nombreAnterior = Consulta::Valor(m_con,
        QStringLiteral("SELECT s.antes || substr(set_config('application_name', :a, false), 1, 0) FROM (SELECT "
                       "current_setting('application_name') AS antes OFFSET 0) s"),
        {{QStringLiteral("a"), NombreSesion(m_bloqueos.operacion(), m_bloqueos.usuario())}})
                           .toString();
    // The query renames the session and, in the same trip, returns the previous name:
    // substr(...,1,0) reduces set_config's result to an empty string. soltar() restores that name.
    m_nombrada = true;
    // Null when no window answers: the wait is then bounded by kEsperaOcupadaMs and shows nothing.
    Interaccion* espera = m_con.EsperaEscritura();
    QElapsedTimer reloj;
    reloj.start();
    bool mostrada = false;
    // Closes a wait that was shown on every way out, throws included.
    struct Fin {
        Interaccion* espera;
        bool& mostrada;
        ~Fin()
        {
            if (mostrada && espera)
                espera->FinEspera();
        }
    } fin{espera, mostrada};
    try {
        for (const Bloqueos::Candado& c : candados) {
            for (;;) {
                // pg_try_advisory_lock never blocks, so the wait is this polling loop.
                Consulta q(m_con);
                // The first key names the schema too: two model databases kept as schemas of one
                // PostgreSQL database do not lock each other.
                q.Add(QStringLiteral("SELECT pg_try_advisory_lock(k, :e), k FROM (SELECT hashtext(current_schema() "
                                     "|| ':' || :p) AS k) s"));
                q.Bind(QStringLiteral("p"), c.espacio).Bind(QStringLiteral("e"), c.objeto);
                q.Open();
                q.Next();
                const bool tomado = q.Value(0).toBool();
                // The key computed by the server is kept, so release and holder lookup use it
                // without hashing again.
                const qint64 clase = q.Value(1).toLongLong();
                q.Close();
                if (tomado) {
                    m_tomados.emplace_back(clase, c.objeto);
                    break;
                }
                const qint64 ms = reloj.elapsed();
                const int segundos = int(ms / 1000);
                bool seguir = true;
                if (espera == nullptr)
                    seguir = ms < kEsperaOcupadaMs;
                else if (ms >= kPrimeraEsperaMs) {
                    // Empty when the holder released between the try and this lookup.
                    QString quien = Titular(m_con, clase, c.objeto);
                    mostrada = true;
                    seguir = espera->Esperando(
                        QStringLiteral("%1 %2 por otra sesión (%3): esta operación espera su turno desde hace %4 "
                                       "s.\nSi la cancela, no se cambia nada.")
                            .arg(Capital(c.nombre), Ocupado(c),
                                quien.isEmpty() ? QStringLiteral("que está terminando") : quien)
                            .arg(segundos),
                        segundos);
                }
                if (!seguir) {
                    // The user's own "Cancelar", whenever it came, is told as on the embedded engine; a
                    // bounded wait that ran out names the holder.
                    if (espera != nullptr && (espera->EsperaCanceladaPorElUsuario() || ms < kEsperaOcupadaMs))
                        throw ErrorUsuario(MensajeEsperaCancelada(), QString(), CausaError::EsperaDejada);
                    QString quien = Titular(m_con, clase, c.objeto);
                    if (quien.isEmpty())
                        quien = QStringLiteral("una sesión que ya terminó");
                    throw ErrorUsuario(QStringLiteral("No se puede %1: %2 %3 por otra sesión (%4). %5")
                                           .arg(m_bloqueos.operacion(), c.nombre, Ocupado(c), quien, kIntenteDeNuevo),
                        QString(), CausaError::Ocupada);
                }
                QThread::msleep(kIntervaloMs);
            }
        }
    } catch (...) {
        // Releases the locks already got for earlier entries and restores the session name.
        soltar();
        throw;
    }
}

void OperacionBloqueada::soltar()
{
    // Keys leave the connection's set on every engine, SQLite included.
    auto& tomados = m_con.BloqueosTomados();
    for (const Bloqueos::Candado& c : m_bloqueos.candados())
        tomados.remove(c.Clave());
    if (!m_con.dialecto().esPostgres() || (m_tomados.empty() && !m_nombrada))
        return;
    // One trip: every lock and the session's name as they were.
    QString sql = QStringLiteral("SELECT set_config('application_name', :a, false)");
    std::vector<std::pair<QString, QVariant>> p{{QStringLiteral("a"), m_nombreAnterior}};
    for (size_t i = 0; i < m_tomados.size(); ++i) {
        sql += QStringLiteral(", pg_advisory_unlock(:c%1, :o%1)").arg(i);
        p.emplace_back(QStringLiteral("c%1").arg(i), m_tomados[i].first);
        p.emplace_back(QStringLiteral("o%1").arg(i), m_tomados[i].second);
    }
    // Cleared before the query, so a second soltar() sends nothing even when this one fails.
    m_tomados.clear();
    m_nombrada = false;
    try {
        Consulta::Valor(m_con, sql, p);
    } catch (const ErrorUsuario&) {
        // A session lost frees its locks with it.
    }
}

QString NombreSesion(const QString& operacion, const QString& usuario)
{
    // "Calcular" and "ana" give "peln: Calcular de ana". The listed characters are kept as they
    // are; any non-ASCII character is encoded, so "Año" becomes "A%C3%B1o".
    QString yo = operacion;
    if (!usuario.isEmpty())
        yo += QStringLiteral(" de ") + usuario;
    QString nombre = kPrefijo + QString::fromLatin1(QUrl::toPercentEncoding(yo, " ()\"',;:!?*+=/<>[]{}"));
    // The result is ASCII, so 63 characters means 63 bytes, prefix included.
    nombre.truncate(63);
    // Not a code cut in half.
    if (const qsizetype pc = nombre.lastIndexOf(u'%'); pc >= 0 && pc > nombre.size() - 3)
        nombre.truncate(pc);
    return nombre;
}

QString TitularEscenario(Conexion& con, int idProyecto, int idEscenario)
{
    // Only PostgreSQL can tell the holder.
    if (!con.dialecto().esPostgres())
        return QString();
    // The same key Escenario() takes: hashtext of the schema, ':' and the project number.
    const qint64 clase = Consulta::Valor(con, QStringLiteral("SELECT hashtext(current_schema() || ':' || :p)"),
        {{QStringLiteral("p"), QString::number(idProyecto)}})
                             .toLongLong();
    return Titular(con, clase, idEscenario);
}

std::optional<TitularAnunciado> TitularDeCandado(Conexion& con, int subclave, qint64 alto, qint64 bajo)
{
    Consulta q(con);
    // Only granted locks of other sessions in this database; with several holders, the one with
    // the lowest pid is reported.
    q.Add(QStringLiteral("SELECT a.application_name, a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                         " WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = :s"
                         " AND CAST(l.classid AS BIGINT) = :alto AND CAST(l.objid AS BIGINT) = :bajo"
                         " AND l.pid <> pg_backend_pid()"
                         " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                         " ORDER BY a.pid"));
    q.Bind(QStringLiteral("s"), subclave).Bind(QStringLiteral("alto"), alto).Bind(QStringLiteral("bajo"), bajo);
    q.Open();
    if (!q.Next())
        return std::nullopt;
    const QString app = q.Value(0).toString();
    TitularAnunciado t;
    t.rol = q.Value(1).toString();
    if (app.startsWith(kPrefijo))
        t.anunciado = QUrl::fromPercentEncoding(app.mid(kPrefijo.size()).toLatin1());
    return t;
}

} // namespace peln
