#include "TfrmMaestros.h"

#include "TfrmEscenariosApoyo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/ModeloDataSet.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/Teclas.h"
#include "maintenance/DatosMaestros.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace peln {

namespace {

QString h(const char* tema)
{
    return QStringLiteral("proyecto.chm::/kovi/") + QString::fromLatin1(tema);
}

ClaveMaestra clave(
    const char* etiqueta, const char* campo, DataSet* origen, const char* mostrado, FormaClave forma, int largo = 0)
{
    return ClaveMaestra{
        QString::fromUtf8(etiqueta), QString::fromLatin1(campo), origen, QString::fromLatin1(mostrado), forma, largo};
}

} // namespace

// ---- input lines

const QString TfrmLineasInsumos::Clase = QStringLiteral("TfrmLineasInsumos");

TfrmLineasInsumos::TfrmLineasInsumos(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Lineas Insumos"), h("lin_insumo.htm"), QStringLiteral("DSLineasInsumos"),
        QStringLiteral("prLineaInsumos"),
        clave("&Linea", "IdLineaInsumo", &DatosMaestros::De(kit.modulo()).qryLineasInsumos, "Descripcion",
            FormaClave::Mayusculas, 10),
        parent)
{
    setObjectName(QStringLiteral("frmLineasInsumos"));
    DatosMaestros& d = Datos();
    dbeDescripcion = Texto(QStringLiteral("&Descripcion"), "dbeDescripcion", "Descripcion");
    dbeNivel = Numero(QStringLiteral("&Nivel"), "dbeNivel", "Nivel");
    dbchSensibleAlTrafico
        = Casilla(QStringLiteral("&Sensible al Trafico"), "dbchSensibleAlTrafico", "EsSensibleAlTrafico");
    DBChDespreciable = Casilla(QStringLiteral("&Depreciable"), "DBChDespreciable", "EsDepreciable");
    dbeVidaUtil = Numero(QStringLiteral("&Vida Util"), "dbeVidaUtil", "VidaUtil");
    dbePorcValorSalvamento
        = Numero(QStringLiteral("&Porcentaje Salvamento"), "dbePorcValorSalvamento", "PorcValorSalvamento");
    dbeTarifaImpuestoInversiones
        = Numero(QStringLiteral("Tarifa Impuesto"), "dbeTarifaImpuestoInversiones", "TarifaImpuestoInversion");
    dbchUltimoNivel = Casilla(QStringLiteral("&Ultimo Nivel"), "dbchUltimoNivel", "EsUltimoNivel");
    dbLUPLineaOrigen = Busqueda(QStringLiteral("&Linea Insumo"), "dbLUPLineaOrigen", "IdLineaOrigen",
        &d.qryLineasOrigen, QStringLiteral("IdLineaInsumo"), QStringLiteral("Descripcion"));
    Protocolizar(QStringLiteral("LineaInsumo"), false, dbeDescripcion, dbeDescripcion,
        {dbeDescripcion, dbeNivel, dbchSensibleAlTrafico, DBChDespreciable, dbeVidaUtil, dbePorcValorSalvamento,
            dbeTarifaImpuestoInversiones, dbchUltimoNivel, dbLUPLineaOrigen});
    connect(dbchUltimoNivel, &QCheckBox::clicked, this, &TfrmLineasInsumos::dbchUltimoNivelClick);

    Reabrir(d.qryLineasInsumos);
    Reabrir(d.qryLineasOrigen);
}

void TfrmLineasInsumos::dbchUltimoNivelClick()
{
    DataSet& ds = Datos().qryLineasInsumos;
    if (!ds.Editing())
        return;
    if (dbchUltimoNivel->isChecked()) {
        ds.FieldByName(QStringLiteral("IdLineaOrigen")).SetValue(QVariant());
        dbLUPLineaOrigen->setEnabled(false);
    } else {
        dbLUPLineaOrigen->setEnabled(true);
    }
}

// ---- suppliers

const QString TfrmProveedores::Clase = QStringLiteral("TfrmProveedores");

TfrmProveedores::TfrmProveedores(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Proveedores"), h("proveedores.htm"), QStringLiteral("DSProveedores"),
        QStringLiteral("prProveedores"),
        clave("&Proveedor", "IdProveedor", &DatosMaestros::De(kit.modulo()).qryProveedores, "Nombre",
            FormaClave::SoloDigitos),
        parent)
{
    setObjectName(QStringLiteral("frmProveedores"));
    dbeDescripcion = Texto(QStringLiteral("&Descripcion"), "dbeDescripcion", "Nombre");
    // Its navigator gets the data source when a supplier is looked up.
    DBNavigator->SetDataSource(nullptr);
    Protocolizar(QStringLiteral("Proveedor"), false, dbeDescripcion, dbeDescripcion, {dbeDescripcion});
    Abrir(Datos().qryProveedores);
}

// ---- localities

const QString TfrmLocalidades::Clase = QStringLiteral("TfrmLocalidades");

TfrmLocalidades::TfrmLocalidades(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Localidades"), h("localidades.htm"), QStringLiteral("DSLocalidades"),
        QStringLiteral("prLocalidades"),
        clave("&Localidad", "CodCiudad", &kit.modulo().dbdata().qryLocalidades, "NombreCiudad", FormaClave::Libre, 5),
        parent)
{
    setObjectName(QStringLiteral("frmLocalidades"));
    dbeNombre = Texto(QStringLiteral("&Nombre"), "dbeNombre", "NombreCiudad");
    dbeCodDepto = Texto(QStringLiteral("&Depto"), "dbeCodDepto", "CodDep");
    dbeZ = Numero(QStringLiteral("&Factor Z"), "dbeZ", "Z");
    Protocolizar(QStringLiteral("Localidad"), false, dbeCodDepto, dbeNombre, {dbeNombre, dbeCodDepto, dbeZ});
    Abrir(Kit().modulo().dbdata().qryLocalidades);
}

void TfrmLocalidades::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        e->accept();
        return;
    }
    VentanaMaestra::keyPressEvent(e);
}

// ---- taxes

const QString TfrmImpuestos::Clase = QStringLiteral("TfrmImpuestos");

TfrmImpuestos::TfrmImpuestos(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Impuestos"), h("impuestos.htm"), QStringLiteral("DSImpuestos"),
        QStringLiteral("prImpuestos"),
        clave("&Ciudad", "CodCiudad", &kit.modulo().dbdata().qryLocalidades, "NombreCiudad", FormaClave::Mayusculas, 5),
        parent)
{
    setObjectName(QStringLiteral("frmImpuestos"));
    dbeCiudad = dbeId;
    dbeCiudad->setObjectName(QStringLiteral("dbeCiudad"));
    dbeTarifaGravamenesIngreso
        = Numero(QStringLiteral("&Tarifa Gravamenes Ingreso"), "dbeTarifaGravamenesIngreso", "TarifaGravamenesIngreso");
    dbeTarifaGravamenesInversion = Numero(
        QStringLiteral("Tarifa &Gravamenes Inversion"), "dbeTarifaGravamenesInversion", "TarifaGravamenesInversion");
    dbeTarifaContribuciones
        = Numero(QStringLiteral("&Tarifa Gravamenes Contribución"), "dbeTarifaContribuciones", "TarifaContribuciones");
    // Disabled while a record is edited.
    FijarTag(dbeTarifaGravamenesInversion, 2);
    Protocolizar(QStringLiteral("Impuestos"), true, dbeTarifaGravamenesIngreso, dbeTarifaGravamenesIngreso,
        {dbeTarifaGravamenesIngreso, dbeTarifaGravamenesInversion, dbeTarifaContribuciones});

    // Ctrl+I: the new tax row is the one of the locality typed in "&Ciudad", which must
    // exist and have no taxes yet.
    DataSet& impuestos = Datos().qryImpuestos;
    DataSet& localidades = Kit().modulo().dbdata().qryLocalidades;
    impuestos.BeforeInsert = [this, &localidades](DataSet& ds) {
        const QString codigo = dbeCiudad->text().trimmed();
        const int fila = codigo.isEmpty()
            ? -1
            : localidades.Buscar({QStringLiteral("CodCiudad")}, {codigo}, OpcionLocate::SinMayusculas);
        if (fila < 0)
            throw ErrorUsuario(QStringLiteral("Digite en Ciudad una localidad existente antes de adicionar sus "
                                              "impuestos."));
        if (ds.Buscar({QStringLiteral("CodCiudad")}, {codigo}, OpcionLocate::SinMayusculas) >= 0)
            throw ErrorUsuario(QStringLiteral("La localidad %1 ya tiene impuestos registrados.").arg(codigo));
    };
    impuestos.OnNewRecord = [this, &localidades](DataSet& ds) {
        const int fila = localidades.Buscar(
            {QStringLiteral("CodCiudad")}, {dbeCiudad->text().trimmed()}, OpcionLocate::SinMayusculas);
        ds.FieldByName(QStringLiteral("CodCiudad")).SetValue(localidades.Valor(fila, QStringLiteral("CodCiudad")));
    };

    Abrir(localidades);
    Abrir(impuestos);
}

TfrmImpuestos::~TfrmImpuestos()
{
    DataSet& impuestos = Datos().qryImpuestos;
    impuestos.BeforeInsert = nullptr;
    impuestos.OnNewRecord = nullptr;
}

// ---- chamber relations

const QString TfrmRelacCamaras::Clase = QStringLiteral("TfrmRelacCamaras");

TfrmRelacCamaras::TfrmRelacCamaras(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Relación de Camaras"), h("camaras.htm"), QStringLiteral("DSRelacCamaras"),
        QStringLiteral("prRelacionCamaras"),
        clave("Escala", "Escala", &DatosMaestros::De(kit.modulo()).qryRelacCamaras, "Escala", FormaClave::SoloDigitos),
        parent)
{
    setObjectName(QStringLiteral("frmRelacCamaras"));
    dbeId->setObjectName(QStringLiteral("dbeid"));
    dbeItem = Texto(QStringLiteral("Item"), "dbeItem", "IdItem");
    dbeMinimo = Numero(QStringLiteral("Minimo"), "dbeMinimo", "Minimo");
    dbeMaximo = Numero(QStringLiteral("Máximo"), "dbeMaximo", "Maximo");
    BotonesNavegador(
        {BotonNavegador::Editar, BotonNavegador::Grabar, BotonNavegador::Cancelar, BotonNavegador::Refrescar});
    Protocolizar(QStringLiteral("RelacCamara"), false, dbeItem, dbeItem, {dbeItem, dbeMinimo, dbeMaximo});
    Reabrir(Datos().qryRelacCamaras);
}

// ---- items

const QString TfrmItems::Clase = QStringLiteral("TfrmItems");

TfrmItems::TfrmItems(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Items"), h("manejo_items.htm"), QStringLiteral("DSItems"),
        QStringLiteral("prItmes"),
        clave("&Item", "idItem", &DatosMaestros::De(kit.modulo()).qryItems, "Nombre", FormaClave::Libre, 20), parent)
{
    setObjectName(QStringLiteral("frmItems"));
    DatosMaestros& d = Datos();
    dbeDescripcion = Texto(QStringLiteral("&Nombre"), "dbeDescripcion", "Nombre");
    dbluMedida = Busqueda(QStringLiteral("&Medida"), "dbluMedida", "idMedida", &d.qryMedidas,
        QStringLiteral("IdMedida"), QStringLiteral("Nombre"));
    dbluLinea = Busqueda(QStringLiteral("&Linea"), "dbluLinea", "idLineaInsumo", &d.qryLineasInsumos,
        QStringLiteral("IdLineaInsumo"), QStringLiteral("Descripcion"));
    dbcbEscala = Casilla(QStringLiteral("&Usa escala"), "dbcbEscala", "UsaEscalas");
    Protocolizar(QStringLiteral("Item"), false, dbeDescripcion, dbeDescripcion,
        {dbeDescripcion, dbcbEscala, dbluMedida, dbluLinea});
    Reabrir(d.qryMedidas);
    Reabrir(d.qryLineasInsumos);
    Reabrir(d.qryItems);
}

// ---- measures

const QString TfrmMedidas::Clase = QStringLiteral("TfrmMedidas");

TfrmMedidas::TfrmMedidas(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Medidas"), h("medidas.htm"), QStringLiteral("DSMedidas"),
        QStringLiteral("prMedidas"),
        clave("&Medida", "IdMedida", &DatosMaestros::De(kit.modulo()).qryMedidas, "Nombre", FormaClave::SoloDigitos),
        parent)
{
    setObjectName(QStringLiteral("frmMedidas"));
    dbeDescripcion = Texto(QStringLiteral("&Nombre"), "dbeDescripcion", "Nombre");
    dbeSimbolo = Texto(QStringLiteral("&Simbolo"), "dbeSimbolo", "Simbolo");
    Protocolizar(QStringLiteral("Medida"), true, dbeDescripcion, dbeDescripcion, {});
    Abrir(Datos().qryMedidas);
}

// ---- operators

const QString TfrmOperadores::Clase = QStringLiteral("TfrmOperadores");

TfrmOperadores::TfrmOperadores(UntUtilities& kit, QWidget* parent)
    : VentanaMaestra(kit, QStringLiteral("Operadores"), h("operadores.htm"), QStringLiteral("DSOperadores"),
        QStringLiteral("prOperadores"),
        clave("&Operador", "IdOperador", &kit.modulo().dbdata().qryOperadores, "Nombre", FormaClave::SoloDigitos),
        parent)
{
    setObjectName(QStringLiteral("frmOperadores"));
    dbeNombre = Texto(QStringLiteral("&Nombre"), "dbeNombre", "Nombre");
    Protocolizar(QStringLiteral("Operador"), false, dbeNombre, dbeNombre, {dbeNombre});

    // The record page and the operator's localities.
    OperadorLocalidad = new QTabWidget(this);
    OperadorLocalidad->setObjectName(QStringLiteral("OperadorLocalidad"));
    Contenido()->removeWidget(Panel);
    Operadores = new QWidget(OperadorLocalidad);
    Operadores->setObjectName(QStringLiteral("Operadores"));
    auto* capa1 = new QVBoxLayout(Operadores);
    capa1->addWidget(Panel);
    OperadorLocalidad->addTab(Operadores, QStringLiteral("Operadores"));
    TabSheet = new QWidget(OperadorLocalidad);
    TabSheet->setObjectName(QStringLiteral("TabSheet"));
    auto* capa2 = new QVBoxLayout(TabSheet);
    Panel2 = new QWidget(TabSheet);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* capaPanel2 = new QHBoxLayout(Panel2);
    wwDBGrid = new GrillaDatos(Panel2);
    wwDBGrid->setObjectName(QStringLiteral("wwDBGrid"));
    DBAdvNavigator1 = new NavegadorAvanzado(Panel2);
    DBAdvNavigator1->setObjectName(QStringLiteral("DBAdvNavigator1"));
    DBAdvNavigator1->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    capaPanel2->addWidget(wwDBGrid, 1);
    capaPanel2->addWidget(DBAdvNavigator1);
    capa2->addWidget(Panel2);
    OperadorLocalidad->addTab(TabSheet, QStringLiteral("Operador/Localidad"));
    Contenido()->insertWidget(0, OperadorLocalidad, 1);
    DataSource* localidades = Kit().modulo().DS(QStringLiteral("DSOperadoresLocalidad"));
    wwDBGrid->SetDataSource(localidades);
    // After Ctrl+E the row's locality is typed in the grid and saved with Ctrl+S; the rows are
    // the operator's, so its column is not changed here.
    wwDBGrid->SetCeldasEditables(true);
    wwDBGrid->Modelo()->FijarEscritura(QStringLiteral("idoperador"), ModeloDataSet::Escritura::Nunca);
    DBAdvNavigator1->SetDataSource(localidades);
    wwDBGrid->installEventFilter(this);
    connect(OperadorLocalidad, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pagina == 1)
            Panel2Enter();
    });

    TDBdata& db = Kit().modulo().dbdata();
    Abrir(db.qryOperadores);
    // The localities of the operator the list last held (none the first time).
    Reabrir(Datos().qryOperadorLocalidad);
}

void TfrmOperadores::Panel2Enter()
{
    if (!DBNavigator->dataSource()) {
        Kit().interaccion().Error(QStringLiteral("Debe tener un Operador Activo.\n\rOperación Cancelada."));
        OperadorLocalidad->setCurrentWidget(Operadores);
        return;
    }
    const DataSet& op = Kit().modulo().dbdata().qryOperadores;
    DataSet& lista = Datos().qryOperadorLocalidad;
    if (lista.Editing())
        return;
    const QVariant id
        = op.Active() && op.RecNo() >= 0 ? op.Valor(op.IndiceCampo(QStringLiteral("IdOperador"))) : QVariant();
    lista.Close();
    lista.SetParam(QStringLiteral("IDOperador"), id);
    lista.Open();
}

bool TfrmOperadores::operadorDeLaGrilla()
{
    const DataSet& lista = Datos().qryOperadorLocalidad;
    if (!lista.Active() || lista.IsEmpty())
        return true; // nothing to change
    const QVariant operador = lista.Param(QStringLiteral("IDOperador"));
    const QString escrito = dbeId->text().trimmed();
    bool numero = false;
    int n = escrito.toInt(&numero);
    if (escrito.isEmpty() && DBNavigator->dataSource()) {
        // No key typed: the first page shows the current operator (the window opens on it).
        const DataSet& op = Kit().modulo().dbdata().qryOperadores;
        const QVariant actual
            = op.Active() && op.RecNo() >= 0 ? op.Valor(op.IndiceCampo(QStringLiteral("IdOperador"))) : QVariant();
        numero = !actual.isNull();
        n = actual.toInt();
    }
    if (!operador.isNull() && numero && n == operador.toInt())
        return true;
    Kit().interaccion().Informar(escenarios::MaestroDistinto(QStringLiteral("Operador %1").arg(operador.toInt()),
        QStringLiteral("\"%1\"").arg(escrito), QStringLiteral("busque ese Operador con Enter"), lista.Editing()));
    return false;
}

bool TfrmOperadores::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto != wwDBGrid || evento->type() != QEvent::KeyPress)
        return VentanaMaestra::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    int key = teclas::Codigo(*tecla);
    const Qt::KeyboardModifiers estado = teclas::Estado(tecla->modifiers());
    if (!teclas::DelProtocolo(key, estado))
        return false;
    // The grid's keys act on its rows, with the first page's key, fields, navigator and mode.
    // The rows are those of the operator the grid was read for: Editar, Guardar and the
    // deletion act only while the key control names that operator.
    const bool borrar = key == teclas::Suprimir && estado == Qt::ControlModifier;
    const QChar letra = teclas::Caracter(key);
    if ((borrar || (estado == Qt::ControlModifier && (letra == u'E' || letra == u'S'))) && !operadorDeLaGrilla())
        return true;
    // Editar and Guardar act on the grid's current row; a deletion goes by the key shown, the
    // operator's (the operator's deletion rule names what it still has).
    Protocolo p;
    p.DataSource = Kit().modulo().DS(QStringLiteral("DSOperadoresLocalidad"));
    p.Panel = Panel01;
    p.KeyField = borrar ? QStringLiteral("idoperador") : QStringLiteral("IdLocalidad");
    p.KeyControl = dbeId;
    p.Entity = QStringLiteral("Operador");
    p.Navigator = DBNavigator;
    p.ClaveMostrada = borrar;
    const QWidget* focoAntes = QApplication::focusWidget();
    try {
        Kit().ManejarTeclas(wwDBGrid, key, estado, p, PanelEstado());
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    return key == 0 || QApplication::focusWidget() != focoAntes;
}

} // namespace peln
