/*
 * Builds, orders, saves and loads the pairing of a file's columns with an import table's columns.
 * A table column and a file column match when their keys from ClaveColumna are equal.
 * MapeoAutomatico and CargarMapeo both start from the table's mappable columns, and CargarMapeo
 * puts its result into table order with OrdenarMapeo. GuardarMapeo writes a mapping as a JSON
 * document with a format number and the table's name, and CargarMapeo checks both before it reads
 * any pairs.
 */
#include "MapeoColumnas.h"

#include "data/Error.h"
#include "data/MotivosSistema.h"
#include "data/schema/Esquema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace peln::importar {

// Keeps only letters and digits and upper-cases them, so "cod_central " and "CodCentral" both give
// "CODCENTRAL". A name with no letters or digits gives an empty key, so all such names match one
// another.
QString ClaveColumna(const QString& nombre)
{
    QString k;
    for (const QChar c : nombre)
        if (c.isLetterOrNumber())
            k += c.toUpper();
    return k;
}

namespace {

// Throws ErrorUsuario instead of returning null, so its callers can use the table without
// checking.
const Tabla& TablaDeclarada(const QString& tabla)
{
    const Tabla* t = Esquema::Buscar(tabla);
    if (!t)
        throw ErrorUsuario(QStringLiteral("La tabla %1 no es una tabla de importación.").arg(tabla));
    return *t;
}

} // namespace

// Keeps the table's declared column order, and IdVersion and Loaded are left out whatever their
// case.
QStringList ColumnasMapeables(const QString& tabla)
{
    QStringList c;
    for (const Columna& col : TablaDeclarada(tabla).columnas)
        if (col.nombre.compare(QLatin1String("IdVersion"), Qt::CaseInsensitive) != 0
            && col.nombre.compare(QLatin1String("Loaded"), Qt::CaseInsensitive) != 0)
            c << col.nombre;
    return c;
}

// The outer loop runs over the table's columns, so the result is in table order. Each group is
// matched by its first name only, and empty groups are skipped. If two groups share a key, the
// same column appears once for each group.
std::vector<ColumnaRepetida> ColumnasRepetidas(const QString& tabla, const std::vector<QStringList>& repetidas)
{
    std::vector<ColumnaRepetida> r;
    for (const QString& col : ColumnasMapeables(tabla))
        for (const QStringList& grupo : repetidas)
            if (!grupo.isEmpty() && ClaveColumna(grupo.front()) == ClaveColumna(col))
                r.push_back({col, grupo});
    return r;
}

Mapeo MapeoAutomatico(
    const QString& tabla, const QStringList& columnasArchivo, const std::vector<QStringList>& repetidas)
{
    Mapeo m{tabla, {}};
    const std::vector<ColumnaRepetida> dudosas = ColumnasRepetidas(tabla, repetidas);
    for (const QString& col : ColumnasMapeables(tabla)) {
        // A column in the ColumnasRepetidas result gets no pair at all, so the user must choose
        // it.
        if (std::any_of(dudosas.begin(), dudosas.end(), [&](const ColumnaRepetida& d) { return d.columna == col; }))
            continue;
        // The first file column in columnasArchivo order whose key matches wins. Because the outer
        // loop follows the table, the result needs no sorting.
        for (const QString& a : columnasArchivo)
            if (ClaveColumna(a) == ClaveColumna(col)) {
                m.pares.push_back({col, a});
                break;
            }
    }
    return m;
}

// Pairs are ordered by their column's position in ColumnasMapeables. indexOf compares
// case-sensitively, so a name that is not spelled exactly as declared gets -1 and sorts first.
// Pairs with equal positions keep their order because the sort is stable.
void OrdenarMapeo(Mapeo& mapeo)
{
    const QStringList orden = ColumnasMapeables(mapeo.tabla);
    std::stable_sort(mapeo.pares.begin(), mapeo.pares.end(),
        [&](const ParMapeo& a, const ParMapeo& b) { return orden.indexOf(a.columna) < orden.indexOf(b.columna); });
}

QStringList ColumnasMapeadas(const Mapeo& mapeo)
{
    QStringList r;
    // Follows the order of pares, and repeated columns are kept.
    for (const ParMapeo& p : mapeo.pares)
        r << p.columna;
    return r;
}

void GuardarMapeo(const Mapeo& mapeo, const QString& archivo)
{
    QJsonArray pares;
    for (const ParMapeo& p : mapeo.pares)
        pares.append(QJsonObject{{QStringLiteral("columna"), p.columna}, {QStringLiteral("archivo"), p.archivo}});
    // The "mapeo" value 1 is the format mark that CargarMapeo requires. The table name is
    // upper-cased, and CargarMapeo compares it without case.
    const QJsonObject raiz{{QStringLiteral("mapeo"), 1}, {QStringLiteral("tabla"), mapeo.tabla.toUpper()},
        {QStringLiteral("columnas"), pares}};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(raiz).toJson()) < 0 || !f.commit())
        throw ErrorUsuario(
            QStringLiteral("No se pudo guardar el mapeo en \"%1\": %2.").arg(archivo, MotivoArchivo(f, true)));
}

Mapeo CargarMapeo(
    const QString& archivo, const QString& tabla, const QStringList& columnasArchivo, QStringList* omitidas)
{
    // Always throws, so no code after a failed check runs.
    const auto fallar = [&](const QString& motivo) {
        throw ErrorUsuario(QStringLiteral("No se pudo cargar el mapeo de \"%1\": %2.").arg(archivo, motivo));
    };
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        fallar(MotivoArchivo(f));
    // The size is checked before readAll, so a file over 1 MiB is never read into memory.
    if (f.size() > (1 << 20))
        fallar(QStringLiteral("el archivo es demasiado grande para ser un mapeo"));
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &e);
    const QJsonObject raiz = doc.object();
    // A parse error leaves doc empty and raiz an empty object. A missing "mapeo" key reads as 0,
    // so it fails the same check.
    if (e.error != QJsonParseError::NoError || !doc.isObject() || raiz.value(QStringLiteral("mapeo")).toInt() != 1)
        fallar(QStringLiteral("no es un archivo de mapeo"));
    // A missing "tabla" reads as an empty string, which fails the check unless tabla is empty too.
    const QString suya = raiz.value(QStringLiteral("tabla")).toString();
    if (suya.compare(tabla, Qt::CaseInsensitive) != 0)
        fallar(QStringLiteral("es de la tabla %1, no de %2").arg(suya, tabla.toUpper()));
    const QStringList mapeables = ColumnasMapeables(tabla);
    Mapeo m{tabla, {}};
    for (const QJsonValue v : raiz.value(QStringLiteral("columnas")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString col = o.value(QStringLiteral("columna")).toString();
        const QString arch = o.value(QStringLiteral("archivo")).toString();
        const auto enTabla = std::find_if(mapeables.begin(), mapeables.end(),
            [&](const QString& c) { return c.compare(col, Qt::CaseInsensitive) == 0; });
        // The table column is matched without case, but the file column must be in columnasArchivo
        // exactly. Rejected pairs are appended to omitidas, which is not cleared first. An entry
        // that is not an object shows up there as " = ".
        if (enTabla == mapeables.end() || !columnasArchivo.contains(arch)) {
            if (omitidas)
                *omitidas << QStringLiteral("%1 = %2").arg(col, arch);
            continue;
        }
        // The first pair for a table column wins, and later ones are dropped without being listed
        // in omitidas.
        if (std::any_of(m.pares.begin(), m.pares.end(), [&](const ParMapeo& p) { return p.columna == *enTabla; }))
            continue;
        // The declared spelling is stored, so OrdenarMapeo's exact-case lookup finds every pair.
        m.pares.push_back({*enTabla, arch});
    }
    OrdenarMapeo(m);
    return m;
}

} // namespace peln::importar
