#include "TfrmRun.h"

#include "data/windows/BloqueoEntrada.h"

#include "CursorEspera.h"
#include "ModeloColumnas.h"
#include "data/DBdata.h"
#include "data/EsperaEscritura.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/Regional.h"
#include "data/windows/RegistroVentanas.h"
#include "reports/motor/Formatear.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <algorithm>

namespace peln {

namespace {

const QString kDebeGrabar = QStringLiteral("Debe Grabar el Escenario, Antes de Continuar con esta Operación");
const QString kDetener
    = QStringLiteral("Hay un cálculo en curso.\r\nSi cierra la ventana, el cálculo se detendrá al terminar el paso "
                     "actual y no se guardará ningún resultado de este cálculo.\r\nDesea detener el cálculo?");

DataSet& escenarios(UntUtilities& kit)
{
    return kit.modulo().dbdata().qryEscenarios;
}

} // namespace

const QString TfrmRun::Clase = QStringLiteral("TfrmRun");

template <class F> auto InteraccionCronometrada::cronometrar(F f)
{
    QElapsedTimer reloj;
    reloj.start();
    struct Suma {
        qint64& total;
        QElapsedTimer& reloj;
        ~Suma() { total += reloj.elapsed(); }
    } suma{m_espera, reloj};
    return f();
}

bool InteraccionCronometrada::Preguntar(const QString& texto, const QString& titulo)
{
    return cronometrar([&] { return m_real.Preguntar(texto, titulo); });
}

void InteraccionCronometrada::Informar(const QString& texto)
{
    cronometrar([&] { m_real.Informar(texto); });
}

void InteraccionCronometrada::Error(const QString& texto)
{
    cronometrar([&] { m_real.Error(texto); });
}

void InteraccionCronometrada::Advertir(const QString& texto)
{
    cronometrar([&] { m_real.Advertir(texto); });
}

void InteraccionCronometrada::Mensaje(const QString& texto)
{
    cronometrar([&] { m_real.Mensaje(texto); });
}

bool InteraccionCronometrada::Esperando(const QString& texto, int segundos)
{
    if (!m_esperaOtra.isValid())
        m_esperaOtra.start();
    return m_real.Esperando(texto, segundos);
}

void InteraccionCronometrada::FinEspera()
{
    m_real.FinEspera();
    if (m_esperaOtra.isValid())
        m_espera += m_esperaOtra.elapsed();
    m_esperaOtra.invalidate();
}

TfrmRun::TfrmRun(UntUtilities& kit, TDatos& datos, const PasosCorrida& pasos, QWidget* parent)
    : VentanaMdi(kit, QStringLiteral("Dimensionando y Costeando..."), QString(), parent)
    , DBTodoList(new QTableView(this))
    , pbProgreso(new QProgressBar(this))
    , lbLog(new QListWidget(this))
    , DateLabel(new QLabel(this))
    , Button3(new QPushButton(QStringLiteral("Procesar"), this))
    , bbCerrar(new QPushButton(QStringLiteral("&Cerrar"), this))
    , m_datos(datos)
    , m_interaccion(kit.interaccion())
    , m_corrida(kit.modulo().dbdata().Connection, datos, m_interaccion, this)
    , m_tareas(nullptr)
{
    setObjectName(QStringLiteral("frmRun"));
    if (pasos)
        pasos(m_corrida);

    // FormCreate: the scenarios of the current project, and today's date.
    DataSet& esc = escenarios(kit);
    if (!esc.Active())
        kit.modulo().LoadEscenarios();
    m_tareas = new ModeloColumnas(&esc,
        {{QStringLiteral("Estado"), QStringLiteral("OK"), FormaColumna::Casilla},
            {QStringLiteral("IdEscenario"), QStringLiteral("Escenario")},
            {QStringLiteral("CalculadoEn"), QStringLiteral("Calculado En"), FormaColumna::Fecha, FormatoFecha()},
            {QStringLiteral("Descripcion"), QStringLiteral("Observaciones")},
            {QStringLiteral("Progreso"), QStringLiteral("Progreso"), FormaColumna::Porcentaje}},
        this);
    DBTodoList->setObjectName(QStringLiteral("DBTodoList"));
    m_tareas->Mostrar(DBTodoList);
    DBTodoList->horizontalHeader()->setStretchLastSection(true);
    DBTodoList->verticalHeader()->hide();
    connect(m_tareas, &ModeloColumnas::errorMovimiento, this, &TfrmRun::MostrarError);

    DateLabel->setObjectName(QStringLiteral("DateLabel"));
    DateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DateLabel->setText(TextoFecha(QDate::currentDate()));
    pbProgreso->setObjectName(QStringLiteral("pbProgreso"));
    pbProgreso->setRange(0, 100);
    pbProgreso->setValue(0);
    lbLog->setObjectName(QStringLiteral("Log"));
    Button3->setObjectName(QStringLiteral("Button3"));
    bbCerrar->setObjectName(QStringLiteral("bbCerrar"));

    Contenido()->addWidget(DateLabel);
    Contenido()->addWidget(DBTodoList, 2);
    Contenido()->addWidget(pbProgreso);
    Contenido()->addWidget(lbLog, 3);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Button3);
    botones->addWidget(bbCerrar);
    Contenido()->addLayout(botones);
    // Resizable, so long log lines can be read whole.
    resize(640, 520);
    lbLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(Button3, &QPushButton::clicked, this, &TfrmRun::Button3Click);
    connect(bbCerrar, &QPushButton::clicked, this, &VentanaMdi::Cerrar);

    // The model writes its log lines here while this window exists.
    m_logAnterior = m_datos.LogActual();
    m_datos.FijarLog([this](const QString& l) { Log(l); });
}

TfrmRun::~TfrmRun()
{
    m_datos.FijarLog(m_logAnterior);
}

// ---- the observer side of a run

void TfrmRun::Log(const QString& linea)
{
    lbLog->addItem(linea);
    lbLog->scrollToBottom();
}

void TfrmRun::LimpiarLog()
{
    lbLog->clear();
}

void TfrmRun::Progreso(int porcentaje)
{
    pbProgreso->setValue(porcentaje);
    const ClaveEscenario& c = m_corrida.Clave();
    m_tareas->ValorVivo({QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario")}, {c.IdProyecto, c.IdEscenario},
        QStringLiteral("Progreso"), porcentaje);
}

void TfrmRun::ProcesarEventos()
{
    QCoreApplication::processEvents();
}

// ---- running

void TfrmRun::ponerEnCurso(bool enCurso)
{
    Button3->setEnabled(!enCurso);
    emit enCursoCambiado(enCurso);
}

ResultadoCorrida TfrmRun::correr(const std::function<ResultadoCorrida()>& corrida)
{
    // A second start is refused by the run itself, without touching this one's state.
    if (m_corrida.EnCurso())
        return corrida();
    ResultadoCorrida r = ResultadoCorrida::Fallido;
    m_corrida.FijarUsuario(Kit().modulo().UsuarioActual);
    {
        CursorEspera espera;
        BloqueoEntrada bloqueo(this);
        ponerEnCurso(true);
        struct Fin {
            TfrmRun* w;
            ~Fin()
            {
                w->m_tareas->ValorVivo({}, {}, {}, {});
                w->ponerEnCurso(false);
            }
        } fin{this};
        // A lock another session holds, or its write on a shared embedded database, is waited for in
        // a box with "Cancelar".
        EsperaOtraSesion esperaOtra(Kit().modulo().dbdata().Connection, m_interaccion);
        QElapsedTimer reloj;
        reloj.start();
        const qint64 esperaAntes = m_interaccion.Espera();
        r = corrida();
        // The run's own time: the time its questions and notices waited for the user is left out.
        LineaFinal(r, std::max<qint64>(0, reloj.elapsed() - (m_interaccion.Espera() - esperaAntes)));
        // The run wrote the scenario's state by key: the task list rereads it.
        DataSet& esc = escenarios(Kit());
        if (esc.Active() && !esc.Editing())
            esc.Refresh();
    }
    if (m_cerrarAlTerminar)
        Cerrar();
    return r;
}

QString TextoDuracion(qint64 milisegundos)
{
    const qint64 segundos = milisegundos / 1000;
    if (segundos < 60)
        return QLocale().toString(milisegundos / 1000.0, 'f', 1) + QStringLiteral(" s");
    return QStringLiteral("%1 min %2 s").arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

void TfrmRun::LineaFinal(ResultadoCorrida r, qint64 milisegundos)
{
    const QString hora = QTime::currentTime().toString(FormatoHora());
    const QString duracion = TextoDuracion(milisegundos);
    switch (r) {
    case ResultadoCorrida::Calculado:
        Log(QStringLiteral("Corrida terminada a las %1 (duración %2).").arg(hora, duracion));
        break;
    case ResultadoCorrida::Detenido:
        Log(QStringLiteral("Corrida detenida a las %1 (duración %2); los resultados anteriores se conservan.")
                .arg(hora, duracion));
        break;
    case ResultadoCorrida::Fallido:
        Log(QStringLiteral("Corrida fallida a las %1 (duración %2); los resultados anteriores se conservan.")
                .arg(hora, duracion));
        break;
    default:
        break; // nothing ran
    }
}

ResultadoCorrida TfrmRun::RunOneEscenario()
{
    DataSet& esc = escenarios(Kit());
    if (!m_corrida.EnCurso()) {
        if (!Kit().ExisteEscenario())
            return ResultadoCorrida::Fallido;
        // The run writes the scenario row itself; a pending edit of it must be saved first.
        if (esc.Editing()) {
            Kit().interaccion().Informar(kDebeGrabar);
            return ResultadoCorrida::Fallido;
        }
    }
    const int proyecto = esc.Valor(esc.IndiceCampo(QStringLiteral("IdProyecto"))).toInt();
    const int escenario = esc.Valor(esc.IndiceCampo(QStringLiteral("IdEscenario"))).toInt();
    return correr([&] { return m_corrida.RunOneEscenario(proyecto, escenario); });
}

void TfrmRun::Button3Click()
{
    DataSet& esc = escenarios(Kit());
    if (!m_corrida.EnCurso() && esc.Editing()) {
        Kit().interaccion().Informar(kDebeGrabar);
        return;
    }
    const DataSet& proyectos = Kit().modulo().dbdata().qryProyectos;
    const QVariant proyecto = proyectos.Active() && proyectos.RecNo() >= 0
        ? proyectos.Valor(proyectos.IndiceCampo(QStringLiteral("IdProyecto")))
        : QVariant();
    correr([&] {
        m_corrida.Procesar(proyecto.toInt());
        return ResultadoCorrida::Calculado;
    });
}

void TfrmRun::RecargarTareas()
{
    DataSet& esc = escenarios(Kit());
    if (esc.Active() && !esc.Editing())
        esc.Refresh();
    LimpiarLog();
}

void TfrmRun::closeEvent(QCloseEvent* e)
{
    if (m_corrida.EnCurso()) {
        // The run cannot end under its own feet: it stops between steps and the window closes then.
        e->ignore();
        if (!m_cerrarAlTerminar && Kit().interaccion().Preguntar(kDetener)) {
            m_cerrarAlTerminar = true;
            m_corrida.SolicitarDetencion();
        }
        return;
    }
    VentanaMdi::closeEvent(e);
    if (e->isAccepted())
        m_datos.CerrarConsultas();
}

// ---- access from other windows

TfrmRun* AccesoCorrida::Existente() const
{
    return registro ? qobject_cast<TfrmRun*>(registro->Ventana(TfrmRun::Clase)) : nullptr;
}

TfrmRun* AccesoCorrida::Mostrar(UntUtilities& kit) const
{
    if (!registro || !datos)
        return nullptr;
    TDatos* modelo = datos;
    const PasosCorrida p = pasos;
    return qobject_cast<TfrmRun*>(
        registro->Abrir(TfrmRun::Clase, [&kit, modelo, p]() -> QWidget* { return new TfrmRun(kit, *modelo, p); }));
}

} // namespace peln
