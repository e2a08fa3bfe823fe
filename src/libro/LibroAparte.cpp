/*
 * Splits the reading of a workbook between two processes. EnviarLibro runs in the reading process:
 * an Envio object remembers how many formats, which sheet and how many of its rows have gone, so
 * it can be called again and again while the workbook grows and send only what is new as
 * QDataStream frames. LeerLibroAparte runs in the program: it pulls the frames from a CanalLector
 * and rebuilds a Libro, checking every count and index. The frames must come in order: formats
 * before the cells that name them, a Hoja frame before that sheet's Filas and Extras, and the
 * Libro frame last before Fin.
 */
#include "LibroAparte.h"

#include "CanalLector.h"
#include "data/Error.h"

#include <QDataStream>

namespace peln {

namespace {

// These are the receiver's bounds: a row or column index must be below MaxFilas or MaxColumnas,
// the width and height maps hold at most that many keys, and a workbook gets at most MaxHojas
// sheets.
constexpr int MaxFilas = 1048576;
constexpr int MaxColumnas = 16384;
constexpr qint32 MaxHojas = 65536;
// Rows of one frame: a block of the sheet, not the sheet.
constexpr std::size_t FilasPorMarco = 2048;

// The field order must match Leer exactly, since the stream carries no field names; the alignment
// travels as one byte.
void Escribir(QDataStream& s, const Formato& f)
{
    s << f.negrita << f.cursiva << f.tamFuente << f.formatoNumero << quint8(f.alineacion) << f.ajustarTexto << f.relleno
      << f.colorFuente << f.bordes << f.centradoVertical << f.fuente;
}

void Leer(QDataStream& s, Formato& f)
{
    quint8 alineacion = 0;
    s >> f.negrita >> f.cursiva >> f.tamFuente >> f.formatoNumero >> alineacion >> f.ajustarTexto >> f.relleno
        >> f.colorFuente >> f.bordes >> f.centradoVertical >> f.fuente;
    // A byte above Derecha's value becomes General, so the enum never holds a value it does not
    // declare.
    f.alineacion = alineacion <= quint8(Alineacion::Derecha) ? Alineacion(alineacion) : Alineacion::General;
}

void EscribirMapa(QDataStream& s, const std::map<int, double>& m)
{
    // The count goes first so that LeerMapa can bound it before reading any entry.
    s << qint32(m.size());
    for (const auto& [k, v] : m)
        s << qint32(k) << v;
}

bool LeerMapa(QDataStream& s, std::map<int, double>& m, int maximo)
{
    qint32 n = 0;
    s >> n;
    // A negative or oversized count is refused before looping; with maximo = MaxColumnas, a count
    // of 20000 fails here.
    if (n < 0 || n > maximo)
        return false;
    // The loop stops on a stream error, and the status check at the end then returns false.
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        qint32 k = 0;
        double v = 0;
        s >> k >> v;
        // Keys are indices and must lie in [0, maximo); a repeated key overwrites the earlier
        // value.
        if (k < 0 || k >= maximo)
            return false;
        m[k] = v;
    }
    return s.status() == QDataStream::Ok;
}

} // namespace

namespace {

// What the process has sent of the workbook it reads: its formats, its sheets, the rows of
// the sheet being read.
class Envio {
public:
    // Sends what the workbook holds that was not sent yet; the rows of the last sheet only in
    // blocks, unless `todo`, which sends every sheet whole and closes it.
    void enviar(const Libro& libro, bool todo)
    {
        // Only the formats added since the last call are sent, with the index of the first one so
        // the receiver can check they follow on: with 3 sent and 5 now present, the frame carries
        // (3, 2) and two formats.
        if (libro.formatos().size() > m_formatos) {
            QByteArray datos;
            QDataStream s(&datos, QIODevice::WriteOnly);
            s << qint32(m_formatos) << qint32(libro.formatos().size() - m_formatos);
            for (std::size_t i = m_formatos; i < libro.formatos().size(); ++i)
                Escribir(s, libro.formatos()[i]);
            m_formatos = libro.formatos().size();
            EscribirMarco(marco::Formatos, datos);
        }
        // Every sheet before the last is finished, so each one is closed (rest of its rows, then
        // extras) before the next Hoja frame announces its successor.
        const int ultima = int(libro.hojas.size()) - 1;
        while (m_hoja < ultima) {
            // m_hoja starts at -1, so the first pass announces sheet 0 without closing anything.
            if (m_hoja >= 0)
                cerrar(libro.hojas[std::size_t(m_hoja)]);
            ++m_hoja;
            QByteArray datos;
            QDataStream s(&datos, QIODevice::WriteOnly);
            s << libro.hojas[std::size_t(m_hoja)].nombre;
            EscribirMarco(marco::Hoja, datos);
            m_filas = 0;
        }
        // The workbook has no sheet yet, so there are no rows to send.
        if (m_hoja < 0)
            return;
        const Hoja& h = libro.hojas[std::size_t(m_hoja)];
        if (todo)
            cerrar(h);
        else if (h.filas().size() - m_filas >= FilasPorMarco)
            filas(h);
    }

private:
    // Sends rows from m_filas to the end in frames of at most FilasPorMarco rows, the most the
    // receiver accepts in one frame.
    void filas(const Hoja& h)
    {
        const std::vector<FilaHoja>& filas = h.filas();
        for (; m_filas < filas.size();) {
            QByteArray datos;
            QDataStream s(&datos, QIODevice::WriteOnly);
            const std::size_t hasta = std::min(filas.size(), m_filas + FilasPorMarco);
            s << qint32(hasta - m_filas);
            for (std::size_t k = m_filas; k < hasta; ++k) {
                // For each row: its index and cell count, then for each cell its column, type,
                // format index (the process's own), number and text.
                s << qint32(filas[k].fila) << qint32(filas[k].celdas.size());
                for (const CeldaEnFila& c : filas[k].celdas)
                    s << qint32(c.col) << quint8(c.celda.tipo) << c.celda.formato << c.celda.numero << c.celda.texto;
            }
            EscribirMarco(marco::Filas, datos);
            m_filas = hasta;
        }
    }

    // The rest of the sheet's rows, then what it says besides them.
    void cerrar(const Hoja& h)
    {
        // The remaining rows go first, so the Extras frame follows every row of the sheet.
        filas(h);
        QByteArray datos;
        QDataStream s(&datos, QIODevice::WriteOnly);
        s << qint32(h.combinaciones.size());
        for (const Rango& r : h.combinaciones)
            s << qint32(r.fila1) << qint32(r.col1) << qint32(r.fila2) << qint32(r.col2);
        EscribirMapa(s, h.anchos);
        EscribirMapa(s, h.altos);
        s << qint32(h.escalaImpresion);
        EscribirMarco(marco::Extras, datos);
    }

    // m_formatos counts the formats sent; m_filas counts the rows of the current sheet that were
    // sent; m_hoja is the current sheet, -1 before any.
    std::size_t m_formatos = 0, m_filas = 0;
    int m_hoja = -1;
};

} // namespace

void EnviarLibro(const QString& archivo, ModoLibro modo, QChar separador)
{
    // The callback captures envio by reference; LeerXlsx calls it with the partial workbook while
    // it reads.
    Envio envio;
    // A workbook's rows go as they are read; a text file's once it is read.
    const Libro libro = modo == ModoLibro::Xlsx
        ? LeerXlsx(archivo, LimitesLectura(), [&](const Libro& l) { envio.enviar(l, false); })
        : LeerTexto(archivo, separador);
    // This final call sends any remaining formats and unannounced sheets, then closes the last
    // sheet; for a text file it is the only call.
    envio.enviar(libro, true);
    QByteArray datos;
    QDataStream s(&datos, QIODevice::WriteOnly);
    // The active sheet index is written, then a flag telling whether the text form (encoding,
    // mark, line end) follows.
    s << qint32(libro.hojaActiva) << libro.formaTexto.has_value();
    if (libro.formaTexto)
        s << qint32(libro.formaTexto->codificacion) << libro.formaTexto->marca << libro.formaTexto->finLinea;
    EscribirMarco(marco::Libro, datos);
    // An empty Fin frame ends the stream; the receiver stops at it.
    EscribirMarco(marco::Fin, {});
}

Libro LeerLibroAparte(const QString& archivo, ModoLibro modo, QChar separador, const LimitesLectura& limites)
{
    // The argument list tells the process what to read: the mode and the separator, written as "-"
    // followed by the character.
    CanalLector canal(archivo,
        {QStringLiteral("libro"), modo == ModoLibro::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("texto"),
            u'-' + QString(separador)},
        60);
    const auto noEntiende = [&] { canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende")); };
    Libro libro;
    QByteArray datos;
    // libro.formato(f) gives this workbook's id for f, so a cell's format index from the process
    // is looked up here before it is stored.
    std::vector<std::uint32_t> ids; // the process's formats, by their index, as this workbook's
    // These are totals over all sheets. Each one grows by the change in celdasGuardadas and
    // bytesGuardados around one poner, so overwriting a cell adds only what it actually adds.
    std::size_t celdas = 0, memoria = 0;
    bool cerrado = false; // the closing frame came
    for (;;) {
        const char e = canal.siguiente(datos);
        if (e == marco::Fin)
            break;
        QDataStream s(datos);
        // Filas and Extras frames apply to the last sheet; without one they fall to the final else
        // and are refused.
        Hoja* h = libro.hojas.empty() ? nullptr : &libro.hojas.back();
        // Once the Libro frame has arrived, any frame other than Fin is refused.
        if (cerrado) {
            noEntiende();
        } else if (e == marco::Formatos) {
            qint32 desde = 0, n = 0;
            s >> desde >> n;
            // desde must equal the number already received, so format frames have to follow on:
            // with 3 received, (3, 2) is accepted and (4, 2) is not.
            if (desde != qint32(ids.size()) || n < 1 || std::size_t(desde) + std::size_t(n) > limites.elementos + 1)
                noEntiende();
            for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
                Formato f;
                Leer(s, f);
                ids.push_back(libro.formato(f));
            }
        } else if (e == marco::Hoja) {
            if (libro.hojas.size() >= std::size_t(MaxHojas))
                noEntiende();
            QString nombre;
            s >> nombre;
            libro.agregarHoja(nombre);
        } else if (e == marco::Filas && h) {
            qint32 n = 0;
            s >> n;
            // At most FilasPorMarco rows per frame, matching what the sender writes.
            if (n < 0 || std::size_t(n) > FilasPorMarco)
                noEntiende();
            for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
                qint32 fila = 0, cuantas = 0;
                s >> fila >> cuantas;
                // The row index and the cell count are checked before any cell of the row is read.
                if (fila < 0 || fila >= MaxFilas || cuantas < 0 || cuantas > MaxColumnas)
                    noEntiende();
                for (qint32 k = 0; k < cuantas && s.status() == QDataStream::Ok; ++k) {
                    qint32 col = 0;
                    quint8 tipo = 0;
                    Celda c;
                    s >> col >> tipo >> c.formato >> c.numero >> c.texto;
                    // The format index must be below ids.size(), so a cell may only name formats
                    // that came in earlier frames; the type may be at most Fecha.
                    if (col < 0 || col >= MaxColumnas || tipo > quint8(TipoCelda::Fecha) || c.formato >= ids.size())
                        noEntiende();
                    c.tipo = TipoCelda(tipo);
                    // The process's format index is swapped for this workbook's id.
                    c.formato = ids[c.formato];
                    const std::size_t antes = h->celdasGuardadas(), bytesAntes = h->bytesGuardados();
                    h->poner(fila, col, std::move(c));
                    celdas += h->celdasGuardadas() - antes;
                    memoria += h->bytesGuardados() - bytesAntes;
                    // Both caps are checked after every cell, so an oversized stream stops as soon
                    // as it crosses one.
                    if (celdas > limites.elementos)
                        canal.fallar(QStringLiteral("tiene más de %L1 celdas; es demasiado grande para abrirlo")
                                         .arg(qulonglong(limites.elementos)));
                    if (memoria > limites.memoria)
                        canal.fallar(MotivoMemoriaExcedida(limites.memoria));
                }
            }
        } else if (e == marco::Extras && h) {
            qint32 n = 0;
            s >> n;
            // The merge count is bounded by limites.elementos; the ranges themselves are stored as
            // they come.
            if (n < 0 || std::size_t(n) > limites.elementos)
                noEntiende();
            for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
                Rango r;
                s >> r.fila1 >> r.col1 >> r.fila2 >> r.col2;
                h->combinaciones.push_back(r);
            }
            qint32 escala = 100;
            // The height map is read only if the width map was read without fault, since `||`
            // stops at the first failure.
            if (!LeerMapa(s, h->anchos, MaxColumnas) || !LeerMapa(s, h->altos, MaxFilas))
                noEntiende();
            s >> escala;
            h->escalaImpresion = escala;
        } else if (e == marco::Libro) {
            qint32 activa = 0;
            bool conForma = false;
            s >> activa >> conForma;
            if (conForma) {
                qint32 codificacion = 0;
                FormaTexto forma;
                s >> codificacion >> forma.marca >> forma.finLinea;
                forma.codificacion = CodificacionTexto(codificacion);
                libro.formaTexto = forma;
            }
            // The active index must name a sheet already received, so a Libro frame with no sheets
            // before it is refused.
            if (activa < 0 || std::size_t(activa) >= libro.hojas.size())
                noEntiende();
            libro.hojaActiva = activa;
            cerrado = true;
        } else {
            noEntiende();
        }
        // A read past the end of the payload, or a malformed one, sets the stream status, and the
        // whole frame is refused.
        if (s.status() != QDataStream::Ok)
            noEntiende();
    }
    // A Fin frame with no Libro frame before it means the stream is incomplete.
    if (!cerrado)
        noEntiende();
    return libro;
}

} // namespace peln
