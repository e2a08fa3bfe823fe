// Numbers and dates as the program shows them, in its one regional setting: grouping,
// the column's decimals, d/mmm/yyyy dates; and the dates a user may type.

#include "BaseDatosPrueba.h"
#include "RegionalPrograma.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/ModeloDataSet.h"
#include "data/Regional.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::RegionalPrograma;

namespace {

// TextoCifra groups thousands with dots and separates decimals with a comma. With -1 decimals it
// prints as many as the value needs (12.3456789 gives 12,345679) and none for whole numbers.
TEST(TextosRegionales, CifrasConAgrupacionYLosDecimalesDeLaColumna)
{
    RegionalPrograma regional;
    const struct {
        double valor;
        int decimales;
        const char* texto;
    } casos[] = {
        {36507524409.0, 2, "36.507.524.409,00"},
        {36507524409.0, -1, "36.507.524.409"},
        {6049202394.67, 2, "6.049.202.394,67"},
        {6049202394.67, -1, "6.049.202.394,67"},
        {0.4, -1, "0,4"},
        {0.4, 2, "0,40"},
        {-1234.5, 2, "-1.234,50"},
        {-0.001, 2, "0,00"},
        {999.995, 2, "1.000,00"},
        {1234567.125, 0, "1.234.567"},
        {12.3456789, -1, "12,345679"},
        {100.0, -1, "100"},
        {0.0, -1, "0"},
    };
    // At two decimals, -0.001 prints 0,00 with no minus sign, and 999.995 carries into a new group
    // as 1.000,00.
    for (const auto& c : casos)
        EXPECT_EQ(TextoCifra(c.valor, c.decimales), QString::fromUtf8(c.texto)) << c.valor << " " << c.decimales;
}

// What a grid shows of a stored number, by the column's type and decimals: never an
// exponent, money with its stored decimals (a price of 0,125 is not 0,13).
TEST(TextosRegionales, LaGrillaMuestraCadaCifraConLosDecimalesDeSuColumna)
{
    RegionalPrograma regional;
    // Reals get no exponent: 1e15 is grouped in full, 1.23456789012346e19 shows its 15 significant
    // digits padded with zeros, and 1e-5 is written out as 0,00001.
    DefinicionCampo real{QStringLiteral("Escala"), Tipo::Real};
    // Money shown with -1 decimals keeps between two and four stored decimals, so 12.5 gives 12,50
    // and 0.125 stays 0,125. Told to show two, 0.125 gives 0,13.
    DefinicionCampo dinero{QStringLiteral("Precio"), Tipo::Moneda};
    const struct {
        const DefinicionCampo* campo;
        QVariant valor;
        int decimales;
        const char* texto;
    } casos[] = {
        {&dinero, 0.125, -1, "0,125"},
        {&dinero, 0.1234, -1, "0,1234"},
        {&dinero, 12.5, -1, "12,50"},
        {&dinero, 1234567.0, -1, "1.234.567,00"},
        {&dinero, QStringLiteral("0.1250"), -1, "0,125"}, // as a NUMERIC column reads
        {&dinero, 0.125, 2, "0,13"}, // a column told to show two
        {&real, 1e15, -1, "1.000.000.000.000.000"},
        {&real, 1.23456789012346e19, -1, "12.345.678.901.234.600.000"},
        {&real, 1e-5, -1, "0,00001"},
        {&real, -2.5e-3, -1, "-0,0025"},
        {&real, 0.4, 3, "0,400"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoPantalla(*c.campo, c.valor, c.decimales), QString::fromUtf8(c.texto))
            << c.valor.toString().toStdString() << " " << c.decimales;
}

TEST(TextosRegionales, FechasEnUnSoloFormatoYLasQueSeEscriben)
{
    RegionalPrograma regional;
    // Dates are a day without zero padding, a lower-case three-letter Spanish month and a
    // four-digit year, and an invalid date gives empty text. The time is added as zero-padded
    // hh:mm:ss.
    EXPECT_EQ(TextoFecha(QDate(2026, 12, 15)), QStringLiteral("15/dic/2026"));
    EXPECT_EQ(TextoFecha(QDate(2024, 6, 3)), QStringLiteral("3/jun/2024"));
    EXPECT_EQ(TextoFecha(QDate(2026, 1, 1)), QStringLiteral("1/ene/2026"));
    EXPECT_EQ(TextoFecha(QDate()), QString());
    EXPECT_EQ(TextoFechaHora(QDateTime(QDate(2026, 12, 15), QTime(8, 5, 9))), QStringLiteral("15/dic/2026 08:05:09"));

    const struct {
        const char* texto;
        QDate fecha;
    } casos[] = {
        {"15/12/2026", QDate(2026, 12, 15)},
        {"15/dic/2026", QDate(2026, 12, 15)},
        {"15/Dic/2026", QDate(2026, 12, 15)},
        {"15-diciembre-2026", QDate(2026, 12, 15)},
        {" 3/6/2024 ", QDate(2024, 6, 3)},
        {"03.06.24", QDate(2024, 6, 3)},
        {"31/12/99", QDate(1999, 12, 31)},
        {"1/ene/2026", QDate(2026, 1, 1)},
        {"31/02/2026", QDate()},
        {"15122026", QDate()},
        {"15/13/2026", QDate()},
        {"15/xyz/2026", QDate()},
        {"", QDate()},
        {"mañana", QDate()},
    };
    // LeerFecha takes numeric or named months in any case, including full names, with / - or .
    // separators, surrounding spaces and two-digit years (24 as 2024, 99 as 1999). Impossible
    // days, month 13, unknown names, digits without separators and empty text give an invalid
    // QDate.
    for (const auto& c : casos)
        EXPECT_EQ(LeerFecha(QString::fromUtf8(c.texto)), c.fecha) << c.texto;
    // What is shown reads back as the same day, every month of the year.
    for (int m = 1; m <= 12; ++m) {
        // Day 28 exists in every month, so only the month text decides whether each date reads
        // back.
        const QDate f(2025, m, 28);
        EXPECT_EQ(LeerFecha(TextoFecha(f)), f) << TextoFecha(f).toStdString();
    }
}

class GrillaTextos : public ::testing::Test {
protected:
    // Members are built in declaration order, so regional exists first and bd exists before con is
    // bound to its connection.
    RegionalPrograma regional;
    BaseDatosPrueba bd;
    Conexion& con = bd.con();

    // The grid's text of a row's column, found by the column's field name.
    static QString texto(const ModeloDataSet& m, int fila, const QString& campo)
    {
        // The dataset's field index is mapped to the model's column rather than used as the column
        // number.
        const int col = m.ColumnaDeCampo(m.dataSet()->IndiceCampo(campo));
        return m.data(m.index(fila, col), Qt::DisplayRole).toString();
    }
};

TEST_F(GrillaTextos, DineroRealesYFechasComoLosLeeElAnalista)
{
    // Emptied first, so the inserted row is the only one the grid shows.
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM InfoCADistr"));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO InfoCADistr (idComponente, idSubcomponente, idLineaInsumo, CostoconIX, CostosinIX) "
                       "VALUES ('C1', 'S1', 'L1', :con, :sin)"),
        {{QStringLiteral("con"), 6049202394.67}, {QStringLiteral("sin"), 0}});
    DataSet costos(con, QStringLiteral("InfoCADistr"));
    costos.SetSQL(QStringLiteral("SELECT * FROM InfoCADistr"));
    ModeloDataSet mc(&costos);
    costos.Open();
    ASSERT_EQ(mc.rowCount(), 1);
    EXPECT_EQ(texto(mc, 0, "CostoconIX"), QStringLiteral("6.049.202.394,67"));
    EXPECT_EQ(texto(mc, 0, "CostosinIX"), QStringLiteral("0,00"));
    // The edit role returns the number itself, not the grouped text.
    EXPECT_EQ(mc.data(mc.index(0, mc.ColumnaDeCampo(costos.IndiceCampo("CostoconIX"))), Qt::EditRole).toDouble(),
        6049202394.67)
        << "edited as the number it is";

    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM InfoCXDistr"));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO InfoCXDistr (Variable, SB, SA, SBSA) VALUES ('Tráfico minutos año', :sb, :sa, "
                       ":t)"),
        {{QStringLiteral("sb"), 36507524409.0}, {QStringLiteral("sa"), 0.4}, {QStringLiteral("t"), QVariant()}});
    DataSet demanda(con, QStringLiteral("InfoCXDistr"));
    demanda.SetSQL(QStringLiteral("SELECT * FROM InfoCXDistr"));
    ModeloDataSet md(&demanda);
    // Set before Open under the name "sa", this makes column SA show two decimals, while SB, with
    // no setting, shows none.
    md.FijarDecimales(QStringLiteral("sa"), 2);
    demanda.Open();
    ASSERT_EQ(md.rowCount(), 1);
    EXPECT_EQ(texto(md, 0, "SB"), QStringLiteral("36.507.524.409"));
    EXPECT_EQ(texto(md, 0, "SA"), QStringLiteral("0,40")) << "the column's own decimals";
    EXPECT_EQ(texto(md, 0, "SBSA"), QString()) << "a null shows nothing";

    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO Versiones (Nombre, VigenciaDesde, VigenciaHasta) VALUES ('V', :d, :h)"),
        {{QStringLiteral("d"), QDate(2026, 12, 15)}, {QStringLiteral("h"), QDate(2024, 6, 3)}});
    DataSet versiones(con, QStringLiteral("Versiones"));
    versiones.SetSQL(QStringLiteral("SELECT * FROM Versiones"));
    ModeloDataSet mv(&versiones);
    versiones.Open();
    ASSERT_EQ(mv.rowCount(), 1);
    // Date columns in the grid show the same d/mmm/yyyy text as TextoFecha.
    EXPECT_EQ(texto(mv, 0, "VigenciaDesde"), QStringLiteral("15/dic/2026"));
    EXPECT_EQ(texto(mv, 0, "VigenciaHasta"), QStringLiteral("3/jun/2024"));
}

} // namespace
