#pragma once
// The list reports of the shared data module, declared as data: name, title,
// data set, default export file, heading, footer, columns and the statement of
// their data set (values bound, explicit order). One layout for all: A4
// portrait, a page header with the model line, the heading, the date and the
// column titles, and a footer with "Pagina x de y".

#include "libro/ExportarConsulta.h"
#include "reports/motor/Definicion.h"
#include "reports/motor/Documento.h"
#include "reports/motor/Filas.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace peln {

class Conexion;
class DataSet;
class TDBdata;
class TModulo;

// A field of the data set's current row; null when it is closed, empty or lacks the field.
QVariant ValorActual(const DataSet& ds, const QString& campo);

// The key a report of the current scenario reads.
struct ClaveEscenarioInforme {
    int IdVersion = 0;
    int IdProyecto = 0;
    int IdEscenario = 0;
};
// The current scenario of the data modules (the scenarios data set opened when closed);
// ErrorUsuario "Debe Tener al menos un Escenario, para realizar esta operación." without one.
ClaveEscenarioInforme ClaveEscenarioActual(TModulo& modulo);

// Which current state the data set's parameters come from.
enum class ParametrosLista {
    Ninguno,
    Usuario, // :IdUsuario, the logged-on user
    Proyecto, // :idproyecto, the current project
    Escenario // :idVersion, :IdProyecto, :IdEscenario of the current scenario
};

struct ColumnaLista {
    QString titulo; // "\n" splits it on two lines
    QString campo;
    double ancho; // millimetres
    QString formato;
    informe::Alineacion alineacion = informe::Alineacion::Izquierda;
};

struct ReporteLista {
    QString nombre; // "prVersiones"
    QString titulo; // "Reporte de Versiones"
    QString dataSet; // "qryVersiones"
    QString archivo; // default export file as declared: "\Escenarios", "\"
    QString encabezado; // heading under the model line
    QString pie; // footer text
    ParametrosLista parametros = ParametrosLista::Ninguno;
    // The data set's statement; empty when the report reads a data set of DBdata.
    QString sentencia;
    std::vector<ColumnaLista> columnas;
};

const std::vector<ReporteLista>& ReportesLista();
// By name, without regard to case; null when there is none.
const ReporteLista* BuscarReporteLista(const QString& nombre);

// The export file name under the user's documents folder: the declared name without
// its leading "\"; empty when the declaration names only the folder.
QString ArchivoExportacionLista(const QString& declarado);

// The report's layout; ErrorUsuario for an unknown name.
informe::DefinicionReporte DefinicionReporteLista(const QString& nombre);

// The values of the data set's parameters from the current user, project and scenario
// (null where there is none, which selects no row).
ParametrosConsulta ParametrosReporteLista(const ReporteLista& r, TDBdata& dbdata, const QString& usuario);

// Prepares the report over rows the caller read.
informe::Documento PrepararReporteLista(
    const QString& nombre, informe::FuenteFilas& filas, const Regional& regional = Regional::Actual());
// Prepares the report over its own statement with those parameter values.
informe::Documento PrepararReporteLista(const QString& nombre, Conexion& con, const ParametrosConsulta& parametros,
    const Regional& regional = Regional::Actual());

// "Inventario Planta Externa": reopens DBdata.qryInventarioPE for the current scenario
// (no row when there is none) and prepares prInventarioPE over it.
informe::Documento PrepararInventarioPE(TDBdata& dbdata, const Regional& regional = Regional::Actual());

} // namespace peln
