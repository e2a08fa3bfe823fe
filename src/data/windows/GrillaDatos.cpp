#include "GrillaDatos.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/ModeloDataSet.h"
#include "data/Regional.h"
#include "data/windows/Numerico.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <utility>

namespace peln {

namespace {

const DefinicionCampo* definicionDe(const QModelIndex& index)
{
    const auto* m = qobject_cast<const ModeloDataSet*>(index.model());
    if (!m || !m->dataSet())
        return nullptr;
    const int campo = m->CampoDeColumna(index.column());
    return campo < 0 ? nullptr : &m->dataSet()->Field(campo);
}

bool esNumero(Tipo t)
{
    return t == Tipo::Entero || t == Tipo::EnteroCorto || t == Tipo::Autonumerico || t == Tipo::Real
        || t == Tipo::Moneda;
}

// Number cells are typed as text with the regional setting's decimal separator (never
// through a spin box, which would round to its own decimals): a text that is not a number
// of the column's kind is refused with its reason, never stored as 0.
class DelegadoGrilla : public QStyledItemDelegate {
public:
    explicit DelegadoGrilla(QAbstractItemView* vista)
        : QStyledItemDelegate(vista)
        , m_vista(vista)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opcion, const QModelIndex& index) const override
    {
        const DefinicionCampo* d = definicionDe(index);
        if (!d || !esNumero(d->tipo)) {
            QWidget* w = QStyledItemDelegate::createEditor(parent, opcion, index);
            if (auto* e = qobject_cast<QLineEdit*>(w); e && d && d->tipo == Tipo::Texto && d->tam > 0)
                e->setMaxLength(d->tam);
            return w;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const DefinicionCampo* d = definicionDe(index);
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!d || !esNumero(d->tipo) || !e) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        const QVariant v = index.data(Qt::EditRole);
        QString t;
        if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            t = d->tipo == Tipo::Real || d->tipo == Tipo::Moneda ? TextoParaEditar(v, d)
                                                                 : QString::number(v.toLongLong());
        e->setText(t);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const DefinicionCampo* d = definicionDe(index);
        auto* e = qobject_cast<QLineEdit*>(editor);
        auto* m = qobject_cast<ModeloDataSet*>(model);
        if (!d || !esNumero(d->tipo) || !e || !m) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QString t = e->text().trimmed();
        if (t.isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        // The one reader of typed numbers: a text that is no number, or a fraction in a
        // whole-number column, is refused with its reason and the cell keeps its value.
        QVariant valor;
        try {
            valor = valores::ParaCampo(*d, t);
        } catch (const ErrorUsuario& e) {
            m->InformarError(e.texto());
            return;
        }
        model->setData(index, valor, Qt::EditRole);
    }

    bool editorEvent(QEvent* evento, QAbstractItemModel* model, const QStyleOptionViewItem& opcion,
        const QModelIndex& index) override
    {
        // A flag is ticked only while the grid takes typing.
        if (m_vista->editTriggers() == QAbstractItemView::NoEditTriggers)
            return false;
        return QStyledItemDelegate::editorEvent(evento, model, opcion, index);
    }

private:
    QAbstractItemView* m_vista;
};

} // namespace

GrillaDatos::GrillaDatos(QWidget* parent)
    : QTableView(parent)
    , ControlDatos(this)
{
    setItemDelegate(new DelegadoGrilla(this));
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
        // A save takes the value of the cell still open along (owned by the model, so it
        // goes with it).
        ds->AntesDeGrabar(m_modelo, [this] { escribirCeldaAbierta(); });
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
    const DataSet* ds = dataSet();
    const bool editable = dataSource() && (m_celdasEditables ? RegistroEditable() : Editable());
    setEditTriggers(editable
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
    // A cancelled edit (or a data set closed) drops what the open cell holds.
    if (m_editor && !(ds && ds->Editing()))
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

bool GrillaDatos::empezarEdicion(const QModelIndex& index)
{
    DataSet* ds = dataSet();
    DataSource* fuente = dataSource();
    if (!ds || !fuente)
        return false;
    try {
        // The row the user typed into is the one edited (moving posts the row left).
        if (ds->RecNo() != index.row())
            ds->SetRecNo(index.row());
        if (!ds->Editing() && !fuente->Editar())
            return false;
    } catch (const ErrorUsuario& e) {
        if (AlError)
            AlError(e.texto());
        return false;
    }
    return ds->RecNo() == index.row();
}

bool GrillaDatos::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A grid that takes no typing opens no cell editor, whoever asks.
    if (editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    // The record goes into edit before the cell's editor opens, so that a move or a save
    // while it is open takes its value to this row.
    const bool abrira = m_modelo && index.isValid() && state() != EditingState && (editTriggers() & trigger)
        && (m_modelo->flags(index) & Qt::ItemIsEditable);
    if (abrira && !empezarEdicion(index))
        return false;
    const bool abierto = QTableView::edit(index, trigger, event);
    if (abrira && abierto && state() == EditingState) {
        QWidget* w = QApplication::focusWidget();
        while (w && w->parentWidget() != viewport())
            w = w->parentWidget();
        if (w) {
            m_editor = w;
            m_celda = index;
            m_textoRefusado = QString();
        }
    }
    return abierto;
}

namespace {

QString textoDe(const QWidget* editor)
{
    const auto* e = qobject_cast<const QLineEdit*>(editor);
    return e ? e->text() : QString();
}

} // namespace

void GrillaDatos::commitData(QWidget* editor)
{
    if (editor != m_editor || !m_modelo) {
        QTableView::commitData(editor);
        return;
    }
    // The message of a refusal may take the focus from the cell: that is no new commit.
    if (m_informando)
        return;
    // A text already refused is not told twice (the record never took it).
    if (!m_textoRefusado.isNull() && textoDe(editor) == m_textoRefusado) {
        m_refusada = true;
        return;
    }
    QString error;
    m_modelo->CapturarErrores(&error);
    QTableView::commitData(editor);
    m_modelo->CapturarErrores(nullptr);
    m_refusada = !error.isEmpty();
    if (!m_refusada)
        return;
    m_textoRefusado = textoDe(editor);
    if (AlError) {
        m_informando = true;
        AlError(error);
        m_informando = false;
    }
}

void GrillaDatos::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor && m_informando)
        return;
    const bool refusada = std::exchange(m_refusada, false);
    if (editor == m_editor && refusada
        && (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem
            || hint == QAbstractItemDelegate::SubmitModelCache || !isActiveWindow())) {
        // Tab or Enter on a text the cell refused, or a message about it took the focus: the text
        // stays in its cell, with the cursor on it, to be corrected or dropped with Esc.
        editor->setFocus();
        return;
    }
    if (editor == m_editor) {
        m_editor = nullptr;
        m_celda = QPersistentModelIndex();
        m_textoRefusado = QString();
    }
    QTableView::closeEditor(editor, hint);
}

void GrillaDatos::escribirCeldaAbierta()
{
    QPointer<QWidget> editor = m_editor;
    const QPersistentModelIndex celda = m_celda;
    const DataSet* ds = dataSet();
    if (!editor || !m_modelo)
        return;
    if (!celda.isValid() || !ds || celda.row() != ds->RecNo()) {
        // Never into a row other than the one being saved.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    QString error;
    m_modelo->CapturarErrores(&error);
    itemDelegateForIndex(celda)->setModelData(editor, m_modelo, celda);
    m_modelo->CapturarErrores(nullptr);
    if (!error.isEmpty()) {
        // The text refused stays in its cell, to be corrected or dropped; the save stops.
        m_textoRefusado = textoDe(editor);
        if (editor)
            editor->setFocus();
        throw ErrorUsuario(error);
    }
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace peln
