#include "EscrituraMasiva.h"
#include "EscrituraMasivaInterna.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"
#include "Transaccion.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <vector>

namespace peln::masiva {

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

[[noreturn]] void fallarPg(PGconn* pg, PGresult* r = nullptr)
{
    const FalloMotor f = FalloPostgres(pg, r);
    if (r)
        PQclear(r);
    LanzarFallo(f);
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

} // namespace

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

} // namespace peln::masiva
