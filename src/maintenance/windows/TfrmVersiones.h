#pragma once
// The versions window ("Versiones"): versions kept through the record keyboard protocol,
// the user's default version, the overview of the imported data of a version with its
// three unloads, and the outside-plant summary of the version's loops.

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

#include <functional>

class QCheckBox;
class QDialog;
class QFrame;
class QPushButton;
class QTabWidget;
class QTableView;

namespace peln {

class BusquedaDialogoDatos;
class EditDatos;
class Navegador;
class SelectorFecha;
class TextoEnriquecidoDatos;

namespace informe {
class Documento;
}

class TfrmVersiones : public VentanaMdi {
    Q_OBJECT
public:
    static const QString Clase;

    explicit TfrmVersiones(UntUtilities& kit, QWidget* parent = nullptr);

    void bbEstablecerClick(); // "Prede&terminar"
    void bbReporteClick();
    void bObservacionesClick();
    // Builds the overview again for the bound version; nothing when no version is bound.
    void ConstruirDatosImportados();
    void bbDescargarClick(); // one table of the current row
    void DescargarOperador(bool porOperador); // every table, in the row's locality or in all
    void bbResumenPEClick();

    // When set, called in place of running the notes editor and the reports (tests).
    std::function<void(QDialog&)> AlAbrirNotas;
    std::function<void(const QString& reporte)> AlVerReporte;
    std::function<void(informe::Documento&)> AlVerResumen;

    QTabWidget* pcVersiones;
    QWidget* tsManejar;
    QWidget* tsDatos;
    QFrame* pnlDatos;
    BusquedaDialogoDatos* dbeId;
    EditDatos* dbeNombre;
    SelectorFecha* dbpdVigenciaDesde;
    SelectorFecha* dbpdVigenciaHasta;
    TextoEnriquecidoDatos* dbreDescripcion;
    QPushButton* bObservaciones;
    Navegador* DBNavigator;
    QPushButton *bbEdit, *bbSave, *bbCancel, *bbHelp, *bbReporte, *bbEstablecer, *bbCerrar;
    QCheckBox* chkMostrar;
    QTableView* wwDBGrid1;
    QPushButton *bbDescargar, *bbOperadorLocalidad, *bbOperador, *bbResumenPE;

    // The overview ("Query"): its rows belong to the version it was built for.
    DataSet Query;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void crearManejar();
    void crearDatos();
    void cambioPestana(int indice);
    QVariant versionActual() const;
    bool hayDatos();
    QVariant filaActual(const char* campo) const;
    void descargar(const QVariant& localidad, const QString& tabla, const QString& avisoTabla);

    QVariant m_versionDatos; // the version the overview lists
    bool m_listadoAlAbrir = false; // the overview was listed when the window first showed
};

} // namespace peln
