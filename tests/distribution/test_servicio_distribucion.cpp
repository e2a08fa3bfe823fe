// "Calcular" of the distribution on the sample network: the two runs, the inputs and the
// results written, a second "Calcular" giving the same rows, and refused or failed runs
// leaving everything as it was.

#include "BaseDatosPrueba.h"
#include "RedEjemplo.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Numeros.h"
#include "distribution/ServicioDistribucion.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;
using namespace peln::ejemplo;

struct Nada : Interaccion {
    QStringList dicho;
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString& t) override { dicho << t; }
    void Error(const QString& t) override { dicho << t; }
};

// The model's run, noting the traffic mode each run found; `fallarEn` makes that run fail half-way.
class Corredor : public CorredorModelo {
public:
    Corredor(Conexion& con, TDatos& datos, Interaccion& i, int fallarEn = 0)
        : CorredorModelo(con, datos, i,
            [this, fallarEn](Corrida& c) {
                RegistrarPasosModelo(c);
                if (fallarEn == 0)
                    return;
                // The transmission step is the middle of the run: earlier steps have written their rows.
                c.Registrar(QStringLiteral("CargarInfoTX"), [this, fallarEn](TDatos& d, ArgumentosPaso& a) {
                    if (corridas == fallarEn)
                        throw std::runtime_error("falla simulada");
                    d.CargarInfoTX(a.clave, a.ContadorAnillos);
                });
            })
        , m_con(con)
    {
    }
    ResultadoCorrida Correr(int p, int e, const QString& titulo) override
    {
        ++corridas;
        modos << Consulta::Valor(m_con,
            QStringLiteral("SELECT ModoTrafico FROM Parametros WHERE IdProyecto = :p AND IdEscenario = :e"),
            {{QStringLiteral("p"), p}, {QStringLiteral("e"), e}})
                     .toInt();
        titulos << titulo;
        return CorredorModelo::Correr(p, e, titulo);
    }
    int corridas = 0;
    QList<int> modos;
    QStringList titulos;

private:
    Conexion& m_con;
};

const QStringList kTablas = {QStringLiteral("ResultadosDistr"), QStringLiteral("ResultadosDistrSubComp"),
    QStringLiteral("ResultadosDistrComp"), QStringLiteral("ResultadosDistrTotales"), QStringLiteral("ResumenDistr"),
    QStringLiteral("ResumenDistrRedAb"), QStringLiteral("InfoCADistr"), QStringLiteral("InfoOPEXDistr"),
    QStringLiteral("InfoCXDistr"), QStringLiteral("PonderadoresDistr")};

class ServicioDistribucionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConstruirRedEjemplo(bd.con());
        CargarModulos(bd.con(), kProyecto, kEscenario);
        ASSERT_TRUE(ejemplo::Calcular(bd.con(), kProyecto, kEscenario).calculado);
        SembrarDistribucion(bd.con(), kProyecto, kEscenario);
    }

    ResultadoDistribucion Distribuir(TipoDistribucion tipo, int fallarEn = 0, int escenario = kEscenario)
    {
        TDatos datos(bd.con());
        Corredor c(bd.con(), datos, nada, fallarEn);
        ServicioDistribucion s(bd.con(), tipo);
        const ResultadoDistribucion r = s.Calcular(kProyecto, escenario, c);
        modos = c.modos;
        titulos = c.titulos;
        return r;
    }

    // Every distribution table and the scenario's own state, as text.
    QStringList Estado()
    {
        QStringList t;
        for (const QString& tabla : kTablas)
            t << Volcar(bd.con(), tabla, kProyecto, kEscenario);
        for (const char* tabla : {"InfoCA", "InfoOPEX", "Parametros"})
            t << Volcar(bd.con(), QString::fromLatin1(tabla), kProyecto, kEscenario);
        t << Consulta::Valor(bd.con(), QStringLiteral("SELECT Estado FROM Escenarios WHERE IdEscenario = 1"))
                 .toString();
        return t;
    }

    double Valor(const QString& sql, const ParametrosSql& p = {})
    {
        return NuloACero(Consulta::Valor(bd.con(), sql, p));
    }
    int Filas(const QString& tabla, int tipo)
    {
        return int(
            Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE TipoDistribucion = :t"),
                {{QStringLiteral("t"), tipo}}));
    }
    double Resumen(int tipo, const QString& item)
    {
        return Valor(QStringLiteral("SELECT Anualidad FROM ResumenDistr WHERE TipoDistribucion = :t AND Item = :i"),
            {{QStringLiteral("t"), tipo}, {QStringLiteral("i"), item}});
    }

    BaseDatosPrueba bd;
    Nada nada;
    QList<int> modos;
    QStringList titulos;
};

TEST_F(ServicioDistribucionTest, DosCorridasYResultadosQueSeRepiten)
{
    // A demand row lost from the table is put back.
    Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM InfoCXDistr WHERE Variable = 'Enlaces'"));
    const ResultadoDistribucion r = Distribuir(TipoDistribucion::Incremental);
    ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
    EXPECT_EQ(modos, (QList<int>{1, 2}));
    EXPECT_EQ(titulos,
        (QStringList{QStringLiteral("Costeando Escenario Sin Interconexión"),
            QStringLiteral("Costeando Escenario Con Interconexión")}));
    // The seed makes the subscriber plant (01) exclusive to SB: the SA part of its accounts reaches no line,
    // and each such account is named with its amount; nothing else is left out.
    EXPECT_FALSE(r.avisos.isEmpty());
    for (const QString& a : r.avisos)
        EXPECT_TRUE(a.contains(QStringLiteral("componente 01")) && a.contains(QStringLiteral("servicio adicional")))
            << a.toStdString();
    const ParametrosSql clave = {{QStringLiteral("p"), kProyecto}, {QStringLiteral("e"), kEscenario}};
    // The scenario stays computed, in traffic mode 2.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT ModoTrafico FROM Parametros WHERE IdProyecto = :p AND IdEscenario = :e"), clave),
        2);
    EXPECT_TRUE(Consulta::Valor(bd.con(),
        QStringLiteral("SELECT Estado FROM Escenarios WHERE IdProyecto = :p AND "
                       "IdEscenario = :e"),
        clave)
                    .toBool());

    // The costs with interconnection are the second run's annual payments, line by line.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM InfoCADistr d JOIN InfoCA a ON a.idComponente = "
                                   "d.idComponente AND a.idSubcomponente = d.idSubcomponente AND a.idLineaInsumo = "
                                   "d.idLineaInsumo WHERE a.IdProyecto = :p AND a.IdEscenario = :e AND "
                                   "ABS(a.PagoAnual - d.CostoconIX) > 0.0001"),
                  clave),
        0);
    const double conIX = Valor(QStringLiteral("SELECT SUM(CostoconIX) FROM InfoCADistr"));
    const double sinIX = Valor(QStringLiteral("SELECT SUM(CostosinIX) FROM InfoCADistr"));
    EXPECT_GT(sinIX, 0);
    // Interconnection traffic adds capital cost.
    EXPECT_GT(conIX, sinIX);

    // Demand: the subscribers of the run, 100 % of the minutes.
    const double usuarios = Valor(
        QStringLiteral("SELECT SUM(CantAbonadosEnServicio) FROM InfoCX WHERE IdProyecto = :p AND IdEscenario = :e"),
        clave);
    EXPECT_GT(usuarios, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT SBSA FROM InfoCXDistr WHERE Variable = 'Usuarios'")), usuarios);
    EXPECT_DOUBLE_EQ(
        Valor(QStringLiteral("SELECT SBSA FROM InfoCXDistr WHERE Variable = 'Contribución tráfico'")), 100);
    EXPECT_EQ(r.demanda.Usuarios, std::int64_t(usuarios));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SBSA FROM InfoCXDistr WHERE Variable = 'Enlaces'")),
        double(r.demanda.EnlacesTotal));
    EXPECT_EQ(r.demanda.EnlacesTotal, r.demanda.EnlacesSB + r.demanda.EnlacesSA);
    EXPECT_GT(r.demanda.EnlacesSB, 0);
    EXPECT_GT(r.demanda.MinutosSA, 0);

    // One result row per hierarchy row, one total, the twelve and the three items.
    const int jerarquia = int(Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr"))
        + Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosAOMDistr")));
    EXPECT_EQ(Filas(QStringLiteral("ResultadosDistr"), 1), jerarquia);
    EXPECT_EQ(Filas(QStringLiteral("ResultadosDistrTotales"), 1), 1);
    EXPECT_EQ(Filas(QStringLiteral("ResumenDistr"), 1), 12);
    EXPECT_EQ(Filas(QStringLiteral("ResumenDistrRedAb"), 1), 3);
    // Item 1 is every cost with interconnection, each taken as whole units.
    double suma = 0;
    for (const char* tabla : {"InfoCADistr", "InfoOPEXDistr"}) {
        Consulta q(bd.con());
        q.Add(QStringLiteral("SELECT CostoconIX FROM ") + QLatin1String(tabla));
        q.Open();
        while (q.Next())
            suma += double(RedondearEntero(NuloACero(q.Value(0))));
    }
    EXPECT_DOUBLE_EQ(Resumen(1, QStringLiteral("Costos anuales servicio básico + servicio adicional")), suma);
    EXPECT_DOUBLE_EQ(Resumen(1, QStringLiteral("Costos servicio básico + servicio adicional")),
        Resumen(1, QStringLiteral("Costo servicio básico")) + Resumen(1, QStringLiteral("Costo servicio adicional")));
    // Item 1 less item 12 is what the warnings name, but for the allocation's rounding.
    EXPECT_NEAR(
        Resumen(1, QStringLiteral("Costos servicio básico + servicio adicional")) + r.noAsignado, suma, 2 * jerarquia);

    const QStringList antes = Estado();
    const ResultadoDistribucion otra = Distribuir(TipoDistribucion::Incremental);
    ASSERT_TRUE(otra.hecho) << otra.mensaje.toStdString();
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(otra.calculo.markup, r.calculo.markup);
}

TEST_F(ServicioDistribucionTest, CorridaRechazadaOFallidaNoCambiaNada)
{
    ASSERT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
    const QStringList antes = Estado();

    // Fails in the middle of the first, then of the second run.
    for (int fallarEn : {1, 2}) {
        SCOPED_TRACE(fallarEn);
        const ResultadoDistribucion r = Distribuir(TipoDistribucion::Incremental, fallarEn);
        EXPECT_FALSE(r.hecho);
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("falla simulada"))) << r.mensaje.toStdString();
        EXPECT_EQ(Estado(), antes);
    }

    // Scenario 2 has no module loaded: refused before anything is written.
    nada.dicho.clear();
    const ResultadoDistribucion r = Distribuir(TipoDistribucion::Incremental, 0, kEscenarioPlano);
    EXPECT_FALSE(r.hecho);
    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("Se deben Cargar TODOS los Modulos"))) << r.mensaje.toStdString();
    EXPECT_FALSE(nada.dicho.isEmpty());
    EXPECT_TRUE(modos.isEmpty());
    EXPECT_EQ(Estado(), antes);
}

TEST_F(ServicioDistribucionTest, PonderadaJuntoALaIncremental)
{
    ASSERT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
    const QStringList incremental = Volcar(bd.con(), QStringLiteral("ResultadosDistr"), kProyecto, kEscenario);

    const ResultadoDistribucion r = Distribuir(TipoDistribucion::Ponderada);
    ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
    // The incremental rows stand beside the weighted ones.
    EXPECT_EQ(Filas(QStringLiteral("ResultadosDistr"), 1), Filas(QStringLiteral("ResultadosDistr"), 2));
    EXPECT_EQ(Filas(QStringLiteral("ResumenDistr"), 2), 12);
    QStringList tipo1;
    for (const QString& f : Volcar(bd.con(), QStringLiteral("ResultadosDistr"), kProyecto, kEscenario))
        if (f.section(QStringLiteral(" | "), 6, 6) != u"2")
            tipo1 << f;
    EXPECT_EQ(tipo1, incremental);
    // The weighted method keeps no cost without interconnection.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM InfoCADistr WHERE CostosinIX <> 0")), 0);
    EXPECT_EQ(Resumen(2, QStringLiteral("Costos anuales servicio básico")), 0);

    // The weights were derived from the demand and written back with the user's weights.
    const double sa = r.demanda.MinutosSA, total = r.demanda.MinutosTotal;
    ASSERT_GT(sa, 0);
    const std::vector<Ponderador> p = ServicioDistribucion::CargarPonderadores(bd.con());
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].idComponente, QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(p[1].PonderadorServicioAdicional, 1.5);
    EXPECT_NEAR(p[1].MaximoPonderadorTrafico, total / sa, 1e-9 * total / sa);
    EXPECT_NEAR(p[1].ContribucionTraficoAdPonderado, 1.5 * sa / total, 1e-12);

    // A weight above the maximum is refused by name, and nothing changes.
    const QStringList antes = Estado();
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("UPDATE PonderadoresDistr SET PonderadorServicioAdicional = :w WHERE idComponente = '03'"),
        {{QStringLiteral("w"), total / sa * 1.01}});
    const QStringList conPeso = Estado();
    const ResultadoDistribucion mal = Distribuir(TipoDistribucion::Ponderada);
    EXPECT_FALSE(mal.hecho);
    EXPECT_TRUE(mal.mensaje.contains(QStringLiteral("03"))) << mal.mensaje.toStdString();
    EXPECT_EQ(Estado(), conPeso);
    EXPECT_NE(conPeso, antes);
}

} // namespace
} // namespace peln::prueba
