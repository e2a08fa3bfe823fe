#include "GrillaDatos.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/ModeloDataSet.h"

#include <QHeaderView>
#include <algorithm>

namespace peln {

GrillaDatos::GrillaDatos(QWidget* parent)
    : QTableView(parent)
    , ControlDatos(this)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setResizeContentsPrecision(200);
}

void GrillaDatos::MostrarValor()
{
    // The model reads the data set in place; it is only replaced with the data set.
    DataSet* ds = dataSet();
    if (m_modelo && m_modelo->dataSet() == ds)
        return;
    ModeloDataSet* anterior = m_modelo;
    m_modelo = ds ? new ModeloDataSet(ds, this) : nullptr;
    setModel(m_modelo);
    if (m_modelo) {
        m_modelo->Seguir(selectionModel());
        connect(m_modelo, &ModeloDataSet::errorEdicion, this, [this](const QString& m) {
            if (AlError)
                AlError(m);
        });
        connect(m_modelo, &QAbstractItemModel::modelReset, this, &GrillaDatos::AjustarColumnas);
        AjustarColumnas();
    }
    delete anterior;
}

void GrillaDatos::AjustarColumnas()
{
    if (!model())
        return;
    QHeaderView* h = horizontalHeader();
    // Only the first rows are measured, so a long table costs no more than a short one.
    constexpr int Maximo = 420;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int titulo = h->sectionSizeHint(c);
        const int contenido = std::min(sizeHintForColumn(c), Maximo);
        const int ancho = std::max(titulo, contenido);
        if (columnWidth(c) < ancho)
            setColumnWidth(c, ancho);
    }
}

void GrillaDatos::SetCeldasEditables(bool editables)
{
    m_celdasEditables = editables;
    EstadoCambiado();
}

void GrillaDatos::EstadoCambiado()
{
    // The grid has no field of its own: whether a cell takes typing is the data set's and the
    // source's say (the model refuses the read-only columns).
    const DataSource* fuente = dataSource();
    const DataSet* ds = dataSet();
    const bool editable = fuente
        && (m_celdasEditables
                ? ds && ds->Active() && !ds->SoloLectura() && fuente->Enabled() && (ds->Editing() || fuente->AutoEdit())
                : Editable());
    setEditTriggers(editable
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
}

} // namespace peln
