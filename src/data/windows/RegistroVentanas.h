#pragma once
// The window registry: one live child window per window class inside the main
// window's MDI area. A window is created on first use, brought forward on later
// uses and forgotten when it is destroyed (closing frees it). Two kinds differ:
// a window registered to minimise keeps its state when its user closes it, and
// the spreadsheet viewer is created anew each time, the registry pointing at the
// latest one until any viewer is destroyed.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace peln {

enum class CierreVentana {
    Liberar, // closing frees the window
    Minimizar, // closing only minimises it; it keeps its state
};

class RegistroVentanas : public QObject {
    Q_OBJECT
public:
    using Fabrica = std::function<QWidget*()>;

    explicit RegistroVentanas(QMdiArea* area, QObject* parent = nullptr);

    // The one window of the class: created by `fabrica` when there is none, then shown and brought forward.
    QWidget* Abrir(const QString& clase, const Fabrica& fabrica, CierreVentana cierre = CierreVentana::Liberar);
    template <class T> T* Abrir(const std::function<T*()>& fabrica, CierreVentana cierre = CierreVentana::Liberar)
    {
        return static_cast<T*>(Abrir(
            QString::fromLatin1(T::staticMetaObject.className()), [&fabrica]() -> QWidget* { return fabrica(); },
            cierre));
    }
    // The live window of the class, or null.
    QWidget* Ventana(const QString& clase) const;

    // A new viewer every time; it becomes the one Visor() points at.
    QWidget* NuevoVisor(const Fabrica& fabrica);
    // Shows the viewer Visor() points at, creating one when there is none.
    QWidget* MostrarVisor(const Fabrica& fabrica);
    QWidget* Visor() const { return m_visor; }

    // The main window's registry, where windows opened from anywhere (the viewer of every
    // query export) go; null until the main window names it.
    static RegistroVentanas* Principal();
    static void FijarPrincipal(RegistroVentanas* registro);

    // Child windows open in the area, minimised ones included.
    int Abiertas() const;
    // Closes every child window, last opened first; windows that only minimise are
    // freed too. A window that refuses to close stops it: that window becomes the active
    // one, the windows not yet closed stay open, and false.
    bool CerrarTodas();

    bool eventFilter(QObject* objeto, QEvent* evento) override;

    // Puts a window (a sub-window's frame, or a dialog) inside `area`: at least the size its
    // fields and buttons need, at most the area's, and moved back from the right and bottom
    // edges, so its buttons are on screen.
    static void Encajar(QWidget* marco, const QRect& area);
    // Gives a window's frame (its sub-window; the window itself outside an area) the size of its
    // normal state, kept inside the area. A maximised frame goes on filling the area and a
    // minimised one stays an icon: either takes that size when it is restored.
    static void Redimensionar(QWidget* ventana, const QSize& tamanoMarco);
    // Moves a window's frame to `donde` in its area, kept whole inside it; a maximised or
    // minimised frame stays where it is.
    static void Colocar(QWidget* ventana, const QPoint& donde);

signals:
    void ventanaDestruida(const QString& clase);

private:
    QMdiSubWindow* agregar(QWidget* ventana);
    void mostrar(QWidget* ventana);

    QMdiArea* m_area;
    QHash<QString, QPointer<QWidget>> m_ventanas;
    QWidget* m_visor = nullptr;
    QPointer<QWidget> m_focoInicial; // of the window being added, until it is shown
    bool m_cerrandoTodas = false;
};

} // namespace peln
