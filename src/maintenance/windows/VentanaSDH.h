#pragma once
// "Especificaciones SDH": the SDH equipment per supplier and capacity as an editable grid,
// the supplier chosen from the suppliers catalogue, with a full navigator and "&Cerrar".

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

class QPushButton;

namespace peln {

class GrillaDatos;
class Navegador;

class TfrmEspecificacionesSDH : public VentanaMdi {
    Q_OBJECT
public:
    static const QString Clase;

    explicit TfrmEspecificacionesSDH(UntUtilities& kit, QWidget* parent = nullptr);

    DataSet qryEspecSDH;
    DataSet qryProveedores;
    GrillaDatos* wwDBGrid1;
    Navegador* DBNavigator1;
    QPushButton* bbCerrar;
};

} // namespace peln
