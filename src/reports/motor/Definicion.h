#pragma once
// A report declared as plain data: page setup, bands (title, page header and
// footer, sections with nested groups, detail, summary), elements placed in
// millimetres inside their band, running sums and report variables. The layout
// engine turns it into a Documento; callbacks only compute values and texts.

#include "data/Regional.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

namespace peln::informe {

enum class Papel { Carta, A4 };
// The paper of the regional setting in force: every report prints on it.
inline Papel PapelRegional()
{
    return Regional::Actual().papel == Regional::Papel::Carta ? Papel::Carta : Papel::A4;
}
enum class Orientacion { Vertical, Horizontal };
enum class Alineacion : std::uint8_t { Izquierda, Centro, Derecha };

struct Letra {
    QString familia = QStringLiteral("Arial");
    double puntos = 8;
    bool negrita = false;
    bool cursiva = false;
    bool operator==(const Letra&) const = default;
};

// What a callback may read while the report is laid out.
class Contexto {
public:
    virtual ~Contexto() = default;
    // A field of the section's current row (in a group or section footer, its last row),
    // by name without regard to case; null when there is no row.
    virtual QVariant Campo(const QString& nombre) const = 0;
    virtual double Suma(const QString& nombre) const = 0;
    virtual QVariant Variable(const QString& nombre) const = 0;
    virtual int Pagina() const = 0;
    // Rows of the current section read so far.
    virtual int Fila() const = 0;
    virtual const Regional& regional() const = 0;
};

using Condicion = std::function<bool(const Contexto&)>;
using Calculo = std::function<QVariant(const Contexto&)>;
using Formateador = std::function<QString(const QVariant& valor, const Contexto&)>;
using Porciones = std::vector<std::pair<QString, double>>;

enum class Origen : std::uint8_t {
    Texto,
    Campo,
    Suma,
    Variable,
    Calculado,
    Pagina,
    Fecha,
    Linea,
    Caja,
    Imagen,
    Pastel
};

struct Elemento {
    Origen origen = Origen::Texto;
    // Literal text; field, sum or variable name; page template with {pagina} and {paginas}.
    QString texto;
    QRectF rect; // millimetres inside the band
    Alineacion alineacion = Alineacion::Izquierda;
    Letra letra;
    QColor color = Qt::black;
    QColor fondo; // invalid: no fill
    QString formato;
    Formateador formatear; // wins over formato
    Calculo calcular; // Origen::Calculado
    Condicion visible; // printed only when it holds
    bool suprimirCero = false; // a zero or null value prints nothing
    // A text wider than the box wraps at blanks onto the lines the box's height holds; what still
    // does not fit is cut after a whole word, with "…". Measured by the built-in widths.
    bool ajustarPalabras = false;
    QImage imagen;
    std::function<Porciones(const Contexto&)> porciones; // Origen::Pastel

    static Elemento Texto(const QString& texto, QRectF rect, Alineacion a = Alineacion::Izquierda);
    static Elemento Campo(
        const QString& campo, QRectF rect, const QString& formato = {}, Alineacion a = Alineacion::Izquierda);
    static Elemento Suma(
        const QString& suma, QRectF rect, const QString& formato = {}, Alineacion a = Alineacion::Derecha);
    static Elemento Variable(
        const QString& variable, QRectF rect, const QString& formato = {}, Alineacion a = Alineacion::Derecha);
    static Elemento Calculado(
        Calculo calculo, QRectF rect, const QString& formato = {}, Alineacion a = Alineacion::Izquierda);
    // "Pagina x de y" by default.
    static Elemento Pagina(QRectF rect, const QString& plantilla = QStringLiteral("Pagina {pagina} de {paginas}"),
        Alineacion a = Alineacion::Derecha);
    // The print date of the report.
    static Elemento Fecha(
        QRectF rect, const QString& formato = QStringLiteral("dd/mmm/yyyy"), Alineacion a = Alineacion::Derecha);
    static Elemento Linea(QRectF rect);
    static Elemento Caja(QRectF rect, QColor fondo);
    static Elemento Imagen(const QImage& imagen, QRectF rect);
    static Elemento Pastel(std::function<Porciones(const Contexto&)> porciones, QRectF rect);

    Elemento& Negrita(bool b = true)
    {
        letra.negrita = b;
        return *this;
    }
    Elemento& Puntos(double p)
    {
        letra.puntos = p;
        return *this;
    }
    Elemento& Fondo(QColor c)
    {
        fondo = c;
        return *this;
    }
    Elemento& Color(QColor c)
    {
        color = c;
        return *this;
    }
    Elemento& SinCero()
    {
        suprimirCero = true;
        return *this;
    }
    Elemento& AjustarPalabras()
    {
        ajustarPalabras = true;
        return *this;
    }
    Elemento& Visible(Condicion c)
    {
        visible = std::move(c);
        return *this;
    }
    Elemento& Formatear(Formateador f)
    {
        formatear = std::move(f);
        return *this;
    }
};

struct Banda {
    double alto = 0; // millimetres; 0: the band is not printed
    std::vector<Elemento> elementos;
    Condicion imprimir; // the band prints only when it holds
    bool saltoAntes = false; // starts a new page

    Banda() = default;
    explicit Banda(double altoMm)
        : alto(altoMm)
    {
    }
    Banda& Agregar(Elemento e)
    {
        elementos.push_back(std::move(e));
        return *this;
    }
};

struct Grupo {
    QString campo; // a new group starts when this field changes
    Banda encabezado;
    Banda pie;
    bool nuevaPagina = false; // each group after the first starts a page
    bool repetirEncabezado = false; // the header again at the top of each page the group runs onto
    // Kept together: a group that would run onto the next page starts on a new one instead, when
    // the whole of it (header, rows, inner groups, footer) fits on one page.
    bool mantenerJunto = false;
    QString esquema; // field named in the outline; empty: the group field
};

struct Suma {
    QString nombre;
    QString campo; // null reads as 0
    Calculo valor; // instead of campo
    QString reiniciarEn; // group field whose start resets it; empty: the whole report
};

struct Seccion {
    QString fuente; // name of the row source; empty: the main one
    Banda encabezado; // once before the rows
    std::vector<Grupo> grupos; // outermost first
    Banda detalle;
    Banda pie; // once after the rows
    std::vector<Suma> sumas;
};

struct DefinicionReporte {
    QString titulo;
    Papel papel = PapelRegional();
    Orientacion orientacion = Orientacion::Vertical;
    QMarginsF margenes{10, 10, 10, 10}; // millimetres
    Banda bandaTitulo; // first page only, above the page header
    Banda encabezadoPagina;
    Banda piePagina;
    std::vector<Seccion> secciones;
    Banda resumen; // once at the end, after the last section
    QVariantMap variables;
    QDateTime fechaImpresion; // invalid: the moment it is prepared
    // Default export: file name without folder and the device's extension ("Escenarios", "html").
    QString archivoExportacion;
    QString formatoExportacion = QStringLiteral("html");

    // The first section, created when missing.
    Seccion& Principal();
    // Width of the printable area in millimetres, for laying out columns.
    double AnchoUtil() const;
};

// Paper size in millimetres for the orientation.
QSizeF TamanoPapel(Papel papel, Orientacion orientacion);

} // namespace peln::informe
