#pragma once
// The reading process's modes for every kind but .xls: the program's own readers run
// here, under this process's limits, and what they read goes back in frames
// (libro/CanalLector.h).
//
//   filas <tipo> <separador> <comillas> <codificación> <decimal> <hoja> --regional R <archivo>
//       the import's rows of the file (tipo: texto, xlsx, dbf, xml)
//   hojas --regional R <archivo>      the sheet names of an .xlsx workbook
//   libro <texto|xlsx> <separador> --regional R <archivo>
//       the viewer's workbook of the file
//
// Texts that may be empty (a quote character, a sheet name) come as "-" followed by the text.

// Whether the first argument names one of these modes.
bool EsModoGeneral(const char* modo);
// Processor seconds the mode may take: the import's rows may be millions.
unsigned long SegundosGeneral(const char* modo);
int LeerGeneral(int argc, char** argv);
