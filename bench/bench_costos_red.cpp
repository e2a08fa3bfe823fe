// "Costo de Red" by component on the large sample city: the figures built from a
// computed scenario and the report written to PDF, timed apart from building and
// running the city.
//
//   bench_costos_red [--tamano NOMBRE | --factor F] [--centrales C] [--bucles B]   (default 25, the large city)

#include "Medicion.h"
#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "reports/costosred/CostosRed.h"
#include "reports/motor/Exportar.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace peln;

int main(int argc, char** argv)
{
    // The PDF writer measures text with the fonts of a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Conexion con;
    ejemplo::TamanoRed tam;
    if (!ejemplo::ConstruirYCalcularEn(con, dir.filePath(QStringLiteral("red.db")), app.arguments(), tam))
        return 1;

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
    const medicion::Resumen g = medicion::Resumir(generar), i = medicion::Resumir(pdf);
    std::printf("  generar, mediana de 5 (min–max): %s s\n", qPrintable(medicion::Texto(g)));
    std::printf("  informe a PDF, mediana de 5 (min–max): %s s\n", qPrintable(medicion::Texto(i)));
    std::printf("  total: %.3f s\n", g.mediana + i.mediana);
    return 0;
}
