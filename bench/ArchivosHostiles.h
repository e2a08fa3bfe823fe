#pragma once
// The files the memory measures read: a loop file of delimited text at any size,
// a large valid workbook, and hostile files (small on disk, huge or slow once
// read), shared by the import's and the viewer's measures.

#include "libro/EscritorXlsx.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <zip.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace peln::medicion {

inline void EscribirCsv(const QString& ruta, qint64 filas)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("IDOPERADOR,IDLOCALIDAD,IDCENTRAL,TIPOELEMENTO,IDELEMENTO,CALIBRE,CAPACIDAD\n");
    static const char* calibres[] = {"0.4", "0.5", "0.6"};
    QByteArray bloque;
    for (qint64 i = 0; i < filas; ++i) {
        bloque += "1,11001,C" + QByteArray::number(i % 500) + ",A,E" + QByteArray::number(i) + "," + calibres[i % 3]
            + "," + QByteArray::number(i % 2400) + "\n";
        if (bloque.size() > (1 << 20)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

// One row whose second column is a text of `megas` MB.
inline void EscribirXmlGrande(const QString& ruta, int megas)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\"?>\n<datos><fila><IDOPERADOR>1</IDOPERADOR><IDLOCALIDAD>");
    const QByteArray mega(1 << 20, 'a');
    for (int i = 0; i < megas; ++i)
        f.write(mega);
    f.write("</IDLOCALIDAD></fila></datos>\n");
}

inline void EscribirZip(const QString& ruta, const std::map<std::string, QByteArray>& partes)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return;
    for (const auto& [nombre, datos] : partes) {
        zip_source_t* s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
}

inline std::map<std::string, QByteArray> PartesLibro(const QByteArray& hoja, const QByteArray& compartidos)
{
    return {
        {"xl/workbook.xml",
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="H" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="sharedStrings.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", hoja},
        {"xl/sharedStrings.xml", compartidos},
    };
}

// A header row and one row whose second cell is the first shared string.
inline QByteArray HojaDeUnTexto()
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
           R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c><c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)"
           R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="s"><v>0</v></c></row></sheetData></worksheet>)";
}

// Letters that compress about 40 to 1 like real text (a tighter ratio is refused as a zip bomb
// before anything is read): blocks of 5,000, each of 100 letters of its own repeated.
class TextoComprimible {
public:
    const QByteArray& siguiente()
    {
        for (int k = 0; k < 100; ++k) {
            m_semilla = m_semilla * 1103515245u + 12345u;
            m_bloque[k] = char('a' + (m_semilla >> 16) % 26);
        }
        for (int k = 100; k < m_bloque.size(); ++k)
            m_bloque[k] = m_bloque[k % 100];
        return m_bloque;
    }

private:
    quint32 m_semilla = 12345;
    QByteArray m_bloque = QByteArray(5000, ' ');
};

// Shared strings of about `megas` MB once inflated; the sheet uses the first only.
inline void EscribirXlsxCompartidos(const QString& ruta, int megas)
{
    const int textos = megas * 200;
    QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + QByteArray::number(textos) + "\" uniqueCount=\"" + QByteArray::number(textos) + "\">";
    sst.reserve(qsizetype(textos) * 5016 + 64);
    sst += "<si><t>05001</t></si>";
    TextoComprimible texto;
    for (int i = 1; i < textos; ++i)
        sst += "<si><t>" + texto.siguiente() + "</t></si>";
    sst += "</sst>";
    EscribirZip(ruta, PartesLibro(HojaDeUnTexto(), sst));
}

// A header and one row whose second cell holds an inline text of `megas` MB.
inline void EscribirXlsxCeldaLarga(const QString& ruta, int megas)
{
    QByteArray hoja
        = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
          R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c><c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)"
          R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>)";
    hoja.reserve(qsizetype(megas) << 20);
    TextoComprimible texto;
    while (hoja.size() < (qsizetype(megas) << 20))
        hoja += texto.siguiente();
    hoja += "</t></is></c></row></sheetData></worksheet>";
    EscribirZip(ruta, PartesLibro(hoja, "<sst/>"));
}

// A header and one row whose first cell has `atributos` attributes.
inline void EscribirXlsxAtributos(const QString& ruta, int atributos)
{
    QByteArray hoja = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c></row><row r="2"><c r="A2")";
    for (int i = 0; i < atributos; ++i)
        hoja += " a" + QByteArray::number(i) + "=\"1\"";
    hoja += "><v>1</v></c></row></sheetData></worksheet>";
    EscribirZip(ruta, PartesLibro(hoja, "<sst/>"));
}

// A styles part of 64 MB of empty cell formats, some 12 million, in a file of some 750 KB (a
// few spaces here and there keep the part from compressing past the zip bomb's ratio).
inline void EscribirXlsxEstilos(const QString& ruta)
{
    QByteArray estilos = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs>";
    estilos.reserve(64000100);
    quint32 semilla = 1;
    const QByteArray dieciseis = QByteArray("<xf/>").repeated(16);
    while (estilos.size() < 64000000) {
        semilla = semilla * 1103515245u + 12345u;
        estilos += dieciseis + QByteArray(int((semilla >> 16) % 4), ' ');
    }
    estilos += "</cellXfs></styleSheet>";
    auto partes = PartesLibro(HojaDeUnTexto(), "<sst><si><t>05001</t></si></sst>");
    partes["xl/styles.xml"] = estilos;
    EscribirZip(ruta, partes);
}

// 20 rows of 16,384 cells, each row written from its last column to its first.
inline void EscribirXlsxDesordenado(const QString& ruta)
{
    const auto letras = [](int col) {
        QByteArray r;
        for (int n = col + 1; n > 0; n = (n - 1) / 26)
            r.prepend(char('A' + (n - 1) % 26));
        return r;
    };
    QByteArray hoja = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int f = 1; f <= 20; ++f) {
        const QByteArray n = QByteArray::number(f);
        hoja += "<row r=\"" + n + "\">";
        for (int c = 16383; c >= 0; --c)
            hoja += "<c r=\"" + letras(c) + n + "\"><v>" + QByteArray::number(c) + "</v></c>";
        hoja += "</row>";
    }
    hoja += "</sheetData></worksheet>";
    EscribirZip(ruta, PartesLibro(hoja, "<sst/>"));
}

// A sheet of `rangos` <col> elements each of all 16,384 columns, before a header and a row.
inline void EscribirXlsxColumnas(const QString& ruta, int rangos)
{
    QByteArray hoja = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cols>)";
    hoja += QByteArray(R"(<col min="1" max="16384" width="20"/>)").repeated(rangos);
    hoja
        += "</cols><sheetData>"
           R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c><c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)"
           R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>05001</t></is></c></row></sheetData></worksheet>)";
    EscribirZip(ruta, PartesLibro(hoja, "<sst/>"));
}

// A valid workbook of a loop file's `filas` rows, as a spreadsheet program writes it.
inline void EscribirXlsxBucles(const QString& ruta, int filas)
{
    static const char* const columnas[]
        = {"IDOPERADOR", "IDLOCALIDAD", "IDCENTRAL", "TIPOELEMENTO", "IDELEMENTO", "CALIBRE", "CAPACIDAD"};
    static const double calibres[] = {0.4, 0.5, 0.6};
    EscritorXlsx w(ruta, true);
    w.AgregarHoja(QStringLiteral("Hoja1"));
    for (int c = 0; c < 7; ++c)
        w.Escribir(0, c, Celda::DeTexto(QString::fromLatin1(columnas[c])), 0);
    for (int i = 0; i < filas; ++i) {
        w.Escribir(i + 1, 0, Celda::DeNumero(1), 0);
        w.Escribir(i + 1, 1, Celda::DeTexto(QStringLiteral("11001")), 0);
        w.Escribir(i + 1, 2, Celda::DeTexto(QStringLiteral("C%1").arg(i % 500)), 0);
        w.Escribir(i + 1, 3, Celda::DeTexto(QStringLiteral("A")), 0);
        w.Escribir(i + 1, 4, Celda::DeTexto(QStringLiteral("E%1").arg(i)), 0);
        w.Escribir(i + 1, 5, Celda::DeNumero(calibres[i % 3]), 0);
        w.Escribir(i + 1, 6, Celda::DeNumero(i % 2400), 0);
    }
    w.Cerrar();
}

// An .xls by bench/xls_hostil.py (`clase` and its arguments); false without Python.
inline bool EscribirXlsHostil(const QString& ruta, const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
        QStringList{QStringLiteral(PELN_BENCH_DIR "/xls_hostil.py"), argumentos.value(0), ruta} + argumentos.mid(1));
    return p.waitForFinished(120000) && p.exitCode() == 0 && QFileInfo::exists(ruta);
}

// Every cell of 200,000 rows of 10 columns points at one shared string of 32,767 characters.
inline void EscribirXlsxRepetido(const QString& ruta)
{
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
        + QByteArray(32767, 'c') + "</t></si></sst>";
    QByteArray hoja = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c>)"
                      R"(<c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)";
    for (int f = 2; f <= 200001; ++f) {
        hoja += "<row r=\"" + QByteArray::number(f) + "\">";
        for (int c = 0; c < 10; ++c)
            hoja += "<c t=\"s\"><v>0</v></c>";
        hoja += "</row>";
    }
    hoja += "</sheetData></worksheet>";
    EscribirZip(ruta, PartesLibro(hoja, sst));
}

// One row element with `atributos` attributes (200,000 make some 2.3 MB).
inline void EscribirXmlAtributos(const QString& ruta, int atributos)
{
    QByteArray x = "<?xml version=\"1.0\"?>\n<datos><fila";
    for (int i = 0; i < atributos; ++i)
        x += " a" + QByteArray::number(i) + "=\"1\"";
    x += "/></datos>\n";
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(x);
}

// `textos` shared strings of their own (a number each), of which the sheet uses the first.
inline void EscribirXlsxMuchosCompartidos(const QString& ruta, int textos)
{
    QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    sst.reserve(qsizetype(textos) * 24 + 64);
    for (int i = 0; i < textos; ++i)
        sst += "<si><t>" + QByteArray::number(i) + "</t></si>";
    sst += "</sst>";
    EscribirZip(ruta, PartesLibro(HojaDeUnTexto(), sst));
}

// Delimited text of one line of `megas` MB, without a separator.
inline void EscribirTextoUnaLinea(const QString& ruta, int megas)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    const QByteArray mega(1 << 20, 'a');
    for (int i = 0; i < megas; ++i)
        f.write(mega);
}

// A header and a row of 2,000 cells naming in turn two shared strings of 1,000,000 characters.
inline void EscribirXlsxCompartidosAlternos(const QString& ruta)
{
    QByteArray hoja = R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>UNO</t></is></c>)"
                      R"(<c t="inlineStr"><is><t>DOS</t></is></c></row><row r="2">)";
    for (int i = 0; i < 2000; ++i)
        hoja += "<c t=\"s\"><v>" + QByteArray::number(i % 2) + "</v></c>";
    hoja += "</row></sheetData></worksheet>";
    EscribirZip(ruta,
        PartesLibro(hoja,
            "<sst><si><t>" + QByteArray(1000000, 'a') + "</t></si><si><t>" + QByteArray(1000000, 'b')
                + "</t></si></sst>"));
}

// An entity of 4,000 characters named 50,000 times, in the sheet's name (workbook.xml) or in a
// number format (styles.xml).
inline void EscribirXlsxEntidad(const QString& ruta, bool enEstilos)
{
    const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    QByteArray referencias;
    for (int i = 0; i < 50000; ++i)
        referencias += "&e;";
    auto partes = PartesLibro(R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>UNO</t></is></c></row>)"
                              R"(</sheetData></worksheet>)",
        "<sst/>");
    if (enEstilos) {
        partes["xl/_rels/workbook.xml.rels"]
            = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="styles.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"/></Relationships>)";
        partes["xl/styles.xml"] = dtd + R"(<styleSheet><numFmts><numFmt numFmtId="200" formatCode=")" + referencias
            + R"("/></numFmts><cellXfs><xf numFmtId="200"/></cellXfs></styleSheet>)";
    } else {
        partes["xl/workbook.xml"] = dtd
            + R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")"
            + referencias + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    }
    EscribirZip(ruta, partes);
}

// A header, 100,000 formatted empty rows written as one empty element each, and a row of values.
inline void EscribirXlsxFilasVacias(const QString& ruta)
{
    QByteArray hoja = R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>UNO</t></is></c>)"
                      R"(<c t="inlineStr"><is><t>DOS</t></is></c></row>)";
    for (int k = 2; k <= 100001; ++k)
        hoja += "<row r=\"" + QByteArray::number(k) + "\" ht=\"20\" customHeight=\"1\"/>";
    hoja += R"(<row r="100002"><c><v>1</v></c><c><v>2</v></c></row></sheetData></worksheet>)";
    EscribirZip(ruta, PartesLibro(hoja, "<sst/>"));
}

// Rows of 1,000 elements each naming an entity of 4,000 characters; 1.5 MB of them.
inline void EscribirXmlEntidad(const QString& ruta)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\"?><!DOCTYPE filas [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><filas>");
    QByteArray fila = "<fila>";
    for (int i = 0; i < 1000; ++i)
        fila += "<C" + QByteArray::number(i) + ">&e;</C" + QByteArray::number(i) + ">";
    fila += "</fila>";
    while (f.size() < (qint64(3) << 19))
        f.write(fila);
    f.write("</filas>");
}

// A dBASE III table of 1,023 memo fields whose one record names the same memo of 1,000,000
// characters in each, beside its memo file.
inline void EscribirDbfMemos(const QString& ruta)
{
    constexpr int campos = 1023;
    const auto u16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    QByteArray d;
    d += char(0x83);
    d += QByteArray("\x7E\x01\x01", 3);
    d += QByteArray("\x01\x00\x00\x00", 4);
    d += u16(32 + 32 * campos + 1) + u16(1 + 10 * campos) + QByteArray(20, '\0');
    for (int i = 0; i < campos; ++i) {
        QByteArray nombre = "M" + QByteArray::number(i);
        nombre.resize(11, '\0');
        d += nombre + "M" + QByteArray(4, '\0') + char(10) + char(0) + QByteArray(14, '\0');
    }
    d += "\x0D ";
    for (int i = 0; i < campos; ++i)
        d += "         1";
    d += '\x1A';
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(d);
    QFile m(ruta.left(ruta.size() - 3) + QStringLiteral("dbt"));
    m.open(QIODevice::WriteOnly);
    QByteArray memos(512, '\0');
    memos[0] = 2;
    m.write(memos + QByteArray(1000000, 'm') + "\x1A\x1A");
}

// An .xls whose allocation table names its sector 0 in all the 109 places of the header.
inline void EscribirXlsSectorRepetido(const QString& ruta)
{
    const auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray d = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0')
        + QByteArray::fromHex("3E000300FEFF09000600") + QByteArray(6, '\0') + u32(0) + u32(109) + u32(1) + u32(0)
        + u32(4096) + u32(0xFFFFFFFE) + u32(0) + u32(0xFFFFFFFE) + u32(0);
    for (int i = 0; i < 109; ++i)
        d += u32(0);
    d += QByteArray(4 * 512, '\0');
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(d);
}

// A hostile workbook both measures read: whether the viewer and the import must read it whole
// (otherwise each may refuse it, naming its cap).
struct LibroHostil {
    const char* archivo;
    const char* nombre;
    std::function<bool(const QString&)> escribir; // false when it could not be written
    bool visorLoLee = false, importacionLoLee = false;
};

inline std::vector<LibroHostil> LibrosHostiles()
{
    const auto xls = [](QStringList argumentos) {
        return [argumentos](const QString& r) { return EscribirXlsHostil(r, argumentos); };
    };
    const auto xlsx = [](std::function<void(const QString&)> f) {
        return [f](const QString& r) {
            f(r);
            return QFileInfo::exists(r);
        };
    };
    return {
        {"texto2.xls", ".xls de 65.000 x 2 celdas con un texto de 8.000", xls({"texto", "65000", "2"})},
        {"propio.xls", ".xls de 65.000 x 2 celdas con un texto de 20.000 (lector propio)",
            xls({"texto", "65000", "2", "20000"})},
        {"formatos.xls", ".xls de 65.000 x 2 números de un formato de 8.000 caracteres",
            xls({"formatos", "65000", "2"}), true, true},
        {"declarado.xls", ".xls de 3 hojas que declaran 65.536 x 256 celdas", xls({"declarado"}), true, true},
        {"compartidos.xlsx", ".xlsx con 1 GB de textos compartidos sin usar",
            xlsx([](const QString& r) { EscribirXlsxCompartidos(r, 1000); })},
        {"compartidos200.xlsx", ".xlsx con 200 MB de textos compartidos sin usar",
            xlsx([](const QString& r) { EscribirXlsxCompartidos(r, 200); }), true, true},
        {"muchos.xlsx", ".xlsx con 10 millones de textos compartidos sin usar",
            xlsx([](const QString& r) { EscribirXlsxMuchosCompartidos(r, 10000000); }), false, true},
        {"repetido.xlsx", ".xlsx de 2 millones de celdas con un texto de 32.767", xlsx(EscribirXlsxRepetido)},
        {"estilos.xlsx", ".xlsx con estilos de 12 millones de formatos vacíos", xlsx(EscribirXlsxEstilos)},
        {"desordenado.xlsx", ".xlsx de 20 filas de 16.384 celdas de la última columna a la primera",
            xlsx(EscribirXlsxDesordenado), true, false},
        {"columnas.xlsx", ".xlsx con 100.000 rangos <col> de 16.384 columnas",
            xlsx([](const QString& r) { EscribirXlsxColumnas(r, 100000); }), true, true},
        {"alternos.xlsx", ".xlsx de 2.000 celdas que nombran por turno dos textos de 1.000.000",
            xlsx(EscribirXlsxCompartidosAlternos)},
        {"entidad_libro.xlsx", ".xlsx cuyo workbook.xml nombra la hoja con 50.000 entidades",
            xlsx([](const QString& r) { EscribirXlsxEntidad(r, false); })},
        {"entidad_estilos.xlsx", ".xlsx cuyo styles.xml usa 50.000 entidades",
            xlsx([](const QString& r) { EscribirXlsxEntidad(r, true); })},
        {"vacias.xlsx", ".xlsx de 100.000 filas vacías con formato, cada una un elemento vacío",
            xlsx(EscribirXlsxFilasVacias), true, true},
        {"entidad.xml", "XML de 1,5 MB de filas de 1.000 entidades de 4.000", xlsx(EscribirXmlEntidad)},
        {"memos.dbf", "DBF de 1.023 campos memo que nombran un memo de 1 MB", xlsx(EscribirDbfMemos)},
        {"sectores.xls", ".xls cuya tabla de sectores nombra 109 veces el mismo", xlsx(EscribirXlsSectorRepetido)},
    };
}

} // namespace peln::medicion
