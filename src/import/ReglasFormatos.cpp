// The rule list of every format, in its order, and the entry the import window's
// life cycle calls after the wizard has imported.
//
// An empty value counts as empty whether the file left the text empty or the column
// null, and a null code is never a code of a catalogue: a row the rules would let
// through only because a value is missing is refused with the rule's message.

#include "import/Formatos.h"
#include "import/Validacion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"
#include "model/ServicioTrafico.h"

#include <optional>

namespace peln::importar {

namespace {

// The condition holds when the column is null or the empty text, so a rule built on it refuses a
// row whose value is missing in either form. For example, vacio("PEH5", "IdDistrito") gives
// (PEH5.IdDistrito IS NULL OR PEH5.IdDistrito = '').
QString vacio(const QString& t, const QString& columna)
{
    return QStringLiteral("(%1.%2 IS NULL OR %1.%2 = '')").arg(t, columna);
}

// The list may be literal values or a subquery. The IS NULL arm is needed because in SQL a null
// NOT IN (...) is unknown, not true, so without it a row with no value would pass the rule.
QString fueraDe(const QString& t, const QString& columna, const QString& lista)
{
    return QStringLiteral("(%1.%2 IS NULL OR %1.%2 NOT IN (%3))").arg(t, columna, lista);
}

// Key rule: the locality, the operator and the format's own key columns.
Regla llave(const QString& t, const QStringList& columnas = {})
{
    // COALESCE makes a null operator and operator 0 both count as missing. Because every part is
    // joined with OR, any one missing key column refuses the row under message 4. For example,
    // llave("PEH4", {"IdCentral"}) tests locality, operator and IdCentral.
    QStringList c{vacio(t, QStringLiteral("IdLocalidad")), QStringLiteral("COALESCE(%1.IdOperador, 0) = 0").arg(t)};
    for (const QString& col : columnas)
        c << vacio(t, col);
    return {4, c.join(QStringLiteral(" OR "))};
}

// The column and message are parameters so that TRH1 can reuse this rule for its destination
// locality with message 3.
Regla localidad(const QString& t, const QString& columna = QStringLiteral("IdLocalidad"), int mensaje = 1)
{
    return {mensaje, fueraDe(t, columna, QStringLiteral("SELECT CodCiudad FROM Ciudades"))};
}

// The column and message are parameters so that TRH1 can reuse this rule for its origin and
// destination operators, with messages 7 and 38.
Regla operador(const QString& t, const QString& columna = QStringLiteral("IdOperador"), int mensaje = 6)
{
    return {mensaje, fueraDe(t, columna, QStringLiteral("SELECT IdOperador FROM Operadores"))};
}

// Centrals of the running load missing from the accepted exchanges of their version and
// operator, kept in a work table of this connection: the loads are large and the
// exchanges few, so the load is read once here and the rule only looks this table up.
// An empty table leaves the rule out. Needs CentralesAceptadas.
std::optional<Regla> central(Conexion& con, const ContextoCargue& contexto, const QString& t, const QString& nombre,
    const QString& colLocalidad, const QString& colCentral, int mensaje, const QString& filtro = QString())
{
    // The table is dropped first so that one left on this connection under the same name does not
    // carry over. TRH1 passes two different names, so its origin and destination tables can exist
    // side by side.
    Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(nombre));
    const QString texto = con.dialecto().TipoColumna(Tipo::Texto, 255);
    Consulta::Ejecutar(con,
        QStringLiteral("CREATE TEMP TABLE %1 (IdOperador %2, IdLocalidad %3, IdCentral %3)")
            .arg(nombre, con.dialecto().TipoColumna(Tipo::Entero, 0), texto));
    Consulta llena(con);
    llena.Add(QStringLiteral("INSERT INTO %1 (IdOperador, IdLocalidad, IdCentral)").arg(nombre));
    // The inner DISTINCT reduces the load to one row per operator, locality and central before the
    // NOT EXISTS check. The filtro text is appended as given, so it must start with " AND"; it
    // narrows which rows of the load are read.
    llena.Add(QStringLiteral("SELECT k.IdOperador, k.IdLocalidad, k.IdCentral FROM (SELECT DISTINCT %1.IdOperador, "
                             "%1.%2 AS IdLocalidad, %1.%3 AS IdCentral FROM %1 WHERE %4%5) k")
                  .arg(t, colLocalidad, colCentral, CargueEnCurso(t), filtro));
    // The check is against CentralesCXH1Tmp, which CentralesAceptadas fills. It uses plain
    // equality, so the load's values must match the accepted exchanges exactly.
    llena.Add(QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM CentralesCXH1Tmp b WHERE b.IdOperador = k.IdOperador "
                             "AND b.IdLocalidad = k.IdLocalidad AND b.IdCentral = k.IdCentral)"));
    // This binds the version that the running-load condition from CargueEnCurso asks for.
    llena.Bind(QStringLiteral("version"), contexto.idVersion);
    // No inserted rows means every central of the load is known. The table is then left empty,
    // with no index, and no rule is returned.
    if (llena.ExecSQL() <= 0)
        return std::nullopt;
    // The index covers the three columns that the rule's EXISTS matches on, so each row of the
    // load looks itself up in the table.
    Consulta::Ejecutar(
        con, QStringLiteral("CREATE INDEX ix_%1 ON %1 (IdOperador, IdLocalidad, IdCentral)").arg(nombre));
    // The same filtro is appended to the rule as well. Rows left out of the fill are therefore
    // also left out of the refusal, for example the interconnection and internet routes of TRH1.
    return Regla{mensaje,
        QStringLiteral("EXISTS (SELECT 1 FROM %1 f WHERE f.IdOperador = %2.IdOperador AND f.IdLocalidad = %2.%3 "
                       "AND f.IdCentral = %2.%4)%5")
            .arg(nombre, t, colLocalidad, colCentral, filtro)};
}

// A nullopt means central found no missing central, so nothing is added.
void agregar(std::vector<Regla>& reglas, std::optional<Regla> r)
{
    if (r)
        reglas.push_back(*r);
}

// These are the exchange-format rules. They are returned before CentralesAceptadas runs, since
// none of them reads the accepted exchanges. Rules 67 to 71 chain the counts: for example,
// LineasAlambrica 300 plus LineasInAlambrica 250 against LineasEnEquipo 500 gives 550 > 500, which
// is refused with message 67.
std::vector<Regla> reglasConmutacion(const QString& t)
{
    return {
        llave(t, {QStringLiteral("IdCentral")}),
        localidad(t),
        operador(t),
        {8, vacio(t, QStringLiteral("NombreCentral"))},
        {50, fueraDe(t, QStringLiteral("IdProveedor"), QStringLiteral("SELECT IdProveedor FROM Proveedores"))},
        {52, fueraDe(t, QStringLiteral("ClaseCentral"), QStringLiteral("SELECT ClaseCentral FROM ClasesCentral"))},
        {53, t + QStringLiteral(".CodCentral = -10099")},
        {54, t + QStringLiteral(".CodCentral = -10098")},
        {55, t + QStringLiteral(".CodCentral = -10199")},
        {56, t + QStringLiteral(".CodCentral = -10198")},
        {59, QStringLiteral("%1.LineasEnEquipo = 0 AND %1.ClaseCentral <> 'TS'").arg(t)},
        {62, t + QStringLiteral(".TiempoLlamada = 0")},
        {63, t + QStringLiteral(".TraficoAbonResidencial > 1")},
        {64, t + QStringLiteral(".TraficoAbonNoResidencial > 1")},
        {65, t + QStringLiteral(".TraficoTotalAbonado > 1")},
        {67, QStringLiteral("%1.LineasAlambrica + %1.LineasInAlambrica > %1.LineasEnEquipo").arg(t)},
        {68, QStringLiteral("%1.AbonAlamResidencial + %1.AbonAlamNoResidencial > %1.LineasAlambrica").arg(t)},
        {69, QStringLiteral("%1.AbonInalamResidencial + %1.AbonInalamNoResidencial > %1.LineasInAlambrica").arg(t)},
        {70,
            QStringLiteral("%1.AbonInalamResidencial + %1.AbonInalamNoResidencial + %1.AbonAlamResidencial + "
                           "%1.AbonAlamNoResidencial > %1.AbonServicio")
                .arg(t)},
        {71, QStringLiteral("%1.AbonServicio > %1.LineasEnEquipo").arg(t)},
    };
}

Regla calibre(const QString& t)
{
    // Only calibres 0.4, 0.5 and 0.6 pass this rule.
    return {20, QStringLiteral("%1.Calibre NOT IN (0.4, 0.5, 0.6)").arg(t)};
}

// A box or a strip whose capacity CapacidadElemento does not list for its type.
Regla capacidadElemento(const QString& t, const char* tipo, int mensaje)
{
    // The type letter is placed literally in both the outer test and the subquery. Only rows of
    // that type are checked, and only against the capacities listed for that same type; for
    // example "S" with message 22.
    return {mensaje,
        QStringLiteral("%1.TipoElemento = '%2' AND %1.Capacidad NOT IN (SELECT Capacidad FROM CapacidadElemento "
                       "WHERE TipoElemento = '%2')")
            .arg(t, QLatin1String(tipo))};
}

// Rules of the direct and secondary loops after the central rule.
void reglasBucleDirecto(std::vector<Regla>& r, const QString& t)
{
    // Rule 11 refuses a loop that has neither a value nor a distance. Rule 18 here allows only
    // element types C, S and R.
    r.push_back({11, QStringLiteral("%1.ValorBucle = 0 AND %1.Distancia = 0").arg(t)});
    r.push_back({18, fueraDe(t, QStringLiteral("TipoElemento"), QStringLiteral("'C','S','R'"))});
    r.push_back(calibre(t));
    r.push_back(capacidadElemento(t, "C", 21));
    r.push_back(capacidadElemento(t, "S", 22));
}

std::vector<Regla> reglasFormato(Conexion& con, const ContextoCargue& c, const QString& t)
{
    const QString centralId = QStringLiteral("IdCentral");
    // The loop and typification formats share one work table name, the IdLocalidad and IdCentral
    // columns, and message 33.
    const auto centralDeLaCarga = [&]() {
        return central(
            con, c, t, QStringLiteral("CentralesFaltantesTmp"), QStringLiteral("IdLocalidad"), centralId, 33);
    };
    std::vector<Regla> r;
    if (t == QLatin1String("CXH1"))
        return reglasConmutacion(t);
    // CentralesAceptadas must run before any call to central, because the work table's fill reads
    // CentralesCXH1Tmp. These names must cover every branch below that builds a central rule.
    if (t == QLatin1String("BuclesPrim") || t == QLatin1String("BuclesDir") || t == QLatin1String("BuclesSec")
        || t == QLatin1String("PEH4") || t == QLatin1String("PEH5") || t == QLatin1String("TRH1"))
        CentralesAceptadas(con, c);
    if (t == QLatin1String("BuclesPrim")) {
        r = {llave(t, {centralId, QStringLiteral("TipoElemento"), QStringLiteral("IdElemento")}), localidad(t),
            operador(t)};
        agregar(r, centralDeLaCarga());
        // Primary loops allow only element type A. With rules 12 and 13, the accepted capacity is
        // 1 to 1999.
        r.push_back({18, fueraDe(t, QStringLiteral("TipoElemento"), QStringLiteral("'A'"))});
        r.push_back({11, QStringLiteral("%1.ValorBucle = 0 AND %1.Distancia = 0").arg(t)});
        r.push_back({12, t + QStringLiteral(".Capacidad = 0")});
        r.push_back({13, t + QStringLiteral(".Capacidad >= 2000")});
        r.push_back({14, t + QStringLiteral(".CapacidadSecundaria >= 2000")});
        r.push_back(calibre(t));
        return r;
    }
    if (t == QLatin1String("BuclesDir") || t == QLatin1String("BuclesSec")) {
        r = {llave(t, {centralId, QStringLiteral("TipoElemento"), QStringLiteral("IdElemento")}), localidad(t),
            operador(t)};
        agregar(r, centralDeLaCarga());
        reglasBucleDirecto(r, t);
        return r;
    }
    if (t == QLatin1String("PEH4")) {
        r = {llave(t, {centralId}), localidad(t), operador(t)};
        agregar(r, centralDeLaCarga());
        // PEH4 and PEH5 accept different PorCanalizacion sets: 30, 50 and 70 here, and 20, 40, 60
        // and 80 in PEH5.
        r.push_back({37, t + QStringLiteral(".RedMural NOT IN (0, 1)")});
        r.push_back({26, t + QStringLiteral(".PorCanalizacion NOT IN (30, 50, 70)")});
        r.push_back({25, t + QStringLiteral(".NivelCeraunico NOT IN (0, 1, 2, 3)")});
        return r;
    }
    if (t == QLatin1String("PEH5")) {
        r = {llave(t, {centralId}), localidad(t), operador(t)};
        agregar(r, centralDeLaCarga());
        r.push_back({26, t + QStringLiteral(".PorCanalizacion NOT IN (20, 40, 60, 80)")});
        r.push_back({24, t + QStringLiteral(".CantArmarios NOT IN (1, 2, 3)")});
        r.push_back({15, vacio(t, QStringLiteral("IdDistrito"))});
        return r;
    }
    // These formats carry no central columns, so no work table and no central rule are built for
    // them.
    if (t == QLatin1String("GH1") || t == QLatin1String("GH2") || t == QLatin1String("GH3")
        || t == QLatin1String("InH1"))
        return {llave(t), localidad(t), operador(t)};
    if (t == QLatin1String("AOMIX"))
        return {llave(t)};
    if (t == QLatin1String("InH2")) {
        // The range and order rules apply only when both limits are nonzero. For example,
        // FInferior 200 with FSuperior 3400 is refused with message 101, while FInferior 0 with
        // FSuperior 5000 passes rule 100.
        const QString conValor = QStringLiteral("(%1.FInferior <> 0 AND %1.FSuperior <> 0)").arg(t);
        return {llave(t), localidad(t), operador(t), {103, t + QStringLiteral(".FInferior = -1")},
            {102, t + QStringLiteral(".FSuperior = -1")},
            {101, QStringLiteral("(%1.FInferior < 300 OR %1.FInferior > 4000) AND ").arg(t) + conValor},
            {100, QStringLiteral("(%1.FSuperior < 300 OR %1.FSuperior > 4000) AND ").arg(t) + conValor},
            {104, QStringLiteral("%1.FInferior >= %1.FSuperior AND ").arg(t) + conValor}};
    }
    if (t == QLatin1String("TRH1")) {
        // The exchanges of the importing operator, whatever the operator of each end;
        // interconnection and internet traffic may end outside them.
        // Interconnection and internet traffic told by the one service rule of every reader.
        const QString basico
            = QStringLiteral(" AND NOT (%1)").arg(servicio::SqlEsIXoISP(t + QStringLiteral(".Servicio")));
        r = {llave(t),
            {48, fueraDe(t, QStringLiteral("Servicio"), QStringLiteral("SELECT idServicio FROM TipoServicio"))},
            localidad(t), localidad(t, QStringLiteral("IdLocalidadDestino"), 3), operador(t),
            operador(t, QStringLiteral("IdOperadorOrigen"), 7), {39, vacio(t, QStringLiteral("IdCentralOrigen"))},
            operador(t, QStringLiteral("IdOperadorDestino"), 38), {49, vacio(t, QStringLiteral("IdCentralDestino"))}};
        // Origin and destination use different table names, so the second call does not drop the
        // first one's table while its rule still refers to it.
        agregar(r,
            central(con, c, t, QStringLiteral("CentralesOrigenFaltantesTmp"), QStringLiteral("IdLocalidad"),
                QStringLiteral("IdCentralOrigen"), 34, basico));
        agregar(r,
            central(con, c, t, QStringLiteral("CentralesDestinoFaltantesTmp"), QStringLiteral("IdLocalidadDestino"),
                QStringLiteral("IdCentralDestino"), 35, basico));
        return r;
    }
    // Any other table gets no rules.
    return r;
}

} // namespace

void ValidarFormato(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const QString t = TablaImportada(contexto.tabla);
    // The rules are built first, which may create work tables, and only then does ValidarReglas
    // run them on table t.
    ValidarReglas(con, contexto, t, reglasFormato(con, contexto, t), avance);
}

QStringList AvisosValidarCargue(Conexion& con, const ContextoCargue& contexto, const Avance& avance)
{
    const QString t = TablaImportada(contexto.tabla);
    QStringList avisos;
    // If any step throws, Commit is skipped and the guard undoes everything this call wrote, as
    // the header describes.
    Transaccion tx(con);
    // TXH1 and TRH2 run their own steps. Only the route format returns notices.
    if (t == QLatin1String("TXH1"))
        ValidarJerarquia(con, contexto, avance);
    else if (t == QLatin1String("TRH2"))
        avisos = ValidarRutas(con, contexto, avance);
    else
        ValidarFormato(con, contexto, avance);
    tx.Commit();
    // After the commit, the status text is cleared and the progress maximum is reset to 0.
    Estado(avance, QString());
    if (avance.maximo)
        avance.maximo(0);
    return avisos;
}

void ValidarCargue(Conexion& con, const ContextoCargue& contexto, Interaccion& interaccion, const Avance& avance)
{
    // Told once the rules have written everything.
    for (const QString& a : AvisosValidarCargue(con, contexto, avance))
        interaccion.Error(a);
}

} // namespace peln::importar
