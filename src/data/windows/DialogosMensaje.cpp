#include "DialogosMensaje.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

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
        m_espera->setCancelButtonText(QStringLiteral("&Cancelar"));
        // No end is known: the bar only shows that the program is alive.
        m_espera->setRange(0, 0);
        m_espera->setMinimumDuration(0);
        m_espera->setAutoClose(false);
        m_espera->setAutoReset(false);
        m_espera->setWindowModality(Qt::ApplicationModal);
        m_espera->show();
    }
    m_espera->setLabelText(TextoMostrado(texto));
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

void DialogosMensaje::Error(const QString& texto)
{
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
