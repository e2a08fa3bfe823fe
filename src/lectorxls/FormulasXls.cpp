#include "FormulasXls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace peln::flujoxls {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t FinCadena = 0xFFFFFFFEu;
constexpr std::size_t MaxArchivo = std::size_t(1) << 30;

std::uint16_t U16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t U32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Utf8(std::string& s, std::uint32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// The compound document (the container of an .xls file): its sectors, the
// allocation table and the directory, enough to read one stream.
class Compuesto {
public:
    explicit Compuesto(Bytes datos)
        : m_d(std::move(datos))
    {
    }

    bool abrir(std::string& error)
    {
        static const unsigned char firma[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_d.size() < 512 || std::memcmp(m_d.data(), firma, 8) != 0)
            return fallar(error, "no es un documento compuesto");
        const unsigned desplazamiento = U16(&m_d[0x1E]);
        const unsigned mini = U16(&m_d[0x20]);
        if (desplazamiento < 7 || desplazamiento > 16 || mini > desplazamiento)
            return fallar(error, "encabezado dañado");
        m_sector = std::size_t(1) << desplazamiento;
        m_miniSector = std::size_t(1) << mini;
        m_corte = U32(&m_d[0x38]);
        // The allocation table's sectors: 109 in the header, the rest in a chain of their own.
        std::vector<std::uint32_t> sectoresFat;
        for (int i = 0; i < 109; ++i) {
            const std::uint32_t s = U32(&m_d[0x4C + 4 * i]);
            if (s < FinCadena - 2)
                sectoresFat.push_back(s);
        }
        std::uint32_t difat = U32(&m_d[0x44]);
        for (std::size_t vueltas = 0; difat < FinCadena - 2; ++vueltas) {
            const unsigned char* p = sector(difat);
            if (!p || vueltas > numSectores())
                return fallar(error, "tabla de sectores dañada");
            const std::size_t n = m_sector / 4 - 1;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t s = U32(p + 4 * i);
                if (s < FinCadena - 2)
                    sectoresFat.push_back(s);
            }
            difat = U32(p + 4 * n);
        }
        for (const std::uint32_t s : sectoresFat) {
            const unsigned char* p = sector(s);
            if (!p)
                return fallar(error, "tabla de sectores dañada");
            for (std::size_t i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(U32(p + 4 * i));
        }
        Bytes directorio;
        if (!cadena(U32(&m_d[0x30]), m_fat, directorio))
            return fallar(error, "directorio dañado");
        m_directorio = std::move(directorio);
        if (m_directorio.size() < 128)
            return fallar(error, "directorio vacío");
        Bytes miniFat;
        if (U32(&m_d[0x3C]) < FinCadena - 2 && !cadena(U32(&m_d[0x3C]), m_fat, miniFat))
            return fallar(error, "tabla de sectores pequeños dañada");
        for (std::size_t i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(U32(&miniFat[i]));
        // The root entry holds the small streams.
        if (U32(&m_directorio[116]) < FinCadena - 2 && !cadena(U32(&m_directorio[116]), m_fat, m_miniFlujo))
            return fallar(error, "flujo de sectores pequeños dañado");
        return true;
    }

    // The stream of that name (ASCII, any case), whole.
    bool flujo(const char* nombre, Bytes& datos) const
    {
        for (std::size_t e = 0; e + 128 <= m_directorio.size(); e += 128) {
            const unsigned char* p = &m_directorio[e];
            if (p[66] != 2)
                continue;
            const unsigned largo = U16(p + 64);
            if (largo < 2 || largo > 64)
                continue;
            std::string n;
            for (unsigned i = 0; i + 2 < largo; i += 2)
                n += char(std::tolower(p[i] | (p[i + 1] << 8)));
            std::string buscado = nombre;
            std::transform(
                buscado.begin(), buscado.end(), buscado.begin(), [](char c) { return char(std::tolower(c)); });
            if (n != buscado)
                continue;
            const std::uint32_t inicio = U32(p + 116);
            const std::size_t tam = U32(p + 120);
            if (tam < m_corte) {
                // In the small stream, by the small sectors' table.
                datos.clear();
                std::uint32_t s = inicio;
                for (std::size_t vueltas = 0; s < FinCadena - 2 && datos.size() < tam; ++vueltas) {
                    const std::size_t desde = std::size_t(s) * m_miniSector;
                    if (vueltas > m_miniFat.size() || desde + m_miniSector > m_miniFlujo.size()
                        || s >= m_miniFat.size())
                        return false;
                    datos.insert(datos.end(), m_miniFlujo.begin() + long(desde),
                        m_miniFlujo.begin() + long(desde + m_miniSector));
                    s = m_miniFat[s];
                }
            } else if (!cadena(inicio, m_fat, datos)) {
                return false;
            }
            if (datos.size() < tam)
                return false;
            datos.resize(tam);
            return true;
        }
        return false;
    }

private:
    static bool fallar(std::string& error, const char* motivo)
    {
        error = motivo;
        return false;
    }

    std::size_t numSectores() const { return m_d.size() / m_sector; }

    const unsigned char* sector(std::uint32_t s) const
    {
        const std::size_t desde = (std::size_t(s) + 1) * m_sector;
        if (desde + m_sector > m_d.size())
            return nullptr;
        return &m_d[desde];
    }

    // The sectors of a chain, in order; false on a chain that leaves the file or loops.
    bool cadena(std::uint32_t s, const std::vector<std::uint32_t>& fat, Bytes& datos) const
    {
        datos.clear();
        for (std::size_t vueltas = 0; s < FinCadena - 2; ++vueltas) {
            const unsigned char* p = sector(s);
            if (!p || vueltas > numSectores() || s >= fat.size())
                return false;
            datos.insert(datos.end(), p, p + m_sector);
            s = fat[s];
        }
        return true;
    }

    Bytes m_d;
    std::size_t m_sector = 512, m_miniSector = 64, m_corte = 4096;
    std::vector<std::uint32_t> m_fat, m_miniFat;
    Bytes m_directorio, m_miniFlujo;
};

const char* TextoError(unsigned codigo)
{
    switch (codigo) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "#ERROR!";
    }
}

} // namespace

bool LeerFormulas(const char* archivo, ResultadosFormulas& resultados, std::string& error)
{
    Bytes datos;
    {
        std::FILE* f = std::fopen(archivo, "rb");
        if (!f) {
            error = "no se puede abrir";
            return false;
        }
        unsigned char bloque[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(bloque, 1, sizeof bloque, f)) > 0 && datos.size() <= MaxArchivo)
            datos.insert(datos.end(), bloque, bloque + n);
        std::fclose(f);
        if (datos.size() > MaxArchivo) {
            error = "demasiado grande";
            return false;
        }
    }
    Compuesto c(std::move(datos));
    if (!c.abrir(error))
        return false;
    Bytes libro;
    if (!c.flujo("Workbook", libro) && !c.flujo("Book", libro)) {
        error = "no contiene un libro";
        return false;
    }
    // The sheets by where their substream starts, in the workbook's order.
    std::map<std::uint32_t, unsigned> hojas;
    std::vector<int> pila; // substreams open: the sheet's index, or -1
    bool biff8 = true;
    bool pendiente = false; // a text result follows in the next STRING record
    std::tuple<unsigned, unsigned, unsigned> celdaPendiente;
    for (std::size_t p = 0; p + 4 <= libro.size();) {
        const unsigned tipo = U16(&libro[p]);
        const std::size_t largo = U16(&libro[p + 2]);
        const std::size_t cuerpo = p + 4;
        if (cuerpo + largo > libro.size())
            break;
        const unsigned char* d = &libro[cuerpo];
        switch (tipo) {
        case 0x0809: // BOF
            if (pila.empty() && largo >= 2)
                biff8 = U16(d) >= 0x0600;
            pila.push_back(hojas.count(std::uint32_t(p)) ? int(hojas[std::uint32_t(p)]) : -1);
            break;
        case 0x000A: // EOF
            if (!pila.empty())
                pila.pop_back();
            break;
        case 0x0085: // BOUNDSHEET
            if (largo >= 4) {
                const unsigned indice = unsigned(hojas.size());
                hojas.emplace(U32(d), indice);
            }
            break;
        case 0x0006: // FORMULA
            if (largo >= 14 && !pila.empty() && pila.back() >= 0) {
                const auto celda = std::make_tuple(unsigned(pila.back()), unsigned(U16(d)), unsigned(U16(d + 2)));
                ResultadoFormula r;
                const unsigned char* v = d + 6;
                if (v[6] == 0xFF && v[7] == 0xFF) {
                    switch (v[0]) {
                    case 0:
                        pendiente = true;
                        celdaPendiente = celda;
                        r.tipo = ResultadoFormula::Texto;
                        break;
                    case 1:
                        r.tipo = ResultadoFormula::Logico;
                        r.numero = v[2] ? 1 : 0;
                        break;
                    case 2:
                        r.tipo = ResultadoFormula::Error;
                        r.texto = TextoError(v[2]);
                        break;
                    default:
                        r.tipo = ResultadoFormula::Vacio;
                        break;
                    }
                } else {
                    r.tipo = ResultadoFormula::Numero;
                    std::memcpy(&r.numero, v, sizeof r.numero);
                }
                resultados[celda] = r;
            }
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (pendiente && largo >= 2) {
                const std::size_t n = U16(d);
                std::string t;
                if (biff8 && largo >= 3) {
                    const bool ancho = d[2] & 1;
                    const unsigned char* s = d + 3;
                    const std::size_t caben = (largo - 3) / (ancho ? 2 : 1);
                    for (std::size_t i = 0; i < std::min(n, caben); ++i)
                        Utf8(t, ancho ? U16(s + 2 * i) : s[i]);
                } else {
                    for (std::size_t i = 0; i < std::min(n, largo - 2); ++i)
                        Utf8(t, d[2 + i]);
                }
                resultados[celdaPendiente].texto = std::move(t);
                pendiente = false;
            }
            break;
        default:
            break;
        }
        p = cuerpo + largo;
    }
    return true;
}

} // namespace peln::flujoxls
