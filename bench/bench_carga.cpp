// Loading every module of a scenario whose version holds 500,000 loop rows and
// 100,600 traffic rows (SQLite). Reports the time of the load and the peak
// memory of the process. Targets: under 10 s, under 500 MB.

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "maintenance/ModulosEscenario.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace peln;

namespace {

class SiATodo : public Interaccion {
public:
    bool Preguntar(const QString&, const QString&) override { return true; }
    void Informar(const QString&) override { }
    void Error(const QString& t) override { errores << t; }
    QStringList errores;
};

void sql(Conexion& con, const char* s)
{
    Consulta::Ejecutar(con, QString::fromUtf8(s));
}

// n rows numbered 0..n-1 as the CTE "n(i)".
QString numeros(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
}

void Poblar(Conexion& con)
{
    Transaccion tx(con);
    sql(con,
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (1, 'V', '2024-01-01', "
        "'2024-12-31')");
    sql(con, "INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador) VALUES (1, '2024-01-01', 'ana', 1)");
    sql(con,
        "INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre, IdVersion, IdOperador, IdLocalidad, TipoOrigen) "
        "VALUES (1, 1, 'Grande', 1, 1, '05001', 'I')");
    sql(con,
        "INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCargue) SELECT 1, 1, idmodulo, 0 "
        "FROM Modulos");
    sql(con, "INSERT INTO ParametrosOrg (ModoTrafico, ProbabilidadPerdida) VALUES (1, 0.01)");
    sql(con, "INSERT INTO AlgoritmosOrg (IdAlgoritmo, Descripcion) VALUES ('1', 'Uno')");
    sql(con, "INSERT INTO Resistividades (calibre, Resistividad) VALUES (0.4, 2), (0.5, 3)");
    const QString comunes = QStringLiteral("1, 1, '05001', 0");
    const auto ejecutar = [&](const QString& s) { Consulta::Ejecutar(con, s); };
    // 400 exchanges.
    ejecutar(numeros(400)
        + QStringLiteral("INSERT INTO CXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "NombreCentral, ClaseCentral, CoordX, CoordY, LineasEnEquipo, AbonServicio) "
                         "SELECT %1, 'C' || i, i + 1, 'Central', 'LS', '6:15:00', '-75:30:00', 1000, 900 FROM n")
              .arg(comunes));
    ejecutar(numeros(399)
        + QStringLiteral(
            "INSERT INTO TXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, CodCentral, CodCentralSuperior) "
            "SELECT %1, i + 2, 1 FROM n")
              .arg(comunes));
    ejecutar(numeros(400)
        + QStringLiteral("INSERT INTO PEH4 (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "PorCanalizacion, RedMural, NivelCeraunico) SELECT %1, 'C' || i, i + 1, 0.5, 1, 3 FROM n")
              .arg(comunes));
    ejecutar(numeros(4000)
        + QStringLiteral("INSERT INTO PEH5 (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "IdDistrito, PorCanalizacion) SELECT %1, 'C' || (i % 400), i % 400 + 1, 'D' || (i / 400), "
                         "0.4 FROM n")
              .arg(comunes));
    // 500,000 loops: 300,000 primary, 100,000 direct, 100,000 secondary.
    ejecutar(numeros(300000)
        + QStringLiteral("INSERT INTO BuclesPrim (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "TipoRed, TipoElemento, IdElemento, Calibre, Capacidad, CapacidadSecundaria, ValorBucle, "
                         "Distancia) SELECT %1, 'C' || (i % 400), i % 400 + 1, 'P', 'A', 'A' || i, 0.4, 100, 50, 3, "
                         "CASE WHEN i % 2 = 0 THEN 0 ELSE 800 END FROM n")
              .arg(comunes));
    ejecutar(numeros(100000)
        + QStringLiteral("INSERT INTO BuclesDir (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "TipoElemento, IdElemento, Calibre, Capacidad, ValorBucle, Distancia) SELECT %1, "
                         "'C' || (i % 400), i % 400 + 1, 'C', 'K' || i, 0.5, 10, 1, 0 FROM n")
              .arg(comunes));
    ejecutar(numeros(100000)
        + QStringLiteral("INSERT INTO BuclesSec (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, "
                         "IdDistrito, TipoElemento, IdElemento, Calibre, Capacidad, ValorBucle, Distancia) SELECT %1, "
                         "'C' || (i % 400), i % 400 + 1, 'D' || (i % 10), 'C', 'S' || i, 0.4, 20, 2, 300 FROM n")
              .arg(comunes));
    // 100,600 traffic rows: 99,800 between own exchanges and, as in a real city, IX and ISP traffic at
    // every exchange (400 of each) towards 200 exchanges of another operator, allotted over all of them.
    ejecutar(numeros(99800)
        + QStringLiteral("INSERT INTO TRH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, "
                         "IdOperadorOrigen, IdCentralOrigen, CodCentralOrigen, IdLocalidadDestino, IdOperadorDestino, "
                         "IdCentralDestino, CodCentralDestino, Servicio, CantTrafico) SELECT %1, '05001', 1, "
                         "'C' || (i % 400), i % 400 + 1, '05001', 1, 'C' || (i / 400), i / 400 + 1, 'TPBCL', "
                         "1 + i % 7 FROM n")
              .arg(comunes));
    ejecutar(numeros(800)
        + QStringLiteral("INSERT INTO TRH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, "
                         "IdOperadorOrigen, IdCentralOrigen, CodCentralOrigen, IdLocalidadDestino, IdOperadorDestino, "
                         "IdCentralDestino, CodCentralDestino, Servicio, CantTrafico, pico101, pico201, pico301, "
                         "pico401, pico102, pico202, pico302, pico402) SELECT %1, '05001', 1, 'C' || (i % 400), "
                         "i % 400 + 1, '05001', 2, 'X' || (i % 200), 9000 + i % 200, CASE WHEN i < 400 THEN 'IX' "
                         "ELSE 'ISP' END, 5, 10, 8, 6, 4, 12, 9, 7, 5 FROM n")
              .arg(comunes));
    ejecutar(numeros(2000)
        + QStringLiteral("INSERT INTO TRH2 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, "
                         "IdOperadorOrigen, IdCentralOrigen, CodCentralOrigen, IdLocalidadDestino, IdOperadorDestino, "
                         "IdCentralDestino, CodCentralDestino, TipoRuta, Trafmin01in, Trafmin02in) SELECT %1, "
                         "'05001', 1, 'C' || (i % 400), i % 400 + 1, '05001', CASE WHEN i < 200 THEN 2 ELSE 1 END, "
                         "CASE WHEN i < 200 THEN 'X' || i ELSE 'C' || (i / 5) END, CASE WHEN i < 200 THEN 9000 + i "
                         "ELSE i / 5 + 1 END, CASE WHEN i < 200 THEN 'I' ELSE 'D' END, 100, 0 FROM n")
              .arg(comunes));
    for (const char* s : {
             "INSERT INTO InH1 (IdVersion, IdOperador, IdLocalidad, Loaded, CostoLineaInalambrica) VALUES "
             "(1, 1, '05001', 0, 100)",
             "INSERT INTO InH2 (IdVersion, IdOperador, IdLocalidad, Loaded, FInferior, FSuperior, Consecutivo) VALUES "
             "(1, 1, '05001', 0, 100, 200, 1)",
             "INSERT INTO GH1 (IdVersion, IdOperador, IdLocalidad, Loaded, CantFacturasMes) VALUES (1, 1, '05001', 0, "
             "1)",
             "INSERT INTO GH2 (IdVersion, IdOperador, IdLocalidad, Loaded, CostoSoftware) VALUES (1, 1, '05001', 0, 1)",
             "INSERT INTO GH3 (IdVersion, IdOperador, IdLocalidad, Loaded, CostoGestionSS7) VALUES (1, 1, '05001', 0, "
             "1)",
             "INSERT INTO AOMIX (IdVersion, IdOperador, IdLocalidad, Loaded, MOCXIX) VALUES (1, 1, '05001', 0, 1)",
         })
        sql(con, s);
    tx.Commit();
}

long PicoMemoriaMB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

void BM_CargarTodosLosModulos(benchmark::State& state)
{
    static int argc = 1;
    static char nombre[] = "bench_carga";
    static char* argv[] = {nombre, nullptr};
    static QCoreApplication app(argc, argv);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Conexion con;
        con.Abrir(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("carga.db")));
        Poblar(con);
        SiATodo ui;
        TDatos datos(con);
        ModulosEscenario modulos(con, datos, ui);
        modulos.FijarUsuario(QStringLiteral("ana"));
        modulos.FijarEscenario(1, 1);
        state.ResumeTiming();

        const bool bien = modulos.CargarTodos();

        state.PauseTiming();
        if (!bien || !ui.errores.isEmpty())
            state.SkipWithError(ui.errores.join(u'\n').toStdString().c_str());
        state.counters["bucles"] = Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM Bucles")).toDouble();
        state.counters["trafico"] = Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM Trafico")).toDouble();
        con.Cerrar();
        state.ResumeTiming();
    }
    state.counters["pico_MB"] = double(PicoMemoriaMB());
}

} // namespace

BENCHMARK(BM_CargarTodosLosModulos)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
