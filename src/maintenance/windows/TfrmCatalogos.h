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

// Shared by the three: the report hook of the tests, and the rule of the two detail lists that a
// row belongs to the master the key controls show.
class VentanaCatalogo : public VentanaMdi {
    Q_OBJECT
public:
    VentanaCatalogo(UntUtilities& kit, const QString& titulo, const QString& temaAyuda, const QString& reporte,
        QWidget* parent = nullptr);
    ~VentanaCatalogo() override;
    DatosMaestros& Datos() const { return m_datos; }
    void bbReporteClick();
    // When set, called in place of previewing the report (tests).
    std::function<void(const QString& reporte)> AlVerReporte;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

protected:
    QPushButton* Boton(QWidget* padre, const char* nombre, const char* texto);
    // The detail list edited under the master the key controls show; `motivo` tells why they do not
    // show the list's master (empty when they do). Every change of a row of the list is refused
    // with that reason.
    void ExigirMaestro(DataSet& detalle, std::function<QString()> motivo);
    // Before a key (or the button that simulates it) that starts, edits, saves or deletes a row of
    // the list: false, the user told why, when the key controls show another master.
    bool MaestroMostrado(int codigo, Qt::KeyboardModifiers estado);
    // The reason, when the list shown is `mostrada` ("Item CAB, Versión 1") and the key controls
    // show `escrita`: look the typed one up first (`buscar` says how), or, while a row is edited,
    // type the shown one again.
    QString MotivoMaestro(const QString& mostrada, const QString& escrita, const QString& buscar) const;

private:
    DatosMaestros& m_datos;
    QString m_reporte;
    DataSet* m_detalle = nullptr;
    std::function<QString()> m_motivo;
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
    // Why the item and version typed are not those of the price list shown; empty when they are.
    QString ListaDistinta() const;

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
    // Why the operator typed is not the one whose list is shown (or, with `conOperador`, no list
    // is shown at all); empty when it is.
    QString OperadorDistinto(bool conOperador) const;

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
