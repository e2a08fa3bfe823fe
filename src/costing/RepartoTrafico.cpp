// Every IX and ISP traffic row is shared, at each of its two ends, over the
// basic-service routes of the operator that end (or start) at that exchange,
// in proportion to their traffic against all basic traffic of the exchange.

#include "RepartoTrafico.h"

#include "ApoyoCosteo.h"

#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Transaccion.h"

#include <QHash>
#include <map>

namespace peln {

using namespace costeo;

namespace {

const QString kBasico = QStringLiteral("TPBCL");
// An empty service is the basic service; services are compared trimmed, as the model steps do.
const QString kEsBasico = QStringLiteral("UPPER(COALESCE(TRIM(Servicio), '')) IN (:basico, '')");

struct Pasada {
    const char* servicio; // source rows
    bool porDestino; // the end used: destination (else origin)
    const char* columna; // receiving column
};

struct PorCentral {
    double suma = 0; // basic traffic ending (or starting) there
    double fuente = 0; // IX or ISP traffic to share there
};

} // namespace

void RepartirTraficoIXISP(Conexion& con, const ClaveEscenario& clave)
{
    const ParametrosSql esc = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
    const QString delEscenario = QStringLiteral("IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e");

    std::vector<std::vector<QVariant>> filas;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT Servicio, IdCentralOrigen, IdCentralDestino, CantTrafico FROM Trafico WHERE ")
            + delEscenario);
        for (const auto& p : esc)
            q.Bind(p.first, p.second);
        q.Open();
        while (q.Next())
            filas.push_back({q.Value(0), q.Value(1), q.Value(2), q.Value(3)});
        q.Close();
    }
    const auto servicio = [](const QVariant& s) {
        const QString t = Txt(s).trimmed().toUpper();
        return t.isEmpty() ? kBasico : t;
    };

    Transaccion tx(con);
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Trafico SET CantTraficoIX = 0, CantTraficoISP = 0 WHERE ") + delEscenario
            + QStringLiteral(" AND ") + kEsBasico,
        {esc[0], esc[1], esc[2], {QStringLiteral("basico"), kBasico}});

    static const Pasada pasadas[] = {{"IX", true, "CantTraficoIX"}, {"IX", false, "CantTraficoIX"},
        {"ISP", true, "CantTraficoISP"}, {"ISP", false, "CantTraficoISP"}};
    for (const Pasada& pa : pasadas) {
        const int extremo = pa.porDestino ? 2 : 1;
        std::map<qlonglong, PorCentral> centrales;
        for (const auto& f : filas) {
            if (f[extremo].isNull())
                continue; // a row without that exchange allots nothing there
            const QString s = servicio(f[0]);
            if (s == kBasico)
                centrales[f[extremo].toLongLong()].suma += Num(f[3]);
            else if (s == QLatin1String(pa.servicio))
                centrales[f[extremo].toLongLong()].fuente += Num(f[3]);
        }
        const QString col = Identificador(QString::fromUtf8(pa.columna));
        const QString fin = pa.porDestino ? QStringLiteral("Destino") : QStringLiteral("Origen");
        Consulta q(con);
        q.Add(QStringLiteral("UPDATE Trafico SET %1 = COALESCE(%1, 0) + CantTrafico * :q / :s").arg(col));
        q.Add(QStringLiteral("WHERE ") + delEscenario + QStringLiteral(" AND ") + kEsBasico);
        q.Add(QStringLiteral("AND IdCentralOrigen <> IdCentralDestino AND CantTrafico IS NOT NULL"));
        q.Add(QStringLiteral("AND idOperador%1 = IdOperador AND IdCentral%1 = :c").arg(fin));
        q.Prepare();
        for (const auto& [central, c] : centrales) {
            // No basic traffic at the exchange: nothing to share it over.
            if (c.fuente == 0.0 || c.suma == 0.0)
                continue;
            for (const auto& p : esc)
                q.Bind(p.first, p.second);
            q.Bind(QStringLiteral("basico"), kBasico);
            q.Bind(QStringLiteral("q"), c.fuente).Bind(QStringLiteral("s"), c.suma).Bind(QStringLiteral("c"), central);
            q.Exec();
        }
    }
    tx.Commit();
}

} // namespace peln
