// The parameter windows over the current scenario's Parametros row (their rows, the
// special editors, read-only rows, the save question) and the grid of SDH equipment per supplier.

#include "EleccionCombo.h"
#include "test_escenarios_fixtura.h"

#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/Numerico.h"
#include "maintenance/windows/VentanaParametros.h"
#include "maintenance/windows/VentanaSDH.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

using namespace peln;
using namespace peln::prueba;

namespace {

// Exit question of the TX parameter window and of the SDH grid; kGuardarAvanzado, without the
// period, belongs to the CapexOpex window.
const char* const kGuardar = "Desea guardar antes de Salir.?";
const char* const kGuardarAvanzado = "Desea guardar antes de Salir?";

// Scenario 4/1 current, its parameters filled.
struct EntornoParametros : EntornoEscenarios {
    EntornoParametros()
    {
        // Fills scenario 4/1's Parametros row with the values the special-row tests read back; the
        // doubled quote in 'EQ''1' is SQL escaping, so the stored text is EQ'1.
        Consulta::Ejecutar(bd.con(),
            "UPDATE Parametros SET ProcesarGeneracionPares = 1, ModoTrafico = 2, TipoTecnologiaTX = 'PDH', "
            "FactorInversionesCXControl = 0.5, WACC = 0.12, idEquipoCX = 'EQ''1' WHERE IdProyecto = 4 AND "
            "IdEscenario = 1");
        // Project 4 is made current before its scenarios load, then scenario 1 is located, so the
        // windows open on that row.
        db.qryProyectos.Locate("IdProyecto", 4);
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate("IdEscenario", 1);
    }
    QVariant parametro(const char* columna)
    {
        // The column name goes into the SQL text as given, so callers pass a bare column name; the
        // row read is always 4/1.
        return valor(QStringLiteral("SELECT %1 FROM Parametros WHERE IdProyecto = 4 AND IdEscenario = 1").arg(columna));
    }
};

// Owns one parameter window for a test: built from the definition found for the class name, shown,
// and deleted on close or at the end of scope.
struct Ventana {
    Ventana(EntornoParametros& e, const char* clase)
    {
        w = new VentanaParametros(e.kit, *BuscarVentanaParametros(QString::fromLatin1(clase)));
        // With WA_DeleteOnClose, a window the test closes is deleted and the QPointer turns null;
        // the destructor's delete of that null then does nothing, while a window still open is
        // deleted there.
        w->setAttribute(Qt::WA_DeleteOnClose);
        Mostrar(*w);
    }
    ~Ventana() { delete w.data(); }
    VentanaParametros* operator->() const { return w; }
    QPointer<VentanaParametros> w;
};

// Shown text of a row's editor: a combo's current text or a line edit's text; any other widget
// gives an empty string.
QString Texto(QWidget* editor)
{
    if (auto* c = qobject_cast<QComboBox*>(editor))
        return c->currentText();
    if (auto* l = qobject_cast<QLineEdit*>(editor))
        return l->text();
    return {};
}

} // namespace

TEST(Parametros, CadaVentanaMuestraSusColumnasConSusTitulos)
{
    // clases and filas pair by index; n starts at 1 and is also the argument of
    // ColumnasParametros, e.g. n = 4 is "TParamTXForm" with 9 rows.
    const char* clases[] = {"TParamCXForm", "TParamPEForm", "TParamTRForm", "TParamTXForm", "TParamCapexOpexForm"};
    const int filas[] = {13, 21, 27, 9, 5};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(clases[n - 1]);
        // A new fixture per class, so each window opens on the same filled row.
        EntornoParametros e;
        Ventana w(e, clases[n - 1]);
        QStringList columnas;
        for (const FilaParametro& f : w->Definicion().filas)
            columnas << f.columna;
        // The rows are the columns of the window's data set, in its order.
        EXPECT_EQ(columnas, TMainData::ColumnasParametros(n));
        ASSERT_EQ(w->wwDataInspector1->rowCount(), filas[n - 1]);
        const QFontMetrics letra(w->wwDataInspector1->font());
        for (int i = 0; i < w->wwDataInspector1->rowCount(); ++i) {
            const QString titulo = w->Definicion().filas[static_cast<std::size_t>(i)].titulo;
            EXPECT_EQ(w->wwDataInspector1->item(i, 0)->text(), titulo);
            // Whole in its column, and the column whole in the window.
            EXPECT_GT(w->wwDataInspector1->columnWidth(0), letra.horizontalAdvance(titulo)) << titulo.toStdString();
        }
        // The title column is wider than every title but narrower than the viewport, leaving room
        // for the value column.
        EXPECT_LT(w->wwDataInspector1->columnWidth(0), w->wwDataInspector1->viewport()->width());
        // Datos holds exactly the one row of scenario 4/1.
        EXPECT_EQ(w->Datos().RecordCount(), 1);
    }
}

TEST(Parametros, FilasEspecialesMuestranYGuardanSuValor)
{
    // One special row: its window and column, its title, whether it is read-only, the text shown
    // from the fixture's value, what is entered, and what must end up stored.
    struct Caso {
        const char* clase;
        const char* columna;
        const char* titulo;
        bool soloLectura;
        QString mostrado;
        QVariant elegido; // what the user picks or types; null: nothing
        QVariant guardado;
    };
    // Decimal displays are built with the locale's separator, so "0" + d + "5" reads 0,5 or 0.5 as
    // the system writes numbers.
    const QString d = QString(SeparadorDecimal());
    // The read-only factor gets no input and must keep 0.5; each other row enters a value that
    // differs from the fixture's, e.g. WACC goes from 0.12 to 0.15.
    const Caso casos[] = {
        {"TParamPEForm", "ProcesarGeneracionPares", "Generar Pares Metro en Calculo", false, "SI", 0, 0},
        {"TParamTRForm", "ModoTrafico", "Modo de Tráfico:", false, "TPBCL + IX", 3, 3},
        {"TParamTXForm", "TipoTecnologiaTX", "Tipo de Tecnología (TX):", false, "PDH", "SDH", "SDH"},
        {"TParamCXForm", "FactorInversionesCXControl", "Factor de Inversiones Control (CX) %:", true, "0" + d + "5",
            QVariant(), 0.5},
        {"TParamCXForm", "idEquipoCX", "Identificador del Equipo de Conmutación (CX):", false, "EQ'1", "X'2", "X'2"},
        {"TParamCapexOpexForm", "WACC", "WACC (Tasa de Descuento):", false, "0" + d + "12", "0" + d + "15", 0.15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.clase, c.columna).toStdString());
        EntornoParametros e;
        Ventana w(e, c.clase);
        // Editor gives the widget placed for the column; the row is then the inspector row that
        // holds that widget in column 1.
        QWidget* editor = w->Editor(c.columna);
        ASSERT_NE(editor, nullptr);
        int fila = 0;
        while (w->wwDataInspector1->cellWidget(fila, 1) != editor)
            ++fila;
        EXPECT_EQ(w->wwDataInspector1->item(fila, 0)->text(), c.titulo);
        // A read-only row's editor is disabled.
        EXPECT_EQ(editor->isEnabled(), !c.soloLectura);
        EXPECT_EQ(Texto(editor), c.mostrado);
        if (!c.elegido.isNull()) {
            // Search fields are set through Elegir; combos are chosen by item data, e.g.
            // ModoTrafico 3, not by the text shown.
            if (auto* b = qobject_cast<BusquedaDatos*>(editor)) {
                Elegir(b, c.elegido);
            } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                const int i = combo->findData(c.elegido);
                ASSERT_GE(i, 0);
                combo->setCurrentIndex(i);
                // Qt emits activated only on a user's pick, not on setCurrentIndex, so the signal
                // is emitted by hand to act like one.
                emit combo->activated(i);
            } else {
                auto* l = qobject_cast<QLineEdit*>(editor);
                l->clear();
                // The field is cleared first so the typed text replaces the old one: "X'2", not
                // "EQ'1X'2".
                QTest::keyClicks(l, c.elegido.toString());
            }
            // Every kind of editor must put the data set into edit mode before Grabar saves it.
            EXPECT_TRUE(w->Datos().Editing()) << "typing starts the edit";
            w->DBEditBtns->Pulsar(BotonNavegador::Grabar);
        }
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
        const QVariant guardado = e.parametro(c.columna);
        // Doubles compare with a tolerance; other values compare as text, so the int 0 matches a
        // stored 0 and "X'2" keeps its quote.
        if (c.guardado.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(guardado.toDouble(), c.guardado.toDouble());
        else
            EXPECT_EQ(guardado.toString(), c.guardado.toString());
    }
}

TEST(Parametros, AlSalirPreguntaSiGuardar)
{
    // Exit cases: the answer given, the question expected, and the stored value afterwards, which
    // is 7 when saved and 0 when declined.
    struct Caso {
        const char* clase;
        const char* columna;
        bool respuesta;
        const char* pregunta;
        double guardado;
    } casos[] = {
        {"TParamTXForm", "FactorLE", true, kGuardar, 7},
        {"TParamTXForm", "FactorLE", false, kGuardar, 0},
        {"TParamCapexOpexForm", "TasaCambio", true, kGuardarAvanzado, 7},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clase);
        EntornoParametros e;
        Ventana w(e, c.clase);
        auto* l = qobject_cast<QLineEdit*>(w->Editor(c.columna));
        // Typing 7 leaves an unsaved edit, so bbSalir has something to ask about.
        QTest::keyClicks(l, "7");
        // The answer is set before the click that asks the question.
        e.ui.Responder(c.respuesta);
        w->bbSalir->click();
        EXPECT_EQ(e.ui.preguntas, QStringList{c.pregunta});
        EXPECT_FALSE(w->isVisible()) << "the window closes";
        // Declining closes the window without writing, so the stored value stays 0.
        EXPECT_DOUBLE_EQ(e.parametro(c.columna).toDouble(), c.guardado);
    }
}

TEST(Parametros, SinEscenarioOConClaveIncompletaNoMuestraFila)
{
    EntornoParametros e;
    // The scenario has no version: another scenario's row must not show.
    Consulta::Ejecutar(e.bd.con(), "UPDATE Escenarios SET IdVersion = NULL WHERE IdProyecto = 4 AND IdEscenario = 2");
    e.db.qryEscenarios.Refresh();
    e.db.qryEscenarios.Locate("IdEscenario", 2);
    {
        // The inner block destroys this window before the next one opens.
        Ventana w(e, "TParamCXForm");
        EXPECT_TRUE(w->Datos().IsEmpty());
        EXPECT_FALSE(w->wwDataInspector1->isEnabled());
        // Even a value written to the field starts no row.
        auto* l = qobject_cast<EditNumerico*>(w->Editor("PotenciaPorAbonado"));
        // setText does not emit textEdited, so the signal is emitted by hand as typing would emit
        // it.
        l->setText("5");
        emit l->textEdited("5");
        // The write is refused: no edit mode starts and one error is reported.
        EXPECT_FALSE(w->Datos().Editing());
        EXPECT_EQ(e.ui.errores.size(), 1);
    }
    // With the scenarios query closed there is no current scenario at all; the TR window shows no
    // row either.
    e.db.qryEscenarios.Close();
    Ventana w(e, "TParamTRForm");
    EXPECT_TRUE(w->Datos().IsEmpty());
}

TEST(Parametros, EspecificacionesSDHConSuProveedor)
{
    EntornoEscenarios e;
    // Two suppliers, so the supplier column can be changed from 1 to 2.
    e.sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (1, 'Uno SA'), (2, 'Dos SA')");
    e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo, idItem) VALUES "
          "(1, 63, 0.8, 1, 1, 'STM1', 'IT1')");
    auto* w = new TfrmEspecificacionesSDH(e.kit);
    w->setAttribute(Qt::WA_DeleteOnClose);
    Mostrar(*w);
    EXPECT_EQ(w->windowTitle(), "Especificaciones SDH");
    QAbstractItemModel* m = w->wwDBGrid1->model();
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c)
        titulos << m->headerData(c, Qt::Horizontal).toString();
    // Titles in column order, " Equipo" with its leading space; the later SDH tests use these
    // positions: 1 Capacidad Max, 3 Capacidad, 4 Cantidad, 5 Equipo.
    EXPECT_EQ(titulos,
        (QStringList{"Proveedor", "Capacidad Max", "Umbral", "Capacidad", "Cantidad", " Equipo", "idItem",
            "FactorInversionesAdic"}));
    // Column 0 has its own delegate, which shows the supplier's name for the stored id.
    auto* delegado = qobject_cast<QStyledItemDelegate*>(w->wwDBGrid1->itemDelegateForColumn(0));
    ASSERT_NE(delegado, nullptr);
    EXPECT_EQ(delegado->displayText(m->index(0, 0).data(), QLocale()), "Uno SA");
    // Choosing the second supplier through the column's editor, then saving.
    QStyleOptionViewItem opcion;
    // The editor is made and committed through the delegate directly, as the view would do, then
    // deleted.
    QWidget* editor = delegado->createEditor(w->wwDBGrid1->viewport(), opcion, m->index(0, 0));
    auto* lista = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(lista, nullptr);
    // findData(2) picks the combo entry whose data is supplier id 2.
    lista->setCurrentIndex(lista->findData(2));
    delegado->setModelData(editor, m, m->index(0, 0));
    delete editor;
    w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    // Saving stores the supplier's id, not its name.
    EXPECT_EQ(e.valor("SELECT idProveedor FROM EspecSDH").toInt(), 2);
    // A pending change is asked about on close.
    m->setData(m->index(0, 4), 3);
    e.ui.Responder(true);
    w->bbCerrar->click();
    // The question names the row by its key, supplier - Capacidad - Capacidad Max: 2 - 1 - 63
    // here.
    EXPECT_EQ(e.ui.preguntas, QStringList{QStringLiteral("%1\nEspecSDH 2 - 1 - 63").arg(kGuardar)});
    EXPECT_EQ(e.valor("SELECT Cantidad FROM EspecSDH").toInt(), 3);
}

// A cell of the SDH grid being typed ends with Tab (the cursor goes to the next cell) or Enter; a
// text the cell refuses stays in it, with the cursor on it. Alt+arrows and Ctrl+R with the cell open
// take its value along and ask about the row, named by its key; a refused text is told and nothing
// is asked; once Esc dropped it, the edit changed nothing and goes without a question.
TEST(Parametros, UnaCeldaSDHAbiertaSeEntregaConLasTeclasDeLaGrilla)
{
    // Expected outcome of each key: Celda keeps the edit open in the grid, Mueve ends on record 1,
    // Relee ends on record 0.
    enum Efecto { Celda, Mueve, Relee };
    const struct {
        const char* nombre;
        Qt::Key tecla;
        Qt::KeyboardModifiers estado;
        Efecto efecto;
    } teclas[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, Celda},
        {"Enter", Qt::Key_Return, Qt::NoModifier, Celda},
        {"Alt+Derecha", Qt::Key_Right, Qt::AltModifier, Mueve},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, Relee},
    };
    const QString rechazo
        = QStringLiteral("\"e\" no es un número válido para el campo \"Cantidad\" (el separador decimal es \",\").");
    const QString pregunta = QStringLiteral("¿Desea guardar los cambios de EspecSDH 1 - 1 - 63?");
    // Each key is tried after typing a number, 7, and after a text the Cantidad cell refuses, "e".
    for (const auto& t : teclas)
        for (const bool valido : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(t.nombre, valido ? "7" : "e").toStdString());
            EntornoEscenarios e;
            e.sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (1, 'Uno SA')");
            // Two rows, so Alt+Right has a record to move to; Cantidad of the first row, Capacidad
            // 1, starts at 1.
            e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
                  "(1, 63, 0.8, 1, 1, 'STM1'), (1, 252, 0.8, 4, 2, 'STM4')");
            auto* w = new TfrmEspecificacionesSDH(e.kit);
            w->setAttribute(Qt::WA_DeleteOnClose);
            Mostrar(*w);
            GrillaDatos* g = w->wwDBGrid1;
            DataSet& ds = *g->dataSet();
            // Row 0, column 4 is Cantidad; the header check guards the position.
            const QModelIndex cantidad = g->model()->index(0, 4);
            ASSERT_EQ(g->model()->headerData(4, Qt::Horizontal).toString(), "Cantidad");
            g->setFocus();
            g->setCurrentIndex(cantidad);
            // Typing on the current cell opens its editor, which takes the focus.
            QTest::keyClicks(g, valido ? "7" : "e");
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && editor != g && g->isAncestorOf(editor)) << "typing opens the cell";
            // Any question raised is answered yes.
            e.ui.Responder(true);
            QTest::keyClick(editor, t.tecla, t.estado);
            QCoreApplication::processEvents(); // Enter hands the value over queued
            const QString guardada = QStringLiteral("SELECT Cantidad FROM EspecSDH WHERE Capacidad = 1");

            // A refused text: one error and no question; the editor keeps the focus and the text,
            // and the row stays in edit.
            if (!valido) {
                EXPECT_EQ(e.ui.errores, QStringList{rechazo});
                EXPECT_EQ(e.ui.preguntas, QStringList());
                EXPECT_EQ(QApplication::focusWidget(), editor) << "the text stays in its cell";
                auto* texto = qobject_cast<QLineEdit*>(editor);
                ASSERT_NE(texto, nullptr);
                EXPECT_EQ(texto->text(), "e");
                EXPECT_EQ(g->currentIndex(), cantidad);
                EXPECT_TRUE(ds.Editing());
                // Esc drops the text and gives the focus back to the grid.
                QTest::keyClick(editor, Qt::Key_Escape);
                EXPECT_EQ(QApplication::focusWidget(), g);
                // The grid's own keys, pressed after Esc, find nothing changed: no question, no
                // edit, Alt+Right lands on record 1 and Ctrl+R stays on 0.
                if (t.efecto != Celda) {
                    QTest::keyClick(g, t.tecla, t.estado);
                    EXPECT_EQ(e.ui.preguntas, QStringList()) << "nothing changed, nothing asked";
                    EXPECT_FALSE(ds.Editing());
                    EXPECT_EQ(ds.RecNo(), t.efecto == Mueve ? 1 : 0);
                }
                EXPECT_EQ(e.ui.errores.size(), 1);
                // The stored Cantidad stays 1.
                EXPECT_EQ(e.valor(guardada).toInt(), 1);
            } else if (t.efecto == Celda) {
                EXPECT_EQ(e.ui.errores, QStringList());
                EXPECT_EQ(e.ui.preguntas, QStringList());
                EXPECT_TRUE(ds.Editing());
                EXPECT_EQ(ds.Valor(ds.IndiceCampo("Cantidad")).toInt(), 7);
                EXPECT_EQ(g->currentIndex().row(), 0);
                EXPECT_EQ(g->currentIndex().column(), t.tecla == Qt::Key_Tab ? 5 : 4);
                // Ctrl+S on the focused widget saves the row and ends the edit.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
                EXPECT_EQ(e.ui.errores, QStringList());
                EXPECT_FALSE(ds.Editing());
                EXPECT_EQ(e.valor(guardada).toInt(), 7);
            } else {
                EXPECT_EQ(e.ui.errores, QStringList());
                EXPECT_EQ(e.ui.preguntas, QStringList{pregunta});
                EXPECT_FALSE(ds.Editing());
                EXPECT_EQ(e.valor(guardada).toInt(), 7);
                EXPECT_EQ(ds.RecNo(), t.efecto == Mueve ? 1 : 0);
            }
            // Closing deletes the window before the next round builds its own fixture.
            w->close();
        }
}

// A parameter window left open follows the scenario: activated again after another scenario
// was made current, it asks to save the pending edit of the first one, then shows the new
// one's row and names it in its caption.
TEST(Parametros, LaVentanaSigueAlEscenarioActualAlActivarse)
{
    // Run once answering yes and once answering no to the save question.
    for (const bool guardar : {true, false}) {
        SCOPED_TRACE(guardar ? "Sí" : "No");
        EntornoParametros e;
        // FactorLE differs between scenarios 1 and 2, 2 and 9, so the value shown tells which row
        // the window holds.
        Consulta::Ejecutar(e.bd.con(), "UPDATE Parametros SET FactorLE = 2 WHERE IdProyecto = 4 AND IdEscenario = 1");
        Consulta::Ejecutar(e.bd.con(), "UPDATE Parametros SET FactorLE = 9 WHERE IdProyecto = 4 AND IdEscenario = 2");
        auto* w = VentanaMdi::Abrir<VentanaParametros>(e.registro,
            [&e] { return new VentanaParametros(e.kit, *BuscarVentanaParametros(QStringLiteral("TParamTXForm"))); });
        e.area.show();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Párametros de Transmisión - Escenario 1: Base"));
        auto* l = qobject_cast<QLineEdit*>(w->Editor("FactorLE"));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), "2");

        // Edited, then the user goes to another window and makes scenario 2 current.
        l->setFocus();
        // selectAll makes the typed 5 replace the 2.
        l->selectAll();
        QTest::keyClicks(l, "5");
        ASSERT_TRUE(w->Datos().Editing());
        // Another child takes the activation; making scenario 2 current now must not touch w.
        e.registro.Abrir(QStringLiteral("TfrmOtra"), [] { return new QWidget; });
        ASSERT_NE(e.area.activeSubWindow()->widget(), w);
        ASSERT_TRUE(e.db.qryEscenarios.Locate("IdEscenario", 2));
        EXPECT_TRUE(w->Datos().Editing()) << "nothing happens while the window is behind";

        // The answer is set before activation, since activation asks the question.
        e.ui.Responder(guardar);
        e.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        EXPECT_EQ(e.ui.preguntas, QStringList{kGuardar});
        // Scenario 1 gets 5 if saved and keeps 2 if not; scenario 2's 9 is untouched either way.
        EXPECT_DOUBLE_EQ(e.parametro("FactorLE").toDouble(), guardar ? 5 : 2) << "scenario 1 keeps what was asked";
        EXPECT_DOUBLE_EQ(
            e.valor("SELECT FactorLE FROM Parametros WHERE IdProyecto = 4 AND IdEscenario = 2").toDouble(), 9);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Párametros de Transmisión - Escenario 2: Alterno"));
        EXPECT_EQ(l->text(), "9");
        // The data set's IdEscenario parameter now points at scenario 2.
        EXPECT_EQ(w->Datos().Param("IdEscenario").toInt(), 2);

        // An edit now goes to scenario 2's row.
        l->setFocus();
        l->selectAll();
        QTest::keyClicks(l, "4");
        // Saving the new edit writes 4 to scenario 2 only.
        w->DBEditBtns->Pulsar(BotonNavegador::Grabar);
        EXPECT_DOUBLE_EQ(
            e.valor("SELECT FactorLE FROM Parametros WHERE IdProyecto = 4 AND IdEscenario = 2").toDouble(), 4);
        EXPECT_DOUBLE_EQ(e.parametro("FactorLE").toDouble(), guardar ? 5 : 2);
        // All windows are closed while this round's area still exists.
        e.registro.CerrarTodas();
    }
}

// The supplier, capacity and "Capacidad Max" of an SDH row are what it is saved and found by:
// a row without one is refused, so none is left that could never be edited or deleted.
TEST(Parametros, UnaFilaSDHSinCapacidadMaxNoSeGraba)
{
    EntornoEscenarios e;
    e.sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (1, 'Uno SA')");
    auto* w = new TfrmEspecificacionesSDH(e.kit);
    w->setAttribute(Qt::WA_DeleteOnClose);
    Mostrar(*w);
    QAbstractItemModel* m = w->wwDBGrid1->model();
    // Insertar adds one blank row to the grid.
    w->DBNavigator1->Pulsar(BotonNavegador::Insertar);
    ASSERT_EQ(m->rowCount(), 1);
    // Supplier, Capacidad and equipment are set; column 1, Capacidad Max, is left empty.
    m->setData(m->index(0, 0), 1);
    m->setData(m->index(0, 3), 2);
    m->setData(m->index(0, 5), QStringLiteral("STM1"));
    w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
    EXPECT_EQ(e.ui.errores, QStringList{QStringLiteral("El campo \"Capacidad Max\" debe tener un valor.")});
    // The refused row is not stored.
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH").toInt(), 0);
    // With it, the row is saved, then edited and deleted by its key.
    e.ui.errores.clear();
    m->setData(m->index(0, 1), 63);
    w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
    EXPECT_EQ(e.ui.errores, QStringList());
    // With Capacidad Max 63 the row is stored.
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH WHERE CapacidadMax = 63 AND Capacidad = 2").toInt(), 1);
    // Cantidad goes to 3 and is saved over the same row.
    m->setData(m->index(0, 4), 3);
    w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
    EXPECT_EQ(e.valor("SELECT Cantidad FROM EspecSDH").toInt(), 3);
    // porDefecto is set true before the delete; the table then ends empty with no error.
    e.ui.porDefecto = true;
    w->DBNavigator1->Pulsar(BotonNavegador::Borrar);
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH").toInt(), 0);
    w->close();
}

// Rows stored before "Capacidad Max" was required are reached through the grid: the user opens
// the row, types the capacity and saves, or deletes it; the complete row beside them is never
// touched. Two such rows that nothing tells apart are refused, and both stay as they were.
TEST(Parametros, UnaFilaSDHGuardadaSinCapacidadMaxSeCompletaOSeBorra)
{
    // Completar types the missing Capacidad Max; Borrar deletes the row.
    enum Accion { Completar, Borrar };
    struct Caso {
        const char* nombre;
        Accion accion;
        bool repetida; // a second row equal to it
        QStringList errores;
        int vaciasDespues; // rows of capacity 2 still without "Capacidad Max"
        int con63; // rows of capacity 2 with "Capacidad Max" 63
    } casos[] = {
        {"se completa y se graba", Completar, false, {}, 0, 1},
        {"se borra", Borrar, false, {}, 0, 0},
        {"dos iguales: no se graba", Completar, true,
            {"El registro no se distingue de otro igual de la tabla EspecSDH (tienen los mismos valores en "
             "Proveedor, Capacidad, Capacidad Max). No se grabó."},
            2, 0},
        {"dos iguales: no se borra", Borrar, true,
            {"El registro no se distingue de otro igual de la tabla EspecSDH (tienen los mismos valores en "
             "Proveedor, Capacidad, Capacidad Max). No se borró."},
            2, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoEscenarios e;
        e.sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (1, 'Uno SA')");
        // The Capacidad 1 row is complete, the Capacidad 2 row has no CapacidadMax; the repeat is
        // an exact copy, so supplier, Capacidad and Capacidad Max cannot tell the two apart.
        e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
              "(1, 63, 0.8, 1, 1, 'STM1'), (1, NULL, 0.5, 2, 4, 'STM4')");
        if (c.repetida)
            e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
                  "(1, NULL, 0.5, 2, 4, 'STM4')");
        auto* w = new TfrmEspecificacionesSDH(e.kit);
        w->setAttribute(Qt::WA_DeleteOnClose);
        Mostrar(*w);
        QAbstractItemModel* m = w->wwDBGrid1->model();
        ASSERT_EQ(m->rowCount(), c.repetida ? 3 : 2);
        int fila = -1;
        // Scanning from last to first leaves fila on the lowest row with Capacidad 2, e.g. row 1
        // of rows 0 to 2.
        for (int r = m->rowCount() - 1; r >= 0; --r)
            if (m->index(r, 3).data(Qt::EditRole).toInt() == 2)
                fila = r;
        ASSERT_GE(fila, 0);
        // The missing Capacidad Max shows as empty text.
        EXPECT_EQ(m->index(fila, 1).data().toString(), "");
        EXPECT_EQ(m->index(fila, 5).data().toString(), "STM4");

        // The user opens the row.
        w->wwDBGrid1->setFocus();
        // The current cell is column 1, Capacidad Max.
        w->wwDBGrid1->setCurrentIndex(m->index(fila, 1));
        if (c.accion == Completar) {
            // Types the capacity into its cell, Enter, then saves.
            QTest::keyClick(w->wwDBGrid1, Qt::Key_6);
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            ASSERT_NE(editor, w->wwDBGrid1) << "typing opens the cell's editor";
            QTest::keyClicks(editor, "3");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the cell's editor hands its value over queued
            w->DBNavigator1->Boton(BotonNavegador::Grabar)->click();
        } else {
            w->DBNavigator1->Boton(BotonNavegador::Borrar)->click();
        }
        // A refused save or delete reports that the row cannot be told apart, and both copies keep
        // no Capacidad Max.
        EXPECT_EQ(e.ui.errores, c.errores);
        EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH WHERE Capacidad = 2 AND CapacidadMax IS NULL").toInt(),
            c.vaciasDespues);
        EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH WHERE Capacidad = 2 AND CapacidadMax = 63").toInt(), c.con63);
        // When 63 was saved, the row's other values are kept: Cantidad is still 4.
        if (c.con63) {
            EXPECT_EQ(e.valor("SELECT Cantidad FROM EspecSDH WHERE Capacidad = 2").toInt(), 4) << "the rest kept";
        }
        // The complete row beside it is untouched.
        EXPECT_EQ(e.valor("SELECT COUNT(*) FROM EspecSDH WHERE Capacidad = 1 AND CapacidadMax = 63 AND Cantidad = 1 "
                          "AND idEquipo = 'STM1'")
                      .toInt(),
            1);
        e.ui.porDefecto = false;
        // Cancelar drops whatever edit is left before the window closes.
        w->DBNavigator1->Boton(BotonNavegador::Cancelar)->click();
        w->close();
    }
}
