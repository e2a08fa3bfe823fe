#include "BaseDatosPrueba.h"
#include "FalloInyectado.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EscrituraMasiva.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

const QStringList kColumnas = {"Id", "Entero", "Real", "Moneda", "Texto", "Logico"};

void CrearTabla(Conexion& con, const QString& nombre)
{
    const Dialecto& d = con.dialecto();
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Entero %2, Real %3, Moneda %4, Texto %5, Logico %6)")
            .arg(nombre, d.TipoColumna(Tipo::Entero, 0), d.TipoColumna(Tipo::Real, 0), d.TipoColumna(Tipo::Moneda, 0),
                d.TipoColumna(Tipo::Texto, 50), d.TipoColumna(Tipo::Logico, 0)));
}

// Every row of a table as text, null marked, in key order.
QStringList Filas(Conexion& con, const QString& tabla)
{
    Consulta q(con);
    q.Add(QStringLiteral("SELECT %1 FROM %2 ORDER BY Id").arg(kColumnas.join(u','), tabla));
    q.Open();
    QStringList r;
    while (q.Next()) {
        QStringList f;
        for (int i = 0; i < kColumnas.size(); ++i)
            f << (q.Value(i).isNull() ? QStringLiteral("<nulo>") : q.Value(i).toString());
        r << f.join(u'|');
    }
    return r;
}

const QVariant kNulo;

// One column (a fixed name) of every row of a table (MasivaA unless told), in key order.
QStringList ValoresDe(Conexion& con, const char* columna, const char* tabla = "MasivaA")
{
    Consulta q(con);
    q.Add(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY Id").arg(QString::fromLatin1(columna), QString::fromLatin1(tabla)));
    q.Open();
    QStringList r;
    while (q.Next())
        r << q.Value(0).toString();
    return r;
}

QStringList Reales(Conexion& con)
{
    return ValoresDe(con, "Real");
}

// Table MasivaA with rows 1 to 5: Entero i, Real and Moneda 0, Texto "t<i>", Logico as `logico(i)`.
void CincoFilas(Conexion& con, bool (*logico)(int))
{
    CrearTabla(con, QStringLiteral("MasivaA"));
    FilasValores iniciales;
    for (int i = 1; i <= 5; ++i)
        iniciales.push_back({i, i, 0.0, 0.0, QStringLiteral("t%1").arg(i), logico(i)});
    EscrituraMasiva::Insertar(con, QStringLiteral("MasivaA"), kColumnas, iniciales);
}

// What the updates of MasivaA set, and the key they find rows by.
const QStringList kSet = {"Real", "Moneda"};
const QStringList kClave = {"Entero", "Texto"};

// Values of every kind the model writes, into columns of every type: numbers written as text, text
// with the characters a bulk format escapes, halves into an integer, -0, tiny and huge reals.
FilasValores Casos()
{
    return {
        {1, 7, 0.1, 2.00005, QStringLiteral("a\tb\nc\\d\re"), true},
        {2, 2.5, -0.0, 1234.56789, 1e-05, false},
        {3, -2.5, 1e300, 3, qlonglong(42), kNulo},
        {4, QStringLiteral("12"), QStringLiteral("3.25"), QStringLiteral("7"), QString(""), kNulo},
        {5, QString(), 1.0 / 3, 1.0 / 3, 1e20, true},
        {6, qlonglong(-9), 5.0, -0.00005, 1.0 / 3, kNulo},
        {7, 3.4999999999999996, 2.0, 0.125, QStringLiteral("ÁÉÍÓÚñ ¿?"), false},
    };
}

} // namespace

// Rows written in bulk read back exactly as the same values bound one row per statement.
TEST(EscrituraMasiva, InsertarGuardaLoMismoQueUnaInsercionEnlazada)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    // The rows written in one call into `masiva` and one a call into `unaAUna`; those of `masiva`.
    const auto escribir = [&](const QString& masiva, const QString& unaAUna, const FilasValores& filas) {
        CrearTabla(con, masiva);
        CrearTabla(con, unaAUna);
        Transaccion tx(con);
        EscrituraMasiva::Insertar(con, masiva, kColumnas, filas);
        for (const auto& f : filas)
            EscrituraMasiva::Insertar(con, unaAUna, kColumnas, {f});
        tx.Commit();
        return Filas(con, masiva);
    };
    const FilasValores filas = Casos();
    const QStringList a = escribir(QStringLiteral("MasivaA"), QStringLiteral("MasivaB"), filas);
    ASSERT_EQ(a.size(), static_cast<qsizetype>(filas.size()));
    EXPECT_EQ(a, Filas(con, QStringLiteral("MasivaB")));

    // The same rows bound through Qt, one statement each.
    CrearTabla(con, QStringLiteral("MasivaQt"));
    for (const auto& f : filas) {
        std::vector<std::pair<QString, QVariant>> valores;
        QStringList marcas;
        for (std::size_t c = 0; c < f.size(); ++c) {
            marcas << QStringLiteral(":c%1").arg(c);
            valores.emplace_back(QStringLiteral("c%1").arg(c), f[c]);
        }
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO MasivaQt (%1) VALUES (%2)").arg(kColumnas.join(u','), marcas.join(u',')),
            valores);
    }
    EXPECT_EQ(a, Filas(con, QStringLiteral("MasivaQt")));
    // On SQLite, the stored types and the text's bytes too, not only the values read back.
    if (!EnPostgres()) {
        const auto guardado = [&](const QString& tabla) {
            return Consulta::Valor(con,
                QStringLiteral("SELECT group_concat(t, ';') FROM (SELECT typeof(Entero) || typeof(Real) || "
                               "typeof(Moneda) || typeof(Texto) || typeof(Logico) || COALESCE(hex(Texto), '') AS t "
                               "FROM %1 ORDER BY Id)")
                    .arg(tabla))
                .toString();
        };
        EXPECT_EQ(guardado(QStringLiteral("MasivaA")), guardado(QStringLiteral("MasivaQt")));
    }

    // The writer flushes by batches and leaves nothing behind on Terminar().
    CrearTabla(con, QStringLiteral("MasivaC"));
    {
        Transaccion tx(con);
        EscrituraMasiva w(con, QStringLiteral("MasivaC"), kColumnas);
        for (const auto& f : filas)
            w.Agregar(f);
        w.Terminar();
        tx.Commit();
    }
    EXPECT_EQ(Filas(con, QStringLiteral("MasivaC")), a);

    // Enough rows for several full statements of many rows and some left over, in their order.
    FilasValores muchas;
    for (int k = 0; k < 123; ++k) {
        muchas.push_back(filas[static_cast<std::size_t>(k) % filas.size()]);
        muchas.back()[0] = k + 1;
    }
    const QStringList d = escribir(QStringLiteral("MasivaD"), QStringLiteral("MasivaE"), muchas);
    ASSERT_EQ(d.size(), 123);
    EXPECT_EQ(d, Filas(con, QStringLiteral("MasivaE")));

    // Long texts, many to a statement and some longer than the room the writer keeps for one, stay
    // whole and in their rows (the text column takes them only on SQLite).
    if (!EnPostgres()) {
        FilasValores largas;
        QStringList textos;
        for (int k = 0; k < 45; ++k) {
            textos << QString(k % 9 == 0 ? 20000 : 3000, QChar(u'a' + k % 26)) + QStringLiteral("ñ%1").arg(k);
            largas.push_back({k + 1, k, 0.5, 1.0, textos.back(), true});
        }
        const QStringList l = escribir(QStringLiteral("MasivaF"), QStringLiteral("MasivaG"), largas);
        ASSERT_EQ(l.size(), 45);
        for (int k = 0; k < 45; ++k)
            EXPECT_EQ(l[k].section(u'|', 4, 4), textos[k]) << k;
    }
}

// A refused row leaves nothing of the call, and the transaction can be rolled back cleanly.
TEST(EscrituraMasiva, UnaFilaRechazadaNoDejaNada)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    CrearTabla(con, QStringLiteral("MasivaA"));
    Transaccion tx(con);
    EXPECT_THROW(EscrituraMasiva::Insertar(con, QStringLiteral("MasivaA"), kColumnas,
                     {{1, 1, 1.0, 1.0, QStringLiteral("x"), true}, {1, 2, 2.0, 2.0, QStringLiteral("y"), false}}),
        ErrorUsuario);
    tx.Rollback();
    EXPECT_TRUE(Filas(con, QStringLiteral("MasivaA")).isEmpty());
    EscrituraMasiva::Insertar(con, QStringLiteral("MasivaA"), kColumnas,
        {{1, 1, 1.0, 1.0, QStringLiteral("x"), true}, {2, 2, 2.0, 2.0, QStringLiteral("y"), false}});
    EXPECT_EQ(Filas(con, QStringLiteral("MasivaA")).size(), 2);
}

// Updates by key: the same rows change as with one statement per row, later rows winning, keys
// compared without regard to case, the extra condition applied, and the count of a row-by-row run.
TEST(EscrituraMasiva, ActualizarComoUnaSentenciaPorFila)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    CincoFilas(con, [](int i) { return i % 2 == 1; });
    struct Caso {
        const char* nombre;
        FilasValores filas;
        int cambiadas; // as one UPDATE per row counts them
        QStringList reales; // Real of rows 1..5 afterwards
    };
    const Caso casos[] = {
        {"claves distintas", {{1.5, 2.0, 1, "t1"}, {2.5, 3.0, 2, "T2"}, {9.0, 9.0, 9, "t9"}}, 2,
            {"1.5", "2.5", "0", "0", "0"}},
        {"la misma clave dos veces con los mismos valores", {{4.25, 1.0, 4, "t4"}, {4.25, 1.0, 4, "T4"}}, 2,
            {"0", "0", "0", "4.25", "0"}},
        {"la última fila gana", {{1.0, 1.0, 3, "t3"}, {7.0, 1.0, 3, "t3"}, {0.5, 1.0, 5, "t5"}}, 3,
            {"0", "0", "7", "0", "0.5"}},
        {"clave entera dada como real", {{6.0, 1.0, 2.0, "t2"}, {8.0, 1.0, 1.0, "t1"}}, 2, {"8", "6", "0", "0", "0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Transaccion tx(con);
        Consulta::Ejecutar(con, QStringLiteral("UPDATE MasivaA SET Real = 0"));
        EXPECT_EQ(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), kSet, kClave, c.filas), c.cambiadas);
        EXPECT_EQ(Reales(con), c.reales);
        tx.Rollback();
    }

    // The extra condition, its value bound: only the odd rows (Logico true) change.
    Transaccion tx(con);
    FilasValores todas;
    for (int i = 1; i <= 5; ++i)
        todas.push_back({10.0 * i, 1.0, i, QStringLiteral("t%1").arg(i)});
    EXPECT_EQ(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), kSet, kClave, todas,
                  QStringLiteral("Logico = :logico"), {{QStringLiteral("logico"), true}}),
        3);
    EXPECT_EQ(Reales(con), QStringList({"10", "0", "30", "0", "50"}));
    tx.Commit();
}

// Texts of any character reach their rows whole, as new values and as keys: quotes, backslashes,
// commas, braces, spaces, the word NULL, letters beyond ASCII; a null stays a null.
TEST(EscrituraMasiva, ActualizarConTextosDeCualquierCaracter)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    CincoFilas(con, [](int) { return true; });
    const QStringList textos = {QStringLiteral("a\"b\\c"), QStringLiteral("{x, y}"), QStringLiteral(" NULL "),
        QStringLiteral("NULL"), QStringLiteral("ñandú\t\n")};
    Transaccion tx(con);
    FilasValores porId;
    for (int i = 1; i <= 5; ++i)
        porId.push_back({textos[i - 1], i == 3 ? kNulo : QVariant(1.25 * i), i});
    EXPECT_EQ(EscrituraMasiva::Actualizar(
                  con, QStringLiteral("MasivaA"), {QStringLiteral("Texto"), QStringLiteral("Moneda")}, {"Id"}, porId),
        5);
    EXPECT_EQ(ValoresDe(con, "Texto"), textos);
    EXPECT_EQ(Filas(con, QStringLiteral("MasivaA"))[2].section(u'|', 3, 3), QStringLiteral("<nulo>"));

    // The same texts as the key the rows are found by.
    FilasValores porTexto;
    for (int i = 1; i <= 5; ++i)
        porTexto.push_back({10.0 * i, textos[i - 1]});
    EXPECT_EQ(EscrituraMasiva::Actualizar(
                  con, QStringLiteral("MasivaA"), {QStringLiteral("Real")}, {QStringLiteral("Texto")}, porTexto),
        5);
    EXPECT_EQ(Reales(con), QStringList({"10", "20", "30", "40", "50"}));
    tx.Commit();
}

// Several updates of the same columns in one transaction, one of them refused and undone: each
// changes only its own rows, as if it were the only one, and a refused one leaves nothing behind.
TEST(EscrituraMasiva, ActualizacionesSeguidasNoSeMezclan)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    CincoFilas(con, [](int) { return true; });

    Transaccion tx(con);
    EXPECT_EQ(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), kSet, kClave,
                  {{1.5, 1.0, 1, "t1"}, {2.5, 1.0, 2, "t2"}, {3.5, 1.0, 3, "t3"}}),
        3);
    // The second call's rows alone: rows 1 to 3 keep what the first gave them.
    EXPECT_EQ(EscrituraMasiva::Actualizar(
                  con, QStringLiteral("MasivaA"), kSet, kClave, {{4.5, 2.0, 4, "t4"}, {9.0, 9.0, 9, "t9"}}),
        1);
    EXPECT_EQ(Reales(con), QStringList({"1.5", "2.5", "3.5", "4.5", "0"}));
    // A refused update (a key taken twice) is undone with its savepoint.
    {
        Transaccion interna(con);
        EXPECT_THROW(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), {QStringLiteral("Id")},
                         {QStringLiteral("Texto")}, {{1, "t2"}, {1, "t3"}}),
            ErrorUsuario);
        interna.Rollback();
    }
    // The same columns again, and a third call: none carries rows of the earlier ones.
    EXPECT_EQ(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), {QStringLiteral("Id")},
                  {QStringLiteral("Texto")}, {{15, "t5"}, {16, "t9"}}),
        1);
    EXPECT_EQ(EscrituraMasiva::Actualizar(
                  con, QStringLiteral("MasivaA"), kSet, kClave, {{7.0, 1.0, 1, "t1"}, {8.0, 1.0, 1, "t9"}}),
        1);
    tx.Commit();
    EXPECT_EQ(Reales(con), QStringList({"7", "2.5", "3.5", "4.5", "0"}));
    EXPECT_EQ(ValoresDe(con, "Id"), QStringList({"1", "2", "3", "4", "15"}));
}

// The extra condition holds for every row of a call, whatever the rows bind after it: a text, a
// number, and a text longer than the room the rows' own texts are copied into.
TEST(EscrituraMasiva, LaCondicionValeParaCadaFila)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    CincoFilas(con, [](int) { return true; });
    struct Caso {
        const char* nombre;
        const char* condicion;
        QVariant valor;
    };
    const Caso casos[] = {
        // As long as the rows' keys: the bytes a key would overwrite read as that key.
        {"texto", "Texto <> :c", QStringLiteral("zz")},
        {"entero", "Entero >= :c", 1},
        {"texto de más de 16 KB", "Texto < :c", QStringLiteral("u") + QString(20000, u'a')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Transaccion tx(con);
        FilasValores filas;
        for (int i = 1; i <= 5; ++i)
            filas.push_back({1.5 * i, 1.0, i, QStringLiteral("t%1").arg(i)});
        EXPECT_EQ(EscrituraMasiva::Actualizar(con, QStringLiteral("MasivaA"), kSet, kClave, filas,
                      QString::fromLatin1(c.condicion), {{QStringLiteral("c"), c.valor}}),
            5);
        EXPECT_EQ(Reales(con), QStringList({"1.5", "3", "4.5", "6", "7.5"}));
        tx.Rollback();
    }
}

namespace {

// MasivaR: a unique code, a code that must be given, a quantity that must not be negative; one row
// of code "repetido" stored already.
void TablaConReglas(Conexion& con)
{
    const Dialecto& d = con.dialecto();
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TABLE MasivaR (Id INTEGER PRIMARY KEY, Codigo %1 NOT NULL UNIQUE, Cantidad %2, "
                       "CONSTRAINT cantidad_positiva CHECK (Cantidad >= 0))")
            .arg(d.TipoColumna(Tipo::Texto, 20), d.TipoColumna(Tipo::Entero, 0)));
    EscrituraMasiva::Insertar(
        con, QStringLiteral("MasivaR"), {"Id", "Codigo", "Cantidad"}, {{1000, QStringLiteral("repetido"), 1}});
}

// The Ids stored in MasivaR besides the row there before, in order.
QList<int> IdsGuardados(Conexion& con)
{
    QList<int> r;
    for (const QString& id : ValoresDe(con, "Id", "MasivaR"))
        if (id.toInt() != 1000)
            r << id.toInt();
    return r;
}

} // namespace

// With a refusal callback, a row the engine refuses is told once, with the engine's words, and
// every other row of the batch is stored, wherever the bad row falls: in a statement of many rows
// or among the rows that go alone, first or last. Rows given as variants and as typed values alike.
TEST(EscrituraMasiva, UnaFilaRechazadaSeAvisaSolaYLasDemasSeGuardan)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    TablaConReglas(con);
    constexpr int kFilas = 40; // more than one statement of many rows holds
    enum Falla { Repetida, SinCodigo, Negativa };
    struct Malo {
        int fila;
        Falla falla;
    };
    struct Caso {
        const char* nombre;
        std::vector<Malo> malas;
    };
    const Caso casos[] = {
        {"clave repetida, primera", {{0, Repetida}}},
        {"clave repetida, en medio", {{17, Repetida}}},
        {"clave repetida, última", {{kFilas - 1, Repetida}}},
        {"sin código, primera", {{0, SinCodigo}}},
        {"sin código, en medio", {{20, SinCodigo}}},
        {"sin código, última", {{kFilas - 1, SinCodigo}}},
        {"negativa, primera", {{0, Negativa}}},
        {"negativa, en medio", {{31, Negativa}}},
        {"negativa, última", {{kFilas - 1, Negativa}}},
        {"dos en el orden dado", {{5, Negativa}, {36, Repetida}}},
    };
    // What each engine says of each rule, in its own words.
    const auto dice = [](Falla f) {
        if (EnPostgres())
            return f == Repetida ? QStringLiteral("duplicate key value violates unique constraint")
                : f == SinCodigo ? QStringLiteral("violates not-null constraint")
                                 : QStringLiteral("violates check constraint \"cantidad_positiva\"");
        return f == Repetida ? QStringLiteral("UNIQUE constraint failed: MasivaR.Codigo")
            : f == SinCodigo ? QStringLiteral("NOT NULL constraint failed: MasivaR.Codigo")
                             : QStringLiteral("CHECK constraint failed: cantidad_positiva");
    };
    const QStringList columnas = {"Id", "Codigo", "Cantidad"};
    for (const bool tipados : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (tipados ? " (valores tipados)" : " (variantes)"));
            std::vector<std::pair<std::size_t, QString>> avisos;
            Transaccion tx(con);
            EscrituraMasiva w(con, QStringLiteral("MasivaR"), columnas,
                [&](std::size_t fila, const QString& motivo) { avisos.emplace_back(fila, motivo); });
            QList<int> esperadas;
            std::vector<QString> codigos(kFilas);
            for (int i = 0; i < kFilas; ++i) {
                codigos[std::size_t(i)] = QStringLiteral("c%1").arg(i);
                QVariant codigo = codigos[std::size_t(i)];
                int cantidad = i;
                const auto mala
                    = std::find_if(c.malas.begin(), c.malas.end(), [&](const Malo& m) { return m.fila == i; });
                if (mala == c.malas.end())
                    esperadas << i;
                else if (mala->falla == Repetida)
                    codigo = codigos[std::size_t(i)] = QStringLiteral("repetido");
                else if (mala->falla == SinCodigo)
                    codigo = QVariant();
                else
                    cantidad = -i - 1;
                if (!tipados) {
                    w.Agregar({i, codigo, cantidad});
                    continue;
                }
                ValorFila v[3];
                v[0].clase = v[2].clase = ValorFila::Entero;
                v[0].entero = i;
                v[2].entero = cantidad;
                if (!codigo.isNull())
                    v[1].PonerTexto(codigos[std::size_t(i)], true);
                w.Agregar(v);
            }
            w.Terminar();
            tx.Commit();
            EXPECT_EQ(IdsGuardados(con), esperadas);
            EXPECT_EQ(w.guardadas(), esperadas.size());
            ASSERT_EQ(avisos.size(), c.malas.size());
            for (std::size_t k = 0; k < c.malas.size(); ++k) {
                EXPECT_EQ(avisos[k].first, std::size_t(c.malas[k].fila));
                EXPECT_TRUE(avisos[k].second.contains(dice(c.malas[k].falla))) << avisos[k].second.toStdString();
                EXPECT_FALSE(avisos[k].second.contains(u'\n')) << avisos[k].second.toStdString();
                EXPECT_FALSE(avisos[k].second.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive));
            }
            Consulta::Ejecutar(con, QStringLiteral("DELETE FROM MasivaR WHERE Id < 1000"));
        }
    }
}

// Without a callback the refused row throws, wherever it falls, and the caller's rollback leaves
// nothing of the batch; the writer's next rows go on a clean transaction.
TEST(EscrituraMasiva, SinAvisoUnaFilaRechazadaLanzaYNadaQueda)
{
    BaseDatosPrueba base;
    Conexion& con = base.con();
    TablaConReglas(con);
    const QStringList columnas = {"Id", "Codigo", "Cantidad"};
    for (const int mala : {0, 17, 39}) {
        SCOPED_TRACE(mala);
        {
            Transaccion tx(con);
            EXPECT_THROW(
                {
                    EscrituraMasiva w(con, QStringLiteral("MasivaR"), columnas);
                    for (int i = 0; i < 40; ++i)
                        w.Agregar({i, QStringLiteral("c%1").arg(i), i == mala ? -1 : i});
                    w.Terminar();
                },
                ErrorUsuario);
        }
        EXPECT_TRUE(IdsGuardados(con).isEmpty());
    }
    Transaccion tx(con);
    EscrituraMasiva w(con, QStringLiteral("MasivaR"), columnas);
    for (int i = 0; i < 40; ++i)
        w.Agregar({i, QStringLiteral("c%1").arg(i), i});
    w.Terminar();
    tx.Commit();
    EXPECT_EQ(IdsGuardados(con).size(), 40);
}

// A failure of the database and not of a row (the disk full, the right to insert taken away, the
// connection lost) between two batches stops the writer even with a refusal callback: no row is
// told as refused, the error says why in Spanish without the engine's words or the statement, and
// the rollback leaves nothing of the rows written before it.
TEST(EscrituraMasiva, UnFalloDeLaBaseNoEsUnaFilaRechazadaYDetieneLaEscritura)
{
    for (const FalloBase fallo : FallosDelMotor()) {
        SCOPED_TRACE(NombreFallo(fallo));
        BaseDatosPrueba base;
        TablaConReglas(base.con());
        std::vector<std::size_t> rechazadas;
        QString mensaje, detalle;
        {
            Conexion carga;
            carga.Abrir(base.cadena());
            InyectorFallo inyector(base, carga, QStringLiteral("MasivaR"), fallo);
            try {
                Transaccion tx(carga);
                EscrituraMasiva w(carga, QStringLiteral("MasivaR"), {"Id", "Codigo", "Cantidad"},
                    [&](std::size_t fila, const QString&) { rechazadas.push_back(fila); });
                int id = 0;
                const auto filas = [&](int n) {
                    for (int i = 0; i < n; ++i, ++id)
                        w.Agregar({id, QStringLiteral("c%1").arg(id, 12, 10, QLatin1Char('0')), id});
                };
                filas(300);
                w.Terminar();
                inyector.Inyectar();
                filas(5000);
                w.Terminar();
                tx.Commit();
                ADD_FAILURE() << "se guardó sin error";
            } catch (const ErrorUsuario& e) {
                mensaje = e.mensaje();
                detalle = e.detalle();
            }
        }
        EXPECT_TRUE(rechazadas.empty()) << rechazadas.size() << " filas contadas como rechazadas";
        EXPECT_TRUE(mensaje.contains(MotivoFallo(fallo))) << mensaje.toStdString();
        EXPECT_TRUE(detalle.isEmpty()) << detalle.toStdString();
        SinPalabrasDelMotor(mensaje + detalle);
        EXPECT_TRUE(IdsGuardados(base.con()).isEmpty());
    }
}
