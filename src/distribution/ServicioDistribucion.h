#pragma once
// "Calcular" of the two distribution windows, without a window: the module check,
// the two runs of the scenario (basic traffic only, then basic plus interconnection
// traffic), the costs and the demand collected into the distribution's input tables,
// the split, the totals and the summaries written under the window's type, with whose
// they are. From the first write on everything is one transaction, the runs nested in
// it, that reads one state of the database to its commit and holds the distribution's
// tables and the scenario: a refused or failed run, a refused weight, another session
// holding them or any error rolls all of it back, so the scenario's amounts and the
// earlier results stay as they were.
//
//   CorredorModelo corredor(con, datos, interaccion, RegistrarPasosModelo);
//   ServicioDistribucion s(con, TipoDistribucion::Incremental);
//   const ResultadoDistribucion r = s.Calcular(idProyecto, idEscenario, corredor);

#include "Totales.h"
#include "data/Interaccion.h"
#include "data/Numeros.h"
#include "libro/ExportarConsulta.h"
#include "model/Corrida.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace peln {

class OperacionBloqueada;

class Conexion;
class TDatos;

namespace distribucion {

// How the distribution runs the model for a scenario.
class CorredorEscenario {
public:
    virtual ~CorredorEscenario() = default;
    // The module load check with its questions, before anything is written.
    virtual bool VerificarModulos(int idProyecto, int idEscenario) = 0;
    // One run inside the caller's open transaction; `titulo` is the run window's caption.
    virtual ResultadoCorrida Correr(int idProyecto, int idEscenario, const QString& titulo) = 0;
    // What the last run had to say (its failure), to be shown once the transaction is closed.
    virtual QString MensajeCorrida() const = 0;
    // Asked while a run is in progress: it stops before its next step.
    virtual void Detener() { }
};

// The model's own run (Corrida) with every step method bound. The check asks the user;
// the runs, which happen inside the distribution's transaction, keep their messages for
// later and take the check's answers, so no dialog waits while the transaction is open.
class CorredorModelo : public CorredorEscenario {
public:
    CorredorModelo(Conexion& con, TDatos& datos, Interaccion& interaccion, const std::function<void(Corrida&)>& pasos,
        ObservadorCorrida* observador = nullptr);

    bool VerificarModulos(int idProyecto, int idEscenario) override;
    ResultadoCorrida Correr(int idProyecto, int idEscenario, const QString& titulo) override;
    QString MensajeCorrida() const override { return m_diferida.mensajes.join(QStringLiteral("\n")); }
    void Detener() override { m_corrida.SolicitarDetencion(); }

    Corrida& corrida() { return m_corrida; }

private:
    struct Diferida : Interaccion {
        Interaccion* directa = nullptr; // while set, everything goes straight to the user
        QStringList mensajes;
        bool Preguntar(const QString& texto, const QString& titulo) override;
        void Informar(const QString& texto) override;
        void Error(const QString& texto) override;
    };
    Interaccion& m_interaccion;
    Diferida m_diferida;
    Corrida m_corrida;
};

struct ResultadoDistribucion {
    bool hecho = false;
    bool detenido = false; // the user stopped it; everything was rolled back
    QString mensaje; // why it stopped; empty when the user was already told
    // One line per cost the distribution leaves out: a costed line or account missing from the
    // input or hierarchy tables, an account allocated to no line.
    QStringList avisos;
    double costoEscenario = 0; // the scenario's annual costs as the second run wrote them (CostoAnualEscenario)
    double noAsignado = 0; // the part of it the warnings name, whole units
    double distribuido = 0; // item 12 of the summary: what the services' costs add up to
    // The traffic mode the scenario had before and the one it is left computed in ("2 - ..."), as the
    // closing message names them.
    QString modoAnterior, modoFinal;
    Distribucion calculo;
    Demanda demanda;
    std::vector<Ponderador> ponderadores;
};

class ServicioDistribucion {
public:
    ServicioDistribucion(Conexion& con, TipoDistribucion tipo);
    // The logged-on user: stored with the results, and named to another session that waits for them.
    void FijarUsuario(const QString& usuario) { m_usuario = usuario; }

    // The whole "Calcular" for the scenario. `progreso` receives 0 to 100.
    ResultadoDistribucion Calcular(
        int idProyecto, int idEscenario, CorredorEscenario& corredor, const std::function<void(int)>& progreso = {});
    // Asked while "Calcular" runs (from its progress or from a window): it stops at the next
    // step, the run in progress included, and rolls everything back.
    void SolicitarDetencion();

    // The closing line of a distribution: "... con N advertencia(s)", the amount left out and the
    // traffic mode the scenario is left computed in.
    static QString TextoFinal(const ResultadoDistribucion& r);

    // The runs leave the scenario in the mode of the second one, with that run's costs.
    static constexpr int ModoFinal = 2;
    // "El escenario queda calculado en el modo de tráfico ..." with the earlier mode when it differs.
    static QString TextoModoFinal(const ResultadoDistribucion& r);
    // The scenario's traffic mode as "n - description", or empty without a parameters row.
    static QString ModoEscenario(Conexion& con, int idProyecto, int idEscenario);
    // What "Calcular" asks before it starts when the scenario is in another mode than ModoFinal;
    // empty when there is nothing to ask.
    static QString PreguntaModo(Conexion& con, int idProyecto, int idEscenario);

    // The demand figures as InfoCXDistr holds them (SA and total links come from the run).
    static Demanda LeerDemanda(Conexion& con);
    static std::vector<Ponderador> CargarPonderadores(Conexion& con);
    static void GuardarPonderadores(Conexion& con, const std::vector<Ponderador>& ponderadores);
    // The working rows of both hierarchies, with the costs of the input tables. Input rows with
    // a cost and no hierarchy row go to `faltantes`, their amount to `montoFaltante`.
    std::vector<FilaReparto> CargarFilas(QStringList* faltantes = nullptr, double* montoFaltante = nullptr) const;

    // How the scenario's cost came out of the stored distribution of a type, and whose it is; `hay`
    // false when that type was never distributed on this database.
    struct Cuadre {
        bool hay = false;
        double costoEscenario = 0, distribuido = 0, noAsignado = 0, markup = 0;
        std::size_t filas = 0; // result lines, each with its shares rounded to whole units
        // Distributed and left out beyond the scenario's cost (negative: short of it).
        double exceso() const { return distribuido + noAsignado - costoEscenario; }
        // Whose: 0 for results stored before the program kept it.
        int IdProyecto = 0, IdEscenario = 0;
        QString escenario; // the scenario's name now; empty once it is deleted
        QString modo; // the traffic mode of the second run, "n - description"
        QString usuario;
        QDateTime fecha;
        bool conocido() const { return IdEscenario != 0; }
        bool esDe(int idProyecto, int idEscenario) const
        {
            return conocido() && IdProyecto == idProyecto && IdEscenario == idEscenario;
        }
        // Whether the excess is more than the rounding of the lines' costs and shares can give.
        bool descuadrado() const { return std::abs(exceso()) > ToleranciaRedondeo(filas); }
        // The amounts to the cent as they are shown: costo + exceso = distribuido + noAsignado + redondeo
        // exactly. Within the rounding's tolerance there is no excess and what the lines' whole units
        // leave is the rounding; beyond it the difference is the excess and no rounding is told apart.
        struct Montos {
            Currency costo, distribuido, noAsignado, redondeo, exceso;
        };
        Montos EnMontos() const;
    };
    static Cuadre LeerCuadre(Conexion& con, TipoDistribucion tipo);
    // "Distribución del escenario ... (modo ...), calculada por ... el ...", dates and numbers as the
    // regional setting writes them.
    static QString TextoAutoria(const Cuadre& c);
    // The same of a distribution just computed.
    static Cuadre CuadreDe(const ResultadoDistribucion& r);
    // What rounding each of `filas` lines' cost and its four shares to whole units may leave between
    // the scenario's cost and distributed plus unallocated; beyond it the distribution warns.
    static double ToleranciaRedondeo(std::size_t filas) { return 2.5 * double(filas) + 1.0; }

    // The rows the "Exportar" button of `tabla` (ResultadosDistr, ResumenDistr, ResumenDistrRedAb)
    // writes for a type, with whose they are as its first line, all read in one state. The summary's
    // twelve items are followed by how the scenario's cost came out, as the Resumen tab shows it.
    static TablaExportacion Exportacion(Conexion& con, TipoDistribucion tipo, const QString& tabla);
    // The lines below the summary's items: label and amount, the rows that add up in order.
    static std::vector<std::pair<QString, Currency>> LineasCuadre(const Cuadre::Montos& m);
    // The order the tab and the export show a summary's rows in: the items have no key, so they go
    // in their own order (any other after them, by its text). The statement's values are bound
    // from ParametrosOrdenResumen().
    static QString OrdenResumen();
    static std::vector<std::pair<QString, QVariant>> ParametrosOrdenResumen();
    // The order of a result's lines: the table's unique key, nulls first on every engine.
    static QString OrdenResultados();

private:
    struct Ejecucion;
    // The checks before anything runs or is written; false with `mensaje` when one refuses.
    bool comprobar(const ClaveEscenario& clave, CorredorEscenario& corredor, QString& mensaje);
    // Whether the user asked to stop; if so everything is rolled back.
    bool detenido(Ejecucion& x);
    // One run of the scenario in a traffic mode; false when it did not compute (all rolled back).
    bool correr(Ejecucion& x, int modoTrafico, const QString& titulo);
    // The weighted type's weights for this demand, stored; none when they are refused (rolled back).
    std::optional<std::vector<Ponderador>> ponderar(Ejecucion& x, const Demanda& demanda);
    // The warnings of the accounts allocated to no line, with their amounts in `noAsignado`.
    static void avisarSinAsignar(ResultadoDistribucion& r);
    // The warning of an allocation that gave out more (or less) than the scenario's cost.
    static void avisarExceso(ResultadoDistribucion& r);
    // The distribution proper, inside the operation whose locks are held: from the zeroed inputs
    // to the commit. `x.r` comes with what was checked before.
    ResultadoDistribucion distribuir(Ejecucion& x, const std::function<void(int)>& avance);
    void ponerEnCeroEntradas(const ClaveEscenario& clave);
    void prepararCorrida(const ClaveEscenario& clave, int modoTrafico);
    // The costed lines and accounts that have no input row go to `faltantes`.
    void copiarCostos(const ClaveEscenario& clave, const QString& columna, QStringList* faltantes = nullptr,
        double* montoFaltante = nullptr);
    Demanda demandaPrimeraCorrida(const ClaveEscenario& clave);
    void escribirDemanda(const Demanda& d);
    void guardarResultados(const Distribucion& d);
    void guardarResumen(const Distribucion& d);
    void guardarCuadre(const ResultadoDistribucion& r, const ClaveEscenario& clave);

    Conexion& m_con;
    TipoDistribucion m_tipo;
    QString m_usuario;
    bool m_detener = false;
    CorredorEscenario* m_corredor = nullptr; // while Calcular runs
};

} // namespace distribucion
} // namespace peln
