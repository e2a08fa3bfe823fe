// Small files that once took gigabytes or minutes to read: each is generated here, a few
// kilobytes, and read through the viewer's open and through the import, which refuse it
// naming the file and why, or read what it holds. ctest runs every case in a process of
// its own with a time limit of its own, so a reader whose bound is gone fails fast.

#include "LibroPrueba.h"
#include "VisorPrueba.h"
#include "data/Error.h"
#include "import/FuenteFilas.h"
#include "libro/ArchivoLibro.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

void Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(datos), datos.size());
}

QByteArray Hoja(const QByteArray& filas)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + filas
        + "</sheetData></worksheet>";
}

const QByteArray Encabezado = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>UNO</t></is></c>)"
                              R"(<c r="B1" t="inlineStr"><is><t>DOS</t></is></c></row>)";

std::map<std::string, QByteArray> ConRelacion(
    std::map<std::string, QByteArray> partes, const char* tipo, const char* destino)
{
    partes["xl/_rels/workbook.xml.rels"]
        = QByteArray(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)")
        + R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
        + tipo + "\" Target=\"" + destino + "\"/></Relationships>";
    return partes;
}

// Row 2 of 2,000 cells naming in turn two shared strings of 1,000,000 characters each.
void CompartidosAlternos(const QString& ruta)
{
    QByteArray fila = R"(<row r="2">)";
    for (int i = 0; i < 2000; ++i)
        fila += "<c t=\"s\"><v>" + QByteArray::number(i % 2) + "</v></c>";
    fila += "</row>";
    auto partes = ConRelacion(LibroDeUnaHoja(Hoja(Encabezado + fila)), "sharedStrings", "sharedStrings.xml");
    partes["xl/sharedStrings.xml"]
        = "<sst><si><t>" + QByteArray(1000000, 'a') + "</t></si><si><t>" + QByteArray(1000000, 'b') + "</t></si></sst>";
    EscribirZip(ruta, partes);
}

// An entity of 4,000 characters named 50,000 times: in the sheet's name, or in a number format.
QByteArray Entidad(const char* raiz)
{
    return QByteArray("<?xml version=\"1.0\"?><!DOCTYPE ") + raiz + " [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
}

QByteArray Referencias(int n)
{
    QByteArray r;
    for (int i = 0; i < n; ++i)
        r += "&e;";
    return r;
}

void EntidadEnLibro(const QString& ruta)
{
    auto partes = LibroDeUnaHoja(Hoja(Encabezado));
    partes["xl/workbook.xml"] = Entidad("workbook")
        + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")"
        + Referencias(50000) + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    EscribirZip(ruta, partes);
}

void EntidadEnEstilos(const QString& ruta)
{
    auto partes = ConRelacion(LibroDeUnaHoja(Hoja(Encabezado)), "styles", "styles.xml");
    partes["xl/styles.xml"] = Entidad("styleSheet") + R"(<styleSheet><numFmts><numFmt numFmtId="200" formatCode=")"
        + Referencias(50000) + R"("/></numFmts><cellXfs><xf numFmtId="200"/></cellXfs></styleSheet>)";
    EscribirZip(ruta, partes);
}

// 100,000 formatted empty rows, each one empty element, then a row of values.
void FilasVaciasFormateadas(const QString& ruta)
{
    QByteArray filas = Encabezado;
    for (int k = 2; k <= 100001; ++k)
        filas += "<row r=\"" + QByteArray::number(k) + "\" ht=\"20\" customHeight=\"1\"/>";
    filas += R"(<row r="100002"><c r="A100002"><v>1</v></c><c r="B100002"><v>2</v></c></row>)";
    EscribirZip(ruta, LibroDeUnaHoja(Hoja(filas)));
}

// Rows of 1,000 elements that each name an entity of 4,000 characters.
void XmlConEntidad(const QString& ruta)
{
    QByteArray fila = "<fila>";
    for (int i = 0; i < 1000; ++i)
        fila += "<C" + QByteArray::number(i) + ">&e;</C" + QByteArray::number(i) + ">";
    fila += "</fila>";
    Escribir(ruta, Entidad("filas") + "<filas>" + fila + fila + "</filas>");
}

// A dBASE III table of 1,023 memo fields whose one record names the same memo of 1,000,000
// characters in each, beside its memo file.
void DbfDeMemos(const QString& ruta)
{
    constexpr int campos = 1023;
    QByteArray d;
    QDataStream s(&d, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint8(0x83) << quint8(126) << quint8(1) << quint8(1) << quint32(1) << quint16(32 + 32 * campos + 1)
      << quint16(1 + 10 * campos);
    d += QByteArray(20, '\0');
    for (int i = 0; i < campos; ++i) {
        QByteArray nombre = "M" + QByteArray::number(i);
        nombre.resize(11, '\0');
        d += nombre + "M" + QByteArray(4, '\0') + char(10) + char(0) + QByteArray(14, '\0');
    }
    d += '\x0D';
    d += ' ';
    for (int i = 0; i < campos; ++i)
        d += "         1";
    d += '\x1A';
    Escribir(ruta, d);
    QByteArray memos(512, '\0');
    memos[0] = 2; // the next free block
    memos += QByteArray(1000000, 'm') + "\x1A\x1A";
    Escribir(ruta.left(ruta.size() - 3) + "dbt", memos);
}

// A compound document whose allocation table names its sector 0 in every one of the 109
// places of the header.
void XlsConSectorRepetido(const QString& ruta)
{
    QByteArray d;
    QDataStream s(&d, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    d = QByteArray::fromHex("D0CF11E0A1B11AE1");
    s.device()->seek(8);
    // Class, versions, byte order, sector sizes, reserved; directory sectors, allocation sectors (109),
    // first directory sector, transaction, small-stream cut, small table, its sectors, no more table.
    s << quint64(0) << quint64(0) << quint16(0x3E) << quint16(3) << quint16(0xFFFE) << quint16(9) << quint16(6)
      << quint16(0) << quint32(0) << quint32(0) << quint32(109) << quint32(1) << quint32(0) << quint32(4096)
      << quint32(0xFFFFFFFE) << quint32(0) << quint32(0xFFFFFFFE) << quint32(0);
    for (int i = 0; i < 109; ++i)
        s << quint32(0);
    d += QByteArray(4 * 512, '\0');
    Escribir(ruta, d);
}

// One line of 2 GB, of which the disk holds nothing.
void LineaEnorme(const QString& ruta)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("UNO;DOS\n"), 8);
    ASSERT_TRUE(f.resize(qint64(2) << 30));
}

struct Caso {
    const char* nombre;
    const char* archivo;
    std::function<void(const QString&)> escribir;
    const char* visor; // the viewer's refusal; null: it opens
    const char* importacion; // the import's refusal; null: its rows are read
    TipoFuente tipo;
    std::function<void(const Libro&)> libro; // what the viewer shows
    std::function<void(const std::vector<QStringList>&)> filas; // what the import reads
};

void Nada(const Libro&) { }
void NingunaFila(const std::vector<QStringList>&) { }

const Caso Casos[] = {
    {"CompartidosAlternos", "alternos.xlsx", CompartidosAlternos,
        "caracteres de texto; es demasiado grande para abrirlo", "una fila tiene más de", TipoFuente::Xlsx, Nada,
        NingunaFila},
    {"EntidadEnLibro", "entidad_libro.xlsx", EntidadEnLibro, "declaración de tipo de documento",
        "declaración de tipo de documento", TipoFuente::Xlsx, Nada, NingunaFila},
    {"EntidadEnEstilos", "entidad_estilos.xlsx", EntidadEnEstilos, "declaración de tipo de documento",
        "declaración de tipo de documento", TipoFuente::Xlsx, Nada, NingunaFila},
    {"FilasVaciasFormateadas", "vacias.xlsx", FilasVaciasFormateadas, nullptr, nullptr, TipoFuente::Xlsx,
        [](const Libro& l) {
            const peln::Hoja& h = l.hojas.at(0);
            EXPECT_EQ(h.altos.size(), 100000u);
            EXPECT_EQ(h.altos.at(100000), 20);
            EXPECT_EQ(h.celda(100001, 0).numero, 1);
            EXPECT_EQ(h.celda(100001, 1).numero, 2);
        },
        [](const std::vector<QStringList>& filas) {
            ASSERT_FALSE(filas.empty());
            EXPECT_EQ(filas.back(), QStringList({"1", "2"}));
        }},
    {"XmlConEntidad", "entidad.xml", XmlConEntidad, "no es un libro de Excel", "la fila pasa de 1048576 caracteres",
        TipoFuente::Xml, Nada, NingunaFila},
    {"DbfDeMemos", "memos.dbf", DbfDeMemos, "no es un libro de Excel", "el registro pasa de 1048576 caracteres",
        TipoFuente::Dbf, Nada, NingunaFila},
    {"XlsConSectorRepetido", "sectores.xls", XlsConSectorRepetido, "tabla de sectores está dañada",
        "tabla de sectores está dañada", TipoFuente::Xls, Nada, NingunaFila},
    {"LineaEnorme", "linea.csv", LineaEnorme, "caracteres de texto; es demasiado grande para abrirlo",
        "la fila pasa de 1048576 caracteres", TipoFuente::Texto, Nada, NingunaFila},
};

class ArchivosHostiles : public ::testing::TestWithParam<Caso> { };

TEST_P(ArchivosHostiles, SeRechazanNombrandoElArchivoOSeLeenDentroDeSusLimites)
{
    const Caso& c = GetParam();
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QString::fromUtf8(c.archivo));
    c.escribir(ruta);
    ASSERT_FALSE(HasFatalFailure());
    EsperarVisor(ruta, c.visor, c.libro);
    try {
        OpcionesLectura o;
        o.tipo = c.tipo;
        o.separador = u';';
        o.separadorDecimal = u'.';
        auto f = AbrirFuente(ruta, o);
        std::vector<QStringList> filas;
        for (QStringList v; f->Siguiente(v);)
            filas.push_back(v);
        EXPECT_EQ(c.importacion, nullptr) << "la importación lo leyó";
        c.filas(filas);
    } catch (const ErrorUsuario& e) {
        EsperarRechazo(e, c.importacion, ruta);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ArchivosHostiles, ::testing::ValuesIn(Casos),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

} // namespace
