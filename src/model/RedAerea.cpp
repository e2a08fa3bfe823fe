// Aerial network of the PE step: the pairs-metre of each gauge that are not ducted, counted in
// typical aerial-network units, broken down into the unit's items and split between pole and wall
// network by the exchange's aerial shares. InfoAEREA keeps every row; the rows with items to cost
// become the lines of subcomponent "02" (direct) or "03" (secondary).

#include "RedesPlantaExterna.h"

#include "data/Dialecto.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <map>
#include <optional>

namespace peln {

using namespace plantaexterna;

namespace {

using Opcional = std::optional<double>;

Opcional Valor(const QVariant& v)
{
    return v.isNull() ? Opcional() : Opcional(v.toDouble());
}

QVariant Guardar(const Opcional& x)
{
    return x ? QVariant(*x) : QVariant();
}

QVariant GuardarEntero(const Opcional& x)
{
    return x ? Entero(*x) : QVariant();
}

// One InfoAEREA row.
struct FilaAerea {
    QVariant idOperador, idLocalidad;
    int idCentral = 0;
    QString tipoRed;
    QVariant idRedAerea, calibre, idItem, paresMetro, cantidad, porcCanTipico;
    Opcional aereos, factor, total, neto, porcAplic;
    int orden = 0; // statement and row order, for ties
};

// One of the four statements: the gauge rows of a network with one of their two unit types.
struct Insercion {
    const char* tipoRed;
    const char* calibres;
    const char* centrales;
    const char* columnaTipo;
    const char* porcAplic;
};

const Insercion kInserciones[] = {
    {"D", "ParesMetroCalDir", "ParesMetroDir", "idRedAereaPostes", "PorcRedAereaPostesDir"},
    {"D", "ParesMetroCalDir", "ParesMetroDir", "idRedAereaMural", "PorcRedAereaMuralDir"},
    {"S", "CalcParesMetroCalSec", "CalcParesMetroSec", "idRedAereaPostes", "PorcRedAereaPostesSec"},
    {"S", "CalcParesMetroCalSec", "CalcParesMetroSec", "idRedAereaMural", "PorcRedAereaMuralSec"},
};

QString ClaveTipo(const QVariant& tipo, const QVariant& calibre)
{
    return tipo.toString().toLower() + QChar(0x1f) + QString::number(calibre.toDouble(), 'g', 17);
}

class ArmadoAereo {
public:
    ArmadoAereo(TDatos& d, const ClaveEscenario& c)
        : m_d(d)
        , m_c(c)
        , m_pe(LeerInfoPE(d, c))
        , m_indicePE(m_pe, {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")})
        , m_redAerea(d.CargarFilas(QStringLiteral("SELECT idRedAerea, ParesMetro FROM RedAerea ORDER BY idRedAerea")))
        , m_indiceRed(m_redAerea, {QStringLiteral("idRedAerea")})
    {
        const FilasMemoria det = d.CargarFilas(QStringLiteral(
            "SELECT idRedAerea, calibre, idItem, Cantidad FROM RedAereaDet ORDER BY idRedAerea, calibre, idItem"));
        for (const auto& r : det)
            m_detalle.emplace(ClaveTipo(r[0], r[1]), std::pair{r[2], r[3]});
    }

    void Agregar(const Insercion& ins, std::vector<FilaAerea>& filas)
    {
        const auto leer = [&](const QString& columnas, const char* tabla, const QString& orden) {
            return m_d.CargarFilas(
                QStringLiteral("SELECT IdOperador, IdLocalidad, IdCentral, %1 FROM %2 WHERE %3 ORDER BY %4")
                    .arg(columnas, Identificador(QString::fromLatin1(tabla)), kFiltroEscenario, orden),
                ClaveSql(m_c));
        };
        const FilasMemoria calibres
            = leer(QStringLiteral("Calibre, ParesMetro, ") + Identificador(QString::fromLatin1(ins.columnaTipo)),
                ins.calibres, QStringLiteral("IdCentral, Calibre"));
        const FilasMemoria centrales
            = leer(QStringLiteral("PorcCanTipico"), ins.centrales, QStringLiteral("IdCentral"));
        const IndiceFilas indiceCentrales(
            centrales, {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdCentral")});
        for (const auto& g : calibres) {
            const QVariantList clave = {g[0], g[1], g[2]};
            const int x = indiceCentrales.Buscar(clave);
            const int pe = m_indicePE.Buscar(clave);
            const int red = m_indiceRed.Buscar({g[5]});
            if (x < 0 || pe < 0 || g[5].isNull())
                continue;
            const QVariant porcCan = centrales[x][3];
            const Opcional aereos = g[4].isNull() || porcCan.isNull()
                ? Opcional()
                : Opcional(g[4].toDouble() * (100 - porcCan.toDouble()) / 100);
            const Opcional porcAplic = Valor(m_pe.Valor(pe, QString::fromLatin1(ins.porcAplic)));
            // Missing reference rows are told only where they lose a cost: aerial pairs on a share above 0.
            const bool costea = aereos && *aereos > 0 && porcAplic && *porcAplic > 0;
            if (red < 0) {
                if (costea)
                    m_d.Advertir(QStringLiteral("La red aérea %1 no está en RedAerea: la central %2 (calibre %3) "
                                                "queda sin su red aérea.")
                                     .arg(g[5].toString(), g[2].toString(), g[3].toString()));
                continue;
            }
            const Opcional unidad = Valor(m_redAerea[red][1]);
            Opcional factor;
            if (aereos && unidad) {
                if (*unidad == 0)
                    m_d.Advertir(QStringLiteral("La red aérea típica %1 tiene ParesMetro 0: sus items no se costean.")
                                     .arg(g[5].toString()));
                else
                    factor = *aereos / *unidad;
            }
            const auto [desde, hasta] = m_detalle.equal_range(ClaveTipo(g[5], g[3]));
            if (desde == hasta && costea)
                m_d.Advertir(QStringLiteral("La red aérea %1 no tiene items para el calibre %2 (RedAereaDet): la "
                                            "central %3 queda sin ese costo aéreo.")
                                 .arg(g[5].toString(), g[3].toString(), g[2].toString()));
            for (auto it = desde; it != hasta; ++it) {
                FilaAerea f;
                f.idOperador = g[0];
                f.idLocalidad = g[1];
                f.idCentral = g[2].toInt();
                f.tipoRed = QString::fromLatin1(ins.tipoRed);
                f.idRedAerea = g[5];
                f.calibre = g[3];
                f.idItem = it->second.first;
                f.paresMetro = g[4];
                f.cantidad = it->second.second;
                f.porcCanTipico = porcCan;
                f.aereos = aereos;
                f.factor = factor;
                const Opcional cantidad = Valor(f.cantidad);
                if (factor && cantidad) {
                    f.total = Redondear(*factor * *cantidad);
                    if (porcAplic)
                        f.neto = Redondear(*factor * *cantidad * (*porcAplic / 100));
                }
                f.porcAplic = porcAplic;
                f.orden = static_cast<int>(filas.size());
                filas.push_back(std::move(f));
            }
        }
    }

private:
    TDatos& m_d;
    ClaveEscenario m_c;
    FilasMemoria m_pe;
    IndiceFilas m_indicePE;
    FilasMemoria m_redAerea;
    IndiceFilas m_indiceRed;
    std::multimap<QString, std::pair<QVariant, QVariant>> m_detalle; // type and gauge -> item, items per unit
};

int Comparar(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
}

// The order of the walk: exchange, gauge, network, type, item, then the order of writing.
bool Antes(const FilaAerea& a, const FilaAerea& b)
{
    const QVariant ka[] = {a.idOperador, a.idLocalidad, a.idCentral, a.calibre, a.tipoRed, a.idRedAerea, a.idItem};
    const QVariant kb[] = {b.idOperador, b.idLocalidad, b.idCentral, b.calibre, b.tipoRed, b.idRedAerea, b.idItem};
    for (std::size_t i = 0; i < std::size(ka); ++i)
        if (const int r = Comparar(ka[i], kb[i]); r != 0)
            return r < 0;
    return a.orden < b.orden;
}

} // namespace

void TDatos::CalcularRedAerea(const ClaveEscenario& c)
{
    FijarOrigen(idOrigen::SEAER);
    FijarClave(c);
    Transaccion tx(m_con);
    BorrarDeEscenario(QStringLiteral("InfoAEREA"), c);

    std::vector<FilaAerea> filas;
    ArmadoAereo armado(*this, c);
    for (const Insercion& ins : kInserciones)
        armado.Agregar(ins, filas);

    std::vector<std::vector<QVariant>> guardar;
    for (const FilaAerea& f : filas)
        guardar.push_back({c.IdVersion, c.IdProyecto, c.IdEscenario, f.idOperador, f.idLocalidad, f.idCentral,
            f.tipoRed, f.idRedAerea, f.calibre, f.idItem, f.paresMetro, f.cantidad, f.porcCanTipico, Guardar(f.aereos),
            Guardar(f.factor), GuardarEntero(f.total), GuardarEntero(f.neto), Guardar(f.porcAplic)});
    AgregarFilas(QStringLiteral("InfoAEREA"),
        {QStringLiteral("IdVersion"), QStringLiteral("IdProyecto"), QStringLiteral("idEscenario"),
            QStringLiteral("idOperador"), QStringLiteral("idLocalidad"), QStringLiteral("IdCentral"),
            QStringLiteral("TipoRed"), QStringLiteral("idRedAerea"), QStringLiteral("idCalibreReferencia"),
            QStringLiteral("idItem"), QStringLiteral("ParesMetro"), QStringLiteral("Cantidad"),
            QStringLiteral("porcCanTipico"), QStringLiteral("ParesMetroAereos"), QStringLiteral("Factor"),
            QStringLiteral("TotalItems"), QStringLiteral("NetoItems"), QStringLiteral("PorcAplic")},
        guardar);

    std::stable_sort(filas.begin(), filas.end(), Antes);
    ConsultasPaso q(*this);
    std::vector<LineaCosto> lineas;
    // The direct network's rows first, then the secondary network's.
    for (const auto& [red, sub] :
        {std::pair{QStringLiteral("D"), QStringLiteral("02")}, std::pair{QStringLiteral("S"), QStringLiteral("03")}})
        for (const FilaAerea& f : filas) {
            if (f.tipoRed != red || !f.neto || *f.neto <= 0)
                continue;
            const QString item = Recortado(f.idItem);
            const double cantidad = RoundHalfEven(*f.neto);
            const Currency precio = q.PrecioDeItem(item, f.idLocalidad.toString(), 1);
            lineas.push_back(Linea01(sub, f.idCentral, item, cantidad, precio, precio * cantidad));
        }
    EscribirLineas(*this, lineas);
    tx.Commit();
}

} // namespace peln
