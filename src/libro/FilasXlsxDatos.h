#pragma once
// The parts of the .xlsx row reader that its two files share: the package and its parts
// (PaqueteXlsx.cpp), the rows of a sheet (FilasXlsx.cpp). Not for use elsewhere.

#include "FilasXlsx.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <zip.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace peln {

class EscanerXml;

namespace xlsx {

constexpr zip_uint64_t MaxProporcion = 200; // inflated / compressed; real sheets stay well below 50
constexpr zip_uint64_t MinRevisarProporcion = zip_uint64_t(1) << 24;
// Shared strings beyond this size are kept only when a cell of the sheets read uses
// them: a workbook whose strings inflate to gigabytes, used or not, would otherwise be held whole.
constexpr zip_uint64_t MinMarcarCompartidos = zip_uint64_t(1) << 23;
// Characters of the rows scanned and not yet given.
constexpr qint64 MaxCaracteresEnEspera = qint64(1) << 21;
constexpr qint64 MaxFilaHoja = 1048576;
constexpr int MaxColumnaHoja = 16384;
constexpr qint64 BloqueZip = 1 << 16;
constexpr zip_uint64_t MaxParteEntera = zip_uint64_t(1) << 26; // workbook, relationships, styles
// Cell formats, fonts and number formats of the styles part, relationships of a part: a
// spreadsheet program keeps fewer than 65,000 of each. Each one held costs some hundred bytes,
// whatever little it takes in the file.
constexpr std::size_t MaxEntradas = 65536;
// What the places of the shared strings kept can tell apart (32 bits each).
constexpr qint64 MaxBytesCompartidos = qint64(1) << 31;
// Characters of a number format's code (a spreadsheet program takes 255); a date's is looked at per cell shown.
constexpr qsizetype MaxLargoCodigo = 1024;

[[noreturn]] inline void Fallar(const QString& motivo, qint64 fila = 0)
{
    throw FalloXlsx(motivo, fila);
}

// The reason a part with a document type declaration is refused.
QString MotivoTipoDocumento(const QString& parte);

// Inflates an open part on a thread of its own, a few blocks ahead of the scan
// (inflating takes about as long as scanning). Stopped and joined when destroyed.
class Inflador {
public:
    enum Estado { Datos, Fin, Danada };

    explicit Inflador(zip_file_t* parte)
        : m_hilo([this, parte] { inflar(parte); })
    {
    }
    ~Inflador()
    {
        {
            std::lock_guard<std::mutex> g(m_m);
            m_parar = true;
        }
        m_cv.notify_all();
        m_hilo.join();
    }
    Inflador(const Inflador&) = delete;
    Inflador& operator=(const Inflador&) = delete;

    Estado Tomar(QByteArray& b)
    {
        std::unique_lock<std::mutex> g(m_m);
        m_cv.wait(g, [&] { return !m_bloques.empty() || m_estado != Datos; });
        if (m_bloques.empty())
            return m_estado;
        b = std::move(m_bloques.front());
        m_bloques.pop_front();
        m_cv.notify_all();
        return Datos;
    }

private:
    void inflar(zip_file_t* parte)
    {
        for (;;) {
            QByteArray b(BloqueZip, Qt::Uninitialized);
            const zip_int64_t n = zip_fread(parte, b.data(), BloqueZip);
            std::unique_lock<std::mutex> g(m_m);
            if (n <= 0) {
                m_estado = n < 0 ? Danada : Fin;
                m_cv.notify_all();
                return;
            }
            b.resize(n);
            m_cv.wait(g, [&] { return m_bloques.size() < 8 || m_parar; });
            if (m_parar)
                return;
            m_bloques.push_back(std::move(b));
            m_cv.notify_all();
        }
    }

    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<QByteArray> m_bloques;
    Estado m_estado = Datos;
    bool m_parar = false;
    std::thread m_hilo; // last: it starts once the rest is built
};

struct Relacion {
    QString tipo, destino;
    QString original; // the target as written, for messages
    bool fuera = false; // the target leaves the package
};

enum class TipoXml { Numero, Compartido, Logico, Texto };

struct CerrarZip {
    void operator()(zip_t* z) const { zip_discard(z); }
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace xlsx

using namespace xlsx;

struct LectorFilasXlsx::Datos {
    TopesXlsx topes;
    std::unique_ptr<zip_t, CerrarZip> zip;
    std::unique_ptr<zip_file_t, CerrarZip> parte;
    std::unique_ptr<Inflador> inflador; // after `parte`: it stops before the part closes
    QString parteActual;
    zip_uint64_t tamano = 0, leidos = 0, total = 0;
    QSet<QString> contadas; // parts whose size counts against the total
    QSet<QString> hojasLeidas;

    QString base; // folder of the workbook part, "xl/"
    QHash<QString, Relacion> relaciones; // of the workbook
    struct Entrada {
        QString nombre, rid;
    };
    std::vector<Entrada> hojas;
    int activa = 0;
    double desfase = 0; // 1462 days in the 1904 date system

    std::vector<Formato> formatos;
    std::vector<bool> fecha; // by xf: a date format, built-in or by its code

    QByteArray textos; // the shared strings kept, as UTF-8, one after another
    std::vector<quint32> inicios{0}; // where each starts in `textos`, and where the last ends
    std::vector<bool> usados; // by the cells of the sheets read, when they were looked for
    // Shared strings decoded lately, by their index modulo the slots: cells that keep naming a
    // few long strings share their text instead of each holding a copy.
    static constexpr std::size_t RanurasCompartidos = 16;
    std::array<std::pair<qsizetype, QString>, RanurasCompartidos> decodificados{};
    // Characters of text the cells have given: in the row being scanned, and in all.
    qint64 textoFila = 0, textoDado = 0;
    bool marcando = false, filtrar = false;

    // The sheet's scan: bytes after the last complete row, rows read and not yet given.
    QByteArray pendiente;
    qsizetype desde = 0, corte = 0;
    std::deque<FilaXlsx> listas;
    qint64 caracteresListas = 0;
    bool finHoja = false;
    qint64 filasHoja = 0, numeroEscaneado = 0;
    int abiertos = 0;
    FilaXlsx enCurso;
    // The cell being scanned.
    int columnaCelda = 0, siguienteColumna = 0, fonetica = 0;
    bool filaDesordenada = false; // a cell of the row came before one of a lower column
    TipoXml tipoCelda = TipoXml::Numero;
    bool resultadoTexto = false, fechaCelda = false, formulaCelda = false, conValor = false;
    std::uint32_t xfCelda = 0;
    QString valorCelda;
    // What the sheet says besides its rows.
    std::vector<Rango> combinaciones;
    std::map<int, double> anchos;
    int columnasConAncho = 0; // columns the sheet's <col> ranges have set
    int escala = 100;

    bool existe(const QString& nombre) const { return zip_name_locate(zip.get(), nombre.toUtf8().constData(), 0) >= 0; }

    qint64 filaEnLectura() const { return numeroEscaneado > 0 ? numeroEscaneado : 1; }

    // The package and its parts (PaqueteXlsx.cpp).
    // The part's entry in the package, with its size as declared (the read checks that the
    // part is no longer); false when there is none.
    bool entrada(const QString& nombre, bool requerida, zip_stat_t& st);
    zip_uint64_t revisar(const QString& nombre, bool requerida);
    // Reads one of the package's own parts (relationships, workbook, styles) through the XML
    // stream reader a block at a time as it inflates, never whole: `cada` gets every token.
    template <class Cada> void recorrerXml(const QString& nombre, Cada&& cada);
    void abrirParte(const QString& nombre);
    // The next inflated block of the open part; empty at its end.
    QByteArray bloque();
    QHash<QString, Relacion> leerRelaciones(const QString& nombre, const QString& desde);
    static void comprobar(const QXmlStreamReader& x, const QString& parte);
    // The part a relationship of the workbook of that kind names; else the usual one, if there.
    QString parteDeTipo(const QString& tipo, const QString& usual);
    QString parteHoja(int i);
    [[noreturn]] void demasiados(const QString& parte, const char* que) const;
    void leerEstilos(const QString& nombre);
    void leerCompartidos(const QString& nombre);
    void marcar(qsizetype i);

    // The rows of the open sheet (FilasXlsx.cpp).
    void empezarHoja();
    // The next row of the sheet. The sheet is inflated in blocks; the complete rows of
    // what has arrived are scanned at once over the raw bytes, and what follows the
    // last complete row waits for the next block.
    bool fila(FilaXlsx& f);
    // Scans complete rows into `listas`; returns the bytes used. It stops after a row
    // once the rows waiting hold more than a bound of text (a block of a few hundred
    // small cells can name one long shared string each), the rest waiting for the next call.
    qsizetype escanear(const QByteArray& datos);
    void inicioFila(EscanerXml& x);
    void inicioCelda(EscanerXml& x);
    void finCelda();
    // The characters of a text cell, against the caps of a row and of the whole read, as the
    // cell arrives: a row of cells naming long strings stops here, not once it is built.
    void contarTexto(qsizetype n);
    // The row's cells in column order, the last of a column kept.
    void ordenarFila();
    void extra(EscanerXml& x, std::string_view n);
};

} // namespace peln
