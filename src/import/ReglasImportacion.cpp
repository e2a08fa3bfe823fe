// Placeholder rules: every row passes as read, no validation, no identifiers.
// The format rules replace this file.
#include "import/ReglasImportacion.h"

namespace peln::importar {

struct Normalizador::Datos {
    ContextoCargue contexto;
    int codigoTemporal = 0;
    int codigoTemporalSuperior = 0;
};

Normalizador::Normalizador(Conexion&, ContextoCargue contexto)
    : d(new Datos{std::move(contexto)})
{
}
Normalizador::~Normalizador()
{
    delete d;
}

bool Normalizador::Normalizar(FilaImportada& fila)
{
    --d->codigoTemporal;
    --d->codigoTemporalSuperior;
    for (const auto& c : fila)
        if (!c.valor.isEmpty())
            return true;
    return false;
}

int Normalizador::CodigoTemporal() const
{
    return d->codigoTemporal;
}
int Normalizador::CodigoTemporalSuperior() const
{
    return d->codigoTemporalSuperior;
}

void ValidarCargue(Conexion&, const ContextoCargue&, Interaccion&, const Avance&) { }
void AsignarIdentificadores(Conexion&, const ContextoCargue&, const Avance&) { }

} // namespace peln::importar
