// Peak memory and time of the viewer opening each file ("Visor Excel" reads the
// whole workbook), each open in a process of its own so that each peak is that
// open's alone. Every file must open under 200 MB and 30 s or be refused naming
// the cap it met. The files:
//   - .xls whose cells all point at one shared string of 8,000 characters (written
//     by bench/xls_hostil.py at two sizes, about 1.9 and 2.9 MB), and an .xls given with --xls FILE;
//   - delimited text of a loop file of about 270 MB, and one line of 2 GB;
//   - the import's hostile files: an XML row holding a text of 300 MB, an XML row of
//     200,000 attributes, an .xlsx whose shared strings inflate to about 1 GB unused,
//     one of 16 million unused shared strings, and one whose 2 million cells point at
//     one text of 32,767 characters.
// Prints for each the median peak in MB and seconds of --veces runs (3 by default) and how it ended.
//
// Usage: bench_memoria_visor [--veces K] [--xls FILE] [--megas-linea N]

#include "ArchivosHostiles.h"
#include "Medicion.h"
#include "data/Error.h"
#include "libro/ArchivoLibro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace peln;
using namespace peln::medicion;

namespace {

int UnCaso(const QString& archivo)
{
    QElapsedTimer reloj;
    reloj.start();
    QString fin;
    try {
        const Libro l = AbrirLibro(archivo);
        std::size_t celdas = 0;
        for (const Hoja& h : l.hojas)
            celdas += h.celdasGuardadas();
        fin = QStringLiteral("%1 hojas, %2 celdas").arg(l.hojas.size()).arg(celdas);
    } catch (const ErrorUsuario& e) {
        fin = QStringLiteral("mensaje: ") + e.mensaje().left(200);
    }
    std::printf(
        "resultado;%.1f;%.2f;%s\n", PicoMemoriaMB(), reloj.elapsed() / 1000.0, qPrintable(fin.replace(u';', u',')));
    return 0;
}

// An .xls of `filas` rows by bench/xls_hostil.py; false without Python.
bool XlsHostil(const QString& ruta, int filas, int columnas)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
        {QStringLiteral(PELN_BENCH_DIR "/xls_hostil.py"), ruta, QString::number(filas), QString::number(columnas)});
    return p.waitForFinished(120000) && p.exitCode() == 0 && QFileInfo::exists(ruta);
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
    };
    std::vector<Caso> casos;
    const auto tamano = [](const QString& r) { return QFileInfo(r).size() / 1024; };
    for (const auto& [filas, columnas] : {std::pair{65000, 2}, std::pair{65000, 3}}) {
        const QString xls = dir.filePath(QStringLiteral("hostil%1.xls").arg(columnas));
        if (XlsHostil(xls, filas, columnas))
            casos.push_back({QStringLiteral(".xls de %L1 x %2 celdas con un texto de 8.000 (%L3 KB)")
                                 .arg(filas)
                                 .arg(columnas)
                                 .arg(tamano(xls)),
                xls});
    }
    if (const QString xls = ValorOpcion(args, "--xls"); !xls.isEmpty())
        casos.push_back({QStringLiteral(".xls %1 (%L2 KB)").arg(QFileInfo(xls).fileName()).arg(tamano(xls)), xls});
    const QString csv = dir.filePath(QStringLiteral("bucles.csv"));
    EscribirCsv(csv, 7500000);
    casos.push_back({QStringLiteral("texto de %L1 MB").arg(QFileInfo(csv).size() >> 20), csv});
    const QString linea = dir.filePath(QStringLiteral("linea.txt"));
    EscribirTextoUnaLinea(linea, megasLinea.isEmpty() ? 2048 : megasLinea.toInt());
    casos.push_back({QStringLiteral("texto de una línea de %L1 MB").arg(QFileInfo(linea).size() >> 20), linea});
    const QString xml = dir.filePath(QStringLiteral("grande.xml"));
    EscribirXmlGrande(xml, 300);
    casos.push_back({QStringLiteral("XML con un texto de 300 MB"), xml});
    const QString atributos = dir.filePath(QStringLiteral("atributos.xml"));
    EscribirXmlAtributos(atributos, 200000);
    casos.push_back(
        {QStringLiteral("XML de una etiqueta de 200.000 atributos (%L1 KB)").arg(tamano(atributos)), atributos});
    const QString compartidos = dir.filePath(QStringLiteral("compartidos.xlsx"));
    EscribirXlsxCompartidos(compartidos);
    casos.push_back({QStringLiteral(".xlsx con 1 GB de textos compartidos sin usar (%L1 KB)").arg(tamano(compartidos)),
        compartidos});
    const QString muchos = dir.filePath(QStringLiteral("muchos.xlsx"));
    EscribirXlsxMuchosCompartidos(muchos, 16000000);
    casos.push_back(
        {QStringLiteral(".xlsx con 16 millones de textos compartidos sin usar (%L1 KB)").arg(tamano(muchos)), muchos});
    const QString repetido = dir.filePath(QStringLiteral("repetido.xlsx"));
    EscribirXlsxRepetido(repetido);
    casos.push_back(
        {QStringLiteral(".xlsx de 2 millones de celdas con un texto de 32.767 (%L1 KB)").arg(tamano(repetido)),
            repetido});

    MedirCasos(casos, veces, [](const Caso& c) { return QStringList{QStringLiteral("--caso"), c.archivo}; });
    return 0;
}
