#pragma once
// "Informe de Insumos" and "Informe de E1s": a few entry fields, "&Procesar" builds
// the current scenario's figures, "&Imprimir" shows the report of the last build.

#include "data/windows/VentanaMdi.h"
#include "reports/insumos/Insumos.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace peln {

namespace informe {
class VistaPrevia;
}

class TRepInsumosForm : public VentanaMdi {
    Q_OBJECT
public:
    explicit TRepInsumosForm(UntUtilities& kit, QWidget* parent = nullptr);

    // "&Procesar": reads the filters and builds; false (the user told) without a scenario.
    bool ProcesarBtnClick();
    const std::optional<InformeInsumos>& Datos() const { return m_datos; }
    // "&Imprimir": the preview of the last build, from which it is printed or exported.
    informe::VistaPrevia* PrintBtnClick();

    QLineEdit* EdtCentral;
    QLineEdit* EdtAnillo;
    QLineEdit* EdtRuta;
    QPushButton* ProcesarBtn;
    QPushButton* PrintBtn;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::optional<InformeInsumos> m_datos;
};

class TRepE1Form : public VentanaMdi {
    Q_OBJECT
public:
    explicit TRepE1Form(UntUtilities& kit, QWidget* parent = nullptr);

    // "&Procesar": checks the probability and builds; false (the user told) when refused.
    bool EjecBtnClick();
    const std::optional<InformeE1>& Datos() const { return m_datos; }
    informe::VistaPrevia* PrintBtnClick();

    int Servicio() const { return m_servicio; }
    int ModoTrafico() const { return m_modo; }

    QComboBox* lucServicios;
    QLineEdit* EdtProbabilidadPerdida;
    QLabel* lbTituloModo;
    QComboBox* lucModoTrafico;
    QLabel* lbModoTrafico;
    QPushButton* EjecBtn;
    QPushButton* PrintBtn;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void lucServiciosChange();
    void lucModoTraficoChange();
    void Invalidar();

    int m_servicio = 1;
    int m_modo = 1;
    std::optional<InformeE1> m_datos;
};

} // namespace peln
