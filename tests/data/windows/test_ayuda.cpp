/*
 * Tests the help module, which works on topic names taken as relative page paths. The static
 * functions of Ayuda normalize a topic name, tell whether a page exists, give its title, list all
 * topics, search them by words, and track the topic set on a widget or inherited from its parents.
 * The tests check that each page opened by a window exists and has a title, and that every link
 * inside the embedded pages leads to a known topic. The last test drives the help window
 * (VentanaAyuda) that MostrarTema returns and then reuses for later topics.
 */
#include "data/windows/Ayuda.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace peln;

TEST(Ayuda, LosTemasConservanSuNombre)
{
    // Each case pairs a topic as a window may give it with the page expected: everything up to
    // "::/" goes, backslashes become slashes and a leading slash goes, so "\kovi\medidas.htm"
    // gives "kovi/medidas.htm". A bare help-file name or an empty string falls back to
    // "index.htm".
    const struct {
        const char* tema;
        const char* normal;
    } casos[] = {
        {"proyecto.chm::/kovi/ambiente.htm", "kovi/ambiente.htm"},
        {"kovi/ambiente.htm", "kovi/ambiente.htm"},
        {"/kovi/versiones.htm", "kovi/versiones.htm"},
        {"\\kovi\\medidas.htm", "kovi/medidas.htm"},
        {"proyecto.chm", "index.htm"},
        {"ayuda.chm", "index.htm"},
        {"", "index.htm"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Ayuda::NormalizarTema(c.tema), QString(c.normal)) << c.tema;
}

TEST(Ayuda, CadaTemaQueAbrenLasVentanasExisteYTieneTitulo)
{
    // The count check at the end compares this list with Temas(), so a page added to the help must
    // also be added here.
    const char* temas[] = {
        "index.htm",
        "principal.htm",
        "conexion.htm",
        "seguridad.htm",
        "mantenimiento.htm",
        "kovi/ambiente.htm",
        "kovi/camaras.htm",
        "kovi/capac_elem.htm",
        "kovi/cargue_datos.htm",
        "kovi/cargue_modulos.htm",
        "kovi/distr_cost_ponde.htm",
        "kovi/escenarios.htm",
        "kovi/generico.htm",
        "kovi/impuestos.htm",
        "kovi/lin_insumo.htm",
        "kovi/lista_precios.htm",
        "kovi/loc_adjun.htm",
        "kovi/localidades.htm",
        "kovi/manejo_items.htm",
        "kovi/manejo_proy.htm",
        "kovi/medidas.htm",
        "kovi/menu_distribucion.htm",
        "kovi/operadores.htm",
        "kovi/para_capex.htm",
        "kovi/para_plant_ext.htm",
        "kovi/para_traf.htm",
        "kovi/para_trans.htm",
        "kovi/proveedores.htm",
        "kovi/versiones.htm",
    };
    for (const char* t : temas) {
        EXPECT_TRUE(Ayuda::ExisteTema(QStringLiteral("proyecto.chm::/") + t)) << t;
        // A page passes only if its title differs from its own name.
        EXPECT_NE(Ayuda::Titulo(t), QString(t)) << t;
    }
    EXPECT_EQ(Ayuda::Temas().size(), static_cast<qsizetype>(std::size(temas)));
}

// The import window's topic speaks of the import, not of the modules' load.
TEST(Ayuda, ElTemaDeLaImportacionHablaDeLaImportacion)
{
    EXPECT_EQ(Ayuda::Titulo("kovi/cargue_datos.htm"), QStringLiteral("Importar de fuentes externas"));
    EXPECT_EQ(Ayuda::Titulo("kovi/cargue_modulos.htm"), QStringLiteral("Cargue de módulos del escenario"));
}

TEST(Ayuda, LosEnlacesDeLasPaginasLlevanATemasExistentes)
{
    // Captures the value of each double-quoted href attribute.
    static const QRegularExpression enlace(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& tema : Ayuda::Temas()) {
        QFile f(QStringLiteral(":/ayuda/") + tema);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << tema.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        // Links are relative to the page's folder: "kovi/ambiente.htm" gives "kovi/", and a
        // top-level page gives an empty prefix.
        const QString carpeta = tema.contains(u'/') ? tema.section(u'/', 0, -2) + u'/' : QString();
        auto it = enlace.globalMatch(html);
        while (it.hasNext()) {
            QString destino = carpeta + it.next().captured(1);
            // Collapses each "folder/../" pair, so "kovi/" plus "../index.htm" becomes "index.htm"
            // before the lookup.
            destino.replace(QRegularExpression(QStringLiteral("[^/]+/\\.\\./")), QString());
            EXPECT_TRUE(Ayuda::ExisteTema(destino)) << tema.toStdString() << " -> " << destino.toStdString();
        }
    }
}

TEST(Ayuda, LaBusquedaEncuentraPorPalabrasSinMayusculas)
{
    // Case does not matter: "ARGON2ID" matches a page that writes "Argon2id", and both words must
    // lead to exactly one page.
    EXPECT_EQ(Ayuda::Buscar("ARGON2ID contraseñas"), QStringList{"seguridad.htm"});
    EXPECT_TRUE(Ayuda::Buscar("versión predeterminada").contains("kovi/ambiente.htm"));
    EXPECT_TRUE(Ayuda::Buscar("palabra-que-no-esta").isEmpty());
}

TEST(Ayuda, LaVentanaMuestraElTemaPedidoYElTemaDeCadaWidget)
{
    QWidget dueno;
    auto* hijo = new QWidget(&dueno);
    // No topic is set on the child or its owner yet, so the main topic is the answer. After
    // FijarTema on the owner, the child reports the owner's topic, already normalized.
    EXPECT_EQ(Ayuda::TemaDe(hijo), Ayuda::TemaPrincipal);
    Ayuda::FijarTema(&dueno, "proyecto.chm::/kovi/ambiente.htm");
    EXPECT_EQ(Ayuda::TemaDe(hijo), QStringLiteral("kovi/ambiente.htm"));

    // The window is left alive, so the call without an owner at the next check returns this same
    // window, now showing the not-found text.
    VentanaAyuda* v = Ayuda::MostrarTema(Ayuda::TemaDe(hijo), &dueno);
    EXPECT_EQ(v->TemaActual(), QStringLiteral("kovi/ambiente.htm"));
    EXPECT_TRUE(v->Navegador()->toPlainText().contains("Preferencias"));
    EXPECT_EQ(v->Lista()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("kovi/ambiente.htm"));
    // The same window serves the next topic.
    EXPECT_EQ(Ayuda::MostrarTema("kovi/no_existe.htm"), v);
    EXPECT_TRUE(v->Navegador()->toPlainText().contains("Tema no encontrado"));

    // Typing into the search field filters the topic list: "Argon2id" leaves a single entry.
    Ayuda::MostrarBusqueda();
    v->CampoBusqueda()->setText("Argon2id");
    EXPECT_EQ(v->Lista()->count(), 1);
    v->close();
}
