#pragma once
// The one decoder of the program's text files (delimited text in the viewer and
// the import, DBF texts, algorithm files): UTF-16 by its byte-order mark, UTF-8
// when the bytes are UTF-8, and otherwise the single-byte code page of the
// Windows programs the files come from (Windows-1252, a superset of Latin-1).
// The encoder writes a text back in the encoding it was read with.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace peln {

enum class CodificacionTexto { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding the byte-order mark at the device's position names (UTF-16 either
// way, UTF-8); none without one. Reads nothing.
std::optional<CodificacionTexto> CodificacionPorMarca(QIODevice& d);
// The bytes of that mark ("\xEF\xBB\xBF" for UTF-8); empty for Windows-1252.
QByteArray MarcaDe(CodificacionTexto c);

// How a whole text file is written, as far as writing it back needs: its encoding,
// whether it starts with a mark, and its line end.
struct FormaTexto {
    CodificacionTexto codificacion = CodificacionTexto::Utf8;
    bool marca = false;
    QString finLinea = QStringLiteral("\r\n");
    bool operator==(const FormaTexto&) const = default;
};

// Reads the device from its position to its end (or `maximo` bytes), a block at a
// time, and tells its encoding: the mark's, else Windows-1252 when the bytes that are no
// UTF-8 outnumber the characters of several bytes that are, else UTF-8 (a UTF-8 file with
// a few lines of another encoding stays UTF-8: those lines are the readers' to refuse).
// The line end is the first one met, CR LF, LF or CR (CR LF when there is none). Leaves
// the device where it was; false when it cannot be read or moved back.
bool DetectarForma(QIODevice& d, FormaTexto& forma, qint64 maximo = -1);
// The same for bytes at hand.
FormaTexto FormaDe(const QByteArray& bytes);

// Decodes a stream block by block in one encoding; a character cut between two
// blocks is put together. A mark at the start is dropped.
class DecodificadorTexto {
public:
    explicit DecodificadorTexto(CodificacionTexto c);
    // The characters of the next block; an undecodable sequence sets error(). In UTF-8,
    // each byte that is none reads as U+FFFD, at the places invalidos() gives.
    QString operator()(const QByteArray& bloque);
    // At the end of the stream: a sequence cut by it is an error (in UTF-8, its bytes
    // come back as U+FFFD).
    QString terminar();
    bool error() const { return m_error; }
    // Where the last text returned has a U+FFFD for bytes that are no UTF-8.
    const std::vector<qsizetype>& invalidos() const { return m_invalidos; }
    CodificacionTexto codificacion() const { return m_codificacion; }

private:
    QString utf8(const QByteArray& bloque);

    CodificacionTexto m_codificacion;
    QStringDecoder m_qt;
    QByteArray m_resto; // UTF-8: a sequence the last block ended inside
    std::vector<qsizetype> m_invalidos;
    bool m_error = false;
    bool m_inicio = true;
    qint64 m_bytes = 0;
};

// Single bytes of Windows-1252 as their characters (the five codes it leaves unused
// stay as the control characters of the same number, so every byte reads back).
QString DesdeWindows1252(const char* s, qsizetype n);
inline QString DesdeWindows1252(const QByteArray& b)
{
    return DesdeWindows1252(b.constData(), b.size());
}
// A whole text as the encoding writes it, without a mark; false in *ok (the text then
// written as UTF-8) when a character has no byte in Windows-1252.
QByteArray CodificarTexto(const QString& texto, CodificacionTexto c, bool* ok = nullptr);

// A whole text at hand decoded by the rules above (its form in *forma); false in *ok
// when its mark says UTF-16 and the bytes are not.
QString DecodificarTexto(const QByteArray& bytes, FormaTexto* forma = nullptr, bool* ok = nullptr);

} // namespace peln
