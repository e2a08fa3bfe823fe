#pragma once
// One sheet of the viewer's workbook as a table model: shows cells through
// their formats, takes edits straight into the workbook (so they survive tab
// changes), and scales fonts with the zoom. Its delegate shows a figure too wide
// for its cell as the fill mark, never some of its digits.

#include "libro/Libro.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class QTableView;

namespace peln {

class ModeloHoja : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FilasCompletas = 65535;
    static constexpr int ColumnasCompletas = 255;
    // True for a number or a date.
    static constexpr int RolCifra = Qt::UserRole + 1;

    explicit ModeloHoja(QObject* padre = nullptr)
        : QAbstractTableModel(padre)
    {
    }

    // The sheet shown; null shows nothing. The workbook must outlive the model's use of it.
    void Mostrar(Libro* libro, int hoja);
    void setZoom(int porcentaje);
    int zoom() const { return m_zoom; }
    // Full worksheet: 65535 rows by 255 columns instead of the used range.
    void setCompleta(bool completa);
    bool completa() const { return m_completa; }
    Hoja* hoja() const;

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& i, int rol) const override;
    bool setData(const QModelIndex& i, const QVariant& valor, int rol) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;

private:
    Libro* m_libro = nullptr;
    int m_hoja = -1;
    int m_zoom = 100;
    bool m_completa = false;
};

class DelegadoHoja : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text cell i shows in `vista` at its present size.
    QString TextoMostrado(const QTableView& vista, const QModelIndex& i) const;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& i) const override;
};

} // namespace peln
