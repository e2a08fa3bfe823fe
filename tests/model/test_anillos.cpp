// Ring design: groups of exchanges by superior, chains below the minimum,
// cheapest insertion with its tie rule, and the split by the maximum number of
// nodes, checked on membership, order, lengths and ring numbering.

#include "FixturaTransmision.h"
#include "data/Error.h"

#include <QHash>
#include <cmath>
#include <numbers>

using namespace peln;

namespace {

struct FilaCaso {
    int id;
    const char* clase;
    int superior;
    double v, h; // plane coordinates of the exchange
    double vSup, hSup; // and of its superior
    int ordenamiento;
    int nivelSup = 1;
    int superiorEquiv = -1;
};

struct AnilloEsperado {
    int superior;
    const char* tipo;
    int numNodos;
    std::vector<int> recorrido; // nodes in segment order, back to the first
    std::vector<double> largos = {}; // hand-worked straight lengths, when given
};

struct CasoAnillos {
    const char* nombre;
    const char* clase1;
    const char* clase2;
    QVariant minimo;
    std::vector<FilaCaso> filas;
    std::vector<AnilloEsperado> anillos;
};

// 20 exchanges on an arc of radius 100 (plane units) around (cv, ch), 5 degrees apart, all at the
// same whole distance from the centre, so they are taken in id order.
std::vector<FilaCaso> arco(int primerId, const char* clase, int superior, double cv, double ch, int nivelSup)
{
    std::vector<FilaCaso> f;
    for (int i = 0; i < 20; ++i) {
        const double a = i * 5.0 * std::numbers::pi / 180.0;
        f.push_back({primerId + i, clase, superior, cv + 100 * std::cos(a), ch + 100 * std::sin(a), cv, ch,
            superior == 0 ? 0 : 31, nivelSup});
    }
    return f;
}

std::vector<int> secuencia(int desde, int hasta, std::vector<int> extremos)
{
    std::vector<int> r = {extremos[0]};
    for (int i = desde; i <= hasta; ++i)
        r.push_back(i);
    r.push_back(extremos[1]);
    return r;
}

std::vector<CasoAnillos> casos()
{
    return {
        // The TLS's own group in the LS/TLS call: its superior is its twin at its own place.
        // LS 8 under TS 3 at distance sqrt((2^2 + 6^2) / 10) = 2 comes first (groups of LS first).
        {"TLS_SuPropioAnillo", "LS", "TLS", {}, {{8, "LS", 3, 6, 2, 0, 0, 2}, {7, "TLS", 10007, 3, 1, 3, 1, 0, 1, 7}},
            {{3, "LS", 1, {3, 8, 3}, {2, 2}}, {10007, "LS", 1, {10007, 7, 10007}, {0, 0}}}},
        // Three RSUs below the minimum of four: a chain in query order (nearest first), no insertion.
        // 5->11: (3,1) -> 1; 11->13: (3,1) -> 1; 13->12: (24,8) -> sqrt(640/10) = 8; 12->5: (30,10) -> 10.
        {"TresRSUBajoElMinimo", "RSU", "", 4,
            {{11, "RSU", 5, 3, 1, 0, 0, 1}, {12, "RSU", 5, 30, 10, 0, 0, 10}, {13, "RSU", 5, 6, 2, 0, 0, 2}},
            {{5, "RSU", 3, {5, 11, 13, 12, 5}, {1, 1, 8, 10}}}},
        // Ring 4->21->22->4 (segments 1, 2, 3). 23 sits on 22: detours 4->21: 2+1-1 = 2,
        // 21->22: 1+0-1 = 0, 22->4: 0+2-2 = 0; the tie goes to segment 2, so 23 lands before 22.
        {"EmpateVaAlSegmentoMasAntiguo", "RSU", "", {},
            {{21, "RSU", 4, 3, 1, 0, 0, 1}, {22, "RSU", 4, 6, 2, 0, 0, 2}, {23, "RSU", 4, 6, 2, 0, 0, 2}},
            {{4, "RSU", 3, {4, 21, 23, 22, 4}, {1, 1, 0, 2}}}},
        // Each new exchange on the arc is cheapest before the way back to the superior, so the ring
        // runs 101..120; K = ceiling(20 / 15) = 2: 15 exchanges, then the other 5.
        {"VeinteLSPartidosEnDieciseis", "LS", "TLS", {}, arco(101, "LS", 9, 0, 0, 1),
            {{9, "LS", 20, secuencia(101, 115, {9, 9})}, {9, "LS", 20, secuencia(116, 120, {9, 9})}}},
        // Without superior the ring runs 201..220 (each insertion before the closing segment, as the
        // arc is concave); K = ceiling(20 / 16) = 2: the first 16, then 4, each closed on its first.
        {"VeinteTSSinSuperior", "TS", "", {}, arco(201, "TS", 0, 500, 500, 0),
            {{0, "TS", 20, secuencia(202, 216, {201, 201})}, {0, "TS", 20, secuencia(218, 220, {217, 217})}}},
    };
}

class Anillos : public prueba::EscenarioTX, public ::testing::WithParamInterface<CasoAnillos> { };

TEST_P(Anillos, MiembrosOrdenYLargos)
{
    const CasoAnillos& c = GetParam();
    Parametro("NumMaximoNodos", 16);
    Parametro("NumMinimoNodos", c.minimo);
    QHash<int, std::pair<double, double>> lugar;
    for (const FilaCaso& f : c.filas) {
        FilaTX(f.id, f.clase, f.superior, f.v, f.h, f.vSup, f.hSup, f.ordenamiento, f.nivelSup, -1, f.superiorEquiv);
        lugar.insert(f.id, {f.v, f.h});
        if (f.superior != 0 && !lugar.contains(f.superior))
            lugar.insert(f.superior, {f.vSup, f.hSup});
    }
    int contador = 0;
    Datos().DisenarAnillos(clave, c.clase1, c.clase2, contador);
    EXPECT_EQ(contador, int(c.anillos.size()));

    const FilasMemoria anillos = Filas("SELECT IdAnillo, idCentralSuperior, TipoAnillo, NumNodos FROM InfoAnillos "
                                       "ORDER BY IdAnillo");
    ASSERT_EQ(anillos.Cantidad(), int(c.anillos.size()));
    for (std::size_t k = 0; k < c.anillos.size(); ++k) {
        const AnilloEsperado& e = c.anillos[k];
        const int id = int(k) + 1;
        SCOPED_TRACE(id);
        EXPECT_EQ(anillos.Valor(int(k), 0).toInt(), id);
        EXPECT_EQ(anillos.Valor(int(k), 1).toInt(), e.superior);
        EXPECT_EQ(anillos.Valor(int(k), 2).toString(), e.tipo);
        EXPECT_EQ(anillos.Valor(int(k), 3).toInt(), e.numNodos);

        const FilasMemoria s = Filas(QString("SELECT Segmento, idCentralOrigen, idCentralDestino, LongitudLineaRecta, "
                                             "LongitudEnrutamiento FROM InfoAnillosDet WHERE IdAnillo = %1 "
                                             "ORDER BY Segmento")
                                         .arg(id));
        ASSERT_EQ(s.Cantidad() + 1, int(e.recorrido.size()));
        for (int j = 0; j < s.Cantidad(); ++j) {
            const int o = e.recorrido[std::size_t(j)];
            const int d = e.recorrido[std::size_t(j) + 1];
            EXPECT_EQ(s.Valor(j, 0).toInt(), j + 1);
            EXPECT_EQ(s.Valor(j, 1).toInt(), o);
            EXPECT_EQ(s.Valor(j, 2).toInt(), d);
            // Plane distance sqrt((dH^2 + dV^2) / 10); routed length x 1.4 (FactorLE empty).
            const double dv = lugar[o].first - lugar[d].first;
            const double dh = lugar[o].second - lugar[d].second;
            const double largo = e.largos.empty() ? std::sqrt((dh * dh + dv * dv) / 10) : e.largos[std::size_t(j)];
            EXPECT_NEAR(s.Valor(j, 3).toDouble(), largo, 1e-6);
            EXPECT_NEAR(s.Valor(j, 4).toDouble(), largo * 1.4, 1e-6);
        }
        // Each member carries the ring it was joined to, inserted ones included.
        for (int n : e.recorrido)
            if (n != e.superior && n < 10000) {
                EXPECT_EQ(Contar(QString("SELECT idAnillo FROM InfoTX WHERE IdCentral = %1").arg(n)), id) << n;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Anillos, ::testing::ValuesIn(casos()),
    [](const ::testing::TestParamInfo<CasoAnillos>& i) { return std::string(i.param.nombre); });

class DisenoAnillos : public prueba::EscenarioTX { };

TEST_F(DisenoAnillos, ElContadorSigueEntreLlamadasYElNumeroMaximoBajoDosSeRechaza)
{
    FilaTX(11, "RSU", 5, 3, 1, 0, 0, 1);
    FilaTX(8, "LS", 3, 6, 2, 0, 0, 2);
    int contador = 4;
    Datos().DisenarAnillos(clave, "RSU", "", contador);
    datos.DisenarAnillos(clave, "LS", "TLS", contador);
    EXPECT_EQ(contador, 6);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM InfoAnillos WHERE IdAnillo IN (5, 6)"), 2);

    Parametro("NumMaximoNodos", 1);
    try {
        Datos().DisenarAnillos(clave, "RSU", "", contador);
        FAIL() << "se esperaba el rechazo";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("NumMaximoNodos")) << e.mensaje().toStdString();
    }
}

TEST_F(DisenoAnillos, UnaCentralSinCoordenadasDetieneElDisenoNombrandola)
{
    FilaTX(11, "RSU", 5, 3, 1, 0, 0, 1);
    Consulta::Ejecutar(bd.con(), "UPDATE InfoTX SET longitud = NULL WHERE IdCentral = 11");
    int contador = 0;
    try {
        Datos().DisenarAnillos(clave, "RSU", "", contador);
        FAIL() << "se esperaba el rechazo";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("central 11")) << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("longitud"));
    }
}

} // namespace
