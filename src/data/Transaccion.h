#pragma once
// Transaction guard: begins on construction, commits on Commit(), rolls back in
// its destructor otherwise. Guards nest (inner ones become savepoints), so a unit
// of work can call another that has its own guard.
//
// Its kind says what the unit of work needs of other sessions' commits:
//   Transaccion tx(con);                                  // a save: writes what it reads now
//   Transaccion tx(con, ModoTransaccion::Instantanea);    // a run, a distribution: one state from
//                                                         // the first read to the commit; a row another
//                                                         // session changed since cannot be written
//                                                         // (the stale-data error), nothing is
//   Transaccion tx(con, ModoTransaccion::Lectura);        // a report, an export: one state, no wait
// The outermost guard decides: a nested one is a savepoint of it.

#include "Dialecto.h"

#include <QString>

namespace peln {

class Conexion;

class Transaccion {
public:
    // `puntoPropio`: this guard can be undone alone even inside one that is undone only whole
    // (Conexion::DeshacerSoloEntera), for work that goes on after undoing its part.
    explicit Transaccion(Conexion& con, ModoTransaccion modo = ModoTransaccion::Escritura, bool puntoPropio = false);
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
