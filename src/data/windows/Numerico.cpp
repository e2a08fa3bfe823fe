#include "Numerico.h"

#include "data/Error.h"
#include "data/TextoNumero.h"

#include <cmath>

namespace peln {

namespace {
QChar g_decimal = u',';
} // namespace

QChar SeparadorDecimal()
{
    return g_decimal;
}

void FijarSeparadorDecimal(QChar separador)
{
    g_decimal = separador;
}

double TextoANumero(const QString& texto, bool* ok)
{
    return TextoANumero(texto, g_decimal, ok);
}

QString NumeroATexto(double valor)
{
    return NumeroATexto(valor, g_decimal);
}

bool EsNumero(const QString& S)
{
    if (S.isEmpty())
        return false;
    bool ok = false;
    TextoANumero(S, &ok);
    return ok;
}

QString TextoValorAbsoluto(const QString& S)
{
    bool ok = false;
    const double x = TextoANumero(S, &ok);
    if (!ok)
        throw ErrorUsuario(QStringLiteral("\"%1\" no es un valor numérico válido.").arg(S));
    return NumeroATexto(std::fabs(x));
}

} // namespace peln
