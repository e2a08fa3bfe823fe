// "Análisis de Proyecto" on the large sample city: the work tables, the sheet and
// the .xlsx file, timed apart from building and running the city.
//
//   bench_analisis [--tamano NOMBRE | --factor F] [--centrales C] [--bucles B]   (default 25, the large city)

#include "Medicion.h"
#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "libro/ArchivoLibro.h"
#include "reports/analisis/Analisis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace peln;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Conexion con;
    ejemplo::TamanoRed tam;
    if (!ejemplo::ConstruirYCalcularEn(con, dir.filePath(QStringLiteral("red.db")), app.arguments(), tam))
        return 1;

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
    const medicion::Resumen t = medicion::Resumir(libro), x = medicion::Resumir(escribir);
    std::printf("  tablas y hoja, mediana de 5 (min–max): %s s\n", qPrintable(medicion::Texto(t)));
    std::printf("  escribir .xlsx, mediana de 5 (min–max): %s s\n", qPrintable(medicion::Texto(x)));
    std::printf("  total: %.3f s\n", t.mediana + x.mediana);
    return 0;
}
