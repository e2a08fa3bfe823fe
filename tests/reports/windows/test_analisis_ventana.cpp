// The analysis window: "Generar" writes the project's workbook where the user chooses and opens it
// in a new viewer each time; without a scenario the user is told and nothing is written.

#include "../test_listas_fixtura.h"
#include "data/windows/UntUtilities.h"
#include "reports/analisis/Analisis.h"
#include "reports/windows/analisis/TfrmExport.h"
#include "reports/windows/visor/ModeloHoja.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QColor>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;

class VentanaAnalisisTest : public prueba::FixturaListas {
protected:
    UntUtilities kit{m.modulo};
};

TEST_F(VentanaAnalisisTest, CadaGenerarAbreOtroVisor)
{
    prueba::Sql(bd.con(),
        "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idComponente,"
        " idSubcomponente, idOrigen, idCentral, idAnillo, idRuta, idItem, Capacidad, Cantidad, CostoUnit,"
        " CostoTotal, FactorUtilizacion) VALUES (1, :p, 3, 1, '11001', '01', '01', 'X', 4, 1, 1, 'CAB-100', 100,"
        " 5, 24, 120, 0.8)",
        {{"p", ProyectoNorte}});
    QTemporaryDir dir;
    TfrmExport w(kit);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Informacion"));
    const QString primero = w.btnGenerateClick(dir.path());
    ASSERT_FALSE(primero.isEmpty());
    EXPECT_EQ(QFileInfo(primero).fileName(), QStringLiteral("Análisis Proyecto 32768.xlsx"));
    TfrmXlsViewer* a = w.Visor();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(w.btnGenerateClick(dir.path()), primero);
    TfrmXlsViewer* b = w.Visor();
    EXPECT_NE(a, b);
    EXPECT_TRUE(m.ui.errores.isEmpty());
    delete a;
    delete b;
}

// The viewer paints the fills and font colours the workbook carries.
TEST(ModeloHojaColores, RellenoYColorDeFuente)
{
    Libro libro;
    libro.agregarHoja(QStringLiteral("Hoja1"));
    Formato f;
    f.relleno = Formato::Rgb(4, 181, 181);
    f.colorFuente = Formato::Rgb(255, 0, 0);
    libro.hojas[0].poner(0, 0, Celda::DeTexto(QStringLiteral("x"), libro.formato(f)));
    libro.hojas[0].poner(0, 1, Celda::DeTexto(QStringLiteral("y")));
    ModeloHoja m;
    m.Mostrar(&libro, 0);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(4, 181, 181));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::BackgroundRole).isValid());
}

} // namespace
} // namespace peln

namespace peln {
namespace {

// A scenario without cost lines gives no empty workbook: "Generar" says why, writes no file and
// opens no viewer. Scenario 4 is not computed; scenario 3 is, but has no priced item.
TEST_F(VentanaAnalisisTest, SinCostosSeDiceYNoSeGeneraElLibro)
{
    const struct {
        int escenario;
        const char* aviso;
    } casos[] = {
        {4, "El Escenario 4 No ha sido Calculado: no tiene costos que analizar. No se generó el libro."},
        {3, "El Escenario 3 no tiene costos de insumos que analizar. No se generó el libro."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escenario);
        m.ui.advertencias.clear();
        m.Escenario(c.escenario);
        QTemporaryDir dir;
        TfrmExport w(kit);
        EXPECT_EQ(w.btnGenerateClick(dir.path()), QString());
        EXPECT_EQ(m.ui.advertencias, QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_TRUE(m.ui.errores.isEmpty());
        EXPECT_EQ(w.Visor(), nullptr);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

} // namespace
} // namespace peln

namespace peln {
namespace {

// Started from the source checkout, "Generar" writes nothing into the folder the program was
// started from: a save dialog opens away from it, the workbook goes where the user chose, the next
// dialog opens in that folder, and "Cancelar" writes nothing.
TEST_F(VentanaAnalisisTest, ElLibroVaDondeElUsuarioElige)
{
    prueba::Sql(bd.con(),
        "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idComponente,"
        " idSubcomponente, idOrigen, idCentral, idAnillo, idRuta, idItem, Capacidad, Cantidad, CostoUnit,"
        " CostoTotal, FactorUtilizacion) VALUES (1, :p, 3, 1, '11001', '01', '01', 'X', 4, 1, 1, 'CAB-100', 100,"
        " 5, 24, 120, 0.8)",
        {{"p", ProyectoNorte}});
    QTemporaryDir ajustes, checkout, elegida;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes.path());
    QSettings().remove(QStringLiteral("Archivos"));
    const QString antes = QDir::currentPath();
    QDir::setCurrent(checkout.path());

    TfrmExport w(kit);
    w.show();
    struct Visto {
        QString carpeta, nombre;
    };
    // The user answers the save dialog: a file in `elegida`, or "Cancelar".
    auto generar = [&](bool aceptar) {
        Visto v;
        QTimer mirar;
        QObject::connect(&mirar, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(t); d && d->isVisible() && v.carpeta.isEmpty()) {
                    v.carpeta = d->directory().absolutePath();
                    v.nombre = d->selectedFiles().value(0);
                    if (aceptar) {
                        d->selectFile(QDir(elegida.path()).filePath(QStringLiteral("mio.xlsx")));
                        QMetaObject::invokeMethod(d, "accept");
                    } else {
                        d->reject();
                    }
                }
        });
        mirar.start(20);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnGenerate")), Qt::LeftButton);
        return v;
    };
    const Visto primero = generar(true);
    EXPECT_NE(QDir(primero.carpeta), QDir(checkout.path()));
    EXPECT_EQ(QFileInfo(primero.nombre).fileName(), QStringLiteral("Análisis Proyecto 32768.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(QDir(elegida.path()).filePath(QStringLiteral("mio.xlsx"))));
    ASSERT_NE(w.Visor(), nullptr);
    delete w.Visor();

    const Visto segundo = generar(false);
    EXPECT_EQ(QDir(segundo.carpeta), QDir(elegida.path()));
    EXPECT_EQ(QDir(elegida.path()).entryList(QDir::Files), QStringList{QStringLiteral("mio.xlsx")});
    EXPECT_TRUE(QDir(checkout.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m.ui.errores.isEmpty());
    QDir::setCurrent(antes);
}

} // namespace
} // namespace peln
