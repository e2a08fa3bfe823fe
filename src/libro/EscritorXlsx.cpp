/*
 * Writes an .xlsx workbook. Callers register formats, add sheets one after another and write
 * cells. Each cell's XML collects in a pending row keyed by row number, and emitirHasta turns rows
 * into <row> elements in ascending order, passing them through an in-memory buffer into a
 * temporary file beside the target. Styles records fonts, fills, number codes and cell formats on
 * first use and maps each registered format, with or without an added date code, to a cellXfs
 * index. Cerrar finishes the last sheet, builds the small parts in memory and gives libzip a
 * callback source per sheet that streams its head, the temporary file and its tail.
 */
#include "EscritorXlsx.h"

#include "ArchivoLibro.h"
#include "EscritorXlsxXml.h"
#include "MotivosLectura.h"
#include "data/Error.h"
#include "data/MotivosSistema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <zip.h>

namespace peln {

namespace {

constexpr double TamFuentePorDefecto = 11;
// Sheet limits of the format: 2^20 rows, 2^14 columns, 32767 characters in a cell.
constexpr int MaxFilas = 1048576;
constexpr int MaxColumnas = 16384;
constexpr qsizetype MaxTextoCelda = 32767;
// Sheet XML waits in memory up to this size before it goes to its temporary file.
constexpr std::size_t TamVolcado = std::size_t(1) << 20;

constexpr std::string_view CabeceraXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view EspacioPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view EspacioRelaciones = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Null for General, so no horizontal attribute is written.
const char* Alineado(Alineacion a)
{
    switch (a) {
    case Alineacion::Izquierda:
        return "left";
    case Alineacion::Centro:
        return "center";
    case Alineacion::Derecha:
        return "right";
    case Alineacion::General:
        break;
    }
    return nullptr;
}

// Spreadsheets store a width with the cell padding of the default font
// (5 pixels at 7 pixels per character); readers take it off again.
double AnchoGuardado(double caracteres)
{
    // Example: 10 characters gives (70 + 5) / 7 ≈ 10.714. Zero or less stays 0, which Cerrar
    // writes as a hidden column.
    return caracteres <= 0 ? 0 : (std::round(caracteres * 7) + 5) / 7;
}

// Text with whitespace at either edge needs xml:space="preserve", or readers trim it.
bool EspacioEnBorde(const QString& t)
{
    auto espacio = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return !t.isEmpty() && (espacio(t.front()) || espacio(t.back()));
}

// Writes "A1" for a single cell and "A1:C3" for a range. Each reference reserves 10 bytes, the
// length of "XFD1048576" at the sheet's limits.
void EscribirRango(BuferXml& b, const Rango& r)
{
    b.fijar(EscribirReferencia(b.reservar(10), r.fila1, r.col1));
    if (r.fila2 != r.fila1 || r.col2 != r.col1) {
        b.agregar(":");
        b.fijar(EscribirReferencia(b.reservar(10), r.fila2, r.col2));
    }
}

// Bounds are inclusive, so ranges sharing a single cell overlap.
bool Solapan(const Rango& a, const Rango& b)
{
    return a.fila1 <= b.fila2 && b.fila1 <= a.fila2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

} // namespace

// A row being built: its cells' XML in the order written.
struct EscritorXlsx::Fila {
    // One cell's element: its column and its byte span [desde, hasta) in xml.
    struct Pieza {
        int col;
        std::uint32_t desde, hasta;
    };
    BuferXml xml;
    std::vector<Pieza> piezas;
    // -1 means no custom height.
    double alto = -1;
    // Stays true while each new cell's column is past the previous one; then xml is copied whole
    // when the row is emitted.
    bool enOrden = true;

    void limpiar()
    {
        xml.vaciar();
        piezas.clear();
        alto = -1;
        enOrden = true;
    }
};

struct EscritorXlsx::HojaXlsx {
    QString nombre;
    QTemporaryFile datos; // the <row> elements, in order
    qint64 bytes = 0;
    BuferXml bufer; // rows not yet in `datos`
    // Ordered by row number, so taking from begin() emits rows in ascending order.
    std::map<int, Fila> filas; // rows not yet emitted
    // filaPendiente takes this node for the next new row instead of inserting a fresh one.
    std::map<int, Fila>::node_type libre; // an emitted row kept for reuse
    // Cache of the row last looked up; numActual is -1 when there is none.
    Fila* actual = nullptr;
    int numActual = -1;
    // Rows at or below this number can no longer be written.
    int emitida = -1; // last row emitted
    std::map<int, double> anchos;
    std::vector<Rango> combinaciones;
    int escala = 100;
    // Starts inverted so the first cell sets all four bounds; fila2 < 0 means the sheet is empty.
    Rango usado{INT_MAX, INT_MAX, -1, -1};
};

// "FFRRGGBB" for a colour kept as 0xFFRRGGBB.
static QString Argb(std::uint32_t c)
{
    // Forces the alpha byte: 0x00FF0000 gives "FFFF0000", eight uppercase hex digits.
    return QStringLiteral("%1").arg(c | 0xFF000000u, 8, 16, QLatin1Char('0')).toUpper();
}

// Fonts, number formats and cell formats as they are first used.
struct EscritorXlsx::Estilos {
    struct Fuente {
        bool negrita, cursiva;
        double tam;
        std::uint32_t color = 0;
        QString nombre;
        bool operator==(const Fuente&) const = default;
    };
    struct Xf {
        int fuente, codigo;
        Alineacion alineacion;
        bool ajustar;
        int relleno = 0; // fills 0 and 1 are the two every workbook has
        bool bordes = false;
        bool centradoVertical = false;
        bool operator==(const Xf&) const = default;
    };
    static constexpr int PrimerCodigo = 164; // ids below are built in

    // Font 0 is the default; a format with the same font settings reuses it.
    std::vector<Fuente> fuentes{{false, false, TamFuentePorDefecto}};
    std::vector<QString> codigos;
    std::vector<std::uint32_t> rellenos; // solid fills after the two built-in ones
    // Cell format 0 is the default one, which cells omit through s="".
    std::vector<Xf> xfs{{0, 0, Alineacion::General, false}};
    // xfDe[c][formato] caches the cell format for a registered format; c is 1 when a date code
    // replaces the format's own code.
    std::vector<int> xfDe[2]; // by format id and whether a date code was added; -1 until used

    // Linear search that appends when the value is missing. xfDe makes it run once per registered
    // format and variant.
    template <class T> static int Indice(std::vector<T>& v, const T& x)
    {
        const auto i = std::find(v.begin(), v.end(), x);
        if (i != v.end())
            return static_cast<int>(i - v.begin());
        v.push_back(x);
        return static_cast<int>(v.size() - 1);
    }

    int agregar(const Formato& f, bool conCodigoFecha)
    {
        // A font size of 0 or less gets the default of 11.
        Xf x{Indice(fuentes,
                 Fuente{f.negrita, f.cursiva, f.tamFuente > 0 ? f.tamFuente : TamFuentePorDefecto, f.colorFuente,
                     f.fuente}),
            0, f.alineacion, f.ajustarTexto};
        if (f.relleno)
            x.relleno = 2 + Indice(rellenos, f.relleno);
        x.bordes = f.bordes;
        x.centradoVertical = f.centradoVertical;
        const QString codigo = conCodigoFecha ? CodigoLibroFecha() : f.formatoNumero;
        // An empty or "General" code keeps id 0. Equal codes share one id: the first distinct code
        // is 164, the next 165.
        if (!codigo.isEmpty() && codigo.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0)
            x.codigo = PrimerCodigo + Indice(codigos, codigo);
        return Indice(xfs, x);
    }

    // Writes the parts in the order the schema requires: numFmts, fonts, fills, borders,
    // cellStyleXfs, cellXfs, cellStyles. Border 0 is none and border 1 is thin on all four sides,
    // chosen by Xf::bordes.
    void escribir(BuferXml& b) const
    {
        b.agregar(CabeceraXml);
        b.agregar("<styleSheet xmlns=\"");
        b.agregar(EspacioPrincipal);
        b.agregar("\">");
        if (!codigos.empty()) {
            b.agregar("<numFmts count=\"");
            b.entero(static_cast<long long>(codigos.size()));
            b.agregar("\">");
            for (std::size_t i = 0; i < codigos.size(); ++i) {
                b.agregar("<numFmt numFmtId=\"");
                b.entero(PrimerCodigo + static_cast<long long>(i));
                b.agregar("\" formatCode=\"");
                b.texto(codigos[i]);
                b.agregar("\"/>");
            }
            b.agregar("</numFmts>");
        }
        b.agregar("<fonts count=\"");
        b.entero(static_cast<long long>(fuentes.size()));
        b.agregar("\">");
        for (const Fuente& f : fuentes) {
            b.agregar("<font>");
            if (f.negrita)
                b.agregar("<b/>");
            if (f.cursiva)
                b.agregar("<i/>");
            b.agregar("<sz val=\"");
            b.numero(f.tam);
            b.agregar("\"/>");
            // Colour 0 means "none set", so the reader's default colour applies.
            if (f.color) {
                b.agregar("<color rgb=\"");
                b.texto(Argb(f.color));
                b.agregar("\"/>");
            }
            b.agregar("<name val=\"");
            b.texto(f.nombre.isEmpty() ? QStringLiteral("Calibri") : f.nombre);
            b.agregar("\"/><family val=\"2\"/></font>");
        }
        b.agregar("</fonts><fills count=\"");
        b.entero(2 + static_cast<long long>(rellenos.size()));
        b.agregar("\"><fill><patternFill patternType=\"none\"/></fill>"
                  "<fill><patternFill patternType=\"gray125\"/></fill>");
        for (std::uint32_t r : rellenos) {
            b.agregar("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"");
            b.texto(Argb(r));
            b.agregar("\"/><bgColor indexed=\"64\"/></patternFill></fill>");
        }
        b.agregar("</fills><borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
                  "<border><left style=\"thin\"><color indexed=\"64\"/></left><right style=\"thin\">"
                  "<color indexed=\"64\"/></right><top style=\"thin\"><color indexed=\"64\"/></top>"
                  "<bottom style=\"thin\"><color indexed=\"64\"/></bottom><diagonal/></border></borders>"
                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                  "</cellStyleXfs><cellXfs count=\"");
        b.entero(static_cast<long long>(xfs.size()));
        b.agregar("\">");
        for (const Xf& x : xfs) {
            b.agregar("<xf numFmtId=\"");
            b.entero(x.codigo);
            b.agregar("\" fontId=\"");
            b.entero(x.fuente);
            b.agregar("\" fillId=\"");
            b.entero(x.relleno);
            b.agregar("\" borderId=\"");
            b.entero(x.bordes ? 1 : 0);
            b.agregar("\" xfId=\"0\"");
            // The apply flags are set only where a part differs from entry 0.
            if (x.codigo)
                b.agregar(" applyNumberFormat=\"1\"");
            if (x.fuente)
                b.agregar(" applyFont=\"1\"");
            if (x.relleno)
                b.agregar(" applyFill=\"1\"");
            if (x.bordes)
                b.agregar(" applyBorder=\"1\"");
            const char* h = Alineado(x.alineacion);
            // Without any alignment setting, no <alignment> element is written.
            if (!h && !x.ajustar && !x.centradoVertical) {
                b.agregar("/>");
                continue;
            }
            b.agregar(" applyAlignment=\"1\"><alignment");
            if (h) {
                b.agregar(" horizontal=\"");
                b.agregar(h);
                b.agregar("\"");
            }
            if (x.centradoVertical)
                b.agregar(" vertical=\"center\"");
            if (x.ajustar)
                b.agregar(" wrapText=\"1\"");
            b.agregar("/></xf>");
        }
        b.agregar("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                  "</cellStyles></styleSheet>");
    }
};

// Index 0 of m_formatos holds a default Formato, so format 0 is the default. Its plain cell format
// is 0, and its date variant is built on first use.
EscritorXlsx::EscritorXlsx(const QString& archivo, bool memoriaConstante)
    : m_archivo(archivo)
    , m_memoriaConstante(memoriaConstante)
    , m_formatos(1)
    , m_estilos(std::make_unique<Estilos>())
{
    m_estilos->xfDe[0].push_back(0);
    m_estilos->xfDe[1].push_back(-1);
}

EscritorXlsx::~EscritorXlsx() = default;

void EscritorXlsx::fallar(const QString& que, const QString& detalle) const
{
    // Always throws; callers rely on it never returning.
    throw ErrorUsuario(QStringLiteral("No se pudo escribir el libro \"%1\": %2.").arg(m_archivo, que), detalle);
}

// Equal formats share one id. A new format grows both xfDe columns with -1, so every registered id
// has a slot.
int EscritorXlsx::RegistrarFormato(const Formato& f)
{
    const auto i = std::find(m_formatos.begin(), m_formatos.end(), f);
    if (i != m_formatos.end())
        return static_cast<int>(i - m_formatos.begin());
    m_formatos.push_back(f);
    m_estilos->xfDe[0].push_back(-1);
    m_estilos->xfDe[1].push_back(-1);
    return static_cast<int>(m_formatos.size() - 1);
}

// Example: format 3 without a date code, used for a date cell, fills xfDe[1][3] once with a format
// using CodigoLibroFecha(); later uses only read it.
int EscritorXlsx::xf(int formato, bool fecha)
{
    if (formato < 0 || formato >= static_cast<int>(m_formatos.size()))
        fallar(QStringLiteral("el formato %1 no está registrado").arg(formato));
    const Formato& f = m_formatos[formato];
    // A date needs a date code to show as one; a plain format gets the default code.
    const bool conCodigoFecha = fecha && !f.esFecha();
    int& id = m_estilos->xfDe[conCodigoFecha][formato];
    if (id < 0)
        id = m_estilos->agregar(f, conCodigoFecha);
    return id;
}

EscritorXlsx::HojaXlsx& EscritorXlsx::hojaActual()
{
    if (m_hojas.empty())
        fallar(QStringLiteral("no tiene hojas"));
    return *m_hojas.back();
}

// Checks the sheet name against the spreadsheet rules, then finishes the previous sheet; after
// that, earlier sheets can no longer be written.
void EscritorXlsx::AgregarHoja(const QString& nombre)
{
    static const QString prohibidos = QStringLiteral("[]:*?/\\");
    bool valido = !nombre.isEmpty() && nombre.size() <= 31 && !nombre.startsWith(u'\'') && !nombre.endsWith(u'\'');
    for (QChar c : nombre)
        valido = valido && !prohibidos.contains(c) && c.unicode() >= 0x20;
    for (const auto& h : m_hojas)
        valido = valido && h->nombre.compare(nombre, Qt::CaseInsensitive) != 0;
    if (!valido)
        throw ErrorUsuario(QStringLiteral("El nombre de hoja \"%1\" no es válido para un libro de Excel "
                                          "(hasta 31 caracteres, sin []:*?/\\ y sin repetirse).")
                               .arg(nombre));
    // Runs before the push, so hojaActual() still refers to the previous sheet.
    if (!m_hojas.empty())
        terminarHoja();
    auto h = std::make_unique<HojaXlsx>();
    h->nombre = nombre;
    // Row data waits beside the target, not in a /tmp that may live in memory.
    const QFileInfo fi(m_archivo);
    // A hidden file such as ".libro.xlsx.hoja.XXXXXX" in the target's directory.
    h->datos.setFileTemplate(fi.absoluteDir().filePath(QStringLiteral(".%1.hoja.XXXXXX").arg(fi.fileName())));
    if (!h->datos.open())
        fallar(QStringLiteral("no se pudo crear un archivo temporal"), MotivoArchivo(h->datos, true));
    m_hojas.push_back(std::move(h));
}

void EscritorXlsx::AnchoColumna(int col, double caracteres)
{
    if (col < 0 || col >= MaxColumnas)
        fallar(QStringLiteral("ancho de la columna %1").arg(col + 1), QStringLiteral("columna fuera de la hoja"));
    // A negative width becomes 0, which later hides the column.
    hojaActual().anchos[col] = std::max(0.0, caracteres);
}

// Returns pending row n, creating it if needed. A row already emitted cannot be reopened. The same
// row as last time skips every check.
EscritorXlsx::Fila& EscritorXlsx::filaPendiente(int n)
{
    HojaXlsx& h = hojaActual();
    if (n == h.numActual)
        return *h.actual;
    if (n < 0 || n >= MaxFilas)
        fallar(QStringLiteral("fila %1").arg(n + 1), QStringLiteral("fila fuera de la hoja"));
    if (n <= h.emitida)
        fallar(QStringLiteral("fila %1").arg(n + 1), QStringLiteral("las filas deben escribirse en orden"));
    auto i = h.filas.find(n);
    if (i == h.filas.end()) {
        // Reuses the last emitted row's node after clearing it.
        if (h.libre) {
            h.libre.key() = n;
            h.libre.mapped().limpiar();
            i = h.filas.insert(std::move(h.libre)).position;
        } else {
            i = h.filas.try_emplace(n).first;
        }
    }
    h.numActual = n;
    // Pointer into the map; it stays valid because std::map does not move nodes, and emitirHasta
    // clears it when the row leaves.
    h.actual = &i->second;
    return i->second;
}

void EscritorXlsx::AltoFila(int fila, double puntos)
{
    // Clamped to 0–409 points, the format's range for a row height.
    filaPendiente(fila).alto = std::clamp(puntos, 0.0, 409.0);
}

// Rejects a merge that overlaps an earlier one on this sheet. With a non-default format it writes
// a styled empty cell into every covered cell, so the fill and borders span the merged area.
void EscritorXlsx::Combinar(const Rango& r, int formato)
{
    HojaXlsx& h = hojaActual();
    if (r.fila1 > r.fila2 || r.col1 > r.col2 || r.fila1 < 0 || r.col1 < 0 || r.fila2 >= MaxFilas
        || r.col2 >= MaxColumnas)
        fallar(QStringLiteral("celdas combinadas"), QStringLiteral("rango fuera de la hoja"));
    if (r.fila1 == r.fila2 && r.col1 == r.col2)
        return; // a single cell is not a merge
    for (const Rango& otro : h.combinaciones)
        if (Solapan(r, otro))
            fallar(QStringLiteral("celdas combinadas"), QStringLiteral("los rangos combinados se superponen"));
    h.combinaciones.push_back(r);
    // Uses celda, not Escribir, so no rows are emitted here; in constant-memory mode a merge must
    // come before any write that moves past its first row.
    if (formato != 0)
        for (int f = r.fila1; f <= r.fila2; ++f)
            for (int c = r.col1; c <= r.col2; ++c)
                celda(f, c, Celda{}, formato);
}

void EscritorXlsx::EscalaImpresion(int porcentaje)
{
    hojaActual().escala = std::clamp(porcentaje, 10, 400);
}

// In constant-memory mode, moving to another row emits every pending row below it. After row 5 is
// written, rows 0–4 are emitted, and writing row 3 then fails.
void EscritorXlsx::Escribir(int fila, int col, const Celda& c, int formato)
{
    HojaXlsx& h = hojaActual();
    if (m_memoriaConstante && fila != h.numActual)
        emitirHasta(fila);
    celda(fila, col, c, formato);
}

void EscritorXlsx::celda(int fila, int col, const Celda& c, int formato)
{
    // An empty cell with the default format produces no XML.
    if (c.tipo == TipoCelda::Vacia && formato == 0)
        return;
    auto enCelda = [&](const QString& motivo) {
        fallar(QStringLiteral("celda %1 de la fila %2").arg(col + 1).arg(fila + 1), motivo);
    };
    if (col < 0 || col >= MaxColumnas)
        enCelda(QStringLiteral("columna fuera de la hoja"));
    if (c.tipo == TipoCelda::Texto && c.texto.size() > MaxTextoCelda)
        enCelda(QStringLiteral("un texto no puede pasar de %1 caracteres").arg(MaxTextoCelda));
    Fila& f = filaPendiente(fila);
    HojaXlsx& h = *m_hojas.back();
    h.usado = {std::min(h.usado.fila1, fila), std::min(h.usado.col1, col), std::max(h.usado.fila2, fila),
        std::max(h.usado.col2, col)};
    const int estilo = xf(formato, c.tipo == TipoCelda::Fecha);

    const std::size_t desde = f.xml.tam();
    // 96 bytes cover the tags, reference, style and a number; text adds the worst-case bytes per
    // UTF-16 unit.
    std::size_t largo = 96;
    if (c.tipo == TipoCelda::Texto)
        largo += static_cast<std::size_t>(c.texto.size()) * MaxBytesPorUnidad;
    char* p = f.xml.reservar(largo);
    auto poner = [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    poner("<c r=\"");
    p = EscribirReferencia(p, fila, col);
    poner("\"");
    if (estilo != 0) {
        poner(" s=\"");
        p = std::to_chars(p, p + 12, estilo).ptr;
        poner("\"");
    }
    switch (c.tipo) {
    case TipoCelda::Vacia:
        poner("/>");
        break;
    case TipoCelda::Texto:
        // Text is written inline, so no shared-strings part is needed.
        poner(EspacioEnBorde(c.texto) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>");
        p = EscribirTextoXml(p, c.texto);
        poner("</t></is></c>");
        break;
    case TipoCelda::Logico:
        // Any nonzero number is true.
        poner(c.numero != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
        break;
    case TipoCelda::Numero:
    case TipoCelda::Fecha:
        // NaN and infinities cannot be stored as numbers, so they become the #NUM! error.
        if (!std::isfinite(c.numero)) {
            poner(" t=\"e\"><v>#NUM!</v></c>");
            break;
        }
        poner("><v>");
        // Dates are stored as numbers; the date code in their cell format shows them as dates.
        p = EscribirNumero(p, c.numero);
        poner("</v></c>");
        break;
    }
    f.xml.fijar(p);
    // A column at or before the previous one marks the row for sorting: columns 2, 5, 3 clear
    // enOrden.
    if (!f.piezas.empty() && f.piezas.back().col >= col)
        f.enOrden = false;
    f.piezas.push_back({col, static_cast<std::uint32_t>(desde), static_cast<std::uint32_t>(f.xml.tam())});
}

// Emits, in order, every pending row before `hasta`.
void EscritorXlsx::emitirHasta(int hasta)
{
    HojaXlsx& h = hojaActual();
    // Takes rows from the front of the map while they are below hasta; INT_MAX emits all of them.
    while (!h.filas.empty() && h.filas.begin()->first < hasta) {
        auto nodo = h.filas.extract(h.filas.begin());
        const int n = nodo.key();
        Fila& f = nodo.mapped();
        BuferXml& b = h.bufer;
        b.agregar("<row r=\"");
        b.entero(n + 1);
        b.agregar("\"");
        if (f.alto >= 0) {
            b.agregar(" ht=\"");
            b.numero(f.alto);
            b.agregar("\" customHeight=\"1\"");
        }
        // A row with only a height becomes an empty <row/>.
        if (f.piezas.empty()) {
            b.agregar("/>");
        } else {
            b.agregar(">");
            if (f.enOrden) {
                b.agregar({f.xml.datos(), f.xml.tam()});
            } else {
                // Columns in order; of a cell written twice, the last write.
                std::stable_sort(f.piezas.begin(), f.piezas.end(),
                    [](const Fila::Pieza& a, const Fila::Pieza& b) { return a.col < b.col; });
                // After the stable sort, equal columns keep their write order, so the last of each
                // run is the latest write. Columns 3, 1, 3 sort to 1, 3, 3 and emit column 1 and
                // the second 3.
                for (std::size_t i = 0; i < f.piezas.size(); ++i)
                    if (i + 1 == f.piezas.size() || f.piezas[i + 1].col != f.piezas[i].col)
                        b.agregar({f.xml.datos() + f.piezas[i].desde, f.piezas[i].hasta - f.piezas[i].desde});
            }
            b.agregar("</row>");
        }
        h.emitida = n;
        // The cached row pointer would dangle once its node leaves the map.
        if (h.numActual == n) {
            h.numActual = -1;
            h.actual = nullptr;
        }
        // Keeps this node for reuse; any node held before is freed.
        h.libre = std::move(nodo);
        // Once the buffer reaches 1 MiB, it goes to the temporary file.
        if (b.tam() >= TamVolcado)
            volcar();
    }
}

// Appends the buffer to the temporary file and adds its size to bytes, which the zip source later
// reports as part of the size.
void EscritorXlsx::volcar()
{
    HojaXlsx& h = hojaActual();
    if (h.bufer.tam() == 0)
        return;
    if (h.datos.write(h.bufer.datos(), static_cast<qint64>(h.bufer.tam())) != static_cast<qint64>(h.bufer.tam()))
        fallar(QStringLiteral("no se pudo escribir el archivo temporal"), MotivoArchivo(h.datos, true));
    h.bytes += static_cast<qint64>(h.bufer.tam());
    h.bufer.vaciar();
}

// Emits every pending row, writes and flushes them, and closes the file, which is reopened when
// the archive is written. It then drops the reusable row and the buffer.
void EscritorXlsx::terminarHoja()
{
    emitirHasta(INT_MAX);
    volcar();
    HojaXlsx& h = hojaActual();
    if (!h.datos.flush())
        fallar(QStringLiteral("no se pudo escribir el archivo temporal"), MotivoArchivo(h.datos, true));
    h.datos.close();
    h.libre = {};
    h.bufer = BuferXml();
}

void EscritorXlsx::Activar(int hoja)
{
    // Not checked here; Cerrar uses sheet 0 when the index is out of range.
    m_hojaActiva = hoja;
}

namespace {

// A sheet's part: its head, the rows from the temporary file, its tail.
struct FuenteHoja {
    const BuferXml* cabecera;
    QTemporaryFile* datos;
    qint64 bytes;
    const BuferXml* pie;
    qint64 pos = 0;
    zip_error_t error{};

    // Size of the whole part, known in advance and reported through STAT.
    qint64 total() const { return static_cast<qint64>(cabecera->tam() + pie->tam()) + bytes; }

    // libzip calls this with the FuenteHoja pointer given to zip_source_function.
    static zip_int64_t Llamada(void* yo, void* datos, zip_uint64_t largo, zip_source_cmd_t orden)
    {
        return static_cast<FuenteHoja*>(yo)->atender(static_cast<char*>(datos), largo, orden);
    }

    zip_int64_t atender(char* destino, zip_uint64_t largo, zip_source_cmd_t orden)
    {
        switch (orden) {
        case ZIP_SOURCE_OPEN:
            // Resets pos and rewinds, so the source can be read again from the start.
            pos = 0;
            if ((!datos->isOpen() && !datos->open()) || !datos->seek(0)) {
                zip_error_set(&error, ZIP_ER_OPEN, 0);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ:
            // Caps a single read at INT_MAX bytes.
            return leer(destino, static_cast<qint64>(std::min<zip_uint64_t>(largo, INT_MAX)));
        case ZIP_SOURCE_CLOSE:
            datos->close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = reinterpret_cast<zip_stat_t*>(destino);
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(total());
            st->mtime = std::time(nullptr);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, destino, largo);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Serves the head, then the file, then the tail, from at most one of them per call. Example: a
    // 300-byte head, asked for 4096 bytes at pos 0, returns 300; the next call reads the file. At
    // the end, n is 0.
    zip_int64_t leer(char* destino, qint64 largo)
    {
        const qint64 cab = static_cast<qint64>(cabecera->tam());
        if (pos < cab) {
            const qint64 n = std::min(largo, cab - pos);
            std::memcpy(destino, cabecera->datos() + pos, static_cast<std::size_t>(n));
            pos += n;
            return n;
        }
        if (pos < cab + bytes) {
            const qint64 n = datos->read(destino, std::min(largo, cab + bytes - pos));
            // A file shorter than the counted bytes is a read error.
            if (n <= 0) {
                zip_error_set(&error, ZIP_ER_READ, 0);
                return -1;
            }
            pos += n;
            return n;
        }
        const qint64 n = std::min(largo, total() - pos);
        std::memcpy(destino, pie->datos() + (pos - cab - bytes), static_cast<std::size_t>(n));
        pos += n;
        return n;
    }
};

} // namespace

// Finishes the last sheet, adding "Hoja1" if there is none. It builds the content types,
// relationships, workbook, styles, and each sheet's head and tail in memory, then adds everything
// to the archive. zip_close writes the archive, and only then are the buffers and sheet callbacks
// read.
void EscritorXlsx::Cerrar()
{
    if (m_hojas.empty())
        AgregarHoja(QStringLiteral("Hoja1"));
    terminarHoja();
    const int activa = m_hojaActiva >= 0 && m_hojaActiva < static_cast<int>(m_hojas.size()) ? m_hojaActiva : 0;

    // A deque keeps references to earlier parts valid as new ones are added; the references held
    // below rely on this.
    std::deque<BuferXml> partes; // must outlive zip_close, which reads them
    std::deque<FuenteHoja> fuentes;
    auto parte = [&partes]() -> BuferXml& { return partes.emplace_back(); };

    BuferXml& tipos = parte();
    tipos.agregar(CabeceraXml);
    tipos.agregar(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    BuferXml& relsLibro = parte();
    relsLibro.agregar(CabeceraXml);
    relsLibro.agregar("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    BuferXml& libro = parte();
    libro.agregar(CabeceraXml);
    libro.agregar("<workbook xmlns=\"");
    libro.agregar(EspacioPrincipal);
    libro.agregar("\" xmlns:r=\"");
    libro.agregar(EspacioRelaciones);
    libro.agregar("\"><bookViews><workbookView activeTab=\"");
    libro.entero(activa);
    libro.agregar("\"/></bookViews><sheets>");
    // Sheet i is part sheet(i+1).xml with relationship rId(i+1); styles takes the next id after
    // the sheets.
    for (std::size_t i = 0; i < m_hojas.size(); ++i) {
        const long long n = static_cast<long long>(i) + 1;
        tipos.agregar("<Override PartName=\"/xl/worksheets/sheet");
        tipos.entero(n);
        tipos.agregar(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "worksheet+xml\"/>");
        relsLibro.agregar("<Relationship Id=\"rId");
        relsLibro.entero(n);
        relsLibro.agregar("\" Type=\"");
        relsLibro.agregar(EspacioRelaciones);
        relsLibro.agregar("/worksheet\" Target=\"worksheets/sheet");
        relsLibro.entero(n);
        relsLibro.agregar(".xml\"/>");
        libro.agregar("<sheet name=\"");
        libro.texto(m_hojas[i]->nombre);
        libro.agregar("\" sheetId=\"");
        libro.entero(n);
        libro.agregar("\" r:id=\"rId");
        libro.entero(n);
        libro.agregar("\"/>");
    }
    tipos.agregar("</Types>");
    relsLibro.agregar("<Relationship Id=\"rId");
    relsLibro.entero(static_cast<long long>(m_hojas.size()) + 1);
    relsLibro.agregar("\" Type=\"");
    relsLibro.agregar(EspacioRelaciones);
    relsLibro.agregar("/styles\" Target=\"styles.xml\"/></Relationships>");
    libro.agregar("</sheets></workbook>");
    BuferXml& rels = parte();
    rels.agregar(CabeceraXml);
    rels.agregar("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"");
    rels.agregar(EspacioRelaciones);
    rels.agregar("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    BuferXml& estilos = parte();
    m_estilos->escribir(estilos);

    for (std::size_t i = 0; i < m_hojas.size(); ++i) {
        const HojaXlsx& h = *m_hojas[i];
        BuferXml& cab = parte();
        cab.agregar(CabeceraXml);
        cab.agregar("<worksheet xmlns=\"");
        cab.agregar(EspacioPrincipal);
        cab.agregar("\" xmlns:r=\"");
        cab.agregar(EspacioRelaciones);
        cab.agregar("\"><dimension ref=\"");
        // An empty sheet writes a default Rango as its dimension.
        EscribirRango(cab, h.usado.fila2 < 0 ? Rango{} : h.usado);
        cab.agregar(static_cast<int>(i) == activa
                ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                : "\"/><sheetViews><sheetView workbookViewId=\"0\"/>");
        cab.agregar("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
        if (!h.anchos.empty()) {
            cab.agregar("<cols>");
            for (const auto& [col, caracteres] : h.anchos) {
                cab.agregar("<col min=\"");
                cab.entero(col + 1);
                cab.agregar("\" max=\"");
                cab.entero(col + 1);
                cab.agregar("\" width=\"");
                cab.numero(AnchoGuardado(caracteres));
                cab.agregar(caracteres <= 0 ? "\" hidden=\"1\" customWidth=\"1\"/>" : "\" customWidth=\"1\"/>");
            }
            cab.agregar("</cols>");
        }
        cab.agregar("<sheetData>");
        BuferXml& pie = parte();
        pie.agregar("</sheetData>");
        if (!h.combinaciones.empty()) {
            pie.agregar("<mergeCells count=\"");
            pie.entero(static_cast<long long>(h.combinaciones.size()));
            pie.agregar("\">");
            for (const Rango& r : h.combinaciones) {
                pie.agregar("<mergeCell ref=\"");
                EscribirRango(pie, r);
                pie.agregar("\"/>");
            }
            pie.agregar("</mergeCells>");
        }
        pie.agregar(
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>");
        if (h.escala != 100) {
            pie.agregar("<pageSetup scale=\"");
            pie.entero(h.escala);
            pie.agregar("\"/>");
        }
        pie.agregar("</worksheet>");
        // These pointers into partes and m_hojas stay valid until zip_close.
        fuentes.push_back({&cab, &m_hojas[i]->datos, h.bytes, &pie});
        zip_error_init(&fuentes.back().error);
    }

    int codigo = 0;
    // ZIP_TRUNCATE replaces any existing file.
    zip_t* z = zip_open(QFile::encodeName(m_archivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!z) {
        fallar(QStringLiteral("no se pudo crear"), MotivoZip(codigo, errno));
    }
    // Reads the archive's error, discards the archive so no partial target is written, releases
    // the sources' errors and throws.
    auto falloZip = [&](const QString& que) {
        zip_error_t* ze = zip_get_error(z);
        const QString detalle = MotivoZip(zip_error_code_zip(ze), zip_error_code_system(ze));
        zip_discard(z);
        for (FuenteHoja& f : fuentes)
            zip_error_fini(&f.error);
        fallar(que, detalle);
    };
    // On success the archive owns the source. If zip_file_add fails, libzip has not taken the
    // source, so it is freed here.
    auto agregar = [&](const char* nombre, zip_source_t* s, int nivel) {
        if (!s)
            falloZip(QStringLiteral("parte %1").arg(QString::fromUtf8(nombre)));
        const zip_int64_t i = zip_file_add(z, nombre, s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(s);
            falloZip(QStringLiteral("parte %1").arg(QString::fromUtf8(nombre)));
        }
        if (zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(nivel))
            != 0)
            falloZip(QStringLiteral("parte %1").arg(QString::fromUtf8(nombre)));
    };
    // Passing 0 means libzip does not free the buffer; it must stay alive until zip_close.
    auto buffer = [&](const BuferXml& b) { return zip_source_buffer(z, b.datos(), b.tam(), 0); };
    agregar("[Content_Types].xml", buffer(tipos), 6);
    agregar("_rels/.rels", buffer(rels), 6);
    agregar("xl/workbook.xml", buffer(libro), 6);
    agregar("xl/_rels/workbook.xml.rels", buffer(relsLibro), 6);
    agregar("xl/styles.xml", buffer(estilos), 6);
    for (std::size_t i = 0; i < fuentes.size(); ++i) {
        const QByteArray nombre = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8();
        // The rows are most of the file: a fast level keeps the write quick.
        agregar(nombre.constData(), zip_source_function(z, &FuenteHoja::Llamada, &fuentes[i]), 1);
    }
    // Sheet callbacks run here, reading the temporary files.
    if (zip_close(z) != 0)
        falloZip(QStringLiteral("al cerrar"));
    for (FuenteHoja& f : fuentes)
        zip_error_fini(&f.error);
}

// Writes a Libro in constant-memory mode. Scale, widths, heights and merges come first because
// they create pending rows or cells, and rows already emitted cannot be reopened. Then come the
// cells, in the order h.filas() gives them.
void GuardarXlsx(const Libro& libro, const QString& archivo)
{
    EscritorXlsx w(archivo, true);
    std::vector<int> ids;
    for (const Formato& f : libro.formatos())
        ids.push_back(w.RegistrarFormato(f));
    // A format number past the end of the list maps to the last registered id.
    auto id = [&ids](std::uint32_t formato) { return ids.at(std::min<std::size_t>(formato, ids.size() - 1)); };
    for (const Hoja& h : libro.hojas) {
        w.AgregarHoja(h.nombre);
        if (h.escalaImpresion != 100)
            w.EscalaImpresion(h.escalaImpresion);
        for (const auto& [col, ancho] : h.anchos)
            w.AnchoColumna(col, ancho);
        for (const auto& [fila, alto] : h.altos)
            w.AltoFila(fila, alto);
        for (const Rango& r : h.combinaciones)
            w.Combinar(r, id(h.celda(r.fila1, r.col1).formato));
        for (const FilaHoja& f : h.filas())
            for (const CeldaEnFila& c : f.celdas)
                w.Escribir(f.fila, c.col, c.celda, id(c.celda.formato));
    }
    w.Activar(libro.hojaActiva);
    w.Cerrar();
}

} // namespace peln
