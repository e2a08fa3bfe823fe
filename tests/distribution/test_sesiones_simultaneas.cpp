// A run, a distribution and an export of the sample network while a colleague's session commits at a
// pause point inside them: the figures equal one of the two one-after-the-other orders, never a mix of
// both, or the second is refused with a message that names who holds the work, within the wait.

#include "BaseDatosPrueba.h"
#include "CorredorPrueba.h"
#include "RedEjemplo.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "libro/ArchivoLibro.h"
#include "libro/ExportarConsulta.h"
#include "model/Datos.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;
using namespace peln::ejemplo;

// A colleague's program on the same database. On SQLite a write waits only briefly for this test's
// writer, which cannot end while the colleague waits inside it.
struct Colega {
    Conexion con;
    explicit Colega(const QString& cadena)
    {
        con.Abrir(cadena);
        if (!EnPostgres())
            Consulta::Ejecutar(con, QStringLiteral("PRAGMA busy_timeout = 300"));
    }

    // Saves a value of the locality's taxes as the taxes window does; the refusal's text, or nothing.
    std::optional<QString> GuardarImpuesto(const QString& columna, double valor)
    {
        try {
            DataSet ds(con, QStringLiteral("Impuestos"));
            ds.SetSQL(QStringLiteral("SELECT * FROM Impuestos ORDER BY CodCiudad"));
            ds.Open();
            EXPECT_TRUE(ds.Locate(QStringLiteral("CodCiudad"), kLocalidad));
            ds.Edit();
            ds.FieldByName(columna).SetValue(valor);
            ds.Post();
            return std::nullopt;
        } catch (const ErrorUsuario& e) {
            return e.texto();
        }
    }

    // Multiplies every price of the price list, in one transaction; the refusal's text, or nothing.
    std::optional<QString> MultiplicarPrecios(double factor)
    {
        try {
            Transaccion tx(con);
            Consulta::Ejecutar(
                con, QStringLiteral("UPDATE ListaPrecDet SET Precio = Precio * :f"), {{QStringLiteral("f"), factor}});
            tx.Commit();
            return std::nullopt;
        } catch (const ErrorUsuario& e) {
            return e.texto();
        }
    }
};

const ParametrosSql kClave = {{QStringLiteral("p"), kProyecto}, {QStringLiteral("e"), kEscenario}};

void MarcarNoCalculado(Conexion& con)
{
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Escenarios SET Estado = :no WHERE IdProyecto = :p AND IdEscenario = :e"),
        {kClave[0], kClave[1], {QStringLiteral("no"), false}});
}

// The capital and operating costs of the scenario's last run.
QStringList CostosCorrida(Conexion& con)
{
    return Volcar(con, QStringLiteral("InfoCA"), kProyecto, kEscenario)
        + Volcar(con, QStringLiteral("InfoOPEX"), kProyecto, kEscenario);
}

TEST(SesionesSimultaneas, UnImpuestoGuardadoEntreDosPasosDeLaCorridaNoSeMezcla)
{
    BaseDatosPrueba bd;
    ConstruirRedEjemplo(bd.con());
    CargarModulos(bd.con(), kProyecto, kEscenario);
    Colega colega(bd.cadena());
    auto correr = [&](ObservadorCorrida* observador) {
        MarcarNoCalculado(bd.con());
        EXPECT_TRUE(Calcular(bd.con(), kProyecto, kEscenario, observador).calculado);
        return std::make_pair(Volcar(bd.con(), QStringLiteral("InfoCA"), kProyecto, kEscenario),
            Volcar(bd.con(), QStringLiteral("InfoOPEX"), kProyecto, kEscenario));
    };
    // The two orders, one after the other: the run before the colleague's save, and after it.
    const auto antes = correr(nullptr);
    ASSERT_FALSE(colega.GuardarImpuesto(QStringLiteral("TarifaGravamenesIngreso"), 3.5));
    const auto despues = correr(nullptr);
    // The tax reaches both the capital and the operating costs.
    ASSERT_TRUE(antes.first != despues.first);
    ASSERT_TRUE(antes.second != despues.second);
    ASSERT_FALSE(colega.GuardarImpuesto(QStringLiteral("TarifaGravamenesIngreso"), 1.2));

    // The colleague saves while the run is between its capital and its operating step.
    ObservadorConPausa pausa;
    pausa.linea = QStringLiteral("Iniciando Calculos Opex:");
    std::optional<QString> rechazo;
    pausa.pausa = [&] { rechazo = colega.GuardarImpuesto(QStringLiteral("TarifaGravamenesIngreso"), 3.5); };
    const auto juntos = correr(&pausa);
    EXPECT_FALSE(pausa.pausa) << "the pause point was not reached";
    EXPECT_TRUE(juntos == antes || juntos == despues) << "capital and operating costs of two different taxes";
    if (rechazo) {
        // SQLite: the run holds the only writer's place until it commits.
        EXPECT_FALSE(EnPostgres()) << rechazo->toStdString();
        EXPECT_TRUE(rechazo->contains(QStringLiteral("otra sesión"))) << rechazo->toStdString();
        EXPECT_TRUE(juntos == antes);
    }
    // The save, when it went through, is kept.
    EXPECT_DOUBLE_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT TarifaGravamenesIngreso FROM Impuestos")).toDouble(),
        rechazo ? 1.2 : 3.5);
}

class DistribucionConCompania : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConstruirRedEjemplo(bd.con());
        CargarModulos(bd.con(), kProyecto, kEscenario);
        ASSERT_TRUE(Calcular(bd.con(), kProyecto, kEscenario).calculado);
        SembrarDistribucion(bd.con(), kProyecto, kEscenario);
    }

    // A distribution of this session, by "ana"; `alCorrer` is called before each of its runs.
    ResultadoDistribucion Distribuir(const std::function<void(int)>& alCorrer = {})
    {
        TDatos datos(bd.con());
        Corredor c(bd.con(), datos, nada, [](Corrida& corrida) { RegistrarPasosModelo(corrida); });
        c.corrida().FijarUsuario(QStringLiteral("ana"));
        c.alCorrer = alCorrer;
        ServicioDistribucion s(bd.con(), TipoDistribucion::Incremental);
        s.FijarUsuario(QStringLiteral("ana"));
        return s.Calcular(kProyecto, kEscenario, c);
    }

    // What a distribution writes: its inputs, results and summaries, and the scenario's costs.
    QStringList Estado()
    {
        QStringList t;
        for (const char* tabla :
            {"InfoCADistr", "InfoOPEXDistr", "InfoCXDistr", "ResultadosDistr", "ResumenDistr", "ResumenDistrRedAb"})
            t << Volcar(bd.con(), QString::fromLatin1(tabla), kProyecto, kEscenario);
        return t + CostosCorrida(bd.con());
    }

    BaseDatosPrueba bd;
    Nada nada;
};

TEST_F(DistribucionConCompania, UnPrecioCambiadoEntreLasDosCorridasNoSeMezcla)
{
    Colega colega(bd.cadena());
    // The two orders: the distribution before the colleague doubles the prices, and after.
    ASSERT_TRUE(Distribuir().hecho);
    const QStringList antes = Estado();
    ASSERT_FALSE(colega.MultiplicarPrecios(2));
    ASSERT_TRUE(Distribuir().hecho);
    const QStringList despues = Estado();
    ASSERT_TRUE(antes != despues);
    ASSERT_FALSE(colega.MultiplicarPrecios(0.5));
    ASSERT_TRUE(Distribuir().hecho);
    ASSERT_TRUE(Estado() == antes);

    // The colleague doubles the prices between the distribution's two runs.
    std::optional<QString> rechazo;
    bool pausado = false;
    const ResultadoDistribucion r = Distribuir([&](int corrida) {
        if (corrida != 2)
            return;
        pausado = true;
        rechazo = colega.MultiplicarPrecios(2);
    });
    ASSERT_TRUE(pausado);
    if (r.hecho) {
        EXPECT_TRUE(Estado() == antes || Estado() == despues) << "the increment counts a price change";
    } else {
        // Refused as another session's change: nothing of it is written.
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("otra sesión la cambió"))) << r.mensaje.toStdString();
        EXPECT_TRUE(Estado() == antes);
    }
    if (rechazo) {
        EXPECT_FALSE(EnPostgres()) << rechazo->toStdString();
        EXPECT_TRUE(r.hecho);
    }
}

// Another "Calcular" of the distribution, or a run of its scenario, while the distribution is open.
TEST_F(DistribucionConCompania, UnaSegundaDistribucionOCorridaSeRechazaNombrandoAlTitular)
{
    ASSERT_TRUE(Distribuir().hecho);
    const QStringList solo = Estado();
    struct Caso {
        const char* nombre;
        std::function<QString(Conexion&)> segunda; // what the colleague does; the message it got
    };
    const Caso casos[] = {
        {"otra distribución",
            [](Conexion& con) {
                TDatos datos(con);
                Nada nada;
                Corredor c(con, datos, nada, [](Corrida& corrida) { RegistrarPasosModelo(corrida); });
                c.corrida().FijarUsuario(QStringLiteral("luis"));
                ServicioDistribucion s(con, TipoDistribucion::Ponderada);
                s.FijarUsuario(QStringLiteral("luis"));
                const ResultadoDistribucion r = s.Calcular(kProyecto, kEscenario, c);
                EXPECT_FALSE(r.hecho);
                EXPECT_EQ(c.corridas, 0);
                return r.mensaje;
            }},
        {"un cálculo del escenario",
            [](Conexion& con) {
                const Calculo c = Calcular(con, kProyecto, kEscenario);
                EXPECT_FALSE(c.calculado);
                return c.mensajes.join(u'\n');
            }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A scenario not computed: the run does not stop at "ya Fue Calculado".
        MarcarNoCalculado(bd.con());
        Colega colega(bd.cadena());
        if (!EnPostgres())
            Consulta::Ejecutar(colega.con, QStringLiteral("PRAGMA busy_timeout = 5000"));
        QString mensaje;
        qint64 espera = -1;
        const ResultadoDistribucion r = Distribuir([&](int corrida) {
            if (corrida != 1)
                return;
            QElapsedTimer reloj;
            reloj.start();
            mensaje = caso.segunda(colega.con);
            espera = reloj.elapsed();
        });
        ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
        // Refused after the wait, never later.
        EXPECT_GE(espera, 4000);
        EXPECT_LT(espera, 15000);
        EXPECT_TRUE(mensaje.contains(QStringLiteral("ocupad"))) << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(QStringLiteral("no se cambió nada"))) << mensaje.toStdString();
        // The holder by its program user where the engine tells who holds a lock.
        if (EnPostgres())
            EXPECT_TRUE(mensaje.contains(QStringLiteral(" de ana)"))) << mensaje.toStdString();
        else
            EXPECT_TRUE(mensaje.contains(QStringLiteral("otra sesión"))) << mensaje.toStdString();
        EXPECT_FALSE(mensaje.contains(QStringLiteral("usuario de la base de datos"))) << mensaje.toStdString();
        EXPECT_TRUE(Estado() == solo);
    }
}

// An export of the summary while a colleague's distribution commits, between the read of its first
// line (whose the rows are) and the read of its rows.
TEST_F(DistribucionConCompania, UnaExportacionMientrasOtraDistribucionTerminaNoSeMezcla)
{
    ASSERT_TRUE(Distribuir().hecho);
    const QString sql = QStringLiteral("SELECT Item, Anualidad FROM ResumenDistr WHERE TipoDistribucion = 1");
    auto filas = [&] { return Volcar(bd.con(), QStringLiteral("ResumenDistr"), kProyecto, kEscenario); };
    const QStringList deAna = filas();

    Colega colega(bd.cadena());
    auto distribuyeLuis = [&] {
        // Other prices give other figures.
        ASSERT_FALSE(colega.MultiplicarPrecios(2));
        TDatos datos(colega.con);
        Nada nada;
        Corredor c(colega.con, datos, nada, [](Corrida& corrida) { RegistrarPasosModelo(corrida); });
        ServicioDistribucion s(colega.con, TipoDistribucion::Incremental);
        s.FijarUsuario(QStringLiteral("luis"));
        ASSERT_TRUE(s.Calcular(kProyecto, kEscenario, c).hecho);
    };
    bool pausado = false;
    const QString archivo = ExportarConsulta(bd.con(), sql, {}, QStringLiteral("ResumenDistr"),
        bd.carpeta() + QStringLiteral("/ResumenDistr.xlsx"), QDateTime::currentDateTime(),
        [&](Conexion& con, ParametrosConsulta&) {
            const QString titulo = ServicioDistribucion::TextoAutoria(
                ServicioDistribucion::LeerCuadre(con, TipoDistribucion::Incremental));
            pausado = true;
            distribuyeLuis();
            return titulo;
        });
    ASSERT_TRUE(pausado);
    const QStringList deLuis = filas();
    ASSERT_TRUE(deLuis != deAna);

    const Hoja hoja = LeerXlsx(archivo).hojas.at(0);
    const QString titulo = hoja.celda(0, 0).texto;
    ASSERT_TRUE(titulo.startsWith(QStringLiteral("Distribución del escenario 1 \"")) && titulo.contains(" (modo 2"))
        << titulo.toStdString();
    // The rows as the stored summary of the one the first line names.
    int cabecera = 0;
    while (cabecera < hoja.filasUsadas()
        && hoja.celda(cabecera, 0).texto.compare(QStringLiteral("Item"), Qt::CaseInsensitive) != 0)
        ++cabecera;
    QStringList leidas;
    for (int f = cabecera + 1; f < hoja.filasUsadas(); ++f)
        leidas << hoja.celda(f, 0).texto + QStringLiteral(" | ") + QString::number(hoja.celda(f, 1).numero, 'f', 4);
    auto itemYAnualidad = [](const QStringList& volcado) {
        QStringList r;
        for (const QString& l : volcado.mid(1))
            r << l.section(QStringLiteral(" | "), 1, 2);
        r.sort();
        return r;
    };
    leidas.sort();
    if (titulo.contains(QStringLiteral("calculada por ana")))
        EXPECT_EQ(leidas, itemYAnualidad(deAna));
    else
        EXPECT_EQ(leidas, itemYAnualidad(deLuis)) << titulo.toStdString();
}

} // namespace
} // namespace peln::prueba
