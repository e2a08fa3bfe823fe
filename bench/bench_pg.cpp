// The sample city built, loaded and run on SQLite and on PostgreSQL, side by side: the
// module load and the run per engine, each the median of three, and per run step.
//
//   bench_pg [--factor F] [--veces N] [--pg URL] [--solo-pg]
//
// The PostgreSQL database comes from --pg or TEST_PG_URL; without either only SQLite is
// measured. On PostgreSQL each repetition works in a schema of its own ("bench_pg_<pid>"),
// dropped at the end.

#include "Medicion.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace peln;

namespace {

struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// Seconds per stage of one repetition, in the order the stages ran.
using Tiempos = std::vector<std::pair<QString, double>>;

Tiempos UnaVez(const QString& cadena, double factor)
{
    Tiempos r;
    Conexion con;
    con.Abrir(cadena);
    QElapsedTimer t;
    t.start();
    ejemplo::ConstruirRedEjemplo(con, factor);
    r.emplace_back(QStringLiteral("construir"), t.nsecsElapsed() / 1e9);
    t.restart();
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    r.emplace_back(QStringLiteral("cargar modulos"), t.nsecsElapsed() / 1e9);

    // The run as RunOneEscenario does it, one step at a time so each can be timed.
    const ClaveEscenario clave{
        ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario, ejemplo::kOperador, ejemplo::kLocalidad};
    Nada nada;
    TDatos datos(con);
    Corrida corrida(con, datos, nada);
    RegistrarPasosModelo(corrida);
    double total = 0;
    Tiempos pasos;
    {
        Transaccion tx(con);
        t.restart();
        datos.TomarParametros(clave);
        datos.FijarClave(clave);
        datos.GenerarParesMetro(clave);
        datos.CargarAlgoritmos(clave);
        pasos.emplace_back(QStringLiteral("  preparar"), t.nsecsElapsed() / 1e9);
        for (const QString& paso : Corrida::Pasos()) {
            t.restart();
            corrida.RunEscenario(clave, paso);
            pasos.emplace_back(QStringLiteral("  paso ") + paso, t.nsecsElapsed() / 1e9);
        }
        t.restart();
        tx.Commit();
        pasos.emplace_back(QStringLiteral("  confirmar"), t.nsecsElapsed() / 1e9);
    }
    for (const auto& p : pasos)
        total += p.second;
    r.emplace_back(QStringLiteral("corrida"), total);
    r.insert(r.end(), pasos.begin(), pasos.end());
    return r;
}

// Median of each stage over the repetitions, with its spread (min and max).
using Cifra = medicion::Resumen;

std::vector<std::pair<QString, Cifra>> ResumirEtapas(const std::vector<Tiempos>& veces)
{
    std::vector<std::pair<QString, Cifra>> r;
    if (veces.empty())
        return r;
    for (std::size_t i = 0; i < veces.front().size(); ++i) {
        std::vector<double> v;
        for (const Tiempos& t : veces)
            v.push_back(t[i].second);
        r.emplace_back(veces.front()[i].first, medicion::Resumir(v));
    }
    return r;
}

QString ConEsquema(const QString& url, const QString& esquema)
{
    QUrl u(url);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("schema"), esquema);
    u.setQuery(q);
    return u.toString();
}

// Through a connection to that schema itself: one without a schema would build the model's tables
// in the database's default schema.
void BorrarEsquema(const QString& url, const QString& esquema)
{
    Conexion con;
    con.Abrir(ConEsquema(url, esquema));
    Consulta::Ejecutar(con, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Identificador(esquema)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto opcion = [&](const char* nombre, const QString& omision) {
        const QString v = medicion::ValorOpcion(args, nombre);
        return v.isEmpty() ? omision : v;
    };
    const double factor = opcion("--factor", QStringLiteral("25")).toDouble();
    const int veces = medicion::Veces(args);
    const QString pg = opcion("--pg", QString::fromUtf8(qgetenv("TEST_PG_URL")));
    try {
        // A factor the generator refuses is told, not left to abort the program.
        const ejemplo::TamanoRed tam = ejemplo::TamanoParaFactor(factor);
        std::printf("Factor %g: %d centrales, %d filas de bucles, %d filas de tráfico; mediana de %d\n", factor,
            tam.centrales, tam.bucles, tam.trafico, veces);
        std::vector<Tiempos> sqlite, postgres;
        for (int v = 0; v < veces && !args.contains(QStringLiteral("--solo-pg")); ++v) {
            QTemporaryDir dir;
            sqlite.push_back(UnaVez(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("red.db")), factor));
            std::fprintf(stderr, "SQLite %d: carga %.3f s, corrida %.3f s\n", v + 1, sqlite.back()[1].second,
                sqlite.back()[2].second);
        }
        if (pg.isEmpty()) {
            std::printf("Sin PostgreSQL: dé --pg URL o TEST_PG_URL para medirlo.\n");
        } else {
            const QString esquema = QStringLiteral("bench_pg_%1").arg(QCoreApplication::applicationPid());
            for (int v = 0; v < veces; ++v) {
                BorrarEsquema(pg, esquema);
                postgres.push_back(UnaVez(ConEsquema(pg, esquema), factor));
                std::fprintf(stderr, "PostgreSQL %d: carga %.3f s, corrida %.3f s\n", v + 1, postgres.back()[1].second,
                    postgres.back()[2].second);
            }
            BorrarEsquema(pg, esquema);
        }

        const auto s = ResumirEtapas(sqlite);
        const auto p = ResumirEtapas(postgres);
        std::printf(
            "  %-28s %24s %24s %8s\n", "etapa (s)", "SQLite med [min-max]", "PostgreSQL med [min-max]", "PG/SQL");
        for (std::size_t i = 0; i < std::max(s.size(), p.size()); ++i) {
            const Cifra a = i < s.size() ? s[i].second : Cifra{};
            const QString etapa = i < s.size() ? s[i].first : p[i].first;
            std::printf("  %-28s %10.3f [%5.2f-%5.2f]", qPrintable(etapa), a.mediana, a.minimo, a.maximo);
            if (i < p.size()) {
                const Cifra& b = p[i].second;
                std::printf(" %10.3f [%5.2f-%5.2f] %8.2f", b.mediana, b.minimo, b.maximo,
                    a.mediana > 0 ? b.mediana / a.mediana : 0.0);
            }
            std::printf("\n");
        }
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    }
    return 0;
}
