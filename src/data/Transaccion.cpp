/*
 * Begins a transaction on construction and undoes it in the destructor unless Commit or Rollback
 * ran first; m_activa makes sure only one ending happens.
 */
#include "Transaccion.h"

#include "Conexion.h"
#include "Error.h"

namespace peln {

Transaccion::Transaccion(Conexion& con, ModoTransaccion modo, bool puntoPropio)
    : m_con(con)
{
    m_con.iniciarTransaccion(modo, puntoPropio);
}

Transaccion::~Transaccion()
{
    if (m_activa)
        m_con.deshacerTransaccion();
}

void Transaccion::Commit()
{
    if (!m_activa)
        return;
    // If confirming throws, m_activa stays true and the destructor undoes the transaction.
    m_con.confirmarTransaccion();
    m_activa = false;
}

void Transaccion::Rollback()
{
    if (!m_activa)
        return;
    // The flag is cleared first, so an undo that throws is not repeated by the destructor.
    m_activa = false;
    m_con.deshacerTransaccion();
}

} // namespace peln
