/*
 * Keeps users, Argon2id password hashes and privilege sets as one template in the first row of
 * Perfiles, and checks logons against it. PlantillaSeguridad holds the users in memory: Leer
 * parses and validates the stored bytes (a header line, then compact JSON), Escribir writes them
 * back in the same form, and the mutators validate names, privileges and passwords before changing
 * the list. Seguridad reads the row through leerDatos, creates and stores a supervisor-only
 * template when the table has no row, and on a successful logon records the user and privileges
 * that TienePrivilegio and RecargarPrivilegios later use. Every hash and verify first runs
 * iniciarSodium.
 */
#include "Seguridad.h"

#include "Consulta.h"
#include "Error.h"
#include "Transaccion.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <sodium.h>

namespace peln {

namespace {

// First line of every template; the number after it is the format version.
const QByteArray Cabecera = QByteArrayLiteral("PELN-SEGURIDAD ");
// Leer accepts versions 1 up to this one, and Escribir always writes this one.
constexpr int VersionFormato = 1;
// ObjecionContrasenaNueva and ReglaContrasena share this value, so the rule a dialog states and
// the check it runs agree; length counts QString units.
constexpr int LargoMinimoContrasena = 8;

void iniciarSodium()
{
    // The function-local static runs sodium_init once per process; a failure is remembered, so
    // every later call throws again without retrying.
    static const bool listo = sodium_init() >= 0;
    if (!listo)
        throw ErrorUsuario(QStringLiteral("No se pudo iniciar la biblioteca criptográfica."));
}

// Built fresh on each call, holding every number from PrivilegioMinimo to PrivilegioMaximo
// inclusive.
QSet<int> todosLosPrivilegios()
{
    QSet<int> s;
    for (int i = PrivilegioMinimo; i <= PrivilegioMaximo; ++i)
        s.insert(i);
    return s;
}

// The user sees only the generic access message; the specific reason travels as the detail.
[[noreturn]] void plantillaDanada(const QString& detalle)
{
    throw ErrorUsuario(Seguridad::MensajeSinAcceso(), detalle);
}

// Returns the trimmed name, with its length measured after trimming. Leer compares this result
// with the stored name, so a stored name with surrounding blanks counts as damage.
QString validarNombre(const QString& nombre)
{
    const QString n = nombre.trimmed();
    if (n.isEmpty())
        throw ErrorUsuario(QStringLiteral("Debe indicar el nombre del usuario."));
    if (n.size() > LargoMaximoUsuario)
        throw ErrorUsuario(
            QStringLiteral("El nombre del usuario no puede tener más de %1 caracteres.").arg(LargoMaximoUsuario));
    for (const QChar c : n)
        if (c.category() == QChar::Other_Control)
            throw ErrorUsuario(QStringLiteral("El nombre del usuario tiene caracteres no válidos."));
    return n;
}

// An empty set passes. Leer stores -1 for any non-integer JSON entry, so such entries fail here
// too.
void validarPrivilegios(const QSet<int>& privilegios)
{
    for (const int p : privilegios)
        if (p < PrivilegioMinimo || p > PrivilegioMaximo)
            throw ErrorUsuario(QStringLiteral("El privilegio %1 no existe.").arg(p));
}

} // namespace

// Splitting on '$' yields an empty first part because of the leading '$', hence six parts with the
// first empty. Memory is given in KiB, so it is compared with the byte limit divided by 1024;
// passes may not exceed the interactive limit and lanes must be exactly 1. Another algorithm, a
// missing or non-numeric cost, or an extra field all give false.
bool CostoHashAceptable(const QByteArray& hash)
{
    // "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$salt$hash"
    const QList<QByteArray> partes = hash.split('$');
    if (partes.size() != 6 || !partes[0].isEmpty() || partes[1] != "argon2id" || partes[2] != "v=19")
        return false;
    const QList<QByteArray> costos = partes[3].split(',');
    if (costos.size() != 3 || !costos[0].startsWith("m=") || !costos[1].startsWith("t=") || !costos[2].startsWith("p="))
        return false;
    bool okM = false, okT = false, okP = false;
    const qulonglong m = costos[0].mid(2).toULongLong(&okM);
    const qulonglong t = costos[1].mid(2).toULongLong(&okT);
    const qulonglong p = costos[2].mid(2).toULongLong(&okP);
    return okM && okT && okP && m >= 1 && m <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 && t >= 1
        && t <= crypto_pwhash_OPSLIMIT_INTERACTIVE && p == 1;
}

// crypto_pwhash_str_alg picks a random salt, so the same password gives a different text on each
// call; the result is NUL-terminated within STRBYTES, which is where the QByteArray copy stops.
QByteArray HashContrasena(const QString& contrasena)
{
    iniciarSodium();
    const QByteArray clave = contrasena.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, clave.constData(), static_cast<unsigned long long>(clave.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw ErrorUsuario(QStringLiteral("No hay memoria suficiente para proteger la contraseña."));
    return QByteArray(hash);
}

// The cost check comes before the verify, so a hash demanding more memory or passes than
// HashContrasena uses is refused at once instead of being computed; a malformed hash also gives
// false rather than throwing.
bool VerificarContrasena(const QByteArray& hash, const QString& contrasena)
{
    iniciarSodium();
    if (!CostoHashAceptable(hash))
        return false;
    const QByteArray clave = contrasena.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), clave.constData(), static_cast<unsigned long long>(clave.size()))
        == 0;
}

QString ReglaContrasena()
{
    return QStringLiteral("La contraseña debe tener al menos %1 caracteres y ser distinta de la anterior.")
        .arg(LargoMinimoContrasena);
}

// The first failing check wins: empty, too short, then equal to the previous one (case-sensitive).
// AgregarUsuario and FijarContrasena pass an empty previous password, so only the first two apply
// there.
QString ObjecionContrasenaNueva(const QString& nueva, const QString& anterior)
{
    if (nueva.isEmpty())
        return QStringLiteral("La contraseña no puede estar vacía.");
    if (nueva.size() < LargoMinimoContrasena)
        return QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(LargoMinimoContrasena);
    if (nueva == anterior)
        return QStringLiteral("La contraseña nueva debe ser distinta de la anterior.");
    return {};
}

// ---------------------------------------------------------------- template

PlantillaSeguridad PlantillaSeguridad::Leer(const QByteArray& datos)
{
    const int fin = datos.indexOf('\n');
    if (!datos.startsWith(Cabecera) || fin < 0)
        plantillaDanada(QStringLiteral("La plantilla no tiene el formato de este programa."));
    bool ok = false;
    // The version is the text between the header and the first newline: "PELN-SEGURIDAD 1\n{...}"
    // gives 1, while a blank or empty version fails toInt.
    const int version = datos.mid(Cabecera.size(), fin - Cabecera.size()).toInt(&ok);
    if (!ok || version < 1)
        plantillaDanada(QStringLiteral("La plantilla no tiene el formato de este programa."));
    if (version > VersionFormato)
        plantillaDanada(QStringLiteral("La plantilla fue escrita por una versión más nueva del programa."));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(datos.mid(fin + 1), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(u"usuarios").isArray())
        plantillaDanada(QStringLiteral("La plantilla está dañada."));

    PlantillaSeguridad p;
    // An entry that is not an object reads as an empty object, whose empty name then fails
    // validarNombre.
    for (const QJsonValue& v : doc.object().value(u"usuarios").toArray()) {
        const QJsonObject o = v.toObject();
        UsuarioSeguridad u;
        u.nombre = o.value(u"nombre").toString();
        u.hash = o.value(u"hash").toString().toLatin1();
        u.debeCambiar = o.value(u"cambiar").toBool();
        // toInt(-1) turns any non-integer entry into -1, which validarPrivilegios rejects.
        for (const QJsonValue& n : o.value(u"privilegios").toArray())
            u.privilegios.insert(n.toInt(-1));
        // Any validation failure is turned into the same damaged-template error, so no validation
        // message reaches the user.
        try {
            if (validarNombre(u.nombre) != u.nombre)
                throw ErrorUsuario(QString());
            validarPrivilegios(u.privilegios);
        } catch (const ErrorUsuario&) {
            plantillaDanada(QStringLiteral("La plantilla está dañada."));
        }
        // Existe compares without case, so "Ana" and "ana" in one template count as damage.
        if (!u.hash.startsWith("$argon2id$") || p.Existe(u.nombre))
            plantillaDanada(QStringLiteral("La plantilla está dañada."));
        // A crafted cost would make every logon hang.
        if (!CostoHashAceptable(u.hash))
            plantillaDanada(
                QStringLiteral("La plantilla tiene contraseñas protegidas con un costo distinto del que usa "
                               "este programa."));
        // The supervisor's stored privileges are ignored and replaced by the full set on every
        // read.
        if (EsSupervisor(u.nombre))
            u.privilegios = todosLosPrivilegios();
        p.m_usuarios.push_back(std::move(u));
    }
    return p;
}

// Privileges are sorted so the same set always gives the same bytes; the result is exactly what
// Leer reads back.
QByteArray PlantillaSeguridad::Escribir() const
{
    QJsonArray usuarios;
    for (const UsuarioSeguridad& u : m_usuarios) {
        QList<int> lista(u.privilegios.begin(), u.privilegios.end());
        std::sort(lista.begin(), lista.end());
        QJsonArray privilegios;
        for (const int p : lista)
            privilegios.append(p);
        usuarios.append(
            QJsonObject{{QStringLiteral("nombre"), u.nombre}, {QStringLiteral("hash"), QString::fromLatin1(u.hash)},
                {QStringLiteral("privilegios"), privilegios}, {QStringLiteral("cambiar"), u.debeCambiar}});
    }
    return Cabecera + QByteArray::number(VersionFormato) + '\n'
        + QJsonDocument(QJsonObject{{QStringLiteral("usuarios"), usuarios}}).toJson(QJsonDocument::Compact);
}

// debeCambiar is true, so the first logon with the initial password must set a new one.
PlantillaSeguridad PlantillaSeguridad::ConSupervisor(const QString& contrasenaInicial)
{
    PlantillaSeguridad p;
    p.m_usuarios.push_back(UsuarioSeguridad{
        QString::fromLatin1(NombreSupervisor), HashContrasena(contrasenaInicial), todosLosPrivilegios(), true});
    return p;
}

QStringList PlantillaSeguridad::Usuarios() const
{
    QStringList l;
    for (const UsuarioSeguridad& u : m_usuarios)
        l << u.nombre;
    return l;
}

// Only the query is trimmed; stored names are already trimmed by Leer and AgregarUsuario. The
// returned pointer points into m_usuarios, so adding or removing a user can invalidate it.
const UsuarioSeguridad* PlantillaSeguridad::Buscar(const QString& nombre) const
{
    const QString n = nombre.trimmed();
    for (const UsuarioSeguridad& u : m_usuarios)
        if (u.nombre.compare(n, Qt::CaseInsensitive) == 0)
            return &u;
    return nullptr;
}

UsuarioSeguridad* PlantillaSeguridad::buscar(const QString& nombre)
{
    // Reuses the const search; the object is non-const here, so writing through the result is
    // valid.
    return const_cast<UsuarioSeguridad*>(std::as_const(*this).Buscar(nombre));
}

bool PlantillaSeguridad::EsSupervisor(const QString& nombre)
{
    return nombre.trimmed().compare(QLatin1String(NombreSupervisor), Qt::CaseInsensitive) == 0;
}

// The hash is checked only when the user exists, so coincide is false for an unknown user; the
// return value tells an unknown user apart from a wrong password.
bool PlantillaSeguridad::UsuarioExiste(const QString& nombre, const QString& contrasena, bool& coincide) const
{
    const UsuarioSeguridad* u = Buscar(nombre);
    coincide = u != nullptr && VerificarContrasena(u->hash, contrasena);
    return u != nullptr;
}

// Checks run in order (name, duplicate, privileges, password) and the hash is computed last; a
// name matching the supervisor in any case gets the full set.
void PlantillaSeguridad::AgregarUsuario(const QString& nombre, const QString& contrasena, const QSet<int>& privilegios)
{
    const QString n = validarNombre(nombre);
    if (Existe(n))
        throw ErrorUsuario(QStringLiteral("El usuario %1 ya existe.").arg(n));
    validarPrivilegios(privilegios);
    const QString objecion = ObjecionContrasenaNueva(contrasena, QString());
    if (!objecion.isEmpty())
        throw ErrorUsuario(objecion);
    // A password set by an administrator is changed by its owner at the first logon.
    m_usuarios.push_back(
        UsuarioSeguridad{n, HashContrasena(contrasena), EsSupervisor(n) ? todosLosPrivilegios() : privilegios, true});
}

void PlantillaSeguridad::EliminarUsuario(const QString& nombre)
{
    // The supervisor check comes before the search, so "SA" or " sa " is refused even though the
    // user exists.
    if (EsSupervisor(nombre))
        throw ErrorUsuario(
            QStringLiteral("No se puede eliminar al supervisor %1.").arg(QLatin1String(NombreSupervisor)));
    const auto it = std::find_if(m_usuarios.begin(), m_usuarios.end(),
        [&](const UsuarioSeguridad& u) { return u.nombre.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0; });
    if (it == m_usuarios.end())
        throw ErrorUsuario(QStringLiteral("El usuario %1 no existe.").arg(nombre));
    m_usuarios.erase(it);
}

void PlantillaSeguridad::FijarContrasena(const QString& nombre, const QString& contrasena, bool debeCambiar)
{
    UsuarioSeguridad* u = buscar(nombre);
    if (!u)
        throw ErrorUsuario(QStringLiteral("El usuario %1 no existe.").arg(nombre));
    // With an empty previous password, an administrator may set the same password again.
    const QString objecion = ObjecionContrasenaNueva(contrasena, QString());
    if (!objecion.isEmpty())
        throw ErrorUsuario(objecion);
    u->hash = HashContrasena(contrasena);
    u->debeCambiar = debeCambiar;
}

void PlantillaSeguridad::FijarPrivilegios(const QString& nombre, const QSet<int>& privilegios)
{
    UsuarioSeguridad* u = buscar(nombre);
    if (!u)
        throw ErrorUsuario(QStringLiteral("El usuario %1 no existe.").arg(nombre));
    validarPrivilegios(privilegios);
    // The supervisor keeps every privilege, so nobody can lock the store out.
    u->privilegios = EsSupervisor(nombre) ? todosLosPrivilegios() : privilegios;
}

// An unknown user gives an empty set, so TienePrivilegio answers false for every number.
QSet<int> PlantillaSeguridad::Privilegios(const QString& nombre) const
{
    const UsuarioSeguridad* u = Buscar(nombre);
    return u ? u->privilegios : QSet<int>();
}

// ---------------------------------------------------------------- store

Seguridad::Seguridad(Conexion& con)
    : m_con(con)
{
}

QString Seguridad::MensajeSinAcceso()
{
    return QStringLiteral(
        "No se puede acceder a la plantilla de seguridad/El usuario puede tener permisos insuficientes");
}

QString Seguridad::ContrasenaInicialSupervisor()
{
    // Precedence: the environment text, then the file named by the environment or the default
    // path, then the supervisor's own name when that file is absent.
    const QByteArray env = qgetenv("PELN_SA_PASSWORD");
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    QString ruta = QString::fromUtf8(qgetenv("PELN_SA_PASSWORD_FILE"));
    if (ruta.isEmpty())
        ruta = QDir::homePath() + QStringLiteral("/.config/VTQ/peln-sa-password");
    QFile f(ruta);
    if (!f.exists())
        return QString::fromLatin1(NombreSupervisor);
    const auto otros
        = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Any read or write bit for group or others refuses the file, as does a failed open; only the
    // first line is used, trimmed.
    if ((f.permissions() & otros) || !f.open(QIODevice::ReadOnly))
        throw ErrorUsuario(QStringLiteral(
            "El archivo de la contraseña inicial del supervisor \"%1\" debe ser legible solo por su dueño.")
                               .arg(ruta));
    return QString::fromUtf8(f.readLine()).trimmed();
}

// hayFila tells an empty table (false) from a first row whose Data is NULL (true, with nullopt
// returned).
std::optional<QByteArray> Seguridad::leerDatos(bool& hayFila) const
{
    Consulta q(m_con);
    // The template is the first row (R4: by key).
    q.Add(QStringLiteral("SELECT Data FROM Perfiles ORDER BY id"));
    q.Open();
    hayFila = q.Next();
    if (!hayFila || q.Value(0).isNull())
        return std::nullopt;
    return q.Value(0).toByteArray();
}

// Database errors become the access message with their detail kept; a missing row or NULL Data
// throws the same message without detail.
PlantillaSeguridad Seguridad::Cargar() const
{
    bool hayFila = false;
    std::optional<QByteArray> datos;
    try {
        datos = leerDatos(hayFila);
    } catch (const ErrorUsuario& e) {
        throw ErrorUsuario(MensajeSinAcceso(), e.detalle());
    }
    if (!datos)
        throw ErrorUsuario(MensajeSinAcceso());
    return PlantillaSeguridad::Leer(*datos);
}

void Seguridad::Guardar(const PlantillaSeguridad& plantilla)
{
    // Serialized before the transaction starts; Commit is reached only when the insert or update
    // succeeded.
    const QByteArray datos = plantilla.Escribir();
    Transaccion t(m_con);
    const QVariant primera = Consulta::Valor(m_con, QStringLiteral("SELECT MIN(id) FROM Perfiles"));
    try {
        // MIN(id) NULL means no row, so row 1 is inserted; otherwise the lowest id, the row
        // leerDatos reads first, is overwritten.
        if (primera.isNull())
            Consulta::Ejecutar(m_con, QStringLiteral("INSERT INTO Perfiles (id, Data) VALUES (1, :d)"),
                {{QStringLiteral("d"), datos}});
        else
            Consulta::Ejecutar(m_con, QStringLiteral("UPDATE Perfiles SET Data = :d WHERE id = :id"),
                {{QStringLiteral("d"), datos}, {QStringLiteral("id"), primera}});
    } catch (const ErrorUsuario& e) {
        // PostgreSQL: only the administrator role writes the template.
        if (e.causa() == CausaError::SinPermiso)
            throw ErrorUsuario(QStringLiteral("Solo el administrador de la base de datos (rol peln_administrador) "
                                              "puede cambiar los usuarios y los privilegios."),
                e.detalle(), e.causa());
        // Errors of any other cause propagate unchanged.
        throw;
    }
    t.Commit();
}

// Any read or parse failure returns Rechazado with the generic access message. On an empty table
// the new-template notice is prefixed to every later message, whether the logon then succeeds or
// not.
Identificacion Seguridad::Identificar(const QString& usuario, const QString& contrasena)
{
    Identificacion r;
    bool hayFila = false;
    std::optional<QByteArray> datos;
    try {
        datos = leerDatos(hayFila);
    } catch (const ErrorUsuario&) {
        r.mensaje = MensajeSinAcceso();
        return r;
    }

    PlantillaSeguridad plantilla;
    QString aviso;
    if (!hayFila) {
        try {
            // ContrasenaInicialSupervisor can throw for a file others can read, and Guardar for a
            // missing write permission; either message is returned as the refusal.
            plantilla = PlantillaSeguridad::ConSupervisor(ContrasenaInicialSupervisor());
            Guardar(plantilla);
        } catch (const ErrorUsuario& e) {
            r.mensaje = e.mensaje();
            return r;
        }
        r.plantillaNueva = true;
        aviso = QStringLiteral("El modelo de seguridad está vacío y se ha generado automáticamente con un único "
                               "usuario, el administrador %1, que deberá cambiar su contraseña al ingresar.\n")
                    .arg(QLatin1String(NombreSupervisor));
    } else if (!datos) {
        // No built-in account opens an empty template; only an administrator can repair it.
        r.mensaje = QStringLiteral("El modelo de seguridad está vacío. No es posible ingresar; contacte a su "
                                   "Administrador.");
        return r;
    } else {
        try {
            plantilla = PlantillaSeguridad::Leer(*datos);
        } catch (const ErrorUsuario&) {
            r.mensaje = MensajeSinAcceso();
            return r;
        }
    }

    bool coincide = false;
    if (!plantilla.UsuarioExiste(usuario, contrasena, coincide)) {
        r.mensaje = aviso
            + QStringLiteral("Advertencia: El usuario no existe en el modelo de seguridad. Sí tiene alguna duda, "
                             "contacte su Administrador.");
        return r;
    }
    if (!coincide) {
        r.mensaje = aviso + QStringLiteral("Advertencia: Password en el modelo de seguridad, difiere al ingresado.");
        return r;
    }
    const UsuarioSeguridad* u = plantilla.Buscar(usuario);
    // CambioObligatorio still counts as aceptado(), so callers must check resultado to force the
    // change.
    r.resultado = u->debeCambiar ? ResultadoIdentificacion::CambioObligatorio : ResultadoIdentificacion::Identificado;
    // A pending forced change keeps the previous user until CambiarContrasena succeeds.
    if (!u->debeCambiar) {
        m_usuario = u->nombre;
        m_privilegios = u->privilegios;
    }
    r.mensaje = aviso + QStringLiteral("Satisfactoriamente Identificado ante el Sistema.");
    return r;
}

void Seguridad::CambiarContrasena(const QString& usuario, const QString& actual, const QString& nueva)
{
    // Reloads from the store instead of reusing the template read during the logon, so changes
    // saved in between are seen.
    PlantillaSeguridad p = Cargar();
    bool coincide = false;
    if (!p.UsuarioExiste(usuario, actual, coincide) || !coincide)
        throw ErrorUsuario(QStringLiteral("Advertencia: Password en el modelo de seguridad, difiere al ingresado."));
    // FijarContrasena checks only emptiness and length, so reuse of the current password is
    // refused here.
    const QString objecion = ObjecionContrasenaNueva(nueva, actual);
    if (!objecion.isEmpty())
        throw ErrorUsuario(objecion);
    p.FijarContrasena(usuario, nueva, false);
    Guardar(p);
    // Takes the stored spelling of the name, not the casing the user typed.
    m_usuario = p.Buscar(usuario)->nombre;
    m_privilegios = p.Privilegios(usuario);
}

void Seguridad::RecargarPrivilegios()
{
    if (m_usuario.isEmpty())
        return;
    // A user since removed from the template gets an empty set; a failed read throws from Cargar
    // and leaves the previous privileges in place.
    m_privilegios = Cargar().Privilegios(m_usuario);
}

} // namespace peln
