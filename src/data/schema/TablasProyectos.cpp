// Versions of imported data, projects, scenarios and the load state of each scenario's modules.

#include "Esquema.h"

namespace peln {

std::vector<Tabla> TablasProyectos()
{
    return {
        // The user may type the number of a new version: the engine must accept an explicit value.
        {"Versiones", Clase::ProyectoEscenario,
            {{"IdVersion", Tipo::Autonumerico, 0, true}, {"Nombre", Tipo::Texto, 50, true},
                {"VigenciaDesde", Tipo::Fecha, 0, true}, {"VigenciaHasta", Tipo::Fecha, 0, true},
                {"Descripcion", Tipo::Memo}, {"Estado", Tipo::EnteroCorto}},
            {"IdVersion"}, {}},

        // Project numbers are unique over all users; a project started by search takes the typed number.
        {"Proyectos", Clase::ProyectoEscenario,
            {{"IdProyecto", Tipo::Autonumerico, 0, true}, {"Fecha", Tipo::FechaHora, 0, true},
                {"IdUsuario", Tipo::Texto, 10, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"Observaciones", Tipo::Memo}, {"Estado", Tipo::EnteroCorto}, {"Nombre", Tipo::Texto, 50},
                {"IdMoneda", Tipo::EnteroCorto}},
            {"IdProyecto"}, {{{"IdUsuario"}}}},

        // A scenario number is unique only within its project.
        {"Escenarios", Clase::ProyectoEscenario,
            {{"IdEscenario", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true}, {"Nombre", Tipo::Texto, 50},
                {"IdVersion", Tipo::Entero}, {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5},
                {"OperadorOrigen", Tipo::Entero}, {"Principal", Tipo::Entero}, {"Descripcion", Tipo::Memo},
                {"TipoOrigen", Tipo::Texto, 1, false, "'I'"}, {"IdProyectoOrigen", Tipo::Entero},
                {"IdEscenarioOrigen", Tipo::Entero}, {"Estado", Tipo::Logico, 0, false, "FALSE"},
                {"Progreso", Tipo::Entero, 0, false, "0"}, {"CalculadoEn", Tipo::Fecha},
                // The traffic mode of the last run's results, which the reports name; the parameters'
                // mode may have changed since without a run.
                {"ModoTraficoCalculado", Tipo::EnteroCorto}},
            {"IdProyecto", "IdEscenario"}, {}},

        // No version column: the load state belongs to the scenario whatever version it is bound to.
        {"EscenarioModulos", Clase::ProyectoEscenario,
            {{"IdProyecto", Tipo::Entero, 0, true}, {"IdEscenario", Tipo::Entero, 0, true},
                {"IdModulo", Tipo::Texto, 2, true}, {"EstadoCalculo", Tipo::Entero}, {"EstadoCargue", Tipo::Entero}},
            {"IdProyecto", "IdEscenario", "IdModulo"}, {}},
    };
}

} // namespace peln
