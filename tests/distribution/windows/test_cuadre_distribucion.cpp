// The Resumen tab of a distribution window shows the stored distribution of its type: the mark-up,
// the scenario's cost, the part distributed between the services and the part left out, whichever
// session or program wrote them; cost = distributed + left out reads there to the unit, each figure
// whole in its field, and an allocation that gives out more than there is is named.

#include "BaseDatosPrueba.h"
#include "CostoEscenario.h"
#include "InteraccionGuionada.h"
#include "RedEjemplo.h"
#include "SesionDistribucion.h"
#include "costing/PasosModelo.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/DataSet.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Numeros.h"
#include "data/Regional.h"
#include "data/windows/GrillaDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "distribution/windows/VentanaDistribucion.h"
#include "libro/ArchivoLibro.h"
#include "model/CostoEscenario.h"
#include "model/Datos.h"
#include "reports/costosred/CostosRed.h"
#include "reports/insumos/Insumos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace peln::prueba {
namespace {

using namespace peln::distribucion;

// The program's modules on one session of a database holding the sample, its scenario chosen.
struct Sesion {
    Conexion& con;
    InteraccionGuionada ui;
    TMainData main{con};
    TDBdata db{con};
    TModulo modulo{db, main, ui};
    UntUtilities kit{modulo};
    TDatos datos{con};
    QMdiArea area;
    RegistroVentanas registro{&area};

    QString carpeta; // where the exports go, when set
    QStringList exportados;

    explicit Sesion(Conexion& c)
        : con(c)
    {
        ElegirEscenarioEjemplo(modulo, db);
    }

    EnlacesDistribucion enlaces()
    {
        EnlacesDistribucion e = EnlacesEjemplo(registro, datos);
        if (!carpeta.isEmpty()) {
            e.dialogos.guardarComo = [this](const QString&, const QString& propuesto) {
                exportados << carpeta + QStringLiteral("/") + QFileInfo(propuesto).completeBaseName()
                        + QStringLiteral(".xlsx");
                return exportados.last();
            };
            e.dialogos.informar = [this](const QString& t) { ui.avisos << t; };
        }
        return e;
    }
};

void Ejemplo(Conexion& con)
{
    ejemplo::ConstruirRedEjemplo(con);
    ejemplo::CargarModulos(con, ejemplo::kProyecto, ejemplo::kEscenario);
}

// An amount to the cent as the regional setting writes it.
QString Cifra(double v)
{
    return LocaleRegional().toString(double(qRound64(v * 100.0)) / 100.0, 'f', 2);
}

// What the window's fields show: mark-up, cost, distributed beyond it, distributed, left out, rounding.
QStringList Mostrado(const VentanaDistribucion& w)
{
    return {w.edMarkup->text(), w.edCostoEscenario->text(), w.edDiferencia->text(), w.edDistribuido->text(),
        w.edNoAsignado->text(), w.edRedondeo->text()};
}

// What each line's cost and four shares rounded to whole units may leave between the cost and
// distributed plus left out: two and a half units a line and one more (the lines are the rows of
// ResultadosDistr).
double Redondeo(Conexion& con, TipoDistribucion tipo)
{
    return 2.5
        * NuloACero(
            Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM ResultadosDistr WHERE TipoDistribucion = :t"),
                {{QStringLiteral("t"), int(tipo)}}))
        + 1;
}

// The same, from what the database holds for the type, each to the cent: within the rounding the
// cost less distributed and left out is the rounding, beyond it distributed and left out less the
// cost is what was given out beyond the cost; so cost + beyond = distributed + left out + rounding.
QStringList Guardado(Conexion& con, TipoDistribucion tipo)
{
    Consulta q(con);
    q.Add(QStringLiteral(
        "SELECT Markup, CostoEscenario, Distribuido, NoAsignado FROM CuadreDistr WHERE TipoDistribucion = :t"));
    q.Bind(QStringLiteral("t"), int(tipo));
    q.Open();
    if (!q.Next())
        return QStringList(6);
    const double costo = NuloACero(q.Value(1)), distribuido = NuloACero(q.Value(2)), noAsignado = NuloACero(q.Value(3));
    const bool cuadra = std::abs(distribuido + noAsignado - costo) <= Redondeo(con, tipo);
    const qint64 c = qRound64(costo * 100), d = qRound64(distribuido * 100), n = qRound64(noAsignado * 100);
    // The mark-up is shown with six decimals.
    return {LocaleRegional().toString(q.Value(0).toDouble(), 'f', 6), Cifra(costo),
        Cifra(cuadra ? 0.0 : double(d + n - c) / 100), Cifra(distribuido), Cifra(noAsignado),
        Cifra(cuadra ? double(c - d - n) / 100 : 0.0)};
}

// A field's amount in cents as it reads.
qint64 Centavos(const QString& texto)
{
    bool ok = false;
    const double v
        = QString(texto).remove(Regional::Actual().miles).replace(Regional::Actual().decimal, u'.').toDouble(&ok);
    EXPECT_TRUE(ok) << texto.toStdString();
    return qRound64(v * 100);
}
qint64 Centavos(const QLineEdit* ed)
{
    return Centavos(ed->text());
}

// Every text a report prints, page after page.
QStringList TextosDe(const informe::Documento& doc)
{
    QStringList t;
    for (int p = 0; p < doc.NumPaginas(); ++p)
        t << doc.Textos(p);
    return t;
}

// Whether `textos` holds `seguidos` one right after the other.
bool Seguidos(const QStringList& textos, const QStringList& seguidos)
{
    for (qsizetype i = 0; i + seguidos.size() <= textos.size(); ++i)
        if (textos.mid(i, seguidos.size()) == seguidos)
            return true;
    return false;
}

// The summary export's amounts below its items, by label, in cents.
std::map<QString, qint64> CuadreExportado(const QString& archivo)
{
    const Libro libro = LeerXlsx(archivo);
    const Hoja& h = libro.hojas.at(0);
    int colItem = -1, colAnualidad = -1, cabecera = -1;
    for (int f = 0; f < h.filasUsadas() && cabecera < 0; ++f)
        for (int c = 0; c < h.columnasUsadas(); ++c) {
            if (h.celda(f, c).texto.compare(QStringLiteral("Item"), Qt::CaseInsensitive) == 0) {
                cabecera = f;
                colItem = c;
            }
            if (h.celda(f, c).texto.compare(QStringLiteral("Anualidad"), Qt::CaseInsensitive) == 0)
                colAnualidad = c;
        }
    std::map<QString, qint64> r;
    EXPECT_GE(cabecera, 0);
    if (cabecera < 0 || colAnualidad < 0)
        return r;
    for (int f = cabecera + 13; f < h.filasUsadas(); ++f)
        r[h.celda(f, colItem).texto] = qRound64(h.celda(f, colAnualidad).numero * 100);
    return r;
}

// What the warnings name as left out, added: each says "N de costo anual".
qint64 CentavosAvisados(const QString& mensaje)
{
    static const QRegularExpression monto(QStringLiteral(": ([\\d.,]+) de costo anual"));
    qint64 suma = 0;
    for (auto it = monto.globalMatch(mensaje); it.hasNext();)
        suma += Centavos(it.next().captured(1));
    return suma;
}

// Each amount reads whole in its field: the style's frame and the edit's margins of two pixels each
// side leave room for all of its text.
void EnterosALaVista(const VentanaDistribucion& w)
{
    for (const QLineEdit* ed :
        {w.edCostoEscenario, w.edDistribuido, w.edNoAsignado, w.edDiferencia, w.edRedondeo, w.edMarkup}) {
        const int marco = ed->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, ed);
        EXPECT_LE(QFontMetrics(ed->font()).horizontalAdvance(ed->text()) + 2 * marco + 4, ed->width())
            << ed->text().toStdString() << " in " << ed->width() << " px";
    }
}

double CostoEscenario(Conexion& con)
{
    return CostoAnualEscenario(con, ejemplo::kProyecto, ejemplo::kEscenario);
}

// Item 12 of the stored summary of the type.
double Item12(Conexion& con, TipoDistribucion tipo)
{
    const auto d = Resumen(FilaReparto{}, Demanda{}, TipoDistribucion::Incremental);
    return NuloACero(Consulta::Valor(con,
        QStringLiteral("SELECT Anualidad FROM ResumenDistr WHERE TipoDistribucion = :t AND Item = :i"),
        {{QStringLiteral("t"), int(tipo)}, {QStringLiteral("i"), d[11].Item}}));
}

// "Calcular" clicked; the run window it closed is gone before the next one.
void Calcular(VentanaDistribucion& w)
{
    w.bCalcular->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user clicks another tab, then the summary's.
void VolverAlResumen(VentanaDistribucion& w)
{
    QTabBar* barra = w.PageControl1->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(w.PageControl1->indexOf(w.tsResumen)).center());
    ASSERT_EQ(w.PageControl1->currentWidget(), w.tsResumen);
}

TEST(CuadreDistribucion, LosMontosMostradosSonLosGuardados)
{
    BaseDatosPrueba bd;
    Ejemplo(bd.con());
    Sesion s(bd.con());
    const QStringList vacio(6);

    // Never distributed: nothing to show.
    auto w = std::make_unique<TfrmIncrementales>(s.kit, s.enlaces());
    EXPECT_EQ(Mostrado(*w), vacio);

    // Distributed in this session; the user agrees to leave the mode-1 scenario computed in mode 2.
    s.ui.Responder(true);
    Calcular(*w);
    ASSERT_TRUE(s.ui.errores.isEmpty()) << s.ui.errores.join(u'\n').toStdString();
    const QStringList primero = Guardado(bd.con(), TipoDistribucion::Incremental);
    ASSERT_FALSE(primero[1].isEmpty());
    EXPECT_EQ(Mostrado(*w), primero);
    EXPECT_EQ(w->edCostoEscenario->text(), Cifra(CostoEscenario(bd.con())));
    EXPECT_EQ(w->edDistribuido->text(), Cifra(Item12(bd.con(), TipoDistribucion::Incremental)));

    // Distributed by another session, a line taken out of its hierarchy first: the window shows the
    // new amounts once its summary is shown again.
    {
        Conexion otra;
        otra.Abrir(bd.cadena());
        Sesion t(otra);
        TfrmIncrementales v(t.kit, t.enlaces());
        Consulta::Ejecutar(otra,
            QStringLiteral("DELETE FROM JerarquiaCostosInvDistr WHERE idLineaInsumo = (SELECT idLineaInsumo FROM "
                           "InfoCA WHERE idSubcomponente NOT IN ('50', '51') ORDER BY PagoAnual DESC, idComponente, "
                           "idSubcomponente, idLineaInsumo LIMIT 1)"));
        Calcular(v);
        ASSERT_TRUE(t.ui.errores.isEmpty()) << t.ui.errores.join(u'\n').toStdString();
        EXPECT_EQ(Mostrado(v), Guardado(otra, TipoDistribucion::Incremental));
    }
    const QStringList segundo = Guardado(bd.con(), TipoDistribucion::Incremental);
    ASSERT_NE(segundo[3], primero[3]);
    VolverAlResumen(*w);
    EXPECT_EQ(Mostrado(*w), segundo);
    EXPECT_EQ(w->grdResumen->model()->rowCount(), 12);

    // Another database, never distributed, in the same program: nothing to show.
    {
        BaseDatosPrueba otraBase;
        Ejemplo(otraBase.con());
        Sesion t(otraBase.con());
        TfrmIncrementales v(t.kit, t.enlaces());
        EXPECT_EQ(Mostrado(v), vacio);
        TfrmPonderados p(s.kit, s.enlaces());
        EXPECT_EQ(Mostrado(p), vacio);
    }

    // After a restart: a new session on the database shows what is stored.
    w.reset();
    Conexion nueva;
    nueva.Abrir(bd.cadena());
    Sesion t(nueva);
    TfrmIncrementales v(t.kit, t.enlaces());
    EXPECT_EQ(Mostrado(v), segundo);
}

TEST(CuadreDistribucion, ElResumenCuadraYNombraLoDistribuidoDeMas)
{
    struct Caso {
        const char* nombre;
        const char* cambio; // made with the window open
        bool exceso;
    };
    const Caso casos[] = {
        {"filas faltantes",
            "DELETE FROM JerarquiaCostosInvDistr WHERE idLineaInsumo IN (SELECT idLineaInsumo FROM InfoCA WHERE "
            "idSubcomponente NOT IN ('50', '51') ORDER BY PagoAnual DESC, idComponente, idSubcomponente, "
            "idLineaInsumo LIMIT 2)",
            false},
        {"exclusivo SA quitado en 50 y 51",
            "UPDATE JerarquiaCostosInvDistr SET ExclusivoServicioAdicional = FALSE WHERE idSubcomponente IN "
            "('50', '51')",
            true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        Ejemplo(bd.con());
        Sesion s(bd.con());
        s.carpeta = bd.carpeta();
        TfrmIncrementales w(s.kit, s.enlaces());
        s.ui.Responder(true); // the scenario is left computed in mode 2
        Calcular(w);
        ASSERT_TRUE(s.ui.errores.isEmpty()) << s.ui.errores.join(u'\n').toStdString();
        ASSERT_GT(Consulta::Ejecutar(bd.con(), QString::fromUtf8(c.cambio)), 0);
        s.ui.advertencias.clear();
        Calcular(w);
        ASSERT_TRUE(s.ui.errores.isEmpty()) << s.ui.errores.join(u'\n').toStdString();

        const double costo = CostoEscenario(bd.con());
        const double item12 = Item12(bd.con(), TipoDistribucion::Incremental);
        EXPECT_EQ(w.edCostoEscenario->text(), Cifra(costo));
        EXPECT_EQ(w.edDistribuido->text(), Cifra(item12));
        EXPECT_EQ(Mostrado(w), Guardado(bd.con(), TipoDistribucion::Incremental));
        const double noAsignado = NuloACero(
            Consulta::Valor(bd.con(), QStringLiteral("SELECT NoAsignado FROM CuadreDistr WHERE TipoDistribucion = 1")));
        const double redondeo = Redondeo(bd.con(), TipoDistribucion::Incremental);
        const double exceso = item12 + noAsignado - costo;
        // As shown, to the cent: cost and what is given out beyond it make distributed, left out and rounding.
        EXPECT_EQ(Centavos(w.edCostoEscenario) + Centavos(w.edDiferencia),
            Centavos(w.edDistribuido) + Centavos(w.edNoAsignado) + Centavos(w.edRedondeo));
        ASSERT_FALSE(s.ui.advertencias.isEmpty());
        const QString aviso = s.ui.advertencias.last();
        // The part left out is what the warnings name, no more and no less.
        EXPECT_EQ(Centavos(w.edNoAsignado), CentavosAvisados(aviso)) << aviso.toStdString();
        if (c.exceso) {
            EXPECT_GT(exceso, redondeo);
            EXPECT_EQ(Centavos(w.edDiferencia), qRound64(exceso * 100));
            EXPECT_EQ(w.edRedondeo->text(), Cifra(0));
            EXPECT_TRUE(
                aviso.contains(QStringLiteral("se distribuyen %1 más que el costo anual").arg(w.edDiferencia->text())))
                << aviso.toStdString();
        } else {
            EXPECT_GT(noAsignado, 0);
            EXPECT_NEAR(item12 + noAsignado, costo, redondeo);
            EXPECT_EQ(w.edDiferencia->text(), Cifra(0));
            EXPECT_EQ(Centavos(w.edRedondeo), qRound64((costo - item12 - noAsignado) * 100));
            EXPECT_TRUE(aviso.contains(QStringLiteral("no está en JerarquiaCostosInvDistr"))) << aviso.toStdString();
            EXPECT_FALSE(aviso.contains(QStringLiteral("se distribuyen"))) << aviso.toStdString();
        }

        // The summary's export below its twelve items: the same five amounts, adding up as the tab's do.
        s.exportados.clear();
        w.bExportarResumen->click();
        ASSERT_EQ(s.exportados.size(), 1);
        const auto exportado = CuadreExportado(s.exportados[0]);
        const std::pair<const char*, QLineEdit*> lineas[] = {{"Costo anual del escenario", w.edCostoEscenario},
            {"Distribuido de más", w.edDiferencia}, {"Distribuido entre los servicios", w.edDistribuido},
            {"Costo no asignado", w.edNoAsignado}, {"Redondeo de las partes a unidades", w.edRedondeo}};
        ASSERT_EQ(exportado.size(), std::size(lineas));
        for (const auto& [texto, ed] : lineas) {
            ASSERT_TRUE(exportado.count(QString::fromUtf8(texto))) << texto;
            EXPECT_EQ(exportado.at(QString::fromUtf8(texto)), Centavos(ed)) << texto;
        }
        const auto x = [&](const char* t) { return exportado.at(QString::fromUtf8(t)); };
        EXPECT_EQ(x("Costo anual del escenario") + x("Distribuido de más"),
            x("Distribuido entre los servicios") + x("Costo no asignado") + x("Redondeo de las partes a unidades"));
        EXPECT_EQ(x("Distribuido de más") != 0, c.exceso);
    }
}

// The scenario's cost is one figure: the Resumen tab, its export, the closing message, the network
// cost report's annuity total and the supplies report all show the annual payments and annual values
// the run wrote, added, to the cent, as the regional setting writes it.
TEST(CuadreDistribucion, ElCostoDelEscenarioEsUnaCifra)
{
    BaseDatosPrueba bd;
    Ejemplo(bd.con());
    Sesion s(bd.con());
    s.carpeta = bd.carpeta();
    TfrmIncrementales w(s.kit, s.enlaces());
    s.ui.Responder(true); // the scenario is left computed in mode 2
    Calcular(w);
    ASSERT_TRUE(s.ui.errores.isEmpty()) << s.ui.errores.join(u'\n').toStdString();

    const double costo = CostoEscenario(bd.con());
    ASSERT_GT(costo, 1e9);
    const QString cifra = Cifra(costo);
    // Cents: the figure is not a whole amount read back with a comma.
    ASSERT_TRUE(cifra.contains(Regional::Actual().decimal)) << cifra.toStdString();

    EXPECT_EQ(w.edCostoEscenario->text(), cifra);
    const QString fin = s.ui.advertencias.isEmpty() ? s.ui.avisos.last() : s.ui.advertencias.last();
    EXPECT_TRUE(fin.contains(QStringLiteral("Costo anual del escenario: ") + cifra + u';')) << fin.toStdString();

    w.bExportarResumen->click();
    ASSERT_EQ(s.exportados.size(), 1);
    const auto exportado = CuadreExportado(s.exportados[0]);
    ASSERT_TRUE(exportado.count(QStringLiteral("Costo anual del escenario")));
    EXPECT_EQ(exportado.at(QStringLiteral("Costo anual del escenario")), Centavos(cifra));

    const CostosRed red = GenerarCostosRed(
        bd.con(), {ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario}, NivelCostosRed::Componentes);
    EXPECT_EQ(Cifra(red.totalAnualidad), cifra);
    EXPECT_TRUE(Seguidos(
        TextosDe(PrepararCostosRed(red, Regional::Actual())), {QStringLiteral("Costo anual del escenario:"), cifra}));

    const InformeInsumos insumos
        = GenerarInsumos(bd.con(), {ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario}, {});
    const QStringList impreso = TextosDe(PrepararInsumos(insumos));
    EXPECT_TRUE(Seguidos(impreso, {QStringLiteral("Costo anual del escenario"), cifra}))
        << impreso.join(u'|').toStdString();
    // With a filter the items are fewer; the scenario's cost is the same.
    const InformeInsumos filtrado
        = GenerarInsumos(bd.con(), {ejemplo::kVersion, ejemplo::kProyecto, ejemplo::kEscenario},
            FiltrosInsumos::Leer(QStringLiteral("1"), {}, {}));
    EXPECT_EQ(TextoMonto(filtrado.CostoAnual), cifra);
}

// After every ordinary distribution, of either type, the tab's cost is its distributed plus its left-out
// part to the unit and nothing reads as given out beyond the cost; the figures show whole in their
// fields at the window's width of 743 pixels, in this session and in the next.
TEST(CuadreDistribucion, TrasCadaDistribucionLosMontosSumanAlaUnidadYSeVenEnteros)
{
    BaseDatosPrueba bd;
    Ejemplo(bd.con());
    Sesion s(bd.con());
    TfrmIncrementales inc(s.kit, s.enlaces());
    TfrmPonderados pon(s.kit, s.enlaces());
    s.ui.Responder(true); // the scenario is left computed in mode 2
    for (VentanaDistribucion* w : std::initializer_list<VentanaDistribucion*>{&inc, &pon, &inc}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        s.ui.advertencias.clear();
        s.ui.avisos.clear();
        Calcular(*w);
        ASSERT_TRUE(s.ui.errores.isEmpty()) << s.ui.errores.join(u'\n').toStdString();
        VolverAlResumen(*w);
        w->resize(743, 600);
        w->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(w->width(), 743) << "the layout asks for more than the window has";
        EXPECT_EQ(Centavos(w->edCostoEscenario),
            Centavos(w->edDistribuido) + Centavos(w->edNoAsignado) + Centavos(w->edRedondeo));
        EXPECT_EQ(w->edDiferencia->text(), Cifra(0));
        EXPECT_EQ(w->edCostoEscenario->text(), Cifra(CostoEscenario(bd.con())));
        EXPECT_EQ(w->edDistribuido->text(), Cifra(Item12(bd.con(), w->Tipo())));
        EXPECT_EQ(Mostrado(*w), Guardado(bd.con(), w->Tipo()));
        EnterosALaVista(*w);
        // The closing message says the same amounts.
        ASSERT_EQ(s.ui.advertencias.size() + s.ui.avisos.size(), 1);
        const QString fin = s.ui.advertencias.isEmpty() ? s.ui.avisos.last() : s.ui.advertencias.last();
        QString montos = QStringLiteral("Costo anual del escenario: %1; distribuido entre los servicios: %2; "
                                        "sin asignar: %3")
                             .arg(w->edCostoEscenario->text(), w->edDistribuido->text(), w->edNoAsignado->text());
        if (w->edRedondeo->text() != Cifra(0))
            montos += QStringLiteral("; redondeo de las partes a unidades: ") + w->edRedondeo->text();
        EXPECT_TRUE(fin.contains(montos + u'.')) << fin.toStdString();
        EXPECT_EQ(Centavos(w->edNoAsignado), CentavosAvisados(fin)) << fin.toStdString();
        w->hide();
    }

    // The next session reads the same.
    Conexion nueva;
    nueva.Abrir(bd.cadena());
    Sesion t(nueva);
    TfrmPonderados v(t.kit, t.enlaces());
    v.PageControl1->setCurrentWidget(v.tsResumen);
    v.resize(743, 600);
    v.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Mostrado(v), Mostrado(pon));
    EnterosALaVista(v);
}

} // namespace
} // namespace peln::prueba

namespace peln::prueba {

// The scenario's cost ending in half a cent is one figure in the distribution and in the reports:
// rounded to the cent halves away from zero, as the report pictures round.
TEST(CuadreDistribucion, ElCostoSeRedondeaAlCentavoIgualEnLaDistribucionYLosReportes)
{
    const struct {
        double costo;
        const char* texto;
    } casos[] = {
        {123.465, "123,47"},
        {-123.465, "-123,47"},
        {0.005, "0,01"},
        {2.9949, "2,99"},
        {1000000000.015, "1.000.000.000,02"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        ServicioDistribucion::Cuadre cuadre;
        cuadre.hay = true;
        cuadre.costoEscenario = c.costo;
        cuadre.distribuido = c.costo;
        EXPECT_EQ(TextoMonto(Currency::FromDouble(c.costo)), QString::fromUtf8(c.texto)) << "the reports";
        EXPECT_EQ(TextoMonto(cuadre.EnMontos().costo), QString::fromUtf8(c.texto)) << "the distribution";
    }
}

} // namespace peln::prueba
