#pragma once
// What the distribution windows' tests set up on a session: the sample's scenario chosen as the
// user chooses it, and the links of a window to the run window and the viewer.

#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/DBdata.h"
#include "data/Modulo.h"
#include "distribution/windows/VentanaDistribucion.h"

namespace peln::prueba {

inline void ElegirEscenarioEjemplo(TModulo& modulo, TDBdata& db)
{
    modulo.UsuarioActual = QStringLiteral("sa");
    modulo.AbrirPreferencias();
    db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
    db.qryProyectos.Open();
    modulo.LoadEscenarios();
    db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), ejemplo::kEscenario);
}

inline EnlacesDistribucion EnlacesEjemplo(RegistroVentanas& registro, TDatos& datos)
{
    EnlacesDistribucion e;
    e.corrida = AccesoCorrida{&registro, &datos, [](Corrida& c) { RegistrarPasosModelo(c); }};
    e.registro = &registro;
    return e;
}

} // namespace peln::prueba
