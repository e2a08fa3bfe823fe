// The scenario's working copies, filled by the module loads and clones from a version's imported
// data or from the default tables, and read by the run.

#include "Esquema.h"

namespace peln {

namespace {

// Copied by position from ParametrosOrg after the three key columns: one list serves both tables.
// Inspector subsets in inspector order, each followed by the columns the run reads beside them.
std::vector<Columna> ColumnasParametros()
{
    return {
        // switching
        {"FactorInversionesCXControl", Tipo::Real},
        {"FactorInversionesCXFuerza", Tipo::Real},
        {"FactorInversionesCXMDF", Tipo::Real},
        {"PotenciaPorAbonado", Tipo::Real},
        {"VoltajeCentrales", Tipo::Real},
        {"CorrienteRecarga", Tipo::Real},
        {"ReservaDeCorriente", Tipo::Real},
        {"idEquipoCX", Tipo::Texto, 20},
        {"PorcReservaTecnicaCX", Tipo::Real},
        {"RelacInversionTerrenoAOficCen", Tipo::Real},
        {"RelacInversionEdificioAOficCen", Tipo::Real},
        {"RelacCostosIngInstAInversionCX", Tipo::Real},
        {"RelacCostosEqFuerzaOtrosACX", Tipo::Real},
        {"FactorAplicacionTraficoCX", Tipo::Real},
        {"FactorReservaProcesadorBHCA", Tipo::Real},
        // outside plant
        {"ProcesarGeneracionPares", Tipo::EnteroCorto},
        {"PorcRedAereaPostes_DS", Tipo::Real},
        {"PorcRedAereaMural_DS", Tipo::Real},
        {"PorcRedAereaPostes_S", Tipo::Real},
        {"PorcRedAereaMural_S", Tipo::Real},
        {"PorcOcupacionStrips", Tipo::Real},
        {"PorcOcupacionCajas", Tipo::Real},
        {"idRedAereaPostesTipica", Tipo::Texto, 5},
        {"idRedAereaMuralTipica", Tipo::Texto, 5},
        {"idInstalacionesPostes", Tipo::Texto, 5},
        {"idInstalacionesMural", Tipo::Texto, 5},
        {"PorcCanDir", Tipo::Real},
        {"DistPromEntrCam_RP_RD", Tipo::Real},
        {"DistPromEntrCamSec", Tipo::Real},
        {"CapacidadCablePromPrim", Tipo::Real},
        {"CapacidadCablePromSec", Tipo::Real},
        {"NumDuctosMinPrim", Tipo::EnteroCorto},
        {"NumDuctosSecA", Tipo::EnteroCorto},
        {"NumDuctosSecB", Tipo::EnteroCorto},
        {"NumDuctosMinSec", Tipo::EnteroCorto},
        {"idItemInalambrica", Tipo::Texto, 20},
        // traffic
        {"ModoTrafico", Tipo::EnteroCorto},
        {"PorcTrafLocal", Tipo::Real},
        {"PorcTrafHaciaOtrasRedes", Tipo::Real},
        {"PorcTrafHaciaOtrasCentrales", Tipo::Real},
        {"PorcTrafHaciaCentralesTande", Tipo::Real},
        {"PorcTrafDirectoHaciaOtrasCe", Tipo::Real},
        {"PorcAbonadosResPorCentral", Tipo::Real},
        {"PorcAbonadosComercPorCentral", Tipo::Real},
        {"TrafPromPorAbonado", Tipo::Real},
        {"TrafPromAbonRes", Tipo::Real},
        {"TrafPromAbonNoRes", Tipo::Real},
        {"VelocidadEnlace", Tipo::Real},
        {"MSUporLlamada", Tipo::Entero},
        {"LongitudPromedioMensaje", Tipo::Entero},
        {"PorcUsoEnlaceSenalizacion7", Tipo::Real},
        {"PorcLineasServicioANumLineasEq", Tipo::Real},
        {"PorcTrafCursadoEnHoraPico", Tipo::Real},
        {"ProbabilidadPerdida", Tipo::Real},
        {"ProbabilidadPerdidaRutaDir", Tipo::Real},
        {"ProbabilidadPerdidaRutaTan", Tipo::Real},
        {"DuracPromUnaLlamada", Tipo::Real},
        {"PorcIntentosLlamadaExitosos", Tipo::Real},
        {"DuracPromUnaLlamadaTasada", Tipo::Real},
        {"NumPromImpulsosTasacionPorLlam", Tipo::Real},
        {"NumPromMinPorImpulsoTasacion", Tipo::Real},
        {"NumMinUnImpulsoTasacionYSig", Tipo::Real},
        {"MetodoImportacionTR", Tipo::EnteroCorto},
        {"Desborde", Tipo::Real},
        // transmission
        {"DistanciaMaximaEntreCentrales", Tipo::Real},
        {"idProveedorTX", Tipo::Entero},
        {"TipoTecnologiaTX", Tipo::Texto, 3},
        {"FactorUtilizacionCableTX", Tipo::Real},
        {"FactorOcupacCanalizTX", Tipo::Real},
        {"FactorInversionesAdicTX", Tipo::Real},
        {"NumMinimoNodos", Tipo::EnteroCorto},
        {"NumMaximoNodos", Tipo::EnteroCorto},
        {"FactorLE", Tipo::Real},
        {"CargaTraficoMaximaSenalizacion", Tipo::Real},
        // management links and billing
        {"FactorUtilizacionCableGestion", Tipo::Real},
        {"FactorOcupacionGx", Tipo::Real},
        {"CantRegistrosHoraFac", Tipo::Real},
        {"CantRegistrosProcesadosFac", Tipo::Real},
        {"PorcAplicableATercPrimHoja", Tipo::Real},
        {"CostoProcesamientoDatosHoraFac", Tipo::Moneda},
        {"CostoImpresionHoja", Tipo::Moneda},
        {"CostoEntregaHoja", Tipo::Moneda},
        // capex and opex
        {"HorizonteProyeccion", Tipo::EnteroCorto},
        {"PorcCrecimientoGeometricoAnual", Tipo::Real},
        {"WACC", Tipo::Real},
        {"TarifaImpuestoRenta", Tipo::Real},
        {"TasaCambio", Tipo::Moneda},
        {"DiasEntreFacturacionYRecaudo", Tipo::EnteroCorto},
        {"SalarioMinimoLegalVigente", Tipo::Moneda},
        {"FactorTopeAOMIX", Tipo::Real},
        {"FactorReemplazoAOMIX", Tipo::Real},
    };
}

Tabla Parametros()
{
    std::vector<Columna> columnas = {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
        {"IdEscenario", Tipo::Entero, 0, true}};
    const std::vector<Columna> resto = ColumnasParametros();
    columnas.insert(columnas.end(), resto.begin(), resto.end());
    return {"Parametros", Clase::CopiaEscenario, columnas, {"IdVersion", "IdProyecto", "IdEscenario"}, {}};
}

} // namespace

std::vector<Tabla> TablasCopiaEscenario()
{
    const QStringList escenario = {"IdVersion", "IdProyecto", "IdEscenario"};
    return {
        Parametros(),

        // The default parameters: a catalogue, declared here to share the column list. Every row
        // is copied into each scenario, so it holds exactly one.
        {"ParametrosOrg", Clase::Catalogo, ColumnasParametros(), {}, {}},

        // Copied by position from AlgoritmosOrg after the scenario key. A present row switches one
        // built-in routine of the run on.
        {"Algoritmos", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdAlgoritmo", Tipo::Texto, 50, true},
                {"Descripcion", Tipo::Texto, 80}, {"Algoritmo", Tipo::Memo}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdAlgoritmo"}, {}},

        // Bands carry no id of their own.
        {"BandasInalam", Clase::CopiaEscenario,
            {{"IdBandasInalam", Tipo::Autonumerico, 0, true}, {"IdProyecto", Tipo::Entero},
                {"IdEscenario", Tipo::Entero}, {"IdVersion", Tipo::Entero}, {"IdOperador", Tipo::Entero},
                {"IdLocalidad", Tipo::Texto, 5}, {"FrecuenciaInferior", Tipo::Real}, {"FrecuenciaSuperior", Tipo::Real},
                {"Consecutivo", Tipo::Entero}},
            {"IdBandasInalam"}, {{escenario}}},

        // Shared by every scenario of the same version, operator and locality. The key is what keeps
        // a second scenario's loop copy from duplicating the rows. Its network comes before the
        // exchange: each network is loaded on its own, and so goes in as one stretch of the key
        // instead of one piece into every exchange's loops already there.
        {"Bucles", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"IdLocalidad", Tipo::Texto, 5, true}, {"IdCentral", Tipo::Entero, 0, true},
                {"TipoRed", Tipo::Texto, 1, true}, {"TipoElementoOrig", Tipo::Texto, 1},
                {"IdElementoOrig", Tipo::Texto, 255, true}, {"TipoElementoDest", Tipo::Texto, 1},
                {"IdElementoDest", Tipo::Texto, 255, true}, {"Calibre", Tipo::Real}, {"Capacidad", Tipo::Entero},
                {"CapacidadSecundaria", Tipo::Entero}, {"ValorBucle", Tipo::Real}, {"Distancia", Tipo::Real},
                {"ParesMetro", Tipo::Real}},
            {"IdVersion", "IdOperador", "IdLocalidad", "TipoRed", "IdCentral", "IdElementoOrig", "IdElementoDest"}, {},
            true},

        {"Centrales", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"IdLocalidad", Tipo::Texto, 5, true}, {"IdCentral", Tipo::Entero, 0, true},
                {"Descripcion", Tipo::Texto, 40}, {"IdProveedor", Tipo::Entero}, {"VersionCentral", Tipo::Texto, 15},
                {"ClaseCentral", Tipo::Texto, 5}, {"TiempoLlamada", Tipo::Real}, {"Latitud", Tipo::Texto, 15},
                {"Longitud", Tipo::Texto, 15}, {"CantLineasEnEquipo", Tipo::Entero},
                {"CantLineasAlambrica", Tipo::Entero}, {"CantLineasInalambrica", Tipo::Entero},
                {"CantAbonadosEnServicio", Tipo::Entero}, {"CantAbonadosAlamRes", Tipo::Entero},
                {"CantAbonadosAlamNoRes", Tipo::Entero}, {"CantAbonadosInalamRes", Tipo::Entero},
                {"CantAbonadosInalamNoRes", Tipo::Entero}, {"TrafPromAbonadoRes", Tipo::Real},
                {"TrafPromAbonadoNoRes", Tipo::Real}, {"TrafPromTotalAbonado", Tipo::Real},
                {"TecnologiaInalam", Tipo::Texto, 15}, {"Unidades", Tipo::Texto, 5}, {"idEquipo", Tipo::Texto, 20},
                {"PorcTrafLocal", Tipo::Real}, {"PorcTrafOtrasRedes", Tipo::Real},
                {"PorcTrafCentralesLocales", Tipo::Real}, {"PorcTrafCentralSuperior", Tipo::Real},
                {"PorcAbonRes", Tipo::Real}, {"PorcAbonNoRes", Tipo::Real}, {"x", Tipo::Real}, {"y", Tipo::Real}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "IdCentral"}, {}},

        // The average of the version's rows for the scenario's operator and locality.
        {"CostoInalam", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5},
                {"CostoLineaInalambrica", Tipo::Moneda}},
            {"IdVersion", "IdProyecto", "IdEscenario"}, {}},

        {"Enrutamiento", Clase::CopiaEscenario,
            {{"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero}, {"IdVersion", Tipo::Entero},
                {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}, {"idOperadorOrigen", Tipo::Entero},
                {"IdCentralOrigen", Tipo::Entero}, {"IdOperadorDestino", Tipo::Entero},
                {"IdCentralDestino", Tipo::Entero}, {"TipoRuta", Tipo::Texto, 1},
                {"ClaseCentralOrigen", Tipo::Texto, 5}, {"ClaseCentralDestino", Tipo::Texto, 5}},
            {}, {{escenario}}},

        {"Facturacion", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"IdLocalidad", Tipo::Texto, 5, true}, {"CantFacturasMes", Tipo::Real},
                {"CantRegistrosHora", Tipo::Real}, {"CantRegistrosFactura", Tipo::Real},
                {"CostoProcDatosHora", Tipo::Moneda}, {"CostoImpresionHoja", Tipo::Moneda},
                {"CostoEntregaHoja", Tipo::Moneda}, {"DiasFondeo", Tipo::Entero}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad"}, {}},

        {"RelacCentrales", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5},
                {"IdCentral", Tipo::Entero, 0, true}, {"idCentralSuperior", Tipo::Entero}, {"Latitud", Tipo::Texto, 15},
                {"Longitud", Tipo::Texto, 15}, {"LatitudCentralSuperior", Tipo::Texto, 15},
                {"LongitudCentralSuperior", Tipo::Texto, 15}, {"Unidades", Tipo::Texto, 5},
                {"UnidadesCentralSuperior", Tipo::Texto, 5}, {"ClaseCentral", Tipo::Texto, 5},
                {"ClaseCentralSuperior", Tipo::Texto, 5}, {"LongitudLineaRecta", Tipo::Real},
                {"LongitudEnrutamiento", Tipo::Real}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdCentral"}, {}},

        {"Sig", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"IdLocalidad", Tipo::Texto, 5, true}, {"CostoCartografia", Tipo::Moneda},
                {"CostoInventarioRed", Tipo::Moneda}, {"CostoConversion", Tipo::Moneda},
                {"CostoSoftware", Tipo::Moneda}, {"CostoInterfaces", Tipo::Moneda}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad"}, {}},

        {"SistemasGestion", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero, 0, true}, {"IdProyecto", Tipo::Entero, 0, true},
                {"IdEscenario", Tipo::Entero, 0, true}, {"IdOperador", Tipo::Entero, 0, true},
                {"IdLocalidad", Tipo::Texto, 5, true}, {"CostoSistFacturacion", Tipo::Moneda},
                {"CostoSistGeografico", Tipo::Moneda}, {"CostoGestionSS7", Tipo::Moneda},
                {"CostoGestionAcceso", Tipo::Moneda}, {"CostoReclamosDanos", Tipo::Moneda},
                {"CostoAtencionClientes", Tipo::Moneda}},
            {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad"}, {}},

        // Copied from imported rows that nothing keeps unique: indexed, not keyed.
        {"TipifCer", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero}, {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5},
                {"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero}, {"IdCentral", Tipo::Entero},
                {"TipoRed", Tipo::Texto, 1}, {"NivelCeramico", Tipo::EnteroCorto}},
            {}, {{{"IdVersion", "IdProyecto", "IdEscenario", "IdCentral", "TipoRed"}}}},

        {"TipifRed", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero}, {"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero},
                {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}, {"IdCentral", Tipo::Entero},
                {"TipoRed", Tipo::Texto, 1}, {"IdDistrito", Tipo::Texto, 15}, {"PorcCan", Tipo::Real},
                {"RedMural", Tipo::Entero}},
            {}, {{{"IdVersion", "IdProyecto", "IdEscenario", "IdCentral", "TipoRed", "IdDistrito"}}}},

        // Exchange codes may be null, and a route and service may repeat in the source.
        {"Trafico", Clase::CopiaEscenario,
            {{"IdVersion", Tipo::Entero}, {"IdProyecto", Tipo::Entero}, {"IdEscenario", Tipo::Entero},
                {"IdOperador", Tipo::Entero}, {"IdLocalidad", Tipo::Texto, 5}, {"idOperadorOrigen", Tipo::Entero},
                {"IdCentralOrigen", Tipo::Entero}, {"idOperadorDestino", Tipo::Entero},
                {"IdCentralDestino", Tipo::Entero}, {"Servicio", Tipo::Texto, 5}, {"CantTrafico", Tipo::Real},
                {"CantTraficoIX", Tipo::Real}, {"CantTraficoISP", Tipo::Real}, {"ClaseCentralOrigen", Tipo::Texto, 5},
                {"ClaseCentralDestino", Tipo::Texto, 5}},
            {},
            {{{"IdVersion", "IdProyecto", "IdEscenario", "idOperadorOrigen", "IdCentralOrigen", "idOperadorDestino",
                "IdCentralDestino", "Servicio"}}}},
    };
}

} // namespace peln
