/*
 * Builds the shared layout of the master-data windows. The constructor puts the key search field
 * at grid row 0, then the navigator and the record buttons, and connects help, close and the list
 * report. A subclass then adds its fields with Texto, Numero, Casilla and Busqueda, each taking
 * the next grid row and tab order through agregar. Finally it calls Protocolizar, which places the
 * navigator panel on the row after the last field and hands the key, panel and navigator to the
 * record protocol, so fields must be added before that call.
 */
#include "VentanaMaestra.h"

#include "TfrmEscenariosApoyo.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/Teclas.h"
#include "maintenance/DatosMaestros.h"
#include "reports/windows/listas/VentanasListas.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QValidator>

namespace peln {

namespace {

// Letters typed into a code become capitals.
class Mayusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Every edit is turned to capitals and accepted, so this validator never rejects input; it
    // only rewrites it.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

VentanaMaestra::VentanaMaestra(UntUtilities& kit, const QString& titulo, const QString& temaAyuda,
    const QString& fuente, const QString& reporte, const ClaveMaestra& clave, QWidget* parent)
    : VentanaMdi(kit, titulo, temaAyuda, parent)
    , m_datos(DatosMaestros::De(kit.modulo()))
    , m_fuente(fuente)
    , m_reporte(reporte)
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* capa = new QVBoxLayout(Panel);
    Panel01 = new QWidget(Panel);
    Panel01->setObjectName(QStringLiteral("Panel01"));
    m_rejilla = new QGridLayout(Panel01);
    capa->addWidget(Panel01);

    dbeId = new BusquedaDialogoDatos(Panel01);
    dbeId->setObjectName(QStringLiteral("dbeId"));
    dbeId->SetOrigen(clave.origen, clave.campo, clave.mostrado);
    FijarTag(dbeId, 99);
    FijarOrden(dbeId, 0);
    // SoloDigitos limits input to digits and nine characters; otherwise a positive largo caps the
    // length, and 0 leaves it unbounded, which is also how Mayusculas gets its length.
    if (clave.forma == FormaClave::SoloDigitos) {
        AplicarSoloDigitos(dbeId);
        dbeId->setMaxLength(9); // what an integer key holds
    } else if (clave.largo > 0) {
        dbeId->setMaxLength(clave.largo);
    }
    if (clave.forma == FormaClave::Mayusculas)
        dbeId->setValidator(new Mayusculas(dbeId));
    auto* etiquetaClave = escenarios::Etiqueta(clave.etiqueta, dbeId, Panel01);
    QFont negrita = etiquetaClave->font();
    negrita.setBold(true);
    etiquetaClave->setFont(negrita);
    m_rejilla->addWidget(etiquetaClave, 0, 0);
    m_rejilla->addWidget(dbeId, 0, 1);

    // Inside the field panel, so the protocol binds and unbinds the navigator with the fields.
    Panel02 = new QWidget(Panel01);
    Panel02->setObjectName(QStringLiteral("Panel02"));
    auto* abajo = new QHBoxLayout(Panel02);
    DBNavigator = new Navegador(Panel02);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    // The navigator is bound to the named data source at once; the protocol later binds and
    // unbinds it along with Panel01.
    DBNavigator->SetDataSource(Fuente());
    BotonesNavegador({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    abajo->addWidget(DBNavigator);
    auto boton = [&](const char* nombre, const char* texto, bool plano) {
        auto* b = new QPushButton(QString::fromUtf8(texto), Panel02);
        b->setObjectName(QString::fromLatin1(nombre));
        // Flat buttons show their caption as a tooltip as well.
        if (plano) {
            b->setToolTip(b->text());
            b->setFlat(true);
        }
        // Past the fields' tab orders: the protocol focuses fields by their order.
        FijarOrden(b, 100 + abajo->count());
        abajo->addWidget(b);
        return b;
    };
    bbEdit = boton("bbEdit", "Editar", true);
    bbSave = boton("bbSave", "Guardar", true);
    bbCancel = boton("bbCancel", "Cancelar", true);
    bbDelete = boton("bbDelete", "Eliminar", true);
    abajo->addStretch(1);
    bbHelp = boton("bbHelp", "&Ayuda", false);
    bbReporte = boton("bbReporte", "&Reporte", false);
    bbCerrar = boton("bbCerrar", "&Cerrar", false);
    Contenido()->addWidget(Panel, 1);
    BarraEstado()->insertWidget(0, new QLabel(QStringLiteral("Acción"), BarraEstado()));

    escenarios::ConectarAcciones<VentanaMaestra>(
        this, {{bbReporte, &VentanaMaestra::bbReporteClick}}, [this](const QString& m) { MostrarError(m); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);
}

DataSource* VentanaMaestra::Fuente() const
{
    // Looked up by name on every call, not cached.
    return Kit().modulo().DS(m_fuente);
}

void VentanaMaestra::agregar(QWidget* control, const QString& etiqueta, const char* nombre, const char* campo)
{
    control->setObjectName(QString::fromLatin1(nombre));
    // Only controls that are data controls get a field bound; any other control is just placed.
    if (auto* c = ControlDatos::De(control))
        c->SetDataField(QString::fromLatin1(campo));
    FijarOrden(control, m_orden);
    // Tab order and grid row come from the same counter: the first field gets order and row 1
    // after the key at 0, and m_orden then points at the next free row, which Protocolizar uses.
    const int fila = m_orden++;
    if (!etiqueta.isEmpty())
        m_rejilla->addWidget(escenarios::Etiqueta(etiqueta, control, Panel01), fila, 0);
    m_rejilla->addWidget(control, fila, 1);
}

EditDatos* VentanaMaestra::Texto(const QString& etiqueta, const char* nombre, const char* campo)
{
    auto* e = new EditDatos(Panel01);
    agregar(e, etiqueta, nombre, campo);
    return e;
}

EditNumerico* VentanaMaestra::Numero(const QString& etiqueta, const char* nombre, const char* campo)
{
    auto* e = new EditNumerico(Panel01);
    agregar(e, etiqueta, nombre, campo);
    return e;
}

CasillaDatos* VentanaMaestra::Casilla(const QString& etiqueta, const char* nombre, const char* campo)
{
    auto* c = new CasillaDatos(etiqueta, Panel01);
    // The checkbox carries its own caption, so nothing goes in column 0 of its row.
    agregar(c, QString(), nombre, campo);
    return c;
}

BusquedaDatos* VentanaMaestra::Busqueda(const QString& etiqueta, const char* nombre, const char* campo, DataSet* origen,
    const QString& clave, const QString& mostrado)
{
    auto* b = new BusquedaDatos(Panel01);
    // The lookup origin is set before agregar binds the field.
    b->SetOrigen(origen, clave, mostrado);
    agregar(b, etiqueta, nombre, campo);
    return b;
}

void VentanaMaestra::BotonesNavegador(const QList<BotonNavegador>& botones)
{
    DBNavigator->SetBotonesVisibles(botones);
}

void VentanaMaestra::Protocolizar(const QString& entidad, bool claveAutomatica, QWidget* focoNuevo, QWidget* focoEditar,
    const QList<QWidget*>& reenvian)
{
    // The navigator panel goes on the row after the last field and spans both columns; calling
    // this before the fields are added would put it above them.
    m_rejilla->addWidget(Panel02, m_orden, 0, 1, 2);
    Protocolo p;
    p.DataSource = Fuente();
    p.Panel = Panel01;
    p.KeyField = dbeId->Origen().campoClave;
    p.KeyControl = dbeId;
    p.Entity = entidad;
    p.ClaveAutomatica = claveAutomatica;
    p.Navigator = DBNavigator;
    // A null control gives tab order 0, which is the key control's order.
    p.TabOrderNuevo = focoNuevo ? Orden(focoNuevo) : 0;
    p.TabOrderEditar = focoEditar ? Orden(focoEditar) : 0;
    ConfigurarProtocolo(p);
    for (QWidget* w : reenvian)
        ReenviarTeclas(w);
    // Ties each record button to a key: Ctrl+E for edit, Ctrl+S for save, Esc for cancel and
    // Ctrl+Del for delete.
    ConectarBoton(bbEdit, 'E', Qt::ControlModifier);
    ConectarBoton(bbSave, 'S', Qt::ControlModifier);
    ConectarBoton(bbCancel, teclas::Esc, Qt::NoModifier);
    ConectarBoton(bbDelete, teclas::Suprimir, Qt::ControlModifier);
    // A key chosen in the search dialog is looked up as Enter does.
    connect(dbeId, &BusquedaDialogoDatos::elegido, this, [this] { Tecla(dbeId, teclas::Enter, Qt::NoModifier); });
}

void VentanaMaestra::bbReporteClick()
{
    // The test hook receives the report name in place of the preview.
    if (AlVerReporte)
        AlVerReporte(m_reporte);
    else
        VerReporteLista(m_reporte, Kit().modulo(), nullptr, this);
}

void VentanaMaestra::Reabrir(DataSet& ds)
{
    // Another window may show or edit a record of it: its edit stays, and so does its record.
    ds.Releer();
}

void VentanaMaestra::Abrir(DataSet& ds)
{
    // Opens only a closed data set; an open one keeps its records and its position.
    if (!ds.Active())
        ds.Open();
}

} // namespace peln
