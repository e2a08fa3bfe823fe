// What the cost distribution of the sample city adds to the model: "Calcular" runs the model
// twice and splits the costs, so its own work (the preparation, the collection of costs and
// demand, the split, the totals and the stored results: everything outside its two runs) should
// be small beside one run (target: at most 10 % of one run).
//
// The city is built, loaded and run once in a process of its own. Each round then measures one
// incremental and one weighted distribution, each in a new process on a fresh copy of that file,
// so that no measure inherits the caches, the grown tables or the write-ahead log of another.
// Within that process the distribution's own work and its two runs are timed on the same clock in
// the same moments, so the ratio of the two does not follow the machine's load, as a comparison
// with a run in another process would. "One run" is the mean of the distribution's two runs (the
// first cold, the second warm). The figures are the medians and the spread (least–greatest) over
// the rounds; the check is on the median ratio of each method.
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

// Child: one distribution on a fresh copy, "incremental" or "ponderada". One line "M;what;s;outside
// the runs s;warnings;first run s;second run s".
int Medir(const QString& archivo, const QString& que)
{
    Conexion con;
    con.Abrir(archivo);
    NoCalculado(con);
    QElapsedTimer t;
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

    constexpr double Objetivo = 0.10; // of one run
    const QStringList medidas = {QStringLiteral("incremental"), QStringLiteral("ponderada")};
    struct Metodo {
        std::vector<double> total, propio, corrida, razon;
    } metodos[2];
    QString avisos;
    for (int ronda = 0; ronda < veces; ++ronda) {
        QString linea = QStringLiteral("  ronda %1:").arg(ronda + 1);
        // The order turns each round, so a slower moment of the machine does not fall on one method.
        for (int k = 0; k < 2; ++k) {
            const int i = (k + ronda) % 2;
            if (!Copiar(base, copia))
                return 1;
            const QStringList m
                = Campos(EnOtroProceso({QStringLiteral("--archivo"), copia, QStringLiteral("--medir"), medidas[i]}),
                    QStringLiteral("M"));
            if (m.size() < 6)
                return 1;
            Metodo& x = metodos[i];
            const double una = (m[4].toDouble() + m[5].toDouble()) / 2;
            x.total.push_back(m[1].toDouble());
            x.propio.push_back(m[2].toDouble());
            x.corrida.push_back(una);
            x.razon.push_back(m[2].toDouble() / una);
            avisos = m[3];
        }
        for (int i = 0; i < 2; ++i)
            linea += QStringLiteral(" %1 %2 s (propio %3 s, %4 % de una corrida de %5 s)")
                         .arg(medidas[i])
                         .arg(metodos[i].total.back(), 0, 'f', 3)
                         .arg(metodos[i].propio.back(), 0, 'f', 3)
                         .arg(100 * metodos[i].razon.back(), 0, 'f', 1)
                         .arg(metodos[i].corrida.back(), 0, 'f', 3);
        std::printf("%s\n", qPrintable(linea));
        std::fflush(stdout);
    }

    std::printf("%d rondas, mediana (mínimo–máximo):\n", veces);
    bool bien = true;
    for (int i = 0; i < 2; ++i) {
        const Metodo& x = metodos[i];
        std::vector<double> porcentaje;
        for (double r : x.razon)
            porcentaje.push_back(100 * r);
        const Resumen r = Resumir(x.razon);
        bien = bien && r.mediana <= Objetivo;
        std::printf("distribución %-12s %s s; una corrida %s s\n", qPrintable(medidas[i]),
            qPrintable(Texto(Resumir(x.total))), qPrintable(Texto(Resumir(x.corrida))));
        std::printf("  fuera de sus dos corridas  %s s = %s %% de una corrida (objetivo <= %.0f %%)\n",
            qPrintable(Texto(Resumir(x.propio))), qPrintable(Texto(Resumir(porcentaje), 1)), 100 * Objetivo);
    }
    std::printf("advertencias de la última distribución: %s\n", qPrintable(avisos));
    return bien ? 0 : 1;
}
