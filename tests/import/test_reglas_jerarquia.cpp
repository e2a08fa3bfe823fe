// The switching hierarchy format: the checks, the class rule and the nearest
// superior, over a small network along the meridian 75°W, where one minute of
// latitude is 1/60 degree x 69 miles x 1.6 km = 1.84 km.

#include "FixturaImportacion.h"

#include "import/Formatos.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Fixture with one import environment that holds the small network's exchanges. Each test adds its
// TXH1 relations with relacion and then validates the TXH1 load.
class Jerarquia : public ::testing::Test {
protected:
    EntornoImportacion e;

    void SetUp() override
    {
        // Pre-incremented in the lambda, so the exchanges take codes 201, 202, … in call order: R1
        // is 201, L1 is 202.
        int id = 200;
        // Every exchange with a latitude gets the same second coordinate, 75:00:00, so distances
        // depend on latitude alone: L1 at 6:06 against R1 at 6:00 is 6 minutes × 1.84 = 11.04 km.
        // A null latitude leaves both coordinates empty.
        const auto c = [&](const char* loc, const char* cod, const char* clase, const char* lat) {
            e.central(loc, cod, clase, ++id, lat ? QString::fromLatin1(lat) : QString(),
                lat ? QStringLiteral("75:00:00") : QString());
        };
        c("05001", "R1", "RSU", "6:00:00");
        c("05001", "L1", "LS", "6:06:00"); // 11.04 km from R1
        c("05001", "T1", "TLS", "6:04:00"); // 7.36 km from R1
        c("05001", "L2", "LS", "6:02:00");
        c("05001", "S1", "TS", "6:10:00"); // 14.72 km from L2
        // L2's two superiors are at the same 8 minutes (14.72 km). With that tie the expected rows
        // keep L2|S1 and log L2|T2 as redundant.
        c("05001", "T2", "TLS", "6:10:00"); // the same place as S1
        c("05001", "R2", "RSU", "6:00:00");
        // R2's superiors L3 and L4 both lack coordinates. The expected rows keep L4 and log L3 as
        // redundant.
        c("05001", "L3", "LS", nullptr); // no coordinates
        c("05001", "L4", "LS", nullptr);
        c("05001", "R3", "RSU", "6:00:00");
        // R3 has L5 at 0 km and L6 at 5.52 km. The expected rows keep L6, so a distance of 0 does
        // not win as nearest.
        c("05001", "L5", "LS", "6:00:00"); // where R3 is: distance 0
        c("05001", "L6", "LS", "6:03:00"); // 5.52 km from R3
        c("05001", "R4", "RSU", "6:00:00");
        c("05001", "R5", "RSU", "6:00:00");
        c("05001", "R6", "RSU", "6:00:00");
        c("05001", "R7", "RSU", "6:00:00");
        // Q1 exists as RSU in 05002 and as TLS in 05001. Its class is taken per locality: Q1→L7 in
        // load 05002 passes (RSU→LS), while Q1→S1 in 05001 is refused (TLS→TS).
        c("05002", "L7", "LS", "6:01:00");
        c("05002", "Q1", "RSU", "6:00:00");
        c("05001", "Q1", "TLS", "6:00:00");
        // An exchange of a load not yet accepted.
        e.insertar("CXH1", {{"IdCentral", "L9"}, {"CodCentral", -3}, {"ClaseCentral", "LS"}});
    }

    // The superior's locality and the load's locality default to 05001, and the central's own
    // locality defaults to the load's. Both codes are the temporary -1.
    void relacion(const char* central, const char* superior, const char* locSuperior = "05001",
        const char* locCarga = "05001", const char* locCentral = nullptr)
    {
        e.insertar("TXH1",
            {{"IdLocalidad", locCarga}, {"IdLocalidadOrigen", locCentral ? locCentral : locCarga},
                {"IdCentral", central}, {"IdLocalidadDestino", locSuperior}, {"IdCentralSuperior", superior},
                {"CodCentral", -1}, {"CodCentralSuperior", -1}});
    }
};

TEST_F(Jerarquia, ChequeosYSuperiorMasCercano)
{
    // R1 gets two superiors. T1 at 7.36 km is nearer than L1 at 11.04 km, so R1|L1 is logged as
    // redundant.
    relacion("R1", "L1");
    relacion("R1", "T1");
    relacion("L2", "T2");
    relacion("L2", "S1");
    relacion("R2", "L3");
    relacion("R2", "L4");
    relacion("R3", "L6");
    relacion("R3", "L5");
    relacion("R4", "L6");
    relacion("T1", "S1");
    // RSU→TS is an invalid class, and the expected log refuses both of R5's rows, the class-valid
    // R5→L1 included.
    relacion("R5", "S1");
    relacion("R5", "L1");
    // A duplicate pair: both R6|L1 rows stay in TXH1 and neither is logged.
    relacion("R6", "L1");
    relacion("R6", "L1");
    relacion("R7", "L7", "05002");
    relacion("Q1", "L7", "05002", "05002");
    relacion("Q1", "S1");
    // An empty superior is refused as an incomplete key.
    relacion("R4", "");
    // Load locality 99999 with a valid origin gives the locality error. With 99999 as the
    // destination instead (next line), the destination error is given.
    relacion("R4", "L1", "05001", "99999", "05001");
    relacion("R4", "L1", "99999");
    relacion("X1", "L1");
    // L9 is only in CXH1 with a negative code from an unaccepted load, yet it counts as missing.
    relacion("R4", "L9");
    relacion("R4", "L7"); // L7 is not in 05001
    // The only row with an operator other than 1, and the only one logged as an unknown operator.
    e.insertar("TXH1",
        {{"IdOperador", 9}, {"IdLocalidadOrigen", "05001"}, {"IdCentral", "R4"}, {"IdLocalidadDestino", "05001"},
            {"IdCentralSuperior", "L1"}});
    e.validar("TXH1");

    EXPECT_EQ(e.filas("SELECT IdLocalidad, IdCentral, IdCentralSuperior FROM TXH1 ORDER BY 1, 2, 3"),
        QStringList({"05001|L2|S1", "05001|R1|T1", "05001|R2|L4", "05001|R3|L6", "05001|R4|L6", "05001|R6|L1",
            "05001|R6|L1", "05001|R7|L7", "05002|Q1|L7"}));
    QStringList log = e.filas("SELECT Error, IdLocalidad, IdCentral, IdCentralSuperior, IdOperador FROM TXH1TmpLog");
    log.sort(); // here: the engines order texts by different collations
    EXPECT_EQ(log,
        QStringList({
            "Central Inexistente en CXH1|05001|X1|L1|1",
            "Central Superior Inexistente en CXH1|05001|R4|L7|1",
            "Central Superior Inexistente en CXH1|05001|R4|L9|1",
            "Codigo Localidad Destino Inexistente|05001|R4|L1|1",
            "Codigo Localidad Inexistente|99999|R4|L1|1",
            "Invalida Clase Central Superior|05001|Q1|S1|1",
            "Invalida Clase Central Superior|05001|R5|L1|1",
            "Invalida Clase Central Superior|05001|R5|S1|1",
            "Invalida Clase Central Superior|05001|T1|S1|1",
            "Llave Incompleta|05001|R4||1",
            "Operador Inexistente|05001|R4|L1|9",
            "Relación redundante en TXH1|05001|L2|T2|1",
            "Relación redundante en TXH1|05001|R1|L1|1",
            "Relación redundante en TXH1|05001|R2|L3|1",
            "Relación redundante en TXH1|05001|R3|L5|1",
        }));
    // The work tables stay for this connection: the distances of R1's superiors.
    const QStringList d = e.filas("SELECT IdCentralSuperior, Longa FROM MaxCentralSuperior WHERE IdCentral = 'R1' "
                                  "ORDER BY IdCentralSuperior");
    // Rows are ordered by superior, so L1 (11.04 km) comes before T1 (7.36 km).
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].section('|', 0, 0), "L1");
    EXPECT_NEAR(d[0].section('|', 1).toDouble(), 11.04, 1e-6);
    EXPECT_NEAR(d[1].section('|', 1).toDouble(), 7.36, 1e-6);
}

TEST_F(Jerarquia, CargueVacioDejaLasTablasDeTrabajoVacias)
{
    // Its only relation is refused, so the load ends empty. The work tables are emptied as well,
    // not left with earlier contents.
    relacion("X1", "L1");
    e.validar("TXH1");
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TXH1"), 0);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TXH1TmpLog"), 1);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM ClasesCentralesTmp"), 0);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM MaxCentralSuperior"), 0);
}

TEST(ClaseSuperior, TablaDeLaJerarquia)
{
    struct Caso {
        const char* inferior;
        const char* superior;
        bool valida;
    };
    // Valid pairs: RSU under LS or TLS, LS under TLS or TS, and TLS or TS with no superior.
    // Unknown classes are refused, and so is lower case ("rsu").
    for (const Caso& c : std::vector<Caso>{{"RSU", "LS", true}, {"RSU", "TLS", true}, {"RSU", "TS", false},
             {"RSU", "RSU", false}, {"LS", "TLS", true}, {"LS", "TS", true}, {"LS", "LS", false}, {"TLS", "TS", false},
             {"TLS", "", true}, {"TS", "TS", false}, {"TS", "", true}, {"XX", "", false}, {"rsu", "LS", false}}) {
        SCOPED_TRACE(std::string(c.inferior) + "/" + c.superior);
        EXPECT_EQ(
            importar::ClaseSuperiorValida(QString::fromLatin1(c.inferior), QString::fromLatin1(c.superior)), c.valida);
    }
}

} // namespace
