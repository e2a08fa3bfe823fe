// Two sessions on one database acting on the same scenario: no transaction is
// open while a question waits, the second load finds the first one's work, and
// a scenario held by one session gives the other a message naming it.

#include "FixturaModulos.h"
#include "data/BloqueosOperacion.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Transaccion.h"
#include "maintenance/VersionesImportadas.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Answers yes; before the first answer it runs `antes` (what another session does meanwhile), and
// before the first checklist `antesLista`.
struct InteraccionConPausa : InteraccionGuionada {
    std::function<void()> antes, antesLista;
    bool Preguntar(const QString& texto, const QString& titulo = QString()) override
    {
        if (auto f = std::exchange(antes, nullptr))
            f();
        return InteraccionGuionada::Preguntar(texto, titulo);
    }
    std::vector<bool> PreguntarVarias(const QString& texto, const QStringList& qs, const QString& titulo) override
    {
        if (auto f = std::exchange(antesLista, nullptr))
            f();
        return InteraccionGuionada::PreguntarVarias(texto, qs, titulo);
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
        OperacionBloqueada tx(
            e.con(), Bloqueos(QStringLiteral("Clonar Modulos"), QStringLiteral("ana")).Escenario(4, 1, "Base"));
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

// An unload of the version's imported data, or the version's deletion, while "Cargar Todos" of a
// scenario of that version waits on its checklist: refused naming the load, which then copies every
// module with its rows.
TEST(ModulosConcurrencia, DescargarOBorrarLaVersionDuranteCargarTodosSeRechaza)
{
    const QString centrales = QStringLiteral("SELECT COUNT(*) FROM Centrales WHERE IdProyecto = 4 AND IdEscenario = 1");
    for (const bool borrar : {false, true}) {
        SCOPED_TRACE(borrar ? "borrar" : "descargar");
        EntornoModulos e;
        OtraSesion b(e.bd.cadena());
        QString rechazo;
        b.ui.antesLista = [&] {
            InteraccionGuionada ui2;
            TMainData main{e.con()};
            TDBdata db{e.con()};
            TModulo modulo{db, main, ui2};
            modulo.UsuarioActual = QStringLiteral("ana");
            try {
                if (borrar) {
                    // The deletion itself, whatever the check before its question said.
                    db.qryVersiones.Open();
                    ASSERT_TRUE(db.qryVersiones.Locate(QStringLiteral("IdVersion"), 1));
                    db.qryVersiones.Delete();
                } else {
                    DescargarImportados(e.con(), {1, 1, QVariant(), QString(), QStringLiteral("ana")});
                }
            } catch (const ErrorUsuario& x) {
                rechazo = x.mensaje();
            }
        };
        EXPECT_TRUE(b.modulos.CargarTodos());
        const QString operacion
            = borrar ? QStringLiteral("Borrar la Versión") : QStringLiteral("Descargar los Datos Importados");
        EXPECT_TRUE(
            rechazo.startsWith(QStringLiteral("No se puede %1: la Versión 1 está en uso por luis (Cargar Modulos "
                                              "del Escenario Base (Proyecto 4); equipo ")
                                   .arg(operacion)))
            << rechazo.toStdString();
        EXPECT_TRUE(rechazo.endsWith(QStringLiteral("Intente de nuevo cuando termine; no se cambió nada.")))
            << rechazo.toStdString();
        EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM Versiones WHERE IdVersion = 1")), 1);
        EXPECT_GT(e.contar(QStringLiteral("SELECT COUNT(*) FROM CXH1 WHERE IdVersion = 1")), 0);
        EXPECT_GT(e.contar(centrales), 0);
        EXPECT_GT(e.contar(kTrafico), 0);
        EXPECT_EQ(e.modulos.EstadoCargue("CX"), 1);
        EXPECT_EQ(e.modulos.EstadoCargue("TR"), 3);
    }
}

// A module's source that lost its rows between the checklist and the copies (however they went) is
// not marked loaded: the closing notice names it instead of its success.
TEST(ModulosConcurrencia, UnModuloSinFilasParaCopiarNoQuedaCargadoYSeNombra)
{
    EntornoModulos e;
    OtraSesion b(e.bd.cadena());
    b.ui.antesLista = [&] { Consulta::Ejecutar(e.con(), QStringLiteral("DELETE FROM CXH1 WHERE IdVersion = 1")); };
    EXPECT_TRUE(b.modulos.CargarTodos());
    EXPECT_EQ(e.modulos.EstadoCargue("CX"), 0);
    EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM Centrales WHERE IdProyecto = 4 AND IdEscenario = 1")), 0);
    const QString avisos = b.ui.avisos.join(u'\n');
    EXPECT_TRUE(avisos.contains(QStringLiteral("No Existen Datos para Cargar.\r\nRealice Primero Cargue de Fuentes "
                                               "Externas.\r\nSin Datos: Conmutación.")))
        << avisos.toStdString();
    EXPECT_FALSE(avisos.contains(QStringLiteral("El Modulo de Conmutación fué Satisfactoriamente Cargado.")))
        << avisos.toStdString();
    // The others are loaded as usual.
    EXPECT_TRUE(avisos.contains(QStringLiteral("El Modulo de Tráfico fué Satisfactoriamente Cargado.")))
        << avisos.toStdString();
}
