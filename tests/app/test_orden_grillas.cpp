// The lists the grids and search dialogs show keep their rows in the order of their key when
// a load, a run or an edit rewrites some of them: on PostgreSQL a rewritten row moves to the
// end of its table, so a list read without an order would move it on screen. Keys that may be
// null come first on both engines. One case per list: its rows stored out of order, one of them
// rewritten as the program does, the list read again.

#include "EntornoApp.h"
#include "data/DataSet.h"
#include "data/windows/UntUtilities.h"
#include "distribution/windows/VentanaDistribucion.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace peln;
using namespace peln::prueba;

namespace {

// The keys of the list's rows, in the order read; a null shows as empty.
QString Claves(const DataSet& ds, const QStringList& campos)
{
    QStringList filas;
    for (int f = 0; f < ds.RecordCount(); ++f) {
        QStringList partes;
        for (const QString& c : campos)
            partes << ds.Valor(f, c).toString();
        filas << partes.join(u'/');
    }
    return filas.join(u',');
}

} // namespace

TEST(OrdenGrillas, CadaListaSigueElOrdenDeSuClaveTrasReescribirUnaFila)
{
    struct Caso {
        const char* lista; // where the user sees it
        std::vector<const char*> filas; // stored in this order
        const char* reescribir; // as a load, a run or an edit does
        std::function<DataSet*(EntornoApp&, UntUtilities&, std::unique_ptr<QWidget>&)> abrir;
        QStringList clave;
        const char* esperado;
    } casos[] = {
        {"proyectos (búsqueda de la ventana de proyectos)",
            {"INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES "
             "(9, '2024-01-02', 'ana', 1, 'P9'), (3, '2024-01-02', 'ana', 1, 'P3'), (5, '2024-01-02', 'ana', 1, "
             "'P5')"},
            "UPDATE Proyectos SET Nombre = 'Otro' WHERE IdProyecto = 3",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) {
                e.dbdata.qryProyectos.SetParam("IdUsuario", "ana");
                return &e.dbdata.qryProyectos;
            },
            {"IdProyecto"}, "3,5,9"},
        {"escenarios (grilla de proyectos, ventana de corrida)",
            {"INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre) VALUES (3, 3, 'C'), (3, 1, 'A'), (3, 2, 'B')"},
            "UPDATE Escenarios SET Progreso = 100, Estado = TRUE WHERE IdProyecto = 3 AND IdEscenario = 1",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) {
                e.dbdata.qryEscenarios.SetParam("idproyecto", 3);
                return &e.dbdata.qryEscenarios;
            },
            {"IdEscenario"}, "1,2,3"},
        {"módulos del escenario",
            {"INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCargue) VALUES (3, 1, 'TR', 0), "
             "(3, 1, 'AL', 0), (3, 1, 'PE', 0)"},
            "UPDATE EscenarioModulos SET EstadoCargue = 1 WHERE IdModulo = 'AL'",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) {
                e.dbdata.qryEscenarioModulos.SetParam("IdEscenario", 1);
                e.dbdata.qryEscenarioModulos.SetParam("Idproyecto", 3);
                return &e.dbdata.qryEscenarioModulos;
            },
            {"IdModulo"}, "AL,PE,TR"},
        {"versiones",
            {"INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
             "(7, 'V7', '2024-01-01', '2024-12-31'), (2, 'V2', '2024-01-01', '2024-12-31'), "
             "(4, 'V4', '2024-01-01', '2024-12-31')"},
            "UPDATE Versiones SET Nombre = 'Otra' WHERE IdVersion = 2",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) { return &e.dbdata.qryVersiones; },
            {"IdVersion"}, "2,4,7"},
        {"operadores", {"INSERT INTO Operadores (IdOperador, Nombre) VALUES (7, 'Siete'), (2, 'Dos'), (4, 'Cuatro')"},
            "UPDATE Operadores SET Nombre = 'Otro' WHERE IdOperador = 2",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) { return &e.dbdata.qryOperadores; },
            {"IdOperador"}, "2,4,7"},
        {"localidades",
            {"INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('76001', 'Cali'), ('05001', 'Medellín'), "
             "('11001', 'Bogotá')"},
            "UPDATE Ciudades SET NombreCiudad = 'Otra' WHERE CodCiudad = '05001'",
            [](EntornoApp& e, UntUtilities&, std::unique_ptr<QWidget>&) { return &e.dbdata.qryLocalidades; },
            {"CodCiudad"}, "05001,11001,76001"},
        {"jerarquía de inversión de la distribución (una clave nula primero)",
            {"INSERT INTO JerarquiaCostosInvDistr (CodigoTotal, idComponente, idSubcomponente, idLineaInsumo) VALUES "
             "('c', '02', '01', 'L1'), ('b', '01', '01', 'L2'), ('a', '01', NULL, 'L0')"},
            "UPDATE JerarquiaCostosInvDistr SET ExclusivoServicioBasico = TRUE WHERE idLineaInsumo = 'L0'",
            [](EntornoApp&, UntUtilities& kit, std::unique_ptr<QWidget>& ventana) {
                auto* w = new TfrmIncrementales(kit, EnlacesDistribucion{});
                ventana.reset(w);
                return w->qryJerarquiaINV2;
            },
            {"idComponente", "idSubcomponente", "idLineaInsumo"}, "01//L0,01/01/L2,02/01/L1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista);
        EntornoApp e;
        for (const char* s : c.filas)
            e.Sql(QString::fromUtf8(s));
        UntUtilities kit(e.modulo);
        std::unique_ptr<QWidget> ventana;
        DataSet* ds = c.abrir(e, kit, ventana);
        ds->Close();
        ds->Open();
        EXPECT_EQ(Claves(*ds, c.clave).toStdString(), c.esperado) << "as read";
        e.Sql(QString::fromUtf8(c.reescribir));
        ds->Refresh();
        EXPECT_EQ(Claves(*ds, c.clave).toStdString(), c.esperado) << "after a row is rewritten";
    }
}
