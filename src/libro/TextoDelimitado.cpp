// Delimited text: one row per line, fields split at the separator, quoted
// fields may hold separators, quotes ("" for one) and line breaks.

#include "ArchivoLibro.h"
#include "data/Error.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace peln {

namespace {

QString Decodificar(const QByteArray& datos)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(datos);
    // Files from older programs come in Latin-1; a UTF-8 failure tells them apart.
    if (utf8.hasError())
        t = QString::fromLatin1(datos);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    return t;
}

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

Libro LeerTexto(const QString& archivo, QChar sep)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorUsuario(QStringLiteral("No se pudo abrir el archivo \"%1\".").arg(archivo), f.errorString());
    const QString t = Decodificar(f.readAll());

    Libro libro;
    // As the viewer's text import: a new workbook of three sheets, the text on the first.
    for (const char* n : {"Hoja1", "Hoja2", "Hoja3"})
        libro.agregarHoja(QString::fromLatin1(n));
    Hoja& hoja = libro.hojas[0];
    const QRegularExpression numero = PatronNumero();
    int fila = 0, col = 0, linea = 1, lineaComilla = 0;
    QString campo;
    bool comillas = false, citado = false, filaConDatos = false;
    auto cerrarCampo = [&] {
        hoja.poner(fila, col, CeldaDeCampo(campo, numero));
        campo.clear();
        citado = false;
        ++col;
        filaConDatos = true;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == u'\r')
            continue;
        if (comillas) {
            if (ch == u'"') {
                if (i + 1 < t.size() && t[i + 1] == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    comillas = false;
                }
            } else {
                if (ch == u'\n')
                    ++linea;
                campo += ch;
            }
        } else if (ch == u'"' && campo.isEmpty() && !citado) {
            comillas = citado = true;
            lineaComilla = linea;
        } else if (ch == sep) {
            cerrarCampo();
        } else if (ch == u'\n') {
            if (filaConDatos || !campo.isEmpty() || citado)
                cerrarCampo();
            ++fila;
            col = 0;
            ++linea;
            filaConDatos = false;
        } else {
            campo += ch;
        }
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
    QString t;
    const int columnas = hoja.columnasUsadas();
    for (int f = 0; f < hoja.filasUsadas(); ++f) {
        for (int c = 0; c < columnas; ++c) {
            if (c > 0)
                t += sep;
            const Celda& celda = hoja.celda(f, c);
            const QString v = TextoCelda(celda, libro.formatoDe(celda.formato));
            if (NecesitaComillas(v, sep))
                t += u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                t += v;
        }
        t += QStringLiteral("\r\n");
    }
    const QByteArray datos = QByteArray("\xEF\xBB\xBF") + t.toUtf8();
    EscribirConReemplazo(archivo, [&](const QString& temporal) {
        QFile f(temporal);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(datos) != datos.size() || !f.flush())
            throw ErrorUsuario(QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(archivo), f.errorString());
    });
}

} // namespace peln
