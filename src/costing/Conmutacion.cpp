// Switching, second and third methods of the CX step: the equipment of every
// exchange from the catalogues of its switch model, then its cost lines of
// component "02" and the building investment of switching.

#include "ApoyoCosteo.h"

#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Transaccion.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace peln {

using namespace costeo;

namespace {

// Component id of all switching work here: it filters every catalogue and the selector look-up,
// tags every cost line, and scopes the blanking of old INSUMOS lines.
const QString kComp = QStringLiteral("02");

// InfoCX columns the dimensioning writes, in the order of its update.
const QStringList& columnasEquipo()
{
    // Each update row holds these columns in this order, then the claveCX values, and
    // ActualizarPorClave gets the same two lists. Every name here must exist in InfoCX, because a
    // row's starting value for each column is read from the loaded InfoCX row.
    static const QStringList c = {"idItemLIN", "CantSubmodulosLinea", "idItemINT", "CantSubmodulosInterfaz",
        "CantModulosTroncalesBasicos", "idItemTRONC", "idItemSELEC", "E1EnlacesConexion", "FactorReservaProcesadorBHCA",
        "CantProcesadores", "idItemPROC", "idItemSoftware", "idItemDispositivoES", "idItemTerminalesSenalizacion",
        "CantTerminalesSenalizacion", "idItemControlSenalizacion", "ConsumoPotencia", "CorrienteAlimentacionEquipos",
        "CorrienteTotal", "CorrienteTotalConReserva", "idItemFUERZA", "idItemBaterias", "CantRectificadores",
        "CantTotalRectificadores", "iditemAire", "BTU", "BTUconReserva", "BTUtotales", "ToneladasRefrigeracion",
        "iditemDistribuidor", "FactorInversionesCXMDF", "iditemTerreno", "iditemEdificio", "M2Central"};
    return c;
}

const QStringList& claveCX()
{
    // Key of an InfoCX row. Its values go at the end of each update row, after the equipment
    // columns.
    static const QStringList c = {"IdVersion", "IdProyecto", "IdEscenario", "IdOperador", "IdLocalidad", "IdCentral"};
    return c;
}

// One equipment catalogue of component "02", held in memory and searched by switch model.
class Catalogo {
public:
    // Loads every row of the table whose idComponente is "02" and whose subcomponent column equals
    // sub, ordered by idEquipo. The table and column names go through Identificador. It then
    // indexes the rows by idEquipo.
    Catalogo(TDatos& d, const QString& tabla, const QString& columnaSub, const QString& sub)
        : m_filas(d.CargarFilas(QStringLiteral("SELECT * FROM %1 WHERE idComponente = :c AND %2 = :s ORDER BY idEquipo")
                                    .arg(Identificador(tabla), Identificador(columnaSub)),
            {{QStringLiteral("c"), kComp}, {QStringLiteral("s"), sub}}))
        , m_indice(m_filas, {QStringLiteral("idEquipo")})
    {
    }
    // Row of the switch model; -1 when none.
    int Fila(const QString& equipo) const { return equipo.isEmpty() ? -1 : m_indice.Buscar({equipo}); }
    // fila must be a non-negative result of Fila; every caller checks it first.
    QVariant Valor(int fila, const QString& columna) const { return m_filas.Valor(fila, columna); }

private:
    // m_filas must stay declared before m_indice. Members are initialised in declaration order,
    // and the index is built over the rows that m_filas has already loaded.
    FilasMemoria m_filas;
    IndiceFilas m_indice;
};

// A count stored into an integer column.
QVariant Entero(double x)
{
    // Rounds with RedondearEntero and stores a qlonglong, so a Ceil result of 3.0 reaches the
    // column as the integer 3.
    return static_cast<qlonglong>(RedondearEntero(x));
}

// One step of the Rectificadores scale: the current one rectifier supplies, and the items to use
// for rectifiers and batteries.
struct Rectificador {
    double Corriente = 0;
    QString idItemRectificadores;
    QString idItemBaterias;
};

} // namespace

// Reads the stage E1s, traffic and BHCA columns that CargarInfoCX writes into InfoCX, and sizes
// each exchange's equipment. It then writes the results back in a single ActualizarPorClave.
// CostearConmutacion prices the columns written here.
void TDatos::DimensionarConmutacion(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::CX);
    FijarClave(clave);
    const ParametrosEscenario& par = ParametrosDe(*this, clave);

    // Subscriber modules come from subcomponent 12, trunks from 13, processor and control both
    // from 15, and signalling from 16. The signalling table's column is spelled idSubComponente.
    const Catalogo abo(*this, QStringLiteral("EspecABO"), QStringLiteral("idSubcomponente"), QStringLiteral("12"));
    const Catalogo tronc(*this, QStringLiteral("EspecTRONC"), QStringLiteral("idSubcomponente"), QStringLiteral("13"));
    const Catalogo proc(*this, QStringLiteral("EspecPROC"), QStringLiteral("idSubcomponente"), QStringLiteral("15"));
    const Catalogo cntrl(*this, QStringLiteral("EspecCNTRL"), QStringLiteral("idSubcomponente"), QStringLiteral("15"));
    const Catalogo senal(*this, QStringLiteral("EspecSENAL"), QStringLiteral("idSubComponente"), QStringLiteral("16"));
    // Power, air, frame, land and building data, loaded without a component filter and indexed by
    // idEquipo.
    const FilasMemoria espec = CargarFilas(QStringLiteral("SELECT * FROM EspecCentrales ORDER BY idEquipo"));
    const IndiceFilas especPorEquipo(espec, {QStringLiteral("idEquipo")});
    // emplace keeps the first row loaded for a repeated CantAbonados, and the ordered map lets
    // lower_bound find a scale step.
    std::map<qlonglong, Rectificador> rectificadores; // by CantAbonados, for the scale look-up
    for (const auto& f : CargarFilas(
             QStringLiteral("SELECT CantAbonados, Corriente, idItemRectificadores, idItemBaterias FROM Rectificadores "
                            "ORDER BY CantAbonados")))
        rectificadores.emplace(f[0].toLongLong(), Rectificador{Num(f[1]), Txt(f[2]), Txt(f[3])});

    const FilasMemoria cx
        = CargarFilas(QStringLiteral("SELECT * FROM InfoCX WHERE IdVersion = :v AND IdProyecto = :p "
                                     "AND IdEscenario = :e ORDER BY IdOperador, IdLocalidad, IdCentral"),
            {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
                {QStringLiteral("e"), clave.IdEscenario}});

    // R and F are percentages, and equipoCX is the switch model for rows whose idEquipo is empty.
    const double R = par.Real(QStringLiteral("PorcReservaTecnicaCX"));
    const double F = par.Real(QStringLiteral("FactorAplicacionTraficoCX"));
    const QString equipoCX = par.Texto(QStringLiteral("idEquipoCX"));

    // One update row per exchange that has a class; an exchange without a class gets no update at
    // all.
    std::vector<std::vector<QVariant>> cambios;
    for (int i = 0; i < cx.Cantidad(); ++i) {
        // The class is trimmed and upper-cased, so " ts " counts as "TS".
        const QString clase = Txt(cx.Valor(i, QStringLiteral("ClaseCentral"))).trimmed().toUpper();
        if (clase.isEmpty())
            continue; // an exchange without class is not dimensioned
        // v starts from the stored values. Any column the steps below do not set, for example
        // because of a missing catalogue row or a skipped class branch, is written back unchanged.
        QHash<QString, QVariant> v;
        for (const QString& c : columnasEquipo())
            v.insert(c, cx.Valor(i, c));
        const auto num = [&](const char* c) { return Num(cx.Valor(i, QString::fromUtf8(c))); };
        // When both the row's model and the scenario default are empty, the whole sizing block is
        // skipped and the row is rewritten with its own values.
        const QString e
            = Vacio(cx.Valor(i, QStringLiteral("idEquipo"))) ? equipoCX : Txt(cx.Valor(i, QStringLiteral("idEquipo")));
        const QString central = Txt(cx.Valor(i, QStringLiteral("IdCentral")));
        const double S = num("CantAbonadosEnServicio");
        const double e1Troncal = num("E1TotalesEtapaTroncal");

        if (!e.isEmpty()) {
            const auto faltaCatalogo = [&](const char* tabla) {
                Advertir(QStringLiteral("El equipo %1 no está en %2; la central %3 queda sin ese equipo.")
                             .arg(e, QString::fromUtf8(tabla), central));
            };
            // The subscriber stage is sized for every class but "TS", so "RSU" exchanges get it.
            if (clase != u"TS") {
                const int a = abo.Fila(e);
                if (a >= 0) {
                    const double M = Num(abo.Valor(a, QStringLiteral("MaxNumLineas")));
                    const double Er = Num(abo.Valor(a, QStringLiteral("Erlangs")));
                    const double TE = num("TrafEstatico");
                    const double L = (TE - num("TrafOtrosOperadores")) * F / 100.0;
                    const double I = TE * F / 100.0;
                    // Submodules by line count: subscribers plus R % reserve over module capacity.
                    // For example, 1000 subscribers with R=10 and M=512 give 1000*110/100/512 =
                    // 2.15. A null subscriber count or a zero M gives 0.
                    const double s = (M != 0.0 && !cx.Valor(i, QStringLiteral("CantAbonadosEnServicio")).isNull())
                        ? S * (R + 100.0) / 100.0 / M
                        : 0.0;
                    const double g = Er != 0.0 ? L / Er : 0.0;
                    // The larger of the line and traffic needs, rounded up. For example, s=2.15
                    // and g=3.4 give 4.
                    v[QStringLiteral("CantSubmodulosLinea")] = Entero(Ceil(std::max(s, g)));
                    // When the module has 0 Erlangs, no interface submodules are counted.
                    v[QStringLiteral("CantSubmodulosInterfaz")] = Entero(Er != 0.0 ? Ceil(I / Er) : 0.0);
                    v[QStringLiteral("idItemLIN")] = abo.Valor(a, QStringLiteral("idItemLIN"));
                    v[QStringLiteral("idItemINT")] = abo.Valor(a, QStringLiteral("idItemINT"));
                } else {
                    faltaCatalogo("EspecABO");
                }
            }
            // Trunks, selector, processor, control and signalling are skipped only for "RSU".
            if (clase != u"RSU") {
                const int t = tronc.Fila(e);
                if (t >= 0) {
                    const double e1Modulo = Num(tronc.Valor(t, QStringLiteral("E1")));
                    // With a zero module size the stored count is kept; otherwise, for example, 10
                    // E1s over modules of 4 gives 3.
                    if (e1Modulo != 0.0)
                        v[QStringLiteral("CantModulosTroncalesBasicos")] = Entero(Ceil(e1Troncal / e1Modulo));
                    v[QStringLiteral("idItemTRONC")] = tronc.Valor(t, QStringLiteral("idItem"));
                } else {
                    faltaCatalogo("EspecTRONC");
                }

                // All E1s of both stages plus R % reserve, rounded half to even: (10+20)*110/100 =
                // 33. The value picks the selector item by capacity and is also stored as
                // E1EnlacesConexion.
                const double n = RoundHalfEven((e1Troncal + num("E1TotalesEtapaAbonado")) * (R + 100.0) / 100.0);
                const QString selector = BuscarItemSelector(kComp, QStringLiteral("14"), e, static_cast<int>(n));
                // When no selector fits, the stored item stays.
                if (!selector.isEmpty())
                    v[QStringLiteral("idItemSELEC")] = selector;
                v[QStringLiteral("E1EnlacesConexion")] = Entero(n);

                const int p = proc.Fila(e);
                if (p >= 0) {
                    const double B = RoundHalfEven(num("BHCA"));
                    const double C = Num(proc.Valor(p, QStringLiteral("Capacidad")));
                    if (C != 0.0) {
                        const double reserva = par.Real(QStringLiteral("FactorReservaProcesadorBHCA"));
                        v[QStringLiteral("FactorReservaProcesadorBHCA")] = reserva;
                        // For example, B=90000, C=50000 and a 20 % reserve give 1.8*1.2 = 2.16, so
                        // 3 processors. The reserve is recorded only when C is non-zero.
                        v[QStringLiteral("CantProcesadores")] = Entero(Ceil(B / C * (reserva / 100.0 + 1.0)));
                    }
                    v[QStringLiteral("idItemPROC")] = proc.Valor(p, QStringLiteral("idItem"));
                } else {
                    faltaCatalogo("EspecPROC");
                }
                const int c = cntrl.Fila(e);
                if (c >= 0) {
                    v[QStringLiteral("idItemSoftware")] = cntrl.Valor(c, QStringLiteral("idItemSoftware"));
                    v[QStringLiteral("idItemDispositivoES")] = cntrl.Valor(c, QStringLiteral("idItemDispositivoES"));
                } else {
                    faltaCatalogo("EspecCNTRL");
                }

                const int s = senal.Fila(e);
                // Unlike the other catalogues, a missing signalling row nulls both signalling
                // items. The terminal count still comes from E1Senalizacion.
                if (s < 0)
                    faltaCatalogo("EspecSENAL");
                v[QStringLiteral("idItemTerminalesSenalizacion")]
                    = s >= 0 ? senal.Valor(s, QStringLiteral("idItemTerminal")) : QVariant();
                v[QStringLiteral("CantTerminalesSenalizacion")] = Entero(num("E1Senalizacion"));
                v[QStringLiteral("idItemControlSenalizacion")]
                    = s >= 0 ? senal.Valor(s, QStringLiteral("idItemControl")) : QVariant();
            }

            // Power, air conditioning, frame, land and building, for every class.
            const int k = especPorEquipo.Buscar({e});
            // Without a row, every value read through especV below is a null QVariant.
            if (k < 0)
                faltaCatalogo("EspecCentrales");
            const auto especV
                = [&](const char* c) { return k < 0 ? QVariant() : espec.Valor(k, QString::fromUtf8(c)); };
            const QVariant porAbonado = especV("ConsumoPotenciaAirePorAbonado");
            // The per-subscriber consumption falls back to the scenario's PotenciaPorAbonado when
            // the catalogue field is empty. The larger of the subscriber-based and E1-based
            // figures is used.
            const double a = (Vacio(porAbonado) ? par.Real(QStringLiteral("PotenciaPorAbonado")) : Num(porAbonado)) * S;
            const double b = Num(especV("ConsumoPotenciaAirePorE1")) * e1Troncal;
            const double consumo = a >= b ? a : b;
            const double voltaje = par.Real(QStringLiteral("VoltajeCentrales"));
            // For example, 4800 W at 48 V is 100 A. Adding a 20 A recharge current gives 120 A,
            // and a 25 % reserve gives 150 A. A zero voltage gives no equipment current.
            const double alimentacion = voltaje != 0.0 ? consumo / voltaje : 0.0;
            const double total = alimentacion + par.Real(QStringLiteral("CorrienteRecarga"));
            const double conReserva = total * (par.Real(QStringLiteral("ReservaDeCorriente")) + 100.0) / 100.0;
            v[QStringLiteral("ConsumoPotencia")] = consumo;
            v[QStringLiteral("CorrienteAlimentacionEquipos")] = alimentacion;
            v[QStringLiteral("CorrienteTotal")] = total;
            v[QStringLiteral("CorrienteTotalConReserva")] = conReserva;

            // The first step whose CantAbonados is at least the truncated subscriber count: 1500
            // subscribers with steps of 1000 and 2000 pick 2000. Counts above the largest step
            // find none.
            const auto rect = rectificadores.lower_bound(static_cast<qlonglong>(Trunc(S)));
            const bool hayRect = rect != rectificadores.end();
            if (!hayRect)
                Advertir(QStringLiteral("Rectificadores no tiene escala para %1 abonados: la central %2 queda sin "
                                        "rectificadores ni baterías.")
                             .arg(Trunc(S))
                             .arg(central));
            v[QStringLiteral("idItemFUERZA")] = hayRect ? TxtONulo(rect->second.idItemRectificadores) : QVariant();
            v[QStringLiteral("idItemBaterias")] = hayRect ? TxtONulo(rect->second.idItemBaterias) : QVariant();
            const double cantRect
                = (hayRect && rect->second.Corriente != 0.0) ? Ceil(conReserva / rect->second.Corriente) : 0.0;
            v[QStringLiteral("CantRectificadores")] = Entero(cantRect);
            v[QStringLiteral("CantTotalRectificadores")] = Entero(cantRect + 1.0);

            // Fixed constants of the model: 3.42 BTU per watt, 50 % and 30 % reserves, 11000 BTU a ton.
            const double btu = consumo * 3420.0 / 1000.0;
            v[QStringLiteral("iditemAire")] = especV("idAireAcondicionado");
            v[QStringLiteral("BTU")] = btu;
            v[QStringLiteral("BTUconReserva")] = 1.5 * btu;
            v[QStringLiteral("BTUtotales")] = 1.3 * (1.5 * btu);
            v[QStringLiteral("ToneladasRefrigeracion")] = Entero(Ceil(1.3 * (1.5 * btu) / 11000.0));
            v[QStringLiteral("iditemDistribuidor")] = especV("idDistribuidor");
            v[QStringLiteral("FactorInversionesCXMDF")] = Num(especV("FactorInversionesCXMDF"));
            v[QStringLiteral("iditemTerreno")] = especV("idTerreno");
            v[QStringLiteral("iditemEdificio")] = especV("idEdificio");
            // The floor area is the exchange's own area plus its attached area.
            v[QStringLiteral("M2Central")] = Num(especV("Area")) + Num(especV("AreaAdscrita"));
        }

        // The row layout must match the two lists passed to ActualizarPorClave: the equipment
        // values first, then the key.
        std::vector<QVariant> fila;
        for (const QString& c : columnasEquipo())
            fila.push_back(v.value(c));
        for (const QString& c : claveCX())
            fila.push_back(cx.Valor(i, c));
        cambios.push_back(std::move(fila));
    }
    // All rows are updated in one call; rows skipped above keep their stored values.
    ActualizarPorClave(QStringLiteral("InfoCX"), columnasEquipo(), claveCX(), cambios);
}

namespace {

// The classes that get each line; an empty class counts as neither "RSU" nor "TS".
struct LineaCX {
    // Subcomponent id given to the line.
    const char* sub;
    const char* item; // InfoCX column of the item
    const char* cantidad; // InfoCX column, or null for the fixed quantity
    // Quantity used when cantidad is null.
    double fija;
    const char* escala; // InfoCX column of the price scale, or null for scale 1
    bool sinTS; // only for a set class other than "TS"
    // When set, the line is skipped only for class "RSU"; an empty class still gets it.
    bool sinRSU;
};

const std::vector<LineaCX>& lineasCX()
{
    // Each exchange gets one line per entry that its class allows, in this order. Subcomponents 15
    // and 17 have three entries each. Only the air conditioning line looks up its price with a
    // scale, the refrigeration tons. The frame line is priced per subscriber and the building line
    // per square metre.
    static const std::vector<LineaCX> l = {
        {"11", "idItemLIN", "CantSubmodulosLinea", 0, nullptr, true, false},
        {"12", "idItemINT", "CantSubmodulosInterfaz", 0, nullptr, true, false},
        {"13", "idItemTRONC", "CantModulosTroncalesBasicos", 0, nullptr, false, true},
        {"14", "idItemSELEC", nullptr, 1, nullptr, false, true},
        {"15", "idItemPROC", "CantProcesadores", 0, nullptr, false, true},
        {"15", "idItemSoftware", nullptr, 1, nullptr, false, true},
        {"15", "idItemDispositivoES", nullptr, 1, nullptr, false, true},
        {"16", "idItemTerminalesSenalizacion", "CantTerminalesSenalizacion", 0, nullptr, false, true},
        {"16", "idItemControlSenalizacion", nullptr, 1, nullptr, false, true},
        {"17", "idItemFUERZA", "CantTotalRectificadores", 0, nullptr, false, false},
        {"17", "idItemBaterias", nullptr, 2, nullptr, false, false},
        {"17", "iditemAire", nullptr, 2, "ToneladasRefrigeracion", false, false},
        {"20", "iditemDistribuidor", "CantAbonadosEnServicio", 0, nullptr, false, false},
        {"19", "iditemEdificio", "M2Central", 0, nullptr, false, false},
    };
    return l;
}

} // namespace

// Prices the equipment columns that DimensionarConmutacion writes into InfoCX. It replaces the
// INSUMOS lines of component "02" for subcomponents 11 to 20 and sets the switching building
// investment in InfoRED, all in one transaction.
void TDatos::CostearConmutacion(const ClaveEscenario& clave)
{
    FijarOrigen(idOrigen::CX);
    FijarClave(clave);
    ParametrosDe(*this, clave);
    const FilasMemoria cx
        = CargarFilas(QStringLiteral("SELECT * FROM InfoCX WHERE IdVersion = :v AND IdProyecto = :p "
                                     "AND IdEscenario = :e ORDER BY IdOperador, IdLocalidad, IdCentral"),
            {{QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
                {QStringLiteral("e"), clave.IdEscenario}});

    QHash<QString, Currency> precios; // item and scale -> price, within this step
    // A blank item costs 0 and is neither looked up nor cached. Otherwise the key is the
    // lower-cased item, a 0x1f separator and the scale printed to 17 digits, so distinct scales
    // never share a price. Every look-up uses the scenario's IdLocalidad.
    const auto precio = [&](const QString& item, double escala) {
        if (item.trimmed().isEmpty())
            return Currency();
        const QString k = item.toLower() + QChar(0x1f) + QString::number(escala, 'g', 17);
        const auto it = precios.constFind(k);
        if (it != precios.constEnd())
            return *it;
        const Currency p = PrecioDeItem(clave.IdVersion, item, clave.IdLocalidad, escala);
        precios.insert(k, p);
        return p;
    };

    Currency edificios;
    std::vector<LineaCosto> lineas;
    for (int i = 0; i < cx.Cantidad(); ++i) {
        const QString clase = Txt(cx.Valor(i, QStringLiteral("ClaseCentral"))).trimmed().toUpper();
        for (const LineaCX& d : lineasCX()) {
            // sinTS skips both an empty class and "TS"; sinRSU skips only "RSU".
            if ((d.sinTS && (clase.isEmpty() || clase == u"TS")) || (d.sinRSU && clase == u"RSU"))
                continue;
            LineaCosto l;
            l.idComponente = kComp;
            l.idSubcomponente = QString::fromUtf8(d.sub);
            l.idCentral = cx.Valor(i, QStringLiteral("IdCentral"));
            // An empty item still yields a line with its quantity and a zero unit price.
            l.idItem = Txt(cx.Valor(i, QString::fromUtf8(d.item)));
            l.Cantidad = d.cantidad ? Num(cx.Valor(i, QString::fromUtf8(d.cantidad))) : d.fija;
            l.CostoUnit = precio(l.idItem, d.escala ? Num(cx.Valor(i, QString::fromUtf8(d.escala))) : 1.0);
            if (QByteArray(d.sub) == "20") {
                // The frame factor is added to the price and recorded as the utilisation factor.
                const double factor = Num(cx.Valor(i, QStringLiteral("FactorInversionesCXMDF")));
                // For example, a price of 10 with a factor of 2.5 gives 12.5 per subscriber.
                l.CostoUnit += Currency::FromDouble(factor);
                l.FactorUtilizacion = factor;
            }
            l.CostoTotal = l.CostoUnit * l.Cantidad;
            // Building totals of all exchanges are summed for InfoRED.
            if (QByteArray(d.sub) == "19")
                edificios += l.CostoTotal;
            lineas.push_back(std::move(l));
        }
    }

    Transaccion tx(Connection());
    // Subcomponent 18 is blanked too, although no entry of lineasCX produces it, so its old lines
    // are removed.
    for (const char* sub : {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"})
        BlanqInfoINSUMOS(clave.IdVersion, clave.IdProyecto, clave.IdEscenario, kComp, QString::fromUtf8(sub));
    AgregarINSUMOS(lineas);
    // Land is not priced by any step: its investment stays 0.
    Consulta::Ejecutar(Connection(),
        QStringLiteral("UPDATE InfoRED SET InversionEdificiosCX = :ed, InversionTerrenosCX = :te "
                       "WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("ed"), edificios.toVariant()}, {QStringLiteral("te"), Currency().toVariant()},
            {QStringLiteral("v"), clave.IdVersion}, {QStringLiteral("p"), clave.IdProyecto},
            {QStringLiteral("e"), clave.IdEscenario}});
    tx.Commit();
}

} // namespace peln
