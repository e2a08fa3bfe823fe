#pragma once
// The model's run as the distribution tests drive it: no one to answer, the runs counted.

#include "distribution/ServicioDistribucion.h"

#include <functional>

namespace peln::prueba {

struct Nada : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString&) override { }
};

// The model's run, counting the runs; `alCorrer` is called before each one.
class Corredor : public distribucion::CorredorModelo {
public:
    Corredor(Conexion& con, TDatos& datos, Interaccion& i, const std::function<void(Corrida&)>& pasos)
        : CorredorModelo(con, datos, i, pasos)
    {
    }
    ResultadoCorrida Correr(int p, int e, const QString& titulo) override
    {
        ++corridas;
        if (alCorrer)
            alCorrer(corridas);
        return CorredorModelo::Correr(p, e, titulo);
    }
    int corridas = 0;
    std::function<void(int)> alCorrer;
};

} // namespace peln::prueba
