#include "FalloInyectado.h"

#include "data/Consulta.h"

#include <gtest/gtest.h>

namespace peln::prueba {

std::vector<FalloBase> FallosDelMotor()
{
    if (EnPostgres())
        return {FalloBase::DiscoLleno, FalloBase::SinPermiso, FalloBase::SinConexion};
    return {FalloBase::DiscoLleno, FalloBase::SinPermiso};
}

const char* NombreFallo(FalloBase f)
{
    switch (f) {
    case FalloBase::DiscoLleno:
        return "disco lleno";
    case FalloBase::SinPermiso:
        return "sin permiso de insertar";
    case FalloBase::SinConexion:
        return "conexión perdida";
    }
    return "";
}

QString MotivoFallo(FalloBase f)
{
    switch (f) {
    case FalloBase::DiscoLleno:
        return QStringLiteral("el disco donde se guarda está lleno");
    case FalloBase::SinPermiso:
        return QStringLiteral("no tiene permiso para leer o cambiar estos datos");
    case FalloBase::SinConexion:
        return QStringLiteral("Se perdió la conexión con el servidor de la base de datos");
    }
    return QString();
}

void SinPalabrasDelMotor(const QString& texto)
{
    for (const char* palabra :
        {"INSERT", "COPY", "SELECT", "SAVEPOINT", "ERROR:", "SQLSTATE", "space", "disk", "permission", "denied",
            "readonly", "read-only", "terminat", "server closed", "connection", "constraint", "attempt to"})
        EXPECT_FALSE(texto.contains(QLatin1String(palabra), Qt::CaseInsensitive))
            << palabra << " en: " << texto.toStdString();
}

InyectorFallo::InyectorFallo(BaseDatosPrueba& bd, Conexion& carga, const QString& tabla, FalloBase fallo)
    : m_bd(bd)
    , m_carga(carga)
    , m_tabla(tabla)
    , m_fallo(fallo)
{
    if (!EnPostgres())
        return;
    switch (fallo) {
    case FalloBase::DiscoLleno:
        // The server's own words when a table's file cannot grow.
        Consulta::Ejecutar(carga,
            QStringLiteral(
                "CREATE FUNCTION fallo_lleno() RETURNS trigger AS $$ BEGIN "
                "IF current_setting('peln_prueba.lleno', true) = 'si' THEN RAISE EXCEPTION "
                "'could not extend file \"base/16384/24576\": No space left on device' USING ERRCODE = "
                "'disk_full', HINT = 'Check free disk space.'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        Consulta::Ejecutar(carga,
            QStringLiteral("CREATE TRIGGER fallo_lleno BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION fallo_lleno()")
                .arg(tabla));
        break;
    case FalloBase::SinPermiso:
        Consulta::Ejecutar(
            carga, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO peln_usuario").arg(tabla));
        Consulta::Ejecutar(carga, QStringLiteral("SET ROLE peln_usuario"));
        m_rol = true;
        break;
    case FalloBase::SinConexion:
        m_pid = Consulta::Valor(carga, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        break;
    }
}

InyectorFallo::~InyectorFallo()
{
    try {
        if (m_rol && m_carga.Abierta())
            Consulta::Ejecutar(m_carga, QStringLiteral("RESET ROLE"));
        if (!EnPostgres() && m_fallo == FalloBase::SinPermiso)
            Consulta::Ejecutar(m_carga, QStringLiteral("PRAGMA query_only = 0"));
    } catch (...) {
    }
}

void InyectorFallo::Inyectar()
{
    if (!EnPostgres()) {
        if (m_fallo == FalloBase::DiscoLleno) {
            // Not one page more than the file has now.
            const qint64 paginas = Consulta::Valor(m_carga, QStringLiteral("PRAGMA page_count")).toLongLong();
            Consulta::Valor(m_carga, QStringLiteral("PRAGMA max_page_count = %1").arg(paginas));
        } else {
            Consulta::Ejecutar(m_carga, QStringLiteral("PRAGMA query_only = 1"));
        }
        return;
    }
    if (m_fallo == FalloBase::DiscoLleno) {
        Consulta::Valor(m_carga, QStringLiteral("SELECT set_config('peln_prueba.lleno', 'si', false)"));
        return;
    }
    // A second session: the administrator's.
    Conexion otra;
    otra.Abrir(m_bd.cadena());
    if (m_fallo == FalloBase::SinPermiso)
        Consulta::Ejecutar(otra, QStringLiteral("REVOKE INSERT ON %1 FROM peln_usuario").arg(m_tabla));
    else
        Consulta::Valor(
            otra, QStringLiteral("SELECT pg_terminate_backend(:p, 10000)"), {{QStringLiteral(":p"), m_pid}});
    otra.Cerrar();
}

} // namespace peln::prueba
