// Spreadsheet device: each printed line becomes a row and each item anchor a
// column, numbers and dates stay values; the workbook writer stores it as .xlsx.
// The page header is kept once, at the top, as the sheet's title block; page footers and
// page numbers belong to paper and stay out. Each column is made as wide as the widest
// text or number it shows, so no total reads "###".

#include "reports/motor/Exportar.h"

#include "libro/ArchivoLibro.h"
#include "libro/Libro.h"
#include "reports/motor/Formatear.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace peln::informe {

namespace {

bool Incluida(const Franja& f, int pagina)
{
    if (f.tipo == TipoFranja::PiePagina)
        return false;
    return pagina == 0 || f.tipo != TipoFranja::EncabezadoPagina;
}

// A text of the sheet: what the report printed but its page numbers.
bool VaEnLaHoja(const Item& it)
{
    return it.tipo == TipoItem::Texto && !it.numeroPagina;
}

long Ancla(const Item& it)
{
    const double x = it.alineacion == Alineacion::Derecha ? it.rect.right()
        : it.alineacion == Alineacion::Centro             ? it.rect.center().x()
                                                          : it.rect.left();
    return std::lround(x);
}

// A report picture as a spreadsheet number format: "%" is a literal in reports.
QString FormatoHoja(const QString& patron)
{
    if (patron.isEmpty())
        return {};
    static const QRegularExpression printf(
        QStringLiteral("%-?\\d*(?:\\.(\\d+))?([dufnmg])"), QRegularExpression::CaseInsensitiveOption);
    const auto m = printf.match(patron);
    if (m.hasMatch()) {
        const int dec = m.hasCaptured(1) ? m.captured(1).toInt() : 2;
        const QChar t = m.captured(2).toLower()[0];
        QString f = t == u'd' || t == u'u' ? QStringLiteral("0")
                                           : (t == u'f' ? QStringLiteral("0") : QStringLiteral("#,##0"));
        if (t != u'd' && t != u'u' && dec > 0)
            f += u'.' + QString(dec, u'0');
        return t == u'm' ? QStringLiteral("\"$\"") + f : f;
    }
    QString f = patron;
    // "#,#" shows nothing at all for a zero, which leaves a lone "$": the sheet shows the 0.
    if (!f.contains(u'0'))
        f.replace(QStringLiteral("#,#"), QStringLiteral("#,##0"));
    return f.replace(QStringLiteral("%"), QStringLiteral("\\%"));
}

// A value the sheet keeps as a number (or a date), not as the text the report printed.
bool EsNumero(const QVariant& v)
{
    return v.isValid() && !v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Bool;
}

} // namespace

QString EscribirHoja(const Documento& doc, const QString& ruta)
{
    std::set<long> anclas;
    for (int p = 0; p < doc.NumPaginas(); ++p)
        for (const Franja& f : doc.paginas[p].franjas)
            if (Incluida(f, p))
                for (const Item& it : f.items)
                    if (VaEnLaHoja(it))
                        anclas.insert(Ancla(it));
    std::map<long, int> columna;
    for (long a : anclas)
        columna.emplace(a, static_cast<int>(columna.size()));

    Libro libro;
    QString nombre = doc.titulo.left(31);
    nombre.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "));
    Hoja& hoja = libro.agregarHoja(nombre.trimmed().isEmpty() ? QStringLiteral("Reporte") : nombre);
    libro.hojaActiva = static_cast<int>(libro.hojas.size()) - 1;
    int fila = 0;
    std::map<int, double> anchos;
    for (int p = 0; p < doc.NumPaginas(); ++p)
        for (const Franja& f : doc.paginas[p].franjas) {
            if (!Incluida(f, p))
                continue;
            std::vector<const Item*> items;
            for (const Item& it : f.items)
                if (VaEnLaHoja(it) && (!it.texto.isEmpty() || EsNumero(it.valor)))
                    items.push_back(&it);
            std::stable_sort(
                items.begin(), items.end(), [](const Item* a, const Item* b) { return a->rect.top() < b->rect.top(); });
            double top = -1;
            for (const Item* it : items) {
                if (top >= 0 && it->rect.top() - top > 0.5)
                    ++fila;
                top = top < 0 || it->rect.top() - top > 0.5 ? it->rect.top() : top;
                Formato fmt;
                fmt.negrita = doc.letras.at(it->letra).negrita;
                const QVariant& v = it->valor;
                const bool valor = EsNumero(v);
                if (valor) {
                    fmt.formatoNumero = FormatoHoja(it->formato);
                    if (fmt.formatoNumero.isEmpty() && Celda::DeValor(v).tipo == TipoCelda::Numero)
                        fmt.formatoNumero = CodigoLibroNumero(v.toDouble());
                }
                const std::uint32_t idx = libro.formato(fmt);
                const int col = columna.at(Ancla(*it));
                const Celda celda = valor ? Celda::DeValor(v, idx) : Celda::DeTexto(it->texto, idx);
                hoja.poner(fila, col, celda);
                // As the report prints it and as the sheet shows it, whichever is wider.
                const double ancho = std::max(
                    AnchoTexto(it->texto, fmt.negrita), valor ? AnchoTexto(TextoCelda(celda, fmt), fmt.negrita) : 0.0);
                double& actual = anchos[col];
                actual = std::max(actual, ancho);
            }
            if (!items.empty())
                ++fila;
        }
    for (const auto& [a, c] : columna)
        hoja.anchos[c]
            = std::clamp(anchos.count(c) ? anchos.at(c) : AnchoColumnaMinimo, AnchoColumnaMinimo, AnchoColumnaMaximo);
    return GuardarLibro(libro, ruta);
}

} // namespace peln::informe
