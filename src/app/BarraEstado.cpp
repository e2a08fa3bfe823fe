#include "BarraEstado.h"

#include "data/Regional.h"

#include <QLocale>

namespace peln {

namespace {

QString texto(const QVariant& valor, const char* prefijo, const char* vacio)
{
    return valor.isNull() ? QString::fromUtf8(vacio) : QString::fromUtf8(prefijo) + valor.toString();
}

} // namespace

QString FechaHoraBarra(const QDateTime& momento)
{
    return LocaleRegional().toString(momento, FormatoFecha() + u' ' + FormatoHora());
}

QStringList TextosBarraEstado(const ValoresBarraEstado& v)
{
    return {FechaHoraBarra(v.ahora), texto(v.idProyecto, "Proyecto:", "Sin Proyecto Activo."),
        texto(v.idEscenario, "Escenario:", "Sin Escenario Activo."),
        texto(v.idVersion, "Versión:", "Sin Versión Activa."), texto(v.idOperador, "Operador:", "Sin Operador Activo."),
        texto(v.idLocalidad, "Localidad:", "Sin Localidad Activa."), QStringLiteral("Usuario:") + v.usuario};
}

} // namespace peln
