// "Informe Genérico" driven through its list, text box and buttons: what is exported,
// the refusal of a table too big to show, and the viewer brought forward every time.

#include "../test_listas_fixtura.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "reports/windows/generico/TfrmGenerico.h"
#include "reports/windows/visor/TfrmXlsViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace peln {
namespace {

// Builds each TfrmGenerico on a window registry over its own MDI area. Its save and message
// dialogs are swapped for lambdas that record what was proposed and what was said. Tests set the
// table name or pick a list row, run "&Consultar" by a direct call or by Enter, then count the
// proposed file names, the messages and the viewer sub-windows. Medidas refills the Medidas table
// with a chosen number of rows, so the size limit can be tried on both sides.
class VentanaGenericoTest : public prueba::FixturaListas {
protected:
    void SetUp() override
    {
        prueba::FixturaListas::SetUp();
        w = new TfrmGenerico(kit, &registro);
        // Records the proposed file name. It answers with a path in the test database's folder,
        // keeping the proposed base name with an .xlsx extension, or with an empty string when
        // cancelar is set. For example, "dir/AOMIX.xls" becomes "<carpeta>/AOMIX.xlsx".
        w->dialogos.guardarComo = [this](const QString&, const QString& propuesto) {
            propuestos << QFileInfo(propuesto).fileName();
            return cancelar ? QString()
                            : QDir(bd.carpeta()).filePath(QFileInfo(propuesto).completeBaseName() + ".xlsx");
        };
        // Collects every message the window shows, in order.
        w->dialogos.informar = [this](const QString& texto) { avisos << texto; };
    }
    void TearDown() override { delete w; }
    // Only sub-windows holding a TfrmXlsViewer count; other MDI children are ignored.
    int Visores() const
    {
        int n = 0;
        for (QMdiSubWindow* s : area.subWindowList())
            n += qobject_cast<TfrmXlsViewer*>(s->widget()) != nullptr;
        return n;
    }
    void Medidas(int filas)
    {
        // The table is emptied first, so the count is exact; the recursive CTE then yields ids
        // 1..filas. For example, 3 gives ids 1, 2 and 3, all 'Metro' with symbol 'm'.
        prueba::Sql(bd.con(), "DELETE FROM Medidas");
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO Medidas (IdMedida, Nombre, Simbolo) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
                           " SELECT i + 1 FROM n WHERE i < :filas) SELECT i, 'Metro', 'm' FROM n"),
            {{QStringLiteral("filas"), filas}});
    }

    UntUtilities kit{m.modulo};
    QMdiArea area;
    RegistroVentanas registro{&area};
    TfrmGenerico* w = nullptr;
    bool cancelar = false;
    QStringList propuestos, avisos;
};

TEST_F(VentanaGenericoTest, AlAbrirConsultaAOMIX)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Informe Genérico"));
    EXPECT_EQ(w->txtTable->text(), QStringLiteral("AOMIX"));
    // The window opens with AOMIX already typed, so consulting right away exports it.
    EXPECT_NE(w->bbConsultarClick(), nullptr);
    EXPECT_EQ(propuestos, QStringList{QStringLiteral("AOMIX.xlsx")});
    EXPECT_EQ(Visores(), 1);
}

TEST_F(VentanaGenericoTest, TextoEscritoOElegido)
{
    struct Caso {
        const char* texto; // null: the empty last row of the list is chosen
        bool exporta;
    };
    // Only the lower-case existing table exports. The table that does not exist, the empty last
    // row and the spaced name export nothing.
    const Caso casos[] = {{"medidas", true}, {"Medidas2", false}, {nullptr, false}, {"Info Planta Externa", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto ? c.texto : "fila vacia");
        propuestos.clear();
        if (c.texto)
            w->txtTable->setText(QString::fromUtf8(c.texto));
        else
            w->LstTables->setCurrentItem(w->LstTables->topLevelItem(w->LstTables->topLevelItemCount() - 1));
        if (!c.texto) {
            EXPECT_TRUE(w->txtTable->text().isEmpty());
        }
        QTest::keyClick(w->txtTable, Qt::Key_Return); // Enter runs "&Consultar"
        EXPECT_EQ(propuestos.size(), c.exporta ? 1 : 0);
        if (c.exporta) {
            EXPECT_EQ(propuestos.first(), QStringLiteral("medidas.xlsx")); // the name as typed
        }
    }
}

TEST_F(VentanaGenericoTest, LimiteDeFilas)
{
    struct Caso {
        int filas;
        bool exporta;
    };
    // 65535 rows are refused and 65534 are exported, the largest count the window accepts.
    for (const Caso c : {Caso{65535, false}, Caso{65534, true}}) {
        SCOPED_TRACE(c.filas);
        Medidas(c.filas);
        propuestos.clear();
        avisos.clear();
        w->txtTable->setText(QStringLiteral("Medidas"));
        // bbConsultarClick hands back a viewer even when nothing is exported.
        QWidget* visor = w->bbConsultarClick();
        // The latest viewer (or a new empty one) comes forward after a refusal too.
        EXPECT_NE(visor, nullptr);
        EXPECT_EQ(propuestos.size(), c.exporta ? 1 : 0);
        EXPECT_EQ(avisos,
            c.exporta ? QStringList() : QStringList{QStringLiteral("Demasiados Registros para Mostrar (Max. 65535).")});
    }
}

} // namespace
} // namespace peln
