// The capital cost lines: the scenario's priced lines summed per component,
// subcomponent and input line into InfoCA with the scenario's financial
// parameters, then (algorithm 71) each line's annual payment.

#include "ApoyoCapexOpex.h"
#include "PagoAnual.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Transaccion.h"

namespace peln {

using namespace capex;

void TDatos::CargarInfoCA(const ClaveEscenario& c)
{
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    const FilaRED red = LeerInfoRED(*this, c);
    // The run has just written the scenario's lines: PostgreSQL still counts the table as it was
    // and would join each line to the catalogues one look-up at a time.
    if (m_con.dialecto().esPostgres())
        Consulta::Ejecutar(m_con, QStringLiteral("ANALYZE InfoINSUMOS"));
    // Subcomponents are keyed by component and code: joining on the code alone would double a line
    // whose code repeats under another component. "50" and "51" are included here.
    const FilasMemoria grupos = CargarFilas(
        QStringLiteral(
            "SELECT i.idOperador, i.idLocalidad, i.idComponente, i.idSubcomponente, it.idLineaInsumo, "
            "l.EsSensibleAlTrafico, l.EsDepreciable, l.VidaUtil, l.PorcValorSalvamento, l.TarifaImpuestoInversion, "
            "SUM(i.CostoTotal), COUNT(*) "
            "FROM InfoINSUMOS i "
            "INNER JOIN Componentes co ON co.IdComponente = i.idComponente "
            "INNER JOIN Subcomponentes su ON su.IdComponente = i.idComponente "
            "AND su.IdSubComponente = i.idSubcomponente "
            "INNER JOIN Items it ON it.idItem = i.idItem "
            "INNER JOIN LineasInsumos l ON l.IdLineaInsumo = it.idLineaInsumo "
            "WHERE i.idVersion = :v AND i.idProyecto = :p AND i.idEscenario = :e "
            "GROUP BY i.idOperador, i.idLocalidad, i.idComponente, i.idSubcomponente, it.idLineaInsumo, "
            "l.Nivel, l.EsSensibleAlTrafico, l.EsDepreciable, l.VidaUtil, l.PorcValorSalvamento, "
            "l.TarifaImpuestoInversion "
            "ORDER BY i.idComponente, i.idSubcomponente, it.idLineaInsumo, l.Nivel, i.idOperador, i.idLocalidad"),
        ClaveSql(c));

    // Lines that cannot reach InfoCA are left out, as stated, but the run log names each item and
    // the catalogue row it lacks. Each line joins at most one row of each catalogue (their keys), so
    // they are looked for only when the groups hold fewer lines than the scenario has.
    qlonglong agrupadas = 0;
    for (const auto& g : grupos)
        agrupadas += g[11].toLongLong();
    const qlonglong lineas = Consulta::Valor(m_con,
        QStringLiteral(
            "SELECT COUNT(*) FROM InfoINSUMOS WHERE idVersion = :v AND idProyecto = :p AND idEscenario = :e"),
        ClaveSql(c))
                                 .toLongLong();
    const FilasMemoria sueltas = agrupadas == lineas
        ? FilasMemoria()
        : CargarFilas(
            QStringLiteral("SELECT i.idComponente, i.idSubcomponente, i.idItem, "
                           "CASE WHEN co.IdComponente IS NULL THEN 1 WHEN su.IdSubComponente IS NULL THEN 2 "
                           "WHEN it.idItem IS NULL THEN 3 ELSE 4 END, COUNT(*) "
                           "FROM InfoINSUMOS i "
                           "LEFT JOIN Items it ON it.idItem = i.idItem "
                           "LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = it.idLineaInsumo "
                           "LEFT JOIN Componentes co ON co.IdComponente = i.idComponente "
                           "LEFT JOIN Subcomponentes su ON su.IdComponente = i.idComponente "
                           "AND su.IdSubComponente = i.idSubcomponente "
                           "WHERE i.idVersion = :v AND i.idProyecto = :p AND i.idEscenario = :e "
                           "AND (l.IdLineaInsumo IS NULL OR co.IdComponente IS NULL OR su.IdSubComponente IS NULL) "
                           "GROUP BY i.idComponente, i.idSubcomponente, i.idItem, co.IdComponente, su.IdSubComponente, "
                           "it.idItem ORDER BY i.idComponente, i.idSubcomponente, i.idItem"),
            ClaveSql(c));
    for (const auto& f : sueltas) {
        const QString comp = Txt(f[0]), sub = Txt(f[1]), item = Txt(f[2]);
        const int causa = f[3].toInt();
        const QString falta = causa == 1 ? QStringLiteral("el componente %1 no está en Componentes").arg(comp)
            : causa == 2 ? QStringLiteral("el subcomponente %1/%2 no está en Subcomponentes").arg(comp, sub)
            : causa == 3 ? QStringLiteral("el item no está en Items")
                         : QStringLiteral("el item no tiene línea de insumo (LineasInsumos)");
        Advertir(QStringLiteral("%1 línea(s) de costo del item %2 (componente %3, subcomponente %4) del Escenario %5 "
                                "no llegan a InfoCA: %6.")
                     .arg(f[4].toInt())
                     .arg(item, comp, sub)
                     .arg(c.IdEscenario)
                     .arg(falta));
    }

    const TasasLocalidad tasas = LeerImpuestos(*this, c.IdLocalidad);
    static const QStringList columnas = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad",
        "idComponente", "idSubcomponente", "idLineaInsumo", "CostoTotal", "EsSensibleAlTrafico", "EsDepreciable",
        "VidaUtil", "PorcValorSalvamento", "TarifaGravamenesInversion", "HorizonteProyeccion", "WACC", "TasaDescuento",
        "DiasEntreFacturacionYRecaudo", "TarifaImpuestoRenta", "PorcCrecimientoGeometricoAnual",
        "TarifaGravamenesIngreso", "CantAbonados", "PagoAnual", "CostoPorLinea"};
    const QVariant wacc = par.Valor(QStringLiteral("WACC"));
    std::vector<std::vector<QVariant>> filas;
    for (const auto& g : grupos)
        filas.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, g[0], g[1], g[2], g[3], g[4],
            Currency::FromVariant(g[10]).toVariant(), g[5], g[6], g[7], g[8], Num(g[9]),
            par.Valor(QStringLiteral("HorizonteProyeccion")), wacc, wacc,
            par.Valor(QStringLiteral("DiasEntreFacturacionYRecaudo")), par.Valor(QStringLiteral("TarifaImpuestoRenta")),
            par.Valor(QStringLiteral("PorcCrecimientoGeometricoAnual")), tasas.TarifaGravamenesIngreso,
            static_cast<qlonglong>(RedondearEntero(red.CantAbonadosEnServicio)), 0.0, 0.0});

    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("InfoCA"), c);
    AgregarFilas(QStringLiteral("InfoCA"), columnas, filas);
    tx.Commit();
}

void TDatos::AplicarAlgoritmoPagoAnual(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::CA);
    FijarClave(c);
    if (!AlgoritmoActivo(c, 71))
        return;
    // AlgoritmoPagoAnual: every InfoCA row of the scenario; empty values read as 0.
    const FilasMemoria ca = CargarFilas(QStringLiteral("SELECT * FROM InfoCA WHERE %1 ORDER BY IdOperador, "
                                                       "IdLocalidad, idComponente, idSubcomponente, idLineaInsumo")
                                            .arg(kFiltroEscenario),
        ClaveSql(c));
    static const QStringList columnas
        = {"TasaDescuento", "FactorK", "FactorL", "PagoAnual", "PorcValorSalvamento", "CostoPorLinea"};
    static const QStringList clave = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad",
        "idComponente", "idSubcomponente", "idLineaInsumo"};
    std::vector<std::vector<QVariant>> filas;
    for (int i = 0; i < ca.Cantidad(); ++i) {
        const auto v = [&](const char* col) { return Num(ca.Valor(i, QString::fromUtf8(col))); };
        EntradaPagoAnual e;
        e.CostoTotal = Currency::FromVariant(ca.Valor(i, QStringLiteral("CostoTotal"))).toDouble();
        e.VidaUtil = static_cast<int>(RedondearEntero(v("VidaUtil")));
        e.HorizonteProyeccion = static_cast<int>(RedondearEntero(v("HorizonteProyeccion")));
        e.TasaDescuento = TasaValida(v("TasaDescuento") / 100.0, c, QStringLiteral("el pago anual"));
        e.TarifaImpuestoRenta = v("TarifaImpuestoRenta") / 100.0;
        e.TarifaGravamenesIngreso = v("TarifaGravamenesIngreso") / 100.0;
        e.Crecimiento = v("PorcCrecimientoGeometricoAnual") / 100.0;
        e.TarifaGravamenesInversion = v("TarifaGravamenesInversion") / 100.0;
        e.Dias = v("DiasEntreFacturacionYRecaudo");
        e.Depreciable = RedondearEntero(v("EsDepreciable")) == 1;
        const ResultadoPagoAnual r = CalcularPagoAnual(e);
        const Currency pago = Currency::FromDouble(r.PagoAnual);
        const double abonados = v("CantAbonados");
        // With no subscribers the cost per line keeps its 0.
        const Currency porLinea = abonados != 0.0 ? Currency::FromDouble(r.PagoAnual / abonados) : Currency();
        std::vector<QVariant> f = {e.TasaDescuento * 100.0, r.FactorK, r.FactorL, pago.toVariant(),
            r.Salvamento * 100.0, porLinea.toVariant()};
        for (const QString& k : clave)
            f.push_back(ca.Valor(i, k));
        filas.push_back(std::move(f));
    }
    ActualizarPorClave(QStringLiteral("InfoCA"), columnas, clave, filas);
}

} // namespace peln
