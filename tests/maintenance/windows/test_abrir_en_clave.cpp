// The record windows whose key control already holds the current record's key when they open
// (projects, versions, the scenario's and the default algorithms, and scenarios, bound from the
// start) show that record's fields at once, as Enter in the key control would, and never ask to
// insert. What is then edited and saved is the record whose key is shown; a key refused or
// declined afterwards leaves no field bound to a record other than the one the key control names.

#include "test_escenarios_fixtura.h"

#include "data/windows/BusquedaDatos.h"
#include "data/windows/ControlesDatos.h"
#include "data/windows/Navegador.h"
#include "maintenance/windows/TfrmAlgoritmos.h"
#include "maintenance/windows/TfrmVersiones.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

using namespace peln;
using namespace peln::prueba;

namespace {

// Scenario 4/1 current with algorithms 10 and 21; the default list 10 and 31; version 2 current.
struct Entorno : EntornoEscenarios {
    Entorno()
    {
        sql("INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, Algoritmo) VALUES "
            "(1, 4, 1, '10', 'Pares', 'begin end;'), (1, 4, 1, '21', 'Secundaria', 'begin end;')");
        sql("INSERT INTO AlgoritmosOrg (IdAlgoritmo, Descripcion, Algoritmo) VALUES ('10', 'Pares por defecto', ''), "
            "('31', 'Trafico', '')");
        db.qryProyectos.Locate("IdProyecto", 4);
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate("IdEscenario", 1);
        if (!db.qryVersiones.Active())
            db.qryVersiones.Open();
        db.qryVersiones.Locate("IdVersion", 2);
    }
};

struct Caso {
    const char* nombre;
    QString clase;
    std::function<QWidget*(Entorno&)> crear;
    const char* entidad; // its "New" + entity switch
    const char* campo; // the record's text field
    const char* campoClave;
    const char* clave; // the key the window opens on
    const char* valor; // that record's value of the field
    const char* lectura; // reads the field of a key (%1) from the table
    bool quedaLigada; // the current project and scenario stay bound; the others are let go
};

template <class T> T* Hijo(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(h, nullptr) << nombre;
    return h;
}

// No field is bound to a record other than the one whose key the key control shows.
void SoloElRegistroDeLaClave(QWidget* w, const Caso& c, const char* cuando)
{
    SCOPED_TRACE(cuando);
    auto* campo = Hijo<EditDatos>(w, c.campo);
    auto* clave = Hijo<BusquedaDialogoDatos>(w, "dbeId");
    ASSERT_TRUE(campo && clave);
    if (!campo->dataSource()) {
        EXPECT_EQ(campo->text(), "");
        return;
    }
    const DataSet* ds = campo->dataSource()->dataSet();
    ASSERT_NE(ds, nullptr);
    ASSERT_GE(ds->RecNo(), 0);
    EXPECT_EQ(clave->text(), valores::ComoTexto(ds->Valor(ds->IndiceCampo(QString::fromLatin1(c.campoClave)))));
}

} // namespace

TEST(AbrirEnClave, LaVentanaAbreMostrandoElRegistroDeSuClave)
{
    const Caso casos[] = {
        {"proyectos", TfrmProyectos::Clase, [](Entorno& e) { return new TfrmProyectos(e.kit, e.enlaces()); },
            "Proyecto", "dbeNombre", "IdProyecto", "4", "Con escenarios",
            "SELECT Nombre FROM Proyectos WHERE IdProyecto = %1", true},
        {"versiones", QStringLiteral("TfrmVersiones"), [](Entorno& e) { return new TfrmVersiones(e.kit); }, "Version",
            "dbeNombre", "IdVersion", "2", "V2", "SELECT Nombre FROM Versiones WHERE IdVersion = %1", false},
        {"algoritmos del escenario", QStringLiteral("TfrmAlgoritmos"),
            [](Entorno& e) { return new TfrmAlgoritmos(e.kit, TfrmAlgoritmos::Lista::Escenario); }, "Algoritmo",
            "dbeDescripcion", "IdAlgoritmo", "10", "Pares",
            "SELECT Descripcion FROM Algoritmos WHERE IdProyecto = 4 AND IdEscenario = 1 AND IdAlgoritmo = '%1'",
            false},
        {"algoritmos por defecto", QStringLiteral("TfrmAlgoritmosOrg"),
            [](Entorno& e) { return new TfrmAlgoritmos(e.kit, TfrmAlgoritmos::Lista::Default); }, "Algoritmo",
            "dbeDescripcion", "IdAlgoritmo", "10", "Pares por defecto",
            "SELECT Descripcion FROM AlgoritmosOrg WHERE IdAlgoritmo = '%1'", false},
        // Bound from its opening already; its refusals follow the same rule.
        {"escenarios", TfrmEscenarios::Clase, [](Entorno& e) { return new TfrmEscenarios(e.kit, e.enlaces()); },
            "Escenario", "dbeNombre", "IdEscenario", "1", "Base",
            "SELECT Nombre FROM Escenarios WHERE IdProyecto = 4 AND IdEscenario = %1", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        // Asked before an insert: the opening must never ask.
        e.interruptores(QString::fromLatin1(c.entidad), 1);
        e.area.show();
        QWidget* w = e.registro.Abrir(c.clase, [&] { return c.crear(e); });
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e.area));
        auto* clave = Hijo<BusquedaDialogoDatos>(w, "dbeId");
        auto* campo = Hijo<EditDatos>(w, c.campo);
        auto* editar = Hijo<QPushButton>(w, "bbEdit");
        auto* guardar = Hijo<QPushButton>(w, "bbSave");
        ASSERT_TRUE(clave && campo && editar && guardar);
        const auto guardado = [&](const char* k) { return e.valor(QString::fromLatin1(c.lectura).arg(k)); };

        // Opened: the record of the key shown, without Enter and without any question.
        EXPECT_EQ(clave->text(), c.clave);
        EXPECT_NE(campo->dataSource(), nullptr);
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.valor));
        if (c.clase != TfrmEscenarios::Clase) {
            EXPECT_EQ(qobject_cast<VentanaMdi*>(w)->PanelEstado()->text(), "Consulta") << "as after Enter";
        }
        SoloElRegistroDeLaClave(w, c, "al abrir");
        EXPECT_TRUE(e.ui.preguntas.isEmpty()) << e.ui.preguntas.join('|').toStdString();
        EXPECT_TRUE(e.ui.avisos.isEmpty()) << e.ui.avisos.join('|').toStdString();
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();

        // The versions window opens on its imported data; the record is on "Manejar".
        if (auto* pestanas = w->findChild<QTabWidget*>(QStringLiteral("pcVersiones")))
            pestanas->setCurrentIndex(0);

        // Editing at once changes that record and no other.
        editar->click();
        campo->selectAll();
        QTest::keyClicks(campo, "Cambiado");
        guardar->click();
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join('|').toStdString();
        EXPECT_EQ(guardado(c.clave).toString(), "Cambiado");

        // A new key declined at the question: nothing stays bound to the record shown before
        // under that key; what is typed and saved next does not reach it.
        e.ui.Responder(false);
        Buscar(clave, "77");
        EXPECT_EQ(e.ui.preguntas, QStringList{kInsertar});
        if (c.quedaLigada) {
            EXPECT_EQ(clave->text(), c.clave) << "the key names the record still shown";
            EXPECT_EQ(campo->text(), "Cambiado");
        } else {
            EXPECT_EQ(clave->text(), "77");
            EXPECT_EQ(campo->dataSource(), nullptr);
            EXPECT_EQ(campo->text(), "");
        }
        SoloElRegistroDeLaClave(w, c, "número nuevo declinado");
        editar->click();
        QTest::keyClicks(campo, "Pisado");
        guardar->click();
        EXPECT_TRUE(guardado("77").isNull()) << "no record under the declined key";
        if (c.quedaLigada)
            EXPECT_EQ(guardado(c.clave).toString(), "CambiadoPisado") << "the save lands on the key shown";
        else
            EXPECT_EQ(guardado(c.clave).toString(), "Cambiado") << "nothing reaches the record shown before";

        // A key typed and not looked up, then Esc: the key control names what the fields show.
        Buscar(clave, c.clave);
        clave->setFocus();
        clave->setText("55");
        QTest::keyClick(clave, Qt::Key_Escape);
        SoloElRegistroDeLaClave(w, c, "Esc");
        e.registro.CerrarTodas();
    }
}
