// Saves land on the row the user sees: a key that names no record, a declined or refused
// insert leave no field bound to the record shown before; a save of a row another session
// changed meanwhile is refused and shows the stored values; a master row that other tables
// name cannot be deleted. Driven through the windows as a user does, on both engines.

#include "test_maestros_fixtura.h"

#include "data/Conexion.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "maintenance/windows/TfrmMaestros.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

const char* const kNoEncontrado = "Registro no Encontrado";

void CtrlI(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier);
}

// The user's words in a field: typed over whatever it shows.
void Escribir(QWidget* campo, const char* texto)
{
    campo->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(texto));
}

QVariant Valor(EntornoMaestros& e, const char* sql)
{
    return Consulta::Valor(e.bd.con(), QString::fromUtf8(sql));
}

} // namespace

// Each record window: a record is looked up (its fields bound), then a key that names no
// record is typed (not found in the windows of automatic keys, the insert declined in the
// others), or a new record is refused; then the user types into a field and presses Editar
// and Guardar. The record looked up first keeps its values, and no row is added.
TEST(MaestrosGuardado, UnaInsercionRechazadaODeclinadaNoGrabaSobreOtraFila)
{
    struct Caso {
        const char* nombre;
        Fabrica crear;
        const char* entidad;
        const char* primero; // looked up: bound
        const char* otra; // typed next
        bool enter; // Enter after the other key (else Ctrl+I)
        QStringList avisos;
        int errores; // messages of a refused insert
        const char* campo;
        const char* intacta; // the first record, unchanged
        const char* filas; // rows of the table: as many after as before
    } casos[] = {
        {"impuestos: localidad sin impuestos, Enter, Ctrl+I", fabrica<TfrmImpuestos>(), "Impuestos", "99999", "76001",
            true, {kNoEncontrado}, 1, "dbeTarifaGravamenesIngreso",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1",
            "SELECT COUNT(*) FROM Impuestos"},
        {"impuestos: Ctrl+I con una localidad que ya tiene impuestos", fabrica<TfrmImpuestos>(), "Impuestos", "99999",
            "05001", false, {}, 1, "dbeTarifaContribuciones",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaContribuciones = 0.3",
            "SELECT COUNT(*) FROM Impuestos"},
        {"impuestos: Ctrl+I con una localidad que no existe", fabrica<TfrmImpuestos>(), "Impuestos", "99999", "ZZ",
            false, {}, 1, "dbeTarifaGravamenesIngreso",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1",
            "SELECT COUNT(*) FROM Impuestos"},
        {"líneas: No a la clave nueva", fabrica<TfrmLineasInsumos>(), "LineaInsumo", "L2", "L9", true, {}, 0,
            "dbeDescripcion",
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND Descripcion = 'Sin uso'",
            "SELECT COUNT(*) FROM LineasInsumos"},
        {"items: No a la clave nueva", fabrica<TfrmItems>(), "Item", "CAB", "TUBO", true, {}, 0, "dbeDescripcion",
            "SELECT COUNT(*) FROM Items WHERE idItem = 'CAB' AND Nombre = 'Cable'", "SELECT COUNT(*) FROM Items"},
        {"proveedores: No a la clave nueva", fabrica<TfrmProveedores>(), "Proveedor", "10", "12", true, {}, 0,
            "dbeDescripcion", "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 10 AND Nombre = 'Usado'",
            "SELECT COUNT(*) FROM Proveedores"},
        {"cámaras: No a la clave nueva", fabrica<TfrmRelacCamaras>(), "RelacCamara", "1", "5", true, {}, 0, "dbeItem",
            "SELECT COUNT(*) FROM RelacCamaras WHERE Escala = 1 AND idItem = 'CAB'",
            "SELECT COUNT(*) FROM RelacCamaras"},
        {"medidas: clave que no existe", fabrica<TfrmMedidas>(), "Medida", "1", "77", true, {kNoEncontrado}, 0,
            "dbeDescripcion", "SELECT COUNT(*) FROM Medidas WHERE IdMedida = 1 AND Nombre = 'Metro'",
            "SELECT COUNT(*) FROM Medidas"},
        {"localidades: No a la clave nueva", fabrica<TfrmLocalidades>(), "Localidad", "11001", "11002", true, {}, 0,
            "dbeNombre", "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '11001' AND NombreCiudad = 'Bogotá'",
            "SELECT COUNT(*) FROM Ciudades"},
        {"operadores: No a la clave nueva", fabrica<TfrmOperadores>(), "Operador", "1", "9", true, {}, 0, "dbeNombre",
            "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 1 AND Nombre = 'Uno'",
            "SELECT COUNT(*) FROM Operadores"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.interruptores(QString::fromLatin1(c.entidad), 1);
        std::unique_ptr<VentanaMaestra> w(c.crear(e.kit));
        Mostrar(*w);
        auto* campo = w->findChild<QWidget*>(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        const int filas = e.contar(QString::fromUtf8(c.filas));
        Teclear(w->dbeId, QString::fromUtf8(c.primero));
        ASSERT_EQ(w->PanelEstado()->text(), "Consulta");
        ASSERT_NE(ControlDatos::De(campo)->dataSource(), nullptr);

        e.ui.Responder(false); // No to "Desea insertar un registro?"
        if (c.enter) {
            Teclear(w->dbeId, QString::fromUtf8(c.otra));
        } else {
            w->dbeId->setFocus();
            w->dbeId->clear();
            QTest::keyClicks(w->dbeId, QString::fromUtf8(c.otra));
        }
        EXPECT_EQ(e.ui.avisos, c.avisos);
        // In the windows of automatic keys the user then asks for a new record, which is refused.
        if (c.entidad == QLatin1String("Impuestos"))
            CtrlI(w->dbeId);
        EXPECT_EQ(e.ui.errores.size(), c.errores) << e.ui.errores.join(u'|').toStdString();
        EXPECT_EQ(ControlDatos::De(campo)->dataSource(), nullptr) << "no field stays bound to another record";
        EXPECT_NE(w->PanelEstado()->text(), "Consulta");

        Escribir(campo, "7");
        w->bbEdit->click();
        Escribir(campo, "7");
        w->bbSave->click();
        EXPECT_NE(w->PanelEstado()->text(), "Registro Grabado");
        EXPECT_EQ(e.contar(QString::fromUtf8(c.intacta)), 1);
        EXPECT_EQ(e.contar(QString::fromUtf8(c.filas)), filas);
    }
}

// After a refused insert the window still works: the locality typed next is found.
TEST(MaestrosGuardado, TrasLaInsercionRechazadaOtraBusquedaLigaSuFila)
{
    EntornoMaestros e;
    TfrmImpuestos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeCiudad, "99999");
    Teclear(w.dbeCiudad, "76001");
    CtrlI(w.dbeCiudad);
    Teclear(w.dbeCiudad, "05001");
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");
    EXPECT_EQ(w.dbeTarifaGravamenesIngreso->dataSource(), w.Fuente());
    Escribir(w.dbeTarifaGravamenesIngreso, "2");
    w.bbSave->click();
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '05001' AND TarifaGravamenesIngreso = 2"), 1);
    EXPECT_EQ(
        e.contar("SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1"), 1);
}

namespace {

// Another user's program on the same database: its own connection and data set.
struct OtraSesion {
    Conexion con;
    DataSet ds{con, QStringLiteral("LineasInsumos")};
    explicit OtraSesion(const QString& cadena)
    {
        con.Abrir(cadena);
        ds.SetSQL(QStringLiteral("Select * from LineasInsumos order by IdLineaInsumo"));
        ds.Open();
    }
    void Grabar(const char* linea, const char* campo, const QVariant& valor)
    {
        ASSERT_TRUE(ds.Locate(QStringLiteral("IdLineaInsumo"), QString::fromLatin1(linea)));
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        ds.Post();
    }
};

const char* const kCambiadoPorOtro = "Otro usuario modificó este registro de la tabla LineasInsumos después de que "
                                     "usted lo leyó. No se grabó; se muestran los valores guardados.";

} // namespace

// Two sessions edit one line. The second save of the same value is refused with a message,
// the window shows the stored value, and a save typed again then goes through.
TEST(MaestrosGuardado, DosSesionesUnaFilaLaSegundaNoPisaLaPrimera)
{
    EntornoMaestros e;
    TfrmLineasInsumos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "L2");
    ASSERT_EQ(w.dbeDescripcion->text(), "Sin uso");

    OtraSesion otra(e.bd.cadena());
    otra.Grabar("L2", "Descripcion", QStringLiteral("De la otra sesion"));

    Escribir(w.dbeDescripcion, "De esta sesion");
    w.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList{kCambiadoPorOtro});
    EXPECT_EQ(
        Valor(e, "SELECT Descripcion FROM LineasInsumos WHERE IdLineaInsumo = 'L2'").toString(), "De la otra sesion");
    EXPECT_EQ(w.dbeDescripcion->text(), "De la otra sesion") << "the window shows what is stored";
    EXPECT_FALSE(e.datos().qryLineasInsumos.Editing());
    EXPECT_EQ(w.PanelEstado()->text(), "Consulta");

    // Now read, the row takes this session's save.
    e.ui.errores.clear();
    Escribir(w.dbeDescripcion, "De esta sesion");
    w.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(
        Valor(e, "SELECT Descripcion FROM LineasInsumos WHERE IdLineaInsumo = 'L2'").toString(), "De esta sesion");

    // The other session's save of what it read before is refused in turn.
    EXPECT_THROW(otra.Grabar("L2", "Descripcion", QStringLiteral("Tarde")), ErrorUsuario);
    EXPECT_FALSE(otra.ds.Editing());
    EXPECT_EQ(otra.ds.FieldByName(QStringLiteral("Descripcion")).AsString(), "De esta sesion");
}

// Another session changed a column this save does not write: both changes are kept, and
// the window shows the other one after its own save.
TEST(MaestrosGuardado, DosSesionesColumnasDistintasGuardanAmbas)
{
    EntornoMaestros e;
    TfrmLineasInsumos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "L2");
    OtraSesion otra(e.bd.cadena());
    otra.Grabar("L2", "VidaUtil", 25);

    Escribir(w.dbeDescripcion, "Ducto");
    w.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND Descripcion = 'Ducto' "
                       "AND VidaUtil = 25"),
        1);
    EXPECT_EQ(w.dbeVidaUtil->text(), "25");
}

// A master row that another table names is not deleted: the deletion rule's dialog names
// the table, and the row stays.
TEST(MaestrosGuardado, NoSeBorraUnaFilaQueOtraTablaNombra)
{
    struct Caso {
        const char* nombre;
        Fabrica crear;
        const char* entidad;
        const char* preparar; // the row that names the master row
        const char* clave;
        const char* tabla; // named by the dialog
        const char* queda;
    } casos[] = {
        {"proveedor de una equivalencia de centrales", fabrica<TfrmProveedores>(), "Proveedor",
            "INSERT INTO CentralEquiv (idProveedor, idProveedorEquiv, idEquipo) VALUES (11, 10, 'EQ')", "11",
            "CentralEquiv", "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11"},
        {"proveedor equivalente", fabrica<TfrmProveedores>(), "Proveedor",
            "INSERT INTO CentralEquiv (idProveedor, idProveedorEquiv, idEquipo) VALUES (12, 11, 'EQ')", "11",
            "CentralEquiv", "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11"},
        {"proveedor de equipos PDH", fabrica<TfrmProveedores>(), "Proveedor",
            "INSERT INTO EspecPDH (idProveedor, Capacidad) VALUES (11, 2)", "11", "EspecPDH",
            "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11"},
        {"proveedor de centrales importadas", fabrica<TfrmProveedores>(), "Proveedor",
            "INSERT INTO CXH1 (IdVersion, IdOperador, IdLocalidad, IdCentral, IdProveedor, Loaded) "
            "VALUES (1, 1, '11001', 'C1', 11, 0)",
            "11", "CXH1", "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11"},
        {"línea origen de otra", fabrica<TfrmLineasInsumos>(), "LineaInsumo",
            "INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, IdLineaOrigen) VALUES ('L3', 'Hija', 'L2')", "L2",
            "LineasInsumos", "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2'"},
        {"operador con códigos de centrales", fabrica<TfrmOperadores>(), "Operador",
            "INSERT INTO CodigosCentrales (IdOperador, IdLocalidad, IdCentralStr) VALUES (6, '88888', 'X1')", "6",
            "CodigosCentrales", "SELECT COUNT(*) FROM Operadores WHERE IdOperador = 6"},
        {"localidad con códigos de centrales", fabrica<TfrmLocalidades>(), "Localidad",
            "INSERT INTO CodigosCentrales (IdOperador, IdLocalidad, IdCentralStr) VALUES (6, '88888', 'X1')", "88888",
            "CodigosCentrales", "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '88888'"},
        {"localidad de centrales importadas", fabrica<TfrmLocalidades>(), "Localidad",
            "INSERT INTO CXH1 (IdVersion, IdOperador, IdLocalidad, IdCentral, IdProveedor, Loaded) "
            "VALUES (1, 6, '88888', 'C1', 10, 0)",
            "88888", "CXH1", "SELECT COUNT(*) FROM Ciudades WHERE CodCiudad = '88888'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        e.interruptores(QString::fromLatin1(c.entidad), 0);
        e.sql(c.preparar);
        std::unique_ptr<VentanaMaestra> w(c.crear(e.kit));
        Mostrar(*w);
        Teclear(w->dbeId, QString::fromLatin1(c.clave));
        ASSERT_EQ(w->PanelEstado()->text(), "Consulta");
        w->bbDelete->click();
        EXPECT_EQ(e.ui.errores,
            QStringList{QStringLiteral("Imposible Borrar!.\n\rExisten Registro relacionados en la Tabla%1.")
                            .arg(QString::fromLatin1(c.tabla))});
        EXPECT_EQ(e.contar(QString::fromUtf8(c.queda)), 1);
        EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
    }
    // Unnamed, the supplier goes.
    EntornoMaestros e;
    e.interruptores(QStringLiteral("Proveedor"), 0);
    TfrmProveedores w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "11");
    w.bbDelete->click();
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11"), 0);
}

// The operators' page of localities saves a row only with a locality that exists.
TEST(MaestrosGuardado, LaPaginaDeLocalidadesDelOperadorSoloGuardaLocalidadesExistentes)
{
    EntornoMaestros e;
    TfrmOperadores w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "1");
    w.OperadorLocalidad->setCurrentIndex(1);
    DataSet& lista = e.datos().qryOperadorLocalidad;
    ASSERT_EQ(lista.RecordCount(), 2);
    ASSERT_TRUE(lista.Locate(QStringLiteral("idlocalidad"), QStringLiteral("05001")));
    w.wwDBGrid->setFocus();
    QTest::keyClick(w.wwDBGrid, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(lista.Editing());
    lista.FieldByName(QStringLiteral("idlocalidad")).SetValue(QStringLiteral("ZZ999"));
    QTest::keyClick(w.wwDBGrid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList{QStringLiteral("La localidad ZZ999 no existe. No se grabó.")});
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdLocalidad = 'ZZ999'"), 0);
    // An existing locality is saved.
    e.ui.errores.clear();
    lista.FieldByName(QStringLiteral("idlocalidad")).SetValue(QStringLiteral("88888"));
    QTest::keyClick(w.wwDBGrid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad WHERE IdOperador = 1 AND IdLocalidad = '88888'"), 1);
}

// Another session renames or deletes a record while this one shows it: Eliminar asks naming the
// record shown, then refuses with a message and shows what is stored; asked again on what it
// now shows, the deletion goes through.
TEST(MaestrosGuardado, UnBorradoRespetaElCambioDeOtraSesion)
{
    const struct {
        const char* nombre;
        Fabrica crear;
        const char* entidad;
        const char* clave;
        const char* otra; // the other session's change, committed after the record is shown
        const char* registro; // as the question names it
        const char* error;
        const char* campo; // shows the stored value after
        const char* muestra;
        const char* queda; // rows of the record
        const char* registroDespues; // the question asked again; null: nothing left to delete
    } casos[] = {
        {"línea renombrada", fabrica<TfrmLineasInsumos>(), "LineaInsumo", "L2",
            "UPDATE LineasInsumos SET Descripcion = 'Renombrada' WHERE IdLineaInsumo = 'L2'",
            "LineaInsumo L2 - Sin uso",
            "Otro usuario modificó este registro de la tabla LineasInsumos después de que usted lo leyó. No se borró; "
            "se muestran los valores guardados.",
            "dbeDescripcion", "Renombrada", "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2'",
            "LineaInsumo L2 - Renombrada"},
        {"proveedor renombrado", fabrica<TfrmProveedores>(), "Proveedor", "11",
            "UPDATE Proveedores SET Nombre = 'Otro nombre' WHERE IdProveedor = 11", "Proveedor 11 - Libre",
            "Otro usuario modificó este registro de la tabla Proveedores después de que usted lo leyó. No se borró; se "
            "muestran los valores guardados.",
            "dbeDescripcion", "Otro nombre", "SELECT COUNT(*) FROM Proveedores WHERE IdProveedor = 11",
            "Proveedor 11 - Otro nombre"},
        {"medida borrada", fabrica<TfrmMedidas>(), "Medida", "2", "DELETE FROM Medidas WHERE IdMedida = 2",
            "Medida 2 - Sin uso", "El registro ya no existe en la tabla Medidas: otro usuario pudo haberlo borrado.",
            "dbeDescripcion", "Sin uso", "SELECT COUNT(*) FROM Medidas WHERE IdMedida = 2", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoMaestros e;
        std::unique_ptr<VentanaMaestra> w = MostrarEn(e, c.crear, c.entidad, 1, c.clave);
        {
            Conexion otra;
            otra.Abrir(e.bd.cadena());
            Consulta::Ejecutar(otra, QString::fromLatin1(c.otra));
        }
        e.ui.Responder(true);
        w->bbDelete->click();
        EXPECT_EQ(e.ui.preguntas, QStringList{PreguntaEliminar(QString::fromUtf8(c.registro))});
        EXPECT_EQ(e.ui.errores, QStringList{QString::fromUtf8(c.error)});
        auto* campo = w->findChild<QLineEdit*>(QString::fromLatin1(c.campo));
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.muestra)) << "the window shows what is stored";
        EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
        if (!c.registroDespues) {
            EXPECT_EQ(e.contar(QString::fromLatin1(c.queda)), 0);
            continue;
        }
        EXPECT_EQ(e.contar(QString::fromLatin1(c.queda)), 1) << "not deleted unseen";

        e.ui.preguntas.clear();
        e.ui.errores.clear();
        e.ui.Responder(true);
        w->bbDelete->click();
        EXPECT_EQ(e.ui.preguntas, QStringList{PreguntaEliminar(QString::fromUtf8(c.registroDespues))});
        EXPECT_EQ(e.ui.errores, QStringList());
        EXPECT_EQ(e.contar(QString::fromLatin1(c.queda)), 0);
    }
}
