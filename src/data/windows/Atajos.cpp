#include "Atajos.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace peln {

namespace {

const char MarcaAtajos[] = "pelnAtajosPropios";
const char MarcaEdicion[] = "pelnTeclasEdicion";

QKeySequence Secuencia(const QKeyEvent& e)
{
    return QKeySequence(e.keyCombination());
}

// The enabled action of the window whose shortcut is the key, or null.
QAction* AccionDe(QWidget* ventana, const QKeyEvent& e)
{
    const QKeySequence tecla = Secuencia(e);
    for (QAction* a : ventana->actions())
        if (a->isEnabled() && a->shortcuts().contains(tecla))
            return a;
    return nullptr;
}

// Keys that reach the window after its focused child left them: a ShortcutOverride
// accepted here keeps the main window's shortcut from firing, and the key press that
// follows runs the window's action.
class FiltroAtajos : public QObject {
public:
    explicit FiltroAtajos(QWidget* ventana)
        : QObject(ventana)
        , m_ventana(ventana)
    {
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != m_ventana)
            return false;
        if (evento->type() == QEvent::ActionAdded || evento->type() == QEvent::ActionChanged) {
            limitar();
            return false;
        }
        if (evento->type() != QEvent::ShortcutOverride && evento->type() != QEvent::KeyPress)
            return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        QAction* accion = AccionDe(m_ventana, *tecla);
        if (!accion)
            return false;
        tecla->accept();
        if (evento->type() == QEvent::KeyPress)
            accion->trigger();
        return true;
    }
    void limitar()
    {
        for (QAction* a : m_ventana->actions())
            if (a->shortcutContext() != Qt::WidgetWithChildrenShortcut)
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

private:
    QWidget* m_ventana;
};

bool EsCampoDeTexto(QObject* o)
{
    if (auto* lista = qobject_cast<QComboBox*>(o))
        return lista->isEditable(); // the keys reach the list, which hands them to its text
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o)
        || qobject_cast<QAbstractSpinBox*>(o);
}

class FiltroEdicion : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::ShortcutOverride)
            return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // A grid whose cells are chosen together (the viewer's sheet) selects them all, as a spreadsheet does.
        if (auto* grilla = qobject_cast<QAbstractItemView*>(objeto); grilla && tecla->matches(QKeySequence::SelectAll)
            && (grilla->selectionMode() == QAbstractItemView::ExtendedSelection
                || grilla->selectionMode() == QAbstractItemView::MultiSelection)) {
            tecla->accept();
            return true;
        }
        if (!EsCampoDeTexto(objeto))
            return false;
        for (QKeySequence::StandardKey k : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                 QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete})
            if (tecla->matches(k)) {
                tecla->accept();
                return true;
            }
        return false;
    }
};

} // namespace

void TomarAtajos(QWidget* ventana)
{
    // Once per window (the filters are plain QObjects: a property marks the window).
    if (ventana->property(MarcaAtajos).toBool())
        return;
    ventana->setProperty(MarcaAtajos, true);
    auto* filtro = new FiltroAtajos(ventana);
    filtro->limitar();
    ventana->installEventFilter(filtro);
}

void ReservarTeclasEdicion(QCoreApplication* aplicacion)
{
    if (aplicacion->property(MarcaEdicion).toBool())
        return;
    aplicacion->setProperty(MarcaEdicion, true);
    aplicacion->installEventFilter(new FiltroEdicion(aplicacion));
}

} // namespace peln
