// Loading every module of a scenario of the sample city (SQLite), as "Cargar Todos"
// does: the large city (300 exchanges, about 500,000 loops) and the same loops per
// exchange at 600 exchanges. As in a real city every exchange with subscribers sends
// IX and ISP traffic, so the allotment works at every exchange.
//
// Each size is built once, in a process of its own; each load then starts in a new
// process on a fresh copy of the built file, written out and dropped from the system's
// file cache (a cold load, as a user meets it after a restart), so the peak memory it
// reports (VmHWM) is the load's alone and its reads come from the disk. Besides the load,
// the opening of the file before it is reported. Each size loads three times (--veces K); the median and the spread
// (least–greatest) are reported. Targets: the large city under 3 s, 600 exchanges under
// 4 times that.
//
//   bench_carga                  both sizes
//   bench_carga --tamano NOMBRE | --factor F | --centrales C --bucles B   one size

#include "Medicion.h"
#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace peln;
using namespace peln::medicion;

namespace {

// Child: builds the city, without loading it; one line "T;exchanges;loops;traffic".
int Construir(const QString& archivo, ejemplo::Escala escala)
{
    Conexion con;
    con.Abrir(archivo);
    const ejemplo::TamanoRed t = ejemplo::ConstruirRedEjemplo(con, escala);
    con.Cerrar();
    std::printf("T;%d;%d;%d\n", t.centrales, t.bucles, t.trafico);
    return 0;
}

// Child: loads scenario 1 of a built file; one line "C;s;peak MB;loops;traffic rows;exchanges;
// exchanges sending IX or ISP traffic;exchanges whose basic rows received a share of it".
int Cargar(const QString& archivo)
{
    QElapsedTimer t;
    t.start();
    Conexion con;
    con.Abrir(archivo);
    const double abrir = t.nsecsElapsed() / 1e9;
    t.restart();
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    const double s = t.nsecsElapsed() / 1e9;
    const double pico = PicoMemoriaMB();
    const auto contar = [&](const char* sql) { return Consulta::Valor(con, QString::fromLatin1(sql)).toLongLong(); };
    const long long bucles = contar("SELECT COUNT(*) FROM Bucles");
    const long long trafico = contar("SELECT COUNT(*) FROM Trafico");
    const long long centrales = contar("SELECT COUNT(DISTINCT IdCentralOrigen) FROM Trafico");
    const long long conIX = contar("SELECT COUNT(DISTINCT IdCentralOrigen) FROM Trafico "
                                   "WHERE UPPER(TRIM(Servicio)) IN ('IX', 'ISP')");
    const long long repartidas = contar("SELECT COUNT(DISTINCT IdCentralOrigen) FROM Trafico "
                                        "WHERE CantTraficoIX > 0 OR CantTraficoISP > 0");
    con.Cerrar();
    std::printf(
        "C;%.3f;%.1f;%lld;%lld;%lld;%lld;%lld;%.3f\n", s, pico, bucles, trafico, centrales, conIX, repartidas, abrir);
    return 0;
}

struct Resultado {
    QString nombre;
    double centrales = 0, trafico = 0;
    Resumen segundos;
    bool bien = false;
};

Resultado Medir(const QString& nombre, ejemplo::Escala escala, int veces)
{
    Resultado r{nombre};
    QTemporaryDir dir;
    const QString construido = dir.filePath(QStringLiteral("construido.db"));
    const QStringList t
        = Campos(EnOtroProceso({QStringLiteral("--construir"), construido, QStringLiteral("--centrales"),
                     QString::number(escala.centrales), QStringLiteral("--bucles"), QString::number(escala.bucles)}),
            QStringLiteral("T"));
    if (t.size() != 3)
        return r;
    r.centrales = t[0].toDouble();
    r.trafico = t[2].toDouble();
    std::printf("\n%s (factores %g y %g): %s centrales, %s filas de bucles, %s filas de tráfico importadas\n",
        qPrintable(nombre), escala.centrales, escala.bucles, qPrintable(t[0]), qPrintable(t[1]), qPrintable(t[2]));
    std::vector<double> segundos, picos, aperturas;
    QStringList c;
    for (int k = 0; k < veces; ++k) {
        const QString copia = dir.filePath(QStringLiteral("carga.db"));
        QFile::remove(copia);
        QFile::copy(construido, copia);
        if (!Enfriar(copia))
            std::fprintf(stderr, "aviso: la copia no se pudo sacar de la caché del sistema\n");
        c = Campos(EnOtroProceso({QStringLiteral("--cargar"), copia}), QStringLiteral("C"));
        QFile::remove(copia);
        if (c.size() != 8)
            return r;
        segundos.push_back(c[0].toDouble());
        picos.push_back(c[1].toDouble());
        aperturas.push_back(c[7].toDouble());
    }
    r.segundos = Resumir(segundos);
    r.bien = true;
    std::printf("  cargar todos los módulos, en frío: %s s en %d cargas (antes, abrir el archivo: %s s); pico %s MB\n",
        qPrintable(Texto(r.segundos)), veces, qPrintable(Texto(Resumir(aperturas))),
        qPrintable(Texto(Resumir(picos), 0)));
    std::printf("  %s filas de Bucles y %s de Trafico; de %s centrales, %s originan tráfico IX o ISP y las filas "
                "básicas de %s recibieron parte de él en el reparto\n",
        qPrintable(c[2]), qPrintable(c[3]), qPrintable(c[4]), qPrintable(c[5]), qPrintable(c[6]));
    std::fflush(stdout);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        const auto valor = [&](const char* opcion) { return medicion::ValorOpcion(args, opcion); };
        if (const QString a = valor("--cargar"); !a.isEmpty())
            return Cargar(a);
        if (const QString a = valor("--construir"); !a.isEmpty())
            return Construir(a, ejemplo::EscalaDeArgumentos(args));
        const int veces = medicion::Veces(args);

        std::vector<Resultado> r;
        if (args.contains(QStringLiteral("--tamano")) || args.contains(QStringLiteral("--factor"))
            || args.contains(QStringLiteral("--centrales")) || args.contains(QStringLiteral("--bucles"))) {
            const ejemplo::Escala e = ejemplo::EscalaDeArgumentos(args);
            r.push_back(Medir(QStringLiteral("C%1 B%2").arg(e.centrales).arg(e.bucles), e, veces));
            return r.back().bien ? 0 : 1;
        }
        r.push_back(Medir(QStringLiteral("grande"), ejemplo::EscalaNombrada(QStringLiteral("grande")), veces));
        r.push_back(Medir(QStringLiteral("doble"), ejemplo::EscalaNombrada(QStringLiteral("doble")), veces));
        if (!r[0].bien || !r[1].bien)
            return 1;
        const double x = r[1].segundos.mediana / r[0].segundos.mediana;
        std::printf("\nde %.0f a %.0f centrales: tráfico x%.2f, carga x%.2f (medianas %.3f -> %.3f s)\n",
            r[0].centrales, r[1].centrales, r[1].trafico / r[0].trafico, x, r[0].segundos.mediana,
            r[1].segundos.mediana);
        return 0;
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    }
}
