// The copy statements of the sub-loads: one INSERT ... SELECT per target table
// from the version's accepted imported rows of the scenario's operator and
// locality (or from the default tables), the scenario's keys bound as values.

#include "ModulosEscenario.h"

#include "costing/RepartoTrafico.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

namespace peln {

namespace {

// Rows of the scenario's version, operator and locality whose load was accepted.
const QString kFiltro
    = QStringLiteral("WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l AND COALESCE(Loaded, 0) = 0");
// The scenario's project and scenario, typed so that both engines accept them in a select list.
const QString kProyectoEscenario = QStringLiteral("CAST(:p AS INTEGER), CAST(:e AS INTEGER)");

// A real stored into an integer column: nearest, halves to even.
QString entero(const QString& columna)
{
    return QStringLiteral("CAST(redondear(%1, 0) AS INTEGER)").arg(columna);
}

struct Red {
    const char* subCarga;
    const char* tabla;
    const char* tipoRed;
    const char* origen; // TipoElementoOrig, IdElementoOrig
    const char* destino; // TipoElementoDest
    const char* secundaria; // CapacidadSecundaria
    const char* noNulos; // key columns a loop cannot lack
    const char* claveOrigen; // what, besides the exchange, makes the loop's origin element
};

// The three outside-plant networks into the shared loops.
const Red kRedes[] = {
    {"CargarBuclesPrim", "BuclesPrim", "P", "'X', CAST(CodCentral AS VARCHAR(20))", "'A'",
        "CAST(redondear(CapacidadSecundaria, 0) AS INTEGER)", "IdElemento IS NOT NULL", ""},
    {"CargarBuclesDir", "BuclesDir", "D", "'X', CAST(CodCentral AS VARCHAR(20))", "TipoElemento", "0",
        "IdElemento IS NOT NULL", ""},
    {"CargarBuclesSec", "BuclesSec", "S", "'A', IdDistrito", "TipoElemento", "0",
        "IdElemento IS NOT NULL AND IdDistrito IS NOT NULL", ", IdDistrito"},
};

QString columnasParametros()
{
    QStringList r;
    for (const Columna& c : Esquema::Buscar(QStringLiteral("ParametrosOrg"))->columnas)
        r << Identificador(c.nombre);
    return r.join(QStringLiteral(", "));
}

struct Capex {
    const char* subCarga;
    const char* destino;
    const char* origen;
    const char* columnas;
    const char* valores; // the source's columns, when named otherwise
};

// The operator's support systems, one row per operator and locality.
const Capex kCapex[] = {
    {"CargarFacturacion", "Facturacion", "GH1",
        "CantFacturasMes, CantRegistrosHora, CantRegistrosFactura, CostoProcDatosHora, CostoImpresionHoja, "
        "CostoEntregaHoja",
        nullptr},
    {"CargarSig", "Sig", "GH2", "CostoCartografia, CostoInventarioRed, CostoConversion, CostoSoftware, CostoInterfaces",
        nullptr},
    {"CargarSistemasGestion", "SistemasGestion", "GH3",
        "CostoSistFacturacion, CostoSistGeografico, CostoGestionSS7, CostoGestionAcceso, CostoReclamosDanos, "
        "CostoAtencionClientes",
        "CostoSistFacturacion, CostoSistGeografico, CostoGestionSS7, CostoGestionAcceso, CostoReclamosDanos, "
        "CostoAtencionCliente"},
};

// The loops' columns, in the order every loop copy writes them.
const QStringList kColumnasBucles = {"IdVersion", "IdOperador", "IdLocalidad", "IdCentral", "TipoRed",
    "TipoElementoOrig", "IdElementoOrig", "TipoElementoDest", "IdElementoDest", "Calibre", "Capacidad",
    "CapacidadSecundaria", "ValorBucle", "Distancia", "ParesMetro"};

// One network's source rows that make loops.
struct FuenteBucles {
    explicit FuenteBucles(const Red& r)
        : red(r)
        , tabla(Identificador(QString::fromLatin1(r.tabla)))
        , filtroFilas(
              QStringLiteral("%1 AND CodCentral IS NOT NULL AND %2").arg(kFiltro, QString::fromLatin1(r.noNulos)))
        , desde(QStringLiteral("FROM %1 s %2").arg(tabla, filtroFilas))
    {
    }

    // A loop's select list, its capacity and distance given: the pairs-metre a loop with its distance
    // has is written with it, so the distance fill after the copy only rewrites the loops it changes.
    QString columnas(const QString& capacidad, const QString& distancia) const
    {
        return QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, CodCentral, '%1', %2, %3, IdElemento, "
                              "Calibre, %4, %5, ValorBucle, %6, %4 * (%6)")
            .arg(QString::fromLatin1(red.tipoRed), QString::fromLatin1(red.origen), QString::fromLatin1(red.destino),
                capacidad, QString::fromLatin1(red.secundaria), distancia);
    }

    const Red& red;
    const QString tabla;
    const QString filtroFilas; // kFiltro and the columns a loop cannot lack
    const QString desde; // FROM the source, as s, and filtroFilas
};

// "localidad/operador/central" of one end of a route, its three columns from `i` on.
QString extremoRuta(const Consulta& q, int i)
{
    return QStringLiteral("%1/%2/%3").arg(q.Value(i).toString(), q.Value(i + 1).toString(), q.Value(i + 2).toString());
}

} // namespace

// PostgreSQL plans with the row counts it last counted, none for a table just filled: it then
// joins every route with every exchange of the scenario, row by row. These tables are small and
// counting them costs a few milliseconds.
void ModulosEscenario::contarFilas(const QString& tabla)
{
    static const QStringList kUnidas
        = {QStringLiteral("Centrales"), QStringLiteral("RelacCentrales"), QStringLiteral("Enrutamiento")};
    if (kUnidas.contains(tabla, Qt::CaseInsensitive))
        for (const QString& s : m_con.dialecto().Estadisticas(QStringList{tabla}))
            Consulta::Ejecutar(m_con, s);
}

// PostgreSQL: statistics of a few columns of a table just written, from a small sample. The planner
// needs the row count and how the rows spread over the columns a statement filters and joins by; the
// server's default sample is ten times larger and costs several times a statement that reads the table.
// The session's target is put back.
void ModulosEscenario::muestrear(const QString& tabla, const QStringList& columnas)
{
    for (const QString& s : m_con.dialecto().Estadisticas(tabla, columnas))
        Consulta::Ejecutar(m_con, s);
}

// The copy statements of the sub-loads, run one after another through one statement with the
// scenario's keys bound.
struct CopiasCarga {
    explicit CopiasCarga(ModulosEscenario& modulos)
        : m(modulos)
        , q(modulos.m_con)
    {
    }

    // ---- the loops of one network
    void bucles(const Red& red);
    void copiarBucles(const FuenteBucles& f, bool rellenar);
    bool insertarSinOrden(const FuenteBucles& f, bool rellenar);
    void insertarPorCentral(const FuenteBucles& f, bool rellenar);
    std::vector<QVariant> centralesEnOrden(const FuenteBucles& f);
    void insertarDeUnaVez(const FuenteBucles& f, bool rellenar);
    QString seleccionEnOrden(const FuenteBucles& f, bool rellenar) const;
    QString seleccionDeCentral(const FuenteBucles& f, bool rellenar, bool centralNula) const;
    QString seleccionCalculada(const FuenteBucles& f, bool rellenar) const;
    void advertirRepetidas(const FuenteBucles& f);

    // ---- the scenario's tables
    void parametros();
    void algoritmos();
    void costoInalam();
    void tipifRed();
    void tipifCer();
    void centrales();
    void relacCentrales();
    void trafico();
    void enrutamiento();
    void advertirRutasOmitidas();
    void capex(const Capex& c);
    void bandasInalam();

    // The keys a statement binds: the source rows' filter, the scenario's project and scenario.
    enum class Claves { Filtro, FiltroYEscenario, VersionYEscenario };
    void vincularFiltro();
    int ejecutar(Claves claves);

    ModulosEscenario& m;
    Consulta q;
};

void CopiasCarga::vincularFiltro()
{
    q.Bind(QStringLiteral("v"), m.m_esc.clave.IdVersion)
        .Bind(QStringLiteral("o"), m.m_esc.clave.IdOperador)
        .Bind(QStringLiteral("l"), m.m_esc.clave.IdLocalidad);
}

int CopiasCarga::ejecutar(Claves claves)
{
    if (claves == Claves::VersionYEscenario)
        q.Bind(QStringLiteral("v"), m.m_esc.clave.IdVersion);
    else
        vincularFiltro();
    if (claves != Claves::Filtro)
        q.Bind(QStringLiteral("p"), m.m_esc.clave.IdProyecto).Bind(QStringLiteral("e"), m.m_esc.clave.IdEscenario);
    const int filas = q.ExecSQL();
    q.Clear();
    return filas;
}

void CopiasCarga::bucles(const Red& red)
{
    const FuenteBucles f(red);
    // The distance a loop lacks is filled as it is copied whenever the fill after the copy will
    // fill it (no gauge has a resistivity of 0): rewriting the loops afterwards costs more than
    // the copy. Should that fill fail, the loops are copied as they came and the fill after the
    // copy tells the user why.
    const bool rellenable = m.rellenoDistanciasPosible();
    // Just after an import the source has no statistics: PostgreSQL then takes the locality's
    // loops for a handful of rows, reads them one by one through the source's index and looks
    // each one's resistivity up on its own, which costs about a third of the copy. A small
    // sample of the columns the copy selects and joins by is enough for it to read the table
    // through and keep the few resistivities at hand.
    m.muestrear(f.tabla, {"IdVersion", "IdOperador", "IdLocalidad", "Calibre"});
    for (const bool rellenar : {true, false}) {
        if (rellenar && !rellenable)
            continue;
        try {
            copiarBucles(f, rellenar);
            return;
        } catch (const ErrorUsuario& e) {
            // A distance the fill cannot work out (a value out of range) leaves the loops as they
            // came; the fill after the copy tells which. Any other failure is the user's.
            if (!rellenar || e.causa() != CausaError::DatoInvalido)
                throw;
            q.Clear();
        }
    }
}

// Usually every row is a loop of its own and none is there yet: a plain insert of the rows in no
// order is tried first, and undone when it meets a loop twice (conflict handling and the sort cost
// more than the insert itself). With no loop met twice the order the rows come in changes nothing.
// Otherwise the rows go in again in the loops' key order, the loops already present (another
// scenario of the same version, operator and locality copied them) kept, and the repeated rows are
// told.
void CopiasCarga::copiarBucles(const FuenteBucles& f, bool rellenar)
{
    Transaccion copia(m.m_con);
    const bool repetidas = !insertarSinOrden(f, rellenar);
    if (repetidas) {
        q.Add(m.m_con.dialecto().InsertarOIgnorar(
            QStringLiteral("Bucles"), kColumnasBucles, seleccionEnOrden(f, rellenar)));
        ejecutar(Claves::Filtro);
    }
    copia.Commit();
    if (repetidas)
        advertirRepetidas(f);
}

// False, with nothing inserted, when the rows meet a loop twice.
bool CopiasCarga::insertarSinOrden(const FuenteBucles& f, bool rellenar)
{
    Transaccion intento(m.m_con);
    try {
        if (m.m_con.dialecto().GuardaEnOrdenDeClave())
            insertarPorCentral(f, rellenar);
        else
            insertarDeUnaVez(f, rellenar);
        intento.Commit();
        return true;
    } catch (const ErrorUsuario& e) {
        // Only a loop met twice is worth another try; any other failure is the user's.
        if (e.causa() != CausaError::ClaveRepetida)
            throw;
        q.Clear();
        return false;
    }
}

// Where the loops are kept in key order: the source's index gives the exchanges by their text code,
// scattered over the loops' key, and each exchange's rows would go into the middle of the loops
// already copied, splitting pages as they go. Taken one exchange at a time, in the order of their
// exchange numbers, the network's loops grow at their end; the rows without a code go last.
void CopiasCarga::insertarPorCentral(const FuenteBucles& f, bool rellenar)
{
    std::vector<QVariant> centrales = centralesEnOrden(f);
    centrales.emplace_back();
    for (const QVariant& central : centrales) {
        q.Add(QStringLiteral("INSERT INTO Bucles (%1) %2")
                  .arg(kColumnasBucles.join(QStringLiteral(", ")), seleccionDeCentral(f, rellenar, central.isNull())));
        if (!central.isNull())
            q.Bind(QStringLiteral("c"), central);
        ejecutar(Claves::Filtro);
    }
}

// The source's exchange codes in the order of their exchange numbers, found by stepping through the
// source's index from one code to the next (compared without regard to case, as the copy matches them).
std::vector<QVariant> CopiasCarga::centralesEnOrden(const FuenteBucles& f)
{
    const QString deLaVersion
        = QStringLiteral("FROM %1 s WHERE s.IdVersion = :v AND s.IdOperador = :o AND s.IdLocalidad = :l").arg(f.tabla);
    q.Add(QStringLiteral("WITH RECURSIVE c(id) AS (SELECT MIN(s.IdCentral) %1 UNION ALL SELECT (SELECT "
                         "MIN(s.IdCentral) %1 AND s.IdCentral > c.id) FROM c WHERE c.id IS NOT NULL) "
                         "SELECT id FROM c WHERE id IS NOT NULL ORDER BY (SELECT MIN(s.CodCentral) %1 AND "
                         "s.IdCentral = c.id), id")
              .arg(deLaVersion));
    vincularFiltro();
    q.Open();
    std::vector<QVariant> centrales;
    while (q.Next())
        centrales.push_back(q.Value(0));
    q.Close();
    q.Clear();
    return centrales;
}

void CopiasCarga::insertarDeUnaVez(const FuenteBucles& f, bool rellenar)
{
    q.Add(QStringLiteral("INSERT INTO Bucles (%1) %2")
              .arg(kColumnasBucles.join(QStringLiteral(", ")), seleccionCalculada(f, rellenar)));
    ejecutar(Claves::Filtro);
}

// Rows go in the loops' key order, so the network's stretch of the key grows at its end; the rows of
// one loop keep their order among themselves, so the first of them is the same one.
QString CopiasCarga::seleccionEnOrden(const FuenteBucles& f, bool rellenar) const
{
    const QString distancia
        = rellenar ? ModulosEscenario::distanciaRellena(QStringLiteral("s")) : QStringLiteral("s.Distancia");
    const QString orden
        = QStringLiteral("s.CodCentral%1, s.IdElemento, s.TipoElemento, s.Calibre, COALESCE(s.Capacidad, 0), "
                         "COALESCE(s.ValorBucle, 0), COALESCE(s.Distancia, 0)")
              .arg(QString::fromLatin1(f.red.claveOrigen).replace(QStringLiteral(", "), QStringLiteral(", s.")));
    return QStringLiteral("%1 %2 ORDER BY %3")
        .arg(f.columnas(entero(QStringLiteral("Capacidad")), distancia), f.desde, orden);
}

// The rows of one exchange code of the source (:c bound; the rows without one when `centralNula`), in
// the order of the source's index, by district and element, for an insert that meets no loop twice.
QString CopiasCarga::seleccionDeCentral(const FuenteBucles& f, bool rellenar, bool centralNula) const
{
    const QString central
        = centralNula ? QStringLiteral(" AND s.IdCentral IS NULL") : QStringLiteral(" AND s.IdCentral = :c");
    if (!rellenar)
        return QStringLiteral("%1 %2%3").arg(
            f.columnas(entero(QStringLiteral("Capacidad")), QStringLiteral("s.Distancia")), f.desde, central);
    // The resistivity joined once by its key, not looked up twice a row.
    return QStringLiteral("%1 FROM (SELECT s.*, r.Resistividad AS ResistividadBucle FROM %2 s LEFT JOIN "
                          "Resistividades r ON r.calibre = s.Calibre %3%4) s")
        .arg(f.columnas(entero(QStringLiteral("Capacidad")),
                 ModulosEscenario::distanciaRellena(QStringLiteral("s"), QStringLiteral("s.ResistividadBucle"))),
            f.tabla, f.filtroFilas, central);
}

// All the rows in no order, for an insert that meets no loop twice. Each row's capacity and distance are
// worked out once (the fence keeps the planner from writing them out again in the pairs-metre), the
// resistivity joined by its key: a sub-select per row, twice, and a sort on four codes in the case-blind
// collation cost several times the insert itself.
QString CopiasCarga::seleccionCalculada(const FuenteBucles& f, bool rellenar) const
{
    const QString distancia = rellenar
        ? ModulosEscenario::distanciaRellena(QStringLiteral("s"), QStringLiteral("r.Resistividad"))
        : QStringLiteral("s.Distancia");
    const QString conResistividad
        = rellenar ? QStringLiteral(" LEFT JOIN Resistividades r ON r.calibre = s.Calibre") : QString();
    return QStringLiteral("%1 FROM (SELECT s.*, %2 AS CapacidadBucle, %3 AS DistanciaBucle FROM %4 s%5 %6%7) s")
        .arg(f.columnas(QStringLiteral("CapacidadBucle"), QStringLiteral("DistanciaBucle")),
            entero(QStringLiteral("s.Capacidad")), distancia, f.tabla, conResistividad, f.filtroFilas,
            m.m_con.dialecto().BarreraOptimizador());
}

// Two accepted rows that make one loop: only the first is copied, and the user is told.
void CopiasCarga::advertirRepetidas(const FuenteBucles& f)
{
    q.Add(QStringLiteral("SELECT CodCentral, IdElemento, COUNT(*) %1 GROUP BY CodCentral%2, IdElemento "
                         "HAVING COUNT(*) > 1 ORDER BY CodCentral, IdElemento")
              .arg(f.desde, QString::fromLatin1(f.red.claveOrigen)));
    vincularFiltro();
    q.Open();
    while (q.Next())
        m.advertir(QStringLiteral("%1 tiene %2 filas para un mismo Bucle (central %3, elemento %4): "
                                  "solo se copia la primera.")
                       .arg(QString::fromLatin1(f.red.tabla))
                       .arg(q.Value(2).toInt())
                       .arg(q.Value(0).toString(), q.Value(1).toString()));
    q.Close();
    q.Clear();
}

void CopiasCarga::parametros()
{
    // Named columns: the default row lands in the same columns whatever their order.
    const QString cols = columnasParametros();
    q.Add(QStringLiteral("INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario, %1)").arg(cols));
    q.Add(QStringLiteral("SELECT CAST(:v AS INTEGER), %1, %2 FROM ParametrosOrg").arg(kProyectoEscenario, cols));
    ejecutar(Claves::VersionYEscenario);
}

void CopiasCarga::algoritmos()
{
    q.Add(QStringLiteral("INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion, "
                         "Algoritmo)"));
    q.Add(QStringLiteral("SELECT CAST(:v AS INTEGER), %1, IdAlgoritmo, Descripcion, Algoritmo FROM AlgoritmosOrg "
                         "ORDER BY IdAlgoritmo")
              .arg(kProyectoEscenario));
    ejecutar(Claves::VersionYEscenario);
}

void CopiasCarga::costoInalam()
{
    q.Add(QStringLiteral("INSERT INTO CostoInalam (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, "
                         "CostoLineaInalambrica)"));
    q.Add(QStringLiteral("SELECT IdVersion, %1, IdOperador, IdLocalidad, redondear(AVG(CostoLineaInalambrica), 4) "
                         "FROM InH1 %2 GROUP BY IdVersion, IdOperador, IdLocalidad")
              .arg(kProyectoEscenario, kFiltro));
    ejecutar(Claves::FiltroYEscenario);
}

void CopiasCarga::tipifRed()
{
    const QString destino = QStringLiteral("INSERT INTO TipifRed (IdVersion, IdProyecto, IdEscenario, IdOperador, "
                                           "IdLocalidad, IdCentral, TipoRed, IdDistrito, PorcCan, RedMural)");
    q.Add(destino);
    q.Add(QStringLiteral("SELECT IdVersion, %1, IdOperador, IdLocalidad, CodCentral, 'D', '-', PorCanalizacion, %2 "
                         "FROM PEH4 %3 ORDER BY IdVersion, IdOperador, IdLocalidad, CodCentral")
              .arg(kProyectoEscenario, entero(QStringLiteral("RedMural")), kFiltro));
    ejecutar(Claves::FiltroYEscenario);
    // Districts join on the operator's own exchange code of both tables. PostgreSQL plans the join
    // with the row counts it last counted; just after an import they are none, and it matches every
    // exchange against every district of the locality.
    for (const QString& s : m.m_con.dialecto().Estadisticas({QStringLiteral("PEH4"), QStringLiteral("PEH5")}))
        Consulta::Ejecutar(m.m_con, s);
    q.Add(destino);
    q.Add(QStringLiteral("SELECT a.IdVersion, %1, a.IdOperador, a.IdLocalidad, a.CodCentral, 'S', b.IdDistrito, "
                         "b.PorCanalizacion, %2 FROM PEH4 a INNER JOIN PEH5 b ON a.IdOperador = b.IdOperador "
                         "AND a.IdLocalidad = b.IdLocalidad AND a.IdCentral = b.IdCentral "
                         "AND a.IdVersion = b.IdVersion")
              .arg(kProyectoEscenario, entero(QStringLiteral("a.RedMural"))));
    q.Add(QStringLiteral("WHERE a.IdVersion = :v AND a.IdOperador = :o AND a.IdLocalidad = :l "
                         "AND COALESCE(a.Loaded, 0) = 0 AND COALESCE(b.Loaded, 0) = 0 "
                         "ORDER BY a.IdVersion, a.IdOperador, a.IdLocalidad, a.CodCentral, b.IdDistrito"));
    ejecutar(Claves::FiltroYEscenario);
}

void CopiasCarga::tipifCer()
{
    for (const char* red : {"S", "D"}) {
        q.Add(QStringLiteral("INSERT INTO TipifCer (IdVersion, IdOperador, IdLocalidad, IdProyecto, IdEscenario, "
                             "IdCentral, TipoRed, NivelCeramico)"));
        q.Add(
            QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, %1, CodCentral, '%2', %3 FROM PEH4 %4 "
                           "ORDER BY IdVersion, IdOperador, IdLocalidad, CodCentral")
                .arg(kProyectoEscenario, QString::fromLatin1(red), entero(QStringLiteral("NivelCeraunico")), kFiltro));
        ejecutar(Claves::FiltroYEscenario);
    }
}

void CopiasCarga::centrales()
{
    q.Add(
        QStringLiteral("INSERT INTO Centrales (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, "
                       "Descripcion, IdProveedor, VersionCentral, ClaseCentral, TiempoLlamada, Latitud, Longitud, "
                       "CantLineasEnEquipo, CantLineasAlambrica, CantLineasInalambrica, CantAbonadosEnServicio, "
                       "CantAbonadosAlamRes, CantAbonadosAlamNoRes, CantAbonadosInalamRes, CantAbonadosInalamNoRes, "
                       "TrafPromAbonadoRes, TrafPromAbonadoNoRes, TrafPromTotalAbonado, TecnologiaInalam, Unidades)"));
    QStringList enteros;
    for (const char* c : {"LineasEnEquipo", "LineasAlambrica", "LineasInAlambrica", "AbonServicio",
             "AbonAlamResidencial", "AbonAlamNoResidencial", "AbonInalamResidencial", "AbonInalamNoResidencial"})
        enteros << entero(QString::fromLatin1(c));
    q.Add(QStringLiteral("SELECT IdVersion, %1, IdOperador, IdLocalidad, CodCentral, NombreCentral, IdProveedor, "
                         "VersionCentral, ClaseCentral, TiempoLlamada, CoordX, CoordY, %2, "
                         "TraficoAbonResidencial, TraficoAbonNoResidencial, TraficoTotalAbonado, "
                         "TecnologiaInAlambrica, 'GRAD' FROM CXH1 %3 ORDER BY IdOperador, IdLocalidad, CodCentral")
              .arg(kProyectoEscenario, enteros.join(QStringLiteral(", ")), kFiltro));
    ejecutar(Claves::FiltroYEscenario);
    m.contarFilas(QStringLiteral("Centrales"));
}

void CopiasCarga::relacCentrales()
{
    q.Add(QStringLiteral("INSERT INTO RelacCentrales (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, "
                         "IdCentral, idCentralSuperior)"));
    q.Add(QStringLiteral("SELECT IdVersion, %1, IdOperador, IdLocalidad, CodCentral, CodCentralSuperior FROM TXH1 "
                         "%2 ORDER BY IdOperador, IdLocalidad, CodCentral, CodCentralSuperior")
              .arg(kProyectoEscenario, kFiltro));
    ejecutar(Claves::FiltroYEscenario);
    m.contarFilas(QStringLiteral("RelacCentrales"));
}

void CopiasCarga::trafico()
{
    m.rutasTrafico();
    CopiarTraficoRepartido(m.m_con, m.m_esc.clave,
        {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdOperadorOrigen"),
            QStringLiteral("CodCentralOrigen"), QStringLiteral("IdOperadorDestino"),
            QStringLiteral("CodCentralDestino"), QStringLiteral("Servicio"), QStringLiteral("CantTrafico")},
        QStringLiteral("FROM TRH1 %1").arg(kFiltro), m.filtroVersion());
}

void CopiasCarga::enrutamiento()
{
    advertirRutasOmitidas();
    q.Add(QStringLiteral("INSERT INTO Enrutamiento (IdProyecto, IdEscenario, IdVersion, IdOperador, IdLocalidad, "
                         "idOperadorOrigen, IdCentralOrigen, IdOperadorDestino, IdCentralDestino, TipoRuta, "
                         "ClaseCentralOrigen, ClaseCentralDestino)"));
    q.Add(QStringLiteral("SELECT DISTINCT %1, IdVersion, IdOperador, IdLocalidad, IdOperadorOrigen, "
                         "CodCentralOrigen, IdOperadorDestino, CodCentralDestino, TipoRuta, ClaseCentralOrigen, "
                         "ClaseCentralDestino FROM TRH2 %2 AND CodCentralOrigen IS NOT NULL "
                         "AND CodCentralDestino IS NOT NULL ORDER BY IdVersion, IdOperador, IdLocalidad, "
                         "IdOperadorOrigen, CodCentralOrigen, IdOperadorDestino, CodCentralDestino, TipoRuta, "
                         "ClaseCentralOrigen, ClaseCentralDestino")
              .arg(kProyectoEscenario, kFiltro));
    ejecutar(Claves::FiltroYEscenario);
    m.contarFilas(QStringLiteral("Enrutamiento"));
}

// A route without the code of one of its exchanges cannot be copied: each one left out is named in
// one warning, with their count.
void CopiasCarga::advertirRutasOmitidas()
{
    q.Add(QStringLiteral("SELECT IdLocalidadOrigen, IdOperadorOrigen, IdCentralOrigen, IdLocalidadDestino, "
                         "IdOperadorDestino, IdCentralDestino, TipoRuta, CodCentralOrigen, CodCentralDestino "
                         "FROM TRH2 %1 AND (CodCentralOrigen IS NULL OR CodCentralDestino IS NULL) "
                         "ORDER BY IdLocalidadOrigen, IdOperadorOrigen, IdCentralOrigen, IdLocalidadDestino, "
                         "IdOperadorDestino, IdCentralDestino, TipoRuta")
              .arg(kFiltro));
    vincularFiltro();
    q.Open();
    QStringList omitidas;
    while (q.Next()) {
        const QString falta = q.Value(7).isNull()
            ? (q.Value(8).isNull() ? QStringLiteral("origen y destino") : QStringLiteral("origen"))
            : QStringLiteral("destino");
        omitidas << QStringLiteral("Ruta %1 de %2 a %3: sin código de central %4")
                        .arg(q.Value(6).toString(), extremoRuta(q, 0), extremoRuta(q, 3), falta);
    }
    q.Close();
    q.Clear();
    if (!omitidas.isEmpty())
        m.advertir(QStringLiteral("%1 ruta(s) de TRH2 no se cargaron en Enrutamiento (localidad/operador/central):")
                       .arg(omitidas.size())
            + QStringLiteral("\r\n") + omitidas.join(QStringLiteral("\r\n")));
}

void CopiasCarga::capex(const Capex& c)
{
    q.Add(QStringLiteral("INSERT INTO %1 (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, %2)")
              .arg(Identificador(QString::fromLatin1(c.destino)), QString::fromLatin1(c.columnas)));
    q.Add(QStringLiteral("SELECT IdVersion, %1, IdOperador, IdLocalidad, %2 FROM %3 %4 "
                         "ORDER BY IdOperador, IdLocalidad")
              .arg(kProyectoEscenario, QString::fromLatin1(c.valores ? c.valores : c.columnas),
                  Identificador(QString::fromLatin1(c.origen)), kFiltro));
    ejecutar(Claves::FiltroYEscenario);
}

void CopiasCarga::bandasInalam()
{
    q.Add(QStringLiteral("INSERT INTO BandasInalam (IdProyecto, IdEscenario, IdVersion, IdOperador, IdLocalidad, "
                         "FrecuenciaInferior, FrecuenciaSuperior, Consecutivo)"));
    q.Add(QStringLiteral("SELECT %1, IdVersion, IdOperador, IdLocalidad, FInferior, FSuperior, Consecutivo FROM InH2 "
                         "%2 ORDER BY IdVersion, IdOperador, IdLocalidad, Consecutivo")
              .arg(kProyectoEscenario, kFiltro));
    ejecutar(Claves::FiltroYEscenario);
}

void ModulosEscenario::copiar(const QString& subCarga)
{
    CopiasCarga copias(*this);
    for (const Red& red : kRedes)
        if (subCarga == QLatin1String(red.subCarga))
            return copias.bucles(red);
    for (const Capex& c : kCapex)
        if (subCarga == QLatin1String(c.subCarga))
            return copias.capex(c);
    using Copia = void (CopiasCarga::*)();
    static const std::pair<const char*, Copia> kCopias[] = {
        {"CargarParametros", &CopiasCarga::parametros},
        {"CargarAlgoritmos", &CopiasCarga::algoritmos},
        {"CargarCostoInalam", &CopiasCarga::costoInalam},
        {"CargarTipifRed", &CopiasCarga::tipifRed},
        {"CargarTipifCer", &CopiasCarga::tipifCer},
        {"CargarCentrales", &CopiasCarga::centrales},
        {"CargarRelacCentrales", &CopiasCarga::relacCentrales},
        {"CargarTrafico", &CopiasCarga::trafico},
        {"CargarEnrutamiento", &CopiasCarga::enrutamiento},
        {"CargarBandasInalam", &CopiasCarga::bandasInalam},
    };
    for (const auto& [nombre, copia] : kCopias)
        if (subCarga == QLatin1String(nombre))
            return (copias.*copia)();
    // The interconnection module has nothing to copy.
    if (subCarga != u"CargarIX")
        throw ErrorUsuario(QStringLiteral("Sub-cargue desconocido: %1").arg(subCarga));
}

} // namespace peln
