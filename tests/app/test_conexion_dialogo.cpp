#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "app/EditorConexion.h"
#include "app/TfrmConnect.h"
#include "data/Conexion.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

QStringList lista(int desde, int hasta)
{
    QStringList l;
    for (int i = desde; i <= hasta; ++i)
        l << QStringLiteral("c%1").arg(i);
    return l;
}

// Settings of each test in a folder of its own.
struct Dialogo : ::testing::Test {
    QTemporaryDir dir;
    InteraccionGuionada dialogos;
    Conexion con;
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VTQ"));
        QCoreApplication::setApplicationName(QStringLiteral("PELN"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    QVariant ultima() { return QSettings().value(TfrmConnect::ClaveUltima); }
    QString archivo(const QString& nombre) { return dir.filePath(nombre); }
    QStringList items(const TfrmConnect& d)
    {
        QStringList l;
        for (int i = 0; i < d.TxtServer->count(); ++i)
            l << d.TxtServer->itemText(i);
        return l;
    }
};

} // namespace

TEST(ConexionesRecientes, ReglasDeLaLista)
{
    const struct {
        const char* nombre;
        QStringList antes;
        QString cadena;
        QStringList despues;
    } casos[] = {
        {"lista vacía", {}, "a", {"a"}},
        {"nueva va primero", {"a", "b"}, "c", {"c", "a", "b"}},
        {"segunda sube", {"a", "b", "c"}, "b", {"b", "a", "c"}},
        {"primera no cambia", {"a", "b"}, "a", {"a", "b"}},
        {"última sube", {"a", "b", "c"}, "c", {"c", "a", "b"}},
        {"la 21 deja fuera a la más vieja", lista(1, 20), "nueva", QStringList{"nueva"} + lista(1, 19)},
        {"repetida en lista llena", lista(1, 20), "c20", QStringList{"c20"} + lista(1, 19)},
    };
    for (const auto& c : casos) {
        QStringList l = c.antes;
        AgregarConexionReciente(l, c.cadena);
        EXPECT_EQ(l, c.despues) << c.nombre;
    }
}

TEST(ConexionesRecientes, NingunaContrasenaSeGuarda)
{
    EXPECT_EQ(CadenaSinContrasena("postgresql://ana:secreto@srv:5433/modelo"),
        QStringLiteral("postgresql://ana@srv:5433/modelo"));
    EXPECT_EQ(
        CadenaSinContrasena("postgresql://ana@srv:5433/modelo"), QStringLiteral("postgresql://ana@srv:5433/modelo"));
    EXPECT_EQ(CadenaSinContrasena("/tmp/a.db"), QStringLiteral("/tmp/a.db"));
    // Made from what was read, never from the text: options are kept in their own spelling and order.
    EXPECT_EQ(CadenaSinContrasena("postgresql://ana@srv:5433/modelo?password=secreto&sslmode=require&schema=x"),
        QStringLiteral("postgresql://ana@srv:5433/modelo?schema=x&sslmode=require"));
    EXPECT_EQ(CadenaSinContrasena("postgresql://ana@srv/modelo?PassWord=secreto"),
        QStringLiteral("postgresql://ana@srv:5432/modelo"));
    EXPECT_EQ(CadenaSinContrasena(""), QString());
    // Does not parse: nothing is kept. A text carrying a password in any shape is no file name.
    for (const char* t : {"postgresql://ana:secreto@/modelo", "postgresq://ana:secreto@srv/modelo",
             "postgresq://ana@srv/modelo?password=secreto&schema=x",
             "postgresq://ana@srv/modelo?schema=x&PASSWORD=secreto", "ana:secreto@srv",
             "postgresql:/ana:secreto@srv/modelo", "postgresql:ana:secreto@srv/modelo",
             "postgresql://ana@srv:5433/modelo?sslpassword=secreto", "postgresql://ana@srv/modelo?password%3Dsecreto",
             "postgres://ana@srv/modelo?x=1&sslpassword=secreto"})
        EXPECT_EQ(CadenaSinContrasena(QString::fromLatin1(t)), QString()) << t;
}

TEST_F(Dialogo, UnaCadenaQueNoSeEntiendeNoSeGuarda)
{
    QSettings().setValue(TfrmConnect::ClaveUltima, archivo("anterior.db"));
    {
        TfrmConnect d(con, dialogos);
        d.TxtServer->setEditText(QStringLiteral("postgresql://ana:secreto@/modelo"));
        d.TxtServerClick();
        EXPECT_EQ(dialogos.errores.size(), 1);
        d.btnConectar->click();
        for (const QString& t : items(d))
            EXPECT_FALSE(t.contains("secreto")) << t.toStdString();
        d.reject();
    }
    EXPECT_EQ(ultima().toString(), archivo("anterior.db"));
}

TEST_F(Dialogo, LaPrimeraVezOfreceLaBaseDelUsuarioYCreaLaClaveAlCerrar)
{
    {
        TfrmConnect d(con, dialogos);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Conexión a la Base de Datos"));
        EXPECT_TRUE(d.TxtServer->currentText().endsWith("/modelo.db"));
        EXPECT_TRUE(d.TxtServer->currentText().startsWith("sqlite:"));
        EXPECT_EQ(d.TxtServer->count(), 0);
        d.TxtServer->setEditText(archivo("otra.db"));
        d.BitBtn1->click(); // "&Salir"
        EXPECT_FALSE(d.ConexionAceptada());
    }
    EXPECT_EQ(ultima().toString(), archivo("otra.db"));
    EXPECT_FALSE(QFile::exists(archivo("otra.db")));
    TfrmConnect d(con, dialogos);
    EXPECT_EQ(d.TxtServer->currentText(), archivo("otra.db"));
}

TEST_F(Dialogo, ConectarAbreOCreaLaBaseYLevantaLaBandera)
{
    TfrmConnect d(con, dialogos);
    d.TxtServer->setEditText(QStringLiteral("sqlite:") + archivo("nueva.db"));
    d.btnConectar->click();
    EXPECT_TRUE(d.ConexionAceptada());
    EXPECT_TRUE(con.Abierta());
    EXPECT_TRUE(QFile::exists(archivo("nueva.db")));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(ultima().toString(), QStringLiteral("sqlite:") + archivo("nueva.db"));
    EXPECT_TRUE(dialogos.errores.isEmpty());
}

TEST_F(Dialogo, UnArchivoAjenoOIlegibleDaElMensajeYNoCreaNada)
{
    QFile ajeno(archivo("ajeno.db"));
    ASSERT_TRUE(ajeno.open(QIODevice::WriteOnly));
    ajeno.write("no es una base\n");
    ajeno.close();
    const struct {
        const char* nombre;
        QString cadena;
    } casos[] = {
        {"texto", archivo("ajeno.db")},
        {"carpeta inexistente", archivo("no/hay/carpeta.db")},
        {"vacía", QString()},
    };
    for (const auto& c : casos) {
        dialogos.errores.clear();
        const QStringList antes = QDir(dir.path()).entryList(QDir::Files);
        TfrmConnect d(con, dialogos);
        d.TxtServer->setEditText(c.cadena);
        d.btnConectar->click();
        EXPECT_FALSE(d.ConexionAceptada()) << c.nombre;
        EXPECT_FALSE(con.Abierta()) << c.nombre;
        EXPECT_EQ(dialogos.errores.size(), 1) << c.nombre;
        EXPECT_NE(d.result(), QDialog::Accepted) << c.nombre;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), antes) << c.nombre;
    }
    QFile f(archivo("ajeno.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("no es una base\n"));
}

TEST_F(Dialogo, ElegirDeLaListaConectaYOrdenaLasRecientes)
{
    TfrmConnect d(con, dialogos);
    for (const char* n : {"a.db", "b.db", "c.db"}) {
        d.TxtServer->setEditText(archivo(n));
        d.TxtServerClick();
    }
    EXPECT_EQ(items(d), (QStringList{archivo("c.db"), archivo("b.db"), archivo("a.db")}));
    d.TxtServer->setEditText(archivo("b.db"));
    d.TxtServerClick();
    EXPECT_EQ(items(d), (QStringList{archivo("b.db"), archivo("c.db"), archivo("a.db")}));
    EXPECT_TRUE(con.Abierta());
    EXPECT_FALSE(d.ConexionAceptada()); // only "Conectar" sets the flag
}

TEST_F(Dialogo, ElEditorCambiaLaCadenaYNuncaGuardaContrasenas)
{
    TfrmConnect d(con, dialogos);
    d.FijarEditor([&](QString& cadena) {
        EXPECT_EQ(cadena, QStringLiteral("postgresql://ana@127.0.0.1:1/modelo"));
        cadena = QStringLiteral("sqlite:") + archivo("editada.db");
        return true;
    });
    d.TxtServer->setEditText(QStringLiteral("postgresql://ana:secreto@127.0.0.1:1/modelo"));
    d.Button1Click();
    EXPECT_EQ(d.TxtServer->currentText(), QStringLiteral("sqlite:") + archivo("editada.db"));
    EXPECT_TRUE(con.Abierta());

    d.TxtServer->setEditText(QStringLiteral("postgresql://ana:secreto@127.0.0.1:1/modelo"));
    d.TxtServerClick(); // fails to connect: nothing listens there
    d.reject();
    for (const QString& t : items(d) + QStringList{ultima().toString()} + dialogos.errores)
        EXPECT_FALSE(t.contains("secreto")) << t.toStdString();
}

// Each form a connection string may carry a password in: what the dialog keeps (the last string; the
// recent list takes only strings that opened) never holds it, a string that is neither a file path nor an address is
// refused with a message, and no file is created whose name holds it (relative names land in the working folder).
TEST_F(Dialogo, NingunaFormaDeCadenaDejaSuContrasena)
{
    const QString anterior = QStringLiteral("sqlite:") + archivo("anterior.db");
    const struct {
        const char* nombre;
        QString cadena;
        QString guardada; // empty: refused, nothing kept
    } casos[] = {
        {"libpq", "host=127.0.0.1 port=1 dbname=modelo user=ana password=secreto",
            "postgresql://ana@127.0.0.1:1/modelo"},
        {"libpq entre comillas", "host = '127.0.0.1' port=1 dbname='modelo' user=ana password='un secreto'",
            "postgresql://ana@127.0.0.1:1/modelo"},
        {"dirección con ?password=", "postgresql://ana@127.0.0.1:1/modelo?password=secreto",
            "postgresql://ana@127.0.0.1:1/modelo"},
        {"dirección con ?password= y esquema", "postgresql://ana@127.0.0.1:1/modelo?password=secreto&schema=x",
            "postgresql://ana@127.0.0.1:1/modelo?schema=x"},
        {"ADO", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=modelo.mdb;Jet OLEDB:Database Password=secreto", ""},
        {"ADO con Password", "Provider=MSDASQL;Password=secreto", ""},
        {"ODBC", "DSN=modelo;UID=ana;PWD=secreto", ""},
        {"libpq con sslmode", "host=127.0.0.1 port=1 dbname=modelo password=secreto sslmode=require",
            "postgresql://127.0.0.1:1/modelo?sslmode=require"},
        {"dirección con sslmode", "postgresql://ana:secreto@127.0.0.1:1/modelo?sslmode=verify-full",
            "postgresql://ana@127.0.0.1:1/modelo?sslmode=verify-full"},
        {"libpq con una opción que guarda un secreto", "host=127.0.0.1 dbname=modelo sslpassword=secreto", ""},
        {"dirección con una opción que guarda un secreto", "postgresql://ana@127.0.0.1:1/modelo?sslpassword=secreto",
            ""},
        {"dirección con la clave escrita en otra forma", "postgresql://ana@127.0.0.1:1/modelo?password%3Dsecreto", ""},
        {"dirección con una opción que no existe", "postgresql://ana@127.0.0.1:1/modelo?clave=secreto", ""},
        {"sqlite: con claves", "sqlite:Data Source=modelo.db;Password=secreto", ""},
        {"ADO entre comillas",
            "\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=modelo.mdb;Jet OLEDB:Database "
            "Password=secreto\"",
            ""},
        {"ADO entre llaves", "{Data Source=modelo.db;Pwd=secreto}", ""},
        {"usuario:clave@ sin //", "ana:secreto@127.0.0.1/modelo", ""},
        {"dirección con una sola barra", "postgresql:/ana:secreto@127.0.0.1/modelo", ""},
        {"usuario@servidor:clave", "ana@127.0.0.1:secreto", ""},
        {"usuario/clave@servicio", "ana/secreto@servicio", ""},
    };
    const QString carpetaAntes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const auto& c : casos) {
        QSettings().setValue(TfrmConnect::ClaveUltima, anterior);
        dialogos.errores.clear();
        const QStringList antes = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        {
            TfrmConnect d(con, dialogos);
            d.TxtServer->setEditText(c.cadena);
            d.btnConectar->click(); // nothing listens on port 1: never connects
            EXPECT_FALSE(d.ConexionAceptada()) << c.nombre;
            d.TxtServer->setEditText(c.cadena);
            d.TxtServerClick();
            // Only a string that opened enters the recent list.
            EXPECT_EQ(items(d), QStringList()) << c.nombre;
            d.reject();
        }
        EXPECT_EQ(ultima().toString(), c.guardada.isEmpty() ? anterior : c.guardada) << c.nombre;
        EXPECT_EQ(dialogos.errores.size(), 2) << c.nombre;
        for (const QString& t : dialogos.errores)
            EXPECT_FALSE(t.contains("secreto")) << c.nombre << ": " << t.toStdString();
        if (c.guardada.isEmpty()) {
            EXPECT_TRUE(dialogos.errores.value(0).startsWith("La cadena de conexión")) << c.nombre;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes) << c.nombre;
    }
    QDir::setCurrent(carpetaAntes);
}

TEST(EditorConexion, CadenaDeCadaMotor)
{
    EditorConexion pg(QStringLiteral("postgresql://ana@srv:5433/modelo"));
    EXPECT_TRUE(pg.rbPostgres->isChecked());
    EXPECT_EQ(pg.edServidor->text(), QStringLiteral("srv"));
    pg.edBase->setText(QStringLiteral("otra"));
    EXPECT_EQ(pg.Cadena(), QStringLiteral("postgresql://ana@srv:5433/otra"));
    EditorConexion sq(QStringLiteral("sqlite:/tmp/x.db"));
    EXPECT_TRUE(sq.rbSqlite->isChecked());
    EXPECT_EQ(sq.Cadena(), QStringLiteral("sqlite:/tmp/x.db"));
}
