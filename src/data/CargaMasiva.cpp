#include "CargaMasiva.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"

namespace peln {

MemoriaCargaMasiva::MemoriaCargaMasiva(Conexion& con)
    : m_con(con)
{
    if (con.dialecto().esPostgres())
        return;
    m_anterior = Consulta::Valor(con, QStringLiteral("PRAGMA cache_size"));
    m_hilos = Consulta::Valor(con, QStringLiteral("PRAGMA threads"));
    // 128 MB: the index of a million-row load stays in memory. The sort that builds it
    // again spills to temporary files beyond that (temp_store is left as it is: the
    // engine's default is files, and changing it drops every temporary table of the
    // connection), so memory does not grow with the load.
    Consulta::Ejecutar(con, QStringLiteral("PRAGMA cache_size = -131072"));
    // Helper threads for the sort that builds an index again.
    Consulta::Ejecutar(con, QStringLiteral("PRAGMA threads = 4"));
}

MemoriaCargaMasiva::~MemoriaCargaMasiva()
{
    if (!m_anterior.isValid())
        return;
    try {
        Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA cache_size = %1").arg(m_anterior.toLongLong()));
        Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA threads = %1").arg(m_hilos.toInt()));
    } catch (const ErrorUsuario&) {
        // The setting only affects speed.
    }
}

void MemoriaCargaMasiva::SinIndices()
{
    if (m_anterior.isValid())
        Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA cache_size = -16384"));
}

QStringList QuitarIndicesPropios(Conexion& con, const QString& tabla)
{
    if (!con.dialecto().ReconstruirIndicesCompensa())
        return {};
    Consulta q(con);
    q.Add(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :t COLLATE "
                         "NOCASE AND sql IS NOT NULL AND name LIKE 'ix\\_%' ESCAPE '\\' ORDER BY name"));
    q.Bind(QStringLiteral(":t"), Identificador(tabla));
    q.Open();
    QStringList nombres, definiciones;
    while (q.Next()) {
        nombres << q.Value(0).toString();
        definiciones << q.Value(1).toString();
    }
    q.Close();
    for (const QString& n : nombres)
        Consulta::Ejecutar(con, QStringLiteral("DROP INDEX %1").arg(Identificador(n)));
    return definiciones;
}

void CrearIndices(Conexion& con, const QStringList& definiciones)
{
    if (!con.dialecto().ReconstruirIndicesCompensa())
        return;
    // SQLite sorts the keys of a new index with up to one page cache of memory per helper
    // thread, the rest in temporary files: a smaller cache while the indexes are built keeps
    // a load of millions of rows within a bounded memory.
    const QVariant cache = Consulta::Valor(con, QStringLiteral("PRAGMA cache_size"));
    Consulta::Ejecutar(con, QStringLiteral("PRAGMA cache_size = -16384"));
    // The pages the load left in the larger cache go back now, not after the sort.
    Consulta::Ejecutar(con, QStringLiteral("PRAGMA shrink_memory"));
    // The definitions are the database's own text for these indexes.
    for (const QString& d : definiciones)
        Consulta::Ejecutar(con, d);
    Consulta::Ejecutar(con, QStringLiteral("PRAGMA cache_size = %1").arg(cache.toLongLong()));
}

} // namespace peln
