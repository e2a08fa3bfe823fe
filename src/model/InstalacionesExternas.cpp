// What is installed per subscriber: the external installations of the subscribers served from
// poles and walls (infoABO, subcomponents "02" direct and "03" secondary) and the wireless access
// of the subscribers served without wires (subcomponent "04").

#include "RedesPlantaExterna.h"

#include "data/Transaccion.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace peln {

using namespace plantaexterna;

namespace {

// One infoABO row.
struct FilaABO {
    QVariant idOperador, idLocalidad;
    int idCentral = 0;
    QString tipoRed;
    QVariant idInstalacion, idItem, cantidad;
    double abonados = 0;
    QVariant totalItems;
};

// One of the four inserts: a network, the installation type of a mounting and its subscribers.
struct InsercionABO {
    const char* tipoRed;
    const char* tipo;
    const char* abonados;
};

const InsercionABO kInsercionesABO[] = {
    {"D", "idInstalacionesPostes", "CantAbonadosPosteDir"},
    {"D", "idInstalacionesMural", "CantAbonadosMuroDir"},
    {"S", "idInstalacionesPostes", "CantAbonadosPosteSec"},
    {"S", "idInstalacionesMural", "CantAbonadosMuroSec"},
};

QString TextoClave(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("\x01") : v.toString().toLower();
}

std::vector<FilaABO> ArmarABO(TDatos& d, const ClaveEscenario& c)
{
    const FilasMemoria pe = LeerInfoPE(d, c);
    const FilasMemoria redes = d.CargarFilas(QStringLiteral("SELECT idRedAerea FROM RedAerea ORDER BY idRedAerea"));
    const IndiceFilas porRed(redes, {QStringLiteral("idRedAerea")});
    const FilasMemoria detalle = d.CargarFilas(
        QStringLiteral("SELECT idRedAerea, idItem, Cantidad FROM RedAereaDet ORDER BY idRedAerea, calibre, idItem"));
    std::multimap<QString, int> detallePorTipo;
    for (int i = 0; i < detalle.Cantidad(); ++i)
        detallePorTipo.emplace(detalle[i][0].toString().toLower(), i);

    std::vector<FilaABO> filas;
    for (const InsercionABO& ins : kInsercionesABO) {
        // Each insert is distinct: gauges of one type with the same item and quantity give one row.
        std::set<std::tuple<int, QString, QString>> vistas;
        for (int i = 0; i < pe.Cantidad(); ++i) {
            const QVariant abonados = pe.Valor(i, QString::fromLatin1(ins.abonados));
            const QVariant tipo = pe.Valor(i, QString::fromLatin1(ins.tipo));
            if (abonados.isNull() || abonados.toDouble() <= 0 || tipo.isNull())
                continue;
            const int red = porRed.Buscar({tipo});
            const auto [desde, hasta] = detallePorTipo.equal_range(tipo.toString().toLower());
            if (desde == hasta)
                d.Advertir(
                    QStringLiteral("La instalación %1 no tiene items (RedAereaDet): los abonados de la central %2 "
                                   "(red %3) quedan sin instalación externa.")
                        .arg(tipo.toString(), pe.Valor(i, QStringLiteral("IdCentral")).toString(),
                            QString::fromLatin1(ins.tipoRed)));
            for (auto it = desde; it != hasta; ++it) {
                const auto& r = detalle[it->second];
                const int central = pe.Valor(i, QStringLiteral("IdCentral")).toInt();
                if (!vistas.insert({central, TextoClave(r[1]), TextoClave(r[2])}).second)
                    continue;
                FilaABO f;
                f.idOperador = pe.Valor(i, QStringLiteral("IdOperador"));
                f.idLocalidad = pe.Valor(i, QStringLiteral("IdLocalidad"));
                f.idCentral = central;
                f.tipoRed = QString::fromLatin1(ins.tipoRed);
                f.idInstalacion = red < 0 ? QVariant() : redes[red][0];
                f.idItem = r[1];
                f.cantidad = r[2];
                f.abonados = Redondear(abonados.toDouble());
                f.totalItems = r[2].isNull() ? QVariant() : QVariant(f.abonados * r[2].toDouble());
                filas.push_back(std::move(f));
            }
        }
    }
    return filas;
}

} // namespace

void TDatos::CalcularInstalacionesExternas(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::EXT);
    FijarClave(c);
    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("infoABO"), c);
    std::vector<FilaABO> filas = ArmarABO(*this, c);

    std::vector<std::vector<QVariant>> guardar;
    for (const FilaABO& f : filas)
        guardar.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, f.idOperador, f.idLocalidad, f.idCentral,
            f.tipoRed, f.idInstalacion, f.idItem, f.cantidad, f.abonados, f.totalItems});
    AgregarFilas(QStringLiteral("infoABO"),
        {QStringLiteral("IdVersion"), QStringLiteral("idProyecto"), QStringLiteral("idEscenario"),
            QStringLiteral("idOperador"), QStringLiteral("idLocalidad"), QStringLiteral("IdCentral"),
            QStringLiteral("TipoRed"), QStringLiteral("idInstalacion"), QStringLiteral("idItem"),
            QStringLiteral("Cantidad"), QStringLiteral("CantAbonados"), QStringLiteral("TotalItems")},
        guardar);

    // Every row is costed (two mountings with the same type and count are two rows); by exchange,
    // ties in the order of writing.
    std::stable_sort(
        filas.begin(), filas.end(), [](const FilaABO& a, const FilaABO& b) { return a.idCentral < b.idCentral; });
    ConsultasPaso q(*this);
    std::vector<LineaCosto> lineas;
    for (const auto& [red, sub] :
        {std::pair{QStringLiteral("D"), QStringLiteral("02")}, std::pair{QStringLiteral("S"), QStringLiteral("03")}})
        for (const FilaABO& f : filas) {
            if (f.tipoRed != red || f.totalItems.isNull() || f.totalItems.toDouble() <= 0)
                continue;
            const QString item = Recortado(f.idItem);
            const double cantidad = f.totalItems.toDouble();
            const Currency precio = q.PrecioDeItem(item, f.idLocalidad.toString(), 1);
            lineas.push_back(Linea01(sub, f.idCentral, item, cantidad, precio, precio * cantidad));
        }
    EscribirLineas(*this, lineas);
    tx.Commit();
}

void TDatos::CalcularInalambrica(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::INA);
    FijarClave(c);
    Transaccion tx(m_con);
    const FilasMemoria pe = LeerInfoPE(*this, c);
    BlanqInfoINSUMOS(c.IdVersion, c.IdProyecto, c.IdEscenario, QStringLiteral("01"), QStringLiteral("04"));
    ConsultasPaso q(*this);
    std::vector<LineaCosto> lineas;
    for (int i = 0; i < pe.Cantidad(); ++i) {
        const QVariant item = pe.Valor(i, QStringLiteral("idItemInalambrica"));
        if (Recortado(item).isEmpty())
            continue;
        // An empty count is 0: the other count is still costed.
        const double n = RoundHalfEven(Num(pe.Valor(i, QStringLiteral("CantAbonadosInalamRes")))
            + Num(pe.Valor(i, QStringLiteral("CantAbonadosInalamNoRes"))));
        if (n <= 0)
            continue;
        const Currency precio
            = q.PrecioDeItem(item.toString(), pe.Valor(i, QStringLiteral("IdLocalidad")).toString(), 1);
        lineas.push_back(Linea01(
            QStringLiteral("04"), pe.Valor(i, QStringLiteral("IdCentral")), item.toString(), n, precio, precio * n));
    }
    EscribirLineas(*this, lineas);
    tx.Commit();
}

} // namespace peln
