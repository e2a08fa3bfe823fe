// The split, the weights, the totals and the summaries of the distribution, on rows
// built by hand; every expected figure is worked out by hand from the method.

#include "data/Regional.h"
#include "distribution/Totales.h"

#include <gtest/gtest.h>

namespace peln::distribucion {
namespace {

FilaReparto Inversion(const char* comp, const char* sub, const char* linea, std::int64_t con, std::int64_t sin)
{
    FilaReparto f;
    f.idComponente = QString::fromUtf8(comp);
    f.nombreComponente = QStringLiteral("Componente ") + f.idComponente;
    f.idSubcomponente = QString::fromUtf8(sub);
    f.idLineaInsumo = QString::fromUtf8(linea);
    f.CostoconIX = con;
    f.CostosinIX = sin;
    return f;
}

FilaReparto Operacion(const char* asociado, const char* clase, const char* codigo, std::int64_t con, std::int64_t sin)
{
    FilaReparto f;
    f.idComponente = QStringLiteral("OP");
    f.nombreComponente = QString::fromUtf8(asociado);
    f.idSubcomponente = QString::fromUtf8(clase);
    f.idLineaInsumo = QString::fromUtf8(codigo);
    f.CostoconIX = con;
    f.CostosinIX = sin;
    return f;
}

// 100 subscribers, 4000 SB and 1000 SA minutes, 10 SB links and no SA links.
Demanda DemandaEjemplo()
{
    Demanda d;
    d.Usuarios = 100;
    d.MinutosSB = 4000;
    d.MinutosSA = 1000;
    d.MinutosTotal = 5000;
    d.EnlacesSB = 10;
    d.EnlacesSA = 0;
    d.EnlacesTotal = 10;
    return d;
}

// The worked example: one component, line A 1000 with and 800 without interconnection, line B 500 and 500.
std::vector<FilaReparto> Ejemplo()
{
    return {Inversion("01", "10", "A", 1000, 800), Inversion("01", "10", "PE-ABO", 500, 500)};
}

TEST(Reparto, EjemploIncrementalLineaPorLinea)
{
    std::vector<FilaReparto> f = Ejemplo();
    const double markup = Repartir(f, DemandaEjemplo(), TipoDistribucion::Incremental);
    EXPECT_DOUBLE_EQ(markup, 0.2);

    struct Caso {
        std::int64_t conjSA, conjSBSA, conjSB, comun, markupSA, remanente, anualSB, anualSA;
        double contribSB, contribSA;
        double usuarioSB, usuarioSA, usuarioSBSA, minutoSB, minutoSA, minutoSBSA;
    };
    const Caso casos[] = {
        {200, 1000, 800, 0, 0, 0, 800, 200, 800 * 100.0 / 1200, 200 * 100.0 / 300, 8, 2, 10, 0.2, 0.2, 0.2},
        {0, 0, 0, 500, 100, 400, 400, 100, 400 * 100.0 / 1200, 100 * 100.0 / 300, 4, 1, 5, 0.1, 0.1, 0.1},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const FilaReparto& r = f[i];
        const Caso& c = casos[i];
        SCOPED_TRACE(r.idLineaInsumo.toStdString());
        EXPECT_EQ(r.CostoConjuntoSA, c.conjSA);
        EXPECT_EQ(r.CostoConjuntoSBSA, c.conjSBSA);
        EXPECT_EQ(r.CostoConjuntoSB, c.conjSB);
        EXPECT_EQ(r.CostoComunSBSA, c.comun);
        EXPECT_EQ(r.MarkupSA, c.markupSA);
        EXPECT_EQ(r.RemanenteCostoComunSB, c.remanente);
        EXPECT_EQ(r.CostoAnualSB, c.anualSB);
        EXPECT_EQ(r.CostoAnualSA, c.anualSA);
        EXPECT_DOUBLE_EQ(r.ContribucionSBInversionTotal, c.contribSB);
        EXPECT_DOUBLE_EQ(r.ContribucionSBXComponente, c.contribSB);
        EXPECT_DOUBLE_EQ(r.ContribucionSAInversionTotal, c.contribSA);
        EXPECT_DOUBLE_EQ(r.ContribucionSAXComponente, c.contribSA);
        // No operating rows: nothing is allocated.
        EXPECT_EQ(r.AsignacionCOPESBTotalXElemento, 0);
        EXPECT_EQ(r.AsignacionCOPESATotalXElemento, 0);
        EXPECT_EQ(r.CostosAnualesSB, c.anualSB);
        EXPECT_EQ(r.CostosAnualesSA, c.anualSA);
        EXPECT_EQ(r.CostosAnualesSBSA, c.anualSB + c.anualSA);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSBAnualXUsuario, c.usuarioSB);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSAAnualXUsuario, c.usuarioSA);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSBSAAnualXUsuario, c.usuarioSBSA);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSBXMinuto, c.minutoSB);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSAXMinuto, c.minutoSA);
        EXPECT_DOUBLE_EQ(r.CostoUDemandaSBSAXMinuto, c.minutoSBSA);
    }
    EXPECT_NEAR(f[0].ContribucionSBInversionTotal, 66.67, 0.005);
}

// One row split alone, with a given mark-up.
TEST(Reparto, CasosDeUnaLinea)
{
    struct Caso {
        const char* nombre;
        std::int64_t con, sin;
        bool exclSB, exclSA;
        double markup;
        std::int64_t exclusivoSB, exclusivoSA, conjSA, comun, markupSA, anualSB, anualSA;
    };
    const Caso casos[] = {
        {"conjunta", 1000, 800, false, false, 0.2, 0, 0, 200, 0, 0, 800, 200},
        {"sin incremento", 500, 600, false, false, 0.2, 0, 0, 0, 500, 100, 400, 100},
        {"exclusiva SB", 700, 600, true, false, 0.2, 700, 0, 0, 0, 0, 700, 0},
        {"ambas exclusivas: gana SA", 700, 600, true, true, 0.2, 0, 700, 0, 0, 0, 0, 0},
        {"mark-up 2.5 redondea a 2", 5, 5, false, false, 0.5, 0, 0, 0, 5, 2, 3, 2},
        {"mark-up 3.5 redondea a 4", 7, 7, false, false, 0.5, 0, 0, 0, 7, 4, 3, 4},
        {"sin mark-up todo va a SB", 300, 300, false, false, 0.0, 0, 0, 0, 300, 0, 300, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<FilaReparto> f = {Inversion("01", "10", "L", c.con, c.sin)};
        f[0].ExclusivoServicioBasico = c.exclSB;
        f[0].ExclusivoServicioAdicional = c.exclSA;
        RepartirCostosConjuntos(f, TipoDistribucion::Incremental);
        CalcularCostosAnuales(f, c.markup);
        EXPECT_EQ(f[0].CostoExclusivoSB, c.exclusivoSB);
        EXPECT_EQ(f[0].CostoExclusivoSA, c.exclusivoSA);
        EXPECT_EQ(f[0].CostoConjuntoSA, c.conjSA);
        EXPECT_EQ(f[0].CostoComunSBSA, c.comun);
        EXPECT_EQ(f[0].MarkupSA, c.markupSA);
        EXPECT_EQ(f[0].CostoAnualSB, c.anualSB);
        EXPECT_EQ(f[0].CostoAnualSA, c.anualSA);
    }
}

TEST(Reparto, ElMarkupDejaFueraLasSubcomponentesDeInterconexion)
{
    std::vector<FilaReparto> f = {Inversion("01", "10", "A", 1000, 800), Inversion("02", "50", "X", 1000, 100),
        Inversion("02", "51", "Y", 400, 0)};
    RepartirCostosConjuntos(f, TipoDistribucion::Incremental);
    EXPECT_DOUBLE_EQ(CalcularMarkup(f), 0.2);
    std::vector<FilaReparto> sinConjunta = {Inversion("01", "10", "A", 500, 500)};
    RepartirCostosConjuntos(sinConjunta, TipoDistribucion::Incremental);
    EXPECT_EQ(CalcularMarkup(sinConjunta), 0.0);
}

// The worked example with operating accounts: one without component (NA), one of component 01,
// and two exclusive to SA, one of them an interconnection account.
TEST(Reparto, AsignacionDeLasCuentasDeOperacion)
{
    std::vector<FilaReparto> f = Ejemplo();
    f.push_back(Operacion("NA", "A", "NOM_ADM", 300, 300));
    f.push_back(Operacion("01", "O", "MANT_CX", 100, 100));
    f.push_back(Operacion("NA", "A", "NOM_ADM_IX", 50, 0));
    f.back().ExclusivoServicioAdicional = true;
    f.push_back(Operacion("NA", "A", "OTRA_SA", 30, 0));
    f.back().ExclusivoServicioAdicional = true;
    const double markup = Repartir(f, DemandaEjemplo(), TipoDistribucion::Incremental);
    // Operating rows carry no joint cost: the mark-up is that of the example.
    EXPECT_DOUBLE_EQ(markup, 0.2);
    // NOM_ADM: common 300, mark-up 60, so SB 240 and SA 60; MANT_CX: SB 80, SA 20.
    EXPECT_EQ(f[2].CostoAnualSB, 240);
    EXPECT_EQ(f[2].CostoAnualSA, 60);
    EXPECT_EQ(f[3].CostoAnualSB, 80);
    EXPECT_EQ(f[3].CostoAnualSA, 20);

    // Line A holds 2/3 of the investment and of its component, per service:
    // SB 240 x 2/3 = 160 and 80 x 2/3 = 53.3 -> 53; SA 60 x 2/3 = 40 and 20 x 2/3 = 13.3 -> 13.
    // Line B holds 1/3: SB 80 and 26.7 -> 27; SA 20 and 6.7 -> 7.
    struct Caso {
        std::int64_t sbNo, sbSi, saNo, saSi, anualesSB, anualesSA;
    };
    const Caso casos[] = {{160, 53, 40, 13, 1013, 253}, {80, 27, 20, 7, 507, 127}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].AsignacionCOPESBXInvNoAsignada, casos[i].sbNo);
        EXPECT_EQ(f[i].AsignacionCOPESBXInvSiAsignada, casos[i].sbSi);
        EXPECT_EQ(f[i].AsignacionCOPESBTotalXElemento, casos[i].sbNo + casos[i].sbSi);
        EXPECT_EQ(f[i].AsignacionCOPESAXInvNoAsignada, casos[i].saNo);
        EXPECT_EQ(f[i].AsignacionCOPESAXInvSiAsignada, casos[i].saSi);
        EXPECT_EQ(f[i].AsignacionCOPESATotalXElemento, casos[i].saNo + casos[i].saSi);
        EXPECT_EQ(f[i].CostosAnualesSB, casos[i].anualesSB);
        EXPECT_EQ(f[i].CostosAnualesSA, casos[i].anualesSA);
        EXPECT_EQ(f[i].CostosAnualesSBSA, casos[i].anualesSB + casos[i].anualesSA);
    }
    // 1013 / 4000 = 0.25325 -> 0.25; 253 / 100 = 2.53 -> 3.
    EXPECT_DOUBLE_EQ(f[0].CostoUDemandaSBXMinuto, 0.25);
    EXPECT_DOUBLE_EQ(f[0].CostoUDemandaSAAnualXUsuario, 3);

    // An operating row without the SA flag gets no allocation fields.
    EXPECT_EQ(f[2].CostosAnualesSB, 0);
    EXPECT_EQ(f[2].CostosAnualesSBSA, 0);
    EXPECT_EQ(f[2].ContribucionSBInversionTotal, 0);

    // NOM_ADM_IX: 50 to SA, in the sum of both services; 0.5 per subscriber rounds to 0 (halves to
    // even), 50 / 1000 = 0.05 per SA minute, 50 / 5000 = 0.01 per minute.
    const FilaReparto& ix = f[4];
    EXPECT_EQ(ix.CostoExclusivoSA, 50);
    EXPECT_EQ(ix.CostosAnualesSA, 50);
    EXPECT_EQ(ix.CostosAnualesSBSA, 50);
    EXPECT_DOUBLE_EQ(ix.CostoUDemandaSAAnualXUsuario, 0);
    EXPECT_DOUBLE_EQ(ix.CostoUDemandaSAXMinuto, 0.05);
    EXPECT_DOUBLE_EQ(ix.CostoUDemandaSBSAAnualXUsuario, 0);
    EXPECT_DOUBLE_EQ(ix.CostoUDemandaSBSAXMinuto, 0.01);
    // Another account exclusive to SA also counts in both services, without unit costs.
    EXPECT_EQ(f[5].CostosAnualesSA, 30);
    EXPECT_EQ(f[5].CostosAnualesSBSA, 30);
    EXPECT_EQ(f[5].CostoUDemandaSAXMinuto, 0);
}

TEST(Reparto, SinDemandaLosCostosUnitariosQuedanEnCero)
{
    std::vector<FilaReparto> f = Ejemplo();
    f.push_back(Operacion("NA", "A", "NOM_ADM_IX", 50, 0));
    f.back().ExclusivoServicioAdicional = true;
    Repartir(f, Demanda{}, TipoDistribucion::Incremental);
    for (const FilaReparto& r : f) {
        EXPECT_EQ(r.CostoUDemandaSBAnualXUsuario, 0);
        EXPECT_EQ(r.CostoUDemandaSAAnualXUsuario, 0);
        EXPECT_EQ(r.CostoUDemandaSBSAAnualXUsuario, 0);
        EXPECT_EQ(r.CostoUDemandaSBXMinuto, 0);
        EXPECT_EQ(r.CostoUDemandaSAXMinuto, 0);
        EXPECT_EQ(r.CostoUDemandaSBSAXMinuto, 0);
    }
}

TEST(Reparto, CuentaDeUnComponenteSinInversionSeAdvierte)
{
    std::vector<FilaReparto> f = Ejemplo();
    f.push_back(Operacion("NA", "A", "NOM_ADM", 300, 300));
    f.push_back(Operacion("01", "O", "MANT_CX", 100, 100));
    f.push_back(Operacion("07", "O", "MANT_XX", 100, 100));
    const QStringList avisos = CuentasSinAsignar(f);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("MANT_XX")));
}

// Accounts whose annual cost of a service reaches no line: a component whose lines are all
// exclusive to SB has no SA cost to share by, a component with no line has neither, and an
// account of no component is shared over every line. Worked by hand: the mark-up is
// 200 / 1000 = 0.2 (line 02/A); every common cost gives a fifth to SA.
TEST(Reparto, CostosQueNoLleganANingunaLinea)
{
    std::vector<FilaReparto> f = {Inversion("01", "01", "PE", 1000, 1000), Inversion("02", "11", "A", 1000, 800),
        Inversion("02", "11", "B", 500, 500), Operacion("01", "O", "MANT_PE", 300, 300),
        Operacion("07", "O", "MANT_XX", 100, 100), Operacion("NA", "A", "NOM_ADM", 50, 50),
        Operacion("NA", "A", "NOM_ADM_IX", 70, 70)};
    f[0].ExclusivoServicioBasico = true;
    f[6].ExclusivoServicioAdicional = true;
    const Distribucion d = Distribuir(f, DemandaEjemplo(), TipoDistribucion::Incremental);
    ASSERT_DOUBLE_EQ(d.markup, 0.2);

    struct Caso {
        const char* cuenta;
        bool sa;
        std::int64_t monto;
        bool sinLineas;
    };
    // MANT_PE: 300 common, 60 of mark-up to SA, which no line of 01 carries; MANT_XX: 80 SB and 20 SA
    // of a component without lines; NOM_ADM and the exclusive NOM_ADM_IX reach their lines.
    const Caso casos[] = {{"MANT_PE", true, 60, false}, {"MANT_XX", false, 80, true}, {"MANT_XX", true, 20, true}};
    const std::vector<CostoSinAsignar> r = CostosSinAsignar(d.filas);
    ASSERT_EQ(r.size(), std::size(casos));
    std::int64_t perdido = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(casos[i].cuenta);
        EXPECT_EQ(r[i].codigo, QString::fromLatin1(casos[i].cuenta));
        EXPECT_EQ(r[i].servicioAdicional, casos[i].sa);
        EXPECT_EQ(r[i].monto, casos[i].monto);
        EXPECT_EQ(r[i].sinLineas, casos[i].sinLineas);
        perdido += r[i].monto;
    }

    // What is distributed and what is left out add up to every cost: item 1 less item 12 is the 160 named.
    ASSERT_EQ(d.resumen.size(), 12u);
    EXPECT_DOUBLE_EQ(d.resumen[0].Anualidad, 1000 + 1000 + 500 + 300 + 100 + 50 + 70);
    EXPECT_DOUBLE_EQ(d.resumen[11].Anualidad, 3020 - 160);
    EXPECT_EQ(perdido, 160);
    EXPECT_DOUBLE_EQ(d.resumen[11].Anualidad + double(perdido), d.resumen[0].Anualidad);

    // With SA cost on a line of 01 the mark-up part of MANT_PE finds it.
    f[0].ExclusivoServicioBasico = false;
    const Distribucion sinExclusivo = Distribuir(f, DemandaEjemplo(), TipoDistribucion::Incremental);
    for (const CostoSinAsignar& c : CostosSinAsignar(sinExclusivo.filas))
        EXPECT_EQ(c.codigo, QStringLiteral("MANT_XX"));
}

TEST(Reparto, PonderadoresRevisadosAntesDeLasCorridas)
{
    // Against the maximum each weight holds from the last run; none while it is 0, and then a
    // negative weight is refused without naming a maximum nobody knows yet.
    const QString negativo = QStringLiteral("El ponderador de tráfico del componente 03 no puede ser negativo.");
    const QString d = Regional::Actual().decimal;
    auto entre = [](const QString& maximo) {
        return QStringLiteral("El ponderador de tráfico del componente 03 debe estar entre 0 y %1 (el máximo para "
                              "esta demanda).")
            .arg(maximo);
    };
    struct Caso {
        double peso, maximo;
        QString mensaje; // empty: valid
    };
    const Caso casos[] = {{-0.1, 0, negativo}, {0, 0, {}}, {7, 0, {}}, {2, 2, {}},
        {2.01, 2, entre(QStringLiteral("2"))}, {1.0 / 3.0 * 3.0, 1.0, {}}, {-1, 5, entre(QStringLiteral("5"))},
        {0.3, 0.25, entre(QStringLiteral("0") + d + QStringLiteral("25"))}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.peso);
        Ponderador p;
        p.idComponente = QStringLiteral("03");
        p.PonderadorServicioAdicional = c.peso;
        p.MaximoPonderadorTrafico = c.maximo;
        EXPECT_EQ(ValidarPonderadores(std::vector<Ponderador>{p}), c.mensaje);
    }
    // After the runs, a demand without interconnection minutes gives no maximum either.
    Ponderador p;
    p.idComponente = QStringLiteral("03");
    p.PonderadorServicioAdicional = -2;
    EXPECT_EQ(ValidarPonderadores(std::vector<Ponderador>{p}, Demanda{}), negativo);
}

TEST(Reparto, DemandaEnInfoCXDistr)
{
    const std::vector<FilaDemanda> f = FilasDemanda(DemandaEjemplo());
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].Variable, QStringLiteral("Usuarios"));
    EXPECT_EQ(f[0].SBSA, 100);
    EXPECT_EQ(f[1].SB, 10);
    EXPECT_EQ(f[1].SBSA, 10);
    EXPECT_EQ(f[2].SA, 1000);
    // 4000 / 100 / 12 and 5000 / 100 / 12 minutes per subscriber and month.
    EXPECT_DOUBLE_EQ(f[3].SB, 4000.0 / 100 / 12);
    EXPECT_DOUBLE_EQ(f[3].SBSA, 5000.0 / 100 / 12);
    EXPECT_DOUBLE_EQ(f[4].SB, 80);
    EXPECT_DOUBLE_EQ(f[4].SA, 20);
    EXPECT_DOUBLE_EQ(f[4].SBSA, 100);

    // Without subscribers or minutes the two derived rows keep their zeros.
    const std::vector<FilaDemanda> vacia = FilasDemanda(Demanda{});
    for (const FilaDemanda& r : vacia) {
        EXPECT_EQ(r.SB, 0);
        EXPECT_EQ(r.SA, 0);
        EXPECT_EQ(r.SBSA, 0);
    }
}

// Share of SA minutes 1000 / 5000 = 0.2, so the largest weight is 5.
std::vector<Ponderador> Ponderadores()
{
    auto p = [](const char* id, double w) {
        Ponderador x;
        x.idComponente = QString::fromUtf8(id);
        x.PonderadorServicioAdicional = w;
        return x;
    };
    return {p("01", 2), p("02", 0), p("03", 5), p("OP", 1), Ponderador{}};
}

TEST(RepartoPonderado, PonderadoresYReparto)
{
    std::vector<Ponderador> p = Ponderadores();
    CalcularPonderadores(p, DemandaEjemplo());
    struct Caso {
        double maximo, ad, basico, contribucion;
    };
    // 2 x 1000 = 2000 SA minutes, 5000 - 2000 = 3000 SB, 2000 / 5000 = 0.4; and so on.
    const Caso casos[] = {{5, 2000, 3000, 0.4}, {5, 0, 5000, 0}, {5, 5000, 0, 1}, {5, 1000, 4000, 0.2}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(p[i].MaximoPonderadorTrafico, casos[i].maximo);
        EXPECT_DOUBLE_EQ(p[i].TraficoServicioAdPonderado, casos[i].ad);
        EXPECT_DOUBLE_EQ(p[i].TraficoServicioBasicoPonderado, casos[i].basico);
        EXPECT_DOUBLE_EQ(p[i].ContribucionTraficoAdPonderado, casos[i].contribucion);
    }
    // A record without component holds no weight.
    EXPECT_EQ(p[4].TraficoServicioBasicoPonderado, 0);
    EXPECT_TRUE(ValidarPonderadores(p, DemandaEjemplo()).isEmpty());

    auto conjunta = [](FilaReparto f) {
        f.ConjuntoServicioAdicional = true;
        return f;
    };
    std::vector<FilaReparto> f = {
        conjunta(Inversion("01", "10", "A", 1000, 0)), // 0.4 of 1000 to SA
        Inversion("01", "10", "B", 500, 0), // not flagged joint: common
        conjunta(Inversion("02", "10", "C", 300, 0)), // weight 0: common
        conjunta(Inversion("03", "10", "D", 800, 0)), // weight equal to the maximum: all to SA
        conjunta(Inversion("04", "10", "E", 200, 0)), // no weight row: common
        conjunta(Operacion("NA", "A", "NOM_ADM", 100, 0)), // weight "OP": 0.2 of 100
    };
    RepartirCostosConjuntos(f, TipoDistribucion::Ponderada, p);
    const std::int64_t conjSA[] = {400, 0, 0, 800, 0, 20};
    const std::int64_t conjSBSA[] = {1000, 0, 0, 800, 0, 100};
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(f[i].idLineaInsumo.toStdString());
        EXPECT_EQ(f[i].CostoConjuntoSA, conjSA[i]);
        EXPECT_EQ(f[i].CostoConjuntoSBSA, conjSBSA[i]);
        EXPECT_EQ(f[i].CostoConjuntoSB, conjSBSA[i] - conjSA[i]);
    }
    // (400 + 800 + 20) / (1000 + 800 + 100)
    const double markup = CalcularMarkup(f);
    EXPECT_DOUBLE_EQ(markup, 1220.0 / 1900.0);
    CalcularCostosAnuales(f, markup);
    // 500 x 0.6421 = 321.05 -> 321; 300 x 0.6421 = 192.63 -> 193; 200 x 0.6421 = 128.42 -> 128.
    EXPECT_EQ(f[1].MarkupSA, 321);
    EXPECT_EQ(f[2].MarkupSA, 193);
    EXPECT_EQ(f[4].MarkupSA, 128);
    EXPECT_EQ(f[3].MarkupSA, 0);
}

TEST(RepartoPonderado, PonderadoresFueraDeRangoSeRechazan)
{
    for (double w : {-0.5, 5.5}) {
        std::vector<Ponderador> p = Ponderadores();
        p[1].PonderadorServicioAdicional = w;
        CalcularPonderadores(p, DemandaEjemplo());
        const QString m = ValidarPonderadores(p, DemandaEjemplo());
        EXPECT_TRUE(m.contains(QStringLiteral("02"))) << m.toStdString();
    }
    // Without SA minutes the maximum keeps the value read and the weights give no SA minutes.
    std::vector<Ponderador> p = Ponderadores();
    p[0].MaximoPonderadorTrafico = 7;
    Demanda sinSA = DemandaEjemplo();
    sinSA.MinutosSA = 0;
    sinSA.MinutosTotal = 4000;
    CalcularPonderadores(p, sinSA);
    EXPECT_EQ(p[0].MaximoPonderadorTrafico, 7);
    EXPECT_EQ(p[0].ContribucionTraficoAdPonderado, 0);
    EXPECT_TRUE(ValidarPonderadores(p, sinSA).isEmpty());
}

TEST(Totales, TramosPorSubcomponenteYComponente)
{
    std::vector<FilaReparto> f = {Inversion("01", "10", "A", 100, 10), Inversion("01", "10", "B", 200, 20),
        Inversion("01", "20", "C", 300, 30), Inversion("02", "20", "D", 400, 40),
        Operacion("NA", "A", "NOM_ADM", 50, 5), Operacion("NA", "A", "NOM_OPE", 60, 6),
        Operacion("01", "O", "MANT_CX", 70, 7)};
    for (FilaReparto& r : f) {
        r.CostosAnualesSB = r.CostoconIX * 2;
        r.ContribucionSBXComponente = double(r.CostosinIX) / 4;
    }
    const std::vector<FilaReparto> sub = TotalizarSubComponentes(f);
    ASSERT_EQ(sub.size(), 5u);
    struct Caso {
        const char* comp;
        const char* sub;
        std::int64_t con;
    };
    // Subcomponent 20 of components 01 and 02 gives two totals.
    const Caso casosSub[]
        = {{"01", "10", 300}, {"01", "20", 300}, {"02", "20", 400}, {"OP", "A", 110}, {"OP", "O", 70}};
    for (std::size_t i = 0; i < sub.size(); ++i) {
        EXPECT_EQ(sub[i].idComponente, QString::fromUtf8(casosSub[i].comp));
        EXPECT_EQ(sub[i].idSubcomponente, QString::fromUtf8(casosSub[i].sub));
        EXPECT_TRUE(sub[i].idLineaInsumo.isEmpty());
        EXPECT_EQ(sub[i].CostoconIX, casosSub[i].con);
        EXPECT_EQ(sub[i].CostosinIX, casosSub[i].con / 10);
        EXPECT_EQ(sub[i].CostosAnualesSB, casosSub[i].con * 2);
        EXPECT_DOUBLE_EQ(sub[i].ContribucionSBXComponente, double(casosSub[i].con) / 40);
    }
    EXPECT_EQ(sub[3].nombreComponente, QStringLiteral("NA"));

    const std::vector<FilaReparto> comp = TotalizarComponentes(f);
    ASSERT_EQ(comp.size(), 3u);
    EXPECT_EQ(comp[0].CostoconIX, 600);
    EXPECT_EQ(comp[1].CostoconIX, 400);
    // All operating rows: "OP" with the first operating row's associated component.
    EXPECT_EQ(comp[2].idComponente, QStringLiteral("OP"));
    EXPECT_EQ(comp[2].nombreComponente, QStringLiteral("NA"));
    EXPECT_TRUE(comp[2].idSubcomponente.isEmpty());
    EXPECT_EQ(comp[2].CostoconIX, 180);

    const FilaReparto g = TotalizarGeneral(f);
    EXPECT_TRUE(g.idComponente.isEmpty());
    EXPECT_EQ(g.CostoconIX, 1180);
    EXPECT_EQ(g.CostosinIX, 118);
    EXPECT_EQ(g.CostosAnualesSB, 2360);
}

TEST(Totales, ResumenDelEjemplo)
{
    // Grand total of the worked example: with 1500, without 1300, joint 1000 of which 200 SA and
    // 800 SB, common 500 of which 100 mark-up and 400 remainder; SB 1200, SA 300.
    struct Caso {
        double anualidad, usuario, minuto, enlace, enlacePonderado;
    };
    const Caso casos[] = {
        {1500, 15, 0.3, 150, 150},
        {1300, 13, 0.325, 130, 130},
        {0, 0, 0, 0, 0},
        {1000, 10, 0.2, 100, 100},
        {200, 2, 0.2, 0, 20}, // measured in SA links, which are 0
        {800, 8, 0.2, 80, 80},
        {500, 5, 0.1, 50, 50},
        {100, 1, 0.1, 0, 10},
        {400, 4, 0.1, 40, 40},
        {1200, 12, 0.3, 120, 120},
        {300, 3, 0.3, 0, 30},
        {1500, 15, 0.3, 150, 150},
    };
    {
        const Distribucion d = Distribuir(Ejemplo(), DemandaEjemplo(), TipoDistribucion::Incremental);
        ASSERT_EQ(d.resumen.size(), 12u);
        EXPECT_EQ(d.resumen[0].Item, QStringLiteral("Costos anuales servicio básico + servicio adicional"));
        EXPECT_EQ(d.resumen[11].Item, QStringLiteral("Costos servicio básico + servicio adicional"));
        // The weighted summary of the same total measures by the SB links where the SA links are 0.
        const std::vector<ItemResumen> ponderado = Resumen(d.general, DemandaEjemplo(), TipoDistribucion::Ponderada);
        for (std::size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_DOUBLE_EQ(d.resumen[i].Anualidad, casos[i].anualidad);
            EXPECT_DOUBLE_EQ(d.resumen[i].xUsuarioAnho, casos[i].usuario);
            EXPECT_DOUBLE_EQ(d.resumen[i].xMinuto, casos[i].minuto);
            EXPECT_DOUBLE_EQ(d.resumen[i].xEnlaceAnho, casos[i].enlace);
            EXPECT_DOUBLE_EQ(ponderado[i].xEnlaceAnho, casos[i].enlacePonderado);
        }
        // Subscriber network: line "PE-ABO" has SB 400, SA 100 and both 500; a quarter of each is taken off.
        ASSERT_EQ(d.resumenRedAb.size(), 3u);
        const Caso red[] = {{1100, 11, 0.275, 110, 0}, {275, 2.75, 0.275, 0, 0}, {1375, 13.75, 0.275, 137.5, 0}};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(d.resumenRedAb[i].Item, d.resumen[9 + i].Item);
            EXPECT_DOUBLE_EQ(d.resumenRedAb[i].Anualidad, red[i].anualidad);
            EXPECT_DOUBLE_EQ(d.resumenRedAb[i].xUsuarioAnho, red[i].usuario);
            EXPECT_DOUBLE_EQ(d.resumenRedAb[i].xMinuto, red[i].minuto);
            EXPECT_DOUBLE_EQ(d.resumenRedAb[i].xEnlaceAnho, red[i].enlace);
        }
    }
}

TEST(Totales, SinLineasDeRedDeAbonadoNiDemanda)
{
    std::vector<FilaReparto> f = {Inversion("01", "10", "A", 1000, 800), Inversion("01", "10", "B", 500, 500)};
    const Distribucion d = Distribuir(f, Demanda{}, TipoDistribucion::Incremental);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d.resumenRedAb[i].Anualidad, d.resumen[9 + i].Anualidad);
        EXPECT_EQ(d.resumenRedAb[i].xMinuto, 0);
    }
    for (const ItemResumen& r : d.resumen) {
        EXPECT_EQ(r.xUsuarioAnho, 0);
        EXPECT_EQ(r.xMinuto, 0);
        EXPECT_EQ(r.xEnlaceAnho, 0);
    }
    EXPECT_EQ(d.subcomponentes.size(), 1u);
    EXPECT_EQ(d.componentes.size(), 1u);
    EXPECT_EQ(d.general.CostoconIX, 1500);
}

} // namespace
} // namespace peln::distribucion
