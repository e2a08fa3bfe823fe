// The "Proyecto" action and the projects and scenarios windows inside the main
// window: the refusal without versions, and the whole path of a new project and
// scenario made default, which the next start of the program opens.

#include "EleccionCombo.h"
#include "EntornoApp.h"
#include "app/TfrmMain.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Key presses as the user types them.
void tecla(QWidget* w, int codigo, const QString& texto = QString())
{
    // Each key is sent as a press followed by its release, delivered straight to the widget
    // without the event loop; the text argument is what an editor inserts, so Return with empty
    // text only triggers its action.
    QKeyEvent pulsada(QEvent::KeyPress, codigo, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &pulsada);
    QKeyEvent soltada(QEvent::KeyRelease, codigo, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &soltada);
}

void teclear(QWidget* w, const QString& texto)
{
    // The key code comes from the upper-case character, while the text keeps the character as
    // written, so mixed case and accented letters reach the field unchanged.
    for (const QChar c : texto)
        tecla(w, c.toUpper().unicode(), QString(c));
}

void buscar(BusquedaDialogoDatos* clave, const QString& texto)
{
    // The search field takes focus first, as it would when the user clicks into it, then gets the
    // text and the Return that starts the lookup.
    clave->setFocus();
    clave->setText(texto);
    tecla(clave, Qt::Key_Return);
}

void catalogos(EntornoApp& e)
{
    // Only operator 2 serves both cities, and the second test binds its scenario to operator 2 and
    // locality 05001.
    e.Sql("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
    e.Sql("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín'), ('11001', 'Bogotá')");
    e.Sql("INSERT INTO OperadorLocalidad (IdOperador, IdLocalidad) VALUES (2, '05001'), (2, '11001')");
}

} // namespace

TEST(ProyectosPrincipal, ProyectoExigeUnaVersion)
{
    EntornoApp e;
    e.Usuarios(TodosLosPrivilegios());
    catalogos(e);
    e.credenciales.Dar("ana", "clave-de-ana");
    TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
    ASSERT_TRUE(v.Iniciar());
    EXPECT_TRUE(v.Accion("actProyectos")->isEnabled());
    // Called directly while Versiones is empty, the action must warn exactly once and leave no
    // child window open.
    v.actProyectosExecute();
    EXPECT_EQ(
        e.dialogos.avisos, QStringList{"No Existen Versiones Creadas, Debe crear al menos una para poder Continuar."});
    EXPECT_EQ(v.Registro().Abiertas(), 0);

    // The insert does not reach the already loaded qryVersiones, so the query is refreshed before
    // the action runs again.
    e.Sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
          "(1, 'V1', '2024-01-01', '2024-12-31')");
    e.dbdata.qryVersiones.Refresh();
    // This time the action is triggered through its QAction, and the warning count stays at 1, so
    // the second run gives no new warning.
    v.Accion("actProyectos")->trigger();
    EXPECT_NE(qobject_cast<TfrmProyectos*>(v.Registro().Ventana(TfrmProyectos::Clase)), nullptr);
    EXPECT_EQ(e.dialogos.avisos.size(), 1);
}

TEST(ProyectosPrincipal, ProyectoYEscenarioPredeterminadosSeAbrenAlVolverAEntrar)
{
    EntornoApp e;
    e.Usuarios(TodosLosPrivilegios());
    catalogos(e);
    e.Sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
          "(1, 'V1', '2024-01-01', '2024-12-31'), (2, 'V2', '2025-01-01', '2025-12-31')");
    // Project 7 and its scenario "Viejo" already exist, so the test shows that project 21 and
    // scenario 3 win over earlier data.
    e.Proyecto(7, "ana");
    e.Escenario(7, 1, "Viejo", 1, 1, "11001");
    {
        e.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        TDatos datos(e.bd.con());
        v.FijarModelo(datos, [](Corrida&) {});
        ASSERT_TRUE(v.Iniciar());
        v.show();
        v.actProyectosExecute();
        auto* proyectos = qobject_cast<TfrmProyectos*>(v.Registro().Ventana(TfrmProyectos::Clase));
        ASSERT_NE(proyectos, nullptr);

        // A new project, typed in "Buscar Proyecto".
        buscar(proyectos->dbeId, "21");
        // The name is typed key by key rather than set, so it goes through the field's own key
        // handling.
        teclear(proyectos->dbeNombre, "Red de Bogotá");
        Elegir(proyectos->dbluOperador, 2);
        proyectos->bbSave->click();
        // On failure, the error dialogs are joined into the message so the reason shows in the
        // test output.
        ASSERT_TRUE(e.dialogos.errores.isEmpty()) << e.dialogos.errores.join('|').toStdString();
        proyectos->bbPredeterminar->click();
        EXPECT_EQ(v.Panel(1)->text(), "Proyecto Activo:21");

        // Its first scenario, bound to a version, an operator and a locality: the project has no
        // scenario row to double-click yet, so its window opens from the "Escenarios..." button.
        proyectos->bbEscenarios->click();
        auto* escenarios = qobject_cast<TfrmEscenarios*>(v.Registro().Ventana(QStringLiteral("TfrmEscenarios")));
        ASSERT_NE(escenarios, nullptr);
        // These values are checked again after the restart: scenario 3, version 2, operator 2 and
        // locality 05001.
        buscar(escenarios->dbeId, "3");
        teclear(escenarios->dbeNombre, "Base 2025");
        Elegir(escenarios->dbluIdVersion, 2);
        Elegir(escenarios->dbLUPOperador, 2);
        Elegir(escenarios->dbLULocalidad, "05001");
        escenarios->bbSave->click();
        ASSERT_TRUE(e.dialogos.errores.isEmpty()) << e.dialogos.errores.join('|').toStdString();
        escenarios->bbEstablecer->click();
        EXPECT_EQ(v.Panel(2)->text(), "Escenario Activo:3");
        EXPECT_TRUE(e.dialogos.avisos.isEmpty()) << e.dialogos.avisos.join('|').toStdString();
        // "Modulos" opens the scenario's modules window.
        escenarios->bbModulos->click();
        EXPECT_NE(v.Registro().Ventana("TfrmEscenarioModulos"), nullptr);
        EXPECT_TRUE(e.dialogos.avisos.isEmpty()) << e.dialogos.avisos.join('|').toStdString();
        // The children are closed inside the block, while the window and the model they were
        // opened over still exist.
        v.Registro().CerrarTodas();
    }
    // Leaving the block destroys the first main window; by then the default project and scenario
    // must be stored as ana's preferences.
    EXPECT_EQ(e.Preferencia("ana", "LoadProyecto").toInt(), 21);
    EXPECT_EQ(e.Preferencia("ana", "LoadEscenario").toInt(), 3);

    // The program starts again on the same database.
    Conexion otra;
    otra.Abrir(e.bd.cadena());
    InteraccionGuionada dialogos;
    TMainData mainData(otra);
    TDBdata dbdata(otra);
    TModulo modulo(dbdata, mainData, dialogos);
    Seguridad seguridad(otra);
    e.credenciales.Dar("ana", "clave-de-ana");
    TfrmMain v(dbdata, modulo, seguridad, dialogos, e.credenciales);
    ASSERT_TRUE(v.Iniciar());
    v.FormShow();
    EXPECT_TRUE(dialogos.avisos.isEmpty()) << dialogos.avisos.join('|').toStdString();
    // After FormShow the panels read "Proyecto:" with the number and "Escenario:" with the
    // scenario's name, not the "Activo" texts of the first session.
    EXPECT_EQ(v.Panel(1)->text(), "Proyecto:21");
    EXPECT_EQ(v.Panel(2)->text(), "Escenario:Base 2025");
    DataSet& esc = dbdata.qryEscenarios;
    // The current record of qryEscenarios must be the scenario saved earlier, field by field.
    EXPECT_EQ(esc.Valor(esc.RecNo(), "IdProyecto").toInt(), 21);
    EXPECT_EQ(esc.Valor(esc.RecNo(), "IdEscenario").toInt(), 3);
    EXPECT_EQ(esc.Valor(esc.RecNo(), "IdVersion").toInt(), 2);
    EXPECT_EQ(esc.Valor(esc.RecNo(), "IdOperador").toInt(), 2);
    EXPECT_EQ(esc.Valor(esc.RecNo(), "IdLocalidad").toString(), "05001");
    // The modules window opened in the first session left its rows for project 21, counted
    // exactly.
    EXPECT_EQ(Consulta::Valor(otra, "SELECT COUNT(*) FROM EscenarioModulos WHERE IdProyecto = 21").toInt(), 9);
}
