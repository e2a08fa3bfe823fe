/*
 * Splits each cost row's annual cost between the basic service (SB) and the additional service
 * (SA) in four steps, each reading fields the previous one wrote. RepartirCostosConjuntos sets the
 * exclusive and joint parts. CalcularMarkup turns the joint SA share of the rows outside
 * subcomponents 50 and 51 into one ratio. CalcularCostosAnuales applies that ratio to the common
 * cost. CalcularAsignacionCOPE spreads the operating rows' annual costs over the investment rows
 * and derives unit costs from the demand; Repartir runs the four in that order. Alongside these,
 * helpers build the demand table's rows, derive and check the traffic weights, and find operating
 * costs that reach no investment row.
 */
#include "Reparto.h"

#include "data/Numeros.h"
#include "data/Regional.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>

namespace peln::distribucion {

namespace {

// Case-insensitive equality with no trimming, so "OP " does not equal "OP"; callers trim first
// where blanks may occur.
bool Igual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key for hash lookups: trimmed and case-folded, so " cx1" and "CX1" fall on one entry.
QString Clave(const QString& codigo)
{
    return codigo.trimmed().toCaseFolded();
}

// A quotient that is 0 when the divisor is 0.
double Cociente(double a, double b)
{
    // Keeps a row or demand with zero totals at a share of 0 instead of an infinite or undefined
    // value.
    return b != 0 ? a / b : 0.0;
}

// Per minute: two decimals, halves to even.
double PorMinuto(double monto, double minutos)
{
    // Example: 1000 over 3 minutes is 333.333…, times 100 gives 33333.33, which rounds to 33333,
    // so the result is 333.33. Every caller checks that minutos is non-zero before calling.
    return RoundHalfEven(monto / minutos * 100.0) / 100.0;
}

bool EsCuentaInterconexion(const QString& codigo)
{
    // The code is compared as given, so callers pass it already trimmed; only rows exclusive to SA
    // with one of these four codes get SA unit costs in CalcularAsignacionCOPE.
    for (const char* c : {"MANT_CX_IX", "MANT_GE_IX", "NOM_OPE_IX", "NOM_ADM_IX"})
        if (Igual(codigo, QLatin1String(c)))
            return true;
    return false;
}

} // namespace

bool FilaReparto::EsOperacion() const
{
    // CargarFilas gives every row of the operating hierarchy the component "OP", so this separates
    // operating from investment rows.
    return Igual(idComponente, QStringLiteral("OP"));
}

bool FilaReparto::EsInterconexion() const
{
    // Operating rows are left out even when their cost class is "50" or "51", because their
    // idSubcomponente holds that class; the match is exact after trimming, so "050" does not
    // count.
    return !EsOperacion() && (idSubcomponente.trimmed() == u"50" || idSubcomponente.trimmed() == u"51");
}

const std::vector<CampoResultado>& CamposResultado()
{
    using F = FilaReparto;
    // Built once on first call and shared afterwards; the order of the entries is the order of the
    // result columns that guardarResultados writes after the six texts and the type. Integer
    // fields are stored as whole units, real fields through Moneda.
    static const std::vector<CampoResultado> c = {
        {"CostoExclusivoSB", &F::CostoExclusivoSB, nullptr},
        {"CostoExclusivoSA", &F::CostoExclusivoSA, nullptr},
        {"CostoConjuntoSBSA", &F::CostoConjuntoSBSA, nullptr},
        {"CostoConjuntoSA", &F::CostoConjuntoSA, nullptr},
        {"CostoConjuntoSB", &F::CostoConjuntoSB, nullptr},
        {"CostoComunSBSA", &F::CostoComunSBSA, nullptr},
        {"MarkupSA", &F::MarkupSA, nullptr},
        {"RemanenteCostoComunSB", &F::RemanenteCostoComunSB, nullptr},
        {"CostoAnualSB", &F::CostoAnualSB, nullptr},
        {"CostoAnualSA", &F::CostoAnualSA, nullptr},
        {"ContribucionSBInversionTotal", nullptr, &F::ContribucionSBInversionTotal},
        {"ContribucionSBXComponente", nullptr, &F::ContribucionSBXComponente},
        {"ContribucionSAInversionTotal", nullptr, &F::ContribucionSAInversionTotal},
        {"ContribucionSAXComponente", nullptr, &F::ContribucionSAXComponente},
        {"AsignacionCOPESBXInvNoAsignada", &F::AsignacionCOPESBXInvNoAsignada, nullptr},
        {"AsignacionCOPESBXInvSiAsignada", &F::AsignacionCOPESBXInvSiAsignada, nullptr},
        {"AsignacionCOPESBTotalXElemento", &F::AsignacionCOPESBTotalXElemento, nullptr},
        {"AsignacionCOPESAXInvNoAsignada", &F::AsignacionCOPESAXInvNoAsignada, nullptr},
        {"AsignacionCOPESAXInvSiAsignada", &F::AsignacionCOPESAXInvSiAsignada, nullptr},
        {"AsignacionCOPESATotalXElemento", &F::AsignacionCOPESATotalXElemento, nullptr},
        {"CostosAnualesSB", &F::CostosAnualesSB, nullptr},
        {"CostosAnualesSA", &F::CostosAnualesSA, nullptr},
        {"CostosAnualesSBSA", &F::CostosAnualesSBSA, nullptr},
        {"CostoUDemandaSBAnualXUsuario", nullptr, &F::CostoUDemandaSBAnualXUsuario},
        {"CostoUDemandaSBXMinuto", nullptr, &F::CostoUDemandaSBXMinuto},
        {"CostoUDemandaSAAnualXUsuario", nullptr, &F::CostoUDemandaSAAnualXUsuario},
        {"CostoUDemandaSAXMinuto", nullptr, &F::CostoUDemandaSAXMinuto},
        {"CostoUDemandaSBSAAnualXUsuario", nullptr, &F::CostoUDemandaSBSAAnualXUsuario},
        {"CostoUDemandaSBSAXMinuto", nullptr, &F::CostoUDemandaSBSAXMinuto},
    };
    return c;
}

double Demanda::ParticipacionSA() const
{
    // Example: 200 SA minutes of 1000 in all gives 0.2.
    return Cociente(MinutosSA, MinutosTotal);
}

std::vector<FilaDemanda> FilasDemanda(const Demanda& d)
{
    // The Variable texts must match the ones LeerDemanda looks up, or the demand reads back as
    // zero. Users fill only the SBSA column, and the last two rows start at 0.
    std::vector<FilaDemanda> f = {
        {QStringLiteral("Usuarios"), 0, 0, double(d.Usuarios)},
        {QStringLiteral("Enlaces"), double(d.EnlacesSB), double(d.EnlacesSA), double(d.EnlacesTotal)},
        {QStringLiteral("Tráfico minutos año"), d.MinutosSB, d.MinutosSA, d.MinutosTotal},
        {QStringLiteral("Tráfico por usuario mes (minutos)"), 0, 0, 0},
        {QStringLiteral("Contribución tráfico"), 0, 0, 0},
    };
    if (d.Usuarios != 0) {
        const double u = double(d.Usuarios);
        // Monthly minutes per user: 1,200,000 minutes a year over 1000 users is 1200 a year each,
        // or 100 a month.
        f[3].SBSA = d.MinutosTotal / u / 12;
        f[3].SB = d.MinutosSB / u / 12;
        f[3].SA = d.MinutosSA / u / 12;
    }
    if (d.MinutosTotal != 0) {
        // Shares of total traffic in percent: 800 SB and 200 SA of 1000 give 80, 20 and 100.
        f[4].SBSA = d.MinutosTotal * 100 / d.MinutosTotal;
        f[4].SB = d.MinutosSB * 100 / d.MinutosTotal;
        f[4].SA = d.MinutosSA * 100 / d.MinutosTotal;
    }
    return f;
}

void CalcularPonderadores(std::vector<Ponderador>& ponderadores, const Demanda& d)
{
    const double participacion = d.ParticipacionSA();
    // Rows with an empty component keep the values read. The maximum is 1 / share, so with a share
    // of 0.2 the weight may reach 5: 5 × 200 SA minutes equals the 1000 total, leaving 0 weighted
    // basic traffic.
    for (Ponderador& p : ponderadores) {
        if (p.idComponente.isEmpty())
            continue;
        if (participacion != 0)
            p.MaximoPonderadorTrafico = 1.0 / participacion;
        // Example: a weight of 2 with 200 SA minutes gives 400 weighted SA minutes, 600 basic ones
        // and a contribution of 0.4 of 1000.
        p.TraficoServicioAdPonderado = p.PonderadorServicioAdicional * d.MinutosSA;
        p.TraficoServicioBasicoPonderado = d.MinutosTotal - p.TraficoServicioAdPonderado;
        if (d.MinutosTotal != 0)
            p.ContribucionTraficoAdPonderado = p.TraficoServicioAdPonderado / d.MinutosTotal;
    }
}

namespace {

// The first weight out of range, named with its component; `conMaximo` says whether a weight's
// maximum is known, otherwise only a negative weight is refused (and no maximum is named).
QString PrimerPonderadorFueraDeRango(
    const std::vector<Ponderador>& ponderadores, const std::function<bool(const Ponderador&)>& conMaximo)
{
    // Stops at the first failing weight in vector order; rows with an empty component are never
    // checked.
    for (const Ponderador& p : ponderadores) {
        if (p.idComponente.isEmpty())
            continue;
        const bool hayMaximo = conMaximo(p);
        const double w = p.PonderadorServicioAdicional;
        const double maximo = p.MaximoPonderadorTrafico;
        // The maximum is a quotient: a weight typed as the shown maximum must still pass.
        const double tolerancia = 1e-9 * std::max(1.0, std::abs(maximo));
        if (w < 0 && !hayMaximo)
            return QStringLiteral("El ponderador de tráfico del componente %1 no puede ser negativo.")
                .arg(p.idComponente);
        // The maximum is written with 15 significant digits, and the point is replaced by the
        // regional decimal mark.
        if (w < 0 || (hayMaximo && w > maximo + tolerancia))
            return QStringLiteral("El ponderador de tráfico del componente %1 debe estar entre 0 y %2 "
                                  "(el máximo para esta demanda).")
                .arg(p.idComponente, QString::number(maximo, 'g', 15).replace(u'.', Regional::Actual().decimal));
    }
    return {};
}

} // namespace

QString ValidarPonderadores(const std::vector<Ponderador>& ponderadores, const Demanda& d)
{
    // With no SA minutes there is no maximum at all, so only a negative weight is refused.
    const bool hayMaximo = d.ParticipacionSA() != 0;
    return PrimerPonderadorFueraDeRango(ponderadores, [hayMaximo](const Ponderador&) { return hayMaximo; });
}

QString ValidarPonderadores(const std::vector<Ponderador>& ponderadores)
{
    // A stored maximum of 0 means it was never derived, so such a weight is only checked for sign.
    return PrimerPonderadorFueraDeRango(
        ponderadores, [](const Ponderador& p) { return p.MaximoPonderadorTrafico > 0; });
}

void RepartirCostosConjuntos(
    std::vector<FilaReparto>& filas, TipoDistribucion tipo, const std::vector<Ponderador>& ponderadores)
{
    // Three cases per row: exclusive to SA (only CostoExclusivoSA is set), exclusive to SB (the
    // whole cost is exclusive SB and the joint parts are 0), or joint, where the SA part depends
    // on the distribution type.
    for (FilaReparto& f : filas) {
        if (f.ExclusivoServicioAdicional) {
            f.CostoExclusivoSA = f.CostoconIX;
            continue;
        }
        f.CostoExclusivoSA = 0;
        if (f.ExclusivoServicioBasico) {
            f.CostoExclusivoSB = f.CostoconIX;
            f.CostoConjuntoSBSA = f.CostoConjuntoSA = f.CostoConjuntoSB = 0;
            continue;
        }
        f.CostoExclusivoSB = 0;
        if (tipo == TipoDistribucion::Incremental) {
            // Example: 1000 with interconnection and 700 without give a joint SA part of 300. A
            // decrease gives 0, and the row then has no joint cost at all.
            const std::int64_t incremento = f.CostoconIX - f.CostosinIX;
            f.CostoConjuntoSA = incremento > 0 ? incremento : 0;
        } else {
            f.CostoConjuntoSA = 0;
            if (f.ConjuntoServicioAdicional) {
                // Several weights of one component: the last one counts.
                double contribucion = 0;
                for (const Ponderador& p : ponderadores)
                    if (!p.idComponente.isEmpty() && Igual(p.idComponente, f.idComponente))
                        contribucion = p.ContribucionTraficoAdPonderado;
                // Example: a cost of 1000 with a contribution of 0.4 gives a joint SA part of 400.
                // Rows not flagged as joint with SA keep 0.
                f.CostoConjuntoSA = RedondearEntero(double(f.CostoconIX) * contribucion);
            }
        }
        // A row whose SA part is 0 has no joint cost; CalcularCostosAnuales then treats its whole
        // cost as common.
        f.CostoConjuntoSBSA = f.CostoConjuntoSA != 0 ? f.CostoconIX : 0;
        f.CostoConjuntoSB = f.CostoConjuntoSBSA - f.CostoConjuntoSA;
    }
}

double CalcularMarkup(const std::vector<FilaReparto>& filas)
{
    // Example: joint rows with SA 300 of 1000 and 400 of 2000 give 700 / 3000 ≈ 0.2333.
    // Interconnection rows count in neither sum.
    double sa = 0, sbsa = 0;
    for (const FilaReparto& f : filas) {
        if (f.EsInterconexion())
            continue;
        sa += double(f.CostoConjuntoSA);
        sbsa += double(f.CostoConjuntoSBSA);
    }
    return Cociente(sa, sbsa);
}

void CalcularCostosAnuales(std::vector<FilaReparto>& filas, double markup)
{
    for (FilaReparto& f : filas) {
        // Rows exclusive to SA keep zero annual costs; their cost reaches CostosAnualesSA in
        // CalcularAsignacionCOPE through CostoExclusivoSA.
        if (f.ExclusivoServicioAdicional)
            continue;
        // The common cost is 0 for rows exclusive to SB or joint, and the whole cost for a row
        // with no SA part.
        f.CostoComunSBSA = f.CostoconIX - f.CostoExclusivoSB - f.CostoConjuntoSBSA;
        // Only wholly common rows carry the mark-up. Example: a cost of 900 at 0.2333 gives SA 210
        // (rounded), leaving SB 690 as the remnant.
        f.MarkupSA
            = f.CostoExclusivoSB == 0 && f.CostoConjuntoSA == 0 ? RedondearEntero(double(f.CostoconIX) * markup) : 0;
        f.RemanenteCostoComunSB = f.CostoComunSBSA - f.MarkupSA;
        f.CostoAnualSB = f.CostoExclusivoSB + f.CostoConjuntoSB + f.RemanenteCostoComunSB;
        f.CostoAnualSA = f.CostoConjuntoSA + f.MarkupSA;
    }
}

void CalcularAsignacionCOPE(std::vector<FilaReparto>& filas, const Demanda& d)
{
    // The sums of the allocation, over the rows outside the interconnection subcomponents.
    struct Par {
        // Running sums of the SB and SA annual costs.
        double sb = 0, sa = 0;
        void Sumar(const FilaReparto& f)
        {
            sb += double(f.CostoAnualSB);
            sa += double(f.CostoAnualSA);
        }
    };
    Par inversion, sinComponente;
    QHash<QString, Par> porComponente, porAsociado;
    // First pass: sums per component, over all investment rows, per associated component of the
    // operating rows, and for the accounts tied to "NA". Interconnection rows are left out of
    // every sum.
    for (const FilaReparto& f : filas) {
        if (f.EsInterconexion())
            continue;
        porComponente[Clave(f.idComponente)].Sumar(f);
        if (!f.EsOperacion()) {
            inversion.Sumar(f);
        } else {
            porAsociado[Clave(f.nombreComponente)].Sumar(f);
            // "NA" accounts are summed under "na" by association as well, and their total is
            // spread over all investment rows by their share of the total investment.
            if (Igual(f.nombreComponente.trimmed(), QStringLiteral("NA")))
                sinComponente.Sumar(f);
        }
    }

    const double usuarios = double(d.Usuarios);
    for (FilaReparto& f : filas) {
        // Rows exclusive to SA get their SA cost directly; CostosAnualesSBSA adds whatever
        // CostosAnualesSB the row already holds.
        if (f.ExclusivoServicioAdicional) {
            f.CostosAnualesSA = f.CostoExclusivoSA;
            // Every line exclusive to SA counts in the sum of both services.
            f.CostosAnualesSBSA = f.CostosAnualesSB + f.CostosAnualesSA;
            // Only these accounts get SA and SBSA unit costs here; the SB figures stay untouched.
            if (EsCuentaInterconexion(f.idLineaInsumo.trimmed())) {
                if (usuarios != 0) {
                    f.CostoUDemandaSAAnualXUsuario = RoundHalfEven(double(f.CostosAnualesSA) / usuarios);
                    f.CostoUDemandaSBSAAnualXUsuario = RoundHalfEven(double(f.CostosAnualesSBSA) / usuarios);
                }
                if (d.MinutosSA != 0)
                    f.CostoUDemandaSAXMinuto = PorMinuto(double(f.CostosAnualesSA), d.MinutosSA);
                if (d.MinutosTotal != 0)
                    f.CostoUDemandaSBSAXMinuto = PorMinuto(double(f.CostosAnualesSBSA), d.MinutosTotal);
            }
            continue;
        }
        // The remaining operating rows keep their annual costs; they reach investment rows only
        // through the sums.
        if (f.EsOperacion())
            continue;
        const Par c = porComponente.value(Clave(f.idComponente));
        // The operating rows associated with this investment row's component; a component with
        // none yields zero sums, so its allocation is 0.
        const Par a = porAsociado.value(Clave(f.idComponente));
        // Shares are in percent. Investment rows of subcomponents 50 and 51 are left out of the
        // sums but still get shares here.
        f.ContribucionSBInversionTotal = Cociente(100.0 * double(f.CostoAnualSB), inversion.sb);
        f.ContribucionSBXComponente = Cociente(100.0 * double(f.CostoAnualSB), c.sb);
        f.ContribucionSAInversionTotal = Cociente(100.0 * double(f.CostoAnualSA), inversion.sa);
        f.ContribucionSAXComponente = Cociente(100.0 * double(f.CostoAnualSA), c.sa);
        // Example: a row with SB 500 of a total investment SB of 5000 has a 10% share, and takes
        // 200 of 2000 "NA" SB. With a 50% share of its component's SB and 800 of associated SB, it
        // takes another 400, for CostosAnualesSB = 1100.
        f.AsignacionCOPESBXInvNoAsignada = RedondearEntero(sinComponente.sb * f.ContribucionSBInversionTotal / 100.0);
        f.AsignacionCOPESBXInvSiAsignada = RedondearEntero(a.sb * f.ContribucionSBXComponente / 100.0);
        f.AsignacionCOPESBTotalXElemento = f.AsignacionCOPESBXInvNoAsignada + f.AsignacionCOPESBXInvSiAsignada;
        f.AsignacionCOPESAXInvNoAsignada = RedondearEntero(sinComponente.sa * f.ContribucionSAInversionTotal / 100.0);
        f.AsignacionCOPESAXInvSiAsignada = RedondearEntero(a.sa * f.ContribucionSAXComponente / 100.0);
        f.AsignacionCOPESATotalXElemento = f.AsignacionCOPESAXInvNoAsignada + f.AsignacionCOPESAXInvSiAsignada;
        f.CostosAnualesSB = f.CostoAnualSB + f.AsignacionCOPESBXInvNoAsignada + f.AsignacionCOPESBXInvSiAsignada;
        f.CostosAnualesSA = f.CostoAnualSA + f.AsignacionCOPESAXInvNoAsignada + f.AsignacionCOPESAXInvSiAsignada;
    }

    // Every investment row, including those exclusive to SA, gets its SBSA total and unit costs
    // here. Each unit cost is set only when its divisor is non-zero; otherwise it keeps its
    // previous value.
    for (FilaReparto& f : filas) {
        if (f.EsOperacion())
            continue;
        f.CostosAnualesSBSA = f.CostosAnualesSB + f.CostosAnualesSA;
        if (usuarios != 0) {
            f.CostoUDemandaSBAnualXUsuario = RoundHalfEven(double(f.CostosAnualesSB) / usuarios);
            f.CostoUDemandaSAAnualXUsuario = RoundHalfEven(double(f.CostosAnualesSA) / usuarios);
            f.CostoUDemandaSBSAAnualXUsuario = RoundHalfEven(double(f.CostosAnualesSBSA) / usuarios);
        }
        if (d.MinutosSB != 0)
            f.CostoUDemandaSBXMinuto = PorMinuto(double(f.CostosAnualesSB), d.MinutosSB);
        if (d.MinutosSA != 0)
            f.CostoUDemandaSAXMinuto = PorMinuto(double(f.CostosAnualesSA), d.MinutosSA);
        if (d.MinutosTotal != 0)
            f.CostoUDemandaSBSAXMinuto = PorMinuto(double(f.CostosAnualesSBSA), d.MinutosTotal);
    }
}

double Repartir(std::vector<FilaReparto>& filas, const Demanda& d, TipoDistribucion tipo,
    const std::vector<Ponderador>& ponderadores)
{
    // The order is required: the mark-up needs every row's joint parts, the annual costs need the
    // mark-up, and the allocation needs every row's annual cost before it computes any share.
    RepartirCostosConjuntos(filas, tipo, ponderadores);
    const double markup = CalcularMarkup(filas);
    CalcularCostosAnuales(filas, markup);
    CalcularAsignacionCOPE(filas, d);
    return markup;
}

QStringList CuentasSinAsignar(const std::vector<FilaReparto>& filas)
{
    // The investment components, counting interconnection rows as well.
    QSet<QString> componentes;
    for (const FilaReparto& f : filas)
        if (!f.EsOperacion())
            componentes.insert(Clave(f.idComponente));
    QStringList r;
    for (const FilaReparto& f : filas) {
        // SA-exclusive accounts, accounts with no cost and "na" accounts are never reported; the
        // message is one per row, so a repeated account is named again.
        if (!f.EsOperacion() || f.ExclusivoServicioAdicional || f.CostoconIX == 0)
            continue;
        const QString asociado = Clave(f.nombreComponente);
        if (asociado == u"na" || componentes.contains(asociado))
            continue;
        r << QStringLiteral("Advertencia: la cuenta %1 (clase %2) está asociada al componente \"%3\", que no tiene "
                            "líneas de inversión; su costo no se asigna a ningún servicio.")
                 .arg(f.idLineaInsumo, f.idSubcomponente, f.nombreComponente);
    }
    return r;
}

std::vector<CostoSinAsignar> CostosSinAsignar(const std::vector<FilaReparto>& filas)
{
    // The sums the allocation divides by (rows outside the interconnection subcomponents).
    double inversionSB = 0, inversionSA = 0;
    // Components with rows include interconnection rows, but the sums leave them out. A component
    // whose only rows are in 50 or 51 therefore has rows yet nothing to divide by, and sinLineas
    // stays false.
    QHash<QString, std::pair<double, double>> porComponente;
    QSet<QString> conLineas;
    for (const FilaReparto& f : filas) {
        if (f.EsOperacion())
            continue;
        conLineas.insert(Clave(f.idComponente));
        if (f.EsInterconexion())
            continue;
        inversionSB += double(f.CostoAnualSB);
        inversionSA += double(f.CostoAnualSA);
        auto& c = porComponente[Clave(f.idComponente)];
        c.first += double(f.CostoAnualSB);
        c.second += double(f.CostoAnualSA);
    }
    std::vector<CostoSinAsignar> r;
    for (const FilaReparto& f : filas) {
        if (!f.EsOperacion() || f.ExclusivoServicioAdicional)
            continue;
        const QString asociado = Clave(f.nombreComponente);
        const bool general = asociado == u"na";
        const auto c = porComponente.value(asociado);
        // Each service is checked on its own. An amount is reported when the sum the allocation
        // would divide it by is zero, because Cociente then gives a share of 0. Example: SA 50 for
        // component X, whose investment rows all have SA 0, gives one entry with sa true.
        for (const bool sa : {false, true}) {
            const std::int64_t monto = sa ? f.CostoAnualSA : f.CostoAnualSB;
            if (monto == 0)
                continue;
            const double destino = general ? (sa ? inversionSA : inversionSB) : (sa ? c.second : c.first);
            if (destino != 0)
                continue;
            r.push_back({f.idLineaInsumo.trimmed(), f.idSubcomponente.trimmed(), f.nombreComponente.trimmed(), sa,
                monto, !general && !conLineas.contains(asociado)});
        }
    }
    return r;
}

} // namespace peln::distribucion
