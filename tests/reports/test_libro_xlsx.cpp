// The .xlsx writer on its own: escaping, numbers, streamed and held rows,
// merges, sizes and print scale, its limits, and LibreOffice reading it.

#include "ApoyoLibro.h"
#include "data/Error.h"
#include "libro/ArchivoLibro.h"
#include "libro/EscritorXlsx.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace peln {
namespace {

using prueba::Contenido;

// Fixture for every test: each gets its own temporary directory, removed with the fixture, and
// keeps `locale` alive for the whole test.
class XlsxTest : public ::testing::Test {
protected:
    prueba::RegionalPrograma locale;
    QTemporaryDir dir;
    // Every file a test writes goes into the temporary directory, which is what lets the streaming
    // test list that directory afterwards.
    QString ruta(const QString& n) const { return dir.filePath(n); }

    // The lines LibreOffice gives for sheet `hoja` (1-based) of `xlsx` as CSV.
    QStringList ComoCsv(const QString& xlsx, int hoja)
    {
        // `salida` is local, so the CSV and its directory vanish when this returns; the text is
        // read into memory first. A failed conversion gives an empty path and so an empty list,
        // which the caller's size check then rejects.
        QTemporaryDir salida;
        const QString csv
            = prueba::ConvertirConSoffice(xlsx, prueba::FiltroCsvSoffice(hoja), QStringLiteral("csv"), salida.path());
        return csv.isEmpty() ? QStringList() : QString::fromUtf8(Contenido(csv)).split(u'\n');
    }
};

TEST_F(XlsxTest, TextosConMarcasYEspaciosVuelvenIguales)
{
    // Each string must come back exactly as written: XML markup, spaces at the ends, CR/LF and
    // tabs, characters outside the BMP, control characters, and the literal `_xHHHH_` forms that
    // OOXML uses as its own escapes.
    const std::vector<QString> textos = {
        QStringLiteral("<&>\"'"),
        QStringLiteral("a </t></is></c> b"),
        QStringLiteral("  dos espacios a cada lado  "),
        QStringLiteral("línea 1\r\nlínea 2\ttabulada"),
        QStringLiteral("\n"),
        QString::fromUtf8("ñandú € 😀"),
        QStringLiteral("]]> &amp; &#65;"),
        QStringLiteral("control \x01 y \x1f"),
        QStringLiteral("_x0041_ literal y _x_"),
    };
    Libro l;
    Hoja& h = l.agregarHoja(QStringLiteral("T"));
    for (int i = 0; i < static_cast<int>(textos.size()); ++i)
        h.poner(i, 0, Celda::DeTexto(textos[i]));
    // A lone surrogate is not text: it is written as the replacement character.
    h.poner(0, 1, Celda::DeTexto(QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")));

    // The path GuardarLibro returns is fed straight to AbrirLibro, so this reads back exactly the
    // file that was written.
    const Hoja leida = AbrirLibro(GuardarLibro(l, ruta(QStringLiteral("textos.xlsx")))).hojas.at(0);
    for (int i = 0; i < static_cast<int>(textos.size()); ++i) {
        EXPECT_EQ(leida.celda(i, 0).tipo, TipoCelda::Texto) << i;
        EXPECT_EQ(leida.celda(i, 0).texto, textos[i]) << i;
    }
    EXPECT_EQ(leida.celda(0, 1).texto, QString::fromUtf8("x\xEF\xBF\xBDy"));
}

TEST_F(XlsxTest, LosNumerosVuelvenExactos)
{
    // Exact equality needs the shortest digits that give back the same double. The set covers
    // values needing 17 digits, the largest finite and smallest denormal doubles, and
    // 9007199254740993.0, which has no exact double and becomes its nearest one before writing.
    const std::vector<double> numeros = {0.1, -0.1, 1.0 / 3, 1e20, -1e-300, 123456789012345.0, 9007199254740993.0,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -7, 0, 45366.572916666664};
    Libro l;
    Hoja& h = l.agregarHoja(QStringLiteral("N"));
    for (int i = 0; i < static_cast<int>(numeros.size()); ++i)
        h.poner(i, 0, Celda::DeNumero(numeros[i]));
    // NaN sits in column 1 of row 0; the checks below require it not to come back as a number and
    // the cell at (1, 1) to be written all the same.
    h.poner(0, 1, Celda::DeNumero(std::nan("")));
    h.poner(1, 1, Celda::DeNumero(7.25));

    const Hoja leida = AbrirLibro(GuardarLibro(l, ruta(QStringLiteral("numeros.xlsx")))).hojas.at(0);
    for (int i = 0; i < static_cast<int>(numeros.size()); ++i) {
        EXPECT_EQ(leida.celda(i, 0).tipo, TipoCelda::Numero) << i;
        EXPECT_EQ(leida.celda(i, 0).numero, numeros[i]) << i;
    }
    EXPECT_NE(leida.celda(0, 1).tipo, TipoCelda::Numero) << "a NaN is no number in a spreadsheet";
    EXPECT_EQ(leida.celda(1, 1).numero, 7.25) << "the row goes on after it";
}

TEST_F(XlsxTest, FormatosCombinacionesTamanosYEscalaVuelven)
{
    Libro l;
    Formato titulo;
    titulo.cursiva = true;
    titulo.tamFuente = 16;
    titulo.alineacion = Alineacion::Derecha;
    titulo.ajustarTexto = true;
    Formato miles;
    miles.formatoNumero = QStringLiteral("#,##0.00 \"€\"");
    // Formats are registered on the book first, and the returned ids are what the cells carry.
    const auto idTitulo = l.formato(titulo), idMiles = l.formato(miles);
    Hoja& h = l.agregarHoja(QStringLiteral("Formatos"));
    h.poner(0, 0, Celda::DeTexto(QStringLiteral("Costos"), idTitulo));
    h.poner(2, 0, Celda::DeNumero(1234.5, idMiles));
    // A date in a plain cell still shows as a date.
    h.poner(2, 1, Celda::DeFecha(QDateTime(QDate(2024, 2, 29), QTime(23, 59))));
    // A range runs from its first row and column to its last, both inclusive: here rows 0–1 and
    // columns 0–3, which is why cell (1, 3) is checked as part of it below.
    h.combinaciones.push_back({0, 0, 1, 3});
    h.anchos[0] = 30;
    h.anchos[3] = 8.3;
    h.altos[1] = 22.5;
    // Row 40 holds no cell, so the writer must emit a row just to carry this height.
    h.altos[40] = 50; // past the last cell
    h.escalaImpresion = 65;

    const Libro leido = AbrirLibro(GuardarLibro(l, ruta(QStringLiteral("formatos.xlsx"))));
    const Hoja& r = leido.hojas.at(0);
    // Equality of whole Formato values, so every field set above must survive, not only the ones
    // checked by name.
    EXPECT_EQ(leido.formatoDe(r.celda(0, 0).formato), titulo);
    EXPECT_EQ(leido.formatoDe(r.celda(2, 0).formato), miles);
    EXPECT_EQ(r.celda(2, 1).tipo, TipoCelda::Fecha);
    EXPECT_EQ(r.celda(2, 1).fecha(), QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    ASSERT_EQ(r.combinaciones.size(), 1u);
    EXPECT_EQ(r.combinaciones[0], (Rango{0, 0, 1, 3}));
    // The merged cells keep the look of the first one.
    EXPECT_TRUE(r.celda(1, 3).vacia());
    EXPECT_EQ(leido.formatoDe(r.celda(1, 3).formato), titulo);
    EXPECT_NEAR(r.anchos.at(0), 30, 0.01);
    // At 7 pixels per character, 8.3 is 58.1 px, stored as 58 px and read as about 8.286; any
    // error stays within half a pixel, 0.5/7.
    EXPECT_NEAR(r.anchos.at(3), 8.3, 0.5 / 7) << "widths go in whole pixels, 7 to a character";
    EXPECT_DOUBLE_EQ(r.altos.at(1), 22.5);
    EXPECT_DOUBLE_EQ(r.altos.at(40), 50);
    EXPECT_EQ(r.escalaImpresion, 65);
}

// Three sheets of streamed rows, far more than the writer holds in memory.
TEST_F(XlsxTest, VariasHojasEnFlujoSinArchivosTemporalesAlFinal)
{
    // Three sheets of 30000 rows each, written straight through EscritorXlsx rather than built up
    // as a Libro.
    constexpr int Filas = 30000;
    const QString archivo = ruta(QStringLiteral("flujo.xlsx"));
    {
        // `true` selects streamed rows; the next test writes the same kind of data with `false` to
        // hold rows instead.
        EscritorXlsx w(archivo, true);
        Formato f;
        f.negrita = true;
        // Id 0 is used below as the plain format; the registered bold one is given only to the
        // first row's text.
        const int negrita = w.RegistrarFormato(f);
        for (int hoja = 0; hoja < 3; ++hoja) {
            w.AgregarHoja(QStringLiteral("Hoja %1").arg(hoja + 1));
            for (int i = 0; i < Filas; ++i) {
                // Adding `hoja` makes each sheet's numbers differ, so rows ending up on the wrong
                // sheet would fail the last-row check.
                w.Escribir(i, 0, Celda::DeNumero(i * 10 + hoja), 0);
                w.Escribir(i, 1, Celda::DeTexto(QStringLiteral("fila %1").arg(i)), i == 0 ? negrita : 0);
                w.Escribir(i, 2, Celda::DeLogico(i % 2 == 1), 0);
            }
        }
        // Sheet indices are 0-based: 2 is the third sheet, read back as `hojaActiva == 2`.
        w.Activar(2);
        w.Cerrar();
    }
    // Hidden files are listed too, so any scratch file the writer used must be gone once Cerrar
    // returns.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("flujo.xlsx")});

    const Libro l = AbrirLibro(archivo);
    ASSERT_EQ(l.hojas.size(), 3u);
    EXPECT_EQ(l.hojaActiva, 2);
    for (int hoja = 0; hoja < 3; ++hoja) {
        const Hoja& h = l.hojas[hoja];
        EXPECT_EQ(h.nombre, QStringLiteral("Hoja %1").arg(hoja + 1));
        ASSERT_EQ(h.filasUsadas(), Filas);
        EXPECT_TRUE(l.formatoDe(h.celda(0, 1).formato).negrita);
        EXPECT_FALSE(l.formatoDe(h.celda(1, 1).formato).negrita);
        // For the last row, 29999 * 10 + hoja, e.g. 299991 on the second sheet.
        EXPECT_EQ(h.celda(Filas - 1, 0).numero, (Filas - 1) * 10.0 + hoja);
        EXPECT_EQ(h.celda(Filas - 1, 1).texto, QStringLiteral("fila 29999"));
        EXPECT_EQ(h.celda(Filas - 1, 2).valor(), QVariant(true));
        EXPECT_EQ(h.celda(Filas - 2, 2).valor(), QVariant(false));
    }
}

TEST_F(XlsxTest, CeldasDesordenadasDentroDeLaFilaYFilasRetenidas)
{
    // Streamed mode accepts cells of the current row in any order, and a later write to the same
    // cell replaces the earlier one; held mode also accepts rows out of order.
    const QString enFlujo = ruta(QStringLiteral("flujo.xlsx")), retenido = ruta(QStringLiteral("retenido.xlsx"));
    {
        EscritorXlsx w(enFlujo, true);
        w.AgregarHoja(QStringLiteral("F"));
        w.Escribir(0, 2, Celda::DeNumero(3), 0);
        w.Escribir(0, 0, Celda::DeNumero(1), 0);
        // Replaces the number 3 in (0, 2) with text, so the cell's type changes too.
        w.Escribir(0, 2, Celda::DeTexto(QStringLiteral("último")), 0);
        w.Escribir(1, 0, Celda::DeNumero(4), 0);
        // Starting row 1 closed row 0, so this write is refused and (0, 1) stays empty in the
        // file.
        EXPECT_THROW(w.Escribir(0, 1, Celda::DeNumero(2), 0), ErrorUsuario) << "row 0 is already on disk";
        w.Cerrar();
    }
    {
        // With `false`, row 1 can be written before row 0 and the cells still come out in order.
        EscritorXlsx w(retenido, false);
        w.AgregarHoja(QStringLiteral("R"));
        w.Escribir(1, 0, Celda::DeNumero(4), 0);
        w.Escribir(0, 1, Celda::DeNumero(2), 0);
        w.Escribir(0, 0, Celda::DeNumero(1), 0);
        w.Cerrar();
    }
    const Hoja f = AbrirLibro(enFlujo).hojas.at(0);
    EXPECT_EQ(f.celda(0, 0).valor(), QVariant(1.0));
    EXPECT_TRUE(f.celda(0, 1).vacia());
    EXPECT_EQ(f.celda(0, 2).valor(), QVariant(QStringLiteral("último")));
    EXPECT_EQ(f.celda(1, 0).valor(), QVariant(4.0));
    const Hoja r = AbrirLibro(retenido).hojas.at(0);
    EXPECT_EQ(r.celda(0, 0).valor(), QVariant(1.0));
    EXPECT_EQ(r.celda(0, 1).valor(), QVariant(2.0));
    EXPECT_EQ(r.celda(1, 0).valor(), QVariant(4.0));
}

TEST_F(XlsxTest, LimitesDeHojaYNombres)
{
    EscritorXlsx w(ruta(QStringLiteral("limites.xlsx")), true);
    EXPECT_THROW(w.Escribir(0, 0, Celda::DeNumero(1), 0), ErrorUsuario) << "no sheet yet";
    w.AgregarHoja(QStringLiteral("Datos"));
    // Each name is refused: "datos" differs from "Datos" only in case, the name is empty, it
    // starts and ends with an apostrophe, it holds a colon, or it is 33 characters, past the 31
    // allowed.
    for (const char* nombre : {"datos", "", "'citada'", "a:b", "treinta y dos caracteres de largo"})
        EXPECT_THROW(w.AgregarHoja(QString::fromLatin1(nombre)), ErrorUsuario) << nombre;
    // The sheet grid is 1048576 rows by 16384 columns, so 1048575 and 16383 are the last 0-based
    // indices; one past either is refused.
    EXPECT_THROW(w.Escribir(1048576, 0, Celda::DeNumero(1), 0), ErrorUsuario);
    EXPECT_THROW(w.Escribir(0, 16384, Celda::DeNumero(1), 0), ErrorUsuario);
    EXPECT_THROW(w.Escribir(0, 0, Celda::DeNumero(1), 99), ErrorUsuario) << "a format never registered";
    // The very last cell, holding 32767 characters, the most a cell's text may have; it must be
    // accepted.
    w.Escribir(1048575, 16383, Celda::DeTexto(QString(32767, u'x')), 0);
    w.Combinar({2, 0, 3, 1}, 0);
    // Cell (3, 1) already belongs to the first merge, so the second one overlaps it.
    EXPECT_THROW(w.Combinar({3, 1, 4, 4}, 0), ErrorUsuario) << "merges may not overlap";
    w.Cerrar();
    const Hoja h = AbrirLibro(ruta(QStringLiteral("limites.xlsx"))).hojas.at(0);
    EXPECT_EQ(h.celda(1048575, 16383).texto.size(), 32767);
}

TEST_F(XlsxTest, LibreOfficeLeeControlesEspaciosYErrores)
{
    // These checks run only where the soffice program is installed.
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    Libro l;
    Hoja& h = l.agregarHoja(QStringLiteral("Control"));
    h.poner(0, 0, Celda::DeTexto(QStringLiteral("<&>'") + QChar(0x01) + QStringLiteral("fin")));
    h.poner(1, 0, Celda::DeTexto(QStringLiteral("_x0041_ literal")));
    h.poner(2, 0, Celda::DeNumero(std::nan("")));
    h.poner(3, 0, Celda::DeTexto(QStringLiteral("  con espacios  ")));
    const QStringList lineas = ComoCsv(GuardarLibro(l, ruta(QStringLiteral("control.xlsx"))), 1);
    // Sheet 1 is the first sheet; at least four lines are needed, one for each cell written in
    // column 0.
    ASSERT_GE(lineas.size(), 4);
    EXPECT_EQ(lineas[0].trimmed(), QStringLiteral("<&>'") + QChar(0x01) + QStringLiteral("fin"));
    EXPECT_EQ(lineas[1].trimmed(), QStringLiteral("_x0041_ literal"));
    // NaN reaches LibreOffice as the #NUM! error rather than as an empty cell or a number.
    EXPECT_EQ(lineas[2].trimmed(), QStringLiteral("#NUM!"));
    // Only the carriage return is removed, not the other whitespace, so the spaces at both ends
    // are part of the comparison.
    EXPECT_EQ(QString(lineas[3]).remove(u'\r'), QStringLiteral("  con espacios  ")) << "spaces at the ends are kept";
}

// LibreOffice opens the file and saves it again with its own writer: what it
// kept is what it understood.
TEST_F(XlsxTest, LibreOfficeEntiendeCombinacionesAnchosYHojaActiva)
{
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    Libro l;
    Formato negrita;
    negrita.negrita = true;
    negrita.alineacion = Alineacion::Centro;
    const auto idNegrita = l.formato(negrita);
    l.agregarHoja(QStringLiteral("Primera")).poner(0, 0, Celda::DeNumero(1));
    // Quotes and an ampersand in the sheet name must be escaped in the workbook XML and still be
    // read correctly.
    Hoja& h = l.agregarHoja(QStringLiteral("Informe \"anual\" & más"));
    h.poner(0, 0, Celda::DeTexto(QStringLiteral("Título"), idNegrita));
    h.combinaciones.push_back({0, 0, 0, 2});
    h.poner(1, 0, Celda::DeNumero(10));
    h.poner(1, 2, Celda::DeNumero(30));
    h.anchos[0] = 25;
    h.anchos[2] = 5;
    h.altos[0] = 28;
    // The active sheet is 0-based, so 1 is "Informe", not "Primera".
    l.hojaActiva = 1;
    const QString escrito = GuardarLibro(l, ruta(QStringLiteral("lo.xlsx")));

    QTemporaryDir salida;
    const QString copia
        = prueba::ConvertirConSoffice(escrito, QStringLiteral("xlsx"), QStringLiteral("xlsx"), salida.path());
    ASSERT_FALSE(copia.isEmpty());
    const Libro r = AbrirLibro(copia);
    ASSERT_EQ(r.hojas.size(), 2u);
    EXPECT_EQ(r.hojas[1].nombre, QStringLiteral("Informe \"anual\" & más"));
    EXPECT_EQ(r.hojaActiva, 1);
    const Hoja& rh = r.hojas[1];
    EXPECT_EQ(rh.combinaciones, (std::vector<Rango>{{0, 0, 0, 2}}));
    EXPECT_EQ(rh.celda(0, 0).texto, QStringLiteral("Título"));
    EXPECT_TRUE(r.formatoDe(rh.celda(0, 0).formato).negrita);
    EXPECT_EQ(r.formatoDe(rh.celda(0, 0).formato).alineacion, Alineacion::Centro);
    EXPECT_EQ(rh.celda(1, 2).valor(), QVariant(30.0));
    // The tolerances are wider than in the round trip without LibreOffice, because LibreOffice
    // saves sizes in its own rounding.
    EXPECT_NEAR(rh.anchos.at(0), 25, 0.2);
    EXPECT_NEAR(rh.anchos.at(2), 5, 0.2);
    EXPECT_NEAR(rh.altos.at(0), 28, 0.1);
}

} // namespace
} // namespace peln
