#include "FilasXlsx.h"

#include "CadenasXlsx.h"
#include "EscanerXml.h"
#include "MotivosLectura.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cerrno>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace peln {

namespace {

constexpr zip_uint64_t MaxProporcion = 200; // inflated / compressed; real sheets stay well below 50
constexpr zip_uint64_t MinRevisarProporcion = zip_uint64_t(1) << 24;
// Shared strings beyond this size are kept only when a cell of the sheets read uses
// them: a workbook whose strings inflate to gigabytes, used or not, would otherwise be held whole.
constexpr zip_uint64_t MinMarcarCompartidos = zip_uint64_t(1) << 23;
// Characters of the rows scanned and not yet given.
constexpr qint64 MaxCaracteresEnEspera = qint64(1) << 21;
constexpr qint64 MaxFilaHoja = 1048576;
constexpr int MaxColumnaHoja = 16384;
constexpr qint64 BloqueZip = 1 << 16;
constexpr zip_uint64_t MaxParteEntera = zip_uint64_t(1) << 26; // workbook, relationships, styles
// Cell formats, fonts and number formats of the styles part, relationships of a part: a
// spreadsheet program keeps fewer than 65,000 of each. Each one held costs some hundred bytes,
// whatever little it takes in the file.
constexpr std::size_t MaxEntradas = 65536;
// What the places of the shared strings kept can tell apart (32 bits each).
constexpr qint64 MaxBytesCompartidos = qint64(1) << 31;
// Characters of a number format's code (a spreadsheet program takes 255); a date's is looked at per cell shown.
constexpr qsizetype MaxLargoCodigo = 1024;

[[noreturn]] void Fallar(const QString& motivo, qint64 fila = 0)
{
    throw FalloXlsx(motivo, fila);
}

// Inflates an open part on a thread of its own, a few blocks ahead of the scan
// (inflating takes about as long as scanning). Stopped and joined when destroyed.
class Inflador {
public:
    enum Estado { Datos, Fin, Danada };

    explicit Inflador(zip_file_t* parte)
        : m_hilo([this, parte] { inflar(parte); })
    {
    }
    ~Inflador()
    {
        {
            std::lock_guard<std::mutex> g(m_m);
            m_parar = true;
        }
        m_cv.notify_all();
        m_hilo.join();
    }
    Inflador(const Inflador&) = delete;
    Inflador& operator=(const Inflador&) = delete;

    Estado Tomar(QByteArray& b)
    {
        std::unique_lock<std::mutex> g(m_m);
        m_cv.wait(g, [&] { return !m_bloques.empty() || m_estado != Datos; });
        if (m_bloques.empty())
            return m_estado;
        b = std::move(m_bloques.front());
        m_bloques.pop_front();
        m_cv.notify_all();
        return Datos;
    }

private:
    void inflar(zip_file_t* parte)
    {
        for (;;) {
            QByteArray b(BloqueZip, Qt::Uninitialized);
            const zip_int64_t n = zip_fread(parte, b.data(), BloqueZip);
            std::unique_lock<std::mutex> g(m_m);
            if (n <= 0) {
                m_estado = n < 0 ? Danada : Fin;
                m_cv.notify_all();
                return;
            }
            b.resize(n);
            m_cv.wait(g, [&] { return m_bloques.size() < 8 || m_parar; });
            if (m_parar)
                return;
            m_bloques.push_back(std::move(b));
            m_cv.notify_all();
        }
    }

    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<QByteArray> m_bloques;
    Estado m_estado = Datos;
    bool m_parar = false;
    std::thread m_hilo; // last: it starts once the rest is built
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

QString Destino(const Relacion& r)
{
    if (r.fuera)
        Fallar(QStringLiteral("la ruta \"%1\" sale del paquete").arg(r.original));
    return r.destino;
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
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return codigos.value(id);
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
    double x = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    *ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
    return x;
}

// "AB12" -> 27; -1 beyond the sheet's columns, -2 without letters or with anything but digits after them.
int ColumnaDeReferencia(std::string_view ref)
{
    int c = 0;
    std::size_t i = 0;
    for (; i < ref.size(); ++i) {
        char l = ref[i];
        if (l >= 'a' && l <= 'z')
            l = char(l - 'a' + 'A');
        if (l < 'A' || l > 'Z')
            break;
        c = c * 26 + (l - 'A' + 1);
        if (c > MaxColumnaHoja)
            return -1;
    }
    const std::size_t letras = i;
    for (; i < ref.size(); ++i)
        if (ref[i] < '0' || ref[i] > '9')
            return -2;
    return letras == 0 || letras == ref.size() ? -2 : c - 1;
}

// "B3" -> row 2, column 1 (from 0). False when it is no reference.
bool Referencia(std::string_view r, int& fila, int& col)
{
    col = ColumnaDeReferencia(r);
    if (col < 0)
        return false;
    std::size_t i = 0;
    while (i < r.size() && !(r[i] >= '0' && r[i] <= '9'))
        ++i;
    bool ok = false;
    const int f = Entero(r.substr(i), 0, &ok);
    if (!ok || f < 1 || f > MaxFilaHoja)
        return false;
    fila = f - 1;
    return true;
}

enum class TipoXml { Numero, Compartido, Logico, Texto };

TipoXml TipoDe(std::string_view t)
{
    if (t == "s")
        return TipoXml::Compartido;
    if (t == "b")
        return TipoXml::Logico;
    if (t == "inlineStr" || t == "str" || t == "e" || t == "d")
        return TipoXml::Texto;
    return TipoXml::Numero;
}

struct CerrarZip {
    void operator()(zip_t* z) const { zip_discard(z); }
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

struct LectorFilasXlsx::Datos {
    TopesXlsx topes;
    std::unique_ptr<zip_t, CerrarZip> zip;
    std::unique_ptr<zip_file_t, CerrarZip> parte;
    std::unique_ptr<Inflador> inflador; // after `parte`: it stops before the part closes
    QString parteActual;
    zip_uint64_t tamano = 0, leidos = 0, total = 0;
    QSet<QString> contadas; // parts whose size counts against the total
    QSet<QString> hojasLeidas;

    QString base; // folder of the workbook part, "xl/"
    QHash<QString, Relacion> relaciones; // of the workbook
    struct Entrada {
        QString nombre, rid;
    };
    std::vector<Entrada> hojas;
    int activa = 0;
    double desfase = 0; // 1462 days in the 1904 date system

    std::vector<Formato> formatos;
    std::vector<bool> fecha; // by xf: a date format, built-in or by its code

    QByteArray textos; // the shared strings kept, as UTF-8, one after another
    std::vector<quint32> inicios{0}; // where each starts in `textos`, and where the last ends
    std::vector<bool> usados; // by the cells of the sheets read, when they were looked for
    qsizetype ultimoCompartido = -1; // the shared string given last, as a string
    QString textoCompartido;
    bool marcando = false, filtrar = false;

    // The sheet's scan: bytes after the last complete row, rows read and not yet given.
    QByteArray pendiente;
    qsizetype desde = 0, corte = 0;
    std::deque<FilaXlsx> listas;
    qint64 caracteresListas = 0;
    bool finHoja = false;
    qint64 filasHoja = 0, numeroEscaneado = 0;
    int abiertos = 0;
    FilaXlsx enCurso;
    // The cell being scanned.
    int columnaCelda = 0, siguienteColumna = 0, fonetica = 0;
    bool filaDesordenada = false; // a cell of the row came before one of a lower column
    TipoXml tipoCelda = TipoXml::Numero;
    bool resultadoTexto = false, fechaCelda = false, formulaCelda = false, conValor = false;
    std::uint32_t xfCelda = 0;
    QString valorCelda;
    // What the sheet says besides its rows.
    std::vector<Rango> combinaciones;
    std::map<int, double> anchos;
    int columnasConAncho = 0; // columns the sheet's <col> ranges have set
    int escala = 100;

    // The part's entry in the package, with its size as declared (the read checks that the
    // part is no longer); false when there is none.
    bool entrada(const QString& nombre, bool requerida, zip_stat_t& st)
    {
        zip_stat_init(&st);
        if (zip_stat(zip.get(), nombre.toUtf8().constData(), 0, &st) != 0) {
            if (requerida)
                Fallar(QStringLiteral("falta la parte \"%1\"").arg(nombre));
            return false;
        }
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > topes.parte)
            Fallar(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
        return true;
    }

    zip_uint64_t revisar(const QString& nombre, bool requerida)
    {
        zip_stat_t st;
        if (!entrada(nombre, requerida, st))
            return 0;
        if (!contadas.contains(nombre)) {
            if (st.size > topes.total - total)
                Fallar(
                    QStringLiteral("descomprimido ocupa más de %L1 bytes (parte \"%2\"); es demasiado grande para %3")
                        .arg(qulonglong(topes.total))
                        .arg(nombre, topes.accion));
            total += st.size;
            contadas.insert(nombre);
        }
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > MinRevisarProporcion
            && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > MaxProporcion)
            Fallar(
                QStringLiteral("la parte \"%1\" se expande de forma anómala (archivo comprimido hostil)").arg(nombre));
        return st.size;
    }

    bool existe(const QString& nombre) const { return zip_name_locate(zip.get(), nombre.toUtf8().constData(), 0) >= 0; }

    // Reads one of the package's own parts (relationships, workbook, styles) through the XML
    // stream reader a block at a time as it inflates, never whole: `cada` gets every token.
    template <class Cada> void recorrerXml(const QString& nombre, Cada&& cada)
    {
        try {
            if (revisar(nombre, true) > MaxParteEntera)
                Fallar(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
            abrirParte(nombre);
            QXmlStreamReader x;
            for (;;) {
                x.readNext();
                if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    const QByteArray b = bloque();
                    if (!b.isEmpty()) {
                        x.addData(b);
                        continue;
                    }
                }
                comprobar(x, nombre);
                if (x.atEnd())
                    break;
                cada(x);
            }
            inflador.reset();
            parte.reset();
        } catch (FalloXlsx& e) {
            e.fila = 0; // a part of the workbook, not of a sheet
            throw;
        }
    }

    void abrirParte(const QString& nombre)
    {
        inflador.reset();
        parte.reset();
        tamano = revisar(nombre, true);
        leidos = 0;
        parte.reset(zip_fopen(zip.get(), nombre.toUtf8().constData(), 0));
        if (!parte)
            Fallar(QStringLiteral("no se puede abrir la parte \"%1\"").arg(nombre));
        parteActual = nombre;
        inflador = std::make_unique<Inflador>(parte.get());
    }

    // The next inflated block of the open part; empty at its end.
    QByteArray bloque()
    {
        if (!inflador)
            return QByteArray();
        QByteArray b;
        const Inflador::Estado e = inflador->Tomar(b);
        if (e == Inflador::Danada)
            Fallar(QStringLiteral("la parte \"%1\" está dañada").arg(parteActual), filaEnLectura());
        if (e == Inflador::Fin) {
            inflador.reset();
            parte.reset();
            return QByteArray();
        }
        leidos += zip_uint64_t(b.size());
        if (leidos > tamano)
            Fallar(QStringLiteral("la parte \"%1\" es más larga de lo que declara").arg(parteActual), filaEnLectura());
        return b;
    }

    qint64 filaEnLectura() const { return numeroEscaneado > 0 ? numeroEscaneado : 1; }

    QHash<QString, Relacion> leerRelaciones(const QString& nombre, const QString& desde)
    {
        QHash<QString, Relacion> r;
        if (!existe(nombre))
            return r;
        recorrerXml(nombre, [&](QXmlStreamReader& x) {
            if (!x.isStartElement() || x.name() != u"Relationship")
                return;
            const auto a = x.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                return;
            if (std::size_t(r.size()) >= MaxEntradas)
                demasiados(nombre, "relaciones");
            const QString destino = a.value(QLatin1String("Target")).toString();
            const auto ruta = Resolver(desde, destino);
            r.insert(a.value(QLatin1String("Id")).toString(),
                {a.value(QLatin1String("Type")).toString(), ruta.value_or(QString()), destino, !ruta});
        });
        return r;
    }

    static void comprobar(const QXmlStreamReader& x, const QString& parte)
    {
        if (x.hasError())
            Fallar(QStringLiteral("la parte \"%1\" no es XML válido (%2)").arg(parte, MotivoXml(x)));
    }

    // The part a relationship of the workbook of that kind names; else the usual one, if there.
    QString parteDeTipo(const QString& tipo, const QString& usual)
    {
        for (const Relacion& r : relaciones)
            if (r.tipo.endsWith(tipo))
                return Destino(r);
        return existe(base + usual) ? base + usual : QString();
    }

    QString parteHoja(int i)
    {
        const Entrada& e = hojas.at(std::size_t(i));
        const auto r = relaciones.constFind(e.rid);
        const QString parte = r == relaciones.constEnd() ? QString() : Destino(*r);
        if (parte.isEmpty() || !existe(parte))
            Fallar(QStringLiteral("falta la hoja \"%1\"").arg(e.nombre));
        return parte;
    }

    [[noreturn]] void demasiados(const QString& parte, const char* que) const
    {
        Fallar(QStringLiteral("la parte \"%1\" tiene más de %L2 %3; es demasiado grande para %4")
                   .arg(parte)
                   .arg(qulonglong(MaxEntradas))
                   .arg(QLatin1String(que), topes.accion));
    }

    void leerEstilos(const QString& nombre)
    {
        struct Fuente {
            bool negrita = false, cursiva = false;
            double tam = 0;
        };
        QHash<int, QString> codigos;
        std::vector<Fuente> fuentes;
        bool enFuentes = false, enXfs = false;
        auto verdadero = [](QStringView v) { return v.isEmpty() || v == u"1" || v == u"true"; };
        recorrerXml(nombre, [&](QXmlStreamReader& x) {
            if (x.isEndElement()) {
                if (x.name() == u"fonts")
                    enFuentes = false;
                else if (x.name() == u"cellXfs")
                    enXfs = false;
                return;
            }
            if (!x.isStartElement())
                return;
            const QStringView n = x.name();
            const auto a = x.attributes();
            if (n == u"numFmt") {
                const QStringView codigo = a.value(QLatin1String("formatCode"));
                if (codigo.size() > MaxLargoCodigo)
                    Fallar(QStringLiteral("un formato de número de la parte \"%1\" pasa de %L2 caracteres")
                               .arg(nombre)
                               .arg(MaxLargoCodigo));
                if (std::size_t(codigos.size()) >= MaxEntradas)
                    demasiados(nombre, "formatos de número");
                codigos.insert(a.value(QLatin1String("numFmtId")).toInt(), codigo.toString());
            } else if (n == u"fonts") {
                enFuentes = true;
            } else if (n == u"cellXfs") {
                enXfs = true;
            } else if (enFuentes && n == u"font") {
                if (fuentes.size() >= MaxEntradas)
                    demasiados(nombre, "fuentes");
                fuentes.emplace_back();
            } else if (enFuentes && !fuentes.empty() && n == u"b") {
                fuentes.back().negrita = verdadero(a.value(QLatin1String("val")));
            } else if (enFuentes && !fuentes.empty() && n == u"i") {
                fuentes.back().cursiva = verdadero(a.value(QLatin1String("val")));
            } else if (enFuentes && !fuentes.empty() && n == u"sz") {
                fuentes.back().tam = a.value(QLatin1String("val")).toDouble();
            } else if (enXfs && n == u"xf") {
                if (formatos.size() >= MaxEntradas)
                    demasiados(nombre, "formatos de celda");
                Formato f;
                const int idNum = a.value(QLatin1String("numFmtId")).toInt();
                const bool propio = codigos.contains(idNum);
                f.formatoNumero = propio ? codigos.value(idNum) : CodigoIncorporado(idNum);
                const int idFuente = a.value(QLatin1String("fontId")).toInt();
                if (idFuente >= 0 && idFuente < static_cast<int>(fuentes.size())) {
                    const Fuente& fu = fuentes[std::size_t(idFuente)];
                    f.negrita = fu.negrita;
                    f.cursiva = fu.cursiva;
                    // The default font's size stays "default".
                    if (fu.tam != fuentes[0].tam)
                        f.tamFuente = fu.tam;
                }
                formatos.push_back(f);
                fecha.push_back((!propio && FormatoIncorporadoDeFecha(idNum)) || f.esFecha());
            } else if (enXfs && n == u"alignment" && !formatos.empty()) {
                Formato& f = formatos.back();
                const QStringView h = a.value(QLatin1String("horizontal"));
                f.alineacion = h == u"left" ? Alineacion::Izquierda
                    : h == u"center"        ? Alineacion::Centro
                    : h == u"right"         ? Alineacion::Derecha
                                            : Alineacion::General;
                f.ajustarTexto
                    = a.value(QLatin1String("wrapText")) == u"1" || a.value(QLatin1String("wrapText")) == u"true";
            }
        });
    }

    void leerCompartidos(const QString& nombre)
    {
        abrirParte(nombre);
        CadenasXlsx cadenas(
            [this](QString&& t) {
                const qint64 n = qint64(inicios.size()) - 1;
                if (n >= topes.textosCompartidos)
                    Fallar(QStringLiteral("tiene más de %L1 textos compartidos; es demasiado grande para %2")
                               .arg(topes.textosCompartidos)
                               .arg(topes.accion));
                // An unused one is kept empty.
                if (!filtrar || (std::size_t(n) < usados.size() && usados[std::size_t(n)])) {
                    textos += t.toUtf8();
                    if (textos.size() > topes.bytesCompartidos || textos.size() > qsizetype(MaxBytesCompartidos))
                        Fallar(QStringLiteral("los textos compartidos que usan sus celdas pasan de %L1 bytes; "
                                              "es demasiado grande para %2")
                                   .arg(topes.bytesCompartidos)
                                   .arg(topes.accion));
                }
                inicios.push_back(quint32(textos.size()));
            },
            topes.largoCelda);
        for (QByteArray b = bloque(); !b.isEmpty(); b = bloque())
            if (!cadenas.agregar(b))
                break;
        if (cadenas.problema() == CadenasXlsx::Larga)
            Fallar(QStringLiteral("un texto compartido pasa de %1 caracteres").arg(topes.largoCelda));
        if (!cadenas.terminar())
            Fallar(QStringLiteral("la parte \"%1\" está incompleta o no es XML válido").arg(nombre));
    }

    void marcar(qsizetype i)
    {
        if (i < 0 || i >= topes.textosCompartidos)
            return; // the read of the rows tells
        if (std::size_t(i) >= usados.size())
            usados.resize(std::size_t(i) + 1, false);
        usados[std::size_t(i)] = true;
    }

    void empezarHoja()
    {
        finHoja = false;
        pendiente.clear();
        desde = corte = 0;
        listas.clear();
        caracteresListas = 0;
        filasHoja = numeroEscaneado = 0;
        abiertos = 0;
        enCurso = FilaXlsx();
        filaDesordenada = false;
        combinaciones.clear();
        anchos.clear();
        columnasConAncho = 0;
        escala = 100;
    }

    // The next row of the sheet. The sheet is inflated in blocks; the complete rows of
    // what has arrived are scanned at once over the raw bytes, and what follows the
    // last complete row waits for the next block.
    bool fila(FilaXlsx& f)
    {
        while (listas.empty()) {
            // Complete rows not scanned yet (the last scan stopped at its budget).
            if (desde < corte) {
                desde += escanear(QByteArray::fromRawData(pendiente.constData() + desde, corte - desde));
                continue;
            }
            pendiente.remove(0, corte);
            desde = corte = 0;
            if (finHoja) {
                if (abiertos != 0)
                    Fallar(QStringLiteral("la hoja está incompleta (termina antes de tiempo)"), filaEnLectura());
                return false;
            }
            const QByteArray b = bloque();
            if (b.isEmpty()) {
                finHoja = true;
                corte = pendiente.size();
                continue;
            }
            pendiente += b;
            const qsizetype fin = pendiente.lastIndexOf("</row>");
            if (fin < 0) {
                if (pendiente.size() > 4 * topes.largoCelda)
                    Fallar(QStringLiteral("una fila pasa de %1 caracteres").arg(4 * topes.largoCelda), filaEnLectura());
                continue;
            }
            corte = fin + 6;
        }
        f = std::move(listas.front());
        listas.pop_front();
        for (const CeldaEnFila& c : f.celdas)
            caracteresListas -= c.celda.texto.size();
        return true;
    }

    // Scans complete rows into `listas`; returns the bytes used. It stops after a row
    // once the rows waiting hold more than a bound of text (a block of a few hundred
    // small cells can name one long shared string each), the rest waiting for the next call.
    qsizetype escanear(const QByteArray& datos)
    {
        if (datos.isEmpty())
            return 0;
        EscanerXml x(datos);
        for (;;) {
            const EscanerXml::Evento ev = x.siguiente();
            if (x.error())
                Fallar(QStringLiteral("la hoja no es XML válido o está incompleta"), filaEnLectura());
            if (ev == EscanerXml::FinDocumento)
                return datos.size();
            if (ev == EscanerXml::Inicio) {
                const std::string_view n = x.nombre();
                if (n == "c") {
                    inicioCelda(x);
                } else if (n == "v" || (n == "t" && fonetica == 0)) {
                    conValor = true;
                    valorCelda += x.textoElemento();
                    if (valorCelda.size() > topes.largoCelda)
                        Fallar(
                            QStringLiteral("una celda pasa de %1 caracteres").arg(topes.largoCelda), filaEnLectura());
                } else if (n == "f") {
                    formulaCelda = true;
                } else if (n == "rPh") {
                    ++fonetica;
                } else if (n == "row") {
                    inicioFila(x);
                } else if (!marcando && topes.extras) {
                    extra(x, n);
                }
            } else if (ev == EscanerXml::Fin) {
                const std::string_view n = x.nombre();
                if (n == "c") {
                    finCelda();
                } else if (n == "rPh") {
                    fonetica = std::max(0, fonetica - 1);
                } else if (n == "row") {
                    --abiertos;
                    if (marcando)
                        continue;
                    ordenarFila();
                    listas.push_back(std::move(enCurso));
                    enCurso = FilaXlsx();
                    if (caracteresListas > MaxCaracteresEnEspera && abiertos == 0)
                        return x.consumidos(datos);
                }
            }
        }
    }

    void inicioFila(EscanerXml& x)
    {
        ++abiertos;
        ++filasHoja;
        bool ok = false;
        const std::string_view r = x.atributo("r");
        const qint64 numero = r.size() <= 9 ? Entero(r, 0, &ok) : MaxFilaHoja + 1;
        if (filasHoja > MaxFilaHoja || numero > MaxFilaHoja)
            Fallar(QStringLiteral("la hoja pasa de %1 filas").arg(MaxFilaHoja), filaEnLectura());
        // The row's number as the sheet shows it; a row without one follows the last.
        numeroEscaneado = numero > numeroEscaneado ? numero : numeroEscaneado + 1;
        siguienteColumna = 0;
        if (marcando)
            return;
        enCurso.numero = numeroEscaneado;
        const std::string_view alto = x.atributo("customHeight");
        if (alto == "1" || alto == "true") {
            bool bien = false;
            const double ht = Real(x.atributo("ht"), &bien);
            if (bien)
                enCurso.alto = ht;
        }
    }

    void inicioCelda(EscanerXml& x)
    {
        bool hay = false;
        const std::string_view r = x.atributo("r", &hay);
        int col = siguienteColumna;
        if (hay) {
            col = ColumnaDeReferencia(r);
            if (col == -1)
                Fallar(QStringLiteral("una celda está fuera de las %1 columnas de una hoja").arg(MaxColumnaHoja),
                    filaEnLectura());
            if (col < 0)
                Fallar(QStringLiteral("la referencia de celda \"%1\" no es válida")
                           .arg(QString::fromUtf8(r.data(), qsizetype(r.size()))),
                    filaEnLectura());
        }
        siguienteColumna = col + 1;
        columnaCelda = col;
        const std::string_view t = x.atributo("t");
        tipoCelda = TipoDe(t);
        resultadoTexto = t == "str";
        const int xf = Entero(x.atributo("s"), 0);
        xfCelda = xf >= 0 && xf < int(formatos.size()) ? std::uint32_t(xf) : 0;
        fechaCelda = xf >= 0 && xf < int(fecha.size()) && fecha[std::size_t(xf)];
        valorCelda.clear();
        formulaCelda = conValor = false;
        fonetica = 0;
    }

    void finCelda()
    {
        const int col = columnaCelda;
        if (col >= topes.columnas)
            return;
        if (marcando) {
            if (tipoCelda == TipoXml::Compartido) {
                bool ok = false;
                const qsizetype i = valorCelda.trimmed().toLongLong(&ok);
                if (ok)
                    marcar(i);
            }
            return;
        }
        // A formula whose result the file does not hold (written by a script, never
        // calculated) is no value: the row is refused. An empty result counts only
        // where the cell says it is a text.
        const bool sinResultado = !conValor || (valorCelda.isEmpty() && !resultadoTexto);
        if (formulaCelda && sinResultado && enCurso.rechazo.isEmpty())
            enCurso.rechazo = QStringLiteral("la celda %1%2 tiene una fórmula sin resultado guardado")
                                  .arg(LetrasColumna(col))
                                  .arg(numeroEscaneado);
        Celda c;
        c.formato = xfCelda;
        switch (tipoCelda) {
        case TipoXml::Compartido: {
            if (!conValor)
                break;
            bool ok = false;
            const qsizetype i = valorCelda.trimmed().toLongLong(&ok);
            if (!ok || i < 0 || i + 1 >= qsizetype(inicios.size()))
                Fallar(QStringLiteral("la celda %1%2 nombra un texto que no existe (texto compartido %3)")
                           .arg(LetrasColumna(col))
                           .arg(numeroEscaneado)
                           .arg(valorCelda.trimmed()),
                    filaEnLectura());
            // A text named again by the next cell is the same string, not a copy.
            if (i != ultimoCompartido) {
                const qsizetype de = inicios[std::size_t(i)];
                textoCompartido = QString::fromUtf8(textos.constData() + de, inicios[std::size_t(i) + 1] - de);
                ultimoCompartido = i;
            }
            c.tipo = TipoCelda::Texto;
            c.texto = textoCompartido;
            break;
        }
        case TipoXml::Logico:
            if (!conValor || valorCelda.isEmpty())
                break;
            {
                const QString v = valorCelda.trimmed();
                if (v == u"1" || v == u"true" || v == u"0" || v == u"false") {
                    c.tipo = TipoCelda::Logico;
                    c.numero = v == u"1" || v == u"true" ? 1 : 0;
                } else {
                    // Not a truth value: kept as its text, as a number cell that holds no number.
                    c.tipo = TipoCelda::Texto;
                    c.texto = valorCelda;
                }
                break;
            }
        case TipoXml::Texto:
            if (!conValor)
                break;
            c.tipo = TipoCelda::Texto;
            c.texto = DecodificarEscapesXlsx(std::move(valorCelda));
            valorCelda = QString();
            break;
        case TipoXml::Numero: {
            if (valorCelda.isEmpty())
                break;
            // The digits as bytes, without a buffer of their own for the usual short ones.
            char corto[64];
            QByteArray largo;
            std::string_view v;
            bool ok = false;
            if (valorCelda.size() <= qsizetype(sizeof corto)) {
                ok = true;
                for (qsizetype i = 0; i < valorCelda.size(); ++i) {
                    const char16_t u = valorCelda[i].unicode();
                    ok = ok && u < 128;
                    corto[i] = char(u);
                }
                v = {corto, std::size_t(valorCelda.size())};
            } else {
                largo = valorCelda.toLatin1();
                v = {largo.constData(), std::size_t(largo.size())};
            }
            if (ok || !largo.isEmpty())
                c.numero = Real(v, &ok);
            if (!ok || !std::isfinite(c.numero)) {
                // A number cell holding something else is kept as the text it holds: the viewer
                // shows it, and the import refuses it wherever a number is due, with its row.
                c.numero = 0;
                c.tipo = TipoCelda::Texto;
                c.texto = valorCelda;
                break;
            }
            c.tipo = fechaCelda ? TipoCelda::Fecha : TipoCelda::Numero;
            if (fechaCelda)
                c.numero += desfase;
            else
                c.texto = valorCelda;
            break;
        }
        }
        if (c.vacia() && c.formato == 0)
            return;
        caracteresListas += c.texto.size();
        auto& celdas = enCurso.celdas;
        // The column just given again: the last one is kept.
        if (!celdas.empty() && celdas.back().col == col) {
            caracteresListas -= celdas.back().celda.texto.size();
            celdas.back().celda = std::move(c);
            return;
        }
        // A row that keeps giving columns again holds no more than two sheets' width of cells: they are put
        // in order (one per column kept) before the next, at least a sheet's width of cells apart.
        if (filaDesordenada && celdas.size() >= 2 * std::size_t(MaxColumnaHoja))
            ordenarFila();
        // Cells out of column order are put in order once, when their row ends.
        if (!celdas.empty() && celdas.back().col > col)
            filaDesordenada = true;
        celdas.push_back({col, std::move(c)});
    }

    // The row's cells in column order, the last of a column kept.
    void ordenarFila()
    {
        if (!filaDesordenada)
            return;
        filaDesordenada = false;
        auto& celdas = enCurso.celdas;
        std::stable_sort(
            celdas.begin(), celdas.end(), [](const CeldaEnFila& a, const CeldaEnFila& b) { return a.col < b.col; });
        std::size_t quedan = 0;
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (quedan > 0 && celdas[quedan - 1].col == celdas[i].col) {
                caracteresListas -= celdas[quedan - 1].celda.texto.size();
                celdas[quedan - 1] = std::move(celdas[i]);
            } else {
                if (quedan != i)
                    celdas[quedan] = std::move(celdas[i]);
                ++quedan;
            }
        }
        celdas.resize(quedan);
    }

    void extra(EscanerXml& x, std::string_view n)
    {
        if (n == "col") {
            const int de = Entero(x.atributo("min"), 0), a = Entero(x.atributo("max"), 0);
            bool ok = false;
            const double ancho = Real(x.atributo("width"), &ok);
            // Stored widths carry the cell padding; this gives back the characters set.
            const double caracteres = std::max(0.0, (std::round(ancho * 7) - 5) / 7);
            // The ranges of a sheet do not overlap: they set 16,384 widths at most, and what a
            // file repeats past that is left out.
            if (ok && de >= 1 && a >= de && a <= MaxColumnaHoja && a - de + 1 <= MaxColumnaHoja - columnasConAncho) {
                columnasConAncho += a - de + 1;
                for (int i = de; i <= a; ++i)
                    anchos[i - 1] = caracteres;
            }
        } else if (n == "pageSetup") {
            const int e = Entero(x.atributo("scale"), 100);
            if (e >= 10 && e <= 400)
                escala = e;
        } else if (n == "mergeCell") {
            const std::string_view ref = x.atributo("ref");
            const auto dos = ref.find(':');
            Rango rg;
            if (dos != std::string_view::npos && Referencia(ref.substr(0, dos), rg.fila1, rg.col1)
                && Referencia(ref.substr(dos + 1), rg.fila2, rg.col2)) {
                if (combinaciones.size() >= topes.maxExtras)
                    Fallar(QStringLiteral("tiene más de %L1 celdas combinadas; es demasiado grande para %2")
                               .arg(qulonglong(topes.maxExtras))
                               .arg(topes.accion));
                combinaciones.push_back(rg);
            }
        }
    }
};

LectorFilasXlsx::LectorFilasXlsx(const QString& archivo, const TopesXlsx& topes)
    : d(std::make_unique<Datos>())
{
    d->topes = topes;
    int error = 0;
    d->zip.reset(zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &error));
    if (!d->zip) {
        Fallar(QStringLiteral("no es un archivo .xlsx o está dañado (%1)").arg(MotivoZip(error, errno)));
    }
    QString parteLibro = QStringLiteral("xl/workbook.xml");
    for (const Relacion& r : d->leerRelaciones(QStringLiteral("_rels/.rels"), QString()))
        if (r.tipo.endsWith(QStringLiteral("/officeDocument")))
            parteLibro = Destino(r);
    if (!d->existe(parteLibro))
        Fallar(QStringLiteral("no contiene un libro de Excel"));
    d->base = parteLibro.contains(u'/') ? parteLibro.left(parteLibro.lastIndexOf(u'/') + 1) : QString();
    d->relaciones = d->leerRelaciones(
        d->base + QStringLiteral("_rels/") + parteLibro.mid(d->base.size()) + QStringLiteral(".rels"), d->base);
    d->recorrerXml(parteLibro, [&](QXmlStreamReader& x) {
        if (!x.isStartElement())
            return;
        const auto a = x.attributes();
        if (x.name() == u"sheet") {
            QString id;
            for (const auto& at : a)
                if (at.name() == u"id")
                    id = at.value().toString();
            if (d->hojas.size() >= std::size_t(MaxColumnaHoja) * 4)
                Fallar(QStringLiteral("tiene demasiadas hojas"));
            d->hojas.push_back({a.value(QLatin1String("name")).toString(), id});
        } else if (x.name() == u"workbookView") {
            d->activa = a.value(QLatin1String("activeTab")).toInt();
        } else if (x.name() == u"workbookPr") {
            if (a.value(QLatin1String("date1904")) == u"1" || a.value(QLatin1String("date1904")) == u"true")
                d->desfase = 1462;
        }
    });
    if (d->hojas.empty())
        Fallar(QStringLiteral("no contiene hojas"));
    if (d->activa < 0 || d->activa >= int(d->hojas.size()))
        d->activa = 0;
}

LectorFilasXlsx::~LectorFilasXlsx() = default;

QStringList LectorFilasXlsx::nombres() const
{
    QStringList r;
    for (const auto& h : d->hojas)
        r << h.nombre;
    return r;
}

int LectorFilasXlsx::hojaActiva() const
{
    return d->activa;
}

int LectorFilasXlsx::hojaLlamada(const QString& nombre) const
{
    for (std::size_t i = 0; i < d->hojas.size(); ++i)
        if (d->hojas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void LectorFilasXlsx::preparar(const std::vector<int>& hojas)
{
    const QString estilos = d->parteDeTipo(QStringLiteral("/styles"), QStringLiteral("styles.xml"));
    if (!estilos.isEmpty())
        d->leerEstilos(estilos);
    const QString compartidos = d->parteDeTipo(QStringLiteral("/sharedStrings"), QStringLiteral("sharedStrings.xml"));
    if (compartidos.isEmpty())
        return;
    // Read whole, used or not: the viewer and the import refuse the same ones, before reading.
    zip_stat_t st;
    if (d->entrada(compartidos, true, st) && st.size > d->topes.compartidos)
        Fallar(QStringLiteral("sus textos compartidos ocupan más de %L1 bytes descomprimidos; es demasiado grande "
                              "para %2")
                   .arg(qulonglong(d->topes.compartidos))
                   .arg(d->topes.accion));
    if (d->revisar(compartidos, true) > MinMarcarCompartidos) {
        // Which strings the cells use: one scan of the sheets, keeping nothing.
        d->marcando = true;
        for (int h : hojas) {
            d->abrirParte(d->parteHoja(h));
            d->empezarHoja();
            FilaXlsx nada;
            d->fila(nada);
        }
        d->marcando = false;
        d->filtrar = true;
    }
    d->leerCompartidos(compartidos);
}

const std::vector<Formato>& LectorFilasXlsx::formatos() const
{
    return d->formatos;
}

void LectorFilasXlsx::abrirHoja(int hoja)
{
    const QString parte = d->parteHoja(hoja);
    if (d->hojasLeidas.contains(parte))
        Fallar(QStringLiteral("la parte \"%1\" se nombra más de una vez").arg(parte));
    d->hojasLeidas.insert(parte);
    d->abrirParte(parte);
    d->empezarHoja();
}

bool LectorFilasXlsx::fila(FilaXlsx& f)
{
    return d->fila(f);
}

const std::vector<Rango>& LectorFilasXlsx::combinaciones() const
{
    return d->combinaciones;
}

const std::map<int, double>& LectorFilasXlsx::anchos() const
{
    return d->anchos;
}

int LectorFilasXlsx::escalaImpresion() const
{
    return d->escala;
}

double LectorFilasXlsx::avance() const
{
    return d->tamano > 0 ? double(d->leidos) / double(d->tamano) : 1.0;
}

qint64 LectorFilasXlsx::filaEnLectura() const
{
    return d->filaEnLectura();
}

} // namespace peln
