// Excel 97-2003 workbooks: sheet names and cell values, read by a process of
// their own (peln-lector) that streams them back. The library it uses has
// no defence against crafted files; here a crash or a hang is that process's
// end and a clear error. No formats, merges or sizes: dates get a date format
// so they show as dates.

#include "ArchivoLibro.h"
#include "CanalLector.h"
#include "FlujoXls.h"
#include "FormatoFlujoXls.h"
#include "data/Error.h"
#include "data/MotivosSistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace peln {

namespace {

const std::size_t MaxHojas = 65536;
constexpr std::uint32_t MaxFilas = 1048576;
constexpr std::uint32_t MaxColumnas = 16384;
constexpr int SegundosLectura = 30;

[[noreturn]] void FallarXls(const QString& archivo, const QString& motivo)
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el libro \"%1\": %2.").arg(archivo, motivo));
}

// One record of the reading process's stream.
struct RegistroXls {
    char etiqueta = 0;
    QString texto; // a sheet's name; the text of a text or date cell
    std::uint32_t fila = 0, col = 0; // a cell's place; a dimension's rows and columns
    Celda celda;
};

// Takes the record at `pos` off `buf` into `r` and moves `pos` past it; false, `pos`
// unchanged, when it is not all there yet. An error record, a text too long, an unknown
// tag (a dimension too, unless `conDimension`) or a cell outside a sheet (none yet when
// not `hayHoja`) throws ErrorUsuario naming `archivo`. `lugar(fila, col)` checks a cell's
// place before its value is read.
template <class Lugar>
bool LeerRegistroXls(const QByteArray& buf, qsizetype& pos, const QString& archivo, bool conDimension, bool hayHoja,
    Lugar&& lugar, RegistroXls& r)
{
    qsizetype p = pos;
    auto hay = [&](qsizetype n) { return buf.size() - p >= n; };
    auto entero = [&] {
        std::uint32_t v;
        std::memcpy(&v, buf.constData() + p, sizeof v);
        p += sizeof v;
        return v;
    };
    // A text: false when it is not all there yet.
    auto texto = [&] {
        if (!hay(4))
            return false;
        const std::uint32_t n = entero();
        if (n > flujoxls::MaxTexto)
            FallarXls(archivo, QStringLiteral("el lector de libros .xls envió un texto demasiado largo"));
        if (!hay(n))
            return false;
        r.texto = QString::fromUtf8(buf.constData() + p, n);
        p += n;
        return true;
    };
    if (!hay(1))
        return false;
    r.etiqueta = buf[p++];
    switch (r.etiqueta) {
    case flujoxls::Fin:
        break;
    case flujoxls::Error:
        if (!texto())
            return false;
        FallarXls(archivo, r.texto);
    case flujoxls::Hoja:
        if (!texto())
            return false;
        break;
    case flujoxls::Dimension:
        if (!conDimension)
            FallarXls(archivo, QStringLiteral("el lector de libros .xls envió datos que no entiende"));
        if (!hay(8))
            return false;
        r.fila = entero();
        r.col = entero();
        break;
    case flujoxls::Numero:
    case flujoxls::Texto:
    case flujoxls::Fecha:
    case flujoxls::FechaHora:
    case flujoxls::Hora: {
        if (!hay(8))
            return false;
        r.fila = entero();
        r.col = entero();
        if (!hayHoja || r.fila >= MaxFilas || r.col >= MaxColumnas)
            FallarXls(archivo, QStringLiteral("el lector de libros .xls envió una celda fuera de una hoja"));
        lugar(r.fila, r.col);
        if (r.etiqueta == flujoxls::Numero) {
            if (!hay(8))
                return false;
            double v;
            std::memcpy(&v, buf.constData() + p, sizeof v);
            p += sizeof v;
            r.celda = Celda::DeNumero(v);
            break;
        }
        if (!texto())
            return false;
        const QString& t = r.texto;
        if (r.etiqueta == flujoxls::Texto)
            r.celda = Celda::DeTexto(t);
        else if (r.etiqueta == flujoxls::Fecha)
            r.celda = Celda::DeFecha(QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0)));
        else if (r.etiqueta == flujoxls::FechaHora)
            r.celda = Celda::DeFecha(QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else
            r.celda = {TipoCelda::Fecha, 0,
                QTime(0, 0).msecsTo(QTime::fromString(t, QStringLiteral("HH:mm:ss"))) / 86400000.0, {}};
        break;
    }
    default:
        FallarXls(archivo, QStringLiteral("el lector de libros .xls envió datos que no entiende"));
    }
    pos = p;
    return true;
}

} // namespace

// ---- The reading process

ProcesoXls::ProcesoXls(const QString& archivo, const QString& programa, const QStringList& argumentos, bool xls)
{
    // A plain process and pipe, not QProcess: the rows are read on whatever thread
    // reads the file, and the pipe holds what the process wrote until it is asked for.
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        FallarXls(archivo, QStringLiteral("no se pudo iniciar el lector de archivos"));
    const QByteArray prog = QFile::encodeName(programa);
    // An .xls file by its whole path, then its arguments; any other kind after the mode and its options.
    std::vector<QByteArray> args = {prog};
    if (xls)
        args.push_back(QFile::encodeName(QDir::toNativeSeparators(QFileInfo(archivo).absoluteFilePath())));
    for (const QString& a : argumentos)
        args.push_back(a.toUtf8());
    if (!xls)
        args.push_back(QFile::encodeName(archivo));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that ending it ends whatever it started too.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&atributos, 0);
    pid_t pid = -1;
    // An environment of its own, empty: the program's (the database and supervisor passwords among
    // them) is not the reader's business, and the reader needs none.
    char* sinEntorno[] = {nullptr};
    const int r = posix_spawn(&pid, prog.constData(), &acciones, &atributos, argv.data(), sinEntorno);
    posix_spawnattr_destroy(&atributos);
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    if (r != 0) {
        ::close(tubo[0]);
        FallarXls(archivo,
            QStringLiteral("no se pudo iniciar el lector de archivos \"%1\" (%2)").arg(programa, MotivoErrno(r)));
    }
    m_pid = pid;
    m_fd = tubo[0];
}

ProcesoXls::~ProcesoXls()
{
    terminar();
}

void ProcesoXls::terminar()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        int estado = 0;
        while (::waitpid(m_pid, &estado, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
}

ProcesoXls::Lectura ProcesoXls::leer(QByteArray& buf, int ms)
{
    if (m_fd < 0)
        return Fin;
    pollfd p{m_fd, POLLIN, 0};
    int listo = 0;
    while ((listo = ::poll(&p, 1, ms)) < 0 && errno == EINTR) { }
    if (listo == 0)
        return Callado;
    char bloque[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(m_fd, bloque, sizeof bloque)) < 0 && errno == EINTR) { }
    if (n > 0) {
        buf.append(bloque, n);
        return Datos;
    }
    // The stream ended: how the process did, given a moment to exit before it is ended. It is
    // looked at without reaping it, so its group stays its own until the group is ended too.
    ::close(m_fd);
    m_fd = -1;
    siginfo_t info{};
    for (int i = 0; i < 200; ++i) {
        info.si_pid = 0;
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid)
            break;
        ::usleep(5000);
    }
    if (info.si_pid == m_pid) {
        m_caido = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
        m_conCodigo = info.si_code == CLD_EXITED && info.si_status != 0;
    } else {
        m_caido = true;
    }
    terminar();
    return Fin;
}

Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos)
{
    return LeerXlsCon(archivo, programa, segundos, LimitesLectura());
}

Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos, const LimitesLectura& limites)
{
    return LeerXlsDe(archivo, std::make_unique<ProcesoXls>(archivo, programa, QStringList()), segundos, limites);
}

Libro LeerXlsDe(const QString& archivo, std::unique_ptr<OrigenXls> origen, int segundos, const LimitesLectura& limites)
{
    FilasXls filas(archivo, FilasXls::TodasLasHojas, std::move(origen), segundos, segundos);
    Libro libro;
    // Dates by what they hold, as the import writes them: a time alone, a day, a day and its time.
    Formato dia, hora, fechaHora;
    dia.formatoNumero = CodigoFechaSerial(1);
    hora.formatoNumero = CodigoFechaSerial(0.5);
    fechaHora.formatoNumero = CodigoFechaSerial(1.5);
    const std::uint32_t idDia = libro.formato(dia), idHora = libro.formato(hora),
                        idFechaHora = libro.formato(fechaHora);
    std::size_t elementos = 0, memoria = 0;
    std::uint64_t texto = 0;
    const auto agregarHojas = [&](qsizetype hasta) {
        const QStringList nombres = filas.nombresLeidos();
        for (qsizetype i = qsizetype(libro.hojas.size()); i < hasta; ++i) {
            if (++elementos > limites.elementos)
                FallarXls(archivo, QStringLiteral("tiene demasiadas hojas"));
            libro.agregarHoja(nombres.value(i));
        }
    };
    int fila = 0;
    std::vector<Celda> celdas;
    while (filas.siguiente(fila, celdas, int(MaxColumnas))) {
        agregarHojas(filas.hojaDeFila() + 1);
        Hoja& h = libro.hojas.back();
        for (std::size_t c = 0; c < celdas.size(); ++c) {
            Celda& celda = celdas[c];
            if (celda.vacia())
                continue;
            if (celda.tipo == TipoCelda::Texto) {
                texto += std::uint64_t(celda.texto.size());
                if (texto > limites.texto)
                    FallarXls(archivo, MotivoTextoExcedido(limites.texto));
            } else if (celda.tipo == TipoCelda::Fecha) {
                const QString codigo = CodigoFechaSerial(celda.numero);
                celda.formato = codigo == dia.formatoNumero ? idDia
                    : codigo == hora.formatoNumero          ? idHora
                                                            : idFechaHora;
            }
            const std::size_t antes = h.celdasGuardadas(), bytesAntes = h.bytesGuardados();
            h.poner(fila, static_cast<int>(c), std::move(celda));
            elementos += h.celdasGuardadas() - antes;
            memoria += h.bytesGuardados() - bytesAntes;
            if (memoria > limites.memoria)
                FallarXls(archivo, MotivoMemoriaExcedida(limites.memoria));
            if (elementos > limites.elementos)
                FallarXls(archivo,
                    QStringLiteral("tiene más de %L1 celdas; es demasiado grande para abrirlo")
                        .arg(qulonglong(limites.elementos)));
        }
    }
    filas.terminar();
    agregarHojas(filas.nombresLeidos().size());
    if (libro.hojas.empty())
        FallarXls(archivo, QStringLiteral("no contiene hojas"));
    return libro;
}

Libro LeerXls(const QString& archivo)
{
    return LeerXlsCon(archivo, ProgramaLector(), SegundosLectura, LimitesLectura());
}

// ---- Rows, of one sheet or of every sheet

namespace {

QStringList ArgumentosXls(int hoja)
{
    if (hoja == FilasXls::TodasLasHojas)
        return {};
    if (hoja < 0)
        return {QStringLiteral("--nombres")};
    return {QStringLiteral("--hoja"), QString::number(hoja)};
}

} // namespace

FilasXls::FilasXls(const QString& archivo, int hoja)
    : FilasXls(archivo, hoja, ProgramaLector(), SegundosLectura)
{
}

FilasXls::FilasXls(const QString& archivo, int hoja, const QString& programa, int segundos)
    : FilasXls(archivo, hoja, std::make_unique<ProcesoXls>(archivo, programa, ArgumentosXls(hoja)), segundos,
        hoja == TodasLasHojas ? segundos : 0)
{
}

FilasXls::FilasXls(const QString& archivo, int hoja, std::unique_ptr<OrigenXls> origen, int segundos, int plazo)
    : m_archivo(archivo)
    , m_hoja(hoja)
    , m_segundos(segundos)
    , m_proceso(std::move(origen))
    , m_plazo(qint64(plazo) * 1000)
{
    m_reloj.start();
    if (hoja < 0)
        return;
    // The sheet's name and dimension come first.
    while (m_nombre.isNull() || !m_hayCelda) {
        if (registro()) {
            if (m_completo)
                break;
            continue;
        }
        if (!leerMas())
            fallar(QStringLiteral("el lector de libros .xls terminó antes de leerlo entero"));
    }
}

FilasXls::~FilasXls() = default;

void FilasXls::fallar(const QString& motivo) const
{
    FallarXls(m_archivo, motivo);
}

bool FilasXls::leerMas()
{
    if (m_finFlujo)
        return false;
    // Keep only what is not read yet.
    m_buf.remove(0, m_pos);
    m_pos = 0;
    int espera = m_segundos * 1000;
    const auto pasado = [&] { return m_plazo > 0 && m_reloj.elapsed() >= m_plazo; };
    const auto tarde = [&] {
        fallar(QStringLiteral("su lectura tardó más de %1 segundos; el archivo está dañado o es demasiado grande")
                   .arg(m_plazo / 1000));
    };
    if (pasado())
        tarde();
    if (m_plazo > 0)
        espera = int(std::min<qint64>(espera, m_plazo - m_reloj.elapsed()));
    switch (m_proceso->leer(m_buf, espera)) {
    case OrigenXls::Datos:
        return true;
    case OrigenXls::Callado:
        if (pasado())
            tarde();
        fallar(QStringLiteral("el lector de libros .xls no respondió en %1 segundos; el archivo está dañado o es "
                              "demasiado grande")
                   .arg(m_segundos));
    case OrigenXls::Fin:
        break;
    }
    m_finFlujo = true;
    if (m_proceso->caido() || (!m_completo && m_proceso->conCodigo()))
        fallar(
            QStringLiteral("el lector de libros .xls se detuvo; el archivo está dañado o pasa los límites de memoria "
                           "o de tiempo"));
    if (!m_completo)
        fallar(QStringLiteral("el lector de libros .xls terminó antes de leerlo entero"));
    return false;
}

bool FilasXls::registro()
{
    RegistroXls r;
    auto enOrden = [&](std::uint32_t fila, std::uint32_t col) {
        if (m_celdas > 0 && (fila < m_celdaFila || (fila == m_celdaFila && col <= m_celdaCol)))
            fallar(QStringLiteral("el lector de libros .xls envió las celdas fuera de orden"));
    };
    if (!LeerRegistroXls(m_buf, m_pos, m_archivo, m_hoja != TodasLasHojas, !m_nombre.isNull(), enOrden, r))
        return false;
    switch (r.etiqueta) {
    case flujoxls::Fin:
        m_completo = true;
        if (m_pos < m_buf.size())
            fallar(QStringLiteral("el lector de libros .xls envió datos de más"));
        break;
    case flujoxls::Hoja:
        if (m_hoja >= 0 && !m_nombre.isNull() && m_filas != 0)
            fallar(QStringLiteral("el lector de libros .xls envió más de una hoja"));
        m_nombre = r.texto.isEmpty() ? QStringLiteral("Hoja%1").arg(m_nombres.size() + 1) : r.texto;
        if (m_nombres.size() >= qsizetype(MaxHojas))
            fallar(QStringLiteral("tiene demasiadas hojas"));
        m_nombres << m_nombre;
        // Each sheet's cells come in order of their own.
        if (m_hoja == TodasLasHojas)
            m_celdas = 0;
        break;
    case flujoxls::Dimension:
        m_filas = r.fila;
        break;
    default:
        if (r.etiqueta != flujoxls::Numero) {
            m_texto += r.texto.size();
            if (m_texto > MaxTextoHojaXls)
                fallar(QStringLiteral("la hoja tiene más de %L1 caracteres de texto; es demasiado grande para "
                                      "importarla")
                           .arg(MaxTextoHojaXls));
        }
        m_hayCelda = true;
        ++m_celdas;
        m_celdaFila = r.fila;
        m_celdaCol = r.col;
        m_celdaHoja = int(m_nombres.size()) - 1;
        m_celda = std::move(r.celda);
        break;
    }
    return true;
}

bool FilasXls::siguiente(int& fila, std::vector<Celda>& celdas, int maxColumnas)
{
    celdas.clear();
    // The first cell of the row is the one read last (or the next one).
    while (!m_hayCelda && !m_completo) {
        if (!registro() && !leerMas())
            return false;
    }
    if (!m_hayCelda)
        return false;
    fila = static_cast<int>(m_celdaFila);
    m_hojaFila = m_celdaHoja;
    for (;;) {
        if (static_cast<int>(m_celdaCol) < maxColumnas) {
            celdas.resize(std::max<std::size_t>(celdas.size(), m_celdaCol + 1));
            celdas[m_celdaCol] = std::move(m_celda);
        }
        m_hayCelda = false;
        // The next record: a cell of this row, of a later one or sheet, or the end.
        for (;;) {
            if (m_completo)
                return true;
            if (registro()) {
                if (m_hayCelda)
                    break;
                continue;
            }
            if (!leerMas())
                return true;
        }
        if (static_cast<int>(m_celdaFila) != fila || m_celdaHoja != m_hojaFila)
            return true;
    }
}

void FilasXls::terminar()
{
    while (!m_completo)
        if (!registro())
            leerMas();
    // Whatever arrives after the end record.
    while (leerMas())
        if (m_buf.size() > m_pos)
            fallar(QStringLiteral("el lector de libros .xls envió datos de más"));
}

QStringList FilasXls::nombres()
{
    while (!m_completo)
        if (!registro())
            leerMas();
    return m_nombres;
}

QStringList NombresHojasXls(const QString& archivo)
{
    return FilasXls(archivo, -1).nombres();
}

} // namespace peln
