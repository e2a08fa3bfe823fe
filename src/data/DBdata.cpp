/*
 * Sets up the data module's data sets and the rules that run when their rows are inserted, posted
 * or deleted. The constructor gives each catalogue and current-project data set its ordered
 * statement, its look-up fields and its hooks. prepararStaging then walks kReglas to name each
 * staging and log data set, give it a statement and install the before-post rule that its entry
 * asks for. The scenario hooks refuse to post a scenario that another session holds, add module
 * rows to a new scenario, and delete the rows keyed by a deleted one. Both the insert and the
 * delete also clear distributions stored under the key.
 */
#include "DBdata.h"

#include "BloqueosOperacion.h"
#include "Conexion.h"
#include "Consulta.h"
#include "Error.h"
#include "Modulo.h"
#include "schema/Esquema.h"

#include <QDateTime>

namespace peln {

namespace {

// One staging data set: its imported table, its log, and what its before-post rule does.
struct ReglaStaging {
    // Pointer to the staging data set member, applied to this with ->* in prepararStaging.
    DataSet TDBdata::*ds;
    // Pointer to the matching log data set member.
    DataSet TDBdata::*log;
    // Table name as written here. It also builds both object names and is the name that Staging
    // and StagingLog match.
    const char* tabla;
    bool version; // IdVersion := the default version of the preferences
    // Up to two field names; unused slots are null and are skipped by the rule.
    const char* mayusculas[2]; // central codes upper-cased
    bool redPrimaria; // TipoRed := "P"
};

// One entry per staging data set, 18 in all. Only BuclesPrim forces TipoRed, and the four entries
// from PEH4 to TraficoTmp set no flag, so they get no before-post rule.
const ReglaStaging kReglas[] = {
    {&TDBdata::qryBuclesPrimTmp, &TDBdata::qryBuclesPrimTmpLog, "BuclesPrim", true, {}, true},
    {&TDBdata::qryBuclesDirTmp, &TDBdata::qryBuclesDirTmpLog, "BuclesDir", true, {}, false},
    {&TDBdata::qryBuclesSecTmp, &TDBdata::qryBuclesSecTmpLog, "BuclesSec", true, {}, false},
    {&TDBdata::qryCXh1Tmp, &TDBdata::qryCXh1TmpLog, "CXH1", true, {"IdCentral"}, false},
    {&TDBdata::qryTXh1Tmp, &TDBdata::qryTXh1TmpLog, "TXH1", true, {"IdCentral", "IdCentralSuperior"}, false},
    {&TDBdata::qryTXh2Tmp, &TDBdata::qryTXh2TmpLog, "TXH2", true, {}, false},
    {&TDBdata::qryTrH1Tmp, &TDBdata::qryTrh1TmpLog, "TRH1", true, {"IdCentralOrigen", "IdCentralDestino"}, false},
    {&TDBdata::qryTrH2Tmp, &TDBdata::qryTrh2TmpLog, "TRH2", true, {"IdCentralOrigen", "IdCentralDestino"}, false},
    {&TDBdata::qryGh1Tmp, &TDBdata::qryGh1TmpLog, "GH1", true, {}, false},
    {&TDBdata::qryGH2Tmp, &TDBdata::qryGH2TmpLog, "GH2", true, {}, false},
    {&TDBdata::qryGH3Tmp, &TDBdata::qryGH3TmpLog, "GH3", true, {}, false},
    {&TDBdata::qryInh1Tmp, &TDBdata::qryInh1TmpLog, "InH1", true, {}, false},
    {&TDBdata::qryInH2tmp, &TDBdata::qryInH2tmpLog, "InH2", true, {}, false},
    {&TDBdata::qryInh3Tmp, &TDBdata::qryInh3TmpLog, "Inh3Tmp", true, {}, false},
    {&TDBdata::qryPeH4tmp, &TDBdata::qryPeH4tmpLog, "PEH4", false, {}, false},
    {&TDBdata::qryPeH5tmp, &TDBdata::qryPeH5tmpLog, "PEH5", false, {}, false},
    {&TDBdata::qryAOMIXTmp, &TDBdata::qryAOMIXTmpLog, "AOMIX", false, {}, false},
    {&TDBdata::qryTraficoTmp, &TDBdata::qryTraficoTmpLog, "TraficoTmp", false, {}, false},
};

QString nombreLog(const QString& tabla)
{
    // "TRH1" gives "TRH1TmpLog". A name already ending in Tmp, such as "Inh3Tmp", gives
    // "Inh3TmpLog", not "Inh3TmpTmpLog".
    return tabla.endsWith(QStringLiteral("Tmp")) ? tabla + QStringLiteral("Log") : tabla + QStringLiteral("TmpLog");
}

void abrirConSql(DataSet& ds, const char* nombre, const QString& sql)
{
    // Only names the data set and sets its statement. SetSQL closes the data set first, and
    // nothing here opens it.
    ds.setObjectName(QString::fromLatin1(nombre));
    ds.SetSQL(sql);
}

// TipoDistribucion of the weighted distribution, whose run also derives the columns of PonderadoresDistr.
constexpr int kDistribucionPonderada = 2;

// The stored distribution of each type belongs to the scenario its CuadreDistr row names: its
// results and summaries go with that scenario, and so do what the weighted run derived beside the
// user's weights and the inputs copied from the two model runs when no other scenario's distribution
// was stored after it.
// Scenario ids are typed by the user, so a later scenario of the same key is never shown them.
void borrarDistribucionDe(Conexion& con, int proyecto, int escenario)
{
    // Collects the key's stored types, the latest Fecha among its CuadreDistr rows, and whether
    // any of those rows has no valid Fecha.
    std::vector<int> tipos;
    QDateTime ultima;
    bool sinFecha = false;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT TipoDistribucion, Fecha FROM CuadreDistr"));
        q.Add(QStringLiteral("WHERE IdProyecto = :p AND IdEscenario = :e ORDER BY TipoDistribucion"));
        q.Bind(QStringLiteral("p"), proyecto).Bind(QStringLiteral("e"), escenario);
        q.Open();
        while (q.Next()) {
            tipos.push_back(q.Value(0).toInt());
            const QDateTime f = q.Value(1).toDateTime();
            // A single row without a valid moment makes the later count fall back to every
            // remaining CuadreDistr row.
            if (!f.isValid())
                sinFecha = true;
            else if (!ultima.isValid() || f > ultima)
                ultima = f;
        }
        q.Close();
    }
    // No distribution is stored under this key, so nothing is cleared, not even the inputs.
    if (tipos.empty())
        return;
    // Each type's rows: results, summaries and the CuadreDistr row itself.
    QStringList porTipo;
    // Every distribution table with a TipoDistribucion column. The delete below filters on the
    // type alone.
    for (const Tabla& t : Esquema::Tablas())
        if (t.clase == Clase::Distribucion && t.tieneColumna(QStringLiteral("TipoDistribucion")))
            porTipo << t.nombre;
    // Types are cleared one at a time. The weighted type also resets the four demand-derived
    // columns of every PonderadoresDistr row.
    for (const int tipo : tipos) {
        for (const QString& tabla : porTipo)
            Consulta::Ejecutar(con,
                QStringLiteral("DELETE FROM %1 WHERE TipoDistribucion = :t").arg(Identificador(tabla)),
                {{QStringLiteral("t"), tipo}});
        // The user's weights stay; what the run derived from the scenario's demand goes.
        if (tipo == kDistribucionPonderada)
            Consulta::Ejecutar(con,
                QStringLiteral("UPDATE PonderadoresDistr SET MaximoPonderadorTrafico = 0, "
                               "TraficoServicioBasicoPonderado = 0, TraficoServicioAdPonderado = 0, "
                               "ContribucionTraficoAdPonderado = 0"));
    }
    // The inputs are the last distribution's of either type: this scenario's unless another one's
    // stored after it remains (a distribution stored without its moment cannot tell, and keeps them).
    const QVariant otras = sinFecha
        ? Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM CuadreDistr"))
        : Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM CuadreDistr WHERE Fecha IS NULL OR Fecha >= :f"),
            {{QStringLiteral("f"), ultima}});
    // Example: if a CuadreDistr row stored at or after this key's latest Fecha remains, the count
    // is at least 1 and the inputs stay. With none left, the count is 0 and the three Info tables
    // below are reset.
    if (otras.toLongLong() > 0)
        return;
    // These updates have no WHERE clause, so every row of each table is reset.
    Consulta::Ejecutar(con, QStringLiteral("UPDATE InfoCADistr SET CostoconIX = 0, CostosinIX = 0"));
    Consulta::Ejecutar(con, QStringLiteral("UPDATE InfoOPEXDistr SET CostoconIX = 0, CostosinIX = 0"));
    Consulta::Ejecutar(con, QStringLiteral("UPDATE InfoCXDistr SET SA = 0, SB = 0, SBSA = 0"));
}

} // namespace

// Only ASCII letters change, so an accented letter such as "ñ" stays as typed; "bog01" becomes
// "BOG01". A non-null input always comes back as a string variant, whatever its type.
QVariant CodigoEnMayusculas(const QVariant& codigo)
{
    if (codigo.isNull())
        return codigo;
    QString t = codigo.toString();
    for (QChar& c : t)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return t;
}

// Builds a data set over the connection with its update table named explicitly, so later SetSQL
// calls keep that write-back target and the key the schema gives it.
#define PELN_DS(nombre, tabla) nombre(con, QStringLiteral(tabla))

// Members are initialised in declaration order, so the data sources can take the addresses of
// qryProyectos and qryEscenarios, which are declared before them.
TDBdata::TDBdata(Conexion& con, QObject* parent)
    : QObject(parent)
    , Connection(con)
    , PELN_DS(qryProyectos, "Proyectos")
    , PELN_DS(qryEscenarios, "Escenarios")
    , PELN_DS(qryEscenariosLookUp, "Escenarios")
    , PELN_DS(qryEscenarioModulos, "EscenarioModulos")
    , PELN_DS(qryVersiones, "Versiones")
    , PELN_DS(qryTipoOrigen, "TipoOrigen")
    , PELN_DS(qryOperadores, "Operadores")
    , PELN_DS(qryLocalidades, "Ciudades")
    , qryInventarioPE(con)
    , Query(con)
    , DSProyectos(&qryProyectos)
    , DSEscenarios(&qryEscenarios)
    , DSQuery(nullptr)
    , PELN_DS(qryBuclesPrimTmp, "BuclesPrim")
    , PELN_DS(qryBuclesDirTmp, "BuclesDir")
    , PELN_DS(qryBuclesSecTmp, "BuclesSec")
    , PELN_DS(qryCXh1Tmp, "CXH1")
    , PELN_DS(qryTXh1Tmp, "TXH1")
    , PELN_DS(qryTXh2Tmp, "TXH2")
    , PELN_DS(qryTrH1Tmp, "TRH1")
    , PELN_DS(qryTrH2Tmp, "TRH2")
    , PELN_DS(qryGh1Tmp, "GH1")
    , PELN_DS(qryGH2Tmp, "GH2")
    , PELN_DS(qryGH3Tmp, "GH3")
    , PELN_DS(qryInh1Tmp, "InH1")
    , PELN_DS(qryInH2tmp, "InH2")
    , PELN_DS(qryInh3Tmp, "Inh3Tmp")
    , PELN_DS(qryPeH4tmp, "PEH4")
    , PELN_DS(qryPeH5tmp, "PEH5")
    , PELN_DS(qryAOMIXTmp, "AOMIX")
    , PELN_DS(qryTraficoTmp, "TraficoTmp")
    , PELN_DS(qryBuclesPrimTmpLog, "BuclesPrimTmpLog")
    , PELN_DS(qryBuclesDirTmpLog, "BuclesDirTmpLog")
    , PELN_DS(qryBuclesSecTmpLog, "BuclesSecTmpLog")
    , PELN_DS(qryCXh1TmpLog, "CXH1TmpLog")
    , PELN_DS(qryTXh1TmpLog, "TXH1TmpLog")
    , PELN_DS(qryTXh2TmpLog, "TXH2TmpLog")
    , PELN_DS(qryTrh1TmpLog, "TRH1TmpLog")
    , PELN_DS(qryTrh2TmpLog, "TRH2TmpLog")
    , PELN_DS(qryGh1TmpLog, "GH1TmpLog")
    , PELN_DS(qryGH2TmpLog, "GH2TmpLog")
    , PELN_DS(qryGH3TmpLog, "GH3TmpLog")
    , PELN_DS(qryInh1TmpLog, "InH1TmpLog")
    , PELN_DS(qryInH2tmpLog, "InH2TmpLog")
    , PELN_DS(qryInh3TmpLog, "Inh3TmpLog")
    , PELN_DS(qryPeH4tmpLog, "PEH4TmpLog")
    , PELN_DS(qryPeH5tmpLog, "PEH5TmpLog")
    , PELN_DS(qryAOMIXTmpLog, "AOMIXTmpLog")
    , PELN_DS(qryTraficoTmpLog, "TraficoTmpLog")
{
    const QStringList idOperador{QStringLiteral("IdOperador")};

    // Every list is read in the order of its key, on every engine: the grids and search dialogs
    // that show them keep their rows in place when a load or a run rewrites some of them, and
    // "the first row" is always the same one.
    abrirConSql(qryProyectos, "qryProyectos",
        QStringLiteral("select * from proyectos\nwhere IdUsuario=:IdUsuario\norder by IdProyecto"));
    // DesOperador shows the Nombre of the qryOperadores row whose IdOperador matches this row's.
    // It reads null while qryOperadores is closed or has no such row.
    qryProyectos.DefinirBusqueda(
        QStringLiteral("DesOperador"), idOperador, &qryOperadores, idOperador, QStringLiteral("Nombre"));
    qryProyectos.OnNewRecord = [this](DataSet& ds) { qryProyectosNewRecord(ds); };

    // Shared with qryEscenariosLookUp, so the look-up list shows the same scenarios in the same
    // order.
    const QString escenarios
        = QStringLiteral("select * from escenarios where idproyecto=:idproyecto order by IdEscenario");
    abrirConSql(qryEscenarios, "qryEscenarios", escenarios);
    qryEscenarios.DefinirBusqueda(
        QStringLiteral("DesOperador"), idOperador, &qryOperadores, idOperador, QStringLiteral("Nombre"));
    qryEscenarios.DefinirBusqueda(QStringLiteral("DesTipoOrigen"), {QStringLiteral("TipoOrigen")}, &qryTipoOrigen,
        {QStringLiteral("TipoOrigen")}, QStringLiteral("Descripcion"));
    qryEscenarios.DefinirBusqueda(QStringLiteral("DesLocalidad"), {QStringLiteral("IdLocalidad")}, &qryLocalidades,
        {QStringLiteral("CodCiudad")}, QStringLiteral("NombreCiudad"));
    // NomProyecto searches the loaded qryProyectos rows, so it reads null for a project that is
    // not among them.
    qryEscenarios.DefinirBusqueda(QStringLiteral("NomProyecto"), {QStringLiteral("IdProyecto")}, &qryProyectos,
        {QStringLiteral("IdProyecto")}, QStringLiteral("Nombre"));
    qryEscenarios.OnNewRecord = [this](DataSet& ds) { qryEscenariosNewRecord(ds); };
    qryEscenarios.BeforePost = [this](DataSet& ds) { qryEscenariosAntesDeGrabar(ds); };
    qryEscenarios.OnGrabar = [this](DataSet& ds) { qryEscenariosGrabar(ds); };
    qryEscenarios.OnBorrar = [this](DataSet& ds) { qryEscenariosBorrar(ds); };
    abrirConSql(qryEscenariosLookUp, "qryEscenariosLookUp", escenarios);

    abrirConSql(qryEscenarioModulos, "qryEscenarioModulos",
        QStringLiteral("Select * from EscenarioModulos where idEscenario=:IdEscenario and "
                       "idProyecto=:Idproyecto order by IdModulo"));
    abrirConSql(qryVersiones, "qryVersiones", QStringLiteral("Select * from versiones order by IdVersion"));
    abrirConSql(qryTipoOrigen, "qryTipoOrigen", QStringLiteral("Select * from TipoOrigen order by TipoOrigen"));
    abrirConSql(qryOperadores, "qryOperadores", QStringLiteral("Select * from operadores order by IdOperador"));
    abrirConSql(qryLocalidades, "qryLocalidades", QStringLiteral("Select * from Ciudades order by CodCiudad"));
    // Inventory of one version, project and scenario. Quantities and costs are summed per central,
    // component, subcomponent, line and item, with each name joined in. Because of its joins, no
    // update table is derived from it.
    abrirConSql(qryInventarioPE, "qryInventarioPE",
        QStringLiteral(
            "SELECT i.IdVersion AS idVersion, v.Nombre AS NombreVer, i.IdProyecto AS idProyecto,"
            " p.Nombre AS NombrePro, i.IdEscenario AS idEscenario, e.Nombre AS NombreEsc, i.idCentral,"
            " i.idComponente, c.Nombre AS NombreComponente, i.idSubcomponente,"
            " s.Nombre AS NombreSubcomponente, i.idItem, it.Nombre AS NombreInsumo, it.idLineaInsumo,"
            " l.Descripcion AS NombreLinea, l.Nivel, SUM(i.Cantidad) AS Cantidad,"
            " SUM(i.CostoTotal) AS CostoTotal\n"
            "FROM InfoINSUMOS i\n"
            " INNER JOIN Versiones v ON v.IdVersion = i.IdVersion\n"
            " INNER JOIN Escenarios e ON e.IdProyecto = i.IdProyecto AND e.IdEscenario = i.IdEscenario\n"
            " INNER JOIN Proyectos p ON p.IdProyecto = i.IdProyecto\n"
            " INNER JOIN Items it ON it.idItem = i.idItem\n"
            " INNER JOIN LineasInsumos l ON l.IdLineaInsumo = it.idLineaInsumo\n"
            " INNER JOIN Subcomponentes s ON s.IdComponente = i.idComponente"
            " AND s.IdSubComponente = i.idSubcomponente\n"
            " INNER JOIN Componentes c ON c.IdComponente = i.idComponente\n"
            "WHERE i.IdVersion = :idVersion AND i.IdProyecto = :IdProyecto AND i.IdEscenario = :IdEscenario\n"
            "GROUP BY i.IdVersion, v.Nombre, i.IdProyecto, p.Nombre, i.IdEscenario, e.Nombre, i.idCentral,"
            " i.idComponente, c.Nombre, i.idSubcomponente, s.Nombre, it.idLineaInsumo, l.Descripcion,"
            " l.Nivel, i.idItem, it.Nombre\n"
            "ORDER BY i.IdVersion, i.IdProyecto, i.IdEscenario, i.idCentral, i.idComponente,"
            " i.idSubcomponente, it.idLineaInsumo, l.Nivel, i.idItem"));
    qryInventarioPE.DefinirCampo(QStringLiteral("Cantidad")).tipo = Tipo::Real;
    qryInventarioPE.DefinirCampo(QStringLiteral("CostoTotal")).tipo = Tipo::Moneda;
    Query.setObjectName(QStringLiteral("Query"));

    // Auto-edit off: only the record keyboard protocol starts an edit.
    DSProyectos.SetAutoEdit(false);
    DSEscenarios.SetAutoEdit(false);
    DSQuery.SetAutoEdit(false);

    // Runs last, once every staging and log member has been constructed.
    prepararStaging();
}

#undef PELN_DS

TDBdata::~TDBdata() = default;

void TDBdata::prepararStaging()
{
    for (const ReglaStaging& r : kReglas) {
        DataSet& ds = this->*r.ds;
        DataSet& log = this->*r.log;
        const QString tabla = QString::fromLatin1(r.tabla);
        // "TRH1" is named "qryTRH1Tmp"; "Inh3Tmp" becomes "qryInh3Tmp" with no second suffix.
        ds.setObjectName(QStringLiteral("qry") + tabla
            + (tabla.endsWith(QStringLiteral("Tmp")) ? QString() : QStringLiteral("Tmp")));
        // These data sets were built with their table named explicitly, so this statement leaves
        // their write-back target and key as they were.
        ds.SetSQL(QStringLiteral("select * from ") + Identificador(tabla));
        log.setObjectName(QStringLiteral("qry") + nombreLog(tabla));
        log.SetSQL(QStringLiteral("select * from ") + Identificador(nombreLog(tabla)));
        // Registered even when there is no rule, so Staging and StagingLog find every table in
        // kReglas.
        m_staging.push_back({&ds, &log, tabla});
        // Entries with no flag set keep no before-post rule at all.
        if (!r.version && !r.mayusculas[0] && !r.redPrimaria)
            continue;
        // The rule holds its own copy of the entry. It sets TipoRed first, then the upper-cased
        // codes, then IdVersion. A missing default version throws out of the post.
        ds.BeforePost = [this, r](DataSet& d) {
            if (r.redPrimaria)
                d[QStringLiteral("TipoRed")].SetValue(QStringLiteral("P"));
            for (const char* campo : r.mayusculas)
                if (campo) {
                    Campo c = d[QString::fromLatin1(campo)];
                    c.SetValue(CodigoEnMayusculas(c.Value()));
                }
            // Read at each post, so a change of the default version applies from the next row.
            if (r.version)
                d[QStringLiteral("IdVersion")].SetValue(versionPorDefecto());
        };
    }
}

// Linear, case-insensitive match on the kReglas name. "TrH1" finds TRH1, but the Inh3 table must
// be asked for as "Inh3Tmp".
DataSet* TDBdata::Staging(const QString& tabla)
{
    for (const auto& s : m_staging)
        if (s.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return s.ds;
    return nullptr;
}

DataSet* TDBdata::StagingLog(const QString& tabla)
{
    for (const auto& s : m_staging)
        if (s.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return s.log;
    return nullptr;
}

QVariant TDBdata::versionPorDefecto() const
{
    // A row without a version would belong to no version and could never be accepted or unloaded.
    const QVariant v = m_modulo ? m_modulo->VersionPorDefecto() : QVariant();
    if (v.isNull())
        throw ErrorUsuario(QStringLiteral("No hay una versión por defecto en las preferencias del usuario.\n"
                                          "Elija una en Preferencias antes de importar datos."));
    return v;
}

void TDBdata::qryProyectosNewRecord(DataSet& ds)
{
    // The user is empty while no TModulo is set.
    ds[QStringLiteral("IdUsuario")].SetValue(m_modulo ? m_modulo->UsuarioActual : QString());
    ds[QStringLiteral("Fecha")].SetValue(QDateTime::currentDateTime());
    // While the project is new no scenario is current.
    qryEscenarios.Close();
}

void TDBdata::qryEscenariosNewRecord(DataSet& ds)
{
    // Takes IdProyecto from the current project row. It is null when qryProyectos is closed, has
    // no current row, or lacks the field.
    ds[QStringLiteral("IdProyecto")].SetValue(qryProyectos.Active()
            ? qryProyectos.Valor(qryProyectos.IndiceCampo(QStringLiteral("IdProyecto")))
            : QVariant());
    ds[QStringLiteral("Estado")].SetValue(false);
    ds[QStringLiteral("Progreso")].SetValue(0);
    ds[QStringLiteral("TipoOrigen")].SetValue(QStringLiteral("I"));
}

void TDBdata::qryEscenariosAntesDeGrabar(DataSet& ds)
{
    // A new row has no holder to check; only edits of an existing scenario are tested.
    if (ds.State() == EstadoDataSet::Insertando)
        return;
    // A run, a distribution or a module load of another session keeps the row to its end: refused at
    // once, saying who, instead of after the wait with no name.
    const int proyecto = ds[QStringLiteral("IdProyecto")].AsInteger();
    const int escenario = ds[QStringLiteral("IdEscenario")].AsInteger();
    // TitularEscenario gives the holder's text, and an empty text means the scenario is free. A
    // holder text starting with "Calcular" is reported as a calculation in progress; any other
    // holder is reported as busy.
    const QString quien = TitularEscenario(Connection, proyecto, escenario);
    if (quien.isEmpty())
        return;
    throw ErrorUsuario(QStringLiteral("No se puede Guardar el Escenario %1 del Proyecto %2: %3 en otra sesión (%4). "
                                      "Intente de nuevo cuando termine; no se cambió nada.")
                           .arg(escenario)
                           .arg(proyecto)
                           .arg(quien.startsWith(QStringLiteral("Calcular")) ? QStringLiteral("se está calculando")
                                                                             : QStringLiteral("está ocupado"),
                               quien),
        QString(), CausaError::Ocupada);
}

void TDBdata::qryEscenariosGrabar(DataSet& ds)
{
    // Only an inserted scenario gets module rows; an edit of an existing one adds nothing.
    if (ds.State() != EstadoDataSet::Insertando)
        return;
    Consulta q(Connection);
    q.Add(QStringLiteral("INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCargue)"));
    // Adds one row for each row of Modulos, each with EstadoCargue 0.
    q.Add(QStringLiteral("SELECT :IdProyecto, :IdEscenario, idmodulo, 0 FROM Modulos"));
    q.Bind(QStringLiteral("IdProyecto"), ds[QStringLiteral("IdProyecto")].AsInteger());
    q.Bind(QStringLiteral("IdEscenario"), ds[QStringLiteral("IdEscenario")].AsInteger());
    q.ExecSQL();
    // A distribution stored under this key was made by a scenario deleted before its results went
    // with it: it is not the new scenario's.
    borrarDistribucionDe(
        Connection, ds[QStringLiteral("IdProyecto")].AsInteger(), ds[QStringLiteral("IdEscenario")].AsInteger());
}

void TDBdata::qryEscenariosBorrar(DataSet& ds)
{
    const int proyecto = ds[QStringLiteral("IdProyecto")].AsInteger();
    const int escenario = ds[QStringLiteral("IdEscenario")].AsInteger();
    // Each table in the scenario list is emptied for this key before the distribution step runs.
    for (const QString& tabla : Esquema::TablasDeEscenario()) {
        // The scenario row itself is deleted by the data set, by its key.
        if (tabla.compare(QStringLiteral("Escenarios"), Qt::CaseInsensitive) == 0)
            continue;
        Consulta::Ejecutar(Connection,
            QStringLiteral("DELETE FROM %1 WHERE IdProyecto = :p AND IdEscenario = :e").arg(Identificador(tabla)),
            {{QStringLiteral("p"), proyecto}, {QStringLiteral("e"), escenario}});
    }
    borrarDistribucionDe(Connection, proyecto, escenario);
}

int TDBdata::qryInsertBuclesSec(int IdVersion, int IdOperador, const QString& IdLocalidad)
{
    Consulta q(Connection);
    q.Add(QStringLiteral("INSERT INTO Bucles (IdVersion, IdOperador, IdLocalidad, IdCentral, TipoRed,"
                         " TipoElementoOrig, IdElementoOrig, TipoElementoDest, IdElementoDest, Calibre, Capacidad,"
                         " CapacidadSecundaria, ValorBucle, Distancia)"));
    // CodCentral becomes IdCentral and IdDistrito the origin element. Capacidad is rounded to 0
    // decimals by redondear and stored as an integer, and CapacidadSecundaria is always 0.
    q.Add(QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, CodCentral, 'S', 'A', IdDistrito, TipoElemento,"
                         " IdElemento, Calibre, CAST(redondear(Capacidad, 0) AS INTEGER), 0, ValorBucle, Distancia"));
    q.Add(QStringLiteral("FROM BuclesSec WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l"));
    // Only accepted rows, and only those whose central is known.
    q.Add(QStringLiteral("AND Loaded = 0 AND CodCentral IS NOT NULL"));
    q.Bind(QStringLiteral("v"), IdVersion);
    q.Bind(QStringLiteral("o"), IdOperador);
    q.Bind(QStringLiteral("l"), IdLocalidad);
    // Returns the count that Consulta::ExecSQL reports for the insert.
    return q.ExecSQL();
}

} // namespace peln
