#include "MatrizTrafico.h"

#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "model/ServicioTrafico.h"

#include <algorithm>
#include <tuple>

namespace peln {

namespace {

auto Tupla(const MatrizTrafico::Clave& k)
{
    return std::tie(
        k.IdOperador, k.Localidad, k.idOperadorOrigen, k.IdCentralOrigen, k.idOperadorDestino, k.IdCentralDestino);
}

bool Menor(const MatrizTrafico::Clave& a, const MatrizTrafico::Clave& b)
{
    return Tupla(a) < Tupla(b);
}

} // namespace

MatrizTrafico MatrizTrafico::Leer(Consulta& q)
{
    MatrizTrafico m;
    TextoRepetido localidad, servicio;
    // Each spelling of a locality as read, numbered in order of appearance; -1 for an empty one.
    std::vector<QString> grafias;
    QHash<QString, std::int32_t> porGrafia;
    std::vector<std::int32_t> grafiaDe;
    std::int32_t grafia = -1;
    // What else the order looks at: the service's rank, "TPBCL" first and an empty one last.
    std::vector<std::uint8_t> servicios;
    std::uint8_t rangoServicio = 0;
    bool ixisp = false;
    const auto entero = [&](int columna, std::int32_t& campo, Nulo marca, Fila& f) {
        if (q.Nulo(columna))
            f.Nulos |= marca;
        else
            campo = q.Entero(columna);
    };
    bool basico = true;
    while (q.Next()) {
        if (servicio.Leer(q, 6)) {
            const QString& texto = servicio.Texto();
            basico = servicio::EsBasico(texto);
            ixisp = servicio::EsIXoISP(texto); // a null text is the basic service, as an empty one
            // "TPBCL" first, an empty one last, as the statement orders them.
            rangoServicio = texto.isNull() ? 2 : servicio::Normalizado(texto) == QLatin1String("TPBCL") ? 0 : 1;
        }
        if (!basico)
            continue;
        Fila f;
        entero(0, f.IdOperador, NuloOperador, f);
        if (localidad.Leer(q, 1)) {
            const QString& texto = localidad.Texto();
            if (texto.isNull()) {
                grafia = -1;
            } else {
                auto it = porGrafia.constFind(texto);
                if (it == porGrafia.constEnd()) {
                    it = porGrafia.insert(texto, static_cast<std::int32_t>(grafias.size()));
                    grafias.push_back(texto);
                }
                grafia = *it;
            }
        }
        grafiaDe.push_back(grafia);
        entero(2, f.idOperadorOrigen, NuloOperadorOrigen, f);
        entero(3, f.IdCentralOrigen, NuloCentralOrigen, f);
        entero(4, f.idOperadorDestino, NuloOperadorDestino, f);
        entero(5, f.IdCentralDestino, NuloCentralDestino, f);
        f.ServicioIXISP = ixisp;
        if (q.Nulo(7))
            f.Nulos |= NuloCantTrafico;
        f.CantTrafico = q.NumeroONulo(7);
        if (q.Nulo(8))
            f.Nulos |= NuloCantTraficoIX;
        if (q.Nulo(9))
            f.Nulos |= NuloCantTraficoISP;
        f.CantTraficoIX = q.NumeroONulo(8);
        f.CantTraficoISP = q.NumeroONulo(9);
        m.m_filas.push_back(f);
        servicios.push_back(rangoServicio);
    }
    if (m.m_filas.size() > 1) {
        // The spellings ranked as SQLite's NOCASE ranks them.
        const std::vector<std::int32_t> rango = RangosSinMayusculas(grafias);
        const auto clave = [&](std::size_t i) {
            const Fila& f = m.m_filas[i];
            const std::int32_t g = grafiaDe[i];
            const auto parte
                = [&](std::int32_t v, Nulo n) { return std::make_pair(!f.EsNulo(n), f.EsNulo(n) ? 0 : v); };
            return std::make_tuple(parte(f.IdOperador, NuloOperador), g >= 0,
                g >= 0 ? rango[static_cast<std::size_t>(g)] : 0, parte(f.idOperadorOrigen, NuloOperadorOrigen),
                parte(f.IdCentralOrigen, NuloCentralOrigen), parte(f.idOperadorDestino, NuloOperadorDestino),
                parte(f.IdCentralDestino, NuloCentralDestino), servicios[i], !f.EsNulo(NuloCantTrafico), f.CantTrafico,
                !f.EsNulo(NuloCantTraficoIX), f.CantTraficoIX, !f.EsNulo(NuloCantTraficoISP), f.CantTraficoISP);
        };
        std::vector<std::size_t> orden(m.m_filas.size());
        for (std::size_t i = 0; i < orden.size(); ++i)
            orden[i] = i;
        std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return clave(a) < clave(b); });
        std::vector<Fila> filas;
        std::vector<std::int32_t> grafiasOrdenadas;
        filas.reserve(orden.size());
        grafiasOrdenadas.reserve(orden.size());
        for (std::size_t i : orden) {
            filas.push_back(m.m_filas[i]);
            grafiasOrdenadas.push_back(grafiaDe[i]);
        }
        m.m_filas = std::move(filas);
        grafiaDe = std::move(grafiasOrdenadas);
    }
    m.numerarLocalidades(grafias, grafiaDe);
    // The rows' order is the key order unless a locality is spelt in several cases.
    bool enOrden = true;
    for (std::size_t i = 1; i < m.m_filas.size() && enOrden; ++i)
        enOrden = !Menor(m.claveDe(m.m_filas[i]), m.claveDe(m.m_filas[i - 1]));
    if (!enOrden) {
        m.m_orden.resize(m.m_filas.size());
        for (std::size_t i = 0; i < m.m_orden.size(); ++i)
            m.m_orden[i] = static_cast<int>(i);
        std::stable_sort(m.m_orden.begin(), m.m_orden.end(), [&](int a, int b) {
            return Menor(
                m.claveDe(m.m_filas[static_cast<std::size_t>(a)]), m.claveDe(m.m_filas[static_cast<std::size_t>(b)]));
        });
    }
    return m;
}

// Localities are numbered in the order the rows first show them, spellings that differ only in
// case sharing the number of the first.
void MatrizTrafico::numerarLocalidades(const std::vector<QString>& grafias, const std::vector<std::int32_t>& grafiaDe)
{
    std::vector<std::int32_t> numeroDe(grafias.size(), kLocalidadAusente);
    for (std::size_t i = 0; i < m_filas.size(); ++i) {
        const std::int32_t g = grafiaDe[i];
        if (g < 0) {
            m_filas[i].Localidad = kLocalidadNula;
            continue;
        }
        std::int32_t& n = numeroDe[static_cast<std::size_t>(g)];
        if (n == kLocalidadAusente) {
            const QString& texto = grafias[static_cast<std::size_t>(g)];
            const QString minusculas = texto.toLower();
            const auto it = m_porLocalidad.constFind(minusculas);
            if (it != m_porLocalidad.constEnd()) {
                n = *it;
            } else {
                n = static_cast<std::int32_t>(m_localidades.size());
                m_localidades.push_back(texto);
                m_porLocalidad.insert(minusculas, n);
            }
        }
        m_filas[i].Localidad = n;
    }
}

MatrizTrafico::Clave MatrizTrafico::claveDe(const Fila& f) const
{
    const auto parte = [&](std::int32_t v, Nulo n) { return f.EsNulo(n) ? kNulo : std::int64_t{v}; };
    return {parte(f.IdOperador, NuloOperador), f.Localidad, parte(f.idOperadorOrigen, NuloOperadorOrigen),
        parte(f.IdCentralOrigen, NuloCentralOrigen), parte(f.idOperadorDestino, NuloOperadorDestino),
        parte(f.IdCentralDestino, NuloCentralDestino)};
}

std::int32_t MatrizTrafico::Localidad(const QVariant& idLocalidad) const
{
    if (idLocalidad.isNull())
        return kLocalidadNula;
    return m_porLocalidad.value(idLocalidad.toString().toLower(), kLocalidadAusente);
}

const QString& MatrizTrafico::TextoLocalidad(std::int32_t localidad) const
{
    static const QString vacia;
    if (localidad < 0 || static_cast<std::size_t>(localidad) >= m_localidades.size())
        return vacia;
    return m_localidades[static_cast<std::size_t>(localidad)];
}

int MatrizTrafico::Buscar(const Clave& clave) const
{
    if (clave.Localidad == kLocalidadAusente)
        return -1;
    const auto fila = [&](std::size_t i) { return m_orden.empty() ? static_cast<int>(i) : m_orden[i]; };
    std::size_t desde = 0;
    std::size_t hasta = m_filas.size();
    while (desde < hasta) {
        const std::size_t medio = desde + (hasta - desde) / 2;
        if (Menor(claveDe(m_filas[static_cast<std::size_t>(fila(medio))]), clave))
            desde = medio + 1;
        else
            hasta = medio;
    }
    if (desde == m_filas.size())
        return -1;
    const int r = fila(desde);
    return Menor(clave, claveDe(m_filas[static_cast<std::size_t>(r)])) ? -1 : r;
}

std::vector<int> MatrizTrafico::OrdenPorOrigenDestino() const
{
    std::vector<int> orden(m_filas.size());
    for (std::size_t i = 0; i < orden.size(); ++i)
        orden[i] = static_cast<int>(i);
    const auto clave = [&](int i) {
        const Fila& f = m_filas[static_cast<std::size_t>(i)];
        const Clave k = claveDe(f);
        // An empty amount before any number.
        return std::make_tuple(k.idOperadorOrigen, k.IdCentralOrigen, k.idOperadorDestino, k.IdCentralDestino,
            !f.EsNulo(NuloCantTrafico), f.CantTrafico);
    };
    // Rows read in that order already (one operator and locality) need no sort.
    bool enOrden = true;
    for (std::size_t i = 1; i < orden.size() && enOrden; ++i)
        enOrden = !(clave(orden[i]) < clave(orden[i - 1]));
    if (!enOrden)
        std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return clave(a) < clave(b); });
    return orden;
}

} // namespace peln
