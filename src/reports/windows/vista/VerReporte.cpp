#include "reports/windows/vista/VerReporte.h"

#include "data/windows/RegistroVentanas.h"
#include "reports/motor/Maquetador.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace peln::informe {

VistaPrevia* MostrarVista(Documento doc, const QString& titulo, QMdiArea* area, QWidget* padre)
{
    if (area) {
        auto* vista = new VistaPrevia(std::move(doc));
        vista->setWindowTitle(titulo);
        QMdiSubWindow* sub = area->addSubWindow(vista);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(area->size() * 0.9);
        sub->show();
        // Inside the area, whatever place the frame's cascade gave it.
        RegistroVentanas::Encajar(sub, area->viewport()->rect());
        return vista;
    }
    auto* dialogo = new QDialog(padre);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(titulo);
    dialogo->setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* vista = new VistaPrevia(std::move(doc), dialogo);
    auto* capa = new QVBoxLayout(dialogo);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(vista);
    dialogo->resize(900, 700);
    dialogo->setModal(true);
    dialogo->show();
    return vista;
}

VistaPrevia* VerReporte(const DefinicionReporte& definicion, const DatosReporte& datos, const QString& titulo,
    QMdiArea* area, QWidget* padre)
{
    return MostrarVista(Preparar(definicion, datos), titulo, area, padre);
}

} // namespace peln::informe
