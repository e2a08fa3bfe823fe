#pragma once
// A run of the sample's scenario in traffic mode 1 beside one in mode 2, each as the program runs it
// (RunOneEscenario, after the user enables the scenario again and sets its mode). A run in mode 2
// first makes its base by a pass in mode 1 over the same data; its log tells when that pass ends, so
// the pass and the rest of the run are timed apart.

#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"
#include "maintenance/EstadoCalculo.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace peln::medicion {

struct TiemposModos {
    double modo1 = 0; // the whole run in mode 1, seconds
    double modo2 = 0; // the whole run in mode 2, its pass in mode 1 included
    double pasada = 0; // the pass in mode 1 within the run in mode 2
    bool bien = false;
};

namespace detalle {

struct SinPreguntas : Interaccion {
    bool Preguntar(const QString&, const QString&) override { return false; }
    void Informar(const QString&) override { }
    void Error(const QString& t) override { error = t; }
    QString error;
};

// Notes the moment the pass in mode 1 of a run in another mode ends.
struct FinDePasada : ObservadorCorrida {
    explicit FinDePasada(const QElapsedTimer& reloj)
        : t(reloj)
    {
    }
    void Log(const QString& linea) override
    {
        if (linea.contains(QStringLiteral("sigue el cálculo en modo de tráfico")))
            segundos = t.nsecsElapsed() / 1e9;
    }
    const QElapsedTimer& t;
    double segundos = 0;
};

// One run in the mode given, as the user asks for it; seconds, and those of its pass in mode 1.
inline bool CorrerEnModo(Conexion& con, int modo, double& segundos, double& pasada)
{
    Consulta::Ejecutar(con,
        QStringLiteral("UPDATE Parametros SET ModoTrafico = :m WHERE IdProyecto = :p AND IdEscenario = :e"),
        {{QStringLiteral("m"), modo}, {QStringLiteral("p"), ejemplo::kProyecto},
            {QStringLiteral("e"), ejemplo::kEscenario}});
    HabilitarEscenario(con, ejemplo::kProyecto, ejemplo::kEscenario);
    SinPreguntas ui;
    TDatos datos(con);
    QElapsedTimer t;
    FinDePasada fin(t);
    Corrida corrida(con, datos, ui, &fin);
    RegistrarPasosModelo(corrida);
    t.start();
    const ResultadoCorrida r = corrida.RunOneEscenario(ejemplo::kProyecto, ejemplo::kEscenario);
    segundos = t.nsecsElapsed() / 1e9;
    pasada = fin.segundos;
    if (r != ResultadoCorrida::Calculado)
        std::fprintf(stderr, "la corrida en modo %d no terminó: %s\n", modo, qPrintable(ui.error));
    return r == ResultadoCorrida::Calculado;
}

} // namespace detalle

// Both runs on the scenario as it stands, in the order asked (pairs alternate it, so that a machine
// whose speed drifts weighs on both alike).
inline TiemposModos MedirModos(Conexion& con, bool dosPrimero)
{
    TiemposModos r;
    double nada = 0;
    bool bien = true;
    for (int k = 0; k < 2; ++k) {
        if ((k == 0) == dosPrimero)
            bien = detalle::CorrerEnModo(con, 2, r.modo2, r.pasada) && bien;
        else
            bien = detalle::CorrerEnModo(con, 1, r.modo1, nada) && bien;
    }
    r.bien = bien;
    return r;
}

} // namespace peln::medicion
