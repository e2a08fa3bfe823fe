// The two cost-line rules: every new line of InfoINSUMOS and InfoOTROSOPEX is
// stamped with the run context, and an empty or zero utilisation factor is
// stored as 1. Money is stored rounded to four decimals.

#include "Datos.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"

namespace peln {

namespace {

QVariant factorUtilizacion(const QVariant& f)
{
    if (f.isNull() || (f.typeId() == QMetaType::QString && f.toString().trimmed().isEmpty()) || f.toDouble() == 0.0)
        return 1.0;
    return f.toDouble();
}

const QStringList& columnasINSUMOS()
{
    static const QStringList c = {"idVersion", "idProyecto", "idEscenario", "idOperador", "idLocalidad", "idOrigen",
        "idComponente", "idSubcomponente", "idCentral", "idAnillo", "idRuta", "idItem", "Capacidad", "Cantidad",
        "CostoUnit", "FactorUtilizacion", "CostoTotal"};
    return c;
}

const QStringList& columnasOTROSOPEX()
{
    static const QStringList c
        = {"idVersion", "idProyecto", "idEscenario", "idOperador", "idLocalidad", "idOrigen", "idComponente",
            "idSubcomponente", "idItem", "Capacidad", "Cantidad", "CostoUnit", "FactorUtilizacion", "CostoTotal"};
    return c;
}

} // namespace

void TDatos::agregarLineas(const QString& tabla, const std::vector<LineaCosto>& lineas, bool conUbicacion)
{
    std::vector<std::vector<QVariant>> filas;
    filas.reserve(lineas.size());
    const ContextoCorrida& c = m_contexto;
    const QStringList& columnas = conUbicacion ? columnasINSUMOS() : columnasOTROSOPEX();
    for (const LineaCosto& l : lineas) {
        // A line whose catalogue gave no item costs nothing: said in the run log.
        if (l.idItem.trimmed().isEmpty() && l.CostoTotal == Currency()) {
            const auto txt = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : v.toString(); };
            Advertir(QStringLiteral("Línea de costo sin item en %1 (origen %2, componente %3, subcomponente %4, "
                                    "central %5, anillo %6, ruta %7): se costea en 0.")
                         .arg(tabla, c.Origen, l.idComponente, l.idSubcomponente, txt(l.idCentral), txt(l.idAnillo),
                             txt(l.idRuta)));
        }
        std::vector<QVariant> f;
        // Sized once: a national run writes over a million lines.
        f.reserve(static_cast<std::size_t>(columnas.size()));
        f.insert(f.end(),
            {c.IdVersion, c.IdProyecto, c.IdEscenario, c.IdOperador, c.IdLocalidad, c.Origen, l.idComponente,
                l.idSubcomponente});
        if (conUbicacion) {
            f.push_back(l.idCentral);
            f.push_back(l.idAnillo);
            f.push_back(l.idRuta);
        }
        f.push_back(l.idItem);
        f.push_back(l.Capacidad.isNull() ? QVariant()
                                         : QVariant(static_cast<qlonglong>(RedondearEntero(l.Capacidad.toDouble()))));
        f.push_back(l.Cantidad);
        f.push_back(l.CostoUnit.toVariant());
        f.push_back(factorUtilizacion(l.FactorUtilizacion));
        f.push_back(l.CostoTotal.toVariant());
        filas.push_back(std::move(f));
    }
    AgregarFilas(tabla, columnas, filas);
}

void TDatos::AgregarINSUMOS(const LineaCosto& linea)
{
    agregarLineas(QStringLiteral("InfoINSUMOS"), {linea}, true);
}

void TDatos::AgregarINSUMOS(const std::vector<LineaCosto>& lineas)
{
    agregarLineas(QStringLiteral("InfoINSUMOS"), lineas, true);
}

void TDatos::AgregarOTROSOPEX(const LineaCosto& linea)
{
    agregarLineas(QStringLiteral("InfoOTROSOPEX"), {linea}, false);
}

void TDatos::AgregarOTROSOPEX(const std::vector<LineaCosto>& lineas)
{
    agregarLineas(QStringLiteral("InfoOTROSOPEX"), lineas, false);
}

namespace {

int blanquear(Conexion& con, const QString& tabla, int v, int p, int e, const QString& comp, const QString& sub)
{
    return Consulta::Ejecutar(con,
        QStringLiteral("DELETE FROM %1 WHERE idVersion = :v AND idProyecto = :p AND idEscenario = :e AND ")
                .arg(Identificador(tabla))
            + TDatos::FiltroComponente(con.dialecto()),
        {{QStringLiteral("v"), v}, {QStringLiteral("p"), p}, {QStringLiteral("e"), e}, {QStringLiteral("c"), comp},
            {QStringLiteral("s"), sub}});
}

} // namespace

QString TDatos::FiltroComponente(const Dialecto& d)
{
    return QStringLiteral("%1 = :c AND %2 = :s")
        .arg(d.PorBytes(QStringLiteral("idComponente")), d.PorBytes(QStringLiteral("idSubcomponente")));
}

int TDatos::BlanqInfoINSUMOS(
    int IdVersion, int IdProyecto, int IdEscenario, const QString& IdComponente, const QString& IdSubcomponente)
{
    return blanquear(
        m_con, QStringLiteral("InfoINSUMOS"), IdVersion, IdProyecto, IdEscenario, IdComponente, IdSubcomponente);
}

int TDatos::BlanqInfoOTROSOPEX(
    int IdVersion, int IdProyecto, int IdEscenario, const QString& IdComponente, const QString& IdSubcomponente)
{
    return blanquear(
        m_con, QStringLiteral("InfoOTROSOPEX"), IdVersion, IdProyecto, IdEscenario, IdComponente, IdSubcomponente);
}

} // namespace peln
