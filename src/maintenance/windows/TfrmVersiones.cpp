/*
 * Builds the versions window, which has two tabs. The "Manejar" tab edits the shared qryVersiones
 * data set through the record protocol and can make the current version the default in the
 * preferences. The "Datos Importados" tab lists, in Query, the imported data of whichever version
 * is current. Switching tabs resizes the window and rebuilds that list, and m_versionDatos records
 * which version Query was built for; the unload actions refuse to run unless it is set. An unload
 * reads the selected row, asks twice, writes through DescargarImportados and rebuilds the list,
 * while the outside-plant summary fills a fixed report layout with rows fetched for the current
 * version.
 */
#include "TfrmVersiones.h"

#include "TfrmEscenariosApoyo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/RegistroVentanas.h"
#include "maintenance/VersionesImportadas.h"
#include "model/windows/CursorEspera.h"
#include "model/windows/ModeloColumnas.h"
#include "reports/motor/Maquetador.h"
#include "reports/windows/listas/VentanasListas.h"
#include "reports/windows/vista/VerReporte.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <utility>

namespace peln {

using namespace escenarios;

namespace {

// Widths applied by cambioPestana: the narrower one for the record tab, the wider one for the
// imported-data grid; the height is never changed.
constexpr int AnchoManejar = 522;
constexpr int AnchoDatos = 644;

// Shown by hayDatos whenever an unload is requested with no listed rows or no bound version.
const QString kSinInformacion
    = QStringLiteral("No Existe Informacíon para Descargar.\nImposible Realizar la Operación.");

// The outside-plant summary: the version above one line per operator, locality, network and gauge.
informe::DefinicionReporte DefinicionResumenPE(const QVariant& version)
{
    using informe::Alineacion;
    using informe::Banda;
    using informe::Elemento;
    informe::DefinicionReporte d;
    d.titulo = QStringLiteral("Resumen Planta Externa");
    d.archivoExportacion = QStringLiteral("ResumenPE");
    // The page's usable width; the title, date and rules are laid out against it, while the
    // columns use fixed widths.
    const double ancho = d.AnchoUtil();
    const QString cifra = QStringLiteral("#,##0.00");
    struct Col {
        const char* titulo;
        const char* campo;
        double ancho;
        bool cifra;
    };
    // The widths add up to 190 and the loop below lays the columns left to right from x = 0, so
    // Operador starts at 0, Localidad at 20, Tipo Red at 42, Calibre at 60, Max Bucle at 80, Max
    // Distancia Calc. at 115 and Max Distancia Report. at 152. Each campo must match a column name
    // of the rows built in bbResumenPEClick.
    const Col columnas[] = {{"Operador", "IdOperador", 20, false}, {"Localidad", "IdLocalidad", 22, false},
        {"Tipo Red", "TipoRed", 18, false}, {"Calibre", "Calibre", 20, false}, {"Max Bucle", "MaxBucle", 35, true},
        {"Max Distancia Calc.", "MaxDistCalculada", 37, true},
        {"Max Distancia Report.", "MaxDistanciaReportada", 38, true}};

    // The header band is 22 high: the title and date fill the top 6, the version line sits at 7,
    // the column captions at 14, and a rule at 21.5 lies just under them.
    d.encabezadoPagina = Banda(22);
    d.encabezadoPagina.Agregar(
        Elemento::Texto(d.titulo, {30, 0, ancho - 60, 6}, Alineacion::Centro).Negrita().Puntos(11));
    d.encabezadoPagina.Agregar(Elemento::Fecha({ancho - 40, 0, 40, 6}));
    d.encabezadoPagina.Agregar(
        Elemento::Texto(QStringLiteral("Versión: ") + valores::ComoTexto(version), {0, 7, 80, 5}).Negrita());
    informe::Seccion& s = d.Principal();
    s.detalle = Banda(5);
    double x = 0;
    for (const Col& c : columnas) {
        // Numeric columns are right-aligned and formatted with thousands separators and two
        // decimals; caption and value share the same x and width so they line up.
        const Alineacion a = c.cifra ? Alineacion::Derecha : Alineacion::Izquierda;
        d.encabezadoPagina.Agregar(Elemento::Texto(QString::fromUtf8(c.titulo), {x, 14, c.ancho, 7}, a).Negrita());
        s.detalle.Agregar(
            Elemento::Campo(QString::fromLatin1(c.campo), {x, 0, c.ancho, 5}, c.cifra ? cifra : QString(), a));
        x += c.ancho;
    }
    d.encabezadoPagina.Agregar(Elemento::Linea({0, 21.5, ancho, 0}));
    d.piePagina = Banda(8);
    d.piePagina.Agregar(Elemento::Linea({0, 0.5, ancho, 0}));
    d.piePagina.Agregar(Elemento::Pagina({0, 2, ancho, 5}));
    return d;
}

} // namespace

const QString TfrmVersiones::Clase = QStringLiteral("TfrmVersiones");

TfrmVersiones::TfrmVersiones(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Versiones"), QStringLiteral("proyecto.chm::/kovi/versiones.htm"), parent)
    , Query(kit.modulo().dbdata().Connection)
{
    setObjectName(QStringLiteral("frmVersiones"));
    Query.setObjectName(QStringLiteral("Query"));
    // Query gets its statement once here; ConstruirDatosImportados closes it and opens it again
    // for each version.
    Query.SetSQL(SentenciaDatosImportados());

    // A version started from "Versión" takes the number typed there.
    DataSet& versiones = Kit().modulo().dbdata().qryVersiones;
    versiones.DefinirCampo(QStringLiteral("IdVersion")).enActualizacion = true;
    // Opened already by another window, the data set is read again so that the number typed is
    // written; the current version stays current.
    versiones.Releer();

    pcVersiones = new QTabWidget(this);
    pcVersiones->setObjectName(QStringLiteral("pcVersiones"));
    // crearManejar adds its tab first, so "Manejar" is index 0 and "Datos Importados" is index 1.
    crearManejar();
    crearDatos();
    Contenido()->addWidget(pcVersiones, 1);
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));

    // Connected before the switch to tsDatos below, so that switch (index 0 to 1) already runs
    // cambioPestana, which sizes the window and tries to list the data; if no version is bound yet
    // at that point, showEvent lists it on first show.
    connect(pcVersiones, &QTabWidget::currentChanged, this, &TfrmVersiones::cambioPestana);
    // While the versions data set is in edit state the key control is read-only, so the key of a
    // record under edit cannot be retyped; any other state makes it editable again.
    connect(&versiones, &DataSet::estadoCambiado, this,
        [this](EstadoDataSet e) { dbeId->setReadOnly(e == EstadoDataSet::Editando); });
    pcVersiones->setCurrentWidget(tsDatos);
    wwDBGrid1->setFocus();
}

// Builds the record tab: the version's fields in a grid bound to DSVersiones, the record and
// window buttons below them, and the protocol that drives editing of qryVersiones.
void TfrmVersiones::crearManejar()
{
    TDBdata& db = Kit().modulo().dbdata();
    tsManejar = new QWidget(pcVersiones);
    tsManejar->setObjectName(QStringLiteral("tsManejar"));
    auto* capa = new QVBoxLayout(tsManejar);

    pnlDatos = new QFrame(tsManejar);
    pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
    auto* rejilla = new QGridLayout(pnlDatos);
    dbeId = new BusquedaDialogoDatos(pnlDatos);
    ConfigurarClave(dbeId, &db.qryVersiones, QStringLiteral("IdVersion"), QStringLiteral("Nombre"));
    dbeId->SetDataSource(Kit().modulo().DS(QStringLiteral("DSVersiones")));
    dbeNombre = new EditDatos(pnlDatos);
    dbeNombre->setObjectName(QStringLiteral("dbeNombre"));
    dbeNombre->SetDataField(QStringLiteral("Nombre"));
    dbeNombre->setMaxLength(50);
    // Tab orders 1 to 3 follow the key control; the protocol below uses the name's order as the
    // focus target on new and on edit.
    FijarOrden(dbeNombre, 1);
    dbpdVigenciaDesde = new SelectorFecha(pnlDatos);
    dbpdVigenciaDesde->setObjectName(QStringLiteral("dbpdVigenciaDesde"));
    dbpdVigenciaDesde->SetDataField(QStringLiteral("VigenciaDesde"));
    FijarOrden(dbpdVigenciaDesde, 2);
    dbpdVigenciaHasta = new SelectorFecha(pnlDatos);
    dbpdVigenciaHasta->setObjectName(QStringLiteral("dbpdVigenciaHasta"));
    dbpdVigenciaHasta->SetDataField(QStringLiteral("VigenciaHasta"));
    FijarOrden(dbpdVigenciaHasta, 3);
    dbreDescripcion = new TextoEnriquecidoDatos(pnlDatos);
    dbreDescripcion->setObjectName(QStringLiteral("dbreDescripcion"));
    dbreDescripcion->SetDataField(QStringLiteral("Descripcion"));
    // The description is never shown inline; it is edited through bObservaciones, which opens the
    // notes editor on the same field.
    dbreDescripcion->hide();
    bObservaciones = new QPushButton(QStringLiteral("Observac&iones"), pnlDatos);
    bObservaciones->setObjectName(QStringLiteral("bObservaciones"));
    DBNavigator = new Navegador(pnlDatos);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});

    auto* version = Etiqueta(QStringLiteral("&Versión"), dbeId, pnlDatos);
    QFont negrita = version->font();
    negrita.setBold(true);
    version->setFont(negrita);
    rejilla->addWidget(version, 0, 0);
    rejilla->addWidget(dbeId, 0, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("&Nombre"), dbeNombre, pnlDatos), 1, 0);
    rejilla->addWidget(dbeNombre, 1, 1, 1, 2);
    rejilla->addWidget(Etiqueta(QStringLiteral("Vigencia &Desde"), dbpdVigenciaDesde, pnlDatos), 2, 0);
    rejilla->addWidget(dbpdVigenciaDesde, 2, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("Vigencia &Hasta"), dbpdVigenciaHasta, pnlDatos), 3, 0);
    rejilla->addWidget(dbpdVigenciaHasta, 3, 1);
    rejilla->addWidget(Etiqueta(QStringLiteral("D&escripcion"), bObservaciones, pnlDatos), 4, 0);
    rejilla->addWidget(bObservaciones, 4, 1);
    rejilla->addWidget(DBNavigator, 5, 0, 1, 3);
    capa->addWidget(pnlDatos);

    auto* botones = new QWidget(tsManejar);
    auto* abajo = new QGridLayout(botones);
    // Creates a named button in the lower grid at the given cell; row 1 leaves column 2 empty, so
    // Cerrar sits at the far right.
    auto boton = [&](const char* nombre, const char* texto, int fila, int columna) {
        auto* b = new QPushButton(QString::fromUtf8(texto), botones);
        b->setObjectName(QString::fromLatin1(nombre));
        abajo->addWidget(b, fila, columna);
        return b;
    };
    bbEdit = boton("bbEdit", "Editar", 0, 0);
    bbSave = boton("bbSave", "Guardar", 0, 1);
    bbCancel = boton("bbCancel", "Cancelar", 0, 2);
    bbEstablecer = boton("bbEstablecer", "Prede&terminar", 0, 3);
    bbReporte = boton("bbReporte", "&Reporte", 1, 0);
    bbHelp = boton("bbHelp", "&Ayuda", 1, 1);
    bbCerrar = boton("bbCerrar", "&Cerrar", 1, 3);
    capa->addWidget(botones);
    capa->addStretch(1);
    pcVersiones->addTab(tsManejar, QStringLiteral("Manejar"));

    // Each button runs its method, and the last argument receives an error text and shows it with
    // MostrarError.
    ConectarAcciones<TfrmVersiones>(this,
        {{bbEstablecer, &TfrmVersiones::bbEstablecerClick}, {bbReporte, &TfrmVersiones::bbReporteClick},
            {bObservaciones, &TfrmVersiones::bObservacionesClick}},
        [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);

    // ClaveAutomatica is false because the user types the version number, which is why IdVersion
    // was marked for update in the constructor.
    Protocolo p;
    p.DataSource = Kit().modulo().DS(QStringLiteral("DSVersiones"));
    p.Panel = pnlDatos;
    p.KeyField = QStringLiteral("idVersion");
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("Version");
    p.ClaveAutomatica = false;
    p.Navigator = DBNavigator;
    p.TabOrderNuevo = Orden(dbeNombre);
    p.TabOrderEditar = Orden(dbeNombre);
    // No delete button: Ctrl+Del in a field deletes.
    ConectarProtocolo(*this, p, bbEdit, bbSave, bbCancel, nullptr);
    // The key control shows the current record's key: the window opens showing that record.
    AbrirEnLaClaveMostrada();
}

void TfrmVersiones::crearDatos()
{
    tsDatos = new QWidget(pcVersiones);
    tsDatos->setObjectName(QStringLiteral("tsDatos"));
    auto* capa = new QVBoxLayout(tsDatos);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(QStringLiteral("Datos Importados para..."), tsDatos));
    arriba->addStretch(1);
    chkMostrar = new QCheckBox(QStringLiteral("Mostrar Confirmación"), tsDatos);
    chkMostrar->setObjectName(QStringLiteral("chkMostrar"));
    // Ticked by default: after each unload, every table written is reported in its own message.
    chkMostrar->setChecked(true);
    arriba->addWidget(chkMostrar);
    capa->addLayout(arriba);

    wwDBGrid1 = new QTableView(tsDatos);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    // The grid shows these six columns of Query; Orden, which bbDescargarClick uses to pick the
    // table, is read from the row but not shown.
    auto* modelo = new ModeloColumnas(&Query,
        {{QStringLiteral("IdOperador"), QStringLiteral("Operador")},
            {QStringLiteral("Nombre"), QStringLiteral("Nombre")},
            {QStringLiteral("Localidad"), QStringLiteral("Localidad")},
            {QStringLiteral("NombreCiudad"), QStringLiteral("Ciudad")},
            {QStringLiteral("Tabla"), QStringLiteral("Formato")},
            {QStringLiteral("NombreTabla"), QStringLiteral("NombreTabla")}},
        wwDBGrid1);
    modelo->Mostrar(wwDBGrid1);
    // The grid is read-only, and its right-click menu is built from the actions added below.
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    capa->addWidget(wwDBGrid1, 1);

    auto* botones = new QHBoxLayout;
    auto boton = [&](const char* nombre, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), tsDatos);
        b->setObjectName(QString::fromLatin1(nombre));
        botones->addWidget(b);
        return b;
    };
    bbDescargar = boton("bbDescargar", "&Descargar Tabla");
    bbOperadorLocalidad = boton("bbOperadorLocalidad", "Descargar Operador en Localidad");
    bbOperador = boton("bbOperador", "Descargar Operador");
    bbResumenPE = boton("bbResumenPE", "Resumen PE");
    capa->addLayout(botones);
    pcVersiones->addTab(tsDatos, QStringLiteral("Datos Importados"));

    // Adds an action to the grid's context menu; an ErrorUsuario thrown by its work is shown as a
    // message instead of leaving the slot.
    const auto accion = [this](const QString& texto, const std::function<void()>& hacer) {
        auto* a = new QAction(texto, wwDBGrid1);
        wwDBGrid1->addAction(a);
        connect(a, &QAction::triggered, this, [this, hacer] {
            try {
                hacer();
            } catch (const ErrorUsuario& e) {
                MostrarError(e.texto());
            }
        });
        return a;
    };
    // The context menu offers the locality unload, the single-table unload and a rebuild of the
    // list, but not the operator-wide unload.
    accion(QStringLiteral("Descargar Operador en Localidad"), [this] { DescargarOperador(false); });
    accion(QStringLiteral("Descargar Tabla"), [this] { bbDescargarClick(); });
    accion(QStringLiteral("Refrescar"), [this] { ConstruirDatosImportados(); });
    ConectarAcciones<TfrmVersiones>(this,
        {{bbDescargar, &TfrmVersiones::bbDescargarClick}, {bbResumenPE, &TfrmVersiones::bbResumenPEClick}},
        [this](const QString& m) { MostrarError(m); });
    // Both unload buttons share one handler: bbOperadorLocalidad passes false (the row's locality)
    // and bbOperador passes true (no locality).
    for (auto [b, porOperador] : {std::pair{bbOperadorLocalidad, false}, std::pair{bbOperador, true}})
        connect(b, &QPushButton::clicked, this, [this, porOperador = porOperador] {
            try {
                DescargarOperador(porOperador);
            } catch (const ErrorUsuario& e) {
                MostrarError(e.texto());
            }
        });
}

void TfrmVersiones::cambioPestana(int indice)
{
    // The height is read from the MDI subwindow when the window has one, otherwise from the window
    // itself, so only the width changes.
    QWidget* marco = Marco(this) ? static_cast<QWidget*>(Marco(this)) : this;
    const bool datos = pcVersiones->widget(indice) == tsDatos;
    // For example, entering the data tab sets the width to 644 and returning to "Manejar" sets it
    // to 522.
    RegistroVentanas::Redimensionar(this, QSize(datos ? AnchoDatos : AnchoManejar, marco->height()));
    if (!datos)
        return;
    try {
        // Entering the data tab always rebuilds the list, so it follows whichever version is
        // current on the record tab.
        ConstruirDatosImportados();
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

void TfrmVersiones::showEvent(QShowEvent* e)
{
    // The window opens on "Datos Importados": once the record shown is bound, its overview is
    // listed, as entering the tab lists it; once, not again at each show (restored, say).
    VentanaMdi::showEvent(e);
    // std::exchange sets the flag and returns its old value, so only the first show can build the
    // list; it does so only if the data tab is current and the constructor's attempt left no
    // version bound.
    if (!std::exchange(m_listadoAlAbrir, true) && pcVersiones->currentWidget() == tsDatos && m_versionDatos.isNull())
        cambioPestana(pcVersiones->currentIndex());
}

void TfrmVersiones::keyPressEvent(QKeyEvent* e)
{
    // Enter on "Reporte", "Cerrar" or "Ayuda" moves on instead of pressing them.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* foco = focusWidget();
    // The Vigencia Hasta date selector gets the same treatment: Enter there moves focus on.
    if (enter && (foco == bbReporte || foco == bbCerrar || foco == bbHelp || foco == dbpdVigenciaHasta)) {
        focusNextChild();
        // Accepted and returned here, so the base class never sees this Enter.
        e->accept();
        return;
    }
    VentanaMdi::keyPressEvent(e);
}

// Returns the IdVersion of the current versions record, or a null QVariant when the data set is
// closed, empty or on no record; callers treat null as no version.
QVariant TfrmVersiones::versionActual() const
{
    const DataSet& v = Kit().modulo().dbdata().qryVersiones;
    if (!v.Active() || v.IsEmpty() || v.RecNo() < 0)
        return {};
    return v.Valor(v.IndiceCampo(QStringLiteral("IdVersion")));
}

// ---- the version's record

void TfrmVersiones::bbEstablecerClick()
{
    TModulo& modulo = Kit().modulo();
    const DataSet& v = modulo.dbdata().qryVersiones;
    Interaccion& ui = Kit().interaccion();
    // A version being typed may still be cancelled: only a stored one becomes the default.
    if (v.Editing()) {
        ui.Informar(QStringLiteral("Debe Guardar la Versión, antes de Poder Predeterminarla."));
        return;
    }
    const QVariant version = versionActual();
    if (version.isNull()) {
        ui.Informar(QStringLiteral("Debe Crear una Versión Primero, antes de Poder Predeterminarla."));
        return;
    }
    // The name is read before the preferences are touched and is used only in the closing message.
    const QString nombre = valores::ComoTexto(v.Valor(v.IndiceCampo(QStringLiteral("Nombre"))));
    DataSet& pref = modulo.QryPreferencias;
    // The preferences are opened through the module when they are closed or empty, before Edit is
    // called on them.
    if (!pref.Active() || pref.IsEmpty())
        modulo.AbrirPreferencias();
    pref.Edit();
    // On any failure while setting or posting, the edit is cancelled so the preferences are not
    // left in edit state, and the exception goes on to the caller.
    try {
        pref.FieldByName(QStringLiteral("IdVersion")).SetValue(version);
        pref.Post();
    } catch (...) {
        pref.Cancel();
        throw;
    }
    ui.Mensaje(
        QStringLiteral("La versión ") + nombre + QStringLiteral(". Ha sido Predeterminada como Versión Default"));
}

void TfrmVersiones::bbReporteClick()
{
    // The test hook receives the report name in place of the preview.
    if (AlVerReporte)
        AlVerReporte(QStringLiteral("prVersiones"));
    else
        VerReporteLista(QStringLiteral("prVersiones"), Kit().modulo(), nullptr, this);
}

void TfrmVersiones::bObservacionesClick()
{
    // The notes go with a version found or started through "Versión".
    if (!DBNavigator->dataSource())
        return;
    EditarNotas(this, Kit().modulo().DS(QStringLiteral("DSVersiones")), QStringLiteral("Descripcion"),
        QStringLiteral("Editor de Observaciones"), AlAbrirNotas);
}

// ---- imported data

void TfrmVersiones::ConstruirDatosImportados()
{
    // Does nothing until the navigator has a data source; Query and m_versionDatos then keep what
    // they had.
    if (!DBNavigator->dataSource())
        return;
    const QVariant version = versionActual();
    CursorEspera espera(Qt::BusyCursor);
    // Query is closed and the bound version cleared before the null check, so with no current
    // version the list is empty and hayDatos refuses any unload.
    Query.Close();
    m_versionDatos = QVariant();
    if (version.isNull())
        return;
    AbrirDatosImportados(Query, version.toInt());
    // Set only after the open returns: if AbrirDatosImportados throws, m_versionDatos stays null.
    m_versionDatos = version;
}

QVariant TfrmVersiones::filaActual(const char* campo) const
{
    // A null value means Query has no current row: it is closed, empty or positioned on nothing.
    if (!Query.Active() || Query.IsEmpty() || Query.RecNo() < 0)
        return {};
    return Query.Valor(Query.IndiceCampo(QString::fromLatin1(campo)));
}

bool TfrmVersiones::hayDatos()
{
    // All three conditions are needed; otherwise the user gets kSinInformacion and the caller
    // stops.
    if (Query.Active() && !Query.IsEmpty() && !m_versionDatos.isNull())
        return true;
    Kit().interaccion().Error(kSinInformacion);
    return false;
}

void TfrmVersiones::bbDescargarClick()
{
    if (!hayDatos())
        return;
    // Orden is a 1-based position in TablasImportadasVersion, so Orden 3 picks tablas[2]; a null
    // Orden gives 0 and, like any value past the list's size, returns without a message.
    const int orden = filaActual("Orden").toInt();
    const auto& tablas = TablasImportadasVersion();
    if (orden < 1 || orden > static_cast<int>(tablas.size()))
        return;
    const TablaImportadaVersion& t = tablas[static_cast<std::size_t>(orden - 1)];
    descargar(filaActual("Localidad"), t.tabla, t.nombre);
}

void TfrmVersiones::DescargarOperador(bool porOperador)
{
    if (!hayDatos())
        return;
    // An empty table name and an empty notice name are passed; a null locality is passed when
    // porOperador is true.
    descargar(porOperador ? QVariant() : filaActual("Localidad"), QString(), QString());
}

void TfrmVersiones::descargar(const QVariant& localidad, const QString& tabla, const QString& avisoTabla)
{
    Interaccion& ui = Kit().interaccion();
    // Every value from the selected row is read before DescargarImportados and
    // ConstruirDatosImportados run, because the rebuild closes Query and its current row is lost.
    const QString operador = valores::ComoTexto(filaActual("Nombre"));
    const QString ciudad = valores::ComoTexto(filaActual("NombreCiudad"));
    // Asked before anything is written.
    if (!ui.Preguntar(AvisoDescargue(m_versionDatos, operador, ciudad, avisoTabla, false))
        || !ui.Preguntar(AvisoDescargue(m_versionDatos, operador, ciudad, avisoTabla, true)))
        return;
    SeleccionDescargue s;
    s.version = m_versionDatos.toInt();
    s.operador = filaActual("IdOperador").toInt();
    // A present locality is passed as text; a null one stays null, which is how
    // DescargarOperador(true) leaves the locality unset.
    s.localidad = localidad.isNull() ? QVariant() : QVariant(localidad.toString());
    s.tabla = tabla;
    s.usuario = Kit().modulo().UsuarioActual;
    std::vector<TablaDescargada> hechas;
    {
        // The wait cursor covers only the unload and the rebuild, so it is gone before any message
        // box appears.
        CursorEspera espera(Qt::BusyCursor);
        hechas = DescargarImportados(Kit().modulo().dbdata().Connection, s);
        ConstruirDatosImportados();
    }
    if (!chkMostrar->isChecked())
        return;
    // One message is shown for each table that DescargarImportados reports as written.
    for (const TablaDescargada& t : hechas)
        ui.Informar(QStringLiteral("Información Satisfactoriamente Descargada en (") + t.tabla + u')');
}

void TfrmVersiones::bbResumenPEClick()
{
    // This may be null when no version is current; it is still passed on to the query and printed
    // in the header.
    const QVariant version = versionActual();
    // These column names must match the field names in DefinicionResumenPE's detail band;
    // IdVersion is carried in the rows but not laid out.
    informe::TablaFilas filas({QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdVersion"),
        QStringLiteral("TipoRed"), QStringLiteral("Calibre"), QStringLiteral("MaxBucle"),
        QStringLiteral("MaxDistCalculada"), QStringLiteral("MaxDistanciaReportada")});
    // Kept in an optional so the document can be prepared inside the wait-cursor scope and used
    // after it.
    std::optional<informe::Documento> doc;
    {
        CursorEspera espera(Qt::BusyCursor);
        for (const FilaResumenPE& f : ResumenPlantaExterna(Kit().modulo().dbdata().Connection, version))
            filas.Agregar({f.IdOperador, f.IdLocalidad, f.IdVersion, f.TipoRed, f.Calibre, f.MaxBucle,
                f.MaxDistCalculada, f.MaxDistanciaReportada});
        doc = informe::Preparar(DefinicionResumenPE(version), informe::DatosReporte(filas));
    }
    // The test hook receives the prepared document in place of the preview window.
    if (AlVerResumen) {
        AlVerResumen(*doc);
        return;
    }
    QMdiSubWindow* marco = Marco(this);
    // The preview goes into the frame's MDI area when the window lives in one, otherwise it is
    // parented to this window.
    informe::MostrarVista(std::move(*doc), QStringLiteral("Resumen Planta Externa"), marco ? marco->mdiArea() : nullptr,
        marco ? nullptr : this);
}

} // namespace peln
