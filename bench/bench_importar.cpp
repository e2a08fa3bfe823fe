// The import of a loop file: 1,000,000 rows of 7 columns read, normalised and
// posted into the primary-loop table, side by side with `sqlite3 .import` of the
// same file into a plain table; then the same rows as .xlsx. Prints the times,
// their ratios and the peak memory of the process.
//
// After the CSV import, the load of 1,000,000 rows is accepted (identifiers
// and Loaded = 0) in one copy of the database and discarded in another.
//
// Usage: bench_importar [rows] [csv]   ("csv": leave the .xlsx out)
//
// Times are given both as wall time and as processor time (user + system, of
// this process or of the sqlite3 child), since a shared machine stretches the
// first.

#include "Medicion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "import/CicloCargue.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"
#include "libro/EscritorXlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace peln;
using namespace peln::importar;

namespace {

const char* const kColumnas[]
    = {"IDOPERADOR", "IDLOCALIDAD", "IDCENTRAL", "TIPOELEMENTO", "IDELEMENTO", "CALIBRE", "CAPACIDAD"};

QByteArray Fila(int i)
{
    static const char* calibres[] = {"0.4", "0.5", "0.6"};
    return "1,11001,C" + QByteArray::number(i % 500) + ",A,E" + QByteArray::number(i) + "," + calibres[i % 3] + ","
        + QByteArray::number(i % 2400) + "\n";
}

double Segundos(std::chrono::steady_clock::time_point desde)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

double Cpu(int quien)
{
    rusage u{};
    getrusage(quien, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Tiempo {
    double pared, cpu;
};

long PicoMemoriaMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Answers No to every question (the accept's offer to save the rows).
class SinPreguntas : public Interaccion {
public:
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// Accept in one copy of the loaded database, discard in another.
void AceptarYDescartar(const QString& base)
{
    const ContextoCargue c{QStringLiteral("BuclesPrim"), 1, 0};
    for (const bool aceptar : {true, false}) {
        const QString copia = base + (aceptar ? QStringLiteral(".aceptar") : QStringLiteral(".descartar"));
        QFile::remove(copia);
        QFile::copy(base, copia);
        Conexion con;
        con.Abrir(copia);
        SinPreguntas sin;
        CicloCargue ciclo(con, sin);
        if (aceptar) {
            // The identifiers of the file's 500 centrals, as an accepted switching load leaves them.
            Consulta::Ejecutar(con, QStringLiteral("DELETE FROM CodigosCentrales"));
            for (int i = 0; i < 500; ++i)
                Consulta::Ejecutar(con,
                    QStringLiteral("INSERT INTO CodigosCentrales (IdOperador, IdLocalidad, IdCentralStr) VALUES (1, "
                                   "'11001', :c)"),
                    {{QStringLiteral(":c"), QStringLiteral("C%1").arg(i)}});
        }
        const auto inicio = std::chrono::steady_clock::now();
        const double cpu = Cpu(RUSAGE_SELF);
        if (aceptar)
            ciclo.FinalizarCargue(c.tabla, c);
        else
            ciclo.DescartarCargue(c.tabla, c.idVersion);
        const Tiempo t{Segundos(inicio), Cpu(RUSAGE_SELF) - cpu};
        const qint64 cargadas
            = Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM BuclesPrim WHERE IdVersion = 1 AND Loaded = 1"))
                  .toLongLong();
        std::printf("%s del cargue: %.2f s (procesador %.2f s), quedan %lld filas con Loaded = 1\n",
            aceptar ? "aceptación" : "descarte", t.pared, t.cpu, static_cast<long long>(cargadas));
        con.Cerrar();
        QFile::remove(copia);
    }
}

Tiempo Importar(const QString& base, const QString& archivo, TipoFuente tipo)
{
    QFile::remove(base);
    Conexion con;
    con.Abrir(base);
    const auto inicio = std::chrono::steady_clock::now();
    const double cpu = Cpu(RUSAGE_SELF);
    OpcionesLectura o;
    o.tipo = tipo;
    o.separadorDecimal = u'.';
    auto fuente = AbrirFuente(archivo, o);
    const ContextoCargue c{QStringLiteral("BuclesPrim"), 1, 0};
    Normalizador normalizador(con, c);
    ControlPosteo control;
    control.separadorDecimal = u'.';
    const ResultadoPosteo r
        = PostearFilas(con, c, *fuente, MapeoAutomatico(c.tabla, fuente->columnas()), normalizador, control);
    const Tiempo t{Segundos(inicio), Cpu(RUSAGE_SELF) - cpu};
    std::printf("  %lld filas leídas, %lld guardadas, %lld en el log\n", static_cast<long long>(r.leidas),
        static_cast<long long>(r.posteadas), static_cast<long long>(r.errores));
    con.Cerrar();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file writes its decimals with a point, as sqlite3 reads them.
    medicion::RegionalConPunto();
    const int filas = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("bucles.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QByteArray cab;
        for (const char* c : kColumnas)
            cab += QByteArray(c) + ",";
        cab.chop(1);
        f.write(cab + "\n");
        for (int i = 0; i < filas; ++i)
            f.write(Fila(i));
    }

    // The engine's own import, into a plain table of the same columns, into one
    // that also carries the staging table's key index (the index costs most of a
    // load), and into the plain table with the index built after the rows: the least
    // the engine itself needs for a table with that index.
    const QString tablaPlana = QStringLiteral("CREATE TABLE bucles (IdOperador INTEGER, IdLocalidad TEXT COLLATE "
                                              "NOCASE, IdCentral TEXT COLLATE NOCASE, TipoElemento TEXT COLLATE "
                                              "NOCASE, IdElemento TEXT COLLATE NOCASE, Calibre REAL, Capacidad REAL);");
    const QString indice = QStringLiteral(
        "PRAGMA cache_size = -131072; PRAGMA temp_store = MEMORY; PRAGMA threads = 4; CREATE INDEX i ON bucles "
        "(IdOperador, IdLocalidad, IdCentral, TipoElemento, IdElemento);");
    Tiempo sqlite{}, sqliteIndice{}, sqliteIndiceDespues{};
    for (const int modo : {0, 1, 2}) {
        const QString crudo = dir.filePath(QStringLiteral("sqlite%1.db").arg(modo));
        const QString importar = QStringLiteral("\".import --csv --skip 1 '%1' bucles\"").arg(csv);
        const QString orden = modo == 2
            ? QStringLiteral("sqlite3 '%1' \"%2\" %3 \"%4\"").arg(crudo, tablaPlana, importar, indice)
            : QStringLiteral("sqlite3 '%1' \"%2\" %3")
                  .arg(crudo, tablaPlana + (modo == 1 ? indice : QString()), importar);
        const double cpuAntes = Cpu(RUSAGE_CHILDREN);
        const auto inicio = std::chrono::steady_clock::now();
        if (std::system((orden + QStringLiteral(" > /dev/null")).toLocal8Bit().constData()) != 0) {
            std::fprintf(stderr, "sqlite3 .import falló\n");
            return 1;
        }
        const Tiempo t{Segundos(inicio), Cpu(RUSAGE_CHILDREN) - cpuAntes};
        (modo == 0 ? sqlite : modo == 1 ? sqliteIndice : sqliteIndiceDespues) = t;
        static const char* const nombres[] = {"", " con el índice de la tabla", " y el índice creado después"};
        std::printf("sqlite3 .import%s, %d filas: %.2f s (procesador %.2f s)\n", nombres[modo], filas, t.pared, t.cpu);
    }

    const QString baseCsv = dir.filePath(QStringLiteral("csv.db"));
    const Tiempo nuestro = Importar(baseCsv, csv, TipoFuente::Texto);
    std::printf("importación CSV: %.2f s (%.2f veces; %.2f veces el índice creado después), procesador %.2f s "
                "(%.2f veces; %.2f veces con índice), memoria pico %ld MB\n",
        nuestro.pared, nuestro.pared / sqlite.pared, nuestro.pared / sqliteIndiceDespues.pared, nuestro.cpu,
        nuestro.cpu / sqlite.cpu, nuestro.cpu / sqliteIndice.cpu, PicoMemoriaMb());
    AceptarYDescartar(baseCsv);

    if (argc > 2 && QByteArray(argv[2]) == "csv")
        return 0;
    const QString xlsx = dir.filePath(QStringLiteral("bucles.xlsx"));
    {
        EscritorXlsx w(xlsx, true);
        w.AgregarHoja(QStringLiteral("Hoja1"));
        for (int c = 0; c < 7; ++c)
            w.Escribir(0, c, Celda::DeTexto(QString::fromLatin1(kColumnas[c])), 0);
        static const double calibres[] = {0.4, 0.5, 0.6};
        for (int i = 0; i < filas; ++i) {
            w.Escribir(i + 1, 0, Celda::DeNumero(1), 0);
            w.Escribir(i + 1, 1, Celda::DeTexto(QStringLiteral("11001")), 0);
            w.Escribir(i + 1, 2, Celda::DeTexto(QStringLiteral("C%1").arg(i % 500)), 0);
            w.Escribir(i + 1, 3, Celda::DeTexto(QStringLiteral("A")), 0);
            w.Escribir(i + 1, 4, Celda::DeTexto(QStringLiteral("E%1").arg(i)), 0);
            w.Escribir(i + 1, 5, Celda::DeNumero(calibres[i % 3]), 0);
            w.Escribir(i + 1, 6, Celda::DeNumero(i % 2400), 0);
        }
        w.Cerrar();
    }
    const Tiempo libro = Importar(dir.filePath(QStringLiteral("xlsx.db")), xlsx, TipoFuente::Xlsx);
    std::printf("importación XLSX: %.2f s (%.2f veces; %.2f veces el índice creado después), procesador %.2f s "
                "(%.2f veces; %.2f veces con índice), memoria pico %ld MB\n",
        libro.pared, libro.pared / sqlite.pared, libro.pared / sqliteIndiceDespues.pared, libro.cpu,
        libro.cpu / sqlite.cpu, libro.cpu / sqliteIndice.cpu, PicoMemoriaMb());
    return 0;
}
