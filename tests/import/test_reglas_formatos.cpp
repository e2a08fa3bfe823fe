// The rule list of every plain format: one row per case, alone in the load, is
// kept or logged with the first rule it breaks.

#include "FixturaImportacion.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// One row of a format's rule list: the name labels failures through SCOPED_TRACE, the overrides
// replace or add columns on the format's valid row, and the message is the single log entry
// expected when the row is rejected.
struct Caso {
    const char* nombre;
    Fila cambios; // over the format's valid row
    QString mensaje; // empty: the row is kept
};

// Each TEST_F gets a fresh environment from SetUp, but every case passed to probar within one test
// shares it, which is why probar clears the previous case's leftovers first.
class ValidaFormato : public ::testing::Test {
protected:
    EntornoImportacion e;

    void SetUp() override
    {
        // C1 in 05001 is the exchange every base row names; C5 sits in 05002, so a row from the
        // default locality that names it fails the lookup, while a traffic destination in 05002
        // finds it.
        e.central("05001", "C1", "LS", 101);
        e.central("05002", "C5", "LS", 105);
        e.central("05001", "C3", "LS", 103, "6:15:00", "75:30:00", 2); // another version
        // An exchange whose load was not accepted does not count.
        e.insertar("CXH1", {{"IdCentral", "C2"}, {"CodCentral", -7}, {"ClaseCentral", "LS"}});
    }

    // Runs each case alone: clears the last case's surviving row and log, merges the overrides
    // over the base, inserts and validates, then checks whether the row stayed in the load and
    // what was logged.
    void probar(const QString& tabla, const Fila& base, const std::vector<Caso>& casos)
    {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            // Only rows still in the running load (Loaded = 1) are removed, so rows with any other
            // Loaded value stay in the table between cases.
            e.sql("DELETE FROM " + tabla + " WHERE Loaded = 1");
            // The log table is the format's table name plus TmpLog; emptying it lets each case see
            // only its own messages.
            e.sql("DELETE FROM " + tabla + "TmpLog");
            // Overrides go first and are kept even when the base lacks them, so key columns such
            // as IdOperador or IdLocalidad can be set without being in the base.
            Fila fila = c.cambios;
            // Base columns are appended only if no override names them; for {"IdCentral", ""} over
            // the Conmutacion base, the row gets the empty IdCentral plus the other 18 base
            // columns.
            for (const auto& [n, v] : base) {
                bool cambiado = false;
                for (const auto& [m, w] : c.cambios)
                    cambiado = cambiado || m.compare(n, Qt::CaseInsensitive) == 0;
                if (!cambiado)
                    fila.emplace_back(n, v);
            }
            e.insertar(tabla, fila);
            e.validar(tabla);
            // A rejected row leaves the load, so 1 means kept and 0 means removed.
            const int quedan = e.contar("SELECT COUNT(*) FROM " + tabla + " WHERE Loaded = 1");
            const QStringList log = e.filas("SELECT Error FROM " + tabla + "TmpLog");
            // An empty message means the row must stay and nothing may be logged; otherwise it
            // must be removed with exactly one entry, so a row that breaks two rules logs only the
            // first.
            if (c.mensaje.isEmpty()) {
                EXPECT_EQ(quedan, 1);
                EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
            } else {
                EXPECT_EQ(quedan, 0);
                EXPECT_EQ(log, QStringList{c.mensaje});
            }
        }
    }
};

// A valid switching row whose counts satisfy the cross-checks: 60 wired plus 40 wireless lines
// equal the 100 in equipment, and the four subscriber counts add up to 80 against 90 in service.
TEST_F(ValidaFormato, Conmutacion)
{
    const Fila base = {{"IdCentral", "C7"}, {"CodCentral", -1}, {"NombreCentral", "Centro"}, {"IdProveedor", 7},
        {"ClaseCentral", "LS"}, {"TiempoLlamada", 2}, {"CoordX", "6:15:00"}, {"CoordY", "75:30:00"},
        {"LineasEnEquipo", 100}, {"LineasAlambrica", 60}, {"LineasInAlambrica", 40}, {"AbonServicio", 90},
        {"AbonAlamResidencial", 30}, {"AbonAlamNoResidencial", 20}, {"AbonInalamResidencial", 20},
        {"AbonInalamNoResidencial", 10}, {"TraficoAbonResidencial", 0.1}, {"TraficoAbonNoResidencial", 0.2},
        {"TraficoTotalAbonado", 0.3}};
    // The relation cases push one count out of step: 70+40 lines no longer make 100, 50+20 wired
    // subscribers exceed 60 wired lines, 35+10 wireless exceed 40, 70 in service falls under the
    // 80 subscribers and 110 exceeds the 100 lines.
    probar("CXH1", base,
        {
            {"válida", {}, ""},
            {"sin central", {{"IdCentral", ""}}, "Llave Incompleta"},
            {"central nula", {{"IdCentral", QVariant()}}, "Llave Incompleta"},
            {"operador 0", {{"IdOperador", 0}}, "Llave Incompleta"},
            {"sin localidad", {{"IdLocalidad", ""}}, "Llave Incompleta"},
            {"dos reglas: la primera", {{"IdCentral", ""}, {"NombreCentral", ""}}, "Llave Incompleta"},
            {"localidad", {{"IdLocalidad", "99999"}}, "Codigo Localidad Inexistente"},
            {"operador", {{"IdOperador", 9}}, "Operador Inexistente"},
            {"nombre", {{"NombreCentral", ""}}, "Falta Nombre de Central"},
            {"proveedor", {{"IdProveedor", 8}}, "Proveedor Inexistente"},
            {"proveedor nulo", {{"IdProveedor", QVariant()}}, "Proveedor Inexistente"},
            {"clase", {{"ClaseCentral", "XX"}}, "Clase Central Inexistente"},
            {"coordenada X", {{"CodCentral", -10099}}, "Coordenada X Invalida"},
            {"coordenada Y", {{"CodCentral", -10098}}, "Coordenada Y Invalida"},
            {"coordenada X larga", {{"CodCentral", -10199}}, "Coordenada X Excede Longitud (15 max)"},
            {"coordenada Y larga", {{"CodCentral", -10198}}, "Coordenada Y Excede Longitud (15 max)"},
            {"sin líneas LS", {{"LineasEnEquipo", 0}}, "Falta Lineas en Equipo"},
            {"sin líneas TS",
                {{"ClaseCentral", "TS"}, {"LineasEnEquipo", 0}, {"LineasAlambrica", 0}, {"LineasInAlambrica", 0},
                    {"AbonServicio", 0}, {"AbonAlamResidencial", 0}, {"AbonAlamNoResidencial", 0},
                    {"AbonInalamResidencial", 0}, {"AbonInalamNoResidencial", 0}},
                ""},
            {"tiempo de llamada", {{"TiempoLlamada", 0}}, "Invalido valor para Tiempo de Llamada"},
            {"tráfico residencial 1", {{"TraficoAbonResidencial", 1}}, ""},
            {"tráfico residencial", {{"TraficoAbonResidencial", 1.5}},
                "Invalido valor para Tráfico Abonado Residencial"},
            {"tráfico no residencial", {{"TraficoAbonNoResidencial", 2}},
                "Invalido valor para Tráfico Abonado No Residencial"},
            {"tráfico total", {{"TraficoTotalAbonado", 1.01}}, "Invalido valor para Tráfico Total Abonado"},
            {"líneas", {{"LineasAlambrica", 70}}, "Incorrecta Relación Lineas en Equipo"},
            {"abonados alámbricos", {{"AbonAlamResidencial", 50}}, "I/R Abonados Alambricas"},
            {"abonados inalámbricos", {{"AbonInalamResidencial", 35}}, "I/R Abonados InAlambricas"},
            {"suma de abonados", {{"AbonServicio", 70}}, "I/R Suma Total Abonados en Servicio con Lineas en Equipo"},
            {"abonados en servicio", {{"AbonServicio", 110}}, "I/R Abon Servicio con Lineas Equipo"},
        });
}

// Exchange lookups against CXH1 reject an unknown code, one present only in an unaccepted load,
// one of another version and one of another locality with the same message, yet match a code that
// differs only in case.
TEST_F(ValidaFormato, RedPrimaria)
{
    // The cases mark the bounds: capacity 1999 is kept and 2000 rejected, calibres 0.4 and 0.6 are
    // kept while 0.45 is not, and a loop value of 0 is kept as long as the distance is not also 0.
    const Fila base
        = {{"IdCentral", "C1"}, {"CodCentral", -1}, {"TipoRed", "P"}, {"TipoElemento", "A"}, {"IdElemento", "A1"},
            {"Calibre", 0.4}, {"Capacidad", 100}, {"CapacidadSecundaria", 50}, {"ValorBucle", 1}, {"Distancia", 1}};
    probar("BuclesPrim", base,
        {
            {"válida", {}, ""},
            {"llave y calibre: la llave", {{"IdElemento", ""}, {"Calibre", 0.7}}, "Llave Incompleta"},
            {"sin tipo", {{"TipoElemento", ""}}, "Llave Incompleta"},
            {"localidad", {{"IdLocalidad", "99999"}}, "Codigo Localidad Inexistente"},
            {"operador", {{"IdOperador", 9}}, "Operador Inexistente"},
            {"central desconocida", {{"IdCentral", "C9"}}, "Central Inexistente en CXH1"},
            {"central no aceptada", {{"IdCentral", "C2"}}, "Central Inexistente en CXH1"},
            {"central de otra versión", {{"IdCentral", "C3"}}, "Central Inexistente en CXH1"},
            {"central de otra localidad", {{"IdCentral", "C5"}}, "Central Inexistente en CXH1"},
            {"central con otra caja", {{"IdCentral", "c1"}}, ""},
            {"tipo", {{"TipoElemento", "C"}}, "Tipo Elemento Invalido"},
            {"bucle y distancia", {{"ValorBucle", 0}, {"Distancia", 0}}, "Falta Valor para Bucle y Distancia"},
            {"solo distancia", {{"ValorBucle", 0}}, ""},
            {"capacidad 0", {{"Capacidad", 0}}, "Falta Valor para Capacidad"},
            {"capacidad 1999", {{"Capacidad", 1999}}, ""},
            {"capacidad 2000", {{"Capacidad", 2000}}, "Capacidad Primaria Invalida"},
            {"secundaria 2000", {{"CapacidadSecundaria", 2000}}, "Capacidad Secundaria Invalida"},
            {"calibre", {{"Calibre", 0.45}}, "Valor Invalido para Calibre"},
            {"calibre 0,6", {{"Calibre", 0.6}}, ""},
        });
}

// Cases shared by the direct and secondary loop formats, whose base rows use type C; type A is
// valid in the primary network but rejected here.
std::vector<Caso> CasosBucleDirecto()
{
    return {
        {"válida", {}, ""},
        {"sin elemento", {{"IdElemento", ""}}, "Llave Incompleta"},
        {"central desconocida", {{"IdCentral", "C9"}}, "Central Inexistente en CXH1"},
        {"bucle y distancia antes que el tipo", {{"ValorBucle", 0}, {"Distancia", 0}, {"TipoElemento", "A"}},
            "Falta Valor para Bucle y Distancia"},
        {"tipo", {{"TipoElemento", "A"}}, "Tipo Elemento Invalido"},
        {"calibre", {{"Calibre", 0.7}}, "Valor Invalido para Calibre"},
        {"caja", {{"Capacidad", 30}}, "Capacidad Invalida para Cajas"},
        {"strip con capacidad de caja", {{"TipoElemento", "S"}, {"Capacidad", 10}}, "Capacidad Invalida para Strips"},
        {"strip", {{"TipoElemento", "S"}, {"Capacidad", 30}}, ""},
        {"R sin prueba de capacidad", {{"TipoElemento", "R"}, {"Capacidad", 999}}, ""},
    };
}

TEST_F(ValidaFormato, RedDirecta)
{
    // This base carries a loop value with distance 0, while the secondary base below has distance
    // 3 with loop value 0, so either value alone passes the shared rule.
    probar("BuclesDir",
        {{"IdCentral", "C1"}, {"CodCentral", -1}, {"TipoElemento", "C"}, {"IdElemento", "E1"}, {"Calibre", 0.5},
            {"Capacidad", 10}, {"ValorBucle", 1}, {"Distancia", 0}},
        CasosBucleDirecto());
}

TEST_F(ValidaFormato, RedSecundaria)
{
    probar("BuclesSec",
        {{"IdCentral", "C1"}, {"CodCentral", -1}, {"IdDistrito", "D1"}, {"TipoElemento", "C"}, {"IdElemento", "E1"},
            {"Calibre", 0.5}, {"Capacidad", 10}, {"ValorBucle", 0}, {"Distancia", 3}},
        CasosBucleDirecto());
}

TEST_F(ValidaFormato, Tipificaciones)
{
    // Canalization 50, wall network 1 and ceraunic level 3 pass, while 40, 2 and 4 each break
    // their rule.
    probar("PEH4",
        {{"IdCentral", "C1"}, {"CodCentral", -1}, {"PorCanalizacion", 50}, {"RedMural", 1}, {"NivelCeraunico", 3}},
        {
            {"válida", {}, ""},
            {"sin central", {{"IdCentral", ""}}, "Llave Incompleta"},
            {"central", {{"IdCentral", "C9"}}, "Central Inexistente en CXH1"},
            {"red mural", {{"RedMural", 2}}, "Invalido Valor para Red Mural"},
            {"canalización", {{"PorCanalizacion", 40}}, "Valor Invalido para Porcentaje de Canalizacion"},
            {"nivel ceráunico", {{"NivelCeraunico", 4}}, "Valor Invalido para Nivel Ceraunico"},
        });
    // In PEH5, canalization 80 passes but 30 does not, 3 cabinets pass but 4 do not, and an empty
    // district is logged as a missing district code.
    probar("PEH5",
        {{"IdCentral", "C1"}, {"CodCentral", -1}, {"IdDistrito", "D1"}, {"PorCanalizacion", 80}, {"CantArmarios", 3}},
        {
            {"válida", {}, ""},
            {"operador", {{"IdOperador", 9}}, "Operador Inexistente"},
            {"central", {{"IdCentral", "C9"}}, "Central Inexistente en CXH1"},
            {"canalización", {{"PorCanalizacion", 30}}, "Valor Invalido para Porcentaje de Canalizacion"},
            {"armarios", {{"CantArmarios", 4}}, "Valor Invalido para Cantidad Armarios"},
            {"distrito", {{"IdDistrito", ""}}, "Falta Codigo Distrito"},
        });
}

TEST_F(ValidaFormato, CostosPorLocalidad)
{
    // Four cost formats take the same key and locality checks; their bases hold a single cost
    // column, so the key columns come from whatever defaults the environment fills in.
    const std::vector<Caso> comunes = {
        {"válida", {}, ""},
        {"operador 0", {{"IdOperador", 0}}, "Llave Incompleta"},
        {"localidad", {{"IdLocalidad", "99999"}}, "Codigo Localidad Inexistente"},
        {"operador", {{"IdOperador", 9}}, "Operador Inexistente"},
    };
    probar("GH1", {{"CantFacturasMes", 1}}, comunes);
    probar("GH2", {{"CostoCartografia", 1}}, comunes);
    probar("GH3", {{"CostoGestionSS7", 1}}, comunes);
    probar("InH1", {{"CostoLineaInalambrica", 1}}, comunes);
    // AOMIX keeps a row whose locality is unknown, so only its empty-locality key check applies.
    probar("AOMIX", {{"MOCXIX", 1}},
        {
            {"válida", {}, ""},
            {"sin localidad", {{"IdLocalidad", ""}}, "Llave Incompleta"},
            {"localidad desconocida", {{"IdLocalidad", "99999"}}, ""},
        });
}

TEST_F(ValidaFormato, Frecuencias)
{
    // 0 and 5000 are kept although 5000 alone would exceed the upper bound, so a lower frequency
    // of 0 skips both range checks; 299 and 4001 fall just outside 300 to 4000.
    probar("InH2", {{"FInferior", 300}, {"FSuperior", 4000}, {"Consecutivo", 1}},
        {
            {"300 a 4000", {}, ""},
            {"0 y 0", {{"FInferior", 0}, {"FSuperior", 0}}, ""},
            {"0 y 5000", {{"FInferior", 0}, {"FSuperior", 5000}}, ""},
            {"299", {{"FInferior", 299}}, "Frecuencia Inferior Fuera de Rango"},
            {"4001", {{"FSuperior", 4001}}, "Frecuencia Superior Fuera de Rango"},
            {"500 a 500", {{"FInferior", 500}, {"FSuperior", 500}}, "Frecuencia Inferior >= a Frecuencia Superior"},
            {"inferior no numérica", {{"FInferior", -1}}, "Valor Invalido Frecuencia Inferior"},
            {"superior no numérica", {{"FSuperior", -1}}, "Valor Invalido Frecuencia Superior"},
            {"localidad", {{"IdLocalidad", "99999"}}, "Codigo Localidad Inexistente"},
        });
}

TEST_F(ValidaFormato, Trafico)
{
    // Origin and destination exchange codes must exist in CXH1; for IX and ISP services the
    // unknown origin is accepted, a destination is matched in its own locality (C5 under 05002),
    // and a destination of operator 2 is not checked.
    probar("TRH1",
        {{"IdLocalidadOrigen", "05001"}, {"IdOperadorOrigen", 1}, {"IdCentralOrigen", "C1"},
            {"IdLocalidadDestino", "05001"}, {"IdOperadorDestino", 1}, {"IdCentralDestino", "C1"},
            {"Servicio", "TPBCL"}, {"CantTrafico", 5}, {"CodCentralOrigen", -1}, {"CodCentralDestino", -1}},
        {
            {"válida", {}, ""},
            {"sin localidad", {{"IdLocalidad", ""}}, "Llave Incompleta"},
            {"servicio", {{"Servicio", "ZZ"}}, "Tipo Servicio Invalido"},
            {"localidad", {{"IdLocalidad", "99999"}}, "Codigo Localidad Inexistente"},
            {"localidad destino", {{"IdLocalidadDestino", "99999"}}, "Codigo Localidad Destino Inexistente"},
            {"operador", {{"IdOperador", 9}}, "Operador Inexistente"},
            {"operador origen", {{"IdOperadorOrigen", 9}}, "Operador Origen Inexistente"},
            {"central origen vacía", {{"IdCentralOrigen", ""}}, "Falta Nombre de Central Origen"},
            {"operador destino", {{"IdOperadorDestino", 9}}, "Falta Operadore de Destino"},
            {"central destino vacía", {{"IdCentralDestino", ""}}, "Falta Nombre de Central Destino"},
            {"central origen", {{"IdCentralOrigen", "C9"}}, "Central Origen Inexistente en CXH1"},
            {"central origen IX", {{"IdCentralOrigen", "C9"}, {"Servicio", "IX"}}, ""},
            {"central origen ISP", {{"IdCentralOrigen", "C9"}, {"Servicio", "ISP"}}, ""},
            {"central destino", {{"IdCentralDestino", "C9"}}, "Central Destino Inexistente en CXH1"},
            {"destino en su localidad", {{"IdCentralDestino", "C5"}, {"IdLocalidadDestino", "05002"}}, ""},
            {"destino de otro operador", {{"IdOperadorDestino", 2}}, ""},
        });
}

// Only the running load is touched: other versions and accepted rows keep whatever they hold.
TEST_F(ValidaFormato, SoloElCargueEnCurso)
{
    // Breaks the exchange rule through C9; the three copies differ only by version or accepted
    // state, and only the copy in the running load should be judged.
    const Fila mala = {{"IdCentral", "C9"}, {"TipoElemento", "C"}, {"IdElemento", "x"}, {"Calibre", 0.7}};
    Fila otraVersion = mala, aceptada = mala, enCurso = mala;
    otraVersion.emplace_back("IdVersion", 2);
    aceptada.emplace_back("Loaded", 0);
    e.insertar("BuclesPrim", otraVersion);
    e.insertar("BuclesPrim", aceptada);
    e.insertar("BuclesPrim", enCurso);
    e.insertar("BuclesPrim",
        {{"IdCentral", "C1"}, {"TipoElemento", "A"}, {"IdElemento", "bueno"}, {"Calibre", 0.4}, {"Capacidad", 10},
            {"ValorBucle", 1}, {"Distancia", 0}});
    e.validar("BuclesPrim");
    // The rejected copy in the running load is gone; the accepted copy with Loaded 0 and the
    // version 2 copy remain untouched.
    EXPECT_EQ(e.filas("SELECT IdVersion, Loaded, IdElemento FROM BuclesPrim ORDER BY IdVersion, Loaded"),
        QStringList({"1|0|x", "1|1|bueno", "2|1|x"}));
    // The log keeps the rejected row's version, exchange and element next to the message.
    EXPECT_EQ(e.filas("SELECT Error, IdVersion, IdCentral, IdElemento FROM BuclesPrimTmpLog"),
        QStringList({"Central Inexistente en CXH1|1|C9|x"}));
}

// Codes with an apostrophe are values like any other.
TEST_F(ValidaFormato, CodigosConApostrofo)
{
    // An accepted exchange whose code holds an apostrophe, so the matching row is kept and the
    // unknown X'Y is logged with its code intact.
    e.central("05001", "O'B", "LS", 120);
    e.insertar("PEH4", {{"IdCentral", "O'B"}, {"PorCanalizacion", 50}, {"RedMural", 0}, {"NivelCeraunico", 0}});
    e.insertar("PEH4", {{"IdCentral", "X'Y"}, {"PorCanalizacion", 50}, {"RedMural", 0}, {"NivelCeraunico", 0}});
    e.validar("PEH4");
    EXPECT_EQ(e.filas("SELECT IdCentral FROM PEH4"), QStringList({"O'B"}));
    EXPECT_EQ(e.filas("SELECT Error, IdCentral FROM PEH4TmpLog"), QStringList({"Central Inexistente en CXH1|X'Y"}));
}

} // namespace
