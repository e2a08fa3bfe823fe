// Two sessions on one database acting on the same scenario: no transaction is
// open while a question waits, the second load finds the first one's work, and
// a scenario held by one session gives the other a message naming it.

#include "FixturaModulos.h"
#include "data/BloqueoEscenario.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Answers yes; before the first answer it runs `antes` (what another session does meanwhile).
struct InteraccionConPausa : InteraccionGuionada {
    std::function<void()> antes;
    bool Preguntar(const QString& texto, const QString& titulo = QString()) override
    {
        if (auto f = std::exchange(antes, nullptr))
            f();
        return InteraccionGuionada::Preguntar(texto, titulo);
    }
};

// A second session on the fixture's database.
struct OtraSesion {
    Conexion con;
    InteraccionConPausa ui;
    TDatos datos{con};
    ModulosEscenario modulos{con, datos, ui};
    explicit OtraSesion(const QString& cadena)
    {
        con.Abrir(cadena);
        ui.porDefecto = true;
        modulos.FijarUsuario(QStringLiteral("luis"));
        modulos.FijarEscenario(4, 1);
    }
};

const QString kTrafico = QStringLiteral("SELECT COUNT(*) FROM Trafico WHERE IdProyecto = 4 AND IdEscenario = 1");

} // namespace

TEST(ModulosConcurrencia, OtraSesionCargaMientrasUnaPreguntaEsperaYNadaSeDuplica)
{
    EntornoModulos e;
    // What one load alone gives.
    ASSERT_TRUE(e.modulos.Cargar("TR"));
    const int filas = e.contar(kTrafico);
    ASSERT_GT(filas, 0);
    ASSERT_TRUE(e.modulos.Descargar("TR"));
    ASSERT_EQ(e.contar(kTrafico), 0);
    e.limpiar();

    OtraSesion b(e.bd.cadena());
    // While b's first question is open, this session loads the module and commits.
    b.ui.antes = [&] { EXPECT_TRUE(e.modulos.Cargar("TR")); };
    EXPECT_TRUE(b.modulos.Cargar("TR"));
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_TRUE(b.ui.errores.isEmpty()) << b.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(e.contar(kTrafico), filas);
    EXPECT_EQ(e.modulos.EstadoCargue("TR"), 3);
    EXPECT_TRUE(b.ui.avisos.contains(QStringLiteral("El Modulo de Tráfico, ya fue Cargado.")))
        << b.ui.avisos.join(u'\n').toStdString();
}

TEST(ModulosConcurrencia, UnEscenarioOcupadoDaUnMensajeConElEscenarioYSuTitular)
{
    EntornoModulos e;
    OtraSesion b(e.bd.cadena());
    {
        Transaccion tx(e.con());
        BloquearEscenario(e.con(), {4, 1, QStringLiteral("Base"), QStringLiteral("Clonar Modulos"), "ana"});
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_FALSE(b.modulos.Cargar("TR"));
        EXPECT_GE(reloj.elapsed(), 4000) << "waits a while first";
        ASSERT_EQ(b.ui.errores.size(), 1);
        const QString m = b.ui.errores.first();
        EXPECT_TRUE(
            m.startsWith(QStringLiteral("No se puede Cargar Modulos: el Escenario \"Base\" (Proyecto 4) está ocupado")))
            << m.toStdString();
        if (EnPostgres())
            EXPECT_TRUE(m.contains(QStringLiteral("Clonar Modulos de ana"))) << m.toStdString();
        else
            EXPECT_TRUE(m.contains(QStringLiteral("otra sesión"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("no se cambió nada"))) << m.toStdString();
    }
    EXPECT_EQ(e.contar(kTrafico), 0);
    EXPECT_EQ(e.modulos.EstadoCargue("TR"), 0);
    // Once the holder is done, the same load goes through.
    b.ui.errores.clear();
    EXPECT_TRUE(b.modulos.Cargar("TR"));
    EXPECT_GT(e.contar(kTrafico), 0);
    EXPECT_EQ(e.modulos.EstadoCargue("TR"), 3);
}

// SQLite: a write that waited its 5 s for another session says so, and leaves nothing behind.
TEST(ModulosConcurrencia, UnaEscrituraQueEsperaDemasiadoLoDiceYNoDejaNada)
{
    if (EnPostgres())
        GTEST_SKIP() << "PostgreSQL espera al otro escritor";
    EntornoModulos e;
    OtraSesion b(e.bd.cadena());
    {
        Transaccion tx(e.con());
        Consulta::Ejecutar(e.con(), QStringLiteral("UPDATE Escenarios SET Nombre = 'Otro' WHERE IdProyecto = 4"));
        try {
            Transaccion tb(b.con);
            Consulta::Ejecutar(b.con, QStringLiteral("UPDATE Escenarios SET Nombre = 'Mio' WHERE IdProyecto = 4"));
            tb.Commit();
            ADD_FAILURE() << "escribió sin esperar";
        } catch (const ErrorUsuario& err) {
            EXPECT_TRUE(
                err.mensaje().startsWith(QStringLiteral("No se pudo escribir en la base de datos: otra sesión")))
                << err.texto().toStdString();
            EXPECT_TRUE(err.mensaje().contains(QStringLiteral("no se cambió nada"))) << err.texto().toStdString();
        }
        tx.Commit();
    }
    EXPECT_EQ(e.filas("SELECT Nombre FROM Escenarios WHERE IdProyecto = 4"), QStringList{"Otro"});
}
