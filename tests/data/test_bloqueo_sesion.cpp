// Locks that outlive a transaction, on both engines: two sessions asking for one lock, a lock
// checked inside a transaction, and a lock whose holder's process was killed.

#include "BaseDatosPrueba.h"
#include "BloqueoEnOtroProceso.h"
#include "data/BloqueoSesion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace peln;
using namespace peln::prueba;

namespace {

using Modo = BloqueoSesion::Modo;

const QString kNombre = QStringLiteral("cargue:GH1:7");

int Filas(Conexion& con, const QString& nombre = kNombre)
{
    return Consulta::Valor(
        con, QStringLiteral("SELECT COUNT(*) FROM BloqueosSesion WHERE Nombre = :n"), {{QStringLiteral("n"), nombre}})
        .toInt();
}

} // namespace

// The child of BloqueoEnOtroProceso.
TEST(BloqueoHijo, TomaYEspera)
{
    if (!TomarBloqueoSiSoyHijo())
        GTEST_SKIP() << "solo como proceso hijo";
}

TEST(BloqueoSesion, DosSesionesPorElMismoBloqueo)
{
    struct Caso {
        const char* nombre;
        Modo primero, segundo;
        bool ocupado;
    };
    const Caso casos[] = {
        {"solo y solo", Modo::Exclusivo, Modo::Exclusivo, true},
        {"compartido y compartido", Modo::Compartido, Modo::Compartido, false},
        {"compartido, luego solo", Modo::Compartido, Modo::Exclusivo, true},
        {"solo, luego compartido", Modo::Exclusivo, Modo::Compartido, true},
    };
    BaseDatosPrueba bd;
    Conexion otra;
    otra.Abrir(bd.cadena());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto a = std::make_unique<BloqueoSesion>(bd.con(), kNombre, "ana", "Importar GH1", c.primero);
        ASSERT_FALSE(a->ocupado());
        {
            BloqueoSesion b(otra, kNombre, "luis", "Descargar", c.segundo);
            EXPECT_EQ(b.ocupado(), c.ocupado);
            if (c.ocupado) {
                const TitularBloqueo& t = b.titular();
                EXPECT_EQ(t.usuario, "ana");
                EXPECT_EQ(t.operacion, "Importar GH1");
                EXPECT_EQ(t.equipo, QSysInfo::machineHostName());
                EXPECT_LE(t.desde.secsTo(QDateTime::currentDateTime()), 60);
                EXPECT_TRUE(t.Texto().startsWith(QStringLiteral("ana (Importar GH1; equipo ")))
                    << t.Texto().toStdString();
                EXPECT_EQ(Filas(bd.con()), 1);
            } else {
                EXPECT_EQ(Filas(bd.con()), 2) << "each holder is named";
            }
        }
        // Once the first lets it go, the second takes it; nothing is left behind.
        a.reset();
        {
            BloqueoSesion b(otra, kNombre, "luis", "Descargar", c.segundo);
            EXPECT_FALSE(b.ocupado());
        }
        EXPECT_EQ(Filas(bd.con()), 0);
    }
}

// An unload or a deletion checks inside its own transaction: refused beside a holder of another
// session, taken once it is gone, and held to the end of that transaction.
TEST(BloqueoSesion, DentroDeUnaTransaccionHastaSuFin)
{
    BaseDatosPrueba bd;
    Conexion otra;
    otra.Abrir(bd.cadena());
    {
        BloqueoSesion carga(bd.con(), kNombre, "ana", "Cargar Modulos", Modo::Compartido);
        Transaccion t(otra);
        BloqueoSesion borrar(otra, kNombre, "luis", "Borrar la Versión", Modo::Exclusivo);
        EXPECT_TRUE(borrar.ocupado());
        EXPECT_EQ(borrar.titular().usuario, "ana");
    }
    Transaccion t(otra);
    BloqueoSesion borrar(otra, kNombre, "luis", "Borrar la Versión", Modo::Exclusivo);
    EXPECT_FALSE(borrar.ocupado());
    EXPECT_EQ(Filas(otra), 0) << "a lock of one transaction writes no row";
    if (EnPostgres()) {
        // Meanwhile another session is refused, with the holder's announcement.
        BloqueoSesion carga(bd.con(), kNombre, "ana", "Cargar Modulos", Modo::Compartido);
        EXPECT_TRUE(carga.ocupado());
        EXPECT_EQ(carga.titular().usuario, "luis");
        EXPECT_EQ(carga.titular().operacion, "Borrar la Versión");
    }
    t.Commit();
    BloqueoSesion carga(bd.con(), kNombre, "ana", "Cargar Modulos", Modo::Compartido);
    EXPECT_FALSE(carga.ocupado());
}

// A program killed while it holds the lock leaves its row behind: the next session sees that its
// process is gone, takes the lock over and removes the row.
TEST(BloqueoSesion, ElDeUnProcesoTerminadoSeToma)
{
    BaseDatosPrueba bd;
    BloqueoEnOtroProceso hijo(bd.cadena(), kNombre, "pedro", "Importar GH1");
    {
        BloqueoSesion b(bd.con(), kNombre, "ana", "Importar GH1", Modo::Exclusivo);
        ASSERT_TRUE(b.ocupado()) << "alive, it holds it";
        EXPECT_EQ(b.titular().usuario, "pedro");
    }
    hijo.Matar();
    EXPECT_EQ(Filas(bd.con()), 1) << "the killed program deleted nothing";
    // The server notices a client gone as soon as its connection closes; a moment at most.
    std::unique_ptr<BloqueoSesion> b;
    QElapsedTimer reloj;
    reloj.start();
    do {
        b.reset();
        b = std::make_unique<BloqueoSesion>(bd.con(), kNombre, "ana", "Importar GH1", Modo::Exclusivo);
        if (b->ocupado())
            QThread::msleep(100);
    } while (b->ocupado() && reloj.elapsed() < 10000);
    ASSERT_FALSE(b->ocupado());
    // The dead holder's row is gone; the new one names this session.
    EXPECT_EQ(Filas(bd.con()), 1);
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT Usuario FROM BloqueosSesion WHERE Nombre = :n"),
                  {{QStringLiteral("n"), kNombre}})
                  .toString(),
        "ana");
    Conexion otra;
    otra.Abrir(bd.cadena());
    EXPECT_TRUE(BloqueoSesion(otra, kNombre, "luis", "Importar GH1").ocupado());
}

// The child of the team's lock file test: another user of the machine, run under the uid and group
// its environment names. It takes the lock under umask 022, lets it go, and says what happened.
TEST(BloqueoHijoUsuario, TomaYSuelta)
{
    const QString cadena = qEnvironmentVariable("PELN_PRUEBA_USUARIO_CADENA");
    if (cadena.isEmpty())
        GTEST_SKIP() << "solo como proceso hijo";
    ::umask(022);
    try {
        Conexion con;
        con.Abrir(cadena);
        BloqueoSesion b(con, kNombre, qEnvironmentVariable("PELN_PRUEBA_USUARIO_NOMBRE"), "Importar GH1");
        std::fputs(b.ocupado() ? "ocupado\n" : "tomado\n", stdout);
    } catch (const ErrorUsuario& e) {
        std::fputs(("error: " + e.mensaje().toStdString() + "\n").c_str(), stdout);
    }
    std::fflush(stdout);
}

namespace {

// What the child said, run as `uid` of the group `gid`.
QString ComoUsuario(const QString& cadena, uid_t uid, gid_t gid, const QString& nombre)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELN_PRUEBA_USUARIO_CADENA"), cadena);
    env.insert(QStringLiteral("PELN_PRUEBA_USUARIO_NOMBRE"), nombre);
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid), QStringLiteral("--clear-groups"),
            QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=BloqueoHijoUsuario.*")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("no terminó");
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (l == u"tomado" || l == u"ocupado" || l.startsWith(QStringLiteral("error: ")))
            return l;
    return QStringLiteral("sin respuesta");
}

} // namespace

// A team's folder: a group folder that passes its group on, a database the group may write (0664), and
// analysts whose umask is 022. The lock file the first one makes takes the database's mode and group,
// so the next one locks too; one an earlier build left 0644 is refused naming its mode, and is given
// the database's mode by its owner's next use.
TEST(BloqueoSesion, ElArchivoDeBloqueosLoUsaTodoElGrupo)
{
    if (EnPostgres())
        GTEST_SKIP() << "el archivo de bloqueos es de SQLite";
    if (::geteuid() != 0)
        GTEST_SKIP() << "cambiar de usuario pide ser root";
    const uid_t ana = 54321, luis = 54322;
    const gid_t grupo = 54320;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString carpeta = dir.filePath(QStringLiteral("equipo"));
    ASSERT_TRUE(QDir().mkdir(carpeta));
    ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), 0, grupo), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 02775), 0);
    const QString base = carpeta + QStringLiteral("/modelo.db");
    const QString archivo = base + QStringLiteral("-bloqueos");
    {
        Conexion con;
        con.Abrir(base);
    }
    // The side files root's opening left would be root's own.
    QFile::remove(base + QStringLiteral("-wal"));
    QFile::remove(base + QStringLiteral("-shm"));
    ASSERT_EQ(::chown(QFile::encodeName(base).constData(), ana, grupo), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0664), 0);
    QFile::remove(archivo);
    const auto modo = [&](struct stat& st) { return ::stat(QFile::encodeName(archivo).constData(), &st) == 0; };

    struct Caso {
        const char* nombre;
        mode_t dejado; // 0: none left; else a file ana's earlier build left with this mode
    };
    for (const Caso& c : {Caso{"hecho por este programa", 0}, Caso{"dejado 0644 por una versión anterior", 0644}}) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(archivo);
        if (c.dejado) {
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_EQ(::chown(QFile::encodeName(archivo).constData(), ana, grupo), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), c.dejado), 0);
            const QString rechazo = ComoUsuario(base, luis, grupo, QStringLiteral("luis"));
            EXPECT_TRUE(rechazo.startsWith(QStringLiteral("error: No se puede escribir en el archivo de bloqueos")))
                << rechazo.toStdString();
            EXPECT_TRUE(rechazo.contains(QStringLiteral("sus permisos son 0644 (rw-r--r--)"))) << rechazo.toStdString();
            EXPECT_TRUE(rechazo.contains(QStringLiteral("0664 (rw-rw-r--)"))) << rechazo.toStdString();
        }
        EXPECT_EQ(ComoUsuario(base, ana, grupo, QStringLiteral("ana")), QStringLiteral("tomado"));
        struct stat st { };
        ASSERT_TRUE(modo(st));
        EXPECT_EQ(st.st_mode & 0777, 0664u);
        EXPECT_EQ(st.st_gid, grupo);
        EXPECT_EQ(st.st_uid, ana);
        EXPECT_EQ(ComoUsuario(base, luis, grupo, QStringLiteral("luis")), QStringLiteral("tomado"));
    }
}

// A lock file deleted, or replaced, while its lock is held frees nothing: the holder's row names the
// file its byte is locked in, and a taker that finds another file there takes the row for alive.
TEST(BloqueoSesion, UnArchivoDeBloqueosBorradoOCambiadoNoSueltaElBloqueo)
{
    if (EnPostgres())
        GTEST_SKIP() << "el archivo de bloqueos es de SQLite";
    for (const bool reemplazado : {false, true}) {
        SCOPED_TRACE(reemplazado ? "reemplazado" : "borrado");
        BaseDatosPrueba bd;
        const QString archivo = bd.con().db().databaseName() + QStringLiteral("-bloqueos");
        BloqueoEnOtroProceso hijo(bd.cadena(), kNombre, "pedro", "Importar GH1");
        ASSERT_TRUE(QFile::exists(archivo));
        ASSERT_TRUE(QFile::remove(archivo));
        if (reemplazado) {
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        {
            BloqueoSesion b(bd.con(), kNombre, "ana", "Importar GH1", Modo::Exclusivo);
            EXPECT_TRUE(b.ocupado());
            EXPECT_EQ(b.titular().usuario, "pedro");
        }
        // Its holder gone, on this machine: the row is known dead and the lock is taken.
        hijo.Matar();
        BloqueoSesion b(bd.con(), kNombre, "ana", "Importar GH1", Modo::Exclusivo);
        EXPECT_FALSE(b.ocupado());
        EXPECT_EQ(Filas(bd.con()), 1);
    }
}
