#pragma once
// Bulk changes of an imported table: a load appends up to millions of rows and a
// discard deletes them again. Keeping the table's indexes row by row costs several
// times the change itself, so when the change outweighs the rest of the table the
// indexes are dropped and built again at the end, inside the caller's transaction
// (a failure rolls the drop back with the rows). The session's page cache is also
// enlarged while the change runs (MemoriaCargaMasiva).

#include "data/CargaMasiva.h"

#include <QString>
#include <QStringList>

namespace peln {

class Conexion;

namespace importar {

// The table's own indexes ("ix_" ones, as the schema names them), dropped on
// Diferir and created again on Reconstruir (or not at all when never deferred).
// Only where rebuilding indexes pays off (Dialecto::ReconstruirIndicesCompensa);
// elsewhere a staging table shared by every user's loads keeps its indexes (Diferir
// does nothing).
class IndicesDiferidos {
public:
    IndicesDiferidos(Conexion& con, const QString& tabla);
    // Drops the indexes; nothing when they are already dropped.
    void Diferir();
    // Creates them again; call before the caller's transaction commits.
    void Reconstruir();
    bool diferidos() const { return m_diferidos; }

    // Whether rebuilding is cheaper than keeping them: the rows the change touches
    // against the rows it leaves alone.
    static bool Conviene(qint64 filasCambio, qint64 filasRestantes) { return filasRestantes < 2 * filasCambio; }
    // Drops the indexes when that is so for a change of `filasCambio` rows, `yaEnTabla` of them
    // already in the table.
    void DiferirSiConviene(qint64 filasCambio, qint64 yaEnTabla);

private:
    Conexion& m_con;
    QString m_tabla;
    QStringList m_definiciones;
    bool m_diferidos = false;
};

// Rows of the table, counting at most `tope` (enough to compare with a change).
qint64 FilasTabla(Conexion& con, const QString& tabla, qint64 tope);

} // namespace importar
} // namespace peln
