/*
 * Runs the reading process's modes other than .xls. LeerGeneral takes the mode, its options and a
 * serialized regional setting from the command line. It then hands the file to the import's row or
 * sheet readers or to the viewer's workbook reader, and these write frames to standard output. Any
 * exception becomes one error frame.
 */
#include "LectorGeneral.h"

#include "data/Error.h"
#include "data/Regional.h"
#include "import/FuenteAparte.h"
#include "libro/CanalLector.h"
#include "libro/LibroAparte.h"

#include <QDataStream>
#include <QFile>
#include <cstdio>
#include <cstring>

using namespace peln;

namespace {

void EnviarError(const ErrorUsuario& e)
{
    QByteArray datos;
    QDataStream s(&datos, QIODevice::WriteOnly);
    s << e.mensaje() << e.detalle();
    EscribirMarco(marco::Error, datos);
}

} // namespace

bool EsModoGeneral(const char* modo)
{
    return std::strcmp(modo, "filas") == 0 || std::strcmp(modo, "hojas") == 0 || std::strcmp(modo, "libro") == 0;
}

unsigned long SegundosGeneral(const char* modo)
{
    // "filas" gets 300 processor seconds; "hojas" and "libro" get 30.
    return std::strcmp(modo, "filas") == 0 ? 300 : 30;
}

int LeerGeneral(int argc, char** argv)
{
    // Full 64 KiB buffering sends the many small frame writes out in large blocks.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // The mode and its options, "--regional" R, the file.
    QStringList opciones;
    // The options are argv[2] up to the one before last, since the last is always the file.
    // "--regional" takes a value only when that value is not the file itself.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--regional") == 0 && i + 2 < argc) {
            Regional::Establecer(RegionalDeBytes(QByteArray(argv[i + 1])));
            ++i;
            continue;
        }
        opciones << QString::fromUtf8(argv[i]);
    }
    const QString archivo = QFile::decodeName(argv[argc - 1]);
    const QString modo = QString::fromLatin1(argv[1]);
    try {
        if (argc < 3)
            throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo: faltan argumentos."));
        if (modo == u"filas") {
            importar::OpcionesLectura o;
            if (!importar::OpcionesDeArgumentos(opciones, o))
                throw ErrorUsuario(
                    QStringLiteral("No se pudo leer el archivo \"%1\": opciones no válidas.").arg(archivo));
            importar::EnviarFilas(archivo, o);
        } else if (modo == u"hojas") {
            importar::EnviarHojasXlsx(archivo);
        } else {
            // The separator comes as "-" and then the character, so "-;" gives ";". An empty or
            // longer text is refused.
            const QString sep = opciones.value(1).mid(1);
            if (opciones.size() != 2 || sep.size() != 1)
                throw ErrorUsuario(
                    QStringLiteral("No se pudo leer el archivo \"%1\": opciones no válidas.").arg(archivo));
            EnviarLibro(archivo, opciones[0] == u"xlsx" ? ModoLibro::Xlsx : ModoLibro::Texto, sep[0]);
        }
    } catch (...) {
        // Any failure, lack of memory included, goes back as the error frame that
        // importar::ErrorDeLectura builds for the file.
        EnviarError(importar::ErrorDeLectura(archivo));
    }
    // Exit status 1 says that the output could not all be written.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
