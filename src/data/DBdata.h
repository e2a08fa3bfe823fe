#pragma once
// DBdata: the one connection, the data sets of the current project and scenario,
// the catalogue, staging and log data sets the shell and the model share, and the
// data rules that fire when their rows are inserted, posted or deleted.
//
// Connection: TDBdata does not own it. The application owns the one Conexion
// (created before the data modules, opened by the connection dialog, closed at
// exit) and hands it to every data module by reference; tests hand in theirs.

#include "DataSet.h"
#include "DataSource.h"

#include <QObject>
#include <memory>
#include <vector>

namespace peln {

class Conexion;
class TModulo;

class TDBdata : public QObject {
    Q_OBJECT
public:
    explicit TDBdata(Conexion& con, QObject* parent = nullptr);
    ~TDBdata() override;

    // The rules read the current user and the preferences row from Modulo, created
    // after this module; TModulo's constructor calls this.
    void SetModulo(TModulo* modulo) { m_modulo = modulo; }

    Conexion& Connection;

    // Projects of one user (:IdUsuario) and scenarios of one project (:idproyecto):
    // their current rows are the current project and the current scenario.
    DataSet qryProyectos;
    DataSet qryEscenarios;
    DataSet qryEscenariosLookUp; // a second cursor over the same scenarios, for look-up lists
    DataSet qryEscenarioModulos; // :IdEscenario, :Idproyecto
    DataSet qryVersiones;
    DataSet qryTipoOrigen;
    DataSet qryOperadores;
    DataSet qryLocalidades;
    DataSet qryInventarioPE; // :idVersion, :IdProyecto, :IdEscenario
    DataSet Query; // general-purpose, as Modulo.Query

    DataSource DSProyectos;
    DataSource DSEscenarios;
    DataSource DSQuery; // bound to nothing

    // Staging data sets of imported operator data and their logs.
    DataSet qryBuclesPrimTmp, qryBuclesDirTmp, qryBuclesSecTmp, qryCXh1Tmp, qryTXh1Tmp, qryTXh2Tmp, qryTrH1Tmp,
        qryTrH2Tmp, qryGh1Tmp, qryGH2Tmp, qryGH3Tmp, qryInh1Tmp, qryInH2tmp, qryInh3Tmp, qryPeH4tmp, qryPeH5tmp,
        qryAOMIXTmp, qryTraficoTmp;
    DataSet qryBuclesPrimTmpLog, qryBuclesDirTmpLog, qryBuclesSecTmpLog, qryCXh1TmpLog, qryTXh1TmpLog, qryTXh2TmpLog,
        qryTrh1TmpLog, qryTrh2TmpLog, qryGh1TmpLog, qryGH2TmpLog, qryGH3TmpLog, qryInh1TmpLog, qryInH2tmpLog,
        qryInh3TmpLog, qryPeH4tmpLog, qryPeH5tmpLog, qryAOMIXTmpLog, qryTraficoTmpLog;

    // The staging data set over an imported table, and its log (case-insensitive
    // table name, e.g. "TrH1"); null when the table has none.
    DataSet* Staging(const QString& tabla);
    DataSet* StagingLog(const QString& tabla);

    // Inserts into Bucles the secondary loops (TipoRed "S", origin element type "A")
    // of one version, operator and locality from the accepted BuclesSec rows,
    // skipping rows without a central code. Returns the rows inserted.
    int qryInsertBuclesSec(int IdVersion, int IdOperador, const QString& IdLocalidad);

    // Data rules (bound to the data sets' hooks; public for the windows that call them).
    void qryProyectosNewRecord(DataSet& ds);
    void qryEscenariosNewRecord(DataSet& ds);
    // Inside the post's transaction: a new scenario gets one EscenarioModulos row per module.
    void qryEscenariosAntesDeGrabar(DataSet& ds);
    void qryEscenariosGrabar(DataSet& ds);
    // Inside the delete's transaction: every row keyed by the scenario goes with it.
    void qryEscenariosBorrar(DataSet& ds);

private:
    struct Staging_ {
        DataSet* ds;
        DataSet* log;
        QString tabla;
    };
    void prepararStaging();
    QVariant versionPorDefecto() const;

    TModulo* m_modulo = nullptr;
    std::vector<Staging_> m_staging;
};

// Upper-cases the letters a to z of a central code and nothing else; null stays null.
QVariant CodigoEnMayusculas(const QVariant& codigo);

} // namespace peln
