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

// The current project and scenario are never let go (the rest of the program works on them).
bool quedaLigada(const QString& Entity)
{
    return Entity == u"Proyecto" || Entity == u"Escenario";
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

void UntUtilities::ManejarTeclas(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift, DataSource*& DataSource,
    QWidget* Panel, const QString& KeyField, BusquedaDialogoDatos* KeyControl, const QString& Entity,
    QLabel* StatusPanel, bool ClaveAutomatica, Navegador* Navigator, int TabOrderNuevo, int TabOrderEditar)
{
    const QChar tecla = teclas::Caracter(Key);
    const Qt::KeyboardModifiers estado = teclas::Estado(Shift);
    const bool soloCtrl = estado == Qt::ControlModifier;
    const bool soloAlt = estado == Qt::AltModifier;
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    const bool editando = ds && ds->Editing();

    if (tecla == QChar(teclas::Tab) || tecla == QChar(teclas::Enter)) {
        if (editando) {
            interaccion().Informar(QStringLiteral("Debe guardar primero, antes de realizar esta operación"));
            return;
        }
        buscarOCrear(
            Sender, Key, DataSource, Panel, KeyField, KeyControl, Entity, StatusPanel, ClaveAutomatica, TabOrderNuevo);
    } else if (tecla == QChar(teclas::Esc)) {
        cancelar(Key, DataSource, Panel, KeyField, KeyControl, Entity, StatusPanel);
    } else if (tecla == QChar(teclas::Izquierda) && soloAlt) {
        if (ds && ds->Active())
            ds->Prior();
    } else if (tecla == QChar(teclas::Derecha) && soloAlt) {
        if (ds && ds->Active())
            ds->Next();
    } else if (tecla == QChar(teclas::Suprimir) && soloCtrl) {
        borrar(Key, DataSource, Panel, KeyField, KeyControl, Entity, StatusPanel);
    } else if (tecla == u'E' && soloCtrl) {
        if (!Navigator || !Navigator->dataSource() || !ds)
            return;
        // Into edit first, so a refused edit leaves the key controls enabled; the field is
        // focused before the key control is greyed, so the focus does not pass through
        // another control that would select all its text.
        ds->Edit();
        EnfocarPorOrden(Panel, TabOrderEditar);
        DeshabilitarPorTag(Panel, TagsClave);
        modo(StatusPanel, QStringLiteral("Editando"));
    } else if (tecla == u'I' && soloCtrl) {
        if (!ClaveAutomatica)
            return;
        if (editando) {
            interaccion().Mensaje(QStringLiteral("Debe guardar primero antes de Adicionar otro Registro."));
            return;
        }
        insertar(DataSource, Panel, KeyField, KeyControl, Entity, StatusPanel, TabOrderNuevo);
    } else if (tecla == u'R' && soloCtrl) {
        if (!ds || !ds->Active())
            return;
        ds->Refresh();
        modo(StatusPanel, QStringLiteral("Actualizar"));
    } else if (tecla == u'S' && soloCtrl) {
        if (!editando)
            return;
        try {
            ds->Post();
        } catch (...) {
            // A save refused because another session changed the record ends the edit and
            // shows the stored values: the key controls come back as after a cancel.
            if (!ds->Editing()) {
                modo(StatusPanel, QStringLiteral("Consulta"));
                HabilitarPorTag(Panel, TagsClave);
            }
            throw;
        }
        HabilitarPorTag(Panel, TagsClave);
        modo(StatusPanel, QStringLiteral("Registro Grabado"));
    }
}

void UntUtilities::buscarOCrear(QObject* Sender, int& Key, DataSource* DataSource, QWidget* Panel,
    const QString& KeyField, BusquedaDialogoDatos* KeyControl, const QString& Entity, QLabel* StatusPanel,
    bool ClaveAutomatica, int TabOrderNuevo)
{
    if (!KeyControl || Sender != KeyControl || KeyControl->text().isEmpty())
        return;
    const QString texto = KeyControl->text();
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    // A project of another user is refused (the user has been told): the fields keep showing the
    // current project, and so does the key control.
    if (Entity == u"Proyecto" && ProyectoDeOtroUsuario(KeyControl)) {
        nombrarLaActual(ds, KeyField, KeyControl);
        return;
    }
    if (!ds || !ds->Active())
        return;
    if (localizar(*ds, KeyField, texto)) {
        LigarControles(Panel, DataSource);
        modo(StatusPanel, QStringLiteral("Consulta"));
        return;
    }
    // The key names no record: the fields of the record shown before are let go, so that
    // nothing typed next lands on that record under the new key.
    if (ClaveAutomatica) {
        soltar(ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
        interaccion().Informar(QStringLiteral("Registro no Encontrado"));
        Key = teclas::Esc;
        return;
    }
    // A key the column cannot hold is refused, naming the field, before anything is asked.
    if (const int campo = ds->IndiceCampo(KeyField); campo >= 0) {
        try {
            valores::ParaCampo(ds->Field(campo), texto);
        } catch (...) {
            soltar(ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
            if (!quedaLigada(Entity))
                KeyControl->setText(texto);
            throw;
        }
    }
    if (ConfirmarAccion(QStringLiteral("new") + Entity) != 1) {
        soltar(ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
        if (!quedaLigada(Entity))
            KeyControl->setText(texto);
        KeyControl->setFocus();
        return;
    }
    // The fields are bound only to a record that exists: a refused insert binds nothing.
    nuevo(*ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
    LigarControles(Panel, DataSource);
    EnfocarPorOrden(Panel, TabOrderNuevo);
    modo(StatusPanel, QStringLiteral("Nuevo"));
    KeyControl->setText(texto);
    ds->FieldByName(KeyField).SetValue(texto);
}

bool UntUtilities::MostrarClave(const QString& clave, DataSource* DataSource, QWidget* Panel, const QString& KeyField,
    BusquedaDialogoDatos* KeyControl, const QString& Entity, QLabel* StatusPanel)
{
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (!KeyControl || clave.isEmpty() || !ds || !ds->Active() || ds->Editing())
        return false;
    KeyControl->setText(clave);
    if (Entity == u"Proyecto" && ProyectoDeOtroUsuario(KeyControl)) {
        nombrarLaActual(ds, KeyField, KeyControl);
        return false;
    }
    if (localizar(*ds, KeyField, clave)) {
        LigarControles(Panel, DataSource);
        modo(StatusPanel, QStringLiteral("Consulta"));
        return true;
    }
    // No field may show, or take typing for, another record under this key.
    soltar(ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
    return false;
}

void UntUtilities::soltar(const DataSet* ds, QWidget* Panel, const QString& KeyField, BusquedaDialogoDatos* KeyControl,
    const QString& Entity, QLabel* StatusPanel)
{
    // The current project and scenario stay bound: the key control names them again instead.
    if (quedaLigada(Entity)) {
        nombrarLaActual(ds, KeyField, KeyControl);
        return;
    }
    DesligarControles(Panel);
    modo(StatusPanel, QString());
}

void UntUtilities::nuevo(DataSet& ds, QWidget* Panel, const QString& KeyField, BusquedaDialogoDatos* KeyControl,
    const QString& Entity, QLabel* StatusPanel)
{
    try {
        ds.Insert();
    } catch (...) {
        soltar(&ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
        throw;
    }
}

void UntUtilities::cancelar(int& Key, DataSource*& DataSource, QWidget* Panel, const QString& KeyField,
    BusquedaDialogoDatos* KeyControl, const QString& Entity, QLabel* StatusPanel)
{
    Key = 0;
    if (Entity == u"Escenario")
        DataSource = m_modulo.DS(QStringLiteral("DSEscenarios"));
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (ds && ds->Editing()) {
        ds->Cancel();
        modo(StatusPanel, QStringLiteral("Consulta"));
        HabilitarPorTag(Panel, TagsClave);
    } else if (Entity != u"Proyecto" && Entity != u"Escenario") {
        DesligarControles(Panel);
        modo(StatusPanel, QString());
    } else {
        // The current project and scenario stay bound: the rest of the program works on them. A key
        // typed and not looked up gives way to the key of the record still shown.
        nombrarLaActual(ds, KeyField, KeyControl);
        modo(StatusPanel, QStringLiteral("Este registro debe permancer ACTIVO."));
    }
}

void UntUtilities::borrar(int& Key, DataSource* DataSource, QWidget* Panel, const QString& KeyField,
    BusquedaDialogoDatos* KeyControl, const QString& Entity, QLabel* StatusPanel)
{
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (!KeyControl || (!KeyControl->dataSource() && Tag(KeyControl) != 99) || !ds || !ds->Active() || ds->IsEmpty())
        return;
    if (ds->Editing()) {
        modo(StatusPanel, QStringLiteral("Consulta"));
        return;
    }
    Key = 0;
    modo(StatusPanel, QStringLiteral("Eliminando"));
    const QString texto = KeyControl->text();
    // The record deleted is the one whose key the user sees and the deletion rule checks:
    // a typed key that is not the current record's is located first, and nothing is
    // deleted when it names no record. The two entities whose key control shows another
    // field keep the current record.
    const bool claveVisible = Entity != u"ListaPrecDet" && Entity != u"LocalidadesAdjuntas";
    bool hay = true;
    if (claveVisible && ds->IndiceCampo(KeyField) >= 0 && !esLaActual(*ds, KeyField, texto))
        hay = localizar(*ds, KeyField, texto);
    if (hay && ConfirmarAccion(QStringLiteral("del") + Entity) == 1
        && !m_modulo.ValidarBorrado(Entity.toUpper(), texto)) {
        ds->Delete();
        EnfocarPorOrden(Panel, 0);
        // The fields show the record the deletion left current: the key control names it, so
        // nothing typed next is taken for the deleted record's.
        if (claveVisible && ds->IndiceCampo(KeyField) >= 0 && !ds->IsEmpty())
            KeyControl->setText(ds->FieldByName(KeyField).AsString());
    }
    modo(StatusPanel, QStringLiteral("Consulta"));
}

void UntUtilities::insertar(DataSource* DataSource, QWidget* Panel, const QString& KeyField,
    BusquedaDialogoDatos* KeyControl, const QString& Entity, QLabel* StatusPanel, int TabOrderNuevo)
{
    DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (!ds)
        return;
    nuevo(*ds, Panel, KeyField, KeyControl, Entity, StatusPanel);
    LigarControles(Panel, DataSource);
    if (KeyControl && Entity != u"ListaPrecDet" && Entity != u"LocalidadesAdjuntas")
        KeyControl->setText(ds->FieldByName(KeyField).AsString());
    modo(StatusPanel, QStringLiteral("Nuevo"));
    HabilitarPorTag(Panel, TagsClave);
    EnfocarPorOrden(Panel, TabOrderNuevo);
}

} // namespace peln
