#include "RegistroVentanas.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace peln {

namespace {
const char PropiedadMinimizar[] = "pelnMinimizarAlCerrar";
const char PropiedadTamanoNormal[] = "pelnTamanoNormal"; // for a maximised or minimised frame
const char PropiedadSigueTamano[] = "pelnSigueTamano"; // the frame's state changes already apply it
QPointer<RegistroVentanas> g_principal;

bool noNormal(const QWidget* marco)
{
    return marco->isMaximized() || marco->isMinimized();
}

QRect areaDe(const QMdiSubWindow* sub)
{
    return sub->mdiArea() ? sub->mdiArea()->viewport()->rect() : QRect();
}
} // namespace

RegistroVentanas* RegistroVentanas::Principal()
{
    return g_principal;
}

void RegistroVentanas::FijarPrincipal(RegistroVentanas* registro)
{
    g_principal = registro;
}

RegistroVentanas::RegistroVentanas(QMdiArea* area, QObject* parent)
    : QObject(parent)
    , m_area(area)
{
    // A window that closes hands the front to the one active before it (the window that opened
    // it), not to the first one opened.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
}

QMdiSubWindow* RegistroVentanas::agregar(QWidget* ventana)
{
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // A control the window focused while it was built takes the focus once the window is placed:
    // focused earlier, it activates the frame before the area has sized it, and a frame maximised
    // then keeps its normal size, painted in a corner.
    m_focoInicial = ventana->focusWidget();
    if (m_focoInicial)
        m_focoInicial->clearFocus();
    const bool conTamano = ventana->testAttribute(Qt::WA_Resized);
    const QSize tamano = ventana->size();
    QMdiSubWindow* sub = m_area->addSubWindow(ventana);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that gives itself a size opens at that size inside its frame (the frame
    // would otherwise shrink it to its contents' hint), and within the area.
    if (conTamano) {
        const QSize hint = ventana->sizeHint();
        const QSize marco = hint.isValid() ? sub->sizeHint() - hint : QSize(8, 30);
        QSize total = tamano + marco;
        if (m_area->isVisible())
            total = total.boundedTo(m_area->viewport()->size());
        sub->resize(total);
    }
    return sub;
}

void RegistroVentanas::mostrar(QWidget* ventana)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
    if (!sub)
        return;
    const bool nueva = !sub->isVisible() && !sub->isMinimized();
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    ventana->show();
    m_area->setActiveSubWindow(sub);
    if (nueva) {
        const QRect area = m_area->viewport()->rect();
        if (sub->isMaximized()) {
            // The area is in maximised mode and opened it maximised: the place it is restored
            // to is put inside the area too, then it goes back to maximised.
            sub->showNormal();
            Encajar(sub, area);
            sub->showMaximized();
        } else {
            Encajar(sub, area);
        }
    }
    sub->raise();
    if (QWidget* foco = std::exchange(m_focoInicial, nullptr); foco && nueva && ventana->isAncestorOf(foco))
        foco->setFocus();
    // The area stops painting while it swaps a maximised window for another; a swap that
    // ends without one (the maximised window was closed) must not leave it half drawn.
    if (!m_area->updatesEnabled())
        m_area->setUpdatesEnabled(true);
}

void RegistroVentanas::Encajar(QWidget* marco, const QRect& area)
{
    if (!marco || area.width() < 100 || area.height() < 100)
        return;
    // Large enough for every field and button, never larger than the area.
    QSize tamano = marco->size().expandedTo(marco->minimumSizeHint()).boundedTo(area.size());
    QPoint esquina = marco->pos();
    // Past the right or bottom edge (the area cascades new windows): moved back inside.
    esquina.setX(std::max(area.left(), std::min(esquina.x(), area.right() + 1 - tamano.width())));
    esquina.setY(std::max(area.top(), std::min(esquina.y(), area.bottom() + 1 - tamano.height())));
    if (tamano != marco->size())
        marco->resize(tamano);
    if (esquina != marco->pos())
        marco->move(esquina);
}

void RegistroVentanas::Redimensionar(QWidget* ventana, const QSize& tamanoMarco)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
    if (!sub) {
        ventana->resize(tamanoMarco);
        return;
    }
    if (!noNormal(sub)) {
        sub->resize(tamanoMarco);
        Encajar(sub, areaDe(sub));
        return;
    }
    // Resizing a maximised frame would leave it maximised at the smaller size, painted in a corner.
    sub->setProperty(PropiedadTamanoNormal, tamanoMarco);
    // One connection per frame, however often it is maximised and restored.
    if (sub->property(PropiedadSigueTamano).toBool())
        return;
    sub->setProperty(PropiedadSigueTamano, true);
    connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub](Qt::WindowStates, Qt::WindowStates ahora) {
        if (ahora & (Qt::WindowMaximized | Qt::WindowMinimized))
            return;
        const QVariant tamano = sub->property(PropiedadTamanoNormal);
        if (!tamano.isValid())
            return;
        sub->setProperty(PropiedadTamanoNormal, QVariant());
        // After the frame has taken back its normal geometry.
        QTimer::singleShot(0, sub, [sub, t = tamano.toSize()] {
            if (noNormal(sub))
                return;
            sub->resize(t);
            Encajar(sub, areaDe(sub));
        });
    });
}

void RegistroVentanas::Colocar(QWidget* ventana, const QPoint& donde)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
    QWidget* marco = sub ? static_cast<QWidget*>(sub) : ventana;
    if (noNormal(marco))
        return;
    marco->move(donde);
    if (sub)
        Encajar(sub, areaDe(sub));
}

QWidget* RegistroVentanas::Abrir(const QString& clase, const Fabrica& fabrica, CierreVentana cierre)
{
    QWidget* ventana = m_ventanas.value(clase);
    if (!ventana) {
        ventana = fabrica();
        if (!ventana)
            return nullptr;
        QMdiSubWindow* sub = agregar(ventana);
        if (cierre == CierreVentana::Minimizar) {
            sub->setProperty(PropiedadMinimizar, true);
            sub->installEventFilter(this);
        }
        m_ventanas.insert(clase, ventana);
        connect(ventana, &QObject::destroyed, this, [this, clase] {
            m_ventanas.remove(clase);
            emit ventanaDestruida(clase);
        });
    }
    mostrar(ventana);
    return ventana;
}

QWidget* RegistroVentanas::Ventana(const QString& clase) const
{
    return m_ventanas.value(clase);
}

QWidget* RegistroVentanas::NuevoVisor(const Fabrica& fabrica)
{
    QWidget* visor = fabrica();
    if (!visor)
        return nullptr;
    agregar(visor);
    m_visor = visor;
    // Any viewer that goes clears the pointer, even when it is not the latest one.
    connect(visor, &QObject::destroyed, this, [this] { m_visor = nullptr; });
    mostrar(visor);
    return visor;
}

QWidget* RegistroVentanas::MostrarVisor(const Fabrica& fabrica)
{
    if (!m_visor)
        return NuevoVisor(fabrica);
    mostrar(m_visor);
    return m_visor;
}

int RegistroVentanas::Abiertas() const
{
    return static_cast<int>(m_area->subWindowList().size());
}

bool RegistroVentanas::CerrarTodas()
{
    m_cerrandoTodas = true;
    bool todas = true;
    const QList<QMdiSubWindow*> lista = m_area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        if (!sub)
            continue;
        // Deleted at once, so the caller sees an empty area when this returns.
        if (sub->close()) {
            delete sub.data();
            continue;
        }
        // A window that stays open (its save refused) is where the user goes on: the others stay too.
        todas = false;
        if (sub)
            m_area->setActiveSubWindow(sub);
        break;
    }
    m_cerrandoTodas = false;
    return todas;
}

bool RegistroVentanas::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Close && !m_cerrandoTodas && objeto->property(PropiedadMinimizar).toBool()) {
        evento->ignore();
        static_cast<QMdiSubWindow*>(objeto)->showMinimized();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace peln
