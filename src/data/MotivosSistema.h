#pragma once
// Why a file could not be opened, read or written, in Spanish: the system's own
// texts ("No such file or directory") would put English inside the program's
// messages.

#include <QString>

class QFileDevice;

namespace peln {

// The reason of a failed operation on the file (its error, and whether the file or
// its folder exists and may be read, or written with `escritura`), without a
// closing full stop.
QString MotivoArchivo(const QFileDevice& f, bool escritura = false);
// The reason an errno value gives.
QString MotivoErrno(int codigo);

} // namespace peln
