// Traffic per exchange (InfoTR): subscribers, busy-hour traffic and call
// attempts (algorithms 31 and 32), the traffic of the exchanges directly below,
// the traffic matrix sums, the signalling traffic with its E1, and the rule
// that says how much of a traffic row counts in each traffic mode.

#include "FilasTrafico.h"
#include "MatrizTrafico.h"

#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QHash>

namespace peln {

namespace {

const QString kInfoTR = QStringLiteral("InfoTR");

// A sum of two counts that is empty when either part is empty.
QVariant SumaONula(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return QVariant();
    return QVariant::fromValue(RedondearEntero(a.toDouble() + b.toDouble()));
}

// A value the computation cannot do without: empty stops the step naming the row and column.
double Exigido(const QVariant& v, const TDatos::FilaInfoTR& r, const char* columna)
{
    if (v.isNull())
        throw ErrorUsuario(QStringLiteral("La columna %1 de InfoTR para la central %2 (Escenario %3) está vacía y "
                                          "el cálculo del tráfico la necesita. Complete los abonados de la central "
                                          "o los parámetros de tráfico del escenario y calcule de nuevo.")
                               .arg(QLatin1String(columna))
                               .arg(r.IdCentral)
                               .arg(r.IdEscenario));
    return v.toDouble();
}

// Call time in seconds; empty reads as 0, which means no call time.
double Segundos(const QVariant& tiempo)
{
    return tiempo.isNull() ? 0.0 : tiempo.toDouble();
}

QHash<QString, std::size_t> IndicePorCentral(const std::vector<TDatos::FilaInfoTR>& filas)
{
    QHash<QString, std::size_t> indice;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const QString k = trafico::ClaveCentral(filas[i].IdOperador, filas[i].IdLocalidad, filas[i].IdCentral);
        if (!indice.contains(k))
            indice.insert(k, i);
    }
    return indice;
}

} // namespace

// ---- how much of a traffic row counts

namespace {

TDatos::TraficoModo SegunModo(double base, double ix, double isp, int ModoTrafico)
{
    double total = base;
    switch (ModoTrafico) {
    case 2:
        total = base + ix;
        break;
    case 3:
        total = base + isp;
        break;
    case 4:
        total = base + ix + isp;
        break;
    case 5:
        total = ix;
        break;
    case 6:
        total = isp;
        break;
    case 7:
        total = ix + isp;
        break;
    default:
        break;
    }
    return {base, total};
}

// The basic-service rows of the scenario: an empty service is the basic one. A fixed order, so the
// row a route finds first is the same on both engines: by route, an explicit "TPBCL" row before an
// empty one.
QString SqlTrafico(const QString& columnas)
{
    return QStringLiteral("SELECT %5 FROM Trafico WHERE %1 AND %4 ORDER BY %2, "
                          "CASE WHEN %6 = 'TPBCL' THEN 0 WHEN Servicio IS NULL THEN 2 ELSE 1 END, "
                          "%3")
        .arg(trafico::FiltroEscenario(),
            TerminosNulosPrimero({QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"),
                QStringLiteral("idOperadorOrigen"), QStringLiteral("IdCentralOrigen"),
                QStringLiteral("idOperadorDestino"), QStringLiteral("IdCentralDestino")}),
            TerminosNulosPrimero(
                {QStringLiteral("CantTrafico"), QStringLiteral("CantTraficoIX"), QStringLiteral("CantTraficoISP")}),
            trafico::FiltroServicioBasico(), columnas, servicio::SqlNormalizado(QStringLiteral("Servicio")));
}

} // namespace

TDatos::TraficoModo TDatos::TraficoSegunModo(const QVariant& CantTrafico, const QVariant& CantTraficoIX,
    const QVariant& CantTraficoISP, const QVariant& Servicio, int ModoTrafico, int MetodoImportacionTR)
{
    double base = peln::NuloACero(CantTrafico);
    if (MetodoImportacionTR != 0) {
        if (servicio::EsIXoISP(Servicio))
            base = 0.0;
    }
    return SegunModo(base, peln::NuloACero(CantTraficoIX), peln::NuloACero(CantTraficoISP), ModoTrafico);
}

const std::pair<int, int>& TDatos::modoTrafico() const
{
    // Asked for every traffic row: the two parameters are read once per run.
    if (!m_modoTrafico)
        m_modoTrafico
            = std::make_pair(static_cast<int>(RedondearEntero(m_parametros.Exigir(QStringLiteral("ModoTrafico")))),
                m_parametros.Entero(QStringLiteral("MetodoImportacionTR"), 0));
    return *m_modoTrafico;
}

TDatos::TraficoModo TDatos::TraficoSegunModo(const FilasMemoria& Trafico, int fila) const
{
    const FilasMemoria::Fila& r = Trafico[fila];
    const auto v = [&](const QString& columna) -> const QVariant& {
        return r[static_cast<std::size_t>(Trafico.Columna(columna))];
    };
    const auto [modo, metodo] = modoTrafico();
    return TraficoSegunModo(v(QStringLiteral("CantTrafico")), v(QStringLiteral("CantTraficoIX")),
        v(QStringLiteral("CantTraficoISP")), v(QStringLiteral("Servicio")), modo, metodo);
}

TDatos::TraficoModo TDatos::TraficoSegunModo(const MatrizTrafico& Trafico, int fila) const
{
    const MatrizTrafico::Fila& r = Trafico[fila];
    const auto [modo, metodo] = modoTrafico();
    const double base = metodo != 0 && r.ServicioIXISP ? 0.0 : r.CantTrafico;
    return SegunModo(base, r.CantTraficoIX, r.CantTraficoISP, modo);
}

FilasMemoria TDatos::CargarTrafico(const ClaveEscenario& clave)
{
    return CargarFilas(SqlTrafico(QStringLiteral("IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, "
                                                 "idOperadorOrigen, IdCentralOrigen, idOperadorDestino, "
                                                 "IdCentralDestino, Servicio, CantTrafico, CantTraficoIX, "
                                                 "CantTraficoISP")),
        trafico::ValoresEscenario(clave));
}

std::shared_ptr<const MatrizTrafico> TDatos::MatrizDelEscenario(const ClaveEscenario& clave)
{
    if (m_matriz && m_claveMatriz.IdVersion == clave.IdVersion && m_claveMatriz.IdProyecto == clave.IdProyecto
        && m_claveMatriz.IdEscenario == clave.IdEscenario)
        return m_matriz;
    Consulta q(m_con);
    const QString columnas = QStringLiteral("IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, "
                                            "idOperadorDestino, IdCentralDestino, Servicio, CantTrafico, "
                                            "CantTraficoIX, CantTraficoISP");
    // The rows are put in order here, not by the engine: sorting on twenty terms costs either engine
    // several times the reading, and PostgreSQL would order localities by its own collation, so the
    // two engines would go through the rows in different orders. The basic-service rows are picked
    // there too, by the same rule: the statement's upper-casing of every row's service in the
    // database's collation costs PostgreSQL more than the whole reading.
    q.Add(QStringLiteral("SELECT %1 FROM Trafico WHERE %2").arg(columnas, trafico::FiltroEscenario()));
    q.Bind(trafico::ValoresEscenario(clave));
    q.AbrirLecturaLarga();
    auto matriz = std::make_shared<const MatrizTrafico>(MatrizTrafico::Leer(q));
    q.Close();
    if (m_enCorrida || m_enPaso) {
        m_claveMatriz = clave;
        m_matriz = matriz;
    }
    return matriz;
}

void TDatos::EmpezarPaso()
{
    m_enPaso = true;
    m_catalogos.clear();
    if (!m_enCorrida) {
        m_matriz.reset();
        olvidarPrecios();
    }
}

void TDatos::TerminarPaso()
{
    m_enPaso = false;
    m_catalogos.clear();
    if (!m_enCorrida) {
        m_matriz.reset();
        olvidarPrecios();
    }
}

// ---- the TR step

void TDatos::BlanquearTrafico(const ClaveEscenario& clave)
{
    FijarClave(clave);
    Transaccion tx(m_con);
    BorrarDeEscenario(kInfoTR, clave);
    BorrarDeEscenario(QStringLiteral("InfoRUTA"), clave);
    tx.Commit();
}

void TDatos::CargarInfoTR(const ClaveEscenario& clave)
{
    FijarClave(clave);
    Transaccion tx(m_con);

    // An exchange without equipment takes its supplier's first equivalence, in the order
    // BuscarEquipoEquivalente reads; one statement for the scenario.
    ParametrosSql valores = trafico::ValoresEscenario(clave);
    valores.emplace_back(QStringLiteral("vacio"), QString(QLatin1String("")));
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE Centrales SET idEquipo = COALESCE((SELECT ce.idEquipo FROM CentralEquiv ce "
                       "WHERE ce.idProveedor = Centrales.IdProveedor "
                       "ORDER BY COALESCE(ce.idProveedorEquiv, 0), COALESCE(ce.idEquipo, '') LIMIT 1), idEquipo) "
                       "WHERE %1 AND (idEquipo IS NULL OR idEquipo = :vacio) AND IdProveedor IS NOT NULL "
                       "AND VersionCentral IS NOT NULL")
            .arg(trafico::FiltroEscenario()),
        valores);

    const FilasMemoria centrales = CargarFilas(
        QStringLiteral("SELECT IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, ClaseCentral, "
                       "CantAbonadosEnServicio, CantAbonadosAlamRes, CantAbonadosInalamRes, CantAbonadosAlamNoRes, "
                       "CantAbonadosInalamNoRes, TiempoLlamada FROM Centrales WHERE %1 "
                       "ORDER BY IdOperador, IdLocalidad, IdCentral")
            .arg(trafico::FiltroEscenario()),
        trafico::ValoresEscenario(clave));

    const QVariant duracion = m_parametros.Valor(QStringLiteral("DuracPromUnaLlamada"));
    std::vector<FilaInfoTR> filas;
    filas.reserve(static_cast<std::size_t>(centrales.Cantidad()));
    for (int i = 0; i < centrales.Cantidad(); ++i) {
        const auto v = [&](const char* c) { return centrales.Valor(i, QLatin1String(c)); };
        FilaInfoTR r;
        r.IdVersion = v("IdVersion").toInt();
        r.IdProyecto = v("IdProyecto").toInt();
        r.IdEscenario = v("IdEscenario").toInt();
        r.IdOperador = v("IdOperador").toInt();
        r.IdLocalidad = v("IdLocalidad").toString();
        r.IdCentral = v("IdCentral").toInt();
        r.ClaseCentral = v("ClaseCentral");
        r.CantAbonadosEnServicio = v("CantAbonadosEnServicio");
        r.CantAbonadosRes = SumaONula(v("CantAbonadosAlamRes"), v("CantAbonadosInalamRes"));
        r.CantAbonadosComerc = SumaONula(v("CantAbonadosAlamNoRes"), v("CantAbonadosInalamNoRes"));
        r.TrafPromPorAbonado = m_parametros.Valor(QStringLiteral("TrafPromPorAbonado"));
        r.TrafPromAbonRes = m_parametros.Valor(QStringLiteral("TrafPromAbonRes"));
        r.TrafPromAbonNoRes = m_parametros.Valor(QStringLiteral("TrafPromAbonNoRes"));
        r.TiempoLlamada = v("TiempoLlamada").isNull() ? duracion : v("TiempoLlamada");
        filas.push_back(std::move(r));
    }
    trafico::EscribirInfoTR(*this, clave, filas);
    tx.Commit();
}

void TDatos::AlgoritmoBHCA(std::vector<FilaInfoTR>& InfoTR) const
{
    for (FilaInfoTR& r : InfoTR) {
        const double R = Exigido(r.CantAbonadosRes, r, "CantAbonadosRes");
        const double C = Exigido(r.CantAbonadosComerc, r, "CantAbonadosComerc");
        const double tR = Exigido(r.TrafPromAbonRes, r, "TrafPromAbonRes");
        const double tC = Exigido(r.TrafPromAbonNoRes, r, "TrafPromAbonNoRes");
        if (R != 0.0 && C != 0.0 && tR != 0.0 && tC != 0.0)
            r.TrafPromHoraPico = R * tR + C * tC;
        else
            r.TrafPromHoraPico = Exigido(r.CantAbonadosEnServicio, r, "CantAbonadosEnServicio")
                * Exigido(r.TrafPromPorAbonado, r, "TrafPromPorAbonado");
        // Without a call time there are no call attempts.
        const double T = Segundos(r.TiempoLlamada);
        r.BHCA = T != 0.0 ? r.TrafPromHoraPico * 3600.0 / T : 0.0;
    }
}

void TDatos::AplicarAlgoritmoTRI(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TRI);
    FijarClave(clave);
    if (AlgoritmoActivo(clave, 31))
        trafico::ActualizarInfoTR(*this, clave, [this](std::vector<FilaInfoTR>& filas) { AlgoritmoBHCA(filas); });
}

void TDatos::AcumularTraficoMenores(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const FilasMemoria relaciones = CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, idCentralSuperior FROM RelacCentrales WHERE %1 "
                       "ORDER BY IdCentral")
            .arg(trafico::FiltroEscenario()),
        trafico::ValoresEscenario(clave));
    const IndiceFilas porCentral(
        relaciones, {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")});
    const int colSuperior = relaciones.Columna(QStringLiteral("idCentralSuperior"));
    trafico::ActualizarInfoTR(*this, clave, [&](std::vector<FilaInfoTR>& filas) {
        const QHash<QString, std::size_t> indice = IndicePorCentral(filas);
        // Each superior receives the own traffic of the exchanges directly below it; the
        // traffic read never includes what this walk adds.
        for (const char* clase : {"RSU", "LS", "TLS"}) {
            for (const FilaInfoTR& r : filas) {
                if (!trafico::EsTexto(r.ClaseCentral, clase))
                    continue;
                const int rel = porCentral.Buscar({m_contexto.IdOperador, m_contexto.IdLocalidad, r.IdCentral});
                if (rel < 0)
                    continue;
                const QVariant superior = relaciones.Valor(rel, colSuperior);
                if (superior.isNull())
                    continue;
                const auto it = indice.constFind(
                    trafico::ClaveCentral(m_contexto.IdOperador, m_contexto.IdLocalidad, superior.toInt()));
                if (it == indice.constEnd())
                    continue;
                FilaInfoTR& sup = filas[*it];
                sup.TrafPromHoraPicoCentrMenores += r.TrafPromHoraPico;
                sup.NumCentrMenores += 1;
            }
        }
    });
}

void TDatos::AlgoritmoBHCATotal(std::vector<FilaInfoTR>& InfoTR) const
{
    for (FilaInfoTR& r : InfoTR) {
        r.TrafPromHoraPicoTotal = r.TrafPromHoraPico + r.TrafPromHoraPicoCentrMenores;
        const double T = Segundos(r.TiempoLlamada);
        r.BHCATotal = T != 0.0 ? r.TrafPromHoraPicoTotal * 3600.0 / T : 0.0;
    }
}

void TDatos::AplicarAlgoritmoTR(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TR);
    FijarClave(clave);
    if (AlgoritmoActivo(clave, 32))
        trafico::ActualizarInfoTR(*this, clave, [this](std::vector<FilaInfoTR>& filas) { AlgoritmoBHCATotal(filas); });
}

void TDatos::CalcularMatrizTrafico(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const auto matriz = MatrizDelEscenario(clave);
    const MatrizTrafico& filasTrafico = *matriz;
    trafico::ActualizarInfoTR(*this, clave, [&](std::vector<FilaInfoTR>& filas) {
        const QHash<QString, std::size_t> indice = IndicePorCentral(filas);

        // Operator and locality are the context's: each exchange's key is built once, not once a row.
        QHash<int, FilaInfoTR*> porCentral;
        const auto buscar = [&](bool nula, int id) -> FilaInfoTR* {
            if (nula)
                return nullptr;
            const auto hallada = porCentral.constFind(id);
            if (hallada != porCentral.constEnd())
                return *hallada;
            const auto it = indice.constFind(trafico::ClaveCentral(m_contexto.IdOperador, m_contexto.IdLocalidad, id));
            FilaInfoTR* r = it == indice.constEnd() ? nullptr : &filas[*it];
            porCentral.insert(id, r);
            return r;
        };

        for (int i = 0; i < filasTrafico.Cantidad(); ++i) {
            const TraficoModo t = TraficoSegunModo(filasTrafico, i);
            // Call attempts of the row's base traffic at the changed exchange's call time.
            const auto dinamico = [&](const FilaInfoTR& r) {
                const double T = Segundos(r.TiempoLlamada);
                return (T > 0.0 && t.Base != 0.0) ? RoundHalfEven(t.Base * 3600.0 / T) : 0.0;
            };
            const MatrizTrafico::Fila& f = filasTrafico[i];
            const bool sinOrigen = f.EsNulo(MatrizTrafico::NuloCentralOrigen);
            const bool sinDestino = f.EsNulo(MatrizTrafico::NuloCentralDestino);
            const bool local = !sinOrigen && !sinDestino && f.IdCentralOrigen == f.IdCentralDestino;
            if (!local) {
                if (FilaInfoTR* d = buscar(sinDestino, f.IdCentralDestino)) {
                    d->TrafEntrante += t.Total;
                    d->TrafEstatico += t.Total;
                    d->TrafOtrosOperadores += t.Total - t.Base;
                    d->TrafDinamico += dinamico(*d);
                }
                if (FilaInfoTR* o = buscar(sinOrigen, f.IdCentralOrigen)) {
                    o->TrafSaliente += t.Total;
                    o->TrafEstatico += t.Total;
                    o->TrafOtrosOperadores += t.Total - t.Base;
                    o->TrafDinamico += dinamico(*o);
                }
            } else if (FilaInfoTR* r = buscar(sinOrigen, f.IdCentralOrigen)) {
                r->TrafLocal += t.Base;
                r->TrafEstatico += t.Total;
                r->TrafOtrosOperadores += t.Total - t.Base;
                r->TrafDinamico += dinamico(*r);
            }
        }
    });
}

void TDatos::CalcularSenalizacion(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::TR);
    FijarClave(clave);
    // Empty message parameters mean no signalling traffic (not the parameters' general defaults).
    const double M = m_parametros.Real(QStringLiteral("MSUporLlamada"), 0.0);
    const double L = m_parametros.Real(QStringLiteral("LongitudPromedioMensaje"), 0.0);
    const double duracion = m_parametros.Real(QStringLiteral("DuracPromUnaLlamada"), 90.0);
    const double V = m_parametros.Real(QStringLiteral("VelocidadEnlace"), 64000.0);
    const double P = m_parametros.Real(QStringLiteral("ProbabilidadPerdida"), 0.002);
    trafico::ActualizarInfoTR(*this, clave, [&](std::vector<FilaInfoTR>& filas) {
        for (FilaInfoTR& r : filas) {
            const double T = r.TiempoLlamada.isNull() ? duracion : r.TiempoLlamada.toDouble();
            r.TrafSenalizacion = (T != 0.0 && V != 0.0) ? r.TrafSaliente * M * L / (T * 2.0 * V) : 0.0;
            r.E1Senalizacion = trafico::E1DeCircuitos(NumCircuitosErlangB(P, r.TrafSenalizacion));
        }
    });
}

} // namespace peln
