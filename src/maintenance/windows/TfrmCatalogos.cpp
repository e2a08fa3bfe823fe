/*
 * Catalogue windows over the master data: a shared base window that ties a detail data set to a
 * key the user typed, and three windows for element capacities, price lists and operators'
 * adjoining localities. Each window builds its controls, binds them to the module's data sources
 * and hands their record keys to the protocol that ConfigurarProtocolo or ProtocoloDeGrilla sets
 * up. The base window registers with DatosMaestros through ExigirMaestro. Its event filter refuses
 * a row-changing Ctrl key before the protocol sees it whenever the window's motive function
 * returns a non-empty text. The price-list and adjoining-locality windows first look up a master
 * (item and version, or operator) with Enter in their search fields, and that look-up fills the
 * detail list. Their motive compares the list's parameters with the text still typed, so rows
 * change only under the master on screen.
 */
#include "TfrmCatalogos.h"

#include "TfrmEscenariosApoyo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/ModeloDataSet.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/Teclas.h"
#include "maintenance/DatosMaestros.h"
#include "reports/windows/listas/VentanasListas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace peln {

namespace {

// True for both the main Return key and the keypad Enter, so either one starts a look-up.
bool esEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The key of a look-up typed as text: the data set's own value when the row exists.
int filaDe(const DataSet& ds, const QString& campo, const QString& texto)
{
    // Gives -1 for blank text, a closed data set or an unknown field. Otherwise the trimmed text
    // is converted to the field's type and located ignoring case, so typing "abc" finds a row that
    // holds "ABC". Callers read any negative result as not found and take the stored value from
    // the returned row, not from the typed text.
    if (texto.trimmed().isEmpty() || !ds.Active())
        return -1;
    const int i = ds.IndiceCampo(campo);
    if (i < 0)
        return -1;
    QVariant valor;
    try {
        // Text that ParaCampo rejects with ErrorUsuario counts as no row, instead of reaching the
        // user as an error.
        valor = valores::ParaCampo(ds.Field(i), texto.trimmed());
    } catch (const ErrorUsuario&) {
        return -1;
    }
    return ds.Buscar({campo}, {valor}, OpcionLocate::SinMayusculas);
}

} // namespace

VentanaCatalogo::VentanaCatalogo(
    UntUtilities& kit, const QString& titulo, const QString& temaAyuda, const QString& reporte, QWidget* parent)
    : VentanaMdi(kit, titulo, temaAyuda, parent)
    , m_datos(DatosMaestros::De(kit.modulo()))
    , m_reporte(reporte)
{
    // Inserted at index 0, so the label sits leftmost in the status bar.
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));
}

// Only ExigirMaestro sets m_detalle, so a window that never called it unregisters nothing here.
VentanaCatalogo::~VentanaCatalogo()
{
    // The list's rows no longer ask this window (its key controls are going).
    if (m_detalle)
        m_datos.ExigirMaestro(*m_detalle, nullptr, {});
}

// Keeps the detail and the motive for MaestroMostrado and MotivoMaestro, and registers this window
// with DatosMaestros under the same motive. The windows below call it once, after their protocol
// is configured, and the destructor removes the registration.
void VentanaCatalogo::ExigirMaestro(DataSet& detalle, std::function<QString()> motivo)
{
    m_detalle = &detalle;
    m_motivo = motivo;
    m_datos.ExigirMaestro(detalle, this, std::move(motivo));
}

bool VentanaCatalogo::MaestroMostrado(int codigo, Qt::KeyboardModifiers estado)
{
    if (!m_detalle || !m_motivo || estado != Qt::ControlModifier || !m_detalle->Active())
        return true;
    const QChar c = teclas::Caracter(codigo);
    const bool hayFila = !m_detalle->IsEmpty() && !m_detalle->Editing();
    const bool cambia
        = c == u'I' || (c == u'S' && m_detalle->Editing()) || ((c == u'E' || c == QChar(teclas::Suprimir)) && hayFila);
    if (!cambia)
        return true;
    // The motive is evaluated only for row-changing keys. An empty text means the master on screen
    // matches, and the key goes on.
    const QString motivo = m_motivo();
    if (motivo.isEmpty())
        return true;
    // The user is told why and the key is refused; eventFilter swallows it, and the button path in
    // TfrmLocalidadesAdjuntas skips its Tecla call.
    Kit().interaccion().Informar(motivo);
    return false;
}

// escenarios::MaestroDistinto builds the refusal from what the list shows, what is typed, the
// look-up hint and whether the detail is being edited.
QString VentanaCatalogo::MotivoMaestro(const QString& mostrada, const QString& escrita, const QString& buscar) const
{
    return escenarios::MaestroDistinto(mostrada, escrita, buscar, m_detalle && m_detalle->Editing());
}

bool VentanaCatalogo::eventFilter(QObject* objeto, QEvent* evento)
{
    // Refused here, before the protocol starts anything: the panel stays as it is.
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (!MaestroMostrado(teclas::Codigo(*k), teclas::Estado(k->modifiers())))
            return true;
    }
    // Other events, and each allowed key, go on to VentanaMdi's filter.
    return VentanaMdi::eventFilter(objeto, evento);
}

// When AlVerReporte is set, it receives the report name in place of opening the report window.
void VentanaCatalogo::bbReporteClick()
{
    if (AlVerReporte)
        AlVerReporte(m_reporte);
    else
        VerReporteLista(m_reporte, Kit().modulo(), nullptr, this);
}

// All buttons built here share FijarOrden value 100. The object name is read as Latin-1 and the
// caption as UTF-8, so accented captions such as "Versión" keep their letters.
QPushButton* VentanaCatalogo::Boton(QWidget* padre, const char* nombre, const char* texto)
{
    auto* b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    FijarOrden(b, 100);
    return b;
}

// ---- element capacities

const QString TfrmCapacidadElementos::Clase = QStringLiteral("TfrmCapacidadElementos");

TfrmCapacidadElementos::TfrmCapacidadElementos(UntUtilities& kit, QWidget* parent)
    : VentanaCatalogo(kit, QStringLiteral("Capacidad Elementos"), QStringLiteral("proyecto.chm::/kovi/capac_elem.htm"),
        QStringLiteral("prCapacidadElementos"), parent)
{
    setObjectName(QStringLiteral("frmCapacidadElementos"));
    DatosMaestros& d = Datos();
    // The capacity rows come from the module's DSCapacidadElemento source. The element-type
    // look-up lists qryTipoElemento and writes TipoElemento.
    DataSource* fuente = Kit().modulo().DS(QStringLiteral("DSCapacidadElemento"));
    wwDBGrid2 = new GrillaDatos(this);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    dbluTipoElemento = new BusquedaDatos(this);
    dbluTipoElemento->setObjectName(QStringLiteral("dbluTipoElemento"));
    dbluTipoElemento->SetOrigen(&d.qryTipoElemento, QStringLiteral("TipoElemento"), QStringLiteral("Descripcion"));
    dbluTipoElemento->SetDataField(QStringLiteral("TipoElemento"));
    DBNavigator = new Navegador(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* fila = new QHBoxLayout;
    fila->addWidget(escenarios::Etiqueta(QStringLiteral("Tipo Elemento"), dbluTipoElemento, this));
    fila->addWidget(dbluTipoElemento, 1);
    Contenido()->addWidget(wwDBGrid2, 1);
    Contenido()->addLayout(fila);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(DBNavigator);
    abajo->addStretch(1);
    bbCerrar = Boton(this, "bbCerrar", "&Cerrar");
    bbHelp = Boton(this, "bbHelp", "&Ayuda");
    bbReporte = Boton(this, "bbReporte", "&Reporte");
    for (QPushButton* b : {bbCerrar, bbHelp, bbReporte})
        abajo->addWidget(b);
    Contenido()->addLayout(abajo);
    // Grid, look-up and navigator share the one source.
    for (ControlDatos* c : std::initializer_list<ControlDatos*>{wwDBGrid2, dbluTipoElemento, DBNavigator})
        c->SetDataSource(fuente);
    // The rows are changed in the grid, between the navigator's Edit (or Insert) and Post, and
    // with the record keys.
    wwDBGrid2->SetCeldasEditables(true);
    ProtocoloDeGrilla(wwDBGrid2, fuente, DBNavigator, QStringLiteral("CapacidadElemento"));

    // The navigator's delete asks first.
    QToolButton* borrar = DBNavigator->Boton(BotonNavegador::Borrar);
    // disconnect() drops every connection on the button's signals, so a click reaches only the
    // question connected next. Only a yes goes on to Pulsar.
    borrar->disconnect();
    connect(borrar, &QToolButton::clicked, this, [this] {
        if (Kit().interaccion().Preguntar(QStringLiteral("¿Borrar registro?")))
            DBNavigator->Pulsar(BotonNavegador::Borrar);
    });
    escenarios::ConectarAcciones<VentanaCatalogo>(
        this, {{bbReporte, &VentanaCatalogo::bbReporteClick}}, [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);

    // Both sets are reread, so the window opens on current rows.
    for (DataSet* ds : {&d.qryTipoElemento, &d.qryCapacidadElemento})
        ds->Releer();
}

// ---- price lists

const QString TfrmListaPrecios::Clase = QStringLiteral("TfrmListaPrecios");

TfrmListaPrecios::TfrmListaPrecios(UntUtilities& kit, QWidget* parent)
    : VentanaCatalogo(kit, QStringLiteral("Lista Precios"), QStringLiteral("proyecto.chm::/kovi/lista_precios.htm"),
        QStringLiteral("prListaPreciosItems"), parent)
    , qryItemsLista(kit.modulo().dbdata().Connection)
    , qryVersionesLista(kit.modulo().dbdata().Connection)
{
    // qryItemsLista and qryVersionesLista belong to this window, over the module's connection.
    // They serve only the look-ups of the typed item and version.
    setObjectName(QStringLiteral("frmListaPrecios"));
    qryItemsLista.setObjectName(QStringLiteral("qryItemsLista"));
    qryItemsLista.SetSQL(QStringLiteral("Select idItem, Nombre from Items order by idItem"));
    qryItemsLista.SetClave({QStringLiteral("idItem")});
    qryVersionesLista.setObjectName(QStringLiteral("qryVersionesLista"));
    qryVersionesLista.SetSQL(QStringLiteral("Select IdVersion, Nombre from Versiones order by IdVersion"));
    qryVersionesLista.SetClave({QStringLiteral("IdVersion")});
    qryItemsLista.DefinirCampo(QStringLiteral("idItem")).etiqueta = QStringLiteral("Item");
    qryVersionesLista.DefinirCampo(QStringLiteral("IdVersion")).etiqueta = QStringLiteral("Versión");
    DatosMaestros& d = Datos();
    TDBdata& db = Kit().modulo().dbdata();
    TModulo& modulo = Kit().modulo();
    DataSource* detalle = modulo.DS(QStringLiteral("DSListaPrecDet"));

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* rejilla = new QGridLayout(Panel);
    // The key search fields have no data field, so they write no row. Their text only chooses
    // which price list is open.
    auto clave = [&](const char* nombre, DataSet* origen, const char* campo, const char* mostrado) {
        auto* c = new BusquedaDialogoDatos(Panel);
        c->setObjectName(QString::fromLatin1(nombre));
        c->SetOrigen(origen, QString::fromLatin1(campo), QString::fromLatin1(mostrado));
        FijarTag(c, 99);
        return c;
    };
    dbeId = clave("dbeId", &qryItemsLista, "idItem", "Nombre");
    dbeId->setMaxLength(20);
    FijarOrden(dbeId, 0);
    dbluIdVersion = clave("dbluIdVersion", &qryVersionesLista, "IdVersion", "Nombre");
    // Digits only, at most nine of them, so the typed version always fits an int when
    // ListaDistinta parses it (999999999 is below 2147483647).
    AplicarSoloDigitos(dbluIdVersion);
    dbluIdVersion->setMaxLength(9);
    FijarOrden(dbluIdVersion, 2);
    // Detail look-ups write the field they are named after into the current price row.
    auto busqueda = [&](const char* nombre, DataSet* origen, const char* campo, const char* mostrado) {
        auto* b = new BusquedaDatos(Panel);
        b->setObjectName(QString::fromLatin1(nombre));
        b->SetOrigen(origen, QString::fromLatin1(campo), QString::fromLatin1(mostrado));
        b->SetDataField(QString::fromLatin1(campo));
        b->SetDataSource(detalle);
        FijarTag(b, 3); // disabled while a price is edited
        return b;
    };
    dbLULocalidad = busqueda("dbLULocalidad", &db.qryLocalidades, "idLocalidad", "NombreCiudad");
    // Replaces the origin that busqueda set. The look-up still writes idLocalidad, but now matches
    // it against qryLocalidades' CodCiudad, the key the adjoining-locality look-ups also use.
    dbLULocalidad->SetOrigen(&db.qryLocalidades, QStringLiteral("CodCiudad"), QStringLiteral("NombreCiudad"));
    dbLUMoneda = busqueda("dbLUMoneda", &d.qryMonedas, "idMoneda", "Descripcion");
    dbLUMoneda->hide();
    rejilla->addWidget(escenarios::Etiqueta(QStringLiteral("&Item"), dbeId, Panel), 0, 0);
    rejilla->addWidget(dbeId, 0, 1);
    rejilla->addWidget(escenarios::Etiqueta(QStringLiteral("&Versión"), dbluIdVersion, Panel), 0, 2);
    rejilla->addWidget(dbluIdVersion, 0, 3);
    rejilla->addWidget(escenarios::Etiqueta(QStringLiteral("Localidad"), dbLULocalidad, Panel), 1, 0);
    rejilla->addWidget(dbLULocalidad, 1, 1);
    rejilla->addWidget(dbLUMoneda, 1, 3);
    Contenido()->addWidget(Panel);
    // The header navigator stays outside the panel the protocol binds to the detail.
    DBNavigator2 = new Navegador(this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    // Only the moving and refresh buttons show, so the header list gets no insert, edit or delete
    // buttons here.
    DBNavigator2->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    DBNavigator2->SetDataSource(modulo.DS(QStringLiteral("DSListaPrec")));
    Contenido()->addWidget(DBNavigator2);

    dbgListaPrecios = new GrillaDatos(this);
    dbgListaPrecios->setObjectName(QStringLiteral("dbgListaPrecios"));
    dbgListaPrecios->SetDataSource(detalle);
    // Prices are typed in the grid between Ctrl+I or Ctrl+E and Ctrl+S. The version and item
    // are the chosen list's; currency and locality are chosen for a new price only (Editar
    // disables their look-ups too).
    dbgListaPrecios->SetCeldasEditables(true);
    for (const char* campo : {"idVersion", "idItem"})
        dbgListaPrecios->Modelo()->FijarEscritura(QString::fromLatin1(campo), ModeloDataSet::Escritura::Nunca);
    for (const char* campo : {"idMoneda", "idLocalidad"})
        dbgListaPrecios->Modelo()->FijarEscritura(QString::fromLatin1(campo), ModeloDataSet::Escritura::SoloFilaNueva);
    Contenido()->addWidget(dbgListaPrecios, 1);

    auto* abajo = new QHBoxLayout;
    // The detail navigator is also limited to moving and refresh; the protocol is still given it
    // as its navigator.
    DBNavigator0 = new Navegador(this);
    DBNavigator0->setObjectName(QStringLiteral("DBNavigator0"));
    DBNavigator0->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    DBNavigator0->SetDataSource(detalle);
    abajo->addWidget(DBNavigator0);
    abajo->addStretch(1);
    bbReporte = Boton(this, "bbReporte", "&Reporte");
    bbCerrar = Boton(this, "bbCerrar", "&Cerrar");
    bbHelp = Boton(this, "bbHelp", "&Ayuda");
    for (QPushButton* b : {bbReporte, bbCerrar, bbHelp})
        abajo->addWidget(b);
    Contenido()->addLayout(abajo);

    // The detail's protocol works on DSListaPrecDet rows inside Panel, with dbeId as its key
    // control.
    Protocolo p;
    p.DataSource = detalle;
    p.Panel = Panel;
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("ListaPrecDet");
    p.ClaveAutomatica = true;
    // The key control is the master's: it never names a price row.
    p.ClaveMostrada = false;
    p.Navigator = DBNavigator0;
    p.TabOrderNuevo = 1;
    p.TabOrderEditar = 13;
    ConfigurarProtocolo(p);
    // The grid's keys are sent on to this window. eventFilter below holds them back while no price
    // list is open.
    ReenviarTeclas(dbgListaPrecios);
    // With this filter, Enter in the version field runs its look-up instead of reaching the
    // protocol.
    dbluIdVersion->installEventFilter(this);
    // Choosing from a search dialog runs the same handlers as Enter. Here the item check's result
    // is dropped.
    connect(dbeId, &BusquedaDialogoDatos::elegido, this, [this] { dbeIdKeyPress(); });
    connect(dbluIdVersion, &BusquedaDialogoDatos::elegido, this, [this] { dbluIdVersionKeyPress(); });

    escenarios::ConectarAcciones<VentanaCatalogo>(
        this, {{bbReporte, &VentanaCatalogo::bbReporteClick}}, [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);
    // A price is started, edited, saved or deleted only under the item and version typed.
    ExigirMaestro(d.qryListaPrecDet, [this] { return ListaDistinta(); });

    // Only closed sets are opened here, while the window's own two queries are opened each time.
    for (DataSet* ds : {&db.qryLocalidades, &d.qryMonedas})
        if (!ds->Active())
            ds->Open();
    qryItemsLista.Open();
    qryVersionesLista.Open();
}

// Checks the typed item and keeps its stored key in m_item for dbluIdVersionKeyPress. Example:
// typing "ab1" when Items holds "AB1" succeeds, because the search ignores case, and m_item
// becomes "AB1". On failure m_item is cleared, so a later version look-up cannot reuse an older
// item.
bool TfrmListaPrecios::dbeIdKeyPress()
{
    // Items added since the window opened are found too.
    qryItemsLista.Releer();
    const int fila = filaDe(qryItemsLista, QStringLiteral("idItem"), dbeId->text());
    if (fila < 0) {
        m_item = QVariant();
        Kit().interaccion().Mensaje(QStringLiteral("El Item no existe"));
        dbeId->setFocus();
        return false;
    }
    m_item = qryItemsLista.Valor(fila, QStringLiteral("idItem"));
    dbluIdVersion->setFocus();
    return true;
}

// Enter in the version field is ignored while the field is blank. Otherwise the version, then the
// item, must exist and no price may be in edit; only then is the header looked up. A header with
// rows opens its prices and gives the grid focus; a missing one is offered for creation.
void TfrmListaPrecios::dbluIdVersionKeyPress()
{
    if (dbluIdVersion->text().trimmed().isEmpty())
        return;
    DatosMaestros& d = Datos();
    DataSet& versiones = qryVersionesLista;
    versiones.Releer();
    const int fila = filaDe(versiones, QStringLiteral("IdVersion"), dbluIdVersion->text());
    if (fila < 0) {
        Kit().interaccion().Mensaje(QStringLiteral("La Version no existe"));
        return;
    }
    // Focus returns to the version first. A failed item check moves it to the item field, and a
    // successful one leaves it on the version.
    dbluIdVersion->setFocus();
    if (!dbeIdKeyPress())
        return;
    // Checked after both look-ups, so messages about a bad item or version come first. Switching
    // lists with a price in edit is refused.
    if (d.qryListaPrecDet.Editing()) {
        Kit().interaccion().Informar(QStringLiteral("Debe guardar primero, antes de realizar esta operación"));
        return;
    }
    // The stored value is used, not the typed text: for a numeric field, typing "007" locates
    // version 7, and 7 is what is opened.
    const QVariant version = versiones.Valor(fila, QStringLiteral("IdVersion"));
    const QVariant item = m_item;
    d.AbrirListaPrecios(version, item, false);
    if (!d.qryListaPrec.IsEmpty()) {
        d.qryListaPrecDet.Open();
        dbgListaPrecios->setFocus();
        return;
    }
    if (Kit().interaccion().Preguntar(QStringLiteral("Registro no encotrado.  Desea Crearlo?")))
        d.CrearListaPrecios(version, item);
}

// Empty when the open list's IdItem and IdVersion parameters match the typed item, ignoring case,
// and the typed version read as a number. Example: parameters AB1 and 3 with "ab1" and "03" typed
// match. With "4" typed, or before any list is opened (null parameters), MotivoMaestro's text is
// returned and row-changing keys are refused.
QString TfrmListaPrecios::ListaDistinta() const
{
    const DataSet& det = Datos().qryListaPrecDet;
    const QVariant item = det.Param(QStringLiteral("IdItem"));
    const QVariant version = det.Param(QStringLiteral("IdVersion"));
    const QString itemEscrito = dbeId->text().trimmed();
    const QString versionEscrita = dbluIdVersion->text().trimmed();
    bool numero = false;
    const int v = versionEscrita.toInt(&numero);
    if (!item.isNull() && !version.isNull() && itemEscrito.compare(item.toString(), Qt::CaseInsensitive) == 0 && numero
        && v == version.toInt())
        return {};
    return MotivoMaestro(
        QStringLiteral("Item %1, Versión %2").arg(valores::ComoTexto(item), valores::ComoTexto(version)),
        QStringLiteral("Item \"%1\", Versión \"%2\"").arg(itemEscrito, versionEscrita),
        QStringLiteral("busque esa lista con Enter en \"Versión\""));
}

bool TfrmListaPrecios::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter in either search field runs its look-up and is consumed, and user errors from it are
    // shown instead of leaving the filter. Every other event on those fields returns false without
    // reaching the base filter, so they never give keys to the record protocol.
    const bool pulsada = evento->type() == QEvent::KeyPress;
    if (objeto == dbeId || objeto == dbluIdVersion) {
        // The search fields look up the item and the version; they hand nothing to the protocol.
        if (pulsada && esEnter(static_cast<QKeyEvent*>(evento))) {
            try {
                // The cast makes both branches void, because the item check returns bool.
                objeto == dbeId ? static_cast<void>(dbeIdKeyPress()) : dbluIdVersionKeyPress();
            } catch (const ErrorUsuario& e) {
                MostrarError(e.texto());
            }
            return true;
        }
        return false;
    }
    // The grid hands its keys to the protocol only while a price list is open (Enter and Tab stay
    // the grid's, as in every grid).
    if (objeto == dbgListaPrecios && !Datos().qryListaPrecDet.Active())
        return false;
    return VentanaCatalogo::eventFilter(objeto, evento);
}

// ---- adjoining localities

const QString TfrmLocalidadesAdjuntas::Clase = QStringLiteral("TfrmLocalidadesAdjuntas");

// No report name is given, and this window wires no report button.
TfrmLocalidadesAdjuntas::TfrmLocalidadesAdjuntas(UntUtilities& kit, QWidget* parent)
    : VentanaCatalogo(kit, QStringLiteral("Localidades Adjuntas"), QStringLiteral("proyecto.chm::/kovi/loc_adjun.htm"),
        QString(), parent)
{
    setObjectName(QStringLiteral("frmLocalidadesAdjuntas"));
    DatosMaestros& d = Datos();
    TDBdata& db = Kit().modulo().dbdata();
    DataSource* lista = Kit().modulo().DS(QStringLiteral("DSLocalidadesAdjuntas"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* arriba = new QHBoxLayout(Panel1);
    dbeId = new BusquedaDialogoDatos(Panel1);
    dbeId->setObjectName(QStringLiteral("dbeId"));
    // The operator key searches qryOperadoresLocalidadesAdjuntas. Digits only and at most nine of
    // them, so OperadorDistinto's toInt always fits.
    dbeId->SetOrigen(&d.qryOperadoresLocalidadesAdjuntas, QStringLiteral("IdOperador"), QStringLiteral("Nombre"));
    FijarTag(dbeId, 99);
    AplicarSoloDigitos(dbeId);
    dbeId->setMaxLength(9);
    // No data source yet. MostrarOperador binds it only after an operator is found and unbinds it
    // otherwise, so it never keeps an earlier operator's name.
    desOperador = new EditDatos(Panel1);
    desOperador->setObjectName(QStringLiteral("desOperador"));
    desOperador->SetDataField(QStringLiteral("Nombre"));
    desOperador->setReadOnly(true);
    arriba->addWidget(escenarios::Etiqueta(QStringLiteral("&Operador"), dbeId, Panel1));
    arriba->addWidget(dbeId);
    arriba->addWidget(desOperador, 1);
    Contenido()->addWidget(Panel1);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* capa = new QGridLayout(Panel);
    dbGLocalidadesAdjuntas = new GrillaDatos(Panel);
    dbGLocalidadesAdjuntas->setObjectName(QStringLiteral("dbGLocalidadesAdjuntas"));
    dbGLocalidadesAdjuntas->SetDataSource(lista);
    // The grid is read-only, and rows change through the look-ups below under the protocol keys.
    dbGLocalidadesAdjuntas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto busqueda = [&](const char* nombre, const char* campo, DataSet* origen) {
        auto* b = new BusquedaDatos(Panel);
        b->setObjectName(QString::fromLatin1(nombre));
        // Both look-ups match CodCiudad and show NombreCiudad, writing IdLocalidad or
        // IdLocalidadGestion into the current row.
        b->SetOrigen(origen, QStringLiteral("CodCiudad"), QStringLiteral("NombreCiudad"));
        b->SetDataField(QString::fromLatin1(campo));
        b->SetDataSource(lista);
        return b;
    };
    dbLULocalidad = busqueda("dbLULocalidad", "IdLocalidad", &db.qryLocalidades);
    dbLULocalidadGestion = busqueda("dbLULocalidadGestion", "IdLocalidadGestion", &d.qryLocalidadesGestion);
    DBNavigator = new Navegador(Panel);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetDataSource(lista);
    capa->addWidget(dbGLocalidadesAdjuntas, 0, 0, 1, 4);
    capa->addWidget(escenarios::Etiqueta(QStringLiteral("Localidad"), dbLULocalidad, Panel), 1, 0);
    capa->addWidget(dbLULocalidad, 1, 1);
    capa->addWidget(escenarios::Etiqueta(QStringLiteral("Localidad Gestion"), dbLULocalidadGestion, Panel), 1, 2);
    capa->addWidget(dbLULocalidadGestion, 1, 3);
    auto* botones = new QHBoxLayout;
    bbEdit = Boton(Panel, "bbEdit", "Editar");
    bbSave = Boton(Panel, "bbSave", "Guardar");
    bbCancel = Boton(Panel, "bbCancel", "Cancelar");
    bbDelete = Boton(Panel, "bbDelete", "Eliminar");
    // Flat buttons whose tooltip repeats the caption.
    for (QPushButton* b : {bbEdit, bbSave, bbCancel, bbDelete}) {
        b->setToolTip(b->text());
        b->setFlat(true);
        botones->addWidget(b);
    }
    botones->addWidget(DBNavigator);
    botones->addStretch(1);
    bbHelp = Boton(Panel, "bbHelp", "&Ayuda");
    bbCerrar = Boton(Panel, "bbCerrar", "&Cerrar");
    bbEliminar = Boton(Panel, "bbEliminar", "&Eliminar Todas");
    bbPasarLocalidades = Boton(Panel, "bbPasarLocalidades", "&Pasar Localidades");
    for (QPushButton* b : {bbHelp, bbCerrar, bbEliminar, bbPasarLocalidades})
        botones->addWidget(b);
    capa->addLayout(botones, 2, 0, 1, 4);
    Contenido()->addWidget(Panel, 1);

    Protocolo p;
    p.DataSource = lista;
    p.Panel = Panel;
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("LocalidadesAdjuntas");
    p.ClaveAutomatica = true;
    // The key control shows the locality, not the attached row.
    p.ClaveMostrada = false;
    p.Navigator = DBNavigator;
    p.TabOrderNuevo = 1;
    p.TabOrderEditar = 13;
    ConfigurarProtocolo(p);
    ReenviarTeclas(dbGLocalidadesAdjuntas);
    // Each button stands for a record key: Editar is Ctrl+E, Guardar Ctrl+S, Cancelar Esc and
    // Eliminar Ctrl+Supr.
    const std::pair<QPushButton*, std::pair<int, Qt::KeyboardModifiers>> registro[] = {
        {bbEdit, {'E', Qt::ControlModifier}},
        {bbSave, {'S', Qt::ControlModifier}},
        {bbCancel, {teclas::Esc, Qt::NoModifier}},
        {bbDelete, {teclas::Suprimir, Qt::ControlModifier}},
    };
    for (const auto& [boton, tecla] : registro)
        connect(boton, &QPushButton::clicked, this, [this, boton = boton, tecla = tecla] {
            // A click does nothing while the list is closed or has no rows. It runs the same
            // master check as a typed key before Tecla plays the key, so a click gets the same
            // refusal a key would. Esc has no modifier, so MaestroMostrado always lets it through.
            if (listaActiva(true) && MaestroMostrado(tecla.first, tecla.second))
                Tecla(boton, tecla.first, tecla.second);
        });
    // Choosing from the dialog shows that operator at once.
    connect(dbeId, &BusquedaDialogoDatos::elegido, this, [this](const QVariant& op) { MostrarOperador(op); });
    escenarios::ConectarAcciones<TfrmLocalidadesAdjuntas>(this,
        {{bbPasarLocalidades, &TfrmLocalidadesAdjuntas::bbPasarLocalidadesClick},
            {bbEliminar, &TfrmLocalidadesAdjuntas::bbEliminarClick}},
        [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);
    // A row is started, edited, saved or deleted only under the operator typed.
    ExigirMaestro(d.qryLocalidadesAdjuntas, [this] { return OperadorDistinto(true); });

    // Unless a row is being edited, the list starts filtered with a null operator, the same call
    // MostrarOperador makes for an unknown one.
    if (!d.qryLocalidadesAdjuntas.Editing())
        d.FiltrarLocalidadesAdjuntas(QVariant());
    for (DataSet* ds : {&d.qryOperadoresLocalidadesAdjuntas, &db.qryLocalidades, &d.qryLocalidadesGestion})
        ds->Releer();
}

// With conFilas false, only an open list is needed; true also needs a row. The grid filter uses
// false and the record buttons use true.
bool TfrmLocalidadesAdjuntas::listaActiva(bool conFilas) const
{
    const DataSet& ds = Datos().qryLocalidadesAdjuntas;
    return ds.Active() && (!conFilas || !ds.IsEmpty());
}

// Refused while a row is edited, so the filter never changes under a pending edit. A null or
// unknown id unbinds the name field and applies the null-operator filter. A found one becomes the
// operators' current row, the list is filtered by its stored IdOperador and the name field is
// bound; the grid gets focus only when that operator has rows.
void TfrmLocalidadesAdjuntas::MostrarOperador(const QVariant& idOperador)
{
    DatosMaestros& d = Datos();
    if (d.qryLocalidadesAdjuntas.Editing()) {
        Kit().interaccion().Informar(QStringLiteral("Debe guardar primero, antes de realizar esta operación"));
        return;
    }
    DataSet& operadores = d.qryOperadoresLocalidadesAdjuntas;
    const int fila = idOperador.isNull() ? -1 : filaDe(operadores, QStringLiteral("IdOperador"), idOperador.toString());
    if (fila < 0) {
        desOperador->SetDataSource(nullptr);
        d.FiltrarLocalidadesAdjuntas(QVariant());
        return;
    }
    operadores.SetRecNo(fila);
    d.FiltrarLocalidadesAdjuntas(operadores.Valor(fila, QStringLiteral("IdOperador")));
    desOperador->SetDataSource(Kit().modulo().DS(QStringLiteral("DSOperadoresLocalidadesAdjuntas")));
    if (!d.qryLocalidadesAdjuntas.IsEmpty())
        dbGLocalidadesAdjuntas->setFocus();
}

// The wait cursor is restored on both paths, and the rethrow passes the error on to the caller. A
// warning with the count follows only when PasarLocalidades reports skipped localities.
void TfrmLocalidadesAdjuntas::bbPasarLocalidadesClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DatosMaestros::ResultadoPaso r;
    try {
        r = Datos().PasarLocalidades();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (r.omitidas > 0)
        Kit().interaccion().Advertir(
            QStringLiteral("%1 localidades de operador no existen en Ciudades y no se pasaron.").arg(r.omitidas));
}

// There is a listing when the IdOperador parameter is neither null nor -1. With a listing, the
// typed text must read as the same number: listing 7 matches " 07" typed, but not "8" or "abc".
// Without one, only an empty field matches, and only when conOperador is false. So the protocol,
// which passes true, is always refused with a look-up hint. bbEliminarClick passes false, so an
// empty field goes on to its own no-information message.
QString TfrmLocalidadesAdjuntas::OperadorDistinto(bool conOperador) const
{
    const QVariant listado = Datos().qryLocalidadesAdjuntas.Param(QStringLiteral("IdOperador"));
    const bool hayListado = !listado.isNull() && listado.toInt() != -1;
    const QString escrito = dbeId->text().trimmed();
    bool numero = false;
    const int n = escrito.toInt(&numero);
    if (hayListado ? numero && n == listado.toInt() : escrito.isEmpty() && !conOperador)
        return {};
    if (!hayListado)
        return QStringLiteral("La lista no muestra ningún Operador: busque el Operador con Enter antes de continuar.");
    return MotivoMaestro(QStringLiteral("Operador %1").arg(listado.toInt()), QStringLiteral("\"%1\"").arg(escrito),
        QStringLiteral("busque ese Operador con Enter"));
}

void TfrmLocalidadesAdjuntas::bbEliminarClick()
{
    DataSet& ds = Datos().qryLocalidadesAdjuntas;
    // The rows deleted are those of the operator on screen, the one the list was looked up for.
    if (const QString motivo = OperadorDistinto(false); !motivo.isEmpty()) {
        Kit().interaccion().Informar(motivo);
        return;
    }
    // The id comes from the list's parameter, not the typed text, and only while the list is open
    // with rows. An operator with no rows gets the same message as no listing.
    const QVariant id = listaActiva(true) ? ds.Param(QStringLiteral("IdOperador")) : QVariant();
    if (id.isNull() || id.toInt() == -1) {
        Kit().interaccion().Informar(QStringLiteral("No Existe Información para Procesar."));
        return;
    }
    if (ds.Editing()) {
        Kit().interaccion().Informar(QStringLiteral("Debe guardar primero, antes de realizar esta operación"));
        return;
    }
    // The name is read from the current row's DesOperador field, for the confirmation text only.
    const QString nombre = valores::ComoTexto(ds.Valor(ds.IndiceCampo(QStringLiteral("DesOperador"))));
    if (!Kit().interaccion().Preguntar(
            QStringLiteral("Desea Eliminar Todas las Localidades Registradas (Adjuntas y Unicas) del Operador\r\n")
            + valores::ComoTexto(id) + QStringLiteral(" - ") + nombre + QStringLiteral(". ?")))
        return;
    Datos().EliminarLocalidadesAdjuntas(id);
}

bool TfrmLocalidadesAdjuntas::eventFilter(QObject* objeto, QEvent* evento)
{
    // Keys in the operator field are handled here and never reach the protocol. Enter shows the
    // typed operator, or says it does not exist and clears the list; Esc clears it.
    // MostrarOperador repeats the search on the typed text and refuses itself while a row is
    // edited.
    if (objeto == dbeId) {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (esEnter(k)) {
            const QString texto = dbeId->text().trimmed();
            if (filaDe(Datos().qryOperadoresLocalidadesAdjuntas, QStringLiteral("IdOperador"), texto) < 0) {
                Kit().interaccion().Informar(QStringLiteral("Operador Inexistente."));
                MostrarOperador(QVariant());
            } else {
                MostrarOperador(texto);
            }
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            MostrarOperador(QVariant());
            return true;
        }
        return false;
    }
    if (objeto == dbGLocalidadesAdjuntas && !listaActiva(false))
        return false;
    return VentanaCatalogo::eventFilter(objeto, evento);
}

} // namespace peln
