#pragma once
// The one base class of the child windows in the main window's MDI area: caption,
// help topic (F1 and the help button), registry entry (one live window per class),
// the save question when it closes, a status bar whose first panel shows the record
// mode, the errors of its data controls shown to the user, and, for maintenance
// windows, the record keyboard protocol wired to the controls that forward keys.

#include "RegistroVentanas.h"
#include "UntUtilities.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QStatusBar;
class QVBoxLayout;

namespace peln {

class BusquedaDialogoDatos;
class DataSource;
class FiltroCtrlTab;
class Navegador;

class VentanaMdi : public QWidget {
    Q_OBJECT
public:
    // How the registry treats closing a window of the class; a class that only
    // minimises declares its own `static constexpr CierreVentana Cierre`.
    static constexpr CierreVentana Cierre = CierreVentana::Liberar;

    VentanaMdi(UntUtilities& kit, const QString& titulo, const QString& temaAyuda, QWidget* parent = nullptr);

    // The one live window of class T in the registry, created by `fabrica` on first use.
    template <class T> static T* Abrir(RegistroVentanas& registro, const std::function<T*()>& fabrica)
    {
        return registro.Abrir<T>(fabrica, T::Cierre);
    }

    UntUtilities& Kit() const { return m_kit; }
    QString TemaAyuda() const;
    void MostrarAyuda();

    // Where the window lays out its own panels, above the status bar.
    QVBoxLayout* Contenido() const { return m_contenido; }
    QStatusBar* BarraEstado() const { return m_barra; }
    QLabel* PanelEstado() const { return m_panelEstado; }

    // ---- record keyboard protocol
    void ConfigurarProtocolo(const Protocolo& p);
    const Protocolo& protocolo() const { return m_protocolo; }
    // The control's keys go to the protocol first (the key control and the data fields).
    void ReenviarTeclas(QWidget* control);
    // A window whose rows are typed in a grid: the grid's keys, and those of a cell being typed,
    // run the protocol over its data source (Alt+arrows and Ctrl+R ask about the row edited, named
    // by its table and key; Ctrl+E edits through the navigator; Ctrl+S saves).
    void ProtocoloDeGrilla(QWidget* grilla, DataSource* fuente, Navegador* navegador, const QString& entidad);
    // A button that simulates a key: Ctrl+I insert, Ctrl+E edit, Ctrl+S save,
    // Ctrl+Delete delete, Esc cancel.
    void ConectarBoton(QAbstractButton* boton, int codigo, Qt::KeyboardModifiers estado);
    // Opens the window on a key: the record is shown with its fields bound at once (when the window
    // is not shown yet, as it is shown). A key naming no record leaves the fields unbound.
    void AbrirEnClave(const QString& clave);
    // Opens the window on the key its key control holds when it is first shown (a key control
    // bound to the current record shows that record's key): as AbrirEnClave with that key.
    void AbrirEnLaClaveMostrada();
    // Runs the protocol for a key as if `emisor` had received it; errors are shown.
    // Returns the key as the protocol leaves it.
    int Tecla(QObject* emisor, int codigo, Qt::KeyboardModifiers estado);

    bool eventFilter(QObject* objeto, QEvent* evento) override;

    // Closes the window through its MDI sub-window, so no empty frame stays behind;
    // outside an MDI area it closes the window itself. The in-window "Cerrar" buttons
    // call it; a plain close() of the window ends the same way.
    void Cerrar();

protected:
    // The window's sub-window has become the active one of the MDI area (Qt sends no
    // window activation inside an MDI area). Windows that show the current scenario
    // re-read it here.
    virtual void Activada() { }
    bool event(QEvent* e) override;
    // Asks to save pending edits; a save that fails keeps the window open.
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Shows an error the way the program's default handler does.
    void MostrarError(const QString& texto);
    // Gives `control` the focus once the window is on screen, unless another window has come to
    // the front meanwhile (the focus would bring this one back over it).
    void EnfocarAlMostrar(QWidget* control);

private:
    UntUtilities& m_kit;
    QVBoxLayout* m_contenido;
    QStatusBar* m_barra;
    QLabel* m_panelEstado;
    void seguirMarco();

    Protocolo m_protocolo;
    QList<QMetaObject::Connection> m_conexionesProtocolo;
    QString m_clavePendiente; // the key the window opens on, until it is shown
    bool m_enLaClaveMostrada = false; // opens on its key control's key when first shown
    void mostrarClave(const QString& clave);
    FiltroCtrlTab* m_filtroCtrlTab;
    QPointer<QWidget> m_marco; // the MDI sub-window followed
    bool m_cierreDelMarco = false; // the close comes through the sub-window
};

} // namespace peln
