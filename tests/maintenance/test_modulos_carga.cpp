// Loading a scenario's modules from the imported rows of its version, operator
// and locality: the rows each working table receives, the load states, the
// questions and texts, the side updates, and what a failure leaves behind.

#include "FixturaModulos.h"

#include <gtest/gtest.h>

#include <map>

using namespace peln;
using namespace peln::prueba;

namespace {

const char* const kEscenario = "WHERE IdVersion = 1 AND IdProyecto = 4 AND IdEscenario = 1";

// Every working table of scenario 1 (and the shared loops), as text rows.
std::map<QString, QStringList> Trabajo(EntornoModulos& e)
{
    const QString w = QString::fromLatin1(kEscenario);
    return {
        {"Parametros",
            e.filas("SELECT IdVersion, IdProyecto, IdEscenario, ModoTrafico, ProbabilidadPerdida, TasaCambio, "
                    "MetodoImportacionTR FROM Parametros "
                + w)},
        {"Algoritmos", e.filas("SELECT IdAlgoritmo, Descripcion, Algoritmo FROM Algoritmos " + w + " ORDER BY 1")},
        {"Bucles",
            e.filas("SELECT IdCentral, TipoRed, TipoElementoOrig, IdElementoOrig, TipoElementoDest, IdElementoDest, "
                    "Calibre, Capacidad, CapacidadSecundaria, ValorBucle, Distancia, ParesMetro FROM Bucles "
                    "WHERE IdVersion = 1 AND IdOperador = 1 AND IdLocalidad = '05001' ORDER BY TipoRed, "
                    "IdElementoDest")},
        {"CostoInalam", e.filas("SELECT IdOperador, IdLocalidad, CostoLineaInalambrica FROM CostoInalam " + w)},
        {"TipifRed",
            e.filas("SELECT IdOperador, IdLocalidad, IdCentral, TipoRed, IdDistrito, PorcCan, RedMural FROM TipifRed "
                + w + " ORDER BY TipoRed, IdCentral, IdDistrito")},
        {"TipifCer",
            e.filas("SELECT IdCentral, TipoRed, NivelCeramico FROM TipifCer " + w + " ORDER BY TipoRed, IdCentral")},
        {"Centrales",
            e.filas("SELECT IdOperador, IdLocalidad, IdCentral, Descripcion, IdProveedor, VersionCentral, "
                    "ClaseCentral, TiempoLlamada, Latitud, Longitud, CantLineasEnEquipo, CantAbonadosEnServicio, "
                    "TrafPromTotalAbonado, TecnologiaInalam, Unidades, idEquipo FROM Centrales "
                + w + " ORDER BY IdCentral")},
        {"RelacCentrales",
            e.filas("SELECT IdOperador, IdLocalidad, IdCentral, idCentralSuperior FROM RelacCentrales " + w)},
        {"Trafico",
            e.filas("SELECT idOperadorOrigen, IdCentralOrigen, idOperadorDestino, IdCentralDestino, Servicio, "
                    "CantTrafico, CantTraficoIX, CantTraficoISP FROM Trafico "
                + w
                + " ORDER BY idOperadorOrigen, COALESCE(IdCentralOrigen, 0), idOperadorDestino, IdCentralDestino, "
                  "Servicio")},
        {"Enrutamiento",
            e.filas("SELECT idOperadorOrigen, IdCentralOrigen, IdOperadorDestino, IdCentralDestino, TipoRuta, "
                    "ClaseCentralOrigen, ClaseCentralDestino FROM Enrutamiento "
                + w + " ORDER BY IdCentralOrigen, IdCentralDestino")},
        {"Facturacion",
            e.filas("SELECT IdOperador, IdLocalidad, CantFacturasMes, CantRegistrosHora, CantRegistrosFactura, "
                    "CostoProcDatosHora, CostoImpresionHoja, CostoEntregaHoja, DiasFondeo FROM Facturacion "
                + w)},
        {"Sig",
            e.filas("SELECT IdOperador, IdLocalidad, CostoCartografia, CostoInventarioRed, CostoConversion, "
                    "CostoSoftware, CostoInterfaces FROM Sig "
                + w)},
        {"SistemasGestion",
            e.filas("SELECT IdOperador, IdLocalidad, CostoSistFacturacion, CostoSistGeografico, CostoGestionSS7, "
                    "CostoGestionAcceso, CostoReclamosDanos, CostoAtencionClientes FROM SistemasGestion "
                + w)},
        {"BandasInalam",
            e.filas("SELECT IdOperador, IdLocalidad, FrecuenciaInferior, FrecuenciaSuperior, Consecutivo FROM "
                    "BandasInalam "
                + w + " ORDER BY Consecutivo")},
    };
}

// Worked out by hand from the fixture.
const std::map<QString, QStringList> kEsperado = {
    {"Parametros", {"1|4|1|1|0.01|2500.5|2"}},
    {"Algoritmos", {"1|Uno|a", "2|Dos|b"}},
    // 1000 x 3 / 2 + 0.49 gives 1500; gauge 0.5 has no resistivity; 200.5 pairs round to even.
    {"Bucles",
        {"102|D|X|102|C|K1|0.4|10|0|1|250|2500", "101|P|X|101|A|A1|0.4|100|50|3|1500|150000",
            "101|P|X|101|A|A2|0.5|200|0|4|-|-", "101|S|A|D1|C|K2|0.4|20|0|2|1000|20000",
            "101|S|A|D2|C|K3|0.4|30|0|2|40|1200"}},
    {"CostoInalam", {"1|05001|150.25"}},
    {"TipifRed",
        {"1|05001|101|D|-|0.6|1", "1|05001|102|D|-|0.7|0", "1|05001|101|S|D1|0.5|1", "1|05001|101|S|D2|0.4|1",
            "1|05001|101|S|D3|0.3|1"}},
    {"TipifCer", {"101|D|3", "102|D|2", "101|S|3", "102|S|2"}},
    {"Centrales",
        {"1|05001|101|Centro|7|v2|LS|1.5|6:15:00|-75:34:00|1200|1000|0.1|CDMA|GRAD|-",
            "1|05001|102|Norte|7|v2|RSU|1.5|6:20:00|-75:30:00|300|250|0.1|-|GRAD|-"}},
    {"RelacCentrales", {"1|05001|102|101"}},
    // IX 8 and ISP 12 leave exchange 101 over 30 + 10 of basic traffic.
    {"Trafico",
        {"1|-|1|103|TPBCL|7|0|0", "1|101|1|102|TPBCL|30|6|9", "1|101|1|103|TPBCL|10|2|3", "1|101|2|900|ISP|12|-|-",
            "1|101|2|900|IX|8|-|-", "1|102|1|101||20|0|0"}},
    {"Enrutamiento", {"1|101|1|102|D|LS|RSU", "1|101|2|900|I|LS|TS"}},
    {"Facturacion", {"1|05001|10|20|30|1.2345|2.5|3|-"}},
    {"Sig", {"1|05001|1|2|3|4|5"}},
    {"SistemasGestion", {"1|05001|6|7|8|9|10|77.5"}},
    {"BandasInalam", {"1|05001|100|200|1", "1|05001|300|400|2"}},
};

const QStringList kCompletos = {"AL|1", "CP|7", "CX|1", "IX|1", "OP|1", "PE|111111", "PG|1", "TR|3", "TX|1"};

const QStringList kExitos = {
    "El Modulo de Parametros Generales fué Satisfactoriamente Cargado.",
    "El Modulo de Algoritmos fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Bucles Prim) fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Bucles Dir) fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Bucles Sec) fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Costo Inalambrica) fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Tipificación Red) fué Satisfactoriamente Cargado.",
    "El Modulo de Planta Externa (Tipificacion Ceraunico) fué Satisfactoriamente Cargado.",
    "El Modulo de Conmutación fué Satisfactoriamente Cargado.",
    "El Modulo de Conmutación (Relación Entre Centrales) fué Satisfactoriamente Cargado.",
    "El Modulo de Tráfico fué Satisfactoriamente Cargado.",
    "El Modulo de Tráfico (Enrutamiento) fué Satisfactoriamente Cargado.",
    "El Modulo de Capex (Facturación) fué Satisfactoriamente Cargado.",
    "El Modulo de Capex (Sig) fué Satisfactoriamente Cargado.",
    "El Modulo de Capex (Sistema de Gestión) fué Satisfactoriamente Cargado.",
    "El Modulo de Opex fué Satisfactoriamente Cargado.",
    "El Modulo de Interconexión fué Satisfactoriamente Cargado.",
};

const QStringList kRechazos = {
    "El Modulo de Parametros Generales, ya fue Cargado.",
    "El Modulo de Algoritmos, ya fue Cargado.",
    "El Modulo de Planta Externa (Bucles Prim), ya fue Cargado.",
    "El Modulo de Planta Externa (Bucles Dir), ya fue Cargado.",
    "El Modulo de Planta Externa (Bucles Sec), ya fue Cargado.",
    "El Modulo de Planta Externa (Costo Inalambrica), ya fue Cargado.",
    "El Modulo de Planta Externa (Tipificación Ceraunico), ya fue Cargado.",
    "El Modulo de Conmutación, ya fue Cargado.",
    "El Modulo de Conmutación (Relación Entre Centrales), ya fue Cargado.",
    "El Modulo de Tráfico, ya fue Cargado.",
    "El Modulo de Tráfico (Enrutamiento), ya fue Cargado.",
    "El Modulo de Capex (Facturación), ya fue Cargado.",
    "El Modulo de Capex (Sig), ya fue Cargado.",
    "El Modulo de Capex (Sistema de Gestión), ya fue Cargado.",
    "El Modulo de Opex, ya fue Cargado.",
    "El Modulo de Interconexión, ya fue Cargado.",
};

QStringList TraficoIX(EntornoModulos& e)
{
    return e.filas("SELECT Servicio, CantTrafico FROM TRH1 WHERE IdOperadorDestino = 2 ORDER BY Servicio");
}

} // namespace

TEST(CargaModulos, CargarTodosDaLasFilasYLosEstadosCompletos)
{
    EntornoModulos e;
    ASSERT_TRUE(e.modulos.CargarTodos());
    EXPECT_EQ(Trabajo(e), kEsperado);
    EXPECT_EQ(Estados(e.con(), 4, 1), kCompletos);
    // Every success in one notice.
    EXPECT_EQ(e.ui.avisos, QStringList{kExitos.join("\r\n")});
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    // The route without the code of its destination is left out of the routing, and named.
    EXPECT_EQ(e.ui.advertencias.filter("Enrutamiento"),
        QStringList{"1 ruta(s) de TRH2 no se cargaron en Enrutamiento (localidad/operador/central):\r\n"
                    "Ruta D de 05001/1/C2 a 05001/1/C3: sin código de central destino"});
    // Every confirmation in one checklist.
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    ASSERT_EQ(e.ui.listas.size(), 1u);
    ASSERT_EQ(e.ui.listas[0].size(), 17);
    EXPECT_EQ(e.ui.listas[0].first(), "Desea Realizar el Cargue para el Modulo de Parametros Generales.?\r\nBase(4).");
    EXPECT_EQ(e.ui.listas[0][6],
        "Desea Realizar el Cargue para el Modulo de Planta Externa (Tipificación Red).?\r\nBase(4).");
    // Each service of the interconnection route gets its own projection; the basic rows keep theirs.
    EXPECT_EQ(TraficoIX(e), (QStringList{"ISP|12", "IX|8"}));
    EXPECT_EQ(e.filas("SELECT CantTrafico FROM TRH1 WHERE CodCentralDestino = 102 ORDER BY Loaded"),
        (QStringList{"30", "99"}));
    // The route's empty months take the mean of the others.
    EXPECT_EQ(
        e.filas("SELECT Trafmin01in, Trafmin02in, Trafmin03in, Trafmin12in FROM TRH2 WHERE IdOperadorDestino = 2"),
        QStringList{"100|200|150|150"});
    // A load leaves the computed flag alone.
    EXPECT_EQ(e.filas("SELECT Estado, Progreso FROM Escenarios WHERE IdProyecto = 4"), QStringList{"1|100"});
}

// The version's exchanges imported twice: the load names the module and the key met twice, in
// Spanish, and loads nothing of that module.
TEST(CargaModulos, UnaCentralImportadaDosVecesSeNombraConElModulo)
{
    EntornoModulos e;
    Consulta::Ejecutar(e.con(), "CREATE TEMPORARY TABLE CXH1Doble AS SELECT * FROM CXH1");
    Consulta::Ejecutar(e.con(), "INSERT INTO CXH1 SELECT * FROM CXH1Doble");
    EXPECT_FALSE(e.modulos.CargarTodos());
    ASSERT_EQ(e.ui.errores.size(), 1) << e.ui.errores.join(u'\n').toStdString();
    const QString m = e.ui.errores.first();
    EXPECT_TRUE(m.startsWith("El Modulo de Conmutación no se pudo Cargar: la Versión ")) << m.toStdString();
    EXPECT_TRUE(m.contains("la tabla Centrales") || m.contains("(clave ")) << m.toStdString();
    EXPECT_FALSE(m.contains("constraint")) << m.toStdString();
    EXPECT_EQ(e.modulos.EstadoCargue("CX"), 0);
}

TEST(CargaModulos, CargarOtraVezNoCambiaNadaNiReescribeElTraficoImportado)
{
    EntornoModulos e;
    ASSERT_TRUE(e.modulos.CargarTodos());
    const auto antes = Trabajo(e);
    Consulta::Ejecutar(e.con(), "UPDATE TRH1 SET CantTrafico = 5 WHERE IdOperadorDestino = 2");
    e.limpiar();
    ASSERT_TRUE(e.modulos.CargarTodos());
    EXPECT_EQ(Trabajo(e), antes);
    EXPECT_EQ(Estados(e.con(), 4, 1), kCompletos);
    // Nothing to ask: the refusals in one notice.
    EXPECT_EQ(e.ui.avisos, QStringList{kRechazos.join("\r\n")});
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    EXPECT_TRUE(e.ui.listas.empty());
    EXPECT_EQ(TraficoIX(e), (QStringList{"ISP|5", "IX|5"}));
}

// "Cargar Todos" asks once, before it loads anything: the refused sub-loads and the sources without rows
// head the checklist, each confirmation is a line of it, and each answer is honoured on its own.
TEST(CargaModulos, CargarTodosPreguntaUnaVezYRespetaCadaRespuesta)
{
    EntornoModulos e;
    FijarEstado(e.con(), 4, 1, "OP", 1);
    Consulta::Ejecutar(e.con(), "DELETE FROM GH2");
    const QStringList traficoAntes = TraficoIX(e);
    int cambios = 0;
    e.modulos.AlCambiar = [&] {
        // The checklist has been answered before the first unit commits.
        EXPECT_EQ(e.ui.listas.size(), 1u);
        ++cambios;
    };
    // PG, AL, six of PE, CX, TX, two of TR, billing and management systems of CP, IX: No to the
    // algorithms, the direct loops and the traffic.
    for (int i = 0; i < 15; ++i)
        e.ui.Responder(i != 1 && i != 3 && i != 10);
    ASSERT_TRUE(e.modulos.CargarTodos());
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_TRUE(e.ui.preguntas.isEmpty());
    ASSERT_EQ(e.ui.listas.size(), 1u);
    ASSERT_EQ(e.ui.listas[0].size(), 15);
    EXPECT_EQ(e.ui.listas[0][1], "Desea Realizar el Cargue para el Modulo de Algoritmos.?\r\nBase(4).");
    EXPECT_EQ(e.ui.listas[0][10], "Desea Realizar el Cargue para el Modulo de Tráfico.?\r\nBase(4).");
    EXPECT_EQ(
        e.ui.listas[0][13], "Desea Realizar el Cargue para el Modulo de Capex (Sistemas de Gestión).?\r\nBase(4).");
    EXPECT_EQ(e.ui.listas[0][14], "Desea Realizar el Cargue para el Modulo de Interconexión.?\r\nBase(4).");
    EXPECT_EQ(e.ui.textosListas,
        QStringList{"El Modulo de Opex, ya fue Cargado.\r\n"
                    "No Existen Datos para Cargar.\r\nRealice Primero Cargue de Fuentes "
                    "Externas.\r\nSin Datos: Capex (Sig).\r\n"
                    "Marque los Cargues que desea Realizar."});
    EXPECT_EQ(Estados(e.con(), 4, 1).join(u','), QString("AL|0,CP|5,CX|1,IX|1,OP|1,PE|111101,PG|1,TR|2,TX|1"));
    QStringList exitos = kExitos;
    for (int i : {15, 13, 10, 3, 1})
        exitos.removeAt(i);
    EXPECT_EQ(e.ui.avisos, QStringList{exitos.join("\r\n")});
    EXPECT_GT(cambios, 0);
    // The declined traffic leaves the imported traffic as it was.
    EXPECT_EQ(TraficoIX(e), traficoAntes);
    EXPECT_TRUE(Trabajo(e).at("Algoritmos").isEmpty());
    EXPECT_TRUE(Trabajo(e).at("Trafico").isEmpty());
    EXPECT_EQ(Trabajo(e).at("Enrutamiento"), kEsperado.at("Enrutamiento"));
}

// One module's load from a starting state, with the answers to its questions.
struct CasoCarga {
    const char* nombre;
    const char* modulo;
    int estadoInicial;
    std::vector<bool> respuestas; // then Yes
    int estadoFinal;
    QStringList avisos;
    int preguntas;
    QStringList trafico; // TRH1 of the interconnection route after; empty: not checked
};

TEST(CargaModulos, CasosDeUnModulo)
{
    const QString exitoPrim = kExitos[2], exitoDir = kExitos[3], exitoSec = kExitos[4], exitoCosto = kExitos[5],
                  exitoRed = kExitos[6], exitoCer = kExitos[7];
    const QStringList sinReescribir = {"ISP|5", "IX|5"};
    const QStringList reescrito = {"ISP|12", "IX|8"};
    const CasoCarga casos[] = {
        {"PE 10: solo se rechaza la red directa", "PE", 10, {}, 111111,
            {kRechazos[3], exitoPrim, exitoSec, exitoCosto, exitoRed, exitoCer}, 5, {}},
        {"PE completo: cinco rechazos, la tipificación calla", "PE", 111111, {}, 111111,
            {kRechazos[2], kRechazos[3], kRechazos[4], kRechazos[5], kRechazos[6]}, 0, {}},
        {"PE parcial: No a la red directa, al costo y al nivel ceraunico", "PE", 0,
            {true, false, true, false, true, false}, 10101, {exitoPrim, exitoSec, exitoRed}, 6, {}},
        {"CP 4: facturación y SIG, rechaza gestión", "CP", 4, {}, 7, {kRechazos[13], kExitos[12], kExitos[13]}, 2, {}},
        {"TR 2: recalcula el tráfico de las rutas y carga el tráfico", "TR", 2, {}, 3, {kRechazos[10], kExitos[10]}, 1,
            reescrito},
        {"TR 1, tráfico sin enrutamiento: no reescribe TRH1", "TR", 1, {}, 3, {kRechazos[9], kExitos[11]}, 1,
            sinReescribir},
        {"TR, No al tráfico: no reescribe TRH1 y carga el enrutamiento", "TR", 0, {false, true}, 2, {kExitos[11]}, 2,
            sinReescribir},
        {"TX 2 sigue", "TX", 2, {}, 3, {kExitos[9]}, 1, {}},
        {"OP 1: rechazo", "OP", 1, {}, 1, {kRechazos[14]}, 0, {}},
        {"IX, No: nada", "IX", 0, {false}, 0, {}, 1, {}},
        {"código desconocido: nada", "ZZ", 0, {}, 0, {}, 0, {}},
    };
    for (const CasoCarga& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        Consulta::Ejecutar(e.con(), "UPDATE TRH1 SET CantTrafico = 5 WHERE IdOperadorDestino = 2");
        FijarEstado(e.con(), 4, 1, c.modulo, c.estadoInicial);
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        ASSERT_TRUE(e.modulos.Cargar(c.modulo));
        EXPECT_EQ(e.modulos.EstadoCargue(c.modulo), c.estadoFinal);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.preguntas.size(), c.preguntas);
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
        if (!c.trafico.isEmpty()) {
            EXPECT_EQ(TraficoIX(e), c.trafico);
        }
    }
}

TEST(CargaModulos, UnaCargaParcialDePlantaExternaCopiaSoloLoQueAcepta)
{
    EntornoModulos e;
    for (bool r : {true, false, true, false, true, false})
        e.ui.Responder(r);
    ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(e.filas("SELECT DISTINCT TipoRed FROM Bucles ORDER BY 1"), (QStringList{"P", "S"}));
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CostoInalam"), 0);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TipifRed"), 5);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TipifCer"), 0);
    // The distance fill still ran over the loops that are there.
    EXPECT_EQ(e.filas("SELECT Distancia FROM Bucles WHERE IdElementoDest = 'A1'"), QStringList{"1500"});
}

// Loops another load left (shared by the version, operator and locality) get the same fill as the
// copied ones: a missing distance from the resistivity, and the pairs-metre of the distance they end with.
TEST(CargaModulos, ElRellenoDeDistanciasAlcanzaLosBuclesQueYaEstaban)
{
    EntornoModulos e;
    Insertar(e.con(), "Bucles",
        {"IdVersion", "IdOperador", "IdLocalidad", "IdCentral", "TipoRed", "IdElementoOrig", "IdElementoDest",
            "Calibre", "Capacidad", "ValorBucle", "Distancia", "ParesMetro"},
        {{1, 1, kLocalidad, 109, "P", "109", "Z1", 0.4, 3, 1.0, 100.0, 7.0},
            {1, 1, kLocalidad, 109, "P", "109", "Z2", 0.4, 2, 3.0, QVariant(), QVariant()},
            {1, 1, kLocalidad, 109, "P", "109", "Z3", 0.4, 4, 1.0, 10.0, 40.0},
            {1, 1, kLocalidad, 109, "P", "109", "Z4", 0.4, QVariant(), 1.0, 10.0, 5.0}});
    ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(e.filas("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles WHERE IdCentral = 109 "
                      "ORDER BY IdElementoDest"),
        (QStringList{"Z1|100|300", "Z2|1500|3000", "Z3|10|40", "Z4|10|-"}));
    // The copied loops: A1 had distance 0, K3 brought its own.
    EXPECT_EQ(e.filas("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles WHERE IdElementoDest IN ('A1', 'K3') "
                      "ORDER BY IdElementoDest"),
        (QStringList{"A1|1500|150000", "K3|40|1200"}));
}

// A traffic row the scenario already has shares the exchange's basic total with the copied ones:
// IX 8 and ISP 12 at exchange 101 go over 30 + 10 + 40.
TEST(CargaModulos, ElTraficoQueYaEstabaEntraEnElReparto)
{
    EntornoModulos e;
    Insertar(e.con(), "Trafico",
        {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "idOperadorOrigen", "IdCentralOrigen",
            "idOperadorDestino", "IdCentralDestino", "Servicio", "CantTrafico"},
        {{1, 4, 1, 1, kLocalidad, 1, 101, 1, 104, "TPBCL", 40.0}});
    ASSERT_TRUE(e.modulos.Cargar("TR")) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(Trabajo(e).at("Trafico"),
        (QStringList{"1|-|1|103|TPBCL|7|0|0", "1|101|1|102|TPBCL|30|3|4.5", "1|101|1|103|TPBCL|10|1|1.5",
            "1|101|1|104|TPBCL|40|4|6", "1|101|2|900|ISP|12|-|-", "1|101|2|900|IX|8|-|-", "1|102|1|101||20|0|0"}));
}

TEST(CargaModulos, PrecheckYOrigen)
{
    struct Caso {
        const char* nombre;
        const char* preparar; // SQL run before
        const char* boton; // "Cargar" or "Todos"
        const char* modulo;
        QStringList avisos;
        int preguntas;
        const char* estados; // the states joined, after
    } casos[] = {
        {"fuente vacía: aviso y sin cambio de estado", "DELETE FROM GH2", "Cargar", "CP",
            {"No Existen Datos para Cargar.\r\nRealice Primero Cargue de Fuentes Externas.", kExitos[12], kExitos[14]},
            3, "AL|0,CP|5,CX|0,IX|0,OP|0,PE|0,PG|0,TR|0,TX|0"},
        {"solo filas no aceptadas: no cuentan", "UPDATE InH2 SET Loaded = 1", "Cargar", "OP",
            {"No Existen Datos para Cargar.\r\nRealice Primero Cargue de Fuentes Externas."}, 1,
            "AL|0,CP|0,CX|0,IX|0,OP|0,PE|0,PG|0,TR|0,TX|0"},
        {"AL cuenta todas las filas por defecto", "UPDATE Escenarios SET IdVersion = 7", "Cargar", "AL", {kExitos[1]},
            1, "AL|1,CP|0,CX|0,IX|0,OP|0,PE|0,PG|0,TR|0,TX|0"},
        {"TipoOrigen nulo: Cargar carga", "UPDATE Escenarios SET TipoOrigen = NULL", "Cargar", "IX", {kExitos[16]}, 1,
            "AL|0,CP|0,CX|0,IX|1,OP|0,PE|0,PG|0,TR|0,TX|0"},
        {"TipoOrigen nulo: Cargar Todos no hace nada", "UPDATE Escenarios SET TipoOrigen = NULL", "Todos", "", {}, 0,
            "AL|0,CP|0,CX|0,IX|0,OP|0,PE|0,PG|0,TR|0,TX|0"},
        {"clonado: Cargar avisa", "UPDATE Escenarios SET TipoOrigen = 'C'", "Cargar", "IX",
            {"El Tipo de Origen del Escenario es Clonado.\r\nDebe Cargar Todos Los Modulos."}, 0,
            "AL|0,CP|0,CX|0,IX|0,OP|0,PE|0,PG|0,TR|0,TX|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        Consulta::Ejecutar(e.con(), QString::fromUtf8(c.preparar));
        e.modulos.FijarEscenario(4, 1);
        ASSERT_TRUE(QLatin1String(c.boton) == u"Todos" ? e.modulos.CargarTodos() : e.modulos.Cargar(c.modulo));
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_EQ(e.ui.preguntas.size(), c.preguntas);
        EXPECT_EQ(Estados(e.con(), 4, 1).join(u','), QString::fromLatin1(c.estados));
    }
}

TEST(CargaModulos, LaConfirmacionNombraElEscenarioYElIdDelProyecto)
{
    for (const auto& [nombre, texto] : std::vector<std::pair<QVariant, QString>>{
             {QVariant(), "Desea Realizar el Cargue para el Modulo de Opex.?\r\n(4)."},
             {QStringLiteral("O'Brien, 2,5"),
                 "Desea Realizar el Cargue para el Modulo de Opex.?\r\nO'Brien, 2,5(4)."}}) {
        EntornoModulos e;
        Consulta::Ejecutar(e.con(), "UPDATE Escenarios SET Nombre = :n", {{"n", nombre}});
        e.modulos.FijarEscenario(4, 1);
        e.ui.Responder(false);
        e.modulos.Cargar("OP");
        EXPECT_EQ(e.ui.preguntas, QStringList{texto});
    }
}

TEST(CargaModulos, DigitoCargado)
{
    struct {
        int estado, k;
        bool cargado;
    } casos[] = {{0, 1, false}, {10, 1, false}, {10, 2, true}, {111111, 6, true}, {11111, 6, false}, {100000, 6, true},
        {101, 2, false}, {101, 3, true}};
    for (const auto& c : casos)
        EXPECT_EQ(ModulosEscenario::DigitoCargado(c.estado, c.k), c.cargado) << c.estado << " " << c.k;
}

TEST(CargaModulos, UnCodigoDeLocalidadConApostrofeSeCargaComoValor)
{
    EntornoModulos e;
    const QString l = QStringLiteral("0'5");
    Consulta::Ejecutar(e.con(), "UPDATE Escenarios SET IdLocalidad = :l", {{"l", l}});
    Consulta::Ejecutar(e.con(), "UPDATE CXH1 SET IdLocalidad = :l WHERE CodCentral = 102", {{"l", l}});
    e.modulos.FijarEscenario(4, 1);
    ASSERT_TRUE(e.modulos.Cargar("CX"));
    EXPECT_EQ(e.filas("SELECT IdLocalidad, IdCentral FROM Centrales"), QStringList{"0'5|102"});
}

TEST(CargaModulos, UnaResistividadCeroNoDaDistanciasYSeAdvierte)
{
    EntornoModulos e;
    Consulta::Ejecutar(e.con(), "UPDATE Resistividades SET Resistividad = 0");
    ASSERT_TRUE(e.modulos.Cargar("PE"));
    // The gauge 0.5 of A2 has no resistivity row at all: its loop is named too.
    QStringList advertencias = e.ui.advertencias;
    advertencias.sort(); // each sub-load tells its own, in the order they commit
    EXPECT_EQ(advertencias,
        (QStringList{"El Calibre 0.5 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro.",
            "No se calcularon las Distancias de los Bucles sin Distancia: la Resistividad del Calibre 0.4 es "
            "cero."}));
    EXPECT_EQ(e.filas("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles ORDER BY IdElementoDest"),
        (QStringList{"A1|0|0", "A2|-|-", "K1|250|2500", "K2|0|0", "K3|40|1200"}));
    EXPECT_EQ(e.modulos.EstadoCargue("PE"), 111111);
}

// Gauges without a resistivity row are named once each, in their order, on both engines; a gauge of
// resistivity 0 that no loop without distance uses stops no fill.
TEST(CargaModulos, LosCalibresSinResistividadSeNombranEnUnMismoOrden)
{
    for (const bool ceroSinUso : {false, true}) {
        SCOPED_TRACE(ceroSinUso ? "con un calibre de resistividad cero sin bucles" : "sin resistividades cero");
        EntornoModulos e;
        if (ceroSinUso)
            Insertar(e.con(), "Resistividades", {"calibre", "Resistividad"}, {{0.9, 0.0}});
        Insertar(e.con(), "BuclesSec",
            {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "IdDistrito",
                "TipoElemento", "IdElemento", "Calibre", "Capacidad", "ValorBucle", "Distancia"},
            {{1, 1, kLocalidad, 0, "C1", 101, "D3", "C", "K4", 0.3, 5.0, 2.0, QVariant()},
                {1, 1, kLocalidad, 0, "C1", 101, "D3", "C", "K5", 0.5, 6.0, 2.0, 0.0}});
        ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.ui.advertencias,
            (QStringList{"El Calibre 0.3 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin "
                         "Pares Metro.",
                "El Calibre 0.5 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro."}));
        EXPECT_EQ(e.filas("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles ORDER BY IdElementoDest"),
            (QStringList{
                "A1|1500|150000", "A2|-|-", "K1|250|2500", "K2|1000|20000", "K3|40|1200", "K4|-|-", "K5|-|-"}));
    }
}

// The loops a load copies get their distances as they are copied; the loops that were there before
// the load (another scenario of the locality, an earlier partial load) still get the fill after the
// copy with the resistivities of that moment. Either way the gauges without a resistivity row of the
// loops left without distance are named, in their order.
TEST(CargaModulos, UnaSegundaCargaRellenaLosBuclesQueYaEstabanYNombraLosCalibresSinFila)
{
    const QString sinFila = QStringLiteral(
        "El Calibre %1 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro.");
    const QString bucles
        = QStringLiteral("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles ORDER BY IdElementoDest");
    const auto agregarK4 = [](EntornoModulos& e, double calibre) {
        Insertar(e.con(), "BuclesSec",
            {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "IdDistrito",
                "TipoElemento", "IdElemento", "Calibre", "Capacidad", "ValorBucle", "Distancia"},
            {{1, 1, kLocalidad, 0, "C1", 101, "D3", "C", "K4", calibre, 5.0, 2.0, QVariant()}});
    };
    {
        SCOPED_TRACE("otro escenario de la misma localidad, con una resistividad nueva");
        EntornoModulos e;
        agregarK4(e, 0.3);
        ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.ui.advertencias, (QStringList{sinFila.arg("0.3"), sinFila.arg("0.5")}));
        // 1000 x 3 / 2 + 0.49 and 1000 x 2 / 2 + 0.49, rounded.
        EXPECT_EQ(e.filas(bucles),
            (QStringList{"A1|1500|150000", "A2|-|-", "K1|250|2500", "K2|1000|20000", "K3|40|1200", "K4|-|-"}));
        Insertar(e.con(), "Resistividades", {"calibre", "Resistividad"}, {{0.5, 4.0}});
        CrearEscenarioModulos(e.con(), 5, 1, QStringLiteral("Otro"));
        ASSERT_TRUE(e.modulos.FijarEscenario(5, 1));
        e.limpiar();
        ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.ui.advertencias, QStringList{sinFila.arg("0.3")});
        // A2: 1000 x 4 / 4 + 0.49 gives 1000, times its 200 pairs.
        EXPECT_EQ(e.filas(bucles),
            (QStringList{"A1|1500|150000", "A2|1000|200000", "K1|250|2500", "K2|1000|20000", "K3|40|1200", "K4|-|-"}));
    }
    {
        SCOPED_TRACE("una carga parcial y luego el resto");
        EntornoModulos e;
        agregarK4(e, 0.3);
        for (bool r : {false, false, true, false, false, false})
            e.ui.Responder(r);
        ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.ui.advertencias, QStringList{sinFila.arg("0.3")});
        EXPECT_EQ(e.filas(bucles), (QStringList{"K2|1000|20000", "K3|40|1200", "K4|-|-"}));
        Insertar(e.con(), "Resistividades", {"calibre", "Resistividad"}, {{0.3, 2.0}});
        e.limpiar();
        ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(e.ui.advertencias, QStringList{sinFila.arg("0.5")});
        // K4, copied by the first load: 1000 x 2 / 2 + 0.49 gives 1000, times its 5 pairs.
        EXPECT_EQ(e.filas(bucles),
            (QStringList{"A1|1500|150000", "A2|-|-", "K1|250|2500", "K2|1000|20000", "K3|40|1200", "K4|1000|5000"}));
    }
}

// PostgreSQL refuses a distance beyond its range: the loops of the copy that meets one come as they
// came, those of the other copies get the distance they have room for, the fill after the copy says
// why, and the load goes on.
TEST(CargaModulos, UnRellenoQueFallaDejaLosBuclesComoLleganYSeAdvierte)
{
    if (!EnPostgres())
        GTEST_SKIP() << "SQLite no falla al dividir";
    EntornoModulos e;
    Consulta::Ejecutar(e.con(), "UPDATE Resistividades SET Resistividad = 1e-300");
    Consulta::Ejecutar(e.con(), "UPDATE BuclesPrim SET ValorBucle = 1e300 WHERE IdElemento = 'A1'");
    ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
    ASSERT_EQ(e.ui.advertencias.size(), 2);
    EXPECT_TRUE(e.ui.advertencias[0].startsWith("No se calcularon las Distancias de los Bucles.\r\n"))
        << e.ui.advertencias[0].toStdString();
    EXPECT_EQ(e.ui.advertencias[1],
        "El Calibre 0.5 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro.");
    EXPECT_EQ(e.filas("SELECT IdElementoDest, Distancia, ParesMetro FROM Bucles ORDER BY IdElementoDest"),
        (QStringList{"A1|0|0", "A2|-|-", "K1|250|2500", "K2|2e+303|4e+304", "K3|40|1200"}));
    EXPECT_EQ(e.modulos.EstadoCargue("PE"), 111111);
}

// A gauge without resistivity leaves its loop without distance; two accepted rows of one loop keep the
// first. Each is one warning naming the table and the key, and the load goes on.
TEST(CargaModulos, DatosQueNoLleganABuclesSeAdvierten)
{
    EntornoModulos e;
    Consulta::Ejecutar(e.con(),
        "INSERT INTO BuclesSec (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, IdDistrito, "
        "TipoElemento, IdElemento, Calibre, Capacidad, ValorBucle, Distancia) "
        "SELECT IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, IdDistrito, TipoElemento, "
        "IdElemento, Calibre, 99, ValorBucle, Distancia FROM BuclesSec WHERE IdElemento = 'K3'");
    ASSERT_TRUE(e.modulos.Cargar("PE"));
    EXPECT_EQ(e.ui.advertencias,
        (QStringList{
            "BuclesSec tiene 2 filas para un mismo Bucle (central 101, elemento K3): solo se copia la primera.",
            "El Calibre 0.5 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro."}));
    EXPECT_EQ(
        e.filas("SELECT IdElementoDest, Capacidad FROM Bucles WHERE IdElementoDest = 'K3'"), QStringList{"K3|30"});
    EXPECT_EQ(e.modulos.EstadoCargue("PE"), 111111);
}

// The loops of an exchange come over whatever the spelling of its code in the imported rows, and
// also when the row has only the exchange's number: each accepted row is one loop, copied once.
TEST(CargaModulos, CadaBucleAceptadoSeCopiaUnaVezSinImportarComoVieneElCodigoDeSuCentral)
{
    EntornoModulos e;
    Insertar(e.con(), "BuclesSec",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "IdDistrito", "TipoElemento",
            "IdElemento", "Calibre", "Capacidad", "ValorBucle", "Distancia"},
        {{1, 1, kLocalidad, 0, "c1", 101, "D4", "C", "K6", 0.4, 5.0, 2.0, 100.0},
            {1, 1, kLocalidad, 0, QVariant(), 103, "D5", "C", "K7", 0.4, 6.0, 2.0, 50.0},
            {1, 1, kLocalidad, 0, QVariant(), 101, "D1", "C", "K8", 0.4, 7.0, 2.0, 10.0}});
    Insertar(e.con(), "BuclesDir",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "TipoElemento", "IdElemento",
            "Calibre", "Capacidad", "ValorBucle", "Distancia"},
        {{1, 1, kLocalidad, 0, "c2", 102, "C", "K9", 0.4, 2.0, 1.0, 30.0},
            {1, 1, kLocalidad, 0, QVariant(), 104, "C", "K10", 0.4, 3.0, 1.0, 20.0}});
    ASSERT_TRUE(e.modulos.Cargar("PE")) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(e.ui.advertencias,
        QStringList{
            "El Calibre 0.5 no tiene fila en Resistividades: sus Bucles sin Distancia quedan sin Pares Metro."});
    EXPECT_EQ(e.filas("SELECT IdCentral, TipoRed, IdElementoOrig, IdElementoDest, Distancia, ParesMetro FROM Bucles "
                      "ORDER BY IdCentral, TipoRed, IdElementoOrig, IdElementoDest"),
        (QStringList{"101|P|101|A1|1500|150000", "101|P|101|A2|-|-", "101|S|D1|K2|1000|20000", "101|S|D1|K8|10|70",
            "101|S|D2|K3|40|1200", "101|S|D4|K6|100|500", "102|D|102|K1|250|2500", "102|D|102|K9|30|60",
            "103|S|D5|K7|50|300", "104|D|104|K10|20|60"}));
}

// Failures injected by the fixture: the failing sub-load leaves nothing of itself and
// the user sees the error; the sub-loads confirmed before it stay, those after it do not run.
TEST(CargaModulos, UnaSubcargaQueFallaDejaLasAnterioresYNadaDeSi)
{
    struct Caso {
        const char* nombre;
        const char* modulo;
        const char* inyectar;
        QStringList intactas; // their rows must not change
        QStringList cargadas; // loaded before the failure
        int estado; // of the module afterwards
        int exitos;
    } casos[] = {
        // The fourth sub-load meets a row with its key, after three loop copies.
        {"planta externa: costo inalámbrico duplicado", "PE",
            "INSERT INTO CostoInalam (IdVersion, IdProyecto, IdEscenario, CostoLineaInalambrica) VALUES (1, 4, 1, 1)",
            {"CostoInalam", "TipifRed", "TipifCer"}, {"Bucles"}, 111, 3},
        {"capex: SIG duplicado tras la facturación", "CP",
            "INSERT INTO Sig (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad) VALUES (1, 4, 1, 1, "
            "'05001')",
            {"Sig", "SistemasGestion"}, {"Facturacion"}, 1, 1},
        // The state has nowhere to go after the route traffic, the TRH1 write-back and the copy.
        {"tráfico: sin fila de estado", "TR", "DELETE FROM EscenarioModulos WHERE IdModulo = 'TR'",
            {"Trafico", "Enrutamiento", "TRH1", "TRH2"}, {}, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        Consulta::Ejecutar(e.con(), QString::fromUtf8(c.inyectar));
        std::map<QString, QStringList> antes;
        for (const QString& t : c.intactas + c.cargadas)
            antes[t] = e.filas("SELECT * FROM " + t + " ORDER BY 1, 2, 3, 4, 5, 6");
        EXPECT_FALSE(e.modulos.Cargar(c.modulo));
        EXPECT_EQ(e.ui.errores.size(), 1);
        for (const QString& t : c.intactas)
            EXPECT_EQ(e.filas("SELECT * FROM " + t + " ORDER BY 1, 2, 3, 4, 5, 6"), antes[t]) << t.toStdString();
        for (const QString& t : c.cargadas)
            EXPECT_NE(e.filas("SELECT * FROM " + t + " ORDER BY 1, 2, 3, 4, 5, 6"), antes[t]) << t.toStdString();
        EXPECT_EQ(e.modulos.EstadoCargue(c.modulo), c.estado);
        EXPECT_EQ(e.ui.avisos.filter(QStringLiteral("Satisfactoriamente")).size(), c.exitos);
    }
}

// A loop the database refuses for a reason other than a repeated key (here a rule of the table) is
// not tried again as a repeated loop nor without its distance: the engine's reason reaches the user
// once, nothing of the network is copied, and the module stays unloaded.
TEST(CargaModulos, UnBucleRechazadoPorOtraCausaLlegaUnaVezAlUsuario)
{
    EntornoModulos e;
    if (EnPostgres()) {
        Consulta::Ejecutar(e.con(),
            "CREATE FUNCTION bucle_vetado() RETURNS trigger AS $f$ BEGIN IF NEW.IdElementoDest = 'A1' THEN "
            "RAISE EXCEPTION 'bucle vetado'; END IF; RETURN NEW; END $f$ LANGUAGE plpgsql");
        Consulta::Ejecutar(
            e.con(), "CREATE TRIGGER veto BEFORE INSERT ON Bucles FOR EACH ROW EXECUTE FUNCTION bucle_vetado()");
    } else {
        Consulta::Ejecutar(e.con(),
            "CREATE TRIGGER veto BEFORE INSERT ON Bucles WHEN NEW.IdElementoDest = 'A1' BEGIN "
            "SELECT RAISE(ABORT, 'bucle vetado'); END");
    }
    FijarEstado(e.con(), 4, 1, "PE", 0);
    e.modulos.Cargar("PE");
    ASSERT_EQ(e.ui.errores.size(), 1) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_TRUE(e.ui.errores[0].contains("bucle vetado")) << e.ui.errores[0].toStdString();
    EXPECT_FALSE(e.ui.errores[0].contains("INSERT", Qt::CaseInsensitive)) << e.ui.errores[0].toStdString();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Bucles WHERE TipoRed = 'P'"), 0);
}
