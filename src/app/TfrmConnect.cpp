#include "TfrmConnect.h"

#include "EditorConexion.h"
#include "data/Conexion.h"
#include "data/Error.h"
#include "data/Interaccion.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace peln {

const QString TfrmConnect::ClaveUltima = QStringLiteral("Last Path");

namespace {
const QString MensajeRegistro = QStringLiteral("Imposible Escribir en el Registro del Sistema !");
}

void AgregarConexionReciente(QStringList& lista, const QString& cadena)
{
    const qsizetype i = lista.indexOf(cadena);
    if (i > 0)
        lista.removeAt(i);
    if (i != 0)
        lista.prepend(cadena);
    while (lista.size() > MaximoConexionesRecientes)
        lista.removeAt(MaximoConexionesRecientes);
}

QString CadenaSinContrasena(const QString& texto)
{
    try {
        // Made from what the string was read as, never from the text itself: an option the program
        // does not take, or one it does not know (a password written in another shape), is refused by
        // the reading or left out here.
        const CadenaConexion c = CadenaConexion::Parse(texto);
        if (c.motor == Motor::SQLite && !texto.trimmed().startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive))
            return c.archivo;
        return c.SinContrasena();
    } catch (const ErrorUsuario&) {
        // Nothing that does not parse is kept: it may hold a password in any shape.
        return QString();
    }
}

QString CadenaBaseInicial()
{
    return QStringLiteral("sqlite:") + QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/modelo.db");
}

TfrmConnect::TfrmConnect(Conexion& conexion, Interaccion& dialogos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , TxtServer(new QComboBox(this))
    , btnConectar(new QPushButton(QStringLiteral("Conectar"), this))
    , Button1(new QPushButton(QStringLiteral("..."), this))
    , BitBtn1(new QPushButton(QStringLiteral("&Salir"), this))
    , m_con(conexion)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Conexión a la Base de Datos"));
    TxtServer->setEditable(true);
    TxtServer->setMaxVisibleItems(20);
    TxtServer->setInsertPolicy(QComboBox::NoInsert);
    TxtServer->setMinimumWidth(460);
    Button1->setFixedWidth(32);
    Button1->setToolTip(QStringLiteral("Elegir un archivo SQLite o una base PostgreSQL"));
    btnConectar->setDefault(true);

    auto* capa = new QGridLayout(this);
    capa->addWidget(new QLabel(QStringLiteral("Conexión"), this), 0, 0);
    capa->addWidget(TxtServer, 1, 0);
    capa->addWidget(Button1, 1, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnConectar);
    botones->addWidget(BitBtn1);
    capa->addLayout(botones, 2, 0, 1, 2);
    capa->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnConectar, &QPushButton::clicked, this, &TfrmConnect::btnConectarClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmConnect::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(TxtServer, &QComboBox::activated, this, &TfrmConnect::TxtServerClick);

    FormCreate();
}

void TfrmConnect::FormCreate()
{
    QSettings ajustes;
    const QString ultima = ajustes.value(ClaveUltima).toString();
    // With no last connection, the default database in the user's data folder comes first; the
    // sample database that scripts/run.sh builds there is listed, and offered first to a new user.
    const QString ejemplo
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ejemplo.db");
    const bool hayEjemplo = QFileInfo::exists(ejemplo);
    if (hayEjemplo)
        TxtServer->addItem(QStringLiteral("sqlite:") + ejemplo);
    TxtServer->setEditText(!ultima.isEmpty() ? ultima
            : hayEjemplo                     ? QStringLiteral("sqlite:") + ejemplo
                                             : CadenaBaseInicial());
    if (!ajustes.contains(ClaveUltima)) {
        ajustes.setValue(ClaveUltima, QString());
        ajustes.sync();
        if (ajustes.status() != QSettings::NoError)
            m_dialogos.Error(MensajeRegistro);
    }
}

bool TfrmConnect::abrir(const QString& cadena)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_con.Abrir(cadena);
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const ErrorUsuario& e) {
        QApplication::restoreOverrideCursor();
        m_dialogos.Error(e.texto());
        return false;
    }
}

void TfrmConnect::ConectarBase()
{
    m_con.Cerrar();
    const QString texto = TxtServer->currentText().trimmed();
    const QString guardable = CadenaSinContrasena(texto);
    QApplication::processEvents();
    // Only a string that opened is worth offering again.
    if (!abrir(texto))
        return;
    if (!guardable.isEmpty()) {
        QStringList lista;
        for (int i = 0; i < TxtServer->count(); ++i)
            lista << TxtServer->itemText(i);
        AgregarConexionReciente(lista, guardable);
        TxtServer->clear();
        TxtServer->addItems(lista);
        TxtServer->setCurrentIndex(0);
    }
}

void TfrmConnect::TxtServerClick()
{
    if (!TxtServer->currentText().trimmed().isEmpty())
        ConectarBase();
}

void TfrmConnect::Button1Click()
{
    m_con.Cerrar();
    QString cadena = CadenaSinContrasena(TxtServer->currentText().trimmed());
    const bool aceptado = m_editor ? m_editor(cadena) : EditorConexion::Editar(cadena, this);
    if (!aceptado)
        return;
    TxtServer->setEditText(cadena);
    TxtServerClick();
}

void TfrmConnect::btnConectarClick()
{
    m_con.Cerrar();
    const QString texto = TxtServer->currentText().trimmed();
    if (!abrir(texto))
        return; // the dialog stays open and the flag is not set
    TxtServer->setEditText(CadenaSinContrasena(texto));
    m_aceptada = true;
    accept();
}

void TfrmConnect::FormCloseQuery()
{
    if (m_guardado)
        return;
    m_guardado = true;
    const QString guardable = CadenaSinContrasena(TxtServer->currentText().trimmed());
    if (guardable.isEmpty())
        return; // an empty or malformed string replaces nothing
    QSettings ajustes;
    ajustes.setValue(ClaveUltima, guardable);
    ajustes.sync();
    if (ajustes.status() != QSettings::NoError)
        m_dialogos.Error(MensajeRegistro);
}

void TfrmConnect::closeEvent(QCloseEvent* e)
{
    FormCloseQuery();
    QDialog::closeEvent(e);
}

void TfrmConnect::done(int r)
{
    // Whatever closes the dialog writes the last string.
    FormCloseQuery();
    QDialog::done(r);
}

} // namespace peln
