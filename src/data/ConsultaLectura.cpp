#include "Consulta.h"

#include "Conexion.h"
#include "Error.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"
#include "Numeros.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlField>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

namespace peln {

namespace {

// A column of the current row as Qt's SQLite driver gives it (a null is a null text).
QVariant valorSqlite(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

// PostgreSQL types that a direct read converts as Qt's driver does; a result with another type is
// read through Qt.
enum : unsigned {
    kPgBool = 16,
    kPgChar = 18,
    kPgName = 19,
    kPgInt8 = 20,
    kPgInt2 = 21,
    kPgInt4 = 23,
    kPgText = 25,
    kPgOid = 26,
    kPgFloat4 = 700,
    kPgFloat8 = 701,
    kPgDesconocido = 705,
    kPgBpchar = 1042,
    kPgVarchar = 1043,
    kPgNumeric = 1700,
};

QMetaType::Type TipoQtPg(unsigned oid)
{
    switch (oid) {
    case kPgBool:
        return QMetaType::Bool;
    case kPgInt8:
        return QMetaType::LongLong;
    case kPgInt2:
    case kPgInt4:
    case kPgOid:
        return QMetaType::Int;
    case kPgFloat4:
    case kPgFloat8:
    case kPgNumeric:
        return QMetaType::Double;
    case kPgChar:
    case kPgName:
    case kPgText:
    case kPgDesconocido:
    case kPgBpchar:
    case kPgVarchar:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// The type a value of a read sent as COPY is cast to, named as SQL writes it without a length; null
// for a type not listed here (that read goes a row at a time).
const char* NombreTipoPg(unsigned oid)
{
    switch (oid) {
    case kPgBool:
        return "boolean";
    case kPgInt8:
        return "bigint";
    case kPgInt2:
        return "smallint";
    case kPgInt4:
        return "integer";
    case kPgOid:
        return "oid";
    case kPgFloat4:
        return "real";
    case kPgFloat8:
        return "double precision";
    case kPgNumeric:
        return "numeric";
    case kPgName:
        return "name";
    case kPgText:
    case kPgDesconocido:
        return "text";
    case kPgBpchar:
        return "bpchar";
    case kPgVarchar:
        return "varchar";
    default:
        return nullptr;
    }
}

std::optional<double> NumeroPg(const char* v, int largo)
{
    // The server writes a double as the shortest text that reads back as it, and a numeric as plain
    // digits: read as they lie, independent of the C locale (which may write decimals with a comma).
    double d = 0.0;
    const char* fin = v + largo;
    const auto [p, ec] = std::from_chars(v, fin, d);
    if (ec == std::errc() && p == fin && std::isfinite(d))
        return d;
    bool ok = false;
    d = QByteArray::fromRawData(v, static_cast<qsizetype>(largo)).toDouble(&ok);
    if (ok)
        return d;
    if (qstricmp(v, "NaN") == 0)
        return qQNaN();
    if (qstricmp(v, "Infinity") == 0)
        return qInf();
    if (qstricmp(v, "-Infinity") == 0)
        return -qInf();
    return std::nullopt;
}

// A bound value as the text PostgreSQL reads for it; nullopt for a kind only Qt knows how to send.
std::optional<QByteArray> TextoValorPg(const QVariant& v, bool& nulo)
{
    nulo = directo::EsNulo(v);
    if (nulo)
        return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (qIsNaN(d))
            return QByteArray("NaN");
        if (qIsInf(d))
            return QByteArray(d > 0 ? "Infinity" : "-Infinity");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->toUtf8();
    default:
        return std::nullopt;
    }
}

// The statement with its :names as $n and the values in that order (a name without a value is NULL,
// as Qt binds it); nullopt where the text has marks Qt would read otherwise.
struct SentenciaPg {
    QByteArray texto;
    std::vector<QByteArray> valores;
    std::vector<bool> nulos;
    // The text around the marks, and each mark's number: trozos[0] $marcas[0] trozos[1] ...
    std::vector<QByteArray> trozos;
    std::vector<int> marcas;
};

std::optional<SentenciaPg> APosicional(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    SentenciaPg r;
    QString texto;
    texto.reserve(sql.size() + 16);
    QHash<QString, int> numeros;
    qsizetype inicioTrozo = 0;
    const auto esInicio = [](QChar c) { return c.isLetter() || c == u'_'; };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype fin = sql.indexOf(c, i + 1);
            if (fin < 0)
                return std::nullopt;
            texto += QStringView(sql).mid(i, fin - i + 1);
            i = fin + 1;
        } else if (c == u'?' || c == u'$') {
            return std::nullopt;
        } else if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            texto += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < sql.size() && esInicio(sql[i + 1])) {
            qsizetype fin = i + 1;
            while (fin < sql.size() && (sql[fin].isLetterOrNumber() || sql[fin] == u'_'))
                ++fin;
            const QString nombre = sql.mid(i, fin - i);
            auto it = numeros.constFind(nombre);
            if (it == numeros.constEnd()) {
                QVariant valor;
                for (const auto& p : params)
                    if (p.first == nombre)
                        valor = p.second;
                bool nulo = false;
                std::optional<QByteArray> t = TextoValorPg(valor, nulo);
                if (!t)
                    return std::nullopt;
                r.valores.push_back(std::move(*t));
                r.nulos.push_back(nulo);
                it = numeros.insert(nombre, static_cast<int>(r.valores.size()));
            }
            r.trozos.push_back(QStringView(texto).mid(inicioTrozo).toUtf8());
            r.marcas.push_back(*it);
            texto += u'$' + QString::number(*it);
            inicioTrozo = texto.size();
            i = fin;
        } else {
            texto += c;
            ++i;
        }
    }
    r.trozos.push_back(QStringView(texto).mid(inicioTrozo).toUtf8());
    r.texto = texto.toUtf8();
    return r;
}

// Reads one row of COPY's text form in place: fields split at tabs, "\N" a null, the escapes the
// server writes undone (it writes no octal or hex forms).
// Each field ends in a NUL written over its separator (the buffer ends in one too), as libpq's values
// do. False where the row does not have `columnas` fields.
bool PartirFilaCopia(char* b, int n, std::size_t columnas, std::vector<CampoCopia>& campos)
{
    campos.clear();
    char* fin = b + n;
    if (n > 0 && fin[-1] == '\n')
        --fin;
    char* p = b;
    for (;;) {
        if (p + 1 < fin && p[0] == '\\' && p[1] == 'N' && (p + 2 == fin || p[2] == '\t')) {
            campos.push_back({p, 0, true});
            *p = '\0';
            p += 2;
        } else {
            char* const inicio = p;
            char* w = p;
            while (p < fin && *p != '\t') {
                if (*p != '\\' || p + 1 == fin) {
                    *w++ = *p++;
                    continue;
                }
                const char c = p[1];
                p += 2;
                switch (c) {
                case 'b':
                    *w++ = '\b';
                    break;
                case 'f':
                    *w++ = '\f';
                    break;
                case 'n':
                    *w++ = '\n';
                    break;
                case 'r':
                    *w++ = '\r';
                    break;
                case 't':
                    *w++ = '\t';
                    break;
                case 'v':
                    *w++ = '\v';
                    break;
                default: // the backslash itself
                    *w++ = c;
                }
            }
            campos.push_back({inicio, static_cast<int>(w - inicio), false});
            *w = '\0';
        }
        if (p >= fin)
            break;
        ++p;
    }
    return campos.size() == columnas;
}

// The statement to send on the session itself, and that session; none where the connection is not
// PostgreSQL, the session is busy with another statement, or the text has marks Qt would read otherwise.
std::optional<SentenciaPg> SentenciaDirecta(Conexion& con, QSqlQuery& q, const QString& texto,
    const std::vector<std::pair<QString, QVariant>>& params, pg_conn*& pg)
{
    pg = directo::Postgres(con);
    if (pg == nullptr)
        return std::nullopt;
    q.finish();
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE)
        return std::nullopt;
    return APosicional(texto, params);
}

} // namespace

void Consulta::AbrirLectura()
{
    cerrarLectura();
    sqlite3* db = directo::Sqlite(m_con);
    if (db == nullptr) {
        if (!abrirLecturaPg())
            Open();
        return;
    }
    m_q.finish();
    m_textoLectura = Texto();
    m_generacionLectura = m_con.generacion();
    m_lectura = m_con.PrepararSqlite(m_textoLectura);
    if (m_lectura == nullptr)
        fallarLectura();
    // As QSqlQuery does: a value whose name is not in the text is left out, a name without a value is NULL.
    for (const auto& [nombre, valor] : m_params) {
        const int i = sqlite3_bind_parameter_index(m_lectura, nombre.toUtf8().constData());
        if (i > 0 && directo::VincularSqlite(m_lectura, i, valor) != SQLITE_OK)
            fallarLectura();
    }
    registrarColumnasSqlite();
    m_columnasVistas = false;
}

void Consulta::registrarColumnasSqlite()
{
    m_registroLectura.clear();
    for (int i = 0; i < sqlite3_column_count(m_lectura); ++i)
        m_registroLectura.append(QSqlField(QString::fromUtf8(sqlite3_column_name(m_lectura, i)).remove(u'"')));
}

// Sends the statement on the session itself, the rows coming one at a time as they are read; false
// (nothing left running) where it is read through Qt instead: the session busy with another
// statement, a value or column type that only Qt converts.
bool Consulta::abrirLecturaPg()
{
    pg_conn* pg = nullptr;
    const std::optional<SentenciaPg> s = SentenciaDirecta(m_con, m_q, Texto(), m_params, pg);
    if (!s)
        return false;
    std::vector<const char*> valores;
    valores.reserve(s->valores.size());
    for (std::size_t i = 0; i < s->valores.size(); ++i)
        valores.push_back(s->nulos[i] ? nullptr : s->valores[i].constData());
    m_sentencia = m_con.NuevaSentencia();
    m_pgLectura = pg;
    if (PQsendQueryParams(
            pg, s->texto.constData(), static_cast<int>(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0)
        != 1)
        fallarLecturaPg(nullptr);
    m_lecturaPg = true;
    PQsetSingleRowMode(pg);
    PGresult* r = PQgetResult(pg);
    const ExecStatusType estado = PQresultStatus(r);
    if (estado != PGRES_SINGLE_TUPLE && estado != PGRES_TUPLES_OK)
        fallarLecturaPg(r);
    m_filaPg = r;
    m_filaPgLeida = false;
    if (!columnasPg(r)) {
        cerrarLectura();
        return false;
    }
    return true;
}

// The columns of a result or of a described statement, as the direct reads give them; false (none
// kept) where a column has a type only Qt converts.
bool Consulta::columnasPg(pg_result* r)
{
    m_tiposPg.clear();
    m_registroLectura.clear();
    for (int i = 0; i < PQnfields(r); ++i) {
        const QMetaType::Type tipo = TipoQtPg(PQftype(r, i));
        if (tipo == QMetaType::UnknownType) {
            m_tiposPg.clear();
            m_registroLectura.clear();
            return false;
        }
        m_tiposPg.push_back(tipo);
        m_registroLectura.append(QSqlField(QString::fromUtf8(PQfname(r, i)), QMetaType(tipo)));
    }
    return true;
}

void Consulta::fallarLecturaPg(pg_result* r)
{
    pg_conn* pg = directo::Postgres(m_con);
    const FalloMotor f = FalloPostgres(pg, r);
    PQclear(r);
    cerrarLectura();
    LanzarFallo(f);
}

const char* Consulta::valorPg(int i) const
{
    return m_filaCopia != nullptr ? m_campos[static_cast<std::size_t>(i)].valor : PQgetvalue(m_filaPg, 0, i);
}

int Consulta::largoPg(int i) const
{
    return m_filaCopia != nullptr ? m_campos[static_cast<std::size_t>(i)].largo : PQgetlength(m_filaPg, 0, i);
}

bool Consulta::nuloPg(int i) const
{
    return m_filaCopia != nullptr ? m_campos[static_cast<std::size_t>(i)].nulo : PQgetisnull(m_filaPg, 0, i) != 0;
}

void Consulta::AbrirLecturaLarga()
{
    cerrarLectura();
    if (directo::Sqlite(m_con) == nullptr && abrirCopiaPg())
        return;
    AbrirLectura();
}

// Sends the statement as COPY (SELECT ...) TO STDOUT; false (nothing left running) where it is read
// a row at a time instead: not PostgreSQL, the session busy, a value or column type not listed.
bool Consulta::abrirCopiaPg()
{
    pg_conn* pg = nullptr;
    const std::optional<SentenciaPg> s = SentenciaDirecta(m_con, m_q, Texto(), m_params, pg);
    if (!s)
        return false;
    m_sentencia = m_con.NuevaSentencia();
    // COPY takes no bound values: the statement is described first, for the types the server gives
    // its values and its columns.
    const int nValores = static_cast<int>(s->valores.size());
    PGresult* r = PQprepare(pg, "", s->texto.constData(), nValores, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fallarLecturaPg(r);
    PQclear(r);
    r = PQdescribePrepared(pg, "");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fallarLecturaPg(r);
    if (!columnasPg(r)) {
        PQclear(r);
        return false;
    }
    // Each value becomes a setting of the session, bound as the statement would bind it, and the
    // statement reads it cast to the type the server gave the value: the same input of the same text.
    // The sub-select reads it once, as a bound value is, not once per row the filter looks at.
    QByteArray copia = QByteArrayLiteral("COPY (") + s->trozos[0];
    QByteArray fijar;
    std::vector<const char*> valores;
    for (std::size_t k = 0; k < s->marcas.size(); ++k) {
        const int n = s->marcas[k];
        const char* tipo = PQnparams(r) >= n ? NombreTipoPg(PQparamtype(r, n - 1)) : nullptr;
        if (tipo == nullptr) {
            PQclear(r);
            return false;
        }
        const QByteArray nombre = "peln.v" + QByteArray::number(n);
        if (s->nulos[static_cast<std::size_t>(n - 1)])
            copia += "CAST(NULL AS " + QByteArray(tipo) + ")";
        else
            copia += "(SELECT CAST(current_setting('" + nombre + "') AS " + QByteArray(tipo) + "))";
        copia += s->trozos[k + 1];
    }
    PQclear(r);
    copia += ") TO STDOUT";
    for (std::size_t n = 0; n < s->valores.size(); ++n) {
        if (s->nulos[n])
            continue;
        fijar += (fijar.isEmpty() ? "SELECT " : ", ") + QByteArrayLiteral("set_config('peln.v")
            + QByteArray::number(static_cast<qulonglong>(n + 1)) + "', $"
            + QByteArray::number(static_cast<qulonglong>(valores.size() + 1)) + ", false)";
        valores.push_back(s->valores[n].constData());
    }
    if (!valores.empty()) {
        r = PQexecParams(
            pg, fijar.constData(), static_cast<int>(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fallarLecturaPg(r);
        PQclear(r);
    }
    if (PQsendQuery(pg, copia.constData()) != 1)
        fallarLecturaPg(nullptr);
    m_pgLectura = pg;
    m_lecturaPg = true;
    m_copiaPg = true;
    r = PQgetResult(pg);
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        fallarLecturaPg(r);
    PQclear(r);
    m_filaPgLeida = false;
    return true;
}

void Consulta::cerrarLectura()
{
    if (m_lectura != nullptr) {
        m_con.DevolverSqlite(m_textoLectura, m_generacionLectura, m_lectura);
        m_lectura = nullptr;
    }
    if (m_filaPg != nullptr) {
        PQclear(m_filaPg);
        m_filaPg = nullptr;
    }
    if (m_filaCopia != nullptr) {
        PQfreemem(m_filaCopia);
        m_filaCopia = nullptr;
    }
    if (m_copiaPg && m_lecturaPg) {
        char* fila = nullptr;
        while (PQgetCopyData(m_pgLectura, &fila, 0) > 0)
            PQfreemem(fila);
    }
    m_copiaPg = false;
    m_campos.clear();
    if (m_lecturaPg) {
        // Rows not read still come: they are read and dropped so the session is free again.
        directo::TerminarPostgres(m_con);
        m_lecturaPg = false;
    }
    m_filaPgLeida = false;
    m_tiposPg.clear();
}

void Consulta::fallarLectura()
{
    const FalloMotor f = FalloSqlite(directo::Sqlite(m_con));
    cerrarLectura();
    LanzarFallo(f);
}

bool Consulta::Next()
{
    if (m_copiaPg) {
        if (m_filaCopia != nullptr) {
            PQfreemem(m_filaCopia);
            m_filaCopia = nullptr;
        }
        char* fila = nullptr;
        const int n = PQgetCopyData(m_pgLectura, &fila, 0);
        if (n > 0) {
            m_filaCopia = fila;
            if (!PartirFilaCopia(fila, n, m_tiposPg.size(), m_campos))
                LanzarFallo(FalloMotor{
                    CausaError::Otra, QStringLiteral("una fila leída no tiene %1 columnas").arg(m_tiposPg.size())});
            return true;
        }
        // The end of the rows, or a failure: the statement's own result tells which.
        m_copiaPg = false;
        PGresult* r = PQgetResult(m_pgLectura);
        if (n == -1 && PQresultStatus(r) == PGRES_COMMAND_OK) {
            PQclear(r);
            cerrarLectura();
            return false;
        }
        fallarLecturaPg(r);
    }
    if (m_lecturaPg) {
        PGresult* r = m_filaPg;
        if (m_filaPgLeida || r == nullptr) {
            PQclear(m_filaPg);
            r = PQgetResult(m_pgLectura);
        }
        m_filaPg = nullptr;
        m_filaPgLeida = true;
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
            m_filaPg = r;
            return true;
        case PGRES_TUPLES_OK:
            PQclear(r);
            cerrarLectura();
            return false;
        default:
            if (r == nullptr) {
                cerrarLectura();
                return false;
            }
            fallarLecturaPg(r);
        }
    }
    if (m_lectura == nullptr)
        return m_q.next();
    const int r = sqlite3_step(m_lectura);
    // A kept statement that a change of the schema expired is prepared again by its first step:
    // its columns are those it has from then on.
    if (!m_columnasVistas) {
        m_columnasVistas = true;
        registrarColumnasSqlite();
    }
    if (r == SQLITE_ROW)
        return true;
    if (r != SQLITE_DONE)
        fallarLectura();
    return false;
}

QVariant Consulta::Value(const QString& campo) const
{
    const int i = Record().indexOf(campo);
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no existe en la consulta.").arg(campo));
    return Value(i);
}

QVariant Consulta::Value(int i) const
{
    if (enFilaPg()) {
        // As Qt's driver gives them: a null of the column's type, integers as int (bigint as
        // signed or unsigned 64 bits by sign), every decimal kind as double, the rest as text.
        const auto tipo = m_tiposPg[static_cast<std::size_t>(i)];
        if (nuloPg(i))
            return QVariant(QMetaType(tipo));
        const char* v = valorPg(i);
        switch (tipo) {
        case QMetaType::Bool:
            return QVariant(v[0] == 't');
        case QMetaType::Int:
            return QVariant(std::atoi(v));
        case QMetaType::LongLong:
            return v[0] == '-' ? QVariant(QByteArray(v).toLongLong()) : QVariant(QByteArray(v).toULongLong());
        case QMetaType::Double: {
            const std::optional<double> d = NumeroPg(v, largoPg(i));
            return d ? QVariant(*d) : QVariant();
        }
        default:
            return QString::fromUtf8(v, largoPg(i));
        }
    }
    return m_lectura ? valorSqlite(m_lectura, i) : m_q.value(i);
}

bool Consulta::Nulo(int i) const
{
    if (enFilaPg())
        return nuloPg(i);
    return m_lectura ? sqlite3_column_type(m_lectura, i) == SQLITE_NULL : m_q.isNull(i);
}

double Consulta::NumeroONulo(int i) const
{
    if (enFilaPg()) {
        if (nuloPg(i))
            return 0.0;
        switch (m_tiposPg[static_cast<std::size_t>(i)]) {
        case QMetaType::Int:
            return std::atoi(valorPg(i));
        case QMetaType::Double:
            return NumeroPg(valorPg(i), largoPg(i)).value_or(0.0);
        case QMetaType::LongLong: {
            long long n = 0;
            const char* v = valorPg(i);
            const char* fin = v + largoPg(i);
            if (const auto [p, ec] = std::from_chars(v, fin, n); ec == std::errc() && p == fin)
                return static_cast<double>(n);
            break;
        }
        default:
            break;
        }
    }
    if (m_lectura) {
        switch (sqlite3_column_type(m_lectura, i)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_column_int64(m_lectura, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_lectura, i);
        case SQLITE_NULL:
            return 0.0;
        default:
            break;
        }
    }
    return NuloACero(Value(i));
}

int Consulta::Entero(int i) const
{
    if (enFilaPg()) {
        if (nuloPg(i))
            return 0;
        if (m_tiposPg[static_cast<std::size_t>(i)] == QMetaType::Int)
            return std::atoi(valorPg(i));
    }
    if (m_lectura) {
        const int tipo = sqlite3_column_type(m_lectura, i);
        if (tipo == SQLITE_INTEGER)
            return static_cast<int>(sqlite3_column_int64(m_lectura, i));
        if (tipo == SQLITE_NULL)
            return 0;
    }
    return Value(i).toInt();
}

bool Consulta::TextoCrudo(int i, QByteArrayView& bytes) const
{
    if (enFilaPg()) {
        if (nuloPg(i) || m_tiposPg[static_cast<std::size_t>(i)] != QMetaType::QString)
            return false;
        bytes = QByteArrayView(valorPg(i), largoPg(i));
        return true;
    }
    if (m_lectura == nullptr || sqlite3_column_type(m_lectura, i) != SQLITE_TEXT)
        return false;
    const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(m_lectura, i));
    bytes = QByteArrayView(texto, sqlite3_column_bytes(m_lectura, i));
    return true;
}

bool TextoRepetido::Leer(const Consulta& q, int i)
{
    QByteArrayView b;
    const bool conBytes = q.TextoCrudo(i, b);
    if (conBytes && m_conBytes && b == QByteArrayView(m_bytes))
        return false;
    const QString texto = q.Value(i).toString();
    m_conBytes = conBytes;
    if (conBytes)
        m_bytes = b.toByteArray();
    // Without the engine's bytes (a number, a null, another engine) the text itself is compared.
    const bool cambio = !m_leido || texto != m_texto || texto.isNull() != m_texto.isNull();
    m_leido = true;
    m_texto = texto;
    return cambio;
}
} // namespace peln
