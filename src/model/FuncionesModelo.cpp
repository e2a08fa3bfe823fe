// Small functions the steps share: numbers and coordinates from text, the
// work-file time code, look-ups by scale, item prices, Erlang B, the financial
// factors and the distances.

#include "Datos.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Coordenadas.h"
#include "data/Dialecto.h"
#include "data/Error.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace peln {

double TDatos::ParseNumber(const QString& Texto)
{
    return peln::ParseNumber(Texto);
}

double TDatos::ParseGrados(const QString& Texto)
{
    return peln::ParseGrados(Texto);
}

QChar TDatos::DigitChar(int Valor)
{
    if (Valor >= 0 && Valor <= 9)
        return QChar(u'0' + Valor);
    return QChar(Valor + 55);
}

QString TDatos::TimeCode()
{
    return TimeCode(QDateTime::currentDateTime());
}

QString TDatos::TimeCode(const QDateTime& momento)
{
    const QTime h = momento.time();
    return QString(DigitChar(momento.date().day())) + DigitChar(h.hour()) + QString::number(h.minute())
        + DigitChar(h.second() / 10);
}

namespace {

// A value as a look-up key: its type and its exact value.
QString TextoClave(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("-");
    const QString tipo = QString::fromLatin1(v.typeName());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return tipo + u':' + QString::number(v.toDouble(), 'g', 17);
    return tipo + u':' + v.toString();
}

} // namespace

FilasMemoria TDatos::CargarCatalogo(const QString& sql, const ParametrosSql& parametros)
{
    if (!m_enPaso)
        return CargarFilas(sql, parametros);
    QStringList partes = {sql};
    for (const auto& [nombre, valor] : parametros)
        partes << nombre << TextoClave(valor);
    const QString clave = partes.join(u'\x1f');
    auto it = m_catalogos.constFind(clave);
    if (it == m_catalogos.cend())
        it = m_catalogos.insert(clave, CargarFilas(sql, parametros));
    return it.value();
}

QVariant TDatos::buscarPorEscala(const QString& tabla, const QString& resultado, const QString& columnaEscala,
    const ParametrosSql& filtros, const QVariant& escala)
{
    // Only catalogues are looked up so; within a step they do not change, and each is read once with
    // the filter and the least scale not below is picked here. Their keys are the filter columns and
    // the scale, so the row at that scale is the one the look-up by statement finds.
    if (m_enPaso && !escala.isNull()) {
        QStringList donde, orden;
        ParametrosSql valores;
        for (const auto& [columna, valor] : filtros) {
            const QString c = Identificador(columna);
            donde << QStringLiteral("%1 = :f_%1").arg(c);
            orden << c;
            valores.emplace_back(QStringLiteral("f_") + c, valor);
        }
        const QString e = Identificador(columnaEscala);
        orden << e;
        const FilasMemoria filas = CargarCatalogo(
            QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %5")
                .arg(e, Identificador(resultado), Identificador(tabla),
                    donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde.join(QStringLiteral(" AND ")),
                    orden.join(QStringLiteral(", "))),
            valores);
        bool numeros = true;
        const double buscada = escala.toDouble(&numeros);
        std::optional<double> menor;
        QVariant v;
        for (const auto& f : filas) {
            if (!numeros || f[0].isNull())
                continue;
            bool ok = false;
            const double x = f[0].toDouble(&ok);
            numeros = ok;
            if (ok && x >= buscada && (!menor || x < *menor)) {
                menor = x;
                v = f[1];
            }
        }
        // A scale that is not a number is compared as the engine compares it.
        if (numeros)
            return v.isNull() ? QVariant() : v;
    }
    QStringList fuera, dentro, orden;
    Consulta q(m_con);
    for (const auto& [columna, valor] : filtros) {
        const QString c = Identificador(columna);
        fuera << QStringLiteral("%1 = :f_%1").arg(c);
        dentro << QStringLiteral("%1 = :g_%1").arg(c);
        orden << c;
        q.Bind(QStringLiteral("f_") + c, valor);
        q.Bind(QStringLiteral("g_") + c, valor);
    }
    const QString e = Identificador(columnaEscala);
    dentro << QStringLiteral("%1 >= :escala").arg(e);
    orden << e;
    q.Bind(QStringLiteral("escala"), escala);
    fuera << QStringLiteral("%1 = (SELECT MIN(%1) FROM %2 WHERE %3)")
                 .arg(e, Identificador(tabla), dentro.join(QStringLiteral(" AND ")));
    // The key columns order the rows, so "the first row" is the same on every engine.
    q.Add(QStringLiteral("SELECT %1 FROM %2").arg(Identificador(resultado), Identificador(tabla)));
    q.Add(QStringLiteral("WHERE ") + fuera.join(QStringLiteral(" AND ")));
    q.Add(QStringLiteral("ORDER BY ") + orden.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1"));
    q.Open();
    QVariant v;
    if (q.Next())
        v = q.Value(0);
    q.Close();
    return v.isNull() ? QVariant() : v;
}

int TDatos::BuscarTipificacion(const QString& TipoRed, double Escala)
{
    const QVariant v = buscarPorEscala(QStringLiteral("Tipificaciones"), QStringLiteral("Valor"),
        QStringLiteral("Escala"), {{QStringLiteral("TipoRed"), TipoRed}}, Escala);
    return v.isValid() ? static_cast<int>(RoundHalfEven(v.toDouble())) : 0;
}

int TDatos::NumCircuitosErlangB(double P, double A)
{
    if (!(A > 0.0) || !(P > 0.0))
        return 0;
    // The count grows with A one circuit at a time; beyond this a stored value is plainly wrong.
    if (!(A <= 1.0e8))
        throw ErrorUsuario(
            QStringLiteral("El tráfico de %1 E no es válido para calcular circuitos con Erlang B.").arg(A));
    // When every call may be lost (P of 1 or more) no circuit is needed, at any traffic:
    // 1/B(0) = 1 already reaches the target.
    if (!(P < 1.0))
        return 0;
    const double objetivo = 1.0 / P;
    int c = 0;
    double d = 1.0; // 1/B(c)
    if (A <= 50.0) {
        while (objetivo > d) {
            ++c;
            d = c * d / A + 1.0;
        }
        return c;
    }
    // Large traffic: four steps of 1/B(n) = 1 + (n/A) 1/B(n-1) folded into one,
    // x(c+4) = K + M x(c), whose K and M do not depend on x; the block where the
    // target is reached is then replayed one step at a time.
    const double invA = 1.0 / A;
    for (;;) {
        const double a1 = (c + 1) * invA;
        const double a2 = (c + 2) * invA;
        const double a3 = (c + 3) * invA;
        const double a4 = (c + 4) * invA;
        const double K = 1.0 + a4 * (1.0 + a3 * (1.0 + a2));
        const double M = a4 * a3 * a2 * a1;
        const double siguiente = K + M * d;
        if (siguiente >= objetivo * (1.0 - 1e-12)) {
            for (int k = 0; k < 4; ++k) {
                ++c;
                d = c * d / A + 1.0;
                if (!(objetivo > d))
                    return c;
            }
            continue;
        }
        c += 4;
        d = siguiente;
    }
}

namespace {

[[noreturn]] void tasaInvalida(const char* factor, double tasa)
{
    throw ErrorUsuario(QStringLiteral("La tasa de %1 % no permite calcular el %2: divide por cero.")
                           .arg(tasa * 100.0)
                           .arg(QString::fromUtf8(factor)));
}

} // namespace

double TDatos::FactorValorPresente(int n, double i)
{
    // At i = 0 the factor is its limit n, not 0.
    if (i == 0.0)
        return n;
    if (!(i > -1.0))
        tasaInvalida("factor de valor presente", i);
    // (1 - (1 + i)^-n) / i, without the cancellation of small rates.
    const long double li = i;
    return static_cast<double>(-std::expm1(-n * std::log1p(li)) / li);
}

double TDatos::FactorELE(int n, double r, double g)
{
    // When g equals r the factor is its limit n, not 0.
    if (std::fabs(g - r) <= 1e-6)
        return n;
    if (!(r > -1.0) || !(g > -1.0))
        tasaInvalida("factor ELE", !(r > -1.0) ? r : g);
    const long double lr = r;
    const long double lg = g;
    // (1 + g) ((1 + g) / (1 + r))^n - 1) / (g - r)
    return static_cast<double>((1.0L + lg) * std::expm1(n * (std::log1p(lg) - std::log1p(lr))) / (lg - lr));
}

// The rows of price-list version 1 as the look-up statement sees them. Which codes and localities
// the engine holds equal (they compare without regard to case, by the column's own rules) and in
// which order it puts the localities are told by the engine itself, ranking the rows; the scale, a
// double on both engines, is compared here as the engine compares it.
struct TDatos::ListaPrecios {
    struct Fila {
        int item; // rows with the same rank hold codes the engine takes as equal
        int localidad; // rank in the statement's order of localities
        int moneda; // 1, 2, or 0 for any other
        double escala;
        QVariant precio;
    };
    // False when a key column is empty (the schema forbids it), a scale is not a plain number, or the
    // server might not write doubles exactly: every look-up then asks the statement.
    bool exacta = true;
    quint64 transaccion = 0; // the outermost transaction it was read in
    std::vector<Fila> filas;
    QHash<int, std::vector<std::size_t>> porItem;
    // Texts as stored, by their rank; other texts as the engine matched them (-1: no row).
    QHash<QString, int> items, localidades, otrosItems, otrasLocalidades;
    std::optional<int> itemNulo, localidadNula;
};

namespace {

constexpr int kSinRespuesta = -2;

} // namespace

bool TDatos::precioEnLista(const QString& idItem, int moneda, const QString* idLocalidad, const QString& propia,
    double escala, bool& hallado, Currency& precio)
{
    // Only within one transaction of a run or a step: a list read in another may have changed since.
    if (!(m_enCorrida || m_enPaso) || m_con.profundidadTransaccion() == 0 || !std::isfinite(escala))
        return false;
    if (m_listaPrecios && m_listaPrecios->transaccion != m_con.NumeroTransaccion())
        m_listaPrecios.reset();
    if (!m_listaPrecios) {
        auto lista = std::make_shared<ListaPrecios>();
        lista->transaccion = m_con.NumeroTransaccion();
        // Where the engine may send doubles inexactly, it says whether this session gets them exactly.
        const QString exactos = m_con.dialecto().ExpresionDoblesExactos();
        const FilasMemoria f = CargarFilas(
            QStringLiteral("SELECT idItem, idLocalidad, CASE WHEN idMoneda = 1 THEN 1 WHEN idMoneda = 2 THEN 2 ELSE 0 "
                           "END, Escala, Precio, DENSE_RANK() OVER (ORDER BY idItem), "
                           "DENSE_RANK() OVER (ORDER BY idLocalidad)%1 FROM ListaPrecDet WHERE idVersion = 1")
                .arg(exactos.isEmpty() ? QString() : QStringLiteral(", ") + exactos));
        lista->filas.reserve(static_cast<std::size_t>(f.Cantidad()));
        for (const auto& r : f) {
            ListaPrecios::Fila fila{};
            fila.item = r[5].toInt();
            fila.localidad = r[6].toInt();
            fila.moneda = r[2].toInt();
            if (r[0].isNull() || r[1].isNull() || r[3].isNull())
                lista->exacta = false;
            switch (r[3].typeId()) {
            case QMetaType::Double:
            case QMetaType::Int:
            case QMetaType::LongLong:
                fila.escala = r[3].toDouble();
                lista->exacta = lista->exacta && !std::isnan(fila.escala);
                break;
            default:
                lista->exacta = false;
            }
            if (!exactos.isEmpty() && !r[7].toBool())
                lista->exacta = false;
            fila.precio = r[4];
            lista->items.insert(r[0].toString(), fila.item);
            lista->porItem[fila.item].push_back(lista->filas.size());
            lista->localidades.insert(r[1].toString(), fila.localidad);
            lista->filas.push_back(std::move(fila));
        }
        m_listaPrecios = std::move(lista);
    }
    ListaPrecios& l = *m_listaPrecios;
    if (!l.exacta)
        return false;

    // The rank of the stored texts the engine takes as equal to `texto`; -1 when none.
    const auto rango = [this](const QHash<QString, int>& guardados, QHash<QString, int>& otros,
                           std::optional<int>& nulo, const QString& columna, const QString& texto) {
        if (!texto.isNull()) {
            if (const auto it = guardados.constFind(texto); it != guardados.cend())
                return *it;
            if (const auto it = otros.constFind(texto); it != otros.cend())
                return *it;
        } else if (nulo) {
            return *nulo;
        }
        const FilasMemoria f = CargarFilas(
            QStringLiteral("SELECT %1 FROM ListaPrecDet WHERE idVersion = 1 AND %1 = :t LIMIT 1").arg(columna),
            {{QStringLiteral("t"), texto}});
        int r = -1;
        if (!f.Vacia())
            r = f[0][0].isNull() ? kSinRespuesta : guardados.value(f[0][0].toString(), kSinRespuesta);
        if (texto.isNull())
            nulo = r;
        else
            otros.insert(texto, r);
        return r;
    };
    const int item = rango(l.items, l.otrosItems, l.itemNulo, QStringLiteral("idItem"), idItem);
    int filtro = 0;
    if (idLocalidad)
        filtro = rango(l.localidades, l.otrasLocalidades, l.localidadNula, QStringLiteral("idLocalidad"), *idLocalidad);
    const int preferida
        = rango(l.localidades, l.otrasLocalidades, l.localidadNula, QStringLiteral("idLocalidad"), propia);
    if (item == kSinRespuesta || filtro == kSinRespuesta || preferida == kSinRespuesta)
        return false;
    hallado = false;
    precio = Currency();
    if (item < 0 || filtro < 0)
        return true;
    const auto it = l.porItem.constFind(item);
    if (it == l.porItem.cend())
        return true;
    const auto entra
        = [&](const ListaPrecios::Fila& f) { return f.moneda == moneda && (!idLocalidad || f.localidad == filtro); };
    // The least scale not below the one asked.
    const double* minima = nullptr;
    for (std::size_t i : *it) {
        const ListaPrecios::Fila& f = l.filas[i];
        if (entra(f) && f.escala >= escala && (!minima || f.escala < *minima))
            minima = &f.escala;
    }
    if (!minima)
        return true;
    // At that scale: the preferred locality first, then the engine's order of localities.
    const ListaPrecios::Fila* elegida = nullptr;
    const auto orden = [&](const ListaPrecios::Fila& f) {
        return std::pair<int, int>(f.localidad == preferida ? 0 : 1, f.localidad);
    };
    for (std::size_t i : *it) {
        const ListaPrecios::Fila& f = l.filas[i];
        if (entra(f) && f.escala == *minima && (!elegida || orden(f) < orden(*elegida)))
            elegida = &f;
    }
    hallado = !elegida->precio.isNull();
    if (hallado)
        precio = Currency::FromVariant(elegida->precio);
    return true;
}

Currency TDatos::precioEnEtapa(
    const QString& idItem, int moneda, const QString* idLocalidad, const QString& propia, double escala, bool& hallado)
{
    // Within a run (or a step) the price list is read once and each look-up answered from it.
    Currency precio;
    if (precioEnLista(idItem, moneda, idLocalidad, propia, escala, hallado, precio))
        return precio;
    // The price list is a catalogue: within a step each look-up is made once.
    ParametrosSql valores
        = {{QStringLiteral("i"), idItem}, {QStringLiteral("i2"), idItem}, {QStringLiteral("m"), moneda},
            {QStringLiteral("m2"), moneda}, {QStringLiteral("e"), escala}, {QStringLiteral("propia"), propia}};
    if (idLocalidad)
        valores.insert(valores.end(), {{QStringLiteral("l"), *idLocalidad}, {QStringLiteral("l2"), *idLocalidad}});
    // Among several localities at the least scale: the scenario's own first, then the lowest code.
    const FilasMemoria f = CargarCatalogo(
        QStringLiteral("SELECT Precio FROM ListaPrecDet WHERE idVersion = 1 AND idItem = :i AND idMoneda = :m%1 "
                       "AND Escala = (SELECT MIN(Escala) FROM ListaPrecDet WHERE idVersion = 1 AND idItem = :i2 "
                       "AND idMoneda = :m2 AND Escala >= :e%2) "
                       "ORDER BY CASE WHEN idLocalidad = :propia THEN 0 ELSE 1 END, idLocalidad LIMIT 1")
            .arg(idLocalidad ? QStringLiteral(" AND idLocalidad = :l") : QString(),
                idLocalidad ? QStringLiteral(" AND idLocalidad = :l2") : QString()),
        valores);
    hallado = !f.Vacia() && !f[0][0].isNull();
    return hallado ? Currency::FromVariant(f[0][0]) : Currency();
}

Currency TDatos::PrecioDeItem(int /*IdVersion: prices are always read from version 1*/, const QString& IdItem,
    const QString& IdLocalidad, double Escala)
{
    if (IdItem.trimmed().isEmpty())
        return {};
    const auto convertir = [&](Currency precio) {
        if (m_monedaProyecto == 2)
            return precio;
        if (m_parametros.EsNulo(QStringLiteral("TasaCambio")))
            throw ErrorUsuario(
                QStringLiteral("Falta la tasa de cambio (TasaCambio) en los parámetros del Escenario %1: "
                               "el precio del item %2 está en la moneda 2 y debe convertirse.")
                    .arg(m_parametros.IdEscenario())
                    .arg(IdItem));
        return precio * m_parametros.Moneda(QStringLiteral("TasaCambio")).toDouble();
    };
    // Ties between localities go to the scenario's own locality, whatever locality the caller
    // passes (the frame passes none); outside a run, to the caller's.
    const QString& propia = m_contexto.IdLocalidad.isEmpty() ? IdLocalidad : m_contexto.IdLocalidad;
    bool hallado = false;
    Currency p = precioEnEtapa(IdItem, 1, nullptr, propia, Escala, hallado);
    if (hallado)
        return p;
    p = precioEnEtapa(IdItem, 2, nullptr, propia, Escala, hallado);
    if (hallado)
        return convertir(p);
    p = precioEnEtapa(IdItem, 1, &IdLocalidad, IdLocalidad, Escala, hallado);
    if (hallado)
        return p;
    p = precioEnEtapa(IdItem, 2, &IdLocalidad, IdLocalidad, Escala, hallado);
    if (hallado)
        return convertir(p);
    Advertir(QStringLiteral("El item %1 no tiene precio en la lista de precios (escala %2, localidad %3); se toma 0.")
                 .arg(IdItem)
                 .arg(Escala)
                 .arg(IdLocalidad));
    return {};
}

QString TDatos::BuscarEquipoEquivalente(int IdProveedor)
{
    // The table has no key: the lowest equivalence and equipment come first on both engines.
    const QVariant v = Consulta::Valor(m_con,
        QStringLiteral("SELECT idEquipo FROM CentralEquiv WHERE idProveedor = :p "
                       "ORDER BY COALESCE(idProveedorEquiv, 0), COALESCE(idEquipo, '') "
                       "LIMIT 1"),
        {{QStringLiteral("p"), IdProveedor}});
    return v.isNull() ? QString() : v.toString();
}

QString TDatos::BuscarItemSelector(
    const QString& IdComponente, const QString& IdSubcomponente, const QString& IdEquipo, int Capacidad)
{
    const QVariant v
        = buscarPorEscala(QStringLiteral("EspecSELEC"), QStringLiteral("idItem"), QStringLiteral("Capacidad"),
            {{QStringLiteral("idComponente"), IdComponente}, {QStringLiteral("idSubcomponente"), IdSubcomponente},
                {QStringLiteral("idEquipo"), IdEquipo}},
            Capacidad);
    return v.isValid() ? v.toString() : QString();
}

double TDatos::FactorZDeLocalidad(const QString& IdLocalidad)
{
    const QVariant v = Consulta::Valor(
        m_con, QStringLiteral("SELECT z FROM Ciudades WHERE CodCiudad = :c"), {{QStringLiteral("c"), IdLocalidad}});
    return v.isNull() ? 0.0 : v.toDouble();
}

double TDatos::DistanciaPlana(const QString& V1, const QString& H1, const QString& V2, const QString& H2)
{
    return peln::DistanciaPlana(V1, H1, V2, H2);
}

double TDatos::DistanciaGeografica(const QString& Lat1, const QString& Lon1, const QString& Lat2, const QString& Lon2)
{
    return peln::DistanciaGeografica(Lat1, Lon1, Lat2, Lon2);
}

double TDatos::DistanciaGranCirculo(double Lat1, double Lon1, double Lat2, double Lon2)
{
    return peln::DistanciaGranCirculo(Lat1, Lon1, Lat2, Lon2);
}

double TDatos::DistanciaCentrales(
    const QString& Unidades, const QString& Lat1, const QString& Lon1, const QString& Lat2, const QString& Lon2)
{
    // "BCPM" is compared exactly, as stored.
    if (Unidades == QStringLiteral("BCPM"))
        return DistanciaPlana(Lat1, Lon1, Lat2, Lon2);
    return DistanciaGeografica(Lat1, Lon1, Lat2, Lon2);
}

double TDatos::LimitarDistancia(double Distancia) const
{
    // Read once per parameter set: the transmission costing caps a distance for every link.
    if (!m_distanciaMaxima)
        m_distanciaMaxima = m_parametros.Real(QStringLiteral("DistanciaMaximaEntreCentrales"), 0.0);
    const double maxima = *m_distanciaMaxima;
    if (maxima > 0.0 && maxima < Distancia)
        return maxima;
    return Distancia;
}

} // namespace peln
