#pragma once
// What the engine does for a bulk change of one table (a load of up to millions of rows,
// or the discard of one): a larger page cache while it runs, and the table's own indexes
// dropped and built again at the end where that can pay off
// (Dialecto::ReconstruirIndicesCompensa).

#include <QString>
#include <QStringList>
#include <QVariant>

namespace peln {

class Conexion;

// A page cache large enough for the table's indexes while a bulk change runs (SQLite;
// nothing elsewhere). The previous setting comes back at the end.
class MemoriaCargaMasiva {
public:
    explicit MemoriaCargaMasiva(Conexion& con);
    ~MemoriaCargaMasiva();
    MemoriaCargaMasiva(const MemoriaCargaMasiva&) = delete;
    MemoriaCargaMasiva& operator=(const MemoriaCargaMasiva&) = delete;

    // The table's indexes are dropped for the rest of the change: it only grows at its end, and a
    // cache of the size the rebuild uses serves, its pages used again instead of new memory for
    // every page written. The previous setting still comes back at the end.
    void SinIndices();

private:
    Conexion& m_con;
    QVariant m_anterior, m_hilos;
};

// Drops the table's own indexes ("ix_" ones, as the schema names them) and returns their
// definitions, the database's own text, for CrearIndices. Nothing where rebuilding them
// does not pay off.
QStringList QuitarIndicesPropios(Conexion& con, const QString& tabla);

// Creates again the indexes QuitarIndicesPropios dropped, within a bounded memory.
void CrearIndices(Conexion& con, const QStringList& definiciones);

} // namespace peln
