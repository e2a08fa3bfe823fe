#include "TfrmEscenarios.h"

#include "TfrmAlgoritmos.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/EstadoCalculo.h"
#include "reports/windows/listas/VentanasListas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace peln {

using namespace escenarios;

namespace {

const QString kCalculado = QStringLiteral("Este Escenario se Encuentra Calculado.\r\nSí lo Habilita perderá los "
                                          "calculos ya elaborados.  Desea Habilitarlo?");

} // namespace

const QString TfrmEscenarios::Clase = QStringLiteral("TfrmEscenarios");

TfrmEscenarios::TfrmEscenarios(UntUtilities& kit, EnlacesEscenarios enlaces, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Escenarios"), QStringLiteral("proyecto.chm::/kovi/escenarios.htm"), parent)
    , qryOperadorLocalidad(kit.modulo().dbdata().Connection)
    , qryEscenariosOrigen(kit.modulo().dbdata().Connection)
    , m_enlaces(std::move(enlaces))
{
    setObjectName(QStringLiteral("frmEscenarios"));
    qryOperadorLocalidad.setObjectName(QStringLiteral("qryOperadorLocalidad"));
    qryOperadorLocalidad.SetSQL(QStringLiteral("Select a.idoperador, c.nombre, a.idlocalidad, b.nombreciudad\n"
                                               "from OperadorLocalidad a, ciudades b, Operadores c where\n"
                                               "a.IDOperador=:IDOperador\n"
                                               "and a.idlocalidad=b.codciudad\n"
                                               "and a.idOperador=c.idOperador\n"
                                               "order by a.idlocalidad"));
    // The origin scenario is one of the origin project's scenarios, not of the current project.
    qryEscenariosOrigen.setObjectName(QStringLiteral("qryEscenariosOrigen"));
    qryEscenariosOrigen.SetSQL(QStringLiteral("select IdEscenario, Nombre from Escenarios where "
                                              "IdProyecto = :idproyecto order by IdEscenario"));
    crearControles();
    FormCreate();
}

DataSet& TfrmEscenarios::escenarios() const
{
    return Kit().modulo().dbdata().qryEscenarios;
}

QVariant TfrmEscenarios::actual(const char* campo) const
{
    const DataSet& e = escenarios();
    const int i = e.Active() && e.RecNo() >= 0 ? e.IndiceCampo(QString::fromLatin1(campo)) : -1;
    return i < 0 ? QVariant() : e.Valor(i);
}

void TfrmEscenarios::crearControles()
{
    TDBdata& db = Kit().modulo().dbdata();
    pnlDatos = new QFrame(this);
    pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
    auto* rejilla = new QGridLayout(pnlDatos);

    dbeId = new BusquedaDialogoDatos(pnlDatos);
    ConfigurarClave(dbeId, &db.qryEscenarios, QStringLiteral("IdEscenario"), QStringLiteral("Nombre"));
    dbeId->SetDialogo(QStringLiteral("Escenarios"),
        {{QStringLiteral("IdEscenario"), QStringLiteral("Escenario")}, {QStringLiteral("Nombre"), QString()}});
    DBText1 = new EtiquetaDatos(pnlDatos);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetDataField(QStringLiteral("IdEscenario"));
    NumeroGrande(DBText1);

    auto busqueda
        = [this](const char* nombre, const char* campo, DataSet* origen, const char* clave, const char* mostrado) {
              auto* b = new BusquedaDatos(pnlDatos);
              b->setObjectName(QString::fromLatin1(nombre));
              b->SetDataField(QString::fromLatin1(campo));
              b->SetOrigen(origen, QString::fromLatin1(clave), QString::fromLatin1(mostrado));
              return b;
          };
    auto edit = [this](const char* nombre, const char* campo, bool soloLectura) {
        auto* e = new EditDatos(pnlDatos);
        e->setObjectName(QString::fromLatin1(nombre));
        e->SetDataField(QString::fromLatin1(campo));
        e->setReadOnly(soloLectura);
        return e;
    };
    dbluIdVersion = busqueda("dbluIdVersion", "IdVersion", &db.qryVersiones, "IdVersion", "Nombre");
    // The version's date is the start of its validity.
    dbluIdVersion->SetColumnasLista(
        {QStringLiteral("IdVersion"), QStringLiteral("Nombre"), QStringLiteral("VigenciaDesde")});
    dbeIdProyecto = edit("dbeIdProyecto", "NomProyecto", true);
    dbeIdProyecto->setFocusPolicy(Qt::ClickFocus);
    dbeNombre = edit("dbeNombre", "Nombre", false);
    FijarOrden(dbeNombre, 1);
    dbLUPOperador = busqueda("dbLUPOperador", "IdOperador", &db.qryOperadores, "IdOperador", "Nombre");
    desOperador = edit("desOperador", "DesOperador", true);
    dbLULocalidad = busqueda("dbLULocalidad", "IdLocalidad", &qryOperadorLocalidad, "idlocalidad", "nombreciudad");
    desLocalidad = edit("desLocalidad", "DesLocalidad", true);
    dbchPrincipal = new QCheckBox(QStringLiteral("&Usar Operador Origen"), pnlDatos);
    dbchPrincipal->setObjectName(QStringLiteral("dbchPrincipal"));
    dbLUTipoOrigen = busqueda("dbLUTipoOrigen", "TipoOrigen", &db.qryTipoOrigen, "TipoOrigen", "Descripcion");
    dbLUProyectoOrigen = busqueda("dbLUProyectoOrigen", "IdProyectoOrigen", &db.qryProyectos, "IdProyecto", "Nombre");
    dbluEscenarioOrigen
        = busqueda("dbluEscenarioOrigen", "IdEscenarioOrigen", &qryEscenariosOrigen, "IdEscenario", "Nombre");
    dbreObservaciones = new TextoEnriquecidoDatos(pnlDatos);
    dbreObservaciones->setObjectName(QStringLiteral("dbreObservaciones"));
    dbreObservaciones->SetDataField(QStringLiteral("Descripcion"));
    dbreObservaciones->hide();
    bObservaciones = new QPushButton(QStringLiteral("Observac&iones"), pnlDatos);
    bObservaciones->setObjectName(QStringLiteral("bObservaciones"));
    bAlgoritmos = new QPushButton(QStringLiteral("Algoritmos"), pnlDatos);
    bAlgoritmos->setObjectName(QStringLiteral("bAlgoritmos"));

    rejilla->addWidget(Etiqueta(QStringLiteral("&Buscar Escenario"), dbeId, pnlDatos), 0, 0);
    rejilla->addWidget(dbeId, 0, 1);
    rejilla->addWidget(DBText1, 0, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Versión"), dbluIdVersion, pnlDatos), 1, 0);
    rejilla->addWidget(dbluIdVersion, 1, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("Proyecto"), dbeIdProyecto, pnlDatos), 1, 2);
    rejilla->addWidget(dbeIdProyecto, 1, 3);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Nombre"), dbeNombre, pnlDatos), 2, 0);
    rejilla->addWidget(dbeNombre, 2, 1, 1, 3);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Operador"), dbLUPOperador, pnlDatos), 3, 0);
    rejilla->addWidget(dbLUPOperador, 3, 1);
    rejilla->addWidget(desOperador, 3, 2, 1, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Localidad"), dbLULocalidad, pnlDatos), 4, 0);
    rejilla->addWidget(dbLULocalidad, 4, 1);
    rejilla->addWidget(desLocalidad, 4, 2, 1, 2);
    auto* lblOrigen = Etiqueta(QStringLiteral("&Origen"), dbLUTipoOrigen, pnlDatos);
    lblOrigen->hide();
    rejilla->addWidget(dbchPrincipal, 5, 0, 1, 2);
    rejilla->addWidget(dbLUTipoOrigen, 5, 2, 1, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("Pro&yecto Origen"), dbLUProyectoOrigen, pnlDatos), 6, 0);
    rejilla->addWidget(dbLUProyectoOrigen, 6, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("E&scenario Origen"), dbluEscenarioOrigen, pnlDatos), 6, 2);
    rejilla->addWidget(dbluEscenarioOrigen, 6, 3);
    rejilla->addWidget(bObservaciones, 7, 2);
    rejilla->addWidget(bAlgoritmos, 7, 3);
    Contenido()->addWidget(pnlDatos);

    pnlAcciones = new QWidget(this);
    pnlAcciones->setObjectName(QStringLiteral("pnlAcciones"));
    auto* abajo = new QGridLayout(pnlAcciones);
    DBNavigator = new Navegador(pnlAcciones);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    abajo->addWidget(DBNavigator, 0, 0, 1, 4);
    auto boton = [&](const char* nombre, const char* texto, int fila, int columna) {
        auto* b = new QPushButton(QString::fromUtf8(texto), pnlAcciones);
        b->setObjectName(QString::fromLatin1(nombre));
        abajo->addWidget(b, fila, columna);
        return b;
    };
    bbEdit = boton("bbEdit", "Editar", 1, 0);
    bbSave = boton("bbSave", "Guardar", 1, 1);
    bbCancel = boton("bbCancel", "Cancelar", 1, 2);
    bbDelete = boton("bbDelete", "Eliminar", 1, 3);
    bbModulos = boton("bbModulos", "Modulos", 2, 0);
    bbHabilitar = boton("bbHabilitar", "Habilitar", 2, 1);
    bbEstablecer = boton("bbEstablecer", "Prede&terminar", 2, 2);
    bbReporte = boton("bbReporte", "&Reporte", 2, 3);
    bbCalcular = boton("bbCalcular", "Calcular", 3, 0);
    bbAnalisis = boton("bbAnalisis", "&Analisis", 3, 1);
    bbHelp = boton("bbHelp", "&Ayuda", 3, 2);
    bbCerrar = boton("bbCerrar", "&Cerrar", 3, 3);
    Contenido()->addWidget(pnlAcciones);
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));

    // Each action shows its refusals and errors; none leaves the window.
    ConectarAcciones<TfrmEscenarios>(this,
        {{bbModulos, &TfrmEscenarios::bbModulosClick}, {bAlgoritmos, &TfrmEscenarios::bAlgoritmosClick},
            {bObservaciones, &TfrmEscenarios::bObservacionesClick}, {bbReporte, &TfrmEscenarios::bbReporteClick},
            {bbEstablecer, &TfrmEscenarios::bbEstablecerClick}, {bbCalcular, &TfrmEscenarios::bbCalcularClick},
            {bbHabilitar, &TfrmEscenarios::bbHabilitarClick}},
        [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &VentanaMdi::Cerrar);

    Protocolo p;
    p.DataSource = Kit().modulo().DS(QStringLiteral("DSEscenarios"));
    p.Panel = pnlDatos;
    p.KeyField = QStringLiteral("IdEscenario");
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("Escenario");
    p.ClaveAutomatica = false;
    p.Navigator = DBNavigator;
    p.TabOrderNuevo = Orden(dbeNombre);
    p.TabOrderEditar = Orden(dbeNombre);
    // The current scenario: the rest of the program works on it; Esc goes back to its list.
    p.SiempreLigada = true;
    p.FuenteAlCancelar = QStringLiteral("DSEscenarios");
    ConectarProtocolo(*this, p, bbEdit, bbSave, bbCancel, bbDelete);
}

void TfrmEscenarios::FormCreate()
{
    TModulo& modulo = Kit().modulo();
    TDBdata& db = modulo.dbdata();
    // Operators added meanwhile are offered; the operators window keeps its record.
    db.qryOperadores.Releer();
    for (DataSet* ds : {&db.qryVersiones, &db.qryTipoOrigen, &db.qryLocalidades})
        if (!ds->Active())
            ds->Open();

    // The scenarios of the current project; the current scenario stays current.
    DataSet& esc = db.qryEscenarios;
    if (!esc.Editing()) {
        const DataSet& proyectos = db.qryProyectos;
        const QVariant proyecto = proyectos.Active() && proyectos.RecNo() >= 0
            ? proyectos.Valor(proyectos.IndiceCampo(QStringLiteral("IdProyecto")))
            : QVariant();
        const QVariant anterior = actual("IdEscenario");
        esc.Close();
        esc.SetParam(QStringLiteral("idproyecto"), proyecto);
        esc.Open();
        if (!anterior.isNull())
            esc.Locate(QStringLiteral("IdEscenario"), anterior);
    }
    modulo.AbrirParametrosEscenario();

    DataSource* fuente = modulo.DS(QStringLiteral("DSEscenarios"));
    dbeId->SetDataSource(fuente);
    DBNavigator->SetDataSource(fuente);
    LigarControles(pnlDatos, fuente);

    auto seguir = [this] {
        reabrirLocalidades();
        reabrirEscenariosOrigen();
        dbLUTipoOrigenChange();
    };
    connect(&esc, &DataSet::registroCambiado, this, seguir);
    connect(&esc, &DataSet::reiniciado, this, seguir);
    connect(&esc, &DataSet::campoCambiado, this, [this](int, int campo) {
        const QString nombre = escenarios().Field(campo).nombre;
        if (nombre.compare(QStringLiteral("IdOperador"), Qt::CaseInsensitive) == 0)
            reabrirLocalidades();
        else if (nombre.compare(QStringLiteral("TipoOrigen"), Qt::CaseInsensitive) == 0)
            dbLUTipoOrigenChange();
        else if (nombre.compare(QStringLiteral("IdProyectoOrigen"), Qt::CaseInsensitive) == 0)
            reabrirEscenariosOrigen();
    });
    // The number of a stored scenario is its key: it is not retyped while the scenario is edited.
    // A cancelled edit brings the stored operator and origin back.
    connect(&esc, &DataSet::estadoCambiado, this, [this, seguir](EstadoDataSet e) {
        dbeId->setReadOnly(e == EstadoDataSet::Editando);
        seguir();
    });
    seguir();

    if (TfrmRun* run = m_enlaces.corrida.Existente())
        connect(run, &TfrmRun::enCursoCambiado, this, &TfrmEscenarios::corridaEnCurso, Qt::UniqueConnection);
}

void TfrmEscenarios::reabrirLocalidades()
{
    const QVariant operador = actual("IdOperador");
    if (qryOperadorLocalidad.Active()
        && qryOperadorLocalidad.Param(QStringLiteral("IDOperador")).toString() == operador.toString())
        return;
    qryOperadorLocalidad.Close();
    qryOperadorLocalidad.SetParam(QStringLiteral("IDOperador"), operador.isNull() ? QVariant() : operador.toInt());
    qryOperadorLocalidad.Open();
}

void TfrmEscenarios::reabrirEscenariosOrigen()
{
    const QVariant proyecto = actual("IdProyectoOrigen");
    if (qryEscenariosOrigen.Active()
        && qryEscenariosOrigen.Param(QStringLiteral("idproyecto")).toString() == proyecto.toString())
        return;
    qryEscenariosOrigen.Close();
    qryEscenariosOrigen.SetParam(QStringLiteral("idproyecto"), proyecto.isNull() ? QVariant() : proyecto.toInt());
    qryEscenariosOrigen.Open();
}

void TfrmEscenarios::dbLUTipoOrigenChange()
{
    const bool clonado
        = actual("TipoOrigen").toString().trimmed().compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0;
    dbLUProyectoOrigen->setEnabled(clonado);
    dbluEscenarioOrigen->setEnabled(clonado);
    DataSet& esc = escenarios();
    if (clonado || !esc.Editing())
        return;
    for (const char* campo : {"IdProyectoOrigen", "IdEscenarioOrigen"})
        if (!actual(campo).isNull())
            esc.FieldByName(QString::fromLatin1(campo)).SetValue(QVariant());
}

void TfrmEscenarios::corridaEnCurso(bool enCurso)
{
    pnlDatos->setEnabled(!enCurso);
    pnlAcciones->setEnabled(!enCurso);
}

// ---- scenario actions

bool TfrmEscenarios::accionPermitida(bool exigirGrabado)
{
    if (!Kit().ExisteEscenario())
        return false;
    if (exigirGrabado && escenarios().Editing()) {
        Kit().interaccion().Informar(kDebeGrabarEscenario);
        return false;
    }
    return true;
}

void TfrmEscenarios::bbModulosClick()
{
    if (!accionPermitida(true))
        return;
    if (!m_enlaces.AbrirVentana || !m_enlaces.AbrirVentana(QStringLiteral("TfrmEscenarioModulos"))) {
        Kit().interaccion().Informar(kNoDisponible);
        return;
    }
    DataSet& modulos = Kit().modulo().dbdata().qryEscenarioModulos;
    modulos.Close();
    modulos.SetParam(QStringLiteral("Idproyecto"), actual("IdProyecto").toInt());
    modulos.SetParam(QStringLiteral("IdEscenario"), actual("IdEscenario").toInt());
    modulos.Open();
}

void TfrmEscenarios::bAlgoritmosClick()
{
    if (!accionPermitida(true))
        return;
    QWidget* ventana = m_enlaces.AbrirVentana ? m_enlaces.AbrirVentana(TfrmAlgoritmos::Clase) : nullptr;
    if (!ventana) {
        Kit().interaccion().Informar(kNoDisponible);
        return;
    }
    // An editor already open shows the rows of the scenario current now.
    if (auto* algoritmos = qobject_cast<TfrmAlgoritmos*>(ventana))
        algoritmos->AbrirEscenarioActual();
}

void TfrmEscenarios::bObservacionesClick()
{
    if (!accionPermitida(false))
        return;
    EditarNotas(this, Kit().modulo().DS(QStringLiteral("DSEscenarios")), QStringLiteral("Descripcion"),
        QStringLiteral("Editor de Observaciones"), AlAbrirNotas);
}

void TfrmEscenarios::bbReporteClick()
{
    if (!accionPermitida(true))
        return;
    if (AlVerReporte)
        AlVerReporte(QStringLiteral("prEscenarios"));
    else
        VerReporteLista(QStringLiteral("prEscenarios"), Kit().modulo(), nullptr, this);
}

void TfrmEscenarios::bbEstablecerClick()
{
    if (!accionPermitida(true))
        return;
    TModulo& modulo = Kit().modulo();
    DataSet& pref = modulo.QryPreferencias;
    if (!pref.Active() || pref.IsEmpty())
        modulo.AbrirPreferencias();
    const QVariant escenario = actual("IdEscenario");
    pref.Edit();
    try {
        pref.FieldByName(QStringLiteral("LoadEscenario")).SetValue(escenario);
        // The default scenario is looked up in the default project: both are stored together.
        pref.FieldByName(QStringLiteral("LoadProyecto")).SetValue(actual("IdProyecto"));
        pref.Post();
    } catch (...) {
        pref.Cancel();
        throw;
    }
    if (m_enlaces.PanelPrincipal)
        m_enlaces.PanelPrincipal(2, QStringLiteral("Escenario Activo:") + valores::ComoTexto(escenario));
}

void TfrmEscenarios::bbCalcularClick()
{
    if (!accionPermitida(true))
        return;
    TfrmRun* run = m_enlaces.corrida.Mostrar(Kit());
    if (!run) {
        Kit().interaccion().Informar(kNoDisponible);
        return;
    }
    connect(run, &TfrmRun::enCursoCambiado, this, &TfrmEscenarios::corridaEnCurso, Qt::UniqueConnection);
    if (QWidget* proyectos = m_enlaces.corrida.registro->Ventana(QStringLiteral("TfrmProyectos")))
        ColocarALaDerecha(run, proyectos);
    run->RunOneEscenario();
}

void TfrmEscenarios::bbHabilitarClick()
{
    if (!accionPermitida(true))
        return;
    Interaccion& ui = Kit().interaccion();
    if (!valores::ComoLogico(actual("Estado"))) {
        ui.Informar(QStringLiteral("Este Escenario se encuentra Habilitado."));
        return;
    }
    if (!ui.Preguntar(kCalculado) || !ui.Preguntar(kRealmente))
        return;
    // The run state is written by key, as the run writes it.
    HabilitarEscenario(Kit().modulo().dbdata().Connection, actual("IdProyecto").toInt(), actual("IdEscenario").toInt());
    escenarios().Refresh();
}

} // namespace peln
