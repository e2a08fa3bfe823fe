// The cost distribution of the sample city beside one full run of the same scenario:
// "Calcular" runs the model twice and splits the costs, so it should take little more
// than two runs (target: at most 2.2 times one run).
//
// The city is built, loaded and run once in a process of its own. Then each round measures
// two runs in a row, one incremental and one weighted distribution, each in a new process on a
// fresh copy of that file, so that no measure inherits the caches, the grown tables or the
// write-ahead log of another; the order within a round turns, so a slower moment of the machine
// weighs on all three. A distribution runs the model twice in one process, the first time cold
// and the second warm, so "one run" is the mean of the two runs in a row of the same round.
// Each round gives one ratio per method; the figures are the medians and the spread
// (least–greatest) over the rounds, and the check is on the median ratio.
//
//   bench_distribucion                 factor 25 (the large sample), seven rounds
//   bench_distribucion --factor F      another size
//   bench_distribucion --veces K       K rounds

#include "Medicion.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "distribution/ServicioDistribucion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace peln;
using namespace peln::medicion;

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

// The model's run, timing its two runs.
struct Corredor : distribucion::CorredorModelo {
    using CorredorModelo::CorredorModelo;
    double enCorridas = 0;
    std::vector<double> corridas;
    ResultadoCorrida Correr(int p, int e, const QString& titulo) override
    {
        QElapsedTimer t;
        t.start();
        const ResultadoCorrida r = CorredorModelo::Correr(p, e, titulo);
        corridas.push_back(t.nsecsElapsed() / 1e9);
        enCorridas += corridas.back();
        return r;
    }
};

// Child: builds the city at the scale, loads scenario 1 and runs it once (so a distribution
// starts from a computed scenario, as a user's does). One line "T;exchanges;loops;build s".
int Preparar(const QString& archivo, ejemplo::Escala escala)
{
    QElapsedTimer t;
    t.start();
    Conexion con;
    con.Abrir(archivo);
    const ejemplo::TamanoRed tam = ejemplo::ConstruirRedEjemplo(con, escala);
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    if (!ejemplo::Calcular(con, ejemplo::kProyecto, ejemplo::kEscenario).calculado) {
        std::fprintf(stderr, "la corrida falló\n");
        return 1;
    }
    con.Cerrar();
    std::printf("T;%d;%d;%.3f\n", tam.centrales, tam.bucles, t.nsecsElapsed() / 1e9);
    return 0;
}

// Child: one measure on a fresh copy: "corrida" (two runs in a row; "one run" is their mean),
// "incremental" or "ponderada". One line "M;what;s;outside the runs s;warnings;first run s;second
// run s".
int Medir(const QString& archivo, const QString& que)
{
    Conexion con;
    con.Abrir(archivo);
    NoCalculado(con);
    QElapsedTimer t;
    if (que == u"corrida") {
        // Two runs one after the other, as a distribution does them: the first starts cold (catalogues,
        // statements and pages read for the first time in the process), the second warm.
        double s[2] = {0, 0};
        for (double& x : s) {
            NoCalculado(con);
            t.start();
            if (!ejemplo::Calcular(con, ejemplo::kProyecto, ejemplo::kEscenario).calculado) {
                std::fprintf(stderr, "la corrida falló\n");
                return 1;
            }
            x = t.nsecsElapsed() / 1e9;
        }
        std::printf("M;%s;%.3f;0;0;%.3f;%.3f\n", qPrintable(que), (s[0] + s[1]) / 2, s[0], s[1]);
        return 0;
    }
    const auto tipo = que == u"incremental" ? distribucion::TipoDistribucion::Incremental
                                            : distribucion::TipoDistribucion::Ponderada;
    Nada nada;
    TDatos datos(con);
    Corredor corredor(con, datos, nada, [](Corrida& c) { RegistrarPasosModelo(c); });
    distribucion::ServicioDistribucion servicio(con, tipo);
    t.start();
    const distribucion::ResultadoDistribucion r = servicio.Calcular(ejemplo::kProyecto, ejemplo::kEscenario, corredor);
    const double s = t.nsecsElapsed() / 1e9;
    if (!r.hecho) {
        std::fprintf(stderr, "la distribución falló: %s\n", qPrintable(r.mensaje));
        return 1;
    }
    for (const QString& a : r.avisos)
        if (a.contains(QStringLiteral("no está en")))
            std::fprintf(stderr, "  %s\n", qPrintable(a));
    std::printf("M;%s;%.3f;%.3f;%lld;%.3f;%.3f\n", qPrintable(que), s, s - corredor.enCorridas,
        qlonglong(r.avisos.size()), corredor.corridas.at(0), corredor.corridas.at(1));
    return 0;
}

bool Copiar(const QString& de, const QString& a)
{
    for (const QString& sufijo : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(a + sufijo);
    return QFile::copy(de, a);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (const QString f = ValorOpcion(args, "--preparar"); !f.isEmpty())
            return Preparar(f, ejemplo::EscalaDeArgumentos(args, 25.0));
        if (const QString f = ValorOpcion(args, "--archivo"); !f.isEmpty())
            return Medir(f, ValorOpcion(args, "--medir"));
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    }

    const ejemplo::Escala escala = ejemplo::EscalaDeArgumentos(args, 25.0);
    const int veces = std::max(3, ValorOpcion(args, "--veces").isEmpty() ? 7 : Veces(args));
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("red.db")), copia = dir.filePath(QStringLiteral("copia.db"));
    QStringList tamano = {QStringLiteral("--preparar"), base, QStringLiteral("--centrales"),
        QString::number(escala.centrales), QStringLiteral("--bucles"), QString::number(escala.bucles)};
    const QStringList t = Campos(EnOtroProceso(tamano), QStringLiteral("T"));
    if (t.size() < 3)
        return 1;
    std::printf("factores %g y %g: %s centrales, %s bucles (construida, cargada y calculada en %s s)\n",
        escala.centrales, escala.bucles, qPrintable(t[0]), qPrintable(t[1]), qPrintable(t[2]));

    const QStringList medidas = {QStringLiteral("corrida"), QStringLiteral("incremental"), QStringLiteral("ponderada")};
    std::vector<double> corrida, incremental, ponderada, propioInc, propioPon, razonInc, razonPon, enDistribucion,
        primera, segunda;
    QString avisos;
    for (int ronda = 0; ronda < veces; ++ronda) {
        double tiempos[3] = {0, 0, 0};
        // The order turns each round: run first, then in the middle, then last.
        for (int k = 0; k < 3; ++k) {
            const int i = (k + ronda) % 3;
            if (!Copiar(base, copia))
                return 1;
            const QStringList m
                = Campos(EnOtroProceso({QStringLiteral("--archivo"), copia, QStringLiteral("--medir"), medidas[i]}),
                    QStringLiteral("M"));
            if (m.size() < 6)
                return 1;
            if (i > 0)
                enDistribucion.push_back(m[4].toDouble() + m[5].toDouble());
            else {
                primera.push_back(m[4].toDouble());
                segunda.push_back(m[5].toDouble());
            }
            tiempos[i] = m[1].toDouble();
            if (i == 1)
                propioInc.push_back(m[2].toDouble());
            if (i == 2)
                propioPon.push_back(m[2].toDouble());
            if (i > 0)
                avisos = m[3];
        }
        corrida.push_back(tiempos[0]);
        incremental.push_back(tiempos[1]);
        ponderada.push_back(tiempos[2]);
        razonInc.push_back(tiempos[1] / tiempos[0]);
        razonPon.push_back(tiempos[2] / tiempos[0]);
        std::printf("  ronda %d: corrida %.3f s, incremental %.3f s (%.2f veces), ponderada %.3f s (%.2f veces)\n",
            ronda + 1, tiempos[0], tiempos[1], razonInc.back(), tiempos[2], razonPon.back());
        std::fflush(stdout);
    }

    const Resumen ri = Resumir(razonInc), rp = Resumir(razonPon);
    std::printf("%d rondas, mediana (mínimo–máximo):\n", veces);
    std::printf("una corrida completa           %s s (la media de dos seguidas: la primera %s s, la segunda %s s)\n",
        qPrintable(Texto(Resumir(corrida))), qPrintable(Texto(Resumir(primera))), qPrintable(Texto(Resumir(segunda))));
    std::printf("distribución incremental       %s s, fuera de las corridas %s s\n",
        qPrintable(Texto(Resumir(incremental))), qPrintable(Texto(Resumir(propioInc))));
    std::printf("  veces la corrida de su ronda %s (objetivo <= 2.2)\n", qPrintable(Texto(ri, 2)));
    std::printf("distribución ponderada         %s s, fuera de las corridas %s s\n",
        qPrintable(Texto(Resumir(ponderada))), qPrintable(Texto(Resumir(propioPon))));
    std::printf("  veces la corrida de su ronda %s (objetivo <= 2.2)\n", qPrintable(Texto(rp, 2)));
    std::printf("las dos corridas de una distribución, juntas    %s s\n", qPrintable(Texto(Resumir(enDistribucion))));
    std::printf("advertencias de la última distribución: %s\n", qPrintable(avisos));
    return ri.mediana <= 2.2 && rp.mediana <= 2.2 ? 0 : 1;
}
