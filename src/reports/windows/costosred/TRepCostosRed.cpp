#include "reports/windows/costosred/TRepCostosRed.h"

#include "reports/windows/ApoyoInforme.h"

#include "data/Campo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "reports/listas/CostoLinea.h"
#include "reports/listas/ReportesLista.h"
#include "reports/windows/vista/VerReporte.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPushButton>
#include <QTimer>

namespace peln {

TRepCostosRedForm::TRepCostosRedForm(UntUtilities& kit, NivelCostosRed nivel, QWidget* parent)
    : VentanaMdi(kit, CaptionCostosRed(nivel), QString(), parent)
    , PrintBtn(new QPushButton(QStringLiteral("&Imprimir"), this))
    , Button2(new QPushButton(QStringLiteral("&Cerrar"), this))
    , m_nivel(nivel)
{
    setObjectName(nivel == NivelCostosRed::Componentes ? QStringLiteral("RepCostosRedCompForm")
            : nivel == NivelCostosRed::Subcomponentes  ? QStringLiteral("RepCostosRedSubcForm")
                                                       : QStringLiteral("RepCostosRedElemForm"));
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    Button2->setObjectName(QStringLiteral("Button2"));
    if (nivel == NivelCostosRed::Componentes) {
        DBChart1 = new QChartView(this);
        DBChart1->setObjectName(QStringLiteral("DBChart1"));
        DBChart1->setRenderHint(QPainter::Antialiasing);
        DBChart1->chart()->setTitle(QStringLiteral("Costo de Red"));
        DBChart1->chart()->legend()->setAlignment(Qt::AlignRight);
        Contenido()->addWidget(DBChart1, 1);
        PintarGrafico();
    }
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(PrintBtn);
    botones->addWidget(Button2);
    Contenido()->addLayout(botones);
    if (nivel == NivelCostosRed::Componentes)
        resize(632, 446);
    else
        resize(352, 146);

    PrintBtn->setEnabled(false);
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TRepCostosRedForm::showEvent(QShowEvent* e)
{
    VentanaMdi::showEvent(e);
    if (m_primeraActivacion)
        QTimer::singleShot(0, this, &TRepCostosRedForm::FormActivate);
}

void TRepCostosRedForm::FormActivate()
{
    if (!m_primeraActivacion)
        return;
    m_primeraActivacion = false;
    Interaccion& ui = Kit().modulo().interaccion();
    if (!ui.Preguntar(PreguntaCostosRed(m_nivel)))
        return;
    try {
        GenerarCostosRed();
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    PintarGrafico();
}

bool TRepCostosRedForm::GenerarCostosRed()
{
    CursorEspera espera;
    PrintBtn->setEnabled(false);
    m_datos.reset();
    TModulo& modulo = Kit().modulo();
    const ClaveEscenarioInforme k = ClaveEscenarioActual(modulo);
    modulo.AbrirParametrosReporte();
    Conexion& con = modulo.dbdata().Connection;
    // The stored state: a run may have changed it since the data set was read.
    if (!EscenarioCalculado(con, k.IdProyecto, k.IdEscenario)) {
        modulo.interaccion().Advertir(MensajeEscenarioNoCalculado(k.IdEscenario));
        return false;
    }
    m_datos = peln::GenerarCostosRed(con, {k.IdVersion, k.IdProyecto, k.IdEscenario}, m_nivel);
    PrintBtn->setEnabled(true);
    if (!m_datos->advertencias.isEmpty())
        modulo.interaccion().Advertir(m_datos->advertencias.join(u'\n'));
    return true;
}

informe::VistaPrevia* TRepCostosRedForm::PrintBtnClick()
{
    if (!m_datos)
        return nullptr;
    try {
        std::optional<informe::Documento> doc;
        {
            CursorEspera espera;
            doc = PrepararCostosRed(*m_datos);
        }
        return informe::MostrarVista(std::move(*doc), windowTitle(), AreaMdiDe(this), this);
    } catch (const ErrorUsuario& e) {
        MostrarError(e.texto());
    }
    return nullptr;
}

void TRepCostosRedForm::PintarGrafico()
{
    if (!DBChart1)
        return;
    QChart* grafico = DBChart1->chart();
    grafico->removeAllSeries();
    auto* serie = new QPieSeries(grafico);
    if (m_datos)
        for (const auto& [nombre, valor] : m_datos->Porciones())
            serie->append(nombre, valor)->setLabelVisible(true);
    grafico->addSeries(serie);
}

} // namespace peln
