// The IX step: filling of empty months, trend and design traffic, signalling,
// the lists per scenario, and the interconnection tables and cost lines of a
// scenario with two counterpart operators, run through the run's step chain.

#include "BaseDatosPrueba.h"
#include "FixturaCosteo.h"

#include "costing/InterconexionCalculo.h"
#include "costing/PasosCosteo.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

using namespace peln;
using namespace peln::prueba;

namespace {

using Picos = std::function<double(int mes, int pico)>; // month 1..12, peak 1..4

RutaIX ConPicos(const Picos& p)
{
    RutaIX r;
    for (int m = 1; m <= 12; ++m)
        for (int k = 1; k <= 4; ++k)
            r.Pico[m - 1][k - 1] = p(m, k);
    return r;
}

struct CasoTendencia {
    const char* nombre;
    Picos picos;
    double pendiente;
    double Ap;
    int mesPico2, mesPico4;
    double pico2, pico4;
    int negativos;
};

class Tendencia : public ::testing::TestWithParam<CasoTendencia> { };

TEST_P(Tendencia, PendienteYTraficoDeDiseno)
{
    const CasoTendencia& c = GetParam();
    RutaIX r = ConPicos(c.picos);
    EXPECT_EQ(CalcularTendencia(r), c.negativos);
    EXPECT_NEAR(r.pendiente, c.pendiente, 1e-4);
    EXPECT_DOUBLE_EQ(r.Ap, c.Ap);
    EXPECT_EQ(r.mesMayorPico2, c.mesPico2);
    EXPECT_EQ(r.mesMayorPico4, c.mesPico4);
    EXPECT_DOUBLE_EQ(r.MayorPico2, c.pico2);
    EXPECT_DOUBLE_EQ(r.MayorPico4, c.pico4);
    for (const auto& mes : r.Pico)
        EXPECT_TRUE(mes[0] >= mes[1] && mes[1] >= mes[2] && mes[2] >= mes[3]);
}

// Rising: y = x at every point, so Gy = Gx and Sxy = Sxx: slope 1, Ap = MayorPico2 = 12 (December).
// Falling: y = 13 - x, 48 points: Sx = 312, Sxx = 2600, Sxy = 4 x (13 x 78 - 650) = 1456,
// Gx = Gy = (12!)^(1/12) = e^(19.98721 / 12) = 5.28894; D = 2600 - 1650.15 = 949.85,
// slope = (1456 - 1650.15) / 949.85 = -0.2044 -> Ap = MayorPico4 = 12 (January).
// Flat 1: Sxy = Sx and Gy = 1: slope 0 -> Ap = MayorPico4 = 1, first month wins the ties.
// Flat 3 with every fourth peak 0: Gy = 3, Sxy = 3 Sx: slope 0 -> Ap = MayorPico4 = 0 (no month).
// January only (peaks 3, 1, 2, 4 sorted to 4, 3, 2, 1): D = 0 -> slope 1000 -> Ap = MayorPico2 = 3.
// A negative peak in June is left out like a 0 and the flat case stays flat.
INSTANTIATE_TEST_SUITE_P(Interconexion, Tendencia,
    ::testing::Values(CasoTendencia{"Creciente", [](int m, int) { return double(m); }, 1, 12, 12, 12, 12, 12, 0},
        CasoTendencia{"Decreciente", [](int m, int) { return 13.0 - m; }, -0.2044, 12, 1, 1, 12, 12, 0},
        CasoTendencia{"Plana", [](int, int) { return 1.0; }, 0, 1, 1, 1, 1, 1, 0},
        CasoTendencia{"SoloEnero",
            [](int m, int k) {
                const double enero[] = {3, 1, 2, 4};
                return m == 1 ? enero[k - 1] : 0.0;
            },
            1000, 3, 1, 1, 3, 1, 0},
        CasoTendencia{"PlanaSinCuartoPico", [](int, int k) { return k == 4 ? 0.0 : 3.0; }, 0, 0, 1, -1, 3, 0, 0},
        CasoTendencia{"SinPicos", [](int, int) { return 0.0; }, 0, 0, -1, -1, 0, 0, 0},
        CasoTendencia{"PicoNegativo", [](int m, int k) { return m == 6 && k == 4 ? -5.0 : 1.0; }, 0, 1, 1, 1, 1, 1, 1}),
    [](const ::testing::TestParamInfo<CasoTendencia>& i) { return std::string(i.param.nombre); });

TEST(MesesVacios, TomanLaMediaDeLosMesesConMinutos)
{
    // 100 + 200 over 2 months: the other ten take 150.
    std::array<double, 12> m{100, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    LlenarMesesVacios(m);
    EXPECT_EQ(m, (std::array<double, 12>{100, 150, 200, 150, 150, 150, 150, 150, 150, 150, 150, 150}));
    std::array<double, 12> ceros{};
    LlenarMesesVacios(ceros);
    EXPECT_EQ(ceros, (std::array<double, 12>{}));
}

// A TRH1 row of the version 1, operator 1, locality 11001 history.
void RutaTRH1(Conexion& con, int opOrigen, const QString& origen, const QVariant& codOrigen, int opDestino,
    const QString& destino, const QVariant& codDestino, const QString& servicio, const Picos& picos, int loaded = 0,
    int operador = 1)
{
    Valores v = {{"IdVersion", 1}, {"IdOperador", operador}, {"IdLocalidad", "11001"}, {"Loaded", loaded},
        {"IdLocalidadOrigen", "11001"}, {"IdOperadorOrigen", opOrigen}, {"IdCentralOrigen", origen},
        {"CodCentralOrigen", codOrigen}, {"IdLocalidadDestino", "11001"}, {"IdOperadorDestino", opDestino},
        {"IdCentralDestino", destino}, {"CodCentralDestino", codDestino}, {"Servicio", servicio}, {"CantTrafico", 5}};
    for (int k = 1; k <= 4; ++k)
        for (int m = 1; m <= 12; ++m)
            v.push_back({QString("pico%1%2").arg(k).arg(m, 2, 10, QChar('0')), picos(m, k)});
    Insertar(con, "TRH1", v);
}

void RutaTRH2(Conexion& con, int opOrigen, const QString& origen, int opDestino, const QString& destino,
    const std::array<double, 12>& entrada, const std::array<double, 12>& salida, int operador = 1)
{
    Valores v = {{"IdVersion", 1}, {"IdOperador", operador}, {"IdLocalidad", "11001"}, {"Loaded", 0},
        {"IdLocalidadOrigen", "11001"}, {"IdOperadorOrigen", opOrigen}, {"IdCentralOrigen", origen},
        {"IdLocalidadDestino", "11001"}, {"IdOperadorDestino", opDestino}, {"IdCentralDestino", destino},
        {"TipoRuta", "I"}, {"TipoTrafico", "Local"}, {"E1Activos", 2}};
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QString("%1").arg(m, 2, 10, QChar('0'));
        v.push_back({"Trafmin" + mm + "in", entrada[m - 1]});
        v.push_back({"Trafmin" + mm + "out", salida[m - 1]});
    }
    Insertar(con, "TRH2", v);
}

double Plano(double x, int, int)
{
    return x;
}

// The history of operator 1 in 11001, read in the order of its ends:
//  R1  1/A101 (101) -> 2/B1 (501), IX, every peak 2: slope 0, Ap 2, 8 circuits, 1 E1;
//  R3  1/A101 (101) -> 3/C2 (602), ISP, peaks (13 - m) / 6 falling: Ap = MayorPico4 = 2 (January), 1 E1;
//  R4  2/B2 (502) -> 3/C3 (603), IX, every peak 1: Ap 1, 6 circuits, 1 E1, no own end;
//  R2  3/C'1 (601) -> 1/A102 (102), IX, peaks 1 in January only: slope 1000, Ap = MayorPico2 = 1, 1 E1.
// Signalling with the defaults: A_s = Ap x 5 x 184 / (90 x 2 x 64000) = Ap x 0.0000798611; below
// 0.002 one circuit suffices (B(1) = A / (1 + A)), so 1 signalling E1 per route.
void HistoriaDosContrapartes(Conexion& con)
{
    using namespace std::placeholders;
    RutaTRH1(con, 1, "A101", 101, 2, "B1", 501, "IX", std::bind(Plano, 2.0, _1, _2));
    RutaTRH1(con, 3, "C'1", 601, 1, "A102", 102, "IX", [](int m, int) { return m == 1 ? 1.0 : 0.0; });
    RutaTRH1(con, 1, "A101", 101, 3, "C2", 602, "ISP", [](int m, int) { return (13.0 - m) / 6.0; });
    RutaTRH1(con, 2, "B2", 502, 3, "C3", 603, "IX", std::bind(Plano, 1.0, _1, _2));
    // Never read: between own exchanges, and a load not yet accepted.
    RutaTRH1(con, 1, "A101", 101, 1, "A102", 102, "TPBCL", std::bind(Plano, 7.0, _1, _2));
    RutaTRH1(con, 1, "A101", 101, 4, "D1", 701, "IX", std::bind(Plano, 7.0, _1, _2), 1);
    // R1: 100 and 200 incoming minutes -> the ten empty months take 150; no outgoing minutes.
    RutaTRH2(con, 1, "A101", 2, "B1", {100, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {});
    // R2: 60 outgoing minutes in eleven months -> December takes 660 / 11 = 60.
    RutaTRH2(con, 3, "C'1", 1, "A102", {}, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 0});
}

class Interconexion : public ::testing::Test {
protected:
    void SetUp() override
    {
        DosCentrales(con(), clave);
        HistoriaDosContrapartes(con());
    }
    Conexion& con() { return bd.con(); }

    BaseDatosPrueba bd;
    ClaveEscenario clave = Escenario();
    TDatos datos{bd.con()};
};

TEST_F(Interconexion, ListasDeLaHistoria)
{
    datos.CargarTraficoIX(clave);
    datos.ProcesarTraficoIX(clave);
    const ValoresInterconexion& ix = datos.Interconexion().De({1, 1, 1});

    ASSERT_EQ(ix.ListaRutas.size(), 4u);
    const char* orden[] = {"B1", "C2", "C3", "A102"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ix.ListaRutas[i].IdCentralDestino, orden[i]);
    const double Ap[] = {2, 2, 1, 1}, Nc[] = {8, 8, 6, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ix.ListaRutas[i].Ap, Ap[i]);
        EXPECT_DOUBLE_EQ(ix.ListaRutas[i].Nc, Nc[i]);
        EXPECT_DOUBLE_EQ(ix.ListaRutas[i].E1, 1);
        EXPECT_NEAR(ix.ListaRutas[i].A_s, Ap[i] * 5 * 184 / (90.0 * 2 * 64000), 1e-15);
        EXPECT_DOUBLE_EQ(ix.ListaRutas[i].E1s, 1);
    }
    EXPECT_DOUBLE_EQ(ix.TotalE1IX, 4);
    ASSERT_EQ(ix.ListaInterconexiones.size(), 2u);
    EXPECT_EQ(ix.ListaInterconexiones[0].IdOperador, 2);
    EXPECT_EQ(ix.ListaInterconexiones[1].IdOperador, 3);
    // 101 ends R1 and R3: Ap 2 + 2, circuits 8 + 8, E1 1 + 1, signalling E1 1 + 1; 102 ends R2.
    ASSERT_EQ(ix.ListaCentrales.size(), 2u);
    EXPECT_EQ(ix.ListaCentrales[0].IdCentral, "101");
    EXPECT_DOUBLE_EQ(ix.ListaCentrales[0].Ap, 4);
    EXPECT_DOUBLE_EQ(ix.ListaCentrales[0].Nc, 16);
    EXPECT_DOUBLE_EQ(ix.ListaCentrales[0].E1, 2);
    EXPECT_DOUBLE_EQ(ix.ListaCentrales[0].E1S, 2);
    EXPECT_EQ(ix.ListaCentrales[1].IdCentral, "102");
    EXPECT_DOUBLE_EQ(ix.ListaCentrales[1].E1, 1);

    // The filled months are written back to TRH2; a second load finds nothing left to fill.
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(con(), "SELECT Trafmin07in FROM TRH2 WHERE IdCentralDestino = 'B1'").toDouble(), 150);
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(con(), "SELECT Trafmin12out FROM TRH2 WHERE IdCentralDestino = 'A102'").toDouble(), 60);
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(con(), "SELECT Trafmin07out FROM TRH2 WHERE IdCentralDestino = 'B1'").toDouble(), 0);
    datos.CargarTraficoIX(clave);
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 1}).ListaRutas[0].Trafmin[6][0], 150);
}

// Routes with nothing to fill are not written back, but a minute with no value still comes back as
// 0 on a route whose months need no filling (B1's outgoing minutes are all 0: nothing to share).
TEST_F(Interconexion, UnMinutoSinValorVuelveComoCeroAunqueNadaSeRellene)
{
    datos.CargarTraficoIX(clave);
    Consulta::Ejecutar(con(), "UPDATE TRH2 SET Trafmin05out = NULL WHERE IdCentralDestino = 'B1'");
    datos.CargarTraficoIX(clave);
    const QVariant v = Consulta::Valor(con(), "SELECT Trafmin05out FROM TRH2 WHERE IdCentralDestino = 'B1'");
    EXPECT_FALSE(v.isNull());
    EXPECT_DOUBLE_EQ(v.toDouble(), 0);
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(con(), "SELECT Trafmin07in FROM TRH2 WHERE IdCentralDestino = 'B1'").toDouble(), 150);
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 1}).ListaRutas[0].Trafmin[4][1], 0);
}

TEST_F(Interconexion, SenalizacionSegunParametros)
{
    // Every peak 90: Ap = 90; A_s = 90 x 5 x 184 / (90 x 2 x 64000) = 0.0071875 erlangs;
    // B(1) = 0.0071362 > 0.002, B(2) = 0.0071875 x 0.0071362 / 2.0000513 = 0.0000256 -> 2 circuits, 1 E1.
    Consulta::Ejecutar(con(), "DELETE FROM TRH1");
    using namespace std::placeholders;
    RutaTRH1(con(), 1, "A101", 101, 2, "B1", 501, "IX", std::bind(Plano, 90.0, _1, _2));
    datos.CargarTraficoIX(clave);
    datos.ProcesarTraficoIX(clave);
    const RutaIX& r = datos.Interconexion().De({1, 1, 1}).ListaRutas.at(0);
    EXPECT_DOUBLE_EQ(r.Ap, 90);
    EXPECT_NEAR(r.A_s, 0.0071875, 1e-12);
    EXPECT_DOUBLE_EQ(r.Ncs, 2);
    EXPECT_DOUBLE_EQ(r.E1s, 1);

    // A call duration of 0: no signalling traffic at all.
    Consulta::Ejecutar(con(), "UPDATE Parametros SET DuracPromUnaLlamada = 0");
    datos.ProcesarTraficoIX(clave);
    EXPECT_DOUBLE_EQ(r.A_s, 0);
    EXPECT_DOUBLE_EQ(r.Ncs, 0);
    EXPECT_DOUBLE_EQ(r.E1s, 0);
}

TEST_F(Interconexion, ValoresPorEscenario)
{
    // Scenario 2 of another operator, with no history of its own.
    const ClaveEscenario otro = Escenario(1, 2, 2);
    CrearEscenario(con(), otro);
    datos.CargarTraficoIX(clave);
    datos.ProcesarTraficoIX(clave);
    datos.CargarTraficoIX(otro);
    datos.ProcesarTraficoIX(otro);
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 2}).TotalE1IX, 0);
    EXPECT_TRUE(datos.Interconexion().De({1, 1, 2}).ListaRutas.empty());
    // The first scenario's lists are still its own.
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 1}).TotalE1IX, 4);
    // Processing again without a new load works on the same scenario's lists.
    datos.ProcesarTraficoIX(clave);
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 1}).TotalE1IX, 4);
}

TEST_F(Interconexion, DosCorridasALaVezDejanLasRutasUnaVez)
{
    // Two scenarios of the same operator and locality, each run by its own session at once.
    const ClaveEscenario otro = Escenario(1, 2, 1);
    CrearEscenario(con(), otro);
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        QStringList errores;
        std::mutex m;
        std::vector<std::thread> sesiones;
        for (const ClaveEscenario& c : {clave, otro})
            sesiones.emplace_back([&, c] {
                try {
                    Conexion propia;
                    propia.Abrir(bd.cadena());
                    TDatos d(propia);
                    d.CargarTraficoIX(c);
                    d.ProcesarTraficoIX(c);
                    d.CostearNodosIX(c);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> g(m);
                    errores << QString::fromUtf8(e.what());
                }
            });
        for (std::thread& t : sesiones)
            t.join();
        EXPECT_TRUE(errores.isEmpty()) << errores.join("\n").toStdString();
        // The four routes of operator 1 once, whichever run wrote them last.
        EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas WHERE IdOperador = 1").toInt(), 4);
        EXPECT_EQ(Consulta::Valor(con(),
                      "SELECT COUNT(*) FROM (SELECT DISTINCT IdOperadorOrigen, IdCentralOrigen, IdOperadorDestino, "
                      "IdCentralDestino, Servicio FROM IXRutas WHERE IdOperador = 1) r")
                      .toInt(),
            4);
    }
}

class SinPreguntas : public Interaccion {
public:
    bool Preguntar(const QString&, const QString&) override { return true; }
    void Informar(const QString&) override { }
    void Error(const QString& t) override { errores << t; }
    QStringList errores;
};

void ModulosCargados(Conexion& con, const ClaveEscenario& c)
{
    Consulta::Ejecutar(con, "DELETE FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e",
        {{"p", c.IdProyecto}, {"e", c.IdEscenario}});
    for (const auto& [m, s] : std::vector<std::pair<QString, int>>{
             {"PG", 1}, {"PE", 111111}, {"CX", 1}, {"TX", 1}, {"TR", 3}, {"CP", 7}, {"OP", 1}, {"AL", 1}, {"IX", 1}})
        Insertar(con, "EscenarioModulos",
            {{"IdProyecto", c.IdProyecto}, {"IdEscenario", c.IdEscenario}, {"IdModulo", m}, {"EstadoCargue", s}});
}

double Suma(Conexion& con, const QString& sql)
{
    return NuloACero(Consulta::Valor(con, sql));
}

TEST_F(Interconexion, EscenarioConDosContrapartesEnLaCorrida)
{
    Precio(con(), "TRO1", 300);
    Precio(con(), "TERM1", 40);
    // Rows a previous IX step of this operator left, and a row of another operator.
    Insertar(con(), "IXRutas", {{"IdOperador", 1}, {"IdLocalidad", "11001"}, {"IdCentralOrigen", 999}});
    Insertar(con(), "IXRutas", {{"IdOperador", 5}, {"IdLocalidad", "11001"}, {"IdCentralOrigen", 888}});
    Insertar(con(), "IXNodos", {{"IdCentral", 101}, {"E1", 99}});
    ModulosCargados(con(), clave);
    SinPreguntas interaccion;
    Corrida corrida(con(), datos, interaccion);
    RegistrarPasosConmutacionInterconexion(corrida);
    for (const char* m : {"CargarInfoCX", "DimensionarConmutacion", "CostearConmutacion", "CargarTraficoIX",
             "ProcesarTraficoIX", "CostearNodosIX"})
        EXPECT_TRUE(corrida.Registrado(m)) << m;
    ASSERT_EQ(corrida.RunOneEscenario(1, 1), ResultadoCorrida::Calculado) << corrida.UltimoError().toStdString();

    // InfoCX: 101 trunk 2 E of traffic -> 1 E1, 1 module of 4 E1; 102 RSU without trunk stage.
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoCX").toInt(), 2);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT E1TotalesEtapaTroncal FROM InfoCX WHERE IdCentral = 101").toInt(), 1);
    EXPECT_EQ(
        Consulta::Valor(con(), "SELECT CantModulosTroncalesBasicos FROM InfoCX WHERE IdCentral = 101").toInt(), 1);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT ToneladasRefrigeracion FROM InfoCX WHERE IdCentral = 101").toInt(), 7);

    // IXRutas: the four routes replace the operator's old row; the other operator's row stays.
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas WHERE IdOperador = 1").toInt(), 4);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas WHERE IdOperador = 5").toInt(), 1);
    Consulta q(con());
    q.Add("SELECT IdCentralOrigen, IdCentralDestino, Servicio, TipoRuta, TipoTrafico, E1Activos, CantTrafico,");
    q.Add("SumaminutosTrafico, pendiente, Ap, Nc, E1, Ncs, E1s, mesMayorPico4, MayorPico4, mesMayorPico2, MayorPico2");
    q.Add("FROM IXRutas WHERE IdOperador = 1 AND IdCentralDestino = 501");
    q.Open();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 101); // the exchange's identifier, not the operator's code
    EXPECT_EQ(q.Value(2).toString(), "IX");
    EXPECT_EQ(q.Value(3).toString(), "I");
    EXPECT_EQ(q.Value(4).toString(), "Local");
    EXPECT_DOUBLE_EQ(q.Value(5).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.Value(6).toDouble(), 5);
    // 100 + 200 + 10 x 150 incoming minutes, no outgoing.
    EXPECT_DOUBLE_EQ(q.Value(7).toDouble(), 1800);
    EXPECT_DOUBLE_EQ(q.Value(8).toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.Value(9).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.Value(10).toDouble(), 8);
    EXPECT_DOUBLE_EQ(q.Value(11).toDouble(), 1);
    EXPECT_DOUBLE_EQ(q.Value(12).toDouble(), 1);
    EXPECT_DOUBLE_EQ(q.Value(13).toDouble(), 1);
    EXPECT_EQ(q.Value(14).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.Value(15).toDouble(), 2);
    EXPECT_EQ(q.Value(16).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.Value(17).toDouble(), 2);
    q.Close();
    // R2: 11 x 60 + 60 outgoing minutes.
    EXPECT_DOUBLE_EQ(Suma(con(), "SELECT SumaminutosTrafico FROM IXRutas WHERE IdCentralOrigen = 601"), 720);
    // The route with no TRH2 row keeps empty types and no minutes.
    EXPECT_DOUBLE_EQ(Suma(con(), "SELECT SumaminutosTrafico FROM IXRutas WHERE IdCentralDestino = 602"), 0);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT E1 FROM IXRutas WHERE IdCentralOrigen = 502").toDouble(), 1);
    // The sum the distribution reads.
    EXPECT_DOUBLE_EQ(Suma(con(), "SELECT SUM(E1) FROM IXRutas WHERE IdOperador = 1 AND IdLocalidad = '11001'"), 4);

    // Counterparts 2 and 3; nodes 101 (replacing its old row) and 102.
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXInterconexiones").toInt(), 2);
    EXPECT_EQ(Suma(con(), "SELECT SUM(IdOperador) FROM IXInterconexiones"), 5);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXNodos").toInt(), 2);
    // 101: 2 E1 over modules of 4 -> 1; 2 signalling E1 -> 2 terminals. 102: 1 E1 -> 1; 1 terminal.
    q.Clear();
    q.Add("SELECT IdCentral, Ap, Nc, E1, CantModulosTroncalesBasicos, idItemTRONC, idItemTerminalesSenalizacion,");
    q.Add("CantTerminalesSenalizacion, E1S, idItemSELEC FROM IXNodos ORDER BY IdCentral");
    q.Open();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 101);
    EXPECT_DOUBLE_EQ(q.Value(1).toDouble(), 4);
    EXPECT_DOUBLE_EQ(q.Value(2).toDouble(), 16);
    EXPECT_DOUBLE_EQ(q.Value(3).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.Value(4).toDouble(), 1);
    EXPECT_EQ(q.Value(5).toString(), "TRO1");
    EXPECT_EQ(q.Value(6).toString(), "TERM1");
    EXPECT_EQ(q.Value(7).toInt(), 2);
    EXPECT_DOUBLE_EQ(q.Value(8).toDouble(), 2);
    EXPECT_TRUE(q.Value(9).isNull());
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 102);
    EXPECT_DOUBLE_EQ(q.Value(4).toDouble(), 1);
    EXPECT_EQ(q.Value(7).toInt(), 1);
    q.Close();

    // "50": 1 module x 300 for each exchange; "51": 2 x 40 and 1 x 40.
    q.Clear();
    q.Add("SELECT idCentral, idSubcomponente, idItem, Cantidad, CostoUnit, CostoTotal, idOrigen FROM InfoINSUMOS");
    q.Add("WHERE idComponente = '02' AND idSubcomponente IN ('50', '51') ORDER BY IdInfoInsumos");
    q.Open();
    const struct {
        int central;
        const char* sub;
        const char* item;
        double cantidad, unitario, total;
    } lineas[] = {{101, "50", "CXTROIX", 1, 300, 300}, {101, "51", "CXSENTERIX", 2, 40, 80},
        {102, "50", "CXTROIX", 1, 300, 300}, {102, "51", "CXSENTERIX", 1, 40, 40}};
    for (const auto& l : lineas) {
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Value(0).toInt(), l.central);
        EXPECT_EQ(q.Value(1).toString(), l.sub);
        EXPECT_EQ(q.Value(2).toString(), l.item);
        EXPECT_DOUBLE_EQ(q.Value(3).toDouble(), l.cantidad);
        EXPECT_EQ(Currency::FromVariant(q.Value(4)), Currency::FromDouble(l.unitario));
        EXPECT_EQ(Currency::FromVariant(q.Value(5)), Currency::FromDouble(l.total));
        EXPECT_EQ(q.Value(6).toString(), "CX");
    }
    EXPECT_FALSE(q.Next());
    q.Close();
    // The switching lines of both exchanges: 14 for the LS, 7 for the RSU.
    EXPECT_EQ(
        Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoINSUMOS WHERE idSubcomponente NOT IN ('50', '51')").toInt(),
        21);
}

TEST_F(Interconexion, SinHistoriaBorraLoAnterior)
{
    Precio(con(), "TRO1", 300);
    datos.CargarInfoCX(clave);
    datos.DimensionarConmutacion(clave);
    datos.CargarTraficoIX(clave);
    datos.ProcesarTraficoIX(clave);
    datos.CostearNodosIX(clave);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoINSUMOS").toInt(), 4);

    // The same step once the history is gone: no route, no node, no line.
    Consulta::Ejecutar(con(), "DELETE FROM TRH1");
    datos.CargarTraficoIX(clave);
    datos.ProcesarTraficoIX(clave);
    datos.CostearNodosIX(clave);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas").toInt(), 0);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoINSUMOS").toInt(), 0);
    EXPECT_DOUBLE_EQ(datos.Interconexion().De({1, 1, 1}).TotalE1IX, 0);
}

TEST_F(Interconexion, DosOperadoresConservanSusRutas)
{
    // Operator 2 reports its route to operator 1 in its own scenario.
    const ClaveEscenario otro = Escenario(1, 2, 2);
    CrearEscenario(con(), otro);
    using namespace std::placeholders;
    RutaTRH1(con(), 2, "B1", 501, 1, "A101", 101, "IX", std::bind(Plano, 1.0, _1, _2), 0, 2);
    for (const ClaveEscenario& c : {clave, otro}) {
        datos.CargarTraficoIX(c);
        datos.ProcesarTraficoIX(c);
        datos.CostearNodosIX(c);
    }
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas WHERE IdOperador = 1").toInt(), 4);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM IXRutas WHERE IdOperador = 2").toInt(), 1);
    // Node 501 has no switching row in scenario 2: its IXNodos row has no equipment and there is no line.
    EXPECT_DOUBLE_EQ(Suma(con(), "SELECT CantModulosTroncalesBasicos FROM IXNodos WHERE IdCentral = 501"), 0);
    EXPECT_EQ(Consulta::Valor(con(), "SELECT COUNT(*) FROM InfoINSUMOS WHERE IdEscenario = 2").toInt(), 0);
}

} // namespace
