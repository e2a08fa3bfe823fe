#include "reports/windows/vista/VistaPrevia.h"

#include "data/Error.h"
#include "data/windows/Atajos.h"
#include "data/windows/DialogoArchivo.h"
#include "reports/motor/Pintor.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace peln::informe {

namespace {
constexpr double kDpiPantalla = 96;
constexpr int kRolPagina = Qt::UserRole;
constexpr int kRolY = Qt::UserRole + 1;
} // namespace

VistaPrevia::VistaPrevia(Documento doc, QWidget* padre)
    : QWidget(padre)
    , m_doc(std::move(doc))
{
    setWindowTitle(m_doc.titulo);
    auto* barra = new QToolBar(this);
    const auto accion = [&](const QString& texto, auto metodo, const QKeySequence& tecla = {}) {
        QAction* a = barra->addAction(texto, this, metodo);
        a->setShortcut(tecla);
        addAction(a);
        return a;
    };
    accion(
        QStringLiteral("|<"), [this] { IrAPagina(0); }, QKeySequence(Qt::CTRL | Qt::Key_Home));
    accion(QStringLiteral("<"), [this] { IrAPagina(m_pagina - 1); });
    m_numero = new QSpinBox(barra);
    m_numero->setRange(1, std::max(1, m_doc.NumPaginas()));
    barra->addWidget(m_numero);
    m_total = new QLabel(QStringLiteral(" de %1 ").arg(m_doc.NumPaginas()), barra);
    barra->addWidget(m_total);
    accion(QStringLiteral(">"), [this] { IrAPagina(m_pagina + 1); });
    accion(
        QStringLiteral(">|"), [this] { IrAPagina(m_doc.NumPaginas() - 1); }, QKeySequence(Qt::CTRL | Qt::Key_End));
    barra->addSeparator();
    m_zoomCombo = new QComboBox(barra);
    m_zoomCombo->addItem(QStringLiteral("Ancho de página"), AjusteAncho);
    m_zoomCombo->addItem(QStringLiteral("Página completa"), AjustePagina);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    barra->addWidget(m_zoomCombo);
    barra->addSeparator();
    accion(QStringLiteral("Imprimir"), &VistaPrevia::ImprimirConDialogo, QKeySequence::Print);
    accion(QStringLiteral("Exportar"), &VistaPrevia::ExportarConDialogo, QKeySequence::SaveAs);
    accion(QStringLiteral("Cerrar"), &VistaPrevia::Cerrar);
    // Its keys win over the main window's while the focus is inside the preview.
    TomarAtajos(this);

    m_esquema = new QTreeWidget(this);
    m_esquema->setHeaderHidden(true);
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_hoja = new QLabel;
    m_area->setWidget(m_hoja);
    auto* division = new QSplitter(this);
    division->addWidget(m_esquema);
    division->addWidget(m_area);
    division->setStretchFactor(1, 1);
    division->setSizes({180, 700});

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(barra);
    capa->addWidget(division, 1);

    connect(m_numero, &QSpinBox::valueChanged, this, [this](int n) { IrAPagina(n - 1); });
    connect(m_zoomCombo, &QComboBox::currentIndexChanged, this,
        [this](int i) { FijarZoom(m_zoomCombo->itemData(i).toDouble()); });
    connect(m_esquema, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        IrAPagina(it->data(0, kRolPagina).toInt());
        const double y = it->data(0, kRolY).toDouble() / 25.4 * PuntosPorPulgada();
        m_area->verticalScrollBar()->setValue(static_cast<int>(y));
    });
    // The fitting zooms follow the page area itself (the splitter or the frame may resize it).
    m_area->viewport()->installEventFilter(this);
    ConstruirEsquema();
    Mostrar();
}

bool VistaPrevia::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_area->viewport() && evento->type() == QEvent::Resize && m_zoom <= 0) {
        const QSize antes = static_cast<QResizeEvent*>(evento)->oldSize();
        const QSize ahora = static_cast<QResizeEvent*>(evento)->size();
        // The page's own size change (scroll bars coming and going) does not re-render again.
        if (antes.width() != ahora.width() || m_zoom == AjustePagina)
            Mostrar();
    }
    return QWidget::eventFilter(objeto, evento);
}

void VistaPrevia::ConstruirEsquema()
{
    std::vector<QTreeWidgetItem*> ultimo;
    for (const NodoEsquema& n : m_doc.esquema) {
        QTreeWidgetItem* it = nullptr;
        if (n.nivel == 0 || ultimo.empty()) {
            it = new QTreeWidgetItem(m_esquema);
            ultimo.assign(1, it);
        } else {
            const std::size_t padre = std::min<std::size_t>(n.nivel, ultimo.size()) - 1;
            it = new QTreeWidgetItem(ultimo[padre]);
            ultimo.resize(padre + 1);
            ultimo.push_back(it);
        }
        it->setText(0, n.texto);
        it->setData(0, kRolPagina, n.pagina);
        it->setData(0, kRolY, n.y);
    }
}

void VistaPrevia::IrAPagina(int pagina)
{
    pagina = std::clamp(pagina, 0, std::max(0, m_doc.NumPaginas() - 1));
    if (pagina == m_pagina && !m_hoja->pixmap().isNull())
        return;
    m_pagina = pagina;
    Mostrar();
}

void VistaPrevia::FijarZoom(double zoom)
{
    m_zoom = zoom;
    const int i = m_zoomCombo->findData(zoom);
    if (i >= 0 && i != m_zoomCombo->currentIndex()) {
        const QSignalBlocker b(m_zoomCombo);
        m_zoomCombo->setCurrentIndex(i);
    }
    Mostrar();
}

double VistaPrevia::PuntosPorPulgada() const
{
    if (m_zoom > 0)
        return kDpiPantalla * m_zoom;
    const QSize vista = m_area->viewport()->size() - QSize(12, 12);
    const double porAncho = vista.width() / (m_doc.papel.width() / 25.4);
    if (m_zoom == AjusteAncho)
        return std::max(10.0, porAncho);
    return std::max(10.0, std::min(porAncho, vista.height() / (m_doc.papel.height() / 25.4)));
}

QImage VistaPrevia::ImagenActual() const
{
    return ImagenPagina(m_doc, m_pagina, PuntosPorPulgada() * devicePixelRatioF());
}

void VistaPrevia::Mostrar()
{
    if (m_doc.NumPaginas() == 0)
        return;
    QImage img = ImagenActual();
    img.setDevicePixelRatio(devicePixelRatioF());
    m_hoja->setPixmap(QPixmap::fromImage(img));
    m_hoja->resize(m_hoja->sizeHint());
    const QSignalBlocker b(m_numero);
    m_numero->setValue(m_pagina + 1);
}

void VistaPrevia::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_PageDown)
        IrAPagina(m_pagina + 1);
    else if (e->key() == Qt::Key_PageUp)
        IrAPagina(m_pagina - 1);
    else
        QWidget::keyPressEvent(e);
}

void VistaPrevia::Imprimir(QPrinter& impresora, int desde, int hasta) const
{
    impresora.setFullPage(true);
    impresora.setDocName(m_doc.titulo);
    impresora.setPageSize(QPageSize(m_doc.tipoPapel == Papel::Carta ? QPageSize::Letter : QPageSize::A4));
    impresora.setPageOrientation(
        m_doc.orientacion == Orientacion::Horizontal ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int primera = desde > 0 ? desde - 1 : 0;
    const int ultima = hasta > 0 ? std::min(hasta, m_doc.NumPaginas()) - 1 : m_doc.NumPaginas() - 1;
    QPainter p;
    if (!p.begin(&impresora))
        throw ErrorUsuario(QStringLiteral("No se pudo iniciar la impresión."));
    for (int i = primera; i <= ultima; ++i) {
        if (i > primera)
            impresora.newPage();
        PintarPagina(p, m_doc, i);
    }
}

QStringList VistaPrevia::Exportar(const QString& ruta) const
{
    const auto formato = FormatoDeArchivo(ruta);
    if (!formato)
        throw ErrorUsuario(QStringLiteral("No se reconoce el tipo del archivo %1.").arg(QFileInfo(ruta).fileName()));
    return informe::Exportar(m_doc, ruta, *formato);
}

QString VistaPrevia::ArchivoPorDefecto() const
{
    const auto formato = FormatoPorNombre(m_doc.formatoExportacion).value_or(FormatoSalida::Html);
    QString nombre = m_doc.archivoExportacion.isEmpty() ? m_doc.titulo : m_doc.archivoExportacion;
    nombre.remove(QRegularExpression(QStringLiteral("^[\\\\/]+")));
    if (nombre.isEmpty())
        nombre = QStringLiteral("Reporte");
    if (QFileInfo(nombre).suffix().isEmpty() || !FormatoDeArchivo(nombre))
        nombre += u'.' + DispositivoDe(formato).extensiones.first();
    return RutaPropuesta(nombre);
}

void VistaPrevia::ImprimirConDialogo()
{
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora, this);
    dialogo.setMinMax(1, m_doc.NumPaginas());
    if (dialogo.exec() != QDialog::Accepted)
        return;
    try {
        Imprimir(impresora, impresora.fromPage(), impresora.toPage());
    } catch (const ErrorUsuario& e) {
        QMessageBox::critical(this, windowTitle(), e.texto());
    }
}

void VistaPrevia::ExportarConDialogo()
{
    QStringList filtros;
    QString elegido;
    const QString porDefecto = ArchivoPorDefecto();
    for (const Dispositivo& d : Dispositivos()) {
        QStringList patrones;
        for (const QString& e : d.extensiones)
            patrones << QStringLiteral("*.") + e;
        filtros << QStringLiteral("%1 (%2)").arg(d.nombre, patrones.join(u' '));
        if (FormatoDeArchivo(porDefecto) == d.formato)
            elegido = filtros.last();
    }
    QString ruta = ElegirArchivoGuardar(this, {QStringLiteral("Exportar reporte"), porDefecto, filtros}, &elegido);
    if (ruta.isEmpty())
        return;
    if (!FormatoDeArchivo(ruta)) {
        const int i = static_cast<int>(filtros.indexOf(elegido));
        ruta += u'.' + Dispositivos().at(std::max(0, i)).extensiones.first();
    }
    try {
        Exportar(ruta);
    } catch (const ErrorUsuario& e) {
        QMessageBox::critical(this, windowTitle(), e.texto());
    }
}

void VistaPrevia::Cerrar()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        window()->close();
}

} // namespace peln::informe
