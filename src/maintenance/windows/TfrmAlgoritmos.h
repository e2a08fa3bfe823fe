#pragma once
// The algorithm editors: "Algoritmos" over the current scenario's rows (opened from the
// scenarios window) and "Algoritmos (Default)" over the default list. Rows are kept through
// the record keyboard protocol; the script text is edited in a code editor, loaded from and
// written to files and printed, and never run.

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

#include <functional>

class QFrame;
class QPushButton;
class QToolButton;

namespace peln {

class BusquedaDialogoDatos;
class EditDatos;
class MemoCodigo;
class Navegador;

class TfrmAlgoritmos : public VentanaMdi {
    Q_OBJECT
public:
    // Which rows the window edits.
    enum class Lista { Escenario, Default };
    static const QString Clase; // "TfrmAlgoritmos"
    static const QString ClaseDefault; // "TfrmAlgoritmosOrg"

    TfrmAlgoritmos(UntUtilities& kit, Lista lista, QWidget* parent = nullptr);

    // Reopens the scenario's rows for the current scenario (the scenario window calls it each
    // time it asks for the editor).
    void AbrirEscenarioActual();

    void ExportarClick();
    void ImportarClick();
    void ImprimirClick();

    // When set, called in place of the file and printer dialogs (tests): the chosen file
    // name, empty when cancelled; whether to print.
    std::function<QString()> AlAbrirArchivo;
    std::function<QString(const QString& propuesto)> AlGuardarArchivo;
    std::function<bool()> AlImprimir;

    DataSet qryAlgoritmos;
    QFrame* pnlDatos;
    BusquedaDialogoDatos* dbeId;
    EditDatos* dbeDescripcion;
    MemoCodigo* DBMEAlgoritmo;
    QToolButton *sbExportar, *sbImportar, *sbSave, *sbCut, *sbCopy, *sbPaste, *sbUndo, *sbRedo, *sbPrint;
    Navegador* DBNavigator;
    QPushButton *bbEdit, *bbSave, *bbCancel, *bbDelete, *bbHelp, *bbCerrar;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void crearControles();

    Lista m_lista;
};

// The file an export writes: the chosen name, with ".pas" added only when it lacks it.
QString NombreExportacion(const QString& elegido);
// The text of a file for the script memo; a file that is not text is refused with a message.
QString LeerTextoAlgoritmo(const QString& archivo);

} // namespace peln
