// The sample city built, loaded and run on SQLite and on PostgreSQL, in pairs: each pair
// measures both engines one right after the other, the engine that goes first alternating
// from pair to pair, so that a machine whose speed drifts weighs on both alike. Each pair
// gives the ratio PostgreSQL/SQLite of the module load and of the run; the medians and the
// spread (least–greatest) of the ratios are reported, with each engine's own figures per step.
//
//   bench_pg [--factor F] [--veces N] [--pg URL] [--sin-fsync]
//
// Every build, and every load and run, is a fresh process of its own: the load and the run
// meet the database as a user's session does. After building, each engine writes its
// journal out (SQLite's WAL checkpoint, PostgreSQL's CHECKPOINT), so the load does not pay
// for the build's writes. The PostgreSQL database comes from --pg or TEST_PG_URL; its
// cluster must keep its default durability (fsync on, as a server runs): one with fsync
// off is refused unless --sin-fsync is given. Each pair works in a schema of its own
// ("bench_pg_<pid>"), dropped at the end. `bash scripts/pg.sh start DIR durable` starts a
// cluster with fsync on.
//
// After the run, each engine's own floor for the loops is measured in the same process: every
// loop copied into an empty table with the loops' columns and key, in one transaction, and every
// loop read once in key order through the bulk reader the run reads them with. A load can do no less
// with them; the ratio of that floor tells how much of the load's ratio is the engine's own.
//
// Then, on the same database, a run in traffic mode 1 and one in mode 2 as the program runs them
// (the order alternating from pair to pair): a run in mode 2 makes its base by a pass in mode 1 first,
// and may cost at most one run in mode 1 more than the rest of it.
//
// With PELN_MARCAS set, the run sends "SELECT 'marca <step>'" before each step, outside the timing,
// so that a server log of the run can be split by step (scripts/perfil_pg.sh).

#include "Medicion.h"
#include "ModosCorrida.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace peln;
using namespace peln::medicion;

namespace {

struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// Writes the engine's journal out, so what is measured next does not pay for earlier writes.
void EscribirDiario(Conexion& con)
{
    QSqlQuery q(con.db());
    const QString punto = con.dialecto().esPostgres() ? QStringLiteral("CHECKPOINT")
                                                      : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!q.exec(punto))
        std::fprintf(stderr, "aviso: %s no se pudo hacer: %s\n", qPrintable(punto), qPrintable(q.lastError().text()));
    q.finish();
}

// Child: builds the city and writes the engine's journal out; one line "T;s".
int Construir(const QString& cadena, double factor)
{
    Conexion con;
    con.Abrir(cadena);
    QElapsedTimer t;
    t.start();
    ejemplo::ConstruirRedEjemplo(con, factor);
    const double s = t.nsecsElapsed() / 1e9;
    EscribirDiario(con);
    con.Cerrar();
    std::printf("T;%.3f\n", s);
    return 0;
}

// The engine's floor for the loops, after the run: the copy of every loop into a table of the same
// columns and key (made as the schema makes Bucles, so with the same types, collation and storage),
// committed, and one read of them all in key order, each value taken as the pairs-metre reader
// takes it. Lines "E;suelo ...;s".
void Suelo(Conexion& con)
{
    const Tabla* bucles = Esquema::Buscar(QStringLiteral("Bucles"));
    if (bucles == nullptr)
        throw ErrorUsuario(QStringLiteral("El esquema no tiene la tabla Bucles."));
    Tabla copia = *bucles;
    copia.nombre = QStringLiteral("SueloBucles");
    QStringList columnas;
    for (const Columna& c : copia.columnas)
        columnas << c.nombre;
    const QString lista = columnas.join(QStringLiteral(", "));
    const QString clave = copia.clave.join(QStringLiteral(", "));
    Consulta::Ejecutar(con, QStringLiteral("DROP TABLE IF EXISTS SueloBucles"));
    for (const QString& ddl : Esquema::Ddl(copia, con))
        Consulta::Ejecutar(con, ddl);
    EscribirDiario(con);

    QElapsedTimer t;
    t.start();
    {
        Transaccion tx(con);
        Consulta::Ejecutar(
            con, QStringLiteral("INSERT INTO SueloBucles (%1) SELECT %1 FROM Bucles ORDER BY %2").arg(lista, clave));
        tx.Commit();
    }
    std::printf("E;suelo: copia de bucles;%.4f\n", t.nsecsElapsed() / 1e9);

    t.restart();
    Consulta q(con);
    q.Add(QStringLiteral("SELECT IdCentral, TipoRed, IdElementoOrig, IdElementoDest, TipoElementoDest, Calibre, "
                         "Capacidad, CapacidadSecundaria, ParesMetro FROM Bucles ORDER BY %1")
              .arg(clave));
    q.AbrirLecturaLarga();
    // Every value is used, so that none of the reads can be left out.
    double suma = 0;
    qsizetype filas = 0;
    while (q.Next()) {
        ++filas;
        suma += q.Entero(0) + q.NumeroONulo(5) + q.Value(6).toDouble() + q.NumeroONulo(7) + q.NumeroONulo(8);
        for (const int i : {1, 2, 3, 4}) {
            QByteArrayView texto;
            if (q.TextoCrudo(i, texto))
                suma += texto.size();
        }
    }
    q.Close();
    std::printf("E;suelo: lectura de bucles;%.4f\n", t.nsecsElapsed() / 1e9);
    std::fprintf(stderr, "suelo: %lld bucles leídos (suma de control %g)\n", static_cast<long long>(filas), suma);
    Consulta::Ejecutar(con, QStringLiteral("DROP TABLE SueloBucles"));
}

// Child: loads the modules of the built city and runs it, as RunOneEscenario does but one step at a
// time so each can be timed, in one transaction that reads one snapshot. Lines "E;stage;s": the load, the run, then the
// run's steps, the floor, and the runs in mode 1 and in mode 2.
int CargarYCorrer(const QString& cadena, bool dosPrimero)
{
    Conexion con;
    con.Abrir(cadena);
    QElapsedTimer t;
    t.start();
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
    std::printf("E;cargar modulos;%.4f\n", t.nsecsElapsed() / 1e9);

    const ClaveEscenario clave{
        ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario, ejemplo::kOperador, ejemplo::kLocalidad};
    Nada nada;
    TDatos datos(con);
    Corrida corrida(con, datos, nada);
    RegistrarPasosModelo(corrida);
    std::vector<std::pair<QString, double>> pasos;
    {
        // One snapshot from the first read to the commit, taken after the run's locks, as the
        // program's run reads.
        OperacionBloqueada tx(con, BloqueosDeCalculo(clave, QStringLiteral("bench")), ModoTransaccion::Instantanea);
        con.DeshacerSoloEntera();
        t.restart();
        datos.TomarParametros(clave);
        datos.FijarClave(clave);
        datos.GenerarParesMetro(clave);
        datos.CargarAlgoritmos(clave);
        pasos.emplace_back(QStringLiteral("  preparar"), t.nsecsElapsed() / 1e9);
        const bool marcas = qEnvironmentVariableIsSet("PELN_MARCAS");
        for (const QString& paso : Corrida::Pasos()) {
            if (marcas)
                Consulta::Valor(con, QStringLiteral("SELECT 'marca %1'").arg(paso));
            t.restart();
            corrida.RunEscenario(clave, paso);
            pasos.emplace_back(QStringLiteral("  paso ") + paso, t.nsecsElapsed() / 1e9);
        }
        t.restart();
        tx.Commit();
        pasos.emplace_back(QStringLiteral("  confirmar"), t.nsecsElapsed() / 1e9);
    }
    double total = 0;
    for (const auto& p : pasos)
        total += p.second;
    std::printf("E;corrida;%.4f\n", total);
    for (const auto& [nombre, s] : pasos)
        std::printf("E;%s;%.4f\n", qPrintable(nombre), s);
    Suelo(con);
    const TiemposModos modos = MedirModos(con, dosPrimero);
    con.Cerrar();
    if (!modos.bien)
        return 1;
    std::printf("E;corrida en modo 1;%.4f\n", modos.modo1);
    std::printf("E;corrida en modo 2;%.4f\n", modos.modo2);
    std::printf("E;  pasada en modo 1;%.4f\n", modos.pasada);
    std::printf("E;  resto en modo 2;%.4f\n", modos.modo2 - modos.pasada);
    return 0;
}

QString ConEsquema(const QString& url, const QString& esquema)
{
    QUrl u(url);
    QUrlQuery q(u);
    q.removeAllQueryItems(QStringLiteral("schema"));
    q.addQueryItem(QStringLiteral("schema"), esquema);
    u.setQuery(q);
    return u.toString();
}

// Through a connection to that schema itself: one without a schema would build the model's tables
// in the database's default schema.
void BorrarEsquema(const QString& url, const QString& esquema)
{
    Conexion con;
    con.Abrir(ConEsquema(url, esquema));
    Consulta::Ejecutar(con, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Identificador(esquema)));
}

// The stages of one engine's load and run, in the order printed, or nothing when a child failed.
using Etapas = std::vector<std::pair<QString, double>>;

Etapas UnaVez(const QString& cadena, double factor, bool dosPrimero)
{
    const QStringList t = Campos(
        EnOtroProceso({QStringLiteral("--construir"), cadena, QStringLiteral("--factor"), QString::number(factor)}),
        QStringLiteral("T"));
    if (t.size() != 1)
        return {};
    Etapas r;
    QStringList argumentos = {QStringLiteral("--cargar-y-correr"), cadena};
    if (dosPrimero)
        argumentos << QStringLiteral("--dos-primero");
    for (const QString& l : EnOtroProceso(argumentos)) {
        const QStringList c = l.split(u';');
        if (c.size() == 3 && c[0] == u"E")
            r.emplace_back(c[1], c[2].toDouble());
    }
    return r;
}

double Etapa(const Etapas& e, const QString& nombre)
{
    for (const auto& [n, s] : e)
        if (n == nombre)
            return s;
    return 0;
}

QString Cifra(const Resumen& r, int decimales)
{
    return QStringLiteral("%1 [%2-%3]")
        .arg(r.mediana, 0, 'f', decimales)
        .arg(r.minimo, 0, 'f', decimales)
        .arg(r.maximo, 0, 'f', decimales);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto opcion = [&](const char* nombre, const QString& omision) {
        const QString v = medicion::ValorOpcion(args, nombre);
        return v.isEmpty() ? omision : v;
    };
    try {
        if (const QString a = ValorOpcion(args, "--construir"); !a.isEmpty())
            return Construir(a, opcion("--factor", QStringLiteral("25")).toDouble());
        if (const QString a = ValorOpcion(args, "--cargar-y-correr"); !a.isEmpty())
            return CargarYCorrer(a, args.contains(QStringLiteral("--dos-primero")));

        const double factor = opcion("--factor", QStringLiteral("25")).toDouble();
        const int veces = medicion::Veces(args);
        const QString pg = opcion("--pg", QString::fromUtf8(qgetenv("TEST_PG_URL")));
        // A factor the generator refuses is told, not left to abort the program.
        const ejemplo::TamanoRed tam = ejemplo::TamanoParaFactor(factor);
        std::printf("Factor %g: %d centrales, %d filas de bucles, %d filas de tráfico; %d pares\n", factor,
            tam.centrales, tam.bucles, tam.trafico, veces);
        if (pg.isEmpty()) {
            std::fprintf(stderr, "Sin PostgreSQL: dé --pg URL o TEST_PG_URL.\n");
            return 2;
        }
        const QString esquema = QStringLiteral("bench_pg_%1").arg(QCoreApplication::applicationPid());
        {
            Conexion con;
            con.Abrir(ConEsquema(pg, esquema));
            const QString fsync = Consulta::Valor(con, QStringLiteral("SELECT current_setting('fsync')")).toString();
            std::printf("PostgreSQL %s; fsync = %s, synchronous_commit = %s, shared_buffers = %s\n",
                qPrintable(Consulta::Valor(con, QStringLiteral("SELECT current_setting('server_version')")).toString()),
                qPrintable(fsync),
                qPrintable(
                    Consulta::Valor(con, QStringLiteral("SELECT current_setting('synchronous_commit')")).toString()),
                qPrintable(
                    Consulta::Valor(con, QStringLiteral("SELECT current_setting('shared_buffers')")).toString()));
            con.Cerrar();
            if (fsync != QStringLiteral("on") && !args.contains(QStringLiteral("--sin-fsync"))) {
                std::fprintf(stderr,
                    "El servidor corre con fsync = %s: no es la durabilidad de un servidor real. Use un "
                    "servidor con fsync (scripts/pg.sh start DIR durable) o dé --sin-fsync.\n",
                    qPrintable(fsync));
                BorrarEsquema(pg, esquema);
                return 2;
            }
        }
        std::fflush(stdout);

        std::vector<Etapas> sqlite, postgres;
        std::vector<double> razonCarga, razonCorrida;
        for (int v = 0; v < veces; ++v) {
            QTemporaryDir dir;
            const QString archivo = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("red.db"));
            const bool pgPrimero = v % 2 == 1;
            Etapas s, p;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == pgPrimero) {
                    BorrarEsquema(pg, esquema);
                    p = UnaVez(ConEsquema(pg, esquema), factor, v % 2 == 0);
                } else {
                    s = UnaVez(archivo, factor, v % 2 == 0);
                }
            }
            if (s.empty() || p.empty())
                return 1;
            sqlite.push_back(s);
            postgres.push_back(p);
            const auto razon = [&](const char* etapa) {
                const QString e = QString::fromLatin1(etapa);
                return Etapa(s, e) > 0 ? Etapa(p, e) / Etapa(s, e) : 0.0;
            };
            razonCarga.push_back(razon("cargar modulos"));
            razonCorrida.push_back(razon("corrida"));
            std::fprintf(stderr, "par %d (%s primero): carga %.3f / %.3f s = %.2f, corrida %.3f / %.3f s = %.2f\n",
                v + 1, pgPrimero ? "PostgreSQL" : "SQLite", Etapa(p, QStringLiteral("cargar modulos")),
                Etapa(s, QStringLiteral("cargar modulos")), razonCarga.back(), Etapa(p, QStringLiteral("corrida")),
                Etapa(s, QStringLiteral("corrida")), razonCorrida.back());
        }
        BorrarEsquema(pg, esquema);

        std::printf("  %-24s %22s %22s %22s\n", "etapa (s)", "SQLite med [min-max]", "PostgreSQL med [min-max]",
            "PG/SQLite por par");
        for (std::size_t i = 0; i < sqlite.front().size(); ++i) {
            const QString etapa = sqlite.front()[i].first;
            std::vector<double> a, b, r;
            for (std::size_t v = 0; v < sqlite.size(); ++v) {
                a.push_back(Etapa(sqlite[v], etapa));
                b.push_back(Etapa(postgres[v], etapa));
                r.push_back(a.back() > 0 ? b.back() / a.back() : 0.0);
            }
            std::printf("  %-24s %22s %22s %22s\n", qPrintable(etapa), qPrintable(Cifra(Resumir(a), 3)),
                qPrintable(Cifra(Resumir(b), 3)), qPrintable(Cifra(Resumir(r), 2)));
        }
        std::printf("PG/SQLite, mediana [min-max] de %d pares: carga %s, corrida %s\n", veces,
            qPrintable(Cifra(Resumir(razonCarga), 2)), qPrintable(Cifra(Resumir(razonCorrida), 2)));
        // A run in mode 2 beside one in mode 1, pair by pair: the whole of it, and its pass in mode 1,
        // which is what it costs beyond the run in mode 2 alone.
        for (const auto& [motor, etapas] : {std::pair<const char*, const std::vector<Etapas>*>{"SQLite", &sqlite},
                 std::pair<const char*, const std::vector<Etapas>*>{"PostgreSQL", &postgres}}) {
            std::vector<double> dosSobreUno, pasadaSobreUno;
            for (const Etapas& e : *etapas) {
                const double uno = Etapa(e, QStringLiteral("corrida en modo 1"));
                dosSobreUno.push_back(uno > 0 ? Etapa(e, QStringLiteral("corrida en modo 2")) / uno : 0.0);
                pasadaSobreUno.push_back(uno > 0 ? Etapa(e, QStringLiteral("  pasada en modo 1")) / uno : 0.0);
            }
            std::printf("%s, mediana [min-max] de %d pares: corrida en modo 2 / en modo 1 %s; su pasada en modo 1 / "
                        "corrida en modo 1 %s\n",
                motor, veces, qPrintable(Cifra(Resumir(dosSobreUno), 2)),
                qPrintable(Cifra(Resumir(pasadaSobreUno), 2)));
        }
        // The floor: how far apart the engines are on the loops alone, and what PostgreSQL's floor
        // leaves of the load's target next to SQLite's whole load.
        std::vector<double> razonSuelo, sueloSobreCarga;
        for (std::size_t v = 0; v < sqlite.size(); ++v) {
            const auto suelo = [](const Etapas& e) {
                return Etapa(e, QStringLiteral("suelo: copia de bucles"))
                    + Etapa(e, QStringLiteral("suelo: lectura de bucles"));
            };
            razonSuelo.push_back(suelo(sqlite[v]) > 0 ? suelo(postgres[v]) / suelo(sqlite[v]) : 0.0);
            const double carga = Etapa(sqlite[v], QStringLiteral("cargar modulos"));
            sueloSobreCarga.push_back(carga > 0 ? suelo(postgres[v]) / carga : 0.0);
        }
        std::printf("Suelo de los bucles (copia + lectura): PG/SQLite %s; suelo de PG / carga entera de SQLite %s\n",
            qPrintable(Cifra(Resumir(razonSuelo), 2)), qPrintable(Cifra(Resumir(sueloSobreCarga), 2)));
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    }
    return 0;
}
