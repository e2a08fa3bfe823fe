// Every way out of an edit stores what "Guardar" would store. A number typed into a record, a
// grid or a parameter inspector is saved by Guardar, Alt+arrows, Ctrl+R and the close question
// only when the whole text is a value of the field: a text that is not ("1,5e400", "e", a
// whole number too big for its column) is refused with Guardar's message and nothing of it
// is stored, never the prefix that last read as a number. Moves and re-reads never save
// without asking, naming the record, and refuse while the key on screen names another
// record. Driven with keys and the mouse as a user does, on both engines; the stored values
// are read from the database.

#include "test_maestros_fixtura.h"

#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmMaestros.h"
#include "maintenance/windows/VentanaParametros.h"
#include "maintenance/windows/VentanaSDH.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// The master data, and the parameters of scenario 4/1 as the current scenario.
struct EntornoSalidas : EntornoMaestros {
    EntornoSalidas()
    {
        sql("INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario, NumDuctosMinPrim) VALUES (1, 4, 1, 3)");
        sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
            "(10, 63, 0.8, 2, 1, 'STM1'), (10, 252, 0.8, 3, 2, 'STM4')");
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        db.qryProyectos.Locate(QStringLiteral("IdProyecto"), 4);
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), 1);
        ui.porDefecto = true; // "Sí" to every question
    }
    double guardado(const char* consulta) { return Consulta::Valor(bd.con(), QString::fromUtf8(consulta)).toDouble(); }
};

// A window shown on a record, ready for typing into the number.
struct Abierta {
    std::unique_ptr<VentanaMdi> w;
    DataSet* ds = nullptr;
    QWidget* teclas = nullptr; // the field, or the grid whose cell is typed
    std::function<void(const char*)> teclear; // over the value shown
    std::function<void()> guardar; // "Guardar" as this window offers it
    std::function<QString()> mostrado; // what the field shows; empty for a grid's cell
    bool guardarDejaElCampo = false; // "Guardar" is a button clicked: the field loses the focus first
};

// A window whose number is an EditNumerico.
Abierta Campo(VentanaMdi* v, DataSet* ds, EditNumerico* f, const std::function<void()>& guardar)
{
    Abierta a;
    a.w.reset(v);
    a.ds = ds;
    a.teclas = f;
    a.teclear = [f](const char* texto) { Sobrescribir(f, texto); };
    a.guardar = guardar;
    a.mostrado = [f] { return f->text(); };
    return a;
}

// A record window on the key, its number field typed over with the mouse and the keys.
template <class T> Abierta Registro(EntornoSalidas& e, const char* clave, EditNumerico* T::*campo)
{
    auto* v = new T(e.kit);
    Mostrar(*v);
    Teclear(v->dbeId, QString::fromLatin1(clave));
    // Where typing does not start the edit, Editar does.
    if (!v->Fuente()->AutoEdit())
        Clic(v->bbEdit);
    Abierta a = Campo(v, v->Fuente()->dataSet(), v->*campo, [v] { Clic(v->bbSave); });
    a.guardarDejaElCampo = true;
    return a;
}

// A grid window with its row in edit, the cell typed and left open.
Abierta Grilla(VentanaMdi* v, GrillaDatos* g, const char* columna, const char* valor,
    const std::function<void()>& editar, const std::function<void()>& guardar)
{
    Abierta a;
    a.w.reset(v);
    a.ds = g->dataSet();
    a.teclas = g;
    const int fila = filaCon(g->model(), QString::fromLatin1(columna), QString::fromLatin1(valor));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(fila, 0));
    editar();
    a.teclear = [g, fila, columna](const char* texto) {
        teclearCelda(g, fila, QString::fromLatin1(columna), QString::fromUtf8(texto), false);
    };
    a.guardar = guardar;
    a.mostrado = [] { return QString(); };
    return a;
}

enum class Salida { Guardar, AltDerecha, AltIzquierda, CtrlR, Cerrar };

const QList<Salida> kTodas{Salida::Guardar, Salida::AltDerecha, Salida::AltIzquierda, Salida::CtrlR, Salida::Cerrar};

struct Objetivo {
    const char* nombre;
    std::function<Abierta(EntornoSalidas&)> abrir;
    const char* campo; // as the messages name it
    const char* rango; // of a whole-number column ("de -32768 a 32767"); null for a real or money
    const char* valido; // typed, and the value it stores
    double valor;
    double original; // stored before
    const char* consulta; // the stored value
    const char* restaurar; // the original value stored again, for the next case
    const char* registro; // as the move and re-read question names it
    QList<Salida> salidas;
};

const Objetivo kObjetivos[] = {
    {"impuestos", [](EntornoSalidas& e) { return Registro(e, "99999", &TfrmImpuestos::dbeTarifaGravamenesIngreso); },
        "TarifaGravamenesIngreso", nullptr, "2,5", 2.5, 0.1,
        "SELECT TarifaGravamenesIngreso FROM Impuestos WHERE CodCiudad = '99999'",
        "UPDATE Impuestos SET TarifaGravamenesIngreso = 0.1 WHERE CodCiudad = '99999'", "Impuestos 99999", kTodas},
    {"líneas de insumos", [](EntornoSalidas& e) { return Registro(e, "L2", &TfrmLineasInsumos::dbeNivel); }, "Nivel",
        "de -2147483648 a 2147483647", "7", 7, 2, "SELECT Nivel FROM LineasInsumos WHERE IdLineaInsumo = 'L2'",
        "UPDATE LineasInsumos SET Nivel = 2 WHERE IdLineaInsumo = 'L2'", "LineaInsumo L2 - Sin uso", kTodas},
    {"localidades", [](EntornoSalidas& e) { return Registro(e, "11001", &TfrmLocalidades::dbeZ); }, "z", nullptr,
        "0,75", 0.75, 1.2, "SELECT z FROM Ciudades WHERE CodCiudad = '11001'",
        "UPDATE Ciudades SET z = 1.2 WHERE CodCiudad = '11001'", "Localidad 11001 - Bogotá", kTodas},
    {"relación de cámaras", [](EntornoSalidas& e) { return Registro(e, "1", &TfrmRelacCamaras::dbeMaximo); }, "Maximo",
        "de -2147483648 a 2147483647", "40", 40, 10, "SELECT Maximo FROM RelacCamaras WHERE Escala = 1",
        "UPDATE RelacCamaras SET Maximo = 10 WHERE Escala = 1", "RelacCamara 1", kTodas},
    {"lista de precios",
        [](EntornoSalidas& e) {
            auto* v = new TfrmListaPrecios(e.kit);
            Mostrar(*v);
            Teclear(v->dbeId, "CAB");
            Teclear(v->dbluIdVersion, "1");
            GrillaDatos* g = v->dbgListaPrecios;
            return Grilla(
                v, g, "Precio", "100", [g] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                [g] { QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier); });
        },
        "Precio", nullptr, "250,25", 250.25, 100, "SELECT Precio FROM ListaPrecDet WHERE idItem = 'CAB'",
        "UPDATE ListaPrecDet SET Precio = 100 WHERE idItem = 'CAB'", "ListaPrecDet 1 - CAB - 1 - 11001 - 0", kTodas},
    {"capacidad de elementos",
        [](EntornoSalidas& e) {
            auto* v = new TfrmCapacidadElementos(e.kit);
            Mostrar(*v);
            Navegador* n = v->DBNavigator;
            return Grilla(
                v, v->wwDBGrid2, "Capacidad", "20", [n] { n->Boton(BotonNavegador::Editar)->click(); },
                [n] { n->Boton(BotonNavegador::Grabar)->click(); });
        },
        "Capacidad", "de -32768 a 32767", "35", 35, 20,
        "SELECT MAX(Capacidad) FROM CapacidadElemento WHERE TipoElemento = 'C'",
        "UPDATE CapacidadElemento SET Capacidad = 20 WHERE TipoElemento = 'C' AND Capacidad = 35",
        "CapacidadElemento C - 20", kTodas},
    {"especificaciones SDH",
        [](EntornoSalidas& e) {
            auto* v = new TfrmEspecificacionesSDH(e.kit);
            Mostrar(*v);
            GrillaDatos* g = v->wwDBGrid1;
            return Grilla(
                v, g, "Cantidad", "1", [g] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                [g] { QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier); });
        },
        "Cantidad", "de -2147483648 a 2147483647", "7", 7, 1, "SELECT Cantidad FROM EspecSDH WHERE Capacidad = 2",
        "UPDATE EspecSDH SET Cantidad = 1 WHERE Capacidad = 2", "EspecSDH 10 - 2 - 63", kTodas},
    {"parámetros de planta externa",
        [](EntornoSalidas& e) {
            auto* v = new VentanaParametros(e.kit, *BuscarVentanaParametros(QStringLiteral("TParamPEForm")));
            Mostrar(*v);
            return Campo(v, &v->Datos(), static_cast<EditNumerico*>(v->Editor(QStringLiteral("NumDuctosMinPrim"))),
                [v] { v->DBEditBtns->Boton(BotonNavegador::Grabar)->click(); });
        },
        "NumDuctosMinPrim", "de -32768 a 32767", "7", 7, 3,
        "SELECT NumDuctosMinPrim FROM Parametros WHERE IdProyecto = 4 AND IdEscenario = 1",
        "UPDATE Parametros SET NumDuctosMinPrim = 3 WHERE IdProyecto = 4 AND IdEscenario = 1", nullptr,
        {Salida::Guardar, Salida::Cerrar}},
};

enum class Texto { Valido, Enorme, Desbordado, Letra };

QString Mensaje(const Objetivo& o, const char* texto, Texto c)
{
    if (c == Texto::Desbordado)
        return QStringLiteral("El valor \"%1\" está fuera del rango del campo \"%2\" (%3).")
            .arg(QString::fromLatin1(texto), QString::fromLatin1(o.campo), QString::fromLatin1(o.rango));
    return QStringLiteral("\"%1\" no es un número válido para el campo \"%2\" (el separador decimal es \",\").")
        .arg(QString::fromLatin1(texto), QString::fromLatin1(o.campo));
}

// Leaves the edit the way `s` says and checks what is stored.
void probarSalida(EntornoSalidas& e, const Objetivo& o, Abierta& a, const char* texto, Texto clase, Salida s)
{
    // The keys go where the focus is: the field, or the grid's cell still open.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco && (foco == a.teclas || a.teclas->isAncestorOf(foco)));
    switch (s) {
    case Salida::Guardar:
        a.guardar();
        break;
    case Salida::AltDerecha:
        QTest::keyClick(foco, Qt::Key_Right, Qt::AltModifier);
        break;
    case Salida::AltIzquierda:
        QTest::keyClick(foco, Qt::Key_Left, Qt::AltModifier);
        break;
    case Salida::CtrlR:
        QTest::keyClick(foco, Qt::Key_R, Qt::ControlModifier);
        break;
    case Salida::Cerrar:
        a.w->close();
        break;
    }
    // The questions: the close question and a move or re-read name the record. A move or a
    // re-read runs the checks first: a text refused is told without asking anything.
    QStringList preguntas;
    if (s == Salida::Cerrar)
        preguntas << QStringLiteral("Desea guardar antes de Salir.?")
                + (o.registro ? u'\n' + QString::fromUtf8(o.registro) : QString());
    else if (s != Salida::Guardar && clase == Texto::Valido)
        preguntas << QStringLiteral("¿Desea guardar los cambios de %1?").arg(QString::fromUtf8(o.registro));
    EXPECT_EQ(e.ui.preguntas, preguntas) << e.ui.preguntas.join(u'|').toStdString();

    if (clase == Texto::Valido) {
        EXPECT_EQ(e.ui.errores, QStringList()) << e.ui.errores.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(e.guardado(o.consulta), o.valor);
        EXPECT_FALSE(a.ds->Editing());
        return;
    }
    EXPECT_EQ(e.ui.errores, QStringList{Mensaje(o, texto, clase)}) << e.ui.errores.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(e.guardado(o.consulta), o.original) << "never the prefix that read as a number";
    if (s != Salida::Guardar || !a.guardarDejaElCampo) {
        EXPECT_TRUE(a.ds->Editing()) << "a refused check keeps the edit open";
        EXPECT_NE(a.w->PanelEstado()->text(), "Consulta") << "the mode shows the edit";
        EXPECT_TRUE(a.w->isVisible());
    }
    // The record holds what the field shows: the stored value, the text refused.
    if (!a.mostrado().isEmpty()) {
        const int i = a.ds->IndiceCampo(QString::fromLatin1(o.campo));
        EXPECT_DOUBLE_EQ(a.ds->Valor(i).toDouble(), o.original);
        bool numero = false;
        EXPECT_DOUBLE_EQ(TextoANumero(a.mostrado(), &numero), o.original);
    }
    // A text a cell refused stays in it, with the cursor on it; Esc drops it.
    if (QWidget* celda = QApplication::focusWidget(); celda && celda != a.teclas && a.teclas->isAncestorOf(celda)) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(celda) ? qobject_cast<QLineEdit*>(celda)->text() : QString(),
            QString::fromLatin1(texto));
        QTest::keyClick(celda, Qt::Key_Escape);
    }
    // Saved again, nothing of the text refused is stored either.
    if (a.ds->Editing())
        a.ds->Post();
    EXPECT_DOUBLE_EQ(e.guardado(o.consulta), o.original);
}

} // namespace

// Each window with a number × each way out of the edit × a valid number, "1,5e400", a whole
// number too big for its column and "e": the valid number is stored; the others are refused
// with Guardar's message and the stored value stays. Only "Guardar" by the mouse leaves the
// field first, which refuses the text and gives the field its stored value back before the
// save; every other way keeps the edit open.
TEST(SalidasDeLaEdicion, CadaSalidaGuardaLoQueGuardarGuardaria)
{
    const struct {
        const char* texto;
        Texto clase;
    } valores[] = {
        {nullptr, Texto::Valido}, {"1,5e400", Texto::Enorme}, {"99999999999", Texto::Desbordado}, {"e", Texto::Letra}};
    for (const Objetivo& o : kObjetivos) {
        // One database per window; each case opens the window afresh on the original value.
        EntornoSalidas e;
        for (const auto& v : valores)
            for (const Salida s : o.salidas) {
                if (v.clase == Texto::Desbordado && !o.rango)
                    continue; // a real or money column holds it
                const char* texto = v.texto ? v.texto : o.valido;
                SCOPED_TRACE(QStringLiteral("%1, \"%2\", salida %3")
                                 .arg(QString::fromUtf8(o.nombre), QString::fromLatin1(texto))
                                 .arg(static_cast<int>(s))
                                 .toStdString());
                for (QStringList* l : {&e.ui.preguntas, &e.ui.errores, &e.ui.avisos})
                    l->clear();
                Abierta a = o.abrir(e);
                if (HasFatalFailure())
                    return;
                a.teclear(texto);
                EXPECT_TRUE(a.ds->Editing()) << "typing into the record starts its edit";
                EXPECT_NE(a.w->PanelEstado()->text(), "Consulta") << "the mode shows the edit";
                probarSalida(e, o, a, texto, v.clase, s);
                // The data set may be the window's own: it is read again before the window goes.
                DataSet* ds = a.ds;
                if (ds->Editing())
                    ds->Cancel();
                e.sql(o.restaurar);
                if (ds->Active())
                    ds->Refresh();
                a.w.reset();
            }
    }
}

// Alt+arrows and Ctrl+R never save an edit unasked: "No" drops the changes and the move or the
// re-read goes on; while the key on screen names another record than the one edited, they
// refuse as Guardar does, ask nothing and leave the edit as it was.
TEST(SalidasDeLaEdicion, MoverYReleerPreguntanYRespetanLaClaveEnPantalla)
{
    const QString refusada = QStringLiteral("La clave \"L1\" no es la del registro que se está editando (L2). No se "
                                            "grabó: escriba de nuevo esa clave, o cancele la edición.");
    const struct {
        const char* nombre;
        Qt::Key tecla;
        Qt::KeyboardModifiers estado;
        bool otraClave; // "L1" typed over the key during the edit, without Enter
        const char* actual; // the record current after
        const char* modo; // after "No"
    } casos[] = {
        {"Alt+Izquierda, No", Qt::Key_Left, Qt::AltModifier, false, "L1", "Consulta"},
        {"Ctrl+R, No", Qt::Key_R, Qt::ControlModifier, false, "L2", "Actualizar"},
        {"Alt+Izquierda con otra clave escrita", Qt::Key_Left, Qt::AltModifier, true, "L2", nullptr},
        {"Ctrl+R con otra clave escrita", Qt::Key_R, Qt::ControlModifier, true, "L2", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        TfrmLineasInsumos w(e.kit);
        Mostrar(w);
        Teclear(w.dbeId, "L2");
        Sobrescribir(w.dbeDescripcion, "Ducto");
        Sobrescribir(w.dbeNivel, "1,5e4");
        DataSet& ds = *w.Fuente()->dataSet();
        ASSERT_TRUE(ds.Editing());
        if (c.otraClave) {
            Clic(w.dbeId);
            QTest::keyClick(w.dbeId, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w.dbeId, "L1");
            w.dbeDescripcion->setFocus();
        }
        e.ui.Responder(false);
        QTest::keyClick(w.dbeDescripcion, c.tecla, c.estado);
        if (c.otraClave) {
            EXPECT_EQ(e.ui.avisos, QStringList{refusada});
            EXPECT_EQ(e.ui.preguntas, QStringList());
            EXPECT_TRUE(ds.Editing()) << "the edit stays as it was";
            EXPECT_EQ(w.dbeDescripcion->text(), "Ducto");
        } else {
            EXPECT_EQ(
                e.ui.preguntas, QStringList{QStringLiteral("¿Desea guardar los cambios de LineaInsumo L2 - Ducto?")});
            EXPECT_FALSE(ds.Editing());
            EXPECT_EQ(w.PanelEstado()->text(), QString::fromLatin1(c.modo));
            EXPECT_EQ(w.dbeId->text(), QString::fromLatin1(c.actual)) << "the key names the record shown";
        }
        EXPECT_EQ(Actual(ds, "IdLineaInsumo").toString(), QString::fromLatin1(c.actual));
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND Descripcion = 'Sin uso' "
                           "AND Nivel = 2"),
            1)
            << "nothing saved";
    }
}
