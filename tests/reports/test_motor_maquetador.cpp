#include "BaseDatosPrueba.h"
#include "ReportePrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "reports/motor/Maquetador.h"
#include "reports/motor/MetricasLetra.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::informe;

namespace {

// Texts of the bands of one kind, in page order.
QStringList TextosDe(const Documento& doc, TipoFranja tipo)
{
    QStringList out;
    for (const PaginaDoc& p : doc.paginas)
        for (const Franja& f : p.franjas)
            if (f.tipo == tipo)
                for (const Item& it : f.items)
                    out << it.texto;
    return out;
}

int Contar(const Documento& doc, int pagina, TipoFranja tipo)
{
    int n = 0;
    for (const Franja& f : doc.paginas.at(pagina).franjas)
        n += f.tipo == tipo;
    return n;
}

struct CasoPaginas {
    const char* nombre;
    std::vector<int> grupos; // rows per group
    int paginas;
    QStringList totalesGrupo;
    QString total;
};

class Paginado : public ::testing::TestWithParam<CasoPaginas> { };

// Page counts worked out from the band heights of ReportePrueba.h (247 mm of body).
TEST_P(Paginado, PaginasYTotales)
{
    const auto& c = GetParam();
    auto filas = prueba::FilasAgrupadas(c.grupos);
    const Documento doc = Preparar(prueba::ListaAgrupada(), filas, Regional::Espanol());
    EXPECT_EQ(doc.NumPaginas(), c.paginas);
    QStringList totales;
    const QStringList pies = TextosDe(doc, TipoFranja::PieGrupo);
    for (int i = 1; i < pies.size(); i += 2)
        totales << pies[i];
    EXPECT_EQ(totales, c.totalesGrupo);
    EXPECT_EQ(TextosDe(doc, TipoFranja::Resumen), QStringList({"Total general", c.total}));
}

INSTANTIATE_TEST_SUITE_P(Casos, Paginado,
    ::testing::Values(
        // 6 + 10*5 + 6 + 8 = 70 mm.
        CasoPaginas{"un_grupo_corto", {10}, 1, {"55,00"}, "55,00"},
        // No rows: the summary alone.
        CasoPaginas{"sin_filas", {}, 1, {}, "0,00"},
        // 6 + 47*5 + 6 = 247 mm fills the body; the summary goes to page 2.
        CasoPaginas{"resumen_a_otra_pagina", {47}, 2, {"1.128,00"}, "1.128,00"},
        // 6 + 46*5 + 6 + 8 = 250 mm > 247: page 2.
        CasoPaginas{"justo_no_cabe", {46}, 2, {"1.081,00"}, "1.081,00"},
        // 6 + 45*5 + 6 + 8 = 245 mm.
        CasoPaginas{"justo_cabe", {45}, 1, {"1.035,00"}, "1.035,00"},
        // Two groups of 112 mm and the summary: 232 mm.
        CasoPaginas{"dos_grupos", {20, 20}, 1, {"210,00", "210,00"}, "420,00"},
        // The third group starts at 224 mm: header and 3 rows on page 1, 17 rows on page 2.
        CasoPaginas{"tercer_grupo_partido", {20, 20, 20}, 2, {"210,00", "210,00", "210,00"}, "630,00"},
        // 200 rows of one group: header and 48 rows on page 1, then 49 a page, 5 rows on page 5.
        CasoPaginas{"grupo_largo", {200}, 5, {"20.100,00"}, "20.100,00"},
        CasoPaginas{"grupos_de_una_fila", {1, 1, 1, 1}, 1, {"1,00", "1,00", "1,00", "1,00"}, "4,00"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Paginado, EncabezadoDeGrupoNuncaQuedaSoloAlPie)
{
    // Group 1 ends at 6 + 45*5 + 6 = 237 mm; the next header (6) and a row (5) need 248 mm.
    auto filas = prueba::FilasAgrupadas({45, 45});
    const Documento doc = Preparar(prueba::ListaAgrupada(), filas, Regional::Espanol());
    ASSERT_EQ(doc.NumPaginas(), 2);
    EXPECT_EQ(Contar(doc, 0, TipoFranja::EncabezadoGrupo), 1);
    EXPECT_EQ(Contar(doc, 1, TipoFranja::EncabezadoGrupo), 1);
    EXPECT_EQ(doc.paginas[1].franjas[1].tipo, TipoFranja::EncabezadoGrupo);
}

// Page footers' texts, page by page.
QStringList PiesDePagina(const Documento& doc)
{
    QStringList r;
    for (const PaginaDoc& p : doc.paginas)
        for (const Franja& f : p.franjas)
            if (f.tipo == TipoFranja::PiePagina)
                for (const Item& it : f.items)
                    if (it.texto.startsWith(QStringLiteral("Pagina")))
                        r << it.texto;
    return r;
}

TEST(Paginado, GrupoMantenidoJuntoNoSeParte)
{
    DefinicionReporte d = prueba::ListaAgrupada();
    d.Principal().grupos[0].mantenerJunto = true;
    // Groups of 112 mm: the third starts at 224 mm of the 247 of the body and would leave its header
    // and 3 rows on page 1; it fits on a page, so all of it starts page 2.
    auto filas = prueba::FilasAgrupadas({20, 20, 20});
    const Documento doc = Preparar(d, filas, Regional::Espanol());
    ASSERT_EQ(doc.NumPaginas(), 2);
    EXPECT_EQ(Contar(doc, 0, TipoFranja::EncabezadoGrupo), 2);
    EXPECT_EQ(Contar(doc, 0, TipoFranja::Detalle), 40);
    EXPECT_EQ(Contar(doc, 1, TipoFranja::EncabezadoGrupo), 1);
    EXPECT_EQ(Contar(doc, 1, TipoFranja::Detalle), 20);
    EXPECT_EQ(doc.paginas[1].franjas[1].tipo, TipoFranja::EncabezadoGrupo);
    // Sums and page numbers as if laid out once: 1 + ... + 20 = 210 a group.
    const QStringList pies = TextosDe(doc, TipoFranja::PieGrupo);
    EXPECT_EQ(pies, QStringList({"Total grupo", "210,00", "Total grupo", "210,00", "Total grupo", "210,00"}));
    EXPECT_EQ(TextosDe(doc, TipoFranja::Resumen), QStringList({"Total general", "630,00"}));
    EXPECT_EQ(PiesDePagina(doc), QStringList({"Pagina 1 de 2", "Pagina 2 de 2"}));
    QStringList esquema;
    for (const NodoEsquema& n : doc.esquema)
        esquema << QStringLiteral("%1@%2").arg(n.texto).arg(n.pagina);
    EXPECT_EQ(esquema, QStringList({"Pagina 1@0", "G01@0", "G02@0", "Pagina 2@1", "G03@1"}));

    // The same rows laid out without keeping groups together: the third group is split.
    filas.Reiniciar();
    const Documento partido = Preparar(prueba::ListaAgrupada(), filas, Regional::Espanol());
    EXPECT_EQ(Contar(partido, 0, TipoFranja::EncabezadoGrupo), 3);
}

TEST(Paginado, GrupoMantenidoJuntoMasAltoQueUnaPaginaSeParte)
{
    DefinicionReporte d = prueba::ListaAgrupada();
    d.Principal().grupos[0].mantenerJunto = true;
    // The second group needs 6 + 60 * 5 + 6 = 312 mm, more than a page: it runs on from page 1 as
    // before, and the third (36 mm) follows it where it ends.
    auto filas = prueba::FilasAgrupadas({20, 60, 5});
    const Documento doc = Preparar(d, filas, Regional::Espanol());
    EXPECT_EQ(Contar(doc, 0, TipoFranja::EncabezadoGrupo), 2);
    EXPECT_EQ(Contar(doc, 0, TipoFranja::Detalle), 20 + 25); // 112 + 6 + 25 * 5 = 243 mm
    const QStringList pies = TextosDe(doc, TipoFranja::PieGrupo);
    EXPECT_EQ(pies, QStringList({"Total grupo", "210,00", "Total grupo", "1.830,00", "Total grupo", "15,00"}));
    EXPECT_EQ(TextosDe(doc, TipoFranja::Resumen), QStringList({"Total general", "2.055,00"}));
    int detalles = 0;
    for (int p = 0; p < doc.NumPaginas(); ++p)
        detalles += Contar(doc, p, TipoFranja::Detalle);
    EXPECT_EQ(detalles, 85);
}

TEST(Medidas, AnchosDeArialSinPreguntarALaMaquina)
{
    // Helvetica's (and Arial's) published widths, in thousandths of the size.
    Letra normal;
    normal.puntos = 10;
    Letra negrita = normal;
    negrita.negrita = true;
    const double mmPorMilesima = 10.0 / 1000.0 * 25.4 / 72.0;
    // S 667, e 556, n 611, s 556, i 278, b 611, l 278, e 556 in bold.
    EXPECT_NEAR(AnchoTextoMm(QStringLiteral("Sensible"), negrita), 4113 * mmPorMilesima, 1e-9);
    // T 611, r 333, á 556, f 278, i 222, c 500, o 556.
    EXPECT_NEAR(AnchoTextoMm(QStringLiteral("Tráfico"), normal), 3056 * mmPorMilesima, 1e-9);
    // Helvetica, Liberation Sans and a generic sans-serif stand for the same face.
    for (const char* familia : {"Helvetica", "Liberation Sans", "sans-serif"}) {
        Letra otra = negrita;
        otra.familia = QString::fromLatin1(familia);
        EXPECT_TRUE(SeMideFijo(otra)) << familia;
        EXPECT_DOUBLE_EQ(
            AnchoTextoMm(QStringLiteral("Sensible"), otra), AnchoTextoMm(QStringLiteral("Sensible"), negrita));
    }
    Letra courier;
    courier.familia = QStringLiteral("Courier New");
    EXPECT_FALSE(SeMideFijo(courier));
    EXPECT_DOUBLE_EQ(AltoLineaMm(normal), 1117 * mmPorMilesima);
}

TEST(Medidas, TextoPartidoEnPalabras)
{
    // At 10 points "aaaa" is 7,85 mm, a blank 0,98 mm and "…" 3,53 mm.
    Letra l;
    l.puntos = 10;
    struct Caso {
        const char* texto;
        double ancho;
        int lineas;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"aaaa aaaa", 17, 2, {"aaaa aaaa"}}, // fits
        {"aaaa aaaa aaaa", 17, 2, {"aaaa aaaa", "aaaa"}}, // wraps at the blank
        {"aaaa  aaaa   aaaa ", 17, 3, {"aaaa aaaa", "aaaa"}}, // blanks run together
        {"aaaa aaaa aaaa", 17, 1, {"aaaa…"}}, // cut after a whole word
        {"aaaa aaaa aaaa aaaa aaaa", 17, 2, {"aaaa aaaa", "aaaa…"}},
        {"aaaaaaaaaaaa", 17, 2, {"aaaaaa…"}}, // a word longer than the line
        {"", 17, 2, {""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(PartirEnPalabras(QString::fromUtf8(c.texto), l, c.ancho, c.lineas), c.esperado);
    }

    // An element that wraps: as many lines as its box holds (3,94 mm each).
    DefinicionReporte d;
    d.encabezadoPagina = Banda(12);
    Elemento e = Elemento::Texto(QStringLiteral("aaaa aaaa aaaa aaaa aaaa"), {0, 0, 17, 10});
    e.letra = l;
    d.encabezadoPagina.Agregar(e.AjustarPalabras());
    TablaFilas vacia({"x"});
    const Documento doc = Preparar(d, vacia);
    EXPECT_EQ(TextosDe(doc, TipoFranja::EncabezadoPagina), QStringList({"aaaa aaaa\naaaa…"}));
}

TEST(Paginado, PaginaXDeYEnCadaPagina)
{
    auto filas = prueba::FilasAgrupadas({120, 7, 80, 33});
    const Documento doc = Preparar(prueba::ListaAgrupada(), filas, Regional::Espanol());
    ASSERT_GT(doc.NumPaginas(), 3);
    for (int p = 0; p < doc.NumPaginas(); ++p) {
        const Franja& pie = doc.paginas[p].franjas.back();
        ASSERT_EQ(pie.tipo, TipoFranja::PiePagina) << p;
        EXPECT_DOUBLE_EQ(pie.y, 297 - 10 - 10);
        QStringList textos;
        for (const Item& it : pie.items)
            textos << it.texto;
        EXPECT_EQ(textos,
            QStringList({"Listado general", QStringLiteral("Pagina %1 de %2").arg(p + 1).arg(doc.NumPaginas())}));
        EXPECT_EQ(doc.paginas[p].franjas.front().tipo, TipoFranja::EncabezadoPagina);
        EXPECT_EQ(doc.Textos(p).mid(0, 2), QStringList({"Reporte de Prueba", "05/ene/2024"}));
    }
}

TEST(Paginado, TamanosDePapel)
{
    struct {
        Papel papel;
        Orientacion orientacion;
        double ancho, alto;
    } casos[] = {{Papel::A4, Orientacion::Vertical, 210, 297}, {Papel::A4, Orientacion::Horizontal, 297, 210},
        {Papel::Carta, Orientacion::Vertical, 215.9, 279.4}, {Papel::Carta, Orientacion::Horizontal, 279.4, 215.9}};
    for (const auto& c : casos) {
        DefinicionReporte d = prueba::ListaAgrupada();
        d.papel = c.papel;
        d.orientacion = c.orientacion;
        d.margenes = {6.35, 6.35, 6.35, 6.35};
        auto filas = prueba::FilasAgrupadas({300});
        const Documento doc = Preparar(d, filas, Regional::Espanol());
        EXPECT_DOUBLE_EQ(doc.papel.width(), c.ancho);
        EXPECT_DOUBLE_EQ(doc.papel.height(), c.alto);
        // Body: height - margins - 20 - 10; the group header takes 6 mm of page 1.
        const int filasPorPagina = static_cast<int>((c.alto - 12.7 - 30) / 5);
        int enPrimera = 0;
        for (const Franja& f : doc.paginas[0].franjas)
            enPrimera += f.tipo == TipoFranja::Detalle;
        EXPECT_EQ(enPrimera, static_cast<int>((c.alto - 12.7 - 30 - 6) / 5));
        EXPECT_DOUBLE_EQ(doc.paginas[0].franjas.back().y, c.alto - 6.35 - 10);
        int enSegunda = 0;
        for (const Franja& f : doc.paginas[1].franjas)
            enSegunda += f.tipo == TipoFranja::Detalle;
        EXPECT_EQ(enSegunda, filasPorPagina);
    }
}

// Component, subcomponent, rows: nested groups with sums reset at each level.
TablaFilas Costos()
{
    TablaFilas t({"Componente", "Subcomponente", "Linea", "Costo"});
    const struct {
        const char *c, *s, *l;
        double costo;
    } filas[] = {{"RED", "PRIM", "Cable", 100}, {"RED", "PRIM", "Ducto", 50.5}, {"RED", "SEC", "Cable", 20},
        {"CX", "CTRL", "Equipo", 1000}, {"CX", "CTRL", "Energia", 0.25}};
    for (const auto& f : filas)
        t.Agregar({f.c, f.s, f.l, f.costo});
    return t;
}

DefinicionReporte Anidado()
{
    DefinicionReporte d;
    d.titulo = QStringLiteral("Costos");
    Seccion& s = d.Principal();
    Grupo comp{QStringLiteral("Componente"), Banda(5), Banda(5)};
    comp.encabezado.Agregar(Elemento::Campo(QStringLiteral("Componente"), {0, 0, 50, 5}));
    comp.pie.Agregar(Elemento::Calculado(
        [](const Contexto& c) { return QStringLiteral("Total Componente ") + c.Campo("componente").toString(); },
        {0, 0, 80, 5}));
    comp.pie.Agregar(Elemento::Suma(QStringLiteral("TotalComponente"), {100, 0, 40, 5}, QStringLiteral("#,##0.00")));
    comp.pie.Agregar(Elemento::Suma(QStringLiteral("Acumulado"), {140, 0, 40, 5}, QStringLiteral("#,##0.00")));
    Grupo sub{QStringLiteral("Subcomponente"), Banda(5), Banda(5)};
    sub.encabezado.Agregar(Elemento::Campo(QStringLiteral("Subcomponente"), {5, 0, 50, 5}));
    sub.pie.Agregar(Elemento::Texto(QStringLiteral("Total Sub Componente"), {5, 0, 80, 5}));
    sub.pie.Agregar(Elemento::Suma(QStringLiteral("TotalSub"), {100, 0, 40, 5}, QStringLiteral("#,##0.00")));
    s.grupos = {comp, sub};
    s.detalle = Banda(5);
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("Linea"), {10, 0, 50, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("Costo"), {100, 0, 40, 5}, QStringLiteral("#,##0.00")));
    s.sumas = {{QStringLiteral("TotalSub"), QStringLiteral("Costo"), {}, QStringLiteral("Subcomponente")},
        {QStringLiteral("TotalComponente"), QStringLiteral("Costo"), {}, QStringLiteral("componente")},
        {QStringLiteral("Acumulado"), QStringLiteral("Costo"), {}, {}}};
    return d;
}

TEST(Grupos, SumasAnidadasSeReinicianEnSuNivel)
{
    auto filas = Costos();
    const Documento doc = Preparar(Anidado(), filas, Regional::Espanol());
    EXPECT_EQ(TextosDe(doc, TipoFranja::PieGrupo),
        QStringList({"Total Sub Componente", "150,50", "Total Sub Componente", "20,00", "Total Componente RED",
            "170,50", "170,50", "Total Sub Componente", "1.000,25", "Total Componente CX", "1.000,25", "1.170,75"}));
    EXPECT_EQ(TextosDe(doc, TipoFranja::EncabezadoGrupo), QStringList({"RED", "PRIM", "SEC", "CX", "CTRL"}));
}

TEST(Grupos, EsquemaConPaginasYGrupos)
{
    auto filas = Costos();
    const Documento doc = Preparar(Anidado(), filas, Regional::Espanol());
    QStringList nodos;
    for (const NodoEsquema& n : doc.esquema)
        nodos << QString(n.nivel, u'>') + n.texto;
    EXPECT_EQ(nodos, QStringList({"Pagina 1", ">RED", ">>PRIM", ">>SEC", ">CX", ">>CTRL"}));
}

TEST(Grupos, EncabezadoRepetidoEnLaPaginaSiguiente)
{
    DefinicionReporte d = prueba::ListaAgrupada();
    d.Principal().grupos[0].repetirEncabezado = true;
    auto filas = prueba::FilasAgrupadas({60});
    const Documento doc = Preparar(d, filas, Regional::Espanol());
    ASSERT_EQ(doc.NumPaginas(), 2);
    EXPECT_EQ(doc.paginas[1].franjas[1].tipo, TipoFranja::EncabezadoGrupo);
    EXPECT_EQ(doc.Textos(1).at(4), "G01");
}

TEST(Grupos, NuevaPaginaPorGrupo)
{
    DefinicionReporte d = prueba::ListaAgrupada();
    d.Principal().grupos[0].nuevaPagina = true;
    auto filas = prueba::FilasAgrupadas({2, 2, 2});
    EXPECT_EQ(Preparar(d, filas, Regional::Espanol()).NumPaginas(), 3);
}

TEST(Elementos, CondicionesCerosVariablesYCalculos)
{
    DefinicionReporte d;
    d.titulo = QStringLiteral("Costo Linea");
    d.variables = {{"TotalAnualidad", 1728000.0}, {"CantTrafico", 2.0}};
    Seccion& s = d.Principal();
    s.detalle = Banda(5);
    s.detalle.Agregar(Elemento::Campo("Grupo", {0, 0, 30, 5}));
    s.detalle.Agregar(Elemento::Campo("Monto", {30, 0, 30, 5}, "#,##0").SinCero());
    s.detalle.Agregar(
        Elemento::Texto("opex", {60, 0, 30, 5}).Visible([](const Contexto& c) { return c.Campo("Grupo") == "OPEX"; }));
    s.detalle.Agregar(Elemento::Campo("Grupo", {90, 0, 30, 5}).Formatear([](const QVariant& v, const Contexto& c) {
        return v.toString() == "CAPEX" ? QStringLiteral("CAPITAL %1").arg(c.Fila())
                                       : QStringLiteral("COSTOS DE OPERACION");
    }));
    d.resumen = Banda(5);
    d.resumen.Agregar(
        Elemento::Calculado([](const Contexto& c) { return c.Variable("canttrafico").toDouble() * 60 * 10 * 24 * 12; },
            {0, 0, 40, 5}, "#,##0"));
    d.resumen.Agregar(Elemento::Calculado(
        [](const Contexto& c) {
            return c.Variable("TotalAnualidad").toDouble() / (c.Variable("CantTrafico").toDouble() * 60 * 10 * 24 * 12);
        },
        {40, 0, 40, 5}, "#,##0.00"));
    Banda soloConFilas(5);
    soloConFilas.imprimir = [](const Contexto& c) { return c.Fila() > 0; };
    soloConFilas.Agregar(Elemento::Texto("hay filas", {0, 0, 40, 5}));
    s.pie = soloConFilas;
    TablaFilas t({"Grupo", "Monto"});
    t.Agregar({"CAPEX", 0.0});
    t.Agregar({"OPEX", QVariant()});
    t.Agregar({"CAPEX", 1500.0});
    const Documento doc = Preparar(d, t, Regional::Espanol());
    EXPECT_EQ(TextosDe(doc, TipoFranja::Detalle),
        QStringList({"CAPEX", "CAPITAL 1", "OPEX", "opex", "COSTOS DE OPERACION", "CAPEX", "1.500", "CAPITAL 3"}));
    EXPECT_EQ(TextosDe(doc, TipoFranja::PieSeccion), QStringList({"hay filas"}));
    // 2 * 60 * 10 * 24 * 12 = 345,600; 1,728,000 / 345,600 = 5.
    EXPECT_EQ(TextosDe(doc, TipoFranja::Resumen), QStringList({"345.600", "5,00"}));

    TablaFilas vacia({"Grupo", "Monto"});
    EXPECT_TRUE(TextosDe(Preparar(d, vacia, Regional::Espanol()), TipoFranja::PieSeccion).isEmpty());
}

TEST(Secciones, DosFuentesYSumasQueLeeElResumen)
{
    DefinicionReporte d;
    d.titulo = QStringLiteral("Dos fuentes");
    Seccion capex;
    capex.detalle = Banda(5);
    capex.detalle.Agregar(Elemento::Campo("Nombre", {0, 0, 40, 5}));
    capex.sumas = {{"TotalCapex", "Pago", {}, {}}};
    Seccion opex;
    opex.fuente = QStringLiteral("Opex");
    opex.encabezado = Banda(5);
    opex.encabezado.Agregar(Elemento::Texto("OPEX", {0, 0, 40, 5}));
    opex.detalle = Banda(5);
    opex.detalle.Agregar(Elemento::Campo("Descripcion", {0, 0, 40, 5}));
    opex.sumas = {{"TotalOpex", {}, [](const Contexto& c) { return c.Campo("ValorAnual").toDouble() * 2; }, {}}};
    d.secciones = {capex, opex};
    d.resumen = Banda(5);
    d.resumen.Agregar(Elemento::Calculado(
        [](const Contexto& c) { return c.Suma("TotalCapex") + c.Suma("totalopex"); }, {0, 0, 40, 5}, "#,##0.00"));
    TablaFilas a({"Nombre", "Pago"});
    a.Agregar({"Cable", 10.0});
    a.Agregar({"Ducto", 5.5});
    TablaFilas b({"Descripcion", "ValorAnual"});
    b.Agregar({"Nomina", QString("1.25")});
    DatosReporte datos(a);
    datos.Agregar("opex", b);
    const Documento doc = Preparar(d, datos, Regional::Espanol());
    EXPECT_EQ(doc.Textos(0), QStringList({"Cable", "Ducto", "OPEX", "Nomina", "18,00"}));
}

// Rows straight from a query; PostgreSQL folds the names to lower case and gives NUMERIC as text.
TEST(Consultas, ReporteSobreUnaConsulta)
{
    prueba::BaseDatosPrueba bd;
    Consulta::Ejecutar(
        bd.con(), "CREATE TABLE PruebaReporte (Grupo VARCHAR(10), Elemento VARCHAR(30), Monto NUMERIC(19,4))");
    const struct {
        const char *g, *e;
        double monto;
    } filas[] = {{"G01", "Cable", 10.5}, {"G01", "Ducto", 20.25}, {"G02", "Poste", 1000}};
    for (const auto& f : filas)
        Consulta::Ejecutar(bd.con(), "INSERT INTO PruebaReporte (Grupo, Elemento, Monto) VALUES (:g, :e, :m)",
            {{":g", f.g}, {":e", f.e}, {":m", f.monto}});
    Consulta q(bd.con());
    q.Add("SELECT Grupo, Elemento, Monto FROM PruebaReporte ORDER BY Grupo, Elemento").Open();
    FilasConsulta datos(q);
    const Documento doc = Preparar(prueba::ListaAgrupada(), datos, Regional::Espanol());
    EXPECT_EQ(
        TextosDe(doc, TipoFranja::Detalle), QStringList({"Cable", "10,50", "Ducto", "20,25", "Poste", "1.000,00"}));
    EXPECT_EQ(TextosDe(doc, TipoFranja::Resumen), QStringList({"Total general", "1.030,75"}));
}

TEST(Errores, FuenteOCampoQueFaltan)
{
    DefinicionReporte d = prueba::ListaAgrupada();
    TablaFilas sinMonto({"Grupo", "Elemento"});
    EXPECT_THROW(Preparar(d, sinMonto), ErrorUsuario);
    d.Principal().fuente = QStringLiteral("otra");
    auto filas = prueba::FilasAgrupadas({1});
    try {
        Preparar(d, filas);
        FAIL() << "sin error";
    } catch (const ErrorUsuario& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("No se pudo preparar el reporte \"Reporte de Prueba\"."));
    }
}

} // namespace
