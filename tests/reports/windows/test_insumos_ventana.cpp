// The supplies and E1 windows: "&Procesar" builds from the typed filters or the
// chosen service, mode and probability; "&Imprimir" follows the last build, and in
// the E1 window any change disables it until the next build.

#include "../test_listas_fixtura.h"
#include "data/windows/UntUtilities.h"
#include "reports/windows/insumos/TRepInsumos.h"
#include "reports/windows/vista/VistaPrevia.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::ProyectoNorte;
using prueba::Sql;

class VentanaInsumosTest : public prueba::FixturaListas {
protected:
    void SetUp() override
    {
        prueba::FixturaListas::SetUp();
        Sql(bd.con(),
            "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idComponente,"
            " idSubcomponente, idOrigen, idCentral, idAnillo, idRuta, idItem, Capacidad, Cantidad, CostoUnit,"
            " CostoTotal, FactorUtilizacion) VALUES (1, :p, 3, 1, '11001', '01', '01', 'X', 4, 2, 9, 'CAB-100', 100,"
            " 5, 24, 120, 0.8)",
            {{"p", ProyectoNorte}});
        Sql(bd.con(),
            "INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario, ProbabilidadPerdidaRutaDir)"
            " VALUES (1, :p, 3, 0.01)",
            {{"p", ProyectoNorte}});
    }
    UntUtilities kit{m.modulo};
};

TEST_F(VentanaInsumosTest, InsumosImprimeElUltimoProceso)
{
    TRepInsumosForm w(kit);
    EXPECT_FALSE(w.PrintBtn->isEnabled());
    EXPECT_EQ(w.PrintBtnClick(), nullptr);
    w.EdtCentral->setText(QStringLiteral("7"));
    ASSERT_TRUE(w.ProcesarBtnClick());
    EXPECT_TRUE(w.Datos()->filas.empty());
    w.EdtCentral->setText(QStringLiteral("C 4"));
    w.EdtRuta->setText(QStringLiteral("9.6"));
    ASSERT_TRUE(w.ProcesarBtnClick());
    EXPECT_TRUE(w.PrintBtn->isEnabled());
    // The window says that "Procesar" has finished.
    EXPECT_TRUE(w.PanelEstado()->text().startsWith(QStringLiteral("Proceso terminado a las ")))
        << w.PanelEstado()->text().toStdString();
    EXPECT_EQ(w.Datos()->filtros.Condiciones(), QStringLiteral("Central 4 - Ruta 9"));
    ASSERT_EQ(w.Datos()->filas.size(), 1u);
    // Editing a filter keeps the last build printable.
    w.EdtCentral->setText(QStringLiteral("5"));
    EXPECT_TRUE(w.PrintBtn->isEnabled());
    informe::VistaPrevia* vista = w.PrintBtnClick();
    ASSERT_NE(vista, nullptr);
    delete vista;
    EXPECT_TRUE(m.ui.errores.isEmpty());
}

TEST_F(VentanaInsumosTest, E1ServicioModoYProbabilidad)
{
    TRepE1Form w(kit);
    EXPECT_EQ(LeerProbabilidad(w.EdtProbabilidadPerdida->text()), 0.01);
    EXPECT_FALSE(w.lucModoTrafico->isHidden());
    w.lucModoTrafico->setCurrentIndex(w.lucModoTrafico->findData(4));
    EXPECT_EQ(w.ModoTrafico(), 4);
    EXPECT_EQ(w.lbModoTrafico->text(), QStringLiteral("TPBCL + IX + ISP"));

    ASSERT_TRUE(w.EjecBtnClick());
    EXPECT_TRUE(w.PrintBtn->isEnabled());
    EXPECT_TRUE(w.PanelEstado()->text().startsWith(QStringLiteral("Proceso terminado a las ")))
        << w.PanelEstado()->text().toStdString();
    EXPECT_EQ(w.Datos()->LineaServicio, QStringLiteral("TPBCL + IX + ISP"));
    EXPECT_EQ(w.Datos()->filas.size(), 3u);

    // Another service hides the mode, which goes back to 1, and disables printing.
    w.lucServicios->setCurrentIndex(1);
    EXPECT_FALSE(w.PrintBtn->isEnabled());
    EXPECT_TRUE(w.lucModoTrafico->isHidden());
    EXPECT_EQ(w.ModoTrafico(), 1);
    w.lucServicios->setCurrentIndex(0);
    EXPECT_EQ(w.lucModoTrafico->currentData().toInt(), 1);

    ASSERT_TRUE(w.EjecBtnClick());
    w.EdtProbabilidadPerdida->setText(TextoProbabilidad(1.5));
    EXPECT_FALSE(w.PrintBtn->isEnabled());
    EXPECT_FALSE(w.EjecBtnClick());
    EXPECT_EQ(m.ui.errores, QStringList{QStringLiteral("Valor no válido. Intervalo de validez es [0..1]")});
    EXPECT_EQ(w.PanelEstado()->text(), QStringLiteral("El proceso no terminó."));
    EXPECT_FALSE(w.PrintBtn->isEnabled());
    // The refused build keeps the earlier figures.
    EXPECT_EQ(w.Datos()->filas.size(), 3u);
}

} // namespace
} // namespace peln
