/*
 * Builds two PDF reports for one scenario key: a supplies report and an E1 report. For each
 * report, a reader function (GenerarInsumos or CalcularE1) runs its queries inside one read
 * transaction and turns the rows into plain structs. A Definicion function then lays out the page
 * header, groups, detail band and summary from those structs. A Preparar function turns the rows
 * into a TablaFilas and hands it, with the definition and the regional settings, to
 * informe::Preparar. The column lists, the field names in the detail bands and the sum names used
 * in group footers and summaries must stay in step.
 */
#include "reports/insumos/Insumos.h"

#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/Coordenadas.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "model/CostoEscenario.h"
#include "model/Datos.h"
#include "model/ServicioTrafico.h"
#include "reports/costosred/CostosRed.h"
#include "reports/motor/Filas.h"
#include "reports/motor/Formatear.h"
#include "reports/motor/Maquetador.h"

#include <cmath>

namespace peln {

using informe::Alineacion;
using informe::Banda;
using informe::Elemento;

namespace {

// Every text column of both reports passes through this one conversion, so a null left by a LEFT
// JOIN that matched nothing becomes whatever ComoTexto gives for a null.
QString Texto(const QVariant& v)
{
    return valores::ComoTexto(v);
}

// Numeric reads for quantities, costs, traffic and Erlang inputs; CalcularE1 also reads the
// central ids through it and truncates them to int.
double Real(const QVariant& v)
{
    return NuloACero(v);
}

// Binds the three key parts by name, so each query passed here must hold :IdVersion, :IdProyecto
// and :IdEscenario; SqlNombres, SqlInsumos and SqlTraficoE1 all do.
void Vincular(Consulta& q, const ClaveEscenarioInforme& k)
{
    q.Bind(QStringLiteral("IdVersion"), k.IdVersion);
    q.Bind(QStringLiteral("IdProyecto"), k.IdProyecto);
    q.Bind(QStringLiteral("IdEscenario"), k.IdEscenario);
}

// The scenario row drives the query. Project and version are LEFT JOINed, so a missing project or
// version only leaves that name null. The version is matched directly on the bound key, not
// through the scenario.
const char* const SqlNombres
    = "SELECT e.Nombre AS NombreEscenario, p.Nombre AS NombreProyecto, v.Nombre AS NombreVersion\n"
      "FROM Escenarios e LEFT JOIN Proyectos p ON p.IdProyecto = e.IdProyecto\n"
      " LEFT JOIN Versiones v ON v.IdVersion = :IdVersion\n"
      "WHERE e.IdProyecto = :IdProyecto AND e.IdEscenario = :IdEscenario";

// Reads only the first row. When no scenario matches, the out parameters keep what the caller
// passed, which for a fresh InformeInsumos or InformeE1 is empty text.
void LeerNombres(Conexion& con, const ClaveEscenarioInforme& k, QString& escenario, QString& proyecto, QString& version)
{
    Consulta q(con);
    q.Add(QString::fromUtf8(SqlNombres));
    Vincular(q, k);
    q.Open();
    if (q.Next()) {
        escenario = Texto(q.Value(QStringLiteral("NombreEscenario")));
        proyecto = Texto(q.Value(QStringLiteral("NombreProyecto")));
        version = Texto(q.Value(QStringLiteral("NombreVersion")));
    }
}

// The scenario's priced items with the names they join to. The input line is the item's;
// an item without one sorts first on every engine. The line's own key ends the order.
const char* const SqlInsumos
    = "SELECT i.idComponente, co.Nombre AS NombreComponente, i.idSubcomponente,"
      " s.Nombre AS NombreSubcomponente, it.idLineaInsumo, l.Descripcion AS NombreLineaInsumo, i.idItem,"
      " it.Nombre, m.Simbolo AS Unidad, i.idCentral, i.Capacidad, i.FactorUtilizacion, i.Cantidad,"
      " i.CostoTotal\n"
      "FROM InfoINSUMOS i\n"
      " LEFT JOIN Componentes co ON co.IdComponente = i.idComponente\n"
      " LEFT JOIN Subcomponentes s ON s.IdComponente = i.idComponente AND s.IdSubComponente = i.idSubcomponente\n"
      " LEFT JOIN Items it ON it.idItem = i.idItem\n"
      " LEFT JOIN Medidas m ON m.IdMedida = it.idMedida\n"
      " LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = it.idLineaInsumo\n"
      "WHERE i.IdVersion = :IdVersion AND i.IdProyecto = :IdProyecto AND i.IdEscenario = :IdEscenario";

// Must stay the last text added, after any filter clauses GenerarInsumos appends. Component,
// subcomponent and input line follow the same order as the report's group levels.
const char* const OrdenInsumos
    = "\nORDER BY i.IdOperador, i.IdLocalidad, i.idComponente, i.idSubcomponente,"
      " CASE WHEN it.idLineaInsumo IS NULL THEN 0 ELSE 1 END, it.idLineaInsumo, i.idItem, i.IdInfoInsumos";

} // namespace

// ---- Supplies

int FiltroDeTexto(const QString& texto)
{
    // A NaN or infinite result, or any magnitude above 2147483647, gives 0 (no filter), so the
    // truncation below always fits an int. For example, "3000000000" gives 0 and "-12.8" gives
    // -12.
    const double n = ParseNumber(texto);
    if (!std::isfinite(n) || std::fabs(n) > 2147483647.0)
        return 0;
    return static_cast<int>(std::trunc(n));
}

FiltrosInsumos FiltrosInsumos::Leer(const QString& central, const QString& anillo, const QString& ruta)
{
    // Each text is read on its own; a 0 from any one of them turns that filter off without
    // affecting the others.
    return {FiltroDeTexto(central), FiltroDeTexto(anillo), FiltroDeTexto(ruta)};
}

QString FiltrosInsumos::Condiciones() const
{
    QString s;
    // Skips zero filters and puts " - " only between parts already written. Central 5, anillo 0
    // and ruta 2 give "Central 5 - Ruta 2"; with no filters the result is empty, and the page
    // header prints it as is.
    const auto agregar = [&s](int valor, const char* nombre) {
        if (valor == 0)
            return;
        if (!s.isEmpty())
            s += QStringLiteral(" - ");
        s += QString::fromLatin1(nombre) + QString::number(valor);
    };
    agregar(central, "Central ");
    agregar(anillo, "Anillo ");
    agregar(ruta, "Ruta ");
    return s;
}

double InformeInsumos::Total() const
{
    // Sums only the rows that were read, so with filters on it covers the filtered items and can
    // differ from CostoAnual.
    double t = 0;
    for (const FilaInsumo& f : filas)
        t += f.CostoTotal;
    return t;
}

InformeInsumos GenerarInsumos(Conexion& con, const ClaveEscenarioInforme& clave, const FiltrosInsumos& filtros)
{
    // One state of the database: a run or a distribution that commits meanwhile shows in all of what
    // is read here or in none. The read ends with the function.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    InformeInsumos r;
    // The key and filters travel with the result, so DefinicionInsumos can print the conditions
    // from the data alone.
    r.clave = clave;
    r.filtros = filtros;
    LeerNombres(con, clave, r.NombreEscenario, r.NombreProyecto, r.NombreVersion);
    // The items are the last run's, computed in the mode that run recorded.
    const QVariant modo = ModoTraficoCalculado(con, clave.IdProyecto, clave.IdEscenario);
    r.LineaModo
        = modo.isNull() ? LineaModoNoRegistrado() : QStringLiteral("Modo de Tráfico: ") + LineaServicios(con, modo);
    // The scenario's annual cost as every report and the distribution show it, whatever the filters.
    r.CostoAnual = CostoAnualEscenario(con, clave.IdVersion, clave.IdProyecto, clave.IdEscenario);

    Consulta q(con);
    q.Add(QString::fromUtf8(SqlInsumos));
    // Each filter adds its clause only when it is non-zero, between the WHERE text and
    // OrdenInsumos. The matching Bind calls below use the same tests, so a placeholder appears
    // exactly when it gets a value.
    if (filtros.central != 0)
        q.Add(QStringLiteral("  AND i.idCentral = :Central"));
    if (filtros.anillo != 0)
        q.Add(QStringLiteral("  AND i.idAnillo = :Anillo"));
    if (filtros.ruta != 0)
        q.Add(QStringLiteral("  AND i.idRuta = :Ruta"));
    q.Add(QString::fromUtf8(OrdenInsumos));
    Vincular(q, clave);
    if (filtros.central != 0)
        q.Bind(QStringLiteral("Central"), filtros.central);
    if (filtros.anillo != 0)
        q.Bind(QStringLiteral("Anillo"), filtros.anillo);
    if (filtros.ruta != 0)
        q.Bind(QStringLiteral("Ruta"), filtros.ruta);
    q.Open();
    while (q.Next()) {
        FilaInsumo f;
        f.IdComponente = Texto(q.Value(QStringLiteral("idComponente")));
        f.NombreComponente = Texto(q.Value(QStringLiteral("NombreComponente")));
        f.IdSubComponente = Texto(q.Value(QStringLiteral("idSubcomponente")));
        f.NombreSubcomponente = Texto(q.Value(QStringLiteral("NombreSubcomponente")));
        f.IdLineaInsumo = Texto(q.Value(QStringLiteral("idLineaInsumo")));
        f.NombreLineaInsumo = Texto(q.Value(QStringLiteral("NombreLineaInsumo")));
        f.IdItem = Texto(q.Value(QStringLiteral("idItem")));
        f.Nombre = Texto(q.Value(QStringLiteral("Nombre")));
        f.Unidad = Texto(q.Value(QStringLiteral("Unidad")));
        // Central, capacity and factor keep their QVariant, null included. Quantity and cost
        // become doubles, which Total and the report sums add.
        f.IdCentral = q.Value(QStringLiteral("idCentral"));
        f.Capacidad = q.Value(QStringLiteral("Capacidad"));
        f.FactorUtilizacion = q.Value(QStringLiteral("FactorUtilizacion"));
        f.Cantidad = Real(q.Value(QStringLiteral("Cantidad")));
        f.CostoTotal = Real(q.Value(QStringLiteral("CostoTotal")));
        r.filas.push_back(std::move(f));
    }
    return r;
}

namespace {

// The page head both reports share: title, scenario, date, project, version and label.
void Encabezado(Banda& cab, const QString& titulo, const QString& escenario, const QString& proyecto,
    const QString& version, double ancho)
{
    // The left column starts at x 0, while the date, version and label block is anchored at ancho
    // - 60, so it follows the usable page width.
    cab.Agregar(Elemento::Texto(titulo, {0, 0, 80, 7}).Negrita().Puntos(14));
    // A long scenario name is cut after a whole word.
    cab.Agregar(Elemento::Texto(escenario, {0, 8, 120, 6}).Negrita().Puntos(10).AjustarPalabras());
    cab.Agregar(Elemento::Texto(QStringLiteral("Fecha:"), {ancho - 60, 0, 15, 5}));
    cab.Agregar(Elemento::Fecha({ancho - 45, 0, 45, 5}, QStringLiteral("dd/mmm/yyyy"), Alineacion::Izquierda));
    cab.Agregar(Elemento::Texto(QStringLiteral("Proyecto:"), {0, 15, 20, 5}));
    cab.Agregar(Elemento::Texto(proyecto, {20, 15, 110, 5}));
    cab.Agregar(Elemento::Texto(QStringLiteral("Versión"), {ancho - 60, 6, 15, 5}));
    cab.Agregar(Elemento::Texto(version, {ancho - 45, 6, 45, 5}));
    cab.Agregar(Elemento::Texto(QStringLiteral("DARV-V2.0"), {ancho - 60, 12, 60, 5}));
}

// Common page setup for both reports: portrait, equal margins, PDF export under the given file
// name, and a 7-high footer whose page element ends at the right edge of the usable width.
informe::DefinicionReporte Base(const QString& titulo, const QString& archivo)
{
    informe::DefinicionReporte d;
    d.titulo = titulo;
    d.orientacion = informe::Orientacion::Vertical;
    d.margenes = QMarginsF(6.35, 6.35, 6.35, 6.35);
    d.archivoExportacion = archivo;
    d.formatoExportacion = QStringLiteral("pdf");
    d.piePagina = Banda(7);
    d.piePagina.Agregar(Elemento::Pagina({d.AnchoUtil() - 70, 1, 70, 5}));
    return d;
}

// One format string shared by the supplies quantity, cost and subtotals, and by the E1 traffic, E1
// counts and totals.
const QString Entero = QStringLiteral("#,#");

// The names the definition's fields refer to; their order must match the values TablaInsumos adds
// per row. Case matters: the detail band asks for "idItem", "cantidad" and "costoTotal" exactly as
// written here.
const QStringList ColumnasInsumos = {QStringLiteral("IdComponente"), QStringLiteral("NombreComponente"),
    QStringLiteral("IdSubComponente"), QStringLiteral("NombreSubcomponente"), QStringLiteral("IdLineaInsumo"),
    QStringLiteral("NombreLineaInsumo"), QStringLiteral("idItem"), QStringLiteral("Nombre"),
    QStringLiteral("idCentral"), QStringLiteral("Capacidad"), QStringLiteral("FactorUtilizacion"),
    QStringLiteral("cantidad"), QStringLiteral("Unidad"), QStringLiteral("costoTotal")};

informe::TablaFilas TablaInsumos(const InformeInsumos& r)
{
    informe::TablaFilas t(ColumnasInsumos);
    for (const FilaInsumo& f : r.filas)
        t.Agregar({f.IdComponente, f.NombreComponente, f.IdSubComponente, f.NombreSubcomponente, f.IdLineaInsumo,
            f.NombreLineaInsumo, f.IdItem, f.Nombre, f.IdCentral, f.Capacidad, f.FactorUtilizacion, f.Cantidad,
            f.Unidad, f.CostoTotal});
    return t;
}

// One group level: the code and name in the header, "Subtotal", the name and the sum in the footer.
informe::Grupo GrupoInsumos(const QString& campo, const QString& nombre, double sangria, bool sombra, double ancho)
{
    // sangria shifts the code and name right per level (0, 4 and 8 in DefinicionInsumos). The
    // footer sum is named "Suma" + campo, so DefinicionInsumos must register a sum of exactly that
    // name for the level.
    informe::Grupo g;
    g.campo = campo;
    g.esquema = nombre;
    g.mantenerJunto = true;
    g.encabezado = Banda(7);
    // Only a level built with sombra gets the grey box, which spans the full usable width behind
    // its header.
    if (sombra)
        g.encabezado.Agregar(Elemento::Caja({0, 0.5, ancho, 6}, QColor(0xd9, 0xd9, 0xd9)));
    g.encabezado.Agregar(Elemento::Campo(campo, {sangria, 1, 20, 5}).Negrita());
    g.encabezado.Agregar(Elemento::Campo(nombre, {sangria + 20, 1, 120, 5}).Negrita());
    g.pie = Banda(6);
    g.pie.Agregar(Elemento::Texto(QStringLiteral("Subtotal"), {sangria, 0.5, 20, 5}).Negrita());
    g.pie.Agregar(Elemento::Campo(nombre, {sangria + 20, 0.5, 120, 5}).Negrita());
    g.pie.Agregar(Elemento::Suma(QStringLiteral("Suma") + campo, {ancho - 40, 0.5, 40, 5}, Entero, Alineacion::Derecha)
                      .Negrita());
    return g;
}

} // namespace

informe::DefinicionReporte DefinicionInsumos(const InformeInsumos& datos)
{
    informe::DefinicionReporte d = Base(QStringLiteral("Informe de Insumos"), QStringLiteral("Insumos"));
    // ancho comes from the definition Base built, so every x below is measured against the same
    // usable width as the footer.
    const double ancho = d.AnchoUtil();
    Banda& cab = d.encabezadoPagina;
    // 34 high: head rows from 0 to 15, the conditions and mode line at 21, column titles at 27,
    // and the rule at 33 closing the band.
    cab = Banda(34);
    Encabezado(cab, QStringLiteral("Informe de Insumos"), datos.NombreEscenario, datos.NombreProyecto,
        datos.NombreVersion, ancho);
    cab.Agregar(Elemento::Texto(datos.filtros.Condiciones(), {0, 21, 90, 5}).Negrita());
    cab.Agregar(Elemento::Texto(datos.LineaModo, {ancho - 110, 21, 110, 5}, Alineacion::Derecha).Negrita());
    struct Titulo {
        const char* texto;
        double x, w;
        Alineacion a;
    };
    // Each title's x and width match the detail field beneath it; for example, "Central" at 95
    // width 15 sits over idCentral, and "Costo Total" at ancho - 40 over costoTotal. Moving a
    // column means changing both.
    const Titulo titulos[] = {{"Insumo", 0, 90, Alineacion::Izquierda}, {"Central", 95, 15, Alineacion::Derecha},
        {"Capacidad", 110, 20, Alineacion::Derecha}, {"Factor", 130, 18, Alineacion::Derecha},
        {"Cantidad", 148, 22, Alineacion::Derecha}, {"Costo Total", ancho - 40, 40, Alineacion::Derecha}};
    for (const Titulo& t : titulos)
        cab.Agregar(Elemento::Texto(QString::fromUtf8(t.texto), {t.x, 27, t.w, 5}, t.a).Negrita());
    cab.Agregar(Elemento::Linea({0, 33, ancho, 0}));

    // Groups nest in the order pushed: component, subcomponent, input line. This matches the ORDER
    // BY, so each group's rows arrive together.
    informe::Seccion& s = d.Principal();
    s.grupos.push_back(
        GrupoInsumos(QStringLiteral("IdComponente"), QStringLiteral("NombreComponente"), 0, true, ancho));
    s.grupos.push_back(
        GrupoInsumos(QStringLiteral("IdSubComponente"), QStringLiteral("NombreSubcomponente"), 4, false, ancho));
    s.grupos.push_back(
        GrupoInsumos(QStringLiteral("IdLineaInsumo"), QStringLiteral("NombreLineaInsumo"), 8, false, ancho));
    // One sum per group level, named the way GrupoInsumos' footers ask for and tied to that
    // level's field. SumaTotal, with no field, feeds the summary band.
    for (const QString& campo :
        {QStringLiteral("IdComponente"), QStringLiteral("IdSubComponente"), QStringLiteral("IdLineaInsumo")})
        s.sumas.push_back({QStringLiteral("Suma") + campo, QStringLiteral("costoTotal"), {}, campo});
    s.sumas.push_back({QStringLiteral("SumaTotal"), QStringLiteral("costoTotal"), {}, {}});

    // Detail starts at x 12, to the right of the group codes indented at 0, 4 and 8.
    s.detalle = Banda(5);
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("idItem"), {12, 0, 25, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("Nombre"), {37, 0, 58, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("idCentral"), {95, 0, 15, 5}, {}, Alineacion::Derecha));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("Capacidad"), {110, 0, 20, 5}, {}, Alineacion::Derecha));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("FactorUtilizacion"), {130, 0, 18, 5}, {}, Alineacion::Derecha));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("cantidad"), {148, 0, 22, 5}, Entero, Alineacion::Derecha));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("Unidad"), {171, 0, 8, 5}));
    s.detalle.Agregar(
        Elemento::Campo(QStringLiteral("costoTotal"), {ancho - 40, 0, 40, 5}, Entero, Alineacion::Derecha));

    // 15 high, to hold the report total at y 2 and the scenario's annual cost at y 8.
    d.resumen = Banda(15);
    d.resumen.Agregar(Elemento::Linea({0, 1, ancho, 0}));
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Total"), {0, 2, 40, 5}).Negrita());
    d.resumen.Agregar(
        Elemento::Suma(QStringLiteral("SumaTotal"), {ancho - 40, 2, 40, 5}, Entero, Alineacion::Derecha).Negrita());
    // The annual cost of the whole scenario, to the cent, as the distribution and its exports show it.
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Costo anual del escenario"), {0, 8, 80, 5}).Negrita());
    // The Currency is formatted by TextoMonto rather than with Entero, so this line and the Total
    // above can differ through the filters as well as through formatting.
    d.resumen.Agregar(
        Elemento::Texto(TextoMonto(datos.CostoAnual), {ancho - 60, 8, 60, 5}, Alineacion::Derecha).Negrita());
    return d;
}

informe::Documento PrepararInsumos(const InformeInsumos& datos, const Regional& regional)
{
    // The definition is built from the same InformeInsumos as the rows, so the header names and
    // the rows come from one read.
    informe::TablaFilas filas = TablaInsumos(datos);
    informe::DatosReporte fuentes(filas);
    return informe::Preparar(DefinicionInsumos(datos), fuentes, regional);
}

// ---- E1

QStringList ServiciosE1()
{
    return {QStringLiteral("TPBCL"), QStringLiteral("Interconexión"), QStringLiteral("ISP")};
}

QString TextoServicio(int codigo)
{
    // Code 2 yields the stored text "IX", not the list's label, because CalcularE1 passes this
    // value to servicio::ClaseDe.
    switch (codigo) {
    case 2:
        return QStringLiteral("IX");
    case 3:
        return QStringLiteral("ISP");
    default:
        return QStringLiteral("TPBCL");
    }
}

double TraficoAplicado(int modo, const QVariant& base, const QVariant& ix, const QVariant& isp)
{
    // All three values are read first. For example, with base 2, ix 1.5 and isp 0.5, mode 4 gives
    // 4, mode 7 gives 2, and mode 5 gives 1.5.
    const double b = Real(base), x = Real(ix), p = Real(isp);
    switch (modo) {
    case 2:
        return b + x;
    case 3:
        return b + p;
    case 4:
        return b + x + p;
    case 5:
        return x;
    case 6:
        return p;
    case 7:
        return x + p;
    default:
        return b;
    }
}

std::vector<std::pair<int, QString>> ModosTraficoLista(Conexion& con)
{
    std::vector<std::pair<int, QString>> r;
    Consulta q(con);
    q.Add(QStringLiteral("SELECT ModoTrafico, Descripcion FROM ModosTrafico ORDER BY ModoTrafico"));
    q.Open();
    while (q.Next()) {
        // The code column goes through NuloACero before the cast, and the label joins code and
        // description, so code 3 gives a label that starts with "3 - ".
        const int modo = static_cast<int>(NuloACero(q.Value(0)));
        r.emplace_back(modo, QStringLiteral("%1 - %2").arg(modo).arg(Texto(q.Value(1))));
    }
    return r;
}

QVariant ProbabilidadPropuesta(Conexion& con, const ClaveEscenarioInforme& k)
{
    return Consulta::Valor(con,
        QStringLiteral("SELECT ProbabilidadPerdidaRutaDir FROM Parametros WHERE IdVersion = :v"
                       " AND IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("v"), k.IdVersion}, {QStringLiteral("p"), k.IdProyecto},
            {QStringLiteral("e"), k.IdEscenario}});
}

int E1Necesarios(double P, double A)
{
    // A zero or negative circuit count gives 0 E1. Otherwise, adding 29 before the integer
    // division rounds up to whole groups of 30: 30 circuits give 1, 31 give 2, and 60 give 2.
    const int circuitos = TDatos::NumCircuitosErlangB(P, A);
    return circuitos <= 0 ? 0 : (circuitos + 29) / 30;
}

void ValidarProbabilidad(double P)
{
    // The test is written as a negated range so that NaN, which fails every comparison, is refused
    // as well.
    if (!(P >= 0 && P <= 1))
        throw ErrorUsuario(QStringLiteral("Valor no válido. Intervalo de validez es [0..1]"));
}

double LeerProbabilidad(const QString& texto, const Regional& regional)
{
    // Spaces are trimmed before the empty check, so a field holding only blanks reads as 0.
    QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    t.replace(regional.decimal, u'.');
    bool ok = false;
    const double P = t.toDouble(&ok);
    // A text that is not a number is passed on as -1, so it throws the same range error as a
    // number outside [0, 1].
    if (!ok)
        ValidarProbabilidad(-1);
    ValidarProbabilidad(P);
    return P;
}

QString TextoProbabilidad(double P, const Regional& regional)
{
    // Up to 10 significant digits, then '.' is swapped for the regional separator, the reverse of
    // LeerProbabilidad; 0.005 shown with ',' as "0,005" reads back as 0.005.
    QString t = QString::number(P, 'g', 10);
    t.replace(u'.', regional.decimal);
    return t;
}

namespace {

// The service's traffic rows between pairs of centrals, the service told by the one rule of every
// reader (basic traffic also takes "TPBCL " and rows with no service). Ordered to the table's key,
// nulls first on every engine.
const char* const SqlTraficoE1
    = "SELECT t.idCentralOrigen, co.IdCentralStr AS CentralOrigen, t.idCentralDestino,"
      " cd.IdCentralStr AS CentralDestino, oo.Nombre AS NombreOpOrig, od.Nombre AS NombreOpDest,"
      " t.CantTrafico, t.CantTraficoIX, t.CantTraficoISP\n"
      "FROM Trafico t\n"
      " LEFT JOIN Operadores oo ON oo.IdOperador = t.idOperadorOrigen\n"
      " LEFT JOIN Operadores od ON od.IdOperador = t.idOperadorDestino\n"
      " LEFT JOIN CodigosCentrales co ON co.IDCentral = t.idCentralOrigen\n"
      " LEFT JOIN CodigosCentrales cd ON cd.IDCentral = t.idCentralDestino\n"
      "WHERE t.IdVersion = :IdVersion AND t.IdProyecto = :IdProyecto AND t.IdEscenario = :IdEscenario"
      " AND ";

// Appended after the service condition, which itself completes the " AND " that SqlTraficoE1 ends
// with.
const char* const OrdenTraficoE1
    = "\nORDER BY CASE WHEN t.IdOperador IS NULL THEN 0 ELSE 1 END, t.IdOperador,"
      " CASE WHEN t.IdLocalidad IS NULL THEN 0 ELSE 1 END, t.IdLocalidad,"
      " CASE WHEN t.idOperadorOrigen IS NULL THEN 0 ELSE 1 END, t.idOperadorOrigen, t.idCentralOrigen,"
      " CASE WHEN t.idOperadorDestino IS NULL THEN 0 ELSE 1 END, t.idOperadorDestino, t.idCentralDestino,"
      " CASE WHEN t.Servicio IS NULL THEN 0 ELSE 1 END, t.Servicio";

} // namespace

InformeE1 CalcularE1(
    Conexion& con, const ClaveEscenarioInforme& clave, int servicio, int modoTrafico, double probabilidad)
{
    // Checked before the transaction opens, so a bad probability throws without touching the
    // database.
    ValidarProbabilidad(probabilidad);
    // One state of the database: a run or a distribution that commits meanwhile shows in all of what
    // is read here or in none. The read ends with the function.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    InformeE1 r;
    r.clave = clave;
    r.servicio = servicio;
    r.modoTrafico = modoTrafico;
    r.probabilidad = probabilidad;
    LeerNombres(con, clave, r.NombreEscenario, r.NombreProyecto, r.NombreVersion);
    // The stored service text decides the class; the class then picks both the WHERE condition on
    // t.Servicio and the form of the service line.
    const QString texto = TextoServicio(servicio);
    const servicio::Clase clase = servicio::ClaseDe(texto);
    const bool basico = clase == servicio::Clase::Basico;
    // The line names the mode the figures were computed with.
    r.LineaServicio = basico ? LineaServicios(con, modoTrafico) : texto;

    Consulta q(con);
    // The class condition must be joined directly to SqlTraficoE1, whose text ends in " AND ", and
    // OrdenTraficoE1 must come after it.
    q.Add(QString::fromUtf8(SqlTraficoE1) + servicio::SqlEsClase(clase, QStringLiteral("t.Servicio")));
    q.Add(QString::fromUtf8(OrdenTraficoE1));
    Vincular(q, clave);
    q.Open();
    const double P = probabilidad;
    // Each traffic gets its own Erlang B count, so E1Aplic comes from the summed traffic, not from
    // adding E1, E1ix and E1isp; two traffics of 0.5 erlangs each are sized as one erlang.
    while (q.Next()) {
        FilaE1 f;
        // Central ids are read through Real and truncated; an id that reads as 0 is later hidden
        // by DefinicionE1's Positivo test.
        f.IdCentralOrigen = static_cast<int>(Real(q.Value(QStringLiteral("idCentralOrigen"))));
        f.IdCentralDestino = static_cast<int>(Real(q.Value(QStringLiteral("idCentralDestino"))));
        f.CentralOrigen = Texto(q.Value(QStringLiteral("CentralOrigen")));
        f.CentralDestino = Texto(q.Value(QStringLiteral("CentralDestino")));
        f.NombreOpOrig = Texto(q.Value(QStringLiteral("NombreOpOrig")));
        f.NombreOpDest = Texto(q.Value(QStringLiteral("NombreOpDest")));
        f.CantTrafico = q.Value(QStringLiteral("CantTrafico"));
        f.CantTraficoIX = q.Value(QStringLiteral("CantTraficoIX"));
        f.CantTraficoISP = q.Value(QStringLiteral("CantTraficoISP"));
        f.CantTraficoAplic = TraficoAplicado(modoTrafico, f.CantTrafico, f.CantTraficoIX, f.CantTraficoISP);
        f.E1 = E1Necesarios(P, Real(f.CantTrafico));
        f.E1ix = E1Necesarios(P, Real(f.CantTraficoIX));
        f.E1isp = E1Necesarios(P, Real(f.CantTraficoISP));
        f.E1Aplic = E1Necesarios(P, f.CantTraficoAplic);
        r.filas.push_back(std::move(f));
    }
    return r;
}

QString LineaProbabilidad(double P, const Regional& regional)
{
    return QStringLiteral("Probabilidad de Pérdida = ") + FormatearPrintf(QStringLiteral("%6.4f"), P, regional);
}

namespace {

// The names the E1 detail band and sums refer to; their order must match the values TablaE1 adds
// per row.
const QStringList ColumnasE1 = {QStringLiteral("NombreOpOrig"), QStringLiteral("idCentralOrigen"),
    QStringLiteral("CentralOrigen"), QStringLiteral("NombreOpDest"), QStringLiteral("idCentralDestino"),
    QStringLiteral("CentralDestino"), QStringLiteral("CantTraficoAplic"), QStringLiteral("E1Aplic")};

informe::TablaFilas TablaE1(const InformeE1& r)
{
    informe::TablaFilas t(ColumnasE1);
    for (const FilaE1& f : r.filas)
        t.Agregar({f.NombreOpOrig, f.IdCentralOrigen, f.CentralOrigen, f.NombreOpDest, f.IdCentralDestino,
            f.CentralDestino, f.CantTraficoAplic, f.E1Aplic});
    return t;
}

informe::Condicion Positivo(const QString& campo)
{
    // The field name is captured by value, so the condition stays valid after this call. It holds
    // only when the field, read through Real, is above 0.
    return [campo](const informe::Contexto& c) { return Real(c.Campo(campo)) > 0; };
}

} // namespace

informe::DefinicionReporte DefinicionE1(const InformeE1& datos)
{
    informe::DefinicionReporte d = Base(QStringLiteral("Informe de E1s"), QStringLiteral("E1s"));
    const double ancho = d.AnchoUtil();
    Banda& cab = d.encabezadoPagina;
    // 40 high: head rows, the service line at 21, the probability line at 27, column titles at 33
    // and the rule at 39.
    cab = Banda(40);
    Encabezado(
        cab, QStringLiteral("Informe de E1s"), datos.NombreEscenario, datos.NombreProyecto, datos.NombreVersion, ancho);
    cab.Agregar(Elemento::Texto(datos.LineaServicio, {0, 21, 120, 5}).Negrita());
    const double P = datos.probabilidad;
    // Computed when the document is prepared, so the decimal form follows the context's regional
    // settings. P is captured by value and cannot change.
    cab.Agregar(Elemento::Calculado(
        [P](const informe::Contexto& c) -> QVariant { return LineaProbabilidad(P, c.regional()); }, {0, 27, 120, 5})
                    .Negrita());
    cab.Agregar(Elemento::Texto(QStringLiteral("Central Origen"), {0, 33, 70, 5}).Negrita());
    cab.Agregar(Elemento::Texto(QStringLiteral("Central Destino"), {75, 33, 70, 5}).Negrita());
    cab.Agregar(Elemento::Texto(QStringLiteral("Tráfico (Erlangs)"), {150, 33, 28, 5}, Alineacion::Derecha).Negrita());
    // The E1s column runs from x 178 to the usable width; the detail field and the total use the
    // same span, so they stay aligned on any page width.
    cab.Agregar(Elemento::Texto(QStringLiteral("E1s"), {178, 33, ancho - 178, 5}, Alineacion::Derecha).Negrita());
    cab.Agregar(Elemento::Linea({0, 39, ancho, 0}));

    informe::Seccion& s = d.Principal();
    // Report-wide sums with no group field; the summary band prints them under the traffic and E1s
    // columns.
    s.sumas.push_back({QStringLiteral("SumaTrafico"), QStringLiteral("CantTraficoAplic"), {}, {}});
    s.sumas.push_back({QStringLiteral("SumaE1"), QStringLiteral("E1Aplic"), {}, {}});
    s.detalle = Banda(5);
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("NombreOpOrig"), {0, 0, 38, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("idCentralOrigen"), {38, 0, 12, 5}, {}, Alineacion::Derecha)
                          .Visible(Positivo(QStringLiteral("idCentralOrigen"))));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("CentralOrigen"), {52, 0, 22, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("NombreOpDest"), {75, 0, 38, 5}));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("idCentralDestino"), {113, 0, 12, 5}, {}, Alineacion::Derecha)
                          .Visible(Positivo(QStringLiteral("idCentralDestino"))));
    s.detalle.Agregar(Elemento::Campo(QStringLiteral("CentralDestino"), {127, 0, 22, 5}));
    s.detalle.Agregar(
        Elemento::Campo(QStringLiteral("CantTraficoAplic"), {150, 0, 28, 5}, Entero, Alineacion::Derecha));
    s.detalle.Agregar(
        Elemento::Campo(QStringLiteral("E1Aplic"), {178, 0, ancho - 178, 5}, Entero, Alineacion::Derecha));

    // 9 high: a rule at y 1 and a single totals line at y 2.
    d.resumen = Banda(9);
    d.resumen.Agregar(Elemento::Linea({0, 1, ancho, 0}));
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Total"), {0, 2, 40, 5}).Negrita());
    d.resumen.Agregar(
        Elemento::Suma(QStringLiteral("SumaTrafico"), {150, 2, 28, 5}, Entero, Alineacion::Derecha).Negrita());
    d.resumen.Agregar(
        Elemento::Suma(QStringLiteral("SumaE1"), {178, 2, ancho - 178, 5}, Entero, Alineacion::Derecha).Negrita());
    return d;
}

informe::Documento PrepararE1(const InformeE1& datos, const Regional& regional)
{
    // Same path as PrepararInsumos: rows to table, table to data source, then the definition built
    // from the same InformeE1.
    informe::TablaFilas filas = TablaE1(datos);
    informe::DatosReporte fuentes(filas);
    return informe::Preparar(DefinicionE1(datos), fuentes, regional);
}

} // namespace peln
