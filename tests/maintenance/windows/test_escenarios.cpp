// The scenarios window: insert and delete through the record keyboard protocol, the
// refusals of the scenario actions, "Habilitar", the origin look-ups, the default
// scenario, the run and the windows of the other subsystems.

#include "EleccionCombo.h"
#include "test_escenarios_fixtura.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "model/windows/TfrmRun.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

using namespace peln;
using namespace peln::prueba;

namespace {

// The scenarios window over project 4, scenario `escenario` current.
struct Ventana {
    explicit Ventana(EntornoEscenarios& e, int escenario = 1, int proyecto = 4)
    {
        e.db.qryProyectos.Locate("IdProyecto", proyecto);
        e.modulo.LoadEscenarios();
        e.db.qryEscenarios.Locate("IdEscenario", escenario);
        w = new TfrmEscenarios(e.kit, e.enlaces());
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    ~Ventana() { delete w.data(); }
    TfrmEscenarios* operator->() const { return w; }
    QPointer<TfrmEscenarios> w;
};

} // namespace

TEST(Escenarios, AbreSobreElEscenarioActualConSusControlesLigados)
{
    EntornoEscenarios e;
    Ventana w(e, 2);
    EXPECT_EQ(w->windowTitle(), "Escenarios");
    EXPECT_EQ(Actual(e.db.qryEscenarios, "IdEscenario").toInt(), 2);
    EXPECT_EQ(w->dbeId->text(), "2");
    EXPECT_EQ(w->dbeNombre->text(), "Alterno");
    EXPECT_EQ(w->dbeIdProyecto->text(), "Con escenarios");
    EXPECT_EQ(w->desLocalidad->text(), "Bogotá");
    EXPECT_NE(w->DBNavigator->dataSource(), nullptr) << "Editar works at once";
    // The localities offered are the operator's.
    QStringList localidades;
    for (int i = 0; i < w->dbLULocalidad->count(); ++i)
        localidades << w->dbLULocalidad->itemData(i).toString();
    EXPECT_EQ(localidades, (QStringList{"05001", "11001"}));
    EXPECT_EQ(w->DBText1->text(), "2");
    // The version list shows number, name and date; the box keeps the name, the value is the number.
    const QAbstractItemModel* versiones = w->dbluIdVersion->model();
    ASSERT_EQ(versiones->columnCount(), 3);
    ASSERT_EQ(versiones->rowCount(), 2);
    EXPECT_EQ(versiones->index(1, 0).data().toString(), "2");
    EXPECT_EQ(versiones->index(1, 1).data().toString(), "V2");
    EXPECT_TRUE(versiones->index(1, 2).data().toString().contains("2025"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w->dbluIdVersion->itemData(i).toInt(), i + 1);
    EXPECT_TRUE(w->dbluIdVersion->currentText() == "V1" || w->dbluIdVersion->currentText() == "V2");
}

TEST(Escenarios, InsertarYBorrarConYSinElInterruptor)
{
    enum Accion { Insertar, Borrar };
    struct Caso {
        const char* nombre;
        Accion accion;
        int interruptor;
        bool respuesta;
        QStringList preguntas;
        bool existe; // scenario 4/3 after an insert, 4/1 after a delete
    } casos[] = {
        {"insertar sin preguntar", Insertar, 0, false, {}, true},
        {"insertar, NewEscenario 1, Sí", Insertar, 1, true, {kInsertar}, true},
        {"insertar, NewEscenario 1, No", Insertar, 1, false, {kInsertar}, false},
        {"borrar sin preguntar", Borrar, 0, false, {}, false},
        {"borrar, DelEscenario 1, Sí", Borrar, 1, true, {Eliminar("Escenario 1 - Base")}, false},
        {"borrar, DelEscenario 1, No", Borrar, 1, false, {Eliminar("Escenario 1 - Base")}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        e.interruptores("Escenario", c.interruptor);
        Ventana w(e);
        Mostrar(*w.w);
        e.ui.Responder(c.respuesta);
        if (c.accion == Insertar) {
            Buscar(w->dbeId, "3");
            if (c.existe) {
                EXPECT_EQ(w->PanelEstado()->text(), "Nuevo");
                QTest::keyClicks(w->dbeNombre, "Nuevo de O'Hara");
                Elegir(w->dbluIdVersion, 2);
                Elegir(w->dbLUPOperador, 2);
                Elegir(w->dbLULocalidad, "76001");
                w->bbSave->click();
                EXPECT_EQ(w->PanelEstado()->text(), "Registro Grabado");
            }
            EXPECT_EQ(e.contar("Escenarios", 4, 3), c.existe ? 1 : 0);
            // The scenario and its module rows are written together.
            EXPECT_EQ(e.contar("EscenarioModulos", 4, 3), c.existe ? 9 : 0);
            if (c.existe) {
                EXPECT_EQ(e.escenarioDb(4, 3, "Nombre").toString(), "Nuevo de O'Hara");
                EXPECT_EQ(e.escenarioDb(4, 3, "IdVersion").toInt(), 2);
                EXPECT_EQ(e.escenarioDb(4, 3, "IdLocalidad").toString(), "76001");
                EXPECT_EQ(e.escenarioDb(4, 3, "TipoOrigen").toString(), "I");
                EXPECT_FALSE(e.escenarioDb(4, 3, "Estado").toBool());
            }
        } else {
            w->bbDelete->click();
            EXPECT_EQ(e.contar("Escenarios", 4, 1), c.existe ? 1 : 0);
            // Everything of the scenario goes with it, and nothing of another project's scenario 1.
            for (const char* tabla : {"EscenarioModulos", "Parametros", "InfoINSUMOS"}) {
                EXPECT_EQ(e.contar(tabla, 4, 1), c.existe ? (tabla == QString("EscenarioModulos") ? 9 : 1) : 0)
                    << tabla;
                EXPECT_EQ(e.contar(tabla, 8, 1), tabla == QString("EscenarioModulos") ? 9 : 1) << tabla;
            }
            if (!c.existe) {
                // A new scenario with the same number starts clean.
                e.interruptores("Escenario", 0);
                Buscar(w->dbeId, "1");
                QTest::keyClicks(w->dbeNombre, "Otra vez");
                w->bbSave->click();
                EXPECT_EQ(e.contar("InfoINSUMOS", 4, 1), 0);
                EXPECT_EQ(e.valor("SELECT SUM(EstadoCargue) FROM EscenarioModulos WHERE IdProyecto = 4 AND "
                                  "IdEscenario = 1")
                              .toInt(),
                    0);
            }
        }
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    }
}

TEST(Escenarios, LasAccionesExigenUnEscenarioGrabado)
{
    using Accion = void (TfrmEscenarios::*)();
    const std::pair<const char*, Accion> acciones[] = {
        {"Modulos", &TfrmEscenarios::bbModulosClick},
        {"Algoritmos", &TfrmEscenarios::bAlgoritmosClick},
        {"Reporte", &TfrmEscenarios::bbReporteClick},
        {"Predeterminar", &TfrmEscenarios::bbEstablecerClick},
        {"Calcular", &TfrmEscenarios::bbCalcularClick},
        {"Habilitar", &TfrmEscenarios::bbHabilitarClick},
        {"Observaciones", &TfrmEscenarios::bObservacionesClick},
    };
    enum Estado { Editando, Insertando, SinEscenario };
    for (const Estado estado : {Editando, Insertando, SinEscenario})
        for (const auto& [nombre, accion] : acciones) {
            SCOPED_TRACE(std::string(nombre) + " " + std::to_string(estado));
            EntornoEscenarios e;
            Ventana w(e, 1, estado == SinEscenario ? 5 : 4);
            bool notas = false;
            bool reporte = false;
            w->AlAbrirNotas = [&](QDialog&) { notas = true; };
            w->AlVerReporte = [&](const QString&) { reporte = true; };
            if (estado == Editando) {
                w->bbEdit->click();
            } else if (estado == Insertando) {
                w->dbeId->setText("9");
                QTest::keyClick(w->dbeId, Qt::Key_Return);
            }
            (w.w.data()->*accion)();
            const bool observaciones = QString(nombre) == "Observaciones";
            const QStringList esperado = estado == SinEscenario ? QStringList{kSinEscenario}
                : observaciones                                 ? QStringList{}
                                                                : QStringList{kDebeGrabar};
            EXPECT_EQ(e.ui.avisos, esperado);
            EXPECT_EQ(notas, observaciones && estado != SinEscenario) << "the notes may be edited with the record";
            EXPECT_FALSE(reporte);
            EXPECT_TRUE(e.pedidas.isEmpty());
            EXPECT_TRUE(e.pasos.isEmpty());
            EXPECT_EQ(e.preferencia("LoadEscenario").toInt(), -1);
            EXPECT_TRUE(e.escenarioDb(4, 1, "Estado").toBool());
        }
}

TEST(Escenarios, HabilitarUnEscenario)
{
    struct Caso {
        const char* nombre;
        int escenario;
        std::vector<bool> respuestas;
        QStringList avisos;
        int preguntas;
        bool estado;
        int progreso;
    } casos[] = {
        {"no calculado", 2, {}, {"Este Escenario se encuentra Habilitado."}, 0, false, 30},
        {"calculado, Sí y Sí", 1, {true, true}, {}, 2, false, 0},
        {"calculado, Sí y No", 1, {true, false}, {}, 2, true, 100},
        {"calculado, No", 1, {false}, {}, 1, true, 100},
    };
    const QString q1 = "Este Escenario se Encuentra Calculado.\r\nSí lo Habilita perderá los calculos ya elaborados.  "
                       "Desea Habilitarlo?";
    const QString q2 = "Realmente desea Hacerlo ?.\r\nSí lo Habilita perderá los calculos ya elaborados.  "
                       "Desea Habilitarlo?";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        Ventana w(e, c.escenario);
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        w->bbHabilitar->click();
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.preguntas, (QStringList{q1, q2}.mid(0, c.preguntas)));
        EXPECT_EQ(e.escenarioDb(4, c.escenario, "Estado").toBool(), c.estado);
        EXPECT_EQ(e.escenarioDb(4, c.escenario, "Progreso").toInt(), c.progreso);
        EXPECT_EQ(valores::ComoLogico(Actual(e.db.qryEscenarios, "Estado")), c.estado) << "the record shows it";
        EXPECT_EQ(e.contar("InfoINSUMOS", 4, c.escenario), 1) << "results stay until the next run";
    }
}

TEST(Escenarios, ElTipoDeOrigenHabilitaLosCamposDeOrigen)
{
    EntornoEscenarios e;
    Ventana w(e, 2);
    Mostrar(*w.w);
    // Browsing: the stored cloned scenario shows them enabled, the imported one disabled.
    EXPECT_TRUE(w->dbLUProyectoOrigen->isEnabled());
    EXPECT_TRUE(w->dbluEscenarioOrigen->isEnabled());
    QTest::keyClick(w->dbeNombre, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Actual(e.db.qryEscenarios, "IdEscenario").toInt(), 1);
    EXPECT_FALSE(w->dbLUProyectoOrigen->isEnabled());
    EXPECT_FALSE(w->dbluEscenarioOrigen->isEnabled());

    // Editing: "C" enables them, "I" empties and disables them.
    w->bbEdit->click();
    Elegir(w->dbLUTipoOrigen, "C");
    EXPECT_TRUE(w->dbLUProyectoOrigen->isEnabled());
    Elegir(w->dbLUProyectoOrigen, 6);
    // The origin scenarios are those of the origin project.
    ASSERT_EQ(w->dbluEscenarioOrigen->count(), 1);
    EXPECT_EQ(w->dbluEscenarioOrigen->itemText(0), "De origen");
    Elegir(w->dbluEscenarioOrigen, 5);
    EXPECT_EQ(Actual(e.db.qryEscenarios, "IdProyectoOrigen").toInt(), 6);
    EXPECT_EQ(Actual(e.db.qryEscenarios, "IdEscenarioOrigen").toInt(), 5);
    Elegir(w->dbLUTipoOrigen, "I");
    EXPECT_FALSE(w->dbLUProyectoOrigen->isEnabled());
    EXPECT_TRUE(Actual(e.db.qryEscenarios, "IdProyectoOrigen").isNull());
    EXPECT_TRUE(Actual(e.db.qryEscenarios, "IdEscenarioOrigen").isNull());
    w->bbSave->click();
    EXPECT_TRUE(e.escenarioDb(4, 1, "IdProyectoOrigen").isNull());
    EXPECT_EQ(e.escenarioDb(4, 1, "TipoOrigen").toString(), "I");
}

TEST(Escenarios, UnCambioDeOperadorOfreceSusLocalidades)
{
    EntornoEscenarios e;
    Ventana w(e, 1);
    w->bbEdit->click();
    Elegir(w->dbLUPOperador, 2);
    ASSERT_EQ(w->dbLULocalidad->count(), 1);
    EXPECT_EQ(w->dbLULocalidad->itemText(0), "Cali");
    w->bbCancel->click();
    EXPECT_EQ(w->dbLULocalidad->count(), 2);
}

TEST(Escenarios, PredeterminarGuardaElEscenarioYSuProyecto)
{
    EntornoEscenarios e;
    Ventana w(e, 2);
    w->bbEstablecer->click();
    EXPECT_EQ(e.preferencia("LoadEscenario").toInt(), 2);
    EXPECT_EQ(e.preferencia("LoadProyecto").toInt(), 4);
    EXPECT_EQ(e.paneles.value(2), "Escenario Activo:2");
    EXPECT_FALSE(e.modulo.QryPreferencias.Editing());
}

TEST(Escenarios, CalcularMuestraLaVentanaDeCorridaYCalculaElEscenario)
{
    for (const bool conProyectos : {false, true}) {
        SCOPED_TRACE(conProyectos ? "con la ventana de proyectos" : "sin ella");
        EntornoEscenarios e;
        e.area.show();
        Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET Estado = :f WHERE IdProyecto = 4", {{"f", false}});
        e.modulo.LoadEscenarios();
        QWidget* proyectos = nullptr;
        if (conProyectos) {
            proyectos = e.registro.Abrir(TfrmProyectos::Clase, [&e] { return new TfrmProyectos(e.kit, e.enlaces()); });
            escenarios::Marco(proyectos)->move(40, 30);
        }
        auto* w = qobject_cast<TfrmEscenarios*>(
            e.registro.Abrir(TfrmEscenarios::Clase, [&e] { return new TfrmEscenarios(e.kit, e.enlaces()); }));
        e.db.qryEscenarios.Locate("IdEscenario", 2);
        w->bbCalcular->click();
        TfrmRun* run = AccesoCorrida{&e.registro}.Existente();
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(e.pasos.contains("CargarPlantaExterna"));
        EXPECT_TRUE(e.escenarioDb(4, 2, "Estado").toBool());
        EXPECT_FALSE(e.escenarioDb(4, 1, "Estado").toBool()) << "only the current scenario runs";
        EXPECT_TRUE(w->bbCalcular->isEnabled());
        if (conProyectos) {
            EXPECT_EQ(escenarios::Marco(proyectos)->pos(), QPoint(0, 0));
            EXPECT_EQ(escenarios::Marco(run)->pos(), QPoint(escenarios::Marco(proyectos)->width(), 0));
        }
        // A computed scenario is refused by the run itself.
        w->bbCalcular->click();
        EXPECT_EQ(e.ui.avisos, QStringList{"El Escenario :2 ya Fue Calculado."});
    }
}

TEST(Escenarios, LasAccionesDeshabilitadasMientrasCorre)
{
    EntornoEscenarios e;
    Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET Estado = :f WHERE IdProyecto = 4", {{"f", false}});
    e.modulo.LoadEscenarios();
    auto* w = qobject_cast<TfrmEscenarios*>(
        e.registro.Abrir(TfrmEscenarios::Clase, [&e] { return new TfrmEscenarios(e.kit, e.enlaces()); }));
    EnlacesEscenarios enlaces = e.enlaces();
    bool habilitadas = true;
    enlaces.corrida.pasos = [&](Corrida& c) {
        c.Registrar("CargarInfoCX", [&](TDatos&, ArgumentosPaso&) {
            habilitadas = w->bbHabilitar->isEnabled() || w->bbEdit->isEnabled() || w->dbeId->isEnabled();
        });
    };
    TfrmRun* run = enlaces.corrida.Mostrar(e.kit);
    ASSERT_NE(run, nullptr);
    w->bbCalcular->click();
    EXPECT_FALSE(habilitadas);
    EXPECT_TRUE(w->bbHabilitar->isEnabled());
    EXPECT_TRUE(w->dbeId->isEnabled());
}

TEST(Escenarios, ModulosYAlgoritmosAbrenLasVentanasDeOtrosSubsistemas)
{
    for (const bool hay : {false, true}) {
        SCOPED_TRACE(hay ? "construidas" : "aún no");
        EntornoEscenarios e;
        e.hayVentanas = hay;
        Ventana w(e, 2);
        w->bbModulos->click();
        w->bAlgoritmos->click();
        EXPECT_EQ(e.pedidas, (QStringList{"TfrmEscenarioModulos", "TfrmAlgoritmos"}));
        EXPECT_EQ(e.ui.avisos.size(), hay ? 0 : 2);
        if (!hay) {
            EXPECT_EQ(e.ui.avisos.first(), "Esta función aún no forma parte del programa.");
        }
        // The modules window finds the scenario's module rows open.
        EXPECT_EQ(e.db.qryEscenarioModulos.Active() ? e.db.qryEscenarioModulos.RecordCount() : -1, hay ? 9 : -1);
        if (hay) {
            EXPECT_EQ(e.db.qryEscenarioModulos.Param("IdEscenario").toInt(), 2);
        }
    }
}

TEST(Escenarios, LaBusquedaSoloAdmiteDigitosYElDialogoBusca)
{
    EntornoEscenarios e;
    Ventana w(e, 1);
    Mostrar(*w.w);
    w->dbeId->clear();
    w->dbeId->setFocus();
    QTest::keyClicks(w->dbeId, "2x-");
    EXPECT_EQ(w->dbeId->text(), "2");
    w->dbeId->clear();
    QStringList columnas;
    w->dbeId->AlAbrirDialogo = [&columnas](DialogoBusqueda& d) {
        // The dialog's caption and its two columns, under their captions.
        EXPECT_EQ(d.windowTitle(), "Escenarios");
        const QHeaderView* cabecera = d.Grilla()->horizontalHeader();
        for (int v = 0; v < cabecera->count(); ++v) {
            const int c = cabecera->logicalIndex(v);
            if (!d.Grilla()->isColumnHidden(c))
                columnas << d.Grilla()->model()->headerData(c, Qt::Horizontal).toString();
        }
        QTest::keyClicks(d.CampoBusqueda(), "alt");
        d.accept();
    };
    w->dbeId->AbrirDialogo();
    EXPECT_EQ(columnas, (QStringList{"Escenario", "Nombre"}));
    EXPECT_EQ(Actual(e.db.qryEscenarios, "IdEscenario").toInt(), 2);
    EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
}

TEST(Escenarios, NotasSoloLecturaSalvoEditando)
{
    for (const bool editando : {false, true}) {
        EntornoEscenarios e;
        Ventana w(e, 1);
        if (editando)
            w->bbEdit->click();
        bool soloLectura = false;
        w->AlAbrirNotas = [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Editor de Observaciones");
            soloLectura = d.findChild<TextoEnriquecidoDatos*>()->isReadOnly();
        };
        w->bObservaciones->click();
        EXPECT_EQ(soloLectura, !editando);
    }
}

// The number of a stored scenario is its key: retyping it while editing would leave its
// module rows and results behind under the old number.
TEST(Escenarios, ElNumeroNoSeReescribeAlEditar)
{
    EntornoEscenarios e;
    Ventana w(e, 1);
    Mostrar(*w.w);
    w->bbEdit->click();
    w->dbeId->setFocus();
    w->dbeId->end(false);
    QTest::keyClicks(w->dbeId, "7");
    w->bbSave->click();
    EXPECT_EQ(w->dbeId->text(), "1");
    EXPECT_EQ(e.contar("Escenarios", 4, 1), 1);
    EXPECT_EQ(e.contar("Escenarios", 4, 17), 0);
}
