#include "FormulasXls.h"

#include "libro/FormatoFlujoXls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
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
        // The allocation table's sectors: 109 in the header, the rest in a chain of their own. Each
        // is a sector of the file named once: a table naming more, or one again, is damaged (it
        // would make the table many times the file's size).
        std::vector<std::uint32_t> sectoresFat;
        std::vector<bool> usado(numSectores(), false);
        const auto tomar = [&](std::uint32_t s) {
            if (s >= usado.size() || usado[s])
                return false;
            usado[s] = true;
            return true;
        };
        for (int i = 0; i < 109; ++i) {
            const std::uint32_t s = U32(&m_d[0x4C + 4 * i]);
            if (s < FinCadena - 2 && !tomar(s))
                return fallar(error, TablaSectoresDanada);
            if (s < FinCadena - 2)
                sectoresFat.push_back(s);
        }
        std::uint32_t difat = U32(&m_d[0x44]);
        while (difat < FinCadena - 2) {
            const unsigned char* p = sector(difat);
            if (!p || !tomar(difat))
                return fallar(error, TablaSectoresDanada);
            const std::size_t n = m_sector / 4 - 1;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t s = U32(p + 4 * i);
                if (s < FinCadena - 2 && !tomar(s))
                    return fallar(error, TablaSectoresDanada);
                if (s < FinCadena - 2)
                    sectoresFat.push_back(s);
            }
            difat = U32(p + 4 * n);
        }
        for (const std::uint32_t s : sectoresFat) {
            const unsigned char* p = sector(s);
            if (!p)
                return fallar(error, TablaSectoresDanada);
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

// The workbook stream of the file, whole.
bool FlujoLibro(const char* archivo, Bytes& libro, std::string& error)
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
    if (!c.flujo("Workbook", libro) && !c.flujo("Book", libro)) {
        error = "no contiene un libro";
        return false;
    }
    return true;
}

// Walks the records of the workbook stream: `cada(tipo, cuerpo, largo, hoja, desde)` for each,
// with the sheet (in BOUNDSHEET order, from 0) whose substream holds it, -1 in the globals;
// `desde` is where the record starts.
template <class Cada> void Recorrer(const Bytes& libro, Cada&& cada)
{
    std::map<std::uint32_t, unsigned> inicios; // a sheet's substream start -> its index
    std::vector<int> pila; // substreams open: the sheet's index, or -1
    for (std::size_t p = 0; p + 4 <= libro.size();) {
        const unsigned tipo = U16(&libro[p]);
        const std::size_t largo = U16(&libro[p + 2]);
        const std::size_t cuerpo = p + 4;
        if (cuerpo + largo > libro.size())
            break;
        const unsigned char* d = &libro[cuerpo];
        if (tipo == 0x0809) { // BOF
            const auto i = inicios.find(std::uint32_t(p));
            pila.push_back(i != inicios.end() ? int(i->second) : -1);
        } else if (tipo == 0x000A && !pila.empty()) { // EOF
            pila.pop_back();
        } else if (tipo == 0x0085 && largo >= 4) { // BOUNDSHEET
            inicios.emplace(U32(d), unsigned(inicios.size()));
        }
        cada(tipo, d, largo, pila.empty() ? -1 : pila.back(), p);
        p = cuerpo + largo;
    }
}

// Below, with the other record readers.
std::string TextoCorto(const unsigned char* d, std::size_t largo);
std::string TextoContinuado(const Bytes& libro, std::size_t desde, const unsigned char* d, std::size_t largo);
int ClaseFormato(unsigned id, const std::map<unsigned, std::string>& propios);
std::string TextoFecha(double serial, int clase);

// The number formats of a workbook's cells, read from its global records: what tells a
// date from a number.
class FormatosCeldas {
public:
    // Takes the record when it is one of theirs (DATEMODE, FORMAT, XF).
    bool leer(unsigned tipo, const unsigned char* d, std::size_t largo)
    {
        if (tipo == 0x0022 && largo >= 2) // DATEMODE
            m_desfase = U16(d) == 1 ? 1462 : 0;
        else if (tipo == 0x041E && largo >= 5) // FORMAT
            m_formatos[U16(d)] = TextoCorto(d + 2, largo - 2);
        else if (tipo == 0x00E0 && largo >= 4) // XF
            m_xfs.push_back(U16(d + 2));
        else
            return false;
        return true;
    }
    // Whether a number in the cell's format `xf` shows a date, a time or both: 1, 2, 3; 0 neither.
    // Worked out once per xf: a file may give every cell a long format.
    int clase(unsigned xf) const
    {
        if (xf >= m_xfs.size())
            return 0;
        if (m_clases.size() < m_xfs.size())
            m_clases.resize(m_xfs.size(), -1);
        if (m_clases[xf] < 0)
            m_clases[xf] = static_cast<signed char>(ClaseFormato(m_xfs[xf], m_formatos));
        return m_clases[xf];
    }
    // The date the number shows, in the workbook's date system.
    std::string fecha(double v, int clase) const { return TextoFecha(v + m_desfase, clase); }

private:
    std::map<unsigned, std::string> m_formatos;
    std::vector<unsigned> m_xfs; // their number formats
    mutable std::vector<signed char> m_clases; // by xf, clase() once known; -1 before
    double m_desfase = 0;
};

} // namespace

bool LeerFormulas(const char* archivo, ResultadosFormulas& resultados, std::string& error)
{
    Bytes libro;
    if (!FlujoLibro(archivo, libro, error))
        return false;
    bool biff8 = true;
    bool primero = true;
    bool pendiente = false; // a text result follows in the next STRING record
    std::tuple<unsigned, unsigned, unsigned> celdaPendiente;
    FormatosCeldas formatos; // to tell a date result from a number
    Recorrer(libro, [&](unsigned tipo, const unsigned char* d, std::size_t largo, int hoja, std::size_t desde) {
        if (formatos.leer(tipo, d, largo))
            return;
        switch (tipo) {
        case 0x0809: // BOF
            if (primero && largo >= 2)
                biff8 = U16(d) >= 0x0600;
            primero = false;
            break;
        case 0x0006: // FORMULA
            if (largo >= 14 && hoja >= 0) {
                const auto celda = std::make_tuple(unsigned(hoja), unsigned(U16(d)), unsigned(U16(d + 2)));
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
                    // A date shows as a date, as the same number typed into the cell would.
                    r.fecha = formatos.clase(U16(d + 4));
                    if (r.fecha != 0)
                        r.texto = formatos.fecha(r.numero, r.fecha);
                }
                resultados[celda] = r;
            }
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (pendiente && largo >= 2) {
                const std::size_t n = U16(d);
                std::string t;
                if (biff8) {
                    // A text of more than 8,221 characters goes on in CONTINUE records.
                    t = TextoContinuado(libro, desde, d, largo);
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
    });
    return true;
}

} // namespace peln::flujoxls

namespace peln::flujoxls {

namespace {

// The body of a record and of the CONTINUE records after it, read as one run of
// bytes; a text's characters that go on in the next record start with a new flags byte.
class Continuado {
public:
    explicit Continuado(std::vector<std::pair<const unsigned char*, std::size_t>> partes)
        : m_partes(std::move(partes))
    {
    }

    bool byte(unsigned char& b)
    {
        while (m_parte < m_partes.size() && m_pos >= m_partes[m_parte].second) {
            ++m_parte;
            m_pos = 0;
        }
        if (m_parte >= m_partes.size())
            return false;
        b = m_partes[m_parte].first[m_pos++];
        return true;
    }
    bool u16(unsigned& v)
    {
        unsigned char a = 0, b = 0;
        if (!byte(a) || !byte(b))
            return false;
        v = unsigned(a) | unsigned(b) << 8;
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        unsigned a = 0, b = 0;
        if (!u16(a) || !u16(b))
            return false;
        v = std::uint32_t(a) | std::uint32_t(b) << 16;
        return true;
    }
    bool saltar(std::size_t n)
    {
        unsigned char b = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!byte(b))
                return false;
        return true;
    }
    // An XLUnicodeRichExtendedString: length, flags, runs and phonetic data skipped.
    bool texto(std::string& t)
    {
        unsigned n = 0, runs = 0;
        unsigned char flags = 0;
        std::uint32_t ext = 0;
        if (!u16(n) || !byte(flags) || ((flags & 0x08) && !u16(runs)) || ((flags & 0x04) && !u32(ext)))
            return false;
        bool ancho = flags & 0x01;
        t.clear();
        for (unsigned i = 0; i < n; ++i) {
            if (m_parte < m_partes.size() && m_pos >= m_partes[m_parte].second) {
                // The characters go on in the next record, after a flags byte of their own.
                if (!saltarParte() || !byte(flags))
                    return false;
                ancho = flags & 0x01;
            }
            unsigned c = 0;
            unsigned char b = 0;
            if (ancho ? !u16(c) : !byte(b))
                return false;
            Utf8(t, ancho ? c : b);
        }
        return saltar(std::size_t(runs) * 4) && saltar(ext);
    }

private:
    bool saltarParte()
    {
        ++m_parte;
        m_pos = 0;
        return m_parte < m_partes.size();
    }

    std::vector<std::pair<const unsigned char*, std::size_t>> m_partes;
    std::size_t m_parte = 0, m_pos = 0;
};

// The body of the record at `desde` and of the CONTINUE records right after it.
std::vector<std::pair<const unsigned char*, std::size_t>> PartesContinuadas(
    const Bytes& libro, std::size_t desde, const unsigned char* d, std::size_t largo)
{
    std::vector<std::pair<const unsigned char*, std::size_t>> partes{{d, largo}};
    std::size_t q = desde + 4 + largo;
    while (q + 4 <= libro.size() && U16(&libro[q]) == 0x003C && q + 4 + U16(&libro[q + 2]) <= libro.size()) {
        partes.emplace_back(&libro[q + 4], U16(&libro[q + 2]));
        q += 4 + U16(&libro[q + 2]);
    }
    return partes;
}

// A text of a cell record (LABEL): 16-bit length, flags, characters.
std::string TextoCorto(const unsigned char* d, std::size_t largo)
{
    std::string t;
    if (largo < 3)
        return t;
    const std::size_t n = U16(d);
    const bool ancho = d[2] & 1;
    const std::size_t caben = (largo - 3) / (ancho ? 2 : 1);
    for (std::size_t i = 0; i < std::min(n, caben); ++i)
        Utf8(t, ancho ? U16(d + 3 + 2 * i) : d[3 + i]);
    return t;
}

// A record's text that may go on in the CONTINUE records after it (a STRING record).
std::string TextoContinuado(const Bytes& libro, std::size_t desde, const unsigned char* d, std::size_t largo)
{
    Continuado c(PartesContinuadas(libro, desde, d, largo));
    std::string t;
    if (!c.texto(t))
        return TextoCorto(d, largo); // what the record itself holds
    return t;
}

double Rk(std::uint32_t rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

// Whether a number format shows a date, a time or both: 1 date, 2 time, 3 both, 0 neither.
int ClaseFormato(unsigned id, const std::map<unsigned, std::string>& propios)
{
    const auto p = propios.find(id);
    if (p == propios.end()) {
        if (id >= 14 && id <= 17)
            return 1;
        if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
            return 2;
        return id == 22 ? 3 : 0;
    }
    int clase = 0;
    bool comillas = false, corchete = false;
    const std::string& c = p->second;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const char ch = char(std::tolower(static_cast<unsigned char>(c[i])));
        if (comillas) {
            comillas = ch != '"';
        } else if (corchete) {
            corchete = ch != ']';
        } else if (ch == '"') {
            comillas = true;
        } else if (ch == '[') {
            corchete = true;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;
        } else if (ch == 'd' || ch == 'y') {
            clase |= 1;
        } else if (ch == 'h' || ch == 's') {
            clase |= 2;
        } else if (ch == 'm') {
            clase |= clase & 2 ? 2 : 1;
        }
    }
    return clase;
}

// Serial days since 1899-12-30 as "yyyy-mm-dd", "hh:mm:ss" or both, by the format's class.
std::string TextoFecha(double serial, int clase)
{
    const long long segundosTotales = std::llround(serial * 86400.0);
    long long dias = segundosTotales / 86400;
    long long s = segundosTotales % 86400;
    if (s < 0) {
        s += 86400;
        --dias;
    }
    // Days from 1970-01-01 to a civil date.
    const long long z = dias - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char dia[64], hora[64];
    std::snprintf(dia, sizeof dia, "%04lld-%02lld-%02lld", y, m, d);
    std::snprintf(hora, sizeof hora, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return clase == 2 ? hora : clase == 3 ? std::string(dia) + ' ' + hora : dia;
}

} // namespace

namespace {

// Cells of a sheet written out of order that are put in order, at most: each is held as its place
// and its record's, 16 bytes.
constexpr std::size_t MaxCeldasDesordenadas = std::size_t(1) << 22;

// The least length of a record of one cell with a value, by its type: LABELSST, LABEL, RSTRING,
// NUMBER, RK, BOOLERR, FORMULA (its result read before); 0 for any other record.
std::size_t LargoCelda(unsigned tipo)
{
    switch (tipo) {
    case 0x00FD:
    case 0x027E:
        return 10;
    case 0x0204:
    case 0x00D6:
        return 9;
    case 0x0203:
    case 0x0006:
        return 14;
    case 0x0205:
        return 8;
    default:
        return 0;
    }
}

// A cell kept to be given in order: its place, and where its value is.
struct Lugar {
    std::uint32_t fila = 0;
    std::uint16_t col = 0;
    std::uint16_t sub = 0; // its place among the cells of a MULRK
    std::uint32_t registro = 0; // where its record starts in the workbook stream
};

} // namespace

struct LibroPropio::Datos {
    Bytes libro;
    const ResultadosFormulas* formulas = nullptr;
    std::vector<std::string> textos;
    FormatosCeldas formatos;
    std::vector<HojaPropia> hojas; // those that hold cells
    std::vector<unsigned> indices; // each one's place among every sheet of the workbook
    std::vector<std::size_t> inicios; // where each one's substream starts (its BOF record)

    // Walks the records of sheet `h`'s own substream (not those of a chart within it):
    // `cada(tipo, cuerpo, largo, desde)`.
    template <class Cada> void recorrerHoja(std::size_t h, Cada&& cada) const
    {
        int nivel = 0;
        for (std::size_t p = inicios[h]; p + 4 <= libro.size();) {
            const unsigned tipo = U16(&libro[p]);
            const std::size_t largo = U16(&libro[p + 2]);
            if (p + 4 + largo > libro.size())
                return;
            if (tipo == 0x0809) {
                ++nivel;
            } else if (tipo == 0x000A) {
                if (--nivel <= 0)
                    return;
            } else if (nivel == 1) {
                cada(tipo, &libro[p + 4], largo, p);
            }
            p += 4 + largo;
        }
    }

    // The result read before of the formula at that place of sheet `h`; none when it holds none.
    const ResultadoFormula* formula(std::size_t h, unsigned fila, unsigned col) const
    {
        const auto r = formulas->find(std::make_tuple(indices[h], fila, col));
        return r == formulas->end() || r->second.tipo == ResultadoFormula::Vacio ? nullptr : &r->second;
    }

    // Each cell with a value that a record of sheet `h` holds: `cada(fila, col, sub)`.
    template <class Cada>
    void lugares(std::size_t h, unsigned tipo, const unsigned char* d, std::size_t largo, Cada&& cada) const
    {
        if (tipo == 0x00BD) { // MULRK
            for (std::size_t i = 0; largo >= 6 && 4 + 6 * (i + 1) <= largo - 2 && U16(d + 2) + i <= 0xFFFF; ++i)
                cada(U16(d), unsigned(U16(d + 2) + i), unsigned(i));
            return;
        }
        const std::size_t minimo = LargoCelda(tipo);
        if (minimo == 0 || largo < minimo || (tipo == 0x00FD && U32(d + 6) >= textos.size())
            || (tipo == 0x0006 && !formula(h, U16(d), U16(d + 2))))
            return;
        cada(U16(d), U16(d + 2), 0);
    }

    // The value of the cell `sub` of a record that lugares() named, given to `cada`.
    void valor(std::size_t h, unsigned tipo, const unsigned char* d, std::size_t largo, unsigned sub,
        const std::function<void(const CeldaPropia&)>& cada) const
    {
        CeldaPropia c{U16(d), U16(d + 2), Texto, 0, {}};
        std::string texto;
        const auto numero = [&](unsigned xf, double v) {
            c.etiqueta = Numero;
            c.numero = v;
            const int k = formatos.clase(xf);
            if (k != 0) {
                c.etiqueta = k == 1 ? Fecha : k == 2 ? Hora : FechaHora;
                texto = formatos.fecha(v, k);
                c.texto = texto;
            }
        };
        switch (tipo) {
        case 0x00FD:
            c.texto = textos[U32(d + 6)];
            break;
        case 0x0204:
        case 0x00D6:
            texto = TextoCorto(d + 6, largo - 6);
            c.texto = texto;
            break;
        case 0x0203: {
            double v = 0;
            std::memcpy(&v, d + 6, sizeof v);
            numero(U16(d + 4), v);
            break;
        }
        case 0x027E:
            numero(U16(d + 4), Rk(U32(d + 6)));
            break;
        case 0x00BD:
            c.col = U16(d + 2) + sub;
            numero(U16(d + 4 + 6 * sub), Rk(U32(d + 6 + 6 * sub)));
            break;
        case 0x0205:
            c.texto = d[7] ? std::string_view(TextoError(d[6])) : std::string_view(d[6] ? "True" : "False");
            break;
        case 0x0006: {
            const ResultadoFormula& r = *formula(h, c.fila, c.col);
            if (r.tipo == ResultadoFormula::Numero)
                numero(U16(d + 4), r.numero);
            else
                c.texto = r.tipo == ResultadoFormula::Logico ? std::string_view(r.numero != 0 ? "True" : "False")
                                                             : std::string_view(r.texto);
            break;
        }
        default:
            return;
        }
        cada(c);
    }
};

LibroPropio::LibroPropio()
    : d(std::make_unique<Datos>())
{
}

LibroPropio::~LibroPropio() = default;

bool LibroPropio::Abrir(const char* archivo, const ResultadosFormulas& formulas, std::string& error)
{
    Bytes& libro = d->libro;
    if (!FlujoLibro(archivo, libro, error))
        return false;
    d->formulas = &formulas;
    std::vector<HojaPropia> hojas;
    std::vector<bool> deTrabajo; // which sheets hold cells (not charts or macros)
    std::vector<std::size_t> inicios; // of every sheet's substream; none yet: the stream's size
    bool primero = true, biff8 = true;
    Recorrer(libro, [&](unsigned tipo, const unsigned char* b, std::size_t largo, int hoja, std::size_t desde) {
        if (d->formatos.leer(tipo, b, largo))
            return;
        switch (tipo) {
        case 0x0809: // BOF
            if (primero)
                biff8 = largo >= 2 && U16(b) >= 0x0600;
            primero = false;
            if (hoja >= 0 && std::size_t(hoja) < inicios.size() && inicios[std::size_t(hoja)] == libro.size())
                inicios[std::size_t(hoja)] = desde;
            break;
        case 0x0085: // BOUNDSHEET
            if (largo >= 4) {
                HojaPropia h;
                const std::size_t n = largo >= 8 ? b[6] : 0;
                const bool ancho = largo >= 8 && (b[7] & 1);
                for (std::size_t i = 0; i < n && 8 + (i + 1) * (ancho ? 2 : 1) <= largo; ++i)
                    Utf8(h.nombre, ancho ? U16(b + 8 + 2 * i) : b[8 + i]);
                hojas.push_back(std::move(h));
                deTrabajo.push_back(largo >= 8 && b[5] == 0);
                inicios.push_back(libro.size());
            }
            break;
        case 0x00FC: { // SST and its CONTINUE records
            Continuado c(PartesContinuadas(libro, desde, b, largo));
            std::uint32_t total = 0, unicos = 0;
            if (!c.u32(total) || !c.u32(unicos))
                break;
            std::string t;
            for (std::uint32_t i = 0; i < unicos && c.texto(t); ++i)
                d->textos.push_back(t);
            break;
        }
        case 0x0200: // DIMENSIONS
            if (hoja >= 0 && largo >= 12) {
                hojas[std::size_t(hoja)].filas = U32(b + 4);
                hojas[std::size_t(hoja)].columnas = U16(b + 10);
            }
            break;
        default:
            break;
        }
    });
    if (!biff8) {
        error = "no es BIFF8";
        return false;
    }
    // Chart and macro sheets hold no cells; nor does a sheet whose substream is not there.
    for (std::size_t i = 0; i < hojas.size(); ++i) {
        if (!deTrabajo[i] || inicios[i] >= libro.size())
            continue;
        d->hojas.push_back(std::move(hojas[i]));
        d->indices.push_back(unsigned(i));
        d->inicios.push_back(inicios[i]);
    }
    if (d->hojas.empty()) {
        error = "no contiene hojas";
        return false;
    }
    return true;
}

const std::vector<HojaPropia>& LibroPropio::Hojas() const
{
    return d->hojas;
}

std::uint64_t LibroPropio::CeldasDeclaradas() const
{
    std::uint64_t n = 0;
    for (const HojaPropia& h : d->hojas)
        n += std::uint64_t(h.filas) * h.columnas;
    return n;
}

bool LibroPropio::Celdas(std::size_t h, const std::function<void(const CeldaPropia&)>& cada, std::string& error) const
{
    // A first walk over the places alone: cells written in order go out as the records come.
    bool enOrden = true, primera = true;
    unsigned filaAntes = 0, colAntes = 0;
    d->recorrerHoja(h, [&](unsigned tipo, const unsigned char* b, std::size_t largo, std::size_t) {
        d->lugares(h, tipo, b, largo, [&](unsigned fila, unsigned col, unsigned) {
            if (!primera && (fila < filaAntes || (fila == filaAntes && col <= colAntes)))
                enOrden = false;
            primera = false;
            filaAntes = fila;
            colAntes = col;
        });
    });
    if (enOrden) {
        d->recorrerHoja(h, [&](unsigned tipo, const unsigned char* b, std::size_t largo, std::size_t) {
            d->lugares(
                h, tipo, b, largo, [&](unsigned, unsigned, unsigned sub) { d->valor(h, tipo, b, largo, sub, cada); });
        });
        return true;
    }
    // Out of order: the places, sorted, then each cell read again from its record.
    std::vector<Lugar> lugares;
    bool demasiadas = false;
    d->recorrerHoja(h, [&](unsigned tipo, const unsigned char* b, std::size_t largo, std::size_t desde) {
        d->lugares(h, tipo, b, largo, [&](unsigned fila, unsigned col, unsigned sub) {
            if (lugares.size() >= MaxCeldasDesordenadas) {
                demasiadas = true;
                return;
            }
            lugares.push_back({fila, std::uint16_t(col), std::uint16_t(sub), std::uint32_t(desde)});
        });
    });
    if (demasiadas) {
        error = "la hoja \"" + d->hojas[h].nombre + "\" tiene sus celdas fuera de orden y son más de "
            + std::to_string(MaxCeldasDesordenadas) + "; es demasiado grande para leerla";
        return false;
    }
    std::stable_sort(lugares.begin(), lugares.end(),
        [](const Lugar& a, const Lugar& b) { return std::tie(a.fila, a.col) < std::tie(b.fila, b.col); });
    for (std::size_t i = 0; i < lugares.size(); ++i) {
        // The last of a place is the one kept.
        if (i + 1 < lugares.size() && lugares[i + 1].fila == lugares[i].fila && lugares[i + 1].col == lugares[i].col)
            continue;
        const Lugar& l = lugares[i];
        const unsigned char* b = &d->libro[l.registro];
        d->valor(h, U16(b), b + 4, U16(b + 2), l.sub, cada);
    }
    return true;
}

} // namespace peln::flujoxls
