#include "TfrmEscenariosApoyo.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/Teclas.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace peln::escenarios {

const QString kNoDisponible = QStringLiteral("Esta función aún no forma parte del programa.");
const QString kDebeGrabarEscenario = QStringLiteral("Debe Grabar el Escenario, Antes de Continuar con esta Operación");
const QString kRealmente = QStringLiteral("Realmente desea Hacerlo ?.\r\nSí lo Habilita perderá los calculos ya "
                                          "elaborados.  Desea Habilitarlo?");

QMdiSubWindow* Marco(QWidget* ventana)
{
    return ventana ? qobject_cast<QMdiSubWindow*>(ventana->parentWidget()) : nullptr;
}

void ColocarALaDerecha(QWidget* derecha, QWidget* izquierda)
{
    if (!derecha || !izquierda)
        return;
    QWidget* i = Marco(izquierda) ? Marco(izquierda) : izquierda;
    RegistroVentanas::Colocar(izquierda, QPoint(0, 0));
    RegistroVentanas::Colocar(derecha, QPoint(i->x() + i->width(), i->y()));
}

QString MaestroDistinto(const QString& mostrada, const QString& escrita, const QString& buscar, bool editando)
{
    if (editando)
        return QStringLiteral("La lista mostrada es la del %1 y la clave escrita es %2. No se grabó: escriba de nuevo "
                              "%1, o cancele la edición.")
            .arg(mostrada, escrita);
    return QStringLiteral("La lista mostrada es la del %1 y la clave escrita es %2: %3 antes de continuar.")
        .arg(mostrada, escrita, buscar);
}

QLabel* Etiqueta(const QString& texto, QWidget* companero, QWidget* padre)
{
    auto* l = new QLabel(texto, padre);
    l->setBuddy(companero);
    return l;
}

void NumeroGrande(QLabel* numero)
{
    QFont grande = numero->font();
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    numero->setFont(grande);
    numero->setStyleSheet(QStringLiteral("color: gray"));
}

void ConfigurarClave(BusquedaDialogoDatos* clave, DataSet* origen, const QString& campo, const QString& mostrado)
{
    clave->setObjectName(QStringLiteral("dbeId"));
    clave->SetOrigen(origen, campo, mostrado);
    clave->SetDataField(campo);
    FijarTag(clave, 99);
    FijarOrden(clave, 0);
    AplicarSoloDigitos(clave);
}

void ConectarProtocolo(VentanaMdi& ventana, const Protocolo& p, QAbstractButton* editar, QAbstractButton* guardar,
    QAbstractButton* cancelar, QAbstractButton* eliminar)
{
    ventana.ConfigurarProtocolo(p);
    for (QWidget* w : p.Panel->findChildren<QWidget*>())
        if (ControlDatos::De(w))
            ventana.ReenviarTeclas(w);
    const std::pair<QAbstractButton*, int> botones[]
        = {{editar, 'E'}, {guardar, 'S'}, {cancelar, teclas::Esc}, {eliminar, teclas::Suprimir}};
    for (const auto& [boton, codigo] : botones)
        if (boton)
            ventana.ConectarBoton(boton, codigo, codigo == teclas::Esc ? Qt::NoModifier : Qt::ControlModifier);
    BusquedaDialogoDatos* clave = p.KeyControl;
    QObject::connect(clave, &BusquedaDialogoDatos::elegido, &ventana,
        [&ventana, clave] { ventana.Tecla(clave, teclas::Enter, Qt::NoModifier); });
}

void EditarNotas(QWidget* padre, DataSource* fuente, const QString& campo, const QString& titulo,
    const std::function<void(QDialog&)>& alAbrir)
{
    QDialog dialogo(padre);
    dialogo.setObjectName(QStringLiteral("EditorNotas"));
    dialogo.setWindowTitle(titulo);
    auto* capa = new QVBoxLayout(&dialogo);
    // Bound like the window's hidden editor: read only unless the record is being edited.
    auto* editor = new TextoEnriquecidoDatos(&dialogo);
    editor->setObjectName(QStringLiteral("dbreObservaciones"));
    editor->SetDataField(campo);
    editor->SetDataSource(fuente);
    capa->addWidget(editor);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    capa->addWidget(botones);
    dialogo.resize(520, 360);
    if (alAbrir)
        alAbrir(dialogo);
    else
        dialogo.exec();
}

} // namespace peln::escenarios
