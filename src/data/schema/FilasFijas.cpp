// Rows every database holds: codes the program names itself and that no window creates.

#include "Esquema.h"

namespace peln {

std::vector<FilaFija> FilasFijas()
{
    return {
        // A new scenario gets one load-state row per module.
        {"Modulos", {"idmodulo", "Descripcion"},
            {{"PG", "Parametros Generales"}, {"PE", "Planta Externa"}, {"CX", "Conmutación"}, {"TX", "Transmisión"},
                {"TR", "Tráfico"}, {"CP", "Capex"}, {"OP", "Opex"}, {"AL", "Algoritmos"}, {"IX", "Interconexión"}}},

        {"TipoOrigen", {"TipoOrigen", "Descripcion"}, {{"I", "Importado"}, {"C", "Clonado"}}},

        // Which services of a traffic row count; any other mode counts as basic.
        {"ModosTrafico", {"ModoTrafico", "Descripcion"},
            {{1, "TPBCL"}, {2, "TPBCL + IX"}, {3, "TPBCL + ISP"}, {4, "TPBCL + IX + ISP"}, {5, "IX"}, {6, "ISP"},
                {7, "IX + ISP"}}},

        {"TipoServicio", {"idServicio"}, {{"TPBCL"}, {"IX"}, {"ISP"}}},

        {"TiposRuta", {"TipoRuta"}, {{"T"}, {"H"}, {"D"}, {"I"}}},

        // Levels follow the switching hierarchy: a TLS sits under a virtual tandem of level 1.
        {"ClasesCentral", {"ClaseCentral", "Nivel"}, {{"TS", 1}, {"TLS", 2}, {"LS", 2}, {"RSU", 3}}},

        // "50" and "51" (interconnection share of switching) are subcomponents of "02".
        {"Componentes", {"IdComponente", "Nombre"},
            {{"01", "Planta Externa"}, {"02", "Conmutación"}, {"03", "Transmisión"}, {"04", "Gestión"},
                {"05", "Soporte"}, {"NA", "No Aplica"}}},

        // Every subcomponent a step writes cost lines under: the capital cost lines join on it.
        {"Subcomponentes", {"IdComponente", "IdSubComponente", "Nombre"},
            {{"01", "01", "Repartidor y accesorios"}, {"01", "02", "Red primaria y directa"},
                {"01", "03", "Red secundaria"}, {"01", "04", "Acceso inalámbrico"},
                {"02", "11", "Infraestructura central"}, {"02", "12", "Etapa de abonado"},
                {"02", "13", "Etapa troncal"}, {"02", "14", "Selector"}, {"02", "15", "Procesador y control"},
                {"02", "16", "Señalización"}, {"02", "17", "Energía"}, {"02", "19", "Edificios"},
                {"02", "20", "Repartidor principal"}, {"02", "50", "Troncales interconexión"},
                {"02", "51", "Señalización interconexión"}, {"03", "21", "Equipos de transmisión"},
                {"03", "22", "Canalización"}, {"03", "23", "Cable e instalación"},
                {"03", "24", "Cable enlaces señalización"}, {"03", "25", "Canalización señalización"},
                {"03", "27", "Sincronización"}, {"04", "30", "Canalización gestión"},
                {"04", "31", "Enlaces de gestión"}, {"04", "32", "Gestión conmutación"},
                {"04", "33", "Gestión transmisión"}, {"04", "34", "Facturación"}, {"04", "35", "Gestión de red"},
                {"04", "36", "Gestión de negocio"}, {"04", "37", "Gestión elementos de red"},
                {"05", "41", "Terrenos y edificios"}, {"05", "42", "Muebles, computadores y vehículos"}}},

        // The interconnection step reads the four accounts and writes their IX twins.
        {"Cuentas", {"Codigo", "Descripcion", "idClase", "idComponente"},
            {{"MANT_CX", "Mantenimiento Conmutación", "O", "02"}, {"MANT_GE", "Mantenimiento Gestión", "O", "04"},
                {"NOM_ADM", "Nómina Administrativa", "A", QVariant()}, {"NOM_OPE", "Nómina Operativa", "O", QVariant()},
                {"NOM_ADM_IX", "Nómina Administrativa Interconexión", "A", "NA"},
                {"NOM_OPE_IX", "Nómina Operativa Interconexión", "A", "NA"},
                {"MANT_CX_IX", "Mantenimiento Conmutación Interconexión", "O", "02"},
                {"MANT_GE_IX", "Mantenimiento Gestión Interconexión", "O", "04"}}},

        // Fixed item codes of the cost lines the steps write; the user completes line and account.
        {"Items", {"idItem"},
            {{"CXTROIX"}, {"CXSENTERIX"}, {"SISTEMAS-FAC"}, {"GESTION-RED"}, {"GESTION-NEG"}, {"GESTION-ELEM-RED"},
                {"PROC-REG-FAC"}, {"IMPR-PRIM-HOJA"}, {"DISTRIB-FAC"}, {"USO-ESPECTRO"}}},

        // The distribution only updates these rows, found by the exact text.
        {"InfoCXDistr", {"Variable", "SB", "SA", "SBSA"},
            {{"Usuarios", 0.0, 0.0, 0.0}, {"Enlaces", 0.0, 0.0, 0.0}, {"Tráfico minutos año", 0.0, 0.0, 0.0},
                {"Tráfico por usuario mes (minutos)", 0.0, 0.0, 0.0}, {"Contribución tráfico", 0.0, 0.0, 0.0}}},

        {"ValoresBooleanos", {"valor"}, {{true}, {false}}},

        // The distribution's input and hierarchy rows of the fixed accounts (the code first: it tells
        // a row present). The interconnection twins serve the additional service only.
        {"InfoOPEXDistr",
            {"Codigo", "ClaseCosto", "DescripcionClase", "Descripcion", "idComponenteAsociado", "CostoconIX",
                "CostosinIX"},
            {{"MANT_CX", "O", "Operación y mantenimiento", "Mantenimiento Conmutación", "02", 0.0, 0.0},
                {"MANT_GE", "O", "Operación y mantenimiento", "Mantenimiento Gestión", "04", 0.0, 0.0},
                {"NOM_ADM", "A", "Administración", "Nómina Administrativa", "NA", 0.0, 0.0},
                {"NOM_OPE", "O", "Operación y mantenimiento", "Nómina Operativa", "NA", 0.0, 0.0},
                {"NOM_ADM_IX", "A", "Administración", "Nómina Administrativa Interconexión", "NA", 0.0, 0.0},
                {"NOM_OPE_IX", "A", "Administración", "Nómina Operativa Interconexión", "NA", 0.0, 0.0},
                {"MANT_CX_IX", "O", "Operación y mantenimiento", "Mantenimiento Conmutación Interconexión", "02", 0.0,
                    0.0},
                {"MANT_GE_IX", "O", "Operación y mantenimiento", "Mantenimiento Gestión Interconexión", "04", 0.0,
                    0.0}}},
        {"JerarquiaCostosAOMDistr",
            {"Codigo", "ClaseCosto", "DescripcionClase", "Descripcion", "idComponenteAsociado",
                "ExclusivoServicioBasico", "ExclusivoServicioAdicional", "ConjuntoServicioAdicional"},
            {{"MANT_CX", "O", "Operación y mantenimiento", "Mantenimiento Conmutación", "02", false, false, false},
                {"MANT_GE", "O", "Operación y mantenimiento", "Mantenimiento Gestión", "04", false, false, false},
                {"NOM_ADM", "A", "Administración", "Nómina Administrativa", "NA", false, false, false},
                {"NOM_OPE", "O", "Operación y mantenimiento", "Nómina Operativa", "NA", false, false, false},
                {"NOM_ADM_IX", "A", "Administración", "Nómina Administrativa Interconexión", "NA", false, true, false},
                {"NOM_OPE_IX", "A", "Administración", "Nómina Operativa Interconexión", "NA", false, true, false},
                {"MANT_CX_IX", "O", "Operación y mantenimiento", "Mantenimiento Conmutación Interconexión", "02", false,
                    true, false},
                {"MANT_GE_IX", "O", "Operación y mantenimiento", "Mantenimiento Gestión Interconexión", "04", false,
                    true, false}}},
    };
}

} // namespace peln
