// Every child window opens inside the main window's work area, at a size that shows its
// fields and buttons whole, on a small (1366x768) and a large (1920x1080) screen; windows
// opened one after another (which the area cascades towards the bottom right) included.
// The checks compare each control with the size its own layout asks for, so they hold
// whatever fonts the machine has.

#include "EntornoApp.h"
#include "app/TfrmMain.h"
#include "app/VentanasSubsistemas.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "maintenance/windows/TfrmVersiones.h"
#include "model/Datos.h"
#include "model/windows/TfrmRun.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// Inside a scrolling view (a list's cells, its corner button) a control may lie out of
// sight by design: the view scrolls to it.
bool dentroDeVistaDesplazable(const QWidget* w, const QWidget* ventana)
{
    for (const QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// "x,y wxh".
QString Geometria(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with the window's place or its controls; empty when nothing is.
QStringList Problemas(QWidget* ventana, const QRect& area)
{
    QStringList p;
    QWidget* marco = ventana->parentWidget();
    if (!qobject_cast<QMdiSubWindow*>(marco))
        return {QStringLiteral("no está en el área de trabajo")};
    if (!area.contains(marco->geometry()))
        p << QStringLiteral("marco %1 fuera del área %2x%3")
                 .arg(Geometria(marco->geometry()))
                 .arg(area.width())
                 .arg(area.height());
    const QRect interior = ventana->rect();
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        const bool control
            = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
        if (!control || !w->isVisibleTo(ventana) || dentroDeVistaDesplazable(w, ventana))
            continue;
        if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QLineEdit*>(w->parentWidget())
            || qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // parts of another control
        const QRect r(w->mapTo(ventana, QPoint(0, 0)), w->size());
        const QString nombre
            = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (!interior.contains(r))
            p << QStringLiteral("%1 cortado (%2,%3 %4x%5 en %6x%7)")
                     .arg(nombre)
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(interior.width())
                     .arg(interior.height());
        else if (auto* b = qobject_cast<QAbstractButton*>(w);
                 b && !b->text().isEmpty() && b->width() < b->minimumSizeHint().width())
            p << QStringLiteral("%1 más angosto que su texto").arg(nombre);
    }
    return p;
}

// The main window over a scenario, shown on a screen of the given size, and the context
// that opens the subsystems' windows.
struct Principal {
    EntornoApp e;
    std::unique_ptr<TfrmMain> v;
    std::unique_ptr<TDatos> datos;
    std::unique_ptr<UntUtilities> kit;
    ContextoVentanas contexto;

    explicit Principal(QSize pantalla = QSize(1366, 768))
    {
        e.Usuarios(TodosLosPrivilegios());
        e.Sql("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')");
        e.Sql("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11001', 'Bogotá')");
        e.Sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
              "(1, 'V1', '2024-01-01', '2024-12-31')");
        e.Proyecto(7, "ana");
        e.Escenario(7, 1, "Base", 1, 1, "11001");
        e.Preferencias("ana", 7, 1);
        e.credenciales.Dar("ana", "clave-de-ana");
        v = std::make_unique<TfrmMain>(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        datos = std::make_unique<TDatos>(e.bd.con());
        v->FijarModelo(*datos, [](Corrida&) {});
        EXPECT_TRUE(v->Iniciar());
        v->setGeometry(QRect(QPoint(0, 0), pantalla));
        v->show();
        v->FormShow();
        QApplication::processEvents();
        kit = std::make_unique<UntUtilities>(e.modulo);
        contexto.kit = kit.get();
        contexto.registro = &v->Registro();
        contexto.datos = datos.get();
        contexto.pasos = [](Corrida&) {};
    }
    ~Principal()
    {
        // The report windows ask before they run: nothing is run here.
        v->Registro().CerrarTodas();
    }
    QMdiArea* area() const { return v->Area(); }
    QWidget* Abrir(const char* clase)
    {
        if (QString::fromLatin1(clase) == TfrmRun::Clase)
            return v->Registro().Abrir(TfrmRun::Clase, [this]() -> QWidget* { return new TfrmRun(*kit, *datos, {}); });
        const VentanaSubsistema s = BuscarVentanaSubsistema(QString::fromLatin1(clase), &contexto);
        EXPECT_TRUE(static_cast<bool>(s.fabrica)) << clase;
        QWidget* w = v->Registro().Abrir(QString::fromLatin1(clase), s.fabrica, s.cierre);
        QApplication::processEvents();
        return w;
    }
};

// Every child window the main window opens.
const char* const kClases[]
    = {"TfrmProyectos", "TfrmEscenarios", "TfrmEscenarioModulos", "TfrmVersiones", "TfrmLocalidades", "TfrmOperadores",
        "TfrmMedidas", "TfrmLineasInsumos", "TfrmItems", "TfrmListaPrecios", "TfrmImpuestos", "TfrmProveedores",
        "TfrmRelacCamaras", "TfrmLocalidadesAdjuntas", "TfrmCapacidadElementos", "TfrmAlgoritmosOrg", "TfrmAlgoritmos",
        "TfrmImportar", "TParamCXForm", "TParamPEForm", "TParamTRForm", "TParamTXForm", "TParamCapexOpexForm",
        "TfrmEspecificacionesSDH", "TfrmIncrementales", "TfrmPonderados", "TfrmGenerico", "TRepCostosRedCompForm",
        "TRepCostosRedSubcForm", "TRepCostosRedElemForm", "TRepInsumosForm", "TRepE1Form", "TfrmExport"};

class VentanasEnPantalla : public ::testing::TestWithParam<QSize> { };

TEST_P(VentanasEnPantalla, CadaVentanaAbreDentroDelAreaConSusControlesEnteros)
{
    const QSize pantalla = GetParam();
    Principal p(pantalla);
    TfrmMain& v = *p.v;
    TDatos& datos = *p.datos;
    UntUtilities& kit = *p.kit;
    ContextoVentanas& contexto = p.contexto;
    const QRect area = v.Area()->viewport()->rect();
    ASSERT_GT(area.width(), pantalla.width() / 2);
    ASSERT_GT(area.height(), pantalla.height() / 2);

    QList<QWidget*> abiertas;
    for (const char* c : kClases) {
        const QString clase = QString::fromLatin1(c);
        const VentanaSubsistema s = BuscarVentanaSubsistema(clase, &contexto);
        ASSERT_TRUE(static_cast<bool>(s.fabrica)) << c;
        QWidget* w = v.Registro().Abrir(clase, s.fabrica, s.cierre);
        ASSERT_NE(w, nullptr) << c;
        QApplication::processEvents();
        const QStringList p = Problemas(w, area);
        EXPECT_TRUE(p.isEmpty()) << c << ": " << p.join(QStringLiteral("; ")).toStdString();
        abiertas << w;
    }
    QWidget* corrida = v.Registro().Abrir(TfrmRun::Clase, [&]() -> QWidget* { return new TfrmRun(kit, datos, {}); });
    QWidget* visor = v.Registro().NuevoVisor([]() -> QWidget* { return new TfrmXlsViewer; });
    QApplication::processEvents();
    for (QWidget* w : {corrida, visor}) {
        const QStringList p = Problemas(w, area);
        EXPECT_TRUE(p.isEmpty()) << w->metaObject()->className() << ": " << p.join(QStringLiteral("; ")).toStdString();
    }
    // Still all of them inside once every window is open.
    for (QWidget* w : abiertas)
        EXPECT_TRUE(area.contains(w->parentWidget()->geometry())) << w->metaObject()->className();
    v.Registro().CerrarTodas();
}

INSTANTIATE_TEST_SUITE_P(Pantallas, VentanasEnPantalla, ::testing::Values(QSize(1366, 768), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& i) {
        return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
    });

enum class EstadoArea { Normal, Maximizada, TrasCerrarMaximizada, TrasCerrarLaUnicaMaximizada };

// Whatever state the area is in, a window opens whole, in front and active, and
// "Restaurar" leaves it inside the area with its buttons.
TEST(VentanasEnPantalla, EnCadaEstadoDelAreaLaVentanaAbreEnteraYAlFrente)
{
    const struct {
        const char* nombre;
        EstadoArea estado;
    } estados[] = {{"normal", EstadoArea::Normal}, {"maximizada", EstadoArea::Maximizada},
        {"tras cerrar una maximizada", EstadoArea::TrasCerrarMaximizada},
        {"tras cerrar la única maximizada", EstadoArea::TrasCerrarLaUnicaMaximizada}};
    const char* ventanas[] = {"TfrmRun", "TfrmImportar", "TRepCostosRedCompForm"};
    for (const auto& c : estados) {
        for (const char* clase : ventanas) {
            SCOPED_TRACE(std::string(c.nombre) + " / " + clase);
            Principal p;
            p.e.dialogos.porDefecto = false; // the report does not run
            QMdiArea* area = p.area();
            const QRect visible = area->viewport()->rect();
            if (c.estado != EstadoArea::Normal) {
                QWidget* otra
                    = c.estado == EstadoArea::TrasCerrarLaUnicaMaximizada ? nullptr : p.Abrir("TfrmVersiones");
                QWidget* maxima = p.Abrir("TfrmMedidas");
                maxima->parentWidget()->showMaximized();
                QApplication::processEvents();
                ASSERT_TRUE(maxima->parentWidget()->isMaximized());
                if (c.estado != EstadoArea::Maximizada) {
                    maxima->parentWidget()->close();
                    QApplication::processEvents();
                }
                Q_UNUSED(otra);
            }
            QWidget* w = p.Abrir(clase);
            ASSERT_NE(w, nullptr);
            QApplication::processEvents();
            auto* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            ASSERT_NE(marco, nullptr);
            EXPECT_EQ(area->activeSubWindow(), marco);
            EXPECT_TRUE(area->updatesEnabled()) << "the area paints";
            EXPECT_TRUE(marco->isVisible());
            EXPECT_TRUE(visible.contains(marco->geometry()))
                << marco->x() << "," << marco->y() << " " << marco->width() << "x" << marco->height();
            // Nothing of another window lies on it.
            for (QMdiSubWindow* otra : area->subWindowList(QMdiArea::StackingOrder))
                if (otra != marco && otra->isVisible() && !otra->isMinimized()) {
                    EXPECT_LT(area->subWindowList(QMdiArea::StackingOrder).indexOf(otra),
                        area->subWindowList(QMdiArea::StackingOrder).indexOf(marco));
                }
            marco->showNormal();
            QApplication::processEvents();
            const QStringList problemas = Problemas(w, visible);
            EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QStringLiteral("; ")).toStdString();
        }
    }
}

TEST(VentanasEnPantalla, UnaVentanaQueNoCabeSeAchicaYSeMueveDentroDelArea)
{
    QWidget marco;
    marco.resize(900, 700);
    marco.move(700, 400);
    RegistroVentanas::Encajar(&marco, QRect(0, 0, 1366, 690));
    EXPECT_EQ(marco.geometry(), QRect(466, 0, 900, 690));
    marco.resize(300, 200);
    marco.move(-20, 600);
    RegistroVentanas::Encajar(&marco, QRect(0, 0, 1366, 690));
    EXPECT_EQ(marco.geometry(), QRect(0, 490, 300, 200));
}

} // namespace

namespace {

// What is wrong with a window that should fill the maximised area: its frame is not the area, or
// the window inside does not reach the frame's right and bottom edges (it paints only part of it).
QStringList NoLlena(QWidget* ventana, const QRect& area)
{
    auto* marco = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
    if (!marco)
        return {QStringLiteral("no está en el área de trabajo")};
    QStringList p;
    if (!marco->isMaximized())
        p << QStringLiteral("no está maximizada");
    if (marco->geometry() != area)
        p << QStringLiteral("marco %1 en un área de %2x%3")
                 .arg(Geometria(marco->geometry()))
                 .arg(area.width())
                 .arg(area.height());
    const QPoint fin = ventana->mapTo(marco, QPoint(ventana->width(), ventana->height()));
    if (marco->width() - fin.x() > 12 || marco->height() - fin.y() > 12)
        p << QStringLiteral("la ventana llega a %1,%2 en un marco de %3x%4")
                 .arg(fin.x())
                 .arg(fin.y())
                 .arg(marco->width())
                 .arg(marco->height());
    return p;
}

// A button shown whole inside the area's visible part.
bool BotonVisible(QAbstractButton* b, QMdiArea* area)
{
    const QRect r(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
    return b->isVisible() && area->viewport()->rect().contains(r);
}

} // namespace

// With the area's windows maximised, every window opens filling the area, and keeps filling it
// when it changes its own size (the versions window's pages).
TEST(VentanasEnPantalla, EnUnAreaMaximizadaCadaVentanaLaLlena)
{
    Principal p;
    const QRect area = p.area()->viewport()->rect();
    p.Abrir("TfrmMedidas")->parentWidget()->showMaximized();
    QApplication::processEvents();
    for (const char* c : kClases) {
        SCOPED_TRACE(c);
        QWidget* w = p.Abrir(c);
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        QStringList problemas = NoLlena(w, area);
        if (auto* versiones = qobject_cast<TfrmVersiones*>(w)) {
            // It opens on its imported data, the grid focused, as it does in a normal area.
            EXPECT_EQ(QApplication::focusWidget(), versiones->wwDBGrid1);
            for (QWidget* pagina : {versiones->tsManejar, versiones->tsDatos}) {
                versiones->pcVersiones->setCurrentWidget(pagina);
                QApplication::processEvents();
                problemas << NoLlena(w, area);
            }
        }
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QStringLiteral("; ")).toStdString();
    }
    // Restored, the versions window takes the size of the page it shows, inside the area.
    QWidget* versiones = p.v->Registro().Ventana(QStringLiteral("TfrmVersiones"));
    ASSERT_NE(versiones, nullptr);
    versiones->parentWidget()->showNormal();
    QApplication::processEvents();
    const QStringList problemas = Problemas(versiones, area);
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QStringLiteral("; ")).toStdString();
}

// A window that opens another one for a while (the run window of a distribution or of "Calcular")
// is in front again when that one closes, not the first window opened.
TEST(VentanasEnPantalla, AlCerrarLaCorridaVuelveAlFrenteLaVentanaQueLaAbrio)
{
    for (bool maximizada : {false, true}) {
        SCOPED_TRACE(maximizada ? "maximizada" : "normal");
        Principal p;
        p.Abrir("TfrmProyectos");
        QWidget* distribucion = p.Abrir("TfrmIncrementales");
        if (maximizada)
            distribucion->parentWidget()->showMaximized();
        QApplication::processEvents();
        AccesoCorrida acceso{&p.v->Registro(), p.datos.get(), {}};
        TfrmRun* corrida = acceso.Mostrar(*p.kit);
        ASSERT_NE(corrida, nullptr);
        QApplication::processEvents();
        ASSERT_EQ(p.area()->activeSubWindow(), corrida->parentWidget());
        corrida->Cerrar();
        QApplication::processEvents();
        ASSERT_NE(p.area()->activeSubWindow(), nullptr);
        EXPECT_EQ(p.area()->activeSubWindow()->widget(), distribucion);
        EXPECT_EQ(p.area()->subWindowList(QMdiArea::StackingOrder).last(), distribucion->parentWidget());
    }
}

// "Calcular" of the projects window shows the run window beside it: inside the area, with
// "Procesar" on screen, whether the projects window is maximised or not.
TEST(VentanasEnPantalla, CalcularAbreLaCorridaDentroDelArea)
{
    for (bool maximizada : {false, true}) {
        SCOPED_TRACE(maximizada ? "maximizada" : "normal");
        Principal p;
        QMdiArea* area = p.area();
        auto* proyectos = qobject_cast<TfrmProyectos*>(p.Abrir("TfrmProyectos"));
        ASSERT_NE(proyectos, nullptr);
        if (maximizada)
            proyectos->parentWidget()->showMaximized();
        QApplication::processEvents();
        proyectos->bbCalcular->click();
        QApplication::processEvents();
        auto* corrida = qobject_cast<TfrmRun*>(p.v->Registro().Ventana(TfrmRun::Clase));
        ASSERT_NE(corrida, nullptr);
        QWidget* marco = corrida->parentWidget();
        EXPECT_TRUE(area->viewport()->rect().contains(marco->geometry()))
            << marco->x() << "," << marco->y() << " " << marco->width() << "x" << marco->height();
        EXPECT_EQ(area->activeSubWindow(), marco);
        auto* procesar = corrida->findChild<QPushButton*>();
        for (QPushButton* b : corrida->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Procesar"))
                procesar = b;
        ASSERT_NE(procesar, nullptr);
        EXPECT_TRUE(BotonVisible(procesar, area));
        if (!maximizada) {
            // Beside the projects window where it fits, never over the area's edge.
            const QStringList problemas = Problemas(corrida, area->viewport()->rect());
            EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// On a large screen the distribution windows open wide enough for the columns of their grids, or as
// wide as the area when a grid has more columns than it can show.
TEST(VentanasEnPantalla, LaDistribucionMuestraSusGrillasEnteras)
{
    Principal p(QSize(1920, 1080));
    for (const char* clase : {"TfrmIncrementales", "TfrmPonderados"}) {
        SCOPED_TRACE(clase);
        QWidget* w = p.Abrir(clase);
        ASSERT_NE(w, nullptr);
        auto* paginas = w->findChild<QTabWidget*>();
        ASSERT_NE(paginas, nullptr);
        for (int i = 0; i < paginas->count(); ++i) {
            paginas->setCurrentIndex(i);
            QApplication::processEvents();
            for (QTableView* g : paginas->widget(i)->findChildren<QTableView*>()) {
                if (!g->isVisible())
                    continue;
                EXPECT_TRUE(g->horizontalHeader()->length() <= g->viewport()->width()
                    || w->parentWidget()->width() == p.area()->viewport()->width())
                    << paginas->tabText(i).toStdString() << ": " << g->horizontalHeader()->length() << " en "
                    << g->viewport()->width();
            }
        }
        w->parentWidget()->close();
        QApplication::processEvents();
    }
}
