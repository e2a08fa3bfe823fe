// The base of the interconnection share of the operation and maintenance accounts, stored with the
// scenario by its runs in traffic mode 1 and read by its runs in the other modes (BaseAOMIX).

#include "Datos.h"
#include "PlantaExternaInterno.h"

#include "data/Transaccion.h"

namespace peln {

using plantaexterna::ClaveSql;
using plantaexterna::kFiltroEscenario;
using plantaexterna::Num;

namespace {

// Columns after the scenario key; the four accounts in the order of CuentaAOM.
const QStringList& columnasBase()
{
    static const QStringList c
        = {"SumaE1Troncal", "MinutosAnualesCX", "MANT_CX", "NOM_ADM", "NOM_OPE", "MANT_GE", "CalculadaEn"};
    return c;
}

} // namespace

std::optional<BaseAOMIX> TDatos::BaseAOMIXGuardada(const ClaveEscenario& c)
{
    const FilasMemoria f = CargarFilas(QStringLiteral("SELECT %1 FROM BaseAOMIX WHERE %2")
                                           .arg(columnasBase().join(QStringLiteral(", ")), kFiltroEscenario),
        ClaveSql(c));
    if (f.Vacia())
        return std::nullopt;
    BaseAOMIX b;
    b.SumaE1Troncal = Num(f.Valor(0, 0));
    b.MinutosAnualesCX = Num(f.Valor(0, 1));
    for (std::size_t i = 0; i < b.ValoresCuentasAOM.size(); ++i)
        b.ValoresCuentasAOM[i] = Num(f.Valor(0, static_cast<int>(i) + 2));
    b.CalculadaEn = f.Valor(0, 6).toDateTime();
    return b;
}

void TDatos::GuardarBaseAOMIX(const ClaveEscenario& c, const BaseAOMIX& b)
{
    std::vector<QVariant> fila
        = {c.IdVersion, c.IdProyecto, c.IdEscenario, c.IdOperador, c.IdLocalidad, b.SumaE1Troncal, b.MinutosAnualesCX};
    for (const double v : b.ValoresCuentasAOM)
        fila.push_back(Currency::FromDouble(v).toVariant());
    fila.push_back(b.CalculadaEn);
    std::optional<Transaccion> tx = propiaTransaccion();
    BorrarDeEscenario(QStringLiteral("BaseAOMIX"), c);
    AgregarFilas(QStringLiteral("BaseAOMIX"),
        QStringList{"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad"} + columnasBase(), {fila});
    if (tx)
        tx->Commit();
}

} // namespace peln
