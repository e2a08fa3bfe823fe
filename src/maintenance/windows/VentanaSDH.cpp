#include "VentanaSDH.h"

#include "data/DBdata.h"
#include "data/Dialecto.h"
#include "data/Modulo.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace peln {

namespace {

// The supplier column shows the supplier's name and is chosen from the catalogue.
class DelegadoProveedor : public QStyledItemDelegate {
public:
    DelegadoProveedor(DataSet& proveedores, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_proveedores(proveedores)
    {
    }

    QString displayText(const QVariant& valor, const QLocale& locale) const override
    {
        if (valor.isNull() || valor.toString().isEmpty())
            return QString();
        const QVariant nombre
            = m_proveedores.Lookup({QStringLiteral("IdProveedor")}, {valor}, QStringLiteral("Nombre"));
        return nombre.isNull() ? QStyledItemDelegate::displayText(valor, locale) : nombre.toString();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* lista = new QComboBox(parent);
        for (int i = 0; i < m_proveedores.RecordCount(); ++i)
            lista->addItem(m_proveedores.Valor(i, QStringLiteral("Nombre")).toString(),
                m_proveedores.Valor(i, QStringLiteral("IdProveedor")));
        return lista;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* lista = static_cast<QComboBox*>(editor);
        lista->setCurrentIndex(lista->findData(index.data(Qt::EditRole)));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* lista = static_cast<QComboBox*>(editor);
        if (lista->currentIndex() >= 0)
            model->setData(index, lista->currentData(), Qt::EditRole);
    }

private:
    DataSet& m_proveedores;
};

} // namespace

const QString TfrmEspecificacionesSDH::Clase = QStringLiteral("TfrmEspecificacionesSDH");

TfrmEspecificacionesSDH::TfrmEspecificacionesSDH(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Especificaciones SDH"), QString(), parent)
    , qryEspecSDH(kit.modulo().dbdata().Connection, QStringLiteral("EspecSDH"))
    , qryProveedores(kit.modulo().dbdata().Connection)
{
    setObjectName(QStringLiteral("frmEspecificacionesSDH"));
    qryEspecSDH.setObjectName(QStringLiteral("qryEspecSDH"));
    // A row is written back by its supplier and capacity class, the table's unique key. A row
    // stored without one of them (before they were required) is still reached by its empty
    // column, and listed first on every engine, so that it can be completed or deleted.
    const QStringList clave
        = {QStringLiteral("idProveedor"), QStringLiteral("Capacidad"), QStringLiteral("CapacidadMax")};
    qryEspecSDH.SetSQL(QStringLiteral("select * from EspecSDH") + OrdenNulosPrimero(clave));
    qryEspecSDH.SetClave(clave);
    const std::pair<const char*, const char*> titulos[] = {{"idProveedor", "Proveedor"},
        {"CapacidadMax", "Capacidad Max"}, {"Umbral", "Umbral"}, {"Capacidad", "Capacidad"}, {"Cantidad", "Cantidad"},
        {"idEquipo", " Equipo"}, {"idItem", "idItem"}, {"FactorInversionesAdic", "FactorInversionesAdic"}};
    for (const auto& [campo, titulo] : titulos)
        qryEspecSDH.DefinirCampo(QString::fromLatin1(campo)).etiqueta = QString::fromUtf8(titulo);
    // The columns a row is written back by are required: a new row without one is refused, so
    // that no two rows differ only by an empty column.
    for (const char* campo : {"idProveedor", "Capacidad", "CapacidadMax"})
        qryEspecSDH.DefinirCampo(QString::fromLatin1(campo)).requerido = true;
    qryProveedores.setObjectName(QStringLiteral("qryProveedores"));
    qryProveedores.SetSQL(QStringLiteral("Select * from Proveedores order by IdProveedor"));
    qryProveedores.Open();
    qryEspecSDH.Open();
    DataSource* fuente = kit.modulo().RegistrarDS(QStringLiteral("DSEspecSDH"), &qryEspecSDH);

    wwDBGrid1 = new GrillaDatos(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->SetDataSource(fuente);
    wwDBGrid1->SetCeldasEditables(true);
    wwDBGrid1->setItemDelegateForColumn(0, new DelegadoProveedor(qryProveedores, wwDBGrid1));
    Contenido()->addWidget(wwDBGrid1, 1);

    auto* barra = new QWidget(this);
    auto* capa = new QHBoxLayout(barra);
    DBNavigator1 = new Navegador(barra);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetDataSource(fuente);
    capa->addWidget(DBNavigator1);
    capa->addStretch(1);
    bbCerrar = new QPushButton(QStringLiteral("&Cerrar"), barra);
    bbCerrar->setObjectName(QStringLiteral("bbCerrar"));
    capa->addWidget(bbCerrar);
    Contenido()->addWidget(barra);
    // Closing asks to save a pending row, as the other maintenance windows do.
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);
    // The record keys of the maintenance windows, from the grid and from a cell being typed.
    ProtocoloDeGrilla(wwDBGrid1, fuente, DBNavigator1, QStringLiteral("EspecSDH"));
}

} // namespace peln
