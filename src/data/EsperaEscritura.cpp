/*
 * Begins a SQLite write transaction with BEGIN IMMEDIATE, trying again in short busy-timeout
 * slices for as long as Interaccion::Esperando lets it go on. It also offers a guard that points
 * the connection's write waits at an Interaccion for as long as the guard lives. The first try
 * waits kPrimeraEsperaMs before the user is shown anything, and each later try waits kIntervaloMs.
 * A local guard puts back the usual kEsperaOcupadaMs timeout and ends the shown wait on every way
 * out, whether by return or by throw.
 */
#include "EsperaEscritura.h"

#include "Conexion.h"
#include "Error.h"
#include "FalloMotor.h"
#include "Interaccion.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace peln {

namespace {

// Between two looks at the user's answer.
constexpr int kIntervaloMs = 250;

bool Ocupada(int codigo)
{
    // Masks an extended code down to its primary one, so SQLITE_BUSY_SNAPSHOT, whose low byte is
    // SQLITE_BUSY, also counts as busy here.
    return (codigo & 0xff) == SQLITE_BUSY || (codigo & 0xff) == SQLITE_LOCKED;
}

} // namespace

EsperaOtraSesion::EsperaOtraSesion(Conexion& con, Interaccion& interaccion)
    : m_con(con)
    , m_anterior(con.EsperaEscritura())
{
    // The previous wait is kept and put back by the destructor, so nested guards unwind in order.
    con.FijarEsperaEscritura(&interaccion);
}

EsperaOtraSesion::~EsperaOtraSesion()
{
    m_con.FijarEsperaEscritura(m_anterior);
}

QString MensajeEsperaCancelada()
{
    return QStringLiteral("Operación cancelada: se dejó de esperar a otra sesión (otro usuario u otra ventana del "
                          "programa) que escribe en la base de datos. Intente de nuevo cuando termine; no se cambió "
                          "nada.");
}

void ComenzarEscrituraEsperando(Conexion& con, Interaccion& interaccion)
{
    sqlite3* h = con.Sqlite();
    struct Restaurar {
        sqlite3* h;
        Interaccion& ui;
        bool mostrada = false;
        ~Restaurar()
        {
            sqlite3_busy_timeout(h, kEsperaOcupadaMs);
            if (mostrada)
                ui.FinEspera();
        }
    } restaurar{h, interaccion};
    QElapsedTimer reloj;
    reloj.start();
    sqlite3_busy_timeout(h, kPrimeraEsperaMs);
    for (;;) {
        const int codigo = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (codigo == SQLITE_OK)
            return;
        if (!Ocupada(codigo))
            LanzarFallo(FalloSqlite(h));
        const int segundos = int(reloj.elapsed() / 1000);
        // Set before the call, so FinEspera runs whenever Esperando was reached, even if Esperando
        // throws.
        restaurar.mostrada = true;
        if (!interaccion.Esperando(QStringLiteral("Otra sesión (otro usuario u otra ventana del programa) escribe en "
                                                  "la base de datos: esta operación espera su turno desde hace %1 "
                                                  "s.\nSi la cancela, no se cambia nada.")
                                       .arg(segundos),
                segundos)) {
            // A bounded wait that ran out is "busy"; the user's own "Cancelar" is told as such.
            if (!interaccion.EsperaCanceladaPorElUsuario() && segundos >= kEsperaOcupadaMs / 1000)
                LanzarFallo({CausaError::Ocupada, QString()});
            throw ErrorUsuario(MensajeEsperaCancelada(), QString(), CausaError::EsperaDejada);
        }
        sqlite3_busy_timeout(h, kIntervaloMs);
    }
}

} // namespace peln
