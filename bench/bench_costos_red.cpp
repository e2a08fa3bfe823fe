// "Costo de Red" by component on the large sample city: the figures built from a
// computed scenario and the report written to PDF, timed apart from building and
// running the city.
//
//   bench_costos_red [--factor F]    (default 25, the large city)

#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "reports/costosred/CostosRed.h"
#include "reports/motor/Exportar.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace peln;

int main(int argc, char** argv)
{
    // The PDF writer measures text with the fonts of a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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

    std::vector<double> generar, pdf;
    const QString ruta = dir.filePath(QStringLiteral("componentes.pdf"));
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        const CostosRed r = GenerarCostosRed(
            con, {ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario}, NivelCostosRed::Componentes);
        generar.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        informe::Exportar(PrepararCostosRed(r), ruta, informe::FormatoSalida::Pdf);
        pdf.push_back(t.nsecsElapsed() / 1e9);
        if (k == 0)
            std::printf("  %zu filas, %zu componentes\n", r.filas.size(), r.capex.size());
    }
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("  generar (mediana de 5): %.3f s (min %.3f, max %.3f)\n", mediana(generar),
        *std::min_element(generar.begin(), generar.end()), *std::max_element(generar.begin(), generar.end()));
    std::printf("  informe a PDF (mediana de 5): %.3f s (min %.3f, max %.3f)\n", mediana(pdf),
        *std::min_element(pdf.begin(), pdf.end()), *std::max_element(pdf.begin(), pdf.end()));
    std::printf("  total: %.3f s\n", mediana(generar) + mediana(pdf));
    return 0;
}
