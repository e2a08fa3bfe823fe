#include "BaseDatosPrueba.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/MotorDirecto.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

QStringList Leer(Conexion& con, const QString& sql, int desde)
{
    Consulta q(con);
    q.Add(sql);
    q.Bind(QStringLiteral("d"), desde);
    q.Open();
    QStringList r;
    while (q.Next())
        r << q.Value(0).toString();
    return r;
}

} // namespace

// Statements are kept prepared by their text and used again: nothing one use bound or left unread
// reaches the next one, and the session is free for the bulk writers in between.
TEST(Consulta, UnaSentenciaReusadaEmpiezaDeCero)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    Consulta::Ejecutar(con, QStringLiteral("CREATE TABLE prueba_reuso (k INTEGER, v VARCHAR(10))"));
    const QString insertar = QStringLiteral("INSERT INTO prueba_reuso (k, v) VALUES (:k, :v)");
    Consulta::Ejecutar(con, insertar, {{QStringLiteral("k"), 1}, {QStringLiteral("v"), QStringLiteral("uno")}});
    // The name left unbound is NULL, not the earlier use's "uno".
    Consulta::Ejecutar(con, insertar, {{QStringLiteral("k"), 2}});
    Consulta::Ejecutar(con, insertar, {{QStringLiteral("k"), 3}, {QStringLiteral("v"), QStringLiteral("tres")}});
    EXPECT_EQ(Leer(con, QStringLiteral("SELECT k FROM prueba_reuso WHERE v IS NULL AND k >= :d"), 0),
        QStringList{QStringLiteral("2")});
    EXPECT_FALSE(directo::PostgresOcupada(con));

    // The same text read inside its own read: each read keeps its rows. (Qt hands PostgreSQL's rows
    // over one statement at a time, so nested reads are for SQLite only.)
    const QString leer = QStringLiteral("SELECT k FROM prueba_reuso WHERE k >= :d ORDER BY k");
    if (!EnPostgres()) {
        QStringList visto;
        Consulta a(con);
        a.Add(leer);
        a.Bind(QStringLiteral("d"), 2);
        a.Open();
        while (a.Next())
            visto << a.Value(0).toString() + QStringLiteral(":") + Leer(con, leer, 3).join(u',');
        EXPECT_EQ(visto, (QStringList{QStringLiteral("2:3"), QStringLiteral("3:3")}));
    }

    // Look-ups that read only their first row: the next use starts from the first row again.
    for (int i = 0; i < 3; ++i) {
        Consulta q(con);
        q.Add(leer);
        q.Bind(QStringLiteral("d"), 1);
        q.Open();
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Value(0).toInt(), 1);
    }
    EXPECT_FALSE(directo::PostgresOcupada(con));

    // After the connection is opened again, nothing of the earlier opening is used.
    con.Cerrar();
    con.Abrir(base.cadena());
    EXPECT_EQ(Leer(con, leer, 2), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}
