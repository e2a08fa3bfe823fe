// The generator of the sample city. The base city (centrales.csv) is repeated as
// neighbouring copies until the scale's number of exchanges is reached; each
// exchange's loops, and so its subscribers, grow with the loops' factor. Copies
// are grouped in regions of 600 exchanges: the traffic matrix is whole inside a
// region, and between regions it goes from each exchange to the other regions'
// first tandem, so a national network does not carry the square of its exchanges.

#include "RedEjemploInterno.h"
#include "data/Coordenadas.h"
#include "data/Error.h"

#include <QHash>
#include <cmath>
#include <cstdint>

namespace peln::ejemplo {

namespace {

// A fixed pseudo-random number in [0, 1) for two integers: the same on every machine.
double Azar(int a, int b)
{
    std::uint32_t x = static_cast<std::uint32_t>(a) * 2654435761u ^ (static_cast<std::uint32_t>(b) + 0x9e3779b9u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return (x % 10000u) / 10000.0;
}

int Redondear(double v)
{
    return static_cast<int>(std::lround(v));
}

QString Grados(double valor)
{
    const bool negativo = valor < 0;
    long long segundos = std::llround(std::fabs(valor) * 3600.0);
    const long long g = segundos / 3600;
    segundos -= g * 3600;
    return QStringLiteral("%1%2:%3:%4")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(g)
        .arg(segundos / 60, 2, 10, QChar(u'0'))
        .arg(segundos % 60, 2, 10, QChar(u'0'));
}

QString Sufijo(const QString& codigo, int copia)
{
    return copia == 0 ? codigo : codigo + QString::number(copia);
}

// Copies sit on a grid five wide, about 6.5 km apart.
constexpr double kPasoGrados = 0.06;
constexpr double kPasoPlano = 60.0;

constexpr int kCopiasPorRegion = 50;
// The share of an exchange's outgoing traffic that leaves its region, when there are others.
constexpr double kParteNacional = 0.10;

const int kCapacidadesArmario[] = {600, 900, 300, 1200};
const int kCapacidadesCaja[] = {10, 20, 30, 20};
const double kCalibresSecundaria[] = {0.4, 0.5, 0.4, 0.6};
const double kResistividad[] = {280, 180, 125}; // ohms per km of gauges 0.4, 0.5, 0.6
// The duct shares the import accepts: direct network per exchange, secondary network per district.
const int kCanalizacionDirecta[] = {30, 50, 70};
const int kCanalizacionSecundaria[] = {20, 40, 60, 80};
// A primary loop's capacities stay below the import's limit of 2000 pairs.
constexpr int kMaxCapacidadSecundaria = 1800;

double Resistencia(double calibre)
{
    return calibre < 0.45 ? kResistividad[0] : calibre < 0.55 ? kResistividad[1] : kResistividad[2];
}

// A loop's value in ohms over its length; every other loop arrives without a distance.
void Largo(BucleEjemplo& b, double metros, bool conDistancia)
{
    const double m = std::round(metros);
    b.valorBucle = std::round(m * Resistencia(b.calibre) / 10.0) / 100.0;
    b.distancia = conDistancia ? m : 0.0;
}

void GenerarBucles(CentralEjemplo& c, double peso, double factor, int n)
{
    const double s = std::sqrt(factor);
    const int armarios = std::max(1, Redondear(3 * peso * s));
    const int cajas = std::max(2, Redondear(28 * s));
    const int directos = std::max(2, Redondear(24 * peso * factor));
    int pares = 0;
    for (int a = 0; a < armarios; ++a) {
        const QString distrito = QStringLiteral("A%1").arg(a + 1, 2, 10, QChar(u'0'));
        BucleEjemplo p;
        p.red = QStringLiteral("P");
        p.tipoElemento = QStringLiteral("A");
        p.elemento = distrito;
        p.calibre = 0.4;
        p.capacidad = kCapacidadesArmario[(n + a) % 4];
        p.capacidadSecundaria = std::min(2 * p.capacidad, kMaxCapacidadSecundaria);
        Largo(p, 900 + 450 * a + 600 * Azar(n, a), a % 2 == 0);
        c.bucles.push_back(p);
        c.distritos.push_back({distrito, double(kCanalizacionSecundaria[int(4 * Azar(n, 100 + a)) % 4])});
        for (int k = 0; k < cajas; ++k) {
            BucleEjemplo b;
            b.red = QStringLiteral("S");
            b.distrito = distrito;
            b.tipoElemento = QStringLiteral("C");
            b.elemento = QStringLiteral("C%1").arg(k + 1, 3, 10, QChar(u'0'));
            b.calibre = kCalibresSecundaria[(k + a) % 4];
            b.capacidad = kCapacidadesCaja[(k + n) % 4];
            Largo(b, 120 + 480 * Azar(n * 1000 + a, k), k % 3 != 0);
            pares += b.capacidad;
            c.bucles.push_back(b);
        }
    }
    for (int k = 0; k < directos; ++k) {
        BucleEjemplo b;
        b.red = QStringLiteral("D");
        const bool strip = k % 5 == 4;
        b.tipoElemento = strip ? QStringLiteral("S") : QStringLiteral("C");
        b.elemento = (strip ? QStringLiteral("S%1") : QStringLiteral("D%1")).arg(k + 1, 3, 10, QChar(u'0'));
        b.calibre = 0.5;
        b.capacidad = strip ? (k % 2 ? 50 : 100) : kCapacidadesCaja[(k + n) % 4];
        Largo(b, 300 + 1200 * Azar(n + 7777, k), k % 2 == 0);
        pares += b.capacidad;
        c.bucles.push_back(b);
    }
    // Lines and subscribers follow the pairs that reach the customers.
    c.lineasAlambrica = Redondear(pares * 0.82);
    c.lineasInalambrica = c.tecnologia.isEmpty() ? 0 : Redondear(pares * 0.05);
    c.lineasEquipo = Redondear(pares * 0.95) + c.lineasInalambrica;
    const int alambricos = Redondear(c.lineasAlambrica * 0.88);
    const int inalambricos = Redondear(c.lineasInalambrica * 0.9);
    c.alamRes = Redondear(alambricos * 0.8);
    c.alamNoRes = alambricos - c.alamRes;
    c.inalamRes = Redondear(inalambricos * 0.75);
    c.inalamNoRes = inalambricos - c.inalamRes;
    c.abonados = alambricos + inalambricos;
    c.porcCanDirecta = kCanalizacionDirecta[int(3 * Azar(n, 999)) % 3];
    c.redMural = n % 3 == 0 ? 1 : 0;
    c.nivelCeraunico = 1 + n % 3;
}

} // namespace

Ciudad GenerarCiudad(Escala escala)
{
    if (!(escala.centrales > 0.0) || !(escala.bucles > 0.0))
        throw ErrorUsuario(QStringLiteral("Los factores de la red de ejemplo deben ser mayores que 0."));
    const Csv base = LeerCsv(QStringLiteral("centrales.csv"));
    const int cCod = base.Columna("Codigo"), cNom = base.Columna("Nombre"), cCla = base.Columna("Clase"),
              cPro = base.Columna("Proveedor"), cSup = base.Columna("Superior"), cLat = base.Columna("Latitud"),
              cLon = base.Columna("Longitud"), cV = base.Columna("PlanoV"), cH = base.Columna("PlanoH"),
              cPeso = base.Columna("Peso"), cTec = base.Columna("Tecnologia");
    const int porCopia = static_cast<int>(base.filas.size());
    const int total = std::max(1, Redondear(porCopia * escala.centrales));

    Ciudad ciudad;
    std::vector<double> pesos;
    for (int n = 0; n < total; ++n) {
        const int copia = n / porCopia;
        const QStringList& f = base.filas[static_cast<std::size_t>(n % porCopia)];
        CentralEjemplo c;
        c.copia = copia;
        c.codigo = Sufijo(f[cCod], copia);
        c.nombre = copia == 0 ? f[cNom] : QStringLiteral("%1 %2").arg(f[cNom]).arg(copia + 1);
        c.clase = f[cCla];
        c.proveedor = f[cPro].toInt();
        c.superior = f[cSup].isEmpty() ? QString() : Sufijo(f[cSup], copia);
        const double dLat = (copia / 5) * kPasoGrados, dLon = (copia % 5) * kPasoGrados;
        c.latitud = copia == 0 ? f[cLat] : Grados(ParseGrados(f[cLat]) + dLat);
        c.longitud = copia == 0 ? f[cLon] : Grados(ParseGrados(f[cLon]) + dLon);
        c.planoV = QString::number(f[cV].toDouble() + (copia / 5) * kPasoPlano, 'f', 1);
        c.planoH = QString::number(f[cH].toDouble() + (copia % 5) * kPasoPlano, 'f', 1);
        c.tecnologia = f[cTec];
        c.tiempoLlamada = 100 + 10 * (n % 5);
        const double peso = f[cPeso].toDouble();
        if (peso > 0)
            GenerarBucles(c, peso, escala.bucles, n);
        pesos.push_back(peso > 0 ? c.abonados : 400.0 * std::sqrt(escala.bucles)); // a tandem's own transit
        ciudad.centrales.push_back(std::move(c));
    }
    for (const QStringList& f : LeerCsv(QStringLiteral("otros_operadores.csv")).filas)
        ciudad.otras.push_back({f[0].toInt(), f[1], f[2]});

    const auto& cs = ciudad.centrales;
    // The tandem exchanges of each copy, first and second.
    QHash<int, QStringList> tandem;
    for (const CentralEjemplo& c : cs)
        if (c.clase == u"TS")
            tandem[c.copia] << c.codigo;

    // The traffic matrix between every pair of own exchanges of a region, by their weights; a third
    // of each exchange's traffic stays inside it. With more than one region, a tenth goes in equal
    // parts to the first tandem of each other region.
    const int regiones = cs.back().copia / kCopiasPorRegion + 1;
    const auto region = [](const CentralEjemplo& c) { return c.copia / kCopiasPorRegion; };
    std::vector<double> suma(static_cast<std::size_t>(regiones), 0.0);
    for (std::size_t i = 0; i < cs.size(); ++i)
        suma[static_cast<std::size_t>(region(cs[i]))] += pesos[i];
    const double parteRegion = regiones > 1 ? 0.67 - kParteNacional : 0.67;
    const auto agregar = [&](std::size_t i, const QString& destino, double erlangs) {
        const double a = std::round(erlangs * 10000.0) / 10000.0;
        ciudad.trafico.push_back({kOperador, cs[i].codigo, kOperador, destino, QStringLiteral("TPBCL"), a});
    };
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const double saliente = 0.08 * pesos[i] * 0.6;
        const int r = region(cs[i]);
        const double s = suma[static_cast<std::size_t>(r)];
        for (std::size_t j = 0; j < cs.size(); ++j) {
            if (region(cs[j]) != r)
                continue;
            const double parte = i == j ? 0.33 : parteRegion * pesos[j] / (s - pesos[i] > 0 ? s - pesos[i] : 1.0);
            agregar(i, cs[j].codigo, saliente * parte);
        }
        for (int otra = 0; otra < regiones; ++otra) {
            const QStringList& ts = tandem[otra * kCopiasPorRegion];
            if (otra != r && !ts.isEmpty())
                agregar(i, ts.first(), saliente * kParteNacional / (regiones - 1));
        }
    }

    // Interconnection and internet traffic of the subscribers, handed to the copy's tandems.
    for (const CentralEjemplo& c : cs) {
        const QStringList& ts = tandem[c.copia];
        if (c.abonados == 0 || ts.isEmpty())
            continue;
        const double a = 0.08 * c.abonados;
        ciudad.trafico.push_back({kOperador, c.codigo, kOperador, ts.first(), QStringLiteral("IX"),
            std::round(a * 0.06 * 10000.0) / 10000.0});
        ciudad.trafico.push_back({kOperador, c.codigo, kOperador, ts.last(), QStringLiteral("ISP"),
            std::round(a * 0.04 * 10000.0) / 10000.0});
    }

    // Routes: a tandem route from each local exchange to its superior, a direct one from each remote unit to
    // its host, high-usage routes between neighbouring local exchanges, and the interconnection routes.
    QHash<QString, QString> claseDe;
    for (const CentralEjemplo& c : cs)
        claseDe.insert(c.codigo, c.clase);
    for (const CentralEjemplo& c : cs) {
        if (c.superior.isEmpty() || !claseDe.contains(c.superior))
            continue;
        ciudad.rutas.push_back({kOperador, c.codigo, c.clase, kOperador, c.superior, claseDe[c.superior],
            c.clase == u"RSU" ? QStringLiteral("D") : QStringLiteral("T"), QStringLiteral("LOCAL"), 0, 0, false});
    }
    const CentralEjemplo* anterior = nullptr;
    for (const CentralEjemplo& c : cs) {
        if (c.clase != u"LS")
            continue;
        if (anterior && anterior->copia == c.copia)
            ciudad.rutas.push_back({kOperador, anterior->codigo, QStringLiteral("LS"), kOperador, c.codigo,
                QStringLiteral("LS"), QStringLiteral("H"), QStringLiteral("LOCAL"), 0, 0, false});
        anterior = &c;
    }
    const Csv ix = LeerCsv(QStringLiteral("interconexion.csv"));
    const int cPropia = ix.Columna("CentralPropia"), cSentido = ix.Columna("Sentido"), cOp = ix.Columna("Operador"),
              cOtra = ix.Columna("CentralOperador"), cErl = ix.Columna("Erlangs"), cE1 = ix.Columna("E1Activos");
    const int copias = cs.empty() ? 0 : cs.back().copia + 1;
    for (int copia = 0; copia < copias; ++copia) {
        const QStringList& ts = tandem[copia];
        int k = 0;
        for (const QStringList& f : ix.filas) {
            const int propia = f[cPropia].toInt() - 1;
            if (propia < 0 || propia >= ts.size())
                continue;
            const bool sale = f[cSentido] == u"SALE";
            const int op = f[cOp].toInt();
            // Each copy's routes carry a little more traffic than the previous copy's.
            const double erl = f[cErl].toDouble() * (1.0 + 0.05 * copia);
            TraficoEjemplo t{sale ? kOperador : op, sale ? ts[propia] : f[cOtra], sale ? op : kOperador,
                sale ? f[cOtra] : ts[propia], QStringLiteral("TPBCL"), erl, true};
            ciudad.trafico.push_back(t);
            RutaEjemplo r{t.operadorOrigen, t.origen, sale ? QStringLiteral("TS") : QStringLiteral("XX"),
                t.operadorDestino, t.destino, sale ? QStringLiteral("XX") : QStringLiteral("TS"), QStringLiteral("I"),
                sale ? QStringLiteral("SALIENTE") : QStringLiteral("ENTRANTE"), f[cE1].toDouble(), erl, k++ == 1};
            ciudad.rutas.push_back(r);
        }
    }
    if (ciudad.centrales.empty())
        throw ErrorUsuario(QStringLiteral("La red de ejemplo quedó sin centrales."));
    return ciudad;
}

} // namespace peln::ejemplo
