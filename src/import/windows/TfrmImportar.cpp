/*
 * Builds the external-source import window and runs one load per operator format. The constructor
 * lays out a four-column grid of format buttons, the close and help buttons, some hidden buttons,
 * a summary label, a read-only grid over a log query, and a progress bar. A format button's click
 * goes to ImportarFormato, which wires a CicloCargue's callbacks to these widgets and runs it with
 * CorrerAsistente; by default that opens the import wizard modally. m_ocupado keeps loads from
 * overlapping, and m_espera keeps the wait cursor's pushes and restores paired.
 */
#include "TfrmImportar.h"

#include "AsistenteImportacion.h"
#include "data/Conexion.h"
#include "data/DBdata.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "data/ModeloDataSet.h"
#include "data/Modulo.h"
#include "import/PosteoFilas.h"
#include "import/Validacion.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace peln {

using namespace importar;

TfrmImportar::TfrmImportar(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Importar de fuentes Externas"),
        QStringLiteral("proyecto.chm::/kovi/cargue_datos.htm"), parent)
{
    setObjectName(QStringLiteral("frmImportar"));
    resize(825, 491);

    auto* superior = new QHBoxLayout;
    auto* rejilla = new QGridLayout;
    // i counts the buttons made so far; a button goes to row i / 4 and column i % 4, so the sixth
    // (i = 5) lands in row 1, column 1.
    int i = 0;
    for (const FormatoImportacion& f : FormatosImportacion()) {
        auto* b = new QPushButton(f.titulo, this);
        b->setObjectName(f.boton);
        b->setToolTip(f.pista);
        // f is captured by copy, so each button keeps its own format after the loop's variable is
        // gone.
        connect(b, &QPushButton::clicked, this, [this, f] { ImportarFormato(f); });
        rejilla->addWidget(b, i / 4, i % 4);
        BotonesFormato.push_back(b);
        ++i;
    }
    superior->addLayout(rejilla, 1);
    auto* lateral = new QVBoxLayout;
    bbCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    bbCerrar->setObjectName(QStringLiteral("bbCerrar"));
    connect(bbCerrar, &QPushButton::clicked, this, &QWidget::close);
    bbHelp = new QPushButton(QStringLiteral("&Ayuda"), this);
    bbHelp->setObjectName(QStringLiteral("bbHelp"));
    connect(bbHelp, &QPushButton::clicked, this, &VentanaMdi::MostrarAyuda);
    lateral->addWidget(bbCerrar);
    lateral->addWidget(bbHelp);
    lateral->addStretch();
    superior->addLayout(lateral);

    // Buttons the window keeps out of sight.
    const auto oculto = [this](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->hide();
        return b;
    };
    BitBtn1 = oculto(QStringLiteral("&Reporte"), "BitBtn1");
    BitBtn2 = oculto(QStringLiteral("&Ayuda"), "BitBtn2");
    bbTraficoNew = oculto(QStringLiteral("Tráfico"), "bbTraficoNew");
    bbEnrutamientoNew = oculto(QStringLiteral("Enrutamiento"), "bbEnrutamientoNew");

    lbResumen = new QLabel(this);
    lbResumen->setObjectName(QStringLiteral("lbResumen"));
    lbResumen->setWordWrap(true);
    auto* etiqueta = new QLabel(QStringLiteral("Log de Datos No Cargados"), this);
    dbGridLog = new QTableView(this);
    dbGridLog->setObjectName(QStringLiteral("dbGridLog"));
    dbGridLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The log query starts with no text; mostrarLog opens it on the current format's table through
    // AbrirLog.
    m_log = new DataSet(kit.modulo().dbdata().Connection, QString(), this);
    m_log->setObjectName(QStringLiteral("qryLog"));
    m_modeloLog = new ModeloDataSet(m_log, this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);

    Contenido()->addLayout(superior);
    Contenido()->addWidget(lbResumen);
    Contenido()->addWidget(etiqueta);
    Contenido()->addWidget(dbGridLog, 1);
    Contenido()->addWidget(ProgressBar);

    PanelAccion = PanelEstado();
    PanelAccion->setText(QStringLiteral("Acción"));
    m_panelCargue = new QLabel(this);
    m_panelCargue->setObjectName(QStringLiteral("PanelCargue"));
    BarraEstado()->addWidget(m_panelCargue, 1);
    BarraEstado()->addWidget(new QLabel(this));

    // ImportarFormato hands this member to the cycle rather than correrAsistente itself, so a
    // runner set after construction is the one used.
    CorrerAsistente = [this](const ContextoCargue& c) { return correrAsistente(c); };
}

TfrmImportar::~TfrmImportar()
{
    // Restores the cursor if the window is destroyed while a wait is on, so no wait cursor is left
    // pushed on the application.
    espera(false);
}

void TfrmImportar::espera(bool si)
{
    // Only a change of state pushes or pops: espera(true) twice pushes once, and a single
    // espera(false) then restores it.
    if (si && !m_espera)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!si && m_espera)
        QApplication::restoreOverrideCursor();
    m_espera = si;
}

void TfrmImportar::mostrarLog(bool si)
{
    // Before any format has run, m_tablaLog is empty, so the grid stays without a model even when
    // the cycle asks to show the log.
    if (!si || m_tablaLog.isEmpty()) {
        dbGridLog->setModel(nullptr);
        m_log->Close();
        return;
    }
    AbrirLog(*m_log, m_tablaLog, m_versionLog);
    dbGridLog->setModel(m_modeloLog);
    // Each column as wide as what it holds: a refusal's reason reads whole (the grid scrolls).
    dbGridLog->resizeColumnsToContents();
}

ResultadoAsistente TfrmImportar::correrAsistente(const ContextoCargue& contexto)
{
    // The wizard is modal and local; what it imported and the warned rows are read after exec
    // returns, before it is destroyed.
    AsistenteImportacion asistente(Kit().modulo().dbdata().Connection, contexto, this);
    // The wizard closes when it has imported.
    asistente.exec();
    return {asistente.Importado(), asistente.Resultado().advertencias};
}

void TfrmImportar::ImportarFormato(const FormatoImportacion& formato)
{
    // A second click while a load runs is ignored; the flag is cleared only once the cycle has
    // returned or thrown ErrorUsuario.
    if (m_ocupado)
        return;
    m_ocupado = true;
    for (QPushButton* b : BotonesFormato)
        b->setEnabled(false);
    lbResumen->clear();
    try {
        TModulo& modulo = Kit().modulo();
        modulo.AbrirPreferencias();
        PreferenciasCargue p;
        p.idVersion = modulo.VersionPorDefecto();
        // The attached localities are read only when the preferences query is open and has a row;
        // otherwise they keep their default.
        if (modulo.QryPreferencias.Active() && !modulo.QryPreferencias.IsEmpty())
            p.localidadesAdjuntas
                = modulo.QryPreferencias.Valor(modulo.QryPreferencias.RecNo(), QStringLiteral("LocalidadesAdjuntas"));
        CicloCargue ciclo(modulo.dbdata().Connection, Kit().interaccion());
        ciclo.usuario = modulo.UsuarioActual;
        // The log's table and version are set before the cycle runs, because the cycle calls
        // mostrarLog while it works.
        m_tablaLog = formato.tabla;
        m_versionLog = p.idVersion.toInt();
        ciclo.MostrarLog = [this](bool si) { mostrarLog(si); };
        ciclo.Repintar = [this] { repaint(); };
        ciclo.Espera = [this](bool si) { espera(si); };
        ciclo.Exportar = [this](const ExportacionCargue& e) {
            if (Exportar)
                Exportar(e);
        };
        ciclo.avance.estado = [this](const QString& t) {
            m_panelCargue->setText(t);
            // An empty status text marks the end of a stage, so the bar goes back to zero.
            if (t.isEmpty())
                ProgressBar->setValue(0);
            m_panelCargue->repaint();
        };
        // The end of the load in words, and the bar full.
        ciclo.Terminado = [this](const ResumenCargue& r) {
            lbResumen->setText(r.texto());
            m_panelCargue->setText(r.texto());
            // A maximum and value of 1 draw the bar full whatever the step count was.
            ProgressBar->setMaximum(1);
            ProgressBar->setValue(1);
        };
        // QProgressBar shows a busy indicator when its range is 0 to 0; n = 0 becomes a maximum of
        // 1.
        ciclo.avance.maximo = [this](int n) { ProgressBar->setMaximum(std::max(n, 1)); };
        ciclo.avance.paso = [this](int n) {
            ProgressBar->setValue(n);
            // Repaints the bar and labels during a long load while user input stays queued, so no
            // click reaches the window mid-load.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        ciclo.Ejecutar(formato, p, CorrerAsistente);
    } catch (const ErrorUsuario& e) {
        // The wait cursor is restored before the message box, so the error is not shown under it.
        espera(false);
        MostrarError(e.texto());
    }
    for (QPushButton* b : BotonesFormato)
        b->setEnabled(true);
    m_ocupado = false;
}

} // namespace peln
