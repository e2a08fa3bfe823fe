// "Análisis de Proyecto": the sheet cell by cell over a small project (two cost lines of
// one item, a subcomponent costing 0, an item only another scenario uses, another project
// with the same scenario number), read back from the written file and opened by LibreOffice.

#include "ApoyoLibro.h"
#include "BaseDatosPrueba.h"
#include "libro/ArchivoLibro.h"
#include "reports/analisis/Analisis.h"
#include "test_listas_fixtura.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Sql;

class AnalisisTest : public prueba::FixturaListas {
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
                          " VALUES (1, :p, :e, 1, '11001', :c, :s, 'X', :ce, 1, 1, :i, 100, :q, 1, :t, 0.8)";
        struct Linea {
            int p, e;
            const char *c, *s;
            int central;
            const char* item;
            double q, t;
        };
        const Linea lineas[] = {{ProyectoNorte, 3, "01", "01", 4, "CAB-100", 5, 120},
            {ProyectoNorte, 3, "01", "01", 4, "DUC-1", 10, 300}, {ProyectoNorte, 3, "01", "01", 5, "DUC-1", 2, 60},
            {ProyectoNorte, 3, "01", "02", 4, "DUC-2", 3, 0}, {ProyectoNorte, 4, "02", "01", 4, "EQ-1", 1, 500},
            {5, 3, "01", "01", 4, "CAB-100", 50, 7777}};
        for (const Linea& l : lineas)
            Sql(bd.con(), ins,
                {{"p", l.p}, {"e", l.e}, {"c", l.c}, {"s", l.s}, {"ce", l.central}, {"i", l.item}, {"q", l.q},
                    {"t", l.t}});
    }
};

QVariant V(const Hoja& h, int fila, int col)
{
    return h.celda(fila, col).valor();
}

TEST_F(AnalisisTest, HojaCeldaPorCelda)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(NombreArchivoAnalisis(ProyectoNorte));
    EXPECT_TRUE(archivo.endsWith(QStringLiteral("Análisis Proyecto 32768.xlsx")));
    const Libro escrito = GenerarLibroAnalisis(bd.con(), ProyectoNorte, 3);
    GuardarLibro(escrito, archivo);
    const Libro libro = AbrirLibro(archivo);
    ASSERT_EQ(libro.hojas.size(), 1u);
    const Hoja& h = libro.hojas[0];
    EXPECT_EQ(h.nombre, QStringLiteral("NumberFormats"));

    EXPECT_EQ(V(h, 0, 0).toString(), QStringLiteral("MODELO DARV V2.0"));
    EXPECT_EQ(V(h, 1, 0).toString(), QStringLiteral("Análisis de Proyecto"));
    EXPECT_EQ(V(h, 2, 1).toString(), QStringLiteral("Proyecto Norte (32768)"));
    EXPECT_EQ(V(h, 2, 3).toString(), QStringLiteral("Escenario Tres (3)"));
    EXPECT_EQ(V(h, 2, 5).toString(), QStringLiteral("Version Base (1)"));
    EXPECT_EQ(V(h, 4, 4).toString(), QStringLiteral("Escenario Tres"));
    EXPECT_EQ(V(h, 5, 6).toString(), QStringLiteral("Porcentaje %"));

    // Rows from 7 (index 6): C label or total text, D item, E quantity, F cost, G share.
    struct Fila {
        int fila;
        const char *c, *d;
        double e, f, g; // -1: empty
    };
    const Fila filas[] = {{6, "Cable primario", "CAB-100", 5, 120, 25}, {7, "Total Cable primario", "", -1, 120, 25},
        {8, "Ductos", "DUC-1", 12, 360, 75}, {9, "Total Ductos", "", -1, 360, 75}, {10, "", "", -1, 480, 100},
        {11, "Ductos", "DUC-2", 3, 0, 0}, {12, "Total Ductos", "", -1, 0, 0}, {13, "", "", -1, 0, 100},
        {14, "Equipos de conmutación", "EQ-1", 0, 0, 0}, {15, "Total Equipos de conmutación", "", -1, 0, 0},
        {16, "", "", -1, 0, 100}};
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.fila);
        if (*f.c) {
            EXPECT_EQ(V(h, f.fila, 2).toString(), QString::fromUtf8(f.c));
        }
        EXPECT_EQ(V(h, f.fila, 3).toString(), QString::fromUtf8(f.d));
        if (f.e >= 0) {
            EXPECT_DOUBLE_EQ(V(h, f.fila, 4).toDouble(), f.e);
        }
        EXPECT_DOUBLE_EQ(V(h, f.fila, 5).toDouble(), f.f);
        EXPECT_DOUBLE_EQ(V(h, f.fila, 6).toDouble(), f.g);
    }
    EXPECT_EQ(V(h, 10, 1).toString(), QStringLiteral("Total Sub Red Primaria"));
    EXPECT_EQ(V(h, 13, 1).toString(), QStringLiteral("Total Sub Red Secundaria"));
    EXPECT_EQ(V(h, 6, 0).toString(), QStringLiteral("Planta Externa"));
    EXPECT_EQ(V(h, 14, 0).toString(), QStringLiteral("Conmutación"));
    EXPECT_TRUE(V(h, 17, 0).isNull() || V(h, 17, 0).toString().isEmpty());

    const auto combinada = [&h](int f1, int c1, int f2, int c2) {
        const Rango r{f1, c1, f2, c2};
        return std::find(h.combinaciones.begin(), h.combinaciones.end(), r) != h.combinaciones.end();
    };
    EXPECT_TRUE(combinada(0, 0, 0, 10));
    EXPECT_TRUE(combinada(4, 4, 4, 6));
    EXPECT_TRUE(combinada(6, 1, 9, 1)); // subcomponent over its items and line totals
    EXPECT_TRUE(combinada(6, 0, 13, 0)); // component over everything, subcomponent totals included
    EXPECT_TRUE(combinada(10, 1, 10, 4));
    EXPECT_TRUE(combinada(7, 2, 7, 3));

    // Colours, borders and formats survive in the written workbook.
    const Formato& item = escrito.formatoDe(escrito.hojas[0].celda(6, 4).formato);
    EXPECT_EQ(item.relleno, Formato::Rgb(128, 255, 255));
    EXPECT_EQ(item.formatoNumero, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(escrito.formatoDe(escrito.hojas[0].celda(6, 0).formato).bordes);

    if (prueba::HaySoffice()) {
        const QString csv = prueba::ConvertirConSoffice(archivo, prueba::FiltroCsvSoffice(1), "csv", dir.path());
        ASSERT_FALSE(csv.isEmpty());
        const QString texto = QString::fromUtf8(prueba::Contenido(csv));
        EXPECT_TRUE(texto.contains(QStringLiteral("MODELO DARV V2.0")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Total Sub Red Primaria")));
    }
}

// The sum of the subcomponent total rows ("Total Sub ..." in B, the cost in F): the workbook's investment.
double InversionDelLibro(const Hoja& h)
{
    double t = 0;
    for (int f = 0; f < h.filasUsadas(); ++f)
        if (V(h, f, 1).toString().startsWith(QStringLiteral("Total Sub ")))
            t += V(h, f, 5).toDouble();
    return t;
}

TEST_F(AnalisisTest, LineasSinCentralCuentanEnLaInversion)
{
    // Billing and management-system lines carry no central (and here no origin either); one of them
    // shares its item with a line of a central.
    Sql(bd.con(),
        "INSERT INTO Items (idItem, Nombre, idMedida, idLineaInsumo, UsaEscalas) VALUES"
        " ('SIS-FAC', 'Sistema de facturación', 4, 'L3', 0)");
    Sql(bd.con(),
        "INSERT INTO Subcomponentes (IdComponente, IdSubComponente, Nombre) VALUES ('02', '34', 'Facturación')");
    const char* ins = "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad,"
                      " idComponente, idSubcomponente, idOrigen, idCentral, idItem, Cantidad, CostoUnit, CostoTotal)"
                      " VALUES (1, :p, 3, 1, '11001', :c, :s, :o, :ce, :i, 1, :t, :t)";
    struct Linea {
        const char *c, *s, *origen;
        QVariant central;
        const char* item;
        double t;
    };
    const Linea lineas[]
        = {{"02", "34", nullptr, QVariant(), "SIS-FAC", 2000}, {"02", "34", "X", QVariant(), "SIS-FAC", 400},
            {"02", "34", "X", 7, "SIS-FAC", 50}, {"01", "01", "X", QVariant(), "CAB-100", 1000}};
    for (const Linea& l : lineas)
        Sql(bd.con(), ins,
            {{"p", ProyectoNorte}, {"c", l.c}, {"s", l.s}, {"o", l.origen ? QVariant(l.origen) : QVariant()},
                {"ce", l.central}, {"i", l.item}, {"t", l.t}});

    const double lineasEscenario = Consulta::Valor(bd.con(),
        "SELECT SUM(CostoTotal) FROM InfoINSUMOS WHERE IdProyecto = :p AND IdEscenario = 3",
        {{"p", ProyectoNorte}}).toDouble();
    // 480 of the fixture and the four lines above.
    ASSERT_DOUBLE_EQ(lineasEscenario, 480 + 2000 + 400 + 50 + 1000);
    const Libro libro = GenerarLibroAnalisis(bd.con(), ProyectoNorte, 3);
    ASSERT_EQ(libro.hojas.size(), 1u);
    const Hoja& h = libro.hojas[0];
    EXPECT_DOUBLE_EQ(InversionDelLibro(h), lineasEscenario);
    // The billing item's row holds its three lines, with and without a central.
    bool visto = false;
    for (int f = 6; f < h.filasUsadas(); ++f)
        if (V(h, f, 3).toString() == QStringLiteral("SIS-FAC")) {
            EXPECT_DOUBLE_EQ(V(h, f, 5).toDouble(), 2450);
            visto = true;
        }
    EXPECT_TRUE(visto);
}

TEST_F(AnalisisTest, EscenarioSinLineasDaUnaHojaVacia)
{
    const Libro libro = GenerarLibroAnalisis(bd.con(), ProyectoNorte, 99);
    ASSERT_EQ(libro.hojas.size(), 1u);
    EXPECT_EQ(libro.hojas[0].filasUsadas(), 0);
}

} // namespace
} // namespace peln
