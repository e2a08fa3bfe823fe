// The list reports of the shared data module: their declarations, each report
// built from a fixture database with its title and a known value, the outside-plant
// inventory of the current scenario, and the current-scenario condition of the
// information spreadsheets.

#include "BaseDatosPrueba.h"
#include "data/Error.h"
#include "reports/listas/HojasInformacion.h"
#include "reports/listas/ReportesLista.h"
#include "test_listas_fixtura.h"

#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::Seguidos;
using prueba::Textos;

// Scenario 3 of project 32768 is already current, as FixturaListas::SetUp leaves it. The Spanish
// regional setting adds the formats the expected texts use: a point for thousands, a comma for
// decimals and dates such as 1/ene/2024.
class ListasTest : public prueba::FixturaListas {
protected:
    const Regional es = Regional::Espanol();
};

// Checks each list report against a table of its declared title, data set and export file.
TEST(ReportesListaTest, DeclaranTituloDataSetYArchivo)
{
    struct Esperado {
        const char *nombre, *titulo, *dataSet, *archivo;
    };
    const Esperado esperados[] = {
        {"prInventarioPE", "Inventario PE", "qryInventarioPE", "\\InventarioPE"},
        {"prVersiones", "Reporte de Versiones", "qryVersiones", "\\"},
        {"prProyecto", "Proyectos", "qryProyectos", "\\"},
        {"prEscenarios", "Escenarios", "qryEscenarios", "\\Escenarios"},
        {"prOperadores", "Operadores", "qryOperadores", "\\Operadores"},
        {"prMoneda", "Reporte de Monedas", "qryMonedas", "\\Monedas"},
        {"prMedidas", "Medidas", "qryMedidas", "\\"},
        {"prLocalidades", "Reporte de Localidades", "qryLocalidades", "\\"},
        {"prProveedores", "Proveedores", "qryProveedores", "\\Proveedores"},
        {"prCapacidadElementos", "Reporte de Capacidades de Elementos", "qryCapacidadElemento", "\\CapacidadElementos"},
        {"prRelacionCamaras", "Reporte de Relación Camaras", "qryRelacCamaras", "\\RelacionCamaras"},
        {"prAlgoritmos", "Algoritmos", "qryAlgoritmos", "\\Algoritmos"},
        {"prListaPreciosItems", "Lista de Precios", "qryItemsVersionesPrecios", "\\ListaPreciosItems"},
        {"prLineaInsumos", "Linea Insumos", "qryLineasInsumos", "\\LineasInsumos"},
        {"prItmes", "Items", "qryItems", "\\Items.htm"},
        {"prImpuestos", "Reporte de Impuestos", "qryImpuestos", "\\Impuestos"},
    };
    // The size check makes the table complete: a report added to or dropped from ReportesLista
    // fails here before any field is compared.
    ASSERT_EQ(ReportesLista().size(), std::size(esperados));
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.nombre);
        // The name is upper-cased before the search, so BuscarReporteLista has to match names
        // without regard to case.
        const ReporteLista* r = BuscarReporteLista(QString::fromLatin1(e.nombre).toUpper());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->titulo, QString::fromUtf8(e.titulo));
        EXPECT_EQ(r->dataSet, QString::fromLatin1(e.dataSet));
        EXPECT_EQ(r->archivo, QString::fromLatin1(e.archivo));
        // The definition is built from the name the search returned, not the one in the table.
        // Every list report must carry its own title and export as html.
        const informe::DefinicionReporte d = DefinicionReporteLista(r->nombre);
        EXPECT_EQ(d.titulo, r->titulo);
        EXPECT_EQ(d.formatoExportacion, QStringLiteral("html"));
    }
    // An unknown name gives a null pointer from the search, but DefinicionReporteLista throws
    // ErrorUsuario for it.
    EXPECT_EQ(BuscarReporteLista(QStringLiteral("prNoExiste")), nullptr);
    EXPECT_THROW(DefinicionReporteLista(QStringLiteral("prNoExiste")), ErrorUsuario);
}

TEST(ReportesListaTest, ArchivoDeExportacionSinLaBarraInicial)
{
    // A leading backslash is removed. A lone "\\" becomes an empty file name, and a name with no
    // backslash, such as "CostoLinea.xls", passes unchanged.
    const std::pair<const char*, const char*> casos[] = {{"\\InventarioPE", "InventarioPE"}, {"\\", ""},
        {"\\Items.htm", "Items.htm"}, {"CostoLinea.xls", "CostoLinea.xls"}};
    for (const auto& [declarado, archivo] : casos)
        EXPECT_EQ(ArchivoExportacionLista(QString::fromLatin1(declarado)), QString::fromLatin1(archivo)) << declarado;
    // The definition stores the stripped file name, so "\\Items.htm" is exported as "Items.htm".
    EXPECT_EQ(DefinicionReporteLista(QStringLiteral("prItmes")).archivoExportacion, QStringLiteral("Items.htm"));
    // Every report on the regional setting's paper.
    EXPECT_EQ(DefinicionReporteLista(QStringLiteral("prListaPreciosItems")).papel, informe::PapelRegional());
    EXPECT_EQ(DefinicionReporteLista(QStringLiteral("prItmes")).papel, informe::PapelRegional());
}

// Each report over the fixture: its heading, the footer's "Pagina 1 de 1" and values of its rows.
TEST_F(ListasTest, CadaReporteMuestraSuEncabezadoYSusValores)
{
    // One case per declared report except prInventarioPE, which has its own builder,
    // PrepararInventarioPE.
    struct Caso {
        const char* nombre;
        const char* encabezado;
        QStringList valores; // as printed, one after the other in a line
    };
    // The expected values are the fixture's rows in Spanish format. Project 32768 prints as
    // "32.768", price 2500.5 as "2.500,50", and tax rate 0.004 as "0,004".
    const Caso casos[] = {
        {"prVersiones", "Listado de Versiones", {"1", "Version Base", "1/ene/2024", "31/dic/2024"}},
        {"prProyecto", "Listado de Proyectos",
            {"32.768", "Proyecto Norte", "2/may/2024", "ana", "Operadora O'Higgins"}},
        {"prEscenarios", "Listado de Escenarios",
            {"3", "Escenario Tres", "1", "Operadora O'Higgins", "Bogotá", "Importado", "1"}},
        {"prOperadores", "Listado de Operadores", {"1", "Operadora O'Higgins"}},
        {"prMoneda", "Listado de Monedas", {"1", "Peso", "$"}},
        {"prMedidas", "Listado de Medidas", {"4", "m", "Metro"}},
        {"prLocalidades", "Listado de Localidades", {"11001", "11", "Bogotá"}},
        {"prProveedores", "Listado de Proveedores", {"22.768", "Proveedor Grande"}},
        {"prCapacidadElementos", "Listado de Capacidades de Elemento", {"C", "1.200"}},
        {"prRelacionCamaras", "Listado de Relación de Camaras", {"3", "CAMARA-A", "1", "8"}},
        {"prAlgoritmos", "Listado de Algoritmos", {"ALG10", "Red aérea por algoritmo"}},
        {"prListaPreciosItems", "Listado de Items", {"Version", "1", "100", "2.500,50"}},
        {"prLineaInsumos", "Listado de Lineas para Insumos",
            {"L1", "Cable primario", "2", "1", "1", "1", "10,5", "20", "0,16"}},
        {"prItmes", "Listado de Items", {"CAB-100", "Cable 100 pares", "Metro", "Cable primario"}},
        {"prImpuestos", "Listado de Impuestos", {"11001", "0,004", "0,01", "0,025"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every name here is in the declared table, so the search is expected to find it.
        const ReporteLista& r = *BuscarReporteLista(QString::fromLatin1(c.nombre));
        // The parameters are built from the report, the data module and the logged-on user "ana".
        // The next test varies that user.
        const informe::Documento doc
            = PrepararReporteLista(r.nombre, bd.con(), ParametrosReporteLista(r, m.db, m.modulo.UsuarioActual), es);
        EXPECT_EQ(doc.titulo, r.titulo);
        const QStringList t = Textos(doc);
        // This banner is expected on every list report, whatever its data set.
        EXPECT_TRUE(t.contains(QStringLiteral("MODELO DARV V2.0 + MODULO DE INTERCONEXION")));
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.encabezado))) << t.join(u'|').toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Pagina 1 de 1")));
        // Seguidos needs the values to be adjacent texts in this exact order, so a column printed
        // between them makes the check fail.
        EXPECT_TRUE(Seguidos(t, c.valores)) << t.join(u'|').toStdString();
    }
}

// The parameters come from the logged-on user, the current project and the current scenario.
TEST_F(ListasTest, LosParametrosSiguenAlUsuarioProyectoYEscenarioActuales)
{
    // The project and scenario stay the current ones, and only the user passed to
    // ParametrosReporteLista changes between calls.
    const auto textos = [&](const char* nombre, const QString& usuario) {
        const ReporteLista& r = *BuscarReporteLista(QString::fromLatin1(nombre));
        return Textos(PrepararReporteLista(r.nombre, bd.con(), ParametrosReporteLista(r, m.db, usuario), es));
    };
    // "ana" sees her project, not "beto"'s; a name with an apostrophe is only a value.
    EXPECT_TRUE(textos("prProyecto", "ana").contains(QStringLiteral("Proyecto Norte")));
    // "Proyecto Ajeno" belongs to "beto", user of project 5, so it must not appear for "ana".
    EXPECT_FALSE(textos("prProyecto", "ana").contains(QStringLiteral("Proyecto Ajeno")));
    // "o'brien" owns no project, so Proyecto Norte must not appear for that user either.
    EXPECT_FALSE(textos("prProyecto", QStringLiteral("o'brien")).contains(QStringLiteral("Proyecto Norte")));
    // The scenarios of the current project only, under the project's header.
    const QStringList escenarios = textos("prEscenarios", "ana");
    // The header prints the project id with a thousands point and the 9:00 timestamp of 2 May 2024
    // as a date only.
    EXPECT_TRUE(Seguidos(escenarios, {"Proyecto:", "32.768", "Proyecto Norte", "Fecha:", "2/may/2024"}));
    EXPECT_TRUE(escenarios.contains(QStringLiteral("Escenario Cuatro")));
    EXPECT_FALSE(escenarios.contains(QStringLiteral("Escenario Ajeno")));
    // Another current scenario has no algorithm rows.
    m.Escenario(4);
    EXPECT_FALSE(textos("prAlgoritmos", "ana").contains(QStringLiteral("ALG10")));
}

TEST_F(ListasTest, ListaDePreciosAgrupaPorItemYVersion)
{
    const ReporteLista& r = *BuscarReporteLista(QStringLiteral("prListaPreciosItems"));
    // Empty parameters are passed, so the price list is built without any user, project or
    // scenario filter.
    const QStringList t = Textos(PrepararReporteLista(r.nombre, bd.con(), {}, es));
    // The column headings come first, then the item row: code, name, measure id 4, line L1, scale
    // flag 1 and currency 1. The version 1 price follows, with scale 100 and 2500.5 printed as
    // "2.500,50".
    EXPECT_TRUE(Seguidos(t,
        {"Item", "Nombre", "Medida", "Categoria", "Usa escala", "Moneda", "CAB-100", "Cable 100 pares", "4", "L1", "1",
            "1", "Version", "1", "100", "2.500,50"}))
        << t.join(u'|').toStdString();
    // The program's own items have no price list.
    EXPECT_TRUE(Seguidos(t, {"CXTROIX", "Version", "sin version"})) << t.join(u'|').toStdString();
}

// Two rows of the same central, component and item add up: 10 + 5 units, 25.005,00 + 12.502,50.
TEST_F(ListasTest, InventarioPlantaExternaDelEscenarioActual)
{
    // A template for the outside-plant input rows. Project, scenario, quantity and total cost are
    // bound for each insert.
    const char* insumo = "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad,"
                         " idComponente, idSubcomponente, idOrigen, idCentral, idItem, Cantidad, CostoTotal)"
                         " VALUES (1, :p, :e, 1, '11001', '01', '01', 'PE', 10001, 'CAB-100', :q, :t)";
    // These two scenario 3 rows share central 10001, component 01 and item CAB-100, so the report
    // must merge them into one line.
    prueba::Sql(bd.con(), insumo, {{"p", prueba::ProyectoNorte}, {"e", 3}, {"q", 10}, {"t", 25005}});
    prueba::Sql(bd.con(), insumo, {{"p", prueba::ProyectoNorte}, {"e", 3}, {"q", 5}, {"t", 12502.5}});
    // This row belongs to scenario 4. Its 999 would print as "999,00" if the scenario filter were
    // ignored.
    prueba::Sql(bd.con(), insumo, {{"p", prueba::ProyectoNorte}, {"e", 4}, {"q", 99}, {"t", 999}});

    // PrepararInventarioPE takes the data module, not a connection, so it reads the scenario from
    // the module's current row.
    const informe::Documento doc = PrepararInventarioPE(m.db, es);
    EXPECT_EQ(doc.titulo, QStringLiteral("Inventario PE"));
    EXPECT_EQ(doc.archivoExportacion, QStringLiteral("InventarioPE"));
    const QStringList t = Textos(doc);
    EXPECT_TRUE(t.contains(QStringLiteral("Escenario: Escenario Tres (3)"))) << t.join(u'|').toStdString();
    // Central 10001 prints with a thousands point as "10.001".
    EXPECT_TRUE(Seguidos(t, {"Central:", "10.001", "01", "Planta Externa"}));
    // The merged line shows 10 + 5 = "15,00" units and 25005 + 12502.5 = "37.507,50".
    EXPECT_TRUE(
        Seguidos(t, {"Red Primaria", "Cable primario", "2", "CAB-100", "Cable 100 pares", "15,00", "37.507,50"}))
        << t.join(u'|').toStdString();
    // With a single central, the central total and the inventory total both equal the merged line.
    EXPECT_TRUE(Seguidos(t, {"Total Central", "37.507,50"}));
    EXPECT_TRUE(Seguidos(t, {"Total Inventario", "37.507,50"}));
    EXPECT_FALSE(t.contains(QStringLiteral("999,00")));

    // The data set was reopened for the current scenario.
    EXPECT_EQ(m.db.qryInventarioPE.Param(QStringLiteral("IdEscenario")).toInt(), 3);
    EXPECT_EQ(m.db.qryInventarioPE.Param(QStringLiteral("IdProyecto")).toInt(), prueba::ProyectoNorte);
}

TEST_F(ListasTest, InventarioSinEscenarioActualSaleVacio)
{
    // Closing qryEscenarios leaves no current scenario. The report keeps its title but has no
    // central section.
    m.db.qryEscenarios.Close();
    const QStringList t = Textos(PrepararInventarioPE(m.db, es));
    EXPECT_TRUE(t.contains(QStringLiteral("Inventario Planta Externa")));
    EXPECT_FALSE(t.contains(QStringLiteral("Total Central")));
}

TEST_F(ListasTest, FiltroDelEscenarioActual)
{
    prueba::InteraccionGuionada ui;
    // The filter is read from the current row of qryEscenarios. An empty optional means that row
    // gave no usable project or scenario.
    const auto filtro = FiltroEscenarioActual(m.db.qryEscenarios, ui);
    ASSERT_TRUE(filtro.has_value());
    // The text starts with a space so that it can be appended straight after a FROM clause.
    EXPECT_EQ(filtro->texto, QStringLiteral(" Where idproyecto=:IdProyecto and IdEscenario=:IdEscenario"));
    const ParametrosConsulta esperados
        = {{QStringLiteral("IdProyecto"), prueba::ProyectoNorte}, {QStringLiteral("IdEscenario"), 3}};
    EXPECT_EQ(filtro->parametros, esperados);
    EXPECT_TRUE(ui.errores.isEmpty());

    // A sheet is found by the name of its action, "actInfoPlantaExterna", and it reads table
    // InfoPE.
    const HojaInformacion* hoja = BuscarHojaInformacion(QStringLiteral("actInfoPlantaExterna"));
    ASSERT_NE(hoja, nullptr);
    EXPECT_EQ(hoja->tabla, QStringLiteral("InfoPE"));
    // SentenciaHoja appends the filter text to the sheet's select and then the ORDER BY. The
    // filter's leading space produces the double space before Where.
    EXPECT_EQ(SentenciaHoja(*hoja, *filtro),
        QStringLiteral("Select b.IdCentralStr as Central,a.* from InfoPe a INNER join CodigosCentrales b on "
                       "(a.idcentral=b.idcentral)  Where idproyecto=:IdProyecto and IdEscenario=:IdEscenario"
                       " Order by a.IdVersion,a.IdCentral"));
    // The lower-case "infocx" still finds a sheet, the one whose action is actConmutacion.
    // "Escenarios" matches no sheet.
    EXPECT_EQ(BuscarHojaInformacion(QStringLiteral("infocx"))->accion, QStringLiteral("actConmutacion"));
    EXPECT_EQ(BuscarHojaInformacion(QStringLiteral("Escenarios")), nullptr);
}

TEST_F(ListasTest, FiltroSinProyectoOSinEscenarioAvisaYNoFiltra)
{
    prueba::InteraccionGuionada ui;
    // A new scenario row has its project but no scenario number yet.
    m.db.qryEscenarios.Append();
    EXPECT_FALSE(FiltroEscenarioActual(m.db.qryEscenarios, ui).has_value());
    // Cancel drops the new row before the close, so no unsaved row is left in the data set.
    m.db.qryEscenarios.Cancel();
    // Once the data set is closed there is no project either, and the second call reports the
    // project error.
    m.db.qryEscenarios.Close();
    EXPECT_FALSE(FiltroEscenarioActual(m.db.qryEscenarios, ui).has_value());
    // One message per failed call, in call order. Each message splits its two sentences with
    // "\r\n".
    EXPECT_EQ(ui.errores,
        QStringList({"Falta Valor para Escenario.\r\nDebe Tener al menos un Escenario Activo",
            "Falta Valor para Proyecto.\r\nDebe Tener al menos un Proyecto Activo"}));
}

} // namespace
} // namespace peln
