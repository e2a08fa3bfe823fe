#include "TfrmXlsViewer.h"

#include "ModeloHoja.h"
#include "TfrmXlsPreview.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "data/windows/Atajos.h"
#include "data/windows/DialogoArchivo.h"
#include "data/windows/RegistroVentanas.h"
#include "libro/ArchivoLibro.h"
#include "libro/ImpresionHoja.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace peln {

namespace {

const QString Titulo = QStringLiteral("Visor XLS");
constexpr double EscalaImpresion = 0.5;
// Below this a wide sheet is split across pages rather than printed unreadably small.
constexpr double EscalaMinima = 0.2;

// The hourglass while a long step runs.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void RejillaHoja::AplicarEdicion()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // Delegate editors live as children of the viewport.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

RejillaHoja::Accion RejillaHoja::accionDe(const QKeyEvent& e) const
{
    if (state() == QAbstractItemView::EditingState || !model())
        return nullptr;
    if (e.matches(QKeySequence::Copy))
        return &RejillaHoja::Copiar;
    if (e.matches(QKeySequence::Cut))
        return &RejillaHoja::Cortar;
    if (e.matches(QKeySequence::Paste))
        return &RejillaHoja::Pegar;
    if (e.matches(QKeySequence::Delete))
        return &RejillaHoja::Borrar;
    return nullptr;
}

bool RejillaHoja::event(QEvent* e)
{
    // The grid's clipboard keys come before the main window's (Ctrl+X is not "Salir" here).
    if (e->type() == QEvent::ShortcutOverride && accionDe(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QTableView::event(e);
}

void RejillaHoja::keyPressEvent(QKeyEvent* e)
{
    if (const auto accion = accionDe(*e)) {
        (this->*accion)();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

namespace {
// The rectangle that holds the selected cells (the current cell when nothing is selected).
QRect RectanguloSeleccion(const QTableView& t)
{
    QRect r;
    const QModelIndexList sel = t.selectionModel() ? t.selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex& i : sel)
        r |= QRect(i.column(), i.row(), 1, 1);
    if (r.isNull() && t.currentIndex().isValid())
        r = QRect(t.currentIndex().column(), t.currentIndex().row(), 1, 1);
    return r;
}
} // namespace

void RejillaHoja::Copiar()
{
    const QRect r = RectanguloSeleccion(*this);
    if (r.isNull())
        return;
    const QItemSelectionModel* sel = selectionModel();
    QStringList filas;
    for (int f = r.top(); f <= r.bottom(); ++f) {
        QStringList celdas;
        for (int c = r.left(); c <= r.right(); ++c) {
            const QModelIndex i = model()->index(f, c);
            const bool elegida = !sel || !sel->hasSelection() || sel->isSelected(i);
            celdas << (elegida ? model()->data(i, Qt::DisplayRole).toString() : QString());
        }
        filas << celdas.join(u'\t');
    }
    QApplication::clipboard()->setText(filas.join(u'\n') + u'\n');
}

void RejillaHoja::Cortar()
{
    Copiar();
    Borrar();
}

void RejillaHoja::Borrar()
{
    QModelIndexList celdas = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (celdas.isEmpty() && currentIndex().isValid())
        celdas << currentIndex();
    for (const QModelIndex& i : celdas)
        if (i.flags() & Qt::ItemIsEditable)
            model()->setData(i, QString(), Qt::EditRole);
}

void RejillaHoja::Pegar()
{
    const QRect r = RectanguloSeleccion(*this);
    if (r.isNull())
        return;
    QString texto = QApplication::clipboard()->text();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    if (texto.isEmpty())
        return;
    // The block starts at the selection's top-left cell; what falls outside the sheet is dropped.
    const QStringList filas = texto.split(u'\n');
    for (int f = 0; f < filas.size() && r.top() + f < model()->rowCount(); ++f) {
        const QStringList celdas = filas[f].split(u'\t');
        for (int c = 0; c < celdas.size() && r.left() + c < model()->columnCount(); ++c) {
            const QModelIndex i = model()->index(r.top() + f, r.left() + c);
            if (i.flags() & Qt::ItemIsEditable)
                model()->setData(i, celdas[c], Qt::EditRole);
        }
    }
}

TfrmXlsViewer::TfrmXlsViewer(QWidget* padre)
    : QWidget(padre)
{
    setWindowTitle(Titulo);
    resize(696, 480);

    auto* barra = new QToolBar(this);
    ActionOpen = barra->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Abrir..."));
    ActionOpen->setToolTip(QStringLiteral("Abrir Archivo..."));
    ActionSaveAs
        = barra->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Guardar Como..."));
    ActionSaveAs->setToolTip(QStringLiteral("Guardar Como...."));
    ActionPrint = barra->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Imprimir"));
    ActionPrint->setToolTip(QStringLiteral("Imprime la hoja seleccionada"));
    ActionPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(ActionPrint);
    ActionPreview = barra->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Vista Preliminar"));
    ActionPreview->setToolTip(QStringLiteral("Muestra las páginas antes de imprimirlas"));
    TomarAtajos(this);
    TrackBarZoom = new QSlider(Qt::Horizontal, barra);
    TrackBarZoom->setRange(10, 400);
    TrackBarZoom->setValue(100);
    TrackBarZoom->setTickInterval(20);
    TrackBarZoom->setTickPosition(QSlider::TicksBelow);
    TrackBarZoom->setMaximumWidth(150);
    // Steps of 10; the wheel moves it only once it has been clicked, never in passing.
    TrackBarZoom->setSingleStep(10);
    TrackBarZoom->setPageStep(10);
    TrackBarZoom->setFocusPolicy(Qt::StrongFocus);
    TrackBarZoom->installEventFilter(this);
    barra->addWidget(TrackBarZoom);
    PanelZoom = new QLabel(QStringLiteral("100%"), barra);
    PanelZoom->setMinimumWidth(40);
    barra->addWidget(PanelZoom);
    ActionZoom100 = barra->addAction(QStringLiteral("100 %"));
    ActionZoom100->setToolTip(QStringLiteral("Vuelve el zoom al 100 % (Ctrl+0)"));
    ActionZoom100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    addAction(ActionZoom100);
    connect(ActionZoom100, &QAction::triggered, this, [this] { TrackBarZoom->setValue(100); });
    ActionFullWorksheet
        = barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Hoja Completa"));
    ActionFullWorksheet->setToolTip(QStringLiteral("Muestra una hoja completa de 65535x255"));
    ActionFullWorksheet->setCheckable(true);

    TabControl = new QTabBar(this);
    TabControl->setShape(QTabBar::RoundedSouth);
    TabControl->setExpanding(false);
    m_modelo = new ModeloHoja(this);
    Data = new RejillaHoja(this);
    Data->setModel(m_modelo);
    Data->setItemDelegate(new DelegadoHoja(Data));
    Data->setFont(QFont(QStringLiteral("Arial")));

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(barra);
    capa->addWidget(Data, 1);
    capa->addWidget(TabControl);

    connect(ActionOpen, &QAction::triggered, this, &TfrmXlsViewer::ActionOpenExecute);
    connect(ActionSaveAs, &QAction::triggered, this, &TfrmXlsViewer::ActionSaveAsExecute);
    connect(ActionPrint, &QAction::triggered, this, &TfrmXlsViewer::ActionPrintExecute);
    connect(ActionPreview, &QAction::triggered, this, &TfrmXlsViewer::ActionPreviewExecute);
    connect(ActionFullWorksheet, &QAction::triggered, this, &TfrmXlsViewer::ActionFullWorksheetExecute);
    connect(TrackBarZoom, &QSlider::valueChanged, this, &TfrmXlsViewer::TrackBarZoomChange);
    connect(TabControl, &QTabBar::currentChanged, this, &TfrmXlsViewer::TabControlChange);
    connect(Data->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int s, int, int n) { tamanoCambiado(Qt::Horizontal, s, n); });
    connect(Data->verticalHeader(), &QHeaderView::sectionResized, this,
        [this](int s, int, int n) { tamanoCambiado(Qt::Vertical, s, n); });
}

TfrmXlsViewer::~TfrmXlsViewer() = default;

bool TfrmXlsViewer::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TrackBarZoom && evento->type() == QEvent::Wheel && !TrackBarZoom->hasFocus()) {
        evento->ignore();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfrmXlsViewer::AbrirArchivoXls(const QString& FileName)
{
    const QString anterior = m_archivo;
    m_archivo = FileName;
    try {
        CargarArchivoXls();
    } catch (...) {
        m_archivo = anterior;
        throw;
    }
}

void TfrmXlsViewer::CargarArchivoXls()
{
    struct Bandera {
        bool& b;
        explicit Bandera(bool& x)
            : b(x)
        {
            b = true;
        }
        ~Bandera() { b = false; }
    } cargando(m_cargando);
    // Read the whole file first: a file that cannot be read leaves the viewer as it was.
    Libro nuevo = AbrirLibro(m_archivo);
    Data->AplicarEdicion();
    m_libro = std::move(nuevo);
    m_hayLibro = true;
    while (TabControl->count() > 0)
        TabControl->removeTab(0);
    for (const Hoja& h : m_libro.hojas)
        TabControl->addTab(h.nombre);
    TabControl->setCurrentIndex(m_libro.hojaActiva);
    mostrarHoja(m_libro.hojaActiva);
    setWindowTitle(Titulo + QStringLiteral(": ") + m_archivo);
}

void TfrmXlsViewer::mostrarHoja(int hoja)
{
    m_libro.hojaActiva = hoja;
    m_modelo->Mostrar(&m_libro, hoja);
    m_modelo->setZoom(TrackBarZoom->value());
    Data->clearSpans();
    for (const Rango& r : m_libro.hojas[hoja].combinaciones)
        if (r.fila2 < m_modelo->rowCount() && r.col2 < m_modelo->columnCount())
            Data->setSpan(r.fila1, r.col1, r.fila2 - r.fila1 + 1, r.col2 - r.col1 + 1);
    ajustarTamanos();
}

void TfrmXlsViewer::ajustarTamanos()
{
    const Hoja* h = m_modelo->hoja();
    if (!h)
        return;
    m_ajustando = true;
    const double z = m_modelo->zoom() / 100.0;
    Data->horizontalHeader()->setDefaultSectionSize(static_cast<int>(PixelesColumna(Hoja(), 0) * z));
    Data->verticalHeader()->setDefaultSectionSize(static_cast<int>(PuntosFila(Hoja(), 0) * 96 / 72 * z));
    for (const auto& [col, ancho] : h->anchos)
        if (col < m_modelo->columnCount())
            Data->setColumnWidth(col, static_cast<int>(PixelesColumna(*h, col) * z));
    for (const auto& [fila, alto] : h->altos)
        if (fila < m_modelo->rowCount())
            Data->setRowHeight(fila, static_cast<int>(alto * 96 / 72 * z));
    // A column too narrow for a number in it is widened on screen, so no figure is cut
    // short (the sheet keeps its own widths); a figure further down that still does not fit
    // shows the fill mark. Texts may still run into the next cell.
    const int columnas = std::min(m_modelo->columnCount(), h->columnasUsadas());
    const int filas = std::min(m_modelo->rowCount(), FilasMedidas);
    for (int c = 0; c < columnas; ++c) {
        int necesario = 0;
        for (int f = 0; f < filas; ++f) {
            const Celda& celda = h->celda(f, c);
            if (celda.tipo != TipoCelda::Numero && celda.tipo != TipoCelda::Fecha)
                continue;
            if (Data->columnSpan(f, c) > 1)
                continue;
            const QModelIndex i = m_modelo->index(f, c);
            const QFont fuente = m_modelo->data(i, Qt::FontRole).value<QFont>();
            const int ancho = QFontMetrics(fuente).horizontalAdvance(m_modelo->data(i, Qt::DisplayRole).toString());
            necesario = std::max(necesario, ancho + 10);
        }
        if (Data->columnWidth(c) < necesario)
            Data->setColumnWidth(c, necesario);
    }
    m_ajustando = false;
}

QAbstractPrintDialog::PrintDialogOptions TfrmXlsViewer::OpcionesImpresion()
{
    return QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies;
}

void TfrmXlsViewer::tamanoCambiado(Qt::Orientation o, int seccion, int nuevo)
{
    Hoja* h = m_modelo->hoja();
    if (m_ajustando || !h)
        return;
    const double px = nuevo * 100.0 / m_modelo->zoom();
    if (o == Qt::Horizontal)
        h->anchos[seccion] = std::max(0.0, (px - 5) / 7);
    else
        h->altos[seccion] = px * 72 / 96;
}

int TfrmXlsViewer::zoomRejilla() const
{
    return m_modelo->zoom();
}

QString TfrmXlsViewer::GuardarComo(const QString& archivo)
{
    if (!m_hayLibro)
        throw ErrorUsuario(QStringLiteral("No hay ningún libro abierto."));
    Data->AplicarEdicion();
    return GuardarLibro(m_libro, archivo);
}

void TfrmXlsViewer::TabControlChange(int indice)
{
    if (m_cargando || !m_hayLibro || indice < 0 || indice >= static_cast<int>(m_libro.hojas.size()))
        return;
    Data->AplicarEdicion();
    mostrarHoja(indice);
}

void TfrmXlsViewer::TrackBarZoomChange(int posicion)
{
    if (m_hayLibro) {
        Data->AplicarEdicion();
        m_modelo->setZoom(posicion);
        ajustarTamanos();
    }
    PanelZoom->setText(QStringLiteral("%1%").arg(posicion));
}

void TfrmXlsViewer::ActionFullWorksheetExecute()
{
    Data->AplicarEdicion();
    m_modelo->setCompleta(ActionFullWorksheet->isChecked());
    if (m_hayLibro)
        mostrarHoja(m_libro.hojaActiva);
}

void TfrmXlsViewer::ConArchivo(const QString& nombre, const std::function<void(const QString&)>& accion)
{
    if (nombre.isEmpty())
        return;
    CursorEspera espera;
    try {
        accion(nombre);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

void TfrmXlsViewer::ActionOpenExecute()
{
    ConArchivo(PedirArchivoAbrir(), [this](const QString& n) { AbrirArchivoXls(n); });
}

void TfrmXlsViewer::ActionSaveAsExecute()
{
    ConArchivo(PedirArchivoGuardar(), [this](const QString& n) { GuardarComo(n); });
}

Rango TfrmXlsViewer::rangoUsado() const
{
    const Hoja& h = m_libro.activa();
    return {0, 0, std::max(0, h.filasUsadas() - 1), std::max(0, h.columnasUsadas() - 1)};
}

Rango TfrmXlsViewer::rangoSeleccionado() const
{
    const QModelIndexList sel = Data->selectionModel() ? Data->selectionModel()->selectedIndexes() : QModelIndexList();
    if (sel.isEmpty())
        return rangoUsado();
    Rango r{sel[0].row(), sel[0].column(), sel[0].row(), sel[0].column()};
    for (const QModelIndex& i : sel) {
        r.fila1 = std::min(r.fila1, i.row());
        r.col1 = std::min(r.col1, i.column());
        r.fila2 = std::max(r.fila2, i.row());
        r.col2 = std::max(r.col2, i.column());
    }
    return r;
}

namespace {
// The print scale of a range `ancho` points wide at 100 %.
double EscalaDeAncho(QPrinter& impresora, double ancho)
{
    // The sheet's width fits the page's: a total never lands on a page without its figures.
    const double pagina = impresora.pageRect(QPrinter::Point).width();
    if (ancho <= 0 || pagina <= 0)
        return EscalaImpresion;
    // A hair under the exact fit, so rounding never pushes the last column to a page of its own.
    return std::clamp(pagina / ancho * 0.995, EscalaMinima, EscalaImpresion);
}
} // namespace

ImpresionHoja TfrmXlsViewer::impresion(QPrinter& impresora, const Rango& rango) const
{
    // Columns as wide as their figures print, so the scale is taken after they are measured.
    ImpresionHoja imp(m_libro, m_libro.activa(), rango, 1.0);
    imp.setEscala(EscalaDeAncho(impresora, imp.anchoPuntos()));
    imp.Paginar(impresora.pageRect(QPrinter::DevicePixel).size(), impresora.resolution());
    return imp;
}

double TfrmXlsViewer::EscalaPara(QPrinter& impresora, const Rango& rango) const
{
    return EscalaDeAncho(impresora, ImpresionHoja(m_libro, m_libro.activa(), rango, 1.0).anchoPuntos());
}

void TfrmXlsViewer::prepararImpresora()
{
    if (m_impresora)
        return;
    m_impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Every printout of the program on the one paper of the regional setting.
    m_impresora->setPageSize(
        QPageSize(Regional::Actual().papel == Regional::Papel::Carta ? QPageSize::Letter : QPageSize::A4));
}

int TfrmXlsViewer::ContarPaginas(QPrinter& impresora, const Rango& rango)
{
    return impresion(impresora, rango).paginas();
}

int TfrmXlsViewer::ImprimirRango(QPrinter& impresora, const Rango& rango, int primera, int ultima)
{
    const ImpresionHoja imp = impresion(impresora, rango);
    const int hasta = ultima < 0 ? imp.paginas() : std::min(ultima, imp.paginas());
    const int desde = std::max(1, primera);
    if (desde > hasta)
        return 0;
    QPainter p;
    if (!p.begin(&impresora))
        throw ErrorUsuario(QStringLiteral("No se pudo iniciar la impresión."));
    for (int n = desde; n <= hasta; ++n) {
        if (n > desde)
            impresora.newPage();
        imp.PintarPagina(p, n - 1);
    }
    p.end();
    return hasta - desde + 1;
}

void TfrmXlsViewer::ActionPrintExecute()
{
    try {
        if (!m_hayLibro)
            throw ErrorUsuario(QStringLiteral("No hay ningún libro abierto."));
        Data->AplicarEdicion();
        int primera = 1, ultima = -1;
        Rango rango = rangoUsado();
        prepararImpresora();
        if (!m_dialogoImpresion)
            m_dialogoImpresion = new QPrintDialog(m_impresora.get(), this);
        // Pages are counted at the print scale, so the dialog's numbers match the printout.
        const int paginas = std::max(1, ContarPaginas(*m_impresora, rango));
        m_dialogoImpresion->setMinMax(1, paginas);
        m_dialogoImpresion->setFromTo(1, paginas);
        // Page numbers and the selection besides the dialog's own choices: the printers,
        // printing to a PDF file, the paper and the copies.
        m_dialogoImpresion->setOptions(OpcionesImpresion());
        if (EjecutarDialogoImpresion(*m_dialogoImpresion) != QDialog::Accepted)
            return;
        switch (m_impresora->printRange()) {
        case QPrinter::PageRange:
            primera = m_impresora->fromPage();
            ultima = m_impresora->toPage();
            break;
        case QPrinter::Selection:
            rango = rangoSeleccionado();
            break;
        default:
            break;
        }
        m_impresora->setDocName(QFileInfo(m_archivo).fileName());
        m_libro.activa().escalaImpresion = static_cast<int>(std::lround(EscalaPara(*m_impresora, rango) * 100));
        // The dialog's "Imprimir" prints: the preview is a button of its own.
        ImprimirRango(*m_impresora, rango, primera, ultima);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

void TfrmXlsViewer::ActionPreviewExecute()
{
    try {
        if (!m_hayLibro)
            throw ErrorUsuario(QStringLiteral("No hay ningún libro abierto."));
        Data->AplicarEdicion();
        prepararImpresora();
        m_impresora->setDocName(QFileInfo(m_archivo).fileName());
        const Rango rango = rangoUsado();
        if (!m_preliminar)
            m_preliminar = new TfrmXlsPreview(
                m_impresora.get(), [this, rango](QPrinter* p) { ImprimirRango(*p, rango, 1, -1); }, this);
        int resultado = QDialog::Rejected;
        {
            QPointer<TfrmXlsPreview> preliminar = m_preliminar;
            resultado = EjecutarPreliminar(*preliminar);
            // Closing the preview destroys it; the next one is new.
            delete preliminar.data();
            m_preliminar = nullptr;
        }
        // Its "Imprimir" goes on to the print dialog, as the toolbar's does.
        if (resultado == QDialog::Accepted)
            ActionPrintExecute();
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

QString TfrmXlsViewer::PedirArchivoAbrir()
{
    // The folder of the workbook shown, if any.
    return ElegirArchivoAbrir(this,
        {QStringLiteral("Seleccione un archivo de Excel"),
            m_archivo.isEmpty() ? QString() : QFileInfo(m_archivo).absolutePath() + u'/',
            {QStringLiteral("Todos los archivos conocidos (xlsx, xls, csv, txt) (*.xlsx *.xls *.csv *.txt)"),
                QStringLiteral("Archivos de Excel (*.xlsx *.xls)"), QStringLiteral("Archivos CSV (*.csv)"),
                QStringLiteral("Delimitados por tabulaciones (*.txt)")},
            QStringLiteral("xlsx")});
}

QString TfrmXlsViewer::PedirArchivoGuardar()
{
    return ElegirArchivoGuardar(this,
        {QStringLiteral("Guardar informe en el archivo:"),
            m_archivo.isEmpty() ? QString() : QFileInfo(m_archivo).absolutePath() + u'/',
            {QStringLiteral("Archivos de Excel (*.xlsx)"), QStringLiteral("CSV (*.csv)"),
                QStringLiteral("Delimitados por tabulaciones (*.txt)")},
            QStringLiteral("xlsx")});
}

int TfrmXlsViewer::EjecutarDialogoImpresion(QPrintDialog& dialogo)
{
    return dialogo.exec();
}

int TfrmXlsViewer::EjecutarPreliminar(TfrmXlsPreview& preliminar)
{
    return preliminar.exec();
}

void TfrmXlsViewer::MostrarError(const QString& texto)
{
    QMessageBox::critical(this, Titulo, texto);
}

TfrmXlsViewer* AbrirEnVisor(const QString& archivo, QWidget* padre, RegistroVentanas* registro)
{
    if (!registro)
        registro = RegistroVentanas::Principal();
    if (!registro) {
        // A window of its own, freed with the window that asked for it.
        auto* v = new TfrmXlsViewer;
        v->setParent(padre, Qt::Window);
        v->setAttribute(Qt::WA_DeleteOnClose);
        v->show();
        v->AbrirArchivoXls(archivo);
        return v;
    }
    // Read first: a file that cannot be read leaves no empty viewer behind.
    auto v = std::make_unique<TfrmXlsViewer>();
    v->AbrirArchivoXls(archivo);
    TfrmXlsViewer* visor = v.release();
    registro->NuevoVisor([visor]() -> QWidget* { return visor; });
    return visor;
}

} // namespace peln
