#include "VentanasSubsistemas.h"

#include "maintenance/windows/TfrmEscenarioModulos.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "reports/windows/analisis/TfrmExport.h"
#include "reports/windows/costosred/TRepCostosRed.h"
#include "reports/windows/generico/TfrmGenerico.h"
#include "reports/windows/insumos/TRepInsumos.h"

#include <QHash>

namespace peln {

namespace {

using Constructor = std::function<QWidget*(const ContextoVentanas&)>;

// The projects and scenarios windows reach the run window, the main status bar and,
// by class name through this same lookup, the windows of the other subsystems.
EnlacesEscenarios enlacesEscenarios(const ContextoVentanas& c)
{
    EnlacesEscenarios e;
    e.corrida = AccesoCorrida{c.registro, c.datos, c.pasos};
    e.PanelPrincipal = c.panelPrincipal;
    const ContextoVentanas* contexto = &c;
    e.AbrirVentana = [contexto](const QString& clase) -> QWidget* {
        const VentanaSubsistema v = BuscarVentanaSubsistema(clase, contexto);
        return v.fabrica && contexto->registro ? contexto->registro->Abrir(clase, v.fabrica, v.cierre) : nullptr;
    };
    return e;
}

// Each subsystem adds its windows here as they are built.
const QHash<QString, Constructor>& constructores()
{
    static const QHash<QString, Constructor> c = {
        {QStringLiteral("TfrmProyectos"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmProyectos(*x.kit, enlacesEscenarios(x)); }},
        {QStringLiteral("TfrmEscenarios"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmEscenarios(*x.kit, enlacesEscenarios(x)); }},
        {QStringLiteral("TfrmEscenarioModulos"),
            [](const ContextoVentanas& x) { return x.datos ? CrearTfrmEscenarioModulos(*x.kit, *x.datos) : nullptr; }},
        {QStringLiteral("TRepCostosRedCompForm"),
            [](const ContextoVentanas& x) -> QWidget* { return new TRepCostosRedCompForm(*x.kit); }},
        {QStringLiteral("TRepCostosRedSubcForm"),
            [](const ContextoVentanas& x) -> QWidget* { return new TRepCostosRedSubcForm(*x.kit); }},
        {QStringLiteral("TfrmGenerico"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmGenerico(*x.kit, x.registro); }},
        {QStringLiteral("TRepCostosRedElemForm"),
            [](const ContextoVentanas& x) -> QWidget* { return new TRepCostosRedElemForm(*x.kit); }},
        {QStringLiteral("TRepInsumosForm"),
            [](const ContextoVentanas& x) -> QWidget* { return new TRepInsumosForm(*x.kit); }},
        {QStringLiteral("TfrmExport"), [](const ContextoVentanas& x) -> QWidget* { return new TfrmExport(*x.kit); }},
        {QStringLiteral("TRepE1Form"), [](const ContextoVentanas& x) -> QWidget* { return new TRepE1Form(*x.kit); }},
    };
    return c;
}

} // namespace

VentanaSubsistema BuscarVentanaSubsistema(const QString& clase, const ContextoVentanas* contexto)
{
    // The analysis window only minimises when its user closes it.
    const CierreVentana cierre
        = clase == QLatin1String("TfrmExport") ? CierreVentana::Minimizar : CierreVentana::Liberar;
    const auto it = constructores().constFind(clase);
    if (it == constructores().constEnd())
        return VentanaSubsistema{RegistroVentanas::Fabrica(), cierre};
    const Constructor crear = *it;
    return VentanaSubsistema{
        [crear, contexto]() -> QWidget* { return contexto && contexto->kit ? crear(*contexto) : nullptr; }, cierre};
}

} // namespace peln
