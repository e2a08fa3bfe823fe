#include "BloqueoEntrada.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace peln {

BloqueoEntrada::BloqueoEntrada(QWidget* permitida)
    : m_permitida(permitida)
{
    qApp->installEventFilter(this);
}

BloqueoEntrada::~BloqueoEntrada()
{
    qApp->removeEventFilter(this);
}

bool BloqueoEntrada::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || permitido(w))
        return false;
    // A close event starts accepted: it must be refused explicitly.
    evento->ignore();
    return true;
}

bool BloqueoEntrada::permitido(QWidget* w) const
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && w->window() == modal)
        return true;
    if (!m_permitida)
        return false;
    const QWidget* marco = m_permitida->parentWidget();
    for (; w; w = w->parentWidget())
        if (w == m_permitida || (marco && w == marco))
            return true;
    return false;
}

} // namespace peln
