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
// `decimales` decimals (-1: money with the setting's money decimals, a real with the
// decimals it has, up to six), dates in the regional format; empty for null.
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
    QPointer<QItemSelectionModel> m_seleccion;
    bool m_moviendo = false;
};

} // namespace peln
