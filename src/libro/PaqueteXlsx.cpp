// The .xlsx package: its zip, relationships, workbook, styles and shared strings, each part
// inflated on a thread of its own as it is read and checked against its declared size.

#include "FilasXlsxDatos.h"

#include "CadenasXlsx.h"
#include "MotivosLectura.h"

#include <QFile>
#include <cerrno>

namespace peln {

using namespace xlsx;

QString xlsx::MotivoTipoDocumento(const QString& parte)
{
    return QStringLiteral("la parte \"%1\" tiene una declaración de tipo de documento (DOCTYPE), que un libro de "
                          "Excel no lleva")
        .arg(parte);
}

namespace {

// "xl/worksheets/sheet1.xml" from a relationship target relative to `base` ("xl/");
// nothing when the target leaves the package.
std::optional<QString> Resolver(const QString& base, const QString& destino)
{
    // A leading slash means the package root; anything else is relative to base. With base "xl/",
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "../x" gives "x", and "../../x"
    // gives nothing because the second ".." finds the list empty.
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

QString Destino(const Relacion& r)
{
    // A relationship whose target leaves the package is kept when the relationships are read and
    // refused only here, when it is used.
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
    // An id missing from the table gives an empty QString, since QHash::value returns a
    // default-built value.
    return codigos.value(id);
}

} // namespace

// The part's entry in the package, with its size as declared (the read checks that the
// part is no longer); false when there is none.
bool LectorFilasXlsx::Datos::entrada(const QString& nombre, bool requerida, zip_stat_t& st)
{
    zip_stat_init(&st);
    if (zip_stat(zip.get(), nombre.toUtf8().constData(), 0, &st) != 0) {
        if (requerida)
            Fallar(QStringLiteral("falta la parte \"%1\"").arg(nombre));
        return false;
    }
    // An entry whose size libzip does not report is refused as well as one larger than
    // topes.parte.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > topes.parte)
        Fallar(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
    return true;
}

zip_uint64_t LectorFilasXlsx::Datos::revisar(const QString& nombre, bool requerida)
{
    zip_stat_t st;
    if (!entrada(nombre, requerida, st))
        return 0;
    // Each part counts toward topes.total only once, though revisar runs twice for most parts (for
    // example recorrerXml and then abrirParte). Comparing with topes.total - total cannot
    // overflow: with a total of 90, a cap of 100 and a part of 20, 20 > 10 fails.
    if (!contadas.contains(nombre)) {
        if (st.size > topes.total - total)
            Fallar(QStringLiteral("descomprimido ocupa más de %L1 bytes (parte \"%2\"); es demasiado grande para %3")
                       .arg(qulonglong(topes.total))
                       .arg(nombre, topes.accion));
        total += st.size;
        contadas.insert(nombre);
    }
    // The ratio is tested only for parts above MinRevisarProporcion whose compressed size is
    // known; a compressed size of 0 counts as 1 so the division stays defined.
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > MinRevisarProporcion
        && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > MaxProporcion)
        Fallar(QStringLiteral("la parte \"%1\" se expande de forma anómala (archivo comprimido hostil)").arg(nombre));
    return st.size;
}

// Reads one of the package's own parts (relationships, workbook, styles) through the XML
// stream reader a block at a time as it inflates, never whole: `cada` gets every token.
template <class Cada> void LectorFilasXlsx::Datos::recorrerXml(const QString& nombre, Cada&& cada)
{
    try {
        if (revisar(nombre, true) > MaxParteEntera)
            Fallar(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
        abrirParte(nombre);
        QXmlStreamReader x;
        for (;;) {
            // On a reader fed a block at a time, PrematureEndOfDocumentError means it needs more
            // input. The next block is added and the read retried; only when no block is left does
            // the error stand.
            x.readNext();
            if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray b = bloque();
                if (!b.isEmpty()) {
                    x.addData(b);
                    continue;
                }
            }
            // Any other error, or a premature end with nothing left to add, stops the read with
            // the reason from MotivoXml.
            comprobar(x, nombre);
            if (x.atEnd())
                break;
            // Before its entities are used: the reader would expand them.
            if (x.isDTD())
                Fallar(MotivoTipoDocumento(nombre));
            cada(x);
        }
        // Reached only after a complete read, so the next part starts with no inflater or open
        // file.
        inflador.reset();
        parte.reset();
    } catch (FalloXlsx& e) {
        // The error is rethrown with row 0, so its message does not point at a row of a sheet.
        e.fila = 0; // a part of the workbook, not of a sheet
        throw;
    }
}

void LectorFilasXlsx::Datos::abrirParte(const QString& nombre)
{
    // The inflater is released before the zip file it was built on, since it holds that file's raw
    // pointer.
    inflador.reset();
    parte.reset();
    // tamano takes the declared size, which bloque compares with the bytes actually inflated.
    tamano = revisar(nombre, true);
    leidos = 0;
    parte.reset(zip_fopen(zip.get(), nombre.toUtf8().constData(), 0));
    if (!parte)
        Fallar(QStringLiteral("no se puede abrir la parte \"%1\"").arg(nombre));
    parteActual = nombre;
    inflador = std::make_unique<Inflador>(parte.get());
}

// The next inflated block of the open part; empty at its end.
QByteArray LectorFilasXlsx::Datos::bloque()
{
    if (!inflador)
        return QByteArray();
    QByteArray b;
    const Inflador::Estado e = inflador->Tomar(b);
    if (e == Inflador::Danada)
        Fallar(QStringLiteral("la parte \"%1\" está dañada").arg(parteActual), filaEnLectura());
    // At the end both are released, so later calls take the !inflador branch and return empty.
    if (e == Inflador::Fin) {
        inflador.reset();
        parte.reset();
        return QByteArray();
    }
    leidos += zip_uint64_t(b.size());
    // More inflated bytes than the entry declares stop the read, even if the XML would have ended
    // well.
    if (leidos > tamano)
        Fallar(QStringLiteral("la parte \"%1\" es más larga de lo que declara").arg(parteActual), filaEnLectura());
    return b;
}

QHash<QString, Relacion> LectorFilasXlsx::Datos::leerRelaciones(const QString& nombre, const QString& desde)
{
    QHash<QString, Relacion> r;
    // A missing relationships part is not an error; it yields an empty map.
    if (!existe(nombre))
        return r;
    recorrerXml(nombre, [&](QXmlStreamReader& x) {
        if (!x.isStartElement() || x.name() != u"Relationship")
            return;
        const auto a = x.attributes();
        // Targets with the External mode are skipped and do not count toward MaxEntradas.
        if (a.value(QLatin1String("TargetMode")) == u"External")
            return;
        if (std::size_t(r.size()) >= MaxEntradas)
            demasiados(nombre, "relaciones");
        const QString destino = a.value(QLatin1String("Target")).toString();
        const auto ruta = Resolver(desde, destino);
        // Stored per Id: the type, the resolved path (empty if it leaves the package), the raw
        // target, and the out-of-package flag. A repeated Id overwrites the earlier one.
        r.insert(a.value(QLatin1String("Id")).toString(),
            {a.value(QLatin1String("Type")).toString(), ruta.value_or(QString()), destino, !ruta});
    });
    return r;
}

void LectorFilasXlsx::Datos::comprobar(const QXmlStreamReader& x, const QString& parte)
{
    if (x.hasError())
        Fallar(QStringLiteral("la parte \"%1\" no es XML válido (%2)").arg(parte, MotivoXml(x)));
}

// The part a relationship of the workbook of that kind names; else the usual one, if there.
QString LectorFilasXlsx::Datos::parteDeTipo(const QString& tipo, const QString& usual)
{
    // The first relationship in the hash's iteration order whose type ends with `tipo` wins;
    // Destino refuses it if it leaves the package.
    for (const Relacion& r : relaciones)
        if (r.tipo.endsWith(tipo))
            return Destino(r);
    // An empty QString means the part is absent, which callers test for.
    return existe(base + usual) ? base + usual : QString();
}

QString LectorFilasXlsx::Datos::parteHoja(int i)
{
    // at() throws std::out_of_range for an index outside the sheet list.
    const Entrada& e = hojas.at(std::size_t(i));
    const auto r = relaciones.constFind(e.rid);
    // An unknown relationship id, a target that resolves to nothing, and an absent part all give
    // the same missing-sheet failure.
    const QString parte = r == relaciones.constEnd() ? QString() : Destino(*r);
    if (parte.isEmpty() || !existe(parte))
        Fallar(QStringLiteral("falta la hoja \"%1\"").arg(e.nombre));
    return parte;
}

[[noreturn]] void LectorFilasXlsx::Datos::demasiados(const QString& parte, const char* que) const
{
    Fallar(QStringLiteral("la parte \"%1\" tiene más de %L2 %3; es demasiado grande para %4")
               .arg(parte)
               .arg(qulonglong(MaxEntradas))
               .arg(QLatin1String(que), topes.accion));
}

void LectorFilasXlsx::Datos::leerEstilos(const QString& nombre)
{
    struct Fuente {
        bool negrita = false, cursiva = false;
        double tam = 0;
    };
    QHash<int, QString> codigos;
    std::vector<Fuente> fuentes;
    bool enFuentes = false, enXfs = false;
    // A missing val counts as true, so <b/> alone turns bold on.
    auto verdadero = [](QStringView v) { return v.isEmpty() || v == u"1" || v == u"true"; };
    recorrerXml(nombre, [&](QXmlStreamReader& x) {
        // End tags clear the section flags, so font and xf elements outside <fonts> and <cellXfs>
        // are ignored.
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
            // A numFmtId that is not a number is stored under 0; a repeated id replaces the
            // earlier code.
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
            // A code the file defines takes precedence over the built-in table for the same id.
            f.formatoNumero = propio ? codigos.value(idNum) : CodigoIncorporado(idNum);
            const int idFuente = a.value(QLatin1String("fontId")).toInt();
            // A fontId out of range leaves the format's font fields at their defaults.
            if (idFuente >= 0 && idFuente < static_cast<int>(fuentes.size())) {
                const Fuente& fu = fuentes[std::size_t(idFuente)];
                f.negrita = fu.negrita;
                f.cursiva = fu.cursiva;
                // The default font's size stays "default".
                if (fu.tam != fuentes[0].tam)
                    f.tamFuente = fu.tam;
            }
            formatos.push_back(f);
            // fecha runs parallel to formatos, one flag per xf, set from the built-in date ids or
            // from the format's own code.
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

void LectorFilasXlsx::Datos::leerCompartidos(const QString& nombre)
{
    abrirParte(nombre);
    CadenasXlsx cadenas(
        [this](QString&& t) {
            // Each string appends its end offset to inicios; n is the index of the string being
            // added.
            const qint64 n = qint64(inicios.size()) - 1;
            if (n >= topes.textosCompartidos)
                Fallar(QStringLiteral("tiene más de %L1 textos compartidos; es demasiado grande para %2")
                           .arg(topes.textosCompartidos)
                           .arg(topes.accion));
            // An unused one is kept empty.
            if (!filtrar || (std::size_t(n) < usados.size() && usados[std::size_t(n)])) {
                textos += t.toUtf8();
                // The stored bytes are held under both the caller's cap and MaxBytesCompartidos.
                if (textos.size() > topes.bytesCompartidos || textos.size() > qsizetype(MaxBytesCompartidos))
                    Fallar(QStringLiteral("los textos compartidos que usan sus celdas pasan de %L1 bytes; "
                                          "es demasiado grande para %2")
                               .arg(topes.bytesCompartidos)
                               .arg(topes.accion));
            }
            inicios.push_back(quint32(textos.size()));
        },
        topes.largoCelda);
    // Feeding stops when agregar refuses a block; problema() and terminar() then tell why.
    for (QByteArray b = bloque(); !b.isEmpty(); b = bloque())
        if (!cadenas.agregar(b))
            break;
    if (cadenas.problema() == CadenasXlsx::TipoDocumento)
        Fallar(MotivoTipoDocumento(nombre));
    if (cadenas.problema() == CadenasXlsx::Larga)
        Fallar(QStringLiteral("un texto compartido pasa de %1 caracteres").arg(topes.largoCelda));
    if (!cadenas.terminar())
        Fallar(QStringLiteral("la parte \"%1\" está incompleta o no es XML válido").arg(nombre));
}

void LectorFilasXlsx::Datos::marcar(qsizetype i)
{
    if (i < 0 || i >= topes.textosCompartidos)
        return; // the read of the rows tells
    if (std::size_t(i) >= usados.size())
        usados.resize(std::size_t(i) + 1, false);
    usados[std::size_t(i)] = true;
}

LectorFilasXlsx::LectorFilasXlsx(const QString& archivo, const TopesXlsx& topes)
    : d(std::make_unique<Datos>())
{
    d->topes = topes;
    int error = 0;
    // zip_open writes its code into `error`; errno is passed along for the input/output codes.
    d->zip.reset(zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &error));
    if (!d->zip) {
        Fallar(QStringLiteral("no es un archivo .xlsx o está dañado (%1)").arg(MotivoZip(error, errno)));
    }
    // This path is used unless the root relationships name an officeDocument part.
    QString parteLibro = QStringLiteral("xl/workbook.xml");
    for (const Relacion& r : d->leerRelaciones(QStringLiteral("_rels/.rels"), QString()))
        if (r.tipo.endsWith(QStringLiteral("/officeDocument")))
            parteLibro = Destino(r);
    if (!d->existe(parteLibro))
        Fallar(QStringLiteral("no contiene un libro de Excel"));
    // base is the workbook's folder with its trailing slash: "xl/workbook.xml" gives "xl/", and
    // the relationships are then read from "xl/_rels/workbook.xml.rels".
    d->base = parteLibro.contains(u'/') ? parteLibro.left(parteLibro.lastIndexOf(u'/') + 1) : QString();
    d->relaciones = d->leerRelaciones(
        d->base + QStringLiteral("_rels/") + parteLibro.mid(d->base.size()) + QStringLiteral(".rels"), d->base);
    d->recorrerXml(parteLibro, [&](QXmlStreamReader& x) {
        if (!x.isStartElement())
            return;
        const auto a = x.attributes();
        if (x.name() == u"sheet") {
            QString id;
            // The id attribute is matched by its local name, whatever prefix it carries.
            for (const auto& at : a)
                if (at.name() == u"id")
                    id = at.value().toString();
            if (d->hojas.size() >= std::size_t(MaxColumnaHoja) * 4)
                Fallar(QStringLiteral("tiene demasiadas hojas"));
            d->hojas.push_back({a.value(QLatin1String("name")).toString(), id});
        } else if (x.name() == u"workbookView") {
            // A non-numeric activeTab reads as 0.
            d->activa = a.value(QLatin1String("activeTab")).toInt();
        } else if (x.name() == u"workbookPr") {
            if (a.value(QLatin1String("date1904")) == u"1" || a.value(QLatin1String("date1904")) == u"true")
                d->desfase = 1462;
        }
    });
    if (d->hojas.empty())
        Fallar(QStringLiteral("no contiene hojas"));
    // An active index out of range falls back to the first sheet.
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
    // The first case-insensitive match wins; -1 means no sheet has that name.
    for (std::size_t i = 0; i < d->hojas.size(); ++i)
        if (d->hojas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void LectorFilasXlsx::preparar(const std::vector<int>& hojas)
{
    // Styles are read first and fill formatos and fecha; a package without a styles part keeps
    // them empty.
    const QString estilos = d->parteDeTipo(QStringLiteral("/styles"), QStringLiteral("styles.xml"));
    if (!estilos.isEmpty())
        d->leerEstilos(estilos);
    const QString compartidos = d->parteDeTipo(QStringLiteral("/sharedStrings"), QStringLiteral("sharedStrings.xml"));
    if (compartidos.isEmpty())
        return;
    // Read whole, used or not: the viewer and the import refuse the same ones, before reading.
    zip_stat_t st;
    // This cap on the declared size is separate from topes.parte and applies whether or not the
    // strings are filtered.
    if (d->entrada(compartidos, true, st) && st.size > d->topes.compartidos)
        Fallar(QStringLiteral("sus textos compartidos ocupan más de %L1 bytes descomprimidos; es demasiado grande "
                              "para %2")
                   .arg(qulonglong(d->topes.compartidos))
                   .arg(d->topes.accion));
    // Only a shared-strings part larger than MinMarcarCompartidos gets the marking pass; a smaller
    // one is read in full, unfiltered.
    if (d->revisar(compartidos, true) > MinMarcarCompartidos) {
        // Which strings the cells use: one scan of the sheets, keeping nothing.
        d->marcando = true;
        // Each listed sheet is opened and its rows are run through fila with marcando set, so the
        // rows fill nothing.
        for (int h : hojas) {
            d->abrirParte(d->parteHoja(h));
            d->empezarHoja();
            FilaXlsx nada;
            d->fila(nada);
        }
        // marcando is cleared and filtrar set before reading the strings, so the string callback
        // drops the ones that were not marked.
        d->marcando = false;
        d->filtrar = true;
    }
    d->leerCompartidos(compartidos);
}

const std::vector<Formato>& LectorFilasXlsx::formatos() const
{
    return d->formatos;
}

} // namespace peln
