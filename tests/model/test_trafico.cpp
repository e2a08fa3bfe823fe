// Traffic per exchange: how much of a traffic row counts in each traffic mode,
// busy-hour traffic and call attempts, the matrix sums and the signalling.

#include "BaseDatosPrueba.h"
#include "FixturaTrafico.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "model/MatrizTrafico.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

// ---- TraficoSegunModo over every mode and service

struct CasoModo {
    const char* nombre;
    QVariant servicio;
    int metodoImportacion;
    int modo;
    QVariant cantidad, ix, isp;
    double base, total;
};

void PrintTo(const CasoModo& c, std::ostream* os)
{
    *os << c.nombre;
}

class TraficoSegunModoTabla : public ::testing::TestWithParam<CasoModo> { };

TEST_P(TraficoSegunModoTabla, BaseYTotal)
{
    const CasoModo& c = GetParam();
    const TDatos::TraficoModo t
        = TDatos::TraficoSegunModo(c.cantidad, c.ix, c.isp, c.servicio, c.modo, c.metodoImportacion);
    EXPECT_DOUBLE_EQ(t.Base, c.base);
    EXPECT_DOUBLE_EQ(t.Total, c.total);
}

// A row of base 10, IX 4 and ISP 2 erlang.
INSTANTIATE_TEST_SUITE_P(ModosYServicios, TraficoSegunModoTabla,
    ::testing::Values(CasoModo{"modo1_base", "TPBCL", 0, 1, 10.0, 4.0, 2.0, 10, 10},
        CasoModo{"modo2_base_mas_ix", "TPBCL", 0, 2, 10.0, 4.0, 2.0, 10, 14},
        CasoModo{"modo3_base_mas_isp", "TPBCL", 0, 3, 10.0, 4.0, 2.0, 10, 12},
        CasoModo{"modo4_todo", "TPBCL", 0, 4, 10.0, 4.0, 2.0, 10, 16},
        // Total 4 against base 10: the other-operators traffic grows by -6.
        CasoModo{"modo5_ix", "TPBCL", 0, 5, 10.0, 4.0, 2.0, 10, 4},
        CasoModo{"modo6_isp", "TPBCL", 0, 6, 10.0, 4.0, 2.0, 10, 2},
        CasoModo{"modo7_ix_mas_isp", "TPBCL", 0, 7, 10.0, 4.0, 2.0, 10, 6},
        CasoModo{"modo0_es_base", "TPBCL", 0, 0, 10.0, 4.0, 2.0, 10, 10},
        CasoModo{"modo_negativo_es_base", "TPBCL", 0, -1, 10.0, 4.0, 2.0, 10, 10},
        CasoModo{"modo8_es_base", "TPBCL", 0, 8, 10.0, 4.0, 2.0, 10, 10},
        // With the import method set, an IX or ISP row has no base (the service read upper-cased).
        CasoModo{"servicio_ix_con_metodo", "IX", 1, 2, 10.0, 4.0, 2.0, 0, 4},
        CasoModo{"servicio_isp_minusculas_con_metodo", "isp", 1, 4, 10.0, 4.0, 2.0, 0, 6},
        CasoModo{"servicio_ix_sin_metodo", "IX", 0, 2, 10.0, 4.0, 2.0, 10, 14},
        CasoModo{"servicio_nulo_es_basico", QVariant(), 1, 2, 10.0, 4.0, 2.0, 10, 14},
        CasoModo{"servicio_vacio_es_basico", "", 1, 3, 10.0, 4.0, 2.0, 10, 12},
        CasoModo{"cantidades_nulas_son_cero", "TPBCL", 0, 4, QVariant(), QVariant(), QVariant(), 0, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

class PasoTrafico : public ::testing::Test {
protected:
    void SetUp() override { CrearEscenarioTrafico(bd.con(), esc); }

    BaseDatosPrueba bd;
    EscenarioTrafico esc;
    TDatos datos{bd.con()};
};

TEST_F(PasoTrafico, ElModoVieneDeLosParametrosYVacioDetieneElPaso)
{
    AgregarCentral(bd.con(), esc, {.id = 1, .clase = "LS"});
    AgregarTrafico(bd.con(), esc, {.origen = 1, .destino = 1, .cantidad = 10.0, .ix = 4.0});
    FijarParametros(bd.con(), esc, {{"ModoTrafico", 2}, {"MetodoImportacionTR", 0}});
    Preparar(datos, esc);
    const FilasMemoria filas = datos.CargarTrafico(esc.clave());
    ASSERT_EQ(filas.Cantidad(), 1);
    EXPECT_DOUBLE_EQ(datos.TraficoSegunModo(filas, 0).Total, 14.0); // 10 + 4

    FijarParametros(bd.con(), esc, {{"ModoTrafico", QVariant()}});
    Preparar(datos, esc);
    datos.CargarInfoTR(esc.clave());
    try {
        datos.CalcularMatrizTrafico(esc.clave());
        FAIL() << "sin ModoTrafico el paso debe detenerse";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("ModoTrafico")) << e.mensaje().toStdString();
    }
    EXPECT_DOUBLE_EQ(Num(FilasInfoTR(bd.con(), esc).at(0), "TrafEstatico"), 0.0);
}

// The steps that read the traffic matrix take the basic service trimmed and without regard to case.
TEST_F(PasoTrafico, ServicioBasicoSinEspaciosNiMayusculas)
{
    const QVariant servicios[] = {"TPBCL", " tpbcl ", "", QVariant(), "IX", "ISP", "TPBC"};
    int destino = 1;
    for (const QVariant& s : servicios)
        AgregarTrafico(bd.con(), esc, {.origen = 1, .destino = ++destino, .servicio = s, .cantidad = 1.0});
    FijarParametros(bd.con(), esc, {{"ModoTrafico", 1}});
    Preparar(datos, esc);
    const FilasMemoria filas = datos.CargarTrafico(esc.clave());
    QList<int> destinos;
    for (int i = 0; i < filas.Cantidad(); ++i)
        destinos << filas.Valor(i, "IdCentralDestino").toInt();
    EXPECT_EQ(destinos, (QList<int>{2, 3, 4, 5}));
}

// The typed matrix finds, for every route key, the row the text-keyed index over the same rows
// finds: the first in route order, localities without regard to case even when their spellings are
// apart in that order (the engine folds only plain letters), empty exchange codes matched only by
// empty ones.
TEST_F(PasoTrafico, LaMatrizHallaLaMismaPrimeraFilaQueElIndiceDeTexto)
{
    const TraficoPrueba filas[] = {
        {.origen = 1, .destino = 2, .servicio = "", .cantidad = 7.0, .localidad = "Ñ01"},
        {.origen = 1, .destino = 2, .cantidad = 5.0, .localidad = "ñ01"},
        {.origen = 5, .destino = 6, .cantidad = 9.0, .localidad = "ñ01"},
        {.origen = 1, .destino = 2, .cantidad = 2.0, .localidad = "Ó01"},
        {.origen = 1, .destino = 2, .servicio = QVariant(), .cantidad = 3.0},
        {.origen = 1, .destino = 2, .cantidad = 4.0},
        {.origen = 2, .destino = 1, .cantidad = 1.0, .ix = 2.0},
        {.origen = 2, .destino = 1, .cantidad = 1.0, .operadorDestino = 9},
        {.origen = 3, .destino = 3, .cantidad = QVariant(), .isp = 6.0},
    };
    for (const TraficoPrueba& t : filas)
        AgregarTrafico(bd.con(), esc, t);
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idOperadorOrigen, "
        "IdCentralOrigen, idOperadorDestino, IdCentralDestino, Servicio, CantTrafico) "
        "VALUES (:v, :p, :e, :o, :l, :o, 4, :o, NULL, 'TPBCL', 8)",
        esc.valores());
    FijarParametros(bd.con(), esc, {{"ModoTrafico", 4}});
    Preparar(datos, esc);

    const FilasMemoria texto = datos.CargarTrafico(esc.clave());
    const auto matriz = datos.MatrizDelEscenario(esc.clave());
    ASSERT_EQ(matriz->Cantidad(), texto.Cantidad());
    EXPECT_EQ(datos.MatrizDelEscenario(esc.clave()), matriz) << "la corrida lee la matriz una vez";

    // The matrix's order on both engines: each column with empty values first, the locality by its
    // UTF-8 bytes with plain letters in lower case, then the service ("TPBCL", another, none) and the
    // amounts. On SQLite that is the statement's own order.
    const auto numero = [](const QVariant& v) { return std::make_pair(!v.isNull(), v.toDouble()); };
    const auto clave = [&](int r) {
        const auto v = [&](const char* c) { return texto.Valor(r, c); };
        QByteArray localidad = v("IdLocalidad").toString().toUtf8();
        for (char& ch : localidad)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        QString servicio = v("Servicio").toString();
        while (servicio.startsWith(u' '))
            servicio.remove(0, 1);
        while (servicio.endsWith(u' '))
            servicio.chop(1);
        const int clase = v("Servicio").isNull() ? 2 : servicio.toUpper() == u"TPBCL" ? 0 : 1;
        return std::make_tuple(numero(v("IdOperador")), !v("IdLocalidad").isNull(), localidad,
            numero(v("idOperadorOrigen")), numero(v("IdCentralOrigen")), numero(v("idOperadorDestino")),
            numero(v("IdCentralDestino")), clase, numero(v("CantTrafico")), numero(v("CantTraficoIX")),
            numero(v("CantTraficoISP")));
    };
    std::vector<int> orden(static_cast<std::size_t>(texto.Cantidad()));
    for (std::size_t i = 0; i < orden.size(); ++i)
        orden[i] = static_cast<int>(i);
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return clave(a) < clave(b); });
    if (!EnPostgres()) {
        for (std::size_t i = 0; i < orden.size(); ++i)
            EXPECT_EQ(orden[i], static_cast<int>(i)) << "el orden de SQLite";
    }

    const auto buscar = [&](const QVariantList& k) {
        return matriz->Buscar({MatrizTrafico::Parte(k[0]), matriz->Localidad(k[1]), MatrizTrafico::Parte(k[2]),
            MatrizTrafico::Parte(k[3]), MatrizTrafico::Parte(k[4]), MatrizTrafico::Parte(k[5])});
    };
    const auto ruta = [&](int r) {
        const auto v = [&](const char* c) { return texto.Valor(r, c); };
        return QVariantList{v("IdOperador"), v("IdLocalidad"), v("idOperadorOrigen"), v("IdCentralOrigen"),
            v("idOperadorDestino"), v("IdCentralDestino")};
    };
    std::vector<QVariantList> claves;
    for (int i = 0; i < texto.Cantidad(); ++i) {
        const int r = orden[static_cast<std::size_t>(i)];
        const auto v = [&](const char* c) { return texto.Valor(r, c); };
        claves.push_back(ruta(r));
        EXPECT_DOUBLE_EQ(datos.TraficoSegunModo(*matriz, i).Total, datos.TraficoSegunModo(texto, r).Total) << i;
        const MatrizTrafico::Fila& f = (*matriz)[i];
        const auto parte = [&](std::int32_t valor, MatrizTrafico::Nulo n) {
            return f.EsNulo(n) ? MatrizTrafico::kNulo : std::int64_t{valor};
        };
        EXPECT_EQ(
            parte(f.IdCentralOrigen, MatrizTrafico::NuloCentralOrigen), MatrizTrafico::Parte(v("IdCentralOrigen")))
            << i;
        EXPECT_EQ(
            parte(f.IdCentralDestino, MatrizTrafico::NuloCentralDestino), MatrizTrafico::Parte(v("IdCentralDestino")))
            << i;
        EXPECT_EQ(parte(f.idOperadorDestino, MatrizTrafico::NuloOperadorDestino),
            MatrizTrafico::Parte(v("idOperadorDestino")))
            << i;
        EXPECT_EQ(f.Localidad, matriz->Localidad(v("IdLocalidad"))) << i;
        EXPECT_EQ(f.CantTrafico, v("CantTrafico").toDouble()) << i;
        EXPECT_EQ(f.CantTraficoIX, v("CantTraficoIX").toDouble()) << i;
    }
    claves.push_back({1, "ñ01", 1, 1, 1, 2}); // the other spelling
    claves.push_back({1, "zzz", 1, 1, 1, 2}); // no such locality
    claves.push_back({1, "11001", 1, 4, 1, 0}); // 0 is not empty
    claves.push_back({1, "11001", 1, 4, 1, QVariant()});
    claves.push_back({1, "11001", 1, 2, 1, 1});
    claves.push_back({1, "11001", 1, 9, 1, 9}); // no such route
    // The first row of each route in that order, its locality without regard to case.
    for (const QVariantList& k : claves) {
        int esperada = -1;
        for (int i = 0; i < texto.Cantidad() && esperada < 0; ++i)
            if (IndiceFilas::TextoClave(ruta(orden[static_cast<std::size_t>(i)])) == IndiceFilas::TextoClave(k))
                esperada = i;
        EXPECT_EQ(buscar(k), esperada) << IndiceFilas::TextoClave(k).toStdString();
    }
    EXPECT_EQ(buscar({1, "11001", 1, 9, 1, 9}), -1);
    EXPECT_EQ(buscar({1, "zzz", 1, 1, 1, 2}), -1);
    // The basic row named "TPBCL" comes before the empty service and the null one of its route.
    const int primera = buscar({1, "11001", 1, 1, 1, 2});
    ASSERT_GE(primera, 0);
    EXPECT_DOUBLE_EQ((*matriz)[primera].CantTrafico, 4.0);
    EXPECT_DOUBLE_EQ(datos.TraficoSegunModo(*matriz, buscar({1, "11001", 1, 3, 1, 3})).Total, 6.0);
}

// ---- algorithms 31 and 32 from the exchange's subscribers

struct CasoAbonados {
    const char* nombre;
    QVariant inalamRes; // the other subscriber counts are fixed below
    QVariant tiempoCentral;
    QVariant duracionParametro;
    QVariant trafNoRes; // TrafPromAbonNoRes
    bool algoritmos;
    double horaPico, bhca, bhcaTotal;
    const char* error; // empty: no error
};

void PrintTo(const CasoAbonados& c, std::ostream* os)
{
    *os << c.nombre;
}

class AlgoritmosTabla : public PasoTrafico, public ::testing::WithParamInterface<CasoAbonados> { };

TEST_P(AlgoritmosTabla, HoraPicoEIntentosDeLlamada)
{
    const CasoAbonados& c = GetParam();
    // S = 100 subscribers; R = 50 + inalamRes residential, C = 30 + 10 = 40 non-residential.
    AgregarCentral(bd.con(), esc,
        {.id = 4,
            .clase = "RSU",
            .abonados = 100,
            .alamRes = 50,
            .inalamRes = c.inalamRes,
            .alamNoRes = 30,
            .inalamNoRes = 10,
            .tiempoLlamada = c.tiempoCentral});
    FijarParametros(bd.con(), esc,
        {{"TrafPromPorAbonado", 0.05}, {"TrafPromAbonRes", 0.04}, {"TrafPromAbonNoRes", c.trafNoRes},
            {"DuracPromUnaLlamada", c.duracionParametro}});
    if (c.algoritmos)
        ActivarAlgoritmos(bd.con(), esc, {"31", "32"});
    Preparar(datos, esc);
    datos.CargarInfoTR(esc.clave());
    if (*c.error) {
        try {
            datos.AplicarAlgoritmoTRI(esc.clave());
            FAIL() << "se esperaba un error";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.mensaje().contains(c.error)) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains("central 4")) << e.mensaje().toStdString();
        }
        return;
    }
    datos.AplicarAlgoritmoTRI(esc.clave());
    datos.AcumularTraficoMenores(esc.clave());
    datos.AplicarAlgoritmoTR(esc.clave());
    const QVariantMap f = FilasInfoTR(bd.con(), esc).at(0);
    EXPECT_NEAR(Num(f, "TrafPromHoraPico"), c.horaPico, 1e-9);
    EXPECT_NEAR(Num(f, "BHCA"), c.bhca, 1e-9);
    EXPECT_NEAR(Num(f, "TrafPromHoraPicoTotal"), c.horaPico, 1e-9); // nothing below it
    EXPECT_NEAR(Num(f, "BHCATotal"), c.bhcaTotal, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(CasosDeAbonados, AlgoritmosTabla,
    ::testing::Values(
        // R = 60, C = 40: 60 x 0.04 + 40 x 0.1 = 2.4 + 4 = 6.4 E; 6.4 x 3600 / 60 s = 384.
        CasoAbonados{"residencial_y_comercial", 10, 60.0, QVariant(), 0.1, true, 6.4, 384, 384, ""},
        // One of the four is 0: S x t = 100 x 0.05 = 5 E; 5 x 3600 / 60 = 300.
        CasoAbonados{"tarifa_no_residencial_cero", 10, 60.0, QVariant(), 0.0, true, 5, 300, 300, ""},
        // R = 50 - 50 = 0: S x t.
        CasoAbonados{"sin_residenciales", -50, 60.0, QVariant(), 0.1, true, 5, 300, 300, ""},
        // No call time on the exchange nor in the parameters: no call attempts.
        CasoAbonados{"sin_tiempo_de_llamada", 10, QVariant(), QVariant(), 0.1, true, 6.4, 0, 0, ""},
        // The parameter's 120 s: 6.4 x 3600 / 120 = 192.
        CasoAbonados{"tiempo_del_parametro", 10, QVariant(), 120.0, 0.1, true, 6.4, 192, 192, ""},
        CasoAbonados{"sin_algoritmos", 10, 60.0, QVariant(), 0.1, false, 0, 0, 0, ""},
        // An empty part of the residential split leaves CantAbonadosRes empty.
        CasoAbonados{"residenciales_vacios", QVariant(), 60.0, QVariant(), 0.1, true, 0, 0, 0, "CantAbonadosRes"},
        CasoAbonados{"tarifa_vacia", 10, 60.0, QVariant(), QVariant(), true, 0, 0, 0, "TrafPromAbonNoRes"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- matrix sums

struct CasoMatriz {
    const char* nombre;
    int modo;
    std::vector<TraficoPrueba> trafico;
    // For exchanges 1 and 2: local, outgoing, incoming, static, other operators, dynamic.
    std::array<std::array<double, 6>, 2> esperado;
};

void PrintTo(const CasoMatriz& c, std::ostream* os)
{
    *os << c.nombre;
}

class MatrizTabla : public PasoTrafico, public ::testing::WithParamInterface<CasoMatriz> { };

TEST_P(MatrizTabla, SumasPorCentral)
{
    const CasoMatriz& c = GetParam();
    AgregarCentral(bd.con(), esc, {.id = 1, .clase = "LS", .tiempoLlamada = 60.0});
    AgregarCentral(bd.con(), esc, {.id = 2, .clase = "LS", .tiempoLlamada = 60.0});
    for (const TraficoPrueba& t : c.trafico)
        AgregarTrafico(bd.con(), esc, t);
    FijarParametros(bd.con(), esc, {{"ModoTrafico", c.modo}});
    Preparar(datos, esc);
    datos.CargarInfoTR(esc.clave());
    datos.CalcularMatrizTrafico(esc.clave());
    const auto filas = FilasInfoTR(bd.con(), esc);
    ASSERT_EQ(filas.size(), 2u);
    const char* columnas[]
        = {"TrafLocal", "TrafSaliente", "TrafEntrante", "TrafEstatico", "TrafOtrosOperadores", "TrafDinamico"};
    for (std::size_t f = 0; f < 2; ++f)
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_DOUBLE_EQ(Num(filas[f], columnas[k]), c.esperado[f][k]) << "central " << f + 1 << " " << columnas[k];
}

INSTANTIATE_TEST_SUITE_P(CasosDeMatriz, MatrizTabla,
    ::testing::Values(
        // Mode 5, base 10 and IX 4 from 1 to 2: total 4 out of 1 and into 2, other operators 4 - 10 = -6,
        // dynamic Round(10 x 3600 / 60) = 600 at both ends.
        CasoMatriz{"modo5_entre_centrales", 5, {{.origen = 1, .destino = 2, .cantidad = 10.0, .ix = 4.0}},
            {{{0, 4, 0, 4, -6, 600}, {0, 0, 4, 4, -6, 600}}}},
        // Mode 2, traffic of 1 to itself: base 10 local, total 14 static, 4 other operators, 600 dynamic.
        CasoMatriz{"local_cuenta_base_y_total", 2, {{.origen = 1, .destino = 1, .cantidad = 10.0, .ix = 4.0}},
            {{{10, 0, 0, 14, 4, 600}, {0, 0, 0, 0, 0, 0}}}},
        // Base 0 (only IX in mode 5): no dynamic increment.
        CasoMatriz{"sin_base_no_hay_dinamico", 5, {{.origen = 1, .destino = 2, .cantidad = 0.0, .ix = 4.0}},
            {{{0, 4, 0, 4, 4, 0}, {0, 0, 4, 4, 4, 0}}}},
        // Rows of other services stay out; no basic rows leaves the sums at 0.
        CasoMatriz{"sin_filas_basicas", 2, {{.origen = 1, .destino = 2, .servicio = "IX", .cantidad = 10.0}},
            {{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- signalling

struct CasoSenal {
    const char* nombre;
    QVariant msu, longitud, velocidad, duracion, probabilidad; // parameters
    QVariant tiempo; // the row's TiempoLlamada
    double saliente;
    double trafico;
    int circuitos, e1;
};

void PrintTo(const CasoSenal& c, std::ostream* os)
{
    *os << c.nombre;
}

class SenalizacionTabla : public PasoTrafico, public ::testing::WithParamInterface<CasoSenal> { };

TEST_P(SenalizacionTabla, TraficoYE1)
{
    const CasoSenal& c = GetParam();
    FijarParametros(bd.con(), esc,
        {{"MSUporLlamada", c.msu}, {"LongitudPromedioMensaje", c.longitud}, {"VelocidadEnlace", c.velocidad},
            {"DuracPromUnaLlamada", c.duracion}, {"ProbabilidadPerdida", c.probabilidad}});
    ParametrosSql v = esc.valores();
    v.insert(v.end(), {{"t", c.tiempo}, {"s", c.saliente}});
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO InfoTR (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, TiempoLlamada, "
        "TrafSaliente, TrafEstatico, E1Senalizacion) VALUES (:v, :p, :e, :o, :l, 1, :t, :s, 0, 0)",
        v);
    Preparar(datos, esc);
    datos.CalcularSenalizacion(esc.clave());
    EXPECT_EQ(datos.Contexto().Origen, idOrigen::TR);
    const QVariantMap f = FilasInfoTR(bd.con(), esc).at(0);
    EXPECT_NEAR(Num(f, "TrafSenalizacion"), c.trafico, 1e-12);
    const double p = c.probabilidad.isNull() ? 0.002 : c.probabilidad.toDouble();
    EXPECT_EQ(TDatos::NumCircuitosErlangB(p, Num(f, "TrafSenalizacion")), c.circuitos);
    EXPECT_EQ(Val(f, "E1Senalizacion").toInt(), c.e1);
}

// Traffic = S x M x L / (T x 2 x V).
INSTANTIATE_TEST_SUITE_P(CasosDeSenalizacion, SenalizacionTabla,
    ::testing::Values(
        // 100 x 10 x 100 / (50 x 2 x 1000) = 1 E; P empty is 0.002: 6 circuits (Erlang B table), 1 E1.
        CasoSenal{"un_erlang_probabilidad_por_defecto", 10, 100, 1000, QVariant(), QVariant(), 50.0, 100, 1, 6, 1},
        CasoSenal{"sin_msu", QVariant(), 100, 1000, QVariant(), QVariant(), 50.0, 100, 0, 0, 0},
        CasoSenal{"sin_longitud_de_mensaje", 10, QVariant(), 1000, QVariant(), QVariant(), 50.0, 100, 0, 0, 0},
        // No call time on the row nor in the parameters: 90 s; 180 x 1000 / (90 x 2000) = 1 E.
        CasoSenal{"noventa_segundos", 10, 100, 1000, QVariant(), QVariant(), QVariant(), 180, 1, 6, 1},
        // The parameter's 100 s: 200 x 1000 / (100 x 2000) = 1 E.
        CasoSenal{"duracion_del_parametro", 10, 100, 1000, 100.0, QVariant(), QVariant(), 200, 1, 6, 1},
        // No link speed: 64000 bit/s; 6400 x 1000 / (50 x 2 x 64000) = 1 E.
        CasoSenal{"velocidad_por_defecto", 10, 100, QVariant(), QVariant(), QVariant(), 50.0, 6400, 1, 6, 1},
        // 2100 x 1000 / 100000 = 21 E at 0.01: 31 circuits (table: 30 carry 20.34 E, 31 carry 21.19 E), 2 E1.
        CasoSenal{"treinta_y_un_circuitos", 10, 100, 1000, QVariant(), 0.01, 50.0, 2100, 21, 31, 2},
        CasoSenal{"sin_trafico_saliente", 10, 100, 1000, QVariant(), QVariant(), 50.0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
