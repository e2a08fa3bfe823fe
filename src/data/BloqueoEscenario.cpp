#include "BloqueoEscenario.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"

#include <QDeadlineTimer>
#include <QThread>

namespace peln {

namespace {

QString Nombre(const Bloqueo& b)
{
    return b.escenario.isEmpty() ? QStringLiteral("%1 del Proyecto %2").arg(b.IdEscenario).arg(b.IdProyecto)
                                 : QStringLiteral("\"%1\" (Proyecto %2)").arg(b.escenario).arg(b.IdProyecto);
}

// Who holds the scenario's advisory lock: the operation and user it announced,
// and its database role.
QString Titular(Conexion& con, const Bloqueo& b, qint64 clase)
{
    Consulta q(con);
    q.Add(QStringLiteral("SELECT a.application_name, a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                         " WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2"
                         " AND CAST(l.classid AS BIGINT) = :p AND CAST(l.objid AS BIGINT) = :e"
                         " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                         " ORDER BY a.pid"));
    q.Bind(QStringLiteral("p"), clase).Bind(QStringLiteral("e"), b.IdEscenario);
    q.Open();
    if (!q.Next())
        return QStringLiteral("una sesión que ya terminó");
    const QString app = q.Value(0).toString(), rol = q.Value(1).toString();
    const QString prefijo = QStringLiteral("peln: ");
    const QString que = app.startsWith(prefijo) ? app.mid(prefijo.size()) : QString();
    return que.isEmpty() ? QStringLiteral("usuario de la base de datos \"%1\"").arg(rol)
                         : QStringLiteral("%1, usuario de la base de datos \"%2\"").arg(que, rol);
}

} // namespace

void BloquearEscenario(Conexion& con, const Bloqueo& b, int segundos)
{
    if (con.dialecto().esPostgres()) {
        // Shown to a session that waits for this one; reverts at the end of the transaction.
        QString yo = QStringLiteral("peln: ") + b.operacion;
        if (!b.usuario.isEmpty())
            yo += QStringLiteral(" de ") + b.usuario;
        Consulta::Valor(con, QStringLiteral("SELECT set_config('application_name', :a, true)"),
            {{QStringLiteral("a"), yo.left(63)}});
        // The first key names the schema and the project: two model databases kept as schemas of
        // one PostgreSQL database do not lock each other's scenarios.
        const int primera = Consulta::Valor(con, QStringLiteral("SELECT hashtext(current_schema() || ':' || :p)"),
            {{QStringLiteral("p"), QString::number(b.IdProyecto)}})
                                .toInt();
        const QDeadlineTimer plazo(qint64(segundos) * 1000);
        for (;;) {
            const bool tomado = Consulta::Valor(con, QStringLiteral("SELECT pg_try_advisory_xact_lock(:p, :e)"),
                {{QStringLiteral("p"), primera}, {QStringLiteral("e"), b.IdEscenario}})
                                    .toBool();
            if (tomado)
                return;
            if (plazo.hasExpired())
                break;
            QThread::msleep(100);
        }
        throw ErrorUsuario(
            QStringLiteral("No se puede %1: el Escenario %2 está ocupado por otra sesión (%3). Intente de nuevo "
                           "cuando termine; no se cambió nada.")
                .arg(b.operacion, Nombre(b), Titular(con, b, qint64(quint32(primera)))));
    }
    // SQLite has one writer at a time: the write lock is the scenario's lock.
    try {
        Consulta::Ejecutar(con,
            QStringLiteral("UPDATE Escenarios SET Nombre = Nombre WHERE IdProyecto = :p AND IdEscenario = :e"),
            {{QStringLiteral("p"), b.IdProyecto}, {QStringLiteral("e"), b.IdEscenario}});
    } catch (const ErrorUsuario& e) {
        if (e.causa() != CausaError::Ocupada)
            throw;
        throw ErrorUsuario(MensajeEscenarioOcupado(b), QString(), CausaError::Ocupada);
    }
}

QString MensajeEscenarioOcupado(const Bloqueo& b)
{
    return QStringLiteral("No se puede %1: el Escenario %2 está ocupado: %3")
        .arg(b.operacion, Nombre(b), MensajeBaseOcupada());
}

void BloquearTabla(Conexion& con, const QString& tabla, const QString& clave)
{
    if (!con.dialecto().esPostgres())
        return;
    // The one-key form: a lock space apart from the scenarios' two-key locks.
    Consulta::Valor(con,
        QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(current_schema() || ':' || :t || ':' || :c, 0))"),
        {{QStringLiteral("t"), tabla}, {QStringLiteral("c"), clave}});
}

QString MensajeBaseOcupada()
{
    return QStringLiteral("otra sesión (otro usuario u otra ventana del programa) escribe en la base de datos desde "
                          "hace más de 5 segundos. Intente de nuevo cuando termine; no se cambió nada.");
}

} // namespace peln
