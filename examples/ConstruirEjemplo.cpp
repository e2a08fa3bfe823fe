// Builds the sample model database:
//   construir_ejemplo [--tamano NOMBRE | --factor F] [--centrales C] [--bucles B] [--sin-cargar | --calcular] DESTINO
// DESTINO is an SQLite file path or a connection string; a new SQLite file is created.

#include "RedEjemplo.h"
#include "data/Conexion.h"
#include "data/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace peln;

// Parses the options, refuses an existing file, builds the sample on one connection, can compute
// both scenarios, and prints the counts. Exit code 2 comes from the help shown on a wrong argument
// count, 1 from a refusal or an ErrorUsuario, and 0 from success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Construye la base de datos de ejemplo del modelo (red de Valdeluz)."));
    p.addHelpOption();
    QCommandLineOption factor(QStringLiteral("factor"), QStringLiteral("Escala de la ciudad (1 = 12 centrales)."),
        QStringLiteral("F"), QStringLiteral("1"));
    QCommandLineOption tamano(QStringLiteral("tamano"),
        QStringLiteral("Tamaño con nombre: %1.").arg(ejemplo::TamanosNombrados().join(QStringLiteral(", "))),
        QStringLiteral("NOMBRE"));
    QCommandLineOption centrales(QStringLiteral("centrales"),
        QStringLiteral("Escala sólo de las centrales (1 = 12 centrales)."), QStringLiteral("C"));
    QCommandLineOption bucles(QStringLiteral("bucles"),
        QStringLiteral("Escala sólo de los bucles de cada central (1 = la ciudad de ejemplo)."), QStringLiteral("B"));
    QCommandLineOption sinCargar(QStringLiteral("sin-cargar"),
        QStringLiteral("No carga los módulos de los escenarios (sólo los datos importados)."));
    QCommandLineOption calcular(QStringLiteral("calcular"), QStringLiteral("Calcula también los escenarios."));
    QCommandLineOption pdh(
        QStringLiteral("pdh"), QStringLiteral("Transmisión PDH (rutas) en lugar de SDH (anillos) en los escenarios."));
    p.addOption(factor);
    p.addOption(tamano);
    p.addOption(centrales);
    p.addOption(bucles);
    p.addOption(sinCargar);
    p.addOption(calcular);
    p.addOption(pdh);
    p.addPositionalArgument(QStringLiteral("destino"), QStringLiteral("Archivo SQLite nuevo o cadena de conexión."));
    p.process(app);
    // Exactly one positional argument is accepted; showHelp prints the help and ends the process
    // with code 2.
    if (p.positionalArguments().size() != 1)
        p.showHelp(2);
    const QString destino = p.positionalArguments().first();
    // Only a "postgresql:" prefix marks a server; a bare path and a "sqlite:" string are both
    // files. mid(7) drops the seven characters of "sqlite:", so "sqlite:/tmp/v.db" gives
    // "/tmp/v.db".
    const bool esArchivo = !destino.startsWith(QStringLiteral("postgresql:"));
    const QString archivo = destino.startsWith(QStringLiteral("sqlite:")) ? destino.mid(7) : destino;
    // Refusing an existing file also keeps the removal in the error handler from deleting a file
    // this run did not create.
    if (esArchivo && QFileInfo::exists(archivo)) {
        std::fprintf(
            stderr, "%s ya existe: la red de ejemplo se construye en una base de datos nueva.\n", qPrintable(archivo));
        return 1;
    }
    try {
        Conexion con;
        con.Abrir(destino);
        // The parser's values, in the form the sample reads a command line.
        QStringList args;
        // Only options actually given are passed, so the default "1" of --factor never reaches
        // EscalaDeArgumentos and its own default applies instead. The order of the pairs does not
        // matter because each option is looked up by name.
        for (const QCommandLineOption* o : {&tamano, &factor, &centrales, &bucles})
            if (p.isSet(*o))
                args << QStringLiteral("--") + o->names().first() << p.value(*o);
        const ejemplo::Escala f = ejemplo::EscalaDeArgumentos(args);
        // An empty technology string leaves TipoTecnologiaTX as parametros.csv sets it; --pdh has
        // no effect with --sin-cargar.
        const ejemplo::TamanoRed t = p.isSet(sinCargar)
            ? ejemplo::ConstruirRedEjemplo(con, f)
            : ejemplo::PrepararEjemplo(con, f, p.isSet(pdh) ? QStringLiteral("PDH") : QString());
        // Computing runs on the loaded modules, so --calcular is ignored together with
        // --sin-cargar.
        if (p.isSet(calcular) && !p.isSet(sinCargar))
            for (int e : {ejemplo::kEscenario, ejemplo::kEscenarioPlano}) {
                const ejemplo::Calculo c = ejemplo::Calcular(con, ejemplo::kProyecto, e);
                for (const QString& m : c.mensajes)
                    std::fprintf(stderr, "%s\n", qPrintable(m));
                // Reference data the sample lacks at this size are worth seeing.
                for (const QString& l : c.log)
                    if (l.contains(QStringLiteral("Advertencia")) || l.contains(QStringLiteral("advertencia")))
                        std::fprintf(stderr, "Escenario %d: %s\n", e, qPrintable(l.trimmed()));
                // Throwing here sends a scenario that did not compute to the same handler as any
                // other user error, which deletes the new file.
                if (!c.calculado)
                    throw ErrorUsuario(QStringLiteral("El Escenario %1 no se pudo calcular.").arg(e));
            }
        con.Cerrar();
        std::printf("Red de ejemplo en %s: %d centrales, %d bucles, %d filas de tráfico, %d rutas.\n",
            qPrintable(destino), t.centrales, t.bucles, t.trafico, t.rutas);
    } catch (const ErrorUsuario& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        // A PostgreSQL target is left as it is; only a file target is removed.
        if (esArchivo)
            QFile::remove(archivo);
        return 1;
    }
    return 0;
}
