#include "RedEjemplo.h"
#include "costing/PasosModelo.h"
#include "data/Conexion.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "model/Corrida.h"
#include "model/Datos.h"

#include <cstdio>

namespace peln::ejemplo {

namespace {

class Mensajes : public Interaccion {
public:
    explicit Mensajes(QStringList& destino)
        : m_destino(destino)
    {
    }
    bool Preguntar(const QString& texto, const QString&) override
    {
        m_destino << QStringLiteral("P:") + texto;
        return false;
    }
    void Informar(const QString& texto) override { m_destino << QStringLiteral("I:") + texto; }
    void Error(const QString& texto) override { m_destino << QStringLiteral("E:") + texto; }

private:
    QStringList& m_destino;
};

class Registro : public ObservadorCorrida {
public:
    Registro(QStringList& destino, ObservadorCorrida* otro)
        : m_destino(destino)
        , m_otro(otro)
    {
    }
    void Log(const QString& linea) override
    {
        m_destino << linea;
        if (m_otro)
            m_otro->Log(linea);
    }
    void Progreso(int p) override
    {
        if (m_otro)
            m_otro->Progreso(p);
    }

private:
    QStringList& m_destino;
    ObservadorCorrida* m_otro;
};

} // namespace

Calculo Calcular(Conexion& con, int idProyecto, int idEscenario, ObservadorCorrida* observador)
{
    Calculo r;
    Mensajes mensajes(r.mensajes);
    Registro registro(r.log, observador);
    TDatos datos(con);
    Corrida corrida(con, datos, mensajes, &registro);
    RegistrarPasosModelo(corrida);
    r.calculado = corrida.RunOneEscenario(idProyecto, idEscenario) == ResultadoCorrida::Calculado;
    return r;
}

TamanoRed ConstruirYCalcular(Conexion& con, Escala escala)
{
    const TamanoRed t = ConstruirRedEjemplo(con, escala);
    CargarModulos(con, kProyecto, kEscenario);
    const Calculo c = Calcular(con, kProyecto, kEscenario);
    if (!c.calculado)
        throw ErrorUsuario(QStringLiteral("El Escenario %1 de la red de ejemplo no se pudo calcular: %2")
                               .arg(kEscenario)
                               .arg(c.mensajes.join(u' ')));
    return t;
}

bool ConstruirYCalcularEn(Conexion& con, const QString& archivo, const QStringList& argumentos, TamanoRed& tam)
{
    try {
        con.Abrir(archivo);
        tam = ConstruirYCalcular(con, EscalaDeArgumentos(argumentos, 25.0));
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return false;
    }
    std::printf("%d centrales, %d filas de bucles\n", tam.centrales, tam.bucles);
    return true;
}

} // namespace peln::ejemplo
