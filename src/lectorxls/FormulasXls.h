#pragma once
// The stored results of the formula cells of an Excel 97-2003 workbook. The
// library the reading process uses skips formula cells, so a formula would read
// as an empty cell; every FORMULA record of the file holds the result the program
// that saved it computed, and this reads them from the workbook stream itself.
// Plain C++, trusting nothing in the file: every offset and length is checked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace peln::flujoxls {

struct ResultadoFormula {
    enum Tipo { Numero, Texto, Logico, Error, Vacio };
    Tipo tipo = Vacio;
    double numero = 0; // Numero; Logico 0 or 1
    // A Numero the cell's format shows as a date: 1 date, 2 time, 3 both; 0 a number.
    int fecha = 0;
    std::string texto; // Texto (UTF-8); Error its code ("#DIV/0!"); a date as the stream writes it
};

// (sheet in the workbook's order, row, column) -> result.
using ResultadosFormulas = std::map<std::tuple<unsigned, unsigned, unsigned>, ResultadoFormula>;

// Reads the results of the file's formula cells. False, with the reason in
// `error`, when the file is not a compound document holding a workbook stream
// it can walk; the caller then reads on without them.
bool LeerFormulas(const char* archivo, ResultadosFormulas& resultados, std::string& error);
// The reason LeerFormulas gives for an allocation table that leaves the file, or names
// more sectors than the file holds or one of them twice: the file is damaged, and no
// reader should go on with it.
constexpr const char* TablaSectoresDanada = "tabla de sectores dañada";

// A workbook read here, for the files the library refuses (it gives up on a shared text that
// spans more than two records, as spreadsheet programs write a text of over 16,000 characters)
// and for those whose sheets declare more cells than the library should make room for. BIFF8
// only. The cells are not held: each sheet's are given one by one as its records are walked,
// after a first walk has found them in order (a sheet written out of order is put in order by
// the places of its cells alone, up to a bound).
struct CeldaPropia {
    unsigned fila = 0, col = 0;
    char etiqueta = 0; // an Etiqueta of FormatoFlujoXls.h: Numero, Texto, Fecha, FechaHora, Hora
    double numero = 0;
    std::string_view texto; // UTF-8; a date as the stream writes it; valid during the call only
};
struct HojaPropia {
    std::string nombre;
    unsigned filas = 0, columnas = 0; // as its DIMENSIONS record declares them
};

class LibroPropio {
public:
    LibroPropio();
    ~LibroPropio();
    LibroPropio(const LibroPropio&) = delete;
    LibroPropio& operator=(const LibroPropio&) = delete;

    // Reads the workbook's globals and finds its sheets, with the formula results read before.
    // False, with the reason in `error`, when the file is not a BIFF8 workbook it can walk.
    bool Abrir(const char* archivo, const ResultadosFormulas& formulas, std::string& error);
    // The sheets that hold cells (not charts or macros), in the workbook's order.
    const std::vector<HojaPropia>& Hojas() const;
    // The cells every sheet declares, in all.
    std::uint64_t CeldasDeclaradas() const;
    // Gives the cells of sheet `h` in row, then column order, the last of a place kept. False,
    // with the reason in `error`, when its cells are out of order and too many to sort.
    bool Celdas(std::size_t h, const std::function<void(const CeldaPropia&)>& cada, std::string& error) const;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace peln::flujoxls
