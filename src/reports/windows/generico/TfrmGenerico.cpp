#include "reports/windows/generico/TfrmGenerico.h"

#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/windows/RegistroVentanas.h"
#include "reports/generico/Generico.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace peln {

TfrmGenerico::TfrmGenerico(UntUtilities& kit, RegistroVentanas* registro, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Informe Genérico"), QStringLiteral("proyecto.chm::/kovi/generico.htm"), parent)
    , LstTables(new QTreeWidget(this))
    , txtTable(new QLineEdit(this))
    , bbConsultar(new QPushButton(QStringLiteral("&Consultar"), this))
    , bbHelp(new QPushButton(QStringLiteral("&Ayuda"), this))
    , bbSalir(new QPushButton(QStringLiteral("&Salir"), this))
    , m_registro(registro)
{
    setObjectName(QStringLiteral("frmGenerico"));
    LstTables->setObjectName(QStringLiteral("LstTables"));
    txtTable->setObjectName(QStringLiteral("txtTable"));
    bbConsultar->setObjectName(QStringLiteral("bbConsultar"));
    bbHelp->setObjectName(QStringLiteral("bbHelp"));
    bbSalir->setObjectName(QStringLiteral("bbSalir"));

    LstTables->setRootIsDecorated(false);
    LstTables->setHeaderLabels({QStringLiteral("Descripción"), QStringLiteral("Tabla")});
    LstTables->setColumnWidth(0, 250);
    LstTables->setColumnWidth(1, 154);
    LstTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const TablaGenerica& t : TablasGenericas())
        LstTables->addTopLevelItem(new QTreeWidgetItem({t.descripcion, t.tabla}));
    bbConsultar->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    bbConsultar->setDefault(true);

    Contenido()->addWidget(LstTables, 1);
    Contenido()->addWidget(txtTable);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bbConsultar);
    botones->addWidget(bbHelp);
    botones->addWidget(bbSalir);
    Contenido()->addLayout(botones);
    resize(458, 267);

    // The text box takes the table of the row chosen, the first one on opening.
    connect(LstTables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        if (actual)
            txtTable->setText(actual->text(1));
    });
    LstTables->setCurrentItem(LstTables->topLevelItem(0));

    // Enter in the list or in the text box runs "&Consultar", the window's default button.
    connect(LstTables, &QTreeWidget::itemActivated, this, [this] { bbConsultarClick(); });
    connect(txtTable, &QLineEdit::returnPressed, this, [this] { bbConsultarClick(); });
    connect(bbConsultar, &QPushButton::clicked, this, [this] { bbConsultarClick(); });
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    connect(bbSalir, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* TfrmGenerico::bbConsultarClick()
{
    const std::optional<QString> tabla = TablaGenericaAceptada(txtTable->text());
    if (!tabla)
        return nullptr;
    TModulo& modulo = Kit().modulo();
    const auto informar = dialogos.informar ? dialogos.informar : DialogosEstandar(this).informar;
    try {
        if (Kit().ContarRegistros(*tabla) >= MaxFilasGenerico) {
            informar(MensajeDemasiadosRegistros());
        } else {
            // The export puts its one viewer into the registry's area.
            ExportarExcel(modulo.dbdata().Connection, *tabla, SentenciaGenerica(*tabla), *tabla, {},
                dialogos.guardarComo ? dialogos : DialogosEstandar(this), this, m_registro);
        }
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
        return nullptr;
    }
    return m_registro ? m_registro->MostrarVisor([]() -> QWidget* { return new TfrmXlsViewer; }) : nullptr;
}

} // namespace peln
