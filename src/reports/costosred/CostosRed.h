#pragma once
// "Costo de Red" by component, by subcomponent and by element: a computed
// scenario's capital cost lines (InfoCA) and operating accounts (InfoOPEX)
// gathered at the report's grain, with their totals and shares, the base
// traffic, the subscriber count and the scenario's parameter lines. The figures
// are built here as plain rows; the report only draws them.

#include "data/Numeros.h"
#include "reports/motor/Definicion.h"
#include "reports/motor/Documento.h"
#include "reports/motor/Filas.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace peln {

class Conexion;
class TModulo;

enum class NivelCostosRed { Componentes, Subcomponentes, Elementos };

// One row of CostosRed: a capital row ("CAPEX") or an operating account ("OPEX").
struct FilaCostoRed {
    QString Grupo;
    QString IdComponente;
    QString NombreComponente;
    QString IdSubcomponente;
    QString NombreSubComponente;
    QString idLineaInsumo;
    QString NombreLineaInsumo;
    QString Codigo;
    QString Descripcion;
    std::optional<Currency> CostoTotal; // empty on operating rows
    Currency PagoAnual;
    Currency CostoPorLinea;
    // Shares 0 to 100 of the report's totals; empty when that total is 0.
    std::optional<double> PorcCostoTotal, PorcPagoAnual, PorcCostoPorLinea;
    int CantAbonados = 0;
};

// The scenario's parameter lines, read when the report is built.
struct ParametrosCostosRed {
    double WACC = 0;
    int HorizonteProyeccion = 0;
    Currency TasaCambio;
    double TarifaImpuestoRenta = 0;
    QVariant ModoTrafico; // of the run that computed the figures; null when none is recorded
    QString Servicios; // the traffic-mode line
};

struct CostosRed {
    struct Clave {
        int IdVersion = 0;
        int IdProyecto = 0;
        int IdEscenario = 0;
    };
    NivelCostosRed nivel = NivelCostosRed::Componentes;
    Clave clave;
    std::vector<FilaCostoRed> filas; // CostosRed, in the order rows were added
    std::vector<FilaCostoRed> capex; // CostosRedCapex: one capital row per component (component report)
    // Totals. The element report adds them as reals, the other two as money.
    double totalInversion = 0, totalAnualidad = 0, totalCostoPorLinea = 0;
    // The scenario's annual cost (CostoAnualEscenario), printed to the cent below the parameters.
    Currency costoAnualEscenario;
    double traficoBase = 0; // erlangs (component report)

    int cantAbonados = 0; // component report
    ParametrosCostosRed parametros;
    QString NombreEscenario, NombreProyecto;
    // Cost lines and accounts left out because a name they join to is missing.
    QStringList advertencias;

    // Slices of the pie chart: component name and investment, one per capital row.
    std::vector<std::pair<QString, double>> Porciones() const;
};

// "El Escenario " + id + " No ha sido Calculado" is the caller's (see CostoLinea.h).
CostosRed GenerarCostosRed(Conexion& con, const CostosRed::Clave& clave, NivelCostosRed nivel);

// The traffic-mode line: the mode's description, or "Modo " and the number when the
// mode is missing from ModosTrafico or has no description.
QString LineaServicios(Conexion& con, const QVariant& modoTrafico);
// What the reports say instead when no run recorded the mode of their figures.
QString LineaModoNoRegistrado();

// The traffic mode the scenario's last run computed its results in; null when no run recorded it
// (a scenario never computed, or computed before the mode was recorded).
QVariant ModoTraficoCalculado(Conexion& con, int idProyecto, int idEscenario);

// Window caption, first-activation question and the title under "Costo de Red".
QString CaptionCostosRed(NivelCostosRed nivel);
QString PreguntaCostosRed(NivelCostosRed nivel);

informe::DefinicionReporte DefinicionCostosRed(const CostosRed& datos);
informe::Documento PrepararCostosRed(const CostosRed& datos, const Regional& regional = Regional::Actual());

} // namespace peln
