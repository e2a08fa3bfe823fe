#include "EntornoApp.h"
#include "app/Identificacion.h"
#include "app/TfrmAboutBox.h"
#include "app/TfrmPreferencias.h"
#include "app/TfrmPrivilegios.h"
#include "data/Seguridad.h"
#include "data/windows/DialogosMensaje.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

TEST(AcercaDe, LineasDeVersionEnSuOrden)
{
    const QStringList lineas = TfrmAboutBox::LineasVersion(TfrmAboutBox::ValoresVersion());
    ASSERT_GE(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].startsWith("VersionInfoSize = "));
    QStringList claves;
    for (const QString& l : lineas.mid(1))
        claves << l.section(" = ", 0, 0);
    // LegalTradeMarks is empty, so it is left out.
    EXPECT_EQ(claves,
        (QStringList{"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
            "OriginalFileName", "ProductName", "ProductVersion", "Comments"}));
    EXPECT_TRUE(lineas.contains(QStringLiteral("ProductName = Pelnoraxia")));
    EXPECT_EQ(TfrmAboutBox::LineasVersion({{"CompanyName", ""}}), QStringList{"No Hay Informacíon Disponible"});
    EXPECT_EQ(TfrmAboutBox::LineasVersion({{"ab", "cd"}}), (QStringList{"VersionInfoSize = 6", "ab = cd"}));
}

TEST(AcercaDe, PresentacionYReferencia)
{
    TfrmAboutBox splash(TfrmAboutBox::Modo::Presentacion);
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Acerca de..."));
    EXPECT_TRUE(splash.TmrUnload->isActive());
    EXPECT_EQ(splash.TmrUnload->interval(), 3000);
    EXPECT_TRUE(splash.OKButton->isHidden());
    EXPECT_FALSE(splash.lblWait->isHidden());
    // Words, not the version block's keys ("VersionInfoSize = 272", "InternalName = peln").
    splash.show();
    for (const QLabel* l : splash.findChildren<QLabel*>())
        EXPECT_FALSE(l->isVisible() && l->text().contains(QStringLiteral(" = "))) << l->text().toStdString();
    EXPECT_FALSE(splash.mVersion->isVisible());
    const auto* version = splash.findChild<QLabel*>(QStringLiteral("lblVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isVisible());
    EXPECT_TRUE(version->text().startsWith(QStringLiteral("Versión "))) << version->text().toStdString();
    // The timer closes it by itself.
    QTimer::singleShot(0, &splash, [&] { QMetaObject::invokeMethod(splash.TmrUnload, "timeout"); });
    EXPECT_EQ(splash.exec(), QDialog::Accepted);

    TfrmAboutBox ref(TfrmAboutBox::Modo::Referencia);
    EXPECT_FALSE(ref.TmrUnload->isActive());
    EXPECT_FALSE(ref.OKButton->isHidden());
    EXPECT_TRUE(ref.lblWait->isHidden());
    EXPECT_EQ(ref.height(), 332);
    EXPECT_EQ(ref.mVersion->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

namespace {

struct Preferencias : ::testing::Test {
    EntornoApp e;
    void SetUp() override
    {
        e.Sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (1, 'V1', :d, :d)",
            {{"d", QDate(2024, 1, 1)}});
        e.Sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (2, 'V2', :d, :d)",
            {{"d", QDate(2024, 1, 1)}});
        e.modulo.UsuarioActual = QStringLiteral("ana");
        e.modulo.AbrirPreferencias();
    }
};

} // namespace

TEST_F(Preferencias, EditarYGuardarCadaCasilla)
{
    TfrmPreferencias d(e.modulo, e.dbdata, e.dialogos);
    EXPECT_EQ(d.PageControl1->count(), 11);
    EXPECT_EQ(d.DBEUserID->text(), QStringLiteral("ana"));
    EXPECT_EQ(d.dbluIdVersion->count(), 2);
    const char* columnas[] = {"NewVersion", "DelVersion", "NewEscenario", "DelEscenario", "NewProyecto", "DelProyecto",
        "NewLocalidad", "DelLocalidad", "NewOperador", "DelOperador", "NewMoneda", "DelMoneda", "NewLineaInsumo",
        "DelLineaInsumo", "NewItem", "DelItem", "NewListaPrecDet", "DelListaPrecDet", "NewAlgoritmo", "DelAlgoritmo",
        "LocalidadesAdjuntas"};
    for (const char* c : columnas) {
        QCheckBox* casilla = d.Casilla(c);
        ASSERT_NE(casilla, nullptr) << c;
        EXPECT_FALSE(casilla->isChecked()) << c; // null shows unticked
        EXPECT_FALSE(casilla->isEnabled()) << c; // no edit until "Editar"
    }
    d.btnEditar->click();
    d.Casilla("DelProyecto")->setChecked(true);
    d.Casilla("NewItem")->setChecked(true);
    d.Casilla("NewItem")->setChecked(false);
    d.dbluIdVersion->setCurrentIndex(1);
    emit d.dbluIdVersion->activated(1);
    d.btnGuardar->click();
    EXPECT_EQ(e.Preferencia("ana", "DelProyecto").toInt(), 1);
    EXPECT_EQ(e.Preferencia("ana", "NewItem").toInt(), 0);
    EXPECT_TRUE(e.Preferencia("ana", "NewVersion").isNull());
    EXPECT_EQ(e.Preferencia("ana", "IdVersion").toInt(), 2);
    EXPECT_EQ(e.modulo.VersionPorDefecto().toInt(), 2);
    // The shared row is what the confirmations read.
    e.dialogos.Responder(true);
    EXPECT_EQ(e.modulo.ConfirmarAccion("DelProyecto"), 1);
    EXPECT_EQ(e.dialogos.preguntas.size(), 1);
    EXPECT_FALSE(d.Casilla("DelProyecto")->isEnabled());
}

TEST_F(Preferencias, CerrarConCambiosPendientesPregunta)
{
    for (const bool guardar : {true, false}) {
        e.dialogos.preguntas.clear();
        TfrmPreferencias d(e.modulo, e.dbdata, e.dialogos);
        d.btnEditar->click();
        const bool antes = d.Casilla("NewProyecto")->isChecked();
        d.Casilla("NewProyecto")->setChecked(!antes);
        e.dialogos.Responder(guardar);
        d.bbCerrar->click();
        EXPECT_EQ(e.dialogos.preguntas, QStringList{"Desea guardar antes de Salir?"});
        EXPECT_FALSE(e.modulo.QryPreferencias.Editing());
        EXPECT_EQ(e.Preferencia("ana", "NewProyecto").toInt() == 1, guardar ? !antes : antes);
    }
    // Without a pending edit nothing is asked.
    e.dialogos.preguntas.clear();
    TfrmPreferencias d(e.modulo, e.dbdata, e.dialogos);
    d.bbCerrar->click();
    EXPECT_TRUE(e.dialogos.preguntas.isEmpty());
}

TEST(Privilegios, AgregarOtorgarYGuardar)
{
    EntornoApp e;
    e.Usuarios({45});
    ASSERT_TRUE(e.seguridad.Identificar("ana", "clave-de-ana").aceptado());
    TfrmPrivilegios v(e.seguridad, e.dialogos);
    EXPECT_EQ(v.lstUsuarios->count(), 3);
    EXPECT_EQ(v.lstPrivilegios->count(), 51);
    EXPECT_TRUE(v.AgregarUsuario("o'neil", "clave-de-o'neil"));
    EXPECT_FALSE(v.AgregarUsuario("ANA", "clave-nueva-1"));
    EXPECT_EQ(e.dialogos.errores.last(), QStringLiteral("El usuario ANA ya existe."));
    v.SeleccionarUsuario("o'neil");
    v.MarcarPrivilegio(13, true);
    v.MarcarPrivilegio(29, true);
    v.MarcarPrivilegio(29, false);
    // The supervisor's privileges cannot be taken away, nor the logged-on user deleted.
    v.SeleccionarUsuario("sa");
    v.MarcarPrivilegio(45, false);
    EXPECT_FALSE(v.EliminarUsuario("ana"));
    ASSERT_TRUE(v.Guardar());

    const PlantillaSeguridad p = e.seguridad.Cargar();
    EXPECT_EQ(p.Privilegios("o'neil"), QSet<int>{13});
    EXPECT_EQ(p.Privilegios("sa").size(), 51);
    EXPECT_TRUE(p.Buscar("o'neil")->debeCambiar);
    Seguridad otra(e.bd.con());
    EXPECT_EQ(otra.Identificar("o'neil", "clave-de-o'neil").resultado, ResultadoIdentificacion::CambioObligatorio);

    e.dialogos.Responder(true);
    EXPECT_TRUE(v.EliminarUsuario("luis"));
    e.dialogos.Responder(false); // the close question: do not save
    v.bbCerrar->click();
    EXPECT_TRUE(e.seguridad.Cargar().Existe("luis"));
}

TEST(Privilegios, SinElPrivilegioNoSeGuarda)
{
    EntornoApp e;
    e.Usuarios({1});
    ASSERT_TRUE(e.seguridad.Identificar("ana", "clave-de-ana").aceptado());
    const QVariant antes = Consulta::Valor(e.bd.con(), "SELECT Data FROM Perfiles");
    TfrmPrivilegios v(e.seguridad, e.dialogos);
    v.AgregarUsuario("pedro", "clave-de-pedro");
    EXPECT_FALSE(v.Guardar());
    EXPECT_EQ(e.dialogos.errores.last(),
        QStringLiteral("El usuario ana no tiene el privilegio 45 para realizar esta operación."));
    EXPECT_EQ(Consulta::Valor(e.bd.con(), "SELECT Data FROM Perfiles"), antes);
}

// The dialog that asks for a new password states the rule before the user types it,
// and the rule it states is the one the store applies.
TEST(ContrasenaNueva, ElDialogoDiceLaRegla)
{
    DialogoContrasenaNueva d(QStringLiteral("sa"));
    ASSERT_NE(d.lblRegla, nullptr);
    EXPECT_EQ(d.lblRegla->text(), ReglaContrasena());
    EXPECT_EQ(ReglaContrasena(),
        QStringLiteral("La contraseña debe tener al menos 8 caracteres y ser distinta de la anterior."));
    EXPECT_FALSE(ObjecionContrasenaNueva(QStringLiteral("1234567"), QString()).isEmpty());
    EXPECT_TRUE(ObjecionContrasenaNueva(QStringLiteral("12345678"), QString()).isEmpty());
    EXPECT_FALSE(ObjecionContrasenaNueva(QStringLiteral("12345678"), QStringLiteral("12345678")).isEmpty());
}

// The notice of a first logon comes while the main window is not yet on screen: it shows
// where the logon box was (the middle of the screen), not at the screen's corner.
TEST(PrimerIngreso, ElAvisoSaleDondeEstabaLaIdentificacion)
{
    QWidget principal; // created, not shown yet
    principal.resize(1366, 768);
    DialogoIdentificacion identificacion(&principal);
    CentrarDialogo(identificacion, &principal);
    const QPoint centroIdentificacion = identificacion.geometry().center();

    DialogosMensaje dialogos(&principal);
    QRect caja;
    bool alFrente = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        caja = w->frameGeometry();
        alFrente = w->isVisible();
        w->close();
    });
    dialogos.Informar(QStringLiteral("Debe cambiar su contraseña."));
    EXPECT_TRUE(alFrente);
    EXPECT_LE((caja.center() - centroIdentificacion).manhattanLength(), 40)
        << caja.x() << "," << caja.y() << " " << caja.width() << "x" << caja.height();
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(pantalla.contains(caja));
}
