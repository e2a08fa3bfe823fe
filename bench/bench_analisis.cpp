// "Análisis de Proyecto" on the large sample city: the work tables, the sheet and
// the .xlsx file, timed apart from building and running the city.
//
//   bench_analisis [--factor F]    (default 25, the large city)

#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "reports/analisis/Analisis.h"
#include "reports/libro/ArchivoLibro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace peln;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int i = args.indexOf(QStringLiteral("--factor"));
    const double factor = i >= 0 && i + 1 < args.size() ? args[i + 1].toDouble() : 25.0;

    QTemporaryDir dir;
    Conexion con;
    con.Abrir(dir.filePath(QStringLiteral("red.db")));
    const ejemplo::TamanoRed tam = ejemplo::ConstruirRedEjemplo(con, factor);
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    const ejemplo::Calculo calculo = ejemplo::Calcular(con, ejemplo::kProyecto, ejemplo::kEscenario);
    if (!calculo.calculado) {
        std::fprintf(stderr, "la corrida no terminó: %s\n", qPrintable(calculo.mensajes.join(u'\n')));
        return 1;
    }
    std::printf("Factor %g: %d centrales, %d filas de bucles\n", factor, tam.centrales, tam.bucles);

    std::vector<double> libro, escribir;
    const QString ruta = dir.filePath(NombreArchivoAnalisis(ejemplo::kProyecto));
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        const Libro l = GenerarLibroAnalisis(con, ejemplo::kProyecto, ejemplo::kEscenario);
        libro.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        GuardarLibro(l, ruta);
        escribir.push_back(t.nsecsElapsed() / 1e9);
        if (k == 0)
            std::printf("  %d filas en la hoja\n", l.hojas.empty() ? 0 : l.hojas[0].filasUsadas());
    }
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("  tablas y hoja (mediana de 5): %.3f s (min %.3f, max %.3f)\n", mediana(libro),
        *std::min_element(libro.begin(), libro.end()), *std::max_element(libro.begin(), libro.end()));
    std::printf("  escribir .xlsx (mediana de 5): %.3f s (min %.3f, max %.3f)\n", mediana(escribir),
        *std::min_element(escribir.begin(), escribir.end()), *std::max_element(escribir.begin(), escribir.end()));
    std::printf("  total: %.3f s\n", mediana(libro) + mediana(escribir));
    return 0;
}
