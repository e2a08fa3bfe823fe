/*
 * Implements the in-memory workbook. It converts between dates and serial days of the 1900 system,
 * turns spreadsheet date codes into Qt format strings that use the regional names, and produces
 * the text each cell shows. Sheets keep their rows sorted by row and each row's cells sorted by
 * column, with a fast path for appending at the end. The workbook keeps one list of distinct
 * formats, found by linear search, with the plain format at index 0. TextoCelda shows a value as a
 * date or as a number depending on whether the format's code holds date tokens.
 */
#include "Libro.h"

#include "CodigoNumero.h"

#include "data/Regional.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace peln {

namespace {

// Built once; being UTC, msecsTo and addMSecs from it see no daylight-saving shifts.
const QDateTime& Origen()
{
    // Serial 0 of the 1900 system as spreadsheets count it after February 1900.
    static const QDateTime o(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return o;
}

constexpr double MsPorDia = 86400000.0;

// Whether position i of a format code is outside quotes, brackets and escapes.
template <typename F> void RecorrerCodigo(const QString& codigo, F&& alCaracter)
{
    // Calls alCaracter only for characters outside quotes and brackets. A backslash, underscore or
    // asterisk also skips the character after it, and an unmatched "]" never drives the depth
    // below 0. For example, "[Red]d\m" reports only the "d".
    bool comillas = false;
    int corchetes = 0;
    for (int i = 0; i < codigo.size(); ++i) {
        const QChar ch = codigo[i];
        if (ch == u'"')
            comillas = !comillas;
        else if (comillas)
            continue;
        else if (ch == u'\\' || ch == u'_' || ch == u'*')
            ++i;
        else if (ch == u'[')
            ++corchetes;
        else if (ch == u']')
            corchetes = std::max(0, corchetes - 1);
        else if (corchetes == 0)
            alCaracter(i, ch);
    }
}

// Walks the code in lowercase, counts each run of one letter, and emits the matching Qt token. For
// example, "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy HH:mm": the first "mm" is months and the second,
// after "hh", is minutes.
QString CodigoFechaQt(const QString& codigo, const QDateTime& d)
{
    // Spreadsheet date tokens to Qt's; "m" is minutes next to hours or seconds. Names of
    // months and days are the regional setting's, written as literals, never Qt's own.
    const Regional& r = Regional::Actual();
    const auto literal = [](const QString& t) { return u'\'' + t + u'\''; };
    QString salida;
    QString lit;
    const QString c = codigo.toLower();
    // Length of the run of the same character starting at i.
    auto token = [&](int i, QChar ch) {
        int n = 1;
        while (i + n < c.size() && c[i + n] == ch)
            ++n;
        return n;
    };
    bool horaAntes = false;
    for (int i = 0; i < c.size();) {
        const QChar ch = c[i];
        if (ch == u'"') {
            const int fin = c.indexOf(u'"', i + 1);
            // Quoted text is taken from the original code, so its case is kept, and it becomes a
            // Qt literal in single quotes.
            salida += u'\'' + codigo.mid(i + 1, (fin < 0 ? c.size() : fin) - i - 1) + u'\'';
            i = fin < 0 ? c.size() : fin + 1;
            continue;
        }
        if (ch == u'[') {
            const int fin = c.indexOf(u']', i);
            i = fin < 0 ? c.size() : fin + 1;
            continue;
        }
        if (ch == u'\\') {
            if (i + 1 < c.size())
                salida += u'\'' + QString(codigo[i + 1]) + u'\'';
            i += 2;
            continue;
        }
        const int n = token(i, ch);
        if (ch == u'y') {
            salida += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (ch == u'd') {
            salida += n == 1 ? QStringLiteral("d")
                : n == 2     ? QStringLiteral("dd")
                : n == 3     ? literal(r.diasCortos.value(d.date().dayOfWeek() % 7))
                             : literal(r.dias.value(d.date().dayOfWeek() % 7));
        } else if (ch == u'h') {
            salida += n == 1 ? QStringLiteral("H") : QStringLiteral("HH");
            horaAntes = true;
        } else if (ch == u's') {
            salida += n == 1 ? QStringLiteral("s") : QStringLiteral("ss");
        } else if (ch == u'm') {
            int j = i + n;
            while (j < c.size() && !c[j].isLetter())
                ++j;
            // "m" or "mm" means minutes when it follows an "h" or when the next letter is "s" (as
            // in "mm:ss"). Three or more m's are always a month name.
            const bool minutos = n <= 2 && (horaAntes || (j < c.size() && c[j] == u's'));
            if (minutos)
                salida += n == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            else
                salida += n == 1 ? QStringLiteral("M")
                    : n == 2     ? QStringLiteral("MM")
                    : n == 3     ? literal(r.mesesCortos.value(d.date().month() - 1))
                                 : literal(r.meses.value(d.date().month() - 1));
            // Only an "h" sets this flag, and any run of m's clears it, so in "hh:mm mm" the
            // second "mm" is months.
            horaAntes = false;
        } else if (c.mid(i, 5) == QStringLiteral("am/pm")) {
            salida += QStringLiteral("AP");
            i += 5;
            continue;
        } else if (ch.isLetter()) {
            salida += u'\'' + QString(codigo[i]) + u'\'';
            i += 1;
            continue;
        } else {
            salida += QString(n, codigo[i]);
        }
        i += n;
    }
    return salida;
}

QString TextoConCodigo(const QDateTime& d, const QString& codigo)
{
    // The names are already literals, so the default locale only fills in the numeric fields.
    return QLocale().toString(d, CodigoFechaQt(codigo, d));
}

} // namespace

bool FormatoIncorporadoDeFecha(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

QString CodigoLibroDia()
{
    // The setting's day, month and year letters are the spreadsheet's own.
    return Regional::Actual().formatoFecha;
}

QString CodigoLibroHora()
{
    // The setting writes minutes as "nn"; a spreadsheet reads "mm" next to hours as minutes.
    QString f = Regional::Actual().formatoHora;
    // For example, a setting of "hh:nn:ss" becomes "hh:mm:ss".
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return f;
}

QString CodigoLibroFecha()
{
    return CodigoLibroDia() + QStringLiteral(" hh:mm");
}

QString CodigoFechaSerial(double serial)
{
    // Serial 0.25 gives the time alone; 45000 has no time and gives the day; 45000.5 gives the day
    // and the time.
    if (serial >= 0 && serial < 1)
        return CodigoLibroHora();
    return FechaDesdeSerial(serial).time() == QTime(0, 0) ? CodigoLibroDia()
                                                          : CodigoLibroDia() + u' ' + CodigoLibroHora();
}

QString TextoFechaSerial(double serial)
{
    if (!std::isfinite(serial))
        return QString();
    const QDateTime d = FechaDesdeSerial(serial);
    // A serial with no valid date shows as a General number with the regional decimal separator.
    if (!d.isValid())
        return TextoNumeroGeneral(serial, Regional::Actual().decimal);
    return TextoConCodigo(d, CodigoFechaSerial(serial));
}

QString TextoNumeroGeneral(double v, QChar decimal)
{
    if (!std::isfinite(v))
        return QString();
    // Fifteen significant digits, so 0.1+0.2 shows "0.3" instead of its binary tail.
    QString t = QString::number(v, 'g', 15);
    if (decimal != u'.')
        t.replace(u'.', decimal);
    return t;
}

QString CodigoLibroNumero(double v)
{
    // A finite whole number gets "#,##0"; anything else shows at least one and at most ten
    // decimals.
    return std::isfinite(v) && v == std::trunc(v) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.0#########");
}

bool Formato::esFecha() const
{
    // True when any d, m, y, h or s lies outside quotes and brackets: "[h]:mm" counts through its
    // "mm", while "0.00" does not count.
    bool fecha = false;
    RecorrerCodigo(formatoNumero, [&](int, QChar ch) {
        const QChar c = ch.toLower();
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's')
            fecha = true;
    });
    return fecha && formatoNumero.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0;
}

double SerialDesdeFecha(const QDateTime& d)
{
    // The date's clock fields are read as UTC, so the time zone cannot shift the serial;
    // 1900-01-01 00:00 gives 2.0.
    const QDateTime utc(d.date(), d.time(), Qt::UTC);
    return static_cast<double>(Origen().msecsTo(utc)) / MsPorDia;
}

QDateTime FechaDesdeSerial(double serial)
{
    // Rounded to the millisecond, so a serial written from a date reads back the same date.
    const qint64 ms = std::llround(serial * MsPorDia);
    // Rebuilt from the date and time fields, so serial 1.5 is 1899-12-31 12:00 in local time
    // whatever the zone.
    const QDateTime utc = Origen().addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

Celda Celda::DeFecha(const QDateTime& d, std::uint32_t f)
{
    return {TipoCelda::Fecha, f, SerialDesdeFecha(d), {}};
}

Celda Celda::DeValor(const QVariant& v, std::uint32_t f)
{
    // An invalid or null value gives an empty cell that still keeps format f.
    if (!v.isValid() || v.isNull())
        return {TipoCelda::Vacia, f, 0, {}};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return DeLogico(v.toBool(), f);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return DeNumero(v.toDouble(), f);
    case QMetaType::QDate:
        return DeFecha(QDateTime(v.toDate(), QTime(0, 0)), f);
    case QMetaType::QDateTime:
        return DeFecha(v.toDateTime(), f);
    case QMetaType::QTime:
        // A time alone becomes the fraction of a day with no date part: 06:00 gives 0.25.
        return {TipoCelda::Fecha, f, QTime(0, 0).msecsTo(v.toTime()) / MsPorDia, {}};
    default:
        return DeTexto(v.toString(), f);
    }
}

QDateTime Celda::fecha() const
{
    return FechaDesdeSerial(numero);
}

QVariant Celda::valor() const
{
    switch (tipo) {
    case TipoCelda::Vacia:
        return {};
    case TipoCelda::Texto:
        return texto;
    case TipoCelda::Numero:
        return numero;
    case TipoCelda::Logico:
        // Booleans are stored as 1 or 0.
        return numero != 0;
    case TipoCelda::Fecha:
        return fecha();
    }
    return {};
}

const Celda& Hoja::celda(int fila, int col) const
{
    // A missing cell returns this shared empty cell, so the reference stays valid.
    static const Celda vacia;
    const auto f
        = std::lower_bound(m_filas.begin(), m_filas.end(), fila, [](const FilaHoja& x, int n) { return x.fila < n; });
    if (f == m_filas.end() || f->fila != fila)
        return vacia;
    const auto c = std::lower_bound(
        f->celdas.begin(), f->celdas.end(), col, [](const CeldaEnFila& x, int n) { return x.col < n; });
    return c != f->celdas.end() && c->col == col ? c->celda : vacia;
}

void Hoja::poner(int fila, int col, Celda c)
{
    if (fila < 0 || col < 0)
        return;
    // An empty cell with the plain format is never stored where nothing exists yet, but it does
    // replace an existing cell.
    const bool nada = c.vacia() && c.formato == 0;
    // Readers and writers go in order: the last row and its last cell first.
    auto f = m_filas.end();
    // Appending after the last row needs no search; an earlier row is found by binary search and
    // inserted if it is missing.
    if (m_filas.empty() || m_filas.back().fila < fila) {
        if (nada)
            return;
        m_filas.push_back({fila, {}});
        f = m_filas.end() - 1;
    } else if (m_filas.back().fila == fila) {
        f = m_filas.end() - 1;
    } else {
        f = std::lower_bound(m_filas.begin(), m_filas.end(), fila, [](const FilaHoja& x, int n) { return x.fila < n; });
        if (f->fila != fila) {
            if (nada)
                return;
            f = m_filas.insert(f, FilaHoja{fila, {}});
        }
    }
    auto& celdas = f->celdas;
    auto p = celdas.end();
    // A column past the row's last cell is appended; otherwise its place is found by binary
    // search.
    if (!celdas.empty() && celdas.back().col >= col)
        p = std::lower_bound(celdas.begin(), celdas.end(), col, [](const CeldaEnFila& x, int n) { return x.col < n; });
    // Replacing a cell leaves the cell count and the byte estimate unchanged.
    if (p != celdas.end() && p->col == col) {
        p->celda = std::move(c);
        return;
    }
    if (nada)
        return;
    // What the cell costs: its place in the row and its text's own block.
    m_bytes += sizeof(CeldaEnFila) + (c.texto.isEmpty() ? 0 : 48 + 2 * std::size_t(c.texto.size()));
    if (celdas.empty())
        m_bytes += sizeof(FilaHoja) + 64;
    celdas.insert(p, CeldaEnFila{col, std::move(c)});
    ++m_celdas;
    // Grows only; it never shrinks, even when cells are replaced.
    m_columnas = std::max(m_columnas, col + 1);
}

Libro::Libro()
    : m_formatos(1)
{
}

std::uint32_t Libro::formato(const Formato& f)
{
    // Linear search over every field; the first equal format wins, so each distinct format is kept
    // only once.
    for (std::size_t i = 0; i < m_formatos.size(); ++i)
        if (m_formatos[i] == f)
            return static_cast<std::uint32_t>(i);
    m_formatos.push_back(f);
    return static_cast<std::uint32_t>(m_formatos.size() - 1);
}

const Formato& Libro::formatoDe(std::uint32_t i) const
{
    // An index outside the list gives the plain format.
    return i < m_formatos.size() ? m_formatos[i] : m_formatos[0];
}

Hoja& Libro::agregarHoja(const QString& nombre)
{
    // Adding to the vector can move its sheets, so a reference returned earlier is valid only
    // until the next sheet is added.
    hojas.emplace_back(nombre);
    return hojas.back();
}

QString TextoCelda(const Celda& c, const Formato& f)
{
    switch (c.tipo) {
    case TipoCelda::Vacia:
        return {};
    case TipoCelda::Texto:
        return c.texto;
    case TipoCelda::Logico:
        return c.numero != 0 ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
    case TipoCelda::Fecha:
        // A date cell whose format has no date code shows with the code its own value calls for.
        if (!f.esFecha())
            return TextoFechaSerial(c.numero);
        return TextoConCodigo(c.fecha(), f.formatoNumero);
    case TipoCelda::Numero:
        // A number whose format holds date tokens shows as the date its serial stands for.
        if (f.esFecha())
            return TextoConCodigo(FechaDesdeSerial(c.numero), f.formatoNumero);
        return TextoNumeroConCodigo(c.numero, f.formatoNumero);
    }
    return {};
}

double AnchoTexto(const QString& texto, bool negrita)
{
    qsizetype largo = 0;
    for (const QString& linea : texto.split(u'\n'))
        largo = std::max(largo, linea.size());
    // The longest line plus one character of margin on each side: "ab\ncdef" gives 4 + 2 = 6, and
    // bold gives 4 × 1.15 + 2 = 6.6.
    return static_cast<double>(largo) * (negrita ? 1.15 : 1.0) + 2.0;
}

QString LetrasColumna(int col)
{
    QString n;
    // Letters in base 26 with no zero digit: column 27 becomes 28, giving "B" and then "A", so the
    // result is "AB".
    for (++col; col > 0; col = (col - 1) / 26)
        n.prepend(QChar(u'A' + (col - 1) % 26));
    return n;
}

} // namespace peln
