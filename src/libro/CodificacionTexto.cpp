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
    DecodificadorTexto utf(forma.codificacion);
    bool conFin = false;
    bool valido = true;
    qint64 leidos = 0;
    while (!d.atEnd() && (maximo < 0 || leidos < maximo)) {
        const QByteArray b = d.read(maximo < 0 ? BloqueDeteccion : std::min(BloqueDeteccion, maximo - leidos));
        leidos += b.size();
        if (b.isEmpty())
            break;
        const QString t = utf(b);
        if (!conFin)
            conFin = FinDeLinea(t, forma.finLinea);
        if (utf.error()) {
            valido = false;
            break;
        }
        if (marca && *marca != CodificacionTexto::Utf8 && conFin)
            break;
    }
    // A sequence cut by the limit is no error; one cut by the end of the file is.
    if (valido && d.atEnd()) {
        utf.terminar();
        valido = !utf.error();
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

QString DecodificadorTexto::terminar()
{
    if (m_codificacion == CodificacionTexto::Windows1252)
        return {};
    // Qt keeps a sequence cut by the end of the input for the next block: a line end that
    // no sequence may continue tells whether one was left. UTF-16 is cut by an odd byte.
    QByteArray fin("\n");
    if (m_codificacion == CodificacionTexto::Utf16LE)
        fin = QByteArray("\n\0", 2);
    else if (m_codificacion == CodificacionTexto::Utf16BE)
        fin = QByteArray("\0\n", 2);
    if (m_codificacion != CodificacionTexto::Utf8 && m_bytes % 2 != 0)
        m_error = true;
    const QString resto = m_qt.decode(fin);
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
