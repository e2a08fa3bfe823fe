#include "EscrituraMasiva.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace peln {

namespace {

QString listaColumnas(const QStringList& columnas)
{
    QStringList cols;
    for (const QString& c : columnas)
        cols << Identificador(c);
    return cols.join(QStringLiteral(", "));
}

// "(?, ?, ...)" for one row.
QString marcasFila(qsizetype columnas)
{
    QString grupo = QStringLiteral("(?");
    for (qsizetype c = 1; c < columnas; ++c)
        grupo += QStringLiteral(", ?");
    return grupo + u')';
}

// ---- SQLite: the engine's own statement, prepared once

// Room for the texts bound to one run of a statement, at addresses that stay put until Vaciar().
class TextosVinculados {
public:
    char* Reservar(std::size_t n)
    {
        if (n > kBloque) {
            m_grandes.emplace_back(new char[n]);
            return m_grandes.back().get();
        }
        if (m_bloques.empty()) {
            m_bloques.emplace_back(new char[kBloque]);
        } else if (m_usado + n > kBloque) {
            if (++m_actual == m_bloques.size())
                m_bloques.emplace_back(new char[kBloque]);
            m_usado = 0;
        }
        char* p = m_bloques[m_actual].get() + m_usado;
        m_usado += n;
        return p;
    }
    void Vaciar()
    {
        m_actual = 0;
        m_usado = 0;
        m_grandes.clear();
    }

private:
    static constexpr std::size_t kBloque = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> m_bloques;
    std::vector<std::unique_ptr<char[]>> m_grandes;
    std::size_t m_actual = 0;
    std::size_t m_usado = 0;
};

class SentenciaSqlite {
public:
    // Taken from the statements the connection keeps, or prepared; given back when done.
    SentenciaSqlite(Conexion& con, const QString& sql)
        : m_con(con)
        , m_db(con.Sqlite())
        , m_sql(sql)
        , m_generacion(con.generacion())
        , m_st(con.PrepararSqlite(sql))
    {
        if (m_st == nullptr)
            fallar();
    }
    ~SentenciaSqlite() { m_con.DevolverSqlite(m_sql, m_generacion, m_st); }
    SentenciaSqlite(const SentenciaSqlite&) = delete;
    SentenciaSqlite& operator=(const SentenciaSqlite&) = delete;

    void Vincular(int i, const QVariant& v)
    {
        // Texts are copied once, into room kept until the statement runs, and bound where they lie:
        // the engine then neither copies nor frees each one.
        if (v.typeId() == QMetaType::QString) {
            const QString& t = *static_cast<const QString*>(v.constData());
            if (!v.isNull() && !t.isNull()) {
                char* bytes = m_textos.Reservar(static_cast<std::size_t>(t.size()));
                int n = static_cast<int>(t.size());
                if (!directo::CopiarAscii(t, bytes)) {
                    const QByteArray utf8 = t.toUtf8();
                    n = static_cast<int>(utf8.size());
                    bytes = m_textos.Reservar(static_cast<std::size_t>(n));
                    std::memcpy(bytes, utf8.constData(), static_cast<std::size_t>(n));
                }
                if (sqlite3_bind_text(m_st, i, bytes, n, SQLITE_STATIC) != SQLITE_OK)
                    fallar();
                return;
            }
        }
        if (directo::VincularSqlite(m_st, i, v) != SQLITE_OK)
            fallar();
    }
    // Binds a value that stays for every run: the engine keeps its own copy, since the room of the
    // texts bound by Vincular() is emptied after each run.
    void VincularFijo(int i, const QVariant& v)
    {
        if (directo::VincularSqlite(m_st, i, v) != SQLITE_OK)
            fallar();
    }
    // The position of :nombre, 0 when the text does not use it.
    int Indice(const QString& nombre) const
    {
        const QByteArray n = (nombre.startsWith(u':') ? nombre : QStringLiteral(":") + nombre).toUtf8();
        return sqlite3_bind_parameter_index(m_st, n.constData());
    }
    // Runs the statement once; the rows it changed.
    int Ejecutar()
    {
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fallar();
        sqlite3_reset(m_st);
        // Every value is bound again before the next run.
        m_textos.Vaciar();
        return sqlite3_changes(m_db);
    }

private:
    [[noreturn]] void fallar() { LanzarFallo(FalloSqlite(m_db)); }

    Conexion& m_con;
    sqlite3* m_db;
    QString m_sql;
    quint64 m_generacion;
    TextosVinculados m_textos; // outlives the bindings: the destructor gives the statement back first
    sqlite3_stmt* m_st = nullptr;
};

// "INSERT ... VALUES (?, ...), (?, ...)" for `filas` rows.
QString insercion(const QString& tabla, const QStringList& columnas, qsizetype filas)
{
    QStringList grupos;
    for (qsizetype f = 0; f < filas; ++f)
        grupos << marcasFila(columnas.size());
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(Identificador(tabla), listaColumnas(columnas), grupos.join(QStringLiteral(", ")));
}

// Several rows a statement, up to twenty or about 400 values: each run of a statement costs
// what a few rows do (and a table with AUTOINCREMENT writes its counter once a statement).
// The rows left over go one a statement.
void insertarSqlite(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
    const std::size_t porLote
        = static_cast<std::size_t>(std::max<qsizetype>(1, std::min<qsizetype>(20, 400 / columnas.size())));
    const std::size_t llenos = filas.size() / porLote * porLote;
    const auto escribir = [&](SentenciaSqlite& st, std::size_t desde, std::size_t cuantas) {
        int p = 1;
        for (std::size_t f = desde; f < desde + cuantas; ++f)
            for (const QVariant& v : filas[f])
                st.Vincular(p++, v);
        st.Ejecutar();
    };
    if (llenos > 0) {
        SentenciaSqlite st(con, insercion(tabla, columnas, static_cast<qsizetype>(porLote)));
        for (std::size_t f = 0; f < llenos; f += porLote)
            escribir(st, f, porLote);
    }
    if (llenos < filas.size()) {
        SentenciaSqlite st(con, insercion(tabla, columnas, 1));
        for (std::size_t f = llenos; f < filas.size(); ++f)
            escribir(st, f, 1);
    }
}

// ---- Through Qt: several rows per bound statement (PostgreSQL when COPY cannot be used)

void insertarPorLotes(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
    // About 200 values a statement.
    const int ncol = static_cast<int>(columnas.size());
    const int porLote = std::max(1, std::min(20, 200 / ncol));
    const auto texto = [&](int cuantas) { return insercion(tabla, columnas, cuantas); };
    const auto ejecutar = [&](Consulta& q, std::size_t desde, int cuantas) {
        int p = 0;
        for (int f = 0; f < cuantas; ++f)
            for (const QVariant& v : filas[desde + static_cast<std::size_t>(f)])
                q.BindPos(p++, v);
        q.Exec();
    };
    const std::size_t llenos = filas.size() / static_cast<std::size_t>(porLote);
    if (llenos > 0) {
        Consulta q(con);
        q.Add(texto(porLote));
        q.Prepare();
        for (std::size_t l = 0; l < llenos; ++l)
            ejecutar(q, l * static_cast<std::size_t>(porLote), porLote);
    }
    const int resto = static_cast<int>(filas.size() % static_cast<std::size_t>(porLote));
    if (resto > 0) {
        Consulta q(con);
        q.Add(texto(resto));
        q.Prepare();
        ejecutar(q, llenos * static_cast<std::size_t>(porLote), resto);
    }
}

// ---- PostgreSQL: COPY

enum class TipoPg { Entero, Real, Numerico, Texto, Logico, Otro };

[[noreturn]] void fallarPg(PGconn* pg, PGresult* r = nullptr)
{
    const FalloMotor f = FalloPostgres(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr,
        QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg)));
    if (r)
        PQclear(r);
    LanzarFallo(f);
}

// Runs a statement without values straight on the connection (no prepared statement to make and free).
void ejecutarPg(PGconn* pg, const QString& sql)
{
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fallarPg(pg, r);
    PQclear(r);
}

// The type of each column of a table (temporary ones included), by the names given. Those of the
// database's own tables are looked up once per connection; a temporary table is made anew each time.
std::vector<TipoPg> tiposPg(Conexion& con, PGconn* pg, const QString& tabla, const QStringList& columnas)
{
    const QString nombre = Identificador(tabla);
    QHash<QString, int> porColumna = con.TiposColumnas().value(nombre);
    if (porColumna.isEmpty()) {
        const QString sql = QStringLiteral(
            "SELECT a.attname, t.typname, c.relpersistence FROM pg_attribute a JOIN pg_type t ON t.oid = "
            "a.atttypid JOIN pg_class c ON c.oid = a.attrelid WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 "
            "AND NOT a.attisdropped");
        const QByteArray n = nombre.toUtf8();
        const char* valores[1] = {n.constData()};
        PGresult* r = PQexecParams(pg, sql.toUtf8().constData(), 1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fallarPg(pg, r);
        bool propia = PQntuples(r) > 0;
        for (int i = 0; i < PQntuples(r); ++i) {
            const QByteArray t(PQgetvalue(r, i, 1));
            TipoPg tipo = TipoPg::Otro;
            if (t == "int2" || t == "int4" || t == "int8")
                tipo = TipoPg::Entero;
            else if (t == "float4" || t == "float8")
                tipo = TipoPg::Real;
            else if (t == "numeric")
                tipo = TipoPg::Numerico;
            else if (t == "text" || t == "citext" || t == "varchar" || t == "bpchar")
                tipo = TipoPg::Texto;
            else if (t == "bool")
                tipo = TipoPg::Logico;
            porColumna.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), static_cast<int>(tipo));
            propia = propia && qstrcmp(PQgetvalue(r, i, 2), "p") == 0;
        }
        PQclear(r);
        if (propia)
            con.TiposColumnas().insert(nombre, porColumna);
    }
    std::vector<TipoPg> tipos;
    for (const QString& c : columnas)
        tipos.push_back(static_cast<TipoPg>(porColumna.value(c.toLower(), static_cast<int>(TipoPg::Otro))));
    return tipos;
}

// Appends the text with COPY's escapes. ASCII (codes, names) is copied straight from the string,
// anything else goes through UTF-8 first.
void textoCopia(QByteArray& out, const QString& s)
{
    const auto escapar = [&out](const auto* datos, qsizetype n) {
        const qsizetype antes = out.size();
        out.resize(antes + 2 * n);
        char* d = out.data() + antes;
        for (qsizetype k = 0; k < n; ++k) {
            const char c = static_cast<char>(datos[k]);
            switch (c) {
            case '\\':
                *d++ = '\\';
                *d++ = '\\';
                break;
            case '\n':
                *d++ = '\\';
                *d++ = 'n';
                break;
            case '\r':
                *d++ = '\\';
                *d++ = 'r';
                break;
            case '\t':
                *d++ = '\\';
                *d++ = 't';
                break;
            default:
                *d++ = c;
            }
        }
        out.resize(d - out.constData());
    };
    const char16_t* u = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    bool ascii = true;
    for (qsizetype k = 0; k < n && ascii; ++k)
        ascii = u[k] < 0x80;
    if (ascii) {
        escapar(u, n);
        return;
    }
    const QByteArray b = s.toUtf8();
    escapar(reinterpret_cast<const unsigned char*>(b.constData()), b.size());
}

// Appends a number as plain digits.
template <class T> void enteroCopia(QByteArray& out, T n)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

// Appends a value as COPY reads it, giving the column what the server stores for the same value
// bound by Qt (which sends numbers as literals and text as quoted strings). False when the value
// is not one written here; the caller then binds the whole call instead.
bool valorCopia(QByteArray& out, const QVariant& v, TipoPg tipo)
{
    if (directo::EsNulo(v)) {
        out += "\\N";
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        // A quoted string goes through the column type's own input, as COPY's text does.
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.contains(QChar(0)))
            return false;
        textoCopia(out, s);
        return true;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (tipo == TipoPg::Logico || tipo == TipoPg::Otro)
            return false;
        switch (v.typeId()) {
        case QMetaType::Int:
            enteroCopia(out, *static_cast<const int*>(v.constData()));
            break;
        case QMetaType::LongLong:
            enteroCopia(out, *static_cast<const qlonglong*>(v.constData()));
            break;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
            enteroCopia(out, v.toULongLong());
            break;
        default:
            enteroCopia(out, v.toLongLong());
        }
        return true;
    case QMetaType::Bool:
        if (tipo != TipoPg::Logico)
            return false;
        out += v.toBool() ? "t" : "f";
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return false;
        switch (tipo) {
        case TipoPg::Entero: {
            // The literal is a numeric, which the integer column rounds half away from zero.
            const double r = std::round(d);
            if (std::fabs(r) > 9.0e18)
                return false;
            enteroCopia(out, static_cast<qlonglong>(r));
            return true;
        }
        case TipoPg::Real:
        case TipoPg::Numerico: {
            // The shortest text that reads back as the same double (the digits Qt writes too, a
            // numeric column taking the same value and scale from either form); -0 is read as 0.
            if (d == 0.0) {
                out += '0';
                return true;
            }
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d);
            out.append(buf, r.ptr - buf);
            return true;
        }
        case TipoPg::Texto:
            // A numeric literal turned to text: plain digits, no exponent.
            out += d == 0.0 ? QByteArray("0") : QString::number(d, 'f', QLocale::FloatingPointShortest).toLatin1();
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

// Whether the connection can take a statement of its own now (no read of Qt still running on it).
PGconn* postgresLibre(Conexion& con)
{
    return directo::PostgresOcupada(con) ? nullptr : directo::Postgres(con);
}

// The rows as COPY text, or false when a value cannot be written so.
bool textoFilas(QByteArray& out, const FilasValores& filas, const std::vector<TipoPg>& tipos)
{
    for (const auto& fila : filas) {
        for (std::size_t c = 0; c < fila.size(); ++c) {
            if (c > 0)
                out += '\t';
            if (!valorCopia(out, fila[c], tipos[c]))
                return false;
        }
        out += '\n';
    }
    return true;
}

// `antes`, when given, is a statement without values sent in the same trip ahead of the COPY.
void copiar(PGconn* pg, const QString& tabla, const QStringList& columnas, const QByteArray& datos,
    const QString& antes = QString())
{
    const QString sql = (antes.isEmpty() ? QString() : antes + QStringLiteral("; "))
        + QStringLiteral("COPY %1 (%2) FROM STDIN").arg(Identificador(tabla), listaColumnas(columnas));
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        fallarPg(pg, r);
    PQclear(r);
    constexpr qsizetype kTrozo = 1 << 20;
    bool enviado = true;
    for (qsizetype desde = 0; desde < datos.size() && enviado; desde += kTrozo)
        enviado = PQputCopyData(pg, datos.constData() + desde, static_cast<int>(std::min(kTrozo, datos.size() - desde)))
            == 1;
    if (PQputCopyEnd(pg, enviado ? nullptr : "envío interrumpido") != 1)
        fallarPg(pg);
    r = PQgetResult(pg);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        while (PGresult* resto = PQgetResult(pg))
            PQclear(resto);
        fallarPg(pg, r);
    }
    PQclear(r);
    while (PGresult* resto = PQgetResult(pg))
        PQclear(resto);
}

// A key's values as compared on the server, loosely: text without regard to case, numbers by value.
// Two rows alike here may match the same rows.
QString claveNormal(const std::vector<QVariant>& fila, std::size_t desde)
{
    QString k;
    for (std::size_t i = desde; i < fila.size(); ++i) {
        const QVariant& v = fila[i];
        bool numero = false;
        const double d = directo::EsNulo(v) ? 0.0 : v.toDouble(&numero);
        if (directo::EsNulo(v))
            k += QStringLiteral("\x1fN");
        else if (numero)
            k += QStringLiteral("\x1f#") + QString::number(d, 'g', 17);
        else
            k += QStringLiteral("\x1f$") + v.toString().toLower();
    }
    return k;
}

// The rows to send for an update by key, later rows winning; false when two rows that may match
// the same table rows carry different values, which only one statement per row can apply in order.
bool filasUnicas(
    const FilasValores& filas, std::size_t nColumnas, std::vector<std::size_t>& elegidas, std::vector<int>& veces)
{
    QHash<QString, std::size_t> vista;
    vista.reserve(static_cast<qsizetype>(filas.size()));
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const QString k = claveNormal(filas[i], nColumnas);
        const auto it = vista.constFind(k);
        if (it == vista.cend()) {
            vista.insert(k, static_cast<std::size_t>(elegidas.size()));
            elegidas.push_back(i);
            veces.push_back(1);
            continue;
        }
        ++veces[*it];
        const auto& antes = filas[elegidas[*it]];
        for (std::size_t c = 0; c < filas[i].size(); ++c)
            if (directo::EsNulo(antes[c]) != directo::EsNulo(filas[i][c]) || antes[c] != filas[i][c])
                return false;
    }
    return true;
}

// Every row carries one value per column named.
void exigirAncho(const FilasValores& filas, std::size_t n, const QString& tabla)
{
    for (const auto& f : filas)
        if (f.size() != n)
            throw ErrorUsuario(QStringLiteral("Fila con %1 valores para escribir en %2; se esperaban %3.")
                                   .arg(f.size())
                                   .arg(tabla)
                                   .arg(n));
}

} // namespace

// ---- the writer

EscrituraMasiva::EscrituraMasiva(Conexion& con, const QString& tabla, const QStringList& columnas)
    : m_con(con)
    , m_tabla(tabla)
    , m_columnas(columnas)
{
}

void EscrituraMasiva::Agregar(std::vector<QVariant> fila)
{
    m_filas.push_back(std::move(fila));
    if (m_filas.size() >= FilasPorEnvio)
        Terminar();
}

void EscrituraMasiva::Terminar()
{
    Insertar(m_con, m_tabla, m_columnas, m_filas);
    m_filas.clear();
}

void EscrituraMasiva::Insertar(
    Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
    if (filas.empty())
        return;
    exigirAncho(filas, static_cast<std::size_t>(columnas.size()), tabla);
    if (columnas.isEmpty())
        return;
    if (directo::Sqlite(con) != nullptr) {
        insertarSqlite(con, tabla, columnas, filas);
        return;
    }
    // A single row gains nothing from COPY, and keeps the server's own message for a refused row.
    if (PGconn* pg = filas.size() > 1 ? postgresLibre(con) : nullptr) {
        QByteArray datos;
        if (textoFilas(datos, filas, tiposPg(con, pg, tabla, columnas))) {
            copiar(pg, tabla, columnas, datos);
            return;
        }
    }
    insertarPorLotes(con, tabla, columnas, filas);
}

int EscrituraMasiva::Actualizar(Conexion& con, const QString& tabla, const QStringList& columnas,
    const QStringList& columnasClave, const FilasValores& filas, const QString& condicion,
    const std::vector<std::pair<QString, QVariant>>& parametros)
{
    if (filas.empty())
        return 0;
    const std::size_t n = static_cast<std::size_t>(columnas.size() + columnasClave.size());
    exigirAncho(filas, n, tabla);
    const QString t = Identificador(tabla);
    const QString extra = condicion.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condicion);

    // PostgreSQL: the rows go to a temporary table in one COPY, and one UPDATE joins it.
    std::vector<std::size_t> elegidas;
    std::vector<int> veces; // how many given rows each one sent stands for
    PGconn* pg = filas.size() > 1 ? postgresLibre(con) : nullptr;
    if (pg && filasUnicas(filas, static_cast<std::size_t>(columnas.size()), elegidas, veces)) {
        const QStringList todas = columnas + columnasClave;
        const std::vector<TipoPg> tipos = tiposPg(con, pg, tabla, todas);
        QByteArray datos;
        bool escribible = true;
        for (std::size_t e = 0; e < elegidas.size() && escribible; ++e) {
            for (std::size_t c = 0; c < n && escribible; ++c) {
                escribible = valorCopia(datos, filas[elegidas[e]][c], tipos[c]);
                datos += '\t';
            }
            datos += QByteArray::number(veces[e]) + '\n';
            if (!escribible)
                break;
        }
        if (escribible) {
            QStringList como, nombres, set, donde;
            for (std::size_t c = 0; c <= n; ++c) {
                const QString nombre = QStringLiteral("c%1").arg(c);
                nombres << nombre;
                if (c == n) {
                    como << QStringLiteral("CAST(1 AS INTEGER) AS %1").arg(nombre);
                    break;
                }
                como << QStringLiteral("%1 AS %2").arg(Identificador(todas[static_cast<qsizetype>(c)]), nombre);
                if (c < static_cast<std::size_t>(columnas.size()))
                    set << QStringLiteral("%1 = s.%2").arg(Identificador(columnas[static_cast<qsizetype>(c)]), nombre);
                else
                    donde << QStringLiteral("%1.%2 = s.%3")
                                 .arg(t, Identificador(todas[static_cast<qsizetype>(c)]), nombre);
            }
            // One staging table per table and columns, kept for the session: a later call for the same
            // columns empties it in the trip that fills it. Its name comes from the table and columns,
            // so one left by an undone call is made anew.
            const QString firma = t + QChar(0x1f) + todas.join(QChar(0x1f));
            QString tmp = con.TablasPaso().take(firma);
            if (tmp.isEmpty()) {
                tmp = QStringLiteral("escritura_masiva_")
                    + QString::fromLatin1(
                        QCryptographicHash::hash(firma.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
                ejecutarPg(pg,
                    Dialecto::BorrarTablaSiExiste(tmp)
                        + QStringLiteral("; CREATE TEMP TABLE %1 AS SELECT %2 FROM %3 WHERE 1 = 0")
                              .arg(tmp, como.join(QStringLiteral(", ")), t));
                copiar(pg, tmp, nombres, datos);
            } else {
                copiar(pg, tmp, nombres, datos, QStringLiteral("TRUNCATE %1").arg(tmp));
            }
            // Each changed row counts as many times as given rows reached it, as row by row.
            const int cambiadas = Consulta::Valor(con,
                QStringLiteral("WITH u AS (UPDATE %1 SET %2 FROM %3 s WHERE %4%5 RETURNING s.c%6) "
                               "SELECT COALESCE(SUM(c%6), 0) FROM u")
                    .arg(t, set.join(QStringLiteral(", ")), tmp, donde.join(QStringLiteral(" AND ")), extra,
                        QString::number(n)),
                parametros)
                                      .toInt();
            // Known to exist; a call that fails on the way leaves it out, to be made anew.
            con.TablasPaso().insert(firma, tmp);
            return cambiadas;
        }
    }

    // One prepared statement run once per row, in order.
    QStringList set, donde;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        set << QStringLiteral("%1 = :masiva%2").arg(Identificador(columnas[i])).arg(i);
    for (qsizetype i = 0; i < columnasClave.size(); ++i)
        donde << QStringLiteral("%1 = :masiva%2").arg(Identificador(columnasClave[i])).arg(columnas.size() + i);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                            .arg(t, set.join(QStringLiteral(", ")), donde.join(QStringLiteral(" AND ")), extra);
    int total = 0;
    if (directo::Sqlite(con) != nullptr) {
        SentenciaSqlite st(con, sql);
        // As Qt binds: a value whose name is not in the text is left out.
        for (const auto& [nombre, valor] : parametros)
            if (const int i = st.Indice(nombre); i > 0)
                st.VincularFijo(i, valor);
        std::vector<int> indices;
        for (std::size_t c = 0; c < n; ++c)
            indices.push_back(st.Indice(QStringLiteral("masiva%1").arg(c)));
        for (const auto& f : filas) {
            for (std::size_t c = 0; c < n; ++c)
                st.Vincular(indices[c], f[c]);
            total += st.Ejecutar();
        }
        return total;
    }
    Consulta q(con);
    q.Add(sql);
    q.Prepare();
    for (const auto& f : filas) {
        for (const auto& [nombre, valor] : parametros)
            q.Bind(nombre, valor);
        for (std::size_t c = 0; c < n; ++c)
            q.Bind(QStringLiteral("masiva%1").arg(c), f[c]);
        total += q.Exec();
    }
    return total;
}

} // namespace peln
