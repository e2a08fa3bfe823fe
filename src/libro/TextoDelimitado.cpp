// Delimited text: one row per line, fields split at the separator, quoted
// fields may hold separators, quotes ("" for one) and line breaks.

#include "ArchivoLibro.h"
#include "CodificacionTexto.h"
#include "data/Error.h"
#include "data/MotivosSistema.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace peln {

namespace {

constexpr qint64 BloqueTexto = 1 << 20;
constexpr int MaxFilasTexto = 1048576; // a sheet's rows and columns
constexpr int MaxColumnasTexto = 16384;
// Bytes looked at for the encoding before the read, as the import's wizard does: the rest is
// checked as it is decoded, under the read's caps, so a huge file is never scanned whole first.
constexpr qint64 BytesDeteccion = qint64(4) << 20;

// A field is a number only when it reads back to the same value without loss:
// no leading zeros (codes), no grouping, at most 15 digits.
QRegularExpression PatronNumero()
{
    return QRegularExpression(
        QStringLiteral("^-?(0|[1-9][0-9]*)(%1[0-9]+)?$").arg(QRegularExpression::escape(QLocale().decimalPoint())));
}

Celda CeldaDeCampo(const QString& campo, const QRegularExpression& numero)
{
    if (campo.isEmpty())
        return {};
    if (campo.size() <= 16 && numero.match(campo).hasMatch()) {
        int digitos = 0;
        for (QChar ch : campo)
            digitos += ch.isDigit() ? 1 : 0;
        bool ok = false;
        QLocale l;
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        const double v = l.toDouble(campo, &ok);
        if (ok && digitos <= 15)
            return Celda::DeNumero(v);
    }
    return Celda::DeTexto(campo);
}

bool NecesitaComillas(const QString& t, QChar sep)
{
    for (QChar ch : t)
        if (ch == sep || ch == u'"' || ch == u'\n' || ch == u'\r')
            return true;
    return false;
}

} // namespace

Libro LeerTexto(const QString& archivo, QChar sep, const LimitesLectura& limites)
{
    QFile f(archivo);
    auto fallar = [&](const QString& motivo) {
        throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(archivo, motivo));
    };
    if (!f.open(QIODevice::ReadOnly))
        fallar(MotivoArchivo(f));
    // Its start read ahead for its encoding, then decoded as the import decodes it.
    FormaTexto forma;
    if (!DetectarForma(f, forma, BytesDeteccion) || f.error() != QFileDevice::NoError)
        fallar(MotivoArchivo(f));
    DecodificadorTexto decodificador(forma.codificacion);

    Libro libro;
    libro.formaTexto = forma;
    // As the viewer's text import: a new workbook of three sheets, the text on the first.
    for (const char* n : {"Hoja1", "Hoja2", "Hoja3"})
        libro.agregarHoja(QString::fromLatin1(n));
    Hoja& hoja = libro.hojas[0];
    const QRegularExpression numero = PatronNumero();
    int fila = 0, col = 0, linea = 1, lineaComilla = 0;
    QString campo;
    bool comillas = false, citado = false, filaConDatos = false;
    std::uint64_t texto = 0;
    // The file is read a block at a time: what it holds is bounded by its cells and
    // their text, never by its size.
    auto comprobarTexto = [&] {
        if (texto + std::uint64_t(campo.size()) > limites.texto)
            fallar(MotivoTextoExcedido(limites.texto));
    };
    auto cerrarCampo = [&] {
        if (col >= MaxColumnasTexto)
            fallar(QStringLiteral("la línea %1 tiene más de %L2 campos; es demasiado grande para abrirlo")
                       .arg(linea)
                       .arg(MaxColumnasTexto));
        Celda c = CeldaDeCampo(campo, numero);
        if (c.tipo == TipoCelda::Texto)
            texto += std::uint64_t(c.texto.size());
        comprobarTexto();
        hoja.poner(fila, col, std::move(c));
        if (hoja.celdasGuardadas() > limites.elementos)
            fallar(QStringLiteral("tiene más de %L1 celdas; es demasiado grande para abrirlo")
                       .arg(qulonglong(limites.elementos)));
        if (hoja.bytesGuardados() > limites.memoria)
            fallar(MotivoMemoriaExcedida(limites.memoria));
        campo.clear();
        citado = false;
        ++col;
        filaConDatos = true;
    };
    // A line break outside quotes: a line with something on it (even an empty quoted field)
    // ends its last field; a blank line still counts as a row.
    auto cerrarFila = [&] {
        if (filaConDatos || !campo.isEmpty() || citado)
            cerrarCampo();
        if (++fila >= MaxFilasTexto)
            fallar(QStringLiteral("tiene más de %L1 filas; es demasiado grande para abrirlo").arg(MaxFilasTexto));
        col = 0;
        ++linea;
        filaConDatos = false;
    };
    QString t; // the block being read; a quote or a CR that ends it waits for the next one
    std::vector<qsizetype> malos; // where t has bytes that are no UTF-8
    for (;;) {
        const QByteArray b = f.read(BloqueTexto);
        if (b.isEmpty() && f.error() != QFileDevice::NoError)
            fallar(MotivoArchivo(f));
        const bool fin = b.isEmpty();
        const qsizetype antes = t.size();
        t += fin ? decodificador.terminar() : decodificador(b);
        malos.clear();
        for (const qsizetype m : decodificador.invalidos())
            malos.push_back(antes + m);
        if (decodificador.error() && forma.codificacion != CodificacionTexto::Utf8)
            fallar(QStringLiteral("el texto no es UTF-16 válido"));
        // A quote at the end of a block may be the first of a doubled one; a CR, the first
        // of a CR LF.
        const qsizetype hasta = !fin && (t.endsWith(u'"') || t.endsWith(u'\r')) ? t.size() - 1 : t.size();
        auto malo = malos.cbegin();
        qsizetype i = 0;
        for (; i < hasta; ++i) {
            const QChar ch = t[i];
            // A line is not read in an encoding it was not written in: the file is UTF-8.
            if (malo != malos.cend() && *malo == i)
                fallar(
                    QStringLiteral("la línea %1 no es texto UTF-8 válido, como lo es el resto del archivo").arg(linea));
            // One line rule, as the import's: CR LF, LF or CR alone ends a line.
            const bool finLinea = ch == u'\n' || (ch == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n'));
            if (comillas) {
                if (ch == u'"') {
                    if (i + 1 < t.size() && t[i + 1] == u'"') {
                        campo += u'"';
                        ++i;
                    } else {
                        comillas = false;
                    }
                } else {
                    if (finLinea)
                        ++linea;
                    campo += ch;
                }
            } else if (ch == u'\r') {
                if (!finLinea)
                    continue; // the LF that follows ends the line
                cerrarFila();
            } else if (ch == u'"' && campo.isEmpty() && !citado) {
                comillas = citado = true;
                lineaComilla = linea;
            } else if (ch == sep) {
                cerrarCampo();
            } else if (ch == u'\n') {
                cerrarFila();
            } else {
                campo += ch;
            }
        }
        t = i < t.size() ? t.mid(i) : QString();
        comprobarTexto();
        if (fin)
            break;
    }
    if (comillas)
        throw ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\": la comilla abierta en la línea %2 no se cierra.")
                .arg(archivo)
                .arg(lineaComilla));
    if (filaConDatos || !campo.isEmpty() || citado)
        cerrarCampo();
    return libro;
}

void GuardarTexto(const Hoja& hoja, const Libro& libro, const QString& archivo, QChar sep)
{
    // A text file goes back in the encoding and line end it came in; anything else as UTF-8
    // with its mark, which every spreadsheet program reads as such.
    FormaTexto forma;
    forma.marca = true;
    if (libro.formaTexto)
        forma = *libro.formaTexto;
    QString t;
    const int columnas = hoja.columnasUsadas();
    for (int f = 0; f < hoja.filasUsadas(); ++f) {
        for (int c = 0; c < columnas; ++c) {
            if (c > 0)
                t += sep;
            const Celda& celda = hoja.celda(f, c);
            // A number goes as its value, not as its format shows it: nothing cut on the way back.
            const QString v = celda.tipo == TipoCelda::Numero && !libro.formatoDe(celda.formato).esFecha()
                ? TextoNumeroGeneral(celda.numero, Regional::Actual().decimal)
                : TextoCelda(celda, libro.formatoDe(celda.formato));
            if (NecesitaComillas(v, sep))
                t += u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                t += v;
        }
        t += forma.finLinea;
    }
    bool cabe = true;
    QByteArray datos = CodificarTexto(t, forma.codificacion, &cabe);
    // A character typed in that the file's code page lacks: the whole file in UTF-8, nothing lost.
    if (!cabe)
        forma = {CodificacionTexto::Utf8, true, forma.finLinea};
    if (forma.marca)
        datos.prepend(MarcaDe(forma.codificacion));
    EscribirConReemplazo(archivo, [&](const QString& temporal) {
        QFile f(temporal);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(datos) != datos.size() || !f.flush())
            throw ErrorUsuario(
                QStringLiteral("No se pudo escribir el archivo \"%1\": %2.").arg(archivo, MotivoArchivo(f, true)));
    });
}

} // namespace peln
