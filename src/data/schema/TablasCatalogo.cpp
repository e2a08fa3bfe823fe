// Catalogues, the per-user settings and the security tables.
// ParametrosOrg is declared beside Parametros (TablasCopiaEscenario.cpp): both share one column list.

#include "Esquema.h"

namespace peln {

namespace {

// A table no step reads column by column: the generic report exports it with "Select *" and the
// shell opens it whole, so it only has to exist. One numbered column keeps it creatable.
Tabla SoloExistencia(const QString& nombre, Clase clase)
{
    // The column name is "Id" followed by the table name with only its first letter raised, the
    // rest kept as given: "primaria" gives "IdPrimaria", "TipImp" gives "IdTipImp" and
    // "UsuariosOperadores" gives "IdUsuariosOperadores". An empty name would give just "Id".
    const QString id = "Id" + nombre.left(1).toUpper() + nombre.mid(1);
    // The braces fill Tabla in declaration order: name, class, one Columna (the id, Autonumerico,
    // size 0, NOT NULL, no default), the primary key made of that same column, and no indices.
    // ordenadaPorClave keeps its false default. An Autonumerico column is meant to be a table's
    // sole key, so the key list must name exactly this one column.
    return {nombre, clase, {{id, Tipo::Autonumerico, 0, true}}, {id}, {}};
}

} // namespace

// Builds the catalogue, settings and security declarations in a fixed order. First come the tables
// written out in full, then the nine existence-only tables from the loop, then UsuariosOperadores.
// Each call rebuilds the list from scratch. The tables that FilasFijas fills (Modulos, TipoOrigen,
// ModosTrafico, TipoServicio, TiposRuta, ClasesCentral, Componentes, Subcomponentes, Cuentas,
// Items, ValoresBooleanos) are declared here. Their column names and text sizes must keep matching
// those fixed rows, or creating the fixed rows fails.
std::vector<Tabla> TablasCatalogo()
{
    // Each entry is aggregate-initialised in the order name, class, columns, primary key, indices.
    // Each column is given as {name, type, size, NOT NULL, default}, with trailing fields left at
    // their defaults. An index written {{cols}} is non-unique; {{cols}, true} makes it unique. A
    // table with an empty key list, such as CentralEquiv, EspecPDH, EspecTX or EspecSOPORTE, has
    // no primary key, so duplicate rows are accepted. Text key columns compare without regard to
    // case, so "t" and "T" would collide in TiposRuta.
    std::vector<Tabla> t = {
        // Copied by position into Algoritmos: exactly these three columns, in this order.
        {"AlgoritmosOrg", Clase::Catalogo,
            {{"IdAlgoritmo", Tipo::Texto, 50, true}, {"Descripcion", Tipo::Texto, 80}, {"Algoritmo", Tipo::Memo}},
            {"IdAlgoritmo"}, {}},

        {"Bastidores", Clase::Catalogo, {{"Escala", Tipo::Real, 0, true}, {"Tamano", Tipo::Real}}, {"Escala"}, {}},

        {"CapacidadElemento", Clase::Catalogo,
            {{"TipoElemento", Tipo::Texto, 1, true}, {"Capacidad", Tipo::EnteroCorto, 0, true}},
            {"TipoElemento", "Capacidad"}, {}},

        // One row per supplier is expected but not enforced; the first row of a supplier is used.
        {"CentralEquiv", Clase::Catalogo,
            {{"idProveedor", Tipo::Entero}, {"idProveedorEquiv", Tipo::Entero}, {"idEquipo", Tipo::Texto, 20}}, {},
            {{{"idProveedor"}}}},

        {"Ciudades", Clase::Catalogo,
            {{"CodCiudad", Tipo::Texto, 5, true}, {"NombreCiudad", Tipo::Texto, 40}, {"CodDep", Tipo::Texto, 5},
                {"z", Tipo::Real}},
            {"CodCiudad"}, {}},

        {"ClasesCentral", Clase::Catalogo, {{"ClaseCentral", Tipo::Texto, 5, true}, {"Nivel", Tipo::Entero}},
            {"ClaseCentral"}, {}},

        // IDCentral is the exchange id used everywhere; the operator's own code may repeat.
        {"CodigosCentrales", Clase::Catalogo,
            {{"IDCentral", Tipo::Autonumerico, 0, true}, {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5},
                {"IdCentralStr", Tipo::Texto, 10}},
            {"IDCentral"}, {{{"IdOperador", "IdLocalidad", "IdCentralStr"}}}},

        {"Componentes", Clase::Catalogo, {{"IdComponente", Tipo::Texto, 5, true}, {"Nombre", Tipo::Texto, 30}},
            {"IdComponente"}, {}},

        {"Cuentas", Clase::Catalogo,
            {{"Codigo", Tipo::Texto, 10, true}, {"Descripcion", Tipo::Texto, 50}, {"idClase", Tipo::Texto, 1},
                {"OtrosOpex", Tipo::EnteroCorto}, {"FactorCostoGran", Tipo::Real}, {"FactorCostoMed", Tipo::Real},
                {"FactorCostoPeq", Tipo::Real}, {"idComponente", Tipo::Texto, 5}},
            {"Codigo"}, {}},

        {"Equivalencias", Clase::Catalogo, {{"TipoElemento", Tipo::Texto, 1, true}, {"idEquivalente", Tipo::Texto, 20}},
            {"TipoElemento"}, {}},

        {"EspecABO", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"MaxNumLineas", Tipo::Real}, {"Erlangs", Tipo::Real},
                {"idItemLIN", Tipo::Texto, 20}, {"idItemINT", Tipo::Texto, 20}},
            {"idComponente", "idSubcomponente", "idEquipo"}, {}},

        {"EspecCentrales", Clase::Catalogo,
            {{"idEquipo", Tipo::Texto, 20, true}, {"ConsumoPotenciaAirePorAbonado", Tipo::Real},
                {"ConsumoPotenciaAirePorE1", Tipo::Real}, {"Area", Tipo::Real}, {"AreaAdscrita", Tipo::Real},
                {"FactorInversionesCXMDF", Tipo::Real}, {"idAireAcondicionado", Tipo::Texto, 20},
                {"idDistribuidor", Tipo::Texto, 20}, {"idTerreno", Tipo::Texto, 20}, {"idEdificio", Tipo::Texto, 20}},
            {"idEquipo"}, {}},

        {"EspecCNTRL", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"idItemSoftware", Tipo::Texto, 20},
                {"idItemDispositivoES", Tipo::Texto, 20}},
            {"idComponente", "idSubcomponente", "idEquipo"}, {}},

        {"EspecGESTION", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idProveedor", Tipo::Entero, 0, true},
                {"idItemSistemaGestionCX", Tipo::Texto, 20}, {"idItemEstacionTrabajoCX", Tipo::Texto, 20},
                {"idItemSoftwareAdicCX", Tipo::Texto, 20}, {"idItemSistemaGestionTX", Tipo::Texto, 20},
                {"idItemEstacionTrabajoTX", Tipo::Texto, 20}, {"idItemSoftwareAdicTX", Tipo::Texto, 20}},
            {"idComponente", "idProveedor"}, {}},

        // Scale look-up per supplier; ties are possible.
        {"EspecPDH", Clase::Catalogo,
            {{"idProveedor", Tipo::Entero}, {"Capacidad", Tipo::Entero}, {"idItem", Tipo::Texto, 20},
                {"idEquipo", Tipo::Texto, 20}, {"Cantidad", Tipo::Entero}, {"CapacidadMax", Tipo::Entero},
                {"FactorInversionesAdic", Tipo::Real}},
            {}, {{{"idProveedor", "Capacidad"}}}},

        {"EspecPROC", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"Capacidad", Tipo::Real}, {"idItem", Tipo::Texto, 20}},
            {"idComponente", "idSubcomponente", "idEquipo"}, {}},

        // Edited as a grid, a row written back by its supplier, capacity and maximum capacity: one row
        // each. Columns stay optional for rows stored before they were required.
        {"EspecSDH", Clase::Catalogo,
            {{"idProveedor", Tipo::Entero}, {"CapacidadMax", Tipo::Entero}, {"Umbral", Tipo::Real},
                {"Capacidad", Tipo::Entero}, {"Cantidad", Tipo::Entero}, {"idEquipo", Tipo::Texto, 20},
                {"idItem", Tipo::Texto, 20}, {"FactorInversionesAdic", Tipo::Real}},
            {}, {{{"idProveedor", "Capacidad", "CapacidadMax"}, true}}},

        {"EspecSELEC", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"Capacidad", Tipo::Entero, 0, true}, {"idItem", Tipo::Texto, 20}},
            {"idComponente", "idSubcomponente", "idEquipo", "Capacidad"}, {}},

        {"EspecSENAL", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubComponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"idItemTerminal", Tipo::Texto, 20},
                {"idItemControl", Tipo::Texto, 20}},
            {"idComponente", "idSubComponente", "idEquipo"}, {}},

        // idSoporte may repeat (the later row wins), so no key.
        {"EspecSOPORTE", Clase::Catalogo,
            {{"idSoporte", Tipo::Texto, 255}, {"IdItem", Tipo::Texto, 20}, {"PorcValoracionGran", Tipo::Real},
                {"PorcValoracionMed", Tipo::Real}, {"PorcValoracionPeq", Tipo::Real}},
            {}, {}},

        {"EspecTRONC", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5, true}, {"idSubcomponente", Tipo::Texto, 5, true},
                {"idEquipo", Tipo::Texto, 20, true}, {"E1", Tipo::Real}, {"idItem", Tipo::Texto, 20}},
            {"idComponente", "idSubcomponente", "idEquipo"}, {}},

        {"EspecTX", Clase::Catalogo,
            {{"idComponente", Tipo::Texto, 5}, {"idSubcomponente", Tipo::Texto, 5}, {"idItemInsumo", Tipo::Texto, 20},
                {"idItemInstalacion", Tipo::Texto, 20}, {"Escala", Tipo::Real}, {"Cantidad", Tipo::Real},
                {"Porcentaje", Tipo::Real}},
            {}, {{{"idComponente", "idSubcomponente"}}}},

        {"Impuestos", Clase::Catalogo,
            {{"CodCiudad", Tipo::Texto, 5, true}, {"TarifaGravamenesIngreso", Tipo::Real},
                {"TarifaGravamenesInversion", Tipo::Real}, {"TarifaContribuciones", Tipo::Real}},
            {"CodCiudad"}, {}},

        {"Items", Clase::Catalogo,
            {{"idItem", Tipo::Texto, 20, true}, {"Nombre", Tipo::Texto, 80}, {"idMedida", Tipo::Entero},
                {"idLineaInsumo", Tipo::Texto, 10}, {"UsaEscalas", Tipo::Entero}, {"idReferencia", Tipo::Texto, 20},
                {"Cuenta", Tipo::Texto, 10}},
            {"idItem"}, {}},

        // Check boxes store 1/0 as integers (copied into InfoCA and tested for 1).
        {"LineasInsumos", Clase::Catalogo,
            {{"IdLineaInsumo", Tipo::Texto, 10, true}, {"Descripcion", Tipo::Texto, 80}, {"Nivel", Tipo::Entero},
                {"EsUltimoNivel", Tipo::Entero}, {"IdLineaOrigen", Tipo::Texto, 10},
                {"EsSensibleAlTrafico", Tipo::Entero}, {"EsDepreciable", Tipo::Entero}, {"VidaUtil", Tipo::Entero},
                {"PorcValorSalvamento", Tipo::Real}, {"TarifaImpuestoInversion", Tipo::Real},
                {"PorcValoracionGran", Tipo::Real}, {"PorcValoracionMed", Tipo::Real},
                {"PorcValoracionPeq", Tipo::Real}, {"TarifaImpuestoInversiones", Tipo::Real}},
            {"IdLineaInsumo"}, {}},

        {"ListaPrec", Clase::Catalogo, {{"IdVersion", Tipo::Entero, 0, true}, {"IdItem", Tipo::Texto, 20, true}},
            {"IdVersion", "IdItem"}, {}},

        {"ListaPrecDet", Clase::Catalogo,
            {{"idVersion", Tipo::Entero, 0, true}, {"idItem", Tipo::Texto, 20, true},
                {"idMoneda", Tipo::Entero, 0, true}, {"idLocalidad", Tipo::Texto, 5, true},
                {"Escala", Tipo::Real, 0, true}, {"Precio", Tipo::Moneda}},
            {"idVersion", "idItem", "idMoneda", "idLocalidad", "Escala"}, {}},

        {"LocalidadesAdjuntas", Clase::Catalogo,
            {{"IdOperador", Tipo::Entero, 0, true}, {"IdLocalidad", Tipo::Texto, 5, true},
                {"IdLocalidadGestion", Tipo::Texto, 5, true}},
            {"IdOperador", "IdLocalidad"}, {}},

        {"Medidas", Clase::Catalogo,
            {{"IdMedida", Tipo::Entero, 0, true}, {"Nombre", Tipo::Texto, 20}, {"Simbolo", Tipo::Texto, 5}},
            {"IdMedida"}, {}},

        {"ModosTrafico", Clase::Catalogo,
            {{"ModoTrafico", Tipo::EnteroCorto, 0, true}, {"Descripcion", Tipo::Texto, 30}}, {"ModoTrafico"}, {}},

        // A new scenario gets one EscenarioModulos row per row here.
        {"Modulos", Clase::Catalogo, {{"idmodulo", Tipo::Texto, 2, true}, {"Descripcion", Tipo::Texto, 50}},
            {"idmodulo"}, {}},

        {"Monedas", Clase::Catalogo,
            {{"idMoneda", Tipo::Entero, 0, true}, {"Descripcion", Tipo::Texto, 20}, {"Simbolo", Tipo::Texto, 5}},
            {"idMoneda"}, {}},

        {"NivelesCer", Clase::Catalogo,
            {{"nivel", Tipo::EnteroCorto, 0, true}, {"Tipored", Tipo::Texto, 1, true}, {"PorcProtecc", Tipo::Real}},
            {"nivel", "Tipored"}, {}},

        {"Operadores", Clase::Catalogo, {{"IdOperador", Tipo::Entero, 0, true}, {"Nombre", Tipo::Texto, 100}},
            {"IdOperador"}, {}},

        // Holds 5-character locality codes in a 10-character column, as the operators window declares it.
        {"OperadorLocalidad", Clase::Catalogo,
            {{"IdOperador", Tipo::Entero, 0, true}, {"IdLocalidad", Tipo::Texto, 10, true}},
            {"IdOperador", "IdLocalidad"}, {}},

        {"Proveedores", Clase::Catalogo, {{"IdProveedor", Tipo::Entero, 0, true}, {"Nombre", Tipo::Texto, 80}},
            {"IdProveedor"}, {}},

        {"Rectificadores", Clase::Catalogo,
            {{"CantAbonados", Tipo::Entero, 0, true}, {"Corriente", Tipo::Real},
                {"idItemRectificadores", Tipo::Texto, 20}, {"idItemBaterias", Tipo::Texto, 20}},
            {"CantAbonados"}, {}},

        {"RedAerea", Clase::Catalogo, {{"idRedAerea", Tipo::Texto, 5, true}, {"ParesMetro", Tipo::Real}},
            {"idRedAerea"}, {}},

        {"RedAereaDet", Clase::Catalogo,
            {{"idRedAerea", Tipo::Texto, 5, true}, {"calibre", Tipo::Real, 0, true}, {"idItem", Tipo::Texto, 20, true},
                {"Cantidad", Tipo::Real}},
            {"idRedAerea", "calibre", "idItem"}, {}},

        {"RelacCamaras", Clase::Catalogo,
            {{"Escala", Tipo::Entero, 0, true}, {"idItem", Tipo::Texto, 20}, {"Minimo", Tipo::Entero},
                {"Maximo", Tipo::Entero}},
            {"Escala"}, {}},

        {"RelacDuctos", Clase::Catalogo, {{"NumDuctos", Tipo::EnteroCorto, 0, true}, {"Cantidad", Tipo::Real}},
            {"NumDuctos"}, {}},

        {"RelacRepav", Clase::Catalogo, {{"NumDuctos", Tipo::EnteroCorto, 0, true}, {"Ancho", Tipo::Real}},
            {"NumDuctos"}, {}},

        // Joined on the gauge by equality: a double, like every other Calibre column.
        {"Resistividades", Clase::Catalogo, {{"calibre", Tipo::Real, 0, true}, {"Resistividad", Tipo::Real}},
            {"calibre"}, {}},

        {"Subcomponentes", Clase::Catalogo,
            {{"IdComponente", Tipo::Texto, 5, true}, {"IdSubComponente", Tipo::Texto, 5, true},
                {"Nombre", Tipo::Texto, 30}},
            {"IdComponente", "IdSubComponente"}, {}},

        {"TamanosEmpr", Clase::Catalogo, {{"CantAbonados", Tipo::Entero, 0, true}, {"Tamano", Tipo::Texto, 3}},
            {"CantAbonados"}, {}},

        {"TamArmarios", Clase::Catalogo, {{"capacidad", Tipo::Entero, 0, true}, {"Tamano", Tipo::Texto, 255}},
            {"capacidad"}, {}},

        {"Tipificaciones", Clase::Catalogo,
            {{"TipoRed", Tipo::Texto, 1, true}, {"Escala", Tipo::Real, 0, true}, {"Valor", Tipo::Real}},
            {"TipoRed", "Escala"}, {}},

        {"TipifSincro", Clase::Catalogo,
            {{"Tamano", Tipo::Texto, 3, true}, {"idItem", Tipo::Texto, 20, true}, {"Cantidad", Tipo::Real},
                {"AplicaSegunMultiplexores", Tipo::Logico}},
            {"Tamano", "idItem"}, {}},

        {"TipoOrigen", Clase::Catalogo, {{"TipoOrigen", Tipo::Texto, 1, true}, {"Descripcion", Tipo::Texto, 15}},
            {"TipoOrigen"}, {}},

        {"TiposElemento", Clase::Catalogo, {{"TipoElemento", Tipo::Texto, 1, true}, {"Descripcion", Tipo::Texto, 40}},
            {"TipoElemento"}, {}},

        {"TipoServicio", Clase::Catalogo, {{"idServicio", Tipo::Texto, 5, true}}, {"idServicio"}, {}},

        {"TiposRuta", Clase::Catalogo, {{"TipoRuta", Tipo::Texto, 1, true}}, {"TipoRuta"}, {}},

        {"ValoresBooleanos", Clase::Catalogo, {{"valor", Tipo::Logico, 0, true}}, {"valor"}, {}},

        // One row per user; the New/Del switches ask before inserting or deleting a record of the entity.
        {"Preferencias", Clase::Ajustes,
            {{"IdUsuario", Tipo::Texto, 10, true}, {"IdVersion", Tipo::Entero}, {"LoadProyecto", Tipo::Entero},
                {"LoadEscenario", Tipo::Entero}, {"LocalidadesAdjuntas", Tipo::Entero}, {"NewVersion", Tipo::Entero},
                {"DelVersion", Tipo::Entero}, {"NewEscenario", Tipo::Entero}, {"DelEscenario", Tipo::Entero},
                {"NewProyecto", Tipo::Entero}, {"DelProyecto", Tipo::Entero}, {"NewLocalidad", Tipo::Entero},
                {"DelLocalidad", Tipo::Entero}, {"NewOperador", Tipo::Entero}, {"DelOperador", Tipo::Entero},
                {"NewLineaInsumo", Tipo::Entero}, {"DelLineaInsumo", Tipo::Entero}, {"NewItem", Tipo::Entero},
                {"DelItem", Tipo::Entero}, {"NewListaPrecDet", Tipo::Entero}, {"DelListaPrecDet", Tipo::Entero},
                {"NewAlgoritmo", Tipo::Entero}, {"DelAlgoritmo", Tipo::Entero}, {"NewMoneda", Tipo::Entero},
                {"DelMoneda", Tipo::Entero}, {"NewProveedor", Tipo::Entero}, {"DelProveedor", Tipo::Entero},
                {"NewImpuestos", Tipo::Entero}, {"DelImpuestos", Tipo::Entero}, {"NewRelacCamara", Tipo::Entero},
                {"DelRelacCamara", Tipo::Entero}, {"NewMedida", Tipo::Entero}, {"DelMedida", Tipo::Entero},
                {"NewLocalidadesAdjuntas", Tipo::Entero}, {"DelLocalidadesAdjuntas", Tipo::Entero},
                // PostgreSQL: the database role whose row it is, the only one (besides the schema's
                // owner) that may change it: each role keeps its own row of a user, so a row another
                // role adds under a user's name never stands in that user's way. Empty on SQLite.
                {"RolBase", Tipo::Texto, 63, true, "''"}},
            {"IdUsuario", "RolBase"}, {}},

        // The security template lives in row 1, stored byte for byte.
        {"Perfiles", Clase::Seguridad, {{"id", Tipo::Entero, 0, true}, {"Data", Tipo::Blob}}, {"id"}, {}},
    };

    // Listed by the generic report or opened whole by the shell; no step names their columns.
    for (const char* nombre : {"ComponentesLst", "Equipos", "EspecFZA", "primaria", "ProveedEquiv", "TamanosAnillo",
             "TecnoTransmision", "TipImp", "TiposRed"})
        t.push_back(SoloExistencia(nombre, Clase::Catalogo));
    // Added on its own, outside the loop, because it takes Clase::Seguridad rather than
    // Clase::Catalogo. Its generated key column is IdUsuariosOperadores.
    t.push_back(SoloExistencia("UsuariosOperadores", Clase::Seguridad));
    // The returned order is the literal list first, then ComponentesLst through TiposRed in the
    // loop's order, then UsuariosOperadores last.
    return t;
}

} // namespace peln
