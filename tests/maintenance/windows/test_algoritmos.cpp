// The algorithm editors: rows of the current scenario kept through the record keyboard
// protocol (a new row takes the scenario's key), the default list, import and export of
// the script text, and the run seeing exactly the rows kept here.

#include "test_escenarios_fixtura.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "maintenance/windows/MemoCodigo.h"
#include "maintenance/windows/TfrmAlgoritmos.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

using namespace peln;
using namespace peln::prueba;

namespace {

// Scenario 4/1 current, with algorithms 10 and 21; 4/2 with 10 only; the default list 10, 21, 31.
struct EntornoAlgoritmos : EntornoEscenarios {
    EntornoAlgoritmos()
    {
        sql("INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, Algoritmo) VALUES "
            "(1, 4, 1, '10', 'Pares', 'begin end;'), (1, 4, 1, '21', 'Secundaria', 'begin end;'), "
            "(1, 4, 2, '10', 'Pares', 'begin end;')");
        sql("INSERT INTO AlgoritmosOrg (IdAlgoritmo, Descripcion, Algoritmo) VALUES ('10', 'Pares', ''), "
            "('21', 'Secundaria', ''), ('31', 'Trafico', '')");
        db.qryProyectos.Locate("IdProyecto", 4);
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate("IdEscenario", 1);
    }
    QStringList ids(int escenario)
    {
        QStringList r;
        Consulta q(bd.con());
        q.Add("SELECT IdAlgoritmo FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = :e ORDER BY IdAlgoritmo");
        q.Bind("e", escenario);
        q.Open();
        while (q.Next())
            r << q.Value(0).toString();
        return r;
    }
};

struct Ventana {
    Ventana(EntornoAlgoritmos& e, TfrmAlgoritmos::Lista lista = TfrmAlgoritmos::Lista::Escenario)
    {
        w = new TfrmAlgoritmos(e.kit, lista);
        w->setAttribute(Qt::WA_DeleteOnClose);
        Mostrar(*w);
    }
    ~Ventana() { delete w.data(); }
    TfrmAlgoritmos* operator->() const { return w; }
    QPointer<TfrmAlgoritmos> w;
};

void Escribir(const QString& archivo, const QByteArray& bytes)
{
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

} // namespace

TEST(Algoritmos, CrearEditarYBorrarUnaFilaDelEscenario)
{
    EntornoAlgoritmos e;
    Ventana w(e);
    EXPECT_EQ(w->windowTitle(), "Algoritmos");
    EXPECT_EQ(w->qryAlgoritmos.RecordCount(), 2) << "only the current scenario's rows";

    // A new row: the typed number, its description and script, and the scenario's key.
    w->dbeId->clear();
    w->dbeId->setFocus();
    QTest::keyClicks(w->dbeId, "3x2");
    EXPECT_EQ(w->dbeId->text(), "32") << "letters are discarded";
    QTest::keyClick(w->dbeId, Qt::Key_Return);
    EXPECT_EQ(w->PanelEstado()->text(), "Nuevo");
    QTest::keyClicks(w->dbeDescripcion, "Trafico de O'Brien");
    w->DBMEAlgoritmo->setText("begin\r\n  x := 1;\r\nend;");
    w->sbSave->click(); // "Save" saves
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    EXPECT_EQ(e.ids(1), (QStringList{"10", "21", "32"}));
    EXPECT_EQ(e.valor("SELECT Algoritmo FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '32'").toString(),
        "begin\r\n  x := 1;\r\nend;");
    EXPECT_EQ(e.valor("SELECT IdVersion FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '32'").toInt(), 1);

    // Edit: the text changes only while the record is edited.
    Buscar(w->dbeId, "21");
    EXPECT_TRUE(w->DBMEAlgoritmo->isReadOnly());
    w->bbEdit->click();
    EXPECT_FALSE(w->DBMEAlgoritmo->isReadOnly());
    w->DBMEAlgoritmo->setText("begin { nuevo } end;");
    w->bbSave->click();
    EXPECT_EQ(e.valor("SELECT Algoritmo FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '21'").toString(),
        "begin { nuevo } end;");

    // Delete 21: the run no longer switches its routine on for this scenario.
    TDatos datos(e.bd.con());
    const ClaveEscenario clave{1, 4, 1};
    datos.CargarAlgoritmos(clave);
    EXPECT_TRUE(datos.AlgoritmoActivo(clave, 21));
    Buscar(w->dbeId, "21");
    w->bbDelete->click();
    EXPECT_EQ(e.ids(1), (QStringList{"10", "32"}));
    EXPECT_EQ(e.ids(2), QStringList{"10"}) << "other scenarios keep theirs";
    datos.CargarAlgoritmos(clave);
    EXPECT_FALSE(datos.AlgoritmoActivo(clave, 21));
    EXPECT_TRUE(datos.AlgoritmoActivo(clave, 32));
}

TEST(Algoritmos, OtroEscenarioRecargaSusFilasYLaListaPorDefecto)
{
    EntornoAlgoritmos e;
    {
        Ventana w(e);
        e.db.qryEscenarios.Locate("IdEscenario", 2);
        w->AbrirEscenarioActual();
        EXPECT_EQ(w->qryAlgoritmos.RecordCount(), 1);
    }
    Ventana w(e, TfrmAlgoritmos::Lista::Default);
    EXPECT_EQ(w->windowTitle(), "Algoritmos (Default)");
    EXPECT_EQ(w->qryAlgoritmos.RecordCount(), 3);
    Buscar(w->dbeId, "40");
    QTest::keyClicks(w->dbeDescripcion, "Nuevo");
    w->bbSave->click();
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM AlgoritmosOrg").toInt(), 4);
}

TEST(Algoritmos, ExportarConElNombrePropuestoOElegido)
{
    struct Caso {
        const char* nombre;
        QString elegido; // relative to the folder; empty: cancelled
        QString escrito; // the file written; empty: none
    } casos[] = {
        {"nombre propuesto aceptado", "Pares.pas", "Pares.pas"},
        {"nombre sin extensión", "otro", "otro.pas"},
        {"nombre con la extensión", "otro.pas", "otro.pas"},
        {"cancelado", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoAlgoritmos e;
        Ventana w(e);
        Buscar(w->dbeId, "10");
        QString propuesto;
        const QString carpeta = e.bd.carpeta();
        w->AlGuardarArchivo = [&](const QString& p) {
            propuesto = p;
            return c.elegido.isEmpty() ? QString() : carpeta + "/" + c.elegido;
        };
        w->sbExportar->click();
        EXPECT_EQ(propuesto, "Pares.pas");
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
        QStringList archivos = QDir(carpeta).entryList({"*.pas"}, QDir::Files);
        EXPECT_EQ(archivos, c.escrito.isEmpty() ? QStringList() : QStringList{c.escrito});
        if (!c.escrito.isEmpty()) {
            EXPECT_EQ(Leer(carpeta + "/" + c.escrito), QByteArray("begin end;"));
        }
    }
}

TEST(Algoritmos, ImportarTextoConAcentosYFinesDeLineaWindows)
{
    EntornoAlgoritmos e;
    Ventana w(e);
    const QString texto = QString::fromUtf8("begin\r\n  ShowMessage('Año tráfico ñ');\r\nend;\r\n");
    const QString utf8 = e.bd.carpeta() + "/utf8.txt";
    const QString latino = e.bd.carpeta() + "/latino.pas";
    const QString ventanas = e.bd.carpeta() + "/ventanas.pas";
    const QString binario = e.bd.carpeta() + "/binario.pas";
    Escribir(utf8, texto.toUtf8());
    Escribir(latino, texto.toLatin1());
    // The Windows code page's own characters (the quotes, the dash, the euro) are not Latin-1's.
    Escribir(ventanas,
        "// \x93"
        "Costo\x94 \x96 5 \x80\r\n");
    Escribir(binario, QByteArray("MZ\0\x01\x02", 5));
    Buscar(w->dbeId, "10");
    w->bbEdit->click();
    w->AlAbrirArchivo = [&] { return ventanas; };
    w->sbImportar->click();
    EXPECT_EQ(w->DBMEAlgoritmo->text(), QString::fromUtf8("// “Costo” – 5 €\r\n"));
    for (const QString& archivo : {utf8, latino}) {
        SCOPED_TRACE(archivo.toStdString());
        w->AlAbrirArchivo = [&] { return archivo; };
        w->sbImportar->click();
        EXPECT_EQ(w->DBMEAlgoritmo->text(), texto);
    }
    w->bbSave->click();
    EXPECT_EQ(
        e.valor("SELECT Algoritmo FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '10'").toString(), texto);
    // Reopened, the text is the same.
    w->AbrirEscenarioActual();
    Buscar(w->dbeId, "10");
    EXPECT_EQ(w->DBMEAlgoritmo->text(), texto);

    // A binary file, a cancelled dialog and a cancelled print change nothing.
    w->bbEdit->click();
    w->AlAbrirArchivo = [&] { return binario; };
    w->sbImportar->click();
    EXPECT_EQ(e.ui.errores, QStringList{"El archivo \"binario.pas\" no es un archivo de texto: no se cargó."});
    w->AlAbrirArchivo = [] { return QString(); };
    w->sbImportar->click();
    bool pedido = false;
    w->AlImprimir = [&] {
        pedido = true;
        return false;
    };
    w->sbPrint->click();
    EXPECT_TRUE(pedido);
    EXPECT_EQ(w->DBMEAlgoritmo->text(), texto);
    w->bbCancel->click();

    // A file that cannot be written: the message, and nothing half-written.
    w->AlGuardarArchivo = [&](const QString&) { return e.bd.carpeta() + "/no/existe/x.pas"; };
    w->sbExportar->click();
    ASSERT_EQ(e.ui.errores.size(), 2);
    EXPECT_TRUE(e.ui.errores.last().startsWith("No se pudo escribir el archivo"));
}

TEST(Algoritmos, EditorConNumerosDeLineaPalabrasClaveYCompletado)
{
    EntornoAlgoritmos e;
    Ventana w(e);
    MemoCodigo* m = w->DBMEAlgoritmo;
    EXPECT_EQ(m->marginType(0), QsciScintilla::NumberMargin);
    EXPECT_GT(m->marginWidth(0), 0);
    EXPECT_EQ(m->tabWidth(), 4);
    const QString claves = QString::fromLatin1(m->lexer()->keywords(1));
    for (const char* k : {"begin", "end", "finalise", "initialise", "while", "with"})
        EXPECT_TRUE(claves.split(' ').contains(k)) << k;
    EXPECT_EQ(MemoCodigo::Completables().size(), 2);
    // Undo of more than 100 steps.
    Buscar(w->dbeId, "10");
    w->bbEdit->click();
    m->setText(QString());
    for (int i = 0; i < 120; ++i) {
        m->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
        m->insertAt("x", 0, 0);
        m->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    }
    for (int i = 0; i < 110; ++i)
        m->undo();
    EXPECT_EQ(m->text(), QString(10, 'x'));
    w->bbCancel->click();
}

// The run takes an algorithm key as a number: "021" is algorithm 21. In either list the
// editor refuses a second row of a number that is there, written with zeros in front or not.
TEST(Algoritmos, UnaClaveConCerosDelanteEsElMismoAlgoritmo)
{
    for (const auto lista : {TfrmAlgoritmos::Lista::Escenario, TfrmAlgoritmos::Lista::Default}) {
        const bool escenario = lista == TfrmAlgoritmos::Lista::Escenario;
        SCOPED_TRACE(escenario ? "escenario" : "por defecto");
        EntornoAlgoritmos e;
        const QString contar = escenario
            ? QStringLiteral("SELECT COUNT(*) FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1")
            : QStringLiteral("SELECT COUNT(*) FROM AlgoritmosOrg");
        const int antes = e.valor(contar).toInt();
        Ventana w(e, lista);
        for (const char* clave : {"021", "0021"}) {
            SCOPED_TRACE(clave);
            e.ui.errores.clear();
            Buscar(w->dbeId, clave);
            ASSERT_EQ(w->PanelEstado()->text(), "Nuevo");
            QTest::keyClicks(w->dbeDescripcion, "Repetido");
            w->bbSave->click();
            EXPECT_EQ(e.ui.errores, QStringList{"Ya existe el algoritmo 21 con el número 21. No se grabó."});
            EXPECT_EQ(e.valor(contar).toInt(), antes);
            w->bbCancel->click();
        }
        // Another number with zeros in front is a new algorithm.
        e.ui.errores.clear();
        Buscar(w->dbeId, "022");
        QTest::keyClicks(w->dbeDescripcion, "Nuevo");
        w->bbSave->click();
        EXPECT_EQ(e.ui.errores, QStringList());
        EXPECT_EQ(e.valor(contar).toInt(), antes + 1);
        // An edit of the row 21 itself is not a repetition.
        Buscar(w->dbeId, "21");
        w->bbEdit->click();
        QTest::keyClicks(w->dbeDescripcion, " editada");
        w->bbSave->click();
        EXPECT_EQ(e.ui.errores, QStringList());
    }
    // The run sees one algorithm 21 and the new 22.
    EntornoAlgoritmos e;
    Ventana w(e);
    Buscar(w->dbeId, "022");
    QTest::keyClicks(w->dbeDescripcion, "Nuevo");
    w->bbSave->click();
    TDatos datos(e.bd.con());
    const ClaveEscenario clave{1, 4, 1};
    datos.CargarAlgoritmos(clave);
    EXPECT_TRUE(datos.AlgoritmoActivo(clave, 21));
    EXPECT_TRUE(datos.AlgoritmoActivo(clave, 22));
}

// "Algoritmos" pressed again in the scenarios window with an edit pending in the editor: the
// save question comes first; Yes saves the edit, No drops it; then the rows are read again.
TEST(Algoritmos, AbrirDeNuevoPreguntaAntesDeDescartarLaEdicion)
{
    for (const bool guardar : {true, false}) {
        SCOPED_TRACE(guardar ? "Sí" : "No");
        EntornoAlgoritmos e;
        Ventana w(e);
        Buscar(w->dbeId, "21");
        w->bbEdit->click();
        w->dbeDescripcion->selectAll();
        QTest::keyClicks(w->dbeDescripcion, "Cambiada");
        ASSERT_TRUE(w->qryAlgoritmos.Editing());
        e.ui.Responder(guardar);
        w->AbrirEscenarioActual(); // what the scenarios window's "Algoritmos" does for an open editor
        EXPECT_EQ(e.ui.preguntas, QStringList{"Desea guardar antes de Salir.?\nAlgoritmo 21 - Cambiada"});
        EXPECT_FALSE(w->qryAlgoritmos.Editing());
        EXPECT_EQ(e.valor("SELECT Descripcion FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '21'").toString(),
            guardar ? "Cambiada" : "Secundaria");
        EXPECT_EQ(w->qryAlgoritmos.RecordCount(), 2);
    }
}

// A new number declined at the question leaves no field bound to the algorithm shown before:
// Editar and Guardar then change nothing.
TEST(Algoritmos, UnNumeroNuevoDeclinadoNoEditaElAlgoritmoAnterior)
{
    EntornoAlgoritmos e;
    e.interruptores(QStringLiteral("Algoritmo"), 1);
    Ventana w(e);
    Buscar(w->dbeId, "21");
    ASSERT_EQ(w->dbeDescripcion->text(), "Secundaria");
    e.ui.Responder(false);
    Buscar(w->dbeId, "99");
    EXPECT_EQ(e.ui.preguntas, QStringList{kInsertar});
    EXPECT_EQ(w->dbeDescripcion->dataSource(), nullptr);
    EXPECT_EQ(w->dbeId->text(), "99");
    w->bbEdit->click();
    QTest::keyClicks(w->dbeDescripcion, "Pisada");
    w->bbSave->click();
    EXPECT_EQ(e.valor("SELECT Descripcion FROM Algoritmos WHERE IdEscenario = 1 AND IdAlgoritmo = '21'").toString(),
        "Secundaria");
    EXPECT_EQ(e.ids(1), (QStringList{"10", "21"}));
}
