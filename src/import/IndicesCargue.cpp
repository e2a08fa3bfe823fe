#include "IndicesCargue.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"

namespace peln::importar {

CacheCargue::CacheCargue(Conexion& con)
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

CacheCargue::~CacheCargue()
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

IndicesDiferidos::IndicesDiferidos(Conexion& con, const QString& tabla)
    : m_con(con)
    , m_tabla(Identificador(tabla))
{
}

void IndicesDiferidos::Diferir()
{
    // On the server the indexes stay: dropping one takes the whole table from every
    // other session until the load commits (their readers wait), and two loads of one
    // format that each hold rows of the table and then ask for it deadlock.
    if (m_diferidos || m_con.dialecto().esPostgres())
        return;
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :t COLLATE "
                         "NOCASE AND sql IS NOT NULL AND name LIKE 'ix\\_%' ESCAPE '\\' ORDER BY name"));
    q.Bind(QStringLiteral(":t"), m_tabla);
    q.Open();
    m_nombres.clear();
    m_definiciones.clear();
    while (q.Next()) {
        m_nombres << q.Value(0).toString();
        m_definiciones << q.Value(1).toString();
    }
    q.Close();
    for (const QString& n : m_nombres)
        Consulta::Ejecutar(m_con, QStringLiteral("DROP INDEX %1").arg(Identificador(n)));
    m_diferidos = true;
}

void IndicesDiferidos::Reconstruir()
{
    if (!m_diferidos)
        return;
    // SQLite (the only engine they are dropped on) sorts the keys of a new index with up
    // to one page cache of memory per helper thread, the rest in temporary files: a
    // smaller cache while the indexes are built keeps a load of millions of rows within
    // a bounded memory.
    const QVariant cache = Consulta::Valor(m_con, QStringLiteral("PRAGMA cache_size"));
    Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA cache_size = -16384"));
    // The pages the load left in the larger cache go back now, not after the sort.
    Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA shrink_memory"));
    // The definitions are the database's own text for these indexes.
    for (const QString& d : m_definiciones)
        Consulta::Ejecutar(m_con, d);
    Consulta::Ejecutar(m_con, QStringLiteral("PRAGMA cache_size = %1").arg(cache.toLongLong()));
    m_diferidos = false;
}

void IndicesDiferidos::DiferirSiConviene(qint64 filasCambio, qint64 yaEnTabla)
{
    // On the server the indexes stay (see Diferir): the table's rows need no counting.
    if (filasCambio <= 0 || m_con.dialecto().esPostgres())
        return;
    // Counting stops once the rows left alone are known to be too many.
    const qint64 restantes = FilasTabla(m_con, m_tabla, 2 * filasCambio + yaEnTabla + 1) - yaEnTabla;
    if (Conviene(filasCambio, restantes))
        Diferir();
}

qint64 FilasTabla(Conexion& con, const QString& tabla, qint64 tope)
{
    return Consulta::Valor(
        con, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT %2) t").arg(Identificador(tabla)).arg(tope))
        .toLongLong();
}

} // namespace peln::importar
