#pragma once
// The query export as the user meets it: refuses a result of 65535 rows or more
// with the information message, asks for the file, writes it, and opens it in
// a viewer of its own.

#include "libro/ExportarConsulta.h"

#include <QString>
#include <functional>

class QWidget;

namespace peln {

class Conexion;
class RegistroVentanas;
class TfrmXlsViewer;

// The dialogs of the export, replaceable by tests.
struct DialogosExportacion {
    // The chosen file, or empty when the user cancels. `titulo` is the dialog's title.
    std::function<QString(const QString& titulo, const QString& propuesto)> guardarComo;
    std::function<void(const QString& texto)> informar;
};
DialogosExportacion DialogosEstandar(QWidget* padre);

// `Tabla` names the data set (title of the sheet and proposed file name), `SQL`
// is a statement built by the program, `Titulo` the save dialog's title. Returns
// the new viewer, a child window in the area of `registro` (the main window's
// by default), or null when nothing was exported. Database and file errors
// throw ErrorUsuario; nothing is then written. `primeraLinea`, when given, is
// what the sheet's first line says, read with the rows.
TfrmXlsViewer* ExportarExcel(Conexion& con, const QString& Tabla, const QString& SQL, const QString& Titulo,
    const ParametrosConsulta& params = {}, const DialogosExportacion& dialogos = {}, QWidget* padre = nullptr,
    RegistroVentanas* registro = nullptr, const TituloExportacion& primeraLinea = {});

// The same for rows the caller reads (`leer`, before the file is asked for): a table of
// MaxFilasExportacion rows or more is refused with the information message.
TfrmXlsViewer* ExportarExcel(const QString& Tabla, const std::function<TablaExportacion()>& leer, const QString& Titulo,
    const DialogosExportacion& dialogos = {}, QWidget* padre = nullptr, RegistroVentanas* registro = nullptr);

} // namespace peln
