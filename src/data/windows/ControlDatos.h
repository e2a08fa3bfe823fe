#pragma once
// What every data-aware widget shares: a data source and a field, the value of
// the current record shown and written back, read-only while the data set may
// not be changed. Plus the two integers the maintenance-form kit reads from any
// control: its tag and its tab order.

#include "data/DataSource.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace peln {

// The kinds of data-aware control; the kit's routines choose by kind.
enum class ClaseControl {
    Edit,
    Fecha,
    Memo,
    TextoEnriquecido,
    Combo,
    Casilla,
    Busqueda, // look-up combo
    BusquedaDialogo, // look-up combo with its search dialog
    Etiqueta,
    Grilla,
    Navegador,
    NavegadorAvanzado,
};

class ControlDatos {
public:
    explicit ControlDatos(QWidget* propio);
    virtual ~ControlDatos();
    ControlDatos(const ControlDatos&) = delete;
    ControlDatos& operator=(const ControlDatos&) = delete;

    virtual ClaseControl Clase() const = 0;
    QWidget* Widget() const { return m_propio; }

    DataSource* dataSource() const { return m_fuente; }
    DataSet* dataSet() const { return m_fuente ? m_fuente->dataSet() : nullptr; }
    void SetDataSource(DataSource* fuente);
    const QString& DataField() const { return m_campo; }
    void SetDataField(const QString& campo);

    // Told when a value typed by the user is refused (read-only field, too long ...).
    std::function<void(const QString&)> AlError;

    // The user changed the control while it was bound to nothing: what it holds reaches no
    // record. Cleared when the control is bound or let go.
    bool EscritoSinFuente() const { return m_escritoSinFuente; }

    // The data-aware control behind a widget, or null.
    static ControlDatos* De(QObject* objeto);

protected:
    // Shows the current record's value (null when unbound, closed or without the field).
    virtual void MostrarValor() = 0;
    // The data set's state changed: read-only and enabled states follow it.
    virtual void EstadoCambiado();

    QVariant Valor() const;
    const DefinicionCampo* Definicion() const; // null when the field is not there
    // Whether the user may change the value now (unbound controls are free).
    bool Editable() const;
    // Whether the bound record takes typing now: bound to an open data set that is not
    // read-only, the source enabled, and the record in edit or the source auto-editing.
    bool RegistroEditable() const;
    // Puts the data set in edit (auto-edit) and writes the value; false when refused.
    bool Escribir(const QVariant& valor);
    bool Escribiendo() const { return m_escribiendo; }
    // The user changed the control while it is bound to nothing.
    void EscritoSinLigar() { m_escritoSinFuente = true; }

private:
    void conectar();
    void refrescar();

    QWidget* m_propio;
    QPointer<DataSource> m_fuente;
    QString m_campo;
    QList<QMetaObject::Connection> m_conexiones;
    bool m_escribiendo = false;
    bool m_escritoSinFuente = false;
};

// Tag and tab order of a control, as the kit reads them (0 when never set).
void FijarTag(QWidget* w, int tag);
int Tag(const QWidget* w);
void FijarOrden(QWidget* w, int orden);
int Orden(const QWidget* w);

} // namespace peln
