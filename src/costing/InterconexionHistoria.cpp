// Interconnection, first two methods of the IX step (also called by the traffic
// module load): the scenario's routes, counterparts and own exchanges from the
// version's monthly history, then each route's trend, design traffic,
// circuits and E1s. The lists live in the interconnection state of TDatos,
// under the scenario's key.

#include "ApoyoCosteo.h"
#include "InterconexionCalculo.h"

#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace peln {

using namespace costeo;

void LlenarMesesVacios(std::array<double, 12>& meses)
{
    double suma = 0;
    int n = 0;
    for (double m : meses) {
        suma += m;
        if (m != 0.0)
            ++n;
    }
    if (n == 0)
        return;
    const double media = suma / n;
    for (double& m : meses)
        if (m == 0.0)
            m = media;
}

int CalcularTendencia(RutaIX& r)
{
    for (auto& mes : r.Pico)
        std::sort(mes.begin(), mes.end(), std::greater<double>());
    r.MayorPico2 = r.MayorPico4 = 0;
    r.mesMayorPico2 = r.mesMayorPico4 = -1;
    for (int m = 0; m < 12; ++m) {
        if (r.Pico[m][1] > r.MayorPico2) {
            r.MayorPico2 = r.Pico[m][1];
            r.mesMayorPico2 = m + 1;
        }
        if (r.Pico[m][3] > r.MayorPico4) {
            r.MayorPico4 = r.Pico[m][3];
            r.mesMayorPico4 = m + 1;
        }
    }
    r.pendiente = 0;
    r.Ap = 0;
    if (r.MayorPico2 == 0.0 && r.MayorPico4 == 0.0)
        return 0;

    // Trend over every positive peak, with geometric means (a stated model rule)
    // taken through logarithms so that 48 factors cannot overflow.
    long double n = 0, Sx = 0, Sxx = 0, Sxy = 0, lnX = 0, lnY = 0;
    int negativos = 0;
    int primerMes = 0;
    bool mesesIguales = true;
    for (int m = 0; m < 12; ++m)
        for (double y : r.Pico[m]) {
            if (y < 0.0)
                ++negativos;
            if (!(y > 0.0))
                continue;
            const long double x = m + 1;
            if (n == 0)
                primerMes = m + 1;
            else if (m + 1 != primerMes)
                mesesIguales = false;
            n += 1;
            Sx += x;
            Sxx += x * x;
            Sxy += x * y;
            lnX += std::log(x);
            lnY += std::log(static_cast<long double>(y));
        }
    const long double Gx = std::exp(lnX / n);
    const long double Gy = std::exp(lnY / n);
    // The logarithms leave noise where the exact value is 0 (every point in one month, or every
    // peak equal), and its sign would pick the other peak: such a difference counts as 0.
    const auto diferencia = [](long double a, long double b) {
        const long double d = a - b;
        return std::fabs(d) <= 1e-12L * std::max(std::fabs(a), std::fabs(b)) ? 0.0L : d;
    };
    const long double D = mesesIguales ? 0.0L : diferencia(Sxx, Gx * Sx);
    r.pendiente = D != 0.0L ? static_cast<double>(diferencia(Sxy, Gy * Sx) / D) : 1000.0;
    r.Ap = r.pendiente > 0.0 ? r.MayorPico2 : r.MayorPico4;
    return negativos;
}

namespace {

// The six ends of a route, in the order both history tables are matched on.
const QStringList& extremos()
{
    static const QStringList c = {"IdOperadorOrigen", "IdOperadorDestino", "IdLocalidadOrigen", "IdLocalidadDestino",
        "IdCentralOrigen", "IdCentralDestino"};
    return c;
}

QString columnaMinutos(int mes, int sentido)
{
    return QStringLiteral("Trafmin%1%2")
        .arg(mes + 1, 2, 10, QChar(u'0'))
        .arg(sentido == 0 ? QStringLiteral("in") : QStringLiteral("out"));
}

// Accepted rows of the version, operator and locality between two operators; the
// order of the natural columns stands for the order the rows were read.
QString historia(const QString& tabla)
{
    return QStringLiteral("SELECT * FROM %1 WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l "
                          "AND IdOperadorOrigen <> IdOperadorDestino AND COALESCE(Loaded, 0) = 0 "
                          "ORDER BY COALESCE(IdLocalidadOrigen, ''), COALESCE(IdOperadorOrigen, 0), "
                          "COALESCE(IdCentralOrigen, ''), COALESCE(IdLocalidadDestino, ''), "
                          "COALESCE(IdOperadorDestino, 0), COALESCE(IdCentralDestino, '')")
        .arg(Identificador(tabla));
}

// The own end of a route: its exchange identifier, or empty when neither end is the operator's.
bool ExtremoPropio(const RutaIX& r, int operador, QString& central)
{
    if (r.IdOperadorOrigen == operador)
        central = r.CodCentralOrigen;
    else if (r.IdOperadorDestino == operador)
        central = r.CodCentralDestino;
    else
        return false;
    return true;
}

} // namespace

void TDatos::CargarTraficoIX(const ClaveEscenario& clave)
{
    FijarClave(clave);
    ValoresInterconexion& ix = Interconexion().De(ClaveDe(clave));
    ix.ListaRutas.clear();
    ix.ListaInterconexiones.clear();
    ix.ListaCentrales.clear();

    const ParametrosSql filtro = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("o"), clave.IdOperador},
        {QStringLiteral("l"), clave.IdLocalidad}};
    const FilasMemoria h1 = CargarFilas(historia(QStringLiteral("TRH1")), filtro);
    const FilasMemoria h2
        = CargarFilas(historia(QStringLiteral("TRH2")) + QStringLiteral(", COALESCE(TipoRuta, '')"), filtro);
    const IndiceFilas h2PorRuta(h2, extremos());
    // The minutes of each TRH2 row as they stand in the table, by direction and month.
    std::vector<std::array<std::array<double, 12>, 2>> minutosH2(static_cast<std::size_t>(h2.Cantidad()));
    // Every row a write-back below can reach is among these, so with no minutes missing a route whose
    // months need no filling would only write back what its rows hold: it is left alone. A missing
    // minute is written as 0, so then every route is written.
    bool algunoSinMinutos = false;
    for (int f = 0; f < h2.Cantidad(); ++f)
        for (int s = 0; s < 2; ++s)
            for (int m = 0; m < 12; ++m) {
                const QVariant v = h2.Valor(f, columnaMinutos(m, s));
                algunoSinMinutos = algunoSinMinutos || v.isNull();
                minutosH2[static_cast<std::size_t>(f)][s][m] = Num(v);
            }

    for (int i = 0; i < h1.Cantidad(); ++i) {
        const auto val = [&](const char* c) { return h1.Valor(i, QString::fromUtf8(c)); };
        RutaIX r;
        r.IdOperador = val("IdOperador").toInt();
        r.IdLocalidad = Txt(val("IdLocalidad"));
        r.IdLocalidadOrigen = Txt(val("IdLocalidadOrigen"));
        r.IdOperadorOrigen = val("IdOperadorOrigen").toInt();
        r.CodCentralOrigen = Txt(val("CodCentralOrigen"));
        r.IdCentralOrigen = Txt(val("IdCentralOrigen"));
        r.IdLocalidadDestino = Txt(val("IdLocalidadDestino"));
        r.IdOperadorDestino = val("IdOperadorDestino").toInt();
        r.CodCentralDestino = Txt(val("CodCentralDestino"));
        r.IdCentralDestino = Txt(val("IdCentralDestino"));
        r.Servicio = Txt(val("Servicio"));
        r.CantTrafico = Num(val("CantTrafico"));
        for (int k = 0; k < 4; ++k)
            for (int m = 0; m < 12; ++m)
                r.Pico[m][k] = Num(h1.Valor(i, QStringLiteral("pico%1%2").arg(k + 1).arg(m + 1, 2, 10, QChar(u'0'))));
        ix.ListaRutas.push_back(std::move(r));
    }

    Transaccion tx(Connection());
    for (RutaIX& r : ix.ListaRutas) {
        const int f = h2PorRuta.Buscar({r.IdOperadorOrigen, r.IdOperadorDestino, r.IdLocalidadOrigen,
            r.IdLocalidadDestino, r.IdCentralOrigen, r.IdCentralDestino});
        if (f < 0)
            continue;
        auto& guardados = minutosH2[static_cast<std::size_t>(f)];
        r.TipoRuta = Txt(h2.Valor(f, QStringLiteral("TipoRuta")));
        r.TipoTrafico = Txt(h2.Valor(f, QStringLiteral("TipoTrafico")));
        r.E1Activos = Num(h2.Valor(f, QStringLiteral("E1Activos")));
        auto sentido = guardados;
        for (auto& meses : sentido)
            LlenarMesesVacios(meses);
        for (int m = 0; m < 12; ++m)
            for (int s = 0; s < 2; ++s)
                r.Trafmin[m][s] = sentido[s][m];
        if (!algunoSinMinutos && sentido == guardados)
            continue;

        // Back into the same TRH2 row: its ends and its minutes as read pick it out.
        Consulta q(Connection());
        QStringList donde = {QStringLiteral("IdVersion = :v"), QStringLiteral("IdOperador = :o"),
            QStringLiteral("IdLocalidad = :l"), QStringLiteral("COALESCE(Loaded, 0) = 0")};
        QStringList asignar;
        for (const QString& c : extremos()) {
            const QVariant x = h2.Valor(f, c);
            if (x.isNull()) {
                donde << Identificador(c) + QStringLiteral(" IS NULL");
            } else {
                donde << QStringLiteral("%1 = :k_%1").arg(Identificador(c));
                q.Bind(QStringLiteral("k_") + c, x);
            }
        }
        for (int m = 0; m < 12; ++m)
            for (int s = 0; s < 2; ++s) {
                const QString c = columnaMinutos(m, s);
                donde << QStringLiteral("COALESCE(%1, 0) = :a_%1").arg(c);
                asignar << QStringLiteral("%1 = :n_%1").arg(c);
                q.Bind(QStringLiteral("a_") + c, guardados[s][m]);
                q.Bind(QStringLiteral("n_") + c, sentido[s][m]);
            }
        // A later route of the same ends finds the row as it now stands.
        guardados = sentido;
        q.Add(QStringLiteral("UPDATE TRH2 SET ") + asignar.join(QStringLiteral(", ")));
        q.Add(QStringLiteral("WHERE ") + donde.join(QStringLiteral(" AND ")));
        q.Bind(QStringLiteral("v"), clave.IdVersion)
            .Bind(QStringLiteral("o"), clave.IdOperador)
            .Bind(QStringLiteral("l"), clave.IdLocalidad);
        q.ExecSQL();
    }
    tx.Commit();

    for (const RutaIX& r : ix.ListaRutas) {
        const int contraparte = r.IdOperadorOrigen == r.IdOperador ? r.IdOperadorDestino : r.IdOperadorOrigen;
        if (std::none_of(ix.ListaInterconexiones.begin(), ix.ListaInterconexiones.end(),
                [&](const InterconexionIX& c) { return c.IdOperador == contraparte; })) {
            InterconexionIX c;
            c.IdOperador = contraparte;
            ix.ListaInterconexiones.push_back(c);
        }
        QString central;
        if (!ExtremoPropio(r, clave.IdOperador, central))
            continue;
        if (std::none_of(ix.ListaCentrales.begin(), ix.ListaCentrales.end(),
                [&](const CentralIX& c) { return c.IdCentral == central; })) {
            CentralIX c;
            c.IdCentral = central;
            ix.ListaCentrales.push_back(c);
        }
    }
}

void TDatos::ProcesarTraficoIX(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const ParametrosEscenario& par = ParametrosDe(*this, clave);
    ValoresInterconexion& ix = Interconexion().De(ClaveDe(clave));

    for (RutaIX& r : ix.ListaRutas)
        if (CalcularTendencia(r) > 0)
            Advertir(QStringLiteral("La ruta de interconexión %1-%2 a %3-%4 tiene picos de tráfico negativos en TRH1; "
                                    "no se tienen en cuenta para la tendencia.")
                         .arg(r.IdOperadorOrigen)
                         .arg(r.IdCentralOrigen)
                         .arg(r.IdOperadorDestino)
                         .arg(r.IdCentralDestino));

    const double P = par.Real(QStringLiteral("ProbabilidadPerdida"), 0.002);
    ix.TotalE1IX = 0;
    for (RutaIX& r : ix.ListaRutas) {
        r.Nc = NumCircuitosErlangB(P, r.Ap);
        r.E1 = Ceil(r.Nc / 30.0);
        ix.TotalE1IX += r.E1;
    }

    const double M = par.Real(QStringLiteral("MSUporLlamada"), 5);
    const double L = par.Real(QStringLiteral("LongitudPromedioMensaje"), 184);
    const double T = par.Real(QStringLiteral("DuracPromUnaLlamada"), 90);
    const double V = par.Real(QStringLiteral("VelocidadEnlace"), 64000);
    for (RutaIX& r : ix.ListaRutas) {
        r.A_s = (T != 0.0 && V != 0.0) ? r.Ap * M * L / (T * 2.0 * V) : 0.0;
        r.Ncs = NumCircuitosErlangB(P, r.A_s);
        r.E1s = Ceil(r.Ncs / 30.0);
    }

    for (CentralIX& c : ix.ListaCentrales) {
        c.Ap = c.Nc = c.E1 = c.E1S = 0;
        for (const RutaIX& r : ix.ListaRutas) {
            QString propia;
            if (!ExtremoPropio(r, clave.IdOperador, propia) || propia != c.IdCentral)
                continue;
            c.Ap += r.Ap;
            c.Nc += r.Nc;
            c.E1 += r.E1;
            c.E1S += r.E1s;
        }
    }
}

} // namespace peln
