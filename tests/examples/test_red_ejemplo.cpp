// The sample network end to end: its imported data, the module load, a full run of both
// scenarios, every result table and cost-line subcomponent, the expected rows, and reruns.

#include "BaseDatosPrueba.h"
#include "RedEjemplo.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

int Contar(Conexion& con, const QString& sql, const ParametrosSql& p = {})
{
    return Consulta::Valor(con, sql, p).toInt();
}

// Answers No and shows nothing.
struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// The first differing line of each table, or an empty text when both runs wrote the same rows.
std::string Diferencias(const std::map<QString, QStringList>& a, const std::map<QString, QStringList>& b)
{
    QStringList r;
    for (const auto& [tabla, filas] : a) {
        const QStringList otras = b.count(tabla) ? b.at(tabla) : QStringList();
        for (int i = 0; i < std::max(filas.size(), otras.size()); ++i) {
            const QString x = i < filas.size() ? filas[i] : QStringLiteral("(no hay fila)");
            const QString y = i < otras.size() ? otras[i] : QStringLiteral("(no hay fila)");
            if (x != y) {
                r << QStringLiteral("%1, línea %2:\n  antes:   %3\n  después: %4").arg(tabla).arg(i + 1).arg(x, y);
                break;
            }
        }
    }
    return r.join(u'\n').toStdString();
}

class RedEjemplo : public ::testing::Test {
protected:
    void SetUp() override { ConstruirRedEjemplo(bd.con()); }

    bool Registrado(const QString& metodo)
    {
        Nada nada;
        TDatos d(bd.con());
        Corrida c(bd.con(), d, nada);
        RegistrarPasosModelo(c);
        return c.Registrado(metodo);
    }

    void CargarYCalcular()
    {
        CargarModulos(bd.con(), kProyecto, kEscenario);
        CargarModulos(bd.con(), kProyecto, kEscenarioPlano);
        PasarACoordenadasPlanas(bd.con(), kProyecto, kEscenarioPlano);
        for (int e : {kEscenario, kEscenarioPlano}) {
            const Calculo c = Calcular(bd.con(), kProyecto, e);
            ASSERT_TRUE(c.calculado) << c.mensajes.join(u'\n').toStdString();
            EXPECT_TRUE(c.mensajes.isEmpty()) << c.mensajes.join(u'\n').toStdString();
            // Every reference datum the run looks up is in the sample: no warning.
            EXPECT_FALSE(c.log.join(u'\n').contains(QStringLiteral("Advertencia")))
                << c.log.filter(QStringLiteral("Advertencia")).join(u'\n').toStdString();
            volcados[e] = VolcarTodo(e);
        }
    }

    std::map<QString, QStringList> VolcarTodo(int escenario)
    {
        std::map<QString, QStringList> r;
        for (const TablaCorrida& t : TablasCorrida())
            r[QString::fromUtf8(t.tabla)] = Volcar(bd.con(), QString::fromUtf8(t.tabla), kProyecto, escenario);
        return r;
    }

    void Habilitar(int escenario)
    {
        Consulta::Ejecutar(bd.con(),
            "UPDATE Escenarios SET Estado = :s, Progreso = 0 WHERE IdProyecto = :p AND "
            "IdEscenario = :e",
            {{"s", false}, {"p", kProyecto}, {"e", escenario}});
    }

    BaseDatosPrueba bd;
    std::map<int, std::map<QString, QStringList>> volcados;
};

TEST_F(RedEjemplo, TieneLosDatosImportadosQueLeenLasCargas)
{
    Conexion& con = bd.con();
    for (const char* t : {"BuclesPrim", "BuclesDir", "BuclesSec", "PEH4", "PEH5", "CXH1", "TXH1", "TRH1", "TRH2", "GH1",
             "GH2", "GH3", "InH1", "InH2", "AOMIX"}) {
        SCOPED_TRACE(t);
        EXPECT_GT(Contar(con, QString("SELECT COUNT(*) FROM %1 WHERE IdVersion = 1 AND Loaded = 0").arg(t)), 0);
        EXPECT_EQ(Contar(con, QString("SELECT COUNT(*) FROM %1 WHERE Loaded IS NULL OR Loaded <> 0").arg(t)), 0);
    }
    for (const char* clase : {"TS", "TLS", "LS", "RSU"})
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM CXH1 WHERE ClaseCentral = :c", {{"c", clase}}), 0) << clase;
    for (const char* tipo : {"T", "H", "D", "I"})
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM TRH2 WHERE TipoRuta = :t", {{"t", tipo}}), 0) << tipo;
    for (const char* red : {"D", "S"})
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM BuclesSec WHERE TipoElemento = 'C'"), 0) << red;
    // Interconnection history with two counterpart operators, in both directions.
    EXPECT_EQ(Contar(con,
                  "SELECT COUNT(DISTINCT CASE WHEN IdOperadorOrigen = 1 THEN IdOperadorDestino ELSE IdOperadorOrigen "
                  "END) FROM TRH1 WHERE IdOperadorOrigen <> IdOperadorDestino"),
        2);
    EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM TRH1 WHERE IdOperadorOrigen <> 1"), 0);
    for (const char* servicio : {"TPBCL", "IX", "ISP"})
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM TRH1 WHERE Servicio = :s", {{"s", servicio}}), 0) << servicio;
    for (int moneda : {1, 2})
        EXPECT_GT(
            Contar(con, "SELECT COUNT(*) FROM ListaPrecDet WHERE idVersion = 1 AND idMoneda = :m", {{"m", moneda}}), 0);
    // Every priced item is an item, and every item of the catalogues has a price.
    EXPECT_EQ(Contar(con,
                  "SELECT COUNT(*) FROM Items i WHERE NOT EXISTS (SELECT 1 FROM ListaPrecDet p WHERE p.idItem = "
                  "i.idItem)"),
        0);
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM ParametrosOrg"), 1);
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM AlgoritmosOrg"), 13);
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Escenarios WHERE IdProyecto = 1 AND IdVersion = 1"), 2);
    for (const char* t : {"CapacidadElemento", "EspecSDH", "EspecPDH", "Items", "LineasInsumos", "Cuentas"})
        EXPECT_GT(Contar(con, QString("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
}

TEST_F(RedEjemplo, LaCargaLlenaLasTablasDeTrabajoDelEscenario)
{
    CargarModulos(bd.con(), kProyecto, kEscenario);
    Conexion& con = bd.con();
    for (const char* t : {"Parametros", "Algoritmos", "Centrales", "RelacCentrales", "Trafico", "Enrutamiento",
             "TipifRed", "TipifCer", "CostoInalam", "Facturacion", "Sig", "SistemasGestion", "BandasInalam"})
        EXPECT_GT(Contar(con, QString("SELECT COUNT(*) FROM %1 WHERE IdProyecto = 1 AND IdEscenario = 1").arg(t)), 0)
            << t;
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Bucles"),
        Contar(con,
            "SELECT (SELECT COUNT(*) FROM BuclesPrim) + (SELECT COUNT(*) FROM BuclesDir) + "
            "(SELECT COUNT(*) FROM BuclesSec)"));
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Bucles WHERE Distancia IS NULL OR Distancia = 0"), 0);
    // The two wireless offers are averaged: (1,450,000 + 1,550,000) / 2.
    EXPECT_DOUBLE_EQ(Consulta::Valor(con, "SELECT CostoLineaInalambrica FROM CostoInalam").toDouble(), 1500000.0);
    // IX and ISP traffic is allotted over the basic routes.
    EXPECT_GT(Consulta::Valor(con, "SELECT SUM(CantTraficoIX) FROM Trafico").toDouble(), 0.0);
    EXPECT_GT(Consulta::Valor(con, "SELECT SUM(CantTraficoISP) FROM Trafico").toDouble(), 0.0);
    // A second scenario of the same version shares the loops: none are added.
    const int bucles = Contar(con, "SELECT COUNT(*) FROM Bucles");
    CargarModulos(con, kProyecto, kEscenarioPlano);
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Bucles"), bucles);
    PasarACoordenadasPlanas(con, kProyecto, kEscenarioPlano);
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Centrales WHERE IdEscenario = 2 AND Unidades = 'BCPM'"),
        Contar(con, "SELECT COUNT(*) FROM Centrales WHERE IdEscenario = 2"));
    EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM Centrales WHERE IdEscenario = 1 AND Unidades = 'GRAD'"), 12);
}

TEST_F(RedEjemplo, LaCorridaEscribeTodasLasTablasYSubcomponentes)
{
    CargarYCalcular();
    for (int e : {kEscenario, kEscenarioPlano}) {
        for (const TablaCorrida& t : TablasCorrida()) {
            const QString tabla = QString::fromUtf8(t.tabla);
            EXPECT_TRUE(Registrado(QString::fromUtf8(t.metodo)))
                << t.tabla << ": su paso " << t.metodo << " no está en la corrida";
            EXPECT_GT(volcados[e][tabla].size(), 1) << "sin filas: " << t.tabla << ", escenario " << e;
        }
        for (const Subcomponente& s : SubcomponentesCorrida()) {
            EXPECT_TRUE(Registrado(QString::fromUtf8(s.metodo)))
                << s.tabla << " " << s.componente << "/" << s.subcomponente << ": su paso " << s.metodo
                << " no está en la corrida";
            EXPECT_GT(Contar(bd.con(),
                          QString("SELECT COUNT(*) FROM %1 WHERE IdProyecto = :p AND IdEscenario = :e AND "
                                  "idComponente = :c AND idSubcomponente = :s")
                              .arg(s.tabla),
                          {{"p", kProyecto}, {"e", e}, {"c", s.componente}, {"s", s.subcomponente}}),
                0)
                << s.tabla << " " << s.componente << "/" << s.subcomponente << ", escenario " << e;
        }
    }
}

// The sample's database is made by the program's schema, which seeds the subcomponents and account
// classes (the sample brings no subcomponent of its own): every cost line reaches InfoCA.
TEST_F(RedEjemplo, InfoCAReuneTodasLasLineasDeCosto)
{
    CargarYCalcular();
    for (int e : {kEscenario, kEscenarioPlano}) {
        const ParametrosSql p = {{"e", e}};
        const auto suma = [&](const char* sql) { return Consulta::Valor(bd.con(), sql, p).toDouble(); };
        const double lineas = suma("SELECT SUM(CostoTotal) FROM InfoINSUMOS WHERE idEscenario = :e");
        EXPECT_GT(lineas, 0.0);
        EXPECT_NEAR(suma("SELECT SUM(CostoTotal) FROM InfoCA WHERE IdEscenario = :e"), lineas, 0.5) << e;
    }
}

QString ArchivoEsperado(int escenario, const QString& tabla)
{
    return QStringLiteral(PELN_ESPERADO "/escenario%1/%2.txt").arg(escenario).arg(tabla);
}

QStringList LeerEsperado(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("(falta el archivo %1)").arg(ruta)};
    QStringList r;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        r << in.readLine();
    return r;
}

TEST_F(RedEjemplo, LosResultadosSonLosEsperados)
{
    CargarYCalcular();
    // PELN_REGENERAR_ESPERADO=1 writes the files from this run, for review as a diff.
    const bool regenerar = qEnvironmentVariableIntValue("PELN_REGENERAR_ESPERADO") == 1;
    for (const auto& [e, tablas] : volcados)
        for (const auto& [tabla, filas] : tablas) {
            const QString ruta = ArchivoEsperado(e, tabla);
            if (regenerar) {
                QDir().mkpath(QFileInfo(ruta).path());
                QFile f(ruta);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
                QTextStream out(&f);
                out.setEncoding(QStringConverter::Utf8);
                for (const QString& l : filas)
                    out << l << '\n';
                continue;
            }
            const QStringList esperado = LeerEsperado(ruta);
            // Compared whole: a missing or extra row fails as surely as a changed figure.
            EXPECT_EQ(filas.size(), esperado.size()) << tabla.toStdString() << ", escenario " << e;
            for (int i = 0; i < std::max(filas.size(), esperado.size()); ++i) {
                const QString a = i < filas.size() ? filas[i] : QStringLiteral("(no hay fila)");
                const QString b = i < esperado.size() ? esperado[i] : QStringLiteral("(no hay fila)");
                if (a != b) {
                    ADD_FAILURE() << tabla.toStdString() << ", escenario " << e << ", línea " << i + 1
                                  << "\n  obtenida: " << a.toStdString() << "\n  esperada: " << b.toStdString();
                    break;
                }
            }
        }
}

TEST_F(RedEjemplo, CalcularDeNuevoDaLasMismasCifras)
{
    CargarYCalcular();
    const auto primera = volcados;
    // "Habilitar" and a run in a new model data module.
    Habilitar(kEscenario);
    ASSERT_TRUE(Calcular(bd.con(), kProyecto, kEscenario).calculado);
    EXPECT_EQ(Diferencias(primera.at(kEscenario), VolcarTodo(kEscenario)), "");
    // A computed scenario is refused until it is enabled again; its figures stay.
    const Calculo rechazado = Calcular(bd.con(), kProyecto, kEscenario);
    EXPECT_FALSE(rechazado.calculado);
    EXPECT_EQ(Diferencias(primera.at(kEscenario), VolcarTodo(kEscenario)), "");
    // Two runs in the same model data module, which keeps the interconnection state between them.
    Habilitar(kEscenario);
    {
        Nada nada;
        TDatos d(bd.con());
        Corrida c(bd.con(), d, nada);
        RegistrarPasosModelo(c);
        ASSERT_EQ(c.RunOneEscenario(kProyecto, kEscenario), ResultadoCorrida::Calculado);
        Habilitar(kEscenario);
        ASSERT_EQ(c.RunOneEscenario(kProyecto, kEscenario), ResultadoCorrida::Calculado);
    }
    EXPECT_EQ(Diferencias(primera.at(kEscenario), VolcarTodo(kEscenario)), "");
}

// A scenario run in another traffic mode, with no mode-1 values to reuse, reads the interconnection amounts
// of this run's accounts: the first run must not write 0 into the four IX accounts and a rerun other figures.
TEST_F(RedEjemplo, CalcularDeNuevoConOtroModoDeTraficoDaLasMismasCifras)
{
    Consulta::Ejecutar(bd.con(), "UPDATE ParametrosOrg SET ModoTrafico = 4");
    CargarYCalcular();
    const auto primera = volcados;
    Habilitar(kEscenario);
    ASSERT_TRUE(Calcular(bd.con(), kProyecto, kEscenario).calculado);
    EXPECT_EQ(Diferencias(primera.at(kEscenario), VolcarTodo(kEscenario)), "");
}

// The sample with PDH transmission: the routes are equipped and costed end to end (their lines carry
// no ring), without warnings, and there is no synchronisation.
TEST_F(RedEjemplo, ConTransmisionPDHCosteaLasRutas)
{
    Consulta::Ejecutar(bd.con(), "UPDATE ParametrosOrg SET TipoTecnologiaTX = 'PDH'");
    CargarYCalcular();
    Conexion& con = bd.con();
    for (int e : {kEscenario, kEscenarioPlano}) {
        SCOPED_TRACE(e);
        const ParametrosSql p = {{"e", e}};
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM InfoRUTA WHERE IdEscenario = :e AND idItem IS NOT NULL", p), 0);
        EXPECT_GT(Contar(con,
                      "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = :e AND idComponente = '03' "
                      "AND idSubcomponente = '21' AND COALESCE(idAnillo, 0) = 0 AND CostoTotal > 0",
                      p),
            0);
        EXPECT_GT(Contar(con,
                      "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = :e AND idComponente = '03' "
                      "AND idSubcomponente IN ('22', '23') AND COALESCE(idAnillo, 0) = 0 AND CostoTotal > 0",
                      p),
            0);
        EXPECT_EQ(Contar(con, "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = :e AND idOrigen = 'TXSIN'", p), 0);
        // The PDH equipment reaches the management step as a transmission group.
        EXPECT_GT(Contar(con, "SELECT COUNT(*) FROM InfoGestionCXTX WHERE IdEscenario = :e AND IdEquipo = 'TX'", p), 0);
    }
}

// Figures of the sample checked by hand against the stated formulas; the arithmetic is in the comments.
TEST_F(RedEjemplo, CifrasRevisadasAMano)
{
    CargarYCalcular();
    Conexion& con = bd.con();
    const auto valor = [&](const QString& sql, const ParametrosSql& p = {}) { return Consulta::Valor(con, sql, p); };

    // Spectrum fee = W x f x M x z, with M = 1,300,000 (SalarioMinimoLegalVigente) and z = 1.05 (Valdeluz):
    //   1850-1865 MHz: W 15, F2 <= 3000 so f 240: 15 x 240 x 1,300,000 x 1.05 = 4,914,000,000
    //   1930-1945 MHz: W 15, f 240:               15 x 240 x 1,300,000 x 1.05 = 4,914,000,000
    //   3400-3450 MHz: W 50, F2 > 3000 so f 140:  50 x 140 x 1,300,000 x 1.05 = 9,555,000,000
    const QString espectro = "SELECT CostoTotal FROM InfoOTROSOPEX WHERE IdEscenario = 1 AND idItem = 'USO-ESPECTRO' "
                             "ORDER BY CostoTotal";
    Consulta q(con);
    q.Add(espectro);
    q.Open();
    std::vector<double> tasas;
    while (q.Next())
        tasas.push_back(q.Value(0).toDouble());
    q.Close();
    ASSERT_EQ(tasas.size(), 3u);
    EXPECT_DOUBLE_EQ(tasas[0], 4914000000.0);
    EXPECT_DOUBLE_EQ(tasas[1], 4914000000.0);
    EXPECT_DOUBLE_EQ(tasas[2], 9555000000.0);

    // Plane distance sqrt(((H1 - H2)^2 + (V1 - V2)^2) / 10), SALITRE (V 114.5, H 95.0) to its superior
    // PLAZA MAYOR (V 118.0, H 97.5): sqrt((2.5^2 + 3.5^2) / 10) = sqrt(18.5 / 10) = sqrt(1.85) = 1.360147;
    // routed length x FactorLE 1.4 = 1.904206.
    const QString salitre = "SELECT r.LongitudLineaRecta, r.LongitudEnrutamiento FROM RelacCentrales r INNER JOIN "
                            "CodigosCentrales k ON k.IDCentral = r.IdCentral WHERE r.IdEscenario = :e AND "
                            "k.IdCentralStr = 'VZSAL'";
    q.Clear().Add(salitre).Bind("e", kEscenarioPlano);
    q.Open();
    ASSERT_TRUE(q.Next());
    EXPECT_NEAR(q.Value(0).toDouble(), 1.360147, 1e-6);
    EXPECT_NEAR(q.Value(1).toDouble(), 1.904206, 1e-6);
    q.Close();

    // Great circle by the law of cosines, degrees x 69 miles x 1.6 km: SALITRE 6:12:20, 75:36:30 (6.205556,
    // 75.608333) to PLAZA MAYOR 6:13:30, 75:35:40 (6.225000, 75.594444). The arc is 0.0238485 degrees
    // (dLat 0.019444, dLon 0.013889 x cos 6.2 = 0.013808, sqrt(0.00037809 + 0.00019066)), so
    // 0.0238485 x 110.4 = 2.6329 km, routed 2.6329 x 1.4 = 3.6860 km.
    q.Clear().Add(salitre).Bind("e", kEscenario);
    q.Open();
    ASSERT_TRUE(q.Next());
    EXPECT_NEAR(q.Value(0).toDouble(), 2.6329, 2e-4);
    EXPECT_NEAR(q.Value(1).toDouble(), 3.6860, 3e-4);
    q.Close();

    // Loop distance fill: SALITRE's second primary loop (cabinet A02) arrives without a distance; its value
    // is stored in ohms over gauge 0.4 (280 ohms/km): distance = Round(1000 x ValorBucle / 280 + 0.49).
    // Its ParesMetro = Capacidad x Distancia.
    q.Clear().Add("SELECT b.ValorBucle, b.Distancia, b.Capacidad, b.ParesMetro FROM Bucles b INNER JOIN "
                  "CodigosCentrales k ON k.IDCentral = b.IdCentral WHERE k.IdCentralStr = 'VZSAL' AND "
                  "b.TipoRed = 'P' AND b.IdElementoDest = 'A02'");
    q.Open();
    ASSERT_TRUE(q.Next());
    const double ohmios = q.Value(0).toDouble();
    EXPECT_EQ(q.Value(1).toDouble(), std::round(1000.0 * ohmios / 280.0 + 0.49));
    EXPECT_EQ(q.Value(3).toDouble(), q.Value(2).toDouble() * q.Value(1).toDouble());
    q.Close();
    // BuclesPrim holds ValorBucle = 538.72 ohms for that loop: 1000 x 538.72 / 280 = 1924.0, plus 0.49 is
    // 1924.49, rounded 1924 m; ParesMetro = 600 pairs x 1924 m = 1,154,400.
    EXPECT_DOUBLE_EQ(ohmios, 538.72);
    EXPECT_DOUBLE_EQ(
        valor("SELECT b.Distancia FROM Bucles b INNER JOIN CodigosCentrales k ON k.IDCentral = "
              "b.IdCentral WHERE k.IdCentralStr = 'VZSAL' AND b.TipoRed = 'P' AND b.IdElementoDest = 'A02'")
            .toDouble(),
        1924.0);
    EXPECT_DOUBLE_EQ(
        valor("SELECT b.ParesMetro FROM Bucles b INNER JOIN CodigosCentrales k ON k.IDCentral = "
              "b.IdCentral WHERE k.IdCentralStr = 'VZSAL' AND b.TipoRed = 'P' AND b.IdElementoDest = 'A02'")
            .toDouble(),
        1154400.0);

    // The wireless line cost: the average of the two offers, (1,450,000 + 1,550,000) / 2 = 1,500,000.
    EXPECT_DOUBLE_EQ(
        valor("SELECT CostoLineaInalambrica FROM CostoInalam WHERE IdEscenario = 1").toDouble(), 1500000.0);
}

} // namespace
} // namespace peln::prueba
