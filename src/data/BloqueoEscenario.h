#pragma once
// The lock one scenario's writers take inside their transaction, from the check
// of its state to the commit, so two sessions cannot load, unload, clone or run
// the same scenario at once. On PostgreSQL an advisory lock, with the holder's
// operation shown to the others; on SQLite the database's write lock. A second
// session waits a few seconds, then gets a message naming the scenario and,
// where the engine tells, who holds it.

#include "BloqueoSesion.h"

#include <QString>
#include <QtGlobal>

namespace peln {

class Conexion;

struct Bloqueo {
    int IdProyecto = 0;
    int IdEscenario = 0;
    QString escenario; // name shown in the message
    QString operacion; // what this session does, as a verb ("Cargar Modulos")
    QString usuario; // the logged-on user, shown to the others
};

// Takes the lock in the open transaction (it ends with it). Throws ErrorUsuario
// after `segundos` when another session holds it.
void BloquearEscenario(Conexion& con, const Bloqueo& b, int segundos = 5);

// Takes, in the open transaction, the lock of the rows of `tabla` that belong to
// `clave`, waiting for the session that holds it. For steps that replace rows
// without a scenario key: on PostgreSQL two of them could otherwise both delete
// and both insert. SQLite writes one transaction at a time already.
void BloquearTabla(Conexion& con, const QString& tabla, const QString& clave);

// The scenario's writer could not begin: another session kept writing longer than the wait.
QString MensajeEscenarioOcupado(const Bloqueo& b);

// Why a statement failed that waited too long for another session's write.
QString MensajeBaseOcupada();

} // namespace peln
