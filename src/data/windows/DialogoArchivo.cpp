/*
 * Runs the program's save and open file dialogs so they start in a remembered folder. Ejecutar
 * builds a QFileDialog from a DialogoArchivo and places it on the proposed file, or else on
 * CarpetaArchivos(). When the user accepts, it passes the chosen file to RecordarCarpeta so the
 * next dialog starts in that file's folder. CarpetaArchivos reads the folder back from QSettings
 * under the same key.
 */
#include "data/windows/DialogoArchivo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace peln {

namespace {

const QString ClaveCarpeta = QStringLiteral("Archivos/UltimaCarpeta");

QString Ejecutar(QWidget* padre, const DialogoArchivo& d, bool guardar, QString* filtroElegido)
{
    QFileDialog f(padre, d.titulo);
    f.setOptions(d.opciones);
    f.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; ExistingFile makes an open accept
    // only existing files.
    f.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.filtros.isEmpty())
        f.setNameFilters(d.filtros);
    if (filtroElegido && !filtroElegido->isEmpty())
        f.selectNameFilter(*filtroElegido);
    if (!d.sufijo.isEmpty())
        f.setDefaultSuffix(d.sufijo);
    if (d.propuesto.isEmpty()) {
        f.setDirectory(CarpetaArchivos());
    } else {
        // For example, "informe.pdf" with a remembered folder /home/u/docs opens in /home/u/docs
        // with informe.pdf selected.
        const QFileInfo ruta(RutaPropuesta(d.propuesto));
        f.setDirectory(ruta.absolutePath());
        f.selectFile(ruta.fileName());
    }
    // On cancel, the folder is not remembered and the caller's filter is left as it was.
    if (f.exec() != QDialog::Accepted || f.selectedFiles().isEmpty())
        return {};
    const QString archivo = f.selectedFiles().first();
    if (filtroElegido)
        *filtroElegido = f.selectedNameFilter();
    RecordarCarpeta(archivo);
    return archivo;
}

} // namespace

QString CarpetaArchivos()
{
    const QString ultima = QSettings().value(ClaveCarpeta).toString();
    // A remembered folder that no longer exists falls through to the documents folder, then to the
    // home folder.
    if (!ultima.isEmpty() && QFileInfo(ultima).isDir())
        return ultima;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QFileInfo(documentos).isDir())
        return documentos;
    return QDir::homePath();
}

void RecordarCarpeta(const QString& archivo)
{
    if (!archivo.isEmpty())
        QSettings().setValue(ClaveCarpeta, QFileInfo(archivo).absolutePath());
}

QString RutaPropuesta(const QString& nombre)
{
    if (!nombre.isEmpty() && QFileInfo(nombre).isAbsolute())
        return nombre;
    return QDir(CarpetaArchivos()).filePath(nombre);
}

QString ElegirArchivoGuardar(QWidget* padre, const DialogoArchivo& d, QString* filtroElegido)
{
    return Ejecutar(padre, d, true, filtroElegido);
}

QString ElegirArchivoAbrir(QWidget* padre, const DialogoArchivo& d)
{
    return Ejecutar(padre, d, false, nullptr);
}

} // namespace peln
