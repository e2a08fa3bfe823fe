// Unloading one operator's imported data from a version that holds 500,000 loop rows and
// 100,000 traffic rows of four operators in two localities (SQLite). Target: under 3 s.

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Transaccion.h"
#include "maintenance/VersionesImportadas.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace peln;

namespace {

// n rows numbered 0..n-1 as the CTE "n(i)"; operator i % 4 + 1, locality by i % 2.
void Insertar(Conexion& con, int n, const QString& tabla, const QString& columnas, const QString& valores)
{
    Consulta::Ejecutar(con,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO %2 (IdVersion, IdOperador, IdLocalidad, Loaded, %3) "
                       "SELECT 1, i % 4 + 1, CASE WHEN i % 2 = 0 THEN '05001' ELSE '11001' END, 0, %4 FROM n")
            .arg(n - 1)
            .arg(tabla, columnas, valores));
}

void Poblar(Conexion& con)
{
    Transaccion tx(con);
    const QString bucle = QStringLiteral("CodCentral, IdElemento, Calibre, Capacidad, ValorBucle, Distancia");
    const QString valores = QStringLiteral("i % 400 + 1, 'E' || i, 0.4, 100, 3, 800");
    Insertar(con, 300000, QStringLiteral("BuclesPrim"), bucle, valores);
    Insertar(con, 100000, QStringLiteral("BuclesDir"), bucle, valores);
    Insertar(con, 100000, QStringLiteral("BuclesSec"), bucle, valores);
    Insertar(con, 100000, QStringLiteral("TRH1"),
        QStringLiteral("CodCentralOrigen, CodCentralDestino, Servicio, CantTrafico"),
        QStringLiteral("i % 400 + 1, i / 400 + 1, 'TPBCL', 1 + i % 7"));
    tx.Commit();
}

void BM_DescargarOperador(benchmark::State& state)
{
    static int argc = 1;
    static char nombre[] = "bench_descargue";
    static char* argv[] = {nombre, nullptr};
    static QCoreApplication app(argc, argv);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Conexion con;
        con.Abrir(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("descargue.db")));
        Poblar(con);
        state.ResumeTiming();

        const std::vector<TablaDescargada> hechas = DescargarImportados(con, {1, 1, QVariant(), {}});

        state.PauseTiming();
        double filas = 0;
        for (const TablaDescargada& t : hechas)
            filas += t.filas;
        state.counters["filas_borradas"] = filas;
        state.counters["filas_restantes"] = Consulta::Valor(con,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM BuclesPrim) + (SELECT COUNT(*) FROM "
                           "BuclesDir) + (SELECT COUNT(*) FROM BuclesSec) + (SELECT COUNT(*) "
                           "FROM TRH1)"))
                                                .toDouble();
        con.Cerrar();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DescargarOperador)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
