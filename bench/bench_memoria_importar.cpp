// Peak memory of the import, each file read and posted in a process of its own
// (a fresh SQLite database), so that each peak is that import's alone:
//   - delimited text of a loop file at several sizes (1 and 3 million rows by
//     default; --filas 1000000,3000000,6000000 for more);
//   - hostile files: an XML row holding one text of 300 MB; an .xlsx whose shared
//     strings inflate to about 1 GB, of which its cells use one; an .xlsx whose
//     cells all point at one long shared string (tens of gigabytes of text once
//     read); an XML row of 200,000 attributes; an .xlsx of 16 million unused
//     shared strings; an .xls given with --xls FILE (this program writes none).
// Each case runs --veces times (3 by default); prints the median peak and its
// spread in MB, the seconds it took, and how each import ended (rows stored, or
// the message shown).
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
#include <zip.h>

#include <cstdio>
#include <map>
#include <string>

using namespace peln;
using namespace peln::importar;
using namespace peln::medicion;

namespace {

// The child: one import, then its peak memory and how it ended.
int UnCaso(const QString& archivo, const QString& tabla)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("m.db"));
    QElapsedTimer reloj;
    reloj.start();
    Conexion con;
    con.Abrir(base);
    const ContextoCargue c{tabla, 1, 0};
    QString fin;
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
    } catch (const ErrorUsuario& e) {
        fin = QStringLiteral("mensaje: ") + e.mensaje().left(160);
    }
    con.Cerrar();
    std::printf(
        "resultado;%.1f;%.2f;%s\n", PicoMemoriaMB(), reloj.elapsed() / 1000.0, qPrintable(fin.replace(u';', u',')));
    return 0;
}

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
    struct Caso {
        QString nombre, archivo, tabla;
    };
    std::vector<Caso> casos;
    for (qint64 n : tamanos) {
        const QString ruta = dir.filePath(QStringLiteral("bucles%1.csv").arg(n));
        EscribirCsv(ruta, n);
        casos.push_back({QStringLiteral("CSV de %L1 filas").arg(n), ruta, QStringLiteral("BuclesPrim")});
    }
    const QString xml = dir.filePath(QStringLiteral("grande.xml"));
    EscribirXmlGrande(xml, 300);
    casos.push_back({QStringLiteral("XML con un texto de 300 MB"), xml, QStringLiteral("GH1")});
    const QString compartidos = dir.filePath(QStringLiteral("compartidos.xlsx"));
    EscribirXlsxCompartidos(compartidos);
    casos.push_back({QStringLiteral(".xlsx con 1 GB de textos compartidos sin usar (%1 KB)")
                         .arg(QFileInfo(compartidos).size() / 1024),
        compartidos, QStringLiteral("GH1")});
    const QString repetido = dir.filePath(QStringLiteral("repetido.xlsx"));
    EscribirXlsxRepetido(repetido);
    casos.push_back({QStringLiteral(".xlsx de 2 millones de celdas con un texto de 32.767 (%1 KB)")
                         .arg(QFileInfo(repetido).size() / 1024),
        repetido, QStringLiteral("GH1")});
    const QString atributos = dir.filePath(QStringLiteral("atributos.xml"));
    EscribirXmlAtributos(atributos, 200000);
    casos.push_back(
        {QStringLiteral("XML de una etiqueta de 200.000 atributos (%1 KB)").arg(QFileInfo(atributos).size() / 1024),
            atributos, QStringLiteral("GH1")});
    const QString muchos = dir.filePath(QStringLiteral("muchos.xlsx"));
    EscribirXlsxMuchosCompartidos(muchos, 16000000);
    casos.push_back({QStringLiteral(".xlsx con 16 millones de textos compartidos sin usar (%1 KB)")
                         .arg(QFileInfo(muchos).size() / 1024),
        muchos, QStringLiteral("GH1")});
    if (const QString xls = ValorOpcion(args, "--xls"); !xls.isEmpty())
        casos.push_back(
            {QStringLiteral(".xls %1 (%2 KB)").arg(QFileInfo(xls).fileName()).arg(QFileInfo(xls).size() / 1024), xls,
                QStringLiteral("GH1")});

    MedirCasos(casos, veces, [](const Caso& c) { return QStringList{QStringLiteral("--caso"), c.archivo, c.tabla}; });
    return 0;
}
