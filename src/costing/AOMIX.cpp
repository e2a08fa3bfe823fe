// The interconnection share of the operation and maintenance accounts: the
// interconnection E1s and minutes weighed against the exchanges' by company
// size, capped, and each amount capped by the operator's own costs (AOMIX);
// then written into the four interconnection accounts of InfoOPEX.

#include "ApoyoCapexOpex.h"

#include "data/Transaccion.h"

#include <QSet>
#include <array>

namespace peln {

using namespace capex;

namespace {

// The four accounts, in the order of CuentaAOM, with their interconnection twins and AOMIX caps.
struct CuentaIX {
    const char* cuenta;
    const char* cuentaIX;
    const char* tope; // column of AOMIX
    const char* idClase;
    const char* idComponente;
};

const std::array<CuentaIX, 4>& cuentasIX()
{
    static const std::array<CuentaIX, 4> c
        = {{{"MANT_CX", "MANT_CX_IX", "MOCXIX", "O", "02"}, {"NOM_ADM", "NOM_ADM_IX", "NominaAIX", "A", "NA"},
            {"NOM_OPE", "NOM_OPE_IX", "NominaOIX", "A", "NA"}, {"MANT_GE", "MANT_GE_IX", "MOGestionIX", "O", "04"}}};
    return c;
}

// Weight of the E1 ratio against the minute ratio by company size.
double pesoTamano(const QString& tamano)
{
    return tamano == u"GRA" ? 1.0 : tamano == u"MED" ? 0.5 : 0.0;
}

// The base as the scenario's tables hold it: the E1s of the trunk stages and the yearly minutes of
// its exchanges (InfoCX) and the annual values of the four accounts (InfoOPEX).
BaseAOMIX baseDeTablas(TDatos& d, const ClaveEscenario& c)
{
    BaseAOMIX b;
    double minutos = 0;
    const FilasMemoria cx = d.CargarFilas(QStringLiteral("SELECT E1EnlacesConexion, E1TotalesEtapaTroncal, "
                                                         "TrafLocal, TrafSaliente FROM InfoCX WHERE %1")
                                              .arg(kFiltroEscenario),
        ClaveSql(c));
    for (const auto& f : cx) {
        if (!f[0].isNull())
            b.SumaE1Troncal += Num(f[1]);
        minutos += Num(f[2]) + Num(f[3]);
    }
    b.MinutosAnualesCX = static_cast<double>(RedondearEntero(minutos * 7140 * 12));

    ParametrosSql p = ClaveSql(c);
    p.push_back({QStringLiteral("o"), c.IdOperador});
    p.push_back({QStringLiteral("l"), c.IdLocalidad});
    const FilasMemoria opex = d.CargarFilas(QStringLiteral("SELECT Codigo, ValorAnual FROM InfoOPEX WHERE %1 "
                                                           "AND IdOperador = :o AND IdLocalidad = :l")
                                                .arg(kFiltroEscenario),
        p);
    const IndiceFilas indice(opex, {QStringLiteral("Codigo")});
    for (std::size_t i = 0; i < cuentasIX().size(); ++i) {
        const int f = indice.Buscar({QString::fromUtf8(cuentasIX()[i].cuenta)});
        b.ValoresCuentasAOM[i] = f < 0 ? 0.0 : Num(opex.Valor(f, 1));
    }
    return b;
}

// Interconnection minutes of the routes, each TRH2 row counted once although a route
// with IX and ISP service appears twice in the list with the same row's minutes.
double minutosRutas(const std::vector<RutaIX>& rutas)
{
    QSet<QString> vistas;
    double total = 0;
    for (const RutaIX& r : rutas) {
        const QString k = IndiceFilas::TextoClave({r.IdOperadorOrigen, r.IdOperadorDestino, r.IdLocalidadOrigen,
            r.IdLocalidadDestino, r.IdCentralOrigen, r.IdCentralDestino});
        if (vistas.contains(k))
            continue;
        vistas.insert(k);
        for (const auto& mes : r.Trafmin)
            total += mes[0] + mes[1];
    }
    return total;
}

} // namespace

void TDatos::CalcularAOMIX(const ClaveEscenario& c)
{
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    ValoresInterconexion& v = Interconexion().De(costeo::ClaveDe(c));
    // Traffic mode 1 refreshes the base and leaves it with the scenario: the last call of a run in
    // mode 1 is what the run commits. Another mode reads the stored base, which its run has just made
    // by a pass in mode 1 over the same data (Corrida).
    BaseAOMIX base;
    if (par.Entero(QStringLiteral("ModoTrafico"), 0) == 1) {
        base = baseDeTablas(*this, c);
        base.CalculadaEn = QDateTime::currentDateTime();
        GuardarBaseAOMIX(c, base);
    } else if (const std::optional<BaseAOMIX> guardada = BaseAOMIXGuardada(c)) {
        base = *guardada;
    } else {
        base = baseDeTablas(*this, c);
    }

    const double razonE1 = base.SumaE1Troncal == 0.0 ? 0.0 : v.TotalE1IX / base.SumaE1Troncal;
    const double razonMinutos = base.MinutosAnualesCX == 0.0 ? 0.0 : minutosRutas(v.ListaRutas) / base.MinutosAnualesCX;
    const double w = pesoTamano(TamanoEmpresa(LeerInfoRED(*this, c).CantAbonadosEnServicio));
    double parte = w * razonE1 + (1 - w) * razonMinutos;
    if (parte > par.Real(QStringLiteral("FactorTopeAOMIX")) / 100.0)
        parte = par.Real(QStringLiteral("FactorReemplazoAOMIX")) / 100.0;
    for (std::size_t i = 0; i < v.MontosAOMIX.size(); ++i)
        v.MontosAOMIX[i] = base.ValoresCuentasAOM[i] * parte;

    // The operator's own costs cap the amounts; only accepted rows count. The table has no key: the
    // first row is the least by the four costs in turn, an empty cost after every stated one, so
    // both engines read the same caps (rows equal in all four give the same figures).
    const FilasMemoria aomix
        = CargarFilas(QStringLiteral("SELECT MOCXIX, NominaAIX, NominaOIX, MOGestionIX FROM AOMIX "
                                     "WHERE IdVersion = :v AND IdOperador = :o "
                                     "AND IdLocalidad = :l AND COALESCE(Loaded, 0) = 0 "
                                     "ORDER BY CASE WHEN MOCXIX IS NULL THEN 1 ELSE 0 END, MOCXIX, "
                                     "CASE WHEN NominaAIX IS NULL THEN 1 ELSE 0 END, NominaAIX, "
                                     "CASE WHEN NominaOIX IS NULL THEN 1 ELSE 0 END, NominaOIX, "
                                     "CASE WHEN MOGestionIX IS NULL THEN 1 ELSE 0 END, "
                                     "MOGestionIX LIMIT 1"),
            {{QStringLiteral("v"), c.IdVersion}, {QStringLiteral("o"), c.IdOperador},
                {QStringLiteral("l"), c.IdLocalidad}});
    if (aomix.Vacia())
        return;
    std::array<double, 4> topes{};
    for (std::size_t i = 0; i < topes.size(); ++i)
        topes[i] = Num(aomix.Valor(0, QString::fromUtf8(cuentasIX()[i].tope)));
    const FilasMemoria opex = CargarFilas(QStringLiteral("SELECT TarifaContribuciones, TarifaGravamenesIngreso, "
                                                         "DiasEntreFacturacionYRecaudo, TasaDescuento FROM InfoOPEX "
                                                         "WHERE %1 ORDER BY IdOperador, IdLocalidad, Codigo LIMIT 1")
                                              .arg(kFiltroEscenario),
        ClaveSql(c));
    if (!opex.Vacia()) {
        const double tC = Num(opex.Valor(0, 0)) / 100.0;
        const double tI = Num(opex.Valor(0, 1)) / 100.0;
        const double D = Num(opex.Valor(0, 2));
        const double r
            = TasaValida(Num(opex.Valor(0, 3)) / 100.0, c, QStringLiteral("los costos AOM de interconexión"));
        for (double& x : topes)
            x = (tI == 1.0 ? 0.0 : (1 + tC) * x / (1 - tI)) * FactorRecaudo(r, D);
    }
    for (std::size_t i = 0; i < topes.size(); ++i)
        if (topes[i] != 0.0 && topes[i] < v.MontosAOMIX[i])
            v.MontosAOMIX[i] = topes[i];
}

void TDatos::CalcularOpexIX(const ClaveEscenario& c)
{
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    const FilaRED red = LeerInfoRED(*this, c);
    const double S = red.CantAbonadosEnServicio;
    const QString tamano = TamanoEmpresa(S);
    const TasasLocalidad tasas = LeerImpuestos(*this, c.IdLocalidad);
    const ValoresInterconexion& v = Interconexion().De(costeo::ClaveDe(c));

    ParametrosSql p = ClaveSql(c);
    p.push_back({QStringLiteral("o"), c.IdOperador});
    p.push_back({QStringLiteral("l"), c.IdLocalidad});
    const FilasMemoria opex = CargarFilas(QStringLiteral("SELECT Codigo, CostoPorLinea FROM InfoOPEX WHERE %1 "
                                                         "AND IdOperador = :o AND IdLocalidad = :l")
                                              .arg(kFiltroEscenario),
        p);
    const IndiceFilas indiceOpex(opex, {QStringLiteral("Codigo")});
    const FilasMemoria cuentas = CargarFilas(
        QStringLiteral("SELECT Codigo, FactorCostoGran, FactorCostoMed, FactorCostoPeq FROM Cuentas ORDER BY Codigo"));
    const IndiceFilas indiceCuentas(cuentas, {QStringLiteral("Codigo")});

    static const QStringList columnas = {"idClase", "idComponente", "OtrosOpex", "FactorCostoGran", "FactorCostoMed",
        "FactorCostoPeq", "TarifaGravamenesIngreso", "TarifaContribuciones", "Tamano", "CantAbonados", "WACC",
        "TasaDescuento", "DiasEntreFacturacionYRecaudo", "Base", "FactorAplicado", "ValorAnual", "CostoPorLinea"};
    static const QStringList clave = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "Codigo"};
    std::vector<std::vector<QVariant>> filas;
    // Written in the order NOM_ADM_IX, NOM_OPE_IX, MANT_CX_IX, MANT_GE_IX.
    for (const std::size_t i : {std::size_t(1), std::size_t(2), std::size_t(0), std::size_t(3)}) {
        const CuentaIX& k = cuentasIX()[i];
        const QString codigo = QString::fromUtf8(k.cuentaIX);
        const int fila = indiceOpex.Buscar({codigo});
        if (fila < 0)
            continue; // an account the chart lacks is not written
        const int ck = indiceCuentas.Buscar({codigo});
        const auto factor = [&](int col) { return ck < 0 ? 0.0 : Num(cuentas.Valor(ck, col)); };
        const Currency monto = Currency::FromDouble(v.MontosAOMIX[i]);
        const QVariant porLinea
            = S != 0.0 ? Currency::FromDouble(monto.toDouble() / S).toVariant() : opex.Valor(fila, 1);
        filas.push_back({QString::fromUtf8(k.idClase), QString::fromUtf8(k.idComponente), QVariant(), factor(1),
            factor(2), factor(3), tasas.TarifaGravamenesIngreso, tasas.TarifaContribuciones, tamano,
            static_cast<qlonglong>(RedondearEntero(S)), par.Valor(QStringLiteral("WACC")),
            par.Valor(QStringLiteral("WACC")), par.Valor(QStringLiteral("DiasEntreFacturacionYRecaudo")), 0.0, 0.0,
            monto.toVariant(), porLinea, c.IdVersion, c.IdProyecto, c.IdEscenario, c.IdOperador, c.IdLocalidad,
            codigo});
    }
    ActualizarPorClave(QStringLiteral("InfoOPEX"), columnas, clave, filas);
}

} // namespace peln
