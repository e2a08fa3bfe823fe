// The master-data actions of the main window: enabled with their privilege, each
// opens its window once (a second use brings the same one forward), and without
// the privilege the action is disabled and refused.

#include "EntornoApp.h"
#include "app/AccionesPrincipales.h"
#include "app/TfrmMain.h"
#include "data/windows/RegistroVentanas.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

TEST(MaestrosPrincipal, CadaAccionAbreSuVentanaConSuPrivilegio)
{
    const struct {
        const char* accion;
        const char* clase;
        const char* titulo;
    } casos[] = {
        {"actLineasInsumos", "TfrmLineasInsumos", "Lineas Insumos"},
        {"actCapacidadElementos", "TfrmCapacidadElementos", "Capacidad Elementos"},
        {"actProveedores", "TfrmProveedores", "Proveedores"},
        {"actLocalidades", "TfrmLocalidades", "Localidades"},
        {"actImpuestos", "TfrmImpuestos", "Impuestos"},
        {"actRelacionCamaras", "TfrmRelacCamaras", "Relación de Camaras"},
        {"actManejarItems", "TfrmItems", "Items"},
        {"actMedidas", "TfrmMedidas", "Medidas"},
        {"actOperadores", "TfrmOperadores", "Operadores"},
        {"actListaPrecios", "TfrmListaPrecios", "Lista Precios"},
        {"actLocalidadesAdjuntas", "TfrmLocalidadesAdjuntas", "Localidades Adjuntas"},
    };
    const QSet<int> todos = TodosLosPrivilegios();
    QSet<int> sinMaestros = todos;
    for (const auto& c : casos) {
        const AccionPrincipal* a = AccionPorNombre(QString::fromLatin1(c.accion));
        ASSERT_NE(a, nullptr) << c.accion;
        sinMaestros.remove(a->privilegio);
    }
    {
        EntornoApp e;
        e.Usuarios(todos);
        e.credenciales.Dar("ana", "clave-de-ana");
        TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
        ASSERT_TRUE(v.Iniciar());
        int abiertas = 0;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.accion);
            QAction* accion = v.Accion(c.accion);
            ASSERT_TRUE(accion->isEnabled());
            accion->trigger();
            QWidget* w = v.Registro().Ventana(QString::fromLatin1(c.clase));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
            accion->trigger();
            EXPECT_EQ(v.Registro().Ventana(QString::fromLatin1(c.clase)), w) << "one window per class";
            EXPECT_EQ(v.Registro().Abiertas(), ++abiertas);
        }
    }
    EntornoApp e;
    e.Usuarios(sinMaestros);
    e.credenciales.Dar("ana", "clave-de-ana");
    TfrmMain v(e.dbdata, e.modulo, e.seguridad, e.dialogos, e.credenciales);
    ASSERT_TRUE(v.Iniciar());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.accion);
        QAction* accion = v.Accion(c.accion);
        EXPECT_FALSE(accion->isEnabled());
        e.dialogos.errores.clear();
        accion->setEnabled(true); // as if the menu had been left enabled
        accion->trigger();
        EXPECT_EQ(e.dialogos.errores,
            QStringList{QStringLiteral("El usuario ana no tiene el privilegio %1 para realizar esta operación.")
                            .arg(AccionPorNombre(QString::fromLatin1(c.accion))->privilegio)});
    }
    EXPECT_EQ(v.Registro().Abiertas(), 0);
}
