#include "DialogosMensaje.h"

#include "data/EsperaEscritura.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace peln {

namespace {

// A box is centred on its owner only while the owner is on screen; before the main window
// shows (the first logon) it goes to the middle of the screen, where the logon box was.
QWidget* duenoVisible(QWidget* dueno)
{
    return dueno && dueno->window()->isVisible() ? dueno : nullptr;
}

int mostrar(QWidget* dueno, QMessageBox::Icon icono, const QString& titulo, const QString& texto,
    QMessageBox::StandardButtons botones)
{
    QMessageBox caja(icono, titulo.isEmpty() ? QApplication::applicationDisplayName() : titulo,
        DialogosMensaje::TextoMostrado(texto), botones, duenoVisible(dueno));
    if (QAbstractButton* b = caja.button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Sí"));
    if (QAbstractButton* b = caja.button(QMessageBox::No))
        b->setText(QStringLiteral("&No"));
    return caja.exec();
}

// A checklist as wide as its longest line and as tall as its rows, within the screen, so each
// question shows whole (a module's name at the end of its line included); a line the screen
// cannot hold wraps rather than being cut.
void ajustarAlContenido(QListWidget* lista)
{
    lista->setTextElideMode(Qt::ElideNone);
    lista->setWordWrap(true);
    lista->setResizeMode(QListView::Adjust);
    const QFontMetrics letra(lista->font());
    int ancho = 0;
    for (int i = 0; i < lista->count(); ++i)
        for (const QString& linea : lista->item(i)->text().split(u'\n'))
            ancho = std::max(ancho, letra.horizontalAdvance(linea));
    QStyle* estilo = lista->style();
    ancho += estilo->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, lista)
        + 4 * estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 2 * lista->frameWidth()
        + estilo->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lista) + letra.averageCharWidth() * 2;
    const QScreen* pantalla = lista->screen() ? lista->screen() : QGuiApplication::primaryScreen();
    const QRect libre = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    lista->setMinimumWidth(std::min(ancho, libre.width() * 9 / 10));
    int alto = 2 * lista->frameWidth();
    for (int i = 0; i < lista->count(); ++i)
        alto += lista->sizeHintForRow(i);
    lista->setMinimumHeight(std::min(alto, libre.height() * 6 / 10));
}

// The box at its full size, centred on its owner (or the screen) and moved inside the screen's
// free area, so its text and "Cancelar" show whole.
void colocarEnPantalla(QWidget* caja, QWidget* dueno)
{
    caja->adjustSize();
    const QScreen* pantalla = dueno ? dueno->screen() : caja->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    const QRect libre = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize tam = caja->frameGeometry().size().boundedTo(libre.size());
    caja->resize(caja->size().boundedTo(libre.size()));
    const QPoint centro = dueno ? dueno->window()->frameGeometry().center() : libre.center();
    QRect marco(QPoint(), tam);
    marco.moveCenter(centro);
    marco.moveLeft(std::clamp(marco.left(), libre.left(), libre.right() + 1 - marco.width()));
    marco.moveTop(std::clamp(marco.top(), libre.top(), libre.bottom() + 1 - marco.height()));
    caja->move(marco.topLeft());
}

} // namespace

DialogosMensaje::DialogosMensaje(QWidget* dueno)
    : m_dueno(dueno)
{
}

DialogosMensaje::~DialogosMensaje() = default;

bool DialogosMensaje::Esperando(const QString& texto, int segundos)
{
    Q_UNUSED(segundos);
    if (!m_espera) {
        m_espera = std::make_unique<QProgressDialog>(duenoVisible(m_dueno));
        m_espera->setObjectName(QStringLiteral("dlgEsperaOtraSesion"));
        m_espera->setWindowTitle(QStringLiteral("Esperando"));
        // A long text wraps instead of widening the box past the screen.
        auto* etiqueta = new QLabel;
        etiqueta->setWordWrap(true);
        etiqueta->setMinimumWidth(360);
        m_espera->setLabel(etiqueta);
        m_espera->setCancelButtonText(QStringLiteral("&Cancelar"));
        // No end is known: the bar only shows that the program is alive.
        m_espera->setRange(0, 0);
        m_espera->setMinimumDuration(0);
        m_espera->setAutoClose(false);
        m_espera->setAutoReset(false);
        m_espera->setWindowModality(Qt::ApplicationModal);
        m_espera->setLabelText(TextoMostrado(texto));
        colocarEnPantalla(m_espera.get(), duenoVisible(m_dueno));
        m_espera->show();
        // Showing lays the box out at its final size: placed again with it.
        colocarEnPantalla(m_espera.get(), duenoVisible(m_dueno));
        m_espera->raise();
        m_espera->activateWindow();
    } else if (const QString t = TextoMostrado(texto); t != m_espera->labelText()) {
        m_espera->setLabelText(t);
        // A longer text must not push the box off the screen.
        if (m_espera->sizeHint().width() > m_espera->width())
            colocarEnPantalla(m_espera.get(), duenoVisible(m_dueno));
    }
    QApplication::processEvents();
    return !m_espera->wasCanceled();
}

void DialogosMensaje::FinEspera()
{
    m_espera.reset();
}

QString DialogosMensaje::TextoMostrado(const QString& texto)
{
    QString t = texto;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
        .replace(u'\r', u'\n');
}

bool DialogosMensaje::Preguntar(const QString& texto, const QString& titulo)
{
    return mostrar(m_dueno, QMessageBox::Question, titulo.isEmpty() ? QStringLiteral("Confirmación") : titulo, texto,
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

std::vector<bool> DialogosMensaje::PreguntarVarias(
    const QString& texto, const QStringList& preguntas, const QString& titulo)
{
    QDialog d(duenoVisible(m_dueno));
    d.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Confirmación") : titulo);
    auto* capas = new QVBoxLayout(&d);
    auto* etiqueta = new QLabel(TextoMostrado(texto), &d);
    etiqueta->setWordWrap(true);
    capas->addWidget(etiqueta);
    auto* lista = new QListWidget(&d);
    lista->setObjectName(QStringLiteral("lstPreguntas"));
    for (const QString& p : preguntas) {
        auto* item = new QListWidgetItem(TextoMostrado(p), lista);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ajustarAlContenido(lista);
    capas->addWidget(lista);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    capas->addWidget(botones);
    const bool aceptado = d.exec() == QDialog::Accepted;
    std::vector<bool> r;
    for (int i = 0; i < lista->count(); ++i)
        r.push_back(aceptado && lista->item(i)->checkState() == Qt::Checked);
    return r;
}

void DialogosMensaje::Informar(const QString& texto)
{
    mostrar(m_dueno, QMessageBox::Information, QStringLiteral("Información"), texto, QMessageBox::Ok);
}

bool DialogosMensaje::EsperaCanceladaPorElUsuario() const
{
    return true;
}

void DialogosMensaje::Error(const QString& texto)
{
    // The user's own "Cancelar" of a wait is no failure.
    if (texto.contains(MensajeEsperaCancelada())) {
        Informar(texto);
        return;
    }
    mostrar(m_dueno, QMessageBox::Critical, QStringLiteral("Error"), texto, QMessageBox::Ok);
}

void DialogosMensaje::Advertir(const QString& texto)
{
    mostrar(m_dueno, QMessageBox::Warning, QStringLiteral("Advertencia"), texto, QMessageBox::Ok);
}

void DialogosMensaje::Mensaje(const QString& texto)
{
    mostrar(m_dueno, QMessageBox::NoIcon, QString(), texto, QMessageBox::Ok);
}

} // namespace peln
