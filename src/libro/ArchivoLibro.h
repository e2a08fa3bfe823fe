#pragma once
// Workbook files by kind: .xlsx (and any other name) as a workbook, .xls read
// by a process of its own, .csv with the locale's list separator, .txt with tabs.
// Every write goes to a temporary file in the target's folder that replaces the
// target only once it is complete, so a failed write never loses the old file.

#include "Libro.h"
#include "data/Regional.h" // SeparadorLista, of the program's regional setting

#include <QIODevice>
#include <QString>
#include <QStringConverter>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace peln {

enum class TipoArchivo { Libro, Csv, Txt };

// By the extension, without regard to case: ".csv", ".txt", anything else a workbook.
TipoArchivo TipoPorExtension(const QString& archivo);
// The name a workbook is written under: a ".xls" ending becomes ".xlsx".
QString NombreXlsx(const QString& archivo);

// Reads a file by its extension. Workbooks are told apart by their content
// (zip: .xlsx; OLE: .xls). Text files give a workbook of three sheets with the
// text on the first. Throws ErrorUsuario with a Spanish message naming the file
// for every failure, lack of memory included; a workbook too large to hold
// (uncompressed size, cells) is such a failure.
Libro AbrirLibro(const QString& archivo);

// Writes by the extension: .csv and .txt hold the active sheet, anything else
// the whole workbook as .xlsx (".xls" written as ".xlsx"). Returns the path written.
QString GuardarLibro(const Libro& libro, const QString& archivo);

// What one read may hold: the uncompressed bytes of a workbook's parts, its
// cells, texts, formats, row heights and merges, and the characters of its
// texts. A small hostile file must not take gigabytes; past a cap the read
// fails with a message naming it. The defaults keep a read near 200 MB.
struct LimitesLectura {
    std::uint64_t bytes = std::uint64_t(256) << 20;
    std::size_t elementos = 2'000'000;
    std::uint64_t texto = std::uint64_t(32) << 20;
    std::size_t memoria = std::size_t(112) << 20; // bytes the sheets' cells take in memory
};

// The reason a read gives when its texts pass `maximo` characters.
QString MotivoTextoExcedido(std::uint64_t maximo);
// The reason a read gives when its cells take more than `maximo` bytes in memory.
QString MotivoMemoriaExcedida(std::size_t maximo);

// Readers and writers by kind.
Libro LeerXlsx(const QString& archivo);
Libro LeerXlsx(const QString& archivo, const LimitesLectura& limites);
// The same, `cadaFila` told the workbook read so far after each row is in it.
Libro LeerXlsx(
    const QString& archivo, const LimitesLectura& limites, const std::function<void(const Libro&)>& cadaFila);
Libro LeerXls(const QString& archivo);
Libro LeerTexto(const QString& archivo, QChar separador, const LimitesLectura& limites = LimitesLectura());

void GuardarXlsx(const Libro& libro, const QString& archivo);
void GuardarTexto(const Hoja& hoja, const Libro& libro, const QString& archivo, QChar separador);

// Runs `escribir` on a temporary path beside `destino` and renames it over
// `destino` when it returns; on an exception the temporary file is removed and
// `destino` is untouched.
void EscribirConReemplazo(const QString& destino, const std::function<void(const QString& temporal)>& escribir);

} // namespace peln
