// The import rules on large loads (SQLite, one connection): validating and
// accepting 1,000,000 primary loops and 200,000 traffic rows, and validating a
// hierarchy of 5,000 centrals and 100,000 routes. Targets: each under 5 s.

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "import/ReglasImportacion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace peln;

namespace {

class Callada : public Interaccion {
public:
    bool Preguntar(const QString&, const QString&) override { return true; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

void sql(Conexion& con, const QString& s)
{
    Consulta::Ejecutar(con, s);
}

// n rows numbered 0..n-1 as the CTE "n(i)".
QString numeros(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
}

constexpr int kCentrales = 5000;

// Catalogues and 5,000 accepted exchanges with identifiers: 50 TS, 200 TLS, 1,000 LS, the rest RSU.
void Red(Conexion& con)
{
    Transaccion tx(con);
    sql(con, "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellin')");
    sql(con, "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')");
    sql(con, "INSERT INTO Operadores (IdOperador, Nombre) VALUES (2, 'Dos')");
    sql(con,
        numeros(kCentrales)
            + "INSERT INTO CodigosCentrales (IDCentral, IdOperador, IdLocalidad, IdCentralStr) SELECT i + 1, 1, "
              "'05001', 'C' || i FROM n");
    sql(con,
        numeros(kCentrales)
            + "INSERT INTO CXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, ClaseCentral, "
              "CoordX, CoordY) SELECT 1, 1, '05001', 0, 'C' || i, i + 1, CASE WHEN i < 50 THEN 'TS' WHEN i < 250 "
              "THEN 'TLS' WHEN i < 1250 THEN 'LS' ELSE 'RSU' END, '6:' || (i % 60) || ':' || ((i / 60) % 60), "
              "'75:' || ((i / 3600) + 10) || ':00' FROM n");
    tx.Commit();
}

// Seconds of processor time of this process: on a shared machine the wall time also
// counts the waits for a core.
double Cpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void Cronometrar(const char* nombre, const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    const double cpu = Cpu();
    f();
    std::printf("%-52s %8.3f s (procesador %.3f s)\n", nombre, t.elapsed() / 1000.0, Cpu() - cpu);
    std::fflush(stdout);
}

importar::ContextoCargue Contexto(const char* tabla)
{
    importar::ContextoCargue c;
    c.tabla = QString::fromLatin1(tabla);
    c.idVersion = 1;
    c.localidadesAdjuntas = 0;
    return c;
}

// Validation, then the accept as the life cycle runs it: identifiers and Loaded = 0 in one transaction.
void ValidarYAceptar(Conexion& con, const char* tabla)
{
    double c = Cpu();
    const auto parcial = [&](const char* que) {
        const double ahora = Cpu();
        std::printf("  %s %.3f s", que, ahora - c);
        c = ahora;
    };
    Callada i;
    importar::ValidarCargue(con, Contexto(tabla), i, {});
    parcial("validar");
    Transaccion tx(con);
    importar::AsignarIdentificadores(con, Contexto(tabla), {});
    parcial("identificadores");
    // The life cycle's accept; "+" reads the table in order instead of through the version index.
    sql(con, QStringLiteral("UPDATE %1 SET Loaded = 0 WHERE +IdVersion = 1 AND Loaded = 1").arg(tabla));
    tx.Commit();
    parcial("Loaded = 0");
    std::printf(" (procesador)\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Conexion con;
    con.Abrir(dir.filePath("reglas.db"));
    Red(con);

    {
        Transaccion tx(con);
        // 1,000,000 loops on the first 500 exchanges; one in a thousand with a wrong calibre.
        sql(con,
            numeros(1000000)
                + "INSERT INTO BuclesPrim (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, TipoRed, "
                  "TipoElemento, IdElemento, Calibre, Capacidad, CapacidadSecundaria, ValorBucle, Distancia) SELECT 1, "
                  "1, '05001', 1, 'C' || (i % 500), -(i + 1), 'P', 'A', 'E' || i, CASE WHEN i % 1000 = 7 THEN 0.7 "
                  "ELSE 0.4 END, 100, 50, 1, 1 FROM n");
        tx.Commit();
    }
    Cronometrar("Red primaria: 1.000.000 bucles, validar y aceptar", [&] { ValidarYAceptar(con, "BuclesPrim"); });
    std::printf("  aceptados %d, rechazados %d\n",
        Consulta::Valor(con, "SELECT COUNT(*) FROM BuclesPrim WHERE Loaded = 0").toInt(),
        Consulta::Valor(con, "SELECT COUNT(*) FROM BuclesPrimTmpLog").toInt());

    {
        Transaccion tx(con);
        sql(con,
            numeros(200000)
                + "INSERT INTO TRH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, IdOperadorOrigen, "
                  "IdCentralOrigen, IdLocalidadDestino, IdOperadorDestino, IdCentralDestino, Servicio, CantTrafico, "
                  "CodCentralOrigen, CodCentralDestino) SELECT 1, 1, '05001', 1, '05001', 1, 'C' || (i % 5000), "
                  "'05001', CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END, 'C' || ((i * 7) % 5003), CASE WHEN i % 10 = 0 "
                  "THEN 'IX' ELSE 'TPBCL' END, 1.5, -(i + 1), -(i + 1) FROM n");
        tx.Commit();
    }
    Cronometrar("Tráfico: 200.000 filas, validar y aceptar", [&] { ValidarYAceptar(con, "TRH1"); });
    std::printf("  aceptadas %d, rechazadas %d\n",
        Consulta::Valor(con, "SELECT COUNT(*) FROM TRH1 WHERE Loaded = 0").toInt(),
        Consulta::Valor(con, "SELECT COUNT(*) FROM TRH1TmpLog").toInt());

    {
        Transaccion tx(con);
        // Each RSU under two LS, each LS under a TLS and a TS.
        sql(con,
            numeros(kCentrales - 1250)
                + "INSERT INTO TXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, IdCentral, "
                  "IdLocalidadDestino, IdCentralSuperior, CodCentral, CodCentralSuperior) SELECT 1, 1, '05001', 1, "
                  "'05001', 'C' || (i + 1250), '05001', 'C' || (250 + i % 1000), -(2 * i + 1), -(2 * i + 1) FROM n "
                  "UNION ALL SELECT 1, 1, '05001', 1, '05001', 'C' || (i + 1250), '05001', 'C' || (250 + (i + 1) % "
                  "1000), -(2 * i + 2), -(2 * i + 2) FROM n");
        sql(con,
            numeros(1000)
                + "INSERT INTO TXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, IdCentral, "
                  "IdLocalidadDestino, IdCentralSuperior, CodCentral, CodCentralSuperior) SELECT 1, 1, '05001', 1, "
                  "'05001', 'C' || (i + 250), '05001', 'C' || (50 + i % 200), -(20000 + 2 * i), -(20000 + 2 * i) "
                  "FROM n UNION ALL SELECT 1, 1, '05001', 1, '05001', 'C' || (i + 250), '05001', 'C' || (i % 50), "
                  "-(20001 + 2 * i), -(20001 + 2 * i) FROM n");
        tx.Commit();
    }
    Cronometrar("Jerarquía: 5.000 centrales (9.500 relaciones), validar", [&] {
        Callada i;
        importar::ValidarCargue(con, Contexto("TXH1"), i, {});
    });
    std::printf("  quedan %d, rechazadas %d\n", Consulta::Valor(con, "SELECT COUNT(*) FROM TXH1").toInt(),
        Consulta::Valor(con, "SELECT COUNT(*) FROM TXH1TmpLog").toInt());

    {
        Transaccion tx(con);
        sql(con,
            numeros(100000)
                + "INSERT INTO TRH2 (IdVersion, IdOperador, IdLocalidad, Loaded, IdLocalidadOrigen, IdOperadorOrigen, "
                  "IdCentralOrigen, IdLocalidadDestino, IdOperadorDestino, IdCentralDestino, TipoRuta, "
                  "CodCentralOrigen, CodCentralDestino) SELECT 1, 1, '05001', 1, '05001', 1, 'C' || (i % 5000), "
                  "'05001', CASE WHEN i % 4 = 3 THEN 2 ELSE 1 END, 'C' || ((i * 7 + 13) % 5000), CASE i % 4 WHEN 0 "
                  "THEN 'T' WHEN 1 THEN 'H' WHEN 2 THEN 'D' ELSE 'I' END, -(i + 1), -(i + 1) FROM n");
        tx.Commit();
    }
    Cronometrar("Rutas: 100.000 rutas, validar", [&] {
        Callada i;
        importar::ValidarCargue(con, Contexto("TRH2"), i, {});
    });
    std::printf("  quedan %d, rechazadas %d\n",
        Consulta::Valor(con, "SELECT COUNT(*) FROM TRH2 WHERE Loaded = 1").toInt(),
        Consulta::Valor(con, "SELECT COUNT(*) FROM TRH2TmpLog").toInt());
    return 0;
}
