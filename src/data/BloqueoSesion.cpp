#include "BloqueoSesion.h"
#include "BloqueosOperacion.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "EsperaEscritura.h"
#include "Regional.h"
#include "Transaccion.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <vector>

namespace peln {

namespace {

using ParametrosSql = std::vector<std::pair<QString, QVariant>>;

struct FilaBloqueo {
    qint64 ranura = 0;
    bool compartido = false;
    TitularBloqueo titular;
    qint64 proceso = 0;
    QString archivo; // SQLite: the lock file its byte is locked in; empty when unknown
};

// A holder of the mode `modo` cannot stand beside the row.
bool Choca(BloqueoSesion::Modo modo, const FilaBloqueo& f)
{
    return modo == BloqueoSesion::Modo::Exclusivo || !f.compartido;
}

// The lock's rows, oldest first; `condicion` narrows them further.
std::vector<FilaBloqueo> Filas(
    Conexion& con, const QString& nombre, const QString& condicion = QString(), const ParametrosSql& parametros = {})
{
    Consulta q(con);
    q.Add(QStringLiteral("SELECT Ranura, Compartido, Usuario, Operacion, Equipo, Desde, Proceso, Archivo FROM "
                         "BloqueosSesion"
                         " WHERE Nombre = :n"));
    if (!condicion.isEmpty())
        q.Add(QStringLiteral("AND ") + condicion);
    q.Add(QStringLiteral("ORDER BY Desde, Ranura"));
    q.Bind(QStringLiteral("n"), nombre);
    q.Bind(parametros);
    q.Open();
    std::vector<FilaBloqueo> r;
    while (q.Next()) {
        FilaBloqueo f;
        f.ranura = q.Value(0).toLongLong();
        f.compartido = q.Value(1).toInt() != 0;
        f.titular.usuario = q.Value(2).toString();
        f.titular.operacion = q.Value(3).toString();
        f.titular.equipo = q.Value(4).toString();
        f.titular.desde = q.Value(5).toDateTime();
        f.proceso = q.Value(6).toLongLong();
        f.archivo = q.Value(7).toString();
        r.push_back(std::move(f));
    }
    return r;
}

void Escribir(Conexion& con, const QString& nombre, qint64 ranura, BloqueoSesion::Modo modo, const QString& usuario,
    const QString& operacion, const QString& archivo = QString())
{
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO BloqueosSesion (Nombre, Ranura, Compartido, Usuario, Operacion, Equipo, Proceso, "
                       "Desde, Archivo) VALUES (:n, :r, :c, :u, :o, :e, :p, :d, :a)"),
        {{QStringLiteral("n"), nombre}, {QStringLiteral("r"), ranura},
            {QStringLiteral("c"), modo == BloqueoSesion::Modo::Compartido ? 1 : 0},
            {QStringLiteral("u"), usuario.left(50)}, {QStringLiteral("o"), operacion.left(120)},
            {QStringLiteral("e"), QSysInfo::machineHostName().left(100)},
            {QStringLiteral("p"), QCoreApplication::applicationPid()},
            // Whole seconds: both engines keep the same.
            {QStringLiteral("d"), QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())},
            {QStringLiteral("a"), archivo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(archivo)}});
}

void Borrar(Conexion& con, const QString& nombre, qint64 ranura)
{
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM BloqueosSesion WHERE Nombre = :n AND Ranura = :r"),
        {{QStringLiteral("n"), nombre}, {QStringLiteral("r"), ranura}});
}

// ---- SQLite: the bytes of the file beside the database

QString ArchivoBloqueos(Conexion& con)
{
    const char* base = sqlite3_db_filename(con.Sqlite(), "main");
    return QString::fromUtf8(base ? base : "") + QStringLiteral("-bloqueos");
}

// The rows a session could not remove as it let its locks go (another session was writing): their
// bytes are free, so they name holders already gone; the next lock taken on the same file removes them.
struct FilaPorBorrar {
    QString archivo; // the lock file's path: one per database
    QString nombre;
    qint64 ranura;
};
std::mutex g_porBorrarMutex;
std::vector<FilaPorBorrar> g_porBorrar;

// The file as the rows name it: device and inode, which a file deleted and made again, or replaced,
// does not keep.
QString Identidad(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

// "0644 (rw-r--r--)"
QString TextoPermisos(mode_t m)
{
    QString r;
    const char letras[] = "rwx";
    for (int i = 8; i >= 0; --i)
        r += (m & (1u << i)) ? QLatin1Char(letras[(8 - i) % 3]) : QLatin1Char('-');
    return QStringLiteral("%1 (%2)").arg(uint(m & 07777), 4, 8, QLatin1Char('0')).arg(r);
}

// Opened apart from every other opening, so that its locks (and its look at the others') are its
// own; never passed on to a child process. Whoever may write the database may lock beside it: made
// with the database's mode and group, as SQLite makes its own -wal and -shm, whatever the umask.
int AbrirArchivo(Conexion& con)
{
    const QString nombre = ArchivoBloqueos(con);
    const QByteArray ruta = QFile::encodeName(nombre);
    mode_t permisos = 0644;
    struct stat base { };
    const char* archivoBase = sqlite3_db_filename(con.Sqlite(), "main");
    const bool conBase = archivoBase && ::stat(archivoBase, &base) == 0;
    if (conBase)
        permisos = base.st_mode & 0666;
    int fd = ::open(ruta.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permisos);
        if (fd >= 0) {
            // The umask took bits off. The group is the database's where this user may give it (a
            // folder that passes its group on gives it already); as root, the owner too.
            if (conBase
                && (::geteuid() == 0 ? ::fchown(fd, base.st_uid, base.st_gid) : ::fchown(fd, uid_t(-1), base.st_gid))
                    != 0) {
                // Left as the folder gives it.
            }
            ::fchmod(fd, permisos);
        } else if (errno == EEXIST) {
            fd = ::open(ruta.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        }
    }
    if (fd < 0) {
        struct stat st { };
        if (errno != ENOENT && ::lstat(ruta.constData(), &st) == 0)
            throw ErrorUsuario(
                QStringLiteral("No se puede escribir en el archivo de bloqueos \"%1\" junto a la base de "
                               "datos: sus permisos son %2 (dueño %3, grupo %4), y quien escribe en la "
                               "base debe poder escribir en él. Pida a su dueño o al administrador que "
                               "le dé los permisos de la base de datos, %5.")
                    .arg(nombre, TextoPermisos(st.st_mode))
                    .arg(st.st_uid)
                    .arg(st.st_gid)
                    .arg(TextoPermisos(conBase ? base.st_mode : permisos)));
        throw ErrorUsuario(QStringLiteral("No se puede crear el archivo de bloqueos \"%1\" junto a la base de datos: "
                                          "la carpeta debe permitir escribir a quien escribe en la base.")
                               .arg(nombre));
    }
    // One made by an earlier build under its maker's umask: its owner gives it the database's bits.
    struct stat st { };
    if (conBase && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & permisos) != permisos)
        ::fchmod(fd, (st.st_mode & 0777) | permisos);
    return fd;
}

struct flock Byte(qint64 ranura, short tipo)
{
    struct flock l { };
    l.l_type = tipo;
    l.l_whence = SEEK_SET;
    l.l_start = off_t(ranura);
    l.l_len = 1;
    return l;
}

// Whether a process keeps the row's byte locked. When the system cannot tell, it does. A row that
// names another file than the one open here (the file was deleted or replaced while it was held)
// cannot be looked at: it lives unless its process, on this machine, is gone.
bool Vivo(int fd, const QString& archivo, const FilaBloqueo& f)
{
    if (!f.archivo.isEmpty() && f.archivo != archivo) {
        const bool aqui = f.titular.equipo == QSysInfo::machineHostName().left(100);
        return !(aqui && f.proceso > 0 && ::kill(pid_t(f.proceso), 0) != 0 && errno == ESRCH);
    }
    struct flock l = Byte(f.ranura, F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0)
        return true;
    return l.l_type != F_UNLCK;
}

// ---- PostgreSQL: the advisory locks of the sessions

// The condition that a row's session holds the lock of key (alto, bajo) now.
const QString kSesionConLaClave
    = QStringLiteral("Ranura IN (SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted"
                     " AND l.objsubid = 1 AND CAST(l.classid AS BIGINT) = :alto AND CAST(l.objid AS BIGINT) = :bajo"
                     " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()))");

ParametrosSql PartesClave(qint64 clave)
{
    const quint64 k = quint64(clave);
    return {{QStringLiteral("alto"), qint64(k >> 32)}, {QStringLiteral("bajo"), qint64(k & 0xffffffffu)}};
}

// Who holds the key without a row: a session that holds it only within its transaction, named by
// what it announced (as the scenario locks announce it), or by its database role.
TitularBloqueo TitularSinFila(Conexion& con, qint64 clave)
{
    const quint64 k = quint64(clave);
    const std::optional<TitularAnunciado> anunciado
        = TitularDeCandado(con, 1, qint64(k >> 32), qint64(k & 0xffffffffu));
    TitularBloqueo t;
    if (!anunciado) {
        t.usuario = QStringLiteral("una sesión que ya terminó");
        return t;
    }
    const qsizetype de = anunciado->anunciado.lastIndexOf(QStringLiteral(" de "));
    t.operacion = de < 0 ? anunciado->anunciado : anunciado->anunciado.left(de);
    t.usuario = de < 0 ? QString() : anunciado->anunciado.mid(de + 4);
    if (t.usuario.isEmpty())
        t.usuario = QStringLiteral("usuario de la base de datos \"%1\"").arg(anunciado->rol);
    return t;
}

} // namespace

QString TitularBloqueo::Texto() const
{
    QStringList detalle;
    if (!equipo.isEmpty())
        detalle << QStringLiteral("equipo ") + equipo;
    if (desde.isValid())
        detalle << QStringLiteral("desde el ") + TextoFechaHora(desde);
    QString entre = operacion;
    if (!detalle.isEmpty())
        entre += (entre.isEmpty() ? QString() : QStringLiteral("; ")) + detalle.join(QStringLiteral(", "));
    const QString quien = usuario.isEmpty() ? QStringLiteral("otra sesión") : usuario;
    return entre.isEmpty() ? quien : quien + QStringLiteral(" (") + entre + u')';
}

BloqueoSesion::BloqueoSesion(
    Conexion& con, const QString& nombre, const QString& usuario, const QString& operacion, Modo modo)
    : m_con(con)
    , m_nombre(nombre)
    , m_modo(modo)
    , m_sesion(con.profundidadTransaccion() == 0)
{
    if (con.dialecto().esPostgres())
        tomarPostgres(usuario, operacion);
    else
        tomarSqlite(usuario, operacion);
}

void BloqueoSesion::tomarPostgres(const QString& usuario, const QString& operacion)
{
    // Scoped by schema: two model databases kept as schemas of one database do not block each other.
    m_clave = Consulta::Valor(
        m_con, QStringLiteral("SELECT hashtextextended(current_schema() || :n, 0)"), {{QStringLiteral("n"), m_nombre}})
                  .toLongLong();
    const bool compartido = m_modo == Modo::Compartido;
    if (!m_sesion) {
        // Shown to a session refused meanwhile; reverts at the end of the transaction. The server keeps
        // only ASCII there: the rest goes percent-encoded.
        Consulta::Valor(m_con, QStringLiteral("SELECT set_config('application_name', :a, true)"),
            {{QStringLiteral("a"), NombreSesion(operacion, usuario)}});
    }
    const QString funcion = m_sesion
        ? (compartido ? QStringLiteral("pg_try_advisory_lock_shared") : QStringLiteral("pg_try_advisory_lock"))
        : (compartido ? QStringLiteral("pg_try_advisory_xact_lock_shared")
                      : QStringLiteral("pg_try_advisory_xact_lock"));
    m_tomado = Consulta::Valor(m_con, QStringLiteral("SELECT %1(:k)").arg(funcion), {{QStringLiteral("k"), m_clave}})
                   .toBool();
    if (!m_tomado) {
        m_ocupado = true;
        // The rows of the sessions that hold the key name them; the first one this mode meets.
        ParametrosSql p = PartesClave(m_clave);
        for (const FilaBloqueo& f :
            Filas(m_con, m_nombre, kSesionConLaClave + QStringLiteral(" AND Ranura <> pg_backend_pid()"), p))
            if (Choca(m_modo, f)) {
                m_titular = f.titular;
                return;
            }
        m_titular = TitularSinFila(m_con, m_clave);
        return;
    }
    if (!m_sesion)
        return;
    // The row that names this holder, in its own short transaction; the rows of sessions that no
    // longer hold the key go with it.
    try {
        m_ranura = Consulta::Valor(m_con, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        Transaccion t(m_con);
        ParametrosSql p = PartesClave(m_clave);
        p.emplace_back(QStringLiteral("n"), m_nombre);
        Consulta::Ejecutar(
            m_con, QStringLiteral("DELETE FROM BloqueosSesion WHERE Nombre = :n AND NOT ") + kSesionConLaClave, p);
        Borrar(m_con, m_nombre, m_ranura);
        Escribir(m_con, m_nombre, m_ranura, m_modo, usuario, operacion);
        t.Commit();
    } catch (...) {
        soltar();
        throw;
    }
}

void BloqueoSesion::tomarSqlite(const QString& usuario, const QString& operacion)
{
    // Inside a transaction its write lock keeps out every other taker: the live rows are only read.
    std::optional<Transaccion> t;
    if (m_sesion)
        t.emplace(m_con);
    const int mirar = AbrirArchivo(m_con);
    struct Cerrar {
        int fd;
        ~Cerrar() { ::close(fd); }
    } cerrar{mirar};
    const QString archivo = Identidad(mirar);
    if (m_sesion) {
        // The rows this process could not remove as it let their locks go.
        const QString ruta = ArchivoBloqueos(m_con);
        std::vector<FilaPorBorrar> propias;
        {
            const std::lock_guard<std::mutex> g(g_porBorrarMutex);
            for (auto it = g_porBorrar.begin(); it != g_porBorrar.end();)
                if (it->archivo == ruta) {
                    propias.push_back(*it);
                    it = g_porBorrar.erase(it);
                } else {
                    ++it;
                }
        }
        // Unless another holder took the same number since: its byte is locked then.
        for (const FilaPorBorrar& p : propias)
            for (const FilaBloqueo& f :
                Filas(m_con, p.nombre, QStringLiteral("Ranura = :ranura"), {{QStringLiteral("ranura"), p.ranura}}))
                if (!Vivo(mirar, archivo, f))
                    Borrar(m_con, p.nombre, f.ranura);
    }
    for (const FilaBloqueo& f : Filas(m_con, m_nombre)) {
        if (!Vivo(mirar, archivo, f)) {
            if (m_sesion)
                Borrar(m_con, m_nombre, f.ranura);
            continue;
        }
        if (!m_ocupado && Choca(m_modo, f)) {
            m_ocupado = true;
            m_titular = f.titular;
        }
    }
    if (!m_sesion) {
        m_tomado = !m_ocupado;
        return;
    }
    if (m_ocupado) {
        t->Commit(); // the rows of the holders gone stay removed
        return;
    }
    // A byte no live holder locks: numbers above every row's.
    m_ranura = Consulta::Valor(m_con, QStringLiteral("SELECT COALESCE(MAX(Ranura), 0) + 1 FROM BloqueosSesion"))
                   .toLongLong();
    m_archivo = AbrirArchivo(m_con);
    const QString propio = Identidad(m_archivo);
    struct flock l = Byte(m_ranura, F_WRLCK);
    if (::fcntl(m_archivo, F_OFD_SETLK, &l) != 0) {
        ::close(m_archivo);
        m_archivo = -1;
        throw ErrorUsuario(QStringLiteral("No se puede bloquear \"%1\": el sistema de archivos de la base de datos "
                                          "no admite bloqueos.")
                               .arg(ArchivoBloqueos(m_con)));
    }
    try {
        Escribir(m_con, m_nombre, m_ranura, m_modo, usuario, operacion, propio);
        t->Commit();
    } catch (...) {
        ::close(m_archivo);
        m_archivo = -1;
        throw;
    }
    m_tomado = true;
}

BloqueoSesion::~BloqueoSesion()
{
    soltar();
}

void BloqueoSesion::soltar()
{
    if (!m_tomado || !m_sesion)
        return;
    m_tomado = false;
    // The lock first: a row left behind by a failed delete names a holder already gone.
    const bool sqlite = m_archivo >= 0;
    try {
        if (m_archivo >= 0) {
            ::close(m_archivo);
            m_archivo = -1;
        } else {
            Consulta::Valor(m_con,
                QStringLiteral("SELECT pg_advisory_unlock%1(:k)")
                    .arg(m_modo == Modo::Compartido ? QStringLiteral("_shared") : QString()),
                {{QStringLiteral("k"), m_clave}});
        }
        // Nobody waits for it, nor is asked to: a row that stays names a holder already gone.
        struct SinEspera {
            Conexion& con;
            Interaccion* espera = con.EsperaEscritura();
            SinEspera(Conexion& c)
                : con(c)
            {
                con.FijarEsperaEscritura(nullptr);
                if (con.Sqlite())
                    sqlite3_busy_timeout(con.Sqlite(), 0);
            }
            ~SinEspera()
            {
                con.FijarEsperaEscritura(espera);
                if (con.Sqlite())
                    sqlite3_busy_timeout(con.Sqlite(), kEsperaOcupadaMs);
            }
        } sinEspera(m_con);
        Transaccion t(m_con);
        Borrar(m_con, m_nombre, m_ranura);
        t.Commit();
    } catch (const std::exception&) {
        // The lock is free already (PostgreSQL frees it with the session); its row goes with the next
        // lock this process takes on the database, or with the next taker of the same lock.
        if (sqlite) {
            try {
                const std::lock_guard<std::mutex> g(g_porBorrarMutex);
                g_porBorrar.push_back({ArchivoBloqueos(m_con), m_nombre, m_ranura});
            } catch (...) {
            }
        }
    }
}

QString NombreBloqueoVersion(int idVersion)
{
    return QStringLiteral("version:%1").arg(idVersion);
}

QString MensajeVersionEnUso(const QString& operacion, int idVersion, const TitularBloqueo& titular)
{
    return QStringLiteral("No se puede %1: la Versión %2 está en uso por %3. Intente de nuevo cuando termine; no se "
                          "cambió nada.")
        .arg(operacion)
        .arg(idVersion)
        .arg(titular.Texto());
}

std::unique_ptr<BloqueoSesion> BloquearVersion(
    Conexion& con, int idVersion, const QString& usuario, const QString& operacion, BloqueoSesion::Modo modo)
{
    auto b = std::make_unique<BloqueoSesion>(con, NombreBloqueoVersion(idVersion), usuario, operacion, modo);
    if (b->ocupado())
        throw ErrorUsuario(MensajeVersionEnUso(operacion, idVersion, b->titular()));
    return b;
}

} // namespace peln
