// Network management (component "04"): the management platforms that each
// supplier's switching and transmission equipment needs, and a fibre link from
// every exchange to the management centre, with their cost lines.

#include "ApoyoCapexOpex.h"

#include "data/Transaccion.h"

#include <map>
#include <tuple>

namespace peln {

using namespace capex;

namespace {

const QString kGestion = QStringLiteral("04");

// The management items of one supplier, from EspecGESTION.
struct ItemsGestion {
    QString sistema, estacion, software;
};

// EspecGESTION of "04" by supplier: the switching (CX) or the transmission (TX) items.
class CatalogoGestion {
public:
    explicit CatalogoGestion(TDatos& d)
        : m_filas(d.CargarFilas(QStringLiteral("SELECT * FROM EspecGESTION WHERE idComponente = :c ORDER BY "
                                               "idProveedor"),
            {{QStringLiteral("c"), kGestion}}))
        , m_indice(m_filas, {QStringLiteral("idProveedor")})
    {
    }

    ItemsGestion Items(int proveedor, const QString& sufijo) const
    {
        const int f = m_indice.Buscar({proveedor});
        if (f < 0)
            return {};
        const auto item
            = [&](const char* columna) { return Txt(m_filas.Valor(f, QString::fromUtf8(columna) + sufijo)).trimmed(); };
        return {item("idItemSistemaGestion"), item("idItemEstacionTrabajo"), item("idItemSoftwareAdic")};
    }

private:
    FilasMemoria m_filas;
    IndiceFilas m_indice;
};

const QStringList& columnasGrupo()
{
    static const QStringList c = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "IdProveedor",
        "IdEquipo", "Cantidad", "idItemSistemaGestion", "idItemEstacionTrabajo", "idItemSoftware"};
    return c;
}

std::vector<QVariant> filaGrupo(const ClaveEscenario& c, const QVariant& operador, const QVariant& localidad,
    const QVariant& proveedor, const QString& equipo, double cantidad, const ItemsGestion& items)
{
    return {c.IdVersion, c.IdProyecto, c.IdEscenario, operador, localidad, proveedor, TxtONulo(equipo), cantidad,
        TxtONulo(items.sistema), TxtONulo(items.estacion), TxtONulo(items.software)};
}

bool esRSU(const QVariant& clase)
{
    return Txt(clase).trimmed().compare(QStringLiteral("RSU"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TDatos::BlanquearGestion(const ClaveEscenario& c)
{
    FijarClave(c);
    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("InfoGestionCXTX"), c);
    BorrarDeEscenario(QStringLiteral("InfoGestionEnlac"), c);
    for (const char* sub : {"30", "31", "32", "33", "34", "35", "36", "37"})
        BlanqInfoINSUMOS(c.IdVersion, c.IdProyecto, c.IdEscenario, kGestion, QString::fromUtf8(sub));
    tx.Commit();
}

void TDatos::CargarGestionCXTX(const ClaveEscenario& c, bool UnicaCentral)
{
    if (UnicaCentral)
        return;
    FijarClave(c);
    const CatalogoGestion catalogo(*this);
    std::vector<std::vector<QVariant>> filas;

    // Switching: the exchanges that are not RSU, by operator, locality, supplier and equipment type.
    struct Grupo {
        QVariant operador, localidad, proveedor;
        QString equipo;
        int cantidad = 0;
    };
    using ClaveGrupo = std::tuple<qlonglong, QString, bool, qlonglong, QString>;
    std::map<ClaveGrupo, Grupo> grupos;
    const FilasMemoria cx = CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, IdProveedor, idEquipo, ClaseCentral FROM InfoCX WHERE %1")
            .arg(kFiltroEscenario),
        ClaveSql(c));
    for (const auto& f : cx) {
        if (esRSU(f[4]))
            continue;
        const ClaveGrupo k{
            f[0].toLongLong(), Txt(f[1]).toLower(), f[2].isNull(), f[2].toLongLong(), Txt(f[3]).toLower()};
        Grupo& g = grupos[k];
        if (g.cantidad == 0)
            g = {f[0], f[1], f[2], Txt(f[3]), 0};
        ++g.cantidad;
    }
    const auto items = [&](int proveedor, const char* sufijo) {
        const ItemsGestion i = catalogo.Items(proveedor, QString::fromLatin1(sufijo));
        if (i.sistema.isEmpty() && i.estacion.isEmpty() && i.software.isEmpty())
            Advertir(QStringLiteral("El proveedor %1 no tiene items de gestión %2 en EspecGESTION: su gestión queda "
                                    "sin costo.")
                         .arg(proveedor)
                         .arg(QString::fromLatin1(sufijo)));
        return i;
    };
    for (const auto& [k, g] : grupos) {
        const int s = g.proveedor.isNull() ? 0 : g.proveedor.toInt();
        filas.push_back(filaGrupo(c, g.operador, g.localidad, s, g.equipo, g.cantidad, items(s, "CX")));
    }

    // Transmission: the equipment of the PDH routes, then of the SDH rings, per supplier.
    for (const char* tabla : {"InfoRUTA", "InfoAnillos"}) {
        const FilasMemoria tx = CargarFilas(QStringLiteral("SELECT IdOperador, IdLocalidad, idProveedor, "
                                                           "SUM(COALESCE(CantEquipos, 0)) FROM %1 WHERE %2 "
                                                           "GROUP BY IdOperador, IdLocalidad, idProveedor "
                                                           "ORDER BY IdOperador, IdLocalidad, idProveedor")
                                                .arg(Identificador(QString::fromUtf8(tabla)), kFiltroEscenario),
            ClaveSql(c));
        for (const auto& f : tx) {
            const double cantidad = Num(f[3]);
            if (cantidad <= 0)
                continue;
            const int s = f[2].isNull() ? 0 : f[2].toInt();
            filas.push_back(filaGrupo(c, f[0], f[1], f[2], QStringLiteral("TX"), cantidad, items(s, "TX")));
        }
    }
    AgregarFilas(QStringLiteral("InfoGestionCXTX"), columnasGrupo(), filas);
}

void TDatos::CostearGestionCXTX(const ClaveEscenario& c, bool UnicaCentral)
{
    FijarOrigen(idOrigen::GES);
    if (UnicaCentral)
        return;
    FijarClave(c);
    const FilasMemoria grupos = CargarFilas(QStringLiteral("SELECT idItemSistemaGestion, idItemEstacionTrabajo, "
                                                           "idItemSoftware FROM InfoGestionCXTX WHERE %1 "
                                                           "ORDER BY IdInfoGestionCXTX")
                                                .arg(kFiltroEscenario),
        ClaveSql(c));
    PreciosItems precio(*this, c);
    // One platform, workstation and software per group, whatever the group's size.
    std::vector<LineaCosto> lineas;
    for (const auto& g : grupos) {
        const char* subcomponentes[] = {"32", "32", "33"};
        for (int i = 0; i < 3; ++i) {
            const QString item = Txt(g[static_cast<std::size_t>(i)]).trimmed();
            if (item.isEmpty())
                continue;
            LineaCosto l;
            l.idComponente = kGestion;
            l.idSubcomponente = QString::fromUtf8(subcomponentes[i]);
            l.idCentral = 0;
            l.idItem = item;
            l.Cantidad = 1;
            l.CostoUnit = l.CostoTotal = precio(item);
            lineas.push_back(l);
        }
    }
    AgregarINSUMOS(lineas);
}

void TDatos::CargarEnlacesGestion(const ClaveEscenario& c, bool UnicaCentral)
{
    if (UnicaCentral)
        return;
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    // EspecTX has no key: the lowest items come first, an empty one before any code, as the
    // transmission costing reads its first row.
    const FilasMemoria espec = CargarFilas(QStringLiteral("SELECT idItemInsumo, idItemInstalacion FROM EspecTX "
                                                          "WHERE idComponente = :c AND idSubcomponente = :s "
                                                          "ORDER BY COALESCE(idItemInsumo, ''), "
                                                          "COALESCE(idItemInstalacion, '')"),
        {{QStringLiteral("c"), kGestion}, {QStringLiteral("s"), QStringLiteral("31")}});
    const QString fibra = espec.Vacia() ? QString() : Txt(espec.Valor(0, 0)).trimmed();
    const QString instalacion = espec.Vacia() ? QString() : Txt(espec.Valor(0, 1)).trimmed();

    const FilasMemoria cx = CargarFilas(QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, ClaseCentral, "
                                                       "CantAbonadosEnServicio, Latitud, Longitud, Unidades "
                                                       "FROM InfoCX WHERE %1 "
                                                       "ORDER BY IdOperador, IdLocalidad, IdCentral")
                                            .arg(kFiltroEscenario),
        ClaveSql(c));
    // The centre: the most subscribers; on a tie the first in that order. An RSU may be the centre.
    int centro = -1;
    for (int i = 0; i < cx.Cantidad(); ++i)
        if (centro < 0 || Num(cx.Valor(i, 4)) > Num(cx.Valor(centro, 4)))
            centro = i;
    if (centro < 0 || cx.Valor(centro, 2).isNull())
        return;
    const QVariant idCentro = cx.Valor(centro, 2);
    const QString latC = Txt(cx.Valor(centro, 5)), lonC = Txt(cx.Valor(centro, 6)), uniC = Txt(cx.Valor(centro, 7));
    const double factorLE = par.Real(QStringLiteral("FactorLE"));

    static const QStringList columnas = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad",
        "IdCentroGestion", "IdPuntoGestion", "LatitudCentro", "LongitudCentro", "UnidadesCentro", "Latitud", "Longitud",
        "Unidades", "DistanciaACentroGestion", "FactorLE", "DistanciaEnrutamiento", "idRuta", "idItemFibra",
        "idItemInstalacionFibra"};
    std::vector<std::vector<QVariant>> filas;
    int ruta = 0;
    for (const auto& f : cx) {
        if (esRSU(f[3]) || f[2].toLongLong() == idCentro.toLongLong())
            continue;
        const QString lat = Txt(f[5]), lon = Txt(f[6]), uni = Txt(f[7]);
        const double recta = DistanciaCentrales(uni, latC, lonC, lat, lon);
        filas.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, f[0], f[1], idCentro, f[2], TxtONulo(latC),
            TxtONulo(lonC), TxtONulo(uniC), TxtONulo(lat), TxtONulo(lon), TxtONulo(uni), recta, factorLE,
            recta * factorLE, ++ruta, TxtONulo(fibra), TxtONulo(instalacion)});
    }
    if (espec.Vacia() && !filas.empty())
        Advertir(QStringLiteral("EspecTX no tiene la fila del componente %1 y subcomponente 31: los enlaces de gestión "
                                "quedan sin fibra ni su instalación.")
                     .arg(kGestion));
    AgregarFilas(QStringLiteral("InfoGestionEnlac"), columnas, filas);
}

void TDatos::CostearEnlacesGestion(const ClaveEscenario& c, bool UnicaCentral)
{
    if (UnicaCentral)
        return;
    FijarOrigen(idOrigen::GES);
    FijarClave(c);
    const ParametrosEscenario par = ParametrosDe(*this, c);
    // Empty reads as a factor of 1.
    const double u = par.Real(QStringLiteral("FactorUtilizacionCableGestion"), 100.0) / 100.0;
    const double o = par.Real(QStringLiteral("FactorOcupacionGx"), 100.0) / 100.0;
    const FilasMemoria enlaces = CargarFilas(QStringLiteral("SELECT DistanciaEnrutamiento, idRuta, idItemFibra, "
                                                            "idItemInstalacionFibra FROM InfoGestionEnlac WHERE %1 "
                                                            "ORDER BY IdOperador, IdLocalidad, IdCentroGestion, "
                                                            "IdPuntoGestion")
                                                 .arg(kFiltroEscenario),
        ClaveSql(c));
    PreciosItems precio(*this, c);
    Transaccion tx(m_con);
    std::vector<LineaCosto> lineas;
    // The canalization lines of every link go first, in link order, as each link wrote them before
    // the fibre lines; they are written together, in bounded batches.
    std::vector<LineaCosto> canalizacion;
    for (const auto& e : enlaces) {
        const double L = Num(e[0]);
        const double d = LimitarDistancia(L);
        const QString fibra = Txt(e[2]).trimmed();
        const QString instalacion = Txt(e[3]).trimmed();
        // Two fibres per link.
        if (!fibra.isEmpty()) {
            LineaCosto l;
            l.idComponente = kGestion;
            l.idSubcomponente = QStringLiteral("31");
            l.idCentral = 0;
            l.idRuta = e[1];
            l.idItem = fibra;
            l.FactorUtilizacion = u;
            l.Cantidad = 2 * d;
            l.CostoUnit = precio(fibra);
            l.CostoTotal = l.CostoUnit * (u != 0.0 ? 2 * d / u : 2 * d);
            lineas.push_back(l);
        }
        if (!instalacion.isEmpty()) {
            LineaCosto l;
            l.idComponente = kGestion;
            l.idSubcomponente = QStringLiteral("31");
            l.idCentral = 0;
            l.idAnillo = 0;
            l.idItem = instalacion;
            l.Cantidad = 2 * d;
            l.CostoUnit = precio(instalacion);
            l.CostoTotal = l.CostoUnit * (2 * d);
            lineas.push_back(l);
        }
        // Canalization over the uncapped length; its total is not used.
        Currency total;
        CostearEspecTX(c.IdVersion, c.IdLocalidad, kGestion, QStringLiteral("30"), 0, 0, o, L, total, canalizacion);
        if (canalizacion.size() >= 50000) {
            AgregarINSUMOS(canalizacion);
            canalizacion.clear();
        }
    }
    AgregarINSUMOS(canalizacion);
    AgregarINSUMOS(lineas);
    tx.Commit();
}

} // namespace peln
