#pragma once
// What the measuring programs share: the process's peak memory, the median and
// spread of repeated measures, and running one measure in a child process of its
// own, so that its peak memory is the measure's alone.

#include "data/Regional.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace peln::medicion {

// Peak resident memory of this process so far, in MB (VmHWM).
inline double PicoMemoriaMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The median, least and greatest of repeated measures.
struct Resumen {
    double mediana = 0, minimo = 0, maximo = 0;
};

inline Resumen Resumir(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double m = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {m, v.front(), v.back()};
}

// "mediana (min–max)" with the given decimals.
inline QString Texto(const Resumen& r, int decimales = 3)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(r.mediana, 0, 'f', decimales)
        .arg(r.minimo, 0, 'f', decimales)
        .arg(r.maximo, 0, 'f', decimales);
}

// Runs this same program with the arguments and returns the lines it printed; its errors go to
// ours. An empty list when it failed.
inline QStringList EnOtroProceso(const QStringList& argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), argumentos);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "falló: %s %s\n", qPrintable(QCoreApplication::applicationFilePath()),
            qPrintable(argumentos.join(u' ')));
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Writes a file out to the disk and drops its pages from the system's file cache, so that the next
// process to open it reads it from the disk as after a restart. Only this file's pages go; the cache
// of other files, other programs' included, stays. False when the file could not be opened.
inline bool Enfriar(const QString& ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    const bool bien = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return bien;
}

// The fields of the first printed line that starts with the tag and ';'.
inline QStringList Campos(const QStringList& lineas, const QString& etiqueta)
{
    for (const QString& l : lineas)
        if (l.startsWith(etiqueta + u';'))
            return l.split(u';').mid(1);
    return {};
}

// The value that follows an option in the arguments; empty when the option is absent.
inline QString ValorOpcion(const QStringList& argumentos, const char* opcion)
{
    const int i = argumentos.indexOf(QString::fromLatin1(opcion));
    return i >= 0 && i + 1 < argumentos.size() ? argumentos[i + 1] : QString();
}

// How many times each size is measured: --veces K, three by default.
inline int Veces(const QStringList& argumentos)
{
    const QString v = ValorOpcion(argumentos, "--veces");
    return std::max(1, v.isEmpty() ? 3 : v.toInt());
}

// Numbers read and written with a decimal point and a comma between thousands, as sqlite3 and
// the files the measuring programs write have them.
inline void RegionalConPunto()
{
    Regional regional = Regional::Actual();
    regional.decimal = u'.';
    regional.miles = u',';
    Regional::Establecer(regional);
}

// Runs each case `veces` times in a process of its own (this program with `argumentos(case)`),
// each printing "resultado;peak MB;seconds;how it ended", and prints per case its name, the median
// and spread of the peaks and of the seconds, and how the last run ended.
template <class Caso, class Argumentos>
void MedirCasos(const std::vector<Caso>& casos, int veces, Argumentos&& argumentos)
{
    std::printf(
        "caso; pico de memoria en MB, mediana (mín–máx) de %d; segundos, mediana (mín–máx); resultado\n", veces);
    for (const Caso& c : casos) {
        std::vector<double> picos, segundos;
        QString fin;
        for (int i = 0; i < veces; ++i) {
            const QStringList campos = Campos(EnOtroProceso(argumentos(c)), QStringLiteral("resultado"));
            if (campos.size() < 3)
                continue;
            picos.push_back(campos[0].toDouble());
            segundos.push_back(campos[1].toDouble());
            fin = campos[2];
        }
        std::printf("%s; %s; %s; %s\n", qPrintable(c.nombre), qPrintable(Texto(Resumir(picos), 1)),
            qPrintable(Texto(Resumir(segundos), 2)), qPrintable(fin));
        std::fflush(stdout);
    }
}

} // namespace peln::medicion
