#pragma once
// The master-data windows of one design (VentanaMaestra): input lines, suppliers,
// localities, taxes, chamber relations, items, measures and operators (whose
// second page lists the operator's localities).

#include "VentanaMaestra.h"

class QTabWidget;

namespace peln {

class GrillaDatos;
class NavegadorAvanzado;

class TfrmLineasInsumos : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmLineasInsumos(UntUtilities& kit, QWidget* parent = nullptr);
    // "&Ultimo Nivel" while editing: a last-level line has no origin line.
    void dbchUltimoNivelClick();

    EditDatos* dbeDescripcion;
    EditNumerico *dbeNivel, *dbeVidaUtil, *dbePorcValorSalvamento, *dbeTarifaImpuestoInversiones;
    CasillaDatos *dbchSensibleAlTrafico, *DBChDespreciable, *dbchUltimoNivel;
    BusquedaDatos* dbLUPLineaOrigen;
};

class TfrmProveedores : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmProveedores(UntUtilities& kit, QWidget* parent = nullptr);
    EditDatos* dbeDescripcion;
};

class TfrmLocalidades : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmLocalidades(UntUtilities& kit, QWidget* parent = nullptr);
    EditDatos *dbeNombre, *dbeCodDepto;
    EditNumerico* dbeZ;

protected:
    // Enter moves to the next field.
    void keyPressEvent(QKeyEvent* e) override;
};

class TfrmImpuestos : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmImpuestos(UntUtilities& kit, QWidget* parent = nullptr);
    ~TfrmImpuestos() override;
    BusquedaDialogoDatos* dbeCiudad; // the key control
    EditNumerico *dbeTarifaGravamenesIngreso, *dbeTarifaGravamenesInversion, *dbeTarifaContribuciones;
};

class TfrmRelacCamaras : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmRelacCamaras(UntUtilities& kit, QWidget* parent = nullptr);
    EditDatos* dbeItem;
    EditNumerico *dbeMinimo, *dbeMaximo;
};

class TfrmItems : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmItems(UntUtilities& kit, QWidget* parent = nullptr);
    EditDatos* dbeDescripcion;
    BusquedaDatos *dbluMedida, *dbluLinea;
    CasillaDatos* dbcbEscala;
};

class TfrmMedidas : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmMedidas(UntUtilities& kit, QWidget* parent = nullptr);
    EditDatos *dbeDescripcion, *dbeSimbolo;
};

class TfrmOperadores : public VentanaMaestra {
    Q_OBJECT
public:
    static const QString Clase;
    explicit TfrmOperadores(UntUtilities& kit, QWidget* parent = nullptr);
    // Entering the second page: the localities of the operator shown on the first.
    void Panel2Enter();

    EditDatos* dbeNombre;
    QTabWidget* OperadorLocalidad;
    QWidget *Operadores, *TabSheet, *Panel2;
    GrillaDatos* wwDBGrid;
    NavegadorAvanzado* DBAdvNavigator1;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Whether the key control names the operator whose localities the grid shows; otherwise the
    // user is told why a row is not changed.
    bool operadorDeLaGrilla();
};

} // namespace peln
