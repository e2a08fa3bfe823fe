#pragma once
// Failures of the database itself, injected into a bulk write at a pause point: the disk full,
// the right to insert taken away, the connection lost. On SQLite the disk fills by a page limit
// and the right goes with query_only; on PostgreSQL a trigger of the table raises the server's
// disk_full, a second session revokes INSERT from the role the load runs as, or ends the
// load's session. The load runs on a session of its own (`carga`), so that the test's session
// can look at what is left.

#include "BaseDatosPrueba.h"
#include "data/Conexion.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace peln::prueba {

enum class FalloBase { DiscoLleno, SinPermiso, SinConexion };

// The failures the engine under test can have (a lost connection is the server's alone).
std::vector<FalloBase> FallosDelMotor();
const char* NombreFallo(FalloBase f);
// The part of the message that says why the work stopped.
QString MotivoFallo(FalloBase f);
// A failure's message says why in Spanish: no statement and no words of the engine's.
void SinPalabrasDelMotor(const QString& texto);

class InyectorFallo {
public:
    // Readies `fallo` for the load that `carga` will run into `tabla`.
    InyectorFallo(BaseDatosPrueba& bd, Conexion& carga, const QString& tabla, FalloBase fallo);
    ~InyectorFallo();
    InyectorFallo(const InyectorFallo&) = delete;
    InyectorFallo& operator=(const InyectorFallo&) = delete;

    // From here on the load's writes fail.
    void Inyectar();

private:
    BaseDatosPrueba& m_bd;
    Conexion& m_carga;
    QString m_tabla;
    FalloBase m_fallo;
    qint64 m_pid = 0;
    bool m_rol = false;
};

} // namespace peln::prueba
