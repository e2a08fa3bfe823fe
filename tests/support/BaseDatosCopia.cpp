#include "BaseDatosCopia.h"

#include "BaseDatosPrueba.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace peln::prueba {

namespace {

QString NombreUnico(const char* prefijo)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefijo))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff);
}

// The test server's connection string, on another database when `base` is given, with the schema.
QString CadenaPg(const QString& base, const QString& esquema)
{
    QUrl url(QString::fromUtf8(qgetenv("TEST_PG_URL")));
    if (!base.isEmpty())
        url.setPath(QLatin1Char('/') + base);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("schema"), esquema);
    url.setQuery(q);
    return url.toString();
}

// The database the copies are made from, created by the program on first use, and on PostgreSQL
// the session on the server's own database that makes and drops databases (outside any
// transaction, which those statements refuse). Dropped when the test program ends.
class Plantilla {
public:
    static Plantilla& La()
    {
        static Plantilla p;
        return p;
    }

    ~Plantilla()
    {
        if (!m_base.isEmpty()) {
            try {
                Ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_base));
            } catch (...) {
            }
        }
        if (m_pg != nullptr)
            PQfinish(m_pg);
    }

    // PostgreSQL: a new database made from the template; its connection string.
    QString CopiaPg(const QString& base)
    {
        std::lock_guard bloqueo(m_mutex);
        if (m_base.isEmpty()) {
            const QString plantilla = NombreUnico("plantilla");
            m_esquema = NombreUnico("prueba");
            ejecutar(QStringLiteral("CREATE DATABASE %1").arg(plantilla));
            m_base = plantilla;
            Conexion con;
            con.Abrir(CadenaPg(m_base, m_esquema));
            con.Cerrar();
        }
        ejecutar(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(base, m_base));
        return CadenaPg(base, m_esquema);
    }

    // SQLite: the template file copied to `destino`.
    void CopiaSqlite(const QString& destino)
    {
        std::lock_guard bloqueo(m_mutex);
        if (m_archivo.isEmpty()) {
            const QString archivo = m_dir.filePath(QStringLiteral("modelo.db"));
            Conexion con;
            con.Abrir(QStringLiteral("sqlite:") + archivo);
            con.Cerrar();
            m_archivo = archivo;
        }
        for (const QString& sufijo : {QString(), QStringLiteral("-wal")})
            if (QFile::exists(m_archivo + sufijo) && !QFile::copy(m_archivo + sufijo, destino + sufijo))
                throw std::runtime_error("no se pudo copiar la base de plantilla a " + destino.toStdString());
    }

    void Ejecutar(const QString& sql)
    {
        std::lock_guard bloqueo(m_mutex);
        ejecutar(sql);
    }

private:
    Plantilla() = default;

    void ejecutar(const QString& sql)
    {
        if (m_pg == nullptr) {
            m_pg = PQconnectdb(qgetenv("TEST_PG_URL").constData());
            if (PQstatus(m_pg) != CONNECTION_OK)
                throw std::runtime_error(std::string("sin conexión al servidor de pruebas: ") + PQerrorMessage(m_pg));
        }
        PGresult* r = PQexec(m_pg, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string error = ok ? std::string() : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(sql.toStdString() + ": " + error);
    }

    std::mutex m_mutex;
    pg_conn* m_pg = nullptr;
    QString m_base; // PostgreSQL
    QString m_esquema;
    QTemporaryDir m_dir; // SQLite
    QString m_archivo;
};

} // namespace

BaseDatosCopia::BaseDatosCopia()
    : m_con(std::make_unique<Conexion>())
{
    if (EnPostgres()) {
        m_base = NombreUnico("copia");
        m_cadena = Plantilla::La().CopiaPg(m_base);
    } else {
        const QString archivo = m_dir.filePath(QStringLiteral("modelo.db"));
        Plantilla::La().CopiaSqlite(archivo);
        m_cadena = QStringLiteral("sqlite:") + archivo;
    }
    m_con->Abrir(m_cadena);
}

BaseDatosCopia::~BaseDatosCopia()
{
    m_con->Cerrar();
    if (!m_base.isEmpty()) {
        try {
            Plantilla::La().Ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_base));
        } catch (...) {
        }
    }
}

} // namespace peln::prueba
