// Boxes and strips of the PE step: the scenario's box and strip counts with their item, keraunic
// level, protection and aerial shares into infoCAJAS, then priced: strips as they are, boxes split
// between pole and wall network by the exchange's aerial shares, small pole boxes partly protected.

#include "RedesPlantaExterna.h"

#include "data/Transaccion.h"

#include <algorithm>
#include <map>

namespace peln {

using namespace plantaexterna;

namespace {

// One infoCAJAS row.
struct FilaCaja {
    QVariant idOperador, idLocalidad, idCentral, tipoRed, tipoElemento, capacidad, idItem, cantidad, nivel, porcProtecc,
        redPostes, redMural, porcPostes, porcMural;
};

std::vector<FilaCaja> ArmarCajas(TDatos& d, const ClaveEscenario& c)
{
    const FilasMemoria cajas = d.CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, TipoRed, TipoElementoDest, Capacidad, "
                       "CantidadTotal FROM CantCajas WHERE %1 "
                       "ORDER BY IdOperador, IdLocalidad, IdCentral, TipoRed, TipoElementoDest, Capacidad")
            .arg(kFiltroEscenario),
        ClaveSql(c));
    const FilasMemoria equivalencias
        = d.CargarFilas(QStringLiteral("SELECT TipoElemento, idEquivalente FROM Equivalencias ORDER BY TipoElemento"));
    const IndiceFilas porTipo(equivalencias, {QStringLiteral("TipoElemento")});
    const FilasMemoria pe = LeerInfoPE(d, c);
    const IndiceFilas pePorCentral(pe, {QStringLiteral("IdCentral")});
    // A typification repeated for an exchange and network would repeat its boxes: the lowest level counts.
    const FilasMemoria tipif = d.CargarFilas(QStringLiteral("SELECT IdCentral, TipoRed, NivelCeramico FROM TipifCer "
                                                            "WHERE %1 ORDER BY IdCentral, TipoRed, "
                                                            "COALESCE(NivelCeramico, -1)")
                                                 .arg(kFiltroEscenario),
        ClaveSql(c));
    const IndiceFilas tipifPorCentral(tipif, {QStringLiteral("IdCentral"), QStringLiteral("TipoRed")});
    const FilasMemoria niveles
        = d.CargarFilas(QStringLiteral("SELECT nivel, Tipored, PorcProtecc FROM NivelesCer ORDER BY nivel, Tipored"));
    const IndiceFilas porNivel(niveles, {QStringLiteral("nivel"), QStringLiteral("Tipored")});

    std::vector<FilaCaja> filas;
    // Direct rows first, then secondary rows; both keep a box without a keraunic typification.
    for (const auto& [red, sufijo] :
        {std::pair{QStringLiteral("D"), QStringLiteral("Dir")}, std::pair{QStringLiteral("S"), QStringLiteral("Sec")}})
        for (const auto& r : cajas) {
            if (r[3].toString().compare(red, Qt::CaseInsensitive) != 0)
                continue;
            const int eq = porTipo.Buscar({r[4]});
            const int p = pePorCentral.Buscar({r[2]});
            if (eq < 0 && p >= 0)
                d.Advertir(QStringLiteral("El tipo de elemento %1 no está en Equivalencias: las cajas de la central %2 "
                                          "(red %3, capacidad %4) quedan sin costear.")
                               .arg(r[4].toString(), r[2].toString(), r[3].toString(), r[5].toString()));
            if (eq < 0 || p < 0)
                continue;
            FilaCaja f{r[0], r[1], r[2], r[3], r[4], r[5], equivalencias[eq][1], r[6]};
            if (const int t = tipifPorCentral.Buscar({r[2], r[3]}); t >= 0) {
                f.nivel = tipif[t][2];
                if (const int n = porNivel.Buscar({tipif[t][2], tipif[t][1]}); n >= 0)
                    f.porcProtecc = niveles[n][2];
            }
            f.redPostes = pe.Valor(p, QStringLiteral("idRedAereaPostes"));
            f.redMural = pe.Valor(p, QStringLiteral("idRedAereaMural"));
            f.porcPostes = pe.Valor(p, QStringLiteral("PorcRedAereaPostes") + sufijo);
            f.porcMural = pe.Valor(p, QStringLiteral("PorcRedAereaMural") + sufijo);
            filas.push_back(std::move(f));
        }
    return filas;
}

// The priced lines of one row: a strip row as it is; boxes on poles (some protected) and on walls.
void LineasCaja(ConsultasPaso& q, const FilaCaja& f, const QString& sub, std::vector<LineaCosto>& lineas)
{
    const double b = Num(f.capacidad);
    double Pp = Num(f.porcPostes);
    if (Pp == 0 && Num(f.porcMural) == 0)
        Pp = 100;
    if (f.cantidad.isNull() || Num(f.cantidad) <= 0)
        return;
    const double N = Num(f.cantidad);
    const QString item = Recortado(f.idItem);
    const bool sinPrecio = item.isEmpty() || f.idLocalidad.isNull();
    const auto linea = [&](const QString& itemLinea, double cantidad) {
        const Currency precio = sinPrecio ? Currency() : q.PrecioDeItem(itemLinea, f.idLocalidad.toString(), b);
        lineas.push_back(Linea01(sub, f.idCentral, itemLinea, cantidad, precio, precio * cantidad, b));
    };
    const auto conSufijo = [&](const char* sufijo) { return item.isEmpty() ? item : item + QLatin1String(sufijo); };

    if (f.tipoElemento.toString().compare(QStringLiteral("C"), Qt::CaseInsensitive) != 0) {
        linea(item, N);
        return;
    }
    const double postes = Redondear(N * Pp / 100);
    const double muros = std::max(0.0, N - postes);
    if (b <= 20) {
        // Protected boxes come out of the pole boxes and never exceed them.
        const double protegidas = std::min(postes, Redondear(N * Num(f.porcProtecc) / 100));
        if (protegidas > 0)
            linea(conSufijo("-PROT"), protegidas);
        if (postes - protegidas > 0)
            linea(conSufijo("-EN-POSTE"), postes - protegidas);
    } else if (postes > 0) {
        linea(conSufijo("-EN-POSTE"), postes);
    }
    if (muros > 0)
        linea(conSufijo("-MURAL"), muros);
}

} // namespace

void TDatos::CalcularCajasStrips(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::CAJST);
    FijarClave(c);
    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("infoCAJAS"), c);
    const std::vector<FilaCaja> filas = ArmarCajas(*this, c);

    std::vector<std::vector<QVariant>> guardar;
    for (const FilaCaja& f : filas)
        guardar.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, f.idOperador, f.idLocalidad, f.idCentral,
            f.tipoRed, f.tipoElemento, f.capacidad, f.idItem, f.cantidad, f.nivel, f.porcProtecc, f.redPostes,
            f.redMural, f.porcPostes, f.porcMural});
    AgregarFilas(QStringLiteral("infoCAJAS"),
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("idOperador"), QStringLiteral("idLocalidad"), QStringLiteral("IdCentral"),
            QStringLiteral("tipoRed"), QStringLiteral("TipoElementoDest"), QStringLiteral("capacidad"),
            QStringLiteral("idItem"), QStringLiteral("CantidadTotal"), QStringLiteral("NivelCeramico"),
            QStringLiteral("PorcProtecc"), QStringLiteral("idRedAereaPostes"), QStringLiteral("idRedAereaMural"),
            QStringLiteral("PorcRedAereaPostes"), QStringLiteral("PorcRedAereaMural")},
        guardar);

    // The rows are already in the table's order; the direct walk first, then the secondary one.
    ConsultasPaso q(*this);
    std::vector<LineaCosto> lineas;
    for (const auto& [red, sub] :
        {std::pair{QStringLiteral("D"), QStringLiteral("02")}, std::pair{QStringLiteral("S"), QStringLiteral("03")}})
        for (const FilaCaja& f : filas)
            if (f.tipoRed.toString().compare(red, Qt::CaseInsensitive) == 0)
                LineasCaja(q, f, sub, lineas);
    EscribirLineas(*this, lineas);
    tx.Commit();
}

} // namespace peln
