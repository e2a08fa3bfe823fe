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

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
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

// The same, or the peak of a process it started and waited for, when larger (the reading
// process of an .xls file works for the read and is part of its cost).
inline double PicoMemoriaConHijosMB()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return std::max(PicoMemoriaMB(), double(u.ru_maxrss) / 1024.0);
}

// The resident memory of this process and of every process it started (the reading process
// of outside files), summed at the same moment: sampled every 2 ms on a thread of its own
// while this lives. A peak between two samples is caught by the largest of each alone.
class MemoriaSumada {
public:
    MemoriaSumada()
        : m_hilo([this] { muestrear(); })
    {
    }
    ~MemoriaSumada() { parar(); }
    MemoriaSumada(const MemoriaSumada&) = delete;
    MemoriaSumada& operator=(const MemoriaSumada&) = delete;

    // The largest sum seen, in MB, or the peak of this process or of a child alone when larger.
    double picoMB()
    {
        parar();
        return std::max(m_pico.load(), PicoMemoriaConHijosMB());
    }

private:
    // VmRSS of a status file, in MB; 0 when it cannot be read.
    static double Residente(const char* ruta)
    {
        char buf[4096];
        const int fd = ::open(ruta, O_RDONLY);
        if (fd < 0)
            return 0;
        const ssize_t n = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (n <= 0)
            return 0;
        buf[n] = 0;
        const char* v = std::strstr(buf, "VmRSS:");
        return v ? std::strtod(v + 6, nullptr) / 1024.0 : 0;
    }

    // The processes this one started: its threads' children.
    static std::vector<long> Hijos()
    {
        std::vector<long> hijos;
        DIR* d = ::opendir("/proc/self/task");
        if (!d)
            return hijos;
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string ruta = std::string("/proc/self/task/") + e->d_name + "/children";
            const int fd = ::open(ruta.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            char buf[1024];
            const ssize_t n = ::read(fd, buf, sizeof buf - 1);
            ::close(fd);
            if (n <= 0)
                continue;
            buf[n] = 0;
            for (char* p = buf; *p;) {
                char* fin = nullptr;
                const long pid = std::strtol(p, &fin, 10);
                if (fin == p)
                    break;
                hijos.push_back(pid);
                p = fin;
            }
        }
        ::closedir(d);
        return hijos;
    }

    void muestrear()
    {
        while (!m_parar.load()) {
            double suma = Residente("/proc/self/status");
            for (const long pid : Hijos())
                suma += Residente(("/proc/" + std::to_string(pid) + "/status").c_str());
            if (suma > m_pico.load())
                m_pico.store(suma);
            ::usleep(2000);
        }
    }

    void parar()
    {
        m_parar.store(true);
        if (m_hilo.joinable())
            m_hilo.join();
    }

    std::atomic<bool> m_parar{false};
    std::atomic<double> m_pico{0};
    std::thread m_hilo; // last: it starts once the rest is built
};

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

// What one read of a file may cost, whether it reads the file or refuses it.
struct Topes {
    double mb = 200;
    double segundos = 10;
};

// The line a measured case prints: its peak memory, its seconds, whether it read the file, and how
// it ended (the rows or cells read, or the message shown).
inline void InformarCaso(double mb, double segundos, bool leido, QString fin)
{
    std::printf("resultado;%.1f;%.2f;%s;%s\n", mb, segundos, leido ? "leido" : "rechazado",
        qPrintable(fin.replace(u';', u',').replace(u'\n', u' ')));
}

// Runs each case `veces` times in a process of its own (this program with `argumentos(case)`),
// each printing its InformarCaso line, and prints per case its name, the median and spread of the
// peaks and of the seconds, how the last run ended, and its verdict: the greatest peak and the
// median time within `topes`, and the file read where the case says it must be (`debeLeerse`).
// Returns how many cases broke one of these.
template <class Caso, class Argumentos>
int MedirCasos(const std::vector<Caso>& casos, int veces, Argumentos&& argumentos, const Topes& topes = {})
{
    std::printf("caso; pico de memoria en MB, mediana (mín–máx) de %d; segundos, mediana (mín–máx); resultado; "
                "veredicto (≤ %.0f MB y ≤ %.0f s)\n",
        veces, topes.mb, topes.segundos);
    int fallidos = 0;
    for (const Caso& c : casos) {
        std::vector<double> picos, segundos;
        QString fin;
        bool leido = true;
        for (int i = 0; i < veces; ++i) {
            const QStringList campos = Campos(EnOtroProceso(argumentos(c)), QStringLiteral("resultado"));
            if (campos.size() < 4) {
                leido = false;
                fin = QStringLiteral("el proceso de la medida falló");
                picos.push_back(1e9);
                continue;
            }
            picos.push_back(campos[0].toDouble());
            segundos.push_back(campos[1].toDouble());
            leido = leido && campos[2] == QLatin1String("leido");
            fin = campos[3];
        }
        const Resumen p = Resumir(picos), t = Resumir(segundos);
        QStringList faltas;
        if (p.maximo > topes.mb)
            faltas << QStringLiteral("pasa de %1 MB").arg(topes.mb);
        if (segundos.empty() || t.mediana > topes.segundos)
            faltas << QStringLiteral("pasa de %1 s").arg(topes.segundos);
        if (c.debeLeerse && !leido)
            faltas << QStringLiteral("debía leerse");
        fallidos += faltas.isEmpty() ? 0 : 1;
        std::printf("%s; %s; %s; %s; %s\n", qPrintable(c.nombre), qPrintable(Texto(p, 1)), qPrintable(Texto(t, 2)),
            qPrintable(fin),
            faltas.isEmpty() ? "cumple" : qPrintable(QStringLiteral("NO cumple: ") + faltas.join(u',')));
        std::fflush(stdout);
    }
    std::printf("%d de %zu casos no cumplen\n", fallidos, casos.size());
    return fallidos;
}

} // namespace peln::medicion
