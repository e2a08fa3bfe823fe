// Two sessions on one database acting on the same scenario: no transaction is
// open while a question waits, the second load finds the first one's work, and
// a scenario held by one session gives the other a message naming it.

#include "FixturaModulos.h"
#include "data/BloqueoEscenario.h"
#include "data/BloqueoSesion.h"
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
#include <optional>

using namespace peln;
using namespace peln::prueba;

namespace {

// Answers yes; before the first answer it runs `antes` (what another session does meanwhile), and
// before the first checklist `antesLista`.
struct InteraccionConPausa : InteraccionGuionada {
    std::function<void()> antes, antesLista;
    // The wait for another session's write: false gives up (the wait box's "Cancelar").
    std::function<bool(int)> esperando;
    bool Esperando(const QString& texto, int segundos) override
    {
        return esperando ? esperando(segundos) : InteraccionGuionada::Esperando(texto, segundos);
    }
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

// "Cargar Todos" and "Descargar Todos" of one scenario, by two users: whichever comes second while
// the other runs (between two of its units, or while its checklist waits) is refused naming it, and
// the first ends as if alone, its closing notice true of the end.
TEST(ModulosConcurrencia, CargarTodosYDescargarTodosDeUnEscenarioSeExcluyen)
{
    struct Caso {
        const char* nombre;
        bool primeroCarga; // the first one loads; the second unloads (else the other way round)
        const char* rechazo;
    };
    const Caso casos[] = {
        {"descargar entre dos cargues", true,
            "No se puede Descargar Todos: el Escenario \"Base\" (Proyecto 4) está en uso por luis (Cargar Todos del "
            "Escenario Base (Proyecto 4); equipo "},
        {"cargar mientras la lista de descargues espera", false,
            "No se puede Cargar Todos: el Escenario \"Base\" (Proyecto 4) está en uso por luis (Descargar Todos del "
            "Escenario Base (Proyecto 4); equipo "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        e.ui.porDefecto = true;
        e.modulos.FijarUsuario(QStringLiteral("ana"));
        OtraSesion b(e.bd.cadena());
        e.modulos.DialogoDescargarBucles = [&] { e.modulos.UnloadPE(); };
        b.modulos.DialogoDescargarBucles = [&] { b.modulos.UnloadPE(); };
        if (!c.primeroCarga) {
            ASSERT_TRUE(b.modulos.CargarTodos());
            b.ui.avisos.clear();
        }
        const QStringList antes = Estados(e.con(), 4, 1);
        bool segundo = false;
        const auto otro = [&] {
            if (std::exchange(segundo, true))
                return;
            EXPECT_FALSE(c.primeroCarga ? e.modulos.DescargarTodos() : e.modulos.CargarTodos());
        };
        if (c.primeroCarga)
            b.modulos.AlCambiar = otro; // after each committed unit
        else
            b.ui.antesLista = otro;
        EXPECT_TRUE(c.primeroCarga ? b.modulos.CargarTodos() : b.modulos.DescargarTodos());
        b.modulos.AlCambiar = nullptr;
        ASSERT_TRUE(segundo);
        ASSERT_EQ(e.ui.errores.size(), 1);
        EXPECT_TRUE(e.ui.errores[0].startsWith(QString::fromUtf8(c.rechazo))) << e.ui.errores[0].toStdString();
        EXPECT_TRUE(e.ui.errores[0].endsWith(QStringLiteral("Intente de nuevo cuando termine; no se cambió nada.")))
            << e.ui.errores[0].toStdString();
        EXPECT_TRUE(e.ui.listas.empty()) << "refused before its checklist";
        // The first ran as if alone: every module loaded, each one named in the closing notice; or
        // every module unloaded.
        for (const QString& f : Estados(e.con(), 4, 1)) {
            const QString modulo = f.section(u'|', 0, 0), estado = f.section(u'|', 1);
            EXPECT_EQ(estado != u"0", c.primeroCarga) << f.toStdString();
        }
        if (c.primeroCarga) {
            const QString aviso = b.ui.avisos.join(u'\n');
            for (const char* t : {"El Modulo de Parametros Generales fué Satisfactoriamente Cargado.",
                     "El Modulo de Algoritmos fué Satisfactoriamente Cargado.",
                     "El Modulo de Conmutación fué Satisfactoriamente Cargado.",
                     "El Modulo de Tráfico fué Satisfactoriamente Cargado."})
                EXPECT_TRUE(aviso.contains(QString::fromUtf8(t))) << t;
        } else {
            EXPECT_NE(antes, Estados(e.con(), 4, 1));
        }
        // Once the first is done, the second goes through.
        e.ui.errores.clear();
        EXPECT_TRUE(c.primeroCarga ? e.modulos.DescargarTodos() : e.modulos.CargarTodos());
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM BloqueosSesion")), 0);
    }
}

// SQLite: "Cancelar" in the wait box of a unit of "Cargar Todos", after two units committed: the
// message says what stayed loaded (and no more), not that nothing changed nor that the wait passed its
// 5 s; the database holds exactly that. The lock rows of the stopped work go too.
TEST(ModulosConcurrencia, CancelarDentroDeCargarTodosDiceLoQueQuedoHecho)
{
    if (EnPostgres())
        GTEST_SKIP() << "PostgreSQL escribe junto a otras sesiones";
    EntornoModulos e;
    OtraSesion b(e.bd.cadena());
    std::optional<Transaccion> ajena;
    int unidades = 0;
    b.modulos.AlCambiar = [&] {
        // Another session starts writing after the second unit, and keeps writing.
        if (++unidades == 2) {
            ajena.emplace(e.con());
            Consulta::Ejecutar(e.con(), QStringLiteral("UPDATE Operadores SET Nombre = Nombre"));
        }
    };
    int esperas = 0;
    b.ui.esperando = [&](int) {
        ++esperas;
        return false;
    };
    EXPECT_FALSE(b.modulos.CargarTodos());
    b.modulos.AlCambiar = nullptr;
    EXPECT_EQ(esperas, 1);
    ASSERT_EQ(b.ui.errores.size(), 1);
    const QString m = b.ui.errores[0];
    EXPECT_TRUE(m.startsWith(QStringLiteral("Operación cancelada: se dejó de esperar a otra sesión")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("no se cambió nada"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("5 segundos"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Antes de detenerse, esta operación dejó hecho:\r\n"
                                          "El Modulo de Parametros Generales fué Satisfactoriamente Cargado.\r\n"
                                          "El Modulo de Algoritmos fué Satisfactoriamente Cargado.\r\n"
                                          "Lo demás no se hizo.")))
        << m.toStdString();
    EXPECT_FALSE(b.ui.avisos.join(u'\n').contains(QStringLiteral("Satisfactoriamente"))) << "told once, in the error";
    ajena.reset();
    // Exactly what the message says is loaded.
    for (const QString& f : Estados(e.con(), 4, 1)) {
        const QString modulo = f.section(u'|', 0, 0);
        EXPECT_EQ(f.section(u'|', 1) != u"0", modulo == u"PG" || modulo == u"AL") << f.toStdString();
    }
    EXPECT_EQ(e.contar(kTrafico), 0);
    // The next lock the program takes on the database removes the rows its stopped work could not.
    {
        BloqueoSesion otro(b.con, QStringLiteral("cargue:GH1:1"), QStringLiteral("luis"), QStringLiteral("Importar"));
        EXPECT_FALSE(otro.ocupado());
    }
    EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM BloqueosSesion")), 0);
}
