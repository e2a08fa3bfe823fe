// The record keyboard protocol of the maintenance windows.

#include "BusquedaDatos.h"
#include "Navegador.h"
#include "Teclas.h"
#include "UntUtilities.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"

#include <QLabel>

namespace peln {

namespace {

const QSet<int> TagsClave{2, 3};

void modo(QLabel* panel, const QString& texto)
{
    if (panel)
        panel->setText(texto);
}

// Whether the typed key is the current record's; numbers by value, codes without regard to case.
bool esLaActual(const DataSet& ds, const QString& campo, const QString& texto)
{
    const int i = ds.IndiceCampo(campo);
    const QVariant actual = ds.Valor(i);
    const Tipo t = ds.Field(i).tipo;
    if (t == Tipo::Texto || t == Tipo::Memo)
        return valores::ComoTexto(actual).compare(texto, Qt::CaseInsensitive) == 0;
    try {
        const QVariant escrito = valores::ParaCampo(ds.Field(i), texto);
        return !actual.isNull() && !escrito.isNull() && actual.toDouble() == escrito.toDouble();
    } catch (const ErrorUsuario&) {
        return false;
    }
}

// Locates the typed key; a text that cannot be a value of the key field finds nothing.
bool localizar(DataSet& ds, const QString& campo, const QString& texto)
{
    const int i = ds.IndiceCampo(campo);
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no existe en la consulta %2.").arg(campo, ds.Nombre()));
    QVariant valor;
    try {
        valor = valores::ParaCampo(ds.Field(i), texto);
    } catch (const ErrorUsuario&) {
        return false;
    }
    return ds.Locate(campo, valor, OpcionLocate::SinMayusculas);
}

// Whether the key control names the current record; an empty key names a record without one
// (a new record whose key is given when it is saved).
bool nombraLaActual(const DataSet& ds, const QString& KeyField, const BusquedaDialogoDatos* KeyControl)
{
    const int i = ds.IndiceCampo(KeyField);
    if (!KeyControl || i < 0 || !ds.Active() || ds.RecNo() < 0)
        return false;
    const QString texto = KeyControl->text().trimmed();
    if (texto.isEmpty())
        return valores::ComoTexto(ds.Valor(i)).isEmpty();
    return esLaActual(ds, KeyField, texto);
}

// The panel's fields (not the key control nor a navigator) are bound to the data source.
bool panelLigado(QWidget* Panel, const DataSource* DataSource, const QWidget* KeyControl)
{
    if (!Panel || !DataSource)
        return false;
    for (QWidget* w : Panel->findChildren<QWidget*>()) {
        const ControlDatos* c = ControlDatos::De(w);
        if (c && w != KeyControl && c->dataSource() == DataSource && c->Clase() != ClaseControl::Navegador
            && c->Clase() != ClaseControl::NavegadorAvanzado)
            return true;
    }
    return false;
}

// A field of the panel took typing while bound to no record (the key typed over the one shown
// let the fields go): what it holds reaches no record.
bool escritoSinLigar(QWidget* Panel, const QWidget* KeyControl)
{
    if (!Panel)
        return false;
    for (QWidget* w : Panel->findChildren<QWidget*>())
        if (const ControlDatos* c = ControlDatos::De(w); c && w != KeyControl && c->EscritoSinFuente())
            return true;
    return false;
}

// Why Editar edits nothing: the key typed has not been looked up.
QString claveNoBuscada(const Protocolo& p)
{
    return QStringLiteral("La clave \"%1\" no es la del registro mostrado: búsquela con Enter antes de editar.")
        .arg(p.KeyControl ? p.KeyControl->text().trimmed() : QString());
}

// The key control names the current record again, the one the bound fields show.
void nombrarLaActual(const DataSet* ds, const QString& KeyField, BusquedaDialogoDatos* KeyControl)
{
    const int i = ds ? ds->IndiceCampo(KeyField) : -1;
    if (!KeyControl || i < 0)
        return;
    const bool hay = ds->Active() && !ds->IsEmpty() && ds->RecNo() >= 0;
    KeyControl->setText(hay ? valores::ComoTexto(ds->Valor(i)) : QString());
}

} // namespace

void UntUtilities::ManejarTeclas(
    QObject* Sender, int& Key, Qt::KeyboardModifiers Shift, Protocolo& p, QLabel* StatusPanel)
{
    const QChar tecla = teclas::Caracter(Key);
    const Qt::KeyboardModifiers estado = teclas::Estado(Shift);
    const bool soloCtrl = estado == Qt::ControlModifier;
    const bool soloAlt = estado == Qt::AltModifier;
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    const bool editando = ds && ds->Editing();

    if (tecla == QChar(teclas::Tab) || tecla == QChar(teclas::Enter)) {
        if (editando) {
            interaccion().Informar(QStringLiteral("Debe guardar primero, antes de realizar esta operación"));
            return;
        }
        buscarOCrear(Sender, Key, p, StatusPanel);
    } else if (tecla == QChar(teclas::Esc)) {
        cancelar(Key, p, StatusPanel);
    } else if ((tecla == QChar(teclas::Izquierda) || tecla == QChar(teclas::Derecha)) && soloAlt) {
        if (!ds || !ds->Active() || !terminarEdicion(p, StatusPanel))
            return;
        tecla == QChar(teclas::Izquierda) ? ds->Prior() : ds->Next();
    } else if (tecla == QChar(teclas::Suprimir) && soloCtrl) {
        borrar(Key, p, StatusPanel);
    } else if (tecla == u'E' && soloCtrl) {
        if (!p.Navigator || !ds)
            return;
        if (!p.Navigator->dataSource()) {
            // The fields let go of the record shown when another key was typed over it: say why
            // nothing is edited.
            if (p.ClaveMostrada && p.KeyControl && !p.KeyControl->text().trimmed().isEmpty() && ds->Active()
                && !ds->Editing())
                interaccion().Informar(claveNoBuscada(p));
            return;
        }
        if (!editarLaDeLaClave(p))
            return;
        // Into edit first, so a refused edit leaves the key controls enabled; the field is
        // focused before the key control is greyed, so the focus does not pass through
        // another control that would select all its text.
        ds->Edit();
        EnfocarPorOrden(p.Panel, p.TabOrderEditar);
        DeshabilitarPorTag(p.Panel, TagsClave);
        modo(StatusPanel, QStringLiteral("Editando"));
    } else if (tecla == u'I' && soloCtrl) {
        if (!p.ClaveAutomatica)
            return;
        if (editando) {
            interaccion().Mensaje(QStringLiteral("Debe guardar primero antes de Adicionar otro Registro."));
            return;
        }
        insertar(p, StatusPanel);
    } else if (tecla == u'R' && soloCtrl) {
        if (!ds || !ds->Active() || !terminarEdicion(p, StatusPanel))
            return;
        ds->Refresh();
        modo(StatusPanel, QStringLiteral("Actualizar"));
    } else if (tecla == u'S' && soloCtrl) {
        if (!editando) {
            // Typing into fields that show no record saves nothing: the user is told why.
            if (p.ClaveMostrada && !panelLigado(p.Panel, p.DataSource, p.KeyControl)
                && escritoSinLigar(p.Panel, p.KeyControl))
                interaccion().Informar(
                    QStringLiteral("No se grabó lo escrito en los campos: al escribir la clave \"%1\" sin buscarla, "
                                   "los campos dejaron el registro que mostraban y no muestran ninguno. Busque la "
                                   "clave con Enter y escriba de nuevo los valores.")
                        .arg(p.KeyControl ? p.KeyControl->text().trimmed() : QString()));
            return;
        }
        // The record saved is the one whose key the user sees.
        if (!claveDelEditado(p))
            return;
        grabar(p, StatusPanel);
    }
}

bool UntUtilities::claveDelEditado(const Protocolo& p)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds || !p.ClaveMostrada || ds->IndiceCampo(p.KeyField) < 0 || nombraLaActual(*ds, p.KeyField, p.KeyControl))
        return true;
    interaccion().Informar(QStringLiteral("La clave \"%1\" no es la del registro que se está editando (%2). No se "
                                          "grabó: escriba de nuevo esa clave, o cancele la edición.")
                               .arg(p.KeyControl ? p.KeyControl->text().trimmed() : QString(),
                                   valores::ComoTexto(ds->Valor(ds->IndiceCampo(p.KeyField)))));
    return false;
}

void UntUtilities::grabar(const Protocolo& p, QLabel* StatusPanel)
{
    DataSet* ds = p.DataSource->dataSet();
    // The post runs the checks of the fields bound to the record first (a number field refuses
    // a text that is no number): a refused check leaves the edit open and saves nothing.
    try {
        ds->Post();
    } catch (...) {
        // A save refused because another session changed the record ends the edit and
        // shows the stored values: the key controls come back as after a cancel.
        if (!ds->Editing()) {
            modo(StatusPanel, QStringLiteral("Consulta"));
            HabilitarPorTag(p.Panel, TagsClave);
        }
        throw;
    }
    HabilitarPorTag(p.Panel, TagsClave);
    modo(StatusPanel, QStringLiteral("Registro Grabado"));
}

bool UntUtilities::terminarEdicion(const Protocolo& p, QLabel* StatusPanel)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds || !ds->Editing())
        return true;
    // Never a silent save: the user says whether the record on screen keeps its changes, and
    // no record is saved under a key it does not have.
    if (!claveDelEditado(p))
        return false;
    // What the fields and an open cell hold goes through the save's checks first: a text refused
    // is told before anything is asked, and the edit stays open. An edit that changed nothing is
    // dropped without asking.
    ds->EscribirPendientes();
    if (!ds->SinCambios()
        && interaccion().Preguntar(QStringLiteral("¿Desea guardar los cambios de %1?").arg(NombreDelRegistro(p)))) {
        grabar(p, StatusPanel);
        return true;
    }
    ds->Cancel();
    modo(StatusPanel, QStringLiteral("Consulta"));
    HabilitarPorTag(p.Panel, TagsClave);
    return true;
}

QString UntUtilities::NombreDelRegistro(const Protocolo& p) const
{
    const DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds || !ds->Active() || ds->RecNo() < 0)
        return {};
    const int clave = ds->IndiceCampo(p.KeyField);
    if (p.ClaveMostrada && p.KeyControl && clave >= 0
        && p.KeyControl->Origen().campoClave.compare(p.KeyField, Qt::CaseInsensitive) == 0) {
        // The entity and the key, and the name the key's search shows.
        QString nombre = (p.Entity.isEmpty() ? ds->Field(clave).Etiqueta() : p.Entity) + u' '
            + valores::ComoTexto(ds->Valor(clave));
        const QString& campo = p.KeyControl->Origen().campoMostrado;
        const int mostrado = campo.compare(p.KeyField, Qt::CaseInsensitive) == 0 ? -1 : ds->IndiceCampo(campo);
        if (mostrado >= 0 && !valores::ComoTexto(ds->Valor(mostrado)).trimmed().isEmpty())
            nombre += QStringLiteral(" - ") + valores::ComoTexto(ds->Valor(mostrado)).trimmed();
        return nombre;
    }
    // A detail row: its table and its key, as read (a grid's edit may be changing the key).
    const bool editada = ds->State() == EstadoDataSet::Editando;
    QStringList claves;
    for (const QString& c : ds->Clave())
        if (const int i = ds->IndiceCampo(c); i >= 0) {
            const auto k = static_cast<std::size_t>(i);
            const DataSet::Fila& leida = ds->FilaEn(ds->RecNo());
            claves << valores::ComoTexto(editada && k < leida.size() ? leida[k] : ds->Valor(i));
        }
    return (ds->TablaActualizacion() + u' ' + claves.join(QStringLiteral(" - "))).trimmed();
}

bool UntUtilities::editarLaDeLaClave(const Protocolo& p)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->Editing() || !p.ClaveMostrada || ds->IndiceCampo(p.KeyField) < 0)
        return true;
    if (nombraLaActual(*ds, p.KeyField, p.KeyControl)) {
        if (!p.SiempreLigada)
            LigarControles(p.Panel, p.DataSource);
        return true;
    }
    // A key typed without Enter is looked up by Enter first: the record edited is the one shown.
    interaccion().Informar(claveNoBuscada(p));
    return false;
}

void UntUtilities::ClaveEditada(const Protocolo& p, QLabel* StatusPanel)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!p.KeyControl || !ds || !ds->Active() || ds->Editing() || !p.ClaveMostrada || p.SiempreLigada
        || ds->IndiceCampo(p.KeyField) < 0)
        return;
    if ((!ds->IsEmpty() && nombraLaActual(*ds, p.KeyField, p.KeyControl))
        || !panelLigado(p.Panel, p.DataSource, p.KeyControl))
        return;
    // The fields let go of the record shown; the user goes on typing the key.
    const bool foco = p.KeyControl->hasFocus();
    DesligarControles(p.Panel);
    modo(StatusPanel, QString());
    if (foco)
        p.KeyControl->setFocus(Qt::OtherFocusReason);
}

void UntUtilities::RegistroMovido(const Protocolo& p)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!p.KeyControl || p.KeyControl->dataSource() || !ds || !ds->Active() || ds->Editing() || ds->IsEmpty()
        || !p.ClaveMostrada || !panelLigado(p.Panel, p.DataSource, p.KeyControl))
        return;
    if (!nombraLaActual(*ds, p.KeyField, p.KeyControl))
        nombrarLaActual(ds, p.KeyField, p.KeyControl);
}

void UntUtilities::buscarOCrear(QObject* Sender, int& Key, const Protocolo& p, QLabel* StatusPanel)
{
    BusquedaDialogoDatos* KeyControl = p.KeyControl;
    if (!KeyControl || Sender != KeyControl || KeyControl->text().isEmpty())
        return;
    const QString texto = KeyControl->text();
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    // A project of another user is refused (the user has been told): the fields keep showing the
    // current project, and so does the key control.
    if (p.DeOtroUsuario && ProyectoDeOtroUsuario(KeyControl)) {
        nombrarLaActual(ds, p.KeyField, KeyControl);
        return;
    }
    if (!ds || !ds->Active())
        return;
    if (localizar(*ds, p.KeyField, texto)) {
        LigarControles(p.Panel, p.DataSource);
        modo(StatusPanel, QStringLiteral("Consulta"));
        return;
    }
    // The key names no record: the fields of the record shown before are let go, so that
    // nothing typed next lands on that record under the new key.
    if (p.ClaveAutomatica) {
        soltar(p, StatusPanel);
        interaccion().Informar(QStringLiteral("Registro no Encontrado"));
        Key = teclas::Esc;
        return;
    }
    // A key the column cannot hold is refused, naming the field, before anything is asked.
    if (const int campo = ds->IndiceCampo(p.KeyField); campo >= 0) {
        try {
            valores::ParaCampo(ds->Field(campo), texto);
        } catch (...) {
            soltar(p, StatusPanel);
            if (!p.SiempreLigada)
                KeyControl->setText(texto);
            throw;
        }
    }
    if (ConfirmarAccion(QStringLiteral("new") + p.Entity) != 1) {
        soltar(p, StatusPanel);
        if (!p.SiempreLigada)
            KeyControl->setText(texto);
        KeyControl->setFocus();
        return;
    }
    // The fields are bound only to a record that exists: a refused insert binds nothing.
    nuevo(*ds, p, StatusPanel);
    LigarControles(p.Panel, p.DataSource);
    EnfocarPorOrden(p.Panel, p.TabOrderNuevo);
    modo(StatusPanel, QStringLiteral("Nuevo"));
    KeyControl->setText(texto);
    ds->FieldByName(p.KeyField).SetValue(texto);
}

bool UntUtilities::MostrarClave(const QString& clave, const Protocolo& p, QLabel* StatusPanel)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!p.KeyControl || clave.isEmpty() || !ds || !ds->Active() || ds->Editing())
        return false;
    p.KeyControl->setText(clave);
    if (p.DeOtroUsuario && ProyectoDeOtroUsuario(p.KeyControl)) {
        nombrarLaActual(ds, p.KeyField, p.KeyControl);
        return false;
    }
    if (localizar(*ds, p.KeyField, clave)) {
        LigarControles(p.Panel, p.DataSource);
        modo(StatusPanel, QStringLiteral("Consulta"));
        return true;
    }
    // No field may show, or take typing for, another record under this key.
    soltar(p, StatusPanel);
    return false;
}

void UntUtilities::soltar(const Protocolo& p, QLabel* StatusPanel)
{
    // The current project and scenario stay bound: the key control names them again instead.
    if (p.SiempreLigada) {
        nombrarLaActual(p.DataSource ? p.DataSource->dataSet() : nullptr, p.KeyField, p.KeyControl);
        return;
    }
    DesligarControles(p.Panel);
    modo(StatusPanel, QString());
}

void UntUtilities::nuevo(DataSet& ds, const Protocolo& p, QLabel* StatusPanel)
{
    try {
        ds.Insert();
    } catch (...) {
        soltar(p, StatusPanel);
        throw;
    }
}

void UntUtilities::cancelar(int& Key, Protocolo& p, QLabel* StatusPanel)
{
    Key = 0;
    if (!p.FuenteAlCancelar.isEmpty())
        p.DataSource = m_modulo.DS(p.FuenteAlCancelar);
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (ds && ds->Editing()) {
        ds->Cancel();
        modo(StatusPanel, QStringLiteral("Consulta"));
        HabilitarPorTag(p.Panel, TagsClave);
    } else if (!p.SiempreLigada) {
        DesligarControles(p.Panel);
        modo(StatusPanel, QString());
    } else {
        // The current project and scenario stay bound: the rest of the program works on them. A key
        // typed and not looked up gives way to the key of the record still shown.
        nombrarLaActual(ds, p.KeyField, p.KeyControl);
        modo(StatusPanel, QStringLiteral("Este registro debe permancer ACTIVO."));
    }
}

void UntUtilities::borrar(int& Key, const Protocolo& p, QLabel* StatusPanel)
{
    BusquedaDialogoDatos* KeyControl = p.KeyControl;
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!KeyControl || (!KeyControl->dataSource() && Tag(KeyControl) != 99) || !ds || !ds->Active() || ds->IsEmpty())
        return;
    if (ds->Editing()) {
        modo(StatusPanel, QStringLiteral("Consulta"));
        return;
    }
    Key = 0;
    modo(StatusPanel, QStringLiteral("Eliminando"));
    // However the deletion ends (refused by a rule or by the database too), the mode says so.
    struct AlTerminar {
        QLabel* panel;
        ~AlTerminar() { modo(panel, QStringLiteral("Consulta")); }
    } alTerminar{StatusPanel};
    const QString texto = KeyControl->text();
    // The record deleted is the one whose key the user sees and the deletion rule checks:
    // a typed key that is not the current record's is located first, and nothing is
    // deleted when it names no record. A key control that shows another field keeps the
    // current record.
    const bool visible = p.ClaveMostrada && ds->IndiceCampo(p.KeyField) >= 0;
    bool hay = true;
    if (visible && !esLaActual(*ds, p.KeyField, texto))
        hay = localizar(*ds, p.KeyField, texto);
    if (hay && m_modulo.ConfirmarAccion(QStringLiteral("del") + p.Entity, NombreDelRegistro(p)) == 1
        && !m_modulo.ValidarBorrado(p.Entity.toUpper(), texto)) {
        // A delete refused (another session changed or deleted the row) leaves the record, shown
        // as stored; the mode ends all the same.
        ds->Delete();
        EnfocarPorOrden(p.Panel, 0);
        // The fields show the record the deletion left current: the key control names it, so
        // nothing typed next is taken for the deleted record's.
        if (visible && !ds->IsEmpty())
            KeyControl->setText(ds->FieldByName(p.KeyField).AsString());
    }
}

void UntUtilities::insertar(const Protocolo& p, QLabel* StatusPanel)
{
    DataSet* ds = p.DataSource ? p.DataSource->dataSet() : nullptr;
    if (!ds)
        return;
    nuevo(*ds, p, StatusPanel);
    LigarControles(p.Panel, p.DataSource);
    if (p.KeyControl && p.ClaveMostrada)
        p.KeyControl->setText(ds->FieldByName(p.KeyField).AsString());
    modo(StatusPanel, QStringLiteral("Nuevo"));
    HabilitarPorTag(p.Panel, TagsClave);
    EnfocarPorOrden(p.Panel, p.TabOrderNuevo);
}

} // namespace peln
