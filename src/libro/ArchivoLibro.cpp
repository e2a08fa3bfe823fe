/*
 * Opens and saves workbooks by kind. The extension picks text or workbook, and for a workbook the
 * first bytes pick .xlsx or .xls. .csv, .txt and .xlsx files are read in the separate reading
 * process, while .xls goes through LeerXls. AbrirLibro turns every failure into an ErrorUsuario.
 * Saving goes through EscribirConReemplazo, which writes a hidden temporary file in the target's
 * folder and renames it over the target only after the write returns.
 */
#include "ArchivoLibro.h"
#include "LibroAparte.h"

#include "data/Error.h"
#include "data/MotivosSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace peln {

TipoArchivo TipoPorExtension(const QString& archivo)
{
    // The suffix is what follows the last dot, so "datos.CSV" is Csv and "datos" is Libro.
    const QString ext = QFileInfo(archivo).suffix().toUpper();
    if (ext == QStringLiteral("CSV"))
        return TipoArchivo::Csv;
    if (ext == QStringLiteral("TXT"))
        return TipoArchivo::Txt;
    return TipoArchivo::Libro;
}

QString MotivoTextoExcedido(std::uint64_t maximo)
{
    return QStringLiteral("tiene más de %L1 caracteres de texto; es demasiado grande para abrirlo")
        .arg(qulonglong(maximo));
}

QString MotivoMemoriaExcedida(std::size_t maximo)
{
    return QStringLiteral("sus celdas ocupan más de %L1 MB en memoria; es demasiado grande para abrirlo")
        .arg(qulonglong(maximo >> 20));
}

QString NombreXlsx(const QString& archivo)
{
    // Only an ending of "xls" in any case gets an "x" added, keeping the user's case: "a.XLS"
    // becomes "a.XLSx" and "a.xlsx" stays the same.
    return QFileInfo(archivo).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 ? archivo + u'x'
                                                                                                : archivo;
}

namespace {

Libro AbrirPorTipo(const QString& archivo)
{
    switch (TipoPorExtension(archivo)) {
    // Read in the reading process of outside files; an .xls file's reader is one already.
    case TipoArchivo::Csv:
        // .csv files use the regional list separator.
        return LeerLibroAparte(archivo, ModoLibro::Texto, SeparadorLista());
    case TipoArchivo::Txt:
        return LeerLibroAparte(archivo, ModoLibro::Texto, u'\t');
    case TipoArchivo::Libro:
        break;
    }
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorUsuario(QStringLiteral("No se pudo abrir el archivo \"%1\": %2.").arg(archivo, MotivoArchivo(f)));
    // Eight bytes are enough to tell the zip local-file header from the compound-file signature.
    const QByteArray firma = f.read(8);
    f.close();
    if (firma.startsWith("PK\x03\x04"))
        return LeerLibroAparte(archivo, ModoLibro::Xlsx, u'\t');
    if (firma == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return LeerXls(archivo);
    throw ErrorUsuario(
        QStringLiteral("No se pudo leer el libro \"%1\": no es un libro de Excel (.xlsx o .xls).").arg(archivo));
}

} // namespace

Libro AbrirLibro(const QString& archivo)
{
    // ErrorUsuario passes through unchanged. Other standard exceptions become ErrorUsuario naming
    // the file; what() is kept as the detail for the generic ones. Exceptions outside
    // std::exception are not caught here.
    try {
        return AbrirPorTipo(archivo);
    } catch (const ErrorUsuario&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ErrorUsuario(
            QStringLiteral("No se pudo leer el libro \"%1\": no hay memoria suficiente para abrirlo.").arg(archivo));
    } catch (const std::exception& e) {
        throw ErrorUsuario(
            QStringLiteral("No se pudo leer el libro \"%1\".").arg(archivo), QString::fromUtf8(e.what()));
    }
}

QString GuardarLibro(const Libro& libro, const QString& archivo)
{
    if (libro.hojas.empty())
        throw ErrorUsuario(QStringLiteral("No hay ningún libro abierto para guardar."));
    switch (TipoPorExtension(archivo)) {
    case TipoArchivo::Csv:
        // Text formats hold only the active sheet; the others are not saved.
        GuardarTexto(libro.activa(), libro, archivo, SeparadorLista());
        return archivo;
    case TipoArchivo::Txt:
        GuardarTexto(libro.activa(), libro, archivo, u'\t');
        return archivo;
    case TipoArchivo::Libro:
        break;
    }
    const QString destino = NombreXlsx(archivo);
    EscribirConReemplazo(destino, [&](const QString& temporal) { GuardarXlsx(libro, temporal); });
    return destino;
}

void EscribirConReemplazo(const QString& destino, const std::function<void(const QString& temporal)>& escribir)
{
    const QFileInfo fi(destino);
    if (!fi.absoluteDir().exists())
        throw ErrorUsuario(QStringLiteral("La carpeta \"%1\" no existe.").arg(fi.absolutePath()));
    if (fi.isDir())
        throw ErrorUsuario(QStringLiteral("\"%1\" es una carpeta, no un archivo.").arg(destino));
    // The temporary file sits in the same folder, so the rename stays on one filesystem and
    // replaces the target in one step.
    QTemporaryFile tmp(fi.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(fi.fileName())));
    if (!tmp.open())
        throw ErrorUsuario(QStringLiteral("No se puede escribir en la carpeta \"%1\": %2.")
                               .arg(fi.absolutePath(), MotivoArchivo(tmp, true)));
    // It is closed so the writer can open it by name. The QTemporaryFile still owns it and removes
    // it if the writer throws.
    tmp.close();
    try {
        escribir(tmp.fileName()); // on an exception the temporary file goes with `tmp`
    } catch (const ErrorUsuario& e) {
        // The user knows the file by the name chosen, not by the hidden one written first.
        const auto nombrar = [&](QString t) {
            // The full path is replaced before the bare name, so a message holding either one
            // reads with the user's name.
            t.replace(tmp.fileName(), destino);
            t.replace(QFileInfo(tmp.fileName()).fileName(), fi.fileName());
            return t;
        };
        throw ErrorUsuario(nombrar(e.mensaje()), nombrar(e.detalle()));
    }
    // The new file keeps the permissions of the one it replaces, or the usual ones.
    QFile::setPermissions(tmp.fileName(),
        fi.exists() ? QFile::permissions(destino)
                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(destino).constData()) != 0)
        throw ErrorUsuario(QStringLiteral("No se pudo reemplazar el archivo \"%1\".").arg(destino), MotivoErrno(errno));
    // After the rename the temporary name no longer exists, so the destructor is told not to
    // remove it.
    tmp.setAutoRemove(false);
}

} // namespace peln
