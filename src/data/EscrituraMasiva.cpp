#include "EscrituraMasiva.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"
#include "Transaccion.h"
#include "schema/Esquema.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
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

// ---- SQLite: the engine's own statements, prepared once

// Rows kept for a statement: their values, typed, and their texts as UTF-8 in one buffer (handed
// UTF-16, the engine would convert each value into a block of its own). Texts are bound where they
// lie, without a copy: every row is put before any is bound, so the buffer does not move until
// the statement has run and Vaciar() lets it go.
class FilasSqlite {
public:
    explicit FilasSqlite(std::size_t columnas)
        : m_columnas(columnas)
    {
    }

    void Poner(std::span<const ValorFila> fila)
    {
        for (const ValorFila& v : fila) {
            Pendiente p{v.clase, v.entero, v.real, 0, 0};
            if (v.clase == ValorFila::Texto)
                ponerTexto(p, *v.texto, v.ascii);
            m_valores.push_back(p);
        }
        ++m_filas;
    }
    void Poner(const std::vector<QVariant>& fila)
    {
        for (const QVariant& v : fila) {
            Pendiente p{kVariante, 0, 0.0, 0, 0};
            const QString* t = v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
            if (t && !v.isNull() && !t->isNull()) {
                p.clase = ValorFila::Texto;
                ponerTexto(p, *t, false);
            } else {
                p.desde = m_variantes.size();
                m_variantes.push_back(v);
            }
            m_valores.push_back(p);
        }
        ++m_filas;
    }
    std::size_t filas() const { return m_filas; }

    // Binds `n` rows kept from row `desde` on to parameters 1, 2, ... in order, or one row to
    // `indices` (a parameter per column). The engine's code of the first failure.
    int Ligar(sqlite3_stmt* st, std::size_t desde, std::size_t n, const int* indices = nullptr) const
    {
        const std::size_t base = desde * m_columnas;
        const std::size_t total = n * m_columnas;
        for (std::size_t i = 0; i < total; ++i) {
            const Pendiente& v = m_valores[base + i];
            const int p = indices ? indices[i] : static_cast<int>(i) + 1;
            int r = SQLITE_OK;
            switch (v.clase) {
            case ValorFila::Nulo:
                r = sqlite3_bind_null(st, p);
                break;
            case ValorFila::Entero:
                r = sqlite3_bind_int64(st, p, v.entero);
                break;
            case ValorFila::Real:
                r = sqlite3_bind_double(st, p, v.real);
                break;
            case ValorFila::Texto:
                r = sqlite3_bind_text(st, p, m_utf8.data() + v.desde, v.largo, SQLITE_STATIC);
                break;
            default:
                r = directo::VincularSqlite(st, p, m_variantes[v.desde]);
            }
            if (r != SQLITE_OK)
                return r;
        }
        return SQLITE_OK;
    }

    // Only once the statement bound to them has run.
    void Vaciar()
    {
        m_filas = 0;
        m_valores.clear();
        m_variantes.clear();
        // A buffer grown by long texts is let go rather than kept for the next rows.
        if (m_utf8.capacity() > (std::size_t(1) << 20))
            std::string().swap(m_utf8);
        else
            m_utf8.clear();
    }

private:
    static constexpr unsigned char kVariante = 0xff; // bound as Qt binds it, from m_variantes
    struct Pendiente {
        unsigned char clase;
        qint64 entero;
        double real;
        std::size_t desde; // a text's place in m_utf8, a variant's in m_variantes
        int largo;
    };

    void ponerTexto(Pendiente& p, const QString& t, bool ascii)
    {
        const std::size_t desde = m_utf8.size();
        const std::size_t n = static_cast<std::size_t>(t.size());
        m_utf8.resize(desde + n);
        if (ascii) {
            const char16_t* s = reinterpret_cast<const char16_t*>(t.constData());
            char* d = m_utf8.data() + desde;
            for (std::size_t k = 0; k < n; ++k)
                d[k] = char(s[k]);
        } else if (!directo::CopiarAscii(t, m_utf8.data() + desde)) {
            m_utf8.resize(desde);
            const QByteArray u = t.toUtf8();
            m_utf8.append(u.constData(), static_cast<std::size_t>(u.size()));
        }
        p.desde = desde;
        p.largo = static_cast<int>(m_utf8.size() - desde);
    }

    std::size_t m_columnas;
    std::size_t m_filas = 0;
    std::vector<Pendiente> m_valores; // row after row
    std::vector<QVariant> m_variantes;
    std::string m_utf8;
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
            Fallar();
    }
    ~SentenciaSqlite() { m_con.DevolverSqlite(m_sql, m_generacion, m_st); }
    SentenciaSqlite(const SentenciaSqlite&) = delete;
    SentenciaSqlite& operator=(const SentenciaSqlite&) = delete;

    // Binds a value that stays for every run: the engine keeps its own copy.
    void VincularFijo(int i, const QVariant& v)
    {
        if (directo::VincularSqlite(m_st, i, v) != SQLITE_OK)
            Fallar();
    }
    // The position of :nombre, 0 when the text does not use it.
    int Indice(const QString& nombre) const
    {
        const QByteArray n = (nombre.startsWith(u':') ? nombre : QStringLiteral(":") + nombre).toUtf8();
        return sqlite3_bind_parameter_index(m_st, n.constData());
    }
    // Runs the statement once on rows of `filas` (see FilasSqlite::Ligar); false when the engine
    // refuses it, its words left on the connection.
    bool Correr(const FilasSqlite& filas, std::size_t desde, std::size_t n, const int* indices = nullptr)
    {
        const bool ok = filas.Ligar(m_st, desde, n, indices) == SQLITE_OK && sqlite3_step(m_st) == SQLITE_DONE;
        sqlite3_reset(m_st);
        return ok;
    }
    // The same, throwing when refused; the rows it changed.
    int Ejecutar(const FilasSqlite& filas, std::size_t desde, std::size_t n, const int* indices = nullptr)
    {
        if (!Correr(filas, desde, n, indices))
            Fallar();
        return sqlite3_changes(m_db);
    }
    [[noreturn]] void Fallar() { LanzarFallo(FalloSqlite(m_db)); }

private:
    Conexion& m_con;
    sqlite3* m_db;
    QString m_sql;
    quint64 m_generacion;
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

// The engine's own words for a refused row: the first line of what it said.
QString PalabrasDelMotor(const QString& detalle, const QString& mensaje)
{
    const QString d = detalle.section(u'\n', 0, 0).trimmed();
    return d.isEmpty() ? mensaje : d;
}

// Whether a failed statement was refused for its values (a key, NOT NULL, CHECK, a trigger, a type)
// with the transaction still open, so that its rows can go again one by one.
bool RefusadaPorSusValores(sqlite3* db, bool enTransaccion)
{
    if (enTransaccion && sqlite3_get_autocommit(db) != 0)
        return false; // the engine rolled the transaction back
    return FalloDeLaFila(FalloSqlite(db).causa);
}

} // namespace

// Several rows a statement: as many as the engine's limit of bound values allows, 32 at most.
// Each run of a statement costs what a few rows do (and a table with AUTOINCREMENT writes its
// counter once a statement). Rows short of a full statement go one a statement.
class EscrituraMasiva::InsercionSqlite {
public:
    static constexpr int MaxFilasPorInsercion = 32;

    InsercionSqlite(Conexion& con, const QString& tabla, const QStringList& columnas)
        : m_con(con)
        , m_tabla(tabla)
        , m_columnas(columnas)
        , m_filas(static_cast<std::size_t>(columnas.size()))
    {
        const int limite = sqlite3_limit(con.Sqlite(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        m_porInsercion = static_cast<std::size_t>(
            std::clamp(limite / std::max(static_cast<int>(columnas.size()), 1), 1, MaxFilasPorInsercion));
    }

    FilasSqlite& filas() { return m_filas; }
    bool lleno() const { return m_filas.filas() >= m_porInsercion; }

    // Inserts the rows kept, in their order. A full set goes in one statement; when the engine
    // refuses it (or the rows are fewer), each row goes alone, and a refused one is told to
    // `rechazo` by its place from `primera` on. Without `rechazo` the refusal throws. The rows stored.
    qint64 Escribir(const Rechazo& rechazo, std::size_t primera)
    {
        const std::size_t n = m_filas.filas();
        sqlite3* db = m_con.Sqlite();
        const bool enTransaccion = sqlite3_get_autocommit(db) == 0;
        const auto refusada = [&](SentenciaSqlite& st) {
            if (!rechazo || !RefusadaPorSusValores(db, enTransaccion))
                st.Fallar();
        };
        qint64 guardadas = 0;
        if (n == m_porInsercion && n > 1) {
            if (SentenciaSqlite* st = varias()) {
                if (st->Correr(m_filas, 0, n))
                    guardadas = static_cast<qint64>(n);
                else
                    refusada(*st);
            }
        }
        if (guardadas == 0) {
            SentenciaSqlite& st = una();
            for (std::size_t f = 0; f < n; ++f) {
                if (st.Correr(m_filas, f, 1)) {
                    ++guardadas;
                    continue;
                }
                refusada(st);
                const FalloMotor fallo = FalloSqlite(db);
                rechazo(primera + f, PalabrasDelMotor(fallo.detalle, QString::fromUtf8(sqlite3_errmsg(db))));
            }
        }
        m_filas.Vaciar();
        return guardadas;
    }

private:
    SentenciaSqlite& una()
    {
        if (!m_una)
            m_una.emplace(m_con, insercion(m_tabla, m_columnas, 1));
        return *m_una;
    }
    // The statement of a full set, or nullptr when the engine does not take one so long.
    SentenciaSqlite* varias()
    {
        if (!m_varias && !m_sinVarias) {
            try {
                m_varias.emplace(m_con, insercion(m_tabla, m_columnas, static_cast<qsizetype>(m_porInsercion)));
            } catch (const ErrorUsuario&) {
                m_sinVarias = true;
            }
        }
        return m_varias ? &*m_varias : nullptr;
    }

    Conexion& m_con;
    QString m_tabla;
    QStringList m_columnas;
    FilasSqlite m_filas;
    std::size_t m_porInsercion = 1;
    std::optional<SentenciaSqlite> m_una, m_varias;
    bool m_sinVarias = false;
};

namespace {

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
    const FalloMotor f = FalloPostgres(pg, r);
    if (r)
        PQclear(r);
    LanzarFallo(f);
}

TipoPg tipoDeNombre(const QString& t)
{
    if (t == u"smallint" || t == u"integer" || t == u"bigint")
        return TipoPg::Entero;
    if (t == u"real" || t == u"double precision")
        return TipoPg::Real;
    if (t.startsWith(u"numeric"))
        return TipoPg::Numerico;
    if (t == u"text" || t == u"citext" || t.startsWith(u"character"))
        return TipoPg::Texto;
    if (t == u"boolean")
        return TipoPg::Logico;
    return TipoPg::Otro;
}

// The server's name of the type of each column of a table (temporary ones included), by the names
// given, empty for a column it does not have. Those of the database's own tables are looked up once
// per connection.
QStringList nombresTiposPg(Conexion& con, PGconn* pg, const QString& tabla, const QStringList& columnas)
{
    const QString nombre = Identificador(tabla);
    QHash<QString, QString> porColumna = con.TiposColumnas().value(nombre);
    if (porColumna.isEmpty()) {
        const QString sql = QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), c.relpersistence FROM pg_attribute a JOIN "
            "pg_class c ON c.oid = a.attrelid WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT "
            "a.attisdropped");
        const QByteArray n = nombre.toUtf8();
        const char* valores[1] = {n.constData()};
        PGresult* r = PQexecParams(pg, sql.toUtf8().constData(), 1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fallarPg(pg, r);
        bool propia = PQntuples(r) > 0;
        for (int i = 0; i < PQntuples(r); ++i) {
            porColumna.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)));
            propia = propia && qstrcmp(PQgetvalue(r, i, 2), "p") == 0;
        }
        PQclear(r);
        if (propia)
            con.TiposColumnas().insert(nombre, porColumna);
    }
    QStringList nombres;
    for (const QString& c : columnas)
        nombres << porColumna.value(c.toLower());
    return nombres;
}

// The type of each column of a table, by the names given.
std::vector<TipoPg> tiposPg(Conexion& con, PGconn* pg, const QString& tabla, const QStringList& columnas)
{
    std::vector<TipoPg> tipos;
    for (const QString& t : nombresTiposPg(con, pg, tabla, columnas))
        tipos.push_back(tipoDeNombre(t));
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

// Appends a value as an element of an array's text form, read by the element type's input as COPY
// would read the value; false where COPY would not take it either.
bool elementoArreglo(QByteArray& out, const QVariant& v, TipoPg tipo)
{
    if (directo::EsNulo(v)) {
        out += "NULL";
        return true;
    }
    out += '"';
    if (v.typeId() == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.contains(QChar(0)))
            return false;
        for (const char c : s.toUtf8()) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
    } else if (!valorCopia(out, v, tipo)) { // digits, a sign, a point, "t" or "f": nothing to escape
        return false;
    }
    out += '"';
    return true;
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
void exigirAncho(std::size_t valores, std::size_t n, const QString& tabla)
{
    if (valores != n)
        throw ErrorUsuario(
            QStringLiteral("Fila con %1 valores para escribir en %2; se esperaban %3.").arg(valores).arg(tabla).arg(n));
}

void exigirAncho(const FilasValores& filas, std::size_t n, const QString& tabla)
{
    for (const auto& f : filas)
        exigirAncho(f.size(), n, tabla);
}

void insertarPg(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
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

// The rows in one go under a savepoint; when the server refuses them, each row again under its
// own, a refused one told to `rechazo` by its place from `primera` on. The rows stored.
qint64 insertarPgRechazando(Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas,
    const EscrituraMasiva::Rechazo& rechazo, std::size_t primera)
{
    try {
        Transaccion sp(con, ModoTransaccion::Escritura, true);
        insertarPg(con, tabla, columnas, filas);
        sp.Commit();
        return static_cast<qint64>(filas.size());
    } catch (const ErrorUsuario& e) {
        // A failure of the database's and not the rows' (the disk full, a right missing, the
        // connection lost): nothing to go on with.
        if (!FalloDeLaFila(e.causa()))
            throw;
    }
    qint64 guardadas = 0;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        try {
            Transaccion sp(con, ModoTransaccion::Escritura, true);
            insertarPg(con, tabla, columnas, {filas[i]});
            sp.Commit();
            ++guardadas;
        } catch (const ErrorUsuario& e) {
            if (!FalloDeLaFila(e.causa()))
                throw;
            rechazo(primera + i, PalabrasDelMotor(e.detalle(), e.mensaje()));
        }
    }
    return guardadas;
}

} // namespace

// ---- the writer

EscrituraMasiva::EscrituraMasiva(Conexion& con, const QString& tabla, const QStringList& columnas, Rechazo rechazo)
    : m_con(con)
    , m_tabla(tabla)
    , m_columnas(columnas)
    , m_rechazo(std::move(rechazo))
{
    if (directo::Sqlite(con) != nullptr && !columnas.isEmpty())
        m_sqlite = std::make_unique<InsercionSqlite>(con, tabla, columnas);
}

EscrituraMasiva::~EscrituraMasiva() = default;

QVariant ValorFila::variante() const
{
    switch (clase) {
    case Entero:
        if (entero >= std::numeric_limits<int>::min() && entero <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(entero));
        return QVariant(static_cast<qlonglong>(entero));
    case Real:
        return QVariant(real);
    case Texto:
        return *texto;
    default:
        return QVariant();
    }
}

void EscrituraMasiva::Agregar(std::vector<QVariant> fila)
{
    exigirAncho(fila.size(), static_cast<std::size_t>(m_columnas.size()), m_tabla);
    ++m_dadas;
    if (m_sqlite) {
        m_sqlite->filas().Poner(fila);
        if (m_sqlite->lleno())
            escribir();
        return;
    }
    m_filas.push_back(std::move(fila));
    if (m_filas.size() >= FilasPorEnvio)
        escribir();
}

void EscrituraMasiva::Agregar(std::span<const ValorFila> fila)
{
    if (!m_sqlite) {
        std::vector<QVariant> valores;
        valores.reserve(fila.size());
        for (const ValorFila& v : fila)
            valores.push_back(v.variante());
        Agregar(std::move(valores));
        return;
    }
    exigirAncho(fila.size(), static_cast<std::size_t>(m_columnas.size()), m_tabla);
    ++m_dadas;
    m_sqlite->filas().Poner(fila);
    if (m_sqlite->lleno())
        escribir();
}

void EscrituraMasiva::escribir()
{
    if (m_sqlite) {
        m_guardadas += m_sqlite->Escribir(m_rechazo, m_primera);
    } else if (!m_filas.empty() && !m_columnas.isEmpty()) {
        if (m_rechazo) {
            m_guardadas += insertarPgRechazando(m_con, m_tabla, m_columnas, m_filas, m_rechazo, m_primera);
        } else {
            insertarPg(m_con, m_tabla, m_columnas, m_filas);
            m_guardadas += static_cast<qint64>(m_filas.size());
        }
    }
    m_filas.clear();
    m_primera = m_dadas;
}

void EscrituraMasiva::Terminar()
{
    escribir();
    m_dadas = 0;
    m_primera = 0;
}

void EscrituraMasiva::Insertar(
    Conexion& con, const QString& tabla, const QStringList& columnas, const FilasValores& filas)
{
    if (filas.empty())
        return;
    exigirAncho(filas, static_cast<std::size_t>(columnas.size()), tabla);
    if (columnas.isEmpty())
        return;
    if (directo::Sqlite(con) == nullptr) {
        insertarPg(con, tabla, columnas, filas);
        return;
    }
    EscrituraMasiva w(con, tabla, columnas);
    for (const auto& f : filas) {
        w.m_sqlite->filas().Poner(f);
        if (w.m_sqlite->lleno())
            w.escribir();
    }
    w.Terminar();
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

    // PostgreSQL: one statement, each column's values bound as one array that it joins as a table.
    std::vector<std::size_t> elegidas;
    std::vector<int> veces; // how many given rows each one sent stands for
    PGconn* pg = filas.size() > 1 ? postgresLibre(con) : nullptr;
    if (pg && filasUnicas(filas, static_cast<std::size_t>(columnas.size()), elegidas, veces)) {
        const QStringList todas = columnas + columnasClave;
        const QStringList nombresTipos = nombresTiposPg(con, pg, tabla, todas);
        std::vector<std::pair<QString, QVariant>> valores = parametros;
        QStringList arreglos, nombres, set, donde;
        bool escribible = true;
        for (std::size_t c = 0; c <= n && escribible; ++c) {
            // The last array: how many given rows each row sent stands for. A column the table does
            // not have goes to the row-by-row statements below, which refuse it by name.
            const QString tipo = c < n ? nombresTipos[static_cast<qsizetype>(c)] : QStringLiteral("INTEGER");
            const TipoPg clase = tipoDeNombre(tipo);
            QByteArray arreglo = "{";
            escribible = !tipo.isEmpty();
            for (std::size_t e = 0; e < elegidas.size() && escribible; ++e) {
                if (e > 0)
                    arreglo += ',';
                if (c == n)
                    arreglo += QByteArray::number(veces[e]);
                else
                    escribible = elementoArreglo(arreglo, filas[elegidas[e]][c], clase);
            }
            arreglo += '}';
            const QString nombre = QStringLiteral("c%1").arg(c);
            const QString parametro = QStringLiteral("masiva%1").arg(c);
            valores.push_back({parametro, QString::fromUtf8(arreglo)});
            arreglos << QStringLiteral("CAST(:%1 AS %2[])").arg(parametro, tipo);
            nombres << nombre;
            if (c < static_cast<std::size_t>(columnas.size()))
                set << QStringLiteral("%1 = s.%2").arg(Identificador(columnas[static_cast<qsizetype>(c)]), nombre);
            else if (c < n)
                donde << QStringLiteral("%1.%2 = s.%3").arg(t, Identificador(todas[static_cast<qsizetype>(c)]), nombre);
        }
        if (escribible) {
            // Each changed row counts as many times as given rows reached it, as row by row.
            return Consulta::Valor(con,
                QStringLiteral("WITH s AS (SELECT * FROM unnest(%1) AS s(%2)), "
                               "u AS (UPDATE %3 SET %4 FROM s WHERE %5%6 RETURNING s.c%7) "
                               "SELECT COALESCE(SUM(c%7), 0) FROM u")
                    .arg(arreglos.join(QStringLiteral(", ")), nombres.join(QStringLiteral(", ")), t,
                        set.join(QStringLiteral(", ")), donde.join(QStringLiteral(" AND ")), extra, QString::number(n)),
                valores)
                .toInt();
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
        // Each row's texts stay in `fila` until its run is done.
        FilasSqlite fila(n);
        for (const auto& f : filas) {
            fila.Poner(f);
            total += st.Ejecutar(fila, 0, 1, indices.data());
            fila.Vaciar();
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

namespace {

// A value as a column of that kind keeps it, appended as bytes that compare and sort; false when
// the column would turn it into something else, or keeps it in a way not compared here.
bool formaGuardada(QByteArray& out, const QVariant& v, Tipo tipo)
{
    if (directo::EsNulo(v)) {
        out += 'N';
        return true;
    }
    // Integers up to 2^53 are exact as doubles too, so both kinds of column take them unchanged.
    constexpr qint64 kExacto = qint64(1) << 53;
    const auto entero = [&](qint64& n) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::UShort:
            n = v.toLongLong();
            return n >= -kExacto && n <= kExacto;
        default:
            return false;
        }
    };
    switch (tipo) {
    case Tipo::Entero:
    case Tipo::EnteroCorto: {
        qint64 n = 0;
        if (v.typeId() == QMetaType::Double) {
            // A fraction would be rounded by one engine and kept by the other.
            const double d = v.toDouble();
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > static_cast<double>(kExacto))
                return false;
            n = static_cast<qint64>(d);
        } else if (!entero(n)) {
            return false;
        }
        out += 'I';
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        return true;
    }
    case Tipo::Real: {
        double d = 0;
        qint64 n = 0;
        if (v.typeId() == QMetaType::Double)
            d = v.toDouble();
        else if (entero(n))
            d = static_cast<double>(n);
        else
            return false;
        if (!std::isfinite(d))
            return false;
        if (d == 0.0)
            d = 0.0; // -0 is stored as 0
        out += 'R';
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        return true;
    }
    case Tipo::Texto:
    case Tipo::Memo: {
        if (v.typeId() != QMetaType::QString)
            return false;
        const QString& t = *static_cast<const QString*>(v.constData());
        if (t.contains(QChar(0)))
            return false;
        const qint64 n = t.size();
        out += 'T';
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(reinterpret_cast<const char*>(t.constData()), t.size() * qsizetype(sizeof(QChar)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool EscrituraMasiva::YaGuardadas(Conexion& con, const QString& tabla, const QStringList& columnas,
    const FilasValores& filas, const QString& condicion, const std::vector<std::pair<QString, QVariant>>& parametros)
{
    const Tabla* t = Esquema::Buscar(tabla);
    if (t == nullptr || static_cast<std::size_t>(columnas.size()) != t->columnas.size())
        return false;
    std::vector<Tipo> tipos;
    QSet<QString> nombradas;
    for (const QString& c : columnas) {
        const Columna* col = t->columna(c);
        if (col == nullptr)
            return false;
        tipos.push_back(col->tipo);
        nombradas.insert(col->nombre);
    }
    if (static_cast<std::size_t>(nombradas.size()) != t->columnas.size())
        return false;
    exigirAncho(filas, tipos.size(), tabla);

    const auto forma = [&](auto&& valor) -> std::optional<QByteArray> {
        QByteArray b;
        for (std::size_t i = 0; i < tipos.size(); ++i)
            if (!formaGuardada(b, valor(i), tipos[i]))
                return std::nullopt;
        return b;
    };
    // The stored rows first: where there are none, or more, nothing else is worth doing.
    Consulta q(con);
    q.Add(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(listaColumnas(columnas), Identificador(tabla), condicion));
    for (const auto& [nombre, valor] : parametros)
        q.Bind(nombre, valor);
    q.AbrirLecturaLarga();
    std::vector<QByteArray> guardadas;
    guardadas.reserve(filas.size());
    while (q.Next()) {
        std::optional<QByteArray> b
            = guardadas.size() < filas.size() ? forma([&](std::size_t i) { return q.Value(int(i)); }) : std::nullopt;
        if (!b) {
            q.Close();
            return false;
        }
        guardadas.push_back(std::move(*b));
    }
    q.Close();
    if (guardadas.size() != filas.size())
        return false;
    std::vector<QByteArray> nuevas;
    nuevas.reserve(filas.size());
    for (const auto& f : filas) {
        std::optional<QByteArray> b = forma([&](std::size_t i) -> const QVariant& { return f[i]; });
        if (!b)
            return false;
        nuevas.push_back(std::move(*b));
    }
    std::sort(nuevas.begin(), nuevas.end());
    std::sort(guardadas.begin(), guardadas.end());
    return nuevas == guardadas;
}

} // namespace peln
