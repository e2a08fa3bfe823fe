// The delimited text reader over any bytes, with either separator.

#include "ApoyoFuzz.h"
#include "libro/ArchivoLibro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo)
{
    const QString archivo = peln::fuzz::ComoArchivo(datos, largo, ".csv");
    peln::fuzz::Leer([&] { peln::LeerTexto(archivo, u';'); });
    peln::fuzz::Leer([&] { peln::LeerTexto(archivo, u'\t'); });
    return 0;
}
