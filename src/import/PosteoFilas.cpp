#include "PosteoFilas.h"

#include "FuenteFilas.h"
#include "IndicesCargue.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EscrituraMasiva.h"
#include "data/FalloMotor.h"
#include "data/Numeros.h"
#include "data/TextoNumero.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace peln::importar {

namespace {

constexpr qint64 FilasPorAviso = 512;
// Characters a batch of rows may hold before it is passed on, however few its rows:
// memory is bounded by the text read, not by a count of rows that may each be large.
constexpr qint64 MaxCaracteresLote = qint64(1) << 22;

bool EsNumerica(Tipo t)
{
    return t == Tipo::Entero || t == Tipo::EnteroCorto || t == Tipo::Real || t == Tipo::Moneda;
}

// Whether the text holds a null character; `ascii` tells whether all of it is ASCII.
bool TieneNulo(const QString& texto, bool& ascii)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(texto.constData());
    const qsizetype n = texto.size();
    unsigned o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == 0) {
            ascii = false;
            return true;
        }
        o |= s[i];
    }
    ascii = o < 0x80;
    return false;
}

// The text of a file value as the column stores it; empty text is null. An empty
// QString in `error` means the value converts. A number is read with the file's
// decimal separator only: "1234.56" in a file of decimal commas, "1.234,56" or "mil"
// is no number, and the row is refused rather than stored as 0.
void ConvertirValor(const QString& texto, const Columna& c, QChar separador, QString& error, ValorFila& v)
{
    if (!error.isEmpty())
        error.clear();
    v.clase = ValorFila::Nulo;
    if (texto.isEmpty())
        return;
    if (!EsNumerica(c.tipo)) {
        bool ascii = false;
        if (TieneNulo(texto, ascii)) {
            error = QStringLiteral("La columna %1 contiene un carácter nulo.").arg(c.nombre);
            return;
        }
        if (c.tipo == Tipo::Texto && c.tam > 0 && texto.size() > c.tam)
            error = QStringLiteral("El valor \"%1\" pasa de %2 caracteres en la columna %3.")
                        .arg(texto.left(40))
                        .arg(c.tam)
                        .arg(c.nombre);
        v.PonerTexto(texto, ascii);
        return;
    }
    bool ok = false, ambiguo = false;
    const double x = TextoANumeroAgrupado(texto, separador, &ok, &ambiguo);
    // What reads as a number holds no null character (unless that were the separator).
    if ((!ok || separador.isNull()) && texto.contains(QChar(0))) {
        error = QStringLiteral("La columna %1 contiene un carácter nulo.").arg(c.nombre);
        return;
    }
    if (ambiguo) {
        const QChar miles = separador == u',' ? u'.' : u',';
        error = QStringLiteral("Valor ambiguo \"%1\" en la columna %2: con el separador decimal \"%3\", el \"%4\" "
                               "agrupa miles solo junto a una parte decimal o en más de un grupo; escriba el número "
                               "sin separador de miles.")
                    .arg(texto.left(40), c.nombre, QString(separador), QString(miles));
        return;
    }
    if (!ok || !std::isfinite(x)) {
        error = QStringLiteral("Valor no numérico \"%1\" en la columna %2 (separador decimal \"%3\").")
                    .arg(texto.left(40), c.nombre, QString(separador));
        return;
    }
    switch (c.tipo) {
    case Tipo::Entero:
    case Tipo::EnteroCorto: {
        // A fraction in a whole-number column is no value of it: never rounded.
        if (x != std::trunc(x)) {
            error = QStringLiteral("Valor con decimales \"%1\" en la columna %2, que solo admite números enteros.")
                        .arg(texto.left(40), c.nombre);
            return;
        }
        const double limite = c.tipo == Tipo::Entero ? double(std::numeric_limits<qint32>::max()) : 32767.0;
        if (x > limite || x < -limite - 1) {
            error = QStringLiteral("Valor fuera de rango \"%1\" en la columna %2.").arg(texto.left(40), c.nombre);
            return;
        }
        v.clase = ValorFila::Entero;
        v.entero = static_cast<int>(x);
        return;
    }
    case Tipo::Moneda:
        if (std::fabs(x) > 9.0e14) {
            error = QStringLiteral("Valor fuera de rango \"%1\" en la columna %2.").arg(texto.left(40), c.nombre);
            return;
        }
        v.clase = ValorFila::Real;
        v.real = Currency::FromDouble(x).toDouble();
        return;
    default:
        v.clase = ValorFila::Real;
        v.real = x;
        return;
    }
}

QVariant Convertir(const QString& texto, const Columna& c, QChar separador, QString& error)
{
    ValorFila v;
    ConvertirValor(texto, c, separador, error, v);
    return v.variante();
}

// A value as the log keeps it: what converts, as the table would, whatever its
// length (the engines hold any length; the posting alone keeps the sizes), and
// without null characters, which neither engine stores as text.
QVariant ParaLog(const QString& texto, const Columna& c, QChar separador)
{
    QString limpio = texto;
    if (limpio.contains(QChar(0)))
        limpio.replace(QChar(0), QChar(0x2400));
    Columna sinTope = c;
    sinTope.tam = 0;
    QString error;
    return Convertir(limpio, sinTope, separador, error);
}

// Codes the normaliser writes into CodCentral for a coordinate too long (X, Y).
constexpr int kCoordXLarga = -10199;
constexpr int kCoordYLarga = -10198;

class Posteo {
public:
    // `disposicion`: the columns of the load's rows, as the normaliser fixed them.
    Posteo(Conexion& con, const ContextoCargue& ctx, const Mapeo& mapeo, const DisposicionFila& disposicion,
        const ControlPosteo& control)
        : m_con(con)
        , m_ctx(ctx)
        , m_disposicion(disposicion)
        , m_sep(control.separadorDecimal)
        , m_avisar(control.error)
    {
        const Tabla* t = Esquema::Buscar(ctx.tabla);
        const Tabla* log = Esquema::Buscar(TablaLog(ctx.tabla));
        if (!t || t->clase != Clase::Importada || !log)
            throw ErrorUsuario(QStringLiteral("La tabla %1 no es una tabla de importación.").arg(ctx.tabla));
        m_tabla = t->nombre;
        m_log = log->nombre;
        m_columnas = {QStringLiteral("IdVersion"), QStringLiteral("Loaded")};
        for (const ParMapeo& p : mapeo.pares) {
            const Columna* c = t->columna(p.columna);
            if (!c || c->nombre.compare(QLatin1String("IdVersion"), Qt::CaseInsensitive) == 0
                || c->nombre.compare(QLatin1String("Loaded"), Qt::CaseInsensitive) == 0)
                continue;
            m_destinos.push_back(*c);
            m_columnas << c->nombre;
        }
        // What the normaliser fills goes in too, mapped or not: the temporary and error
        // codes the rules and the accept select rows by.
        for (const QString& n : Normalizador::ColumnasQueLlena(m_tabla))
            if (!m_columnas.contains(n, Qt::CaseInsensitive)) {
                m_destinos.push_back(*t->columna(n));
                m_columnas << n;
            }
        for (std::size_t i = 0; i < m_destinos.size(); ++i) {
            const QString& n = m_destinos[i].nombre;
            m_lugares.push_back(disposicion.Indice(n));
            if (n.compare(QLatin1String("CoordX"), Qt::CaseInsensitive) == 0)
                m_coordX = int(i);
            else if (n.compare(QLatin1String("CoordY"), Qt::CaseInsensitive) == 0)
                m_coordY = int(i);
            else if (n.compare(QLatin1String("CodCentral"), Qt::CaseInsensitive) == 0)
                m_codCentral = int(i);
        }
        m_columnasLog = QStringList{QStringLiteral("Error")} + m_columnas;
        // A row the engine refuses goes to the log alone, with the engine's words.
        m_escritura
            = std::make_unique<EscrituraMasiva>(con, m_tabla, m_columnas, [this](std::size_t f, const QString& motivo) {
                  registrarError(*m_pendientes[f].first, m_pendientes[f].second, motivo);
              });
    }

    // The row after the normaliser: values by the mapping's columns, converted, and
    // the first value's reason when one does not convert. Reads nothing that changes
    // while the rows are posted, so the reading thread converts its rows itself.
    void Convertir(
        const FilaImportada& fila, std::vector<ValorFila>& valores, QString& error, QString& errorColumna) const
    {
        valores.resize(m_destinos.size() + 2);
        valores[0].clase = ValorFila::Entero;
        valores[0].entero = m_ctx.idVersion;
        valores[1].clase = ValorFila::Entero;
        valores[1].entero = 1;
        error.clear();
        // A coordinate too long goes in as it is, once: the row carries the normaliser's
        // length code, so the format's rule refuses it with its own message.
        const auto largo = [&] { return m_codCentral >= 0 ? valorDe(fila, std::size_t(m_codCentral)).toInt() : 0; };
        for (std::size_t i = 0; i < m_destinos.size(); ++i) {
            const QString& texto = valorDe(fila, i);
            const Columna& c = m_destinos[i];
            ValorFila& v = valores[i + 2];
            const int codigoLargo = int(i) == m_coordX ? kCoordXLarga : int(i) == m_coordY ? kCoordYLarga : 0;
            bool ascii = false;
            if (codigoLargo != 0 && c.tam > 0 && texto.size() > c.tam && largo() == codigoLargo
                && !TieneNulo(texto, ascii))
                v.PonerTexto(texto, ascii);
            else
                ConvertirValor(texto, c, m_sep, errorColumna, v);
            if (error.isEmpty() && !errorColumna.isEmpty())
                error = errorColumna;
        }
    }

    // The row with its values as Convertir() left them (they point into the row).
    void Agregar(
        const FilaImportada& fila, qint64 filaArchivo, const std::vector<ValorFila>& valores, const QString& error)
    {
        if (!error.isEmpty()) {
            // The log keeps the order of the file: the rows kept before this one go first.
            Vaciar();
            registrarError(fila, filaArchivo, error);
            return;
        }
        m_pendientes.push_back({&fila, filaArchivo});
        m_escritura->Agregar(valores);
    }

    // Stores the rows kept (they point into rows of the batch being posted, so this
    // runs before the batch goes back to the reader); a refused row goes to the log
    // with the engine's words.
    void Vaciar()
    {
        m_escritura->Terminar();
        m_pendientes.clear();
    }

    // A row the reader or the normaliser refused, with its reason: to the log.
    void Rechazar(const FilaImportada& fila, qint64 filaArchivo, const QString& motivo)
    {
        Vaciar();
        registrarError(fila, filaArchivo, motivo);
    }

    qint64 posteadas() const { return m_escritura->guardadas(); }
    const QString& tabla() const { return m_tabla; }
    qint64 errores() const { return m_errores; }

private:
    // The value of destination column i in the row; empty when the load has no such column.
    const QString& valorDe(const FilaImportada& fila, std::size_t i) const
    {
        const qsizetype k = m_lugares[i];
        if (k >= 0 && std::size_t(k) < fila.size())
            return fila[std::size_t(k)];
        static const QString vacio;
        return vacio;
    }

    // The row's texts into the log, as far as each converts; the reason in Error,
    // after the row of the file. The insert has a savepoint of its own, so that a
    // value the server refuses even here cannot end the whole import.
    void registrarError(const FilaImportada& fila, qint64 filaArchivo, const QString& motivo)
    {
        const QString error = QStringLiteral("Fila %1: %2").arg(filaArchivo).arg(motivo);
        std::vector<QVariant> valores{error, m_ctx.idVersion, 1};
        for (std::size_t i = 0; i < m_destinos.size(); ++i)
            valores.push_back(ParaLog(valorDe(fila, i), m_destinos[i], m_sep));
        try {
            Transaccion sp(m_con);
            Consulta::InsertarFilas(m_con, m_log, m_columnasLog, {valores});
            sp.Commit();
        } catch (const ErrorUsuario& e) {
            if (!FalloDeLaFila(e.causa()))
                throw;
            // The reason and the load's columns at least.
            Transaccion sp(m_con);
            Consulta::InsertarFilas(m_con, m_log,
                {QStringLiteral("Error"), QStringLiteral("IdVersion"), QStringLiteral("Loaded")},
                {{error, m_ctx.idVersion, 1}});
            sp.Commit();
        }
        ++m_errores;
        if (m_avisar)
            m_avisar(filaArchivo, motivo, m_disposicion, fila);
    }

    Conexion& m_con;
    const ContextoCargue& m_ctx;
    const DisposicionFila& m_disposicion;
    QChar m_sep;
    QString m_tabla, m_log;
    std::vector<Columna> m_destinos;
    std::vector<qsizetype> m_lugares; // each destination's place in the rows (-1: none)
    QStringList m_columnas, m_columnasLog;
    std::function<void(qint64, const QString&, const DisposicionFila&, const FilaImportada&)> m_avisar;
    std::unique_ptr<EscrituraMasiva> m_escritura;
    std::vector<std::pair<const FilaImportada*, qint64>>
        m_pendientes; // rows given to m_escritura since it last wrote, with their rows in the file
    int m_coordX = -1, m_coordY = -1, m_codCentral = -1; // places among m_destinos
    qint64 m_errores = 0;
};

// A batch of rows read and normalised, with their rows in the file.
struct Lote {
    std::vector<FilaImportada> filas; // the first n are in use; the rest wait for reuse
    std::vector<qint64> numeros;
    std::vector<bool> aceptadas; // false: refused by the normaliser (an empty row)
    std::vector<QString> motivos; // why the reader refused the row; empty when it did not
    std::vector<QString> avisos; // the normaliser's warning on the row; empty without one
    std::vector<std::vector<ValorFila>> valores; // an accepted row's values, converted (they point into the row)
    std::vector<QString> errores; // why one of them does not convert; empty when all do
    std::size_t n = 0;
    qint64 caracteres = 0; // of the rows in use
    qint64 leidas = 0; // rows of the file read up to the end of this batch
    double avance = 0.0;
    bool ultimo = false;
};

// The queue between the reading thread and the posting one, with the used batches
// coming back to be filled again. At most a few batches wait at any time.
class ColaLotes {
public:
    void Poner(Lote&& l)
    {
        std::unique_lock<std::mutex> g(m_m);
        m_cv.wait(g, [&] { return m_listos.size() < MaxEnCola || m_parado; });
        if (m_parado)
            return;
        m_listos.push_back(std::move(l));
        m_cv.notify_all();
    }
    Lote Tomar()
    {
        std::unique_lock<std::mutex> g(m_m);
        m_cv.wait(g, [&] { return !m_listos.empty() || m_error; });
        if (m_listos.empty())
            std::rethrow_exception(m_error);
        Lote l = std::move(m_listos.front());
        m_listos.pop_front();
        m_cv.notify_all();
        return l;
    }
    Lote Libre()
    {
        std::lock_guard<std::mutex> g(m_m);
        if (m_libres.empty())
            return Lote();
        Lote l = std::move(m_libres.back());
        m_libres.pop_back();
        l.n = 0;
        l.caracteres = 0;
        l.ultimo = false;
        return l;
    }
    void Devolver(Lote&& l)
    {
        std::lock_guard<std::mutex> g(m_m);
        if (m_libres.size() < MaxEnCola + 2)
            m_libres.push_back(std::move(l));
    }
    void Fallar(std::exception_ptr e)
    {
        std::lock_guard<std::mutex> g(m_m);
        m_error = std::move(e);
        m_cv.notify_all();
    }
    void Parar()
    {
        std::lock_guard<std::mutex> g(m_m);
        m_parado = true;
        m_cv.notify_all();
    }
    bool Parado()
    {
        std::lock_guard<std::mutex> g(m_m);
        return m_parado;
    }

private:
    static constexpr std::size_t MaxEnCola = 8;
    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<Lote> m_listos, m_libres;
    std::exception_ptr m_error;
    bool m_parado = false;
};

// The reading thread; however the posting ends, it is stopped and joined.
class Lector {
public:
    Lector(ColaLotes& cola, std::function<void()> leer)
        : m_cola(cola)
        , m_hilo([&cola, leer = std::move(leer)] {
            try {
                leer();
            } catch (...) {
                cola.Fallar(std::current_exception());
            }
        })
    {
    }
    ~Lector()
    {
        m_cola.Parar();
        if (m_hilo.joinable())
            m_hilo.join();
    }
    void Esperar()
    {
        if (m_hilo.joinable())
            m_hilo.join();
    }
    Lector(const Lector&) = delete;
    Lector& operator=(const Lector&) = delete;

private:
    ColaLotes& m_cola;
    std::thread m_hilo;
};

// Rows read before the size of the file is judged.
constexpr qint64 FilasMuestra = 4096;

// A large file into a table that holds fewer rows than it brings: the indexes are
// built once at the end instead of row by row. The file's rows are estimated from
// the share of it read so far.
void DiferirIndices(MemoriaCargaMasiva& memoria, qint64 leidas, double avance, IndicesDiferidos& indices)
{
    if (avance <= 0.0 || avance >= 1.0)
        return;
    indices.DiferirSiConviene(static_cast<qint64>(double(leidas) / avance), leidas);
    if (indices.diferidos())
        memoria.SinIndices();
}

} // namespace

namespace {

ResultadoPosteo postear(Conexion& con, const ContextoCargue& contexto, FuenteFilas& fuente, const Mapeo& mapeo,
    Normalizador& normalizador, const ControlPosteo& control)
{
    ResultadoPosteo r;
    normalizador.FijarSeparadorDecimal(control.separadorDecimal);
    MemoriaCargaMasiva cache(con);
    Transaccion t(con);
    // The rows' columns, fixed once for the load: the mapped ones, then what the normaliser fills.
    const DisposicionFila& disposicion = normalizador.Disponer(ColumnasMapeadas(mapeo));
    Posteo posteo(con, contexto, mapeo, disposicion, control);
    IndicesDiferidos indices(con, posteo.tabla());

    // Where each mapped column is in the file.
    std::vector<qsizetype> origen;
    for (const ParMapeo& p : mapeo.pares) {
        const qsizetype i = fuente.columnas().indexOf(p.archivo);
        if (i < 0)
            throw ErrorUsuario(
                QStringLiteral("La columna \"%1\" no está en el archivo \"%2\".").arg(p.archivo, fuente.archivo()));
        // A column the file cannot give would load empty: the load is refused, saying why.
        if (!fuente.rechazoColumna(i).isEmpty())
            throw ErrorUsuario(MensajeColumnaRechazada(fuente, i));
        origen.push_back(i);
    }

    // The file is read and normalised on a thread of its own while this one posts:
    // the two take about as long, and the engine's work is the larger part of a load.
    // Rows travel in batches through a short queue, so memory stays flat.
    // A file column read by one mapped column alone hands its string over to the row
    // (the reader's own buffer coming back in exchange) instead of copying it.
    std::vector<bool> unico(origen.size(), true);
    for (std::size_t c = 0; c < origen.size(); ++c)
        for (std::size_t k = 0; k < origen.size(); ++k)
            if (k != c && origen[k] == origen[c])
                unico[c] = false;

    ColaLotes cola;
    const QString nulo = control.textoNulo.trimmed();
    Lector lector(cola, [&] {
        QStringList valores;
        QString errorColumna;
        Lote lote = cola.Libre();
        qint64 leidas = 0;
        while (!cola.Parado() && fuente.Siguiente(valores)) {
            ++leidas;
            if (lote.n == lote.filas.size()) {
                lote.filas.emplace_back();
                lote.numeros.push_back(0);
                lote.aceptadas.push_back(false);
                lote.motivos.emplace_back();
                lote.avisos.emplace_back();
                lote.valores.emplace_back();
                lote.errores.emplace_back();
            }
            // The batch's strings are reused: only the characters are copied.
            FilaImportada& fila = lote.filas[lote.n];
            fila.resize(disposicion.size());
            for (std::size_t c = 0; c < origen.size(); ++c) {
                QString* v = origen[c] < valores.size() ? &valores[origen[c]] : nullptr;
                if (v && !(v->size() == nulo.size() && !nulo.isEmpty() && v->compare(nulo, Qt::CaseInsensitive) == 0)) {
                    if (unico[c])
                        fila[c].swap(*v);
                    else
                        CopiarTexto(fila[c], v->constData(), v->size());
                } else {
                    fila[c].clear();
                }
                lote.caracteres += fila[c].size();
            }
            // The columns the normaliser fills start empty (and stay so in a row the reader refuses).
            for (std::size_t c = origen.size(); c < fila.size(); ++c)
                if (!fila[c].isEmpty())
                    fila[c].clear();
            // A row the reader refused goes to the log as it came.
            lote.motivos[lote.n] = fuente.rechazo();
            lote.aceptadas[lote.n] = !lote.motivos[lote.n].isEmpty() || normalizador.Normalizar(fila);
            if (lote.motivos[lote.n].isEmpty() && lote.aceptadas[lote.n]) {
                posteo.Convertir(fila, lote.valores[lote.n], lote.errores[lote.n], errorColumna);
                if (!lote.avisos[lote.n].isEmpty() || !normalizador.AvisoFila().isEmpty())
                    lote.avisos[lote.n] = normalizador.AvisoFila();
            } else if (!lote.avisos[lote.n].isEmpty()) {
                lote.avisos[lote.n].clear();
            }
            lote.numeros[lote.n] = fuente.filaVisible();
            ++lote.n;
            if (lote.n == std::size_t(FilasPorAviso) || lote.caracteres > MaxCaracteresLote) {
                lote.leidas = leidas;
                lote.avance = fuente.Avance();
                cola.Poner(std::move(lote));
                lote = cola.Libre();
            }
        }
        lote.leidas = leidas;
        lote.avance = 1.0;
        lote.ultimo = true;
        cola.Poner(std::move(lote));
    });

    bool muestra = false;
    for (bool fin = false; !fin;) {
        Lote lote = cola.Tomar(); // rethrows what the reading thread threw
        for (std::size_t i = 0; i < lote.n; ++i) {
            if (!lote.motivos[i].isEmpty()) {
                posteo.Rechazar(lote.filas[i], lote.numeros[i], lote.motivos[i]);
            } else if (lote.aceptadas[i]) {
                posteo.Agregar(lote.filas[i], lote.numeros[i], lote.valores[i], lote.errores[i]);
                // A row kept whose sign was dropped is counted and told.
                if (!lote.avisos[i].isEmpty() && lote.errores[i].isEmpty()) {
                    ++r.advertencias;
                    if (control.advertencia)
                        control.advertencia(lote.numeros[i], lote.avisos[i]);
                }
            } else {
                ++r.rechazadas;
            }
        }
        posteo.Vaciar(); // before the batch's rows go back to the reader
        r.leidas = lote.leidas;
        fin = lote.ultimo;
        if (!muestra && r.leidas >= FilasMuestra && !fin) {
            muestra = true;
            DiferirIndices(cache, r.leidas, lote.avance, indices);
        }
        const bool avisar = !fin && control.avance;
        const double avance = lote.avance;
        cola.Devolver(std::move(lote));
        if (avisar && !control.avance(r.leidas, avance)) {
            r.cancelado = true;
            return r; // the reader stops, and the guard rolls the whole run back
        }
    }
    lector.Esperar();
    posteo.Vaciar();
    if (control.avance && !control.avance(r.leidas, 1.0)) {
        r.cancelado = true;
        return r;
    }
    indices.Reconstruir();
    t.Commit();
    r.posteadas = posteo.posteadas();
    r.errores = posteo.errores();
    return r;
}

} // namespace

QString RechazoValor(const QString& tabla, const QString& columna, const QString& texto, QChar separadorDecimal)
{
    const Tabla* t = Esquema::Buscar(tabla);
    const Columna* c = t ? t->columna(columna) : nullptr;
    if (!c)
        return QString();
    QString error;
    Convertir(texto, *c, separadorDecimal, error);
    return error;
}

ResultadoPosteo PostearFilas(Conexion& con, const ContextoCargue& contexto, FuenteFilas& fuente, const Mapeo& mapeo,
    Normalizador& normalizador, const ControlPosteo& control)
{
    // The run rolls back as the failure leaves it; one the user cannot be told as it
    // is (memory exhausted while reading, say) names the file.
    try {
        return postear(con, contexto, fuente, mapeo, normalizador, control);
    } catch (const ErrorUsuario& e) {
        // A failure of the database and not of a row (the disk full, a right missing, the
        // connection lost) stops the load; the guard has taken back every row posted.
        if (e.causa() == CausaError::Otra || FalloDeLaFila(e.causa()))
            throw;
        throw ErrorUsuario(QStringLiteral("La importación de \"%1\" se detuvo y no se guardó ninguna de sus filas. %2")
                               .arg(QDir::toNativeSeparators(fuente.archivo()), e.mensaje()),
            e.detalle(), e.causa());
    } catch (...) {
        throw ErrorDeLectura(fuente.archivo());
    }
}

} // namespace peln::importar
