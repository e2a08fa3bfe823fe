// The catalogue windows with detail lists: price lists (item and version look-up,
// the header created on request, the detail grid), the adjoining localities
// ("&Pasar Localidades", "&Eliminar Todas", the operator look-up), the operators'
// second page, and the element capacities grid.

#include "test_maestros_fixtura.h"

#include "data/DBdata.h"
#include "data/windows/Ayuda.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmMaestros.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <vector>

using namespace peln;
using namespace peln::prueba;

namespace {

// The question the price window asks when the typed item and version have no list header yet. The
// table of the first price test compares the recorded questions against it, so it must match the
// window's text exactly, including the double space.
const char* const kCrear = "Registro no encotrado.  Desea Crearlo?";

// Counts the adjoining-locality rows stored for one operator. The locality tests use it to show
// that an action on one operator leaves the other operators' rows alone. The operator number goes
// into the SQL through arg, so only an int can reach the statement.
int filasAdjuntas(EntornoMaestros& e, int operador)
{
    return e.contar(QStringLiteral("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = %1").arg(operador));
}

} // namespace

// The same steps run for each case: place an item, answer the next question in advance, then type
// the version with Enter. The cases show the checks in order. Version 7 reports only the version,
// so NADA is never looked up as an item. The lowercase "cab" reaches the same one-row list that
// listaCabVersion1 opens with "CAB". A missing list is offered for creation, and the header count
// rises from 2 to 3 only when the answer is yes.
TEST(ListaPrecios, ItemYVersionConSusMensajes)
{
    struct Caso {
        const char* nombre;
        const char* item;
        const char* version;
        bool respuesta;
        QStringList mensajes;
        QStringList preguntas;
        bool detalleAbierto;
        // Header rows expected in ListaPrec after the case. The fixture starts with 2, so 3 means
        // the window created one.
        int cabeceras; // ListaPrec rows after
    } casos[] = {
        {"item inexistente", "NADA", "1", true, {"El Item no existe"}, {}, false, 2},
        {"versión inexistente: el item no se busca", "NADA", "7", true, {"La Version no existe"}, {}, false, 2},
        {"lista existente", "cab", "1", true, {}, {}, true, 2},
        {"sin lista, No", "CAB", "2", false, {}, {kCrear}, false, 2},
        {"sin lista, Sí: se crea la cabecera", "CAB", "2", true, {}, {kCrear}, false, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case gets a fresh environment so that a header created by one case cannot change
        // the counts of the next.
        EntornoMaestros e;
        TfrmListaPrecios w(e.kit);
        Mostrar(w);
        EXPECT_EQ(w.windowTitle(), "Lista Precios");
        // setText only fills the item field without Enter. The item is looked up only when Enter
        // is pressed in the version field.
        w.dbeId->setText(QString::fromLatin1(c.item));
        // The answer is queued before Enter so that it is ready if the window asks. Cases that ask
        // nothing leave it unused.
        e.ui.Responder(c.respuesta);
        Teclear(w.dbluIdVersion, QString::fromLatin1(c.version));
        EXPECT_EQ(e.ui.mensajes, c.mensajes);
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        // The detail query opens only when an existing list is found. A header created on request
        // leaves it closed, as the next test shows.
        EXPECT_EQ(e.datos().qryListaPrecDet.Active(), c.detalleAbierto);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrec"), c.cabeceras);
        if (c.detalleAbierto) {
            // When the list opens, the focus moves to the price grid, which shows that list's
            // single price.
            EXPECT_EQ(w.focusWidget(), w.dbgListaPrecios);
            EXPECT_EQ(w.dbgListaPrecios->model()->rowCount(), 1);
        }
    }
}

TEST(ListaPrecios, UnaCabeceraNuevaYSusPreciosConClaveRepetidaRechazada)
{
    EntornoMaestros e;
    TfrmListaPrecios w(e.kit);
    Mostrar(w);
    // Enter in "&Item" moves to "&Versión".
    Teclear(w.dbeId, "CAB");
    EXPECT_EQ(w.focusWidget(), w.dbluIdVersion);
    // The yes answer to kCrear creates the CAB header for version 2 on the first Enter. That Enter
    // does not open the detail, so a second Enter is needed.
    e.ui.Responder(true);
    Teclear(w.dbluIdVersion, "2");
    EXPECT_FALSE(e.datos().qryListaPrecDet.Active());
    // A second Enter opens the empty detail.
    Teclear(w.dbluIdVersion, "2");
    ASSERT_TRUE(e.datos().qryListaPrecDet.Active());
    EXPECT_EQ(w.dbgListaPrecios->model()->rowCount(), 0);

    // Ctrl+I in the grid: the new price takes the chosen version and item.
    w.dbgListaPrecios->setFocus();
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.PanelEstado()->text(), "Nuevo");
    DataSet& det = e.datos().qryListaPrecDet;
    EXPECT_EQ(Actual(det, "idVersion").toInt(), 2);
    EXPECT_EQ(Actual(det, "idItem").toString(), "CAB");
    EXPECT_EQ(w.dbeId->text(), "CAB") << "Ctrl+I leaves the search field alone";
    // The remaining fields are set on the dataset directly, without going through the grid's
    // cells.
    det.FieldByName("idMoneda").SetValue(1);
    det.FieldByName("idLocalidad").SetValue("05001");
    det.FieldByName("Escala").SetValue(0);
    det.FieldByName("Precio").SetValue(250.5);
    // Ctrl+S saves the row. The count checks that exactly one price exists for this version and
    // item.
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 2 AND idItem = 'CAB'"), 1);

    // The same key again is refused with a clear message and the row stays in insert.
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_I, Qt::ControlModifier);
    det.FieldByName("idMoneda").SetValue(1);
    det.FieldByName("idLocalidad").SetValue("05001");
    det.FieldByName("Escala").SetValue(0);
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(e.ui.errores.size(), 1);
    EXPECT_TRUE(e.ui.errores.at(0).startsWith("Ya existe un registro con la clave"))
        << e.ui.errores.at(0).toStdString();
    EXPECT_EQ(det.State(), EstadoDataSet::Insertando);
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_Escape);
    // After Esc the table still holds only the first price, so the refused row was never stored.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 2 AND idItem = 'CAB'"), 1);

    // Editar disables the locality and currency look-ups until the price is saved or cancelled.
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    EXPECT_FALSE(w.dbLULocalidad->isEnabled());
    EXPECT_FALSE(w.dbLUMoneda->isEnabled());
    QTest::keyClick(w.dbgListaPrecios, Qt::Key_Escape);
    EXPECT_TRUE(w.dbLULocalidad->isEnabled());
    EXPECT_TRUE(w.dbLUMoneda->isEnabled());
}

// Pasar Localidades is clicked twice. The second click must add nothing, so the counts checked
// inside the loop are the same in both rounds.
TEST(LocalidadesAdjuntas, PasarLocalidadesDosVecesAgregaSoloLaPrimera)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    EXPECT_EQ(w.windowTitle(), "Localidades Adjuntas");
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0) << "no operator chosen";
    Teclear(w.dbeId, "1");
    EXPECT_EQ(w.desOperador->text(), "Uno");
    // Before any pass, operator 1 already has one adjoining row in the fixture.
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 1);
    const QString filas = "SELECT IdOperador || '/' || IdLocalidad || '/' || IdLocalidadGestion "
                          "FROM LocalidadesAdjuntas ORDER BY IdOperador, IdLocalidad";
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        w.bbPasarLocalidades->click();
        // Every operator's localities, each managing itself; the missing locality XX001 is reported.
        EXPECT_EQ(filasAdjuntas(e, 1), 2);
        EXPECT_EQ(filasAdjuntas(e, 2), 1);
        EXPECT_EQ(filasAdjuntas(e, 4), 1);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 2 AND IdLocalidad = "
                           "'76001' AND IdLocalidadGestion = '76001'"),
            1);
        // Each click warns once about the missing locality, so after round 1 there is 1 warning
        // and after round 2 there are 2. The warnings pile up while the rows do not.
        EXPECT_EQ(e.ui.advertencias.size(), vez);
        // The list shows only the chosen operator's rows.
        EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 2);
    }
}

TEST(LocalidadesAdjuntas, EliminarTodasYOperadorInexistente)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    // With no operator looked up, Eliminar Todas only reports that there is nothing to process.
    w.bbEliminar->click();
    EXPECT_EQ(e.ui.avisos, QStringList{"No Existe Información para Procesar."});

    // An unknown operator is reported, the description control loses its data source, and the list
    // stays empty.
    Teclear(w.dbeId, "8");
    EXPECT_EQ(e.ui.avisos.last(), "Operador Inexistente.");
    EXPECT_EQ(w.desOperador->dataSource(), nullptr);
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0);

    // The pass is clicked while no valid operator is shown, and it still adds operator 1's rows.
    // The list shows 2 rows once operator 1 is looked up.
    w.bbPasarLocalidades->click();
    Teclear(w.dbeId, "1");
    ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 2);
    // When the answer is no, the question naming "1 - Uno" is asked and both of operator 1's rows
    // remain.
    e.ui.Responder(false);
    w.bbEliminar->click();
    EXPECT_EQ(e.ui.preguntas.last(),
        "Desea Eliminar Todas las Localidades Registradas (Adjuntas y Unicas) del Operador\r\n1 - Uno. ?");
    EXPECT_EQ(filasAdjuntas(e, 1), 2);
    // When the answer is yes, only operator 1's rows go. Operator 2 keeps its own row and the list
    // empties.
    e.ui.Responder(true);
    w.bbEliminar->click();
    EXPECT_EQ(filasAdjuntas(e, 1), 0);
    EXPECT_EQ(filasAdjuntas(e, 2), 1) << "other operators keep theirs";
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0);
}

TEST(LocalidadesAdjuntas, UnaFilaNuevaTomaElOperadorElegidoYSeEditaConLosBotones)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    // Operator 2 has no adjoining rows before any pass, so the list starts empty.
    Teclear(w.dbeId, "2");
    ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0);
    // Editar on an empty list does nothing, and the status panel stays blank.
    w.bbEdit->click(); // the buttons act only when the list has a row
    EXPECT_EQ(w.PanelEstado()->text(), "");
    w.dbGLocalidadesAdjuntas->setFocus();
    QTest::keyClick(w.dbGLocalidadesAdjuntas, Qt::Key_I, Qt::ControlModifier);
    DataSet& ds = e.datos().qryLocalidadesAdjuntas;
    ASSERT_EQ(ds.State(), EstadoDataSet::Insertando);
    EXPECT_EQ(Actual(ds, "IdOperador").toInt(), 2);
    ds.FieldByName("IdLocalidad").SetValue("76001");
    ds.FieldByName("IdLocalidadGestion").SetValue("05001");
    w.bbSave->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 2 AND IdLocalidad = '76001' "
                       "AND IdLocalidadGestion = '05001'"),
        1);
    // With a row, Editar and Guardar work.
    w.bbEdit->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    ds.FieldByName("IdLocalidadGestion").SetValue("76001");
    w.bbSave->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 2 AND IdLocalidadGestion = "
                       "'76001'"),
        1);
    e.interruptores("LocalidadesAdjuntas", 1);
    e.ui.Responder(true);
    w.bbDelete->click();
    // The delete question is built by PreguntaEliminar from the table name and the row's key, here
    // operator 2 and locality 76001. The yes answer queued before the click lets the delete go
    // through.
    EXPECT_EQ(e.ui.preguntas, QStringList{PreguntaEliminar(QStringLiteral("LocalidadesAdjuntas 2 - 76001"))});
    EXPECT_EQ(filasAdjuntas(e, 2), 0);
}

TEST(Operadores, LaSegundaPaginaMuestraLasLocalidadesDelOperadorActivo)
{
    EntornoMaestros e;
    TfrmOperadores w(e.kit);
    Mostrar(w);
    EXPECT_EQ(w.OperadorLocalidad->tabText(1), "Operador/Localidad");
    // Right after opening: the first operator of the list.
    w.OperadorLocalidad->setCurrentIndex(1);
    EXPECT_EQ(w.wwDBGrid->model()->rowCount(), 2);
    QStringList titulos;
    for (int c = 0; c < w.wwDBGrid->model()->columnCount(); ++c)
        titulos << w.wwDBGrid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"IdOperador", "IdLocalidad", "Ciudad"}));

    // The operator is looked up on the first page before returning to the second one. The grid
    // then follows operator 2.
    w.OperadorLocalidad->setCurrentIndex(0);
    Teclear(w.dbeId, "2");
    w.OperadorLocalidad->setCurrentIndex(1);
    EXPECT_EQ(w.wwDBGrid->model()->rowCount(), 1);
    // Ctrl+Del on the grid deletes nothing: operator 2 serves localities.
    w.wwDBGrid->setFocus();
    // Ctrl+Del on this grid acts on the operator. The operator and both of its locality rows
    // survive, and one error is reported.
    QTest::keyClick(w.wwDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 2"), 2);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Operadores WHERE IdOperador = 2"), 1);
    ASSERT_EQ(e.ui.errores.size(), 1);
    // takeFirst removes the message, so the exact comparison further down sees only the next
    // error.
    EXPECT_TRUE(e.ui.errores.takeFirst().endsWith("TablaOperadorLocalidad."));

    // After Esc has emptied the first page there is no active operator.
    w.OperadorLocalidad->setCurrentIndex(0);
    // Esc in the key field empties the first page. Moving to the second page is then refused with
    // an error, and the tab goes back to the first page.
    QTest::keyClick(w.dbeId, Qt::Key_Escape);
    w.OperadorLocalidad->setCurrentIndex(1);
    EXPECT_EQ(e.ui.errores, QStringList{"Debe tener un Operador Activo.\n\rOperación Cancelada."});
    EXPECT_EQ(w.OperadorLocalidad->currentIndex(), 0);
}

TEST(CapacidadElementos, ElNavegadorInsertaYBorraConPregunta)
{
    EntornoMaestros e;
    TfrmCapacidadElementos w(e.kit);
    Mostrar(w);
    EXPECT_EQ(w.windowTitle(), "Capacidad Elementos");
    // The fixture holds two capacity rows, and the grid's first column is titled "Tipo Elemento".
    EXPECT_EQ(w.wwDBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(w.wwDBGrid2->model()->headerData(0, Qt::Horizontal).toString(), "Tipo Elemento");
    // Pulsar drives the navigator's Insert and Post. The new S row brings the table to 3 rows.
    w.DBNavigator->Pulsar(BotonNavegador::Insertar);
    DataSet& ds = e.datos().qryCapacidadElemento;
    ds.FieldByName("TipoElemento").SetValue("S");
    ds.FieldByName("Capacidad").SetValue(30);
    w.DBNavigator->Pulsar(BotonNavegador::Grabar);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 3);
    // Borrar is clicked through its button with a queued answer. A no keeps 3 rows and a yes
    // removes the current row, leaving 2.
    e.ui.Responder(false);
    w.DBNavigator->Boton(BotonNavegador::Borrar)->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 3);
    e.ui.Responder(true);
    w.DBNavigator->Boton(BotonNavegador::Borrar)->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 2);
    QString pedido;
    // AlVerReporte is replaced by a lambda that only records the report name, so the click can be
    // checked without showing a report.
    w.AlVerReporte = [&](const QString& r) { pedido = r; };
    w.bbReporte->click();
    EXPECT_EQ(pedido, "prCapacidadElementos");
}

namespace {

// The titles of the columns whose cells take typing or a tick in the row.
QStringList columnasEscribibles(const GrillaDatos* g, int fila)
{
    // The titles come in column order, so a test comparing them against a list also checks the
    // order of the columns.
    QStringList r;
    const QAbstractItemModel* m = g->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->flags(m->index(fila, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            r << m->headerData(c, Qt::Horizontal).toString();
    return r;
}

// The price window shown on the CAB list of version 1, as a user opens it; its price grid.
GrillaDatos* listaCabVersion1(TfrmListaPrecios& w)
{
    Mostrar(w);
    // Both look-ups use Teclear, the Enter path, so the version look-up opens the detail of CAB's
    // list for version 1.
    Teclear(w.dbeId, "CAB");
    Teclear(w.dbluIdVersion, "1");
    return w.dbgListaPrecios;
}

} // namespace

// The grids whose rows the user edits in the grid itself: the element capacities (between the
// navigator's Edit and Post), the prices of a list and the operator's localities (between
// Ctrl+E and Ctrl+S). The value typed is saved into the row the user sees, with or without
// Enter before the save; a text that is not a number of the column's kind is refused with its
// reason and nothing is stored; no transaction is open while a message waits.
TEST(GrillasEditables, LoTecleadoEnLaCeldaSeGrabaEnLaFilaVista)
{
    // Selects the window that the case builds. Only the capacities window has a navigator, and the
    // others use Ctrl+E and Ctrl+S.
    enum Ventana { Capacidades, Precios, Localidades };
    struct Caso {
        const char* nombre;
        Ventana ventana;
        const char* columna;
        const char* texto;
        bool enter;
        QStringList errores;
        // Each pair runs a count after the save. Counts that stay at their starting value show
        // that a refused text stored nothing and that rows other than the edited one were left
        // alone.
        std::vector<std::pair<const char*, int>> cuentas; // statement, rows it counts after
    } casos[] = {
        {"capacidad con Enter", Capacidades, "Capacidad", "35", true, {},
            {{"SELECT COUNT(*) FROM CapacidadElemento WHERE TipoElemento = 'C' AND Capacidad = 35", 1},
                {"SELECT COUNT(*) FROM CapacidadElemento WHERE Capacidad = 20", 0},
                {"SELECT COUNT(*) FROM CapacidadElemento WHERE TipoElemento = 'C' AND Capacidad = 10", 1}}},
        {"capacidad grabada con la celda abierta", Capacidades, "Capacidad", "35", false, {},
            {{"SELECT COUNT(*) FROM CapacidadElemento WHERE TipoElemento = 'C' AND Capacidad = 35", 1},
                {"SELECT COUNT(*) FROM CapacidadElemento WHERE Capacidad = 20", 0},
                {"SELECT COUNT(*) FROM CapacidadElemento WHERE TipoElemento = 'C' AND Capacidad = 10", 1}}},
        {"capacidad en letras", Capacidades, "Capacidad", "treinta", true,
            {"\"treinta\" no es un número válido para el campo \"Capacidad\" (el separador decimal es \",\")."},
            {{"SELECT COUNT(*) FROM CapacidadElemento WHERE Capacidad = 20", 1},
                {"SELECT COUNT(*) FROM CapacidadElemento", 2}}},
        {"capacidad en letras con la celda abierta", Capacidades, "Capacidad", "treinta", false,
            {"\"treinta\" no es un número válido para el campo \"Capacidad\" (el separador decimal es \",\")."},
            {{"SELECT COUNT(*) FROM CapacidadElemento WHERE Capacidad = 20", 1},
                {"SELECT COUNT(*) FROM CapacidadElemento", 2}}},
        {"capacidad con decimales", Capacidades, "Capacidad", "2,5", true,
            {"\"2,5\" no es un número entero válido para el campo \"Capacidad\"."},
            {{"SELECT COUNT(*) FROM CapacidadElemento WHERE Capacidad = 20", 1},
                {"SELECT COUNT(*) FROM CapacidadElemento", 2}}},
        {"precio con decimales regionales", Precios, "Precio", "250,25", true, {},
            {{"SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB' AND Precio = 250.25", 1},
                {"SELECT COUNT(*) FROM ListaPrecDet", 1}}},
        {"precio grabado con la celda abierta", Precios, "Precio", "80", false, {},
            {{"SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB' AND Precio = 80", 1},
                {"SELECT COUNT(*) FROM ListaPrecDet", 1}}},
        {"precio en letras", Precios, "Precio", "cien", true,
            {"\"cien\" no es un número válido para el campo \"Precio\" (el separador decimal es \",\")."},
            {{"SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB' AND Precio = 100", 1}}},
        {"precio con el separador de otra región", Precios, "Precio", "1.5", true,
            {"\"1.5\" no es un número válido para el campo \"Precio\" (el separador decimal es \",\")."},
            {{"SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB' AND Precio = 100", 1}}},
        {"localidad del operador", Localidades, "IdLocalidad", "76001", true, {},
            {{"SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 1 AND IdLocalidad = '76001'", 1},
                {"SELECT COUNT(*) FROM OperadorLocalidad WHERE IdLocalidad = '11001'", 0},
                {"SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 1 AND IdLocalidad = '05001'", 1},
                {"SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 2", 2}}},
        {"localidad inexistente", Localidades, "IdLocalidad", "ZZ001", true,
            {"La localidad ZZ001 no existe. No se grabó."},
            {{"SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 1 AND IdLocalidad = '11001'", 1},
                {"SELECT COUNT(*) FROM OperadorLocalidad", 4}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        // The window is declared after the environment, so it is destroyed first at the end of
        // each iteration, while the environment it uses still exists.
        std::unique_ptr<VentanaMdi> w;
        GrillaDatos* g = nullptr;
        Navegador* navegador = nullptr;
        // fila starts at -1, so a row that cannot be found fails the ASSERT below instead of being
        // used as an index.
        int fila = -1;
        QStringList escribibles;
        switch (c.ventana) {
        case Capacidades: {
            auto* v = new TfrmCapacidadElementos(e.kit);
            w.reset(v);
            Mostrar(*v);
            g = v->wwDBGrid2;
            navegador = v->DBNavigator;
            // The edited row is the one showing 20, which is of type C. Another C row holds 10, so
            // the counts C/35 = 1, 20 = 0 and C/10 = 1 show that the save reached the seen row and
            // no other row of the same type.
            fila = filaCon(g->model(), "Capacidad", "20");
            escribibles = {"Tipo Elemento", "Capacidad"};
            break;
        }
        case Precios: {
            auto* v = new TfrmListaPrecios(e.kit);
            w.reset(v);
            Mostrar(*v);
            Teclear(v->dbeId, "CAB");
            Teclear(v->dbluIdVersion, "1");
            g = v->dbgListaPrecios;
            fila = 0;
            // In edit, a price's currency and locality are not writable, while in a new row they
            // are, as the next test shows.
            escribibles = {"Escala", "Precio"}; // currency and locality only in a new price
            break;
        }
        case Localidades: {
            auto* v = new TfrmOperadores(e.kit);
            w.reset(v);
            Mostrar(*v);
            // The second page shows operator 1's localities. The edited row is the one with 11001,
            // and operator 2's two rows must stay untouched.
            v->OperadorLocalidad->setCurrentIndex(1);
            g = v->wwDBGrid;
            fila = filaCon(g->model(), "IdLocalidad", "11001");
            escribibles = {"IdLocalidad"};
            break;
        }
        }
        ASSERT_GE(fila, 0);
        DataSet* ds = g->dataSet();
        // No transaction is open while a message waits.
        int transaccionesEnMensaje = 0;
        // Records the deepest open transaction at the moment each message is raised, then forwards
        // the message so it still reaches the error list. The test expects this depth to be 0.
        auto alError = [&](const QString& m) {
            transaccionesEnMensaje = std::max(transaccionesEnMensaje, e.con.profundidadTransaccion());
            e.ui.Error(m);
        };
        // The hook is installed on the grid and, when there is one, on the navigator, so messages
        // from either save path are seen.
        g->AlError = alError;
        if (navegador)
            navegador->AlError = alError;

        // Browsing, the grid takes no typing.
        EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        g->setFocus();
        // The row is selected before the edit starts, and RecNo must then equal fila, so the
        // dataset's cursor follows the grid's selection.
        g->setCurrentIndex(g->model()->index(fila, 0));
        if (navegador)
            navegador->Boton(BotonNavegador::Editar)->click();
        else
            QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(ds->State(), EstadoDataSet::Editando);
        EXPECT_EQ(ds->RecNo(), fila);
        EXPECT_EQ(columnasEscribibles(g, fila), escribibles);

        // c.enter chooses whether Enter closes the cell before the save or the save is made with
        // the editor still open.
        teclearCelda(g, fila, QString::fromUtf8(c.columna), QString::fromUtf8(c.texto), c.enter);
        // A number the cell refuses on Enter is told at once and stays in the cell, with the
        // cursor on it; the save then refuses it again.
        const QStringList alTeclear = e.ui.errores;
        if (!alTeclear.isEmpty()) {
            EXPECT_EQ(alTeclear, c.errores);
            // qobject_cast gives null when the focused widget is not a line edit, and the ASSERT
            // then fails instead of dereferencing it.
            auto* celda = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(celda && g->isAncestorOf(celda));
            EXPECT_EQ(celda->text(), QString::fromUtf8(c.texto));
            EXPECT_EQ(g->currentIndex().row(), fila);
        }
        if (navegador)
            navegador->Boton(BotonNavegador::Grabar)->click();
        else
            QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
        // The expected errors are those raised while typing followed by the case's errors from the
        // save. That equals two copies for a refused text typed with Enter and one copy without
        // it.
        EXPECT_EQ(e.ui.errores, alTeclear + c.errores);
        EXPECT_EQ(transaccionesEnMensaje, 0);
        for (const auto& [sql, n] : c.cuentas)
            EXPECT_EQ(e.contar(QString::fromUtf8(sql)), n) << sql;
        // A successful save ends the edit, and the grid's current row is the row saved.
        if (c.errores.isEmpty()) {
            EXPECT_FALSE(ds->Editing());
            EXPECT_EQ(g->currentIndex().row(), ds->RecNo()) << "the grid shows the row saved";
        }
        // A refused save leaves the row in edit, and the row is cancelled before the window is
        // destroyed.
        if (ds->Editing())
            ds->Cancel();
    }
}

// A new price is typed whole in the grid after Ctrl+I: its currency and locality too, while
// the version and item stay those of the chosen list.
TEST(GrillasEditables, UnPrecioNuevoSeTecleaEnLaGrilla)
{
    EntornoMaestros e;
    TfrmListaPrecios w(e.kit);
    GrillaDatos* g = listaCabVersion1(w);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_I, Qt::ControlModifier);
    DataSet& det = e.datos().qryListaPrecDet;
    ASSERT_EQ(det.State(), EstadoDataSet::Insertando);
    // In a new row, four columns take typing, against only two while a stored price is being
    // edited.
    EXPECT_EQ(columnasEscribibles(g, det.RecNo()), (QStringList{"Moneda", "Localidad", "Escala", "Precio"}));
    for (const auto& [columna, texto] : {std::pair{"Moneda", "1"}, {"Localidad", "05001"}, {"Escala", "5"}})
        teclearCelda(g, det.RecNo(), QString::fromLatin1(columna), QString::fromLatin1(texto), true);
    // Precio is typed without Enter, so the save must take the open cell's text. The text "1234,5"
    // is stored as 1234.5.
    teclearCelda(g, det.RecNo(), "Precio", "1234,5", false);
    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 1 AND idItem = 'CAB' AND idMoneda = 1 "
                       "AND idLocalidad = '05001' AND Escala = 5 AND Precio = 1234.5"),
        1);
    // The list's existing price of 100 at 11001 remains alongside the new one.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE Precio = 100 AND idLocalidad = '11001'"), 1);
}

// The lists stay read-only: the adjoining localities are changed through their look-ups only,
// even while a row is in edit.
TEST(GrillasEditables, LaGrillaDeLocalidadesAdjuntasNoTomaTeclas)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "1");
    ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 1);
    // The row is put in edit through the button. Even so, the grid keeps NoEditTriggers.
    w.bbEdit->click();
    ASSERT_TRUE(e.datos().qryLocalidadesAdjuntas.Editing());
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->editTriggers(), QAbstractItemView::NoEditTriggers);
    w.dbGLocalidadesAdjuntas->setFocus();
    w.dbGLocalidadesAdjuntas->setCurrentIndex(w.dbGLocalidadesAdjuntas->model()->index(0, 4));
    // Typing on a selected cell opens no editor, so the focus stays on the grid itself.
    QTest::keyClicks(w.dbGLocalidadesAdjuntas, "7");
    EXPECT_EQ(QApplication::focusWidget(), w.dbGLocalidadesAdjuntas) << "no cell editor opens";
    // After Cancel, operator 1's row still has 11001 as its managing locality.
    w.bbCancel->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 1 AND IdLocalidadGestion = "
                       "'11001'"),
        1);
}

// Enter and Tab in the price grid only end the cell's edit: no message, and Ctrl+S saves the
// price typed. Choosing another version would drop that price, so it is still refused.
TEST(ListaPrecios, EnterEnLaGrillaSoloTerminaLaCelda)
{
    EntornoMaestros e;
    TfrmListaPrecios w(e.kit);
    GrillaDatos* g = listaCabVersion1(w);
    ASSERT_EQ(g->model()->rowCount(), 1);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    DataSet& det = e.datos().qryListaPrecDet;
    ASSERT_EQ(det.State(), EstadoDataSet::Editando);

    // Enter closes the cell's editor and returns the focus to the grid while the price stays in
    // edit.
    teclearCelda(g, 0, "Precio", "250,5", true);
    EXPECT_EQ(QApplication::focusWidget(), g) << "Enter closes the cell's editor";
    // Further Return and Tab on the grid raise no notice and do not end the edit.
    QTest::keyClick(g, Qt::Key_Return);
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_Tab);
    EXPECT_EQ(e.ui.avisos, QStringList());
    EXPECT_TRUE(det.Editing());

    // Choosing version 2 with Enter while a price is in edit is refused with kDebeGuardar, and the
    // edit stays open.
    Teclear(w.dbluIdVersion, "2");
    EXPECT_EQ(e.ui.avisos, QStringList{kDebeGuardar});
    EXPECT_TRUE(det.Editing());

    // The key controls now show version 2: the price of version 1 is not saved under them.
    g->setFocus();
    // The save compares the key controls, which now hold version 2, with the list shown, which is
    // version 1. It refuses and leaves the row in edit.
    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(e.ui.avisos.size(), 2);
    EXPECT_EQ(e.ui.avisos.last(),
        "La lista mostrada es la del Item CAB, Versión 1 y la clave escrita es Item \"CAB\", Versión \"2\". No se "
        "grabó: escriba de nuevo Item CAB, Versión 1, o cancele la edición.");
    EXPECT_TRUE(det.Editing());
    // Restoring the text "1" without Enter is enough: the key controls match the list shown again,
    // and the save stores 250.5 in version 1.
    w.dbluIdVersion->setText("1");
    g->setFocus();
    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_FALSE(det.Editing());
    EXPECT_EQ(
        e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 1 AND idItem = 'CAB' AND Precio = 250.5"), 1);
}

// A price the column cannot hold is reported once, also when the message takes the focus from
// the cell while it waits (a message box does); the stored price stays.
TEST(ListaPrecios, PrecioFueraDeRangoSeInformaUnaVez)
{
    EntornoMaestros e;
    TfrmListaPrecios w(e.kit);
    GrillaDatos* g = listaCabVersion1(w);
    // The handler records the message and then takes the focus from whatever holds it, as a
    // message box would. This checks that the loss of focus does not lead to a second report.
    g->AlError = [&](const QString& m) {
        e.ui.Error(m);
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
    };

    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "con Enter" : "grabado con la celda abierta");
        // The list is cleared in each round, so each round must report exactly once.
        e.ui.errores.clear();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 0));
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(e.datos().qryListaPrecDet.Editing());
        teclearCelda(g, 0, "Precio", "1000000000000000", enter);
        // The focus is put back on the grid because the handler may have cleared it before Ctrl+S.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(e.ui.errores,
            QStringList{"El valor \"1000000000000000\" está fuera del rango del campo \"Precio\" (de "
                        "-922337203685477 a 922337203685477)."});
        // The stored price of 100 is unchanged after the refused value.
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB' AND Precio = 100"), 1);
    }
}

namespace {

// How the user names another master than the one whose list is shown.
enum class Escrito {
    SinEnter, // typed into the key control only
    EnterEnItem, // the price list's item looked up, the version not (the list is still the old one)
    Buscado, // looked up: the list shown is the typed master's
};

// A key typed over the one shown, without Enter.
void EscribirSinEnter(QLineEdit* clave, const char* texto)
{
    // selectAll makes the typed text replace the shown key instead of being added to it.
    clave->setFocus();
    clave->selectAll();
    QTest::keyClicks(clave, QString::fromLatin1(texto));
}

const char* nombreEscrito(Escrito e)
{
    return e == Escrito::SinEnter ? "sin Enter" : e == Escrito::EnterEnItem ? "Enter en Item" : "buscado";
}

enum class Accion { Nueva, Editar, Borrar, EliminarTodas };

const char* nombreAccion(Accion a)
{
    // The array is indexed by the enum's value, so its order must follow the order of Accion's
    // declaration.
    const char* n[] = {"fila nueva", "editar", "borrar", "Eliminar Todas"};
    return n[static_cast<int>(a)];
}

} // namespace

// A price row is started, edited or deleted only in the list of the item and version the key
// controls show. The window is on the CAB list of version 1; the user names LIBRE: typed only, or
// with Enter in "Item" only, the window refuses and no row of either list changes; looked up with
// Enter in "Versión", the row is LIBRE's and CAB's list stays as it was.
TEST(MaestroEnPantalla, UnPrecioEsDeLaListaDelItemYVersionEscritos)
{
    // cab matches CAB's one version-1 price and cabTodas counts all of CAB's prices. The libre
    // queries count LIBRE's prices for version 1, and libre50 matches the price inserted below.
    const QString cab = "SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 1 AND idItem = 'CAB' AND "
                        "idLocalidad = '11001' AND Precio = 100";
    const QString cabTodas = "SELECT COUNT(*) FROM ListaPrecDet WHERE idItem = 'CAB'";
    const QString libre = "SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 1 AND idItem = 'LIBRE'";
    const QString libre50 = libre + " AND idLocalidad = '05001' AND Precio = 50";
    // Three ways of naming LIBRE are crossed with three actions, nine combinations in all, each in
    // a fresh environment.
    for (Escrito escrito : {Escrito::SinEnter, Escrito::EnterEnItem, Escrito::Buscado})
        for (Accion accion : {Accion::Nueva, Accion::Editar, Accion::Borrar}) {
            SCOPED_TRACE(std::string(nombreEscrito(escrito)) + " / " + nombreAccion(accion));
            EntornoMaestros e;
            // Gives LIBRE its own version-1 list with a single price of 50 at 05001.
            e.sql("INSERT INTO ListaPrec (IdVersion, IdItem) VALUES (1, 'LIBRE')");
            e.sql("INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) VALUES "
                  "(1, 'LIBRE', 1, '05001', 0, 50)");
            e.interruptores("ListaPrecDet", 1);
            TfrmListaPrecios w(e.kit);
            GrillaDatos* g = listaCabVersion1(w);
            DataSet& det = e.datos().qryListaPrecDet;
            if (escrito == Escrito::SinEnter) {
                EscribirSinEnter(w.dbeId, "LIBRE");
            } else {
                // With Enter in Item only, the item is looked up but the version is not, so the
                // grid still shows CAB's list.
                Teclear(w.dbeId, "LIBRE");
                if (escrito == Escrito::Buscado)
                    Teclear(w.dbluIdVersion, "1");
            }
            const bool buscado = escrito == Escrito::Buscado;
            // Whatever way the key was written, the grid has one row: CAB's price, or LIBRE's
            // price of 50 when looked up.
            ASSERT_EQ(g->model()->rowCount(), 1);
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 0));
            // A yes answer is queued for any delete question. The refusal cases must end with no
            // question asked at all.
            e.ui.Responder(true);
            switch (accion) {
            case Accion::Nueva:
                QTest::keyClick(g, Qt::Key_I, Qt::ControlModifier);
                if (buscado) {
                    ASSERT_EQ(det.State(), EstadoDataSet::Insertando);
                    for (const auto& [columna, texto] :
                        {std::pair{"Moneda", "1"}, {"Localidad", "11001"}, {"Escala", "0"}, {"Precio", "77"}})
                        teclearCelda(g, det.RecNo(), QString::fromLatin1(columna), QString::fromLatin1(texto), true);
                    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
                }
                break;
            case Accion::Editar:
                QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
                if (buscado) {
                    ASSERT_EQ(det.State(), EstadoDataSet::Editando);
                    teclearCelda(g, 0, "Precio", "60", true);
                    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
                }
                break;
            default:
                // Covers only Borrar, because Eliminar Todas is not a price-window action.
                QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
                break;
            }
            // No combination raises an error. Refusals arrive as notices, and every path ends out
            // of edit.
            EXPECT_EQ(e.ui.errores, QStringList());
            EXPECT_FALSE(det.Editing());
            EXPECT_EQ(e.contar(cab), 1) << "CAB's price is untouched";
            EXPECT_EQ(e.contar(cabTodas), 1);
            // If the key was not looked up, there is one notice naming both the shown list and the
            // typed key, and no question. LIBRE's rows are unchanged and no new row was started.
            if (!buscado) {
                ASSERT_EQ(e.ui.avisos.size(), 1);
                EXPECT_EQ(e.ui.avisos.at(0),
                    "La lista mostrada es la del Item CAB, Versión 1 y la clave escrita es Item \"LIBRE\", Versión "
                    "\"1\": busque esa lista con Enter en \"Versión\" antes de continuar.");
                EXPECT_TRUE(e.ui.preguntas.isEmpty()) << "nothing asked before the refusal";
                EXPECT_EQ(e.contar(libre50), 1);
                EXPECT_EQ(e.contar(libre), 1);
                EXPECT_NE(w.PanelEstado()->text(), "Nuevo");
                continue;
            }
            // When LIBRE is looked up, each action acts on LIBRE's list: a new 77 at 11001 is
            // added beside the 50, the 50 becomes 60, or the only row is deleted.
            EXPECT_EQ(e.ui.avisos, QStringList());
            switch (accion) {
            case Accion::Nueva:
                EXPECT_EQ(e.contar(libre + " AND idLocalidad = '11001' AND Precio = 77"), 1);
                EXPECT_EQ(e.contar(libre50), 1);
                break;
            case Accion::Editar:
                EXPECT_EQ(e.contar(libre + " AND idLocalidad = '05001' AND Precio = 60"), 1);
                EXPECT_EQ(e.contar(libre), 1);
                break;
            default:
                // The questions are joined with "|", so an extra question would also show up as a
                // difference. The key names version 1, LIBRE, currency 1, 05001 and scale 0.
                EXPECT_EQ(e.ui.preguntas.join(u'|').toStdString(),
                    PreguntaEliminar("ListaPrecDet 1 - LIBRE - 1 - 05001 - 0").toStdString());
                EXPECT_EQ(e.contar(libre), 0);
                break;
            }
        }
}

// An adjoining-locality row, and "Eliminar Todas", belong to the operator the key control shows.
// The window is on operator 1's list; the user types operator 2 with or without Enter.
TEST(MaestroEnPantalla, UnaLocalidadAdjuntaEsDelOperadorEscrito)
{
    // uno matches operator 1's only row and unoTodas counts all of operator 1's rows. dos counts
    // operator 2's rows, and dosCali matches the row inserted below.
    const QString uno = "SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 1 AND IdLocalidad = '11001' "
                        "AND IdLocalidadGestion = '11001'";
    const QString unoTodas = "SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 1";
    const QString dos = "SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 2";
    const QString dosCali = dos + " AND IdLocalidad = '76001' AND IdLocalidadGestion = '76001'";
    // Two ways of typing operator 2 are crossed with four actions, eight combinations in all, each
    // in a fresh environment.
    for (bool conEnter : {false, true})
        for (Accion accion : {Accion::Nueva, Accion::Editar, Accion::Borrar, Accion::EliminarTodas}) {
            SCOPED_TRACE(std::string(conEnter ? "con Enter" : "sin Enter") + " / " + nombreAccion(accion));
            EntornoMaestros e;
            // Gives operator 2 a single row, 76001 managed by itself.
            e.sql("INSERT INTO LocalidadesAdjuntas (IdOperador, IdLocalidad, IdLocalidadGestion) VALUES "
                  "(2, '76001', '76001')");
            e.interruptores("LocalidadesAdjuntas", 1);
            TfrmLocalidadesAdjuntas w(e.kit);
            Mostrar(w);
            // Operator 1 is looked up first, so the list shows its single row before operator 2 is
            // typed.
            Teclear(w.dbeId, "1");
            ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 1);
            if (conEnter) {
                Teclear(w.dbeId, "2");
            } else {
                EscribirSinEnter(w.dbeId, "2");
            }
            DataSet& ds = e.datos().qryLocalidadesAdjuntas;
            e.ui.Responder(true);
            switch (accion) {
            case Accion::Nueva:
                w.dbGLocalidadesAdjuntas->setFocus();
                QTest::keyClick(w.dbGLocalidadesAdjuntas, Qt::Key_I, Qt::ControlModifier);
                if (conEnter) {
                    ASSERT_EQ(ds.State(), EstadoDataSet::Insertando);
                    ds.FieldByName("IdLocalidad").SetValue("05001");
                    ds.FieldByName("IdLocalidadGestion").SetValue("76001");
                    w.bbSave->click();
                }
                break;
            case Accion::Editar:
                w.bbEdit->click();
                if (conEnter) {
                    ASSERT_EQ(ds.State(), EstadoDataSet::Editando);
                    ds.FieldByName("IdLocalidadGestion").SetValue("05001");
                    w.bbSave->click();
                }
                break;
            case Accion::Borrar:
                w.bbDelete->click();
                break;
            case Accion::EliminarTodas:
                w.bbEliminar->click();
                break;
            }
            // No combination raises an error, and every path ends out of edit.
            EXPECT_EQ(e.ui.errores, QStringList());
            EXPECT_FALSE(ds.Editing());
            EXPECT_EQ(e.contar(uno), 1) << "operator 1's row is untouched";
            EXPECT_EQ(e.contar(unoTodas), 1);
            // Without Enter, each action is refused with one notice and no question, and operator
            // 2's row is unchanged.
            if (!conEnter) {
                EXPECT_EQ(e.ui.avisos,
                    QStringList{"La lista mostrada es la del Operador 1 y la clave escrita es \"2\": "
                                "busque ese Operador con Enter antes de continuar."});
                EXPECT_TRUE(e.ui.preguntas.isEmpty()) << "nothing asked before the refusal";
                EXPECT_EQ(e.contar(dos), 1);
                EXPECT_EQ(e.contar(dosCali), 1);
                continue;
            }
            EXPECT_EQ(e.ui.avisos, QStringList());
            switch (accion) {
            case Accion::Nueva:
                EXPECT_EQ(e.contar(dos + " AND IdLocalidad = '05001' AND IdLocalidadGestion = '76001'"), 1);
                EXPECT_EQ(e.contar(dosCali), 1);
                break;
            case Accion::Editar:
                EXPECT_EQ(e.contar(dos + " AND IdLocalidad = '76001' AND IdLocalidadGestion = '05001'"), 1);
                EXPECT_EQ(e.contar(dos), 1);
                break;
            default:
                // Borrar and Eliminar Todas each ask one question. Operator 2 has a single row, so
                // either one leaves it with 0 rows.
                EXPECT_EQ(e.ui.preguntas.size(), 1);
                EXPECT_EQ(e.contar(dos), 0);
                break;
            }
        }
}

// The other ways to start or save a row ask the same: the navigator's Insert and Post, and a row
// started under operator 1 then saved after operator 2 was typed. Nothing is stored.
TEST(MaestroEnPantalla, ElNavegadorYUnaFilaEmpezadaTambienExigenElOperadorMostrado)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    DataSet& ds = e.datos().qryLocalidadesAdjuntas;
    QStringList errores;
    // The navigator's messages go to a local list, separate from e.ui, so the test can count the
    // navigator's refusals on their own.
    w.DBNavigator->AlError = [&](const QString& m) { errores << m; };

    // No operator looked up yet: the navigator's Insert starts nothing.
    w.DBNavigator->Boton(BotonNavegador::Insertar)->click();
    EXPECT_EQ(errores,
        QStringList{"La lista no muestra ningún Operador: busque el Operador con Enter antes de "
                    "continuar."});
    EXPECT_FALSE(ds.Editing());

    // Operator 1 is looked up and then 2 is typed without Enter. Insertar is refused a second
    // time.
    Teclear(w.dbeId, "1");
    EscribirSinEnter(w.dbeId, "2");
    w.DBNavigator->Boton(BotonNavegador::Insertar)->click();
    EXPECT_EQ(errores.size(), 2);
    EXPECT_FALSE(ds.Editing());

    // Started under operator 1, then operator 2 typed: the save is refused, the row stays open.
    w.dbeId->setText("1");
    w.dbGLocalidadesAdjuntas->setFocus();
    QTest::keyClick(w.dbGLocalidadesAdjuntas, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(ds.State(), EstadoDataSet::Insertando);
    ds.FieldByName("IdLocalidad").SetValue("05001");
    ds.FieldByName("IdLocalidadGestion").SetValue("05001");
    // Typing 2 after the row was started makes the navigator's Post refuse and keep the row in
    // insert.
    EscribirSinEnter(w.dbeId, "2");
    w.DBNavigator->Boton(BotonNavegador::Grabar)->click();
    ASSERT_EQ(errores.size(), 3);
    EXPECT_EQ(errores.last(),
        "La lista mostrada es la del Operador 1 y la clave escrita es \"2\". No se grabó: "
        "escriba de nuevo Operador 1, o cancele la edición.");
    // Guardar is refused too, with the same text as the navigator, delivered as a notice. Nothing
    // with 05001 is stored.
    w.bbSave->click();
    EXPECT_EQ(e.ui.avisos.last(), errores.last());
    EXPECT_EQ(ds.State(), EstadoDataSet::Insertando);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdLocalidad = '05001'"), 0);
    // The operator shown typed again: the row is saved under it.
    w.dbeId->setText("1");
    w.bbSave->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 1 AND IdLocalidad = '05001'"), 1);
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
}

// "&Ayuda" of the catalogue windows opens each one's own topic.
TEST(Catalogos, AyudaAbreElTemaDeLaVentana)
{
    EntornoMaestros e;
    // Each pair holds a factory for one catalogue window and the help topic its "&Ayuda" button
    // must open.
    const std::pair<std::function<VentanaCatalogo*()>, const char*> casos[] = {
        {[&] { return new TfrmListaPrecios(e.kit); }, "kovi/lista_precios.htm"},
        {[&] { return new TfrmLocalidadesAdjuntas(e.kit); }, "kovi/loc_adjun.htm"},
        {[&] { return new TfrmCapacidadElementos(e.kit); }, "kovi/capac_elem.htm"},
    };
    for (const auto& [crear, tema] : casos) {
        SCOPED_TRACE(tema);
        // Each window is owned by a unique_ptr for one iteration and destroyed before the next one
        // is built.
        std::unique_ptr<VentanaCatalogo> w(crear());
        Mostrar(*w);
        // The button is found by its object name, so the test does not depend on each window's
        // member names.
        w->findChild<QPushButton*>("bbHelp")->click();
        ASSERT_NE(Ayuda::Ventana(), nullptr);
        EXPECT_EQ(Ayuda::Ventana()->TemaActual(), QString::fromLatin1(tema));
        Ayuda::Ventana()->close();
    }
}
