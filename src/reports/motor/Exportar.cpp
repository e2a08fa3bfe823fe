#include "reports/motor/Exportar.h"

#include "data/Error.h"
#include "data/MotivosSistema.h"
#include "reports/motor/Pintor.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <functional>

namespace peln::informe {

const std::vector<Dispositivo>& Dispositivos()
{
    static const std::vector<Dispositivo> lista = {
        {FormatoSalida::Pdf, QStringLiteral("Documento PDF"), {"pdf"}},
        {FormatoSalida::Html, QStringLiteral("Página HTML"), {"html", "htm"}},
        {FormatoSalida::Rtf, QStringLiteral("Texto enriquecido RTF"), {"rtf"}},
        {FormatoSalida::Hoja, QStringLiteral("Hoja de cálculo"), {"xlsx", "xls"}},
        {FormatoSalida::Png, QStringLiteral("Imagen PNG"), {"png"}},
        {FormatoSalida::Jpeg, QStringLiteral("Imagen JPEG"), {"jpg", "jpeg"}},
        {FormatoSalida::Bmp, QStringLiteral("Imagen BMP"), {"bmp"}},
        {FormatoSalida::Gif, QStringLiteral("Imagen GIF"), {"gif"}},
        {FormatoSalida::Svg, QStringLiteral("Dibujo SVG"), {"svg"}},
    };
    return lista;
}

const Dispositivo& DispositivoDe(FormatoSalida formato)
{
    for (const Dispositivo& d : Dispositivos())
        if (d.formato == formato)
            return d;
    return Dispositivos().front();
}

std::optional<FormatoSalida> FormatoPorNombre(const QString& nombre)
{
    const QString n = nombre.trimmed().toLower();
    for (const Dispositivo& d : Dispositivos())
        if (d.extensiones.contains(n))
            return d.formato;
    return std::nullopt;
}

std::optional<FormatoSalida> FormatoDeArchivo(const QString& ruta)
{
    return FormatoPorNombre(QFileInfo(ruta).suffix());
}

namespace {

[[noreturn]] void FalloEscritura(const QString& ruta, const QString& detalle)
{
    throw ErrorUsuario(QStringLiteral("No se pudo escribir el archivo %1.").arg(ruta), detalle);
}

// The target is replaced only when `escribir` finishes and the temporary file is complete.
void Reemplazar(const QString& ruta, const std::function<void(QSaveFile&)>& escribir)
{
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        FalloEscritura(ruta, MotivoArchivo(f, true));
    escribir(f);
    if (!f.commit())
        FalloEscritura(ruta, MotivoArchivo(f, true));
}

QString RutaPagina(const QString& ruta, int pagina)
{
    if (pagina == 0)
        return ruta;
    const QFileInfo fi(ruta);
    const QString base = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral("_%1").arg(pagina + 1);
    return fi.suffix().isEmpty() ? base : base + u'.' + fi.suffix();
}

QPageLayout Diseno(const Documento& doc)
{
    const QPageSize tam(doc.tipoPapel == Papel::Carta ? QPageSize::Letter : QPageSize::A4);
    return QPageLayout(tam, doc.orientacion == Orientacion::Horizontal ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0));
}

void EscribirPdf(const Documento& doc, QIODevice& salida, const QString& ruta)
{
    QPdfWriter w(&salida);
    w.setResolution(600);
    w.setTitle(doc.titulo);
    w.setCreator(QStringLiteral("PELN"));
    w.setPageLayout(Diseno(doc));
    QPainter p;
    if (!p.begin(&w))
        FalloEscritura(ruta, QStringLiteral("El dispositivo PDF no se pudo abrir."));
    for (int i = 0; i < doc.NumPaginas(); ++i) {
        if (i > 0)
            w.newPage();
        PintarPagina(p, doc, i);
    }
    p.end();
}

void EscribirSvg(const Documento& doc, int pagina, QIODevice& salida)
{
    constexpr int dpi = 96;
    QSvgGenerator g;
    g.setOutputDevice(&salida);
    g.setResolution(dpi);
    const QSize px(qRound(doc.papel.width() / 25.4 * dpi), qRound(doc.papel.height() / 25.4 * dpi));
    g.setSize(px);
    g.setViewBox(QRect(QPoint(0, 0), px));
    g.setTitle(doc.titulo);
    QPainter p(&g);
    p.fillRect(QRect(QPoint(0, 0), px), Qt::white);
    PintarPagina(p, doc, pagina);
}

const char* FormatoQt(FormatoSalida f)
{
    switch (f) {
    case FormatoSalida::Png:
        return "PNG";
    case FormatoSalida::Jpeg:
        return "JPEG";
    default:
        return "BMP";
    }
}

} // namespace

QStringList Exportar(
    const Documento& doc, const QString& ruta, FormatoSalida formato, const OpcionesExportacion& opciones)
{
    switch (formato) {
    case FormatoSalida::Pdf:
        Reemplazar(ruta, [&](QSaveFile& f) {
            if (!EscribirPdfDirecto(doc, f))
                EscribirPdf(doc, f, ruta);
        });
        return {ruta};
    case FormatoSalida::Html:
        Reemplazar(ruta, [&](QSaveFile& f) { EscribirHtml(doc, f); });
        return {ruta};
    case FormatoSalida::Rtf:
        Reemplazar(ruta, [&](QSaveFile& f) { EscribirRtf(doc, f); });
        return {ruta};
    case FormatoSalida::Hoja:
        return {EscribirHoja(doc, ruta)};
    default:
        break;
    }
    QStringList escritos;
    for (int i = 0; i < doc.NumPaginas(); ++i) {
        const QString r = RutaPagina(ruta, i);
        Reemplazar(r, [&](QSaveFile& f) {
            if (formato == FormatoSalida::Svg) {
                EscribirSvg(doc, i, f);
                return;
            }
            const QImage img = ImagenPagina(doc, i, opciones.dpi);
            if (formato == FormatoSalida::Gif)
                EscribirGif(img, f);
            else if (!img.save(&f, FormatoQt(formato), formato == FormatoSalida::Jpeg ? opciones.calidadJpeg : -1))
                FalloEscritura(r, QStringLiteral("La imagen no se pudo codificar."));
        });
        escritos << r;
    }
    return escritos;
}

} // namespace peln::informe
