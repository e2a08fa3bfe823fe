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

namespace peln::flujoxls {

struct ResultadoFormula {
    enum Tipo { Numero, Texto, Logico, Error, Vacio };
    Tipo tipo = Vacio;
    double numero = 0; // Numero; Logico 0 or 1
    std::string texto; // Texto (UTF-8); Error its code ("#DIV/0!")
};

// (sheet in the workbook's order, row, column) -> result.
using ResultadosFormulas = std::map<std::tuple<unsigned, unsigned, unsigned>, ResultadoFormula>;

// Reads the results of the file's formula cells. False, with the reason in
// `error`, when the file is not a compound document holding a workbook stream
// it can walk; the caller then reads on without them.
bool LeerFormulas(const char* archivo, ResultadosFormulas& resultados, std::string& error);

} // namespace peln::flujoxls
