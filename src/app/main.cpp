#include "DialogosMensaje.h"
#include "Identificacion.h"
#include "IdiomaRegion.h"
#include "TfrmAboutBox.h"
#include "TfrmConnect.h"
#include "TfrmMain.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Seguridad.h"
#include "model/Datos.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    using namespace peln;

    // 1. The application object and its title.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VTQ"));
    QApplication::setApplicationName(QStringLiteral("PELN"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelnoraxia"));
    QApplication::setQuitOnLastWindowClosed(false);
    AplicarIdiomaYRegion(app);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    // 2. The one connection (opened by the connection dialog) and the four data modules, in order.
    Conexion conexion;
    DialogosMensaje dialogos;
    TMainData MainData(conexion);
    TDBdata DBdata(conexion);
    TModulo Modulo(DBdata, MainData, dialogos);
    TDatos Datos(conexion);

    // 3. The about box as a splash window; its timer closes it.
    {
        TfrmAboutBox splash(TfrmAboutBox::Modo::Presentacion);
        splash.exec();
    }

    // 4. The connection dialog; only "Conectar" sets the start flag.
    bool conexionAceptada = false;
    {
        TfrmConnect frmConnect(conexion, dialogos);
        frmConnect.exec();
        conexionAceptada = frmConnect.ConexionAceptada();
    }
    if (!conexionAceptada)
        return 0;

    // 5. The main window, after the automatic logon; a failed logon ends the program.
    Seguridad seguridad(conexion);
    CredencialesDialogos credenciales;
    TfrmMain frmMain(DBdata, Modulo, seguridad, dialogos, credenciales);
    dialogos.FijarDueno(&frmMain);
    frmMain.FijarModelo(Datos, RegistrarPasosModelo);
    if (!frmMain.Iniciar())
        return 0;
    QApplication::setQuitOnLastWindowClosed(true);
    // Without a window manager "maximised" means nothing: start with the screen's size.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        frmMain.setGeometry(pantalla->availableGeometry());
    frmMain.showMaximized();

    // 6. The message loop until the main window closes.
    return app.exec();
}
