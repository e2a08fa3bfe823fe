#pragma once
// Modulo: the logged-on user and that user's preferences row, the general-purpose
// queries, the security-template data set, the data sources windows bind to, and
// the shared operations (reopen the scenarios or the parameters, drop a work
// table, the deletion checks). Questions and notices go through Interaccion, so
// the module runs without windows.

#include "DataSet.h"
#include "DataSource.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

namespace peln {

class Interaccion;
class TDBdata;
class TMainData;

class TModulo : public QObject {
    Q_OBJECT
public:
    TModulo(TDBdata& dbdata, TMainData& mainData, Interaccion& interaccion, QObject* parent = nullptr);
    ~TModulo() override;

    // Logon name of the current user; empty until somebody logs on.
    QString UsuarioActual;

    DataSet Query; // general-purpose: ClearSQL, AddSQL, SetParam, then ExecSQL or Open
    DataSet query02, query03; // two more, used the same way
    DataSet Ds; // the statement the spreadsheet export runs
    DataSet QryPreferencias; // the current user's preferences row (:idUsuario)
    DataSet qryPerfil; // the security template (Perfiles; the template lives in row id 1)

    // Opens the current user's preferences row, inserting one when it is missing
    // (LoadProyecto and LoadEscenario -1, no default version).
    void AbrirPreferencias();
    // IdVersion of the preferences row: the version imports go into; null when none is chosen.
    QVariant VersionPorDefecto() const;

    // "LoadProyecto"/"LoadEscenario": that column of the preferences (-1 when null).
    // Any other name (e.g. "NewProyecto", "delOperador"): 1 when the switch is not 1;
    // otherwise asks "Desea insertar/eliminar un registro?" and gives 1 for Yes, 0 for No. The
    // question names the record when `registro` is given, on a line of its own.
    int ConfirmarAccion(const QString& nombre, const QString& registro = QString());

    // Rows of a table; 0 when the table does not exist. Other errors reach the caller.
    int ContarRegistros(const QString& tabla);

    // Reopens the scenarios of the current project (and the look-up cursor over them).
    void LoadEscenarios();
    // Reopens MainData.Parametros for the current scenario; with no current scenario, or
    // one whose version, project or scenario is null, it opens with no row.
    void AbrirParametrosEscenario();
    void AbrirParametrosReporte();

    // Drops one of the program's work tables, when it exists. Names outside that list are refused.
    void EliminarTabla(const QString& tabla);
    static const QStringList& TablasDeTrabajo();

    // True when deleting the record of the entity (upper-case name) with that key must be
    // refused; the user has been told why.
    bool ValidarBorrado(const QString& entidad, const QVariant& valor);
    bool ValidarBorrarProyecto(const QVariant& valor);
    bool ValidarBorrarOperador(const QVariant& valor);
    bool ValidarRegistrosRelacionados(const QVariant& valor, const QString& tabla, const QString& campo);

    // Properties read by the spreadsheet export template.
    QString DSName() const { return QStringLiteral("Herramienta Computacional TOVAX"); }
    double CurrentDate() const; // days since 30/12/1899, with the time as the fraction
    QString CurrentSQL() const; // Ds's statement on one line: characters below 32 become blanks

    // Data sources windows bind to, by name ("DSEscenarios"); null when none is registered.
    DataSource* DS(const QString& nombre) const;
    // Registers the data source of a data set that a window declares; auto-edit as the
    // program's list says for that name.
    DataSource* RegistrarDS(const QString& nombre, DataSet* ds);

    Interaccion& interaccion() { return m_interaccion; }
    TDBdata& dbdata() { return m_dbdata; }
    TMainData& mainData() { return m_mainData; }

private:
    void registrarFuentes();
    // Rows of `tabla` whose `campo` holds the key.
    bool hayRelacionados(const QVariant& valor, const QString& tabla, const QString& campo);
    // Deleting a version, inside its transaction: refused beside an import into it or a load from it,
    // or when rows that name it came meanwhile.
    void borrarVersion(DataSet& ds);

    TDBdata& m_dbdata;
    TMainData& m_mainData;
    Interaccion& m_interaccion;
    QHash<QString, DataSource*> m_fuentes; // lower-case name
};

} // namespace peln
