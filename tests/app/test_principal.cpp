/*
 * Checks the main window TfrmMain against an EntornoApp environment: its actions with their
 * privileges, captions and shortcuts, the logon and first-logon flows, the preferences and default
 * project and scenario read at start, the status bar panels, "Cambiar Usuario", the exit question
 * and which window a key acts in. The Principal fixture holds one environment and builds the
 * window on demand; iniciar gives the credentials before it constructs and starts the window. Each
 * dialog answer and credential is staged on e.dialogos or e.credenciales before the step that uses
 * it, and the messages shown are read back from those same objects. Tests that need several
 * independent sessions build one EntornoApp per case instead of using the fixture's.
 */
#include "EntornoApp.h"
#include "app/AccionesPrincipales.h"
#include "app/BarraEstado.h"
#include "app/TfrmMain.h"
#include "app/VentanasSubsistemas.h"
#include "data/windows/Ayuda.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "data/windows/VentanaMdi.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <functional>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Both ends are included: rango(1, 51) holds the 51 numbers 1 to 51, and desde greater than hasta
// gives an empty set.
QSet<int> rango(int desde, int hasta)
{
    QSet<int> s;
    for (int i = desde; i <= hasta; ++i)
        s.insert(i);
    return s;
}

// A null becomes "nulo" so that it compares differently from -1 or an empty string when
// preferences are checked.
QString texto(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("nulo") : v.toString();
}

struct Principal : ::testing::Test {
    EntornoApp e;
    std::unique_ptr<TfrmMain> ventana;

    // Assigning the unique_ptr destroys any window built earlier before the new one takes its
    // place.
    void crear() { ventana = std::make_unique<TfrmMain>(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales); }
    // The credentials are given before the window is built and started, because Iniciar reads them
    // during the logon.
    bool iniciar(const QString& usuario, const QString& contrasena)
    {
        e.credenciales.Dar(usuario, contrasena);
        crear();
        return ventana->Iniciar();
    }
    // paneles reads panels 1 to 6 (project to user); panel 0 holds the date and time, which the
    // tests check only for being non-empty.
    QString panel(int i) { return ventana->Panel(i)->text(); }
    QStringList paneles()
    {
        QStringList l;
        for (int i = 1; i <= 6; ++i)
            l << panel(i);
        return l;
    }
};

} // namespace

TEST_F(Principal, LasAccionesLlevanSuPrivilegioCaptionYAtajo)
{
    // Privileges 1 to 51 are given, one for each main action, as the loop below checks.
    e.Usuarios(rango(1, 51));
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("PEL-NOR+AX"));
    // Each privilege from 1 to 51 must map to exactly one main action, and that action must exist
    // in the window by its name.
    EXPECT_EQ(AccionesPrincipales().size(), 51u);
    for (int p = 1; p <= 51; ++p) {
        const AccionPrincipal* a = AccionPorPrivilegio(p);
        ASSERT_NE(a, nullptr) << p;
        ASSERT_NE(ventana->Accion(a->nombre), nullptr) << a->nombre;
    }
    const struct {
        const char* nombre;
        const char* texto;
        QKeySequence atajo;
    } casos[] = {
        {"actProyectos", "Proyecto", QKeySequence("Ctrl+P")},
        {"actLogon", "Cambiar Usuario", QKeySequence("Ctrl+U")},
        {"actVersiones", "Versiones", QKeySequence("Ctrl+V")},
        {"actOperadores", "Operadores", QKeySequence("Ctrl+O")},
        {"actLocalidadesAdjuntas", "Localidades Adjuntas", QKeySequence("Ctrl+A")},
        {"actImportar", "Importar", QKeySequence("Ctrl+L")},
        {"actGenerico", "Generico", QKeySequence("Ctrl+G")},
        {"actManejarItems", "Items", QKeySequence()},
        {"actRelacionCamaras", "Relacion Camaras", QKeySequence()},
        {"actCostoRedComponentes", "Costo de Red Componentes", QKeySequence()},
        {"actCostoRedElementos", "Costo de Red Elementos", QKeySequence()},
        {"actAdministrarSeguridad", "Ver Privilegios", QKeySequence()},
    };
    for (const auto& c : casos) {
        QAction* a = ventana->Accion(c.nombre);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.texto)) << c.nombre;
        EXPECT_EQ(a->shortcut(), c.atajo) << c.nombre;
    }
    // actControlCargue exists but is hidden from the menu.
    EXPECT_FALSE(ventana->Accion("actControlCargue")->isVisible());
    const QStringList menus = [&] {
        QStringList l;
        for (QAction* a : ventana->menuBar()->actions())
            l << a->text();
        return l;
    }();
    // Only "&Salir" keeps its accelerator ampersand in the text; the other menu titles carry none.
    EXPECT_EQ(menus, (QStringList{"Archivo", "Informes", "Herramientas", "Distribución de Costos", "Ayuda", "&Salir"}));
    // Every secured item of the menus, the distribution ones included, carries a privilege.
    EXPECT_EQ(ventana->AccionesSeguras().size(), 53);
}

TEST_F(Principal, LosPrivilegiosDeshabilitanExactamenteSusAcciones)
{
    // The cases are: no privileges, a mixed set, a single one, all 51, and small sets around 43 to
    // 46.
    const QSet<int> casos[] = {{}, {1, 13, 45, 46}, {13}, rango(1, 51), {44, 45}, {43}};
    for (const QSet<int>& privilegios : casos) {
        EntornoApp entorno;
        entorno.Usuarios(privilegios);
        entorno.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(entorno.dbdata, entorno.modulo, entorno.seguridad, entorno.dialogos, entorno.credenciales);
        ASSERT_TRUE(v.Iniciar());
        for (const AccionPrincipal& a : AccionesPrincipales()) {
            // Actions of kinds Propio, Ninguno and Hoja count as built; a Ventana action counts
            // only when the subsystem registry has a factory for its class; any other kind counts
            // as not built.
            bool construida = a.efecto == EfectoAccion::Propio || a.efecto == EfectoAccion::Ninguno
                || a.efecto == EfectoAccion::Hoja;
            if (a.efecto == EfectoAccion::Ventana)
                construida = static_cast<bool>(BuscarVentanaSubsistema(a.clase).fabrica);
            // A hidden action counts as disabled.
            const bool visible = QString(a.nombre) != "actControlCargue";
            // An action is expected enabled only when it is visible, built and its privilege is
            // held; with {13}, only the action of privilege 13 can be enabled, and only if it is
            // built.
            EXPECT_EQ(v.Accion(a.nombre)->isEnabled(), visible && construida && privilegios.contains(a.privilegio))
                << a.nombre << " con " << privilegios.size() << " privilegios";
        }
        // The two distribution actions follow PrivilegioDistribucion and whether their window has
        // a factory.
        for (const char* d : {"actIncrementales", "actPonderados"})
            EXPECT_EQ(v.Accion(d)->isEnabled(),
                privilegios.contains(PrivilegioDistribucion)
                    && static_cast<bool>(BuscarVentanaSubsistema(
                        d == QStringLiteral("actIncrementales") ? "TfrmIncrementales" : "TfrmPonderados")
                                             .fabrica));
    }
}

TEST_F(Principal, UnaAccionSinPrivilegioSeRechazaTambienAlEjecutarse)
{
    // With only privilege 13, actLogon (privilege 46, per the expected message) starts disabled.
    e.Usuarios({13});
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    QAction* logon = ventana->Accion("actLogon");
    EXPECT_FALSE(logon->isEnabled());
    logon->setEnabled(true); // as if the menu had been left enabled
    logon->trigger();
    EXPECT_EQ(
        e.dialogos.errores, QStringList{"El usuario ana no tiene el privilegio 46 para realizar esta operación."});
    // Only the initial logon asked for credentials; the refused action asked for none.
    EXPECT_EQ(e.credenciales.pedidas, 1); // no second logon was asked for
}

TEST_F(Principal, LaIdentificacionRechazaOCancelaSinAbrirNada)
{
    e.Usuarios(rango(1, 51));
    const struct {
        const char* usuario;
        const char* contrasena;
        QString error;
    } casos[] = {
        {"ana", "mala", "Advertencia: Password en el modelo de seguridad, difiere al ingresado."},
        {"pedro", "clave-de-ana",
            "Advertencia: El usuario no existe en el modelo de seguridad. Sí tiene alguna duda, contacte su "
            "Administrador."},
    };
    for (const auto& c : casos) {
        e.dialogos.errores.clear();
        // Each failed logon leaves no current user and opens neither the preferences nor the
        // projects query.
        EXPECT_FALSE(iniciar(c.usuario, c.contrasena)) << c.usuario;
        EXPECT_EQ(e.dialogos.errores, QStringList{c.error});
        EXPECT_TRUE(e.modulo.UsuarioActual.isEmpty());
        EXPECT_FALSE(e.modulo.QryPreferencias.Active());
        EXPECT_FALSE(e.dbdata.qryProyectos.Active());
    }
    e.dialogos.errores.clear();
    // No credentials are given this time, which counts as a cancelled logon: it fails with no
    // error shown.
    crear();
    EXPECT_FALSE(ventana->Iniciar()); // cancelled
    EXPECT_TRUE(e.dialogos.errores.isEmpty());
    // A cancelled logon must not write a preferences row.
    EXPECT_EQ(Consulta::Valor(e.bd.con(), "SELECT COUNT(*) FROM Preferencias").toInt(), 0);
}

TEST_F(Principal, ElPrimerIngresoCreaAlSupervisorYLeExigeCambiarLaContrasena)
{
    // The variable is set only around Iniciar; with an empty security model it supplies the
    // supervisor's initial password.
    qputenv("PELN_SA_PASSWORD", "inicial-sa");
    e.credenciales.Dar("sa", "inicial-sa");
    // Two new passwords are queued: "corta" has 5 characters and is refused with the 8-character
    // warning, then the second is accepted, which gives the two warnings checked below.
    e.credenciales.DarNueva("corta");
    e.credenciales.DarNueva("nueva-clave-sa");
    crear();
    ASSERT_TRUE(ventana->Iniciar());
    // The variable is removed so that later tests start without it.
    qunsetenv("PELN_SA_PASSWORD");
    EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("sa"));
    ASSERT_EQ(e.dialogos.avisos.size(), 2);
    EXPECT_TRUE(e.dialogos.avisos[0].startsWith("El modelo de seguridad está vacío"));
    EXPECT_EQ(e.dialogos.avisos[1], QStringLiteral("La contraseña debe tener al menos 8 caracteres."));
    // The first logon also created profile 1, which is why the security administration action is
    // enabled.
    EXPECT_EQ(Consulta::Valor(e.bd.con(), "SELECT COUNT(*) FROM Perfiles WHERE id = 1").toInt(), 1);
    EXPECT_TRUE(ventana->Accion("actAdministrarSeguridad")->isEnabled());

    // Cancelling the forced change refuses the logon.
    EntornoApp otro;
    // This model already holds the supervisor, but no new password is queued, so the forced change
    // is cancelled and the logon fails.
    Seguridad(otro.bd.con()).Guardar(PlantillaSeguridad::ConSupervisor("inicial-sa"));
    otro.credenciales.Dar("sa", "inicial-sa");
    TfrmMain v(otro.dbdata, otro.modulo, otro.seguridad, otro.dialogos, otro.credenciales);
    EXPECT_FALSE(v.Iniciar());
    EXPECT_TRUE(otro.modulo.UsuarioActual.isEmpty());
}

TEST_F(Principal, ElArranqueAbrePreferenciasYProyectosDelUsuarioEnOrden)
{
    e.Usuarios(rango(1, 51));
    e.Proyecto(7, "ana");
    e.Proyecto(8, "luis");
    e.Escenario(7, 3, "Base", 1, 2, "05001");
    crear();
    // Nothing is open before the logon.
    EXPECT_FALSE(e.modulo.QryPreferencias.Active());
    // The name is typed as "ANA" but stored as "ana", so the logon matches the user regardless of
    // case.
    e.credenciales.Dar("ANA", "clave-de-ana");
    ASSERT_TRUE(ventana->Iniciar());
    EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("ana"));
    // The logon is confirmed in the status bar, with no box to close.
    EXPECT_EQ(
        ventana->statusBar()->currentMessage(), QStringLiteral("Satisfactoriamente Identificado ante el Sistema."));
    EXPECT_TRUE(e.dialogos.avisos.isEmpty());
    ASSERT_TRUE(e.dbdata.qryProyectos.Active());
    // Only ana's project 7 is loaded, not luis's project 8.
    EXPECT_EQ(e.dbdata.qryProyectos.RecordCount(), 1);
    EXPECT_TRUE(e.dbdata.qryEscenarios.Active());
    // The preferences row was inserted with no default project or scenario.
    EXPECT_EQ(e.Preferencia("ana", "LoadProyecto").toInt(), -1);
    EXPECT_EQ(e.Preferencia("ana", "LoadEscenario").toInt(), -1);
    EXPECT_EQ(e.modulo.QryPreferencias.Valor(0, "IdUsuario").toString(), QStringLiteral("ana"));
}

TEST_F(Principal, BarraDeEstadoDeUnProyectoYEscenarioConocidos)
{
    e.Usuarios(rango(1, 51));
    e.Proyecto(7, "ana");
    e.Escenario(7, 3, "Base", 1, 2, "05001");
    e.Proyecto(9, "ana"); // without scenarios
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    // The timer slot is called directly instead of waiting for the one-second tick.
    ventana->TimerTimer();
    EXPECT_EQ(paneles(),
        (QStringList{"Proyecto:7", "Escenario:3", "Versión:1", "Operador:2", "Localidad:05001", "Usuario:ana"}));
    EXPECT_FALSE(panel(0).isEmpty());
    EXPECT_TRUE(panel(7).isEmpty());

    // Moving to project 9 and reloading its scenarios (it has none) makes every scenario-derived
    // panel show its "Sin ..." text.
    ASSERT_TRUE(e.dbdata.qryProyectos.Locate("IdProyecto", 9));
    e.modulo.LoadEscenarios();
    ventana->TimerTimer();
    EXPECT_EQ(paneles(),
        (QStringList{"Proyecto:9", "Sin Escenario Activo.", "Sin Versión Activa.", "Sin Operador Activo.",
            "Sin Localidad Activa.", "Usuario:ana"}));

    // While no project is open nothing changes.
    e.dbdata.qryProyectos.Close();
    // The hand-set text must survive the tick, proving the tick wrote nothing while the projects
    // query was closed.
    ventana->Panel(1)->setText("Proyecto Activo:7");
    ventana->TimerTimer();
    EXPECT_EQ(panel(1), QStringLiteral("Proyecto Activo:7"));
    EXPECT_EQ(ventana->Timer->interval(), 1000);
    EXPECT_TRUE(ventana->Timer->isActive());
}

// TextosBarraEstado returns the date and time in element 0 and the six panels after it; a null id
// gives that panel's "Sin ..." text, and the quote in "o'neil" is kept as typed.
TEST(BarraEstado, TextosConValoresYNulos)
{
    ValoresBarraEstado v;
    v.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    v.idProyecto = 12;
    v.idEscenario = QVariant();
    v.idVersion = 4;
    v.idLocalidad = QStringLiteral("11001");
    v.usuario = QStringLiteral("o'neil");
    const QStringList t = TextosBarraEstado(v);
    EXPECT_EQ(t.mid(1),
        (QStringList{"Proyecto:12", "Sin Escenario Activo.", "Versión:4", "Sin Operador Activo.", "Localidad:11001",
            "Usuario:o'neil"}));
    // Only the start and end of the date are checked, leaving the month's exact form open.
    EXPECT_TRUE(t[0].startsWith("5/mar")) << t[0].toStdString();
    EXPECT_TRUE(t[0].endsWith("2024 14:07:09")) << t[0].toStdString();
}

TEST_F(Principal, ProyectoYEscenarioPredeterminadosAlMostrarse)
{
    struct Caso {
        const char* nombre;
        QVariant proyecto, escenario;
        bool conEscenarios;
        QStringList avisos;
        QString panel1, panel2, panel3;
        // A null here means the stored value must stay null, which texto prints as "nulo", not
        // "-1".
        QVariant proyectoGuardado, escenarioGuardado; // null: left null, which reads as -1
    };
    const Caso casos[] = {
        {"ambos existen", 7, 3, true, {}, "Proyecto:7", "Escenario:Base", "Version:1", 7, 3},
        {"sin preferencia", -1, -1, true, {}, "Proyecto:", "Escenario:", "Versión:", -1, -1},
        {"preferencia nula", QVariant(), QVariant(), true, {}, "Proyecto:", "Escenario:", "Versión:", QVariant(),
            QVariant()},
        {"proyecto borrado", 99, 3, true,
            {"El Proyecto 99 No Existe.\rSe deshabilitará la preferencia de abrir proyecto predeterminado "
             "automaticamente"},
            "Sin Proyecto Activo.", "Escenario:", "Versión:", -1, 3},
        {"escenario borrado", 7, 5, true,
            {"El Escenario 5 No Existe.\rSe deshabilitara la preferencia de abrir escenario predeterminado "
             "automaticamente",
                "El primer escenario de la lista ha sido cargado."},
            "Proyecto:7", "Escenario:", "Versión:", 7, -1},
        {"proyecto sin escenarios", 7, 5, false,
            {"El Escenario 5 No Existe.\rSe deshabilitara la preferencia de abrir escenario predeterminado "
             "automaticamente"},
            "Proyecto:7", "Escenario:", "Versión:", 7, -1},
    };
    for (const Caso& c : casos) {
        EntornoApp entorno;
        entorno.Usuarios(rango(1, 51));
        entorno.Proyecto(7, "ana");
        if (c.conEscenarios) {
            entorno.Escenario(7, 2, "Primero", 1, 2, "05001");
            entorno.Escenario(7, 3, "Base", 1, 2, "05001");
        }
        // Each case starts from a preferences row holding its own default project and scenario.
        entorno.Preferencias("ana", c.proyecto, c.escenario);
        entorno.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(entorno.dbdata, entorno.modulo, entorno.seguridad, entorno.dialogos, entorno.credenciales);
        ASSERT_TRUE(v.Iniciar()) << c.nombre;
        // FormShow applies the defaults, warns about the missing ones and rewrites those
        // preferences to -1.
        v.FormShow();
        EXPECT_EQ(entorno.dialogos.avisos, c.avisos) << c.nombre;
        EXPECT_EQ(v.Panel(1)->text(), c.panel1) << c.nombre;
        EXPECT_EQ(v.Panel(2)->text(), c.panel2) << c.nombre;
        EXPECT_EQ(v.Panel(3)->text(), c.panel3) << c.nombre;
        EXPECT_EQ(texto(entorno.Preferencia("ana", "LoadProyecto")), texto(c.proyectoGuardado)) << c.nombre;
        EXPECT_EQ(texto(entorno.Preferencia("ana", "LoadEscenario")), texto(c.escenarioGuardado)) << c.nombre;
        // When the default scenario is missing but others exist, the first one in the list (id 2,
        // "Primero") becomes current.
        if (QString(c.nombre) == "escenario borrado") {
            EXPECT_EQ(
                entorno.dbdata.qryEscenarios.Valor(entorno.dbdata.qryEscenarios.RecNo(), "IdEscenario").toInt(), 2);
        }

        // The next start reports nothing.
        entorno.dialogos.avisos.clear();
        // A second start on the same data finds the corrected preferences and must warn about
        // nothing.
        entorno.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain otra(entorno.dbdata, entorno.modulo, entorno.seguridad, entorno.dialogos, entorno.credenciales);
        ASSERT_TRUE(otra.Iniciar());
        otra.FormShow();
        EXPECT_TRUE(entorno.dialogos.avisos.isEmpty()) << c.nombre;
    }
}

// A missing default scenario opens the scenarios window only for a user who could open it himself.
TEST_F(Principal, SinElPrivilegioDeProyectosNoSeAbreLaVentanaDeEscenarios)
{
    const struct {
        const char* nombre;
        QSet<int> privilegios;
        int ventanas;
    } casos[] = {{"con el privilegio", rango(1, 51), 1}, {"sin el privilegio", rango(2, 51), 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoApp entorno;
        entorno.Usuarios(c.privilegios);
        entorno.Proyecto(7, "ana");
        entorno.Escenario(7, 2, "Primero", 1, 2, "05001");
        entorno.Preferencias("ana", 7, 5);
        entorno.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(entorno.dbdata, entorno.modulo, entorno.seguridad, entorno.dialogos, entorno.credenciales);
        ASSERT_TRUE(v.Iniciar());
        v.FormShow();
        EXPECT_EQ(v.Area()->subWindowList().size(), c.ventanas);
        EXPECT_TRUE(entorno.dialogos.errores.isEmpty());
    }
}

TEST_F(Principal, CambiarUsuarioPreguntaCierraLasVentanasYCambiaLasPreferencias)
{
    // luis gets only privileges 1 and 2, which is why actLogon is disabled once he is logged on.
    e.Usuarios(rango(1, 51), {1, 2});
    e.Proyecto(7, "ana");
    e.Proyecto(8, "luis");
    e.Preferencias("luis", 8, -1);
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    // Two plain windows are registered so that the user change has windows to close.
    ventana->Registro().Abrir("TfrmA", [] { return new QWidget; });
    ventana->Registro().Abrir("TfrmB", [] { return new QWidget; });

    // No: nothing changes.
    e.dialogos.Responder(false);
    ventana->Accion("actLogon")->trigger();
    EXPECT_EQ(e.dialogos.preguntas.last(),
        QStringLiteral("Esta operación hará que se cierren todas las ventanas "
                       "activas, desea realizarla de todas formas ?"));
    EXPECT_EQ(ventana->Registro().Abiertas(), 2);
    EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("ana"));
    EXPECT_EQ(e.credenciales.pedidas, 1);

    // Yes: the windows close before the logon is asked, and luis works on his own row.
    e.dialogos.Responder(true);
    e.credenciales.Dar("luis", "clave-de-luis");
    ventana->Accion("actLogon")->trigger();
    EXPECT_EQ(ventana->Registro().Abiertas(), 0);
    EXPECT_EQ(e.modulo.UsuarioActual, QStringLiteral("luis"));
    EXPECT_EQ(e.seguridad.UsuarioActual(), QStringLiteral("luis"));
    EXPECT_EQ(panel(6), QStringLiteral("Usuario:luis"));
    // With no scenario open (a user without projects) the clock and the user still follow.
    e.dbdata.qryEscenarios.Close();
    ventana->Panel(0)->clear();
    ventana->Panel(6)->clear();
    ventana->TimerTimer();
    EXPECT_FALSE(panel(0).isEmpty());
    EXPECT_EQ(panel(6), QStringLiteral("Usuario:luis"));
    EXPECT_EQ(e.modulo.QryPreferencias.Valor(0, "IdUsuario").toString(), QStringLiteral("luis"));
    // luis's default project 8 comes from his own preferences row, not ana's.
    EXPECT_EQ(e.modulo.ConfirmarAccion("LoadProyecto"), 8);
    EXPECT_EQ(e.dbdata.qryProyectos.Valor(0, "IdProyecto").toInt(), 8);
    EXPECT_TRUE(ventana->Accion("actVersiones")->isEnabled()
        == static_cast<bool>(BuscarVentanaSubsistema("TfrmVersiones").fabrica));
    // luis does not hold privilege 46, so he cannot change user again from the menu.
    EXPECT_FALSE(ventana->Accion("actLogon")->isEnabled());

    // A cancelled logon keeps the user; a refused one ends the program.
    ventana->show();
    ventana->Accion("actLogon")->setEnabled(true);
    // The handler is called directly with no credentials given: the logon is cancelled and luis
    // stays.
    ventana->actLogonExecute();
    EXPECT_EQ(e.seguridad.UsuarioActual(), QStringLiteral("luis"));
    EXPECT_TRUE(ventana->isVisible());
    e.credenciales.Dar("luis", "mala");
    // A wrong password at this point ends the program, so the main window is hidden.
    ventana->actLogonExecute();
    EXPECT_FALSE(ventana->isVisible());
}

// After "Cambiar Usuario" the project, scenario and version panels are the new user's: his
// default project and scenario, or that he has none; never the previous user's.
TEST_F(Principal, CambiarUsuarioMuestraElProyectoYEscenarioDelNuevoUsuario)
{
    e.Usuarios(rango(1, 51), rango(1, 51));
    e.Proyecto(8, "luis");
    e.Escenario(8, 4, "De luis", 2, 2, "76001");
    e.Preferencias("luis", 8, 4);
    ASSERT_TRUE(iniciar("luis", "clave-de-luis"));
    ventana->FormShow();
    ventana->TimerTimer();
    EXPECT_EQ(paneles(),
        (QStringList{"Proyecto:8", "Escenario:4", "Versión:2", "Operador:2", "Localidad:76001", "Usuario:luis"}));

    // ana has no project.
    e.credenciales.Dar("ana", "clave-de-ana");
    // ana has no project, so every panel except the user shows its "Sin ..." text.
    ventana->actLogonExecute();
    ASSERT_EQ(e.modulo.UsuarioActual, QStringLiteral("ana"));
    const QStringList nada{"Sin Proyecto Activo.", "Sin Escenario Activo.", "Sin Versión Activa.",
        "Sin Operador Activo.", "Sin Localidad Activa.", "Usuario:ana"};
    EXPECT_EQ(paneles(), nada);
    // A tick right after the change must not bring back luis's values.
    ventana->TimerTimer();
    EXPECT_EQ(paneles(), nada);

    // Back to luis: his default project and scenario again.
    e.credenciales.Dar("luis", "clave-de-luis");
    ventana->actLogonExecute();
    ventana->TimerTimer();
    EXPECT_EQ(paneles(),
        (QStringList{"Proyecto:8", "Escenario:4", "Versión:2", "Operador:2", "Localidad:76001", "Usuario:luis"}));
    EXPECT_TRUE(e.dialogos.errores.isEmpty()) << e.dialogos.errores.join(u'|').toStdString();
}

TEST_F(Principal, ProyectoSinVersionesYAccionesConGuarda)
{
    e.Usuarios(rango(1, 51));
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    // With no version created, "Proyecto" is refused with a warning and opens no window.
    ventana->actProyectosExecute();
    EXPECT_EQ(
        e.dialogos.avisos, QStringList{"No Existen Versiones Creadas, Debe crear al menos una para poder Continuar."});
    EXPECT_EQ(ventana->Registro().Abiertas(), 0);
    e.dialogos.avisos.clear();
    // ExisteEscenario both returns false and warns, so a caller can stop on its result.
    EXPECT_FALSE(ventana->ExisteEscenario());
    EXPECT_EQ(e.dialogos.avisos, QStringList{"Debe Tener al menos un Escenario, para realizar esta operación."});
}

TEST_F(Principal, SalirPreguntaAntes)
{
    e.Usuarios(rango(1, 51));
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    ventana->show();
    // "No" to the exit question makes close() fail and keeps the window visible.
    e.dialogos.Responder(false);
    EXPECT_FALSE(ventana->close());
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(e.dialogos.preguntas.last(), QStringLiteral("Desea Salir de La Herramienta Computacional ?"));
    e.dialogos.Responder(true);
    EXPECT_TRUE(ventana->close());
}

namespace {
// Every Qt log message is kept here while the test runs; at the end none may be an "Ambiguous"
// shortcut warning, which would mean two actions compete for one key.
QStringList g_avisosQt;
void GuardarAvisoQt(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    g_avisosQt << texto;
}
} // namespace

// Each key acts in the window where it is pressed: the focused window's own keys and a
// text field's edit keys first, the main window's where no child takes the key.
TEST_F(Principal, CadaTeclaActuaEnSuVentana)
{
    e.Usuarios(rango(1, 51));
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    g_avisosQt.clear();
    // The previous handler is kept so it can be restored at the end.
    const QtMessageHandler anterior = qInstallMessageHandler(GuardarAvisoQt);
    ventana->show();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    // Ctrl+X and Ctrl+C on selected text of a read-only field: nothing asks to quit, the text is copied.
    auto* hija = new QWidget;
    auto* campo = new QLineEdit(QStringLiteral("texto"), hija);
    campo->setReadOnly(true);
    ventana->Registro().Abrir(QStringLiteral("TfrmHija"), [hija] { return hija; });
    campo->setFocus();
    campo->selectAll();
    QApplication::clipboard()->clear();
    // Ctrl+X on selected read-only text must ask no question, so the key is handled by the field
    // and not by the main window.
    QTest::keyClick(campo, Qt::Key_X, ctrl);
    EXPECT_TRUE(e.dialogos.preguntas.isEmpty()) << e.dialogos.preguntas.join(u'|').toStdString();
    QTest::keyClick(campo, Qt::Key_C, ctrl);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("texto"));
    // Ctrl+V in an editable field pastes; the versions window does not open.
    campo->setReadOnly(false);
    campo->clear();
    // Pasting fills the field with the text copied above; Ctrl+V must not open the versions
    // window.
    QTest::keyClick(campo, Qt::Key_V, ctrl);
    EXPECT_EQ(campo->text(), QStringLiteral("texto"));
    EXPECT_EQ(ventana->Registro().Ventana(QStringLiteral("TfrmVersiones")), nullptr);

    // F1 inside a child window opens that window's topic.
    UntUtilities kit(e.modulo);
    // The topic after "::/" is what the help window must open when F1 is pressed inside this child
    // window.
    auto* mdi = new VentanaMdi(kit, QStringLiteral("Demo"), QStringLiteral("proyecto.chm::/kovi/versiones.htm"));
    auto* campoMdi = new QLineEdit(mdi);
    mdi->Contenido()->addWidget(campoMdi);
    ventana->Registro().Abrir(QStringLiteral("TfrmDemo"), [mdi] { return mdi; });
    campoMdi->setFocus();
    QTest::keyClick(campoMdi, Qt::Key_F1);
    ASSERT_NE(Ayuda::Ventana(), nullptr);
    EXPECT_EQ(Ayuda::Ventana()->TemaActual(), QStringLiteral("kovi/versiones.htm"));
    Ayuda::Ventana()->close();

    // Ctrl+P in a viewer is the viewer's print, not "Proyecto".
    auto* visor
        = static_cast<TfrmXlsViewer*>(ventana->Registro().NuevoVisor([]() -> QWidget* { return new TfrmXlsViewer; }));
    // The viewer's own print slot is replaced by a counter, so Ctrl+P is counted without printing.
    QObject::disconnect(visor->ActionPrint, &QAction::triggered, visor, nullptr);
    int impresiones = 0;
    QObject::connect(visor->ActionPrint, &QAction::triggered, [&] { ++impresiones; });
    visor->Data->setFocus();
    e.dialogos.avisos.clear();
    QTest::keyClick(visor->Data, Qt::Key_P, ctrl);
    EXPECT_EQ(impresiones, 1);
    EXPECT_TRUE(e.dialogos.avisos.isEmpty()) << e.dialogos.avisos.join(u'|').toStdString();
    EXPECT_EQ(ventana->Registro().Ventana(QStringLiteral("TfrmProyectos")), nullptr);

    // Where no child window takes it, Ctrl+P is the main window's "Proyecto" (here refused: no versions).
    ventana->Registro().CerrarTodas();
    ventana->setFocus();
    QTest::keyClick(ventana.get(), Qt::Key_P, ctrl);
    EXPECT_EQ(
        e.dialogos.avisos, QStringList{"No Existen Versiones Creadas, Debe crear al menos una para poder Continuar."});

    // Shift+F1 has one action: "Que es esto?".
    QTest::keyClick(ventana.get(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();

    // The handler is restored before the messages are checked, so a failure is reported through
    // the usual Qt output.
    qInstallMessageHandler(anterior);
    for (const QString& aviso : g_avisosQt)
        EXPECT_FALSE(aviso.contains(QStringLiteral("Ambiguous"))) << aviso.toStdString();
}

// Ctrl+A is "Localidades Adjuntas" of the menu, but inside a text field it selects the
// field's text, as in every editor; the next typing replaces that text and nothing else.
TEST_F(Principal, CtrlASeleccionaElTextoDelCampoYFueraAbreLocalidadesAdjuntas)
{
    e.Usuarios(rango(1, 51));
    ASSERT_TRUE(iniciar("ana", "clave-de-ana"));
    ventana->show();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
    const QString adjuntas = QStringLiteral("TfrmLocalidadesAdjuntas");

    auto* hija = new QWidget;
    auto* capa = new QVBoxLayout(hija);
    // Three text fields and a button share one child window, so Ctrl+A can be tried inside and
    // outside a text field.
    auto* linea = new QLineEdit(QStringLiteral("uno dos"), hija);
    auto* combo = new QComboBox(hija);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("tres cuatro"));
    auto* memo = new QPlainTextEdit(QStringLiteral("cinco\nseis"), hija);
    auto* boton = new QPushButton(QStringLiteral("Botón"), hija);
    for (QWidget* w : std::initializer_list<QWidget*>{linea, combo, memo, boton})
        capa->addWidget(w);
    ventana->Registro().Abrir(QStringLiteral("TfrmHija"), [hija] { return hija; });
    // Events are processed so the child window is shown and can take focus before keys are sent.
    QApplication::processEvents();

    const struct {
        const char* nombre;
        QWidget* campo;
        std::function<QString()> texto;
    } campos[] = {
        {"línea", linea, [&] { return linea->text(); }},
        {"lista editable", combo, [&] { return combo->currentText(); }},
        {"memo", memo, [&] { return memo->toPlainText(); }},
    };
    for (const auto& c : campos) {
        SCOPED_TRACE(c.nombre);
        c.campo->setFocus();
        QApplication::processEvents();
        // The key goes to whichever widget holds focus, because an editable combo passes focus to
        // its inner line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(ventana->Registro().Ventana(adjuntas), nullptr) << "the window did not open";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("nuevo"));
        // If Ctrl+A had not selected everything, the typing would have been added to the old text
        // instead of replacing it.
        EXPECT_EQ(c.texto(), QStringLiteral("nuevo")) << "the typing replaced the whole text";
    }

    // In the viewer's sheet it selects every cell, as in a spreadsheet.
    auto* visor
        = static_cast<TfrmXlsViewer*>(ventana->Registro().NuevoVisor([]() -> QWidget* { return new TfrmXlsViewer; }));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("hoja.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The sheet has 2 rows and 2 columns, so selecting everything should select 4 cells.
        f.write("1;2\n3;4\n");
    }
    visor->AbrirArchivoXls(csv);
    visor->Data->setFocus();
    QApplication::processEvents();
    QTest::keyClick(visor->Data, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(ventana->Registro().Ventana(adjuntas), nullptr);
    // Every cell is selected when the count of selected indexes equals rows times columns.
    EXPECT_EQ(visor->Data->selectionModel()->selectedIndexes().size(),
        visor->Data->model()->rowCount() * visor->Data->model()->columnCount());
    visor->close();

    // On a button, outside any text field, Ctrl+A is the menu's.
    boton->setFocus();
    QApplication::processEvents();
    QTest::keyClick(boton, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    // On the button, Ctrl+A reaches the menu action and opens the attached-localities window.
    EXPECT_NE(ventana->Registro().Ventana(adjuntas), nullptr);
    ventana->Registro().CerrarTodas();
}
