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

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;

private:
    ModeloDataSet* m_modelo = nullptr;
};

} // namespace peln
