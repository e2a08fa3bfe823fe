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

// The first line end of the decoded text, when it has one: CR LF, LF or CR alone (a CR
// at the very end waits for what follows, unless the text is the last).
bool FinDeLinea(const QString& t, QString& fin, bool ultimo = true)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\n') {
            fin = QStringLiteral("\n");
            return true;
        }
        if (t[i] == u'\r') {
            if (i + 1 >= t.size() && !ultimo)
                return false;
            fin = i + 1 < t.size() && t[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
            return true;
        }
    }
    return false;
}

// The length of the well-formed UTF-8 sequence whose lead byte is at `p` (as Qt's decoder
// judges them: overlong forms, surrogates and code points past U+10FFFF are not); 0 when
// it is none, -1 when the bytes end before it does (and it may still be one).
int LargoSecuencia(const unsigned char* p, const unsigned char* fin)
{
    const unsigned c = *p;
    int largo = 0;
    unsigned min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        largo = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        largo = 3;
        min = c == 0xE0 ? 0xA0 : 0x80;
        max = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        largo = 4;
        min = c == 0xF0 ? 0x90 : 0x80;
        max = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < largo; ++i) {
        if (p + i >= fin)
            return -1;
        if (p[i] < min || p[i] > max)
            return 0;
        min = 0x80;
        max = 0xBF;
    }
    return largo;
}

// Counts, block after block, the well-formed UTF-8 sequences of more than one byte and the
// bytes that are none, without decoding them: a file of gigabytes is checked at the speed
// it is read. A sequence cut between two blocks is put together.
class ValidadorUtf8 {
public:
    void operator()(const QByteArray& bloque)
    {
        QByteArray b;
        if (!m_resto.isEmpty()) {
            b = m_resto + bloque;
            m_resto.clear();
        }
        const QByteArray& t = b.isEmpty() ? bloque : b;
        const auto* p = reinterpret_cast<const unsigned char*>(t.constData());
        const auto* const fin = p + t.size();
        while (p < fin) {
            if (*p < 0x80) {
                ++p;
                continue;
            }
            const int largo = LargoSecuencia(p, fin);
            if (largo < 0) {
                m_resto = QByteArray(reinterpret_cast<const char*>(p), fin - p);
                return;
            }
            if (largo == 0) {
                ++m_invalidos;
                ++p;
            } else {
                ++m_multibyte;
                p += largo;
            }
        }
    }
    // At the end of the file: a sequence cut by it is no UTF-8.
    void terminar()
    {
        m_invalidos += m_resto.size();
        m_resto.clear();
    }
    qint64 invalidos() const { return m_invalidos; }
    qint64 multibyte() const { return m_multibyte; }

private:
    QByteArray m_resto; // a sequence the block ends inside
    qint64 m_invalidos = 0, m_multibyte = 0;
};

// The first line end of bytes of UTF-8 or Windows-1252 (the same bytes in both), block
// after block: `cr` tells that the block before ended in a CR.
bool FinDeLineaBytes(const QByteArray& b, bool& cr, QString& fin)
{
    if (cr && !b.isEmpty()) {
        fin = b.front() == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
        return true;
    }
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\n') {
            fin = QStringLiteral("\n");
            return true;
        }
        if (b[i] == '\r') {
            if (i + 1 >= b.size()) {
                cr = true;
                return false;
            }
            fin = b[i + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
            return true;
        }
    }
    return false;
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
    // Without a mark, the bytes decide.
    const bool utf16 = forma.codificacion != CodificacionTexto::Utf8;
    DecodificadorTexto utf(forma.codificacion);
    ValidadorUtf8 validador;
    bool conFin = false;
    bool cr = false;
    qint64 leidos = 0;
    QString t;
    while (!d.atEnd() && (maximo < 0 || leidos < maximo)) {
        const QByteArray b = d.read(maximo < 0 ? BloqueDeteccion : std::min(BloqueDeteccion, maximo - leidos));
        leidos += b.size();
        if (b.isEmpty())
            break;
        if (utf16) {
            t += utf(b);
            conFin = FinDeLinea(t, forma.finLinea, false);
            if (utf.error() || conFin)
                break;
            // Only a CR that ends the block still counts.
            t = t.endsWith(u'\r') ? QStringLiteral("\r") : QString();
            continue;
        }
        if (!conFin)
            conFin = FinDeLineaBytes(b, cr, forma.finLinea);
        validador(b);
        // Once the UTF-8 characters outnumber the bytes that are none and the line end is
        // known, the rest is not read: the readers refuse any later line that is no UTF-8.
        if (conFin && validador.multibyte() > validador.invalidos())
            break;
    }
    if (utf16 && !conFin)
        FinDeLinea(t, forma.finLinea);
    if (!utf16 && cr && !conFin)
        forma.finLinea = QStringLiteral("\r");
    // A sequence cut by the limit is no error; one cut by the end of the file is.
    if (!utf16 && d.atEnd())
        validador.terminar();
    // The code page only when its bytes outnumber the UTF-8 characters: a UTF-8 file with a
    // few lines of another encoding stays UTF-8, and those lines are refused by number.
    if (!marca && validador.invalidos() > validador.multibyte())
        forma.codificacion = CodificacionTexto::Windows1252;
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
    m_invalidos.clear();
    QString t;
    if (m_codificacion == CodificacionTexto::Windows1252) {
        t = DesdeWindows1252(bloque);
    } else if (m_codificacion == CodificacionTexto::Utf8) {
        t = utf8(bloque);
    } else {
        // Qt decodes as the result is used: taken into a QString here, its errors are known.
        t = m_qt.decode(bloque);
        m_bytes += bloque.size();
        m_error = m_error || m_qt.hasError();
    }
    if (m_inicio && !t.isEmpty()) {
        m_inicio = false;
        if (t.front() == QChar(0xFEFF) && m_codificacion != CodificacionTexto::Windows1252) {
            t.remove(0, 1);
            for (qsizetype& i : m_invalidos)
                --i;
        }
    }
    return t;
}

QString DecodificadorTexto::utf8(const QByteArray& bloque)
{
    QByteArray unido;
    if (!m_resto.isEmpty()) {
        unido = m_resto + bloque;
        m_resto.clear();
    }
    const QByteArray& b = unido.isEmpty() ? bloque : unido;
    const auto* const base = reinterpret_cast<const unsigned char*>(b.constData());
    const auto* const fin = base + b.size();
    // A sequence the block ends inside waits for the next one.
    const unsigned char* corte = fin;
    for (int k = 1; k <= 3 && fin - k >= base; ++k) {
        const unsigned char c = fin[-k];
        if (c < 0x80)
            break;
        if (c >= 0xC0) {
            if (LargoSecuencia(fin - k, fin) < 0)
                corte = fin - k;
            break;
        }
    }
    m_resto = QByteArray(reinterpret_cast<const char*>(corte), fin - corte);
    // Each byte that is no UTF-8 reads as U+FFFD, and where it is is kept: the reader
    // refuses the line that holds it, not the file.
    QString t;
    const unsigned char* desde = base;
    for (const unsigned char* p = base; p < corte;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int largo = LargoSecuencia(p, corte);
        if (largo > 0) {
            p += largo;
            continue;
        }
        t += QString::fromUtf8(reinterpret_cast<const char*>(desde), p - desde);
        m_invalidos.push_back(t.size());
        t += QChar(QChar::ReplacementCharacter);
        m_error = true;
        desde = ++p;
    }
    if (t.isEmpty())
        return QString::fromUtf8(reinterpret_cast<const char*>(desde), corte - desde);
    t += QString::fromUtf8(reinterpret_cast<const char*>(desde), corte - desde);
    return t;
}

QString DecodificadorTexto::terminar()
{
    m_invalidos.clear();
    if (m_codificacion == CodificacionTexto::Windows1252)
        return {};
    if (m_codificacion == CodificacionTexto::Utf8) {
        // A sequence cut by the end of the stream.
        QString t;
        for (qsizetype i = 0; i < m_resto.size(); ++i) {
            m_invalidos.push_back(t.size());
            t += QChar(QChar::ReplacementCharacter);
        }
        m_error = m_error || !m_resto.isEmpty();
        m_resto.clear();
        return t;
    }
    // Qt keeps a sequence cut by the end of the input for the next block: a line end that
    // no sequence may continue tells whether one was left. UTF-16 is cut by an odd byte.
    QByteArray fin("\n");
    if (m_codificacion == CodificacionTexto::Utf16LE)
        fin = QByteArray("\n\0", 2);
    else if (m_codificacion == CodificacionTexto::Utf16BE)
        fin = QByteArray("\0\n", 2);
    if (m_bytes % 2 != 0)
        m_error = true;
    // Only whether the line end decodes cleanly matters, not its characters.
    (void)QString(m_qt.decode(fin));
    m_error = m_error || m_qt.hasError();
    return {};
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
    t += decodificar.terminar();
    if (forma)
        *forma = detectada;
    if (ok)
        *ok = !decodificar.error();
    return t;
}

} // namespace peln
