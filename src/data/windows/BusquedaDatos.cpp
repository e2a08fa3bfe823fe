#include "BusquedaDatos.h"

#include "data/ModeloDataSet.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace peln {

namespace {
// The captions the search dialog gives some columns, over the data set's own.
class TitulosColumnas : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QHash<int, QString> titulos;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override
    {
        if (o == Qt::Horizontal && rol == Qt::DisplayRole && titulos.contains(seccion))
            return titulos.value(seccion);
        return QIdentityProxyModel::headerData(seccion, o, rol);
    }
};
} // namespace

namespace {

QString mostrado(const OrigenBusqueda& o)
{
    return o.campoMostrado.isEmpty() ? o.campoClave : o.campoMostrado;
}

bool origenUtil(const OrigenBusqueda& o)
{
    return o.dataSet && o.dataSet->Active() && o.dataSet->IndiceCampo(o.campoClave) >= 0
        && o.dataSet->IndiceCampo(mostrado(o)) >= 0;
}

} // namespace

// ---- look-up combo

BusquedaDatos::BusquedaDatos(QWidget* parent)
    : QComboBox(parent)
    , ControlDatos(this)
{
    // A choice the data set refuses is undone.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (dataSource() && !Escribir(itemData(i)))
            MostrarValor();
    });
}

void BusquedaDatos::SetOrigen(DataSet* ds, const QString& campoClave, const QString& campoMostrado)
{
    for (const auto& c : m_conexionesOrigen)
        disconnect(c);
    m_conexionesOrigen.clear();
    m_origen = {ds, campoClave, campoMostrado};
    if (ds) {
        m_conexionesOrigen << connect(ds, &DataSet::reiniciado, this, &BusquedaDatos::LlenarLista);
        m_conexionesOrigen << connect(ds, &DataSet::filaCambiada, this, &BusquedaDatos::LlenarLista);
        m_conexionesOrigen << connect(ds, &DataSet::filaEliminada, this, &BusquedaDatos::LlenarLista);
    }
    LlenarLista();
}

void BusquedaDatos::SetColumnasLista(const QStringList& campos)
{
    m_columnasLista = campos;
    auto* vista = new QTableView(this);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setShowGrid(false);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->hide();
    setView(vista);
    LlenarLista();
}

namespace {

// A value of the list as a grid shows it: dates and figures in the regional setting.
QString textoLista(const DataSet& ds, int fila, const QString& campo)
{
    const QVariant v = ds.Valor(fila, campo);
    const int i = ds.IndiceCampo(campo);
    return i < 0 ? valores::ComoTexto(v) : TextoPantalla(ds.Field(i), v);
}

} // namespace

void BusquedaDatos::LlenarLista()
{
    clear();
    if (origenUtil(m_origen)) {
        const DataSet& ds = *m_origen.dataSet;
        if (m_columnasLista.isEmpty()) {
            for (int f = 0; f < ds.RecordCount(); ++f)
                addItem(textoLista(ds, f, mostrado(m_origen)), ds.Valor(f, m_origen.campoClave));
        } else {
            // One column per listed field; the shown field's column carries the key.
            auto* modelo = qobject_cast<QStandardItemModel*>(model());
            const int visible = std::max<qsizetype>(0, m_columnasLista.indexOf(mostrado(m_origen)));
            modelo->setColumnCount(int(m_columnasLista.size()));
            setModelColumn(visible);
            for (int f = 0; f < ds.RecordCount(); ++f) {
                QList<QStandardItem*> fila;
                for (const QString& c : m_columnasLista)
                    fila << new QStandardItem(textoLista(ds, f, c));
                fila[visible]->setText(textoLista(ds, f, mostrado(m_origen)));
                fila[visible]->setData(ds.Valor(f, m_origen.campoClave), Qt::UserRole);
                modelo->appendRow(fila);
            }
            if (auto* vista = qobject_cast<QTableView*>(view()))
                vista->resizeColumnsToContents();
        }
    }
    MostrarValor();
}

void BusquedaDatos::MostrarValor()
{
    const QVariant v = Valor();
    int elegido = -1;
    for (int i = 0; i < count() && !v.isNull() && elegido < 0; ++i)
        if (valores::ComoTexto(itemData(i)).compare(valores::ComoTexto(v), Qt::CaseInsensitive) == 0)
            elegido = i;
    setCurrentIndex(elegido);
}

// ---- search dialog

DialogoBusqueda::DialogoBusqueda(const OrigenBusqueda& origen, const QString& textoInicial, QWidget* parent)
    : QDialog(parent)
    , m_origen(origen)
    , m_busqueda(new QLineEdit(this))
    , m_grilla(new QTableView(this))
    , m_modelo(new ModeloDataSet(origen.dataSet, this))
{
    setWindowTitle(origen.tituloDialogo.isEmpty() ? QStringLiteral("Buscar") : origen.tituloDialogo);
    auto* titulos = new TitulosColumnas(this);
    titulos->setSourceModel(m_modelo);
    m_grilla->setModel(titulos);
    if (!origen.columnasDialogo.isEmpty() && origen.dataSet) {
        // Only the listed columns, in their order, under their captions.
        QHeaderView* cabecera = m_grilla->horizontalHeader();
        for (int c = 0; c < m_modelo->columnCount(); ++c)
            m_grilla->setColumnHidden(c, true);
        int destino = 0;
        for (const auto& [campo, titulo] : origen.columnasDialogo)
            for (int c = 0; c < m_modelo->columnCount(); ++c) {
                const int i = m_modelo->CampoDeColumna(c);
                if (i < 0 || origen.dataSet->Field(i).nombre.compare(campo, Qt::CaseInsensitive) != 0)
                    continue;
                m_grilla->setColumnHidden(c, false);
                cabecera->moveSection(cabecera->visualIndex(c), destino++);
                if (!titulo.isEmpty())
                    titulos->titulos.insert(c, titulo);
            }
    }
    m_grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grilla->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grilla->verticalHeader()->hide();
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(m_busqueda);
    capa->addWidget(m_grilla);
    capa->addWidget(botones);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_grilla, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(m_busqueda, &QLineEdit::textEdited, this, &DialogoBusqueda::buscar);
    m_busqueda->setText(textoInicial);
    buscar(textoInicial);
}

DialogoBusqueda::~DialogoBusqueda() = default;

void DialogoBusqueda::buscar(const QString& texto)
{
    if (!origenUtil(m_origen) || texto.isEmpty())
        return;
    const int f = m_origen.dataSet->Buscar(
        {mostrado(m_origen)}, {texto}, OpcionLocate::SinMayusculas | OpcionLocate::ClaveParcial);
    if (f >= 0)
        m_grilla->selectRow(f);
}

QVariant DialogoBusqueda::Elegido() const
{
    const QModelIndex i = m_grilla->currentIndex();
    if (!i.isValid() || !origenUtil(m_origen))
        return {};
    return m_origen.dataSet->Valor(i.row(), m_origen.campoClave);
}

// ---- look-up combo with its search dialog

BusquedaDialogoDatos::BusquedaDialogoDatos(QWidget* parent)
    : QLineEdit(parent)
    , ControlDatos(this)
{
    QAction* abrir = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    abrir->setToolTip(QStringLiteral("Buscar"));
    connect(abrir, &QAction::triggered, this, &BusquedaDialogoDatos::AbrirDialogo);
    // Typing searches; only a record being created takes the typed key as its value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (dataSet() && dataSet()->State() == EstadoDataSet::Insertando)
            Escribir(t);
    });
}

void BusquedaDialogoDatos::SetOrigen(DataSet* ds, const QString& campoClave, const QString& campoMostrado)
{
    m_origen.dataSet = ds;
    m_origen.campoClave = campoClave;
    m_origen.campoMostrado = campoMostrado;
}

void BusquedaDialogoDatos::SetDialogo(const QString& titulo, const QList<std::pair<QString, QString>>& columnas)
{
    m_origen.tituloDialogo = titulo;
    m_origen.columnasDialogo = columnas;
}

void BusquedaDialogoDatos::AbrirDialogo()
{
    if (!origenUtil(m_origen) || (AntesDeAbrir && !AntesDeAbrir()))
        return;
    DialogoBusqueda dialogo(m_origen, text(), this);
    // A test answers the dialog itself instead of running it.
    if (AlAbrirDialogo)
        AlAbrirDialogo(dialogo);
    else
        dialogo.exec();
    if (dialogo.result() != QDialog::Accepted)
        return;
    const QVariant clave = dialogo.Elegido();
    if (clave.isNull())
        return;
    // A key to look up, as if typed; the record shown keeps its own.
    setText(valores::ComoTexto(clave));
    emit elegido(clave);
}

void BusquedaDialogoDatos::MostrarValor()
{
    // Unbound, the control keeps the key the user typed.
    if (!dataSource() || !dataSet() || !dataSet()->Active())
        return;
    const QString t = valores::ComoTexto(Valor());
    if (t != text())
        setText(t);
}

void BusquedaDialogoDatos::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) {
        AbrirDialogo();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace peln
