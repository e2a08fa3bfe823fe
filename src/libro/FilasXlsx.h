#pragma once
// The one reader of .xlsx sheets, row by row: the viewer puts every sheet's rows in
// its workbook, the import reads one sheet's rows. The sheet's XML and the shared
// strings are inflated and scanned block by block, so memory holds the shared
// strings the sheets use and a few rows, whatever the file declares.

#include "Libro.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace peln {

// Why a read stops: the reason, and the sheet's row (from 1) where it stopped, 0 for
// the file as a whole. The reader's user names the file.
class FalloXlsx : public std::exception {
public:
    FalloXlsx(QString m, qint64 f)
        : motivo(std::move(m))
        , fila(f)
    {
    }
    const char* what() const noexcept override { return "xlsx"; }
    QString motivo;
    qint64 fila;
};

// What one read may take, whatever the file declares.
struct TopesXlsx {
    std::uint64_t parte = std::uint64_t(1) << 31; // inflated bytes of one part
    std::uint64_t total = UINT64_MAX; // inflated bytes of all the parts read
    qint64 textosCompartidos = qint64(1) << 24;
    qint64 bytesCompartidos = qint64(1) << 27; // UTF-8 bytes of the shared strings kept
    // Inflated bytes of the shared strings part, read whole whichever the cells use: the same
    // for the viewer and the import.
    std::uint64_t compartidos = std::uint64_t(1) << 28;
    qsizetype largoCelda = 1 << 20; // characters of one cell
    // Characters of text the cells of one row, and of the whole read, may give: counted as each
    // cell arrives.
    qint64 textoFila = qint64(1) << 28;
    qint64 textoTotal = qint64(1) << 28;
    int columnas = 16384; // cells at or past this column are not given
    bool extras = false; // keep merges, widths and the print scale of the sheet
    std::size_t maxExtras = 0; // merges kept, at most
    // What a file too large cannot be ("abrirlo", "importarlo"), in the reasons.
    QString accion = QStringLiteral("importarlo");
};

// One row: its number as the sheet shows it and its cells in column order. A number
// cell (and a date) keeps in `texto` the digits as the file writes them.
struct FilaXlsx {
    qint64 numero = 0;
    std::vector<CeldaEnFila> celdas;
    // Why the row cannot be taken as it is (a formula without a stored result); empty when it can.
    QString rechazo;
    double alto = -1; // the height set for the row, in points; below 0 none
};

class LectorFilasXlsx {
public:
    // Opens the package and reads its workbook part. Throws FalloXlsx.
    LectorFilasXlsx(const QString& archivo, const TopesXlsx& topes);
    ~LectorFilasXlsx();
    LectorFilasXlsx(const LectorFilasXlsx&) = delete;
    LectorFilasXlsx& operator=(const LectorFilasXlsx&) = delete;

    // The sheets' names, in the workbook's order, and the active one.
    QStringList nombres() const;
    int hojaActiva() const;
    // The index of the sheet of that name (any case); -1 when there is none.
    int hojaLlamada(const QString& nombre) const;

    // Reads the styles and the shared strings; of many strings only those the cells of
    // the sheets `hojas` use are kept (the sheets are scanned once more to know which).
    void preparar(const std::vector<int>& hojas);
    // The cell formats (cellXfs) as workbook formats, by their index. A built-in date
    // format, whose code depends on the language, has no code: its cells are dates
    // shown as every date with no code of its own (CodigoFechaSerial).
    const std::vector<Formato>& formatos() const;

    void abrirHoja(int hoja);
    // The next row of the open sheet; false at its end.
    bool fila(FilaXlsx& f);
    // What the open sheet says besides its rows, complete once fila() gave false
    // (kept only with TopesXlsx::extras).
    const std::vector<Rango>& combinaciones() const;
    const std::map<int, double>& anchos() const;
    int escalaImpresion() const;

    double avance() const;
    // The row of the sheet being scanned, for a message.
    qint64 filaEnLectura() const;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace peln
