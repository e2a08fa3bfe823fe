#include "FilasTrafico.h"

#include "data/Dialecto.h"
#include "data/Transaccion.h"

namespace peln::trafico {

namespace {

void Asignar(int& campo, const QVariant& v)
{
    campo = v.isNull() ? 0 : static_cast<int>(RedondearEntero(v.toDouble()));
}

void Asignar(double& campo, const QVariant& v)
{
    campo = NuloACero(v);
}

void Asignar(QString& campo, const QVariant& v)
{
    campo = v.toString();
}

void Asignar(QVariant& campo, const QVariant& v)
{
    campo = v;
}

void Asignar(Currency& campo, const QVariant& v)
{
    campo = Currency::FromVariant(v);
}

QVariant Valor(const Currency& c)
{
    return c.toVariant();
}

QVariant Valor(const QVariant& v)
{
    return v;
}

template <class T> QVariant Valor(const T& v)
{
    return QVariant::fromValue(v);
}

template <class Fila> QStringList Nombres()
{
    QStringList n;
    Fila muestra;
    Campos(muestra, [&](const char* nombre, auto&) { n << QString::fromLatin1(nombre); });
    return n;
}

template <class Fila>
std::vector<Fila> Leer(TDatos& d, const QString& tabla, const ClaveEscenario& c, const QString& orden)
{
    const QStringList nombres = Nombres<Fila>();
    const FilasMemoria m
        = d.CargarFilas(QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4")
                            .arg(nombres.join(QStringLiteral(", ")), Identificador(tabla), FiltroEscenario(), orden),
            ValoresEscenario(c));
    std::vector<int> columnas;
    for (const QString& n : nombres)
        columnas.push_back(m.Columna(n));
    std::vector<Fila> filas;
    filas.reserve(static_cast<std::size_t>(m.Cantidad()));
    for (const auto& valores : m) {
        Fila r;
        std::size_t i = 0;
        Campos(
            r, [&](const char*, auto& campo) { Asignar(campo, valores.at(static_cast<std::size_t>(columnas[i++]))); });
        filas.push_back(std::move(r));
    }
    return filas;
}

template <class Fila>
void Escribir(TDatos& d, const QString& tabla, const ClaveEscenario& c, const std::vector<Fila>& filas)
{
    std::vector<std::vector<QVariant>> valores;
    valores.reserve(filas.size());
    for (const Fila& r : filas) {
        std::vector<QVariant> v;
        Campos(r, [&](const char*, const auto& campo) { v.push_back(Valor(campo)); });
        valores.push_back(std::move(v));
    }
    Transaccion tx(d.Connection());
    d.BorrarDeEscenario(tabla, c);
    d.AgregarFilas(tabla, Nombres<Fila>(), valores);
    tx.Commit();
}

} // namespace

std::vector<TDatos::FilaInfoTR> LeerInfoTR(TDatos& d, const ClaveEscenario& c)
{
    return Leer<TDatos::FilaInfoTR>(
        d, QStringLiteral("InfoTR"), c, QStringLiteral("ORDER BY IdOperador, IdLocalidad, IdCentral"));
}

void EscribirInfoTR(TDatos& d, const ClaveEscenario& c, const std::vector<TDatos::FilaInfoTR>& filas)
{
    Escribir(d, QStringLiteral("InfoTR"), c, filas);
}

std::vector<TDatos::FilaRuta> LeerInfoRUTA(TDatos& d, const ClaveEscenario& c)
{
    // The "ruta" key, then what tells apart a route stored in both directions (both rows stay).
    return Leer<TDatos::FilaRuta>(d, QStringLiteral("InfoRUTA"), c,
        QStringLiteral("ORDER BY ")
            + TerminosNulosPrimero({QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"),
                QStringLiteral("idOperadorOrigen"), QStringLiteral("IdCentralOrigen"),
                QStringLiteral("IdOperadorDestino"), QStringLiteral("IdCentralDestino"), QStringLiteral("TipoRuta"),
                QStringLiteral("idCentralSuperior"), QStringLiteral("ClaseCentralOrigen"),
                QStringLiteral("ClaseCentralDestino"), QStringLiteral("Unidades"), QStringLiteral("LongitudLineaRecta"),
                QStringLiteral("LongitudEnrutamiento")}));
}

void EscribirInfoRUTA(TDatos& d, const ClaveEscenario& c, const std::vector<TDatos::FilaRuta>& filas)
{
    Escribir(d, QStringLiteral("InfoRUTA"), c, filas);
}

} // namespace peln::trafico
