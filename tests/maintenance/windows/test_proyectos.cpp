// The projects window: look-up, insert and delete through the record keyboard
// protocol, its refusals, "Habilitar" of a whole project, the default project, the
// scenarios window beside it, and the run window it only shows.

#include "test_escenarios_fixtura.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

using namespace peln;
using namespace peln::prueba;

namespace {

// Holds a projects window opened the way the tests expect. The projects query is placed on project
// 4 and its scenarios are loaded before the window is built, so the window opens on that key with
// that project's two scenarios. The QPointer turns null if Qt destroys the window first, and
// deleting a null pointer does nothing.
struct Ventana {
    explicit Ventana(EntornoEscenarios& e)
    {
        // The window takes its opening key from the current row of the projects query, which is
        // why the first test expects "4" in both the key field and the label.
        e.db.qryProyectos.Locate("IdProyecto", 4);
        // The scenarios grid reads the already loaded scenarios query, so this must run before the
        // window is built, or the grid would not list project 4's rows.
        e.modulo.LoadEscenarios();
        w = new TfrmProyectos(e.kit, e.enlaces());
    }
    ~Ventana() { delete w.data(); }
    TfrmProyectos* operator->() const { return w; }
    QPointer<TfrmProyectos> w;
};

// The expected text is compared exactly as written, including the "\n\r" pair, so it must match
// the window's message character for character.
const char* const kImposible = "Imposible Borrar.\n\rExisten Registro relacionados en la Tabla Escenarios.";
const char* const kSinProyectos = "Debe tener al menos un Proyecto, para realizar esta operación.";
// These are short names for the two data set states that the case tables expect after each action.
const auto Nav = EstadoDataSet::Navegando;
const auto Ins = EstadoDataSet::Insertando;

} // namespace

// The window opens on the current project's key and shows that project's fields at once, without
// Enter and without the insert question; "Editar" edits that project.
TEST(Proyectos, AbreMostrandoLosCamposDelProyectoActual)
{
    EntornoEscenarios e;
    // Switch 1 makes a lookup or a delete ask first (see the next test); here it shows that even
    // with the switch on, opening the window asks nothing.
    e.interruptores("Proyecto", 1);
    Ventana w(e);
    Mostrar(*w.w);
    EXPECT_EQ(w->windowTitle(), "Proyectos");
    EXPECT_EQ(w->dbeId->text(), "4");
    EXPECT_EQ(w->DBText1->text(), "4");
    EXPECT_NE(w->dbeNombre->dataSource(), nullptr);
    EXPECT_EQ(w->dbeNombre->text(), "Con escenarios");
    EXPECT_EQ(w->dbeDesOperador->text(), "Uno");
    EXPECT_EQ(w->dbeUserName->text(), "ana");
    EXPECT_NE(w->DBNavigator->dataSource(), nullptr);
    EXPECT_NE(w->dbpdFecha->dataSource(), nullptr);
    EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
    EXPECT_TRUE(e.ui.preguntas.isEmpty()) << "opening never asks to insert";
    EXPECT_TRUE(e.ui.avisos.isEmpty());
    EXPECT_EQ(e.db.qryProyectos.State(), Nav);
    // "Editar" works at once, on the project shown.
    w->bbEdit->click();
    EXPECT_TRUE(e.db.qryProyectos.Editing());
    EXPECT_EQ(Actual(e.db.qryProyectos, "IdProyecto").toInt(), 4);
    w->bbCancel->click();
    EXPECT_FALSE(e.db.qryProyectos.Editing());
    // Opened on another user's project: refused with its owner; the key names the project shown.
    w->AbrirEnClave("8");
    EXPECT_EQ(e.ui.avisos, QStringList{kAjeno});
    EXPECT_EQ(w->dbeId->text(), "4");
    EXPECT_EQ(w->dbeNombre->text(), "Con escenarios");
    // The grid lists the current project's scenarios under their captions.
    QStringList titulos;
    // Reads the grid's horizontal header captions, in column order, to compare with the expected
    // list.
    for (int c = 0; c < w->DBGEscenarios->model()->columnCount(); ++c)
        titulos << w->DBGEscenarios->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
        (QStringList{"Escenario", "Nombre", "Descripcion", "Escenario Origen", "Operador", "Localidad",
            "Proyecto Origen", "Versión", "Principal", "Origen"}));
    EXPECT_EQ(w->DBGEscenarios->model()->rowCount(), 2);
    // Column 4 is "Operador", and it shows the operator's description rather than its number.
    EXPECT_EQ(w->DBGEscenarios->model()->index(0, 4).data().toString(), "Uno");

    // Looking up an existing key moves to that project and stays in "Consulta"; only an unknown
    // key enters insert mode.
    Buscar(w->dbeId, "6");
    EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
    EXPECT_EQ(w->dbeNombre->text(), "Origen");
    EXPECT_EQ(w->dbeDesOperador->text(), "Dos");
    EXPECT_EQ(w->dbeUserName->text(), "ana");
    EXPECT_EQ(w->DBGEscenarios->model()->rowCount(), 1) << "the scenarios follow the project";
    EXPECT_EQ(w->DBGEscenarios->model()->index(0, 1).data().toString(), "De origen");
    w->bbEdit->click();
    EXPECT_TRUE(e.db.qryProyectos.Editing());
    EXPECT_EQ(w->focusWidget(), w->dbpdFecha) << "Edit focuses the creation date";
}

// Each case builds a fresh environment, so a delete in one case cannot affect the next.
TEST(Proyectos, ProtocoloRechazosInsercionYBorrado)
{
    enum Accion { Buscarlo, Borrar };
    struct Caso {
        const char* nombre;
        const char* clave;
        Accion accion;
        // With the default switch 0, neither delete nor insert asks anything, so preguntas stays
        // empty and the queued answer goes unused.
        int interruptor = 0;
        bool respuesta = true;
        QStringList preguntas = {};
        QStringList avisos = {};
        QStringList errores = {};
        EstadoDataSet estado;
        // Every case expects exactly one row for project 8, which shows that another user's
        // project is never deleted.
        int proyectosDe8; // rows of project 8 after
        bool existe; // the project `clave` after
    } casos[] = {
        {"proyecto de otro usuario: rechazado con su dueño", "8", Buscarlo, 0, true, {}, {kAjeno}, {}, Nav, 1, true},
        {"proyecto con escenarios: no se borra", "4", Borrar, 1, true, {Eliminar("Proyecto 4 - Con escenarios")}, {},
            {kImposible}, Nav, 1, true},
        {"borrar sin escenarios, DelProyecto 1, Sí", "5", Borrar, 1, true, {Eliminar("Proyecto 5 - Sin escenarios")},
            {}, {}, Nav, 1, false},
        {"borrar sin escenarios, DelProyecto 1, No", "5", Borrar, 1, false, {Eliminar("Proyecto 5 - Sin escenarios")},
            {}, {}, Nav, 1, true},
        {"borrar sin escenarios sin preguntar", "5", Borrar, 0, true, {}, {}, {}, Nav, 1, false},
        {"nuevo, NewProyecto 1, Sí", "12", Buscarlo, 1, true, {kInsertar}, {}, {}, Ins, 1, false},
        {"nuevo, NewProyecto 1, No", "12", Buscarlo, 1, false, {kInsertar}, {}, {}, Nav, 1, false},
        {"nuevo sin preguntar", "12", Buscarlo, 0, true, {}, {}, {}, Ins, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        e.interruptores("Proyecto", c.interruptor);
        Ventana w(e);
        Mostrar(*w.w);
        // For a delete, the lookup comes first and the answer is queued right before the click, so
        // the answer goes to the delete question. For a new key, the question comes up during the
        // lookup itself, so the answer must be queued before it.
        if (c.accion == Borrar) {
            Buscar(w->dbeId, c.clave);
            e.ui.Responder(c.respuesta);
            w->bbDelete->click();
        } else {
            e.ui.Responder(c.respuesta);
            Buscar(w->dbeId, c.clave);
        }
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.errores, c.errores);
        // Example: in "nuevo, NewProyecto 1, No", key 12 is asked about, answered "No", and the
        // query stays in Navegando. With "Sí" it goes to Insertando, but "existe" is still false
        // because nothing has been saved yet.
        EXPECT_EQ(e.db.qryProyectos.State(), c.estado);
        EXPECT_EQ(e.valor(QString("SELECT COUNT(*) FROM Proyectos WHERE IdProyecto = %1").arg(c.clave)).toInt(),
            c.existe ? 1 : 0);
        EXPECT_EQ(e.valor("SELECT COUNT(*) FROM Proyectos WHERE IdProyecto = 8").toInt(), c.proyectosDe8);
        if (QString(c.nombre).startsWith("proyecto de otro")) {
            // Nothing of project 8 is shown: the key control names the project the fields still show.
            EXPECT_EQ(w->dbeId->text(), "4");
            EXPECT_EQ(w->dbeNombre->text(), "Con escenarios");
            EXPECT_EQ(Actual(e.db.qryProyectos, "IdProyecto").toInt(), 4);
        }
        // Whatever happened, a bound field shows the project whose key the key control shows.
        if (w->dbeNombre->dataSource() && e.db.qryProyectos.RecNo() >= 0) {
            EXPECT_EQ(w->dbeId->text(), valores::ComoTexto(Actual(e.db.qryProyectos, "IdProyecto")));
        }
    }
}

TEST(Proyectos, UnProyectoNuevoTomaElNumeroElUsuarioYLaFecha)
{
    EntornoEscenarios e;
    Ventana w(e);
    Mostrar(*w.w);
    w->dbeId->clear();
    w->dbeId->setFocus();
    // The key field accepts only digits: of "1x2" the letter is dropped, leaving 12.
    QTest::keyClicks(w->dbeId, "1x2");
    EXPECT_EQ(w->dbeId->text(), "12") << "letters are discarded";
    // Enter on the unknown key 12 with the switch at 0 starts an insert without any question, and
    // focus moves to the name.
    QTest::keyClick(w->dbeId, Qt::Key_Return);
    EXPECT_EQ(w->PanelEstado()->text(), "Nuevo");
    EXPECT_EQ(w->focusWidget(), w->dbeNombre);
    EXPECT_EQ(w->DBGEscenarios->model()->rowCount(), 0) << "a new project has no scenarios";
    QTest::keyClicks(w->dbeNombre, "Plan de O'Higgins");
    const int i = w->dbluOperador->findText("Dos");
    w->dbluOperador->setCurrentIndex(i);
    // Setting the current index from code does not emit activated, because that signal is for user
    // choices, so it is emitted here to make the window take the operator.
    emit w->dbluOperador->activated(i);
    w->bbSave->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    EXPECT_EQ(e.valor("SELECT Nombre FROM Proyectos WHERE IdProyecto = 12").toString(), "Plan de O'Higgins");
    // The new row takes the current user and today's date without the user typing either.
    EXPECT_EQ(e.valor("SELECT IdUsuario FROM Proyectos WHERE IdProyecto = 12").toString(), "ana");
    EXPECT_EQ(e.valor("SELECT IdOperador FROM Proyectos WHERE IdProyecto = 12").toInt(), 2);
    EXPECT_EQ(valores::ComoFecha(e.valor("SELECT Fecha FROM Proyectos WHERE IdProyecto = 12")), QDate::currentDate());
    // A project without operator is not saved: the record stays in insert with the message.
    Buscar(w->dbeId, "13");
    QTest::keyClicks(w->dbeNombre, "Sin operador");
    w->bbSave->click();
    EXPECT_EQ(e.ui.errores.size(), 1);
    EXPECT_EQ(e.db.qryProyectos.State(), EstadoDataSet::Insertando);
}

TEST(Proyectos, HabilitarUnProyecto)
{
    const QString q1 = "Este Proyecto se Encuentra Parcial o Totalmente Calculado.\r\nSí lo Habilita perderá los "
                       "calculos ya elaborados.  Desea Habilitarlo?";
    const QString q2 = "Realmente desea Hacerlo ?.\r\nSí lo Habilita perderá los calculos ya elaborados.  "
                       "Desea Habilitarlo?";
    struct Caso {
        const char* nombre;
        bool calculado;
        // Answers are used in the order queued. A "No" to the first question ends the action, so
        // the second question is never asked.
        std::vector<bool> respuestas;
        QStringList avisos;
        QStringList preguntas;
        bool habilitado;
    } casos[] = {
        {"sin escenarios calculados", false, {}, {"No hay Escenarios para Habilitar."}, {}, false},
        {"Sí y Sí: todos sin calcular y en 0", true, {true, true}, {}, {q1, q2}, true},
        {"Sí y No", true, {true, false}, {}, {q1, q2}, false},
        {"No", true, {false}, {}, {q1}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        // With every scenario marked uncomputed, the action only reports that there is nothing to
        // enable and asks nothing.
        if (!c.calculado)
            Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET Estado = :f", {{"f", false}});
        Ventana w(e);
        // The run window's list and log are renewed after the project is enabled.
        TfrmRun* run = e.enlaces().corrida.Mostrar(e.kit);
        run->lbLog->addItem("linea anterior");
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        w->bbHabilitar->click();
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        // Estado stays true only when the scenario was computed and the enable was refused.
        EXPECT_EQ(e.escenarioDb(4, 1, "Estado").toBool(), c.calculado && !c.habilitado);
        EXPECT_EQ(e.escenarioDb(4, 1, "Progreso").toInt(), c.habilitado ? 0 : 100);
        // Scenario 2 also drops from 30 to 0 when enabled, so every scenario of the project is
        // reset whatever its previous progress.
        EXPECT_EQ(e.escenarioDb(4, 2, "Progreso").toInt(), c.habilitado ? 0 : 30) << "computed or not";
        EXPECT_EQ(e.escenarioDb(8, 1, "Progreso").toInt(), 30) << "other projects stay";
        EXPECT_EQ(run->lbLog->count(), c.habilitado ? 0 : 1);
        // The scenarios query already open in memory must show the same Estado as the database,
        // not a stale value.
        EXPECT_EQ(valores::ComoLogico(Actual(e.db.qryEscenarios, "Estado")), c.calculado && !c.habilitado);
    }
}

TEST(Proyectos, SinProyectosLasAccionesSeRechazan)
{
    EntornoEscenarios e;
    // Removing all of the user's projects leaves the window without a current key.
    Consulta::Ejecutar(e.bd.con(), "DELETE FROM Proyectos WHERE IdUsuario = 'ana'");
    Ventana w(e);
    bool reporte = false;
    // The report hook records whether it was called; with no projects it must not be called.
    w->AlVerReporte = [&](const QString&) { reporte = true; };
    for (QPushButton* b : {w->bbPredeterminar, w->bbReporte, w->bbHabilitar})
        b->click();
    EXPECT_EQ(e.ui.avisos, (QStringList{kSinProyectos, kSinProyectos, kSinProyectos}));
    EXPECT_FALSE(reporte);
    EXPECT_EQ(w->dbeId->text(), "");
    // Asking for the scenarios window with no project returns null and adds a fourth message,
    // which is checked as the last one.
    EXPECT_EQ(w->CargaEscenariosFrm(), nullptr);
    EXPECT_EQ(e.ui.avisos.last(), "Debe Crear un Proyecto Primero, antes de Poder Manejar Escenarios.");
}

TEST(Proyectos, PredeterminarYReporte)
{
    EntornoEscenarios e;
    Ventana w(e);
    Mostrar(*w.w);
    QString reporte;
    w->AlVerReporte = [&](const QString& r) { reporte = r; };
    Buscar(w->dbeId, "5");
    w->bbEdit->click();
    w->bbPredeterminar->click();
    EXPECT_EQ(e.ui.avisos, QStringList{"Debe Guardar el Proyecto, antes de Poder Predeterminarlo."});
    // While the project is being edited nothing is stored, so the preference keeps its value of
    // -1.
    EXPECT_EQ(e.preferencia("LoadProyecto").toInt(), -1) << "nothing is stored while editing";
    w->bbCancel->click();
    w->bbPredeterminar->click();
    EXPECT_EQ(e.preferencia("LoadProyecto").toInt(), 5);
    // Panel 1 of the status bar shows the new default project as "Proyecto Activo:" followed by
    // its key.
    EXPECT_EQ(e.paneles.value(1), "Proyecto Activo:5");
    w->bbReporte->click();
    EXPECT_EQ(reporte, "prProyecto");
}

TEST(Proyectos, LaVentanaDeEscenariosSeAbreAlLadoSoloConTodoGrabado)
{
    enum Inicio { Libre, ProyectoEditado, EscenarioEditado };
    struct Caso {
        const char* nombre;
        Inicio inicio;
        QStringList avisos;
        bool abre;
    } casos[] = {
        {"todo grabado", Libre, {}, true},
        {"proyecto en edición", ProyectoEditado, {"Debe Guardar el Proyecto, antes de Poder Manejar Escenarios."},
            false},
        {"escenario en edición", EscenarioEditado,
            {"Debe Guardar el Escenario, antes de Poder Seleccionar otro Escenario."}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        // The area is shown and activated so that the Ctrl+E key reaches the grid.
        e.area.show();
        auto* w = qobject_cast<TfrmProyectos*>(
            e.registro.Abrir(TfrmProyectos::Clase, [&e] { return new TfrmProyectos(e.kit, e.enlaces()); }));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e.area));
        Buscar(w->dbeId, "4");
        // Ctrl+E in the grid, on the second scenario.
        w->DBGEscenarios->setFocus();
        // Row 1 is the second scenario, whose IdEscenario is 2, which the opened window must be
        // placed on.
        w->DBGEscenarios->selectRow(1);
        if (c.inicio == ProyectoEditado)
            w->bbEdit->click();
        if (c.inicio == EscenarioEditado)
            e.db.qryEscenarios.Edit();
        // Focus is set again because clicking Editar can take it away from the grid.
        w->DBGEscenarios->setFocus();
        QTest::keyClick(w->DBGEscenarios, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        auto* esc = qobject_cast<TfrmEscenarios*>(e.registro.Ventana(TfrmEscenarios::Clase));
        EXPECT_EQ(esc != nullptr, c.abre);
        if (esc) {
            EXPECT_EQ(Actual(e.db.qryEscenarios, "IdEscenario").toInt(), 2) << "on the scenario chosen";
            // The projects frame is at the origin and the scenarios frame is placed right after
            // it, at an x equal to the projects frame's width.
            EXPECT_EQ(escenarios::Marco(w)->pos(), QPoint(0, 0));
            EXPECT_EQ(escenarios::Marco(esc)->pos(), QPoint(escenarios::Marco(w)->width(), 0));
            // A second request brings the same window forward.
            EXPECT_EQ(w->CargaEscenariosFrm(), esc);
        }
    }
}

TEST(Proyectos, CalcularSoloMuestraLaVentanaDeCorrida)
{
    EntornoEscenarios e;
    e.area.show();
    Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET Estado = :f", {{"f", false}});
    auto* w = qobject_cast<TfrmProyectos*>(
        e.registro.Abrir(TfrmProyectos::Clase, [&e] { return new TfrmProyectos(e.kit, e.enlaces()); }));
    // Even with the projects frame moved to (25, 25), the run window is placed at (width of that
    // frame, 0), not relative to where the frame now sits.
    escenarios::Marco(w)->move(25, 25);
    w->bbCalcular->click();
    TfrmRun* run = AccesoCorrida{&e.registro}.Existente();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->windowTitle(), "Dimensionando y Costeando...");
    EXPECT_EQ(escenarios::Marco(run)->pos(), QPoint(escenarios::Marco(w)->width(), 0));
    // No step is recorded and the scenario stays uncomputed: the button only shows the window.
    EXPECT_TRUE(e.pasos.isEmpty()) << "nothing runs";
    EXPECT_FALSE(e.escenarioDb(4, 1, "Estado").toBool());
    EXPECT_TRUE(e.ui.avisos.isEmpty());
}

TEST(Proyectos, EnterPasaAlSiguienteControlSalvoEnLaGrilla)
{
    EntornoEscenarios e;
    Ventana w(e);
    Mostrar(*w.w);
    Buscar(w->dbeId, "4");
    w->dbeNombre->setFocus();
    // In a plain field Enter moves focus to another control; in the grid it leaves focus where it
    // is.
    QTest::keyClick(w->dbeNombre, Qt::Key_Return);
    EXPECT_NE(w->focusWidget(), w->dbeNombre);
    w->DBGEscenarios->setFocus();
    QTest::keyClick(w->DBGEscenarios, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->DBGEscenarios);
}
