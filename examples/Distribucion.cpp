/*
 * Fills the cost-distribution tables in two ways. InsertarDistribucionEjemplo reads
 * distribucion.csv and splits its rows into per-account flags (Tipo "C") and capital lines. It
 * passes both to CompletarFilasDistribucion, then replaces PonderadoresDistr with
 * ponderadores.csv. SembrarDistribucion instead rebuilds five distribution tables, all in one
 * transaction, from one project and scenario's InfoCA and InfoOPEX rows. It writes zero costs,
 * flags derived from component, subcomponent and code, and fixed weights.
 */
#include "RedEjemplo.h"
#include "RedEjemploInterno.h"
#include "data/Consulta.h"
#include "data/Transaccion.h"
#include "distribution/FilasDistribucion.h"

#include <map>

namespace peln::ejemplo {

void InsertarDistribucionEjemplo(Conexion& con)
{
    // The sample's own hierarchy: one row per capital line its runs cost and per account, with
    // the flags of a plain split (see distribucion.csv).
    const Csv csv = LeerCsv(QStringLiteral("distribucion.csv"));
    // Columna throws on a missing header name, so a malformed file fails before any row is read or
    // written.
    const int cTipo = csv.Columna("Tipo"), cComp = csv.Columna("Componente"), cSub = csv.Columna("Subcomponente"),
              cCodigo = csv.Columna("Codigo"), cSB = csv.Columna("ExclusivoServicioBasico"),
              cSA = csv.Columna("ExclusivoServicioAdicional"), cConjunto = csv.Columna("ConjuntoServicioAdicional");
    std::vector<distribucion::LineaDistribucion> lineas;
    std::map<QString, distribucion::BanderasDistribucion> cuentas;
    for (const QStringList& f : csv.filas) {
        // A flag is true only for the exact text "1"; "0", an empty field or any other text gives
        // false.
        const distribucion::BanderasDistribucion b{f[cSB] == u"1", f[cSA] == u"1", f[cConjunto] == u"1"};
        // A repeated account code keeps the flags of its last row, since the map entry is
        // overwritten.
        if (f[cTipo] == u"C")
            cuentas[f[cCodigo]] = b;
        else
            lineas.push_back({f[cComp], f[cSub], f[cCodigo], b});
    }
    distribucion::CompletarFilasDistribucion(con, lineas, cuentas);

    const Csv pesos = LeerCsv(QStringLiteral("ponderadores.csv"));
    const int pComp = pesos.Columna("idComponente"), pNombre = pesos.Columna("nombreComponente"),
              pPeso = pesos.Columna("PonderadorServicioAdicional");
    std::vector<std::vector<QVariant>> filas;
    for (const QStringList& f : pesos.filas)
        filas.push_back({f[pComp], f[pNombre], f[pPeso].toDouble()});
    // Emptying the table first leaves it holding exactly the rows of ponderadores.csv.
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM PonderadoresDistr"));
    Consulta::InsertarFilas(con, QStringLiteral("PonderadoresDistr"),
        {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
            QStringLiteral("PonderadorServicioAdicional")},
        filas);
}

void SembrarDistribucion(Conexion& con, int idProyecto, int idEscenario)
{
    Transaccion tx(con);
    const std::vector<std::pair<QString, QVariant>> clave
        = {{QStringLiteral("p"), idProyecto}, {QStringLiteral("e"), idEscenario}};
    // These deletes have no WHERE, so they clear the rows of every project and scenario; the key
    // binds only the source selects below.
    for (const char* tabla :
        {"InfoCADistr", "InfoOPEXDistr", "JerarquiaCostosInvDistr", "JerarquiaCostosAOMDistr", "PonderadoresDistr"})
        Consulta::Ejecutar(con, QStringLiteral("DELETE FROM ") + QLatin1String(tabla));

    // The name columns fall back to the ids: the component name comes from Componentes when a row
    // matches, and the subcomponent and input-line names repeat their ids.
    const QString lineas = QStringLiteral(
        "SELECT a.idComponente, COALESCE(c.Nombre, a.idComponente), a.idSubcomponente, a.idSubcomponente, "
        "a.idLineaInsumo, a.idLineaInsumo FROM InfoCA a LEFT JOIN Componentes c ON c.IdComponente = a.idComponente "
        "WHERE a.IdProyecto = :p AND a.IdEscenario = :e");
    // The SELECT is split at its first " FROM" and ", 0, 0" is spliced in before it. Its six
    // columns become the eight of the insert, with both costs zero: "... a.idLineaInsumo, 0, 0
    // FROM InfoCA a ...".
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO InfoCADistr (idComponente, nombreComponente, idSubcomponente, "
                       "nombreSubComponente, idLineaInsumo, nombreLineaInsumo, CostoconIX, CostosinIX) ")
            + lineas.left(lineas.indexOf(QStringLiteral(" FROM"))) + QStringLiteral(", 0, 0")
            + lineas.mid(lineas.indexOf(QStringLiteral(" FROM"))),
        clave);
    // The interconnection subcomponents serve only the additional service, the subscriber plant only
    // the basic one; switching and transmission carry both and are weighted by traffic.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO JerarquiaCostosInvDistr (CodigoTotal, idComponente, nombreComponente, "
                       "idSubcomponente, nombreSubcomponente, idLineaInsumo, nombreLineaInsumo, "
                       "ExclusivoServicioBasico, ExclusivoServicioAdicional, ConjuntoServicioAdicional) "
                       "SELECT idComponente || idSubcomponente, idComponente, nombreComponente, idSubcomponente, "
                       "nombreSubComponente, idLineaInsumo, nombreLineaInsumo, idComponente = '01', "
                       "idSubcomponente IN ('50', '51'), idComponente IN ('02', '03') FROM InfoCADistr"));

    // An OPEX row with no component is filed under 'NA', and the class and code serve as their own
    // descriptions.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO InfoOPEXDistr (idComponenteAsociado, ClaseCosto, DescripcionClase, Codigo, "
                       "Descripcion, CostoconIX, CostosinIX) "
                       "SELECT COALESCE(o.idComponente, 'NA'), o.idClase, o.idClase, o.Codigo, o.Codigo, 0, 0 "
                       "FROM InfoOPEX o WHERE o.IdProyecto = :p AND o.IdEscenario = :e"),
        clave);
    // "1 = 0" makes ExclusivoServicioBasico false on every row; only the four _IX codes are
    // exclusive to the additional service, and only MANT_CX and MANT_TX are joint.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO JerarquiaCostosAOMDistr (idComponenteAsociado, ClaseCosto, DescripcionClase, "
                       "Codigo, Descripcion, ExclusivoServicioBasico, ExclusivoServicioAdicional, "
                       "ConjuntoServicioAdicional) "
                       "SELECT idComponenteAsociado, ClaseCosto, DescripcionClase, Codigo, Descripcion, 1 = 0, "
                       "Codigo IN ('MANT_CX_IX', 'MANT_GE_IX', 'NOM_OPE_IX', 'NOM_ADM_IX'), "
                       "Codigo IN ('MANT_CX', 'MANT_TX') FROM InfoOPEXDistr"));

    // These fixed weights are the table's only rows, since it was cleared above: subscriber plant
    // 0.0, switching 1.5, transmission and operation 1.0.
    Consulta::InsertarFilas(con, QStringLiteral("PonderadoresDistr"),
        {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
            QStringLiteral("PonderadorServicioAdicional")},
        {{QStringLiteral("01"), QStringLiteral("Planta Externa"), 0.0},
            {QStringLiteral("02"), QStringLiteral("Conmutación"), 1.5},
            {QStringLiteral("03"), QStringLiteral("Transmisión"), 1.0},
            {QStringLiteral("OP"), QStringLiteral("Operación"), 1.0}});
    // Every delete and insert above is committed together here.
    tx.Commit();
}

} // namespace peln::ejemplo
