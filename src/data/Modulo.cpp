#include "Modulo.h"

#include "BloqueoSesion.h"
#include "Conexion.h"
#include "Consulta.h"
#include "DBdata.h"
#include "Error.h"
#include "Interaccion.h"
#include "MainData.h"
#include "Transaccion.h"
#include "schema/Esquema.h"

#include <QDateTime>
#include <QSet>

namespace peln {

namespace {

const QString kImposible = QStringLiteral("Imposible Borrar!.\n\rExisten Registro relacionados en la Tabla");

// Data sources whose bound controls start an edit when the user types.
bool conAutoEdicion(const QString& nombre)
{
    static const QSet<QString> nombres = [] {
        QSet<QString> r;
        for (const char* n :
            {"DSBucles", "DSMonedas", "DSMedidas", "DSLineasInsumos", "DSItems", "DSListaPrec", "DSListaPrecRP",
                "DSInventario", "DSImpuestos", "DSRelacCamaras", "DSProveedores", "DSParametros", "DSParametros1",
                "DSParametros2", "DSParametros3", "DSParametros4", "DSParametros5", "DSTrh2Tmp", "DSTrh2TmpLog",
                "DSInfoOpex", "DSPeH4Tmp", "DSPeH4TmpLog", "DSPeH5Tmp", "DSPeH5TmpLog", "DSEspecSDH", "DSLineasOrigen"})
            r.insert(QString::fromLatin1(n).toLower());
        return r;
    }();
    return nombres.contains(nombre.toLower());
}

// What else refers to a record of an entity: (table, column) in the order they are checked.
using Referencias = std::vector<std::pair<QString, QString>>;

Referencias referenciasImportadas(const QString& columna)
{
    Referencias r;
    for (const Tabla& t : Esquema::Tablas())
        if (t.clase == Clase::Importada && t.tieneColumna(columna))
            r.emplace_back(t.nombre, columna);
    return r;
}

Referencias referenciasDe(const QString& entidad)
{
    const auto par
        = [](const char* t, const char* c) { return std::make_pair(QString::fromLatin1(t), QString::fromLatin1(c)); };
    Referencias r;
    if (entidad == u"OPERADOR") {
        r = {par("OperadorLocalidad", "IdOperador"), par("Proyectos", "IdOperador"), par("Escenarios", "IdOperador"),
            par("CodigosCentrales", "IdOperador")};
        const Referencias m = referenciasImportadas(QStringLiteral("IdOperador"));
        r.insert(r.end(), m.begin(), m.end());
    } else if (entidad == u"VERSION") {
        // A later version of the same number would take over the price lists of a deleted one.
        r = {par("Escenarios", "IdVersion"), par("Preferencias", "IdVersion"), par("ListaPrec", "IdVersion"),
            par("ListaPrecDet", "IdVersion")};
        const Referencias m = referenciasImportadas(QStringLiteral("IdVersion"));
        r.insert(r.end(), m.begin(), m.end());
    } else if (entidad == u"LOCALIDAD") {
        r = {par("OperadorLocalidad", "IdLocalidad"), par("Escenarios", "IdLocalidad"),
            par("LocalidadesAdjuntas", "IdLocalidad"), par("LocalidadesAdjuntas", "IdLocalidadGestion"),
            par("ListaPrecDet", "IdLocalidad"), par("CodigosCentrales", "IdLocalidad")};
        const Referencias m = referenciasImportadas(QStringLiteral("IdLocalidad"));
        r.insert(r.end(), m.begin(), m.end());
    } else if (entidad == u"ITEM") {
        r = {par("ListaPrecDet", "IdItem"), par("EspecSDH", "IdItem"), par("RelacCamaras", "IdItem")};
    } else if (entidad == u"LINEAINSUMO") {
        r = {par("Items", "IdLineaInsumo"), par("LineasInsumos", "IdLineaOrigen")};
    } else if (entidad == u"MEDIDA") {
        r = {par("Items", "IdMedida")};
    } else if (entidad == u"PROVEEDOR") {
        r = {par("EspecSDH", "IdProveedor"), par("Centrales", "IdProveedor"), par("CentralEquiv", "IdProveedor"),
            par("CentralEquiv", "IdProveedorEquiv"), par("EspecPDH", "IdProveedor"), par("EspecGESTION", "IdProveedor"),
            par("Parametros", "IdProveedorTX")};
        const Referencias m = referenciasImportadas(QStringLiteral("IdProveedor"));
        r.insert(r.end(), m.begin(), m.end());
    }
    // Only what the schema really declares.
    Referencias validas;
    for (const auto& [t, c] : r)
        if (const Tabla* d = Esquema::Buscar(t); d && d->tieneColumna(c))
            validas.emplace_back(d->nombre, d->columna(c)->nombre);
    return validas;
}

} // namespace

TModulo::TModulo(TDBdata& dbdata, TMainData& mainData, Interaccion& interaccion, QObject* parent)
    : QObject(parent)
    , Query(dbdata.Connection)
    , query02(dbdata.Connection)
    , query03(dbdata.Connection)
    , Ds(dbdata.Connection)
    , QryPreferencias(dbdata.Connection, QStringLiteral("Preferencias"))
    , qryPerfil(dbdata.Connection, QStringLiteral("Perfiles"))
    , m_dbdata(dbdata)
    , m_mainData(mainData)
    , m_interaccion(interaccion)
{
    Query.setObjectName(QStringLiteral("Query"));
    query02.setObjectName(QStringLiteral("query02"));
    query03.setObjectName(QStringLiteral("query03"));
    Ds.setObjectName(QStringLiteral("Ds"));
    QryPreferencias.setObjectName(QStringLiteral("QryPreferencias"));
    qryPerfil.setObjectName(QStringLiteral("qryPerfil"));
    qryPerfil.SetSQL(QStringLiteral("select * from Perfiles"));
    dbdata.SetModulo(this);
    registrarFuentes();
    m_dbdata.qryVersiones.OnBorrar = [this](DataSet& ds) { borrarVersion(ds); };
}

// DBdata is created before Modulo and released after it.
TModulo::~TModulo()
{
    m_dbdata.qryVersiones.OnBorrar = nullptr;
    m_dbdata.SetModulo(nullptr);
}

void TModulo::borrarVersion(DataSet& ds)
{
    const int version = ds.Valor(ds.RecNo(), QStringLiteral("IdVersion")).toInt();
    // Not beside an import into the version or a module load from it, whose rows would be left in no
    // version; held to the commit.
    const auto bloqueo = BloquearVersion(m_dbdata.Connection, version, UsuarioActual,
        QStringLiteral("Borrar la Versión"), BloqueoSesion::Modo::Exclusivo);
    // Checked again under the lock: what the check before the question saw may have changed since.
    for (const auto& [tabla, campo] : referenciasDe(QStringLiteral("VERSION")))
        if (hayRelacionados(version, tabla, campo))
            throw ErrorUsuario(kImposible + tabla + QStringLiteral("."));
}

// ---- preferences

// A user's row is the one written under this session's database role: on a server another
// analyst's role may add a row of the same user name, but that row stays its own and never
// stands in the way of this user's.
void TModulo::AbrirPreferencias()
{
    Conexion& con = m_dbdata.Connection;
    const QString rol = con.dialecto().RolDeSesion();
    QryPreferencias.Close();
    QryPreferencias.SetSQL(
        QStringLiteral("select * from preferencias where idusuario=:idUsuario and rolbase=%1").arg(rol));
    QryPreferencias.SetParam(QStringLiteral("idUsuario"), UsuarioActual);
    QryPreferencias.Open();
    if (!QryPreferencias.IsEmpty())
        return;
    const std::vector<std::pair<QString, QVariant>> u = {{QStringLiteral("u"), UsuarioActual}};
    Transaccion tx(con);
    // A row of an earlier build names no role yet: on a server only the role of the user's name may take
    // it (the policy hides it from the others, who start a row of their own).
    const int tomadas = Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Preferencias SET RolBase = %1 WHERE IdUsuario = :u AND RolBase = '' "
                       "AND NOT EXISTS (SELECT 1 FROM Preferencias p WHERE p.IdUsuario = :u2 AND p.RolBase = %1)")
            .arg(rol),
        {u[0], {QStringLiteral("u2"), UsuarioActual}});
    if (tomadas == 0)
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO Preferencias (IdUsuario, RolBase, LoadProyecto, LoadEscenario) "
                           "VALUES (:u, %1, -1, -1)")
                .arg(rol),
            u);
    tx.Commit();
    QryPreferencias.Refresh();
}

QVariant TModulo::VersionPorDefecto() const
{
    if (!QryPreferencias.Active() || QryPreferencias.IsEmpty())
        return {};
    return QryPreferencias.Valor(QryPreferencias.RecNo(), QStringLiteral("IdVersion"));
}

int TModulo::ConfirmarAccion(const QString& nombre, const QString& registro)
{
    if (!QryPreferencias.Active() || QryPreferencias.IsEmpty())
        AbrirPreferencias();
    const QVariant v = QryPreferencias.Valor(QryPreferencias.RecNo(), Identificador(nombre));
    const QString n = nombre.toUpper();
    if (n == u"LOADPROYECTO" || n == u"LOADESCENARIO")
        return v.isNull() ? -1 : static_cast<int>(RedondearEntero(v.toDouble()));
    if (v.isNull() || v.toInt() != 1)
        return 1;
    // The verb comes from the first three letters; another name asks with an empty verb.
    const QString accion = n.startsWith(u"DEL") ? QStringLiteral("eliminar")
        : n.startsWith(u"NEW")                  ? QStringLiteral("insertar")
                                                : QString();
    const QString pregunta = QStringLiteral("Desea ") + accion + QStringLiteral(" un registro?");
    return m_interaccion.Preguntar(registro.isEmpty() ? pregunta : pregunta + u'\n' + registro) ? 1 : 0;
}

// ---- counts and work tables

int TModulo::ContarRegistros(const QString& tabla)
{
    const QString t = Identificador(tabla);
    // A missing table reads 0; checked first, since a failed statement would end an open transaction.
    if (Consulta::Valor(
            m_dbdata.Connection, m_dbdata.Connection.dialecto().ConsultaExisteTabla(), {{QStringLiteral("tabla"), t}})
            .toInt()
        == 0)
        return 0;
    return Consulta::Valor(m_dbdata.Connection, QStringLiteral("Select Count(*) as Total from ") + t).toInt();
}

const QStringList& TModulo::TablasDeTrabajo()
{
    static const QStringList lista{"AOMIXqry", "BuclesDirqry", "BuclesPrimqry", "BuclesSecqry", "CentralInferiorTmp",
        "CentralSuperiorTmp", "ClasesCentralesTmp", "CXH1qry", "GH1qry", "GH2qry", "GH3qry", "infoinsumos01", "InH1qry",
        "InH2qry", "LstInfoInsumos", "LstInsumos", "MaxCentralSuperior", "PEH4qry", "PEH5qry", "t01", "t02", "t03",
        "TableTmp", "TRH1qry", "TRH2qry", "TXH1qry", "TXH2qry"};
    return lista;
}

void TModulo::EliminarTabla(const QString& tabla)
{
    // Only work tables: a declared table of the model is never dropped from here.
    if (!TablasDeTrabajo().contains(tabla, Qt::CaseInsensitive) || Esquema::Buscar(tabla))
        throw ErrorUsuario(
            QStringLiteral("La tabla \"%1\" no es una tabla de trabajo: no se puede eliminar.").arg(tabla));
    Query.ClearSQL();
    Query.AddSQL(Dialecto::BorrarTablaSiExiste(Identificador(tabla)));
    Query.ExecSQL();
    Query.ClearSQL();
}

// ---- reopening

void TModulo::LoadEscenarios()
{
    DataSet& proyectos = m_dbdata.qryProyectos;
    const QVariant proyecto = proyectos.Active() && !proyectos.IsEmpty()
        ? proyectos.Valor(proyectos.RecNo(), QStringLiteral("IdProyecto"))
        : QVariant();
    for (DataSet* ds : {&m_dbdata.qryEscenarios, &m_dbdata.qryEscenariosLookUp}) {
        ds->Close();
        ds->SetParam(QStringLiteral("idproyecto"), proyecto);
        ds->Open();
    }
}

void TModulo::AbrirParametrosEscenario()
{
    DataSet& parametros = m_mainData.Parametros;
    parametros.Close();
    DataSet& esc = m_dbdata.qryEscenarios;
    const bool hayEscenario = esc.Active() && !esc.IsEmpty() && !esc.Editing();
    QVariantList claves;
    for (const char* c : {"IdVersion", "IdEscenario", "IdProyecto"})
        claves << (hayEscenario ? esc.Valor(esc.RecNo(), QString::fromLatin1(c)) : QVariant());
    // A missing key would open another scenario's row: open with none instead.
    const bool completa = std::none_of(claves.begin(), claves.end(), [](const QVariant& v) { return v.isNull(); });
    parametros.SetParam(QStringLiteral("idVersion"), completa ? claves[0] : QVariant());
    parametros.SetParam(QStringLiteral("idEscenario"), completa ? claves[1] : QVariant());
    parametros.SetParam(QStringLiteral("idProyecto"), completa ? claves[2] : QVariant());
    parametros.Open();
}

void TModulo::AbrirParametrosReporte()
{
    AbrirParametrosEscenario();
}

// ---- deletion checks

bool TModulo::ValidarBorrado(const QString& entidad, const QVariant& valor)
{
    const QString e = entidad.toUpper();
    if (e == u"PROYECTO")
        return ValidarBorrarProyecto(valor);
    if (e == u"OPERADOR")
        return ValidarBorrarOperador(valor);
    for (const auto& [tabla, campo] : referenciasDe(e))
        if (ValidarRegistrosRelacionados(valor, tabla, campo))
            return true;
    return false;
}

bool TModulo::ValidarBorrarProyecto(const QVariant& valor)
{
    const int n = Consulta::Valor(m_dbdata.Connection,
        QStringLiteral("Select Count(*) as Total from Escenarios where IdProyecto = :v"),
        {{QStringLiteral("v"), valores::ParaColumna(valor, Tipo::Entero)}})
                      .toInt();
    if (n <= 0)
        return false;
    m_interaccion.Error(QStringLiteral("Imposible Borrar.\n\rExisten Registro relacionados en la Tabla Escenarios."));
    return true;
}

bool TModulo::ValidarBorrarOperador(const QVariant& valor)
{
    for (const auto& [tabla, campo] : referenciasDe(QStringLiteral("OPERADOR")))
        if (ValidarRegistrosRelacionados(valor, tabla, campo))
            return true;
    return false;
}

bool TModulo::hayRelacionados(const QVariant& valor, const QString& tabla, const QString& campo)
{
    const Tabla* t = Esquema::Buscar(tabla);
    const Columna* c = t ? t->columna(campo) : nullptr;
    if (!c)
        throw ErrorUsuario(QStringLiteral("La tabla %1 no tiene la columna %2.").arg(tabla, campo));
    // A key typed as text is compared as the column's type; the first row found is enough.
    return Consulta::Valor(m_dbdata.Connection,
               QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = :Valor) THEN 1 ELSE 0 END")
                   .arg(Identificador(t->nombre), Identificador(c->nombre)),
               {{QStringLiteral("Valor"), valores::ParaColumna(valor, c->tipo)}})
               .toInt()
        != 0;
}

bool TModulo::ValidarRegistrosRelacionados(const QVariant& valor, const QString& tabla, const QString& campo)
{
    if (!hayRelacionados(valor, tabla, campo))
        return false;
    m_interaccion.Error(kImposible + Esquema::Buscar(tabla)->nombre + QStringLiteral("."));
    return true;
}

// ---- export template properties

double TModulo::CurrentDate() const
{
    static const QDateTime origen(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDateTime base(ahora.date(), QTime(0, 0));
    return static_cast<double>(origen.date().daysTo(ahora.date())) + base.msecsTo(ahora) / 86400000.0;
}

QString TModulo::CurrentSQL() const
{
    QString s = Ds.SQL();
    for (QChar& c : s)
        if (c.unicode() < 32)
            c = u' ';
    return s;
}

// ---- data sources

DataSource* TModulo::DS(const QString& nombre) const
{
    return m_fuentes.value(nombre.toLower(), nullptr);
}

DataSource* TModulo::RegistrarDS(const QString& nombre, DataSet* ds)
{
    if (DataSource* f = DS(nombre)) {
        f->SetDataSet(ds);
        return f;
    }
    auto* f = new DataSource(ds, this);
    f->setObjectName(nombre);
    f->SetAutoEdit(conAutoEdicion(nombre));
    m_fuentes.insert(nombre.toLower(), f);
    return f;
}

void TModulo::registrarFuentes()
{
    TDBdata& d = m_dbdata;
    const std::pair<const char*, DataSet*> fuentes[] = {
        {"DSProyectos", &d.qryProyectos},
        {"DSEscenarios", &d.qryEscenarios},
        {"DSEscenariosLookUp", &d.qryEscenariosLookUp},
        {"DSEscenariosModulos", &d.qryEscenarioModulos},
        {"DSVersiones", &d.qryVersiones},
        {"DSTipoOrigen", &d.qryTipoOrigen},
        {"DSOperadores", &d.qryOperadores},
        {"DSLocalidades", &d.qryLocalidades},
        {"DSParametros", &m_mainData.Parametros},
        {"DSParametros1", &m_mainData.Parametros1},
        {"DSParametros2", &m_mainData.Parametros2},
        {"DSParametros3", &m_mainData.Parametros3},
        {"DSParametros4", &m_mainData.Parametros4},
        {"DSParametros5", &m_mainData.Parametros5},
        {"DSQuery", &Ds},
        {"DSPreferencias", &QryPreferencias},
        {"DSPerfil", nullptr},
    };
    for (const auto& [nombre, ds] : fuentes)
        RegistrarDS(QString::fromLatin1(nombre), ds);
    // Staging and log data sets: "DS" + the data set's name without "qry".
    for (const char* tabla : {"BuclesPrim", "BuclesDir", "BuclesSec", "CXH1", "TXH1", "TXH2", "TRH1", "TRH2", "GH1",
             "GH2", "GH3", "InH1", "InH2", "Inh3Tmp", "PEH4", "PEH5", "AOMIX", "TraficoTmp"}) {
        const QString t = QString::fromLatin1(tabla);
        const QString base = t.endsWith(QStringLiteral("Tmp")) ? t : t + QStringLiteral("Tmp");
        RegistrarDS(QStringLiteral("DS") + base, d.Staging(t));
        RegistrarDS(QStringLiteral("DS") + base + QStringLiteral("Log"), d.StagingLog(t));
    }
}

} // namespace peln
