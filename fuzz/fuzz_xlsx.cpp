// The .xlsx reader over any bytes, with caps small enough for the fuzzer's memory.

#include "ApoyoFuzz.h"
#include "libro/ArchivoLibro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo)
{
    const QString archivo = peln::fuzz::ComoArchivo(datos, largo, ".xlsx");
    peln::LimitesLectura limites;
    limites.bytes = 64u << 20;
    limites.elementos = 200'000;
    peln::fuzz::Leer([&] { peln::LeerXlsx(archivo, limites); });
    return 0;
}
