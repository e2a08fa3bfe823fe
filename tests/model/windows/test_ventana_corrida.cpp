// The run window over a test database, with fake step methods: the task list, the
// progress bar and the log follow the run; input elsewhere is blocked while it runs;
// closing during a run asks and stops it between steps.

#include "../FixturaModelo.h"
#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "RegionalPrograma.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/RegistroVentanas.h"
#include "model/windows/ModeloColumnas.h"
#include "model/windows/TfrmRun.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::InteraccionGuionada;

namespace {

const QString kDetener = "Hay un cálculo en curso.\r\nSi cierra la ventana, el cálculo se detendrá al terminar el "
                         "paso actual y no se guardará ningún resultado de este cálculo.\r\nDesea detener el cálculo?";

// Project 3 of "ana" with scenarios 7 and 8, every module loaded.
struct Entorno : peln::prueba::ModulosPrueba {
    UntUtilities kit{modulo};
    TDatos datos{bd.con()};
    // What each fake step does besides being called, by method name.
    QHash<QString, std::function<void(TDatos&, ArgumentosPaso&)>> pasos;
    QStringList llamadas;

    Entorno()
    {
        prueba::CrearProyecto(bd.con(), 3);
        for (int e : {7, 8}) {
            prueba::CrearEscenario(bd.con(), 3, e);
            prueba::FijarModulos(bd.con(), 3, e, prueba::ModulosCompletos());
        }
        modulo.UsuarioActual = "ana";
        modulo.AbrirPreferencias();
        db.qryProyectos.SetParam("IdUsuario", modulo.UsuarioActual);
        db.qryProyectos.Open();
        modulo.LoadEscenarios();
    }

    PasosCorrida registro()
    {
        return [this](Corrida& c) {
            for (const QString& m : Corrida::MetodosConocidos())
                c.Registrar(m, [this, m](TDatos& d, ArgumentosPaso& a) {
                    llamadas << m;
                    if (const auto f = pasos.value(m))
                        f(d, a);
                });
        };
    }

    QVariant escenario(int e, const char* columna)
    {
        return Consulta::Valor(bd.con(),
            QString("SELECT %1 FROM Escenarios WHERE IdProyecto = 3 AND IdEscenario = :e").arg(columna), {{"e", e}});
    }
};

QStringList lineas(const TfrmRun& w)
{
    QStringList r;
    for (int i = 0; i < w.lbLog->count(); ++i)
        r << w.lbLog->item(i)->text();
    return r;
}

// The task list's cell of the scenario's row, as the user sees it.
QVariant celda(const TfrmRun& w, int escenario, const QString& titulo, int rol = Qt::DisplayRole)
{
    const QAbstractItemModel* m = w.DBTodoList->model();
    int columna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == titulo)
            columna = c;
    for (int f = 0; f < m->rowCount(); ++f)
        if (m->index(f, 1).data().toInt() == escenario)
            return m->index(f, columna).data(rol);
    return {};
}

} // namespace

TEST(VentanaCorrida, TareasCaptionYFecha)
{
    Entorno e;
    TfrmRun w(e.kit, e.datos, e.registro());
    EXPECT_EQ(w.windowTitle(), "Dimensionando y Costeando...");
    EXPECT_EQ(w.Button3->text(), "Procesar");
    EXPECT_EQ(w.bbCerrar->text(), "&Cerrar");
    QStringList titulos;
    for (int c = 0; c < w.DBTodoList->model()->columnCount(); ++c)
        titulos << w.DBTodoList->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"OK", "Escenario", "Calculado En", "Observaciones", "Progreso"}));
    EXPECT_EQ(w.DBTodoList->model()->rowCount(), 2);
    EXPECT_TRUE(w.DateLabel->text().endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(w.DBTodoList->model()->flags(w.DBTodoList->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST(VentanaCorrida, UnaCorridaMuestraProgresoYLineasDelLog)
{
    peln::prueba::RegionalPrograma regional;
    Entorno e;
    e.db.qryEscenarios.Locate("IdEscenario", 7);
    TfrmRun* w = nullptr;
    std::vector<bool> enCurso;
    struct Visto {
        int barra;
        QVariant tarea;
        bool procesar;
    };
    QHash<QString, Visto> vistos;
    for (const char* m : {"CalcularPorcRedAerea", "CargarInfoTR", "CargarInfoCX", "CalcularOpexIX"})
        e.pasos[m] = [&, m](TDatos&, ArgumentosPaso&) {
            vistos[m] = {w->pbProgreso->value(), celda(*w, 7, "Progreso"), w->Button3->isEnabled()};
        };
    TfrmRun ventana(e.kit, e.datos, e.registro());
    w = &ventana;
    QObject::connect(w, &TfrmRun::enCursoCambiado, [&](bool b) { enCurso.push_back(b); });
    w->show();

    EXPECT_EQ(w->RunOneEscenario(), ResultadoCorrida::Calculado);

    // The progress the run shows after the call before each of these, in the bar and the list.
    const std::pair<const char*, int> esperados[]
        = {{"CalcularPorcRedAerea", 4}, {"CargarInfoTR", 27}, {"CargarInfoCX", 73}, {"CalcularOpexIX", 100}};
    for (const auto& [metodo, valor] : esperados) {
        SCOPED_TRACE(metodo);
        ASSERT_TRUE(vistos.contains(metodo));
        EXPECT_EQ(vistos[metodo].barra, valor);
        EXPECT_EQ(vistos[metodo].tarea.toInt(), valor);
        EXPECT_FALSE(vistos[metodo].procesar) << "Procesar stays disabled while the run is in progress";
    }
    EXPECT_EQ(enCurso, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w->Button3->isEnabled());
    EXPECT_EQ(w->pbProgreso->value(), 100);

    const QStringList log = lineas(*w);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[0], "Iniciando Calculos Planta Externa para Proyecto:3 Escenario:7");
    EXPECT_EQ(log[1], "   Iniciando Cargue Planta Externa...");
    EXPECT_EQ(log[2], "   Terminando Cargue Planta Externa.");
    EXPECT_TRUE(log.contains("Iniciando Calculos Conmutación:3 Escenario:7"));
    EXPECT_EQ(log[log.size() - 2], "   Iniciando Calculo Opex...");
    // A clean run says when it ended and how long it took.
    EXPECT_TRUE(QRegularExpression("^Corrida terminada a las \\d\\d:\\d\\d:\\d\\d \\(duración \\d+,\\d s\\)\\.$")
                    .match(log.last())
                    .hasMatch())
        << log.last().toStdString();

    // The task list shows the stored end state: checked, today, 100 %.
    EXPECT_EQ(celda(*w, 7, "OK", Qt::CheckStateRole).toInt(), Qt::Checked);
    // In the program's date format, as every other date (d/MMM/yyyy, Spanish months).
    const QDate hoy = QDate::currentDate();
    const char* meses[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"};
    EXPECT_EQ(celda(*w, 7, "Calculado En").toString(),
        QStringLiteral("%1/%2/%3").arg(hoy.day()).arg(QLatin1String(meses[hoy.month() - 1])).arg(hoy.year()));
    EXPECT_EQ(celda(*w, 7, "Progreso").toInt(), 100);
    EXPECT_EQ(celda(*w, 8, "OK", Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(e.db.qryEscenarios.FieldByName("IdEscenario").AsInteger(), 7) << "the current scenario stays";
    EXPECT_TRUE(e.escenario(7, "Estado").toBool());
}

TEST(VentanaCorrida, ProcesarCalculaLosEscenariosDelProyectoActual)
{
    struct Caso {
        const char* nombre;
        std::vector<int> calculados; // computed before
        bool sinEscenarios;
        QStringList avisos;
        bool estado8;
    } casos[] = {
        {"dos escenarios", {}, false, {"Proceso terminado."}, true},
        {"uno ya calculado se rechaza y se sigue", {7}, false,
            {"El Escenario :7 ya Fue Calculado.", "Proceso terminado."}, true},
        {"proyecto sin escenarios", {}, true, {"Proceso terminado."}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        for (int id : c.calculados)
            Consulta::Ejecutar(
                e.bd.con(), "UPDATE Escenarios SET Estado = :t WHERE IdEscenario = :e", {{"t", true}, {"e", id}});
        if (c.sinEscenarios)
            Consulta::Ejecutar(e.bd.con(), "DELETE FROM Escenarios");
        e.modulo.LoadEscenarios();
        TfrmRun w(e.kit, e.datos, e.registro());
        w.lbLog->addItem("de antes");
        w.Button3->click();
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_FALSE(lineas(w).contains("de antes"));
        EXPECT_EQ(e.escenario(8, "Estado").toBool(), c.estado8);
        if (c.estado8) {
            EXPECT_EQ(celda(w, 8, "OK", Qt::CheckStateRole).toInt(), Qt::Checked);
        }
    }
}

// "Procesar" runs one scenario after another: each one's progress cell follows its own
// steps, and a scenario already done keeps showing where it ended while the next one runs.
TEST(VentanaCorrida, ProcesarMuestraElProgresoDeCadaEscenario)
{
    Entorno e;
    e.modulo.LoadEscenarios();
    TfrmRun* w = nullptr;
    QList<std::pair<QVariant, QVariant>> vistos; // (scenario 7, scenario 8) at each step
    e.pasos["CargarInfoCX"] = [&](TDatos&, ArgumentosPaso&) {
        vistos.append({celda(*w, 7, "Progreso"), celda(*w, 8, "Progreso")});
    };
    TfrmRun ventana(e.kit, e.datos, e.registro());
    w = &ventana;
    w->show();
    w->Button3->click();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].first.toInt(), 73) << "the first scenario at its switching step";
    EXPECT_EQ(vistos[1].first.toInt(), 100) << "the first scenario, done, while the second runs";
    EXPECT_EQ(vistos[1].second.toInt(), 73) << "the second scenario at its switching step";
    EXPECT_EQ(celda(*w, 7, "Progreso").toInt(), 100);
    EXPECT_EQ(celda(*w, 8, "Progreso").toInt(), 100);
}

TEST(VentanaCorrida, SinEscenarioActualOEditandoloNoSeCalcula)
{
    for (const bool editando : {false, true}) {
        SCOPED_TRACE(editando ? "editando" : "sin escenario");
        Entorno e;
        if (editando) {
            e.db.qryEscenarios.Edit();
            e.db.qryEscenarios.FieldByName("Nombre").SetValue("Cambio");
        } else {
            e.db.qryEscenarios.Close();
        }
        TfrmRun w(e.kit, e.datos, e.registro());
        if (!editando)
            e.db.qryEscenarios.Close();
        EXPECT_EQ(w.RunOneEscenario(), ResultadoCorrida::Fallido);
        EXPECT_EQ(e.ui.avisos,
            QStringList{editando ? "Debe Grabar el Escenario, Antes de Continuar con esta Operación"
                                 : "Debe Tener al menos un Escenario, para realizar esta operación."});
        EXPECT_TRUE(e.llamadas.isEmpty());
    }
}

// Closing during a run: Yes stops it before the next step and rolls it back; No lets it finish.
TEST(VentanaCorrida, CerrarDuranteLaCorridaPreguntaYDetiene)
{
    for (const bool detener : {true, false}) {
        SCOPED_TRACE(detener ? "Sí" : "No");
        Entorno e;
        Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET Progreso = 55 WHERE IdEscenario = 7");
        e.modulo.LoadEscenarios();
        auto* w = new TfrmRun(e.kit, e.datos, e.registro());
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfrmRun> vivo = w;
        w->show();
        e.pasos["CargarPlantaExterna"] = [](TDatos& d, ArgumentosPaso& a) {
            Consulta::Ejecutar(d.Connection(),
                "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idOrigen, "
                "idItem, Cantidad) VALUES (:v, :p, :e, :o, :l, 'PDI', 'X', 1)",
                {{"v", a.clave.IdVersion}, {"p", a.clave.IdProyecto}, {"e", a.clave.IdEscenario},
                    {"o", a.clave.IdOperador}, {"l", a.clave.IdLocalidad}});
        };
        // The user closes the window while the traffic step runs.
        e.pasos["CargarInfoTR"] = [&](TDatos&, ArgumentosPaso&) {
            e.ui.Responder(detener);
            w->close();
            EXPECT_TRUE(vivo) << "the window stays while the step runs";
        };
        const ResultadoCorrida r = w->RunOneEscenario();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(e.ui.preguntas, QStringList{kDetener});
        EXPECT_EQ(r, detener ? ResultadoCorrida::Detenido : ResultadoCorrida::Calculado);
        EXPECT_EQ(vivo.isNull(), detener);
        // Stopped: the step under way ends, no later step runs, and nothing of the run stays.
        EXPECT_EQ(e.llamadas.contains("BlanquearTransmision"), !detener);
        EXPECT_EQ(e.escenario(7, "Estado").toBool(), !detener);
        EXPECT_EQ(e.escenario(7, "Progreso").toInt(), detener ? 55 : 100);
        EXPECT_EQ(Consulta::Valor(e.bd.con(), "SELECT COUNT(*) FROM InfoINSUMOS").toInt(), detener ? 0 : 1);
        if (vivo)
            delete w;
    }
}

// While a run is in progress other windows take no input and do not close; the run window's own does.
TEST(VentanaCorrida, DuranteLaCorridaSoloLaVentanaDeCorridaRecibeEntrada)
{
    Entorno e;
    QWidget otra;
    auto* boton = new QPushButton("Otra", &otra);
    int pulsado = 0;
    QObject::connect(boton, &QPushButton::clicked, [&] { ++pulsado; });
    otra.show();
    TfrmRun w(e.kit, e.datos, e.registro());
    w.show();
    bool otraCerrada = true;
    bool listaEnfocable = false;
    e.pasos["CargarInfoCX"] = [&](TDatos&, ArgumentosPaso&) {
        QTest::mouseClick(boton, Qt::LeftButton);
        QTest::keyClick(boton, Qt::Key_Space);
        otraCerrada = otra.close();
        QTest::mouseClick(w.lbLog->viewport(), Qt::LeftButton);
        listaEnfocable = true;
    };
    EXPECT_EQ(w.RunOneEscenario(), ResultadoCorrida::Calculado);
    EXPECT_EQ(pulsado, 0);
    EXPECT_FALSE(otraCerrada);
    EXPECT_TRUE(otra.isVisible());
    EXPECT_TRUE(listaEnfocable);
    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_EQ(pulsado, 1) << "input returns when the run ends";
}

TEST(VentanaCorrida, LaVentanaEsUnaSolaYRecibeElLogDelModeloMientrasExiste)
{
    Entorno e;
    QMdiArea area;
    RegistroVentanas registro(&area);
    AccesoCorrida acceso{&registro, &e.datos, e.registro()};
    EXPECT_EQ(acceso.Existente(), nullptr);
    TfrmRun* w = acceso.Mostrar(e.kit);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(acceso.Mostrar(e.kit), w);
    EXPECT_EQ(acceso.Existente(), w);
    e.datos.Log("   Generando pares por metro...");
    EXPECT_EQ(lineas(*w), QStringList{"   Generando pares por metro..."});
    w->lbLog->addItem("otra");
    w->RecargarTareas();
    EXPECT_EQ(w->lbLog->count(), 0);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(acceso.Existente(), nullptr);
    EXPECT_NO_THROW(e.datos.Log("sin ventana"));
    EXPECT_EQ(AccesoCorrida{}.Mostrar(e.kit), nullptr) << "without a model there is no run window";
}
