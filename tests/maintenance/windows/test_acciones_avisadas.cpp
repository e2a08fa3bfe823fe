// Record actions that end without doing what was asked say why, and the status bar follows
// how they end: Editar after a key typed without Enter, Ctrl+Del in the operators' grid of
// localities (the question, then the deletion rule's refusal), and a new, edited or deleted
// row ended by the navigator or refused by the database. Driven with keys and the mouse, on
// both engines.

#include "test_maestros_fixtura.h"

#include "data/DBdata.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmAlgoritmos.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmMaestros.h"
#include "maintenance/windows/TfrmVersiones.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// The key typed over the one shown, without Enter.
void TeclearSinEnter(QWidget* clave, const char* texto)
{
    Clic(clave);
    if (auto* e = qobject_cast<QLineEdit*>(clave))
        e->selectAll();
    QTest::keyClicks(clave, QString::fromLatin1(texto));
}

const char* const kImposibleOperadorLocalidad
    = "Imposible Borrar!.\n\rExisten Registro relacionados en la TablaOperadorLocalidad.";

} // namespace

// Editar (its button or Ctrl+E) after another key was typed without Enter edits nothing, and
// says why; the key looked up with Enter, Editar edits that record.
TEST(AccionesAvisadas, EditarConUnaClaveSinBuscarDiceElPorque)
{
    struct Caso {
        const char* nombre;
        std::function<VentanaMdi*(UntUtilities&)> crear;
        const char* mostrada;
        const char* otra;
    } casos[] = {
        {"versiones", [](UntUtilities& k) { return new TfrmVersiones(k); }, "1", "2"},
        {"algoritmos del escenario",
            [](UntUtilities& k) { return new TfrmAlgoritmos(k, TfrmAlgoritmos::Lista::Escenario); }, "10", "21"},
        {"algoritmos por defecto",
            [](UntUtilities& k) { return new TfrmAlgoritmos(k, TfrmAlgoritmos::Lista::Default); }, "10", "31"},
        {"localidades", [](UntUtilities& k) { return new TfrmLocalidades(k); }, "11001", "76001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.sql("INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, Algoritmo) "
              "VALUES (1, 4, 1, '10', 'Pares', ''), (1, 4, 1, '21', 'Secundaria', '')");
        e.sql("INSERT INTO AlgoritmosOrg (IdAlgoritmo, Descripcion, Algoritmo) VALUES ('10', 'Pares', ''), "
              "('31', 'Trafico', '')");
        e.db.qryProyectos.SetParam("IdUsuario", "ana");
        e.db.qryProyectos.Open();
        e.db.qryProyectos.Locate("IdProyecto", 4);
        e.modulo.LoadEscenarios();
        e.db.qryEscenarios.Locate("IdEscenario", 1);
        std::unique_ptr<VentanaMdi> w(c.crear(e.kit));
        Mostrar(*w);
        const Protocolo& p = w->protocolo();
        auto* editar = w->findChild<QPushButton*>("bbEdit");
        ASSERT_NE(editar, nullptr);
        DataSet* ds = p.DataSource->dataSet();
        Teclear(p.KeyControl, QString::fromLatin1(c.mostrada));
        ASSERT_EQ(w->PanelEstado()->text(), "Consulta");

        TeclearSinEnter(p.KeyControl, c.otra);
        Clic(editar);
        QTest::keyClick(p.KeyControl, Qt::Key_E, Qt::ControlModifier);
        const QString aviso = QStringLiteral("La clave \"%1\" no es la del registro mostrado: búsquela con Enter antes "
                                             "de editar.")
                                  .arg(QString::fromLatin1(c.otra));
        EXPECT_EQ(e.ui.avisos, (QStringList{aviso, aviso}));
        EXPECT_FALSE(ds->Editing());
        EXPECT_NE(w->PanelEstado()->text(), "Editando");

        QTest::keyClick(p.KeyControl, Qt::Key_Return);
        Clic(editar);
        EXPECT_EQ(e.ui.avisos.size(), 2);
        ASSERT_EQ(ds->State(), EstadoDataSet::Editando);
        EXPECT_EQ(ds->FieldByName(p.KeyField).AsString(), QString::fromLatin1(c.otra));
        ds->Cancel();
    }
}

// Ctrl+Del in the grid of the operator's localities asks the user's delete question, then the
// operator's deletion rule refuses, naming OperadorLocalidad; nothing is deleted and the mode
// ends in "Consulta".
TEST(AccionesAvisadas, CtrlSuprEnLasLocalidadesDelOperadorPreguntaYRechaza)
{
    struct Caso {
        const char* nombre;
        int interruptor; // DelOperador
        bool respuesta;
        QStringList preguntas;
        QStringList errores;
    } casos[] = {
        {"con pregunta, Sí", 1, true, {PreguntaEliminar("Operador 2 - Dos")}, {kImposibleOperadorLocalidad}},
        {"con pregunta, No", 1, false, {PreguntaEliminar("Operador 2 - Dos")}, {}},
        {"sin pregunta", 0, true, {}, {kImposibleOperadorLocalidad}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.interruptores("Operador", c.interruptor);
        TfrmOperadores w(e.kit);
        Mostrar(w);
        Teclear(w.dbeId, "2");
        w.OperadorLocalidad->setCurrentIndex(1);
        ASSERT_EQ(w.wwDBGrid->model()->rowCount(), 1);
        e.ui.Responder(c.respuesta);
        Clic(w.wwDBGrid->viewport());
        QTest::keyClick(w.wwDBGrid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(e.ui.preguntas.join(u'|').toStdString(), c.preguntas.join(u'|').toStdString());
        EXPECT_EQ(e.ui.errores.join(u'|').toStdString(), c.errores.join(u'|').toStdString());
        EXPECT_EQ(w.PanelEstado()->text(), "Consulta");
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 2"), 2);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Operadores WHERE IdOperador = 2"), 1);
        EXPECT_EQ(w.wwDBGrid->model()->rowCount(), 1);
    }
}

// The grid's rows are those of the operator it was read for: with another operator typed on the
// first page, Ctrl+Del and Editar change nothing and say why.
TEST(AccionesAvisadas, LasLocalidadesDelOperadorSonDelOperadorEscrito)
{
    EntornoMaestros e;
    e.interruptores("Operador", 1);
    TfrmOperadores w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "1");
    w.OperadorLocalidad->setCurrentIndex(1);
    ASSERT_EQ(w.wwDBGrid->model()->rowCount(), 2);
    w.dbeId->setText("2");
    w.wwDBGrid->setFocus();
    QTest::keyClick(w.wwDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(w.wwDBGrid, Qt::Key_E, Qt::ControlModifier);
    const QString aviso = "La lista mostrada es la del Operador 1 y la clave escrita es \"2\": busque ese Operador con "
                          "Enter antes de continuar.";
    EXPECT_EQ(e.ui.avisos, (QStringList{aviso, aviso}));
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    EXPECT_FALSE(e.datos().qryOperadorLocalidad.Editing());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 1"), 2);
}

// However a new, edited or deleted row ends (the navigator's Post or Cancel, a deletion the
// database refuses), the status bar no longer shows "Nuevo", "Editando" or "Eliminando".
TEST(AccionesAvisadas, LaBarraDejaElModoCuandoLaAccionTermina)
{
    enum Fin { NuevoGrabado, NuevoCancelado, EditadoCancelado, BorradoRechazado };
    const struct {
        const char* nombre;
        Fin fin;
        const char* durante;
    } casos[] = {
        {"fila nueva grabada con el navegador", NuevoGrabado, "Nuevo"},
        {"fila nueva cancelada con el navegador", NuevoCancelado, "Nuevo"},
        {"edición cancelada con el navegador", EditadoCancelado, "Editando"},
        {"borrado de una fila que otra sesión ya borró", BorradoRechazado, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.interruptores("LocalidadesAdjuntas", 0);
        TfrmLocalidadesAdjuntas w(e.kit);
        Mostrar(w);
        Teclear(w.dbeId, "1");
        DataSet& ds = e.datos().qryLocalidadesAdjuntas;
        QStringList errores;
        w.DBNavigator->AlError = [&](const QString& m) { errores << m; };
        switch (c.fin) {
        case NuevoGrabado:
        case NuevoCancelado:
            w.dbGLocalidadesAdjuntas->setFocus();
            QTest::keyClick(w.dbGLocalidadesAdjuntas, Qt::Key_I, Qt::ControlModifier);
            ds.FieldByName("IdLocalidad").SetValue("05001");
            ds.FieldByName("IdLocalidadGestion").SetValue("05001");
            break;
        case EditadoCancelado:
            Clic(w.bbEdit);
            break;
        case BorradoRechazado:
            e.sql("DELETE FROM LocalidadesAdjuntas WHERE IdOperador = 1");
            Clic(w.bbDelete);
            break;
        }
        if (c.durante) {
            EXPECT_EQ(w.PanelEstado()->text(), c.durante);
            w.DBNavigator->Boton(c.fin == NuevoGrabado ? BotonNavegador::Grabar : BotonNavegador::Cancelar)->click();
            EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(e.ui.errores.size(), 1) << "the database's refusal is shown";
        }
        EXPECT_FALSE(ds.Editing());
        EXPECT_EQ(w.PanelEstado()->text(), "Consulta");
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 1 AND IdLocalidad = '05001'"),
            c.fin == NuevoGrabado ? 1 : 0);
    }
}
