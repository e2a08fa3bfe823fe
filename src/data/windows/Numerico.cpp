#include "Numerico.h"

#include "data/Campo.h"
#include "data/Error.h"
#include "data/Regional.h"
#include "data/TextoNumero.h"

#include <cmath>

namespace peln {

QChar SeparadorDecimal()
{
    return Regional::Actual().decimal;
}

double TextoANumero(const QString& texto, bool* ok)
{
    return TextoANumero(texto, SeparadorDecimal(), ok);
}

QString NumeroATexto(double valor)
{
    return NumeroATexto(valor, SeparadorDecimal());
}

QString TextoParaEditar(double valor, int minimoDecimales)
{
    QString t = NumeroSinExponente(valor, SeparadorDecimal());
    if (minimoDecimales <= 0 || !std::isfinite(valor))
        return t;
    const qsizetype coma = t.indexOf(SeparadorDecimal());
    const qsizetype tiene = coma < 0 ? 0 : t.size() - coma - 1;
    if (coma < 0)
        t += SeparadorDecimal();
    if (tiene < minimoDecimales)
        t += QString(minimoDecimales - tiene, u'0');
    return t;
}

QString TextoParaEditar(const QVariant& valor, const DefinicionCampo* campo)
{
    return TextoParaEditar(
        valor.toDouble(), campo && campo->tipo == Tipo::Moneda ? Regional::Actual().decimalesMoneda : 0);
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
