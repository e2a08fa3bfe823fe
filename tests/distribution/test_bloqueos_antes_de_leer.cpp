// Two analysts on one database. Ana's run or distribution stops inside its work; Luis computes the
// same scenario, another scenario of the same operator and locality, or distributes one of them. Ana
// goes on while Luis waits, or only after Luis stopped waiting: Luis's work then ends as it ends one
// after the other, or is refused naming Ana's work; never with the message of a state read before
// her commit.

#include "BaseDatosPrueba.h"
#include "CorredorPrueba.h"
#include "RedEjemplo.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/EsperaEscritura.h"
#include "model/Datos.h"

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;
using namespace peln::ejemplo;

enum class Obra { Corrida, Distribucion };

const QString kViejo = QStringLiteral("después de que esta empezó a leerla");

// Ana's program in its own thread and connection: her run stops before its operating costs, her
// distribution before its second run, until she is let go.
class Ana {
public:
    Ana(const QString& cadena, Obra obra, int escenario)
        : m_hilo([this, cadena, obra, escenario] { trabajar(cadena, obra, escenario); })
    {
        std::unique_lock l(m_m);
        m_cv.wait(l, [this] { return m_pausada || m_terminada; });
    }
    ~Ana() { Terminar(); }

    bool Pausada()
    {
        std::lock_guard l(m_m);
        return m_pausada && !m_terminada;
    }
    void Soltar()
    {
        {
            std::lock_guard l(m_m);
            m_soltar = true;
        }
        m_cv.notify_all();
    }
    bool Terminada()
    {
        std::lock_guard l(m_m);
        return m_terminada;
    }
    // Lets her go and waits for her end: whether her work was done, and what she was told.
    std::pair<bool, QString> Terminar()
    {
        Soltar();
        if (m_hilo.joinable())
            m_hilo.join();
        return {m_hecho, m_mensaje};
    }

private:
    void pausa()
    {
        std::unique_lock l(m_m);
        m_pausada = true;
        m_cv.notify_all();
        m_cv.wait(l, [this] { return m_soltar; });
    }

    void trabajar(const QString& cadena, Obra obra, int escenario)
    {
        try {
            Conexion con;
            con.Abrir(cadena);
            Nada nada;
            TDatos datos(con);
            if (obra == Obra::Corrida) {
                ObservadorConPausa obs;
                obs.linea = QStringLiteral("Iniciando Calculos Opex:");
                obs.pausa = [this] { pausa(); };
                Corrida c(con, datos, nada, &obs);
                RegistrarPasosModelo(c);
                c.FijarUsuario(QStringLiteral("ana"));
                m_hecho = c.RunOneEscenario(kProyecto, escenario) == ResultadoCorrida::Calculado;
                m_mensaje = c.UltimoError();
            } else {
                Corredor c(con, datos, nada, [](Corrida& corrida) { RegistrarPasosModelo(corrida); });
                c.corrida().FijarUsuario(QStringLiteral("ana"));
                c.alCorrer = [this](int corrida) {
                    if (corrida == 2)
                        pausa();
                };
                ServicioDistribucion s(con, TipoDistribucion::Incremental);
                s.FijarUsuario(QStringLiteral("ana"));
                const ResultadoDistribucion r = s.Calcular(kProyecto, escenario, c);
                m_hecho = r.hecho;
                m_mensaje = r.mensaje;
            }
        } catch (const ErrorUsuario& e) {
            m_mensaje = e.texto();
        }
        {
            std::lock_guard l(m_m);
            m_terminada = true;
        }
        m_cv.notify_all();
    }

    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_pausada = false, m_soltar = false, m_terminada = false;
    bool m_hecho = false;
    QString m_mensaje;
    std::thread m_hilo;
};

// Luis's dialogs: what he was told, and his wait box. He waits 5 seconds, as the program without a
// window; `alEsperar` is his colleague's cue, at the box's first showing. Once she is let go he
// waits on until she is done, as a user who sees the box and does not cancel.
struct Luis : Interaccion {
    QStringList mensajes;
    QString espera; // the wait box's last text
    std::function<void()> alEsperar;
    std::function<bool()> sigueEsperando;
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString& t) override { mensajes << t; }
    void Error(const QString& t) override { mensajes << t; }
    bool Esperando(const QString& texto, int segundos) override
    {
        espera = texto;
        if (alEsperar)
            std::exchange(alEsperar, nullptr)();
        if (sigueEsperando && sigueEsperando())
            return segundos < 120;
        return segundos < 5;
    }
};

enum class Fin { YaCalculado, Calculado, Distribuida };

struct Resultado {
    bool hecho = false;
    bool yaCalculado = false;
    QString mensaje;
};

Resultado Segunda(Conexion& con, Luis& ui, Obra obra, int escenario)
{
    // As the run and distribution windows do: a wait shows, with "Cancelar".
    EsperaOtraSesion espera(con, ui);
    TDatos datos(con);
    Resultado r;
    if (obra == Obra::Corrida) {
        Corrida c(con, datos, ui);
        RegistrarPasosModelo(c);
        c.FijarUsuario(QStringLiteral("luis"));
        const ResultadoCorrida fin = c.RunOneEscenario(kProyecto, escenario);
        r.hecho = fin == ResultadoCorrida::Calculado;
        r.yaCalculado = fin == ResultadoCorrida::YaCalculado;
        r.mensaje = ui.mensajes.join(u'\n');
        return r;
    }
    Corredor c(con, datos, ui, [](Corrida& corrida) { RegistrarPasosModelo(corrida); });
    c.corrida().FijarUsuario(QStringLiteral("luis"));
    ServicioDistribucion s(con, TipoDistribucion::Ponderada);
    s.FijarUsuario(QStringLiteral("luis"));
    const ResultadoDistribucion d = s.Calcular(kProyecto, escenario, c);
    r.hecho = d.hecho;
    r.mensaje = d.mensaje + ui.mensajes.join(u'\n');
    return r;
}

void MarcarNoCalculados(Conexion& con)
{
    Consulta::Ejecutar(con, QStringLiteral("UPDATE Escenarios SET Estado = :no WHERE IdProyecto = :p"),
        {{QStringLiteral("no"), false}, {QStringLiteral("p"), kProyecto}});
}

QStringList Costos(Conexion& con, int escenario)
{
    return Volcar(con, QStringLiteral("InfoCA"), kProyecto, escenario)
        + Volcar(con, QStringLiteral("InfoOPEX"), kProyecto, escenario);
}

// The interconnection routes of the sample's operator and locality, whichever run wrote them.
QStringList RutasIX(Conexion& con)
{
    Consulta q(con);
    q.Add(QStringLiteral("SELECT IdCentralOrigen, IdCentralDestino, Servicio, TipoTrafico, E1, Ap FROM IXRutas"
                         " WHERE IdOperador = :o AND IdLocalidad = :l"
                         " ORDER BY IdCentralOrigen, IdCentralDestino, Servicio, TipoTrafico"));
    q.Bind(QStringLiteral("o"), kOperador).Bind(QStringLiteral("l"), kLocalidad);
    q.Open();
    QStringList r;
    while (q.Next()) {
        QStringList f;
        for (int i = 0; i < 6; ++i)
            f << q.Value(i).toString();
        r << f.join(QStringLiteral(" | "));
    }
    return r;
}

TEST(BloqueosAntesDeLeer, LaSegundaObraTerminaComoUnaDespuesDeLaOtraOSeRechazaNombrandoALaPrimera)
{
    BaseDatosPrueba bd;
    PrepararEjemplo(bd.con());
    ASSERT_TRUE(Calcular(bd.con(), kProyecto, kEscenario).calculado);
    SembrarDistribucion(bd.con(), kProyecto, kEscenario);
    ASSERT_TRUE(Calcular(bd.con(), kProyecto, kEscenarioPlano).calculado);
    ASSERT_FALSE(RutasIX(bd.con()).isEmpty());

    struct Caso {
        Obra ana;
        Obra luis;
        int escenario; // Luis's
        Fin enOrden; // Luis's end after Ana's, one after the other
    };
    const Caso casos[] = {
        {Obra::Corrida, Obra::Corrida, kEscenario, Fin::YaCalculado},
        {Obra::Corrida, Obra::Corrida, kEscenarioPlano, Fin::Calculado},
        {Obra::Corrida, Obra::Distribucion, kEscenario, Fin::Distribuida},
        {Obra::Corrida, Obra::Distribucion, kEscenarioPlano, Fin::Distribuida},
        {Obra::Distribucion, Obra::Corrida, kEscenario, Fin::YaCalculado},
        {Obra::Distribucion, Obra::Corrida, kEscenarioPlano, Fin::Calculado},
        {Obra::Distribucion, Obra::Distribucion, kEscenario, Fin::Distribuida},
        {Obra::Distribucion, Obra::Distribucion, kEscenarioPlano, Fin::Distribuida},
    };
    const char* obras[] = {"corrida", "distribución"};
    for (const Caso& caso : casos)
        for (const bool dentroDeLaEspera : {true, false}) {
            SCOPED_TRACE(QStringLiteral("Ana: %1 del escenario 1; Luis: %2 del escenario %3; Ana sigue %4")
                             .arg(QString::fromUtf8(obras[int(caso.ana)]), QString::fromUtf8(obras[int(caso.luis)]))
                             .arg(caso.escenario)
                             .arg(dentroDeLaEspera ? "mientras Luis espera" : "después")
                             .toStdString());
            MarcarNoCalculados(bd.con());
            Ana ana(bd.cadena(), caso.ana, kEscenario);
            ASSERT_TRUE(ana.Pausada()) << ana.Terminar().second.toStdString();

            Conexion con;
            con.Abrir(bd.cadena());
            Luis luis;
            bool soltada = false;
            if (dentroDeLaEspera) {
                luis.alEsperar = [&] {
                    soltada = true;
                    ana.Soltar();
                };
                luis.sigueEsperando = [&] { return soltada && !ana.Terminada(); };
            }
            const Resultado r = Segunda(con, luis, caso.luis, caso.escenario);
            const auto [anaHecha, anaMensaje] = ana.Terminar();
            EXPECT_TRUE(anaHecha) << anaMensaje.toStdString();
            EXPECT_FALSE(r.mensaje.contains(kViejo)) << r.mensaje.toStdString();
            EXPECT_FALSE(luis.espera.isEmpty()) << "the wait was not shown";
            if (dentroDeLaEspera) {
                EXPECT_TRUE(soltada);
                switch (caso.enOrden) {
                case Fin::YaCalculado:
                    EXPECT_TRUE(r.yaCalculado) << r.mensaje.toStdString();
                    EXPECT_TRUE(
                        r.mensaje.contains(QStringLiteral("El Escenario :%1 ya Fue Calculado.").arg(caso.escenario)))
                        << r.mensaje.toStdString();
                    break;
                case Fin::Calculado: {
                    EXPECT_TRUE(r.hecho) << r.mensaje.toStdString();
                    // As one after the other: the routes and his scenario's costs are those Ana's work
                    // and then his leave.
                    const QStringList rutas = RutasIX(bd.con()), costos = Costos(bd.con(), kEscenarioPlano);
                    MarcarNoCalculados(bd.con());
                    Ana(bd.cadena(), caso.ana, kEscenario).Terminar();
                    Luis solo;
                    ASSERT_TRUE(Segunda(con, solo, caso.luis, caso.escenario).hecho);
                    EXPECT_TRUE(rutas == RutasIX(bd.con())) << "routes of one run mixed with another's";
                    EXPECT_TRUE(costos == Costos(bd.con(), kEscenarioPlano)) << "costs not of the sequential order";
                    break;
                }
                case Fin::Distribuida:
                    EXPECT_TRUE(r.hecho) << r.mensaje.toStdString();
                    break;
                }
            } else {
                // Refused after the wait, naming what holds him back and, where the engine tells,
                // whose it is; nothing of his was written.
                EXPECT_FALSE(r.hecho);
                EXPECT_FALSE(r.yaCalculado);
                EXPECT_TRUE(r.mensaje.contains(QStringLiteral("ocupad"))) << r.mensaje.toStdString();
                EXPECT_TRUE(r.mensaje.contains(QStringLiteral("no se cambió nada"))) << r.mensaje.toStdString();
                if (EnPostgres()) {
                    EXPECT_TRUE(r.mensaje.contains(QStringLiteral(" de ana)"))) << r.mensaje.toStdString();
                    EXPECT_TRUE(luis.espera.contains(QStringLiteral(" de ana)"))) << luis.espera.toStdString();
                } else {
                    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("otra sesión"))) << r.mensaje.toStdString();
                }
            }
        }
}

} // namespace
} // namespace peln::prueba
