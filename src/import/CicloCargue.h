#pragma once
// The life cycle of a load, the same for every format button: the version and
// adjoining-locality questions, clearing what an unfinished load left, the
// wizard run, the format's validations, the accept-or-discard questions, and
// accepting (identifiers, Loaded = 0) or discarding the load, each in one
// transaction. Only the running load is touched: its version, Loaded = 1, and
// rows without a version.

#include "import/ReglasImportacion.h"
#include "libro/ExportarConsulta.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace peln {

class Conexion;
class Interaccion;

namespace importar {

// One format button of the import window.
struct FormatoImportacion {
    QString boton; // object name
    QString titulo; // caption
    QString pista; // hint: the format code
    QString tabla; // TablaActual, as the button sets it
};
// The fifteen formats, in the order of the window's buttons.
const std::vector<FormatoImportacion>& FormatosImportacion();

// What the load reads from the user's preferences row.
struct PreferenciasCargue {
    QVariant idVersion; // null: no default version
    QVariant localidadesAdjuntas;
};

// A spreadsheet the load offers: the data set's name, its statement (built here,
// values bound) and the title of the save dialog.
struct ExportacionCargue {
    QString tabla;
    QString sql;
    ParametrosConsulta parametros;
    QString titulo;
};

// What the wizard did: whether it imported (Importado), and how many rows it stored
// with a warning.
struct ResultadoAsistente {
    ResultadoAsistente(bool importado = false, qint64 advertencias = 0)
        : importado(importado)
        , advertencias(advertencias)
    {
    }
    bool importado;
    qint64 advertencias;
};

// How a load ended: accepted or not, the rows stored (or discarded), refused into the
// log, and stored with a warning.
struct ResumenCargue {
    QString nombre;
    bool aceptado = false;
    qint64 filas = 0;
    qint64 rechazadas = 0;
    qint64 advertencias = 0;
    // The line the window shows at the end of the load.
    QString texto() const;
};

class CicloCargue {
public:
    CicloCargue(Conexion& con, Interaccion& interaccion);

    // What the window supplies; any may be empty.
    std::function<void(const ExportacionCargue&)> Exportar; // ExportarExcel
    std::function<void(bool)> MostrarLog; // binds (true) or unbinds the log grid
    std::function<void()> Repintar;
    std::function<void(bool)> Espera; // the SQL-wait cursor on, then off
    std::function<void(const ResumenCargue&)> Terminado; // the load has been accepted or discarded
    Avance avance; // status panel and progress bar
    QString usuario; // the logged-on user: named to another user refused while this load holds its locks

    // The whole button: steps 1 to 11. `asistente` runs the wizard for the load and
    // returns true when it has imported (Importado). Errors reach the caller as
    // ErrorUsuario after their transaction has been rolled back.
    void Ejecutar(const FormatoImportacion& formato, const PreferenciasCargue& preferencias,
        const std::function<ResultadoAsistente(const ContextoCargue&)>& asistente);

    // Where the import's version is set: the status bar shows the current scenario's.
    static QString MensajeVersionPreferencias();
    // Preconditions and confirmations; `tabla` comes back upper-cased.
    bool ShowVersion(QString& tabla, const PreferenciasCargue& preferencias);
    // Removes what an unfinished load of the table left in that version (Loaded 1 or
    // null), rows without a version or of version -1, and the version's log rows.
    void Limpiar(const QString& tabla, int idVersion);
    // Accepted rows (Loaded = 0) the version holds in the table.
    qint64 FilasAceptadas(const QString& tabla, int idVersion);
    // The question before loading into a version that already holds accepted rows of the format.
    static QString PreguntaFilasAceptadas(const QString& tabla, int idVersion, qint64 filas);
    // Rows of the load's log.
    qint64 FilasLog(const QString& tabla, int idVersion);
    // Rows of the running load in its table.
    qint64 FilasCargue(const ContextoCargue& contexto);
    // The accept-or-discard questions, the end of the load told (Terminado) and the log
    // export. `nombre` is the name the titles carry; the statements run on contexto.tabla.
    // `advertencias`: the rows the wizard stored with a warning.
    void EndLoad(const QString& nombre, const ContextoCargue& contexto, qint64 advertencias = 0);
    // Identifiers and Loaded = 0 for the running load, in one transaction; then the
    // offer to save the rows of this load (not the version's earlier ones).
    void FinalizarCargue(const QString& nombre, const ContextoCargue& contexto);
    // Deletes the running load, in one transaction; the log stays.
    void DescartarCargue(const QString& tabla, int idVersion);
    // A load stopped before its end by another session's write (`que`: "aceptar", "descartar"): what stays.
    static QString MensajeCarguePendiente(const QString& nombre, int idVersion, qint64 filas, const QString& que);

    // The warning before the formats that need the switching format first ("" for the others).
    static QString AvisoFormato(const QString& tablaMayusculas);

private:
    void estado(const QString& texto);

    Conexion& m_con;
    Interaccion& m_interaccion;
};

} // namespace importar
} // namespace peln
