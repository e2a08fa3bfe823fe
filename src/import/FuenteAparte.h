#pragma once
// The import's readers run in the reading process of outside files (libro/CanalLector.h):
// the program's side is a source whose rows come from that process; the process's side
// opens the file with the readers themselves and sends its rows as they are read.

#include "FuenteFilas.h"

namespace peln::importar {

// The program's side. Throws ErrorUsuario naming the file.
std::unique_ptr<FuenteFilas> AbrirAparte(const QString& archivo, const OpcionesLectura& opciones);
QStringList HojasXlsxAparte(const QString& archivo);

// The arguments of the reading process's "filas" mode for these options, the file aside.
QStringList ArgumentosFilas(const OpcionesLectura& opciones);
// The process's side: the options those arguments (argv[2] on) give; false when they do not.
bool OpcionesDeArgumentos(const QStringList& argumentos, OpcionesLectura& opciones);

// The process's side: the file read here, with the readers of its kind, its frames written
// to standard output. Throws as the readers do.
void EnviarFilas(const QString& archivo, const OpcionesLectura& opciones);
void EnviarHojasXlsx(const QString& archivo);

// The readers themselves, in this process.
std::unique_ptr<FuenteFilas> AbrirAqui(const QString& archivo, const OpcionesLectura& opciones);

} // namespace peln::importar
