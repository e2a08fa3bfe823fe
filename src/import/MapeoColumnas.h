#pragma once
// Which file column fills which column of the imported table. The wizard maps
// by name where the names match and lets the user change it; a mapping can be
// saved to a file and loaded in a later run. Nothing is stored with the program.

#include <QString>
#include <QStringList>
#include <vector>

namespace peln::importar {

struct ParMapeo {
    QString columna; // the imported table's column, as declared
    QString archivo; // the file's column name

    bool operator==(const ParMapeo&) const = default;
};

struct Mapeo {
    QString tabla;
    std::vector<ParMapeo> pares; // in the table's column order

    bool operator==(const Mapeo&) const = default;
};

// Columns of the table the user may fill: all but IdVersion and Loaded, which the
// import stamps itself.
QStringList ColumnasMapeables(const QString& tabla);
// A column name as the mapping by name compares it: its letters and digits, upper-cased.
QString ClaveColumna(const QString& nombre);
// A table column that several file columns of the same name would fill.
struct ColumnaRepetida {
    QString columna; // the table's column
    QStringList archivo; // the file's columns named alike
};
// The table's columns named by a group of alike file columns (FuenteFilas::repetidas()).
std::vector<ColumnaRepetida> ColumnasRepetidas(const QString& tabla, const std::vector<QStringList>& repetidas);
// Pairs each mappable column with the file column of the same name (case, blanks and
// underscores ignored). A column the file names more than once (`repetidas`) is left
// for the user to choose.
Mapeo MapeoAutomatico(
    const QString& tabla, const QStringList& columnasArchivo, const std::vector<QStringList>& repetidas = {});
// Keeps the pairs in the table's column order.
void OrdenarMapeo(Mapeo& mapeo);
// The table's columns the mapping fills, in its order.
QStringList ColumnasMapeadas(const Mapeo& mapeo);

// Writes the mapping to a file (JSON). Throws ErrorUsuario.
void GuardarMapeo(const Mapeo& mapeo, const QString& archivo);
// Reads a mapping saved for this table. Pairs whose file column is not in
// `columnasArchivo` are left out and listed in `omitidas`. Throws ErrorUsuario
// for a file that is not a mapping, or one made for another table.
Mapeo CargarMapeo(
    const QString& archivo, const QString& tabla, const QStringList& columnasArchivo, QStringList* omitidas = nullptr);

} // namespace peln::importar
