// Unique central identifiers, assigned when a load is accepted: the switching
// format creates them, the other formats look them up.

#include "import/Formatos.h"
#include "import/Validacion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <tuple>

namespace peln::importar {

namespace {

// The identifier of (operator, locality, operator's code) as a correlated look-up.
QString identificador(const QString& t, const QString& colLocalidad, const QString& colCentral)
{
    // %1 is the outer table's alias, so each outer row looks up its own operator, locality and
    // code. MIN yields one identifier when several entries match, and NULL when none does.
    return QStringLiteral("(SELECT MIN(c.IDCentral) FROM CodigosCentrales c WHERE c.IdOperador = %1.IdOperador AND "
                          "c.IdLocalidad = %1.%2 AND c.IdCentralStr = %1.%3)")
        .arg(t, colLocalidad, colCentral);
}

// One new central as read back from the load, with its locality and code in upper case.
struct Central {
    int operador;
    QString localidad;
    QString central;
};

} // namespace

void AsignarIUCCentrales(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    Estado(avance, QStringLiteral("Generando Identificador Unico de Central (IUC)..."));
    const QString t = QStringLiteral("CXH1");
    // New centrals, once each, numbered in the order of locality and code (then operator).
    std::vector<Central> nuevas;
    {
        Consulta q(con);
        // Takes only the triples of the load in progress (the version's rows with Loaded = 1) that
        // CodigosCentrales does not hold yet.
        q.Add(QStringLiteral("SELECT DISTINCT a.IdOperador, a.IdLocalidad, a.IdCentral FROM CXH1 a "
                             "WHERE a.IdVersion = :version AND a.Loaded = 1 AND NOT EXISTS (SELECT 1 FROM "
                             "CodigosCentrales b WHERE b.IdOperador = a.IdOperador AND b.IdLocalidad = a.IdLocalidad "
                             "AND b.IdCentralStr = a.IdCentral)"));
        q.Bind(QStringLiteral("version"), contexto.idVersion);
        q.Open();
        while (q.Next())
            nuevas.push_back({q.Value(0).toInt(), q.Value(1).toString().toUpper(), q.Value(2).toString().toUpper()});
    }
    const auto clave = [](const Central& c) { return std::tie(c.localidad, c.central, c.operador); };
    // Sorting and std::unique run after upper-casing, so keys that differ only in case become one
    // entry: codes "ab1" and "AB1" in the same locality for the same operator are inserted once.
    std::sort(nuevas.begin(), nuevas.end(), [&](const Central& a, const Central& b) { return clave(a) < clave(b); });
    nuevas.erase(std::unique(nuevas.begin(), nuevas.end(),
                     [&](const Central& a, const Central& b) { return clave(a) == clave(b); }),
        nuevas.end());
    // Progress counts one step per inserted central; avance.maximo and avance.paso may be empty,
    // so each is tested before it is called.
    if (avance.maximo)
        avance.maximo(int(nuevas.size()));
    Consulta ins(con);
    ins.Add(QStringLiteral("INSERT INTO CodigosCentrales (IdOperador, IdLocalidad, IdCentralStr) VALUES (:o, :l, :c)"));
    // Prepared once and rebound for each central, so entries are inserted in the sorted order of
    // locality, code and operator.
    ins.Prepare();
    for (const Central& c : nuevas) {
        ins.Bind(QStringLiteral("o"), c.operador);
        ins.Bind(QStringLiteral("l"), c.localidad);
        ins.Bind(QStringLiteral("c"), c.central);
        ins.Exec();
        if (avance.paso)
            avance.paso(1);
    }
    // Each operator and locality pair of the load is recorded once, skipping pairs that
    // OperadorLocalidad already holds.
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO OperadorLocalidad (IdOperador, IdLocalidad) SELECT DISTINCT a.IdOperador, "
                       "a.IdLocalidad FROM CXH1 a WHERE a.IdVersion = :version AND a.Loaded = 1 AND NOT EXISTS "
                       "(SELECT 1 FROM OperadorLocalidad b WHERE b.IdOperador = a.IdOperador AND b.IdLocalidad = "
                       "a.IdLocalidad)"),
        {{QStringLiteral("version"), contexto.idVersion}});
    Estado(avance, QStringLiteral("Asignando Identificador Unico de Central (IUC)..."));
    // This runs after the inserts, so every loaded central finds an entry, whether new or already
    // present.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE CXH1 SET CodCentral = %1 WHERE %2")
            .arg(identificador(t, QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")), CargueEnCurso(t)),
        {{QStringLiteral("version"), contexto.idVersion}});
}

void AsignarIUC(Conexion& con, const ContextoCargue& contexto, const QString& tabla, const Avance& avance)
{
    const QString t = TablaImportada(tabla);
    const Parametros version{{QStringLiteral("version"), contexto.idVersion}};
    Estado(avance, QStringLiteral("Asignando Identificador Unico de Central (IUC)..."));
    // One pass over the load; each row looks its central up in the identifiers' index.
    const QString pendientes
        = QStringLiteral("%1 AND (%2.CodCentral IS NULL OR %2.CodCentral < 0)").arg(CargueEnCurso(t), Identificador(t));
    // A pending row whose central has no entry gets NULL from the look-up, and the query below
    // then catches it.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE %1 SET CodCentral = %2 WHERE %3")
            .arg(Identificador(t), identificador(t, QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")),
                pendientes),
        version);
    // A central without identifier stops the accept; the caller's transaction undoes it.
    Consulta q(con);
    // ORDER BY 2, 3, 1 reports the first missing central by locality, then code, then operator;
    // only that one central is named in the error.
    q.Add(QStringLiteral("SELECT %1.IdOperador, %1.IdLocalidad, %1.IdCentral FROM %1 WHERE %2 AND %1.CodCentral IS "
                         "NULL ORDER BY 2, 3, 1")
              .arg(Identificador(t), CargueEnCurso(t)));
    q.Bind(QStringLiteral("version"), contexto.idVersion);
    q.Open();
    if (q.Next())
        throw ErrorUsuario(QStringLiteral("La central %1 del operador %2 en la localidad %3 no tiene Identificador "
                                          "Unico de Central (IUC).\nImporte y acepte primero el formato CXH1 de esa "
                                          "central; el cargue no se aceptó.")
                               .arg(q.Value(2).toString())
                               .arg(q.Value(0).toInt())
                               .arg(q.Value(1).toString()));
}

void AsignarIUCTrafico(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const QString t = QStringLiteral("TRH1");
    const std::vector<std::pair<QString, QVariant>> p{{QStringLiteral("version"), contexto.idVersion}};
    // Ends of other operators, and centrals without identifier, keep their temporary codes.
    Estado(avance, QStringLiteral("Asignando IUC para Central Origen..."));
    // COALESCE keeps the current code when the look-up gives NULL. Only origins of the row's own
    // operator are looked up, and in the load's locality.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE TRH1 SET CodCentralOrigen = COALESCE(%1, CodCentralOrigen) WHERE %2 AND "
                       "TRH1.IdOperadorOrigen = TRH1.IdOperador")
            .arg(identificador(t, QStringLiteral("IdLocalidad"), QStringLiteral("IdCentralOrigen")), CargueEnCurso(t)),
        p);
    // The destination is looked up in its own locality, as its validation did.
    Estado(avance, QStringLiteral("Asignando IUC Para Central Destino..."));
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE TRH1 SET CodCentralDestino = COALESCE(%1, CodCentralDestino) WHERE %2 AND "
                       "TRH1.IdOperadorDestino = TRH1.IdOperador")
            .arg(identificador(t, QStringLiteral("IdLocalidadDestino"), QStringLiteral("IdCentralDestino")),
                CargueEnCurso(t)),
        p);
}

void AsignarIUCRelaciones(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const QString t = QStringLiteral("TXH1");
    // Each end in its own locality, as the checks of the central and its superior found it.
    Estado(avance, QStringLiteral("Asignando Identificador Unico de Central (IUC)..."));
    // Both ends are set in one statement; with no COALESCE here, an end without an entry gets
    // NULL.
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE TXH1 SET CodCentral = %1, CodCentralSuperior = %2 WHERE %3")
            .arg(identificador(t, QStringLiteral("IdLocalidadOrigen"), QStringLiteral("IdCentral")),
                identificador(t, QStringLiteral("IdLocalidadDestino"), QStringLiteral("IdCentralSuperior")),
                CargueEnCurso(t)),
        {{QStringLiteral("version"), contexto.idVersion}});
}

void AsignarIdentificadores(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const QString t = TablaImportada(contexto.tabla);
    // All assignment runs in one transaction, and an exception from any step means Commit is never
    // reached.
    Transaccion tx(con);
    // Tables other than those named here assign nothing, but they still commit and clear the
    // progress display.
    if (t == QLatin1String("CXH1"))
        AsignarIUCCentrales(con, contexto, avance);
    else if (t == QLatin1String("BuclesPrim") || t == QLatin1String("BuclesDir") || t == QLatin1String("BuclesSec")
        || t == QLatin1String("PEH4") || t == QLatin1String("PEH5"))
        AsignarIUC(con, contexto, t, avance);
    else if (t == QLatin1String("TRH1"))
        AsignarIUCTrafico(con, contexto, avance);
    else if (t == QLatin1String("TXH1"))
        AsignarIUCRelaciones(con, contexto, avance);
    tx.Commit();
    // Clears the status text and resets the progress range once the work is done.
    Estado(avance, QString());
    if (avance.maximo)
        avance.maximo(0);
}

} // namespace peln::importar
