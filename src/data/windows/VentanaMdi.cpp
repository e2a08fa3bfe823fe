#include "VentanaMdi.h"

#include "Atajos.h"
#include "Ayuda.h"
#include "BusquedaDatos.h"
#include "ControlDatos.h"
#include "Teclas.h"
#include "data/Error.h"
#include "data/Interaccion.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace peln {

namespace {
// Marks the controls whose keys go to the protocol of a window.
const char PropiedadVentana[] = "pelnVentanaProtocolo";
} // namespace

// Takes the press of Ctrl+Tab and Ctrl+Shift+Tab in the window's forwarding controls
// before the MDI area's application-wide filter does; every other key is left alone.
class FiltroCtrlTab : public QObject {
public:
    explicit FiltroCtrlTab(VentanaMdi* ventana)
        : QObject(ventana)
        , m_ventana(ventana)
    {
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const Qt::KeyboardModifiers estado = teclas::Estado(tecla->modifiers());
        if (teclas::Codigo(*tecla) != teclas::Tab || !(estado & Qt::ControlModifier)
            || objeto->property(PropiedadVentana).value<QObject*>() != m_ventana)
            return false;
        m_ventana->Tecla(objeto, teclas::Tab, estado);
        return true;
    }

private:
    VentanaMdi* m_ventana;
};

VentanaMdi::VentanaMdi(UntUtilities& kit, const QString& titulo, const QString& temaAyuda, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_contenido(new QVBoxLayout)
    , m_barra(new QStatusBar(this))
    , m_panelEstado(new QLabel(m_barra))
    , m_filtroCtrlTab(new FiltroCtrlTab(this))
{
    setWindowTitle(titulo);
    if (!temaAyuda.isEmpty())
        Ayuda::FijarTema(this, temaAyuda);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(4, 4, 4, 0);
    capa->addLayout(m_contenido, 1);
    capa->addWidget(m_barra);
    m_barra->setSizeGripEnabled(false);
    m_panelEstado->setMinimumWidth(220);
    m_barra->addWidget(m_panelEstado);
    // F1 is the window's own key: inside it, it wins over the main window's F1.
    auto* ayuda = new QAction(QStringLiteral("Ayuda"), this);
    ayuda->setObjectName(QStringLiteral("actAyudaVentana"));
    ayuda->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(ayuda);
    connect(ayuda, &QAction::triggered, this, &VentanaMdi::MostrarAyuda);
    TomarAtajos(this);
}

QString VentanaMdi::TemaAyuda() const
{
    const QWidget* foco = focusWidget();
    return Ayuda::TemaDe(foco && isAncestorOf(foco) ? foco : this);
}

void VentanaMdi::MostrarAyuda()
{
    Ayuda::MostrarTema(TemaAyuda(), this);
}

void VentanaMdi::MostrarError(const QString& texto)
{
    m_kit.interaccion().Error(texto);
}

void VentanaMdi::EnfocarAlMostrar(QWidget* control)
{
    QTimer::singleShot(0, control, [this, control] {
        auto* sub = qobject_cast<QMdiSubWindow*>(m_marco.data());
        if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
            return;
        control->setFocus();
    });
}

// ---- record keyboard protocol

void VentanaMdi::ConfigurarProtocolo(const Protocolo& p)
{
    m_protocolo = p;
    for (const auto& c : m_conexionesProtocolo)
        disconnect(c);
    m_conexionesProtocolo.clear();
    if (p.KeyControl) {
        ReenviarTeclas(p.KeyControl);
        // The search dialog goes to another record: not while this one is being edited.
        p.KeyControl->AntesDeAbrir = [this] { return m_kit.AntesDeBuscar(m_protocolo); };
        // A key typed over the one shown lets the fields go at once: nothing typed next lands
        // on the record shown before.
        m_conexionesProtocolo << connect(p.KeyControl, &QLineEdit::textEdited, this, [this] {
            try {
                m_kit.ClaveEditada(m_protocolo, m_panelEstado);
            } catch (const ErrorUsuario& e) {
                MostrarError(e.texto());
            }
        });
    }
    if (p.DataSource && p.KeyControl)
        m_conexionesProtocolo << connect(
            p.DataSource, &DataSource::datosCambiados, this, [this] { m_kit.RegistroMovido(m_protocolo); });
    // A new or edited record ended another way than the protocol's (a navigator, browsing): the
    // mode it showed goes with it.
    if (p.DataSource)
        m_conexionesProtocolo << connect(p.DataSource, &DataSource::estadoCambiado, this, [this](EstadoDataSet e) {
            const QString modo = m_panelEstado->text();
            // An edit however it started (Editar, typing into a field or a cell) shows as one.
            if (e == EstadoDataSet::Editando) {
                m_panelEstado->setText(QStringLiteral("Editando"));
                return;
            }
            if (e != EstadoDataSet::Editando && e != EstadoDataSet::Insertando
                && (modo == QLatin1String("Nuevo") || modo == QLatin1String("Editando")))
                m_panelEstado->setText(e == EstadoDataSet::Inactivo ? QString() : QStringLiteral("Consulta"));
        });
}

void VentanaMdi::ReenviarTeclas(QWidget* control)
{
    control->removeEventFilter(this);
    control->installEventFilter(this);
    control->setProperty(PropiedadVentana, QVariant::fromValue(static_cast<QObject*>(this)));
}

void VentanaMdi::ProtocoloDeGrilla(QWidget* grilla, DataSource* fuente, Navegador* navegador, const QString& entidad)
{
    Protocolo p;
    p.DataSource = fuente;
    p.Entity = entidad;
    p.ClaveMostrada = false;
    p.Navigator = navegador;
    ConfigurarProtocolo(p);
    ReenviarTeclas(grilla);
}

void VentanaMdi::ConectarBoton(QAbstractButton* boton, int codigo, Qt::KeyboardModifiers estado)
{
    connect(boton, &QAbstractButton::clicked, this, [this, boton, codigo, estado] { Tecla(boton, codigo, estado); });
}

int VentanaMdi::Tecla(QObject* emisor, int codigo, Qt::KeyboardModifiers estado)
{
    int key = codigo;
    try {
        m_kit.ManejarTeclas(emisor, key, estado, m_protocolo, m_panelEstado);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    return key;
}

void VentanaMdi::AbrirEnClave(const QString& clave)
{
    if (isVisible())
        mostrarClave(clave);
    else
        m_clavePendiente = clave;
}

void VentanaMdi::AbrirEnLaClaveMostrada()
{
    if (isVisible()) {
        if (m_protocolo.KeyControl)
            mostrarClave(m_protocolo.KeyControl->text());
    } else {
        m_enLaClaveMostrada = true;
    }
}

void VentanaMdi::mostrarClave(const QString& clave)
{
    try {
        m_kit.MostrarClave(clave, m_protocolo, m_panelEstado);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
}

bool VentanaMdi::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_marco && evento->type() == QEvent::Close) {
        // The sub-window asks this window to close (its close button, Ctrl+F4, the registry).
        m_cierreDelMarco = true;
        return QWidget::eventFilter(objeto, evento);
    }
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    const int codigo = teclas::Codigo(*tecla);
    const Qt::KeyboardModifiers estado = teclas::Estado(tecla->modifiers());
    if (!teclas::DelProtocolo(codigo, estado) || objeto->property(PropiedadVentana).value<QObject*>() != this)
        return QWidget::eventFilter(objeto, evento);
    // In a grid Tab and Enter go from cell to cell (and close a cell being typed), as in any grid.
    if (qobject_cast<QAbstractItemView*>(objeto) && (codigo == teclas::Tab || codigo == teclas::Enter))
        return QWidget::eventFilter(objeto, evento);
    // The protocol's keys win over the window shortcuts (Ctrl+F4 saves, it does not close).
    if (evento->type() == QEvent::ShortcutOverride) {
        // Ctrl+Tab is taken by the MDI area's application-wide filter, which cycles the child
        // windows; filtering the application last puts this window before it for the press.
        if (codigo == teclas::Tab && (estado & Qt::ControlModifier)) {
            qApp->removeEventFilter(m_filtroCtrlTab);
            qApp->installEventFilter(m_filtroCtrlTab);
        }
        evento->accept();
        return true;
    }
    const QWidget* focoAntes = QApplication::focusWidget();
    const int resultado = Tecla(objeto, codigo, estado);
    if (resultado == teclas::Esc && codigo != teclas::Esc && m_protocolo.KeyControl) {
        // A key that names no record is dropped, as Esc drops what was typed.
        m_protocolo.KeyControl->clear();
        return true;
    }
    // Handled, or the protocol already placed the focus: the key goes no further. A key with Ctrl
    // or Alt is the protocol's alone (a grid would move its cursor on Alt+arrows too).
    return resultado == 0 || QApplication::focusWidget() != focoAntes
        || (estado & (Qt::ControlModifier | Qt::AltModifier));
}

// ---- life cycle

void VentanaMdi::showEvent(QShowEvent* e)
{
    // Values the data set refuses are shown as any other error.
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlDatos* c = ControlDatos::De(w); c && !c->AlError)
            c->AlError = [this](const QString& m) { MostrarError(m); };
    QWidget::showEvent(e);
    const bool enLaMostrada = std::exchange(m_enLaClaveMostrada, false);
    if (!m_clavePendiente.isEmpty())
        mostrarClave(std::exchange(m_clavePendiente, QString()));
    else if (enLaMostrada && m_protocolo.KeyControl)
        mostrarClave(m_protocolo.KeyControl->text());
}

bool VentanaMdi::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        seguirMarco();
    if (e->type() != QEvent::Close)
        return QWidget::event(e);
    const bool delMarco = std::exchange(m_cierreDelMarco, false);
    const bool resultado = QWidget::event(e); // the class's closeEvent: its questions
    // Closed from inside (its "Cerrar", code): the sub-window closes too, or minimises when
    // its class only minimises, without asking again (this window is already closing, so
    // the sub-window's close of it passes at once).
    if (e->isAccepted() && !delMarco && m_marco) {
        const bool cerrado = m_marco->close();
        m_cierreDelMarco = false;
        if (!cerrado)
            e->ignore();
    }
    return resultado;
}

void VentanaMdi::seguirMarco()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == m_marco)
        return;
    if (m_marco) {
        m_marco->removeEventFilter(this);
        disconnect(m_marco, nullptr, this, nullptr);
    }
    m_marco = sub;
    if (!sub)
        return;
    sub->installEventFilter(this);
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates antes, Qt::WindowStates ahora) {
        if (ahora.testFlag(Qt::WindowActive) && !antes.testFlag(Qt::WindowActive))
            Activada();
    });
}

void VentanaMdi::Cerrar()
{
    if (m_marco)
        m_marco->close();
    else
        close();
}

void VentanaMdi::closeEvent(QCloseEvent* e)
{
    try {
        // A record whose key the key control no longer names is not saved: the user was told.
        if (!m_kit.PreguntarGuardarAlSalir(this, &m_protocolo)) {
            e->ignore();
            return;
        }
    } catch (const ErrorUsuario& error) {
        // The record could not be saved: the window stays open with the user's changes.
        MostrarError(error.texto());
        e->ignore();
        return;
    }
    e->accept();
}

} // namespace peln
