// Each line and account is in the distribution's input and hierarchy tables once: two sessions
// adding the missing rows at once add each once, a database that holds a row twice is merged once on
// its upgrade and says so, and "Calcular" refuses a key it would count twice.

#include "BaseDatosPrueba.h"
#include "CorredorPrueba.h"
#include "CostoEscenario.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Numeros.h"
#include "data/schema/Esquema.h"
#include "distribution/FilasDistribucion.h"
#include "distribution/ServicioDistribucion.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;
using namespace peln::ejemplo;

struct TablaEntrada {
    const char* nombre;
    const char* clave;
    const char* codigo; // the key's last column, the one a copy changes
};
const TablaEntrada kTablas[] = {
    {"InfoCADistr", "idComponente, idSubcomponente, idLineaInsumo", "idLineaInsumo"},
    {"InfoOPEXDistr", "ClaseCosto, Codigo", "Codigo"},
    {"JerarquiaCostosInvDistr", "idComponente, idSubcomponente, idLineaInsumo", "idLineaInsumo"},
    {"JerarquiaCostosAOMDistr", "ClaseCosto, Codigo", "Codigo"},
};

int Contar(Conexion& con, const QString& sql)
{
    return Consulta::Valor(con, sql).toInt();
}

// Rows of a table, and its keys counted once (codes compared without case or surrounding blanks).
std::pair<int, int> FilasYClaves(Conexion& con, const TablaEntrada& t)
{
    QStringList partes;
    for (const QString& c : QString::fromLatin1(t.clave).split(QStringLiteral(", ")))
        partes << QStringLiteral("UPPER(TRIM(%1))").arg(c);
    return {Contar(con, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.nombre))),
        Contar(con,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT %1 FROM %2) k")
                .arg(partes.join(QStringLiteral(", ")), QLatin1String(t.nombre)))};
}

class FilasUnicasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConstruirRedEjemplo(bd.con());
        CargarModulos(bd.con(), kProyecto, kEscenario);
    }

    ResultadoDistribucion Distribuir(Conexion& con, TipoDistribucion tipo = TipoDistribucion::Incremental)
    {
        TDatos datos(con);
        Corredor c(con, datos, nada, [](Corrida& x) { RegistrarPasosModelo(x); });
        ServicioDistribucion s(con, tipo);
        const ResultadoDistribucion r = s.Calcular(kProyecto, kEscenario, c);
        corridas = c.corridas;
        return r;
    }

    // The scenario's annual costs as its run wrote them, each line and account in whole units.
    double CostoEscenario() { return CostoAnualEscenario(bd.con(), kProyecto, kEscenario); }

    double Item1()
    {
        const auto d = Resumen(FilaReparto{}, Demanda{}, TipoDistribucion::Incremental);
        return NuloACero(Consulta::Valor(bd.con(),
            QStringLiteral("SELECT Anualidad FROM ResumenDistr WHERE TipoDistribucion = 1 AND Item = :i"),
            {{QStringLiteral("i"), d[0].Item}}));
    }

    BaseDatosPrueba bd;
    Nada nada;
    int corridas = 0;
};

TEST_F(FilasUnicasTest, DosSesionesCompletanLasFilasALaVezSinRepetirlas)
{
    ASSERT_TRUE(Distribuir(bd.con()).hecho);
    EXPECT_EQ(CompletarFilasDistribucion(bd.con()), 0);
    std::vector<std::pair<int, int>> completas;
    int total = 0;
    for (const TablaEntrada& t : kTablas) {
        completas.push_back(FilasYClaves(bd.con(), t));
        ASSERT_EQ(completas.back().first, completas.back().second) << t.nombre;
        total += completas.back().first;
    }

    // Each round every row is missing and two windows, each on its own session, open at once.
    for (int vuelta = 0; vuelta < 6; ++vuelta) {
        SCOPED_TRACE(vuelta);
        for (const TablaEntrada& t : kTablas)
            Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t.nombre)));
        std::latch salida(2);
        int agregadas[2] = {0, 0};
        QString errores[2];
        auto sesion = [&](int i) {
            try {
                Conexion con;
                con.Abrir(bd.cadena());
                salida.arrive_and_wait();
                agregadas[i] = CompletarFilasDistribucion(con);
            } catch (const ErrorUsuario& e) {
                errores[i] = e.texto();
            }
        };
        std::thread a(sesion, 0), b(sesion, 1);
        a.join();
        b.join();
        EXPECT_TRUE(errores[0].isEmpty()) << errores[0].toStdString();
        EXPECT_TRUE(errores[1].isEmpty()) << errores[1].toStdString();
        // Between them they added every row once.
        EXPECT_EQ(agregadas[0] + agregadas[1], total);
        for (std::size_t i = 0; i < std::size(kTablas); ++i)
            EXPECT_EQ(FilasYClaves(bd.con(), kTablas[i]), completas[i]) << kTablas[i].nombre;
    }

    // The next distribution counts each cost once: item 1 is the scenario's cost, each line's in whole units.
    const ResultadoDistribucion r = Distribuir(bd.con());
    ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
    const double costo = CostoEscenario();
    ASSERT_GT(costo, 0);
    EXPECT_NEAR(r.costoEscenario, costo, 0.006);
    EXPECT_NEAR(Item1(), costo, 0.5 * double(r.calculo.filas.size()));
    EXPECT_LE(r.distribuido, costo + 2.0 * double(r.calculo.filas.size()) + 1);
}

TEST_F(FilasUnicasTest, CalcularRechazaUnaClaveRepetida)
{
    ASSERT_TRUE(Distribuir(bd.con()).hecho);
    for (const TablaEntrada& t : kTablas) {
        SCOPED_TRACE(t.nombre);
        const QString tabla = QString::fromLatin1(t.nombre);
        const Tabla* decl = Esquema::Buscar(tabla);
        ASSERT_NE(decl, nullptr);
        // A copy of the first row whose code differs by a trailing blank: the database takes it, the
        // distribution would count it twice.
        QStringList columnas;
        for (const Columna& c : decl->columnas)
            columnas << c.nombre;
        Consulta q(bd.con());
        q.Add(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                  .arg(columnas.join(QStringLiteral(", ")), tabla, QLatin1String(t.clave)));
        q.Open();
        ASSERT_TRUE(q.Next());
        std::vector<QVariant> fila;
        QString codigo;
        for (int i = 0; i < columnas.size(); ++i) {
            fila.push_back(q.Value(i));
            if (columnas[i] == QLatin1String(t.codigo)) {
                codigo = q.Value(i).toString();
                fila.back() = codigo + QStringLiteral(" ");
            }
        }
        q.Close();
        // The same key again is refused by the table itself.
        EXPECT_THROW(Consulta::Ejecutar(bd.con(),
                         QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2 = :k").arg(tabla, t.codigo),
                         {{QStringLiteral("k"), codigo}}),
            ErrorUsuario);
        Consulta::InsertarFilas(bd.con(), tabla, columnas, {fila});
        const double resultados = Contar(bd.con(), QStringLiteral("SELECT COUNT(*) FROM ResultadosDistr"));

        const ResultadoDistribucion r = Distribuir(bd.con());
        EXPECT_FALSE(r.hecho);
        EXPECT_EQ(corridas, 0);
        EXPECT_TRUE(r.mensaje.contains(tabla)) << r.mensaje.toStdString();
        EXPECT_TRUE(r.mensaje.contains(codigo.trimmed())) << r.mensaje.toStdString();
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("2 veces"))) << r.mensaje.toStdString();
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("No se realizó la distribución"))) << r.mensaje.toStdString();
        EXPECT_EQ(Contar(bd.con(), QStringLiteral("SELECT COUNT(*) FROM ResultadosDistr")), resultados);

        Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(tabla, t.codigo),
            {{QStringLiteral("k"), codigo + QStringLiteral(" ")}});
        EXPECT_TRUE(ClaveRepetida(bd.con()).isEmpty());
    }
    EXPECT_TRUE(Distribuir(bd.con()).hecho);
}

TEST(FilasUnicasDistribucion, LaActualizacionUneLasFilasRepetidasUnaVezYLoDice)
{
    BaseDatosPrueba bd;
    Conexion& con = bd.con();
    // A database from before the keys, where two windows opened at once added rows twice.
    for (const char* indice :
        {"ix_infocadistr_1", "ix_infoopexdistr_1", "ix_jerarquiacostosinvdistr_1", "ix_jerarquiacostosaomdistr_1"})
        Consulta::Ejecutar(con, QStringLiteral("DROP INDEX %1").arg(QLatin1String(indice)));
    Consulta::Ejecutar(con, QStringLiteral("CREATE INDEX ix_infocadistr_1 ON infocadistr (idComponente)"));
    auto linea = [&](const char* tabla, const char* codigo, double costo) {
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO %1 (idComponente, idSubcomponente, idLineaInsumo, nombreLineaInsumo%2) "
                           "VALUES ('02', '11', :k, 'Tarjeta'%3)")
                .arg(QLatin1String(tabla), costo < 0 ? QString() : QStringLiteral(", CostoconIX"),
                    costo < 0 ? QString() : QStringLiteral(", :c")),
            costo < 0
                ? ParametrosSql{{QStringLiteral("k"), QString::fromLatin1(codigo)}}
                : ParametrosSql{{QStringLiteral("k"), QString::fromLatin1(codigo)}, {QStringLiteral("c"), costo}});
    };
    // The same line three times (one in other case and with a blank), and a line once.
    linea("InfoCADistr", "LI001", 10);
    linea("InfoCADistr", "li001 ", 20);
    linea("InfoCADistr", "LI001", 30);
    linea("InfoCADistr", "LI002", 40);
    linea("JerarquiaCostosInvDistr", "LI001", -1);
    linea("JerarquiaCostosInvDistr", "LI001", -1);
    // A fixed account's rows twice.
    for (const char* tabla : {"InfoOPEXDistr", "JerarquiaCostosAOMDistr"})
        Consulta::Ejecutar(
            con, QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE Codigo = 'NOM_ADM'").arg(QLatin1String(tabla)));
    ASSERT_EQ(Contar(con, QStringLiteral("SELECT COUNT(*) FROM InfoOPEXDistr WHERE Codigo = 'NOM_ADM'")), 2);

    Consulta::Ejecutar(con, QStringLiteral("UPDATE VersionEsquema SET Version = 10"));
    Conexion otra;
    otra.Abrir(bd.cadena());
    EXPECT_EQ(Esquema::VersionEnBase(otra), Esquema::Version());

    // One row a key; of a line, the first in key order.
    EXPECT_EQ(Contar(otra, QStringLiteral("SELECT COUNT(*) FROM InfoCADistr")), 2);
    EXPECT_EQ(Contar(otra, QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr")), 1);
    EXPECT_EQ(Contar(otra, QStringLiteral("SELECT COUNT(*) FROM InfoOPEXDistr WHERE Codigo = 'NOM_ADM'")), 1);
    EXPECT_EQ(Contar(otra, QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosAOMDistr WHERE Codigo = 'NOM_ADM'")), 1);
    EXPECT_EQ(Contar(otra, QStringLiteral("SELECT COUNT(*) FROM InfoOPEXDistr")), 8);
    EXPECT_TRUE(ClaveRepetida(otra).isEmpty());

    // The first distribution window to open tells what was merged, and only it.
    const QStringList avisos = TomarAvisos(otra);
    ASSERT_EQ(avisos.size(), 1);
    for (const char* nombrado : {"InfoCADistr", "02 / 11 / LI001: 3 filas", "JerarquiaCostosInvDistr",
             "02 / 11 / LI001: 2 filas", "InfoOPEXDistr", "A / NOM_ADM: 2 filas", "JerarquiaCostosAOMDistr"})
        EXPECT_TRUE(avisos[0].contains(QString::fromUtf8(nombrado))) << nombrado << "\n" << avisos[0].toStdString();
    EXPECT_FALSE(avisos[0].contains(QStringLiteral("LI002")));
    EXPECT_TRUE(TomarAvisos(bd.con()).isEmpty());

    // The keys hold from now on; adding what exists adds nothing.
    EXPECT_THROW(linea("InfoCADistr", "LI002", 1), ErrorUsuario);
    EXPECT_THROW(linea("JerarquiaCostosInvDistr", "li001", -1), ErrorUsuario);
    EXPECT_EQ(CompletarFilasDistribucion(otra), 0);

    // Once: opened again from the same version, nothing is left to merge and nothing is said.
    Consulta::Ejecutar(con, QStringLiteral("UPDATE VersionEsquema SET Version = 10"));
    Conexion tercera;
    tercera.Abrir(bd.cadena());
    EXPECT_TRUE(TomarAvisos(tercera).isEmpty());
    EXPECT_EQ(Contar(tercera, QStringLiteral("SELECT COUNT(*) FROM InfoCADistr")), 2);
}

} // namespace
} // namespace peln::prueba
