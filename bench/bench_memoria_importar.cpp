// Peak memory and time of the import, each file read and posted in a process of its
// own (a fresh SQLite database), so that each peak is that import's alone, the .xls
// reading process's included. Every file must be imported under 200 MB and 10 s or be
// refused naming the cap it met; the delimited text and the valid workbook must be
// imported. The program ends with 1 when a case breaks its cap. The files:
//   - delimited text of a loop file at several sizes (1 and 3 million rows by default;
//     --filas 1000000,3000000,6000000 for more), measured against their own sizes (no cap);
//   - XML of one row holding a text of 300 MB, and of a row of 200,000 attributes;
//   - .xls by bench/xls_hostil.py, as bench_memoria_visor reads them, and an .xls given
//     with --xls FILE;
//   - .xlsx of shared strings unused (1 GB, past the cap, and 200 MB, within it), of
//     10 million unused shared strings, of cells pointing at one text of 32,767
//     characters, of a styles part of 12 million empty formats, of 20 rows of 16,384
//     cells written last column first, and of 100,000 <col> ranges;
//   - a valid .xlsx of a loop file of 200,000 rows.
// Each case runs --veces times (3 by default); prints the median peak and its spread
// in MB, the seconds it took, how each import ended (rows stored, or the message
// shown) and its verdict.
//
// Usage: bench_memoria_importar [--filas N,M,...] [--veces K] [--xls FILE]   (--filas 0: no text file)

#include "ArchivosHostiles.h"
#include "Medicion.h"
#include "data/Conexion.h"
#include "data/Error.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>

using namespace peln;
using namespace peln::importar;
using namespace peln::medicion;

namespace {

// The child: one import, then its peak memory and how it ended.
int UnCaso(const QString& archivo, const QString& tabla)
{
    MemoriaSumada memoria;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("m.db"));
    QElapsedTimer reloj;
    reloj.start();
    Conexion con;
    con.Abrir(base);
    const ContextoCargue c{tabla, 1, 0};
    QString fin;
    bool leido = false;
    try {
        OpcionesLectura o;
        o.tipo = TipoPorExtension(archivo);
        o.separadorDecimal = u'.';
        auto fuente = AbrirFuente(archivo, o);
        Normalizador normalizador(con, c);
        ControlPosteo control;
        control.separadorDecimal = u'.';
        const ResultadoPosteo r
            = PostearFilas(con, c, *fuente, MapeoAutomatico(c.tabla, fuente->columnas()), normalizador, control);
        fin = QStringLiteral("%1 filas guardadas, %2 en el log").arg(r.posteadas).arg(r.errores);
        leido = true;
    } catch (const ErrorUsuario& e) {
        fin = QStringLiteral("mensaje: ") + e.mensaje().left(200);
    }
    con.Cerrar();
    InformarCaso(memoria.picoMB(), reloj.elapsed() / 1000.0, leido, fin);
    return 0;
}

struct Caso {
    QString nombre, archivo, tabla;
    bool debeLeerse = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    medicion::RegionalConPunto();
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"--caso")
        return UnCaso(args[2], args[3]);

    const int veces = Veces(args);
    QList<qint64> tamanos = {1000000, 3000000};
    if (const QString f = ValorOpcion(args, "--filas"); !f.isEmpty()) {
        tamanos.clear();
        for (const QString& n : f.split(u','))
            if (n.toLongLong() > 0)
                tamanos << n.toLongLong();
    }
    QTemporaryDir dir;
    const auto argumentos = [](const Caso& c) { return QStringList{QStringLiteral("--caso"), c.archivo, c.tabla}; };
    const auto tamano = [](const QString& r) { return QFileInfo(r).size() / 1024; };
    // The loop files are as large as asked: their time grows with them, their memory may not.
    std::vector<Caso> textos;
    for (qint64 n : tamanos) {
        const QString ruta = dir.filePath(QStringLiteral("bucles%1.csv").arg(n));
        EscribirCsv(ruta, n);
        textos.push_back({QStringLiteral("CSV de %L1 filas").arg(n), ruta, QStringLiteral("BuclesPrim"), true});
    }
    int fallidos = textos.empty()
        ? 0
        : MedirCasos(textos, veces, argumentos, Topes{200, std::numeric_limits<double>::infinity()});

    std::vector<Caso> casos;
    const auto agregar = [&](const QString& nombre, const QString& archivo, bool debeLeerse = false,
                             const QString& tabla = QStringLiteral("GH1")) {
        casos.push_back({QStringLiteral("%1 (%L2 KB)").arg(nombre).arg(tamano(archivo)), archivo, tabla, debeLeerse});
    };
    const QString xml = dir.filePath(QStringLiteral("grande.xml"));
    EscribirXmlGrande(xml, 300);
    agregar(QStringLiteral("XML con un texto de 300 MB"), xml);
    const QString atributos = dir.filePath(QStringLiteral("atributos.xml"));
    EscribirXmlAtributos(atributos, 200000);
    agregar(QStringLiteral("XML de una etiqueta de 200.000 atributos"), atributos);
    for (const LibroHostil& l : LibrosHostiles()) {
        const QString ruta = dir.filePath(QString::fromLatin1(l.archivo));
        if (l.escribir(ruta))
            agregar(QString::fromUtf8(l.nombre), ruta, l.importacionLoLee);
        else
            std::fprintf(stderr, "no se pudo escribir %s (¿sin python3?): se omite\n", l.archivo);
    }
    if (const QString x = ValorOpcion(args, "--xls"); !x.isEmpty())
        agregar(QStringLiteral(".xls %1").arg(QFileInfo(x).fileName()), x);
    const QString bucles = dir.filePath(QStringLiteral("bucles.xlsx"));
    EscribirXlsxBucles(bucles, 200000);
    agregar(QStringLiteral(".xlsx válido de 200.000 filas de bucles"), bucles, true, QStringLiteral("BuclesPrim"));

    fallidos += MedirCasos(casos, veces, argumentos);
    return fallidos == 0 ? 0 : 1;
}
