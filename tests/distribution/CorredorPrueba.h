#pragma once
// The model's run as the distribution tests drive it: no one to answer, the runs counted, a pause
// at a step.

#include "distribution/ServicioDistribucion.h"
#include "model/Corrida.h"

#include <QString>
#include <functional>
#include <utility>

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

// Calls `pausa` once, at the first log line that starts with `linea`.
struct ObservadorConPausa : ObservadorCorrida {
    QString linea;
    std::function<void()> pausa;
    void Log(const QString& l) override
    {
        if (pausa && l.startsWith(linea))
            std::exchange(pausa, nullptr)();
    }
};

} // namespace peln::prueba
