// The sample city written into version 1's import tables, as an accepted import
// leaves them: unique central identifiers assigned, every row with Loaded = 0.

#include "RedEjemploInterno.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "model/Datos.h"

#include <QHash>
#include <cmath>
#include <utility>

namespace peln::ejemplo {

namespace {

using Filas = std::vector<std::vector<QVariant>>;
using Ids = QHash<QString, int>; // operator's code -> unique central identifier

// Keys the identifier map by operator and code, so one code under two operators stays distinct:
// operator 3 with code "C01" gives "3|C01".
QString Llave(int operador, const QString& codigo)
{
    return QString::number(operador) + u'|' + codigo;
}

// Every row starts with the version, the operator and the locality of the load, accepted.
std::vector<QVariant> Comun()
{
    // The four values match the four column names of ConComunes in the same order; Loaded 0 marks
    // the row as accepted and not yet loaded.
    return {kVersion, kOperador, kLocalidad, 0};
}

// Must list its names in the order Comun yields its values.
QStringList ConComunes(const QStringList& propias)
{
    return QStringList{"IdVersion", "IdOperador", "IdLocalidad", "Loaded"} + propias;
}

void Agregar(TDatos& d, const QString& tabla, const QStringList& columnas, const Filas& filas)
{
    d.AgregarFilas(tabla, ConComunes(columnas), filas);
}

// Rows written a block at a time, so that a national city never holds all its rows as values.
class Lote {
public:
    // The common column names are prepended once here, so each row given to Agregar must start
    // with the values of Comun.
    Lote(TDatos& d, QString tabla, QStringList columnas)
        : m_d(d)
        , m_tabla(std::move(tabla))
        , m_columnas(ConComunes(columnas))
    {
    }
    // Every row is counted, and the buffer is written and emptied as soon as it reaches
    // kFilasPorLote rows.
    void Agregar(std::vector<QVariant> fila)
    {
        m_filas.push_back(std::move(fila));
        ++m_cuantas;
        if (m_filas.size() >= kFilasPorLote)
            Escribir();
    }
    // Writes what is still held; the owner calls it once at the end.
    void Escribir()
    {
        // The buffer may be empty here, for instance when the row count is an exact multiple of
        // kFilasPorLote.
        m_d.AgregarFilas(m_tabla, m_columnas, m_filas);
        m_filas.clear();
    }
    // Counts all rows added, including those already written.
    int Cuantas() const { return m_cuantas; }

private:
    static constexpr std::size_t kFilasPorLote = 50000;
    TDatos& m_d;
    QString m_tabla;
    QStringList m_columnas;
    Filas m_filas;
    int m_cuantas = 0;
};

// Builds a row as the common values followed by the given ones.
std::vector<QVariant> Fila(std::initializer_list<QVariant> propias)
{
    std::vector<QVariant> f = Comun();
    f.insert(f.end(), propias);
    return f;
}

// Writes one CodigosCentrales row per sample exchange under kOperador and one per other operator's
// exchange. It then reads back the IDCentral the database assigned to every code of kLocalidad.
// These rows carry no version or Loaded columns.
Ids AsignarCodigos(TDatos& d, const Ciudad& c)
{
    Filas filas;
    for (const CentralEjemplo& x : c.centrales)
        filas.push_back({kOperador, kLocalidad, x.codigo});
    for (const OtraCentral& x : c.otras)
        filas.push_back({x.operador, kLocalidad, x.codigo});
    d.AgregarFilas(QStringLiteral("CodigosCentrales"), {"IdOperador", "IdLocalidad", "IdCentralStr"}, filas);
    Ids ids;
    Consulta q(d.Connection());
    q.Add("SELECT IDCentral, IdOperador, IdCentralStr FROM CodigosCentrales WHERE IdLocalidad = :l");
    q.Bind("l", kLocalidad);
    q.Open();
    while (q.Next())
        ids.insert(Llave(q.Value(1).toInt(), q.Value(2).toString()), q.Value(0).toInt());
    return ids;
}

void Centrales(TDatos& d, const Ciudad& c, const Ids& ids)
{
    Filas cx, tx;
    for (const CentralEjemplo& x : c.centrales) {
        // ids.value returns 0 for a code with no identifier.
        const int id = ids.value(Llave(kOperador, x.codigo));
        const bool conLineas = x.abonados > 0;
        // Traffic per residential and per non-residential subscriber. The total is their average
        // over all subscribers, weighted by wired plus wireless counts: 100 residential and 50
        // non-residential out of 150 give (6 + 7.5) / 150 = 0.09, rounded to four decimals. An
        // exchange without subscribers gets zeros.
        const double res = 0.06, noRes = 0.15;
        const double total = conLineas
            ? (res * (x.alamRes + x.inalamRes) + noRes * (x.alamNoRes + x.inalamNoRes)) / std::max(1, x.abonados)
            : 0.0;
        // In these import tables the IdCentral column receives the operator's code and CodCentral
        // the unique identifier. VersionCentral joins "R12." to the provider, and an empty
        // technology becomes null.
        cx.push_back(Fila({x.codigo, id, x.nombre, x.proveedor, QStringLiteral("R12.%1").arg(x.proveedor), x.clase,
            x.tiempoLlamada, x.latitud, x.longitud, x.lineasEquipo, x.lineasAlambrica, x.lineasInalambrica, x.abonados,
            x.alamRes, x.alamNoRes, x.inalamRes, x.inalamNoRes, conLineas ? QVariant(res) : QVariant(0.0),
            conLineas ? QVariant(noRes) : QVariant(0.0), std::round(total * 10000.0) / 10000.0,
            x.tecnologia.isEmpty() ? QVariant() : QVariant(x.tecnologia)}));
        // Only exchanges with a superior get a TXH1 row; the superior's identifier is also looked
        // up under kOperador.
        if (!x.superior.isEmpty())
            tx.push_back(
                Fila({kLocalidad, x.codigo, kLocalidad, x.superior, id, ids.value(Llave(kOperador, x.superior))}));
    }
    Agregar(d, QStringLiteral("CXH1"),
        {"IdCentral", "CodCentral", "NombreCentral", "IdProveedor", "VersionCentral", "ClaseCentral", "TiempoLlamada",
            "CoordX", "CoordY", "LineasEnEquipo", "LineasAlambrica", "LineasInAlambrica", "AbonServicio",
            "AbonAlamResidencial", "AbonAlamNoResidencial", "AbonInalamResidencial", "AbonInalamNoResidencial",
            "TraficoAbonResidencial", "TraficoAbonNoResidencial", "TraficoTotalAbonado", "TecnologiaInAlambrica"},
        cx);
    Agregar(d, QStringLiteral("TXH1"),
        {"IdLocalidadOrigen", "IdCentral", "IdLocalidadDestino", "IdCentralSuperior", "CodCentral",
            "CodCentralSuperior"},
        tx);
}

// Sorts each exchange's loops by network type: "P" goes to BuclesPrim, "D" to BuclesDir, and any
// other value to BuclesSec with its district. Exchanges with no loops are skipped entirely, so
// they also get no PEH4 or PEH5 rows. Returns the number of loop rows written.
int Bucles(TDatos& d, const Ciudad& c, const Ids& ids)
{
    Lote prim(d, QStringLiteral("BuclesPrim"),
        {"IdCentral", "CodCentral", "TipoRed", "TipoElemento", "IdElemento", "Calibre", "Capacidad",
            "CapacidadSecundaria", "ValorBucle", "Distancia"});
    Lote dir(d, QStringLiteral("BuclesDir"),
        {"IdCentral", "CodCentral", "TipoElemento", "IdElemento", "Calibre", "Capacidad", "ValorBucle", "Distancia"});
    Lote sec(d, QStringLiteral("BuclesSec"),
        {"IdCentral", "CodCentral", "IdDistrito", "TipoElemento", "IdElemento", "Calibre", "Capacidad", "ValorBucle",
            "Distancia"});
    Filas peh4, peh5;
    for (const CentralEjemplo& x : c.centrales) {
        if (x.bucles.empty())
            continue;
        const int id = ids.value(Llave(kOperador, x.codigo));
        for (const BucleEjemplo& b : x.bucles) {
            if (b.red == u"P")
                prim.Agregar(Fila({x.codigo, id, b.red, b.tipoElemento, b.elemento, b.calibre, b.capacidad,
                    b.capacidadSecundaria, b.valorBucle, b.distancia}));
            else if (b.red == u"D")
                dir.Agregar(Fila(
                    {x.codigo, id, b.tipoElemento, b.elemento, b.calibre, b.capacidad, b.valorBucle, b.distancia}));
            else
                sec.Agregar(Fila({x.codigo, id, b.distrito, b.tipoElemento, b.elemento, b.calibre, b.capacidad,
                    b.valorBucle, b.distancia}));
        }
        // One PEH4 row per exchange with loops, and one PEH5 row per district with a single
        // cabinet.
        peh4.push_back(Fila({x.codigo, id, x.porcCanDirecta, x.redMural, x.nivelCeraunico}));
        for (const DistritoEjemplo& di : x.distritos)
            peh5.push_back(Fila({x.codigo, id, di.id, di.porcCanalizacion, 1}));
    }
    // The last partial blocks must be written here; Cuantas already includes them.
    for (Lote* l : {&prim, &dir, &sec})
        l->Escribir();
    Agregar(
        d, QStringLiteral("PEH4"), {"IdCentral", "CodCentral", "PorCanalizacion", "RedMural", "NivelCeraunico"}, peh4);
    Agregar(
        d, QStringLiteral("PEH5"), {"IdCentral", "CodCentral", "IdDistrito", "PorCanalizacion", "CantArmarios"}, peh5);
    return prim.Cuantas() + dir.Cuantas() + sec.Cuantas();
}

// The four busy-hour peaks of a month: a slow growth over the year and a fixed weekly shape.
double Pico(double erlangs, int mes, int k)
{
    // k picks the weekly shape (0 to 3), and mes runs 1 to 12 with 1.5% growth per month after
    // January. 10 erlangs in month 3 with k = 3 give 10 × 1.03 × 1.08 = 11.124, rounded to 11.12.
    static const double forma[] = {0.85, 1.0, 0.92, 1.08};
    return std::round(erlangs * (1.0 + 0.015 * (mes - 1)) * forma[k] * 100.0) / 100.0;
}

void Trafico(TDatos& d, const Ciudad& c, const Ids& ids)
{
    QStringList columnas = {"IdLocalidadOrigen", "IdOperadorOrigen", "IdCentralOrigen", "IdLocalidadDestino",
        "IdOperadorDestino", "IdCentralDestino", "Servicio", "CantTrafico", "CodCentralOrigen", "CodCentralDestino"};
    // Names run pico101 … pico112, then pico201 and on to pico412: the peak digit first, then the
    // two-digit month, in the order the values are appended below.
    for (int k = 1; k <= 4; ++k)
        for (int m = 1; m <= 12; ++m)
            columnas << QStringLiteral("pico%1%2").arg(k).arg(m, 2, 10, QChar(u'0'));
    Lote filas(d, QStringLiteral("TRH1"), columnas);
    for (const TraficoEjemplo& t : c.trafico) {
        std::vector<QVariant> f = Fila(
            {kLocalidad, t.operadorOrigen, t.origen, kLocalidad, t.operadorDestino, t.destino, t.servicio, t.erlangs,
                ids.value(Llave(t.operadorOrigen, t.origen)), ids.value(Llave(t.operadorDestino, t.destino))});
        // The shape index k is one less than the digit in the column name, so the pico1mm columns
        // get shape 0.85.
        for (int k = 0; k < 4; ++k)
            for (int m = 1; m <= 12; ++m)
                f.push_back(t.historia ? QVariant(Pico(t.erlangs, m, k)) : QVariant());
        filas.Agregar(std::move(f));
    }
    filas.Escribir();
}

void Rutas(TDatos& d, const Ciudad& c, const Ids& ids)
{
    QStringList columnas = {"IdLocalidadOrigen", "IdOperadorOrigen", "IdCentralOrigen", "IdLocalidadDestino",
        "IdOperadorDestino", "IdCentralDestino", "TipoRuta", "ClaseCentralOrigen", "ClaseCentralDestino",
        "CodCentralOrigen", "CodCentralDestino", "TipoTrafico", "E1Activos"};
    // Twenty-four month columns, with each month's incoming before its outgoing: Trafmin01in,
    // Trafmin01out, … Trafmin12out.
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QChar(u'0'));
        columnas << QStringLiteral("Trafmin") + mm + QStringLiteral("in")
                 << QStringLiteral("Trafmin") + mm + QStringLiteral("out");
    }
    Filas filas;
    for (const RutaEjemplo& r : c.rutas) {
        // A route to another operator's exchange keeps its code: the import finds no class for it.
        std::vector<QVariant> f = Fila({kLocalidad, r.operadorOrigen, r.origen, kLocalidad, r.operadorDestino,
            r.destino, r.tipo, r.claseOrigen, r.claseDestino, ids.value(Llave(r.operadorOrigen, r.origen)),
            ids.value(Llave(r.operadorDestino, r.destino)), r.tipoTrafico,
            r.tipo == u"I" ? QVariant(r.e1Activos) : QVariant()});
        for (int m = 1; m <= 12; ++m) {
            // Only routes of type "I" carry minutes; for them, mesesVacios also leaves November
            // and December null.
            if (r.tipo != u"I" || (r.mesesVacios && m > 10)) {
                f.push_back(QVariant());
                f.push_back(QVariant());
                continue;
            }
            // Minutes of a month: the busy-hour erlangs over about 22 busy hours a day.
            const double salida = std::round(r.erlangs * 60.0 * 22.0 * 30.0 * (1.0 + 0.01 * m));
            f.push_back(std::round(salida * 0.8));
            f.push_back(salida);
        }
        filas.push_back(std::move(f));
    }
    Agregar(d, QStringLiteral("TRH2"), columnas, filas);
}

// Billing, geographic information, management systems, wireless costs and radio bands, and the
// interconnection O&M costs; amounts grow with the city.
void Costos(TDatos& d, const Ciudad& c, double factor)
{
    // The subscriber total sets the monthly invoice count, one per subscriber.
    int abonados = 0;
    for (const CentralEjemplo& x : c.centrales)
        abonados += x.abonados;
    Agregar(d, QStringLiteral("GH1"),
        {"CantFacturasMes", "CantRegistrosHora", "CantRegistrosFactura", "CostoProcDatosHora", "CostoImpresionHoja",
            "CostoEntregaHoja"},
        {Fila({abonados, 20000, 45, 85000, 180, 650})});
    // Only cartography, network inventory, damage claims and customer care scale with the factor;
    // the other amounts are fixed.
    Agregar(d, QStringLiteral("GH2"),
        {"CostoCartografia", "CostoInventarioRed", "CostoConversion", "CostoSoftware", "CostoInterfaces"},
        {Fila({350000000.0 * factor, 220000000.0 * factor, 90000000.0, 150000000.0, 60000000.0})});
    Agregar(d, QStringLiteral("GH3"),
        {"CostoSistFacturacion", "CostoSistGeografico", "CostoGestionSS7", "CostoGestionAcceso", "CostoReclamosDanos",
            "CostoAtencionCliente"},
        {Fila({1200000000.0, 450000000.0, 300000000.0, 220000000.0, 150000000.0 * factor, 280000000.0 * factor})});
    // Two offers for the wireless line: the module load keeps their average.
    Agregar(d, QStringLiteral("InH1"), {"CostoLineaInalambrica"}, {Fila({1450000}), Fila({1550000})});
    // Three radio bands, numbered in order.
    Agregar(d, QStringLiteral("InH2"), {"FInferior", "FSuperior", "Consecutivo"},
        {Fila({1850.0, 1865.0, 1}), Fila({1930.0, 1945.0, 2}), Fila({3400.0, 3450.0, 3})});
    Agregar(d, QStringLiteral("AOMIX"), {"MOCXIX", "NominaAIX", "NominaOIX", "MOGestionIX"},
        {Fila({180000000, 95000000, 140000000, 60000000})});
}

} // namespace

// The identifiers must be assigned first, because every later table looks them up by code. The
// result counts exchanges, loop rows, traffic rows and routes.
TamanoRed InsertarImportados(TDatos& d, const Ciudad& ciudad)
{
    const Ids ids = AsignarCodigos(d, ciudad);
    Centrales(d, ciudad, ids);
    TamanoRed t;
    t.centrales = static_cast<int>(ciudad.centrales.size());
    t.bucles = Bucles(d, ciudad, ids);
    Trafico(d, ciudad, ids);
    Rutas(d, ciudad, ids);
    // The factor is read back from the size: costs that grow with the city use it.
    Costos(d, ciudad, std::max(1.0, ciudad.centrales.size() / 12.0));
    t.trafico = static_cast<int>(ciudad.trafico.size());
    t.rutas = static_cast<int>(ciudad.rutas.size());
    return t;
}

} // namespace peln::ejemplo
