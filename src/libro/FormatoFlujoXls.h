#pragma once
// The stream the .xls reading process writes to its parent: records of a tag
// byte and native-endian 32-bit fields, texts as a length and UTF-8 bytes.
// Plain C++, so the small reading process needs nothing else.

#include <cstdint>

namespace peln::flujoxls {

enum Etiqueta : char {
    Hoja = 'S', // name
    Dimension = 'D', // rows, columns of the sheet just named (one-sheet mode only)
    Numero = 'n', // row, column, 8-byte double
    Texto = 't', // row, column, text
    Fecha = 'd', // row, column, "yyyy-mm-dd"
    FechaHora = 'h', // row, column, "yyyy-mm-dd hh:mm:ss"
    Hora = 'm', // row, column, "hh:mm:ss"
    Error = 'E', // a Spanish reason; the stream ends
    Fin = 'Z', // the whole workbook was sent
};

// Arguments after the file: none, every sheet with its cells; "--nombres", the
// sheets' names only; "--hoja" N, sheet N (from 0) alone, its name, its dimension,
// then its cells row after row.
// Longest text a record may carry; a cell holds at most 32767 characters.
constexpr std::uint32_t MaxTexto = 1u << 20;

} // namespace peln::flujoxls
