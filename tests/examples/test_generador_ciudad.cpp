// The sample city's generator beyond the tests' size: sizes asked for by name or by
// factor, and a city of more than one region, whose traffic matrix is whole inside each
// region and reaches the other regions through their first tandem only.

#include "RedEjemploInterno.h"
#include "data/Error.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

TEST(GeneradorCiudad, LeeElTamanoDeLaLineaDeOrdenes)
{
    const struct {
        QStringList args;
        double centrales, bucles;
    } casos[] = {
        {{}, 25, 25}, // the default given
        {{"--factor", "3"}, 3, 3},
        {{"--tamano", "ejemplo"}, 1, 1},
        {{"--tamano", "doble"}, 50, 25},
        {{"--tamano", "NACIONAL"}, 250, 25.4},
        {{"--tamano", "grande", "--bucles", "50"}, 25, 50},
        {{"--centrales", "12.5"}, 12.5, 25},
        {{"--factor", "2", "--centrales", "4"}, 4, 2},
    };
    for (const auto& c : casos) {
        const Escala e = EscalaDeArgumentos(c.args, 25.0);
        EXPECT_DOUBLE_EQ(e.centrales, c.centrales) << c.args.join(u' ').toStdString();
        EXPECT_DOUBLE_EQ(e.bucles, c.bucles) << c.args.join(u' ').toStdString();
    }
    for (const QStringList& malos : {QStringList{"--tamano", "enorme"}, QStringList{"--factor", "0"},
             QStringList{"--bucles", "x"}, QStringList{"--centrales"}})
        EXPECT_THROW(EscalaDeArgumentos(malos), ErrorUsuario) << malos.join(u' ').toStdString();
}

// The basic traffic each own exchange sends to own exchanges: 0.08 erlangs per subscriber
// (or 400 × √loops' factor for a tandem) × 0.6, split a third to itself and the rest to the others.
void CadaCentralEnviaTodoSuTrafico(const Ciudad& c, double factorBucles)
{
    QHash<QString, double> enviado;
    QHash<QString, int> filas;
    for (const TraficoEjemplo& t : c.trafico)
        if (t.servicio == u"TPBCL" && t.operadorOrigen == kOperador && t.operadorDestino == kOperador) {
            enviado[t.origen] += t.erlangs;
            ++filas[t.origen];
        }
    for (const CentralEjemplo& x : c.centrales) {
        const double peso = x.clase == u"TS" ? 400.0 * std::sqrt(factorBucles) : x.abonados;
        // Each row is rounded to 4 decimals.
        EXPECT_NEAR(enviado.value(x.codigo), 0.048 * peso, 0.00005 * filas.value(x.codigo) + 1e-9)
            << x.codigo.toStdString();
    }
}

TEST(GeneradorCiudad, LaCiudadDeUnaRegionTieneLaMatrizCompleta)
{
    const Ciudad c = GenerarCiudad(Escala(2.0, 0.5)); // 24 exchanges, copies 0 and 1
    ASSERT_EQ(c.centrales.size(), 24u);
    int basicas = 0;
    for (const TraficoEjemplo& t : c.trafico)
        basicas += t.servicio == u"TPBCL" && t.operadorDestino == kOperador && t.operadorOrigen == kOperador;
    // 24 × 24 pairs; interconnection rows have another operator at one end.
    EXPECT_EQ(basicas, 24 * 24);
    CadaCentralEnviaTodoSuTrafico(c, 0.5);
}

TEST(GeneradorCiudad, LasRegionesSeUnenPorSuPrimeraTandem)
{
    // 51 copies of the 12 exchanges: region 0 holds copies 0–49 (600 exchanges), region 1 copy 50.
    const double bucles = 0.05;
    const Ciudad c = GenerarCiudad(Escala(51.0, bucles));
    ASSERT_EQ(c.centrales.size(), 612u);
    QHash<QString, int> region;
    for (const CentralEjemplo& x : c.centrales)
        region.insert(x.codigo, x.copia / 50);
    const QString puerta[] = {QStringLiteral("VZCEN"), QStringLiteral("VZCEN50")};

    int dentro = 0;
    QHash<QString, int> haciaOtra;
    for (const TraficoEjemplo& t : c.trafico) {
        if (t.servicio != u"TPBCL" || t.operadorOrigen != kOperador || t.operadorDestino != kOperador)
            continue;
        const int ro = region.value(t.origen), rd = region.value(t.destino);
        if (ro == rd) {
            ++dentro;
            continue;
        }
        EXPECT_EQ(t.destino, puerta[rd]) << t.origen.toStdString() << " -> " << t.destino.toStdString();
        ++haciaOtra[t.origen];
    }
    EXPECT_EQ(dentro, 600 * 600 + 12 * 12);
    EXPECT_EQ(haciaOtra.size(), 612);
    for (auto it = haciaOtra.cbegin(); it != haciaOtra.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    CadaCentralEnviaTodoSuTrafico(c, bucles);

    // Every exchange with subscribers sends IX and ISP traffic to its own copy's tandems.
    QSet<QString> ix, isp;
    for (const TraficoEjemplo& t : c.trafico) {
        if (t.servicio == u"IX")
            ix.insert(t.origen);
        if (t.servicio == u"ISP")
            isp.insert(t.origen);
    }
    int conAbonados = 0;
    for (const CentralEjemplo& x : c.centrales)
        if (x.abonados > 0) {
            ++conAbonados;
            EXPECT_TRUE(ix.contains(x.codigo) && isp.contains(x.codigo)) << x.codigo.toStdString();
        }
    EXPECT_EQ(conAbonados, 51 * 10);
}

} // namespace
} // namespace peln::prueba
