// A scenario's cost in a traffic mode does not depend on what ran before it, in the same program
// or in another session: a run in a mode other than 1 weighs the interconnection share of the
// operation and maintenance accounts against the base the scenario's last run in mode 1 stored,
// and where none is stored a pass in mode 1 makes it first. Each case is a new model data module
// on a new copy of the sample.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Numeros.h"
#include "distribution/ServicioDistribucion.h"
#include "maintenance/EstadoCalculo.h"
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

const char* const kPasada = "se calcula primero en modo de tráfico 1";
const char* const kGuardada = "se usa la base del cálculo en modo de tráfico 1";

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
    bool pasada; // the last run found no stored base and made one in mode 1
};

const Caso kCasos[] = {
    {"2", {{Paso::Correr, 2}}, 2, true},
    {"1,2", {{Paso::Correr, 1}, {Paso::Correr, 2}}, 2, false},
    {"2,1,2", {{Paso::Correr, 2}, {Paso::Correr, 1}, {Paso::Correr, 2}}, 2, false},
    {"4", {{Paso::Correr, 4}}, 4, true},
    {"1,4", {{Paso::Correr, 1}, {Paso::Correr, 4}}, 4, false},
    {"distribución, otra sesión, 2", {{Paso::Distribuir}, {Paso::OtraSesion}, {Paso::Correr, 2}}, 2, false},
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
        const QStringList log = programa.Correr(modo);
        EXPECT_TRUE(log.filter(QString::fromUtf8(kGuardada)).size() == 1) << log.join(u'\n').toStdString();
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
        const std::string todo = log.join(u'\n').toStdString();
        EXPECT_EQ(log.filter(QString::fromUtf8(kPasada)).size(), c.pasada ? 1 : 0) << todo;
        EXPECT_EQ(log.filter(QString::fromUtf8(kGuardada)).size(), c.pasada ? 0 : 1) << todo;
        const Cifras cifras = Leer(bd.con());
        EXPECT_EQ(Texto(cifras), Texto(referencia[c.modo]));
        // The scenario keeps the mode it was asked for; the pass in mode 1 changed no parameter.
        EXPECT_EQ(
            Consulta::Valor(bd.con(), "SELECT ModoTrafico FROM Parametros WHERE IdEscenario = :e", {{"e", kEscenario}})
                .toInt(),
            c.modo);
    }
}

} // namespace
} // namespace peln::prueba
