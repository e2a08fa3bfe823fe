// The versions window: a version kept through the record keyboard protocol, the default
// version the import then writes into, the overview of the imported data and its unloads
// with their warnings, and the outside-plant summary.

#include "test_escenarios_fixtura.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmVersiones.h"
#include "reports/motor/Documento.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace peln;
using namespace peln::prueba;

namespace {

const QString kSinInformacion = "No Existe Informacíon para Descargar.\nImposible Realizar la Operación.";

// Versions 1 and 2; TRH1 and GH1 hold rows of operators 1 and 2 in Bogotá and Cali in both.
struct EntornoVersiones : EntornoEscenarios {
    EntornoVersiones()
    {
        for (const char* tabla : {"TRH1", "GH1"})
            for (int v : {1, 2})
                for (int o : {1, 2})
                    for (const char* l : {"11001", "76001"})
                        Consulta::Ejecutar(bd.con(),
                            QStringLiteral("INSERT INTO %1 (IdVersion, IdOperador, IdLocalidad, Loaded) "
                                           "VALUES (:v, :o, :l, 0)")
                                .arg(tabla),
                            {{"v", v}, {"o", o}, {"l", l}});
    }
    int filas(const char* tabla, int version)
    {
        return Consulta::Valor(
            bd.con(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdVersion = :v").arg(tabla), {{"v", version}})
            .toInt();
    }
};

struct Ventana {
    explicit Ventana(EntornoVersiones& e)
    {
        w = new TfrmVersiones(e.kit);
        w->setAttribute(Qt::WA_DeleteOnClose);
        Mostrar(*w);
    }
    ~Ventana() { delete w.data(); }
    TfrmVersiones* operator->() const { return w; }
    QPointer<TfrmVersiones> w;
};

// Looks the version up in "Manejar" and enters "Datos Importados".
void VerDatos(Ventana& w, const char* version)
{
    w->pcVersiones->setCurrentWidget(w->tsManejar);
    Buscar(w->dbeId, version);
    w->pcVersiones->setCurrentWidget(w->tsDatos);
}

QString Aviso(const char* ciudad, const char* linea, const char* pregunta)
{
    return QStringLiteral("Sí Descarga la información correspondiente a:\nVersión   : 1\nOperador  : Uno\n"
                          "Localidad : %1\n%2\nSe invalidaran los calculos de los escenarios relacionado con esta "
                          "Versión,Operador y Localidad.\n%3")
        .arg(QString::fromUtf8(ciudad), QString::fromUtf8(linea), QString::fromUtf8(pregunta));
}

} // namespace

TEST(Versiones, UnaVersionNuevaPorLaClaveYLaVersionPredeterminada)
{
    EntornoVersiones e;
    // Another window has the versions open already (the scenarios window does), on version 2.
    if (!e.db.qryVersiones.Active())
        e.db.qryVersiones.Open();
    ASSERT_TRUE(e.db.qryVersiones.Locate("IdVersion", 2));
    Ventana w(e);
    EXPECT_EQ(w->windowTitle(), "Versiones");
    EXPECT_EQ(w->pcVersiones->currentWidget(), w->tsDatos) << "opens on the imported data";
    // The version it opens on (the current one) is listed at once, without visiting "Manejar".
    EXPECT_TRUE(w->Query.Active());
    EXPECT_GT(w->Query.RecordCount(), 0);
    EXPECT_EQ(w->wwDBGrid1->model() ? w->wwDBGrid1->model()->rowCount() : 0, w->Query.RecordCount());
    w->pcVersiones->setCurrentWidget(w->tsManejar);
    // Opened on the current version's key, whose fields show at once.
    EXPECT_EQ(w->dbeId->text(), "2");
    EXPECT_NE(w->dbeNombre->dataSource(), nullptr);
    EXPECT_EQ(w->dbeNombre->text(), "V2");

    // A new version with the typed number.
    Buscar(w->dbeId, "7");
    EXPECT_EQ(w->PanelEstado()->text(), "Nuevo");
    QTest::keyClicks(w->dbeNombre, "Version de O'Brien");
    w->dbpdVigenciaDesde->setDate(QDate(2026, 1, 1));
    w->dbpdVigenciaHasta->setDate(QDate(2026, 12, 31));
    // Not the default while it may still be cancelled.
    w->bbEstablecer->click();
    EXPECT_EQ(e.ui.avisos, QStringList{"Debe Guardar la Versión, antes de Poder Predeterminarla."});
    EXPECT_TRUE(e.preferencia("IdVersion").isNull());
    w->bbSave->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    EXPECT_EQ(e.valor("SELECT Nombre FROM Versiones WHERE IdVersion = 7").toString(), "Version de O'Brien");

    w->bbEstablecer->click();
    EXPECT_EQ(e.preferencia("IdVersion").toInt(), 7);
    EXPECT_EQ(e.ui.mensajes, QStringList{"La versión Version de O'Brien. Ha sido Predeterminada como Versión Default"});

    // The import writes its rows into that version.
    DataSet& trafico = *e.db.Staging("TRH1");
    trafico.Open();
    trafico.Append();
    trafico.FieldByName("IdOperador").SetValue(1);
    trafico.FieldByName("IdLocalidad").SetValue("11001");
    trafico.Post();
    EXPECT_EQ(e.filas("TRH1", 7), 1);
}

TEST(Versiones, DescarguesConSusDosAdvertencias)
{
    struct Caso {
        const char* nombre;
        QPushButton* TfrmVersiones::*boton;
        std::vector<bool> respuestas;
        bool mostrar;
        QStringList preguntas;
        QStringList avisos;
        int trh1, gh1; // rows left in version 1 (4 each before)
        int pares; // overview rows after
    };
    const QString tabla = Aviso("Bogotá", "Tabla     : TRH1", "Desea Realizar el Descargue.?");
    const QString tabla2 = Aviso("Bogotá", "Tabla     : TRH1", "Realmente Desea Realizar el Descargue.?");
    const QString todas = Aviso("Bogotá", "Para todas las Tablas Importadas ", "Desea Realizar el Descargue.?");
    const QString todas2
        = Aviso("Bogotá", "Para todas las Tablas Importadas ", "Realmente Desea Realizar el Descargue.?");
    const QString ok = "Información Satisfactoriamente Descargada en (%1)";
    const Caso casos[] = {
        {"tabla, Sí y Sí", &TfrmVersiones::bbDescargar, {true, true}, true, {tabla, tabla2}, {ok.arg("TRH1")}, 3, 4, 7},
        {"tabla, Sí y No", &TfrmVersiones::bbDescargar, {true, false}, true, {tabla, tabla2}, {}, 4, 4, 8},
        {"tabla, No", &TfrmVersiones::bbDescargar, {false}, true, {tabla}, {}, 4, 4, 8},
        {"operador en localidad", &TfrmVersiones::bbOperadorLocalidad, {true, true}, true, {todas, todas2},
            {ok.arg("TRH1"), ok.arg("GH1")}, 3, 3, 6},
        {"operador, sin confirmación", &TfrmVersiones::bbOperador, {true, true}, false, {todas, todas2}, {}, 2, 2, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoVersiones e;
        Ventana w(e);
        VerDatos(w, "1");
        ASSERT_EQ(w->Query.RecordCount(), 2 * 2 * 2);
        // The first row: operator 1 in Bogotá, TRH1.
        w->Query.First();
        w->chkMostrar->setChecked(c.mostrar);
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        (w.w->*c.boton)->click();
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_EQ(e.ui.avisos, c.avisos);
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
        EXPECT_EQ(e.filas("TRH1", 1), c.trh1);
        EXPECT_EQ(e.filas("GH1", 1), c.gh1);
        EXPECT_EQ(e.filas("TRH1", 2) + e.filas("GH1", 2), 8) << "other versions stay";
        EXPECT_EQ(w->Query.RecordCount(), c.pares) << "the overview is built again";
    }
}

TEST(Versiones, ElDescargueUsaLaVersionDelResumenYRechazaUnResumenVacio)
{
    EntornoVersiones e;
    Ventana w(e);
    // Version 3 has no imported rows: every unload refuses.
    Consulta::Ejecutar(e.bd.con(),
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) "
        "VALUES (3, 'V3', '2026-01-01', '2026-12-31')");
    e.db.qryVersiones.Refresh();
    VerDatos(w, "3");
    EXPECT_TRUE(w->Query.IsEmpty());
    for (QPushButton* b : {w->bbDescargar, w->bbOperadorLocalidad, w->bbOperador})
        b->click();
    EXPECT_EQ(e.ui.errores, QStringList(3, kSinInformacion));
    EXPECT_TRUE(e.ui.preguntas.isEmpty());

    // The overview of version 1 stays while another version becomes current: its unload
    // deletes in version 1.
    VerDatos(w, "1");
    e.db.qryVersiones.Locate("IdVersion", 2);
    e.ui.porDefecto = true;
    w->Query.First();
    w->bbOperador->click();
    EXPECT_EQ(e.filas("TRH1", 1) + e.filas("GH1", 1), 4);
    EXPECT_EQ(e.filas("TRH1", 2) + e.filas("GH1", 2), 8);
    EXPECT_TRUE(e.ui.preguntas.first().contains("Versión   : 1\n"));
}

TEST(Versiones, ResumenPlantaExternaDeLaVersion)
{
    EntornoVersiones e;
    Consulta::Ejecutar(e.bd.con(), "INSERT INTO Resistividades (calibre, Resistividad) VALUES (0.4, 280)");
    Consulta::Ejecutar(e.bd.con(),
        "INSERT INTO BuclesPrim (IdVersion, IdOperador, IdLocalidad, Loaded, Calibre, ValorBucle, Distancia) "
        "VALUES (1, 1, '11001', 0, 0.4, 700.2, 2400)");
    Ventana w(e);
    e.db.qryVersiones.Locate("IdVersion", 1);
    int paginas = -1;
    w->AlVerResumen = [&](informe::Documento& d) { paginas = static_cast<int>(d.paginas.size()); };
    w->bbResumenPE->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
    EXPECT_EQ(paginas, 1);
}

// A version that price lists name is not deleted (a later version of its number would take
// them over); the deletion rule's dialog names the table. One named by nothing goes.
TEST(Versiones, NoSeBorraUnaVersionConListasDePrecios)
{
    EntornoVersiones e;
    e.sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
          "(3, 'Con precios', '2026-01-01', '2026-12-31'), (4, 'Libre', '2026-01-01', '2026-12-31')");
    e.sql("INSERT INTO Items (idItem, Nombre) VALUES ('CAB', 'Cable')");
    e.sql("INSERT INTO ListaPrec (IdVersion, IdItem) VALUES (3, 'CAB')");
    if (e.db.qryVersiones.Active())
        e.db.qryVersiones.Refresh();
    Ventana w(e);
    w->pcVersiones->setCurrentWidget(w->tsManejar);
    Buscar(w->dbeId, "3");
    ASSERT_EQ(w->PanelEstado()->text(), "Consulta");
    QTest::keyClick(w->dbeId, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList{"Imposible Borrar!.\n\rExisten Registro relacionados en la TablaListaPrec."});
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM Versiones WHERE IdVersion = 3").toInt(), 1);

    e.ui.errores.clear();
    Buscar(w->dbeId, "4");
    QTest::keyClick(w->dbeId, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.ui.errores, QStringList());
    EXPECT_EQ(e.valor("SELECT COUNT(*) FROM Versiones WHERE IdVersion = 4").toInt(), 0);
}
