#pragma once
// The files the memory measures read: a loop file of delimited text at any size,
// and hostile files (small on disk, huge once read), shared by the import's and
// the viewer's measures.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <zip.h>

#include <map>
#include <string>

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

// Shared strings of about 1 GB once inflated, compressed about 40 to 1 like real text
// (a tighter ratio is refused as a zip bomb before anything is read); the sheet uses the first only.
inline void EscribirXlsxCompartidos(const QString& ruta)
{
    const int textos = 200000;
    quint32 semilla = 12345;
    const auto letra = [&semilla] {
        semilla = semilla * 1103515245u + 12345u;
        return char('a' + (semilla >> 16) % 26);
    };
    QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + QByteArray::number(textos) + "\" uniqueCount=\"" + QByteArray::number(textos) + "\">";
    sst.reserve(qsizetype(textos) * 5016 + 64);
    sst += "<si><t>05001</t></si>";
    QByteArray texto(5000, ' ');
    for (int i = 1; i < textos; ++i) {
        // 100 letters of its own, repeated.
        for (int k = 0; k < 100; ++k)
            texto[k] = letra();
        for (int k = 100; k < texto.size(); ++k)
            texto[k] = texto[k % 100];
        sst += "<si><t>" + texto + "</t></si>";
    }
    sst += "</sst>";
    EscribirZip(ruta, PartesLibro(HojaDeUnTexto(), sst));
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

} // namespace peln::medicion
