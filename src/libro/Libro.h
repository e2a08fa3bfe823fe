#pragma once
// A workbook held in memory: sheets of cells with values and formats, merged
// ranges, column widths, row heights and the active sheet. Readers fill it and
// writers store it; the viewer edits it. No widgets here.

#include "CodificacionTexto.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace peln {

enum class TipoCelda : std::uint8_t { Vacia, Texto, Numero, Logico, Fecha };

enum class Alineacion : std::uint8_t { General, Izquierda, Centro, Derecha };

// Look of a cell. Workbooks keep one list of distinct formats; cells point into it.
struct Formato {
    bool negrita = false;
    bool cursiva = false;
    double tamFuente = 0; // points; 0 = the workbook's default
    QString formatoNumero; // spreadsheet number format code ("0.00", "mm/dd/yyyy hh:mm"); empty = General
    Alineacion alineacion = Alineacion::General;
    bool ajustarTexto = false;
    // Colours as 0xRRGGBB with the top byte 0xFF; 0 is no fill / the automatic colour.
    std::uint32_t relleno = 0; // solid fill
    std::uint32_t colorFuente = 0;
    bool bordes = false; // thin line on all four sides
    bool centradoVertical = false;
    QString fuente; // font name; empty = the workbook's default

    bool operator==(const Formato&) const = default;
    static constexpr std::uint32_t Rgb(int r, int g, int b)
    {
        return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
    }
    // True when the number format shows a date or a time.
    bool esFecha() const;
};

// Whether a built-in number format of a workbook file (by its number, 0 to 163)
// shows a date or a time: 14-22, 45-47, and the East Asian dates 27-36 and 50-58.
bool FormatoIncorporadoDeFecha(int id);

// Spreadsheet codes of the regional setting's date ("d/mmm/yyyy") and time ("hh:mm:ss"), and of a
// date with hours and minutes: every workbook read or written shows its dates with these.
QString CodigoLibroDia();
QString CodigoLibroHora();
QString CodigoLibroFecha();
// The code a date shows with where nothing else says: the time alone below one day, the day
// when it has no time, else the day and its time. The viewer and the import show dates so.
QString CodigoFechaSerial(double serial);
// A serial date (1900 system) shown with that code; empty when not finite, the number when
// it is no date.
QString TextoFechaSerial(double serial);

// Width in characters a column needs to show `texto` whole (its longest line, a margin each
// side; bold letters are wider). Exports widen their columns by it, between these bounds.
double AnchoTexto(const QString& texto, bool negrita = false);
constexpr double AnchoColumnaMinimo = 8;
constexpr double AnchoColumnaMaximo = 60;

// A column's letters: 0 -> "A", 27 -> "AB".
QString LetrasColumna(int col);
// A number as the General format shows it: up to 15 significant digits, `decimal` between
// the units and the decimals.
QString TextoNumeroGeneral(double v, QChar decimal);
// The display code of an exported number that carries no picture of its own: grouped units, and
// the decimals it has (none for a whole number).
QString CodigoLibroNumero(double v);

// A cell: its kind, its value (numbers, booleans and dates in `numero`, dates as
// serial days since 1899-12-30) and the index of its format (0 = plain).
struct Celda {
    TipoCelda tipo = TipoCelda::Vacia;
    std::uint32_t formato = 0;
    double numero = 0;
    QString texto;

    static Celda DeTexto(const QString& t, std::uint32_t f = 0) { return {TipoCelda::Texto, f, 0, t}; }
    static Celda DeNumero(double v, std::uint32_t f = 0) { return {TipoCelda::Numero, f, v, {}}; }
    static Celda DeLogico(bool v, std::uint32_t f = 0) { return {TipoCelda::Logico, f, v ? 1.0 : 0.0, {}}; }
    static Celda DeFecha(const QDateTime& d, std::uint32_t f = 0);
    // A database or program value: strings, numbers, booleans, dates; null gives an empty cell.
    static Celda DeValor(const QVariant& v, std::uint32_t f = 0);

    bool vacia() const { return tipo == TipoCelda::Vacia; }
    QDateTime fecha() const;
    // The value as a QVariant (QString, double, bool, QDateTime; invalid when empty).
    QVariant valor() const;
    bool operator==(const Celda&) const = default;
};

// Serial day numbers of the 1900 date system (as spreadsheets store dates).
double SerialDesdeFecha(const QDateTime& d);
QDateTime FechaDesdeSerial(double serial);

// A rectangle of cells, 0-based and inclusive.
struct Rango {
    int fila1 = 0, col1 = 0, fila2 = 0, col2 = 0;
    bool contiene(int f, int c) const { return f >= fila1 && f <= fila2 && c >= col1 && c <= col2; }
    bool operator==(const Rango&) const = default;
};

// A row holds only the cells put into it, by column; a sheet only its rows that
// hold something, by row. A cell far out to the right costs one cell, not a row.
struct CeldaEnFila {
    int col = 0;
    Celda celda;
};
struct FilaHoja {
    int fila = 0;
    std::vector<CeldaEnFila> celdas;
};

class Hoja {
public:
    Hoja() = default;
    explicit Hoja(QString nombre)
        : nombre(std::move(nombre))
    {
    }

    QString nombre;
    std::vector<Rango> combinaciones;
    std::map<int, double> anchos; // column -> width in characters
    std::map<int, double> altos; // row -> height in points
    int escalaImpresion = 100; // page setup kept with the sheet, in percent

    const Celda& celda(int fila, int col) const;
    // Puts a cell, growing the sheet as needed.
    void poner(int fila, int col, Celda c);
    // Room for this many rows, so readers do not reallocate.
    void reservarFilas(int n) { m_filas.reserve(n); }
    // Used range: rows and columns up to the last one that holds something.
    int filasUsadas() const { return m_filas.empty() ? 0 : m_filas.back().fila + 1; }
    int columnasUsadas() const { return m_columnas; }
    // Cells stored (what the sheet costs in memory).
    std::size_t celdasGuardadas() const { return m_celdas; }
    // About the bytes the stored cells and their rows take.
    std::size_t bytesGuardados() const { return m_bytes; }
    // The rows that hold cells, in row order, each with its cells in column order.
    const std::vector<FilaHoja>& filas() const { return m_filas; }

private:
    std::vector<FilaHoja> m_filas;
    int m_columnas = 0;
    std::size_t m_celdas = 0;
    std::size_t m_bytes = 0;
};

class Libro {
public:
    Libro();

    std::vector<Hoja> hojas;
    int hojaActiva = 0; // 0-based
    // How the text file it was read from is written (none for a workbook file): saved as
    // text, it goes back the same way.
    std::optional<FormaTexto> formaTexto;

    // Index of a format, added when new. Index 0 is the plain format.
    std::uint32_t formato(const Formato& f);
    const Formato& formatoDe(std::uint32_t i) const;
    const std::vector<Formato>& formatos() const { return m_formatos; }

    Hoja& agregarHoja(const QString& nombre);
    Hoja& activa() { return hojas.at(hojaActiva); }
    const Hoja& activa() const { return hojas.at(hojaActiva); }

private:
    std::vector<Formato> m_formatos;
};

// The text a cell shows: numbers and dates through their format, with the
// locale's decimal separator; booleans as "VERDADERO"/"FALSO".
QString TextoCelda(const Celda& c, const Formato& f);

} // namespace peln
