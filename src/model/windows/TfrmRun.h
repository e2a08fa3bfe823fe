#pragma once
// The run window (frmRun, "Dimensionando y Costeando..."): the current project's
// scenarios as a task list, a progress bar, the run log and "Procesar". It runs
// the model through Corrida and shows what the run reports. While a run is in
// progress the program repaints but takes no input outside this window; closing
// it asks, and stops the run before its next step (the run rolls back).

#include "data/Interaccion.h"
#include "data/windows/VentanaMdi.h"
#include "model/Corrida.h"

#include <QElapsedTimer>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;

namespace peln {

class ModeloColumnas;
class RegistroVentanas;
class TDatos;

// Binds the step methods of a run (the application gives RegistrarPasosModelo).
using PasosCorrida = std::function<void(Corrida&)>;

// "12,3 s" below a minute, "2 min 05 s" from there.
QString TextoDuracion(qint64 milisegundos);

// The user's dialogs, timed: how long they kept the program waiting, so a run's
// duration counts only its own work.
class InteraccionCronometrada : public Interaccion {
public:
    explicit InteraccionCronometrada(Interaccion& real)
        : m_real(real)
    {
    }
    bool Preguntar(const QString& texto, const QString& titulo = QString()) override;
    void Informar(const QString& texto) override;
    void Error(const QString& texto) override;
    void Advertir(const QString& texto) override;
    void Mensaje(const QString& texto) override;
    // The wait for another session's lock counts as a dialog's, from its first showing to its end.
    bool Esperando(const QString& texto, int segundos) override;
    void FinEspera() override;
    // Milliseconds spent in dialogs since this object was made.
    qint64 Espera() const { return m_espera; }

private:
    template <class F> auto cronometrar(F f);
    Interaccion& m_real;
    qint64 m_espera = 0;
    QElapsedTimer m_esperaOtra;
};

class TfrmRun : public VentanaMdi, public ObservadorCorrida {
    Q_OBJECT
public:
    // The window's name in the window registry.
    static const QString Clase;

    TfrmRun(UntUtilities& kit, TDatos& datos, const PasosCorrida& pasos, QWidget* parent = nullptr);
    ~TfrmRun() override;

    // Runs the model for the current scenario (the current record of the scenarios data set)
    // and says how it ended; refusals and errors are shown to the user.
    ResultadoCorrida RunOneEscenario();
    // "Procesar": every scenario of the current project in turn.
    void Button3Click();
    bool EnCurso() const { return m_corrida.EnCurso(); }
    // After scenarios were enabled again: the task list rereads them and the log is emptied.
    void RecargarTareas();

    Corrida& corrida() { return m_corrida; }
    ModeloColumnas* Tareas() const { return m_tareas; }

    QTableView* DBTodoList;
    QProgressBar* pbProgreso;
    QListWidget* lbLog;
    QLabel* DateLabel;
    QPushButton* Button3;
    QPushButton* bbCerrar;

    // ObservadorCorrida
    void Log(const QString& linea) override;
    void LimpiarLog() override;
    // The log's last line of a run that ran: how it ended, when, and how long it took.
    void LineaFinal(ResultadoCorrida r, qint64 milisegundos);
    void Progreso(int porcentaje) override;
    void ProcesarEventos() override;

signals:
    // A run started or ended: windows disable what would change the running scenario.
    void enCursoCambiado(bool enCurso);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ResultadoCorrida correr(const std::function<ResultadoCorrida()>& corrida);
    void ponerEnCurso(bool enCurso);

    TDatos& m_datos;
    InteraccionCronometrada m_interaccion; // before the run, which asks through it
    Corrida m_corrida;
    ModeloColumnas* m_tareas;
    TDatos::SalidaLog m_logAnterior;
    bool m_cerrarAlTerminar = false;
};

// How another window reaches the program's one run window.
struct AccesoCorrida {
    RegistroVentanas* registro = nullptr;
    TDatos* datos = nullptr;
    PasosCorrida pasos;

    // The open run window, or null.
    TfrmRun* Existente() const;
    // The run window, created when missing, shown and brought forward; null when the
    // program has no model to run.
    TfrmRun* Mostrar(UntUtilities& kit) const;
};

} // namespace peln
