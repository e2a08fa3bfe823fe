// The .csv reader against arbitrary bytes.

#include "LectorFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n)
{
    peln::importar::OpcionesLectura o;
    o.tipo = peln::importar::TipoFuente::Texto;
    // The first byte picks the separator, the quote and the encoding, so all are reached.
    if (n > 0) {
        static const char separadores[] = {',', ';', '\t', '|'};
        o.separador = QChar(separadores[datos[0] & 3]);
        o.comillas = (datos[0] & 4) ? QChar() : QChar(u'"');
        o.codificacion
            = (datos[0] & 8) ? peln::importar::Codificacion::Windows1252 : peln::importar::Codificacion::Utf8;
        ++datos;
        --n;
    }
    return peln::fuzz::LeerArchivo(datos, n, o, ".csv");
}
