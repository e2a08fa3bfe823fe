#pragma once
// The security store: users, password hashes and privileges, kept as one
// template in Perfiles (row id 1, blob Data) in our own versioned format, and
// the logon check against it. Passwords are only ever held as Argon2id hashes.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace peln {

class Conexion;

inline constexpr int PrivilegioMinimo = 1;
inline constexpr int PrivilegioMaximo = 51;
// The supervisor the store creates on an empty table; always holds every privilege.
inline constexpr char NombreSupervisor[] = "sa";
// User names are stored in 10-character columns (Preferencias, Proyectos).
inline constexpr int LargoMaximoUsuario = 10;

struct UsuarioSeguridad {
    QString nombre;
    QByteArray hash; // crypto_pwhash_str text
    QSet<int> privilegios;
    bool debeCambiar = false; // the next logon must set a new password
};

class PlantillaSeguridad {
public:
    // Parses a stored template; a damaged or foreign one throws ErrorUsuario.
    static PlantillaSeguridad Leer(const QByteArray& datos);
    QByteArray Escribir() const;

    // A template with the supervisor alone, who must change this password at first logon.
    static PlantillaSeguridad ConSupervisor(const QString& contrasenaInicial);

    QStringList Usuarios() const;
    // Case-insensitive, as user names are in the database.
    const UsuarioSeguridad* Buscar(const QString& nombre) const;
    bool Existe(const QString& nombre) const { return Buscar(nombre) != nullptr; }
    static bool EsSupervisor(const QString& nombre);

    // The UserExistInTemplateStream question: does the user exist, and does the password match?
    bool UsuarioExiste(const QString& nombre, const QString& contrasena, bool& coincide) const;

    // Each throws ErrorUsuario with a Spanish message when the change is refused.
    void AgregarUsuario(const QString& nombre, const QString& contrasena, const QSet<int>& privilegios);
    void EliminarUsuario(const QString& nombre);
    void FijarContrasena(const QString& nombre, const QString& contrasena, bool debeCambiar);
    void FijarPrivilegios(const QString& nombre, const QSet<int>& privilegios);
    QSet<int> Privilegios(const QString& nombre) const;

private:
    UsuarioSeguridad* buscar(const QString& nombre);
    std::vector<UsuarioSeguridad> m_usuarios;
};

// Hash and check of one password (libsodium crypto_pwhash_str, Argon2id).
QByteArray HashContrasena(const QString& contrasena);
bool VerificarContrasena(const QByteArray& hash, const QString& contrasena);
// Whether a stored hash is Argon2id with costs no higher than the ones HashContrasena uses.
bool CostoHashAceptable(const QByteArray& hash);
// The password rule in words, as the dialog that asks for a new password states it.
QString ReglaContrasena();
// Why a new password is refused, or an empty text when it is acceptable.
QString ObjecionContrasenaNueva(const QString& nueva, const QString& anterior);

enum class ResultadoIdentificacion {
    Identificado, // user and password match
    CambioObligatorio, // they match, and a new password must be set before going on
    Rechazado,
};

struct Identificacion {
    ResultadoIdentificacion resultado = ResultadoIdentificacion::Rechazado;
    QString mensaje; // the text for the user
    bool plantillaNueva = false; // the supervisor template was created by this logon
    bool aceptado() const { return resultado != ResultadoIdentificacion::Rechazado; }
};

class Seguridad {
public:
    explicit Seguridad(Conexion& con);

    // Reads the template and checks the user and password. On an empty Perfiles
    // table it first stores the supervisor template. Never throws for a refusal:
    // the result carries the message. UsuarioActual changes only on Identificado.
    Identificacion Identificar(const QString& usuario, const QString& contrasena);

    // The stored template. Throws ErrorUsuario with the access message when it is
    // missing, unreadable, damaged or foreign.
    PlantillaSeguridad Cargar() const;
    // Stores the template as row id 1, appending the row when the table is empty.
    void Guardar(const PlantillaSeguridad& plantilla);

    // The forced change of a first logon: checks the current password again and,
    // once the new one is stored, makes that user the current one.
    void CambiarContrasena(const QString& usuario, const QString& actual, const QString& nueva);

    const QString& UsuarioActual() const { return m_usuario; }
    bool HayUsuario() const { return !m_usuario.isEmpty(); }
    bool TienePrivilegio(int numero) const { return m_privilegios.contains(numero); }
    const QSet<int>& Privilegios() const { return m_privilegios; }
    // Re-reads the current user's privileges after the privileges window saved.
    void RecargarPrivilegios();

    // The initial supervisor password, an installation setting: environment
    // PELN_SA_PASSWORD, or the owner-only file named by PELN_SA_PASSWORD_FILE
    // (default ~/.config/VTQ/peln-sa-password); "sa" when neither is set.
    static QString ContrasenaInicialSupervisor();

    static QString MensajeSinAcceso();

private:
    std::optional<QByteArray> leerDatos(bool& hayFila) const;

    Conexion& m_con;
    QString m_usuario;
    QSet<int> m_privilegios;
};

} // namespace peln
