#pragma once
// A read-only view of chosen fields of a data set, each with the caption this view
// gives it (the field definitions are shared by every window over the data set).
// The view's current row and the data set's current record follow each other. A
// column may show a percentage bar, and one row's value may be shown live while
// the stored row is not yet refreshed (the progress of a run).

#include "data/DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <vector>

class QItemSelectionModel;
class QTableView;

namespace peln {

enum class FormaColumna {
    Texto,
    Casilla, // a Boolean as a check mark
    Fecha, // with the column's date picture
    Porcentaje, // 0 to 100 as a bar
};

struct ColumnaVista {
    QString campo;
    QString titulo;
    FormaColumna forma = FormaColumna::Texto;
    QString formatoFecha = {}; // QDate::toString picture
};

class ModeloColumnas : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloColumnas(DataSet* ds, std::vector<ColumnaVista> columnas, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_ds; }
    const ColumnaVista& Columna(int c) const { return m_columnas.at(static_cast<std::size_t>(c)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows `valor` in place of the stored value of `campo` in the rows whose key fields
    // hold `clave`; each key keeps its own value (a run of several scenarios shows where
    // each one got to) until an empty key ends them all.
    void ValorVivo(
        const QStringList& camposClave, const QVariantList& clave, const QString& campo, const QVariant& valor);

    // Puts the model in the view, with the bar painter, and ties the view's current row to the record.
    void Mostrar(QTableView* vista);

signals:
    // Moving to another record was refused (a pending edit that cannot be posted).
    void errorMovimiento(const QString& mensaje);

private:
    QString claveDeFila(int fila) const; // empty when the row has not every key field
    QVariant valor(int fila, int columna) const;

    QPointer<DataSet> m_ds;
    std::vector<ColumnaVista> m_columnas;
    QPointer<QItemSelectionModel> m_seleccion;
    bool m_moviendo = false;
    QStringList m_vivoClaves;
    QString m_vivoCampo;
    QHash<QString, QVariant> m_vivos; // by the key's values joined
};

// Paints a 0-100 value as a progress bar with its percentage.
class DelegadoPorcentaje : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace peln
