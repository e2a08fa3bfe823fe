#pragma once
// Lays a range of a sheet out on printer pages and paints them: columns and
// rows at their widths and heights times the print scale, pages taken down
// first and then across, as spreadsheets print. When the columns take more than
// one page across, the range's first column (the row labels) is repeated at the
// left of every page after the first, so each figure keeps its label. A column
// is printed as wide as its widest figure needs; a figure that still does not fit
// prints the fill mark, never some of its digits.

#include "Libro.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace peln {

class ImpresionHoja {
public:
    // escala: 0.5 prints at 50 %.
    ImpresionHoja(const Libro& libro, const Hoja& hoja, const Rango& rango, double escala);

    // The range's width in points at 100 %, its columns widened for their figures.
    double anchoPuntos() const;
    void setEscala(double escala) { m_escala = escala; }

    // Splits the range for a printable area of `area` device pixels at `ppp` dots per inch.
    void Paginar(const QSizeF& area, double ppp);
    int paginas() const { return static_cast<int>(m_bandasFilas.size() * m_bandasColumnas.size()); }
    // Paints page n (0-based) with its top left corner at the painter's origin.
    void PintarPagina(QPainter& p, int n) const;

private:
    struct Banda {
        int desde, hasta; // inclusive
    };
    double anchoColumna(int c) const; // device pixels
    // Paints cell (f, c) in r.
    void pintarCelda(QPainter& p, int f, int c, const QRectF& r) const;
    double altoFila(int f) const;
    static std::vector<Banda> Bandas(int desde, int hasta, double limite, const std::function<double(int)>& tam);

    const Libro& m_libro;
    const Hoja& m_hoja;
    Rango m_rango;
    double m_escala;
    std::vector<double> m_anchos; // points at 100 %, from the range's first column
    double m_ppp = 72;
    std::vector<Banda> m_bandasFilas, m_bandasColumnas;
    bool m_repetirRotulos = false;
};

// Sizes shared by the grid and the printout: a column of `caracteres` is
// caracteres * 7 + 5 pixels wide at 96 dpi; rows default to 15 points.
double PixelesColumna(const Hoja& h, int col);
double PuntosFila(const Hoja& h, int fila);

// Numbers and dates: what a spreadsheet never shows cut.
bool EsCifra(const Celda& c);
// A cell's font at `puntos`.
QFont FuenteCelda(const Formato& f, double puntos);
// A figure's text in a cell `ancho` wide as `fm` measures it: the text when it fits, else the
// fill mark "#" repeated across the cell, as spreadsheets show a number too wide for its column.
QString TextoQueCabe(const QString& texto, const QFontMetricsF& fm, double ancho);

} // namespace peln
