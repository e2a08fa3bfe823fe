#include "VentanasSubsistemas.h"

#include "data/DBdata.h"
#include "data/Modulo.h"
#include "import/windows/TfrmImportar.h"
#include "maintenance/windows/TfrmEscenarioModulos.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmProyectos.h"

#include "reports/windows/visor/ExportarExcel.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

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

// The import window's spreadsheets open in a viewer of their own, as every export does.
QWidget* CrearTfrmImportar(const ContextoVentanas& x)
{
    auto* w = new TfrmImportar(*x.kit);
    RegistroVentanas* registro = x.registro;
    TModulo* modulo = &x.kit->modulo();
    w->Exportar = [w, registro, modulo](const importar::ExportacionCargue& e) {
        // Holds the new viewer out of sight until the registry takes it into the area.
        QWidget sosten;
        TfrmXlsViewer* visor = ExportarExcel(
            modulo->dbdata().Connection, e.tabla, e.sql, e.titulo, e.parametros, DialogosEstandar(w), &sosten);
        if (visor && registro)
            registro->NuevoVisor([visor]() -> QWidget* { return visor; });
    };
    return w;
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
        {QStringLiteral("TfrmImportar"), CrearTfrmImportar},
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
