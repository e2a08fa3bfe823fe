#pragma once
// Another program holding a lock of the test database: this test program started again with the
// lock named in its environment. The child takes the lock, says so, and waits until it is killed,
// as a program that crashes or is ended from outside leaves its lock. A test program that uses it
// holds the child's test: TEST(BloqueoHijo, TomaYEspera) { if (!TomarBloqueoSiSoyHijo()) GTEST_SKIP(); }

#include "data/BloqueoSesion.h"
#include "data/Conexion.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>
#include <cstdio>
#include <stdexcept>

namespace peln::prueba {

// In the child: takes the lock the environment names and waits to be killed; false in any other run.
inline bool TomarBloqueoSiSoyHijo()
{
    const QString cadena = qEnvironmentVariable("PELN_PRUEBA_BLOQUEO_CADENA");
    if (cadena.isEmpty())
        return false;
    Conexion con;
    con.Abrir(cadena);
    const bool compartido = qEnvironmentVariable("PELN_PRUEBA_BLOQUEO_MODO") == QLatin1String("compartido");
    BloqueoSesion b(con, qEnvironmentVariable("PELN_PRUEBA_BLOQUEO_NOMBRE"),
        qEnvironmentVariable("PELN_PRUEBA_BLOQUEO_USUARIO"), qEnvironmentVariable("PELN_PRUEBA_BLOQUEO_OPERACION"),
        compartido ? BloqueoSesion::Modo::Compartido : BloqueoSesion::Modo::Exclusivo);
    std::fputs(b.ocupado() ? "ocupado\n" : "tomado\n", stdout);
    std::fflush(stdout);
    QThread::sleep(120);
    return true;
}

class BloqueoEnOtroProceso {
public:
    BloqueoEnOtroProceso(const QString& cadena, const QString& nombre, const QString& usuario, const QString& operacion,
        bool compartido = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELN_PRUEBA_BLOQUEO_CADENA"), cadena);
        env.insert(QStringLiteral("PELN_PRUEBA_BLOQUEO_NOMBRE"), nombre);
        env.insert(QStringLiteral("PELN_PRUEBA_BLOQUEO_USUARIO"), usuario);
        env.insert(QStringLiteral("PELN_PRUEBA_BLOQUEO_OPERACION"), operacion);
        env.insert(QStringLiteral("PELN_PRUEBA_BLOQUEO_MODO"),
            compartido ? QStringLiteral("compartido") : QStringLiteral("exclusivo"));
        m_proceso.setProcessEnvironment(env);
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proceso.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BloqueoHijo.*")});
        // Its own line among the test program's.
        QByteArray dicho;
        while (!dicho.contains("tomado\n") && !dicho.contains("ocupado\n") && m_proceso.waitForReadyRead(30000))
            dicho += m_proceso.readAll();
        if (!dicho.contains("tomado\n"))
            throw std::runtime_error("el otro proceso no tomó el bloqueo: " + dicho.toStdString());
    }
    ~BloqueoEnOtroProceso() { Matar(); }

    // Ends the child as a crash would: no destructor runs, nothing is released by the program.
    void Matar()
    {
        if (m_proceso.state() == QProcess::NotRunning)
            return;
        m_proceso.kill();
        m_proceso.waitForFinished(30000);
    }

private:
    QProcess m_proceso;
};

} // namespace peln::prueba
