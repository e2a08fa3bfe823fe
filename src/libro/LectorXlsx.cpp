// A small .xlsx reader: the workbook's sheets and active tab, shared strings,
// styles (number formats, bold, italic, size, alignment), cells (shared and
// inline strings, numbers, booleans, dates as serials), merges, widths, heights.

#include "ArchivoLibro.h"
#include "CadenasXlsx.h"
#include "EscanerXml.h"
#include "data/Error.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

#include <QSet>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace peln {

namespace {

constexpr int MaxFilas = 1048576;
constexpr int MaxColumnas = 16384;

QString NombreColumna(int c)
{
    QString n;
    for (++c; c > 0; c = (c - 1) / 26)
        n.prepend(QChar(u'A' + (c - 1) % 26));
    return n;
}

[[noreturn]] void Fallar(const QString& archivo, const QString& motivo)
{
    throw ErrorUsuario(QStringLiteral("No se pudo leer el libro \"%1\": %2.").arg(archivo, motivo));
}

class Zip {
public:
    Zip(const QString& archivo, zip_uint64_t maximo)
        : m_archivo(archivo)
        , m_maximo(maximo)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString detalle = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            Fallar(archivo, QStringLiteral("no es un archivo .xlsx o está dañado (%1)").arg(detalle));
        }
    }
    ~Zip() { zip_discard(m_zip); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool existe(const QString& nombre) const { return zip_name_locate(m_zip, nombre.toUtf8().constData(), 0) >= 0; }

    // Each part once: a part named twice would cost its memory twice.
    QByteArray leer(const QString& nombre)
    {
        if (m_leidas.contains(nombre))
            Fallar(m_archivo, QStringLiteral("la parte \"%1\" se nombra más de una vez").arg(nombre));
        m_leidas.insert(nombre);
        const QByteArray n = nombre.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            Fallar(m_archivo, QStringLiteral("falta la parte \"%1\"").arg(nombre));
        if (st.size > m_maximo - m_descomprimido)
            Fallar(m_archivo,
                QStringLiteral("descomprimido ocupa más de %L1 bytes (parte \"%2\"); es demasiado grande para abrirlo")
                    .arg(qulonglong(m_maximo))
                    .arg(nombre));
        m_descomprimido += st.size;
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            Fallar(m_archivo, QStringLiteral("no se puede abrir la parte \"%1\"").arg(nombre));
        QByteArray datos(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t leidos = zip_fread(f, datos.data(), st.size);
        zip_fclose(f);
        if (leidos < 0 || static_cast<zip_uint64_t>(leidos) != st.size)
            Fallar(m_archivo, QStringLiteral("la parte \"%1\" está dañada").arg(nombre));
        return datos;
    }

private:
    QString m_archivo;
    zip_t* m_zip = nullptr;
    zip_uint64_t m_maximo;
    zip_uint64_t m_descomprimido = 0;
    QSet<QString> m_leidas;
};

// What the workbook holds so far, against its caps.
class Cupo {
public:
    Cupo(const QString& archivo, const LimitesLectura& limites)
        : m_archivo(archivo)
        , m_limites(limites)
    {
    }
    void sumar(std::size_t n = 1)
    {
        m_usados += n;
        if (m_usados > m_limites.elementos)
            Fallar(m_archivo,
                QStringLiteral("tiene más de %L1 celdas, textos y formatos; es demasiado grande para abrirlo")
                    .arg(qulonglong(m_limites.elementos)));
    }
    // Bytes of cells stored, against the cap of the memory they take.
    void memoria(std::size_t n)
    {
        m_memoria += n;
        if (m_memoria > m_limites.memoria)
            Fallar(m_archivo, MotivoMemoriaExcedida(m_limites.memoria));
    }
    // A text kept: its characters count against the cap of the workbook's text.
    const QString& texto(const QString& t)
    {
        m_texto += std::uint64_t(t.size());
        if (m_texto > m_limites.texto)
            Fallar(m_archivo, MotivoTextoExcedido(m_limites.texto));
        return t;
    }

private:
    QString m_archivo;
    LimitesLectura m_limites;
    std::size_t m_usados = 0, m_memoria = 0;
    std::uint64_t m_texto = 0;
};

// "xl/worksheets/sheet1.xml" from a relationship target relative to `base` ("xl/");
// nothing when the target leaves the package.
std::optional<QString> Resolver(const QString& base, const QString& destino)
{
    const QString ruta = destino.startsWith(u'/') ? destino.mid(1) : base + destino;
    QStringList salida;
    for (const QString& p : ruta.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QStringLiteral("..")) {
            if (salida.isEmpty())
                return std::nullopt;
            salida.removeLast();
        } else if (p != QStringLiteral(".")) {
            salida << p;
        }
    }
    return salida.join(u'/');
}

struct Relacion {
    QString tipo, destino;
    QString original; // the target as written, for messages
    bool fuera = false; // the target leaves the package
};

// The part a relationship names; an error when it points outside the package.
QString Destino(const Relacion& r, const QString& archivo)
{
    if (r.fuera)
        Fallar(archivo, QStringLiteral("la ruta \"%1\" sale del paquete").arg(r.original));
    return r.destino;
}

QHash<QString, Relacion> LeerRelaciones(Zip& z, const QString& parte, const QString& base)
{
    QHash<QString, Relacion> r;
    if (!z.existe(parte))
        return r;
    QXmlStreamReader x(z.leer(parte));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship") {
            const auto a = x.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString destino = a.value(QLatin1String("Target")).toString();
            const auto ruta = Resolver(base, destino);
            r.insert(a.value(QLatin1String("Id")).toString(),
                {a.value(QLatin1String("Type")).toString(), ruta.value_or(QString()), destino, !ruta});
        }
    }
    return r;
}

void ComprobarXml(const QXmlStreamReader& x, const QString& archivo, const QString& parte)
{
    if (x.hasError())
        Fallar(archivo, QStringLiteral("la parte \"%1\" no es XML válido (%2)").arg(parte, x.errorString()));
}

QString CodigoIncorporado(int id)
{
    static const QHash<int, QString> codigos = {
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# \?/?")},
        {13, QStringLiteral("# \?\?/\?\?")},
        {14, QStringLiteral("mm-dd-yy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mmss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return codigos.value(id);
}

// Cell formats of styles.xml as formats of the workbook, and which of them show dates.
struct Estilos {
    std::vector<std::uint32_t> formato;
    std::vector<bool> fecha;
};

Estilos LeerEstilos(const QByteArray& xml, Libro& libro, Cupo& cupo, const QString& archivo)
{
    struct Fuente {
        bool negrita = false, cursiva = false;
        double tam = 0;
    };
    QHash<int, QString> codigos;
    std::vector<Fuente> fuentes;
    Estilos e;
    QXmlStreamReader x(xml);
    bool enFuentes = false, enXfs = false;
    auto verdadero = [](QStringView v) { return v.isEmpty() || v == u"1" || v == u"true"; };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            if (x.name() == u"fonts")
                enFuentes = false;
            else if (x.name() == u"cellXfs")
                enXfs = false;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QStringView n = x.name();
        const auto a = x.attributes();
        if (n == u"numFmt") {
            codigos.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (n == u"fonts") {
            enFuentes = true;
        } else if (n == u"cellXfs") {
            enXfs = true;
        } else if (enFuentes && n == u"font") {
            cupo.sumar();
            fuentes.emplace_back();
        } else if (enFuentes && !fuentes.empty() && n == u"b") {
            fuentes.back().negrita = verdadero(a.value(QLatin1String("val")));
        } else if (enFuentes && !fuentes.empty() && n == u"i") {
            fuentes.back().cursiva = verdadero(a.value(QLatin1String("val")));
        } else if (enFuentes && !fuentes.empty() && n == u"sz") {
            fuentes.back().tam = a.value(QLatin1String("val")).toDouble();
        } else if (enXfs && n == u"xf") {
            cupo.sumar();
            Formato f;
            const int idNum = a.value(QLatin1String("numFmtId")).toInt();
            f.formatoNumero = codigos.contains(idNum) ? codigos.value(idNum) : CodigoIncorporado(idNum);
            // A built-in date whose code depends on the language shows as the regional date.
            const bool fechaIncorporada = !codigos.contains(idNum) && FormatoIncorporadoDeFecha(idNum);
            if (fechaIncorporada && f.formatoNumero.isEmpty())
                f.formatoNumero = CodigoLibroDia();
            const int idFuente = a.value(QLatin1String("fontId")).toInt();
            if (idFuente >= 0 && idFuente < static_cast<int>(fuentes.size())) {
                const Fuente& fu = fuentes[idFuente];
                f.negrita = fu.negrita;
                f.cursiva = fu.cursiva;
                // The default font's size stays "default".
                if (!fuentes.empty() && fu.tam != fuentes[0].tam)
                    f.tamFuente = fu.tam;
            }
            e.formato.push_back(libro.formato(f));
            e.fecha.push_back(fechaIncorporada || f.esFecha());
        } else if (enXfs && n == u"alignment" && !e.formato.empty()) {
            Formato f = libro.formatoDe(e.formato.back());
            const QStringView h = a.value(QLatin1String("horizontal"));
            f.alineacion = h == u"left" ? Alineacion::Izquierda
                : h == u"center"        ? Alineacion::Centro
                : h == u"right"         ? Alineacion::Derecha
                                        : Alineacion::General;
            f.ajustarTexto
                = a.value(QLatin1String("wrapText")) == u"1" || a.value(QLatin1String("wrapText")) == u"true";
            e.formato.back() = libro.formato(f);
        }
    }
    ComprobarXml(x, archivo, QStringLiteral("styles"));
    return e;
}

// Shared strings: <si><t>..</t></si>, or rich runs <si><r><t>..</t></r>..</si>.
std::vector<QString> LeerCadenas(const QByteArray& xml, Cupo& cupo, const QString& archivo)
{
    std::vector<QString> cadenas;
    CadenasXlsx lector(
        [&](QString&& t) {
            cupo.sumar();
            cadenas.push_back(std::move(t));
            cupo.texto(cadenas.back());
        },
        std::numeric_limits<int>::max() / 2);
    if (!lector.agregar(xml) || !lector.terminar())
        Fallar(archivo, QStringLiteral("la parte \"sharedStrings\" está incompleta"));
    return cadenas;
}

// "AB12" -> column 27, row 11 (0-based). False when the text is not a reference.
bool Referencia(std::string_view r, int& fila, int& col)
{
    std::size_t i = 0;
    col = 0;
    while (i < r.size() && std::isalpha(static_cast<unsigned char>(r[i])) && col <= MaxColumnas) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(r[i])) - 'A' + 1);
        ++i;
    }
    fila = 0;
    const std::size_t inicioFila = i;
    while (i < r.size() && std::isdigit(static_cast<unsigned char>(r[i])) && fila <= MaxFilas) {
        fila = fila * 10 + (r[i] - '0');
        ++i;
    }
    if (i == 0 || i == inicioFila || i != r.size() || col > MaxColumnas || fila > MaxFilas || fila == 0)
        return false;
    --col;
    --fila;
    return true;
}

std::string_view Vista(const QByteArray& b)
{
    return {b.constData(), static_cast<std::size_t>(b.size())};
}

int Entero(std::string_view v, int siFalta, bool* ok = nullptr)
{
    int n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    const bool bien = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
    if (ok)
        *ok = bien;
    return bien ? n : siFalta;
}

double Real(std::string_view v, bool* ok)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '+'))
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    double d = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    *ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
    return d;
}

bool Verdadero(std::string_view v)
{
    return v == "1" || v == "true";
}

// Inline text: <is><t>..</t></is> or rich runs <is><r><t>..</t></r>..</is>.
QString TextoEnLinea(EscanerXml& x)
{
    QString t;
    int fonetica = 0;
    for (auto e = x.siguiente(); e != EscanerXml::FinDocumento; e = x.siguiente()) {
        if (e == EscanerXml::Inicio && x.nombre() == "t" && fonetica == 0)
            t += x.textoElemento();
        else if (e == EscanerXml::Inicio && x.nombre() == "rPh")
            ++fonetica;
        else if (e == EscanerXml::Fin && x.nombre() == "rPh")
            --fonetica;
        else if (e == EscanerXml::Fin && x.nombre() == "is")
            break;
    }
    return DecodificarEscapesXlsx(t);
}

void LeerHoja(const QByteArray& xml, Hoja& hoja, const std::vector<QString>& cadenas, const Estilos& estilos,
    double desfaseFechas, Cupo& cupo, const QString& archivo)
{
    EscanerXml x(xml);
    int fila = -1;
    int col = -1;
    auto fallarCelda = [&](int f, int c, const QString& motivo) {
        Fallar(archivo,
            QStringLiteral("la celda %1%2 de la hoja \"%3\" %4")
                .arg(NombreColumna(c))
                .arg(f + 1)
                .arg(hoja.nombre, motivo));
    };
    for (auto e = x.siguiente(); e != EscanerXml::FinDocumento; e = x.siguiente()) {
        if (e != EscanerXml::Inicio)
            continue;
        const std::string_view n = x.nombre();
        if (n == "c") {
            const std::string_view r = x.atributo("r");
            int f = fila, c = col + 1;
            if (!r.empty() && !Referencia(r, f, c))
                Fallar(archivo,
                    QStringLiteral("la referencia de celda \"%1\" no es válida")
                        .arg(QString::fromUtf8(r.data(), qsizetype(r.size()))));
            col = c;
            if (f < 0)
                f = fila = 0;
            const std::string_view t = x.atributo("t");
            const int s = Entero(x.atributo("s"), 0);
            const bool esFecha = s >= 0 && s < static_cast<int>(estilos.fecha.size()) && estilos.fecha[s];
            Celda celda;
            celda.formato = s >= 0 && s < static_cast<int>(estilos.formato.size()) ? estilos.formato[s] : 0;
            QByteArray v;
            bool hayValor = false;
            for (auto ec = x.siguiente(); ec != EscanerXml::FinDocumento; ec = x.siguiente()) {
                if (ec == EscanerXml::Fin && x.nombre() == "c")
                    break;
                if (ec != EscanerXml::Inicio)
                    continue;
                if (x.nombre() == "v") {
                    v = x.textoElemento().toUtf8();
                    hayValor = true;
                } else if (x.nombre() == "is") {
                    celda.tipo = TipoCelda::Texto;
                    celda.texto = cupo.texto(TextoEnLinea(x));
                }
            }
            if (hayValor) {
                bool ok = true;
                if (t == "s") {
                    const int i = Entero(Vista(v), -1);
                    if (i < 0 || i >= static_cast<int>(cadenas.size()))
                        fallarCelda(f, c, QStringLiteral("nombra un texto que no existe"));
                    celda.tipo = TipoCelda::Texto;
                    celda.texto = cadenas[i];
                } else if (t == "str" || t == "e" || t == "inlineStr") {
                    celda.tipo = TipoCelda::Texto;
                    celda.texto = cupo.texto(QString::fromUtf8(v));
                } else if (t == "b") {
                    celda.tipo = TipoCelda::Logico;
                    celda.numero = v.trimmed() == "1" ? 1 : 0;
                } else {
                    celda.numero = Real(Vista(v), &ok);
                    if (!ok)
                        fallarCelda(f, c, QStringLiteral("no tiene un número válido"));
                    celda.tipo = esFecha ? TipoCelda::Fecha : TipoCelda::Numero;
                    if (esFecha)
                        celda.numero += desfaseFechas;
                }
            }
            const std::size_t antes = hoja.celdasGuardadas(), bytesAntes = hoja.bytesGuardados();
            hoja.poner(f, c, std::move(celda));
            cupo.sumar(hoja.celdasGuardadas() - antes);
            cupo.memoria(hoja.bytesGuardados() - bytesAntes);
        } else if (n == "row") {
            bool ok = false;
            const int r = Entero(x.atributo("r"), 0, &ok);
            fila = ok && r >= 1 && r <= MaxFilas ? r - 1 : fila + 1;
            col = -1;
            if (Verdadero(x.atributo("customHeight"))) {
                bool okAlto = false;
                const double alto = Real(x.atributo("ht"), &okAlto);
                if (okAlto) {
                    cupo.sumar();
                    hoja.altos[fila] = alto;
                }
            }
        } else if (n == "col") {
            const int desde = Entero(x.atributo("min"), 0), hasta = Entero(x.atributo("max"), 0);
            bool ok = false;
            const double ancho = Real(x.atributo("width"), &ok);
            // Stored widths carry the cell padding; this gives back the characters set.
            const double caracteres = std::max(0.0, (std::round(ancho * 7) - 5) / 7);
            if (ok && desde >= 1 && hasta >= desde && hasta <= MaxColumnas)
                for (int i = desde; i <= hasta; ++i)
                    hoja.anchos[i - 1] = caracteres;
        } else if (n == "pageSetup") {
            const int escala = Entero(x.atributo("scale"), 100);
            if (escala >= 10 && escala <= 400)
                hoja.escalaImpresion = escala;
        } else if (n == "mergeCell") {
            const std::string_view ref = x.atributo("ref");
            const auto dos = ref.find(':');
            Rango rg;
            if (dos != std::string_view::npos && Referencia(ref.substr(0, dos), rg.fila1, rg.col1)
                && Referencia(ref.substr(dos + 1), rg.fila2, rg.col2)) {
                cupo.sumar();
                hoja.combinaciones.push_back(rg);
            }
        }
    }
    if (x.error())
        Fallar(archivo, QStringLiteral("la hoja \"%1\" está incompleta").arg(hoja.nombre));
}

} // namespace

Libro LeerXlsx(const QString& archivo)
{
    return LeerXlsx(archivo, LimitesLectura());
}

Libro LeerXlsx(const QString& archivo, const LimitesLectura& limites)
{
    Zip z(archivo, limites.bytes);
    Cupo cupo(archivo, limites);
    QString parteLibro = QStringLiteral("xl/workbook.xml");
    for (const Relacion& r : LeerRelaciones(z, QStringLiteral("_rels/.rels"), QString()))
        if (r.tipo.endsWith(QStringLiteral("/officeDocument")))
            parteLibro = Destino(r, archivo);
    if (!z.existe(parteLibro))
        Fallar(archivo, QStringLiteral("no contiene un libro de Excel"));
    const QString base = parteLibro.contains(u'/') ? parteLibro.left(parteLibro.lastIndexOf(u'/') + 1) : QString();
    const QString rels = base + QStringLiteral("_rels/") + parteLibro.mid(base.size()) + QStringLiteral(".rels");
    const auto relaciones = LeerRelaciones(z, rels, base);

    Libro libro;
    struct Entrada {
        QString nombre, parte;
    };
    std::vector<Entrada> hojas;
    int activa = 0;
    double desfase = 0;
    {
        QXmlStreamReader x(z.leer(parteLibro));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto a = x.attributes();
            if (x.name() == u"sheet") {
                QString id;
                for (const auto& at : a)
                    if (at.name() == u"id")
                        id = at.value().toString();
                cupo.sumar();
                hojas.push_back({a.value(QLatin1String("name")).toString(), Destino(relaciones.value(id), archivo)});
            } else if (x.name() == u"workbookView") {
                activa = a.value(QLatin1String("activeTab")).toInt();
            } else if (x.name() == u"workbookPr") {
                if (a.value(QLatin1String("date1904")) == u"1" || a.value(QLatin1String("date1904")) == u"true")
                    desfase = 1462;
            }
        }
        ComprobarXml(x, archivo, parteLibro);
    }
    if (hojas.empty())
        Fallar(archivo, QStringLiteral("no contiene hojas"));

    std::vector<QString> cadenas;
    Estilos estilos;
    for (const Relacion& r : relaciones) {
        if (r.tipo.endsWith(QStringLiteral("/sharedStrings")))
            cadenas = LeerCadenas(z.leer(Destino(r, archivo)), cupo, archivo);
        else if (r.tipo.endsWith(QStringLiteral("/styles")))
            estilos = LeerEstilos(z.leer(Destino(r, archivo)), libro, cupo, archivo);
    }
    for (const Entrada& e : hojas) {
        if (e.parte.isEmpty() || !z.existe(e.parte))
            Fallar(archivo, QStringLiteral("falta la hoja \"%1\"").arg(e.nombre));
        Hoja& h = libro.agregarHoja(e.nombre);
        LeerHoja(z.leer(e.parte), h, cadenas, estilos, desfase, cupo, archivo);
    }
    libro.hojaActiva = activa >= 0 && activa < static_cast<int>(libro.hojas.size()) ? activa : 0;
    return libro;
}

} // namespace peln
