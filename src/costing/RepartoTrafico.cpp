// Every IX and ISP traffic row is shared, at each of its two ends, over the
// basic-service routes of the operator that end (or start) at that exchange,
// in proportion to their traffic against all basic traffic of the exchange.
//
// The matrix is read once and the shares are computed in memory, in the same
// order of operations the row-by-row update would use, so the figures are the
// same; only the basic rows that receive a share are written back.

#include "RepartoTrafico.h"

#include "ApoyoCosteo.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/EscrituraMasiva.h"
#include "data/Transaccion.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace peln {

using namespace costeo;

namespace {

const QString kBasico = QStringLiteral("TPBCL");
// An empty service is the basic service; services are compared trimmed, as the model steps do.
QString EsBasico(const QString& servicio)
{
    return QStringLiteral("UPPER(COALESCE(TRIM(%1), '')) IN (:basico, '')").arg(servicio);
}
const QString kEsBasico = EsBasico(QStringLiteral("Servicio"));

enum class Clase : std::uint8_t { Otra, Basico, IX, ISP };

// One traffic row, as much as the allotment needs of it.
struct Fila {
    qlonglong operador = 0, opOrigen = 0, origen = 0, opDestino = 0, destino = 0;
    double cant = 0; // CantTrafico, 0 when null
    bool origenNulo = true, destinoNulo = true, cantNula = true, opOrigenNulo = true, opDestinoNulo = true,
         operadorNulo = true;
    Clase clase = Clase::Otra; // by the service read without regard to case
    bool recibe = false; // a basic row as the update filter sees it
    qlonglong fila = 0; // SQLite's rowid
};

struct PorCentral {
    double suma = 0; // basic traffic ending (or starting) there
    double fuente = 0; // IX or ISP traffic to share there
};

struct Pasada {
    Clase fuente; // source rows
    bool porDestino; // the end used: destination (else origin)
    bool isp; // receiving column: CantTraficoISP (else CantTraficoIX)
};

} // namespace

QString TraficoIXISPInicial(const QString& servicio)
{
    return QStringLiteral("CASE WHEN %1 THEN 0 END").arg(EsBasico(servicio));
}

QString ServicioBasico()
{
    return kBasico;
}

void RepartirTraficoIXISP(Conexion& con, const ClaveEscenario& clave)
{
    const ParametrosSql esc = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
    const QString delEscenario = QStringLiteral("IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e");

    Transaccion tx(con);
    // On SQLite each row is written back by its rowid, which the zeroing update leaves alone: a
    // look-up by the row's columns costs several times more.
    const bool porRowid = !con.dialecto().esPostgres();
    std::vector<Fila> filas;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT Servicio, IdCentralOrigen, IdCentralDestino, CantTrafico, IdOperador, "
                             "idOperadorOrigen, idOperadorDestino, CASE WHEN ")
            + kEsBasico
            + QStringLiteral(" THEN 1 ELSE 0 END%1 FROM Trafico WHERE ")
                  .arg(porRowid ? QStringLiteral(", rowid") : QString())
            + delEscenario);
        for (const auto& p : esc)
            q.Bind(p.first, p.second);
        q.Bind(QStringLiteral("basico"), kBasico);
        q.Open();
        const auto entero = [](const QVariant& v, qlonglong& n, bool& nulo) {
            nulo = v.isNull();
            n = nulo ? 0 : v.toLongLong();
        };
        while (q.Next()) {
            Fila f;
            const QString s = Txt(q.Value(0)).trimmed().toUpper();
            if (s.isEmpty() || s == kBasico)
                f.clase = Clase::Basico;
            else if (s == u"IX")
                f.clase = Clase::IX;
            else if (s == u"ISP")
                f.clase = Clase::ISP;
            entero(q.Value(1), f.origen, f.origenNulo);
            entero(q.Value(2), f.destino, f.destinoNulo);
            const QVariant cant = q.Value(3);
            f.cantNula = cant.isNull();
            f.cant = Num(cant);
            entero(q.Value(4), f.operador, f.operadorNulo);
            entero(q.Value(5), f.opOrigen, f.opOrigenNulo);
            entero(q.Value(6), f.opDestino, f.opDestinoNulo);
            f.recibe = q.Value(7).toInt() != 0;
            if (porRowid)
                f.fila = q.Value(8).toLongLong();
            filas.push_back(f);
        }
        q.Close();
    }

    // Rows copied in just now start at 0 already: only the others are written.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Trafico SET CantTraficoIX = 0, CantTraficoISP = 0 WHERE ") + delEscenario
            + QStringLiteral(" AND ") + kEsBasico
            + QStringLiteral(" AND (CantTraficoIX IS NULL OR CantTraficoIX <> 0 OR CantTraficoISP IS NULL "
                             "OR CantTraficoISP <> 0)"),
        {esc[0], esc[1], esc[2], {QStringLiteral("basico"), kBasico}});

    // The new IX and ISP of each row; `toca` marks the rows some pass reached.
    std::vector<double> ix(filas.size(), 0.0), isp(filas.size(), 0.0);
    std::vector<bool> toca(filas.size(), false);
    static const Pasada pasadas[]
        = {{Clase::IX, true, false}, {Clase::IX, false, false}, {Clase::ISP, true, true}, {Clase::ISP, false, true}};
    for (const Pasada& pa : pasadas) {
        std::unordered_map<qlonglong, PorCentral> centrales;
        for (const Fila& f : filas) {
            if (pa.porDestino ? f.destinoNulo : f.origenNulo)
                continue; // a row without that exchange allots nothing there
            const qlonglong c = pa.porDestino ? f.destino : f.origen;
            if (f.clase == Clase::Basico)
                centrales[c].suma += f.cant;
            else if (f.clase == pa.fuente)
                centrales[c].fuente += f.cant;
        }
        for (std::size_t i = 0; i < filas.size(); ++i) {
            const Fila& f = filas[i];
            if (!f.recibe || f.cantNula || f.origenNulo || f.destinoNulo || f.origen == f.destino || f.operadorNulo)
                continue;
            const bool opNulo = pa.porDestino ? f.opDestinoNulo : f.opOrigenNulo;
            if (opNulo || (pa.porDestino ? f.opDestino : f.opOrigen) != f.operador)
                continue;
            const auto c = centrales.find(pa.porDestino ? f.destino : f.origen);
            // No basic traffic at the exchange: nothing to share it over.
            if (c == centrales.end() || c->second.fuente == 0.0 || c->second.suma == 0.0)
                continue;
            double& v = pa.isp ? isp[i] : ix[i];
            v = v + f.cant * c->second.fuente / c->second.suma;
            toca[i] = true;
        }
    }

    const QStringList columnas = {QStringLiteral("CantTraficoIX"), QStringLiteral("CantTraficoISP")};
    FilasValores cambios;
    if (porRowid) {
        for (std::size_t i = 0; i < filas.size(); ++i)
            if (toca[i])
                cambios.push_back({ix[i], isp[i], filas[i].fila});
        EscrituraMasiva::Actualizar(con, QStringLiteral("Trafico"), columnas, {QStringLiteral("rowid")}, cambios);
        tx.Commit();
        return;
    }
    // Rows alike in every column the shares depend on receive the same figures,
    // so the row is found by those columns; all of them are written in one go.
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (!toca[i])
            continue;
        const Fila& f = filas[i];
        cambios.push_back({ix[i], isp[i], clave.IdVersion, clave.IdProyecto, clave.IdEscenario, f.opOrigen, f.origen,
            f.opDestino, f.destino, f.operador, f.cant});
    }
    EscrituraMasiva::Actualizar(con, QStringLiteral("Trafico"), columnas,
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("idOperadorOrigen"), QStringLiteral("IdCentralOrigen"), QStringLiteral("idOperadorDestino"),
            QStringLiteral("IdCentralDestino"), QStringLiteral("IdOperador"), QStringLiteral("CantTrafico")},
        cambios, kEsBasico, {{QStringLiteral("basico"), kBasico}});
    tx.Commit();
}

} // namespace peln
