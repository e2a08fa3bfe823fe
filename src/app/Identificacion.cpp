#include "Identificacion.h"

#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Seguridad.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace peln {

namespace {

QDialogButtonBox* botonesAceptarCancelar(QDialog* dialogo)
{
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialogo);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botones, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    return botones;
}

} // namespace

DialogoIdentificacion::DialogoIdentificacion(QWidget* parent)
    : QDialog(parent)
    , edUsuario(new QLineEdit(this))
    , edContrasena(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Identificación de Usuario"));
    edUsuario->setMaxLength(LargoMaximoUsuario);
    edContrasena->setEchoMode(QLineEdit::Password);
    auto* botones = botonesAceptarCancelar(this);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* capa = new QFormLayout(this);
    capa->addRow(QStringLiteral("Usuario"), edUsuario);
    capa->addRow(QStringLiteral("Contraseña"), edContrasena);
    capa->addRow(botones);
    setMinimumWidth(320);
}

DialogoContrasenaNueva::DialogoContrasenaNueva(const QString& usuario, QWidget* parent)
    : QDialog(parent)
    , edNueva(new QLineEdit(this))
    , edConfirmacion(new QLineEdit(this))
    , lblAviso(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Cambio de Contraseña"));
    edNueva->setEchoMode(QLineEdit::Password);
    edConfirmacion->setEchoMode(QLineEdit::Password);
    lblAviso->setStyleSheet(QStringLiteral("color: #a00000"));
    auto* botones = botonesAceptarCancelar(this);
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoContrasenaNueva::aceptar);
    auto* capa = new QFormLayout(this);
    auto* explicacion = new QLabel(
        QStringLiteral("El usuario %1 debe cambiar su contraseña antes de continuar.").arg(usuario.toHtmlEscaped()),
        this);
    explicacion->setWordWrap(true);
    capa->addRow(explicacion);
    lblRegla = new QLabel(ReglaContrasena(), this);
    lblRegla->setObjectName(QStringLiteral("lblRegla"));
    lblRegla->setWordWrap(true);
    capa->addRow(lblRegla);
    capa->addRow(QStringLiteral("Contraseña nueva"), edNueva);
    capa->addRow(QStringLiteral("Confirmación"), edConfirmacion);
    capa->addRow(lblAviso);
    capa->addRow(botones);
    setMinimumWidth(360);
}

void DialogoContrasenaNueva::aceptar()
{
    if (edNueva->text() != edConfirmacion->text()) {
        lblAviso->setText(QStringLiteral("Las contraseñas no coinciden."));
        return;
    }
    accept();
}

void CentrarDialogo(QDialog& d, const QWidget* dueno)
{
    d.adjustSize();
    QRect area;
    if (dueno && dueno->isVisible())
        area = dueno->window()->frameGeometry();
    else if (const QScreen* pantalla = d.screen() ? d.screen() : QGuiApplication::primaryScreen())
        area = pantalla->availableGeometry();
    if (!area.isValid())
        return;
    QRect r(QPoint(), d.size());
    r.moveCenter(area.center());
    d.move(r.topLeft());
}

std::optional<Credenciales> CredencialesDialogos::PedirCredenciales()
{
    DialogoIdentificacion d(m_dueno);
    CentrarDialogo(d, m_dueno);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return Credenciales{d.edUsuario->text().trimmed(), d.edContrasena->text()};
}

std::optional<QString> CredencialesDialogos::PedirContrasenaNueva(const QString& usuario)
{
    DialogoContrasenaNueva d(usuario, m_dueno);
    // In the place of the logon box, not beside it.
    CentrarDialogo(d, m_dueno);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.edNueva->text();
}

ResultadoSesion IniciarSesion(
    Seguridad& seguridad, ProveedorCredenciales& credenciales, Interaccion& dialogos, QString* confirmacion)
{
    const std::optional<Credenciales> c = credenciales.PedirCredenciales();
    if (!c)
        return ResultadoSesion::Cancelada;
    const Identificacion r = seguridad.Identificar(c->usuario, c->contrasena);
    if (!r.aceptado()) {
        dialogos.Error(r.mensaje);
        return ResultadoSesion::Rechazada;
    }
    if (r.resultado == ResultadoIdentificacion::Identificado) {
        if (confirmacion)
            *confirmacion = r.mensaje;
        return ResultadoSesion::Aceptada;
    }

    dialogos.Informar(r.mensaje);
    for (;;) {
        const std::optional<QString> nueva = credenciales.PedirContrasenaNueva(c->usuario);
        if (!nueva)
            return ResultadoSesion::Rechazada;
        try {
            seguridad.CambiarContrasena(c->usuario, c->contrasena, *nueva);
            return ResultadoSesion::Aceptada;
        } catch (const ErrorUsuario& e) {
            dialogos.Informar(e.texto());
        }
    }
}

} // namespace peln
