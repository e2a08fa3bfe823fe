#include "MotorDirecto.h"

#include "Conexion.h"

#include <QDateTime>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace peln {

namespace directo {

sqlite3* Sqlite(Conexion& con)
{
    return con.Sqlite();
}

pg_conn* Postgres(Conexion& con)
{
    const QVariant h = con.db().driver()->handle();
    // Qt names the type after the struct behind libpq's typedef.
    if (h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0))
        return *static_cast<pg_conn* const*>(h.data());
    return nullptr;
}

bool PostgresOcupada(Conexion& con)
{
    pg_conn* pg = Postgres(con);
    return pg != nullptr && PQtransactionStatus(pg) == PQTRANS_ACTIVE;
}

void TerminarPostgres(Conexion& con)
{
    if (pg_conn* pg = Postgres(con))
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
}

bool EsNulo(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

bool CopiarAscii(const QString& t, char* destino)
{
    const QChar* u = t.constData();
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (u[k].unicode() >= 0x80)
            return false;
        destino[k] = static_cast<char>(u[k].unicode());
    }
    return true;
}

int VincularSqlite(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (EsNulo(v))
        return sqlite3_bind_null(st, i);
    // Text goes in as UTF-8, the file's own encoding: the same bytes Qt's UTF-16 binding ends with,
    // without the engine converting every value itself. Short ASCII texts (codes, names) are copied
    // straight into the statement, with no buffer of their own.
    const auto texto = [&](const QString& t) {
        constexpr qsizetype kCorto = 256;
        if (char corto[kCorto]; t.size() <= kCorto && CopiarAscii(t, corto))
            return sqlite3_bind_text(st, i, corto, static_cast<int>(t.size()), SQLITE_TRANSIENT);
        const QByteArray u = t.toUtf8();
        return sqlite3_bind_text(st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    };
    // Numbers are read straight from the variant: its type is known, no conversion is needed.
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(st, i, *static_cast<const int*>(v.constData()));
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, *static_cast<const bool*>(v.constData()) ? 1 : 0);
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, *static_cast<const double*>(v.constData()));
    case QMetaType::UInt:
        return sqlite3_bind_int64(st, i, *static_cast<const uint*>(v.constData()));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, *static_cast<const qlonglong*>(v.constData()));
    case QMetaType::QDateTime:
        return texto(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return texto(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return texto(*static_cast<const QString*>(v.constData()));
    default:
        return texto(v.toString());
    }
}

} // namespace directo

} // namespace peln
