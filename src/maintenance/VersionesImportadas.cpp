/*
 * Lists, per imported table, the operator and locality pairs that a version has. It also deletes
 * those rows, builds the text of the unload warning, and summarises the version's loop distances
 * per gauge. The fixed table list from TablasImportadasVersion drives two things: the overview
 * statement, with one UNION branch and one :vN parameter per entry, and the unload loop.
 * AbrirDatosImportados binds exactly as many parameters as that list has entries, so the list and
 * the statement must change together. The overview, the unload and the summary all filter on a
 * Loaded of null or zero.
 */
#include "VersionesImportadas.h"

#include "data/BloqueoSesion.h"
#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/Numeros.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace peln {

namespace {

// Rows of a load not yet accepted belong to the running import.
const QString kAceptadas = QStringLiteral("COALESCE(Loaded, 0) = 0");

} // namespace

const std::vector<TablaImportadaVersion>& TablasImportadasVersion()
{
    // A function-local static, built once on the first call. Each entry's position fixes its Orden
    // and its :vN name, so BuclesPrim is Orden 1 with :v1 and AOMIX is Orden 16 with :v16.
    static const std::vector<TablaImportadaVersion> tablas = {
        {"BuclesPrim", "BuclesPrim", "PEH1"},
        {"BuclesDir", "BuclesDir", "PEH2"},
        {"BuclesSec", "BuclesSec", "PEH3"},
        {"PEH4", "PEH4", "PEH4"},
        {"PEH5", "PEH5", "PEH5"},
        {"TRH1", "TRH1", "TRH1"},
        {"InH1", "INH1", "INH1"},
        {"TRH2", "TRH2", "TRH2"},
        {"CXH1", "CXH1", "CXH1"},
        {"TXH1", "TXH1", "TXH1"},
        {"TXH2", "TXH2", "TXH2"},
        {"InH2", "INH2", "INH2"},
        {"GH1", "GH1", "GH1"},
        {"GH2", "GH2", "GH2"},
        {"GH3", "GH3", "GH3"},
        {"AOMIX", "AOMIX", "AOMIX"},
    };
    return tablas;
}

QString SentenciaDatosImportados()
{
    // The distinct pairs of each table are read through its (version, operator, locality) index,
    // then named; no work table is left in the database.
    QStringList ramas;
    // Counts from 1, so branch k reads its version from :vk and reports Orden k.
    int n = 0;
    for (const TablaImportadaVersion& t : TablasImportadasVersion()) {
        ++n;
        // QString::arg fills the lowest remaining placeholders. The first call fills %1 and %2,
        // the second fills both uses of %3 (the parameter suffix and Orden), and the third fills
        // %4 and %5.
        ramas << QStringLiteral(
            "SELECT a.IdOperador AS IdOperador, a.IdLocalidad AS Localidad, b.Nombre AS Nombre,"
            " c.NombreCiudad AS NombreCiudad,"
            " '%1' AS Tabla, '%2' AS NombreTabla, %3 AS Orden\n"
            "FROM (SELECT DISTINCT IdOperador, IdLocalidad FROM %4 WHERE IdVersion = :v%3 AND %5) a\n"
            " LEFT JOIN Operadores b ON b.IdOperador = a.IdOperador\n"
            " LEFT JOIN Ciudades c ON c.CodCiudad = a.IdLocalidad")
                     .arg(t.formato, t.nombre)
                     .arg(n)
                     .arg(Identificador(t.tabla), kAceptadas);
    }
    // UNION removes duplicate rows, but Tabla and Orden differ per branch, so pairs from different
    // tables stay separate. The ORDER BY applies to the whole union, grouping each operator and
    // locality with its tables in list order.
    return ramas.join(QStringLiteral("\nUNION\n")) + QStringLiteral("\nORDER BY IdOperador, Localidad, Orden");
}

void AbrirDatosImportados(DataSet& ds, int version)
{
    // Closed first so the parameters can be rebound. The statement is set only while the DataSet
    // has none, so a reused DataSet keeps its SQL and only gets the new version.
    ds.Close();
    if (ds.SQL().isEmpty())
        ds.SetSQL(SentenciaDatosImportados());
    // Binds v1 through v16 to the same version, one per UNION branch.
    for (std::size_t i = 1; i <= TablasImportadasVersion().size(); ++i)
        ds.SetParam(QStringLiteral("v%1").arg(i), version);
    ds.Open();
}

std::vector<TablaDescargada> DescargarImportados(Conexion& con, const SeleccionDescargue& s)
{
    std::vector<TablaDescargada> hechas;
    // Commit runs only after every selected table has been deleted. An exception from any table
    // leaves before it, so nothing is committed.
    Transaccion tx(con);
    // Not beside an import into the version or a module load from it: the load would mark modules
    // loaded from data gone half-way. Held to the commit.
    const auto bloqueo = BloquearVersion(
        con, s.version, s.usuario, QStringLiteral("Descargar los Datos Importados"), BloqueoSesion::Modo::Exclusivo);
    for (const TablaImportadaVersion& t : TablasImportadasVersion()) {
        // An empty s.tabla means every table. Otherwise only the entry whose database name
        // matches, ignoring case, is unloaded; for example "buclesprim" selects BuclesPrim.
        if (!s.tabla.isEmpty() && t.tabla.compare(s.tabla, Qt::CaseInsensitive) != 0)
            continue;
        Consulta q(con);
        q.Add(QStringLiteral("DELETE FROM %1 WHERE IdVersion = :v AND IdOperador = :o").arg(Identificador(t.tabla)));
        // The IdLocalidad condition and its binding both depend on localidad being non-null and
        // must stay in step. A null locality deletes the operator's rows in every locality.
        if (!s.localidad.isNull())
            q.Add(QStringLiteral("AND IdLocalidad = :l"));
        q.Add(QStringLiteral("AND ") + kAceptadas);
        q.Bind(QStringLiteral("v"), s.version);
        q.Bind(QStringLiteral("o"), s.operador);
        if (!s.localidad.isNull())
            q.Bind(QStringLiteral("l"), s.localidad.toString());
        int filas = 0;
        try {
            // ExecSQL's result is used as the number of rows deleted.
            filas = q.ExecSQL();
        } catch (const ErrorUsuario& e) {
            // Only ErrorUsuario is rewrapped, with the table's display name and the original text;
            // any other exception passes through unchanged.
            throw ErrorUsuario(
                QStringLiteral("No se pudo descargar la información de (%1); no se descargó nada.").arg(t.nombre),
                e.texto());
        }
        // When unloading every table, tables with nothing deleted are left out. A single requested
        // table is always reported, even with 0 rows.
        if (filas > 0 || !s.tabla.isEmpty())
            hechas.push_back({t.nombre, filas});
    }
    tx.Commit();
    return hechas;
}

QString AvisoDescargue(
    const QVariant& version, const QString& operador, const QString& localidad, const QString& tabla, bool realmente)
{
    // Lines are joined with '\n'. For example, an empty tabla and realmente false give the "Para
    // todas..." line and end with "Desea Realizar el Descargue.?".
    QStringList lineas{QStringLiteral("Sí Descarga la información correspondiente a:"),
        QStringLiteral("Versión   : ") + valores::ComoTexto(version), QStringLiteral("Operador  : ") + operador,
        QStringLiteral("Localidad : ") + localidad};
    lineas << (tabla.isEmpty() ? QStringLiteral("Para todas las Tablas Importadas ")
                               : QStringLiteral("Tabla     : ") + tabla);
    lineas << QStringLiteral("Se invalidaran los calculos de los escenarios relacionado con esta Versión,Operador y "
                             "Localidad.");
    lineas << (realmente ? QStringLiteral("Realmente Desea Realizar el Descargue.?")
                         : QStringLiteral("Desea Realizar el Descargue.?"));
    return lineas.join(u'\n');
}

std::vector<FilaResumenPE> ResumenPlantaExterna(Conexion& con, const QVariant& version)
{
    std::vector<FilaResumenPE> filas;
    // A null version returns an empty list without querying.
    if (version.isNull())
        return filas;
    const std::pair<const char*, const char*> redes[] = {{"BuclesPrim", "P"}, {"BuclesDir", "D"}, {"BuclesSec", "S"}};
    for (const auto& [tabla, red] : redes) {
        // The distance grows with the loop value for a positive resistivity and shrinks for a
        // negative one, so the largest distance comes from the largest or the smallest value.
        Consulta q(con);
        // The INNER JOIN drops loops whose gauge has no Resistividades row. COUNT counts only
        // non-null resistivities, and MAX picks the largest when a gauge has several.
        q.Add(
            QStringLiteral("SELECT b.IdOperador, b.IdLocalidad, b.IdVersion, b.Calibre, MAX(b.ValorBucle) AS MaxBucle,"
                           " MIN(b.ValorBucle) AS MinBucle, MAX(b.Distancia) AS MaxDistanciaReportada,"
                           " MAX(r.Resistividad) AS Resistividad, COUNT(r.Resistividad) AS ConResistividad"));
        q.Add(QStringLiteral("FROM %1 b INNER JOIN Resistividades r ON r.calibre = b.Calibre")
                  .arg(Identificador(QString::fromLatin1(tabla))));
        q.Add(QStringLiteral("WHERE b.IdVersion = :v AND COALESCE(b.Loaded, 0) = 0"));
        q.Add(QStringLiteral("GROUP BY b.IdOperador, b.IdLocalidad, b.IdVersion, b.Calibre"));
        q.Bind(QStringLiteral("v"), version.toInt());
        q.Open();
        while (q.Next()) {
            FilaResumenPE f;
            f.IdOperador = q.Value(0).toInt();
            f.IdLocalidad = q.Value(1).toString();
            f.IdVersion = q.Value(2).toInt();
            f.TipoRed = QString::fromLatin1(red);
            f.Calibre = q.Value(3);
            f.MaxBucle = q.Value(4);
            f.MaxDistanciaReportada = q.Value(6);
            const QVariant maximo = q.Value(4);
            const QVariant minimo = q.Value(5);
            // A null resistivity becomes 0 so the check below rejects it.
            const double resistividad = q.Value(7).isNull() ? 0 : q.Value(7).toDouble();
            // When every ValorBucle in the group is null, MaxDistCalculada stays a null QVariant
            // and no resistivity check is made.
            if (!maximo.isNull()) {
                if (q.Value(8).toInt() == 0 || resistividad == 0)
                    throw ErrorUsuario(QStringLiteral("La resistividad del calibre %1 es cero o no tiene valor: no se "
                                                      "puede calcular la distancia del Resumen PE.")
                                           .arg(valores::ComoTexto(f.Calibre)));
                // Example: loop 300, resistivity 55 gives 1000*300/55 = 5454.545, plus 0.49 =
                // 5455.035, which rounds to 5455.
                const auto distancia
                    = [resistividad](double bucle) { return RoundHalfEven(1000.0 * bucle / resistividad + 0.49); };
                // Both ends are computed because a negative resistivity turns the smallest loop
                // value into the largest distance.
                f.MaxDistCalculada = std::max(distancia(maximo.toDouble()), distancia(minimo.toDouble()));
            }
            filas.push_back(std::move(f));
        }
    }
    // Tuples compare field by field. TipoRed compares as text, so the network order is "D", "P",
    // "S", and a null Calibre compares as 0.
    std::sort(filas.begin(), filas.end(), [](const FilaResumenPE& a, const FilaResumenPE& b) {
        const auto clave = [](const FilaResumenPE& f) {
            return std::make_tuple(f.IdOperador, f.IdLocalidad, f.IdVersion, f.TipoRed, f.Calibre.toDouble());
        };
        return clave(a) < clave(b);
    });
    return filas;
}

} // namespace peln
