/*
 * Handles the program's side of the reading process. It finds the executable and passes the
 * regional setting to it as base64 text on the command line. CanalLector starts the process,
 * gathers its output in m_buf and cuts frames from it. The process writes the same frames with
 * EscribirMarco: a tag byte, a 4-byte length in host order and the bytes.
 */
#include "CanalLector.h"

#include "data/Error.h"
#include "data/Regional.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace peln {

QString ProgramaLector()
{
    const QString nombre = QStringLiteral("peln-lector");
    if (QCoreApplication::instance()) {
        // A reader beside the running executable comes before the path fixed at build time.
        const QString junto = QDir(QCoreApplication::applicationDirPath()).filePath(nombre);
        if (QFileInfo(junto).isExecutable())
            return junto;
    }
    return QStringLiteral(PELN_LECTOR);
}

QByteArray RegionalEnBytes(const Regional& r)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    // RegionalDeBytes reads the same fields in this same order, and base64 keeps the value fit for
    // a command-line argument.
    s << r.decimal << r.miles << r.lista << r.moneda << qint32(r.decimalesMoneda) << r.formatoFecha << r.formatoHora
      << qint32(r.papel) << r.mesesCortos << r.meses << r.diasCortos << r.dias;
    return b.toBase64();
}

Regional RegionalDeBytes(const QByteArray& b)
{
    Regional r = Regional::Espanol();
    QDataStream s(QByteArray::fromBase64(b));
    qint32 decimales = 0, papel = 0;
    s >> r.decimal >> r.miles >> r.lista >> r.moneda >> decimales >> r.formatoFecha >> r.formatoHora >> papel
        >> r.mesesCortos >> r.meses >> r.diasCortos >> r.dias;
    // Any damaged or short value gives the Spanish defaults as a whole, never a partial setting.
    if (s.status() != QDataStream::Ok)
        return Regional::Espanol();
    r.decimalesMoneda = decimales;
    // Any paper value other than Carta reads as A4.
    r.papel = papel == qint32(Regional::Papel::Carta) ? Regional::Papel::Carta : Regional::Papel::A4;
    return r;
}

CanalLector::CanalLector(const QString& archivo, const QStringList& argumentos, int segundos)
    : m_archivo(archivo)
    , m_segundos(segundos)
{
    // The file as given, after the mode: the process's messages name it as the user knows it.
    QStringList args = argumentos;
    args << QStringLiteral("--regional") << QString::fromLatin1(RegionalEnBytes(Regional::Actual()));
    m_proceso = std::make_unique<ProcesoXls>(archivo, ProgramaLector(), args, false);
}

CanalLector::~CanalLector() = default;

void CanalLector::fallar(const QString& motivo) const
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(m_archivo, motivo));
}

bool CanalLector::leerMas()
{
    // Bytes already handed out are dropped before reading, so m_buf holds at most one unfinished
    // frame and what follows it.
    m_buf.remove(0, m_pos);
    m_pos = 0;
    switch (m_proceso->leer(m_buf, m_segundos * 1000)) {
    case OrigenXls::Datos:
        return true;
    case OrigenXls::Callado:
        fallar(QStringLiteral("el lector de archivos no respondió en %1 segundos; el archivo está dañado o es "
                              "demasiado grande")
                   .arg(m_segundos));
    case OrigenXls::Fin:
        break;
    }
    // A crash fails the read. So does the ending conCodigo() reports when it comes before the Fin
    // frame.
    if (m_proceso->caido() || (!m_fin && m_proceso->conCodigo()))
        fallar(QStringLiteral("el lector de archivos se detuvo; el archivo está dañado o pasa los límites de memoria "
                              "o de tiempo"));
    return false;
}

char CanalLector::siguiente(QByteArray& datos)
{
    if (m_fin)
        fallar(QStringLiteral("el lector de archivos envió datos de más"));
    for (;;) {
        if (m_buf.size() - m_pos >= 5) {
            const char etiqueta = m_buf[m_pos];
            std::uint32_t largo = 0;
            std::memcpy(&largo, m_buf.constData() + m_pos + 1, sizeof largo);
            // The length is checked before waiting for its bytes, so a frame claiming more than 64
            // MiB fails at once instead of buffering.
            if (largo > marco::MaxMarco)
                fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
            // For example, tag 'S' with length 3 takes 8 bytes: 1 for the tag, 4 for the length
            // and 3 of data.
            if (m_buf.size() - m_pos >= 5 + qsizetype(largo)) {
                datos = m_buf.mid(m_pos + 5, largo);
                m_pos += 5 + qsizetype(largo);
                if (etiqueta == marco::Error) {
                    QString mensaje, detalle;
                    QDataStream s(datos);
                    s >> mensaje >> detalle;
                    if (s.status() != QDataStream::Ok || mensaje.isEmpty())
                        fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
                    throw ErrorUsuario(mensaje, detalle);
                }
                if (etiqueta == marco::Fin) {
                    m_fin = true;
                    // The stream must end here, and the process well.
                    while (m_pos >= m_buf.size() && leerMas()) { }
                    if (m_pos < m_buf.size())
                        fallar(QStringLiteral("el lector de archivos envió datos de más"));
                }
                return etiqueta;
            }
        }
        if (!leerMas())
            fallar(QStringLiteral("el lector de archivos terminó antes de leerlo entero"));
    }
}

void EscribirMarco(char etiqueta, const QByteArray& datos)
{
    // Written in host byte order, which is how siguiente reads it with memcpy.
    const std::uint32_t largo = std::uint32_t(datos.size());
    std::fputc(etiqueta, stdout);
    std::fwrite(&largo, sizeof largo, 1, stdout);
    std::fwrite(datos.constData(), 1, std::size_t(datos.size()), stdout);
}

} // namespace peln
