#pragma once
// A fresh model database per test: a SQLite file in a temporary folder, or, when
// TEST_PG_URL is set, a new schema of that PostgreSQL database (dropped at the end).

#include "data/Conexion.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace peln::prueba {

// True when the tests run against PostgreSQL (TEST_PG_URL set).
bool EnPostgres();

class BaseDatosPrueba {
public:
    BaseDatosPrueba();
    ~BaseDatosPrueba();

    Conexion& con() { return *m_con; }
    // The connection string of this database, to open a second connection on it.
    const QString& cadena() const { return m_cadena; }
    // Where a test may write files of its own.
    QString carpeta() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_cadena;
    QString m_esquema;
    std::unique_ptr<Conexion> m_con;
};

} // namespace peln::prueba
