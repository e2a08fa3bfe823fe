// Switching, first method of the CX step: one InfoCX row per exchange with its
// equivalent equipment and traffic, and the E1s of its subscriber and trunk
// stages; tandem routes then move their E1s onto the trunk stage of their
// destination exchange.

#include "ApoyoCosteo.h"

#include "data/Transaccion.h"
#include "model/MatrizTrafico.h"

#include <QHash>
#include <algorithm>

namespace peln {

using namespace costeo;

namespace {

// Columns copied from Centrales, in the order of the InfoCX insert.
const QStringList& columnasCentral()
{
    // Copied unchanged from each Centrales row, right after the five key columns of the insert.
    // The same list fills the insert's column names.
    static const QStringList c = {"IdCentral", "Descripcion", "VersionCentral", "ClaseCentral", "Latitud", "Longitud",
        "Unidades", "CantLineasEnEquipo", "CantLineasAlambrica", "CantLineasInalambrica", "CantAbonadosEnServicio",
        "CantAbonadosAlamRes", "CantAbonadosAlamNoRes", "CantAbonadosInalamRes", "CantAbonadosInalamNoRes",
        "TrafPromAbonadoRes", "TrafPromAbonadoNoRes", "TrafPromTotalAbonado", "PorcTrafLocal", "PorcTrafOtrasRedes",
        "PorcTrafCentralesLocales", "PorcTrafCentralSuperior", "TecnologiaInalam"};
    return c;
}

// Traffic columns copied from InfoTR (BHCA comes from BHCATotal).
const QStringList& columnasTrafico()
{
    // Taken from the InfoTR row found by exchange number alone; all are null when there is none.
    static const QStringList c
        = {"TrafSaliente", "TrafEntrante", "TrafOtrosOperadores", "TrafDinamico", "E1Senalizacion"};
    return c;
}

// Equipment columns that start at 0.
const QStringList& columnasEnCero()
{
    // One 0 is pushed per name, so the values stay aligned with the columns added from this list.
    static const QStringList c = {"CantSubmodulosLinea", "CantSubmodulosInterfaz", "CantModulosTroncalesBasicos",
        "E1EnlacesConexion", "CantTerminalesSenalizacion", "ConsumoPotencia", "CorrienteAlimentacionEquipos",
        "CorrienteTotal", "CorrienteTotalConReserva", "CantRectificadores", "CantTotalRectificadores", "BTU",
        "BTUconReserva", "BTUtotales", "ToneladasRefrigeracion", "M2Central"};
    return c;
}

// valores ends at the zeroed columns. The four stage values are appended only after the tandem
// routes have adjusted them.
struct FilaCX {
    std::vector<QVariant> valores; // the insert's columns before the computed ones
    int idOperador = 0;
    QString idLocalidad;
    int idCentral = 0;
    double TrafLocal = 0;
    double TrafEstatico = 0;
    // E1s of the subscriber stage, from the peak-hour traffic.
    double E1Abonado = 0;
    // E1s of the trunk stage. It may go negative during the tandem pass and is floored when
    // written.
    double E1Troncal = 0;
};

// A tandem route adds its E1s to its destination's trunk stage, less the E1s of the
// basic traffic of each direction between its two exchanges. Only sums are taken, and
// the floor at 0 comes after all routes, so the order of the routes does not matter.
void moverRutasTandem(TDatos& d, const ClaveEscenario& clave, double P, std::vector<FilaCX>& filas,
    const QHash<QString, std::size_t>& porCentral)
{
    // Only routes with a non-null destination and E1 count, and a TipoRuta of "T" (trimmed, any
    // case), are used. The destination is looked up by the route's operator and locality; routes
    // whose destination has no row are skipped.
    const ParametrosSql esc = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
    const FilasMemoria rutas = d.CargarFilas(
        QStringLiteral("SELECT IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, IdCentralDestino, E1ruta, "
                       "TipoRuta FROM InfoRUTA WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e "
                       "ORDER BY IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, IdOperadorDestino, "
                       "IdCentralDestino, TipoRuta"),
        esc);
    const auto matriz = d.MatrizDelEscenario(clave);
    const MatrizTrafico& trafico = *matriz;
    // An absent key or zero total traffic gives 0 E1s; otherwise E1Para converts the traffic at
    // loss probability P.
    const auto e1DelTrafico = [&](const MatrizTrafico::Clave& k) {
        const int t = trafico.Buscar(k);
        if (t < 0)
            return 0.0;
        const double total = d.TraficoSegunModo(trafico, t).Total;
        return total == 0.0 ? 0.0 : E1Para(P, total);
    };

    for (int r = 0; r < rutas.Cantidad(); ++r) {
        const QVariant destino = rutas.Valor(r, QStringLiteral("IdCentralDestino"));
        const QVariant e1 = rutas.Valor(r, QStringLiteral("E1ruta"));
        if (destino.isNull() || e1.isNull()
            || Txt(rutas.Valor(r, QStringLiteral("TipoRuta"))).trimmed().compare(u"T", Qt::CaseInsensitive) != 0)
            continue;
        const QVariant operador = rutas.Valor(r, QStringLiteral("IdOperador"));
        const QVariant localidad = rutas.Valor(r, QStringLiteral("IdLocalidad"));
        const auto it
            = porCentral.constFind(IndiceFilas::TextoClave({operador.toInt(), Txt(localidad), destino.toInt()}));
        if (it == porCentral.constEnd())
            continue;
        FilaCX& f = filas[*it];
        f.E1Troncal += Num(e1);
        const QVariant origen = rutas.Valor(r, QStringLiteral("IdCentralOrigen"));
        // Both directions of the basic traffic between the two exchanges, of the route's own operator.
        const std::int64_t op = MatrizTrafico::Parte(operador);
        const std::int32_t loc = trafico.Localidad(localidad);
        const std::int64_t desde = MatrizTrafico::Parte(origen);
        const std::int64_t hasta = MatrizTrafico::Parte(destino);
        f.E1Troncal -= e1DelTrafico({op, loc, op, desde, op, hasta});
        f.E1Troncal -= e1DelTrafico({op, loc, op, hasta, op, desde});
    }
}

} // namespace

// Builds one InfoCX row for each exchange of the scenario that has a supplier and an equivalence,
// copying Centrales and InfoTR values. It derives the E1s of both stages and, when
// TipoTecnologiaTX is set, adds the tandem routes. It then replaces the scenario's InfoCX rows in
// one transaction.
void TDatos::CargarInfoCX(const ClaveEscenario& clave)
{
    FijarClave(clave);
    const ParametrosEscenario& par = ParametrosDe(*this, clave);
    const ParametrosSql esc = {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
        {QStringLiteral("e"), clave.IdEscenario}};
    const QString delEscenario = QStringLiteral(" WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e");

    const FilasMemoria centrales = CargarFilas(QStringLiteral("SELECT * FROM Centrales") + delEscenario
            + QStringLiteral(" ORDER BY IdOperador, IdLocalidad, IdCentral"),
        esc);
    // One row per supplier is expected; should there be more, the lowest equivalence counts.
    const FilasMemoria equiv
        = CargarFilas(QStringLiteral("SELECT idProveedor, idProveedorEquiv, idEquipo FROM CentralEquiv "
                                     "ORDER BY idProveedor, COALESCE(idProveedorEquiv, 0), COALESCE(idEquipo, '')"));
    const FilasMemoria infoTR = CargarFilas(QStringLiteral("SELECT * FROM InfoTR") + delEscenario
            + QStringLiteral(" ORDER BY IdOperador, IdLocalidad, IdCentral"),
        esc);
    const IndiceFilas equivPorProveedor(equiv, {QStringLiteral("idProveedor")});
    // Traffic columns, TrafLocal and TrafEstatico come from the row found by exchange number only,
    // while the peak-hour traffic comes from the row with the full key.
    const IndiceFilas trPorCentral(infoTR, {QStringLiteral("IdCentral")});
    const IndiceFilas trPorClave(infoTR,
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario"),
            QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")});

    // 0.002 is used when the scenario gives no loss probability.
    const double P = par.Real(QStringLiteral("ProbabilidadPerdida"), 0.002);

    std::vector<FilaCX> filas;
    QHash<QString, std::size_t> porCentral; // scenario key + exchange -> row
    for (int i = 0; i < centrales.Cantidad(); ++i) {
        // An empty supplier matches nothing, not an equivalence whose supplier is empty too.
        const QVariant proveedor = centrales.Valor(i, QStringLiteral("IdProveedor"));
        if (Vacio(proveedor)) {
            Advertir(QStringLiteral("La central %1 no tiene proveedor; queda sin conmutación.")
                         .arg(Txt(centrales.Valor(i, QStringLiteral("IdCentral")))));
            continue;
        }
        const int e = equivPorProveedor.Buscar({proveedor});
        if (e < 0) {
            Advertir(QStringLiteral("El proveedor %1 de la central %2 no tiene equipo equivalente (CentralEquiv); la "
                                    "central queda sin conmutación.")
                         .arg(Txt(centrales.Valor(i, QStringLiteral("IdProveedor"))),
                             Txt(centrales.Valor(i, QStringLiteral("IdCentral")))));
            continue;
        }
        FilaCX f;
        f.idOperador = centrales.Valor(i, QStringLiteral("IdOperador")).toInt();
        f.idLocalidad = Txt(centrales.Valor(i, QStringLiteral("IdLocalidad")));
        f.idCentral = centrales.Valor(i, QStringLiteral("IdCentral")).toInt();
        // The five key columns come first, matching the start of columnas below.
        f.valores = {clave.IdVersion, clave.IdProyecto, clave.IdEscenario, f.idOperador, f.idLocalidad};
        for (const QString& c : columnasCentral())
            f.valores.push_back(centrales.Valor(i, c));
        // The equivalence's supplier goes into idProveedor and its model into idEquipo, which is
        // the model DimensionarConmutacion sizes.
        f.valores.push_back(equiv.Valor(e, QStringLiteral("idProveedorEquiv")));
        f.valores.push_back(equiv.Valor(e, QStringLiteral("idEquipo")));
        const int t = trPorCentral.Buscar({f.idCentral});
        for (const QString& c : columnasTrafico())
            f.valores.push_back(t < 0 ? QVariant() : infoTR.Valor(t, c));
        f.valores.push_back(t < 0 ? QVariant() : infoTR.Valor(t, QStringLiteral("BHCATotal")));
        for (int k = 0; k < columnasEnCero().size(); ++k)
            f.valores.push_back(0);

        // Stage E1s from the exchange's own traffic.
        f.TrafLocal = t < 0 ? 0.0 : Num(infoTR.Valor(t, QStringLiteral("TrafLocal")));
        f.TrafEstatico = t < 0 ? 0.0 : Num(infoTR.Valor(t, QStringLiteral("TrafEstatico")));
        const int propia = trPorClave.Buscar(
            {clave.IdVersion, clave.IdProyecto, clave.IdEscenario, f.idOperador, f.idLocalidad, f.idCentral});
        const double horaPico = propia < 0 ? 0.0 : Num(infoTR.Valor(propia, QStringLiteral("TrafPromHoraPico")));
        // Without static traffic, the exchange's own peak-hour traffic stands in, and local
        // traffic is set equal to it, so no outgoing traffic remains. Otherwise, for example, 50
        // static and 30 local leave 20 for the trunk stage.
        if (f.TrafEstatico == 0.0) {
            if (propia >= 0)
                f.TrafEstatico = horaPico;
            f.TrafLocal = f.TrafEstatico;
        }
        const double saliente = std::max(0.0, f.TrafEstatico - f.TrafLocal);
        f.E1Troncal = E1Para(P, saliente);
        // The subscriber stage stays at 0 E1s when the peak-hour traffic is 0.
        if (horaPico != 0.0)
            f.E1Abonado = E1Para(P, horaPico);
        porCentral.insert(IndiceFilas::TextoClave({f.idOperador, f.idLocalidad, f.idCentral}), filas.size());
        filas.push_back(std::move(f));
    }

    if (!par.EsNulo(QStringLiteral("TipoTecnologiaTX")))
        moverRutasTandem(*this, clave, P, filas, porCentral);

    // The order of these names must follow the order in which valores is filled above and below.
    QStringList columnas = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad"};
    columnas += columnasCentral();
    columnas << QStringLiteral("idProveedor") << QStringLiteral("idEquipo");
    columnas += columnasTrafico();
    columnas << QStringLiteral("BHCA");
    columnas += columnasEnCero();
    columnas << QStringLiteral("TrafLocal") << QStringLiteral("TrafEstatico") << QStringLiteral("E1TotalesEtapaAbonado")
             << QStringLiteral("E1TotalesEtapaTroncal");
    std::vector<std::vector<QVariant>> nuevas;
    nuevas.reserve(filas.size());
    for (FilaCX& f : filas) {
        f.valores.push_back(f.TrafLocal);
        f.valores.push_back(f.TrafEstatico);
        // The cast drops any fraction of the E1 count.
        f.valores.push_back(static_cast<qlonglong>(f.E1Abonado));
        // Subtracted tandem traffic may exceed what the routes bring: a stage never has fewer than 0 E1s.
        f.valores.push_back(static_cast<qlonglong>(std::max(0.0, f.E1Troncal)));
        nuevas.push_back(std::move(f.valores));
    }

    Transaccion tx(Connection());
    // Old rows of the scenario are deleted and the new ones inserted inside the same transaction.
    BorrarDeEscenario(QStringLiteral("InfoCX"), clave);
    AgregarFilas(QStringLiteral("InfoCX"), columnas, nuevas);
    tx.Commit();
}

} // namespace peln
