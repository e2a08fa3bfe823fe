#pragma once
// Totals of the split rows (per subcomponent, per component and overall) and the two
// summaries of the distribution: the twelve items of the whole network and the three of
// the subscriber network, each with its cost per subscriber and year, per minute and per
// link. Pure arithmetic, like the split.

#include "Reparto.h"

#include <QString>
#include <vector>

namespace peln::distribucion {

// Runs of consecutive rows of one component and subcomponent (operating rows: of one
// cost class); a total carries the first row's four leading texts.
std::vector<FilaReparto> TotalizarSubComponentes(const std::vector<FilaReparto>& filas);
// Runs of consecutive rows of one component; the operating rows form the total "OP".
std::vector<FilaReparto> TotalizarComponentes(const std::vector<FilaReparto>& filas);
// Every numeric field summed over all rows; empty texts.
FilaReparto TotalizarGeneral(const std::vector<FilaReparto>& filas);

// One summary line.
struct ItemResumen {
    QString Item;
    double Anualidad = 0;
    double xUsuarioAnho = 0;
    double xMinuto = 0;
    double xEnlaceAnho = 0;
};

// The twelve items of the whole network, from the grand total.
std::vector<ItemResumen> Resumen(const FilaReparto& general, const Demanda& d, TipoDistribucion tipo);
// The three items of the subscriber network: items 10 to 12 less a quarter of the
// "PE-ABO" lines' annual costs.
std::vector<ItemResumen> ResumenRedAbonado(
    const std::vector<ItemResumen>& resumen, const std::vector<FilaReparto>& filas, const Demanda& d);

// Everything one "Calcular" computes from the loaded rows.
struct Distribucion {
    std::vector<FilaReparto> filas;
    double markup = 0;
    std::vector<FilaReparto> subcomponentes;
    std::vector<FilaReparto> componentes;
    FilaReparto general;
    std::vector<ItemResumen> resumen;
    std::vector<ItemResumen> resumenRedAb;
};

// The split, the totals and both summaries of the rows, which must carry their costs.
Distribucion Distribuir(std::vector<FilaReparto> filas, const Demanda& d, TipoDistribucion tipo,
    const std::vector<Ponderador>& ponderadores = {});

} // namespace peln::distribucion
