// HTML device: one XHTML file, each page a box of its paper size with every item
// placed in millimetres, so the page looks as printed; pies become inline SVG.

#include "reports/motor/Exportar.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <cmath>
#include <numbers>

namespace peln::informe {

namespace {

QString Mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString Caja(const QRectF& r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(Mm(r.left()), Mm(r.top()), Mm(r.width()), Mm(r.height()));
}

QString Css(const Documento& doc)
{
    QString css = QStringLiteral("body{background:#808080;margin:0}"
                                 ".pagina{position:relative;background:#fff;margin:8px auto;overflow:hidden}"
                                 ".i{position:absolute;white-space:pre;overflow:hidden;display:flex;align-items:center}"
                                 ".c{justify-content:center}.d{justify-content:flex-end}"
                                 "@media print{body{background:none}.pagina{margin:0;page-break-after:always}}");
    for (std::size_t i = 0; i < doc.letras.size(); ++i) {
        const Letra& l = doc.letras[i];
        css += QStringLiteral(".f%1{font-family:'%2',sans-serif;font-size:%3pt;font-weight:%4;font-style:%5}")
                   .arg(i)
                   .arg(l.familia)
                   .arg(l.puntos)
                   .arg(l.negrita ? "bold" : "normal", l.cursiva ? "italic" : "normal");
    }
    return css;
}

void Pastel(QXmlStreamWriter& w, const Porciones& porciones, const QRectF& r)
{
    const double total = TotalPorciones(porciones);
    const double lado = std::min(r.height(), r.width() / 2);
    w.writeStartElement(QStringLiteral("svg"));
    w.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    w.writeAttribute(QStringLiteral("style"), QStringLiteral("position:absolute;") + Caja(r));
    w.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(r.width()).arg(r.height()));
    const double cx = lado / 2, cy = r.height() / 2, radio = lado / 2;
    double angulo = -std::numbers::pi / 2;
    for (std::size_t i = 0; i < porciones.size(); ++i) {
        const QString color = ColorPorcion(i).name();
        const double v = std::max(0.0, porciones[i].second);
        if (total > 0 && v > 0) {
            const double arco = v / total * 2 * std::numbers::pi;
            const double fin = angulo + std::min(arco, 2 * std::numbers::pi - 1e-6);
            w.writeEmptyElement(QStringLiteral("path"));
            w.writeAttribute(QStringLiteral("fill"), color);
            w.writeAttribute(QStringLiteral("d"),
                QStringLiteral("M%1 %2 L%3 %4 A%5 %5 0 %6 1 %7 %8 Z")
                    .arg(cx)
                    .arg(cy)
                    .arg(cx + radio * std::cos(angulo))
                    .arg(cy + radio * std::sin(angulo))
                    .arg(radio)
                    .arg(arco > std::numbers::pi ? 1 : 0)
                    .arg(cx + radio * std::cos(fin))
                    .arg(cy + radio * std::sin(fin)));
            angulo += arco;
        }
        const double y = 4 + 5 * static_cast<double>(i);
        w.writeEmptyElement(QStringLiteral("rect"));
        w.writeAttribute(QStringLiteral("x"), QString::number(lado + 3));
        w.writeAttribute(QStringLiteral("y"), QString::number(y - 2.5));
        w.writeAttribute(QStringLiteral("width"), QStringLiteral("3"));
        w.writeAttribute(QStringLiteral("height"), QStringLiteral("3"));
        w.writeAttribute(QStringLiteral("fill"), color);
        w.writeStartElement(QStringLiteral("text"));
        w.writeAttribute(QStringLiteral("x"), QString::number(lado + 7));
        w.writeAttribute(QStringLiteral("y"), QString::number(y));
        w.writeAttribute(QStringLiteral("font-size"), QStringLiteral("3"));
        w.writeCharacters(EtiquetaPorcion(porciones, i));
        w.writeEndElement();
    }
    w.writeEndElement();
}

void EscribirItem(QXmlStreamWriter& w, const Documento& doc, const Item& it)
{
    if (it.tipo == TipoItem::Pastel) {
        Pastel(w, doc.pasteles.at(it.recurso), it.rect);
        return;
    }
    if (it.tipo == TipoItem::Imagen) {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        doc.imagenes.at(it.recurso).save(&b, "PNG");
        w.writeEmptyElement(QStringLiteral("img"));
        w.writeAttribute(QStringLiteral("alt"), QString());
        w.writeAttribute(QStringLiteral("style"),
            QStringLiteral("position:absolute;object-fit:contain;object-position:left top;") + Caja(it.rect));
        w.writeAttribute(
            QStringLiteral("src"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        return;
    }
    QString estilo = Caja(it.rect);
    if (it.fondo.isValid())
        estilo += QStringLiteral("background:%1;").arg(it.fondo.name());
    QString clase = QStringLiteral("i");
    switch (it.tipo) {
    case TipoItem::Linea: {
        const bool horizontal = it.rect.width() >= it.rect.height();
        estilo = QStringLiteral("left:%1;top:%2;width:%3;height:0;%4:0.25mm solid %5;")
                     .arg(Mm(it.rect.left()), Mm(it.rect.top()), Mm(horizontal ? it.rect.width() : 0),
                         horizontal ? QStringLiteral("border-top") : QStringLiteral("border-left"),
                         it.color.isValid() ? it.color.name() : QStringLiteral("#000000"));
        if (!horizontal)
            estilo.replace(QStringLiteral("height:0;"), QStringLiteral("height:%1;").arg(Mm(it.rect.height())));
        break;
    }
    case TipoItem::Caja:
        if (it.color.isValid())
            estilo += QStringLiteral("box-sizing:border-box;border:0.25mm solid %1;").arg(it.color.name());
        break;
    default:
        clase += QStringLiteral(" f%1").arg(it.letra);
        if (it.alineacion == Alineacion::Derecha)
            clase += QStringLiteral(" d");
        else if (it.alineacion == Alineacion::Centro)
            clase += QStringLiteral(" c");
        if (it.color.isValid() && it.color != Qt::black)
            estilo += QStringLiteral("color:%1;").arg(it.color.name());
    }
    w.writeStartElement(QStringLiteral("div"));
    w.writeAttribute(QStringLiteral("class"), clase);
    w.writeAttribute(QStringLiteral("style"), estilo);
    w.writeCharacters(it.texto);
    w.writeEndElement();
}

} // namespace

void EscribirHtml(const Documento& doc, QIODevice& salida)
{
    QXmlStreamWriter w(&salida);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeDefaultNamespace(QStringLiteral("http://www.w3.org/1999/xhtml"));
    w.writeAttribute(QStringLiteral("lang"), QStringLiteral("es"));
    w.writeStartElement(QStringLiteral("head"));
    w.writeEmptyElement(QStringLiteral("meta"));
    w.writeAttribute(QStringLiteral("charset"), QStringLiteral("UTF-8"));
    w.writeTextElement(QStringLiteral("title"), doc.titulo);
    w.writeTextElement(QStringLiteral("style"), Css(doc));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("body"));
    for (int p = 0; p < doc.NumPaginas(); ++p) {
        w.writeStartElement(QStringLiteral("div"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("pagina"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("pagina%1").arg(p + 1));
        w.writeAttribute(QStringLiteral("style"),
            QStringLiteral("width:%1;height:%2").arg(Mm(doc.papel.width()), Mm(doc.papel.height())));
        for (const Franja& f : doc.paginas[p].franjas)
            for (const Item& it : f.items)
                if (it.tipo != TipoItem::Texto || !it.texto.isEmpty() || it.fondo.isValid())
                    EscribirItem(w, doc, it);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
}

} // namespace peln::informe
