// The two distribution windows on the sample network: their tabs, what the user may
// edit, "Calcular" through the run window, the mark-up shown, the weights kept, and the
// exports read back from the written workbook.

#include "ModulosPrueba.h"
#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/ModeloDataSet.h"
#include "data/Regional.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "distribution/windows/VentanaDistribucion.h"
#include "libro/ArchivoLibro.h"
#include "model/Datos.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;

struct Entorno : ModulosPrueba {
    UntUtilities kit{modulo};
    TDatos datos{bd.con()};
    QMdiArea area;
    RegistroVentanas registro{&area};
    QStringList exportados;
    bool cancelarExportacion = false;

    // `semilla`: the tests' seed after a first run; otherwise the sample as its builder leaves it.
    explicit Entorno(bool semilla = true)
    {
        ejemplo::ConstruirRedEjemplo(con);
        ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
        if (semilla) {
            EXPECT_TRUE(ejemplo::Calcular(con, ejemplo::kProyecto, ejemplo::kEscenario).calculado);
            ejemplo::SembrarDistribucion(con, ejemplo::kProyecto, ejemplo::kEscenario);
        }
        modulo.UsuarioActual = QStringLiteral("sa");
        modulo.AbrirPreferencias();
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenario);
    }

    EnlacesDistribucion enlaces()
    {
        EnlacesDistribucion e;
        e.corrida = AccesoCorrida{&registro, &datos, [](Corrida& c) { RegistrarPasosModelo(c); }};
        e.registro = &registro;
        e.dialogos.guardarComo = [this](const QString&, const QString& propuesto) {
            if (cancelarExportacion)
                return QString();
            exportados << bd.carpeta() + QStringLiteral("/") + QFileInfo(propuesto).completeBaseName()
                    + QStringLiteral(".xlsx");
            return exportados.last();
        };
        e.dialogos.informar = [this](const QString& t) { ui.avisos << t; };
        return e;
    }
};

// The columns of a grid the user may change.
QStringList Editables(const GrillaDatos* g)
{
    QStringList r;
    const QAbstractItemModel* m = g->model();
    if (m->rowCount() == 0)
        return {QStringLiteral("(sin filas)")};
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->flags(m->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            r << m->headerData(c, Qt::Horizontal).toString();
    return r;
}

TEST(VentanasDistribucion, IncrementalCalculaYMuestra)
{
    Entorno e;
    TfrmIncrementales w(e.kit, e.enlaces());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Distribución de Costos Incrementales"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.tsResumen);
    QStringList tabs;
    for (int i = 0; i < w.PageControl1->count(); ++i)
        tabs << w.PageControl1->tabText(i);
    EXPECT_EQ(
        tabs, (QStringList{"Datos Inversión", "Datos Operación", "Demanda", "Jerarquía", "Resultados", "Resumen"}));
    EXPECT_EQ(Editables(w.grdJerarquiaINV), (QStringList{"ExclusivoServicioBasico", "ExclusivoServicioAdicional"}));
    EXPECT_EQ(Editables(w.grdJerarquiaAOM), (QStringList{"ExclusivoServicioBasico", "ExclusivoServicioAdicional"}));
    EXPECT_TRUE(Editables(w.grdInversion).isEmpty());
    EXPECT_TRUE(w.edMarkup->isReadOnly());

    w.bCalcular->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_TRUE(w.bCalcular->isEnabled());
    EXPECT_FALSE(w.pbProgreso->isVisible());
    // The run window was closed after the second run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.registro.Abiertas(), 0);
    const int filas
        = Consulta::Valor(e.con, QStringLiteral("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 1"))
              .toInt();
    EXPECT_GT(filas, 0);
    EXPECT_EQ(w.grdResultados->model()->rowCount(), filas);
    EXPECT_EQ(w.grdResumen->model()->rowCount(), 12);
    EXPECT_EQ(w.grdResumenRedAb->model()->rowCount(), 3);
    EXPECT_EQ(w.grdResumen->model()->index(0, 0).data().toString(),
        QStringLiteral("Costos anuales servicio básico + servicio adicional"));
    const double markup = ServicioDistribucion::Ultimo(TipoDistribucion::Incremental).calculo.markup;
    EXPECT_GT(markup, 0);
    EXPECT_EQ(w.edMarkup->text(), QString::number(markup, 'g', 15).replace(u'.', Regional::Actual().decimal));

    // "Exportar" of the summary: the workbook holds the twelve items as the grid shows them.
    w.bExportarResumen->click();
    ASSERT_EQ(e.exportados.size(), 1);
    EXPECT_TRUE(e.exportados[0].endsWith(QStringLiteral("ResumenDistr.xlsx")));
    const Libro libro = LeerXlsx(e.exportados[0]);
    const Hoja& hoja = libro.hojas.at(0);
    // Below the title and the statement: the column names, then the twelve items.
    int cabecera = -1, colItem = -1, colAnualidad = -1;
    for (int f = 0; f < hoja.filasUsadas() && cabecera < 0; ++f)
        for (int c = 0; c < hoja.columnasUsadas(); ++c) {
            if (hoja.celda(f, c).texto.compare(QStringLiteral("Item"), Qt::CaseInsensitive) == 0) {
                cabecera = f;
                colItem = c;
            }
            if (hoja.celda(f, c).texto.compare(QStringLiteral("Anualidad"), Qt::CaseInsensitive) == 0)
                colAnualidad = c;
        }
    ASSERT_GE(cabecera, 0);
    ASSERT_GE(colAnualidad, 0);
    ASSERT_EQ(hoja.filasUsadas(), cabecera + 13);
    const QAbstractItemModel* m = w.grdResumen->model();
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(hoja.celda(cabecera + 1 + f, colItem).texto, m->index(f, 0).data().toString());
        EXPECT_DOUBLE_EQ(hoja.celda(cabecera + 1 + f, colAnualidad).numero,
            w.qryResumenDistr->Valor(f, QStringLiteral("Anualidad")).toDouble());
    }
    // The exported workbook is shown in one viewer, and no empty frame is left beside it.
    EXPECT_NE(e.registro.Visor(), nullptr);
    auto visores = [&e] {
        int n = 0;
        for (QMdiSubWindow* sub : e.area.subWindowList()) {
            EXPECT_NE(sub->widget(), nullptr) << "an empty frame";
            n += qobject_cast<TfrmXlsViewer*>(sub->widget()) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(visores(), 1);
    // A cancelled export opens no viewer, not even an empty one.
    e.cancelarExportacion = true;
    w.bExportarResumen->click();
    EXPECT_EQ(visores(), 1);
    // The amounts read as figures with grouping, never in exponent form.
    const QRegularExpression cifra(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*(,\\d+)?$"));
    for (int f = 0; f < m->rowCount(); ++f) {
        const QString t
            = m->index(f,
                   w.grdResumen->Modelo()->ColumnaDeCampo(w.qryResumenDistr->IndiceCampo(QStringLiteral("Anualidad"))))
                  .data()
                  .toString();
        EXPECT_TRUE(cifra.match(t).hasMatch()) << t.toStdString();
    }
}

TEST(VentanasDistribucion, PonderadaGuardaLosPesos)
{
    Entorno e;
    TfrmPonderados w(e.kit, e.enlaces());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Distribución de Costos Ponderados"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.tsDemanda);
    EXPECT_EQ(w.PageControl1->tabText(3), QStringLiteral("Ponderadores"));
    EXPECT_EQ(Editables(w.grdPonderadores), (QStringList{"PonderadorServicioAdicional"}));
    // The weighted window shows no cost without interconnection.
    EXPECT_EQ(w.qryInversionDistr->IndiceCampo(QStringLiteral("CostosinIX")), -1);

    // A weight typed and posted counts in the next "Calcular" and is kept.
    DataSet& p = *w.qryPonderadores;
    ASSERT_TRUE(p.Locate(QStringLiteral("idComponente"), QStringLiteral("03")));
    p.Edit();
    p.FieldByName(QStringLiteral("PonderadorServicioAdicional")).SetValue(0.5);
    p.Post();
    w.bCalcular->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(
        Consulta::Valor(e.con, QStringLiteral("SELECT COUNT(*) FROM ResumenDistr WHERE TipoDistribucion = 2")).toInt(),
        12);
    ASSERT_TRUE(p.Locate(QStringLiteral("idComponente"), QStringLiteral("03")));
    EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("PonderadorServicioAdicional")).AsFloat(), 0.5);
    const Demanda d = ServicioDistribucion::Ultimo(TipoDistribucion::Ponderada).demanda;
    ASSERT_GT(d.MinutosTotal, 0);
    EXPECT_NEAR(p.FieldByName(QStringLiteral("ContribucionTraficoAdPonderado")).AsFloat(),
        0.5 * d.MinutosSA / d.MinutosTotal, 1e-12);
    EXPECT_FALSE(w.edMarkup->text().isEmpty());

    // What the split leaves out is named, the message ends with the count, the summary tab shows the amount.
    const ResultadoDistribucion& r = ServicioDistribucion::Ultimo(TipoDistribucion::Ponderada);
    EXPECT_EQ(w.edNoAsignado->text(), LocaleRegional().toString(double(qRound64(r.noAsignado)), 'f', 0));
    if (r.avisos.isEmpty()) {
        EXPECT_TRUE(e.ui.advertencias.isEmpty());
    } else {
        ASSERT_FALSE(e.ui.advertencias.isEmpty());
        EXPECT_TRUE(
            e.ui.advertencias.last().endsWith(QStringLiteral("terminada con %1 advertencia(s).").arg(r.avisos.size())))
            << e.ui.advertencias.last().toStdString();
        EXPECT_TRUE(e.ui.advertencias.last().contains(QStringLiteral("sin asignar: ") + w.edNoAsignado->text()));
    }
}

TEST(VentanasDistribucion, RedDeEjemploSinSemillaDistribuye)
{
    // A database the program made with the sample, never run: "Calcular" distributes its costs.
    Entorno e(false);
    TfrmIncrementales w(e.kit, e.enlaces());
    EXPECT_GT(w.grdJerarquiaINV->model()->rowCount(), 0);
    EXPECT_GT(w.grdJerarquiaAOM->model()->rowCount(), 0);
    w.bCalcular->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    const ResultadoDistribucion& r = ServicioDistribucion::Ultimo(TipoDistribucion::Incremental);
    ASSERT_TRUE(r.hecho);
    ASSERT_EQ(r.calculo.resumen.size(), 12u);
    for (const std::size_t i : {0u, 9u, 10u, 11u})
        EXPECT_GT(r.calculo.resumen[i].Anualidad, 0) << i;
    EXPECT_GT(Consulta::Valor(
                  e.con, QStringLiteral("SELECT SUM(CostosAnualesSA) FROM ResultadosDistr WHERE TipoDistribucion = 1"))
                  .toDouble(),
        0);

    // The lines emptied while the window is open: "Calcular" refuses, naming the table, and runs nothing.
    Consulta::Ejecutar(e.con, QStringLiteral("DELETE FROM JerarquiaCostosInvDistr"));
    w.bCalcular->click();
    ASSERT_FALSE(e.ui.errores.isEmpty());
    EXPECT_TRUE(e.ui.errores.last().contains(QStringLiteral("JerarquiaCostosInvDistr")))
        << e.ui.errores.last().toStdString();
    EXPECT_EQ(Consulta::Valor(e.con, QStringLiteral("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = 1"))
                  .toInt(),
        w.grdResultados->model()->rowCount());
    EXPECT_GT(w.grdResultados->model()->rowCount(), 0);
}

TEST(VentanasDistribucion, DetenerDeshaceLaDistribucion)
{
    Entorno e;
    TfrmIncrementales w(e.kit, e.enlaces());
    w.show();
    EXPECT_FALSE(w.bDetener->isEnabled());
    auto suma = [&](const char* sql) { return Consulta::Valor(e.con, QString::fromLatin1(sql)).toString(); };
    const QStringList antes
        = {suma("SELECT SUM(PagoAnual) FROM InfoCA"), suma("SELECT SUM(CostoconIX) FROM InfoCADistr"),
            suma("SELECT COUNT(*) FROM ResultadosDistr"), suma("SELECT COUNT(*) FROM ResumenDistr")};

    // The user presses "Detener" between the two runs; "Cerrar" is not taken meanwhile.
    bool pulsado = false;
    QObject::connect(w.pbProgreso, &QProgressBar::valueChanged, &w, [&](int v) {
        if (v != 40 || pulsado)
            return;
        pulsado = true;
        EXPECT_TRUE(w.bDetener->isEnabled());
        QTest::mouseClick(w.bCerrar, Qt::LeftButton);
        QTest::mouseClick(w.bDetener, Qt::LeftButton);
    });
    w.bCalcular->click();
    EXPECT_TRUE(pulsado);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    ASSERT_FALSE(e.ui.avisos.isEmpty());
    EXPECT_TRUE(e.ui.avisos.last().contains(QStringLiteral("detenida por el usuario")))
        << e.ui.avisos.last().toStdString();
    EXPECT_FALSE(w.bDetener->isEnabled());
    EXPECT_TRUE(w.bCalcular->isEnabled());
    const QStringList despues
        = {suma("SELECT SUM(PagoAnual) FROM InfoCA"), suma("SELECT SUM(CostoconIX) FROM InfoCADistr"),
            suma("SELECT COUNT(*) FROM ResultadosDistr"), suma("SELECT COUNT(*) FROM ResumenDistr")};
    EXPECT_EQ(despues, antes);
}

} // namespace
} // namespace peln::prueba
