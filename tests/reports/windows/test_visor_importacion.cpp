// One workbook file on disk, opened in the viewer and read by the import: every
// cell shows in the viewer as the import takes it, dates of every kind included.

#include "../../import/LibroPrueba.h"
#include "../ApoyoLibro.h"
#include "RegionalPrograma.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "import/FuenteFilas.h"
#include "libro/ArchivoLibro.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace peln {
namespace {

using namespace importar;

// Serial 45000 is 15 March 2023; 45000.5 the same day at noon.
TEST(VisorEImportacion, CadaCeldaSeVeComoLaImportacionLaToma)
{
    prueba::RegionalPrograma regional;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("casos.xlsx"));
    // Column by column: built-in date formats 14, 15, 16, 17, 22 and 30, the program's own
    // d/mmm/yyyy, a number, a shared and an inline string, an empty cell, a text, and a number
    // cell and a truth cell that hold neither (kept as their text in both).
    QByteArray cabecera = R"(<row r="1">)";
    const char* nombres[] = {"F14", "F15", "F16", "F17", "F22", "F30", "PROPIA", "NUMERO", "COMPARTIDO", "ENLINEA",
        "VACIA", "ULTIMA", "MALO", "LOGICO"};
    for (const char* n : nombres)
        cabecera += QByteArray(R"(<c t="inlineStr"><is><t>)") + n + "</t></is></c>";
    cabecera += "</row>";
    const QByteArray datos
        = R"(<row r="2"><c r="A2" s="1"><v>45000</v></c><c r="B2" s="2"><v>45000</v></c>)"
          R"(<c r="C2" s="3"><v>45000</v></c><c r="D2" s="4"><v>45000</v></c>)"
          R"(<c r="E2" s="5"><v>45000.5</v></c><c r="F2" s="6"><v>45000</v></c>)"
          R"(<c r="G2" s="7"><v>45000</v></c><c r="H2"><v>1234.5</v></c>)"
          R"(<c r="I2" t="s"><v>1</v></c><c r="J2" t="inlineStr"><is><t>Cusco</t></is></c>)"
          R"(<c r="L2" t="s"><v>0</v></c><c r="M2"><v>1,5e400</v></c><c r="N2" t="b"><v>si</v></c></row>)";
    auto partes = prueba::LibroDeUnaHoja(prueba::Hoja(cabecera + datos));
    partes["xl/_rels/workbook.xml.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
          R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
          R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
    partes["xl/styles.xml"]
        = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="d/mmm/yyyy"/></numFmts><cellXfs count="8">)"
          R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="15"/><xf numFmtId="16"/><xf numFmtId="17"/><xf numFmtId="22"/><xf numFmtId="30"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
    partes["xl/sharedStrings.xml"] = "<sst><si><t>fin</t></si><si><t>Lima</t></si></sst>";
    prueba::EscribirZip(ruta, partes);

    // The regional setting's date, with its own month abbreviation.
    const QString marzo = Regional::Actual().mesesCortos.at(2);
    ASSERT_TRUE(marzo.startsWith(QStringLiteral("mar"))) << marzo.toStdString();
    const QString dia = QStringLiteral("15/%1/2023").arg(marzo);
    const QStringList esperado = {dia, dia, dia, dia, dia + QStringLiteral(" 12:00:00"), dia, dia,
        QStringLiteral("1234,5"), QStringLiteral("Lima"), QStringLiteral("Cusco"), QString(), QStringLiteral("fin"),
        QStringLiteral("1,5e400"), QStringLiteral("si")};

    TfrmXlsViewer visor;
    visor.AbrirArchivoXls(ruta);
    QStringList enVisor;
    for (int c = 0; c < esperado.size(); ++c)
        enVisor << visor.Data->model()->index(1, c).data().toString();

    OpcionesLectura o;
    o.tipo = TipoFuente::Xlsx;
    o.separadorDecimal = Regional::Actual().decimal;
    auto importacion = AbrirFuente(ruta, o);
    EXPECT_EQ(importacion->columnas().size(), esperado.size());
    QStringList importada;
    ASSERT_TRUE(importacion->Siguiente(importada));
    EXPECT_TRUE(importacion->rechazo().isEmpty()) << importacion->rechazo().toStdString();

    EXPECT_EQ(enVisor, esperado);
    EXPECT_EQ(importada, esperado);
}

// A spreadsheet's "Unicode text" (UTF-16 with its mark, either byte order) reads the same in the
// viewer and in the import, accents included.
TEST(VisorEImportacion, ElTextoUnicodeSeLeeIgualEnAmbos)
{
    QTemporaryDir dir;
    for (const auto codificacion : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        SCOPED_TRACE(int(codificacion));
        const QString ruta = dir.filePath(QStringLiteral("unicode%1.txt").arg(int(codificacion)));
        QStringEncoder a(codificacion, QStringEncoder::Flag::WriteBom);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.encode(QStringLiteral("Nombre\tAño\r\nPeñalolén\tÑuñoa\r\n")));
        f.close();

        const Libro libro = LeerTexto(ruta, u'\t');
        EXPECT_EQ(libro.hojas[0].celda(0, 1).texto, QStringLiteral("Año"));
        EXPECT_EQ(libro.hojas[0].celda(1, 0).texto, QStringLiteral("Peñalolén"));

        OpcionesLectura o;
        o.tipo = TipoFuente::Texto;
        o.separador = u'\t';
        auto importacion = AbrirFuente(ruta, o);
        EXPECT_EQ(importacion->columnas(), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Año")}));
        QStringList fila;
        ASSERT_TRUE(importacion->Siguiente(fila));
        EXPECT_EQ(fila, (QStringList{QStringLiteral("Peñalolén"), QStringLiteral("Ñuñoa")}));
    }
}

// One line rule for the viewer and the import: CR LF, LF or CR alone ends a line, and
// inside quotes a line end is part of the value. "Guardar Como..." writes the rows back
// with the file's first line end.
TEST(VisorEImportacion, UnaSolaReglaDeFinDeLineaEnAmbos)
{
    prueba::RegionalPrograma regional;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        std::vector<QStringList> filas;
        QByteArray guardado;
    };
    const Caso casos[] = {
        {"solo CR",
            "Nombre;Valor\rA\xC3\xB1o;1\rPe\xC3\xB1"
            "a;2\r",
            {{"Nombre", "Valor"}, {QString::fromUtf8("Año"), "1"}, {QString::fromUtf8("Peña"), "2"}},
            "Nombre;Valor\rA\xC3\xB1o;1\rPe\xC3\xB1"
            "a;2\r"},
        {"mezclados", "Nombre;Valor\r\nuno;1\rdos;2\ntres;3",
            {{"Nombre", "Valor"}, {"uno", "1"}, {"dos", "2"}, {"tres", "3"}},
            "Nombre;Valor\r\nuno;1\r\ndos;2\r\ntres;3\r\n"},
        {"entre comillas", "Nombre;Valor\r\"l\xC3\xADnea\runo\";1\r\"otra\r\nm\xC3\xA1s\";2\r",
            {{"Nombre", "Valor"}, {QString::fromUtf8("línea\runo"), "1"}, {QString::fromUtf8("otra\r\nmás"), "2"}},
            "Nombre;Valor\r\"l\xC3\xADnea\runo\";1\r\"otra\r\nm\xC3\xA1s\";2\r"},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("fines.csv"));
        prueba::Escribir(ruta, c.bytes);

        TfrmXlsViewer visor;
        visor.AbrirArchivoXls(ruta);
        const QAbstractItemModel* m = visor.Data->model();
        std::vector<QStringList> enVisor;
        for (int f = 0; f < int(c.filas.size()) + 1; ++f) {
            QStringList fila;
            for (int k = 0; k < 2; ++k)
                fila << m->index(f, k).data().toString();
            if (fila != QStringList{QString(), QString()})
                enVisor.push_back(fila);
        }
        EXPECT_EQ(enVisor, c.filas);
        const QString copia = visor.GuardarComo(dir.filePath(QStringLiteral("copia.csv")));
        EXPECT_EQ(prueba::Contenido(copia), c.guardado);

        OpcionesLectura o;
        o.tipo = TipoFuente::Texto;
        o.separador = u';';
        auto importacion = AbrirFuente(ruta, o);
        std::vector<QStringList> importadas{importacion->columnas()};
        QStringList fila;
        while (importacion->Siguiente(fila)) {
            EXPECT_TRUE(importacion->rechazo().isEmpty()) << importacion->rechazo().toStdString();
            importadas.push_back(fila);
        }
        EXPECT_EQ(importadas, c.filas);
    }
}

// A UTF-8 file with one line in the Windows code page: the viewer does not show every
// other line garbled in that code page; it says which line is not UTF-8.
TEST(VisorEImportacion, UnaLineaDeOtraCodificacionSeNombraEnElVisor)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("mezcla.txt"));
    prueba::Escribir(ruta,
        "Nombre\tA\xC3\xB1o\nPe\xC3\xB1"
        "a\t1\nPe\xF1"
        "a\t2\nNu\xC3\xB1oa\t3\n");
    try {
        LeerTexto(ruta, u'\t');
        ADD_FAILURE() << "se abrió";
    } catch (const ErrorUsuario& e) {
        EXPECT_EQ(e.texto(),
            QStringLiteral("No se pudo leer el archivo \"%1\": la línea 3 no es texto UTF-8 válido, "
                           "como lo es el resto del archivo.")
                .arg(ruta));
    }
}

// A file of the Windows code page reads the same in the viewer, which tells its encoding
// by its bytes, and in the import with Windows-1252 chosen: the characters that code page
// adds to Latin-1 included.
TEST(VisorEImportacion, ElTextoDeWindows1252SeLeeIgualEnAmbos)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("ventanas.txt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Nombre\tA\xF1o\r\n\x93Pe\xF1\x61lol\xE9n\x94\t5 \x80 \x96 \xD1u\xF1oa\r\n");
    f.close();
    const QStringList esperado = {QString::fromUtf8("“Peñalolén”"), QString::fromUtf8("5 € – Ñuñoa")};

    const Libro libro = LeerTexto(ruta, u'\t');
    EXPECT_EQ(libro.hojas[0].celda(0, 1).texto, QStringLiteral("Año"));
    EXPECT_EQ((QStringList{libro.hojas[0].celda(1, 0).texto, libro.hojas[0].celda(1, 1).texto}), esperado);

    OpcionesLectura o;
    o.tipo = TipoFuente::Texto;
    o.separador = u'\t';
    o.codificacion = Codificacion::Windows1252;
    auto importacion = AbrirFuente(ruta, o);
    EXPECT_EQ(importacion->columnas(), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Año")}));
    QStringList fila;
    ASSERT_TRUE(importacion->Siguiente(fila));
    EXPECT_EQ(fila, esperado);
}

// An .xls saved by a spreadsheet program: a formula whose result is a date shows the date
// its cell's format says, as a date typed in would, not its serial number; a text result
// longer than one record shows whole. The import takes both the same way.
TEST(VisorEImportacion, ElResultadoDeUnaFormulaXlsSeVeComoSuCelda)
{
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    prueba::RegionalPrograma regional;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("formulas.xlsx"));
    auto partes = prueba::LibroDeUnaHoja(prueba::Hoja(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>TEXTO</t></is></c><c r="B1" t="inlineStr"><is><t>FECHA</t></is></c></row>)"
        + prueba::FilaFormulasLargaYFecha(2)));
    prueba::CompletarParaOtrosProgramas(partes);
    prueba::EscribirZip(xlsx, partes);
    const QString xls = prueba::ConvertirConSoffice(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    ASSERT_FALSE(xls.isEmpty());

    TfrmXlsViewer visor;
    visor.AbrirArchivoXls(xls);
    const Hoja& h = visor.libro().hojas[0];
    EXPECT_EQ(h.celda(1, 0).texto.size(), 9003);
    ASSERT_EQ(h.celda(1, 1).tipo, TipoCelda::Fecha);
    EXPECT_EQ(h.celda(1, 1).fecha().date(), QDate(2023, 3, 15));
    const QString dia = QStringLiteral("15/%1/2023").arg(Regional::Actual().mesesCortos.at(2));
    EXPECT_EQ(visor.Data->model()->index(1, 1).data().toString(), dia);

    OpcionesLectura o;
    o.tipo = TipoFuente::Xls;
    auto importacion = AbrirFuente(xls, o);
    QStringList fila;
    ASSERT_TRUE(importacion->Siguiente(fila));
    ASSERT_EQ(fila.size(), 2);
    EXPECT_EQ(fila[0], h.celda(1, 0).texto);
    EXPECT_EQ(fila[1], dia);
}

} // namespace
} // namespace peln
