#include "EditorConexion.h"

#include "data/Conexion.h"
#include "data/Error.h"
#include "data/windows/DialogoArchivo.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace peln {

EditorConexion::EditorConexion(const QString& cadena, QWidget* parent)
    : QDialog(parent)
    , rbSqlite(new QRadioButton(QStringLiteral("Archivo SQLite"), this))
    , rbPostgres(new QRadioButton(QStringLiteral("Servidor PostgreSQL"), this))
    , edArchivo(new QLineEdit(this))
    , edServidor(new QLineEdit(this))
    , edPuerto(new QSpinBox(this))
    , edBase(new QLineEdit(this))
    , edUsuario(new QLineEdit(this))
    , m_panelSqlite(new QWidget(this))
    , m_panelPostgres(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Cadena de Conexión"));
    edPuerto->setRange(1, 65535);
    edPuerto->setValue(5432);

    auto* examinar = new QPushButton(QStringLiteral("Examinar..."), m_panelSqlite);
    auto* capaSqlite = new QHBoxLayout(m_panelSqlite);
    capaSqlite->setContentsMargins(20, 0, 0, 0);
    capaSqlite->addWidget(edArchivo, 1);
    capaSqlite->addWidget(examinar);

    auto* capaPostgres = new QFormLayout(m_panelPostgres);
    capaPostgres->setContentsMargins(20, 0, 0, 0);
    capaPostgres->addRow(QStringLiteral("Servidor"), edServidor);
    capaPostgres->addRow(QStringLiteral("Puerto"), edPuerto);
    capaPostgres->addRow(QStringLiteral("Base de datos"), edBase);
    capaPostgres->addRow(QStringLiteral("Usuario"), edUsuario);

    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));

    auto* capa = new QVBoxLayout(this);
    capa->addWidget(rbSqlite);
    capa->addWidget(m_panelSqlite);
    capa->addWidget(rbPostgres);
    capa->addWidget(m_panelPostgres);
    capa->addWidget(botones);
    resize(480, sizeHint().height());

    CadenaConexion c;
    try {
        c = CadenaConexion::Parse(cadena);
    } catch (const ErrorUsuario&) {
        c.archivo.clear(); // an empty or unreadable string starts as an empty SQLite file
    }
    m_leida = c;
    if (c.motor == Motor::PostgreSQL) {
        rbPostgres->setChecked(true);
        edServidor->setText(c.servidor);
        edPuerto->setValue(c.puerto);
        edBase->setText(c.base);
        edUsuario->setText(c.usuario);
    } else {
        rbSqlite->setChecked(true);
        edArchivo->setText(c.archivo);
    }
    actualizar();

    connect(rbSqlite, &QRadioButton::toggled, this, &EditorConexion::actualizar);
    connect(examinar, &QPushButton::clicked, this, &EditorConexion::elegirArchivo);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void EditorConexion::actualizar()
{
    m_panelSqlite->setEnabled(rbSqlite->isChecked());
    m_panelPostgres->setEnabled(rbPostgres->isChecked());
}

void EditorConexion::elegirArchivo()
{
    // A new name is allowed: the connection creates the file with the schema.
    const QString ruta = ElegirArchivoGuardar(this,
        {QStringLiteral("Base de datos del modelo"), edArchivo->text(),
            {QStringLiteral("Bases SQLite (*.db *.sqlite)"), QStringLiteral("Todos (*)")}, QString(),
            QFileDialog::DontConfirmOverwrite});
    if (!ruta.isEmpty())
        edArchivo->setText(ruta);
}

QString EditorConexion::Cadena() const
{
    CadenaConexion c;
    if (rbPostgres->isChecked()) {
        c.motor = Motor::PostgreSQL;
        if (m_leida.motor == Motor::PostgreSQL) {
            c.esquema = m_leida.esquema;
            c.opciones = m_leida.opciones;
        }
        c.servidor = edServidor->text().trimmed();
        c.puerto = edPuerto->value();
        c.base = edBase->text().trimmed();
        c.usuario = edUsuario->text().trimmed();
    } else {
        c.archivo = edArchivo->text().trimmed();
    }
    return c.SinContrasena();
}

bool EditorConexion::Editar(QString& cadena, QWidget* parent)
{
    EditorConexion editor(cadena, parent);
    if (editor.exec() != QDialog::Accepted)
        return false;
    cadena = editor.Cadena();
    return true;
}

} // namespace peln
