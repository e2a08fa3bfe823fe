#pragma once
// "Análisis de Proyecto": every priced item of the project's cost lines grouped by
// component, subcomponent and input line, with quantity, cost and share of its
// subcomponent, written as one workbook sheet. The work tables are temporary
// tables of the connection, so two users never see each other's.

#include "libro/Libro.h"

#include <QString>

namespace peln {

class Conexion;

// "Análisis Proyecto " + id, written as .xlsx in the current folder.
QString NombreArchivoAnalisis(int idProyecto);

// Builds the work tables t01, t02, t03 and infoinsumos01 of the project.
void PrepararTablasAnalisis(Conexion& con, int idProyecto);

// The workbook of the project's current scenario; one empty sheet when the scenario
// has no cost lines.
Libro GenerarLibroAnalisis(Conexion& con, int idProyecto, int idEscenario);

} // namespace peln
