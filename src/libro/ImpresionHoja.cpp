/*
 * Lays out and paints a sheet's range for printing. The constructor fixes each column's width in
 * points at 100 %, widened for the figures in it; Paginar must run before paginas or PintarPagina,
 * since it sets m_ppp and splits rows and columns into bands from altoFila and anchoColumna.
 * PintarPagina turns a page number into a band of rows and a band of columns, draws merged ranges
 * once from their first cell visible on the page, and leaves each cell's border, font, alignment
 * and fill mark to pintarCelda.
 */
#include "ImpresionHoja.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace peln {

namespace {
constexpr double AnchoPorDefecto = 8.43; // characters
constexpr double AltoPorDefecto = 15; // points
constexpr double FuentePorDefecto = 10; // points
constexpr double MargenTexto = 2; // pixels at 96 dpi, each side of a cell's text
// Figures are measured in a font this many pixels per point, so no screen's hinting counts.
constexpr int PixelesPorPunto = 100;
} // namespace

bool EsCifra(const Celda& c)
{
    return c.tipo == TipoCelda::Numero || c.tipo == TipoCelda::Fecha;
}

QFont FuenteCelda(const Formato& f, double puntos)
{
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPointSizeF(puntos);
    fuente.setBold(f.negrita);
    fuente.setItalic(f.cursiva);
    return fuente;
}

QString TextoQueCabe(const QString& texto, const QFontMetricsF& fm, double ancho)
{
    if (fm.horizontalAdvance(texto) <= ancho)
        return texto;
    const double almohadilla = fm.horizontalAdvance(u'#');
    // How many fill marks fit: with `ancho` 30 and a '#' 7 wide, 4 marks; at least one even when
    // none fits, and one when '#' measures nothing.
    const int n = almohadilla > 0 ? static_cast<int>(ancho / almohadilla) : 1;
    return QString(std::max(1, n), u'#');
}

double PixelesColumna(const Hoja& h, int col)
{
    const auto i = h.anchos.find(col);
    const double caracteres = i == h.anchos.end() ? AnchoPorDefecto : i->second;
    // With the default 8.43 characters: 8.43 * 7 + 5 = 64.01 pixels. A width of 0 or less gives 0
    // pixels, without the 5 of padding.
    return caracteres <= 0 ? 0 : caracteres * 7 + 5;
}

double PuntosFila(const Hoja& h, int fila)
{
    const auto i = h.altos.find(fila);
    return i == h.altos.end() ? AltoPorDefecto : i->second;
}

ImpresionHoja::ImpresionHoja(const Libro& libro, const Hoja& hoja, const Rango& rango, double escala)
    : m_libro(libro)
    , m_hoja(hoja)
    , m_rango(rango)
    , m_escala(escala)
{
    // Pixels at 96 dpi to points: 64.01 * 72 / 96 is about 48 points. Index 0 of m_anchos is
    // rango.col1.
    for (int c = rango.col1; c <= rango.col2; ++c)
        m_anchos.push_back(PixelesColumna(hoja, c) * 72.0 / 96.0);
    // A figure alone in its cell widens its column to its text and the cell's margins.
    std::set<std::pair<int, int>> combinadas;
    // The top-left cell of a merge wider than one column is skipped below: its text spreads across
    // the merge, so it does not widen its own column.
    for (const Rango& r : hoja.combinaciones)
        if (r.col2 > r.col1)
            combinadas.insert({r.fila1, r.col1});
    // One set of metrics per format id, so each format's font is built only once.
    std::map<std::uint32_t, QFontMetricsF> metricas;
    // Both text margins in points plus 1.5: 2 * 2 * 0.75 + 1.5 = 4.5 points.
    const double margenes = 2 * MargenTexto * 72.0 / 96.0 + 1.5;
    for (const FilaHoja& f : hoja.filas()) {
        if (f.fila < rango.fila1 || f.fila > rango.fila2)
            continue;
        for (const CeldaEnFila& c : f.celdas) {
            if (c.col < rango.col1 || c.col > rango.col2 || !EsCifra(c.celda) || combinadas.count({f.fila, c.col}))
                continue;
            const Formato& fmt = libro.formatoDe(c.celda.formato);
            auto m = metricas.find(c.celda.formato);
            if (m == metricas.end()) {
                QFont fuente = FuenteCelda(fmt, FuentePorDefecto);
                // A 10-point font measures at 1000 pixels; dividing the advance by PixelesPorPunto
                // gives points.
                fuente.setPixelSize(
                    static_cast<int>((fmt.tamFuente > 0 ? fmt.tamFuente : FuentePorDefecto) * PixelesPorPunto));
                m = metricas.emplace(c.celda.formato, QFontMetricsF(fuente)).first;
            }
            const double puntos = m->second.horizontalAdvance(TextoCelda(c.celda, fmt)) / PixelesPorPunto;
            double& ancho = m_anchos[c.col - rango.col1];
            ancho = std::max(ancho, puntos + margenes);
        }
    }
}

double ImpresionHoja::anchoPuntos() const
{
    double total = 0;
    for (double a : m_anchos)
        total += a;
    return total;
}

double ImpresionHoja::anchoColumna(int c) const
{
    // Points times scale times device dots per inch: 48 points at 0.5 and 600 dpi give 48 * 0.5 *
    // 600 / 72 = 200 pixels. at() throws for a column outside the range.
    return m_anchos.at(c - m_rango.col1) * m_escala * m_ppp / 72.0;
}

double ImpresionHoja::altoFila(int f) const
{
    return PuntosFila(m_hoja, f) * m_escala * m_ppp / 72.0;
}

std::vector<ImpresionHoja::Banda> ImpresionHoja::Bandas(
    int desde, int hasta, double limite, const std::function<double(int)>& tam)
{
    std::vector<Banda> bandas;
    int inicio = desde;
    double usado = 0;
    // Sizes 40, 40 and 40 with a limit of 100 give bands {0,1} and {2,2}. An empty range gives no
    // bands, so paginas() is 0.
    for (int i = desde; i <= hasta; ++i) {
        const double t = tam(i);
        // A band holds at least one row or column, however large.
        if (i > inicio && usado + t > limite) {
            bandas.push_back({inicio, i - 1});
            inicio = i;
            usado = 0;
        }
        usado += t;
    }
    if (hasta >= desde)
        bandas.push_back({inicio, hasta});
    return bandas;
}

void ImpresionHoja::Paginar(const QSizeF& area, double ppp)
{
    m_ppp = ppp;
    m_bandasFilas = Bandas(m_rango.fila1, m_rango.fila2, area.height(), [this](int f) { return altoFila(f); });
    const auto ancho = [this](int c) { return anchoColumna(c); };
    m_bandasColumnas = Bandas(m_rango.col1, m_rango.col2, area.width(), ancho);
    // Pages after the first across repeat the labels, when they leave room for figures.
    const double rotulos = anchoColumna(m_rango.col1);
    // Labels repeat only when there is more than one page across and the label column takes at
    // most half the width.
    m_repetirRotulos = m_bandasColumnas.size() > 1 && rotulos <= area.width() / 2;
    if (m_repetirRotulos) {
        // The first band keeps its columns, the label column among them; the rest are split again
        // in the width left over after the repeated label.
        const int siguiente = m_bandasColumnas.front().hasta + 1;
        m_bandasColumnas.resize(1);
        for (const Banda& b : Bandas(siguiente, m_rango.col2, area.width() - rotulos, ancho))
            m_bandasColumnas.push_back(b);
    }
}

void ImpresionHoja::pintarCelda(QPainter& p, int f, int c, const QRectF& r) const
{
    // A pen of width 0 draws a one-pixel grid line at any scale.
    p.setPen(QPen(QColor(192, 192, 192), 0));
    p.drawRect(r);
    const Celda& celda = m_hoja.celda(f, c);
    if (celda.vacia())
        return;
    const Formato& fmt = m_libro.formatoDe(celda.formato);
    const QFont fuente = FuenteCelda(
        fmt, (fmt.tamFuente > 0 ? fmt.tamFuente : FuentePorDefecto) * m_escala * m_ppp / p.device()->logicalDpiY());
    p.setFont(fuente);
    p.setPen(Qt::black);
    Qt::Alignment al = Qt::AlignVCenter;
    switch (fmt.alineacion) {
    case Alineacion::Izquierda:
        al |= Qt::AlignLeft;
        break;
    case Alineacion::Centro:
        al |= Qt::AlignHCenter;
        break;
    case Alineacion::Derecha:
        al |= Qt::AlignRight;
        break;
    case Alineacion::General:
        // General alignment puts text left and figures right.
        al |= celda.tipo == TipoCelda::Texto ? Qt::AlignLeft : Qt::AlignRight;
        break;
    }
    // MargenTexto is in 96-dpi pixels, so it is turned into device pixels here.
    const double margen = MargenTexto * m_escala * m_ppp / 96.0;
    const QRectF caja = r.adjusted(margen, 0, -margen, 0);
    QString texto = TextoCelda(celda, fmt);
    if (EsCifra(celda))
        texto = TextoQueCabe(texto, QFontMetricsF(fuente, p.device()), caja.width());
    p.drawText(caja, int(al), texto);
}

void ImpresionHoja::PintarPagina(QPainter& p, int n) const
{
    if (n < 0 || n >= paginas())
        return;
    // Pages go down first: with 3 bands of rows, page 4 is band 1 down in the second band across.
    const std::size_t across = n / m_bandasFilas.size();
    const Banda& filas = m_bandasFilas[n % m_bandasFilas.size()];
    const Banda& cols = m_bandasColumnas[across];
    const bool rotulos = m_repetirRotulos && across > 0;
    p.save();
    double y = 0;
    for (int f = filas.desde; f <= filas.hasta; ++f) {
        const double alto = altoFila(f);
        double x = 0;
        if (rotulos) {
            // A merged range across the labels is printed with the range, not as a label.
            const double ancho = anchoColumna(m_rango.col1);
            // A merge that starts at or before the label column and runs past it is not painted as
            // a label.
            const bool combinada
                = std::any_of(m_hoja.combinaciones.begin(), m_hoja.combinaciones.end(), [&](const Rango& r) {
                      return f >= r.fila1 && f <= r.fila2 && r.col1 <= m_rango.col1 && r.col2 > m_rango.col1;
                  });
            if (!combinada)
                pintarCelda(p, f, m_rango.col1, QRectF(x, y, ancho, alto));
            x += ancho;
        }
        for (int c = cols.desde; c <= cols.hasta; ++c) {
            const double ancho = anchoColumna(c);
            // A merged range prints its first cell's text across its columns and rows on the page; the
            // cells it covers print nothing of their own.
            const Rango* combinada = nullptr;
            for (const Rango& r : m_hoja.combinaciones)
                if (f >= r.fila1 && f <= r.fila2 && c >= r.col1 && c <= r.col2)
                    combinada = &r;
            if (!combinada) {
                pintarCelda(p, f, c, QRectF(x, y, ancho, alto));
            } else if (f == std::max(combinada->fila1, filas.desde) && c == std::max(combinada->col1, cols.desde)) {
                double w = 0, h = 0;
                for (int k = c; k <= std::min(combinada->col2, cols.hasta); ++k)
                    w += anchoColumna(k);
                for (int k = f; k <= std::min(combinada->fila2, filas.hasta); ++k)
                    h += altoFila(k);
                // The text always comes from the merge's top-left cell, even when that cell is on
                // another page.
                pintarCelda(p, combinada->fila1, combinada->col1, QRectF(x, y, w, h));
            }
            x += ancho;
        }
        y += alto;
    }
    p.restore();
}

} // namespace peln
