// A scenario's cost in a traffic mode does not depend on what ran before it, in the same program
// or in another session, nor on what changed since the last run in mode 1: a run in a mode other
// than 1 weighs the interconnection share of the operation and maintenance accounts against a base
// of mode 1 on the data as they are now, made by a pass in mode 1 within the run, and says so in its
// log. Each case is a new model data module on a new copy of the sample.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Numeros.h"
#include "distribution/ServicioDistribucion.h"
#include "maintenance/EstadoCalculo.h"
#include "maintenance/ModulosEscenario.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <memory>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

struct Registro : ObservadorCorrida {
    QStringList lineas;
    void Log(const QString& l) override { lineas << l; }
};

const char* const kPasada = "se calcula primero en modo de tráfico 1 sobre los datos actuales";
const char* const kBase = "Base de los costos AOM de interconexión de este cálculo: ";

// A run in a mode other than 1 logs its pass in mode 1 and the base it made, once each.
void PasadaEnElLog(const QStringList& log)
{
    const std::string todo = log.join(u'\n').toStdString();
    EXPECT_EQ(log.filter(QString::fromUtf8(kPasada)).size(), 1) << todo;
    EXPECT_EQ(log.filter(QString::fromUtf8(kBase)).size(), 1) << todo;
}

// One program: its own connection to the database and its own model data module.
struct Programa {
    explicit Programa(const QString& cadena) { con.Abrir(cadena); }
    ~Programa() { con.Cerrar(); }

    // The user sets the mode, enables the scenario again and computes it.
    QStringList Correr(int modo)
    {
        Consulta::Ejecutar(con, "UPDATE Parametros SET ModoTrafico = :m WHERE IdProyecto = :p AND IdEscenario = :e",
            {{"m", modo}, {"p", kProyecto}, {"e", kEscenario}});
        HabilitarEscenario(con, kProyecto, kEscenario);
        Registro registro;
        Corrida corrida(con, datos, ui, &registro);
        RegistrarPasosModelo(corrida);
        EXPECT_EQ(corrida.RunOneEscenario(kProyecto, kEscenario), ResultadoCorrida::Calculado)
            << (ui.errores + ui.avisos).join(u'\n').toStdString();
        return registro.lineas;
    }

    // "Calcular" of the incremental distribution: a run in mode 1, then one in mode 2.
    void Distribuir()
    {
        distribucion::CorredorModelo corredor(con, datos, ui, [](Corrida& c) { RegistrarPasosModelo(c); });
        distribucion::ServicioDistribucion s(con, distribucion::TipoDistribucion::Incremental);
        const distribucion::ResultadoDistribucion r = s.Calcular(kProyecto, kEscenario, corredor);
        EXPECT_TRUE(r.hecho) << r.mensaje.toStdString();
    }

    Conexion con;
    TDatos datos{con};
    InteraccionGuionada ui; // answers No
};

// What a run leaves: the four interconnection accounts and the annual cost (capital lines' annual
// payments and the accounts' annual values), each to the cent of a money column.
struct Cifras {
    Currency mantCX, mantGE, nomADM, nomOPE, anual;
};

Cifras Leer(Conexion& con)
{
    const ParametrosSql p = {{"p", kProyecto}, {"e", kEscenario}};
    const auto cuenta = [&](const char* codigo) {
        ParametrosSql q = p;
        q.push_back({"c", codigo});
        return Currency::FromVariant(Consulta::Valor(
            con, "SELECT ValorAnual FROM InfoOPEX WHERE IdProyecto = :p AND IdEscenario = :e AND Codigo = :c", q));
    };
    const double capex = NuloACero(
        Consulta::Valor(con, "SELECT SUM(PagoAnual) FROM InfoCA WHERE IdProyecto = :p AND IdEscenario = :e", p));
    const double opex = NuloACero(
        Consulta::Valor(con, "SELECT SUM(ValorAnual) FROM InfoOPEX WHERE IdProyecto = :p AND IdEscenario = :e", p));
    return {cuenta("MANT_CX_IX"), cuenta("MANT_GE_IX"), cuenta("NOM_ADM_IX"), cuenta("NOM_OPE_IX"),
        Currency::FromDouble(capex + opex)};
}

std::string Texto(const Cifras& c)
{
    return QStringLiteral("MANT_CX_IX %1, MANT_GE_IX %2, NOM_ADM_IX %3, NOM_OPE_IX %4, costo anual %5")
        .arg(c.mantCX.toString(), c.mantGE.toString(), c.nomADM.toString(), c.nomOPE.toString(), c.anual.toString())
        .toStdString();
}

struct Paso {
    enum Tipo { Correr, Distribuir, OtraSesion } tipo;
    int modo = 0;
};

struct Caso {
    const char* nombre;
    std::vector<Paso> pasos;
    int modo; // the mode of the last run, whose figures are compared
};

const Caso kCasos[] = {
    {"2", {{Paso::Correr, 2}}, 2},
    {"1,2", {{Paso::Correr, 1}, {Paso::Correr, 2}}, 2},
    {"2,1,2", {{Paso::Correr, 2}, {Paso::Correr, 1}, {Paso::Correr, 2}}, 2},
    {"4", {{Paso::Correr, 4}}, 4},
    {"1,4", {{Paso::Correr, 1}, {Paso::Correr, 4}}, 4},
    {"distribución, otra sesión, 2", {{Paso::Distribuir}, {Paso::OtraSesion}, {Paso::Correr, 2}}, 2},
};

// The sample's worked figures. The company is small (weight 0: the minute ratio alone), and the
// routes' minutes against the yearly minutes of the exchanges in mode 1 are above the 30 % ceiling,
// so the share is the replacement 15 % of the accounts of the run in mode 1, in every mode:
// MANT_CX_IX = 1.032.107.098,9048 x 0,15 = 154.816.064,83572.
const Currency kMantCXIX = Currency::FromString(QStringLiteral("154816064.8357"));
// The annual cost of the sample in modes 2 and 4 with that base, to the cent.
const double kAnual2 = 36980815403.87;
const double kAnual4 = 37016636941.87;

TEST(BaseAOMIX, ElCostoEnUnModoNoDependeDeLoQueCorrioAntes)
{
    std::map<int, Cifras> referencia; // the figures of the row "1,X"
    for (const int modo : {2, 4}) {
        BaseDatosPrueba bd;
        PrepararEjemplo(bd.con());
        Programa programa(bd.cadena());
        programa.Correr(1);
        PasadaEnElLog(programa.Correr(modo));
        referencia[modo] = Leer(bd.con());
    }
    EXPECT_EQ(referencia[2].mantCX, kMantCXIX) << Texto(referencia[2]);
    EXPECT_EQ(referencia[4].mantCX, kMantCXIX) << Texto(referencia[4]);
    EXPECT_NEAR(referencia[2].anual.toDouble(), kAnual2, 0.005) << Texto(referencia[2]);
    EXPECT_NEAR(referencia[4].anual.toDouble(), kAnual4, 0.005) << Texto(referencia[4]);

    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        PrepararEjemplo(bd.con());
        if (c.pasos.front().tipo == Paso::Distribuir) {
            // The distribution's input rows are those of a run; then the scenario is back to no stored
            // base, as a database made before the base was stored.
            Programa semilla(bd.cadena());
            semilla.Correr(4);
            SembrarDistribucion(semilla.con, kProyecto, kEscenario);
            Consulta::Ejecutar(semilla.con, "DELETE FROM BaseAOMIX");
        }
        auto programa = std::make_unique<Programa>(bd.cadena());
        QStringList log;
        for (const Paso& p : c.pasos) {
            if (p.tipo == Paso::Correr)
                log = programa->Correr(p.modo);
            else if (p.tipo == Paso::Distribuir)
                programa->Distribuir();
            else
                programa = std::make_unique<Programa>(bd.cadena());
        }
        PasadaEnElLog(log);
        const Cifras cifras = Leer(bd.con());
        EXPECT_EQ(Texto(cifras), Texto(referencia[c.modo]));
        // The scenario keeps the mode it was asked for; the pass in mode 1 changed no parameter.
        EXPECT_EQ(
            Consulta::Valor(bd.con(), "SELECT ModoTrafico FROM Parametros WHERE IdEscenario = :e", {{"e", kEscenario}})
                .toInt(),
            c.modo);
    }
}

// What the user changes after the run in mode 1 that stored the base.
enum class Cambio { Trafico, FactorCuenta, Precios, WACC, TraficoIX };

// The traffic module unloaded and loaded again, as the scenario modules window does it, so that the
// scenario's traffic rows carry what the version's TRH1 holds now.
void RecargarTrafico(Conexion& con)
{
    InteraccionGuionada si;
    si.porDefecto = true;
    TDatos datos{con};
    ModulosEscenario modulos(con, datos, si);
    modulos.FijarUsuario(QStringLiteral("sa"));
    ASSERT_TRUE(modulos.FijarEscenario(kProyecto, kEscenario));
    ASSERT_TRUE(modulos.Descargar(QStringLiteral("TR"))) << si.errores.join(u'\n').toStdString();
    ASSERT_TRUE(modulos.Cargar(QStringLiteral("TR"))) << si.errores.join(u'\n').toStdString();
    ASSERT_TRUE(si.errores.isEmpty()) << si.errores.join(u'\n').toStdString();
}

void Cambiar(Conexion& con, Cambio cambio)
{
    const ParametrosSql version = {{"v", kVersion}, {"o", kOperador}, {"l", kLocalidad}};
    const QString deLaVersion = QStringLiteral(" WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l");
    switch (cambio) {
    case Cambio::Trafico:
        // The basic service's traffic between the operator's own exchanges, half as much again.
        ASSERT_GT(Consulta::Ejecutar(con,
                      QStringLiteral("UPDATE TRH1 SET CantTrafico = CantTrafico * 1.5") + deLaVersion
                          + QStringLiteral(" AND IdOperadorOrigen = IdOperadorDestino AND Servicio = 'TPBCL'"),
                      version),
            0);
        RecargarTrafico(con);
        break;
    case Cambio::FactorCuenta:
        ASSERT_EQ(Consulta::Ejecutar(con, "UPDATE Cuentas SET FactorCostoPeq = 12 WHERE Codigo = 'MANT_CX'"), 1);
        break;
    case Cambio::Precios: {
        // The 20 dearest prices of the version, by key, twice as dear.
        Consulta q(con);
        q.Add("SELECT idItem, idMoneda, idLocalidad, Escala FROM ListaPrecDet WHERE idVersion = :v");
        q.Add("ORDER BY Precio DESC, idItem, idMoneda, idLocalidad, Escala LIMIT 20");
        q.Bind("v", kVersion);
        q.Open();
        std::vector<ParametrosSql> claves;
        while (q.Next())
            claves.push_back(
                {{"v", kVersion}, {"i", q.Value(0)}, {"m", q.Value(1)}, {"l", q.Value(2)}, {"s", q.Value(3)}});
        q.Close();
        ASSERT_EQ(claves.size(), 20u);
        for (const ParametrosSql& k : claves)
            ASSERT_EQ(Consulta::Ejecutar(con,
                          "UPDATE ListaPrecDet SET Precio = Precio * 2 WHERE idVersion = :v AND idItem = :i AND "
                          "idMoneda = :m AND idLocalidad = :l AND Escala = :s",
                          k),
                1);
        break;
    }
    case Cambio::WACC:
        ASSERT_EQ(
            Consulta::Ejecutar(con, "UPDATE Parametros SET WACC = WACC + 2 WHERE IdProyecto = :p AND IdEscenario = :e",
                {{"p", kProyecto}, {"e", kEscenario}}),
            1);
        break;
    case Cambio::TraficoIX:
        // The interconnection traffic the scenario's traffic rows carry, twice as much: a run in mode 2
        // counts it, one in mode 1 does not.
        ASSERT_GT(Consulta::Ejecutar(con,
                      "UPDATE Trafico SET CantTraficoIX = CantTraficoIX * 2 WHERE IdProyecto = :p AND IdEscenario = :e "
                      "AND CantTraficoIX > 0",
                      {{"p", kProyecto}, {"e", kEscenario}}),
            0);
        break;
    }
}

// The scenario's stored base of mode 1 as text; empty when none.
QString BaseGuardada(Conexion& con)
{
    Consulta q(con);
    q.Add("SELECT SumaE1Troncal, MinutosAnualesCX, MANT_CX, NOM_ADM, NOM_OPE, MANT_GE FROM BaseAOMIX");
    q.Add("WHERE IdProyecto = :p AND IdEscenario = :e");
    q.Bind("p", kProyecto).Bind("e", kEscenario);
    q.Open();
    QStringList r;
    if (q.Next())
        for (int i = 0; i < 6; ++i)
            r << QString::number(NuloACero(q.Value(i)), 'f', 4);
    q.Close();
    return r.join(u';');
}

struct CasoCambio {
    const char* nombre;
    Cambio cambio;
    // The worked figures of the change, to the cent (0: none given): MANT_CX_IX in modes 2 and 4
    // (the share is the replacement 15 % in every mode) and the annual cost in mode 2.
    double mantCX;
    double anual2;
};

const CasoCambio kCambios[] = {
    {"tráfico x 1,5 descargado y cargado", Cambio::Trafico, 168223433.32, 37669810283.34},
    {"FactorCostoPeq de MANT_CX 6 -> 12", Cambio::FactorCuenta, 186329907.34, 0},
    {"los 20 precios más altos x 2", Cambio::Precios, 0, 0},
    {"WACC + 2 puntos", Cambio::WACC, 0, 0},
    {"tráfico de interconexión x 2 (control)", Cambio::TraficoIX, 0, 0},
};

// A base stored by a run in mode 1 never outlives the data it came from: after a change, a run in
// mode 2 or 4 gives what the change, a run in mode 1 and a run in that mode give on another copy.
TEST(BaseAOMIX, TrasUnCambioElCostoEsElDeLosDatosActuales)
{
    for (const CasoCambio& c : kCambios) {
        for (const int modo : {2, 4}) {
            SCOPED_TRACE(std::string(c.nombre) + ", modo " + std::to_string(modo));
            // The user's database: a run in mode 1 stored its base, then the data changed.
            BaseDatosPrueba bd;
            PrepararEjemplo(bd.con());
            Cifras cifras;
            {
                Programa programa(bd.cadena());
                programa.Correr(1);
                const QString antes = BaseGuardada(bd.con());
                ASSERT_FALSE(antes.isEmpty());
                Cambiar(programa.con, c.cambio);
                PasadaEnElLog(programa.Correr(modo));
                cifras = Leer(bd.con());
                // The change reached the base, but for the control, whose traffic mode 1 does not count.
                if (c.cambio == Cambio::TraficoIX) {
                    EXPECT_EQ(BaseGuardada(bd.con()), antes);
                } else {
                    EXPECT_NE(BaseGuardada(bd.con()), antes);
                }
            }
            // Another copy: the change, then mode 1, then that mode.
            BaseDatosPrueba otra;
            PrepararEjemplo(otra.con());
            Cifras esperadas;
            {
                Programa programa(otra.cadena());
                Cambiar(programa.con, c.cambio);
                programa.Correr(1);
                programa.Correr(modo);
                esperadas = Leer(otra.con());
            }
            EXPECT_EQ(Texto(cifras), Texto(esperadas));
            if (c.mantCX != 0) {
                EXPECT_NEAR(cifras.mantCX.toDouble(), c.mantCX, 0.005) << Texto(cifras);
            }
            if (c.anual2 != 0 && modo == 2) {
                EXPECT_NEAR(cifras.anual.toDouble(), c.anual2, 0.005) << Texto(cifras);
            }
        }
    }
}

} // namespace
} // namespace peln::prueba
