// Reads a file from outside the program and writes what it holds to standard
// output: an Excel 97-2003 workbook with freexl, its sheets and cells (see
// FormatoFlujoXls.h); any other kind through the program's own readers, in frames
// (LectorGeneral.cpp). The program runs this apart, with its own memory and time
// limits, so a hostile file that crashes, hangs or swells a reader ends only this
// process.

#include "FormulasXls.h"
#include "LectorGeneral.h"
#include "libro/FormatoFlujoXls.h"

#include <freexl.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace peln::flujoxls;

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build reserves far more address space than the memory limit allows, so it runs
// without that limit.
#define PELN_SIN_LIMITE_MEMORIA 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELN_SIN_LIMITE_MEMORIA 1
#endif
#endif

#ifndef PELN_SIN_LIMITE_MEMORIA
// One GiB of address space; past it, allocations in the readers fail.
constexpr rlim_t MaxMemoria = rlim_t(1) << 30;
#endif
constexpr rlim_t MaxSegundos = 30;
// The library makes room for every cell its sheets declare, used or not, some 16 bytes each: a
// file of a few kilobytes may declare 65,536 rows of 256 columns on every sheet. Beyond this the
// workbook is read here, cell by cell.
constexpr std::uint64_t MaxCeldasBiblioteca = std::uint64_t(1) << 22;

// Soft and hard limits are set alike, so the process cannot raise them again. A failing setrlimit
// is not checked.
void Limitar(int recurso, rlim_t valor)
{
    const rlimit l{valor, valor};
    setrlimit(recurso, &l);
}

// Four bytes in the host's byte order; the reading side runs on the same machine.
void Entero(std::uint32_t v)
{
    std::fwrite(&v, sizeof v, 1, stdout);
}

// Length first, then the bytes. Texts longer than MaxTexto are cut to MaxTexto bytes, and the
// length written says so.
void Cadena(std::string_view t)
{
    const std::uint32_t largo = t.size() > MaxTexto ? MaxTexto : static_cast<std::uint32_t>(t.size());
    Entero(largo);
    if (largo)
        std::fwrite(t.data(), 1, largo, stdout);
}

void Cadena(const char* t)
{
    // A null text, such as a name the library did not give, goes as length 0.
    Cadena(t ? std::string_view(t) : std::string_view());
}

void Marca(char e)
{
    std::fputc(e, stdout);
}

// The failure travels in the stream as an Error mark and its reason, not in the exit status, which
// stays 0.
int Fallar(const std::string& motivo)
{
    Marca(Error);
    Cadena(motivo.c_str());
    std::fflush(stdout);
    return 0;
}

class Manejador {
public:
    // The open's status is kept so that main can tell a library error from a workbook with no
    // sheets.
    explicit Manejador(const char* archivo) { m_error = freexl_open(archivo, &m_h); }
    ~Manejador()
    {
        if (m_h)
            freexl_close(m_h);
    }
    Manejador(const Manejador&) = delete;
    Manejador& operator=(const Manejador&) = delete;
    const void* h() const { return m_h; }
    int error() const { return m_error; }

private:
    const void* m_h = nullptr;
    int m_error = 0;
};

// Writes a workbook read by LibroPropio as the library's would be, each sheet's cells as they are read.
int EnviarPropio(const LibroPropio& libro, bool soloNombres, long unaHoja)
{
    const std::vector<HojaPropia>& hojas = libro.Hojas();
    // The sheet number shown to the user counts from 1: unaHoja 2 is reported as "hoja 3".
    if (unaHoja >= 0 && static_cast<unsigned long>(unaHoja) >= hojas.size())
        return Fallar("no tiene la hoja " + std::to_string(unaHoja + 1));
    for (std::size_t i = 0; i < hojas.size(); ++i) {
        if (unaHoja >= 0 && i != static_cast<unsigned long>(unaHoja))
            continue;
        const HojaPropia& h = hojas[i];
        Marca(Hoja);
        Cadena(h.nombre);
        if (soloNombres)
            continue;
        // The dimensions go out only when a single sheet was asked for, the same as in the
        // library's path below.
        if (unaHoja >= 0) {
            Marca(Dimension);
            Entero(h.filas);
            Entero(h.columnas);
        }
        std::string error;
        // The callback writes each cell as soon as it is read, so no sheet is held whole in memory
        // here.
        const bool leida = libro.Celdas(
            i,
            [](const CeldaPropia& c) {
                Marca(c.etiqueta);
                Entero(c.fila);
                Entero(c.col);
                if (c.etiqueta == Numero)
                    std::fwrite(&c.numero, sizeof c.numero, 1, stdout);
                else
                    Cadena(c.texto);
            },
            error);
        if (!leida)
            return Fallar(error);
    }
    Marca(Fin);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The general modes get the same limits, but their processor time depends on the mode.
    if (argc >= 2 && EsModoGeneral(argv[1])) {
#ifndef PELN_SIN_LIMITE_MEMORIA
        Limitar(RLIMIT_AS, MaxMemoria);
#endif
        Limitar(RLIMIT_CPU, SegundosGeneral(argv[1]));
        // No file the process writes may grow, and a crash leaves no core file.
        Limitar(RLIMIT_FSIZE, 0);
        Limitar(RLIMIT_CORE, 0);
        return LeerGeneral(argc, argv);
    }
    // The file, then nothing (every sheet), "--nombres" (names only) or "--hoja" N (one sheet).
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "--nombres") == 0)
        && !(argc == 4 && std::strcmp(argv[2], "--hoja") == 0))
        return 2;
    const bool soloNombres = argc == 3;
    // N counts from 0. A text that is not a number reads as 0, the first sheet.
    const long unaHoja = argc == 4 ? std::strtol(argv[3], nullptr, 10) : -1;
#ifndef PELN_SIN_LIMITE_MEMORIA
    Limitar(RLIMIT_AS, MaxMemoria);
#endif
    Limitar(RLIMIT_CPU, MaxSegundos);
    Limitar(RLIMIT_FSIZE, 0);
    Limitar(RLIMIT_CORE, 0);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    // The library reads formula cells as empty; their stored results come from here.
    ResultadosFormulas formulas;
    std::string errorFormulas;
    // The formula results are read before the library opens the file, because the library gives
    // formula cells as empty.
    LeerFormulas(argv[1], formulas, errorFormulas);
    if (errorFormulas == TablaSectoresDanada)
        return Fallar("no es un libro de Excel 97-2003 (.xls) válido (su tabla de sectores está dañada)");

    {
        LibroPropio propio;
        std::string error;
        // The own reader is opened first only to count the declared cells. For example, one sheet
        // of 65,536 rows by 256 columns declares 16,777,216, which is past 4,194,304, so it is
        // read cell by cell here.
        if (propio.Abrir(argv[1], formulas, error) && propio.CeldasDeclaradas() > MaxCeldasBiblioteca)
            return EnviarPropio(propio, soloNombres, unaHoja);
    }
    Manejador x(argv[1]);
    unsigned int hojas = 0;
    // The library path runs only with a handle, FREEXL_OK from the open and at least one sheet.
    // Otherwise the own reader is tried before a reason is given.
    if (x.error() != FREEXL_OK || !x.h() || freexl_get_info(x.h(), FREEXL_BIFF_SHEET_COUNT, &hojas) != FREEXL_OK
        || hojas == 0) {
        // The library gives up on some valid files; the workbook stream is read here then.
        LibroPropio propio;
        std::string error;
        if (propio.Abrir(argv[1], formulas, error))
            return EnviarPropio(propio, soloNombres, unaHoja);
        if (x.error() != FREEXL_OK)
            return Fallar("no es un libro de Excel 97-2003 (.xls) válido (código " + std::to_string(x.error()) + ")");
        return Fallar("no contiene hojas");
    }
    if (unaHoja >= 0 && static_cast<unsigned long>(unaHoja) >= hojas)
        return Fallar("no tiene la hoja " + std::to_string(unaHoja + 1));
    // Sheet indexes go to the library as unsigned short, so no more than 65,536 sheets are walked.
    for (unsigned int i = 0; i < hojas && i <= 0xFFFF; ++i) {
        if (unaHoja >= 0 && i != static_cast<unsigned long>(unaHoja))
            continue;
        const auto n = static_cast<unsigned short>(i);
        const char* nombre = nullptr;
        if (soloNombres) {
            if (freexl_get_worksheet_name(x.h(), n, &nombre) != FREEXL_OK)
                return Fallar("la hoja " + std::to_string(i + 1) + " está dañada");
            Marca(Hoja);
            Cadena(nombre);
            continue;
        }
        // A sheet must be selected before its dimensions and cells can be asked for.
        if (freexl_get_worksheet_name(x.h(), n, &nombre) != FREEXL_OK
            || freexl_select_active_worksheet(x.h(), n) != FREEXL_OK)
            return Fallar("la hoja " + std::to_string(i + 1) + " está dañada");
        Marca(Hoja);
        Cadena(nombre);
        unsigned int filas = 0;
        unsigned short columnas = 0;
        if (freexl_worksheet_dimensions(x.h(), &filas, &columnas) != FREEXL_OK)
            return Fallar("la hoja " + std::to_string(i + 1) + " está dañada");
        if (unaHoja >= 0) {
            Marca(Dimension);
            Entero(filas);
            Entero(columnas);
        }
        // Every declared cell is asked for, used or not; empty ones fall to the default case.
        for (unsigned int f = 0; f < filas; ++f) {
            for (unsigned short c = 0; c < columnas; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h(), f, c, &v) != FREEXL_OK)
                    return Fallar("la celda " + std::to_string(c + 1) + " de la fila " + std::to_string(f + 1)
                        + " de la hoja " + std::to_string(i + 1) + " está dañada");
                char e = 0;
                switch (v.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE: {
                    // Integer cells go out as doubles, so the reading side handles a single number
                    // form.
                    const double d = v.type == FREEXL_CELL_INT ? v.value.int_value : v.value.double_value;
                    Marca(Numero);
                    Entero(f);
                    Entero(c);
                    std::fwrite(&d, sizeof d, 1, stdout);
                    // This continue moves to the next column, past the common text write below the
                    // switch.
                    continue;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    e = Texto;
                    break;
                case FREEXL_CELL_DATE:
                    e = Fecha;
                    break;
                case FREEXL_CELL_DATETIME:
                    e = FechaHora;
                    break;
                case FREEXL_CELL_TIME:
                    e = Hora;
                    break;
                default: {
                    // A cell with no stored formula result is empty and writes nothing.
                    const auto r = formulas.find(std::make_tuple(i, f, unsigned(c)));
                    if (r == formulas.end())
                        continue;
                    const ResultadoFormula& v = r->second;
                    // fecha 1 marks a date, 2 a time and any other nonzero value a date and time.
                    // Each is sent as its text.
                    if (v.tipo == ResultadoFormula::Numero && v.fecha != 0) {
                        Marca(v.fecha == 1 ? Fecha : v.fecha == 2 ? Hora : FechaHora);
                        Entero(f);
                        Entero(c);
                        Cadena(v.texto.c_str());
                    } else if (v.tipo == ResultadoFormula::Numero) {
                        Marca(Numero);
                        Entero(f);
                        Entero(c);
                        std::fwrite(&v.numero, sizeof v.numero, 1, stdout);
                    } else if (v.tipo != ResultadoFormula::Vacio) {
                        Marca(Texto);
                        Entero(f);
                        Entero(c);
                        if (v.tipo == ResultadoFormula::Logico)
                            Cadena(v.numero != 0 ? "True" : "False");
                        else
                            Cadena(v.texto.c_str());
                    }
                    continue;
                }
                }
                // Text, date and time cells all carry the library's text value.
                Marca(e);
                Entero(f);
                Entero(c);
                Cadena(v.value.text_value);
            }
        }
    }
    // The Fin mark tells the other side that every sheet was sent.
    Marca(Fin);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
