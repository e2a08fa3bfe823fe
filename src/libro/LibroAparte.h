#pragma once
// The viewer's workbooks (.xlsx and text) are read in the reading process of outside
// files (CanalLector.h): the process builds the workbook with the readers and their
// caps, then sends it a sheet and a block of rows at a time, letting each sheet go once
// sent; the program puts it together again, checking every place and count.

#include "ArchivoLibro.h"

namespace peln {

enum class ModoLibro { Texto, Xlsx };

// The program's side. Throws ErrorUsuario naming the file.
Libro LeerLibroAparte(
    const QString& archivo, ModoLibro modo, QChar separador, const LimitesLectura& limites = LimitesLectura());

// The process's side: reads the file here and writes its frames to standard output.
void EnviarLibro(const QString& archivo, ModoLibro modo, QChar separador);

} // namespace peln
