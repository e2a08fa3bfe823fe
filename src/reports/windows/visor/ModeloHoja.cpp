#include "ModeloHoja.h"

#include "libro/ImpresionHoja.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QStyle>
#include <QTableView>

namespace peln {

void ModeloHoja::Mostrar(Libro* libro, int hoja)
{
    beginResetModel();
    m_libro = libro;
    m_hoja = hoja;
    endResetModel();
}

void ModeloHoja::setZoom(int porcentaje)
{
    m_zoom = std::clamp(porcentaje, 10, 400);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void ModeloHoja::setCompleta(bool completa)
{
    beginResetModel();
    m_completa = completa;
    endResetModel();
}

Hoja* ModeloHoja::hoja() const
{
    return m_libro && m_hoja >= 0 && m_hoja < static_cast<int>(m_libro->hojas.size()) ? &m_libro->hojas[m_hoja]
                                                                                      : nullptr;
}

int ModeloHoja::rowCount(const QModelIndex& padre) const
{
    const Hoja* h = hoja();
    if (padre.isValid() || !h)
        return 0;
    return m_completa ? std::max(FilasCompletas, h->filasUsadas()) : h->filasUsadas();
}

int ModeloHoja::columnCount(const QModelIndex& padre) const
{
    const Hoja* h = hoja();
    if (padre.isValid() || !h)
        return 0;
    return m_completa ? std::max(ColumnasCompletas, h->columnasUsadas()) : h->columnasUsadas();
}

QVariant ModeloHoja::data(const QModelIndex& i, int rol) const
{
    const Hoja* h = hoja();
    if (!h || !i.isValid())
        return {};
    const Celda& c = h->celda(i.row(), i.column());
    const Formato& f = m_libro->formatoDe(c.formato);
    switch (rol) {
    case Qt::DisplayRole:
        return TextoCelda(c, f);
    case Qt::EditRole:
        if (c.tipo == TipoCelda::Numero && !f.esFecha()) {
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            return l.toString(c.numero, 'g', 15);
        }
        return TextoCelda(c, f);
    case Qt::FontRole:
        return FuenteCelda(f, (f.tamFuente > 0 ? f.tamFuente : 10) * m_zoom / 100.0);
    case RolCifra:
        return EsCifra(c);
    case Qt::TextAlignmentRole:
        switch (f.alineacion) {
        case Alineacion::Izquierda:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Alineacion::Centro:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case Alineacion::Derecha:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Alineacion::General:
            return int((c.tipo == TipoCelda::Texto || c.vacia() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
        return {};
    case Qt::BackgroundRole:
        return f.relleno ? QVariant(QColor::fromRgb(f.relleno)) : QVariant();
    case Qt::ForegroundRole:
        return f.colorFuente ? QVariant(QColor::fromRgb(f.colorFuente)) : QVariant();
    default:
        return {};
    }
}

bool ModeloHoja::setData(const QModelIndex& i, const QVariant& valor, int rol)
{
    Hoja* h = hoja();
    if (!h || !i.isValid() || rol != Qt::EditRole)
        return false;
    const Celda anterior = h->celda(i.row(), i.column());
    const QString t = valor.toString();
    Celda nueva;
    nueva.formato = anterior.formato;
    QLocale l;
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double numero = l.toDouble(t.trimmed(), &ok);
    if (t.isEmpty()) {
        nueva.tipo = TipoCelda::Vacia;
    } else if (ok) {
        nueva.tipo = anterior.tipo == TipoCelda::Fecha ? TipoCelda::Fecha : TipoCelda::Numero;
        nueva.numero = numero;
    } else if (anterior.tipo == TipoCelda::Logico
        && (t == QStringLiteral("VERDADERO") || t == QStringLiteral("FALSO"))) {
        nueva = Celda::DeLogico(t == QStringLiteral("VERDADERO"), anterior.formato);
    } else if (anterior.tipo == TipoCelda::Fecha && TextoCelda(anterior, m_libro->formatoDe(anterior.formato)) == t) {
        nueva = anterior;
    } else {
        nueva = Celda::DeTexto(t, anterior.formato);
    }
    const int filas = rowCount(), columnas = columnCount();
    h->poner(i.row(), i.column(), std::move(nueva));
    if (rowCount() != filas || columnCount() != columnas) {
        beginResetModel();
        endResetModel();
    } else {
        emit dataChanged(i, i);
    }
    return true;
}

Qt::ItemFlags ModeloHoja::flags(const QModelIndex& i) const
{
    return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
}

QVariant ModeloHoja::headerData(int seccion, Qt::Orientation o, int rol) const
{
    if (rol != Qt::DisplayRole)
        return QAbstractTableModel::headerData(seccion, o, rol);
    return o == Qt::Horizontal ? QVariant(LetrasColumna(seccion)) : QVariant(seccion + 1);
}

void DelegadoHoja::initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& i) const
{
    QStyledItemDelegate::initStyleOption(opcion, i);
    if (!i.data(ModeloHoja::RolCifra).toBool())
        return;
    // The style's own margin each side of the text, as it draws it.
    const QStyle* estilo = opcion->widget ? opcion->widget->style() : QApplication::style();
    const int margen = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opcion->widget) + 1;
    opcion->text = TextoQueCabe(opcion->text, QFontMetricsF(opcion->font), opcion->rect.width() - 2 * margen);
}

QString DelegadoHoja::TextoMostrado(const QTableView& vista, const QModelIndex& i) const
{
    QStyleOptionViewItem opcion;
    opcion.initFrom(&vista);
    opcion.widget = &vista;
    opcion.rect = vista.visualRect(i);
    initStyleOption(&opcion, i);
    return opcion.text;
}

} // namespace peln
