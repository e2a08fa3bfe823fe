// Excel 97-2003 workbooks: sheet names and cell values, read by a process of
// their own (peln-lector-xls) that streams them back. The library it uses has
// no defence against crafted files; here a crash or a hang is that process's
// end and a clear error. No formats, merges or sizes: dates get a date format
// so they show as dates.

#include "ArchivoLibro.h"
#include "FlujoXls.h"
#include "FormatoFlujoXls.h"
#include "data/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstring>

namespace peln {

namespace {

const std::size_t MaxElementos = LimitesLectura().elementos;
constexpr std::uint32_t MaxFilas = 1048576;
constexpr std::uint32_t MaxColumnas = 16384;
constexpr int SegundosLectura = 60;

} // namespace

QString ProgramaLectorXls()
{
    const QString nombre = QStringLiteral("peln-lector-xls");
    if (QCoreApplication::instance()) {
        const QString junto = QDir(QCoreApplication::applicationDirPath()).filePath(nombre);
        if (QFileInfo(junto).isExecutable())
            return junto;
    }
    return QStringLiteral(PELN_LECTOR_XLS);
}

LectorFlujoXls::LectorFlujoXls(QString archivo)
    : m_archivo(std::move(archivo))
{
    Formato ff, ffh, fh;
    ff.formatoNumero = QStringLiteral("d/mmm/yyyy");
    ffh.formatoNumero = QStringLiteral("d/mmm/yyyy hh:mm:ss");
    fh.formatoNumero = QStringLiteral("hh:mm:ss");
    m_idFecha = m_libro.formato(ff);
    m_idFechaHora = m_libro.formato(ffh);
    m_idHora = m_libro.formato(fh);
}

void LectorFlujoXls::fallar(const QString& motivo) const
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el libro \"%1\": %2.").arg(m_archivo, motivo));
}

void LectorFlujoXls::agregar(const QByteArray& datos)
{
    m_pendiente.append(datos);
    while (!m_completo && registro()) { }
    m_pendiente.remove(0, m_pos);
    m_pos = 0;
    if (m_completo && !m_pendiente.isEmpty())
        fallar(QStringLiteral("el lector de libros .xls envió datos de más"));
}

bool LectorFlujoXls::registro()
{
    qsizetype p = m_pos;
    auto hay = [&](qsizetype n) { return m_pendiente.size() - p >= n; };
    auto entero = [&] {
        std::uint32_t v;
        std::memcpy(&v, m_pendiente.constData() + p, sizeof v);
        p += sizeof v;
        return v;
    };
    // A text: false when it is not all there yet.
    auto texto = [&](QString& t) {
        if (!hay(4))
            return false;
        const std::uint32_t n = entero();
        if (n > flujoxls::MaxTexto)
            fallar(QStringLiteral("el lector de libros .xls envió un texto demasiado largo"));
        if (!hay(n))
            return false;
        t = QString::fromUtf8(m_pendiente.constData() + p, n);
        p += n;
        return true;
    };
    if (!hay(1))
        return false;
    const char etiqueta = m_pendiente[p++];
    QString t;
    switch (etiqueta) {
    case flujoxls::Fin:
        m_completo = true;
        break;
    case flujoxls::Error:
        if (!texto(t))
            return false;
        fallar(t);
    case flujoxls::Hoja:
        if (!texto(t))
            return false;
        if (++m_elementos > MaxElementos)
            fallar(QStringLiteral("tiene demasiadas hojas"));
        m_libro.agregarHoja(t.isEmpty() ? QStringLiteral("Hoja%1").arg(m_libro.hojas.size() + 1) : t);
        break;
    case flujoxls::Numero:
    case flujoxls::Texto:
    case flujoxls::Fecha:
    case flujoxls::FechaHora:
    case flujoxls::Hora: {
        if (!hay(8))
            return false;
        const std::uint32_t fila = entero(), col = entero();
        if (m_libro.hojas.empty() || fila >= MaxFilas || col >= MaxColumnas)
            fallar(QStringLiteral("el lector de libros .xls envió una celda fuera de una hoja"));
        Celda c;
        if (etiqueta == flujoxls::Numero) {
            if (!hay(8))
                return false;
            double v;
            std::memcpy(&v, m_pendiente.constData() + p, sizeof v);
            p += sizeof v;
            c = Celda::DeNumero(v);
        } else {
            if (!texto(t))
                return false;
            if (etiqueta == flujoxls::Texto)
                c = Celda::DeTexto(t);
            else if (etiqueta == flujoxls::Fecha)
                c = Celda::DeFecha(QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0)), m_idFecha);
            else if (etiqueta == flujoxls::FechaHora)
                c = Celda::DeFecha(QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")), m_idFechaHora);
            else
                c = {TipoCelda::Fecha, m_idHora,
                    QTime(0, 0).msecsTo(QTime::fromString(t, QStringLiteral("HH:mm:ss"))) / 86400000.0, {}};
        }
        Hoja& h = m_libro.hojas.back();
        const std::size_t antes = h.celdasGuardadas();
        h.poner(static_cast<int>(fila), static_cast<int>(col), std::move(c));
        m_elementos += h.celdasGuardadas() - antes;
        if (m_elementos > MaxElementos)
            fallar(QStringLiteral("tiene más de %L1 celdas; es demasiado grande para abrirlo")
                       .arg(qulonglong(MaxElementos)));
        break;
    }
    default:
        fallar(QStringLiteral("el lector de libros .xls envió datos que no entiende"));
    }
    m_pos = p;
    return true;
}

Libro LectorFlujoXls::libro() &&
{
    if (!m_completo)
        fallar(QStringLiteral("el lector de libros .xls terminó antes de leerlo entero"));
    if (m_libro.hojas.empty())
        fallar(QStringLiteral("no contiene hojas"));
    return std::move(m_libro);
}

Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos)
{
    auto fallar = [&](const QString& motivo) {
        throw ErrorUsuario(QStringLiteral("No se pudo leer el libro \"%1\": %2.").arg(archivo, motivo));
    };
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programa, {QDir::toNativeSeparators(QFileInfo(archivo).absoluteFilePath())});
    if (!p.waitForStarted(10000))
        fallar(
            QStringLiteral("no se pudo iniciar el lector de libros .xls \"%1\" (%2)").arg(programa, p.errorString()));
    // Whatever happens, the process does not outlive this read.
    struct Terminar {
        QProcess& p;
        ~Terminar()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } terminar{p};
    LectorFlujoXls lector(archivo);
    QElapsedTimer reloj;
    reloj.start();
    const qint64 limite = qint64(segundos) * 1000;
    while (p.state() != QProcess::NotRunning) {
        const qint64 resta = limite - reloj.elapsed();
        if (resta <= 0)
            fallar(QStringLiteral("su lectura tardó más de %1 segundos; el archivo está dañado o es demasiado grande")
                       .arg(segundos));
        if (p.waitForReadyRead(static_cast<int>(std::min<qint64>(resta, 1000))))
            lector.agregar(p.readAllStandardOutput());
    }
    lector.agregar(p.readAllStandardOutput());
    if (p.exitStatus() == QProcess::CrashExit || (!lector.completo() && p.exitCode() != 0))
        fallar(
            QStringLiteral("el lector de libros .xls se detuvo; el archivo está dañado o pasa los límites de memoria "
                           "o de tiempo"));
    return std::move(lector).libro();
}

Libro LeerXls(const QString& archivo)
{
    return LeerXlsCon(archivo, ProgramaLectorXls(), SegundosLectura);
}

} // namespace peln
