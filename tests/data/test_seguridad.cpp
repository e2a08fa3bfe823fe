/*
 * Tests the security template and the logon built on it. PlantillaSeguridad holds users, privilege
 * sets and argon2id hashes, and is written as a "PELN-SEGURIDAD 1" header line followed by JSON.
 * Seguridad keeps the template in the Perfiles table, creates a supervisor template when the table
 * is empty, identifies users, forces and applies password changes, and saves. The
 * anonymous-namespace helpers read and write Perfiles directly, so tests can check that a refused
 * logon leaves the stored bytes untouched.
 */
#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Seguridad.h"

#include <gtest/gtest.h>

using namespace peln;

namespace {

// Messages are compared whole, except after a new template is created; there only the ending is
// checked, because other text comes before it.
const QString Exito = QStringLiteral("Satisfactoriamente Identificado ante el Sistema.");
const QString OtraClave = QStringLiteral("Advertencia: Password en el modelo de seguridad, difiere al ingresado.");
const QString NoExiste = QStringLiteral(
    "Advertencia: El usuario no existe en el modelo de seguridad. Sí tiene alguna duda, contacte su Administrador.");

// Inclusive on both ends; rango(1, 51) is the full set the supervisor is expected to hold.
QSet<int> rango(int desde, int hasta)
{
    QSet<int> s;
    for (int i = desde; i <= hasta; ++i)
        s.insert(i);
    return s;
}

// The supervisor's initial password is an installation setting; tests fix it.
class EntornoSupervisor {
public:
    // Fixes the supervisor's initial password for the object's lifetime and removes the variable
    // afterwards, so later tests in the process do not inherit it.
    explicit EntornoSupervisor(const QByteArray& valor) { qputenv("PELN_SA_PASSWORD", valor); }
    ~EntornoSupervisor() { qunsetenv("PELN_SA_PASSWORD"); }
};

// Reads row 1 without going through Seguridad, so a test sees exactly what is stored, including a
// null.
QVariant datosGuardados(Conexion& con)
{
    return Consulta::Valor(con, QStringLiteral("SELECT Data FROM Perfiles WHERE id = 1"));
}

int filasPerfiles(Conexion& con)
{
    return Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM Perfiles")).toInt();
}

// Plants arbitrary data, null or damaged, as the stored template before Seguridad reads it.
void guardarBlob(Conexion& con, const QVariant& datos)
{
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Perfiles (id, Data) VALUES (1, :d)"), {{"d", datos}});
}

} // namespace

TEST(PlantillaSeguridad, SeEscribeYSeLeeSinGuardarContrasenas)
{
    PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor(QStringLiteral("inicial-sa"));
    p.AgregarUsuario(QStringLiteral("o'neil"), QStringLiteral("clave-secreta"), {1, 13, 51});
    const QByteArray bytes = p.Escribir();

    EXPECT_TRUE(bytes.startsWith("PELN-SEGURIDAD 1\n"));
    EXPECT_FALSE(bytes.contains("clave-secreta"));
    EXPECT_FALSE(bytes.contains("inicial-sa"));
    EXPECT_TRUE(bytes.contains("$argon2id$"));

    // Names are looked up without regard to case but listed as written, supervisor first, while
    // passwords are compared with case. UsuarioExiste returns whether the name exists and reports
    // the password match through its last argument.
    const PlantillaSeguridad l = PlantillaSeguridad::Leer(bytes);
    EXPECT_EQ(l.Usuarios(), (QStringList{"sa", "o'neil"}));
    EXPECT_EQ(l.Privilegios("O'NEIL"), (QSet<int>{1, 13, 51}));
    EXPECT_EQ(l.Privilegios("sa"), rango(1, 51));
    EXPECT_TRUE(l.Buscar("sa")->debeCambiar);
    bool coincide = false;
    EXPECT_TRUE(l.UsuarioExiste("O'Neil", "clave-secreta", coincide));
    EXPECT_TRUE(coincide);
    EXPECT_TRUE(l.UsuarioExiste("o'neil", "clave-Secreta", coincide));
    EXPECT_FALSE(coincide);
    EXPECT_FALSE(l.UsuarioExiste("nadie", "clave-secreta", coincide));
}

TEST(PlantillaSeguridad, UnaPlantillaDanadaOAjenaSeRechazaConElMensajeDeAcceso)
{
    const QByteArray buena = PlantillaSeguridad::ConSupervisor("inicial-sa").Escribir();
    // A hash produced by the program itself, used to build entries that are well formed except for
    // the one thing each case breaks.
    const QByteArray hash = HashContrasena("otra-clave");
    auto conUsuario
        = [&](const QByteArray& usuario) { return QByteArray("PELN-SEGURIDAD 1\n{\"usuarios\":[") + usuario + "]}"; };
    struct Caso {
        const char* nombre;
        QByteArray datos;
    };
    // Each case, from empty bytes to a cost parameter out of bounds, must throw ErrorUsuario
    // carrying the one access message. The limits shown are privileges 1 to 51 and names of at
    // most 10 characters, with duplicates detected regardless of case.
    const Caso casos[] = {
        {"vacío", QByteArray()},
        {"otro programa", QByteArray("TPF0\x0b\x00security\x00", 16)},
        {"versión futura", QByteArray(buena).replace("SEGURIDAD 1", "SEGURIDAD 2")},
        {"cortada", buena.left(buena.size() / 2)},
        {"sin lista de usuarios", "PELN-SEGURIDAD 1\n{}"},
        {"contraseña en claro", conUsuario("{\"nombre\":\"ana\",\"hash\":\"clave\",\"privilegios\":[1]}")},
        {"privilegio 52", conUsuario("{\"nombre\":\"ana\",\"hash\":\"" + hash + "\",\"privilegios\":[52]}")},
        {"nombre de 11", conUsuario("{\"nombre\":\"abcdefghijk\",\"hash\":\"" + hash + "\",\"privilegios\":[]}")},
        {"usuario repetido",
            conUsuario(
                "{\"nombre\":\"ana\",\"hash\":\"" + hash + "\"},{\"nombre\":\"ANA\",\"hash\":\"" + hash + "\"}")},
        // Costs beyond the ones the program writes would make every logon hang.
        {"memoria enorme",
            conUsuario("{\"nombre\":\"ana\",\"hash\":\"" + QByteArray(hash).replace("m=65536", "m=4194304")
                + "\",\"privilegios\":[]}")},
        {"pasadas enormes",
            conUsuario("{\"nombre\":\"ana\",\"hash\":\"" + QByteArray(hash).replace("t=2", "t=100000")
                + "\",\"privilegios\":[]}")},
        {"paralelismo",
            conUsuario(
                "{\"nombre\":\"ana\",\"hash\":\"" + QByteArray(hash).replace("p=1", "p=8") + "\",\"privilegios\":[]}")},
    };
    // Guards the replace() calls above: if the written cost parameters changed, those calls would
    // leave the hash as written and stop testing the cost limits.
    ASSERT_TRUE(hash.contains("$m=65536,t=2,p=1$")) << hash.constData();
    for (const Caso& c : casos) {
        try {
            PlantillaSeguridad::Leer(c.datos);
            ADD_FAILURE() << c.nombre << ": aceptada";
        } catch (const ErrorUsuario& e) {
            EXPECT_EQ(e.mensaje(), Seguridad::MensajeSinAcceso()) << c.nombre;
        }
    }
}

TEST(PlantillaSeguridad, CambiosRechazados)
{
    PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor("inicial-sa");
    p.AgregarUsuario("ana", "clave-de-ana", {2});
    struct Caso {
        const char* nombre;
        // Each lambda captures p by reference, so every change hits the same template. The refused
        // ones must leave it holding only the supervisor and the one added user, which the checks
        // after the loop rely on.
        std::function<void()> cambio;
        QString mensaje;
    };
    // Duplicates are found regardless of case and messages echo the name as typed. A name of only
    // spaces counts as missing, passwords need 8 characters, privilege 0 does not exist and the
    // supervisor cannot be removed.
    const Caso casos[] = {
        {"usuario repetido", [&] { p.AgregarUsuario("ANA", "otra-clave-1", {}); }, "El usuario ANA ya existe."},
        {"nombre vacío", [&] { p.AgregarUsuario("  ", "otra-clave-1", {}); }, "Debe indicar el nombre del usuario."},
        {"nombre largo", [&] { p.AgregarUsuario("abcdefghijk", "otra-clave-1", {}); },
            "El nombre del usuario no puede tener más de 10 caracteres."},
        {"contraseña corta", [&] { p.AgregarUsuario("luis", "corta", {}); },
            "La contraseña debe tener al menos 8 caracteres."},
        {"privilegio 0", [&] { p.FijarPrivilegios("ana", {0}); }, "El privilegio 0 no existe."},
        {"borrar al supervisor", [&] { p.EliminarUsuario("SA"); }, "No se puede eliminar al supervisor sa."},
        {"borrar a nadie", [&] { p.EliminarUsuario("nadie"); }, "El usuario nadie no existe."},
    };
    for (const Caso& c : casos) {
        try {
            c.cambio();
            ADD_FAILURE() << c.nombre << ": aceptado";
        } catch (const ErrorUsuario& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje) << c.nombre;
        }
    }
    // The supervisor keeps every privilege whatever is asked.
    p.FijarPrivilegios("sa", {1});
    EXPECT_EQ(p.Privilegios("sa"), rango(1, 51));
    p.EliminarUsuario("Ana");
    EXPECT_EQ(p.Usuarios(), QStringList{"sa"});
}

TEST(Seguridad, UnaTablaVaciaCreaAlSupervisorQueDebeCambiarSuContrasena)
{
    // Declared before the database and Seguridad, so the initial password is set when the empty
    // table is first read and is removed only after both are gone.
    EntornoSupervisor entorno("inicial-sa");
    prueba::BaseDatosPrueba bd;
    Seguridad s(bd.con());

    // A wrong password still creates the template, and is refused.
    Identificacion r = s.Identificar("sa", "otra");
    EXPECT_FALSE(r.aceptado());
    EXPECT_TRUE(r.plantillaNueva);
    EXPECT_TRUE(r.mensaje.endsWith(OtraClave));
    EXPECT_EQ(filasPerfiles(bd.con()), 1);
    const QVariant guardada = datosGuardados(bd.con());
    EXPECT_TRUE(guardada.toByteArray().startsWith("PELN-SEGURIDAD 1\n"));

    // The right initial password only yields CambioObligatorio: no user is logged on, and the
    // stored bytes stay the same until a new password is saved.
    r = s.Identificar("SA", "inicial-sa");
    EXPECT_EQ(r.resultado, ResultadoIdentificacion::CambioObligatorio);
    EXPECT_FALSE(r.plantillaNueva);
    EXPECT_FALSE(s.HayUsuario()); // not before the new password is stored
    EXPECT_EQ(datosGuardados(bd.con()), guardada);

    const struct {
        const char* nueva;
        QString mensaje;
    } objeciones[]
        = {{"", "La contraseña no puede estar vacía."}, {"corta", "La contraseña debe tener al menos 8 caracteres."},
            {"inicial-sa", "La contraseña nueva debe ser distinta de la anterior."}};
    for (const auto& o : objeciones) {
        try {
            // The new password must be non-empty, have at least 8 characters and differ from the
            // current one; each refusal throws ErrorUsuario with its own text.
            s.CambiarContrasena("sa", "inicial-sa", o.nueva);
            ADD_FAILURE() << o.nueva;
        } catch (const ErrorUsuario& e) {
            EXPECT_EQ(e.mensaje(), o.mensaje);
        }
    }
    EXPECT_THROW(s.CambiarContrasena("sa", "equivocada", "nueva-clave-sa"), ErrorUsuario);
    EXPECT_EQ(datosGuardados(bd.con()), guardada);

    s.CambiarContrasena("sa", "inicial-sa", "nueva-clave-sa");
    EXPECT_EQ(s.UsuarioActual(), QStringLiteral("sa"));
    EXPECT_EQ(s.Privilegios(), rango(1, 51));

    // A second Seguridad on the same connection reads the template back from the table. This shows
    // that the new hash was stored and that the initial password no longer works.
    Seguridad otra(bd.con());
    EXPECT_EQ(otra.Identificar("sa", "inicial-sa").resultado, ResultadoIdentificacion::Rechazado);
    r = otra.Identificar("sa", "nueva-clave-sa");
    EXPECT_EQ(r.resultado, ResultadoIdentificacion::Identificado);
    EXPECT_EQ(r.mensaje, Exito);
}

TEST(Seguridad, IdentificacionContraLaPlantillaGuardada)
{
    prueba::BaseDatosPrueba bd;
    PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor("inicial-sa");
    p.AgregarUsuario("ana", "clave-de-ana", {1, 2, 45});
    // Passing false lets these users log on directly, while the supervisor, left as ConSupervisor
    // made it, still gets CambioObligatorio.
    p.FijarContrasena("ana", "clave-de-ana", false);
    p.AgregarUsuario("o'neil", "clave-de-o'neil", {3});
    p.FijarContrasena("o'neil", "clave-de-o'neil", false);
    Seguridad s(bd.con());
    s.Guardar(p);
    const QVariant guardada = datosGuardados(bd.con());

    struct Caso {
        const char* usuario;
        const char* contrasena;
        ResultadoIdentificacion resultado;
        QString mensaje;
        QSet<int> privilegios;
    };
    const Caso casos[] = {
        {"ana", "clave-de-ana", ResultadoIdentificacion::Identificado, Exito, {1, 2, 45}},
        {"ANA", "clave-de-ana", ResultadoIdentificacion::Identificado, Exito, {1, 2, 45}},
        {"ana", "Clave-de-ana", ResultadoIdentificacion::Rechazado, OtraClave, {}},
        {"ana", "", ResultadoIdentificacion::Rechazado, OtraClave, {}},
        {"luis", "clave-de-ana", ResultadoIdentificacion::Rechazado, NoExiste, {}},
        {"", "", ResultadoIdentificacion::Rechazado, NoExiste, {}},
        {"o'neil", "clave-de-o'neil", ResultadoIdentificacion::Identificado, Exito, {3}},
        {"sa", "inicial-sa", ResultadoIdentificacion::CambioObligatorio, Exito, {}},
    };
    for (const Caso& c : casos) {
        // A fresh Seguridad per case, so no logged-on user carries over. CambioObligatorio comes
        // with the success text yet grants no privileges and no current user.
        Seguridad t(bd.con());
        const Identificacion r = t.Identificar(c.usuario, c.contrasena);
        EXPECT_EQ(r.resultado, c.resultado) << c.usuario;
        EXPECT_EQ(r.mensaje, c.mensaje) << c.usuario;
        EXPECT_EQ(t.Privilegios(), c.privilegios) << c.usuario;
        EXPECT_EQ(t.HayUsuario(), c.resultado == ResultadoIdentificacion::Identificado) << c.usuario;
    }
    // A refused change of user keeps the user who was logged on.
    ASSERT_TRUE(s.Identificar("ana", "clave-de-ana").aceptado());
    EXPECT_FALSE(s.Identificar("o'neil", "mala").aceptado());
    EXPECT_EQ(s.UsuarioActual(), QStringLiteral("ana"));
    EXPECT_TRUE(s.TienePrivilegio(45));
    EXPECT_FALSE(s.TienePrivilegio(3));
    EXPECT_EQ(datosGuardados(bd.con()), guardada);
}

TEST(Seguridad, PlantillaIlegibleNoDejaIngresarNiSeSobrescribe)
{
    EntornoSupervisor entorno("inicial-sa");
    struct Caso {
        const char* nombre;
        QVariant datos;
        QString mensaje;
    };
    // A null blob has its own message, while damaged or foreign bytes get the common access
    // message. Neither the supervisor nor another name gets in, and the row is not replaced by a
    // fresh template even though the initial password is set. The explicit length keeps the
    // leading zero byte, which the plain constructor would stop at.
    const Caso casos[] = {
        {"datos nulos", QVariant(QMetaType::fromType<QByteArray>()),
            "El modelo de seguridad está vacío. No es posible ingresar; contacte a su Administrador."},
        {"dañada", QByteArray("PELN-SEGURIDAD 1\n{\"usuarios\":[{"), Seguridad::MensajeSinAcceso()},
        {"ajena", QByteArray("\x00\x01plantilla de otro paquete", 27), Seguridad::MensajeSinAcceso()},
    };
    for (const Caso& c : casos) {
        prueba::BaseDatosPrueba bd;
        guardarBlob(bd.con(), c.datos);
        Seguridad s(bd.con());
        for (const char* usuario : {"sa", "Security"}) {
            const Identificacion r = s.Identificar(usuario, "inicial-sa");
            EXPECT_FALSE(r.aceptado()) << c.nombre;
            EXPECT_EQ(r.mensaje, c.mensaje) << c.nombre;
        }
        EXPECT_EQ(filasPerfiles(bd.con()), 1) << c.nombre;
        EXPECT_EQ(datosGuardados(bd.con()).toByteArray(), c.datos.toByteArray()) << c.nombre;
        // QByteArray equality treats a null array and an empty one as equal, so nullness is
        // checked on its own.
        EXPECT_EQ(datosGuardados(bd.con()).isNull(), c.datos.isNull()) << c.nombre;
    }
}

TEST(Seguridad, SinTablaDePerfilesSeRechazaConElMensajeDeAcceso)
{
    prueba::BaseDatosPrueba bd;
    // Without the Perfiles table, Identificar returns a refusal with the access message instead of
    // letting an exception out.
    Consulta::Ejecutar(bd.con(), QStringLiteral("DROP TABLE Perfiles"));
    Seguridad s(bd.con());
    const Identificacion r = s.Identificar("sa", "sa");
    EXPECT_FALSE(r.aceptado());
    EXPECT_EQ(r.mensaje, Seguridad::MensajeSinAcceso());
}

TEST(Seguridad, GuardarReescribeLaPrimeraFila)
{
    prueba::BaseDatosPrueba bd;
    Seguridad s(bd.con());
    PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor("inicial-sa");
    s.Guardar(p);
    p.AgregarUsuario("ana", "clave-de-ana", {7});
    s.Guardar(p);
    EXPECT_EQ(filasPerfiles(bd.con()), 1);
    // Two saves leave a single row, and Cargar returns the later content.
    EXPECT_EQ(s.Cargar().Usuarios(), (QStringList{"sa", "ana"}));
}

// On PostgreSQL the ordinary role reads the template and writes the model's
// tables; only the administrator role writes the template.
TEST(Seguridad, EnPostgresSoloElAdministradorEscribeLaPlantilla)
{
    if (!prueba::EnPostgres())
        GTEST_SKIP() << "solo en PostgreSQL";
    prueba::BaseDatosPrueba bd;
    Seguridad s(bd.con());
    PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor("inicial-sa");
    s.Guardar(p);
    // Switches the session role for the block and resets it in the destructor, so each block's end
    // returns the connection to its login role.
    struct Rol {
        Conexion& con;
        Rol(Conexion& c, const char* rol)
            : con(c)
        {
            Consulta::Ejecutar(con, QStringLiteral("SET ROLE ") + QString::fromLatin1(rol));
        }
        ~Rol() { Consulta::Ejecutar(con, QStringLiteral("RESET ROLE")); }
    };
    p.AgregarUsuario("ana", "clave-de-ana", {7});
    {
        Rol r(bd.con(), "peln_usuario");
        try {
            s.Guardar(p);
            ADD_FAILURE() << "el rol ordinario escribió la plantilla";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.mensaje().startsWith("Solo el administrador")) << e.texto().toStdString();
        }
        // The refused save left the template as it was, while this role may still update a model
        // table such as Escenarios.
        EXPECT_EQ(s.Cargar().Usuarios(), QStringList{"sa"});
        Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE Escenarios SET Nombre = Nombre"));
    }
    {
        Rol r(bd.con(), "peln_administrador");
        s.Guardar(p);
    }
    EXPECT_EQ(s.Cargar().Usuarios(), (QStringList{"sa", "ana"}));
}

TEST(Seguridad, LaContrasenaInicialEsUnAjusteProtegido)
{
    qunsetenv("PELN_SA_PASSWORD");
    prueba::BaseDatosPrueba bd;
    const QString ruta = bd.carpeta() + QStringLiteral("/sa");
    qputenv("PELN_SA_PASSWORD_FILE", ruta.toUtf8());
    EXPECT_EQ(Seguridad::ContrasenaInicialSupervisor(), QStringLiteral("sa")); // no file: the default

    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("desde-archivo\n");
    f.close();
    // Owner-only permissions make the file acceptable, and its content is returned without the
    // trailing newline.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Seguridad::ContrasenaInicialSupervisor(), QStringLiteral("desde-archivo"));

    // Once others may read the file, ContrasenaInicialSupervisor throws ErrorUsuario.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(Seguridad::ContrasenaInicialSupervisor(), ErrorUsuario);
    // An unreadable setting refuses the logon and creates nothing.
    Seguridad s(bd.con());
    EXPECT_FALSE(s.Identificar("sa", "desde-archivo").aceptado());
    EXPECT_EQ(filasPerfiles(bd.con()), 0);
    qunsetenv("PELN_SA_PASSWORD_FILE");
}
