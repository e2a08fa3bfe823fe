#include "Esquema.h"

#include "../Conexion.h"
#include "../Consulta.h"
#include "../ConteoClaves.h"
#include "../Error.h"
#include "../Transaccion.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <map>

namespace peln {

namespace {

// Upgrade steps: the step of version N takes a database of version N-1 to version N. A database
// of version V runs every step after V, in order, then the additive synchronisation (new tables,
// columns, indexes and fixed rows) and the grants, in one transaction. Version 1 is the first
// schema and needs no step. Every version has its step, even one whose change the
// synchronisation or the grants make alone, so the list reads as the schema's history.
struct Paso {
    int version;
    std::function<void(Conexion&)> aplicar;
};

void nada(Conexion&) { }

QSet<QString> tablasExistentes(Conexion& con);

QSet<QString> columnasExistentes(Conexion& con, const QString& tabla);
QString definicionColumna(const Columna& c, const Conexion& con);

QStringList ddlIndices(const Tabla& t, const Dialecto& d);
void rehacerIndices(Conexion& con, const Tabla& t);

// PostgreSQL: the storage of the tables kept by key, for the pages written from now on.
void parametrosPorClave(Conexion& con)
{
    if (!con.dialecto().esPostgres())
        return;
    const QSet<QString> existentes = tablasExistentes(con);
    for (const Tabla& t : Esquema::Tablas())
        if (t.ordenadaPorClave && existentes.contains(t.nombre.toLower()))
            Consulta::Ejecutar(con,
                QStringLiteral("ALTER TABLE %1 SET (%2)").arg(Identificador(t.nombre), Dialecto::ParametrosPorClave()));
}

// SQLite: a table made again as declared, with the columns and rows it had.
void rehacerTabla(Conexion& con, const Tabla& t)
{
    const QString anterior = t.nombre + QStringLiteral("Anterior");
    Consulta::Ejecutar(
        con, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Identificador(t.nombre), Identificador(anterior)));
    const QSet<QString> habia = columnasExistentes(con, anterior);
    for (const QString& s : Esquema::Ddl(t, con))
        Consulta::Ejecutar(con, s);
    QStringList cols;
    for (const Columna& c : t.columnas)
        if (habia.contains(c.nombre.toLower()))
            cols << Identificador(c.nombre);
    const QString lista = cols.join(QStringLiteral(", "));
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
            .arg(Identificador(t.nombre), lista, Identificador(anterior)));
    Consulta::Ejecutar(con, QStringLiteral("DROP TABLE %1").arg(Identificador(anterior)));
}

// SQLite: the tables kept by key are made again in key order, with the same columns and rows.
// PostgreSQL keeps its rows in a heap whatever the table; its storage for these tables is the
// step of version 9.
void ordenarPorClave(Conexion& con)
{
    if (con.dialecto().esPostgres())
        return;
    const QSet<QString> existentes = tablasExistentes(con);
    for (const Tabla& t : Esquema::Tablas())
        if (t.ordenadaPorClave && existentes.contains(t.nombre.toLower()))
            rehacerTabla(con, t);
}

// The columns of a table's key (its name in lower case) in the order it keeps them, lower case; none
// without a key.
QStringList claveGuardada(Conexion& con, const QString& tabla)
{
    Consulta q(con);
    if (con.dialecto().esPostgres())
        q.Add(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
                             "a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(:t) AND i.indisprimary "
                             "ORDER BY array_position(CAST(i.indkey AS SMALLINT[]), a.attnum)"));
    else
        q.Add(QStringLiteral("SELECT name FROM pragma_table_info(:t) WHERE pk > 0 ORDER BY pk"));
    q.Bind(QStringLiteral("t"), tabla);
    q.Open();
    QStringList r;
    while (q.Next())
        r << q.Value(0).toString().toLower();
    q.Close();
    return r;
}

// A table whose key keeps its columns in another order than declared takes the declared order,
// its rows kept: SQLite makes the table again, PostgreSQL its key's index.
void ordenarClave(Conexion& con, const QString& nombre)
{
    const Tabla* t = Esquema::Buscar(nombre);
    const QString tabla = nombre.toLower();
    if (!t || !tablasExistentes(con).contains(tabla))
        return;
    QStringList declarada;
    for (const QString& c : t->clave)
        declarada << c.toLower();
    if (claveGuardada(con, tabla) == declarada)
        return;
    if (!con.dialecto().esPostgres()) {
        rehacerTabla(con, *t);
        return;
    }
    const QVariant restriccion = Consulta::Valor(con,
        QStringLiteral("SELECT conname FROM pg_constraint WHERE conrelid = to_regclass(:t) AND contype = 'p'"),
        {{QStringLiteral("t"), tabla}});
    const QString quitar = restriccion.isNull()
        ? QString()
        : QStringLiteral("DROP CONSTRAINT %1, ").arg(Identificador(restriccion.toString()));
    QStringList cols;
    for (const QString& c : t->clave)
        cols << Identificador(c);
    Consulta::Ejecutar(con,
        QStringLiteral("ALTER TABLE %1 %2ADD PRIMARY KEY (%3)")
            .arg(Identificador(t->nombre), quitar, cols.join(QStringLiteral(", "))));
}

// On PostgreSQL the codes and names leave the case-folding type for the case-blind
// collation: the same comparisons, and the model's own tables rewritten once, their keys with them.
void colacionSinMayusculas(Conexion& con)
{
    if (!con.dialecto().esPostgres())
        return;
    for (const QString& s : con.dialecto().Preparacion())
        Consulta::Ejecutar(con, s);
    std::map<QString, QStringList> porTabla;
    Consulta q(con);
    q.Add(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                         "JOIN pg_type t ON t.oid = a.atttypid WHERE c.relnamespace = (SELECT oid FROM pg_namespace "
                         "WHERE nspname = current_schema()) AND c.relkind = 'r' AND t.typname = 'citext' "
                         "AND a.attnum > 0 "
                         "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
    q.Open();
    while (q.Next()) {
        const Tabla* t = Esquema::Buscar(q.Value(0).toString());
        if (t && t->columna(q.Value(1).toString()))
            porTabla[t->nombre] << QStringLiteral("ALTER COLUMN %1 TYPE %2")
                                       .arg(Identificador(q.Value(1).toString()),
                                           con.dialecto().TipoColumna(Tipo::Texto, 0));
    }
    q.Close();
    for (const auto& [tabla, cambios] : porTabla)
        Consulta::Ejecutar(
            con, QStringLiteral("ALTER TABLE %1 %2").arg(Identificador(tabla), cambios.join(QStringLiteral(", "))));
}

// Columns that tell one interconnection route from another.
const char* const kRutaIX = "IdOperador, IdLocalidad, IdOperadorOrigen, IdCentralOrigen, IdOperadorDestino, "
                            "IdCentralDestino, Servicio";

// IXRutas gets its unique key. Two runs at once may have left a route twice:
// exact copies are kept once; an operator and locality whose routes still clash mixes two
// runs and is cleared (the next run writes it again).
void unicaRutaIX(Conexion& con)
{
    Consulta::Ejecutar(con, QStringLiteral("CREATE TEMPORARY TABLE IXRutasUnicas AS SELECT DISTINCT * FROM IXRutas"));
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM IXRutas"));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO IXRutas SELECT * FROM IXRutasUnicas"));
    Consulta::Ejecutar(con, QStringLiteral("DROP TABLE IXRutasUnicas"));

    std::vector<std::pair<QVariant, QVariant>> mezclados;
    Consulta q(con);
    q.Add(QStringLiteral("SELECT DISTINCT IdOperador, IdLocalidad FROM IXRutas GROUP BY %1 HAVING COUNT(*) > 1")
              .arg(QLatin1String(kRutaIX)));
    q.Open();
    while (q.Next())
        mezclados.emplace_back(q.Value(0), q.Value(1));
    q.Close();
    for (const auto& [operador, localidad] : mezclados)
        Consulta::Ejecutar(con, QStringLiteral("DELETE FROM IXRutas WHERE IdOperador = :o AND IdLocalidad = :l"),
            {{QStringLiteral("o"), operador}, {QStringLiteral("l"), localidad}});
}

// The fixed accounts got their classes: an account left without one gets it; one the user
// classed keeps its class.
void clasesDeCuentas(Conexion& con)
{
    if (!tablasExistentes(con).contains(QStringLiteral("cuentas")))
        return;
    for (const auto& [codigo, clase] :
        {std::pair{"MANT_CX", "O"}, std::pair{"MANT_GE", "O"}, std::pair{"NOM_ADM", "A"}, std::pair{"NOM_OPE", "O"}})
        Consulta::Ejecutar(con,
            QStringLiteral("UPDATE Cuentas SET idClase = :c WHERE Codigo = :k AND "
                           "(idClase IS NULL OR TRIM(idClase) = '')"),
            {{QStringLiteral("c"), QString::fromLatin1(clase)}, {QStringLiteral("k"), QString::fromLatin1(codigo)}});
}

// A table that takes a unique index on its key, and how one of its keys is named in a notice.
struct Unica {
    const char* tabla;
    QStringList clave;
    const char* que;
};

// The tables take the unique indexes they declare. Rows that share a key are merged once: the first in
// key order stays (every column ordered, empty ones first on every engine; codes compared case and
// surrounding blanks aside, an empty key column as empty). What was merged is written down in
// AvisosDistr with `aviso` (its %1 the list of keys) for the user to see. A former plain index
// numbered 1 makes room for the unique one.
void unirFilasRepetidas(Conexion& con, const std::vector<Unica>& unicas, const QString& aviso)
{
    const QSet<QString> existentes = tablasExistentes(con);
    QStringList unidas;
    for (const Unica& u : unicas) {
        const QString nombre = QString::fromLatin1(u.tabla);
        const Tabla* t = Esquema::Buscar(nombre);
        if (!t || !existentes.contains(nombre.toLower()))
            continue;
        const QSet<QString> habia = columnasExistentes(con, nombre);
        QStringList cols = u.clave;
        for (const Columna& c : t->columnas)
            if (habia.contains(c.nombre.toLower()) && !cols.contains(c.nombre, Qt::CaseInsensitive))
                cols << c.nombre;
        QStringList citadas;
        for (const QString& c : cols)
            citadas << Identificador(c);
        Consulta q(con);
        q.Add(QStringLiteral("SELECT %1 FROM %2").arg(citadas.join(QStringLiteral(", ")), Identificador(nombre))
            + OrdenNulosPrimero(cols));
        q.Open();
        std::vector<std::vector<QVariant>> quedan;
        ConteoClaves veces;
        while (q.Next()) {
            std::vector<QVariant> clave;
            for (int i = 0; i < u.clave.size(); ++i)
                clave.push_back(q.Value(i));
            if (veces.Contar(clave) > 1)
                continue;
            std::vector<QVariant> fila;
            for (int i = 0; i < cols.size(); ++i)
                fila.push_back(q.Value(i));
            quedan.push_back(std::move(fila));
        }
        q.Close();
        QStringList repetidas;
        for (const auto& [texto, filas] : veces.Repetidas())
            repetidas << QStringLiteral("- %1, %2 %3: %4 filas, queda una")
                             .arg(nombre, QString::fromUtf8(u.que), texto)
                             .arg(filas);
        if (!repetidas.isEmpty()) {
            Consulta::Ejecutar(con, QStringLiteral("DELETE FROM %1").arg(Identificador(nombre)));
            Consulta::InsertarFilas(con, nombre, cols, quedan);
            unidas << repetidas;
        }
        rehacerIndices(con, *t);
    }
    if (unidas.isEmpty())
        return;
    const QString avisos = QStringLiteral("AvisosDistr");
    if (!existentes.contains(avisos.toLower()))
        for (const QString& s : Esquema::Ddl(*Esquema::Buscar(avisos), con))
            Consulta::Ejecutar(con, s);
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO AvisosDistr (Texto) VALUES (:t)"),
        {{QStringLiteral("t"), aviso.arg(unidas.join(QStringLiteral("\n")))}});
}

// The distribution's input and hierarchy rows take their unique keys (line or account).
// Two distribution windows opened at once could add the same missing rows twice, and every copy was
// distributed again; the merge is shown by the next distribution window.
void filasDistribucionUnicas(Conexion& con)
{
    unirFilasRepetidas(con,
        {
            {"InfoCADistr", {"idComponente", "idSubcomponente", "idLineaInsumo"}, "línea"},
            {"InfoOPEXDistr", {"ClaseCosto", "Codigo"}, "cuenta (clase / código)"},
            {"JerarquiaCostosInvDistr", {"idComponente", "idSubcomponente", "idLineaInsumo"}, "línea"},
            {"JerarquiaCostosAOMDistr", {"ClaseCosto", "Codigo"}, "cuenta (clase / código)"},
        },
        QStringLiteral("Al actualizar la base de datos se encontraron filas repetidas en las tablas de la "
                       "distribución de costos. Cada copia se distribuía otra vez y su costo se sumaba dos "
                       "veces; ahora cada línea y cada cuenta tiene una sola fila:\n%1\nLos resultados "
                       "guardados son de antes de este arreglo: revise la jerarquía y calcule de nuevo la "
                       "distribución."));
}

// The SDH equipment takes its unique key (supplier, capacity, maximum capacity): two rows of one key
// could not be told apart by the window that edits them, nor by the SDH costing, which takes one.
void equiposSdhUnicos(Conexion& con)
{
    unirFilasRepetidas(con,
        {{"EspecSDH", {"idProveedor", "Capacidad", "CapacidadMax"},
            "equipo (proveedor / capacidad / capacidad máxima)"}},
        QStringLiteral("Al actualizar la base de datos se encontraron filas repetidas en la tabla de "
                       "Especificaciones SDH (EspecSDH): filas del mismo proveedor, capacidad y capacidad "
                       "máxima no se podían modificar ni borrar. Quedó la primera de cada una:\n%1\nRevise "
                       "las Especificaciones SDH y calcule de nuevo los escenarios que las usan."));
}

void preferenciasPorRol(Conexion& con)
{
    if (!tablasExistentes(con).contains(QStringLiteral("preferencias")))
        return;
    const Tabla* t = Esquema::Buscar(QStringLiteral("Preferencias"));
    if (!columnasExistentes(con, QStringLiteral("Preferencias")).contains(QStringLiteral("rolbase")))
        Consulta::Ejecutar(con,
            QStringLiteral("ALTER TABLE Preferencias ADD COLUMN %1")
                .arg(definicionColumna(*t->columna("RolBase"), con)));
    // The trigger would give the rows to the schema's owner; the rights made after the upgrade make it again.
    if (con.dialecto().esPostgres())
        Consulta::Ejecutar(con, QStringLiteral("DROP TRIGGER IF EXISTS preferencias_rol ON preferencias"));
    Consulta::Ejecutar(con, QStringLiteral("UPDATE Preferencias SET RolBase = '' WHERE RolBase IS NULL"));
    if (con.dialecto().esPostgres())
        Consulta::Ejecutar(con,
            QStringLiteral(
                "ALTER TABLE Preferencias ALTER COLUMN RolBase SET DEFAULT '', ALTER COLUMN RolBase SET NOT NULL"));
    ordenarClave(con, QStringLiteral("Preferencias"));
}

void indicesPorBytes(Conexion& con)
{
    for (const char* nombre : {"InfoINSUMOS", "InfoOTROSOPEX"})
        rehacerIndices(con, *Esquema::Buscar(QString::fromLatin1(nombre)));
}

const std::vector<Paso>& Pasos()
{
    static const std::vector<Paso> pasos = {
        // The fixed accounts take their classes; the missing fixed subcomponents come with the fixed rows.
        {2, clasesDeCuentas},
        // IXRutas takes its unique key; routes that two runs left twice are kept once.
        {3, unicaRutaIX},
        // SQLite: the tables kept by key are made again in key order.
        {4, ordenarPorClave},
        // PostgreSQL: codes and names move to the case-blind collation.
        {5, colacionSinMayusculas},
        // None: no database was left at version 6, the build after version 5 went straight to 7.
        {6, nada},
        // PostgreSQL: the ordinary role no longer writes the schema's version or the security tables,
        // nor sets sequences back. The grants are made again after every upgrade, so the step itself
        // has nothing to do.
        {7, nada},
        // The distribution's rows of the fixed accounts: made by the synchronisation of the fixed rows.
        {8, nada},
        // PostgreSQL: the tables kept by key fill their pages; their copies write them whole, so the
        // room kept for rewriting rows in place only made every read and write of them longer.
        {9, parametrosPorClave},
        // The loops' key takes the network before the exchange.
        {10, [](Conexion& con) { ordenarClave(con, QStringLiteral("Bucles")); }},
        // The distribution's input and hierarchy rows are unique; duplicates are merged
        // and reported. The distribution's totals (CuadreDistr) and notices (AvisosDistr) are new tables.
        {11, filasDistribucionUnicas},
        // PostgreSQL: the program's own catalogues are written only by the schema's owner, and a user's
        // preferences only by the role that wrote them. The rights are given again after every upgrade
        // and the preferences' role column comes with the synchronisation.
        {12, nada},
        // The SDH equipment takes a unique key (supplier, capacity, maximum capacity); duplicates are
        // merged and reported.
        {13, equiposSdhUnicos},
        // Each type's distribution says whose it is: scenario, traffic mode, user and moment, in columns
        // of CuadreDistr that the synchronisation adds. What was stored before names nobody.
        {14, nada},
        // The mode-1 base of the interconnection operation and maintenance share (BaseAOMIX) and the
        // traffic mode of a scenario's last run (Escenarios.ModoTraficoCalculado) come with the
        // synchronisation. Scenarios computed before it have no recorded mode: their reports say so
        // until they are computed again, rather than name the parameters' mode, which may have changed.
        {15, nada},
        // The locks that outlive a transaction (BloqueosSesion): a new table, made by the synchronisation.
        {16, nada},
        // A user's preferences are kept per database role: the key takes the role, and a row of an
        // earlier build, which names none, waits for the first of its user's roles.
        {17, preferenciasPorRol},
        // The cost lines' indexes order their codes by bytes: made again in that order.
        {18, indicesPorBytes},
        // A lock row names the lock file its byte is locked in (BloqueosSesion.Archivo): a column added
        // by the synchronisation. Rows of before name none and are looked at as before.
        {19, nada},
    };
    return pasos;
}

// The schema's version: the last step's.
int versionActual()
{
    return Pasos().back().version;
}

QSet<QString> tablasExistentes(Conexion& con)
{
    QSet<QString> r;
    Consulta q(con);
    q.Add(con.dialecto().ConsultaTablas());
    q.Open();
    while (q.Next())
        r.insert(q.Value(0).toString().toLower());
    return r;
}

QSet<QString> columnasExistentes(Conexion& con, const QString& tabla)
{
    QSet<QString> r;
    Consulta q(con);
    q.Add(con.dialecto().ConsultaColumnas(tabla));
    q.Open();
    while (q.Next())
        r.insert(q.Value(0).toString().toLower());
    return r;
}

QString definicionColumna(const Columna& c, const Conexion& con)
{
    QString s = Identificador(c.nombre) + QLatin1Char(' ') + con.dialecto().TipoColumna(c.tipo, c.tam);
    if (c.requerido && c.tipo != Tipo::Autonumerico)
        s += QStringLiteral(" NOT NULL");
    if (!c.porDefecto.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.porDefecto;
    return s;
}

QStringList ddlIndices(const Tabla& t, const Dialecto& d)
{
    QStringList r;
    int n = 0;
    for (const Indice& ix : t.indices) {
        QStringList cols;
        for (const QString& c : ix.columnas) {
            const Columna* col = t.columna(c);
            const bool bytes = ix.porBytes && col != nullptr && col->tipo == Tipo::Texto;
            cols << (bytes ? d.ColumnaPorBytes(Identificador(c)) : Identificador(c));
        }
        r << QStringLiteral("CREATE %1INDEX IF NOT EXISTS ix_%2_%3 ON %2 (%4)")
                 .arg(ix.unico ? QStringLiteral("UNIQUE ") : QString(), Identificador(t.nombre).toLower())
                 .arg(++n)
                 .arg(cols.join(QStringLiteral(", ")));
    }
    return r;
}

// The table's indexes made again as its definition has them, where an earlier one kept their names.
void rehacerIndices(Conexion& con, const Tabla& t)
{
    for (std::size_t n = 1; n <= t.indices.size(); ++n)
        Consulta::Ejecutar(
            con, QStringLiteral("DROP INDEX IF EXISTS ix_%1_%2").arg(Identificador(t.nombre).toLower()).arg(n));
    for (const QString& s : ddlIndices(t, con.dialecto()))
        Consulta::Ejecutar(con, s);
}

void insertarFilasFijas(Conexion& con)
{
    for (const FilaFija& f : FilasFijas()) {
        const Tabla* t = Esquema::Buscar(f.tabla);
        if (!t)
            throw ErrorUsuario(QStringLiteral("Tabla de catálogo desconocida: %1").arg(f.tabla));
        QStringList cols, marcas;
        for (int i = 0; i < f.columnas.size(); ++i) {
            cols << Identificador(f.columnas[i]);
            marcas << QStringLiteral(":v%1").arg(i);
        }
        // A row is present when a row of the same key is (the first column for a keyless table).
        QList<int> enClave;
        for (int i = 0; i < f.columnas.size(); ++i)
            if (t->clave.contains(f.columnas[i], Qt::CaseInsensitive))
                enClave << i;
        if (enClave.isEmpty())
            enClave << 0;
        QStringList clave;
        for (int i : enClave)
            clave << QStringLiteral("%1 = :v%2").arg(cols[i]).arg(i);
        Consulta existe(con);
        existe.Add(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                       .arg(Identificador(t->nombre), clave.join(QStringLiteral(" AND "))));
        Consulta ins(con);
        ins.Add(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(Identificador(t->nombre), cols.join(u','), marcas.join(u',')));
        ins.Prepare();
        for (const auto& fila : f.filas) {
            for (int i : enClave)
                existe.Bind(QStringLiteral("v%1").arg(i), fila.at(std::size_t(i)));
            if (existe.Escalar().toInt() > 0)
                continue;
            for (int i = 0; i < int(fila.size()); ++i)
                ins.Bind(QStringLiteral("v%1").arg(i), fila[i]);
            ins.Exec();
        }
    }
}

void escribirVersion(Conexion& con, int v)
{
    Consulta::Ejecutar(con, QStringLiteral("DELETE FROM VersionEsquema"));
    Consulta::Ejecutar(
        con, QStringLiteral("INSERT INTO VersionEsquema (Version) VALUES (:v)"), {{QStringLiteral("v"), v}});
}

// Creates what is declared and missing: tables, columns, indexes, fixed rows.
void sincronizar(Conexion& con)
{
    for (const QString& s : con.dialecto().Preparacion())
        Consulta::Ejecutar(con, s);
    const QSet<QString> existentes = tablasExistentes(con);
    for (const Tabla& t : Esquema::Tablas()) {
        if (!existentes.contains(t.nombre.toLower())) {
            for (const QString& s : Esquema::Ddl(t, con))
                Consulta::Ejecutar(con, s);
            continue;
        }
        const QSet<QString> cols = columnasExistentes(con, t.nombre);
        for (const Columna& c : t.columnas) {
            if (cols.contains(c.nombre.toLower()))
                continue;
            Columna nueva = c;
            if (nueva.porDefecto.isEmpty())
                nueva.requerido = false; // existing rows have no value for it
            Consulta::Ejecutar(con,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(Identificador(t.nombre), definicionColumna(nueva, con)));
        }
        for (const QString& s : ddlIndices(t, con.dialecto()))
            Consulta::Ejecutar(con, s);
    }
    insertarFilasFijas(con);
}

} // namespace

const Columna* Tabla::columna(const QString& n) const
{
    for (const Columna& c : columnas)
        if (c.nombre.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int Esquema::Version()
{
    return versionActual();
}

const std::vector<Tabla>& Esquema::Tablas()
{
    static const std::vector<Tabla> todas = [] {
        std::vector<Tabla> r;
        for (auto f : {TablasSistema, TablasCatalogo, TablasProyectos, TablasImportadas, TablasCopiaEscenario,
                 TablasResultado, TablasDistribucion}) {
            auto v = f();
            r.insert(r.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
        }
        return r;
    }();
    return todas;
}

const Tabla* Esquema::Buscar(const QString& nombre)
{
    for (const Tabla& t : Tablas())
        if (t.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QStringList Esquema::TablasDeEscenario()
{
    QStringList r;
    for (const Tabla& t : Tablas())
        if (t.tieneColumna(QStringLiteral("IdProyecto")) && t.tieneColumna(QStringLiteral("IdEscenario"))
            && t.clase != Clase::Distribucion)
            r << t.nombre;
    return r;
}

QStringList Esquema::Ddl(const Tabla& t, const Conexion& con)
{
    QStringList defs;
    for (const Columna& c : t.columnas)
        defs << definicionColumna(c, con);
    const bool auto_ = std::any_of(
        t.columnas.begin(), t.columnas.end(), [](const Columna& c) { return c.tipo == Tipo::Autonumerico; });
    if (!t.clave.isEmpty() && !auto_) {
        QStringList k;
        for (const QString& c : t.clave)
            k << Identificador(c);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QStringLiteral(", ")));
    }
    QStringList r;
    const bool porClave = t.ordenadaPorClave && !t.clave.isEmpty() && !auto_;
    r << QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
             .arg(Identificador(t.nombre), defs.join(QStringLiteral(",\n  ")), con.dialecto().Almacenamiento(porClave));
    r << ddlIndices(t, con.dialecto());
    return r;
}

// The program's own catalogues: rows it names itself (FilasFijas), written as the schema is made or
// upgraded and by no window or step.
bool catalogoDelPrograma(const QString& tabla)
{
    static const QSet<QString> kFijos = {QStringLiteral("modulos"), QStringLiteral("valoresbooleanos"),
        QStringLiteral("tipoorigen"), QStringLiteral("modostrafico")};
    return kFijos.contains(tabla.toLower());
}

// PostgreSQL: each user's preferences row is its database role's own, written by no other role (a row
// of an earlier build, with none, is the user's: only the role of the user's name takes it, any other
// role of the user starts a row of its own); every role reads them all. The schema's owner is not bound
// by the policies. Role names are told apart by case; a user's name is not.
const char* const kPreferenciasPorRol
    = "  CREATE OR REPLACE FUNCTION peln_preferencias_rol() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN"
      "    NEW.rolbase := COALESCE(NULLIF(NEW.rolbase, ''), current_user); RETURN NEW; END $f$;"
      "  DROP TRIGGER IF EXISTS preferencias_rol ON preferencias;"
      "  CREATE TRIGGER preferencias_rol BEFORE INSERT OR UPDATE ON preferencias FOR EACH ROW"
      "    EXECUTE FUNCTION peln_preferencias_rol();"
      "  ALTER TABLE preferencias ENABLE ROW LEVEL SECURITY;"
      "  DROP POLICY IF EXISTS preferencias_leer ON preferencias;"
      "  CREATE POLICY preferencias_leer ON preferencias FOR SELECT USING (true);"
      "  DROP POLICY IF EXISTS preferencias_agregar ON preferencias;"
      "  CREATE POLICY preferencias_agregar ON preferencias FOR INSERT WITH CHECK (rolbase COLLATE \"C\" = "
      "current_user);"
      "  DROP POLICY IF EXISTS preferencias_cambiar ON preferencias;"
      "  CREATE POLICY preferencias_cambiar ON preferencias FOR UPDATE"
      "    USING (rolbase COLLATE \"C\" = current_user"
      "      OR (rolbase = '' AND lower(idusuario) COLLATE \"C\" = lower(CAST(current_user AS TEXT))))"
      "    WITH CHECK (rolbase COLLATE \"C\" = current_user);"
      "  DROP POLICY IF EXISTS preferencias_borrar ON preferencias;"
      "  CREATE POLICY preferencias_borrar ON preferencias FOR DELETE USING (rolbase COLLATE \"C\" = current_user);";

// PostgreSQL: the ordinary role may read and write the model's tables. The schema's own
// tables (its version) and the program's own catalogues are written only by the schema's owner,
// who upgrades it; the security tables (the template, the users' operators) only by the
// administrator role; a user's preferences only by the role that wrote them. Sequences may be
// drawn from but not set back. A user without the right to create roles leaves this to an
// administrator (README).
void permisos(Conexion& con)
{
    if (!con.dialecto().esPostgres())
        return;
    const QSet<QString> existentes = tablasExistentes(con);
    QString reservadas;
    if (existentes.contains(QStringLiteral("preferencias")))
        reservadas += QLatin1String(kPreferenciasPorRol);
    for (const Tabla& t : Esquema::Tablas()) {
        if (t.clase != Clase::Sistema && t.clase != Clase::Seguridad && !catalogoDelPrograma(t.nombre))
            continue;
        const QString nombre = Identificador(t.nombre).toLower();
        if (!existentes.contains(nombre))
            continue;
        reservadas
            += QStringLiteral("  EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON %I.%I "
                              "FROM peln_usuario, peln_administrador, PUBLIC', current_schema(), '%1');")
                   .arg(nombre);
        if (t.clase == Clase::Seguridad)
            reservadas += QStringLiteral("  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I.%I "
                                         "TO peln_administrador', current_schema(), '%1');")
                              .arg(nombre);
    }
    Consulta::Ejecutar(con,
        QStringLiteral(
            "DO $p$ BEGIN"
            "  BEGIN"
            "    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'peln_usuario') THEN"
            "      CREATE ROLE peln_usuario NOLOGIN; END IF;"
            "    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'peln_administrador') THEN"
            "      CREATE ROLE peln_administrador NOLOGIN IN ROLE peln_usuario; END IF;"
            "  EXCEPTION WHEN unique_violation OR duplicate_object THEN NULL;"
            "  END;"
            "  EXECUTE format('GRANT USAGE ON SCHEMA %I TO peln_usuario', current_schema());"
            "  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO peln_usuario',"
            "    current_schema());"
            "  EXECUTE format('REVOKE UPDATE ON ALL SEQUENCES IN SCHEMA %I FROM peln_usuario, PUBLIC',"
            "    current_schema());"
            "  EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO peln_usuario',"
            "    current_schema());"
            "%1"
            "EXCEPTION WHEN insufficient_privilege THEN"
            "  RAISE WARNING 'Sin permiso para crear los roles del modelo: vea el README.';"
            "END $p$")
            .arg(reservadas));
}

void Esquema::Crear(Conexion& con)
{
    Transaccion tx(con);
    sincronizar(con);
    permisos(con);
    escribirVersion(con, versionActual());
    tx.Commit();
    // The bulk writer looks the changed tables up again.
    con.OlvidarTablas();
}

int Esquema::VersionEnBase(Conexion& con)
{
    if (!tablasExistentes(con).contains(QStringLiteral("versionesquema")))
        return 0;
    return Consulta::Valor(con, QStringLiteral("SELECT MAX(Version) FROM VersionEsquema")).toInt();
}

void Esquema::Migrar(Conexion& con)
{
    const int desde = VersionEnBase(con);
    Transaccion tx(con);
    for (const Paso& p : Pasos())
        if (p.version > desde)
            p.aplicar(con);
    sincronizar(con);
    permisos(con);
    escribirVersion(con, versionActual());
    tx.Commit();
    // The bulk writer looks the changed tables up again.
    con.OlvidarTablas();
}

void Esquema::Preparar(Conexion& con)
{
    const QSet<QString> existentes = tablasExistentes(con);
    if (existentes.isEmpty()) {
        Crear(con);
        return;
    }
    if (!existentes.contains(QStringLiteral("versionesquema")))
        throw ErrorUsuario(
            QStringLiteral("La base de datos \"%1\" no es una base de datos del modelo: pertenece a otro programa.")
                .arg(con.Cadena()));
    const int v = VersionEnBase(con);
    if (v > versionActual())
        throw ErrorUsuario(QStringLiteral("La base de datos fue creada por una versión más reciente del programa "
                                          "(esquema %1; este programa conoce hasta el %2). Actualice el programa.")
                               .arg(v)
                               .arg(versionActual()));
    if (v < versionActual())
        Migrar(con);
}

std::vector<Tabla> TablasSistema()
{
    return {
        {"VersionEsquema", Clase::Sistema, {{"Version", Tipo::Entero, 0, true}}, {}, {}},
        // One row per holder of a lock that outlives a transaction (an import, "Cargar Todos"): what is
        // locked, the holder's number (SQLite: the byte its process keeps locked beside the database;
        // PostgreSQL: its session), and who, what, where and since when, for the others' messages;
        // on SQLite also the lock file (device and inode) that byte is in. Every user writes it.
        {"BloqueosSesion", Clase::Ajustes,
            {{"Nombre", Tipo::Texto, 120, true}, {"Ranura", Tipo::Entero, 0, true}, {"Compartido", Tipo::EnteroCorto},
                {"Usuario", Tipo::Texto, 50}, {"Operacion", Tipo::Texto, 120}, {"Equipo", Tipo::Texto, 100},
                {"Proceso", Tipo::Entero}, {"Desde", Tipo::FechaHora}, {"Archivo", Tipo::Texto, 60}},
            {"Nombre", "Ranura"}, {}},
    };
}

} // namespace peln
