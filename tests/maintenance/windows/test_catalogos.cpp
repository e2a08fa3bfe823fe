// The catalogue windows with detail lists: price lists (item and version look-up,
// the header created on request, the detail grid), the adjoining localities
// ("&Pasar Localidades", "&Eliminar Todas", the operator look-up), the operators'
// second page, and the element capacities grid.

#include "test_maestros_fixtura.h"

#include "data/DBdata.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmMaestros.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace peln;
using namespace peln::prueba;

namespace {

const char* const kCrear = "Registro no encotrado.  Desea Crearlo?";

int filasAdjuntas(EntornoMaestros& e, int operador)
{
    return e.contar(QStringLiteral("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = %1").arg(operador));
}

} // namespace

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
        EntornoMaestros e;
        TfrmListaPrecios w(e.kit);
        Mostrar(w);
        EXPECT_EQ(w.windowTitle(), "Lista Precios");
        w.dbeId->setText(QString::fromLatin1(c.item));
        e.ui.Responder(c.respuesta);
        Teclear(w.dbluIdVersion, QString::fromLatin1(c.version));
        EXPECT_EQ(e.ui.mensajes, c.mensajes);
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_EQ(e.datos().qryListaPrecDet.Active(), c.detalleAbierto);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ListaPrec"), c.cabeceras);
        if (c.detalleAbierto) {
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
    det.FieldByName("idMoneda").SetValue(1);
    det.FieldByName("idLocalidad").SetValue("05001");
    det.FieldByName("Escala").SetValue(0);
    det.FieldByName("Precio").SetValue(250.5);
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

TEST(LocalidadesAdjuntas, PasarLocalidadesDosVecesAgregaSoloLaPrimera)
{
    EntornoMaestros e;
    TfrmLocalidadesAdjuntas w(e.kit);
    Mostrar(w);
    EXPECT_EQ(w.windowTitle(), "Localidades Adjuntas");
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0) << "no operator chosen";
    Teclear(w.dbeId, "1");
    EXPECT_EQ(w.desOperador->text(), "Uno");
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
    w.bbEliminar->click();
    EXPECT_EQ(e.ui.avisos, QStringList{"No Existe Información para Procesar."});

    Teclear(w.dbeId, "8");
    EXPECT_EQ(e.ui.avisos.last(), "Operador Inexistente.");
    EXPECT_EQ(w.desOperador->dataSource(), nullptr);
    EXPECT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0);

    w.bbPasarLocalidades->click();
    Teclear(w.dbeId, "1");
    ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 2);
    e.ui.Responder(false);
    w.bbEliminar->click();
    EXPECT_EQ(e.ui.preguntas.last(),
        "Desea Eliminar Todas las Localidades Registradas (Adjuntas y Unicas) del Operador\r\n1 - Uno. ?");
    EXPECT_EQ(filasAdjuntas(e, 1), 2);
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
    Teclear(w.dbeId, "2");
    ASSERT_EQ(w.dbGLocalidadesAdjuntas->model()->rowCount(), 0);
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
    EXPECT_EQ(e.ui.preguntas, QStringList{kPreguntaEliminar});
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

    w.OperadorLocalidad->setCurrentIndex(0);
    Teclear(w.dbeId, "2");
    w.OperadorLocalidad->setCurrentIndex(1);
    EXPECT_EQ(w.wwDBGrid->model()->rowCount(), 1);
    // Ctrl+Del on the grid deletes nothing: operator 2 serves localities.
    w.wwDBGrid->setFocus();
    QTest::keyClick(w.wwDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 2"), 2);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Operadores WHERE IdOperador = 2"), 1);

    // After Esc has emptied the first page there is no active operator.
    w.OperadorLocalidad->setCurrentIndex(0);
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
    EXPECT_EQ(w.wwDBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(w.wwDBGrid2->model()->headerData(0, Qt::Horizontal).toString(), "Tipo Elemento");
    w.DBNavigator->Pulsar(BotonNavegador::Insertar);
    DataSet& ds = e.datos().qryCapacidadElemento;
    ds.FieldByName("TipoElemento").SetValue("S");
    ds.FieldByName("Capacidad").SetValue(30);
    w.DBNavigator->Pulsar(BotonNavegador::Grabar);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 3);
    e.ui.Responder(false);
    w.DBNavigator->Boton(BotonNavegador::Borrar)->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 3);
    e.ui.Responder(true);
    w.DBNavigator->Boton(BotonNavegador::Borrar)->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CapacidadElemento"), 2);
    QString pedido;
    w.AlVerReporte = [&](const QString& r) { pedido = r; };
    w.bbReporte->click();
    EXPECT_EQ(pedido, "prCapacidadElementos");
}
