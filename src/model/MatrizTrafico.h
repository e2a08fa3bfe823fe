#pragma once
// The scenario's basic-service traffic rows as the traffic, transmission and switching steps use
// them: read once into plain rows with whole-number keys, the localities numbered in the order they
// first appear. A route key finds its first row by a binary search over the rows' key order.

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <limits>
#include <vector>

namespace peln {

class Consulta;

class MatrizTrafico {
public:
    // Marks of the columns that were empty in a row.
    enum Nulo : std::uint8_t {
        NuloOperador = 1,
        NuloOperadorOrigen = 2,
        NuloCentralOrigen = 4,
        NuloOperadorDestino = 8,
        NuloCentralDestino = 16,
        NuloCantTrafico = 32,
        NuloCantTraficoIX = 64,
        NuloCantTraficoISP = 128,
    };

    struct Fila {
        // Whole numbers as the columns read them; an empty one reads as 0 and has its mark in Nulos.
        std::int32_t IdOperador = 0;
        std::int32_t Localidad = kLocalidadNula; // number of the locality (see TextoLocalidad)
        std::int32_t idOperadorOrigen = 0;
        std::int32_t IdCentralOrigen = 0;
        std::int32_t idOperadorDestino = 0;
        std::int32_t IdCentralDestino = 0;
        std::uint8_t Nulos = 0;
        bool ServicioIXISP = false; // the service is "IX" or "ISP" (trimmed, any case)
        // Empty amounts read as 0.
        double CantTrafico = 0;
        double CantTraficoIX = 0;
        double CantTraficoISP = 0;

        bool EsNulo(Nulo n) const { return (Nulos & n) != 0; }
    };

    static constexpr std::int32_t kLocalidadNula = -1;
    static constexpr std::int32_t kLocalidadAusente = -2; // a text no row has
    // A whole-number key part; kNulo stands for an empty value, which only an empty value matches.
    static constexpr std::int64_t kNulo = std::numeric_limits<std::int64_t>::min();

    // The route key of a row: operator, locality, origin operator and exchange, destination
    // operator and exchange.
    struct Clave {
        std::int64_t IdOperador = 0;
        std::int32_t Localidad = kLocalidadNula;
        std::int64_t idOperadorOrigen = 0;
        std::int64_t IdCentralOrigen = 0;
        std::int64_t idOperadorDestino = 0;
        std::int64_t IdCentralDestino = 0;
    };

    // Reads the basic-service rows (servicio::EsBasico) of an open query whose columns are, in this
    // order: IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, idOperadorDestino,
    // IdCentralDestino, Servicio, CantTrafico, CantTraficoIX, CantTraficoISP, the others left out,
    // and puts them in the matrix's order, the same on both engines:
    // each column with empty values first, the locality by its UTF-8 bytes with plain letters in
    // lower case (SQLite's NOCASE), and after the route key the service ("TPBCL", then any other,
    // then none) and the three amounts.
    static MatrizTrafico Leer(Consulta& q);

    int Cantidad() const { return static_cast<int>(m_filas.size()); }
    const Fila& operator[](int i) const { return m_filas[static_cast<std::size_t>(i)]; }
    auto begin() const { return m_filas.begin(); }
    auto end() const { return m_filas.end(); }

    // Number of a locality, compared without regard to case; kLocalidadNula for an empty value,
    // kLocalidadAusente when no row has it.
    std::int32_t Localidad(const QVariant& idLocalidad) const;
    // The locality's text as the first row that has it spells it; empty for kLocalidadNula.
    const QString& TextoLocalidad(std::int32_t localidad) const;
    // A key part from a stored value: kNulo for an empty one.
    static std::int64_t Parte(const QVariant& v) { return v.isNull() ? kNulo : v.toInt(); }

    // The first row, in the matrix's order, with that route key; -1 when none.
    int Buscar(const Clave& clave) const;

    // Row numbers by origin operator and exchange, destination operator and exchange and amount,
    // empty values first, then in the matrix's order.
    std::vector<int> OrdenPorOrigenDestino() const;

private:
    Clave claveDe(const Fila& f) const;
    void numerarLocalidades(const std::vector<QString>& grafias, const std::vector<std::int32_t>& grafiaDe);

    std::vector<Fila> m_filas;
    std::vector<QString> m_localidades; // first spelling of each number
    QHash<QString, std::int32_t> m_porLocalidad; // lower-case text -> number
    // Row numbers in key order (ties by row number); empty when the rows came in that order.
    std::vector<int> m_orden;
};

} // namespace peln
