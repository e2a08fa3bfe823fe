// The file readers: the same three rows in every file kind, and hostile files
// that must end in a clear message naming the file, never in a crash or a hang.

#include "LibroPrueba.h"
#include "LibroXlsPrueba.h"
#include "VisorPrueba.h"
#include "ZipPrueba.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "import/FuenteFilas.h"
#include "libro/ArchivoLibro.h"
#include "libro/EscritorXlsx.h"
#include "libro/MotivosLectura.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

QString Archivo(const char* nombre)
{
    return QDir(QStringLiteral(PELN_ARCHIVOS_IMPORTAR)).filePath(QString::fromUtf8(nombre));
}

// Drains a source. Siguiente fills v and returns false at the end, so the list holds each row in
// file order. v is reused, and each push_back copies its current value.
std::vector<QStringList> LeerTodo(FuenteFilas& f)
{
    std::vector<QStringList> filas;
    QStringList v;
    while (f.Siguiente(v))
        filas.push_back(v);
    return filas;
}

// Writes the bytes to the path, replacing what is there. The QFile closes when it goes out of
// scope, so the bytes are on disk before any reader opens the path. A failed open ends only this
// helper, as a gtest fatal assertion does in a void function, and marks the test failed.
void Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

QByteArray Utf16(const QString& texto, bool littleEndian)
{
    // WriteBom puts the byte order mark first, so each case hands the text reader a marked UTF-16
    // file.
    QStringEncoder e(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    return e(texto);
}

} // namespace

TEST(LectoresImportacion, CadaTipoDeArchivoDaLasMismasColumnasYFilas)
{
    // The expected header, first row and last row. The accented letters check that each file's
    // encoding, UTF-8 or Windows-1252, is really decoded.
    const QStringList columnas = {"OPERADOR", "LOCALIDAD", "CENTRAL", "NOMBRE", "CALIBRE"};
    const QStringList primera = {"1", "11001", "C1", "CENTRAL ÑUÑOA", "0.4"};
    const QStringList ultima = {"2", "05001", "C3", "MEDELLÍN", "0.6"};
    const struct {
        const char* archivo;
        TipoFuente tipo;
        QChar separador;
        Codificacion codificacion;
    } casos[] = {
        {"centrales.csv", TipoFuente::Texto, u',', Codificacion::Utf8},
        {"centrales_1252.txt", TipoFuente::Texto, u'\t', Codificacion::Windows1252},
        {"centrales.xlsx", TipoFuente::Xlsx, u',', Codificacion::Utf8},
        {"centrales.xls", TipoFuente::Xls, u',', Codificacion::Utf8},
        {"centrales.dbf", TipoFuente::Dbf, u',', Codificacion::Windows1252},
        {"centrales.xml", TipoFuente::Xml, u',', Codificacion::Utf8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo);
        // The kind guessed from the extension must match the kind the case states, so both the
        // guess and the reader are checked for each file.
        EXPECT_EQ(importar::TipoPorExtension(Archivo(c.archivo)), c.tipo);
        OpcionesLectura o;
        o.tipo = c.tipo;
        o.separador = c.separador;
        o.codificacion = c.codificacion;
        // With a '.' decimal separator, the sheet and DBF number 0.4 comes back as "0.4", the same
        // text the delimited files hold.
        o.separadorDecimal = u'.';
        auto f = AbrirFuente(Archivo(c.archivo), o);
        EXPECT_EQ(f->columnas(), columnas);
        const auto filas = LeerTodo(*f);
        ASSERT_EQ(filas.size(), 3u);
        EXPECT_EQ(filas.front(), primera);
        // The middle row's name holds a comma, the CSV's own separator, yet it must come through
        // as one field.
        EXPECT_EQ(filas[1][3], "SAN JOSÉ, NORTE");
        EXPECT_EQ(filas.back(), ultima);
        // After the last row, the progress is exactly 1.0 for every kind.
        EXPECT_DOUBLE_EQ(f->Avance(), 1.0);
    }
}

// The row a message names is the row the user sees: in text and sheets the names
// are row 1 (a sheet's own numbers, rows left out included); DBF and XML count records.
TEST(LectoresImportacion, CadaFilaLlevaElNumeroQueElUsuarioVeEnElArchivo)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("blancos.csv");
    Escribir(csv, "A,B\n1,2\n\n3,4\n");
    const QString xlsx = dir.filePath("saltos.xlsx");
    // Sheet rows are r=4, then a row with no r, which takes the next number (5), then r=9. The
    // numbers are the sheet's own, gaps included.
    EscribirZip(xlsx,
        LibroDeUnaHoja(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                       R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>)"
                       R"(<row r="4"><c r="A4"><v>1</v></c></row><row><c><v>2</v></c></row>)"
                       R"(<row r="9"><c r="A9"><v>3</v></c></row></sheetData></worksheet>)"));
    const struct {
        QString archivo;
        Codificacion codificacion;
        std::vector<qint64> filas;
    } casos[] = {
        {Archivo("centrales.csv"), Codificacion::Utf8, {2, 3, 4}},
        {Archivo("centrales.xlsx"), Codificacion::Utf8, {2, 3, 4}},
        {Archivo("centrales.xls"), Codificacion::Utf8, {2, 3, 4}},
        {Archivo("centrales.dbf"), Codificacion::Windows1252, {1, 3, 4}}, // its second record is deleted
        {Archivo("centrales.xml"), Codificacion::Utf8, {1, 2, 3}},
        {csv, Codificacion::Utf8, {2, 4}},
        {xlsx, Codificacion::Utf8, {4, 5, 9}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo.toStdString());
        OpcionesLectura o;
        o.tipo = importar::TipoPorExtension(c.archivo);
        o.codificacion = c.codificacion;
        auto f = AbrirFuente(c.archivo, o);
        std::vector<qint64> filas;
        QStringList v;
        while (f->Siguiente(v))
            filas.push_back(f->fila());
        EXPECT_EQ(filas, c.filas);
    }
}

// Large shared strings: the ones the sheet's cells use are read as always (the others
// are not kept); a sheet whose cells give more text than the cap is refused with its reason.
TEST(LectoresImportacion, TextosCompartidosGrandesYUnaHojaDeTextoSinFin)
{
    QTemporaryDir dir;
    // Builds a one-sheet workbook whose relationships also name a sharedStrings part, then sets
    // that part to the given entries.
    const auto libro = [](const QByteArray& filas, const QByteArray& compartidos) {
        auto partes = LibroDeUnaHoja(
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + filas
            + "</sheetData></worksheet>");
        partes["xl/_rels/workbook.xml.rels"]
            = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="sharedStrings.xml"/></Relationships>)";
        partes["xl/sharedStrings.xml"] = "<sst>" + compartidos + "</sst>";
        return partes;
    };
    // 2,000 strings of 5,000 characters (10 MB); the sheet uses the 3rd and the 1,999th.
    QByteArray muchos;
    for (int i = 0; i < 2000; ++i)
        muchos += "<si><t>" + QByteArray::number(i) + QByteArray(4990, char('a' + i % 26)) + "</t></si>";
    const QString grande = dir.filePath("grande.xlsx");
    EscribirZip(grande,
        libro(R"(<row r="1"><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>1998</v></c></row>)"
              R"(<row r="2"><c r="A2" t="s"><v>1998</v></c><c r="B2" t="s"><v>2</v></c></row>)",
            muchos));
    OpcionesLectura o;
    o.tipo = TipoFuente::Xlsx;
    auto f = AbrirFuente(grande, o);
    // Entry 2 is "2" plus 4,990 'c' ('a' + 2 % 26). Entry 1998 takes its letter from 'a' + 1998 %
    // 26, computed the same way the writer does.
    const QString dos = "2" + QString(4990, u'c'), casiUltimo = "1998" + QString(4990, QChar(u'a' + 1998 % 26));
    EXPECT_EQ(f->columnas(), QStringList({dos, casiUltimo}));
    const auto filas = LeerTodo(*f);
    // One data row only, since the header row is not returned as a row.
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0], QStringList({casiUltimo, dos}));

    // 1,000 rows of 10 cells, each the one string of 32,767 characters: 327 million in all.
    QByteArray repetidas = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>)";
    for (int r = 2; r <= 1001; ++r) {
        repetidas += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 10; ++c)
            repetidas += R"(<c t="s"><v>0</v></c>)";
        repetidas += "</row>";
    }
    const QString repetido = dir.filePath("repetido.xlsx");
    // The only shared string is 32,767 'z', and 10,000 uses give 327,670,000 characters. The part
    // itself stays small, so only the count of text the cells give can trip the cap.
    EscribirZip(repetido, libro(repetidas, "<si><t>" + QByteArray(32767, 'z') + "</t></si>"));
    // The refusal may come from AbrirFuente or during reading. The try covers both, and reaching
    // ADD_FAILURE means the whole sheet was read.
    try {
        auto r = AbrirFuente(repetido, o);
        LeerTodo(*r);
        ADD_FAILURE() << "se leyó entero";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.texto().contains("caracteres de texto")) << e.texto().toStdString();
        EXPECT_TRUE(e.texto().contains("repetido.xlsx")) << e.texto().toStdString();
    }
}

TEST(LectoresImportacion, LosNumerosDeHojasYDbfSalenConElSeparadorDelPrograma)
{
    // Sheets and DBF hold numbers as numbers, so the decimal separator in their text is the
    // reader's choice, set by the options.
    for (const char* archivo : {"centrales.xlsx", "centrales.xls", "centrales.dbf"}) {
        SCOPED_TRACE(archivo);
        OpcionesLectura o;
        o.tipo = importar::TipoPorExtension(Archivo(archivo));
        o.codificacion = Codificacion::Windows1252;
        o.separadorDecimal = u',';
        auto f = AbrirFuente(Archivo(archivo), o);
        QStringList v;
        ASSERT_TRUE(f->Siguiente(v));
        // Column 4 is CALIBRE, 0.4 in the first row, given back with the comma that was asked for.
        EXPECT_EQ(v[4], "0,4");
    }
}

TEST(LectoresImportacion, TextoDelimitadoConComillasFinesDeLineaYFilasIrregulares)
{
    QTemporaryDir dir;
    // Each case gives bytes, separator, quote character and the rows expected after the header. A
    // CR alone ends a line. Doubled quotes give one quote, and a line end inside quotes stays in
    // the value. A null QChar turns quoting off, so '"' stays in the value. A short row is padded
    // with empty values and a blank line is skipped. A row longer than the header comes back cut
    // to the header's three columns, because LeerTodo does not look at rechazo().
    const struct {
        const char* nombre;
        QByteArray datos;
        QChar separador, comillas;
        std::vector<QStringList> esperado;
    } casos[] = {
        {"crlf", "A;B\r\n1;2\r\n3;4", u';', u'"', {{"1", "2"}, {"3", "4"}}},
        {"cr", "A,B\r1,2\r", u',', u'"', {{"1", "2"}}},
        {"comillas dobladas y salto", "A,B\n\"x \"\"y\"\"\",\"l1\nl2\"\n", u',', u'"', {{"x \"y\"", "l1\nl2"}}},
        {"sin comillas", "A|B\n\"1|2\n", u'|', QChar(), {{"\"1", "2"}}},
        {"filas cortas, largas y en blanco", "A,B,C\n1\n\n1,2,3,4\n", u',', u'"', {{"1", "", ""}, {"1", "2", "3"}}},
        {"bom",
            "\xEF\xBB\xBF"
            "A,B\n1,2\n",
            u',', u'"', {{"1", "2"}}},
        // A spreadsheet's "Unicode text": UTF-16 with its mark, whatever encoding is chosen.
        {"utf-16le con marca", Utf16(QStringLiteral("A\tB\r\nÑUÑOA\t2\r\nSAN JOSÉ\t3\r\n"), true), u'\t', u'"',
            {{"ÑUÑOA", "2"}, {"SAN JOSÉ", "3"}}},
        {"utf-16be con marca", Utf16(QStringLiteral("A;B\n€;\"x;y\"\n"), false), u';', u'"', {{"€", "x;y"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every case writes the same path. The previous source f is destroyed at the end of its
        // iteration, before the file is overwritten.
        const QString ruta = dir.filePath("t.csv");
        Escribir(ruta, c.datos);
        OpcionesLectura o;
        o.separador = c.separador;
        // o.codificacion keeps its default, so the UTF-16 cases are read by their mark alone.
        o.comillas = c.comillas;
        auto f = AbrirFuente(ruta, o);
        // A mark left in place would show up in this first column name, so this check catches a
        // BOM that was not stripped.
        EXPECT_EQ(f->columnas().first(), "A");
        EXPECT_EQ(LeerTodo(*f), c.esperado);
    }
}

TEST(LectoresImportacion, UnArchivoGrandeSeLeeEnBloquesSinPerderFilas)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("grande.csv");
    // 20,000 rows, each with a quoted text. A row lost or split where one block of the file ends
    // and the next begins breaks the numbering checked below.
    QByteArray datos = "N,TEXTO\n";
    for (int i = 1; i <= 20000; ++i)
        datos += QByteArray::number(i) + ",\"FILA " + QByteArray::number(i) + "\"\n";
    Escribir(ruta, datos);
    const QString libro = dir.filePath("grande.xlsx");
    {
        // The writer lives in its own scope, and Cerrar runs before the workbook is read.
        EscritorXlsx w(libro, true);
        w.AgregarHoja("Hoja1");
        w.Escribir(0, 0, Celda::DeTexto("N"), 0);
        w.Escribir(0, 1, Celda::DeTexto("TEXTO"), 0);
        for (int i = 1; i <= 20000; ++i) {
            // Numbers written as numbers must come back as "1", "2" and so on, with no decimals,
            // matching QString::number.
            w.Escribir(i, 0, Celda::DeNumero(i), 0);
            w.Escribir(i, 1, Celda::DeTexto(QStringLiteral("FILA %1").arg(i)), 0);
        }
        w.Cerrar();
    }
    for (const QString& archivo : {ruta, libro}) {
        SCOPED_TRACE(archivo.toStdString());
        OpcionesLectura o;
        o.tipo = importar::TipoPorExtension(archivo);
        auto f = AbrirFuente(archivo, o);
        QStringList v;
        int n = 0;
        // ASSERT stops at the first row out of step, instead of reporting thousands of mismatches.
        while (f->Siguiente(v)) {
            ++n;
            ASSERT_EQ(v[0], QString::number(n));
            ASSERT_EQ(v[1], QStringLiteral("FILA %1").arg(n));
        }
        // The count after the loop catches rows dropped at the end of the file.
        EXPECT_EQ(n, 20000);
    }
}

TEST(LectoresImportacion, LosArchivosHostilesTerminanEnUnMensajeQueNombraElArchivo)
{
    QTemporaryDir dir;
    // Reads a sample file whole. The open is not checked, and a failed open gives empty bytes.
    const auto bytes = [](const char* nombre) {
        QFile f(Archivo(nombre));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // A field of 10 MB with no line end after it.
    QByteArray lineaLarga = "A,B\n1,";
    lineaLarga += QByteArray(10 * 1024 * 1024, 'x');
    // 100,000 elements opened and never closed.
    QByteArray anidado = "<r><fila>";
    for (int i = 0; i < 100000; ++i)
        anidado += "<a>";
    QByteArray dbfMentiroso = bytes("centrales.dbf");
    // The DBF record count starts at byte 4, little-endian, so 0x10 then 0x27 make 0x2710 in its
    // low bytes while the records themselves stay as they were.
    dbfMentiroso[4] = char(0x10);
    dbfMentiroso[5] = char(0x27); // 10000 records declared
    const QByteArray xlsx = bytes("centrales.xlsx");

    // datos is written as is unless zip holds parts. motivo is text the message must hold besides
    // the path. The cases cover invalid UTF-8 in the header, halves of real files, text under a
    // spreadsheet extension, a DBF cut to 20 bytes (shorter than the 32-byte DBF header), and 64
    // MiB of spaces that compress to little. They also cover a row numbered 1,048,577, a column
    // AAAA, and a cell naming shared entry 7 that no part holds.
    const struct {
        const char* nombre;
        const char* archivo;
        TipoFuente tipo;
        QByteArray datos; // empty: the zip below
        std::map<std::string, QByteArray> zip;
        const char* motivo;
    } casos[] = {
        // A data row of bytes that are no UTF-8 is refused on its own (its row, not the file).
        {"nombres de columna con UTF-8 inválido", "a.csv", TipoFuente::Texto, "A,\xC3\x28\n1,2\n", {}, "UTF-8"},
        {"línea de 10 MB", "b.csv", TipoFuente::Texto, lineaLarga, {}, "caracteres"},
        {"comilla sin cerrar", "c.csv", TipoFuente::Texto, "A,B\n\"1,2\n", {}, "comilla"},
        {"xlsx truncado", "d.xlsx", TipoFuente::Xlsx, xlsx.left(xlsx.size() / 2), {}, "d.xlsx"},
        {"texto con extensión xlsx", "e.xlsx", TipoFuente::Xlsx, "A,B\n1,2\n", {}, ".xlsx"},
        {"xls que no es xls", "f.xls", TipoFuente::Xls, "A,B\n1,2\n", {}, "f.xls"},
        {"xls truncado", "g.xls", TipoFuente::Xls, bytes("centrales.xls").left(1500), {}, "g.xls"},
        {"dbf truncado", "h.dbf", TipoFuente::Dbf, bytes("centrales.dbf").left(20), {}, "DBF"},
        {"dbf que miente sobre sus registros", "i.dbf", TipoFuente::Dbf, dbfMentiroso, {}, "10000 registros"},
        {"xml truncado", "j.xml", TipoFuente::Xml, "<r><fila><A>1</A></fila><fila><A>", {}, "j.xml"},
        {"xml anidado sin fin", "k.xml", TipoFuente::Xml, anidado, {}, "anidamiento"},
        {"xml que no es xml", "l.xml", TipoFuente::Xml, "A,B\n1,2", {}, "XML"},
        // The parser would hold the whole comment (or text) before giving it.
        {"xml con un comentario de 20 MB", "q.xml", TipoFuente::Xml,
            "<r><!--" + QByteArray(20 << 20, 'x') + "--><fila><A>1</A></fila></r>", {}, "bytes"},
        {"bomba zip", "m.xlsx", TipoFuente::Xlsx, {},
            LibroDeUnaHoja("<worksheet><sheetData>" + QByteArray(64 << 20, ' ') + "</sheetData></worksheet>"),
            "hostil"},
        {"hoja declarada enorme", "n.xlsx", TipoFuente::Xlsx, {},
            LibroDeUnaHoja(
                R"(<worksheet><dimension ref="A1:XFD1048576"/><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row><row r="1048577"><c r="A1048577"><v>1</v></c></row></sheetData></worksheet>)"),
            "1048576 filas"},
        {"celda más allá de la última columna", "o.xlsx", TipoFuente::Xlsx, {},
            LibroDeUnaHoja(
                R"(<worksheet><sheetData><row r="1"><c r="AAAA1"><v>1</v></c></row></sheetData></worksheet>)"),
            "columnas"},
        {"texto compartido inexistente", "p.xlsx", TipoFuente::Xlsx, {},
            LibroDeUnaHoja(
                R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>7</v></c></row></sheetData></worksheet>)"),
            "texto compartido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QString::fromUtf8(c.archivo));
        // An empty zip map selects the raw bytes.
        if (c.zip.empty())
            Escribir(ruta, c.datos);
        else
            EscribirZip(ruta, c.zip);
        OpcionesLectura o;
        o.tipo = c.tipo;
        try {
            auto f = AbrirFuente(ruta, o);
            LeerTodo(*f);
            // Reaching here means neither opening nor reading refused the file.
            ADD_FAILURE() << "se leyó sin error";
        } catch (const ErrorUsuario& e) {
            // The full path must be in the message, not just the file name.
            EXPECT_TRUE(e.texto().contains(ruta)) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
        }
        // The viewer reads the same file, or refuses it naming it.
        try {
            // AbrirLibro may open these files. Only when it refuses must its message name the
            // path; what it reads is not checked here.
            AbrirLibro(ruta);
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.texto().contains(ruta)) << e.texto().toStdString();
        }
    }
}

// A workbook's sheet by its name (any case); none named reads the first, an
// unknown name is refused naming the sheet.
TEST(LectoresImportacion, LaHojaElegidaDelLibro)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("dos.xlsx"));
    {
        // Two sheets, each with the header "HOJA" and one row holding the sheet's own name, so
        // that row tells which sheet was read.
        EscritorXlsx w(ruta, false);
        for (const char* hoja : {"Primera", "Segunda"}) {
            w.AgregarHoja(QString::fromLatin1(hoja));
            w.Escribir(0, 0, Celda::DeTexto(QStringLiteral("HOJA")), 0);
            w.Escribir(1, 0, Celda::DeTexto(QString::fromLatin1(hoja)), 0);
        }
        w.Cerrar();
    }
    // The sheet names come back in workbook order.
    EXPECT_EQ(HojasLibro(ruta, TipoFuente::Xlsx), QStringList({"Primera", "Segunda"}));
    struct Caso {
        const char* hoja;
        const char* primeraFila; // empty: refused
    };
    for (const Caso& c :
        {Caso{"", "Primera"}, Caso{"Segunda", "Segunda"}, Caso{"segunda", "Segunda"}, Caso{"Tercera", ""}}) {
        OpcionesLectura o;
        o.tipo = TipoFuente::Xlsx;
        o.hoja = QString::fromLatin1(c.hoja);
        // An empty expected row marks a refusal case. The refusal must come from AbrirFuente
        // itself, before any row is read.
        if (!*c.primeraFila) {
            try {
                AbrirFuente(ruta, o);
                ADD_FAILURE() << c.hoja;
            } catch (const ErrorUsuario& e) {
                EXPECT_TRUE(e.texto().contains("no tiene la hoja \"Tercera\"")) << e.texto().toStdString();
                EXPECT_TRUE(e.texto().contains("dos.xlsx"));
            }
            continue;
        }
        auto f = AbrirFuente(ruta, o);
        const auto filas = LeerTodo(*f);
        ASSERT_EQ(filas.size(), 1u) << c.hoja;
        EXPECT_EQ(filas[0][0], QString::fromLatin1(c.primeraFila));
    }
    // An .xls workbook by the name of its sheet gives the same rows as by default.
    const QStringList hojas = HojasLibro(Archivo("centrales.xls"), TipoFuente::Xls);
    ASSERT_FALSE(hojas.isEmpty());
    OpcionesLectura o;
    o.tipo = TipoFuente::Xls;
    auto porDefecto = AbrirFuente(Archivo("centrales.xls"), o);
    o.hoja = hojas.front();
    auto porNombre = AbrirFuente(Archivo("centrales.xls"), o);
    EXPECT_EQ(LeerTodo(*porNombre), LeerTodo(*porDefecto));
    o.hoja = QStringLiteral("Tercera");
    EXPECT_THROW(AbrirFuente(Archivo("centrales.xls"), o), ErrorUsuario);
    // A text file has no sheets: asking for them gives an empty list, not a refusal.
    EXPECT_TRUE(HojasLibro(Archivo("centrales.csv"), TipoFuente::Texto).isEmpty());
}

// A start tag of 200,000 attributes is refused at the tag, by the count of its
// attributes in the bytes, before the parser takes them one by one. An '=' in a
// comment, CDATA, a declaration or a quoted value is no attribute.
TEST(LectoresImportacion, UnaEtiquetaDeDemasiadosAtributosSeRechazaAlContarlos)
{
    QTemporaryDir dir;
    // One element with 200,000 attributes, a0 to a199999, each set to "1".
    QByteArray muchos = "<r><fila";
    for (int i = 0; i < 200000; ++i)
        muchos += " a" + QByteArray::number(i) + "=\"1\"";
    muchos += "/></r>";
    const QString hostil = dir.filePath(QStringLiteral("atributos.xml"));
    Escribir(hostil, muchos);
    OpcionesLectura o;
    o.tipo = TipoFuente::Xml;
    try {
        auto f = AbrirFuente(hostil, o);
        // The refusal is expected from AbrirFuente, so opening alone must throw.
        ADD_FAILURE() << "se leyó sin error";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(
            e.texto().contains(QStringLiteral("una etiqueta tiene más de %1 atributos").arg(MaxColumnasFuente + 32)))
            << e.texto().toStdString();
        EXPECT_TRUE(e.texto().contains(hostil));
    }

    const QByteArray iguales(5000, '=');
    const QString bien = dir.filePath(QStringLiteral("iguales.xml"));
    // Runs of '=' sit in an entity value, a comment, a processing instruction, a double-quoted
    // value, a single-quoted value that also holds '>', and CDATA. Only A and C are attributes.
    // The entity is declared but not used.
    Escribir(bien,
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + iguales + "\">]><r><!-- <x " + iguales + " --><?pi <x "
            + iguales + "?><fila A=\"" + iguales + "\" C='>" + iguales + "'><B><![CDATA[<y " + iguales
            + "]]></B></fila></r>");
    auto f = AbrirFuente(bien, o);
    // Attributes become columns first, in their order, then the child element B.
    EXPECT_EQ(f->columnas(), QStringList({"A", "C", "B"}));
    const auto filas = LeerTodo(*f);
    ASSERT_EQ(filas.size(), 1u);
    // C's value keeps its leading '>' and B keeps "<y ", so neither ended a tag or opened one.
    EXPECT_EQ(filas[0],
        QStringList(
            {QString::fromLatin1(iguales), u'>' + QString::fromLatin1(iguales), "<y " + QString::fromLatin1(iguales)}));
}

// Well-formed XML past a limit of the XML reader (an entity that expands too far, a name
// too long) is refused naming the limit, not as text that is no XML; just under the name
// limit it is read.
TEST(LectoresImportacion, UnXmlBienFormadoQuePasaUnLimiteDelLectorLoNombra)
{
    QTemporaryDir dir;
    // Names one byte over the limit and exactly at it, to pin the boundary on both sides.
    const QByteArray largo(MaxNombreXml + 1, 'n');
    const QByteArray justo(MaxNombreXml, 'n');
    // Entity e expands to 5,000 characters at its use. The element and attribute cases use the
    // long name. The last case uses a name of exactly MaxNombreXml bytes and must read the one row
    // {"1"}.
    const struct {
        const char* nombre;
        QByteArray datos;
        const char* motivo; // none: read
    } casos[] = {
        {"entidad", "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(5000, 'a') + "\">]><r><f><A>&e;</A></f></r>",
            "una entidad se expande a más de"},
        {"elemento", "<r><f><" + largo + ">1</" + largo + "></f></r>", "un nombre de elemento o de atributo pasa de"},
        {"atributo", "<r><f " + largo + "=\"1\"/></r>", "un nombre de elemento o de atributo pasa de"},
        {"elemento en el límite", "<r><f><" + justo + ">1</" + justo + "></f></r>", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("limite.xml"));
        Escribir(ruta, c.datos);
        OpcionesLectura o;
        o.tipo = TipoFuente::Xml;
        try {
            auto f = AbrirFuente(ruta, o);
            const auto filas = LeerTodo(*f);
            // A case with a motivo must not get this far.
            EXPECT_FALSE(c.motivo) << "se leyó";
            ASSERT_EQ(filas.size(), 1u);
            EXPECT_EQ(filas[0], QStringList{"1"});
        } catch (const ErrorUsuario& e) {
            // A refusal where none is expected fails at once.
            ASSERT_TRUE(c.motivo) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.motivo))) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QStringLiteral("el límite del lector de XML"))) << e.texto().toStdString();
            // The message names the reader's limit and does not call the file invalid XML.
            EXPECT_FALSE(e.texto().contains(QStringLiteral("no es XML válido"))) << e.texto().toStdString();
        }
    }
}

// The built-in date formats whose code depends on the language (27 to 36, 50 to 58)
// are dates for the viewer as for the import: serial 45000 is 15 March 2023.
TEST(LectoresImportacion, UnaFechaDeFormatoIncorporadoSeLeeIgualEnElVisorYEnLaImportacion)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("fecha.xlsx"));
    // A2 uses style 1 and B2 style 2, both on serial 45000.
    auto partes = LibroDeUnaHoja(
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>FECHA</t></is></c><c r="B1" t="inlineStr"><is><t>OTRA</t></is></c></row>)"
        R"(<row r="2"><c r="A2" s="1"><v>45000</v></c><c r="B2" s="2"><v>45000</v></c></row></sheetData></worksheet>)");
    // Links the styles part by its relationship type, alongside the sheet.
    partes["xl/_rels/workbook.xml.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
          R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    // Style 0 has format 0. Style 1 has format 30 and style 2 format 57, one from each
    // language-dependent range, and no format code for either is given in the part.
    partes["xl/styles.xml"]
        = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="3">)"
          R"(<xf numFmtId="0"/><xf numFmtId="30" applyNumberFormat="1"/><xf numFmtId="57" applyNumberFormat="1"/></cellXfs></styleSheet>)";
    EscribirZip(ruta, partes);

    const Libro visor = AbrirLibro(ruta);
    OpcionesLectura o;
    o.tipo = TipoFuente::Xlsx;
    auto importacion = AbrirFuente(ruta, o);
    const auto filas = LeerTodo(*importacion);
    ASSERT_EQ(filas.size(), 1u);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        // The viewer counts rows from 0, so row 1 is the sheet's row 2. Both cells must be typed
        // as dates on the same day.
        const Celda& celda = visor.hojas[0].celda(1, c);
        ASSERT_EQ(celda.tipo, TipoCelda::Fecha);
        EXPECT_EQ(celda.fecha().date(), QDate(2023, 3, 15));
        // The import gives the date as text through TextoFecha, so both paths agree on the day.
        EXPECT_EQ(filas[0][c], TextoFecha(QDate(2023, 3, 15)));
    }
}

// A row of another width than the header, in an .xlsx and in the .xls LibreOffice
// makes of it: an empty cell past the header is dropped and missing trailing cells
// are empty; a value past the header refuses the row, naming it and why.
TEST(LectoresImportacion, UnaFilaMasAnchaQueElEncabezadoSeAjustaOSeRechaza)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("anchos.xlsx"));
    // Row 2 has a formula in C2 whose result is an empty string. Row 3 has one cell, row 4 a real
    // value in C, and row 5 a number in B.
    auto partes = LibroDeUnaHoja(prueba::Hoja(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>UNO</t></is></c><c r="B1" t="inlineStr"><is><t>DOS</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="B2" t="inlineStr"><is><t>b</t></is></c><c r="C2" t="str"><f>""</f><v></v></c></row>)"
        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>c</t></is></c></row>)"
        R"(<row r="4"><c r="A4" t="inlineStr"><is><t>d</t></is></c><c r="B4" t="inlineStr"><is><t>e</t></is></c><c r="C4" t="inlineStr"><is><t>f</t></is></c></row>)"
        R"(<row r="5"><c r="A5" t="inlineStr"><is><t>g</t></is></c><c r="B5"><v>5</v></c></row>)"));
    // The parts LibreOffice needs to open it too.
    partes["[Content_Types].xml"]
        = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";
    partes["_rels/.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    partes["xl/_rels/workbook.xml.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    EscribirZip(xlsx, partes);
    std::vector<std::pair<QString, TipoFuente>> archivos = {{xlsx, TipoFuente::Xlsx}};
    // The .xls case runs only when soffice is on the path; otherwise only the .xlsx is checked.
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        QTemporaryDir perfil;
        QProcess p;
        // A fresh profile directory lets the headless conversion run on its own. It writes
        // anchos.xls next to the .xlsx in dir.
        p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + perfil.path(), QStringLiteral("--headless"),
                QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), xlsx});
        // Up to three minutes for the conversion. A timeout or a non-zero exit fails the test.
        ASSERT_TRUE(p.waitForFinished(180000) && p.exitCode() == 0);
        archivos.push_back({dir.filePath(QStringLiteral("anchos.xls")), TipoFuente::Xls});
    }
    struct Fila {
        qint64 numero;
        QStringList valores;
        QString rechazo;
        // The checks below compare field by field rather than with this operator, so a failure
        // names the row index.
        bool operator==(const Fila&) const = default;
    };
    // Row 3's missing B comes back empty. Row 4 is still returned, cut to the header's two values,
    // with rechazo() saying why. The other rows have an empty rechazo().
    const std::vector<Fila> esperadas = {
        {2, {"a", "b"}, {}},
        {3, {"c", ""}, {}},
        {4, {"d", "e"}, QStringLiteral("la fila tiene 3 campos y el encabezado 2")},
        {5, {"g", "5"}, {}},
    };
    for (const auto& [ruta, tipo] : archivos) {
        SCOPED_TRACE(ruta.toStdString());
        OpcionesLectura o;
        o.tipo = tipo;
        auto f = AbrirFuente(ruta, o);
        EXPECT_EQ(f->columnas(), QStringList({"UNO", "DOS"}));
        std::vector<Fila> filas;
        QStringList v;
        while (f->Siguiente(v))
            filas.push_back({f->fila(), v, f->rechazo()});
        ASSERT_EQ(filas.size(), esperadas.size());
        for (std::size_t i = 0; i < filas.size(); ++i) {
            EXPECT_EQ(filas[i].numero, esperadas[i].numero) << i;
            EXPECT_EQ(filas[i].valores, esperadas[i].valores) << i;
            EXPECT_EQ(filas[i].rechazo, esperadas[i].rechazo) << i;
        }
    }
}

namespace {

// An .xls whose three sheets each declare 65,536 rows of 256 columns: the first holds a header
// and two rows written out of order (a cell of row 1 twice, the last one kept), a number of a
// long format and a date; the others a cell each.
QByteArray XlsDeclaraDeMas()
{
    using namespace xls;
    const QByteArray largo(2000, '0'); // a format of 2,000 characters, no date
    // Formats 164 (2,000 characters) and 165 (a date) are defined, and three Xf records are built
    // from 0, 164 and 165.
    const QByteArray globales
        = FormatoNumero(164, largo) + FormatoNumero(165, "dd/mm/yyyy") + Xf(0) + Xf(164) + Xf(165);
    // Row 2 is written before row 1, and cell (1,0) first as "x" then as "a". The reader must
    // place cells by their numbers and keep the last value.
    const QByteArray primera = Dimension(65536, 256) + Etiqueta(0, 0, "TEXTO") + Etiqueta(0, 1, "NUMERO")
        + Etiqueta(0, 2, "FECHA") + Etiqueta(2, 0, "b") + Numero(2, 1, 1, 2.25) + Numero(1, 2, 2, 45306)
        + Etiqueta(1, 0, "x") + Numero(1, 1, 1, 1.5) + Etiqueta(1, 0, "a");
    // Sheets two and three declare the same size but each holds one number, 2 and 3.
    std::vector<HojaXls> hojas = {{"Uno", primera}, {"Dos", Dimension(65536, 256) + Numero(0, 0, 0, 2)},
        {"Tres", Dimension(65536, 256) + Numero(0, 0, 0, 3)}};
    return Compuesto(FlujoLibro(globales, hojas));
}

// An .xls of a header and `filas` rows whose cells all name one shared text of 8,000 characters.
QByteArray XlsTextoRepetido(int filas)
{
    using namespace xls;
    // The header is shared entry 0, "TEXTO". Each data row names entry 1, 8,000 'x'.
    QByteArray hoja = Dimension(65536, 256) + EtiquetaCompartida(0, 0, 0);
    for (int f = 1; f <= filas; ++f)
        hoja += EtiquetaCompartida(unsigned(f), 0, 1);
    return Compuesto(FlujoLibro(Compartidos({"TEXTO", QByteArray(8000, 'x')}), {{"Hoja1", hoja}}));
}

// "A", "B", ... "XFD" for a column from 0.
QByteArray Letras(int col)
{
    QByteArray r;
    // Bijective base 26. For col 27, n=28 gives 'B', then n=1 gives 'A', so "AB". Col 25 gives
    // "Z", and col 26 gives "AA".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        r.prepend(char('A' + (n - 1) % 26));
    return r;
}

// 20 rows of 16,384 cells written from the last column to the first, each holding its column's
// number; then column F again, as -5.
QByteArray HojaDesordenada()
{
    QByteArray filas;
    for (int f = 1; f <= 20; ++f) {
        const QByteArray n = QByteArray::number(f);
        filas += "<row r=\"" + n + "\">";
        // Columns are written from XFD down to A, so each cell comes after every cell to its right
        // in the same row.
        for (int c = 16383; c >= 0; --c)
            filas += "<c r=\"" + Letras(c) + n + "\"><v>" + QByteArray::number(c) + "</v></c>";
        // F is written a second time, so a reader that keeps the last value gives -5.
        filas += "<c r=\"F" + n + "\"><v>-5</v></c></row>";
    }
    return prueba::Hoja(filas);
}

} // namespace

// Files small on disk that would take gigabytes or minutes to read: the viewer and the import
// each read them within their caps or refuse them naming the cap (the same for both). What they
// read is checked where they read it; time and memory are measured in bench/.
TEST(LectoresImportacion, LosArchivosHostilesSeLeenDentroDeSusTopesOSeRechazanNombrandolos)
{
    QTemporaryDir dir;
    // The header is UNO and DOS, with DOS taken from shared entry 0, followed by one data row of 1
    // and 2.
    const QByteArray encabezado
        = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>UNO</t></is></c><c r="B1" t="s"><v>0</v></c></row>)"
          R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c></row>)";
    std::map<std::string, QByteArray> partes = LibroDeUnaHoja(prueba::Hoja(encabezado));
    partes["xl/sharedStrings.xml"] = "<sst><si><t>DOS</t></si></sst>";
    // The same parts without the sheet, for a case that supplies its sheet as a repeated part.
    std::map<std::string, QByteArray> sinHoja = partes;
    sinHoja.erase("xl/worksheets/sheet1.xml");
    // Returns a case's writer. The parts and repeated parts are copied into the closure, so each
    // case's writer holds its own. As the cases use them, repeated parts are an opening, a piece,
    // a closing and a count.
    const auto xlsx = [&](std::map<std::string, QByteArray> partes, std::map<std::string, ParteRepetida> repetidas) {
        return [partes, repetidas](
                   const QString& ruta) mutable { ASSERT_TRUE(EscribirZipConRepetidas(ruta, partes, repetidas)); };
    };
    // A writer for a file given as plain bytes.
    const auto bytes = [](QByteArray datos) { return [datos](const QString& ruta) { Escribir(ruta, datos); }; };
    // No check on the viewer's workbook.
    const auto sinCeldas = [](const Libro&) {};
    // The cases are 70,000 empty xf records, and 300u << 20 >> 5 (9,830,400) copies of a 30-byte
    // shared entry, about 295 million bytes, none of them used by the sheet. They also include
    // 100,000 ranges over all 16,384 columns, which the viewer must end with 16,384 widths, and
    // the unordered sheet, which the viewer reads and the import refuses for its width.
    const struct {
        const char* nombre;
        const char* archivo;
        std::function<void(const QString&)> escribir;
        const char* visor; // the viewer's refusal; null: it opens
        const char* importacion; // the import's refusal; null: its rows are read
        std::function<void(const Libro&)> libro; // what the viewer shows
        std::vector<QStringList> filas; // what the import reads
    } casos[] = {
        {"estilos de 70.000 formatos vacíos", "estilos.xlsx",
            xlsx(partes, {{"xl/styles.xml", {"<styleSheet><cellXfs>", "<xf/>", "</cellXfs></styleSheet>", 70000}}}),
            "la parte \"xl/styles.xml\" tiene más de 65", "la parte \"xl/styles.xml\" tiene más de 65", sinCeldas, {}},
        {"textos compartidos de 300 MB, sin usar", "compartidos.xlsx",
            xlsx(LibroDeUnaHoja(prueba::Hoja(encabezado)),
                {{"xl/sharedStrings.xml",
                    {"<sst><si><t>DOS</t></si>", "<si><t>texto sin usar</t></si>", "</sst>", 300u << 20 >> 5}}}),
            "sus textos compartidos ocupan más de 268", "sus textos compartidos ocupan más de 268", sinCeldas, {}},
        {"100.000 rangos de toda la hoja", "columnas.xlsx",
            xlsx(sinHoja,
                {{"xl/worksheets/sheet1.xml",
                    {"<worksheet><cols>", "<col min=\"1\" max=\"16384\" width=\"20\"/>",
                        "</cols><sheetData>" + encabezado + "</sheetData></worksheet>", 100000}}}),
            nullptr, nullptr, [](const Libro& l) { EXPECT_EQ(l.hojas.at(0).anchos.size(), 16384u); }, {{"1", "2"}}},
        {"celdas de la última columna a la primera", "desordenada.xlsx", xlsx(LibroDeUnaHoja(HojaDesordenada()), {}),
            nullptr, "tiene más de 1024 columnas",
            [](const Libro& l) {
                // Columns written out of order land in place, and the second write of F wins.
                const peln::Hoja& h = l.hojas.at(0);
                for (int f = 0; f < 20; ++f) {
                    EXPECT_EQ(h.celda(f, 0).numero, 0);
                    EXPECT_EQ(h.celda(f, 4).numero, 4);
                    EXPECT_EQ(h.celda(f, 5).numero, -5);
                    EXPECT_EQ(h.celda(f, 16383).numero, 16383);
                }
            },
            {}},
        {".xls que declara 65.536 x 256 celdas por hoja, desordenado", "declarado.xls", bytes(XlsDeclaraDeMas()),
            nullptr, nullptr,
            [](const Libro& l) {
                // All three sheets are read. Row 1's date column keeps its serial and is typed as
                // a date.
                ASSERT_EQ(l.hojas.size(), 3u);
                const peln::Hoja& h = l.hojas[0];
                EXPECT_EQ(h.celda(1, 0).texto, QStringLiteral("a"));
                EXPECT_EQ(h.celda(1, 1).numero, 1.5);
                EXPECT_EQ(h.celda(1, 2).tipo, TipoCelda::Fecha);
                EXPECT_EQ(h.celda(1, 2).numero, 45306);
                EXPECT_EQ(h.celda(2, 0).texto, QStringLiteral("b"));
                EXPECT_EQ(h.celda(2, 1).numero, 2.25);
                EXPECT_EQ(l.hojas[2].celda(0, 0).numero, 3);
            },
            {{"a", "1.5"}, {"b", "2.25"}}},
        // 40 million characters: past the viewer's cap, within the import's for a sheet.
        {".xls de 5.000 celdas de un texto de 8.000", "texto.xls", bytes(XlsTextoRepetido(5000)),
            "caracteres de texto; es demasiado grande para abrirlo", nullptr, sinCeldas, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QString::fromUtf8(c.archivo));
        // Each case writes its file, then the viewer and the import are checked on that same file.
        c.escribir(ruta);
        // The viewer gets the expected refusal, null when it must open the file, and the check to
        // run on what it shows.
        EsperarVisor(ruta, c.visor, c.libro);
        try {
            OpcionesLectura o;
            o.tipo = importar::TipoPorExtension(ruta);
            // A '.' decimal separator, so numbers such as 1.5 compare with the text in the cases.
            o.separadorDecimal = u'.';
            auto f = AbrirFuente(ruta, o);
            // The first rows, as many as the case gives, each up to its width.
            std::vector<QStringList> filas;
            // Every row is read to the end, so a cap met late still throws. Only as many rows as
            // the case gives are kept, each cut to its expected width.
            for (QStringList v; f->Siguiente(v);)
                if (filas.size() < c.filas.size())
                    filas.push_back(v.mid(0, c.filas[filas.size()].size()));
            // Reaching here when a refusal is expected is a failure.
            EXPECT_EQ(c.importacion, nullptr) << "la importación lo leyó";
            EXPECT_EQ(filas, c.filas);
        } catch (const ErrorUsuario& e) {
            // The refusal is checked against the case's expected text and the path.
            EsperarRechazo(e, c.importacion, ruta);
        }
    }
}
