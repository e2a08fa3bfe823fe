#pragma once
// Transaction guard: begins on construction, commits on Commit(), rolls back in
// its destructor otherwise. Guards nest (inner ones become savepoints), so a unit
// of work can call another that has its own guard.

namespace peln {

class Conexion;

class Transaccion {
public:
    // `puntoPropio`: this guard can be undone alone even inside one that is undone only whole
    // (Conexion::DeshacerSoloEntera), for work that goes on after undoing its part.
    explicit Transaccion(Conexion& con, bool puntoPropio = false);
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    void Commit();
    void Rollback();

private:
    Conexion& m_con;
    bool m_activa = true;
};

} // namespace peln
