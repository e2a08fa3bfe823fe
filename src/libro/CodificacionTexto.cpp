#include "CodificacionTexto.h"

#include <QBuffer>
#include <QHash>
#include <QStringEncoder>
#include <algorithm>

namespace peln {

namespace {

constexpr qint64 BloqueDeteccion = 1 << 20;

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unused codes stay as they are.
constexpr char16_t Cp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QStringConverter::Encoding EncodingQt(CodificacionTexto c)
{
    switch (c) {
    case CodificacionTexto::Utf16LE:
        return QStringConverter::Utf16LE;
    case CodificacionTexto::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

std::optional<CodificacionTexto> PorMarca(const QByteArray& inicio)
{
    if (inicio.startsWith("\xEF\xBB\xBF"))
        return CodificacionTexto::Utf8;
    if (inicio.startsWith("\xFF\xFE"))
        return CodificacionTexto::Utf16LE;
    if (inicio.startsWith("\xFE\xFF"))
        return CodificacionTexto::Utf16BE;
    return std::nullopt;
}

// The first line end of the decoded text, when it has one.
bool FinDeLinea(const QString& t, QString& fin)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\n') {
            fin = i > 0 && t[i - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
            return true;
        }
    }
    return false;
}

// Whether bytes are well-formed UTF-8, block after block, as Qt's decoder judges them
// (overlong forms, surrogates and code points past U+10FFFF are not), without decoding
// them: a file of gigabytes is checked at the speed it is read.
class ValidadorUtf8 {
public:
    bool operator()(const QByteArray& bloque)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bloque.constData());
        const auto* const fin = p + bloque.size();
        while (p < fin) {
            const unsigned c = *p++;
            if (m_faltan > 0) {
                if (c < m_min || c > m_max)
                    return false;
                m_min = 0x80;
                m_max = 0xBF;
                --m_faltan;
            } else if (c >= 0x80) {
                if (c >= 0xC2 && c <= 0xDF) {
                    m_faltan = 1;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    m_faltan = 2;
                    m_min = c == 0xE0 ? 0xA0 : 0x80;
                    m_max = c == 0xED ? 0x9F : 0xBF;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    m_faltan = 3;
                    m_min = c == 0xF0 ? 0x90 : 0x80;
                    m_max = c == 0xF4 ? 0x8F : 0xBF;
                } else {
                    return false;
                }
            }
        }
        return true;
    }
    // No sequence left open by the last block.
    bool completo() const { return m_faltan == 0; }

private:
    int m_faltan = 0; // continuation bytes still due
    unsigned m_min = 0x80, m_max = 0xBF; // the range of the next one
};

// The first line end of bytes of UTF-8 or Windows-1252 (the same byte in both); `antes`
// the last byte of the block before.
bool FinDeLineaBytes(const QByteArray& b, char& antes, QString& fin)
{
    const qsizetype i = b.indexOf('\n');
    if (i < 0) {
        if (!b.isEmpty())
            antes = b.back();
        return false;
    }
    fin = (i > 0 ? b[i - 1] : antes) == '\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return true;
}

} // namespace

std::optional<CodificacionTexto> CodificacionPorMarca(QIODevice& d)
{
    return PorMarca(d.peek(3));
}

QByteArray MarcaDe(CodificacionTexto c)
{
    switch (c) {
    case CodificacionTexto::Utf8:
        return QByteArray("\xEF\xBB\xBF");
    case CodificacionTexto::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case CodificacionTexto::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case CodificacionTexto::Windows1252:
        break;
    }
    return {};
}

bool DetectarForma(QIODevice& d, FormaTexto& forma, qint64 maximo)
{
    const qint64 inicio = d.pos();
    const auto marca = CodificacionPorMarca(d);
    forma = FormaTexto();
    forma.marca = marca.has_value();
    forma.codificacion = marca.value_or(CodificacionTexto::Utf8);
    // UTF-16 says so by its mark: only the line end is still to be found, in the first block.
    // UTF-8 is checked on its bytes.
    const bool utf16 = forma.codificacion != CodificacionTexto::Utf8;
    DecodificadorTexto utf(forma.codificacion);
    ValidadorUtf8 validador;
    bool conFin = false;
    bool valido = true;
    char antes = 0;
    qint64 leidos = 0;
    while (!d.atEnd() && (maximo < 0 || leidos < maximo)) {
        const QByteArray b = d.read(maximo < 0 ? BloqueDeteccion : std::min(BloqueDeteccion, maximo - leidos));
        leidos += b.size();
        if (b.isEmpty())
            break;
        if (utf16) {
            conFin = FinDeLinea(utf(b), forma.finLinea);
            if (utf.error() || conFin) {
                valido = !utf.error();
                break;
            }
            continue;
        }
        if (!conFin)
            conFin = FinDeLineaBytes(b, antes, forma.finLinea);
        if (!validador(b)) {
            valido = false;
            break;
        }
    }
    // A sequence cut by the limit is no error; one cut by the end of the file is.
    if (valido && d.atEnd()) {
        if (utf16) {
            utf.terminar();
            valido = !utf.error();
        } else {
            valido = validador.completo();
        }
    }
    if (!valido && !marca) {
        forma.codificacion = CodificacionTexto::Windows1252;
        // A line end is the same byte in both.
        if (!conFin && d.seek(inicio)) {
            const QString t = DesdeWindows1252(d.read(BloqueDeteccion));
            FinDeLinea(t, forma.finLinea);
        }
    }
    return d.seek(inicio);
}

FormaTexto FormaDe(const QByteArray& bytes)
{
    QByteArray copia = bytes;
    QBuffer b(&copia);
    FormaTexto forma;
    if (b.open(QIODevice::ReadOnly))
        DetectarForma(b, forma);
    return forma;
}

DecodificadorTexto::DecodificadorTexto(CodificacionTexto c)
    : m_codificacion(c)
    , m_qt(EncodingQt(c))
{
}

QString DecodificadorTexto::operator()(const QByteArray& bloque)
{
    QString t;
    if (m_codificacion == CodificacionTexto::Windows1252) {
        t = DesdeWindows1252(bloque);
    } else {
        // Qt decodes as the result is used: taken into a QString here, its errors are known.
        t = m_qt.decode(bloque);
        m_bytes += bloque.size();
        m_error = m_error || m_qt.hasError();
    }
    if (m_inicio && !t.isEmpty()) {
        m_inicio = false;
        if (t.front() == QChar(0xFEFF) && m_codificacion != CodificacionTexto::Windows1252)
            t.remove(0, 1);
    }
    return t;
}

void DecodificadorTexto::terminar()
{
    if (m_codificacion == CodificacionTexto::Windows1252)
        return;
    // Qt keeps a sequence cut by the end of the input for the next block: a line end that
    // no sequence may continue tells whether one was left. UTF-16 is cut by an odd byte.
    QByteArray fin("\n");
    if (m_codificacion == CodificacionTexto::Utf16LE)
        fin = QByteArray("\n\0", 2);
    else if (m_codificacion == CodificacionTexto::Utf16BE)
        fin = QByteArray("\0\n", 2);
    if (m_codificacion != CodificacionTexto::Utf8 && m_bytes % 2 != 0)
        m_error = true;
    // Only whether the line end decodes cleanly matters, not its characters.
    (void)QString(m_qt.decode(fin));
    m_error = m_error || m_qt.hasError();
}

QString DesdeWindows1252(const char* s, qsizetype n)
{
    QString t(n, Qt::Uninitialized);
    QChar* d = t.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        d[i] = QChar(c >= 0x80 && c < 0xA0 ? Cp1252[c - 0x80] : char16_t(c));
    }
    return t;
}

QByteArray CodificarTexto(const QString& texto, CodificacionTexto c, bool* ok)
{
    if (ok)
        *ok = true;
    if (c != CodificacionTexto::Windows1252) {
        QStringEncoder e(EncodingQt(c));
        return e.encode(texto);
    }
    static const QHash<char16_t, char> altos = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i)
            h.insert(Cp1252[i], char(0x80 + i));
        return h;
    }();
    QByteArray r(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r[i] = char(u);
            continue;
        }
        const auto a = altos.constFind(u);
        if (a == altos.constEnd()) {
            if (ok)
                *ok = false;
            return texto.toUtf8();
        }
        r[i] = a.value();
    }
    return r;
}

QString DecodificarTexto(const QByteArray& bytes, FormaTexto* forma, bool* ok)
{
    const FormaTexto detectada = FormaDe(bytes);
    DecodificadorTexto decodificar(detectada.codificacion);
    QString t = decodificar(bytes);
    decodificar.terminar();
    if (forma)
        *forma = detectada;
    if (ok)
        *ok = !decodificar.error();
    return t;
}

} // namespace peln
