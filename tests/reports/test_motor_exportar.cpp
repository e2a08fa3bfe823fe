// Devices that write without painting: HTML, RTF and the spreadsheet.

#include "ReportePrueba.h"
// After the report fixture, whose layout names the report's alignment.
#include "HojaReporte.h"
#include "data/Error.h"
#include "libro/ArchivoLibro.h"
#include "reports/motor/Exportar.h"
#include "reports/motor/Maquetador.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace peln;
using namespace peln::informe;

namespace {

class Exportacion : public prueba::DocumentoEnCarpeta {
protected:
    Exportacion()
        : DocumentoEnCarpeta(QStringLiteral("Reporte de Versiones"))
    {
    }
};

TEST_F(Exportacion, HtmlEsXmlBienFormadoConLasPaginasYElTotal)
{
    const QString ruta = Ruta("reporte.html");
    ASSERT_EQ(Exportar(m_doc, ruta, FormatoSalida::Html), QStringList{ruta});
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList textos;
    int paginas = 0;
    QString titulo;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("title"))
            titulo = xml.readElementText();
        else if (xml.isStartElement() && xml.attributes().value("class") == QLatin1String("pagina"))
            ++paginas;
        else if (xml.isCharacters() && !xml.isWhitespace())
            textos << xml.text().toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(titulo, "Reporte de Versiones");
    EXPECT_EQ(paginas, 3);
    // 465 + 820 + 325 = 1,610.
    EXPECT_TRUE(textos.contains("1.610,00"));
    EXPECT_TRUE(textos.contains("Pagina 3 de 3"));
}

TEST_F(Exportacion, RtfLoAbreLibreOffice)
{
    const QString ruta = Ruta("reporte.rtf");
    Exportar(m_doc, ruta, FormatoSalida::Rtf);
    const QByteArray rtf = prueba::Contenido(ruta);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(rtf.count("\\page"), 2);
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    if (!prueba::OfficeLeeRtf(m_dir.path()))
        GTEST_SKIP() << "LibreOffice no está o no tiene Writer: no abre RTF";
    const QString texto = prueba::ConvertidoConOffice(ruta, "txt:Text", m_dir.path());
    ASSERT_FALSE(texto.isNull()) << "LibreOffice no convirtió el RTF";
    EXPECT_TRUE(texto.contains("Reporte de Versiones"));
    EXPECT_TRUE(texto.contains("1.610,00"));
    EXPECT_TRUE(texto.contains("Pagina 2 de 3"));
}

TEST_F(Exportacion, RtfEscapaLlavesYAcentos)
{
    DefinicionReporte d;
    d.titulo = QStringLiteral("Relación {Cámaras}");
    d.encabezadoPagina = Banda(10);
    d.encabezadoPagina.Agregar(Elemento::Texto(d.titulo, {0, 0, 100, 6}));
    TablaFilas vacia({"x"});
    const Documento doc = Preparar(d, vacia);
    const QString ruta = Ruta("acentos.rtf");
    Exportar(doc, ruta, FormatoSalida::Rtf);
    const QByteArray rtf = prueba::Contenido(ruta);
    EXPECT_TRUE(rtf.contains("Relaci\\u243?n \\{C\\u225?maras\\}"));
    if (!prueba::OfficeLeeRtf(m_dir.path()))
        GTEST_SKIP() << "LibreOffice no está o no tiene Writer: no abre RTF";
    EXPECT_TRUE(prueba::ConvertidoConOffice(ruta, "txt:Text", m_dir.path()).contains(d.titulo));
}

TEST_F(Exportacion, HojaGuardaNumerosComoNumeros)
{
    const QStringList escritos = Exportar(m_doc, Ruta("CostoLinea.xls"), FormatoSalida::Hoja);
    ASSERT_EQ(escritos, QStringList{Ruta("CostoLinea.xlsx")});
    const Libro libro = AbrirLibro(escritos.first());
    const Hoja& h = libro.activa();
    bool titulo = false, total = false;
    for (const FilaHoja& fila : h.filas())
        for (const auto& [col, c] : fila.celdas) {
            titulo |= c.tipo == TipoCelda::Texto && c.texto == "Reporte de Versiones";
            total |= c.tipo == TipoCelda::Numero && c.numero == 1610;
        }
    EXPECT_TRUE(titulo);
    EXPECT_TRUE(total);
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "sin LibreOffice";
    const QString csv = prueba::ConvertidoConOffice(escritos.first(), "csv", m_dir.path());
    EXPECT_TRUE(csv.contains("Reporte de Versiones"));
    EXPECT_TRUE(csv.contains("Total general"));
}

// The sheet holds the report's title block once, at the top, then its rows one after the other: the
// page footers ("Listado general", "Pagina x de 3") and the later pages' headers stay on paper.
TEST_F(Exportacion, HojaSinPiesNiNumerosDePagina)
{
    const Libro libro = prueba::HojaDelReporte(m_doc);
    EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Pagina")).join(u'|').toStdString(), "");
    EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Listado general")).join(u'|').toStdString(), "");
    EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Reporte de Versiones")).join(u'|').toStdString(),
        "A1: Reporte de Versiones");
    EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Monto")).size(), 1);
    // Title, column titles, then 3 groups of header, rows and total (30 + 40 + 25 rows) and the grand
    // total, with no row between them.
    const Hoja& h = libro.activa();
    ASSERT_EQ(h.filas().size(), 2u + 3 * 2 + 95 + 1);
    EXPECT_EQ(h.filasUsadas(), static_cast<int>(h.filas().size()));
    EXPECT_EQ(prueba::CeldasCon(libro, QStringLiteral("Total general")).join(u'|').toStdString(),
        QStringLiteral("A%1: Total general").arg(h.filasUsadas()).toStdString());
    EXPECT_EQ(h.filas().back().celdas.back().celda.numero, 1610);
}

TEST_F(Exportacion, ReemplazaElArchivoSinDejarTemporales)
{
    const QString ruta = Ruta("reporte.html");
    {
        QFile viejo(ruta);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
    }
    Exportar(m_doc, ruta, FormatoSalida::Html);
    EXPECT_TRUE(prueba::Contenido(ruta).startsWith("<?xml"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"reporte.html"});
}

TEST_F(Exportacion, CarpetaInexistenteEsUnErrorClaro)
{
    try {
        Exportar(m_doc, Ruta("no/existe/reporte.rtf"), FormatoSalida::Rtf);
        FAIL() << "sin error";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().startsWith("No se pudo escribir el archivo"));
    }
}

TEST(Dispositivos, PorExtension)
{
    const struct {
        const char* archivo;
        std::optional<FormatoSalida> formato;
    } casos[] = {{"a.pdf", FormatoSalida::Pdf}, {"a.HTM", FormatoSalida::Html}, {"a.html", FormatoSalida::Html},
        {"a.rtf", FormatoSalida::Rtf}, {"a.xls", FormatoSalida::Hoja}, {"a.xlsx", FormatoSalida::Hoja},
        {"a.png", FormatoSalida::Png}, {"a.jpg", FormatoSalida::Jpeg}, {"a.jpeg", FormatoSalida::Jpeg},
        {"a.bmp", FormatoSalida::Bmp}, {"a.gif", FormatoSalida::Gif}, {"a.svg", FormatoSalida::Svg},
        {"a.emf", std::nullopt}, {"sin", std::nullopt}};
    for (const auto& c : casos)
        EXPECT_EQ(FormatoDeArchivo(c.archivo), c.formato) << c.archivo;
}

} // namespace
