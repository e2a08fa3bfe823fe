#include "BaseDatosPrueba.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace peln;

namespace {

// The message of a refused opening, or an empty text when it opened.
QString abrir(Conexion& c, const QString& cadena)
{
    try {
        c.Abrir(cadena);
        return {};
    } catch (const ErrorUsuario& e) {
        return e.mensaje();
    }
}

QStringList archivos(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

TEST(Conexion, UnArchivoNuevoSeCreaConElEsquema)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("nuevo.db"));
    Conexion c;
    ASSERT_EQ(abrir(c, QStringLiteral("sqlite:") + ruta), QString());
    EXPECT_TRUE(c.Abierta());
    EXPECT_EQ(c.Cadena(), QStringLiteral("sqlite:") + ruta);
    EXPECT_EQ(Consulta::Valor(c, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(Consulta::Valor(c, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    c.Cerrar();
    // Reopening the same file keeps it.
    Conexion d;
    ASSERT_EQ(abrir(d, ruta), QString());
    EXPECT_EQ(Consulta::Valor(d, QStringLiteral("SELECT COUNT(*) FROM Modulos")).toInt(), 9);
}

TEST(Conexion, EntradasMalasDanUnMensajeYNoEscribenNada)
{
    QTemporaryDir dir;
    const QString carpeta = dir.path();

    QFile texto(dir.filePath(QStringLiteral("texto.db")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("esto no es una base de datos\n");
    texto.close();

    const QString ajena = dir.filePath(QStringLiteral("ajena.db"));
    {
        sqlite3* s = nullptr;
        ASSERT_EQ(sqlite3_open(ajena.toUtf8().constData(), &s), SQLITE_OK);
        sqlite3_exec(s, "CREATE TABLE clientes (id INTEGER, nombre TEXT); INSERT INTO clientes VALUES (1,'a');",
            nullptr, nullptr, nullptr);
        sqlite3_close(s);
    }
    const QString soloLectura = dir.filePath(QStringLiteral("solo.db"));
    {
        Conexion c;
        ASSERT_EQ(abrir(c, soloLectura), QString());
    }
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QStringList antes = archivos(carpeta);
    const auto contenido = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray ajenaAntes = contenido(ajena);

    struct Caso {
        QString cadena;
        QString mensaje;
    } casos[] = {
        {QStringLiteral("sqlite:") + carpeta + QStringLiteral("/no/existe/modelo.db"),
            QStringLiteral("No existe la carpeta")},
        {texto.fileName(), QStringLiteral("no es una base de datos del modelo")},
        {ajena, QStringLiteral("pertenece a otro programa")},
        {soloLectura, QStringLiteral("solo lectura")},
        {QStringLiteral("postgresql://nadie@127.0.0.1:1/modelo"), QStringLiteral("No se puede conectar")},
        {QStringLiteral("postgresql://"), QStringLiteral("no es válida")},
        {QStringLiteral("  "), QStringLiteral("vacía")},
    };
    for (const Caso& caso : casos) {
        Conexion c;
        const QString m = abrir(c, caso.cadena);
        EXPECT_TRUE(m.contains(caso.mensaje)) << caso.cadena.toStdString() << " -> " << m.toStdString();
        EXPECT_FALSE(c.Abierta());
    }
    EXPECT_EQ(archivos(carpeta), antes);
    // The foreign database was not touched: not even its journal mode (the header) changed.
    EXPECT_EQ(contenido(ajena), ajenaAntes);
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(ajena.toUtf8().constData(), &s), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT COUNT(*) FROM sqlite_master", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(s);
}

TEST(Conexion, LaCadenaNuncaMuestraLaContrasena)
{
    const CadenaConexion c = CadenaConexion::Parse(QStringLiteral("postgresql://ana:secreta@srv:6543/modelo?schema=x"));
    EXPECT_EQ(c.motor, Motor::PostgreSQL);
    EXPECT_EQ(c.servidor, QStringLiteral("srv"));
    EXPECT_EQ(c.puerto, 6543);
    EXPECT_EQ(c.base, QStringLiteral("modelo"));
    EXPECT_EQ(c.usuario, QStringLiteral("ana"));
    EXPECT_FALSE(c.SinContrasena().contains(QStringLiteral("secreta")));
    EXPECT_EQ(c.SinContrasena(), QStringLiteral("postgresql://ana@srv:6543/modelo?schema=x"));
    EXPECT_EQ(CadenaConexion::Parse(QStringLiteral("/tmp/a.db")).SinContrasena(), QStringLiteral("sqlite:/tmp/a.db"));
}

// The password a string carries is read for the connection and left out of the string kept; key-value
// strings other than libpq's are refused, without repeating the text in the message.
TEST(Conexion, LasContrasenasDeCadaFormaDeCadenaSeLeenYNoSeGuardan)
{
    const struct {
        const char* cadena;
        const char* contrasena; // nullptr: refused
        const char* sinContrasena;
    } casos[] = {
        {"host=srv port=6543 dbname=modelo user=ana password=secreto", "secreto", "postgresql://ana@srv:6543/modelo"},
        {"  HOST = srv dbname='mi modelo' password='se\\'cre to'  ", "se'cre to", "postgresql://srv:5432/mi modelo"},
        {"host=srv dbname=modelo", "", "postgresql://srv:5432/modelo"},
        {"postgresql://ana@srv:6543/modelo?password=secreto", "secreto", "postgresql://ana@srv:6543/modelo"},
        {"postgres://ana@srv/modelo?schema=x&password=se%20creto", "se creto",
            "postgresql://ana@srv:5432/modelo?schema=x"},
        {"postgresql://ana:secreto@srv/modelo?password=otra", "secreto", "postgresql://ana@srv:5432/modelo"},
        {"/tmp/a=b.db", "", "sqlite:/tmp/a=b.db"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\modelo.mdb;Jet OLEDB:Database Password=secreto", nullptr,
            nullptr},
        {"Provider=MSDASQL;Password=secreto", nullptr, nullptr},
        {"Data Source=modelo.db;Password=secreto", nullptr, nullptr},
        {"DSN=modelo;UID=ana;PWD=secreto", nullptr, nullptr},
        {"host=srv dbname=modelo password=secreto sslmode=require connect_timeout=3", "secreto",
            "postgresql://srv:5432/modelo?sslmode=require&connect_timeout=3"},
        {"postgresql://ana@srv/modelo?sslmode=verify-full&sslrootcert=/etc/ca%20raiz.pem", "",
            "postgresql://ana@srv:5432/modelo?sslmode=verify-full&sslrootcert=%2Fetc%2Fca%20raiz.pem"},
        {"host=srv dbname=modelo sslpassword=secreto", nullptr, nullptr},
        {"postgresql://ana@srv/modelo?sslpassword=secreto", nullptr, nullptr},
        {"postgresql://ana@srv/modelo?sslmode=require&SSLPASSWORD=secreto", nullptr, nullptr},
        {"postgresql://ana@srv/modelo?password%3Dsecreto", nullptr, nullptr},
        {"postgresql://ana@srv/modelo?secreto", nullptr, nullptr},
        {"host=srv dbname=modelo options='-c a=b;c' password=secreto", nullptr, nullptr},
        {"\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=m.mdb;Jet OLEDB:Database Password=secreto\"", nullptr,
            nullptr},
        {"{Data Source=modelo.db;Pwd=secreto}", nullptr, nullptr},
        {"ana:secreto@srv", nullptr, nullptr},
        {"ana:secreto@srv:5432/modelo", nullptr, nullptr},
        {"postgresql:/ana:secreto@srv/modelo", nullptr, nullptr},
        {"postgres:ana:secreto@srv/modelo", nullptr, nullptr},
        {"/tmp/modelo;pwd=secreto.db", nullptr, nullptr},
        {"host=srv dbname=modelo password='secreto", nullptr, nullptr},
        {"dbname=modelo password=secreto", nullptr, nullptr},
        {"host=srv dbname=modelo port=uno password=secreto", nullptr, nullptr},
        {"sqlite:password=secreto", nullptr, nullptr},
        {"ana@srv:secreto", nullptr, nullptr},
        {"ana/secreto@servicio", nullptr, nullptr},
        {"sqlite:/tmp/ana@srv:secreto", nullptr, nullptr},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.cadena);
        if (c.contrasena == nullptr) {
            try {
                CadenaConexion::Parse(texto);
                ADD_FAILURE() << "aceptada: " << c.cadena;
            } catch (const ErrorUsuario& e) {
                EXPECT_FALSE(e.texto().contains(QStringLiteral("secreto"))) << c.cadena;
                EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("La cadena de conexión"))) << c.cadena;
            }
            continue;
        }
        const CadenaConexion p = CadenaConexion::Parse(texto);
        EXPECT_EQ(p.contrasena, QString::fromUtf8(c.contrasena)) << c.cadena;
        EXPECT_EQ(p.SinContrasena(), QString::fromUtf8(c.sinContrasena)) << c.cadena;
    }
}

TEST(Conexion, ContrasenaDeInstalacionSoloDesdeUnArchivoPrivado)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("clave"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("s3creta\n");
    f.close();
    qunsetenv("PELN_DB_PASSWORD");
    qputenv("PELN_DB_PASSWORD_FILE", ruta.toUtf8());
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Conexion::ContrasenaInstalacion(), QStringLiteral("s3creta"));
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(Conexion::ContrasenaInstalacion(), ErrorUsuario);
    qunsetenv("PELN_DB_PASSWORD_FILE");
}

// A guard undone only whole (a model run): the guards nested in it write straight into it, one of
// them undone makes its commit refuse and leaves nothing of it, a guard around it keeps its own, and
// a nested one that asks for its own savepoint is undone alone.
TEST(Conexion, UnaTransaccionQueSoloSeDeshaceEnteraNoGuardaNadaSiUnaParteFalla)
{
    prueba::BaseDatosPrueba base;
    Conexion& con = base.con();
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM TamanosEmpr"));
    const auto poner = [&](int n) {
        Consulta::Ejecutar(con, QStringLiteral("INSERT INTO TamanosEmpr (CantAbonados, Tamano) VALUES (:n, 'X')"),
            {{QStringLiteral("n"), n}});
    };
    const auto hay = [&] {
        QStringList r;
        Consulta q(con);
        q.Add(QStringLiteral("SELECT CantAbonados FROM TamanosEmpr ORDER BY CantAbonados"));
        q.Open();
        while (q.Next())
            r << q.Value(0).toString();
        q.Close();
        return r.join(u',');
    };

    {
        Transaccion fuera(con);
        poner(1);
        {
            Transaccion entera(con);
            con.DeshacerSoloEntera();
            poner(2);
            {
                Transaccion parte(con);
                poner(3);
                parte.Commit();
            }
            {
                Transaccion parte(con);
                poner(4);
            } // undone: the whole guard goes with it
            EXPECT_EQ(hay(), QStringLiteral("1,2,3,4"));
            try {
                entera.Commit();
                ADD_FAILURE() << "la transacción con una parte deshecha se confirmó";
            } catch (const ErrorUsuario& e) {
                EXPECT_FALSE(e.texto().isEmpty());
            }
        }
        EXPECT_EQ(hay(), QStringLiteral("1"));
        // Past the guard, a nested one takes its savepoint again: undone, only its own row goes.
        {
            Transaccion parte(con);
            poner(5);
        }
        {
            Transaccion entera(con);
            con.DeshacerSoloEntera();
            {
                Transaccion parte(con);
                poner(6);
                parte.Commit();
            }
            {
                // One that takes its own savepoint is undone alone, and the whole one still commits.
                Transaccion propia(con, ModoTransaccion::Escritura, true);
                poner(7);
            }
            entera.Commit();
        }
        fuera.Commit();
    }
    EXPECT_EQ(hay(), QStringLiteral("1,6"));
    EXPECT_EQ(con.profundidadTransaccion(), 0);
}

// On a server the session's connection probes a silent peer, and the server looks at a client gone
// without closing (killed, asleep, cut off) within seconds, so its locks do not outlive it for hours.
TEST(Conexion, UnaSesionDelServidorSeVigilaDeAmbosLados)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo PostgreSQL";
    prueba::BaseDatosPrueba bd;
    const auto valor = [&](const char* ajuste) {
        return Consulta::Valor(bd.con(), QStringLiteral("SELECT current_setting(:a)"),
            {{QStringLiteral("a"), QString::fromLatin1(ajuste)}})
            .toString();
    };
    const bool tcp = Consulta::Valor(bd.con(), QStringLiteral("SELECT inet_client_addr() IS NOT NULL")).toBool();
    // Over a Unix socket the server reads these as 0.
    if (tcp) {
        EXPECT_EQ(valor("tcp_keepalives_idle"), QStringLiteral("10"));
        EXPECT_EQ(valor("tcp_keepalives_interval"), QStringLiteral("5"));
        EXPECT_EQ(valor("tcp_keepalives_count"), QStringLiteral("3"));
    }
    if (Consulta::Valor(bd.con(), QStringLiteral("SELECT current_setting('server_version_num')")).toInt() >= 140000) {
        EXPECT_EQ(valor("client_connection_check_interval"), QStringLiteral("2s"));
    }
}
