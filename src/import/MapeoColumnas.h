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
// Pairs each mappable column with the file column of the same name (case, blanks and
// underscores ignored).
Mapeo MapeoAutomatico(const QString& tabla, const QStringList& columnasArchivo);
// Keeps the pairs in the table's column order.
void OrdenarMapeo(Mapeo& mapeo);

// Writes the mapping to a file (JSON). Throws ErrorUsuario.
void GuardarMapeo(const Mapeo& mapeo, const QString& archivo);
// Reads a mapping saved for this table. Pairs whose file column is not in
// `columnasArchivo` are left out and listed in `omitidas`. Throws ErrorUsuario
// for a file that is not a mapping, or one made for another table.
Mapeo CargarMapeo(
    const QString& archivo, const QString& tabla, const QStringList& columnasArchivo, QStringList* omitidas = nullptr);

} // namespace peln::importar
