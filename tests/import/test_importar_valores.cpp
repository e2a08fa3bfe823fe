// Values the readers used to lose, through the path a user takes: a file on disk,
// the mapping, the normaliser and the posting. Each case gives the file and what
// comes of each row: the operator's value stored, or the row refused with its row
// and reason in the format's log (or the load refused, saying why).

#include "../reports/ApoyoLibro.h"
#include "FixturaImportacion.h"
#include "LibroPrueba.h"
#include "data/Error.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <shapefil.h>

#include <limits>
#include <variant>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

// A DBF field, and each record's value for it: a text, or a number (NaN and the
// infinities as a program writes them).
struct CampoDbf {
    const char* nombre;
    char tipo; // 'C', 'N' or 'M'
    int ancho, decimales;
};
using ValorDbf = std::variant<QByteArray, double>;

// Writes the DBF through shapelib with the given version byte (0x83: dBASE III with a
// memo file, 0x8B: dBASE IV with one).
void EscribirDbf(const QString& ruta, const std::vector<CampoDbf>& campos,
    const std::vector<std::vector<ValorDbf>>& registros, char version = 0x03)
{
    DBFHandle h = DBFCreate(QFile::encodeName(ruta).constData());
    ASSERT_NE(h, nullptr);
    for (const CampoDbf& c : campos)
        ASSERT_GE(DBFAddNativeFieldType(h, c.nombre, c.tipo, c.ancho, c.decimales), 0);
    for (int r = 0; r < int(registros.size()); ++r)
        for (int c = 0; c < int(campos.size()); ++c) {
            const ValorDbf& v = registros[std::size_t(r)][std::size_t(c)];
            if (const double* x = std::get_if<double>(&v))
                ASSERT_TRUE(DBFWriteDoubleAttribute(h, r, c, *x));
            else
                ASSERT_TRUE(DBFWriteStringAttribute(h, r, c, std::get<QByteArray>(v).constData()));
        }
    DBFClose(h);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(&version, 1);
}

// A dBASE III memo file: 512-byte blocks, block 0 the header, each text ending in 0x1A 0x1A.
QByteArray MemosDbase3(const std::vector<QByteArray>& textos)
{
    QByteArray r(512, '\0');
    for (const QByteArray& t : textos) {
        QByteArray b = t + "\x1A\x1A";
        b.resize(((b.size() + 511) / 512) * 512, '\0');
        r += b;
    }
    const quint32 libre = quint32(r.size() / 512);
    for (int i = 0; i < 4; ++i)
        r[i] = char((libre >> (8 * i)) & 0xFF);
    return r;
}

// A dBASE IV memo file of 64-byte blocks: each text after FF FF 08 00 and its length
// (the 8 header bytes included).
QByteArray MemosDbase4(const std::vector<QByteArray>& textos)
{
    QByteArray r(64, '\0');
    r[20] = 64;
    for (const QByteArray& t : textos) {
        QByteArray b("\xFF\xFF\x08\x00", 4);
        const quint32 largo = quint32(t.size() + 8);
        for (int i = 0; i < 4; ++i)
            b += char((largo >> (8 * i)) & 0xFF);
        b += t;
        b.resize(((b.size() + 63) / 64) * 64, '\0');
        r += b;
    }
    return r;
}

class Valores : public ::testing::Test {
protected:
    EntornoImportacion e;
    QTemporaryDir dir;

    QString ruta(const QString& nombre) const { return QDir(dir.path()).filePath(nombre); }

    QString escribir(const QString& nombre, const QByteArray& datos)
    {
        QFile f(ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
        return ruta(nombre);
    }

    // The wizard's run: the file read as its kind, columns mapped by name unless a
    // mapping is given, every row posted; warnings collected.
    ResultadoPosteo importar(const QString& tabla, const QString& archivo, const std::vector<ParMapeo>& pares = {},
        Codificacion codificacion = Codificacion::Utf8)
    {
        OpcionesLectura o;
        o.tipo = TipoDeArchivo(archivo);
        o.separador = u';';
        o.codificacion = codificacion;
        auto fuente = AbrirFuente(archivo, o);
        const ContextoCargue c = e.contexto(tabla);
        Normalizador n(e.con(), c);
        ControlPosteo control;
        control.advertencia
            = [&](qint64 fila, const QString& aviso) { avisos << QStringLiteral("Fila %1: %2").arg(fila).arg(aviso); };
        const Mapeo mapeo = pares.empty() ? MapeoAutomatico(tabla, fuente->columnas()) : Mapeo{tabla, pares};
        return PostearFilas(e.con(), c, *fuente, mapeo, n, control);
    }

    QStringList guardadas(const QString& columnas, const QString& tabla)
    {
        return e.filas(QStringLiteral("SELECT %1 FROM %2 WHERE Loaded = 1 ORDER BY 1").arg(columnas, tabla));
    }
    QStringList log(const QString& tabla)
    {
        QStringList r = e.filas(QStringLiteral("SELECT Error FROM %1TmpLog").arg(tabla));
        r.sort();
        return r;
    }

    QStringList avisos;
};

// -------- XML: every element of every row

// The first row leaves out an element the later rows have (and one gives a column as an
// attribute): the columns are those of all rows, and each row's value lands in its column.
TEST_F(Valores, XmlUnElementoQueFaltaEnLaPrimeraFilaNoSePierdeEnLasDemas)
{
    const QString archivo = escribir("centrales.xml",
        "<?xml version=\"1.0\"?>\n<centrales>\n"
        "<central><IDOPERADOR>1</IDOPERADOR><IDLOCALIDAD>05001</IDLOCALIDAD><IDCENTRAL>X01</IDCENTRAL>"
        "<NOMBRECENTRAL>NOMBRE</NOMBRECENTRAL></central>\n"
        "<central IDOPERADOR=\"1\"><IDLOCALIDAD>05001</IDLOCALIDAD><IDCENTRAL>X02</IDCENTRAL>"
        "<NOMBRECENTRAL>NOMBRE</NOMBRECENTRAL><TECNOLOGIAINALAMBRICA>GSM</TECNOLOGIAINALAMBRICA></central>\n"
        "<central><TECNOLOGIAINALAMBRICA>CDMA</TECNOLOGIAINALAMBRICA><IDCENTRAL>X03</IDCENTRAL>"
        "<IDOPERADOR>1</IDOPERADOR><IDLOCALIDAD>05001</IDLOCALIDAD><NOMBRECENTRAL>OTRO</NOMBRECENTRAL></central>\n"
        "</centrales>\n");
    OpcionesLectura o;
    o.tipo = TipoFuente::Xml;
    EXPECT_EQ(AbrirFuente(archivo, o)->columnas(),
        QStringList({"IDOPERADOR", "IDLOCALIDAD", "IDCENTRAL", "NOMBRECENTRAL", "TECNOLOGIAINALAMBRICA"}));
    const ResultadoPosteo r = importar("CXH1", archivo);
    EXPECT_EQ(r.posteadas, 3);
    EXPECT_EQ(guardadas("IdCentral, NombreCentral, TecnologiaInAlambrica", "CXH1"),
        QStringList({"X01|NOMBRE|-", "X02|NOMBRE|GSM", "X03|OTRO|CDMA"}));
    EXPECT_TRUE(log("CXH1").isEmpty());
}

// An element named twice in a row is a column of its own, numbered as a repeated name is.
TEST_F(Valores, XmlUnElementoRepetidoEsOtraColumna)
{
    const QString archivo
        = escribir("repetido.xml", "<filas><fila><A>1</A><B>x</B></fila><fila><A>2</A><B>y</B><B>z</B></fila></filas>");
    OpcionesLectura o;
    o.tipo = TipoFuente::Xml;
    auto f = AbrirFuente(archivo, o);
    EXPECT_EQ(f->columnas(), QStringList({"A", "B", "B (2)"}));
    QStringList v;
    std::vector<QStringList> filas;
    while (f->Siguiente(v))
        filas.push_back(v);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0], QStringList({"1", "x", ""}));
    EXPECT_EQ(filas[1], QStringList({"2", "y", "z"}));
}

// -------- DBF memo fields

// A memo field holds the number of the block where its text is, in the memo file beside
// the table: the text is stored (dBASE III and IV files), a block outside the file refuses
// its row, and without the memo file a load that maps the field is refused as a whole.
TEST_F(Valores, DbfElMemoSeLeeDeSuArchivoOSeRechazaConSuMotivo)
{
    enum Memos { Ninguno, Dbase3, Dbase4 };
    struct Caso {
        const char* nombre;
        char version;
        Memos memos;
        const char* bloqueSegundo; // the second record's block number
        QStringList guardadas;
        QStringList log;
        const char* error; // the load refused with this, or none
    };
    const QString sinDbt = QStringLiteral(
        "La columna \"NOMBRE\" del archivo \"%1\" no se puede importar: es un campo memo y falta su archivo de "
        "memos (centrales.dbt) junto al archivo.");
    const Caso casos[] = {
        {"dBASE III", char(0x83), Dbase3, "2", {"X01|CENTRAL ÑUÑOA", "X02|SAN JOSÉ"}, {}, nullptr},
        {"dBASE IV", char(0x8B), Dbase4, "2", {"X01|CENTRAL ÑUÑOA", "X02|SAN JOSÉ"}, {}, nullptr},
        {"bloque fuera del archivo", char(0x83), Dbase3, "99", {"X01|CENTRAL ÑUÑOA"},
            {"Fila 2: el memo del campo NOMBRE apunta al bloque 99, que no está en el archivo de memos"}, nullptr},
        {"sin archivo de memos", char(0x83), Ninguno, "2", {}, {}, "sin"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir carpeta;
        const QString dbf = QDir(carpeta.path()).filePath("centrales.dbf");
        EscribirDbf(dbf,
            {{"IDOPERADOR", 'N', 5, 0}, {"IDLOC", 'C', 5, 0}, {"IDCENTRAL", 'C', 10, 0}, {"NOMBRE", 'M', 10, 0}},
            {{1.0, QByteArray("05001"), QByteArray("X01"), QByteArray("1")},
                {1.0, QByteArray("05001"), QByteArray("X02"), QByteArray(c.bloqueSegundo)}},
            c.version);
        // The texts in the operator's code page.
        const std::vector<QByteArray> textos = {"CENTRAL \xD1U\xD1OA", "SAN JOS\xC9"};
        if (c.memos != Ninguno) {
            QFile m(QDir(carpeta.path()).filePath("CENTRALES.DBT"));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
            m.write(c.memos == Dbase3 ? MemosDbase3(textos) : MemosDbase4(textos));
        }
        e.sql("DELETE FROM CXH1");
        e.sql("DELETE FROM CXH1TmpLog");
        // DBF field names are at most 10 characters: mapped by hand.
        const std::vector<ParMapeo> mapeo = {{"IdOperador", "IDOPERADOR"}, {"IdLocalidad", "IDLOC"},
            {"IdCentral", "IDCENTRAL"}, {"NombreCentral", "NOMBRE"}};
        if (c.error) {
            try {
                importar("CXH1", dbf, mapeo, Codificacion::Windows1252);
                ADD_FAILURE() << "se importó";
            } catch (const ErrorUsuario& x) {
                EXPECT_EQ(x.texto(), sinDbt.arg(dbf));
            }
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CXH1"), 0);
            // Unmapped, the field costs nothing: the other columns load.
            const std::vector<ParMapeo> sinMemo(mapeo.begin(), mapeo.end() - 1);
            EXPECT_EQ(importar("CXH1", dbf, sinMemo, Codificacion::Windows1252).posteadas, 2);
            continue;
        }
        importar("CXH1", dbf, mapeo, Codificacion::Windows1252);
        EXPECT_EQ(guardadas("IdCentral, NombreCentral", "CXH1"), c.guardadas);
        EXPECT_EQ(log("CXH1"), c.log);
    }
}

// A DBF chosen under another name is the file read, beside a different table of the
// same base name (last month's) and without one; its memos come from the memo file of
// its own name.
TEST_F(Valores, DbfElegidoConOtroNombreSeLeeElMismoYNoElDbfDeAlLado)
{
    const std::vector<CampoDbf> campos
        = {{"IDOPERADOR", 'N', 5, 0}, {"IDLOC", 'C', 5, 0}, {"IDCENTRAL", 'C', 10, 0}, {"NOMBRE", 'M', 10, 0}};
    const std::vector<ParMapeo> mapeo = {{"IdOperador", "IDOPERADOR"}, {"IdLocalidad", "IDLOC"},
        {"IdCentral", "IDCENTRAL"}, {"NombreCentral", "NOMBRE"}};
    for (const bool otroAlLado : {true, false}) {
        SCOPED_TRACE(otroAlLado ? "con tabla.dbf al lado" : "solo");
        QTemporaryDir carpeta;
        const auto en = [&](const char* n) { return QDir(carpeta.path()).filePath(QString::fromLatin1(n)); };
        // The chosen table, written as a DBF and renamed.
        EscribirDbf(en("nueva.dbf"), campos,
            {{1.0, QByteArray("05001"), QByteArray("D01"), QByteArray("1")},
                {1.0, QByteArray("05001"), QByteArray("D02"), QByteArray("2")}},
            char(0x83));
        ASSERT_TRUE(QFile::rename(en("nueva.dbf"), en("tabla.dat")));
        QFile m(en("tabla.dbt"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(MemosDbase3({"CENTRAL UNO", "CENTRAL DOS"}));
        m.close();
        if (otroAlLado)
            EscribirDbf(en("tabla.dbf"), campos,
                {{1.0, QByteArray("05001"), QByteArray("OTRAD01"), QByteArray("0")},
                    {1.0, QByteArray("05001"), QByteArray("OTRAD02"), QByteArray("0")},
                    {1.0, QByteArray("05001"), QByteArray("OTRAD03"), QByteArray("0")}});
        EXPECT_EQ(TipoDeArchivo(en("tabla.dat")), TipoFuente::Dbf);
        e.sql("DELETE FROM CXH1");
        e.sql("DELETE FROM CXH1TmpLog");
        const ResultadoPosteo r = importar("CXH1", en("tabla.dat"), mapeo, Codificacion::Windows1252);
        EXPECT_EQ(r.posteadas, 2);
        EXPECT_EQ(guardadas("IdCentral, NombreCentral", "CXH1"), QStringList({"D01|CENTRAL UNO", "D02|CENTRAL DOS"}));
        EXPECT_TRUE(log("CXH1").isEmpty());
    }
}

// -------- numbers that are not numbers

// "nan", "inf" and "-inf" in a number field are no values: refused as the same texts of
// an .xlsx are, naming the column and the value; a real number beside them is stored.
TEST_F(Valores, NanEInfinitoSeRechazanIgualEnDbfQueEnXlsx)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString dbf = ruta("gh1.dbf");
    EscribirDbf(dbf, {{"IDOPERADOR", 'N', 5, 0}, {"IDLOC", 'C', 5, 0}, {"FACTURAS", 'N', 10, 2}},
        {{1.0, QByteArray("05001"), 12.5}, {1.0, QByteArray("05001"), nan}, {1.0, QByteArray("05001"), inf},
            {1.0, QByteArray("05001"), -inf}});
    const QString xlsx = ruta("gh1.xlsx");
    QByteArray filas = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c>)"
                       R"(<c r="B1" t="inlineStr"><is><t>IDLOC</t></is></c>)"
                       R"(<c r="C1" t="inlineStr"><is><t>FACTURAS</t></is></c></row>)";
    const char* valores[] = {R"(<v>12.5</v>)", R"(t="inlineStr"><is><t>nan</t></is>)",
        R"(t="inlineStr"><is><t>inf</t></is>)", R"(t="inlineStr"><is><t>-inf</t></is>)"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        const QByteArray v = valores[i];
        filas += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>1</v></c><c r=\"B" + r
            + "\" t=\"inlineStr\"><is><t>05001</t></is></c><c r=\"C" + r + "\""
            + (v.startsWith('<') ? ">" + v : " " + v) + "</c></row>";
    }
    EscribirZip(xlsx, LibroDeUnaHoja(Hoja(filas)));
    // The refused rows as the user sees them: records 2 to 4 of the DBF, rows 3 to 5 of the sheet.
    const auto rechazos = [](int primera) {
        QStringList r;
        for (const char* v : {"NAN", "INF", "-INF"})
            r << QStringLiteral("Fila %1: Valor no numérico \"%2\" en la columna CantFacturasMes (separador decimal "
                                "\",\").")
                     .arg(primera++)
                     .arg(QLatin1String(v));
        r.sort();
        return r;
    };
    for (const QString& archivo : {dbf, xlsx}) {
        SCOPED_TRACE(archivo.toStdString());
        e.sql("DELETE FROM GH1");
        e.sql("DELETE FROM GH1TmpLog");
        const ResultadoPosteo r = importar(
            "GH1", archivo, {{"IdOperador", "IDOPERADOR"}, {"IdLocalidad", "IDLOC"}, {"CantFacturasMes", "FACTURAS"}});
        EXPECT_EQ(r.posteadas, 1);
        EXPECT_EQ(guardadas("CantFacturasMes", "GH1"), QStringList({"12.5"}));
        const QStringList esperado = rechazos(archivo == dbf ? 2 : 3);
        EXPECT_EQ(log("GH1"), esperado);
    }
}

// -------- a negative traffic peak

// The normaliser keeps a peak as the file gives it (peaks are no column it turns
// positive), and a negative one is told as a warning with its row, not stored silently.
TEST_F(Valores, UnPicoDeTraficoNegativoSeGuardaConAdvertencia)
{
    const QString archivo = escribir("trh1.csv",
        "IDOPERADOR;IDLOCALIDAD;IDCENTRALORIGEN;SERVICIO;PICO101;PICO412\n"
        "1;05001;C1;IX;-5;3\n1;05001;C2;IX;4;2,5\n1;05001;C3;IX;-1;-2\n");
    const ResultadoPosteo r = importar("TRH1", archivo);
    EXPECT_EQ(r.posteadas, 3);
    EXPECT_EQ(r.advertencias, 2);
    EXPECT_EQ(guardadas("IdCentralOrigen, pico101, pico412", "TRH1"), QStringList({"C1|-5|3", "C2|4|2.5", "C3|-1|-2"}));
    EXPECT_EQ(avisos,
        QStringList({"Fila 2: el pico de tráfico negativo \"-5\" de la columna pico101 se guarda como viene",
            "Fila 4: el pico de tráfico negativo \"-1\" de la columna pico101 se guarda como viene (y 1 valor(es) "
            "negativo(s) más en la fila)"}));
}

// -------- .xls formula results, as a spreadsheet program saves them

// A formula whose result is a date is stored as the date its cell shows, not its serial
// number (the viewer's test reads the long text result beside it whole).
TEST_F(Valores, XlsLaFechaDeUnaFormulaSeGuardaComoLaFecha)
{
    if (!HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    // The formulas in columns A and B, the rest of the row around them.
    QByteArray formulas = FilaFormulasLargaYFecha(2);
    formulas.chop(6); // "</row>"
    auto partes = LibroDeUnaHoja(Hoja(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>LARGO</t></is></c><c r="B1" t="inlineStr"><is><t>NOMBRECENTRAL</t></is></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>IDOPERADOR</t></is></c><c r="D1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c>)"
        R"(<c r="E1" t="inlineStr"><is><t>IDCENTRAL</t></is></c></row>)"
        + formulas
        + R"(<c r="C2"><v>1</v></c><c r="D2" t="inlineStr"><is><t>05001</t></is></c>)"
          R"(<c r="E2" t="inlineStr"><is><t>X01</t></is></c></row>)"));
    CompletarParaOtrosProgramas(partes);
    const QString xlsx = ruta("formulas.xlsx");
    EscribirZip(xlsx, partes);
    const QString xls = ConvertirConSoffice(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    ASSERT_FALSE(xls.isEmpty());

    const ResultadoPosteo r = importar("CXH1", xls);
    EXPECT_EQ(r.posteadas, 1);
    EXPECT_EQ(guardadas("IdCentral, NombreCentral", "CXH1"), QStringList({"X01|" + TextoFecha(45000).toUpper()}));
}

} // namespace
