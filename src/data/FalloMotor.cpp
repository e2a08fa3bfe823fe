/*
 * Turns a failure from SQLite, libpq or Qt's QSqlError into one CausaError plus a detail text
 * stripped of any quoted statement, then throws it as an ErrorUsuario worded in Spanish.
 * FalloSqlite and FalloPostgres classify the engine's codes, and FalloQt picks one of them by
 * whether the connection has a SQLite handle. LanzarFallo chooses the message by cause.
 * FalloDeLaFila separates the causes that belong to a row's data from failures of the database
 * itself. ClaveRepetidaDescrita reads a duplicate key's detail back into table, columns and
 * values.
 */
#include "FalloMotor.h"

#include "BloqueoEscenario.h"
#include "Conexion.h"
#include "MotorDirecto.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace peln {

FalloMotor FalloSqlite(sqlite3* db)
{
    FalloMotor f;
    // Without a handle there is no error to read, so the FalloMotor keeps its defaults.
    if (db == nullptr)
        return f;
    const int codigo = sqlite3_extended_errcode(db);
    f.detalle = DetalleSinSentencia(QString::fromUtf8(sqlite3_errmsg(db)));
    // The switch runs on the primary code (the low byte). The extended code then picks a finer
    // cause: BUSY_SNAPSHOT is a stale snapshot, UNIQUE or PRIMARYKEY is a repeated key, and any
    // other constraint code, such as NOT NULL or CHECK, is ReglaDeFila. Codes not listed leave the
    // cause unset.
    switch (codigo & 0xff) {
    case SQLITE_BUSY:
        f.causa = codigo == SQLITE_BUSY_SNAPSHOT ? CausaError::InstantaneaVieja : CausaError::Ocupada;
        break;
    case SQLITE_LOCKED:
        f.causa = CausaError::Ocupada;
        break;
    case SQLITE_CONSTRAINT:
        f.causa = codigo == SQLITE_CONSTRAINT_UNIQUE || codigo == SQLITE_CONSTRAINT_PRIMARYKEY
            ? CausaError::ClaveRepetida
            : CausaError::ReglaDeFila;
        break;
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        f.causa = CausaError::DatoInvalido;
        break;
    case SQLITE_FULL:
        f.causa = CausaError::DiscoLleno;
        break;
    case SQLITE_IOERR:
        f.causa = codigo == SQLITE_IOERR_NOMEM ? CausaError::SinRecursos : CausaError::Disco;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
        f.causa = CausaError::Disco;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        f.causa = CausaError::SinPermiso;
        break;
    case SQLITE_NOMEM:
        f.causa = CausaError::SinRecursos;
        break;
    case SQLITE_INTERRUPT:
        f.causa = CausaError::Cancelada;
        break;
    default:
        break;
    }
    return f;
}

FalloMotor FalloPostgres(const char* sqlstate, const QString& mensaje, bool sinConexion)
{
    FalloMotor f;
    f.detalle = DetalleSinSentencia(mensaje);
    const QByteArray estado(sqlstate ? sqlstate : "");
    const QByteArray clase = estado.left(2);
    // The order of the tests matters: exact states are checked before their class, so 23505 is
    // ClaveRepetida while 23503 falls to ReglaDeFila, and 53100 is DiscoLleno before class 53. A
    // state matched earlier wins even when sinConexion is set. A null state becomes empty, so no
    // test matches it, and only sinConexion can then give a cause.
    if (estado == "23505")
        f.causa = CausaError::ClaveRepetida;
    else if (clase == "23")
        f.causa = CausaError::ReglaDeFila;
    else if (clase == "22")
        f.causa = CausaError::DatoInvalido;
    else if (estado == "55P03" || estado == "40P01")
        f.causa = CausaError::Ocupada;
    else if (estado == "40001")
        f.causa = CausaError::InstantaneaVieja;
    else if (estado == "53100")
        f.causa = CausaError::DiscoLleno;
    else if (clase == "53")
        f.causa = CausaError::SinRecursos;
    else if (estado == "42501" || estado == "25006")
        f.causa = CausaError::SinPermiso;
    else if (clase == "08" || estado == "57P01" || estado == "57P02" || estado == "57P03" || sinConexion)
        f.causa = CausaError::SinConexion;
    else if (estado == "57014")
        f.causa = CausaError::Cancelada;
    else if (clase == "58" || estado == "XX001" || estado == "XX002")
        f.causa = CausaError::Disco;
    return f;
}

FalloMotor FalloPostgres(pg_conn* pg, pg_result* r)
{
    // With a result, this uses its SQLSTATE and its message. Without one, it uses the connection's
    // last message and no state. A connection in CONNECTION_BAD marks the failure as a lost
    // connection.
    return FalloPostgres(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr,
        QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg)),
        pg != nullptr && PQstatus(pg) == CONNECTION_BAD);
}

FalloMotor FalloQt(Conexion& con, const QSqlError& e)
{
    // The code is read from the SQLite handle's last error, not from the QSqlError. The
    // QSqlError's text is used only when the handle gives no known cause.
    if (con.Sqlite() != nullptr) {
        FalloMotor f = FalloSqlite(con.Sqlite());
        // A failure of Qt's own (no statement reached the engine) has no code of the engine's.
        if (f.causa == CausaError::Otra)
            f.detalle = DetalleSinSentencia(e.text());
        return f;
    }
    pg_conn* pg = directo::Postgres(con);
    // The QSqlError's native code is passed as the state. Qt's ConnectionError, or a libpq session
    // in CONNECTION_BAD, also counts as a lost connection.
    return FalloPostgres(e.nativeErrorCode().toUtf8().constData(), e.databaseText(),
        e.type() == QSqlError::ConnectionError || (pg != nullptr && PQstatus(pg) == CONNECTION_BAD));
}

bool FalloDeLaFila(CausaError causa)
{
    // These three causes come from the values of one row, so the other rows can still be stored.
    // Every other cause is the database's own, and insertarPgRechazando rethrows it.
    return causa == CausaError::ClaveRepetida || causa == CausaError::DatoInvalido || causa == CausaError::ReglaDeFila;
}

namespace {

// Why the database itself failed, said whole: the engine's words would add nothing the user can act on.
const char* MensajeDeLaBase(CausaError causa)
{
    switch (causa) {
    case CausaError::DiscoLleno:
        return "No se pudo escribir en la base de datos: el disco donde se guarda está lleno. Libere espacio e "
               "intente de nuevo; no se guardó nada de esta operación.";
    case CausaError::Disco:
        return "No se pudo leer o escribir la base de datos en el disco: el archivo está dañado, el disco falló o el "
               "archivo pasa el tamaño que el sistema le permite. No se guardó nada de esta operación.";
    case CausaError::SinPermiso:
        return "La base de datos no permitió la operación: su usuario no tiene permiso para leer o cambiar estos "
               "datos, o la base de datos solo se puede leer. Pida el permiso a quien administra la base de datos; no "
               "se guardó nada de esta operación.";
    case CausaError::SinConexion:
        return "Se perdió la conexión con el servidor de la base de datos; el servidor deshizo lo que esta operación "
               "había escrito. Revise la red y vuelva a conectarse.";
    case CausaError::SinRecursos:
        return "El servidor de la base de datos se quedó sin memoria o llegó a uno de sus límites; no se guardó nada "
               "de esta operación. Intente de nuevo más tarde.";
    case CausaError::Cancelada:
        return "El servidor de la base de datos canceló la instrucción (pasó su tiempo máximo o la canceló quien lo "
               "administra); no se guardó nada de esta operación.";
    default:
        return nullptr;
    }
}

} // namespace

void LanzarFallo(const FalloMotor& f)
{
    // Causes with a message of their own are thrown without the engine's detail, since that detail
    // gives the user nothing to act on.
    if (const char* propio = MensajeDeLaBase(f.causa))
        throw ErrorUsuario(QString::fromUtf8(propio), QString(), f.causa);
    switch (f.causa) {
    case CausaError::Ocupada:
        // The Spanish text says all there is: the engine's "database is locked" below it says nothing more.
        throw ErrorUsuario(
            QStringLiteral("No se pudo escribir en la base de datos: ") + MensajeBaseOcupada(), QString(), f.causa);
    case CausaError::InstantaneaVieja:
        throw ErrorUsuario(QStringLiteral("No se pudo escribir en la base de datos: otra sesión la cambió después de "
                                          "que esta empezó a leerla. Intente de nuevo; no se cambió nada."),
            QString(), f.causa);
    default:
        // Any other cause gets a general message, with the engine's detail carried beside it.
        throw ErrorUsuario(QStringLiteral("Error al ejecutar la instrucción en la base de datos."), f.detalle, f.causa);
    }
}

// SQLite's "UNIQUE constraint failed: T.a, T.b" gives "la tabla T (clave a, b)". PostgreSQL's
// constraint "t_pkey" with "Key (a, b)=(1, 2) already exists" gives "la tabla t (clave a, b = 1,
// 2)". Here the values are kept as one captured string. A constraint name not ending in _pkey
// leaves the table as "su tabla".
QString ClaveRepetidaDescrita(const QString& detalle)
{
    QString tabla;
    QStringList columnas, valores;
    // SQLite: "UNIQUE constraint failed: T.a, T.b".
    static const QRegularExpression sqlite(QStringLiteral("UNIQUE constraint failed: ([^\\n]+)"));
    // PostgreSQL: "... unique constraint \"t_pkey\"" and "DETAIL: Key (a, b)=(1, 2) already exists."
    static const QRegularExpression restriccion(QStringLiteral("unique constraint \"([^\"]+)\""));
    static const QRegularExpression clave(QStringLiteral("Key \\(([^)]*)\\)=\\((.*)\\) already exists"));
    if (const auto m = sqlite.match(detalle); m.hasMatch()) {
        for (const QString& c : m.captured(1).split(u',', Qt::SkipEmptyParts)) {
            const QString t = c.trimmed();
            const qsizetype punto = t.indexOf(u'.');
            // When a name has no dot, indexOf gives -1, so the table stays empty and mid(0) keeps
            // the whole name as the column.
            if (punto > 0)
                tabla = t.left(punto);
            columnas << t.mid(punto + 1);
        }
    } else {
        if (const auto m = restriccion.match(detalle); m.hasMatch() && m.captured(1).endsWith(QStringLiteral("_pkey")))
            tabla = m.captured(1).chopped(5);
        if (const auto m = clave.match(detalle); m.hasMatch()) {
            for (const QString& c : m.captured(1).split(u','))
                columnas << c.trimmed();
            valores << m.captured(2).trimmed();
        }
    }
    // Nothing was recognized, so the caller gets an empty string.
    if (tabla.isEmpty() && columnas.isEmpty())
        return QString();
    QString t = tabla.isEmpty() ? QStringLiteral("su tabla") : QStringLiteral("la tabla %1").arg(tabla);
    if (!columnas.isEmpty()) {
        t += QStringLiteral(" (clave ") + columnas.join(QStringLiteral(", "));
        if (!valores.isEmpty())
            t += QStringLiteral(" = ") + valores.join(QStringLiteral(", "));
        t += u')';
    }
    return t;
}

QString DetalleSinSentencia(const QString& texto)
{
    QStringList quedan;
    bool citando = false;
    for (const QString& linea : texto.split(u'\n')) {
        const QString t = linea.trimmed();
        if (t.isEmpty())
            continue;
        // A quoted statement runs from its heading to the next heading of the engine's.
        static const char* const kCitas[] = {"LINE ", "QUERY:", "CONTEXT:", "STATEMENT:"};
        static const char* const kPropias[] = {"ERROR:", "DETAIL:", "HINT:", "FATAL:"};
        bool cita = false, propia = false;
        for (const char* c : kCitas)
            cita = cita || t.startsWith(QLatin1String(c));
        for (const char* c : kPropias)
            propia = propia || t.startsWith(QLatin1String(c));
        // A quote heading starts the skipping, and an engine heading ends it. While nothing has
        // been kept yet, any line that is not a quote heading also ends it, so the first plain
        // line after a leading quote survives.
        if (cita)
            citando = true;
        else if (propia || quedan.isEmpty())
            citando = false;
        if (!citando)
            quedan << t;
    }
    return quedan.join(u'\n');
}

} // namespace peln
