// Every report as its "Exportar" writes it to a spreadsheet: page numbers and footers belong to
// paper and never land among the rows; the title block is there once, at the top.

#include "HojaReporte.h"
#include "reports/costosred/CostosRed.h"
#include "reports/insumos/Insumos.h"
#include "reports/listas/CostoLinea.h"
#include "reports/listas/ReportesLista.h"
#include "test_listas_fixtura.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;

class HojasReportes : public prueba::FixturaListas {
protected:
    const Regional es = Regional::Espanol();
};

TEST_F(HojasReportes, NingunaHojaLlevaNumerosDePagina)
{
    struct Caso {
        QString nombre;
        std::function<informe::Documento()> preparar;
    };
    std::vector<Caso> casos;
    for (const ReporteLista& r : ReportesLista())
        casos.push_back({r.nombre, [this, &r] {
                             // The inventory reads the shared data module's data set, the others their own.
                             if (r.nombre == u"prInventarioPE")
                                 return PrepararInventarioPE(m.db, es);
                             return PrepararReporteLista(
                                 r.nombre, bd.con(), ParametrosReporteLista(r, m.db, m.modulo.UsuarioActual), es);
                         }});
    casos.push_back({QStringLiteral("Costo Linea"), [this] {
                         CostoLinea c = LeerCostoLinea(bd.con(), {1, ProyectoNorte, 3});
                         return PrepararCostoLinea(c, es);
                     }});
    for (NivelCostosRed nivel :
        {NivelCostosRed::Componentes, NivelCostosRed::Subcomponentes, NivelCostosRed::Elementos})
        casos.push_back({QStringLiteral("Costos de red %1").arg(int(nivel)), [this, nivel] {
                             return PrepararCostosRed(GenerarCostosRed(bd.con(), {1, ProyectoNorte, 3}, nivel), es);
                         }});
    casos.push_back({QStringLiteral("Insumos"), [this] {
                         return PrepararInsumos(GenerarInsumos(bd.con(), {1, ProyectoNorte, 3}, {}), es);
                     }});
    casos.push_back({QStringLiteral("E1"), [this] {
                         return PrepararE1(CalcularE1(bd.con(), {1, ProyectoNorte, 3}, 1, 1, 0.01), es);
                     }});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        const informe::Documento doc = c.preparar();
        // On paper every page is numbered.
        ASSERT_TRUE(prueba::Textos(doc).filter(QStringLiteral("Pagina")).size() == doc.NumPaginas());
        const Libro libro = prueba::HojaDelReporte(doc);
        EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Pagina")).join(u'|').toStdString(), "");
        // The first line of the page header, the model's or the report's title, in the first row and not
        // repeated for the later pages.
        const QString primera = doc.Textos(0).value(0);
        const QStringList celdas
            = prueba::CeldasCon(libro, primera)
                  .filter(QRegularExpression(QStringLiteral(": ") + QRegularExpression::escape(primera) + u'$'));
        ASSERT_FALSE(celdas.isEmpty()) << primera.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]+1:")).match(celdas[0]).hasMatch())
            << celdas[0].toStdString();
        EXPECT_EQ(celdas.size(), prueba::Textos(doc).count(primera) - (doc.NumPaginas() - 1));
    }
}

} // namespace
} // namespace peln
