#pragma once
// Look-up controls: a field whose value is the key of a row of another data set
// (the look-up data set). The combo lists that data set's rows; the dialog
// combo is a text box with a button that opens a search dialog over them, and is
// the control in which the maintenance windows type or pick a record's key.

#include "ControlDatos.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <utility>

class QTableView;

namespace peln {

class ModeloDataSet;

// What a look-up control searches: the data set, its key field and the field it shows.
struct OrigenBusqueda {
    QPointer<DataSet> dataSet;
    QString campoClave;
    QString campoMostrado; // the key itself when empty
    // The search dialog: its caption ("Buscar" when empty) and its columns, each a field
    // and its caption (the field's own caption when empty); every field when none is listed.
    QString tituloDialogo;
    QList<std::pair<QString, QString>> columnasDialogo;
};

class BusquedaDatos : public QComboBox, public ControlDatos {
    Q_OBJECT
public:
    explicit BusquedaDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Busqueda; }

    void SetOrigen(DataSet* ds, const QString& campoClave, const QString& campoMostrado = QString());
    const OrigenBusqueda& Origen() const { return m_origen; }
    // The fields the open list shows side by side, in this order (it takes the shown one
    // when missing); the closed box still shows the shown field.
    void SetColumnasLista(const QStringList& campos);
    // Rereads the rows of the look-up data set into the list.
    void LlenarLista();

protected:
    void MostrarValor() override;

private:
    OrigenBusqueda m_origen;
    QStringList m_columnasLista;
    QList<QMetaObject::Connection> m_conexionesOrigen;
};

// The search dialog: the look-up rows in a grid, a box that moves to the first row
// whose chosen column begins with the typed text (without regard to case).
class DialogoBusqueda : public QDialog {
    Q_OBJECT
public:
    DialogoBusqueda(const OrigenBusqueda& origen, const QString& textoInicial, QWidget* parent = nullptr);
    ~DialogoBusqueda() override;

    QLineEdit* CampoBusqueda() const { return m_busqueda; }
    QTableView* Grilla() const { return m_grilla; }
    // Value of the key field in the row chosen; null when none is.
    QVariant Elegido() const;

private:
    void buscar(const QString& texto);

    OrigenBusqueda m_origen;
    QLineEdit* m_busqueda;
    QTableView* m_grilla;
    ModeloDataSet* m_modelo;
};

// The key control of a maintenance window. Bound to the key field, it shows the key of the
// record shown; what is typed reaches the record only while that record is being created: a
// record's key is never rewritten by an edit (typing, pasting or the search dialog).
class BusquedaDialogoDatos : public QLineEdit, public ControlDatos {
    Q_OBJECT
public:
    explicit BusquedaDialogoDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::BusquedaDialogo; }

    void SetOrigen(DataSet* ds, const QString& campoClave, const QString& campoMostrado = QString());
    const OrigenBusqueda& Origen() const { return m_origen; }
    // The search dialog's caption and columns (field, caption).
    void SetDialogo(const QString& titulo, const QList<std::pair<QString, QString>>& columnas);

    // Opens the search dialog (the button, or Alt+Down); on OK the chosen key becomes the
    // text, to be looked up: the dialog names a record to go to and never writes a key into one.
    void AbrirDialogo();
    // When set, called with the dialog in place of running it (a test answers it).
    std::function<void(DialogoBusqueda&)> AlAbrirDialogo;
    // When set, asked before the dialog opens; false keeps it closed (the window has told why).
    std::function<bool()> AntesDeAbrir;

signals:
    void elegido(const QVariant& clave);

protected:
    void MostrarValor() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    OrigenBusqueda m_origen;
};

} // namespace peln
