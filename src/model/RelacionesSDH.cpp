// Which rings touch which (a ring hangs on another at its superior exchange),
// the traffic of every relation carried over the chain of rings between the
// origin's ring and the destination's, and each ring's circuits and E1s.

#include "Datos.h"
#include "FilasTrafico.h"
#include "MatrizTrafico.h"

#include <QHash>
#include <span>
#include <unordered_map>

namespace peln {

namespace {

struct Relacion {
    int uno = 0;
    int dos = 0;
    bool usada = false;
};

// The relations in the order UNO, DOS, with each ring's relations at hand.
class Relaciones {
public:
    explicit Relaciones(std::vector<Relacion> r)
        : m_r(std::move(r))
    {
        for (std::size_t i = 0; i < m_r.size(); ++i) {
            m_porUno[m_r[i].uno].push_back(i);
            m_porDos[m_r[i].dos].push_back(i);
            m_grupo.try_emplace(m_r[i].uno, m_r[i].uno);
            m_grupo.try_emplace(m_r[i].dos, m_r[i].dos);
        }
        for (const Relacion& r : m_r) {
            const int a = grupo(r.uno), b = grupo(r.dos);
            if (a != b)
                m_grupo[a] = b;
        }
    }

    // Whether the search from `desde` can reach another ring `hasta`: the search follows every
    // relation it can reach, so it finds `hasta` exactly when a chain of relations joins the two.
    bool Unidos(int desde, int hasta)
    {
        return m_grupo.contains(desde) && m_grupo.contains(hasta) && grupo(desde) == grupo(hasta);
    }

    // FindAnilloPath: depth-first search in which every relation is used at most once;
    // the rings from `desde` to `hasta`, or none.
    std::vector<int> Camino(int desde, int hasta)
    {
        for (Relacion& r : m_r)
            r.usada = false;
        struct Paso {
            std::size_t relacion;
            int anillo;
        };
        std::vector<Paso> pila;
        int actual = desde;
        bool hallado = false;
        while (true) {
            std::size_t cual = m_r.size();
            int siguiente = 0;
            if (!libre(de(m_porUno, actual), cual))
                libre(de(m_porDos, actual), cual);
            if (cual < m_r.size()) {
                m_r[cual].usada = true;
                siguiente = m_r[cual].uno == actual ? m_r[cual].dos : m_r[cual].uno;
                pila.push_back({cual, siguiente});
                if (siguiente == hasta) {
                    hallado = true;
                    break;
                }
                actual = siguiente;
                continue;
            }
            if (pila.empty())
                break;
            pila.pop_back();
            actual = pila.empty() ? desde : pila.back().anillo;
        }
        std::vector<int> camino;
        if (!hallado)
            return camino;
        const Relacion& primera = m_r[pila.front().relacion];
        camino.push_back(primera.uno == pila.front().anillo ? primera.dos : primera.uno);
        for (const Paso& p : pila)
            camino.push_back(p.anillo);
        return camino;
    }

    const std::vector<Relacion>& Todas() const { return m_r; }

private:
    static const std::vector<std::size_t>& de(const QHash<int, std::vector<std::size_t>>& h, int anillo)
    {
        static const std::vector<std::size_t> ninguna;
        const auto it = h.constFind(anillo);
        return it == h.constEnd() ? ninguna : *it;
    }

    int grupo(int anillo)
    {
        int r = anillo;
        while (m_grupo[r] != r)
            r = m_grupo[r];
        while (m_grupo[anillo] != r) {
            const int siguiente = m_grupo[anillo];
            m_grupo[anillo] = r;
            anillo = siguiente;
        }
        return r;
    }

    bool libre(const std::vector<std::size_t>& candidatas, std::size_t& cual) const
    {
        for (std::size_t i : candidatas)
            if (!m_r[i].usada) {
                cual = i;
                return true;
            }
        return false;
    }

    std::vector<Relacion> m_r;
    QHash<int, std::vector<std::size_t>> m_porUno;
    QHash<int, std::vector<std::size_t>> m_porDos;
    std::unordered_map<int, int> m_grupo; // rings joined by relations, by a representative
};

} // namespace

void TDatos::ProcesarRelacionSDH(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const ParametrosSql pc = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
    const FilasMemoria anillos
        = CargarFilas(QStringLiteral("SELECT IdAnillo, idCentralSuperior, IdOperador, IdLocalidad FROM InfoAnillos "
                                     "WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e ORDER BY IdAnillo"),
            pc);
    const FilasMemoria segmentos = CargarFilas(
        QStringLiteral("SELECT IdAnillo, idCentralOrigen FROM InfoAnillosDet "
                       "WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e ORDER BY IdAnillo, Segmento"),
        pc);
    BorrarDeEscenario(QStringLiteral("infoRelacSDH"), clave);

    QHash<int, int> filaAnillo; // ring -> row of `anillos`
    for (int i = 0; i < anillos.Cantidad(); ++i)
        filaAnillo.insert(anillos.Valor(i, 0).toInt(), i);
    const auto superiorDe = [&](int anillo) { return anillos.Valor(filaAnillo.value(anillo), 1); };

    // A ring whose superior lies on another ring (not as that ring's own hub) hangs on it.
    std::vector<Relacion> lista;
    std::vector<std::vector<QVariant>> filasRelacion;
    // The segments leaving each exchange, in their order, so each ring reads only those of its superior.
    QHash<int, std::vector<int>> segmentosDesde;
    for (int i = 0; i < segmentos.Cantidad(); ++i)
        if (!segmentos.Valor(i, 1).isNull())
            segmentosDesde[segmentos.Valor(i, 1).toInt()].push_back(i);
    for (const auto& e : anillos) {
        if (e[1].isNull() || e[1].toInt() == 0)
            continue;
        const int sup = e[1].toInt();
        const auto desdeSup = segmentosDesde.constFind(sup);
        if (desdeSup == segmentosDesde.constEnd())
            continue;
        for (const int i : *desdeSup) {
            const int otro = segmentos.Valor(i, 0).toInt();
            if (otro == e[0].toInt() || !filaAnillo.contains(otro))
                continue;
            const QVariant supOtro = superiorDe(otro);
            if (!supOtro.isNull() && supOtro.toInt() == sup)
                continue;
            lista.push_back({e[0].toInt(), otro});
            filasRelacion.push_back(
                {clave.IdVersion, clave.IdProyecto, clave.IdEscenario, e[2], e[3], e[0].toInt(), otro, sup, sup, 0});
        }
    }
    // Read back in the order UNO, DOS; equal pairs keep their order of insertion.
    std::vector<std::size_t> orden(lista.size());
    for (std::size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(lista[a].uno, lista[a].dos) < std::pair(lista[b].uno, lista[b].dos);
    });
    std::vector<Relacion> ordenadas;
    for (std::size_t i : orden)
        ordenadas.push_back(lista[i]);
    Relaciones relaciones(std::move(ordenadas));

    // The ring of an exchange: the first ring it is a member of, not the hub of.
    QHash<int, int> anilloDe;
    for (const auto& d : segmentos) {
        if (d[1].isNull())
            continue;
        const int central = d[1].toInt();
        const int anillo = d[0].toInt();
        if (anilloDe.contains(central) || !filaAnillo.contains(anillo))
            continue;
        const QVariant sup = superiorDe(anillo);
        if (sup.isNull() || sup.toInt() != central)
            anilloDe.insert(central, anillo);
    }

    // The run's traffic matrix, taken by origin and destination.
    const auto matriz = MatrizDelEscenario(clave);
    const MatrizTrafico& trafico = *matriz;
    // Each ring's operator and locality, read once for every row of the matrix.
    std::vector<int> operadorAnillo;
    std::vector<QString> localidadAnillo;
    for (const auto& fila : anillos) {
        operadorAnillo.push_back(fila[2].toInt());
        localidadAnillo.push_back(fila[3].toString());
    }
    std::vector<double> traficoAnillo(static_cast<std::size_t>(anillos.Cantidad()), 0.0);
    std::unordered_map<quint64, std::vector<int>> caminos;
    std::pair<int, int> ultimaBusqueda{0, 0};
    bool huboBusqueda = false;
    std::span<const int> ultimoCamino;
    // The rows come by origin: its ring is looked up once per origin.
    int ultimoOrigen = 0, desde = 0;
    bool hayOrigen = false;
    for (const int i : trafico.OrdenPorOrigenDestino()) {
        const MatrizTrafico::Fila& t = trafico[i];
        const bool sinDestino = t.EsNulo(MatrizTrafico::NuloCentralDestino);
        if (t.EsNulo(MatrizTrafico::NuloCentralOrigen) || (!sinDestino && t.IdCentralOrigen == t.IdCentralDestino))
            continue;
        // An empty traffic mode stops the step, as in the traffic step.
        const double a = TraficoSegunModo(trafico, i).Total;
        if (!hayOrigen || t.IdCentralOrigen != ultimoOrigen) {
            desde = anilloDe.value(t.IdCentralOrigen, 0);
            ultimoOrigen = t.IdCentralOrigen;
            hayOrigen = true;
        }
        const int hasta = sinDestino ? 0 : anilloDe.value(t.IdCentralDestino, 0);
        std::span<const int> camino(&desde, 1);
        // Traffic between two members of one ring loads that ring; any other, the rings on its way.
        if (desde != hasta || desde == 0) {
            // Consecutive rows mostly go between the same two rings.
            if (huboBusqueda && ultimaBusqueda == std::pair(desde, hasta)) {
                camino = ultimoCamino;
            } else {
                const quint64 par = (quint64(quint32(desde)) << 32) | quint32(hasta);
                auto it = caminos.find(par);
                // Rings no chain of relations joins have no way: the search, which would go over every
                // relation it reaches first, is left out (its marks are made again below for the last one).
                if (it == caminos.end())
                    it = caminos
                             .emplace(par,
                                 desde != hasta && !relaciones.Unidos(desde, hasta) ? std::vector<int>()
                                                                                    : relaciones.Camino(desde, hasta))
                             .first;
                camino = it->second;
                ultimaBusqueda = {desde, hasta};
                ultimoCamino = camino;
                huboBusqueda = true;
            }
        }
        for (int anillo : camino) {
            const auto it = filaAnillo.constFind(anillo);
            if (it == filaAnillo.constEnd())
                continue;
            const auto k = static_cast<std::size_t>(*it);
            if (operadorAnillo[k] != t.IdOperador
                || localidadAnillo[k].compare(trafico.TextoLocalidad(t.Localidad), Qt::CaseInsensitive) != 0)
                continue;
            traficoAnillo[k] += a;
        }
    }

    // The marks left are those of the last search, as the relation rows would hold them.
    if (huboBusqueda)
        relaciones.Camino(ultimaBusqueda.first, ultimaBusqueda.second);
    std::vector<std::vector<QVariant>> relacionesFinales;
    for (std::size_t i = 0; i < orden.size(); ++i) {
        std::vector<QVariant> f = filasRelacion[orden[i]];
        f[9] = relaciones.Todas()[i].usada ? 1 : 0;
        relacionesFinales.push_back(std::move(f));
    }
    AgregarFilas(QStringLiteral("infoRelacSDH"),
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("UNO"), QStringLiteral("DOS"),
            QStringLiteral("idCentralSuperior"), QStringLiteral("idCentralOrigen"), QStringLiteral("Usada")},
        relacionesFinales);

    const double p = Parametros().Real(QStringLiteral("ProbabilidadPerdidaRutaTan"));
    std::vector<std::vector<QVariant>> cambios;
    for (int i = 0; i < anillos.Cantidad(); ++i) {
        const double a = traficoAnillo[static_cast<std::size_t>(i)];
        const int circuitos = NumCircuitosErlangB(p, a);
        cambios.push_back({a, circuitos, (circuitos + 29) / 30, clave.IdVersion, clave.IdProyecto, clave.IdEscenario,
            anillos.Valor(i, 0)});
    }
    ActualizarPorClave(QStringLiteral("InfoAnillos"),
        {QStringLiteral("TrafTotal"), QStringLiteral("CantCircuitos"), QStringLiteral("E1Anillo")},
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("IdAnillo")},
        cambios);
}

} // namespace peln
