#include "reports/windows/insumos/TRepInsumos.h"

#include "data/Campo.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/Regional.h"
#include "reports/costosred/CostosRed.h"
#include "reports/listas/ReportesLista.h"
#include "reports/windows/ApoyoInforme.h"
#include "reports/windows/vista/VerReporte.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <functional>
#include <optional>

namespace peln {

namespace {

// What the status panel says when "Procesar" ends, so the user knows it has.
QString TextoProcesoTerminado()
{
    return QStringLiteral("Proceso terminado a las %1. Pulse Imprimir para ver el informe.")
        .arg(QTime::currentTime().toString(FormatoHora()));
}

QString TextoProcesoFallido()
{
    return QStringLiteral("El proceso no terminó.");
}

// The one "Procesar" of both windows: the current scenario's figures built under the wait cursor,
// the status line saying how it went. "Imprimir" is enabled only for figures just built; a failure
// drops the earlier ones, so nothing built for other choices can be printed.
template <class Datos, class Generar>
bool ProcesarInforme(VentanaMdi& w, QPushButton* imprimir, std::optional<Datos>& datos, const Generar& generar,
    const std::function<void(const QString&)>& error)
{
    try {
        CursorEspera espera;
        imprimir->setEnabled(false);
        datos.reset();
        TModulo& modulo = w.Kit().modulo();
        const ClaveEscenarioInforme clave = ClaveEscenarioActual(modulo);
        modulo.AbrirParametrosReporte();
        w.PanelEstado()->setText(QStringLiteral("Procesando..."));
        w.PanelEstado()->repaint();
        datos = generar(modulo.dbdata().Connection, clave);
        imprimir->setEnabled(true);
        w.PanelEstado()->setText(TextoProcesoTerminado());
        return true;
    } catch (const ErrorUsuario& e) {
        datos.reset();
        w.PanelEstado()->setText(TextoProcesoFallido());
        error(e.texto());
    }
    return false;
}

// The one "Imprimir": the figures of the last "Procesar" drawn and shown in a preview.
template <class Datos, class Preparar>
informe::VistaPrevia* ImprimirInforme(VentanaMdi& w, const std::optional<Datos>& datos, const Preparar& preparar,
    const std::function<void(const QString&)>& error)
{
    if (!datos)
        return nullptr;
    try {
        std::optional<informe::Documento> doc;
        {
            CursorEspera espera;
            doc = preparar(*datos);
        }
        return informe::MostrarVista(std::move(*doc), w.windowTitle(), AreaMdiDe(&w), &w);
    } catch (const ErrorUsuario& e) {
        error(e.texto());
    }
    return nullptr;
}

// Enter in an entry field moves on to the next control.
void EnterAvanza(QWidget* ventana, QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::returnPressed, ventana, [e] {
        for (QWidget* w = e->nextInFocusChain(); w && w != e; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    });
}

QHBoxLayout* Botones(QPushButton* a, QPushButton* b, QPushButton* c)
{
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    fila->addWidget(a);
    fila->addWidget(b);
    fila->addWidget(c);
    return fila;
}

} // namespace

// ---- Supplies

TRepInsumosForm::TRepInsumosForm(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Informe de Insumos"), QString(), parent)
    , EdtCentral(new QLineEdit(this))
    , EdtAnillo(new QLineEdit(this))
    , EdtRuta(new QLineEdit(this))
    , ProcesarBtn(new QPushButton(QStringLiteral("&Procesar"), this))
    , PrintBtn(new QPushButton(QStringLiteral("&Imprimir"), this))
    , Button2(new QPushButton(QStringLiteral("&Cerrar"), this))
{
    setObjectName(QStringLiteral("RepInsumosForm"));
    EdtCentral->setObjectName(QStringLiteral("EdtCentral"));
    EdtAnillo->setObjectName(QStringLiteral("EdtAnillo"));
    EdtRuta->setObjectName(QStringLiteral("EdtRuta"));
    ProcesarBtn->setObjectName(QStringLiteral("ProcesarBtn"));
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* rejilla = new QGridLayout;
    const std::pair<const char*, QLineEdit*> campos[]
        = {{"Central: ", EdtCentral}, {"Anillo: ", EdtAnillo}, {"Ruta: ", EdtRuta}};
    int fila = 0;
    for (const auto& [texto, edit] : campos) {
        rejilla->addWidget(new QLabel(QString::fromUtf8(texto), this), fila, 0);
        rejilla->addWidget(edit, fila, 1);
        rejilla->addWidget(new QLabel(QStringLiteral("(Opcional)"), this), fila, 2);
        EnterAvanza(this, edit);
        ++fila;
    }
    Contenido()->addLayout(rejilla);
    Contenido()->addLayout(Botones(ProcesarBtn, PrintBtn, Button2));
    setTabOrder(ProcesarBtn, PrintBtn);
    resize(469, 189);

    PrintBtn->setEnabled(false);
    connect(ProcesarBtn, &QPushButton::clicked, this, [this] { ProcesarBtnClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TRepInsumosForm::showEvent(QShowEvent* e)
{
    VentanaMdi::showEvent(e);
    EnfocarAlMostrar(ProcesarBtn);
}

bool TRepInsumosForm::ProcesarBtnClick()
{
    const FiltrosInsumos filtros = FiltrosInsumos::Leer(EdtCentral->text(), EdtAnillo->text(), EdtRuta->text());
    return ProcesarInforme(
        *this, PrintBtn, m_datos,
        [&](Conexion& con, const ClaveEscenarioInforme& clave) { return GenerarInsumos(con, clave, filtros); },
        [this](const QString& t) { MostrarError(t); });
}

informe::VistaPrevia* TRepInsumosForm::PrintBtnClick()
{
    return ImprimirInforme(
        *this, m_datos, [](const InformeInsumos& d) { return PrepararInsumos(d); },
        [this](const QString& t) { MostrarError(t); });
}

// ---- E1

TRepE1Form::TRepE1Form(UntUtilities& kit, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Informe de E1s"), QString(), parent)
    , lucServicios(new QComboBox(this))
    , EdtProbabilidadPerdida(new QLineEdit(this))
    , lbTituloModo(new QLabel(QStringLiteral("Modo de Tráfico: "), this))
    , lucModoTrafico(new QComboBox(this))
    , lbModoTrafico(new QLabel(this))
    , EjecBtn(new QPushButton(QStringLiteral("&Procesar"), this))
    , PrintBtn(new QPushButton(QStringLiteral("&Imprimir"), this))
    , Button2(new QPushButton(QStringLiteral("&Cerrar"), this))
{
    setObjectName(QStringLiteral("RepE1Form"));
    lucServicios->setObjectName(QStringLiteral("lucServicios"));
    EdtProbabilidadPerdida->setObjectName(QStringLiteral("EdtProbabilidadPerdida"));
    lucModoTrafico->setObjectName(QStringLiteral("lucModoTrafico"));
    lbModoTrafico->setObjectName(QStringLiteral("lbModoTrafico"));
    EjecBtn->setObjectName(QStringLiteral("EjecBtn"));
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    Button2->setObjectName(QStringLiteral("Button2"));

    const QStringList servicios = ServiciosE1();
    for (int i = 0; i < servicios.size(); ++i)
        lucServicios->addItem(servicios[i], i + 1);

    TModulo& modulo = Kit().modulo();
    Conexion& con = modulo.dbdata().Connection;
    for (const auto& [modo, texto] : ModosTraficoLista(con))
        lucModoTrafico->addItem(texto, modo);

    // The scenario's own loss probability for direct routes is proposed.
    QVariant probabilidad;
    try {
        probabilidad = ProbabilidadPropuesta(con, ClaveEscenarioActual(modulo));
    } catch (const ErrorUsuario&) {
    }
    EdtProbabilidadPerdida->setText(
        probabilidad.isValid() && !probabilidad.isNull() ? TextoProbabilidad(probabilidad.toDouble()) : QString());

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(new QLabel(QStringLiteral("Servicio Principal:"), this), 0, 0);
    rejilla->addWidget(lucServicios, 0, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Probabilidad de Pérdida: "), this), 1, 0);
    rejilla->addWidget(EdtProbabilidadPerdida, 1, 1);
    rejilla->addWidget(lbTituloModo, 2, 0);
    rejilla->addWidget(lucModoTrafico, 2, 1);
    rejilla->addWidget(lbModoTrafico, 2, 2);
    Contenido()->addLayout(rejilla);
    Contenido()->addLayout(Botones(EjecBtn, PrintBtn, Button2));
    resize(469, 189);
    EnterAvanza(this, EdtProbabilidadPerdida);

    lucModoTrafico->setCurrentIndex(lucModoTrafico->findData(1));
    lucServiciosChange();
    PrintBtn->setEnabled(false);
    connect(lucServicios, &QComboBox::currentIndexChanged, this, [this] { lucServiciosChange(); });
    connect(lucModoTrafico, &QComboBox::currentIndexChanged, this, [this] { lucModoTraficoChange(); });
    connect(EdtProbabilidadPerdida, &QLineEdit::textChanged, this, [this] { Invalidar(); });
    connect(EjecBtn, &QPushButton::clicked, this, [this] { EjecBtnClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TRepE1Form::showEvent(QShowEvent* e)
{
    VentanaMdi::showEvent(e);
    EnfocarAlMostrar(lucServicios);
}

void TRepE1Form::Invalidar()
{
    PrintBtn->setEnabled(false);
}

void TRepE1Form::lucServiciosChange()
{
    const QVariant codigo = lucServicios->currentData();
    m_servicio = codigo.isValid() ? codigo.toInt() : 1;
    const bool basico = TextoServicio(m_servicio) == QLatin1String("TPBCL");
    if (!basico)
        m_modo = 1;
    // The look-up always shows the mode in force.
    {
        const QSignalBlocker bloqueo(lucModoTrafico);
        lucModoTrafico->setCurrentIndex(lucModoTrafico->findData(m_modo));
    }
    lbModoTrafico->clear();
    lbTituloModo->setVisible(basico);
    lucModoTrafico->setVisible(basico);
    lbModoTrafico->setVisible(basico);
    Invalidar();
}

void TRepE1Form::lucModoTraficoChange()
{
    const QVariant modo = lucModoTrafico->currentData();
    m_modo = modo.isValid() ? modo.toInt() : 1;
    lbModoTrafico->setText(LineaServicios(Kit().modulo().dbdata().Connection, m_modo));
    Invalidar();
}

bool TRepE1Form::EjecBtnClick()
{
    const QVariant codigo = lucServicios->currentData();
    m_servicio = codigo.isValid() ? codigo.toInt() : 1;
    const QString probabilidad = EdtProbabilidadPerdida->text();
    return ProcesarInforme(
        *this, PrintBtn, m_datos,
        [&](Conexion& con, const ClaveEscenarioInforme& clave) {
            return CalcularE1(con, clave, m_servicio, m_modo, LeerProbabilidad(probabilidad));
        },
        [this](const QString& t) { MostrarError(t); });
}

informe::VistaPrevia* TRepE1Form::PrintBtnClick()
{
    return ImprimirInforme(
        *this, m_datos, [](const InformeE1& d) { return PrepararE1(d); },
        [this](const QString& t) { MostrarError(t); });
}

} // namespace peln
