#pragma once
// Files from outside the program are read by a process of their own, peln-lector (the
// .xls reader's too), with hard memory and processor-time limits: whatever a file does
// to a reader ends that process, never the program. It sends what it reads back as a
// stream of frames, a tag byte, a 32-bit length and the bytes; the program's side reads
// them here and trusts nothing in them.

#include "FlujoXls.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace peln {

struct Regional;

// The reading process: beside the program's executable, else where the build put it.
QString ProgramaLector();

namespace marco {
enum Etiqueta : char {
    Error = 'E', // the message and detail of the read's ErrorUsuario; the stream ends
    Fin = 'Z', // all was sent
    Hojas = 'H', // a workbook's sheet names
    Columnas = 'C', // the import's columns, those named alike, the columns refused
    Fila = 'F', // one row of the import: its texts, its row as the user sees it, why it is refused, progress
    // The viewer's workbook, as it is read: formats added (from an index on), a sheet begun (its
    // name), rows of the sheet begun last, what that sheet says besides its rows (merges,
    // widths, heights, print scale), and at the end its active sheet and the form of a text file.
    Formatos = 'G',
    Hoja = 'S',
    Filas = 'R',
    Extras = 'X',
    Libro = 'L',
};
// Longest frame: a row holds at most a few megabytes.
constexpr std::uint32_t MaxMarco = std::uint32_t(1) << 26;
} // namespace marco

// The regional setting in force, for the reading process to put in force too (numbers,
// dates and the list separator read as the program reads them).
QByteArray RegionalEnBytes(const Regional& r);
Regional RegionalDeBytes(const QByteArray& b);

// The program's side: starts `ProgramaLector()` with `argumentos` and reads its frames.
// Errors (an error frame, a process that stops, goes silent for `segundos` or sends
// what it should not) throw ErrorUsuario naming `archivo`.
class CanalLector {
public:
    CanalLector(const QString& archivo, const QStringList& argumentos, int segundos);
    ~CanalLector();
    CanalLector(const CanalLector&) = delete;
    CanalLector& operator=(const CanalLector&) = delete;

    // The next frame: its tag and bytes. An error frame throws; after Fin the process
    // must have ended well and sent nothing more.
    char siguiente(QByteArray& datos);
    [[noreturn]] void fallar(const QString& motivo) const;
    const QString& archivo() const { return m_archivo; }

private:
    bool leerMas();

    QString m_archivo;
    int m_segundos;
    std::unique_ptr<ProcesoXls> m_proceso;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_fin = false;
};

// The reading process's side: writes one frame to standard output.
void EscribirMarco(char etiqueta, const QByteArray& datos);

} // namespace peln
