// Cost distribution between the basic and the additional service: the cost hierarchies the user
// keeps, the inputs copied from the two model runs, and the results of each distribution type.
// None of these tables carries a scenario: each run replaces the rows of its own type. The input and
// hierarchy rows are unique by their line (component, subcomponent, input line) or account (class,
// code): a row there twice would be distributed twice.

#include "Esquema.h"

namespace peln {

namespace {

// The six texts of a working row, its type, and its 29 result fields in the order of the split.
std::vector<Columna> ColumnasResultado()
{
    return {
        {"idComponente", Tipo::Texto, 5},
        {"nombreComponente", Tipo::Texto, 30},
        {"idSubcomponente", Tipo::Texto, 5},
        {"nombreSubcomponente", Tipo::Texto, 30},
        {"idLineaInsumo", Tipo::Texto, 10},
        {"nombreLineaInsumo", Tipo::Texto, 50},
        {"TipoDistribucion", Tipo::Entero},
        {"CostoExclusivoSB", Tipo::Moneda},
        {"CostoExclusivoSA", Tipo::Moneda},
        {"CostoConjuntoSBSA", Tipo::Moneda},
        {"CostoConjuntoSA", Tipo::Moneda},
        {"CostoConjuntoSB", Tipo::Moneda},
        {"CostoComunSBSA", Tipo::Moneda},
        {"MarkupSA", Tipo::Real},
        {"RemanenteCostoComunSB", Tipo::Moneda},
        {"CostoAnualSB", Tipo::Moneda},
        {"CostoAnualSA", Tipo::Moneda},
        // percentages, held in money columns
        {"ContribucionSBInversionTotal", Tipo::Moneda},
        {"ContribucionSBXComponente", Tipo::Moneda},
        {"ContribucionSAInversionTotal", Tipo::Moneda},
        {"ContribucionSAXComponente", Tipo::Moneda},
        {"AsignacionCOPESBXInvNoAsignada", Tipo::Moneda},
        {"AsignacionCOPESBXInvSiAsignada", Tipo::Moneda},
        {"AsignacionCOPESBTotalXElemento", Tipo::Moneda},
        {"AsignacionCOPESAXInvNoAsignada", Tipo::Moneda},
        {"AsignacionCOPESAXInvSiAsignada", Tipo::Moneda},
        {"AsignacionCOPESATotalXElemento", Tipo::Moneda},
        {"CostosAnualesSB", Tipo::Moneda},
        {"CostosAnualesSA", Tipo::Moneda},
        {"CostosAnualesSBSA", Tipo::Moneda},
        {"CostoUDemandaSBAnualXUsuario", Tipo::Moneda},
        {"CostoUDemandaSBXMinuto", Tipo::Moneda},
        {"CostoUDemandaSAAnualXUsuario", Tipo::Moneda},
        {"CostoUDemandaSAXMinuto", Tipo::Moneda},
        {"CostoUDemandaSBSAAnualXUsuario", Tipo::Moneda},
        {"CostoUDemandaSBSAXMinuto", Tipo::Moneda},
    };
}

Tabla Resultado(const QString& nombre)
{
    return {nombre, Clase::Distribucion, ColumnasResultado(), {}, {{{"TipoDistribucion"}}}};
}

// Item texts of the summary reach 53 characters.
Tabla Resumen(const QString& nombre, int anchoItem)
{
    return {nombre, Clase::Distribucion,
        {{"TipoDistribucion", Tipo::Entero}, {"Item", Tipo::Texto, anchoItem}, {"Anualidad", Tipo::Moneda},
            {"xUsuarioAnho", Tipo::Moneda}, {"xMinuto", Tipo::Moneda}, {"xEnlaceAnho", Tipo::Moneda}},
        {}, {{{"TipoDistribucion"}}}};
}

} // namespace

std::vector<Tabla> TablasDistribucion()
{
    return {
        // Seeded beforehand, one row per input line; a run only updates the two costs.
        {"InfoCADistr", Clase::Distribucion,
            {{"idComponente", Tipo::Texto, 5}, {"nombreComponente", Tipo::Texto, 30},
                {"idSubcomponente", Tipo::Texto, 5}, {"nombreSubComponente", Tipo::Texto, 30},
                {"idLineaInsumo", Tipo::Texto, 10}, {"nombreLineaInsumo", Tipo::Texto, 50},
                {"CostoconIX", Tipo::Moneda}, {"CostosinIX", Tipo::Moneda}},
            {}, {{{"idComponente", "idSubcomponente", "idLineaInsumo"}, true}}},

        // Five fixed rows, located by the exact text of Variable.
        {"InfoCXDistr", Clase::Distribucion,
            {{"Variable", Tipo::Texto, 50, true}, {"SB", Tipo::Real}, {"SA", Tipo::Real}, {"SBSA", Tipo::Real}},
            {"Variable"}, {}},

        // Seeded beforehand, one row per operating account.
        {"InfoOPEXDistr", Clase::Distribucion,
            {{"idComponenteAsociado", Tipo::Texto, 5}, {"ClaseCosto", Tipo::Texto, 1},
                {"DescripcionClase", Tipo::Texto, 30}, {"Codigo", Tipo::Texto, 10}, {"Descripcion", Tipo::Texto, 50},
                {"CostoconIX", Tipo::Moneda}, {"CostosinIX", Tipo::Moneda}},
            {}, {{{"ClaseCosto", "Codigo"}, true}}},

        {"JerarquiaCostosAOMDistr", Clase::Distribucion,
            {{"idComponenteAsociado", Tipo::Texto, 5}, {"ClaseCosto", Tipo::Texto, 1},
                {"DescripcionClase", Tipo::Texto, 30}, {"Codigo", Tipo::Texto, 10}, {"Descripcion", Tipo::Texto, 50},
                {"ExclusivoServicioBasico", Tipo::Logico}, {"ExclusivoServicioAdicional", Tipo::Logico},
                {"ConjuntoServicioAdicional", Tipo::Logico}},
            {}, {{{"ClaseCosto", "Codigo"}, true}}},

        {"JerarquiaCostosInvDistr", Clase::Distribucion,
            {{"CodigoTotal", Tipo::Texto, 20}, {"idComponente", Tipo::Texto, 5}, {"idSubcomponente", Tipo::Texto, 5},
                {"nombreComponente", Tipo::Texto, 30}, {"nombreSubcomponente", Tipo::Texto, 30},
                {"idLineaInsumo", Tipo::Texto, 10}, {"nombreLineaInsumo", Tipo::Texto, 50},
                {"ExclusivoServicioBasico", Tipo::Logico}, {"ExclusivoServicioAdicional", Tipo::Logico},
                {"ConjuntoServicioAdicional", Tipo::Logico}},
            {}, {{{"idComponente", "idSubcomponente", "idLineaInsumo"}, true}}},

        // Rewritten whole by each weighted run.
        {"PonderadoresDistr", Clase::Distribucion,
            {{"idComponente", Tipo::Texto, 5}, {"nombreComponente", Tipo::Texto, 30},
                {"MaximoPonderadorTrafico", Tipo::Real}, {"PonderadorServicioAdicional", Tipo::Real},
                {"TraficoServicioBasicoPonderado", Tipo::Real}, {"TraficoServicioAdPonderado", Tipo::Real},
                {"ContribucionTraficoAdPonderado", Tipo::Real}},
            {}, {}},

        Resultado("ResultadosDistr"),
        Resultado("ResultadosDistrComp"),
        Resultado("ResultadosDistrSubComp"),
        Resultado("ResultadosDistrTotales"),
        Resumen("ResumenDistr", 60),
        Resumen("ResumenDistrRedAb", 50),

        // How the scenario's annual cost came out of each type's last run: distributed between the
        // services or left out (the warnings name it), written with that run's results. With them,
        // whose they are: the scenario, the traffic mode of its second run, the program user and
        // the moment (empty for results stored before the program kept them).
        {"CuadreDistr", Clase::Distribucion,
            {{"TipoDistribucion", Tipo::Entero, 0, true}, {"CostoEscenario", Tipo::Moneda},
                {"Distribuido", Tipo::Moneda}, {"NoAsignado", Tipo::Moneda}, {"Markup", Tipo::Real},
                {"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero}, {"ModoTrafico", Tipo::Entero},
                {"Usuario", Tipo::Texto, 10}, {"Fecha", Tipo::FechaHora}},
            {"TipoDistribucion"}, {}},

        // What an upgrade of the database did to the distribution's rows, shown once by the first
        // distribution window that opens.
        {"AvisosDistr", Clase::Distribucion, {{"IdAviso", Tipo::Autonumerico, 0, true}, {"Texto", Tipo::Memo}},
            {"IdAviso"}, {}},
    };
}

} // namespace peln
