/*
 * Writes sheet-XML pieces straight into a byte buffer without temporary strings. BuferXml grows to
 * at least double its capacity, with a 64 KiB floor. Each writer reserves its worst case, writes
 * through the returned pointer, then calls fijar() to set the end. EscribirTextoXml turns UTF-16
 * into UTF-8 in one pass, choosing for each unit a plain byte, an entity, an _xHHHH_ escape or a
 * multi-byte sequence.
 */
#include "EscritorXlsxXml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace peln {

namespace {

// ASCII units that go out as they are.
constexpr std::array<bool, 128> TablaSimples()
{
    std::array<bool, 128> t{};
    // Controls below 0x20 stay false except tab and line feed, so they go out as _xHHHH_; carriage
    // return takes its entity instead.
    for (int c = 0x20; c < 0x80; ++c)
        t[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '_';
    t['\t'] = t['\n'] = true;
    return t;
}
constexpr std::array<bool, 128> Simples = TablaSimples();

// Markup as entities; a carriage return as a reference, since parsers turn a raw one into a line feed.
constexpr std::array<std::string_view, 128> TablaEntidades()
{
    std::array<std::string_view, 128> t{};
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    t['"'] = "&quot;";
    t['\r'] = "&#13;";
    return t;
}
constexpr std::array<std::string_view, 128> Entidades = TablaEntidades();

char* Copiar(char* p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// Always seven bytes, e.g. 0x1F becomes "_x001F_"; this is the worst case MaxBytesPorUnidad allows
// for.
char* Escapado(char* p, unsigned c)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    *p++ = '_';
    *p++ = 'x';
    for (int d = 12; d >= 0; d -= 4)
        *p++ = Hex[(c >> d) & 0xF];
    *p++ = '_';
    return p;
}

bool EsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// True when s[i] starts "_xHHHH_", which readers would decode.
bool PareceEscapado(const char16_t* s, qsizetype i, qsizetype n)
{
    // Needs seven units from i, hence i + 6 < n.
    return i + 6 < n && s[i + 1] == u'x' && EsHex(s[i + 2]) && EsHex(s[i + 3]) && EsHex(s[i + 4]) && EsHex(s[i + 5])
        && s[i + 6] == u'_';
}

} // namespace

void BuferXml::crecer(std::size_t n)
{
    // Only m_tam bytes are copied, e.g. from empty, reserving 10 bytes gives a capacity of 65536.
    const std::size_t cap = std::max({m_cap * 2, m_tam + n, std::size_t(1) << 16});
    auto nuevo = std::make_unique<char[]>(cap);
    if (m_tam)
        std::memcpy(nuevo.get(), m_datos.get(), m_tam);
    m_datos = std::move(nuevo);
    m_cap = cap;
}

void BuferXml::agregar(std::string_view s)
{
    fijar(Copiar(reservar(s.size()), s));
}

void BuferXml::texto(const QString& t)
{
    // Seven bytes per unit covers _xHHHH_; a surrogate pair writes four bytes for two units.
    fijar(EscribirTextoXml(reservar(static_cast<std::size_t>(t.size()) * MaxBytesPorUnidad), t));
}

void BuferXml::numero(double v)
{
    fijar(EscribirNumero(reservar(32), v));
}

void BuferXml::entero(long long v)
{
    char* p = reservar(24);
    // A long long needs at most 20 characters with its sign.
    fijar(std::to_chars(p, p + 24, v).ptr);
}

char* EscribirTextoXml(char* p, const QString& t)
{
    const auto* s = reinterpret_cast<const char16_t*>(t.utf16());
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (Simples[c]) {
                *p++ = static_cast<char>(c);
                continue;
            }
            if (!Entidades[c].empty())
                p = Copiar(p, Entidades[c]);
            else if (c == u'_' && !PareceEscapado(s, i, n))
                *p++ = '_';
            else
                p = Escapado(p, c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // E.g. D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[++i]) - 0xDC00);
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate becomes U+FFFD, three bytes.
            p = Copiar(p, "\xEF\xBF\xBD");
        } else if (c >= 0xFFFE) {
            // U+FFFE and U+FFFF are not XML characters.
            p = Escapado(p, c);
        } else {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return p;
}

char* EscribirNumero(char* p, double v)
{
    // Below 2^53 every whole double is exact as an integer.
    if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v))
        return std::to_chars(p, p + 32, static_cast<long long>(v)).ptr;
    // Otherwise the shortest round-trip form, which may carry an exponent.
    return std::to_chars(p, p + 32, v).ptr;
}

char* EscribirReferencia(char* p, int fila, int col)
{
    char letras[4];
    int k = 0;
    // Bijective base 26: col 25 gives "Z" and col 26 gives c = 27, which yields "AA".
    for (int c = col + 1; c > 0 && k < 4; c = (c - 1) / 26)
        letras[k++] = static_cast<char>('A' + (c - 1) % 26);
    while (k > 0)
        *p++ = letras[--k];
    // Rows are 1-based, so fila 0 writes "1".
    return std::to_chars(p, p + 8, fila + 1).ptr;
}

} // namespace peln
