#pragma once
// Who takes a key. The focused window's own keys and a text field's standard edit keys
// come first; the main window's shortcuts act only where no child takes the key. Qt
// would otherwise see two shortcuts for one key (the main window's and the child's),
// call it ambiguous and run neither.

class QCoreApplication;
class QWidget;

namespace peln {

// The window's actions (QWidget::addAction, also those added later) run by their keys
// while the focus is inside the window, before any shortcut of the main window. Their
// shortcuts are limited to the window, so two open windows never compete for a key.
void TomarAtajos(QWidget* ventana);

// In a text field, cut, copy, paste, undo, redo, select all and delete belong to the
// field, editable or not (Ctrl+X cuts the selection; it never reaches "Salir").
void ReservarTeclasEdicion(QCoreApplication* aplicacion);

} // namespace peln
