// The one decoder of text files: what each kind of file reads as, and that what
// was read writes back to the same bytes.

#include "libro/CodificacionTexto.h"

#include <QBuffer>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace peln {
namespace {

// "Año – “€” ½" in each encoding: the en dash, the quotes and the euro are the characters
// Windows-1252 adds to Latin-1 (bytes 0x80-0x9F); "½" is a Latin-1 one.
const QString Texto = QString::fromUtf8("Año – “€” ½\r\nfin\r\n");

QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(CodificacionTexto, CadaArchivoSeLeePorSuMarcaOSusBytes)
{
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        CodificacionTexto codificacion;
        bool marca;
        QString texto;
        const char* fin;
    };
    const QByteArray utf8 = Texto.toUtf8();
    const QByteArray cp1252 = Bytes("41F16F20962093809420BD0D0A66696E0D0A");
    const QByteArray latin1 = QByteArray("Ni\xF1o\nA\xF1o\n");
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar c : Texto) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    const Caso casos[] = {
        {"UTF-8 sin marca", utf8, CodificacionTexto::Utf8, false, Texto, "\r\n"},
        {"UTF-8 con marca", "\xEF\xBB\xBF" + utf8, CodificacionTexto::Utf8, true, Texto, "\r\n"},
        {"UTF-16LE", utf16le, CodificacionTexto::Utf16LE, true, Texto, "\r\n"},
        {"UTF-16BE", utf16be, CodificacionTexto::Utf16BE, true, Texto, "\r\n"},
        {"Windows-1252", cp1252, CodificacionTexto::Windows1252, false, Texto, "\r\n"},
        {"Latin-1, fin de línea LF", latin1, CodificacionTexto::Windows1252, false, QString::fromUtf8("Niño\nAño\n"),
            "\n"},
        // A byte Windows-1252 leaves unused reads as the control character of its number.
        {"código sin uso", Bytes("81"), CodificacionTexto::Windows1252, false, QString(QChar(0x81)), "\r\n"},
        {"solo ASCII", "a;b\nc;d\n", CodificacionTexto::Utf8, false, "a;b\nc;d\n", "\n"},
        {"vacío", {}, CodificacionTexto::Utf8, false, {}, "\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FormaTexto forma;
        bool ok = false;
        EXPECT_EQ(DecodificarTexto(c.bytes, &forma, &ok), c.texto);
        EXPECT_TRUE(ok);
        EXPECT_EQ(forma.codificacion, c.codificacion);
        EXPECT_EQ(forma.marca, c.marca);
        EXPECT_EQ(forma.finLinea, QString::fromLatin1(c.fin));
        // Written back the way it was read: the same bytes.
        bool cabe = false;
        const QByteArray escrito = (forma.marca ? MarcaDe(forma.codificacion) : QByteArray())
            + CodificarTexto(c.texto, forma.codificacion, &cabe);
        EXPECT_TRUE(cabe);
        EXPECT_EQ(escrito, c.bytes);
    }
}

// The decision looks at the whole file, block by block: a Latin-1 byte far past the first
// block still makes it Windows-1252, and a UTF-8 character cut between two blocks is whole.
TEST(CodificacionTexto, LaDeteccionRecorreTodoElArchivoPorBloques)
{
    const qsizetype bloque = 1 << 20;
    QByteArray tardio(3 * bloque, 'a');
    tardio += "\xE9\n";
    QByteArray cortado(bloque - 1, 'a');
    cortado += "\xC3\xB1\n"; // "ñ" across the end of the first block
    for (const auto& [bytes, esperada] :
        {std::pair{tardio, CodificacionTexto::Windows1252}, std::pair{cortado, CodificacionTexto::Utf8}}) {
        QByteArray copia = bytes;
        QBuffer b(&copia);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.seek(0));
        FormaTexto forma;
        ASSERT_TRUE(DetectarForma(b, forma));
        EXPECT_EQ(forma.codificacion, esperada);
        EXPECT_EQ(forma.finLinea, "\n");
        EXPECT_EQ(b.pos(), 0); // left where it was
        // Decoded in blocks as the readers do, the text is whole.
        DecodificadorTexto d(forma.codificacion);
        QString t;
        for (qsizetype i = 0; i < bytes.size(); i += bloque)
            t += d(bytes.mid(i, bloque));
        d.terminar();
        EXPECT_FALSE(d.error());
        EXPECT_EQ(
            t.right(2), esperada == CodificacionTexto::Utf8 ? QString::fromUtf8("ñ\n") : QString::fromUtf8("é\n"));
        EXPECT_EQ(t.size(), bytes.size() - (esperada == CodificacionTexto::Utf8 ? 1 : 0));
    }
}

// Text is UTF-8 exactly when Qt's decoder takes its bytes without error: the edges of each
// sequence length, overlong forms, surrogates, past U+10FFFF, a sequence cut at the end of the
// file or by an ASCII byte; each also after a full block, where the check runs on bytes.
TEST(CodificacionTexto, EsUtf8CuandoElDecodificadorDeQtLoAcepta)
{
    for (const char* hex : {"41", "c280", "c1bf", "c0af", "dfbf", "e0a080", "e09fbf", "ed9fbf", "eda080", "edbfbf",
             "ee8080", "efbfbf", "f0908080", "f08fbfbf", "f48fbfbf", "f4908080", "f5808080", "ff", "80", "c2", "e0a0",
             "f09080", "c241", "e0a041", "efbbbf41"}) {
        SCOPED_TRACE(hex);
        const QByteArray sufijo = Bytes(hex);
        for (const qsizetype antes : {qsizetype(0), qsizetype((1 << 20) - 1)}) {
            QByteArray bytes = QByteArray(antes, 'a') + "x\n" + sufijo;
            // Stateless: a sequence cut by the end is an error, as at the end of a file.
            QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString t = qt.decode(bytes);
            const bool qtAcepta = !qt.hasError();
            QBuffer b(&bytes);
            ASSERT_TRUE(b.open(QIODevice::ReadOnly));
            FormaTexto forma;
            ASSERT_TRUE(DetectarForma(b, forma));
            EXPECT_EQ(forma.codificacion, qtAcepta ? CodificacionTexto::Utf8 : CodificacionTexto::Windows1252);
            EXPECT_EQ(forma.finLinea, "\n");
        }
    }
    // A CR LF split by the end of a block is one.
    QByteArray crlf = QByteArray((1 << 20) - 1, 'a') + "\r\nb";
    QBuffer b(&crlf);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    FormaTexto forma;
    ASSERT_TRUE(DetectarForma(b, forma));
    EXPECT_EQ(forma.finLinea, "\r\n");
}

// A UTF-8 file with a line of another encoding stays UTF-8, and the decoder says where the
// bytes that are none are; a file of the code page with a pair of bytes that happens to be
// UTF-8 stays in its code page. A CR alone is a line end too, also cut from its LF or from
// what follows by the end of a block.
TEST(CodificacionTexto, UnasPocasLineasDeOtraCodificacionNoCambianLaDelArchivo)
{
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        CodificacionTexto codificacion;
        const char* fin;
    };
    const qsizetype bloque = 1 << 20;
    const Caso casos[] = {
        {"UTF-8 y una línea de Windows-1252",
            "A\xC3\xB1o\nPe\xC3\xB1"
            "a\nPe\xF1"
            "a\nNu\xC3\xB1oa\n",
            CodificacionTexto::Utf8, "\n"},
        {"Windows-1252 con un par que parece UTF-8",
            "ACCI\xD3\x94\nA\xF1o\nPe\xF1"
            "a\n",
            CodificacionTexto::Windows1252, "\n"},
        {"solo CR", "a;b\rc;d\r", CodificacionTexto::Utf8, "\r"},
        {"CR al final de un bloque", QByteArray(bloque - 1, 'a') + "\rb", CodificacionTexto::Utf8, "\r"},
        {"CR LF partido por un bloque", QByteArray(bloque - 1, 'a') + "\r\nb", CodificacionTexto::Utf8, "\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QByteArray copia = c.bytes;
        QBuffer b(&copia);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        FormaTexto forma;
        ASSERT_TRUE(DetectarForma(b, forma));
        EXPECT_EQ(forma.codificacion, c.codificacion);
        EXPECT_EQ(forma.finLinea, QString::fromLatin1(c.fin));
    }
    // Decoded in blocks that cut a character, the bad byte is where it was.
    const QByteArray bytes = "A\xC3\xB1o\nPe\xF1"
                             "a\n\xE2\x82";
    DecodificadorTexto d(CodificacionTexto::Utf8);
    QString t = d(bytes.left(2));
    EXPECT_TRUE(d.invalidos().empty());
    t += d(bytes.mid(2, 7));
    ASSERT_EQ(d.invalidos().size(), 1u);
    EXPECT_EQ(d.invalidos()[0], 5); // "ño\nPe" decoded in this block, then the bad byte
    t += d(bytes.mid(9));
    EXPECT_TRUE(d.invalidos().empty()); // the euro sign cut by the end waits
    t += d.terminar();
    EXPECT_EQ(d.invalidos().size(), 2u);
    EXPECT_TRUE(d.error());
    EXPECT_EQ(t, QString::fromUtf8("Año\nPe\uFFFDa\n\uFFFD\uFFFD"));
}

// A UTF-16 file with its mark and an odd byte at the end is broken, not another encoding;
// a character Windows-1252 lacks is written in UTF-8 rather than lost.
TEST(CodificacionTexto, UnUtf16RotoSeDiceYLoQueNoCabeNoSePierde)
{
    bool ok = true;
    DecodificarTexto(QByteArray("\xFF\xFE\x41\x00\x42", 5), nullptr, &ok);
    EXPECT_FALSE(ok);
    bool cabe = true;
    const QString chino = QString::fromUtf8("año 中");
    EXPECT_EQ(CodificarTexto(chino, CodificacionTexto::Windows1252, &cabe), chino.toUtf8());
    EXPECT_FALSE(cabe);
}

} // namespace
} // namespace peln
