// Interconnection, last method of the IX step: the trunk modules and signalling
// terminals of every own exchange that ends interconnection routes, the three
// interconnection tables of the scenario's operator and locality, and the
// cost lines "50" and "51" of component "02".

#include "ApoyoCosteo.h"

#include "data/BloqueosOperacion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"

namespace peln {

using namespace costeo;

namespace {

// An exchange identifier kept as text in the lists, stored as an integer.
QVariant IdNumerico(const QString& id)
{
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// DELETE FROM tabla WHERE columna IN (the identifiers), bound one by one.
void BorrarPorIds(Conexion& con, const QString& tabla, const QString& columna, const QVariantList& ids)
{
    if (ids.isEmpty())
        return;
    Consulta q(con);
    QStringList marcas;
    for (int i = 0; i < ids.size(); ++i) {
        marcas << QStringLiteral(":i%1").arg(i);
        q.Bind(QStringLiteral("i%1").arg(i), ids[i]);
    }
    q.Add(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
              .arg(Identificador(tabla), Identificador(columna), marcas.join(QStringLiteral(", "))));
    q.ExecSQL();
}

} // namespace

void TDatos::CostearNodosIX(const ClaveEscenario& clave)
{
    FijarClave(clave);
    // In a run the CX step has set this code already; a call of its own stamps the same.
    FijarOrigen(idOrigen::CX);
    ParametrosDe(*this, clave);
    ValoresInterconexion& ix = Interconexion().De(ClaveDe(clave));

    const ParametrosSql comp = {{QStringLiteral("c"), QStringLiteral("02")}};
    const FilasMemoria tronc = CargarFilas(
        QStringLiteral("SELECT idEquipo, E1, idItem FROM EspecTRONC WHERE idComponente = :c AND idSubcomponente = :s "
                       "ORDER BY idEquipo"),
        {comp[0], {QStringLiteral("s"), QStringLiteral("13")}});
    const FilasMemoria senal
        = CargarFilas(QStringLiteral("SELECT idEquipo, idItemTerminal FROM EspecSENAL WHERE idComponente = :c "
                                     "AND idSubComponente = :s ORDER BY idEquipo"),
            {comp[0], {QStringLiteral("s"), QStringLiteral("16")}});
    const FilasMemoria cx = CargarFilas(
        QStringLiteral("SELECT IdCentral, idEquipo FROM InfoCX WHERE IdVersion = :v AND IdProyecto = :p "
                       "AND IdEscenario = :e AND IdOperador = :o AND IdLocalidad = :l ORDER BY IdCentral"),
        {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
            {QStringLiteral("e"), clave.IdEscenario}, {QStringLiteral("o"), clave.IdOperador},
            {QStringLiteral("l"), clave.IdLocalidad}});
    const IndiceFilas troncPorEquipo(tronc, {QStringLiteral("idEquipo")});
    const IndiceFilas senalPorEquipo(senal, {QStringLiteral("idEquipo")});
    const IndiceFilas cxPorCentral(cx, {QStringLiteral("IdCentral")});

    std::vector<LineaCosto> lineas;
    QHash<QString, Currency> precios;
    const auto precio = [&](const QString& item) {
        if (item.trimmed().isEmpty())
            return Currency();
        const auto it = precios.constFind(item.toLower());
        if (it != precios.constEnd())
            return *it;
        const Currency p = PrecioDeItem(clave.IdVersion, item, clave.IdLocalidad, 1);
        precios.insert(item.toLower(), p);
        return p;
    };
    for (CentralIX& c : ix.ListaCentrales) {
        c.CantModulosTroncalesBasicos = 0;
        c.idItemTRONC.clear();
        c.idItemTerminalesSenalizacion.clear();
        c.CantTerminalesSenalizacion = 0;
        const QVariant id = IdNumerico(c.IdCentral);
        const int k = id.isNull() ? -1 : cxPorCentral.Buscar({id});
        if (k < 0) {
            // No switching row: the node keeps no equipment and gets no cost line.
            if (c.E1 > 0 || c.E1S > 0)
                Advertir(QStringLiteral("El nodo de interconexión %1 no tiene fila de conmutación (InfoCX): sus E1 "
                                        "quedan sin equipo ni costo.")
                             .arg(c.IdCentral));
            continue;
        }
        const QString e = Txt(cx.Valor(k, QStringLiteral("idEquipo")));
        if (!e.trimmed().isEmpty()) {
            const int t = troncPorEquipo.Buscar({e});
            if (t >= 0) {
                const double e1Modulo = Num(tronc.Valor(t, QStringLiteral("E1")));
                if (e1Modulo != 0.0)
                    c.CantModulosTroncalesBasicos = Ceil(c.E1 / e1Modulo);
                c.idItemTRONC = Txt(tronc.Valor(t, QStringLiteral("idItem")));
            }
            const int s = senalPorEquipo.Buscar({e});
            c.idItemTerminalesSenalizacion = s < 0 ? QString() : Txt(senal.Valor(s, QStringLiteral("idItemTerminal")));
            c.CantTerminalesSenalizacion = static_cast<int>(Trunc(c.E1S));
        }
        const auto linea = [&](const char* sub, const char* item, double cantidad, const QString& priced, double e1,
                               const char* catalogo) {
            if (e1 > 0 && priced.trimmed().isEmpty())
                Advertir(QStringLiteral("El nodo de interconexión %1 (equipo %2) no tiene item en %3: la línea %4 se "
                                        "costea en 0.")
                             .arg(c.IdCentral, e, QString::fromUtf8(catalogo), QString::fromUtf8(item)));
            LineaCosto l;
            l.idComponente = QStringLiteral("02");
            l.idSubcomponente = QString::fromUtf8(sub);
            l.idCentral = id;
            l.idItem = QString::fromUtf8(item);
            l.Cantidad = cantidad;
            l.CostoUnit = precio(priced);
            l.CostoTotal = l.CostoUnit * cantidad;
            lineas.push_back(std::move(l));
        };
        linea("50", "CXTROIX", static_cast<double>(c.CantModulosTroncalesBasicos), c.idItemTRONC, c.E1, "EspecTRONC");
        linea("51", "CXSENTERIX", c.CantTerminalesSenalizacion, c.idItemTerminalesSenalizacion, c.E1S, "EspecSENAL");
    }

    std::vector<std::vector<QVariant>> rutas, contrapartes, nodos;
    for (const RutaIX& r : ix.ListaRutas) {
        double minutos = 0;
        for (const auto& mes : r.Trafmin)
            minutos += mes[0] + mes[1];
        rutas.push_back({r.IdOperador, r.IdLocalidad, r.IdLocalidadOrigen, r.IdOperadorOrigen,
            IdNumerico(r.CodCentralOrigen), r.IdLocalidadDestino, r.IdOperadorDestino, IdNumerico(r.CodCentralDestino),
            r.E1Activos, r.CantTrafico, r.Servicio, r.TipoRuta, r.TipoTrafico, minutos, r.pendiente, r.Ap, r.Nc, r.E1,
            r.A_s, r.Ncs, r.E1s, r.mesMayorPico4, r.MayorPico4, r.mesMayorPico2, r.MayorPico2});
    }
    QVariantList idsContrapartes, idsNodos;
    for (const InterconexionIX& c : ix.ListaInterconexiones) {
        idsContrapartes << c.IdOperador;
        contrapartes.push_back({c.IdOperador, 0.0, 0.0, 0.0, 0.0, 0.0});
    }
    for (const CentralIX& c : ix.ListaCentrales) {
        const QVariant id = IdNumerico(c.IdCentral);
        if (!id.isNull())
            idsNodos << id;
        nodos.push_back(
            {id, c.Ap, c.Nc, c.E1, static_cast<double>(c.CantModulosTroncalesBasicos), TxtONulo(c.idItemTRONC), 0, 0,
                TxtONulo(c.idItemTerminalesSenalizacion), c.CantTerminalesSenalizacion, c.E1S});
    }

    // The routes of an operator and locality belong to one run: the run holds them from before it
    // first read, so a second run of another scenario waits for it, then replaces them.
    OperacionBloqueada tx(Connection(),
        Bloqueos(QStringLiteral("Calcular la interconexión"), QString()).TablasIX(clave.IdOperador, clave.IdLocalidad));
    Consulta::Ejecutar(Connection(), QStringLiteral("DELETE FROM IXRutas WHERE IdOperador = :o AND IdLocalidad = :l"),
        {{QStringLiteral("o"), clave.IdOperador}, {QStringLiteral("l"), clave.IdLocalidad}});
    BorrarPorIds(Connection(), QStringLiteral("IXNodos"), QStringLiteral("IdCentral"), idsNodos);
    BorrarPorIds(Connection(), QStringLiteral("IXInterconexiones"), QStringLiteral("IdOperador"), idsContrapartes);
    AgregarFilas(QStringLiteral("IXRutas"),
        {"IdOperador", "IdLocalidad", "IdLocalidadOrigen", "IdOperadorOrigen", "IdCentralOrigen", "IdLocalidadDestino",
            "IdOperadorDestino", "IdCentralDestino", "E1Activos", "CantTrafico", "Servicio", "TipoRuta", "TipoTrafico",
            "SumaminutosTrafico", "pendiente", "Ap", "Nc", "E1", "A_s", "Ncs", "E1s", "mesMayorPico4", "MayorPico4",
            "mesMayorPico2", "MayorPico2"},
        rutas);
    AgregarFilas(
        QStringLiteral("IXInterconexiones"), {"IdOperador", "Ap", "Nc", "E1", "Edesborde", "Ndesborde"}, contrapartes);
    AgregarFilas(QStringLiteral("IXNodos"),
        {"IdCentral", "Ap", "Nc", "E1", "CantModulosTroncalesBasicos", "idItemTRONC", "E1EnlacesConexion",
            "E1TotalesEtapaTroncal", "idItemTerminalesSenalizacion", "CantTerminalesSenalizacion", "E1S"},
        nodos);
    for (const char* sub : {"50", "51"})
        BlanqInfoINSUMOS(
            clave.IdVersion, clave.IdProyecto, clave.IdEscenario, QStringLiteral("02"), QString::fromUtf8(sub));
    AgregarINSUMOS(lineas);
    tx.Commit();
}

} // namespace peln
