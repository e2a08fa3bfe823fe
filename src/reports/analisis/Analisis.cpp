/*
 * Builds the "Análisis de Proyecto" workbook in three steps that must run in order, each select
 * reading the tables made before it. PrepararTablasAnalisis fills the connection's temporary work
 * tables t01, t02, t03 and infoinsumos01, so every cost line of the project appears in every
 * scenario. PrepararListas narrows them to one scenario, with names and sums. LeerFilas reads that
 * scenario in component, subcomponent, line and item order. GenerarLibroAnalisis writes those rows
 * onto one sheet through Pluma, adding merged name cells and a total row each time a name changes
 * from one row to the next.
 */
#include "reports/analisis/Analisis.h"

#include "data/Campo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Numeros.h"

#include <algorithm>
#include <map>

namespace peln {

QString NombreArchivoAnalisis(int idProyecto)
{
    // The id is inserted as a plain decimal: project 7 gives "Análisis Proyecto 7.xlsx".
    return QStringLiteral("Análisis Proyecto %1.xlsx").arg(idProyecto);
}

namespace {

// The table name qualified with the dialect's temporary schema prefix. Crear uses it only for the
// DROP; its CREATE and INSERT use the bare name.
QString Temporal(const Conexion& con, const char* tabla)
{
    return con.dialecto().EsquemaTemporal() + QString::fromLatin1(tabla);
}

void Ejecutar(Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& v = {})
{
    Consulta::Ejecutar(con, sql, v);
}

// Drops the table and creates it empty with the columns of `select`, then fills it
// from the same select with its values bound.
void Crear(
    Conexion& con, const char* tabla, const QString& select, const std::vector<std::pair<QString, QVariant>>& valores)
{
    const QString nombre = QString::fromLatin1(tabla);
    // Dropping first lets the same connection build the table again, for example for a second
    // report in one session, where a plain CREATE of an existing table would fail.
    Ejecutar(con, QStringLiteral("DROP TABLE IF EXISTS ") + Temporal(con, tabla));
    // The shape-only statement runs with no bound values, so each ":key" placeholder becomes the
    // literal NULL. With p = {IdProyecto: 7}, "WHERE idProyecto = :IdProyecto" becomes "WHERE
    // idProyecto = NULL".
    QString vacia = select;
    for (const auto& [clave, valor] : valores)
        vacia.replace(QLatin1Char(':') + clave, QStringLiteral("NULL"));
    // WHERE 1 = 0 returns no rows, so the table gets the select's columns and types but stays
    // empty until the INSERT below.
    Ejecutar(con, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM (%2) x WHERE 1 = 0").arg(nombre, vacia));
    // The original select, with its placeholders bound to `valores`, supplies the rows.
    Ejecutar(con, QStringLiteral("INSERT INTO %1 %2").arg(nombre, select), valores);
}

// The columns (fixed names, each with its stand-in for an empty key) of alias `i` matching those
// of alias `t`.
QString MismasColumnas(const Dialecto& dialecto, const char* t, const char* i,
    std::initializer_list<std::pair<const char*, const char*>> columnas)
{
    // Each listed column yields one IgualesONulos term on `i.column` and `t.column`, with that
    // column's `vacio` argument. The terms are joined with AND, so two rows match only when every
    // listed column agrees.
    QStringList terminos;
    for (const auto& [columna, vacio] : columnas) {
        const QString c = u'.' + QString::fromLatin1(columna);
        terminos << dialecto.IgualesONulos(
            QString::fromLatin1(i) + c, QString::fromLatin1(t) + c, QString::fromLatin1(vacio));
    }
    return terminos.join(QStringLiteral(" AND "));
}

QString MismaLinea(const Dialecto& dialecto, const char* t, const char* i)
{
    // A cost line is identified by five columns: central, component, subcomponent, origin and
    // item. The numeric central passes 0, the text columns pass ''.
    return MismasColumnas(dialecto, t, i,
        {{"idCentral", "0"}, {"idComponente", "''"}, {"idSubcomponente", "''"}, {"idOrigen", "''"}, {"idItem", "''"}});
}

} // namespace

void PrepararTablasAnalisis(Conexion& con, int idProyecto)
{
    // The one bound value shared by all four selects below.
    const std::vector<std::pair<QString, QVariant>> p = {{QStringLiteral("IdProyecto"), idProyecto}};
    // t01 holds each distinct cost line of the project, across all its scenarios and versions.
    Crear(con, "t01",
        QStringLiteral("SELECT DISTINCT idProyecto, idCentral, idComponente, idSubcomponente, idOrigen, idItem"
                       " FROM InfoINSUMOS WHERE idProyecto = :IdProyecto"),
        p);
    // t02 holds each distinct scenario and version pair that has cost lines in the project.
    Crear(con, "t02",
        QStringLiteral("SELECT DISTINCT idProyecto, idEscenario, idVersion FROM InfoINSUMOS"
                       " WHERE idProyecto = :IdProyecto"),
        p);
    // t03 joins t01 and t02 on the project only, which is a cross product: every line in every
    // scenario and version. For example, 3 lines and 2 scenarios give 6 rows. infoinsumos01 then
    // joins back to InfoINSUMOS, so each scenario has every line.
    Crear(con, "t03",
        QStringLiteral("SELECT b.idEscenario, b.idVersion, a.idProyecto, a.idCentral, a.idComponente,"
                       " a.idSubcomponente, a.idOrigen, a.idItem FROM t02 b JOIN t01 a ON a.idProyecto = b.idProyecto"
                       " WHERE a.idProyecto = :IdProyecto"),
        p);
    // A line missing from a scenario, or with any amount missing, counts 0 in all three.
    Crear(con, "infoinsumos01",
        QStringLiteral(
            "SELECT t.idEscenario, t.idVersion, t.idProyecto, t.idCentral, t.idComponente, t.idSubcomponente,"
            " t.idOrigen, t.idItem, i.IdLocalidad, i.idAnillo, i.idRuta, i.Capacidad,"
            " CASE WHEN i.Cantidad IS NULL OR i.CostoUnit IS NULL OR i.CostoTotal IS NULL THEN 0"
            " ELSE i.Cantidad END AS Cantidad,"
            " CASE WHEN i.Cantidad IS NULL OR i.CostoUnit IS NULL OR i.CostoTotal IS NULL THEN 0"
            " ELSE i.CostoUnit END AS CostoUnit, i.FactorUtilizacion,"
            " CASE WHEN i.Cantidad IS NULL OR i.CostoUnit IS NULL OR i.CostoTotal IS NULL THEN 0"
            " ELSE i.CostoTotal END AS CostoTotal\n"
            "FROM t03 t LEFT JOIN InfoINSUMOS i ON i.idProyecto = t.idProyecto AND i.idEscenario = t.idEscenario"
            " AND %1\n"
            "WHERE t.idProyecto = :IdProyecto")
            .arg(MismaLinea(con.dialecto(), "t", "i")),
        p);
}

namespace {

// Needs infoinsumos01 from PrepararTablasAnalisis. LstInfoInsumos sums quantity and cost per
// version, component, subcomponent, input line and item. Its names come through MAX because they
// are not grouping columns, and a name whose join finds nothing stays null.
void PrepararListas(Conexion& con, int idProyecto, int idEscenario)
{
    const std::vector<std::pair<QString, QVariant>> pe
        = {{QStringLiteral("IdProyecto"), idProyecto}, {QStringLiteral("IdEscenario"), idEscenario}};
    // LstInsumos holds the scenario's distinct component, subcomponent and item triples; LeerFilas
    // joins it to LstInfoInsumos to pick rows.
    Crear(con, "LstInsumos",
        QStringLiteral("SELECT DISTINCT idComponente, idSubcomponente, idItem FROM infoinsumos01"
                       " WHERE idProyecto = :IdProyecto AND idEscenario = :IdEscenario"),
        pe);
    // Scenarios are keyed by project and number, subcomponents by component and code.
    Crear(con, "LstInfoInsumos",
        QStringLiteral(
            "SELECT f.idVersion, MAX(v.Nombre) AS NombreVer, f.idProyecto, MAX(p.Nombre) AS NombrePro,"
            " f.idEscenario, MAX(e.Nombre) AS NombreEsc, f.idComponente, MAX(c.Nombre) AS NombreComponente,"
            " f.idSubcomponente, MAX(s.Nombre) AS NombreSubcomponente, f.idItem, MAX(it.Nombre) AS NombreInsumo,"
            " it.idLineaInsumo, MAX(l.Descripcion) AS NombreLinea, MAX(l.Nivel) AS Nivel,"
            " SUM(f.Cantidad) AS Cantidad, SUM(f.CostoTotal) AS CostoTotal\n"
            "FROM infoinsumos01 f\n"
            " LEFT JOIN Versiones v ON v.IdVersion = f.idVersion\n"
            " LEFT JOIN Proyectos p ON p.IdProyecto = f.idProyecto\n"
            " LEFT JOIN Escenarios e ON e.IdProyecto = f.idProyecto AND e.IdEscenario = f.idEscenario\n"
            " LEFT JOIN Componentes c ON c.IdComponente = f.idComponente\n"
            " LEFT JOIN Subcomponentes s ON s.IdComponente = f.idComponente"
            " AND s.IdSubComponente = f.idSubcomponente\n"
            " LEFT JOIN Items it ON it.idItem = f.idItem\n"
            " LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = it.idLineaInsumo\n"
            "WHERE f.idProyecto = :IdProyecto AND f.idEscenario = :IdEscenario\n"
            "GROUP BY f.idVersion, f.idProyecto, f.idEscenario, f.idComponente, f.idSubcomponente,"
            " it.idLineaInsumo, f.idItem"),
        pe);
}

// One row read by LeerFilas. Ids and amounts read a null as 0 through NuloACero.
struct FilaAnalisis {
    QString NombrePro, NombreEsc, NombreVer;
    int IdProyecto = 0, IdEscenario = 0, IdVersion = 0;
    QString IdSubcomponente, IdComponente;
    QString NombreComponente, NombreSubcomponente, NombreLinea, IdItem;
    double Cantidad = 0, CostoTotal = 0;
};

// Returns the scenario's rows in the order GenerarLibroAnalisis groups them: component,
// subcomponent, line name, item, then version.
std::vector<FilaAnalisis> LeerFilas(Conexion& con, int idProyecto, int idEscenario)
{
    Consulta q(con);
    // The CASE puts rows with no line name before named ones on every engine, whatever the
    // engine's own placement of nulls. The break tests of GenerarLibroAnalisis rely on this order
    // to keep each group's rows together.
    q.Add(QStringLiteral(
        "SELECT i.idVersion, i.NombreVer, i.idProyecto, i.NombrePro, i.idEscenario, i.NombreEsc, i.idComponente,"
        " i.NombreComponente, i.idSubcomponente, i.NombreSubcomponente, i.NombreLinea, i.idItem, i.Cantidad,"
        " i.CostoTotal\n"
        "FROM LstInsumos l JOIN LstInfoInsumos i ON %1\n"
        "WHERE i.idProyecto = :IdProyecto AND i.idEscenario = :IdEscenario\n"
        "ORDER BY i.idComponente, i.idSubcomponente, CASE WHEN i.NombreLinea IS NULL THEN 0 ELSE 1 END,"
        " i.NombreLinea, i.idItem, i.idVersion")
              .arg(MismasColumnas(
                  con.dialecto(), "l", "i", {{"idComponente", "''"}, {"idSubcomponente", "''"}, {"idItem", "''"}})));
    q.Bind(QStringLiteral("IdProyecto"), idProyecto);
    q.Bind(QStringLiteral("IdEscenario"), idEscenario);
    q.Open();
    std::vector<FilaAnalisis> filas;
    while (q.Next()) {
        FilaAnalisis f;
        // Reads a column by name as text; used for code ids and for names.
        const auto t = [&q](const char* c) { return valores::ComoTexto(q.Value(QString::fromLatin1(c))); };
        // Numeric ids, and the amounts below, pass through NuloACero, so a null reads as 0.
        f.IdVersion = static_cast<int>(NuloACero(q.Value(QStringLiteral("idVersion"))));
        f.IdProyecto = static_cast<int>(NuloACero(q.Value(QStringLiteral("idProyecto"))));
        f.IdEscenario = static_cast<int>(NuloACero(q.Value(QStringLiteral("idEscenario"))));
        f.NombreVer = t("NombreVer");
        f.NombrePro = t("NombrePro");
        f.NombreEsc = t("NombreEsc");
        f.IdComponente = t("idComponente");
        f.IdSubcomponente = t("idSubcomponente");
        f.NombreComponente = t("NombreComponente");
        f.NombreSubcomponente = t("NombreSubcomponente");
        f.NombreLinea = t("NombreLinea");
        f.IdItem = t("idItem");
        f.Cantidad = NuloACero(q.Value(QStringLiteral("Cantidad")));
        f.CostoTotal = NuloACero(q.Value(QStringLiteral("CostoTotal")));
        filas.push_back(std::move(f));
    }
    return filas;
}

// Fill colours of the sheet: Teal for merged group names, Gris for totals and the scenario banner,
// Cian for item rows, Azul for column titles and Blanco for the two title rows. Negro is the font
// colour.
constexpr std::uint32_t Teal = Formato::Rgb(4, 181, 181);
constexpr std::uint32_t Gris = Formato::Rgb(128, 128, 128);
constexpr std::uint32_t Cian = Formato::Rgb(128, 255, 255);
constexpr std::uint32_t Azul = Formato::Rgb(0, 128, 192);
constexpr std::uint32_t Blanco = Formato::Rgb(255, 255, 255);
constexpr std::uint32_t Negro = Formato::Rgb(0, 0, 0);

// Writes cells and merged ranges the way the sheet needs them, widening columns to their text.
class Pluma {
public:
    Pluma(Libro& libro, Hoja& hoja)
        : m_libro(libro)
        , m_hoja(hoja)
    {
    }

    // A numeric picture in `numero` right-aligns the cell; with none, the cell is left-aligned.
    // The format is registered through m_libro.formato, and the column is widened to the text the
    // value shows in that format.
    void Celda(int col, int fila, const QVariant& valor, std::uint32_t relleno, double tam, bool negrita,
        const QString& numero = {})
    {
        Formato f = Base(relleno, tam, negrita);
        f.formatoNumero = numero;
        f.alineacion = numero.isEmpty() ? Alineacion::Izquierda : Alineacion::Derecha;
        Poner(fila, col, valor, m_libro.formato(f));
        Ancho(col, valor, f);
    }

    // Writes the text once, at the top-left cell of the rectangle, with centred bordered or plain
    // formatting.
    void Rango(int col1, int fila1, int col2, int fila2, const QString& valor, std::uint32_t relleno, double tam,
        bool negrita, bool bordes)
    {
        Formato f = Base(relleno, tam, negrita);
        f.alineacion = Alineacion::Centro;
        f.centradoVertical = true;
        f.bordes = bordes;
        const std::uint32_t id = m_libro.formato(f);
        // Every cell of the rectangle first gets the same format as an empty cell, so the fill and
        // borders cover the whole merged area and not only its first cell.
        for (int r = fila1; r <= fila2; ++r)
            for (int c = col1; c <= col2; ++c)
                m_hoja.poner(r, c, peln::Celda{TipoCelda::Vacia, id, 0, {}});
        m_hoja.poner(fila1, col1, peln::Celda::DeTexto(valor, id));
        // A single cell is written but not merged. For example, a line with one item gives fila1
        // == fila2 in column 2.
        if (fila1 != fila2 || col1 != col2)
            m_hoja.combinaciones.push_back({fila1, col1, fila2, col2});
        // Only a one-column range widens its column, as with the group names in columns 0 to 2.
        // The titles spanning columns 0 to 10 leave the widths alone.
        if (col1 == col2)
            Ancho(col1, valor, f);
    }

    void AnchoMinimo(int col, const QString& texto)
    {
        // Widths only grow: a column keeps the widest text written to it so far.
        m_hoja.anchos[col] = std::max(m_hoja.anchos[col], AnchoTexto(texto));
    }

private:
    // Every cell uses black Arial; only fill, size and weight vary.
    static Formato Base(std::uint32_t relleno, double tam, bool negrita)
    {
        Formato f;
        f.fuente = QStringLiteral("Arial");
        f.colorFuente = Negro;
        f.relleno = relleno;
        f.tamFuente = tam;
        f.negrita = negrita;
        return f;
    }
    void Poner(int fila, int col, const QVariant& v, std::uint32_t f)
    {
        m_hoja.poner(fila, col, peln::Celda::DeValor(v, f));
    }
    // Measures the value as the format would show it. For example, a cost under "#,##0" is
    // measured with its thousands separators.
    void Ancho(int col, const QVariant& v, const Formato& f)
    {
        AnchoMinimo(col, TextoCelda(peln::Celda::DeValor(v), f));
    }

    Libro& m_libro;
    Hoja& m_hoja;
};

} // namespace

Libro GenerarLibroAnalisis(Conexion& con, int idProyecto, int idEscenario)
{
    Libro libro;
    // The sheet list is emptied, so the workbook holds only the sheet added next.
    libro.hojas.clear();
    Hoja& hoja = libro.agregarHoja(QStringLiteral("NumberFormats"));
    // The work tables come first: PrepararListas reads infoinsumos01, and LeerFilas reads the two
    // lists.
    PrepararTablasAnalisis(con, idProyecto);
    PrepararListas(con, idProyecto, idEscenario);
    const std::vector<FilaAnalisis> filas = LeerFilas(con, idProyecto, idEscenario);
    // With no rows, the result is the one sheet with nothing written on it.
    if (filas.empty())
        return libro;

    // The cost of each subcomponent, for the items' shares.
    std::map<std::pair<QString, QString>, double> costoSub;
    // Keyed by ids. For example, two items of 30 and 70 in one subcomponent give a total of 100,
    // so shares of 30 and 70.
    for (const FilaAnalisis& f : filas)
        costoSub[{f.IdComponente, f.IdSubcomponente}] += f.CostoTotal;

    Pluma p(libro, hoja);
    const FilaAnalisis& primera = filas.front();
    // Column 0 is sized for the "Proyecto" label beforehand, because the title merge below spans
    // columns and does not widen any.
    p.AnchoMinimo(0, QStringLiteral("Proyecto"));
    p.Rango(0, 0, 10, 0, QStringLiteral("MODELO DARV V2.0"), Blanco, 14, true, true);
    // 0.75 cm in points: 0.75 / 2.54 × 72 ≈ 21.3.
    hoja.altos[0] = 0.75 / 2.54 * 72; // 0.75 cm
    p.Rango(0, 1, 10, 1, QStringLiteral("Análisis de Proyecto"), Blanco, 12, true, true);
    const auto conId = [](const QString& n, int id) { return QStringLiteral("%1 (%2)").arg(n).arg(id); };
    p.Celda(0, 2, QStringLiteral("Proyecto"), 0, 10, false);
    // Project, scenario and version come from the first row, each shown as name and id; name "X"
    // with id 3 shows "X (3)".
    p.Celda(1, 2, conId(primera.NombrePro, primera.IdProyecto), 0, 10, false);
    p.Celda(2, 2, QStringLiteral("Escenario"), 0, 10, false);
    p.Celda(3, 2, conId(primera.NombreEsc, primera.IdEscenario), 0, 10, false);
    p.Celda(4, 2, QStringLiteral("Versión"), 0, 10, false);
    p.Celda(5, 2, conId(primera.NombreVer, primera.IdVersion), 0, 10, false);
    // Row 4 repeats the scenario name over the cost columns 4 to 6.
    p.Rango(4, 4, 6, 4, primera.NombreEsc, Gris, 9, true, true);
    const char* titulos[]
        = {"Componente", "SubComponente", "Categoria", "Insumo", "Cantidad", "Costo Total", "Porcentaje %"};
    for (int c = 0; c < 7; ++c)
        p.Celda(c, 5, QString::fromUtf8(titulos[c]), Azul, 8, true);

    // Item rows start at row 6. The three inicio markers hold the first row of the open component,
    // subcomponent and line, for their merged name cells.
    int r = 6;
    int inicioComp = r, inicioSub = r, inicioLinea = r;
    double costoLinea = 0, porcLinea = 0, costoSubAbierto = 0;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaAnalisis& f = filas[i];
        const double total = costoSub[{f.IdComponente, f.IdSubcomponente}];
        // A subcomponent whose costs sum to 0 gives each item a share of 0 instead of a division
        // by zero.
        const double porc = total != 0 ? f.CostoTotal * 100.0 / total : 0.0;
        p.Celda(3, r, f.IdItem, Cian, 8, false);
        p.Celda(4, r, f.Cantidad, Cian, 8, false, QStringLiteral("#,##0.00"));
        p.Celda(5, r, f.CostoTotal, Cian, 8, false, QStringLiteral("#,##0"));
        p.Celda(6, r, porc, Cian, 8, false, QStringLiteral("#,##0.00"));
        // The same cost feeds the running line and subcomponent totals. The line's shares are
        // summed as well.
        costoLinea += f.CostoTotal;
        porcLinea += porc;
        costoSubAbierto += f.CostoTotal;
        ++r;

        // A group ends when the next row's name differs, and the last row closes all three. Each
        // level's end implies the levels below it, so a new subcomponent also closes the open
        // line.
        const FilaAnalisis* sig = i + 1 < filas.size() ? &filas[i + 1] : nullptr;
        const bool finComp = !sig || sig->NombreComponente != f.NombreComponente;
        const bool finSub = finComp || sig->NombreSubcomponente != f.NombreSubcomponente;
        const bool finLinea = finSub || sig->NombreLinea != f.NombreLinea;
        // Closing a line merges column 2 over its item rows and adds a total row. For example,
        // items at rows 6 and 7 give a merge over rows 6–7 and "Total …" at row 8; the next line
        // starts at row 9.
        if (finLinea) {
            p.Rango(2, inicioLinea, 2, r - 1, f.NombreLinea, Teal, 8, false, true);
            p.Rango(2, r, 3, r, QStringLiteral("Total ") + f.NombreLinea, Gris, 8, false, false);
            p.Celda(5, r, costoLinea, Gris, 8, false, QStringLiteral("#,##0.00"));
            p.Celda(6, r, porcLinea, Gris, 8, false, QStringLiteral("#,##0.0"));
            ++r;
            costoLinea = porcLinea = 0;
            inicioLinea = r;
        }
        // The subcomponent merge in column 1 spans its items and its line totals. Its total row
        // always writes 100 as the share.
        if (finSub) {
            p.Rango(1, inicioSub, 1, r - 1, f.NombreSubcomponente, Teal, 8, false, true);
            p.Rango(1, r, 4, r, QStringLiteral("Total Sub ") + f.NombreSubcomponente, Gris, 8, false, false);
            p.Celda(5, r, costoSubAbierto, Gris, 8, false, QStringLiteral("#,##0"));
            p.Celda(6, r, 100.0, Gris, 8, false, QStringLiteral("0.00"));
            ++r;
            costoSubAbierto = 0;
            inicioSub = inicioLinea = r;
        }
        // A component gets no total row, only its name merged in column 0 over all its rows,
        // subcomponent totals included.
        if (finComp) {
            p.Rango(0, inicioComp, 0, r - 1, f.NombreComponente, Teal, 8, false, true);
            inicioComp = inicioSub = inicioLinea = r;
        }
    }
    return libro;
}

} // namespace peln
