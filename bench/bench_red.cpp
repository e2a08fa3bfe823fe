// The run of the sample city at many sizes: time per step, the run's own peak memory,
// the run's time as a multiple of a raw SQLite floor, and growth between sizes. The floor
// reads the tables the run reads (as the engine reports them while the run's statements
// are prepared) and writes the rows the run wrote into the same tables, indexes and all,
// with the program's connection settings; each run's floor is the median of five measures.
//
// Each size is built and loaded once, in a process of its own; then each run starts in
// a new process on a fresh copy of the loaded file, so that the peak memory (VmHWM) it
// reports is the run's alone, not the builder's. Each size runs three times (--veces K)
// and reports the median and the spread (least–greatest).
//
//   bench_red                 two series: 150 exchanges with the loops of each growing,
//                             and about 1,650 loops per exchange with the exchanges growing
//   bench_red --tamano NOMBRE | --factor F | --centrales C --bucles B   one size
//   bench_red ... --veces K   K runs of each size
//
// After each run and its baseline, on another copy of the loaded file, a run in traffic mode 1 and one in mode 2 as the
// program runs them (the order alternating from run to run): a run in mode 2 makes its base by a pass
// in mode 1 first, and may cost at most one run in mode 1 more than the rest of it.
//
// Everything is written into a temporary folder.

#include "Medicion.h"
#include "ModosCorrida.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>

using namespace peln;
using namespace peln::medicion;

namespace {

struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// Counts the run's warnings (reference data missing at this size) and, when asked, shows them.
struct Advertencias : ObservadorCorrida {
    explicit Advertencias(bool mostrar)
        : mostrar(mostrar)
    {
    }
    void Log(const QString& linea) override
    {
        if (!linea.contains(QStringLiteral("Advertencia")))
            return;
        ++cuantas;
        if (mostrar)
            std::fprintf(stderr, "  %s\n", qPrintable(linea.trimmed()));
    }
    bool mostrar;
    int cuantas = 0;
};

// The tables of the database file the run reads and those it writes rows into, as the engine
// tells while it prepares the run's statements (the temporary tables left out).
struct TablasDeLaCorrida {
    std::set<QByteArray> leidas, escritas;
};

int Autorizar(void* datos, int accion, const char* a, const char*, const char* base, const char*)
{
    auto* t = static_cast<TablasDeLaCorrida*>(datos);
    if (a == nullptr || base == nullptr || qstrcmp(base, "main") != 0 || qstrncmp(a, "sqlite_", 7) == 0)
        return SQLITE_OK;
    if (accion == SQLITE_READ)
        t->leidas.insert(QByteArray(a).toLower());
    else if (accion == SQLITE_INSERT)
        t->escritas.insert(QByteArray(a).toLower());
    return SQLITE_OK;
}

void Sql(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.constData(), error);
        sqlite3_free(error);
        std::exit(1);
    }
}

// The raw floor of a run, on the file the run left: it reads every row and column of the tables the
// run reads (but those it writes), and writes the rows the run wrote into the same tables, with their
// indexes, one row at a time with bound values, in one transaction. The rows the run wrote are those
// the file before the run (`antes`, the loaded file the run's copy came from) did not hold; they are
// taken out first, untimed, so the floor writes them again.
//
// The connection has the program's settings (journal, cache, memory map, busy time), so the floor
// pays what the run pays for each page. One measure of a few tens of milliseconds swings with the
// disk's flushes and the machine's other work; the floor is measured kVecesBase times, each on the
// file as the run found it, and the median is the floor.
constexpr int kVecesBase = 5;

double Linea_base(const QString& archivo, const QString& antes, const TablasDeLaCorrida& tablas, long long& leidas,
    long long& escritas)
{
    sqlite3* db = nullptr;
    sqlite3_open(archivo.toUtf8().constData(), &db);
    Sql(db,
        "PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL; PRAGMA cache_size = -262144; PRAGMA mmap_size = "
        "268435456");
    Sql(db, "ATTACH DATABASE '" + antes.toUtf8().replace('\'', "''") + "' AS antes");
    std::map<QByteArray, std::vector<std::vector<sqlite3_value*>>> filas;
    Sql(db, "BEGIN");
    for (const QByteArray& tabla : tablas.escritas) {
        auto& v = filas[tabla];
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db, ("SELECT * FROM main." + tabla + " EXCEPT SELECT * FROM antes." + tabla).constData(), -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<sqlite3_value*> fila;
            for (int i = 0; i < n; ++i)
                fila.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
            v.push_back(std::move(fila));
        }
        sqlite3_finalize(st);
    }
    Sql(db, "COMMIT");
    Sql(db, "DETACH DATABASE antes");

    std::vector<double> medidas;
    for (int vez = 0; vez < kVecesBase; ++vez) {
        // The file as the run found it.
        Sql(db, "ATTACH DATABASE '" + antes.toUtf8().replace('\'', "''") + "' AS antes");
        Sql(db, "BEGIN");
        for (const QByteArray& tabla : tablas.escritas) {
            Sql(db, "DELETE FROM main." + tabla);
            Sql(db, "INSERT INTO main." + tabla + " SELECT * FROM antes." + tabla);
        }
        Sql(db, "COMMIT");
        Sql(db, "DETACH DATABASE antes");
        Sql(db, "PRAGMA wal_checkpoint(TRUNCATE)");

        QElapsedTimer t;
        t.start();
        Sql(db, "BEGIN");
        leidas = 0;
        for (const QByteArray& tabla : tablas.leidas) {
            if (tablas.escritas.count(tabla))
                continue;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, ("SELECT * FROM main." + tabla).constData(), -1, &st, nullptr);
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                        sqlite3_column_text(st, i);
                    else
                        sqlite3_column_double(st, i);
                ++leidas;
            }
            sqlite3_finalize(st);
        }
        escritas = 0;
        for (const auto& [tabla, v] : filas) {
            if (v.empty())
                continue;
            const std::size_t n = v.front().size();
            QByteArray marcas = "?";
            for (std::size_t i = 1; i < n; ++i)
                marcas += ",?";
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(
                db, ("INSERT INTO main." + tabla + " VALUES (" + marcas + ")").constData(), -1, &ins, nullptr);
            for (const auto& fila : v) {
                for (std::size_t i = 0; i < n; ++i)
                    sqlite3_bind_value(ins, int(i) + 1, fila[i]);
                if (sqlite3_step(ins) != SQLITE_DONE) {
                    std::fprintf(stderr, "línea base: %s: %s\n", tabla.constData(), sqlite3_errmsg(db));
                    std::exit(1);
                }
                sqlite3_reset(ins);
                ++escritas;
            }
            sqlite3_finalize(ins);
        }
        Sql(db, "COMMIT");
        medidas.push_back(t.nsecsElapsed() / 1e9);
    }
    for (auto& [tabla, v] : filas)
        for (auto& fila : v)
            for (sqlite3_value* x : fila)
                sqlite3_value_free(x);
    sqlite3_close(db);
    return Resumir(medidas).mediana;
}

// Child: builds the city and loads scenario 1 into the file; one line "T;exchanges;loops;traffic;
// routes;build s;load s;peak MB".
int Preparar(const QString& archivo, ejemplo::Escala escala)
{
    QElapsedTimer t;
    t.start();
    Conexion con;
    con.Abrir(archivo);
    const ejemplo::TamanoRed tam = ejemplo::ConstruirRedEjemplo(con, escala);
    const double construir = t.nsecsElapsed() / 1e9;
    t.restart();
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    const double cargar = t.nsecsElapsed() / 1e9;
    con.Cerrar();
    std::printf("T;%d;%d;%d;%d;%.3f;%.3f;%.1f\n", tam.centrales, tam.bucles, tam.trafico, tam.rutas, construir, cargar,
        PicoMemoriaMB());
    return 0;
}

// Child: one run of scenario 1 of a loaded file, as RunOneEscenario does it but one step at a
// time so each can be timed, then the baseline on the same file. Lines "P;step;s" and
// "R;run s;peak MB before;peak MB of the run;baseline s;rows read;rows written;warnings"; the
// warnings themselves go to the error output when asked. Then "M;mode 1 s;mode 2 s;its pass s".
int Correr(const QString& archivo, const QString& antes, bool mostrarAdvertencias, bool dosPrimero)
{
    Conexion con;
    con.Abrir(archivo);
    // Which tables the run reads and writes, told by the engine as each statement is prepared (a
    // callback per table and column named, at preparation only).
    TablasDeLaCorrida tablas;
    sqlite3_set_authorizer(con.Sqlite(), Autorizar, &tablas);
    const ClaveEscenario clave{
        ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario, ejemplo::kOperador, ejemplo::kLocalidad};
    const double picoAntes = PicoMemoriaMB();
    Nada nada;
    TDatos datos(con);
    Advertencias advertencias(mostrarAdvertencias);
    datos.FijarLog([&advertencias](const QString& l) { advertencias.Log(l); });
    Corrida corrida(con, datos, nada, &advertencias);
    RegistrarPasosModelo(corrida);
    QElapsedTimer t;
    double total = 0;
    const auto medir = [&](const QString& paso) {
        const double s = t.nsecsElapsed() / 1e9;
        total += s;
        std::printf("P;%s;%.3f\n", qPrintable(paso), s);
    };
    {
        // The run's locks, then its transaction, as the program's run takes them.
        OperacionBloqueada tx(con, BloqueosDeCalculo(clave, QStringLiteral("bench")));
        t.start();
        datos.TomarParametros(clave);
        datos.FijarClave(clave);
        datos.GenerarParesMetro(clave);
        datos.CargarAlgoritmos(clave);
        medir(QStringLiteral("preparar (pares metro)"));
        for (const QString& paso : Corrida::Pasos()) {
            t.restart();
            corrida.RunEscenario(clave, paso);
            medir(QStringLiteral("paso ") + paso);
        }
        t.restart();
        tx.Commit();
        medir(QStringLiteral("confirmar"));
    }
    const double pico = PicoMemoriaMB();
    sqlite3_set_authorizer(con.Sqlite(), nullptr, nullptr);
    con.Cerrar();
    long long leidas = 0, escritas = 0;
    const double base = Linea_base(archivo, antes, tablas, leidas, escritas);
    int tablasLeidas = 0;
    for (const QByteArray& t : tablas.leidas)
        tablasLeidas += tablas.escritas.count(t) ? 0 : 1;
    std::printf("R;%.3f;%.1f;%.1f;%.3f;%lld;%lld;%d;%d;%d\n", total, picoAntes, pico, base, leidas, escritas,
        advertencias.cuantas, tablasLeidas, int(tablas.escritas.size()));
    std::fflush(stdout);
    // The baseline left its own rows in the file: the two runs start from another copy of the loaded one.
    const QString copia = archivo + QStringLiteral(".modos");
    QFile::remove(copia);
    QFile::copy(antes, copia);
    con.Abrir(copia);
    const TiemposModos modos = MedirModos(con, dosPrimero);
    con.Cerrar();
    QFile::remove(copia);
    if (!modos.bien)
        return 1;
    std::printf("M;%.3f;%.3f;%.3f\n", modos.modo1, modos.modo2, modos.pasada);
    return 0;
}

struct Tamano {
    QString nombre;
    ejemplo::Escala escala;
};

// What the runs of one size gave.
struct Resultado {
    Tamano tamano;
    double centrales = 0, bucles = 0, trafico = 0, rutas = 0;
    double construir = 0, cargar = 0, picoConstructor = 0;
    std::vector<QString> pasos; // in the order of the run
    std::map<QString, std::vector<double>> porPaso;
    std::vector<double> corrida, pico, antes, base, veces;
    std::vector<double> modo1, modo2, pasada, dosSobreUno, pasadaSobreUno; // paired runs in modes 1 and 2
    long long leidas = 0, escritas = 0;
    int advertencias = 0, tablasLeidas = 0, tablasEscritas = 0;
    bool bien = false;
};

Resultado Medir(const Tamano& tam, int veces)
{
    Resultado r{tam};
    QTemporaryDir dir;
    const QString cargado = dir.filePath(QStringLiteral("cargado.db"));
    const QStringList t = Campos(
        EnOtroProceso({QStringLiteral("--preparar"), cargado, QStringLiteral("--centrales"),
            QString::number(tam.escala.centrales), QStringLiteral("--bucles"), QString::number(tam.escala.bucles)}),
        QStringLiteral("T"));
    if (t.size() != 7)
        return r;
    r.centrales = t[0].toDouble();
    r.bucles = t[1].toDouble();
    r.trafico = t[2].toDouble();
    r.rutas = t[3].toDouble();
    r.construir = t[4].toDouble();
    r.cargar = t[5].toDouble();
    r.picoConstructor = t[6].toDouble();
    std::printf("\n%s (factores %g y %g): %.0f centrales, %.0f filas de bucles, %.0f filas de tráfico, %.0f rutas\n",
        qPrintable(tam.nombre), tam.escala.centrales, tam.escala.bucles, r.centrales, r.bucles, r.trafico, r.rutas);
    std::printf("  construir %.1f s, cargar módulos %.1f s (pico del proceso que construye y carga: %.0f MB)\n",
        r.construir, r.cargar, r.picoConstructor);
    std::fflush(stdout);
    for (int k = 0; k < veces; ++k) {
        const QString copia = dir.filePath(QStringLiteral("corrida.db"));
        QFile::remove(copia);
        QFile::copy(cargado, copia);
        QStringList argumentos = {QStringLiteral("--correr"), copia, QStringLiteral("--antes"), cargado};
        if (k == 0)
            argumentos << QStringLiteral("--advertencias");
        if (k % 2 == 1)
            argumentos << QStringLiteral("--dos-primero");
        const QStringList lineas = EnOtroProceso(argumentos);
        QFile::remove(copia);
        const QStringList v = Campos(lineas, QStringLiteral("R"));
        if (v.size() != 9)
            return r;
        for (const QString& l : lineas) {
            const QStringList p = l.split(u';');
            if (p.size() != 3 || p[0] != u"P")
                continue;
            if (!r.porPaso.count(p[1]))
                r.pasos.push_back(p[1]);
            r.porPaso[p[1]].push_back(p[2].toDouble());
        }
        r.corrida.push_back(v[0].toDouble());
        r.antes.push_back(v[1].toDouble());
        r.pico.push_back(v[2].toDouble());
        r.base.push_back(v[3].toDouble());
        r.veces.push_back(r.base.back() > 0 ? r.corrida.back() / r.base.back() : 0.0);
        r.leidas = v[4].toLongLong();
        r.escritas = v[5].toLongLong();
        r.advertencias = v[6].toInt();
        r.tablasLeidas = v[7].toInt();
        r.tablasEscritas = v[8].toInt();
        const QStringList m = Campos(lineas, QStringLiteral("M"));
        if (m.size() != 3)
            return r;
        r.modo1.push_back(m[0].toDouble());
        r.modo2.push_back(m[1].toDouble());
        r.pasada.push_back(m[2].toDouble());
        r.dosSobreUno.push_back(r.modo1.back() > 0 ? r.modo2.back() / r.modo1.back() : 0.0);
        r.pasadaSobreUno.push_back(r.modo1.back() > 0 ? r.pasada.back() / r.modo1.back() : 0.0);
    }
    r.bien = true;
    std::printf("  %-28s %s\n", "etapa", "segundos: mediana (min–max)");
    for (const QString& p : r.pasos)
        std::printf("  %-28s %s\n", qPrintable(p), qPrintable(Texto(Resumir(r.porPaso[p]))));
    std::printf("  corrida completa: %s s en %d corridas\n", qPrintable(Texto(Resumir(r.corrida))), veces);
    std::printf("  pico de memoria de la corrida: %s MB (el proceso al abrir el archivo: %s MB)\n",
        qPrintable(Texto(Resumir(r.pico), 0)), qPrintable(Texto(Resumir(r.antes), 0)));
    std::printf("  corrida en modo 1 (RunOneEscenario): %s s; en modo 2: %s s, de ellos su pasada en modo 1 %s s\n",
        qPrintable(Texto(Resumir(r.modo1))), qPrintable(Texto(Resumir(r.modo2))), qPrintable(Texto(Resumir(r.pasada))));
    std::printf("  por par: modo 2 / modo 1 = %s; pasada en modo 1 / corrida en modo 1 = %s\n",
        qPrintable(Texto(Resumir(r.dosSobreUno), 2)), qPrintable(Texto(Resumir(r.pasadaSobreUno), 2)));
    if (r.advertencias > 0)
        std::printf("  la corrida dejó %d advertencias (arriba, las de la primera corrida)\n", r.advertencias);
    std::printf("  línea base SQLite: %lld filas leídas de las %d tablas que la corrida lee, %lld escritas en las %d "
                "que escribe, en %s s; corrida = %s x línea base\n",
        r.leidas, r.tablasLeidas, r.escritas, r.tablasEscritas, qPrintable(Texto(Resumir(r.base))),
        qPrintable(Texto(Resumir(r.veces), 2)));
    std::fflush(stdout);
    return r;
}

// Growth between consecutive sizes of a series, in every dimension and in the measures.
void Crecimiento(const char* titulo, const std::vector<const Resultado*>& serie)
{
    std::printf("\n%s\n", titulo);
    std::printf("  %-34s %9s %9s %9s %12s %12s\n", "de -> a", "centrales", "bucles", "tráfico", "corrida", "pico");
    for (std::size_t k = 1; k < serie.size(); ++k) {
        const Resultado& a = *serie[k - 1];
        const Resultado& b = *serie[k];
        if (!a.bien || !b.bien)
            continue;
        const double ta = Resumir(a.corrida).mediana, tb = Resumir(b.corrida).mediana;
        const double pa = Resumir(a.pico).mediana, pb = Resumir(b.pico).mediana;
        std::printf("  %-34s %8.2fx %8.2fx %8.2fx %11.2fx %11.2fx\n",
            qPrintable(a.tamano.nombre + QStringLiteral(" -> ") + b.tamano.nombre), b.centrales / a.centrales,
            b.bucles / a.bucles, b.trafico / a.trafico, ta > 0 ? tb / ta : 0.0, pa > 0 ? pb / pa : 0.0);
    }
}

void ImprimirResumen(const std::vector<Resultado>& resultados)
{
    std::printf("\nResumen (mediana y, entre paréntesis, mínimo–máximo)\n");
    std::printf("  %-22s %9s %9s %9s %26s %22s %8s %10s\n", "tamaño", "centrales", "bucles", "tráfico", "corrida s",
        "pico MB", "x base", "modo 2/1");
    for (const Resultado& r : resultados) {
        if (!r.bien) {
            std::printf("  %-22s no se pudo medir\n", qPrintable(r.tamano.nombre));
            continue;
        }
        std::printf("  %-22s %9.0f %9.0f %9.0f %26s %22s %8.2f %10.2f\n", qPrintable(r.tamano.nombre), r.centrales,
            r.bucles, r.trafico, qPrintable(Texto(Resumir(r.corrida))), qPrintable(Texto(Resumir(r.pico), 0)),
            Resumir(r.veces).mediana, Resumir(r.dosSobreUno).mediana);
    }
}

QString Nombre(ejemplo::Escala e)
{
    return QStringLiteral("C%1 B%2").arg(e.centrales).arg(e.bucles);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        const auto valor = [&](const char* opcion) { return medicion::ValorOpcion(args, opcion); };
        if (const QString a = valor("--correr"); !a.isEmpty())
            return Correr(a, valor("--antes"), args.contains(QStringLiteral("--advertencias")),
                args.contains(QStringLiteral("--dos-primero")));
        if (const QString a = valor("--preparar"); !a.isEmpty())
            return Preparar(a, ejemplo::EscalaDeArgumentos(args));
        const int veces = medicion::Veces(args);

        std::vector<Resultado> resultados;
        const bool uno = args.contains(QStringLiteral("--tamano")) || args.contains(QStringLiteral("--factor"))
            || args.contains(QStringLiteral("--centrales")) || args.contains(QStringLiteral("--bucles"));
        if (uno) {
            const QString nombre = valor("--tamano");
            const ejemplo::Escala e = ejemplo::EscalaDeArgumentos(args);
            resultados.push_back(Medir({nombre.isEmpty() ? Nombre(e) : nombre, e}, veces));
            ImprimirResumen(resultados);
            return resultados.back().bien ? 0 : 1;
        }

        // 150 exchanges with 1/8 to 2 times the large city's loops per exchange; the large city's
        // loops per exchange (about 1,650) at 75 to 600 exchanges. They share C12.5 B25.
        const double bucles[] = {6.25, 12.5, 25, 50};
        const double centrales[] = {6.25, 12.5, 25, 50};
        std::map<std::pair<double, double>, std::size_t> ya;
        std::vector<std::size_t> serieBucles, serieCentrales;
        resultados.reserve(8);
        const auto medir = [&](ejemplo::Escala e) {
            const auto k = std::make_pair(e.centrales, e.bucles);
            if (!ya.count(k)) {
                ya[k] = resultados.size();
                resultados.push_back(Medir({Nombre(e), e}, veces));
            }
            return ya[k];
        };
        for (double b : bucles)
            serieBucles.push_back(medir({12.5, b}));
        for (double c : centrales)
            serieCentrales.push_back(medir({c, 25}));
        const auto serie = [&](const std::vector<std::size_t>& indices) {
            std::vector<const Resultado*> r;
            for (std::size_t i : indices)
                r.push_back(&resultados[i]);
            return r;
        };
        ImprimirResumen(resultados);
        Crecimiento("Crecimiento con 150 centrales y más bucles por central:", serie(serieBucles));
        Crecimiento("Crecimiento con los bucles por central fijos y más centrales:", serie(serieCentrales));
        for (const Resultado& r : resultados)
            if (!r.bien)
                return 1;
        return 0;
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    }
}
