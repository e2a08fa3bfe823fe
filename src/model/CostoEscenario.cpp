/*
 * Adds the scenario's annual cost from the InfoCA payments and the InfoOPEX values, and rounds and
 * writes amounts for display. Currency holds four decimals in its raw integer, so rounding to the
 * cent works on hundreds of raw units.
 */
#include "CostoEscenario.h"

#include "data/Consulta.h"
#include "data/Regional.h"

namespace peln {

Currency CostoAnualEscenario(Conexion& con, int idVersion, int idProyecto, int idEscenario)
{
    Currency total;
    // Added row by row as money, so every reader gets the same amount to the last decimal.
    for (const char* sql :
        {"SELECT PagoAnual FROM InfoCA WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e",
            "SELECT ValorAnual FROM InfoOPEX WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e"}) {
        Consulta q(con);
        q.Add(QString::fromLatin1(sql));
        q.Bind(QStringLiteral("v"), idVersion)
            .Bind(QStringLiteral("p"), idProyecto)
            .Bind(QStringLiteral("e"), idEscenario);
        q.Open();
        while (q.Next())
            total += Currency::FromVariant(q.Value(0));
    }
    return total;
}

Currency AlCentavo(Currency monto)
{
    const std::int64_t raw = monto.raw();
    // Adding or subtracting 50 before the truncating division rounds halves away from zero: raw
    // 12350 gives 12400, and raw -12350 gives -12400.
    return Currency::FromRaw((raw >= 0 ? raw + 50 : raw - 50) / 100 * 100);
}

QString TextoMonto(Currency monto)
{
    return TextoCifra(double(AlCentavo(monto).raw() / 100) / 100.0, 2);
}

QString TextoMonto(double monto)
{
    return TextoMonto(Currency::FromDouble(monto));
}

} // namespace peln
