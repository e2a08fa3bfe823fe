// Operators' files through the path a user takes: a file on disk, the mapping by
// name, the normaliser and the posting, the format's rules, and the accept. Each
// case table gives the file's rows and what comes of each: stored, or refused
// with its message in the format's log.

#include "FixturaImportacion.h"
#include "LibroPrueba.h"
#include "data/Error.h"
#include "import/CicloCargue.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/Validacion.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

class Archivos : public ::testing::Test {
protected:
    EntornoImportacion e;
    QTemporaryDir dir;

    QString escribir(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = QDir(dir.path()).filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return ruta;
    }

    // The wizard's run on the file (columns mapped by name) and the format's rules.
    ResultadoPosteo importar(const QString& tabla, const QString& ruta, QChar decimal = u',', QChar lista = u';',
        Codificacion codificacion = Codificacion::Utf8)
    {
        OpcionesLectura o;
        o.tipo = TipoPorExtension(ruta);
        o.separador = lista;
        o.codificacion = codificacion;
        o.separadorDecimal = decimal;
        auto fuente = AbrirFuente(ruta, o);
        const ContextoCargue c = e.contexto(tabla);
        Normalizador n(e.con(), c);
        ControlPosteo control;
        control.separadorDecimal = decimal;
        const ResultadoPosteo r
            = PostearFilas(e.con(), c, *fuente, MapeoAutomatico(tabla, fuente->columnas()), n, control);
        e.validar(tabla);
        return r;
    }

    // "Yes" to keeping the load, as the window asks it.
    void aceptar(const QString& tabla)
    {
        CicloCargue ciclo(e.con(), e.interaccion);
        e.interaccion.Responder(false); // do not save the imported rows
        ciclo.FinalizarCargue(tabla.toUpper(), e.contexto(tabla));
    }

    QStringList log(const QString& tabla, const QString& columna)
    {
        QStringList r = e.filas(QStringLiteral("SELECT %1, Error FROM %2").arg(columna, TablaLog(tabla)));
        r.sort();
        return r;
    }
};

// -------- the normaliser's codes reach the table

TEST_F(Archivos, LasCentralesConCoordenadasMalasSeRechazanYLasBuenasTomanSuIdentificador)
{
    const QString ruta = escribir("cxh1.csv",
        "IdOperador;IdLocalidad;IdCentral;NombreCentral;IdProveedor;ClaseCentral;TiempoLlamada;CoordX;CoordY;"
        "LineasEnEquipo\n"
        "1;05001;C1;UNO;7;LS;3;6:15:00;75:30:00;100\n"
        "1;05001;C2;DOS;7;LS;3;6-15-00;75:30:00;100\n"
        "1;05001;C3;TRES;7;LS;3;6:15:00;abc;100\n"
        "1;05001;C4;CUATRO;7;LS;3;6:15:00,1234567890;75:30:00;100\n"
        "1;05001;C5;CINCO;7;LS;3;6:15:00;75:30:00,123456789;100\n"
        "1;05002;C6;SEIS;7;LS;3;6:15:00;75:30:00;100\n");
    const ResultadoPosteo r = importar("CXH1", ruta);
    EXPECT_EQ(r.leidas, 6);
    EXPECT_EQ(r.posteadas, 6);
    EXPECT_EQ(r.errores, 0);
    EXPECT_EQ(log("CXH1", "IdCentral"),
        QStringList({"C2|Coordenada X Invalida", "C3|Coordenada Y Invalida", "C4|Coordenada X Excede Longitud (15 max)",
            "C5|Coordenada Y Excede Longitud (15 max)"}));
    // The log keeps the long coordinate whole.
    EXPECT_EQ(e.filas("SELECT CoordX FROM CXH1TmpLog WHERE IdCentral = 'C4'"), QStringList{"6:15:00,1234567890"});
    aceptar("CXH1");
    EXPECT_EQ(e.filas("SELECT c.IdLocalidad, c.IdCentral FROM CXH1 c JOIN CodigosCentrales k ON k.IDCentral = "
                      "c.CodCentral AND k.IdCentralStr = c.IdCentral AND k.IdLocalidad = c.IdLocalidad WHERE "
                      "c.Loaded = 0 AND c.CodCentral > 0 ORDER BY c.IdCentral"),
        QStringList({"05001|C1", "05002|C6"}));
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CodigosCentrales"), 2);
}

TEST_F(Archivos, LasRutasANombreDeCentralesDeOtraLocalidadSeRechazanYLaRutaIConservaSuCodigo)
{
    importar("CXH1",
        escribir("cxh1.csv",
            "IdOperador;IdLocalidad;IdCentral;NombreCentral;IdProveedor;ClaseCentral;TiempoLlamada;CoordX;CoordY;"
            "LineasEnEquipo\n"
            "1;05001;C1;UNO;7;LS;3;6:15:00;75:30:00;100\n"
            "1;05001;C8;OCHO;7;RSU;3;6:15:00;75:30:00;100\n"
            "1;05002;C6;SEIS;7;LS;3;6:15:00;75:30:00;100\n"
            "2;05001;C9;NUEVE;7;LS;3;6:15:00;75:30:00;100\n"));
    aceptar("CXH1");
    ASSERT_EQ(e.contar("SELECT COUNT(*) FROM CXH1 WHERE Loaded = 0 AND CodCentral > 0"), 4);
    const int c1 = e.contar("SELECT CodCentral FROM CXH1 WHERE IdCentral = 'C1'");
    const int c8 = e.contar("SELECT CodCentral FROM CXH1 WHERE IdCentral = 'C8'");

    const ResultadoPosteo r = importar("TRH2",
        escribir("trh2.csv",
            "IdOperador;IdLocalidad;IdLocalidadOrigen;IdOperadorOrigen;IdCentralOrigen;IdLocalidadDestino;"
            "IdOperadorDestino;IdCentralDestino;TipoRuta;Trafmin01in\n"
            "1;05001;05001;1;C1;05001;1;C6;D;10\n" // C6 lies in 05002
            "1;05001;05001;1;C7;05001;1;C1;D;10\n" // C7 does not exist
            "1;05001;05001;1;C1;05001;2;C9;I;10\n" // to the other operator
            "1;05001;05001;1;C8;05001;1;C1;D;10,5\n"));
    EXPECT_EQ(r.posteadas, 4);
    EXPECT_EQ(log("TRH2", "IdCentralOrigen"),
        QStringList({"C1|Central Destino Inexistente en CXH1", "C7|Central Origen Inexistente en CXH1"}));
    aceptar("TRH2");
    EXPECT_EQ(e.filas("SELECT IdCentralOrigen, IdCentralDestino, TipoRuta, CodCentralOrigen, Trafmin01in FROM TRH2 "
                      "WHERE Loaded = 0 ORDER BY IdCentralOrigen"),
        QStringList({QStringLiteral("C1|C9|I|%1|10").arg(c1), QStringLiteral("C8|C1|D|%1|10.5").arg(c8)}));
    // Every accepted route has both codes: none is left out of the routing module.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM TRH2 WHERE CodCentralOrigen IS NULL OR CodCentralDestino IS NULL"), 0);
    EXPECT_EQ(e.contar("SELECT CodCentralDestino FROM TRH2 WHERE IdCentralOrigen = 'C8'"), c1);
}

// -------- numbers

TEST_F(Archivos, UnNumeroQueNoSeLeeConElSeparadorDecimalElegidoSeRechazaNombrandoColumnaYValor)
{
    struct Caso {
        const char* valor;
        QChar decimal;
        const char* guardado; // empty: refused
    };
    const Caso casos[] = {
        {"1234,56", u',', "1234.56"},
        {"1234.56", u',', ""},
        // Thousands grouped in threes by the separator that is not the decimal one.
        {"1.234,56", u',', "1234.56"},
        {"13.076,5", u',', "13076.5"},
        {"1.234.567", u',', "1234567"},
        {"12.34,5", u',', ""},
        {"1.2345,6", u',', ""},
        {"MIL", u',', ""},
        {"-7", u',', "7"}, // the normaliser's absolute value
        {"", u',', "0"}, // an empty value is read as 0
        {"1,5E2", u',', "150"},
        {"1234.56", u'.', "1234.56"},
        {"1234,56", u'.', ""},
        {"1,234.56", u'.', "1234.56"},
        {"1.234,56", u'.', ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 con \"%2\"").arg(QLatin1String(c.valor), c.decimal).toStdString());
        e.sql("DELETE FROM GH1");
        e.sql("DELETE FROM GH1TmpLog");
        const QChar lista = c.decimal == u',' ? u';' : u',';
        const QStringList cabecera = {"IdOperador", "IdLocalidad", "CantFacturasMes", "CantRegistrosHora"};
        const QStringList fila = {"1", "05001", QStringLiteral("\"%1\"").arg(QLatin1String(c.valor)), "3"};
        const QString ruta = escribir("gh1.csv", (cabecera.join(lista) + u'\n' + fila.join(lista) + u'\n').toUtf8());
        const ResultadoPosteo r = importar("GH1", ruta, c.decimal, lista);
        if (*c.guardado) {
            EXPECT_EQ(r.errores, 0);
            EXPECT_EQ(e.filas("SELECT CantFacturasMes, CantRegistrosHora FROM GH1"),
                QStringList{QStringLiteral("%1|3").arg(QLatin1String(c.guardado))});
        } else {
            EXPECT_EQ(r.errores, 1);
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1"), 0);
            EXPECT_EQ(e.filas("SELECT Error FROM GH1TmpLog"),
                QStringList{QStringLiteral("Fila 2: Valor no numérico \"%1\" en la columna CantFacturasMes "
                                           "(separador decimal \"%2\").")
                                .arg(QLatin1String(c.valor), c.decimal)});
        }
    }
}

TEST_F(Archivos, UnaColumnaNumericaFueraDelVocabularioDelNormalizadorTambienSeRechaza)
{
    const QString ruta = escribir("trh2.csv",
        "IdOperador;IdLocalidad;IdLocalidadOrigen;IdOperadorOrigen;IdCentralOrigen;IdLocalidadDestino;"
        "IdOperadorDestino;IdCentralDestino;TipoRuta;Trafmin01in;E1Activos\n"
        "1;05001;05001;1;C1;05001;1;C2;D;mil;2\n"
        "1;05001;05001;1;C1;05001;1;C2;D;3;2.5\n");
    const ResultadoPosteo r = importar("TRH2", ruta);
    EXPECT_EQ(r.posteadas, 0);
    EXPECT_EQ(log("TRH2", "TipoRuta"),
        QStringList({"D|Fila 2: Valor no numérico \"MIL\" en la columna Trafmin01in (separador decimal \",\").",
            "D|Fila 3: Valor no numérico \"2.5\" en la columna E1Activos (separador decimal \",\")."}));
}

// -------- rows and cells

// A row of another width than the header loses nothing when its extra cells are
// empty or the cells it lacks are its last ones: it is stored. It is refused, with
// its row and both counts, when a cell with a value would be dropped or when it
// writes its empty cells and still falls short (a cell before them is missing).
TEST_F(Archivos, UnaFilaDeOtroAnchoSeGuardaSiNadaSePierdeYSeRechazaSiSePierdeAlgo)
{
    struct Caso {
        const char* nombre;
        QByteArray
            filas; // after the header IdOperador;IdLocalidad;CantFacturasMes;CantRegistrosHora;CantRegistrosFactura
        QStringList guardadas; // IdLocalidad|CantFacturasMes|CantRegistrosHora|CantRegistrosFactura
        QStringList rechazos;
    };
    const Caso casos[] = {
        {"separador al final de cada fila", "1;05001;5;3;2;\n1;05002;6;4;1;\n1;11001;7;5;0;\n",
            {"05001|5|3|2", "05002|6|4|1", "11001|7|5|0"}, {}},
        {"varias celdas vacías de más", "1;05001;5;3;2;;;\n", {"05001|5|3|2"}, {}},
        {"faltan las últimas celdas vacías", "1;05001;5;3\n1;05002;6\n1;11001;7;4;\n",
            {"05001|5|3|0", "05002|6|0|0", "11001|7|4|0"}, {}},
        {"una celda con valor de más", "1;05001;5;3;2;9\n1;05002;6;4;1\n", {"05002|6|4|1"},
            {"Fila 2: la fila tiene 6 campos y el encabezado 5"}},
        {"valor tras celdas vacías de más", "1;05001;5;3;2;;8\n", {},
            {"Fila 2: la fila tiene 7 campos y el encabezado 5"}},
        {"falta una celda antes de las vacías", "1;05001;;\n1;05002;6;4;1\n", {"05002|6|4|1"},
            {"Fila 2: la fila tiene 4 campos y el encabezado 5"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        e.sql("DELETE FROM GH1");
        e.sql("DELETE FROM GH1TmpLog");
        const QString ruta = escribir(
            "gh1.csv", "IdOperador;IdLocalidad;CantFacturasMes;CantRegistrosHora;CantRegistrosFactura\n" + c.filas);
        const ResultadoPosteo r = importar("GH1", ruta);
        EXPECT_EQ(r.posteadas, c.guardadas.size());
        EXPECT_EQ(e.filas("SELECT IdLocalidad, CantFacturasMes, CantRegistrosHora, CantRegistrosFactura FROM GH1 "
                          "ORDER BY IdLocalidad"),
            c.guardadas);
        EXPECT_EQ(e.filas("SELECT Error FROM GH1TmpLog"), c.rechazos);
    }
}

// The rows the user sees: the header is line 1, a blank line and a quoted line end
// count; a refused row keeps its values in the log as far as they go.
TEST_F(Archivos, UnaFilaQuePierdeCeldasSeRechazaConLaFilaQueVeElUsuario)
{
    const QString ruta = escribir("gh1.csv",
        "IdOperador,IdLocalidad,CantFacturasMes\n"
        "1,05001,1234\n"
        "1,05001,1234,56\n"
        "\n"
        "1,05001\n"
        "1,\"0\n5\",7,9\n"
        "1,05002\n"
        "1,05002,8\n");
    const ResultadoPosteo r = importar("GH1", ruta, u'.', u',');
    EXPECT_EQ(r.posteadas, 4);
    EXPECT_EQ(r.errores, 2);
    EXPECT_EQ(log("GH1", "IdLocalidad"),
        QStringList({"0\n5|Fila 6: la fila tiene 4 campos y el encabezado 3",
            "05001|Fila 3: la fila tiene 4 campos y el encabezado 3"}));
    EXPECT_EQ(e.filas("SELECT IdLocalidad, CantFacturasMes FROM GH1 ORDER BY CantFacturasMes, IdLocalidad"),
        QStringList({"05001|0", "05002|0", "05002|8", "05001|1234"}));
}

// A workbook written by a script: a formula gives its stored result; one whose result
// the file does not hold (no <v>, or an empty one where the result is a number) refuses
// its row, never becomes 0; an empty text result (t="str") is an empty text. A cell
// with a value past the header's columns refuses its row; an empty one does not.
TEST_F(Archivos, UnaFormulaSinResultadoGuardadoRechazaSuFilaYNuncaValeCero)
{
    struct Caso {
        const char* nombre;
        QByteArray celdas; // of row 2, after A2 (IdOperador 1) and B2 (IdLocalidad 05001)
        const char* guardado; // CostoLineaInalambrica; null: refused
        const char* rechazo;
    };
    const Caso casos[] = {
        {"sin <v>", R"(<c r="C2"><f>1000+0.5</f></c>)", nullptr,
            "la celda C2 tiene una fórmula sin resultado guardado"},
        {"<v> vacío", R"(<c r="C2"><f>1000+0.5</f><v></v></c>)", nullptr,
            "la celda C2 tiene una fórmula sin resultado guardado"},
        {"<v/>", R"(<c r="C2"><f>1000+0.5</f><v/></c>)", nullptr,
            "la celda C2 tiene una fórmula sin resultado guardado"},
        {"resultado guardado", R"(<c r="C2"><f>1000+0.5</f><v>1000.5</v></c>)", "1000.5", ""},
        {"texto vacío como resultado", R"(<c r="C2"><v>7</v></c><c r="D2" t="str"><f>""</f><v></v></c>)", "7", ""},
        {"texto como resultado", R"(<c r="C2" t="str"><f>"8"</f><v>8</v></c>)", "8", ""},
        {"celda vacía más allá del encabezado", R"(<c r="C2"><v>9</v></c><c r="E2" s="1"/>)", "9", ""},
        {"valor más allá del encabezado", R"(<c r="C2"><v>9</v></c><c r="E2"><v>4</v></c>)", nullptr,
            "la fila tiene 5 campos y el encabezado 4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        e.sql("DELETE FROM InH1");
        e.sql("DELETE FROM InH1TmpLog");
        const QString ruta = QDir(dir.path()).filePath("inh1.xlsx");
        EscribirZip(ruta,
            LibroDeUnaHoja(Hoja(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IdOperador</t></is></c>)"
                                R"(<c r="B1" t="inlineStr"><is><t>IdLocalidad</t></is></c>)"
                                R"(<c r="C1" t="inlineStr"><is><t>CostoLineaInalambrica</t></is></c>)"
                                R"(<c r="D1" t="inlineStr"><is><t>Nota</t></is></c></row>)"
                                R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>05001</t></is></c>)"
                + c.celdas + "</row>")));
        const ResultadoPosteo r = importar("InH1", ruta);
        if (c.guardado) {
            EXPECT_EQ(r.errores, 0);
            EXPECT_EQ(e.filas("SELECT CostoLineaInalambrica FROM InH1"), QStringList{QString::fromUtf8(c.guardado)});
        } else {
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM InH1"), 0);
            EXPECT_EQ(e.filas("SELECT Error FROM InH1TmpLog"),
                QStringList{QStringLiteral("Fila 2: %1").arg(QString::fromUtf8(c.rechazo))});
        }
    }
}

// A fraction in a whole-number column is no value of it: the row is refused naming the
// row, the column and the value, never stored rounded (an exchange under operator 2).
TEST_F(Archivos, UnaFraccionEnUnaColumnaDeEnterosSeRechazaConFilaColumnaYValor)
{
    struct Caso {
        const char* tabla;
        QByteArray datos;
        const char* columna;
        const char* valor; // null: stored
    };
    const QByteArray cxh1 = "IdOperador;IdLocalidad;IdCentral;NombreCentral;IdProveedor;ClaseCentral;CoordX;CoordY\n";
    const QByteArray inh2 = "IdOperador;IdLocalidad;FInferior;FSuperior;Consecutivo\n";
    const Caso casos[] = {
        {"CXH1", cxh1 + "1,5;05001;C1;UNO;7;LS;6:15:00;75:30:00\n", "IdOperador", "1,5"},
        {"CXH1", cxh1 + "1;05001;C1;UNO;7,9;LS;6:15:00;75:30:00\n", "IdProveedor", "7,9"},
        {"CXH1", cxh1 + "-1,5;05001;C1;UNO;7;LS;6:15:00;75:30:00\n", "IdOperador", "1,5"},
        {"CXH1", cxh1 + "1,0;05001;C1;UNO;7,00;LS;6:15:00;75:30:00\n", "IdOperador", nullptr},
        {"InH2", inh2 + "1;05001;800;900;2,7\n", "Consecutivo", "2,7"},
        {"InH2", inh2 + "1;05001;800;900;2,0\n", "Consecutivo", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.datos.toStdString());
        const QString tabla = QString::fromLatin1(c.tabla);
        e.sql(QStringLiteral("DELETE FROM %1").arg(tabla));
        e.sql(QStringLiteral("DELETE FROM %1").arg(TablaLog(tabla)));
        const ResultadoPosteo r = importar(tabla, escribir("datos.csv", c.datos));
        if (c.valor) {
            EXPECT_EQ(r.posteadas, 0);
            EXPECT_EQ(r.errores, 1);
            EXPECT_EQ(e.filas(QStringLiteral("SELECT Error FROM %1").arg(TablaLog(tabla))),
                QStringList{QStringLiteral("Fila 2: Valor con decimales \"%1\" en la columna %2, que solo admite "
                                           "números enteros.")
                                .arg(QLatin1String(c.valor), QLatin1String(c.columna))});
        } else {
            EXPECT_EQ(r.posteadas, 1);
            EXPECT_EQ(r.errores, 0);
            // Stored under operator 1 (kept, or moved to the log by a rule of the format).
            EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdOperador = 1").arg(tabla))
                    + e.contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdOperador = 1").arg(TablaLog(tabla))),
                1);
        }
    }
    // Nothing reached the table under another operator or supplier.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM CXH1 WHERE IdOperador = 2 OR IdProveedor = 8"), 0);
}

// A spreadsheet's "Unicode text" export (UTF-16 with its mark, tab-separated) is read
// as it is, whatever encoding the wizard was left at.
TEST_F(Archivos, UnTextoUnicodeDeHojaDeCalculoSeLeePorSuMarca)
{
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray datos = utf16(QStringLiteral("IdOperador\tIdLocalidad\tIdCentral\tNombreCentral\tIdProveedor\t"
                                                  "ClaseCentral\tCoordX\tCoordY\r\n"
                                                  "1\t05001\tC1\tÑuñoa\t7\tLS\t6:15:00\t75:30:00\r\n"
                                                  "1\t05001\tC2\tSan José\t7\tLS\t6:15:00\t75:30:00\r\n"));
    for (const Codificacion cod : {Codificacion::Utf8, Codificacion::Windows1252}) {
        SCOPED_TRACE(int(cod));
        e.sql("DELETE FROM CXH1");
        e.sql("DELETE FROM CXH1TmpLog");
        const ResultadoPosteo r = importar("CXH1", escribir("centrales.txt", datos), u',', u'\t', cod);
        EXPECT_EQ(r.posteadas, 2);
        EXPECT_EQ(e.filas("SELECT IdCentral, NombreCentral FROM CXH1 ORDER BY IdCentral"),
            QStringList({"C1|ÑUÑOA", "C2|SAN JOSÉ"}));
    }
}

// Rows the engine itself refuses for their values (here a trigger of the test's own), among many rows
// posted together: only those rows go to the log, with their rows in the file and the
// engine's words; every other row is stored once, in the file's order, on both engines.
TEST_F(Archivos, UnaFilaQueElMotorRechazaVaAlLogSolaYLasDemasSeGuardanEnOrden)
{
    if (EnPostgres()) {
        e.sql("CREATE FUNCTION trece() RETURNS trigger AS $$ BEGIN IF NEW.cantfacturasmes IN (13, 77) THEN "
              "RAISE EXCEPTION 'trece no' USING ERRCODE = 'check_violation'; END IF; RETURN NEW; END $$ LANGUAGE "
              "plpgsql");
        e.sql("CREATE TRIGGER trece BEFORE INSERT ON gh1 FOR EACH ROW EXECUTE FUNCTION trece()");
    } else {
        e.sql("CREATE TRIGGER trece BEFORE INSERT ON GH1 WHEN NEW.CantFacturasMes IN (13, 77) BEGIN "
              "SELECT RAISE(ABORT, 'trece no'); END");
    }
    QByteArray datos = "IdOperador,IdLocalidad,CantFacturasMes\n";
    for (int i = 1; i <= 100; ++i)
        datos += "1,05001," + QByteArray::number(i) + "\n";
    const QString ruta = escribir("gh1.csv", datos);
    OpcionesLectura o;
    o.separadorDecimal = u'.';
    auto fuente = AbrirFuente(ruta, o);
    const ContextoCargue c = e.contexto("GH1");
    Normalizador n(e.con(), c);
    ControlPosteo control;
    control.separadorDecimal = u'.';
    std::vector<qint64> avisadas;
    control.error
        = [&](qint64 fila, const QString&, const DisposicionFila&, const FilaImportada&) { avisadas.push_back(fila); };
    const ResultadoPosteo r = PostearFilas(e.con(), c, *fuente, MapeoAutomatico("GH1", fuente->columnas()), n, control);
    EXPECT_EQ(r.posteadas, 98);
    EXPECT_EQ(r.errores, 2);
    EXPECT_EQ(avisadas, (std::vector<qint64>{14, 78}));
    QStringList esperadas;
    for (int i = 1; i <= 100; ++i)
        if (i != 13 && i != 77)
            esperadas << QString::number(i);
    EXPECT_EQ(e.filas("SELECT CantFacturasMes FROM GH1 ORDER BY CantFacturasMes"), esperadas);
    if (!EnPostgres()) { // the engine's own order of the stored rows
        EXPECT_EQ(e.filas("SELECT CantFacturasMes FROM GH1 ORDER BY rowid"), esperadas);
    }
    const QStringList errores = e.filas("SELECT Error, CantFacturasMes FROM GH1TmpLog ORDER BY CantFacturasMes");
    ASSERT_EQ(errores.size(), 2);
    EXPECT_TRUE(errores[0].startsWith("Fila 14: ") && errores[0].contains("trece no") && errores[0].endsWith("|13"))
        << errores[0].toStdString();
    EXPECT_TRUE(errores[1].startsWith("Fila 78: ") && errores[1].contains("trece no") && errores[1].endsWith("|77"))
        << errores[1].toStdString();
}

// The load's columns are fixed once, from the mapping: one made of copies of the
// column names (other strings, another case) posts the same, and a column the
// normaliser writes into some rows only (an "I" route's destination) is there in the
// first and the last row and empty in those between, batch after batch.
TEST_F(Archivos, LasColumnasDelCargueSeFijanUnaVezDesdeElMapeo)
{
    const int n = 3000;
    QByteArray datos = "IdLocalidadOrigen,IdOperadorOrigen,IdCentralOrigen,TipoRuta\n";
    for (int i = 1; i <= n; ++i) {
        const bool rutaI = i == 1 || i == n || i % 1000 == 0;
        // Row 1500 has no number of operator: to the log, with the codes of its row.
        datos += "05001," + QByteArray(i == 1500 ? "uno" : "1") + ",C" + QByteArray::number(i) + ","
            + (rutaI ? "i" : "T") + "\n";
    }
    const QString ruta = escribir("trh2.csv", datos);
    auto fuente = AbrirFuente(ruta, OpcionesLectura());
    Mapeo mapeo = MapeoAutomatico("TRH2", fuente->columnas());
    ASSERT_EQ(mapeo.pares.size(), 4u);
    for (ParMapeo& p : mapeo.pares) {
        p.columna = QString::fromUtf8(p.columna.toLower().toUtf8());
        p.archivo = QString::fromUtf8(p.archivo.toUtf8());
    }
    const ContextoCargue c = e.contexto("TRH2");
    Normalizador normalizador(e.con(), c);
    ControlPosteo control;
    QStringList avisadas;
    control.error = [&](qint64 fila, const QString&, const DisposicionFila& columnas, const FilaImportada& valores) {
        QStringList campos;
        for (std::size_t k = 0; k < valores.size(); ++k)
            if (!valores[k].isEmpty())
                campos << columnas.nombre(k).toUpper() + u'=' + valores[k];
        avisadas << QString::number(fila) + u':' + campos.join(u',');
    };
    const ResultadoPosteo r = PostearFilas(e.con(), c, *fuente, mapeo, normalizador, control);
    EXPECT_EQ(r.leidas, n);
    EXPECT_EQ(r.posteadas, n - 1);
    EXPECT_EQ(r.errores, 1);

    // Row i of the file (row i + 1 as the user sees it) takes the temporary codes -i.
    QStringList esperadas;
    for (int i = 1; i <= n; ++i)
        if (i != 1500)
            esperadas << QStringLiteral("05001|1|C%1|%2|%3|-%1|-%1")
                             .arg(i)
                             .arg(i == 1 || i == n || i % 1000 == 0 ? "I|X" : "T|-") // "-": null
                             .arg(c.idVersion);
    EXPECT_EQ(e.filas("SELECT IdLocalidadOrigen, IdOperadorOrigen, IdCentralOrigen, TipoRuta, IdCentralDestino, "
                      "IdVersion, CodCentralOrigen, CodCentralDestino FROM TRH2 WHERE Loaded = 1 "
                      "ORDER BY CodCentralOrigen DESC"),
        esperadas);
    EXPECT_EQ(e.filas("SELECT IdCentralOrigen, TipoRuta, IdCentralDestino, CodCentralOrigen, CodCentralDestino FROM "
                      "TRH2TmpLog"),
        QStringList{"C1500|T|-|-1500|-1500"});
    EXPECT_EQ(avisadas,
        QStringList{QStringLiteral("1501:IDLOCALIDADORIGEN=05001,IDOPERADORORIGEN=UNO,IDCENTRALORIGEN=C1500,"
                                   "TIPORUTA=T,IDVERSION=%1,LOADED=1,CODCENTRALORIGEN=-1500,CODCENTRALDESTINO=-1500")
                        .arg(c.idVersion)});
}

TEST_F(Archivos, LosCodigosLleganSinBlancosAlrededor)
{
    const QString ruta = escribir("peh4.csv",
        "IdOperador;IdLocalidad;IdCentral;PorCanalizacion;RedMural;NivelCeraunico\n"
        " 1 ; 05001 ;  c1  ; 30 ;1;2\n");
    e.central("05001", "C1", "LS", 41);
    importar("PEH4", ruta);
    EXPECT_EQ(
        e.filas("SELECT IdOperador, IdLocalidad, IdCentral, PorCanalizacion FROM PEH4"), QStringList{"1|05001|C1|30"});
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM PEH4TmpLog"), 0);
    aceptar("PEH4");
    EXPECT_EQ(e.contar("SELECT CodCentral FROM PEH4 WHERE Loaded = 0"), 41);
}

// A null character in a value: that row is refused with its row, the others stored,
// on both engines (the server refuses such a text outright).
TEST_F(Archivos, UnCaracterNuloEnUnCampoRechazaSuFilaYLaCargaSigue)
{
    QByteArray datos = "IdOperador;IdLocalidad;IdCentral;PorCanalizacion\n1;05001;C1;30\n1;05001;C";
    datos += '\0';
    datos += "2;50\n1;05001;C3;70\n";
    const QString ruta = escribir("peh4.csv", datos);
    e.central("05001", "C1", "LS", 41);
    e.central("05001", "C3", "LS", 43);
    const ResultadoPosteo r = importar("PEH4", ruta);
    EXPECT_EQ(r.posteadas, 2);
    EXPECT_EQ(r.errores, 1);
    EXPECT_EQ(e.filas("SELECT IdCentral FROM PEH4 ORDER BY IdCentral"), QStringList({"C1", "C3"}));
    const QStringList errores = e.filas("SELECT Error, IdCentral FROM PEH4TmpLog WHERE Error LIKE 'Fila%'");
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].startsWith("Fila 3: La columna IdCentral contiene un carácter nulo.|C"))
        << errores[0].toStdString();
    EXPECT_FALSE(errores[0].contains(QChar(0)));
}

TEST_F(Archivos, UnDbfDeMasDe1024CamposSeRechazaComoLosDemasTipos)
{
    for (const int campos : {1024, 1025}) {
        SCOPED_TRACE(campos);
        QByteArray dbf(32, '\0');
        dbf[0] = 0x03;
        const int cabecera = 32 + 32 * campos + 1;
        dbf[8] = char(cabecera & 0xFF);
        dbf[9] = char(cabecera >> 8);
        dbf[10] = char((1 + campos) & 0xFF);
        dbf[11] = char((1 + campos) >> 8);
        for (int i = 0; i < campos; ++i) {
            QByteArray campo(32, '\0');
            const QByteArray nombre = "F" + QByteArray::number(i);
            campo.replace(0, nombre.size(), nombre);
            campo[11] = 'C';
            campo[16] = 1;
            dbf += campo;
        }
        dbf += char(0x0D);
        const QString ruta = escribir(QStringLiteral("campos%1.dbf").arg(campos), dbf);
        OpcionesLectura o;
        o.tipo = TipoFuente::Dbf;
        if (campos <= MaxColumnasFuente) {
            EXPECT_EQ(AbrirFuente(ruta, o)->columnas().size(), campos);
        } else {
            try {
                AbrirFuente(ruta, o);
                ADD_FAILURE() << "se leyó";
            } catch (const ErrorUsuario& x) {
                EXPECT_TRUE(x.texto().contains("más de 1024 columnas")) << x.texto().toStdString();
            }
        }
    }
}

TEST_F(Archivos, UnaEntidadExternaDeXmlSeInformaEnVezDeLeerseVacia)
{
    const QString ruta = escribir("gh1.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE filas [<!ENTITY secreto SYSTEM \"file:///etc/hostname\">]>\n"
        "<filas><fila><IdOperador>1</IdOperador><IdLocalidad>&secreto;</IdLocalidad></fila></filas>\n");
    OpcionesLectura o;
    o.tipo = TipoFuente::Xml;
    try {
        auto f = AbrirFuente(ruta, o);
        QStringList v;
        while (f->Siguiente(v)) { }
        ADD_FAILURE() << "se leyó";
    } catch (const ErrorUsuario& x) {
        EXPECT_TRUE(x.texto().contains("secreto")) << x.texto().toStdString();
    }
}

} // namespace

namespace {

struct FilaLeida {
    qint64 fila;
    QStringList valores;
    QString rechazo;
};

std::vector<FilaLeida> Leer(const QString& archivo)
{
    const QString ruta = QDir(QStringLiteral(PELN_ARCHIVOS_IMPORTAR)).filePath(archivo);
    OpcionesLectura o;
    o.tipo = TipoPorExtension(ruta);
    o.separadorDecimal = u',';
    auto f = AbrirFuente(ruta, o);
    EXPECT_EQ(f->columnas(), QStringList({"TEXTO", "NUMERO", "FECHA"}));
    std::vector<FilaLeida> r;
    QStringList v;
    while (f->Siguiente(v))
        r.push_back({f->filaVisible(), v, f->rechazo()});
    return r;
}

} // namespace

// A formula gives its stored result; one without a result refuses its row, never
// reads as empty. A date in the sheet arrives as the date it shows (the regional
// pattern d/mmm/yyyy), not as its serial number; rows are numbered as the sheet shows.
TEST(LibrosConFormulas, XlsxDaElResultadoGuardadoORechazaLaFila)
{
    const auto filas = Leer("formulas.xlsx");
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].fila, 2);
    EXPECT_EQ(filas[0].valores, QStringList({"a", "2", "15/ene/2024"}));
    EXPECT_EQ(filas[0].rechazo, "");
    EXPECT_EQ(filas[1].fila, 3);
    EXPECT_EQ(filas[1].rechazo, "la celda B3 tiene una fórmula sin resultado guardado");
    EXPECT_EQ(filas[1].valores[2], "15/ene/2024 12:00:00");
    EXPECT_EQ(filas[2].fila, 5);
    EXPECT_EQ(filas[2].valores, QStringList({"c", "7,5", "15/01/2024"}));
    EXPECT_EQ(filas[2].rechazo, "");
}

// The same workbook saved as .xls by a spreadsheet program, which stores the result
// of every formula: each formula gives it.
TEST(LibrosConFormulas, XlsDaElResultadoGuardadoDeCadaFormula)
{
    // The empty row between them is no row, as in the .xlsx; the next keeps its number.
    const auto filas = Leer("formulas.xls");
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].fila, 2);
    EXPECT_EQ(filas[0].valores, QStringList({"a", "2", "15/ene/2024"}));
    EXPECT_EQ(filas[1].fila, 3);
    EXPECT_EQ(filas[1].valores, QStringList({"b", "6", "15/ene/2024 12:00:00"}));
    EXPECT_EQ(filas[2].fila, 5);
    EXPECT_EQ(filas[2].valores, QStringList({"c", "7,5", "15/01/2024"}));
    for (const FilaLeida& f : filas)
        EXPECT_EQ(f.rechazo, "");
}

// A file that cannot be read names the row where it fails as the user sees it:
// the line of a text file (the header is line 1, a quoted line end counts). A row
// that is no UTF-8 is refused on its own, with the same line.
TEST_F(Archivos, UnArchivoDanadoNombraLaFilaQueVeElUsuario)
{
    struct Caso {
        const char* nombre;
        QByteArray datos;
        const char* fila; // the read stops there; none: that row alone is refused
        qint64 rechazada;
    };
    const Caso casos[] = {
        {"comilla sin cerrar", "A,B\n1,2\n\n3,\"x\ny\"\n4,\"5\n", "fila 6:", 0},
        {"UTF-8 inválido", "A,B\n1,2\n3,\"x\ny\"\n4,\xC3\x28\n5,6\n", nullptr, 5},
        {"UTF-8 inválido en la última línea", "A,B\n1,2\n3,\"x\ny\"\n4,\xC3", nullptr, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = escribir("danado.csv", c.datos);
        OpcionesLectura o;
        try {
            auto f = AbrirFuente(ruta, o);
            QStringList v;
            std::vector<qint64> rechazadas;
            while (f->Siguiente(v)) {
                if (f->rechazo().isEmpty())
                    continue;
                rechazadas.push_back(f->filaVisible());
                EXPECT_TRUE(f->rechazo().startsWith("el texto de la fila no es UTF-8 válido"))
                    << f->rechazo().toStdString();
            }
            if (c.fila) {
                ADD_FAILURE() << "se leyó";
            } else {
                EXPECT_EQ(rechazadas, std::vector<qint64>{c.rechazada});
            }
        } catch (const ErrorUsuario& x) {
            ASSERT_TRUE(c.fila) << x.texto().toStdString();
            EXPECT_TRUE(x.texto().contains(QLatin1String(c.fila))) << x.texto().toStdString();
        }
    }
}
