#pragma once
// A copy of a model database the program created once for this test program: the same schema and
// rows as a BaseDatosPrueba, for a fraction of its time (a file copy on SQLite, a database made
// from a template on PostgreSQL, the schema's name kept). For tests that need many databases.

#include "data/Conexion.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace peln::prueba {

class BaseDatosCopia {
public:
    BaseDatosCopia();
    ~BaseDatosCopia();
    BaseDatosCopia(const BaseDatosCopia&) = delete;
    BaseDatosCopia& operator=(const BaseDatosCopia&) = delete;

    Conexion& con() { return *m_con; }
    // The connection string of this database, to open a second connection on it.
    const QString& cadena() const { return m_cadena; }
    // Where a test may write files of its own.
    QString carpeta() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_cadena;
    QString m_base; // PostgreSQL: the database made from the template, dropped at the end
    std::unique_ptr<Conexion> m_con;
};

} // namespace peln::prueba
