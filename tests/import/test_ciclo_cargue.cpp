// The life cycle of a load: the version questions, clearing leftovers, the
// wizard's posting with its log, the accept-or-discard questions, and the
// mapping files.

#include "BaseDatosPrueba.h"
#include "BloqueoEnOtroProceso.h"
#include "FalloInyectado.h"
#include "InteraccionGuionada.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Transaccion.h"
#include "import/CicloCargue.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "maintenance/VersionesImportadas.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace peln;
using namespace peln::importar;
using namespace peln::prueba;

namespace {

const QString kPreguntaVersion = QStringLiteral("La versión predeterminado es 7.\r\nNombre:   VERSION 2024\r\n"
                                                "Vigencia: 1/ene/2024-31/dic/2024\r\n"
                                                "Desea Realizar cargue sobre esta versión.?");
const QString kDejar = QStringLiteral("Desea dejar esta información disponible para Cargue.?");
const QString kGuardar = QStringLiteral("Desea guardar los datos importados?");
// Asked before loading into version 7 when it already holds accepted rows of the format.
QString Repetido(int filas, const char* tabla)
{
    return QStringLiteral("La versión 7 ya tiene %1 fila(s) aceptada(s) de %2.\r\nEste cargue agrega sus filas a "
                          "ellas: un archivo ya cargado quedaría dos veces.\r\nPara reemplazarlas, descargue antes "
                          "esos datos en el formulario de Versiones.\r\nDesea continuar con el cargue.?")
        .arg(filas)
        .arg(QLatin1String(tabla));
}

// Scripted answers; when a question or an error notice that starts with `en` comes, `accion` runs
// first (what another session does meanwhile). The wait for another session's write goes as
// `esperando` says, told the call's number (the default gives up after 5 s).
struct InteraccionConPausa : InteraccionGuionada {
    QString en;
    std::function<void()> accion;
    std::function<bool(int)> esperando;
    int esperas = 0, finesEspera = 0;
    // The transaction depth of the connection while each dialog is shown.
    Conexion* con = nullptr;
    std::vector<int> profundidades;

    void pausa(const QString& texto)
    {
        if (con)
            profundidades.push_back(con->profundidadTransaccion());
        if (accion && texto.startsWith(en))
            std::exchange(accion, nullptr)();
    }
    bool Preguntar(const QString& texto, const QString& titulo = QString()) override
    {
        pausa(texto);
        return InteraccionGuionada::Preguntar(texto, titulo);
    }
    void Error(const QString& texto) override
    {
        pausa(texto);
        InteraccionGuionada::Error(texto);
    }
    bool Esperando(const QString& texto, int segundos) override
    {
        ++esperas;
        return esperando ? esperando(esperas) : InteraccionGuionada::Esperando(texto, segundos);
    }
    void FinEspera() override { ++finesEspera; }
};

struct Entorno {
    BaseDatosPrueba bd;
    InteraccionConPausa ui;
    CicloCargue ciclo{bd.con(), ui};
    std::vector<ExportacionCargue> exportes;
    std::vector<qint64> filasExportadas; // rows of each spreadsheet, counted when it is written
    int asistentes = 0;

    Entorno()
    {
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (7, 'VERSION 2024', :d, "
            ":h)",
            {{":d", QDate(2024, 1, 1)}, {":h", QDate(2024, 12, 31)}});
        // The operator and localities the format rules look up.
        Consulta::Ejecutar(bd.con(), "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'OPERADOR UNO')");
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('11001', 'UNO', '11', 1),"
            " ('11002', 'DOS', '11', 1)");
        ciclo.Exportar = [this](const ExportacionCargue& e) {
            exportes.push_back(e);
            filasExportadas.push_back(ContarFilasConsulta(bd.con(), e.sql, e.parametros));
        };
    }

    int contar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& p = {})
    {
        return Consulta::Valor(bd.con(), sql, p).toInt();
    }

    QString archivo(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = QDir(bd.carpeta()).filePath(nombre);
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        return ruta;
    }

    // What the wizard does with a file: columns mapped by name, every row posted.
    ResultadoPosteo importar(const ContextoCargue& c, const QString& ruta, const ControlPosteo& control = {})
    {
        auto fuente = AbrirFuente(ruta, {});
        Normalizador normalizador(bd.con(), c);
        ControlPosteo k = control;
        k.separadorDecimal = u'.';
        return PostearFilas(bd.con(), c, *fuente, MapeoAutomatico(c.tabla, fuente->columnas()), normalizador, k);
    }

    std::function<bool(const ContextoCargue&)> asistente(const QString& ruta)
    {
        return [this, ruta](const ContextoCargue& c) {
            ++asistentes;
            if (ruta.isEmpty())
                return false; // cancelled
            return !importar(c, ruta).cancelado;
        };
    }

    void fila(const QString& tabla, const QVariant& version, const QVariant& loaded, const QString& localidad)
    {
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO " + tabla + " (IdVersion, IdOperador, IdLocalidad, Loaded) VALUES (:v, 1, :l, :c)",
            {{":v", version}, {":l", localidad}, {":c", loaded}});
    }
};

const FormatoImportacion& Formato(const QString& tabla)
{
    for (const FormatoImportacion& f : FormatosImportacion())
        if (f.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return f;
    throw std::runtime_error("formato");
}

} // namespace

TEST(CicloCargue, LosQuinceBotonesConSusPistasYTablas)
{
    const auto& f = FormatosImportacion();
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(f.front().titulo, "Conmutación");
    EXPECT_EQ(f.front().pista, "(CX-h1)");
    EXPECT_EQ(f[5].tabla, "PeH5");
    EXPECT_EQ(f.back().titulo, "AOM Interconexión");
    EXPECT_EQ(f.back().pista, "(AOMIX)");
}

TEST(CicloCargue, ElAvisoDeCentralesSaleSoloEnLosFormatosQueLasNombran)
{
    const QString base = QStringLiteral(
        "Asegurese de Haber Importado el Formato CXH1 del Operador Correspondiente, antes de Importar este Formato.\r\n"
        "De no hacerlo, Podria perder información Relacionada con las Centrales.\r\n\r\n"
        "Verifique este Procedimiento, si considerea que el(los) siguiente(s) mensaje(s) de error, no deberia(n) "
        "Presentarse: \r\n'Central Inexistente en CXH1'\r\n'Central Origen Inexistente en CXH1'\r\n"
        "'Central Destino Inexistente en CXH1'\r\n'Central Superior Inexistente en CXH1'\r\n\r\n");
    const QString fin = QStringLiteral("Sí No Esta seguro, Verifique la Opción Datos Cargados, en el formulario de "
                                       "Versiones.");
    const QString rutas = QStringLiteral("Importante: Debera Tener Cargado, el formato TXH1, Con el fin de Validar "
                                         "las Rutas T y D.\r\nDe no ser así, Podra PERDER Informacíon Referente a "
                                         "Dichas Rutas.\r\n");
    const QStringList conAviso = {"BuclesPrim", "BuclesDir", "BuclesSec", "PEH4", "PeH5", "TRH1", "TXh1"};
    Entorno e;
    for (const FormatoImportacion& f : FormatosImportacion()) {
        SCOPED_TRACE(f.tabla.toStdString());
        e.ui.avisos.clear();
        // Without a default version the load stops after the warning.
        e.ciclo.Ejecutar(f, {}, e.asistente({}));
        const QString sinVersion = QStringLiteral("Debe Predeterminar una Versión, para poder realizar la Importación.")
            + "\r\n" + CicloCargue::MensajeVersionPreferencias();
        if (f.tabla == u"TRH2")
            EXPECT_EQ(e.ui.avisos, QStringList({base + rutas + fin, sinVersion}));
        else if (conAviso.contains(f.tabla))
            EXPECT_EQ(e.ui.avisos, QStringList({base + fin, sinVersion}));
        else
            EXPECT_EQ(e.ui.avisos, QStringList({sinVersion}));
    }
    EXPECT_EQ(e.asistentes, 0);
}

TEST(CicloCargue, VersionYLocalidadesAdjuntasDecidenSiLaCargaEmpieza)
{
    const struct {
        const char* nombre;
        QVariant version, adjuntas;
        std::vector<bool> respuestas;
        QString aviso;
        QStringList preguntas;
        bool empieza;
    } casos[] = {
        {"sin versión", QVariant(), QVariant(), {},
            "Debe Predeterminar una Versión, para poder realizar la Importación.\r\n"
                + CicloCargue::MensajeVersionPreferencias(),
            {}, false},
        {"versión inexistente", 99, QVariant(), {},
            "Debe Predeterminar una Versión Existente, para poder realizar la Importación.\r\n"
                + CicloCargue::MensajeVersionPreferencias(),
            {}, false},
        {"No a la versión", 7, 1, {false}, {}, {kPreguntaVersion}, false},
        {"No a las localidades adjuntas", 7, 1, {true, false}, {},
            {kPreguntaVersion,
                "Ha Seleccionado Localidades Adjuntas para el metodo de Importación.\n\rDesea Importar bajo esta "
                "Condición. ?"},
            false},
        {"Sí sin localidades adjuntas", 7, 0, {true, true}, {}, {kPreguntaVersion, Repetido(1, "GH1")}, true},
        {"Sí con adjuntas nulas", 7, QVariant(), {true, true}, {}, {kPreguntaVersion, Repetido(1, "GH1")}, true},
        {"No a cargar sobre filas aceptadas", 7, 0, {true, false}, {}, {kPreguntaVersion, Repetido(1, "GH1")}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        e.fila("GH1", 7, 1, "PEND"); // left by an unfinished load
        e.fila("GH1", 7, 0, "ACEP");
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        // The wizard is cancelled: nothing more is asked.
        e.ciclo.Ejecutar(Formato("GH1"), {c.version, c.adjuntas}, e.asistente({}));
        EXPECT_EQ(e.ui.avisos, c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
        EXPECT_EQ(e.ui.preguntas, c.preguntas);
        EXPECT_EQ(e.asistentes, c.empieza ? 1 : 0);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdLocalidad = 'PEND'"), c.empieza ? 0 : 1);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdLocalidad = 'ACEP'"), 1);
        EXPECT_TRUE(e.exportes.empty());
    }
}

TEST(CicloCargue, LimpiarQuitaSoloLoQueDejoUnaCargaInconclusaDeLaVersion)
{
    Entorno e;
    const struct {
        QVariant version, loaded;
        const char* nombre;
        bool queda;
    } filas[] = {
        {7, 1, "V7L1", false},
        {7, QVariant(), "V7LN", false},
        {7, 0, "V7L0", true},
        {8, 1, "V8L1", true}, // another version's running load
        {8, QVariant(), "V8LN", true},
        {8, 0, "V8L0", true},
        {-1, 0, "VM1", false},
        {QVariant(), 0, "VNUL", false},
    };
    for (const auto& f : filas) {
        e.fila("BuclesPrim", f.version, f.loaded, f.nombre);
        e.fila("BuclesPrimTmpLog", f.version, f.loaded, f.nombre);
    }
    e.ciclo.Limpiar("BUCLESPRIM", 7);
    for (const auto& f : filas) {
        SCOPED_TRACE(f.nombre);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BuclesPrim WHERE IdLocalidad = :l", {{":l", f.nombre}}), f.queda);
    }
    // The log keeps the other versions' rows only.
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BuclesPrimTmpLog"), 3);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BuclesPrimTmpLog WHERE IdVersion = 8"), 3);
}

TEST(CicloCargue, PreguntasDelFinalSegunLosErroresYLasRespuestas)
{
    const QByteArray sinErrores = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n1,11002,20\n";
    // Three localities longer than the column allows.
    const QByteArray conErrores
        = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,110011,5\n1,11001,10\n1,110022,6\n1,11002,20\n1,110033,7\n";
    const QString segunda = QStringLiteral("Existe(n) 3 Error(es)  En el proceso de Importación.\r\n Desea dejar esta "
                                           "información disponible para Cargue.?");
    // The accept question shows the load's counts on its second line; the log is saved only on Yes.
    const QString dejar0 = kDejar + QStringLiteral("\nFilas importadas: 2. Filas con error: 0.");
    const QString dejar3 = kDejar + QStringLiteral("\nFilas importadas: 2. Filas con error: 3.");
    const QString log = QStringLiteral("Desea guardar el Log de Errores de GH1?\nExiste(n) 3 Error(es).");
    const struct {
        const char* nombre;
        QByteArray archivo;
        std::vector<bool> respuestas; // after the version question
        QStringList preguntas; // after the version question
        int aceptadas, pendientes; // rows of the load with Loaded 0 and 1
        QStringList exportes;
    } casos[] = {
        {"sin errores, Sí", sinErrores, {true, false}, {dejar0, kGuardar}, 2, 0, {}},
        {"sin errores, Sí y guardar", sinErrores, {true, true}, {dejar0, kGuardar}, 2, 0, {"Datos Importados de GH1"}},
        {"sin errores, No", sinErrores, {false}, {dejar0}, 0, 0, {}},
        {"tres errores, Sí y No, log", conErrores, {true, false, true}, {dejar3, segunda, log}, 0, 0,
            {"Log de Errores de GH1"}},
        {"tres errores, Sí y Sí, todo", conErrores, {true, true, true, true}, {dejar3, segunda, kGuardar, log}, 2, 0,
            {"Datos Importados de GH1", "Log de Errores de GH1"}},
        {"tres errores, Sí y Sí, nada", conErrores, {true, true, false, false}, {dejar3, segunda, kGuardar, log}, 2, 0,
            {}},
        {"tres errores, No, sin log", conErrores, {false, false}, {dejar3, log}, 0, 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Entorno e;
        e.fila("GH1", 7, 0, "ACEP"); // an earlier accepted load
        e.fila("GH1", 8, 1, "OTRA"); // another version's running load
        e.ui.Responder(true);
        e.ui.Responder(true); // load beside the accepted row
        for (bool r : c.respuestas)
            e.ui.Responder(r);
        e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(e.archivo("gh1.csv", c.archivo)));
        EXPECT_EQ(e.ui.preguntas, QStringList({kPreguntaVersion, Repetido(1, "GH1")}) + c.preguntas);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0 AND IdLocalidad <> 'ACEP'"),
            c.aceptadas);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 1"), c.pendientes);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdLocalidad IN ('ACEP', 'OTRA')"), 2);
        QStringList titulos;
        for (std::size_t i = 0; i < e.exportes.size(); ++i) {
            const ExportacionCargue& x = e.exportes[i];
            titulos << x.titulo;
            // The log holds the version's refused rows; the imported data, the rows of this load only.
            EXPECT_EQ(e.filasExportadas[i], x.titulo.startsWith("Log") ? 3 : c.aceptadas);
        }
        EXPECT_EQ(titulos, c.exportes);
    }
}

TEST(CicloCargue, UnaFilaQueNoCabeEnLaTablaVaAlLogConSuMotivoYLaCargaSigue)
{
    Entorno e;
    const QString ruta = e.archivo(
        "prim.csv", "IDOPERADOR,IDLOCALIDAD,IDCENTRAL,TIPOELEMENTO\n1,11001,C1,A\n1,11001,C2,AB\n1,11001,C3,A\n");
    const ResultadoPosteo r = e.importar({"BuclesPrim", 7, 0}, ruta);
    EXPECT_EQ(r.leidas, 3);
    EXPECT_EQ(r.posteadas, 2);
    EXPECT_EQ(r.errores, 1);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BuclesPrim WHERE IdVersion = 7 AND Loaded = 1"), 2);
    Consulta q(e.bd.con());
    q.Add("SELECT Error, IdCentral, TipoElemento, IdVersion, Loaded FROM BuclesPrimTmpLog");
    q.Open();
    ASSERT_TRUE(q.Next());
    EXPECT_TRUE(q.Value(0).toString().contains("TipoElemento")) << q.Value(0).toString().toStdString();
    EXPECT_EQ(q.Value(1).toString(), "C2");
    EXPECT_EQ(q.Value(2).toString(), "AB");
    EXPECT_EQ(q.Value(3).toInt(), 7);
    EXPECT_FALSE(q.Next());
}

TEST(CicloCargue, VersionYLoadedLosPoneElProgramaAunqueElArchivoLosTraiga)
{
    Entorno e;
    // The typification table has no data rule of its own for the version.
    const QString ruta
        = e.archivo("peh4.csv", "IDVERSION,LOADED,IDOPERADOR,IDLOCALIDAD,IDCENTRAL\n99,0,1,11001,C1\n,,1,11001,C2\n");
    Mapeo m = MapeoAutomatico("PEH4", {"IDVERSION", "LOADED", "IDOPERADOR", "IDLOCALIDAD", "IDCENTRAL"});
    EXPECT_EQ(m.pares.size(), 3u);
    m.pares.push_back({"IdVersion", "IDVERSION"});
    m.pares.push_back({"Loaded", "LOADED"});
    auto fuente = AbrirFuente(ruta, {});
    const ContextoCargue c{"PEH4", 7, 0};
    Normalizador n(e.bd.con(), c);
    PostearFilas(e.bd.con(), c, *fuente, m, n);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM PEH4 WHERE IdVersion = 7 AND Loaded = 1"), 2);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM PEH4"), 2);
}

TEST(CicloCargue, CancelarOUnArchivoDanadoAMitadDejanLaTablaComoEstaba)
{
    QByteArray datos = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n";
    for (int i = 0; i < 3000; ++i)
        datos += "1,11001," + QByteArray::number(i) + "\n";
    const QByteArray danado = datos + "1,\"11001\n";
    for (const bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "cancelado" : "dañado");
        Entorno e;
        e.fila("GH1", 7, 0, "ACEP");
        e.fila("GH1TmpLog", 7, 1, "LOG");
        const QString ruta = e.archivo("gh1.csv", cancelar ? datos : danado);
        ControlPosteo control;
        int avisos = 0;
        control.avance = [&](qint64, double) { return !(cancelar && ++avisos == 2); };
        if (cancelar) {
            const ResultadoPosteo r = e.importar({"GH1", 7, 0}, ruta, control);
            EXPECT_TRUE(r.cancelado);
            EXPECT_EQ(r.leidas, 1024);
        } else {
            EXPECT_THROW(e.importar({"GH1", 7, 0}, ruta, control), ErrorUsuario);
        }
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1"), 1);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1TmpLog"), 1);
    }
}

TEST(CicloCargue, UnMapeoGuardadoYCargadoEsElMismo)
{
    Entorno e;
    const QStringList columnas = {"CENTRAL", "IDOPERADOR", "LOCALIDAD", "NOMBRE"};
    Mapeo m = MapeoAutomatico("CXH1", columnas);
    m.pares.push_back({"IdCentral", "CENTRAL"});
    m.pares.push_back({"IdLocalidad", "LOCALIDAD"});
    m.pares.push_back({"NombreCentral", "NOMBRE"});
    OrdenarMapeo(m);
    ASSERT_EQ(m.pares.front().columna, "IdOperador");
    const QString ruta = QDir(e.bd.carpeta()).filePath("cxh1.map");
    GuardarMapeo(m, ruta);
    EXPECT_EQ(CargarMapeo(ruta, "CXH1", columnas), m);

    // In a file without one of the columns, that pair is left out and told.
    QStringList omitidas;
    const Mapeo parcial = CargarMapeo(ruta, "CXH1", {"CENTRAL", "IDOPERADOR", "LOCALIDAD"}, &omitidas);
    EXPECT_EQ(parcial.pares.size(), 3u);
    EXPECT_EQ(omitidas, QStringList{"NombreCentral = NOMBRE"});

    // A mapping of another table, or a file that is no mapping, is refused.
    EXPECT_THROW(CargarMapeo(ruta, "GH1", columnas), ErrorUsuario);
    EXPECT_THROW(CargarMapeo(e.archivo("x.map", "{\"a\": 1"), "CXH1", columnas), ErrorUsuario);
}

// The child of BloqueoEnOtroProceso.
TEST(BloqueoHijo, TomaYEspera)
{
    if (!TomarBloqueoSiSoyHijo())
        GTEST_SKIP() << "solo como proceso hijo";
}

// One load of a format into a version at a time, on every engine: a second user who starts the same
// format and version while the first one's wizard is open, or while the first one is asked whether
// to accept, is refused with the first one's name; nothing of the first load is touched.
TEST(CicloCargue, UnaSolaCargaDeUnFormatoYVersionALaVezNombraAlTitular)
{
    for (const QString& pausa : {QStringLiteral("asistente"), kDejar}) {
        SCOPED_TRACE(pausa.toStdString());
        Entorno e;
        e.ciclo.usuario = QStringLiteral("ana");
        Conexion otra;
        otra.Abrir(e.bd.cadena());
        InteraccionGuionada ui2;
        ui2.porDefecto = true;
        CicloCargue ciclo2(otra, ui2);
        ciclo2.usuario = QStringLiteral("luis");
        const auto cancelar = [](const ContextoCargue&) { return false; };
        QString rechazo;
        const auto segundo = [&] {
            try {
                ciclo2.Ejecutar(Formato("GH1"), {7, 0}, cancelar);
            } catch (const ErrorUsuario& x) {
                rechazo = x.mensaje();
            }
        };
        const QString ruta = e.archivo("gh1.csv", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n1,11002,20\n");
        for (bool r : {true, true, false}) // version, leave it available, do not save
            e.ui.Responder(r);
        e.ui.en = pausa;
        e.ui.accion = segundo;
        e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, [&](const ContextoCargue& c) {
            if (pausa == u"asistente")
                segundo();
            return !e.importar(c, ruta).cancelado;
        });
        EXPECT_TRUE(
            rechazo.startsWith(QStringLiteral("Otro usuario está importando GH1 en la versión 7: ana (equipo ")))
            << rechazo.toStdString();
        EXPECT_TRUE(rechazo.endsWith(QStringLiteral("). Intente de nuevo cuando termine."))) << rechazo.toStdString();
        // The first load is whole.
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), 2);
        // Once the first load has ended, the second may start; its locks go with it.
        rechazo.clear();
        segundo();
        EXPECT_TRUE(rechazo.isEmpty()) << rechazo.toStdString();
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BloqueosSesion"), 0);
    }
}

// A program that ends in the middle of a load, killed or crashed, leaves its lock row: the next load
// sees that the holder's process is gone and goes on.
TEST(CicloCargue, ElCargueDeUnProgramaTerminadoNoQuedaBloqueado)
{
    Entorno e;
    e.ciclo.usuario = QStringLiteral("ana");
    BloqueoEnOtroProceso otro(
        e.bd.cadena(), QStringLiteral("cargue:GH1:7"), QStringLiteral("pedro"), QStringLiteral("Importar GH1"));
    const QString ruta = e.archivo("gh1.csv", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n");
    e.ui.porDefecto = true;
    try {
        e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(ruta));
        ADD_FAILURE() << "importó junto a otro cargue";
    } catch (const ErrorUsuario& x) {
        EXPECT_TRUE(x.mensaje().startsWith(QStringLiteral("Otro usuario está importando GH1 en la versión 7: pedro (")))
            << x.mensaje().toStdString();
    }
    EXPECT_EQ(e.asistentes, 0);
    otro.Matar();
    // The server notices a client gone as soon as its connection closes; a moment at most.
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(ruta));
            break;
        } catch (const ErrorUsuario& x) {
            ASSERT_LT(reloj.elapsed(), 10000) << x.mensaje().toStdString();
            QThread::msleep(100);
        }
    }
    EXPECT_EQ(e.asistentes, 1);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), 1);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BloqueosSesion"), 0);
}

// An unload of the version's data or the version's deletion, by another user while a load into it
// posts or waits for its accept, is refused naming the load: no row is left in no version.
TEST(CicloCargue, DescargarOBorrarLaVersionDuranteUnCargueSeRechaza)
{
    for (const bool borrar : {false, true})
        for (const QString& pausa : {QStringLiteral("asistente"), kDejar}) {
            SCOPED_TRACE((borrar ? "borrar, " : "descargar, ") + pausa.toStdString());
            Entorno e;
            e.ciclo.usuario = QStringLiteral("ana");
            // The unload has an earlier load's rows to delete; the deletion would be refused for them.
            if (!borrar)
                e.fila("GH1", 7, 0, "11001");
            QString rechazo;
            const auto otro = [&] {
                Conexion con;
                con.Abrir(e.bd.cadena());
                InteraccionGuionada ui2;
                TMainData main{con};
                TDBdata db{con};
                TModulo modulo{db, main, ui2};
                modulo.UsuarioActual = QStringLiteral("luis");
                try {
                    if (borrar) {
                        // As the versions window does it, the question's check included.
                        db.qryVersiones.Open();
                        ASSERT_TRUE(db.qryVersiones.Locate(QStringLiteral("IdVersion"), 7));
                        if (modulo.ValidarBorrado(QStringLiteral("VERSION"), 7))
                            rechazo = ui2.errores.join(u'\n');
                        else
                            db.qryVersiones.Delete();
                    } else {
                        DescargarImportados(con, {7, 1, QVariant(), QString(), QStringLiteral("luis")});
                    }
                } catch (const ErrorUsuario& x) {
                    rechazo = x.mensaje();
                }
            };
            const QString ruta = e.archivo("gh1.csv", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11002,10\n");
            // version, load beside the accepted rows (when there are), leave it available, do not save
            for (bool r : borrar ? std::vector<bool>{true, true, false} : std::vector<bool>{true, true, true, false})
                e.ui.Responder(r);
            e.ui.en = pausa;
            e.ui.accion = otro;
            e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, [&](const ContextoCargue& c) {
                if (pausa == u"asistente")
                    otro();
                return !e.importar(c, ruta).cancelado;
            });
            // Refused by the lock; a deletion once the load has posted, already by the rows that name the version.
            const QString operacion
                = borrar ? QStringLiteral("Borrar la Versión") : QStringLiteral("Descargar los Datos Importados");
            if (borrar && pausa == kDejar)
                EXPECT_TRUE(rechazo.startsWith(QStringLiteral("Imposible Borrar!."))) << rechazo.toStdString();
            else
                EXPECT_TRUE(rechazo.startsWith(
                    QStringLiteral("No se puede %1: la Versión 7 está en uso por ana (Importar GH1; equipo ")
                        .arg(operacion)))
                    << rechazo.toStdString();
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Versiones WHERE IdVersion = 7"), 1);
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), borrar ? 1 : 2);
        }
}

// The same file loaded twice: the second load names the accepted rows already there
// and asks before anything changes. "No" leaves the version as it was; "Yes" adds the
// rows again, and the saved spreadsheet holds this load's rows, not the earlier ones.
TEST(CicloCargue, CargarSobreFilasAceptadasPreguntaAntesYGuardaSoloEsteCargue)
{
    for (const bool seguir : {false, true}) {
        SCOPED_TRACE(seguir ? "Sí" : "No");
        Entorno e;
        const QString ruta = e.archivo("gh1.csv", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n1,11002,20\n");
        for (bool r : {true, true, false}) // version, leave it available, do not save
            e.ui.Responder(r);
        e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(ruta));
        ASSERT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), 2);
        e.fila("GH1", 8, 0, "OTRA"); // another version's rows do not count
        e.ui.preguntas.clear();
        e.asistentes = 0;
        for (bool r : {true, seguir, true, true}) // version, load beside them, leave it, save
            e.ui.Responder(r);
        e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(ruta));
        ASSERT_GE(e.ui.preguntas.size(), 2);
        EXPECT_EQ(e.ui.preguntas[1], Repetido(2, "GH1"));
        EXPECT_EQ(e.asistentes, seguir ? 1 : 0);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 0"), seguir ? 4 : 2);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 1"), 0);
        if (seguir) {
            ASSERT_EQ(e.exportes.size(), 1u);
            EXPECT_EQ(e.exportes[0].titulo, "Datos Importados de GH1");
            EXPECT_EQ(e.filasExportadas[0], 2);
        } else {
            EXPECT_TRUE(e.exportes.empty());
        }
    }
}

// Two users load the same format into two versions at once on the server. Both
// hold rows of the staging table when the size of their files is judged; neither
// may then wait for the other (a deadlock ends one of them), and both loads complete.
TEST(CicloCargue, EnElServidorDosCarguesDeUnFormatoEnVersionesDistintasTerminanAmbos)
{
    if (!EnPostgres())
        GTEST_SKIP() << "one user per embedded database";
    Entorno e;
    Consulta::Ejecutar(e.bd.con(),
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (8, 'OTRA', :d, :h)",
        {{":d", QDate(2024, 1, 1)}, {":h", QDate(2024, 12, 31)}});
    QByteArray datos = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n";
    constexpr int Filas = 12000;
    for (int i = 0; i < Filas; ++i)
        datos += "1,11001," + QByteArray::number(i) + "\n";
    const QString ruta = e.archivo("gh1.csv", datos);
    std::mutex m;
    std::condition_variable cv;
    int enEspera = 0;
    const auto sesion = [&](int version, QString* error) {
        try {
            Conexion con;
            con.Abrir(e.bd.cadena());
            const ContextoCargue c{"GH1", version, 0};
            auto fuente = AbrirFuente(ruta, {});
            Normalizador n(con, c);
            ControlPosteo k;
            k.separadorDecimal = u'.';
            bool esperado = false;
            // Each waits, with rows of its own in the table, until the other has some too.
            k.avance = [&](qint64 filas, double) {
                if (!esperado && filas >= 2048) {
                    esperado = true;
                    std::unique_lock<std::mutex> l(m);
                    ++enEspera;
                    cv.notify_all();
                    cv.wait_for(l, std::chrono::seconds(30), [&] { return enEspera == 2; });
                }
                return true;
            };
            const ResultadoPosteo r = PostearFilas(con, c, *fuente, MapeoAutomatico("GH1", fuente->columnas()), n, k);
            if (r.posteadas != Filas)
                *error = QStringLiteral("%1 filas").arg(r.posteadas);
        } catch (const ErrorUsuario& x) {
            *error = x.texto();
        }
    };
    QString error7, error8;
    std::thread a(sesion, 7, &error7), b(sesion, 8, &error8);
    a.join();
    b.join();
    EXPECT_TRUE(error7.isEmpty()) << error7.toStdString();
    EXPECT_TRUE(error8.isEmpty()) << error8.toStdString();
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 7 AND Loaded = 1"), Filas);
    EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1 WHERE IdVersion = 8 AND Loaded = 1"), Filas);
}

// A read that runs out of memory part-way (or fails in any other way) ends in a
// message naming the file, and the run leaves the table as it was.
TEST(CicloCargue, QuedarseSinMemoriaAlLeerEsUnMensajeQueNombraElArchivo)
{
    class Agotada : public FuenteFilas {
    public:
        explicit Agotada(bool memoria)
            : FuenteFilas(QStringLiteral("/datos/enorme.csv"))
            , m_memoria(memoria)
        {
            FijarColumnas({"IDOPERADOR", "IDLOCALIDAD", "CANTFACTURASMES"});
        }
        bool Siguiente(QStringList& v) override
        {
            if (++m_fila > 600) {
                if (m_memoria)
                    throw std::bad_alloc();
                throw std::runtime_error("fallo interno");
            }
            v = QStringList{"1", "11001", "5"};
            return true;
        }
        double Avance() const override { return 0.5; }

    private:
        bool m_memoria;
    };
    for (const bool memoria : {true, false}) {
        SCOPED_TRACE(memoria ? "memoria" : "otro fallo");
        Entorno e;
        Agotada fuente(memoria);
        const ContextoCargue c{"GH1", 7, 0};
        Normalizador n(e.bd.con(), c);
        try {
            PostearFilas(e.bd.con(), c, fuente, MapeoAutomatico("GH1", fuente.columnas()), n);
            ADD_FAILURE() << "sin error";
        } catch (const ErrorUsuario& x) {
            EXPECT_TRUE(x.mensaje().startsWith("No se pudo leer el archivo \"/datos/enorme.csv\""))
                << x.mensaje().toStdString();
            if (memoria)
                EXPECT_TRUE(x.mensaje().contains("memoria")) << x.mensaje().toStdString();
            else
                EXPECT_TRUE(x.texto().contains("fallo interno")) << x.texto().toStdString();
        }
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1"), 0);
    }
}

// A failure of the database and not of a row, at a pause point of the load (the disk full, the
// right to insert taken away, the connection lost), stops the load: no row goes to the log as
// refused, nothing of the file stays in the table or its log, and the message names the file and
// says why in Spanish, without the engine's words or the statement.
TEST(CicloCargue, UnFalloDeLaBaseDetieneElCargueSinGuardarNada)
{
    for (const FalloBase fallo : FallosDelMotor()) {
        SCOPED_TRACE(NombreFallo(fallo));
        Entorno e;
        QByteArray datos = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n";
        for (int i = 0; i < 20000; ++i)
            datos += "1,11001," + QByteArray::number(i) + "\n";
        const QString ruta = e.archivo("gh1.csv", datos);
        std::vector<qint64> logueadas;
        QString mensaje, detalle;
        {
            Conexion carga;
            carga.Abrir(e.bd.cadena());
            InyectorFallo inyector(e.bd, carga, "GH1", fallo);
            const ContextoCargue c{"GH1", 7, 0};
            auto fuente = AbrirFuente(ruta, {});
            Normalizador n(carga, c);
            ControlPosteo k;
            k.separadorDecimal = u'.';
            k.avance = [&, inyectado = false](qint64 filas, double) mutable {
                if (!inyectado && filas >= 2048) {
                    inyectado = true;
                    inyector.Inyectar();
                }
                return true;
            };
            k.error = [&](qint64 fila, const QString&, const DisposicionFila&, const FilaImportada&) {
                logueadas.push_back(fila);
            };
            try {
                PostearFilas(carga, c, *fuente, MapeoAutomatico("GH1", fuente->columnas()), n, k);
                ADD_FAILURE() << "se cargó sin error";
            } catch (const ErrorUsuario& x) {
                mensaje = x.mensaje();
                detalle = x.detalle();
            }
        }
        EXPECT_TRUE(logueadas.empty()) << logueadas.size() << " filas en el log";
        EXPECT_TRUE(mensaje.startsWith(QStringLiteral("La importación de \"%1\" se detuvo y no se guardó ninguna de "
                                                      "sus filas.")
                                           .arg(QDir::toNativeSeparators(ruta))))
            << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(MotivoFallo(fallo))) << mensaje.toStdString();
        EXPECT_TRUE(detalle.isEmpty()) << detalle.toStdString();
        SinPalabrasDelMotor(mensaje + detalle);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1"), 0);
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM GH1TmpLog"), 0);
    }
}

// On SQLite, a database file the system lets grow no further (its limit on a file's size, in a
// process of its own) stops the load as a full disk does: the failed write is the disk's, not a
// row's, and nothing of the file stays.
TEST(CicloCargue, UnaBaseQueNoPuedeCrecerDetieneElCargueSinGuardarNada)
{
    if (EnPostgres())
        GTEST_SKIP() << "the server's files are not this process's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Entorno e;
    QByteArray datos = "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n";
    for (int i = 0; i < 20000; ++i)
        datos += "1,11001," + QByteArray::number(i) + "\n";
    const QString ruta = e.archivo("gh1.csv", datos);
    const auto hijo = [&] {
        // The load writes its pages to the write-ahead log, emptied here; no file may pass 64 KB.
        Consulta::Valor(e.bd.con(), "PRAGMA wal_checkpoint(TRUNCATE)");
        const rlim_t tope = 64 << 10;
        const rlimit l{tope, tope};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &l);
        try {
            e.importar({"GH1", 7, 0}, ruta);
            std::fprintf(stderr, "se cargó sin error\n");
        } catch (const ErrorUsuario& x) {
            const int quedan = e.contar("SELECT COUNT(*) FROM GH1") + e.contar("SELECT COUNT(*) FROM GH1TmpLog");
            std::fprintf(stderr, "%s\nquedan %d filas\n", x.texto().toUtf8().constData(), quedan);
        }
        std::fflush(stderr);
        std::_Exit(0);
    };
    EXPECT_EXIT(hijo(), ::testing::ExitedWithCode(0),
        "se detuvo y no se guardó ninguna de sus filas\\. No se pudo (leer o )?escribir (en )?la base de datos "
        "(en el disco|: el disco).*\nquedan 0 filas");
}

// The route format's notices come once the load's validations have committed: no transaction is
// open while one is shown, and another session saves meanwhile.
TEST(CicloCargue, LosAvisosDeRutasSeMuestranDespuesDeConfirmar)
{
    Entorno e;
    e.ui.con = &e.bd.con();
    Conexion otra;
    otra.Abrir(e.bd.cadena());
    bool guardo = false;
    e.ui.en = QStringLiteral("No Exsiten Datos en TXH1");
    e.ui.accion = [&] {
        Transaccion t(otra);
        Consulta::Ejecutar(otra, "UPDATE Versiones SET Nombre = 'OTRO NOMBRE' WHERE IdVersion = 7");
        t.Commit();
        guardo = true;
    };
    for (bool r : {true, false}) // version; do not leave it available
        e.ui.Responder(r);
    // Two accepted exchanges with their identifiers, and no hierarchy for them.
    Consulta::Ejecutar(e.bd.con(),
        "INSERT INTO CXH1 (IdVersion, IdOperador, IdLocalidad, Loaded, IdCentral, CodCentral, ClaseCentral, CoordX, "
        "CoordY) VALUES (7, 1, '11001', 0, 'R1', 301, 'RSU', '6:15:00', '75:30:00'), (7, 1, '11001', 0, 'L1', 302, "
        "'LS', '6:15:00', '75:30:00')");
    Consulta::Ejecutar(e.bd.con(),
        "INSERT INTO CodigosCentrales (IDCentral, IdOperador, IdLocalidad, IdCentralStr) VALUES (301, 1, '11001', "
        "'R1'), (302, 1, '11001', 'L1')");
    e.ciclo.Ejecutar(Formato("TRH2"), {7, 0}, [&](const ContextoCargue&) {
        // What the wizard posts: one route between them.
        Consulta::Ejecutar(e.bd.con(),
            "INSERT INTO TRH2 (IdVersion, IdOperador, IdLocalidad, Loaded, TipoRuta, IdOperadorOrigen, "
            "IdLocalidadOrigen, IdCentralOrigen, IdOperadorDestino, IdLocalidadDestino, IdCentralDestino, "
            "CodCentralOrigen, CodCentralDestino) VALUES (7, 1, '11001', 1, 'D', 1, '11001', 'R1', 1, '11001', 'L1', "
            "-1, -1)");
        return true;
    });
    ASSERT_EQ(e.ui.errores.size(), 1) << e.ui.errores.join(u'\n').toStdString();
    EXPECT_TRUE(e.ui.errores[0].startsWith(QStringLiteral("No Exsiten Datos en TXH1 para: \nIdOperador=1\n")))
        << e.ui.errores[0].toStdString();
    EXPECT_TRUE(guardo);
    ASSERT_FALSE(e.ui.profundidades.empty());
    for (const int p : e.ui.profundidades)
        EXPECT_EQ(p, 0) << "a dialog while a transaction is open";
}

// On a shared embedded database, an accept that meets another session's write waits for it, saying
// so. Let wait, it accepts once the other write ends. Cancelled, nothing changes and the user's answers
// stand: asked again, the accept goes through without importing the file again; let be, the load stays
// pending, as the message says, with no engine text. The load's locks go either way.
TEST(CicloCargue, UnAceptarQueEncuentraOtraEscrituraEsperaOSeCancelaSinCambiarNada)
{
    if (EnPostgres())
        GTEST_SKIP() << "PostgreSQL escribe junto a otras sesiones";
    enum class Fin { Esperada, CanceladaYReintentada, CanceladaYDejada };
    for (const Fin fin : {Fin::Esperada, Fin::CanceladaYReintentada, Fin::CanceladaYDejada}) {
        SCOPED_TRACE(int(fin));
        Entorno e;
        Conexion otra;
        otra.Abrir(e.bd.cadena());
        std::optional<Transaccion> ajena;
        const QString cargue
            = QStringLiteral("SELECT IdLocalidad, CantFacturasMes, Loaded FROM GH1 ORDER BY IdLocalidad");
        QStringList antes;
        const auto leer = [&] {
            QStringList r;
            Consulta q(e.bd.con());
            q.Add(cargue);
            q.Open();
            while (q.Next())
                r << q.Value(0).toString() + u'|' + q.Value(1).toString() + u'|' + q.Value(2).toString();
            return r;
        };
        const QString ruta = e.archivo("gh1.csv", "IDOPERADOR,IDLOCALIDAD,CANTFACTURASMES\n1,11001,10\n1,11002,20\n");
        // version, leave it available, [try the accept again], do not save
        e.ui.Responder(true);
        e.ui.Responder(true);
        if (fin != Fin::Esperada)
            e.ui.Responder(fin == Fin::CanceladaYReintentada);
        e.ui.Responder(false);
        e.ui.en = kDejar;
        e.ui.accion = [&] {
            antes = leer();
            ajena.emplace(otra);
            Consulta::Ejecutar(otra, "UPDATE Operadores SET Nombre = 'OTRO' WHERE IdOperador = 1");
            // Asked again, the other write has ended meanwhile.
            e.ui.en = QStringLiteral("No se pudo aceptar el cargue de GH1");
            e.ui.accion = [&] {
                EXPECT_EQ(leer(), antes) << "nothing changed by the cancelled accept";
                ajena->Commit();
            };
        };
        e.ui.esperando = [&](int n) {
            if (fin != Fin::Esperada)
                return false;
            if (n == 2)
                ajena->Commit();
            return true;
        };
        QString error;
        try {
            e.ciclo.Ejecutar(Formato("GH1"), {7, 0}, e.asistente(ruta));
        } catch (const ErrorUsuario& x) {
            error = x.texto();
        }
        EXPECT_EQ(e.asistentes, 1) << "the file is read once";
        EXPECT_GE(e.ui.esperas, 1);
        EXPECT_GE(e.ui.finesEspera, 1) << "the wait shown is closed";
        const QStringList preguntas = e.ui.preguntas.filter(QStringLiteral("No se pudo aceptar"));
        if (fin == Fin::Esperada) {
            EXPECT_TRUE(preguntas.isEmpty());
        } else {
            ASSERT_EQ(preguntas.size(), 1);
            EXPECT_EQ(preguntas[0],
                "No se pudo aceptar el cargue de GH1: otra sesión (otro usuario u otra ventana del programa) escribe "
                "en la base de datos.\r\nSus respuestas se conservan y las 2 fila(s) importadas siguen "
                "pendientes.\r\nDesea intentar de nuevo aceptar el cargue.?");
        }
        if (fin == Fin::CanceladaYDejada) {
            EXPECT_EQ(error,
                "El cargue de GH1 se detuvo sin aceptar: sus 2 fila(s) importadas quedan pendientes en la versión 7, "
                "sin estar disponibles para Cargue, y el próximo cargue de GH1 en esa versión las borra. Nada más "
                "cambió.");
            ajena.reset();
            EXPECT_EQ(leer(), antes);
            EXPECT_EQ(antes, QStringList({"11001|10|1", "11002|20|1"}));
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(leer(), QStringList({"11001|10|0", "11002|20|0"}));
            EXPECT_EQ(e.contar("SELECT COUNT(*) FROM Operadores WHERE Nombre = 'OTRO'"), 1);
        }
        ajena.reset();
        // The next lock the program takes removes the rows the stopped load could not.
        {
            BloqueoSesion otro(otra, QStringLiteral("version:9"), QStringLiteral("luis"), QStringLiteral("Importar"));
            EXPECT_FALSE(otro.ocupado());
        }
        EXPECT_EQ(e.contar("SELECT COUNT(*) FROM BloqueosSesion"), 0);
    }
}
