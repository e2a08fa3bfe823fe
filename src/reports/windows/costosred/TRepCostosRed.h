#pragma once
// The three "Costo de Red" report windows (by component, subcomponent and
// element): asked once at their first activation, they build the current
// scenario's figures and then print them as often as the user likes. The
// component window shows the capital cost per component as a pie chart.

#include "data/windows/VentanaMdi.h"
#include "reports/costosred/CostosRed.h"

#include <optional>

class QChartView;
class QPushButton;

namespace peln {

namespace informe {
class VistaPrevia;
}

class TRepCostosRedForm : public VentanaMdi {
    Q_OBJECT
public:
    TRepCostosRedForm(UntUtilities& kit, NivelCostosRed nivel, QWidget* parent = nullptr);

    NivelCostosRed Nivel() const { return m_nivel; }
    // The first activation: asks, and builds on Yes. Later calls do nothing.
    void FormActivate();
    // Builds the figures of the current scenario; false (the user told) when the
    // scenario is missing or not computed.
    bool GenerarCostosRed();
    const std::optional<CostosRed>& Datos() const { return m_datos; }
    // "&Imprimir": the report's preview, from which it is printed or exported.
    informe::VistaPrevia* PrintBtnClick();

    QPushButton* PrintBtn;
    QPushButton* Button2;
    QChartView* DBChart1 = nullptr; // component window only

protected:
    void showEvent(QShowEvent* e) override;

private:
    void PintarGrafico();

    NivelCostosRed m_nivel;
    bool m_primeraActivacion = true;
    std::optional<CostosRed> m_datos;
};

class TRepCostosRedCompForm : public TRepCostosRedForm {
    Q_OBJECT
public:
    explicit TRepCostosRedCompForm(UntUtilities& kit, QWidget* parent = nullptr)
        : TRepCostosRedForm(kit, NivelCostosRed::Componentes, parent)
    {
    }
};

class TRepCostosRedSubcForm : public TRepCostosRedForm {
    Q_OBJECT
public:
    explicit TRepCostosRedSubcForm(UntUtilities& kit, QWidget* parent = nullptr)
        : TRepCostosRedForm(kit, NivelCostosRed::Subcomponentes, parent)
    {
    }
};

class TRepCostosRedElemForm : public TRepCostosRedForm {
    Q_OBJECT
public:
    explicit TRepCostosRedElemForm(UntUtilities& kit, QWidget* parent = nullptr)
        : TRepCostosRedForm(kit, NivelCostosRed::Elementos, parent)
    {
    }
};

} // namespace peln
