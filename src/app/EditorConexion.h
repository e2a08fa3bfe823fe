#pragma once
// The "..." editor of the connection dialog: an SQLite file, or a PostgreSQL
// host, port, database and user. It never asks for a password.

#include "data/Conexion.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace peln {

class EditorConexion : public QDialog {
    Q_OBJECT
public:
    explicit EditorConexion(const QString& cadena, QWidget* parent = nullptr);

    // The edited string, built from the fields.
    QString Cadena() const;
    // Shows the editor modally; true and the new string when the user accepts.
    static bool Editar(QString& cadena, QWidget* parent);

    QRadioButton* rbSqlite;
    QRadioButton* rbPostgres;
    QLineEdit* edArchivo;
    QLineEdit* edServidor;
    QSpinBox* edPuerto;
    QLineEdit* edBase;
    QLineEdit* edUsuario;

private:
    void elegirArchivo();
    void actualizar();

    QWidget* m_panelSqlite;
    QWidget* m_panelPostgres;
    // The schema and options of the string edited, which have no field: kept for the server's string.
    CadenaConexion m_leida;
};

} // namespace peln
