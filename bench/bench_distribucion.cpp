// The cost distribution of the sample city beside one full run of the same scenario:
// "Calcular" runs the model twice and splits the costs, so it should take little more
// than two runs. Measured alternately (run, incremental, weighted) on one database;
// each figure is the best of three.
//
//   bench_distribucion                 factor 12.5 (the large sample)
//   bench_distribucion --factor F

#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "distribution/ServicioDistribucion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace peln;

namespace {

struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
};

void NoCalculado(Conexion& con)
{
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Escenarios SET Estado = :f WHERE IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("f"), false}, {QStringLiteral("p"), ejemplo::kProyecto},
            {QStringLiteral("e"), ejemplo::kEscenario}});
}

double UnaCorrida(Conexion& con)
{
    NoCalculado(con);
    QElapsedTimer t;
    t.start();
    if (!ejemplo::Calcular(con, ejemplo::kProyecto, ejemplo::kEscenario).calculado) {
        std::fprintf(stderr, "la corrida falló\n");
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

// The model's run, timing its two runs.
struct Corredor : distribucion::CorredorModelo {
    using CorredorModelo::CorredorModelo;
    double enCorridas = 0;
    ResultadoCorrida Correr(int p, int e, const QString& titulo) override
    {
        QElapsedTimer t;
        t.start();
        const ResultadoCorrida r = CorredorModelo::Correr(p, e, titulo);
        enCorridas += t.nsecsElapsed() / 1e9;
        return r;
    }
};

struct Tiempos {
    double total = 1e9;
    double propio = 1e9; // outside the two runs
};

void UnaDistribucion(Conexion& con, distribucion::TipoDistribucion tipo, Tiempos& mejor)
{
    NoCalculado(con);
    Nada nada;
    TDatos datos(con);
    Corredor corredor(con, datos, nada, [](Corrida& c) { RegistrarPasosModelo(c); });
    distribucion::ServicioDistribucion s(con, tipo);
    QElapsedTimer t;
    t.start();
    const distribucion::ResultadoDistribucion r = s.Calcular(ejemplo::kProyecto, ejemplo::kEscenario, corredor);
    if (!r.hecho) {
        std::fprintf(stderr, "la distribución falló: %s\n", qPrintable(r.mensaje));
        std::exit(1);
    }
    const double total = t.nsecsElapsed() / 1e9;
    mejor.total = std::min(mejor.total, total);
    mejor.propio = std::min(mejor.propio, total - corredor.enCorridas);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ejemplo::Escala escala = ejemplo::EscalaDeArgumentos(app.arguments(), 12.5);

    QTemporaryDir dir;
    Conexion con;
    con.Abrir(dir.filePath(QStringLiteral("red.db")));
    const ejemplo::TamanoRed tam = ejemplo::ConstruirRedEjemplo(con, escala);
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    std::printf("factores %g y %g: %d centrales, %d bucles, %d filas TRH1, %d filas TRH2\n", escala.centrales,
        escala.bucles, tam.centrales, tam.bucles, tam.trafico, tam.rutas);

    double corrida = UnaCorrida(con);
    ejemplo::SembrarDistribucion(con, ejemplo::kProyecto, ejemplo::kEscenario);
    Tiempos incremental, ponderada;
    // Alternated, so that a slower moment of the machine weighs on both.
    for (int i = 0; i < 3; ++i) {
        corrida = std::min(corrida, UnaCorrida(con));
        UnaDistribucion(con, distribucion::TipoDistribucion::Incremental, incremental);
        UnaDistribucion(con, distribucion::TipoDistribucion::Ponderada, ponderada);
    }

    std::printf("una corrida completa           %8.3f s\n", corrida);
    std::printf("distribución incremental       %8.3f s  (%.2f veces la corrida; objetivo <= 2.2), fuera de las "
                "corridas %.3f s\n",
        incremental.total, incremental.total / corrida, incremental.propio);
    std::printf("distribución ponderada         %8.3f s  (%.2f veces la corrida), fuera de las corridas %.3f s\n",
        ponderada.total, ponderada.total / corrida, ponderada.propio);
    return incremental.total / corrida <= 2.2 && ponderada.total / corrida <= 2.2 ? 0 : 1;
}
