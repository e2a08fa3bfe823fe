// The viewer's .xlsx workbook: every sheet's rows through the row reader the import
// uses too, with the workbook's formats, merges, widths, heights and active tab.

#include "ArchivoLibro.h"
#include "FilasXlsx.h"
#include "data/Error.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace peln {

namespace {

// Builds the user-facing error with the file name and the reason, then throws it; it never
// returns, so the cap checks and the catch in LeerXlsx need nothing after the call.
[[noreturn]] void Fallar(const QString& archivo, const QString& motivo)
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el libro \"%1\": %2.").arg(archivo, motivo));
}

// What the workbook holds so far, against its caps.
class Cupo {
public:
    // Keeps three running totals for one workbook read: elements (sheet names, formats, row
    // heights, stored cells, merges), bytes of stored cells, and characters of kept text. Each
    // total is checked against its own cap from the limits.
    Cupo(const QString& archivo, const LimitesLectura& limites)
        : m_archivo(archivo)
        , m_limites(limites)
    {
    }
    // The check is strictly greater, so a total equal to the cap still passes; the first step past
    // it throws through Fallar.
    void sumar(std::size_t n = 1)
    {
        m_usados += n;
        if (m_usados > m_limites.elementos)
            Fallar(m_archivo,
                QStringLiteral("tiene más de %L1 celdas, textos y formatos; es demasiado grande para abrirlo")
                    .arg(qulonglong(m_limites.elementos)));
    }
    // Bytes of cells stored, against the cap of the memory they take.
    void memoria(std::size_t n)
    {
        m_memoria += n;
        if (m_memoria > m_limites.memoria)
            Fallar(m_archivo, MotivoMemoriaExcedida(m_limites.memoria));
    }
    // A text kept: its characters count against the cap of the workbook's text.
    void texto(const QString& t)
    {
        m_texto += std::uint64_t(t.size());
        if (m_texto > m_limites.texto)
            Fallar(m_archivo, MotivoTextoExcedido(m_limites.texto));
    }

private:
    QString m_archivo;
    LimitesLectura m_limites;
    std::size_t m_usados = 0, m_memoria = 0;
    std::uint64_t m_texto = 0;
};

// Sets up the row reader's caps, lists the sheets, prepares all of them, and maps the file's
// formats into the workbook. It then reads every sheet row by row, followed by its merges, widths
// and print scale. When a callback is given, it is called after each row with the workbook as it
// stands.
Libro Leer(const QString& archivo, const LimitesLectura& limites, const std::function<void(const Libro&)>& cadaFila)
{
    TopesXlsx topes;
    topes.total = limites.bytes;
    // The reader's text total is the text limit, but no more than 2^40 characters; shared strings
    // are capped at the element limit or 2^24, whichever is smaller.
    topes.textoTotal = qint64(std::min<std::uint64_t>(limites.texto, std::uint64_t(1) << 40));
    topes.textosCompartidos = qint64(std::min<std::size_t>(limites.elementos, std::size_t(1) << 24));
    topes.extras = true;
    topes.maxExtras = limites.elementos;
    topes.accion = QStringLiteral("abrirlo");
    LectorFilasXlsx lector(archivo, topes);
    Cupo cupo(archivo, limites);
    const QStringList nombres = lector.nombres();
    cupo.sumar(std::size_t(nombres.size()));
    std::vector<int> todas(std::size_t(nombres.size()));
    // Fills 0..n-1, so three sheets give {0, 1, 2} and preparar gets every sheet.
    std::iota(todas.begin(), todas.end(), 0);
    lector.preparar(todas);

    Libro libro;
    const std::vector<Formato>& formatos = lector.formatos();
    cupo.sumar(formatos.size());
    // Maps each of the file's format indexes to a workbook index; Libro::formato returns the
    // existing index for an equal format, so identical file formats share one id.
    std::vector<std::uint32_t> ids;
    for (const Formato& f : formatos)
        ids.push_back(libro.formato(f));
    // A built-in date shows as every date with no code of its own, by what it holds: its
    // format gets that code, made once per format and kind.
    const std::array<QString, 3> codigos = {CodigoFechaSerial(0.5), CodigoFechaSerial(1), CodigoFechaSerial(1.5)};
    // One slot per file format for each of the three date-code kinds; 0 marks a slot not yet
    // filled.
    std::vector<std::array<std::uint32_t, 3>> idsFecha(formatos.size(), {0, 0, 0});
    const auto formatoFecha = [&](std::uint32_t xf, double serial) -> std::uint32_t {
        const QString codigo = CodigoFechaSerial(serial);
        // The slot is the code's position among the three samples: time alone, day, or day and
        // time. A code that matches none of them gives 3, which % 3 turns into slot 0.
        const std::size_t k = std::size_t(std::find(codigos.begin(), codigos.end(), codigo) - codigos.begin()) % 3;
        std::uint32_t& id = idsFecha[xf][k];
        if (id == 0) {
            Formato f = formatos[xf];
            f.formatoNumero = codigo;
            id = libro.formato(f);
        }
        return id;
    };

    FilaXlsx fila;
    for (int i = 0; i < int(nombres.size()); ++i) {
        Hoja& h = libro.agregarHoja(nombres[i]);
        lector.abrirHoja(i);
        while (lector.fila(fila)) {
            // Row numbers in the file start at 1; the sheet counts from 0.
            const int f = int(fila.numero) - 1;
            // A negative height means the row gives none; each stored height counts as one
            // element.
            if (fila.alto >= 0) {
                cupo.sumar();
                h.altos[f] = fila.alto;
            }
            for (CeldaEnFila& c : fila.celdas) {
                Celda& celda = c.celda;
                const std::uint32_t xf = celda.formato;
                // Texts count their characters against the text cap; other kinds drop their text,
                // so it costs no memory.
                if (celda.tipo == TipoCelda::Texto)
                    cupo.texto(celda.texto);
                else
                    celda.texto = QString(); // a number's digits as written
                // A format index outside the file's list falls back to the plain format 0.
                celda.formato = xf < ids.size() ? ids[xf] : 0;
                // A date whose file format has no code of its own gets a format chosen by its
                // value. For example, serial 0.25 gets the time-alone code and 45000 gets the day
                // code.
                if (celda.tipo == TipoCelda::Fecha && xf < formatos.size() && formatos[xf].formatoNumero.isEmpty())
                    celda.formato = formatoFecha(xf, celda.numero);
                // Cost is the change in the sheet's counters, so replacing an existing cell, or
                // skipping an empty plain one, adds nothing.
                const std::size_t antes = h.celdasGuardadas(), bytesAntes = h.bytesGuardados();
                h.poner(f, c.col, std::move(celda));
                cupo.sumar(h.celdasGuardadas() - antes);
                cupo.memoria(h.bytesGuardados() - bytesAntes);
            }
            if (cadaFila)
                cadaFila(libro);
        }
        // Merges count as elements; widths and the print scale do not.
        h.combinaciones = lector.combinaciones();
        cupo.sumar(h.combinaciones.size());
        h.anchos = lector.anchos();
        h.escalaImpresion = lector.escalaImpresion();
    }
    libro.hojaActiva = lector.hojaActiva();
    return libro;
}

} // namespace

// Reads with the default limits and no per-row callback.
Libro LeerXlsx(const QString& archivo)
{
    return LeerXlsx(archivo, LimitesLectura());
}

Libro LeerXlsx(const QString& archivo, const LimitesLectura& limites)
{
    return LeerXlsx(archivo, limites, {});
}

// The reader's own failures are rewritten as user errors, with the row prefixed when it is
// positive (for example "fila 12: ..."). Errors thrown by the caps are already user errors and
// pass through unchanged.
Libro LeerXlsx(const QString& archivo, const LimitesLectura& limites, const std::function<void(const Libro&)>& cadaFila)
{
    try {
        return Leer(archivo, limites, cadaFila);
    } catch (const FalloXlsx& e) {
        Fallar(archivo, e.fila > 0 ? QStringLiteral("fila %1: %2").arg(e.fila).arg(e.motivo) : e.motivo);
    }
}

} // namespace peln
