/*
 * Paints one Documento page through a QPainter on any device, converting millimetres to pixels by
 * the device's logical DPI. The constructor builds a QFont and QFontMetricsF per Letra and, for
 * PDF and raster engines, raw fonts as well. One-line texts are turned into glyphs through those
 * raw fonts and collected into batches keyed by letter and colour. Pagina draws each band's items
 * in order and then flushes the batches, so the band's batched text lands above that band's fills
 * and shapes; other texts are drawn at once with drawText. ImagenPagina renders a page into a
 * white image at a given DPI.
 */
#include "reports/motor/Pintor.h"

#include "reports/motor/MetricasLetra.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace peln::informe {

namespace {

QFont Fuente(const Letra& l)
{
    // The family comes from FamiliaPintada so painted widths follow the built-in metrics. The size
    // is in points.
    QFont f(FamiliaPintada(l));
    f.setPointSizeF(l.puntos);
    f.setBold(l.negrita);
    f.setItalic(l.cursiva);
    return f;
}

class Pintor {
public:
    Pintor(QPainter& p, const Documento& doc)
        : m_p(p)
        , m_doc(doc)
    {
        QPaintDevice* d = p.device();
        // Pixels per millimetre: 300 dpi gives about 11.81.
        m_sx = d->logicalDpiX() / 25.4;
        m_sy = d->logicalDpiY() / 25.4;
        for (const Letra& l : doc.letras) {
            m_fuentes.push_back(Fuente(l));
            m_metricas.emplace_back(m_fuentes.back(), d);
        }
        // Glyph runs skip text shaping; only engines that keep glyphs (PDF, printer, images) take them,
        // the SVG engine writes the characters of a text and has none in a glyph run.
        const QPaintEngine* motor = p.paintEngine();
        if (motor && (motor->type() == QPaintEngine::Pdf || motor->type() == QPaintEngine::Raster)) {
            m_glifos.resize(doc.letras.size());
            for (std::size_t i = 0; i < doc.letras.size(); ++i) {
                m_glifos[i].fuente = QRawFont::fromFont(m_fuentes[i]);
                // Pixel size for the raw font: 10 pt at 300 dpi gives 41.67 px, the same size the
                // QFont has on that device.
                m_glifos[i].fuente.setPixelSize(doc.letras[i].puntos * d->logicalDpiY() / 72.0);
            }
        }
    }

    QRectF Px(const QRectF& mm) const { return {mm.x() * m_sx, mm.y() * m_sy, mm.width() * m_sx, mm.height() * m_sy}; }

    void Pagina(int n)
    {
        for (const Franja& f : m_doc.paginas[n].franjas) {
            for (const Item& it : f.items)
                Dibujar(it);
            // Batches are flushed after every band, so a later band's fills can cover earlier
            // text.
            Tandas();
        }
    }

private:
    struct Glifo {
        quint32 indice = 0;
        double avance = -1; // < 0: not looked up yet
    };
    struct Glifos {
        QRawFont fuente;
        // Characters below 256 are cached in the array and all others in the map.
        std::array<Glifo, 256> latinos{};
        std::map<char16_t, Glifo> otros;
    };
    // Glyphs of one font and colour in one band, drawn as one run.
    struct Tanda {
        QList<quint32> indices;
        QList<QPointF> posiciones;
    };

    const Glifo& GlifoDe(Glifos& g, char16_t c)
    {
        // The lookup is done once per character. Index 0 stays when the font has no glyph for it.
        Glifo& gl = c < 256 ? g.latinos[c] : g.otros[c];
        if (gl.avance < 0) {
            const QChar ch(c);
            int n = 1;
            g.fuente.glyphIndexesForChars(&ch, 1, &gl.indice, &n);
            const QList<QPointF> avances = g.fuente.advancesForGlyphIndexes(QList<quint32>{gl.indice});
            gl.avance = avances.isEmpty() ? 0 : avances.first().x();
        }
        return gl;
    }

    // Places a one-line text as glyphs; false when a character needs the full text layout
    // (missing glyph, surrogate pair) or the text does not fit its box.
    bool EnTanda(const Item& it, const QRectF& r)
    {
        // Glyphs go into scratch vectors first, so a rejection midway adds nothing to the batch.
        if (m_glifos.empty() || it.texto.contains(u'\n'))
            return false;
        Glifos& g = m_glifos[it.letra];
        m_indices.clear();
        m_avances.clear();
        double ancho = 0;
        for (QChar c : it.texto) {
            if (c.isSurrogate())
                return false;
            const Glifo& gl = GlifoDe(g, c.unicode());
            if (gl.indice == 0)
                return false;
            m_indices.push_back(gl.indice);
            m_avances.push_back(gl.avance);
            ancho += gl.avance;
        }
        // A text wider than the box plus half a pixel goes to the drawText path, which elides it.
        if (ancho > r.width() + 0.5)
            return false;
        double x = r.left();
        if (it.alineacion == Alineacion::Derecha)
            x = r.right() - ancho;
        else if (it.alineacion == Alineacion::Centro)
            x = r.left() + (r.width() - ancho) / 2;
        const QFontMetricsF& fm = m_metricas[it.letra];
        // The baseline centres ascent plus descent in the box. A 40 px box with ascent 30 and
        // descent 8 gives top+1+30.
        const double y = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
        // An invalid colour batches as opaque black.
        Tanda& t = m_tandas[{it.letra, it.color.isValid() ? it.color.rgba() : qRgb(0, 0, 0)}];
        for (std::size_t i = 0; i < m_indices.size(); ++i) {
            t.indices.push_back(m_indices[i]);
            t.posiciones.push_back(QPointF(x, y));
            x += m_avances[i];
        }
        return true;
    }

    void Tandas()
    {
        for (auto& [clave, t] : m_tandas) {
            if (t.indices.isEmpty())
                continue;
            // Positions are absolute device pixels, hence the run is drawn at the origin.
            QGlyphRun run;
            run.setRawFont(m_glifos[clave.first].fuente);
            run.setGlyphIndexes(t.indices);
            run.setPositions(t.posiciones);
            m_p.setPen(QColor::fromRgba(clave.second));
            m_p.drawGlyphRun(QPointF(0, 0), run);
            // The lists are emptied but the map entries are kept for the next band.
            t.indices.clear();
            t.posiciones.clear();
        }
    }

    void Dibujar(const Item& it)
    {
        const QRectF r = Px(it.rect);
        switch (it.tipo) {
        case TipoItem::Texto:
            if (it.fondo.isValid())
                m_p.fillRect(r, it.fondo);
            Texto(it, r);
            break;
        case TipoItem::Linea:
            // Pen width is 0.25 mm in pixels.
            m_p.setPen(QPen(it.color.isValid() ? it.color : QColor(Qt::black), 0.25 * m_sx));
            m_p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case TipoItem::Caja:
            if (it.fondo.isValid())
                m_p.fillRect(r, it.fondo);
            if (it.color.isValid()) {
                m_p.setPen(QPen(it.color, 0.25 * m_sx));
                m_p.setBrush(Qt::NoBrush);
                m_p.drawRect(r);
            }
            break;
        case TipoItem::Imagen: {
            const QImage& img = m_doc.imagenes.at(it.recurso);
            if (img.isNull())
                break;
            // Scaled to fit while keeping the aspect ratio, and anchored at the top-left of the
            // box.
            const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            m_p.drawImage(QRectF(r.topLeft(), s), img);
            break;
        }
        case TipoItem::Pastel:
            Pastel(m_doc.pasteles.at(it.recurso), r, it.letra);
            break;
        }
    }

    void Fijar(int letra)
    {
        // setFont is called only on change. m_letra starts at -1, so the first call always sets
        // the font.
        if (letra != m_letra) {
            m_p.setFont(m_fuentes.at(letra));
            m_letra = letra;
        }
    }

    void Texto(const Item& it, const QRectF& r)
    {
        if (it.texto.isEmpty() || EnTanda(it, r))
            return;
        Fijar(it.letra);
        m_p.setPen(it.color.isValid() ? it.color : QColor(Qt::black));
        if (it.texto.contains(u'\n')) {
            const int h = it.alineacion == Alineacion::Derecha ? Qt::AlignRight
                : it.alineacion == Alineacion::Centro          ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
            // Multi-line text is wrapped and centred vertically by the rectangle overload of
            // drawText.
            m_p.drawText(r, h | Qt::AlignVCenter | Qt::TextWordWrap, it.texto);
            return;
        }
        // Measured placement at the baseline: much cheaper than the rectangle overload.
        const QFontMetricsF& fm = m_metricas[it.letra];
        QString texto = it.texto;
        double ancho = fm.horizontalAdvance(texto);
        if (ancho > r.width() + 0.5) {
            // The text is cut to the box width with an ellipsis, then measured again for
            // alignment.
            texto = fm.elidedText(texto, Qt::ElideRight, r.width());
            ancho = fm.horizontalAdvance(texto);
        }
        double x = r.left();
        if (it.alineacion == Alineacion::Derecha)
            x = r.right() - ancho;
        else if (it.alineacion == Alineacion::Centro)
            x = r.left() + (r.width() - ancho) / 2;
        const double y = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
        m_p.drawText(QPointF(x, y), texto);
    }

    void Pastel(const Porciones& porciones, const QRectF& r, int letra)
    {
        const double total = TotalPorciones(porciones);
        const double lado = std::min(r.height(), r.width() / 2);
        const QRectF circulo(r.left(), r.top() + (r.height() - lado) / 2, lado, lado);
        Fijar(letra);
        const QFontMetricsF& fm = m_metricas[letra];
        // Qt angles are in sixteenths of a degree. 90×16 is twelve o'clock, and a negative span
        // runs clockwise: one part of four gives −1440.
        double inicio = 90 * 16;
        double y = r.top();
        for (std::size_t i = 0; i < porciones.size(); ++i) {
            const QColor color = ColorPorcion(i);
            const double v = std::max(0.0, porciones[i].second);
            if (total > 0) {
                // Each slice is rounded on its own.
                const double arco = -v / total * 360 * 16;
                m_p.setPen(QPen(Qt::white, 0.2 * m_sx));
                m_p.setBrush(color);
                m_p.drawPie(circulo, static_cast<int>(std::lround(inicio)), static_cast<int>(std::lround(arco)));
                inicio += arco;
            }
            // Each legend row is 1.2 font heights tall. The swatch is a square the side of the
            // ascent, centred in the row.
            const double alto = fm.height() * 1.2;
            const QRectF muestra(circulo.right() + 3 * m_sx, y + (alto - fm.ascent()) / 2, fm.ascent(), fm.ascent());
            m_p.fillRect(muestra, color);
            m_p.setPen(Qt::black);
            m_p.drawText(QPointF(muestra.right() + 1.5 * m_sx, y + fm.ascent() + (alto - fm.height()) / 2),
                EtiquetaPorcion(porciones, i));
            y += alto;
        }
        // Leaves no brush behind for later boxes.
        m_p.setBrush(Qt::NoBrush);
    }

    QPainter& m_p;
    const Documento& m_doc;
    double m_sx = 1, m_sy = 1;
    std::vector<QFont> m_fuentes;
    std::vector<QFontMetricsF> m_metricas;
    int m_letra = -1;
    std::vector<Glifos> m_glifos;
    std::map<std::pair<int, QRgb>, Tanda> m_tandas;
    std::vector<quint32> m_indices;
    std::vector<double> m_avances;
};

} // namespace

void PintarPagina(QPainter& p, const Documento& doc, int pagina)
{
    // An out-of-range page draws nothing.
    if (pagina < 0 || pagina >= doc.NumPaginas())
        return;
    Pintor(p, doc).Pagina(pagina);
}

QImage ImagenPagina(const Documento& doc, int pagina, double dpi)
{
    // A4 width at 96 dpi is 210/25.4×96 = 793.7, which rounds to 794 px.
    const QSize px(static_cast<int>(std::lround(doc.papel.width() / 25.4 * dpi)),
        static_cast<int>(std::lround(doc.papel.height() / 25.4 * dpi)));
    QImage img(px, QImage::Format_RGB32);
    // Dots per metre make the image's logical DPI equal dpi, so Pintor's scale matches the pixel
    // size. 96 dpi gives 3780.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PintarPagina(p, doc, pagina);
    return img;
}

} // namespace peln::informe
