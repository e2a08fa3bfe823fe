/*
 * Turns a failed file operation into a short Spanish reason for the program's messages.
 * MotivoErrno maps an errno value to a fixed text. MotivoArchivo first trusts the device's own
 * error kind. Only for open failures and other unclassified kinds does it inspect the folder and
 * the file on disk.
 */
#include "MotivosSistema.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>

namespace peln {

QString MotivoErrno(int codigo)
{
    switch (codigo) {
    case ENOENT:
        return QStringLiteral("el archivo no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso");
    case EISDIR:
        return QStringLiteral("es una carpeta, no un archivo");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("se agotó la cuota de disco del usuario");
#endif
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EFBIG:
        return QStringLiteral("el archivo es demasiado grande");
    case EIO:
        return QStringLiteral("error de entrada o salida del disco");
    case ENOMEM:
        return QStringLiteral("no hay memoria suficiente");
    case EEXIST:
        return QStringLiteral("el archivo ya existe");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("el archivo está en uso");
    // Unlisted codes keep their number, e.g. 9999 gives "error del sistema 9999".
    default:
        return QStringLiteral("error del sistema %1").arg(codigo);
    }
}

QString MotivoArchivo(const QFileDevice& f, bool escritura)
{
    const QFileInfo info(f.fileName());
    switch (f.error()) {
    // Reached when the caller asks after a failure the device did not record; there is nothing to
    // explain.
    case QFileDevice::NoError:
        return QStringLiteral("error desconocido");
    case QFileDevice::ReadError:
        return QStringLiteral("error al leer del disco");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("error al escribir en el disco (¿está lleno?)");
    case QFileDevice::ResourceError:
        return QStringLiteral("faltan recursos del sistema (memoria, espacio en disco o archivos abiertos)");
    case QFileDevice::PermissionsError:
        return QStringLiteral("no tiene permiso");
    case QFileDevice::TimeOutError:
        return QStringLiteral("se agotó el tiempo de espera");
    case QFileDevice::AbortError:
        return QStringLiteral("la operación se interrumpió");
    default:
        break;
    }
    // Opening (or another failure the file's state explains).
    const QFileInfo carpeta(info.absolutePath());
    // The folder is checked first: a missing folder also makes the file missing, and naming the
    // folder tells the user which part of the path is wrong.
    if (!carpeta.isDir())
        return QStringLiteral("la carpeta \"%1\" no existe").arg(info.absolutePath());
    if (info.isDir())
        return QStringLiteral("es una carpeta, no un archivo");
    if (escritura) {
        // An existing file must itself be writable; a file still to be created needs a writable
        // folder instead.
        if (info.exists() ? !info.isWritable() : !carpeta.isWritable())
            return QStringLiteral("no tiene permiso para escribirlo");
    } else {
        // A dangling symbolic link is not reported as missing; it goes on to the readability
        // check.
        if (!info.exists() && !info.isSymLink())
            return QStringLiteral("el archivo no existe");
        if (!info.isReadable())
            return QStringLiteral("no tiene permiso para leerlo");
    }
    // None of the disk checks explained it, so the text depends only on whether opening was what
    // failed.
    return f.error() == QFileDevice::OpenError ? QStringLiteral("el sistema no permite abrirlo")
                                               : QStringLiteral("error del sistema de archivos");
}

} // namespace peln
