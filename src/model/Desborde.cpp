// Overflow of the high-usage routes to the route towards the superior exchange
// (Wilkinson's equivalent random method with Riordan's variance and Rapp's
// approximation), traffic entering through tandem routes, and every route's
// final circuits and E1. Works on the scenario's InfoRUTA rows in memory.

#include "FilasTrafico.h"

#include "data/Error.h"

#include <QHash>
#include <map>

namespace peln {

namespace {

using FilaRuta = TDatos::FilaRuta;

// The nine values a route is located by (the route key without its type).
QString Extremos(const FilaRuta& r)
{
    return IndiceFilas::TextoClave({r.IdVersion, r.idProyecto, r.idEscenario, r.IdOperador, r.IdLocalidad,
        r.idOperadorOrigen, r.IdCentralOrigen, r.IdOperadorDestino, r.IdCentralDestino});
}

bool TieneSuperior(const FilaRuta& r)
{
    return !r.idCentralSuperior.isNull() && r.idCentralSuperior.toInt() > 0;
}

// Phase 1: once per exchange with high-usage routes, their overflow is offered to the
// exchange's route towards its superior.
void DesbordarAltoUso(TDatos& d, std::vector<FilaRuta>& rutas, double pTandem, double desborde)
{
    // The first high-usage row of each end-point pair, so a direct route sharing the ends keeps its traffic.
    QHash<QString, std::size_t> altoUso;
    std::map<int, std::vector<std::size_t>> porCentral; // Wilk and WilkDet, by exchange in ascending order
    std::map<int, std::vector<std::size_t>> haciaSuperior; // WilkTan, in key order
    for (std::size_t i = 0; i < rutas.size(); ++i) {
        const FilaRuta& r = rutas[i];
        if (trafico::EsTexto(r.TipoRuta, "H") && !altoUso.contains(Extremos(r)))
            altoUso.insert(Extremos(r), i);
        if (!TieneSuperior(r))
            continue;
        if (trafico::EsTexto(r.TipoRuta, "H"))
            porCentral[r.IdCentralOrigen].push_back(i);
        if (r.IdCentralDestino == r.idCentralSuperior.toInt())
            haciaSuperior[r.IdCentralOrigen].push_back(i);
    }

    for (const auto& [central, detalle] : porCentral) {
        const auto tan = haciaSuperior.find(central);
        if (tan == haciaSuperior.end()) {
            // Nowhere to carry the overflow: the routes keep their whole traffic.
            d.Advertir(QStringLiteral("La central %1 tiene rutas de alto uso pero ninguna ruta hacia su central "
                                      "superior; su desborde no se dimensiona y las rutas conservan todo su tráfico.")
                           .arg(central));
            continue;
        }
        long double M = 0, V = 0, S = 0;
        for (std::size_t i : detalle) {
            FilaRuta& h = rutas[altoUso.value(Extremos(rutas[i]))];
            const long double a = h.TrafTotal;
            const long double n = h.CantCircuitos;
            const long double m = desborde * a;
            const long double divisor = n + 1 + m - a;
            if (divisor == 0)
                throw ErrorUsuario(QStringLiteral("No se puede dimensionar el desborde de la central %1 (Escenario "
                                                  "%2): en la ruta de alto uso hacia la central %3, circuitos + 1 + "
                                                  "desborde - tráfico da cero y la varianza divide por ese valor. "
                                                  "Revise el tráfico y los circuitos de la ruta y calcule de nuevo.")
                                       .arg(central)
                                       .arg(h.idEscenario)
                                       .arg(h.IdCentralDestino));
            const long double v = m * (1 - m + a / divisor);
            h.TrafTotalAplic = static_cast<double>(a - m);
            M += m;
            V += v;
            S += a;
        }
        const long double z = M != 0 ? V / M : 0;
        const long double aEquivalente = V + 3 * z * (z - 1);
        const long double x = (M + z) != 0 ? 1 - 1 / (M + z) : 0;
        if (x == 0 || aEquivalente == 0)
            continue;
        const int nEquivalente = static_cast<int>(Ceil(static_cast<double>(aEquivalente / x - (M + 1))));
        const double perdida = static_cast<double>(S * pTandem / aEquivalente);
        const int nTotal = TDatos::NumCircuitosErlangB(perdida, static_cast<double>(aEquivalente));
        // The tandem route, when there is one, is the route towards the superior whose E1 count
        // takes the overflow circuits.
        std::size_t destino = tan->second.front();
        for (std::size_t i : tan->second)
            if (trafico::EsTexto(rutas[i].TipoRuta, "T")) {
                destino = i;
                break;
            }
        // A group larger than the total needs no extra circuits.
        rutas[destino].CantCircuitosDesborde = std::max(0, nTotal - nEquivalente);
        // Only a tandem route's E1 count takes the overflow circuits; on a direct or high-usage
        // route they are recorded but not carried, which the run log says.
        if (rutas[destino].CantCircuitosDesborde > 0 && !trafico::EsTexto(rutas[destino].TipoRuta, "T"))
            d.Advertir(QStringLiteral("La central %1 no tiene ruta tándem hacia su superior: los %2 circuitos de "
                                      "desborde de sus rutas de alto uso quedan en la ruta %3 hacia la central %4 sin "
                                      "contar en sus E1.")
                           .arg(central)
                           .arg(rutas[destino].CantCircuitosDesborde)
                           .arg(rutas[destino].TipoRuta.toString())
                           .arg(rutas[destino].IdCentralDestino));
    }
}

// Phase 2: a tandem route from an RSU or an LS takes the traffic of the tandem routes that end
// at its origin, as they stood before this phase.
void SumarEntrantes(std::vector<FilaRuta>& rutas)
{
    QHash<QString, std::vector<std::size_t>> entranPor; // tandem routes by destination operator and exchange
    std::vector<double> traficoAntes(rutas.size());
    for (std::size_t i = 0; i < rutas.size(); ++i) {
        traficoAntes[i] = rutas[i].TrafTotal;
        if (trafico::EsTexto(rutas[i].TipoRuta, "T"))
            entranPor[IndiceFilas::TextoClave({rutas[i].IdOperadorDestino, rutas[i].IdCentralDestino})].push_back(i);
    }
    for (const char* clase : {"RSU", "LS"}) {
        for (FilaRuta& r : rutas) {
            if (!trafico::EsTexto(r.TipoRuta, "T") || !trafico::EsTexto(r.ClaseCentralOrigen, clase))
                continue;
            const auto it = entranPor.constFind(IndiceFilas::TextoClave({r.idOperadorOrigen, r.IdCentralOrigen}));
            if (it == entranPor.constEnd())
                continue;
            for (std::size_t x : *it) {
                const FilaRuta& e = rutas[x];
                if (e.idOperadorOrigen == r.idOperadorOrigen && e.IdCentralOrigen == r.IdCentralOrigen
                    && e.IdOperadorDestino == r.IdOperadorDestino && e.IdCentralDestino == r.IdCentralDestino)
                    continue;
                r.TrafTotal += traficoAntes[x];
                r.TrafTotalAplic += traficoAntes[x];
                r.TrafRutasEntrantes += traficoAntes[x];
            }
        }
    }
}

// Phase 3: final circuits and E1 of every route from the traffic it carries.
void CircuitosFinales(std::vector<FilaRuta>& rutas, double pDirecta, double pTandem)
{
    for (FilaRuta& r : rutas) {
        if (trafico::EsTexto(r.TipoRuta, "D") || trafico::EsTexto(r.TipoRuta, "H")) {
            r.CantCircuitos = TDatos::NumCircuitosErlangB(pDirecta, r.TrafTotalAplic);
            r.E1ruta = trafico::E1DeCircuitos(r.CantCircuitos);
        } else if (trafico::EsTexto(r.TipoRuta, "T")) {
            const double p = trafico::EsTexto(r.ClaseCentralOrigen, "RSU") ? pDirecta : pTandem;
            r.CantCircuitos = TDatos::NumCircuitosErlangB(p, r.TrafTotalAplic);
            const int e = trafico::E1DeCircuitos(r.CantCircuitos + r.CantCircuitosDesborde);
            if (e != 0)
                r.E1ruta = e;
        }
        r.idRuta = 0;
    }
}

} // namespace

void TDatos::DimensionarDesborde(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const double pTandem = m_parametros.Real(QStringLiteral("ProbabilidadPerdidaRutaTan"), 0.01);
    const double pDirecta = m_parametros.Real(QStringLiteral("ProbabilidadPerdidaRutaDir"), 0.002);
    const double desborde = m_parametros.Real(QStringLiteral("Desborde"), 0.2);
    trafico::ActualizarInfoRUTA(*this, clave, [&](std::vector<FilaRuta>& rutas) {
        DesbordarAltoUso(*this, rutas, pTandem, desborde);
        SumarEntrantes(rutas);
        CircuitosFinales(rutas, pDirecta, pTandem);
    });
}

} // namespace peln
