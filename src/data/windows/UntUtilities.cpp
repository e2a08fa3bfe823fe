#include "UntUtilities.h"

#include "BusquedaDatos.h"
#include "ControlesDatos.h"
#include "Navegador.h"
#include "data/DBdata.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace peln {

namespace {

// Containers the binding walks into: plain widgets, frames and group boxes.
bool esPanel(const QWidget* w)
{
    const QMetaObject* m = w->metaObject();
    return !ControlDatos::De(const_cast<QWidget*>(w))
        && (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(w));
}

QList<QWidget*> hijos(QWidget* contenedor)
{
    QList<QWidget*> r;
    for (QObject* o : contenedor->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            r << w;
    return r;
}

bool esDeLigado(ClaseControl c)
{
    return c != ClaseControl::Grilla;
}

bool tieneTag(const QWidget* w, const QSet<int>& tags)
{
    const int t = Tag(w);
    return t >= 0 && t <= 255 && tags.contains(t);
}

void pintarFondo(QWidget* w, bool habilitado)
{
    const ControlDatos* c = ControlDatos::De(w);
    if (!c
        || (c->Clase() != ClaseControl::Edit && c->Clase() != ClaseControl::Busqueda
            && c->Clase() != ClaseControl::BusquedaDialogo))
        return;
    QPalette p = w->palette();
    const QPalette base = QApplication::palette(w);
    p.setColor(QPalette::Base, habilitado ? base.color(QPalette::Base) : base.color(QPalette::Button));
    w->setPalette(p);
}

void habilitar(QWidget* contenedor, const QSet<int>& tags, bool habilitado)
{
    if (!contenedor)
        return;
    for (QWidget* w : hijos(contenedor))
        if (tieneTag(w, tags)) {
            w->setEnabled(habilitado);
            pintarFondo(w, habilitado);
        }
}

class FiltroSoloDigitos : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return QObject::eventFilter(objeto, evento);
        const QString t = static_cast<QKeyEvent*>(evento)->text();
        if (t.size() != 1)
            return false;
        QChar c = t.at(0);
        SoloDigitos(c);
        return c.isNull();
    }
};

const QString Pregunta = QStringLiteral("Desea guardar antes de Salir.?");
const QString PreguntaAvanzado = QStringLiteral("Desea guardar antes de Salir?");

} // namespace

// ---- binding, enabling and focus

void LigarControles(QWidget* Container, DataSource* DataSource)
{
    if (!Container)
        return;
    for (QWidget* w : hijos(Container)) {
        if (Tag(w) == 100)
            return;
        if (esPanel(w)) {
            LigarControles(w, DataSource);
            continue;
        }
        ControlDatos* c = ControlDatos::De(w);
        if (!c || !esDeLigado(c->Clase()))
            continue;
        if (c->Clase() == ClaseControl::BusquedaDialogo && Tag(w) == 99)
            continue;
        c->SetDataSource(DataSource);
    }
}

void DesligarControles(QWidget* Container)
{
    if (!Container)
        return;
    for (QWidget* w : hijos(Container)) {
        if (esPanel(w))
            DesligarControles(w);
        ControlDatos* c = ControlDatos::De(w);
        if (c && esDeLigado(c->Clase()) && c->Clase() != ClaseControl::NavegadorAvanzado) {
            c->SetDataSource(nullptr);
            if (auto* e = qobject_cast<EditDatos*>(w))
                e->clear();
        }
        if (Tag(w) == 1)
            w->setFocus();
    }
}

void HabilitarPorTag(QWidget* Container, const QSet<int>& Tags)
{
    habilitar(Container, Tags, true);
}

void DeshabilitarPorTag(QWidget* Container, const QSet<int>& Tags)
{
    habilitar(Container, Tags, false);
}

void EnfocarPorOrden(QWidget* Container, int TabOrder)
{
    if (!Container)
        return;
    for (QWidget* w : hijos(Container)) {
        if (esPanel(w)) {
            EnfocarPorOrden(w, TabOrder);
            continue;
        }
        const ControlDatos* c = ControlDatos::De(w);
        const bool enfocable = (c && (c->Clase() == ClaseControl::Edit || c->Clase() == ClaseControl::Fecha))
            || qobject_cast<QPushButton*>(w);
        // A disabled or hidden control cannot take the focus; it is passed over.
        if (enfocable && Orden(w) == TabOrder && w->isEnabled() && !w->isHidden())
            w->setFocus(Qt::OtherFocusReason);
    }
}

// ---- small routines

void SoloDigitos(QChar& Key)
{
    const char16_t c = Key.unicode();
    if ((c >= u'0' && c <= u'9') || c == 8 || c == 13 || c == 27)
        return;
    Key = QChar(0);
}

void AplicarSoloDigitos(QWidget* control)
{
    control->installEventFilter(new FiltroSoloDigitos(control));
}

QString CampoComoTexto(const Campo& Field)
{
    if (Field.Value().isNull())
        return {};
    const Tipo t = Field.Definicion().tipo;
    if (t == Tipo::Real || t == Tipo::Moneda)
        return NumeroATexto(Field.AsFloat());
    return Field.AsString();
}

// ---- routines that read the data modules

UntUtilities::UntUtilities(TModulo& modulo)
    : m_modulo(modulo)
{
}

Interaccion& UntUtilities::interaccion()
{
    return m_modulo.interaccion();
}

int UntUtilities::ConfirmarAccion(const QString& Nombre)
{
    return m_modulo.ConfirmarAccion(Nombre);
}

int UntUtilities::ContarRegistros(const QString& Tabla)
{
    return m_modulo.ContarRegistros(Tabla);
}

bool UntUtilities::ExisteEscenario()
{
    const DataSet& e = m_modulo.dbdata().qryEscenarios;
    if (e.Active() && e.RecNo() >= 0 && !e.Valor(e.IndiceCampo(QStringLiteral("IdEscenario"))).isNull())
        return true;
    interaccion().Informar(QStringLiteral("Debe Tener al menos un Escenario, para realizar esta operación."));
    return false;
}

bool UntUtilities::ProyectoDeOtroUsuario(BusquedaDialogoDatos* KeyControl)
{
    bool esNumero = false;
    const qlonglong id = KeyControl ? KeyControl->text().trimmed().toLongLong(&esNumero) : 0;
    if (!esNumero)
        return false; // no project has such a number
    DataSet& q = m_modulo.Query;
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("Select * from Proyectos"));
    q.AddSQL(QStringLiteral("Where IdProyecto=:IdProyecto"));
    q.SetParam(QStringLiteral("IdProyecto"), id);
    q.Open();
    const bool hay = !q.IsEmpty();
    const QString dueno = hay ? q[QStringLiteral("IdUsuario")].AsString() : QString();
    const QString idProyecto = hay ? q[QStringLiteral("IdProyecto")].AsString() : QString();
    const QString nombre = hay ? q[QStringLiteral("Nombre")].AsString() : QString();
    q.Close();
    // User names compare without regard to case, as the database did.
    if (!hay || dueno.compare(m_modulo.UsuarioActual, Qt::CaseInsensitive) == 0)
        return false;
    interaccion().Informar(QStringLiteral("El Proyecto \r\nIdProyecto:") + idProyecto + QStringLiteral("\r\n")
        + QStringLiteral("Nombre:") + nombre + QStringLiteral("\r\n")
        + QStringLiteral("Ya Existe y Pertenece al Usuario ") + dueno + QStringLiteral(".\r\n")
        + QStringLiteral("Por favor contáctelo para obtener mayor información acerca de este Proyecto,\r\n")
        + QStringLiteral("o genere un Proyecto con un IdProyecto diferente."));
    return true;
}

bool UntUtilities::PreguntarGuardarAlSalir(QWidget* Container, const Protocolo* p)
{
    if (!Container)
        return true;
    QList<QWidget*> lista = hijos(Container);
    // Pages of page controls are walked like panels.
    if (auto* t = qobject_cast<QTabWidget*>(Container)) {
        lista.clear();
        for (int i = 0; i < t->count(); ++i)
            lista << t->widget(i);
    } else if (auto* s = qobject_cast<QStackedWidget*>(Container)) {
        lista.clear();
        for (int i = 0; i < s->count(); ++i)
            lista << s->widget(i);
    }
    const DataSet* delProtocolo = p && p->DataSource ? p->DataSource->dataSet() : nullptr;
    for (QWidget* w : lista) {
        const ControlDatos* c = ControlDatos::De(w);
        if (!c) {
            if ((esPanel(w) || qobject_cast<QTabWidget*>(w) || qobject_cast<QStackedWidget*>(w)
                    || qobject_cast<QTabWidget*>(Container) || qobject_cast<QStackedWidget*>(Container))
                && !PreguntarGuardarAlSalir(w, p))
                return false;
            continue;
        }
        if (c->Clase() != ClaseControl::Navegador && c->Clase() != ClaseControl::NavegadorAvanzado)
            continue;
        DataSet* ds = c->dataSet();
        if (!ds || !ds->Editing())
            continue;
        QString texto = c->Clase() == ClaseControl::Navegador ? Pregunta : PreguntaAvanzado;
        if (ds == delProtocolo) {
            // The record saved is the one whose key the user sees, and the question names it.
            if (!claveDelEditado(*p))
                return false;
            if (const QString nombre = NombreDelRegistro(*p); !nombre.isEmpty())
                texto += u'\n' + nombre;
        }
        if (interaccion().Preguntar(texto))
            ds->Post();
        else
            ds->Cancel();
    }
    return true;
}

bool UntUtilities::AntesDeBuscar(const Protocolo& p)
{
    const DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds || !ds->Editing())
        return true;
    interaccion().Informar(QStringLiteral("Debe guardar o cancelar los cambios de %1 antes de buscar otro registro.")
                               .arg(NombreDelRegistro(p)));
    return false;
}

} // namespace peln
