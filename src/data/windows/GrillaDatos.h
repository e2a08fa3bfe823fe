#pragma once
// A grid over the rows of a data source's data set; its current row and the data
// set's current record follow each other, and cells can be edited while the
// data set may be changed.

#include "ControlDatos.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

namespace peln {

class ModeloDataSet;

class GrillaDatos : public QTableView, public ControlDatos {
    Q_OBJECT
public:
    explicit GrillaDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Grilla; }
    ModeloDataSet* Modelo() const { return m_modelo; }
    // Widens the columns narrower than their title or their figures (never past a
    // limit, never narrowing a column the window made wider).
    void AjustarColumnas();
    // The user types into the cells (double click, F2 or any key) and ticks the flags while
    // the data set may be changed: being edited, or its source starts an edit on typing.
    // Off by default: the grid only shows its rows, which are edited through the window's
    // other controls. The columns the model refuses stay read-only.
    void SetCeldasEditables(bool editables);
    bool CeldasEditables() const { return m_celdasEditables; }

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Moves the data set to the cell's row and starts its edit (auto-edit); false when refused.
    bool empezarEdicion(const QModelIndex& index);
    // Before a save: the value of the cell still open is written into the record being saved,
    // never into another row; a refused value stops the save with its message and stays in its cell.
    void escribirCeldaAbierta();

    ModeloDataSet* m_modelo = nullptr;
    bool m_celdasEditables = false;
    QPointer<QWidget> m_editor; // the cell editor open, if any
    QPersistentModelIndex m_celda; // and its cell
    bool m_refusada = false; // the open cell's text was just refused: Tab or Enter keeps it open
    QString m_textoRefusado; // the open cell's text the user was told is refused
    bool m_informando = false; // a refusal is being told (a message box may take the focus)
};

} // namespace peln
