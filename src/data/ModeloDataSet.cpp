#include "ModeloDataSet.h"

#include "Error.h"
#include "Regional.h"

#include <QItemSelectionModel>
#include <QLocale>

namespace peln {

QString TextoPantalla(const DefinicionCampo& d, const QVariant& v, int decimalesColumna)
{
    if (v.isNull())
        return {};
    switch (d.tipo) {
    case Tipo::Fecha:
        return TextoFecha(valores::ComoFecha(v));
    case Tipo::FechaHora: {
        const QDateTime m = valores::ComoFechaHora(v);
        // A moment at midnight is a day.
        return m.time() == QTime(0, 0) ? TextoFecha(m.date()) : TextoFechaHora(m);
    }
    case Tipo::Real:
    case Tipo::Moneda: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok)
            return v.toString();
        if (decimalesColumna >= 0)
            return TextoCifra(x, decimalesColumna);
        if (d.tipo == Tipo::Real)
            return TextoCifra(x, -1);
        // Money keeps four decimals: a price of 0,125 is not shown as 0,13.
        int decimales = 4;
        const QString t = QString::number(x, 'f', 4);
        while (decimales > Regional::Actual().decimalesMoneda && t.at(t.size() - 1 - (4 - decimales)) == u'0')
            --decimales;
        return TextoCifra(x, decimales);
    }
    default:
        return valores::ComoTexto(v);
    }
}

ModeloDataSet::ModeloDataSet(DataSet* ds, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ds(ds)
{
    recalcularColumnas();
    if (!ds)
        return;
    connect(ds, &DataSet::antesDeReiniciar, this, [this] { beginResetModel(); });
    connect(ds, &DataSet::reiniciado, this, [this] {
        recalcularColumnas();
        endResetModel();
    });
    // While rows come and go the view shifts its current row by itself: that must not
    // move (and so post) the data set, which is in the middle of the change.
    connect(ds, &DataSet::antesDeInsertarFila, this, [this](int f) {
        m_moviendo = true;
        beginInsertRows({}, f, f);
    });
    connect(ds, &DataSet::filaInsertada, this, [this](int) {
        endInsertRows();
        m_moviendo = false;
    });
    connect(ds, &DataSet::antesDeEliminarFila, this, [this](int f) {
        m_moviendo = true;
        beginRemoveRows({}, f, f);
    });
    connect(ds, &DataSet::filaEliminada, this, [this](int) {
        endRemoveRows();
        m_moviendo = false;
    });
    auto filaEntera = [this](int f) {
        if (f >= 0 && !m_columnas.isEmpty())
            emit dataChanged(index(f, 0), index(f, columnCount() - 1));
    };
    connect(ds, &DataSet::filaCambiada, this, filaEntera);
    // Calculated and look-up columns of the row may change with any field.
    connect(ds, &DataSet::campoCambiado, this, [filaEntera](int f, int) { filaEntera(f); });
    connect(ds, &DataSet::estadoCambiado, this, [this, filaEntera](EstadoDataSet) {
        if (m_ds)
            filaEntera(m_ds->RecNo());
    });
}

void ModeloDataSet::recalcularColumnas()
{
    m_columnas.clear();
    if (!m_ds)
        return;
    for (int i = 0; i < m_ds->FieldCount(); ++i)
        if (m_ds->Field(i).visible)
            m_columnas << i;
}

int ModeloDataSet::CampoDeColumna(int columna) const
{
    return m_columnas.value(columna, -1);
}

void ModeloDataSet::FijarDecimales(const QString& campo, int decimales)
{
    m_decimales.insert(campo.toLower(), decimales);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int ModeloDataSet::ColumnaDeCampo(int campo) const
{
    return m_columnas.indexOf(campo);
}

int ModeloDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->RecordCount();
}

int ModeloDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columnas.size());
}

QVariant ModeloDataSet::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid())
        return {};
    const int campo = CampoDeColumna(index.column());
    if (campo < 0)
        return {};
    const Tipo tipo = m_ds->Field(campo).tipo;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (tipo == Tipo::Logico)
            return role == Qt::EditRole ? QVariant(valores::ComoLogico(m_ds->Valor(index.row(), campo))) : QVariant();
        const QVariant v = m_ds->Valor(index.row(), campo);
        if (v.isNull())
            return role == Qt::EditRole ? QVariant(QString()) : QVariant();
        if (role == Qt::DisplayRole
            && (tipo == Tipo::Fecha || tipo == Tipo::FechaHora || tipo == Tipo::Real || tipo == Tipo::Moneda))
            return TextoPantalla(m_ds->Field(campo), v, m_decimales.value(m_ds->Field(campo).nombre.toLower(), -1));
        if (tipo == Tipo::Fecha)
            return valores::ComoFecha(v); // edited as a date
        if (tipo == Tipo::Real || tipo == Tipo::Moneda)
            return v.toDouble();
        return v;
    }
    case Qt::CheckStateRole:
        if (tipo == Tipo::Logico)
            return valores::ComoLogico(m_ds->Valor(index.row(), campo)) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (tipo == Tipo::Entero || tipo == Tipo::EnteroCorto || tipo == Tipo::Autonumerico || tipo == Tipo::Real
            || tipo == Tipo::Moneda)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ModeloDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const int campo = CampoDeColumna(section);
    return campo < 0 ? QVariant() : QVariant(m_ds->Field(campo).Etiqueta());
}

void ModeloDataSet::FijarEscritura(const QString& campo, Escritura escritura)
{
    m_escritura.insert(campo.toLower(), escritura);
}

bool ModeloDataSet::Escribible(const QModelIndex& index) const
{
    if (!m_ds || !index.isValid())
        return false;
    const int campo = CampoDeColumna(index.column());
    if (campo < 0)
        return false;
    const DefinicionCampo& d = m_ds->Field(campo);
    if (m_ds->SoloLectura() || d.soloLectura || d.clase != ClaseCampo::Datos)
        return false;
    switch (m_escritura.value(d.nombre.toLower(), Escritura::Siempre)) {
    case Escritura::Nunca:
        return false;
    case Escritura::SoloFilaNueva:
        return m_ds->State() == EstadoDataSet::Insertando && index.row() == m_ds->RecNo();
    case Escritura::Siempre:
        break;
    }
    return true;
}

Qt::ItemFlags ModeloDataSet::flags(const QModelIndex& index) const
{
    if (!m_ds || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int campo = CampoDeColumna(index.column());
    if (campo < 0)
        return f;
    if (Escribible(index))
        f |= m_ds->Field(campo).tipo == Tipo::Logico ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

void ModeloDataSet::EscribirCelda(const QModelIndex& index, const QVariant& value)
{
    if (!Escribible(index)) {
        const int campo = CampoDeColumna(index.column());
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no se puede modificar en esta fila.")
                               .arg(m_ds && campo >= 0 ? m_ds->Field(campo).Etiqueta() : QString()));
    }
    if (m_ds->RecNo() != index.row())
        m_ds->SetRecNo(index.row());
    if (!m_ds->Editing())
        m_ds->Edit();
    m_ds->SetValor(CampoDeColumna(index.column()), value);
}

bool ModeloDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_ds || !index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    if (CampoDeColumna(index.column()) < 0)
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    try {
        EscribirCelda(index, v);
    } catch (const ErrorUsuario& e) {
        InformarError(e.texto());
        return false;
    }
    return true;
}

void ModeloDataSet::InformarError(const QString& mensaje)
{
    if (m_capturado) {
        if (m_capturado->isEmpty())
            *m_capturado = mensaje;
        return;
    }
    emit errorEdicion(mensaje);
}

void ModeloDataSet::Seguir(QItemSelectionModel* seleccion)
{
    m_seleccion = seleccion;
    if (!seleccion || !m_ds)
        return;
    connect(seleccion, &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& actual, const QModelIndex& anterior) {
            if (m_moviendo || !m_ds || !actual.isValid() || actual.row() == m_ds->RecNo())
                return;
            try {
                m_ds->SetRecNo(actual.row());
            } catch (const ErrorUsuario& e) {
                // The pending record could not be posted: the view goes back to it.
                emit errorEdicion(e.texto());
                m_moviendo = true;
                m_seleccion->setCurrentIndex(anterior, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                m_moviendo = false;
            }
        });
    connect(m_ds, &DataSet::registroCambiado, this, [this](int fila) {
        if (!m_seleccion || m_moviendo || fila < 0 || fila >= rowCount())
            return;
        const int columna = std::max(0, m_seleccion->currentIndex().column());
        if (m_seleccion->currentIndex().row() == fila)
            return;
        m_moviendo = true;
        m_seleccion->setCurrentIndex(
            index(fila, columna), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_moviendo = false;
    });
}

} // namespace peln
