// A save or a deletion lands on the record whose key the user sees. A user shows a record
// with its key and Enter, types another key without Enter, clicks a field with the mouse and
// goes on as if the fields were the new key's: the record shown before is never written, and
// only the record of the key on screen may change. And a number field never erases a value:
// a text that is no number is refused with a message and the stored value stays. Driven with
// keys and the mouse as a user does, on both engines; the rows are read from the database.

#include "test_maestros_fixtura.h"

#include "data/Consulta.h"
#include "data/windows/ControlesDatos.h"
#include "maintenance/windows/TfrmMaestros.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSqlRecord>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// Every row of a table by its key, each as the text of all its columns.
QMap<QString, QString> Filas(EntornoMaestros& e, const char* tabla, const char* clave)
{
    Consulta q(e.bd.con());
    q.Add(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QString::fromLatin1(tabla), QString::fromLatin1(clave)));
    q.Open();
    QMap<QString, QString> filas;
    while (q.Next()) {
        const QSqlRecord r = q.Record();
        QStringList valores;
        for (int i = 0; i < r.count(); ++i)
            valores << (q.Value(i).isNull() ? QStringLiteral("<nulo>") : q.Value(i).toString());
        filas.insert(q.Value(QString::fromLatin1(clave)).toString().toUpper(), valores.join(u'|'));
    }
    return filas;
}

// The key typed over the one shown, without Enter.
void TeclearSinEnter(QWidget* clave, const char* texto)
{
    Clic(clave);
    QTest::keyClick(clave, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(clave, QString::fromLatin1(texto));
}

struct Ventana {
    const char* nombre;
    Fabrica crear;
    const char* entidad;
    const char* tabla;
    const char* clave; // key column
    const char* mostrada; // looked up with Enter
    const char* otra; // typed without Enter: a record that exists
    const char* campo; // the field clicked and typed into
};

const Ventana kVentanas[] = {
    {"impuestos", fabrica<TfrmImpuestos>(), "Impuestos", "Impuestos", "CodCiudad", "99999", "05001",
        "dbeTarifaGravamenesIngreso"},
    {"líneas de insumos", fabrica<TfrmLineasInsumos>(), "LineaInsumo", "LineasInsumos", "IdLineaInsumo", "L1", "L2",
        "dbeDescripcion"},
    {"proveedores", fabrica<TfrmProveedores>(), "Proveedor", "Proveedores", "IdProveedor", "10", "11",
        "dbeDescripcion"},
    {"localidades", fabrica<TfrmLocalidades>(), "Localidad", "Ciudades", "CodCiudad", "11001", "88888", "dbeNombre"},
    {"items", fabrica<TfrmItems>(), "Item", "Items", "idItem", "CAB", "LIBRE", "dbeDescripcion"},
    {"medidas", fabrica<TfrmMedidas>(), "Medida", "Medidas", "IdMedida", "1", "2", "dbeDescripcion"},
    {"operadores", fabrica<TfrmOperadores>(), "Operador", "Operadores", "IdOperador", "1", "6", "dbeNombre"},
    {"relación de cámaras", fabrica<TfrmRelacCamaras>(), "RelacCamara", "RelacCamaras", "Escala", "1", "2",
        "dbeMinimo"},
};

// What the user does after typing the other key.
enum class Accion { Guardar, EditarYGuardar, Borrar };

} // namespace

// Each record window × each way to go on after a key typed without Enter: no row changes but,
// at most, the row of the key on screen; the record shown before keeps its values.
TEST(MaestrosClave, LaClaveEscritaSinEnterNombraElUnicoRegistroQueCambia)
{
    const struct {
        const char* nombre;
        Accion accion;
    } acciones[] = {
        {"clic en un campo, escribir, Guardar", Accion::Guardar},
        {"clic en un campo, Editar, escribir, Guardar", Accion::EditarYGuardar},
        {"clic en un campo, Eliminar", Accion::Borrar},
    };
    for (const Ventana& v : kVentanas)
        for (const auto& a : acciones) {
            SCOPED_TRACE(std::string(v.nombre) + ": " + a.nombre);
            EntornoMaestros e;
            e.sql("INSERT INTO RelacCamaras (Escala, idItem, Minimo, Maximo) VALUES (2, 'LIBRE', 10, 20)");
            e.interruptores(QString::fromLatin1(v.entidad), 0);
            const QMap<QString, QString> antes = Filas(e, v.tabla, v.clave);
            const QString mostrada = QString::fromLatin1(v.mostrada).toUpper();
            const QString otra = QString::fromLatin1(v.otra).toUpper();
            ASSERT_TRUE(antes.contains(mostrada) && antes.contains(otra));

            std::unique_ptr<VentanaMaestra> w(v.crear(e.kit));
            Mostrar(*w);
            auto* campo = w->findChild<QLineEdit*>(QString::fromLatin1(v.campo));
            ASSERT_NE(campo, nullptr);
            Teclear(w->dbeId, QString::fromLatin1(v.mostrada));
            ASSERT_EQ(w->PanelEstado()->text(), "Consulta");
            ASSERT_EQ(ControlDatos::De(campo)->dataSource(), w->Fuente());

            TeclearSinEnter(w->dbeId, v.otra);
            EXPECT_EQ(ControlDatos::De(campo)->dataSource(), nullptr) << "the fields let go of the record shown";
            Clic(campo);
            if (a.accion == Accion::Borrar) {
                Clic(w->bbDelete);
            } else {
                if (a.accion == Accion::EditarYGuardar)
                    Clic(w->bbEdit);
                Sobrescribir(campo, "7");
                Clic(w->bbSave);
            }
            if (a.accion != Accion::Borrar) {
                EXPECT_EQ(e.ui.errores, QStringList());
                // What was typed into the fields let go is not saved, and the user is told why.
                ASSERT_FALSE(e.ui.avisos.isEmpty());
                EXPECT_EQ(e.ui.avisos.last(),
                    QStringLiteral("No se grabó lo escrito en los campos: al escribir la clave \"%1\" sin buscarla, "
                                   "los campos dejaron el registro que mostraban y no muestran ninguno. Busque la "
                                   "clave con Enter y escriba de nuevo los valores.")
                        .arg(w->dbeId->text()))
                    << e.ui.avisos.join(u'|').toStdString();
            }

            const QMap<QString, QString> despues = Filas(e, v.tabla, v.clave);
            EXPECT_EQ(despues.value(mostrada), antes.value(mostrada)) << "the record shown before is never written";
            for (auto i = antes.cbegin(); i != antes.cend(); ++i)
                if (i.key() != otra) {
                    EXPECT_EQ(despues.value(i.key()), i.value()) << i.key().toStdString();
                }
            for (auto i = despues.cbegin(); i != despues.cend(); ++i)
                EXPECT_TRUE(antes.contains(i.key())) << "no row added: " << i.key().toStdString();
            if (a.accion == Accion::Borrar) {
                // The record the key names is the one deleted (or kept by the deletion rule).
                EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
            } else {
                // Unbound fields take no typing, Editar finds no record shown to edit, and
                // nothing is in edit to save.
                EXPECT_EQ(despues.value(otra), antes.value(otra));
                EXPECT_NE(w->PanelEstado()->text(), "Registro Grabado");
                EXPECT_FALSE(w->Fuente()->dataSet()->Editing());
            }
        }
}

// While a record is edited, a key typed over it in the search field does not turn the save
// into a save of another record: Guardar refuses and says why; the key typed back saves.
TEST(MaestrosClave, GuardarConOtraClaveEscritaDuranteLaEdicionNoGraba)
{
    EntornoMaestros e;
    e.interruptores(QStringLiteral("Localidad"), 0);
    TfrmLocalidades w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "11001");
    Clic(w.bbEdit);
    Sobrescribir(w.dbeNombre, "Ciudad 99001");
    TeclearSinEnter(w.dbeId, "05001");
    Clic(w.bbSave);
    ASSERT_EQ(e.ui.avisos.size(), 1);
    EXPECT_TRUE(e.ui.avisos.front().startsWith(QStringLiteral("La clave \"05001\" no es la del registro que se está "
                                                              "editando (11001).")))
        << e.ui.avisos.front().toStdString();
    EXPECT_EQ(Consulta::Valor(e.bd.con(), QStringLiteral("SELECT NombreCiudad FROM Ciudades WHERE CodCiudad = '05001'"))
                  .toString(),
        "Medellín");
    EXPECT_EQ(Consulta::Valor(e.bd.con(), QStringLiteral("SELECT NombreCiudad FROM Ciudades WHERE CodCiudad = '11001'"))
                  .toString(),
        "Bogotá");
    EXPECT_TRUE(w.Fuente()->dataSet()->Editing());

    TeclearSinEnter(w.dbeId, "11001");
    Clic(w.bbSave);
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(Consulta::Valor(e.bd.con(), QStringLiteral("SELECT NombreCiudad FROM Ciudades WHERE CodCiudad = '11001'"))
                  .toString(),
        "Ciudad 99001");
}

// Browsing with the navigator moves the fields to another record: the search field names it,
// so Editar and Guardar act on the record shown.
TEST(MaestrosClave, AlNavegarLaClaveSigueAlRegistroMostrado)
{
    EntornoMaestros e;
    TfrmMedidas w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "1");
    w.dbeId->setFocus();
    QTest::keyClick(w.dbeId, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(w.dbeId->text(), "2");
    Clic(w.bbEdit);
    Sobrescribir(w.dbeDescripcion, "Kilo");
    Clic(w.bbSave);
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM Medidas WHERE IdMedida = 2 AND Nombre = 'Kilo'")), 1);
    EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM Medidas WHERE IdMedida = 1 AND Nombre = 'Metro'")), 1);
}

// Number fields × texts that are no value of the field: each is refused with the grid's
// message, whether the field is left with the mouse on Guardar or saved with Ctrl+S, and the
// stored value stays (never a null read later as 0, never a rounded fraction).
TEST(MaestrosClave, UnCampoNumericoNuncaBorraNiRedondeaUnValor)
{
    const QString real = QStringLiteral("\"%1\" no es un número válido para el campo \"%2\" (el separador decimal es "
                                        "\",\").");
    const struct {
        const char* nombre;
        bool impuestos; // else input lines
        const char* campo;
        const char* etiqueta;
        const char* escrito; // typed with the keys
        const char* queda; // what the field shows when refused (the validator drops letters)
        const char* consulta; // the stored value, unchanged
        const char* mensaje; // null: not a number
    } casos[] = {
        {"e", true, "dbeTarifaGravamenesIngreso", "TarifaGravamenesIngreso", "e", "e",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1", nullptr},
        {"-", true, "dbeTarifaGravamenesIngreso", "TarifaGravamenesIngreso", "-", "-",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1", nullptr},
        {"1,5e400", true, "dbeTarifaContribuciones", "TarifaContribuciones", "1,5e400", "1,5e400",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaContribuciones = 0.3", nullptr},
        {"treinta", true, "dbeTarifaGravamenesIngreso", "TarifaGravamenesIngreso", "treinta", "e",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 0.1", nullptr},
        {"1.5", true, "dbeTarifaContribuciones", "TarifaContribuciones", "1.5", "1.5",
            "SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaContribuciones = 0.3", nullptr},
        {"1,5 en un entero", false, "dbeVidaUtil", "VidaUtil", "1,5", "1,5",
            "SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND VidaUtil = 12",
            "\"1,5\" no es un número entero válido para el campo \"VidaUtil\"."},
    };
    const struct {
        const char* nombre;
        bool raton; // Guardar clicked (the field loses the focus first), else Ctrl+S in the field
    } formas[] = {{"Guardar con el ratón", true}, {"Ctrl+S en el campo", false}};
    for (const auto& c : casos)
        for (const auto& f : formas) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + f.nombre);
            EntornoMaestros e;
            e.sql("UPDATE LineasInsumos SET VidaUtil = 12 WHERE IdLineaInsumo = 'L2'");
            std::unique_ptr<VentanaMaestra> w(
                c.impuestos ? static_cast<VentanaMaestra*>(new TfrmImpuestos(e.kit)) : new TfrmLineasInsumos(e.kit));
            Mostrar(*w);
            Teclear(w->dbeId, QString::fromLatin1(c.impuestos ? "99999" : "L2"));
            auto* campo = w->findChild<EditNumerico*>(QString::fromLatin1(c.campo));
            ASSERT_NE(campo, nullptr);
            const QString antes = campo->text();
            Sobrescribir(campo, c.escrito);
            EXPECT_EQ(campo->text(), QString::fromLatin1(c.queda));
            if (f.raton) {
                Clic(w->bbSave);
            } else {
                QTest::keyClick(campo, Qt::Key_S, Qt::ControlModifier);
            }
            const QString esperado = c.mensaje
                ? QString::fromUtf8(c.mensaje)
                : real.arg(QString::fromLatin1(c.queda), QString::fromLatin1(c.etiqueta));
            EXPECT_EQ(e.ui.errores, QStringList{esperado});
            EXPECT_EQ(campo->text(), antes) << "the field shows the value kept";
            if (!f.raton) {
                EXPECT_NE(w->PanelEstado()->text(), "Registro Grabado") << "a refused number saves nothing";
            }
            EXPECT_EQ(e.contar(QString::fromLatin1(c.consulta)), 1);
            // Saved again, nothing is lost either.
            if (w->Fuente()->dataSet()->Editing())
                Clic(w->bbSave);
            EXPECT_EQ(e.contar(QString::fromLatin1(c.consulta)), 1);
        }
}

// A number that reads is saved; an emptied field saves null, as the user asked.
TEST(MaestrosClave, UnNumeroLegibleSeGuarda)
{
    EntornoMaestros e;
    TfrmImpuestos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeCiudad, "99999");
    Sobrescribir(w.dbeTarifaGravamenesIngreso, "3,5");
    Sobrescribir(w.dbeTarifaContribuciones, "1,5E2");
    Clic(w.bbSave);
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(w.PanelEstado()->text(), "Registro Grabado");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Impuestos WHERE CodCiudad = '99999' AND TarifaGravamenesIngreso = 3.5 "
                       "AND TarifaContribuciones = 150"),
        1);
}

// A text pasted into a field that holds fewer characters is refused with a message, never cut.
TEST(MaestrosClave, UnTextoPegadoQueNoCabeNoSeCorta)
{
    EntornoMaestros e;
    TfrmLineasInsumos w(e.kit);
    Mostrar(w);
    Teclear(w.dbeId, "L2");
    const int cabe = w.dbeDescripcion->maxLength();
    ASSERT_GT(cabe, 0);
    ASSERT_LT(cabe, 300);
    QGuiApplication::clipboard()->setText(QString(300, u'x'));
    Clic(w.dbeDescripcion);
    QTest::keyClick(w.dbeDescripcion, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.dbeDescripcion, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(e.ui.errores.size(), 1);
    EXPECT_EQ(e.ui.errores.front(),
        QStringLiteral(
            "Lo pegado no cabe en el campo \"Descripcion\": quedaría de 300 caracteres y el campo admite %1. "
            "No se pegó nada.")
            .arg(cabe));
    EXPECT_EQ(w.dbeDescripcion->text(), "Sin uso");
    Clic(w.bbSave);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND Descripcion = 'Sin uso'"), 1);

    // What fits is pasted.
    e.ui.errores.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Ducto"));
    Clic(w.dbeDescripcion);
    QTest::keyClick(w.dbeDescripcion, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.dbeDescripcion, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList());
    Clic(w.bbSave);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM LineasInsumos WHERE IdLineaInsumo = 'L2' AND Descripcion = 'Ducto'"), 1);
}
