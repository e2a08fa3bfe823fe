#pragma once
// Small pieces the report windows share: the wait cursor while a report is built,
// and the MDI area a window lives in, where its preview opens.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace peln {

class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

inline QMdiArea* AreaMdiDe(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub->mdiArea();
    return nullptr;
}

} // namespace peln
