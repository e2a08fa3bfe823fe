#pragma once
// The rows the distribution works on, kept in step with what the model costs: one input row
// (InfoCADistr, InfoOPEXDistr) and one hierarchy row (JerarquiaCostosInvDistr,
// JerarquiaCostosAOMDistr) for every operating account of the catalogue and every capital
// cost line a run has written. Missing rows are added; rows present are never changed or
// removed, so the user's flags stay. A new hierarchy row gets the flags of a plain split:
// the interconnection subcomponents ("50", "51") and the four interconnection accounts serve
// the additional service only; every other line is joint or common, as its costs say.
//
//   const int agregadas = distribucion::CompletarFilasDistribucion(con);   // in its own transaction

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace peln {

class Conexion;

namespace distribucion {

// The three flags of a hierarchy row.
struct BanderasDistribucion {
    bool exclusivoSB = false;
    bool exclusivoSA = false;
    bool conjuntoSA = false;
};

// A capital line to hold rows for besides those the runs wrote, with the flags of its new row.
struct LineaDistribucion {
    QString componente, subcomponente, linea;
    BanderasDistribucion banderas;
};

// The rows added (input and hierarchy rows counted apart). One transaction, which writes only; a
// row another session adds meanwhile is kept once. `lineas` adds
// capital lines of one's own; `cuentas` gives the flags of new account rows by code.
int CompletarFilasDistribucion(Conexion& con, const std::vector<LineaDistribucion>& lineas = {},
    const std::map<QString, BanderasDistribucion>& cuentas = {});

// The distribution's input and hierarchy tables, in the order "Calcular" checks them.
const QStringList& TablasEntradaDistribucion();

// The first of those tables that holds no row, or empty when none is empty.
QString TablaEntradaVacia(Conexion& con);

// The first line or account that occurs more than once in one of those tables (codes compared as
// the distribution compares them), named in a message; empty when every key occurs once.
QString ClaveRepetida(Conexion& con);

// The notices an upgrade of the database left for the distribution's user, each given to one caller
// only (and then gone).
QStringList TomarAvisos(Conexion& con);

// The name of a cost class ("A" administration, "O" operation), as the input rows show it.
QString NombreClaseCosto(const QString& clase);

} // namespace distribucion
} // namespace peln
