#pragma once
// The split of the scenario's annual costs between the basic service (SB) and the
// additional, interconnection service (SA): exclusive, joint and common parts, the
// mark-up, the annual cost per service of each line, the allocation of the operating
// accounts to the investment lines and the unit costs. Pure arithmetic on rows held in
// memory; the service fills them from the database and stores what comes out.
//
//   std::vector<FilaReparto> filas = ...;   // investment rows first, then the operating rows
//   const double markup = Repartir(filas, demanda, TipoDistribucion::Incremental);

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace peln::distribucion {

enum class TipoDistribucion { Incremental = 1, Ponderada = 2 };

// One cost line of the split. An investment row carries its component, subcomponent
// and input line; an operating row carries "OP", its associated component, its cost
// class (and name) and its account (and name) in the same six texts.
struct FilaReparto {
    QString idComponente; // "OP" for an operating row
    QString nombreComponente; // operating row: idComponenteAsociado
    QString idSubcomponente; // operating row: ClaseCosto
    QString nombreSubcomponente; // operating row: DescripcionClase
    QString idLineaInsumo; // operating row: Codigo
    QString nombreLineaInsumo; // operating row: Descripcion

    std::int64_t CostoconIX = 0;
    std::int64_t CostosinIX = 0;
    bool ExclusivoServicioBasico = false;
    bool ConjuntoServicioAdicional = false;
    bool ExclusivoServicioAdicional = false;

    std::int64_t CostoExclusivoSB = 0;
    std::int64_t CostoExclusivoSA = 0;
    std::int64_t CostoConjuntoSBSA = 0;
    std::int64_t CostoConjuntoSA = 0;
    std::int64_t CostoConjuntoSB = 0;
    std::int64_t CostoComunSBSA = 0;
    std::int64_t MarkupSA = 0;
    std::int64_t RemanenteCostoComunSB = 0;
    std::int64_t CostoAnualSB = 0;
    std::int64_t CostoAnualSA = 0;
    double ContribucionSBInversionTotal = 0;
    double ContribucionSBXComponente = 0;
    double ContribucionSAInversionTotal = 0;
    double ContribucionSAXComponente = 0;
    std::int64_t AsignacionCOPESBXInvNoAsignada = 0;
    std::int64_t AsignacionCOPESBXInvSiAsignada = 0;
    std::int64_t AsignacionCOPESBTotalXElemento = 0;
    std::int64_t AsignacionCOPESAXInvNoAsignada = 0;
    std::int64_t AsignacionCOPESAXInvSiAsignada = 0;
    std::int64_t AsignacionCOPESATotalXElemento = 0;
    std::int64_t CostosAnualesSB = 0;
    std::int64_t CostosAnualesSA = 0;
    std::int64_t CostosAnualesSBSA = 0;
    double CostoUDemandaSBAnualXUsuario = 0;
    double CostoUDemandaSBXMinuto = 0;
    double CostoUDemandaSAAnualXUsuario = 0;
    double CostoUDemandaSAXMinuto = 0;
    double CostoUDemandaSBSAAnualXUsuario = 0;
    double CostoUDemandaSBSAXMinuto = 0;

    bool EsOperacion() const;
    // Of the interconnection subcomponents "50" and "51" (investment rows only).
    bool EsInterconexion() const;
};

// One of the 29 result fields, in the order of the result tables: exactly one of the two
// members is set.
struct CampoResultado {
    const char* nombre;
    std::int64_t FilaReparto::*entero;
    double FilaReparto::*real;

    double Valor(const FilaReparto& f) const { return entero ? double(f.*entero) : f.*real; }
};
const std::vector<CampoResultado>& CamposResultado();

// The scenario's demand as the two runs leave it.
struct Demanda {
    std::int64_t Usuarios = 0;
    std::int64_t EnlacesSB = 0;
    std::int64_t EnlacesSA = 0;
    std::int64_t EnlacesTotal = 0;
    double MinutosSB = 0;
    double MinutosSA = 0;
    double MinutosTotal = 0;

    // SA minutes / total minutes; 0 without minutes.
    double ParticipacionSA() const;
};

// One row of InfoCXDistr as the demand fills it.
struct FilaDemanda {
    QString Variable;
    double SB = 0;
    double SA = 0;
    double SBSA = 0;
};
// The five rows, in their order; a figure whose divisor is 0 stays 0.
std::vector<FilaDemanda> FilasDemanda(const Demanda& d);

// One traffic weight of a component (weighted distribution).
struct Ponderador {
    QString idComponente;
    QString nombreComponente;
    double MaximoPonderadorTrafico = 0;
    double PonderadorServicioAdicional = 0;
    double TraficoServicioBasicoPonderado = 0;
    double TraficoServicioAdPonderado = 0;
    double ContribucionTraficoAdPonderado = 0;
};

// The four derived values of each weight; a zero share or zero minutes keep the values read.
void CalcularPonderadores(std::vector<Ponderador>& ponderadores, const Demanda& d);
// The first weight below 0 or above its maximum, as a message naming the component; empty
// when every weight is valid.
QString ValidarPonderadores(const std::vector<Ponderador>& ponderadores, const Demanda& d);
// The same check before the runs, against the maximum each weight holds from the last run
// (none while that maximum is 0).
QString ValidarPonderadores(const std::vector<Ponderador>& ponderadores);

// The steps of the split, in the order they run.
void RepartirCostosConjuntos(
    std::vector<FilaReparto>& filas, TipoDistribucion tipo, const std::vector<Ponderador>& ponderadores = {});
double CalcularMarkup(const std::vector<FilaReparto>& filas);
void CalcularCostosAnuales(std::vector<FilaReparto>& filas, double markup);
void CalcularAsignacionCOPE(std::vector<FilaReparto>& filas, const Demanda& d);

// The whole split; returns the mark-up.
double Repartir(std::vector<FilaReparto>& filas, const Demanda& d, TipoDistribucion tipo,
    const std::vector<Ponderador>& ponderadores = {});

// Operating accounts whose cost reaches no investment row: their associated component is
// neither "NA" nor the component of any investment row. One line per account.
QStringList CuentasSinAsignar(const std::vector<FilaReparto>& filas);

// An annual cost of one service that an operating account holds and the allocation gives to
// no line.
struct CostoSinAsignar {
    QString codigo; // the account
    QString clase;
    QString componente; // its associated component ("NA": none)
    bool servicioAdicional = false; // false: the basic service
    std::int64_t monto = 0;
    bool sinLineas = false; // the component has no investment row at all
};
// After the split: every account whose SB (or SA) annual cost goes to no line, because no
// investment row of its component (of any component, for "NA") carries an annual cost of
// that service. One entry per account and service, in the rows' order.
std::vector<CostoSinAsignar> CostosSinAsignar(const std::vector<FilaReparto>& filas);

} // namespace peln::distribucion
