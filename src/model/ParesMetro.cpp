// Pairs per metre: the scenario's loops become its work tables of pairs-metre per exchange and
// gauge, with the ducted shares of its network typification, and its counts of cabinets, boxes
// and strips. The loops and look-up tables are read once; the groups are summed in memory.

#include "Datos.h"
#include "PlantaExternaInterno.h"

#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <map>
#include <tuple>
#include <utility>

namespace peln {

using namespace plantaexterna;

namespace {

using Fila = std::vector<QVariant>;
using Filas = std::vector<Fila>;

struct Bucle {
    int idCentral = 0;
    QString tipoRed; // upper case
    QString idElementoOrig;
    const Consulta* fila = nullptr; // the query on this loop's row, for what only a message needs
    QString IdElementoDest() const { return fila->Value(3).toString(); }
    QString tipoElementoDest; // upper case; empty when null
    bool calibreNulo = true;
    double calibre = 0; // a null reads as 0
    QVariant capacidad;
    double capacidadSecundaria = 0; // a null reads as 0, so the cabinet keeps its blocks
    double paresMetro = 0;
};

// Sums over a group of loops; a null adds nothing.
struct Suma {
    double capacidad = 0;
    double paresMetro = 0;
    double paresMetroCan = 0;
    void Agregar(double cap, double pm)
    {
        capacidad += cap;
        paresMetro += pm;
    }
};

// A district-keyed group: the key is case-folded, the first spelling read is stored.
struct SumaDistrito {
    QString idElementoOrig;
    Suma suma;
    QVariant porcCan;
};

// Tipificaciones held in memory: the typical value at the least scale not below the given one,
// rounded half to even, 0 when there is none (the rule of BuscarTipificacion).
class TablaTipificaciones {
public:
    explicit TablaTipificaciones(TDatos& datos)
    {
        const FilasMemoria f = datos.CargarFilas(
            QStringLiteral("SELECT TipoRed, Escala, Valor FROM Tipificaciones ORDER BY TipoRed, Escala"));
        for (const auto& r : f)
            m_escalas[r[0].toString().toUpper()].push_back({Num(r[1]), r[2]});
    }

    int Buscar(const QString& tipoRed, double escala) const
    {
        const auto it = m_escalas.find(tipoRed);
        if (it == m_escalas.end())
            return 0;
        for (const auto& [e, valor] : it->second)
            if (e >= escala)
                return valor.isNull() ? 0 : static_cast<int>(RedondearEntero(Num(valor)));
        return 0;
    }

private:
    std::map<QString, std::vector<std::pair<double, QVariant>>> m_escalas;
};

// The gauge times ten as the price list writes it: 0.4 gives "4", 0.45 gives "4.5".
QString TextoCalibre(double calibre)
{
    return QString::number(RoundHalfEven(calibre * 10.0, 6), 'g', 15);
}

[[noreturn]] void FaltaDato(const Bucle& b, const QString& columna)
{
    throw ErrorUsuario(QStringLiteral("El bucle de la central %1, red %2, de \"%3\" a \"%4\" no tiene %5 en "
                                      "Bucles. Complete el dato y genere de nuevo los pares metro.")
                           .arg(b.idCentral)
                           .arg(b.tipoRed, b.idElementoOrig, b.IdElementoDest(), columna));
}

double Calibre(const Bucle& b)
{
    if (b.calibreNulo)
        FaltaDato(b, QStringLiteral("Calibre"));
    return b.calibre;
}

// Calls `porBucle` for each of the scenario's loops in key order. The largest table of the run:
// each row is handled as it is read, none is kept.
template <class F> void LeerBucles(TDatos& datos, const ClaveEscenario& c, F&& porBucle)
{
    // A scenario of another version reads no loops. The scenario is looked up once, not joined to
    // every loop (its key is project and scenario, so the join gave each loop once or not at all).
    Consulta q(datos.Connection());
    q.Add(QStringLiteral("SELECT b.IdCentral, b.TipoRed, b.IdElementoOrig, b.IdElementoDest, b.TipoElementoDest, "
                         "b.Calibre, b.Capacidad, b.CapacidadSecundaria, b.ParesMetro FROM Bucles b "
                         "WHERE b.IdVersion = :v AND b.IdOperador = :o AND b.IdLocalidad = :l "
                         "AND EXISTS (SELECT 1 FROM Escenarios e WHERE e.IdVersion = :v "
                         "AND e.IdProyecto = :p AND e.IdEscenario = :e) "
                         "ORDER BY b.TipoRed, b.IdCentral, b.IdElementoOrig, b.IdElementoDest"));
    q.Bind(QStringLiteral("v"), c.IdVersion)
        .Bind(QStringLiteral("o"), c.IdOperador)
        .Bind(QStringLiteral("l"), c.IdLocalidad)
        .Bind(QStringLiteral("p"), c.IdProyecto)
        .Bind(QStringLiteral("e"), c.IdEscenario);
    q.AbrirLecturaLarga();
    Bucle b;
    b.fila = &q;
    // The texts repeat from row to row (rows come by network, exchange and district): each is built
    // only when it changes.
    TextoRepetido red, origen, tipoDestino;
    while (q.Next()) {
        b.idCentral = q.Entero(0);
        if (red.Leer(q, 1))
            b.tipoRed = red.Texto().toUpper();
        if (origen.Leer(q, 2))
            b.idElementoOrig = origen.Texto();
        if (tipoDestino.Leer(q, 4))
            b.tipoElementoDest = tipoDestino.Texto().toUpper();
        b.calibreNulo = q.Nulo(5);
        b.calibre = q.NumeroONulo(5);
        b.capacidad = q.Value(6);
        b.capacidadSecundaria = q.NumeroONulo(7);
        b.paresMetro = q.NumeroONulo(8);
        porBucle(std::as_const(b));
    }
    q.Close();
}

// The ducted percentage of the scenario's typification: per exchange for the direct network
// (its first "D" row in key order) and per exchange and district for the secondary network.
struct Tipificacion {
    std::map<int, QVariant> directa;
    std::map<std::pair<int, QString>, QVariant> distrito; // district case-folded
};

Tipificacion LeerTipifRed(TDatos& datos, const ClaveEscenario& c)
{
    const FilasMemoria f = datos.CargarFilas(QStringLiteral("SELECT IdCentral, TipoRed, IdDistrito, PorcCan FROM "
                                                            "TipifRed WHERE %1 "
                                                            "ORDER BY IdCentral, TipoRed, IdDistrito")
                                                 .arg(kFiltroEscenario),
        ClaveSql(c));
    Tipificacion t;
    for (const auto& r : f) {
        if (r[0].isNull())
            continue;
        const int central = r[0].toInt();
        if (r[1].toString().toUpper() == u"D")
            t.directa.try_emplace(central, r[3]);
        if (!r[2].isNull())
            t.distrito.try_emplace({central, r[2].toString().toLower()}, r[3]);
    }
    return t;
}

} // namespace

void TDatos::GenerarParesMetro(
    int IdVersion, int IdProyecto, int IdEscenario, int IdOperador, const QString& IdLocalidad)
{
    GenerarParesMetro(ClaveEscenario{IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad});
}

void TDatos::GenerarParesMetro(const ClaveEscenario& c)
{
    FijarClave(c);
    Transaccion tx(m_con);

    const Tipificacion tipif = LeerTipifRed(*this, c);
    const TablaTipificaciones tipicos(*this);
    const ParametrosEscenario par = plantaexterna::ParametrosDe(*this, c);
    const QVariant postesTipica = par.Valor(QStringLiteral("idRedAereaPostesTipica"));
    const QVariant muralTipica = par.Valor(QStringLiteral("idRedAereaMuralTipica"));
    QHash<qlonglong, QVariant> tamanos;
    for (const auto& r : CargarFilas(QStringLiteral("SELECT capacidad, Tamano FROM TamArmarios")))
        tamanos.insert(r[0].toLongLong(), r[1]);

    std::map<int, Suma> prim, dir;
    std::map<std::pair<int, double>, Suma> primCal, dirCal;
    std::map<std::pair<int, QString>, SumaDistrito> sec;
    std::map<std::tuple<int, QString, double>, SumaDistrito> secCal;
    // Cabinets by exchange, capacity (null first) and secondary capacity: loops counted.
    std::map<std::tuple<int, bool, qlonglong, qlonglong>, std::pair<QVariant, int>> armarios;
    // Boxes by exchange, network and destination kind, then capacity: loops counted. The loops of
    // one group come together, so its counts are looked up once per group.
    std::map<std::tuple<int, QString, QString>, std::map<qlonglong, int>> cajas;
    std::map<qlonglong, int>* cajasGrupo = nullptr;
    int centralCajas = 0;
    QString redCajas, destinoCajas;

    // The secondary loops of one district come together: its groups are looked up once.
    int centralDistrito = 0;
    QString origenDistrito;
    QString distritoPlegado; // the district case-folded, once per district
    SumaDistrito* distrito = nullptr;
    double calibreDistrito = 0;
    SumaDistrito* distritoCal = nullptr;
    LeerBucles(*this, c, [&](const Bucle& b) {
        const double cap = Num(b.capacidad);
        if (b.tipoRed == u"P") {
            prim[b.idCentral].Agregar(cap, b.paresMetro);
            primCal[{b.idCentral, Calibre(b)}].Agregar(cap, b.paresMetro);
            if (b.tipoElementoDest == u"A") {
                const auto clave = std::make_tuple(b.idCentral, !b.capacidad.isNull(),
                    b.capacidad.isNull() ? 0 : b.capacidad.toLongLong(),
                    static_cast<qlonglong>(RedondearEntero(b.capacidadSecundaria)));
                auto& a = armarios[clave];
                a.first = b.capacidad;
                ++a.second;
            }
        } else if (b.tipoRed == u"D" || b.tipoRed == u"S") {
            if (b.tipoRed == u"D") {
                dir[b.idCentral].Agregar(cap, b.paresMetro);
                dirCal[{b.idCentral, Calibre(b)}].Agregar(cap, b.paresMetro);
            } else {
                const double calibre = Calibre(b);
                if (distrito == nullptr || b.idCentral != centralDistrito || b.idElementoOrig != origenDistrito) {
                    centralDistrito = b.idCentral;
                    origenDistrito = b.idElementoOrig;
                    distritoPlegado = b.idElementoOrig.toLower();
                    distrito = &sec[{b.idCentral, distritoPlegado}];
                    distritoCal = nullptr;
                }
                if (distritoCal == nullptr || calibre != calibreDistrito) {
                    calibreDistrito = calibre;
                    distritoCal = &secCal[{b.idCentral, distritoPlegado, calibre}];
                }
                for (SumaDistrito* s : {distrito, distritoCal}) {
                    if (s->idElementoOrig.isEmpty())
                        s->idElementoOrig = b.idElementoOrig;
                    s->suma.Agregar(cap, b.paresMetro);
                }
            }
            // A null destination kind is not "not R" to the statement either.
            if (!b.tipoElementoDest.isEmpty() && b.tipoElementoDest != u"R") {
                if (b.capacidad.isNull())
                    FaltaDato(b, QStringLiteral("Capacidad"));
                if (cajasGrupo == nullptr || b.idCentral != centralCajas || b.tipoRed != redCajas
                    || b.tipoElementoDest != destinoCajas) {
                    centralCajas = b.idCentral;
                    redCajas = b.tipoRed;
                    destinoCajas = b.tipoElementoDest;
                    cajasGrupo = &cajas[{b.idCentral, b.tipoRed, b.tipoElementoDest}];
                }
                ++(*cajasGrupo)[b.capacidad.toLongLong()];
            }
        }
    });

    const Fila ctx = {c.IdVersion, c.IdProyecto, c.IdEscenario, c.IdOperador, c.IdLocalidad};
    const QStringList colsCtx = {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"),
        QStringLiteral("IdEscenario"), QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad")};
    const auto escribir = [&](const QString& tabla, const QStringList& columnas, const Filas& filas) {
        ReemplazarDeEscenario(tabla, colsCtx + columnas, filas, c);
    };
    const auto fila = [&](std::initializer_list<QVariant> valores) {
        Fila f = ctx;
        f.insert(f.end(), valores);
        return f;
    };
    const QVariant nulo;
    const QString cablePD = QStringLiteral("CABLE-PROM-PD-1-");

    Log(QStringLiteral("   Procesando pares metro primaria..."));
    Filas filas;
    for (const auto& [central, s] : prim)
        filas.push_back(fila({central, Entero(s.capacidad), s.paresMetro}));
    escribir(QStringLiteral("ParesMetroPrim"),
        {QStringLiteral("IdCentral"), QStringLiteral("Capacidad"), QStringLiteral("ParesMetro")}, filas);
    filas.clear();
    for (const auto& [k, s] : primCal)
        filas.push_back(fila({k.first, k.second, Entero(s.capacidad), s.paresMetro, cablePD + TextoCalibre(k.second)}));
    const QStringList colsCal = {QStringLiteral("IdCentral"), QStringLiteral("Calibre"), QStringLiteral("Capacidad"),
        QStringLiteral("ParesMetro"), QStringLiteral("idItem")};
    escribir(QStringLiteral("ParesMetroCalPrim"), colsCal, filas);

    Log(QStringLiteral("   Procesando pares metro directa..."));
    filas.clear();
    for (const auto& [central, s] : dir) {
        const auto t = tipif.directa.find(central);
        const QVariant porcCan = t == tipif.directa.end() ? nulo : t->second;
        const QVariant can = porcCan.isNull() ? nulo : QVariant(s.paresMetro * Num(porcCan) / 100.0);
        const int tipico = tipicos.Buscar(QStringLiteral("D"), Num(porcCan));
        filas.push_back(
            fila({central, Entero(s.capacidad), s.paresMetro, porcCan, can, tipico, s.paresMetro * (tipico / 100.0)}));
    }
    escribir(QStringLiteral("ParesMetroDir"),
        {QStringLiteral("IdCentral"), QStringLiteral("Capacidad"), QStringLiteral("ParesMetro"),
            QStringLiteral("PorcCan"), QStringLiteral("ParesMetroCan"), QStringLiteral("PorcCanTipico"),
            QStringLiteral("ParesMetroCanTipico")},
        filas);
    filas.clear();
    for (const auto& [k, s] : dirCal)
        filas.push_back(fila({k.first, k.second, Entero(s.capacidad), s.paresMetro, cablePD + TextoCalibre(k.second),
            postesTipica, muralTipica}));
    const QStringList colsCalRed
        = colsCal + QStringList{QStringLiteral("idRedAereaPostes"), QStringLiteral("idRedAereaMural")};
    escribir(QStringLiteral("ParesMetroCalDir"), colsCalRed, filas);

    Log(QStringLiteral("   Procesando pares metro secundaria..."));
    filas.clear();
    std::map<int, Suma> calcSec;
    for (auto& [k, s] : sec) {
        const auto t = tipif.distrito.find(k);
        s.porcCan = t == tipif.distrito.end() ? nulo : t->second;
        const QVariant can = s.porcCan.isNull() ? nulo : QVariant(s.suma.paresMetro * Num(s.porcCan) / 100.0);
        filas.push_back(fila({k.first, s.idElementoOrig, Entero(s.suma.capacidad), s.suma.paresMetro, s.porcCan, can}));
        Suma& total = calcSec[k.first];
        total.Agregar(s.suma.capacidad, s.suma.paresMetro);
        total.paresMetroCan += Num(can);
    }
    escribir(QStringLiteral("ParesMetroSec"),
        {QStringLiteral("IdCentral"), QStringLiteral("IdElementoOrig"), QStringLiteral("Capacidad"),
            QStringLiteral("ParesMetro"), QStringLiteral("PorcCan"), QStringLiteral("ParesMetroCan")},
        filas);
    filas.clear();
    for (const auto& [central, s] : calcSec) {
        const QVariant prom = s.paresMetro > 0 ? QVariant(100.0 * (s.paresMetroCan / s.paresMetro)) : nulo;
        const int tipico = tipicos.Buscar(QStringLiteral("S"), Num(prom));
        filas.push_back(fila({central, Entero(s.capacidad), s.paresMetro, s.paresMetroCan, prom, tipico,
            s.paresMetro * (tipico / 100.0)}));
    }
    escribir(QStringLiteral("CalcParesMetroSec"),
        {QStringLiteral("IdCentral"), QStringLiteral("Capacidad"), QStringLiteral("ParesMetro"),
            QStringLiteral("ParesMetroCan"), QStringLiteral("PorcCanProm"), QStringLiteral("PorcCanTipico"),
            QStringLiteral("ParesMetroCanTipico")},
        filas);
    filas.clear();
    std::map<std::pair<int, double>, Suma> calcSecCal;
    for (const auto& [k, s] : secCal) {
        filas.push_back(
            fila({std::get<0>(k), s.idElementoOrig, std::get<2>(k), Entero(s.suma.capacidad), s.suma.paresMetro}));
        calcSecCal[{std::get<0>(k), std::get<2>(k)}].Agregar(s.suma.capacidad, s.suma.paresMetro);
    }
    escribir(QStringLiteral("ParesMetroCalSec"),
        {QStringLiteral("IdCentral"), QStringLiteral("IdElementoOrig"), QStringLiteral("Calibre"),
            QStringLiteral("Capacidad"), QStringLiteral("ParesMetro")},
        filas);
    filas.clear();
    for (const auto& [k, s] : calcSecCal)
        filas.push_back(fila({k.first, k.second, Entero(s.capacidad), s.paresMetro,
            QStringLiteral("CABLE-PROM-SEC-1-") + TextoCalibre(k.second), postesTipica, muralTipica}));
    escribir(QStringLiteral("CalcParesMetroCalSec"), colsCalRed, filas);

    Log(QStringLiteral("   Procesando armarios..."));
    filas.clear();
    for (const auto& [k, a] : armarios) {
        const auto& [central, conCapacidad, cap, capSec] = k;
        QVariant numBloques, tamano;
        if (conCapacidad) {
            // Round(Round(Capacidad + CapacidadSecundaria + 1, 2) / 100, 0), halves to even.
            numBloques = Entero(RoundHalfEven(static_cast<double>(cap + capSec + 1), 2) / 100.0);
            tamano = tamanos.value(cap);
        }
        if (tamano.isNull())
            Advertir(QStringLiteral("La capacidad de armario %1 de la central %2 no está en TamArmarios: se usa el "
                                    "item \"ARMARIO-\".")
                         .arg(conCapacidad ? QString::number(cap) : QStringLiteral("vacía"))
                         .arg(central));
        filas.push_back(fila({central, a.first, capSec, QStringLiteral("BLOQUE-100"), numBloques, tamano,
            QStringLiteral("ARMARIO-") + tamano.toString(), QStringLiteral("CAMARA-ARM"),
            QStringLiteral("SIST-TIERRA-ARM"), a.second}));
    }
    escribir(QStringLiteral("CantArmarios"),
        QStringList{QStringLiteral("IdCentral"), QStringLiteral("Capacidad"), QStringLiteral("CapacidadSecundaria"),
            QStringLiteral("idItemBloque"), QStringLiteral("NumBloques"), QStringLiteral("tamano"),
            QStringLiteral("idItemArmario"), QStringLiteral("IdItemCamaraArm"), QStringLiteral("IdItemTierraArm"),
            QStringLiteral("Cantidad")},
        filas);

    Log(QStringLiteral("   Procesando cajas..."));
    filas.clear();
    for (const auto& [k, porCapacidad] : cajas)
        for (const auto& [capacidad, cantidad] : porCapacidad)
            filas.push_back(fila({std::get<0>(k), std::get<1>(k), std::get<2>(k), capacidad, cantidad}));
    escribir(QStringLiteral("CantCajas"),
        QStringList{QStringLiteral("IdCentral"), QStringLiteral("TipoRed"), QStringLiteral("TipoElementoDest"),
            QStringLiteral("Capacidad"), QStringLiteral("CantidadTotal")},
        filas);

    tx.Commit();
}

} // namespace peln
