// Every cost of the scenario is either distributed or named: on a database the program made
// (the sample builder's rows, not the tests' seed), with input or hierarchy rows present,
// missing or empty; and "Calcular" refused before it runs, or stopped half-way, leaves
// everything as it was.

#include "BaseDatosPrueba.h"
#include "CorredorPrueba.h"
#include "CostoEscenario.h"
#include "RedEjemplo.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Numeros.h"
#include "data/schema/Esquema.h"
#include "distribution/FilasDistribucion.h"
#include "distribution/ServicioDistribucion.h"
#include "model/Datos.h"

#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;
using namespace peln::ejemplo;

// Each test gets its own database `bd`, filled by the sample builder and the loaded modules. The
// helpers run "Calcular" through a Corredor and read back what it wrote, so the checks cover the
// rows the program itself writes.
class CoberturaDistribucionTest : public ::testing::Test {
protected:
    // Builds the sample network first, then loads the modules for kProyecto and kEscenario on the
    // same connection, so every test starts from program-made rows rather than a seed.
    void SetUp() override
    {
        // No seed: the rows are those the program and the sample builder wrote.
        ConstruirRedEjemplo(bd.con());
        CargarModulos(bd.con(), kProyecto, kEscenario);
    }

    // Builds a fresh TDatos, Corredor and service for each call. `preparar` sees the service and
    // runner before "Calcular" starts. `pasos` is applied after the model's steps are registered,
    // so a test can register its own version of a step. `corridas` is copied out afterwards, even
    // when the calculation is refused or stopped.
    ResultadoDistribucion Distribuir(TipoDistribucion tipo,
        const std::function<void(ServicioDistribucion&, Corredor&)>& preparar = {},
        const std::function<void(Corrida&)>& pasos = {})
    {
        TDatos datos(bd.con());
        // The lambda holds `pasos` by reference; that is valid because the Corredor is local and
        // dies before this call returns.
        Corredor c(bd.con(), datos, nada, [&pasos](Corrida& x) {
            RegistrarPasosModelo(x);
            if (pasos)
                pasos(x);
        });
        ServicioDistribucion s(bd.con(), tipo);
        if (preparar)
            preparar(s, c);
        // Forwards each progress value to `alAvanzar` when a test has set it, passing the service
        // so the callback can request a stop mid-calculation.
        const ResultadoDistribucion r = s.Calcular(kProyecto, kEscenario, c, [&](int p) {
            if (alAvanzar)
                alAvanzar(s, p);
        });
        // Overwritten on every call, so it always reflects the latest calculation only; tests read
        // it right after Distribuir.
        corridas = c.corridas;
        return r;
    }

    // Binds `:p` and `:e` to the test project and scenario. NuloACero turns a null result into 0,
    // so a SUM over no rows reads as 0 instead of failing the comparison.
    double Valor(const QString& sql)
    {
        return NuloACero(
            Consulta::Valor(bd.con(), sql, {{QStringLiteral("p"), kProyecto}, {QStringLiteral("e"), kEscenario}}));
    }

    // The scenario's annual costs as its run wrote them, each line and account in whole units.
    double CostoEscenario() { return CostoAnualEscenario(bd.con(), kProyecto, kEscenario); }

    // ResumenDistr keys items by their label text, not their number. The label is therefore taken
    // from Resumen on an empty row; item is 1-based, so item 12 reads `d[11]`, and it must lie
    // within the summary's size.
    double Item(int tipo, int item)
    {
        const auto d = Resumen(FilaReparto{}, Demanda{}, TipoDistribucion::Incremental);
        return NuloACero(Consulta::Valor(bd.con(),
            QStringLiteral("SELECT Anualidad FROM ResumenDistr WHERE TipoDistribucion = :t AND Item = :i"),
            {{QStringLiteral("t"), tipo}, {QStringLiteral("i"), d[std::size_t(item - 1)].Item}}));
    }

    // Everything "Calcular" may write, and the scenario's own state.
    QStringList Estado()
    {
        // Snapshot of every table "Calcular" may write, plus the scenario state. The tables are
        // dumped in a fixed order, so two snapshots can be compared as whole lists.
        QStringList t;
        for (const char* tabla :
            {"ResultadosDistr", "ResumenDistr", "InfoCADistr", "InfoOPEXDistr", "InfoCXDistr", "PonderadoresDistr",
                "JerarquiaCostosInvDistr", "JerarquiaCostosAOMDistr", "InfoCA", "InfoOPEX", "Parametros"})
            t << Volcar(bd.con(), QString::fromLatin1(tabla), kProyecto, kEscenario);
        t << Consulta::Valor(bd.con(), QStringLiteral("SELECT Estado FROM Escenarios WHERE IdEscenario = 1"))
                 .toString();
        return t;
    }

    // A table's rows, to be put back after a case.
    struct Guardadas {
        // Name of the table the rows were read from and will be inserted back into.
        QString tabla;
        // Column names in schema order; each saved row lists its values in this order.
        QStringList columnas;
        // One vector of values per saved row, aligned with `columnas`.
        std::vector<std::vector<QVariant>> filas;
    };
    // The columns come from the schema rather than `SELECT *`, so Reponer inserts values in the
    // same order. `donde` is appended verbatim and must begin with a space. An empty `donde` saves
    // every row of the table.
    Guardadas Guardar(const QString& tabla, const QString& donde = QString(), const ParametrosSql& p = {})
    {
        Guardadas g{tabla, {}, {}};
        for (const Columna& c : Esquema::Buscar(tabla)->columnas)
            g.columnas << c.nombre;
        Consulta q(bd.con());
        q.Add(QStringLiteral("SELECT ") + g.columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla
            + donde);
        for (const auto& [n, v] : p)
            q.Bind(n, v);
        q.Open();
        while (q.Next()) {
            std::vector<QVariant> f;
            for (int i = 0; i < g.columnas.size(); ++i)
                f.push_back(q.Value(i));
            g.filas.push_back(f);
        }
        return g;
    }
    // Puts the saved rows back. It only restores the table if those rows were deleted first;
    // otherwise they would be inserted twice.
    void Reponer(const Guardadas& g) { Consulta::InsertarFilas(bd.con(), g.tabla, g.columnas, g.filas); }

    // Distributed plus left out is the scenario's cost; the allocation rounds each share to whole
    // units, at most half a unit for each of its four shares of a line.
    void Cuadra(const ResultadoDistribucion& r, int tipo)
    {
        // The tolerance is two units per hierarchy line: four shares each rounded to whole units,
        // at most half a unit apiece. One more unit is added as slack. For example, 30 lines allow
        // a gap of 61.
        const double filas = Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr"));
        const double costo = CostoEscenario();
        ASSERT_GT(costo, 0);
        // The service's own scenario cost must match the cost recomputed from the run's rows,
        // within rounding of the stored values.
        EXPECT_NEAR(r.costoEscenario, costo, 0.006);
        EXPECT_NEAR(Item(tipo, 12) + r.noAsignado, costo, 2 * filas + 1);
        // Item 12 as stored must equal the in-memory summary, so what was written is what was
        // computed.
        EXPECT_DOUBLE_EQ(Item(tipo, 12), r.calculo.resumen[11].Anualidad);
        const QString fin = ServicioDistribucion::TextoFinal(r);
        // The closing text must report exactly the number of warnings returned.
        EXPECT_TRUE(fin.endsWith(QStringLiteral("con %1 advertencia(s).").arg(r.avisos.size()))) << fin.toStdString();
    }

    // New for each test, so cases never share rows.
    BaseDatosPrueba bd;
    Nada nada;
    // Number of runs the last Distribuir performed; it stays 0 when "Calcular" refuses before
    // running.
    int corridas = 0;
    // Called with the service and each progress value; DetenidaSeDeshaceEntera uses it to stop at
    // a given point.
    std::function<void(ServicioDistribucion&, int)> alAvanzar;
};

TEST_F(CoberturaDistribucionTest, BaseDelProgramaDistribuyeLaRedDeEjemplo)
{
    // The program's rows: an input and a hierarchy row for every account and every line the sample costs.
    for (const QString& t : TablasEntradaDistribucion())
        EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0) << t.toStdString();

    // Both methods must cover the same costs on the same database.
    for (const TipoDistribucion tipo : {TipoDistribucion::Incremental, TipoDistribucion::Ponderada}) {
        SCOPED_TRACE(int(tipo));
        const ResultadoDistribucion r = Distribuir(tipo);
        ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
        // Each "Calcular" performs two runs of the model.
        EXPECT_EQ(corridas, 2);
        // Every line and account the run costed has its rows: nothing is missing from the tables.
        for (const QString& a : r.avisos)
            EXPECT_FALSE(a.contains(QStringLiteral("no está en"))) << a.toStdString();
        EXPECT_GT(Item(int(tipo), 1), 0);
        EXPECT_GT(Item(int(tipo), 10), 0);
        EXPECT_GT(Item(int(tipo), 11), 0);
        EXPECT_GT(Item(int(tipo), 12), 0);
        Cuadra(r, int(tipo));
        // Every amount left out is named with its service.
        for (const QString& a : r.avisos)
            EXPECT_TRUE(a.contains(QStringLiteral("servicio"))) << a.toStdString();
        // Warnings appear exactly when some amount is left out, and never without one.
        EXPECT_EQ(r.noAsignado > 0, !r.avisos.isEmpty());
    }
}

TEST_F(CoberturaDistribucionTest, FilasAlDiaConLoQueSeCostea)
{
    // A new database holds the fixed accounts' rows before any catalogue exists.
    {
        BaseDatosPrueba nueva;
        // A new database already holds eight fixed account rows, four of them flagged exclusive to
        // SA in the hierarchy.
        EXPECT_EQ(Consulta::Valor(nueva.con(), QStringLiteral("SELECT COUNT(*) FROM InfoOPEXDistr")).toInt(), 8);
        EXPECT_EQ(
            Consulta::Valor(nueva.con(),
                QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosAOMDistr WHERE ExclusivoServicioAdicional = :v"),
                {{QStringLiteral("v"), true}})
                .toInt(),
            4);
    }

    ASSERT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
    // Right after a full calculation there is nothing left to complete.
    EXPECT_EQ(CompletarFilasDistribucion(bd.con()), 0);
    // A line lost from the hierarchy, a flag the user changed and an account the catalogue gains.
    const double jerarquia = Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr"));
    Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM JerarquiaCostosInvDistr WHERE idSubcomponente = '50'"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("UPDATE JerarquiaCostosInvDistr SET ExclusivoServicioBasico = :f WHERE idSubcomponente = '11'"),
        {{QStringLiteral("f"), false}});
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Cuentas (Codigo, Descripcion, idClase, idComponente) VALUES ('ALQ''X', "
                       "'Alquileres', 'O', '05')"));
    // Three rows are added for the lost line and the new account, while the changed flag is left
    // as the user set it.
    EXPECT_EQ(CompletarFilasDistribucion(bd.con()), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr")), jerarquia);
    // The line comes back exclusive to SA, as interconnection lines are; the user's flag stays.
    EXPECT_EQ(Consulta::Valor(bd.con(),
                  QStringLiteral("SELECT ExclusivoServicioAdicional FROM "
                                 "JerarquiaCostosInvDistr WHERE idSubcomponente = '50'"))
                  .toBool(),
        true);
    EXPECT_EQ(Consulta::Valor(bd.con(),
                  QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosInvDistr WHERE "
                                 "idSubcomponente = '11' AND ExclusivoServicioBasico = :f"),
                  {{QStringLiteral("f"), false}})
                  .toInt(),
        1);
    EXPECT_EQ(Consulta::Valor(bd.con(),
                  QStringLiteral("SELECT idComponenteAsociado || '/' || ClaseCosto || '/' || "
                                 "DescripcionClase FROM InfoOPEXDistr WHERE Codigo = 'ALQ''X'"))
                  .toString(),
        QStringLiteral("05/O/Operación y mantenimiento"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM JerarquiaCostosAOMDistr WHERE Codigo = 'ALQ''X'")), 1);
    // A second pass adds nothing, so completing twice is harmless.
    EXPECT_EQ(CompletarFilasDistribucion(bd.con()), 0);
}

TEST_F(CoberturaDistribucionTest, FilasFaltantesSeNombranYSuCostoSeCuenta)
{
    ASSERT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
    // Reference amount left out with every row present; each case compares its own loss against
    // it.
    const ResultadoDistribucion base = Distribuir(TipoDistribucion::Incremental);
    ASSERT_TRUE(base.hecho);

    // The dearest line and account of the run.
    const auto linea = Consulta::Valor(bd.con(),
        QStringLiteral("SELECT idLineaInsumo FROM InfoCA WHERE IdProyecto = :p AND IdEscenario = :e AND "
                       "idSubcomponente NOT IN ('50', '51') ORDER BY PagoAnual DESC, idComponente, idSubcomponente, "
                       "idLineaInsumo"),
        {{QStringLiteral("p"), kProyecto}, {QStringLiteral("e"), kEscenario}})
                           .toString();
    const auto cuenta = Consulta::Valor(bd.con(),
        QStringLiteral("SELECT Codigo FROM InfoOPEX WHERE IdProyecto = :p AND IdEscenario = :e "
                       "ORDER BY ValorAnual DESC, Codigo"),
        {{QStringLiteral("p"), kProyecto}, {QStringLiteral("e"), kEscenario}})
                            .toString();
    ASSERT_FALSE(linea.isEmpty());
    ASSERT_FALSE(cuenta.isEmpty());
    // Sums every row with that line id outside 50 and 51, since the line may appear under several
    // components.
    const double montoLinea = Valor(QStringLiteral("SELECT SUM(PagoAnual) FROM InfoCA WHERE IdProyecto = :p AND "
                                                   "IdEscenario = :e AND idLineaInsumo = '")
        + linea + QStringLiteral("' AND idSubcomponente NOT IN ('50', '51')"));

    struct Caso {
        const char* tabla;
        bool esLinea;
    };
    const Caso casos[] = {{"InfoCADistr", true}, {"JerarquiaCostosInvDistr", true}, {"InfoOPEXDistr", false},
        {"JerarquiaCostosAOMDistr", false}};
    for (const Caso& c : casos) {
        const QString tabla = QString::fromLatin1(c.tabla);
        SCOPED_TRACE(c.tabla);
        const QString codigo = c.esLinea ? linea : cuenta;
        const QString columna = c.esLinea ? QStringLiteral("idLineaInsumo") : QStringLiteral("Codigo");
        const QString filtro = c.esLinea ? QStringLiteral(" AND idSubcomponente NOT IN ('50', '51')") : QString();
        // The removed rows are put back after the case.
        const QStringList guardadas = Volcar(bd.con(), tabla, kProyecto, kEscenario);
        const QString donde = QStringLiteral(" WHERE ") + columna + QStringLiteral(" = :k") + filtro;
        // Saves only the rows the case deletes, using the same filter as the DELETE below it.
        const Guardadas quitadas = Guardar(tabla, donde, {{QStringLiteral("k"), codigo}});
        ASSERT_GT(Consulta::Ejecutar(
                      bd.con(), QStringLiteral("DELETE FROM ") + tabla + donde, {{QStringLiteral("k"), codigo}}),
            0);

        const ResultadoDistribucion r = Distribuir(TipoDistribucion::Incremental);
        ASSERT_TRUE(r.hecho) << r.mensaje.toStdString();
        const QStringList nombrados = r.avisos.filter(QStringLiteral("no está en ") + tabla);
        ASSERT_FALSE(nombrados.isEmpty()) << r.avisos.join(u'\n').toStdString();
        for (const QString& a : nombrados) {
            EXPECT_TRUE(a.contains(codigo)) << a.toStdString();
            EXPECT_TRUE(a.contains(QStringLiteral("servicios básico y adicional"))) << a.toStdString();
        }
        // The cost left out is the missing rows' and the totals still add up.
        EXPECT_GT(r.noAsignado, base.noAsignado);
        if (c.esLinea) {
            // The missing line's whole cost must show up in the loss, within the per-row rounding
            // tolerance.
            EXPECT_NEAR(r.noAsignado - base.noAsignado, montoLinea, 2 * nombrados.size() + 1);
        }
        Cuadra(r, 1);

        Reponer(quitadas);
        // The restored table must dump exactly as before, so the next case starts from the same
        // rows.
        EXPECT_EQ(Volcar(bd.con(), tabla, kProyecto, kEscenario), guardadas);
    }
}

TEST_F(CoberturaDistribucionTest, RechazadaAntesDeCorrer)
{
    // A finished weighted calculation gives the weight rows their maxima. The "peso sobre el
    // máximo" case needs a nonzero MaximoPonderadorTrafico, since a zero maximum is never checked
    // against.
    ASSERT_TRUE(Distribuir(TipoDistribucion::Ponderada).hecho);
    const QStringList antes = Estado();

    struct Caso {
        const char* nombre;
        const char* vaciar; // a table emptied, or
        const char* sql; // a change, undone by
        const char* deshacer;
        TipoDistribucion tipo;
        const char* nombrado;
    };
    const Caso casos[] = {
        {"tabla de inversión vacía", "InfoCADistr", nullptr, nullptr, TipoDistribucion::Incremental, "InfoCADistr"},
        {"jerarquía de inversión vacía", "JerarquiaCostosInvDistr", nullptr, nullptr, TipoDistribucion::Incremental,
            "JerarquiaCostosInvDistr"},
        {"tabla de operación vacía", "InfoOPEXDistr", nullptr, nullptr, TipoDistribucion::Ponderada, "InfoOPEXDistr"},
        {"jerarquía de operación vacía", "JerarquiaCostosAOMDistr", nullptr, nullptr, TipoDistribucion::Ponderada,
            "JerarquiaCostosAOMDistr"},
        {"sin Parametros", nullptr, "UPDATE Parametros SET IdEscenario = 99 WHERE IdProyecto = 1 AND IdEscenario = 1",
            "UPDATE Parametros SET IdEscenario = 1 WHERE IdProyecto = 1 AND IdEscenario = 99",
            TipoDistribucion::Incremental, "Parametros"},
        {"peso negativo", nullptr,
            "UPDATE PonderadoresDistr SET PonderadorServicioAdicional = -1 WHERE idComponente = '03'",
            "UPDATE PonderadoresDistr SET PonderadorServicioAdicional = 1 WHERE idComponente = '03'",
            TipoDistribucion::Ponderada, "componente 03"},
        {"peso sobre el máximo", nullptr,
            "UPDATE PonderadoresDistr SET PonderadorServicioAdicional = MaximoPonderadorTrafico * 1.01 "
            "WHERE idComponente = '02'",
            "UPDATE PonderadoresDistr SET PonderadorServicioAdicional = 1.5 WHERE idComponente = '02'",
            TipoDistribucion::Ponderada, "componente 02"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QStringList guardado = Estado();
        Guardadas vaciadas;
        if (c.vaciar) {
            vaciadas = Guardar(QString::fromLatin1(c.vaciar));
            Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(c.vaciar));
        } else {
            // Each change must touch exactly one row, or its undo would not restore the state.
            ASSERT_EQ(Consulta::Ejecutar(bd.con(), QString::fromUtf8(c.sql)), 1);
        }
        const QStringList cambiado = Estado();
        const ResultadoDistribucion r = Distribuir(c.tipo);
        EXPECT_FALSE(r.hecho);
        EXPECT_FALSE(r.detenido);
        EXPECT_TRUE(r.mensaje.contains(QString::fromUtf8(c.nombrado))) << r.mensaje.toStdString();
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("No se realizó la distribución"))) << r.mensaje.toStdString();
        // Refused before the runs: nothing ran, nothing changed.
        EXPECT_EQ(corridas, 0);
        // Compared with `cambiado`, not `guardado`, because the case's own change is still in
        // place at this point.
        EXPECT_EQ(Estado(), cambiado);
        if (c.vaciar)
            Reponer(vaciadas);
        else
            Consulta::Ejecutar(bd.con(), QString::fromUtf8(c.deshacer));
        // The undo restores the saved state only if the values it writes back were the originals,
        // which this check confirms.
        EXPECT_EQ(Estado(), guardado);
    }
    EXPECT_EQ(Estado(), antes);
}

TEST_F(CoberturaDistribucionTest, DetenidaSeDeshaceEntera)
{
    ASSERT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
    const QStringList antes = Estado();

    // Between the two runs, from the progress the window shows.
    alAvanzar = [](ServicioDistribucion& s, int p) {
        // A value of 40 is reached between the two runs, so exactly one run completes.
        if (p == 40)
            s.SolicitarDetencion();
    };
    ResultadoDistribucion r = Distribuir(TipoDistribucion::Incremental);
    EXPECT_FALSE(r.hecho);
    EXPECT_TRUE(r.detenido);
    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("detenida por el usuario"))) << r.mensaje.toStdString();
    EXPECT_EQ(corridas, 1);
    // Even the completed first run leaves no trace: the whole calculation is rolled back.
    EXPECT_EQ(Estado(), antes);
    alAvanzar = nullptr;

    // In the middle of the second run: the run stops before its next step.
    ServicioDistribucion* servicio = nullptr;
    // Points into the runner, which lives only during Distribuir; the step below dereferences it
    // only inside "Calcular".
    int* cuenta = nullptr;
    r = Distribuir(
        TipoDistribucion::Ponderada,
        [&](ServicioDistribucion& s, Corredor& c) {
            servicio = &s;
            cuenta = &c.corridas;
        },
        [&](Corrida& x) {
            // Replaces the step so the stop is requested during the second run. The step still
            // loads its data, and the run stops before its next step.
            x.Registrar(QStringLiteral("CargarInfoTX"), [&](TDatos& d, ArgumentosPaso& a) {
                if (*cuenta == 2)
                    servicio->SolicitarDetencion();
                d.CargarInfoTX(a.clave, a.ContadorAnillos);
            });
        });
    EXPECT_FALSE(r.hecho);
    EXPECT_TRUE(r.detenido);
    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("detenida por el usuario"))) << r.mensaje.toStdString();
    EXPECT_EQ(corridas, 2);
    // Both runs' writes are undone, and every table matches the snapshot.
    EXPECT_EQ(Estado(), antes);

    // A later "Calcular" runs whole again.
    EXPECT_TRUE(Distribuir(TipoDistribucion::Incremental).hecho);
}

} // namespace
} // namespace peln::prueba
