#pragma once
// What the versions window does with a version's imported data, without widgets: the
// overview of the operator and locality pairs per imported table, the unloads of those
// rows (one transaction each), the texts of the unload warnings and the outside-plant
// summary of the version's loops.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace peln {

class Conexion;
class DataSet;

// An imported table as the overview lists it, in the overview's order.
struct TablaImportadaVersion {
    QString tabla; // the imported table
    QString nombre; // "NombreTabla"
    QString formato; // "Tabla", the format code
};
const std::vector<TablaImportadaVersion>& TablasImportadasVersion();

// The overview statement: IdOperador, Localidad, Nombre, NombreCiudad, Tabla, NombreTabla and
// Orden (the table's place in the list), one row per accepted operator and locality pair of
// each imported table, with the version bound as :v1 ... :v16. Pairs whose operator or
// locality has no name row are listed with empty names, so they can still be unloaded.
QString SentenciaDatosImportados();
// Reopens `ds` with that statement for the version.
void AbrirDatosImportados(DataSet& ds, int version);

// Which rows an unload deletes: the version and operator, in one locality or in all (null),
// from one table or from every imported table (empty).
struct SeleccionDescargue {
    int version = 0;
    int operador = 0;
    QVariant localidad;
    QString tabla;
    QString usuario; // the logged-on user, named to a session refused meanwhile
};

struct TablaDescargada {
    QString tabla;
    int filas = 0;
};

// Deletes the accepted rows of the selection, all tables in one transaction; a failure rolls
// everything back and is raised naming the table. The rows a running import has not yet
// accepted are the import's and stay. Returns, in the list's order, each table touched and
// the rows deleted from it (the one table asked for is listed even when nothing was deleted).
// Refused, naming it, beside an import into the version or a module load from it.
std::vector<TablaDescargada> DescargarImportados(Conexion& con, const SeleccionDescargue& s);

// The warning asked before an unload: the version, operator and locality, then the table or
// "Para todas las Tablas Importadas " (empty `tabla`), the calculations line and the question
// ("Realmente ..." on the second asking).
QString AvisoDescargue(
    const QVariant& version, const QString& operador, const QString& localidad, const QString& tabla, bool realmente);

// One line of the outside-plant summary of a version.
struct FilaResumenPE {
    int IdOperador = 0;
    QString IdLocalidad;
    int IdVersion = 0;
    QString TipoRed; // "P", "D", "S"
    QVariant Calibre;
    QVariant MaxBucle;
    QVariant MaxDistCalculada; // whole metres: 1000 * loop / resistivity + 0.49, half to even
    QVariant MaxDistanciaReportada;
};
// Per operator, locality, gauge and network of the version's accepted primary, direct and
// secondary loops whose gauge has a resistivity; ordered by operator, locality, version,
// network letter and gauge. A gauge whose resistivity is zero or empty stops it with a message.
std::vector<FilaResumenPE> ResumenPlantaExterna(Conexion& con, const QVariant& version);

} // namespace peln
