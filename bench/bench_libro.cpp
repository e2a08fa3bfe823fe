// Workbook speed: a 100,000-row x 10-column result written to .xlsx and read
// back, in rows per second; and the memory that a streamed write adds.
// bench/libro.sh runs this beside bench/openpyxl_libro.py on the same rows.

#include "libro/ArchivoLibro.h"
#include "libro/EscritorXlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

using namespace peln;

// Row i of the synthetic result; bench/openpyxl_libro.py builds the same rows.
void Fila(int i, std::vector<Celda>& fila, std::uint32_t idFecha)
{
    fila.clear();
    fila.push_back(Celda::DeNumero(i));
    fila.push_back(Celda::DeTexto(QStringLiteral("Central %1").arg(i % 1000)));
    fila.push_back(Celda::DeNumero(i * 1.25));
    fila.push_back(Celda::DeFecha(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60LL * i), idFecha));
    fila.push_back(Celda::DeTexto(QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0'))));
    fila.push_back(Celda::DeNumero((i % 97) / 7.0));
    fila.push_back(Celda::DeNumero(i % 5000));
    fila.push_back(Celda::DeLogico(i % 2 == 0));
    fila.push_back(Celda::DeTexto(QStringLiteral("Ruta %1-%2").arg(i % 300).arg((i * 7) % 300)));
    fila.push_back(Celda::DeNumero(1000000.0 / (i + 1)));
}

Libro LibroDePrueba(int filas)
{
    Libro l;
    Formato f;
    f.formatoNumero = QStringLiteral("dd/mm/yyyy hh:mm");
    const std::uint32_t idFecha = l.formato(f);
    Hoja& h = l.agregarHoja(QStringLiteral("Datos"));
    h.reservarFilas(filas);
    std::vector<Celda> fila;
    for (int i = 0; i < filas; ++i) {
        Fila(i, fila, idFecha);
        for (int c = 0; c < static_cast<int>(fila.size()); ++c)
            h.poner(i, c, fila[c]);
    }
    return l;
}

long RssKb()
{
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind("VmRSS:", 0) == 0)
            return std::stol(linea.substr(6));
    return 0;
}

void BM_EscribirXlsx(benchmark::State& state)
{
    const int filas = static_cast<int>(state.range(0));
    const Libro libro = LibroDePrueba(filas);
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("libro.xlsx"));
    for (auto _ : state)
        GuardarLibro(libro, archivo);
    state.counters["filas_por_s"] = benchmark::Counter(double(filas) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EscribirXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LeerXlsx(benchmark::State& state)
{
    const int filas = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("libro.xlsx"));
    GuardarLibro(LibroDePrueba(filas), archivo);
    for (auto _ : state) {
        const Libro l = AbrirLibro(archivo);
        benchmark::DoNotOptimize(l.hojas[0].filasUsadas());
    }
    state.counters["filas_por_s"] = benchmark::Counter(double(filas) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LeerXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Streamed write of generated rows: the resident memory it adds, at two sizes.
void BM_EscribirEnFlujo(benchmark::State& state)
{
    const int filas = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("flujo.xlsx"));
    long crecimiento = 0;
    for (auto _ : state) {
        const long inicio = RssKb();
        long pico = inicio;
        EscritorXlsx w(archivo, true);
        Formato f;
        f.formatoNumero = QStringLiteral("dd/mm/yyyy hh:mm");
        const int idFecha = w.RegistrarFormato(f);
        w.AgregarHoja(QStringLiteral("Datos"));
        std::vector<Celda> fila;
        for (int i = 0; i < filas; ++i) {
            Fila(i, fila, 0);
            for (int c = 0; c < static_cast<int>(fila.size()); ++c)
                w.Escribir(i, c, fila[c], fila[c].tipo == TipoCelda::Fecha ? idFecha : 0);
            if (i % 10000 == 0)
                pico = std::max(pico, RssKb());
        }
        w.Cerrar();
        crecimiento = std::max(crecimiento, pico - inicio);
    }
    state.counters["filas_por_s"] = benchmark::Counter(double(filas) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["rss_crece_kb"] = double(crecimiento);
}
BENCHMARK(BM_EscribirEnFlujo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
