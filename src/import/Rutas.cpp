// The route format (TRH2): checks of the routes, the codes and classes of their
// centrals, the route types against the classes and the hierarchy, and the
// relations of the hierarchy passed in as T and D routes.

#include "import/Formatos.h"
#include "import/Validacion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/FalloMotor.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <map>
#include <tuple>

namespace peln::importar {

namespace {

// This name is used both as the SQL qualifier in every condition and as the table name passed to
// validation and logging.
const QString kT = QStringLiteral("TRH2");

QString vacio(const char* c)
{
    return QStringLiteral("(TRH2.%1 IS NULL OR TRH2.%1 = '')").arg(QLatin1String(c));
}

// The IS NULL arm makes a missing value fail the list, because a null NOT IN (...) is unknown
// rather than true.
QString fueraDe(const char* c, const char* lista)
{
    return QStringLiteral("(TRH2.%1 IS NULL OR TRH2.%1 NOT IN (%2))").arg(QLatin1String(c), QLatin1String(lista));
}

// Class pairs a route type allows, (origin, destination).
using Pares = std::vector<std::pair<const char*, const char*>>;

// Each allowed pair is one OR arm. A null class makes every arm unknown, so COALESCE turns that
// into FALSE and the NOT refuses the row. For example, {{"LS","LS"}} allows only LS to LS.
QString fueraDePares(const Pares& pares)
{
    QStringList p;
    for (const auto& [o, d] : pares)
        p << QStringLiteral("(TRH2.ClaseCentralOrigen = '%1' AND TRH2.ClaseCentralDestino = '%2')")
                 .arg(QLatin1String(o), QLatin1String(d));
    return QStringLiteral("NOT COALESCE((%1), FALSE)").arg(p.join(QStringLiteral(" OR ")));
}

QString rutaInvalida(const char* tipo, const Pares& pares)
{
    // A route of the given type is refused when its two operators differ or its class pair is not
    // allowed. For example, an H route from TLS to LS is refused with message 42.
    return QStringLiteral("TRH2.TipoRuta = '%1' AND (TRH2.IdOperadorOrigen <> TRH2.IdOperadorDestino OR %2)")
        .arg(QLatin1String(tipo), fueraDePares(pares));
}

QString clave(const QVariant& v)
{
    // Keys are compared upper-cased, so lookups in this file ignore case. A null value gives empty
    // text.
    return v.toString().toUpper();
}

// The code and class of one end of the routes still without a code. A central is
// looked up among the accepted exchanges of the version whose code is a real one; the
// route's own locality first, then any other in the order of locality and code.
void asignarExtremo(Conexion& con, const ContextoCargue& contexto, const char* extremo, const Avance& avance)
{
    const QString e = QLatin1String(extremo);
    // The column names come from the end's suffix; for example "Origen" gives CodCentralOrigen,
    // ClaseCentralOrigen, IdLocalidadOrigen and IdCentralOrigen.
    const QString cod = QStringLiteral("CodCentral") + e, clase = QStringLiteral("ClaseCentral") + e,
                  loc = QStringLiteral("IdLocalidad") + e, cen = QStringLiteral("IdCentral") + e;
    // This selects the running load's routes whose code for this end is null or negative and whose
    // class is not yet 'XX'. Ends that already have a real code, or that were already marked, are
    // left alone.
    const QString seleccion = QStringLiteral("%1 AND COALESCE(TRH2.%2, -1) < 0 AND COALESCE(TRH2.%3, '') <> 'XX'")
                                  .arg(CargueEnCurso(kT), cod, clase);
    const Parametros version{{QStringLiteral("version"), contexto.idVersion}};
    const QString texto = e == QLatin1String("Origen") ? QStringLiteral("Asignando IUC Central Origen...(%1)")
                                                       : QStringLiteral("Asignando IUC Central Destino...(%1)");

    struct Candidata {
        QString localidad;
        int codigo;
        QVariant clase;
    };
    // Each entry maps an operator and an upper-cased central to every locality where the accepted
    // exchanges have it with a positive code.
    QHash<QPair<int, QString>, std::vector<Candidata>> centrales;
    {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT IdOperador, IdCentral, IdLocalidad, CodCentral, ClaseCentral FROM "
                             "CentralesCXH1Tmp WHERE CodCentral > 0"));
        q.Open();
        while (q.Next())
            centrales[{q.Value(0).toInt(), clave(q.Value(1))}].push_back(
                {clave(q.Value(2)), q.Value(3).toInt(), q.Value(4)});
    }
    // Sorting by locality and then code makes front() the fallback. For example, if central C1 is
    // in locality 05001 with code 12 and in 08001 with code 7, a route in 08001 gets 7 and a route
    // in 11001 gets 12.
    for (auto& v : centrales)
        std::sort(v.begin(), v.end(), [](const Candidata& a, const Candidata& b) {
            return std::tie(a.localidad, a.codigo) < std::tie(b.localidad, b.codigo);
        });

    // Each row holds the operator, the locality and central as TRH2 gave them (not upper-cased),
    // then the code and class, in AsignacionRutasTmp's column order.
    std::vector<std::vector<QVariant>> asignadas;
    {
        Consulta q(con);
        // DISTINCT makes each end be looked up once, however many routes share it.
        q.Add(QStringLiteral("SELECT DISTINCT TRH2.IdOperador, TRH2.%1, TRH2.%2 FROM TRH2 WHERE %3")
                  .arg(loc, cen, seleccion));
        q.Bind(QStringLiteral("version"), contexto.idVersion);
        q.Open();
        // The status panel names the central being looked up: the first one, then
        // a few times a second, so that painting does not slow a large load.
        QElapsedTimer reloj;
        while (q.Next()) {
            // An unstarted timer is invalid, so the first row always updates the status.
            if (!reloj.isValid() || reloj.elapsed() >= 100) {
                Estado(avance, texto.arg(q.Value(2).toString()));
                reloj.start();
            }
            const int op = q.Value(0).toInt();
            const QString l = clave(q.Value(1));
            const auto it = centrales.constFind({op, clave(q.Value(2))});
            // An end with no candidate is skipped here and gets marked 'XX' below.
            if (it == centrales.constEnd())
                continue;
            // A candidate in the route's own locality is preferred; localities are compared
            // upper-cased.
            const auto propia
                = std::find_if(it->begin(), it->end(), [&](const Candidata& c) { return c.localidad == l; });
            const Candidata& c = propia != it->end() ? *propia : it->front();
            asignadas.push_back({op, q.Value(1), q.Value(2), c.codigo, c.clase});
        }
    }
    if (avance.maximo)
        avance.maximo(int(asignadas.size()));
    const Dialecto& d = con.dialecto();
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("AsignacionRutasTmp")));
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TEMP TABLE AsignacionRutasTmp (IdOperador %1, IdLocalidad %2, IdCentral %2, CodCentral "
                       "%1, ClaseCentral %2)")
            .arg(d.TipoColumna(Tipo::Entero, 0), d.TipoColumna(Tipo::Texto, 15)));
    if (!asignadas.empty()) {
        Consulta::InsertarFilas(con, QStringLiteral("AsignacionRutasTmp"),
            {"IdOperador", "IdLocalidad", "IdCentral", "CodCentral", "ClaseCentral"}, asignadas);
        Consulta::Ejecutar(con,
            QStringLiteral(
                "CREATE INDEX ix_asignacionrutastmp ON AsignacionRutasTmp (IdOperador, IdLocalidad, IdCentral)"));
        // The join uses plain equality against the values as TRH2 gave them. This is why asignadas
        // keeps the original values rather than the upper-cased keys.
        const QString de = QStringLiteral("FROM AsignacionRutasTmp a WHERE a.IdOperador = TRH2.IdOperador AND "
                                          "a.IdLocalidad = TRH2.%1 AND a.IdCentral = TRH2.%2")
                               .arg(loc, cen);
        // EXISTS keeps unmatched rows from being set to null. This update must run before the 'XX'
        // marking: ends that now have a positive code no longer match seleccion, so only the ends
        // not found get marked.
        Consulta::Ejecutar(con,
            QStringLiteral("UPDATE TRH2 SET %1 = (SELECT a.CodCentral %3), %2 = (SELECT a.ClaseCentral %3) WHERE %4 "
                           "AND EXISTS (SELECT 1 %3)")
                .arg(cod, clase, de, seleccion),
            version);
    }
    // Centrals not found keep their temporary code and are marked.
    Consulta::Ejecutar(con, QStringLiteral("UPDATE TRH2 SET %1 = 'XX' WHERE %2").arg(clase, seleccion), version);
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("AsignacionRutasTmp")));
    Estado(avance, QString());
    if (avance.maximo)
        avance.maximo(0);
}

// The relations of the hierarchy of the version, for the T-route check.
void relacionesDeLaVersion(Conexion& con, const ContextoCargue& contexto)
{
    const Dialecto& d = con.dialecto();
    // The relations of the version are copied without regard to their load state.
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("RelacionesTXH1Tmp")));
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TEMP TABLE RelacionesTXH1Tmp (IdOperador %1, IdLocalidadOrigen %2, IdCentral %2, "
                       "IdLocalidadDestino %2, IdCentralSuperior %2)")
            .arg(d.TipoColumna(Tipo::Entero, 0), d.TipoColumna(Tipo::Texto, 15)));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO RelacionesTXH1Tmp SELECT IdOperador, IdLocalidadOrigen, IdCentral, "
                       "IdLocalidadDestino, IdCentralSuperior FROM TXH1 WHERE IdVersion = :version"),
        {{QStringLiteral("version"), contexto.idVersion}});
    // The index follows the operator, central and superior columns that the T-route check matches
    // on.
    Consulta::Ejecutar(con,
        QStringLiteral(
            "CREATE INDEX ix_relacionestxh1tmp ON RelacionesTXH1Tmp (IdOperador, IdCentral, IdCentralSuperior)"));
}

struct RutaNueva {
    std::vector<QVariant> valores;
};

const QStringList& columnasRuta()
{
    // The order of these names must match the 15-value route vectors built in pasarJerarquia.
    static const QStringList c = {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdOperadorOrigen",
        "IdOperadorDestino", "IdLocalidadOrigen", "IdCentralOrigen", "IdLocalidadDestino", "IdCentralDestino",
        "TipoRuta", "ClaseCentralOrigen", "ClaseCentralDestino", "CodCentralOrigen", "CodCentralDestino"};
    return c;
}

// Inserts the routes; a route the database refuses for its values is skipped and
// logged, and the others stay.
void insertarRutas(Conexion& con, const std::vector<std::vector<QVariant>>& rutas)
{
    if (rutas.empty())
        return;
    {
        // All routes are tried first in one transaction. Only a row-level failure rolls back and
        // falls through to inserting them one by one; any other failure is rethrown.
        Transaccion todas(con);
        try {
            Consulta::InsertarFilas(con, kT, columnasRuta(), rutas);
            todas.Commit();
            return;
        } catch (const ErrorUsuario& e) {
            // A failure of the database's own (the disk full, a right missing) stops the load.
            if (!FalloDeLaFila(e.causa()))
                throw;
            todas.Rollback();
        }
    }
    for (const auto& r : rutas) {
        // Each route gets its own transaction, so one refused route is rolled back alone and the
        // others stay.
        Transaccion una(con);
        try {
            Consulta::InsertarFilas(con, kT, columnasRuta(), {r});
            una.Commit();
        } catch (const ErrorUsuario& e) {
            if (!FalloDeLaFila(e.causa()))
                throw;
            una.Rollback();
            // The log reason is the first line of the database's detail, or the error's message
            // when the detail is empty.
            const QString motivo = e.detalle().section(u'\n', 0, 0);
            Registrar(con, kT,
                QStringLiteral("No se pudo agregar la ruta de TXH1: %1").arg(motivo.isEmpty() ? e.mensaje() : motivo),
                columnasRuta(), r);
        }
    }
}

// Every relation of the hierarchy whose route is missing becomes a route of the load.
QStringList pasarJerarquia(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    QStringList avisos;
    std::vector<std::pair<int, QString>> combinaciones;
    {
        Consulta q(con);
        // This yields each operator and locality pair of the running load, sorted, so notices and
        // new routes follow that order.
        q.Add(QStringLiteral("SELECT DISTINCT TRH2.IdOperador, TRH2.IdLocalidad FROM TRH2 WHERE %1 ORDER BY 1, 2")
                  .arg(CargueEnCurso(kT)));
        q.Bind(QStringLiteral("version"), contexto.idVersion);
        q.Open();
        while (q.Next())
            combinaciones.emplace_back(q.Value(0).toInt(), q.Value(1).toString());
    }
    std::vector<std::vector<QVariant>> nuevas;
    for (const auto& [op, localidad] : combinaciones) {
        const Parametros p{{QStringLiteral("version"), contexto.idVersion}, {QStringLiteral("o"), op},
            {QStringLiteral("l"), localidad}};
        // Routes of this operator already stored in the version: (origin locality, origin,
        // destination locality, destination) -> whether one of them is a T route.
        QHash<QString, bool> existentes;
        // The four upper-cased parts are joined with QChar(1) so they cannot run together; for
        // example, ("A","BC") and ("AB","C") give different keys.
        const auto llave = [](const QVariant& lo, const QVariant& o, const QVariant& ld, const QVariant& dd) {
            return clave(lo) + QChar(1) + clave(o) + QChar(1) + clave(ld) + QChar(1) + clave(dd);
        };
        {
            Consulta q(con);
            // These are all routes stored in the version with both ends under the load's operator,
            // whatever their load state.
            q.Add(QStringLiteral("SELECT IdLocalidadOrigen, IdCentralOrigen, IdLocalidadDestino, IdCentralDestino, "
                                 "TipoRuta FROM TRH2 WHERE IdVersion = :version AND IdOperador = :o AND "
                                 "IdOperadorOrigen = :o AND IdOperadorDestino = :o AND IdLocalidad = :l"));
            for (const auto& [n, v] : p)
                q.Bind(n, v);
            q.Open();
            while (q.Next()) {
                // The entry starts as false and becomes true once any route between the same ends
                // is a T route.
                bool& t = existentes[llave(q.Value(0), q.Value(1), q.Value(2), q.Value(3))];
                t = t || clave(q.Value(4)) == QLatin1String("T");
            }
        }
        Consulta q(con);
        // Classes come from the accepted exchanges through left joins. Identifiers are the
        // smallest IDCentral in CodigosCentrales for the end's operator, locality and central.
        // c.IdCentral and s.IdCentral are null when the central or the superior is not accepted.
        q.Add(QStringLiteral(
            "SELECT r.IdOperador, r.IdLocalidadOrigen, r.IdCentral, r.IdLocalidadDestino, r.IdCentralSuperior, "
            "c.ClaseCentral, s.ClaseCentral, (SELECT MIN(k.IDCentral) FROM CodigosCentrales k WHERE k.IdOperador = "
            "r.IdOperador AND k.IdLocalidad = r.IdLocalidadOrigen AND k.IdCentralStr = r.IdCentral), (SELECT "
            "MIN(k.IDCentral) FROM CodigosCentrales k WHERE k.IdOperador = r.IdOperador AND k.IdLocalidad = "
            "r.IdLocalidadDestino AND k.IdCentralStr = r.IdCentralSuperior), c.IdCentral, s.IdCentral FROM TXH1 r "
            "LEFT JOIN CentralesCXH1Tmp c ON (c.IdOperador = r.IdOperador AND c.IdLocalidad = r.IdLocalidadOrigen "
            "AND c.IdCentral = r.IdCentral) LEFT JOIN CentralesCXH1Tmp s ON (s.IdOperador = r.IdOperador AND "
            "s.IdLocalidad = r.IdLocalidadDestino AND s.IdCentral = r.IdCentralSuperior) WHERE r.IdVersion = "
            ":version AND r.IdOperador = :o AND r.IdLocalidad = :l ORDER BY r.CodCentral, r.IdCentral, "
            "r.IdCentralSuperior, r.IdLocalidadOrigen, r.IdLocalidadDestino"));
        for (const auto& [n, v] : p)
            q.Bind(n, v);
        q.Open();
        Estado(avance, QStringLiteral("Pasando Rutas (T,D) de TXH1"));
        int leidas = 0;
        // Logged once the relations are read: no other statement runs while they are.
        std::vector<std::pair<QString, std::vector<QVariant>>> noAgregadas;
        while (q.Next()) {
            ++leidas;
            if (avance.paso)
                avance.paso(1);
            // The central lies in the relation's origin locality, which may differ from the load's.
            const QVariant l = q.Value(1), central = q.Value(2), ld = q.Value(3), superior = q.Value(4);
            const QVariant claseC = q.Value(5), claseS = q.Value(6), idC = q.Value(7), idS = q.Value(8);
            // A relation whose central or superior the accepted exchanges lack adds no route, and says so.
            if (q.Value(9).isNull() || q.Value(10).isNull()) {
                noAgregadas.push_back(
                    {QStringLiteral("Ruta de TXH1 no agregada: %1").arg(Mensaje(q.Value(9).isNull() ? 33 : 36)),
                        {contexto.idVersion, op, localidad, 1, op, op, l, central, ld, superior, QVariant(), claseC,
                            claseS, idC, idS}});
                continue;
            }
            // A relation whose lower central has class RSU becomes a D route; any other becomes a
            // T route.
            const QString tipo = clave(claseC) == QLatin1String("RSU") ? QStringLiteral("D") : QStringLiteral("T");
            const QString directa = llave(l, central, ld, superior);
            const QString inversa = llave(ld, superior, l, central);
            const auto it = existentes.constFind(directa);
            const auto jt = existentes.constFind(inversa);
            QString agregar;
            // If a route already joins the ends in either direction, nothing is added when one of
            // them is a T route, and nothing is added for a D relation; otherwise a T route is
            // added. If no route joins them, the relation's own type is added.
            if (it != existentes.constEnd() || jt != existentes.constEnd()) {
                const bool hayT = it != existentes.constEnd() ? it.value() : jt.value();
                if (!hayT && tipo != QLatin1String("D"))
                    agregar = QStringLiteral("T");
            } else {
                agregar = tipo;
            }
            if (agregar.isEmpty())
                continue;
            std::vector<QVariant> ruta = {contexto.idVersion, op, localidad, 1, op, op, l, central, ld, superior,
                agregar, claseC, claseS, idC, idS};
            // The route's codes must be identifiers: a relation whose centrals have none adds no route.
            if (idC.isNull() || idS.isNull()) {
                noAgregadas.push_back(
                    {QStringLiteral("Ruta de TXH1 no agregada: Central sin Identificador Unico de Central (IUC)"),
                        std::move(ruta)});
                continue;
            }
            // The added route is recorded under its direct key, so that a later relation with the
            // same ends in either direction finds it. For example, relations A to B and B to A add
            // only one T route.
            existentes[directa] = existentes.value(directa) || agregar == QLatin1String("T");
            nuevas.push_back(std::move(ruta));
        }
        q.Close();
        for (const auto& [motivo, valores] : noAgregadas)
            Registrar(con, kT, motivo, columnasRuta(), valores);
        // No relations were read for this operator and locality in the version, so the caller gets
        // a notice naming them.
        if (leidas == 0)
            avisos << QStringLiteral("No Exsiten Datos en TXH1 para: \nIdOperador=%1\nIdLocalidad='%2'\nIdVersion=%3")
                          .arg(op)
                          .arg(localidad)
                          .arg(contexto.idVersion);
    }
    // The new routes of every combination are inserted together, after all the reading.
    insertarRutas(con, nuevas);
    return avisos;
}

} // namespace

void AsignarIUCRutas(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE TRH2 SET IdOperadorDestino = IdOperadorOrigen WHERE %1 AND TRH2.TipoRuta <> 'I'")
            .arg(CargueEnCurso(kT)),
        {{QStringLiteral("version"), contexto.idVersion}});
    asignarExtremo(con, contexto, "Origen", avance);
    // The destination is looked up among the exchanges of the load's operator too.
    asignarExtremo(con, contexto, "Destino", avance);
}

QStringList ValidarRutas(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    // This fills CentralesCXH1Tmp, which the central checks, the assignment and the hierarchy pass
    // all read.
    CentralesAceptadas(con, contexto);
    ValidarReglas(con, contexto, kT,
        {
            {6, fueraDe("IdOperador", "SELECT IdOperador FROM Operadores")},
            {1, fueraDe("IdLocalidad", "SELECT CodCiudad FROM Ciudades")},
            {2, fueraDe("IdLocalidadOrigen", "SELECT CodCiudad FROM Ciudades")},
            {3, fueraDe("IdLocalidadDestino", "SELECT CodCiudad FROM Ciudades")},
            {49, vacio("IdCentralDestino")},
            {39, vacio("IdCentralOrigen")},
            {7, fueraDe("IdOperadorOrigen", "SELECT IdOperador FROM Operadores")},
            {38, fueraDe("IdOperadorDestino", "SELECT IdOperador FROM Operadores")},
            {19, fueraDe("TipoRuta", "SELECT TipoRuta FROM TiposRuta")},
        },
        avance);
    // This selects the codes of the load's non-I routes whose end, by the route's operator and
    // that end's locality and central, is not among the accepted exchanges.
    const auto sinCentral = [&](const char* extremo) {
        return QStringLiteral("SELECT DISTINCT TRH2.CodCentral%1 FROM TRH2 WHERE %2 AND TRH2.TipoRuta <> 'I' AND NOT "
                              "EXISTS (SELECT 1 FROM CentralesCXH1Tmp c WHERE c.IdOperador = TRH2.IdOperador AND "
                              "c.IdLocalidad = TRH2.IdLocalidad%1 AND c.IdCentral = TRH2.IdCentral%1)")
            .arg(QLatin1String(extremo), CargueEnCurso(kT));
    };
    ValidarIN(con, contexto, kT, Mensaje(34), sinCentral("Origen"), QStringLiteral("CodCentralOrigen"), avance);
    ValidarIN(con, contexto, kT, Mensaje(35), sinCentral("Destino"), QStringLiteral("CodCentralDestino"), avance);

    // The assignment must follow the checks above and precede the class-pair rules, which read the
    // ClaseCentralOrigen and ClaseCentralDestino columns it fills.
    AsignarIUCRutas(con, contexto, avance);

    // T does not allow LS to LS, while H allows only that pair. For example, a T route between two
    // LS exchanges is refused with message 43.
    const Pares t = {{"LS", "TLS"}, {"TLS", "LS"}, {"LS", "TS"}, {"TS", "LS"}, {"RSU", "LS"}, {"LS", "RSU"},
        {"RSU", "TLS"}, {"TLS", "RSU"}};
    const Pares h = {{"LS", "LS"}};
    const Pares d = {{"RSU", "LS"}, {"LS", "RSU"}, {"TS", "LS"}, {"LS", "TS"}, {"TLS", "LS"}, {"LS", "TLS"},
        {"LS", "LS"}, {"TLS", "TLS"}, {"TS", "TS"}, {"TS", "TLS"}, {"TLS", "TS"}};
    ValidarReglas(con, contexto, kT,
        {
            {41,
                QStringLiteral("TRH2.IdLocalidadOrigen = TRH2.IdLocalidadDestino AND TRH2.IdOperadorOrigen = "
                               "TRH2.IdOperadorDestino AND TRH2.IdCentralOrigen = TRH2.IdCentralDestino")},
            {43, rutaInvalida("T", t)},
            {42, rutaInvalida("H", h)},
            {45, rutaInvalida("D", d)},
            {44, QStringLiteral("TRH2.TipoRuta = 'I' AND TRH2.IdOperadorOrigen = TRH2.IdOperadorDestino")},
        },
        avance);

    // T routes against the hierarchy, in either direction, whatever the hierarchy's load state.
    Estado(avance, QStringLiteral("Comprobando Ruta en TXH1"));
    relacionesDeLaVersion(con, contexto);
    // A T route passes only when the hierarchy has it as a relation in either direction. For
    // example, T from A to B passes if TXH1 relates A to superior B, or B to superior A.
    Validar(con, contexto, kT, Mensaje(46),
        QStringLiteral(
            "TRH2.TipoRuta = 'T' AND NOT EXISTS (SELECT 1 FROM RelacionesTXH1Tmp w WHERE w.IdOperador = "
            "TRH2.IdOperador AND w.IdLocalidadOrigen = TRH2.IdLocalidadOrigen AND w.IdCentral = TRH2.IdCentralOrigen "
            "AND w.IdLocalidadDestino = TRH2.IdLocalidadDestino AND w.IdCentralSuperior = TRH2.IdCentralDestino) AND "
            "NOT EXISTS (SELECT 1 FROM RelacionesTXH1Tmp w WHERE w.IdOperador = TRH2.IdOperador AND "
            "w.IdLocalidadOrigen = TRH2.IdLocalidadDestino AND w.IdCentral = TRH2.IdCentralDestino AND "
            "w.IdLocalidadDestino = TRH2.IdLocalidadOrigen AND w.IdCentralSuperior = TRH2.IdCentralOrigen)"),
        avance);
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(QStringLiteral("RelacionesTXH1Tmp")));

    // The routes added from the hierarchy are inserted after every check above, so this call does
    // not run those rules on them.
    return pasarJerarquia(con, contexto, avance);
}

} // namespace peln::importar
