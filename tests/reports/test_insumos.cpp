// "Informe de Insumos" and "Informe de E1s": filters typed as text, the conditions
// line, the items grouped by input line with bound filters, the E1 of Erlang B
// circuits under each traffic mode and service, and the reports drawn from them.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "libro/ArchivoLibro.h"
#include "reports/insumos/Insumos.h"
#include "reports/motor/Exportar.h"
#include "test_listas_fixtura.h"

#include <QDir>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Seguidos;
using prueba::Sql;
using prueba::Textos;

TEST(InsumosFiltros, TextosTecleadosDanEnteros)
{
    const struct {
        const char* texto;
        int valor;
    } casos[] = {{"", 0}, {"abc", 0}, {"12", 12}, {" 12 ", 12}, {"3.9", 3}, {"R-7", -7}, {"0", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(FiltroDeTexto(QString::fromUtf8(c.texto)), c.valor);
    }
}

TEST(InsumosFiltros, LineaDeCondiciones)
{
    const struct {
        const char *central, *anillo, *ruta, *linea;
    } casos[] = {{"", "", "", ""}, {"4", "", "", "Central 4"}, {"", "2", "", "Anillo 2"}, {"", "", "R-7", "Ruta -7"},
        {"", "2", "9", "Anillo 2 - Ruta 9"}, {"4", "", "9", "Central 4 - Ruta 9"},
        {"4", "2.8", "9", "Central 4 - Anillo 2 - Ruta 9"}, {"x", "0", "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        EXPECT_EQ(
            FiltrosInsumos::Leer(QString::fromUtf8(c.central), QString::fromUtf8(c.anillo), QString::fromUtf8(c.ruta))
                .Condiciones(),
            QString::fromUtf8(c.linea));
    }
}

// Scenario 3 items, in the order inserted (their key order):
//   01/01 DUC-1 (L2)  central 4 ring 2 route 9  qty 10  cost 300
//   01/01 CAB-100 (L1) central 4 ring 1 route 9 qty 5   cost 120
//   01/01 DUC-2 (L2)  central 5 ring 2 route 8  qty 2   cost 45
//   02/01 EQ-1 (L3)   central 5 ring 2 route 9  qty 1   cost 500
// plus a line of scenario 4 and one of the other project's scenario 3 that must not show.
class InsumosTest : public prueba::FixturaListas {
protected:
    void SetUp() override
    {
        prueba::FixturaListas::SetUp();
        Sql(bd.con(),
            "INSERT INTO Items (idItem, Nombre, idMedida, idLineaInsumo, UsaEscalas) VALUES"
            " ('DUC-1', 'Ducto 4 vías', 4, 'L2', 0), ('DUC-2', 'Ducto 2 vías', 4, 'L2', 0),"
            " ('EQ-1', 'Central local', 4, 'L3', 0)");
        const char* ins = "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad,"
                          " idComponente, idSubcomponente, idOrigen, idCentral, idAnillo, idRuta, idItem, Capacidad,"
                          " Cantidad, CostoUnit, CostoTotal, FactorUtilizacion)"
                          " VALUES (1, :p, :e, 1, '11001', :c, :s, 'X', :ce, :a, :r, :i, 100, :q, 1, :t, 0.8)";
        struct Linea {
            int p, e;
            const char *c, *s;
            int central, anillo, ruta;
            const char* item;
            double q, t;
        };
        const Linea lineas[] = {{ProyectoNorte, 3, "01", "01", 4, 2, 9, "DUC-1", 10, 300},
            {ProyectoNorte, 3, "01", "01", 4, 1, 9, "CAB-100", 5, 120},
            {ProyectoNorte, 3, "01", "01", 5, 2, 8, "DUC-2", 2, 45},
            {ProyectoNorte, 3, "02", "01", 5, 2, 9, "EQ-1", 1, 500},
            {ProyectoNorte, 4, "01", "01", 4, 2, 9, "DUC-1", 99, 9999}, {5, 3, "01", "01", 4, 2, 9, "DUC-1", 77, 7777}};
        for (const Linea& l : lineas)
            Sql(bd.con(), ins,
                {{"p", l.p}, {"e", l.e}, {"c", l.c}, {"s", l.s}, {"ce", l.central}, {"a", l.anillo}, {"r", l.ruta},
                    {"i", l.item}, {"q", l.q}, {"t", l.t}});
    }
    InformeInsumos Generar(const FiltrosInsumos& f = {}) { return GenerarInsumos(bd.con(), {1, ProyectoNorte, 3}, f); }
};

QStringList Items(const InformeInsumos& r)
{
    QStringList l;
    for (const FilaInsumo& f : r.filas)
        l << f.IdItem;
    return l;
}

TEST_F(InsumosTest, ItemsPorLineaDeInsumoConFiltros)
{
    const struct {
        FiltrosInsumos filtros;
        QStringList items;
        double total;
    } casos[] = {
        // Within 01/01 the input line L1 comes before L2, although DUC-1 was written first.
        {{}, {"CAB-100", "DUC-1", "DUC-2", "EQ-1"}, 965},
        {{4, 0, 0}, {"CAB-100", "DUC-1"}, 420},
        {{0, 2, 0}, {"DUC-1", "DUC-2", "EQ-1"}, 845},
        {{0, 0, 9}, {"CAB-100", "DUC-1", "EQ-1"}, 920},
        {{5, 2, 9}, {"EQ-1"}, 500},
        {{0, 0, -7}, {}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtros.Condiciones().toStdString());
        const InformeInsumos r = Generar(c.filtros);
        EXPECT_EQ(Items(r), c.items);
        EXPECT_DOUBLE_EQ(r.Total(), c.total);
    }
    const InformeInsumos r = Generar();
    EXPECT_EQ(r.NombreEscenario, QStringLiteral("Escenario Tres"));
    EXPECT_EQ(r.NombreProyecto, QStringLiteral("Proyecto Norte"));
    EXPECT_EQ(r.NombreVersion, QStringLiteral("Version Base"));
    EXPECT_EQ(r.filas[1].NombreLineaInsumo, QStringLiteral("Ductos"));
    EXPECT_EQ(r.filas[1].Unidad, QStringLiteral("m"));
    EXPECT_EQ(r.filas[3].NombreComponente, QStringLiteral("Conmutación"));
}

TEST_F(InsumosTest, ElInformeSumaCadaGrupo)
{
    const QStringList t = Textos(PrepararInsumos(Generar({0, 2, 0})));
    EXPECT_TRUE(t.contains(QStringLiteral("Informe de Insumos")));
    EXPECT_TRUE(t.contains(QStringLiteral("Anillo 2")));
    // Line L2 of 01/01: 300 + 45; subcomponent 01/01 the same; component 01 too; then 02 with 500.
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Subtotal"), QStringLiteral("Ductos"), QStringLiteral("345")}));
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Subtotal"), QStringLiteral("Red Primaria"), QStringLiteral("345")}));
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Subtotal"), QStringLiteral("Planta Externa"), QStringLiteral("345")}));
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Subtotal"), QStringLiteral("Conmutación"), QStringLiteral("500")}));
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Total"), QStringLiteral("845")}));
}

// The items are the last run's: the report names the traffic mode that run recorded, not the
// parameters' mode, which may have changed since without a run.
TEST_F(InsumosTest, ElInformeNombraElModoDeTrafico)
{
    Sql(bd.con(), "INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario, ModoTrafico) VALUES (1, :p, 3, 1)",
        {{"p", ProyectoNorte}});
    struct Caso {
        QVariant calculado;
        int parametros;
        const char* linea;
    } casos[] = {{1, 2, "Modo de Tráfico: TPBCL"}, {2, 1, "Modo de Tráfico: TPBCL + IX"},
        {4, 1, "Modo de Tráfico: TPBCL + IX + ISP"},
        // No run recorded its mode: said as the network cost report says it.
        {QVariant(), 1, "Modo de tráfico no registrado: calcule de nuevo el escenario"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        prueba::ModosEscenario3(bd.con(), c.calculado, c.parametros);
        const InformeInsumos r = Generar();
        EXPECT_EQ(r.LineaModo, QString::fromUtf8(c.linea));
        EXPECT_TRUE(Textos(PrepararInsumos(r)).contains(r.LineaModo));
    }
}

TEST(E1, CircuitosDeErlangBEnE1)
{
    const struct {
        double P, A;
        int e1;
    } casos[] = {{0.01, 24, 2}, {0.01, 0.5, 1}, {0.002, 10, 1}, {0.01, 32, 2}, {0.01, 40, 2}, {0, 24, 0}, {1, 24, 0},
        {0.01, 0, 0}, {0.01, -3, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.P << " " << c.A);
        EXPECT_EQ(E1Necesarios(c.P, c.A), c.e1);
    }
}

TEST(E1, TraficoSegunModo)
{
    const QVariant nulo;
    for (int modo = 0; modo <= 8; ++modo) {
        SCOPED_TRACE(modo);
        const double esperado[] = {2, 2, 2 + 30, 2 + 400, 432, 30, 400, 430, 2};
        EXPECT_DOUBLE_EQ(TraficoAplicado(modo, 2.0, 30.0, 400.0), esperado[modo]);
    }
    EXPECT_DOUBLE_EQ(TraficoAplicado(4, nulo, 30.0, nulo), 30);
    EXPECT_DOUBLE_EQ(TraficoAplicado(1, nulo, 30.0, 400.0), 0);
    EXPECT_EQ(TextoServicio(1), QStringLiteral("TPBCL"));
    EXPECT_EQ(TextoServicio(2), QStringLiteral("IX"));
    EXPECT_EQ(TextoServicio(3), QStringLiteral("ISP"));
    EXPECT_EQ(TextoServicio(9), QStringLiteral("TPBCL"));
}

TEST(E1, ProbabilidadFueraDeIntervalo)
{
    for (double p : {-0.0001, 1.0001, 5.0}) {
        try {
            ValidarProbabilidad(p);
            ADD_FAILURE() << p;
        } catch (const ErrorUsuario& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Valor no válido. Intervalo de validez es [0..1]"));
        }
    }
    const QChar d = Regional::Actual().decimal;
    EXPECT_DOUBLE_EQ(LeerProbabilidad(QStringLiteral(" 0") + d + QStringLiteral("01 ")), 0.01);
    EXPECT_DOUBLE_EQ(LeerProbabilidad(QStringLiteral("0.002")), 0.002);
    EXPECT_DOUBLE_EQ(LeerProbabilidad(QString()), 0);
    EXPECT_DOUBLE_EQ(LeerProbabilidad(TextoProbabilidad(0.0125)), 0.0125);
    for (const char* malo : {"abc", "-0.5", "2"})
        EXPECT_THROW(LeerProbabilidad(QString::fromLatin1(malo)), ErrorUsuario) << malo;
    EXPECT_NO_THROW(ValidarProbabilidad(0));
    EXPECT_NO_THROW(ValidarProbabilidad(1));
    const QString esperada
        = QStringLiteral("Probabilidad de Pérdida = 0") + Regional::Actual().decimal + QStringLiteral("0100");
    EXPECT_EQ(LineaProbabilidad(0.01), esperada);
}

// Scenario 3 traffic of the fixture (no service): 5->3 2,0 (given 30 IX here), 3->5 7,0, 4->4 0,5;
// plus an "IX" row 6->7 with 9 base and 40 IX.
class E1Test : public prueba::FixturaListas {
protected:
    void SetUp() override
    {
        prueba::FixturaListas::SetUp();
        Sql(bd.con(),
            "UPDATE Trafico SET CantTraficoIX = 30 WHERE IdProyecto = :p AND IdEscenario = 3 AND IdCentralOrigen = 5",
            {{"p", ProyectoNorte}});
        Sql(bd.con(),
            "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdCentralOrigen, IdCentralDestino, Servicio,"
            " CantTrafico, CantTraficoIX) VALUES (1, :p, 3, 6, 7, 'IX', 9, 40)",
            {{"p", ProyectoNorte}});
    }
};

TEST_F(E1Test, CalculaPorServicioYModo)
{
    // Basic traffic includes rows with no service; mode 2 adds the IX traffic: 7 -> 14 circuits,
    // 0,5 -> 4, 32 -> 44 at 1 %.
    const InformeE1 r = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 1, 2, 0.01);
    ASSERT_EQ(r.filas.size(), 3u);
    const int origen[] = {3, 4, 5};
    const double aplicado[] = {7, 0.5, 32};
    const int e1[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.filas[i].IdCentralOrigen, origen[i]);
        EXPECT_DOUBLE_EQ(r.filas[i].CantTraficoAplic, aplicado[i]);
        EXPECT_EQ(r.filas[i].E1Aplic, e1[i]);
    }
    EXPECT_EQ(r.filas[2].E1, 1); // 2 erlangs alone: 7 circuits
    EXPECT_EQ(r.filas[2].E1ix, 2); // 30 erlangs: 42 circuits
    EXPECT_EQ(r.LineaServicio, QStringLiteral("TPBCL + IX"));

    const InformeE1 ix = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 2, 1, 0.01);
    ASSERT_EQ(ix.filas.size(), 1u);
    EXPECT_DOUBLE_EQ(ix.filas[0].CantTraficoAplic, 9); // 17 circuits
    EXPECT_EQ(ix.filas[0].E1Aplic, 1);
    EXPECT_EQ(ix.filas[0].E1ix, 2); // 40 erlangs: 53 circuits
    EXPECT_EQ(ix.LineaServicio, QStringLiteral("IX"));

    EXPECT_TRUE(CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 3, 1, 0.01).filas.empty());
    EXPECT_THROW(CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 1, 1, 1.5), ErrorUsuario);

    const QStringList t = Textos(PrepararE1(r));
    EXPECT_TRUE(t.contains(LineaProbabilidad(0.01)));
    EXPECT_TRUE(t.contains(QStringLiteral("TPBCL + IX")));
    EXPECT_TRUE(Seguidos(t, {QStringLiteral("Total"), QStringLiteral("40"), QStringLiteral("4")}));
}

TEST_F(E1Test, ServicioLeidoComoLoLeeLaCorridaYPerdidaTotal)
{
    // A "TPBCL " row of 84 erlangs is basic traffic, as the run counts it; " ix" is interconnection.
    const char* fila = "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdCentralOrigen, IdCentralDestino,"
                       " Servicio, CantTrafico) VALUES (1, :p, 3, :o, :d, :s, :t)";
    Sql(bd.con(), fila, {{"p", ProyectoNorte}, {"o", 8}, {"d", 9}, {"s", "TPBCL "}, {"t", 84.0}});
    Sql(bd.con(), fila, {{"p", ProyectoNorte}, {"o", 9}, {"d", 8}, {"s", " ix"}, {"t", 10.0}});
    Sql(bd.con(), fila, {{"p", ProyectoNorte}, {"o", 10}, {"d", 11}, {"s", "TPBC"}, {"t", 10.0}});

    // 84 E at 1 % need 100 circuits (Erlang B tables): 4 E1.
    const InformeE1 basico = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 1, 1, 0.01);
    ASSERT_EQ(basico.filas.size(), 4u);
    EXPECT_EQ(basico.filas[3].IdCentralOrigen, 8);
    EXPECT_DOUBLE_EQ(basico.filas[3].CantTraficoAplic, 84);
    EXPECT_EQ(basico.filas[3].E1Aplic, 4);

    const InformeE1 ix = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 2, 1, 0.01);
    ASSERT_EQ(ix.filas.size(), 2u);
    EXPECT_EQ(ix.filas[0].IdCentralOrigen, 6);
    EXPECT_EQ(ix.filas[1].IdCentralOrigen, 9);

    // When every call may be lost no circuit is needed, whatever the traffic: the total is 0 E1.
    for (int servicioLista : {1, 2}) {
        SCOPED_TRACE(servicioLista);
        const InformeE1 r = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, servicioLista, 4, 1.0);
        ASSERT_FALSE(r.filas.empty());
        for (const FilaE1& f : r.filas) {
            EXPECT_EQ(f.E1, 0);
            EXPECT_EQ(f.E1ix, 0);
            EXPECT_EQ(f.E1isp, 0);
            EXPECT_EQ(f.E1Aplic, 0);
        }
    }
}

// "Exportar" of the E1 report: the printed report blanks a traffic below 0.5 erlang with its
// picture, but the sheet holds every figure as the database has it, as a number with a format, so
// that a sum in the sheet gives the report's total.
TEST_F(E1Test, LaHojaExportadaGuardaCadaTrafico)
{
    Sql(bd.con(),
        "UPDATE Trafico SET CantTrafico = 0.3818 WHERE IdProyecto = :p AND IdEscenario = 3"
        " AND IdCentralOrigen = 4",
        {{"p", ProyectoNorte}});
    const InformeE1 r = CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 1, 1, 0.01);
    const QString ruta = QDir(bd.carpeta()).filePath(QStringLiteral("e1.xlsx"));
    informe::Exportar(PrepararE1(r), ruta, informe::FormatoSalida::Hoja);
    const Libro l = AbrirLibro(ruta);
    const Hoja& h = l.hojas.at(0);

    // The basic traffic of scenario 3 as stored, in the report's order (by origin central).
    std::vector<double> esperado;
    double total = 0;
    {
        Consulta q(bd.con());
        q.Add(QStringLiteral("SELECT CantTrafico FROM Trafico WHERE IdProyecto = :p AND IdEscenario = 3"
                             " AND Servicio IS NULL ORDER BY IdCentralOrigen"));
        q.Bind(QStringLiteral("p"), ProyectoNorte);
        q.Open();
        while (q.Next()) {
            esperado.push_back(q.Value(0).toDouble());
            total += q.Value(0).toDouble();
        }
    }
    ASSERT_EQ(esperado.size(), 3u);
    int fila = -1, col = -1;
    for (int f = 0; f < h.filasUsadas() && fila < 0; ++f)
        for (int c = 0; c < h.columnasUsadas(); ++c)
            if (h.celda(f, c).texto == QStringLiteral("Tráfico (Erlangs)")) {
                fila = f;
                col = c;
            }
    ASSERT_GE(col, 0);
    std::vector<double> leido;
    double suma = 0, totalHoja = -1;
    for (int f = fila + 1; f < h.filasUsadas(); ++f) {
        const Celda& celda = h.celda(f, col);
        if (celda.vacia())
            continue;
        ASSERT_EQ(celda.tipo, TipoCelda::Numero) << f;
        EXPECT_FALSE(l.formatoDe(celda.formato).formatoNumero.isEmpty()) << f;
        if (h.celda(f, 0).texto == QStringLiteral("Total")) {
            totalHoja = celda.numero;
            break;
        }
        leido.push_back(celda.numero);
        suma += celda.numero;
    }
    EXPECT_EQ(leido, esperado);
    EXPECT_NEAR(suma, total, 1e-9);
    EXPECT_NEAR(totalHoja, total, 1e-9);
}

} // namespace
} // namespace peln
