#pragma once
// What a scenario's writer is told when the scenario is busy. The locks themselves are declared
// with the operation (BloqueosOperacion.h).

#include "BloqueoSesion.h"

#include <QString>
#include <QtGlobal>

namespace peln {

struct Bloqueo {
    int IdProyecto = 0;
    int IdEscenario = 0;
    QString escenario; // name shown in the message
    QString operacion; // what this session does, as a verb ("Cargar Modulos")
    QString usuario; // the logged-on user, shown to the others
};

// The scenario's writer could not begin: another session kept writing longer than the wait.
QString MensajeEscenarioOcupado(const Bloqueo& b);

// Why a statement failed that waited too long for another session's write.
QString MensajeBaseOcupada();

} // namespace peln
