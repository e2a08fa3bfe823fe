#include "Conexion.h"

#include "Error.h"
#include "EsperaEscritura.h"
#include "FalloMotor.h"
#include "Numeros.h"
#include "schema/Esquema.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace peln {

namespace {

// Once a process, before its first database opens. The engine's memory statistics take a lock on
// every allocation and nothing here reads them (they can be turned off only before the engine
// starts). And the process keeps some of the memory it frees for its next step instead of giving it
// back to the system and faulting it in again page by page: in a virtual machine each new page costs
// several microseconds.
void PrepararProceso()
{
    static const bool hecho = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        return true;
    }();
    (void)hecho;
}

QAtomicInteger<int> g_contador;

void sqliteRedondear(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int dec = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && dec >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(ctx, RoundHalfEven(sqlite3_value_double(argv[0]), dec));
}

bool esArchivoSqlite(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabecera = f.read(16);
    return cabecera == QByteArray("SQLite format 3\0", 16);
}

void borrarArchivoSqlite(const QString& ruta)
{
    QFile::remove(ruta);
    QFile::remove(ruta + QStringLiteral("-wal"));
    QFile::remove(ruta + QStringLiteral("-shm"));
    QFile::remove(ruta + QStringLiteral("-journal"));
}

} // namespace

namespace {

const QString MensajeNiArchivoNiDireccion
    = QStringLiteral("La cadena de conexión no es la ruta de un archivo SQLite ni una dirección "
                     "postgresql://usuario@servidor:puerto/base.");

// Whether a text reads "clave=valor" from its start, as the key-value strings of libpq
// ("host=… user=…") and of ADO or ODBC ("Provider=…;Password=…") do, and no file path does.
bool esCadenaDeClaves(const QString& t)
{
    // ADO strings are also written in quotes or braces.
    static const QRegularExpression clave(QStringLiteral("^[\\s\"'{(]*[A-Za-z_][A-Za-z0-9_ ]*="));
    return clave.match(t).hasMatch();
}

// Whether a text carries a password in one of the shapes connection strings give it: a "password="
// or "pwd=" property, or "usuario:clave@" before a server, with or without "//".
bool llevaContrasena(const QString& t)
{
    static const QRegularExpression propiedad(
        QStringLiteral("(^|[^A-Za-z0-9_])(password|pwd)\\s*="), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression usuario(QStringLiteral("(^|[/\\s])[^/@:\\s]*:[^/@\\s]*@"));
    return propiedad.match(t).hasMatch() || usuario.match(t).hasMatch();
}

// The connection's own look at a server gone, unless the string sets it: probes after 10 s idle, every
// 5 s, three lost; connect_timeout bounds a server that does not answer at all.
const std::pair<const char*, const char*> kVidaConexion[] = {{"connect_timeout", "10"}, {"keepalives", "1"},
    {"keepalives_idle", "10"}, {"keepalives_interval", "5"}, {"keepalives_count", "3"}};

const QString MensajeDireccionPostgres
    = QStringLiteral("La cadena de conexión no es válida: se espera postgresql://usuario@servidor:puerto/base.");

// A value of an option as libpq reads it inside a key-value string.
QString valorLibpq(const QString& v)
{
    QString r = v;
    r.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + r + u'\'';
}

// A libpq key-value string: "clave=valor" pairs apart by blanks, a value in single quotes when it
// holds blanks (a backslash escapes the next character). The pairs, or nothing when it does not read.
std::optional<std::vector<std::pair<QString, QString>>> paresLibpq(const QString& t)
{
    std::vector<std::pair<QString, QString>> pares;
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto saltarBlancos = [&] {
        while (i < n && t[i].isSpace())
            ++i;
    };
    while (true) {
        saltarBlancos();
        if (i >= n)
            break;
        QString clave;
        while (i < n && (t[i].isLetterOrNumber() || t[i] == u'_'))
            clave += t[i++];
        saltarBlancos();
        if (clave.isEmpty() || i >= n || t[i] != u'=')
            return std::nullopt;
        ++i;
        saltarBlancos();
        QString valor;
        if (i < n && t[i] == u'\'') {
            ++i;
            bool cerrada = false;
            while (i < n) {
                if (t[i] == u'\\' && i + 1 < n) {
                    valor += t[i + 1];
                    i += 2;
                } else if (t[i] == u'\'') {
                    ++i;
                    cerrada = true;
                    break;
                } else {
                    valor += t[i++];
                }
            }
            if (!cerrada)
                return std::nullopt;
        } else {
            while (i < n && !t[i].isSpace()) {
                if (t[i] == u'\\' && i + 1 < n)
                    ++i;
                valor += t[i++];
            }
        }
        pares.emplace_back(clave.toLower(), valor);
    }
    if (pares.empty())
        return std::nullopt;
    return pares;
}

} // namespace

bool CadenaConexion::OpcionAdmitida(const QString& clave)
{
    // The program names its sessions itself (application_name): the scenario locks show it to others.
    static const QSet<QString> kAdmitidas = {QStringLiteral("sslmode"), QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"), QStringLiteral("sslkey"), QStringLiteral("sslcrl"), QStringLiteral("sslcrldir"),
        QStringLiteral("sslsni"), QStringLiteral("sslcompression"), QStringLiteral("ssl_min_protocol_version"),
        QStringLiteral("ssl_max_protocol_version"), QStringLiteral("gssencmode"), QStringLiteral("channel_binding"),
        QStringLiteral("requirepeer"), QStringLiteral("krbsrvname"), QStringLiteral("gsslib"),
        QStringLiteral("connect_timeout"), QStringLiteral("client_encoding"), QStringLiteral("options"),
        QStringLiteral("keepalives"), QStringLiteral("keepalives_idle"), QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"), QStringLiteral("tcp_user_timeout"), QStringLiteral("target_session_attrs"),
        QStringLiteral("load_balance_hosts"), QStringLiteral("passfile")};
    return kAdmitidas.contains(clave);
}

CadenaConexion CadenaConexion::Parse(const QString& texto)
{
    CadenaConexion c;
    const QString t = texto.trimmed();
    // Options go to the server's library in one string apart by ';': a value holding one cannot go.
    const auto opcion = [](CadenaConexion& cc, const QString& clave, const QString& valor) {
        if (valor.contains(u';'))
            throw ErrorUsuario(
                QStringLiteral("La cadena de conexión lleva en la opción \"%1\" un valor con \";\", que el programa "
                               "no admite.")
                    .arg(clave));
        cc.opciones.emplace_back(clave, valor);
    };
    if (t.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(t);
        if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
            throw ErrorUsuario(MensajeDireccionPostgres);
        c.motor = Motor::PostgreSQL;
        c.servidor = url.host();
        c.puerto = url.port(5432);
        c.base = url.path().mid(1);
        c.usuario = url.userName();
        const QUrlQuery consulta(url);
        c.contrasena = url.password();
        c.esquema = consulta.queryItemValue(QStringLiteral("schema"));
        // As in the key-value form, an option the program does not take is refused: one that holds a
        // secret (sslpassword) would be kept in the recent list, and one that reads as no option
        // ("password%3D…") may be a password written in another shape. The message names only a key
        // that is a plain word with a value.
        for (const auto& [clave, valor] : consulta.queryItems(QUrl::FullyDecoded)) {
            const QString k = clave.toLower();
            if (OpcionAdmitida(k)) {
                opcion(c, k, valor);
                continue;
            }
            if (k == QLatin1String("password") && c.contrasena.isEmpty())
                c.contrasena = valor;
            if (k == QLatin1String("schema") || k == QLatin1String("password"))
                continue;
            // A bare word with no value may be the password itself.
            static const QRegularExpression palabra(QStringLiteral("^[a-z_][a-z0-9_]{0,40}$"));
            if (!valor.isEmpty() && palabra.match(k).hasMatch())
                throw ErrorUsuario(
                    QStringLiteral("La cadena de conexión lleva la opción \"%1\", que el programa no admite; se espera "
                                   "postgresql://usuario@servidor:puerto/base.")
                        .arg(k));
            throw ErrorUsuario(
                QStringLiteral("La cadena de conexión lleva en su consulta (tras \"?\") una opción que no "
                               "se entiende; se espera postgresql://usuario@servidor:puerto/base."));
        }
        return c;
    }
    // An address missing its "//" is no file name either.
    static const QRegularExpression otroEsquema(
        QStringLiteral("^postgres(ql)?:"), QRegularExpression::CaseInsensitiveOption);
    if (otroEsquema.match(t).hasMatch())
        throw ErrorUsuario(MensajeDireccionPostgres);
    c.motor = Motor::SQLite;
    c.archivo = t.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive) ? t.mid(7) : t;
    if (c.archivo.isEmpty())
        throw ErrorUsuario(QStringLiteral("La cadena de conexión está vacía."));
    if (!esCadenaDeClaves(c.archivo)) {
        // A file named after such a text would keep the password in its name, the settings and the
        // recent list.
        if (llevaContrasena(t))
            throw ErrorUsuario(MensajeNiArchivoNiDireccion);
        // "usuario@servidor:clave", "usuario/clave@servicio": the shapes of a server's address, whose
        // parts may be a password. A file of that name that is there already is the user's; a new one
        // is not made.
        if (c.archivo.contains(u'@') && !QFileInfo::exists(c.archivo))
            throw ErrorUsuario(MensajeNiArchivoNiDireccion);
        return c;
    }
    // Key-value strings are not file names: a file named after them would keep their password in its name.
    // A libpq string names a PostgreSQL database; any other (ADO, ODBC) is refused, its text not repeated.
    static const QRegularExpression otraClave(QStringLiteral(";\\s*[A-Za-z_][A-Za-z0-9_ ]*="));
    const auto pares = t.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive) || otraClave.match(t).hasMatch()
        ? std::nullopt
        : paresLibpq(c.archivo);
    if (!pares)
        throw ErrorUsuario(MensajeNiArchivoNiDireccion);
    CadenaConexion pg;
    pg.motor = Motor::PostgreSQL;
    for (const auto& [clave, valor] : *pares) {
        if (clave == QLatin1String("host") || clave == QLatin1String("hostaddr")) {
            pg.servidor = valor;
        } else if (clave == QLatin1String("port")) {
            bool ok = false;
            pg.puerto = valor.toInt(&ok);
            if (!ok || pg.puerto <= 0 || pg.puerto > 65535)
                throw ErrorUsuario(
                    QStringLiteral("La cadena de conexión lleva un puerto que no es un número de puerto."));
        } else if (clave == QLatin1String("dbname")) {
            pg.base = valor;
        } else if (clave == QLatin1String("user")) {
            pg.usuario = valor;
        } else if (clave == QLatin1String("password")) {
            pg.contrasena = valor;
        } else if (OpcionAdmitida(clave)) {
            opcion(pg, clave, valor);
        } else {
            throw ErrorUsuario(
                QStringLiteral("La cadena de conexión lleva la opción \"%1\", que el programa no admite; se espera "
                               "postgresql://usuario@servidor:puerto/base.")
                    .arg(clave));
        }
    }
    if (pg.servidor.isEmpty() || pg.base.isEmpty() || pg.servidor.startsWith(u'/'))
        throw ErrorUsuario(QStringLiteral("La cadena de conexión no nombra el servidor (host) y la base (dbname)."));
    return pg;
}

QString CadenaConexion::SinContrasena() const
{
    if (motor == Motor::SQLite)
        return QStringLiteral("sqlite:") + archivo;
    QString s = QStringLiteral("postgresql://");
    if (!usuario.isEmpty())
        s += usuario + QLatin1Char('@');
    s += servidor + QLatin1Char(':') + QString::number(puerto) + QLatin1Char('/') + base;
    QStringList consulta;
    if (!esquema.isEmpty())
        consulta << QStringLiteral("schema=") + esquema;
    for (const auto& [clave, valor] : opciones)
        consulta << clave + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(valor));
    if (!consulta.isEmpty())
        s += u'?' + consulta.join(u'&');
    return s;
}

Conexion::Conexion()
    : m_nombre(QStringLiteral("peln_%1").arg(g_contador.fetchAndAddRelaxed(1)))
{
}

Conexion::~Conexion()
{
    Cerrar();
}

bool Conexion::Abierta() const
{
    return QSqlDatabase::contains(m_nombre) && QSqlDatabase::database(m_nombre, false).isOpen();
}

QSqlDatabase Conexion::db() const
{
    return QSqlDatabase::database(m_nombre, false);
}

std::optional<SentenciaPreparada> Conexion::TomarPreparada(const QString& texto)
{
    const auto it = m_preparadas.find(texto);
    if (it == m_preparadas.end())
        return std::nullopt;
    std::optional<SentenciaPreparada> s(std::move(it->second));
    m_preparadas.erase(it);
    return s;
}

void Conexion::DevolverPreparada(const QString& texto, quint64 generacion, SentenciaPreparada&& s)
{
    if (generacion != m_generacion || !QSqlDatabase::contains(m_nombre))
        return;
    // A bound on what is kept: the statements of a whole run are far fewer.
    if (m_preparadas.size() >= 512)
        m_preparadas.clear();
    m_preparadas.emplace(texto, std::move(s));
}

sqlite3_stmt* Conexion::TomarSqlite(const QString& texto)
{
    const auto it = m_sqlitePreparadas.find(texto);
    if (it == m_sqlitePreparadas.end())
        return nullptr;
    sqlite3_stmt* st = it.value();
    m_sqlitePreparadas.erase(it);
    return st;
}

sqlite3_stmt* Conexion::PrepararSqlite(const QString& texto)
{
    sqlite3_stmt* st = TomarSqlite(texto);
    if (st == nullptr && sqlite3_prepare16_v2(m_sqlite, texto.utf16(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

void Conexion::DevolverSqlite(const QString& texto, quint64 generacion, sqlite3_stmt* st)
{
    if (st == nullptr)
        return;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (generacion != m_generacion || m_sqlite == nullptr) {
        sqlite3_finalize(st);
        return;
    }
    // The same bound as Qt's statements have.
    if (m_sqlitePreparadas.size() >= 512)
        finalizarSqlite();
    m_sqlitePreparadas.insert(texto, st);
}

void Conexion::finalizarSqlite()
{
    for (sqlite3_stmt* st : std::as_const(m_sqlitePreparadas))
        sqlite3_finalize(st);
    m_sqlitePreparadas.clear();
}

void Conexion::Cerrar()
{
    // Prepared statements go before the connection they belong to.
    m_preparadas.clear();
    finalizarSqlite();
    m_sqlite = nullptr;
    OlvidarTablas();
    m_bloqueosTomados.clear();
    ++m_generacion;
    if (!QSqlDatabase::contains(m_nombre))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_nombre, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_nombre);
    m_profundidad = 0;
    m_nivelEntero = 0;
    m_conPunto.clear();
    m_cadena.clear();
}

void Conexion::Abrir(const QString& cadena)
{
    Cerrar();
    const CadenaConexion c = CadenaConexion::Parse(cadena);
    m_dialecto = Dialecto(c.motor);
    m_cadena = c.SinContrasena();
    try {
        if (c.motor == Motor::SQLite)
            abrirSqlite(c);
        else
            abrirPostgres(c);
    } catch (...) {
        m_cadena.clear();
        throw;
    }
}

void Conexion::abrirSqlite(const CadenaConexion& c)
{
    PrepararProceso();
    const QFileInfo fi(c.archivo);
    const QString ruta = fi.absoluteFilePath();
    const QDir carpeta = fi.absoluteDir();
    if (!carpeta.exists())
        throw ErrorUsuario(
            QStringLiteral("No existe la carpeta \"%1\".").arg(QDir::toNativeSeparators(carpeta.path())));
    const bool existia = fi.exists() && fi.size() > 0;
    if (fi.exists() && fi.isDir())
        throw ErrorUsuario(QStringLiteral("\"%1\" es una carpeta, no una base de datos.").arg(ruta));
    if (existia) {
        if (!fi.isReadable())
            throw ErrorUsuario(QStringLiteral("No se puede leer el archivo \"%1\".").arg(ruta));
        if (!esArchivoSqlite(ruta))
            throw ErrorUsuario(QStringLiteral("El archivo \"%1\" no es una base de datos del modelo.").arg(ruta));
        // Write bits checked too: as root, access() reports every file writable.
        if (!fi.isWritable()
            || !(fi.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
            throw ErrorUsuario(
                QStringLiteral("El archivo \"%1\" es de solo lectura; el modelo necesita escribir en él.").arg(ruta));
    } else if (!QFileInfo(carpeta.path()).isWritable()) {
        throw ErrorUsuario(
            QStringLiteral("No se puede crear la base de datos en la carpeta \"%1\": no tiene permiso de escritura.")
                .arg(carpeta.path()));
    }
    const bool existiaArchivo = fi.exists();

    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
        d.setDatabaseName(ruta);
        if (!d.open()) {
            const QString det = d.lastError().text();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_nombre);
            m_cadena.clear();
            if (!existiaArchivo)
                borrarArchivoSqlite(ruta);
            throw ErrorUsuario(QStringLiteral("No se puede abrir la base de datos \"%1\".").arg(ruta), det);
        }
        QVariant h = d.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3* s = *static_cast<sqlite3* const*>(h.data());
            m_sqlite = s;
            sqlite3_create_function_v2(s, "redondear", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteRedondear,
                nullptr, nullptr, nullptr);
            sqlite3_create_function_v2(s, "redondear", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteRedondear,
                nullptr, nullptr, nullptr);
        }
    }
    try {
        // A new file takes 16 KB pages: a module load copies hundreds of thousands of rows, and with
        // four times fewer pages it allocates, splits and writes four times fewer of them (a cold load
        // of a large city about a tenth faster). A file that exists keeps the size it was made with.
        if (!existia)
            ejecutarDirecto(QStringLiteral("PRAGMA page_size = 16384"));
        ejecutarDirecto(QStringLiteral("PRAGMA busy_timeout = %1").arg(kEsperaOcupadaMs));
        ejecutarDirecto(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The schema check refuses another program's file before anything is written to it;
        // WAL mode, which rewrites the file header, comes only once the file is known ours.
        Esquema::Preparar(*this);
        ejecutarDirecto(QStringLiteral("PRAGMA journal_mode = WAL"));
        // Loads and runs walk indexes of hundreds of thousands of rows; with the default 2 MB
        // page cache each step rereads its pages from the file. The cache grows only as used.
        ejecutarDirecto(QStringLiteral("PRAGMA cache_size = -262144"));
        // Pages only read are read in place from the file mapped into memory, up to the same 256 MB:
        // no copy into the cache, no call to the system per page. Written pages still go through
        // the cache and the journal as before.
        ejecutarDirecto(QStringLiteral("PRAGMA mmap_size = 268435456"));
    } catch (...) {
        Cerrar();
        if (!existia)
            borrarArchivoSqlite(ruta);
        throw;
    }
}

void Conexion::abrirPostgres(const CadenaConexion& c)
{
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nombre);
        d.setHostName(c.servidor);
        d.setPort(c.puerto);
        d.setDatabaseName(c.base);
        d.setUserName(c.usuario);
        const QString clave = c.contrasena.isEmpty() ? ContrasenaInstalacion() : c.contrasena;
        if (!clave.isEmpty())
            d.setPassword(clave);
        // The options of the string (a server that requires TLS asks for sslmode), and a wait of ten
        // seconds for a server that does not answer unless the string sets its own.
        QStringList opciones, dadas;
        for (const auto& [clave, valor] : c.opciones) {
            opciones << clave + u'=' + valorLibpq(valor);
            dadas << clave;
        }
        // A server gone (a cut network, a machine that sleeps) is noticed in about 25 seconds, not the
        // system's two hours: the statement in course fails instead of waiting for ever.
        for (const auto& [clave, valor] : kVidaConexion)
            if (!dadas.contains(QLatin1String(clave)))
                opciones << QLatin1String(clave) + u'=' + QLatin1String(valor);
        d.setConnectOptions(opciones.join(u';'));
        if (!d.open()) {
            const QString det = d.lastError().databaseText();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_nombre);
            m_cadena.clear();
            throw ErrorUsuario(QStringLiteral("No se puede conectar con la base de datos \"%1\" del servidor %2:%3.")
                                   .arg(c.base, c.servidor)
                                   .arg(c.puerto),
                det);
        }
    }
    try {
        ejecutarDirecto(QStringLiteral("SET client_min_messages TO warning"));
        // The model's statements are many and each over a few hundred thousand rows at most: compiling
        // them costs more than it saves. A server without the setting has nothing to turn off.
        QSqlQuery(db()).exec(QStringLiteral("SET jit = off"));
        // The server's default sort memory (4 MB) sends the sorts of a run and of a module load to disk;
        // one analyst's session can take more.
        ejecutarDirecto(QStringLiteral("SET work_mem = '64MB'"));
        // A client gone without closing (killed, asleep, cut off) would keep its locks for the system's
        // keepalive of about two hours, and every colleague's import or unload of its version refused:
        // the server probes an idle connection after 10 s and drops it after three unanswered probes,
        // and from version 14 also looks at the client every 2 s while a statement runs.
        ejecutarDirecto(QStringLiteral("SET tcp_keepalives_idle = 10"));
        ejecutarDirecto(QStringLiteral("SET tcp_keepalives_interval = 5"));
        ejecutarDirecto(QStringLiteral("SET tcp_keepalives_count = 3"));
        if (QSqlQuery v(db());
            v.exec(QStringLiteral("SHOW server_version_num")) && v.next() && v.value(0).toInt() >= 140000)
            ejecutarDirecto(QStringLiteral("SET client_connection_check_interval = '2s'"));
        if (!c.esquema.isEmpty()) {
            // Created only when missing: even with IF NOT EXISTS the server asks for the right to create
            // schemas, which an analyst's role does not have.
            QSqlQuery existe(db());
            existe.prepare(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"));
            existe.addBindValue(Identificador(c.esquema).toLower());
            if (!existe.exec())
                throw ErrorUsuario(QStringLiteral("Error de la base de datos."), existe.lastError().text());
            if (!existe.next())
                ejecutarDirecto(QStringLiteral("CREATE SCHEMA %1").arg(Identificador(c.esquema)));
            ejecutarDirecto(QStringLiteral("SET search_path TO %1, public").arg(Identificador(c.esquema)));
        }
        Esquema::Preparar(*this);
        // No statement waits for another session's lock without end: after as long as SQLite waits for
        // another writer, it fails with the same message (the upgrade above may wait for every session).
        ejecutarDirecto(QStringLiteral("SET lock_timeout = '5s'"));
    } catch (...) {
        Cerrar();
        throw;
    }
}

void Conexion::ejecutarDirecto(const QString& sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        LanzarFallo(FalloQt(*this, q.lastError()));
}

QString Conexion::ContrasenaInstalacion()
{
    const QByteArray env = qgetenv("PELN_DB_PASSWORD");
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    QString ruta = QString::fromUtf8(qgetenv("PELN_DB_PASSWORD_FILE"));
    if (ruta.isEmpty())
        ruta = QDir::homePath() + QStringLiteral("/.config/VTQ/peln-db-password");
    QFile f(ruta);
    if (!f.exists())
        return QString();
    const auto otros
        = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (f.permissions() & otros)
        throw ErrorUsuario(
            QStringLiteral("El archivo de la contraseña de la base de datos \"%1\" debe ser legible solo por su dueño.")
                .arg(ruta));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

void Conexion::iniciarTransaccion(ModoTransaccion modo, bool puntoPropio)
{
    if (m_profundidad == 0) {
        // A writer on SQLite may wait for another session's write as long as the user lets it.
        if (m_sqlite != nullptr && m_espera != nullptr && modo != ModoTransaccion::Lectura)
            ComenzarEscrituraEsperando(*this, *m_espera);
        else
            ejecutarDirecto(m_dialecto.Comienzo(modo));
        ++m_transacciones;
        m_conPunto.clear();
    } else {
        const bool punto = puntoPropio || m_nivelEntero == 0 || m_profundidad < m_nivelEntero;
        if (punto)
            ejecutarDirecto(QStringLiteral("SAVEPOINT sp%1").arg(m_profundidad));
        m_conPunto.push_back(punto);
    }
    ++m_profundidad;
}

void Conexion::DeshacerSoloEntera()
{
    if (m_profundidad == 0)
        return;
    m_nivelEntero = m_profundidad;
    m_parteDeshecha = false;
}

void Conexion::confirmarTransaccion()
{
    if (m_profundidad <= 0)
        return;
    if (m_profundidad == m_nivelEntero) {
        m_nivelEntero = 0;
        if (m_parteDeshecha) {
            // Left open for its guard to undo, as any commit that fails.
            m_parteDeshecha = false;
            throw ErrorUsuario(QStringLiteral("Una parte del trabajo falló y se deshizo: no se guardó nada."));
        }
    }
    if (m_profundidad == 1) {
        if (m_sqlite != nullptr)
            ejecutarDirecto(QStringLiteral("COMMIT"));
        else if (!db().commit())
            LanzarFallo(FalloQt(*this, db().lastError()));
    } else {
        if (m_conPunto.back())
            ejecutarDirecto(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_profundidad - 1));
        m_conPunto.pop_back();
    }
    --m_profundidad;
}

void Conexion::deshacerTransaccion()
{
    if (m_profundidad <= 0)
        return;
    if (m_profundidad > 1 && !m_conPunto.back()) {
        // Nothing to go back to: the guard that takes no parts back is to be undone whole.
        m_conPunto.pop_back();
        --m_profundidad;
        m_parteDeshecha = true;
        return;
    }
    if (m_profundidad == m_nivelEntero) {
        m_nivelEntero = 0;
        m_parteDeshecha = false;
    }
    --m_profundidad;
    OlvidarTablas();
    if (m_profundidad == 0) {
        m_nivelEntero = 0;
        m_parteDeshecha = false;
        if (m_sqlite != nullptr)
            QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
        else
            db().rollback();
    } else {
        m_conPunto.pop_back();
        QSqlQuery q(db());
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_profundidad));
        q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_profundidad));
    }
}

} // namespace peln
