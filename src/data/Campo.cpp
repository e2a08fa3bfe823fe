#include "Campo.h"

#include "DataSet.h"
#include "Error.h"
#include "Regional.h"
#include "TextoNumero.h"

#include <cmath>
#include <limits>

namespace peln {

namespace valores {

QString ComoTexto(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        // 12.5 rather than 12.500000000000002 from binary noise.
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

bool ComoLogico(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == u"1" || t == u"true" || t == u"t" || t == u"-1" || t == u"si" || t == u"sí";
    }
    return v.toDouble() != 0.0;
}

QDate ComoFecha(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    return d;
}

QDateTime ComoFechaHora(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        const QDate f = ComoFecha(v);
        if (f.isValid())
            d = f.startOfDay();
    }
    return d;
}

QVariant ParaColumna(const QVariant& v, Tipo t)
{
    if (v.isNull())
        return {};
    switch (t) {
    case Tipo::Entero:
    case Tipo::EnteroCorto:
    case Tipo::Autonumerico:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(static_cast<qlonglong>(RedondearEntero(v.toDouble())));
        return QVariant(v.toLongLong());
    case Tipo::Real:
        return QVariant(v.toDouble());
    case Tipo::Moneda:
        return Currency::FromVariant(v).toVariant();
    case Tipo::Logico:
        return QVariant(ComoLogico(v));
    case Tipo::Fecha:
        return QVariant(ComoFecha(v));
    case Tipo::FechaHora:
        return QVariant(ComoFechaHora(v));
    case Tipo::Texto:
    case Tipo::Memo:
        return QVariant(ComoTexto(v));
    case Tipo::Blob:
        return QVariant(v.toByteArray());
    }
    return v;
}

Tipo TipoDeMeta(QMetaType m)
{
    switch (m.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Tipo::Entero;
    case QMetaType::Double:
    case QMetaType::Float:
        return Tipo::Real;
    case QMetaType::Bool:
        return Tipo::Logico;
    case QMetaType::QDate:
        return Tipo::Fecha;
    case QMetaType::QDateTime:
        return Tipo::FechaHora;
    case QMetaType::QByteArray:
        return Tipo::Blob;
    default:
        return Tipo::Texto;
    }
}

namespace {
struct Rango {
    double minimo, maximo;
    QString textoMinimo, textoMaximo;
};
// What each numeric column holds on both engines (ids are 32-bit integers; money is the
// 64-bit ten-thousandths of Currency). Values round half to even into integer columns,
// so the upper bound itself is out (2147483647.5 would give 2147483648).
Rango RangoDe(Tipo t)
{
    switch (t) {
    case Tipo::Entero:
    case Tipo::Autonumerico:
        return {-2147483648.5, 2147483647.5, QStringLiteral("-2147483648"), QStringLiteral("2147483647")};
    case Tipo::EnteroCorto:
        return {-32768.5, 32767.5, QStringLiteral("-32768"), QStringLiteral("32767")};
    case Tipo::Moneda:
        return {-922337203685477.5, 922337203685477.5, QStringLiteral("-922337203685477"),
            QStringLiteral("922337203685477")};
    default:
        return {
            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), QString(), QString()};
    }
}
} // namespace

QVariant ParaCampo(const DefinicionCampo& d, const QVariant& v)
{
    if (v.isNull())
        return {};
    const bool esTexto = v.typeId() == QMetaType::QString;
    const QString texto = esTexto ? v.toString().trimmed() : QString();
    auto invalido = [&]() {
        return ErrorUsuario(
            QStringLiteral("\"%1\" no es un valor válido para el campo \"%2\".").arg(v.toString(), d.Etiqueta()));
    };
    switch (d.tipo) {
    case Tipo::Entero:
    case Tipo::EnteroCorto:
    case Tipo::Autonumerico:
    case Tipo::Real:
    case Tipo::Moneda: {
        if (esTexto && texto.isEmpty())
            return {};
        bool ok = true;
        double x = 0.0;
        if (esTexto) {
            // Typed text reads as the windows show numbers: the one regional separator, no grouping.
            x = TextoANumero(texto, Regional::Actual().decimal, &ok);
            if (!ok)
                throw ErrorUsuario(QStringLiteral("\"%1\" no es un número válido para el campo \"%2\" (el separador "
                                                  "decimal es \"%3\").")
                                       .arg(texto, d.Etiqueta(), QString(Regional::Actual().decimal)));
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong) {
            x = static_cast<double>(v.toLongLong());
        } else {
            x = v.toDouble(&ok);
        }
        if (!ok || !std::isfinite(x))
            throw invalido();
        // A number the column cannot hold is refused, never wrapped into another value.
        if (const Rango r = RangoDe(d.tipo); x < r.minimo || x >= r.maximo)
            throw ErrorUsuario(QStringLiteral("El valor \"%1\" está fuera del rango del campo \"%2\" (de %3 a %4).")
                                   .arg(esTexto ? texto : v.toString(), d.Etiqueta(), r.textoMinimo, r.textoMaximo));
        // A fraction typed into a whole-number column is refused, never rounded.
        const bool entero = d.tipo != Tipo::Real && d.tipo != Tipo::Moneda;
        if (esTexto && entero && x != std::floor(x))
            throw ErrorUsuario(
                QStringLiteral("\"%1\" no es un número entero válido para el campo \"%2\".").arg(texto, d.Etiqueta()));
        return ParaColumna(esTexto ? QVariant(x) : v, d.tipo);
    }
    case Tipo::Fecha:
    case Tipo::FechaHora: {
        if (esTexto && texto.isEmpty())
            return {};
        const QVariant r = ParaColumna(v, d.tipo);
        const bool valido = d.tipo == Tipo::Fecha ? r.toDate().isValid() : r.toDateTime().isValid();
        if (!valido)
            throw invalido();
        return r;
    }
    case Tipo::Logico:
        return ParaColumna(v, d.tipo);
    case Tipo::Texto:
    case Tipo::Memo:
        return QVariant(ComoTexto(v));
    case Tipo::Blob:
        return v;
    }
    return v;
}

} // namespace valores

const DefinicionCampo& Campo::Definicion() const
{
    return m_ds->Field(m_indice);
}

QVariant Campo::Value() const
{
    return m_ds->Valor(m_indice);
}

bool Campo::IsNull() const
{
    const QVariant v = Value();
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Campo::AsString() const
{
    return valores::ComoTexto(Value());
}

int Campo::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

qint64 Campo::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString)
        return RedondearEntero(v.toDouble());
    return v.toLongLong();
}

double Campo::AsFloat() const
{
    return NuloACero(Value());
}

Currency Campo::AsCurrency() const
{
    return Currency::FromVariant(Value());
}

bool Campo::AsBoolean() const
{
    return valores::ComoLogico(Value());
}

QDate Campo::AsDate() const
{
    return valores::ComoFecha(Value());
}

QDateTime Campo::AsDateTime() const
{
    return valores::ComoFechaHora(Value());
}

void Campo::SetValue(const QVariant& v)
{
    m_ds->SetValor(m_indice, v);
}

} // namespace peln
