// Without libFuzzer: runs the target once over each file named, or each file of
// each folder named (the seeds and the crash files found so far). A target that
// crashes or lets anything but a refusal escape fails the run.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int corridas = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList archivos;
        const QString ruta = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(ruta).isDir()) {
            QDirIterator it(ruta, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                archivos << it.next();
            archivos.sort();
        } else {
            archivos << ruta;
        }
        for (const QString& a : archivos) {
            QFile f(a);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "no se puede leer %s\n", qPrintable(a));
                return 1;
            }
            const QByteArray d = f.readAll();
            std::printf("%s\n", qPrintable(a));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(d.constData()), std::size_t(d.size()));
            ++corridas;
        }
    }
    std::printf("%d entradas\n", corridas);
    return corridas > 0 ? 0 : 1;
}
