/*
 * The projects window builds three stacked parts: a data panel bound to the module's shared
 * projects query, a grid over the shared scenarios query, and a grid of action buttons. The
 * constructor runs crearControles, which creates the widgets and hands the panel, key control,
 * navigator and edit buttons to the record protocol, and then FormCreate, which reopens the
 * queries for the current user, binds the controls and connects every project change to
 * cargarEscenarios so the grid follows the current project. Each action first checks that a
 * project exists or that nothing is being edited, and tells the user through Interaccion when it
 * cannot go on. While the run window reports a run in progress, the data and action panels are
 * disabled.
 */
#include "TfrmProyectos.h"

#include "TfrmEscenarios.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/Teclas.h"
#include "maintenance/EstadoCalculo.h"
#include "model/windows/ModeloColumnas.h"
#include "reports/windows/listas/VentanasListas.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace peln {

using namespace escenarios;

namespace {

// Shown by hayProyectos whenever qryProyectos is empty, which stops Predeterminar, Reporte and
// Habilitar.
const QString kSinProyectos = QStringLiteral("Debe tener al menos un Proyecto, para realizar esta operación.");
// The first of the two questions in bbHabilitarClick. Answering no to either one leaves the
// scenarios as they are.
const QString kParcial = QStringLiteral("Este Proyecto se Encuentra Parcial o Totalmente Calculado.\r\nSí lo Habilita "
                                        "perderá los calculos ya elaborados.  Desea Habilitarlo?");

// The statements of "Habilitar" are tried a second time before their error is shown.
template <class F> auto dosIntentos(F f)
{
    // Only ErrorUsuario is retried, and only once. Other exceptions leave from the first call, and
    // an ErrorUsuario from the second call reaches the caller of bbHabilitarClick. The result type
    // is whatever f returns.
    try {
        return f();
    } catch (const ErrorUsuario&) {
        return f();
    }
}

} // namespace

const QString TfrmProyectos::Clase = QStringLiteral("TfrmProyectos");

TfrmProyectos::TfrmProyectos(UntUtilities& kit, EnlacesEscenarios enlaces, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Proyectos"), QStringLiteral("proyecto.chm::/kovi/manejo_proy.htm"), parent)
    , m_enlaces(std::move(enlaces))
{
    setObjectName(QStringLiteral("frmProyectos"));
    // The controls must exist first, because FormCreate binds dbeId, DBText1, dbpdFecha,
    // dbreObservaciones and DBNavigatorEscenarios.
    crearControles();
    FormCreate();
}

void TfrmProyectos::crearControles()
{
    TDBdata& db = Kit().modulo().dbdata();
    pnlDatos = new QFrame(this);
    pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
    auto* rejilla = new QGridLayout(pnlDatos);

    dbeId = new BusquedaDialogoDatos(pnlDatos);
    ConfigurarClave(dbeId, &db.qryProyectos, QStringLiteral("IdProyecto"), QStringLiteral("Nombre"));
    dbeId->SetDialogo(QStringLiteral("Proyectos"),
        {{QStringLiteral("IdProyecto"), QStringLiteral("Proyecto")}, {QStringLiteral("Nombre"), QString()},
            {QStringLiteral("IdUsuario"), QString()}});
    DBText1 = new EtiquetaDatos(pnlDatos);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetDataField(QStringLiteral("IdProyecto"));
    NumeroGrande(DBText1);
    // Builds a bound EditDatos. The tab orders set in this method are dbeNombre 1, dbeDesOperador
    // 3, dbeUserName 4 and dbpdFecha 5. dbluOperador is given none here.
    auto edit = [this](const char* nombre, const char* campo, bool soloLectura, int orden) {
        auto* e = new EditDatos(pnlDatos);
        e->setObjectName(QString::fromLatin1(nombre));
        e->SetDataField(QString::fromLatin1(campo));
        e->setReadOnly(soloLectura);
        FijarOrden(e, orden);
        return e;
    };
    dbeNombre = edit("dbeNombre", "Nombre", false, 1);
    dbluOperador = new BusquedaDatos(pnlDatos);
    dbluOperador->setObjectName(QStringLiteral("dbluOperador"));
    dbluOperador->SetDataField(QStringLiteral("IdOperador"));
    dbluOperador->SetOrigen(&db.qryOperadores, QStringLiteral("IdOperador"), QStringLiteral("Nombre"));
    // Read-only because they show the operator's description and the user id of the record, which
    // are not typed in these controls.
    dbeDesOperador = edit("dbeDesOperador", "DesOperador", true, 3);
    dbeUserName = edit("dbeUserName", "IdUsuario", true, 4);
    dbpdFecha = new SelectorFecha(pnlDatos);
    dbpdFecha->setObjectName(QStringLiteral("dbpdFecha"));
    dbpdFecha->SetDataField(QStringLiteral("Fecha"));
    FijarOrden(dbpdFecha, 5);
    dbreObservaciones = new TextoEnriquecidoDatos(pnlDatos);
    dbreObservaciones->setObjectName(QStringLiteral("dbreObservaciones"));
    dbreObservaciones->SetDataField(QStringLiteral("Observaciones"));
    // Kept hidden, since Observaciones is edited through bObservacionesClick's notes editor.
    // FormCreate still binds the control to DSProyectos.
    dbreObservaciones->hide();
    DBNavigator = new Navegador(pnlDatos);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    // Only moving and refreshing are offered. Editing, saving, cancelling and deleting go through
    // bbEdit, bbSave, bbCancel and bbDelete, which ConectarProtocolo wires.
    DBNavigator->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});

    // Labels sit in column 0 of rows 0–4, with the controls in columns 1–2. The navigator spans
    // all three columns in row 5.
    rejilla->addWidget(Etiqueta(QStringLiteral("&Buscar Proyecto"), dbeId, pnlDatos), 0, 0);
    rejilla->addWidget(dbeId, 0, 1);
    rejilla->addWidget(DBText1, 0, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Proyecto"), dbeNombre, pnlDatos), 1, 0);
    // Spans columns 1 and 2 because this row has no third control.
    rejilla->addWidget(dbeNombre, 1, 1, 1, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("Operador"), dbluOperador, pnlDatos), 2, 0);
    rejilla->addWidget(dbluOperador, 2, 1);
    rejilla->addWidget(dbeDesOperador, 2, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Usuario"), dbeUserName, pnlDatos), 3, 0);
    rejilla->addWidget(dbeUserName, 3, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Fecha de Creación"), dbpdFecha, pnlDatos), 4, 0);
    rejilla->addWidget(dbpdFecha, 4, 1);
    rejilla->addWidget(DBNavigator, 5, 0, 1, 3);
    Contenido()->addWidget(pnlDatos);

    auto* medio = new QWidget(this);
    auto* capaMedio = new QVBoxLayout(medio);
    DBGEscenarios = new QTableView(medio);
    DBGEscenarios->setObjectName(QStringLiteral("DBGEscenarios"));
    capaMedio->addWidget(Etiqueta(QStringLiteral("&Escenarios"), DBGEscenarios, medio));
    // Each pair gives a qryEscenarios field name and then its column title.
    auto* modelo = new ModeloColumnas(&db.qryEscenarios,
        {{QStringLiteral("IdEscenario"), QStringLiteral("Escenario")},
            {QStringLiteral("Nombre"), QStringLiteral("Nombre")},
            {QStringLiteral("Descripcion"), QStringLiteral("Descripcion")},
            {QStringLiteral("IdEscenarioOrigen"), QStringLiteral("Escenario Origen")},
            {QStringLiteral("DesOperador"), QStringLiteral("Operador")},
            {QStringLiteral("DesLocalidad"), QStringLiteral("Localidad")},
            {QStringLiteral("IdProyectoOrigen"), QStringLiteral("Proyecto Origen")},
            {QStringLiteral("IdVersion"), QStringLiteral("Versión")},
            {QStringLiteral("Principal"), QStringLiteral("Principal")},
            {QStringLiteral("DesTipoOrigen"), QStringLiteral("Origen")}},
        DBGEscenarios);
    modelo->Mostrar(DBGEscenarios);
    DBGEscenarios->setWordWrap(true);
    DBGEscenarios->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Errors raised while moving through the scenario rows are shown like any other user error.
    connect(modelo, &ModeloColumnas::errorMovimiento, this, &TfrmProyectos::MostrarError);
    connect(DBGEscenarios, &QTableView::doubleClicked, this, [this] { CargaEscenariosFrm(); });
    // Lets eventFilter catch Ctrl+E while the grid has focus.
    DBGEscenarios->installEventFilter(this);
    DBNavigatorEscenarios = new Navegador(medio);
    DBNavigatorEscenarios->setObjectName(QStringLiteral("DBNavigatorEscenarios"));
    DBNavigatorEscenarios->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior,
        BotonNavegador::Siguiente, BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    capaMedio->addWidget(DBGEscenarios);
    capaMedio->addWidget(DBNavigatorEscenarios);
    // Stretch 1 gives the scenario grid the window's spare height. The two panels keep their
    // natural size.
    Contenido()->addWidget(medio, 1);

    pnlAcciones = new QWidget(this);
    pnlAcciones->setObjectName(QStringLiteral("pnlAcciones"));
    auto* abajo = new QGridLayout(pnlAcciones);
    // Captures the local layout by reference, so it is only used inside this method. An & in the
    // text gives the button's Alt shortcut.
    auto boton = [&](const char* nombre, const char* texto, int fila, int columna) {
        auto* b = new QPushButton(QString::fromUtf8(texto), pnlAcciones);
        b->setObjectName(QString::fromLatin1(nombre));
        abajo->addWidget(b, fila, columna);
        return b;
    };
    bbEdit = boton("bbEdit", "Editar", 0, 0);
    bbSave = boton("bbSave", "Guardar", 0, 1);
    bbCancel = boton("bbCancel", "Cancelar", 0, 2);
    bbDelete = boton("bbDelete", "Eliminar", 0, 3);
    bObservaciones = boton("bObservaciones", "Observac&iones", 0, 4);
    bbEscenarios = boton("bbEscenarios", "Escenarios...", 0, 5);
    bbEscenarios->setToolTip(QStringLiteral("Abre la ventana de escenarios del proyecto (también Ctrl+E o doble "
                                            "clic en la lista de escenarios)."));
    bbCalcular = boton("bbCalcular", "Calcular", 1, 0);
    bbPredeterminar = boton("bbPredeterminar", "Predeterminar", 1, 1);
    bbReporte = boton("bbReporte", "&Reporte", 1, 2);
    bbHabilitar = boton("bbHabilitar", "Habilitar", 1, 3);
    bbHelp = boton("bbHelp", "&Ayuda", 1, 4);
    bbCerrar = boton("bbCerrar", "&Cerrar", 1, 5);
    Contenido()->addWidget(pnlAcciones);
    // The "Acción" label is inserted at index 0, ahead of anything already in the status bar.
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));

    // The five listed actions get their errors through the last lambda. bbEscenarios is not in
    // this list, so its handler below catches ErrorUsuario itself, as eventFilter does for Ctrl+E.
    ConectarAcciones<TfrmProyectos>(this,
        {{bbCalcular, &TfrmProyectos::bbCalcularClick}, {bbPredeterminar, &TfrmProyectos::bbPredeterminarClick},
            {bbReporte, &TfrmProyectos::bbReporteClick}, {bbHabilitar, &TfrmProyectos::bbHabilitarClick},
            {bObservaciones, &TfrmProyectos::bObservacionesClick}},
        [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &VentanaMdi::Cerrar);
    connect(bbEscenarios, &QPushButton::clicked, this, [this] {
        try {
            CargaEscenariosFrm();
        } catch (const ErrorUsuario& e) {
            MostrarError(e.texto());
        }
    });

    Protocolo p;
    p.DataSource = Kit().modulo().DS(QStringLiteral("DSProyectos"));
    p.Panel = pnlDatos;
    p.KeyField = QStringLiteral("idProyecto");
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("Proyecto");
    // The key is not generated. Together with enActualizacion on IdProyecto in FormCreate, this
    // lets a new project take the number typed in dbeId.
    p.ClaveAutomatica = false;
    p.Navigator = DBNavigator;
    // A new record starts the tab order at dbeNombre. Editing an existing one starts at dbpdFecha.
    p.TabOrderNuevo = Orden(dbeNombre);
    p.TabOrderEditar = Orden(dbpdFecha);
    // The current project: the rest of the program works on it, and another user's is refused.
    p.SiempreLigada = true;
    p.DeOtroUsuario = true;
    ConectarProtocolo(*this, p, bbEdit, bbSave, bbCancel, bbDelete);
    // The key control shows the current record's key: the window opens showing that record.
    AbrirEnLaClaveMostrada();
}

void TfrmProyectos::FormCreate()
{
    TModulo& modulo = Kit().modulo();
    TDBdata& db = modulo.dbdata();
    // Operators added meanwhile are offered; the operators window keeps its record.
    db.qryOperadores.Releer();
    // Opened only when closed, so a dataset already open elsewhere keeps its current row.
    for (DataSet* ds : {&db.qryTipoOrigen, &db.qryLocalidades})
        if (!ds->Active())
            ds->Open();

    // A project started from "Buscar Proyecto" takes the number typed there.
    DataSet& proyectos = db.qryProyectos;
    proyectos.DefinirCampo(QStringLiteral("IdProyecto")).enActualizacion = true;
    // A project being edited is left untouched, so unsaved changes survive. Otherwise the query is
    // reopened for the current user and the previous row is looked up again. For example, if
    // project 7 was current, Locate goes back to 7. If the query was closed or had no row, the
    // value is null and no Locate is made.
    if (!proyectos.Editing()) {
        const QVariant anterior = proyectos.Active() && proyectos.RecNo() >= 0
            ? proyectos.Valor(proyectos.IndiceCampo(QStringLiteral("IdProyecto")))
            : QVariant();
        proyectos.Close();
        proyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        proyectos.Open();
        if (!anterior.isNull())
            proyectos.Locate(QStringLiteral("IdProyecto"), anterior);
    }
    // Fills the grid for the project that is current after the reopen.
    cargarEscenarios();

    // Bound from the start: the key, the number label, the date and the notes; the other
    // fields once a project is looked up.
    DataSource* fuente = modulo.DS(QStringLiteral("DSProyectos"));
    for (ControlDatos* c : std::initializer_list<ControlDatos*>{dbeId, DBText1, dbpdFecha, dbreObservaciones})
        c->SetDataSource(fuente);
    DBNavigatorEscenarios->SetDataSource(modulo.DS(QStringLiteral("DSEscenarios")));

    // The grid shows the scenarios of whatever project becomes current.
    for (auto senal : {&DataSet::registroCambiado, &DataSet::filaCambiada, &DataSet::filaEliminada})
        connect(&proyectos, senal, this, [this](int) { cargarEscenarios(); });
    // reiniciado covers a reset of the dataset that sends none of the row signals above.
    connect(&proyectos, &DataSet::reiniciado, this, &TfrmProyectos::cargarEscenarios);
    // The key control is locked only while a record is being edited, so the key cannot change
    // mid-edit. In any other state it is writable again.
    connect(&proyectos, &DataSet::estadoCambiado, this,
        [this](EstadoDataSet e) { dbeId->setReadOnly(e == EstadoDataSet::Editando); });

    // Covers a run window that was already open before this one. With UniqueConnection, a later
    // bbCalcularClick does not add a second connection.
    if (TfrmRun* run = m_enlaces.corrida.Existente())
        connect(run, &TfrmRun::enCursoCambiado, this, &TfrmProyectos::corridaEnCurso, Qt::UniqueConnection);
}

void TfrmProyectos::cargarEscenarios()
{
    TModulo& modulo = Kit().modulo();
    const DataSet& proyectos = modulo.dbdata().qryProyectos;
    const DataSet& esc = modulo.dbdata().qryEscenarios;
    // A scenario being edited keeps its record; one already of this project keeps its place.
    if (!proyectos.Active() || proyectos.IsEmpty() || esc.Editing())
        return;
    const QVariant proyecto = proyectos.Valor(proyectos.IndiceCampo(QStringLiteral("IdProyecto")));
    // The parameter and the key are compared as text. With both at 12, "12" equals "12" and no
    // reload happens. Any other value reloads the scenarios through LoadEscenarios.
    if (esc.Active() && esc.Param(QStringLiteral("idproyecto")).toString() == proyecto.toString())
        return;
    modulo.LoadEscenarios();
}

bool TfrmProyectos::hayProyectos()
{
    if (!Kit().modulo().dbdata().qryProyectos.IsEmpty())
        return true;
    Kit().interaccion().Informar(kSinProyectos);
    return false;
}

// Only the data panel and the action buttons are disabled. The scenario grid and its navigator
// stay usable during a run.
void TfrmProyectos::corridaEnCurso(bool enCurso)
{
    pnlDatos->setEnabled(!enCurso);
    pnlAcciones->setEnabled(!enCurso);
}

// ---- keys and placing

void TfrmProyectos::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* foco = focusWidget();
    // isAncestorOf also covers an editor open inside a grid cell. There, Enter goes to the base
    // class, so the grid handles it.
    if (enter && !(foco && (foco == DBGEscenarios || DBGEscenarios->isAncestorOf(foco)))) {
        focusNextChild();
        e->accept();
        return;
    }
    VentanaMdi::keyPressEvent(e);
}

bool TfrmProyectos::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == DBGEscenarios && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_E && teclas::Estado(k->modifiers()) == Qt::ControlModifier) {
            try {
                CargaEscenariosFrm();
            } catch (const ErrorUsuario& e) {
                MostrarError(e.texto());
            }
            // Ctrl+E is consumed here. Every other key or event goes on to the base class.
            return true;
        }
    }
    return VentanaMdi::eventFilter(objeto, evento);
}

void TfrmProyectos::showEvent(QShowEvent* e)
{
    VentanaMdi::showEvent(e);
    // Places the window at (0, 0) only the first time it is shown. Later shows keep wherever the
    // user moved it.
    if (m_colocada)
        return;
    m_colocada = true;
    RegistroVentanas::Colocar(this, QPoint(0, 0));
}

// ---- project actions

TfrmEscenarios* TfrmProyectos::CargaEscenariosFrm()
{
    TDBdata& db = Kit().modulo().dbdata();
    Interaccion& ui = Kit().interaccion();
    // The checks run in order: an unsaved project, then an unsaved scenario, then a missing
    // current project. Each one informs the user and returns nullptr before any window opens.
    if (db.qryProyectos.Editing()) {
        ui.Informar(QStringLiteral("Debe Guardar el Proyecto, antes de Poder Manejar Escenarios."));
        return nullptr;
    }
    if (db.qryEscenarios.Editing()) {
        ui.Informar(QStringLiteral("Debe Guardar el Escenario, antes de Poder Seleccionar otro Escenario."));
        return nullptr;
    }
    const DataSet& p = db.qryProyectos;
    // RecNo below 0 means there is no current row. A null IdProyecto also counts as having no
    // project.
    if (p.IsEmpty() || p.RecNo() < 0 || p.Valor(p.IndiceCampo(QStringLiteral("IdProyecto"))).isNull()) {
        ui.Informar(QStringLiteral("Debe Crear un Proyecto Primero, antes de Poder Manejar Escenarios."));
        return nullptr;
    }
    // Opens the scenarios for the current project when the query is closed.
    if (!db.qryEscenarios.Active())
        Kit().modulo().LoadEscenarios();
    RegistroVentanas* registro = m_enlaces.corrida.registro;
    // Without a registry, nothing opens and the user is not told.
    if (!registro)
        return nullptr;
    UntUtilities& kit = Kit();
    const EnlacesEscenarios enlaces = m_enlaces;
    // qobject_cast yields nullptr if the window registered under this name is not a
    // TfrmEscenarios.
    auto* w = qobject_cast<TfrmEscenarios*>(registro->Abrir(
        TfrmEscenarios::Clase, [&kit, &enlaces]() -> QWidget* { return new TfrmEscenarios(kit, enlaces); }));
    ColocarALaDerecha(w, this);
    return w;
}

void TfrmProyectos::bbCalcularClick()
{
    // A null result means the run window cannot be shown, which the user is told. UniqueConnection
    // below keeps repeated clicks from stacking connections to corridaEnCurso.
    TfrmRun* run = m_enlaces.corrida.Mostrar(Kit());
    if (!run) {
        Kit().interaccion().Informar(kNoDisponible);
        return;
    }
    connect(run, &TfrmRun::enCursoCambiado, this, &TfrmProyectos::corridaEnCurso, Qt::UniqueConnection);
    ColocarALaDerecha(run, this);
}

void TfrmProyectos::bbPredeterminarClick()
{
    if (!hayProyectos())
        return;
    const DataSet& p = Kit().modulo().dbdata().qryProyectos;
    if (p.Editing()) {
        Kit().interaccion().Informar(QStringLiteral("Debe Guardar el Proyecto, antes de Poder Predeterminarlo."));
        return;
    }
    const QVariant proyecto = p.Valor(p.IndiceCampo(QStringLiteral("IdProyecto")));
    TModulo& modulo = Kit().modulo();
    DataSet& pref = modulo.QryPreferencias;
    // Opens the preferences when they are closed or empty, before the record is put in edit.
    if (!pref.Active() || pref.IsEmpty())
        modulo.AbrirPreferencias();
    pref.Edit();
    try {
        pref.FieldByName(QStringLiteral("LoadProyecto")).SetValue(proyecto);
        pref.Post();
    } catch (...) {
        pref.Cancel();
        throw;
    }
    // Slot 1 of the main panel shows "Proyecto Activo:" followed directly by the key as text, with
    // no space.
    if (m_enlaces.PanelPrincipal)
        m_enlaces.PanelPrincipal(1, QStringLiteral("Proyecto Activo:") + valores::ComoTexto(proyecto));
}

void TfrmProyectos::bbReporteClick()
{
    if (!hayProyectos())
        return;
    // When the test hook is set, it receives "prProyecto" and no report window is made.
    if (AlVerReporte)
        AlVerReporte(QStringLiteral("prProyecto"));
    else
        VerReporteLista(QStringLiteral("prProyecto"), Kit().modulo(), nullptr, this);
}

void TfrmProyectos::bObservacionesClick()
{
    EditarNotas(this, Kit().modulo().DS(QStringLiteral("DSProyectos")), QStringLiteral("Observaciones"),
        QStringLiteral("Editor de Observaciones"), AlAbrirNotas);
    // Focus returns to the key control after the notes editor.
    dbeId->setFocus();
}

void TfrmProyectos::bbHabilitarClick()
{
    if (!hayProyectos())
        return;
    TDBdata& db = Kit().modulo().dbdata();
    Interaccion& ui = Kit().interaccion();
    // Reopening the scenarios would drop a scenario being edited.
    if (db.qryEscenarios.Editing()) {
        ui.Informar(kDebeGrabarEscenario);
        return;
    }
    const DataSet& p = db.qryProyectos;
    // QVariant::toInt gives 0 for a null or non-numeric key.
    const int proyecto = p.Valor(p.IndiceCampo(QStringLiteral("IdProyecto"))).toInt();
    const int calculados = dosIntentos([&] { return EscenariosCalculados(db.Connection, proyecto); });
    // Nothing is asked when there are no computed scenarios. With, say, 3 computed ones, both
    // confirmations follow.
    if (calculados <= 0) {
        ui.Informar(QStringLiteral("No hay Escenarios para Habilitar."));
        return;
    }
    if (!ui.Preguntar(kParcial) || !ui.Preguntar(kRealmente))
        return;
    dosIntentos([&] { return HabilitarEscenariosProyecto(db.Connection, proyecto); });
    // The grid is refreshed when the scenarios are open, or loaded otherwise, so it shows the
    // re-enabled scenarios.
    if (db.qryEscenarios.Active())
        db.qryEscenarios.Refresh();
    else
        Kit().modulo().LoadEscenarios();
    // An open run window reloads its tasks to match the re-enabled scenarios. With no run window,
    // nothing more happens.
    if (TfrmRun* run = m_enlaces.corrida.Existente())
        run->RecargarTareas();
}

} // namespace peln
