#pragma once
// The byte-level side of the .xlsx writer: a growable buffer and the escaping,
// numbers and cell references that sheet data needs for every cell, written
// straight into the buffer so a row costs no temporary strings.

#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>

namespace peln {

class BuferXml {
public:
    // Room for `n` more bytes: write them from the pointer returned, then call fijar() with the end.
    char* reservar(std::size_t n)
    {
        if (m_tam + n > m_cap)
            crecer(n);
        return m_datos.get() + m_tam;
    }
    void fijar(char* fin) { m_tam = static_cast<std::size_t>(fin - m_datos.get()); }

    void agregar(std::string_view s);
    // Text of an element or an attribute value, escaped.
    void texto(const QString& t);
    void numero(double v);
    void entero(long long v);

    const char* datos() const { return m_datos.get(); }
    std::size_t tam() const { return m_tam; }
    void vaciar() { m_tam = 0; }

private:
    void crecer(std::size_t n);

    std::unique_ptr<char[]> m_datos;
    std::size_t m_tam = 0, m_cap = 0;
};

// Bytes that texto() may write for each UTF-16 unit at the most.
constexpr std::size_t MaxBytesPorUnidad = 7;

// Writes `t` escaped for XML at `p` and returns the end. Markup characters become
// entities, a carriage return a character reference (parsers would turn a raw one
// into a line feed), and characters XML 1.0 forbids the _xHHHH_ form that
// spreadsheet readers decode; a literal "_xHHHH_" keeps its underscore escaped
// so it is not decoded. Unpaired surrogates become U+FFFD.
char* EscribirTextoXml(char* p, const QString& t);
// The shortest text that reads back as `v`; whole numbers without exponent.
// At most 32 bytes.
char* EscribirNumero(char* p, double v);
// "A1"-style reference of a 0-based cell. At most 10 bytes.
char* EscribirReferencia(char* p, int fila, int col);

} // namespace peln
