/*
 * Holds the parts every row reader shares and the choice of which reader opens a file.
 * FijarColumnas and AjustarAncho shape a reader's header and rows. Fallar and FallarArchivo turn
 * damaged input into an ErrorUsuario naming the file, and ErrorDeLectura turns any exception
 * caught around a read into one. A file's kind comes from its first bytes, else from its
 * extension. AbrirFuente sends every kind but .xls to the reading process of outside files, whose
 * side calls AbrirAqui; both end in abrir, which refuses a file whose content shows another kind
 * before it picks the reader.
 */
#include "FuenteFilas.h"
#include "FuenteAparte.h"

#include "data/Error.h"
#include "data/Regional.h"
#include "import/MapeoColumnas.h"
#include "libro/Libro.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cctype>
#include <cmath>

namespace peln::importar {

void FuenteFilas::FijarColumnas(const QStringList& nombres)
{
    // The limit is checked before m_columnas is cleared, so a refused header leaves the earlier
    // names in place.
    if (nombres.size() > MaxColumnasFuente)
        FallarArchivo(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
    QSet<QString> vistos;
    QHash<QString, qsizetype> grupos; // a name's key -> its group in `parecidas`
    std::vector<QStringList> parecidas;
    m_columnas.clear();
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        QString n = nombres[i].simplified();
        const bool sinNombre = n.isEmpty();
        if (sinNombre)
            n = QStringLiteral("Columna %1").arg(i + 1);
        QString unico = n;
        // Uniqueness ignores case and the suffix counts from 2: the names "Fecha", "FECHA" and ""
        // become "Fecha", "FECHA (2)" and "Columna 3".
        for (int k = 2; vistos.contains(unico.toUpper()); ++k)
            unico = QStringLiteral("%1 (%2)").arg(n).arg(k);
        vistos.insert(unico.toUpper());
        m_columnas << unico;
        // The key is taken from the name before it is numbered, so "Fecha" and "FECHA (2)" land in
        // one group when ClaveColumna gives their base names one key; each group lists the
        // numbered names that columnas() holds.
        const QString clave = ClaveColumna(n);
        // Generated "Columna N" names, and names whose key is empty, join no group.
        if (sinNombre || clave.isEmpty())
            continue;
        const auto g = grupos.constFind(clave);
        if (g == grupos.constEnd()) {
            grupos.insert(clave, qsizetype(parecidas.size()));
            parecidas.push_back({unico});
        } else {
            parecidas[std::size_t(g.value())] << unico;
        }
    }
    // Only groups of two or more are kept, in the order their first name appeared.
    m_repetidas.clear();
    for (QStringList& g : parecidas)
        if (g.size() > 1)
            m_repetidas.push_back(std::move(g));
}

void FuenteFilas::AjustarAncho(QStringList& valores, bool faltaEnMedio)
{
    const qsizetype n = m_columnas.size();
    const qsizetype campos = valores.size();
    // With 3 columns, {a,b,c,"",""} is cut to 3 without a refusal, while {a,b,c,d} is cut to 3 and
    // refused with "la fila tiene 4 campos y el encabezado 3"; a short row is refused only when
    // faltaEnMedio says a middle cell is missing.
    bool pierde = faltaEnMedio && campos < n;
    for (qsizetype i = n; i < campos && !pierde; ++i)
        pierde = !valores[i].isEmpty();
    // An earlier reason that is still set is not overwritten.
    if (pierde && m_rechazo.isEmpty())
        m_rechazo = QStringLiteral("la fila tiene %1 campos y el encabezado %2").arg(campos).arg(n);
    if (campos > n)
        valores.resize(n);
    // Short rows are padded with empty strings, so every row leaves with exactly the header's
    // width.
    while (valores.size() < n)
        valores << QString();
}

void FuenteFilas::Fallar(const QString& motivo) const
{
    // The row number comes from the virtual filaEnLectura, so a reader that knows the row it is
    // reading can name it instead of m_fila + 1.
    throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\", fila %2: %3.")
                           .arg(m_archivo)
                           .arg(filaEnLectura())
                           .arg(motivo));
}

void FuenteFilas::FallarArchivo(const QString& motivo) const
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(m_archivo, motivo));
}

QString MensajeColumnaRechazada(const FuenteFilas& fuente, qsizetype columna)
{
    return QStringLiteral("La columna \"%1\" del archivo \"%2\" no se puede importar: %3.")
        .arg(fuente.columnas().value(columna), fuente.archivo(), fuente.rechazoColumna(columna));
}

ErrorUsuario ErrorDeLectura(const QString& archivo)
{
    // This rethrows the exception being handled, so it must be called inside a catch block; with
    // no exception active, throw; ends the program through std::terminate.
    try {
        throw;
    } catch (const ErrorUsuario& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\": no hay memoria suficiente para leerlo.").arg(archivo));
    } catch (const std::exception& e) {
        // Any other standard exception keeps its what() text as the second argument of
        // ErrorUsuario.
        return ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\".").arg(archivo), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\".").arg(archivo));
    }
}

TipoFuente TipoPorExtension(const QString& archivo)
{
    const QString ext = QFileInfo(archivo).suffix().toLower();
    if (ext == u"xlsx")
        return TipoFuente::Xlsx;
    if (ext == u"xls")
        return TipoFuente::Xls;
    if (ext == u"dbf")
        return TipoFuente::Dbf;
    if (ext == u"xml")
        return TipoFuente::Xml;
    return TipoFuente::Texto;
}

std::optional<TipoFuente> TipoPorContenido(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // peek does not move the read position, so the text sample read further down also starts at
    // the first byte.
    const QByteArray cab = f.peek(32);
    if (cab.startsWith("PK\x03\x04"))
        return TipoFuente::Xlsx;
    if (cab.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return TipoFuente::Xls;
    // A DBF: a known version, a plausible date of last change, a header of 32-byte field
    // descriptors and its records within the file.
    if (cab.size() == 32) {
        const auto u8 = [&](int i) { return quint32(static_cast<unsigned char>(cab[i])); };
        static const QByteArray versiones = QByteArray::fromHex("0203303132434363838B8BCBF5FB");
        // The counts are little-endian: the record count sits in bytes 4 to 7, the header length
        // in bytes 8 and 9, the record length in bytes 10 and 11.
        const quint32 registros = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
        const quint32 largoCab = u8(8) | u8(9) << 8;
        const quint32 largoReg = u8(10) | u8(11) << 8;
        const bool fecha = u8(2) >= 1 && u8(2) <= 12 && u8(3) >= 1 && u8(3) <= 31;
        // 32 bytes, a descriptor per field, the end mark (and 263 bytes of Visual FoxPro).
        const bool cabecera = largoCab >= 65 && (largoCab % 32 == 1 || largoCab % 32 == 8);
        // Header length is 32 + 32 per field + 1: two fields give 97, and 97 % 32 = 1; with 263
        // more bytes it is 360, and 360 % 32 = 8; 65 is the one-field minimum. Header plus records
        // may exceed the file's size by one byte at most.
        if (versiones.contains(cab[0]) && fecha && cabecera && largoReg >= 2
            && qint64(largoCab) + qint64(registros) * qint64(largoReg) <= f.size() + 1)
            return TipoFuente::Dbf;
    }
    // XML: a declaration or a root element after an optional mark and blanks.
    QByteArray inicio = cab;
    if (inicio.startsWith("\xEF\xBB\xBF"))
        inicio.remove(0, 3);
    // Blanks are trimmed after the mark, so "  <root>" counts as XML; '<' followed by a letter or
    // '!' is taken as an element, a declaration or a comment.
    inicio = inicio.trimmed();
    if (inicio.startsWith("<?xml")
        || (inicio.startsWith('<') && inicio.size() > 1
            && (std::isalpha(static_cast<unsigned char>(inicio[1])) || inicio[1] == '!')))
        return TipoFuente::Xml;
    // Text: a mark of UTF-16, or bytes with no control character but the line ends, the
    // tab, the form feed and the end mark some programs leave. Every kind above starts
    // with bytes text never has, or with '<'.
    if (cab.startsWith("\xFF\xFE") || cab.startsWith("\xFE\xFF")) {
        // XML in UTF-16 as well.
        const bool le = cab.startsWith("\xFF\xFE");
        // The first UTF-16 unit that is not a blank decides: with the mark FF FE, the bytes 3C 00
        // give '<' and mean XML, while any other unit means text; a file with only blanks after
        // the mark is text.
        for (qsizetype i = 2; i + 1 < cab.size(); i += 2) {
            const char16_t c = le ? char16_t(quint8(cab[i]) | quint8(cab[i + 1]) << 8)
                                  : char16_t(quint8(cab[i]) << 8 | quint8(cab[i + 1]));
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                continue;
            return c == u'<' ? TipoFuente::Xml : TipoFuente::Texto;
        }
        return TipoFuente::Texto;
    }
    // Only the first 4096 bytes are sampled, so a control byte later in the file does not stop it
    // from being taken as text.
    const QByteArray muestra = f.read(4096);
    // An empty file shows no kind, and TipoDeArchivo then falls back to the extension.
    if (muestra.isEmpty())
        return std::nullopt;
    for (const char ch : muestra) {
        const auto c = static_cast<unsigned char>(ch);
        // A single control byte outside the allowed ones, such as a NUL, gives no kind rather than
        // a wrong guess.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            return std::nullopt;
    }
    return TipoFuente::Texto;
}

TipoFuente TipoDeArchivo(const QString& archivo)
{
    return TipoPorContenido(archivo).value_or(TipoPorExtension(archivo));
}

QString NombreTipo(TipoFuente tipo)
{
    switch (tipo) {
    case TipoFuente::Texto:
        return QStringLiteral("texto delimitado");
    case TipoFuente::Xlsx:
        return QStringLiteral("un libro de Excel (.xlsx)");
    case TipoFuente::Xls:
        return QStringLiteral("un libro de Excel 97-2003 (.xls)");
    case TipoFuente::Dbf:
        return QStringLiteral("una tabla DBF (.dbf)");
    case TipoFuente::Xml:
        return QStringLiteral("un archivo XML (.xml)");
    }
    return {};
}

namespace {
std::unique_ptr<FuenteFilas> abrir(const QString& archivo, const OpcionesLectura& opciones);
}

std::unique_ptr<FuenteFilas> AbrirFuente(const QString& archivo, const OpcionesLectura& opciones)
{
    try {
        // Read in the reading process of outside files; an .xls file's reader is one already.
        if (opciones.tipo == TipoFuente::Xls)
            return abrir(archivo, opciones);
        return AbrirAparte(archivo, opciones);
    } catch (...) {
        throw ErrorDeLectura(archivo);
    }
}

std::unique_ptr<FuenteFilas> AbrirAqui(const QString& archivo, const OpcionesLectura& opciones)
{
    // This goes straight to the readers, without AbrirFuente's routing to the reading process, for
    // use on that process's own side.
    return abrir(archivo, opciones);
}

QStringList HojasXls(const QString& archivo);

QStringList HojasLibro(const QString& archivo, TipoFuente tipo)
{
    try {
        if (tipo == TipoFuente::Xlsx)
            return HojasXlsxAparte(archivo);
        if (tipo == TipoFuente::Xls)
            return HojasXls(archivo);
        // Kinds without sheets give an empty list rather than an error.
        return {};
    } catch (...) {
        throw ErrorDeLectura(archivo);
    }
}

namespace {

std::unique_ptr<FuenteFilas> abrir(const QString& archivo, const OpcionesLectura& opciones)
{
    // A workbook or a table opened as another kind is named for what it is, instead of
    // failing as that kind would (text that is no UTF-8, say).
    const auto contenido = TipoPorContenido(archivo);
    // Only a shown kind that differs from the chosen one stops the open. Content shown as XML
    // never does, since a text file can also start with '<'. Content that shows no kind goes on to
    // the chosen reader.
    if (contenido && *contenido != opciones.tipo && *contenido != TipoFuente::Xml)
        throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": es %2, no %3; elija ese tipo de archivo.")
                               .arg(archivo, NombreTipo(*contenido), NombreTipo(opciones.tipo)));
    switch (opciones.tipo) {
    case TipoFuente::Texto:
        return AbrirTexto(archivo, opciones);
    case TipoFuente::Xlsx:
        return AbrirXlsx(archivo, opciones);
    case TipoFuente::Xls:
        return AbrirXls(archivo, opciones);
    case TipoFuente::Dbf:
        return AbrirDbf(archivo, opciones);
    case TipoFuente::Xml:
        return AbrirXml(archivo, opciones);
    }
    // A value outside the listed kinds is read as delimited text.
    return AbrirTexto(archivo, opciones);
}

} // namespace

QString TextoFecha(double serial)
{
    return TextoFechaSerial(serial);
}

QString TextoNumero(double valor, QChar separadorDecimal)
{
    return TextoNumeroGeneral(valor, separadorDecimal);
}

} // namespace peln::importar
