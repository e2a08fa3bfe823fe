/*
 * Scans an XML byte buffer forward one event at a time. siguiente() moves m_p past the next piece
 * and records the element name, the raw attribute text or the text run as views into the caller's
 * buffer, which nombre(), atributo() and texto() then read. A self-closing tag gives Inicio and
 * then, on the next call, Fin. Comments and processing instructions are skipped, CDATA becomes an
 * undecoded Texto, and a truncated or malformed construct ends the scan with the error flag set.
 */
#include "EscanerXml.h"

#include <cstring>

namespace peln {

namespace {

// Drops a namespace prefix: "x:row" gives "row"; a name without ':' comes back whole.
std::string_view Local(std::string_view n)
{
    const auto i = n.find(':');
    return i == std::string_view::npos ? n : n.substr(i + 1);
}

bool Espacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Null when the pattern is absent, so callers can tell an unterminated construct.
const char* Buscar(const char* p, const char* fin, const char* patron)
{
    const std::string_view v(p, fin - p);
    const auto i = v.find(patron);
    return i == std::string_view::npos ? nullptr : p + i;
}

} // namespace

EscanerXml::Evento EscanerXml::siguiente()
{
    // Second half of a self-closing element; m_nombre is unchanged, so nombre() still names it.
    if (m_finPendiente) {
        m_finPendiente = false;
        return Fin;
    }
    while (m_p < m_fin) {
        if (*m_p != '<') {
            // Text runs to the next '<' or to the end of the data, so trailing text is also a
            // Texto.
            const char* q = static_cast<const char*>(std::memchr(m_p, '<', m_fin - m_p));
            if (!q)
                q = m_fin;
            m_texto = std::string_view(m_p, q - m_p);
            m_cdata = false;
            m_p = q;
            return Texto;
        }
        const std::string_view resto(m_p, m_fin - m_p);
        // A document type declaration may define entities that multiply the text; a spreadsheet part
        // never has one.
        if (resto.starts_with("<!") && !resto.starts_with("<!--") && !resto.starts_with("<![CDATA[")) {
            // Both flags are set, so a caller can tell this case from other malformed input.
            m_error = m_tipoDocumento = true;
            m_p = m_fin;
            return FinDocumento;
        }
        if (resto.starts_with("<?") || resto.starts_with("<!--")) {
            const char* patron = resto.starts_with("<?") ? "?>" : "-->";
            const char* q = Buscar(m_p + 2, m_fin, patron);
            // An unterminated comment or instruction falls through to the error at the end of the
            // loop.
            if (!q)
                break;
            m_p = q + std::strlen(patron);
            continue;
        }
        if (resto.starts_with("<![CDATA[")) {
            // 9 is the length of "<![CDATA[".
            const char* q = Buscar(m_p + 9, m_fin, "]]>");
            if (!q)
                break;
            m_texto = std::string_view(m_p + 9, q - m_p - 9);
            m_cdata = true;
            m_p = q + 3;
            return Texto;
        }
        const char* q = static_cast<const char*>(std::memchr(m_p, '>', m_fin - m_p));
        if (!q)
            break;
        const bool cierre = m_p[1] == '/';
        const char* n = m_p + (cierre ? 2 : 1);
        const char* finNombre = n;
        // The name ends at whitespace or '/', so both "<c/>" and "<c r=\"A1\">" give "c".
        while (finNombre < q && !Espacio(*finNombre) && *finNombre != '/')
            ++finNombre;
        // An empty name, as in "<>" or "< a>", is malformed.
        if (finNombre == n)
            break;
        m_nombre = Local(std::string_view(n, finNombre - n));
        // A '/' just before '>' marks an empty element and is left out of the attribute text.
        const bool vacio = !cierre && q[-1] == '/';
        m_atributos = std::string_view(finNombre, (vacio ? q - 1 : q) - finNombre);
        m_p = q + 1;
        m_finPendiente = vacio;
        return cierre ? Fin : Inicio;
    }
    // Only a break leaves m_p short of m_fin; running out of data normally is not an error.
    if (m_p < m_fin)
        m_error = true;
    m_p = m_fin;
    return FinDocumento;
}

// Walks the name="value" pairs in order and returns the first value whose local name matches,
// undecoded. For ` r="A1" t='s'`, asking for "t" skips r and returns s. A malformed pair ends the
// search as "absent".
std::string_view EscanerXml::atributo(std::string_view nombre, bool* existe) const
{
    std::string_view a = m_atributos;
    while (!a.empty()) {
        std::size_t i = 0;
        while (i < a.size() && Espacio(a[i]))
            ++i;
        const std::size_t inicio = i;
        while (i < a.size() && a[i] != '=' && !Espacio(a[i]))
            ++i;
        const std::string_view n = Local(a.substr(inicio, i - inicio));
        while (i < a.size() && a[i] != '=')
            ++i;
        // Steps over '='; without one, i passes the end and the check below stops the search.
        ++i;
        while (i < a.size() && Espacio(a[i]))
            ++i;
        if (i >= a.size())
            break;
        const char comilla = a[i];
        const std::size_t cierre = a.find(comilla, i + 1);
        if ((comilla != '"' && comilla != '\'') || cierre == std::string_view::npos)
            break;
        if (n == nombre) {
            if (existe)
                *existe = true;
            return a.substr(i + 1, cierre - i - 1);
        }
        a = a.substr(cierre + 1);
    }
    if (existe)
        *existe = false;
    return {};
}

QString EscanerXml::texto() const
{
    // CDATA is literal, so it is not entity-decoded.
    return m_cdata ? QString::fromUtf8(m_texto.data(), qsizetype(m_texto.size())) : Decodificar(m_texto);
}

// Meant to follow an Inicio. Keeps only text directly inside the element and consumes through its
// matching Fin. For "<t>a<b>x</b>c</t>" it returns "ac". A nested "<x/>" gives Inicio and then
// Fin, so the depth returns to 0 without ending the loop.
QString EscanerXml::textoElemento()
{
    QString t;
    int profundidad = 0;
    for (Evento e = siguiente(); e != FinDocumento; e = siguiente()) {
        if (e == Texto && profundidad == 0)
            t += texto();
        else if (e == Inicio)
            ++profundidad;
        else if (e == Fin && profundidad-- == 0)
            break;
    }
    return t;
}

// Fast path without '&'. Otherwise builds UTF-8 bytes and replaces the five predefined entities
// and numeric references: "a&amp;b" gives "a&b", "&#x41;" gives "A". Unknown names, bad numbers
// and code points above 0x10FFFF are copied with their '&' and ';'.
QString EscanerXml::Decodificar(std::string_view crudo)
{
    if (crudo.find('&') == std::string_view::npos)
        return QString::fromUtf8(crudo.data(), qsizetype(crudo.size()));
    QByteArray salida;
    salida.reserve(qsizetype(crudo.size()));
    for (std::size_t i = 0; i < crudo.size(); ++i) {
        const std::size_t pc = crudo[i] == '&' ? crudo.find(';', i) : std::string_view::npos;
        // A ';' more than 10 bytes after '&', or none at all, leaves the '&' as a literal byte.
        if (pc == std::string_view::npos || pc - i > 10) {
            salida += crudo[i];
            continue;
        }
        const std::string_view ent = crudo.substr(i + 1, pc - i - 1);
        if (ent == "amp")
            salida += '&';
        else if (ent == "lt")
            salida += '<';
        else if (ent == "gt")
            salida += '>';
        else if (ent == "quot")
            salida += '"';
        else if (ent == "apos")
            salida += '\'';
        else if (ent.starts_with('#')) {
            bool ok = false;
            const QByteArray num(ent.data() + 1, qsizetype(ent.size() - 1));
            const uint cp
                = num.startsWith('x') || num.startsWith('X') ? num.mid(1).toUInt(&ok, 16) : num.toUInt(&ok, 10);
            if (!ok || cp > 0x10FFFF) {
                salida += QByteArray(crudo.data() + i, qsizetype(pc - i + 1));
            } else {
                const char32_t c = cp;
                salida += QString::fromUcs4(&c, 1).toUtf8();
            }
        } else {
            salida += QByteArray(crudo.data() + i, qsizetype(pc - i + 1));
        }
        // The loop's ++i then moves past the ';'.
        i = pc;
    }
    return QString::fromUtf8(salida);
}

} // namespace peln
