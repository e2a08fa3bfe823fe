#pragma once
// A prepared report: pages of printed bands, each band a list of items placed in
// millimetres on the page. No pixels are kept; devices draw or write from it.

#include "reports/motor/Definicion.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace peln::informe {

enum class TipoItem : std::uint8_t { Texto, Linea, Caja, Imagen, Pastel };

enum class TipoFranja : std::uint8_t {
    Titulo,
    EncabezadoPagina,
    EncabezadoSeccion,
    EncabezadoGrupo,
    Detalle,
    PieGrupo,
    PieSeccion,
    Resumen,
    PiePagina
};

struct Item {
    TipoItem tipo = TipoItem::Texto;
    Alineacion alineacion = Alineacion::Izquierda;
    std::uint16_t letra = 0; // index into Documento::letras
    int recurso = -1; // image or pie index
    QRectF rect; // millimetres on the page
    QString texto;
    QVariant valor; // the value behind the text (numbers stay numbers in spreadsheets)
    QString formato; // the element's picture, for spreadsheets
    QColor color;
    QColor fondo;
    bool numeroPagina = false; // "Pagina x de y": paper only, never a spreadsheet's cell
};

// One printed band.
struct Franja {
    TipoFranja tipo = TipoFranja::Detalle;
    int nivel = 0; // group depth of group headers and footers
    double y = 0;
    double alto = 0;
    std::vector<Item> items;
};

struct PaginaDoc {
    std::vector<Franja> franjas;
};

struct NodoEsquema {
    QString texto;
    int nivel = 0; // 0: a page, 1 and deeper: groups
    int pagina = 0; // 0-based
    double y = 0;
};

// Pie legends and colours, the same on every device.
double TotalPorciones(const Porciones& p);
QString EtiquetaPorcion(const Porciones& p, std::size_t i); // "Red  66,7%"
QColor ColorPorcion(std::size_t i);

struct Documento {
    QString titulo;
    QSizeF papel; // millimetres, as oriented
    Papel tipoPapel = Papel::A4;
    Orientacion orientacion = Orientacion::Vertical;
    QMarginsF margenes;
    QString archivoExportacion;
    QString formatoExportacion;
    std::vector<Letra> letras;
    std::vector<PaginaDoc> paginas;
    std::vector<NodoEsquema> esquema;
    std::vector<QImage> imagenes;
    std::vector<Porciones> pasteles;

    int NumPaginas() const { return static_cast<int>(paginas.size()); }
    // The texts of one page, top to bottom and left to right within each band.
    QStringList Textos(int pagina) const;
};

} // namespace peln::informe
