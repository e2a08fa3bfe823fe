#pragma once
// What the fuzz targets share: the input as a file the readers can open, and
// the rule that a reader may refuse an input only with ErrorUsuario.

#include "data/Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace peln::fuzz {

// The input written to a file of this process, with the given extension.
inline QString ComoArchivo(const std::uint8_t* datos, std::size_t largo, const char* extension)
{
    const QString ruta
        = QDir::temp().filePath(QStringLiteral("peln-fuzz-%1%2").arg(::getpid()).arg(QString::fromLatin1(extension)));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(largo));
    return ruta;
}

// Runs a read; a refusal with a message is a good outcome, anything else escapes.
template <typename F> void Leer(F&& leer)
{
    try {
        leer();
    } catch (const ErrorUsuario&) {
    }
}

} // namespace peln::fuzz
