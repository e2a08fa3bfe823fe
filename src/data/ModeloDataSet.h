#pragma once
// Item-model adapter: a QTableView shows and edits a data set through it. It
// reads the data set's rows in place (no copy); the view's current row and the
// data set's current record follow each other.

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

class QItemSelectionModel;

namespace peln {

// How a grid shows a stored value of the field: numbers with the regional grouping and
// `decimales` decimals (-1: money with the setting's money decimals, or up to the four it
// stores when it has more; a real with the decimals it has, up to six), dates in the
// regional format; empty for null.
QString TextoPantalla(const DefinicionCampo& d, const QVariant& v, int decimales = -1);

class ModeloDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloDataSet(DataSet* ds, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_ds; }
    // Field of the data set shown in a column (only visible fields are shown).
    int CampoDeColumna(int columna) const;
    int ColumnaDeCampo(int campo) const; // -1 when hidden
    // The decimals a Real or Moneda column shows (by field name); by default money shows
    // the setting's money decimals and a real the decimals it has.
    void FijarDecimales(const QString& campo, int decimales);
    // What the grid lets the user type into a field's column (by field name); by default a
    // data field that is not read-only is written in any row.
    enum class Escritura { Siempre, SoloFilaNueva, Nunca };
    void FijarEscritura(const QString& campo, Escritura escritura);
    // Whether the cell takes a value now (the data set's and the column's rules).
    bool Escribible(const QModelIndex& index) const;
    // Moves to the row, puts the data set in edit and sets the field; a refused value
    // throws ErrorUsuario (setData reports it through errorEdicion instead).
    void EscribirCelda(const QModelIndex& index, const QVariant& value);
    // A refused value: reported through errorEdicion, or kept in `*capturado` while one is set
    // (the grid hands a cell over before a save and stops the save with the message).
    void InformarError(const QString& mensaje);
    void CapturarErrores(QString* capturado) { m_capturado = capturado; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, puts the data set in edit and sets the field; an error
    // (a refused edit) is reported through errorEdicion and returns false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The view's current row moves the data set, and the data set's scrolling moves the view.
    void Seguir(QItemSelectionModel* seleccion);

signals:
    void errorEdicion(const QString& mensaje);

private:
    void recalcularColumnas();

    QPointer<DataSet> m_ds;
    QList<int> m_columnas; // visible field per column
    QHash<QString, int> m_decimales; // by field name in lower case
    QHash<QString, Escritura> m_escritura; // by field name in lower case
    QPointer<QItemSelectionModel> m_seleccion;
    bool m_moviendo = false;
    QString* m_capturado = nullptr;
};

} // namespace peln
