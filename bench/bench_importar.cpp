// The import of a loop file: 1,000,000 rows of 7 columns read, normalised and
// posted into the primary-loop table, against `sqlite3` reaching the same end
// state by its fastest path: the same rows, every column as the load fills it
// (the version, Loaded = 1, TipoRed and the temporary central codes), in the
// same staging table, its 7-column key index built after the rows as the import
// builds it for a file larger than the table, in a database made by the
// program. The two tables are compared over every column, value and type.
// Each side runs in a fresh process, alternating which goes first, --veces
// times (3 by default); medians and spread are printed, and the per-pair ratio
// is judged against 1.2. Then the same rows as .xlsx, once.
//
// After the CSV import, the load of 1,000,000 rows is accepted (identifiers
// and Loaded = 0) in one copy of the database and discarded in another.
//
// Usage: bench_importar [rows] [csv] [--veces K]   ("csv": leave the .xlsx out)
//
// Times are given both as wall time and as processor time (user + system, of
// the child), since a shared machine stretches the first.

#include "ArchivosHostiles.h"
#include "Medicion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "import/CicloCargue.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/ReglasImportacion.h"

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

Tiempo Importar(const QString& base, const QString& archivo, TipoFuente tipo, bool nueva)
{
    if (nueva)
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

// The staging table's columns that the load fills: from the file, and stamped by the load and the
// normaliser (the version, Loaded = 1, the primary network's TipoRed "P" and the temporary central
// code of each row: -1, -2, ... in the file's order, passing over the coordinate error codes -10098,
// -10099, -10198 and -10199).
const char* const kDestino = "IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, TipoRed, "
                             "TipoElemento, IdElemento, Calibre, Capacidad";
const char* const kOrigen
    = "1, IDOPERADOR, IDLOCALIDAD, 1, IDCENTRAL, -(rowid + CASE WHEN rowid >= 10098 THEN 2 ELSE 0 END + CASE WHEN "
      "rowid >= 10196 THEN 2 ELSE 0 END), 'P', TIPOELEMENTO, IDELEMENTO, CALIBRE, CAPACIDAD";

// The staging table's own indexes, as the import drops and builds them again: their names and
// definitions in the database.
std::vector<std::pair<QString, QString>> Indices(const QString& base)
{
    Conexion con;
    con.Abrir(base);
    Consulta q(con);
    q.Add(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BuclesPrim' "
                         "COLLATE NOCASE AND sql IS NOT NULL AND name LIKE 'ix\\_%' ESCAPE '\\' ORDER BY name"));
    q.Open();
    std::vector<std::pair<QString, QString>> r;
    while (q.Next())
        r.emplace_back(q.Value(0).toString(), q.Value(1).toString());
    q.Close();
    con.Cerrar();
    return r;
}

// sqlite3 reaching the end state of the import by its fastest path: the file into a scratch table
// in memory, then its rows, every column the load fills, into the program's own staging table with
// the table's indexes dropped and built again after the rows (as the import does with a file
// larger than the table), in one transaction, with the program's connection settings and helper
// threads for the index's sort.
Tiempo ReferenciaSqlite(const QString& base, const QString& csv)
{
    QString quitar, crear;
    for (const auto& [nombre, sql] : Indices(base)) {
        quitar += QStringLiteral("DROP INDEX %1; ").arg(nombre);
        crear += sql + QStringLiteral("; ");
    }
    const QString guion = QStringLiteral(
        "PRAGMA journal_mode = WAL; PRAGMA cache_size = -262144; PRAGMA mmap_size = 268435456; PRAGMA temp_store = "
        "MEMORY; PRAGMA threads = 4; CREATE TEMP TABLE csv (IDOPERADOR, IDLOCALIDAD, "
        "IDCENTRAL, TIPOELEMENTO, IDELEMENTO, CALIBRE REAL, CAPACIDAD REAL);\n.import --csv --skip 1 '%1' csv\n"
        "BEGIN; %4INSERT INTO BuclesPrim (%2) SELECT %3 FROM csv ORDER BY rowid; %5COMMIT;\n")
                              .arg(csv, QLatin1String(kDestino), QLatin1String(kOrigen), quitar, crear);
    QFile g(base + QStringLiteral(".sql"));
    g.open(QIODevice::WriteOnly);
    g.write(guion.toUtf8());
    g.close();
    const double cpuAntes = Cpu(RUSAGE_CHILDREN);
    const auto inicio = std::chrono::steady_clock::now();
    const QString orden = QStringLiteral("sqlite3 '%1' < '%2' > /dev/null").arg(base, g.fileName());
    if (std::system(orden.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "sqlite3 .import falló\n");
        return {-1, -1};
    }
    return {Segundos(inicio), Cpu(RUSAGE_CHILDREN) - cpuAntes};
}

// The rows of the two staging tables that differ, over every column of the table, each value with
// its type; and the columns compared.
std::pair<qint64, int> Diferencia(const QString& a, const QString& b)
{
    Conexion con;
    con.Abrir(a);
    Consulta::Ejecutar(con, QStringLiteral("ATTACH DATABASE :b AS otra"), {{QStringLiteral(":b"), b}});
    QStringList columnas;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT name FROM pragma_table_info('BuclesPrim') ORDER BY cid"));
        q.Open();
        while (q.Next())
            columnas << q.Value(0).toString() << QStringLiteral("typeof(%1)").arg(q.Value(0).toString());
        q.Close();
    }
    const QString lista = columnas.join(QStringLiteral(", "));
    const auto faltan = [&](const char* de, const char* en) {
        return Consulta::Valor(con,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2.BuclesPrim EXCEPT SELECT %1 FROM %3.BuclesPrim)")
                .arg(lista, QLatin1String(de), QLatin1String(en)))
            .toLongLong();
    };
    const qint64 n = faltan("main", "otra") + faltan("otra", "main")
        + std::abs(Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM main.BuclesPrim")).toLongLong()
            - Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM otra.BuclesPrim")).toLongLong());
    return {n, int(columnas.size() / 2)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file writes its decimals with a point, as sqlite3 reads them.
    medicion::RegionalConPunto();
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--hijo")) {
        // One side of a pair, in a process of its own: "--hijo programa|sqlite3 CSV BASE".
        const bool nuestro = args[2] == QLatin1String("programa");
        const Tiempo t
            = nuestro ? Importar(args[4], args[3], TipoFuente::Texto, false) : ReferenciaSqlite(args[4], args[3]);
        if (t.pared < 0)
            return 1;
        std::printf("medida;%.4f;%.4f;%.1f\n", t.pared, t.cpu, nuestro ? medicion::PicoMemoriaMB() : 0.0);
        return 0;
    }
    const int filas = argc > 1 && args[1].toInt() > 0 ? args[1].toInt() : 1000000;
    const bool soloCsv = args.contains(QStringLiteral("csv"));
    const int veces = medicion::Veces(args);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("bucles.csv"));
    medicion::EscribirCsv(csv, filas);
    // One new database made by the program; each side starts from a copy of it.
    const QString esquema = dir.filePath(QStringLiteral("esquema.db"));
    {
        Conexion con;
        con.Abrir(esquema);
        con.Cerrar();
    }

    std::vector<double> programa, referencia, cocientes, cpuPrograma, cpuReferencia, memoria;
    const QString basePrograma = dir.filePath(QStringLiteral("programa.db"));
    const QString baseReferencia = dir.filePath(QStringLiteral("sqlite3.db"));
    for (int k = 0; k < veces; ++k) {
        double pared[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const bool nuestro = (i == 0) == (k % 2 == 0);
            const QString base = nuestro ? basePrograma : baseReferencia;
            for (const QString& sufijo : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(base + sufijo);
            QFile::copy(esquema, base);
            const QStringList campos
                = medicion::Campos(medicion::EnOtroProceso({QStringLiteral("--hijo"),
                                       nuestro ? QStringLiteral("programa") : QStringLiteral("sqlite3"), csv, base}),
                    QStringLiteral("medida"));
            if (campos.size() < 3)
                return 1;
            pared[nuestro ? 0 : 1] = campos[0].toDouble();
            (nuestro ? programa : referencia).push_back(campos[0].toDouble());
            (nuestro ? cpuPrograma : cpuReferencia).push_back(campos[1].toDouble());
            if (nuestro)
                memoria.push_back(campos[2].toDouble());
        }
        cocientes.push_back(pared[0] / pared[1]);
        if (k == 0) {
            const auto [d, columnas] = Diferencia(basePrograma, baseReferencia);
            std::printf("filas que difieren entre las dos bases, en %d columnas con su tipo: %lld%s\n", columnas,
                static_cast<long long>(d), d == 0 ? "" : " (¡no llegan al mismo estado!)");
            if (d != 0)
                return 1;
        }
    }
    const medicion::Resumen r = medicion::Resumir(cocientes);
    std::printf("sqlite3, mismo estado final, %d filas: %s s (procesador %s s)\n", filas,
        qPrintable(medicion::Texto(medicion::Resumir(referencia), 2)),
        qPrintable(medicion::Texto(medicion::Resumir(cpuReferencia), 2)));
    std::printf("importación CSV: %s s (procesador %s s), memoria pico %s MB\n",
        qPrintable(medicion::Texto(medicion::Resumir(programa), 2)),
        qPrintable(medicion::Texto(medicion::Resumir(cpuPrograma), 2)),
        qPrintable(medicion::Texto(medicion::Resumir(memoria), 0)));
    std::printf("importación ÷ sqlite3 por par: %s; objetivo ≤ 1,2: %s\n", qPrintable(medicion::Texto(r, 2)),
        r.mediana <= 1.2 ? "cumplido" : "NO cumplido");
    AceptarYDescartar(basePrograma);

    if (soloCsv)
        return 0;
    const QString xlsx = dir.filePath(QStringLiteral("bucles.xlsx"));
    medicion::EscribirXlsxBucles(xlsx, filas);
    const Tiempo libro = Importar(dir.filePath(QStringLiteral("xlsx.db")), xlsx, TipoFuente::Xlsx, true);
    std::printf("importación XLSX: %.2f s (%.2f veces la mediana de sqlite3 con el CSV), procesador %.2f s, "
                "memoria pico %ld MB\n",
        libro.pared, libro.pared / medicion::Resumir(referencia).mediana, libro.cpu, PicoMemoriaMb());
    return 0;
}
