#include "TfrmDescargarBucles.h"

#include "data/Modulo.h"
#include "data/windows/Ayuda.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/GrillaDatos.h"
#include "maintenance/ModulosEscenario.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peln {

TfrmDescargarBucles::TfrmDescargarBucles(ModulosEscenario& modulos, TModulo& modulo, QWidget* parent)
    : QDialog(parent)
    , Query(modulos.Connection())
    , DSQuery(&Query)
    , m_modulos(modulos)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmDescargarBucles"));
    setWindowTitle(QStringLiteral("Descargar Bucles"));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Query.setObjectName(QStringLiteral("Query"));
    Query.SetSQL(ModulosEscenario::SqlEscenariosConBucles());
    for (const auto& [nombre, titulo] : {std::pair{"IdProyecto", "Proyecto"}, std::pair{"NombreProyecto", "Nombre"},
             std::pair{"IdEscenario", "Escenario"}, std::pair{"EstadoCargue", "Cargue"},
             std::pair{"IdOperador", "Operador"}, std::pair{"idlocalidad", "Localidad"},
             std::pair{"nombreciudad", "Ciudad"}, std::pair{"IdVersion", "Version"}, std::pair{"nombre", "Nombre"}})
        Query.DefinirCampo(QString::fromLatin1(nombre)).etiqueta = QString::fromLatin1(titulo);
    for (const char* oculto : {"IdModulo", "EstadoCalculo", "IdUsuario"})
        Query.DefinirCampo(QString::fromLatin1(oculto)).visible = false;
    DSQuery.SetAutoEdit(false);

    dbgBucles = new GrillaDatos(this);
    dbgBucles->setObjectName(QStringLiteral("dbgBucles"));
    dbgBucles->SetDataSource(&DSQuery);
    dbgBucles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBucles->setAlternatingRowColors(true);

    auto* actual = new QHBoxLayout;
    auto* etiquetaEscenario = new QLabel(QStringLiteral("&Escenario"), this);
    lblEscenario = new QLabel(this);
    lblEscenario->setObjectName(QStringLiteral("lblEscenario"));
    QFont negrita = lblEscenario->font();
    negrita.setBold(true);
    lblEscenario->setFont(negrita);
    etiquetaEscenario->setBuddy(lblEscenario);
    auto* etiquetaNombre = new QLabel(QStringLiteral("&Nombre"), this);
    dbeNombre = new EditDatos(this);
    dbeNombre->setObjectName(QStringLiteral("dbeNombre"));
    dbeNombre->SetDataSource(modulo.DS(QStringLiteral("DSEscenarios")));
    dbeNombre->SetDataField(QStringLiteral("Nombre"));
    dbeNombre->setReadOnly(true);
    etiquetaNombre->setBuddy(dbeNombre);
    actual->addWidget(etiquetaEscenario);
    actual->addWidget(lblEscenario);
    actual->addWidget(etiquetaNombre);
    actual->addWidget(dbeNombre, 1);

    auto* botones = new QHBoxLayout;
    const auto boton = [&](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        botones->addWidget(b);
        return b;
    };
    bbunloadEscenario = boton(QStringLiteral("Descargar Escenario Actual"), "bbunloadEscenario");
    bbunloadAll = boton(QStringLiteral("Descargar para Todos"), "bbunloadAll");
    bbCerrar = boton(QStringLiteral("&Cerrar"), "bbCerrar");
    bbHelp = boton(QStringLiteral("&Ayuda"), "bbHelp");
    connect(bbunloadEscenario, &QPushButton::clicked, this, &TfrmDescargarBucles::bbunloadEscenarioClick);
    connect(bbunloadAll, &QPushButton::clicked, this, &TfrmDescargarBucles::bbunloadAllClick);
    connect(bbCerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbHelp, &QPushButton::clicked, this,
        [this] { Ayuda::MostrarTema(QStringLiteral("proyecto.chm::/kovi/versiones.htm"), this); });

    auto* capa = new QVBoxLayout(this);
    capa->addWidget(dbgBucles, 1);
    capa->addLayout(actual);
    capa->addLayout(botones);
    resize(760, 360);
}

void TfrmDescargarBucles::LeerLista()
{
    const ClaveEscenario& c = m_modulos.Escenario().clave;
    Query.Close();
    Query.SetParam(QStringLiteral("IdOperador"), c.IdOperador);
    Query.SetParam(QStringLiteral("IdLocalidad"), c.IdLocalidad);
    Query.SetParam(QStringLiteral("IdVersion"), c.IdVersion);
    Query.Open();
    lblEscenario->setText(QString::number(c.IdEscenario));
    // The captions follow what the buttons do. Only while the current scenario alone uses
    // the loops is unloading it the same as unloading them; once it has left the list, the
    // rows left are other scenarios' and the button still unloads all of them.
    bool actualEnLista = false;
    for (int i = 0; i < Query.RecordCount() && !actualEnLista; ++i)
        actualEnLista = Query.Valor(i, QStringLiteral("IdProyecto")).toInt() == c.IdProyecto
            && Query.Valor(i, QStringLiteral("IdEscenario")).toInt() == c.IdEscenario;
    const bool solo = actualEnLista && Query.RecordCount() == 1;
    bbunloadEscenario->setEnabled(actualEnLista && !solo);
    bbunloadAll->setEnabled(Query.RecordCount() > 0);
    bbunloadAll->setText(solo ? QStringLiteral("Descargar") : QStringLiteral("Descargar para Todos"));
}

void TfrmDescargarBucles::bbunloadEscenarioClick()
{
    m_modulos.UnloadPE();
    LeerLista();
}

void TfrmDescargarBucles::bbunloadAllClick()
{
    m_modulos.UnloadAllPE();
    LeerLista();
}

} // namespace peln
