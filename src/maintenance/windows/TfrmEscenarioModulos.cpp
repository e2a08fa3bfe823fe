#include "TfrmEscenarioModulos.h"

#include "TfrmDescargarBucles.h"

#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/EstadoCargue.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace peln {

TfrmEscenarioModulos::TfrmEscenarioModulos(UntUtilities& kit, TDatos& datos, QWidget* parent)
    : VentanaMdi(
        kit, QStringLiteral("Modulos por Escenario"), QStringLiteral("proyecto.chm::/kovi/escenarios.htm"), parent)
    , m_modulos(kit.modulo().dbdata().Connection, datos, kit.interaccion())
{
    setObjectName(QStringLiteral("frmEscenarioModulos"));
    TModulo& modulo = kit.modulo();
    DataSource* escenarios = modulo.DS(QStringLiteral("DSEscenarios"));
    DataSource* modulos = modulo.DS(QStringLiteral("DSEscenariosModulos"));

    auto* cabecera = new QFormLayout;
    const auto campo = [&](const QString& etiqueta, const char* nombre, const char* campoDatos, bool habilitado) {
        auto* e = new EditDatos(this);
        e->setObjectName(QString::fromLatin1(nombre));
        e->SetDataSource(escenarios);
        e->SetDataField(QString::fromLatin1(campoDatos));
        e->setReadOnly(true);
        e->setEnabled(habilitado);
        cabecera->addRow(etiqueta, e);
        return e;
    };
    dbeProyecto = campo(QStringLiteral("Proyecto"), "dbeProyecto", "NomProyecto", true);
    dbeEscenario = campo(QStringLiteral("&Escenario"), "dbeEscenario", "Nombre", true);
    dbeProyectoOrigen = campo(QStringLiteral("Proyecto Origen"), "dbeProyectoOrigen", "IdProyectoOrigen", false);
    dbeEscenarioOrigen = campo(QStringLiteral("Escenario Origen"), "dbeEscenarioOrigen", "IdEscenarioOrigen", false);
    dbeVersion = campo(QStringLiteral("Version"), "dbeVersion", "IdVersion", false);

    DataSet& lista = modulo.dbdata().qryEscenarioModulos;
    for (const auto& [nombre, titulo] :
        {std::pair{"IdProyecto", "Proyecto"}, std::pair{"IdEscenario", "Escenario"}, std::pair{"IdModulo", "Modulo"},
            std::pair{"EstadoCalculo", "Estado Calculo"}, std::pair{"EstadoCargue", "Estado Cargue"}})
        lista.DefinirCampo(QString::fromLatin1(nombre)).etiqueta = QString::fromLatin1(titulo);
    // Each module's state in words beside its code.
    lista
        .DefinirCalculado(QStringLiteral("DesEstadoCargue"), Tipo::Texto,
            [](const DataSet& ds, int fila) {
                const QVariant estado = ds.Valor(fila, QStringLiteral("EstadoCargue"));
                return QVariant(TextoEstadoCargue(
                    ds.Valor(fila, QStringLiteral("IdModulo")).toString(), estado.isNull() ? 0 : estado.toInt()));
            })
        .etiqueta
        = QStringLiteral("Cargue");
    wwDBGrid1 = new GrillaDatos(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->SetDataSource(modulos);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setAlternatingRowColors(true);
    wwDBGrid1->setStyleSheet(QStringLiteral("alternate-background-color: aqua;"));

    auto* botones = new QVBoxLayout;
    const auto boton = [&](const QString& texto, const char* nombre, void (TfrmEscenarioModulos::*accion)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        connect(b, &QPushButton::clicked, this, accion);
        botones->addWidget(b);
        return b;
    };
    bbCargar = boton(QStringLiteral("Cargar"), "bbCargar", &TfrmEscenarioModulos::bbCargarClick);
    bbDescargar = boton(QStringLiteral("Descargar"), "bbDescargar", &TfrmEscenarioModulos::bbDescargarClick);
    bbDescargarTodos
        = boton(QStringLiteral("&Descargar Todos"), "bbDescargarTodos", &TfrmEscenarioModulos::bbDescargarTodosClick);
    bbCargarTodos = boton(QStringLiteral("Cargar &Todos"), "bbCargarTodos", &TfrmEscenarioModulos::bbCargarTodosClick);
    botones->addStretch();
    auto* centro = new QHBoxLayout;
    centro->addWidget(wwDBGrid1, 1);
    centro->addLayout(botones);

    dbNavegador = new Navegador(this);
    dbNavegador->SetDataSource(modulos);
    dbNavegador->SetBotonesVisibles({BotonNavegador::Primero, BotonNavegador::Anterior, BotonNavegador::Siguiente,
        BotonNavegador::Ultimo, BotonNavegador::Refrescar});
    bbCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    bbCerrar->setObjectName(QStringLiteral("bbCerrar"));
    connect(bbCerrar, &QPushButton::clicked, this, &VentanaMdi::Cerrar);
    auto* pie = new QHBoxLayout;
    pie->addWidget(dbNavegador);
    pie->addStretch();
    pie->addWidget(bbCerrar);

    Contenido()->addLayout(cabecera);
    Contenido()->addLayout(centro, 1);
    Contenido()->addLayout(pie);

    m_modulos.Espera = [this](bool si) { espera(si); };
    m_modulos.AlCambiar = [this] { LeerModulos(); };
    m_modulos.DialogoDescargarBucles = [this] {
        if (AbrirDescargarBucles) {
            AbrirDescargarBucles();
            return;
        }
        const bool esperaba = m_espera;
        espera(false);
        TfrmDescargarBucles dialogo(m_modulos, Kit().modulo(), this);
        dialogo.LeerLista();
        dialogo.exec();
        espera(esperaba);
    };
}

TfrmEscenarioModulos::~TfrmEscenarioModulos()
{
    espera(false);
}

void TfrmEscenarioModulos::espera(bool si)
{
    if (si && !m_espera)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!si && m_espera)
        QApplication::restoreOverrideCursor();
    m_espera = si;
}

void TfrmEscenarioModulos::LeerModulos()
{
    TDBdata& db = Kit().modulo().dbdata();
    DataSet& lista = db.qryEscenarioModulos;
    lista.Close();
    if (!db.qryEscenarios.Active() || db.qryEscenarios.IsEmpty())
        return;
    lista.SetParam(QStringLiteral("Idproyecto"), db.qryEscenarios[QStringLiteral("IdProyecto")].Value());
    lista.SetParam(QStringLiteral("IdEscenario"), db.qryEscenarios[QStringLiteral("IdEscenario")].Value());
    lista.Open();
    // The unload changes the scenario's computed flag, which the scenario data set shows.
    if (!db.qryEscenarios.Editing())
        db.qryEscenarios.Refresh();
}

void TfrmEscenarioModulos::Activada()
{
    // Another scenario may have been picked while this window was behind: the grid
    // follows the scenario that the header and the buttons use.
    if (!m_ocupado)
        LeerModulos();
}

bool TfrmEscenarioModulos::escenario()
{
    if (!Kit().ExisteEscenario())
        return false;
    DataSet& esc = Kit().modulo().dbdata().qryEscenarios;
    m_modulos.FijarUsuario(Kit().modulo().UsuarioActual);
    return m_modulos.FijarEscenario(
        esc[QStringLiteral("IdProyecto")].AsInteger(), esc[QStringLiteral("IdEscenario")].AsInteger());
}

QString TfrmEscenarioModulos::moduloActual() const
{
    DataSet& lista = Kit().modulo().dbdata().qryEscenarioModulos;
    if (!lista.Active() || lista.IsEmpty())
        return QString();
    return lista[QStringLiteral("IdModulo")].AsString();
}

void TfrmEscenarioModulos::ejecutar(const std::function<void()>& trabajo)
{
    // One operation at a time: the buttons are off until it ends.
    if (m_ocupado || !escenario())
        return;
    m_ocupado = true;
    const QList<QPushButton*> activos = {bbCargar, bbDescargar, bbDescargarTodos, bbCargarTodos, bbCerrar};
    for (QPushButton* b : activos)
        b->setEnabled(false);
    try {
        trabajo();
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    espera(false);
    for (QPushButton* b : activos)
        b->setEnabled(true);
    m_ocupado = false;
    LeerModulos();
}

void TfrmEscenarioModulos::bbCargarClick()
{
    ejecutar([this] {
        const QString m = moduloActual();
        if (!m.isEmpty())
            m_modulos.Cargar(m);
    });
}

void TfrmEscenarioModulos::bbCargarTodosClick()
{
    ejecutar([this] { m_modulos.CargarTodos(); });
}

void TfrmEscenarioModulos::bbDescargarClick()
{
    ejecutar([this] {
        const QString m = moduloActual();
        if (!m.isEmpty())
            m_modulos.Descargar(m);
    });
}

void TfrmEscenarioModulos::bbDescargarTodosClick()
{
    ejecutar([this] { m_modulos.DescargarTodos(); });
}

QWidget* CrearTfrmEscenarioModulos(UntUtilities& kit, TDatos& datos)
{
    return new TfrmEscenarioModulos(kit, datos);
}

} // namespace peln
