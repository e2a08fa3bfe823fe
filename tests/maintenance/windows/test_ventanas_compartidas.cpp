// Windows that share a data set leave each other's record alone: a window that opens and reads
// the rows again, or looks a key up in them, keeps every other window on its key, with its fields
// and its edit in progress, and a later save writes the row that window names. Rows the user
// adds stay reachable: a second row that nothing tells apart is refused, and two sessions that
// start a numbered record at once both save it. Driven through the windows, on both engines.

#include "test_maestros_fixtura.h"

#include "data/Conexion.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmMaestros.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "maintenance/windows/VentanaSDH.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// The user's words in a field: typed over whatever it shows.
void Escribir(QWidget* campo, const char* texto)
{
    campo->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(texto));
}

QLineEdit* CampoTexto(QWidget& w, const char* nombre)
{
    return w.findChild<QLineEdit*>(QString::fromLatin1(nombre));
}

} // namespace

// Each pair: a window showing a record of a shared data set (with an edit in progress, or
// not), and another window whose opening, or whose look-up, used to read that data set again or
// move it. Afterwards the first window still names its key, shows its record (or the user's
// typing), and the save writes that record and no other.
TEST(VentanasCompartidas, AbrirOtraVentanaNoMueveElRegistroDeUnaVentanaAbierta)
{
    struct Caso {
        const char* nombre;
        Fabrica ventana;
        const char* clave;
        const char* campo; // a text field of the record
        const char* mostrado; // what it shows of the record
        std::function<DataSet&(EntornoMaestros&)> datos;
        const char* campoClave;
        std::function<std::unique_ptr<QWidget>(EntornoMaestros&)> otra;
        const char* guardado; // the field as stored for the key
        const char* tabla;
        const char* columna;
    };
    const auto proyectos = [](EntornoMaestros& e) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmProyectos>(e.kit, EnlacesEscenarios{});
    };
    const auto escenarios = [](EntornoMaestros& e) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmEscenarios>(e.kit, EnlacesEscenarios{});
    };
    const auto items
        = [](EntornoMaestros& e) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmItems>(e.kit); };
    const auto adjuntas = [](EntornoMaestros& e) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmLocalidadesAdjuntas>(e.kit);
    };
    // The price list of item CAB and version 1, looked up as the user types them.
    const auto listaPrecios = [](EntornoMaestros& e) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<TfrmListaPrecios>(e.kit);
        Mostrar(*w);
        Teclear(w->dbeId, QStringLiteral("CAB"));
        Teclear(w->dbluIdVersion, QStringLiteral("1"));
        EXPECT_TRUE(e.datos().qryListaPrecDet.Active());
        return w;
    };
    const auto operadores = [](EntornoMaestros& e) -> DataSet& { return e.db.qryOperadores; };
    const Caso casos[] = {
        {"operadores / proyectos", fabrica<TfrmOperadores>(), "3", "dbeNombre", "Tres O'Neil", operadores, "IdOperador",
            proyectos, "SELECT Nombre FROM Operadores WHERE IdOperador = 3", "Operadores", "Nombre"},
        {"operadores / escenarios", fabrica<TfrmOperadores>(), "3", "dbeNombre", "Tres O'Neil", operadores,
            "IdOperador", escenarios, "SELECT Nombre FROM Operadores WHERE IdOperador = 3", "Operadores", "Nombre"},
        {"medidas / items", fabrica<TfrmMedidas>(), "2", "dbeDescripcion", "Sin uso",
            [](EntornoMaestros& e) -> DataSet& { return e.datos().qryMedidas; }, "IdMedida", items,
            "SELECT Nombre FROM Medidas WHERE IdMedida = 2", "Medidas", "Nombre"},
        {"lineas insumos / items", fabrica<TfrmLineasInsumos>(), "L2", "dbeDescripcion", "Sin uso",
            [](EntornoMaestros& e) -> DataSet& { return e.datos().qryLineasInsumos; }, "IdLineaInsumo", items,
            "SELECT Descripcion FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", "LineasInsumos", "Descripcion"},
        {"localidades / localidades adjuntas", fabrica<TfrmLocalidades>(), "76001", "dbeNombre", "Cali",
            [](EntornoMaestros& e) -> DataSet& { return e.db.qryLocalidades; }, "CodCiudad", adjuntas,
            "SELECT NombreCiudad FROM Ciudades WHERE CodCiudad = '76001'", "Ciudades", "NombreCiudad"},
        {"items / lista precios", fabrica<TfrmItems>(), "LIBRE", "dbeDescripcion", "Item libre",
            [](EntornoMaestros& e) -> DataSet& { return e.datos().qryItems; }, "idItem", listaPrecios,
            "SELECT Nombre FROM Items WHERE idItem = 'LIBRE'", "Items", "Nombre"},
    };
    for (const Caso& c : casos) {
        for (const bool editando : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (editando ? ", con una edición en curso" : ", sin edición"));
            EntornoMaestros e;
            e.db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), e.modulo.UsuarioActual);
            e.db.qryProyectos.Open();
            std::unique_ptr<VentanaMaestra> w(c.ventana(e.kit));
            Mostrar(*w);
            Teclear(w->dbeId, QString::fromLatin1(c.clave));
            QLineEdit* campo = CampoTexto(*w, c.campo);
            ASSERT_NE(campo, nullptr);
            ASSERT_EQ(campo->text(), QString::fromUtf8(c.mostrado));
            if (editando) {
                w->bbEdit->click();
                Escribir(campo, "Cambiado");
            }

            const std::unique_ptr<QWidget> otra = c.otra(e);
            w->activateWindow();
            DataSet& ds = c.datos(e);
            EXPECT_EQ(valores::ComoTexto(Actual(ds, c.campoClave)), QString::fromLatin1(c.clave));
            EXPECT_EQ(w->dbeId->text(), QString::fromLatin1(c.clave));
            EXPECT_EQ(ds.Editing(), editando);
            EXPECT_EQ(campo->text(), editando ? QStringLiteral("Cambiado") : QString::fromUtf8(c.mostrado));

            if (!editando) {
                w->bbEdit->click();
                Escribir(campo, "Cambiado");
            }
            w->bbSave->click();
            EXPECT_EQ(e.ui.errores, QStringList());
            EXPECT_EQ(Consulta::Valor(e.bd.con(), QString::fromLatin1(c.guardado)).toString(), "Cambiado");
            EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Cambiado'")
                                   .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.columna))),
                1)
                << "no other row was written";
        }
    }
}

// The price list's look-ups of the item and the version leave the rows that the items and
// versions data sets stand on where they were.
TEST(VentanasCompartidas, LaListaDePreciosBuscaSinMoverItemsNiVersiones)
{
    EntornoMaestros e;
    TDBdata& db = e.db;
    DataSet& items = e.datos().qryItems;
    items.Open();
    ASSERT_TRUE(items.Locate(QStringLiteral("idItem"), QStringLiteral("LIBRE")));
    db.qryVersiones.Open();
    ASSERT_TRUE(db.qryVersiones.Locate(QStringLiteral("IdVersion"), 2));
    TfrmListaPrecios w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, QStringLiteral("CAB"));
    Teclear(w.dbluIdVersion, QStringLiteral("1"));
    ASSERT_TRUE(e.datos().qryListaPrecDet.Active());
    EXPECT_EQ(w.dbgListaPrecios->model()->rowCount(), 1);
    EXPECT_EQ(Actual(items, "idItem").toString(), "LIBRE");
    EXPECT_EQ(Actual(db.qryVersiones, "IdVersion").toInt(), 2);
    // An item added by another window after this one opened is found.
    Consulta::Ejecutar(e.bd.con(),
        QStringLiteral("INSERT INTO Items (idItem, Nombre, idMedida, idLineaInsumo, UsaEscalas) VALUES "
                       "('NUEVO', 'Nuevo', 1, 'L1', 0)"));
    Teclear(w.dbeId, QStringLiteral("NUEVO"));
    EXPECT_EQ(e.ui.mensajes, QStringList());
    EXPECT_EQ(w.focusWidget(), w.dbluIdVersion);
}

namespace {

const char* const kRepetida = "Ya existe un registro con la clave 1 - 1 - 63 en la tabla EspecSDH. No se grabó.";

} // namespace

// A second SDH row with the supplier, capacity and "Capacidad Max" of another (typed as a new
// row, or an existing row changed to them) is refused; both rows can still be edited, saved and
// deleted by their keys.
TEST(VentanasCompartidas, UnaFilaSDHIgualAOtraNoSeGraba)
{
    for (const bool nueva : {true, false}) {
        SCOPED_TRACE(nueva ? "fila nueva" : "fila cambiada");
        EntornoMaestros e;
        e.sql("DELETE FROM EspecSDH");
        e.sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (1, 'Uno SA')");
        e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
              "(1, 63, 0.8, 1, 1, 'STM1')");
        if (!nueva)
            e.sql("INSERT INTO EspecSDH (idProveedor, CapacidadMax, Umbral, Capacidad, Cantidad, idEquipo) VALUES "
                  "(1, 16, 0.5, 1, 4, 'STM4')");
        auto* w = new TfrmEspecificacionesSDH(e.kit);
        w->setAttribute(Qt::WA_DeleteOnClose);
        Mostrar(*w);
        QAbstractItemModel* m = w->wwDBGrid1->model();
        int fila = 0; // the row typed or changed
        if (nueva) {
            w->DBNavigator1->Pulsar(BotonNavegador::Ultimo);
            w->DBNavigator1->Pulsar(BotonNavegador::Insertar);
            fila = w->qryEspecSDH.RecNo();
            m->setData(m->index(fila, 0), 1);
            m->setData(m->index(fila, 3), 1);
            m->setData(m->index(fila, 4), 9);
            m->setData(m->index(fila, 5), QStringLiteral("STM9"));
        } else {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 1).data(Qt::EditRole).toInt() == 16)
                    fila = r;
            w->wwDBGrid1->setCurrentIndex(m->index(fila, 4));
            m->setData(m->index(fila, 4), 9);
        }
        m->setData(m->index(fila, 1), 63);
        w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
        EXPECT_EQ(e.ui.errores, QStringList{kRepetida});
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EspecSDH WHERE Capacidad = 1 AND CapacidadMax = 63"), 1);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EspecSDH WHERE Cantidad = 9"), 0);
        EXPECT_TRUE(w->qryEspecSDH.Editing()) << "the user's row stays as typed, to be told apart";

        // Told apart by its "Capacidad Max", the row is saved.
        e.ui.errores.clear();
        m->setData(m->index(fila, 1), 155);
        w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
        EXPECT_EQ(e.ui.errores, QStringList());
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM EspecSDH WHERE CapacidadMax = 155 AND Cantidad = 9"), 1);

        // Both rows are edited and deleted by their keys.
        for (const int capacidadMax : {63, 155}) {
            SCOPED_TRACE(capacidadMax);
            int r = -1;
            for (int i = 0; i < m->rowCount(); ++i)
                if (m->index(i, 1).data(Qt::EditRole).toInt() == capacidadMax)
                    r = i;
            ASSERT_GE(r, 0);
            w->wwDBGrid1->setCurrentIndex(m->index(r, 2));
            m->setData(m->index(r, 2), 0.25);
            w->DBNavigator1->Pulsar(BotonNavegador::Grabar);
            EXPECT_EQ(e.ui.errores, QStringList());
            EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM EspecSDH WHERE CapacidadMax = %1 AND Umbral = 0.25")
                                   .arg(capacidadMax)),
                1);
            e.ui.porDefecto = true;
            w->DBNavigator1->Pulsar(BotonNavegador::Borrar);
            EXPECT_EQ(e.ui.errores, QStringList());
            EXPECT_EQ(
                e.contar(QStringLiteral("SELECT COUNT(*) FROM EspecSDH WHERE CapacidadMax = %1").arg(capacidadMax)), 0);
        }
        w->close();
    }
}

namespace {

// Another user's program on the same database: its own connection, data modules and windows.
struct ConexionAbierta {
    Conexion con;
    explicit ConexionAbierta(const QString& cadena) { con.Abrir(cadena); }
};

struct OtroPrograma : ConexionAbierta {
    InteraccionGuionada ui;
    TMainData main{con};
    TDBdata db{con};
    TModulo modulo{db, main, ui};
    UntUtilities kit{modulo};

    explicit OtroPrograma(const QString& cadena)
        : ConexionAbierta(cadena)
    {
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
    }
};

void NuevaMedida(TfrmMedidas& w, const char* nombre, const char* simbolo)
{
    w.dbeId->setFocus();
    QTest::keyClick(w.dbeId, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.PanelEstado()->text(), "Nuevo");
    EXPECT_EQ(w.dbeId->text(), "3") << "the number after the highest one, so far";
    Escribir(w.dbeDescripcion, nombre);
    Escribir(w.dbeSimbolo, simbolo);
}

} // namespace

// Two sessions press Ctrl+I in "Medidas" at once and both save: each measure is saved, under
// its own number, and each window's search field names the number its measure got.
TEST(VentanasCompartidas, DosSesionesNumeranCadaUnaSuMedida)
{
    EntornoMaestros e;
    OtroPrograma otro(e.bd.cadena());
    TfrmMedidas a(e.kit);
    TfrmMedidas b(otro.kit);
    Mostrar(a);
    Mostrar(b);
    NuevaMedida(a, "Kilometro", "km");
    NuevaMedida(b, "Hectarea", "ha");

    a.bbSave->click();
    b.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(otro.ui.errores, QStringList());
    EXPECT_EQ(a.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(b.PanelEstado()->text(), "Registro Grabado");
    // Measures 1 and 2 were there: the first save takes 3, the second 4.
    EXPECT_EQ(e.contar("SELECT IdMedida FROM Medidas WHERE Nombre = 'Kilometro'"), 3);
    EXPECT_EQ(e.contar("SELECT IdMedida FROM Medidas WHERE Nombre = 'Hectarea'"), 4);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Medidas"), 4);
    EXPECT_EQ(a.dbeId->text(), "3");
    EXPECT_EQ(b.dbeId->text(), "4");

    // Each window goes on with its own measure: an edit is saved into it.
    a.bbEdit->click();
    Escribir(a.dbeSimbolo, "Km");
    a.bbSave->click();
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(
        Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Simbolo FROM Medidas WHERE IdMedida = 3")).toString(), "Km");
    EXPECT_EQ(
        Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Simbolo FROM Medidas WHERE IdMedida = 4")).toString(), "ha");
}
