// Peak memory and time of the viewer opening each file ("Visor Excel" reads the
// whole workbook), each open in a process of its own so that each peak is that
// open's alone, the .xls reading process's included. Every file must open under
// 200 MB and 10 s or be refused naming the cap it met; the large valid workbook
// must open. The program ends with 1 when a case breaks its cap. The files:
//   - .xls by bench/xls_hostil.py: cells that all point at one shared text of 8,000
//     characters (read by the .xls library) or of 20,000 (which the library gives up
//     on: read by the reading process's own reader), numbers of a format of 8,000
//     characters, and sheets of a few cells that declare 65,536 x 256; and an .xls
//     given with --xls FILE;
//   - delimited text of a loop file of about 230 MB, and one line of 2 GB;
//   - .xlsx of one cell of 200 MB of text, of a cell of 200,000 attributes, of shared
//     strings unused (1 GB, past the cap, and 200 MB, within it), of 10 million unused
//     shared strings, of 2 million cells pointing at one text of 32,767 characters,
//     of a styles part of 12 million empty formats, of 20 rows of 16,384 cells written
//     last column first, and of 100,000 <col> ranges of 16,384 columns;
//   - a valid .xlsx of a loop file of 100,000 rows, which must open.
// Prints for each the median peak in MB and seconds of --veces runs (3 by default), how
// it ended and its verdict.
//
// Usage: bench_memoria_visor [--veces K] [--xls FILE] [--megas-linea N]

#include "ArchivosHostiles.h"
#include "Medicion.h"
#include "data/Error.h"
#include "libro/ArchivoLibro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace peln;
using namespace peln::medicion;

namespace {

int UnCaso(const QString& archivo)
{
    MemoriaSumada memoria;
    QElapsedTimer reloj;
    reloj.start();
    QString fin;
    bool leido = false;
    try {
        const Libro l = AbrirLibro(archivo);
        std::size_t celdas = 0;
        for (const Hoja& h : l.hojas)
            celdas += h.celdasGuardadas();
        fin = QStringLiteral("%1 hojas, %2 celdas").arg(l.hojas.size()).arg(celdas);
        leido = true;
    } catch (const ErrorUsuario& e) {
        fin = QStringLiteral("mensaje: ") + e.mensaje().left(200);
    }
    InformarCaso(memoria.picoMB(), reloj.elapsed() / 1000.0, leido, fin);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    medicion::RegionalConPunto();
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"--caso")
        return UnCaso(args[2]);

    const int veces = Veces(args);
    const QString megasLinea = ValorOpcion(args, "--megas-linea");
    QTemporaryDir dir;
    struct Caso {
        QString nombre, archivo;
        bool debeLeerse = false;
    };
    std::vector<Caso> casos;
    const auto tamano = [](const QString& r) { return QFileInfo(r).size() / 1024; };
    const auto agregar = [&](const QString& nombre, const QString& archivo, bool debeLeerse = false) {
        casos.push_back({QStringLiteral("%1 (%L2 KB)").arg(nombre).arg(tamano(archivo)), archivo, debeLeerse});
    };
    const auto escribir = [&](const LibroHostil& l) {
        const QString ruta = dir.filePath(QString::fromLatin1(l.archivo));
        if (l.escribir(ruta))
            agregar(QString::fromUtf8(l.nombre), ruta, l.visorLoLee);
        else
            std::fprintf(stderr, "no se pudo escribir %s (¿sin python3?): se omite\n", l.archivo);
    };
    for (const LibroHostil& l : LibrosHostiles())
        escribir(l);
    escribir({"texto3.xls", ".xls de 65.000 x 3 celdas con un texto de 8.000", [](const QString& r) {
                  return EscribirXlsHostil(r, {"texto", "65000", "3"});
              }});
    if (const QString x = ValorOpcion(args, "--xls"); !x.isEmpty())
        agregar(QStringLiteral(".xls %1").arg(QFileInfo(x).fileName()), x);
    const QString csv = dir.filePath(QStringLiteral("bucles.csv"));
    EscribirCsv(csv, 7500000);
    agregar(QStringLiteral("texto de %L1 MB").arg(QFileInfo(csv).size() >> 20), csv);
    const QString linea = dir.filePath(QStringLiteral("linea.txt"));
    EscribirTextoUnaLinea(linea, megasLinea.isEmpty() ? 2048 : megasLinea.toInt());
    agregar(QStringLiteral("texto de una línea de %L1 MB").arg(QFileInfo(linea).size() >> 20), linea);

    const auto xlsx = [](void (*f)(const QString&, int), int n) {
        return [f, n](const QString& r) {
            f(r, n);
            return QFileInfo::exists(r);
        };
    };
    escribir({"celda.xlsx", ".xlsx con una celda de 200 MB de texto", xlsx(EscribirXlsxCeldaLarga, 200)});
    escribir({"atributos.xlsx", ".xlsx con una celda de 200.000 atributos", xlsx(EscribirXlsxAtributos, 200000), true});
    escribir({"bucles.xlsx", ".xlsx válido de 100.000 filas de bucles", xlsx(EscribirXlsxBucles, 100000), true});

    const int fallidos = MedirCasos(casos, veces, [](const Caso& c) {
        return QStringList{QStringLiteral("--caso"), c.archivo};
    });
    return fallidos == 0 ? 0 : 1;
}
