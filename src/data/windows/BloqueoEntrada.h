#pragma once
// While a long task runs inside the event loop the program repaints, but user input
// reaches only the dialogs the task shows and, when given, one window (so it can be closed).

#include <QObject>

class QEvent;
class QWidget;

namespace peln {

class BloqueoEntrada : public QObject {
public:
    explicit BloqueoEntrada(QWidget* permitida = nullptr);
    ~BloqueoEntrada() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool permitido(QWidget* w) const;

    QWidget* m_permitida;
};

} // namespace peln
