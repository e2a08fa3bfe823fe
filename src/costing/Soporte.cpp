// Investment totals per component, the company size, and the support assets
// (land, buildings, furniture, computers, vehicles) valued as percentages of the
// network investment, with their cost lines of component "05".

#include "ApoyoCapexOpex.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Transaccion.h"

#include <array>

namespace peln {

using namespace capex;

namespace {

// Names the five InfoRED totals in component order 1 to 5: TotalizarInversionComponentes writes
// its i-th total into the i-th name, so the order must follow the component codes.
const QStringList& columnasTotales()
{
    static const QStringList c
        = {"InversionTotalPE", "InversionTotalCX", "InversionTotalTX", "InversionTotalGE", "InversionTotalSO"};
    return c;
}

// The InfoRED key in the order that the last three values of each updated row carry it (IdVersion,
// IdProyecto, IdEscenario of the scenario key).
const QStringList& claveRED()
{
    static const QStringList c = {"IdVersion", "IdProyecto", "IdEscenario"};
    return c;
}

// One support asset: its code, the columns of its group in InfoSOPORTE, and its cost-line subcomponent.
struct Activo {
    const char* codigo;
    const char* grupo; // Computadores, Edificios, ...
    // "41" for land and buildings, "42" for the rest; CostearSoporte clears exactly these two
    // subcomponents of component "05" before it appends.
    const char* subcomponente;
};

// In the order CostearSoporte appends their lines.
const std::array<Activo, 5>& activos()
{
    // Buildings must stay at index 1: CargarSoporte takes the exchanges' own buildings off that
    // asset alone, by its index.
    static const std::array<Activo, 5> a = {{{"AF-TER", "Terrenos", "41"}, {"AF-EDI", "Edificios", "41"},
        {"AF-MUE", "Muebles", "42"}, {"AF-COM", "Computadores", "42"}, {"AF-VEH", "Vehiculos", "42"}}};
    return a;
}

// What CargarSoporte keeps for one asset from its last matching EspecSOPORTE row; fijado tells
// that some row matched, and only then does the asset get its three columns in InfoSOPORTE.
struct ValorActivo {
    QVariant item, porcentaje;
    Currency costo;
    bool fijado = false;
};

} // namespace

QString TDatos::TamanoEmpresa(double CantAbonados)
{
    // The class at the least threshold not below the count; none (or an empty code) is a large company.
    const QVariant t = buscarPorEscala(
        QStringLiteral("TamanosEmpr"), QStringLiteral("Tamano"), QStringLiteral("CantAbonados"), {}, CantAbonados);
    const QString tamano = t.isValid() ? Txt(t).trimmed().toUpper() : QString();
    // The warning comes only when the table has no rows at all; a count above every threshold
    // falls to GRA without one.
    if (!t.isValid() && Consulta::Valor(m_con, QStringLiteral("SELECT COUNT(*) FROM TamanosEmpr")).toInt() == 0)
        Advertir(QStringLiteral("TamanosEmpr está vacía: la empresa se toma como grande (GRA)."));
    return tamano.isEmpty() ? QStringLiteral("GRA") : tamano;
}

// Sums CostoTotal of the scenario's InfoINSUMOS per component code and writes the five totals into
// its InfoRED row, in one transaction.
void TDatos::TotalizarInversionComponentes(const ClaveEscenario& c)
{
    FijarClave(c);
    Transaccion tx(m_con);
    AsegurarInfoRED(c);
    ParametrosSql p = ClaveSql(c);
    p.push_back({QStringLiteral("s50"), QStringLiteral("50")});
    p.push_back({QStringLiteral("s51"), QStringLiteral("51")});
    // The interconnection share of switching ("50", "51") never counts. The codes are digits, told
    // apart by their bytes: every line of the scenario goes through the grouping.
    const Dialecto& d = m_con.dialecto();
    const QString componente = d.PorBytes(QStringLiteral("idComponente"));
    const FilasMemoria sumas = CargarFilas(
        QStringLiteral("SELECT %2, SUM(CostoTotal) FROM InfoINSUMOS "
                       "WHERE %1 AND %3 NOT IN (:s50, :s51) GROUP BY %2 ORDER BY %2")
            .arg(kFiltroEscenario, componente, d.PorBytes(QStringLiteral("COALESCE(idSubcomponente, '')"))),
        p);
    // Every call starts from 0, so a component without lines leaves no total of an earlier run.
    std::array<Currency, 5> totales{};
    for (const auto& f : sumas) {
        bool ok = false;
        const int componente = Txt(f[0]).trimmed().toInt(&ok);
        // Added, not set: codes that differ in bytes but read as one number, such as "01" and "1"
        // with sums 100 and 50, both land in totales[0] as 150; codes outside 1 to 5 or not
        // numeric are dropped.
        if (ok && componente >= 1 && componente <= 5)
            totales[static_cast<std::size_t>(componente - 1)] += Currency::FromVariant(f[1]);
    }
    std::vector<QVariant> fila;
    for (const Currency& t : totales)
        fila.push_back(t.toVariant());
    // The key goes after the five totals, matching columnasTotales followed by claveRED.
    fila.insert(fila.end(), {c.IdVersion, c.IdProyecto, c.IdEscenario});
    ActualizarPorClave(QStringLiteral("InfoRED"), columnasTotales(), claveRED(), {fila});
    tx.Commit();
}

// Rebuilds the scenario's InfoSOPORTE row: deletes the old ones, stores the company size in
// InfoRED, values each asset as a percentage of the network investment R, and writes one row, all
// in one transaction.
void TDatos::CargarSoporte(const ClaveEscenario& c)
{
    FijarClave(c);
    Transaccion tx(m_con);
    AsegurarInfoRED(c);
    BorrarDeEscenario(QStringLiteral("InfoSOPORTE"), c);
    const FilaRED red = LeerInfoRED(*this, c);
    const QString tamano = TamanoEmpresa(red.CantAbonadosEnServicio);
    ActualizarPorClave(QStringLiteral("InfoRED"), {QStringLiteral("Tamano")}, claveRED(),
        {{tamano, c.IdVersion, c.IdProyecto, c.IdEscenario}});

    // R leaves out the support total (SO) and the exchanges' buildings; with PE 1000, CX 500, TX
    // 300, GE 200 and buildings 100, R is 1900.
    Currency R = red.InversionTotalPE + red.InversionTotalCX + red.InversionTotalTX + red.InversionTotalGE
        - red.InversionEdificiosCX;
    if (R < Currency())
        R = Currency();
    // A size other than GRA, MED or PEQ leaves the column empty, so each percentage reads 0 and
    // every asset that matches is written with cost 0.
    const QString columnaPorc = tamano == u"GRA" ? QStringLiteral("PorcValoracionGran")
        : tamano == u"MED"                       ? QStringLiteral("PorcValoracionMed")
        : tamano == u"PEQ"                       ? QStringLiteral("PorcValoracionPeq")
                                                 : QString();
    // The table has no key: ordered by code and item, so of two rows of one asset the later one wins.
    const FilasMemoria espec = CargarFilas(QStringLiteral("SELECT idSoporte, IdItem, PorcValoracionGran, "
                                                          "PorcValoracionMed, PorcValoracionPeq FROM EspecSOPORTE "
                                                          "ORDER BY idSoporte, IdItem"));
    std::array<ValorActivo, 5> valores{};
    bool hayFila = false;
    for (int i = 0; i < espec.Cantidad(); ++i) {
        const QString codigo = Txt(espec.Valor(i, 0)).trimmed();
        if (codigo.isEmpty())
            continue;
        hayFila = true;
        const double porc = columnaPorc.isEmpty() ? 0.0 : Num(espec.Valor(i, columnaPorc));
        for (std::size_t a = 0; a < activos().size(); ++a) {
            if (codigo.compare(QString::fromUtf8(activos()[a].codigo), Qt::CaseInsensitive) != 0)
                continue;
            // With R 1900 and 5 percent the cost is 95; for buildings the 100 of the exchanges'
            // buildings comes off again, giving -5 and so 0.
            Currency costo = R * (porc / 100.0);
            if (a == 1) { // buildings: net of the exchanges' own buildings, never below 0
                costo -= red.InversionEdificiosCX;
                if (costo < Currency())
                    costo = Currency();
            }
            valores[a] = {espec.Valor(i, 1), porc, costo, true};
        }
    }
    for (std::size_t a = 0; a < activos().size(); ++a)
        if (!valores[a].fijado)
            Advertir(QStringLiteral("EspecSOPORTE no tiene fila para el activo %1 (%2): queda sin costo.")
                         .arg(QString::fromUtf8(activos()[a].codigo), QString::fromUtf8(activos()[a].grupo)));
    // Any row with a code, even one matching no asset, writes the base columns; with none, no row
    // is written and CostearSoporte later adds no lines.
    if (hayFila) {
        QStringList columnas = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "Tamano",
            "InversionTotalRed", "InversionEdificiosCX"};
        std::vector<QVariant> fila = {c.IdVersion, c.IdProyecto, c.IdEscenario, c.IdOperador, c.IdLocalidad, tamano,
            R.toVariant(), red.InversionEdificiosCX.toVariant()};
        for (std::size_t a = 0; a < activos().size(); ++a) {
            if (!valores[a].fijado)
                continue;
            const QString g = QString::fromUtf8(activos()[a].grupo);
            // Column names join prefix and group, such as CostoEdificios; an asset with no
            // matching row gets none of its three columns.
            columnas << QStringLiteral("idItem") + g << QStringLiteral("PorcInversion") + g
                     << QStringLiteral("Costo") + g;
            fila.insert(fila.end(), {valores[a].item, valores[a].porcentaje, valores[a].costo.toVariant()});
        }
        AgregarFilas(QStringLiteral("InfoSOPORTE"), columnas, {fila});
    }
    tx.Commit();
}

// Replaces the scenario's support cost lines (component "05", subcomponents "41" and "42") with
// one line per asset read from InfoSOPORTE, in one transaction.
void TDatos::CostearSoporte(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::SOP);
    FijarClave(c);
    Transaccion tx(m_con);
    BlanqInfoINSUMOS(c.IdVersion, c.IdProyecto, c.IdEscenario, QStringLiteral("05"), QStringLiteral("41"));
    BlanqInfoINSUMOS(c.IdVersion, c.IdProyecto, c.IdEscenario, QStringLiteral("05"), QStringLiteral("42"));
    const FilasMemoria soporte = CargarFilas(
        QStringLiteral("SELECT * FROM InfoSOPORTE WHERE %1 ORDER BY IdOperador, IdLocalidad").arg(kFiltroEscenario),
        ClaveSql(c));
    // Only the first row, by operator and locality, is costed; with no row the old lines are still
    // cleared and nothing is added.
    if (!soporte.Vacia()) {
        std::vector<LineaCosto> lineas;
        for (const Activo& a : activos()) {
            const QString g = QString::fromUtf8(a.grupo);
            const QString item = Txt(soporte.Valor(0, QStringLiteral("idItem") + g)).trimmed();
            const QVariant costo = soporte.Valor(0, QStringLiteral("Costo") + g);
            // An asset without item gets no line; it is reported only when it still carries a
            // nonzero cost.
            if (item.isEmpty()) {
                if (!costo.isNull() && Currency::FromVariant(costo) != Currency())
                    Advertir(QStringLiteral("El activo de soporte %1 no tiene item en EspecSOPORTE: su costo no se "
                                            "carga.")
                                 .arg(QString::fromUtf8(a.codigo)));
                continue;
            }
            LineaCosto l;
            l.idComponente = QStringLiteral("05");
            l.idSubcomponente = QString::fromUtf8(a.subcomponente);
            l.idCentral = 0;
            l.idItem = item;
            // Quantity 1, so the unit cost equals the total cost, the asset's whole value.
            l.Cantidad = 1;
            l.CostoUnit = l.CostoTotal = Currency::FromVariant(soporte.Valor(0, QStringLiteral("Costo") + g));
            lineas.push_back(l);
        }
        AgregarINSUMOS(lineas);
    }
    tx.Commit();
}

} // namespace peln
