// .xlsx rows streamed from the first sheet: the sheet's XML and its shared strings
// are inflated and scanned block by block, so memory holds the shared strings the
// sheet uses and one row.
// Zip members that inflate far beyond their compressed size (zip bombs) are refused.

#include "FuenteFilas.h"

#include "data/Error.h"
#include "import/ReglasImportacion.h"
#include "libro/CadenasXlsx.h"
#include "libro/EscanerXml.h"
#include "libro/Libro.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace peln::importar {

namespace {

constexpr zip_uint64_t MaxParte = zip_uint64_t(1) << 31;
constexpr zip_uint64_t MaxProporcion = 200; // inflated / compressed; real sheets stay well below 50
constexpr zip_uint64_t MinRevisarProporcion = zip_uint64_t(1) << 24;
constexpr qsizetype MaxTextosCompartidos = 1 << 24;
// Shared strings beyond this size are kept only when a cell of the sheet uses them
// (the sheet is scanned once more to know which): a workbook whose strings inflate to
// gigabytes, used or not, would otherwise be held whole.
constexpr zip_uint64_t MinMarcarCompartidos = zip_uint64_t(1) << 23;
// UTF-8 bytes of the shared strings kept, and characters of text the sheet's cells may give in all.
constexpr qint64 MaxBytesCompartidos = qint64(1) << 27;
constexpr qint64 MaxTextoHoja = qint64(1) << 28;
// Characters of the rows scanned and not yet read.
constexpr qint64 MaxCaracteresEnEspera = qint64(1) << 21;
constexpr qint64 MaxFilaHoja = 1048576;
constexpr int MaxColumnaHoja = 16384;
constexpr qint64 BloqueZip = 1 << 16;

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

class LectorXlsx : public FuenteFilas {
public:
    LectorXlsx(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_sepDecimal(o.separadorDecimal)
    {
        int error = 0;
        m_zip.reset(zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            FallarArchivo(QStringLiteral("no es un archivo .xlsx o está dañado"));
        const QString hoja = parteHoja(o.hoja);
        if (revisarParte(QStringLiteral("xl/sharedStrings.xml"), false) > MinMarcarCompartidos)
            marcarCompartidosUsados(hoja);
        leerTextosCompartidos();
        leerEstilos();
        abrirParte(hoja);
        m_inflador = std::make_unique<Inflador>(m_parte.get());
        QStringList nombres;
        if (!fila(nombres))
            FallarArchivo(QStringLiteral("la hoja está vacía"));
        m_rechazo.clear();
        FijarColumnas(nombres);
    }

    bool Siguiente(QStringList& valores) override
    {
        QStringList celdas;
        if (!fila(celdas))
            return false;
        m_fila = m_numeroFila;
        AjustarAncho(celdas);
        valores = std::move(celdas);
        return true;
    }

    double Avance() const override { return m_tamano > 0 ? double(m_leidos) / double(m_tamano) : 1.0; }

protected:
    // The row of the sheet being scanned.
    qint64 filaEnLectura() const override { return m_numeroEscaneado > 0 ? m_numeroEscaneado : m_fila + 1; }

public:
private:
    zip_uint64_t revisarParte(const QString& nombre, bool requerida)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip.get(), nombre.toUtf8().constData(), 0, &st) != 0) {
            if (requerida)
                FallarArchivo(QStringLiteral("falta la parte \"%1\"").arg(nombre));
            return 0;
        }
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxParte)
            FallarArchivo(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > MinRevisarProporcion
            && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > MaxProporcion)
            FallarArchivo(
                QStringLiteral("la parte \"%1\" se expande de forma anómala (archivo comprimido hostil)").arg(nombre));
        return st.size;
    }

    // A small part read whole (workbook, relationships).
    QByteArray leerEntera(const QString& nombre)
    {
        const zip_uint64_t tam = revisarParte(nombre, true);
        if (tam > (zip_uint64_t(1) << 26))
            FallarArchivo(QStringLiteral("la parte \"%1\" es demasiado grande").arg(nombre));
        zip_file_t* f = zip_fopen(m_zip.get(), nombre.toUtf8().constData(), 0);
        if (!f)
            FallarArchivo(QStringLiteral("no se puede abrir la parte \"%1\"").arg(nombre));
        QByteArray d(static_cast<qsizetype>(tam), Qt::Uninitialized);
        const zip_int64_t n = zip_fread(f, d.data(), tam);
        zip_fclose(f);
        if (n < 0 || zip_uint64_t(n) != tam)
            FallarArchivo(QStringLiteral("la parte \"%1\" está dañada").arg(nombre));
        return d;
    }

    void abrirParte(const QString& nombre)
    {
        m_parte.reset();
        m_tamano = revisarParte(nombre, true);
        m_leidos = 0;
        m_parte.reset(zip_fopen(m_zip.get(), nombre.toUtf8().constData(), 0));
        if (!m_parte)
            FallarArchivo(QStringLiteral("no se puede abrir la parte \"%1\"").arg(nombre));
        m_parteActual = nombre;
    }

    // The next inflated block of the open part; empty at its end.
    QByteArray bloque()
    {
        if (!m_parte)
            return QByteArray();
        QByteArray b;
        zip_int64_t n = 0;
        if (m_inflador) {
            const Inflador::Estado e = m_inflador->Tomar(b);
            n = e == Inflador::Datos ? zip_int64_t(b.size()) : e == Inflador::Fin ? 0 : -1;
            if (n <= 0)
                m_inflador.reset();
        } else {
            b = QByteArray(BloqueZip, Qt::Uninitialized);
            n = zip_fread(m_parte.get(), b.data(), BloqueZip);
        }
        if (n < 0)
            Fallar(QStringLiteral("la parte \"%1\" está dañada").arg(m_parteActual));
        if (n == 0) {
            m_parte.reset();
            return QByteArray();
        }
        m_leidos += zip_uint64_t(n);
        if (m_leidos > m_tamano)
            Fallar(QStringLiteral("la parte \"%1\" es más larga de lo que declara").arg(m_parteActual));
        b.resize(n);
        return b;
    }

public:
    // The workbook's sheets: name and relationship id, in the workbook's order.
    std::vector<std::pair<QString, QString>> hojas()
    {
        QXmlStreamReader libro(leerEntera(QStringLiteral("xl/workbook.xml")));
        std::vector<std::pair<QString, QString>> r;
        while (!libro.atEnd()) {
            libro.readNext();
            if (libro.isStartElement() && libro.name() == u"sheet") {
                QString nombre, rid;
                for (const auto& a : libro.attributes()) {
                    if (a.name() == u"id")
                        rid = a.value().toString();
                    else if (a.name() == u"name")
                        nombre = a.value().toString();
                }
                if (!rid.isEmpty())
                    r.emplace_back(nombre, rid);
            }
        }
        if (libro.hasError() && r.empty())
            FallarArchivo(QStringLiteral("la parte \"xl/workbook.xml\" no es XML válido"));
        return r;
    }

    // Opens the zip only (the sheet list of the wizard).
    explicit LectorXlsx(const QString& archivo)
        : FuenteFilas(archivo)
    {
        int error = 0;
        m_zip.reset(zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            FallarArchivo(QStringLiteral("no es un archivo .xlsx o está dañado"));
    }

private:
    // The part of the sheet of that name (any case), or of the first sheet.
    QString parteHoja(const QString& nombre)
    {
        const auto lista = hojas();
        if (lista.empty())
            FallarArchivo(QStringLiteral("el libro no tiene hojas"));
        QString rid;
        for (const auto& [n, id] : lista)
            if (nombre.isEmpty() || n.compare(nombre, Qt::CaseInsensitive) == 0) {
                rid = id;
                break;
            }
        if (rid.isEmpty())
            FallarArchivo(QStringLiteral("el libro no tiene la hoja \"%1\"").arg(nombre));
        QXmlStreamReader rel(leerEntera(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rel.atEnd()) {
            rel.readNext();
            if (rel.isStartElement() && rel.name() == u"Relationship"
                && rel.attributes().value(QLatin1String("Id")) == rid) {
                QString destino = rel.attributes().value(QLatin1String("Target")).toString();
                if (destino.startsWith(u'/'))
                    return destino.mid(1);
                if (destino.contains(QLatin1String("..")))
                    FallarArchivo(QStringLiteral("la hoja apunta fuera del libro"));
                return QStringLiteral("xl/") + destino;
            }
        }
        FallarArchivo(QStringLiteral("no se encuentra la hoja en el libro"));
    }

    // Which shared strings the sheet's cells use: one scan of the sheet, keeping nothing.
    void marcarCompartidosUsados(const QString& hoja)
    {
        abrirParte(hoja);
        m_inflador = std::make_unique<Inflador>(m_parte.get());
        m_marcando = true;
        m_usados.clear();
        QStringList nada;
        fila(nada);
        m_marcando = false;
        m_filtrarCompartidos = true;
        // The scan starts again for the rows.
        m_inflador.reset();
        m_parte.reset();
        m_finHoja = false;
        m_pendiente.clear();
        m_desde = m_corte = 0;
        m_listas.clear();
        m_caracteresListas = 0;
        m_numerosListas.clear();
        m_rechazos.clear();
        m_filasHoja = 0;
        m_numeroEscaneado = 0;
        m_abiertos = 0;
    }

    void marcarCompartido(const QString& v)
    {
        bool ok = false;
        const qsizetype i = v.trimmed().toLongLong(&ok);
        if (!ok || i < 0 || i >= MaxTextosCompartidos)
            return; // the read of the rows tells
        if (std::size_t(i) >= m_usados.size())
            m_usados.resize(std::size_t(i) + 1, false);
        m_usados[std::size_t(i)] = true;
    }

    void leerTextosCompartidos()
    {
        m_inicios.assign(1, 0);
        const QString nombre = QStringLiteral("xl/sharedStrings.xml");
        if (revisarParte(nombre, false) == 0)
            return;
        abrirParte(nombre);
        CadenasXlsx cadenas(
            [this](QString&& t) {
                const qsizetype n = qsizetype(m_inicios.size()) - 1;
                if (n >= MaxTextosCompartidos)
                    FallarArchivo(QStringLiteral("tiene demasiados textos compartidos"));
                // Kept as UTF-8, one after the other; an unused one is kept empty.
                if (!m_filtrarCompartidos || (std::size_t(n) < m_usados.size() && m_usados[std::size_t(n)])) {
                    m_textos += t.toUtf8();
                    if (m_textos.size() > MaxBytesCompartidos)
                        FallarArchivo(QStringLiteral("los textos compartidos que usan sus celdas pasan de %L1 bytes; "
                                                     "es demasiado grande para importarlo")
                                          .arg(MaxBytesCompartidos));
                }
                m_inicios.push_back(m_textos.size());
            },
            MaxLargoFila);
        for (QByteArray b = bloque(); !b.isEmpty(); b = bloque())
            if (!cadenas.agregar(b))
                break;
        if (cadenas.problema() == CadenasXlsx::Larga)
            Fallar(QStringLiteral("una celda pasa de %1 caracteres").arg(MaxLargoFila));
        if (!cadenas.terminar())
            FallarArchivo(QStringLiteral("la parte \"%1\" no es XML válido").arg(nombre));
    }

    // Which cell formats show dates: the number format of each entry of cellXfs, the
    // built-in date formats by their number and the workbook's own by their code.
    void leerEstilos()
    {
        const QString nombre = QStringLiteral("xl/styles.xml");
        if (revisarParte(nombre, false) == 0)
            return;
        QXmlStreamReader x(leerEntera(nombre));
        QHash<int, bool> propios; // numFmtId -> shows a date
        bool enXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt") {
                    Formato f;
                    f.formatoNumero = x.attributes().value(QLatin1String("formatCode")).toString();
                    propios.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(), f.esFecha());
                } else if (x.name() == u"cellXfs") {
                    enXfs = true;
                } else if (enXfs && x.name() == u"xf") {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    m_estiloFecha.push_back(propios.contains(id) ? propios.value(id) : FormatoIncorporadoDeFecha(id));
                }
            } else if (x.isEndElement() && x.name() == u"cellXfs") {
                enXfs = false;
            }
        }
    }

    // 0 -> "A", 27 -> "AB".
    static QString NombreColumna(int c)
    {
        QString r;
        for (++c; c > 0; c = (c - 1) / 26)
            r.prepend(QChar(u'A' + (c - 1) % 26));
        return r;
    }

    // "AB12" -> 27; -1 beyond the sheet's columns, -2 without letters.
    static int ColumnaDeReferencia(std::string_view ref)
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
        return i == 0 ? -2 : c - 1;
    }

    // The kind of a cell, from its "t" attribute.
    enum TipoCelda { Numero, Compartido, Logico, Texto };
    static TipoCelda TipoDe(std::string_view t)
    {
        if (t == "s")
            return Compartido;
        if (t == "b")
            return Logico;
        if (t == "inlineStr" || t == "str" || t == "e")
            return Texto;
        return Numero;
    }

    // The next row of the sheet, cells by their column. The sheet is inflated in
    // blocks; the complete rows of what has arrived are scanned at once over the
    // raw bytes, and what follows the last complete row waits for the next block.
    bool fila(QStringList& celdas)
    {
        while (m_listas.empty()) {
            // Complete rows not scanned yet (the last scan stopped at its budget).
            if (m_desde < m_corte) {
                m_desde += escanear(QByteArray::fromRawData(m_pendiente.constData() + m_desde, m_corte - m_desde));
                continue;
            }
            m_pendiente.remove(0, m_corte);
            m_desde = m_corte = 0;
            if (m_finHoja) {
                if (m_abiertos != 0)
                    Fallar(QStringLiteral("la hoja termina antes de tiempo"));
                return false;
            }
            const QByteArray b = bloque();
            if (b.isEmpty()) {
                m_finHoja = true;
                m_corte = m_pendiente.size();
                continue;
            }
            m_pendiente += b;
            const qsizetype fin = m_pendiente.lastIndexOf("</row>");
            if (fin < 0) {
                if (m_pendiente.size() > 4 * MaxLargoFila)
                    Fallar(QStringLiteral("una fila pasa de %1 caracteres").arg(4 * MaxLargoFila));
                continue;
            }
            m_corte = fin + 6;
        }
        celdas = std::move(m_listas.front());
        m_listas.pop_front();
        m_rechazo = std::move(m_rechazos.front());
        m_rechazos.pop_front();
        m_numeroFila = m_numerosListas.front();
        m_numerosListas.pop_front();
        for (const QString& c : celdas)
            m_caracteresListas -= c.size();
        return true;
    }

    // Scans complete rows into m_listas; returns the bytes used. It stops after a row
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
                Fallar(QStringLiteral("la hoja no es XML válido"));
            if (ev == EscanerXml::FinDocumento)
                return datos.size();
            if (ev == EscanerXml::Inicio) {
                const std::string_view n = x.nombre();
                if (n == "row") {
                    ++m_abiertos;
                    ++m_filasHoja;
                    const QByteArray r(x.atributo("r").data(), qsizetype(x.atributo("r").size()));
                    const qint64 numero = r.toLongLong();
                    if (m_filasHoja > MaxFilaHoja || numero > MaxFilaHoja)
                        Fallar(QStringLiteral("la hoja pasa de %1 filas").arg(MaxFilaHoja));
                    // The row's number as the sheet shows it; a row without one follows the last.
                    m_numeroEscaneado = numero > m_numeroEscaneado ? numero : m_numeroEscaneado + 1;
                    m_filaEnCurso.clear();
                    m_rechazoFila.clear();
                    m_siguienteColumna = 0;
                } else if (n == "c") {
                    bool hay = false;
                    const std::string_view r = x.atributo("r", &hay);
                    int col = m_siguienteColumna;
                    if (hay) {
                        col = ColumnaDeReferencia(r);
                        if (col == -1)
                            Fallar(QStringLiteral("una celda está fuera de las %1 columnas de una hoja")
                                       .arg(MaxColumnaHoja));
                        if (col < 0)
                            col = m_siguienteColumna;
                    }
                    m_siguienteColumna = col + 1;
                    m_columnaCelda = col;
                    m_tipoCelda = TipoDe(x.atributo("t"));
                    m_resultadoTexto = x.atributo("t") == "str";
                    const std::string_view estilo = x.atributo("s");
                    const qsizetype xf = QByteArray(estilo.data(), qsizetype(estilo.size())).toLongLong();
                    m_fechaCelda = xf >= 0 && xf < qsizetype(m_estiloFecha.size()) && m_estiloFecha[std::size_t(xf)];
                    m_valorCelda.clear();
                    m_formulaCelda = false;
                    m_conValor = false;
                } else if (n == "f") {
                    m_formulaCelda = true;
                } else if (n == "v" || n == "t") {
                    m_conValor = true;
                    m_valorCelda += x.textoElemento();
                    if (m_valorCelda.size() > MaxLargoFila)
                        Fallar(QStringLiteral("una celda pasa de %1 caracteres").arg(MaxLargoFila));
                }
            } else if (ev == EscanerXml::Fin) {
                const std::string_view n = x.nombre();
                if (n == "c") {
                    const int col = m_columnaCelda;
                    // A formula whose result the file does not hold (written by a
                    // script, never calculated) is no value: the row is refused. An
                    // empty result counts only where the cell says it is a text.
                    const bool sinResultado = !m_conValor || (m_valorCelda.isEmpty() && !m_resultadoTexto);
                    if (!m_marcando && m_formulaCelda && sinResultado && m_rechazoFila.isEmpty()
                        && col < MaxColumnasFuente)
                        m_rechazoFila = QStringLiteral("la celda %1%2 tiene una fórmula sin resultado guardado")
                                            .arg(NombreColumna(col))
                                            .arg(m_numeroEscaneado);
                    if (m_marcando) {
                        if (m_tipoCelda == Compartido && col < MaxColumnasFuente)
                            marcarCompartido(m_valorCelda);
                    } else if (col < MaxColumnasFuente) {
                        const QString valor = valorCelda(m_tipoCelda, m_valorCelda);
                        while (m_filaEnCurso.size() < col)
                            m_filaEnCurso << QString();
                        if (m_filaEnCurso.size() == col)
                            m_filaEnCurso << valor;
                        else
                            m_filaEnCurso[col] = valor;
                    }
                } else if (n == "row") {
                    --m_abiertos;
                    if (m_marcando)
                        continue;
                    for (const QString& c : m_filaEnCurso)
                        m_caracteresListas += c.size();
                    m_listas.push_back(std::move(m_filaEnCurso));
                    m_numerosListas.push_back(m_numeroEscaneado);
                    m_filaEnCurso = QStringList();
                    m_rechazos.push_back(std::move(m_rechazoFila));
                    m_rechazoFila = QString();
                    if (m_caracteresListas > MaxCaracteresEnEspera && m_abiertos == 0)
                        return x.consumidos(datos);
                }
            }
        }
    }

    // A text the sheet gives, counted against the cap of the sheet's whole text.
    QString contar(QString t)
    {
        m_textoHoja += t.size();
        if (m_textoHoja > MaxTextoHoja)
            Fallar(QStringLiteral("la hoja tiene más de %L1 caracteres de texto; es demasiado grande para importarla")
                       .arg(MaxTextoHoja));
        return t;
    }

    QString valorCelda(TipoCelda tipo, const QString& v)
    {
        if (tipo == Compartido) {
            bool ok = false;
            const qsizetype i = v.trimmed().toLongLong(&ok);
            if (!ok || i < 0 || i + 1 >= static_cast<qsizetype>(m_inicios.size()))
                Fallar(QStringLiteral("una celda apunta a un texto compartido inexistente"));
            const qsizetype desde = m_inicios[std::size_t(i)];
            return contar(QString::fromUtf8(m_textos.constData() + desde, m_inicios[std::size_t(i) + 1] - desde));
        }
        if (tipo == Logico)
            return v.trimmed() == u"1" ? QStringLiteral("True") : QStringLiteral("False");
        if (tipo == Texto)
            return contar(DecodificarEscapesXlsx(v));
        if (v.isEmpty())
            return v;
        // A date shows as the date, not as its serial number.
        if (m_fechaCelda) {
            bool ok = false;
            const double serial = v.trimmed().toDouble(&ok);
            if (ok)
                return TextoFecha(serial);
        }
        // Most stored numbers are already written as TextoNumero writes them.
        const bool negativo = v.startsWith(u'-');
        const QString& sinSigno = negativo ? v.mid(1) : v;
        if (NumeroCanonico(sinSigno, u'.') && sinSigno != u"0") {
            if (m_sepDecimal == u'.')
                return v;
            QString r = v;
            r.replace(u'.', m_sepDecimal);
            return r;
        }
        bool ok = false;
        const double x = v.trimmed().toDouble(&ok);
        return ok ? TextoNumero(x, m_sepDecimal) : v;
    }

    QChar m_sepDecimal;
    // Members, so that a constructor that throws still closes them.
    struct CerrarZip {
        void operator()(zip_t* z) const { zip_discard(z); }
        void operator()(zip_file_t* f) const { zip_fclose(f); }
    };
    std::unique_ptr<zip_t, CerrarZip> m_zip;
    std::unique_ptr<zip_file_t, CerrarZip> m_parte;
    std::unique_ptr<Inflador> m_inflador; // after m_parte: it stops before the part closes
    QString m_parteActual;
    zip_uint64_t m_tamano = 0, m_leidos = 0;
    QByteArray m_textos; // the shared strings kept, as UTF-8
    std::vector<qsizetype> m_inicios; // where each starts in m_textos, and where the last ends
    std::vector<bool> m_usados; // by the sheet's cells, when they were looked for
    bool m_marcando = false, m_filtrarCompartidos = false;
    qint64 m_textoHoja = 0;
    qint64 m_filasHoja = 0;
    // The sheet's scan: bytes after the last complete row, rows read and not yet given.
    QByteArray m_pendiente;
    std::deque<QStringList> m_listas;
    std::deque<qint64> m_numerosListas; // their rows in the sheet
    qint64 m_caracteresListas = 0; // of the rows waiting
    qsizetype m_desde = 0, m_corte = 0; // m_pendiente: scanned up to, complete rows up to
    qint64 m_numeroEscaneado = 0, m_numeroFila = 0;
    QStringList m_filaEnCurso;
    TipoCelda m_tipoCelda = Numero;
    QString m_valorCelda;
    int m_siguienteColumna = 0, m_columnaCelda = 0, m_abiertos = 0;
    bool m_finHoja = false;
    // Cell formats that show dates, by their place in cellXfs; the cell being read.
    std::vector<bool> m_estiloFecha;
    bool m_fechaCelda = false, m_formulaCelda = false, m_conValor = false;
    bool m_resultadoTexto = false; // t="str": a formula's result is a text, possibly empty
    // Why each row read and not yet given is refused (empty: it is not).
    std::deque<QString> m_rechazos;
    QString m_rechazoFila;
};

} // namespace

QStringList HojasXlsx(const QString& archivo)
{
    LectorXlsx l(archivo);
    QStringList r;
    for (const auto& h : l.hojas())
        r << h.first;
    return r;
}

std::unique_ptr<FuenteFilas> AbrirXlsx(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorXlsx>(archivo, opciones);
}

} // namespace peln::importar
