#include "MatrizTrafico.h"

#include "data/Consulta.h"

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
    std::int32_t numeroLocalidad = kLocalidadNula;
    bool ixisp = false;
    const auto entero = [&](int columna, std::int32_t& campo, Nulo marca, Fila& f) {
        if (q.Nulo(columna))
            f.Nulos |= marca;
        else
            campo = q.Entero(columna);
    };
    while (q.Next()) {
        Fila f;
        entero(0, f.IdOperador, NuloOperador, f);
        if (localidad.Leer(q, 1)) {
            const QString& texto = localidad.Texto();
            if (texto.isNull()) {
                numeroLocalidad = kLocalidadNula;
            } else {
                const QString minusculas = texto.toLower();
                const auto it = m.m_porLocalidad.constFind(minusculas);
                if (it != m.m_porLocalidad.constEnd()) {
                    numeroLocalidad = *it;
                } else {
                    numeroLocalidad = static_cast<std::int32_t>(m.m_localidades.size());
                    m.m_localidades.push_back(texto);
                    m.m_porLocalidad.insert(minusculas, numeroLocalidad);
                }
            }
        }
        f.Localidad = numeroLocalidad;
        entero(2, f.idOperadorOrigen, NuloOperadorOrigen, f);
        entero(3, f.IdCentralOrigen, NuloCentralOrigen, f);
        entero(4, f.idOperadorDestino, NuloOperadorDestino, f);
        entero(5, f.IdCentralDestino, NuloCentralDestino, f);
        if (servicio.Leer(q, 6)) {
            const QString s = servicio.Texto().trimmed().toUpper();
            ixisp = !servicio.Texto().isNull() && (s == QLatin1String("IX") || s == QLatin1String("ISP"));
        }
        f.ServicioIXISP = ixisp;
        if (q.Nulo(7))
            f.Nulos |= NuloCantTrafico;
        f.CantTrafico = q.NumeroONulo(7);
        f.CantTraficoIX = q.NumeroONulo(8);
        f.CantTraficoISP = q.NumeroONulo(9);
        m.m_filas.push_back(f);
    }
    // The statement's order is the key order unless a locality is spelt in several cases.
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
