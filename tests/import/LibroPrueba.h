#pragma once
// Workbooks written part by part, as a script would write them: what a spreadsheet
// program never stores (formulas without results, cells past the header) included.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <string>

namespace peln::prueba {

inline void EscribirZip(const QString& ruta, const std::map<std::string, QByteArray>& partes)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [nombre, datos] : partes) {
        zip_source_t* s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        ASSERT_GE(zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// The parts of a one-sheet workbook around a given sheet.
inline std::map<std::string, QByteArray> LibroDeUnaHoja(const QByteArray& hoja)
{
    return {
        {"xl/workbook.xml",
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="H" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", hoja},
    };
}

// The parts a spreadsheet program needs besides, to open the workbook: content types, the
// package's relationships, and styles where style 1 is the built-in date format 14.
inline void CompletarParaOtrosProgramas(std::map<std::string, QByteArray>& partes)
{
    partes["[Content_Types].xml"]
        = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";
    partes["_rels/.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    partes["xl/_rels/workbook.xml.rels"]
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
          R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    partes["xl/styles.xml"]
        = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>)";
}

// A row of formula cells whose results a spreadsheet program computes when it saves the
// workbook as .xls: in column A a text of 9,003 characters (longer than one record), in
// column B the date 15 March 2023 (serial 45000) in the date style.
inline QByteArray FilaFormulasLargaYFecha(int fila)
{
    const QByteArray f = QByteArray::number(fila);
    return "<row r=\"" + f + "\"><c r=\"A" + f + "\" t=\"str\"><f>REPT(\"x\",9000)&amp;\"fin\"</f><v></v></c><c r=\"B"
        + f + "\" s=\"1\"><f>DATE(2023,3,15)</f><v>45000</v></c></row>";
}

// A sheet of the given rows' XML (each "<row ...>...</row>").
inline QByteArray Hoja(const QByteArray& filas)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + filas
        + "</sheetData></worksheet>";
}

} // namespace peln::prueba
