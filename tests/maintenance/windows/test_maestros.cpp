// The master-data windows of one design: look-up, insert, edit and save through the
// record keyboard protocol with each window's captions, key rules, focus and
// messages; the deletion checks with their dependent rows; and their list reports.

#include "test_maestros_fixtura.h"

#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmMaestros.h"
#include "reports/listas/ReportesLista.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

QString foco(QWidget& w)
{
    QWidget* f = w.focusWidget();
    return f ? f->objectName() : QString();
}

} // namespace

TEST(Maestros, CadaVentanaBuscaCreaYGuardaConElProtocolo)
{
    struct Caso {
        const char* nombre;
        Fabrica crear;
        const char* titulo;
        const char* entidad;
        int interruptor; // New and Del switches of the entity
        const char* tecleado;
        bool respuesta;
        QStringList preguntas;
        QStringList avisos;
        const char* modo; // after Enter
        const char* foco; // after Enter
        const char* clave; // the search field's text after Enter
        const char* campo; // a field typed into before Guardar (none: no save)
        const char* valor;
        const char* comprobar; // rows that show the result
        int filas;
    } casos[] = {
        {"línea existente, en minúsculas", fabrica<TfrmLineasInsumos>(), "Lineas Insumos", "LineaInsumo", 0, "l2", true,
            {}, {}, "Consulta", "dbeId", "L2", nullptr, nullptr,
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", 1},
        {"línea nueva, NewLineaInsumo 1, No", fabrica<TfrmLineasInsumos>(), "Lineas Insumos", "LineaInsumo", 1, "l9",
            false, {kPreguntaInsertar}, {}, "", "dbeId", "L9", nullptr, nullptr,
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L9'", 0},
        {"línea nueva, NewLineaInsumo 1, Sí", fabrica<TfrmLineasInsumos>(), "Lineas Insumos", "LineaInsumo", 1, "l9",
            true, {kPreguntaInsertar}, {}, "Nuevo", "dbeDescripcion", "L9", "dbeDescripcion", "Nueva",
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L9' AND Descripcion = 'Nueva'", 1},
        {"proveedor nuevo: las letras se descartan", fabrica<TfrmProveedores>(), "Proveedores", "Proveedor", 0, "1x2",
            true, {}, {}, "Nuevo", "dbeDescripcion", "12", "dbeDescripcion", "Prov O'Hara",
            "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 12 AND Nombre = 'Prov O''Hara'", 1},
        {"localidad nueva: el foco va al departamento", fabrica<TfrmLocalidades>(), "Localidades", "Localidad", 0,
            "11002", true, {}, {}, "Nuevo", "dbeCodDepto", "11002", "dbeCodDepto", "11",
            "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '11002' AND CodDep = '11'", 1},
        {"localidad: clave más larga que su columna", fabrica<TfrmLocalidades>(), "Localidades", "Localidad", 0,
            "1100299", true, {}, {}, "Nuevo", "dbeCodDepto", "11002", nullptr, nullptr,
            "SELECT COUNT(*) FROM Ciudades WHERE SUBSTR(CodCiudad, 1, 5) = '11002'", 0},
        {"relación de cámaras nueva", fabrica<TfrmRelacCamaras>(), "Relación de Camaras", "RelacCamara", 0, "5", true,
            {}, {}, "Nuevo", "dbeItem", "5", "dbeItem", "CAB",
            "SELECT COUNT(*) FROM RelacCamaras WHERE Escala = 5 AND idItem = 'CAB'", 1},
        {"item nuevo, NewItem 1, Sí", fabrica<TfrmItems>(), "Items", "Item", 1, "TUBO", true, {kPreguntaInsertar}, {},
            "Nuevo", "dbeDescripcion", "TUBO", "dbeDescripcion", "Tubo",
            "SELECT COUNT(*) FROM Items WHERE idItem = 'TUBO' AND Nombre = 'Tubo'", 1},
        {"item existente", fabrica<TfrmItems>(), "Items", "Item", 1, "cab", true, {}, {}, "Consulta", "dbeId", "cab",
            nullptr, nullptr, "SELECT COUNT(*) FROM Items WHERE idItem = 'CAB'", 1},
        {"operador nuevo", fabrica<TfrmOperadores>(), "Operadores", "Operador", 0, "9", true, {}, {}, "Nuevo",
            "dbeNombre", "9", "dbeNombre", "Nueve", "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 9", 1},
        {"medida inexistente: claves automáticas", fabrica<TfrmMedidas>(), "Medidas", "Medida", 1, "77", true, {},
            {"Registro no Encontrado"}, "", "dbeId", "", nullptr, nullptr,
            "SELECT COUNT(*) FROM Medidas WHERE IdMedida = 77", 0},
        {"impuestos de una localidad existente", fabrica<TfrmImpuestos>(), "Impuestos", "Impuestos", 0, "99999", true,
            {}, {}, "Consulta", "dbeCiudad", "99999", nullptr, nullptr, "SELECT COUNT(*) FROM Impuestos", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.interruptores(QString::fromLatin1(c.entidad), c.interruptor);
        std::unique_ptr<VentanaMaestra> w(c.crear(e.kit));
        Mostrar(*w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
        e.ui.Responder(c.respuesta);
        Teclear(w->dbeId, QString::fromUtf8(c.tecleado));
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.errores, QStringList());
        EXPECT_EQ(w->PanelEstado()->text(), QString::fromUtf8(c.modo));
        EXPECT_EQ(foco(*w), QString::fromLatin1(c.foco));
        EXPECT_EQ(w->dbeId->text(), QString::fromLatin1(c.clave));
        if (c.campo) {
            auto* campo = w->findChild<QWidget*>(QString::fromLatin1(c.campo));
            ASSERT_NE(campo, nullptr);
            campo->setFocus();
            QTest::keyClicks(campo, QString::fromUtf8(c.valor));
            w->bbSave->click();
            EXPECT_EQ(w->PanelEstado()->text(), "Registro Grabado");
        }
        EXPECT_EQ(e.contar(QString::fromUtf8(c.comprobar)), c.filas);
    }
}

TEST(Maestros, EditarMuestraElModoYExigeGuardarAntesDeMoverse)
{
    EntornoMaestros e;
    TfrmLineasInsumos w(e.kit);
    Mostrar(w);
    // Before a look-up the fields show nothing and are not bound.
    EXPECT_EQ(w.dbeDescripcion->dataSource(), nullptr);
    Teclear(w.dbeId, "L2");
    EXPECT_EQ(w.dbeDescripcion->text(), "Sin uso");
    w.bbEdit->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    EXPECT_EQ(w.focusWidget(), w.dbeDescripcion);
    QTest::keyClick(w.dbeDescripcion, Qt::Key_Tab);
    EXPECT_EQ(e.ui.avisos, QStringList{kDebeGuardar});

    // "&Ultimo Nivel" empties the origin line and disables its look-up; unticked, it is enabled.
    w.dbchUltimoNivel->click();
    EXPECT_FALSE(w.dbLUPLineaOrigen->isEnabled());
    EXPECT_TRUE(Actual(e.datos().qryLineasInsumos, "IdLineaOrigen").isNull());
    w.dbchUltimoNivel->click();
    EXPECT_TRUE(w.dbLUPLineaOrigen->isEnabled());
    w.dbchUltimoNivel->click();
    w.bbSave->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND EsUltimoNivel = 1 "
                       "AND IdLineaOrigen IS NULL"),
        1);

    // Esc outside edit empties and unbinds the fields.
    QTest::keyClick(w.dbeId, Qt::Key_Escape);
    EXPECT_EQ(w.PanelEstado()->text(), "");
    EXPECT_EQ(w.dbeDescripcion->dataSource(), nullptr);
}

TEST(Maestros, ImpuestosEditarDeshabilitaLaTarifaDeInversionYCtrlIUsaLaCiudadDigitada)
{
    EntornoMaestros e;
    TfrmImpuestos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeCiudad, "99999");
    w.bbEdit->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    EXPECT_FALSE(w.dbeTarifaGravamenesInversion->isEnabled());
    w.bbCancel->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");
    EXPECT_TRUE(w.dbeTarifaGravamenesInversion->isEnabled());
    // Typing into a field starts an edit (automatic edit): the panel says so, not "Consulta".
    w.dbeTarifaGravamenesIngreso->setFocus();
    QTest::keyClicks(w.dbeTarifaGravamenesIngreso, "1");
    EXPECT_EQ(e.datos().qryImpuestos.State(), EstadoDataSet::Editando);
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    w.bbCancel->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");

    // Ctrl+I: the new row is the locality typed, which must exist and have no taxes yet.
    const struct {
        const char* ciudad;
        bool nuevo;
    } intentos[] = {{"ZZ", false}, {"05001", false}, {"76001", true}};
    for (const auto& i : intentos) {
        SCOPED_TRACE(i.ciudad);
        e.ui.errores.clear();
        w.dbeCiudad->setFocus();
        w.dbeCiudad->setText(QString::fromLatin1(i.ciudad));
        QTest::keyClick(w.dbeCiudad, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(e.ui.errores.size(), i.nuevo ? 0 : 1);
        EXPECT_EQ(e.datos().qryImpuestos.State() == EstadoDataSet::Insertando, i.nuevo);
    }
    EXPECT_EQ(w.focusWidget(), w.dbeTarifaGravamenesIngreso);
    QTest::keyClicks(w.dbeTarifaGravamenesIngreso, "0,5");
    w.bbSave->click();
    EXPECT_EQ(
        e.contar("SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '76001' AND TarifaGravamenesIngreso = 0.5"), 1);
}

TEST(Maestros, MedidasCtrlINumeraLaMedidaNueva)
{
    EntornoMaestros e;
    TfrmMedidas w(e.kit);
    Mostrar(w);
    w.dbeId->setFocus();
    QTest::keyClicks(w.dbeId, "a1");
    EXPECT_EQ(w.dbeId->text(), "1");
    QTest::keyClick(w.dbeId, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.PanelEstado()->text(), "Nuevo");
    EXPECT_EQ(w.dbeId->text(), "3") << "after the highest measure";
    EXPECT_EQ(w.focusWidget(), w.dbeDescripcion);
    QTest::keyClicks(w.dbeDescripcion, "Kilo");
    // Ctrl+I again before saving is refused; Ctrl+S from the search field saves.
    QTest::keyClick(w.dbeId, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(e.ui.mensajes, QStringList{"Debe guardar primero antes de Adicionar otro Registro."});
    QTest::keyClick(w.dbeId, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Medidas WHERE IdMedida = 3 AND Nombre = 'Kilo'"), 1);
}

TEST(Maestros, BorradoRechazadoONoConSusFilasDependientes)
{
    const char* imposible = "Imposible Borrar!.\n\rExisten Registro relacionados en la Tabla";
    struct Caso {
        const char* nombre;
        Fabrica crear;
        const char* entidad;
        const char* clave;
        const char* tabla; // refused naming it; null: deleted
        const char* queda; // rows of the record after
        const char* dependientes; // rows that go with it
    } casos[] = {
        {"operador con localidades", fabrica<TfrmOperadores>(), "Operador", "1", "OperadorLocalidad",
            "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 1", nullptr},
        {"operador con proyecto", fabrica<TfrmOperadores>(), "Operador", "3", "Proyectos",
            "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 3", nullptr},
        {"operador con escenario", fabrica<TfrmOperadores>(), "Operador", "5", "Escenarios",
            "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 5", nullptr},
        {"operador con localidades adjuntas solas", fabrica<TfrmOperadores>(), "Operador", "4", nullptr,
            "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 4",
            "SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdOperador = 4"},
        {"localidad de un operador", fabrica<TfrmLocalidades>(), "Localidad", "05001", "OperadorLocalidad",
            "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '05001'", nullptr},
        {"localidad con impuestos y localidad adjunta", fabrica<TfrmLocalidades>(), "Localidad", "99999",
            "LocalidadesAdjuntas", "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '99999'", nullptr},
        {"localidad con impuestos", fabrica<TfrmLocalidades>(), "Localidad", "88888", nullptr,
            "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '88888'",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '88888'"},
        {"medida de un item", fabrica<TfrmMedidas>(), "Medida", "1", "Items",
            "SELECT COUNT(*) FROM Medidas WHERE IdMedida = 1", nullptr},
        {"medida libre", fabrica<TfrmMedidas>(), "Medida", "2", nullptr,
            "SELECT COUNT(*) FROM Medidas WHERE IdMedida = 2", nullptr},
        {"línea de un item", fabrica<TfrmLineasInsumos>(), "LineaInsumo", "L1", "Items",
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L1'", nullptr},
        {"línea libre", fabrica<TfrmLineasInsumos>(), "LineaInsumo", "L2", nullptr,
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", nullptr},
        {"proveedor de una especificación", fabrica<TfrmProveedores>(), "Proveedor", "10", "EspecSDH",
            "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 10", nullptr},
        {"proveedor libre", fabrica<TfrmProveedores>(), "Proveedor", "11", nullptr,
            "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11", nullptr},
        {"item con precios", fabrica<TfrmItems>(), "Item", "CAB", "ListaPrecDet",
            "SELECT COUNT(*) FROM Items WHERE idItem = 'CAB'", nullptr},
        {"item con una lista sin precios", fabrica<TfrmItems>(), "Item", "LIBRE", nullptr,
            "SELECT COUNT(*) FROM Items WHERE idItem = 'LIBRE'",
            "SELECT COUNT(*) FROM ListaPrec WHERE IdItem = 'LIBRE'"},
        {"relación de cámaras", fabrica<TfrmRelacCamaras>(), "RelacCamara", "1", nullptr,
            "SELECT COUNT(*) FROM RelacCamaras WHERE Escala = 1", nullptr},
        {"impuestos", fabrica<TfrmImpuestos>(), "Impuestos", "05001", nullptr,
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '05001'", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        std::unique_ptr<VentanaMaestra> w = MostrarEn(e, c.crear, c.entidad, 1, c.clave);
        const int dependientes = c.dependientes ? e.contar(QString::fromLatin1(c.dependientes)) : 0;
        e.ui.Responder(true);
        w->bbDelete->click();
        // The question names the record: its entity and key (and its name, where it has one).
        ASSERT_EQ(e.ui.preguntas.size(), 1);
        EXPECT_TRUE(e.ui.preguntas.front().startsWith(
            PreguntaEliminar(QString::fromLatin1(c.entidad) + u' ' + QString::fromLatin1(c.clave))))
            << e.ui.preguntas.front().toStdString();
        EXPECT_EQ(e.ui.errores,
            c.tabla ? QStringList{QString::fromUtf8(imposible) + QString::fromLatin1(c.tabla) + "."} : QStringList());
        EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
        EXPECT_EQ(e.contar(QString::fromLatin1(c.queda)), c.tabla ? 1 : 0);
        if (c.dependientes) {
            EXPECT_GT(dependientes, 0);
            EXPECT_EQ(e.contar(QString::fromLatin1(c.dependientes)), 0);
        }
    }
}

// The answer No deletes nothing; a record being edited is not deleted.
TEST(Maestros, BorradoConNoOEnEdicionNoBorra)
{
    EntornoMaestros e;
    e.interruptores("Medida", 1);
    TfrmMedidas w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "2");
    e.ui.Responder(false);
    w.bbDelete->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Medidas WHERE IdMedida = 2"), 1);
    w.bbEdit->click();
    w.bbDelete->click();
    EXPECT_EQ(e.ui.preguntas.size(), 1) << "no second question while editing";
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Medidas WHERE IdMedida = 2"), 1);
    EXPECT_TRUE(e.datos().qryMedidas.Editing());
}

TEST(Maestros, ReportesDeLasVentanasConSusEncabezadosYColumnas)
{
    struct Caso {
        Fabrica crear;
        const char* reporte;
        const char* encabezado;
        const char* pie;
        QStringList columnas;
    } casos[] = {
        {fabrica<TfrmLineasInsumos>(), "prLineaInsumos", "Listado de Lineas para Insumos",
            "Listado general de Linea de Insumos",
            {"Codigo", "Descripcion", "Nivel", "Ultimo\nNivel", "Sensible\nal Tráfico", "Depreciable", "%\nSalvamento",
                "Vida\nUtil", "Tarifa\nImpuesto Inversión"}},
        {fabrica<TfrmProveedores>(), "prProveedores", "Listado de Proveedores", "Listado general de Proveedores",
            {"Proveedor", "Nombre"}},
        {fabrica<TfrmLocalidades>(), "prLocalidades", "Listado de Localidades", "Listado general de Localidades",
            {"Codigo", "Departamento", "Localidad"}},
        {fabrica<TfrmImpuestos>(), "prImpuestos", "Listado de Impuestos", "Listado Impuestos",
            {"Ciudad", "Tarifa Gravamenes Ingreso", "Tarifa Gravamenes Inversión", "Tarifa Contribuciones"}},
        {fabrica<TfrmRelacCamaras>(), "prRelacionCamaras", "Listado de Relación de Camaras",
            "Listado Relación de Camaras", {"Escala", "Item", "Minimo", "Maximo"}},
        {fabrica<TfrmItems>(), "prItmes", "Listado de Items", "Listado general de Items",
            {"Item", "Nombre", "Medida", "Linea"}},
        {fabrica<TfrmMedidas>(), "prMedidas", "Listado de Medidas", "Listado general de Medidas",
            {"Medida", "Simbolo", "Nombre"}},
        {fabrica<TfrmOperadores>(), "prOperadores", "Listado de Operadores", "Listado general de Operadores",
            {"Codigo", "Nombre"}},
    };
    EntornoMaestros e;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.reporte);
        std::unique_ptr<VentanaMaestra> w(c.crear(e.kit));
        QString pedido;
        w->AlVerReporte = [&](const QString& r) { pedido = r; };
        w->bbReporte->click();
        EXPECT_EQ(pedido, QString::fromLatin1(c.reporte));
        const informe::Documento doc = PrepararReporteLista(pedido, e.bd.con(), {}, Regional::Espanol());
        QStringList t;
        for (int p = 0; p < doc.NumPaginas(); ++p)
            t << doc.Textos(p);
        for (const QString& s : QStringList{QString::fromUtf8(c.encabezado), QString::fromUtf8(c.pie),
                 "MODELO DARV V2.0 + MODULO DE INTERCONEXION", "Pagina 1 de 1"})
            EXPECT_TRUE(t.contains(s)) << s.toStdString();
        for (const QString& col : c.columnas)
            EXPECT_TRUE(t.contains(QString(col).replace(u'\n', u' ')) || t.contains(col)) << col.toStdString();
    }
}

// A code that names no row is refused with a message; the record stays for the user to mend.
TEST(Maestros, UnItemInexistenteNoSeGraba)
{
    EntornoMaestros e;
    TfrmRelacCamaras w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "6");
    ASSERT_EQ(w.PanelEstado()->text(), "Nuevo");
    QTest::keyClicks(w.dbeItem, "NOEXISTE");
    w.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList{"El Item NOEXISTE no existe. No se grabó."});
    EXPECT_EQ(e.datos().qryRelacCamaras.State(), EstadoDataSet::Insertando);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM RelacCamaras WHERE Escala = 6"), 0);
    w.dbeItem->clear();
    QTest::keyClicks(w.dbeItem, "cab");
    w.bbSave->click();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM RelacCamaras WHERE Escala = 6"), 1);
}

// A window opened on a key shows that record's fields at once, without Enter; a key that names no
// record leaves no field bound to the record shown before, and asks nothing.
TEST(Maestros, UnaVentanaAbiertaEnUnaClaveMuestraSuRegistro)
{
    EntornoMaestros e;
    TfrmLineasInsumos w(e.kit);
    w.AbrirEnClave("L2");
    Mostrar(w);
    EXPECT_EQ(w.dbeId->text(), "L2");
    EXPECT_NE(w.dbeDescripcion->dataSource(), nullptr);
    EXPECT_EQ(w.dbeDescripcion->text(), "Sin uso");
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");
    // What is edited next is that record.
    w.bbEdit->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Editando");
    EXPECT_EQ(Actual(e.datos().qryLineasInsumos, "IdLineaInsumo").toString(), "L2");
    QTest::keyClick(w.dbeDescripcion, Qt::Key_Escape);
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");

    // Opened again on another key while shown.
    w.AbrirEnClave("l1");
    EXPECT_EQ(w.dbeDescripcion->text(), "Cable");
    EXPECT_EQ(Actual(e.datos().qryLineasInsumos, "IdLineaInsumo").toString(), "L1");

    // A key naming no record: nothing bound, nothing asked, nothing inserted.
    w.AbrirEnClave("L9");
    EXPECT_EQ(w.dbeId->text(), "L9");
    EXPECT_EQ(w.dbeDescripcion->dataSource(), nullptr);
    EXPECT_EQ(w.dbeDescripcion->text(), "");
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    EXPECT_FALSE(e.datos().qryLineasInsumos.Editing());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos"), 2);
}
