#include "VentanasSubsistemas.h"

#include "data/DBdata.h"
#include "data/Modulo.h"
#include "distribution/windows/VentanaDistribucion.h"
#include "import/windows/TfrmImportar.h"
#include "maintenance/windows/TfrmAlgoritmos.h"
#include "maintenance/windows/TfrmCatalogos.h"
#include "maintenance/windows/TfrmEscenarioModulos.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmMaestros.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "maintenance/windows/TfrmVersiones.h"
#include "maintenance/windows/VentanaParametros.h"
#include "maintenance/windows/VentanaSDH.h"
#include "reports/windows/analisis/TfrmExport.h"
#include "reports/windows/costosred/TRepCostosRed.h"
#include "reports/windows/generico/TfrmGenerico.h"
#include "reports/windows/insumos/TRepInsumos.h"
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

// A window built with the kit alone.
template <class T> Constructor soloKit()
{
    return [](const ContextoVentanas& x) -> QWidget* { return new T(*x.kit); };
}

// The distribution windows run the model through the run window and export to the viewer.
EnlacesDistribucion enlacesDistribucion(const ContextoVentanas& c)
{
    EnlacesDistribucion e;
    e.corrida = AccesoCorrida{c.registro, c.datos, c.pasos};
    e.registro = c.registro;
    return e;
}

// The import window's spreadsheets open in a viewer of their own, as every export does.
QWidget* CrearTfrmImportar(const ContextoVentanas& x)
{
    auto* w = new TfrmImportar(*x.kit);
    RegistroVentanas* registro = x.registro;
    TModulo* modulo = &x.kit->modulo();
    w->Exportar = [w, registro, modulo](const importar::ExportacionCargue& e) {
        // The export puts its one viewer into the registry's area.
        ExportarExcel(
            modulo->dbdata().Connection, e.tabla, e.sql, e.titulo, e.parametros, DialogosEstandar(w), w, registro);
    };
    return w;
}

// A parameter window of the current scenario.
Constructor parametros(const char* clase)
{
    return [clase](const ContextoVentanas& x) -> QWidget* {
        return new VentanaParametros(*x.kit, *BuscarVentanaParametros(QString::fromLatin1(clase)));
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
        {QStringLiteral("TRepCostosRedCompForm"), soloKit<TRepCostosRedCompForm>()},
        {QStringLiteral("TRepCostosRedSubcForm"), soloKit<TRepCostosRedSubcForm>()},
        {QStringLiteral("TRepCostosRedElemForm"), soloKit<TRepCostosRedElemForm>()},
        {QStringLiteral("TfrmGenerico"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmGenerico(*x.kit, x.registro); }},
        {TfrmLineasInsumos::Clase, soloKit<TfrmLineasInsumos>()},
        {TfrmCapacidadElementos::Clase, soloKit<TfrmCapacidadElementos>()},
        {TfrmProveedores::Clase, soloKit<TfrmProveedores>()},
        {TfrmLocalidades::Clase, soloKit<TfrmLocalidades>()},
        {TfrmImpuestos::Clase, soloKit<TfrmImpuestos>()},
        {TfrmRelacCamaras::Clase, soloKit<TfrmRelacCamaras>()},
        {TfrmItems::Clase, soloKit<TfrmItems>()},
        {TfrmMedidas::Clase, soloKit<TfrmMedidas>()},
        {TfrmOperadores::Clase, soloKit<TfrmOperadores>()},
        {TfrmListaPrecios::Clase, soloKit<TfrmListaPrecios>()},
        {TfrmLocalidadesAdjuntas::Clase, soloKit<TfrmLocalidadesAdjuntas>()},
        {QStringLiteral("TfrmXlsViewer"), [](const ContextoVentanas&) -> QWidget* { return new TfrmXlsViewer; }},
        {QStringLiteral("TfrmIncrementales"),
            [](const ContextoVentanas& x) -> QWidget* {
                return new TfrmIncrementales(*x.kit, enlacesDistribucion(x));
            }},
        {QStringLiteral("TfrmPonderados"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmPonderados(*x.kit, enlacesDistribucion(x)); }},
        {QStringLiteral("TfrmImportar"), CrearTfrmImportar},
        {QStringLiteral("TfrmVersiones"),
            [](const ContextoVentanas& x) -> QWidget* { return new TfrmVersiones(*x.kit); }},
        {QStringLiteral("TParamCXForm"), parametros("TParamCXForm")},
        {QStringLiteral("TParamPEForm"), parametros("TParamPEForm")},
        {QStringLiteral("TParamTRForm"), parametros("TParamTRForm")},
        {QStringLiteral("TParamTXForm"), parametros("TParamTXForm")},
        {QStringLiteral("TParamCapexOpexForm"), parametros("TParamCapexOpexForm")},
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
