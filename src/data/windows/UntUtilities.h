#pragma once
// The maintenance-form kit: the record keyboard protocol every maintenance
// window runs from its key and button handlers, the binding, enabling and
// focusing of a panel's controls by tag and tab order, the per-user
// confirmations, the save question on close, and the small shared routines.
//
// Tags (FijarTag): 1 focused when the panel is unbound; 2 and 3 key controls,
// disabled while a record is edited; 99 a look-up dialog combo that keeps its own
// data source when the panel is bound; 100 binding stops at this control.

#include "Numerico.h"

#include <QSet>
#include <QString>
#include <Qt>

class QLabel;
class QObject;
class QWidget;

namespace peln {

class BusquedaDialogoDatos;
class Campo;
class DataSet;
class DataSource;
class Interaccion;
class Navegador;
class TModulo;

// Binds the data-aware controls of the container (and of its nested panels) to the
// data source, in order; a control tagged 100 ends the walk of its container, and a
// look-up dialog combo tagged 99 keeps its own data source. Grids are not bound.
void LigarControles(QWidget* Container, DataSource* DataSource);
// Unbinds them (the advanced navigator stays bound); edits are emptied and the
// control tagged 1 takes the focus.
void DesligarControles(QWidget* Container);
// Enable / disable the direct children whose tag is in the set (0 to 255); edits and
// look-ups take the window colour, respectively the button-face colour.
void HabilitarPorTag(QWidget* Container, const QSet<int>& Tags);
void DeshabilitarPorTag(QWidget* Container, const QSet<int>& Tags);
// Focuses the edit, date picker or push button of the container or a nested panel
// whose tab order is TabOrder; nothing when none has it.
void EnfocarPorOrden(QWidget* Container, int TabOrder);

// Key-press filter of numeric key fields: digits, Backspace, Enter and Esc pass; any
// other character becomes the null character.
void SoloDigitos(QChar& Key);
// Installs SoloDigitos on an edit's typed characters.
void AplicarSoloDigitos(QWidget* control);

// The empty text for a null field, otherwise the field's text.
QString CampoComoTexto(const Campo& Field);

// What a maintenance window hands to the record keyboard protocol (ManejarTeclas): its data
// source, panel, key and entity, and the policy the protocol follows instead of asking names.
struct Protocolo {
    peln::DataSource* DataSource = nullptr;
    QWidget* Panel = nullptr;
    QString KeyField;
    BusquedaDialogoDatos* KeyControl = nullptr;
    // Names the confirmation switches ("New"/"Del" + Entity) and the deletion rule.
    QString Entity;
    bool ClaveAutomatica = false;
    Navegador* Navigator = nullptr;
    int TabOrderNuevo = 0;
    int TabOrderEditar = 0;

    // Never let go (the current project and scenario, which the rest of the program works on):
    // Esc and a refused key name the record shown again instead.
    bool SiempreLigada = false;
    // The key control names the data source's record (a list whose key control shows another
    // field, or a detail grid run with its master's key control, does not).
    bool ClaveMostrada = true;
    // Project keys: a project of another user is refused.
    bool DeOtroUsuario = false;
    // The data source Esc returns to (the scenarios'), when not this one.
    QString FuenteAlCancelar;
};

class UntUtilities {
public:
    explicit UntUtilities(TModulo& modulo);

    // The record keyboard protocol. Key is a key code (teclas::Codigo) and may come
    // back cleared (0) or turned into Esc (27); p.DataSource may come back replaced (by
    // p.FuenteAlCancelar on Esc). Database errors reach the
    // caller as ErrorUsuario.
    void ManejarTeclas(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift, Protocolo& p, QLabel* StatusPanel);

    // "LoadProyecto"/"LoadEscenario": that preference; "new"/"del" + entity: 1 when the
    // user's switch is not 1, otherwise the answer to "Desea insertar/eliminar un registro?".
    int ConfirmarAccion(const QString& Nombre);
    // True (after telling the user whose it is) when the project typed in the key
    // control exists and belongs to another user.
    bool ProyectoDeOtroUsuario(BusquedaDialogoDatos* KeyControl);
    // For each navigator of the container (panels, page controls and their pages) whose
    // data set is being edited, asks whether to save: Yes posts, No cancels. With the window's
    // protocol, the question about its record names it, and while the key control names
    // another record nothing is asked or saved: the user is told and false (the window stays
    // open). A save refused throws, the record left in edit.
    bool PreguntarGuardarAlSalir(QWidget* Container, const Protocolo* p = nullptr);
    // Before the key control's search dialog opens: while the record shown is being edited or
    // created, the user is asked to save or cancel it first, and false.
    bool AntesDeBuscar(const Protocolo& p);
    // A window opened for a key shows that record at once: the key control takes the key, the
    // record is looked up and the panel bound, as Enter would, without the insert question. A key
    // that names no record, or a project of another user, binds nothing to it: the fields are let
    // go, or, for the current project and scenario, the key control names them again. True when
    // the record was found.
    bool MostrarClave(const QString& clave, const Protocolo& p, QLabel* StatusPanel);
    // The user changed the key control's text. The fields are bound only while it names the
    // bound record: a key that names another lets them go at once (the current project and
    // scenario stay bound; their Editar and Guardar refuse another key instead).
    void ClaveEditada(const Protocolo& p, QLabel* StatusPanel);
    // The data set's current record changed: while the fields are bound, a key control that is
    // not bound names the record they show.
    void RegistroMovido(const Protocolo& p);
    // How the questions name the record the protocol's data source holds (the one edited): the
    // entity and the key, with the name the key's search shows when the record has it
    // ("Localidad 11001 - Bogotá"); a row the key control does not name, by its table and key.
    QString NombreDelRegistro(const Protocolo& p) const;
    // True when there is a current scenario; otherwise the user is told and false.
    bool ExisteEscenario();
    // Rows of a table of the program; 0 when the table does not exist.
    int ContarRegistros(const QString& Tabla);

    TModulo& modulo() { return m_modulo; }
    Interaccion& interaccion();

private:
    void buscarOCrear(QObject* Sender, int& Key, const Protocolo& p, QLabel* StatusPanel);
    void cancelar(int& Key, Protocolo& p, QLabel* StatusPanel);
    void borrar(int& Key, const Protocolo& p, QLabel* StatusPanel);
    // Ctrl+S: posts the record edited (the post runs the fields' checks first).
    void grabar(const Protocolo& p, QLabel* StatusPanel);
    // Before the record is saved, moved from or read again: while the key control names another
    // record than the one edited, the user is told and false.
    bool claveDelEditado(const Protocolo& p);
    // Before a move or a re-read of the data set: a pending edit is saved or dropped as the user
    // answers "¿Desea guardar los cambios de …?", asked only when the fields' checks pass and
    // something changed. False when the key control names another record (the user told); a
    // check or a save refused throws, and the edit stays open.
    bool terminarEdicion(const Protocolo& p, QLabel* StatusPanel);
    // Before Editar: the record edited is the one the key control names, and the fields are
    // bound to it; false (the user told) when the key names another record than the current one.
    bool editarLaDeLaClave(const Protocolo& p);
    // Lets go of the record shown for a key that is refused or names no record: unbinds the panel
    // and clears the mode; a window that is always bound keeps its record, and the key control
    // names it again. No field stays bound to a record other than the one whose key is shown.
    void soltar(const Protocolo& p, QLabel* StatusPanel);
    // Starts a new record; when the data set refuses it, the panel is let go first.
    void nuevo(DataSet& ds, const Protocolo& p, QLabel* StatusPanel);
    void insertar(const Protocolo& p, QLabel* StatusPanel);

    TModulo& m_modulo;
};

} // namespace peln
