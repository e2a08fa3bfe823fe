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
#include "model/ServicioTrafico.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace peln {

using namespace costeo;

namespace {

// An empty service is the basic service; services are compared by the one rule of every reader.
using servicio::SqlEsBasico;
const QString kEsBasico = SqlEsBasico();

enum class Clase : std::uint8_t { Otra, Basico, IX, ISP };

// One traffic row, as much as the allotment needs of it.
struct Fila {
    qlonglong operador = 0, opOrigen = 0, origen = 0, opDestino = 0, destino = 0;
    double cant = 0; // CantTrafico, 0 when null
    bool origenNulo = true, destinoNulo = true, cantNula = true, opOrigenNulo = true, opDestinoNulo = true,
         operadorNulo = true;
    Clase clase = Clase::Otra; // by the service read without regard to case
    bool recibe = false; // a basic row as the update filter sees it
    qlonglong fila = 0; // the row's address, where the engine has one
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

// The columns the allotment reads of a row, from `servicio` on.
QString ColumnasReparto(const QString& servicio, const QString& origen, const QString& destino, const QString& cantidad,
    const QString& operador, const QString& opOrigen, const QString& opDestino)
{
    return QStringLiteral("%1, %2, %3, %4, %5, %6, %7, CASE WHEN %8 THEN 1 ELSE 0 END")
        .arg(servicio, origen, destino, cantidad, operador, opOrigen, opDestino, SqlEsBasico(servicio));
}
constexpr int kColumnasReparto = 8;

// A row read from the columns ColumnasReparto gives, starting at column `i`.
Fila LeerFila(const Consulta& q, int i)
{
    const auto entero = [&](int c, qlonglong& n, bool& nulo) {
        const QVariant v = q.Value(i + c);
        nulo = v.isNull();
        n = nulo ? 0 : v.toLongLong();
    };
    Fila f;
    switch (servicio::ClaseDe(q.Value(i))) {
    case servicio::Clase::Basico:
        f.clase = Clase::Basico;
        break;
    case servicio::Clase::IX:
        f.clase = Clase::IX;
        break;
    case servicio::Clase::ISP:
        f.clase = Clase::ISP;
        break;
    case servicio::Clase::Otra:
        break;
    }
    entero(1, f.origen, f.origenNulo);
    entero(2, f.destino, f.destinoNulo);
    const QVariant cant = q.Value(i + 3);
    f.cantNula = cant.isNull();
    f.cant = Num(cant);
    entero(4, f.operador, f.operadorNulo);
    entero(5, f.opOrigen, f.opOrigenNulo);
    entero(6, f.opDestino, f.opDestinoNulo);
    f.recibe = q.Value(i + 7).toInt() != 0;
    return f;
}

// A traffic source's rows as read, each with its locality and service: 1 + their index in
// `textos`, 0 when empty (a few spellings serve the whole matrix).
struct Matriz {
    std::vector<Fila> filas;
    std::vector<std::pair<quint32, quint32>> textosFila;
    std::vector<QString> textos;
};

// Reads the rows of `q`: a locality, then the columns ColumnasReparto gives, then the row's address where
// asked. They are put in one order, the same on both engines, since the shares sum the traffic of
// an exchange in it: operator, locality, the two ends, service, as SQLite orders them (empty values
// first, codes without regard to ASCII case), then the traffic and the spellings themselves. Rows
// left tied are alike in every value read.
Matriz LeerEnOrden(Consulta& q, bool conDireccion)
{
    Matriz m;
    QHash<QString, quint32> indice;
    // The engine's bytes of the spellings met so far (a few serve the whole matrix): a row whose text
    // has the same bytes has the same spelling, found without making the text again.
    std::vector<std::pair<QByteArray, quint32>> vistos;
    const auto guardar = [&](int columna) -> quint32 {
        QByteArrayView bytes;
        const bool conBytes = q.TextoCrudo(columna, bytes);
        if (conBytes)
            for (const auto& [b, n] : vistos)
                if (bytes == QByteArrayView(b))
                    return n;
        const QVariant v = q.Value(columna);
        if (v.isNull())
            return 0;
        const QString t = v.toString();
        auto it = indice.constFind(t);
        if (it == indice.cend()) {
            m.textos.push_back(t);
            it = indice.insert(t, static_cast<quint32>(m.textos.size()));
        }
        if (conBytes && vistos.size() < 16)
            vistos.emplace_back(bytes.toByteArray(), it.value());
        return it.value();
    };
    while (q.Next()) {
        m.textosFila.emplace_back(guardar(0), guardar(1));
        m.filas.push_back(LeerFila(q, 1));
        if (conDireccion)
            m.filas.back().fila = q.Value(1 + kColumnasReparto).toLongLong();
    }
    q.Close();
    if (m.filas.size() < 2)
        return m;

    const std::vector<std::int32_t> plegado = RangosSinMayusculas(m.textos);
    std::vector<quint32> porBytes(m.textos.size());
    for (quint32 i = 0; i < porBytes.size(); ++i)
        porBytes[i] = i;
    std::vector<QByteArray> utf8;
    utf8.reserve(m.textos.size());
    for (const QString& t : m.textos)
        utf8.push_back(t.toUtf8());
    std::sort(porBytes.begin(), porBytes.end(), [&](quint32 a, quint32 b) { return utf8[a] < utf8[b]; });
    std::vector<std::int32_t> exacto(m.textos.size());
    for (std::size_t r = 0; r < porBytes.size(); ++r)
        exacto[porBytes[r]] = static_cast<std::int32_t>(r);
    const auto rango = [](const std::vector<std::int32_t>& rangos, quint32 t) { return t == 0 ? -1 : rangos[t - 1]; };
    const auto entero = [](qlonglong v, bool nulo) { return std::make_pair(!nulo, nulo ? 0 : v); };
    const auto clave = [&](std::size_t i) {
        const Fila& f = m.filas[i];
        const auto [localidad, servicio] = m.textosFila[i];
        return std::make_tuple(entero(f.operador, f.operadorNulo), rango(plegado, localidad),
            entero(f.opOrigen, f.opOrigenNulo), entero(f.origen, f.origenNulo), entero(f.opDestino, f.opDestinoNulo),
            entero(f.destino, f.destinoNulo), rango(plegado, servicio), std::make_pair(!f.cantNula, f.cant),
            rango(exacto, localidad), rango(exacto, servicio));
    };
    std::vector<std::size_t> orden(m.filas.size());
    for (std::size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return clave(a) < clave(b); });
    Matriz r;
    r.textos = std::move(m.textos);
    r.filas.reserve(orden.size());
    r.textosFila.reserve(orden.size());
    for (const std::size_t i : orden) {
        r.filas.push_back(m.filas[i]);
        r.textosFila.push_back(m.textosFila[i]);
    }
    return r;
}

// The new IX and ISP of each row; `toca` marks the rows some pass reached.
struct Reparto {
    std::vector<double> ix, isp;
    std::vector<bool> toca;
};

Reparto Repartir(const std::vector<Fila>& filas)
{
    Reparto r{std::vector<double>(filas.size(), 0.0), std::vector<double>(filas.size(), 0.0),
        std::vector<bool>(filas.size(), false)};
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
            double& v = pa.isp ? r.isp[i] : r.ix[i];
            v = v + f.cant * c->second.fuente / c->second.suma;
            r.toca[i] = true;
        }
    }
    return r;
}

// The IX and ISP a copied traffic row starts with, by its service: 0 on a basic-service row, which
// the allotment fills; NULL on any other.
QString TraficoIXISPInicial(const QString& servicio)
{
    return QStringLiteral("CASE WHEN %1 THEN 0 END").arg(SqlEsBasico(servicio));
}

ParametrosSql DelEscenario(const ClaveEscenario& clave)
{
    return {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
}
const QString kDelEscenario = QStringLiteral("IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e");

} // namespace

void RepartirTraficoIXISP(Conexion& con, const ClaveEscenario& clave)
{
    const ParametrosSql esc = DelEscenario(clave);
    Transaccion tx(con);
    // Where the engine has a row address that the zeroing update leaves alone, each row is written
    // back by it: a look-up by the row's columns costs several times more.
    const QString direccion = con.dialecto().ColumnaDireccionFila();
    const bool porDireccion = !direccion.isEmpty();
    std::vector<Fila> filas;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT IdLocalidad, %1%2 FROM Trafico WHERE %3")
                  .arg(ColumnasReparto(QStringLiteral("Servicio"), QStringLiteral("IdCentralOrigen"),
                           QStringLiteral("IdCentralDestino"), QStringLiteral("CantTrafico"),
                           QStringLiteral("IdOperador"), QStringLiteral("idOperadorOrigen"),
                           QStringLiteral("idOperadorDestino")),
                      porDireccion ? QStringLiteral(", ") + direccion : QString(), kDelEscenario));
        q.Bind(esc);
        q.Open();
        filas = LeerEnOrden(q, porDireccion).filas;
    }

    // Rows copied in just now start at 0 already: only the others are written.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Trafico SET CantTraficoIX = 0, CantTraficoISP = 0 WHERE ") + kDelEscenario
            + QStringLiteral(" AND ") + kEsBasico
            + QStringLiteral(" AND (CantTraficoIX IS NULL OR CantTraficoIX <> 0 OR CantTraficoISP IS NULL "
                             "OR CantTraficoISP <> 0)"),
        esc);

    const Reparto r = Repartir(filas);
    const QStringList columnas = {QStringLiteral("CantTraficoIX"), QStringLiteral("CantTraficoISP")};
    FilasValores cambios;
    if (porDireccion) {
        for (std::size_t i = 0; i < filas.size(); ++i)
            if (r.toca[i])
                cambios.push_back({r.ix[i], r.isp[i], filas[i].fila});
        EscrituraMasiva::Actualizar(con, QStringLiteral("Trafico"), columnas, {direccion}, cambios);
        tx.Commit();
        return;
    }
    // Rows alike in every column the shares depend on receive the same figures,
    // so the row is found by those columns; all of them are written in one go.
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (!r.toca[i])
            continue;
        const Fila& f = filas[i];
        cambios.push_back({r.ix[i], r.isp[i], clave.IdVersion, clave.IdProyecto, clave.IdEscenario, f.opOrigen,
            f.origen, f.opDestino, f.destino, f.operador, f.cant});
    }
    EscrituraMasiva::Actualizar(con, QStringLiteral("Trafico"), columnas,
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("idOperadorOrigen"), QStringLiteral("IdCentralOrigen"), QStringLiteral("idOperadorDestino"),
            QStringLiteral("IdCentralDestino"), QStringLiteral("IdOperador"), QStringLiteral("CantTrafico")},
        cambios, kEsBasico);
    tx.Commit();
}

void CopiarTraficoRepartido(Conexion& con, const ClaveEscenario& clave, const ColumnasTrafico& c, const QString& desde,
    const ParametrosSql& parametros)
{
    const ParametrosSql esc = DelEscenario(clave);
    const auto vincular = [&](Consulta& q) { q.Bind(parametros).Bind(esc); };
    const QStringList destino = {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"),
        QStringLiteral("IdEscenario"), QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"),
        QStringLiteral("idOperadorOrigen"), QStringLiteral("IdCentralOrigen"), QStringLiteral("idOperadorDestino"),
        QStringLiteral("IdCentralDestino"), QStringLiteral("Servicio"), QStringLiteral("CantTrafico"),
        QStringLiteral("CantTraficoIX"), QStringLiteral("CantTraficoISP")};
    Transaccion tx(con);
    // Rows the scenario has already share the exchanges' totals: the copy then goes in as it comes
    // and the allotment is made over every row.
    if (Consulta::Valor(con,
            QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Trafico WHERE %1) THEN 1 ELSE 0 END")
                .arg(kDelEscenario),
            esc)
            .toInt()
        != 0) {
        Consulta q(con);
        const QString inicial = TraficoIXISPInicial(c.servicio);
        q.Add(QStringLiteral("INSERT INTO Trafico (%1) SELECT CAST(:v AS INTEGER), CAST(:p AS INTEGER), "
                             "CAST(:e AS INTEGER), %2, %3, %4, %5, %6, %7, %8, %9, %10, %10 %11")
                  .arg(destino.join(QStringLiteral(", ")), c.operador, c.localidad, c.opOrigen, c.origen, c.opDestino,
                      c.destino, c.servicio, c.cantidad, inicial, desde));
        vincular(q);
        q.ExecSQL();
        RepartirTraficoIXISP(con, clave);
        tx.Commit();
        return;
    }

    // The rows are read once, put in order, allotted in memory and written once, in that order.
    Matriz m;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT %1, %2 %3")
                  .arg(c.localidad,
                      ColumnasReparto(c.servicio, c.origen, c.destino, c.cantidad, c.operador, c.opOrigen, c.opDestino),
                      desde));
        vincular(q);
        q.AbrirLecturaLarga();
        m = LeerEnOrden(q, false);
    }
    const std::vector<Fila>& filas = m.filas;
    const Reparto r = Repartir(filas);
    const auto texto = [&](quint32 i) { return i == 0 ? QVariant() : QVariant(m.textos[i - 1]); };
    const auto entero = [](qlonglong n, bool nulo) { return nulo ? QVariant() : QVariant(n); };
    EscrituraMasiva escritor(con, QStringLiteral("Trafico"), destino);
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const Fila& f = filas[i];
        // A basic row starts at 0 and keeps it where no share reached it; any other row has none.
        const QVariant sinParte = f.recibe ? QVariant(0.0) : QVariant();
        escritor.Agregar({clave.IdVersion, clave.IdProyecto, clave.IdEscenario, entero(f.operador, f.operadorNulo),
            texto(m.textosFila[i].first), entero(f.opOrigen, f.opOrigenNulo), entero(f.origen, f.origenNulo),
            entero(f.opDestino, f.opDestinoNulo), entero(f.destino, f.destinoNulo), texto(m.textosFila[i].second),
            f.cantNula ? QVariant() : QVariant(f.cant), r.toca[i] ? QVariant(r.ix[i]) : sinParte,
            r.toca[i] ? QVariant(r.isp[i]) : sinParte});
    }
    escritor.Terminar();
    tx.Commit();
}

} // namespace peln
