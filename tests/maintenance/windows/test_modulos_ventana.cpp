// The scenario modules window and the loop unload dialog, driven through their buttons.

#include "../FixturaModulos.h"
#include "ModulosPrueba.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "maintenance/windows/TfrmDescargarBucles.h"
#include "maintenance/windows/TfrmEscenarioModulos.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Fixture for the window tests: project 4 with scenario 1 named "Base" is built in the test
// database and made current, so every window opens on that scenario's modules.
struct EntornoVentana : peln::prueba::ModulosPrueba {
    // kit wraps the fixture's modulo and datos wraps the fixture's connection; each
    // TfrmEscenarioModulos built here takes both.
    UntUtilities kit{modulo};
    TDatos datos{bd.con()};

    EntornoVentana()
    {
        CargarFuentes(bd.con());
        // Sources are loaded before the scenario is created.
        CrearEscenarioModulos(bd.con(), 4, 1, QStringLiteral("Base"));
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
        // The projects query takes the user as a parameter, so UsuarioActual is set before the
        // query opens.
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        // Project 4 is made current before the scenarios are loaded.
        db.qryProyectos.Locate(QStringLiteral("IdProyecto"), 4);
        modulo.LoadEscenarios();
        ui.porDefecto = true;
    }
    // The grid's rows as "module|state", ordered by module.
    QStringList lista()
    {
        // Rows are read by index and the result is sorted, so comparisons do not depend on the
        // query's row order, e.g. "AL|1" always comes before "CP|7".
        QStringList r;
        DataSet& q = db.qryEscenarioModulos;
        for (int i = 0; i < q.RecordCount(); ++i)
            r << q.Valor(i, QStringLiteral("IdModulo")).toString() + u'|'
                    + q.Valor(i, QStringLiteral("EstadoCargue")).toString();
        r.sort();
        return r;
    }
    // ASSERT_TRUE inside a void helper returns only from irA: a failed Locate is a fatal failure,
    // but the calling test goes on.
    void irA(const QString& modulo) { ASSERT_TRUE(db.qryEscenarioModulos.Locate(QStringLiteral("IdModulo"), modulo)); }
};

} // namespace

TEST(VentanaModulos, CargarTodosYDescargarDesdeLosBotones)
{
    EntornoVentana e;
    TfrmEscenarioModulos w(e.kit, e.datos);
    w.show();
    // The grid is read after the window is shown; the nine rows counted next are scenario 1's
    // modules.
    w.LeerModulos();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Modulos por Escenario"));
    EXPECT_EQ(e.lista().size(), 9);
    EXPECT_EQ(w.dbeEscenario->text(), QStringLiteral("Base"));

    QTest::mouseClick(w.bbCargarTodos, Qt::LeftButton);
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(e.lista(), (QStringList{"AL|1", "CP|7", "CX|1", "IX|1", "OP|1", "PE|111111", "PG|1", "TR|3", "TX|1"}));
    EXPECT_TRUE(w.bbCargar->isEnabled());
    // No override cursor is left on the application once the load ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    e.irA(QStringLiteral("CX"));
    // Only the unload's questions are counted, so any earlier ones are cleared; the unload acts on
    // CX, the row irA made current, and asks two questions.
    e.ui.preguntas.clear();
    QTest::mouseClick(w.bbDescargar, Qt::LeftButton);
    EXPECT_EQ(e.ui.preguntas.size(), 2);
    EXPECT_TRUE(e.lista().contains(QStringLiteral("CX|0")));
    // Unloading one module leaves the current scenario's Estado at 0.
    EXPECT_EQ(e.db.qryEscenarios[QStringLiteral("Estado")].AsInteger(), 0);

    // The grid says each module's state in words beside its code.
    const QAbstractItemModel* m = w.wwDBGrid1->model();
    // Columns are found by header title, not position; a missing title leaves -1, which the two
    // ASSERT_GE stop.
    int colModulo = -1, colCargue = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString t = m->headerData(c, Qt::Horizontal).toString();
        if (t == QStringLiteral("Modulo"))
            colModulo = c;
        if (t == QStringLiteral("Cargue"))
            colCargue = c;
    }
    ASSERT_GE(colModulo, 0);
    ASSERT_GE(colCargue, 0);
    ASSERT_EQ(m->rowCount(), 9);
    // Each row's Cargue text follows its module: CX, just unloaded, reads "Sin Cargar", the other
    // eight read "Cargado".
    for (int f = 0; f < m->rowCount(); ++f)
        EXPECT_EQ(m->index(f, colCargue).data().toString(),
            m->index(f, colModulo).data().toString() == QStringLiteral("CX") ? QStringLiteral("Sin Cargar")
                                                                             : QStringLiteral("Cargado"))
            << f;
    // Every title reads whole.
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_GE(w.wwDBGrid1->columnWidth(c), w.wwDBGrid1->horizontalHeader()->sectionSizeHint(c)) << c;
}

TEST(VentanaModulos, ElDialogoDeBuclesConUnSoloEscenario)
{
    EntornoVentana e;
    TfrmEscenarioModulos w(e.kit, e.datos);
    w.show();
    w.LeerModulos();
    // PE is loaded alone first, so the dialog has loops to list; PE|111111 confirms the load.
    e.irA(QStringLiteral("PE"));
    QTest::mouseClick(w.bbCargar, Qt::LeftButton);
    ASSERT_TRUE(e.lista().contains(QStringLiteral("PE|111111")));

    int abiertos = 0;
    // The hook stands in for opening the dialog, so the dialog is built and driven inside the
    // bbDescargar click; abiertos shows the click reached it exactly once.
    w.AbrirDescargarBucles = [&] {
        ++abiertos;
        TfrmDescargarBucles d(w.Modulos(), e.modulo, &w);
        d.LeerLista();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Descargar Bucles"));
        // With one scenario loaded there is one row, the per-scenario button is off, and the other
        // button reads plain "Descargar".
        EXPECT_EQ(d.Query.RecordCount(), 1);
        EXPECT_FALSE(d.bbunloadEscenario->isEnabled());
        EXPECT_EQ(d.bbunloadAll->text(), QStringLiteral("Descargar"));
        EXPECT_EQ(d.lblEscenario->text(), QStringLiteral("1"));
        QTest::mouseClick(d.bbunloadAll, Qt::LeftButton);
        // Unloading all empties the dialog's list; after the click the grid shows PE|0 and the
        // Bucles table is empty.
        EXPECT_EQ(d.Query.RecordCount(), 0);
    };
    // PE is located again before the unload click.
    e.irA(QStringLiteral("PE"));
    QTest::mouseClick(w.bbDescargar, Qt::LeftButton);
    EXPECT_EQ(abiertos, 1);
    EXPECT_TRUE(e.lista().contains(QStringLiteral("PE|0")));
    EXPECT_EQ(Contar(e.bd.con(), QStringLiteral("SELECT COUNT(*) FROM Bucles")), 0);
}

TEST(VentanaModulos, ElDialogoDeBuclesNombraLoQueHaceCadaBoton)
{
    EntornoVentana e;
    // A second scenario, project 5 scenario 2, is created so that PE can be loaded in two
    // scenarios.
    CrearEscenarioModulos(e.bd.con(), 5, 2, QStringLiteral("Segundo"));
    TfrmEscenarioModulos w(e.kit, e.datos);
    w.show();
    w.LeerModulos();
    e.irA(QStringLiteral("PE"));
    QTest::mouseClick(w.bbCargar, Qt::LeftButton);
    ASSERT_TRUE(e.lista().contains(QStringLiteral("PE|111111")));
    // The load in 5/2 goes through Modulos() directly; FijarEscenario(4, 1) then puts the window's
    // scenario back before the dialog is built.
    w.Modulos().FijarEscenario(5, 2);
    ASSERT_TRUE(w.Modulos().Cargar(QStringLiteral("PE")));
    ASSERT_TRUE(w.Modulos().FijarEscenario(4, 1));

    TfrmDescargarBucles d(w.Modulos(), e.modulo, &w);
    d.LeerLista();
    ASSERT_EQ(d.Query.RecordCount(), 2);
    EXPECT_TRUE(d.bbunloadEscenario->isEnabled());
    EXPECT_EQ(d.bbunloadAll->text(), QStringLiteral("Descargar para Todos"));

    // The row left is the other scenario's: the button still unloads everybody, and says so.
    QTest::mouseClick(d.bbunloadEscenario, Qt::LeftButton);
    // Only the current scenario's loops go: the row left is project 5's, and five loop rows remain
    // in Bucles.
    ASSERT_EQ(d.Query.RecordCount(), 1);
    EXPECT_EQ(d.Query[QStringLiteral("IdProyecto")].AsInteger(), 5);
    EXPECT_FALSE(d.bbunloadEscenario->isEnabled());
    EXPECT_EQ(d.bbunloadAll->text(), QStringLiteral("Descargar para Todos"));
    EXPECT_EQ(Contar(e.bd.con(), QStringLiteral("SELECT COUNT(*) FROM Bucles")), 5);

    // Unloading all clears the remaining row and the table, and the button turns off with nothing
    // left.
    QTest::mouseClick(d.bbunloadAll, Qt::LeftButton);
    EXPECT_EQ(d.Query.RecordCount(), 0);
    EXPECT_FALSE(d.bbunloadAll->isEnabled());
    EXPECT_EQ(Contar(e.bd.con(), QStringLiteral("SELECT COUNT(*) FROM Bucles")), 0);
}

TEST(VentanaModulos, CargarEnUnEscenarioClonadoAvisa)
{
    EntornoVentana e;
    // Every scenario is marked with the cloned origin; Refresh makes the scenarios query see the
    // change before the window opens.
    Consulta::Ejecutar(e.bd.con(), QStringLiteral("UPDATE Escenarios SET TipoOrigen = 'C'"));
    e.db.qryEscenarios.Refresh();
    TfrmEscenarioModulos w(e.kit, e.datos);
    w.show();
    w.LeerModulos();
    e.irA(QStringLiteral("OP"));
    // Loading a single module, OP, in a cloned scenario gives one warning that all modules must be
    // loaded.
    QTest::mouseClick(w.bbCargar, Qt::LeftButton);
    EXPECT_EQ(
        e.ui.avisos, QStringList{"El Tipo de Origen del Escenario es Clonado.\r\nDebe Cargar Todos Los Modulos."});
}

// Another scenario picked while the window is behind another one: when the window becomes
// the active MDI child again, its grid shows the new scenario's modules, as its header does.
TEST(VentanaModulos, AlVolverALaVentanaLaGrillaSigueAlEscenario)
{
    EntornoVentana e;
    CrearEscenarioModulos(e.bd.con(), 4, 2, QStringLiteral("Alterno"));
    // Scenario 2 has CX in state 1 while scenario 1 has it in 0, so the grid shows which scenario
    // it read.
    FijarEstado(e.bd.con(), 4, 2, QStringLiteral("CX"), 1);
    // Refresh makes the new scenario visible to the scenarios query before it is located.
    e.db.qryEscenarios.Refresh();
    QMdiArea area;
    area.resize(900, 700);
    RegistroVentanas registro(&area);
    auto* w
        = VentanaMdi::Abrir<TfrmEscenarioModulos>(registro, [&e] { return new TfrmEscenarioModulos(e.kit, e.datos); });
    area.show();
    w->LeerModulos();
    ASSERT_TRUE(e.lista().contains(QStringLiteral("CX|0")));

    // Opening another child makes that child active and leaves w behind.
    registro.Abrir(QStringLiteral("TfrmOtra"), [] { return new QWidget; });
    ASSERT_NE(area.activeSubWindow()->widget(), w);
    ASSERT_TRUE(e.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), 2));
    EXPECT_TRUE(e.lista().contains(QStringLiteral("CX|0"))) << "the grid is re-read on activation only";

    // Activating w's frame, its parent QMdiSubWindow, brings the grid and header to scenario 2.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    EXPECT_EQ(w->dbeEscenario->text(), QStringLiteral("Alterno"));
    EXPECT_EQ(e.db.qryEscenarioModulos[QStringLiteral("IdEscenario")].AsInteger(), 2);
    EXPECT_TRUE(e.lista().contains(QStringLiteral("CX|1")));
}

// "Cerrar" closes the window with its frame; opening it again gives one frame.
TEST(VentanaModulos, CerrarNoDejaMarcoVacio)
{
    EntornoVentana e;
    QMdiArea area;
    RegistroVentanas registro(&area);
    const auto abrir = [&] {
        return VentanaMdi::Abrir<TfrmEscenarioModulos>(
            registro, [&e] { return new TfrmEscenarioModulos(e.kit, e.datos); });
    };
    area.show();
    // The frame's deletion is deferred, so posted DeferredDelete events are flushed before the
    // registry counts open windows.
    QTest::mouseClick(abrir()->bbCerrar, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registro.Abiertas(), 0);
    // Opening again after the close gives exactly one open window.
    abrir();
    EXPECT_EQ(registro.Abiertas(), 1);
}
