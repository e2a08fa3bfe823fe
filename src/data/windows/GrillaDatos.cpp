#include "GrillaDatos.h"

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

void GrillaDatos::EstadoCambiado()
{
    const bool editable = dataSource() && Editable();
    setEditTriggers(editable
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
}

} // namespace peln
