// The route format: checks, codes and classes of the centrals, route types,
// T routes against the hierarchy, and the hierarchy passed in as routes.

#include "FalloInyectado.h"
#include "FixturaImportacion.h"
#include "data/Error.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

class Rutas : public ::testing::Test {
protected:
    EntornoImportacion e;
    int temporal = 0;

    void SetUp() override
    {
        e.central("05001", "R1", "RSU", 301);
        e.central("05001", "L1", "LS", 302);
        e.central("05001", "L2", "LS", 303);
        e.central("05001", "T1", "TLS", 304);
        e.central("05001", "S1", "TS", 305);
        e.central("05001", "R2", "RSU", 306);
        e.central("05001", "L3", "LS", 307);
        e.central("05002", "L7", "LS", 308);
        e.central("05002", "L1", "LS", 309);
        // An accepted exchange that never got its identifier.
        e.insertar("CXH1", {{"IdCentral", "Z1"}, {"ClaseCentral", "LS"}, {"Loaded", 0}});
        const auto rel = [&](const char* c, const char* s, int cargado) {
            e.insertar("TXH1",
                {{"IdLocalidadOrigen", "05001"}, {"IdCentral", c}, {"IdLocalidadDestino", "05001"},
                    {"IdCentralSuperior", s}, {"Loaded", cargado}});
        };
        rel("R1", "L1", 0);
        rel("L1", "S1", 0);
        rel("L2", "T1", 0);
        rel("R2", "T1", 0);
        rel("L3", "S1", 1); // a hierarchy load not accepted yet also serves
        rel("Z1", "S1", 0);
        // The same centrals in another version do not count.
        e.insertar("TRH2",
            {{"IdVersion", 2}, {"Loaded", 0}, {"TipoRuta", "T"}, {"IdOperadorOrigen", 1},
                {"IdLocalidadOrigen", "05001"}, {"IdCentralOrigen", "R2"}, {"IdOperadorDestino", 1},
                {"IdLocalidadDestino", "05001"}, {"IdCentralDestino", "T1"}});
    }

    void ruta(const char* tipo, const char* origen, const char* destino, Fila cambios = {})
    {
        --temporal;
        Fila f = {{"TipoRuta", tipo}, {"IdOperadorOrigen", 1}, {"IdLocalidadOrigen", "05001"},
            {"IdCentralOrigen", origen}, {"IdOperadorDestino", 1}, {"IdLocalidadDestino", "05001"},
            {"IdCentralDestino", destino}, {"CodCentralOrigen", temporal}, {"CodCentralDestino", temporal}};
        for (const auto& [n, v] : cambios) {
            bool puesto = false;
            for (auto& [m, w] : f)
                if (m == n) {
                    w = v;
                    puesto = true;
                }
            if (!puesto)
                f.emplace_back(n, v);
        }
        e.insertar("TRH2", f);
    }

    QStringList rutas()
    {
        return e.filas("SELECT TipoRuta, IdCentralOrigen, IdCentralDestino, ClaseCentralOrigen, ClaseCentralDestino, "
                       "CodCentralOrigen, CodCentralDestino FROM TRH2 WHERE IdVersion = 1 ORDER BY IdCentralOrigen, "
                       "IdCentralDestino, TipoRuta, IdLocalidadDestino");
    }

    // Sorted here: the engines order texts by different collations.
    QStringList log()
    {
        QStringList l = e.filas("SELECT Error, TipoRuta, IdCentralOrigen, IdCentralDestino FROM TRH2TmpLog");
        l.sort();
        return l;
    }
};

TEST_F(Rutas, ChequeosTiposYPasoDeLaJerarquia)
{
    ruta("I", "R1", "X", {{"IdOperadorDestino", 2}}); // -1
    ruta("I", "L7", "X", {{"IdLocalidad", "05002"}, {"IdLocalidadOrigen", "05002"}, {"IdOperadorDestino", 2}}); // -2
    ruta("T", "L1", "S1");
    ruta("T", "S1", "L1"); // the hierarchy holds it the other way round
    ruta("T", "L2", "T1");
    ruta("T", "L2", "S1");
    ruta("H", "L1", "L2");
    ruta("H", "L1", "T1");
    ruta("D", "R1", "L1");
    ruta("D", "R1", "T1");
    ruta("T", "R1", "S1");
    ruta("D", "L3", "S1");
    ruta("I", "R1", "L1");
    ruta("H", "L1", "L1");
    ruta("T", "Z1", "L1");
    ruta("T", "C9", "L1");
    ruta("T", "L7", "L1"); // L7 is an exchange of 05002 only
    ruta("T", "L1", "C9");
    ruta("D", "R1", "L1", {{"IdLocalidadDestino", "05002"}});
    ruta("T", "R1", "L1", {{"IdOperador", 9}});
    ruta("T", "R1", "L1", {{"IdLocalidad", "99999"}});
    ruta("T", "R1", "L1", {{"IdLocalidadOrigen", "99999"}});
    ruta("T", "R1", "L1", {{"IdLocalidadDestino", "99999"}});
    ruta("T", "R1", "");
    ruta("T", "", "L1");
    ruta("T", "R1", "L1", {{"IdOperadorOrigen", 9}});
    ruta("I", "R1", "L1", {{"IdOperadorDestino", 9}});
    ruta("Z", "R1", "L1");
    e.validar("TRH2");

    EXPECT_EQ(rutas(),
        QStringList({
            "H|L1|L2|LS|LS|302|303",
            "T|L1|S1|LS|TS|302|305",
            "T|L2|T1|LS|TLS|303|304",
            "D|L3|S1|LS|TS|307|305",
            "T|L3|S1|LS|TS|307|305", // added: its only route was a D route
            "I|L7|X|LS|XX|308|-2",
            "D|R1|L1|RSU|LS|301|302",
            "D|R1|L1|RSU|LS|301|309", // the destination of 05002 takes the code of 05002
            "I|R1|X|RSU|XX|301|-1",
            "D|R2|T1|RSU|TLS|306|304", // added
            "T|S1|L1|TS|LS|305|302",
        }));
    EXPECT_EQ(log(),
        QStringList({
            "Central Destino Inexistente en CXH1|T|L1|C9",
            "Central Origen Inexistente en CXH1|T|C9|L1",
            "Central Origen Inexistente en CXH1|T|L7|L1",
            "Codigo Localidad Destino Inexistente|T|R1|L1",
            "Codigo Localidad Inexistente|T|R1|L1",
            "Codigo Localidad Origen Inexistente|T|R1|L1",
            "Falta Nombre de Central Destino|T|R1|",
            "Falta Nombre de Central Origen|T||L1",
            "Falta Operadore de Destino|I|R1|L1",
            "Operador Inexistente|T|R1|L1",
            "Operador Origen Inexistente|T|R1|L1",
            "Ruta D Invalida|D|R1|T1",
            "Ruta H Invalida|H|L1|T1",
            "Ruta I Invalida|I|R1|L1",
            "Ruta Invalida, Central Origen y Destino Iguales|H|L1|L1",
            "Ruta T Invalida|T|R1|S1",
            "Ruta T Invalida|T|Z1|L1",
            "Ruta T No Existe en TXH1|T|L2|S1",
            "Ruta de TXH1 no agregada: Central sin Identificador Unico de Central (IUC)|T|Z1|S1",
            "Tipo Ruta Invalido|Z|R1|L1",
        }));
    // The added routes belong to the running load.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TRH2 WHERE IdVersion = 1 AND Loaded = 1"), 11);
    EXPECT_EQ(e.interaccion.errores,
        QStringList({"No Exsiten Datos en TXH1 para: \nIdOperador=1\nIdLocalidad='05002'\nIdVersion=1"}));
}

// A central the exchanges of the version do not give a code for is marked "XX" once;
// the look-up ends whatever the exchanges hold.
TEST_F(Rutas, CentralSinCodigoSeMarcaUnaVez)
{
    ruta("I", "Z1", "L1", {{"IdOperadorDestino", 2}});
    ruta("I", "Z1", "Q", {{"IdOperadorDestino", 2}, {"ClaseCentralOrigen", QVariant()}});
    e.validar("TRH2");
    EXPECT_EQ(e.filas("SELECT IdCentralOrigen, IdCentralDestino, ClaseCentralOrigen, ClaseCentralDestino, "
                      "CodCentralOrigen, CodCentralDestino FROM TRH2 WHERE Loaded = 1 AND TipoRuta = 'I' ORDER BY "
                      "IdCentralDestino"),
        QStringList({"Z1|L1|XX|LS|-1|302", "Z1|Q|XX|XX|-2|-2"}));
}

TEST_F(Rutas, UnaInsercionFallidaNoPierdeElResto)
{
    if (EnPostgres()) {
        e.sql("CREATE FUNCTION rechazar_r2() RETURNS trigger AS $$ BEGIN IF NEW.IdCentralOrigen = 'R2' THEN RAISE "
              "EXCEPTION 'ruta rechazada' USING ERRCODE = 'check_violation'; END IF; RETURN NEW; END $$ LANGUAGE "
              "plpgsql");
        e.sql("CREATE TRIGGER rechazar BEFORE INSERT ON TRH2 FOR EACH ROW EXECUTE FUNCTION rechazar_r2()");
    } else {
        e.sql("CREATE TRIGGER rechazar BEFORE INSERT ON TRH2 WHEN NEW.IdCentralOrigen = 'R2' BEGIN SELECT "
              "RAISE(ABORT, 'ruta rechazada'); END");
    }
    ruta("D", "L3", "S1");
    ruta("T", "L1", "S1");
    e.validar("TRH2");
    EXPECT_EQ(e.filas("SELECT TipoRuta, IdCentralOrigen, IdCentralDestino FROM TRH2 WHERE IdVersion = 1 ORDER BY 2, "
                      "3, 1"),
        QStringList({"T|L1|S1", "T|L2|T1", "D|L3|S1", "T|L3|S1", "D|R1|L1"}));
    const QStringList l = log();
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[0].startsWith("No se pudo agregar la ruta de TXH1: ")) << l[0].toStdString();
    EXPECT_TRUE(l[0].contains("ruta rechazada")) << l[0].toStdString();
    EXPECT_TRUE(l[0].endsWith("|D|R2|T1")) << l[0].toStdString();
    EXPECT_TRUE(l[1].startsWith("Ruta de TXH1 no agregada")) << l[1].toStdString();
}

// A failure of the database while the hierarchy's routes are added (the disk full, the right to
// insert taken away) is no refused route: the rules stop with the reason, and no route goes to
// the log as not added.
TEST_F(Rutas, UnFalloDeLaBaseAlAgregarLasRutasLasDetiene)
{
    // On SQLite the few routes fit in pages the file already has: a full disk is the bulk writer's case there.
    const std::vector<FalloBase> fallos = EnPostgres()
        ? std::vector<FalloBase>{FalloBase::DiscoLleno, FalloBase::SinPermiso}
        : std::vector<FalloBase>{FalloBase::SinPermiso};
    for (const FalloBase fallo : fallos) {
        SCOPED_TRACE(NombreFallo(fallo));
        e.sql("DELETE FROM TRH2 WHERE IdVersion = 1");
        e.sql("DELETE FROM TRH2TmpLog");
        ruta("T", "L1", "S1");
        try {
            InyectorFallo inyector(e.base(), e.con(), "TRH2", fallo);
            inyector.Inyectar();
            e.validar("TRH2");
            ADD_FAILURE() << "se validó sin error";
        } catch (const ErrorUsuario& x) {
            EXPECT_TRUE(x.mensaje().contains(MotivoFallo(fallo))) << x.mensaje().toStdString();
            SinPalabrasDelMotor(x.texto());
        }
        if (fallo == FalloBase::DiscoLleno)
            e.sql("SELECT set_config('peln_prueba.lleno', '', false)");
        EXPECT_EQ(e.filas("SELECT Error FROM TRH2TmpLog WHERE Error LIKE 'No se pudo agregar%'"), QStringList());
    }
}

// A relation whose central lies in another locality than the load's becomes its
// route from that locality; one whose central or superior the exchanges lack is named
// in the log. The status panel names each central whose code is looked up.
TEST_F(Rutas, RelacionesDeOtraLocalidadYCentralesQueFaltan)
{
    e.insertar("TXH1",
        {{"IdLocalidadOrigen", "05002"}, {"IdCentral", "L7"}, {"IdLocalidadDestino", "05001"},
            {"IdCentralSuperior", "S1"}, {"Loaded", 0}});
    e.insertar("TXH1",
        {{"IdLocalidadOrigen", "05001"}, {"IdCentral", "Q9"}, {"IdLocalidadDestino", "05001"},
            {"IdCentralSuperior", "S1"}, {"Loaded", 0}});
    e.insertar("TXH1",
        {{"IdLocalidadOrigen", "05001"}, {"IdCentral", "L2"}, {"IdLocalidadDestino", "05001"},
            {"IdCentralSuperior", "Q8"}, {"Loaded", 0}});
    ruta("T", "L1", "S1");
    QStringList estados;
    importar::Avance avance;
    avance.estado = [&](const QString& t) { estados << t; };
    importar::ValidarCargue(e.con(), e.contexto("TRH2"), e.interaccion, avance);
    EXPECT_EQ(e.filas("SELECT IdLocalidad, IdLocalidadOrigen, IdCentralOrigen, IdLocalidadDestino, "
                      "IdCentralDestino, TipoRuta, CodCentralOrigen, CodCentralDestino FROM TRH2 WHERE IdVersion = 1 "
                      "AND IdCentralOrigen = 'L7'"),
        QStringList({"05001|05002|L7|05001|S1|T|308|305"}));
    EXPECT_EQ(log(),
        QStringList({
            "Ruta de TXH1 no agregada: Central Inexistente en CXH1|-|Q9|S1",
            "Ruta de TXH1 no agregada: Central Superior Inexistente en CXH1|-|L2|Q8",
            "Ruta de TXH1 no agregada: Central sin Identificador Unico de Central (IUC)|T|Z1|S1",
        }));
    EXPECT_TRUE(estados.contains("Asignando IUC Central Origen...(L1)")) << estados.join(" / ").toStdString();
    EXPECT_TRUE(estados.contains("Asignando IUC Central Destino...(S1)")) << estados.join(" / ").toStdString();
}

// Without hierarchy for the load, every T route is refused and nothing is added.
TEST_F(Rutas, SinJerarquia)
{
    e.sql("DELETE FROM TXH1");
    ruta("T", "L1", "S1");
    ruta("D", "R1", "L1");
    e.validar("TRH2");
    EXPECT_EQ(e.filas("SELECT TipoRuta, IdCentralOrigen FROM TRH2 WHERE IdVersion = 1"), QStringList({"D|R1"}));
    EXPECT_EQ(log(), QStringList({"Ruta T No Existe en TXH1|T|L1|S1"}));
    EXPECT_EQ(e.interaccion.errores.size(), 1);
}

} // namespace
