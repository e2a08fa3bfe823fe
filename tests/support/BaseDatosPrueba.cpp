#include "BaseDatosPrueba.h"

#include "data/Consulta.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace peln::prueba {

bool EnPostgres()
{
    return !qEnvironmentVariableIsEmpty("TEST_PG_URL");
}

BaseDatosPrueba::BaseDatosPrueba()
    : m_con(std::make_unique<Conexion>())
{
    if (EnPostgres()) {
        m_esquema = QStringLiteral("prueba_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QRandomGenerator::global()->generate() & 0xffffff);
        QUrl url(QString::fromUtf8(qgetenv("TEST_PG_URL")));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("schema"), m_esquema);
        url.setQuery(q);
        m_cadena = url.toString();
    } else {
        m_cadena = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("modelo.db"));
    }
    m_con->Abrir(m_cadena);
}

BaseDatosPrueba::~BaseDatosPrueba()
{
    if (!m_esquema.isEmpty() && m_con->Abierta()) {
        try {
            Consulta::Ejecutar(*m_con, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_esquema));
        } catch (...) {
        }
    }
    m_con->Cerrar();
}

} // namespace peln::prueba
