#include "VentanasSubsistemas.h"

#include "maintenance/windows/InspectorParametros.h"
#include "maintenance/windows/TfrmAlgoritmos.h"
#include "maintenance/windows/TfrmEscenarioModulos.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmEspecificacionesSDH.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "maintenance/windows/TfrmVersiones.h"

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

// A parameter inspector of the current scenario.
Constructor inspector(const char* clase)
{
    return [clase](const ContextoVentanas& x) -> QWidget* {
        return new InspectorParametros(*x.kit, *BuscarInspector(QString::fromLatin1(clase)));
    };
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
        {QStringLiteral("TfrmVersiones"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmVersiones(*x.kit); }},
        {QStringLiteral("TParamCXForm"), inspector("TParamCXForm")},
        {QStringLiteral("TParamPEForm"), inspector("TParamPEForm")},
        {QStringLiteral("TParamTRForm"), inspector("TParamTRForm")},
        {QStringLiteral("TParamTXForm"), inspector("TParamTXForm")},
        {QStringLiteral("TParamCapexOpexForm"), inspector("TParamCapexOpexForm")},
        {QStringLiteral("TfrmAlgoritmos"),
            [](const ContextoVentanas& x) -> QWidget* {
                return new TfrmAlgoritmos(*x.kit, TfrmAlgoritmos::Lista::Escenario);
            }},
        {QStringLiteral("TfrmAlgoritmosOrg"),
            [](const ContextoVentanas& x) -> QWidget* {
                return new TfrmAlgoritmos(*x.kit, TfrmAlgoritmos::Lista::Default);
            }},
        {QStringLiteral("TfrmEspecificacionesSDH"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmEspecificacionesSDH(*x.kit); }},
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
