#include "BaseDatosCopia.h"
#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Numeros.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosCopia;
using peln::prueba::BaseDatosPrueba;

namespace {

QVariant valorDePrueba(const Columna& c)
{
    switch (c.tipo) {
    case Tipo::Entero:
        return 32768; // wider than a small integer on purpose
    case Tipo::EnteroCorto:
        return 3;
    case Tipo::Texto:
        return QStringLiteral("Z'a; DROP TABLE x;--").left(c.tam > 0 ? c.tam : 255);
    case Tipo::Memo:
        return QStringLiteral("línea 1 con 'comillas'\nlínea 2 \"dobles\" y ;");
    case Tipo::Real:
        return 1.25;
    case Tipo::Moneda:
        return 12.3456;
    case Tipo::Fecha:
        return QDate(2026, 12, 14);
    case Tipo::FechaHora:
        return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15));
    case Tipo::Logico:
        return true;
    case Tipo::Blob:
        return QByteArray("\x00\x01\x02'\xff", 5);
    case Tipo::Autonumerico:
        return {};
    }
    return {};
}

void compararValor(const Columna& c, const QVariant& esperado, const QVariant& leido, const QString& tabla)
{
    const QString donde = tabla + QLatin1Char('.') + c.nombre;
    ASSERT_FALSE(leido.isNull()) << donde.toStdString();
    switch (c.tipo) {
    case Tipo::Entero:
    case Tipo::EnteroCorto:
        EXPECT_EQ(leido.toLongLong(), esperado.toLongLong()) << donde.toStdString();
        break;
    case Tipo::Real:
        EXPECT_DOUBLE_EQ(leido.toDouble(), esperado.toDouble()) << donde.toStdString();
        break;
    case Tipo::Moneda:
        EXPECT_EQ(Currency::FromVariant(leido).toString(), QStringLiteral("12.3456")) << donde.toStdString();
        break;
    case Tipo::Fecha:
        EXPECT_EQ(leido.toDate(), esperado.toDate()) << donde.toStdString();
        break;
    case Tipo::FechaHora:
        EXPECT_EQ(leido.toDateTime(), esperado.toDateTime()) << donde.toStdString();
        break;
    case Tipo::Logico:
        EXPECT_TRUE(leido.toBool()) << donde.toStdString();
        break;
    case Tipo::Blob:
        EXPECT_EQ(leido.toByteArray(), esperado.toByteArray()) << donde.toStdString();
        break;
    default:
        EXPECT_EQ(leido.toString(), esperado.toString()) << donde.toStdString();
    }
}

// The database marked as of an earlier schema version and opened again, as the first start of a newer
// program does: `otra` is the connection that upgraded it.
template <class Base> void AbrirDesdeVersion(Base& bd, int version, Conexion& otra)
{
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("UPDATE VersionEsquema SET Version = :v"), {{QStringLiteral("v"), version}});
    otra.Abrir(bd.cadena());
    EXPECT_EQ(Esquema::VersionEnBase(otra), Esquema::Version());
}

} // namespace

TEST(Esquema, CadaTablaGuardaYDevuelveUnaFila)
{
    BaseDatosPrueba bd;
    ASSERT_GT(Esquema::Tablas().size(), 100u);
    for (const Tabla& t : Esquema::Tablas()) {
        if (t.nombre.compare(QStringLiteral("VersionEsquema"), Qt::CaseInsensitive) == 0)
            continue;
        SCOPED_TRACE(t.nombre.toStdString());
        QStringList cols, marcas;
        QString autoCol;
        std::vector<QVariant> valores;
        for (const Columna& c : t.columnas) {
            if (c.tipo == Tipo::Autonumerico) {
                autoCol = c.nombre;
                continue;
            }
            cols << c.nombre;
            marcas << QStringLiteral(":c%1").arg(valores.size());
            valores.push_back(valorDePrueba(c));
        }
        Consulta q(bd.con());
        q.Add(QStringLiteral("DELETE FROM %1").arg(t.nombre));
        q.ExecSQL();
        if (cols.isEmpty())
            q.Clear().Add(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t.nombre));
        else
            q.Clear().Add(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.nombre, cols.join(u','), marcas.join(u',')));
        if (!autoCol.isEmpty())
            q.Add(QStringLiteral("RETURNING %1").arg(autoCol));
        for (size_t i = 0; i < valores.size(); ++i)
            q.Bind(QStringLiteral("c%1").arg(i), valores[i]);
        QVariant id;
        if (autoCol.isEmpty()) {
            q.ExecSQL();
        } else {
            id = q.Escalar();
            EXPECT_GT(id.toLongLong(), 0);
        }

        Consulta s(bd.con());
        s.Add(QStringLiteral("SELECT * FROM %1").arg(t.nombre));
        s.Open();
        ASSERT_TRUE(s.Next());
        int i = 0;
        for (const Columna& c : t.columnas) {
            if (c.tipo == Tipo::Autonumerico) {
                EXPECT_EQ(s.Value(c.nombre).toLongLong(), id.toLongLong());
                continue;
            }
            compararValor(c, valores[i++], s.Value(c.nombre), t.nombre);
        }
        EXPECT_FALSE(s.Next());
    }
}

TEST(Esquema, FilasFijasPresentes)
{
    BaseDatosPrueba bd;
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Modulos")).toInt(), 9);
    for (const char* m : {"PG", "PE", "CX", "TX", "TR", "CP", "OP", "AL", "IX"})
        EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Modulos WHERE IdModulo = :m"),
                      {{QStringLiteral("m"), QString::fromLatin1(m)}})
                      .toInt(),
            1)
            << m;
    EXPECT_GT(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM TipoOrigen")).toInt(), 0);
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM ModosTrafico")).toInt(), 7);
    EXPECT_EQ(Esquema::VersionEnBase(bd.con()), Esquema::Version());
    // Every subcomponent a step writes cost lines under, so a new database's lines reach InfoCA.
    const char* subcomponentes[][2] = {{"01", "01"}, {"01", "02"}, {"01", "03"}, {"01", "04"}, {"02", "11"},
        {"02", "12"}, {"02", "13"}, {"02", "14"}, {"02", "15"}, {"02", "16"}, {"02", "17"}, {"02", "19"}, {"02", "20"},
        {"02", "50"}, {"02", "51"}, {"03", "21"}, {"03", "22"}, {"03", "23"}, {"03", "24"}, {"03", "25"}, {"03", "27"},
        {"04", "30"}, {"04", "31"}, {"04", "32"}, {"04", "33"}, {"04", "34"}, {"04", "35"}, {"04", "36"}, {"04", "37"},
        {"05", "41"}, {"05", "42"}};
    for (const auto& [c, s] : subcomponentes)
        EXPECT_EQ(Consulta::Valor(bd.con(),
                      QStringLiteral("SELECT COUNT(*) FROM Subcomponentes WHERE IdComponente = :c AND "
                                     "IdSubComponente = :s AND Nombre IS NOT NULL"),
                      {{QStringLiteral("c"), QString::fromLatin1(c)}, {QStringLiteral("s"), QString::fromLatin1(s)}})
                      .toInt(),
            1)
            << c << "/" << s;
    // The accounts the steps write have their class.
    for (const auto& [codigo, clase] : {std::pair{"NOM_ADM", "A"}, std::pair{"NOM_OPE", "O"},
             std::pair{"NOM_ADM_IX", "A"}, std::pair{"MANT_CX", "O"}, std::pair{"MANT_GE_IX", "O"}})
        EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT idClase FROM Cuentas WHERE Codigo = :k"),
                      {{QStringLiteral("k"), QString::fromLatin1(codigo)}})
                      .toString(),
            QString::fromLatin1(clase))
            << codigo;
}

TEST(Esquema, LosCodigosSeComparanSinDistinguirMayusculas)
{
    BaseDatosPrueba bd;
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Modulos WHERE IdModulo = :m"),
                  {{QStringLiteral("m"), QStringLiteral("pe")}})
                  .toInt(),
        1);
    const auto ciudad = [&](Conexion& con, const char* codigo, const char* nombre) {
        Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES (:c, :n)"),
            {{QStringLiteral("c"), QString::fromUtf8(codigo)}, {QStringLiteral("n"), QString::fromUtf8(nombre)}});
    };
    ciudad(bd.con(), "AB1", "Bogota");
    ciudad(bd.con(), "a3", "BOGOTA");
    ciudad(bd.con(), "b2", "Bogotá");
    // The key: a code that differs only in case is the row already there.
    EXPECT_THROW(ciudad(bd.con(), "ab1", "Otra"), ErrorUsuario);
    // Grouping folds case and keeps accents; the order ignores case.
    EXPECT_EQ(Consulta::Valor(bd.con(),
                  QStringLiteral("SELECT COUNT(*) FROM (SELECT NombreCiudad FROM Ciudades "
                                 "WHERE CodCiudad IN ('ab1', 'A3', 'B2') GROUP BY NombreCiudad) g"))
                  .toInt(),
        2);
    QStringList orden;
    Consulta q(bd.con());
    q.Add(QStringLiteral("SELECT CodCiudad FROM Ciudades WHERE CodCiudad IN ('ab1', 'A3', 'B2') ORDER BY CodCiudad"));
    q.Open();
    while (q.Next())
        orden << q.Value(0).toString();
    EXPECT_EQ(orden, (QStringList{"a3", "AB1", "b2"}));
}

// A PostgreSQL database from before the collation, whose codes folded case in their type: the codes
// take the collation, their rows and keys kept.
TEST(Esquema, LosCodigosDeUnaBaseAnteriorTomanLaColacion)
{
    BaseDatosCopia bd;
    if (!bd.con().dialecto().esPostgres())
        GTEST_SKIP() << "solo PostgreSQL guarda los códigos con otro tipo";
    Consulta::Ejecutar(bd.con(), QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("ALTER TABLE Ciudades ALTER COLUMN CodCiudad TYPE public.citext, ALTER COLUMN NombreCiudad "
                       "TYPE public.citext"));
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('AB1', 'Uno')"));
    Conexion otra;
    AbrirDesdeVersion(bd, 4, otra);
    EXPECT_EQ(Consulta::Valor(otra,
                  QStringLiteral("SELECT COUNT(*) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                 "JOIN pg_collation k ON k.oid = a.attcollation WHERE a.attrelid = "
                                 "CAST('ciudades' AS regclass) AND a.attname IN ('codciudad', 'nombreciudad') "
                                 "AND t.typname = 'text' AND k.collname = 'sin_mayusculas'"))
                  .toInt(),
        2);
    EXPECT_EQ(
        Consulta::Valor(otra, QStringLiteral("SELECT NombreCiudad FROM Ciudades WHERE CodCiudad = 'ab1'")).toString(),
        QStringLiteral("Uno"));
    EXPECT_THROW(Consulta::Ejecutar(
                     otra, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('ab1', 'Otro')")),
        ErrorUsuario);
}

TEST(Esquema, TablasDeEscenarioIncluyenResultadosYCopias)
{
    const QStringList t = Esquema::TablasDeEscenario();
    for (const char* n : {"Escenarios", "EscenarioModulos", "Parametros", "Algoritmos", "Centrales", "InfoPE",
             "InfoINSUMOS", "InfoCA", "InfoOPEX"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(n), Qt::CaseInsensitive)) << n;
    EXPECT_FALSE(t.contains(QStringLiteral("Bucles"), Qt::CaseInsensitive));
    EXPECT_FALSE(t.contains(QStringLiteral("BuclesPrim"), Qt::CaseInsensitive));
}

TEST(Esquema, UnaBaseDeLaVersionAnteriorSeActualiza)
{
    BaseDatosCopia bd;
    // Make it look like an older build's database: a table and a column it did not have yet.
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE InfoRED"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("ALTER TABLE Preferencias DROP COLUMN LocalidadesAdjuntas"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM ModosTrafico"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM Subcomponentes WHERE IdComponente = '04'"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE Cuentas SET idClase = NULL WHERE Codigo = 'NOM_ADM'"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE Cuentas SET idClase = 'A' WHERE Codigo = 'NOM_OPE'"));
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (5, 'Teléfonos Sur')"));
    Conexion otra;
    AbrirDesdeVersion(bd, 0, otra);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM InfoRED")).toInt(), 0);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(LocalidadesAdjuntas) FROM Preferencias")).toInt(), 0);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM ModosTrafico")).toInt(), 7);
    EXPECT_EQ(
        Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Subcomponentes WHERE IdComponente = '04'")).toInt(),
        8);
    // An account without class gets it; one the user classed keeps its class.
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT idClase FROM Cuentas WHERE Codigo = 'NOM_ADM'")).toString(),
        QStringLiteral("A"));
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT idClase FROM Cuentas WHERE Codigo = 'NOM_OPE'")).toString(),
        QStringLiteral("A"));
    // Data kept.
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 5")).toString(),
        QStringLiteral("Teléfonos Sur"));
}

TEST(Esquema, LasRutasRepetidasQuedanUnaVezAlActualizar)
{
    BaseDatosCopia bd;
    // A database from before the routes' key, where two runs at once left routes twice.
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP INDEX ix_ixrutas_2"));
    const auto ruta = [&](int operador, int origen, double e1) {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO IXRutas (IdOperador, IdLocalidad, IdOperadorOrigen, IdCentralOrigen, "
                           "IdOperadorDestino, IdCentralDestino, Servicio, E1) VALUES (:o, '11001', :o, :c, 2, 501, "
                           "'IX', :e)"),
            {{QStringLiteral("o"), operador}, {QStringLiteral("c"), origen}, {QStringLiteral("e"), e1}});
    };
    // Operator 1: the same run twice, exact copies.
    for (int vez = 0; vez < 2; ++vez) {
        ruta(1, 101, 1);
        ruta(1, 102, 2);
    }
    // Operator 3: two runs with different figures for one route, and a route of one of them only.
    ruta(3, 301, 1);
    ruta(3, 301, 4);
    ruta(3, 302, 1);
    // Operator 5: one run.
    ruta(5, 501, 3);
    Conexion otra;
    AbrirDesdeVersion(bd, 1, otra);
    const auto filas = [&](int operador) {
        return Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM IXRutas WHERE IdOperador = :o"),
            {{QStringLiteral("o"), operador}})
            .toInt();
    };
    EXPECT_EQ(filas(1), 2);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT SUM(E1) FROM IXRutas WHERE IdOperador = 1")).toDouble(), 3);
    EXPECT_EQ(filas(3), 0);
    EXPECT_EQ(filas(5), 1);
    // The key holds from now on.
    EXPECT_THROW(ruta(5, 501, 3), std::exception);
    EXPECT_EQ(filas(5), 1);
}

// SDH equipment stored twice under one key (supplier, capacity, maximum capacity) before the key:
// the upgrade keeps the first row of each key, in key order, keeps every other row, tells the user once,
// and the key holds from then on.
TEST(Esquema, LosEquiposSdhRepetidosQuedanUnaVezAlActualizar)
{
    BaseDatosCopia bd;
    // A database of version 12: a plain index on supplier and capacity.
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP INDEX ix_especsdh_1"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("CREATE INDEX ix_especsdh_1 ON EspecSDH (idProveedor, Capacidad)"));
    const auto equipo = [](Conexion& con, int proveedor, int capacidad, int maxima, double umbral, int cantidad) {
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO EspecSDH (idProveedor, Capacidad, CapacidadMax, Umbral, Cantidad, idEquipo, "
                           "idItem, FactorInversionesAdic) VALUES (:p, :c, :m, :u, :n, 'STM1', 'IT01', 5)"),
            {{QStringLiteral("p"), proveedor}, {QStringLiteral("c"), capacidad}, {QStringLiteral("m"), maxima},
                {QStringLiteral("u"), umbral}, {QStringLiteral("n"), cantidad}});
    };
    // Two identical rows, and a distinct one of the same supplier and capacity.
    equipo(bd.con(), 1, 63, 63, 0.8, 1);
    equipo(bd.con(), 1, 63, 63, 0.8, 1);
    equipo(bd.con(), 1, 63, 252, 0.8, 1);
    // Two rows of one key that differ: the first in key order (the smaller threshold) stays.
    equipo(bd.con(), 2, 252, 252, 0.9, 4);
    equipo(bd.con(), 2, 252, 252, 0.7, 2);
    Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM AvisosDistr"));
    Conexion otra;
    AbrirDesdeVersion(bd, 12, otra);

    const auto filas = [&](int proveedor, int maxima) {
        return Consulta::Valor(otra,
            QStringLiteral("SELECT COUNT(*) FROM EspecSDH WHERE idProveedor = :p AND CapacidadMax = :m"),
            {{QStringLiteral("p"), proveedor}, {QStringLiteral("m"), maxima}})
            .toInt();
    };
    EXPECT_EQ(filas(1, 63), 1);
    EXPECT_EQ(filas(1, 252), 1);
    EXPECT_EQ(filas(2, 252), 1);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM EspecSDH")).toInt(), 3);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT Cantidad FROM EspecSDH WHERE idProveedor = 2")).toInt(), 2);
    EXPECT_EQ(
        Consulta::Valor(otra, QStringLiteral("SELECT idItem FROM EspecSDH WHERE idProveedor = 1 AND CapacidadMax = 63"))
            .toString(),
        QStringLiteral("IT01"));

    // One notice, naming the table and both keys.
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM AvisosDistr")).toInt(), 1);
    const QString aviso = Consulta::Valor(otra, QStringLiteral("SELECT Texto FROM AvisosDistr")).toString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Especificaciones SDH"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("1 / 63 / 63: 2 filas"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("2 / 252 / 252: 2 filas"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("1 / 63 / 252"))) << aviso.toStdString();

    // Opened again, nothing is merged or told twice.
    otra.Cerrar();
    Conexion tercera;
    tercera.Abrir(bd.cadena());
    EXPECT_EQ(Consulta::Valor(tercera, QStringLiteral("SELECT COUNT(*) FROM AvisosDistr")).toInt(), 1);

    // The key holds from now on, for any session.
    EXPECT_THROW(equipo(tercera, 1, 63, 63, 0.8, 1), std::exception);
    EXPECT_THROW(equipo(bd.con(), 2, 252, 252, 0.5, 9), std::exception);
    EXPECT_EQ(Consulta::Valor(tercera, QStringLiteral("SELECT COUNT(*) FROM EspecSDH")).toInt(), 3);
    equipo(tercera, 2, 252, 504, 0.5, 9);
    EXPECT_EQ(Consulta::Valor(tercera, QStringLiteral("SELECT COUNT(*) FROM EspecSDH")).toInt(), 4);
}

// Loops kept in key order: a database whose loops were stored in insertion order gets them
// in key order, every row and its key kept.
TEST(Esquema, LosBuclesPasanAGuardarseEnOrdenDeClave)
{
    BaseDatosCopia bd;
    const bool sqlite = !bd.con().dialecto().esPostgres();
    if (sqlite) {
        QString ddl = Consulta::Valor(bd.con(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Bucles'"))
                          .toString();
        ASSERT_TRUE(ddl.endsWith(QStringLiteral(" WITHOUT ROWID"))) << ddl.toStdString();
        ddl.chop(QStringLiteral(" WITHOUT ROWID").size());
        Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE Bucles"));
        Consulta::Ejecutar(bd.con(), ddl);
    }
    const auto bucle = [](Conexion& con, const char* elemento, double capacidad) {
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO Bucles (IdVersion, IdOperador, IdLocalidad, IdCentral, TipoRed, "
                           "IdElementoOrig, IdElementoDest, Capacidad) VALUES (1, 1, '11001', 7, 'P', '7', :e, :c)"),
            {{QStringLiteral("e"), QString::fromLatin1(elemento)}, {QStringLiteral("c"), capacidad}});
    };
    bucle(bd.con(), "B", 20);
    bucle(bd.con(), "A", 10);
    Conexion otra;
    AbrirDesdeVersion(bd, 3, otra);
    if (sqlite) {
        EXPECT_TRUE(Consulta::Valor(otra, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Bucles'"))
                        .toString()
                        .endsWith(QStringLiteral(" WITHOUT ROWID")));
    }
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Bucles")).toInt(), 2);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT SUM(Capacidad) FROM Bucles")).toDouble(), 30);
    EXPECT_THROW(bucle(otra, "A", 5), std::exception);
}

// The loops' key of an earlier database, exchange before network, takes the network first; every
// row is kept and the key still refuses a loop twice.
TEST(Esquema, LaClaveDeLosBuclesPasaALlevarLaRedAntesDeLaCentral)
{
    BaseDatosCopia bd;
    const bool pg = bd.con().dialecto().esPostgres();
    const QString anterior = QStringLiteral("IdVersion, IdOperador, IdLocalidad, IdCentral, TipoRed, IdElementoOrig, "
                                            "IdElementoDest");
    const QString nueva = QStringLiteral("IdVersion, IdOperador, IdLocalidad, TipoRed, IdCentral, IdElementoOrig, "
                                         "IdElementoDest");
    const auto definicion = [&](Conexion& con) {
        return Consulta::Valor(con,
            pg ? QStringLiteral("SELECT pg_get_indexdef(indexrelid) FROM pg_index WHERE indrelid = "
                                "CAST('bucles' AS regclass) AND indisprimary")
               : QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Bucles'"))
            .toString()
            .toLower();
    };
    if (pg) {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("ALTER TABLE Bucles DROP CONSTRAINT bucles_pkey, ADD PRIMARY KEY (%1)").arg(anterior));
    } else {
        QString ddl = Consulta::Valor(bd.con(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Bucles'"))
                          .toString();
        ASSERT_TRUE(ddl.contains(QStringLiteral("PRIMARY KEY (%1)").arg(nueva))) << ddl.toStdString();
        ddl.replace(QStringLiteral("PRIMARY KEY (%1)").arg(nueva), QStringLiteral("PRIMARY KEY (%1)").arg(anterior));
        Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE Bucles"));
        Consulta::Ejecutar(bd.con(), ddl);
    }
    ASSERT_TRUE(definicion(bd.con()).contains(anterior.toLower()));
    const auto bucle = [](Conexion& con, int central, const char* red, double capacidad) {
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO Bucles (IdVersion, IdOperador, IdLocalidad, IdCentral, TipoRed, "
                           "IdElementoOrig, IdElementoDest, Capacidad) VALUES (1, 1, '11001', :k, :r, 'A1', 'C1', :c)"),
            {{QStringLiteral("k"), central}, {QStringLiteral("r"), QString::fromLatin1(red)},
                {QStringLiteral("c"), capacidad}});
    };
    bucle(bd.con(), 3, "S", 10);
    bucle(bd.con(), 7, "D", 20);
    Conexion otra;
    AbrirDesdeVersion(bd, 9, otra);
    const QString despues = definicion(otra);
    EXPECT_TRUE(despues.contains(nueva.toLower())) << despues.toStdString();
    if (!pg) {
        EXPECT_TRUE(despues.endsWith(QStringLiteral(" without rowid"))) << despues.toStdString();
    }
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Bucles")).toInt(), 2);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT SUM(Capacidad) FROM Bucles")).toDouble(), 30);
    EXPECT_THROW(bucle(otra, 3, "s", 5), std::exception);
    bucle(otra, 3, "D", 5);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Bucles")).toInt(), 3);
}

// PostgreSQL: the loops of a database that kept room in their pages get filled pages from the upgrade on.
TEST(Esquema, LosBuclesDeUnaBaseAnteriorLlenanSusPaginas)
{
    BaseDatosCopia bd;
    if (!bd.con().dialecto().esPostgres())
        GTEST_SKIP() << "solo PostgreSQL guarda las tablas con parámetros de almacenamiento";
    Consulta::Ejecutar(bd.con(), QStringLiteral("ALTER TABLE Bucles SET (fillfactor = 45)"));
    Conexion otra;
    AbrirDesdeVersion(bd, 8, otra);
    EXPECT_EQ(Consulta::Valor(otra,
                  QStringLiteral("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = "
                                 "CAST('bucles' AS regclass)"))
                  .toString(),
        QStringLiteral("fillfactor=100"));
}

// What a database's schema is made of, as text to compare: its tables, columns, indexes and keys
// with their definitions, the storage of its tables, and how many rows each of the model's tables holds.
QStringList Catalogo(Conexion& con)
{
    QStringList r;
    const auto leer = [&](const QString& sql) {
        Consulta q(con);
        q.Add(sql);
        q.Open();
        while (q.Next()) {
            QStringList fila;
            for (int i = 0; i < q.Record().count(); ++i)
                fila << q.Value(i).toString();
            r << fila.join(u'|');
        }
        q.Close();
    };
    if (con.dialecto().esPostgres()) {
        leer(QStringLiteral("SELECT table_name, column_name, data_type, collation_name, is_nullable, column_default "
                            "FROM information_schema.columns WHERE table_schema = current_schema() "
                            "ORDER BY table_name, column_name"));
        // The definitions name the schema, which differs between the two databases.
        leer(QStringLiteral("SELECT tablename, indexname, replace(indexdef, current_schema() || '.', '') "
                            "FROM pg_indexes WHERE schemaname = current_schema() ORDER BY indexname"));
        leer(QStringLiteral("SELECT relname, array_to_string(reloptions, ',') FROM pg_class "
                            "WHERE relnamespace = CAST(current_schema() AS regnamespace) AND relkind = 'r' "
                            "ORDER BY relname"));
    } else {
        leer(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                            "ORDER BY type, name"));
    }
    // Every table's count in one statement: one trip to the server instead of one a table.
    QStringList cuentas;
    for (const Tabla& t : Esquema::Tablas())
        if (t.nombre.compare(QStringLiteral("VersionEsquema"), Qt::CaseInsensitive) != 0)
            cuentas << QStringLiteral("SELECT %1 AS orden, '%2: ' || CAST(COUNT(*) AS VARCHAR(20)) AS cuenta FROM %2")
                           .arg(cuentas.size())
                           .arg(t.nombre);
    leer(QStringLiteral("SELECT cuenta FROM (%1) AS cuentas ORDER BY orden")
             .arg(cuentas.join(QStringLiteral(" UNION ALL "))));
    return r;
}

// A database of any earlier version, upgraded, is made of the same as a new one: every step keeps
// what it finds of the current schema, and the steps after it leave nothing behind.
TEST(Esquema, UnaBaseDeCadaVersionAnteriorQuedaComoUnaNueva)
{
    BaseDatosPrueba nueva;
    const QStringList esperado = Catalogo(nueva.con());
    ASSERT_FALSE(esperado.isEmpty());
    for (int version = 0; version < Esquema::Version(); ++version) {
        SCOPED_TRACE(version);
        BaseDatosCopia bd;
        Conexion otra;
        AbrirDesdeVersion(bd, version, otra);
        const QStringList leido = Catalogo(otra);
        EXPECT_EQ(leido, esperado);
        for (qsizetype i = 0; i < std::min(leido.size(), esperado.size()); ++i)
            if (leido[i] != esperado[i]) {
                ADD_FAILURE() << "primera diferencia: " << leido[i].toStdString() << " / " << esperado[i].toStdString();
                break;
            }
        otra.Cerrar();
    }
}

// The cost lines' indexes of a database of version 17 compared their codes without regard to case;
// upgraded, they order them by bytes, as a new database does, and the lines are all kept.
TEST(Esquema, LosIndicesDeLasLineasDeCostoPasanAOrdenarPorBytes)
{
    BaseDatosPrueba nueva;
    const QStringList esperado = Catalogo(nueva.con());
    BaseDatosCopia bd;
    for (const char* tabla : {"InfoINSUMOS", "InfoOTROSOPEX"}) {
        Consulta::Ejecutar(bd.con(), QStringLiteral("DROP INDEX ix_%1_1").arg(QString::fromLatin1(tabla).toLower()));
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("CREATE INDEX ix_%1_1 ON %2 (IdVersion, IdProyecto, IdEscenario, idComponente, "
                           "idSubcomponente)")
                .arg(QString::fromLatin1(tabla).toLower(), QString::fromLatin1(tabla)));
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO %1 (IdVersion, IdProyecto, IdEscenario, idComponente, idSubcomponente, "
                           "CostoTotal) VALUES (1, 1, 1, '01', '02', 10)")
                .arg(QString::fromLatin1(tabla)));
    }
    Conexion otra;
    AbrirDesdeVersion(bd, 17, otra);
    QStringList leido = Catalogo(otra);
    for (QString& l : leido)
        l.replace(QStringLiteral("InfoINSUMOS: 1"), QStringLiteral("InfoINSUMOS: 0"))
            .replace(QStringLiteral("InfoOTROSOPEX: 1"), QStringLiteral("InfoOTROSOPEX: 0"));
    EXPECT_EQ(leido, esperado);
    for (const char* tabla : {"InfoINSUMOS", "InfoOTROSOPEX"})
        EXPECT_EQ(
            Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))).toInt(), 1)
            << tabla;
}

TEST(Esquema, UnaBaseDeUnaVersionMasRecienteSeRechaza)
{
    BaseDatosCopia bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE VersionEsquema SET Version = 999"));
    Conexion otra;
    try {
        otra.Abrir(bd.cadena());
        FAIL() << "debía rechazarla";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("más reciente")));
    }
    EXPECT_FALSE(otra.Abierta());
}

namespace {

// An analyst's login role, member of the ordinary role, dropped at the end.
struct RolAnalista {
    Conexion& con;
    QString rol = QStringLiteral("analista_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate() & 0xffffff);
    explicit RolAnalista(Conexion& c)
        : con(c)
    {
        Consulta::Ejecutar(con, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE peln_usuario").arg(rol));
    }
    ~RolAnalista()
    {
        try {
            Consulta::Ejecutar(con, QStringLiteral("DROP OWNED BY %1").arg(rol));
            Consulta::Ejecutar(con, QStringLiteral("DROP ROLE IF EXISTS %1").arg(rol));
        } catch (...) {
        }
    }
};

} // namespace

// On PostgreSQL an analyst logs on with a role of their own, member of the ordinary role: the model's
// tables are theirs to write; the schema's version, which every start reads, and the security tables are
// not, nor may a sequence be set back. A database of an earlier build, which let the ordinary role write
// them, loses those rights when its owner opens it.
TEST(Esquema, UnRolOrdinarioNoEscribeLaVersionNiLasTablasDeSeguridad)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo PostgreSQL tiene roles";
    BaseDatosCopia bd;
    // The rights an earlier build gave, on a database one version older.
    const QString esquema = Consulta::Valor(bd.con(), QStringLiteral("SELECT current_schema()")).toString();
    for (const QString& s :
        {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON VersionEsquema, Perfiles, UsuariosOperadores "
                        "TO peln_usuario"),
            QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO peln_usuario").arg(esquema),
            QStringLiteral("UPDATE VersionEsquema SET Version = 5")})
        Consulta::Ejecutar(bd.con(), s);
    {
        Conexion dueno;
        dueno.Abrir(bd.cadena());
        EXPECT_EQ(Esquema::VersionEnBase(dueno), Esquema::Version());
    }

    const RolAnalista rolAnalista(bd.con());
    const QString& rol = rolAnalista.rol;
    QUrl url(bd.cadena());
    url.setUserName(rol);

    const char* const prohibidas[] = {
        "UPDATE VersionEsquema SET Version = 99",
        "DELETE FROM VersionEsquema",
        "INSERT INTO VersionEsquema (Version) VALUES (99)",
        "TRUNCATE VersionEsquema",
        "UPDATE Perfiles SET Data = NULL",
        "DELETE FROM Perfiles",
        "INSERT INTO Perfiles (id) VALUES (2)",
        "INSERT INTO UsuariosOperadores DEFAULT VALUES",
        "SELECT setval(pg_get_serial_sequence('tiposred', 'idtiposred'), 1)",
    };
    {
        Conexion analista;
        analista.Abrir(url.toString());
        EXPECT_EQ(Consulta::Valor(analista, QStringLiteral("SELECT current_user")).toString(), rol);
        for (const char* s : prohibidas)
            EXPECT_THROW(Consulta::Ejecutar(analista, QString::fromLatin1(s)), ErrorUsuario) << s;
        // The model's own tables, their sequences included, stay the analyst's to write.
        Consulta::Ejecutar(analista, QStringLiteral("INSERT INTO TiposRed DEFAULT VALUES"));
        Consulta::Ejecutar(
            analista, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('X''1', 'Una')"));
        Consulta::Ejecutar(analista, QStringLiteral("UPDATE Escenarios SET Nombre = Nombre"));
    }
    // Every start, the analyst's and the owner's, finds the schema as it was.
    for (const QString& cadena : {url.toString(), bd.cadena()}) {
        Conexion otra;
        otra.Abrir(cadena);
        EXPECT_EQ(Esquema::VersionEnBase(otra), Esquema::Version());
    }

    // The administrator role writes the security tables, and still not the version.
    Consulta::Ejecutar(bd.con(), QStringLiteral("GRANT peln_administrador TO %1").arg(rol));
    {
        Conexion jefe;
        jefe.Abrir(url.toString());
        Consulta::Ejecutar(jefe, QStringLiteral("INSERT INTO UsuariosOperadores DEFAULT VALUES"));
        EXPECT_THROW(Consulta::Ejecutar(jefe, QStringLiteral("UPDATE VersionEsquema SET Version = 99")), ErrorUsuario);
    }
    EXPECT_EQ(Esquema::VersionEnBase(bd.con()), Esquema::Version());
}

// Every table of the model against the ordinary role, trying to empty it: the model's tables are the
// analyst's to write; the schema's version, the security tables and the program's own catalogues (each
// new scenario's module list, the Boolean values) are refused; the preferences are written only by the
// role that wrote them, so another's row stays.
TEST(Esquema, CadaTablaFrenteAlRolOrdinario)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo PostgreSQL tiene roles";
    BaseDatosPrueba bd;
    const RolAnalista rolAnalista(bd.con());
    const QString& rol = rolAnalista.rol;
    // Another user's preferences, written by the schema's owner.
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Preferencias (IdUsuario, IdVersion) VALUES ('luis', 1)"));
    QUrl url(bd.cadena());
    url.setUserName(rol);
    Conexion analista;
    analista.Abrir(url.toString());

    const QSet<QString> refusadas = {QStringLiteral("VersionEsquema"), QStringLiteral("Perfiles"),
        QStringLiteral("UsuariosOperadores"), QStringLiteral("Modulos"), QStringLiteral("ValoresBooleanos"),
        QStringLiteral("TipoOrigen"), QStringLiteral("ModosTrafico")};
    int vistas = 0;
    for (const Tabla& t : Esquema::Tablas()) {
        SCOPED_TRACE(t.nombre.toStdString());
        const bool refusada = refusadas.contains(t.nombre);
        Transaccion intento(analista);
        try {
            Consulta::Ejecutar(analista, QStringLiteral("DELETE FROM %1").arg(Identificador(t.nombre)));
            EXPECT_FALSE(refusada) << "vaciada por el rol ordinario";
        } catch (const ErrorUsuario& e) {
            // A key another table holds may stop the delete; only a refused right counts.
            EXPECT_EQ(e.causa() == CausaError::SinPermiso, refusada) << e.texto().toStdString();
        }
        intento.Rollback();
        ++vistas;
    }
    EXPECT_EQ(vistas, int(Esquema::Tablas().size()));
    for (const QString& t : {QStringLiteral("Modulos"), QStringLiteral("ValoresBooleanos"),
             QStringLiteral("TipoOrigen"), QStringLiteral("ModosTrafico")})
        EXPECT_GT(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0)
            << t.toStdString();

    // The preferences: another's row is read but neither changed nor deleted; the analyst's own are.
    EXPECT_EQ(Consulta::Ejecutar(analista, QStringLiteral("UPDATE Preferencias SET IdVersion = 2")), 0);
    EXPECT_EQ(Consulta::Ejecutar(analista, QStringLiteral("DELETE FROM Preferencias")), 0);
    EXPECT_EQ(Consulta::Valor(analista, QStringLiteral("SELECT COUNT(*) FROM Preferencias")).toInt(), 1);
    EXPECT_THROW(Consulta::Ejecutar(analista,
                     QStringLiteral("INSERT INTO Preferencias (IdUsuario, RolBase) VALUES ('ana', 'postgres')")),
        ErrorUsuario);
    Consulta::Ejecutar(analista, QStringLiteral("INSERT INTO Preferencias (IdUsuario, IdVersion) VALUES ('ana', 1)"));
    EXPECT_EQ(Consulta::Ejecutar(analista, QStringLiteral("UPDATE Preferencias SET IdVersion = 3")), 1);
    EXPECT_THROW(
        Consulta::Ejecutar(analista, QStringLiteral("UPDATE Preferencias SET RolBase = 'otro'")), ErrorUsuario);
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT RolBase FROM Preferencias WHERE IdUsuario = 'ana'"))
                  .toString(),
        rol);
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT IdVersion FROM Preferencias WHERE IdUsuario = 'luis'"))
                  .toInt(),
        1);
    EXPECT_EQ(Consulta::Ejecutar(analista, QStringLiteral("DELETE FROM Preferencias")), 1);
    analista.Cerrar();
}

TEST(Sql, ValoresConComillasYTextoSqlSeGuardanSinCambios)
{
    BaseDatosPrueba bd;
    const QStringList textos = {QStringLiteral("O'Higgins"), QStringLiteral("'); DROP TABLE Operadores; --"),
        QStringLiteral("a\"b\\c"), QStringLiteral(":param ? $1"), QStringLiteral("1,5")};
    int id = 100;
    for (const QString& t : textos) {
        Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (:id, :n)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("n"), t}});
        EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = :id"),
                      {{QStringLiteral("id"), id}})
                      .toString(),
            t);
        EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Operadores WHERE Nombre = :n"),
                      {{QStringLiteral("n"), t}})
                      .toInt(),
            1);
        ++id;
    }
}

TEST(Sql, RedondeoEnSqlIgualAlDeCpp)
{
    BaseDatosPrueba bd;
    const double valores[] = {2.5, 3.5, -2.5, -3.5, 0.5, 1.5, 2.4999, 7.7, 0.00015, 0.00025, 12.34565, 1234567.12345,
        54976463953.4335, 12345678901.23445, 12345678901.23449};
    for (int dec : {0, 2, 4}) {
        for (double v : valores) {
            const double sql = Consulta::Valor(bd.con(),
                QStringLiteral("SELECT redondear(CAST(:v AS DOUBLE PRECISION), CAST(:d AS INTEGER))"),
                {{QStringLiteral("v"), v},
                    {QStringLiteral("d"),
                        dec}}).toDouble();
            EXPECT_DOUBLE_EQ(sql, RoundHalfEven(v, dec)) << v << " a " << dec;
        }
    }
    // Through a column, as the steps use it.
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'x')"));
    EXPECT_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT redondear(IdOperador * 2.5, 0) FROM Operadores")).toDouble(),
        2.0);
}

TEST(Transacciones, UnaInstruccionFallidaDejaLaBaseComoEstaba)
{
    BaseDatosPrueba bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')"));
    try {
        Transaccion tx(bd.con());
        Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE Operadores SET Nombre = 'Cambiado'"));
        Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (2, 'Dos')"));
        Consulta::Ejecutar(
            bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Repetido')"));
        tx.Commit();
        FAIL() << "la clave repetida debía fallar";
    } catch (const ErrorUsuario&) {
    }
    EXPECT_EQ(bd.con().profundidadTransaccion(), 0);
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 1);
    EXPECT_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT Nombre FROM Operadores")).toString(), QStringLiteral("Uno"));
}

TEST(Transacciones, UnaGuardaInternaDeshaceSoloLoSuyo)
{
    BaseDatosPrueba bd;
    {
        Transaccion externa(bd.con());
        Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')"));
        try {
            Transaccion interna(bd.con());
            Consulta::Ejecutar(
                bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (2, 'Dos')"));
            Consulta::Ejecutar(
                bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (2, 'Otra vez')"));
            interna.Commit();
        } catch (const ErrorUsuario&) {
        }
        Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (3, 'Tres')"));
        externa.Commit();
    }
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 2);
    EXPECT_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Operadores WHERE IdOperador = 2")).toInt(), 0);
}

// A database of an earlier build kept one preferences row per user, with no role: the key takes the
// role, the row stays, and the user's first opening takes it as the user's own.
TEST(Esquema, LasPreferenciasDeAntesQuedanParaSuUsuario)
{
    BaseDatosPrueba bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE Preferencias"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("CREATE TABLE Preferencias (IdUsuario VARCHAR(10) NOT NULL PRIMARY KEY, IdVersion INTEGER, "
                       "LoadProyecto INTEGER, LoadEscenario INTEGER, RolBase VARCHAR(63))"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Preferencias (IdUsuario, IdVersion, LoadProyecto, LoadEscenario) "
                       "VALUES ('luis', 3, 4, 2)"));
    Conexion otra;
    AbrirDesdeVersion(bd, 16, otra);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT RolBase FROM Preferencias WHERE IdUsuario = 'luis'")),
        QVariant(QString()));
    prueba::InteraccionGuionada ui;
    TMainData main{otra};
    TDBdata db{otra};
    TModulo modulo{db, main, ui};
    modulo.UsuarioActual = QStringLiteral("luis");
    modulo.AbrirPreferencias();
    EXPECT_EQ(modulo.ConfirmarAccion(QStringLiteral("LoadProyecto")), 4);
    EXPECT_EQ(modulo.VersionPorDefecto().toInt(), 3);
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Preferencias")).toInt(), 1);
}

// On a server each analyst has a role: a row another analyst's role adds under a user's name before that
// user's first logon is that role's own, and the user still opens and saves preferences of their own.
TEST(Esquema, LasPreferenciasDeUnUsuarioNoLasOcupaOtroRol)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo PostgreSQL tiene roles";
    BaseDatosPrueba bd;
    const RolAnalista deAna(bd.con()), deLuis(bd.con());
    const auto abrir = [&](Conexion& c, const QString& rol) {
        QUrl url(bd.cadena());
        url.setUserName(rol);
        c.Abrir(url.toString());
    };
    Conexion ana, luis;
    abrir(ana, deAna.rol);
    abrir(luis, deLuis.rol);
    Consulta::Ejecutar(
        ana, QStringLiteral("INSERT INTO Preferencias (IdUsuario, IdVersion, LoadProyecto) VALUES ('luis', 7, 3)"));

    prueba::InteraccionGuionada ui;
    TMainData main{luis};
    TDBdata db{luis};
    TModulo modulo{db, main, ui};
    modulo.UsuarioActual = QStringLiteral("luis");
    modulo.AbrirPreferencias();
    EXPECT_EQ(modulo.ConfirmarAccion(QStringLiteral("LoadProyecto")), -1) << "the row another role added";
    modulo.QryPreferencias.Edit();
    modulo.QryPreferencias[QStringLiteral("IdVersion")].SetValue(2);
    modulo.QryPreferencias.Post();

    const auto version = [&](const QString& rol) {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT IdVersion FROM Preferencias WHERE IdUsuario = 'luis' AND RolBase = :r"),
            {{QStringLiteral("r"), rol}})
            .toInt();
    };
    EXPECT_EQ(version(deLuis.rol), 2);
    EXPECT_EQ(version(deAna.rol), 7);
    // Neither role changes the other's row.
    EXPECT_EQ(Consulta::Ejecutar(ana,
                  QStringLiteral("UPDATE Preferencias SET IdVersion = 9 WHERE RolBase COLLATE \"C\" <> current_user")),
        0);
    EXPECT_EQ(Consulta::Ejecutar(
                  luis, QStringLiteral("DELETE FROM Preferencias WHERE RolBase COLLATE \"C\" <> current_user")),
        0);
    EXPECT_EQ(version(deLuis.rol), 2);
    EXPECT_EQ(version(deAna.rol), 7);
    ana.Cerrar();
    luis.Cerrar();
}

// A row an earlier build kept for a user, which the upgrade leaves with no role, is that user's: on a
// server only the role of the user's name takes it. Another role the user logs on with starts a row of
// its own, and no role can take or change the old row by hand.
TEST(Esquema, LasPreferenciasDeAntesSoloLasTomaElRolDeSuUsuario)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo PostgreSQL tiene roles";
    BaseDatosPrueba bd;
    // A user name that is also a role's (ten characters at most, as the column takes).
    const QString usuario
        = QStringLiteral("u%1").arg(QRandomGenerator::global()->generate() % 100000000u, 8, 10, QLatin1Char('0'));
    Consulta::Ejecutar(bd.con(), QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE peln_usuario").arg(usuario));
    struct Quitar {
        Conexion& con;
        QString rol;
        ~Quitar()
        {
            try {
                Consulta::Ejecutar(con, QStringLiteral("DROP OWNED BY %1").arg(rol));
                Consulta::Ejecutar(con, QStringLiteral("DROP ROLE IF EXISTS %1").arg(rol));
            } catch (...) {
            }
        }
    } quitar{bd.con(), usuario};
    const RolAnalista otro(bd.con());
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE Preferencias"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("CREATE TABLE Preferencias (IdUsuario VARCHAR(10) NOT NULL PRIMARY KEY, IdVersion INTEGER, "
                       "LoadProyecto INTEGER, LoadEscenario INTEGER)"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Preferencias (IdUsuario, IdVersion, LoadProyecto, LoadEscenario) "
                       "VALUES (:u, 3, 4, 2)"),
        {{QStringLiteral("u"), usuario}});
    {
        Conexion dueno;
        AbrirDesdeVersion(bd, 16, dueno);
    }
    const auto abrir = [&](Conexion& c, const QString& rol) {
        QUrl url(bd.cadena());
        url.setUserName(rol);
        c.Abrir(url.toString());
    };
    const auto vieja = [&] {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT RolBase || '|' || CAST(IdVersion AS TEXT) FROM Preferencias WHERE RolBase = '' "
                           "OR RolBase COLLATE \"C\" = :r"),
            {{QStringLiteral("r"), usuario}})
            .toString();
    };
    ASSERT_EQ(vieja(), QStringLiteral("|3"));

    // Another role, by hand or through the program under the user's name: the old row stays as it was.
    Conexion ajena;
    abrir(ajena, otro.rol);
    EXPECT_EQ(Consulta::Ejecutar(ajena, QStringLiteral("UPDATE Preferencias SET IdVersion = 9 WHERE RolBase = ''")), 0);
    EXPECT_EQ(Consulta::Ejecutar(ajena, QStringLiteral("DELETE FROM Preferencias WHERE RolBase = ''")), 0);
    {
        prueba::InteraccionGuionada ui;
        TMainData main{ajena};
        TDBdata db{ajena};
        TModulo modulo{db, main, ui};
        modulo.UsuarioActual = usuario;
        modulo.AbrirPreferencias();
        EXPECT_EQ(modulo.ConfirmarAccion(QStringLiteral("LoadProyecto")), -1) << "a row of its own";
        EXPECT_TRUE(modulo.VersionPorDefecto().isNull());
    }
    EXPECT_EQ(vieja(), QStringLiteral("|3"));

    // The user's own role takes it, with what it held.
    Conexion propia;
    abrir(propia, usuario);
    prueba::InteraccionGuionada ui;
    TMainData main{propia};
    TDBdata db{propia};
    TModulo modulo{db, main, ui};
    modulo.UsuarioActual = usuario;
    modulo.AbrirPreferencias();
    EXPECT_EQ(modulo.ConfirmarAccion(QStringLiteral("LoadProyecto")), 4);
    EXPECT_EQ(modulo.VersionPorDefecto().toInt(), 3);
    EXPECT_EQ(vieja(), usuario + QStringLiteral("|3"));
    ajena.Cerrar();
    propia.Cerrar();
}
