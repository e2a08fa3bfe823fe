// PDF written directly: the standard PDF fonts (Helvetica, Times, Courier) with
// the WinAnsi encoding, one compressed content stream per page. Arial and its
// metric twins measure the same as Helvetica: a sans-serif text is measured by the
// built-in widths, never by whichever font the machine has in place of Arial, so
// what fits in a box is the same on every machine. Many times faster than the painter's PDF engine, which positions
// every glyph on its own; a text outside WinAnsi falls back to that engine.

#include "reports/motor/Exportar.h"
#include "reports/motor/MetricasLetra.h"

#include <QBuffer>
#include <QFont>
#include <QIODevice>
#include <QRawFont>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace peln::informe {

namespace {

// Points per millimetre (72 points to an inch of 25.4 mm), about 2.835. Document geometry is in
// millimetres and PDF user space is in points.
constexpr double kPt = 72.0 / 25.4;

// A number with up to three decimals, appended without temporaries.
void Num(QByteArray& c, double v)
{
    char buf[64];
    // The number is written fixed with three decimals, then trailing zeros and a bare point are
    // stripped, so 12.500 becomes 12.5 and 100.000 becomes 100. The loop stops at the point, so
    // zeros before it stay. Magnitudes under 0.0005 are written as 0, so a tiny negative never
    // comes out as -0.
    auto r = std::to_chars(buf, buf + sizeof buf, std::abs(v) < 0.0005 ? 0.0 : v, std::chars_format::fixed, 3);
    char* fin = r.ptr;
    while (fin > buf && fin[-1] == '0')
        --fin;
    if (fin > buf && fin[-1] == '.')
        --fin;
    c.append(buf, fin - buf);
}

// Form that returns a fresh array, used where pieces are joined with +.
QByteArray Num(double v)
{
    QByteArray c;
    Num(c, v);
    return c;
}

QByteArray Color(const QColor& c, const char* op)
{
    // Components are fractions from 0 to 1. The op is rg for the fill colour or RG for the stroke
    // colour, so pure red with rg gives "1 0 0 rg".
    return Num(c.redF()) + ' ' + Num(c.greenF()) + ' ' + Num(c.blueF()) + ' ' + op + '\n';
}

// Info strings may hold any character: UTF-16 with its mark.
QByteArray TextoInfo(const QString& s)
{
    // A hex string opened by the FEFF byte order mark, with each UTF-16 code unit as four
    // uppercase hex digits: "Añ" becomes <FEFF004100F1>.
    QByteArray hex = "<FEFF";
    for (QChar c : s)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// What the writer knows of one Letra: the standard font name, plus widths, ascent and descent in
// thousandths of the size. The defaults 718 and 207 stay only when the machine font turns out
// invalid.
struct Medidas {
    QByteArray nombre; // base font
    std::array<double, 256> ancho{}; // per WinAnsi byte, in 1/1000 of the size
    double ascenso = 718, descenso = 207;
};

QByteArray NombreBase(const Letra& l)
{
    const QString f = l.familia.toLower();
    const char* estilos[3][4] = {{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
        {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
        {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}};
    // The row picks Courier for names with courier or mono, Times for times or for a serif that is
    // not sans, and Helvetica otherwise. The column adds 1 for bold and 2 for italic. "Liberation
    // Serif" bold italic gives row 1, column 3, Times-BoldItalic. "DejaVu Sans Mono" matches mono
    // first and gets Courier.
    const int familia = f.contains(u"courier") || f.contains(u"mono")            ? 2
        : f.contains(u"times") || (f.contains(u"serif") && !f.contains(u"sans")) ? 1
                                                                                 : 0;
    return estilos[familia][(l.negrita ? 1 : 0) + (l.cursiva ? 2 : 0)];
}

Medidas Medir(const Letra& l)
{
    Medidas m;
    m.nombre = NombreBase(l);
    // Sans families take the built-in table, where a zero entry becomes 500. Every other family is
    // measured from whatever font the machine resolves.
    if (SeMideFijo(l)) {
        const auto& anchos = AnchosSans(l.negrita);
        for (int b = 0; b < 256; ++b)
            m.ancho[b] = anchos[b] != 0 ? anchos[b] : 500;
        m.ascenso = kAscensoSans;
        m.descenso = kDescensoSans;
        return m;
    }
    QFont f(l.familia);
    f.setBold(l.negrita);
    f.setItalic(l.cursiva);
    QRawFont raw = QRawFont::fromFont(f);
    // A pixel size of 1000 makes ascent, descent and advances come out directly in thousandths of
    // the size, the unit the widths use.
    raw.setPixelSize(1000);
    if (raw.isValid()) {
        m.ascenso = raw.ascent();
        m.descenso = raw.descent();
    }
    // Bytes below 32 keep width 0.
    for (int b = 32; b < 256; ++b) {
        // The character behind each WinAnsi byte.
        char16_t c = static_cast<char16_t>(b);
        // The code point is taken equal to the byte, unless one of these eleven characters has
        // that byte. For those bytes the width measured is that of the character they stand for.
        for (char16_t u : {u'€', u'‚', u'„', u'…', u'‘', u'’', u'“', u'”', u'•', u'–', u'—'})
            if (ByteWinAnsi(u) == b)
                c = u;
        quint32 g = 0;
        int n = 1;
        const QChar ch(c);
        // Glyph index 0 is a missing glyph. It, like an invalid font, falls back to 500.
        if (raw.isValid() && raw.glyphIndexesForChars(&ch, 1, &g, &n) && g != 0)
            m.ancho[b] = raw.advancesForGlyphIndexes(QList<quint32>{g}).value(0).x();
        else
            m.ancho[b] = 500;
    }
    return m;
}

// Writes one Documento as a PDF in a single pass. Soportado decides whether the document can be
// written this way. Escribir writes every object while counting bytes, because the cross-reference
// table needs each object's offset. The text and colour trackers hold state within one page's
// content and are reset by Contenido.
class Pdf {
public:
    Pdf(const Documento& doc, QIODevice& out)
        : m_doc(doc)
        , m_out(out)
    {
    }

    bool Soportado() const
    {
        // Every character of every item except newline needs a WinAnsi byte, since the fonts are
        // declared with WinAnsiEncoding only. One outside character rejects the whole document.
        for (const PaginaDoc& p : m_doc.paginas)
            for (const Franja& f : p.franjas)
                for (const Item& it : f.items)
                    for (QChar c : it.texto)
                        if (c != u'\n' && !ByteWinAnsi(c.unicode()))
                            return false;
        return true;
    }

    void Escribir()
    {
        // There is one Medidas per Letra, in the same order. An item's letra therefore indexes
        // m_medidas, the /F resource names and the font objects alike.
        for (const Letra& l : m_doc.letras)
            m_medidas.push_back(Medir(l));
        // The header is followed by a comment line of bytes above 127, which marks the file as
        // binary.
        Escribir("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        // 1 catalog, 2 pages, 3 info, then fonts, images, and two objects per page.
        const int primeraFuente = 4;
        const int primeraImagen = primeraFuente + static_cast<int>(m_medidas.size());
        const int primeraPagina = primeraImagen + static_cast<int>(m_doc.imagenes.size());
        // Example: with 2 letras, 1 image and 3 pages, the fonts are objects 4 and 5 and the image
        // is 6. Page p's dictionary is 7+2p and its content is 8+2p, giving 13 slots. Slot 0
        // becomes the free entry of the table.
        m_objetos.resize(primeraPagina + 2 * m_doc.NumPaginas());
        Objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray hijos;
        for (int p = 0; p < m_doc.NumPaginas(); ++p)
            hijos += QByteArray::number(primeraPagina + 2 * p) + " 0 R ";
        // The MediaBox is in points: A4 at 210 by 297 mm gives about 595.276 by 841.89.
        const double ancho = m_doc.papel.width() * kPt, alto = m_doc.papel.height() * kPt;
        Objeto(2,
            "<< /Type /Pages /Count " + QByteArray::number(m_doc.NumPaginas()) + " /Kids [" + hijos
                + "] /MediaBox [0 0 " + Num(ancho) + ' ' + Num(alto) + "] >>");
        Objeto(3, "<< /Title " + TextoInfo(m_doc.titulo) + " /Creator (PELN) >>");
        // A single resource dictionary lists every font and every image, and it is repeated in
        // every page object.
        QByteArray recursos = "<< /Font <<";
        for (std::size_t i = 0; i < m_medidas.size(); ++i) {
            Objeto(primeraFuente + static_cast<int>(i),
                "<< /Type /Font /Subtype /Type1 /BaseFont /" + m_medidas[i].nombre + " /Encoding /WinAnsiEncoding >>");
            recursos += " /F" + QByteArray::number(i) + ' ' + QByteArray::number(primeraFuente + i) + " 0 R";
        }
        recursos += " >> /XObject <<";
        for (std::size_t i = 0; i < m_doc.imagenes.size(); ++i) {
            Imagen(primeraImagen + static_cast<int>(i), m_doc.imagenes[i]);
            recursos += " /Im" + QByteArray::number(i) + ' ' + QByteArray::number(primeraImagen + i) + " 0 R";
        }
        recursos += " >> >>";
        for (int p = 0; p < m_doc.NumPaginas(); ++p) {
            const int obj = primeraPagina + 2 * p;
            Objeto(obj,
                "<< /Type /Page /Parent 2 0 R /Resources " + recursos + " /Contents " + QByteArray::number(obj + 1)
                    + " 0 R >>");
            Flujo(obj + 1, Contenido(m_doc.paginas[p]), "");
        }
        // startxref must give the offset of the xref keyword, which is the count of bytes written
        // so far.
        const qint64 xref = m_pos;
        QByteArray tabla = "xref\n0 " + QByteArray::number(m_objetos.size()) + "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < m_objetos.size(); ++i)
            tabla += QByteArray::number(m_objetos[i]).rightJustified(10, '0') + " 00000 n \n";
        Escribir(tabla + "trailer\n<< /Size " + QByteArray::number(m_objetos.size())
            + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    }

private:
    void Escribir(const QByteArray& b)
    {
        m_out.write(b);
        // m_pos counts the bytes handed to the device and is the only source of offsets for the
        // table.
        m_pos += b.size();
    }

    void Objeto(int n, const QByteArray& cuerpo)
    {
        // The offset is recorded before writing, so it points at "n 0 obj".
        m_objetos[n] = m_pos;
        Escribir(QByteArray::number(n) + " 0 obj\n" + cuerpo + "\nendobj\n");
    }

    void Flujo(int n, const QByteArray& datos, const QByteArray& dict)
    {
        // qCompress puts a 4-byte length before the zlib stream.
        const QByteArray z = qCompress(datos, 1).mid(4);
        // Level 1 favours speed over size. /Length is the size of the compressed bytes.
        m_objetos[n] = m_pos;
        Escribir(QByteArray::number(n) + " 0 obj\n<< " + dict + "/Length " + QByteArray::number(z.size())
            + " /Filter /FlateDecode >>\nstream\n");
        Escribir(z);
        Escribir("\nendstream\nendobj\n");
    }

    void Imagen(int n, const QImage& img)
    {
        // Rows are copied width×3 bytes each because scanlines may be padded, while PDF image data
        // is packed row after row.
        const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
        QByteArray datos;
        datos.reserve(rgb.width() * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            datos.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        Flujo(n, datos,
            "/Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height "
                + QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 ");
    }

    double X(double mm) const { return mm * kPt; }
    // The PDF origin is bottom-left with y going up, while the document measures from the top. On
    // A4, Y(10) is 287 mm × 2.835, about 813.5 pt.
    double Y(double mm) const { return (m_doc.papel.height() - mm) * kPt; }

    QByteArray Rect(const QRectF& r) const
    {
        // The re operator takes the lower-left corner, hence the bottom edge passed through Y.
        return Num(X(r.left())) + ' ' + Num(Y(r.bottom())) + ' ' + Num(r.width() * kPt) + ' ' + Num(r.height() * kPt)
            + " re ";
    }

    double Ancho(int letra, const QString& s) const
    {
        double w = 0;
        for (QChar c : s)
            w += m_medidas[letra].ancho[ByteWinAnsi(c.unicode())];
        // Sums thousandths and scales by size/1000 to give points. Two characters of width 500 at
        // 10 pt give 10 pt.
        return w * m_doc.letras[letra].puntos / 1000;
    }

    // Text state (font, colour) lives across BT/ET; it is written only when it changes.
    void AbrirTexto(QByteArray& c, int letra, QRgb color)
    {
        // BT is written once per text object. Later texts reuse it, and its Tf stays while the
        // font is the same.
        if (!m_enTexto) {
            c += "BT\n";
            m_enTexto = true;
        }
        if (letra != m_letra) {
            c += "/F";
            c += QByteArray::number(letra);
            c += ' ';
            Num(c, m_doc.letras[letra].puntos);
            c += " Tf\n";
            m_letra = letra;
        }
        Relleno(c, QColor::fromRgb(color));
    }

    // The fill colour is one state for text and shapes: track whatever was set last.
    void Relleno(QByteArray& c, const QColor& color)
    {
        // m_colorTexto is the last rg written, by text or by shape alike. rgb() is always opaque,
        // so the sentinel 1 never matches and the first colour of a page is always written.
        if (color.rgb() != m_colorTexto) {
            c += Color(color, "rg");
            m_colorTexto = color.rgb();
        }
    }

    void CerrarTexto(QByteArray& c)
    {
        // Path, fill and XObject operators must not appear inside BT/ET, so drawing code calls
        // this first. It does nothing when no text object is open.
        if (m_enTexto) {
            c += "ET\n";
            m_enTexto = false;
        }
    }

    void Linea(QByteArray& c, const Item& it, const QString& t, double top)
    {
        const Letra& l = m_doc.letras.at(it.letra);
        const double max = it.rect.width() * kPt;
        qsizetype n = t.size();
        double w = Ancho(it.letra, t);
        // n counts the characters kept. Characters are dropped from the end until the width fits
        // the box plus half a point; no ellipsis is added. A 53 pt text in a 50 pt box whose last
        // character is 6 pt loses that one character and ends at 47 pt.
        while (w > max + 0.5 && n > 0)
            w -= m_medidas[it.letra].ancho[ByteWinAnsi(t[--n].unicode())] * l.puntos / 1000;
        double x = X(it.rect.left());
        if (it.alineacion == Alineacion::Derecha)
            x = X(it.rect.right()) - w;
        else if (it.alineacion == Alineacion::Centro)
            x = X(it.rect.left()) + (max - w) / 2;
        // Tm with unit scale sets an absolute position. The baseline is the line's top minus the
        // ascent.
        c += "1 0 0 1 ";
        Num(c, x);
        c += ' ';
        Num(c, Y(top) - m_medidas[it.letra].ascenso * l.puntos / 1000);
        c += " Tm (";
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char b = ByteWinAnsi(t[i].unicode());
            if (b == '(' || b == ')' || b == '\\')
                c += '\\';
            c += static_cast<char>(b ? b : '?');
        }
        c += ") Tj\n";
    }

    void Texto(QByteArray& c, const Item& it)
    {
        const Letra& l = m_doc.letras.at(it.letra);
        const Medidas& m = m_medidas[it.letra];
        AbrirTexto(c, it.letra, it.color.isValid() ? it.color.rgb() : qRgb(0, 0, 0));
        // For example, 10 pt sans gives (905+212)×10/1000 = 11.17 pt, which is about 3.94 mm.
        const double alto = (m.ascenso + m.descenso) * l.puntos / 1000 / kPt; // mm per line
        if (!it.texto.contains(u'\n')) {
            Linea(c, it, it.texto, it.rect.top() + (it.rect.height() - alto) / 2);
            return;
        }
        const QStringList lineas = it.texto.split(u'\n');
        // The whole block is centred. Three lines of 3.94 mm in a 20 mm box start 4.09 mm below
        // the top.
        double top = it.rect.top() + (it.rect.height() - alto * lineas.size()) / 2;
        for (const QString& linea : lineas) {
            Linea(c, it, linea, top);
            top += alto;
        }
    }

    void Pastel(QByteArray& c, const Porciones& ps, const QRectF& r, int letra)
    {
        const double total = TotalPorciones(ps);
        // The diameter is limited to half the width so the legend fits to the right. The circle
        // sits at the left, centred vertically.
        const double lado = std::min(r.height(), r.width() / 2);
        const double cx = X(r.left() + lado / 2), cy = Y(r.top() + r.height() / 2), radio = lado / 2 * kPt;
        CerrarTexto(c);
        double angulo = std::numbers::pi / 2; // from 12 o'clock, clockwise
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const QColor color = ColorPorcion(i);
            // Negative values count as 0. A zero slice draws nothing but still gets a legend row.
            const double v = std::max(0.0, ps[i].second);
            if (total > 0 && v > 0) {
                // A value of 30 out of 120 gives a quarter turn, pi/2, drawn as one Bezier part.
                const double arco = v / total * 2 * std::numbers::pi;
                Relleno(c, color);
                c += Num(cx) + ' ' + Num(cy) + " m ";
                c += Num(cx + radio * std::cos(angulo)) + ' ' + Num(cy + radio * std::sin(angulo)) + " l ";
                // Bezier arcs of at most a quarter turn.
                const int partes = static_cast<int>(std::ceil(arco / (std::numbers::pi / 2)));
                // k is the control-point distance 4/3·tan(θ/4)·r for a circular arc. The control
                // points lie along the tangent for a decreasing angle, that is, clockwise.
                const double paso = arco / partes, k = 4.0 / 3 * std::tan(paso / 4) * radio;
                for (int j = 0; j < partes; ++j) {
                    const double a0 = angulo - j * paso, a1 = a0 - paso;
                    c += Num(cx + radio * std::cos(a0) + k * std::sin(a0)) + ' '
                        + Num(cy + radio * std::sin(a0) - k * std::cos(a0)) + ' '
                        + Num(cx + radio * std::cos(a1) - k * std::sin(a1)) + ' '
                        + Num(cy + radio * std::sin(a1) + k * std::cos(a1)) + ' ' + Num(cx + radio * std::cos(a1)) + ' '
                        + Num(cy + radio * std::sin(a1)) + " c ";
                }
                c += "h f\n";
                // The next slice starts where this one ends.
                angulo -= arco;
            }
            // Legend rows are 5 mm apart, starting 2 mm below the top. The 3 mm square spans y to
            // y+3 and the label box spans y−1 to y+4, so both are centred at y+1.5.
            const double y = r.top() + 2 + 5 * static_cast<double>(i);
            // The previous label left its text object open, and the square is a path.
            CerrarTexto(c);
            Relleno(c, color);
            c += Rect(QRectF(r.left() + lado + 3, y, 3, 3)) + "f\n";
            Item etiqueta;
            etiqueta.letra = static_cast<std::uint16_t>(letra);
            etiqueta.rect = QRectF(r.left() + lado + 8, y - 1, r.width() - lado - 8, 5);
            etiqueta.texto = EtiquetaPorcion(ps, i);
            Texto(c, etiqueta);
        }
    }

    QByteArray Contenido(const PaginaDoc& pagina)
    {
        QByteArray c;
        c.reserve(32768);
        m_enTexto = false;
        m_letra = -1;
        // Each content stream starts in the default state, so the trackers are reset for every
        // page.
        m_colorTexto = 1; // no colour written yet on this page
        for (const Franja& f : pagina.franjas)
            for (const Item& it : f.items) {
                // Background fills, lines, boxes, images and pies must sit outside a text object.
                // Plain text without a background keeps the open one.
                if (it.tipo != TipoItem::Texto || it.fondo.isValid())
                    CerrarTexto(c);
                switch (it.tipo) {
                case TipoItem::Texto:
                    if (it.fondo.isValid()) {
                        Relleno(c, it.fondo);
                        c += Rect(it.rect) + "f\n";
                    }
                    if (!it.texto.isEmpty())
                        Texto(c, it);
                    break;
                case TipoItem::Linea:
                    // The stroke colour is not tracked and is written each time. Width is 0.25 mm
                    // in points. The line runs from top-left to bottom-right, so a rect of zero
                    // height gives a horizontal line.
                    c += Color(it.color.isValid() ? it.color : QColor(Qt::black), "RG") + Num(0.25 * kPt) + " w "
                        + Num(X(it.rect.left())) + ' ' + Num(Y(it.rect.top())) + " m " + Num(X(it.rect.right())) + ' '
                        + Num(Y(it.rect.bottom())) + " l S\n";
                    break;
                case TipoItem::Caja:
                    if (it.fondo.isValid()) {
                        Relleno(c, it.fondo);
                        c += Rect(it.rect) + "f\n";
                    }
                    if (it.color.isValid())
                        c += Color(it.color, "RG") + Num(0.25 * kPt) + " w " + Rect(it.rect) + "S\n";
                    break;
                case TipoItem::Imagen: {
                    const QImage& img = m_doc.imagenes.at(it.recurso);
                    if (img.isNull())
                        break;
                    // The image is scaled to fit while keeping its aspect ratio, and anchored at
                    // the top-left. cm maps the unit square to that size with its bottom at
                    // top+height. q/Q restore the matrix afterwards.
                    const QSizeF s = QSizeF(img.size()).scaled(it.rect.size(), Qt::KeepAspectRatio);
                    c += "q " + Num(s.width() * kPt) + " 0 0 " + Num(s.height() * kPt) + ' ' + Num(X(it.rect.left()))
                        + ' ' + Num(Y(it.rect.top() + s.height())) + " cm /Im" + QByteArray::number(it.recurso)
                        + " Do Q\n";
                    break;
                }
                case TipoItem::Pastel:
                    Pastel(c, m_doc.pasteles.at(it.recurso), it.rect, it.letra);
                    // Pastel ends with a label, which leaves a text object open.
                    CerrarTexto(c);
                    break;
                }
            }
        CerrarTexto(c);
        return c;
    }

    const Documento& m_doc;
    QIODevice& m_out;
    std::vector<Medidas> m_medidas;
    std::vector<qint64> m_objetos;
    qint64 m_pos = 0;
    bool m_enTexto = false;
    int m_letra = -1;
    QRgb m_colorTexto = 1;
};

} // namespace

bool EscribirPdfDirecto(const Documento& doc, QIODevice& salida)
{
    Pdf pdf(doc, salida);
    // Returns false with nothing written when a text falls outside WinAnsi, so the caller can
    // still use the painter engine. Returns true once the whole file is written.
    if (!pdf.Soportado())
        return false;
    pdf.Escribir();
    return true;
}

} // namespace peln::informe
