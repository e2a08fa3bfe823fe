#pragma once
// The data sets of the master-data windows (input lines, element capacities,
// suppliers, taxes, chamber relations, items, measures, price lists, adjoining
// localities and the operators' localities), their data sources in Modulo, the
// rules that keep dependent rows with their master row, and the two bulk
// operations of the adjoining localities. One set for the whole program, kept by
// the data module: the windows bind to these data sets and never own them.

#include "data/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <map>

namespace peln {

class TModulo;

class DatosMaestros : public QObject {
    Q_OBJECT
public:
    // The program's set, created on first use as a child of the data module.
    static DatosMaestros& De(TModulo& modulo);

    explicit DatosMaestros(TModulo& modulo);

    DataSet qryLineasInsumos, qryLineasOrigen;
    DataSet qryCapacidadElemento, qryTipoElemento;
    DataSet qryProveedores, qryImpuestos, qryRelacCamaras;
    DataSet qryItems, qryMedidas, qryMonedas;
    DataSet qryListaPrec, qryListaPrecDet; // :IdVersion, :IdItem
    DataSet qryLocalidadesAdjuntas; // :IdOperador, the operator the list shows
    DataSet qryOperadoresLocalidadesAdjuntas, qryLocalidadesGestion;
    DataSet qryOperadorLocalidad; // :IDOperador

    // Reopens the adjoining localities of one operator; null shows none.
    void FiltrarLocalidadesAdjuntas(const QVariant& idOperador);

    struct ResultadoPaso {
        int agregadas = 0; // rows added
        int omitidas = 0; // localities of OperadorLocalidad missing from Ciudades
    };
    // "&Pasar Localidades": every operator's locality that has no adjoining row yet gets
    // one in which it manages itself. Run again it adds nothing. One transaction.
    ResultadoPaso PasarLocalidades();
    // "&Eliminar Todas": every adjoining row of the operator. Returns the rows deleted.
    int EliminarLocalidadesAdjuntas(const QVariant& idOperador);

    // Reopens the price list header and its detail for a version and an item.
    void AbrirListaPrecios(const QVariant& idVersion, const QVariant& idItem, bool conDetalle);
    // Inserts the price list header of a version and an item.
    void CrearListaPrecios(const QVariant& idVersion, const QVariant& idItem);

    // The window that edits a detail list (the prices, the adjoining localities) tells whether its
    // key controls show the master the list holds: `motivo` gives the reason they do not, empty when
    // they do. While the window lives, a row of that list is not started, edited, saved or deleted
    // for any other master, whatever the way (keys, navigator, grid, closing question).
    void ExigirMaestro(DataSet& detalle, QObject* ventana, std::function<QString()> motivo);

private:
    void exigirMaestro(const DataSet& detalle) const;

    TModulo& m_modulo;
    struct Maestro {
        QPointer<QObject> ventana;
        std::function<QString()> motivo;
    };
    std::map<const DataSet*, Maestro> m_maestros;
};

} // namespace peln
