// The capital cost lines: the scenario's priced lines summed per component,
// subcomponent and input line into InfoCA with the scenario's financial
// parameters, then (algorithm 71) each line's annual payment.

#include "ApoyoCapexOpex.h"
#include "PagoAnual.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace peln {

using namespace capex;

namespace {

// A code as the catalogues' keys compare it: without regard to case; nothing for an empty value,
// which matches no row.
std::optional<QString> ClaveCodigo(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString().toLower();
}

// The catalogues a priced line goes through to reach InfoCA, keyed by their codes.
struct CatalogosCA {
    explicit CatalogosCA(TDatos& datos)
    {
        for (const auto& f : datos.CargarFilas(QStringLiteral("SELECT IdComponente FROM Componentes")))
            if (const auto k = ClaveCodigo(f[0]))
                componentes.insert(*k);
        for (const auto& f :
            datos.CargarFilas(QStringLiteral("SELECT IdComponente, IdSubComponente FROM Subcomponentes"))) {
            const auto comp = ClaveCodigo(f[0]), sub = ClaveCodigo(f[1]);
            if (comp && sub)
                subcomponentes.insert({*comp, *sub});
        }
        for (const auto& f : datos.CargarFilas(QStringLiteral("SELECT idItem, idLineaInsumo FROM Items")))
            if (const auto k = ClaveCodigo(f[0]))
                items.try_emplace(*k, f[1]);
        lineas = datos.CargarFilas(QStringLiteral("SELECT IdLineaInsumo, EsSensibleAlTrafico, EsDepreciable, "
                                                  "VidaUtil, PorcValorSalvamento, TarifaImpuestoInversion "
                                                  "FROM LineasInsumos"));
        for (int i = 0; i < lineas.Cantidad(); ++i)
            if (const auto k = ClaveCodigo(lineas[i][0]))
                porLinea.try_emplace(*k, i);
    }

    std::set<QString> componentes;
    std::set<std::pair<QString, QString>> subcomponentes;
    std::map<QString, QVariant> items; // item -> its input line
    FilasMemoria lineas;
    std::map<QString, int> porLinea; // input line -> row of lineas
};

// The distinct values of one column, numbered as they are read: the text and the key of each are
// built once, not for every line.
class ValoresVistos {
public:
    // The number of the current row's value in column i; -1 for an empty one.
    int Leer(const Consulta& q, int i)
    {
        if (q.Nulo(i))
            return -1;
        QByteArrayView b;
        std::string bytes;
        if (q.TextoCrudo(i, b))
            bytes.assign(b.data(), static_cast<std::size_t>(b.size()));
        else
            bytes = q.Value(i).toString().toStdString();
        const auto [it, nuevo] = m_porBytes.try_emplace(std::move(bytes), static_cast<int>(m_valores.size()));
        if (nuevo) {
            m_valores.push_back(q.Value(i));
            m_claves.push_back(*ClaveCodigo(m_valores.back()));
            m_numeros.push_back(
                m_porClave.try_emplace(m_claves.back(), static_cast<int>(m_porClave.size())).first->second);
        }
        return it->second;
    }
    // The number of the value's key: values that differ only in case share it; -1 for an empty one.
    int Numero(int k) const { return k < 0 ? -1 : m_numeros[static_cast<std::size_t>(k)]; }
    QVariant Valor(int k) const { return k < 0 ? QVariant() : m_valores[static_cast<std::size_t>(k)]; }
    std::optional<QString> Clave(int k) const
    {
        return k < 0 ? std::nullopt : std::optional<QString>(m_claves[static_cast<std::size_t>(k)]);
    }

private:
    std::unordered_map<std::string, int> m_porBytes;
    std::vector<QVariant> m_valores;
    std::vector<QString> m_claves;
    std::vector<int> m_numeros;
    std::map<QString, int> m_porClave;
};

// The keys of a component, subcomponent and input line, compared without regard to case.
using CodigosCA = std::tuple<QString, QString, QString>;

// Lines that miss a catalogue, per component, subcomponent and item, for the run log.
struct SueltasCA {
    qlonglong primera = 0;
    QVariant componente, subcomponente, item;
    int causa = 0;
    int lineas = 0;
};

// Where the lines of one component, subcomponent and item go: a catalogue they miss (causa 1 to 4)
// or an input line.
struct DestinoCA {
    int causa = 0;
    QVariant lineaInsumo;
    int linea = -1; // row of CatalogosCA::lineas
    const CodigosCA* base = nullptr; // component, subcomponent, input line keys
    SueltasCA* suelta = nullptr; // where the lines are counted when they miss a catalogue
};

struct GrupoCA {
    qlonglong primera = 0; // IdInfoInsumos of the line whose codes the group shows
    QVariant operador, localidad, componente, subcomponente, lineaInsumo;
    int linea = 0; // row of CatalogosCA::lineas
    Currency costo;
};

} // namespace

void TDatos::CargarInfoCA(const ClaveEscenario& c)
{
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    const FilaRED red = LeerInfoRED(*this, c);
    // The scenario's lines are summed per operator, locality, component, subcomponent and input line
    // here, not by the engine: the catalogues are small, and grouping thousands of lines on five
    // texts costs the engine several times the reading. Codes compare without regard to case, as
    // the catalogues' keys do. Money is summed exactly, to the ten-thousandth, on both engines.
    // Subcomponents are keyed by component and code: joining on the code alone would double a line
    // whose code repeats under another component. "50" and "51" are included here.
    const CatalogosCA cat(*this);
    std::set<CodigosCA> bases;
    std::map<std::tuple<bool, QString, bool, QString, bool, QString>, SueltasCA> sueltas;
    std::map<std::tuple<int, int, int>, DestinoCA> destinos;
    // Per input line, operator (empty first) and locality.
    std::map<std::tuple<const CodigosCA*, bool, int, int>, GrupoCA> grupos;
    ValoresVistos localidades, componentes, subcomponentes, items;
    {
        Consulta q(m_con);
        q.Add(QStringLiteral(
            "SELECT IdInfoInsumos, idOperador, idLocalidad, idComponente, idSubcomponente, idItem, "
            "CostoTotal FROM InfoINSUMOS WHERE idVersion = :v AND idProyecto = :p AND idEscenario = :e"));
        q.Bind(ClaveSql(c));
        q.AbrirLecturaLarga();
        while (q.Next()) {
            const qlonglong id = q.Value(0).toLongLong();
            const int comp = componentes.Leer(q, 3), sub = subcomponentes.Leer(q, 4), item = items.Leer(q, 5);
            auto [d, nuevo] = destinos.try_emplace({comp, sub, item});
            DestinoCA& destino = d->second;
            if (nuevo) {
                const auto kComp = componentes.Clave(comp), kSub = subcomponentes.Clave(sub), kItem = items.Clave(item);
                if (!kComp || !cat.componentes.count(*kComp)) {
                    destino.causa = 1;
                } else if (!kSub || !cat.subcomponentes.count({*kComp, *kSub})) {
                    destino.causa = 2;
                } else if (const auto it = kItem ? cat.items.find(*kItem) : cat.items.end(); it == cat.items.end()) {
                    destino.causa = 3;
                } else {
                    destino.lineaInsumo = it->second;
                    const auto kLinea = ClaveCodigo(destino.lineaInsumo);
                    const auto l = kLinea ? cat.porLinea.find(*kLinea) : cat.porLinea.end();
                    if (l == cat.porLinea.end()) {
                        destino.causa = 4;
                    } else {
                        destino.linea = l->second;
                        destino.base = &*bases.insert({*kComp, *kSub, *kLinea}).first;
                    }
                }
                if (destino.causa != 0)
                    destino.suelta = &sueltas[std::make_tuple(kComp.has_value(), kComp.value_or(QString()),
                        kSub.has_value(), kSub.value_or(QString()), kItem.has_value(), kItem.value_or(QString()))];
            }
            if (destino.causa != 0) {
                SueltasCA& g = *destino.suelta;
                if (g.lineas == 0 || id < g.primera) {
                    g.primera = id;
                    g.componente = componentes.Valor(comp);
                    g.subcomponente = subcomponentes.Valor(sub);
                    g.item = items.Valor(item);
                    g.causa = destino.causa;
                }
                ++g.lineas;
                continue;
            }
            const bool conOperador = !q.Nulo(1);
            const int operador = conOperador ? q.Entero(1) : 0;
            const int localidad = localidades.Leer(q, 2);
            auto [pos, nuevoGrupo]
                = grupos.try_emplace({destino.base, conOperador, operador, localidades.Numero(localidad)});
            GrupoCA& g = pos->second;
            if (nuevoGrupo || id < g.primera) {
                g.primera = id;
                g.operador = q.Value(1);
                g.localidad = localidades.Valor(localidad);
                g.componente = componentes.Valor(comp);
                g.subcomponente = subcomponentes.Valor(sub);
                g.lineaInsumo = destino.lineaInsumo;
                g.linea = destino.linea;
            }
            g.costo += Currency::FromVariant(q.Value(6));
        }
        q.Close();
    }

    // Lines that cannot reach InfoCA are left out, as stated, but the run log names each item and
    // the catalogue row it lacks.
    for (const auto& [clave, f] : sueltas) {
        const QString comp = Txt(f.componente), sub = Txt(f.subcomponente), item = Txt(f.item);
        const QString falta = f.causa == 1 ? QStringLiteral("el componente %1 no está en Componentes").arg(comp)
            : f.causa == 2 ? QStringLiteral("el subcomponente %1/%2 no está en Subcomponentes").arg(comp, sub)
            : f.causa == 3 ? QStringLiteral("el item no está en Items")
                           : QStringLiteral("el item no tiene línea de insumo (LineasInsumos)");
        Advertir(QStringLiteral("%1 línea(s) de costo del item %2 (componente %3, subcomponente %4) del Escenario %5 "
                                "no llegan a InfoCA: %6.")
                     .arg(f.lineas)
                     .arg(item, comp, sub)
                     .arg(c.IdEscenario)
                     .arg(falta));
    }

    // InfoCA in the order of component, subcomponent, input line, operator and locality, empty values first.
    std::vector<std::pair<std::tuple<const CodigosCA*, bool, int, bool, QString>, const GrupoCA*>> orden;
    for (const auto& [clave, g] : grupos) {
        const auto& [base, conOperador, operador, numeroLocalidad] = clave;
        const auto loc = ClaveCodigo(g.localidad);
        orden.push_back({{base, conOperador, operador, loc.has_value(), loc.value_or(QString())}, &g});
    }
    std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) {
        const auto& [ba, oa, va, la, ta] = a.first;
        const auto& [bb, ob, vb, lb, tb] = b.first;
        return std::tie(*ba, oa, va, la, ta) < std::tie(*bb, ob, vb, lb, tb);
    });

    const TasasLocalidad tasas = LeerImpuestos(*this, c.IdLocalidad);
    static const QStringList columnas = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad",
        "idComponente", "idSubcomponente", "idLineaInsumo", "CostoTotal", "EsSensibleAlTrafico", "EsDepreciable",
        "VidaUtil", "PorcValorSalvamento", "TarifaGravamenesInversion", "HorizonteProyeccion", "WACC", "TasaDescuento",
        "DiasEntreFacturacionYRecaudo", "TarifaImpuestoRenta", "PorcCrecimientoGeometricoAnual",
        "TarifaGravamenesIngreso", "CantAbonados", "PagoAnual", "CostoPorLinea"};
    const QVariant wacc = par.Valor(QStringLiteral("WACC"));
    std::vector<std::vector<QVariant>> filas;
    for (const auto& [clave, g] : orden) {
        const FilasMemoria::Fila& l = cat.lineas[g->linea];
        filas.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, g->operador, g->localidad, g->componente,
            g->subcomponente, g->lineaInsumo, g->costo.toVariant(), l[1], l[2], l[3], l[4], Num(l[5]),
            par.Valor(QStringLiteral("HorizonteProyeccion")), wacc, wacc,
            par.Valor(QStringLiteral("DiasEntreFacturacionYRecaudo")), par.Valor(QStringLiteral("TarifaImpuestoRenta")),
            par.Valor(QStringLiteral("PorcCrecimientoGeometricoAnual")), tasas.TarifaGravamenesIngreso,
            static_cast<qlonglong>(RedondearEntero(red.CantAbonadosEnServicio)), 0.0, 0.0});
    }

    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("InfoCA"), c);
    AgregarFilas(QStringLiteral("InfoCA"), columnas, filas);
    tx.Commit();
}

void TDatos::AplicarAlgoritmoPagoAnual(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::CA);
    FijarClave(c);
    if (!AlgoritmoActivo(c, 71))
        return;
    // AlgoritmoPagoAnual: every InfoCA row of the scenario; empty values read as 0.
    const FilasMemoria ca = CargarFilas(QStringLiteral("SELECT * FROM InfoCA WHERE %1 ORDER BY IdOperador, "
                                                       "IdLocalidad, idComponente, idSubcomponente, idLineaInsumo")
                                            .arg(kFiltroEscenario),
        ClaveSql(c));
    static const QStringList columnas
        = {"TasaDescuento", "FactorK", "FactorL", "PagoAnual", "PorcValorSalvamento", "CostoPorLinea"};
    static const QStringList clave = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad",
        "idComponente", "idSubcomponente", "idLineaInsumo"};
    std::vector<std::vector<QVariant>> filas;
    for (int i = 0; i < ca.Cantidad(); ++i) {
        const auto v = [&](const char* col) { return Num(ca.Valor(i, QString::fromUtf8(col))); };
        EntradaPagoAnual e;
        e.CostoTotal = Currency::FromVariant(ca.Valor(i, QStringLiteral("CostoTotal"))).toDouble();
        e.VidaUtil = static_cast<int>(RedondearEntero(v("VidaUtil")));
        e.HorizonteProyeccion = static_cast<int>(RedondearEntero(v("HorizonteProyeccion")));
        e.TasaDescuento = TasaValida(v("TasaDescuento") / 100.0, c, QStringLiteral("el pago anual"));
        e.TarifaImpuestoRenta = v("TarifaImpuestoRenta") / 100.0;
        e.TarifaGravamenesIngreso = v("TarifaGravamenesIngreso") / 100.0;
        e.Crecimiento = v("PorcCrecimientoGeometricoAnual") / 100.0;
        e.TarifaGravamenesInversion = v("TarifaGravamenesInversion") / 100.0;
        e.Dias = v("DiasEntreFacturacionYRecaudo");
        e.Depreciable = RedondearEntero(v("EsDepreciable")) == 1;
        const ResultadoPagoAnual r = CalcularPagoAnual(e);
        const Currency pago = Currency::FromDouble(r.PagoAnual);
        const double abonados = v("CantAbonados");
        // With no subscribers the cost per line keeps its 0.
        const Currency porLinea = abonados != 0.0 ? Currency::FromDouble(r.PagoAnual / abonados) : Currency();
        std::vector<QVariant> f = {e.TasaDescuento * 100.0, r.FactorK, r.FactorL, pago.toVariant(),
            r.Salvamento * 100.0, porLinea.toVariant()};
        for (const QString& k : clave)
            f.push_back(ca.Valor(i, k));
        filas.push_back(std::move(f));
    }
    ActualizarPorClave(QStringLiteral("InfoCA"), columnas, clave, filas);
}

} // namespace peln
