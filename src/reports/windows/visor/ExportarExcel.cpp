#include "ExportarExcel.h"

#include "TfrmXlsViewer.h"
#include "data/Error.h"
#include "data/windows/DialogoArchivo.h"
#include "reports/windows/ApoyoInforme.h"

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

namespace {

// Asks where to save (offering "<Tabla>.xlsx" in the dialogs' folder), writes there and opens what was
// written in the viewer. Null when the user cancels, or when the rows grew past the limit since they
// were counted: that is told as information, like the count's own refusal.
TfrmXlsViewer* GuardarYAbrir(const DialogosExportacion& d, const QString& Tabla, const QString& Titulo,
    const std::function<QString(const QString& archivo)>& escribir, QWidget* padre, RegistroVentanas* registro)
{
    const QString archivo = d.guardarComo(Titulo, RutaPropuesta(Tabla + QStringLiteral(".xlsx")));
    if (archivo.isEmpty())
        return nullptr;
    QString escrito;
    try {
        const CursorEspera espera;
        escrito = escribir(archivo);
    } catch (const ErrorUsuario& e) {
        // Rows added since the count: the same message, as information.
        if (e.mensaje() == MensajeDemasiadasFilas()) {
            d.informar(e.mensaje());
            return nullptr;
        }
        throw;
    }
    return AbrirEnVisor(escrito, padre, registro);
}

} // namespace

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
    return GuardarYAbrir(
        d, Tabla, Titulo,
        [&](const QString& archivo) {
            return ExportarConsulta(con, SQL, params, Tabla, archivo, QDateTime::currentDateTime(), primeraLinea);
        },
        padre, registro);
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
    return GuardarYAbrir(
        d, Tabla, Titulo, [&](const QString& archivo) { return ExportarTabla(tabla, Tabla, archivo); }, padre,
        registro);
}

} // namespace peln
