#pragma once
// "Modulos por Escenario": the modules of the current scenario with their load
// states; load one or all, unload one or all, clone all from the origin
// scenario. The work is ModulosEscenario's; the window binds and asks.
//
// Opened by the scenarios window's "Modulos" button (after its scenario check):
//   VentanaMdi::Abrir<TfrmEscenarioModulos>(registro, [&] { return CrearTfrmEscenarioModulos(kit, datos); })
//       ->LeerModulos();

#include "data/windows/VentanaMdi.h"
#include "maintenance/ModulosEscenario.h"

#include <functional>

class QPushButton;

namespace peln {

class EditDatos;
class GrillaDatos;
class Navegador;
class TDatos;

class TfrmEscenarioModulos : public VentanaMdi {
    Q_OBJECT
public:
    TfrmEscenarioModulos(UntUtilities& kit, TDatos& datos, QWidget* parent = nullptr);
    ~TfrmEscenarioModulos() override;

    // Re-reads the module list for the current scenario (on activation and after every change).
    void LeerModulos();
    ModulosEscenario& Modulos() { return m_modulos; }

    // Opens the loop unload dialog; tests replace it.
    std::function<void()> AbrirDescargarBucles;

    EditDatos *dbeProyecto, *dbeEscenario, *dbeProyectoOrigen, *dbeEscenarioOrigen, *dbeVersion;
    GrillaDatos* wwDBGrid1;
    QPushButton *bbCargar, *bbDescargar, *bbDescargarTodos, *bbCargarTodos, *bbCerrar;
    Navegador* dbNavegador;

protected:
    void Activada() override;

private:
    void bbCargarClick();
    void bbCargarTodosClick();
    void bbDescargarClick();
    void bbDescargarTodosClick();
    // The scenario current in DBdata; false (the user told) when there is none.
    bool escenario();
    QString moduloActual() const;
    void ejecutar(const std::function<void()>& trabajo);
    void espera(bool si);

    ModulosEscenario m_modulos;
    bool m_espera = false;
    bool m_ocupado = false;
};

// The factory the scenarios window uses; the window is freed when it closes.
QWidget* CrearTfrmEscenarioModulos(UntUtilities& kit, TDatos& datos);

} // namespace peln
