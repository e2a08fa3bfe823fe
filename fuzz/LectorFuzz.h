#pragma once
// What every reader's fuzz target does with an input: write it to a file (the
// readers read files), read every row, and accept only a clean end or the
// reader's own error.

#include "data/Error.h"
#include "import/FuenteFilas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace peln::fuzz {

inline int LeerArchivo(
    const std::uint8_t* datos, std::size_t n, importar::OpcionesLectura opciones, const char* extension)
{
    static const QString ruta = QDir::temp().filePath(
        QStringLiteral("fuzz_lector_%1%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(extension)));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(n));
    }
    try {
        auto fuente = importar::AbrirFuente(ruta, opciones);
        QStringList valores;
        while (fuente->Siguiente(valores))
            if (valores.size() != fuente->columnas().size())
                __builtin_trap();
    } catch (const ErrorUsuario&) {
    }
    return 0;
}

} // namespace peln::fuzz
