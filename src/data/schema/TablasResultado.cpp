// Tables written by the run: work tables of the pairs-metre generation, per-exchange and
// per-scenario results, cost lines, and the interconnection tables.

#include "Esquema.h"

namespace peln {

namespace {

// Gives the three columns that identify one scenario's results: version, project and scenario, in
// the same order as the first three columns that Contexto builds. Keyed tables use it as the start
// of their key. Unkeyed tables get it from DeEscenario as a default index, so a scenario's rows
// can be found and deleted together.
QStringList ClaveEscenario()
{
    // The order must match Contexto's first three columns, because DeEscenario marks exactly that
    // many leading context columns as required when a key is built on this prefix.
    return {"IdVersion", "IdProyecto", "IdEscenario"};
}

// Appends b to a copy of a and returns it. Because a is taken by value, the caller's list, such as
// the shared escenario list in TablasResultado, stays unchanged between calls. For example,
// Mas(escenario, {"IdCentral"}) gives IdVersion, IdProyecto, IdEscenario, IdCentral.
QStringList Mas(QStringList a, const QStringList& b)
{
    // QStringList appends b's entries in order at the end and keeps duplicates. A name already in
    // a would appear twice in the resulting key or index.
    a += b;
    return a;
}

// The run context stamped on every row: scenario, operator and locality. The first `enClave`
// columns belong to the table's key.
std::vector<Columna> Contexto(int enClave)
{
    // There are five context columns, in a fixed order. The three scenario-key columns come first,
    // then operator and locality. A key that runs through IdLocalidad therefore covers the whole
    // context as a prefix. Only IdLocalidad is given a size (5). The loop below changes only the
    // requerido flag.
    std::vector<Columna> c = {{"IdVersion", Tipo::Entero}, {"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero},
        {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}};
    // The bound c.size() clamps the count. enClave 0 marks none, 3 marks version, project and
    // scenario, and 5 marks all five. Any value above 5 acts like 5, and a negative value marks
    // none.
    for (int i = 0; i < enClave && i < int(c.size()); ++i)
        c[i].requerido = true;
    // Each call builds a fresh vector, so the tables built from it never share column objects.
    return c;
}

// A result of one scenario. Without a key, the scenario's rows are found (and deleted) through
// an index on the scenario key.
Tabla DeEscenario(const QString& nombre, const std::vector<Columna>& propias, const QStringList& clave,
    std::vector<Indice> indices = {})
{
    // Picks how many leading context columns become required. An empty key gives 0. A key with the
    // exact, case-sensitive name IdLocalidad gives 5. Any other key gives 3. For example, InfoCA's
    // key lists IdLocalidad, so all five context columns are required, while porCentral (4 names)
    // gives 3. The rule assumes any non-empty key starts with the context columns in Contexto's
    // order; it does not check this.
    const int enClave = clave.isEmpty() ? 0 : (clave.contains("IdLocalidad") ? 5 : 3);
    // The context comes first, so every table built here starts with the same five columns in the
    // same order, followed by its own columns.
    std::vector<Columna> columnas = Contexto(enClave);
    // The table's own columns are appended in the order given. Nothing checks whether one of them
    // repeats a context column name.
    columnas.insert(columnas.end(), propias.begin(), propias.end());
    // The default index is added only when there is neither a key nor any explicit index. For
    // example, InfoAEREA (empty key, no indices) gets one index on IdVersion, IdProyecto,
    // IdEscenario. InfoRUTA and CantArmarios pass their own indices, so they get only those. Keyed
    // tables such as InfoTR rely on their key and get no extra index.
    if (clave.isEmpty() && indices.empty())
        indices.push_back({ClaveEscenario()});
    // Builds the Tabla from its name, class, columns, key and indices. Every table made through
    // this helper is of class Resultado.
    return {nombre, Clase::Resultado, columnas, clave, indices};
}

// Lines are appended with no natural identity: a numbered key in front of the context.
Tabla NumeradaDeEscenario(
    const QString& nombre, const QString& id, const std::vector<Columna>& propias, const QStringList& indice)
{
    // The numbered column is placed first and marked required, and it becomes the table's only key
    // column. This gives rows with no natural identity a key of their own.
    std::vector<Columna> columnas = {{id, Tipo::Autonumerico, 0, true}};
    // Contexto(0) leaves all five context columns optional, because none of them is part of this
    // table's key.
    const std::vector<Columna> contexto = Contexto(0);
    // The column order is the number column, then the five context columns, then the table's own
    // columns.
    columnas.insert(columnas.end(), contexto.begin(), contexto.end());
    // The table's own columns go last, in the order the caller gives.
    columnas.insert(columnas.end(), propias.begin(), propias.end());
    // The key is the number column alone, and the caller's list is always added as the single
    // index. Unlike DeEscenario, there is no default here. In this file that list is the scenario
    // key, alone or followed by component and subcomponent. An empty list would still produce an
    // index entry.
    return {nombre, Clase::Resultado, columnas, {id}, {{indice}}};
}

// The table's indexes take their codes by bytes (Indice::porBytes).
Tabla IndicesPorBytes(Tabla t)
{
    // Takes the table by value, sets porBytes on every index it already has, and returns the
    // changed copy. It must wrap the finished Tabla, because only then does it see the default or
    // explicit indices. A table with no indices comes back unchanged.
    for (Indice& ix : t.indices)
        ix.porBytes = true;
    // Returning the copy lets the call be nested directly inside the table list, as InfoINSUMOS
    // and InfoOTROSOPEX do.
    return t;
}

// Joins groups of columns into one list, keeping both the order of the groups and the order within
// each group. This lets InfoPE be written in commented sections and still come out as one flat
// list of columns. An empty group adds nothing.
std::vector<Columna> Unir(std::initializer_list<std::vector<Columna>> partes)
{
    // The result starts empty, so Unir({}) returns no columns.
    std::vector<Columna> c;
    // Columns are copied group by group. Repeated names are kept, not merged.
    for (const auto& p : partes)
        c.insert(c.end(), p.begin(), p.end());
    // The joined list is returned by value and passed to DeEscenario as the table's own columns,
    // which are added after the context.
    return c;
}

} // namespace

// Builds the full list of result tables on each call. Most tables go through DeEscenario or
// NumeradaDeEscenario, so they carry the run context. The three IX tables and infoSDH are written
// out directly as Tabla and have no context columns.
std::vector<Tabla> TablasResultado()
{
    // The shared scenario key. Each use passes it by value into Mas, so the name lists built below
    // do not change it.
    const QStringList escenario = ClaveEscenario();
    // Five names, the scenario key plus IdCentral and Calibre. It is the key of the caliber-level
    // pairs-metre tables. Because it has no IdLocalidad, DeEscenario marks three context columns
    // as required.
    const QStringList centralYCalibre = Mas(escenario, {"IdCentral", "Calibre"});
    // Four names, the scenario key plus IdCentral. It is the key of the tables with one row per
    // exchange. It also serves as CantArmarios' explicit index, where IdCentral is not required.
    const QStringList porCentral = Mas(escenario, {"IdCentral"});
    // IdCentral is required here because this column is used in keys. Tables that are only
    // indexed, such as CantArmarios and InfoAEREA, declare their own optional IdCentral instead.
    const Columna idCentral{"IdCentral", Tipo::Entero, 0, true};
    // Calibre is a Real and required, since it is part of centralYCalibre and the other caliber
    // keys.
    const Columna calibre{"Calibre", Tipo::Real, 0, true};

    // The list puts the pairs-metre work tables first, then the per-exchange and per-scenario
    // results, then the cost lines, then the interconnection tables. The IX tables set their
    // indices by hand. IXRutas' second index passes an extra true, the second field of that
    // Indice.
    return {
        // Work tables of the pairs-metre generation, rebuilt per scenario from Bucles.
        DeEscenario("ParesMetroPrim", {idCentral, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}}, porCentral),
        DeEscenario("ParesMetroCalPrim",
            {idCentral, calibre, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}, {"idItem", Tipo::Texto, 20}},
            centralYCalibre),
        DeEscenario("ParesMetroDir",
            {idCentral, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}, {"PorcCan", Tipo::Real},
                {"ParesMetroCan", Tipo::Real}, {"PorcCanTipico", Tipo::Entero}, {"ParesMetroCanTipico", Tipo::Real}},
            porCentral),
        DeEscenario("ParesMetroCalDir",
            {idCentral, calibre, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}, {"idItem", Tipo::Texto, 20},
                {"idRedAereaPostes", Tipo::Texto, 5}, {"idRedAereaMural", Tipo::Texto, 5}},
            centralYCalibre),
        // IdElementoOrig is the district.
        DeEscenario("ParesMetroSec",
            {idCentral, {"IdElementoOrig", Tipo::Texto, 255, true}, {"Capacidad", Tipo::Entero},
                {"ParesMetro", Tipo::Real}, {"PorcCan", Tipo::Real}, {"ParesMetroCan", Tipo::Real}},
            Mas(escenario, {"IdCentral", "IdElementoOrig"})),
        DeEscenario("ParesMetroCalSec",
            {idCentral, {"IdElementoOrig", Tipo::Texto, 255, true}, calibre, {"Capacidad", Tipo::Entero},
                {"ParesMetro", Tipo::Real}},
            Mas(escenario, {"IdCentral", "IdElementoOrig", "Calibre"})),
        DeEscenario("CalcParesMetroSec",
            {idCentral, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}, {"ParesMetroCan", Tipo::Real},
                {"PorcCanProm", Tipo::Real}, {"PorcCanTipico", Tipo::Entero}, {"ParesMetroCanTipico", Tipo::Real}},
            porCentral),
        DeEscenario("CalcParesMetroCalSec",
            {idCentral, calibre, {"Capacidad", Tipo::Entero}, {"ParesMetro", Tipo::Real}, {"idItem", Tipo::Texto, 20},
                {"idRedAereaPostes", Tipo::Texto, 5}, {"idRedAereaMural", Tipo::Texto, 5}},
            centralYCalibre),
        // The cabinet size is null when the capacity has no cabinet: it cannot be part of a key.
        DeEscenario("CantArmarios",
            {{"IdCentral", Tipo::Entero}, {"Capacidad", Tipo::Entero}, {"CapacidadSecundaria", Tipo::Entero},
                {"idItemBloque", Tipo::Texto, 20}, {"NumBloques", Tipo::Entero}, {"tamano", Tipo::Texto, 255},
                {"idItemArmario", Tipo::Texto, 20}, {"IdItemCamaraArm", Tipo::Texto, 20},
                {"IdItemTierraArm", Tipo::Texto, 20}, {"Cantidad", Tipo::Entero}},
            {}, {{porCentral}}),
        DeEscenario("CantCajas",
            {idCentral, {"TipoRed", Tipo::Texto, 1, true}, {"TipoElementoDest", Tipo::Texto, 1, true},
                {"Capacidad", Tipo::Entero, 0, true}, {"CantidadTotal", Tipo::Entero}},
            Mas(escenario, {"IdCentral", "TipoRed", "TipoElementoDest", "Capacidad"})),

        // Outside plant per exchange, in the order the step builds it.
        DeEscenario("InfoPE",
            Unir({
                {idCentral, {"CantLineas", Tipo::Entero}, {"CantLineasAlambrica", Tipo::Entero},
                    {"CantLineasInalambrica", Tipo::Entero}, {"idItemInalambrica", Tipo::Texto, 20},
                    {"CantAbonadosEnServicio", Tipo::Entero}, {"CantAbonadosAlamRes", Tipo::Entero},
                    {"CantAbonadosAlamNoRes", Tipo::Entero}, {"CantAbonadosInalamRes", Tipo::Entero},
                    {"CantAbonadosInalamNoRes", Tipo::Entero}, {"CantAbonadosStrips", Tipo::Entero},
                    {"CantAbonadosCajas", Tipo::Entero}, {"CantAbonadosPosteDir", Tipo::Entero},
                    {"CantAbonadosMuroDir", Tipo::Entero}, {"CantAbonadosPosteSec", Tipo::Entero},
                    {"CantAbonadosMuroSec", Tipo::Entero}, {"CantBloques", Tipo::Entero},
                    {"CapacidadPrim", Tipo::Entero}, {"ParesMetroPrim", Tipo::Real},
                    {"idRedAereaPostes", Tipo::Texto, 5}, {"idRedAereaMural", Tipo::Texto, 5},
                    {"idInstalacionesPostes", Tipo::Texto, 5}, {"idInstalacionesMural", Tipo::Texto, 5},
                    {"CapacidadDir", Tipo::Entero}, {"PorcCanDir", Tipo::Real}, {"PorcCanDirTipico", Tipo::Real},
                    {"ParesMetroDir", Tipo::Real}, {"CapacidadSec", Tipo::Entero}, {"PorcCanSec", Tipo::Real},
                    {"PorcCanSecTipico", Tipo::Real}, {"ParesMetroSec", Tipo::Real}},
                // primary and direct network
                {{"CostoConexiones", Tipo::Moneda}, {"CostoPar", Tipo::Moneda}, {"CostoPuentes", Tipo::Moneda},
                    {"CantCableInt", Tipo::Entero}, {"CostoCableInt", Tipo::Moneda}, {"TamanoBastidor", Tipo::Real},
                    {"CostoBastidor", Tipo::Moneda}, {"CantEmpalmesTerminales", Tipo::EnteroCorto},
                    {"CostoEmpalmesTerminales", Tipo::Moneda}, {"NumMedioDuctosPrim", Tipo::EnteroCorto},
                    {"ParesMetroCanDirTipico", Tipo::Real}, {"CostoUnitZanja_RP_RD", Tipo::Moneda},
                    {"CostoUnitDuctos_RP_RD", Tipo::Moneda}, {"CostoUnitRepav_RP_RD", Tipo::Moneda},
                    {"CostoUnitCan_RP_RD", Tipo::Moneda}, {"CostoUnitCanUnDuctoMetro_RP_RD", Tipo::Moneda},
                    {"CostoCanUnParMetro_RP_RD", Tipo::Moneda}, {"CostoCan_RP_RD", Tipo::Moneda},
                    {"LongCan_RP_RD", Tipo::Real}, {"DistPromEntrCam_RP_RD", Tipo::Real},
                    {"CantCamaras_RP_RD", Tipo::Entero}, {"CostoCamaras_RP_RD", Tipo::Moneda}},
                // secondary network
                {{"NumMedioDuctosSec", Tipo::EnteroCorto}, {"ParesMetroCanSecTipico", Tipo::Real},
                    {"CostoUnitZanjaSec", Tipo::Moneda}, {"CostoUnitDuctosSec", Tipo::Moneda},
                    {"CostoUnitRepavSec", Tipo::Moneda}, {"CostoUnitCanSec", Tipo::Moneda},
                    {"CostoUnitCanUnDuctoMetroSec", Tipo::Moneda}, {"CostoCanUnParMetroSec", Tipo::Moneda},
                    {"CostoCanSec", Tipo::Moneda}, {"LongCanSec", Tipo::Real}, {"DistPromEntrCamSec", Tipo::Real},
                    {"CantCamarasSec", Tipo::Entero}, {"CostoCamarasSec", Tipo::Moneda}},
                // cables, splices and aerial shares
                {{"CantCableCan_RP_RD", Tipo::Entero}, {"CostoCableCan_RP_RD", Tipo::Moneda},
                    {"CantCableCanSec", Tipo::Real}, {"CostoCableCanSec", Tipo::Moneda},
                    {"CantCableTipico_1200_RP", Tipo::EnteroCorto}, {"CostoEmpalmes_RP", Tipo::Moneda},
                    {"CantCableTipico_1200_RD", Tipo::EnteroCorto}, {"CostoEmpalmesCan_RD", Tipo::Moneda},
                    {"CostoEmpalmesCanSec", Tipo::Moneda}, {"CostoArmarios", Tipo::Moneda},
                    {"NumBloques", Tipo::Entero}, {"CostoBloques", Tipo::Moneda}, {"RedMural", Tipo::EnteroCorto},
                    {"PorcRedAereaMuralDir", Tipo::Real}, {"PorcRedAereaPostesDir", Tipo::Real},
                    {"PorcRedAereaMuralSec", Tipo::Real}, {"PorcRedAereaPostesSec", Tipo::Real},
                    {"PorcRedAereaDir", Tipo::Real}, {"PorcRedAereaSec", Tipo::Real}},
            }),
            porCentral),

        // One row per scenario; later steps edit it.
        DeEscenario("InfoRED",
            {{"CantLineas", Tipo::Entero}, {"CantLineasAlambrica", Tipo::Entero},
                {"CantLineasInalambrica", Tipo::Entero}, {"CantAbonadosEnServicio", Tipo::Entero},
                {"CantAbonadosAlamRes", Tipo::Entero}, {"CantAbonadosAlamNoRes", Tipo::Entero},
                {"CantAbonadosInalamRes", Tipo::Entero}, {"CantAbonadosInalamNoRes", Tipo::Entero},
                {"CantAbonadosStrips", Tipo::Entero}, {"CantAbonadosCajas", Tipo::Entero},
                {"CantAbonadosPosteDir", Tipo::Entero}, {"CantAbonadosMuroDir", Tipo::Entero},
                {"CantAbonadosPosteSec", Tipo::Entero}, {"CantAbonadosMuroSec", Tipo::Entero},
                {"CantBloques", Tipo::Entero}, {"CapacidadPrim", Tipo::Entero}, {"ParesMetroPrim", Tipo::Real},
                {"CapacidadDir", Tipo::Entero}, {"CapacidadSec", Tipo::Entero}, {"ParesMetroDir", Tipo::Real},
                {"ParesMetroSec", Tipo::Real}, {"InversionTerrenosCX", Tipo::Moneda},
                {"InversionEdificiosCX", Tipo::Moneda}, {"InversionTotalPE", Tipo::Moneda},
                {"InversionTotalCX", Tipo::Moneda}, {"InversionTotalTX", Tipo::Moneda},
                {"InversionTotalGE", Tipo::Moneda}, {"InversionTotalSO", Tipo::Moneda}, {"Tamano", Tipo::Texto, 3}},
            escenario),

        DeEscenario("InfoAEREA",
            {{"IdCentral", Tipo::Entero}, {"TipoRed", Tipo::Texto, 1}, {"idRedAerea", Tipo::Texto, 5},
                {"idCalibreReferencia", Tipo::Real}, {"idItem", Tipo::Texto, 20}, {"ParesMetro", Tipo::Real},
                {"Cantidad", Tipo::Real}, {"porcCanTipico", Tipo::Entero}, {"ParesMetroAereos", Tipo::Real},
                {"Factor", Tipo::Real}, {"TotalItems", Tipo::Entero}, {"NetoItems", Tipo::Entero},
                {"PorcAplic", Tipo::Real}},
            {}),
        DeEscenario("infoCAJAS",
            {{"IdCentral", Tipo::Entero}, {"tipoRed", Tipo::Texto, 1}, {"TipoElementoDest", Tipo::Texto, 1},
                {"capacidad", Tipo::Entero}, {"idItem", Tipo::Texto, 20}, {"CantidadTotal", Tipo::Entero},
                {"NivelCeramico", Tipo::EnteroCorto}, {"PorcProtecc", Tipo::Real}, {"idRedAereaPostes", Tipo::Texto, 5},
                {"idRedAereaMural", Tipo::Texto, 5}, {"PorcRedAereaPostes", Tipo::Real},
                {"PorcRedAereaMural", Tipo::Real}},
            {}),
        DeEscenario("infoABO",
            {{"IdCentral", Tipo::Entero}, {"TipoRed", Tipo::Texto, 1}, {"idInstalacion", Tipo::Texto, 5},
                {"idItem", Tipo::Texto, 20}, {"Cantidad", Tipo::Real}, {"CantAbonados", Tipo::Entero},
                {"TotalItems", Tipo::Real}},
            {}),

        // Traffic per exchange.
        DeEscenario("InfoTR",
            {idCentral, {"ClaseCentral", Tipo::Texto, 5}, {"CantAbonadosEnServicio", Tipo::Entero},
                {"CantAbonadosRes", Tipo::Entero}, {"CantAbonadosComerc", Tipo::Entero},
                {"TrafPromPorAbonado", Tipo::Real}, {"TrafPromAbonRes", Tipo::Real}, {"TrafPromAbonNoRes", Tipo::Real},
                {"TiempoLlamada", Tipo::Real}, {"TrafPromHoraPico", Tipo::Real}, {"BHCA", Tipo::Real},
                {"NumCentrMenores", Tipo::Entero}, {"TrafPromHoraPicoCentrMenores", Tipo::Real},
                {"BHCATotal", Tipo::Real}, {"TrafPromHoraPicoTotal", Tipo::Real}, {"TrafLocal", Tipo::Real},
                {"TrafSaliente", Tipo::Real}, {"TrafEntrante", Tipo::Real}, {"TrafEstatico", Tipo::Real},
                {"TrafOtrosOperadores", Tipo::Real}, {"TrafDinamico", Tipo::Real}, {"TrafSenalizacion", Tipo::Real},
                {"E1Senalizacion", Tipo::Entero}, {"E1Ruta", Tipo::Entero}, {"E1ModuloInterfaz", Tipo::Entero},
                {"E1Totales", Tipo::Entero}},
            porCentral),

        // Routes may repeat: the route columns are indexed, not keyed.
        DeEscenario("InfoRUTA",
            {{"idOperadorOrigen", Tipo::Entero}, {"IdCentralOrigen", Tipo::Entero}, {"IdOperadorDestino", Tipo::Entero},
                {"IdCentralDestino", Tipo::Entero}, {"Unidades", Tipo::Texto, 5}, {"Vo", Tipo::Texto, 15},
                {"Ho", Tipo::Texto, 15}, {"Vd", Tipo::Texto, 15}, {"Hd", Tipo::Texto, 15},
                {"LongitudLineaRecta", Tipo::Real}, {"LongitudEnrutamiento", Tipo::Real},
                {"idCentralSuperior", Tipo::Entero}, {"idRuta", Tipo::Entero}, {"TipoRuta", Tipo::Texto, 1},
                {"ClaseCentralOrigen", Tipo::Texto, 5}, {"ClaseCentralDestino", Tipo::Texto, 5},
                {"TrafRutasEntrantes", Tipo::Real}, {"TrafNodoANodoSuperior", Tipo::Real}, {"TrafDirecto", Tipo::Real},
                {"TrafAlto", Tipo::Real}, {"TrafTotal", Tipo::Real}, {"TrafTotalAplic", Tipo::Real},
                {"CantCircuitos", Tipo::Entero}, {"CantCircuitosDesborde", Tipo::Entero}, {"E1ruta", Tipo::Entero},
                {"CostoPorE1PorKm", Tipo::Moneda}, {"CostoPorE1PorRuta", Tipo::Moneda}, {"idProveedor", Tipo::Entero},
                {"idEquipo", Tipo::Texto, 20}, {"idItem", Tipo::Texto, 20}, {"CantEquipos", Tipo::EnteroCorto},
                {"CapacidadMaxE1", Tipo::EnteroCorto}, {"FactorUtilizacionEquipo", Tipo::Real},
                {"FactorInversionesAdic", Tipo::Real}},
            {},
            {{{"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "idOperadorOrigen",
                "IdCentralOrigen", "IdOperadorDestino", "IdCentralDestino", "TipoRuta"}}}),

        // Transmission per exchange; a TLS also gets a virtual tandem row numbered 10000 + its id.
        DeEscenario("InfoTX",
            {idCentral, {"IdCentralEquiv", Tipo::Entero}, {"NombreCentral", Tipo::Texto, 40},
                {"ClaseCentral", Tipo::Texto, 5}, {"Nivel", Tipo::Entero}, {"IdCentralSuperior", Tipo::Entero},
                {"IdCentralSuperiorEquiv", Tipo::Entero}, {"NombreCentralSuperior", Tipo::Texto, 40},
                {"ClaseCentralSuperior", Tipo::Texto, 5}, {"NivelSup", Tipo::Entero}, {"latitud", Tipo::Texto, 15},
                {"longitud", Tipo::Texto, 15}, {"latitudSup", Tipo::Texto, 15}, {"longitudSup", Tipo::Texto, 15},
                {"Unidades", Tipo::Texto, 5}, {"LongitudLineaRecta", Tipo::Real}, {"Ordenamiento", Tipo::Entero},
                {"FactorLE", Tipo::Real}, {"idAnillo", Tipo::EnteroCorto}, {"TipoAnillo", Tipo::Texto, 255}},
            porCentral),
        // Rings are numbered 1, 2, 3 ... by each run.
        DeEscenario("InfoAnillos",
            {{"IdAnillo", Tipo::EnteroCorto, 0, true}, {"idCentralSuperior", Tipo::Entero},
                {"idCentralSuperiorEquiv", Tipo::Entero}, {"TipoAnillo", Tipo::Texto, 3}, {"NumNodos", Tipo::Entero},
                {"idProveedor", Tipo::Entero}, {"TrafTotal", Tipo::Real}, {"CantCircuitos", Tipo::Entero},
                {"E1Anillo", Tipo::Entero}, {"idItem", Tipo::Texto, 20}, {"idEquipo", Tipo::Texto, 20},
                {"CantEquipos", Tipo::EnteroCorto}, {"CapacidadMaxE1", Tipo::EnteroCorto},
                {"FactorUtilizacionEquipo", Tipo::Real}, {"FactorInversionesAdic", Tipo::Real}},
            Mas(escenario, {"IdAnillo"})),
        // Segments are renumbered in place after a ring is split: indexed, not keyed.
        DeEscenario("InfoAnillosDet",
            {{"IdAnillo", Tipo::EnteroCorto}, {"Segmento", Tipo::EnteroCorto}, {"idCentralOrigen", Tipo::Entero},
                {"idCentralDestino", Tipo::Entero}, {"idCentralOrigenEquiv", Tipo::Entero},
                {"idCentralDestinoEquiv", Tipo::Entero}, {"Unidades", Tipo::Texto, 5}, {"Vo", Tipo::Texto, 15},
                {"Ho", Tipo::Texto, 15}, {"Vd", Tipo::Texto, 15}, {"Hd", Tipo::Texto, 15},
                {"LongitudLineaRecta", Tipo::Real}, {"LongitudEnrutamiento", Tipo::Real},
                {"CostoPorE1PorKm", Tipo::Moneda}, {"CostoPorE1Segmento", Tipo::Moneda}},
            {}, {{Mas(escenario, {"IdAnillo", "Segmento"})}}),
        DeEscenario("infoRelacSDH",
            {{"UNO", Tipo::EnteroCorto}, {"DOS", Tipo::EnteroCorto}, {"idCentralSuperior", Tipo::Entero},
                {"idCentralOrigen", Tipo::Entero}, {"Usada", Tipo::Entero}},
            {}),
        DeEscenario("InfoSENAL",
            {{"idOperadorOrigen", Tipo::Entero, 0, true}, {"IdCentralOrigen", Tipo::Entero, 0, true},
                {"idOperadorDestino", Tipo::Entero, 0, true}, {"IdCentralDestino", Tipo::Entero, 0, true},
                {"Unidades", Tipo::Texto, 5}, {"Vo", Tipo::Texto, 15}, {"Ho", Tipo::Texto, 15}, {"Vd", Tipo::Texto, 15},
                {"Hd", Tipo::Texto, 15}, {"LongitudLineaRecta", Tipo::Real}, {"LongitudEnrutamiento", Tipo::Real},
                {"idCentralSuperior", Tipo::Entero}, {"TipoRuta", Tipo::Texto, 1},
                {"ClaseCentralOrigen", Tipo::Texto, 5}, {"ClaseCentralDestino", Tipo::Texto, 5},
                {"idRuta", Tipo::Entero}, {"TrafSenalizacion", Tipo::Real}, {"E1Senalizacion", Tipo::Entero},
                {"CostoPorE1PorKm", Tipo::Moneda}, {"CostoPorE1PorRuta", Tipo::Moneda}, {"idProveedor", Tipo::Entero},
                {"idItem", Tipo::Texto, 20}, {"CantEquipos", Tipo::EnteroCorto}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "idOperadorOrigen",
                "IdCentralOrigen", "idOperadorDestino", "IdCentralDestino"}),

        // Switching per exchange.
        DeEscenario("InfoCX",
            {idCentral, {"Descripcion", Tipo::Texto, 40}, {"VersionCentral", Tipo::Texto, 15},
                {"TecnologiaInalam", Tipo::Texto, 15}, {"ClaseCentral", Tipo::Texto, 5}, {"latitud", Tipo::Texto, 15},
                {"longitud", Tipo::Texto, 15}, {"unidades", Tipo::Texto, 5}, {"CantLineasEnEquipo", Tipo::Entero},
                {"CantLineasAlambrica", Tipo::Entero}, {"CantLineasInalambrica", Tipo::Entero},
                {"CantAbonadosEnServicio", Tipo::Entero}, {"CantAbonadosAlamRes", Tipo::Entero},
                {"CantAbonadosAlamNoRes", Tipo::Entero}, {"CantAbonadosInalamRes", Tipo::Entero},
                {"CantAbonadosInalamNoRes", Tipo::Entero}, {"TrafPromAbonadoRes", Tipo::Real},
                {"TrafPromAbonadoNoRes", Tipo::Real}, {"TrafPromTotalAbonado", Tipo::Real},
                {"PorcTrafLocal", Tipo::Real}, {"PorcTrafOtrasRedes", Tipo::Real},
                {"PorcTrafCentralesLocales", Tipo::Real}, {"PorcTrafCentralSuperior", Tipo::Real},
                {"idProveedor", Tipo::Entero}, {"idEquipo", Tipo::Texto, 20}, {"TrafLocal", Tipo::Real},
                {"TrafSaliente", Tipo::Real}, {"TrafEntrante", Tipo::Real}, {"TrafEstatico", Tipo::Real},
                {"TrafOtrosOperadores", Tipo::Real}, {"TrafDinamico", Tipo::Real}, {"E1Senalizacion", Tipo::Real},
                {"BHCA", Tipo::Real}, {"E1TotalesEtapaAbonado", Tipo::Entero}, {"E1TotalesEtapaTroncal", Tipo::Entero},
                {"CantSubmodulosLinea", Tipo::Entero}, {"CantSubmodulosInterfaz", Tipo::Entero},
                {"CantModulosTroncalesBasicos", Tipo::Entero}, {"E1EnlacesConexion", Tipo::Entero},
                {"CantProcesadores", Tipo::Entero}, {"CantTerminalesSenalizacion", Tipo::Entero},
                {"CantRectificadores", Tipo::Entero}, {"CantTotalRectificadores", Tipo::Entero},
                {"idItemLIN", Tipo::Texto, 20}, {"idItemINT", Tipo::Texto, 20}, {"idItemTRONC", Tipo::Texto, 20},
                {"idItemSELEC", Tipo::Texto, 20}, {"idItemPROC", Tipo::Texto, 20}, {"idItemSoftware", Tipo::Texto, 20},
                {"idItemDispositivoES", Tipo::Texto, 20}, {"idItemTerminalesSenalizacion", Tipo::Texto, 20},
                {"idItemControlSenalizacion", Tipo::Texto, 20}, {"idItemFUERZA", Tipo::Texto, 20},
                {"idItemBaterias", Tipo::Texto, 20}, {"iditemAire", Tipo::Texto, 20},
                {"iditemDistribuidor", Tipo::Texto, 20}, {"iditemTerreno", Tipo::Texto, 20},
                {"iditemEdificio", Tipo::Texto, 20}, {"FactorReservaProcesadorBHCA", Tipo::Real},
                {"FactorInversionesCXMDF", Tipo::Real}, {"ConsumoPotencia", Tipo::Real},
                {"CorrienteAlimentacionEquipos", Tipo::Real}, {"CorrienteTotal", Tipo::Real},
                {"CorrienteTotalConReserva", Tipo::Real}, {"BTU", Tipo::Real}, {"BTUconReserva", Tipo::Real},
                {"BTUtotales", Tipo::Real}, {"M2Central", Tipo::Real}, {"ToneladasRefrigeracion", Tipo::Entero}},
            porCentral),

        // Management: a supplier with PDH and SDH groups gives two identical rows.
        NumeradaDeEscenario("InfoGestionCXTX", "IdInfoGestionCXTX",
            {{"IdProveedor", Tipo::Entero}, {"IdEquipo", Tipo::Texto, 20}, {"Cantidad", Tipo::Real},
                {"idItemSistemaGestion", Tipo::Texto, 20}, {"idItemEstacionTrabajo", Tipo::Texto, 20},
                {"idItemSoftware", Tipo::Texto, 20}},
            escenario),
        DeEscenario("InfoGestionEnlac",
            {{"IdCentroGestion", Tipo::Entero}, {"IdPuntoGestion", Tipo::Entero}, {"LatitudCentro", Tipo::Texto, 15},
                {"LongitudCentro", Tipo::Texto, 15}, {"Latitud", Tipo::Texto, 15}, {"Longitud", Tipo::Texto, 15},
                {"UnidadesCentro", Tipo::Texto, 5}, {"Unidades", Tipo::Texto, 5},
                {"DistanciaACentroGestion", Tipo::Real}, {"DistanciaEnrutamiento", Tipo::Real},
                {"FactorLE", Tipo::Real}, {"idRuta", Tipo::Entero}, {"idItemFibra", Tipo::Texto, 20},
                {"idItemInstalacionFibra", Tipo::Texto, 20}},
            {}, {{Mas(escenario, {"IdCentroGestion", "IdPuntoGestion"})}}),
        DeEscenario("InfoSOPORTE",
            {{"Tamano", Tipo::Texto, 3}, {"InversionTotalRed", Tipo::Moneda}, {"InversionEdificiosCX", Tipo::Moneda},
                {"idItemComputadores", Tipo::Texto, 20}, {"idItemEdificios", Tipo::Texto, 20},
                {"idItemTerrenos", Tipo::Texto, 20}, {"idItemMuebles", Tipo::Texto, 20},
                {"idItemVehiculos", Tipo::Texto, 20}, {"PorcInversionComputadores", Tipo::Real},
                {"PorcInversionEdificios", Tipo::Real}, {"PorcInversionTerrenos", Tipo::Real},
                {"PorcInversionMuebles", Tipo::Real}, {"PorcInversionVehiculos", Tipo::Real},
                {"CostoComputadores", Tipo::Moneda}, {"CostoEdificios", Tipo::Moneda}, {"CostoTerrenos", Tipo::Moneda},
                {"CostoMuebles", Tipo::Moneda}, {"CostoVehiculos", Tipo::Moneda}},
            escenario),

        // Cost lines, appended by every costing step and cleared per component and subcomponent (codes
        // of digits the program writes itself).
        IndicesPorBytes(NumeradaDeEscenario("InfoINSUMOS", "IdInfoInsumos",
            {{"idComponente", Tipo::Texto, 5}, {"idSubcomponente", Tipo::Texto, 5}, {"idOrigen", Tipo::Texto, 5},
                {"idCentral", Tipo::Entero}, {"idAnillo", Tipo::Entero}, {"idRuta", Tipo::Entero},
                {"idItem", Tipo::Texto, 20}, {"Capacidad", Tipo::Entero}, {"Cantidad", Tipo::Real},
                {"CostoUnit", Tipo::Moneda}, {"CostoTotal", Tipo::Moneda}, {"FactorUtilizacion", Tipo::Real}},
            Mas(escenario, {"idComponente", "idSubcomponente"}))),
        IndicesPorBytes(DeEscenario("InfoOTROSOPEX",
            {{"idOrigen", Tipo::Texto, 5}, {"idComponente", Tipo::Texto, 5}, {"idSubcomponente", Tipo::Texto, 5},
                {"idItem", Tipo::Texto, 20}, {"Capacidad", Tipo::Entero}, {"Cantidad", Tipo::Real},
                {"CostoUnit", Tipo::Moneda}, {"CostoTotal", Tipo::Moneda}, {"FactorUtilizacion", Tipo::Real}},
            {}, {{Mas(escenario, {"idComponente", "idSubcomponente"})}})),

        // Capital cost per input line. The two flags stay integers 1/0: the distribution tests for 1.
        DeEscenario("InfoCA",
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idLineaInsumo", Tipo::Texto, 10, true}, {"CostoTotal", Tipo::Moneda},
                {"EsSensibleAlTrafico", Tipo::Entero}, {"EsDepreciable", Tipo::EnteroCorto},
                {"VidaUtil", Tipo::EnteroCorto}, {"PorcValorSalvamento", Tipo::Real},
                {"TarifaGravamenesInversion", Tipo::Real}, {"HorizonteProyeccion", Tipo::EnteroCorto},
                {"WACC", Tipo::Real}, {"TasaDescuento", Tipo::Real},
                {"DiasEntreFacturacionYRecaudo", Tipo::EnteroCorto}, {"TarifaImpuestoRenta", Tipo::Real},
                {"PorcCrecimientoGeometricoAnual", Tipo::Real}, {"TarifaGravamenesIngreso", Tipo::Real},
                {"CantAbonados", Tipo::Entero}, {"FactorK", Tipo::Real}, {"FactorL", Tipo::Real},
                {"PagoAnual", Tipo::Moneda}, {"CostoPorLinea", Tipo::Moneda}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "idComponente", "idSubcomponente",
                "idLineaInsumo"}),
        // Operating cost per account.
        DeEscenario("InfoOPEX",
            {{"Codigo", Tipo::Texto, 10, true}, {"idClase", Tipo::Texto, 1}, {"OtrosOpex", Tipo::EnteroCorto},
                {"FactorCostoGran", Tipo::Real}, {"FactorCostoMed", Tipo::Real}, {"FactorCostoPeq", Tipo::Real},
                {"TarifaGravamenesIngreso", Tipo::Real}, {"TarifaContribuciones", Tipo::Real},
                {"Tamano", Tipo::Texto, 5}, {"CantAbonados", Tipo::Entero}, {"WACC", Tipo::Real},
                {"TasaDescuento", Tipo::Real}, {"DiasEntreFacturacionYRecaudo", Tipo::EnteroCorto},
                {"idComponente", Tipo::Texto, 5}, {"Base", Tipo::Moneda}, {"FactorAplicado", Tipo::Real},
                {"ValorAnual", Tipo::Moneda}, {"CostoPorLinea", Tipo::Moneda}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "Codigo"}),
        // The base of the interconnection share of the operation and maintenance accounts, one row per
        // scenario: written by its runs in traffic mode 1, read by its runs in every other mode, so a
        // figure does not depend on what ran before in the program.
        DeEscenario("BaseAOMIX",
            {{"SumaE1Troncal", Tipo::Real}, {"MinutosAnualesCX", Tipo::Real}, {"MANT_CX", Tipo::Moneda},
                {"NOM_ADM", Tipo::Moneda}, {"NOM_OPE", Tipo::Moneda}, {"MANT_GE", Tipo::Moneda},
                {"CalculadaEn", Tipo::FechaHora}},
            escenario),

        // Interconnection: no scenario key; the last IX step of an operator and locality replaces them.
        // A route is one per operator, locality, ends and service.
        {"IXRutas", Clase::Resultado,
            {{"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}, {"IdLocalidadOrigen", Tipo::Texto, 5},
                {"IdOperadorOrigen", Tipo::Entero}, {"IdCentralOrigen", Tipo::Entero},
                {"IdLocalidadDestino", Tipo::Texto, 5}, {"IdOperadorDestino", Tipo::Entero},
                {"IdCentralDestino", Tipo::Entero}, {"E1Activos", Tipo::Real}, {"CantTrafico", Tipo::Real},
                {"Servicio", Tipo::Texto, 5}, {"TipoRuta", Tipo::Texto, 1}, {"TipoTrafico", Tipo::Texto, 255},
                {"SumaminutosTrafico", Tipo::Real}, {"pendiente", Tipo::Real}, {"Ap", Tipo::Real}, {"Nc", Tipo::Real},
                {"E1", Tipo::Real}, {"A_s", Tipo::Real}, {"Ncs", Tipo::Real}, {"E1s", Tipo::Real},
                {"mesMayorPico4", Tipo::Entero}, {"MayorPico4", Tipo::Real}, {"mesMayorPico2", Tipo::Entero},
                {"MayorPico2", Tipo::Real}},
            {},
            {{{"IdOperador", "IdLocalidad"}},
                {{"IdOperador", "IdLocalidad", "IdOperadorOrigen", "IdCentralOrigen", "IdOperadorDestino",
                     "IdCentralDestino", "Servicio"},
                    true}}},
        {"IXInterconexiones", Clase::Resultado,
            {{"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}, {"IdLocalidadOrigen", Tipo::Texto, 5},
                {"IdOperadorOrigen", Tipo::Entero}, {"IdCentralOrigen", Tipo::Entero},
                {"IdLocalidadDestino", Tipo::Texto, 5}, {"IdOperadorDestino", Tipo::Entero},
                {"IdCentralDestino", Tipo::Entero}, {"Ap", Tipo::Real}, {"Nc", Tipo::Real}, {"E1", Tipo::Real},
                {"Edesborde", Tipo::Real}, {"Ndesborde", Tipo::Real}},
            {}, {{{"IdOperador"}}}},
        {"IXNodos", Clase::Resultado,
            {{"IdCentral", Tipo::Entero}, {"Ap", Tipo::Real}, {"Nc", Tipo::Real}, {"E1", Tipo::Real},
                {"CantModulosTroncalesBasicos", Tipo::Real}, {"idItemTRONC", Tipo::Texto, 20},
                {"E1EnlacesConexion", Tipo::Entero}, {"E1TotalesEtapaTroncal", Tipo::Entero},
                {"idItemSELEC", Tipo::Texto, 20}, {"idItemTerminalesSenalizacion", Tipo::Texto, 20},
                {"idItemControlSenalizacion", Tipo::Texto, 20}, {"CantTerminalesSenalizacion", Tipo::Entero},
                {"E1S", Tipo::Real}},
            {}, {{{"IdCentral"}}}},

        // Listed by the generic report only; no step names its columns.
        {"infoSDH", Clase::Resultado, {{"IdInfoSDH", Tipo::Autonumerico, 0, true}}, {"IdInfoSDH"}, {}},
    };
}

} // namespace peln
