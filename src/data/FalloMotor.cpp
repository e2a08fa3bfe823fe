#include "FalloMotor.h"

#include "BloqueoEscenario.h"
#include "Conexion.h"

#include <QSqlError>
#include <QStringList>
#include <sqlite3.h>

namespace peln {

FalloMotor FalloSqlite(sqlite3* db)
{
    FalloMotor f;
    if (db == nullptr)
        return f;
    const int codigo = sqlite3_extended_errcode(db);
    f.detalle = DetalleSinSentencia(QString::fromUtf8(sqlite3_errmsg(db)));
    if (codigo == SQLITE_BUSY_SNAPSHOT)
        f.causa = CausaError::InstantaneaVieja;
    else if ((codigo & 0xff) == SQLITE_BUSY || (codigo & 0xff) == SQLITE_LOCKED)
        f.causa = CausaError::Ocupada;
    else if (codigo == SQLITE_CONSTRAINT_UNIQUE || codigo == SQLITE_CONSTRAINT_PRIMARYKEY)
        f.causa = CausaError::ClaveRepetida;
    else if (codigo == SQLITE_MISMATCH || codigo == SQLITE_TOOBIG)
        f.causa = CausaError::DatoInvalido;
    return f;
}

FalloMotor FalloPostgres(const char* sqlstate, const QString& mensaje)
{
    FalloMotor f;
    f.detalle = DetalleSinSentencia(mensaje);
    const QByteArray estado(sqlstate ? sqlstate : "");
    if (estado == "23505")
        f.causa = CausaError::ClaveRepetida;
    else if (estado == "55P03" || estado == "40P01")
        f.causa = CausaError::Ocupada;
    else if (estado == "40001")
        f.causa = CausaError::InstantaneaVieja;
    else if (estado.startsWith("22"))
        f.causa = CausaError::DatoInvalido;
    return f;
}

FalloMotor FalloQt(Conexion& con, const QSqlError& e)
{
    if (con.Sqlite() != nullptr) {
        FalloMotor f = FalloSqlite(con.Sqlite());
        // A failure of Qt's own (no statement reached the engine) has no code of the engine's.
        if (f.causa == CausaError::Otra)
            f.detalle = DetalleSinSentencia(e.text());
        return f;
    }
    return FalloPostgres(e.nativeErrorCode().toUtf8().constData(), e.databaseText());
}

void LanzarFallo(const FalloMotor& f)
{
    switch (f.causa) {
    case CausaError::Ocupada:
        // The Spanish text says all there is: the engine's "database is locked" below it says nothing more.
        throw ErrorUsuario(
            QStringLiteral("No se pudo escribir en la base de datos: ") + MensajeBaseOcupada(), QString(), f.causa);
    case CausaError::InstantaneaVieja:
        throw ErrorUsuario(QStringLiteral("No se pudo escribir en la base de datos: otra sesión la cambió después de "
                                          "que esta empezó a leerla. Intente de nuevo; no se cambió nada."),
            f.detalle, f.causa);
    default:
        throw ErrorUsuario(QStringLiteral("Error al ejecutar la instrucción en la base de datos."), f.detalle, f.causa);
    }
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
