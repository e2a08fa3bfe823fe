#pragma once
// A report written as a spreadsheet and read back, as a spreadsheet program gets it.

#include "libro/ArchivoLibro.h"
#include "reports/motor/Exportar.h"

#include <QStringList>
#include <QTemporaryDir>

namespace peln::prueba {

// The report's workbook, written by its "Exportar" to a spreadsheet and read back from the file.
inline Libro HojaDelReporte(const informe::Documento& doc)
{
    QTemporaryDir dir;
    const QString ruta
        = informe::Exportar(doc, dir.filePath(QStringLiteral("reporte.xlsx")), informe::FormatoSalida::Hoja).value(0);
    return AbrirLibro(ruta);
}

// The text cells of the active sheet that hold `texto`, as "A12: the cell's text".
inline QStringList CeldasCon(const Libro& libro, const QString& texto)
{
    QStringList r;
    for (const FilaHoja& f : libro.activa().filas())
        for (const CeldaEnFila& c : f.celdas)
            if (c.celda.tipo == TipoCelda::Texto && c.celda.texto.contains(texto))
                r << QStringLiteral("%1%2: %3").arg(LetrasColumna(c.col)).arg(f.fila + 1).arg(c.celda.texto);
    return r;
}

} // namespace peln::prueba
