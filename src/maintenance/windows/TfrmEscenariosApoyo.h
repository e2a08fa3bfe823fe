#pragma once
// What the projects and scenarios windows share: the links the application gives
// them (run window, other subsystems' windows, the main status bar), the notes
// editor, the placing of child windows side by side, and the texts of "Habilitar".

#include "data/Error.h"
#include "model/windows/TfrmRun.h"

#include <QAbstractButton>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QDialog;
class QLabel;
class QMdiSubWindow;
class QWidget;

namespace peln {

class BusquedaDialogoDatos;
class DataSet;
class DataSource;

struct EnlacesEscenarios {
    AccesoCorrida corrida; // the window registry and the run window
    // Hook for the windows other engineers build ("TfrmEscenarioModulos", "TfrmAlgoritmos"):
    // opens the window of that class and returns it; null while the program has none.
    std::function<QWidget*(const QString& clase)> AbrirVentana;
    // Writes a panel of the main window's status bar.
    std::function<void(int panel, const QString& texto)> PanelPrincipal;
};

namespace escenarios {

extern const QString kNoDisponible;
extern const QString kDebeGrabarEscenario;
extern const QString kRealmente; // the second question of "Habilitar"

// The MDI frame of a child window; null when it has none.
QMdiSubWindow* Marco(QWidget* ventana);
// `izquierda` goes to the top left corner of the area and `derecha` beside it.
void ColocarALaDerecha(QWidget* derecha, QWidget* izquierda);

// Why a row of a detail list is refused: the list shown is `mostrada` ("Operador 1") and the key
// control shows `escrita`. The user looks the typed one up first (`buscar` says how), or, while a
// row is edited (`editando`), types the shown one again.
QString MaestroDistinto(const QString& mostrada, const QString& escrita, const QString& buscar, bool editando);

// A caption whose mnemonic focuses `companero`.
QLabel* Etiqueta(const QString& texto, QWidget* companero, QWidget* padre);
// The record number label, in large bold grey.
void NumeroGrande(QLabel* numero);
// The key control of a window: the key field of `origen`, digits only, keeping its own
// data source when the panel is bound (tag 99).
void ConfigurarClave(BusquedaDialogoDatos* clave, DataSet* origen, const QString& campo, const QString& mostrado);
// Hands the protocol its arguments; the panel's data fields and the four record buttons
// (Editar, Guardar, Cancelar, Eliminar; null where the window has none) go to it, and a key chosen in the search dialog
// is looked up as Enter does.
void ConectarProtocolo(VentanaMdi& ventana, const Protocolo& p, QAbstractButton* editar, QAbstractButton* guardar,
    QAbstractButton* cancelar, QAbstractButton* eliminar);

// Each button runs its action; an error it raises is shown through `error`.
template <class V>
void ConectarAcciones(V* ventana, std::initializer_list<std::pair<QAbstractButton*, void (V::*)()>> acciones,
    const std::function<void(const QString&)>& error)
{
    for (const auto& [boton, accion] : acciones)
        QObject::connect(boton, &QAbstractButton::clicked, ventana, [ventana, accion = accion, error] {
            try {
                (ventana->*accion)();
            } catch (const ErrorUsuario& e) {
                error(e.texto());
            }
        });
}

// The notes editor of a memo field, read only unless the record is being edited or inserted.
// `alAbrir`, when set, is called with the dialog in place of running it (a test answers it).
void EditarNotas(QWidget* padre, DataSource* fuente, const QString& campo, const QString& titulo,
    const std::function<void(QDialog&)>& alAbrir);

} // namespace escenarios

} // namespace peln
