// Route dimensioning: the scenario's routes between exchanges become InfoRUTA
// rows with their end points, lengths, busy-hour traffic and a first number of
// circuits and E1 by Erlang B. The route work table lives in memory.

#include "FilasTrafico.h"
#include "MatrizTrafico.h"

#include "data/Error.h"
#include "data/Transaccion.h"

#include <QHash>
#include <algorithm>

namespace peln {

namespace {

using FilaRuta = TDatos::FilaRuta;

// Text key of a route: the ten "ruta" values, texts without regard to case.
QString ClaveRuta(const FilaRuta& r)
{
    return IndiceFilas::TextoClave({r.IdVersion, r.idProyecto, r.idEscenario, r.IdOperador, r.IdLocalidad,
        r.idOperadorOrigen, r.IdCentralOrigen, r.IdOperadorDestino, r.IdCentralDestino, r.TipoRuta});
}

bool AntesEnOrdenRuta(const FilaRuta& a, const FilaRuta& b)
{
    const auto numeros
        = [](const FilaRuta& r) { return std::tuple(r.IdVersion, r.idProyecto, r.idEscenario, r.IdOperador); };
    if (numeros(a) != numeros(b))
        return numeros(a) < numeros(b);
    if (const int c = a.IdLocalidad.compare(b.IdLocalidad, Qt::CaseInsensitive); c != 0)
        return c < 0;
    const auto extremos = [](const FilaRuta& r) {
        return std::tuple(r.idOperadorOrigen, r.IdCentralOrigen, r.IdOperadorDestino, r.IdCentralDestino);
    };
    if (extremos(a) != extremos(b))
        return extremos(a) < extremos(b);
    return a.TipoRuta.toString().compare(b.TipoRuta.toString(), Qt::CaseInsensitive) < 0;
}

// The scenario's routes joined with both exchanges and the origin's hierarchy row; a route whose
// joined rows are missing is left out. Two rows with the same route key give one route, the
// first in the stated order.
std::vector<FilaRuta> LoadRutas(TDatos& d, const ClaveEscenario& clave)
{
    const auto junta = [](const QString& alias, const QString& central) {
        return QStringLiteral("%1.IdVersion = e.IdVersion AND %1.IdProyecto = e.IdProyecto "
                              "AND %1.IdEscenario = e.IdEscenario AND %1.IdCentral = e.%2")
            .arg(alias, central);
    };
    const FilasMemoria q = d.CargarFilas(
        QStringLiteral("SELECT e.IdVersion, e.IdProyecto, e.IdEscenario, e.IdOperador, e.IdLocalidad, "
                       "e.idOperadorOrigen, e.IdCentralOrigen, e.IdOperadorDestino, e.IdCentralDestino, e.TipoRuta, "
                       "e.ClaseCentralOrigen, e.ClaseCentralDestino, r.idCentralSuperior, co.Unidades, "
                       "co.Latitud AS Vo, co.Longitud AS Ho, cd.Latitud AS Vd, cd.Longitud AS Hd, "
                       "r.LongitudLineaRecta, r.LongitudEnrutamiento, cd.idEquipo "
                       "FROM Enrutamiento e "
                       "INNER JOIN Centrales co ON %1 INNER JOIN Centrales cd ON %2 "
                       "INNER JOIN RelacCentrales r ON %3 WHERE %4 ORDER BY %5")
            .arg(junta(QStringLiteral("co"), QStringLiteral("IdCentralOrigen")),
                junta(QStringLiteral("cd"), QStringLiteral("IdCentralDestino")),
                junta(QStringLiteral("r"), QStringLiteral("IdCentralOrigen")),
                trafico::FiltroEscenario(QStringLiteral("e")),
                TerminosNulosPrimero({QStringLiteral("e.IdOperador"), QStringLiteral("e.IdLocalidad"),
                    QStringLiteral("e.idOperadorOrigen"), QStringLiteral("e.IdCentralOrigen"),
                    QStringLiteral("e.IdOperadorDestino"), QStringLiteral("e.IdCentralDestino"),
                    QStringLiteral("e.TipoRuta"), QStringLiteral("e.ClaseCentralOrigen"),
                    QStringLiteral("e.ClaseCentralDestino"), QStringLiteral("co.IdOperador"),
                    QStringLiteral("cd.IdOperador"), QStringLiteral("r.idCentralSuperior")})),
        trafico::ValoresEscenario(clave));

    std::vector<FilaRuta> rutas;
    QHash<QString, bool> vistas;
    for (int i = 0; i < q.Cantidad(); ++i) {
        const auto v = [&](const char* c) { return q.Valor(i, QLatin1String(c)); };
        for (const char* requerido : {"IdOperador", "IdLocalidad", "idOperadorOrigen", "IdOperadorDestino"})
            if (v(requerido).isNull())
                throw ErrorUsuario(QStringLiteral("La ruta de la central %1 a la central %2 (Escenario %3) no "
                                                  "tiene %4 en el enrutamiento. Complete el enrutamiento del "
                                                  "escenario y calcule de nuevo.")
                                       .arg(v("IdCentralOrigen").toInt())
                                       .arg(v("IdCentralDestino").toInt())
                                       .arg(clave.IdEscenario)
                                       .arg(QLatin1String(requerido)));
        FilaRuta r;
        r.IdVersion = v("IdVersion").toInt();
        r.idProyecto = v("IdProyecto").toInt();
        r.idEscenario = v("IdEscenario").toInt();
        r.IdOperador = v("IdOperador").toInt();
        r.IdLocalidad = v("IdLocalidad").toString();
        r.idOperadorOrigen = v("idOperadorOrigen").toInt();
        r.IdCentralOrigen = v("IdCentralOrigen").toInt();
        r.IdOperadorDestino = v("IdOperadorDestino").toInt();
        r.IdCentralDestino = v("IdCentralDestino").toInt();
        r.TipoRuta = v("TipoRuta");
        r.ClaseCentralOrigen = v("ClaseCentralOrigen");
        r.ClaseCentralDestino = v("ClaseCentralDestino");
        r.idCentralSuperior = v("idCentralSuperior");
        r.Unidades = v("Unidades");
        r.Vo = v("Vo");
        r.Ho = v("Ho");
        r.Vd = v("Vd");
        r.Hd = v("Hd");
        r.LongitudLineaRecta = v("LongitudLineaRecta");
        r.LongitudEnrutamiento = v("LongitudEnrutamiento");
        r.idEquipo = v("idEquipo");
        // Columns the transmission costing fills later start at 0.
        r.idItem = QStringLiteral("0");
        r.CantEquipos = 0;
        r.CapacidadMaxE1 = 0;
        r.FactorUtilizacionEquipo = 0.0;
        r.FactorInversionesAdic = 0.0;
        const QString k = ClaveRuta(r);
        if (vistas.contains(k))
            continue;
        vistas.insert(k, true);
        rutas.push_back(std::move(r));
    }
    return rutas;
}

// A route stored from the upper to the lower class gets the lower class at its origin. Units,
// superior, equipment and lengths stay those of the row as loaded.
void NormalizeRutas(std::vector<FilaRuta>& rutas)
{
    static const std::pair<const char*, const char*> invertidas[]
        = {{"LS", "RSU"}, {"TLS", "RSU"}, {"TS", "LS"}, {"TS", "TLS"}};
    for (FilaRuta& r : rutas) {
        const bool invertir = std::any_of(std::begin(invertidas), std::end(invertidas), [&](const auto& par) {
            return trafico::EsTexto(r.ClaseCentralOrigen, par.first)
                && trafico::EsTexto(r.ClaseCentralDestino, par.second);
        });
        if (!invertir)
            continue;
        std::swap(r.idOperadorOrigen, r.IdOperadorDestino);
        std::swap(r.IdCentralOrigen, r.IdCentralDestino);
        std::swap(r.Vo, r.Vd);
        std::swap(r.Ho, r.Hd);
        std::swap(r.ClaseCentralOrigen, r.ClaseCentralDestino);
    }
    std::stable_sort(rutas.begin(), rutas.end(), AntesEnOrdenRuta);
}

} // namespace

void TDatos::ProcesarEnrutamiento(const ClaveEscenario& clave)
{
    FijarClave(clave);
    Transaccion tx(m_con);
    const auto matriz = MatrizDelEscenario(clave);
    const MatrizTrafico& filasTrafico = *matriz;
    const std::int32_t localidad = filasTrafico.Localidad(m_contexto.IdLocalidad);
    const std::vector<FilaInfoTR> infoTR = trafico::LeerInfoTR(*this, clave);
    QHash<QString, std::size_t> centralTR;
    for (std::size_t i = 0; i < infoTR.size(); ++i) {
        const QString k = trafico::ClaveCentral(infoTR[i].IdOperador, infoTR[i].IdLocalidad, infoTR[i].IdCentral);
        if (!centralTR.contains(k))
            centralTR.insert(k, i);
    }

    std::vector<FilaRuta> rutas = LoadRutas(*this, clave);
    NormalizeRutas(rutas);

    const int proveedor = m_parametros.Entero(QStringLiteral("idProveedorTX"), 0);
    const double factorLE = m_parametros.Real(QStringLiteral("FactorLE"), 1.4);
    const auto sumarTrafico = [&](FilaRuta& r, int opOrigen, int origen, int opDestino, int destino) {
        const int t = filasTrafico.Buscar({m_contexto.IdOperador, localidad, opOrigen, origen, opDestino, destino});
        if (t < 0)
            return;
        const double total = TraficoSegunModo(filasTrafico, t).Total;
        r.TrafTotal += total;
        r.TrafTotalAplic += total;
        if (trafico::EsTexto(r.TipoRuta, "D"))
            r.TrafDirecto += total;
        else
            r.TrafAlto += total;
    };
    for (FilaRuta& r : rutas) {
        r.idProveedor = proveedor;
        if (!r.Vo.isNull() && !r.Ho.isNull() && !r.Vd.isNull() && !r.Hd.isNull()) {
            const QString unidades = r.Unidades.isNull() ? QStringLiteral("GRAD") : r.Unidades.toString();
            const double distancia
                = DistanciaCentrales(unidades, r.Vo.toString(), r.Ho.toString(), r.Vd.toString(), r.Hd.toString());
            r.LongitudLineaRecta = distancia;
            r.LongitudEnrutamiento = distancia * factorLE;
        }
        // Direct and high-usage routes carry the traffic given in both directions.
        if (trafico::EsTexto(r.TipoRuta, "D") || trafico::EsTexto(r.TipoRuta, "H")) {
            sumarTrafico(r, r.idOperadorOrigen, r.IdCentralOrigen, r.IdOperadorDestino, r.IdCentralDestino);
            sumarTrafico(r, r.IdOperadorDestino, r.IdCentralDestino, r.idOperadorOrigen, r.IdCentralOrigen);
        }
    }

    // A tandem route from an RSU or an LS carries all its origin's outgoing and incoming traffic.
    for (const char* clase : {"RSU", "LS"}) {
        for (FilaRuta& r : rutas) {
            if (!trafico::EsTexto(r.TipoRuta, "T") || !trafico::EsTexto(r.ClaseCentralOrigen, clase))
                continue;
            const auto it = centralTR.constFind(
                trafico::ClaveCentral(m_contexto.IdOperador, m_contexto.IdLocalidad, r.IdCentralOrigen));
            if (it == centralTR.constEnd())
                continue;
            const double nodo = infoTR[*it].TrafSaliente + infoTR[*it].TrafEntrante;
            r.TrafNodoANodoSuperior += nodo;
            r.TrafTotal += nodo;
            r.TrafTotalAplic += nodo;
        }
    }

    const double pDirecta = m_parametros.Real(QStringLiteral("ProbabilidadPerdidaRutaDir"), 0.002);
    const double pTandem = m_parametros.Real(QStringLiteral("ProbabilidadPerdidaRutaTan"), 0.01);
    const double desborde = m_parametros.Real(QStringLiteral("Desborde"), 0.2);
    for (FilaRuta& r : rutas) {
        double p = 0.0;
        if (trafico::EsTexto(r.TipoRuta, "D"))
            p = pDirecta;
        else if (trafico::EsTexto(r.TipoRuta, "H"))
            p = desborde;
        else if (trafico::EsTexto(r.TipoRuta, "T"))
            p = trafico::EsTexto(r.ClaseCentralOrigen, "RSU") ? pDirecta : pTandem;
        else
            continue; // interconnection routes keep 0 circuits and 0 E1
        r.CantCircuitos = NumCircuitosErlangB(p, r.TrafTotal);
        r.E1ruta = trafico::E1DeCircuitos(r.CantCircuitos);
    }

    trafico::EscribirInfoRUTA(*this, clave, rutas);
    tx.Commit();
}

} // namespace peln
