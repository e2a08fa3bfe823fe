// Unloading a scenario's modules, and the outside-plant loops that scenarios of
// one version, operator and locality share.

#include "FixturaModulos.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Counts one table's rows for a project and scenario, by default project 4, scenario 1, where the
// fixture loads. The table name is pasted into the SQL, and the ids are bound as parameters.
int FilasDe(EntornoModulos& e, const QString& tabla, int proyecto = 4, int escenario = 1)
{
    return e.contar("SELECT COUNT(*) FROM " + tabla + " WHERE IdProyecto = :p AND IdEscenario = :e",
        {{"p", proyecto}, {"e", escenario}});
}

// The scenario tables that the module unloads empty. The first test checks that each one is empty
// exactly when the unloaded module owns it.
const QStringList kTablasEscenario = {"Parametros", "Algoritmos", "CostoInalam", "TipifRed", "TipifCer", "Centrales",
    "RelacCentrales", "Trafico", "Enrutamiento", "Facturacion", "Sig", "SistemasGestion", "BandasInalam"};

// Gives the scenario's Estado and Progreso. Each row comes back with its columns joined by '|',
// and rows are joined by commas, so the one scenario row reads "1|100" after a load and "0|0" once
// an unload has reset it.
QString Calculo(EntornoModulos& e, int proyecto = 4, int escenario = 1)
{
    return e
        .filas("SELECT Estado, Progreso FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e",
            {{"p", proyecto}, {"e", escenario}})
        .join(u',');
}

} // namespace

// Loads every module, then unloads one per case. Only that module's tables may be emptied, only
// its state may drop to 0 (hence the count of 1), and the scenario must read as not calculated.
TEST(DescargaModulos, DescargarUnModuloVaciaSusTablasYMarcaElEscenarioSinCalcular)
{
    // Each module code with the scenario tables its unload empties. IX empties none, so every
    // table keeps its rows.
    const struct {
        const char* modulo;
        QStringList tablas;
    } casos[] = {
        {"IX", {}},
        {"CX", {"Centrales"}},
        {"TX", {"RelacCentrales"}},
        {"CP", {"Facturacion", "Sig", "SistemasGestion"}},
        {"OP", {"BandasInalam"}},
        {"TR", {"Trafico", "Enrutamiento"}},
        {"AL", {"Algoritmos"}},
        {"PG", {"Parametros"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modulo);
        // A fresh environment per case, so one unload cannot hide another's leftovers.
        EntornoModulos e;
        ASSERT_TRUE(e.modulos.CargarTodos());
        // Clears what the load recorded, so the question count below covers only the unload.
        e.limpiar();
        ASSERT_TRUE(e.modulos.Descargar(c.modulo));
        EXPECT_EQ(e.ui.preguntas.size(), 2);
        EXPECT_EQ(e.modulos.EstadoCargue(c.modulo), 0);
        for (const QString& t : kTablasEscenario)
            EXPECT_EQ(FilasDe(e, t) == 0, c.tablas.contains(t)) << t.toStdString();
        EXPECT_EQ(Calculo(e), "0|0");
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EscenarioModulos WHERE EstadoCargue = 0"), 1);
    }
}

TEST(DescargaModulos, LasDosPreguntas)
{
    EntornoModulos e;
    // Marks only PG as loaded, which is enough to reach both questions without a full load.
    FijarEstado(e.con(), 4, 1, "PG", 1);
    ASSERT_TRUE(e.modulos.Descargar("PG"));
    EXPECT_EQ(e.ui.preguntas,
        (QStringList{"Desea Realizar el Descargue para el Modulo de Parametros Generales.?\r\nSí lo descarga, se "
                     "perderan los datos Calculados asociados con el Escenario Base(4).\r\nRealmente desea Hacerlo ?.",
            "Realmente desea Hacerlo ?.\r\nSí Descarga el Modulo de Parametros Generales, se perderan los datos "
            "Calculados asociados con el Escenario Base(4)."}));
}

// Each case sets a module's state after a full load, then queues answers. For example, TX at state
// 2 has nothing to unload and asks nothing, while TX at 3 asks twice and unloads. A No to either
// question keeps the state and Traffic's rows.
TEST(DescargaModulos, RechazosYRespuestasNo)
{
    const struct {
        const char* nombre;
        const char* modulo;
        int estado;
        std::vector<bool> respuestas;
        int estadoFinal;
        QStringList avisos;
        int preguntas;
    } casos[] = {
        {"IX 0", "IX", 0, {}, 0, {"No hay nada para Descargar en el Modulo de Interconexión."}, 0},
        {"TX 2", "TX", 2, {}, 2, {"No hay nada para Descargar en el Modulo de Transmisión."}, 0},
        {"TX 3 se descarga", "TX", 3, {}, 0, {}, 2},
        {"CP 4 parcial se descarga", "CP", 4, {}, 0, {}, 2},
        {"CP 0", "CP", 0, {}, 0, {"No hay nada para Descargar en el Modulo de Capital."}, 0},
        {"OP 0", "OP", 0, {}, 0, {"No hay nada para Descargar en el Modulo de Operación."}, 0},
        {"PE 0", "PE", 0, {}, 0, {"No hay nada para Descargar en el Modulo de Planta Externa."}, 0},
        {"TR, No a la primera", "TR", 3, {false}, 3, {}, 1},
        {"TR, No a la segunda", "TR", 3, {true, false}, 3, {}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        ASSERT_TRUE(e.modulos.CargarTodos());
        FijarEstado(e.con(), 4, 1, c.modulo, c.estado);
        const int trafico = FilasDe(e, "Trafico");
        e.limpiar();
        // Cases with no queued answers still reach both questions and unload, so in this fixture
        // the default answer is yes.
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        ASSERT_TRUE(e.modulos.Descargar(c.modulo));
        EXPECT_EQ(e.modulos.EstadoCargue(c.modulo), c.estadoFinal);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.preguntas.size(), c.preguntas);
        // Only an unload confirmed twice and ending at 0 resets the scenario. "TR, No a la
        // segunda" asks twice but stays at 3, so it keeps "1|100".
        EXPECT_EQ(Calculo(e), c.preguntas == 2 && c.estadoFinal == 0 ? "0|0" : "1|100");
        if (QLatin1String(c.modulo) == u"TR") {
            EXPECT_EQ(FilasDe(e, "Trafico"), trafico);
        }
    }
}

TEST(DescargaModulos, DescargarTodosConElDialogoDeBucles)
{
    EntornoModulos e;
    ASSERT_TRUE(e.modulos.CargarTodos());
    int dialogos = 0;
    // Stands in for the loops dialog. It sees the one scenario with loops and unloads its outside
    // plant through UnloadPE.
    e.modulos.DialogoDescargarBucles = [&] {
        ++dialogos;
        EXPECT_EQ(e.modulos.EscenariosConBucles().size(), 1u);
        EXPECT_TRUE(e.modulos.UnloadPE());
    };
    e.limpiar();
    ASSERT_TRUE(e.modulos.DescargarTodos());
    EXPECT_EQ(dialogos, 1);
    // One checklist, one line per loaded module, in place of two questions for each.
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    ASSERT_EQ(e.ui.listas.size(), 1u);
    EXPECT_EQ(e.ui.listas[0].size(), 9);
    EXPECT_TRUE(e.ui.listas[0].contains("Descargar el Modulo de Parametros Generales"));
    EXPECT_TRUE(e.ui.textosListas[0].contains("Base(4)"));
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EscenarioModulos WHERE EstadoCargue <> 0"), 0);
    for (const QString& t : kTablasEscenario)
        EXPECT_EQ(FilasDe(e, t), 0) << t.toStdString();
    // UnloadPE of the current scenario leaves the shared Bucles rows, so the five seeded loops
    // remain.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 5);
    EXPECT_EQ(Calculo(e), "0|0");
}

TEST(DescargaModulos, DescargarTodosSoloLoMarcadoYLoVacioEnElEncabezado)
{
    EntornoModulos e;
    ASSERT_TRUE(e.modulos.CargarTodos());
    // IX at 0 has nothing to unload. It drops out of the checklist and is named in its heading
    // instead.
    FijarEstado(e.con(), 4, 1, "IX", 0);
    e.limpiar();
    const QStringList codigos = e.modulos.CodigosModulos();
    // With the default off, the ticks come from the answers queued below, one per checklist line
    // in CodigosModulos order. Only TR is ticked.
    e.ui.porDefecto = false;
    // The checklist holds every loaded module but IX; only Traffic stays ticked.
    QStringList enLista;
    for (const QString& m : codigos)
        if (m != u"IX")
            enLista << m;
    for (const QString& m : enLista)
        e.ui.Responder(m == u"TR");
    ASSERT_TRUE(e.modulos.DescargarTodos());
    ASSERT_EQ(e.ui.listas.size(), 1u);
    EXPECT_EQ(e.ui.listas[0].size(), enLista.size());
    EXPECT_TRUE(e.ui.textosListas[0].contains("No hay nada para Descargar en el Modulo de Interconexión."));
    EXPECT_EQ(e.modulos.EstadoCargue("TR"), 0);
    EXPECT_EQ(FilasDe(e, "Trafico"), 0);
    EXPECT_NE(e.modulos.EstadoCargue("PG"), 0);
    EXPECT_GT(FilasDe(e, "Parametros"), 0);
    // Unloading just Traffic is enough to mark the scenario as not calculated.
    EXPECT_EQ(Calculo(e), "0|0");
}

// Scenario 1 of project 4 and a second scenario of the same version, operator and locality.
struct Compartidos : EntornoModulos {
    // Creates scenario 2 in the given project and loads PE into 4/1 and then into it. It switches
    // back to 4/1, so each test acts on scenario 1, and clears the recorded interaction.
    explicit Compartidos(int proyectoDelSegundo)
    {
        CrearEscenarioModulos(con(), proyectoDelSegundo, 2, QStringLiteral("Segundo"));
        EXPECT_TRUE(modulos.Cargar("PE"));
        modulos.FijarEscenario(proyectoDelSegundo, 2);
        EXPECT_TRUE(modulos.Cargar("PE"));
        modulos.FijarEscenario(4, 1);
        limpiar();
    }
};

TEST(DescargaModulos, LosBuclesCompartidosSeCopianUnaVez)
{
    // After two PE loads, Bucles still has five rows, while each scenario has its own TipifRed
    // rows and state 111111. Scenarios with loops are listed by project, 4 before 5.
    Compartidos e(5);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 5);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EscenarioModulos WHERE IdModulo = 'PE' AND EstadoCargue = 111111"), 2);
    EXPECT_EQ(FilasDe(e, "TipifRed", 5, 2), 5);
    const auto lista = e.modulos.EscenariosConBucles();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].IdProyecto, 4);
    EXPECT_EQ(lista[1].IdProyecto, 5);
    EXPECT_EQ(lista[1].NombreProyecto, "Otro");
}

TEST(DescargaModulos, DescargarEscenarioActualDejaLosBucles)
{
    // Unloading the current scenario empties only its three loop-derived tables and resets only
    // its calculation. Scenario 5/2 keeps its rows and "1|100", and the list drops to one.
    Compartidos e(5);
    ASSERT_TRUE(e.modulos.UnloadPE());
    EXPECT_EQ(e.modulos.EstadoCargue("PE"), 0);
    for (const char* t : {"CostoInalam", "TipifRed", "TipifCer"}) {
        EXPECT_EQ(FilasDe(e, t), 0) << t;
        EXPECT_GT(FilasDe(e, t, 5, 2), 0) << t;
    }
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 5);
    EXPECT_EQ(Calculo(e), "0|0");
    EXPECT_EQ(Calculo(e, 5, 2), "1|100");
    ASSERT_EQ(e.modulos.EscenariosConBucles().size(), 1u);
    // Loading again finds its loops still there.
    ASSERT_TRUE(e.modulos.Cargar("PE"));
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 5);
    EXPECT_EQ(e.modulos.EstadoCargue("PE"), 111111);
}

TEST(DescargaModulos, DescargarParaTodosBorraLosBuclesYDescargaCadaEscenario)
{
    Compartidos e(5);
    // Deletes the shared Bucles and unloads PE in both scenarios, resetting both calculations.
    ASSERT_TRUE(e.modulos.UnloadAllPE());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 0);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EscenarioModulos WHERE IdModulo = 'PE' AND EstadoCargue <> 0"), 0);
    EXPECT_EQ(Calculo(e), "0|0");
    EXPECT_EQ(Calculo(e, 5, 2), "0|0");
    EXPECT_EQ(FilasDe(e, "TipifRed", 5, 2), 0);
    EXPECT_TRUE(e.modulos.EscenariosConBucles().empty());
}

TEST(DescargaModulos, DescargarParaTodosSeNiegaConEscenariosDeOtroUsuario)
{
    // Project 8 belongs to another user (luis in the message), so the unload for all is refused.
    // Bucles, both PE states and the second scenario's calculation stay as they were.
    Compartidos e(8);
    EXPECT_FALSE(e.modulos.UnloadAllPE());
    EXPECT_EQ(e.ui.errores,
        QStringList{"Imposible Descargar para Todos: los Bucles también los usan Escenarios de Proyectos de otros "
                    "Usuarios.\r\nProyectos: 8 (luis)."});
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles"), 5);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EscenarioModulos WHERE IdModulo = 'PE' AND EstadoCargue = 111111"), 2);
    EXPECT_EQ(Calculo(e, 8, 2), "1|100");
}

TEST(DescargaModulos, UnEscenarioSinCiudadNiVersionTambienSeLista)
{
    Compartidos e(5);
    // With the city and version rows gone, both scenarios are still listed, so the listing does
    // not need those rows to exist.
    Consulta::Ejecutar(e.con(), "DELETE FROM Ciudades");
    Consulta::Ejecutar(e.con(), "DELETE FROM Versiones");
    EXPECT_EQ(e.modulos.EscenariosConBucles().size(), 2u);
}
