#include "FuenteFilas.h"

#include "data/Error.h"
#include "data/Regional.h"
#include "import/MapeoColumnas.h"
#include "libro/Libro.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>

namespace peln::importar {

void FuenteFilas::FijarColumnas(const QStringList& nombres)
{
    if (nombres.size() > MaxColumnasFuente)
        FallarArchivo(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
    QSet<QString> vistos;
    QHash<QString, qsizetype> grupos; // a name's key -> its group in `parecidas`
    std::vector<QStringList> parecidas;
    m_columnas.clear();
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        QString n = nombres[i].simplified();
        const bool sinNombre = n.isEmpty();
        if (sinNombre)
            n = QStringLiteral("Columna %1").arg(i + 1);
        QString unico = n;
        for (int k = 2; vistos.contains(unico.toUpper()); ++k)
            unico = QStringLiteral("%1 (%2)").arg(n).arg(k);
        vistos.insert(unico.toUpper());
        m_columnas << unico;
        const QString clave = ClaveColumna(n);
        if (sinNombre || clave.isEmpty())
            continue;
        const auto g = grupos.constFind(clave);
        if (g == grupos.constEnd()) {
            grupos.insert(clave, qsizetype(parecidas.size()));
            parecidas.push_back({unico});
        } else {
            parecidas[std::size_t(g.value())] << unico;
        }
    }
    m_repetidas.clear();
    for (QStringList& g : parecidas)
        if (g.size() > 1)
            m_repetidas.push_back(std::move(g));
}

void FuenteFilas::AjustarAncho(QStringList& valores, bool faltaEnMedio)
{
    const qsizetype n = m_columnas.size();
    const qsizetype campos = valores.size();
    bool pierde = faltaEnMedio && campos < n;
    for (qsizetype i = n; i < campos && !pierde; ++i)
        pierde = !valores[i].isEmpty();
    if (pierde && m_rechazo.isEmpty())
        m_rechazo = QStringLiteral("la fila tiene %1 campos y el encabezado %2").arg(campos).arg(n);
    if (campos > n)
        valores.resize(n);
    while (valores.size() < n)
        valores << QString();
}

void FuenteFilas::Fallar(const QString& motivo) const
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\", fila %2: %3.")
                           .arg(m_archivo)
                           .arg(filaEnLectura())
                           .arg(motivo));
}

void FuenteFilas::FallarArchivo(const QString& motivo) const
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(m_archivo, motivo));
}

ErrorUsuario ErrorDeLectura(const QString& archivo)
{
    try {
        throw;
    } catch (const ErrorUsuario& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\": no hay memoria suficiente para leerlo.").arg(archivo));
    } catch (const std::exception& e) {
        return ErrorUsuario(
            QStringLiteral("No se pudo leer el archivo \"%1\".").arg(archivo), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\".").arg(archivo));
    }
}

TipoFuente TipoPorExtension(const QString& archivo)
{
    const QString ext = QFileInfo(archivo).suffix().toLower();
    if (ext == u"xlsx")
        return TipoFuente::Xlsx;
    if (ext == u"xls")
        return TipoFuente::Xls;
    if (ext == u"dbf")
        return TipoFuente::Dbf;
    if (ext == u"xml")
        return TipoFuente::Xml;
    return TipoFuente::Texto;
}

namespace {
std::unique_ptr<FuenteFilas> abrir(const QString& archivo, const OpcionesLectura& opciones);
}

std::unique_ptr<FuenteFilas> AbrirFuente(const QString& archivo, const OpcionesLectura& opciones)
{
    try {
        return abrir(archivo, opciones);
    } catch (...) {
        throw ErrorDeLectura(archivo);
    }
}

QStringList HojasXlsx(const QString& archivo);
QStringList HojasXls(const QString& archivo);

QStringList HojasLibro(const QString& archivo, TipoFuente tipo)
{
    try {
        if (tipo == TipoFuente::Xlsx)
            return HojasXlsx(archivo);
        if (tipo == TipoFuente::Xls)
            return HojasXls(archivo);
        return {};
    } catch (...) {
        throw ErrorDeLectura(archivo);
    }
}

namespace {

std::unique_ptr<FuenteFilas> abrir(const QString& archivo, const OpcionesLectura& opciones)
{
    switch (opciones.tipo) {
    case TipoFuente::Texto:
        return AbrirTexto(archivo, opciones);
    case TipoFuente::Xlsx:
        return AbrirXlsx(archivo, opciones);
    case TipoFuente::Xls:
        return AbrirXls(archivo, opciones);
    case TipoFuente::Dbf:
        return AbrirDbf(archivo, opciones);
    case TipoFuente::Xml:
        return AbrirXml(archivo, opciones);
    }
    return AbrirTexto(archivo, opciones);
}

} // namespace

QString TextoFecha(double serial)
{
    return TextoFechaSerial(serial);
}

QString TextoNumero(double valor, QChar separadorDecimal)
{
    return TextoNumeroGeneral(valor, separadorDecimal);
}

} // namespace peln::importar
