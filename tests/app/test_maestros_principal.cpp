// The master-data actions of the main window: enabled with their privilege, each
// opens its window once (a second use brings the same one forward), and without
// the privilege the action is disabled and refused.

#include "EntornoApp.h"
#include "app/AccionesPrincipales.h"
#include "app/TfrmMain.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "maintenance/windows/TfrmMaestros.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

// Two sessions share the same case list. In the first, the user holds every privilege, so each
// action must be enabled and must open a window registered under its class with the expected
// title. In the second, only these actions' privileges are removed, so each one must be disabled
// and, if triggered anyway, refused with an error naming its privilege.
TEST(MaestrosPrincipal, CadaAccionAbreSuVentanaConSuPrivilegio)
{
    // accion is the action's object name, clase the registry key of the window it opens, and
    // titulo the expected window title, which is UTF-8 because of accents such as "Relación".
    const struct {
        const char* accion;
        const char* clase;
        const char* titulo;
    } casos[] = {
        {"actLineasInsumos", "TfrmLineasInsumos", "Lineas Insumos"},
        {"actCapacidadElementos", "TfrmCapacidadElementos", "Capacidad Elementos"},
        {"actProveedores", "TfrmProveedores", "Proveedores"},
        {"actLocalidades", "TfrmLocalidades", "Localidades"},
        {"actImpuestos", "TfrmImpuestos", "Impuestos"},
        {"actRelacionCamaras", "TfrmRelacCamaras", "Relación de Camaras"},
        {"actManejarItems", "TfrmItems", "Items"},
        {"actMedidas", "TfrmMedidas", "Medidas"},
        {"actOperadores", "TfrmOperadores", "Operadores"},
        {"actListaPrecios", "TfrmListaPrecios", "Lista Precios"},
        {"actLocalidadesAdjuntas", "TfrmLocalidadesAdjuntas", "Localidades Adjuntas"},
    };
    // sinMaestros starts as the full set and loses only the listed actions' privileges, so the two
    // sessions differ in nothing else.
    const QSet<int> todos = TodosLosPrivilegios();
    QSet<int> sinMaestros = todos;
    for (const auto& c : casos) {
        // The ASSERT stops the test on a name missing from the action table, before a->privilegio
        // would dereference null.
        const AccionPrincipal* a = AccionPorNombre(QString::fromLatin1(c.accion));
        ASSERT_NE(a, nullptr) << c.accion;
        sinMaestros.remove(a->privilegio);
    }
    {
        // The first session lives in its own block, so its environment and main window are
        // destroyed before the second session is built.
        EntornoApp e;
        e.Usuarios(todos);
        e.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        ASSERT_TRUE(v.Iniciar());
        // No window is closed inside the loop, so after the k-th case the registry holds exactly k
        // windows; for example, 3 after actProveedores.
        int abiertas = 0;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.accion);
            QAction* accion = v.Accion(c.accion);
            ASSERT_TRUE(accion->isEnabled());
            accion->trigger();
            QWidget* w = v.Registro().Ventana(QString::fromLatin1(c.clase));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
            // The second trigger must bring the same window forward, not build a second one, and
            // the open count must not grow.
            accion->trigger();
            EXPECT_EQ(v.Registro().Ventana(QString::fromLatin1(c.clase)), w) << "one window per class";
            EXPECT_EQ(v.Registro().Abiertas(), ++abiertas);
        }
    }
    EntornoApp e;
    e.Usuarios(sinMaestros);
    e.credenciales.Dar("ana", "clave-de-ana");
    TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
    ASSERT_TRUE(v.Iniciar());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.accion);
        QAction* accion = v.Accion(c.accion);
        EXPECT_FALSE(accion->isEnabled());
        e.dialogos.errores.clear();
        // The action is enabled by hand to prove it checks the privilege itself when run, not only
        // through the menu's disabled state.
        accion->setEnabled(true); // as if the menu had been left enabled
        accion->trigger();
        // The expected message is built from the action's own privilege number, so the check holds
        // whatever number the table assigns.
        EXPECT_EQ(e.dialogos.errores,
            QStringList{QStringLiteral("El usuario ana no tiene el privilegio %1 para realizar esta operación.")
                            .arg(AccionPorNombre(QString::fromLatin1(c.accion))->privilegio)});
    }
    // No refused trigger may leave a window behind.
    EXPECT_EQ(v.Registro().Abiertas(), 0);
}

// "Cambiar Usuario" with a number typed into a record: "Sí" to the save question stores what
// "Guardar" would store. A text that is no value of the field ("1,5e400", a whole number too big
// for its column, "e") is refused with its message, never stored as the prefix that read as a
// number: the window stays open and the user stays logged on.
TEST(MaestrosPrincipal, CambiarUsuarioGuardaSoloLoQueGuardarGuardaria)
{
    // Each case types texto into the numeric field campo of the record whose key is clave, then
    // asks for a user change.
    const struct {
        const char* nombre;
        const char* accion;
        const char* clase;
        const char* clave;
        const char* campo;
        const char* texto;
        const char* consulta; // the stored value
        // This is the value the query must return afterwards: the typed number when the save goes
        // through, or the value inserted below (0.1 or 2) when it is refused.
        double guardado; // after
        const char* error; // null: saved
    } casos[] = {
        {"tarifa válida", "actImpuestos", "TfrmImpuestos", "99999", "dbeTarifaGravamenesIngreso", "2,5",
            "SELECT TarifaGravamenesIngreso FROM Impuestos WHERE CodCiudad = '99999'", 2.5, nullptr},
        {"tarifa 1,5e400", "actImpuestos", "TfrmImpuestos", "99999", "dbeTarifaGravamenesIngreso", "1,5e400",
            "SELECT TarifaGravamenesIngreso FROM Impuestos WHERE CodCiudad = '99999'", 0.1,
            "\"1,5e400\" no es un número válido para el campo \"TarifaGravamenesIngreso\" (el separador decimal es "
            "\",\")."},
        {"nivel válido", "actLineasInsumos", "TfrmLineasInsumos", "L2", "dbeNivel", "7",
            "SELECT Nivel FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", 7, nullptr},
        {"nivel 99999999999", "actLineasInsumos", "TfrmLineasInsumos", "L2", "dbeNivel", "99999999999",
            "SELECT Nivel FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", 2,
            "El valor \"99999999999\" está fuera del rango del campo \"Nivel\" (de -2147483648 a 2147483647)."},
        {"nivel e", "actLineasInsumos", "TfrmLineasInsumos", "L2", "dbeNivel", "e",
            "SELECT Nivel FROM LineasInsumos WHERE IdLineaInsumo = 'L2'", 2,
            "\"e\" no es un número válido para el campo \"Nivel\" (el separador decimal es \",\")."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoApp e;
        e.Usuarios(TodosLosPrivilegios(), TodosLosPrivilegios());
        // The tax row's CodCiudad names this city, which is inserted before it.
        e.Sql(QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('99999', 'Sin uso')"));
        e.Sql(QStringLiteral("INSERT INTO Impuestos (CodCiudad, TarifaGravamenesIngreso) VALUES ('99999', 0.1)"));
        e.Sql(
            QStringLiteral("INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, Nivel) VALUES ('L2', 'Ducto', 2)"));
        e.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        ASSERT_TRUE(v.Iniciar());
        // The window is shown and exposed so that focus and the simulated key clicks reach its
        // fields.
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        v.Accion(c.accion)->trigger();
        auto* w = qobject_cast<VentanaMaestra*>(v.Registro().Ventana(QString::fromLatin1(c.clase)));
        ASSERT_NE(w, nullptr);
        // Typing the key and Return loads the record; the dataSource check below confirms it is on
        // screen before the field is edited.
        w->dbeId->setFocus();
        QTest::keyClicks(w->dbeId, QString::fromLatin1(c.clave));
        QTest::keyClick(w->dbeId, Qt::Key_Return);
        auto* campo = w->findChild<EditNumerico*>(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        ASSERT_NE(campo->dataSource(), nullptr) << "the record is shown";
        campo->setFocus();
        // Selecting all makes the typed text replace the current value: "7" over "2" reads "7",
        // not "27".
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromLatin1(c.texto));
        // This counts the logon prompts so far, so a refused save can be shown to ask for no new
        // logon.
        const int pedidas = e.credenciales.pedidas;

        // The two answers are queued in the order the questions come: first the one about closing
        // every window, then the save question.
        e.dialogos.Responder(true); // close every window
        e.dialogos.Responder(true); // "Desea guardar antes de Salir.?"
        e.credenciales.Dar("luis", "clave-de-luis");
        // The change asks, closes the windows (saving the edited record on "Sí") and only then
        // asks for luis's logon.
        v.Accion("actLogon")->trigger();
        // The question names the record it saves.
        const QString registro = QString::fromLatin1(c.clase) == u"TfrmImpuestos"
            ? QStringLiteral("Impuestos 99999")
            : QStringLiteral("LineaInsumo L2 - Ducto");
        // The joined question list is printed on failure, to show which questions were actually
        // asked.
        EXPECT_TRUE(e.dialogos.preguntas.contains(QStringLiteral("Desea guardar antes de Salir.?\n") + registro))
            << e.dialogos.preguntas.join(u'|').toStdString();
        // The stored value is read straight from the database, so it reflects what the save wrote,
        // not what the field shows.
        EXPECT_DOUBLE_EQ(Consulta::Valor(e.bd.con(), QString::fromLatin1(c.consulta)).toDouble(), c.guardado);
        // On a successful save, no error is shown, every window is closed and luis is logged on.
        if (!c.error) {
            EXPECT_EQ(e.dialogos.errores, QStringList());
            EXPECT_EQ(v.Registro().Abiertas(), 0);
            EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("luis"));
            continue;
        }
        // A refused save shows exactly one error, the field's own message, and nothing more.
        EXPECT_EQ(e.dialogos.errores, QStringList{QString::fromUtf8(c.error)})
            << e.dialogos.errores.join(u'|').toStdString();
        EXPECT_EQ(v.Registro().Abiertas(), 1) << "the window stays open with its edit";
        // The dataset is still in edit mode, so the user can correct the text and save again.
        EXPECT_TRUE(w->Fuente()->dataSet()->Editing());
        EXPECT_EQ(e.credenciales.pedidas, pedidas) << "no logon is asked";
        EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("ana"));
    }
}

// Closing the program with a record edited: "Sí" to leaving and to the save question. A save
// refused (a number that is no value of its field, a key on screen that is not the record's)
// keeps the program open on that window with the edit as the user left it; a save that goes
// through lets the program close.
TEST(MaestrosPrincipal, CerrarElProgramaConUnGuardadoRehusadoLoDejaAbierto)
{
    // claveAjena is the warning shown when the key field holds another record's key at save time;
    // here L1 is typed while L2 is being edited.
    const char* const claveAjena = "La clave \"L1\" no es la del registro que se está editando (L2). No se grabó: "
                                   "escriba de nuevo esa clave, o cancele la edición.";
    const struct {
        const char* nombre;
        const char* campo;
        const char* texto;
        // A non-null key is typed into dbeId after the number, leaving the dataset in edit mode
        // for L2.
        const char* claveEscrita; // typed over the key during the edit; null for none
        const char* error; // null: saved
        const char* aviso; // null: none
        double guardado;
    } casos[] = {
        {"nivel válido", "dbeNivel", "7", nullptr, nullptr, nullptr, 7},
        {"nivel e", "dbeNivel", "e", nullptr,
            "\"e\" no es un número válido para el campo \"Nivel\" (el separador decimal es \",\").", nullptr, 2},
        {"otra clave escrita", "dbeNivel", "7", "L1", nullptr, claveAjena, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoApp e;
        e.Usuarios(TodosLosPrivilegios());
        // L1 also exists, so the key typed over L2's names a real record rather than an unknown
        // one.
        e.Sql(QStringLiteral("INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, Nivel) VALUES ('L1', 'Cable', 1), "
                             "('L2', 'Ducto', 2)"));
        e.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        ASSERT_TRUE(v.Iniciar());
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        v.Accion("actLineasInsumos")->trigger();
        auto* w = qobject_cast<VentanaMaestra*>(v.Registro().Ventana(QStringLiteral("TfrmLineasInsumos")));
        ASSERT_NE(w, nullptr);
        w->dbeId->setFocus();
        QTest::keyClicks(w->dbeId, QStringLiteral("L2"));
        QTest::keyClick(w->dbeId, Qt::Key_Return);
        auto* campo = w->findChild<EditNumerico*>(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromLatin1(c.texto));
        // Typing into the numeric field must have started the edit; without it, closing would have
        // nothing to save.
        ASSERT_TRUE(w->Fuente()->dataSet()->Editing());
        if (c.claveEscrita) {
            w->dbeId->setFocus();
            w->dbeId->selectAll();
            QTest::keyClicks(w->dbeId, QString::fromLatin1(c.claveEscrita));
            // Focus returns to the numeric field, so the key field is left before the program is
            // closed.
            campo->setFocus();
        }
        e.dialogos.porDefecto = true; // "Sí" to leaving and to saving
        // QWidget::close returns whether the window actually closed, so a refused save shows here
        // as false.
        const bool cerrada = v.close();
        // This reads Nivel for L2: 7 when the save went through, otherwise the 2 inserted at
        // setup.
        const double guardado
            = Consulta::Valor(e.bd.con(), QStringLiteral("SELECT Nivel FROM LineasInsumos WHERE IdLineaInsumo = 'L2'"))
                  .toDouble();
        EXPECT_DOUBLE_EQ(guardado, c.guardado);
        EXPECT_EQ(e.dialogos.errores, c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList())
            << e.dialogos.errores.join(u'|').toStdString();
        EXPECT_EQ(e.dialogos.avisos, c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList())
            << e.dialogos.avisos.join(u'|').toStdString();
        // With neither an error nor a warning, the close must have gone through with no child
        // window left.
        if (!c.error && !c.aviso) {
            EXPECT_TRUE(cerrada);
            EXPECT_EQ(v.Registro().Abiertas(), 0);
            continue;
        }
        EXPECT_FALSE(cerrada) << "the program stays open";
        EXPECT_TRUE(v.isVisible());
        // The ASSERT keeps the next checks from using w if the registry holds some other window.
        ASSERT_EQ(v.Registro().Ventana(QStringLiteral("TfrmLineasInsumos")), w) << "on that window";
        EXPECT_TRUE(w->Fuente()->dataSet()->Editing()) << "with its edit";
        EXPECT_EQ(v.Registro().Abiertas(), 1);
    }
}
