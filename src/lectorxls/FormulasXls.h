#pragma once
// The stored results of the formula cells of an Excel 97-2003 workbook. The
// library the reading process uses skips formula cells, so a formula would read
// as an empty cell; every FORMULA record of the file holds the result the program
// that saved it computed, and this reads them from the workbook stream itself.
// Plain C++, trusting nothing in the file: every offset and length is checked.

#include <cstdint>
#include <map>
#include <string>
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

// A workbook read here whole, for the files the library refuses (it gives up on a
// shared text that spans more than two records, as spreadsheet programs write a
// text of over 16,000 characters). BIFF8 only.
struct CeldaPropia {
    unsigned fila = 0, col = 0;
    char etiqueta = 0; // an Etiqueta of FormatoFlujoXls.h: Numero, Texto, Fecha, FechaHora, Hora
    double numero = 0;
    std::string texto; // UTF-8; a date as the stream writes it
};
struct HojaPropia {
    std::string nombre;
    unsigned filas = 0, columnas = 0;
    std::vector<CeldaPropia> celdas; // in row order, then column order
};

// Reads the sheets and cells of the file, with the formula results read before. False,
// with the reason in `error`, when the file is not a BIFF8 workbook it can walk.
bool LeerLibroPropio(
    const char* archivo, const ResultadosFormulas& formulas, std::vector<HojaPropia>& hojas, std::string& error);

} // namespace peln::flujoxls
