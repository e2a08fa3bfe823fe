// The two distribution windows on the sample network: their tabs, what the user may
// edit, "Calcular" through the run window, the mark-up shown, the weights kept, and the
// exports read back from the written workbook.

#include "CifrasPdf.h"
#include "ModulosPrueba.h"
#include "RedEjemplo.h"
#include "SesionDistribucion.h"
#include "VolcadoResultados.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/ModeloDataSet.h"
#include "data/Regional.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/Navegador.h"
#include "data/windows/RegistroVentanas.h"
#include "distribution/windows/VentanaDistribucion.h"
#include "libro/ArchivoLibro.h"
#include "model/Datos.h"
#include "reports/costosred/CostosRed.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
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
        ElegirEscenarioEjemplo(modulo, db);
    }

    EnlacesDistribucion enlaces()
    {
        EnlacesDistribucion e = EnlacesEjemplo(registro, datos);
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

    e.ui.Responder(true); // the scenario is left in mode 2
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
    const double markup = w.UltimoCalculo().calculo.markup;
    EXPECT_GT(markup, 0);
    // In the regional format with six decimals, whole in its edit; every digit in its tip.
    EXPECT_EQ(w.edMarkup->text(), TextoCifra(markup, 6));
    EXPECT_GT(w.edMarkup->minimumWidth(), w.edMarkup->fontMetrics().horizontalAdvance(w.edMarkup->text()));
    EXPECT_EQ(w.edMarkup->toolTip(), QString::number(markup, 'g', 15).replace(u'.', Regional::Actual().decimal));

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
    ASSERT_EQ(hoja.filasUsadas(), cabecera + 18);
    const QAbstractItemModel* m = w.grdResumen->model();
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(hoja.celda(cabecera + 1 + f, colItem).texto, m->index(f, 0).data().toString());
        EXPECT_DOUBLE_EQ(hoja.celda(cabecera + 1 + f, colAnualidad).numero,
            w.qryResumenDistr->Valor(f, QStringLiteral("Anualidad")).toDouble());
    }
    // Below them, how the scenario's cost came out, to the cent as the tab shows it.
    const std::pair<const char*, QLineEdit*> cuadre[] = {{"Costo anual del escenario", w.edCostoEscenario},
        {"Distribuido de más", w.edDiferencia}, {"Distribuido entre los servicios", w.edDistribuido},
        {"Costo no asignado", w.edNoAsignado}, {"Redondeo de las partes a unidades", w.edRedondeo}};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(hoja.celda(cabecera + 13 + f, colItem).texto, QString::fromUtf8(cuadre[f].first));
        EXPECT_EQ(LocaleRegional().toString(
                      double(qRound64(hoja.celda(cabecera + 13 + f, colAnualidad).numero * 100)) / 100, 'f', 2),
            cuadre[f].second->text());
    }
    // The first line, whose the rows are, reads whole on screen and on paper: it spans the columns,
    // and they are as wide as it together.
    ASSERT_EQ(hoja.combinaciones.size(), 1u);
    EXPECT_EQ(hoja.combinaciones[0], (Rango{0, 0, 0, hoja.columnasUsadas() - 1}));
    EXPECT_TRUE(hoja.celda(0, 0).texto.startsWith(QStringLiteral("Distribución del escenario")));
    {
        double total = 0;
        for (int c = 0; c < hoja.columnasUsadas(); ++c)
            total += hoja.anchos.count(c) ? hoja.anchos.at(c) : 8.43;
        // At 14 points against the sheet's 10, a character a digit.
        EXPECT_GE(total, hoja.celda(0, 0).texto.size() * 1.4) << hoja.celda(0, 0).texto.toStdString();
    }
    // Each column as wide as what it shows, so a spreadsheet program shows every figure and item
    // name whole (a character a digit, as the program counts a column's width).
    for (const FilaHoja& fila : hoja.filas())
        for (const CeldaEnFila& c : fila.celdas) {
            if (fila.fila < cabecera || c.celda.vacia())
                continue;
            const QString mostrado = c.celda.tipo == TipoCelda::Texto
                ? c.celda.texto
                : TextoCelda(c.celda, libro.formatoDe(c.celda.formato));
            ASSERT_TRUE(hoja.anchos.count(c.col)) << c.col;
            EXPECT_GE(hoja.anchos.at(c.col), mostrado.size()) << mostrado.toStdString();
        }
    // The exported workbook is shown in one viewer, and no empty frame is left beside it.
    EXPECT_NE(e.registro.Visor(), nullptr);
    if (auto* v = qobject_cast<TfrmXlsViewer*>(e.registro.Visor())) {
        // There the first line spans the columns, as wide together as it needs.
        EXPECT_EQ(v->Data->columnSpan(0, 0), hoja.columnasUsadas());
        int ancho = 0;
        for (int c = 0; c < hoja.columnasUsadas(); ++c)
            ancho += v->Data->columnWidth(c);
        const QModelIndex titulo = v->Data->model()->index(0, 0);
        const QFont fuente = titulo.data(Qt::FontRole).value<QFont>();
        EXPECT_GE(ancho, QFontMetrics(fuente).horizontalAdvance(titulo.data().toString()) + 4);
    }
    // Printed from its viewer, every amount reads whole.
    if (HayPdftotext()) {
        auto* visor = qobject_cast<TfrmXlsViewer*>(e.registro.Visor());
        ASSERT_NE(visor, nullptr);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(e.bd.carpeta() + QStringLiteral("/ResumenDistr.pdf"));
        ASSERT_GT(visor->ImprimirRango(impresora, {0, 0, hoja.filasUsadas() - 1, hoja.columnasUsadas() - 1}, 1, -1), 0);
        const QString impreso = TextoPdf(impresora.outputFileName());
        const QStringList impresas = Cifras(impreso);
        // The first line prints whole across the columns it spans.
        EXPECT_TRUE(impreso.simplified().contains(hoja.celda(0, 0).texto.simplified()))
            << hoja.celda(0, 0).texto.toStdString() << "\n"
            << impreso.toStdString();
        for (int f = cabecera + 1; f < hoja.filasUsadas(); ++f) {
            const Celda& c = hoja.celda(f, colAnualidad);
            const QString mostrado = TextoCelda(c, libro.formatoDe(c.formato));
            EXPECT_TRUE(impresas.contains(mostrado)) << mostrado.toStdString();
        }
    }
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
    e.ui.Responder(true);
    w.bCalcular->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_EQ(
        Consulta::Valor(e.con, QStringLiteral("SELECT COUNT(*) FROM ResumenDistr WHERE TipoDistribucion = 2")).toInt(),
        12);
    ASSERT_TRUE(p.Locate(QStringLiteral("idComponente"), QStringLiteral("03")));
    EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("PonderadorServicioAdicional")).AsFloat(), 0.5);
    const Demanda d = w.UltimoCalculo().demanda;
    ASSERT_GT(d.MinutosTotal, 0);
    EXPECT_NEAR(p.FieldByName(QStringLiteral("ContribucionTraficoAdPonderado")).AsFloat(),
        0.5 * d.MinutosSA / d.MinutosTotal, 1e-12);
    EXPECT_FALSE(w.edMarkup->text().isEmpty());

    // What the split leaves out is named, the message ends with the count, the summary tab shows the amount.
    const ResultadoDistribucion& r = w.UltimoCalculo();
    // To the cent, amounts that add up as shown: the part left out is what the warnings name, the
    // rounding of the lines' parts is its own amount.
    const auto centavos = [](const QLineEdit* ed) {
        bool ok = false;
        const double v = QString(ed->text())
                             .remove(Regional::Actual().miles)
                             .replace(Regional::Actual().decimal, u'.')
                             .toDouble(&ok);
        EXPECT_TRUE(ok) << ed->text().toStdString();
        return qRound64(v * 100);
    };
    EXPECT_EQ(
        centavos(w.edCostoEscenario), centavos(w.edDistribuido) + centavos(w.edNoAsignado) + centavos(w.edRedondeo));
    EXPECT_EQ(centavos(w.edNoAsignado), qRound64(r.noAsignado * 100));
    EXPECT_LE(std::abs(centavos(w.edRedondeo)), qRound64((2.5 * w.grdResultados->model()->rowCount() + 1) * 100));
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
    e.ui.Responder(true);
    w.bCalcular->click();
    EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
    const ResultadoDistribucion& r = w.UltimoCalculo();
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
    e.ui.Responder(true);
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

// The weights and the hierarchy flags are changed in their grids: a weight typed (with
// the regional separator, every decimal kept) or a flag ticked is saved by the navigator's Post
// into the row the user sees and no other; a weight that is not a number is refused with its
// reason and nothing is stored; no transaction is open while the message waits. The input and
// result grids take no typing.
TEST(VentanasDistribucion, PesosYMarcasSeCambianEnSusGrillas)
{
    enum Grilla { Pesos, JerarquiaInversion, JerarquiaOperacion };
    struct Caso {
        const char* nombre;
        Grilla grilla;
        const char* columna;
        const char* texto; // typed; empty: the flag is ticked with the space bar
        bool enter;
        QStringList errores;
        double esperado; // the weight stored after, or 1/0 for the flag flipped
    } casos[] = {
        {"peso con sus tres decimales", Pesos, "PonderadorServicioAdicional", "0,125", true, {}, 0.125},
        {"peso grabado con la celda abierta", Pesos, "PonderadorServicioAdicional", "0,75", false, {}, 0.75},
        {"peso en letras", Pesos, "PonderadorServicioAdicional", "medio", true,
            {"\"medio\" no es un número válido para el campo \"PonderadorServicioAdicional\" (el separador decimal "
             "es \",\")."},
            -1},
        {"peso en letras con la celda abierta", Pesos, "PonderadorServicioAdicional", "medio", false,
            {"\"medio\" no es un número válido para el campo \"PonderadorServicioAdicional\" (el separador decimal "
             "es \",\")."},
            -1},
        {"marca básica de una línea", JerarquiaInversion, "ExclusivoServicioBasico", "", false, {}, -1},
        {"marca adicional de una cuenta", JerarquiaOperacion, "ExclusivoServicioAdicional", "", false, {}, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        TfrmPonderados w(e.kit, e.enlaces());
        w.resize(900, 700);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (GrillaDatos* g : {w.grdInversion, w.grdOperacion, w.grdDemanda, w.grdResultados, w.grdResumen})
            EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);

        GrillaDatos* g = c.grilla == Pesos   ? w.grdPonderadores
            : c.grilla == JerarquiaInversion ? w.grdJerarquiaINV
                                             : w.grdJerarquiaAOM;
        Navegador* nav = c.grilla == Pesos   ? w.navPonderadores
            : c.grilla == JerarquiaInversion ? w.navJerarquiaINV
                                             : w.navJerarquiaAOM;
        w.PageControl1->setCurrentWidget(c.grilla == Pesos ? w.tsPonderadores : w.tsJerarquia);
        const QString tabla = c.grilla == Pesos ? QStringLiteral("PonderadoresDistr")
            : c.grilla == JerarquiaInversion    ? QStringLiteral("JerarquiaCostosInvDistr")
                                                : QStringLiteral("JerarquiaCostosAOMDistr");
        DataSet* ds = g->dataSet();
        QAbstractItemModel* m = g->model();
        ASSERT_GE(m->rowCount(), 3);
        int columna = -1;
        for (int k = 0; k < m->columnCount(); ++k)
            if (m->headerData(k, Qt::Horizontal).toString() == QString::fromLatin1(c.columna))
                columna = k;
        ASSERT_GE(columna, 0);
        const int fila = 1; // the second row; the first and third stay as they are
        // The row's key in the table, and the whole table as stored before.
        const QStringList clave = ds->Clave();
        QStringList condicion;
        std::vector<std::pair<QString, QVariant>> parametros;
        for (int k = 0; k < clave.size(); ++k) {
            condicion << QStringLiteral("%1 = :k%2").arg(clave[k]).arg(k);
            parametros.push_back({QStringLiteral("k%1").arg(k), ds->Valor(fila, clave[k])});
        }
        const QString columnas = c.grilla == Pesos ? QStringLiteral("idComponente, PonderadorServicioAdicional")
                                                   : clave.join(u',')
                + QStringLiteral(", CASE WHEN ExclusivoServicioBasico THEN 1 ELSE 0 END, CASE WHEN "
                                 "ExclusivoServicioAdicional THEN 1 ELSE 0 END");
        auto tablaEntera = [&] {
            QStringList filas;
            Consulta q(e.con);
            q.Add(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnas, tabla, clave.join(u',')));
            q.Open();
            while (q.Next()) {
                QStringList valores;
                for (int k = 0; k < q.Record().count(); ++k)
                    valores << q.Value(k).toString();
                filas << valores.join(u'|');
            }
            return filas;
        };
        const QStringList antes = tablaEntera();
        const QString valor
            = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(c.grilla == Pesos
                          ? QString::fromLatin1(c.columna)
                          : QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(QString::fromLatin1(c.columna)),
                      tabla, condicion.join(QStringLiteral(" AND ")));
        const QVariant valorAntes = Consulta::Valor(e.con, valor, parametros);

        int transaccionesEnMensaje = 0;
        auto alError = [&](const QString& t) {
            transaccionesEnMensaje = std::max(transaccionesEnMensaje, e.con.profundidadTransaccion());
            e.ui.Error(t);
        };
        g->AlError = alError;
        nav->AlError = alError;

        // Only the weight, or the two flags, take a value.
        g->setFocus();
        g->setCurrentIndex(m->index(fila, columna));
        EXPECT_EQ(ds->RecNo(), fila);
        if (QString::fromLatin1(c.texto).isEmpty()) {
            QTest::keyClick(g, Qt::Key_Space);
        } else {
            QTest::keyClicks(g, QString::fromLatin1(c.texto).left(1));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            ASSERT_NE(editor, g) << "typing opens the cell's editor";
            QTest::keyClicks(editor, QString::fromLatin1(c.texto).mid(1));
            if (c.enter) {
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents(); // the editor hands its value over queued
            }
        }
        // A number refused on Enter is told at once and stays in its cell; the save refuses it again.
        const QStringList alTeclear = e.ui.errores;
        if (!alTeclear.isEmpty()) {
            EXPECT_EQ(alTeclear, c.errores);
            auto* celda = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(celda && g->isAncestorOf(celda));
            EXPECT_EQ(celda->text(), QString::fromLatin1(c.texto));
        }
        nav->Boton(BotonNavegador::Grabar)->click();
        EXPECT_EQ(e.ui.errores, alTeclear + c.errores);
        EXPECT_EQ(transaccionesEnMensaje, 0);

        const QStringList despues = tablaEntera();
        ASSERT_EQ(despues.size(), antes.size());
        int cambiadas = 0;
        for (int k = 0; k < antes.size(); ++k)
            cambiadas += antes[k] != despues[k];
        const QVariant valorDespues = Consulta::Valor(e.con, valor, parametros);
        if (!c.errores.isEmpty()) {
            EXPECT_EQ(cambiadas, 0);
            EXPECT_EQ(valorDespues, valorAntes);
        } else {
            EXPECT_EQ(cambiadas, 1) << "only the row the user sees";
            if (c.grilla == Pesos)
                EXPECT_DOUBLE_EQ(valorDespues.toDouble(), c.esperado);
            else
                EXPECT_EQ(valorDespues.toInt(), 1 - valorAntes.toInt()) << "the flag flipped";
            EXPECT_FALSE(ds->Editing());
        }
        if (ds->Editing())
            ds->Cancel();
    }
}

} // namespace
} // namespace peln::prueba

namespace peln::prueba {
namespace {

// A scenario in another traffic mode: "Calcular" says first that the scenario will be left computed
// in mode 2; refused, nothing changes; accepted, the scenario's mode and its stored costs are a plain
// mode-2 run's, the closing message says so, and the network cost report prints that mode.
TEST(VentanasDistribucion, ElModoDeTraficoQueQuedaSeAvisaYConcuerda)
{
    struct Caso {
        int modo;
        const char* antes; // as the question and the closing message name it
    } casos[] = {{1, "1 - TPBCL"}, {4, "4 - TPBCL + IX + ISP"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        Entorno e;
        Consulta::Ejecutar(e.con,
            QStringLiteral("UPDATE Parametros SET ModoTrafico = :m WHERE IdProyecto = :p AND IdEscenario = :e"),
            {{QStringLiteral("m"), c.modo}, {QStringLiteral("p"), ejemplo::kProyecto},
                {QStringLiteral("e"), ejemplo::kEscenario}});
        auto modo = [&e] {
            return Consulta::Valor(e.con,
                QStringLiteral("SELECT ModoTrafico FROM Parametros WHERE IdProyecto = :p AND IdEscenario = :e"),
                {{QStringLiteral("p"), ejemplo::kProyecto}, {QStringLiteral("e"), ejemplo::kEscenario}})
                .toInt();
        };
        auto costos = [&e] {
            return Volcar(e.con, QStringLiteral("InfoCA"), ejemplo::kProyecto, ejemplo::kEscenario)
                + Volcar(e.con, QStringLiteral("InfoOPEX"), ejemplo::kProyecto, ejemplo::kEscenario);
        };
        const QStringList antes = costos();
        TfrmIncrementales w(e.kit, e.enlaces());

        // "No": nothing runs.
        e.ui.Responder(false);
        w.bCalcular->click();
        ASSERT_EQ(e.ui.preguntas.size(), 1);
        const QString pregunta = e.ui.preguntas.last();
        EXPECT_TRUE(pregunta.contains(QStringLiteral("modo de tráfico %1.").arg(QString::fromUtf8(c.antes))))
            << pregunta.toStdString();
        EXPECT_TRUE(pregunta.contains(QStringLiteral("lo deja calculado en el modo de tráfico 2 - TPBCL + IX")))
            << pregunta.toStdString();
        EXPECT_EQ(modo(), c.modo);
        EXPECT_EQ(costos(), antes);
        EXPECT_EQ(e.registro.Abiertas(), 0) << "no run window for a refused distribution";

        // "Sí": the distribution runs and says where it leaves the scenario.
        e.ui.Responder(true);
        w.bCalcular->click();
        EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
        ASSERT_TRUE(w.UltimoCalculo().hecho);
        EXPECT_EQ(modo(), 2);
        const QStringList mostrados = e.ui.avisos + e.ui.advertencias;
        ASSERT_FALSE(mostrados.isEmpty());
        const QString fin = e.ui.advertencias.isEmpty() ? e.ui.avisos.last() : e.ui.advertencias.last();
        EXPECT_TRUE(fin.contains(QStringLiteral("El escenario queda calculado en el modo de tráfico 2 - TPBCL + IX, "
                                                "con los costos de esa corrida (antes estaba en el modo %1).")
                                     .arg(QString::fromUtf8(c.antes))))
            << fin.toStdString();

        // The stored costs are those of a plain run in the mode the scenario shows, made in the same
        // session (the interconnection accounts of a run in another mode than 1 are the session's last
        // mode-1 run's).
        const QStringList distribuidos = costos();
        Consulta::Ejecutar(e.con,
            QStringLiteral("UPDATE Escenarios SET Estado = :f WHERE IdProyecto = :p AND IdEscenario = :e"),
            {{QStringLiteral("f"), false}, {QStringLiteral("p"), ejemplo::kProyecto},
                {QStringLiteral("e"), ejemplo::kEscenario}});
        {
            InteraccionGuionada nadie;
            Corrida corrida(e.con, e.datos, nadie);
            RegistrarPasosModelo(corrida);
            ASSERT_EQ(corrida.RunOneEscenario(ejemplo::kProyecto, ejemplo::kEscenario), ResultadoCorrida::Calculado)
                << nadie.errores.join(u'\n').toStdString() << nadie.avisos.join(u'\n').toStdString();
        }
        EXPECT_EQ(modo(), 2);
        const QStringList corridos = costos();
        QStringList distintas;
        for (int i = 0; i < std::max(distribuidos.size(), corridos.size()); ++i)
            if (distribuidos.value(i) != corridos.value(i))
                distintas << distribuidos.value(i) + QStringLiteral("\n  ≠ ") + corridos.value(i);
        EXPECT_TRUE(distintas.isEmpty()) << distintas.mid(0, 5).join(u'\n').toStdString();

        // A second "Calcular" asks nothing more: the scenario is already in that mode. (The first run
        // window is gone, as the event loop would have it between two clicks.)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype preguntas = e.ui.preguntas.size();
        w.bCalcular->click();
        EXPECT_EQ(e.ui.preguntas.size(), preguntas) << e.ui.preguntas.join(u'\n').toStdString();
        EXPECT_EQ(modo(), 2);

        // The network cost report prints the mode its costs were computed in.
        const int version = Consulta::Valor(e.con,
            QStringLiteral("SELECT IdVersion FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e"),
            {{QStringLiteral("p"), ejemplo::kProyecto}, {QStringLiteral("e"), ejemplo::kEscenario}})
                                .toInt();
        const CostosRed informe
            = GenerarCostosRed(e.con, {version, ejemplo::kProyecto, ejemplo::kEscenario}, NivelCostosRed::Componentes);
        EXPECT_TRUE(PrepararCostosRed(informe).Textos(0).contains(QStringLiteral("TPBCL + IX")));
    }
}

} // namespace
} // namespace peln::prueba
