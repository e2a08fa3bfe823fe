#pragma once
// The information spreadsheets of the main window: one result table of the
// current scenario dumped into a spreadsheet. Table names come from this fixed
// list only; the scenario condition binds its values.

#include "libro/ExportarConsulta.h"

#include <QString>
#include <optional>
#include <vector>

namespace peln {

class DataSet;
class Interaccion;

struct HojaInformacion {
    QString accion; // "actInfoPlantaExterna"
    QString tabla; // "InfoPE": the sheet's name, proposed file name and save dialog's title
    QString sentencia; // the statement before the scenario condition
    QString orden; // ORDER BY that follows the condition
};

const std::vector<HojaInformacion>& HojasInformacion();
// By table name or action name, without regard to case; null when there is none.
const HojaInformacion* BuscarHojaInformacion(const QString& nombre);

struct CondicionEscenario {
    QString texto; // " Where idproyecto=:IdProyecto and IdEscenario=:IdEscenario"
    ParametrosConsulta parametros;
};

// The condition on the current row of `escenarios` (the version is not part of it). With
// no project or no scenario there, the user is told (error) and there is no condition.
std::optional<CondicionEscenario> FiltroEscenarioActual(const DataSet& escenarios, Interaccion& interaccion);

// The statement, the condition and the order.
QString SentenciaHoja(const HojaInformacion& hoja, const CondicionEscenario& filtro);

} // namespace peln
