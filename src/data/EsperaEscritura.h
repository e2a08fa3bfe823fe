#pragma once
// A long operation (an import's accept, "Cargar Todos", a distribution) on an embedded database
// shared by several sessions waits for the other writer as long as the user lets it, and says so,
// instead of giving up after the few seconds a save waits. While the guard lives, every
// transaction the connection begins waits through Interaccion::Esperando. PostgreSQL needs none
// of it: its sessions write side by side and its lock waits are bounded by the server.

#include <QString>

namespace peln {

// How long a statement of a SQLite session waits for another session's write before it fails.
constexpr int kEsperaOcupadaMs = 5000;
// Waited before the user is told: a short write of another session usually ends first.
constexpr int kPrimeraEsperaMs = 1000;

class Conexion;
class Interaccion;

class EsperaOtraSesion {
public:
    EsperaOtraSesion(Conexion& con, Interaccion& interaccion);
    ~EsperaOtraSesion();
    EsperaOtraSesion(const EsperaOtraSesion&) = delete;
    EsperaOtraSesion& operator=(const EsperaOtraSesion&) = delete;

private:
    Conexion& m_con;
    Interaccion* m_anterior;
};

// Begins the SQLite write transaction, waiting for the other writer while `interaccion` lets it.
// Throws ErrorUsuario when it gives up, nothing written then: cause Ocupada when the wait ran out,
// EsperaDejada, with MensajeEsperaCancelada(), when the user stopped it.
void ComenzarEscrituraEsperando(Conexion& con, Interaccion& interaccion);
QString MensajeEsperaCancelada();

} // namespace peln
