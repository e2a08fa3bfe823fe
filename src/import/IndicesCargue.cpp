#include "IndicesCargue.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"

namespace peln::importar {

IndicesDiferidos::IndicesDiferidos(Conexion& con, const QString& tabla)
    : m_con(con)
    , m_tabla(Identificador(tabla))
{
}

void IndicesDiferidos::Diferir()
{
    if (m_diferidos || !m_con.dialecto().ReconstruirIndicesCompensa())
        return;
    m_definiciones = QuitarIndicesPropios(m_con, m_tabla);
    m_diferidos = true;
}

void IndicesDiferidos::Reconstruir()
{
    if (!m_diferidos)
        return;
    CrearIndices(m_con, m_definiciones);
    m_diferidos = false;
}

void IndicesDiferidos::DiferirSiConviene(qint64 filasCambio, qint64 yaEnTabla)
{
    // Where the indexes stay (see Diferir), the table's rows need no counting.
    if (filasCambio <= 0 || !m_con.dialecto().ReconstruirIndicesCompensa())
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
