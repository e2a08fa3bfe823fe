/*
 * Keeps a fixed list of two-string entries, checks typed text against the tabla member of each
 * entry, and builds a select-all statement plus a message for oversized results. TablasGenericas
 * builds the list once and returns the same vector on every call. TablaGenericaAceptada scans that
 * list, ignoring case and skipping entries whose tabla is empty, and returns the text as the
 * caller typed it rather than the stored spelling. SentenciaGenerica pastes its argument unchanged
 * after "Select * from ". MensajeDemasiadosRegistros only supplies text and counts nothing.
 */
#include "reports/generico/Generico.h"

namespace peln {

// Returns a reference to a function-local static, so the vector is built on the first call and
// then lives until the program ends. Every caller sees the same object, so the reference can be
// kept. Entries keep the order written below, and the first string repeats in two of them
// ("Calculo Pares Metro Sec") while their second strings differ.
const std::vector<TablaGenerica>& TablasGenericas()
{
    // The last entry is a pair of null QStrings. TablaGenericaAceptada skips any entry whose tabla
    // is empty, so this entry can never be matched by the check, though it is still part of the
    // vector every caller iterates.
    static const std::vector<TablaGenerica> lista = {
        {QStringLiteral("AOMIX"), QStringLiteral("AOMIX")},
        {QStringLiteral("Bandas Inalambricas"), QStringLiteral("BandasInalam")},
        {QStringLiteral("Bastidores"), QStringLiteral("Bastidores")},
        {QStringLiteral("Bucles"), QStringLiteral("Bucles")},
        {QStringLiteral("Bucles Directa"), QStringLiteral("BuclesDir")},
        {QStringLiteral("Bucles Primaria"), QStringLiteral("BuclesPrim")},
        {QStringLiteral("Bucles Secundaria"), QStringLiteral("BuclesSec")},
        {QStringLiteral("Calculo Pares Metro Sec"), QStringLiteral("CalcParesMetroCalSec")},
        {QStringLiteral("Calculo Pares Metro Sec"), QStringLiteral("CalcParesMetroSec")},
        {QStringLiteral("Cantidad Armarios"), QStringLiteral("CantArmarios")},
        {QStringLiteral("Cantidad Cajas"), QStringLiteral("CantCajas")},
        {QStringLiteral("Central Equivalente"), QStringLiteral("CentralEquiv")},
        {QStringLiteral("Centrales"), QStringLiteral("Centrales")},
        {QStringLiteral("Ciudades"), QStringLiteral("Ciudades")},
        {QStringLiteral("Clases Central"), QStringLiteral("ClasesCentral")},
        {QStringLiteral("Codigos Centrales"), QStringLiteral("CodigosCentrales")},
        {QStringLiteral("Componentes"), QStringLiteral("Componentes")},
        {QStringLiteral("Listado de Componentes"), QStringLiteral("ComponentesLst")},
        {QStringLiteral("Costo Inalambrica"), QStringLiteral("CostoInalam")},
        {QStringLiteral("Cuentas"), QStringLiteral("Cuentas")},
        {QStringLiteral("CxH1"), QStringLiteral("CXh1")},
        {QStringLiteral("Enrutamiento"), QStringLiteral("Enrutamiento")},
        {QStringLiteral("Equipos"), QStringLiteral("Equipos")},
        {QStringLiteral("Escenarios Modulos"), QStringLiteral("EscenarioModulos")},
        {QStringLiteral("Escenarios"), QStringLiteral("Escenarios")},
        {QStringLiteral("Especificaciones Abonado"), QStringLiteral("EspecABO")},
        {QStringLiteral("Especificaciones Centrales"), QStringLiteral("EspecCentrales")},
        {QStringLiteral("Especificaciones Control"), QStringLiteral("EspecCNTRL")},
        {QStringLiteral("Especificaciones Fuerza"), QStringLiteral("EspecFZA")},
        {QStringLiteral("Especificaciones Gestion"), QStringLiteral("EspecGESTION")},
        {QStringLiteral("Especificaciones PDH"), QStringLiteral("EspecPDH")},
        {QStringLiteral("Especificaciones Procesador"), QStringLiteral("EspecPROC")},
        {QStringLiteral("Especificaciones SDH"), QStringLiteral("EspecSDH")},
        {QStringLiteral("Especificaciones Selector "), QStringLiteral("EspecSELEC")},
        {QStringLiteral("Especificaciones Señalizacion"), QStringLiteral("EspecSENAL")},
        {QStringLiteral("Especificaciones Soporte"), QStringLiteral("EspecSOPORTE")},
        {QStringLiteral("Especificaciones Troncal"), QStringLiteral("EspecTRONC")},
        {QStringLiteral("Especificaciones TX"), QStringLiteral("EspecTX")},
        {QStringLiteral("Facutracion"), QStringLiteral("Facturacion")},
        {QStringLiteral("GH1"), QStringLiteral("Gh1")},
        {QStringLiteral("GH2"), QStringLiteral("Gh2")},
        {QStringLiteral("GH3"), QStringLiteral("Gh3")},
        {QStringLiteral("Impuestos"), QStringLiteral("Impuestos")},
        {QStringLiteral("Info Abonado"), QStringLiteral("infoABO")},
        {QStringLiteral("Info Aerea"), QStringLiteral("InfoAEREA")},
        {QStringLiteral("Info Anillos"), QStringLiteral("InfoAnillos")},
        {QStringLiteral("Info Anillos Detallado "), QStringLiteral("InfoAnillosDet")},
        {QStringLiteral("Info Capex"), QStringLiteral("infoCA")},
        {QStringLiteral("Info Capex Distribucion"), QStringLiteral("infoCADistr")},
        {QStringLiteral("Info Cajas"), QStringLiteral("infoCAJAS")},
        {QStringLiteral("Info CX"), QStringLiteral("InfoCX")},
        {QStringLiteral("Info CX Distribucion"), QStringLiteral("infoCXDistr")},
        {QStringLiteral("Info Gestion CX-TX"), QStringLiteral("InfoGestionCXTX")},
        {QStringLiteral("Info Gestion Enlaces"), QStringLiteral("InfoGestionEnlac")},
        {QStringLiteral("Info Insumos"), QStringLiteral("infoINSUMOS")},
        {QStringLiteral("Info Opex"), QStringLiteral("infoOPEX")},
        {QStringLiteral("Info Opex Distribucion"), QStringLiteral("infoOPEXDistr")},
        {QStringLiteral("Info Otros Opex"), QStringLiteral("InfoOTROSOPEX")},
        {QStringLiteral("Info Planta Externa"), QStringLiteral("InfoPE")},
        {QStringLiteral("Info Red"), QStringLiteral("infoRED")},
        {QStringLiteral("Info Relacion SDH"), QStringLiteral("infoRelacSDH")},
        {QStringLiteral("Info Ruta"), QStringLiteral("infoRUTA")},
        {QStringLiteral("Info SDH"), QStringLiteral("infoSDH")},
        {QStringLiteral("Info Señal"), QStringLiteral("infoSENAL")},
        {QStringLiteral("Info Soporte"), QStringLiteral("InfoSOPORTE")},
        {QStringLiteral("Info Tráfico"), QStringLiteral("infoTR")},
        {QStringLiteral("Info TX"), QStringLiteral("infoTX")},
        {QStringLiteral("InH1"), QStringLiteral("InH1")},
        {QStringLiteral("InH2"), QStringLiteral("Inh2")},
        {QStringLiteral("Items"), QStringLiteral("Items")},
        {QStringLiteral("Jerarq cost AOM Dist"), QStringLiteral("JerarquiaCostosAOMDistr")},
        {QStringLiteral("Jerarq cost INV Dist"), QStringLiteral("JerarquiaCostosInvDistr")},
        {QStringLiteral("Lineas Insumos"), QStringLiteral("LineasInsumos")},
        {QStringLiteral("Localidades Adjuntas"), QStringLiteral("LocalidadesAdjuntas")},
        {QStringLiteral("Medidas"), QStringLiteral("Medidas")},
        {QStringLiteral("Monedas"), QStringLiteral("Monedas")},
        {QStringLiteral("Niveles Ceraunicos"), QStringLiteral("NivelesCer")},
        {QStringLiteral("Operadores"), QStringLiteral("Operadores")},
        {QStringLiteral("Operador Localidad"), QStringLiteral("OperadorLocalidad")},
        {QStringLiteral("Parametros"), QStringLiteral("Parametros")},
        {QStringLiteral("Parametros Originales"), QStringLiteral("parametrosorg")},
        {QStringLiteral("Pares Metro Cal Dir"), QStringLiteral("ParesMetroCalDir")},
        {QStringLiteral("Paras Metro Cal Prim"), QStringLiteral("ParesMetroCalPrim")},
        {QStringLiteral("Paras Metro Cal Sec"), QStringLiteral("ParesMetroCalSec")},
        {QStringLiteral("Paras Metro Dir"), QStringLiteral("ParesMetroDir")},
        {QStringLiteral("Paras Metro Prim"), QStringLiteral("ParesMetroPrim")},
        {QStringLiteral("Paras Metro Sec"), QStringLiteral("ParesMetroSec")},
        {QStringLiteral("PeH4"), QStringLiteral("PEh4")},
        {QStringLiteral("PeH5"), QStringLiteral("PEh5")},
        {QStringLiteral("Primaria"), QStringLiteral("primaria")},
        {QStringLiteral("Proveedores Equipo"), QStringLiteral("ProveedEquiv")},
        {QStringLiteral("Proveedores"), QStringLiteral("Proveedores")},
        {QStringLiteral("Rectificadores"), QStringLiteral("Rectificadores")},
        {QStringLiteral("Red Aerea"), QStringLiteral("RedAerea")},
        {QStringLiteral("Red Aerea Det"), QStringLiteral("RedAereaDet")},
        {QStringLiteral("Relacion Camaras"), QStringLiteral("RelacCamaras")},
        {QStringLiteral("Relacion Centrales"), QStringLiteral("RelacCentrales")},
        {QStringLiteral("Relacion Ductos"), QStringLiteral("RelacDuctos")},
        {QStringLiteral("Relacion Repavimientacion"), QStringLiteral("RelacRepav")},
        {QStringLiteral("Resistividades"), QStringLiteral("Resistividades")},
        {QStringLiteral("Resultados de distribucion"), QStringLiteral("ResultadosDistr")},
        {QStringLiteral("Resumen de distribucion"), QStringLiteral("ResumenDistr")},
        {QStringLiteral("Resumen distribucion Red Ab"), QStringLiteral("ResumenDistrRedAb")},
        {QStringLiteral("Rutas de Interconexion"), QStringLiteral("IXRutas")},
        {QStringLiteral("Sig"), QStringLiteral("Sig")},
        {QStringLiteral("Sistemas Gestion"), QStringLiteral("SistemasGestion")},
        {QStringLiteral("Subcomponentes"), QStringLiteral("Subcomponentes")},
        {QStringLiteral("Tamaño Anillos"), QStringLiteral("TamanosAnillo")},
        {QStringLiteral("Tamaño Empreasa"), QStringLiteral("TamanosEmpr")},
        {QStringLiteral("Tamaño Armarios"), QStringLiteral("TamArmarios")},
        {QStringLiteral("Tecnologia Transmision"), QStringLiteral("TecnoTransmision")},
        {QStringLiteral("Tipificacion Ceraunica"), QStringLiteral("TipifCer")},
        {QStringLiteral("Tipificaciones"), QStringLiteral("Tipificaciones")},
        {QStringLiteral("Tipificacion Red"), QStringLiteral("TipifRed")},
        {QStringLiteral("Tipifciacion Sincronismo"), QStringLiteral("TipifSincro")},
        {QStringLiteral("Tipo Impuesto"), QStringLiteral("TipImp")},
        {QStringLiteral("Tipo Origen"), QStringLiteral("TipoOrigen")},
        {QStringLiteral("Tipos Elemento"), QStringLiteral("TiposElemento")},
        {QStringLiteral("Tipo Servicio"), QStringLiteral("TipoServicio")},
        {QStringLiteral("Tipos Red"), QStringLiteral("TiposRed")},
        {QStringLiteral("Tipos Ruta"), QStringLiteral("TiposRuta")},
        {QStringLiteral("Trafico"), QStringLiteral("Trafico")},
        {QStringLiteral("TrH1"), QStringLiteral("Trh1")},
        {QStringLiteral("Trh2"), QStringLiteral("Trh2")},
        {QStringLiteral("TxH1"), QStringLiteral("TXh1")},
        {QString(), QString()},
    };
    return lista;
}

std::optional<QString> TablaGenericaAceptada(const QString& texto)
{
    // Empty text is turned away before the scan. It could not match anyway, because empty tabla
    // entries are skipped below, but returning here avoids walking the whole list for nothing.
    if (texto.isEmpty())
        return std::nullopt;
    // Linear scan over the list with a case-insensitive comparison. On a hit the caller's own text
    // is returned, not t.tabla. For example, if an entry's tabla is "Bucles" and the caller passes
    // "bUCLES", the result is "bUCLES". No trimming is done, so " Bucles" with a leading space
    // fails. Likewise, an entry whose tabla ends in a space only matches text that carries that
    // same trailing space.
    for (const TablaGenerica& t : TablasGenericas())
        if (!t.tabla.isEmpty() && t.tabla.compare(texto, Qt::CaseInsensitive) == 0)
            return texto;
    // Reached when no entry matched: unknown names, names that differ by spacing, or text equal
    // only to an empty entry. The nullopt lets the caller tell a rejected name apart from an
    // accepted one without checking for an empty string.
    return std::nullopt;
}

QString SentenciaGenerica(const QString& tabla)
{
    // The name is appended verbatim, with no quoting or escaping, so the statement contains
    // exactly the text it receives. For example, "Bucles" gives "Select * from Bucles". Passing
    // the accepted text from TablaGenericaAceptada keeps the caller's casing in the query, since
    // that function returns the text as typed.
    return QStringLiteral("Select * from ") + tabla;
}

QString MensajeDemasiadosRegistros()
{
    // Only the message text is produced here. No row count is compared in this function, so the
    // 65535 in the wording is not enforced by this code.
    return QStringLiteral("Demasiados Registros para Mostrar (Max. 65535).");
}

} // namespace peln
