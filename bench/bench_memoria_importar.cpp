// Peak memory of the import, each file read and posted in a process of its own
// (a fresh SQLite database), so that each peak is that import's alone:
//   - delimited text of a loop file at several sizes (1 and 3 million rows by
//     default; --filas 1000000,3000000,6000000 for more);
//   - hostile files: an XML row holding one text of 300 MB; an .xlsx whose shared
//     strings inflate to about 1 GB, of which its cells use one; an .xlsx whose
//     cells all point at one long shared string (tens of gigabytes of text once
//     read); an .xls given with --xls FILE (this program writes none).
// Each case runs --veces times (3 by default); prints the median peak and its
// spread in MB and how each import ended (rows stored, or the message shown).
//
// Usage: bench_memoria_importar [--filas N,M,...] [--veces K] [--xls FILE]   (--filas 0: no text file)

#include "Medicion.h"
#include "data/Conexion.h"
#include "data/Error.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"

#include <QCoreApplication>
#include <QDir>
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

void EscribirCsv(const QString& ruta, qint64 filas)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("IDOPERADOR,IDLOCALIDAD,IDCENTRAL,TIPOELEMENTO,IDELEMENTO,CALIBRE,CAPACIDAD\n");
    static const char* calibres[] = {"0.4", "0.5", "0.6"};
    QByteArray bloque;
    for (qint64 i = 0; i < filas; ++i) {
        bloque += "1,11001,C" + QByteArray::number(i % 500) + ",A,E" + QByteArray::number(i) + "," + calibres[i % 3]
            + "," + QByteArray::number(i % 2400) + "\n";
        if (bloque.size() > (1 << 20)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

// One row whose second column is a text of `megas` MB.
void EscribirXmlGrande(const QString& ruta, int megas)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\"?>\n<datos><fila><IDOPERADOR>1</IDOPERADOR><IDLOCALIDAD>");
    const QByteArray mega(1 << 20, 'a');
    for (int i = 0; i < megas; ++i)
        f.write(mega);
    f.write("</IDLOCALIDAD></fila></datos>\n");
}

void EscribirZip(const QString& ruta, const std::map<std::string, QByteArray>& partes)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return;
    for (const auto& [nombre, datos] : partes) {
        zip_source_t* s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
}

std::map<std::string, QByteArray> Libro(const QByteArray& hoja, const QByteArray& compartidos)
{
    return {
        {"xl/workbook.xml",
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="H" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="sharedStrings.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", hoja},
        {"xl/sharedStrings.xml", compartidos},
    };
}

// Shared strings of about 1 GB once inflated, compressed about 40 to 1 like real text
// (a tighter ratio is refused as a zip bomb before anything is read); the sheet uses the first only.
void EscribirXlsxCompartidos(const QString& ruta)
{
    const int textos = 200000;
    quint32 semilla = 12345;
    const auto letra = [&semilla] {
        semilla = semilla * 1103515245u + 12345u;
        return char('a' + (semilla >> 16) % 26);
    };
    QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + QByteArray::number(textos) + "\" uniqueCount=\"" + QByteArray::number(textos) + "\">";
    sst.reserve(qsizetype(textos) * 5016 + 64);
    sst += "<si><t>05001</t></si>";
    QByteArray texto(5000, ' ');
    for (int i = 1; i < textos; ++i) {
        // 100 letters of its own, repeated.
        for (int k = 0; k < 100; ++k)
            texto[k] = letra();
        for (int k = 100; k < texto.size(); ++k)
            texto[k] = texto[k % 100];
        sst += "<si><t>" + texto + "</t></si>";
    }
    sst += "</sst>";
    const QByteArray hoja
        = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
          R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c><c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)"
          R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="s"><v>0</v></c></row></sheetData></worksheet>)";
    EscribirZip(ruta, Libro(hoja, sst));
}

// Every cell of 200,000 rows of 10 columns points at one shared string of 32,767 characters.
void EscribirXlsxRepetido(const QString& ruta)
{
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
        + QByteArray(32767, 'c') + "</t></si></sst>";
    QByteArray hoja = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDOPERADOR</t></is></c>)"
                      R"(<c r="B1" t="inlineStr"><is><t>IDLOCALIDAD</t></is></c></row>)";
    for (int f = 2; f <= 200001; ++f) {
        hoja += "<row r=\"" + QByteArray::number(f) + "\">";
        for (int c = 0; c < 10; ++c)
            hoja += "<c t=\"s\"><v>0</v></c>";
        hoja += "</row>";
    }
    hoja += "</sheetData></worksheet>";
    EscribirZip(ruta, Libro(hoja, sst));
}

// The child: one import, then its peak memory and how it ended.
int UnCaso(const QString& archivo, const QString& tabla)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("m.db"));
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
    std::printf("resultado;%.1f;%s\n", PicoMemoriaMB(), qPrintable(fin.replace(u';', u',')));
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
    if (const QString xls = ValorOpcion(args, "--xls"); !xls.isEmpty())
        casos.push_back(
            {QStringLiteral(".xls %1 (%2 KB)").arg(QFileInfo(xls).fileName()).arg(QFileInfo(xls).size() / 1024), xls,
                QStringLiteral("GH1")});

    std::printf("caso; pico de memoria en MB, mediana (mín–máx) de %d; resultado\n", veces);
    for (const Caso& c : casos) {
        std::vector<double> picos;
        QString fin;
        for (int i = 0; i < veces; ++i) {
            const QStringList campos
                = Campos(EnOtroProceso({QStringLiteral("--caso"), c.archivo, c.tabla}), QStringLiteral("resultado"));
            if (campos.size() < 2)
                continue;
            picos.push_back(campos[0].toDouble());
            fin = campos[1];
        }
        std::printf("%s; %s; %s\n", qPrintable(c.nombre), qPrintable(Texto(Resumir(picos), 1)), qPrintable(fin));
        std::fflush(stdout);
    }
    return 0;
}
