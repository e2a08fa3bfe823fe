#include "ExportarExcel.h"

#include "TfrmXlsViewer.h"
#include "data/Error.h"

#include "data/windows/DialogoArchivo.h"
#include <QApplication>
#include <QMessageBox>

namespace peln {

DialogosExportacion DialogosEstandar(QWidget* padre)
{
    DialogosExportacion d;
    d.guardarComo = [padre](const QString& titulo, const QString& propuesto) {
        return ElegirArchivoGuardar(padre,
            {titulo.isEmpty() ? QStringLiteral("Guardar informe en el archivo:") : titulo, propuesto,
                {QStringLiteral("Archivos de Excel (*.xlsx)")}, QStringLiteral("xlsx")});
    };
    d.informar
        = [padre](const QString& texto) { QMessageBox::information(padre, QApplication::applicationName(), texto); };
    return d;
}

TfrmXlsViewer* ExportarExcel(Conexion& con, const QString& Tabla, const QString& SQL, const QString& Titulo,
    const ParametrosConsulta& params, const DialogosExportacion& dialogos, QWidget* padre, RegistroVentanas* registro,
    const TituloExportacion& primeraLinea)
{
    const DialogosExportacion d = dialogos.guardarComo ? dialogos : DialogosEstandar(padre);
    // The limit applies to the rows the statement returns; a failing statement fails here, before any dialog.
    if (ContarFilasConsulta(con, SQL, params) >= MaxFilasExportacion) {
        d.informar(MensajeDemasiadasFilas());
        return nullptr;
    }
    const QString archivo = d.guardarComo(Titulo, RutaPropuesta(Tabla + QStringLiteral(".xlsx")));
    if (archivo.isEmpty())
        return nullptr;
    QString escrito;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            escrito = ExportarConsulta(con, SQL, params, Tabla, archivo, QDateTime::currentDateTime(), primeraLinea);
        } catch (const ErrorUsuario& e) {
            QApplication::restoreOverrideCursor();
            // Rows added since the count: the same message, as information.
            if (e.mensaje() == MensajeDemasiadasFilas()) {
                d.informar(e.mensaje());
                return nullptr;
            }
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    return AbrirEnVisor(escrito, padre, registro);
}

TfrmXlsViewer* ExportarExcel(const QString& Tabla, const std::function<TablaExportacion()>& leer, const QString& Titulo,
    const DialogosExportacion& dialogos, QWidget* padre, RegistroVentanas* registro)
{
    const DialogosExportacion d = dialogos.guardarComo ? dialogos : DialogosEstandar(padre);
    // Read before the dialog, so that no read waits on the user; a failing read fails before any dialog.
    const TablaExportacion tabla = leer();
    if (qint64(tabla.filas.size()) >= MaxFilasExportacion) {
        d.informar(MensajeDemasiadasFilas());
        return nullptr;
    }
    const QString archivo = d.guardarComo(Titulo, QDir::current().filePath(Tabla + QStringLiteral(".xlsx")));
    if (archivo.isEmpty())
        return nullptr;
    QString escrito;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            escrito = ExportarTabla(tabla, Tabla, archivo);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    return AbrirEnVisor(escrito, padre, registro);
}

} // namespace peln
