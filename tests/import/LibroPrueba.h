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

// A sheet of the given rows' XML (each "<row ...>...</row>").
inline QByteArray Hoja(const QByteArray& filas)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + filas
        + "</sheetData></worksheet>";
}

} // namespace peln::prueba
