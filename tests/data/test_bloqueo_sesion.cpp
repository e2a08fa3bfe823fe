// Locks that outlive a transaction, on both engines: two sessions asking for one lock, a lock
// checked inside a transaction, and a lock whose holder's process was killed.

#include "BaseDatosPrueba.h"
#include "BloqueoEnOtroProceso.h"
#include "data/BloqueoSesion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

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
