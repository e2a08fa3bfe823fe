// The switching hierarchy format (TXH1): the relation of each central to its
// superior. After the plain checks, each relation gets the class rule and the
// distance between the two centrals, and each central keeps its nearest superior.
//
// A central is named by its operator, the load's locality, its own locality and its
// code: the same code in two localities is two centrals.

#include "import/Formatos.h"
#include "import/Validacion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Coordenadas.h"
#include "data/schema/Esquema.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace peln::importar {

// RSU hangs from LS or TLS, LS hangs from TLS or TS, and TLS or TS accept only an empty superior
// class. Any other inferior class, the empty one included, is refused: (LS, TS) is valid and (TS,
// LS) is not.
bool ClaseSuperiorValida(const QString& inferior, const QString& superior)
{
    if (inferior == QLatin1String("RSU"))
        return superior == QLatin1String("LS") || superior == QLatin1String("TLS");
    if (inferior == QLatin1String("LS"))
        return superior == QLatin1String("TLS") || superior == QLatin1String("TS");
    if (inferior == QLatin1String("TLS") || inferior == QLatin1String("TS"))
        return superior.isEmpty();
    return false;
}

namespace {

// The imported table this format validates, passed to Validar and ValidarReglas.
const QString kT = QStringLiteral("TXH1");

void crearTemporal(Conexion& con, const QString& nombre, const QString& columnas)
{
    // Dropping first gives each call an empty table, even when an earlier run in the same session
    // left one behind.
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(nombre));
    Consulta::Ejecutar(con, QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(nombre, columnas));
}

// One central and superior pair from MaxCentralSuperior, its texts upper-cased, with longa as its
// distance (0 when unknown).
struct Relacion {
    int operador;
    QString localidad, localidadOrigen, central, localidadDestino, superior;
    double longa;

    auto clave() const { return std::tie(operador, localidad, localidadOrigen, central); }
};

// The relation's central key, matched against a work table aliased `w`.
QString mismaCentral(const QString& w)
{
    // TXH1 is the outer row, so this condition belongs inside EXISTS subqueries of conditions over
    // TXH1.
    return QStringLiteral("%1.IdOperador = TXH1.IdOperador AND %1.IdLocalidad = TXH1.IdLocalidad AND "
                          "%1.IdLocalidadOrigen = TXH1.IdLocalidadOrigen AND %1.IdCentral = TXH1.IdCentral")
        .arg(w);
}

// The work tables of the class and distance of each relation.
void DistanciasCentralSuperior(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const Dialecto& d = con.dialecto();
    const QString txt = d.TipoColumna(Tipo::Texto, 15);
    const QString ent = d.TipoColumna(Tipo::Entero, 0);
    const QString real = d.TipoColumna(Tipo::Real, 0);
    const Parametros version{{QStringLiteral("version"), contexto.idVersion}};
    // The central is sought in its origin locality and the superior in the destination locality,
    // both among the accepted centrals of CentralesCXH1Tmp.
    const QString central = QStringLiteral("c.IdOperador = r.IdOperador AND c.IdLocalidad = r.IdLocalidadOrigen AND "
                                           "c.IdCentral = r.IdCentral");
    const QString superior = QStringLiteral("s.IdOperador = r.IdOperador AND s.IdLocalidad = r.IdLocalidadDestino "
                                            "AND s.IdCentral = r.IdCentralSuperior");
    const QString cargue = QStringLiteral("r.IdVersion = :version AND r.Loaded = 1");

    crearTemporal(con, QStringLiteral("CentralSuperiorTmp"),
        QStringLiteral("IdCentral %1, IdCentralSuperior %1, ClaseCentralSup %1, IdOperador %2, IdLocalidad %1, "
                       "xSup %1, ySup %1, Distancia %3, Ok %2")
            .arg(txt, ent, real));
    // Every relation of the load gets a row, even when its superior is not found; the LEFT JOIN
    // then leaves the class and coordinates null.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO CentralSuperiorTmp SELECT r.IdCentral, r.IdCentralSuperior, s.ClaseCentral, "
                       "r.IdOperador, r.IdLocalidad, s.CoordX, s.CoordY, 12345.12345, 0 FROM TXH1 r LEFT JOIN "
                       "CentralesCXH1Tmp s ON %1 WHERE %2")
            .arg(superior, cargue),
        version);
    crearTemporal(con, QStringLiteral("CentralInferiorTmp"),
        QStringLiteral("IdCentral %1, ClaseCentralInf %1, IdOperador %2, IdLocalidad %1, xInf %1, yInf %1")
            .arg(txt, ent));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO CentralInferiorTmp SELECT r.IdCentral, c.ClaseCentral, r.IdOperador, "
                       "r.IdLocalidad, c.CoordX, c.CoordY FROM TXH1 r LEFT JOIN CentralesCXH1Tmp c ON %1 WHERE %2")
            .arg(central, cargue),
        version);

    // The order matches the twelve columns selected below, followed by the Distancia and Ok values
    // the loop appends.
    const QStringList columnas
        = {"IdCentral", "ClaseCentralInf", "xInf", "yInf", "IdCentralSuperior", "ClaseCentralSup", "xSup", "ySup",
            "IdOperador", "IdLocalidad", "IdLocalidadOrigen", "IdLocalidadDestino", "Distancia", "Ok"};
    crearTemporal(con, QStringLiteral("ClasesCentralesTmp"),
        QStringLiteral("IdCentral %1, ClaseCentralInf %1, xInf %1, yInf %1, IdCentralSuperior %1, ClaseCentralSup %1, "
                       "xSup %1, ySup %1, IdOperador %2, IdLocalidad %1, IdLocalidadOrigen %1, IdLocalidadDestino %1, "
                       "Distancia %3, Ok %2")
            .arg(txt, ent, real));
    std::vector<std::vector<QVariant>> filas;
    {
        Consulta q(con);
        // The inner JOIN on the central drops relations whose central is not accepted; with no row
        // in MaxCentralSuperior, those relations fail the second set of rules.
        q.Add(QStringLiteral("SELECT r.IdCentral, c.ClaseCentral, c.CoordX, c.CoordY, r.IdCentralSuperior, "
                             "s.ClaseCentral, s.CoordX, s.CoordY, r.IdOperador, r.IdLocalidad, r.IdLocalidadOrigen, "
                             "r.IdLocalidadDestino FROM TXH1 r JOIN CentralesCXH1Tmp c ON %1 LEFT JOIN "
                             "CentralesCXH1Tmp s ON %2 WHERE %3")
                  .arg(central, superior, cargue));
        q.Bind(QStringLiteral("version"), contexto.idVersion);
        q.Open();
        while (q.Next()) {
            std::vector<QVariant> f;
            // Exactly twelve values per row, in the selected order, so the two appended values
            // line up with the last two names in columnas.
            for (int i = 0; i < 12; ++i)
                f.push_back(q.Value(i));
            filas.push_back(std::move(f));
        }
    }
    Estado(avance, QStringLiteral("Verificando Tipo Central Superior..."));
    if (avance.maximo)
        avance.maximo(int(filas.size()));
    // The work runs row by row so that DistanciaGeografica can be applied to each pair of
    // coordinates.
    for (auto& f : filas) {
        const QVariant &claseInf = f[1], &claseSup = f[5];
        const bool ok
            = !claseInf.isNull() && !claseSup.isNull() && ClaseSuperiorValida(claseInf.toString(), claseSup.toString());
        // Any null coordinate gives a distance of 0, which DepurarRelacionesRedundantes treats as
        // unknown.
        const bool conCoordenadas = !f[2].isNull() && !f[3].isNull() && !f[6].isNull() && !f[7].isNull();
        const double distancia = conCoordenadas
            ? DistanciaGeografica(f[2].toString(), f[3].toString(), f[6].toString(), f[7].toString())
            : 0.0;
        f.push_back(distancia);
        f.push_back(ok ? 1 : 0);
        if (avance.paso)
            avance.paso(1);
    }
    Consulta::InsertarFilas(con, QStringLiteral("ClasesCentralesTmp"), columnas, filas);
    if (avance.maximo)
        avance.maximo(0);
    // The index follows the central key that mismaCentral matches on, and serves the validation
    // subqueries.
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE INDEX ix_clasescentralestmp ON ClasesCentralesTmp (IdOperador, IdLocalidad, "
                       "IdLocalidadOrigen, IdCentral)"));

    crearTemporal(con, QStringLiteral("MaxCentralSuperior"),
        QStringLiteral("IdOperador %2, IdLocalidad %1, IdLocalidadOrigen %1, IdCentral %1, IdLocalidadDestino %1, "
                       "IdCentralSuperior %1, Longa %3")
            .arg(txt, ent, real));
    // Grouping merges repeated rows of the same central and superior pair into one row holding the
    // largest distance.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO MaxCentralSuperior SELECT IdOperador, IdLocalidad, IdLocalidadOrigen, IdCentral, "
                       "IdLocalidadDestino, IdCentralSuperior, MAX(Distancia) FROM ClasesCentralesTmp GROUP BY "
                       "IdOperador, IdLocalidad, IdLocalidadOrigen, IdCentral, IdLocalidadDestino, "
                       "IdCentralSuperior"));
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE INDEX ix_maxcentralsuperior ON MaxCentralSuperior (IdOperador, IdLocalidad, "
                       "IdLocalidadOrigen, IdCentral)"));
}

// Keeps one superior per central, the nearest with a known distance, and refuses the
// other relations of that central.
void DepurarRelacionesRedundantes(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    std::vector<Relacion> filas;
    {
        Consulta q(con);
        // Rows with a null central are skipped, since they match no central key.
        q.Add(QStringLiteral("SELECT IdOperador, IdLocalidad, IdLocalidadOrigen, IdCentral, IdLocalidadDestino, "
                             "IdCentralSuperior, Longa FROM MaxCentralSuperior WHERE IdCentral IS NOT NULL"));
        q.Open();
        while (q.Next())
            filas.push_back({q.Value(0).toInt(), q.Value(1).toString().toUpper(), q.Value(2).toString().toUpper(),
                q.Value(3).toString().toUpper(), q.Value(4).toString().toUpper(), q.Value(5).toString().toUpper(),
                q.Value(6).isNull() ? 0.0 : q.Value(6).toDouble()});
    }
    // Central, then distance, then superior code: the first of equal nearest superiors wins.
    std::sort(filas.begin(), filas.end(), [](const Relacion& a, const Relacion& b) {
        // Ties on distance are broken by superior code and then destination locality, so the
        // choice does not depend on the order in which rows arrive.
        return std::tie(a.operador, a.localidad, a.localidadOrigen, a.central, a.longa, a.superior, a.localidadDestino)
            < std::tie(b.operador, b.localidad, b.localidadOrigen, b.central, b.longa, b.superior, b.localidadDestino);
    });
    // Temp1: the chosen superior of each central. A distance of 0 is unknown, so it
    // gives way to the next superior; with no distance at all the last one stays.
    std::map<std::tuple<int, QString, QString, QString>, const Relacion*> elegida;
    // Trace for one central whose superiors come sorted as X at 0, Z at 3.1 and Y at 5.2: X fills
    // the empty slot, Z replaces it because X's 0 is unknown, and Y is not nearer than 3.1, so Z
    // stays. If all were 0, each would replace the one before.
    for (const Relacion& r : filas) {
        // The stored pointers point into filas, which must keep its size and order while elegida
        // is in use.
        auto [it, nueva]
            = elegida.try_emplace(std::make_tuple(r.operador, r.localidad, r.localidadOrigen, r.central), nullptr);
        const double largo = it->second ? it->second->longa : 0.0;
        if (largo == 0.0 || r.longa < largo)
            it->second = &r;
    }
    // temp: every other relation.
    std::vector<std::vector<QVariant>> redundantes;
    for (const Relacion& r : filas) {
        // at cannot fail here, because the loop above inserted every relation's key.
        const Relacion* e = elegida.at(std::make_tuple(r.operador, r.localidad, r.localidadOrigen, r.central));
        // Compared by address, so only the chosen element itself is spared.
        if (e != &r)
            redundantes.push_back(
                {r.operador, r.localidad, r.localidadOrigen, r.central, r.localidadDestino, r.superior});
    }
    // With no redundant relations, no work table is made and nothing is marked.
    if (redundantes.empty())
        return;
    const QString txt = con.dialecto().TipoColumna(Tipo::Texto, 15);
    crearTemporal(con, QStringLiteral("RelacionesRedundantesTmp"),
        QStringLiteral("IdOperador %1, IdLocalidad %2, IdLocalidadOrigen %2, IdCentral %2, IdLocalidadDestino %2, "
                       "IdCentralSuperior %2")
            .arg(con.dialecto().TipoColumna(Tipo::Entero, 0), txt));
    Consulta::InsertarFilas(con, QStringLiteral("RelacionesRedundantesTmp"),
        {"IdOperador", "IdLocalidad", "IdLocalidadOrigen", "IdCentral", "IdLocalidadDestino", "IdCentralSuperior"},
        redundantes);
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE INDEX ix_relacionesredundantestmp ON RelacionesRedundantesTmp (IdOperador, "
                       "IdLocalidad, IdLocalidadOrigen, IdCentral)"));
    // Marks each TXH1 row whose central key, destination locality and superior code match a
    // redundant pair.
    Validar(con, contexto, kT, Mensaje(121),
        QStringLiteral("EXISTS (SELECT 1 FROM RelacionesRedundantesTmp w WHERE %1 AND w.IdLocalidadDestino = "
                       "TXH1.IdLocalidadDestino AND w.IdCentralSuperior = TXH1.IdCentralSuperior)")
            .arg(mismaCentral(QStringLiteral("w"))),
        avance);
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("RelacionesRedundantesTmp")));
}

} // namespace

void CentralesAceptadas(Conexion& con, const ContextoCargue& contexto)
{
    const Dialecto& d = con.dialecto();
    const QString txt = d.TipoColumna(Tipo::Texto, 15);
    const QString ent = d.TipoColumna(Tipo::Entero, 0);
    crearTemporal(con, QStringLiteral("CentralesCXH1Tmp"),
        QStringLiteral("IdOperador %2, IdLocalidad %1, IdCentral %1, CodCentral %2, ClaseCentral %1, CoordX %1, "
                       "CoordY %1")
            .arg(txt, ent));
    // Takes the version's CXH1 rows whose Loaded is 0 or null, leaving out a load in progress
    // (Loaded = 1), which the other queries read.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO CentralesCXH1Tmp SELECT IdOperador, IdLocalidad, IdCentral, CodCentral, "
                       "ClaseCentral, CoordX, CoordY FROM CXH1 WHERE IdVersion = :version AND COALESCE(Loaded, 0) = 0"),
        {{QStringLiteral("version"), contexto.idVersion}});
    // Two indexes: the full key for joins on locality, and operator with code alone.
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE INDEX ix_centralescxh1tmp ON CentralesCXH1Tmp (IdOperador, IdLocalidad, IdCentral)"));
    Consulta::Ejecutar(
        con, QStringLiteral("CREATE INDEX ix_centralescxh1tmp_2 ON CentralesCXH1Tmp (IdOperador, IdCentral)"));
}

void ValidarJerarquia(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    // Must run first, because the absence checks below and DistanciasCentralSuperior read
    // CentralesCXH1Tmp.
    CentralesAceptadas(con, contexto);
    // Despite its name, existe builds the NOT EXISTS condition of a relation end missing among the
    // accepted centrals, using the given locality and code columns.
    const auto existe = [](const char* localidad, const char* codigo) {
        return QStringLiteral("NOT EXISTS (SELECT 1 FROM CentralesCXH1Tmp c WHERE c.IdOperador = TXH1.IdOperador AND "
                              "c.IdLocalidad = TXH1.%1 AND c.IdCentral = TXH1.%2)")
            .arg(QLatin1String(localidad), QLatin1String(codigo));
    };
    const auto vacio
        = [](const char* c) { return QStringLiteral("(TXH1.%1 IS NULL OR TXH1.%1 = '')").arg(QLatin1String(c)); };
    // Each pair is a message number and a condition over TXH1; the first condition covers an empty
    // locality, central or superior, and an operator that is null or 0.
    ValidarReglas(con, contexto, kT,
        {
            {4,
                QStringLiteral("%1 OR COALESCE(TXH1.IdOperador, 0) = 0 OR %2 OR %3")
                    .arg(vacio("IdLocalidad"), vacio("IdCentral"), vacio("IdCentralSuperior"))},
            {1,
                QStringLiteral(
                    "(TXH1.IdLocalidad IS NULL OR TXH1.IdLocalidad NOT IN (SELECT CodCiudad FROM Ciudades))")},
            {3,
                QStringLiteral("(TXH1.IdLocalidadDestino IS NULL OR TXH1.IdLocalidadDestino NOT IN (SELECT CodCiudad "
                               "FROM Ciudades))")},
            {6,
                QStringLiteral(
                    "(TXH1.IdOperador IS NULL OR TXH1.IdOperador NOT IN (SELECT IdOperador FROM Operadores))")},
            {8, vacio("IdCentral")},
            {8, vacio("IdCentralSuperior")},
            {33, existe("IdLocalidadOrigen", "IdCentral")},
            {36, existe("IdLocalidadDestino", "IdCentralSuperior")},
        },
        avance);
    // Must come after the checks above and before the class and distance rules, which read
    // ClasesCentralesTmp and MaxCentralSuperior.
    DistanciasCentralSuperior(con, contexto, avance);
    ValidarReglas(con, contexto, kT,
        {
            {28,
                QStringLiteral("EXISTS (SELECT 1 FROM ClasesCentralesTmp w WHERE w.Ok = 0 AND %1)")
                    .arg(mismaCentral(QStringLiteral("w")))},
            {29,
                QStringLiteral("NOT EXISTS (SELECT 1 FROM MaxCentralSuperior w WHERE %1)")
                    .arg(mismaCentral(QStringLiteral("w")))},
        },
        avance);
    // Runs last, so each central keeps only its chosen superior among the pairs in
    // MaxCentralSuperior.
    DepurarRelacionesRedundantes(con, contexto, avance);
}

} // namespace peln::importar
