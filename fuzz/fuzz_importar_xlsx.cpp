// The .xlsx reader against arbitrary bytes.

#include "LectorFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n)
{
    peln::importar::OpcionesLectura o;
    o.tipo = peln::importar::TipoFuente::Xlsx;
    return peln::fuzz::LeerArchivo(datos, n, o, ".xlsx");
}
