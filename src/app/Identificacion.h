#pragma once
// The logon of a user through the security store: the dialogs that ask for the
// name and password and for a new password, behind an interface that tests
// script, and the steps of one logon.

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

namespace peln {

class Interaccion;
class Seguridad;

struct Credenciales {
    QString usuario;
    QString contrasena;
};

class ProveedorCredenciales {
public:
    virtual ~ProveedorCredenciales() = default;
    // Name and password, or nothing when the user cancels.
    virtual std::optional<Credenciales> PedirCredenciales() = 0;
    // A new password typed twice alike, or nothing when the user cancels.
    virtual std::optional<QString> PedirContrasenaNueva(const QString& usuario) = 0;
};

// The real dialogs.
class CredencialesDialogos : public ProveedorCredenciales {
public:
    explicit CredencialesDialogos(QWidget* dueno = nullptr)
        : m_dueno(dueno)
    {
    }
    std::optional<Credenciales> PedirCredenciales() override;
    std::optional<QString> PedirContrasenaNueva(const QString& usuario) override;

private:
    QWidget* m_dueno;
};

enum class ResultadoSesion { Aceptada, Cancelada, Rechazada };

// One logon: asks, checks, tells a refusal, and runs the forced change of a first
// logon (cancelling it refuses the logon). The store's user changes only when accepted.
// `confirmacion` receives the store's word on a plain accepted logon, for the status bar.
ResultadoSesion IniciarSesion(
    Seguridad& seguridad, ProveedorCredenciales& credenciales, Interaccion& dialogos, QString* confirmacion = nullptr);

// Puts a dialog in the middle of its owner window, or of the screen when the owner is not shown.
void CentrarDialogo(QDialog& d, const QWidget* dueno);

class DialogoIdentificacion : public QDialog {
    Q_OBJECT
public:
    explicit DialogoIdentificacion(QWidget* parent = nullptr);
    QLineEdit* edUsuario;
    QLineEdit* edContrasena;
};

class DialogoContrasenaNueva : public QDialog {
    Q_OBJECT
public:
    explicit DialogoContrasenaNueva(const QString& usuario, QWidget* parent = nullptr);
    QLineEdit* edNueva;
    QLineEdit* edConfirmacion;
    QLabel* lblAviso;
    QLabel* lblRegla = nullptr; // the password rule, stated before the user types

private:
    void aceptar();
};

} // namespace peln
