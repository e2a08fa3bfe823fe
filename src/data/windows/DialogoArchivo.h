#pragma once
// Every file dialog of the program goes through here: it opens in the folder last used
// (remembered between sessions) or else the user's documents, never in the folder the
// program happened to be started from.

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace peln {

// The folder a dialog opens in: the last one used, or the user's documents.
QString CarpetaArchivos();
// Remembers the folder of `archivo` for the next dialog.
void RecordarCarpeta(const QString& archivo);
// A bare or relative `nombre` goes into CarpetaArchivos(); an absolute path stays as it is.
QString RutaPropuesta(const QString& nombre);

struct DialogoArchivo {
    QString titulo;
    // A file name to propose (bare, or with its folder); empty opens on the folder alone.
    QString propuesto;
    QStringList filtros;
    QString sufijo;
    QFileDialog::Options opciones;
};

// The file chosen, or empty when the user cancels; its folder is remembered. `filtroElegido`
// holds the filter to select on entry and the one chosen on return.
QString ElegirArchivoGuardar(QWidget* padre, const DialogoArchivo& d, QString* filtroElegido = nullptr);
QString ElegirArchivoAbrir(QWidget* padre, const DialogoArchivo& d);

} // namespace peln
