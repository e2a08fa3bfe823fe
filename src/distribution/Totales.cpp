/*
 * Sums the split rows into totals and builds both summaries from them. Distribuir hands the rows
 * to Repartir first, which gives the mark-up, and then totals the rows as they stand afterwards.
 * The subscriber summary is taken from the whole-network summary, so Resumen must run before
 * ResumenRedAbonado. The rows are moved into the result only at the end, because every earlier
 * step still reads them.
 */
#include "Totales.h"

namespace peln::distribucion {

namespace {

// Codes that differ only in case, such as "ab" and "AB", fall into the same run.
bool Igual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The two costs and every field CamposResultado lists are added through member pointers: the
// integer one when it is set, otherwise the real one. Texts are left as they are.
void Sumar(FilaReparto& total, const FilaReparto& f)
{
    total.CostoconIX += f.CostoconIX;
    total.CostosinIX += f.CostosinIX;
    for (const CampoResultado& c : CamposResultado()) {
        if (c.entero)
            total.*c.entero += f.*c.entero;
        else
            total.*c.real += f.*c.real;
    }
}

// Consecutive rows that `mismo` keeps together; `cabecera` gives a new total its texts.
template <class Mismo, class Cabecera>
std::vector<FilaReparto> PorTramos(const std::vector<FilaReparto>& filas, Mismo mismo, Cabecera cabecera)
{
    // A total starts at the first row and wherever `mismo` separates a row from the one before it.
    // Rows of one key that are not consecutive therefore give separate totals: components A, B, A
    // give three. An empty input gives no totals, and back() is reached only after the push at i
    // == 0.
    std::vector<FilaReparto> totales;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (i == 0 || !mismo(filas[i - 1], filas[i]))
            totales.push_back(cabecera(filas[i]));
        Sumar(totales.back(), filas[i]);
    }
    return totales;
}

// Chooses which demand column divides an item in its per-minute and per-link figures.
enum class Medida { Total, SB, SA };

double Minutos(const Demanda& d, Medida m)
{
    return m == Medida::Total ? d.MinutosTotal : m == Medida::SB ? d.MinutosSB : d.MinutosSA;
}

double Enlaces(const Demanda& d, Medida m)
{
    return double(m == Medida::Total ? d.EnlacesTotal : m == Medida::SB ? d.EnlacesSB : d.EnlacesSA);
}

// Per subscriber, per minute and per link; a divisor of 0 gives 0.
void Unitarios(ItemResumen& item, const Demanda& d, Medida m)
{
    // Each quotient is written only when its divisor is not 0; otherwise the field keeps what it
    // had, which is 0 or, for xEnlaceAnho, what Resumen set before the call.
    if (d.Usuarios != 0)
        item.xUsuarioAnho = item.Anualidad / double(d.Usuarios);
    if (Minutos(d, m) != 0)
        item.xMinuto = item.Anualidad / Minutos(d, m);
    // When the item's own link count is not 0, this overwrites the basic-link figure that Resumen
    // gave the weighted type.
    if (Enlaces(d, m) != 0)
        item.xEnlaceAnho = item.Anualidad / Enlaces(d, m);
}

} // namespace

std::vector<FilaReparto> TotalizarSubComponentes(const std::vector<FilaReparto>& filas)
{
    // A new component also starts a new total, even when the subcomponent code repeats.
    return PorTramos(
        filas,
        [](const FilaReparto& a, const FilaReparto& b) {
            return Igual(a.idComponente, b.idComponente) && Igual(a.idSubcomponente, b.idSubcomponente);
        },
        [](const FilaReparto& f) {
            FilaReparto t;
            t.idComponente = f.idComponente;
            t.nombreComponente = f.nombreComponente;
            t.idSubcomponente = f.idSubcomponente;
            t.nombreSubcomponente = f.nombreSubcomponente;
            return t;
        });
}

std::vector<FilaReparto> TotalizarComponentes(const std::vector<FilaReparto>& filas)
{
    return PorTramos(
        filas, [](const FilaReparto& a, const FilaReparto& b) { return Igual(a.idComponente, b.idComponente); },
        [](const FilaReparto& f) {
            FilaReparto t;
            t.idComponente = f.idComponente;
            t.nombreComponente = f.nombreComponente;
            return t;
        });
}

// Over no rows the total is a default FilaReparto.
FilaReparto TotalizarGeneral(const std::vector<FilaReparto>& filas)
{
    FilaReparto t;
    for (const FilaReparto& f : filas)
        Sumar(t, f);
    return t;
}

std::vector<ItemResumen> Resumen(const FilaReparto& g, const Demanda& d, TipoDistribucion tipo)
{
    // Each item's label, the integer field of the grand total it shows, and the measure its unit
    // figures divide by. ResumenRedAbonado finds items 10 to 12 by their place in this order, so
    // the order must not change.
    const struct {
        const char* item;
        std::int64_t FilaReparto::*campo;
        Medida medida;
    } items[] = {
        {"Costos anuales servicio básico + servicio adicional", &FilaReparto::CostoconIX, Medida::Total},
        {"Costos anuales servicio básico", &FilaReparto::CostosinIX, Medida::SB},
        {"Costo exclusivo servicio básico", &FilaReparto::CostoExclusivoSB, Medida::SB},
        {"Costos conjuntos servicio básico + servicio adicional", &FilaReparto::CostoConjuntoSBSA, Medida::Total},
        {"Costos conjuntos servicio adicional (incremento)", &FilaReparto::CostoConjuntoSA, Medida::SA},
        {"Costos conjuntos servicio básico", &FilaReparto::CostoConjuntoSB, Medida::SB},
        {"Costos comunes", &FilaReparto::CostoComunSBSA, Medida::Total},
        {"Mark-up servicio adicional", &FilaReparto::MarkupSA, Medida::SA},
        {"Remanente de costo común para servicio básico", &FilaReparto::RemanenteCostoComunSB, Medida::SB},
        {"Costo servicio básico", &FilaReparto::CostosAnualesSB, Medida::SB},
        {"Costo servicio adicional", &FilaReparto::CostosAnualesSA, Medida::SA},
        {"Costos servicio básico + servicio adicional", &FilaReparto::CostosAnualesSBSA, Medida::Total},
    };
    std::vector<ItemResumen> r;
    for (const auto& x : items) {
        ItemResumen item;
        item.Item = QString::fromUtf8(x.item);
        item.Anualidad = double(g.*x.campo);
        // The weighted summary measures by the basic links where its own divisor is 0.
        if (tipo == TipoDistribucion::Ponderada && d.EnlacesSB != 0)
            item.xEnlaceAnho = item.Anualidad / double(d.EnlacesSB);
        Unitarios(item, d, x.medida);
        r.push_back(item);
    }
    return r;
}

std::vector<ItemResumen> ResumenRedAbonado(
    const std::vector<ItemResumen>& resumen, const std::vector<FilaReparto>& filas, const Demanda& d)
{
    double sb = 0, sa = 0, sbsa = 0;
    // Only lines whose input-line code is "PE-ABO" count, after trimming and in any case.
    for (const FilaReparto& f : filas) {
        if (!Igual(f.idLineaInsumo.trimmed(), QStringLiteral("PE-ABO")))
            continue;
        sb += double(f.CostosAnualesSB);
        sa += double(f.CostosAnualesSA);
        sbsa += double(f.CostosAnualesSBSA);
    }
    const struct {
        int item; // of the whole-network summary, from 1
        double suma;
        Medida medida;
    } items[] = {{10, sb, Medida::SB}, {11, sa, Medida::SA}, {12, sbsa, Medida::Total}};
    std::vector<ItemResumen> r;
    for (const auto& x : items) {
        ItemResumen item;
        // at() throws std::out_of_range when the summary has fewer items than asked for.
        const ItemResumen& base = resumen.at(std::size_t(x.item - 1));
        item.Item = base.Item;
        // Worked example: item 10 at 1000 with PE-ABO basic costs of 400 gives 1000 − 0.25 × 400 =
        // 900.
        item.Anualidad = base.Anualidad - 0.25 * x.suma;
        Unitarios(item, d, x.medida);
        r.push_back(item);
    }
    return r;
}

Distribucion Distribuir(std::vector<FilaReparto> filas, const Demanda& d, TipoDistribucion tipo,
    const std::vector<Ponderador>& ponderadores)
{
    Distribucion r;
    // The totals below read the rows after Repartir has had them.
    r.markup = Repartir(filas, d, tipo, ponderadores);
    r.subcomponentes = TotalizarSubComponentes(filas);
    r.componentes = TotalizarComponentes(filas);
    r.general = TotalizarGeneral(filas);
    r.resumen = Resumen(r.general, d, tipo);
    r.resumenRedAb = ResumenRedAbonado(r.resumen, filas, d);
    r.filas = std::move(filas);
    return r;
}

} // namespace peln::distribucion
