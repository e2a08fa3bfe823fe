// Algorithm 59 of the CA step: the yearly fee for the use of the radio
// spectrum, one operating cost line ("01"/"04", "USO-ESPECTRO") per band.

#include "ApoyoCapexOpex.h"

#include "data/Transaccion.h"

namespace peln {

using namespace capex;

namespace {

// One fee line per band: width x (140 above 3000, else 240) x minimum wage x locality factor z.
std::vector<LineaCosto> AlgoritmoUsoEspectro(TDatos& d, const FilasMemoria& bandas, Currency salarioMinimo)
{
    std::vector<LineaCosto> lineas;
    QHash<QString, double> factoresZ;
    for (const auto& b : bandas) {
        const double F1 = Num(b[1]);
        const double F2 = Num(b[2]);
        const double W = F2 - F1;
        if (W <= 0)
            continue;
        const double f = F2 > 3000 ? 140 : 240;
        const QString localidad = Txt(b[0]);
        if (!factoresZ.contains(localidad.toLower()))
            factoresZ.insert(localidad.toLower(), d.FactorZDeLocalidad(localidad));
        const double z = factoresZ.value(localidad.toLower());
        if (z == 0.0)
            d.Advertir(QStringLiteral("La localidad %1 no tiene factor z (Ciudades): su banda de %2 a %3 paga 0 por el "
                                      "uso del espectro.")
                           .arg(localidad)
                           .arg(F1)
                           .arg(F2));
        LineaCosto l;
        l.idComponente = QStringLiteral("01");
        l.idSubcomponente = QStringLiteral("04");
        l.idItem = QStringLiteral("USO-ESPECTRO");
        l.FactorUtilizacion = z;
        l.Cantidad = 1;
        l.CostoUnit = l.CostoTotal = salarioMinimo * (W * f * z);
        lineas.push_back(l);
    }
    return lineas;
}

} // namespace

void TDatos::AplicarAlgoritmoEspectro(const ClaveEscenario& c)
{
    FijarClave(c);
    FijarOrigen(idOrigen::PEOPX);
    // The bands have no key of their own: the surrogate keeps the order they were loaded in.
    const FilasMemoria bandas = CargarFilas(QStringLiteral("SELECT IdLocalidad, FrecuenciaInferior, "
                                                           "FrecuenciaSuperior FROM BandasInalam WHERE %1 "
                                                           "ORDER BY IdBandasInalam")
                                                .arg(kFiltroEscenario),
        ClaveSql(c));
    Transaccion tx(m_con);
    BlanqInfoOTROSOPEX(c.IdVersion, c.IdProyecto, c.IdEscenario, QStringLiteral("01"), QStringLiteral("04"));
    if (!bandas.Vacia() && AlgoritmoActivo(c, 59))
        AgregarOTROSOPEX(AlgoritmoUsoEspectro(
            *this, bandas, ParametrosDe(*this, c).Moneda(QStringLiteral("SalarioMinimoLegalVigente"))));
    tx.Commit();
}

} // namespace peln
