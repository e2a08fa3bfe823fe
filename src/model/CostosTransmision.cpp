// The transmission cost lines (component "03"): canalization and cable by
// distance from EspecTX, the signalling links with their cable, the equipment
// of the SDH rings or of the PDH routes, and the synchronisation equipment.

#include "Datos.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Coordenadas.h"
#include "data/Dialecto.h"
#include "data/Error.h"

#include <QHash>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

namespace peln {

namespace {

// The component code of every cost line these costings write; Items also reads the cable and
// installation items from its EspecTX lines.
const QString k03 = QStringLiteral("03");

// One EspecTX line: the supply item, priced at its scale and measured by cantidad, distance and
// porcentaje, and the installation item, measured by distance alone; a null Escala reads as 1.
struct FilaEspecTX {
    QString subcomponente;
    QString insumo;
    QString instalacion;
    double escala = 1;
    double cantidad = 0;
    double porcentaje = 0;
};

// One catalogue row of EspecSDH or EspecPDH; cantidad and capacidadMax are rounded to whole
// numbers when read, and the catalogue percentage is divided by 100.
struct Equipo {
    QString idItem;
    QString idEquipo;
    int cantidad = 0;
    int capacidadMax = 0;
    double factorAdic = 0; // fraction
};

// Null and blank values both come out empty, so the isEmpty checks below treat them alike.
QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The prices, catalogue lines and cost lines of one costing call: each item priced once,
// the lines written together at the end.
class CosteoTX {
public:
    CosteoTX(TDatos& d, int idVersion, const QString& idLocalidad)
        : m_d(d)
        , m_version(idVersion)
        , m_localidad(idLocalidad)
    {
    }

    // Returns zero for an empty item. Two caches keep PrecioDeItem to one call per item and scale:
    // first the exact text with the scale's bit pattern, then the text folded to lower case with
    // the scale printed. Example: Precio("Cab") then Precio("CAB") misses the exact cache both
    // times, but the second call finds the folded key.
    Currency Precio(const QString& item, double escala = 1)
    {
        if (item.isEmpty())
            return {};
        // An item as written and its scale find their price without folding case or printing the scale.
        const std::pair<QString, quint64> exacta(item, std::bit_cast<quint64>(escala));
        if (const auto it = m_preciosExactos.constFind(exacta); it != m_preciosExactos.constEnd())
            return *it;
        // Seventeen significant digits keep distinct scales apart, and the 0x1f separator keeps
        // the item text and the scale from running together.
        const QString k = item.toLower() + QChar(0x1f) + QString::number(escala, 'g', 17);
        auto it = m_precios.constFind(k);
        if (it == m_precios.constEnd())
            it = m_precios.insert(k, m_d.PrecioDeItem(m_version, item, m_localidad, escala));
        // The exact pair is recorded after either lookup, so the next identical call skips the
        // folding and the printing.
        m_preciosExactos.insert(exacta, *it);
        return *it;
    }

    // The EspecTX lines of a component; without a key, in the order of their columns.
    const std::vector<FilaEspecTX>& Espec(const QString& componente)
    {
        // Every line of a costing asks for the same component.
        if (m_ultimaEspec && componente == m_ultimoComponente)
            return *m_ultimaEspec;
        // The cache is keyed by the lower-cased component, so different spellings share one
        // catalogue read.
        const QString k = componente.toLower();
        auto it = m_espec.find(k);
        if (it == m_espec.end()) {
            std::vector<FilaEspecTX> filas;
            // Lines without a subcomponent are dropped, and the ORDER BY over every column, with
            // nulls coalesced, gives the same line order on each run.
            for (const auto& r : m_d.CargarCatalogo(
                     QStringLiteral(
                         "SELECT idSubcomponente, idItemInsumo, idItemInstalacion, Escala, Cantidad, Porcentaje "
                         "FROM EspecTX WHERE idComponente = :c AND idSubcomponente IS NOT NULL "
                         "ORDER BY idSubcomponente, COALESCE(idItemInsumo, ''), COALESCE(idItemInstalacion, ''), "
                         "COALESCE(Escala, 1), COALESCE(Cantidad, 0), COALESCE(Porcentaje, 0)"),
                     {{QStringLiteral("c"), componente}}))
                filas.push_back({texto(r[0]), texto(r[1]), texto(r[2]), r[3].isNull() ? 1.0 : r[3].toDouble(),
                    NuloACero(r[4]), NuloACero(r[5])});
            it = m_espec.emplace(k, std::move(filas)).first;
        }
        m_ultimoComponente = componente;
        // A pointer into the std::map stays valid as later components are inserted, because map
        // nodes do not move.
        m_ultimaEspec = &it->second;
        return it->second;
    }

    // The cable and installation items of the first EspecTX line of "03" and a subcomponent.
    std::pair<QString, QString> Items(const QString& subcomponente)
    {
        // Matches the subcomponent without regard to case; with no match both items are empty, and
        // the callers then write no cable or installation line.
        for (const FilaEspecTX& f : Espec(k03))
            if (f.subcomponente.compare(subcomponente, Qt::CaseInsensitive) == 0)
                return {f.insumo, f.instalacion};
        return {};
    }

    // CostearEspecTX: the lines of every EspecTX line of the component and subcomponent; the
    // total is factor x installation price, which the costs per E1 and kilometre use.
    Currency EspecTX(
        const QString& componente, const QString& subcomponente, int anillo, int ruta, double factor, double distancia)
    {
        Currency total;
        // The distance is capped by LimitarDistancia, then passed through Currency so it carries
        // Currency's decimals, as the line quantities do.
        const double d = Currency::FromDouble(m_d.LimitarDistancia(distancia)).toDouble();
        bool hayFila = false;
        for (const FilaEspecTX& f : Espec(componente)) {
            if (f.subcomponente.compare(subcomponente, Qt::CaseInsensitive) != 0)
                continue;
            hayFila = true;
            if (!f.insumo.isEmpty()) {
                const Currency p = Precio(f.insumo, f.escala);
                // The supply quantity is cantidad × distance × porcentaje / 100, priced at its
                // scale and weighted by factor: cantidad 2, d 3.5 and porcentaje 50 give q 3.5,
                // and with price 10 and factor 0.8 the line costs 28.
                const double q = f.cantidad * d * f.porcentaje / 100.0;
                Agregar(componente, subcomponente, anillo, ruta, f.insumo, q, p,
                    Currency::FromDouble(factor * p.toDouble() * q), factor);
            }
            Currency r;
            if (!f.instalacion.isEmpty()) {
                r = Precio(f.instalacion);
                // The installation line is measured by distance alone and carries no factor.
                Agregar(componente, subcomponente, anillo, ruta, f.instalacion, d, r, r * d);
            }
            // Only installation prices go into the returned total, once per matching line and not
            // multiplied by distance; a line without installation adds zero.
            total += r * factor;
        }
        // A zero or negative distance stays silent even when EspecTX has no matching line.
        if (!hayFila && d > 0)
            m_d.Advertir(QStringLiteral("EspecTX no tiene filas del componente %1 y subcomponente %2: esa canalización "
                                        "queda sin costo.")
                             .arg(componente, subcomponente));
        return total;
    }

    // Ring and route are variants so callers can leave either null; idCentral is always 0 here,
    // and the factor stays null unless given.
    void Agregar(const QString& componente, const QString& subcomponente, const QVariant& anillo, const QVariant& ruta,
        const QString& item, double cantidad, Currency unitario, Currency totalLinea,
        const QVariant& factor = QVariant())
    {
        LineaCosto l;
        l.idComponente = componente;
        l.idSubcomponente = subcomponente;
        l.idCentral = 0;
        l.idAnillo = anillo;
        l.idRuta = ruta;
        l.idItem = item;
        l.Cantidad = cantidad;
        l.CostoUnit = unitario;
        l.CostoTotal = totalLinea;
        l.FactorUtilizacion = factor;
        m_lineas.push_back(std::move(l));
        // Written as they pile up, in the same order, so memory follows the batch, not the network.
        if (m_lineas.size() >= 50000)
            Escribir();
    }

    // Nothing writes the pending lines when a CosteoTX is destroyed, so each costing ends with
    // Escribir or Entregar.
    void Escribir()
    {
        m_d.AgregarINSUMOS(m_lineas);
        m_lineas.clear();
    }

    // Hands the lines not yet written to the caller, in their order, instead of writing them.
    void Entregar(std::vector<LineaCosto>& destino)
    {
        // Appends to what destino already holds; destino is not cleared first.
        destino.insert(
            destino.end(), std::make_move_iterator(m_lineas.begin()), std::make_move_iterator(m_lineas.end()));
        m_lineas.clear();
    }

private:
    TDatos& m_d;
    int m_version;
    QString m_localidad;
    // Prices by the folded text key, shared by every spelling of an item.
    QHash<QString, Currency> m_precios;
    // Prices by the item as written and the raw bits of its scale.
    QHash<std::pair<QString, quint64>, Currency> m_preciosExactos;
    // EspecTX lines by lower-cased component.
    std::map<QString, std::vector<FilaEspecTX>> m_espec;
    QString m_ultimoComponente;
    // Points into m_espec at the lines of m_ultimoComponente; it is null until the first Espec
    // call.
    const std::vector<FilaEspecTX>* m_ultimaEspec = nullptr;
    std::vector<LineaCosto> m_lineas;
};

// A percentage parameter as a factor; empty reads as 1.
double factorParametro(const ParametrosEscenario& par, const char* columna)
{
    // A stored 80 gives 0.8; a stored 0 gives 0, which the callers check before dividing by the
    // cable factor.
    const QString c = QString::fromUtf8(columna);
    return par.EsNulo(c) ? 1.0 : par.Real(c) / 100.0;
}

// Chooses between the ring costing and the route costing, and decides whether synchronisation is
// costed at all.
bool esSDH(const ParametrosEscenario& par)
{
    const QString t = par.Texto(QStringLiteral("TipoTecnologiaTX"));
    // Empty reads as "SDH"; the comparison is exact, so "sdh" costs routes.
    return t.isEmpty() || t == QStringLiteral("SDH");
}

// The equipment of a supplier for a need of E1s: the least capacity not below it, the
// first of equal capacities by equipment, item and the other columns read.
class CatalogoEquipos {
public:
    // Rows lacking a supplier or a capacity are dropped; the sort by supplier and then capacity,
    // with nulls coalesced in every tie column, is what lets Buscar take the first fit.
    CatalogoEquipos(TDatos& d, const char* tabla)
    {
        const FilasMemoria f = d.CargarFilas(
            QStringLiteral("SELECT idProveedor, Capacidad, idItem, idEquipo, Cantidad, CapacidadMax, "
                           "FactorInversionesAdic FROM %1 WHERE idProveedor IS NOT NULL AND Capacidad IS NOT NULL "
                           "ORDER BY idProveedor, Capacidad, COALESCE(idEquipo, ''), COALESCE(idItem, ''), "
                           "COALESCE(CapacidadMax, 0), COALESCE(Cantidad, 0), COALESCE(FactorInversionesAdic, 0)")
                .arg(Identificador(QString::fromUtf8(tabla))));
        for (const auto& r : f)
            m_filas.push_back({r[0].toInt(), r[1].toDouble(),
                {texto(r[2]), texto(r[3]), static_cast<int>(RedondearEntero(NuloACero(r[4]))),
                    static_cast<int>(RedondearEntero(NuloACero(r[5]))), NuloACero(r[6]) / 100.0}});
    }

    // A linear scan: within a supplier the capacities ascend, so the first row at or above the
    // need is the least sufficient. Example: capacities 16, 63 and 252 with a need of 40 give the
    // 63 row; a need above 252 gives nullopt.
    std::optional<Equipo> Buscar(int proveedor, double e1) const
    {
        for (const Fila& f : m_filas)
            if (f.proveedor == proveedor && f.capacidad >= e1)
                return f.equipo;
        return std::nullopt;
    }

private:
    struct Fila {
        int proveedor;
        double capacidad;
        Equipo equipo;
    };
    std::vector<Fila> m_filas;
};

// Price per E1 of the equipment, loaded by its use and the additional investment.
Currency costoPorE1(Currency precio, int capacidad, double uso, double adic)
{
    // The price is spread over the capacity (or kept whole when the capacity is 0), divided by the
    // use and raised by the additional factor. With use = E1s / capacity the capacity cancels:
    // price 1000, capacity 63, 40 E1s and adic 0.1 give 1000 / 40 × 1.1 = 27.5.
    const Currency porE1 = capacidad != 0 ? precio / static_cast<double>(capacidad) : precio;
    return Currency::FromDouble(porE1.toDouble() / uso * (1.0 + adic));
}

// Cable and its installation over a routed length; the cable cost per kilometre k and the
// capped length d, for the costs per E1.
struct Tendido {
    Currency k;
    double d = 0;
};

// Writes the cable and installation lines of subcomponent 23 for one length. The multiplicador
// scales both quantities and totals, and u divides only the cable. The returned k is per kilometre
// and unscaled: cable price 5, u 0.8 and installation 2 give k 8.25.
Tendido tender(TDatos& datos, CosteoTX& costeo, const QVariant& anillo, const QVariant& ruta, double largo,
    double multiplicador, double u)
{
    const auto [cable, instalacion] = costeo.Items(QStringLiteral("23"));
    Tendido t;
    // The capped length is kept for the per-route and per-segment costs, which multiply the
    // per-kilometre cost by it.
    t.d = datos.LimitarDistancia(largo);
    Currency pc, pi;
    if (!cable.isEmpty()) {
        pc = costeo.Precio(cable);
        costeo.Agregar(k03, QStringLiteral("23"), anillo, ruta, cable, multiplicador * t.d, pc,
            u != 0.0 ? Currency::FromDouble(t.d * pc.toDouble() * multiplicador / u) : Currency(), u);
    }
    if (!instalacion.isEmpty()) {
        pi = costeo.Precio(instalacion);
        costeo.Agregar(k03, QStringLiteral("23"), anillo, ruta, instalacion, multiplicador * t.d, pi,
            Currency::FromDouble(multiplicador * pi.toDouble() * t.d));
    }
    // With a factor of 0 the cable costs nothing, as its line does.
    if (u != 0.0)
        t.k = Currency::FromDouble(pc.toDouble() / u) + pi;
    return t;
}

Currency porE1PorKm(Currency k, Currency canalizacion, int capacidad, double uso)
{
    // Computes (cable per km + canalization) / (capacity × use). With use = E1s / capacity, this
    // is per E1 of the ring or route: k 8.25 and canalization 1.75 over 40 E1s give 0.25.
    return Currency::FromDouble((k + canalizacion).toDouble() / (capacidad * uso));
}

ParametrosSql clavePar(const ClaveEscenario& c)
{
    return {
        {QStringLiteral("v"), c.IdVersion}, {QStringLiteral("p"), c.IdProyecto}, {QStringLiteral("e"), c.IdEscenario}};
}

// The leading and trailing spaces let it sit between a FROM and a following AND or ORDER BY.
const QString kDonde = QStringLiteral(" WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e ");

} // namespace

// Writes the lines at once, through AgregarINSUMOS.
void TDatos::CostearEspecTX(int IdVersion, const QString& IdLocalidad, const QString& IdComponente,
    const QString& IdSubcomponente, int IdAnillo, int IdRuta, double Factor, double Distancia, Currency& Total)
{
    std::vector<LineaCosto> lineas;
    CostearEspecTX(
        IdVersion, IdLocalidad, IdComponente, IdSubcomponente, IdAnillo, IdRuta, Factor, Distancia, Total, lineas);
    AgregarINSUMOS(lineas);
}

// Fills Lines instead of writing them; each call builds a fresh CosteoTX, so its prices and
// EspecTX lines are read anew every time.
void TDatos::CostearEspecTX(int IdVersion, const QString& IdLocalidad, const QString& IdComponente,
    const QString& IdSubcomponente, int IdAnillo, int IdRuta, double Factor, double Distancia, Currency& Total,
    std::vector<LineaCosto>& Lineas)
{
    CosteoTX costeo(*this, IdVersion, IdLocalidad);
    Total = costeo.EspecTX(IdComponente, IdSubcomponente, IdAnillo, IdRuta, Factor, Distancia);
    costeo.Entregar(Lineas);
}

void TDatos::CalcularEnlacesSenalizacion(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const FilasMemoria tr = CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, TrafSenalizacion FROM InfoTR") + kDonde,
        clavePar(clave));
    const IndiceFilas trPorCentral(
        tr, {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")});
    // The scenario's old links are deleted before the new ones are built, so a rerun replaces the
    // links instead of adding to them.
    BorrarDeEscenario(QStringLiteral("InfoSENAL"), clave);

    // Signalling E1s: the origin's signalling traffic over what one E1 carries, rounded up.
    const ParametrosEscenario& par = Parametros();
    // An unset load reads as 0, and a load of 0 leaves every link with 0 E1s instead of dividing
    // by it.
    const double carga = par.Real(QStringLiteral("CargaTraficoMaximaSenalizacion"), 0.0);
    // Each link goes straight into its row.
    std::vector<std::vector<QVariant>> filas;
    const auto enlace = [&](const QVariant& op, const QVariant& loc, int origen, int destino, const QVariant& unidades,
                            const QVariant& vo, const QVariant& ho, const QVariant& vd, const QVariant& hd,
                            const QVariant& recta, const QVariant& enrutamiento, const QVariant& superior,
                            const QVariant& claseO, const QVariant& claseD, double trafico) {
        // Example: 7.2 of signalling traffic with a load of 3 gives ceil(2.4) = 3 E1s.
        const int e1 = carga != 0.0 ? static_cast<int>(Ceil(trafico / carga)) : 0;
        // The values follow the column list of AgregarFilas below. The operator stands for origin
        // and destination alike, and TipoRuta is "T". idRuta, the costs and CantEquipos start at 0
        // and idItem at null, for CostearEnlacesSenalizacion to fill.
        filas.push_back({clave.IdVersion, clave.IdProyecto, clave.IdEscenario, op, loc, op, origen, op, destino,
            unidades, vo, ho, vd, hd, recta, enrutamiento, superior, QStringLiteral("T"), claseO, claseD, 0, trafico,
            e1, 0, 0, 0, QVariant(), 0});
    };
    const auto traficoDe = [&](const QVariant& op, const QVariant& loc, int central) {
        // An exchange without an InfoTR row has no signalling traffic, and so gets 0 E1s.
        const int i = trPorCentral.Buscar({op, loc, central});
        return i < 0 ? 0.0 : peln::NuloACero(tr.Valor(i, 3));
    };
    // The links made, by the key text of their operator and locality and then by their two ids.
    QHash<QString, int> prefijos;
    // Holds one set of origin-destination pairs per operator and locality; prefijo hands out a
    // set's index the first time its key is seen.
    std::vector<std::unordered_set<quint64>> existentes;
    const auto prefijo = [&](const QVariant& op, const QVariant& loc) {
        const auto it = prefijos.constFind(IndiceFilas::TextoClave({op, loc}));
        if (it != prefijos.constEnd())
            return *it;
        existentes.emplace_back();
        return *prefijos.insert(IndiceFilas::TextoClave({op, loc}), static_cast<int>(existentes.size()) - 1);
    };
    // Packs the origin into the high 32 bits and the destination into the low ones, so a→b and b→a
    // are different entries.
    const auto ids = [](int o, int d) { return (quint64(quint32(o)) << 32) | quint32(d); };
    // Every exchange above the RSUs to its superior.
    const FilasMemoria rel = CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, idCentralSuperior, Unidades, Latitud, Longitud, "
                       "LatitudCentralSuperior, LongitudCentralSuperior, LongitudLineaRecta, LongitudEnrutamiento, "
                       "ClaseCentral, ClaseCentralSuperior FROM RelacCentrales")
            + kDonde + QStringLiteral("ORDER BY IdCentral"),
        clavePar(clave));
    for (const auto& r : rel) {
        // RSUs and exchanges without a class make no link of their own.
        if (r[11].isNull() || r[11].toString().trimmed().compare(u"RSU", Qt::CaseInsensitive) == 0)
            continue;
        // A top exchange has no superior to link to (its key would be empty).
        if (r[3].isNull() || r[3].toInt() == 0)
            continue;
        // A null operator or locality falls back to the scenario key's, both for the row and for
        // the pair set.
        const QVariant op = r[0].isNull() ? QVariant(clave.IdOperador) : r[0];
        const QVariant loc = r[1].isNull() ? QVariant(clave.IdLocalidad) : r[1];
        // A repeated exchange-superior pair within the same operator and locality is written once.
        if (!existentes[static_cast<std::size_t>(prefijo(op, loc))].insert(ids(r[2].toInt(), r[3].toInt())).second)
            continue;
        enlace(op, loc, r[2].toInt(), r[3].toInt(), r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[3], r[11], r[12],
            traficoDe(op, loc, r[2].toInt()));
    }
    // A full mesh between the tandem exchanges, one link per pair, from the lower id.
    const FilasMemoria tandem = CargarFilas(QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, Unidades, "
                                                           "Latitud, Longitud, ClaseCentral FROM Centrales")
            + kDonde
            + QStringLiteral("AND UPPER(TRIM(ClaseCentral)) IN ('TS', 'TLS') ORDER BY IdOperador, IdLocalidad, "
                             "IdCentral"),
        clavePar(clave));
    // The routed length of a tandem link is its straight distance times FactorLE, which is 1.4
    // when unset.
    const double factorLE = Parametros().Real(QStringLiteral("FactorLE"), 1.4);
    // Each tandem read once: the mesh measures every pair.
    struct Tandem {
        // prefijo is the index of the exchange's operator-and-locality pair set in existentes.
        int id, prefijo;
        bool plano;
        double grados[2], numeros[2];
    };
    std::vector<Tandem> leidos;
    leidos.reserve(static_cast<std::size_t>(tandem.Cantidad()));
    // Unidades equal to "BCPM" selects plane distance over the parsed numbers; other units use the
    // absolute parsed degrees.
    for (const auto& a : tandem) {
        const QString v = texto(a[4]), h = texto(a[5]);
        leidos.push_back({a[2].toInt(), prefijo(a[0], a[1]), texto(a[3]) == QStringLiteral("BCPM"),
            {std::fabs(ParseGrados(v)), std::fabs(ParseGrados(h))}, {ParseNumber(v), ParseNumber(h)}});
    }
    for (int i = 0; i < tandem.Cantidad(); ++i) {
        const auto& a = tandem[i];
        const Tandem& ta = leidos[static_cast<std::size_t>(i)];
        auto& deA = existentes[static_cast<std::size_t>(ta.prefijo)];
        std::optional<double> traficoA;
        for (int j = 0; j < tandem.Cantidad(); ++j) {
            const Tandem& tb = leidos[static_cast<std::size_t>(j)];
            // A pair is skipped when either direction is already recorded, whether by the superior
            // links above or by an earlier pass of this mesh; the first exchange of the pair in
            // query order becomes the origin.
            if (ta.id == tb.id || deA.contains(ids(ta.id, tb.id))
                || existentes[static_cast<std::size_t>(tb.prefijo)].contains(ids(tb.id, ta.id)))
                continue;
            deA.insert(ids(ta.id, tb.id));
            // DistanciaCentrales in the units of the origin.
            const double recta = ta.plano
                ? DistanciaPlanaNumeros(ta.numeros[0], ta.numeros[1], tb.numeros[0], tb.numeros[1])
                : DistanciaGeograficaGrados(ta.grados[0], ta.grados[1], tb.grados[0], tb.grados[1]);
            // Traffic is looked up once per origin, and only when that origin gets a link.
            if (!traficoA)
                traficoA = traficoDe(a[0], a[1], ta.id);
            const auto& b = tandem[j];
            // The destination coordinates come from b's row; the superior column is 0, as tandem
            // links have none.
            enlace(a[0], a[1], ta.id, tb.id, a[3], a[4], a[5], b[4], b[5], recta, recta * factorLE, 0, a[6], b[6],
                *traficoA);
        }
    }

    // Warns only when the load is set and zero; an unset load also gives 0 E1s, but silently.
    if (!par.EsNulo(QStringLiteral("CargaTraficoMaximaSenalizacion")) && carga == 0.0)
        Advertir(QStringLiteral("CargaTraficoMaximaSenalizacion es 0 en el Escenario %1: los enlaces de señalización "
                                "quedan sin E1.")
                     .arg(clave.IdEscenario));
    AgregarFilas(QStringLiteral("InfoSENAL"),
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("idOperadorOrigen"),
            QStringLiteral("IdCentralOrigen"), QStringLiteral("idOperadorDestino"), QStringLiteral("IdCentralDestino"),
            QStringLiteral("Unidades"), QStringLiteral("Vo"), QStringLiteral("Ho"), QStringLiteral("Vd"),
            QStringLiteral("Hd"), QStringLiteral("LongitudLineaRecta"), QStringLiteral("LongitudEnrutamiento"),
            QStringLiteral("idCentralSuperior"), QStringLiteral("TipoRuta"), QStringLiteral("ClaseCentralOrigen"),
            QStringLiteral("ClaseCentralDestino"), QStringLiteral("idRuta"), QStringLiteral("TrafSenalizacion"),
            QStringLiteral("E1Senalizacion"), QStringLiteral("CostoPorE1PorKm"), QStringLiteral("CostoPorE1PorRuta"),
            QStringLiteral("idProveedor"), QStringLiteral("idItem"), QStringLiteral("CantEquipos")},
        filas);
}

void TDatos::CostearEnlacesSenalizacion(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TXSEN);
    FijarClave(clave);
    const double u = factorParametro(Parametros(), "FactorUtilizacionCableTX");
    const double o = factorParametro(Parametros(), "FactorOcupacCanalizTX");
    // Only the links an earlier costing marked: rewriting every link costs more than the costing.
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE InfoSENAL SET idItem = NULL, CantEquipos = 0") + kDonde
            + QStringLiteral("AND (idItem IS NOT NULL OR CantEquipos IS NULL OR CantEquipos <> 0)"),
        clavePar(clave));
    // Ordering by the full link key keeps the cost lines in the same order from run to run.
    const FilasMemoria enlaces = CargarFilas(
        QStringLiteral("SELECT idRuta, E1Senalizacion, LongitudEnrutamiento FROM InfoSENAL") + kDonde
            + QStringLiteral("ORDER BY IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, idOperadorDestino, "
                             "IdCentralDestino"),
        clavePar(clave));
    CosteoTX costeo(*this, clave.IdVersion, clave.IdLocalidad);
    // The cable and installation of subcomponent 24 are read once for all links.
    const auto [cable, instalacion] = costeo.Items(QStringLiteral("24"));
    for (const auto& e : enlaces) {
        const double e1 = peln::NuloACero(e[1]);
        const double largo = peln::NuloACero(e[2]);
        // Links without E1s or without a length cost nothing; the negated comparison also drops
        // NaN.
        if (!(e1 > 0) || !(largo > 0))
            continue;
        const double d = LimitarDistancia(largo);
        // Two cable lengths per E1: 3 E1s over a capped 4.2 km give 25.2.
        const double q = e1 * 2 * d;
        const QVariant ruta = peln::NuloACero(e[0]);
        if (!cable.isEmpty()) {
            const Currency p = costeo.Precio(cable);
            // The cable total is divided by the utilisation factor and is zero when that factor is
            // 0; the installation total is not divided.
            costeo.Agregar(k03, QStringLiteral("24"), QVariant(), ruta, cable, q, p,
                u != 0.0 ? Currency::FromDouble(q * p.toDouble() / u) : Currency(), u);
        }
        if (!instalacion.isEmpty()) {
            const Currency r = costeo.Precio(instalacion);
            costeo.Agregar(k03, QStringLiteral("24"), QVariant(), ruta, instalacion, q, r, r * q);
        }
        // Each link also gets canalization of subcomponent 25, weighted by the occupation factor;
        // EspecTX caps the length itself, and its returned total is not used here.
        costeo.EspecTX(k03, QStringLiteral("25"), 0, 0, o, largo);
    }
    costeo.Escribir();
}

void TDatos::CostearSistemasTransmision(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TX);
    FijarClave(clave);
    const ParametrosEscenario& par = Parametros();
    const double u = factorParametro(par, "FactorUtilizacionCableTX");
    const double o = factorParametro(par, "FactorOcupacCanalizTX");
    CosteoTX costeo(*this, clave.IdVersion, clave.IdLocalidad);
    const QStringList claveAnillo = {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"),
        QStringLiteral("IdEscenario"), QStringLiteral("IdAnillo")};

    // SDH costs the rings and their segments and returns; otherwise the PDH routes are costed.
    if (esSDH(par)) {
        const CatalogoEquipos catalogo(*this, "EspecSDH");
        const FilasMemoria anillos = CargarFilas(QStringLiteral("SELECT IdAnillo, idProveedor, E1Anillo, NumNodos, "
                                                                "TipoAnillo, idCentralSuperior, idCentralSuperiorEquiv "
                                                                "FROM InfoAnillos")
                + kDonde + QStringLiteral("ORDER BY IdOperador, IdLocalidad, IdAnillo"),
            clavePar(clave));
        const FilasMemoria segmentos = CargarFilas(
            QStringLiteral("SELECT IdAnillo, Segmento, idCentralOrigen, idCentralOrigenEquiv, LongitudEnrutamiento "
                           "FROM InfoAnillosDet")
                + kDonde + QStringLiteral("ORDER BY IdOperador, IdLocalidad, IdAnillo, Segmento"),
            clavePar(clave));
        // Maps each ring to its segment row indices, in segment order, so each ring walks only its
        // own segments.
        QHash<int, std::vector<int>> segmentosDe;
        for (int i = 0; i < segmentos.Cantidad(); ++i)
            segmentosDe[segmentos.Valor(i, 0).toInt()].push_back(i);

        std::vector<std::vector<QVariant>> limpios, equipados, costosSegmento;
        for (const auto& a : anillos) {
            const int id = a[0].toInt();
            // Every ring gets a reset row, including rings skipped below, so equipment from an
            // earlier run does not stay on them.
            limpios.push_back({QVariant(), 0, 0, clave.IdVersion, clave.IdProyecto, clave.IdEscenario, id});
            const int s = static_cast<int>(peln::NuloACero(a[1]));
            const int e = static_cast<int>(peln::NuloACero(a[2]));
            const int n = static_cast<int>(peln::NuloACero(a[3]));
            const QString tipo = texto(a[4]).toUpper();
            // Rings of class TS, TLS or LS lay twice the cable of the others.
            const double m = (tipo == u"TS" || tipo == u"TLS" || tipo == u"LS") ? 2.0 : 1.0;
            const int sup = static_cast<int>(peln::NuloACero(a[5]));
            const int supEquiv = static_cast<int>(peln::NuloACero(a[6]));
            // A ring needs a supplier, E1s, and more than one node, unless its superior equals its
            // equivalent.
            if (s == 0 || e <= 0 || !(n > 1 || sup == supEquiv))
                continue;
            const std::optional<Equipo> eq = catalogo.Buscar(s, e);
            if (!eq || eq->idItem.isEmpty()) {
                Advertir(QStringLiteral("El proveedor %1 no tiene equipo SDH para %2 E1 (anillo %3); el anillo queda "
                                        "sin costo de equipos.")
                             .arg(s)
                             .arg(e)
                             .arg(id));
                continue;
            }
            const int c = eq->capacidadMax;
            // The use of the equipment: 40 E1s on a 63 E1 maximum give 0.635; a zero maximum
            // counts as full use.
            const double fu = c != 0 ? static_cast<double>(e) / c : 1.0;
            equipados.push_back({eq->idItem, eq->idEquipo, eq->cantidad, c, fu, eq->factorAdic, clave.IdVersion,
                clave.IdProyecto, clave.IdEscenario, id});
            // One price per E1 serves every segment of the ring.
            const Currency porE1 = costoPorE1(costeo.Precio(eq->idItem), c, fu, eq->factorAdic);
            for (int i : segmentosDe.value(id)) {
                const auto& sg = segmentos[i];
                // The superior standing for another exchange carries no equipment of this ring.
                const bool hubAjeno
                    = sup != supEquiv && peln::NuloACero(sg[2]) == sup && peln::NuloACero(sg[3]) == supEquiv;
                if (!hubAjeno)
                    costeo.Agregar(k03, QStringLiteral("21"), id, QVariant(), eq->idItem, e, porE1, porE1 * e);
                const double largo = peln::NuloACero(sg[4]);
                // Segments without a routed length get equipment but no cable or canalization.
                if (!(largo > 0))
                    continue;
                const Tendido t = tender(*this, costeo, id, QVariant(), largo, m, u);
                const Currency canal = costeo.EspecTX(k03, QStringLiteral("22"), id, 0, o, largo);
                // Segment costs are written only when the use and the capacity are nonzero, since
                // both divide.
                if (fu != 0.0 && c != 0) {
                    const Currency km = porE1PorKm(t.k, canal, c, fu);
                    // The per-segment cost is the per-kilometre cost times the capped length.
                    costosSegmento.push_back({km.toVariant(), (km * t.d).toVariant(), clave.IdVersion, clave.IdProyecto,
                        clave.IdEscenario, id, sg[1]});
                }
            }
        }
        // The reset runs before the equipped rows, which then overwrite it; in the reverse order
        // every ring would end cleared.
        ActualizarPorClave(QStringLiteral("InfoAnillos"),
            {QStringLiteral("idItem"), QStringLiteral("CantEquipos"), QStringLiteral("CapacidadMaxE1")}, claveAnillo,
            limpios);
        ActualizarPorClave(QStringLiteral("InfoAnillos"),
            {QStringLiteral("idItem"), QStringLiteral("idEquipo"), QStringLiteral("CantEquipos"),
                QStringLiteral("CapacidadMaxE1"), QStringLiteral("FactorUtilizacionEquipo"),
                QStringLiteral("FactorInversionesAdic")},
            claveAnillo, equipados);
        ActualizarPorClave(QStringLiteral("InfoAnillosDet"),
            {QStringLiteral("CostoPorE1PorKm"), QStringLiteral("CostoPorE1Segmento")},
            {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
                QStringLiteral("IdAnillo"), QStringLiteral("Segmento")},
            costosSegmento);
        costeo.Escribir();
        return;
    }

    // PDH: the routes. They have no key, so the scenario's rows are written back whole.
    const CatalogoEquipos catalogo(*this, "EspecPDH");
    // SELECT * carries every column through, since the rows are written back in full.
    const FilasMemoria rutas = CargarFilas(QStringLiteral("SELECT * FROM InfoRUTA") + kDonde
            + QStringLiteral("ORDER BY IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, "
                             "IdOperadorDestino, IdCentralDestino, TipoRuta, idRuta"),
        clavePar(clave));
    const auto col
        = [&](const char* nombre) { return static_cast<std::size_t>(rutas.Columna(QString::fromUtf8(nombre))); };
    const std::size_t cItem = col("idItem"), cEquipo = col("idEquipo"), cCant = col("CantEquipos"),
                      cCap = col("CapacidadMaxE1"), cUso = col("FactorUtilizacionEquipo"),
                      cAdic = col("FactorInversionesAdic"), cProv = col("idProveedor"), cE1 = col("E1ruta"),
                      cRuta = col("idRuta"), cLargo = col("LongitudEnrutamiento"), cKm = col("CostoPorE1PorKm"),
                      cPorRuta = col("CostoPorE1PorRuta");
    std::vector<std::vector<QVariant>> nuevas;
    for (const auto& r : rutas) {
        // idItem, CantEquipos and CapacidadMaxE1 are reset on every route; the other equipment and
        // cost columns keep the values read unless the route is costed.
        std::vector<QVariant> f = r;
        f[cItem] = QVariant();
        f[cCant] = 0;
        f[cCap] = 0;
        const int s = static_cast<int>(peln::NuloACero(r[cProv]));
        const int e = static_cast<int>(peln::NuloACero(r[cE1]));
        if (!r[cE1].isNull() && s != 0 && e > 0) {
            const std::optional<Equipo> hallado = catalogo.Buscar(s, e);
            // A missing equipment only warns: the route still gets an empty item, zero capacity
            // and zero-priced lines.
            if (!hallado)
                Advertir(QStringLiteral("El proveedor %1 no tiene equipo PDH para %2 E1 (ruta %3); sus líneas de "
                                        "equipo quedan en 0.")
                             .arg(s)
                             .arg(e)
                             .arg(peln::NuloACero(r[cRuta])));
            const Equipo eq = hallado.value_or(Equipo{});
            const int c = eq.capacidadMax;
            const double fu = c != 0 ? static_cast<double>(e) / c : 1.0;
            f[cItem] = eq.idItem;
            f[cEquipo] = eq.idEquipo;
            // Two equipments per route, one at each end.
            f[cCant] = 2 * eq.cantidad;
            f[cCap] = c;
            f[cUso] = fu;
            f[cAdic] = eq.factorAdic;
            const QVariant ruta = peln::NuloACero(r[cRuta]);
            const Currency porE1 = costoPorE1(costeo.Precio(eq.idItem), c, fu, eq.factorAdic);
            for (int vez = 0; vez < 2; ++vez) // one equipment at each end
                costeo.Agregar(k03, QStringLiteral("21"), QVariant(), ruta, eq.idItem, e, porE1, porE1 * e);
            const double largo = peln::NuloACero(r[cLargo]);
            if (largo > 0) {
                // Routes lay their cable once, with multiplicador 1.
                const Tendido t = tender(*this, costeo, QVariant(), ruta, largo, 1.0, u);
                // The route id is passed so the canalization lines name the route.
                const Currency canal = costeo.EspecTX(k03, QStringLiteral("22"), 0, ruta.toInt(), o, largo);
                if (fu != 0.0 && c != 0) {
                    const Currency km = porE1PorKm(t.k, canal, c, fu);
                    f[cKm] = km.toVariant();
                    f[cPorRuta] = (km * t.d).toVariant();
                }
            }
        }
        nuevas.push_back(std::move(f));
    }
    BorrarDeEscenario(QStringLiteral("InfoRUTA"), clave);
    // The columns are written in the order they were read, so the copied rows line up with them.
    AgregarFilas(QStringLiteral("InfoRUTA"), rutas.Columnas(), nuevas);
    costeo.Escribir();
}

void TDatos::CostearSincronizacion(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TXSIN);
    FijarClave(clave);
    // Synchronisation is costed only for SDH; a PDH scenario writes no lines here.
    if (!esSDH(Parametros()))
        return;
    // The subscriber count comes from the first InfoRED row, ordered by operator and locality.
    const QVariant abonados = Consulta::Valor(m_con,
        QStringLiteral("SELECT CantAbonadosEnServicio FROM InfoRED") + kDonde
            + QStringLiteral("ORDER BY IdOperador, IdLocalidad LIMIT 1"),
        clavePar(clave));
    // Takes the smallest size tier whose subscriber count reaches the scenario's: with tiers of
    // 5000, 12000 and 20000, 15000 subscribers give the 20000 tier.
    const QVariant tamano = Consulta::Valor(m_con,
        QStringLiteral("SELECT Tamano FROM TamanosEmpr WHERE CantAbonados >= :a ORDER BY CantAbonados LIMIT 1"),
        {{QStringLiteral("a"), peln::NuloACero(abonados)}});
    // When no tier is large enough, the step warns and writes nothing.
    if (!tamano.isValid()) {
        Advertir(QStringLiteral("TamanosEmpr no tiene tamaño para %1 abonados: la sincronización queda sin costo.")
                     .arg(peln::NuloACero(abonados)));
        return;
    }
    // Blank items are excluded, and the rows come in item order.
    const FilasMemoria items = CargarFilas(
        QStringLiteral("SELECT idItem, Cantidad, AplicaSegunMultiplexores FROM TipifSincro WHERE Tamano = :t "
                       "AND idItem IS NOT NULL AND TRIM(idItem) <> '' ORDER BY idItem"),
        {{QStringLiteral("t"), tamano}});
    // The equipment lines this step's ring or route costing has just written.
    ParametrosSql equipos = clavePar(clave);
    equipos.push_back({QStringLiteral("c"), QStringLiteral("03")});
    equipos.push_back({QStringLiteral("s"), QStringLiteral("21")});
    // Counts the item lines already in InfoINSUMOS under the FiltroComponente filter, with c "03"
    // and s "21"; lines still pending in a CosteoTX are not counted.
    const double multiplexores = Consulta::Valor(m_con,
        QStringLiteral("SELECT COUNT(*) FROM InfoINSUMOS") + kDonde + QStringLiteral("AND ")
            + FiltroComponente(m_con.dialecto()) + QStringLiteral(" AND idItem IS NOT NULL AND TRIM(idItem) <> ''"),
        equipos)
                                     .toDouble();
    CosteoTX costeo(*this, clave.IdVersion, clave.IdLocalidad);
    for (const auto& it : items) {
        // Items flagged to follow the multiplexers are scaled by that count: Cantidad 1 with 12
        // counted lines gives 12.
        double q = peln::NuloACero(it[1]);
        // An empty flag counts as false.
        if (!it[2].isNull() && it[2].toBool())
            q *= multiplexores;
        const Currency p = costeo.Precio(texto(it[0]));
        // Synchronisation lines are subcomponent 27, with no ring or route.
        costeo.Agregar(k03, QStringLiteral("27"), 0, QVariant(), texto(it[0]), q, p, p * q);
    }
    costeo.Escribir();
}

} // namespace peln
