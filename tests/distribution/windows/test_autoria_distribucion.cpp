// The stored distribution of a type says whose it is: the Resumen tab and the first line of every
// export name the scenario, its traffic mode, the user and the moment; with another scenario current
// the window says the results are another scenario's. A scenario's results go with it: one deleted
// and created again with the same id is not shown them as its own.

#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "RedEjemplo.h"
#include "SesionDistribucion.h"
#include "data/Consulta.h"
#include "data/Numeros.h"
#include "data/Regional.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "distribution/windows/VentanaDistribucion.h"
#include "libro/ArchivoLibro.h"
#include "model/Datos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;

TEST(AutoriaDistribucion, ConOtroEscenarioElegidoLosResultadosSeDicenDeOtro)
{
    ModulosPrueba m;
    ejemplo::PrepararEjemplo(m.con);
    ASSERT_TRUE(ejemplo::Calcular(m.con, ejemplo::kProyecto, ejemplo::kEscenario).calculado);
    ejemplo::SembrarDistribucion(m.con, ejemplo::kProyecto, ejemplo::kEscenario);
    ElegirEscenarioEjemplo(m.modulo, m.db);
    UntUtilities kit{m.modulo};
    TDatos datos{m.con};
    QMdiArea area;
    RegistroVentanas registro{&area};
    QStringList exportados;
    EnlacesDistribucion enlaces = EnlacesEjemplo(registro, datos);
    enlaces.dialogos.guardarComo = [&](const QString&, const QString& propuesto) {
        exportados << m.bd.carpeta() + u'/' + QFileInfo(propuesto).completeBaseName() + QStringLiteral(".xlsx");
        return exportados.last();
    };
    enlaces.dialogos.informar = [&](const QString& t) { m.ui.avisos << t; };
    m.modulo.UsuarioActual = QStringLiteral("ana");

    TfrmIncrementales w(kit, enlaces);
    auto calcular = [&](int escenario) {
        ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), escenario));
        m.ui.Responder(true); // left in traffic mode 2
        w.bCalcular->click();
        ASSERT_TRUE(w.UltimoCalculo().hecho) << m.ui.errores.join(u'\n').toStdString();
        // The run window goes, as the event loop would have it between two clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString hoy = TextoFecha(QDate::currentDate());
    calcular(ejemplo::kEscenario);
    // The mode of the second run, as the scenario is left.
    const QString modo = QStringLiteral("(modo %1)")
                             .arg(ServicioDistribucion::ModoEscenario(m.con, ejemplo::kProyecto, ejemplo::kEscenario));
    ASSERT_TRUE(modo.startsWith(QStringLiteral("(modo 2 - "))) << modo.toStdString();
    const QString deUno = w.lbAutoria->text();
    EXPECT_TRUE(deUno.startsWith(QStringLiteral("Distribución del escenario 1 \"")));
    EXPECT_TRUE(deUno.contains(
        QStringLiteral("\" del proyecto 1 ") + modo + QStringLiteral(", calculada por ana el ") + hoy + u' '))
        << deUno.toStdString();

    // A colleague's program, or this user on another scenario: the stored results are scenario 2's.
    m.modulo.UsuarioActual = QStringLiteral("luis");
    calcular(ejemplo::kEscenarioPlano);
    const QString deDos = w.lbAutoria->text();
    EXPECT_TRUE(deDos.startsWith(QStringLiteral("Distribución del escenario 2 \""))) << deDos.toStdString();
    EXPECT_TRUE(deDos.contains(modo + QStringLiteral(", calculada por luis el ") + hoy)) << deDos.toStdString();

    // Back on scenario 1, in this window and in one opened now.
    ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenario));
    const QString aviso = QStringLiteral("Estos resultados no son del escenario actual (escenario 1 del proyecto 1). ");
    EXPECT_EQ(w.lbAutoria->text(), aviso + deDos);
    TfrmIncrementales nueva(kit, enlaces);
    EXPECT_EQ(nueva.lbAutoria->text(), aviso + deDos);
    // Whose they are stays their first line wherever they are exported.
    for (QPushButton* b : {nueva.bExportarResultados, nueva.bExportarResumen, nueva.bExportarResumenRedAb}) {
        b->click();
        ASSERT_FALSE(exportados.isEmpty());
        EXPECT_EQ(LeerXlsx(exportados.takeLast()).hojas.at(0).celda(0, 0).texto, deDos);
    }
    // The weighted type was never distributed here.
    TfrmPonderados ponderada(kit, enlaces);
    EXPECT_EQ(ponderada.lbAutoria->text(), QStringLiteral("No hay una distribución guardada de este tipo."));

    // Scenario 2 current again: they are its own.
    ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenarioPlano));
    EXPECT_EQ(nueva.lbAutoria->text(), deDos);
}

// Scenario 1 distributed incrementally, scenario 2 by weights; then scenario 1 is deleted and a new
// scenario is created with its id. The new one has no distribution; scenario 2's stays its own.
TEST(AutoriaDistribucion, UnEscenarioBorradoYCreadoDeNuevoNoHeredaLosResultados)
{
    struct Caso {
        const char* nombre;
        bool conLaVentana; // deleted by the data set, as the scenarios window does; else as an earlier
                           // version of the program left it: the scenario's row gone, its results kept
    };
    const Caso casos[] = {{"borrado ahora", true}, {"borrado por una versión anterior", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ModulosPrueba m;
        ejemplo::PrepararEjemplo(m.con);
        ElegirEscenarioEjemplo(m.modulo, m.db);
        UntUtilities kit{m.modulo};
        TDatos datos{m.con};
        QMdiArea area;
        RegistroVentanas registro{&area};
        const EnlacesDistribucion enlaces = EnlacesEjemplo(registro, datos);
        m.ui.porDefecto = true; // each distribution leaves its scenario computed in mode 2
        const auto calcular = [&](VentanaDistribucion& w, int escenario) {
            ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), escenario));
            w.bCalcular->click();
            ASSERT_TRUE(w.UltimoCalculo().hecho) << m.ui.errores.join(u'\n').toStdString();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        {
            TfrmIncrementales inc(kit, enlaces);
            calcular(inc, ejemplo::kEscenario);
            TfrmPonderados pon(kit, enlaces);
            calcular(pon, ejemplo::kEscenarioPlano);
        }
        const auto contar = [&](const char* sql) { return NuloACero(Consulta::Valor(m.con, QString::fromUtf8(sql))); };
        ASSERT_GT(contar("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 1"), 0);
        const double ponderados = contar("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 2");
        ASSERT_GT(ponderados, 0);

        ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenario));
        QVariantList datosEscenario;
        for (const char* campo : {"IdVersion", "IdOperador", "IdLocalidad"})
            datosEscenario << m.db.qryEscenarios[QString::fromUtf8(campo)].Value();
        if (c.conLaVentana) {
            m.db.qryEscenarios.Delete();
            EXPECT_EQ(contar("SELECT COUNT(*) FROM CuadreDistr WHERE IdEscenario = 1"), 0);
        } else {
            Consulta::Ejecutar(m.con,
                QStringLiteral("DELETE FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e"),
                {{QStringLiteral("p"), ejemplo::kProyecto}, {QStringLiteral("e"), ejemplo::kEscenario}});
            Consulta::Ejecutar(m.con,
                QStringLiteral("DELETE FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e"),
                {{QStringLiteral("p"), ejemplo::kProyecto}, {QStringLiteral("e"), ejemplo::kEscenario}});
            m.modulo.LoadEscenarios();
        }
        // The user creates a scenario and types the free id 1.
        m.db.qryEscenarios.Append();
        m.db.qryEscenarios[QStringLiteral("IdEscenario")].SetValue(ejemplo::kEscenario);
        m.db.qryEscenarios[QStringLiteral("Nombre")].SetValue(QStringLiteral("Otro estudio"));
        m.db.qryEscenarios[QStringLiteral("IdVersion")].SetValue(datosEscenario[0]);
        m.db.qryEscenarios[QStringLiteral("IdOperador")].SetValue(datosEscenario[1]);
        m.db.qryEscenarios[QStringLiteral("IdLocalidad")].SetValue(datosEscenario[2]);
        m.db.qryEscenarios.Post();
        ASSERT_TRUE(m.db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenario));

        // Nothing of the old scenario's distribution is shown or kept as the new one's.
        TfrmIncrementales inc(kit, enlaces);
        EXPECT_EQ(inc.lbAutoria->text(), QStringLiteral("No hay una distribución guardada de este tipo."));
        EXPECT_EQ(inc.grdResultados->model()->rowCount(), 0);
        EXPECT_EQ(inc.grdResumen->model()->rowCount(), 0);
        EXPECT_EQ(inc.edCostoEscenario->text(), QString());
        EXPECT_EQ(contar("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 1"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM ResumenDistr WHERE TipoDistribucion = 1"), 0);
        // The inputs were scenario 2's last run's: they stay.
        EXPECT_GT(contar("SELECT COUNT(*) FROM InfoCADistr WHERE CostoconIX <> 0"), 0);

        // Scenario 2's weighted distribution is still its own, and said to be another's here.
        TfrmPonderados pon(kit, enlaces);
        EXPECT_TRUE(pon.lbAutoria->text().startsWith(
            QStringLiteral("Estos resultados no son del escenario actual (escenario 1 del proyecto 1). Distribución "
                           "del escenario 2 \"")))
            << pon.lbAutoria->text().toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 2"), ponderados);
    }
}

// Results stored before the program kept whose they are name nobody.
TEST(AutoriaDistribucion, ResultadosSinAutorNoSeAtribuyenAlEscenarioActual)
{
    ServicioDistribucion::Cuadre c;
    c.hay = true;
    EXPECT_FALSE(c.esDe(0, 0));
    EXPECT_TRUE(ServicioDistribucion::TextoAutoria(c).startsWith(
        QStringLiteral("Distribución de un escenario que no se guardó")));
    c.IdProyecto = 3;
    c.IdEscenario = 7;
    c.modo = QStringLiteral("2 - TPBCL + IX");
    c.fecha = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_TRUE(c.esDe(3, 7));
    EXPECT_FALSE(c.esDe(7, 3));
    // A deleted scenario and an unnamed user: what is known, in the regional date.
    EXPECT_EQ(ServicioDistribucion::TextoAutoria(c),
        QStringLiteral("Distribución del escenario 7 del proyecto 3 (modo 2 - TPBCL + IX), calculada el ")
            + TextoFechaHora(c.fecha) + u'.');
}

} // namespace
} // namespace peln::prueba
