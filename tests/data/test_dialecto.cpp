// What the dialect gives where the engines differ: a fragment or a capability, each run on the
// engine of the test database and judged by the rows it gives.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/schema/Esquema.h"

#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Id, a real (one null) and a code; the gauge's resistivity in a second table, one gauge without a row.
void CrearCasos(Conexion& con)
{
    const Dialecto& d = con.dialecto();
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE CasosDialecto (Id INTEGER PRIMARY KEY, Valor %1, Codigo %2, Calibre INTEGER)")
            .arg(d.TipoColumna(Tipo::Real, 0), d.TipoColumna(Tipo::Texto, 10)));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO CasosDialecto (Id, Valor, Codigo, Calibre) VALUES (1, 2.5, 'a', 4), "
                       "(2, NULL, 'B', 6), (3, 4, 'c', 4), (4, -1.25, 'A', 9)"));
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE CasosResistividad (Calibre INTEGER PRIMARY KEY, R %1)")
            .arg(d.TipoColumna(Tipo::Real, 0)));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO CasosResistividad (Calibre, R) VALUES (4, 10), (6, 20)"));
}

// The rows of a statement, each as "v1|v2|…", null as "-", in the order they come.
QStringList Filas(Conexion& con, const QString& sql)
{
    Consulta q(con);
    q.Add(sql);
    q.Open();
    QStringList r;
    while (q.Next()) {
        QStringList f;
        for (int i = 0; i < q.Record().count(); ++i)
            f << (q.Value(i).isNull() ? QStringLiteral("-") : QString::number(q.Value(i).toDouble()));
        r << f.join(u'|');
    }
    return r;
}

} // namespace

// A sub-select ended by the fence gives the rows it gives without it: computed columns, a filter on a
// case-blind code, a join that finds no row for one gauge, used twice by the statement around it.
TEST(Dialecto, LaBarreraDejaLasFilasDelSubSelect)
{
    BaseDatosPrueba bd;
    CrearCasos(bd.con());
    const QString barrera = bd.con().dialecto().BarreraOptimizador();
    struct Caso {
        const char* nombre;
        const char* interior; // FROM … WHERE … of the sub-select, its columns Id and X
        QStringList esperadas; // Id|X|X*2, by Id
    };
    const Caso casos[] = {
        {"todas, una nula", "SELECT Id, Valor * 2 AS X FROM CasosDialecto", {"1|5|10", "2|-|-", "3|8|16", "4|-2.5|-5"}},
        {"por código sin mayúsculas", "SELECT Id, Valor AS X FROM CasosDialecto WHERE Codigo = 'A'",
            {"1|2.5|5", "4|-1.25|-2.5"}},
        {"con su resistividad",
            "SELECT s.Id, r.R * s.Calibre AS X FROM CasosDialecto s LEFT JOIN "
            "CasosResistividad r ON r.Calibre = s.Calibre",
            {"1|40|80", "2|120|240", "3|40|80", "4|-|-"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString exterior = QStringLiteral("SELECT t.Id, t.X, t.X * 2 FROM (%1%2) t ORDER BY t.Id");
        EXPECT_EQ(Filas(bd.con(), exterior.arg(QString::fromLatin1(c.interior), barrera)), c.esperadas);
        EXPECT_EQ(Filas(bd.con(), exterior.arg(QString::fromLatin1(c.interior), QString())), c.esperadas);
    }
}

// A row written back by its address after an update of its other columns is the row read, whatever
// order the update left the rows in.
TEST(Dialecto, LaDireccionDeFilaSobreviveALaActualizacion)
{
    BaseDatosPrueba bd;
    const QString direccion = bd.con().dialecto().ColumnaDireccionFila();
    if (direccion.isEmpty())
        GTEST_SKIP() << "el motor no tiene una dirección de fila estable";
    Conexion& con = bd.con();
    CrearCasos(con);
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE CasosSinClave (Id INTEGER, Valor %1, Codigo %2)")
            .arg(con.dialecto().TipoColumna(Tipo::Real, 0), con.dialecto().TipoColumna(Tipo::Texto, 10)));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO CasosSinClave SELECT Id, Valor, Codigo FROM CasosDialecto"));
    const QStringList leidas
        = Filas(con, QStringLiteral("SELECT Id, %1 FROM CasosSinClave ORDER BY Id").arg(direccion));
    Consulta::Ejecutar(con, QStringLiteral("UPDATE CasosSinClave SET Valor = 0, Codigo = 'zz'"));
    for (const QString& f : leidas) {
        const QStringList p = f.split(u'|');
        Consulta::Ejecutar(con, QStringLiteral("UPDATE CasosSinClave SET Valor = :v WHERE %1 = :d").arg(direccion),
            {{QStringLiteral("v"), p[0].toInt() * 100}, {QStringLiteral("d"), p[1].toLongLong()}});
    }
    EXPECT_EQ(Filas(con, QStringLiteral("SELECT Id, Valor FROM CasosSinClave ORDER BY Id")),
        (QStringList{"1|100", "2|200", "3|300", "4|400"}));
}

// Doubles reach the program exactly where the dialect says so: a value with all 17 digits comes back
// with the same bits. Where the engine tells per session, a session that asks for fewer digits is told.
TEST(Dialecto, LosDoblesExactosSegunLaSesion)
{
    BaseDatosPrueba bd;
    Conexion& con = bd.con();
    CrearCasos(con);
    const double tercio = 1.0 / 3.0;
    Consulta::Ejecutar(
        con, QStringLiteral("UPDATE CasosDialecto SET Valor = :v WHERE Id = 1"), {{QStringLiteral("v"), tercio}});
    const QString exactos = con.dialecto().ExpresionDoblesExactos();
    const auto dicenExactos
        = [&] { return exactos.isEmpty() || Consulta::Valor(con, QStringLiteral("SELECT ") + exactos).toBool(); };
    ASSERT_TRUE(dicenExactos());
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Valor FROM CasosDialecto WHERE Id = 1")).toDouble(), tercio);
    if (exactos.isEmpty())
        return;
    Consulta::Ejecutar(con, QStringLiteral("SET extra_float_digits = 0"));
    EXPECT_FALSE(dicenExactos());
    EXPECT_NE(Consulta::Valor(con, QStringLiteral("SELECT Valor FROM CasosDialecto WHERE Id = 1")).toDouble(), tercio);
    Consulta::Ejecutar(con, QStringLiteral("RESET extra_float_digits"));
    EXPECT_TRUE(dicenExactos());
}
