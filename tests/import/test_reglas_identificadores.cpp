// Unique central identifiers assigned when a load is accepted.

#include "FixturaImportacion.h"

#include "data/Error.h"
#include "data/Transaccion.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// Runs identifier assignment against a fresh environment and reads back what accepting a load
// writes into CodigosCentrales, OperadorLocalidad and the format tables.
class Identificadores : public ::testing::Test {
protected:
    EntornoImportacion e;

    // Assigns identifiers for the given version's load, then marks that load accepted by setting
    // Loaded = 0, so a later version's accept sees these rows as already accepted.
    void aceptar(const QString& tabla, int version = 1)
    {
        importar::AsignarIdentificadores(e.con(), e.contexto(tabla, version), {});
        e.sql("UPDATE " + tabla + " SET Loaded = 0 WHERE IdVersion = :v AND Loaded = 1", {{"v", version}});
    }

    // Adds a CXH1 row to a version's running load with a negative CodCentral that accepting
    // replaces with the central's identifier.
    void centralEnCarga(const QString& localidad, const QString& codigo, int temporal, int version = 1)
    {
        e.insertar("CXH1",
            {{"IdVersion", version}, {"IdLocalidad", localidad}, {"IdCentral", codigo}, {"CodCentral", temporal}});
    }

    // Identifiers as (locality|code|id - first id).
    QStringList numeradas()
    {
        // Identifiers are shown relative to the smallest one, so the expectations do not depend on
        // where numbering starts: the first central always reads 0.
        const int base = e.contar("SELECT MIN(IDCentral) FROM CodigosCentrales");
        return e.filas(
            "SELECT IdLocalidad, IdCentralStr, IDCentral - :b FROM CodigosCentrales ORDER BY IDCentral", {{"b", base}});
    }
};

TEST_F(Identificadores, ConmutacionNumeraPorLocalidadYCodigo)
{
    // Inserted out of order, yet numbered by locality and then code: 05001 A gets 0, 05001 Z gets
    // 1, 05002 B gets 2.
    centralEnCarga("05002", "B", -1);
    centralEnCarga("05001", "Z", -2);
    centralEnCarga("05001", "A", -3);
    centralEnCarga("05001", "A", -4); // the same central twice gets one identifier
    aceptar("CXH1");
    EXPECT_EQ(numeradas(), QStringList({"05001|A|0", "05001|Z|1", "05002|B|2"}));
    // Accepting also records one operator-locality pair per locality seen in the load.
    EXPECT_EQ(e.filas("SELECT IdOperador, IdLocalidad FROM OperadorLocalidad ORDER BY IdLocalidad"),
        QStringList({"1|05001", "1|05002"}));
    const int base = e.contar("SELECT MIN(IDCentral) FROM CodigosCentrales");
    EXPECT_EQ(e.filas("SELECT IdCentral, CodCentral - :b FROM CXH1 ORDER BY CodCentral, IdCentral", {{"b", base}}),
        QStringList({"A|0", "A|0", "Z|1", "B|2"}));

    // A second version knows them all: no new identifier, the same codes.
    centralEnCarga("05001", "A", -1, 2);
    // A and B reuse 0 and 2 from version 1, only N gets a new identifier, 3, and OperadorLocalidad
    // gains no row.
    centralEnCarga("05002", "B", -2, 2);
    centralEnCarga("05002", "N", -3, 2);
    aceptar("CXH1", 2);
    EXPECT_EQ(numeradas(), QStringList({"05001|A|0", "05001|Z|1", "05002|B|2", "05002|N|3"}));
    EXPECT_EQ(
        e.filas("SELECT IdCentral, CodCentral - :b FROM CXH1 WHERE IdVersion = 2 ORDER BY IdCentral", {{"b", base}}),
        QStringList({"A|0", "B|2", "N|3"}));
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM OperadorLocalidad"), 2);
}

// A load left unaccepted in another version creates no identifiers.
TEST_F(Identificadores, SoloLaVersionDelCargue)
{
    // Version 2 stays in its load with its negative code, and only B of version 1 gets an
    // identifier.
    centralEnCarga("05001", "A", -1, 2);
    centralEnCarga("05001", "B", -1, 1);
    aceptar("CXH1");
    EXPECT_EQ(e.filas("SELECT IdCentralStr FROM CodigosCentrales"), QStringList({"B"}));
    EXPECT_EQ(e.filas("SELECT CodCentral FROM CXH1 WHERE IdVersion = 2"), QStringList({"-1"}));
}

TEST_F(Identificadores, BuclesTomanElDeSuCentral)
{
    e.central("05001", "C1", "LS", 101);
    e.central("05002", "C1", "LS", 102);
    // Each loop takes the identifier of the same-named central in its own locality: the 500 rows
    // in 05001 get 101, the 05002 row gets 102, and the version 2 row keeps -5.
    for (int i = 0; i < 500; ++i)
        e.insertar("BuclesPrim", {{"IdCentral", "C1"}, {"CodCentral", -1 - i}, {"IdElemento", QString::number(i)}});
    e.insertar("BuclesPrim", {{"IdLocalidad", "05002"}, {"IdCentral", "C1"}, {"CodCentral", -600}});
    e.insertar("BuclesPrim", {{"IdVersion", 2}, {"IdCentral", "C1"}, {"CodCentral", -5}});
    aceptar("BuclesPrim");
    EXPECT_EQ(e.filas("SELECT IdVersion, IdLocalidad, CodCentral, COUNT(*) FROM BuclesPrim GROUP BY IdVersion, "
                      "IdLocalidad, CodCentral ORDER BY IdVersion, IdLocalidad"),
        QStringList({"1|05001|101|500", "1|05002|102|1", "2|05001|-5|1"}));
}

// A loop whose central has no identifier stops the accept, and nothing of it stays.
TEST_F(Identificadores, SinIdentificadorNadaSeAcepta)
{
    e.central("05001", "C1", "LS", 101);
    e.insertar("PEH4", {{"IdCentral", "C1"}, {"CodCentral", -1}});
    e.insertar("PEH4", {{"IdCentral", "C9"}, {"CodCentral", -2}});
    // The transaction lets Rollback undo whatever the call wrote before failing; the error must
    // name the central without an identifier, and afterwards both rows still hold their negative
    // codes.
    Transaccion tx(e.con());
    try {
        importar::AsignarIdentificadores(e.con(), e.contexto("PEH4"), {});
        FAIL() << "sin error";
    } catch (const ErrorUsuario& err) {
        EXPECT_TRUE(err.mensaje().contains("C9")) << err.what();
    }
    tx.Rollback();
    EXPECT_EQ(e.filas("SELECT IdCentral, CodCentral FROM PEH4 ORDER BY IdCentral"), QStringList({"C1|-1", "C9|-2"}));
}

TEST_F(Identificadores, TraficoSoloDelOperadorQueImporta)
{
    e.central("05001", "C1", "LS", 101);
    e.central("05002", "C5", "LS", 105);
    e.central("05001", "C5", "LS", 106);
    // Each end's code is replaced only when that end's operator is 1: the result shows 101|105 for
    // operators 1 and 1, 101|-3 when the destination operator is 2, -2|101 when the origin
    // operator is 2, and -4|-4 for C9, which has no identifier and raises no error.
    const auto trafico = [&](int opOrigen, const char* origen, int opDestino, const char* locDestino,
                             const char* destino, int temporal) {
        e.insertar("TRH1",
            {{"IdOperadorOrigen", opOrigen}, {"IdCentralOrigen", origen}, {"IdLocalidadOrigen", "05001"},
                {"IdOperadorDestino", opDestino}, {"IdLocalidadDestino", locDestino}, {"IdCentralDestino", destino},
                {"Servicio", "TPBCL"}, {"CodCentralOrigen", temporal}, {"CodCentralDestino", temporal}});
    };
    // The destination resolves to 105, the C5 of 05002, not to 106, the C5 of 05001.
    trafico(1, "C1", 1, "05002", "C5", -1); // destination in its own locality
    trafico(2, "C1", 1, "05001", "C1", -2); // origin of another operator
    trafico(1, "C1", 2, "05001", "C1", -3); // destination of another operator
    trafico(1, "C9", 1, "05001", "C9", -4); // interconnection end without identifier
    aceptar("TRH1");
    EXPECT_EQ(e.filas("SELECT CodCentralOrigen, CodCentralDestino FROM TRH1 ORDER BY IdOperadorOrigen, "
                      "IdOperadorDestino, IdCentralOrigen"),
        QStringList({"101|105", "-4|-4", "101|-3", "-2|101"}));
}

TEST_F(Identificadores, RelacionesCadaExtremoEnSuLocalidad)
{
    // Each end is looked up in its own locality, so R1 in 05001 gets 101 and L1 in 05002 gets 102;
    // the row naming the unknown L9 is still accepted with its origin resolved.
    e.central("05001", "R1", "RSU", 101);
    e.central("05002", "L1", "LS", 102);
    e.insertar("TXH1",
        {{"IdLocalidadOrigen", "05001"}, {"IdCentral", "R1"}, {"IdLocalidadDestino", "05002"},
            {"IdCentralSuperior", "L1"}, {"CodCentral", -1}, {"CodCentralSuperior", -1}});
    e.insertar("TXH1",
        {{"IdLocalidadOrigen", "05001"}, {"IdCentral", "R1"}, {"IdLocalidadDestino", "05001"},
            {"IdCentralSuperior", "L9"}, {"CodCentral", -2}, {"CodCentralSuperior", -2}});
    aceptar("TXH1");
    EXPECT_EQ(e.filas("SELECT CodCentral, CodCentralSuperior FROM TXH1 ORDER BY IdCentralSuperior"),
        QStringList({"101|102", "101|-"}));
}

} // namespace
