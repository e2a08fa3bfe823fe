// The import window: its buttons, and a load run from a button through the
// wizard to the accept-or-discard questions and the log grid.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/UntUtilities.h"
#include "import/windows/AsistenteImportacion.h"
#include "import/windows/TfrmImportar.h"
#include "libro/ArchivoLibro.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <shapefil.h>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

struct EntornoVentana {
    BaseDatosPrueba bd;
    InteraccionGuionada ui;
    TMainData mainData{bd.con()};
    TDBdata dbdata{bd.con()};
    TModulo modulo{dbdata, mainData, ui};
    UntUtilities kit{modulo};
    std::vector<ExportacionCargue> exportes;

    EntornoVentana()
    {
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (7, 'V7', :d, :h)",
            {{":d", QDate(2024, 1, 1)}, {":h", QDate(2024, 12, 31)}});
        Consulta::Ejecutar(bd.con(), "UPDATE Preferencias SET IdVersion = 7, LocalidadesAdjuntas = 0");
        // The operator and localities the format rules look up.
        Consulta::Ejecutar(bd.con(), "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'OPERADOR UNO')");
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('11001', 'UNO', '11', 1),"
            " ('11002', 'DOS', '11', 1)");
    }

    QString archivo(const QByteArray& datos)
    {
        const QString ruta = QDir(bd.carpeta()).filePath("datos.csv");
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        return ruta;
    }

    // The window's wizard runs on a file of `datos` with its defaults: it reads the preview and
    // loads; an error it shows fails the test.
    void asistenteSobre(TfrmImportar& w, const QByteArray& datos)
    {
        const QString ruta = archivo(datos);
        w.CorrerAsistente = [this, &w, ruta](const ContextoCargue& contexto) -> ResultadoAsistente {
            AsistenteImportacion a(bd.con(), contexto, &w);
            a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
            a.MostrarAdvertencias = [](const QString&, const QString&) {};
            a.FijarArchivo(ruta);
            EXPECT_TRUE(a.LeerVistaPrevia());
            return {a.Importar(), a.Resultado().advertencias};
        };
    }

    int contar(const QString& sql) { return Consulta::Valor(bd.con(), sql).toInt(); }

    // Each row as its values joined by "|".
    QStringList filas(const QString& sql)
    {
        QStringList r;
        Consulta q(bd.con());
        q.Add(sql);
        q.Open();
        while (q.Next()) {
            QStringList f;
            for (int i = 0; i < q.Record().count(); ++i)
                f << q.Value(i).toString();
            r << f.join(u'|');
        }
        return r;
    }
};

} // namespace

TEST(VentanaImportar, QuinceBotonesDeFormatoConSusPistas)
{
    EntornoVentana e;
    TfrmImportar w(e.kit);
    EXPECT_EQ(w.windowTitle(), "Importar de fuentes Externas");
    ASSERT_EQ(w.BotonesFormato.size(), 15u);
    const auto& formatos = FormatosImportacion();
    for (std::size_t i = 0; i < formatos.size(); ++i) {
        EXPECT_EQ(w.BotonesFormato[i]->text(), formatos[i].titulo);
        EXPECT_EQ(w.BotonesFormato[i]->toolTip(), formatos[i].pista);
    }
    EXPECT_EQ(w.findChild<QPushButton*>("bbTipifRedSecundaria")->toolTip(), "(PE-h5)");
    EXPECT_EQ(w.bbCerrar->text(), "&Cerrar");
    EXPECT_TRUE(w.BitBtn1->isHidden());
    EXPECT_TRUE(w.bbEnrutamientoNew->isHidden());
    EXPECT_EQ(w.PanelAccion->text(), "Acción");
}

TEST(VentanaImportar, UnBotonCargaElArchivoPorElAsistenteYMuestraElLog)
{
    EntornoVentana e;
    TfrmImportar w(e.kit);
    w.Exportar = [&](const ExportacionCargue& x) { e.exportes.push_back(x); };
    // The wizard as the user drives it: the file, the preview with its mapping by name, Import.
    const QString ruta = e.archivo("IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n1,110022,6\n1,11002,20\n");
    w.CorrerAsistente = [&](const ContextoCargue& c) {
        AsistenteImportacion a(e.bd.con(), c, &w);
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        a.FijarArchivo(ruta);
        a.cbSeparador->setCurrentIndex(a.cbSeparador->findData(",")); // the file's list separator
        EXPECT_TRUE(a.LeerVistaPrevia());
        EXPECT_EQ(a.Mapeo().pares.size(), 3u);
        return a.Importar();
    };
    e.ui.Responder(true); // the version
    e.ui.Responder(true); // leave it available
    e.ui.Responder(true); // with its one error
    e.ui.Responder(false); // do not save the rows
    e.ui.Responder(true); // save the log
    w.findChild<QPushButton*>("bbFacturacion")->click();
    EXPECT_EQ(e.ui.preguntas.size(), 5);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), 2);
    ASSERT_NE(w.dbGridLog->model(), nullptr);
    EXPECT_EQ(w.dbGridLog->model()->rowCount(), 1);
    // The refusal's reason is not cut.
    int columnaError = -1;
    for (int c = 0; c < w.dbGridLog->model()->columnCount(); ++c)
        if (w.dbGridLog->model()->headerData(c, Qt::Horizontal).toString().compare("Error", Qt::CaseInsensitive) == 0)
            columnaError = c;
    ASSERT_GE(columnaError, 0);
    const QString razon = w.dbGridLog->model()->index(0, columnaError).data().toString();
    EXPECT_FALSE(razon.isEmpty());
    EXPECT_GE(w.dbGridLog->columnWidth(columnaError), w.dbGridLog->fontMetrics().horizontalAdvance(razon));
    ASSERT_EQ(e.exportes.size(), 1u);
    EXPECT_EQ(e.exportes[0].titulo, "Log de Errores de GH1");
    EXPECT_TRUE(e.ui.errores.isEmpty());
    for (QPushButton* b : w.BotonesFormato)
        EXPECT_TRUE(b->isEnabled());
}

// The wizard's null text: a file value equal to it (any case) is posted as null;
// any other text goes in as text (a four-character locality gets its leading zero).
TEST(AsistenteImportar, ElTextoNuloDelArchivoEntraComoNulo)
{
    struct Caso {
        const char* textoNulo;
        const char* valor;
        const char* guardado; // null: NULL
    };
    const Caso casos[]
        = {{"Null", "Null", nullptr}, {"Null", "NULL", nullptr}, {"Null", "null", nullptr}, {"-", "-", nullptr},
            {"-", "Null", "0NULL"}, {"", "Null", "0NULL"}, {"Null", "Nulos", "NULOS"}, {"Null", "Ñoñoa", "ÑOÑOA"}};
    for (const Caso& c : casos) {
        EntornoVentana e;
        Consulta::Ejecutar(e.bd.con(), "DELETE FROM GH1");
        const QString ruta = e.archivo(QByteArray("IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,") + c.valor + ",10\n");
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
        EXPECT_EQ(a.edNulo->text(), "Null");
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        a.FijarArchivo(ruta);
        a.cbSeparador->setCurrentIndex(a.cbSeparador->findData(",")); // the file's list separator
        a.edNulo->setText(QString::fromLatin1(c.textoNulo));
        ASSERT_TRUE(a.LeerVistaPrevia());
        ASSERT_TRUE(a.Importar());
        const QVariant v = Consulta::Valor(e.bd.con(), "SELECT IdLocalidad FROM GH1 WHERE IdVersion = 7");
        if (c.guardado)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.guardado)) << c.textoNulo << " / " << c.valor;
        else
            EXPECT_TRUE(v.isNull()) << c.textoNulo << " / " << c.valor << " -> " << v.toString().toStdString();
    }
}

// The AOMIX wizard writes the rows it could not post into "error.log" beside the
// file and shows it; the other wizards write no log.
TEST(AsistenteImportar, ElAsistenteDeAomixEscribeYMuestraSuRegistroDeErrores)
{
    for (const char* tabla : {"AOMIX", "GH1"}) {
        EntornoVentana e;
        const QString ruta = e.archivo("IDOPERADOR,IDLOCALIDAD\n1,11001\n1,110022\n1,11002\n");
        const QString log = QDir(QFileInfo(ruta).absolutePath()).filePath("error.log");
        QFile::remove(log);
        AsistenteImportacion a(e.bd.con(), ContextoCargue{tabla, 7, 0});
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        QStringList mostrados;
        a.MostrarRegistro = [&](const QString& archivo, const QString& texto) {
            EXPECT_EQ(archivo, log);
            mostrados << texto;
        };
        a.FijarArchivo(ruta);
        a.cbSeparador->setCurrentIndex(a.cbSeparador->findData(",")); // the file's list separator
        ASSERT_TRUE(a.LeerVistaPrevia());
        ASSERT_TRUE(a.Importar());
        EXPECT_EQ(a.Resultado().posteadas, 2);
        EXPECT_EQ(a.Resultado().errores, 1);
        if (QByteArray(tabla) == "AOMIX") {
            EXPECT_EQ(a.ArchivoRegistro(), log);
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lineas.size(), 1);
            // The row the user sees: the header is row 1.
            EXPECT_TRUE(lineas[0].startsWith("Fila 3: ")) << lineas[0].toStdString();
            EXPECT_TRUE(lineas[0].contains("110022"));
            EXPECT_TRUE(lineas[0].contains("5 caracteres"));
            ASSERT_EQ(mostrados.size(), 1);
            EXPECT_EQ(mostrados[0].trimmed(), lineas[0]);
        } else {
            EXPECT_FALSE(QFile::exists(log));
            EXPECT_TRUE(mostrados.isEmpty());
        }
    }
}

// The file's separators default to the regional setting (decimal ",", list ";") and
// may be changed; the preview shows each number as it will be stored (no thousands
// grouping, so that a refused "1.234" cannot pass for 1234), and marks the
// values that are no number under the chosen decimal separator and the rows of
// another width, whose rows will be refused.
TEST(AsistenteImportar, SeparadoresDelArchivoYVistaPreviaDeLosNumeros)
{
    struct Caso {
        const char* decimal;
        const char* lista;
        QByteArray datos;
        QStringList vista; // CANTFACTURASMES of each row, as shown
        QList<bool> marcados; // shown as no number
    };
    const Caso casos[] = {
        // A negative count is stored as its absolute value, as the normaliser leaves it.
        {",", ";", "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;1234,5\n1;11001;1234.5\n1;11001;mil\n1;11002;-7\n",
            {"1234,5", "1234.5", "mil", "7"}, {false, true, true, false}},
        {".", ",", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,1234.5\n1,11001,\"1234,5\"\n", {"1234,5", "1234,5"},
            {false, true}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.decimal);
        EntornoVentana e;
        const QString ruta = e.archivo(c.datos);
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        QStringList advertencias;
        a.MostrarAdvertencias = [&](const QString& texto, const QString& detalle) { advertencias << texto << detalle; };
        EXPECT_EQ(a.cbDecimal->currentData().toString(), ",");
        EXPECT_EQ(a.cbSeparador->currentData().toString(), ";");
        a.FijarArchivo(ruta);
        a.cbDecimal->setCurrentIndex(a.cbDecimal->findData(QString::fromLatin1(c.decimal)));
        a.cbSeparador->setCurrentIndex(a.cbSeparador->findData(QString::fromLatin1(c.lista)));
        ASSERT_TRUE(a.LeerVistaPrevia());
        ASSERT_EQ(a.tbVista->rowCount(), c.vista.size());
        for (int f = 0; f < a.tbVista->rowCount(); ++f) {
            const QTableWidgetItem* item = a.tbVista->item(f, 2);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(), c.vista[f]) << f;
            EXPECT_EQ(!item->toolTip().isEmpty(), c.marcados[f]) << f;
            // The row the user sees in the file.
            EXPECT_EQ(a.tbVista->verticalHeaderItem(f)->text(), QString::number(f + 2));
        }
        ASSERT_TRUE(a.Importar());
        const auto refusadas = std::count(c.marcados.begin(), c.marcados.end(), true);
        EXPECT_EQ(a.Resultado().posteadas, c.vista.size() - refusadas);
        EXPECT_EQ(a.Resultado().errores, refusadas);
        EXPECT_EQ(
            Consulta::Valor(e.bd.con(), "SELECT MAX(CantFacturasMes) FROM GH1 WHERE IdVersion = 7").toDouble(), 1234.5);
        // The count of values stored without their sign, with the rows (GH1 writes no log file).
        if (QByteArray(c.decimal) == ",")
            EXPECT_EQ(advertencias,
                QStringList({"1 fila(s) se guardaron con una advertencia por un valor negativo.",
                    "Fila 5: advertencia: el valor negativo \"-7\" de la columna CantFacturasMes se guarda como 7\n"}));
        else
            EXPECT_TRUE(advertencias.isEmpty());
    }
}

// The error log is always a file the wizard creates: a link planted under its name
// (to a file of the user's, or to nowhere) and a file already there are left as
// they were, and the log takes the next free name, which the user is shown.
TEST(AsistenteImportar, ElRegistroDeErroresNoSigueEnlacesNiPisaArchivosAjenos)
{
    EntornoVentana e;
    const QString ruta = e.archivo("IDOPERADOR;IDLOCALIDAD\n1;11001\n1;110022\n");
    const QDir carpeta(QFileInfo(ruta).absolutePath());
    const QString victima = carpeta.filePath("importante.txt");
    {
        QFile f(victima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar\n");
    }
    ASSERT_TRUE(QFile::link(victima, carpeta.filePath("error.log")));
    ASSERT_TRUE(QFile::link(carpeta.filePath("no-existe.txt"), carpeta.filePath("error-2.log")));
    {
        QFile f(carpeta.filePath("error-3.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de otro\n");
    }
    AsistenteImportacion a(e.bd.con(), ContextoCargue{"AOMIX", 7, 0});
    a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    QString mostrado;
    a.MostrarRegistro = [&](const QString& archivo, const QString&) { mostrado = archivo; };
    a.FijarArchivo(ruta);
    ASSERT_TRUE(a.LeerVistaPrevia());
    ASSERT_TRUE(a.Importar());
    EXPECT_EQ(a.Resultado().errores, 1);
    const QString nuevo = carpeta.filePath("error-4.log");
    EXPECT_EQ(mostrado, nuevo);
    EXPECT_EQ(a.ArchivoRegistro(), nuevo);
    const auto leer = [](const QString& r) {
        QFile f(r);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sin abrir)");
    };
    EXPECT_EQ(leer(victima), "no tocar\n");
    EXPECT_FALSE(QFile::exists(carpeta.filePath("no-existe.txt")));
    EXPECT_EQ(leer(carpeta.filePath("error-3.log")), "de otro\n");
    EXPECT_TRUE(leer(nuevo).startsWith("Fila ")) << leer(nuevo).toStdString();
    EXPECT_TRUE(leer(nuevo).contains("110022"));
}

// A file of its header alone: the wizard says so and goes no further; a run on it
// (the file emptied after the preview) imports nothing, so no rule runs and no
// empty load is offered for saving.
TEST(AsistenteImportar, UnArchivoSinFilasLoDiceYNoCarga)
{
    EntornoVentana e;
    TfrmImportar w(e.kit);
    w.Exportar = [&](const ExportacionCargue& x) { e.exportes.push_back(x); };
    QStringList errores;
    w.CorrerAsistente = [&](const ContextoCargue& c) {
        AsistenteImportacion a(e.bd.con(), c, &w);
        a.MostrarError = [&](const QString& t) { errores << t; };
        a.FijarArchivo(e.archivo("IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n"));
        EXPECT_FALSE(a.LeerVistaPrevia());
        a.FijarMapeo(MapeoAutomatico("GH1", {"IDOPERADOR", "IDLOCALIDAD", "CANTFACTURASMES"}));
        return a.Importar();
    };
    e.ui.Responder(true); // the version
    w.findChild<QPushButton*>("bbFacturacion")->click();
    ASSERT_EQ(errores.size(), 2);
    EXPECT_TRUE(errores[0].contains("no tiene filas de datos")) << errores[0].toStdString();
    EXPECT_TRUE(errores[1].contains("no tiene filas de datos")) << errores[1].toStdString();
    EXPECT_EQ(e.ui.preguntas.size(), 1); // the version only: no accept, no save
    EXPECT_TRUE(e.exportes.empty());
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1"), 0);
}

// A column the file names twice is not mapped by guess (the first, empty one would
// refuse every row for a missing name): the mapping page names it and the user
// chooses; the wizard does not go on until one is chosen.
TEST(AsistenteImportar, UnaColumnaRepetidaEnElArchivoLaEligeElUsuario)
{
    EntornoVentana e;
    Consulta::Ejecutar(e.bd.con(), "INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (7, 'SIETE')");
    const QString ruta = e.archivo("IdOperador;IdLocalidad;IdCentral;NombreCentral;IdProveedor;NombreCentral\n"
                                   "1;11001;C1;;7;CENTRO\n1;11001;C2;;7;NORTE\n");
    AsistenteImportacion a(e.bd.con(), ContextoCargue{"CXH1", 7, 0});
    QStringList errores;
    a.MostrarError = [&](const QString& t) { errores << t; };
    a.FijarArchivo(ruta);
    a.restart();
    a.next(); // reads the preview
    a.next(); // to the mapping
    ASSERT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
    const auto* aviso = a.findChild<QLabel*>("lbRepetidas");
    ASSERT_NE(aviso, nullptr);
    EXPECT_FALSE(aviso->isHidden());
    EXPECT_TRUE(aviso->text().contains("NombreCentral, NombreCentral (2)")) << aviso->text().toStdString();
    ASSERT_EQ(a.Repetidas().size(), 1u);
    EXPECT_EQ(a.Repetidas()[0].columna, "NombreCentral");
    const int antes = a.currentId();
    a.next();
    EXPECT_EQ(a.currentId(), antes);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains("NombreCentral")) << errores[0].toStdString();
    // The user picks the second one.
    for (int f = 0; f < a.tbMapeo->rowCount(); ++f)
        if (a.tbMapeo->item(f, 0)->text() == "NombreCentral") {
            auto* combo = qobject_cast<QComboBox*>(a.tbMapeo->cellWidget(f, 1));
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(combo->findText("NombreCentral (2)"));
        }
    a.next();
    EXPECT_NE(a.currentId(), antes);
    ASSERT_TRUE(a.Importar());
    EXPECT_EQ(a.Resultado().posteadas, 2);
    EXPECT_EQ(
        Consulta::Valor(e.bd.con(), "SELECT COUNT(*) FROM CXH1 WHERE NombreCentral IN ('CENTRO', 'NORTE')").toInt(), 2);
}

// The error log is created only when a row is refused or kept with a warning (a
// negative number stored as its absolute value), and the user is told where it is;
// when no name is free the user is told that too, with the rows shown.
TEST(AsistenteImportar, ElRegistroDeErroresSoloSeCreaCuandoHayQueDecirAlgo)
{
    EntornoVentana e;
    const QString ruta = e.archivo("IDOPERADOR;IDLOCALIDAD\n1;11001\n1;11002\n");
    const QDir carpeta(QFileInfo(ruta).absolutePath());
    const auto logs = [&] { return carpeta.entryList({"error*.log"}, QDir::Files | QDir::System); };
    const auto correr = [&](QStringList& mostrados) {
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"AOMIX", 7, 0});
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        a.MostrarRegistro = [&](const QString& archivo, const QString& texto) {
            mostrados << AsistenteImportacion::AvisoRegistro(archivo) << texto;
        };
        a.FijarArchivo(ruta);
        EXPECT_TRUE(a.LeerVistaPrevia());
        EXPECT_TRUE(a.Importar());
        return a.ArchivoRegistro();
    };
    {
        QStringList mostrados;
        EXPECT_EQ(correr(mostrados), "");
        EXPECT_TRUE(mostrados.isEmpty());
        EXPECT_TRUE(logs().isEmpty());
    }
    // A negative operator is stored as its absolute value, with a warning in the log.
    e.archivo("IDOPERADOR;IDLOCALIDAD\n-1;11001\n1;110022\n");
    {
        QStringList mostrados;
        const QString log = correr(mostrados);
        EXPECT_EQ(log, carpeta.filePath("error.log"));
        ASSERT_EQ(mostrados.size(), 2);
        EXPECT_TRUE(mostrados[0].contains(QDir::toNativeSeparators(log)));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lineas.size(), 2);
        EXPECT_TRUE(lineas[0].startsWith("Fila 2: advertencia: el valor negativo \"-1\" de la columna IdOperador se "
                                         "guarda como 1"))
            << lineas[0].toStdString();
        EXPECT_TRUE(lineas[1].startsWith("Fila 3: ")) << lineas[1].toStdString();
        EXPECT_EQ(mostrados[1].trimmed(), lineas.join(u'\n'));
    }
    // Every name taken, beside the file and in the user's data folder (here one that cannot be made).
    for (int n = 2; n <= AsistenteImportacion::MaxRegistros; ++n) {
        QFile f(carpeta.filePath(QStringLiteral("error-%1.log").arg(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/proc/sin-carpeta-de-datos");
    {
        QStringList mostrados;
        EXPECT_EQ(correr(mostrados), "");
        ASSERT_EQ(mostrados.size(), 2);
        EXPECT_TRUE(mostrados[0].contains("No se pudo escribir el registro de errores")) << mostrados[0].toStdString();
        EXPECT_TRUE(mostrados[1].contains("Fila 3: ")) << mostrados[1].toStdString();
    }
    if (xdg.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdg);
    EXPECT_EQ(logs().size(), AsistenteImportacion::MaxRegistros);
}

// The preview marks what the posting refuses, with its reason: a fraction in a
// whole-number column and a number with a thousands separator, shown as in the file.
TEST(AsistenteImportar, LaVistaPreviaMarcaLasFraccionesEnColumnasDeEnteros)
{
    EntornoVentana e;
    const QString ruta
        = e.archivo("IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1,5;11001;3\n1;11001;1.234\n1;11002;1234\n");
    AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
    a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    a.FijarArchivo(ruta);
    ASSERT_TRUE(a.LeerVistaPrevia());
    ASSERT_EQ(a.tbVista->rowCount(), 3);
    EXPECT_EQ(a.tbVista->item(0, 0)->text(), "1,5");
    EXPECT_TRUE(a.tbVista->item(0, 0)->toolTip().contains("Valor con decimales \"1,5\" en la columna IdOperador"))
        << a.tbVista->item(0, 0)->toolTip().toStdString();
    EXPECT_EQ(a.tbVista->item(1, 2)->text(), "1.234");
    EXPECT_FALSE(a.tbVista->item(1, 2)->toolTip().isEmpty());
    EXPECT_EQ(a.tbVista->item(2, 2)->text(), "1234");
    EXPECT_TRUE(a.tbVista->item(2, 2)->toolTip().isEmpty());
    ASSERT_TRUE(a.Importar());
    EXPECT_EQ(a.Resultado().posteadas, 1);
    EXPECT_EQ(a.Resultado().errores, 2);
}

// A file whose path is typed in is known by its content, as one chosen in the dialog: a
// workbook named .csv is offered as a workbook, not as text that then fails as UTF-8, and
// a Latin-1 text in the Windows code page. Text forced on a workbook is refused naming
// what the file is.
TEST(AsistenteImportar, UnArchivoEscritoALaManoSeReconocePorSuContenido)
{
    EntornoVentana e;
    Libro libro;
    Hoja& hoja = libro.agregarHoja(QStringLiteral("Hoja1"));
    const QStringList filas[] = {{"IDOPERADOR", "IDLOCALIDAD", "CANTFACTURASMES"}, {"1", "11001", "10"}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            hoja.poner(f, c, Celda::DeTexto(filas[f][c]));
    GuardarLibro(libro, QDir(e.bd.carpeta()).filePath("libro.xlsx"));
    // The same workbook under a text file's name.
    const QString disfrazado = QDir(e.bd.carpeta()).filePath("libro.csv");
    ASSERT_TRUE(QFile::copy(QDir(e.bd.carpeta()).filePath("libro.xlsx"), disfrazado));
    for (const QString& ruta : {QDir(e.bd.carpeta()).filePath("libro.xlsx"), disfrazado}) {
        SCOPED_TRACE(ruta.toStdString());
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
        QStringList errores;
        a.MostrarError = [&](const QString& t) { errores << t; };
        a.show();
        a.restart();
        a.edArchivo->setFocus();
        QTest::keyClicks(a.edArchivo, ruta);
        a.next(); // reads the preview
        ASSERT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
        EXPECT_EQ(a.cbTipo->currentData().toInt(), int(TipoFuente::Xlsx));
        ASSERT_EQ(a.tbVista->rowCount(), 1);
        EXPECT_EQ(a.tbVista->item(0, 2)->text(), "10");

        a.cbTipo->setCurrentIndex(a.cbTipo->findData(int(TipoFuente::Texto)));
        EXPECT_FALSE(a.LeerVistaPrevia());
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(
            errores[0].contains("es un libro de Excel (.xlsx), no texto delimitado; elija ese tipo de archivo."))
            << errores[0].toStdString();
    }
    // A text file of the Windows code page is offered in it, not refused as broken UTF-8.
    const QString latino = e.archivo("IDOPERADOR;IDLOCALIDAD;NOTA\n1;11001;A\xF1o\n");
    AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
    a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    a.show();
    a.restart();
    QTest::keyClicks(a.edArchivo, latino);
    a.next();
    EXPECT_EQ(a.cbTipo->currentData().toInt(), int(TipoFuente::Texto));
    EXPECT_EQ(a.cbCodificacion->currentData().toInt(), int(Codificacion::Windows1252));
    ASSERT_EQ(a.tbVista->rowCount(), 1);
    EXPECT_EQ(a.tbVista->item(0, 2)->text(), QString::fromUtf8("Año"));
}

// The preview shows every column of an XML file, those its first row leaves out included;
// a DBF memo field without its memo file is marked with why, and mapping it stops the wizard.
TEST(AsistenteImportar, LaVistaPreviaMuestraTodasLasColumnasYMarcaLasQueNoSePuedenLeer)
{
    EntornoVentana e;
    const QString xml = QDir(e.bd.carpeta()).filePath("centrales.xml");
    {
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<centrales><c><IDCENTRAL>X01</IDCENTRAL></c>"
                "<c><IDCENTRAL>X02</IDCENTRAL><TECNOLOGIAINALAMBRICA>GSM</TECNOLOGIAINALAMBRICA></c></centrales>");
    }
    AsistenteImportacion a(e.bd.con(), ContextoCargue{"CXH1", 7, 0});
    a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    a.FijarArchivo(xml);
    ASSERT_TRUE(a.LeerVistaPrevia());
    ASSERT_EQ(a.tbVista->columnCount(), 2);
    EXPECT_EQ(a.tbVista->horizontalHeaderItem(1)->text(), "TECNOLOGIAINALAMBRICA");
    EXPECT_EQ(a.tbVista->item(0, 1)->text(), "");
    EXPECT_EQ(a.tbVista->item(1, 1)->text(), "GSM");

    // A DBF with a memo field and no memo file beside it.
    const QString dbf = QDir(e.bd.carpeta()).filePath("memos.dbf");
    DBFHandle h = DBFCreate(QFile::encodeName(dbf).constData());
    ASSERT_NE(h, nullptr);
    DBFAddNativeFieldType(h, "IDCENTRAL", 'C', 10, 0);
    DBFAddNativeFieldType(h, "NOMBRE", 'M', 10, 0);
    DBFWriteStringAttribute(h, 0, 0, "X01");
    DBFWriteStringAttribute(h, 0, 1, "1");
    DBFClose(h);
    AsistenteImportacion b(e.bd.con(), ContextoCargue{"CXH1", 7, 0});
    QStringList errores;
    b.MostrarError = [&](const QString& t) { errores << t; };
    b.FijarArchivo(dbf);
    b.restart();
    b.next(); // reads the preview
    ASSERT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
    EXPECT_EQ(b.cbTipo->currentData().toInt(), int(TipoFuente::Dbf));
    ASSERT_EQ(b.tbVista->columnCount(), 2);
    EXPECT_TRUE(b.tbVista->horizontalHeaderItem(1)->toolTip().contains("falta su archivo de memos (memos.dbt)"))
        << b.tbVista->horizontalHeaderItem(1)->toolTip().toStdString();
    b.next(); // to the mapping
    b.FijarMapeo(Mapeo{"CXH1", {{"IdCentral", "IDCENTRAL"}, {"NombreCentral", "NOMBRE"}}});
    const int antes = b.currentId();
    b.next();
    EXPECT_EQ(b.currentId(), antes);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].startsWith("La columna \"NOMBRE\" del archivo")) << errores[0].toStdString();
    b.FijarMapeo(Mapeo{"CXH1", {{"IdCentral", "IDCENTRAL"}}});
    b.next();
    EXPECT_NE(b.currentId(), antes);
}

// The end of a load says what it did: the rows stored (or discarded), refused into the log
// and stored with a warning, and the bar full; an accepted load without errors no longer
// ends with an empty log and "0%".
TEST(VentanaImportar, ElFinDelCargueDiceCuantasFilasGuardoRechazoYAdvirtio)
{
    struct Caso {
        const char* nombre;
        QByteArray archivo;
        std::vector<bool> respuestas; // after the version question: the accept, the log
        const char* resumen;
    };
    const Caso casos[] = {
        {"aceptado sin errores", "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;10\n1;11002;20\n", {true, false},
            "Cargue de GH1 aceptado: 2 fila(s) guardada(s), 0 rechazada(s) en el log, 0 con advertencia(s)."},
        {"aceptado con un error y una advertencia",
            "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;-10\n1;110022;6\n1;11002;20\n", {true, true, false},
            "Cargue de GH1 aceptado: 2 fila(s) guardada(s), 1 rechazada(s) en el log, 1 con advertencia(s)."},
        {"descartado", "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;10\n1;110022;6\n", {false},
            "Cargue de GH1 descartado: no se guardó ninguna fila (1 descartada(s)), 1 rechazada(s) en el log, 0 con "
            "advertencia(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoVentana e;
        TfrmImportar w(e.kit);
        e.asistenteSobre(w, c.archivo);
        e.ui.Responder(true); // the version
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        w.findChild<QPushButton*>("bbFacturacion")->click();
        EXPECT_EQ(w.lbResumen->text(), QString::fromUtf8(c.resumen));
        EXPECT_EQ(w.PanelCargue()->text(), QString::fromUtf8(c.resumen));
        EXPECT_EQ(w.ProgressBar->value(), w.ProgressBar->maximum());
        EXPECT_GT(w.ProgressBar->value(), 0);
    }
}

// One row written in Windows-1252 inside a UTF-8 file of 20,000 rows, in the middle or past
// the first 4 MB the wizard looks at: the file is offered and read as UTF-8, every other
// name is stored as written, and that row alone is refused with its line.
TEST(AsistenteImportar, UnaFilaDeOtraCodificacionEnUnArchivoUtf8SeRechazaSola)
{
    const int filas = 20000;
    // An unmapped column of 200 bytes of UTF-8 makes the file pass 4 MB.
    QByteArray nota;
    for (int i = 0; i < 100; ++i)
        nota += "\xC3\xB1"; // "ñ"
    for (const int mala : {10000, filas}) {
        SCOPED_TRACE(mala);
        EntornoVentana e;
        QByteArray datos = "IDOPERADOR;IDLOCALIDAD;IDCENTRAL;NOMBRECENTRAL;NOTA\n";
        for (int k = 1; k <= filas; ++k) {
            const QByteArray n = QByteArray::number(k);
            datos += k == mala ? "1;11001;C" + n
                    + ";A\xF1o Pe\xF1"
                      "a "
                    + n + ";x\n"
                               : "1;11001;C" + n
                    + ";A\xC3\xB1o Pe\xC3\xB1"
                      "a "
                    + n + ";" + nota + "\n";
        }
        // Past the first 4 MB, or well inside them.
        const qsizetype donde = datos.indexOf(";A\xF1o");
        ASSERT_EQ(mala == filas, donde > (qsizetype(4) << 20));
        const QString ruta = e.archivo(datos);
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"CXH1", 7, 0});
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        a.MostrarAdvertencias = [](const QString&, const QString&) {};
        a.FijarArchivo(ruta);
        EXPECT_EQ(a.cbCodificacion->currentData().toInt(), int(Codificacion::Utf8));
        ASSERT_TRUE(a.LeerVistaPrevia());
        EXPECT_EQ(a.tbVista->item(0, 3)->text(), QString::fromUtf8("Año Peña 1"));
        ASSERT_TRUE(a.Importar());
        EXPECT_EQ(a.Resultado().posteadas, filas - 1);
        EXPECT_EQ(a.Resultado().errores, 1);
        EXPECT_EQ(
            e.contar(QString::fromUtf8("SELECT COUNT(*) FROM CXH1 WHERE SUBSTR(NombreCentral, 1, 9) = 'AÑO PEÑA '")),
            filas - 1);
        EXPECT_EQ(e.contar(QStringLiteral("SELECT COUNT(*) FROM CXH1 WHERE IdCentral = 'C%1'").arg(mala)), 0);
        const QString error = Consulta::Valor(e.bd.con(), "SELECT Error FROM CXH1TmpLog").toString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Fila %1: el texto de la fila no es UTF-8 válido").arg(mala + 1)))
            << error.toStdString();
    }
}

// A DBF's encoding is told from its text fields as a text file's is: one written in the
// Windows code page is offered in it, and read, with the wizard's defaults.
TEST(AsistenteImportar, LaCodificacionDeUnDbfSeReconoceComoLaDeUnTexto)
{
    EntornoVentana e;
    for (const auto& [nombre, codificacion] : {std::pair{QByteArray("A\xF1o"), Codificacion::Windows1252},
             std::pair{QByteArray("A\xC3\xB1o"), Codificacion::Utf8}}) {
        SCOPED_TRACE(int(codificacion));
        const QString dbf = QDir(e.bd.carpeta()).filePath(QStringLiteral("cod%1.dbf").arg(int(codificacion)));
        DBFHandle h = DBFCreate(QFile::encodeName(dbf).constData());
        ASSERT_NE(h, nullptr);
        DBFAddNativeFieldType(h, "IDCENTRAL", 'C', 10, 0);
        DBFAddNativeFieldType(h, "NOMBRE", 'C', 20, 0);
        DBFWriteStringAttribute(h, 0, 0, "X01");
        DBFWriteStringAttribute(h, 0, 1, nombre.constData());
        DBFClose(h);
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"CXH1", 7, 0});
        a.MostrarError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
        a.FijarArchivo(dbf);
        EXPECT_EQ(a.cbTipo->currentData().toInt(), int(TipoFuente::Dbf));
        EXPECT_EQ(a.cbCodificacion->currentData().toInt(), int(codificacion));
        ASSERT_TRUE(a.LeerVistaPrevia());
        EXPECT_EQ(a.tbVista->item(0, 1)->text(), QString::fromUtf8("Año"));
    }
}

// Delimited text under a workbook's, an XML file's or a table's name is known as text and
// read as such; forced to the kind its name says, it is refused naming what it is.
TEST(AsistenteImportar, UnTextoConNombreDeOtroTipoSeLeeComoTexto)
{
    EntornoVentana e;
    for (const auto& [nombre, tipo] : {std::pair{"gh1.xlsx", TipoFuente::Xlsx}, std::pair{"gh1.xml", TipoFuente::Xml},
             std::pair{"gh1.dbf", TipoFuente::Dbf}}) {
        SCOPED_TRACE(nombre);
        const QString ruta = QDir(e.bd.carpeta()).filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;10\n");
        f.close();
        AsistenteImportacion a(e.bd.con(), ContextoCargue{"GH1", 7, 0});
        QStringList errores;
        a.MostrarError = [&](const QString& t) { errores << t; };
        a.FijarArchivo(ruta);
        EXPECT_EQ(a.cbTipo->currentData().toInt(), int(TipoFuente::Texto));
        ASSERT_TRUE(a.LeerVistaPrevia()) << errores.join(u'\n').toStdString();
        ASSERT_EQ(a.tbVista->rowCount(), 1);
        EXPECT_EQ(a.tbVista->item(0, 2)->text(), "10");
        a.cbTipo->setCurrentIndex(a.cbTipo->findData(int(tipo)));
        EXPECT_FALSE(a.LeerVistaPrevia());
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores[0].contains(
            QStringLiteral("es texto delimitado, no %1; elija ese tipo de archivo.").arg(NombreTipo(tipo))))
            << errores[0].toStdString();
    }
}

// "13.076,5", as the program's own screens write it, is read as 13076,5; a load that ends
// with no good row is not offered to be made available, and the refusal of an ambiguous
// "1.234" says that the grouping is the reason.
TEST(VentanaImportar, LosMilesAgrupadosSeLeenYUnCargueSinFilasNoSeOfrece)
{
    struct Caso {
        const char* nombre;
        QByteArray archivo;
        std::vector<bool> respuestas; // after the version question: the accept, the log
        const char* resumen;
        QStringList guardadas, log;
    };
    const Caso casos[] = {
        {"miles agrupados", "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;13.076,5\n1;11002;1.234.567\n",
            {true, false},
            "Cargue de GH1 aceptado: 2 fila(s) guardada(s), 0 rechazada(s) en el log, 0 con advertencia(s).",
            {"11001|13076.5", "11002|1234567"}, {}},
        {"ninguna fila buena", "IDOPERADOR;IDLOCALIDAD;CANTFACTURASMES\n1;11001;1.234\n1;11002;12.34,5\n", {false},
            "Cargue de GH1 descartado: no se guardó ninguna fila (0 descartada(s)), 2 rechazada(s) en el log, 0 con "
            "advertencia(s).",
            {},
            {"Fila 2: Valor ambiguo \"1.234\" en la columna CantFacturasMes: con el separador decimal \",\", el \".\" "
             "agrupa miles solo junto a una parte decimal o en más de un grupo; escriba el número sin separador de "
             "miles.",
                "Fila 3: Valor no numérico \"12.34,5\" en la columna CantFacturasMes (separador decimal \",\")."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoVentana e;
        TfrmImportar w(e.kit);
        w.Exportar = [&](const ExportacionCargue& x) { e.exportes.push_back(x); };
        e.asistenteSobre(w, c.archivo);
        e.ui.Responder(true); // the version
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        w.findChild<QPushButton*>("bbFacturacion")->click();
        EXPECT_EQ(w.lbResumen->text(), QString::fromUtf8(c.resumen));
        EXPECT_EQ(e.filas("SELECT IdLocalidad, CantFacturasMes FROM GH1 ORDER BY 1"), c.guardadas);
        EXPECT_EQ(e.filas("SELECT Error FROM GH1TmpLog ORDER BY 1"), c.log);
        // Only the version was asked; with good rows, whether to make them available; with
        // errors, whether to save their log.
        EXPECT_EQ(e.ui.preguntas.size(), c.respuestas.size() + 1);
        if (c.guardadas.isEmpty()) {
            EXPECT_FALSE(e.ui.preguntas.join(u'\n').contains(QStringLiteral("disponible para Cargue")));
        }
    }
}
