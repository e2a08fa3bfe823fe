/*
 * Gives every data-aware widget its binding: the control registers itself on its widget as a
 * property so De can find it from the widget, listens to its DataSource's signals and re-shows the
 * value, and writes user input back through the source's edit. SetDataSource reconnects and
 * refreshes; refrescar runs EstadoCambiado and then MostrarValor unless a write is in progress.
 * m_escribiendo, set only inside Escribir, keeps the control's own write from being echoed back
 * into it. Tag and tab order live as widget properties, with the tab order worked out from the
 * widget's place among its siblings when unset.
 */
#include "ControlDatos.h"

#include "data/Error.h"

#include <QWidget>

namespace peln {

namespace {
const char PropiedadTag[] = "Tag";
const char PropiedadOrden[] = "TabOrder";
const char PropiedadControl[] = "pelnControlDatos";
} // namespace

ControlDatos::ControlDatos(QWidget* propio)
    : m_propio(propio)
{
    // The raw this pointer is stored so De can cast it back; the destructor clears it again.
    propio->setProperty(PropiedadControl, QVariant::fromValue(static_cast<void*>(this)));
}

ControlDatos::~ControlDatos()
{
    for (const auto& c : m_conexiones)
        QObject::disconnect(c);
    // With the property cleared, De returns null for this widget from here on.
    m_propio->setProperty(PropiedadControl, QVariant());
}

ControlDatos* ControlDatos::De(QObject* objeto)
{
    if (!objeto)
        return nullptr;
    // A widget never registered has no property; its invalid variant yields a null pointer.
    return static_cast<ControlDatos*>(objeto->property(PropiedadControl).value<void*>());
}

void ControlDatos::SetDataSource(DataSource* fuente)
{
    // Any bind, even to the same source, clears the written-while-unbound flag.
    m_escritoSinFuente = false;
    if (m_fuente == fuente)
        return;
    m_fuente = fuente;
    conectar();
    refrescar();
}

void ControlDatos::SetDataField(const QString& campo)
{
    m_campo = campo;
    refrescar();
}

void ControlDatos::conectar()
{
    // The old connections go first, so a rebind stops listening to the previous source.
    for (const auto& c : m_conexiones)
        QObject::disconnect(c);
    m_conexiones.clear();
    if (!m_fuente)
        return;
    DataSource* f = m_fuente;
    // m_propio is the context, so these connections drop when the widget is destroyed.
    m_conexiones << QObject::connect(f, &DataSource::datosCambiados, m_propio, [this] { refrescar(); });
    m_conexiones << QObject::connect(f, &DataSource::dataSetCambiado, m_propio, [this] { refrescar(); });
    m_conexiones << QObject::connect(f, &DataSource::estadoCambiado, m_propio, [this] { refrescar(); });
    m_conexiones << QObject::connect(f, &DataSource::campoCambiado, m_propio, [this](int campo) {
        // The control that wrote the value already shows it, cursor and all.
        const DataSet* ds = dataSet();
        // Only a change of this control's own field redraws it, and not while this control is the
        // one writing.
        if (!m_escribiendo && ds && ds->IndiceCampo(m_campo) == campo)
            MostrarValor();
    });
    // The source is gone and m_fuente now reads null, so the refresh shows a null value and the
    // unbound state.
    m_conexiones << QObject::connect(f, &QObject::destroyed, m_propio, [this] {
        m_conexiones.clear();
        refrescar();
    });
}

void ControlDatos::refrescar()
{
    EstadoCambiado();
    // A control whose typing starts the edit keeps what was typed, not the stored value.
    if (!m_escribiendo)
        MostrarValor();
}

void ControlDatos::EstadoCambiado() { }

const DefinicionCampo* ControlDatos::Definicion() const
{
    const DataSet* ds = dataSet();
    if (!ds || !ds->Active() || m_campo.isEmpty())
        return nullptr;
    const int i = ds->IndiceCampo(m_campo);
    return i < 0 ? nullptr : &ds->Field(i);
}

QVariant ControlDatos::Valor() const
{
    const DataSet* ds = dataSet();
    // No current record (RecNo below zero, as in an empty data set) reads as null.
    if (!Definicion() || ds->RecNo() < 0)
        return {};
    return ds->Valor(ds->IndiceCampo(m_campo));
}

bool ControlDatos::Editable() const
{
    if (!m_fuente)
        return true;
    const DefinicionCampo* d = Definicion();
    // Only fields of class Datos that are not read-only, on a record that takes typing now.
    return d && !d->soloLectura && d->clase == ClaseCampo::Datos && RegistroEditable();
}

bool ControlDatos::RegistroEditable() const
{
    const DataSet* ds = dataSet();
    return m_fuente && ds && ds->Active() && !ds->SoloLectura() && m_fuente->Enabled()
        && (ds->Editing() || m_fuente->AutoEdit());
}

bool ControlDatos::Escribir(const QVariant& valor)
{
    if (!m_fuente || !Definicion())
        return false;
    m_escribiendo = true;
    try {
        // Editar may refuse (false, nothing written) or throw ErrorUsuario; the flag is cleared on
        // both paths.
        const bool puede = m_fuente->Editar();
        if (puede)
            dataSet()->SetValor(dataSet()->IndiceCampo(m_campo), valor);
        m_escribiendo = false;
        return puede;
    } catch (const ErrorUsuario& e) {
        m_escribiendo = false;
        if (AlError)
            AlError(e.texto());
        // After a refusal the control shows the stored value again instead of the rejected input.
        MostrarValor();
        return false;
    }
}

void FijarTag(QWidget* w, int tag)
{
    w->setProperty(PropiedadTag, tag);
}

int Tag(const QWidget* w)
{
    return w->property(PropiedadTag).toInt();
}

void FijarOrden(QWidget* w, int orden)
{
    w->setProperty(PropiedadOrden, orden);
}

int Orden(const QWidget* w)
{
    const QVariant v = w->property(PropiedadOrden);
    if (v.isValid())
        return v.toInt();
    // Unset: the place among the siblings that take the focus, as controls are numbered when created.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->parentWidget())
        return -1;
    int n = 0;
    for (const QObject* o : w->parentWidget()->children()) {
        const auto* hermano = qobject_cast<const QWidget*>(o);
        if (hermano == w)
            return n;
        // Top-level windows parented here and widgets without tab focus are not counted.
        if (hermano && !hermano->isWindow() && (hermano->focusPolicy() & Qt::TabFocus))
            ++n;
    }
    return -1;
}

} // namespace peln
