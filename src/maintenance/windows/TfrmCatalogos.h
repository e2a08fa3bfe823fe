#pragma once
// The catalogue windows built on grids: element capacities, price lists (the
// prices of one item in one version) and adjoining localities (for each locality
// an operator serves, the locality that manages it).

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

#include <functional>

class QPushButton;
class QWidget;

namespace peln {

class BusquedaDatos;
class BusquedaDialogoDatos;
class DatosMaestros;
class EditDatos;
class GrillaDatos;
class Navegador;

// Shared by the three: the report hook of the tests.
class VentanaCatalogo : public VentanaMdi {
    Q_OBJECT
public:
    VentanaCatalogo(UntUtilities& kit, const QString& titulo, const QString& temaAyuda, const QString& reporte,
        QWidget* parent = nullptr);
    DatosMaestros& Datos() const { return m_datos; }
    void bbReporteClick();
    // When set, called in place of previewing the report (tests).
    std::function<void(const QString& reporte)> AlVerReporte;

protected:
    QPushButton* Boton(QWidget* padre, const char* nombre, const char* texto);

private:
    DatosMaestros& m_datos;
    QString m_reporte;
};

class TfrmCapacidadElementos : public VentanaCatalogo {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmCapacidadElementos(UntUtilities& kit, QWidget* parent = nullptr);

    GrillaDatos* wwDBGrid2;
    BusquedaDatos* dbluTipoElemento;
    Navegador* DBNavigator;
    QPushButton *bbCerrar, *bbHelp, *bbReporte;
};

class TfrmListaPrecios : public VentanaCatalogo {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmListaPrecios(UntUtilities& kit, QWidget* parent = nullptr);

    // Enter in "&Item": true when the item exists (the focus moves to "&Versión").
    bool dbeIdKeyPress();
    // Enter in "&Versión": opens the price list of the item and version, or offers to create it.
    void dbluIdVersionKeyPress();

    QWidget* Panel;
    BusquedaDialogoDatos *dbeId, *dbluIdVersion;
    BusquedaDatos *dbLULocalidad, *dbLUMoneda;
    Navegador *DBNavigator2, *DBNavigator0;
    GrillaDatos* dbgListaPrecios;
    QPushButton *bbReporte, *bbCerrar, *bbHelp;
    // The window's own lists of items and versions, to look up what the user types: the items
    // and versions windows' records stay where their windows left them.
    DataSet qryItemsLista, qryVersionesLista;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QVariant m_item; // the item looked up last
};

class TfrmLocalidadesAdjuntas : public VentanaCatalogo {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmLocalidadesAdjuntas(UntUtilities& kit, QWidget* parent = nullptr);

    // Shows the adjoining localities of the operator (a null one shows none).
    void MostrarOperador(const QVariant& idOperador);
    void bbPasarLocalidadesClick();
    void bbEliminarClick();

    QWidget *Panel1, *Panel;
    BusquedaDialogoDatos* dbeId;
    EditDatos* desOperador;
    GrillaDatos* dbGLocalidadesAdjuntas;
    BusquedaDatos *dbLULocalidad, *dbLULocalidadGestion;
    Navegador* DBNavigator;
    QPushButton *bbEdit, *bbSave, *bbCancel, *bbDelete, *bbHelp, *bbCerrar, *bbEliminar, *bbPasarLocalidades;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool listaActiva(bool conFilas) const;
};

} // namespace peln
