#include "ModeloColumnas.h"

#include "data/Error.h"
#include "data/Regional.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionProgressBar>
#include <QTableView>
#include <QTextDocumentFragment>

namespace peln {

ModeloColumnas::ModeloColumnas(DataSet* ds, std::vector<ColumnaVista> columnas, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ds(ds)
    , m_columnas(std::move(columnas))
{
    if (!ds)
        return;
    // A read-only view: every change of the rows resets it, which keeps it simple and exact.
    connect(ds, &DataSet::antesDeReiniciar, this, [this] { beginResetModel(); });
    connect(ds, &DataSet::reiniciado, this, [this] { endResetModel(); });
    connect(ds, &DataSet::antesDeInsertarFila, this, [this](int) {
        m_moviendo = true;
        beginResetModel();
    });
    connect(ds, &DataSet::antesDeEliminarFila, this, [this](int) {
        m_moviendo = true;
        beginResetModel();
    });
    for (auto despues : {&DataSet::filaInsertada, &DataSet::filaEliminada})
        connect(ds, despues, this, [this](int) {
            endResetModel();
            m_moviendo = false;
        });
    auto fila = [this](int f) {
        if (f >= 0 && f < rowCount() && columnCount() > 0)
            emit dataChanged(index(f, 0), index(f, columnCount() - 1));
    };
    connect(ds, &DataSet::filaCambiada, this, fila);
    connect(ds, &DataSet::campoCambiado, this, [fila](int f, int) { fila(f); });
}

int ModeloColumnas::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds || !m_ds->Active() ? 0 : m_ds->RecordCount();
}

int ModeloColumnas::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columnas.size());
}

QString ModeloColumnas::claveDeFila(int fila) const
{
    QStringList partes;
    for (const QString& campo : m_vivoClaves) {
        if (m_ds->IndiceCampo(campo) < 0)
            return {};
        partes << m_ds->Valor(fila, campo).toString();
    }
    return partes.join(u'\x1f');
}

QVariant ModeloColumnas::valor(int fila, int columna) const
{
    const ColumnaVista& c = Columna(columna);
    if (m_ds->IndiceCampo(c.campo) < 0)
        return {};
    if (!m_vivos.isEmpty() && c.campo.compare(m_vivoCampo, Qt::CaseInsensitive) == 0) {
        const auto it = m_vivos.constFind(claveDeFila(fila));
        if (it != m_vivos.constEnd())
            return *it;
    }
    // The record being edited shows its buffer.
    return fila == m_ds->RecNo() ? m_ds->Valor(m_ds->IndiceCampo(c.campo)) : m_ds->Valor(fila, c.campo);
}

QVariant ModeloColumnas::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= rowCount())
        return {};
    const ColumnaVista& c = Columna(index.column());
    const QVariant v = valor(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (c.forma) {
        case FormaColumna::Casilla:
            return {};
        case FormaColumna::Fecha:
            return v.isNull() ? QVariant() : QVariant(TextoFecha(valores::ComoFecha(v)));
        case FormaColumna::Porcentaje:
            return v.isNull() ? 0 : v.toInt();
        case FormaColumna::Texto: {
            if (v.isNull())
                return {};
            // Notes are kept as formatted text: a list shows their plain text.
            const QString t = valores::ComoTexto(v);
            return Qt::mightBeRichText(t) ? QTextDocumentFragment::fromHtml(t).toPlainText() : t;
        }
        }
        return {};
    case Qt::CheckStateRole:
        if (c.forma == FormaColumna::Casilla)
            return valores::ComoLogico(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QVariant ModeloColumnas::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return Columna(section).titulo;
}

Qt::ItemFlags ModeloColumnas::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModeloColumnas::ValorVivo(
    const QStringList& camposClave, const QVariantList& clave, const QString& campo, const QVariant& valor)
{
    if (clave.isEmpty() || camposClave != m_vivoClaves || campo.compare(m_vivoCampo, Qt::CaseInsensitive) != 0)
        m_vivos.clear();
    m_vivoClaves = camposClave;
    m_vivoCampo = campo;
    if (!clave.isEmpty()) {
        QStringList partes;
        for (const QVariant& v : clave)
            partes << v.toString();
        m_vivos.insert(partes.join(u'\x1f'), valor);
    }
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ModeloColumnas::Mostrar(QTableView* vista)
{
    vista->setModel(this);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < columnCount(); ++c)
        if (Columna(c).forma == FormaColumna::Porcentaje)
            vista->setItemDelegateForColumn(c, new DelegadoPorcentaje(vista));
    m_seleccion = vista->selectionModel();
    // Every title reads whole: a column narrower than its title is widened.
    QPointer<QTableView> v = vista;
    auto anchos = [v] {
        if (!v || !v->model())
            return;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (v->columnWidth(c) < v->horizontalHeader()->sectionSizeHint(c))
                v->setColumnWidth(c, v->horizontalHeader()->sectionSizeHint(c));
    };
    anchos();
    connect(this, &QAbstractItemModel::modelReset, vista, anchos);
    if (!m_ds)
        return;
    // The record moves the view; a move of the view the record refuses puts the view back.
    auto seguir = [this] {
        if (!m_seleccion || m_moviendo || !m_ds || m_ds->RecNo() < 0 || m_ds->RecNo() >= rowCount())
            return;
        if (m_seleccion->currentIndex().row() == m_ds->RecNo())
            return;
        m_moviendo = true;
        m_seleccion->setCurrentIndex(
            index(m_ds->RecNo(), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_moviendo = false;
    };
    connect(m_ds, &DataSet::registroCambiado, this, seguir);
    connect(this, &QAbstractItemModel::modelReset, this, seguir);
    connect(m_seleccion, &QItemSelectionModel::currentRowChanged, this, [this, seguir](const QModelIndex& actual) {
        if (m_moviendo || !m_ds || !actual.isValid() || actual.row() == m_ds->RecNo())
            return;
        try {
            m_ds->SetRecNo(actual.row());
        } catch (const ErrorUsuario& e) {
            seguir();
            emit errorMovimiento(e.texto());
        }
    });
    seguir();
}

void DelegadoPorcentaje::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionProgressBar barra;
    barra.rect = option.rect.adjusted(1, 1, -1, -1);
    barra.minimum = 0;
    barra.maximum = 100;
    barra.progress = std::clamp(index.data().toInt(), 0, 100);
    barra.text = QString::number(barra.progress) + QStringLiteral("%");
    barra.textVisible = true;
    barra.state = option.state | QStyle::State_Horizontal;
    QStyle* estilo = option.widget ? option.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ProgressBar, &barra, painter, option.widget);
}

} // namespace peln
