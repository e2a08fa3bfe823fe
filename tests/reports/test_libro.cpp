// The workbook model through every writer and reader, malformed files, safe
// replacement of existing files, and LibreOffice reading what we write.

#include "ApoyoLibro.h"
#include "ZipPrueba.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "libro/ArchivoLibro.h"

#include "libro/FlujoXls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

namespace peln {
namespace {

using prueba::Contenido;
using prueba::Escribir;
using prueba::EscribirZipConRepetidas;
using prueba::ParteRepetida;

// The date for LibroCompleto's date cell, checked back in several tests; the text formats write it
// as "15/03/2024 13:45", day first and with the minutes.
const QDateTime FechaPrueba(QDate(2024, 3, 15), QTime(13, 45));

// Two sheets, the second active; every kind of cell, formats, a merge, sizes.
Libro LibroCompleto()
{
    Libro l;
    Formato negrita;
    negrita.negrita = true;
    negrita.tamFuente = 14;
    Formato dosDecimales;
    dosDecimales.formatoNumero = QStringLiteral("0.00");
    dosDecimales.alineacion = Alineacion::Centro;
    Formato fecha;
    fecha.formatoNumero = QStringLiteral("dd/mm/yyyy hh:mm");
    Formato cursiva;
    cursiva.cursiva = true;
    // Each formato() call returns an id into the workbook's own table of formats, and cells keep
    // only that id, so a read workbook is compared by what formatoDe gives for an id, not by the
    // number.
    const auto idNegrita = l.formato(negrita), idDos = l.formato(dosDecimales), idFecha = l.formato(fecha),
               idCursiva = l.formato(cursiva);

    Hoja& a = l.agregarHoja(QStringLiteral("Resumen"));
    // "Resumen" is sheet 0 and holds a single bold title; most checks look at sheet 1.
    a.poner(0, 0, Celda::DeTexto(QStringLiteral("Título"), idNegrita));
    Hoja& b = l.agregarHoja(QStringLiteral("Datos año"));
    b.poner(0, 0, Celda::DeTexto(QStringLiteral("Código"), idNegrita));
    b.poner(0, 1, Celda::DeTexto(QStringLiteral("Valor"), idNegrita));
    // An apostrophe, a semicolon and double quotes in one text: with ';' as the list separator the
    // CSV writer must quote the field and double the inner quotes.
    b.poner(1, 0, Celda::DeTexto(QStringLiteral("O'Higgins; \"centro\"")));
    b.poner(1, 1, Celda::DeNumero(1.5, idDos));
    // A line break inside a cell; in CSV it stays inside one quoted field, which splitting the
    // output on '\n' breaks into two lines.
    b.poner(2, 0, Celda::DeTexto(QStringLiteral("línea 1\nlínea 2"), idCursiva));
    b.poner(2, 1, Celda::DeNumero(-42));
    // Put as text, not as a number, so every format must keep the leading zeros.
    b.poner(3, 0, Celda::DeTexto(QStringLiteral("007")));
    b.poner(3, 1, Celda::DeNumero(0.001));
    b.poner(4, 0, Celda::DeLogico(true));
    // The date cell's format has day, month, year, hours and minutes, the picture the text formats
    // write.
    b.poner(4, 1, Celda::DeFecha(FechaPrueba, idFecha));
    // Row 5 gets only column 1, so (5, 0) stays empty before a filled cell and must keep its
    // column.
    b.poner(5, 1, Celda::DeTexto(QStringLiteral("tras vacía")));
    // A merge at row 6, its text in the first cell (6, 0); the xlsx test checks that the list of
    // merges comes back equal.
    b.combinaciones.push_back({6, 0, 6, 1});
    b.poner(6, 0, Celda::DeTexto(QStringLiteral("Combinada")));
    // Column widths and a row height, compared after an xlsx round trip.
    b.anchos[0] = 20;
    b.anchos[1] = 12;
    b.altos[0] = 30;
    // Sheet 1 is active: the text writers write only the active sheet, so CSV and TXT files hold
    // "Datos año".
    l.hojaActiva = 1;
    return l;
}

// Each test gets RegionalPrograma's settings (decimal ',' and list ';', as
// ElSeparadorDeListaSigueAlSeparadorDecimal shows) and a temporary directory that QTemporaryDir
// removes when the fixture ends.
class LibroTest : public ::testing::Test {
protected:
    prueba::RegionalPrograma locale;
    QTemporaryDir dir;
    // Path of a file named n inside the test's temporary directory.
    QString ruta(const QString& n) const { return dir.filePath(n); }
    // A shell script standing in for the .xls reading process.
    QString programa(const char* nombre, const QByteArray& cuerpo) const
    {
        const QString p = ruta(QString::fromLatin1(nombre));
        // The body follows a /bin/sh line, so the file runs as a shell script when started as a
        // program.
        Escribir(p, "#!/bin/sh\n" + cuerpo + "\n");
        // Owner read, write and execute only; the execute bit is what lets the readers start the
        // script as their .xls process.
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return p;
    }
};

TEST_F(LibroTest, XlsxGuardaYLeeTodoElLibro)
{
    const Libro original = LibroCompleto();
    // GuardarLibro returns the path it actually wrote, which may differ from the one asked for (an
    // .xls name becomes .xlsx), so the read uses the returned path.
    const QString escrito = GuardarLibro(original, ruta(QStringLiteral("libro.xlsx")));
    const Libro l = AbrirLibro(escrito);

    ASSERT_EQ(l.hojas.size(), 2u);
    EXPECT_EQ(l.hojas[0].nombre, QStringLiteral("Resumen"));
    EXPECT_EQ(l.hojas[1].nombre, QStringLiteral("Datos año"));
    EXPECT_EQ(l.hojaActiva, 1);
    const Hoja& o = original.hojas[1];
    const Hoja& h = l.hojas[1];
    // The used rows must match first; the loop then walks every position of the original's used
    // range, empty ones included.
    ASSERT_EQ(h.filasUsadas(), o.filasUsadas());
    for (int f = 0; f < o.filasUsadas(); ++f)
        for (int c = 0; c < o.columnasUsadas(); ++c) {
            // Names the cell in any failure message, since one loop covers every position.
            SCOPED_TRACE(QStringLiteral("celda %1,%2").arg(f).arg(c).toStdString());
            const Celda& esperada = o.celda(f, c);
            const Celda& leida = h.celda(f, c);
            EXPECT_EQ(leida.tipo, esperada.tipo);
            EXPECT_EQ(leida.valor(), esperada.valor());
            // Formats are compared as resolved Formato values because the reader may number them
            // differently.
            EXPECT_EQ(l.formatoDe(leida.formato), original.formatoDe(esperada.formato));
        }
    // Beyond the value comparison, the date must come back as the exact QDateTime, minutes
    // included.
    EXPECT_EQ(h.celda(4, 1).fecha(), FechaPrueba);
    EXPECT_EQ(h.combinaciones, o.combinaciones);
    // Widths are checked within 0.01, the height exactly.
    EXPECT_NEAR(h.anchos.at(0), 20, 0.01);
    EXPECT_NEAR(h.anchos.at(1), 12, 0.01);
    EXPECT_DOUBLE_EQ(h.altos.at(0), 30);
}

// What each text format keeps of the active sheet: texts and numbers as such (a number its
// value, not its picture), booleans and dates as the text the cell shows.
struct CasoTexto {
    // File name to save to; its extension picks the writer.
    const char* archivo;
    // The field separator that writer is expected to use.
    char separador;
};

// Runs the text test once for each CasoTexto, with the LibroTest fixture.
class TextoTest : public LibroTest, public ::testing::WithParamInterface<CasoTexto> { };

TEST_P(TextoTest, GuardaLaHojaActivaYLaLeeComoTexto)
{
    const QString escrito = GuardarLibro(LibroCompleto(), ruta(QString::fromLatin1(GetParam().archivo)));
    const QByteArray bytes = Contenido(escrito);
    // A one-byte array so the separator can be joined into the expected byte sequences.
    const QByteArray sep(1, GetParam().separador);
    // The text quoted with its inner quotes doubled, then the separator, then 1.5 as "1,5" with
    // the regional decimal comma, and CRLF ending the row.
    EXPECT_TRUE(bytes.contains("\"O'Higgins; \"\"centro\"\"\"" + sep + "1,5\r\n")) << bytes.constData();
    // The regional word for true, and the date in its "dd/mm/yyyy hh:mm" picture.
    EXPECT_TRUE(bytes.contains("VERDADERO" + sep + "15/03/2024 13:45\r\n")) << bytes.constData();

    const Libro l = AbrirLibro(escrito);
    ASSERT_EQ(l.hojas.size(), 3u); // a text file opens as three sheets, the text on the first
    const Hoja& h = l.hojas[0];
    EXPECT_EQ(h.celda(0, 0).valor(), QVariant(QStringLiteral("Código")));
    EXPECT_EQ(h.celda(1, 0).valor(), QVariant(QStringLiteral("O'Higgins; \"centro\"")));
    // Fields that read as numbers, such as "1,5", "-42" and "0,001", come back as doubles, while
    // "007" stays a string.
    EXPECT_EQ(h.celda(1, 1).valor(), QVariant(1.5));
    EXPECT_EQ(h.celda(2, 0).valor(), QVariant(QStringLiteral("línea 1\nlínea 2")));
    EXPECT_EQ(h.celda(2, 1).valor(), QVariant(-42.0));
    EXPECT_EQ(h.celda(3, 0).valor(), QVariant(QStringLiteral("007"))) << "a code keeps its zeros";
    EXPECT_EQ(h.celda(3, 1).valor(), QVariant(0.001));
    // Booleans and dates come back only as the text they showed, not as logical or date cells.
    EXPECT_EQ(h.celda(4, 0).valor(), QVariant(QStringLiteral("VERDADERO")));
    EXPECT_EQ(h.celda(4, 1).valor(), QVariant(QStringLiteral("15/03/2024 13:45")));
    // The empty field before "tras vacía" reads as an empty cell, keeping the text in column 1.
    EXPECT_TRUE(h.celda(5, 0).vacia());
    EXPECT_EQ(h.celda(5, 1).valor(), QVariant(QStringLiteral("tras vacía")));
    EXPECT_TRUE(l.hojas[1].filasUsadas() == 0 && l.hojas[2].filasUsadas() == 0);
}

// The upper-case "CSV" extension must pick the same ';' writer as "csv"; ".txt" uses a tab.
INSTANTIATE_TEST_SUITE_P(Formatos, TextoTest,
    ::testing::Values(CasoTexto{"libro.csv", ';'}, CasoTexto{"libro.CSV", ';'}, CasoTexto{"libro.txt", '\t'}));

TEST_F(LibroTest, XlsEscritoPorLibreOfficeSeLeeConFreexl)
{
    // The .xls is made by converting the written xlsx with soffice, so the test is skipped without
    // it.
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    const QString xlsx = GuardarLibro(LibroCompleto(), ruta(QStringLiteral("origen.xlsx")));
    const QString xls = prueba::ConvertirConSoffice(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    // An empty path means the conversion failed.
    ASSERT_FALSE(xls.isEmpty());
    const Libro l = AbrirLibro(xls);
    ASSERT_EQ(l.hojas.size(), 2u);
    EXPECT_EQ(l.hojas[1].nombre, QStringLiteral("Datos año"));
    const Hoja& h = l.hojas[1];
    EXPECT_EQ(h.celda(1, 0).valor(), QVariant(QStringLiteral("O'Higgins; \"centro\"")));
    EXPECT_EQ(h.celda(1, 1).valor(), QVariant(1.5));
    EXPECT_EQ(h.celda(2, 1).valor(), QVariant(-42.0));
    EXPECT_EQ(h.celda(3, 0).valor(), QVariant(QStringLiteral("007")));
    // The .xls date must come back typed as a date, not as a number or a text.
    EXPECT_EQ(h.celda(4, 1).tipo, TipoCelda::Fecha);
    EXPECT_EQ(h.celda(4, 1).fecha(), FechaPrueba);
}

// Texts of 32,000 characters, as long as a cell holds, span several records of the
// file's shared strings: the viewer and the import's row reader read them whole.
TEST_F(LibroTest, XlsConTextosDe32000CaracteresSeLee)
{
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    Libro origen;
    Formato fecha;
    fecha.formatoNumero = QStringLiteral("yyyy-mm-dd");
    const auto idFecha = origen.formato(fecha);
    Hoja& h = origen.agregarHoja(QStringLiteral("Largos"));
    // Each text is 32,000 characters; largoN ends in 'ñ', a non-ASCII character after 31,999 plain
    // ones, so its last character must come back too.
    const QString largoA(32000, u'a'), largoN = QString(31999, u'n') + QChar(u'ñ');
    h.poner(0, 0, Celda::DeTexto(QStringLiteral("CODIGO")));
    h.poner(0, 1, Celda::DeTexto(QStringLiteral("TEXTO")));
    h.poner(1, 0, Celda::DeNumero(1.5));
    h.poner(1, 1, Celda::DeTexto(largoA));
    // Only the date part is written, under "yyyy-mm-dd", and only the date is compared at the end.
    h.poner(2, 0, Celda::DeFecha(FechaPrueba.date().startOfDay(), idFecha));
    h.poner(2, 1, Celda::DeTexto(largoN));
    // A second sheet, so names and order are checked after the long texts.
    origen.agregarHoja(QStringLiteral("Otra")).poner(0, 0, Celda::DeNumero(7));
    const QString xlsx = GuardarLibro(origen, ruta(QStringLiteral("largos.xlsx")));
    const QString xls = prueba::ConvertirConSoffice(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    ASSERT_FALSE(xls.isEmpty());

    const Libro l = AbrirLibro(xls);
    ASSERT_EQ(l.hojas.size(), 2u);
    EXPECT_EQ(l.hojas[0].nombre, QStringLiteral("Largos"));
    EXPECT_EQ(l.hojas[1].nombre, QStringLiteral("Otra"));
    EXPECT_EQ(l.hojas[0].celda(1, 1).texto, largoA);
    EXPECT_EQ(l.hojas[0].celda(2, 1).texto, largoN);
    EXPECT_EQ(l.hojas[0].celda(1, 0).numero, 1.5);
    EXPECT_EQ(l.hojas[0].celda(2, 0).tipo, TipoCelda::Fecha);
    EXPECT_EQ(l.hojas[0].celda(2, 0).fecha().date(), FechaPrueba.date());
    EXPECT_EQ(l.hojas[1].celda(0, 0).numero, 7.0);

    // NombresHojasXls lists the sheet names without building a workbook.
    EXPECT_EQ(NombresHojasXls(xls), QStringList({"Largos", "Otra"}));
    // The import's reader for sheet 0; siguiente fills one row at a time, up to 10 columns, and
    // returns false at the end.
    FilasXls filas(xls, 0);
    int fila = -1;
    std::vector<Celda> celdas;
    std::vector<QString> textos;
    while (filas.siguiente(fila, celdas, 10))
        textos.push_back(celdas.size() > 1 ? celdas[1].texto : QString());
    EXPECT_EQ(textos, std::vector<QString>({QStringLiteral("TEXTO"), largoA, largoN}));
}

TEST_F(LibroTest, LibreOfficeLeeLosMismosValores)
{
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    // The xlsx written here is converted to CSV by soffice, and its lines compared.
    const QString xlsx = GuardarLibro(LibroCompleto(), ruta(QStringLiteral("lo.xlsx")));
    QTemporaryDir salida;
    const QString csv
        = prueba::ConvertirConSoffice(xlsx, prueba::FiltroCsvSoffice(2), QStringLiteral("csv"), salida.path());
    ASSERT_FALSE(csv.isEmpty());
    const QStringList lineas = QString::fromUtf8(Contenido(csv)).split(u'\n');
    ASSERT_GE(lineas.size(), 7);
    EXPECT_EQ(lineas[0].trimmed(), QStringLiteral("Código,Valor"));
    // LibreOffice writes its own CSV: ',' between fields, a decimal point, and the number through
    // its "0.00" format, hence "1.50".
    EXPECT_EQ(lineas[1].trimmed(), QStringLiteral("\"O'Higgins; \"\"centro\"\"\",1.50"));
    EXPECT_EQ(lineas[2].trimmed(), QStringLiteral("\"línea 1"));
    EXPECT_EQ(lineas[3].trimmed(), QStringLiteral("línea 2\",-42"));
    EXPECT_EQ(lineas[4].trimmed(), QStringLiteral("007,0.001"));
    // LibreOffice shows the boolean as "TRUE" and the date in the cell's format.
    EXPECT_EQ(lineas[5].trimmed(), QStringLiteral("TRUE,15/03/2024 13:45"));
    // The empty first cell of row 5 leaves the line starting with the separator.
    EXPECT_EQ(lineas[6].trimmed(), QStringLiteral(",tras vacía"));
}

TEST(ArchivoLibro, ElTipoSeDecidePorLaExtensionSinMayusculas)
{
    // Only the extension of the last path component counts, case ignored: "/a.csv/data" has none
    // and, like ".xls", ".dat" and no extension at all, is read as a workbook.
    const std::vector<std::pair<const char*, TipoArchivo>> casos
        = {{"data.CSV", TipoArchivo::Csv}, {"data.csv", TipoArchivo::Csv}, {"data.Csv", TipoArchivo::Csv},
            {"data.txt", TipoArchivo::Txt}, {"data.xls", TipoArchivo::Libro}, {"data.dat", TipoArchivo::Libro},
            {"data", TipoArchivo::Libro}, {"/a.csv/data", TipoArchivo::Libro}};
    for (const auto& [nombre, tipo] : casos)
        EXPECT_EQ(TipoPorExtension(QString::fromLatin1(nombre)), tipo) << nombre;
}

TEST(ArchivoLibro, ElSeparadorDeListaSigueAlSeparadorDecimal)
{
    prueba::RegionalPrograma es;
    // Under RegionalPrograma's decimal comma, the list separator is ';'.
    EXPECT_EQ(SeparadorLista(), u';');
    // A copy of the current settings with a decimal point; ListaPara derives the list separator
    // from it, Establecer makes it current, and SeparadorLista follows it.
    Regional punto = Regional::Actual();
    punto.decimal = u'.';
    punto.lista = Regional::ListaPara(punto.decimal);
    Regional::Establecer(punto);
    EXPECT_EQ(SeparadorLista(), u',');
}

TEST_F(LibroTest, UnXlsSeEscribeComoXlsxYSeAbrePorSuContenido)
{
    // Saving to an .xls name writes an xlsx under the .xlsx name and creates no .xls file.
    const QString escrito = GuardarLibro(LibroCompleto(), ruta(QStringLiteral("informe.xls")));
    EXPECT_EQ(escrito, ruta(QStringLiteral("informe.xlsx")));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("informe.xls"))));
    // Any other name is read as a workbook, told apart by its content.
    QFile::copy(escrito, ruta(QStringLiteral("informe.dat")));
    QFile::copy(escrito, ruta(QStringLiteral("informe")));
    // Both copies hold xlsx bytes under names that do not say so; the reader must tell the type
    // from the content.
    EXPECT_EQ(AbrirLibro(ruta(QStringLiteral("informe.dat"))).hojas.size(), 2u);
    EXPECT_EQ(AbrirLibro(ruta(QStringLiteral("informe"))).hojas.size(), 2u);
}

// A zip holding only the given parts.
void ZipCon(const QString& archivo, const std::vector<std::pair<const char*, QByteArray>>& partes)
{
    int error = 0;
    // ZIP_TRUNCATE empties any existing file of that name, so the zip holds exactly the given
    // parts.
    zip_t* z = zip_open(QFile::encodeName(archivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [nombre, datos] : partes) {
        // With 0 as the last argument libzip does not take the bytes over and reads them at
        // zip_close, so each QByteArray in partes must live until then, as the caller's argument
        // does.
        zip_source_t* s = zip_source_buffer(z, datos.constData(), datos.size(), 0);
        // ZIP_FL_OVERWRITE lets a later part of the same name replace an earlier one; a failed
        // ASSERT here returns from ZipCon, not from the calling test.
        ASSERT_GE(zip_file_add(z, nombre, s, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Peak resident memory of the process so far, in MB.
long PicoMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB. Being a peak it only
    // grows: the difference of two calls is how far a read raised it, and zero for a read that
    // stayed below an earlier peak.
    return u.ru_maxrss / 1024;
}

// A minimal package: the root relationships point to xl/workbook.xml, which lists one sheet "H"
// with r:id rId1, and the workbook's relationships map rId1 to worksheets/sheet1.xml beside the
// workbook.
const QByteArray RelsRaiz = "<Relationships><Relationship Id=\"rId1\" "
                            "Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const QByteArray LibroUnaHoja
    = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"H\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray RelsLibro = "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
                             "Target=\"worksheets/sheet1.xml\"/></Relationships>";

TEST_F(LibroTest, UnArchivoDanadoDaUnErrorClaro)
{
    // A workbook with an empty sheet list; the other three are the package parts the cases below
    // build on.
    const QByteArray libroSinHojas = "<workbook xmlns=\"x\"><sheets/></workbook>";
    const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" "
                            "Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray libroUnaHoja
        = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"H\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray relsLibro = "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
                                 "Target=\"worksheets/sheet1.xml\"/></Relationships>";

    // Each file below is damaged in one way, matched to its expected message in casos by name.
    const QString truncado = ruta(QStringLiteral("truncado.xlsx"));
    GuardarLibro(LibroCompleto(), truncado);
    const QByteArray completo = Contenido(truncado);
    // Keeping the first half of a valid xlsx drops the zip's central directory, which sits at the
    // end of the file.
    Escribir(truncado, completo.left(completo.size() / 2));

    // A package whose workbook lists no sheets.
    ZipCon(ruta(QStringLiteral("sinhojas.xlsx")), {{"_rels/.rels", rels}, {"xl/workbook.xml", libroSinHojas}});
    // A zip with no package relationships at all.
    ZipCon(ruta(QStringLiteral("vacio.xlsx")), {{"docProps/app.xml", "<Properties/>"}});
    ZipCon(ruta(QStringLiteral("hojacortada.xlsx")),
        {{"_rels/.rels", rels}, {"xl/workbook.xml", libroUnaHoja}, {"xl/_rels/workbook.xml.rels", relsLibro},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B"}});
    ZipCon(ruta(QStringLiteral("refmala.xlsx")),
        {{"_rels/.rels", rels}, {"xl/workbook.xml", libroUnaHoja}, {"xl/_rels/workbook.xml.rels", relsLibro},
            {"xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row></sheetData></worksheet>"}});
    ZipCon(ruta(QStringLiteral("textoinexistente.xlsx")),
        {{"_rels/.rels", rels}, {"xl/workbook.xml", libroUnaHoja}, {"xl/_rels/workbook.xml.rels", relsLibro},
            {"xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData></worksheet>"}});
    // An .xls name over plain text.
    Escribir(ruta(QStringLiteral("texto.xls")), "esto no es un libro\n");
    // The same eight-byte header the .xls tests below write, followed by 600 zero bytes that hold
    // no readable workbook.
    Escribir(ruta(QStringLiteral("ole.xls")), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
    // A relationship that climbs out of the package, for the workbook and for a sheet.
    ZipCon(ruta(QStringLiteral("fuera.xlsx")),
        {{"_rels/.rels",
             "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" "
             "Target=\"../../xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml", libroUnaHoja}});
    ZipCon(ruta(QStringLiteral("hojafuera.xlsx")),
        {{"_rels/.rels", rels}, {"xl/workbook.xml", libroUnaHoja},
            {"xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
                "Target=\"../../../../sheet1.xml\"/></Relationships>"}});
    // One sheet listed 200 times is read once, and refused.
    QByteArray doscientas = "<workbook xmlns:r=\"r\"><sheets>";
    // 200 entries, all with r:id rId1, so every name points to the same sheet part.
    for (int i = 1; i <= 200; ++i)
        doscientas += "<sheet name=\"H" + QByteArray::number(i) + "\" sheetId=\"1\" r:id=\"rId1\"/>";
    doscientas += "</sheets></workbook>";
    ZipCon(ruta(QStringLiteral("repetida.xlsx")),
        {{"_rels/.rels", rels}, {"xl/workbook.xml", doscientas}, {"xl/_rels/workbook.xml.rels", relsLibro},
            {"xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"}});
    // A sheet of 300 MB of spaces in a small file.
    {
        std::map<std::string, ParteRepetida> bomba
            = {{"xl/worksheets/sheet1.xml", {"<worksheet><sheetData>", " ", "</sheetData></worksheet>", 300u << 20}}};
        ASSERT_TRUE(EscribirZipConRepetidas(ruta(QStringLiteral("bomba.xlsx")),
            {{"_rels/.rels", rels}, {"xl/workbook.xml", libroUnaHoja}, {"xl/_rels/workbook.xml.rels", relsLibro}},
            bomba));
    }
    Escribir(ruta(QStringLiteral("comilla.csv")), "a;b\n\"sin cerrar;1\n2;3\n");
    Escribir(ruta(QStringLiteral("comilla.txt")), "a\tb\n1\t\"x\n");

    // File name and a piece of the message expected for it; "noexiste.xlsx" is never created.
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"truncado.xlsx", "no es un archivo .xlsx o está dañado"},
        {"sinhojas.xlsx", "no contiene hojas"},
        {"vacio.xlsx", "no contiene un libro de Excel"},
        {"hojacortada.xlsx", "está incompleta"},
        {"refmala.xlsx", "no es válida"},
        {"textoinexistente.xlsx", "nombra un texto que no existe"},
        {"fuera.xlsx", "la ruta \"../../xl/workbook.xml\" sale del paquete"},
        {"hojafuera.xlsx", "sale del paquete"},
        {"repetida.xlsx", "se nombra más de una vez"},
        {"bomba.xlsx", "es demasiado grande para abrirlo"},
        {"texto.xls", "no es un libro de Excel (.xlsx o .xls)"},
        {"ole.xls", "no es un libro de Excel 97-2003"},
        {"comilla.csv", "la comilla abierta en la línea 2 no se cierra"},
        {"comilla.txt", "la comilla abierta en la línea 2 no se cierra"},
        {"noexiste.xlsx", "No se pudo abrir el archivo"},
    };
    for (const auto& [nombre, motivo] : casos) {
        SCOPED_TRACE(nombre);
        // Peak memory before each case, so a case that built the whole decompressed part would
        // show a rise of 64 MB or more.
        const long antes = PicoMb();
        try {
            AbrirLibro(ruta(QString::fromLatin1(nombre)));
            // Reached only if AbrirLibro returned; every case must throw ErrorUsuario.
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(motivo))) << e.texto().toStdString();
            // The message must name the file as well as the reason.
            EXPECT_TRUE(e.texto().contains(QString::fromLatin1(nombre))) << e.texto().toStdString();
        }
        EXPECT_LT(PicoMb() - antes, 64) << "memoria";
    }
    // Its sheets declare 65,536 rows of 256 columns, for which the .xls library would make room
    // until the reading process passed its memory limit: the process reads it cell by cell.
    const QString declarado = ruta(QStringLiteral("declarado.xls"));
    // PELN_SEMILLAS is joined to the path as an adjacent string literal; the copy puts the file in
    // the temporary directory before it is read.
    QFile::copy(QStringLiteral(PELN_SEMILLAS "/fuzz_xls/cae_el_lector.xls"), declarado);
    const Libro l = AbrirLibro(declarado);
    ASSERT_FALSE(l.hojas.empty());
    // The read succeeds, and the first cell of the first sheet holds "Código".
    EXPECT_EQ(l.hojas[0].celda(0, 0).texto, QStringLiteral("Código"));
}

// A sheet with one cell per row in the last column costs its cells, not full rows.
TEST_F(LibroTest, UnaHojaDispersaOcupaSusCeldas)
{
    QByteArray hoja = "<worksheet><sheetData>";
    // 3000 rows, each with one cell in column XFD, the last column: X=24, F=6, D=4 give 24·676 +
    // 6·26 + 4 = 16,384, index 16,383.
    constexpr int Filas = 3000;
    for (int f = 1; f <= Filas; ++f)
        hoja += "<row r=\"" + QByteArray::number(f) + "\"><c r=\"XFD" + QByteArray::number(f) + "\"><v>"
            + QByteArray::number(f) + "</v></c></row>";
    hoja += "</sheetData></worksheet>";
    const QString archivo = ruta(QStringLiteral("dispersa.xlsx"));
    ZipCon(archivo,
        {{"_rels/.rels", RelsRaiz}, {"xl/workbook.xml", LibroUnaHoja}, {"xl/_rels/workbook.xml.rels", RelsLibro},
            {"xl/worksheets/sheet1.xml", hoja}});
    // Full rows would be 3000 × 16,384 = 49,152,000 cells; the peak must rise by less than 64 MB.
    const long antes = PicoMb();
    const Libro l = AbrirLibro(archivo);
    EXPECT_LT(PicoMb() - antes, 64) << "memoria";
    const Hoja& h = l.hojas.at(0);
    // The used range spans all 16,384 columns, yet only 3000 cells are kept.
    EXPECT_EQ(h.filasUsadas(), Filas);
    EXPECT_EQ(h.columnasUsadas(), 16384);
    EXPECT_EQ(h.celdasGuardadas(), std::size_t(Filas));
    // Row index 2999 holds 3000, since row r="f" holds the value f; the cell just left of it is
    // empty.
    EXPECT_EQ(h.celda(Filas - 1, 16383).numero, Filas);
    EXPECT_TRUE(h.celda(Filas - 1, 16382).vacia());
    // Written back and read again, it is the same.
    const QString copia = GuardarLibro(l, ruta(QStringLiteral("copia.xlsx")));
    // After writing and reading again, row index 41 still holds 42.
    EXPECT_EQ(AbrirLibro(copia).hojas.at(0).celda(41, 16383).numero, 42);
}

// The caps hold for the workbook as a whole: parts that each pass, cells of every sheet.
TEST_F(LibroTest, LosLimitesSonDelLibroEntero)
{
    const QByteArray dosHojas = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
    // Two sheets; the second target starts with '/', naming a path from the package root rather
    // than from xl/.
    const QByteArray relsDos = "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
                               "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                               "Type=\"http://x/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
    // One row of the given number of cells without r attributes, so positions follow the order of
    // the <c> elements.
    auto hoja = [](int celdas) {
        QByteArray x = "<worksheet><sheetData><row r=\"1\">";
        for (int c = 0; c < celdas; ++c)
            x += "<c><v>1</v></c>";
        return x + "</row></sheetData></worksheet>";
    };
    const QString archivo = ruta(QStringLiteral("dos.xlsx"));
    ZipCon(archivo,
        {{"_rels/.rels", RelsRaiz}, {"xl/workbook.xml", dosHojas}, {"xl/_rels/workbook.xml.rels", relsDos},
            {"xl/worksheets/sheet1.xml", hoja(60)}, {"xl/worksheets/sheet2.xml", hoja(60)}});
    // Size of one sheet part, to set byte caps just above one sheet or both.
    const qsizetype bytesHoja = hoja(60).size();
    const struct {
        const char* nombre;
        // Built by position: the first value is the cap on decompressed bytes and the second the
        // cap on cells, as the messages show.
        LimitesLectura limites;
        const char* motivo; // null: it is read
    } casos[] = {
        {"holgados", {}, nullptr},
        {"bytes de las dos hojas", {std::uint64_t(2 * bytesHoja + 1000), 1000}, nullptr},
        {"bytes de una hoja", {std::uint64_t(bytesHoja + 600), 1000}, "descomprimido ocupa más de"},
        {"celdas de una hoja", {LimitesLectura().bytes, 100}, "tiene más de 100 celdas"},
    };
    // Two sheets of 60 cells: a cap of 100 is passed only by their total of 120, and bytesHoja +
    // 600 holds one sheet but not both, so both caps count across the whole workbook.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            // LeerXlsx is called with the case's caps instead of AbrirLibro's.
            const Libro l = LeerXlsx(archivo, c.limites);
            EXPECT_EQ(c.motivo, nullptr);
            EXPECT_EQ(l.hojas.size(), 2u);
            // The second sheet is read whole, all 60 cells.
            EXPECT_EQ(l.hojas[1].celdasGuardadas(), 60u);
        } catch (const ErrorUsuario& e) {
            // An error in a case meant to pass stops the test and shows the message.
            ASSERT_NE(c.motivo, nullptr) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
        }
    }
}

// A read past any of its caps is refused naming the cap it met; under them the
// same file is read. The text file is read a block at a time, so a single line
// of megabytes meets the cap of text before it is held whole.
TEST_F(LibroTest, UnaLecturaQuePasaUnLimiteLoNombra)
{
    // Two rows of two fields: four cells, and more than 10 characters of text in all.
    const QString csv = ruta(QStringLiteral("t.csv"));
    Escribir(csv, "uno,dos\ntres,cuatro\n");
    const QString linea = ruta(QStringLiteral("linea.txt"));
    // 3 << 20 = 3,145,728 'x' with no line break, against unMega's text cap of 1 << 20 =
    // 1,048,576.
    Escribir(linea, QByteArray(3 << 20, 'x'));
    const QString campos = ruta(QStringLiteral("campos.csv"));
    // 20,000 commas make one line of 20,001 empty fields, refused even under the default caps.
    Escribir(campos, QByteArray(20000, ','));
    const QString xlsx = ruta(QStringLiteral("textos.xlsx"));
    // One sheet with the two shared strings "abcdef" and "ghijkl", 12 characters against the 10
    // allowed.
    ZipCon(xlsx,
        {{"_rels/.rels", RelsRaiz},
            {"xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://x/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/></Relationships>"},
            {"xl/sharedStrings.xml", "<sst><si><t>abcdef</t></si><si><t>ghijkl</t></si></sst>"},
            {"xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row></sheetData>"
                "</worksheet>"}});
    const QString xls = ruta(QStringLiteral("textos.xls"));
    // Just the eight-byte header; the cells come from the script given as reader, not from the
    // file.
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // Sheet "A" with the texts "abcdef" and "ghijkl".
    const QString lector = programa("textos.sh",
        "printf 'S\\001\\000\\000\\000At\\000\\000\\000\\000\\000\\000\\000\\000\\006\\000\\000\\000abcdef'; "
        "printf 't\\000\\000\\000\\000\\001\\000\\000\\000\\006\\000\\000\\000ghijklZ'");
    const QString filas = ruta(QStringLiteral("filas.csv"));
    QByteArray veinteMil;
    // 20,000 lines of one short field each: read under the default caps, over a 1 MB memory cap
    // for cells.
    for (int i = 0; i < 20000; ++i)
        veinteMil += "C" + QByteArray::number(i) + "\n";
    Escribir(filas, veinteMil);
    const LimitesLectura holgados;
    // Each LimitesLectura starts from its defaults and changes one cap.
    LimitesLectura tresCeldas, diezCaracteres, unMega, unMegaEnMemoria;
    unMegaEnMemoria.memoria = 1 << 20;
    tresCeldas.elementos = 3;
    diezCaracteres.texto = 10;
    unMega.texto = 1 << 20;
    // The inner lambda copies the path and the caps, so the returned function keeps its own values
    // after texto returns.
    const auto texto = [](const QString& a, const LimitesLectura& l) { return [=] { LeerTexto(a, u',', l); }; };
    // The third argument is the reader's time limit in seconds (a limit of 1 is reported as "1
    // segundos"); l is copied into the closure, as are xls and lector.
    const auto libroXls = [&](const LimitesLectura& l) { return [=] { LeerXlsCon(xls, lector, 5, l); }; };
    const struct {
        const char* nombre;
        // Each read is wrapped in a function so text, xlsx and xls readers share one loop.
        std::function<void()> leer;
        const char* motivo; // null: it is read
    } casos[] = {
        {"texto holgado", texto(csv, holgados), nullptr},
        {"texto de cuatro celdas", texto(csv, tresCeldas), "tiene más de 3 celdas"},
        {"texto de 15 caracteres", texto(csv, diezCaracteres), "tiene más de 10 caracteres de texto"},
        {"una línea de 3 MB", texto(linea, unMega), "caracteres de texto"},
        {"una línea de 20.000 campos", texto(campos, holgados), "campos"},
        {"20.000 filas en 1 MB", texto(filas, unMegaEnMemoria), "sus celdas ocupan más de 1 MB en memoria"},
        {"20.000 filas holgadas", texto(filas, holgados), nullptr},
        {"xlsx holgado", [&] { LeerXlsx(xlsx, holgados); }, nullptr},
        {"xlsx de 12 caracteres", [&] { LeerXlsx(xlsx, diezCaracteres); }, "tiene más de 10 caracteres de texto"},
        {"xls holgado", libroXls(holgados), nullptr},
        {"xls de 12 caracteres", libroXls(diezCaracteres), "tiene más de 10 caracteres de texto"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            // A case passes if it reads without error and expects none, or throws ErrorUsuario
            // containing its motivo.
            c.leer();
            EXPECT_EQ(c.motivo, nullptr);
        } catch (const ErrorUsuario& e) {
            ASSERT_NE(c.motivo, nullptr) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
        }
    }
}

// The .xls reading process is not trusted: a crash, a hang, a broken or endless
// stream each give an error naming the file, and the program goes on.
TEST_F(LibroTest, UnLectorXlsQueFallaDaUnErrorYElProgramaSigue)
{
    const QString xls = ruta(QStringLiteral("hostil.xls"));
    // Only the header; every case gets its stream from its script.
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    const struct {
        const char* nombre;
        QByteArray cuerpo;
        const char* motivo;
    } casos[] = {
        {"se cae.sh", "printf 'S\\001\\000\\000\\000A'; kill -SEGV $$", "se detuvo"},
        {"se cuelga.sh", "exec sleep 30", "tardó más de 1 segundos"},
        {"basura.sh", "printf 'S\\001\\000\\000\\000Aq'", "datos que no entiende"},
        {"corta.sh", "printf 'S\\001\\000\\000\\000A'", "terminó antes de leerlo entero"},
        {"texto enorme.sh", "printf 'S\\377\\377\\377\\377'", "texto demasiado largo"},
        {"celda sin hoja.sh", "printf 't\\000\\000\\000\\000\\000\\000\\000\\000'", "fuera de una hoja"},
        {"sin hojas.sh", "printf 'Z'", "no contiene hojas"},
        {"de más.sh", "printf 'S\\001\\000\\000\\000AZZ'", "datos de más"},
        {"error propio.sh", "printf 'E\\004\\000\\000\\000malo'", "malo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            // A 1 s limit, so the hanging script is stopped after a second instead of 30.
            LeerXlsCon(xls, programa(c.nombre, c.cuerpo), 1);
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
            // The message names the path of the .xls, not of the script.
            EXPECT_TRUE(e.texto().contains(xls)) << e.texto().toStdString();
        }
    }
    // A stream of one cell.
    const QString bueno = programa("bueno.sh",
        "printf 'S\\001\\000\\000\\000An\\001\\000\\000\\000\\002\\000\\000\\000'; "
        "printf '\\000\\000\\000\\000\\000\\000\\370\\077Z'");
    // Read with a 5 s limit, the one-cell stream gives one sheet "A" with 1.5 at row 1, column 2.
    const Libro l = LeerXlsCon(xls, bueno, 5);
    ASSERT_EQ(l.hojas.size(), 1u);
    EXPECT_EQ(l.hojas[0].nombre, QStringLiteral("A"));
    EXPECT_EQ(l.hojas[0].celda(1, 2).numero, 1.5);
}

// The reading process gets none of the program's environment: the database and supervisor passwords
// stay with the program.
TEST_F(LibroTest, ElLectorXlsNoHeredaElEntornoDelPrograma)
{
    const QString xls = ruta(QStringLiteral("entorno.xls"));
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // Set in this process's environment just before starting the reader; the script reports
    // "visto" as its own error if either is non-empty.
    qputenv("PELN_DB_PASSWORD", "secreto-base");
    qputenv("PELN_SA_PASSWORD", "secreto-sa");
    // An error of its own when it sees either; one sheet "A" of one cell otherwise.
    const QString lector = programa("entorno.sh",
        "if [ -n \"${PELN_DB_PASSWORD}${PELN_SA_PASSWORD}\" ]; then printf 'E\\005\\000\\000\\000visto'; "
        "exit 0; fi; "
        "printf 'S\\001\\000\\000\\000An\\001\\000\\000\\000\\002\\000\\000\\000'; "
        "printf '\\000\\000\\000\\000\\000\\000\\370\\077Z'");
    // An error here would mean the script saw a password.
    EXPECT_NO_THROW(LeerXlsCon(xls, lector, 5));
    // Unset so later tests start without them; EXPECT_NO_THROW does not return, so this runs even
    // when the check fails.
    qunsetenv("PELN_DB_PASSWORD");
    qunsetenv("PELN_SA_PASSWORD");
}

// The import reads one sheet row by row from the process, as it writes: each row
// comes whole, in order; a broken, silent or disordered stream is an error naming the file.
TEST_F(LibroTest, UnaHojaXlsLlegaFilaPorFilaDesdeElLector)
{
    const QString xls = ruta(QStringLiteral("filas.xls"));
    // Header only; the rows come from the scripts.
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // Sheet "A" of 9 rows: row 0 has "x" in column 0 and 1.5 in column 2; row 3 has "y" in column 1.
    const QString bueno = programa("filas.sh",
        "printf 'S\\001\\000\\000\\000AD\\011\\000\\000\\000\\003\\000\\000\\000'; "
        "printf 't\\000\\000\\000\\000\\000\\000\\000\\000\\001\\000\\000\\000x'; "
        "printf 'n\\000\\000\\000\\000\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\370\\077'; "
        "printf 't\\003\\000\\000\\000\\001\\000\\000\\000\\001\\000\\000\\000yZ'");
    {
        // Reads sheet 0 with a 5 s limit; right after construction the sheet's name and declared
        // row count are known.
        FilasXls f(xls, 0, bueno, 5);
        EXPECT_EQ(f.nombreHoja(), QStringLiteral("A"));
        EXPECT_EQ(f.filasDeclaradas(), 9u);
        int fila = -1;
        std::vector<Celda> celdas;
        // siguiente gives the next row that has cells, its index in fila and its cells up to the
        // column count asked for; row 0's gap at column 1 is an empty cell.
        ASSERT_TRUE(f.siguiente(fila, celdas, 10));
        EXPECT_EQ(fila, 0);
        ASSERT_EQ(celdas.size(), 3u);
        EXPECT_EQ(celdas[0].texto, QStringLiteral("x"));
        EXPECT_TRUE(celdas[1].vacia());
        EXPECT_EQ(celdas[2].numero, 1.5);
        ASSERT_TRUE(f.siguiente(fila, celdas, 1)); // column 1 is beyond the one asked for
        EXPECT_EQ(fila, 3);
        // Row 3 is still reported, with no cells, because its only cell lies past the single
        // column asked for.
        EXPECT_TRUE(celdas.empty());
        // False once the end of the stream is read.
        EXPECT_FALSE(f.siguiente(fila, celdas, 10));
    }
    const struct {
        const char* nombre;
        QByteArray cuerpo;
        const char* motivo;
    } casos[] = {
        {"cae.sh", "printf 'S\\001\\000\\000\\000A'; kill -SEGV $$", "se detuvo"},
        {"calla.sh", "printf 'S\\001\\000\\000\\000A'; exec sleep 30", "no respondió en 1 segundos"},
        {"desordenada.sh",
            "printf 'S\\001\\000\\000\\000An\\001\\000\\000\\000\\000\\000\\000\\000"
            "\\000\\000\\000\\000\\000\\000\\000\\000n\\000\\000\\000\\000\\000\\000\\000\\000"
            "\\000\\000\\000\\000\\000\\000\\000\\000Z'",
            "fuera de orden"},
        {"propia.sh", "printf 'E\\004\\000\\000\\000malo'", "malo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            // Each case builds the reader and drains it; the 1 s limit turns the silent script
            // into an error.
            FilasXls f(xls, 0, programa(c.nombre, c.cuerpo), 1);
            int fila = 0;
            std::vector<Celda> celdas;
            // Drains rows until false or an error.
            while (f.siguiente(fila, celdas, 10)) { }
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(xls)) << e.texto().toStdString();
        }
    }
}

// The viewer's .xls workbook is the rows of every sheet, one sheet after another, as
// the stream gives them: a sheet without cells stays, a row of the same number on the
// next sheet is that sheet's, and dates show as the import takes them.
TEST_F(LibroTest, ElLibroXlsSonLasFilasDeCadaHoja)
{
    const QString xls = ruta(QStringLiteral("hojas.xls"));
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    QByteArray flujo;
    // Appends the value's bytes as they sit in memory, so the stream is in this machine's byte
    // order.
    const auto entero = [&](std::uint32_t v) { flujo.append(reinterpret_cast<const char*>(&v), sizeof v); };
    // A text is its byte length as four bytes, then the bytes.
    const auto texto = [&](const QByteArray& t) {
        entero(std::uint32_t(t.size()));
        flujo += t;
    };
    // A tagged cell: tag, row, column, then its text.
    const auto celda = [&](char etiqueta, std::uint32_t fila, std::uint32_t col, const QByteArray& t) {
        flujo += etiqueta;
        entero(fila);
        entero(col);
        texto(t);
    };
    // Sheet "A": a date, a date-time and a time as texts under tags 'd', 'h' and 'm', then an 'n'
    // cell at row 1, column 0 holding a raw double.
    flujo += 'S';
    texto("A");
    celda('d', 0, 0, "2023-03-15");
    celda('h', 0, 1, "2023-03-15 12:00:00");
    celda('m', 0, 2, "12:00:00");
    flujo += 'n';
    entero(1);
    entero(0);
    const double uno = 1.5;
    flujo.append(reinterpret_cast<const char*>(&uno), sizeof uno);
    // Sheet "B" has no cells; sheet "C" has a text at row 0, the same row number as on A, which
    // must go to C; 'Z' ends the stream.
    flujo += 'S';
    texto("B");
    flujo += 'S';
    texto("C");
    celda('t', 0, 0, "x");
    flujo += 'Z';
    const QString datos = ruta(QStringLiteral("flujo.bin"));
    Escribir(datos, flujo);
    // The script prints the stored stream, so the reader gets these bytes exactly; the path is
    // single-quoted for the shell.
    const Libro l = LeerXlsCon(xls, programa("hojas.sh", "cat '" + QFile::encodeName(datos) + "'"), 5);

    ASSERT_EQ(l.hojas.size(), 3u);
    EXPECT_EQ(l.hojas[0].nombre, QStringLiteral("A"));
    EXPECT_EQ(l.hojas[1].nombre, QStringLiteral("B"));
    EXPECT_EQ(l.hojas[2].nombre, QStringLiteral("C"));
    // Four cells on A: the three date cells and the number.
    EXPECT_EQ(l.hojas[0].celdasGuardadas(), 4u);
    EXPECT_EQ(l.hojas[1].celdasGuardadas(), 0u);
    EXPECT_EQ(l.hojas[2].celdasGuardadas(), 1u);
    EXPECT_EQ(l.hojas[2].celda(0, 0).texto, QStringLiteral("x"));
    EXPECT_EQ(l.hojas[0].celda(1, 0).numero, 1.5);
    // Index 2 of mesesCortos is March, counting from 0; the day shows with the regional short
    // month name.
    const QString dia = QStringLiteral("15/%1/2023").arg(Regional::Actual().mesesCortos.at(2));
    const QStringList esperado = {dia, dia + QStringLiteral(" 12:00:00"), QStringLiteral("12:00:00")};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const Celda& x = l.hojas[0].celda(0, c);
        // All three texts arrive as date cells, and the viewer's text must equal what
        // TextoFechaSerial gives for the serial kept in numero.
        ASSERT_EQ(x.tipo, TipoCelda::Fecha);
        EXPECT_EQ(TextoCelda(x, l.formatoDe(x.formato)), esperado[c]);
        EXPECT_EQ(TextoFechaSerial(x.numero), esperado[c]); // what the import takes
    }
}

// Descriptors this process holds.
int DescriptoresAbiertos()
{
    // /proc/self/fd has one entry per open descriptor; the listing is done the same way each time,
    // so two counts can be compared.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Child processes of this process (of any of its threads), finished or not.
QStringList ProcesosHijos()
{
    QStringList hijos;
    // Reading each thread's children file covers processes started from any thread; each file
    // lists pids separated by spaces.
    for (const QString& hilo : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        hijos << QString::fromLatin1(Contenido(QStringLiteral("/proc/self/task/%1/children").arg(hilo)))
                     .split(u' ', Qt::SkipEmptyParts);
    return hijos;
}

// Whether a process runs (not gone, nor a zombie waiting to be reaped).
bool Vive(const QString& pid)
{
    // /proc/<pid>/stat puts the command in parentheses, then the state letter; the last ')' is
    // searched because the command may hold one, and the state sits two characters after it.
    const QByteArray stat = Contenido(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype p = stat.lastIndexOf(')');
    // If nothing is read, no ')' is found and the process counts as not running, as does a 'Z'
    // state.
    return p > 0 && p + 2 < stat.size() && stat[p + 2] != 'Z';
}

// A refused read, in the constructor or later, leaves no descriptor, no child and
// nothing the reading process started behind.
TEST_F(LibroTest, UnXlsRechazadoNoDejaProcesosNiDescriptores)
{
    const QString xls = ruta(QStringLiteral("rechazado.xls"));
    Escribir(xls, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // Where each script appends the pid of the sleep it starts in the background.
    const QString nietos = ruta(QStringLiteral("nietos"));
    // Each script starts a process of its own and notes it, then fails as its name says.
    const auto guion = [&](const char* nombre, const char* fallo) {
        // The background sleep 60 is a grandchild of this process; it must be gone after every
        // refusal.
        return programa(nombre, "sleep 60 & echo $! >> '" + QFile::encodeName(nietos) + "'\n" + QByteArray(fallo));
    };
    // Four ways to fail: a sheet then silence, an error record, a crash after a sheet, and silence
    // from the start.
    const QString calla = guion("calla.sh", "printf 'S\\001\\000\\000\\000A'; sleep 60");
    const QString error = guion("error.sh", "printf 'E\\004\\000\\000\\000malo'");
    const QString cae = guion("cae.sh", "printf 'S\\001\\000\\000\\000A'; kill -SEGV $$");
    const QString cuelga = guion("cuelga.sh", "sleep 60");
    // Descriptors and children counted before any read, to compare after all 20.
    const int descriptores = DescriptoresAbiertos();
    const QStringList hijos = ProcesosHijos();
    int rechazos = 0;
    for (int i = 0; i < 20; ++i) {
        const auto rechaza = [&](const std::function<void()>& leer) {
            try {
                leer();
            } catch (const ErrorUsuario&) {
                ++rechazos;
            }
        };
        // With i % 4 picking the script and i % 2 the reader, calla and cae always go to the
        // FilasXls constructor and error and cuelga to LeerXlsCon, five times each.
        const QString& p = i % 4 == 0 ? calla : i % 4 == 1 ? error : i % 4 == 2 ? cae : cuelga;
        if (i % 2 == 0)
            rechaza([&] { FilasXls f(xls, 0, p, 1); });
        else
            rechaza([&] { LeerXlsCon(xls, p, 1); });
    }
    // Each of the 20 reads must throw ErrorUsuario.
    EXPECT_EQ(rechazos, 20);
    EXPECT_EQ(DescriptoresAbiertos(), descriptores);
    // Equal lists mean each reading process was reaped, none left as a zombie.
    EXPECT_EQ(ProcesosHijos(), hijos);
    const QStringList iniciados = QString::fromLatin1(Contenido(nietos)).split(u'\n', Qt::SkipEmptyParts);
    // One pid per run: each script got as far as starting its sleep.
    EXPECT_EQ(iniciados.size(), 20);
    // A killed process takes a moment to go.
    QElapsedTimer reloj;
    reloj.start();
    const auto algunoVive = [&] { return std::any_of(iniciados.begin(), iniciados.end(), Vive); };
    // Polls every 20 ms for up to 5 s, then checks each pid once more.
    while (algunoVive() && reloj.elapsed() < 5000)
        QThread::msleep(20);
    for (const QString& pid : iniciados)
        EXPECT_FALSE(Vive(pid)) << pid.toStdString();
}

TEST_F(LibroTest, UnaEscrituraFallidaNoTocaElArchivoExistente)
{
    Libro malo = LibroCompleto();
    malo.hojas[0].nombre = QStringLiteral("a/b"); // not a valid sheet name
    Libro largo = LibroCompleto();
    largo.hojas[1].poner(0, 0, Celda::DeTexto(QString(40000, u'x'))); // past a cell's limit
    const std::vector<std::pair<const char*, const Libro*>> casos = {{"malo.xlsx", &malo}, {"largo.xls", &largo}};
    for (const auto& [nombre, libro] : casos) {
        SCOPED_TRACE(nombre);
        // NombreXlsx gives the name GuardarLibro writes, so "largo.xls" checks the existing
        // "largo.xlsx"; these two files must be all the directory holds at the end.
        const QString destino = NombreXlsx(ruta(QString::fromLatin1(nombre)));
        // Known bytes at the destination, which a failed save must leave as they were.
        Escribir(destino, "ORIGINAL");
        EXPECT_THROW(GuardarLibro(*libro, ruta(QString::fromLatin1(nombre))), ErrorUsuario);
        EXPECT_EQ(Contenido(destino), QByteArray("ORIGINAL"));
    }
    // The directory "no" does not exist, so the save cannot create its file.
    EXPECT_THROW(GuardarLibro(LibroCompleto(), ruta(QStringLiteral("no/existe.csv"))), ErrorUsuario);
    // A workbook with no sheets is refused.
    EXPECT_THROW(GuardarLibro(Libro(), ruta(QStringLiteral("vacio.xlsx"))), ErrorUsuario);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2u);
}

TEST_F(LibroTest, GuardarReemplazaUnArchivoExistente)
{
    const QString destino = ruta(QStringLiteral("existe.csv"));
    Escribir(destino, "VIEJO");
    // A mode with group read, to see the replacement keep the old file's permissions.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    GuardarLibro(LibroCompleto(), destino);
    // A UTF-8 byte order mark, then the first cell; the literal is split because "\xBF" followed
    // by "C", a hex digit, would be read as one longer escape.
    EXPECT_TRUE(Contenido(destino).startsWith("\xEF\xBB\xBF"
                                              "Código"));
    // The User flags mirror the Owner ones when the test runs as the file's owner, so they are
    // masked off before comparing with what was set.
    const auto sinUsuario = QFile::permissions(destino) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(sinUsuario, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(Fechas, SerialesDelSistema1900)
{
    // Reference serials of the 1900 date system.
    const std::vector<std::pair<QDateTime, double>> casos = {
        {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 36526},
        {QDateTime(QDate(2024, 3, 15), QTime(12, 0)), 45366.5},
    };
    // Each serial converts both ways: 1900-03-01 is 61 because the 1900 system counts a 29
    // February 1900, and noon adds 0.5.
    for (const auto& [fecha, serial] : casos) {
        EXPECT_DOUBLE_EQ(SerialDesdeFecha(fecha), serial);
        EXPECT_EQ(FechaDesdeSerial(serial), fecha);
    }
}

TEST(TextoCelda, NumerosYFechasSegunSuFormato)
{
    prueba::RegionalPrograma es;
    // A cell, a number format code, and the text expected under RegionalPrograma's separators.
    struct Caso {
        Celda celda;
        const char* codigo;
        const char* texto;
    };
    // Rounding carries into the integer part: 0.96 under "0.0" gives "1,0", 999.96 under "#,##0.0"
    // gains a thousands group as "1.000,0", and -0.04 rounds to zero and loses its sign.
    // 12345678901234567890 keeps 15 significant digits, 123456789012345 rounding up to
    // 123456789012346, then zeros; a text cell ignores the code.
    const std::vector<Caso> casos = {
        {Celda::DeNumero(1234.5), "", "1234,5"},
        {Celda::DeNumero(12345.5), "#,##0.00", "12.345,50"},
        {Celda::DeNumero(0.125), "0.0%", "12,5%"},
        {Celda::DeNumero(2), "0.00", "2,00"},
        // At most 15 significant digits, as spreadsheets show a double; "#" decimals only when not 0.
        {Celda::DeNumero(2828144.3412), "#,##0.0#########", "2.828.144,3412"},
        {Celda::DeNumero(87669703.5667), "#,##0.0#########", "87.669.703,5667"},
        {Celda::DeNumero(36980815405), "#,##0", "36.980.815.405"},
        {Celda::DeNumero(12345678901234567890.0), "#,##0", "12.345.678.901.234.600.000"},
        {Celda::DeNumero(0.000123456789012345678), "0.000000000000000000", "0,000123456789012346"},
        {Celda::DeNumero(2), "0.0#", "2,0"},
        {Celda::DeNumero(1.25), "0.0#", "1,25"},
        {Celda::DeNumero(0.96), "0.0", "1,0"},
        {Celda::DeNumero(999.96), "#,##0.0", "1.000,0"},
        {Celda::DeNumero(-0.04), "0.0", "0,0"},
        {Celda::DeNumero(-1234.5), "#,##0.00", "-1.234,50"},
        {Celda::DeFecha(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), "mm/dd/yyyy hh:mm", "03/05/2024 09:07"},
        {Celda::DeFecha(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), "d-mmm-yy", "5-mar-24"},
        {Celda::DeLogico(false), "", "FALSO"},
        {Celda::DeTexto(QStringLiteral("x")), "0.00", "x"},
    };
    for (const Caso& c : casos) {
        Formato f;
        f.formatoNumero = QString::fromLatin1(c.codigo);
        EXPECT_EQ(TextoCelda(c.celda, f), QString::fromUtf8(c.texto)) << c.codigo;
    }
}

// What a spreadsheet program shows for a number under each code, in the regional separators
// (decimal ",", thousands "."). A code not shown exactly gives the General form.
TEST(TextoCelda, NumerosComoLosMuestraUnaHojaDeCalculo)
{
    prueba::RegionalPrograma es;
    // Four sections, positive; negative; zero; text, spaced with '_' and filled with '*'.
    const char* contable = "_-* #,##0.00_-;-* #,##0.00_-;_-* \"-\"??_-;_-@_-";
    struct Caso {
        double valor;
        const char* codigo;
        const char* texto;
    };
    // A trailing "," divides by 1000: 1,234,567 under "#,##0," becomes 1234.567, shown "1.235",
    // and under "#,##0.0,," 1.234567, shown "1,2".
    const std::vector<Caso> casos = {
        // Text format: the number whole, never cut to units.
        {2828144.3412, "@", "2828144,3412"},
        {-0.25, "@", "-0,25"},
        // Scientific: mantissa rounded, the exponent at least as wide as its zeros.
        {1e-7, "0.00E+00", "1,00E-07"},
        {36980815405, "0.00E+00", "3,70E+10"},
        {9.996, "0.00E+00", "1,00E+01"},
        {0, "0.00E+00", "0,00E+00"},
        {-1234.5, "0.0E+0", "-1,2E+3"},
        {0.00125, "0.0E-0", "1,3E-3"},
        {123456, "##0.0E+0", "123,5E+3"},
        // A "," after the last digit divides by a thousand each.
        {1234567, "#,##0,", "1.235"},
        {1234567, "#,##0.0,,", "1,2"},
        {1500, "0,\" mil\"", "2 mil"},
        // Sections: positive; negative without its sign; zero.
        {-1234.5, "#,##0;(#,##0)", "(1.235)"},
        {1234.5, "#,##0;(#,##0)", "1.235"},
        {0, "#,##0;(#,##0);\"-\"", "-"},
        {-5, "0.00;[Red]0.00", "5,00"},
        {5, "0.00_);(0.00)", "5,00 "},
        // Literals: quoted, escaped, currency in brackets; the sign goes before them.
        {1234.5, "\"$\"#,##0.00", "$1.234,50"},
        {-1234.5, "\"$\"#,##0.00", "-$1.234,50"},
        {1234.5, "#,##0.00\" COP\"", "1.234,50 COP"},
        {1234.5, "[$$-409]#,##0.00", "$1.234,50"},
        {1234.5, "[$COP] #,##0", "COP 1.235"},
        {7, "0\\ \\k\\m", "7 km"},
        {5, "[Red]0.00", "5,00"},
        // Accounting: the zero is a dash, blanks hold the places.
        {0, contable, " -   "},
        {1234.5, contable, " 1.234,50 "},
        {-1234.5, contable, "-1.234,50 "},
        // Placeholders: "#" shows nothing for a missing digit, "?" a blank, literals between digits stay.
        {0, "#,###", ""},
        {3.5, "??0.0?", "  3,5 "},
        {1234, "000-0000", "000-1234"},
        {0.5, "0%", "50%"},
        // Not shown exactly here: the General form, 15 digits.
        {12.5, "# ?/?", "12,5"},
        {123, "[<100]0;0.00", "123"},
        {2828144.3412, "General\" m\"", "2828144,3412 m"},
    };
    // Each value becomes a number cell under its code; a failure shows both the code and the
    // value.
    for (const Caso& c : casos) {
        Formato f;
        f.formatoNumero = QString::fromUtf8(c.codigo);
        EXPECT_EQ(TextoCelda(Celda::DeNumero(c.valor), f), QString::fromUtf8(c.texto)) << c.codigo << " " << c.valor;
    }
}

// "Guardar Como" to text writes each number's value, whatever its format shows.
TEST(GuardarTexto, UnNumeroSeEscribeConSuValor)
{
    prueba::RegionalPrograma es;
    QTemporaryDir dir;
    Libro l;
    Hoja& h = l.agregarHoja(QStringLiteral("Hoja1"));
    const auto con = [&](const char* codigo) {
        Formato f;
        f.formatoNumero = QString::fromUtf8(codigo);
        return l.formato(f);
    };
    // Four codes that would change what is shown: rounding to units, text, thousands and
    // scientific; the file must hold the values.
    h.poner(0, 0, Celda::DeNumero(2828144.3412, con("#,##0")));
    h.poner(0, 1, Celda::DeNumero(-0.25, con("@")));
    h.poner(0, 2, Celda::DeNumero(1234567, con("#,##0,")));
    h.poner(0, 3, Celda::DeNumero(1e-7, con("0.00E+00")));
    const QString archivo = dir.filePath(QStringLiteral("valores.csv"));
    // Writes sheet h with ';' between fields.
    GuardarTexto(h, l, archivo, u';');
    QFile a(archivo);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // BOM, then the values with the regional decimal comma, 1e-7 as "1e-07", and CRLF; the literal
    // is split because '2' is a hex digit and would extend the "\xBF" escape.
    EXPECT_EQ(a.readAll(),
        QByteArray("\xEF\xBB\xBF"
                   "2828144,3412;-0,25;1234567;1e-07\r\n"));
}

} // namespace
} // namespace peln
