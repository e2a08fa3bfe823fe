#include "PasosTrafico.h"

#include "Corrida.h"

namespace peln {

void RegistrarPasosTrafico(Corrida& corrida)
{
    using Metodo = void (TDatos::*)(const ClaveEscenario&);
    static const std::pair<const char*, Metodo> pasos[] = {
        {"BlanquearTrafico", &TDatos::BlanquearTrafico},
        {"CargarInfoTR", &TDatos::CargarInfoTR},
        {"AplicarAlgoritmoTRI", &TDatos::AplicarAlgoritmoTRI},
        {"AcumularTraficoMenores", &TDatos::AcumularTraficoMenores},
        {"AplicarAlgoritmoTR", &TDatos::AplicarAlgoritmoTR},
        {"CalcularMatrizTrafico", &TDatos::CalcularMatrizTrafico},
        {"ProcesarEnrutamiento", &TDatos::ProcesarEnrutamiento},
        {"DimensionarDesborde", &TDatos::DimensionarDesborde},
        {"CalcularSenalizacion", &TDatos::CalcularSenalizacion},
    };
    for (const auto& paso : pasos) {
        const Metodo metodo = paso.second;
        corrida.Registrar(
            QString::fromLatin1(paso.first), [metodo](TDatos& d, ArgumentosPaso& a) { (d.*metodo)(a.clave); });
    }
}

} // namespace peln
