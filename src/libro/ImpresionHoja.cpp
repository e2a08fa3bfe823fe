#include "ImpresionHoja.h"

#include <QFont>
#include <QPainter>
#include <functional>

namespace peln {

namespace {
constexpr double AnchoPorDefecto = 8.43; // characters
constexpr double AltoPorDefecto = 15; // points
constexpr double FuentePorDefecto = 10; // points
} // namespace

double PixelesColumna(const Hoja& h, int col)
{
    const auto i = h.anchos.find(col);
    const double caracteres = i == h.anchos.end() ? AnchoPorDefecto : i->second;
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
}

double ImpresionHoja::anchoColumna(int c) const
{
    return PixelesColumna(m_hoja, c) * 72.0 / 96.0 * m_escala * m_ppp / 72.0;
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
    m_repetirRotulos = m_bandasColumnas.size() > 1 && rotulos <= area.width() / 2;
    if (m_repetirRotulos) {
        const int siguiente = m_bandasColumnas.front().hasta + 1;
        m_bandasColumnas.resize(1);
        for (const Banda& b : Bandas(siguiente, m_rango.col2, area.width() - rotulos, ancho))
            m_bandasColumnas.push_back(b);
    }
}

void ImpresionHoja::pintarCelda(QPainter& p, int f, int c, const QRectF& r) const
{
    p.setPen(QPen(QColor(192, 192, 192), 0));
    p.drawRect(r);
    const Celda& celda = m_hoja.celda(f, c);
    if (celda.vacia())
        return;
    const Formato& fmt = m_libro.formatoDe(celda.formato);
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPointSizeF(
        (fmt.tamFuente > 0 ? fmt.tamFuente : FuentePorDefecto) * m_escala * m_ppp / p.device()->logicalDpiY());
    fuente.setBold(fmt.negrita);
    fuente.setItalic(fmt.cursiva);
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
        al |= celda.tipo == TipoCelda::Texto ? Qt::AlignLeft : Qt::AlignRight;
        break;
    }
    const double margen = 2 * m_escala * m_ppp / 96.0;
    p.drawText(r.adjusted(margen, 0, -margen, 0), int(al), TextoCelda(celda, fmt));
}

void ImpresionHoja::PintarPagina(QPainter& p, int n) const
{
    if (n < 0 || n >= paginas())
        return;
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
            const double ancho = anchoColumna(m_rango.col1);
            pintarCelda(p, f, m_rango.col1, QRectF(x, y, ancho, alto));
            x += ancho;
        }
        for (int c = cols.desde; c <= cols.hasta; ++c) {
            const double ancho = anchoColumna(c);
            pintarCelda(p, f, c, QRectF(x, y, ancho, alto));
            x += ancho;
        }
        y += alto;
    }
    p.restore();
}

} // namespace peln
