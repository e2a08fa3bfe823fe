/*
 * Turns the error codes of libzip and of QXmlStreamReader into Spanish phrases for the program's
 * messages. MotivoZip folds related codes into one phrase and appends the system's errno text to
 * input/output codes. MotivoXml adds the line and column, and uses EsLimiteXml to word the
 * entity-expansion limit on its own.
 */
#include "MotivosLectura.h"

#include "data/MotivosSistema.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <zip.h>

namespace peln {

QString MotivoZip(int codigoZip, int codigoSistema)
{
    // Related codes share one phrase; a code with no case keeps its number, as "error N de la
    // biblioteca zip".
    switch (codigoZip) {
    case ZIP_ER_NOENT:
        return QStringLiteral("el archivo no existe");
    case ZIP_ER_NOZIP:
        return QStringLiteral("no es un archivo zip");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
        return QStringLiteral("el archivo zip está dañado");
    case ZIP_ER_EOF:
        return QStringLiteral("el archivo termina antes de tiempo");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("un archivo zip de varios discos no se puede leer");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("usa un método de compresión que no se puede leer");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("está cifrado");
    case ZIP_ER_MEMORY:
        return QStringLiteral("no hay memoria suficiente");
    case ZIP_ER_EXISTS:
        return QStringLiteral("el archivo ya existe");
    case ZIP_ER_RDONLY:
        return QStringLiteral("el archivo es de solo lectura");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TMPOPEN: {
        // The verb depends on the code: ZIP_ER_SEEK gives "error al leer", ZIP_ER_TMPOPEN gives
        // the temporary-file phrase, and ZIP_ER_RENAME falls to "error al escribir".
        const QString que = codigoZip == ZIP_ER_OPEN ? QStringLiteral("no se puede abrir")
            : codigoZip == ZIP_ER_READ || codigoZip == ZIP_ER_SEEK || codigoZip == ZIP_ER_TELL
            ? QStringLiteral("error al leer")
            : codigoZip == ZIP_ER_TMPOPEN ? QStringLiteral("no se pudo crear un archivo temporal")
                                          : QStringLiteral("error al escribir");
        // The system reason is appended only when the errno passed in is non-zero.
        return codigoSistema != 0 ? que + QStringLiteral(": ") + MotivoErrno(codigoSistema) : que;
    }
    default:
        return QStringLiteral("error %1 de la biblioteca zip").arg(codigoZip);
    }
}

bool EsLimiteXml(const QXmlStreamReader& x)
{
    // The reader tells this limit only by its words, English or translated.
    static const char* const expansion = "Entity expands to more characters than the entity expansion limit.";
    // The text is compared both as written and as translated through QCoreApplication, because the
    // reader may report either; only NotWellFormedError is considered.
    return x.error() == QXmlStreamReader::NotWellFormedError
        && (x.errorString() == QLatin1String(expansion)
            || x.errorString() == QCoreApplication::translate("QXmlStream", expansion));
}

QString MotivoXml(const QXmlStreamReader& x)
{
    QString que;
    // This is tested before the switch, since the limit is also a NotWellFormedError and would
    // otherwise get the generic not-well-formed phrase.
    if (EsLimiteXml(x))
        return QStringLiteral("una entidad se expande a más de %L1 caracteres, el límite del lector de XML, línea %2, "
                              "columna %3")
            .arg(x.entityExpansionLimit())
            .arg(x.lineNumber())
            .arg(x.columnNumber());
    switch (x.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        que = QStringLiteral("el documento termina antes de cerrar sus elementos");
        break;
    case QXmlStreamReader::UnexpectedElementError:
        que = QStringLiteral("un elemento inesperado");
        break;
    case QXmlStreamReader::NotWellFormedError:
        que = QStringLiteral("el texto no está bien formado");
        break;
    default:
        que = QStringLiteral("el documento está dañado");
        break;
    }
    return QStringLiteral("%1, línea %2, columna %3").arg(que).arg(x.lineNumber()).arg(x.columnNumber());
}

} // namespace peln
