// The imported data of a version: the overview of operator and locality pairs, the three
// unloads (exactly their rows, all tables or none) and the outside-plant summary.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "maintenance/VersionesImportadas.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

using namespace peln;
using namespace peln::prueba;

namespace {

using Triple = std::tuple<int, int, QString>; // version, operator, locality

// The locality that gets a name row in Ciudades. kB has none, which is what the summary test
// relies on.
const QString kA = QStringLiteral("05001");
const QString kB = QStringLiteral("7'001"); // a code with an apostrophe, and no name row

// The imported tables' names, in the order TablasImportadasVersion gives them.
QStringList Tablas()
{
    QStringList t;
    for (const TablaImportadaVersion& i : TablasImportadasVersion())
        t << i.tabla;
    return t;
}

// Every imported table holds one accepted row per version 1-2, operator 1-2 and locality A-B,
// and BuclesPrim one more row of version 1, operator 1, locality A that a load has not accepted.
struct Importados {
    BaseDatosPrueba bd;
    // Refers into bd. It must stay declared after bd, because members are initialized in
    // declaration order.
    Conexion& con = bd.con();

    // Loaded = 0 marks an accepted row; that is what aceptadas reads. Each table gets 2 versions ×
    // 2 operators × 2 localities = 8 accepted rows, and BuclesPrim gets one more pending row with
    // Loaded = 1.
    Importados()
    {
        Consulta::Ejecutar(con, "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        Consulta::Ejecutar(con, "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín')");
        for (const QString& t : Tablas())
            for (const Triple& r : Todas())
                fila(t, r, 0);
        fila(QStringLiteral("BuclesPrim"), {1, 1, kA}, 1);
    }

    // The eight version, operator and locality triples that every imported table starts with.
    static std::set<Triple> Todas()
    {
        std::set<Triple> r;
        for (int v : {1, 2})
            for (int o : {1, 2})
                for (const QString& l : {kA, kB})
                    r.insert({v, o, l});
        return r;
    }

    // The table name is pasted into the SQL text, and the values are bound, so an apostrophe in a
    // locality code needs no quoting.
    void fila(const QString& tabla, const Triple& r, int cargado)
    {
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO %1 (IdVersion, IdOperador, IdLocalidad, Loaded) VALUES (:v, :o, :l, :c)")
                .arg(tabla),
            {{"v", std::get<0>(r)}, {"o", std::get<1>(r)}, {"l", std::get<2>(r)}, {"c", cargado}});
    }

    // The accepted rows left in a table.
    std::multiset<Triple> aceptadas(const QString& tabla)
    {
        // A multiset, so a row left twice would show up as a mismatch.
        std::multiset<Triple> r;
        Consulta q(con);
        q.Add(QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad FROM %1 WHERE Loaded = 0").arg(tabla));
        q.Open();
        while (q.Next())
            r.insert({q.Value(0).toInt(), q.Value(1).toInt(), q.Value(2).toString()});
        return r;
    }
    // Counts the one pending BuclesPrim row that no unload may delete.
    int pendientes() { return Consulta::Valor(con, "SELECT COUNT(*) FROM BuclesPrim WHERE Loaded = 1").toInt(); }
};

} // namespace

TEST(VersionesImportadas, DescargaBorraExactamenteLasFilasElegidas)
{
    struct Caso {
        const char* boton;
        QVariant localidad; // null: every locality
        QString tabla; // empty: every table
        std::set<Triple> borradas;
        std::vector<std::pair<QString, int>> informadas; // table shown, rows deleted
    };
    // The report expected when every table is unloaded: each table's shown name, with 1 row for a
    // single locality and 2 for the whole operator, whose two localities are deleted.
    std::vector<std::pair<QString, int>> todas1, todas2;
    for (const TablaImportadaVersion& t : TablasImportadasVersion()) {
        todas1.emplace_back(t.nombre, 1);
        todas2.emplace_back(t.nombre, 2);
    }
    // "Descargar Tabla" passes "InH1" and is reported under its shown name "INH1". The other three
    // cases touch every table.
    const Caso casos[] = {
        {"Descargar Tabla", kB, "InH1", {{1, 1, kB}}, {{"INH1", 1}}},
        {"Descargar Operador en Localidad", kA, {}, {{1, 1, kA}}, todas1},
        {"Descargar Operador en Localidad (código con apóstrofo)", kB, {}, {{1, 1, kB}}, todas1},
        {"Descargar Operador", QVariant(), {}, {{1, 1, kA}, {1, 1, kB}}, todas2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        Importados e;
        SeleccionDescargue s;
        s.version = 1;
        s.operador = 1;
        s.localidad = c.localidad;
        s.tabla = c.tabla;
        const std::vector<TablaDescargada> hechas = DescargarImportados(e.con, s);
        std::vector<std::pair<QString, int>> informadas;
        for (const TablaDescargada& t : hechas)
            informadas.emplace_back(t.tabla, t.filas);
        EXPECT_EQ(informadas, c.informadas);
        for (const TablaImportadaVersion& t : TablasImportadasVersion()) {
            SCOPED_TRACE(t.tabla.toStdString());
            // A row is expected gone only in a touched table and only if the case lists it; every
            // other table keeps all eight rows.
            const bool tocada = c.tabla.isEmpty() || c.tabla == t.tabla;
            std::multiset<Triple> esperadas;
            for (const Triple& r : Importados::Todas())
                if (!tocada || !c.borradas.count(r))
                    esperadas.insert(r);
            EXPECT_EQ(e.aceptadas(t.tabla), esperadas);
        }
        EXPECT_EQ(e.pendientes(), 1) << "the running load keeps its rows";
    }
}

TEST(VersionesImportadas, DescargaSinFilasYFalloQueDejaTodoComoEstaba)
{
    Importados e;
    // Nothing of version 3: nothing deleted, nothing reported but the one table asked for.
    EXPECT_TRUE(DescargarImportados(e.con, {3, 1, QVariant(), {}}).empty());
    const auto una = DescargarImportados(e.con, {3, 1, kA, "GH2"});
    ASSERT_EQ(una.size(), 1u);
    EXPECT_EQ(una[0].filas, 0);

    // A table that fails late in the list: the tables before it keep their rows.
    Consulta::Ejecutar(e.con, "DROP TABLE AOMIX");
    try {
        DescargarImportados(e.con, {1, 1, QVariant(), {}});
        ADD_FAILURE() << "the unload should fail";
    } catch (const ErrorUsuario& error) {
        EXPECT_TRUE(error.mensaje().contains("(AOMIX)")) << error.mensaje().toStdString();
    }
    for (const QString& t : Tablas()) {
        if (t != "AOMIX") {
            EXPECT_EQ(e.aceptadas(t).size(), 8u) << t.toStdString();
        }
    }
}

TEST(VersionesImportadas, ResumenDeLaVersionConSusPares)
{
    Importados e;
    Consulta::Ejecutar(e.con, "INSERT INTO Operadores (IdOperador, Nombre) VALUES (3, 'Tres')");
    // Only accepted rows are listed: operator 3 has a pending row only.
    e.fila("TXH2", {1, 3, kA}, 1);
    DataSet q(e.con);
    AbrirDatosImportados(q, 1);
    // 2 operators × 2 localities × 16 tables. The rows run by operator, then locality, then table,
    // so row 16 starts operator 1 at kB and row 63 ends operator 2 at kB with AOMIX.
    ASSERT_EQ(q.RecordCount(), 2 * 2 * 16);
    const QStringList campos{"IdOperador", "Localidad", "Nombre", "NombreCiudad", "Tabla", "NombreTabla"};
    // Reads row i's six checked columns as strings.
    const auto fila = [&](int i) {
        QStringList r;
        for (const QString& c : campos)
            r << q.Valor(i, c).toString();
        return r;
    };
    EXPECT_EQ(fila(0), (QStringList{"1", "05001", "Uno", "Medellín", "PEH1", "BuclesPrim"}));
    EXPECT_EQ(fila(6), (QStringList{"1", "05001", "Uno", "Medellín", "INH1", "INH1"}));
    EXPECT_EQ(fila(15), (QStringList{"1", "05001", "Uno", "Medellín", "AOMIX", "AOMIX"}));
    // A locality without its name row is still listed.
    EXPECT_EQ(fila(16), (QStringList{"1", "7'001", "Uno", "", "PEH1", "BuclesPrim"}));
    EXPECT_EQ(fila(63), (QStringList{"2", "7'001", "Dos", "", "AOMIX", "AOMIX"}));

    // An unknown version gives an empty summary.
    AbrirDatosImportados(q, 5);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(VersionesImportadas, ResumenPlantaExternaAgrupaYRedondeaAlPar)
{
    BaseDatosPrueba bd;
    Conexion& con = bd.con();
    Consulta::Ejecutar(con, "INSERT INTO Resistividades (calibre, Resistividad) VALUES (0.4, 280), (0.5, 1000)");
    const auto bucle
        = [&](const char* tabla, int v, int o, double calibre, double valor, double distancia, int cargado = 0) {
              Consulta::Ejecutar(con,
                  QStringLiteral("INSERT INTO %1 (IdVersion, IdOperador, IdLocalidad, Loaded, Calibre, ValorBucle, "
                                 "Distancia) VALUES (:v, :o, '05001', :c, :k, :b, :d)")
                      .arg(tabla),
                  {{"v", v}, {"o", o}, {"c", cargado}, {"k", calibre}, {"b", valor}, {"d", distancia}});
          };
    bucle("BuclesPrim", 1, 1, 0.4, 700.2, 2400); // 1000 * 700.2 / 280 = 2500.714 -> 2501
    bucle("BuclesPrim", 1, 1, 0.4, 650, 2600); // 2321.4
    bucle("BuclesPrim", 1, 1, 0.5, 10.01, 9); // 10.01 + 0.49 = 10.5 -> 10
    bucle("BuclesDir", 1, 1, 0.5, 11.01, 12); // 11.5 -> 12
    bucle("BuclesSec", 1, 2, 0.4, 280, 1001); // 1000.49 -> 1000
    bucle("BuclesSec", 1, 2, 0.9, 5, 5); // gauge without resistivity: left out
    bucle("BuclesPrim", 1, 1, 0.4, 99999, 99999, 1); // not accepted yet
    bucle("BuclesPrim", 2, 1, 0.4, 88888, 88888); // another version

    struct Esperada {
        int operador;
        const char* red;
        double calibre, maxBucle, calculada, reportada;
    };
    // Groups by operator, network type (P, D or S for BuclesPrim, BuclesDir, BuclesSec) and gauge,
    // each maximum taken separately. In the 1/P/0.4 group, the largest value is 700.2 and the
    // largest calculated distance is 2501, both from the first row, while the largest reported
    // distance, 2600, comes from the second row.
    const Esperada esperadas[] = {
        {1, "D", 0.5, 11.01, 12, 12},
        {1, "P", 0.4, 700.2, 2501, 2600},
        {1, "P", 0.5, 10.01, 10, 9},
        {2, "S", 0.4, 280, 1000, 1001},
    };
    const std::vector<FilaResumenPE> filas = ResumenPlantaExterna(con, 1);
    // The gauge-0.9 row, the pending row and version 2 drop out, leaving four groups.
    ASSERT_EQ(filas.size(), std::size(esperadas));
    for (std::size_t i = 0; i < filas.size(); ++i) {
        SCOPED_TRACE(i);
        const FilaResumenPE& f = filas[i];
        const Esperada& x = esperadas[i];
        EXPECT_EQ(f.IdOperador, x.operador);
        EXPECT_EQ(f.IdLocalidad, "05001");
        EXPECT_EQ(f.IdVersion, 1);
        EXPECT_EQ(f.TipoRed, x.red);
        EXPECT_DOUBLE_EQ(f.Calibre.toDouble(), x.calibre);
        EXPECT_DOUBLE_EQ(f.MaxBucle.toDouble(), x.maxBucle);
        EXPECT_DOUBLE_EQ(f.MaxDistCalculada.toDouble(), x.calculada);
        EXPECT_DOUBLE_EQ(f.MaxDistanciaReportada.toDouble(), x.reportada);
    }
    // A null version gives no rows.
    EXPECT_TRUE(ResumenPlantaExterna(con, QVariant()).empty());

    // A zero resistivity stops the summary with a message naming the gauge.
    Consulta::Ejecutar(con, "INSERT INTO Resistividades (calibre, Resistividad) VALUES (0.9, 0)");
    // The new 0.9 row now matches the BuclesSec 0.9 row, so the summary throws instead of dividing
    // by zero.
    EXPECT_THROW(ResumenPlantaExterna(con, 1), ErrorUsuario);
}
