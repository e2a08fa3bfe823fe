// The reports name the traffic mode their figures were computed in: the sample's scenario is
// computed in one mode, then the user sets another in the traffic parameters window and saves it,
// without a run; the network cost and supplies reports still name the run's mode.

#include "EleccionCombo.h"
#include "ModulosPrueba.h"
#include "RedEjemplo.h"

#include "data/Consulta.h"
#include "data/Regional.h"
#include "data/windows/Navegador.h"
#include "data/windows/UntUtilities.h"
#include "maintenance/windows/VentanaParametros.h"
#include "reports/costosred/CostosRed.h"
#include "reports/insumos/Insumos.h"
#include "reports/motor/Documento.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

// Every text the prepared report prints.
QStringList Textos(const informe::Documento& d)
{
    QStringList t;
    for (int p = 0; p < d.NumPaginas(); ++p)
        t << d.Textos(p);
    return t;
}

struct Entorno : ModulosPrueba {
    UntUtilities kit{modulo};

    Entorno()
    {
        PrepararEjemplo(con);
        modulo.UsuarioActual = QStringLiteral("sa");
        modulo.AbrirPreferencias();
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), kEscenario);
    }

    QVariant modoParametros()
    {
        return Consulta::Valor(con, "SELECT ModoTrafico FROM Parametros WHERE IdEscenario = :e", {{"e", kEscenario}});
    }
};

TEST(ModoCalculado, LosInformesNombranElModoDelCalculoNoElDeLosParametros)
{
    struct Caso {
        int corrida, despues;
        const char* linea; // the run's mode by its description
    } casos[] = {{1, 2, "TPBCL"}, {2, 1, "TPBCL + IX"}, {4, 1, "TPBCL + IX + ISP"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        Entorno e;
        Consulta::Ejecutar(e.con, "UPDATE Parametros SET ModoTrafico = :m WHERE IdEscenario = :e",
            {{"m", c.corrida}, {"e", kEscenario}});
        const Calculo calculo = Calcular(e.con, kProyecto, kEscenario);
        ASSERT_TRUE(calculo.calculado) << calculo.mensajes.join(u'\n').toStdString();

        // The traffic parameters window: the mode picked from its look-up and saved.
        {
            QPointer<VentanaParametros> w
                = new VentanaParametros(e.kit, *BuscarVentanaParametros(QStringLiteral("TParamTRForm")));
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->resize(700, 700);
            w->show();
            auto* modo = qobject_cast<BusquedaDatos*>(w->Editor(QStringLiteral("ModoTrafico")));
            ASSERT_NE(modo, nullptr);
            Elegir(modo, c.despues);
            ASSERT_TRUE(w->Datos().Editing());
            w->DBEditBtns->Pulsar(BotonNavegador::Grabar);
            EXPECT_TRUE(e.ui.errores.isEmpty()) << e.ui.errores.join(u'\n').toStdString();
            w->close();
            delete w.data();
        }
        ASSERT_EQ(e.modoParametros().toInt(), c.despues);

        const CostosRed red = GenerarCostosRed(e.con, {kVersion, kProyecto, kEscenario}, NivelCostosRed::Componentes);
        EXPECT_EQ(red.parametros.Servicios.toStdString(), c.linea);
        EXPECT_TRUE(Textos(PrepararCostosRed(red, Regional::Espanol())).contains(QString::fromUtf8(c.linea)));
        const InformeInsumos insumos = GenerarInsumos(e.con, {kVersion, kProyecto, kEscenario}, {});
        EXPECT_EQ(insumos.LineaModo.toStdString(), std::string("Modo de Tráfico: ") + c.linea);
    }
}

} // namespace
} // namespace peln::prueba
