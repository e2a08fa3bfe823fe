#pragma once
// "Informe de Insumos" and "Informe de E1s": the scenario's priced items grouped by
// component, subcomponent and input line, optionally for one central, ring and route;
// and the E1 each pair of centrals needs for one service at a chosen loss probability.
// The figures are built here as plain rows; the reports only draw them.

#include "data/Numeros.h"
#include "reports/listas/ReportesLista.h"
#include "reports/motor/Definicion.h"
#include "reports/motor/Documento.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace peln {

class Conexion;

// ---- Supplies

// The three optional filters; 0 means no filter.
struct FiltrosInsumos {
    int central = 0, anillo = 0, ruta = 0;

    // The integer part of the number in each text; a text without digits is no filter.
    static FiltrosInsumos Leer(const QString& central, const QString& anillo, const QString& ruta);
    // "Central n - Anillo n - Ruta n", each part only for a filter in force.
    QString Condiciones() const;
};

// The integer part of the number a typed text holds ("R-7" is -7, "3.9" is 3, "" is 0).
int FiltroDeTexto(const QString& texto);

struct FilaInsumo {
    QString IdComponente, NombreComponente;
    QString IdSubComponente, NombreSubcomponente;
    QString IdLineaInsumo, NombreLineaInsumo;
    QString IdItem, Nombre, Unidad;
    QVariant IdCentral, Capacidad, FactorUtilizacion;
    double Cantidad = 0;
    double CostoTotal = 0;
};

struct InformeInsumos {
    ClaveEscenarioInforme clave;
    FiltrosInsumos filtros;
    QString NombreEscenario, NombreProyecto, NombreVersion;
    // "Modo de Tráfico: " and the traffic mode the items were computed in; when no run recorded it,
    // LineaModoNoRegistrado().
    QString LineaModo;
    // The scenario's annual cost (CostoAnualEscenario), whatever the filters.
    Currency CostoAnual;
    // By component, subcomponent, input line and item.
    std::vector<FilaInsumo> filas;
    double Total() const;
};

InformeInsumos GenerarInsumos(Conexion& con, const ClaveEscenarioInforme& clave, const FiltrosInsumos& filtros);
informe::DefinicionReporte DefinicionInsumos(const InformeInsumos& datos);
informe::Documento PrepararInsumos(const InformeInsumos& datos, const Regional& regional = Regional::Actual());

// ---- E1

// The services of the list, in its order: code 1 "TPBCL", 2 "Interconexión", 3 "ISP".
QStringList ServiciosE1();
// The service text stored in Trafico for a list code: 1 "TPBCL", 2 "IX", 3 "ISP", any other "TPBCL".
QString TextoServicio(int codigo);

// The traffic counted under a traffic mode (1 base, 2 base + ix, 3 base + isp, 4 all three,
// 5 ix, 6 isp, 7 ix + isp; any other the base). Nulls count as 0.
double TraficoAplicado(int modo, const QVariant& base, const QVariant& ix, const QVariant& isp);

// E1 needed for A erlangs at loss probability P: the Erlang B circuits divided by 30, rounded up.
int E1Necesarios(double P, double A);

// Refuses a probability outside [0, 1] with the error the user sees.
void ValidarProbabilidad(double P);
// The probability typed with the regional decimal separator (or "."); empty is 0. A text
// that is not a number, or one outside [0, 1], is refused as ValidarProbabilidad does.
double LeerProbabilidad(const QString& texto, const Regional& regional = Regional::Actual());
QString TextoProbabilidad(double P, const Regional& regional = Regional::Actual());

// The traffic modes of the look-up, in their order: the code and "n - description".
std::vector<std::pair<int, QString>> ModosTraficoLista(Conexion& con);
// The scenario's own loss probability for direct routes (null when it has none).
QVariant ProbabilidadPropuesta(Conexion& con, const ClaveEscenarioInforme& clave);

struct FilaE1 {
    QString NombreOpOrig, CentralOrigen, NombreOpDest, CentralDestino;
    int IdCentralOrigen = 0, IdCentralDestino = 0;
    QVariant CantTrafico, CantTraficoIX, CantTraficoISP;
    int E1 = 0, E1ix = 0, E1isp = 0;
    double CantTraficoAplic = 0;
    int E1Aplic = 0;
};

struct InformeE1 {
    ClaveEscenarioInforme clave;
    int servicio = 1; // list code
    int modoTrafico = 1;
    double probabilidad = 0;
    QString NombreEscenario, NombreProyecto, NombreVersion;
    QString LineaServicio; // the service, or for "TPBCL" the traffic mode computed
    std::vector<FilaE1> filas;
};

// Throws ErrorUsuario for a probability outside [0, 1] before reading anything.
InformeE1 CalcularE1(
    Conexion& con, const ClaveEscenarioInforme& clave, int servicio, int modoTrafico, double probabilidad);
// "Probabilidad de Pérdida = " and P as %6.4f.
QString LineaProbabilidad(double P, const Regional& regional = Regional::Actual());
informe::DefinicionReporte DefinicionE1(const InformeE1& datos);
informe::Documento PrepararE1(const InformeE1& datos, const Regional& regional = Regional::Actual());

} // namespace peln
