#pragma once
// A grid over the rows of a data source's data set; its current row and the data
// set's current record follow each other, and cells can be edited while the
// data set may be changed.

#include "ControlDatos.h"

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
    // The user types into the cells (double click, F2 or any key) while the data set may be
    // changed: being edited, or its source starts an edit on typing. Off by default: the grid
    // only shows its rows, which are edited through the window's other controls.
    void SetCeldasEditables(bool editables);

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;

private:
    ModeloDataSet* m_modelo = nullptr;
    bool m_celdasEditables = false;
};

} // namespace peln
