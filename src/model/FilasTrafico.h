#pragma once
// Rows of InfoTR and of the route table (the route work table of the route
// dimensioning, stored as InfoRUTA) held in memory while a traffic or route step
// runs. A step reads the scenario's rows once, changes them in memory and writes
// them back in one batch inside its transaction.

#include "Datos.h"
#include "ServicioTrafico.h"
#include "data/Transaccion.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <concepts>
#include <type_traits>
#include <vector>

namespace peln {

struct TDatos::FilaInfoTR {
    int IdVersion = 0;
    int IdProyecto = 0;
    int IdEscenario = 0;
    int IdOperador = 0;
    QString IdLocalidad;
    int IdCentral = 0;
    // Copied from the exchange and the parameters; may be empty.
    QVariant ClaseCentral;
    QVariant CantAbonadosEnServicio;
    QVariant CantAbonadosRes;
    QVariant CantAbonadosComerc;
    QVariant TrafPromPorAbonado;
    QVariant TrafPromAbonRes;
    QVariant TrafPromAbonNoRes;
    QVariant TiempoLlamada;
    // Computed by the traffic step; 0 until then.
    double TrafPromHoraPico = 0;
    double BHCA = 0;
    int NumCentrMenores = 0;
    double TrafPromHoraPicoCentrMenores = 0;
    double BHCATotal = 0;
    double TrafPromHoraPicoTotal = 0;
    double TrafLocal = 0;
    double TrafSaliente = 0;
    double TrafEntrante = 0;
    double TrafEstatico = 0;
    double TrafOtrosOperadores = 0;
    double TrafDinamico = 0;
    double TrafSenalizacion = 0;
    int E1Senalizacion = 0;
    int E1Ruta = 0;
    int E1ModuloInterfaz = 0;
    int E1Totales = 0;
};

struct TDatos::FilaRuta {
    int IdVersion = 0;
    int idProyecto = 0;
    int idEscenario = 0;
    int IdOperador = 0;
    QString IdLocalidad;
    int idOperadorOrigen = 0;
    int IdCentralOrigen = 0;
    int IdOperadorDestino = 0;
    int IdCentralDestino = 0;
    QVariant Unidades;
    QVariant Vo;
    QVariant Ho;
    QVariant Vd;
    QVariant Hd;
    QVariant LongitudLineaRecta;
    QVariant LongitudEnrutamiento;
    QVariant idCentralSuperior;
    int idRuta = 0;
    QVariant TipoRuta;
    QVariant ClaseCentralOrigen;
    QVariant ClaseCentralDestino;
    double TrafRutasEntrantes = 0;
    double TrafNodoANodoSuperior = 0;
    double TrafDirecto = 0;
    double TrafAlto = 0;
    double TrafTotal = 0;
    double TrafTotalAplic = 0;
    int CantCircuitos = 0;
    int CantCircuitosDesborde = 0;
    int E1ruta = 0;
    Currency CostoPorE1PorKm;
    Currency CostoPorE1PorRuta;
    int idProveedor = 0;
    QVariant idEquipo;
    QVariant idItem;
    QVariant CantEquipos;
    QVariant CapacidadMaxE1;
    QVariant FactorUtilizacionEquipo;
    QVariant FactorInversionesAdic;
};

namespace trafico {

template <class R, class Fila>
concept FilaDe = std::same_as<std::remove_const_t<R>, Fila>;

// Every column of a row with its name, in the table's order.
template <class R, class F>
requires FilaDe<R, TDatos::FilaInfoTR>
void Campos(R& r, F&& f)
{
    f("IdVersion", r.IdVersion);
    f("IdProyecto", r.IdProyecto);
    f("IdEscenario", r.IdEscenario);
    f("IdOperador", r.IdOperador);
    f("IdLocalidad", r.IdLocalidad);
    f("IdCentral", r.IdCentral);
    f("ClaseCentral", r.ClaseCentral);
    f("CantAbonadosEnServicio", r.CantAbonadosEnServicio);
    f("CantAbonadosRes", r.CantAbonadosRes);
    f("CantAbonadosComerc", r.CantAbonadosComerc);
    f("TrafPromPorAbonado", r.TrafPromPorAbonado);
    f("TrafPromAbonRes", r.TrafPromAbonRes);
    f("TrafPromAbonNoRes", r.TrafPromAbonNoRes);
    f("TiempoLlamada", r.TiempoLlamada);
    f("TrafPromHoraPico", r.TrafPromHoraPico);
    f("BHCA", r.BHCA);
    f("NumCentrMenores", r.NumCentrMenores);
    f("TrafPromHoraPicoCentrMenores", r.TrafPromHoraPicoCentrMenores);
    f("BHCATotal", r.BHCATotal);
    f("TrafPromHoraPicoTotal", r.TrafPromHoraPicoTotal);
    f("TrafLocal", r.TrafLocal);
    f("TrafSaliente", r.TrafSaliente);
    f("TrafEntrante", r.TrafEntrante);
    f("TrafEstatico", r.TrafEstatico);
    f("TrafOtrosOperadores", r.TrafOtrosOperadores);
    f("TrafDinamico", r.TrafDinamico);
    f("TrafSenalizacion", r.TrafSenalizacion);
    f("E1Senalizacion", r.E1Senalizacion);
    f("E1Ruta", r.E1Ruta);
    f("E1ModuloInterfaz", r.E1ModuloInterfaz);
    f("E1Totales", r.E1Totales);
}

template <class R, class F>
requires FilaDe<R, TDatos::FilaRuta>
void Campos(R& r, F&& f)
{
    f("IdVersion", r.IdVersion);
    f("idProyecto", r.idProyecto);
    f("idEscenario", r.idEscenario);
    f("IdOperador", r.IdOperador);
    f("IdLocalidad", r.IdLocalidad);
    f("idOperadorOrigen", r.idOperadorOrigen);
    f("IdCentralOrigen", r.IdCentralOrigen);
    f("IdOperadorDestino", r.IdOperadorDestino);
    f("IdCentralDestino", r.IdCentralDestino);
    f("Unidades", r.Unidades);
    f("Vo", r.Vo);
    f("Ho", r.Ho);
    f("Vd", r.Vd);
    f("Hd", r.Hd);
    f("LongitudLineaRecta", r.LongitudLineaRecta);
    f("LongitudEnrutamiento", r.LongitudEnrutamiento);
    f("idCentralSuperior", r.idCentralSuperior);
    f("idRuta", r.idRuta);
    f("TipoRuta", r.TipoRuta);
    f("ClaseCentralOrigen", r.ClaseCentralOrigen);
    f("ClaseCentralDestino", r.ClaseCentralDestino);
    f("TrafRutasEntrantes", r.TrafRutasEntrantes);
    f("TrafNodoANodoSuperior", r.TrafNodoANodoSuperior);
    f("TrafDirecto", r.TrafDirecto);
    f("TrafAlto", r.TrafAlto);
    f("TrafTotal", r.TrafTotal);
    f("TrafTotalAplic", r.TrafTotalAplic);
    f("CantCircuitos", r.CantCircuitos);
    f("CantCircuitosDesborde", r.CantCircuitosDesborde);
    f("E1ruta", r.E1ruta);
    f("CostoPorE1PorKm", r.CostoPorE1PorKm);
    f("CostoPorE1PorRuta", r.CostoPorE1PorRuta);
    f("idProveedor", r.idProveedor);
    f("idEquipo", r.idEquipo);
    f("idItem", r.idItem);
    f("CantEquipos", r.CantEquipos);
    f("CapacidadMaxE1", r.CapacidadMaxE1);
    f("FactorUtilizacionEquipo", r.FactorUtilizacionEquipo);
    f("FactorInversionesAdic", r.FactorInversionesAdic);
}

// The scenario filter every statement of these steps uses, and its values.
inline QString FiltroEscenario(const QString& alias = QString())
{
    const QString a = alias.isEmpty() ? QString() : alias + QStringLiteral(".");
    return QStringLiteral("%1IdVersion = :v AND %1IdProyecto = :p AND %1IdEscenario = :e").arg(a);
}

inline ParametrosSql ValoresEscenario(const ClaveEscenario& c)
{
    return {
        {QStringLiteral("v"), c.IdVersion}, {QStringLiteral("p"), c.IdProyecto}, {QStringLiteral("e"), c.IdEscenario}};
}

// The basic-service rows of Trafico: "TPBCL", empty or null, compared trimmed and without regard to
// case. The one rule of every step that reads the traffic matrix.
inline QString FiltroServicioBasico()
{
    return servicio::SqlEsBasico();
}

// Key of one exchange of the scenario: operator, locality (without regard to case) and exchange.
inline QString ClaveCentral(int idOperador, const QString& idLocalidad, int idCentral)
{
    return IndiceFilas::TextoClave({idOperador, idLocalidad, idCentral});
}

inline bool EsTexto(const QVariant& v, const char* texto)
{
    return !v.isNull() && v.toString().compare(QLatin1String(texto), Qt::CaseInsensitive) == 0;
}

// E1 for a number of circuits: 30 circuits an E1, rounded up.
inline int E1DeCircuitos(int circuitos)
{
    return circuitos > 0 ? (circuitos + 29) / 30 : -((-circuitos) / 30);
}

// The scenario's rows of InfoTR in key order, and their batched rewrite.
std::vector<TDatos::FilaInfoTR> LeerInfoTR(TDatos& d, const ClaveEscenario& c);
void EscribirInfoTR(TDatos& d, const ClaveEscenario& c, const std::vector<TDatos::FilaInfoTR>& filas);
// The scenario's routes of InfoRUTA in the "ruta" key order, and their batched rewrite.
std::vector<TDatos::FilaRuta> LeerInfoRUTA(TDatos& d, const ClaveEscenario& c);
void EscribirInfoRUTA(TDatos& d, const ClaveEscenario& c, const std::vector<TDatos::FilaRuta>& filas);

// Reads the scenario's rows, lets `cambiar` change them in memory and writes them back, all or nothing.
template <class F> void ActualizarInfoTR(TDatos& d, const ClaveEscenario& c, F&& cambiar)
{
    Transaccion tx(d.Connection());
    std::vector<TDatos::FilaInfoTR> filas = LeerInfoTR(d, c);
    cambiar(filas);
    EscribirInfoTR(d, c, filas);
    tx.Commit();
}

template <class F> void ActualizarInfoRUTA(TDatos& d, const ClaveEscenario& c, F&& cambiar)
{
    Transaccion tx(d.Connection());
    std::vector<TDatos::FilaRuta> filas = LeerInfoRUTA(d, c);
    cambiar(filas);
    EscribirInfoRUTA(d, c, filas);
    tx.Commit();
}

} // namespace trafico
} // namespace peln
