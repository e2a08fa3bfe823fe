/*
 * The MDI window shared by the incremental and weighted distributions. It sets up data sets over
 * the input, demand, hierarchy, weight, result and summary tables, one grid per tab, the cost
 * balance on the Resumen tab and the footer buttons. On opening it adds the missing input rows and
 * reads everything in one read transaction. "Calcular" closes the data sets, shows the run window
 * and blocks all input but "Detener", then runs ServicioDistribucion::Calcular with a
 * CorredorVentana. Scope guards then free the service, let input through again, close the run
 * window, reread everything and restore the buttons, in that order, before the outcome is told.
 */
#include "VentanaDistribucion.h"

#include "data/DBdata.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EsperaEscritura.h"
#include "data/Modulo.h"
#include "data/Numeros.h"
#include "data/Regional.h"
#include "data/Transaccion.h"
#include "data/windows/BloqueoEntrada.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/Numerico.h"
#include "distribution/FilasDistribucion.h"
#include "model/CostoEscenario.h"
#include "model/windows/CursorEspera.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace peln {

using namespace distribucion;

namespace {

// As wide as the widest grid's columns, so none is cut where the area has room (the area bounds it).
QSize TamanoParaGrillas(QWidget* ventana)
{
    // The width is the widest grid's header length plus its row header, both frames and a scroll
    // bar. The height is at least 600, and the window's own size hint wins wherever it is larger.
    int ancho = 0;
    for (const GrillaDatos* g : ventana->findChildren<GrillaDatos*>())
        ancho = std::max(ancho,
            g->horizontalHeader()->length() + g->verticalHeader()->sizeHint().width() + 2 * g->frameWidth()
                + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g));
    // The tab page's and the window's margins.
    ancho += 48;
    return ventana->sizeHint().expandedTo(QSize(ancho, 600));
}

} // namespace

// The class names of the two windows.
const QString TfrmIncrementales::Clase = QStringLiteral("TfrmIncrementales");
const QString TfrmPonderados::Clase = QStringLiteral("TfrmPonderados");

namespace {

// Told when the scenario row is still being edited.
const QString kDebeGrabar = QStringLiteral("Debe Grabar el Escenario, Antes de Continuar con esta Operación");

// The model's run shown in the run window, with the caption of each of the two runs.
class CorredorVentana : public CorredorModelo {
public:
    // The run window doubles as the run's observer.
    CorredorVentana(Conexion& con, const AccesoCorrida& acceso, Interaccion& interaccion, TfrmRun* ventana)
        : CorredorModelo(con, *acceso.datos, interaccion, acceso.pasos, ventana)
        , m_ventana(ventana)
    {
    }
    ResultadoCorrida Correr(int p, int e, const QString& titulo) override
    {
        // Before each of the two runs the caption is set and the log cleared, so the second run's
        // log does not follow the first one's.
        m_ventana->setWindowTitle(titulo);
        m_ventana->LimpiarLog();
        return CorredorModelo::Correr(p, e, titulo);
    }

private:
    TfrmRun* m_ventana;
};

// Joins the column names into a SELECT list.
QString Columnas(const QStringList& c)
{
    return c.join(QStringLiteral(", "));
}

// Every column of the data set but `editables` is shown only.
void SoloLectura(DataSet* ds, const QStringList& columnas, const QStringList& editables = {})
{
    // Columns not listed in `columnas` are left as they were.
    for (const QString& c : columnas)
        if (!editables.contains(c))
            ds->DefinirCampo(c).soloLectura = true;
}

// The width a read-only field needs to show `texto` whole, as the style draws it.
int AnchoParaMostrar(const QLineEdit& ed, const QString& texto)
{
    // Builds the frame option the line edit itself would use, so the style adds the same frame
    // that it draws.
    QStyleOptionFrame opcion;
    opcion.initFrom(&ed);
    opcion.lineWidth = ed.hasFrame() ? ed.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, &ed) : 0;
    const QMargins margenes = ed.textMargins(), contenido = ed.contentsMargins();
    // The edit keeps two pixels each side of its text, and one for the cursor.
    const int ancho = ed.fontMetrics().horizontalAdvance(texto) + 2 * 2 + 1 + margenes.left() + margenes.right()
        + contenido.left() + contenido.right();
    return ed.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opcion, QSize(ancho, ed.sizeHint().height()), &ed)
        .width();
}

} // namespace

namespace {

// Each page gets a vertical layout. Etiqueta, NavegadorDe, grilla and botonExportar add to it in
// call order, and crearResumen casts it back to QVBoxLayout.
QWidget* Pagina(QTabWidget* paginas, const QString& texto)
{
    auto* w = new QWidget;
    new QVBoxLayout(w);
    paginas->addTab(w, texto);
    return w;
}

void Etiqueta(QWidget* p, const QString& texto)
{
    p->layout()->addWidget(new QLabel(texto, p));
}

Navegador* NavegadorDe(QWidget* p, DataSource* fuente)
{
    auto* n = new Navegador(p);
    n->SetDataSource(fuente);
    p->layout()->addWidget(n);
    return n;
}

} // namespace

// The data sets come before the pages because the grids take them. The Resumen tab is created
// after the other pages, so it is the last tab, and the data are read only once every widget
// exists. The incremental window opens on Resumen, the weighted one on Demanda.
VentanaDistribucion::VentanaDistribucion(UntUtilities& kit, const EnlacesDistribucion& enlaces, TipoDistribucion tipo,
    const QString& titulo, const QString& temaAyuda, QWidget* parent)
    : VentanaMdi(kit, titulo, temaAyuda, parent)
    , m_enlaces(enlaces)
    , m_tipo(tipo)
{
    crearDatos();
    PageControl1 = new QTabWidget(this);
    crearPaginas();
    crearResumen();
    crearPie();
    PageControl1->setCurrentWidget(m_tipo == TipoDistribucion::Incremental ? tsResumen : tsDemanda);
    abrirAlCrear();
}

QPushButton* VentanaDistribucion::botonExportar(QWidget* pagina, const QString& tabla)
{
    auto* b = new QPushButton(QStringLiteral("Exportar"), pagina);
    pagina->layout()->addWidget(b);
    // The table name is captured by value; the button outlives this call.
    connect(b, &QPushButton::clicked, this, [this, tabla] { ExportarYMostrar(tabla); });
    return b;
}

void VentanaDistribucion::crearDatos()
{
    const bool incremental = m_tipo == TipoDistribucion::Incremental;
    const TipoDistribucion tipo = m_tipo;
    QStringList inversion = {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
        QStringLiteral("idSubcomponente"), QStringLiteral("nombreSubComponente"), QStringLiteral("idLineaInsumo"),
        QStringLiteral("nombreLineaInsumo"), QStringLiteral("CostoconIX")};
    QStringList operacion
        = {QStringLiteral("idComponenteAsociado"), QStringLiteral("ClaseCosto"), QStringLiteral("DescripcionClase"),
            QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("CostoconIX")};
    // Only the incremental type shows the cost without interconnection.
    if (incremental) {
        inversion << QStringLiteral("CostosinIX");
        operacion << QStringLiteral("CostosinIX");
    }
    // The grids' rows in the order of the tables' unique keys, nulls first on every engine.
    const QStringList lineas
        = {QStringLiteral("idComponente"), QStringLiteral("idSubcomponente"), QStringLiteral("idLineaInsumo")};
    const QStringList cuentas = {QStringLiteral("ClaseCosto"), QStringLiteral("Codigo")};
    // Data sets without a table name get no key; only the hierarchies and the weights are given
    // one.
    qryInversionDistr = dataSet(QString(),
        QStringLiteral("SELECT ") + Columnas(inversion) + QStringLiteral(" FROM InfoCADistr")
            + OrdenNulosPrimero(lineas));
    qryOperacionDistr = dataSet(QString(),
        QStringLiteral("SELECT ") + Columnas(operacion) + QStringLiteral(" FROM InfoOPEXDistr")
            + OrdenNulosPrimero(cuentas));
    SoloLectura(qryInversionDistr, inversion);
    SoloLectura(qryOperacionDistr, operacion);
    // The demand variables appear in this fixed order, and any other variable comes after them, by
    // name.
    qryDemandaDistr = dataSet(QString(),
        QStringLiteral("SELECT Variable, SB, SA, SBSA FROM InfoCXDistr ORDER BY CASE Variable WHEN 'Usuarios' THEN 1 "
                       "WHEN 'Enlaces' THEN 2 WHEN 'Tráfico minutos año' THEN 3 WHEN 'Tráfico por usuario mes "
                       "(minutos)' THEN 4 WHEN 'Contribución tráfico' THEN 5 ELSE 6 END, Variable"));

    // Only the flags of the hierarchies are the user's to change here.
    qryJerarquiaINV2 = dataSet(QStringLiteral("JerarquiaCostosInvDistr"),
        QStringLiteral("SELECT CodigoTotal, idComponente, nombreComponente, idSubcomponente, nombreSubcomponente, "
                       "idLineaInsumo, nombreLineaInsumo, ExclusivoServicioBasico, ExclusivoServicioAdicional FROM "
                       "JerarquiaCostosInvDistr")
            + OrdenNulosPrimero(lineas),
        lineas);
    qryJerarquiaAOM2 = dataSet(QStringLiteral("JerarquiaCostosAOMDistr"),
        QStringLiteral("SELECT idComponenteAsociado, ClaseCosto, DescripcionClase, Codigo, Descripcion, "
                       "ExclusivoServicioBasico, ExclusivoServicioAdicional FROM JerarquiaCostosAOMDistr")
            + OrdenNulosPrimero(cuentas),
        cuentas);
    SoloLectura(qryJerarquiaINV2,
        {QStringLiteral("CodigoTotal"), QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
            QStringLiteral("idSubcomponente"), QStringLiteral("nombreSubcomponente"), QStringLiteral("idLineaInsumo"),
            QStringLiteral("nombreLineaInsumo")});
    SoloLectura(qryJerarquiaAOM2,
        {QStringLiteral("idComponenteAsociado"), QStringLiteral("ClaseCosto"), QStringLiteral("DescripcionClase"),
            QStringLiteral("Codigo"), QStringLiteral("Descripcion")});

    // The result grid shows the keys, the type and every field CamposResultado lists, the same
    // fields the totals add up.
    QStringList resultados = {QStringLiteral("idComponente"), QStringLiteral("idSubcomponente"),
        QStringLiteral("idLineaInsumo"), QStringLiteral("TipoDistribucion")};
    for (const CampoResultado& c : CamposResultado())
        resultados << QString::fromLatin1(c.nombre);
    qryResultadosDistr = dataSet(QString(),
        QStringLiteral("SELECT ") + Columnas(resultados)
            + QStringLiteral(" FROM ResultadosDistr WHERE TipoDistribucion = :TipoDistribucion")
            + ServicioDistribucion::OrdenResultados());
    const QString resumen = QStringLiteral("SELECT Item, Anualidad, xUsuarioAnho, xMinuto, xEnlaceAnho FROM ");
    qryResumenDistr = dataSet(QString(),
        resumen + QStringLiteral("ResumenDistr WHERE TipoDistribucion = :TipoDistribucion")
            + ServicioDistribucion::OrdenResumen());
    qryResumenDistrRedAb = dataSet(QString(),
        resumen + QStringLiteral("ResumenDistrRedAb WHERE TipoDistribucion = :TipoDistribucion")
            + ServicioDistribucion::OrdenResumen());
    SoloLectura(qryDemandaDistr,
        {QStringLiteral("Variable"), QStringLiteral("SB"), QStringLiteral("SA"), QStringLiteral("SBSA")});
    SoloLectura(qryResultadosDistr, resultados);
    for (DataSet* ds : {qryResumenDistr, qryResumenDistrRedAb})
        SoloLectura(ds,
            {QStringLiteral("Item"), QStringLiteral("Anualidad"), QStringLiteral("xUsuarioAnho"),
                QStringLiteral("xMinuto"), QStringLiteral("xEnlaceAnho")});
    // Each window shows only the rows stored for its own type.
    for (DataSet* ds : {qryResultadosDistr, qryResumenDistr, qryResumenDistrRedAb})
        ds->SetParam(QStringLiteral("TipoDistribucion"), int(tipo));
    for (DataSet* ds : {qryResumenDistr, qryResumenDistrRedAb})
        for (const auto& [n, v] : ServicioDistribucion::ParametrosOrdenResumen())
            ds->SetParam(n, v);

    // Stays null for the incremental type; crearPaginas and calcular check it before use, and it
    // is never added to m_dataSets.
    qryPonderadores = nullptr;
    if (!incremental) {
        qryPonderadores = dataSet(QStringLiteral("PonderadoresDistr"),
            QStringLiteral(
                "SELECT idComponente, nombreComponente, MaximoPonderadorTrafico, PonderadorServicioAdicional, "
                "TraficoServicioBasicoPonderado, TraficoServicioAdPonderado, "
                "ContribucionTraficoAdPonderado FROM PonderadoresDistr")
                + OrdenNulosPrimero({QStringLiteral("idComponente"), QStringLiteral("nombreComponente")}),
            {QStringLiteral("idComponente")});
        // Of the weight columns, only PonderadorServicioAdicional is left editable.
        SoloLectura(qryPonderadores,
            {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
                QStringLiteral("MaximoPonderadorTrafico"), QStringLiteral("TraficoServicioBasicoPonderado"),
                QStringLiteral("TraficoServicioAdPonderado"), QStringLiteral("ContribucionTraficoAdPonderado")});
    }
}

void VentanaDistribucion::crearPaginas()
{
    auto pagina = [this](const QString& texto) { return Pagina(PageControl1, texto); };
    tsInversion = pagina(QStringLiteral("Datos Inversión"));
    grdInversion = grilla(tsInversion, qryInversionDistr);
    tsOperacion = pagina(QStringLiteral("Datos Operación"));
    grdOperacion = grilla(tsOperacion, qryOperacionDistr);
    tsDemanda = pagina(QStringLiteral("Demanda"));
    grdDemanda = grilla(tsDemanda, qryDemandaDistr);

    // The weight widgets stay null when the window has no weight data set.
    tsPonderadores = nullptr;
    grdPonderadores = nullptr;
    navPonderadores = nullptr;
    if (qryPonderadores) {
        tsPonderadores = pagina(QStringLiteral("Ponderadores"));
        Etiqueta(tsPonderadores, QStringLiteral("Ponderadores de tráfico para distribuir costos conjuntos"));
        grdPonderadores = grilla(tsPonderadores, qryPonderadores);
        grdPonderadores->SetCeldasEditables(true); // the weight is typed in the grid
        navPonderadores = NavegadorDe(tsPonderadores, grdPonderadores->dataSource());
    }

    tsJerarquia = pagina(QStringLiteral("Jerarquía"));
    Etiqueta(tsJerarquia, QStringLiteral("Costos de Inversión o de Capital"));
    grdJerarquiaINV = grilla(tsJerarquia, qryJerarquiaINV2);
    navJerarquiaINV = NavegadorDe(tsJerarquia, grdJerarquiaINV->dataSource());
    Etiqueta(tsJerarquia, QStringLiteral("Costos de Administración, Operación y Mantenimiento"));
    grdJerarquiaAOM = grilla(tsJerarquia, qryJerarquiaAOM2);
    // The two flags of each hierarchy row are ticked in the grid.
    grdJerarquiaINV->SetCeldasEditables(true);
    grdJerarquiaAOM->SetCeldasEditables(true);
    navJerarquiaAOM = NavegadorDe(tsJerarquia, grdJerarquiaAOM->dataSource());

    tsResultados = pagina(QStringLiteral("Resultados"));
    Etiqueta(tsResultados, QStringLiteral("Cálculo de costos Incrementales por Elemento"));
    grdResultados = grilla(tsResultados, qryResultadosDistr);
    bExportarResultados = botonExportar(tsResultados, QStringLiteral("ResultadosDistr"));
}

void VentanaDistribucion::crearResumen()
{
    tsResumen = Pagina(PageControl1, QStringLiteral("Resumen"));
    lbAutoria = new QLabel(tsResumen);
    lbAutoria->setObjectName(QStringLiteral("lbAutoria"));
    lbAutoria->setWordWrap(true);
    tsResumen->layout()->addWidget(lbAutoria);
    // Cost = distributed + left out + rounding, read on this tab from what the distribution stored: the
    // amounts one under the other, so the sum reads down the column; the mark-up beside them.
    auto* cuadre = new QGridLayout;
    auto monto = [&](int fila, int columna, const QString& texto) {
        cuadre->addWidget(new QLabel(texto, tsResumen), fila, columna);
        auto* ed = new QLineEdit(tsResumen);
        ed->setReadOnly(true);
        ed->setAlignment(Qt::AlignRight);
        cuadre->addWidget(ed, fila, columna + 1);
        return ed;
    };
    // The lines in the order they add up: cost and excess make distributed, left out and rounding.
    const auto lineas = ServicioDistribucion::LineasCuadre({});
    edCostoEscenario = monto(0, 0, lineas[0].first);
    edDiferencia = monto(1, 0, lineas[1].first);
    edDistribuido = monto(2, 0, lineas[2].first);
    edNoAsignado = monto(3, 0, lineas[3].first);
    edRedondeo = monto(4, 0, lineas[4].first);
    edMarkup = monto(0, 2, QStringLiteral("Mark-up Calculado"));
    // Sized for a sample figure with six decimals, so the mark-up shows whole before it is read.
    edMarkup->setMinimumWidth(AnchoParaMostrar(*edMarkup, QStringLiteral("-0.000.000,000000")));
    // The empty fifth column takes the spare width, so the amounts stay at the left.
    cuadre->setColumnStretch(4, 1);
    static_cast<QVBoxLayout*>(tsResumen->layout())->addLayout(cuadre);
    Etiqueta(tsResumen, QStringLiteral("Resumen de distribución de Costos entre Servicios"));
    grdResumen = grilla(tsResumen, qryResumenDistr);
    bExportarResumen = botonExportar(tsResumen, QStringLiteral("ResumenDistr"));
    Etiqueta(tsResumen, QStringLiteral("Resumen de distribución de Costos entre Servicios Red Abonado"));
    grdResumenRedAb = grilla(tsResumen, qryResumenDistrRedAb);
    bExportarResumenRedAb = botonExportar(tsResumen, QStringLiteral("ResumenDistrRedAb"));
}

void VentanaDistribucion::crearPie()
{
    // The tabs come first, then the hidden progress bar, then the footer.
    Contenido()->addWidget(PageControl1);
    pbProgreso = new QProgressBar(this);
    pbProgreso->setRange(0, 100);
    pbProgreso->setVisible(false);
    Contenido()->addWidget(pbProgreso);
    auto* pie = new QHBoxLayout;
    bAyuda = new QPushButton(QStringLiteral("&Ayuda"), this);
    bCalcular = new QPushButton(QStringLiteral("Calcular"), this);
    bCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    // In a box of its own: while "Calcular" runs, input reaches that box and nothing else.
    auto* cajaDetener = new QWidget(this);
    auto* capa = new QHBoxLayout(cajaDetener);
    capa->setContentsMargins(0, 0, 0, 0);
    bDetener = new QPushButton(QStringLiteral("Detener"), cajaDetener);
    // Enabled only while a distribution runs.
    bDetener->setEnabled(false);
    capa->addWidget(bDetener);
    pie->addStretch();
    pie->addWidget(bAyuda);
    pie->addWidget(bCalcular);
    pie->addWidget(cajaDetener);
    pie->addWidget(bCerrar);
    Contenido()->addLayout(pie);
    connect(bAyuda, &QPushButton::clicked, this, [this] { MostrarAyuda(); });
    connect(bCalcular, &QPushButton::clicked, this, [this] { bCalcularClick(); });
    connect(bCerrar, &QPushButton::clicked, this, [this] { close(); });
    connect(bDetener, &QPushButton::clicked, this, [this] {
        // Clicks while no distribution exists do nothing; m_servicio is set only inside calcular.
        if (m_servicio)
            m_servicio->SolicitarDetencion();
    });
}

void VentanaDistribucion::abrirAlCrear()
{
    // A failure to add rows is only told; the window still reads and shows what is there.
    Conexion& con = Kit().modulo().dbdata().Connection;
    try {
        // The input and hierarchy rows of every account and every line the runs have costed.
        CompletarFilasDistribucion(con);
    } catch (const ErrorUsuario& e) {
        MostrarError(QStringLiteral("No se pudieron agregar las filas que faltan a las tablas de la distribución "
                                    "de costos; se muestran las que hay.\n")
            + e.mensaje());
    }
    try {
        // Reopens every data set and shows the balance; the service's pending warnings are then
        // shown one by one.
        releer();
        for (const QString& aviso : TomarAvisos(con))
            Kit().interaccion().Advertir(aviso);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.mensaje());
    }
    // Another session may have distributed since: the summary is read again when its tab is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // While a calculation runs the data sets are closed, so the tab change rereads nothing.
        if (PageControl1->currentWidget() != tsResumen || m_calculando)
            return;
        try {
            releer({qryResumenDistr, qryResumenDistrRedAb});
        } catch (const ErrorUsuario& e) {
            MostrarError(e.mensaje());
        }
    });
    // Another scenario chosen meanwhile: the results are said to be another scenario's.
    DataSet* escenarios = &Kit().modulo().dbdata().qryEscenarios;
    // A move to another scenario or a reset of the scenarios redoes only the label, from the
    // balance already read; nothing is read again.
    connect(escenarios, &DataSet::registroCambiado, this, [this](int) { mostrarAutoria(); });
    connect(escenarios, &DataSet::reiniciado, this, [this] { mostrarAutoria(); });
    resize(TamanoParaGrillas(this));
}

VentanaDistribucion::~VentanaDistribucion() = default;

DataSet* VentanaDistribucion::dataSet(const QString& tabla, const QString& sql, const QStringList& clave)
{
    // Owned by the window as its Qt parent, and kept in m_dataSets so that abrir reaches it.
    auto* ds = new DataSet(Kit().modulo().dbdata().Connection, tabla, this);
    ds->SetSQL(sql);
    if (!clave.isEmpty())
        ds->SetClave(clave);
    m_dataSets.push_back(ds);
    return ds;
}

GrillaDatos* VentanaDistribucion::grilla(QWidget* pagina, DataSet* ds)
{
    auto* g = new GrillaDatos(pagina);
    // The grid owns its data source.
    g->SetDataSource(new DataSource(ds, g));
    pagina->layout()->addWidget(g);
    return g;
}

void VentanaDistribucion::abrir(bool abiertos)
{
    // Every data set is closed; with `abiertos` it is opened again, so abrir(false) leaves them
    // all closed.
    for (DataSet* ds : m_dataSets) {
        ds->Close();
        if (abiertos)
            ds->Open();
    }
}

void VentanaDistribucion::releer(const std::vector<DataSet*>& conjuntos)
{
    // All reads, the balance included, happen while `lectura` is held, so they all see one state
    // of the database. An empty list reopens every data set; otherwise only the listed ones are
    // reread.
    const Transaccion lectura(Kit().modulo().dbdata().Connection, ModoTransaccion::Lectura);
    if (conjuntos.empty())
        abrir(true);
    for (DataSet* ds : conjuntos)
        ds->Releer();
    mostrarMarkup();
}

void VentanaDistribucion::mostrarAutoria()
{
    const DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    // Without an active scenario with a current row, the ids are 0 and the results are not called
    // another's.
    const bool hayActual = esc.Active() && esc.RecNo() >= 0;
    const int proyecto = hayActual ? esc.Valor(esc.IndiceCampo(QStringLiteral("IdProyecto"))).toInt() : 0;
    const int escenario = hayActual ? esc.Valor(esc.IndiceCampo(QStringLiteral("IdEscenario"))).toInt() : 0;
    // esDe is false for results stored without their owner, so these too are called another
    // scenario's when there is a current one.
    const bool otro = hayActual && m_cuadre.hay && !m_cuadre.esDe(proyecto, escenario);
    QString texto = ServicioDistribucion::TextoAutoria(m_cuadre);
    if (otro)
        texto = QStringLiteral("Estos resultados no son del escenario actual (escenario %1 del proyecto %2). ")
                    .arg(escenario)
                    .arg(proyecto)
            + texto;
    lbAutoria->setText(texto);
    lbAutoria->setStyleSheet(otro ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
}

void VentanaDistribucion::mostrarMarkup()
{
    // Kept in m_cuadre so that mostrarAutoria can compare it with the current scenario later.
    const ServicioDistribucion::Cuadre c = ServicioDistribucion::LeerCuadre(Kit().modulo().dbdata().Connection, m_tipo);
    m_cuadre = c;
    mostrarAutoria();
    // With no stored distribution of this type, all six amounts are cleared.
    if (!c.hay) {
        for (QLineEdit* ed : {edMarkup, edCostoEscenario, edDistribuido, edNoAsignado, edDiferencia, edRedondeo})
            ed->clear();
        return;
    }
    // Six decimals read whole in the edit; the tip holds every digit.
    edMarkup->setText(TextoCifra(c.markup, 6));
    // Puts the start of the figure in view rather than its end.
    edMarkup->setCursorPosition(0);
    edMarkup->setToolTip(TextoParaEditar(c.markup));
    // To the cent, amounts that add up as shown: the rounding of the lines' parts is its own amount.
    const ServicioDistribucion::Cuadre::Montos m = c.EnMontos();
    const std::vector<std::pair<QLineEdit*, QString>> montos = {{edCostoEscenario, TextoMonto(m.costo)},
        {edDiferencia, TextoMonto(m.exceso)}, {edDistribuido, TextoMonto(m.distribuido)},
        {edNoAsignado, TextoMonto(m.noAsignado)}, {edRedondeo, TextoMonto(m.redondeo)}};
    // All as wide as the longest figure, so each shows whole and they line up.
    int ancho = 0;
    // Two passes: the first sets the texts and measures the widest, the second gives every edit
    // that width.
    for (const auto& [ed, texto] : montos) {
        ed->setText(texto);
        ed->setCursorPosition(0);
        ancho = std::max(ancho, AnchoParaMostrar(*ed, texto));
    }
    for (const auto& [ed, texto] : montos)
        ed->setMinimumWidth(ancho);
}

void VentanaDistribucion::ExportarYMostrar(const QString& Tabla)
{
    try {
        // The rows, their first line and the amounts of the scenario's cost are the service's, read in one
        // state; the export puts its one viewer into the registry's area, a cancelled one opens none.
        Conexion& con = Kit().modulo().dbdata().Connection;
        const TipoDistribucion tipo = m_tipo;
        // ExportarExcel calls the lambda to get the rows. The window's dialogs are used when they
        // have a save dialog; otherwise standard dialogs over this window.
        ExportarExcel(
            Tabla, [&con, tipo, Tabla] { return ServicioDistribucion::Exportacion(con, tipo, Tabla); }, Tabla,
            m_enlaces.dialogos.guardarComo ? m_enlaces.dialogos : DialogosEstandar(this), this, m_enlaces.registro);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.mensaje());
    }
}

void VentanaDistribucion::bCalcularClick()
{
    // The progress callback processes events, so a click can arrive while calcular runs; it is
    // ignored.
    if (m_calculando)
        return;
    try {
        calcular();
    } catch (const ErrorUsuario& e) {
        MostrarError(e.mensaje());
    } catch (const std::exception& e) {
        // Errors of other types are not caught here.
        MostrarError(QString::fromUtf8(e.what()));
    }
}

void VentanaDistribucion::calcular()
{
    // No current scenario: nothing is done.
    if (!Kit().ExisteEscenario())
        return;
    DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    if (esc.Editing()) {
        Kit().interaccion().Informar(kDebeGrabar);
        return;
    }
    // Flags and weights typed into the grids count once posted.
    for (DataSet* ds : {qryJerarquiaINV2, qryJerarquiaAOM2, qryPonderadores})
        if (ds)
            ds->CheckBrowseMode();
    const AccesoCorrida& acceso = m_enlaces.corrida;
    if (!acceso.datos) {
        MostrarError(QStringLiteral("El programa no tiene un modelo para calcular el escenario."));
        return;
    }
    // A run already under way in the shared run window blocks a second one.
    TfrmRun* existente = acceso.Existente();
    if (existente && existente->EnCurso()) {
        Kit().interaccion().Informar(
            QStringLiteral("Ya hay un cálculo en curso. Espere a que termine para calcular otro escenario."));
        return;
    }
    const int proyecto = esc.Valor(esc.IndiceCampo(QStringLiteral("IdProyecto"))).toInt();
    const int escenario = esc.Valor(esc.IndiceCampo(QStringLiteral("IdEscenario"))).toInt();
    // The user learns before anything runs that the scenario will be left computed in another mode.
    const QString pregunta
        = ServicioDistribucion::PreguntaModo(Kit().modulo().dbdata().Connection, proyecto, escenario);
    // Refusing the mode question stops before anything changes.
    if (!pregunta.isEmpty() && !Kit().interaccion().Preguntar(pregunta, windowTitle()))
        return;

    ResultadoDistribucion r;
    {
        TfrmRun* ventana = acceso.Mostrar(Kit());
        // No run window: return before any state is changed.
        if (!ventana)
            return;
        m_calculando = true;
        bCalcular->setEnabled(false);
        bDetener->setEnabled(true);
        pbProgreso->setValue(0);
        pbProgreso->setVisible(true);
        // Restores the window's state on every way out of the block, an exception included.
        struct Fin {
            VentanaDistribucion* w;
            ~Fin()
            {
                w->m_calculando = false;
                w->m_servicio = nullptr;
                w->bCalcular->setEnabled(true);
                w->bDetener->setEnabled(false);
                w->pbProgreso->setVisible(false);
            }
        } fin{this};
        CursorEspera espera;
        // All data sets stay closed while the transaction is open; the reread in CerrarCorrida
        // opens them again.
        abrir(false);
        // The run window is closed once input is let through again (its close is input too).
        struct CerrarCorrida {
            VentanaDistribucion* w;
            TfrmRun* ventana;
            ~CerrarCorrida()
            {
                ventana->Cerrar(); // through its sub-window when it sits in the MDI area
                try {
                    w->releer();
                } catch (const ErrorUsuario& e) {
                    w->MostrarError(e.mensaje());
                }
            }
        } cerrar{this, ventana};
        // Only "Detener" takes input while the distribution runs.
        BloqueoEntrada bloqueo(bDetener);
        // Declared after the input block, so the runner and the service go before input is let
        // through.
        CorredorVentana corredor(Kit().modulo().dbdata().Connection, acceso, Kit().interaccion(), ventana);
        corredor.corrida().FijarUsuario(Kit().modulo().UsuarioActual);
        ServicioDistribucion servicio(Kit().modulo().dbdata().Connection, m_tipo);
        servicio.FijarUsuario(Kit().modulo().UsuarioActual);
        m_servicio = &servicio;
        // "Detener" reaches the distribution only while it exists.
        struct Suelta {
            VentanaDistribucion* w;
            ~Suelta()
            {
                w->m_servicio = nullptr;
                w->bDetener->setEnabled(false);
            }
        } suelta{this};
        // On a shared embedded database the distribution waits for another session's write as long as
        // the user lets it.
        EsperaOtraSesion esperaOtra(Kit().modulo().dbdata().Connection, Kit().interaccion());
        // Processing events here is what lets a click on "Detener" through while the distribution
        // runs.
        r = servicio.Calcular(proyecto, escenario, corredor, [this](int v) {
            pbProgreso->setValue(v);
            QCoreApplication::processEvents();
        });
    }
    // The runs changed the scenario, so its row is refreshed unless the user is editing it.
    if (esc.Active() && !esc.Editing())
        esc.Refresh();
    // The result is told over this window, not over the one the run window handed the front to.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget()); marco && marco->mdiArea())
        marco->mdiArea()->setActiveSubWindow(marco);
    m_ultimo = r;
    // Only one message is shown: a stop, then a failure with a message, then the warnings with the
    // closing line, then plain success. A failure with an empty message adds nothing.
    if (r.detenido)
        Kit().interaccion().Informar(r.mensaje);
    else if (!r.hecho && !r.mensaje.isEmpty())
        MostrarError(r.mensaje);
    else if (!r.avisos.isEmpty())
        Kit().interaccion().Advertir(
            r.avisos.join(QStringLiteral("\n")) + QStringLiteral("\n") + ServicioDistribucion::TextoFinal(r));
    else if (r.hecho)
        Kit().interaccion().Informar(ServicioDistribucion::TextoFinal(r));
}

void VentanaDistribucion::closeEvent(QCloseEvent* e)
{
    // The window cannot be closed while a calculation runs.
    if (m_calculando) {
        e->ignore();
        return;
    }
    VentanaMdi::closeEvent(e);
}

// Fixes the incremental type, its caption and its help topic.
TfrmIncrementales::TfrmIncrementales(UntUtilities& kit, const EnlacesDistribucion& enlaces, QWidget* parent)
    : VentanaDistribucion(kit, enlaces, TipoDistribucion::Incremental,
        QStringLiteral("Distribución de Costos Incrementales"),
        QStringLiteral("proyecto.chm::/kovi/menu_distribucion.htm"), parent)
{
}

// Fixes the weighted type, its caption and its help topic.
TfrmPonderados::TfrmPonderados(UntUtilities& kit, const EnlacesDistribucion& enlaces, QWidget* parent)
    : VentanaDistribucion(kit, enlaces, TipoDistribucion::Ponderada,
        QStringLiteral("Distribución de Costos Ponderados"), QStringLiteral("proyecto.chm::/kovi/distr_cost_ponde.htm"),
        parent)
{
}

} // namespace peln
