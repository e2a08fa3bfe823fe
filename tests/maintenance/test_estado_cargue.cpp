// A module's load state in words, from the encoding the loads write: one decimal digit per
// outside-plant table, bits for capex, 1 traffic and 2 routing for traffic.

#include "maintenance/EstadoCargue.h"

#include <gtest/gtest.h>

using namespace peln;

// Each case gives a module code, a stored state and the expected words. On a mismatch the message
// also prints the module and the state, so the failing case can be identified.
TEST(EstadoCargue, CadaEstadoEnPalabras)
{
    // For PE, the digits from lowest to highest are Bucles Prim (1), Bucles Dir (10) and Bucles
    // Sec (100), up to Tipificación Red and Ceraunico. A digit 2, a seventh digit or a negative
    // state reads as unknown, and the module code matches in either case ("cp").
    const struct {
        const char* modulo;
        int estado;
        const char* texto;
    } casos[] = {
        {"PG", 0, "Sin Cargar"},
        {"PG", 1, "Cargado"},
        {"AL", 1, "Cargado"},
        {"IX", 1, "Cargado"},
        {"PE", 111111, "Cargado"},
        {"PE", 10, "Cargado en parte: Bucles Dir"},
        {"PE", 101, "Cargado en parte: Bucles Prim, Bucles Sec"},
        {"PE", 110000, "Cargado en parte: Tipificación Red, Tipificación Ceraunico"},
        {"PE", 12, "Estado desconocido (12)"},
        {"PE", 1111111, "Estado desconocido (1111111)"},
        {"TR", 3, "Cargado"},
        {"TR", 1, "Cargado en parte: Tráfico"},
        {"TR", 2, "Cargado en parte: Enrutamiento"},
        {"CP", 7, "Cargado"},
        {"CP", 4, "Cargado en parte: Sistema de Gestión"},
        {"CP", 5, "Cargado en parte: Facturación, Sistema de Gestión"},
        {"cp", 2, "Cargado en parte: Sig"},
        {"CP", 9, "Estado desconocido (9)"},
        {"TX", 2, "Estado desconocido (2)"},
        {"OP", -1, "Estado desconocido (-1)"},
    };
    // Module codes are ASCII, while the expected texts carry accents, hence fromUtf8.
    for (const auto& c : casos)
        EXPECT_EQ(TextoEstadoCargue(QString::fromLatin1(c.modulo), c.estado), QString::fromUtf8(c.texto))
            << c.modulo << " " << c.estado;
}
