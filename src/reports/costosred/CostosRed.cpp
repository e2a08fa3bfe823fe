/*
 * Gathers one scenario's network costs for a report at component, subcomponent or element level,
 * and lays out that report. GenerarCostosRed reads everything inside one read transaction.
 * LeerCapex and LeerOpex turn capital lines and operating accounts into FilaCostoRed rows, summed
 * per key except at element level. Compartir then adds each row's shares of the totals, and the
 * traffic, parameters, annual cost and names complete a CostosRed. PrepararCostosRed turns those
 * rows into a table whose columns are named by Columnas and lays it out through
 * DefinicionCostosRed, whose groups, sums and summary depend on the same level.
 */
#include "reports/costosred/CostosRed.h"

#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/Transaccion.h"
#include "model/CostoEscenario.h"
#include "model/ServicioTrafico.h"
#include "reports/motor/Maquetador.h"

#include <map>

namespace peln {

using informe::Alineacion;
using informe::Banda;
using informe::Elemento;

namespace {

// Every capital line of the scenario with an investment, at the grain of the input line, with the
// names it joins to. The joins are left joins so a line whose name is missing can be reported; the
// report leaves such lines out, as its inner joins did. Ordered to the table's key, so the order in
// which rows are first met (and so the report's rows) is the same on every engine.
const char* const SqlInfoCA
    = "SELECT a.IdOperador, a.IdLocalidad, a.idComponente, co.Nombre AS NombreComponente, a.idSubcomponente,"
      " s.Nombre AS NombreSubComponente, a.idLineaInsumo, l.Descripcion AS NombreLineaInsumo, a.CostoTotal,"
      " a.PagoAnual, a.CostoPorLinea,"
      " p.IdProyecto AS FaltaProyecto, e.IdEscenario AS FaltaEscenario, v.IdVersion AS FaltaVersion,"
      " o.IdOperador AS FaltaOperador, c.CodCiudad AS FaltaCiudad, co.IdComponente AS FaltaComponente,"
      " s.IdSubComponente AS FaltaSubcomponente, l.IdLineaInsumo AS FaltaLinea\n"
      "FROM InfoCA a\n"
      " LEFT JOIN Proyectos p ON p.IdProyecto = a.IdProyecto\n"
      " LEFT JOIN Escenarios e ON e.IdProyecto = a.IdProyecto AND e.IdEscenario = a.IdEscenario\n"
      " LEFT JOIN Versiones v ON v.IdVersion = a.IdVersion\n"
      " LEFT JOIN Operadores o ON o.IdOperador = a.IdOperador\n"
      " LEFT JOIN Ciudades c ON c.CodCiudad = a.IdLocalidad\n"
      " LEFT JOIN Componentes co ON co.IdComponente = a.idComponente\n"
      " LEFT JOIN Subcomponentes s ON s.IdComponente = a.idComponente AND s.IdSubComponente = a.idSubcomponente\n"
      " LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = a.idLineaInsumo\n"
      "WHERE a.IdVersion = :IdVersion AND a.IdProyecto = :IdProyecto AND a.IdEscenario = :IdEscenario"
      " AND a.CostoTotal <> 0\n"
      "ORDER BY a.IdOperador, a.IdLocalidad, a.idComponente, a.idSubcomponente, a.idLineaInsumo";

// The scenario's operating accounts with an annual value, by account code, then the table's key.
const char* const SqlInfoOpex
    = "SELECT x.Codigo, cu.Descripcion, x.ValorAnual, x.CostoPorLinea, x.CantAbonados, x.IdOperador,"
      " x.IdLocalidad, cu.Codigo AS FaltaCuenta, p.IdProyecto AS FaltaProyecto, e.IdEscenario AS FaltaEscenario,"
      " v.IdVersion AS FaltaVersion, o.IdOperador AS FaltaOperador, c.CodCiudad AS FaltaCiudad\n"
      "FROM InfoOPEX x\n"
      " LEFT JOIN Cuentas cu ON cu.Codigo = x.Codigo\n"
      " LEFT JOIN Proyectos p ON p.IdProyecto = x.IdProyecto\n"
      " LEFT JOIN Escenarios e ON e.IdProyecto = x.IdProyecto AND e.IdEscenario = x.IdEscenario\n"
      " LEFT JOIN Versiones v ON v.IdVersion = x.IdVersion\n"
      " LEFT JOIN Operadores o ON o.IdOperador = x.IdOperador\n"
      " LEFT JOIN Ciudades c ON c.CodCiudad = x.IdLocalidad\n"
      "WHERE x.IdVersion = :IdVersion AND x.IdProyecto = :IdProyecto AND x.IdEscenario = :IdEscenario"
      " AND x.ValorAnual <> 0\n"
      "ORDER BY x.Codigo, x.IdOperador, x.IdLocalidad";

// Basic traffic between distinct centrals, by the one service rule of every reader ("TPBCL ",
// an empty service and none at all are basic traffic too).
QString SqlTrafico()
{
    // The scenario's summed traffic, with the basic-service condition appended as SQL.
    // GenerarCostosRed halves this sum.
    return QStringLiteral("SELECT SUM(CantTrafico) FROM Trafico\n"
                          "WHERE IdVersion = :IdVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario"
                          " AND IdCentralOrigen <> IdCentralDestino AND ")
        + servicio::SqlEsBasico();
}

// Abrir's caller reads only the first row, if there is one.
const char* const SqlParametros
    = "SELECT HorizonteProyeccion, WACC, TasaCambio, TarifaImpuestoRenta FROM Parametros\n"
      "WHERE IdVersion = :IdVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario";

// Has no :IdVersion, so Abrir binds only the project and the scenario for it.
const char* const SqlNombres = "SELECT e.Nombre AS NombreEscenario, p.Nombre AS NombreProyecto\n"
                               "FROM Escenarios e LEFT JOIN Proyectos p ON p.IdProyecto = e.IdProyecto\n"
                               "WHERE e.IdProyecto = :IdProyecto AND e.IdEscenario = :IdEscenario";

// Reuses one Consulta for each statement: Clear drops the previous text before the new text is
// added and its keys are bound.
void Abrir(Consulta& q, const QString& sql, const CostosRed::Clave& k)
{
    q.Clear();
    q.Add(sql);
    // The version is bound only when the text names it.
    if (q.Texto().contains(QLatin1String(":IdVersion")))
        q.Bind(QStringLiteral("IdVersion"), k.IdVersion);
    q.Bind(QStringLiteral("IdProyecto"), k.IdProyecto);
    q.Bind(QStringLiteral("IdEscenario"), k.IdEscenario);
    q.Open();
}

QString Texto(const QVariant& v)
{
    return valores::ComoTexto(v);
}

// The widths of the memory table's text columns.
QString Cortar(const QString& s, int ancho)
{
    // Cuts without marking the cut. A 60-character name cut to 50 keeps its first 50 characters;
    // shorter text is returned whole.
    return s.left(ancho);
}

// The names a line joins to that are missing, for the report's warning.
QStringList Faltantes(const Consulta& q, const std::vector<std::pair<const char*, const char*>>& joins)
{
    // Each Falta column is a joined table's key, which is null when the left join found no row.
    // For example, a null FaltaCiudad adds "Ciudades".
    QStringList faltan;
    for (const auto& [columna, tabla] : joins)
        if (q.Value(QString::fromLatin1(columna)).isNull())
            faltan << QString::fromLatin1(tabla);
    return faltan;
}

// Group keys of the rows; NombreGrupo and NoOpex compare a row's Grupo with them.
const QString Capex = QStringLiteral("CAPEX");
const QString Opex = QStringLiteral("OPEX");

// Sets each row's three shares, in percent of the report totals, so the totals must already be
// set. A total of 0 leaves that share unset, and it prints blank. For example, 25 of an investment
// of 200 gives 12.5.
void Compartir(CostosRed& r)
{
    for (FilaCostoRed& f : r.filas) {
        // Operating rows have no investment, so they count as 0 of it.
        const double costo = f.CostoTotal ? f.CostoTotal->toDouble() : 0.0;
        if (r.totalInversion != 0)
            f.PorcCostoTotal = 100.0 * costo / r.totalInversion;
        if (r.totalAnualidad != 0)
            f.PorcPagoAnual = 100.0 * f.PagoAnual.toDouble() / r.totalAnualidad;
        if (r.totalCostoPorLinea != 0)
            f.PorcCostoPorLinea = 100.0 * f.CostoPorLinea.toDouble() / r.totalCostoPorLinea;
    }
}

// At element level, each line is its own row, and the report totals grow here as doubles. At the
// other levels, lines are summed per component, or per component and subcomponent. Those totals go
// into the Currency sums, which the caller converts.
void LeerCapex(Conexion& con, CostosRed& r, Currency& inversion, Currency& anualidad, Currency& porLinea)
{
    const bool elementos = r.nivel == NivelCostosRed::Elementos;
    // Each pair names the column that is null when its join failed, and the table named in the
    // warning.
    std::vector<std::pair<const char*, const char*>> joins = {{"FaltaProyecto", "Proyectos"},
        {"FaltaEscenario", "Escenarios"}, {"FaltaVersion", "Versiones"}, {"FaltaOperador", "Operadores"},
        {"FaltaCiudad", "Ciudades"}, {"FaltaComponente", "Componentes"}, {"FaltaSubcomponente", "Subcomponentes"}};
    // The subcomponent report does not join the input lines.
    if (r.nivel != NivelCostosRed::Subcomponentes)
        joins.push_back({"FaltaLinea", "LineasInsumos"});

    Consulta q(con);
    Abrir(q, SqlInfoCA, r.clave);
    std::map<QString, std::size_t> indice; // component (or component and subcomponent) → row
    // The component report keeps its capital rows in r.capex, from which Porciones also builds the
    // pie chart, and appends them to r.filas after the loop. Other levels write straight to
    // r.filas.
    std::vector<FilaCostoRed>& destino = r.nivel == NivelCostosRed::Componentes ? r.capex : r.filas;
    while (q.Next()) {
        const QString comp = Texto(q.Value(QStringLiteral("idComponente")));
        const QString sub = Texto(q.Value(QStringLiteral("idSubcomponente")));
        const QString linea = Texto(q.Value(QStringLiteral("idLineaInsumo")));
        const QStringList faltan = Faltantes(q, joins);
        // A line missing any joined name is only listed in r.advertencias; none of its amounts
        // reach a row or a total.
        if (!faltan.isEmpty()) {
            r.advertencias << QStringLiteral("Línea de costo sin %1 (componente %2, subcomponente %3, línea %4): "
                                             "no se incluye en el informe.")
                                  .arg(faltan.join(QStringLiteral(", ")), comp, sub, linea);
            continue;
        }
        const Currency costo = Currency::FromVariant(q.Value(QStringLiteral("CostoTotal")));
        const Currency pago = Currency::FromVariant(q.Value(QStringLiteral("PagoAnual")));
        const Currency porLineaFila = Currency::FromVariant(q.Value(QStringLiteral("CostoPorLinea")));

        FilaCostoRed nueva;
        nueva.Grupo = Capex;
        nueva.IdComponente = comp;
        nueva.NombreComponente = Cortar(Texto(q.Value(QStringLiteral("NombreComponente"))), 30);
        // Capital rows all carry code "0"; operating rows carry their account code.
        nueva.Codigo = QStringLiteral("0");
        if (r.nivel != NivelCostosRed::Componentes) {
            nueva.IdSubcomponente = sub;
            nueva.NombreSubComponente = Cortar(Texto(q.Value(QStringLiteral("NombreSubComponente"))), 30);
        }
        // Element level: two lines of the same subcomponent stay two rows under its group.
        if (elementos) {
            nueva.idLineaInsumo = linea;
            nueva.NombreLineaInsumo = Cortar(Texto(q.Value(QStringLiteral("NombreLineaInsumo"))), 80);
            nueva.Descripcion = Cortar(nueva.NombreLineaInsumo, 50);
            nueva.CostoTotal = costo;
            nueva.PagoAnual = pago;
            nueva.CostoPorLinea = porLineaFila;
            r.totalInversion += costo.toDouble();
            r.totalAnualidad += pago.toDouble();
            r.totalCostoPorLinea += porLineaFila.toDouble();
            destino.push_back(nueva);
            continue;
        }
        nueva.Descripcion
            = Cortar(r.nivel == NivelCostosRed::Componentes ? nueva.NombreComponente : nueva.NombreSubComponente, 50);
        // The U+001F separator keeps the joined key unambiguous: component "A" with subcomponent
        // "BC" differs from "AB" with "C".
        const QString clave = r.nivel == NivelCostosRed::Componentes ? comp : comp + QChar(u'\x1f') + sub;
        auto it = indice.find(clave);
        // The first line of a key creates its row where it is met, so rows keep the order in which
        // their keys first appear. Its CostoTotal starts as an empty Currency so it holds a value
        // before the first addition.
        if (it == indice.end()) {
            nueva.CostoTotal = Currency();
            it = indice.emplace(clave, destino.size()).first;
            destino.push_back(nueva);
        }
        FilaCostoRed& f = destino[it->second];
        // Later lines of the same key only add to the row, and the first line's names stay. For
        // example, lines of 100 and 50 for one component give a row of 150.
        f.CostoTotal = *f.CostoTotal + costo;
        f.PagoAnual += pago;
        f.CostoPorLinea += porLineaFila;
        inversion += costo;
        anualidad += pago;
        porLinea += porLineaFila;
    }
    // The component report's capital rows are copied into CostosRed before the operating rows.
    if (r.nivel == NivelCostosRed::Componentes)
        r.filas.insert(r.filas.end(), r.capex.begin(), r.capex.end());
}

// Operating rows follow the capital rows in r.filas. Their component is "0", and the component and
// subcomponent bands print only for non-OPEX rows, so those bands stay silent for them.
void LeerOpex(Conexion& con, CostosRed& r, Currency& anualidad, Currency& porLinea)
{
    const std::vector<std::pair<const char*, const char*>> joins
        = {{"FaltaCuenta", "Cuentas"}, {"FaltaProyecto", "Proyectos"}, {"FaltaEscenario", "Escenarios"},
            {"FaltaVersion", "Versiones"}, {"FaltaOperador", "Operadores"}, {"FaltaCiudad", "Ciudades"}};
    Consulta q(con);
    Abrir(q, SqlInfoOpex, r.clave);
    std::map<QString, std::size_t> indice; // account code → row
    while (q.Next()) {
        const QString codigo = Texto(q.Value(QStringLiteral("Codigo")));
        const QStringList faltan = Faltantes(q, joins);
        if (!faltan.isEmpty()) {
            r.advertencias << QStringLiteral("Cuenta de operación %1 sin %2: no se incluye en el informe.")
                                  .arg(codigo, faltan.join(QStringLiteral(", ")));
            continue;
        }
        const Currency valor = Currency::FromVariant(q.Value(QStringLiteral("ValorAnual")));
        const Currency porLineaFila = Currency::FromVariant(q.Value(QStringLiteral("CostoPorLinea")));

        FilaCostoRed nueva;
        nueva.Grupo = Opex;
        nueva.IdComponente = QStringLiteral("0");
        if (r.nivel == NivelCostosRed::Subcomponentes)
            nueva.IdSubcomponente = QStringLiteral("0");
        nueva.Codigo = codigo;
        nueva.Descripcion = Cortar(Texto(q.Value(QStringLiteral("Descripcion"))), 50);
        nueva.CantAbonados = static_cast<int>(NuloACero(q.Value(QStringLiteral("CantAbonados"))));
        // Element level: one row per account, with the totals grown as doubles, as in LeerCapex.
        if (r.nivel == NivelCostosRed::Elementos) {
            nueva.PagoAnual = valor;
            nueva.CostoPorLinea = porLineaFila;
            r.totalAnualidad += valor.toDouble();
            r.totalCostoPorLinea += porLineaFila.toDouble();
            r.filas.push_back(nueva);
            continue;
        }
        // Codes are grouped regardless of case, so "ab1" and "AB1" become one row, kept under the
        // code met first.
        auto it = indice.find(codigo.toUpper());
        if (it == indice.end()) {
            it = indice.emplace(codigo.toUpper(), r.filas.size()).first;
            r.filas.push_back(nueva);
            // Each new code overwrites r.cantAbonados with its first account's subscribers, so the
            // value left is that of the last new code met. GenerarCostosRed resets it to 0 except
            // at component level.
            r.cantAbonados = nueva.CantAbonados;
        }
        FilaCostoRed& f = r.filas[it->second];
        f.PagoAnual += valor;
        f.CostoPorLinea += porLineaFila;
        anualidad += valor;
        porLinea += porLineaFila;
    }
}

ParametrosCostosRed LeerParametros(Conexion& con, const CostosRed::Clave& k)
{
    // Without a parameters row, the fields keep their defaults; the mode and the service line are
    // read in any case.
    ParametrosCostosRed p;
    Consulta q(con);
    Abrir(q, SqlParametros, k);
    if (q.Next()) {
        p.HorizonteProyeccion = static_cast<int>(NuloACero(q.Value(QStringLiteral("HorizonteProyeccion"))));
        p.WACC = NuloACero(q.Value(QStringLiteral("WACC")));
        p.TasaCambio = Currency::FromVariant(q.Value(QStringLiteral("TasaCambio")));
        p.TarifaImpuestoRenta = NuloACero(q.Value(QStringLiteral("TarifaImpuestoRenta")));
    }
    // The figures' mode is the run's: the parameters may have been changed since without a run.
    p.ModoTrafico = ModoTraficoCalculado(con, k.IdProyecto, k.IdEscenario);
    // A scenario never computed has no mode, so the line asks for a new calculation instead of
    // naming a service.
    p.Servicios = p.ModoTrafico.isNull() ? LineaModoNoRegistrado() : LineaServicios(con, p.ModoTrafico);
    return p;
}

} // namespace

// One slice per capital row of the component report. At other levels capex is empty, and so is the
// pie's data.
std::vector<std::pair<QString, double>> CostosRed::Porciones() const
{
    std::vector<std::pair<QString, double>> p;
    for (const FilaCostoRed& f : capex)
        p.emplace_back(f.NombreComponente, f.CostoTotal ? f.CostoTotal->toDouble() : 0.0);
    return p;
}

QString LineaServicios(Conexion& con, const QVariant& modoTrafico)
{
    // A known mode shows its description from ModosTrafico; otherwise its number is shown, so mode
    // 4 without a row gives "Modo 4".
    const QString numero = modoTrafico.isNull() ? QString() : QString::number(modoTrafico.toInt());
    if (!modoTrafico.isNull()) {
        const QVariant d = Consulta::Valor(con,
            QStringLiteral("SELECT Descripcion FROM ModosTrafico WHERE ModoTrafico = :ModoTrafico"),
            {{QStringLiteral("ModoTrafico"), modoTrafico.toInt()}});
        if (d.isValid() && !d.isNull())
            return Texto(d);
    }
    return QStringLiteral("Modo ") + numero;
}

QString LineaModoNoRegistrado()
{
    return QStringLiteral("Modo de tráfico no registrado: calcule de nuevo el escenario");
}

QVariant ModoTraficoCalculado(Conexion& con, int idProyecto, int idEscenario)
{
    const QVariant v = Consulta::Valor(con,
        QStringLiteral("SELECT ModoTraficoCalculado FROM Escenarios WHERE IdProyecto = :IdProyecto AND IdEscenario = "
                       ":IdEscenario"),
        {{QStringLiteral("IdProyecto"), idProyecto}, {QStringLiteral("IdEscenario"), idEscenario}});
    // A missing scenario and a null column both give a null QVariant, which LeerParametros treats
    // as not computed.
    return v.isValid() && !v.isNull() ? QVariant(v.toInt()) : QVariant();
}

CostosRed GenerarCostosRed(Conexion& con, const CostosRed::Clave& clave, NivelCostosRed nivel)
{
    // One state of the database: a run or a distribution that commits meanwhile shows in all of what
    // is read here or in none. The read ends with the function.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    CostosRed r;
    r.nivel = nivel;
    r.clave = clave;
    Currency inversion, anualidad, porLinea;
    // Capital is read before operating, so in r.filas the CAPITAL rows come before the operating
    // ones.
    LeerCapex(con, r, inversion, anualidad, porLinea);
    LeerOpex(con, r, anualidad, porLinea);
    // Except at element level, totals are summed as Currency and converted to double only once,
    // here. At element level the readers have already set them.
    if (nivel != NivelCostosRed::Elementos) {
        r.totalInversion = inversion.toDouble();
        r.totalAnualidad = anualidad.toDouble();
        r.totalCostoPorLinea = porLinea.toDouble();
    }
    // The shares need the totals, so this runs after both readers.
    Compartir(r);
    if (nivel == NivelCostosRed::Componentes) {
        Consulta q(con);
        Abrir(q, SqlTrafico(), clave);
        // The basic traffic is summed as long double and halved; a sum of 250 gives a base traffic
        // of 125 Erlangs.
        const long double suma = q.Next() ? static_cast<long double>(NuloACero(q.Value(0))) : 0.0L;
        r.traficoBase = static_cast<double>(suma / 2);
    } else {
        // Only the component report prints subscribers in its summary.
        r.cantAbonados = 0;
    }
    r.parametros = LeerParametros(con, clave);
    // The scenario's annual cost, printed in the summary through TextoMonto.
    r.costoAnualEscenario = CostoAnualEscenario(con, clave.IdVersion, clave.IdProyecto, clave.IdEscenario);
    Consulta q(con);
    Abrir(q, SqlNombres, clave);
    if (q.Next()) {
        r.NombreEscenario = Texto(q.Value(QStringLiteral("NombreEscenario")));
        r.NombreProyecto = Texto(q.Value(QStringLiteral("NombreProyecto")));
    }
    return r;
}

QString CaptionCostosRed(NivelCostosRed nivel)
{
    // Elementos, and any other value, fall through to the last return.
    switch (nivel) {
    case NivelCostosRed::Componentes:
        return QStringLiteral("Costo de Red por Componentes");
    case NivelCostosRed::Subcomponentes:
        return QStringLiteral("Costo de Red por Subcomponentes");
    case NivelCostosRed::Elementos:
        break;
    }
    return QStringLiteral("Costos de Red por Elemento");
}

QString PreguntaCostosRed(NivelCostosRed nivel)
{
    switch (nivel) {
    case NivelCostosRed::Componentes:
        return QStringLiteral("¿Desea generar informe de Costo de Red por Componentes?");
    case NivelCostosRed::Subcomponentes:
        return QStringLiteral("¿Desea generar informe de Costo de Red por Subcomponentes?");
    case NivelCostosRed::Elementos:
        break;
    }
    return QStringLiteral("¿Desea generar informe de Costo de Red por Elementos?");
}

namespace {

// Column names of the rows table, in the order TablaCostos writes each row's values. Report fields
// and sums address columns by these names.
const QStringList Columnas
    = {QStringLiteral("Grupo"), QStringLiteral("IdComponente"), QStringLiteral("NombreComponente"),
        QStringLiteral("IdSubcomponente"), QStringLiteral("NombreSubComponente"), QStringLiteral("idLineaInsumo"),
        QStringLiteral("NombreLineaInsumo"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"),
        QStringLiteral("CostoTotal"), QStringLiteral("PagoAnual"), QStringLiteral("CostoPorLinea"),
        QStringLiteral("PorcCostoTotal"), QStringLiteral("PorcPagoAnual"), QStringLiteral("PorcCostoPorLinea")};

// An unset share becomes a null value, which the report prints blank.
QVariant Opcional(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// One table row per FilaCostoRed, with values in the order of Columnas. A row with no investment
// gives a null CostoTotal.
informe::TablaFilas TablaCostos(const CostosRed& r)
{
    informe::TablaFilas t(Columnas);
    for (const FilaCostoRed& f : r.filas)
        t.Agregar({f.Grupo, f.IdComponente, f.NombreComponente, f.IdSubcomponente, f.NombreSubComponente,
            f.idLineaInsumo, f.NombreLineaInsumo, f.Codigo, f.Descripcion,
            f.CostoTotal ? f.CostoTotal->toVariant() : QVariant(), f.PagoAnual.toVariant(), f.CostoPorLinea.toVariant(),
            Opcional(f.PorcCostoTotal), Opcional(f.PorcPagoAnual), Opcional(f.PorcCostoPorLinea)});
    return t;
}

// The report engine's number pictures for amounts and for shares.
const QString Dinero = QStringLiteral("$#,#");
const QString Porcentaje = QStringLiteral("##0.##%");

// Columns of the amounts and their shares: x and width in millimetres.
struct ColumnaMonto {
    const char* campo;
    double x, ancho;
    bool porcentaje;
};
// The six amount columns start at x = 100 mm, each share beside its amount; CostoTotal spans
// 100–138 and its share 138–158. The header titles and every sum use these entries by index.
const ColumnaMonto ColumnasMontos[]
    = {{"CostoTotal", 100, 38, false}, {"PorcCostoTotal", 138, 20, true}, {"PagoAnual", 160, 38, false},
        {"PorcPagoAnual", 198, 20, true}, {"CostoPorLinea", 220, 28, false}, {"PorcCostoPorLinea", 248, 18.7, true}};

// NombreSuma("PagoAnual", "IdComponente") gives "SumaIdComponentePagoAnual". The same names are
// registered in s.sumas, and "Red" names the whole-report level.
QString NombreSuma(const char* campo, const QString& nivel)
{
    return QStringLiteral("Suma%1%2").arg(nivel, QString::fromLatin1(campo));
}

// The six sums of one level in a band. A sum of 0 prints nothing, as a zero amount of a row
// does: the pictures would print a lone "$" or "0%" (the operating costs have no investment).
void Sumas(Banda& b, const QString& nivel, double y)
{
    for (const ColumnaMonto& c : ColumnasMontos)
        b.Agregar(Elemento::Suma(NombreSuma(c.campo, nivel), {c.x, y, c.ancho, 5}, c.porcentaje ? Porcentaje : Dinero)
                      .Negrita()
                      .SinCero());
}

QString NombreGrupo(const informe::Contexto& c)
{
    // Any group other than CAPEX is titled as operating costs.
    return Texto(c.Campo(QStringLiteral("Grupo"))) == Capex ? QStringLiteral("CAPITAL")
                                                            : QStringLiteral("COSTOS DE OPERACION");
}

bool NoOpex(const informe::Contexto& c)
{
    // Bands that use this as their print test are left out for operating rows.
    return Texto(c.Campo(QStringLiteral("Grupo"))) != Opex;
}

} // namespace

informe::DefinicionReporte DefinicionCostosRed(const CostosRed& datos)
{
    const NivelCostosRed nivel = datos.nivel;
    informe::DefinicionReporte d;
    d.titulo = CaptionCostosRed(nivel);
    d.orientacion = informe::Orientacion::Horizontal;
    d.margenes = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The export file name and format, chosen by level.
    d.archivoExportacion = nivel == NivelCostosRed::Componentes ? QStringLiteral("CostoRedComponentes")
        : nivel == NivelCostosRed::Subcomponentes               ? QStringLiteral("CostoRedSubcomponentes")
                                                                : QStringLiteral("CostoRedElementos");
    d.formatoExportacion = QStringLiteral("pdf");
    // Usable page width; the right-hand header elements and the full-width lines are placed from
    // it.
    const double ancho = d.AnchoUtil();

    // Page header.
    Banda& cab = d.encabezadoPagina;
    cab = Banda(42);
    cab.Agregar(Elemento::Texto(
        nivel == NivelCostosRed::Elementos ? QStringLiteral("Costo de la Red") : QStringLiteral("Costo de Red"),
        {0, 0, 90, 7})
                    .Negrita()
                    .Puntos(14));
    cab.Agregar(Elemento::Texto(nivel == NivelCostosRed::Componentes ? QStringLiteral("Componentes")
            : nivel == NivelCostosRed::Subcomponentes                ? QStringLiteral("Subcomponentes")
                                                                     : QStringLiteral("Elementos"),
        {0, 7, 90, 6})
                    .Negrita()
                    .Puntos(11));
    // A long scenario name wraps onto a second line, then is cut after a whole word.
    cab.Agregar(Elemento::Texto(datos.NombreEscenario, {90, 2, ancho - 180, 11}, Alineacion::Centro)
                    .Negrita()
                    .Puntos(11)
                    .AjustarPalabras());
    // The date block sits 60 mm from the right edge, above the version and the program name.
    cab.Agregar(Elemento::Texto(QStringLiteral("Fecha:"), {ancho - 60, 0, 15, 5}));
    cab.Agregar(Elemento::Fecha({ancho - 45, 0, 45, 5}, QStringLiteral("dd/mmm/yyyy"), Alineacion::Izquierda));
    cab.Agregar(Elemento::Texto(QStringLiteral("Proyecto:"), {0, 15, 20, 5}));
    cab.Agregar(Elemento::Texto(datos.NombreProyecto, {20, 15, 120, 5}));
    cab.Agregar(Elemento::Texto(QStringLiteral("Versión"), {ancho - 60, 6, 15, 5}));
    cab.Agregar(Elemento::Texto(QString::number(datos.clave.IdVersion), {ancho - 45, 6, 45, 5}));
    cab.Agregar(Elemento::Texto(QStringLiteral("DARV-V2.0"), {ancho - 60, 12, 60, 5}));
    // Either the traffic mode's description or the not-computed message from LeerParametros.
    cab.Agregar(Elemento::Texto(datos.parametros.Servicios, {0, 21, 140, 5}).Negrita());
    const char* titulos[] = {"Valor Inversión", "%", "Anualidad", "%", "Costo Por Línea", "%"};
    // Each title is right-aligned over the same x and width as its amount column.
    for (int i = 0; i < 6; ++i) {
        const ColumnaMonto& c = ColumnasMontos[i];
        cab.Agregar(
            Elemento::Texto(QString::fromUtf8(titulos[i]), {c.x, 34, c.ancho, 6}, Alineacion::Derecha).Negrita());
    }
    cab.Agregar(Elemento::Linea({0, 41, ancho, 0}));

    d.piePagina = Banda(7);
    d.piePagina.Agregar(Elemento::Pagina({ancho - 70, 1, 70, 5}));

    informe::Seccion& s = d.Principal();
    const QString porGrupo = QStringLiteral("Grupo");
    const QString porComp = QStringLiteral("IdComponente");
    const QString porSub = QStringLiteral("IdSubcomponente");

    informe::Grupo grupo;
    grupo.campo = porGrupo;
    // The CAPITAL and operating groups exist at every level, and each is kept together on a page.
    grupo.mantenerJunto = true;
    grupo.encabezado = Banda(9);
    grupo.encabezado.Agregar(Elemento::Caja({0, 1, ancho, 7}, QColor(0xd9, 0xd9, 0xd9)));
    grupo.encabezado.Agregar(Elemento::Calculado(NombreGrupo, {2, 2, 120, 5}).Negrita().Puntos(9));
    grupo.pie = Banda(8);
    grupo.pie.Agregar(Elemento::Calculado(
        [](const informe::Contexto& c) -> QVariant { return QStringLiteral("Total ") + NombreGrupo(c); },
        {0, 1, 100, 5})
                          .Negrita());
    Sumas(grupo.pie, porGrupo, 1);
    s.grupos.push_back(grupo);

    QStringList niveles = {porGrupo};
    // Component groups exist only below component level, where a detail row is a subcomponent or
    // an element. In the component report, each detail row already is a component.
    if (nivel != NivelCostosRed::Componentes) {
        informe::Grupo comp;
        comp.campo = porComp;
        comp.esquema = QStringLiteral("NombreComponente");
        comp.encabezado = Banda(6);
        comp.encabezado.imprimir = NoOpex;
        comp.encabezado.Agregar(Elemento::Campo(QStringLiteral("NombreComponente"), {2, 0, 120, 5}).Negrita());
        comp.pie = Banda(7);
        comp.pie.imprimir = NoOpex;
        comp.pie.Agregar(Elemento::Calculado(
            [](const informe::Contexto& c) -> QVariant {
                return QStringLiteral("Total ") + Texto(c.Campo(QStringLiteral("NombreComponente")));
            },
            {2, 1, 98, 5})
                             .Negrita());
        Sumas(comp.pie, porComp, 1);
        s.grupos.push_back(comp);
        niveles << porComp;
    }
    // Only the element report has a subcomponent group, and its footer prints just the six sums.
    if (nivel == NivelCostosRed::Elementos) {
        informe::Grupo sub;
        sub.campo = porSub;
        sub.esquema = QStringLiteral("NombreSubComponente");
        sub.encabezado = Banda(6);
        sub.encabezado.imprimir = NoOpex;
        sub.encabezado.Agregar(Elemento::Campo(QStringLiteral("NombreSubComponente"), {5, 0, 120, 5}).Negrita());
        sub.pie = Banda(6);
        sub.pie.imprimir = NoOpex;
        Sumas(sub.pie, porSub, 0);
        s.grupos.push_back(sub);
        niveles << porSub;
    }
    niveles << QString(); // the whole report
    // Six sums per level. Elementos has four levels (group, component, subcomponent, whole
    // report), so 24 sums; Componentes has 12. The empty level is named "Red" to match
    // Sumas(d.resumen, "Red", …).
    for (const QString& n : niveles)
        for (const ColumnaMonto& c : ColumnasMontos)
            s.sumas.push_back(
                {NombreSuma(c.campo, n.isEmpty() ? QStringLiteral("Red") : n), QString::fromLatin1(c.campo), {}, n});

    s.detalle = Banda(5);
    // Descriptions are indented 8 mm under the group headers, or 2 mm when there is no component
    // group.
    s.detalle.Agregar(
        Elemento::Campo(QStringLiteral("Descripcion"), {nivel == NivelCostosRed::Componentes ? 2.0 : 8.0, 0, 92, 5}));
    for (const ColumnaMonto& c : ColumnasMontos) {
        Elemento e = Elemento::Campo(QString::fromLatin1(c.campo), {c.x, 0, c.ancho, 5},
            c.porcentaje ? Porcentaje : Dinero, Alineacion::Derecha);
        const bool inversion = QLatin1String(c.campo) == QLatin1String("CostoTotal");
        const bool porcInversion = QLatin1String(c.campo) == QLatin1String("PorcCostoTotal");
        // A zero investment share prints nothing at every level; a zero investment prints nothing
        // everywhere except the element report.
        if (porcInversion || (inversion && nivel != NivelCostosRed::Elementos))
            e.SinCero();
        s.detalle.Agregar(e);
    }

    // Summary: the report's totals, the parameter lines and, by component, the pie chart.
    const bool comp = nivel == NivelCostosRed::Componentes;
    // The summary is taller in the component report, to fit the pie chart, which occupies 18–88
    // mm.
    d.resumen = Banda(comp ? 90 : 45);
    d.resumen.Agregar(Elemento::Linea({0, 1, ancho, 0}));
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Total  Red"), {0, 2, 100, 5}).Negrita());
    Sumas(d.resumen, QStringLiteral("Red"), 2);
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Parámetros"), {0, 11, 80, 6}).Negrita().Puntos(10));
    const ParametrosCostosRed& p = datos.parametros;
    struct Linea {
        QString etiqueta;
        QVariant valor;
        QString formato;
    };
    std::vector<Linea> lineas;
    // The component report adds subscribers and base traffic, and gives units in its labels.
    if (comp) {
        lineas = {{QStringLiteral("WACC (%):"), p.WACC, QStringLiteral("%5.2f")},
            {QStringLiteral("Horizonte de Proyección (años):"), p.HorizonteProyeccion, QStringLiteral("%5d")},
            {QStringLiteral("Cantidad de Abonados;"), datos.cantAbonados, QStringLiteral("%12d")},
            {QStringLiteral("Tasa de Cambio (pesos):"), p.TasaCambio.toDouble(), QStringLiteral("%10.0m")},
            {QStringLiteral("Tarifa Impuesto de Renta (%):"), p.TarifaImpuestoRenta, QStringLiteral("%5.2f")},
            {QStringLiteral("Tráfico base (Erlangs):"), datos.traficoBase, QStringLiteral("%10f")}};
    } else {
        lineas = {{QStringLiteral("WACC:"), p.WACC, QStringLiteral("%5.2f")},
            {QStringLiteral("Horizonte de Proyección:"), p.HorizonteProyeccion, QStringLiteral("%5d")},
            {QStringLiteral("Tasa de Cambio:"), p.TasaCambio.toDouble(), QStringLiteral("%10.0m")},
            {QStringLiteral("Tarifa Impuesto de Renta:"), p.TarifaImpuestoRenta, QStringLiteral("%5.2f")}};
    }
    // Lines are 5 mm apart from y = 18. With six lines the annual cost goes at 48; with four it
    // goes at 38, inside the 45 mm band.
    double y = 18;
    for (const Linea& l : lineas) {
        d.resumen.Agregar(Elemento::Texto(l.etiqueta, {0, y, 60, 5}));
        const QVariant v = l.valor;
        const QString f = l.formato;
        // The lambda captures the value by copy; the report engine applies the printf-like picture
        // `f`.
        d.resumen.Agregar(
            Elemento::Calculado([v](const informe::Contexto&) { return v; }, {60, y, 40, 5}, f, Alineacion::Derecha));
        y += 5;
    }
    // The scenario's annual cost to the cent, as the distribution and the supplies report show it.
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Costo anual del escenario:"), {0, y, 60, 5}));
    // Printed as text from TextoMonto, not through a number picture.
    d.resumen.Agregar(Elemento::Texto(TextoMonto(datos.costoAnualEscenario), {60, y, 40, 5}, Alineacion::Derecha));
    if (comp) {
        const auto porciones = datos.Porciones();
        d.resumen.Agregar(Elemento::Texto(QStringLiteral("Costo de Red"), {140, 11, 100, 6}, Alineacion::Centro)
                              .Negrita()
                              .Puntos(10));
        // The slices are captured by copy, so the chart needs nothing from `datos` after this
        // function returns.
        d.resumen.Agregar(Elemento::Pastel(
            [porciones](const informe::Contexto&) { return informe::Porciones(porciones.begin(), porciones.end()); },
            {140, 18, 100, 70}));
    }
    return d;
}

informe::Documento PrepararCostosRed(const CostosRed& datos, const Regional& regional)
{
    // The rows become the table, which is wrapped as the report's data and prepared with the
    // definition and the regional settings.
    informe::TablaFilas filas = TablaCostos(datos);
    informe::DatosReporte fuentes(filas);
    return informe::Preparar(DefinicionCostosRed(datos), fuentes, regional);
}

} // namespace peln
