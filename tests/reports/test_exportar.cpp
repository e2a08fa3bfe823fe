// The query export: generic layout, the 65535-row limit on the rows the
// statement returns, bound values, numbers with a display format, no statement
// in the sheet, and nothing written on failure.

#include "ApoyoLibro.h"
#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/schema/Esquema.h"
#include "libro/ArchivoLibro.h"
#include "libro/EscritorXlsx.h"
#include "libro/ExportarConsulta.h"
#include "reports/generico/Generico.h"

#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::Contenido;
using prueba::Escribir;

const QDateTime Fecha(QDate(2024, 5, 6), QTime(7, 8));
constexpr int FilaDatos = 5; // title, date, two empty rows, headers

class ExportarTest : public ::testing::Test {
protected:
    prueba::RegionalPrograma locale;
    prueba::BaseDatosPrueba bd;

    // A table of `filas` rows: id 1..filas, a name, a value and a date.
    void CrearTabla(int filas)
    {
        // The column named fecha is declared DATE, but the insert below leaves it null in every
        // row; only the tests that update it put a date there.
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("CREATE TABLE expprueba (id INTEGER, nombre VARCHAR(40), valor REAL, fecha DATE)"));
        // The recursive WITH counts i from 1 up to the bound :max. Each i gives one row with id i,
        // the name 'fila', valor i * 0.5 and a null date. For example, filas = 3 gives ids 1, 2, 3
        // with valores 0.5, 1.0, 1.5.
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO expprueba (id, nombre, valor, fecha) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :max) "
                           "SELECT i, 'fila', i * 0.5, NULL FROM n"),
            {{QStringLiteral("max"), filas}});
    }
    // Every file a test writes goes into the test database's own folder, joined to the given name.
    QString ruta(const QString& n) const { return QDir(bd.carpeta()).filePath(n); }
};

TEST_F(ExportarTest, EscribeTituloFechaEncabezadosYFilas)
{
    CrearTabla(3);
    // Row 2 gets a name holding an apostrophe and a date. Both are bound, so the test can check
    // the quoted text and a date cell in the same row.
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE expprueba SET nombre = :n, fecha = :f WHERE id = 2"),
        {{QStringLiteral("n"), QStringLiteral("O'Higgins")}, {QStringLiteral("f"), QDate(2023, 12, 31)}});
    const QString sql = QStringLiteral("SELECT id, nombre, valor, fecha FROM expprueba ORDER BY id");
    // The path asks for ".xls", but the export returns the path it actually wrote, "e.xlsx". Every
    // check below opens that returned path.
    const QString escrito
        = ExportarConsulta(bd.con(), sql, {}, QStringLiteral("expprueba"), ruta(QStringLiteral("e.xls")), Fecha);
    EXPECT_EQ(escrito, ruta(QStringLiteral("e.xlsx")));

    const Libro l = AbrirLibro(escrito);
    ASSERT_EQ(l.hojas.size(), 1u);
    const Hoja& h = l.hojas[0];
    EXPECT_EQ(h.celda(0, 0).valor(), QVariant(QStringLiteral("expprueba")));
    EXPECT_EQ(h.celda(1, 0).fecha(), Fecha);
    EXPECT_EQ(l.formatoDe(h.celda(1, 0).formato).formatoNumero, QStringLiteral("d/mmm/yyyy hh:mm"));
    // Row 2 stays empty: only the title sits in row 0 and the export date in row 1, never the SQL
    // text.
    EXPECT_TRUE(h.celda(2, 0).vacia()) << "no statement in the sheet";
    const QStringList encabezados
        = {QStringLiteral("id"), QStringLiteral("nombre"), QStringLiteral("valor"), QStringLiteral("fecha")};
    for (int c = 0; c < encabezados.size(); ++c)
        EXPECT_EQ(h.celda(FilaDatos - 1, c).valor().toString().toLower(), encabezados[c]);
    // The sheet uses 5 rows before the data and 3 data rows, so 8 rows in all.
    EXPECT_EQ(h.filasUsadas(), FilaDatos + 3);
    // Every number comes back as a double, so id 1 reads as 1.0.
    EXPECT_EQ(h.celda(FilaDatos, 0).valor(), QVariant(1.0));
    EXPECT_EQ(h.celda(FilaDatos + 1, 1).valor(), QVariant(QStringLiteral("O'Higgins")));
    // Row 3 holds valor 3 * 0.5 = 1.5.
    EXPECT_EQ(h.celda(FilaDatos + 2, 2).valor(), QVariant(1.5));
    EXPECT_EQ(h.celda(FilaDatos + 1, 3).tipo, TipoCelda::Fecha);
    // A DATE value is read back as a date cell at midnight.
    EXPECT_EQ(h.celda(FilaDatos + 1, 3).fecha(), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_TRUE(h.celda(FilaDatos, 3).vacia()) << "a null stays empty";
}

TEST_F(ExportarTest, ElLimiteSeAplicaALasFilasQueDevuelveLaSentencia)
{
    // The table holds exactly 65535 rows. The cases below show which ones export: 65534 returned
    // rows export, and all 65535 are refused. The limit counts the rows the statement returns, not
    // the rows the table holds.
    CrearTabla(65535);
    struct Caso {
        const char* sql;
        bool exporta;
        int filas;
    };
    const std::vector<Caso> casos = {
        {"SELECT id, valor FROM expprueba WHERE id <= 65534 ORDER BY id", true, 65534},
        {"SELECT id, valor FROM expprueba ORDER BY id", false, 0},
        // A large table no longer blocks a small filtered export.
        {"SELECT id, valor FROM expprueba WHERE id <= 3 ORDER BY id;", true, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const QString destino = ruta(QStringLiteral("limite.xlsx"));
        // The destination is first filled with "ANTERIOR", so that a refused export can be shown
        // to leave the existing file untouched.
        Escribir(destino, "ANTERIOR");
        if (!c.exporta) {
            try {
                ExportarConsulta(bd.con(), QString::fromLatin1(c.sql), {}, QStringLiteral("expprueba"), destino, Fecha);
                // This is reached only if no ErrorUsuario was thrown.
                ADD_FAILURE() << "se exportó";
            } catch (const ErrorUsuario& e) {
                EXPECT_EQ(e.mensaje(), QStringLiteral("Demasiados Registros para Mostrar (Max. 65535)."));
            }
            EXPECT_EQ(Contenido(destino), QByteArray("ANTERIOR"));
            continue;
        }
        ExportarConsulta(bd.con(), QString::fromLatin1(c.sql), {}, QStringLiteral("expprueba"), destino, Fecha);
        const Hoja h = AbrirLibro(destino).hojas[0];
        EXPECT_EQ(h.filasUsadas(), FilaDatos + c.filas);
        // Ids run from 1 to filas in order, so the last data row, FilaDatos + filas - 1, holds id
        // filas.
        EXPECT_EQ(h.celda(FilaDatos + c.filas - 1, 0).valor(), QVariant(double(c.filas)));
    }
}

TEST_F(ExportarTest, LosValoresVanLigadosYUnaSentenciaFallidaNoEscribeNada)
{
    CrearTabla(4);
    // Row 3's name becomes "1,5", a text that looks like a number with a decimal comma.
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE expprueba SET nombre = :n WHERE id = 3"),
        {{QStringLiteral("n"), QStringLiteral("1,5")}});
    const QString sql = QStringLiteral("SELECT id, nombre FROM expprueba WHERE nombre = :nombre OR nombre = :otro");
    // Only row 3 matches. If the second value were pasted into the statement text, its quote and
    // OR would match all four rows. A count of 1 shows both values are bound.
    EXPECT_EQ(ContarFilasConsulta(bd.con(), sql,
                  {{QStringLiteral("nombre"), QStringLiteral("1,5")},
                      {QStringLiteral("otro"), QStringLiteral("x' OR '1'='1")}}),
        1);
    const QString escrito = ExportarConsulta(bd.con(), sql,
        {{QStringLiteral("nombre"), QStringLiteral("1,5")}, {QStringLiteral("otro"), QStringLiteral("x' OR '1'='1")}},
        QStringLiteral("expprueba"), ruta(QStringLiteral("ligado.xlsx")), Fecha);
    const Hoja h = AbrirLibro(escrito).hojas[0];
    EXPECT_EQ(h.filasUsadas(), FilaDatos + 1);
    // "1,5" comes from a text column, so it must stay a text cell and not turn into the number
    // 1.5.
    EXPECT_EQ(h.celda(FilaDatos, 1).valor(), QVariant(QStringLiteral("1,5"))) << "a text stays text";

    const QString destino = ruta(QStringLiteral("fallo.xlsx"));
    // The statement names a table that does not exist, so the export throws ErrorUsuario. The
    // check after it shows that no file was created at the destination.
    EXPECT_THROW(ExportarConsulta(bd.con(), QStringLiteral("SELECT * FROM noexiste"), {}, QStringLiteral("noexiste"),
                     destino, Fecha),
        ErrorUsuario);
    EXPECT_FALSE(QFile::exists(destino));
}

// The headers a table declares, in its order.
QStringList Declaradas(const char* tabla)
{
    QStringList r;
    // The table must be in the schema, because the result of Buscar is used without a check.
    for (const Columna& c : Esquema::Buscar(QString::fromLatin1(tabla))->columnas)
        r << c.nombre;
    return r;
}

QStringList Encabezados(const Hoja& h, int columnas)
{
    QStringList r;
    // Reads the first `columnas` cells of the header row, FilaDatos - 1 = 4, as text.
    for (int c = 0; c < columnas; ++c)
        r << h.celda(FilaDatos - 1, c).valor().toString();
    return r;
}

TEST_F(ExportarTest, TextoMasLargoQueUnaCeldaSeCortaConUnaNota)
{
    // The generic report of a listed table, its name typed in another case; one city's name is
    // 40,000 characters long, more than a spreadsheet cell holds.
    QString largo;
    // Appends "Villa 0 ", "Villa 1 ", and so on until the text reaches at least 40000 characters;
    // the next line trims it to exactly 40000.
    for (int i = 0; largo.size() < 40000; ++i)
        largo += QStringLiteral("Villa %1 ").arg(i);
    largo = largo.left(40000);
    // The cities are ordered by CodCiudad, so '05001' (Medellín) lands in row FilaDatos and the
    // long name in the row after it.
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('11001', :n, '11', 1),"
                       " ('05001', 'Medellín', '05', 1)"),
        {{QStringLiteral("n"), largo}});
    // The lower-case name is accepted and used as typed.
    const QString tabla = *TablaGenericaAceptada(QStringLiteral("ciudades"));
    const QString escrito = ExportarConsulta(bd.con(), SentenciaGenerica(tabla) + QStringLiteral(" ORDER BY CodCiudad"),
        {}, tabla, ruta(QStringLiteral("ciudades.xlsx")), Fecha);
    const Hoja h = AbrirLibro(escrito).hojas[0];
    const QStringList declaradas = Declaradas("Ciudades");
    EXPECT_EQ(Encabezados(h, int(declaradas.size())), declaradas);
    const int columna = int(declaradas.indexOf(QStringLiteral("NombreCiudad")));
    ASSERT_GE(columna, 0);
    EXPECT_EQ(h.celda(FilaDatos, columna).valor(), QVariant(QStringLiteral("Medellín")));
    const QString cortado = h.celda(FilaDatos + 1, columna).valor().toString();
    // The cut text, with its note, fills a cell to exactly 32767 characters.
    EXPECT_EQ(cortado.size(), 32767);
    EXPECT_TRUE(cortado.endsWith(NotaTextoCortado(40000))) << cortado.right(80).toStdString();
    EXPECT_TRUE(cortado.endsWith(QStringLiteral("(texto cortado: tenía 40000 caracteres)")));
    // What remains before the note is an unchanged prefix of the original: 32767 minus the note's
    // length.
    EXPECT_TRUE(largo.startsWith(cortado.left(32767 - NotaTextoCortado(40000).size())));
}

// A text of characters outside the basic plane (two UTF-16 units each) is cut between two
// characters, whichever unit the cell's limit falls on, and the note counts characters.
TEST_F(ExportarTest, TextoCortadoNoPartePares)
{
    Consulta::Ejecutar(bd.con(), QStringLiteral("CREATE TABLE expprueba (id INTEGER, nombre TEXT)"));
    // This one code point takes two UTF-16 units.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // A leading 'a' of 0 or 1 characters shifts the parity, so the cell's limit falls once on the
    // first unit of a pair and once on the second.
    for (int prefijo : {0, 1}) {
        SCOPED_TRACE(prefijo);
        // 20000 pairs make 40000 UTF-16 units, well past the cell limit.
        const int pares = 20000;
        const QString texto = QString(prefijo, u'a') + emoji.repeated(pares);
        Consulta::Ejecutar(bd.con(), QStringLiteral("DELETE FROM expprueba"));
        Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO expprueba (id, nombre) VALUES (1, :n)"),
            {{QStringLiteral("n"), texto}});
        const QString escrito = ExportarConsulta(bd.con(), QStringLiteral("SELECT id, nombre FROM expprueba"), {},
            QStringLiteral("expprueba"), ruta(QStringLiteral("pares.xlsx")), Fecha);
        const QString cortado = AbrirLibro(escrito).hojas[0].celda(FilaDatos, 1).valor().toString();
        // The note counts code points, not units. For example, prefijo 1 gives 20001, not 40001.
        const QString nota = NotaTextoCortado(prefijo + pares);
        EXPECT_TRUE(cortado.endsWith(nota)) << cortado.right(60).toStdString();
        EXPECT_LE(cortado.size(), MaxTextoCeldaExportada);
        // The text may be one unit short of the maximum, which happens when cutting at the limit
        // would split a pair.
        EXPECT_GE(cortado.size(), MaxTextoCeldaExportada - 1);
        const QString guardado = cortado.left(cortado.size() - nota.size());
        // Valid UTF-16 means no unpaired surrogate was left at the cut.
        EXPECT_TRUE(QStringView(guardado).isValidUtf16());
        EXPECT_TRUE(texto.startsWith(guardado));
    }
}

// Columns a user added to a listed table are headed as the database holds them, on every engine:
// a quote inside the name and the letters' case are kept.
TEST_F(ExportarTest, ColumnasAgregadasConSuNombre)
{
    // The doubled quote makes the new column's name a"b.
    Consulta::Ejecutar(bd.con(), QStringLiteral("ALTER TABLE Ciudades ADD COLUMN \"a\"\"b\" INTEGER"));
    // Quoting keeps the mixed case OtraColumna, whatever the engine folds.
    Consulta::Ejecutar(bd.con(), QStringLiteral("ALTER TABLE Ciudades ADD COLUMN \"OtraColumna\" INTEGER"));
    Consulta::Ejecutar(bd.con(),
        QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z, \"a\"\"b\", \"OtraColumna\") "
                       "VALUES ('05001', 'Medellín', '05', 1, 7, 8)"));
    const QString tabla = *TablaGenericaAceptada(QStringLiteral("Ciudades"));
    const QString escrito = ExportarConsulta(
        bd.con(), SentenciaGenerica(tabla), {}, tabla, ruta(QStringLiteral("agregadas.xlsx")), Fecha);
    const Hoja h = AbrirLibro(escrito).hojas[0];
    const QStringList esperadas
        = Declaradas("Ciudades") + QStringList{QStringLiteral("a\"b"), QStringLiteral("OtraColumna")};
    EXPECT_EQ(Encabezados(h, int(esperadas.size())), esperadas);
    // The last two columns hold the values 7 and 8 inserted for the added columns.
    EXPECT_EQ(h.celda(FilaDatos, int(esperadas.size()) - 2).numero, 7);
    EXPECT_EQ(h.celda(FilaDatos, int(esperadas.size()) - 1).numero, 8);
}

TEST_F(ExportarTest, EncabezadosComoLosDeclaraLaSentenciaOLaTabla)
{
    CrearTabla(2);
    // Aliases holding quotes, blanks and mixed case, and a plain column in mixed case.
    const QString sql = QStringLiteral("SELECT id AS \"Código \"\"Central\"\"\", nombre AS NombreMixto,"
                                       " valor AS \"Valor Total\", fecha AS FechaDeCorte FROM expprueba ORDER BY id");
    const QString escrito
        = ExportarConsulta(bd.con(), sql, {}, QStringLiteral("expprueba"), ruta(QStringLiteral("h.xlsx")), Fecha);
    const Hoja h = AbrirLibro(escrito).hojas[0];
    // Each alias appears as written in the statement, with its doubled quotes turned back into
    // single ones, and with its blanks and case kept.
    EXPECT_EQ(Encabezados(h, 4),
        (QStringList{QStringLiteral("Código \"Central\""), QStringLiteral("NombreMixto"), QStringLiteral("Valor Total"),
            QStringLiteral("FechaDeCorte")}));
    // Row 2 of the data holds id 2, read as a double.
    EXPECT_EQ(h.celda(FilaDatos + 1, 0).valor(), QVariant(2.0));

    // The distribution's result tables export with the names they declare, whatever the engine folds.
    for (const char* tabla : {"ResultadosDistr", "ResumenDistr", "ResumenDistrRedAb"}) {
        SCOPED_TRACE(tabla);
        const QString t = QString::fromLatin1(tabla);
        // The tables are queried in lower-case SQL, yet the headers must match the schema's
        // declared spelling.
        const QString archivo = ExportarConsulta(bd.con(),
            QStringLiteral("select * from ") + t + QStringLiteral(" where TipoDistribucion=1"), {}, t,
            ruta(t + QStringLiteral(".xlsx")), Fecha);
        const QStringList declaradas = Declaradas(tabla);
        EXPECT_EQ(Encabezados(AbrirLibro(archivo).hojas[0], int(declaradas.size())), declaradas);
    }
    // What the engines do to names, and back: a column as its table declares it, an alias as written.
    const QString declarada
        = Esquema::Buscar(QStringLiteral("ResultadosDistr"))->columna(QStringLiteral("IDSUBCOMPONENTE"))->nombre;
    // EncabezadosDeclarados gets the names as an engine might return them: lower-cased, or an
    // alias without its quotes. From the statement it gives back the declared column name, the
    // alias as written, and "Suma" in place of "suma".
    EXPECT_EQ(EncabezadosDeclarados(
                  {QStringLiteral("idsubcomponente"), QStringLiteral("Código Central"), QStringLiteral("suma")},
                  QStringLiteral("SELECT IDSUBCOMPONENTE, x AS \"Código \"\"Central\"\"\", SUM(y) AS Suma"
                                 " FROM ResultadosDistr GROUP BY IDSUBCOMPONENTE")),
        (QStringList{declarada, QStringLiteral("Código \"Central\""), QStringLiteral("Suma")}));
}

// Every number is a number cell as the database holds it, with a display format that shows it
// (whole numbers without decimals, the others with theirs); no cell of the sheet holds the statement
// or a bound value's name.
TEST_F(ExportarTest, NumerosConFormatoYNingunaSentenciaEnLaHoja)
{
    CrearTabla(4);
    // After the two updates, rows 1 to 4 hold valor 0.375, 1.0, 1.5 and 1234.25.
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("UPDATE expprueba SET valor = :v WHERE id = 1"), {{QStringLiteral("v"), 0.375}});
    Consulta::Ejecutar(
        bd.con(), QStringLiteral("UPDATE expprueba SET valor = :v WHERE id = 4"), {{QStringLiteral("v"), 1234.25}});
    // Every row's name is 'fila', so none of the twelve WHEN values "Item n" matches. Each row
    // falls to ELSE 13, and the order is left to id.
    QString orden = QStringLiteral("CASE nombre");
    ParametrosConsulta params;
    for (int i = 1; i <= 12; ++i) {
        orden += QStringLiteral(" WHEN :i%1 THEN %1").arg(i);
        params.push_back({QStringLiteral("i%1").arg(i), QStringLiteral("Item %1").arg(i)});
    }
    // The apostrophe in this bound value must not break the statement. All four rows pass the <>
    // filter.
    params.push_back({QStringLiteral("nombre"), QStringLiteral("O'Higgins")});
    const QString sql = QStringLiteral("SELECT id, valor FROM expprueba WHERE nombre <> :nombre ORDER BY ") + orden
        + QStringLiteral(" ELSE 13 END, id");
    const QString escrito
        = ExportarConsulta(bd.con(), sql, params, QStringLiteral("resumen"), ruta(QStringLiteral("r.xlsx")), Fecha);
    const Libro l = AbrirLibro(escrito);
    const Hoja& h = l.hojas[0];
    EXPECT_EQ(h.filasUsadas(), FilaDatos + 4);
    // No cell may hold "SELECT", a colon or "Item". That shows neither the statement, nor a
    // parameter name, nor a bound value landed in the sheet.
    for (int f = 0; f < h.filasUsadas(); ++f)
        for (int c = 0; c < h.columnasUsadas(); ++c) {
            const QString t = h.celda(f, c).texto;
            EXPECT_FALSE(t.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive) || t.contains(u':')
                || t.contains(QStringLiteral("Item")))
                << f << "," << c << ": " << t.toStdString();
        }
    struct Esperado {
        double id, valor;
        const char* formatoValor;
    } esperados[] = {{1, 0.375, "#,##0.0#########"}, {2, 1.0, "#,##0"}, {3, 1.5, "#,##0.0#########"},
        {4, 1234.25, "#,##0.0#########"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Celda& id = h.celda(FilaDatos + i, 0);
        const Celda& valor = h.celda(FilaDatos + i, 1);
        ASSERT_EQ(id.tipo, TipoCelda::Numero);
        ASSERT_EQ(valor.tipo, TipoCelda::Numero);
        EXPECT_EQ(id.numero, esperados[i].id);
        EXPECT_EQ(valor.numero, esperados[i].valor);
        EXPECT_EQ(l.formatoDe(id.formato).formatoNumero, QStringLiteral("#,##0"));
        EXPECT_EQ(l.formatoDe(valor.formato).formatoNumero, QString::fromLatin1(esperados[i].formatoValor));
    }
}

// Every column is as wide as its header and the widest value it shows (a character a digit), so no
// figure reads "###" in a spreadsheet program; a long text is capped, it runs on over the next cells.
TEST_F(ExportarTest, CadaColumnaTanAnchaComoLoQueMuestra)
{
    CrearTabla(3);
    // This amount has eleven integer digits, and the date carries a time, so both need a wide
    // column.
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE expprueba SET valor = :v, fecha = :f WHERE id = 2"),
        {{QStringLiteral("v"), 36980815403.87}, {QStringLiteral("f"), QDateTime(QDate(2024, 12, 31), QTime(23, 59))}});
    // The bound 100-character text fills column 2, which has no numbers or dates to size it.
    const QString escrito = ExportarConsulta(bd.con(),
        QStringLiteral("SELECT id, valor, CAST(:largo AS VARCHAR(200)) AS nombre, fecha FROM expprueba ORDER BY id"),
        {{QStringLiteral("largo"), QString(100, u'x')}}, QStringLiteral("expprueba"),
        ruta(QStringLiteral("anchos.xlsx")), Fecha);
    const Libro l = AbrirLibro(escrito);
    const Hoja& h = l.hojas[0];
    // A column with no recorded width counts as 0, so a missing width fails the checks below.
    const auto ancho = [&h](int c) { return h.anchos.count(c) ? h.anchos.at(c) : 0.0; };
    // As the engine keeps them (a REAL may be single precision): the amount of eleven digits, the date
    // of the second row; the date under the title too.
    ASSERT_GT(h.celda(FilaDatos + 1, 1).numero, 3.6e10);
    ASSERT_EQ(h.celda(FilaDatos + 1, 3).tipo, TipoCelda::Fecha);
    // The scan starts at row 1, so the export date under the title is checked too. The shown text
    // of each number or date cell must fit its column's width.
    for (int f = 1; f < h.filasUsadas(); ++f)
        for (int c = 0; c < 4; ++c) {
            const Celda& x = h.celda(f, c);
            if (x.tipo == TipoCelda::Numero || x.tipo == TipoCelda::Fecha) {
                const QString mostrado = TextoCelda(x, l.formatoDe(x.formato));
                EXPECT_GE(ancho(c), mostrado.size()) << mostrado.toStdString();
            }
        }
    // The 100-character text widens its column, but only up to a cap between 40 and 60.
    EXPECT_GE(ancho(2), 40);
    EXPECT_LE(ancho(2), 60);
}

TEST_F(ExportarTest, UnaEscrituraFallidaNombraElArchivoDelUsuario)
{
    const QString destino = ruta(QStringLiteral("mío.xlsx"));
    try {
        // EscribirConReemplazo hands the function a temporary path. Writing to column 20000 makes
        // the writer fail inside it, so the error reaches the caller as ErrorUsuario.
        EscribirConReemplazo(destino, [](const QString& temporal) {
            EscritorXlsx w(temporal, true);
            w.AgregarHoja(QStringLiteral("Datos"));
            w.Escribir(0, 20000, Celda::DeTexto(QStringLiteral("fuera")), 0); // past the last column
            w.Cerrar();
        });
        ADD_FAILURE() << "no falló";
    } catch (const ErrorUsuario& e) {
        // The message names the user's destination in quotes.
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("\"") + destino + QStringLiteral("\"")))
            << e.texto().toStdString();
        // The text must not mention a name holding ".mío.xlsx.", only the user's own path.
        EXPECT_FALSE(e.texto().contains(QStringLiteral(".mío.xlsx."))) << e.texto().toStdString();
    }
    EXPECT_FALSE(QFile::exists(destino));
    // No file with "mío" in its name, hidden files included, is left in the folder.
    EXPECT_TRUE(QDir(bd.carpeta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("mío")).isEmpty());
}

TEST_F(ExportarTest, LibreOfficeLeeLaExportacion)
{
    // The test is skipped when the soffice program is not installed.
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    CrearTabla(2);
    const QString escrito = ExportarConsulta(bd.con(), QStringLiteral("SELECT id, valor FROM expprueba ORDER BY id"),
        {}, QStringLiteral("expprueba"), ruta(QStringLiteral("lo.xlsx")), Fecha);
    QTemporaryDir salida;
    const QString csv
        = prueba::ConvertirConSoffice(escrito, prueba::FiltroCsvSoffice(1), QStringLiteral("csv"), salida.path());
    // An empty path means the conversion to CSV produced nothing.
    ASSERT_FALSE(csv.isEmpty());
    const QStringList lineas = QString::fromUtf8(Contenido(csv)).split(u'\n');
    // The output needs at least 7 lines: title, date, two empty rows, headers and two data rows.
    ASSERT_GE(lineas.size(), 7);
    // The sheet has two columns, so a one-cell row ends with a comma.
    EXPECT_EQ(lineas[0].trimmed(), QStringLiteral("expprueba,"));
    // Day, month abbreviation (in LibreOffice's own language), year: the regional date format.
    EXPECT_EQ(lineas[1].trimmed(), QStringLiteral("6/May/2024 07:08,"));
    EXPECT_EQ(lineas[5].trimmed(), QStringLiteral("1,0.5"));
    // Row 2's valor 1.0 is whole, so its "#,##0" format shows it as "1".
    EXPECT_EQ(lineas[6].trimmed(), QStringLiteral("2,1"));
}

} // namespace
} // namespace peln
