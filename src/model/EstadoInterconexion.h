#pragma once
// What the interconnection computation keeps in memory from one call to the
// next: the route, counterpart and exchange lists with their E1 total, and the
// operation-and-maintenance amounts. One object owned by TDatos; the values are
// kept per scenario so that a later call never reads another scenario's lists.
// The mode-1 base of those amounts is not kept here but stored with the scenario.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <tuple>
#include <vector>

namespace peln {

struct RutaIX {
    int IdOperador = 0;
    QString IdLocalidad;
    QString IdLocalidadOrigen;
    int IdOperadorOrigen = 0;
    QString CodCentralOrigen;
    QString IdCentralOrigen;
    QString IdLocalidadDestino;
    int IdOperadorDestino = 0;
    QString CodCentralDestino;
    QString IdCentralDestino;
    double E1Activos = 0;
    double CantTrafico = 0;
    QString Servicio;
    QString TipoRuta;
    QString TipoTrafico;
    std::array<std::array<double, 4>, 12> Pico{}; // four peaks per month
    std::array<std::array<double, 2>, 12> Trafmin{}; // incoming and outgoing minutes per month
    double pendiente = 0;
    double Ap = 0;
    double Nc = 0;
    double E1 = 0;
    double A_s = 0;
    double Ncs = 0;
    double E1s = 0;
    int mesMayorPico4 = -1;
    double MayorPico4 = 0;
    int mesMayorPico2 = -1;
    double MayorPico2 = 0;
};

struct InterconexionIX {
    int IdOperador = 0; // the counterpart operator
    QString IdLocalidad;
    QString IdLocalidadOrigen;
    int IdOperadorOrigen = 0;
    QString IdCentralOrigen;
    QString IdLocalidadDestino;
    int IdOperadorDestino = 0;
    QString IdCentralDestino;
    double Ap = 0;
    double Nc = 0;
    double E1 = 0;
    double Edesborde = 0;
    double Ndesborde = 0;
};

struct CentralIX {
    QString IdCentral;
    double Ap = 0;
    double Nc = 0;
    double E1 = 0;
    long double CantModulosTroncalesBasicos = 0;
    QString idItemTRONC;
    int E1EnlacesConexion = 0;
    int E1TotalesEtapaTroncal = 0;
    QString idItemSELEC;
    QString idItemTerminalesSenalizacion;
    QString idItemControlSenalizacion;
    int CantTerminalesSenalizacion = 0;
    double E1S = 0;
};

// The four interconnection accounts, in this order.
enum class CuentaAOM { MANT_CX, NOM_ADM, NOM_OPE, MANT_GE };

struct ValoresInterconexion {
    std::vector<RutaIX> ListaRutas;
    std::vector<InterconexionIX> ListaInterconexiones;
    std::vector<CentralIX> ListaCentrales;
    double TotalE1IX = 0;

    // The four amounts of the last CalcularAOMIX, which CalcularOpexIX writes.
    std::array<double, 4> MontosAOMIX{};
};

// What the interconnection share weighs against: the E1s of the trunk stages, the yearly minutes of the
// exchanges and the four accounts' annual values, all of a run in traffic mode 1. Stored with the
// scenario (BaseAOMIX), never kept in the process: a run in another mode first makes it by a pass in mode
// 1 over the same data, then reads it.
struct BaseAOMIX {
    double SumaE1Troncal = 0;
    double MinutosAnualesCX = 0;
    std::array<double, 4> ValoresCuentasAOM{}; // in the order of CuentaAOM
    QDateTime CalculadaEn; // when the run in mode 1 stored it
};

// Values are kept per scenario (version, project, scenario).
struct ClaveIX {
    int IdVersion = 0;
    int IdProyecto = 0;
    int IdEscenario = 0;
    bool operator==(const ClaveIX& o) const
    {
        return std::tie(IdVersion, IdProyecto, IdEscenario) == std::tie(o.IdVersion, o.IdProyecto, o.IdEscenario);
    }
};

inline size_t qHash(const ClaveIX& c, size_t semilla = 0)
{
    return qHashMulti(semilla, c.IdVersion, c.IdProyecto, c.IdEscenario);
}

class EstadoInterconexion {
public:
    // The scenario's values, created empty (all zero) on first use.
    ValoresInterconexion& De(const ClaveIX& c) { return m_valores[c]; }
    bool Tiene(const ClaveIX& c) const { return m_valores.contains(c); }
    const ValoresInterconexion* Buscar(const ClaveIX& c) const
    {
        const auto it = m_valores.constFind(c);
        return it == m_valores.constEnd() ? nullptr : &*it;
    }
    void Olvidar(const ClaveIX& c) { m_valores.remove(c); }
    void Limpiar() { m_valores.clear(); }

private:
    QHash<ClaveIX, ValoresInterconexion> m_valores;
};

} // namespace peln
