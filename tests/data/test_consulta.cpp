#include "BaseDatosPrueba.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/MotorDirecto.h"
#include "data/Numeros.h"
#include "data/Transaccion.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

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

namespace {

struct Lectura {
    std::vector<std::vector<QVariant>> filas;
    QStringList columnas;
};

// Through Qt, the bulk reader, and the bulk reader for the largest reads.
enum class Modo { Qt, Masiva, Larga };

void Abrir(Consulta& q, Modo modo)
{
    if (modo == Modo::Masiva)
        q.AbrirLectura();
    else if (modo == Modo::Larga)
        q.AbrirLecturaLarga();
    else
        q.Open();
}

Lectura LeerCon(Conexion& con, const QString& sql, Modo modo)
{
    Consulta q(con);
    q.Add(sql);
    q.Bind(QStringLiteral("d"), 1);
    q.Bind(QStringLiteral("texto"), QStringLiteral("uno"));
    q.Bind(QStringLiteral("raro"), QStringLiteral("a'b\\c\td"));
    q.Bind(QStringLiteral("real"), 1.5);
    Abrir(q, modo);
    Lectura r;
    for (int i = 0; i < q.Record().count(); ++i)
        r.columnas << q.Record().fieldName(i).toLower();
    while (q.Next()) {
        std::vector<QVariant> fila;
        for (int i = 0; i < q.Record().count(); ++i) {
            fila.push_back(q.Value(i));
            // The typed reads agree with the value they stand for.
            EXPECT_EQ(q.Nulo(i), q.Value(i).isNull()) << i;
            if (q.Value(i).typeId() != QMetaType::QString) {
                EXPECT_EQ(q.NumeroONulo(i), NuloACero(q.Value(i))) << i;
                EXPECT_EQ(q.Entero(i), q.Value(i).toInt()) << i;
            }
        }
        r.filas.push_back(std::move(fila));
    }
    q.Close();
    return r;
}

} // namespace

// A bulk read gives every row, value, type and null exactly as a read through Qt does, whatever
// the engine; names are bound as Qt binds them, a name without a value being NULL.
TEST(Consulta, LaLecturaMasivaDaLoQueDaQt)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE prueba_lectura (k INTEGER, c SMALLINT, t TEXT, r DOUBLE PRECISION, "
                       "m NUMERIC(19,4), b BOOLEAN, f DATE)"));
    const QString insertar = QStringLiteral("INSERT INTO prueba_lectura VALUES (:k, :c, :t, :r, :m, :b, :f)");
    const QVariant nulo;
    const std::vector<std::vector<QVariant>> filas = {
        {1, 2, QStringLiteral("uno"), 1.5, 12.3456, true, QDate(2026, 12, 14)},
        {2, nulo, nulo, nulo, nulo, nulo, nulo},
        {3, -7, QStringLiteral("dos: ñandú 'x'"), -0.1, 0, false, nulo},
        {4, 0, QString(QLatin1String("")), 1e300, -99999.9999, nulo, nulo},
        // What COPY's text form escapes, and its mark for a null written as a text.
        {5, 1, QStringLiteral("tab\tlínea\nretorno\rbarra\\fin"), 0.1 + 0.2, 0.0001, true, nulo},
        {6, 1, QStringLiteral("\\N"), -1e-300, 1, true, nulo},
        {7, 1, QStringLiteral("a'b\\c\td"), 2.5e-5, 2, false, nulo},
        {8, 1, QStringLiteral("\b\f\v\\x41\\101 \\"), 3, 3, false, nulo},
    };
    for (const auto& f : filas) {
        Consulta::Ejecutar(con, insertar,
            {{QStringLiteral("k"), f[0]}, {QStringLiteral("c"), f[1]}, {QStringLiteral("t"), f[2]},
                {QStringLiteral("r"), f[3]}, {QStringLiteral("m"), f[4]}, {QStringLiteral("b"), f[5]},
                {QStringLiteral("f"), f[6]}});
    }

    const QStringList consultas = {
        // A repeated name, a name inside a literal, an unbound name, computed columns.
        QStringLiteral("SELECT k, c, t, r, m, b, COUNT(*) OVER () AS n, SUM(r) OVER () AS s, "
                       "t || ':d' AS u FROM prueba_lectura WHERE k >= :d AND :d = :d AND "
                       "(t IS NULL OR t <> ':texto') AND CAST(:sinvalor AS INTEGER) IS NULL ORDER BY k"),
        QStringLiteral("SELECT k, t FROM prueba_lectura WHERE t = :texto ORDER BY k"),
        // A date column is read the way Qt reads it.
        QStringLiteral("SELECT k, f FROM prueba_lectura ORDER BY k"),
        QStringLiteral("SELECT k FROM prueba_lectura WHERE k > 100"),
        // Values of several types, one of them spelled with what COPY's text form escapes.
        QStringLiteral("SELECT k, t, m FROM prueba_lectura WHERE t = :raro OR r < :real OR m >= :real ORDER BY k"),
    };
    for (const QString& sql : consultas)
        for (const Modo modo : {Modo::Masiva, Modo::Larga}) {
            const Lectura qt = LeerCon(con, sql, Modo::Qt);
            const Lectura masiva = LeerCon(con, sql, modo);
            EXPECT_EQ(masiva.columnas, qt.columnas) << sql.toStdString();
            ASSERT_EQ(masiva.filas.size(), qt.filas.size()) << sql.toStdString();
            for (std::size_t i = 0; i < qt.filas.size(); ++i)
                for (std::size_t j = 0; j < qt.filas[i].size(); ++j) {
                    const QVariant& a = masiva.filas[i][j];
                    const QVariant& b = qt.filas[i][j];
                    EXPECT_EQ(a.typeId(), b.typeId()) << sql.toStdString() << " fila " << i << " col " << j;
                    EXPECT_EQ(a.isNull(), b.isNull()) << sql.toStdString() << " fila " << i << " col " << j;
                    EXPECT_EQ(a, b) << sql.toStdString() << " fila " << i << " col " << j;
                }
        }
    for (const Modo modo : {Modo::Masiva, Modo::Larga}) {
        EXPECT_EQ(LeerCon(con, consultas[0], modo).filas.size(), 8u);
        EXPECT_EQ(LeerCon(con, consultas[1], modo).filas.size(), 1u);
        // Rows 1, 3, 5, 6, 7 and 8; the texts come back as they were written.
        const Lectura raros = LeerCon(con, consultas[4], modo);
        ASSERT_EQ(raros.filas.size(), 6u);
        for (std::size_t i = 2; i < 6; ++i)
            EXPECT_EQ(raros.filas[i][1].toString(), filas[i + 2][2].toString()) << i;
    }

    // A read left half-way frees the session for what comes next; a failed read says why and
    // leaves the connection usable.
    int k = 100;
    for (const Modo modo : {Modo::Masiva, Modo::Larga}) {
        {
            Consulta q(con);
            q.Add(QStringLiteral("SELECT k FROM prueba_lectura ORDER BY k"));
            Abrir(q, modo);
            ASSERT_TRUE(q.Next());
            EXPECT_EQ(q.Entero(0), 1);
        }
        EXPECT_FALSE(directo::PostgresOcupada(con));
        Consulta::Ejecutar(con, insertar, {{QStringLiteral("k"), ++k}});
        {
            Consulta q(con);
            q.Add(QStringLiteral("SELECT k FROM prueba_no_existe WHERE k = :d"));
            q.Bind(QStringLiteral("d"), 1);
            EXPECT_THROW(Abrir(q, modo), ErrorUsuario);
        }
        EXPECT_FALSE(directo::PostgresOcupada(con));
        // A statement the server stops after sending some rows (SQLite divides by zero into a null).
        if (EnPostgres()) {
            Consulta q(con);
            q.Add(QStringLiteral("SELECT k, 1 / (k - 3) FROM prueba_lectura WHERE k >= :d ORDER BY k"));
            q.Bind(QStringLiteral("d"), 1);
            const auto leer = [&] {
                Abrir(q, modo);
                while (q.Next()) { }
            };
            EXPECT_THROW(leer(), ErrorUsuario);
        }
        EXPECT_FALSE(directo::PostgresOcupada(con));
    }
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM prueba_lectura")).toInt(), 10);
}

// A bulk read of many rows gives every row once, in order, with its values as stored, inside a
// transaction or outside one; a read left half-way or finished leaves the session free and no
// transaction open but the caller's, and what was written in the caller's transaction is undone with it.
TEST(Consulta, UnaLecturaMasivaLargaDaTodasLasFilasYDejaLaSesionLibre)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    constexpr int kFilas = 25003;
    Consulta::Ejecutar(con, QStringLiteral("CREATE TABLE prueba_larga (k INTEGER, v DOUBLE PRECISION, t VARCHAR(20))"));
    Consulta::Ejecutar(con,
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                       "INSERT INTO prueba_larga (k, v, t) SELECT k, k + 0.25, 'fila' FROM n")
            .arg(kFilas));
    const auto sinTransaccionPropia = [&] {
        if (pg_conn* pg = directo::Postgres(con))
            return PQtransactionStatus(pg) == (con.profundidadTransaccion() > 0 ? PQTRANS_INTRANS : PQTRANS_IDLE);
        return true;
    };
    for (const Modo modo : {Modo::Masiva, Modo::Larga}) {
        SCOPED_TRACE(modo == Modo::Larga ? "larga" : "masiva");
        const auto leerTodas = [&](int desde) {
            Consulta q(con);
            q.Add(QStringLiteral("SELECT k, v, t FROM prueba_larga WHERE k >= :d ORDER BY k"));
            q.Bind(QStringLiteral("d"), desde);
            Abrir(q, modo);
            int esperada = desde, malas = 0;
            while (q.Next()) {
                if (q.Entero(0) != esperada || q.NumeroONulo(1) != esperada + 0.25
                    || q.Value(1).toDouble() != esperada + 0.25 || q.Value(2).toString() != QStringLiteral("fila"))
                    ++malas;
                ++esperada;
            }
            EXPECT_EQ(malas, 0);
            return esperada - desde;
        };
        EXPECT_EQ(leerTodas(1), kFilas);
        EXPECT_EQ(leerTodas(kFilas - 2), 3);
        EXPECT_FALSE(directo::PostgresOcupada(con));
        EXPECT_TRUE(sinTransaccionPropia());
        {
            Transaccion tx(con);
            EXPECT_EQ(leerTodas(5), kFilas - 4);
            Consulta::Ejecutar(con, QStringLiteral("DELETE FROM prueba_larga WHERE k > 20000"));
            {
                Consulta q(con);
                q.Add(QStringLiteral("SELECT k FROM prueba_larga ORDER BY k"));
                Abrir(q, modo);
                for (int i = 0; i < 15000; ++i)
                    ASSERT_TRUE(q.Next());
                EXPECT_EQ(q.Entero(0), 15000);
            }
            EXPECT_FALSE(directo::PostgresOcupada(con));
            EXPECT_TRUE(sinTransaccionPropia());
            EXPECT_EQ(leerTodas(1), 20000);
            // Undone with the caller's transaction, not kept by the reads' own ending.
        }
        EXPECT_EQ(leerTodas(1), kFilas);
        {
            Consulta q(con);
            q.Add(QStringLiteral("SELECT k FROM prueba_larga ORDER BY k"));
            Abrir(q, modo);
            ASSERT_TRUE(q.Next());
        }
        EXPECT_FALSE(directo::PostgresOcupada(con));
        EXPECT_TRUE(sinTransaccionPropia());
    }
    EXPECT_EQ(Consulta::Ejecutar(con, QStringLiteral("DELETE FROM prueba_larga WHERE k > 10")), kFilas - 10);
    for (const Modo modo : {Modo::Masiva, Modo::Larga}) {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT k FROM prueba_larga ORDER BY k"));
        Abrir(q, modo);
        int n = 0;
        while (q.Next())
            ++n;
        EXPECT_EQ(n, 10);
    }
}

// A look-up read to its end is kept prepared and leaves the session free; ending it never cuts
// short a read sent after it.
TEST(Consulta, UnaConsultaLeidaSeGuardaSinCortarLaSiguiente)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    Consulta::Ejecutar(con, QStringLiteral("CREATE TABLE prueba_guardada (k INTEGER)"));
    for (int i = 1; i <= 200; ++i)
        Consulta::Ejecutar(
            con, QStringLiteral("INSERT INTO prueba_guardada (k) VALUES (:k)"), {{QStringLiteral("k"), i}});
    const QString busqueda = QStringLiteral("SELECT k FROM prueba_guardada WHERE k = :k");
    {
        Consulta q(con);
        q.Add(busqueda);
        q.Bind(QStringLiteral("k"), 7);
        q.Open();
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Value(0).toInt(), 7);
        q.Close();
    }
    EXPECT_FALSE(directo::PostgresOcupada(con));
    // SQLite reads a query itself and keeps the engine's statement; PostgreSQL keeps Qt's.
    if (con.Sqlite() != nullptr) {
        sqlite3_stmt* st = con.TomarSqlite(busqueda);
        EXPECT_NE(st, nullptr);
        con.DevolverSqlite(busqueda, con.generacion(), st);
    } else {
        EXPECT_TRUE(con.TomarPreparada(busqueda).has_value());
    }

    auto primera = std::make_unique<Consulta>(con);
    primera->Add(busqueda);
    primera->Bind(QStringLiteral("k"), 9);
    primera->Open();
    ASSERT_TRUE(primera->Next());
    Consulta todas(con);
    todas.Add(QStringLiteral("SELECT k FROM prueba_guardada WHERE k >= :d ORDER BY k"));
    todas.Bind(QStringLiteral("d"), 1);
    todas.Open();
    ASSERT_TRUE(todas.Next());
    primera.reset();
    int leidas = 1;
    while (todas.Next())
        ++leidas;
    EXPECT_EQ(leidas, 200);
}

// A bulk read's statement is kept for the next one of the same text: that one starts with no value
// bound, sees the table's columns as they are now, and a kept statement never outlives the opening
// of the database it was prepared on.
TEST(Consulta, UnaLecturaGuardadaEmpiezaDeCero)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    Consulta::Ejecutar(con, QStringLiteral("CREATE TABLE prueba_reuso (k INTEGER)"));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO prueba_reuso (k) VALUES (1)"));
    const QString conValor = QStringLiteral("SELECT k, CAST(:x AS INTEGER) AS x FROM prueba_reuso");
    const QString todas = QStringLiteral("SELECT * FROM prueba_reuso");
    const auto leer = [&](const QString& texto, const std::vector<std::pair<QString, QVariant>>& valores) {
        Consulta q(con);
        q.Add(texto);
        for (const auto& [n, v] : valores)
            q.Bind(n, v);
        q.AbrirLectura();
        QStringList r;
        while (q.Next()) {
            QStringList f;
            for (int i = 0; i < q.Record().count(); ++i)
                f << q.Record().fieldName(i).toLower() + QStringLiteral("=")
                        + (q.Value(i).isNull() ? QStringLiteral("-") : q.Value(i).toString());
            r << f.join(u',');
        }
        return r.join(u';');
    };
    EXPECT_EQ(leer(conValor, {{QStringLiteral("x"), 5}}), QStringLiteral("k=1,x=5"));
    EXPECT_EQ(leer(conValor, {}), QStringLiteral("k=1,x=-"));

    EXPECT_EQ(leer(todas, {}), QStringLiteral("k=1"));
    Consulta::Ejecutar(con, QStringLiteral("ALTER TABLE prueba_reuso ADD COLUMN n INTEGER"));
    Consulta::Ejecutar(con, QStringLiteral("UPDATE prueba_reuso SET n = 2"));
    EXPECT_EQ(leer(todas, {}), QStringLiteral("k=1,n=2"));

    con.Cerrar();
    con.Abrir(base.cadena());
    EXPECT_EQ(leer(todas, {}), QStringLiteral("k=1,n=2"));
}
