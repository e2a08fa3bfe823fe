// A whole .xls read over any bytes: the reading process may crash or hang on a
// hostile file; this process must only ever see a refusal.

#include "ApoyoFuzz.h"
#include "libro/ArchivoLibro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo)
{
    const QString archivo = peln::fuzz::ComoArchivo(datos, largo, ".xls");
    peln::fuzz::Leer([&] { peln::LeerXls(archivo); });
    return 0;
}
