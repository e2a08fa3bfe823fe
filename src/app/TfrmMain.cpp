#include "TfrmMain.h"

#include "data/windows/Atajos.h"

#include "BarraEstado.h"
#include "Identificacion.h"
#include "TfrmAboutBox.h"
#include "TfrmPreferencias.h"
#include "TfrmPrivilegios.h"
#include "VentanasSubsistemas.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/Seguridad.h"
#include "data/windows/Atajos.h"
#include "data/windows/Ayuda.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "reports/windows/listas/VentanasListas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <optional>

namespace peln {

namespace {

const int AnchosPaneles[] = {135, 120, 120, 120, 120, 200, 200, 50};
const QString NoDisponible = QStringLiteral("Esta función aún no forma parte del programa.");

QVariant valorActual(const DataSet& ds, const char* campo)
{
    if (!ds.Active() || ds.IsEmpty() || ds.RecNo() < 0)
        return {};
    return ds.Valor(ds.RecNo(), QString::fromLatin1(campo));
}

// Wait cursor for the length of a scope, restored on every exit path.
class CursorEspera {
public:
    explicit CursorEspera(Qt::CursorShape forma = Qt::WaitCursor) { QApplication::setOverrideCursor(forma); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmMain::TfrmMain(TDBdata& dbdata, TModulo& modulo, Seguridad& seguridad, Interaccion& dialogos,
    ProveedorCredenciales& credenciales, QWidget* parent)
    : QMainWindow(parent)
    , Timer(new QTimer(this))
    , m_dbdata(dbdata)
    , m_modulo(modulo)
    , m_seguridad(seguridad)
    , m_dialogos(dialogos)
    , m_credenciales(credenciales)
    , m_area(new QMdiArea(this))
    , m_registro(new RegistroVentanas(m_area, this))
    , m_kit(std::make_unique<UntUtilities>(modulo))
{
    m_contexto.kit = m_kit.get();
    m_contexto.registro = m_registro;
    RegistroVentanas::FijarPrincipal(m_registro);
    m_contexto.panelPrincipal = [this](int i, const QString& texto) {
        if (QLabel* p = Panel(i))
            p->setText(texto);
    };
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("PEL-NOR+AX"));
    m_area->setBackground(QColor(128, 0, 128));
    m_area->setWhatsThis(QStringLiteral("Área de trabajo: aquí se abren las ventanas de la herramienta."));
    setCentralWidget(m_area);
    Ayuda::FijarTema(this, Ayuda::TemaPrincipal);
    // The main window's keys act only where no child window or text field takes them.
    ReservarTeclasEdicion(QCoreApplication::instance());

    crearPaneles();
    crearAcciones();
    crearMenus();

    auto* barra = addToolBar(QStringLiteral("ToolBar1"));
    barra->setObjectName(QStringLiteral("ToolBar1"));
    barra->setMovable(false);
    QAction* queEs = QWhatsThis::createAction(this);
    queEs->setObjectName(QStringLiteral("BtnContexthelp"));
    queEs->setText(QStringLiteral("Que es Esto?"));
    // Shift+F1 belongs to the menu item "Que es esto?": one key, one action.
    queEs->setShortcut(QKeySequence());
    barra->addAction(queEs);
    QAction* contenido = barra->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Ayuda"),
        this, [this] { Ayuda::MostrarTema(Ayuda::TemaContenido, this); });
    contenido->setObjectName(QStringLiteral("BtnHelpTOC"));
    contenido->setToolTip(QStringLiteral("Displays the contents of the help file"));

    // F1 opens the topic of the active window, or the main window's.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        QWidget* foco = QApplication::focusWidget();
        if (!foco && m_area->activeSubWindow())
            foco = m_area->activeSubWindow()->widget();
        Ayuda::MostrarTema(Ayuda::TemaDe(foco ? foco : this), this);
    });

    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    Timer->start();
    AplicarPrivilegios();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FijarModelo(TDatos& datos, std::function<void(Corrida&)> pasos)
{
    m_contexto.datos = &datos;
    m_contexto.pasos = std::move(pasos);
}

void TfrmMain::crearPaneles()
{
    const char* textos[] = {"", "Proyecto:", "Escenario:", "Versión:", "Operador:", "Localidad:", "Usuario:", ""};
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QLabel(QString::fromUtf8(textos[i]), this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The design widths are the least: a longer text ("Sin Escenario Activo.") widens its panel.
        panel->setMinimumWidth(AnchosPaneles[i]);
        panel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        statusBar()->addWidget(panel);
        m_paneles << panel;
    }
    statusBar()->setWhatsThis(QStringLiteral("Fecha y hora, proyecto, escenario, versión, operador y localidad del "
                                             "escenario actual, y el usuario que ingresó."));
}

void TfrmMain::crearAcciones()
{
    for (const AccionPrincipal& a : AccionesPrincipales()) {
        auto* accion = new QAction(QString::fromUtf8(a.caption), this);
        accion->setObjectName(QString::fromLatin1(a.nombre));
        accion->setWhatsThis(QStringLiteral("<b>%1</b><br>%2: privilegio %3.")
                                 .arg(QString::fromUtf8(a.caption), QString::fromUtf8(a.categoria))
                                 .arg(a.privilegio));
        m_acciones.insert(accion->objectName(), accion);
        m_privilegios.insert(accion, a.privilegio);
        if (a.efecto == EfectoAccion::Ventana)
            m_clases.insert(accion, QString::fromLatin1(a.clase));
        if (!disponible(a))
            accion->setStatusTip(NoDisponible);
    }
    // The two distribution items change the scenario's data: they carry a privilege too.
    const struct {
        const char* nombre;
        const char* texto;
        const char* clase;
    } distribucion[] = {
        {"actIncrementales", "Distribución de Costos Incrementales", "TfrmIncrementales"},
        {"actPonderados", "Distribución de Costos Ponderados", "TfrmPonderados"},
    };
    for (const auto& d : distribucion) {
        auto* accion = new QAction(QString::fromUtf8(d.texto), this);
        accion->setObjectName(QString::fromLatin1(d.nombre));
        m_acciones.insert(accion->objectName(), accion);
        m_privilegios.insert(accion, PrivilegioDistribucion);
        m_clases.insert(accion, QString::fromLatin1(d.clase));
    }

    for (auto it = m_privilegios.cbegin(); it != m_privilegios.cend(); ++it) {
        QAction* accion = it.key();
        const int privilegio = it.value();
        const AccionPrincipal* a = AccionPorNombre(accion->objectName());
        std::function<void()> efecto;
        if (m_clases.contains(accion)) {
            const QString clase = m_clases.value(accion);
            const bool guarda = a && a->guarda;
            efecto = [this, clase, guarda] { abrirVentana(clase, guarda); };
        }
        const QString nombre = accion->objectName();
        if (nombre == u"actProyectos")
            efecto = [this] { actProyectosExecute(); };
        else if (nombre == u"actPreferencias")
            efecto = [this] { actPreferenciasExecute(); };
        else if (nombre == u"actAdministrarSeguridad")
            efecto = [this] { actAdministrarSeguridadExecute(); };
        else if (nombre == u"actLogon")
            efecto = [this] { actLogonExecute(); };
        else if (nombre == u"actCostoRed")
            efecto = [this] { VerCostoLinea(m_area, m_modulo); };
        else if (a && a->efecto == EfectoAccion::Hoja)
            efecto = [this, nombre] { AbrirHojaInformacion(*m_registro, m_modulo, nombre, {}, this); };
        if (efecto)
            connect(accion, &QAction::triggered, this, [this, privilegio, efecto] { ejecutar(privilegio, efecto); });
    }
}

QAction* TfrmMain::accionMenu(QMenu* menu, const char* nombre, const QString& texto, const QKeySequence& atajo)
{
    QAction* a = m_acciones.value(QString::fromLatin1(nombre));
    if (!texto.isEmpty())
        a->setText(texto);
    if (!atajo.isEmpty())
        a->setShortcut(atajo);
    menu->addAction(a);
    return a;
}

QMenu* TfrmMain::submenu(QMenu* padre, const char* nombre, const QString& texto)
{
    QMenu* m = padre->addMenu(texto);
    if (nombre) {
        // A submenu whose parent action the user lacks is disabled with it.
        QAction* a = m_acciones.value(QString::fromLatin1(nombre));
        m->menuAction()->setObjectName(QString::fromLatin1(nombre) + QStringLiteral("Menu"));
        connect(a, &QAction::changed, m, [m, a] { m->menuAction()->setEnabled(a->isEnabled()); });
    }
    return m;
}

void TfrmMain::crearMenus()
{
    QMenuBar* barra = menuBar();
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };

    QMenu* archivo = barra->addMenu(QStringLiteral("Archivo"));
    QMenu* mant = submenu(archivo, nullptr, QStringLiteral("Mantenimiento"));
    Ayuda::FijarTema(mant, QStringLiteral("mantenimiento.htm"));
    accionMenu(mant, "actProyectos", {}, ctrl(Qt::Key_P));
    QMenu* seg = submenu(mant, "actSeguridad", QStringLiteral("Seguridad"));
    accionMenu(seg, "actAdministrarSeguridad");
    accionMenu(seg, "actLogon", {}, ctrl(Qt::Key_U));
    accionMenu(mant, "actVersiones", {}, ctrl(Qt::Key_V));
    accionMenu(mant, "actLocalidades");
    accionMenu(mant, "actOperadores", {}, ctrl(Qt::Key_O));
    accionMenu(mant, "actLocalidadesAdjuntas", {}, ctrl(Qt::Key_A));
    accionMenu(mant, "actMedidas");
    accionMenu(mant, "actLineasInsumos");
    QMenu* items = submenu(mant, nullptr, QStringLiteral("Items"));
    accionMenu(items, "actManejarItems", QStringLiteral("Items"));
    accionMenu(items, "actListaPrecios");
    accionMenu(mant, "actProveedores");
    accionMenu(mant, "actImpuestos");
    accionMenu(mant, "actRelacionCamaras", QStringLiteral("Relacion Camaras"));
    accionMenu(mant, "actCapacidadElementos");
    QMenu* ambiente = submenu(archivo, nullptr, QStringLiteral("Ambiente"));
    accionMenu(ambiente, "actAlgoritmos");
    accionMenu(ambiente, "actPreferencias");
    QMenu* externos = submenu(archivo, nullptr, QStringLiteral("Datos Externos"));
    accionMenu(externos, "actImportar", {}, ctrl(Qt::Key_L));
    archivo->addSeparator();
    QAction* salir1 = archivo->addAction(QStringLiteral("Salir"), this, &QWidget::close);
    salir1->setObjectName(QStringLiteral("Salir1"));
    salir1->setShortcut(ctrl(Qt::Key_X));

    QMenu* informes = barra->addMenu(QStringLiteral("Informes"));
    // A plain item, without privilege: it only reads the current scenario's cost lines.
    QAction* inventario = informes->addAction(QStringLiteral("Inventario Planta Externa"));
    inventario->setObjectName(QStringLiteral("InventarioPlantaExterna1"));
    connect(inventario, &QAction::triggered, this, [this] {
        try {
            MostrarInventarioPE(m_area, m_dbdata);
        } catch (const ErrorUsuario& e) {
            m_dialogos.Error(e.texto());
        }
    });
    accionMenu(informes, "actAnalisis");
    QMenu* pe = submenu(informes, "actPlantaExterna", QStringLiteral("Planta Externa"));
    accionMenu(pe, "actInfoPlantaExterna");
    accionMenu(pe, "actInfoInsumos");
    accionMenu(informes, "actTrafico");
    accionMenu(informes, "actTransmision");
    accionMenu(informes, "actConmutacion");
    accionMenu(informes, "actCapex");
    QMenu* opex = submenu(informes, "actOpex", QStringLiteral("Opex"));
    accionMenu(opex, "actInfo");
    accionMenu(opex, "actInsumosOpex");
    informes->addSeparator();
    accionMenu(informes, "actGenerico", {}, ctrl(Qt::Key_G));
    QMenu* salidas = submenu(informes, "actSalidas", QStringLiteral("Salidas"));
    accionMenu(salidas, "actCostoRed");
    accionMenu(salidas, "actCostoRedComponentes", QStringLiteral("Costo de Red Componentes"));
    accionMenu(salidas, "actCostoRedSubComponentes");
    accionMenu(salidas, "actCostoRedElementos", QStringLiteral("Costo de Red Elementos"));
    salidas->addSeparator();
    accionMenu(salidas, "actRedInsumos");
    accionMenu(salidas, "actInformeE1");
    informes->addSeparator();
    accionMenu(informes, "actControlCargue")->setVisible(false);

    QMenu* herramientas = barra->addMenu(QStringLiteral("Herramientas"));
    accionMenu(herramientas, "actVisorExcel");
    herramientas->addSeparator();
    QMenu* parametros = submenu(herramientas, "actHerramientasParametros", QStringLiteral("Parametros"));
    accionMenu(parametros, "actParConmutacion");
    accionMenu(parametros, "actParPlantaExterna");
    accionMenu(parametros, "actParTrafico");
    accionMenu(parametros, "actParTransmision");
    accionMenu(parametros, "actParCapexOpex");
    parametros->addSeparator();
    accionMenu(parametros, "actParEspecificacionesSDH");

    QMenu* distribucion = barra->addMenu(QStringLiteral("Distribución de Costos"));
    Ayuda::FijarTema(distribucion, QStringLiteral("kovi/menu_distribucion.htm"));
    accionMenu(distribucion, "actIncrementales");
    accionMenu(distribucion, "actPonderados");

    QMenu* ayuda = barra->addMenu(QStringLiteral("Ayuda"));
    ayuda
        ->addAction(
            QStringLiteral("Tabla de contenido"), this, [this] { Ayuda::MostrarTema(Ayuda::TemaContenido, this); })
        ->setObjectName(QStringLiteral("Contenido1"));
    ayuda->addAction(QStringLiteral("Indice"), this, [this] { Ayuda::MostrarIndice(this); })
        ->setObjectName(QStringLiteral("Buscar1"));
    ayuda->addAction(QStringLiteral("Buscar"), this, [this] { Ayuda::MostrarBusqueda(this); })
        ->setObjectName(QStringLiteral("Buscar2"));
    ayuda->addSeparator();
    QAction* queEs = ayuda->addAction(QStringLiteral("Que es esto?"), this, [] { QWhatsThis::enterWhatsThisMode(); });
    queEs->setObjectName(QStringLiteral("mnuQueesesto"));
    queEs->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    ayuda->addSeparator();
    ayuda->addAction(QStringLiteral("Acerca De..."), this, &TfrmMain::Referencia1Click)
        ->setObjectName(QStringLiteral("Referencia1"));

    QAction* salir2 = barra->addAction(QStringLiteral("&Salir"));
    salir2->setObjectName(QStringLiteral("Salir2"));
    connect(salir2, &QAction::triggered, this, &QWidget::close);
}

QAction* TfrmMain::Accion(const QString& nombre) const
{
    return m_acciones.value(nombre);
}

QList<QAction*> TfrmMain::AccionesSeguras() const
{
    return m_privilegios.keys();
}

bool TfrmMain::disponible(const AccionPrincipal& a) const
{
    switch (a.efecto) {
    case EfectoAccion::Ventana:
        return static_cast<bool>(BuscarVentanaSubsistema(QString::fromLatin1(a.clase)).fabrica);
    case EfectoAccion::Hoja:
        return true;
    case EfectoAccion::Propio:
    case EfectoAccion::Ninguno:
        return true;
    }
    return false;
}

void TfrmMain::AplicarPrivilegios()
{
    for (auto it = m_privilegios.cbegin(); it != m_privilegios.cend(); ++it) {
        QAction* accion = it.key();
        const AccionPrincipal* a = AccionPorNombre(accion->objectName());
        const bool construida
            = a ? disponible(*a) : static_cast<bool>(BuscarVentanaSubsistema(m_clases.value(accion)).fabrica);
        if (!construida)
            accion->setStatusTip(NoDisponible);
        accion->setEnabled(construida && m_seguridad.TienePrivilegio(it.value()));
    }
}

bool TfrmMain::autorizado(int privilegio)
{
    // Checked again when the action runs, not only when the menu is drawn.
    if (m_seguridad.TienePrivilegio(privilegio))
        return true;
    m_dialogos.Error(QStringLiteral("El usuario %1 no tiene el privilegio %2 para realizar esta operación.")
                         .arg(m_seguridad.UsuarioActual())
                         .arg(privilegio));
    return false;
}

void TfrmMain::ejecutar(int privilegio, const std::function<void()>& efecto)
{
    if (!autorizado(privilegio))
        return;
    try {
        efecto();
    } catch (const ErrorUsuario& e) {
        m_dialogos.Error(e.texto());
    }
}

bool TfrmMain::ExisteEscenario()
{
    // The kit's check: a scenario row being inserted (no key yet) is no scenario.
    return m_kit->ExisteEscenario();
}

void TfrmMain::abrirVentana(const QString& clase, bool guarda)
{
    if (guarda && !ExisteEscenario())
        return;
    const VentanaSubsistema v = BuscarVentanaSubsistema(clase, &m_contexto);
    if (!v.fabrica)
        return;
    if (clase == u"TfrmXlsViewer") {
        m_registro->MostrarVisor(v.fabrica);
        return;
    }
    // The versions window takes a while to build.
    std::optional<CursorEspera> espera;
    if (clase == u"TfrmVersiones")
        espera.emplace();
    m_registro->Abrir(clase, v.fabrica, v.cierre);
}

bool TfrmMain::Iniciar()
{
    QString confirmacion;
    if (IniciarSesion(m_seguridad, m_credenciales, m_dialogos, &confirmacion) != ResultadoSesion::Aceptada)
        return false;
    abSecurityLogon();
    ConfirmarIdentificacion(confirmacion);
    FormCreate();
    return true;
}

// The store's word on the logon, in the status bar for a few seconds: a box would stop every start.
void TfrmMain::ConfirmarIdentificacion(const QString& texto)
{
    if (!texto.isEmpty())
        statusBar()->showMessage(texto, 5000);
}

void TfrmMain::abSecurityLogon()
{
    m_modulo.UsuarioActual = m_seguridad.UsuarioActual();
    AbrirProyectosDelUsuario();
    AplicarPrivilegios();
}

void TfrmMain::AbrirProyectosDelUsuario()
{
    DataSet& proyectos = m_dbdata.qryProyectos;
    if (proyectos.Active())
        proyectos.Close();
    proyectos.SetParam(QStringLiteral("IdUsuario"), m_modulo.UsuarioActual);
    proyectos.Open();
    m_dbdata.qryEscenarios.Close();
    if (!proyectos.IsEmpty())
        m_modulo.LoadEscenarios();
}

void TfrmMain::FormCreate()
{
    m_modulo.AbrirPreferencias();
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    // After the window is on screen, so its messages have a parent to sit on.
    QTimer::singleShot(0, this, [this] {
        try {
            FormShow();
        } catch (const ErrorUsuario& err) {
            m_dialogos.Error(err.texto());
        }
    });
}

void TfrmMain::FormShow()
{
    if (CargarProyectoPredeterminado())
        CargarEscenarioPredeterminado();
}

bool TfrmMain::CargarProyectoPredeterminado()
{
    DataSet& proyectos = m_dbdata.qryProyectos;
    if (!proyectos.Active())
        return false;
    const int id = m_modulo.ConfirmarAccion(QStringLiteral("LoadProyecto"));
    if (id == -1)
        return false;
    if (proyectos.Locate(QStringLiteral("IdProyecto"), id)) {
        m_paneles[1]->setText(QStringLiteral("Proyecto:") + QString::number(id));
        return true;
    }
    m_dialogos.Informar(QStringLiteral("El Proyecto ") + QString::number(id)
        + QStringLiteral(" No Existe.\rSe deshabilitará la preferencia ")
        + QStringLiteral("de abrir proyecto predeterminado automaticamente"));
    DataSet& pref = m_modulo.QryPreferencias;
    pref.Edit();
    pref[QStringLiteral("LoadProyecto")].SetValue(-1);
    pref.Post();
    m_paneles[1]->setText(QStringLiteral("Sin Proyecto Activo."));
    return false;
}

bool TfrmMain::CargarEscenarioPredeterminado()
{
    m_modulo.LoadEscenarios();
    DataSet& escenarios = m_dbdata.qryEscenarios;
    const int id = m_modulo.ConfirmarAccion(QStringLiteral("LoadEscenario"));
    if (id == -1)
        return false;
    if (escenarios.Locate(QStringLiteral("IdEscenario"), id)) {
        if (!m_dbdata.qryOperadores.Active())
            m_dbdata.qryOperadores.Open();
        m_paneles[2]->setText(QStringLiteral("Escenario:") + valorActual(escenarios, "Nombre").toString());
        m_paneles[3]->setText(QStringLiteral("Version:") + valorActual(escenarios, "IdVersion").toString());
        return true;
    }
    m_dialogos.Informar(QStringLiteral("El Escenario ") + QString::number(id)
        + QStringLiteral(" No Existe.\rSe deshabilitara la preferencia ")
        + QStringLiteral("de abrir escenario predeterminado automaticamente"));
    DataSet& pref = m_modulo.QryPreferencias;
    pref.Edit();
    pref[QStringLiteral("LoadEscenario")].SetValue(-1);
    pref.Post();
    // With no scenario in the project there is nothing to load, and nothing to announce.
    if (!escenarios.IsEmpty()) {
        escenarios.First();
        m_dialogos.Informar(QStringLiteral("El primer escenario de la lista ha sido cargado."));
    }
    // The user reaches it through the projects window: only with that action's privilege.
    const AccionPrincipal* proyectos = AccionPorNombre(QStringLiteral("actProyectos"));
    if (proyectos && m_seguridad.TienePrivilegio(proyectos->privilegio))
        abrirVentana(QStringLiteral("TfrmEscenarios"), false);
    return false;
}

void TfrmMain::TimerTimer()
{
    EscribirBarraEstado(false);
}

void TfrmMain::EscribirBarraEstado(bool sinDatosTambien)
{
    const DataSet& proyectos = m_dbdata.qryProyectos;
    const DataSet& escenarios = m_dbdata.qryEscenarios;
    // A data set that is not open gives no value: its panels read "Sin ...".
    ValoresBarraEstado v;
    v.ahora = QDateTime::currentDateTime();
    v.idProyecto = valorActual(proyectos, "IdProyecto");
    v.idEscenario = valorActual(escenarios, "IdEscenario");
    v.idVersion = valorActual(escenarios, "IdVersion");
    v.idOperador = valorActual(escenarios, "IdOperador");
    v.idLocalidad = valorActual(escenarios, "IdLocalidad");
    v.usuario = m_modulo.UsuarioActual;
    const QStringList textos = TextosBarraEstado(v);
    if (!sinDatosTambien && (!proyectos.Active() || !escenarios.Active())) {
        // The project panels wait for the data sets; the clock and the user always follow
        // (after "Cambiar Usuario" too).
        m_paneles[0]->setText(textos.first());
        m_paneles[textos.size() - 1]->setText(textos.last());
        return;
    }
    // Every panel of the user now logged on.
    for (int i = 0; i < textos.size(); ++i)
        m_paneles[i]->setText(textos[i]);
}

bool TfrmMain::FormCloseQuery()
{
    return m_dialogos.Preguntar(QStringLiteral("Desea Salir de La Herramienta Computacional ?"));
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // A window whose save was refused stays open, and so does the program: nothing typed is lost.
    if (!m_registro->CerrarTodas()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TfrmMain::actProyectosExecute()
{
    DataSet& versiones = m_dbdata.qryVersiones;
    if (!versiones.Active())
        versiones.Open();
    if (versiones.IsEmpty()) {
        m_dialogos.Informar(
            QStringLiteral("No Existen Versiones Creadas, Debe crear al menos una para poder Continuar."));
        return;
    }
    abrirVentana(QStringLiteral("TfrmProyectos"), false);
}

void TfrmMain::actLogonExecute()
{
    if (m_registro->Abiertas() > 0) {
        if (!m_dialogos.Preguntar(QStringLiteral("Esta operación hará que se cierren todas las ventanas activas, "
                                                 "desea realizarla de todas formas ?")))
            return;
        if (!m_registro->CerrarTodas())
            return;
    }
    QString confirmacion;
    switch (IniciarSesion(m_seguridad, m_credenciales, m_dialogos, &confirmacion)) {
    case ResultadoSesion::Cancelada:
        return; // nobody else logged on: the user stays
    case ResultadoSesion::Rechazada:
        // As a failed logon at start: the program ends.
        Timer->stop();
        hide();
        QCoreApplication::exit(0);
        return;
    case ResultadoSesion::Aceptada:
        break;
    }
    abSecurityLogon();
    ConfirmarIdentificacion(confirmacion);
    // The new user works on his own preferences row, not the previous user's.
    m_modulo.AbrirPreferencias();
    // and on his own default project and scenario, as at start; the status bar shows them,
    // or that there are none, never the previous user's.
    try {
        FormShow();
    } catch (const ErrorUsuario& err) {
        m_dialogos.Error(err.texto());
    }
    EscribirBarraEstado(true);
}

void TfrmMain::actAdministrarSeguridadExecute()
{
    TfrmPrivilegios ventana(m_seguridad, m_dialogos, this);
    ventana.exec();
    m_seguridad.RecargarPrivilegios();
    AplicarPrivilegios();
}

void TfrmMain::actPreferenciasExecute()
{
    TfrmPreferencias ventana(m_modulo, m_dbdata, m_dialogos, this);
    ventana.exec();
}

void TfrmMain::Referencia1Click()
{
    TfrmAboutBox caja(TfrmAboutBox::Modo::Referencia, this);
    caja.exec();
}

} // namespace peln
