// The side updates of two module loads: the projected traffic of the
// interconnection routes written back into the version's TRH1 before the
// traffic copy, and the loop distances and pairs-metre after the outside-plant
// copies.

#include "ModulosEscenario.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace peln {

namespace {

// The route's two operators, two localities, the operator's two exchange codes and the service.
const QStringList kExtremos = {"IdOperadorOrigen", "IdOperadorDestino", "IdLocalidadOrigen", "IdLocalidadDestino",
    "IdCentralOrigen", "IdCentralDestino", "Servicio"};

QString clave(const RutaIX& r)
{
    return QStringList{QString::number(r.IdOperadorOrigen), QString::number(r.IdOperadorDestino),
        r.IdLocalidadOrigen.toLower(), r.IdLocalidadDestino.toLower(), r.IdCentralOrigen.toLower(),
        r.IdCentralDestino.toLower(), r.Servicio.toLower()}
        .join(QChar(0x1f));
}

} // namespace

void ModulosEscenario::rutasTrafico()
{
    const ClaveEscenario& c = m_esc.clave;
    m_datos.CargarTraficoIX(c);
    m_datos.ProcesarTraficoIX(c);
    const std::vector<RutaIX>& rutas
        = m_datos.Interconexion().De({c.IdVersion, c.IdProyecto, c.IdEscenario}).ListaRutas;
    if (rutas.empty())
        return;

    // Routes that share every end and the service are one row: the later route's traffic is the one kept.
    QHash<QString, int> ultima;
    for (int i = 0; i < int(rutas.size()); ++i)
        ultima.insert(clave(rutas[std::size_t(i)]), i);

    const Dialecto& d = m_con.dialecto();
    const QString texto = d.TipoColumna(Tipo::Texto, 10);
    Consulta::Ejecutar(m_con, Dialecto::BorrarTablaSiExiste(QStringLiteral("RutasAp")));
    Consulta::Ejecutar(m_con,
        QStringLiteral("CREATE TEMP TABLE RutasAp (IdOperadorOrigen INTEGER, IdOperadorDestino INTEGER, "
                       "IdLocalidadOrigen %1, IdLocalidadDestino %1, IdCentralOrigen %1, IdCentralDestino %1, "
                       "Servicio %1, Ap %2)")
            .arg(texto, d.TipoColumna(Tipo::Real, 0)));
    Consulta::Ejecutar(m_con, QStringLiteral("CREATE INDEX ix_rutasap ON RutasAp (IdCentralOrigen, IdCentralDestino)"));
    std::vector<std::vector<QVariant>> filas;
    for (int i = 0; i < int(rutas.size()); ++i) {
        const RutaIX& r = rutas[std::size_t(i)];
        if (ultima.value(clave(r)) == i)
            filas.push_back({r.IdOperadorOrigen, r.IdOperadorDestino, r.IdLocalidadOrigen, r.IdLocalidadDestino,
                r.IdCentralOrigen, r.IdCentralDestino, r.Servicio, r.Ap});
    }
    m_datos.AgregarFilas(QStringLiteral("RutasAp"),
        {QStringLiteral("IdOperadorOrigen"), QStringLiteral("IdOperadorDestino"), QStringLiteral("IdLocalidadOrigen"),
            QStringLiteral("IdLocalidadDestino"), QStringLiteral("IdCentralOrigen"), QStringLiteral("IdCentralDestino"),
            QStringLiteral("Servicio"), QStringLiteral("Ap")},
        filas);

    // The route list reads an empty value as empty text and an empty operator as 0; so does the match.
    QStringList iguales;
    for (const QString& col : kExtremos) {
        const bool numero = col.startsWith(QStringLiteral("IdOperador"));
        iguales << QStringLiteral("r.%1 = COALESCE(TRH1.%1, %2)")
                       .arg(col, numero ? QStringLiteral("0") : QStringLiteral("''"));
    }
    const QString coincide = QStringLiteral("FROM RutasAp r WHERE ") + iguales.join(QStringLiteral(" AND "));
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE TRH1 SET CantTrafico = (SELECT r.Ap %1) WHERE IdVersion = :v AND IdOperador = :o "
                       "AND IdLocalidad = :l AND COALESCE(Loaded, 0) = 0 AND IdOperadorOrigen <> IdOperadorDestino "
                       "AND EXISTS (SELECT 1 %1)")
            .arg(coincide),
        filtroVersion());
    Consulta::Ejecutar(m_con, Dialecto::BorrarTablaSiExiste(QStringLiteral("RutasAp")));
}

QString ModulosEscenario::distanciaRellena(const QString& fila, const QString& resistividad)
{
    const QString r = resistividad.isEmpty()
        ? QStringLiteral("(SELECT r.Resistividad FROM Resistividades r WHERE r.calibre = %1.Calibre)").arg(fila)
        : resistividad;
    return QStringLiteral("CASE WHEN %1.Distancia IS NULL OR %1.Distancia = 0 THEN redondear(1000 * %1.ValorBucle / "
                          "%2 + 0.49, 0) ELSE %1.Distancia END")
        .arg(fila, r);
}

bool ModulosEscenario::rellenoDistanciasPosible() const
{
    return Consulta::Valor(m_con,
               QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Resistividades WHERE Resistividad = 0) "
                              "THEN 0 ELSE 1 END"))
               .toInt()
        == 1;
}

void ModulosEscenario::ActualizarDistanciasBucles()
{
    esperar(true);
    const QString bucles = QStringLiteral("IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l");
    // Only the loops whose pairs-metre is not their capacity times their distance are rewritten:
    // a fresh copy writes it already, and rewriting every loop costs more than the whole copy.
    const QString desfasado = QStringLiteral("((ParesMetro IS NULL) <> (Capacidad * Distancia IS NULL) "
                                             "OR ParesMetro <> Capacidad * Distancia)");
    // Distance and pairs-metre in one pass: both read the distance the row ends with.
    const QString distancia = distanciaRellena(QStringLiteral("Bucles"));
    const QString relleno = QStringLiteral("UPDATE Bucles SET Distancia = %1, ParesMetro = Capacidad * (%1) WHERE %2 "
                                           "AND (Distancia IS NULL OR Distancia = 0 OR %3)")
                                .arg(distancia, bucles, desfasado);
    // Gauges of loops left without distance for lack of a resistivity row; none for an empty gauge.
    std::vector<std::optional<double>> sinFila;
    const auto calibre = [](const QVariant& v) { return v.isNull() ? std::nullopt : std::optional(v.toDouble()); };
    bool hechos = false;
    // The fill's failure is shown and the load goes on; the savepoint keeps the transaction usable.
    const auto rellenar = [&](const QString& devueltas, const std::function<void(const Consulta&)>& porFila) {
        try {
            Transaccion sp(m_con);
            Consulta q(m_con);
            q.Add(relleno + devueltas);
            for (const auto& [n, v] : filtroVersion())
                q.Bind(n, v);
            q.Open();
            while (q.Next())
                porFila(q);
            q.Close();
            sp.Commit();
            hechos = true;
        } catch (const ErrorUsuario& e) {
            advertir(
                QStringLiteral("No se calcularon las Distancias de los Bucles.") + QStringLiteral("\r\n") + e.texto());
        }
        return hechos;
    };
    bool intentado = false;
    if (rellenoDistanciasPosible()) {
        // No gauge has a resistivity of 0, so every loop whose gauge has a row is filled: the fill
        // runs at once, and the loops it leaves without distance come back from it. The copies fill
        // the loops they add, so it usually rewrites none and reads the loops only once.
        intentado = true;
        std::vector<std::optional<double>> sinDistancia;
        if (rellenar(QStringLiteral(" RETURNING Calibre, Distancia"), [&](const Consulta& q) {
                if (q.Value(1).isNull() || q.Value(1).toDouble() == 0)
                    sinDistancia.push_back(calibre(q.Value(0)));
            })) {
            std::set<double> conFila;
            Consulta r(m_con);
            r.Add(QStringLiteral("SELECT calibre FROM Resistividades"));
            r.Open();
            while (r.Next())
                conFila.insert(r.Value(0).toDouble());
            r.Close();
            for (const std::optional<double>& c : sinDistancia)
                if (!c || !conFila.count(*c))
                    sinFila.push_back(c);
        }
    }
    if (!hechos) {
        // One pass over the loops without distance finds both faults of their gauges: a resistivity
        // of 0 (no fill is made, the user is told) and no resistivity row (those loops stay without
        // distance, and so without pairs-metre).
        Consulta q(m_con);
        q.Add(
            QStringLiteral("SELECT DISTINCT b.Calibre, r.calibre IS NULL, r.Resistividad FROM Bucles b "
                           "LEFT JOIN Resistividades r ON r.calibre = b.Calibre WHERE b.IdVersion = :v "
                           "AND b.IdOperador = :o AND b.IdLocalidad = :l AND (b.Distancia IS NULL OR b.Distancia = 0) "
                           "AND (r.calibre IS NULL OR r.Resistividad = 0)"));
        for (const auto& [n, v] : filtroVersion())
            q.Bind(n, v);
        q.Open();
        std::vector<double> cero;
        while (q.Next()) {
            if (q.Value(1).toInt() != 0)
                sinFila.push_back(calibre(q.Value(0)));
            else
                cero.push_back(q.Value(0).toDouble());
        }
        q.Close();
        std::sort(cero.begin(), cero.end());
        cero.erase(std::unique(cero.begin(), cero.end()), cero.end());
        QStringList ceros;
        for (const double c : cero)
            ceros << QString::number(c);
        if (!ceros.isEmpty())
            advertir(QStringLiteral("No se calcularon las Distancias de los Bucles sin Distancia: la Resistividad "
                                    "del Calibre %1 es cero.")
                         .arg(ceros.join(QStringLiteral(", "))));
        else if (!intentado)
            rellenar(QString(), [](const Consulta&) {});
    }
    // Gauges in one order on both engines: the empty one first.
    std::sort(sinFila.begin(), sinFila.end());
    sinFila.erase(std::unique(sinFila.begin(), sinFila.end()), sinFila.end());
    for (const std::optional<double>& c : sinFila)
        advertir(QStringLiteral("El Calibre %1 no tiene fila en Resistividades: sus Bucles sin Distancia "
                                "quedan sin Pares Metro.")
                     .arg(c ? QVariant(*c).toString() : QStringLiteral("vacío")));
    if (!hechos)
        Consulta::Ejecutar(m_con,
            QStringLiteral("UPDATE Bucles SET ParesMetro = Capacidad * Distancia WHERE %1 AND %2")
                .arg(bucles, desfasado),
            filtroVersion());
    esperar(false);
}

} // namespace peln
