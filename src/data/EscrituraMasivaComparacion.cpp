/*
 * Tells whether the table's rows that meet a condition already equal a given set of rows, so that
 * a caller can skip writing them. Each row, stored or given, becomes one byte string: for each
 * column, a tag letter for the kind of value and then its raw bytes. The two lists of strings are
 * sorted and compared whole. Any value whose stored form cannot be predicted makes the answer
 * false.
 */
#include "EscrituraMasiva.h"
#include "EscrituraMasivaInterna.h"

#include "Consulta.h"
#include "Dialecto.h"
#include "Error.h"
#include "MotorDirecto.h"
#include "schema/Esquema.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace peln {

using namespace masiva;

namespace {

// A value as a column of that kind keeps it, appended as bytes that compare and sort; false when
// the column would turn it into something else, or keeps it in a way not compared here.
bool formaGuardada(QByteArray& out, const QVariant& v, Tipo tipo)
{
    // A null gets the lone tag 'N' whatever the column's kind, so it matches only a stored null.
    if (directo::EsNulo(v)) {
        out += 'N';
        return true;
    }
    // Integers up to 2^53 are exact as doubles too, so both kinds of column take them unchanged.
    constexpr qint64 kExacto = qint64(1) << 53;
    // Only these integer types are accepted, and only within ±2^53; ULongLong, Bool and any other
    // type make the lambda return false.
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
        // A double with no fraction counts as an integer: 3.0 is encoded as 'I' followed by the 8
        // bytes of 3, so it matches a stored 3. A value of 3.5 gives false.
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
        // The comparison -0.0 == 0.0 holds, so this step replaces a negative zero with positive
        // zero and gives it the same bytes as a stored 0.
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
        // The length goes before the UTF-16 units so that neighbouring columns cannot run
        // together: "ab","c" and "a","bc" give different bytes.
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
    // The caller must name every column of the schema's table, so an unknown table or a different
    // count of columns is answered false.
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
    // A column named twice leaves fewer distinct names than the table has columns, so one column
    // would go unchecked.
    if (static_cast<std::size_t>(nombradas.size()) != t->columnas.size())
        return false;
    // A row of the wrong width throws ErrorUsuario before any query runs.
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
    // Sorting makes row order irrelevant but keeps counts: two equal given rows need two equal
    // stored rows.
    std::sort(nuevas.begin(), nuevas.end());
    std::sort(guardadas.begin(), guardadas.end());
    return nuevas == guardadas;
}

} // namespace peln
