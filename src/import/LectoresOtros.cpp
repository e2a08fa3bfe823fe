// The other readers: .xls streamed row by row from the reading process, DBF
// through shapelib, and XML with one element per row.

#include "FuenteFilas.h"

#include "data/Error.h"
#include "libro/ArchivoLibro.h"
#include "libro/FlujoXls.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <shapefil.h>

#include <cstdarg>
#include <cstring>
#include <limits>

namespace peln::importar {

namespace {

// ---- .xls

// The sheet comes row by row from the reading process: memory holds one row.
class LectorXls : public FuenteFilas {
public:
    LectorXls(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_sepDecimal(o.separadorDecimal)
    {
        int hoja = 0;
        if (!o.hoja.isEmpty()) {
            const QStringList nombres = NombresHojasXls(archivo);
            hoja = -1;
            for (qsizetype i = 0; i < nombres.size() && hoja < 0; ++i)
                if (nombres[i].compare(o.hoja, Qt::CaseInsensitive) == 0)
                    hoja = int(i);
            if (hoja < 0)
                FallarArchivo(QStringLiteral("el libro no tiene la hoja \"%1\"").arg(o.hoja));
        }
        m_filas = std::make_unique<FilasXls>(archivo, hoja);
        // The first row with cells names the columns.
        int fila = 0;
        if (!m_filas->siguiente(fila, m_celdas, MaxColumnasFuente))
            FallarArchivo(QStringLiteral("la hoja está vacía"));
        QStringList nombres;
        for (const Celda& c : m_celdas)
            nombres << texto(c);
        FijarColumnas(nombres);
        m_fila = fila + 1;
    }

    bool Siguiente(QStringList& valores) override
    {
        int fila = 0;
        // Cells past the header too: one that holds a value refuses the row.
        if (!m_filas->siguiente(fila, m_celdas, std::numeric_limits<int>::max()))
            return false;
        m_fila = fila + 1; // the sheet's row number
        m_rechazo.clear();
        valores.clear();
        for (const Celda& c : m_celdas)
            valores << texto(c);
        AjustarAncho(valores);
        return true;
    }

    double Avance() const override
    {
        const std::uint32_t n = m_filas->filasDeclaradas();
        return n > 0 ? std::min(1.0, double(m_fila) / double(n)) : 0.0;
    }

private:
    QString texto(const Celda& c) const
    {
        switch (c.tipo) {
        case TipoCelda::Vacia:
            return QString();
        case TipoCelda::Texto:
            return c.texto;
        case TipoCelda::Logico:
            return c.numero != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case TipoCelda::Numero:
            return TextoNumero(c.numero, m_sepDecimal);
        case TipoCelda::Fecha:
            return TextoFecha(c.numero);
        }
        return QString();
    }

    QChar m_sepDecimal;
    std::unique_ptr<FilasXls> m_filas;
    std::vector<Celda> m_celdas;
};

// ---- DBF

// shapelib reports through these hooks; its errors become the reader's message.
thread_local QString g_errorDbf;

void ErrorDbf(const char* mensaje)
{
    g_errorDbf = QString::fromLocal8Bit(mensaje);
}

class LectorDbf : public FuenteFilas {
public:
    LectorDbf(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_sepDecimal(o.separadorDecimal)
        , m_utf8(o.codificacion == Codificacion::Utf8)
    {
        SASetupDefaultHooks(&m_hooks);
        m_hooks.Error = ErrorDbf;
        g_errorDbf.clear();
        const QByteArray ruta = QFile::encodeName(archivo);
        // Check the header against the file before shapelib trusts it.
        QFile f(archivo);
        if (!f.open(QIODevice::ReadOnly))
            FallarArchivo(QStringLiteral("no se puede abrir (%1)").arg(f.errorString()));
        const QByteArray cab = f.read(32);
        const qint64 tamano = f.size();
        f.close();
        if (cab.size() < 32)
            FallarArchivo(QStringLiteral("no es un archivo DBF válido"));
        const auto u8 = [&](int i) { return quint32(static_cast<unsigned char>(cab[i])); };
        const quint32 registros = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
        const quint32 largoCab = u8(8) | u8(9) << 8;
        const quint32 largoReg = u8(10) | u8(11) << 8;
        if (largoCab < 33 || largoReg < 1 || qint64(largoCab) > tamano)
            FallarArchivo(QStringLiteral("no es un archivo DBF válido"));
        const qint64 caben = (tamano - qint64(largoCab)) / qint64(largoReg);
        if (qint64(registros) > caben)
            FallarArchivo(QStringLiteral("el encabezado declara %1 registros pero el archivo solo contiene %2")
                              .arg(registros)
                              .arg(caben));
        m_dbf.reset(DBFOpenLL(ruta.constData(), "rb", &m_hooks));
        if (!m_dbf)
            FallarArchivo(QStringLiteral("no es un archivo DBF válido%1").arg(detalle()));
        m_registros = DBFGetRecordCount(m_dbf.get());
        const int campos = DBFGetFieldCount(m_dbf.get());
        if (campos <= 0)
            FallarArchivo(QStringLiteral("no tiene campos"));
        // As for the other kinds: a file of more columns is refused, not cut.
        if (campos > MaxColumnasFuente)
            FallarArchivo(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
        QStringList nombres;
        for (int i = 0; i < campos; ++i) {
            char nombre[XBASE_FLDNAME_LEN_READ + 1] = {};
            int ancho = 0, decimales = 0;
            m_tipos.push_back(DBFGetFieldInfo(m_dbf.get(), i, nombre, &ancho, &decimales));
            nombres << decodificar(nombre, qstrnlen(nombre, sizeof nombre));
        }
        FijarColumnas(nombres);
    }

    bool Siguiente(QStringList& valores) override
    {
        for (;;) {
            if (m_registro >= m_registros)
                return false;
            const int r = m_registro++;
            m_fila = r + 1;
            if (DBFIsRecordDeleted(m_dbf.get(), r))
                continue;
            valores.clear();
            for (qsizetype c = 0; c < m_columnas.size(); ++c) {
                g_errorDbf.clear();
                const char* v = DBFReadStringAttribute(m_dbf.get(), r, static_cast<int>(c));
                if (!v) {
                    if (!g_errorDbf.isEmpty())
                        Fallar(QStringLiteral("registro ilegible%1").arg(detalle()));
                    valores << QString();
                    continue;
                }
                QString t = decodificar(v, qstrlen(v)).trimmed();
                const DBFFieldType tipo = m_tipos[static_cast<std::size_t>(c)];
                // Numbers as the spreadsheets give them: "0.40" of an N(6,2) field is 0,4.
                if ((tipo == FTDouble || tipo == FTInteger) && !t.isEmpty()) {
                    bool ok = false;
                    const double x = t.toDouble(&ok);
                    if (ok)
                        t = TextoNumero(x, m_sepDecimal);
                }
                valores << t;
            }
            return true;
        }
    }

    double Avance() const override { return m_registros > 0 ? double(m_registro) / double(m_registros) : 1.0; }

    // A DBF has no header row: the user sees the record number.
    qint64 filaVisible() const override { return m_fila; }

protected:
    qint64 filaEnLectura() const override { return m_fila; }

public:
private:
    QString detalle() const { return g_errorDbf.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(g_errorDbf); }

    QString decodificar(const char* s, qsizetype n) const
    {
        if (m_utf8) {
            QString t = QString::fromUtf8(s, n);
            if (t.contains(QChar(QChar::ReplacementCharacter)))
                Fallar(QStringLiteral("el texto no es UTF-8 válido; elija la codificación Windows-1252"));
            return t;
        }
        static constexpr char16_t Cp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
            0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        QString t(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            t[i] = QChar(c >= 0x80 && c < 0xA0 ? Cp1252[c - 0x80] : char16_t(c));
        }
        return t;
    }

    QChar m_sepDecimal;
    bool m_utf8;
    SAHooks m_hooks{};
    // A member, so that a constructor that throws still closes the file.
    struct CerrarDbf {
        void operator()(DBFInfo* h) const { DBFClose(h); }
    };
    std::unique_ptr<DBFInfo, CerrarDbf> m_dbf;
    int m_registros = 0;
    int m_registro = 0;
    std::vector<DBFFieldType> m_tipos;
};

// ---- XML

constexpr int MaxProfundidadXml = 64;
// Attributes one start tag may have: a row's columns and a few namespace declarations.
constexpr int MaxAtributosXml = MaxColumnasFuente + 32;

// Counts the attributes of each start tag in the raw bytes before the parser sees
// them: the parser checks every attribute against all those before it, so a tag
// of a few hundred thousand would hold it for minutes before any count is made.
// Comments, CDATA, processing instructions and the DTD are passed over.
class VigiaEtiquetas {
public:
    // Scans the next bytes; the number of attributes of the first tag that has
    // too many, or 0.
    int revisar(const QByteArray& b)
    {
        for (const char ch : b) {
            m_ultimos = (m_ultimos << 8) | static_cast<unsigned char>(ch);
            switch (m_estado) {
            case Texto:
                if (ch == '<')
                    m_estado = Abre;
                break;
            case Abre:
                m_estado = ch == '!' ? Exclamacion : ch == '?' ? Instruccion : ch == '/' ? Cierre : Etiqueta;
                m_atributos = 0;
                m_comilla = 0;
                m_leidos = 0;
                break;
            case Exclamacion: {
                // "<!--", "<![CDATA[" or a declaration, told apart by what follows "<!".
                m_inicio[m_leidos++] = ch;
                const bool comentario = m_leidos <= 2 && std::memcmp(m_inicio, "--", std::size_t(m_leidos)) == 0;
                const bool cdata = std::memcmp(m_inicio, "[CDATA[", std::size_t(m_leidos)) == 0;
                if (comentario && m_leidos == 2) {
                    m_estado = Comentario;
                } else if (cdata && m_leidos == 7) {
                    m_estado = Cdata;
                } else if (!comentario && !cdata) {
                    m_estado = Declaracion;
                    m_corchetes = 0;
                    for (int i = 0; i < m_leidos; ++i)
                        revisarDeclaracion(m_inicio[i]);
                }
                break;
            }
            case Comentario:
                if ((m_ultimos & 0xFFFFFF) == 0x2D2D3E) // "-->"
                    m_estado = Texto;
                break;
            case Cdata:
                if ((m_ultimos & 0xFFFFFF) == 0x5D5D3E) // "]]>"
                    m_estado = Texto;
                break;
            case Instruccion:
                if ((m_ultimos & 0xFFFF) == 0x3F3E) // "?>"
                    m_estado = Texto;
                break;
            case Declaracion:
                revisarDeclaracion(ch);
                break;
            case Cierre:
                if (ch == '>')
                    m_estado = Texto;
                break;
            case Etiqueta:
                if (m_comilla) {
                    if (ch == m_comilla)
                        m_comilla = 0;
                } else if (ch == '"' || ch == '\'') {
                    m_comilla = ch;
                } else if (ch == '=') {
                    if (++m_atributos > MaxAtributosXml)
                        return m_atributos;
                } else if (ch == '>') {
                    m_estado = Texto;
                }
                break;
            }
        }
        return 0;
    }

private:
    // A declaration ends at its '>', outside quotes and outside the DTD's internal subset.
    void revisarDeclaracion(char ch)
    {
        if (m_comilla) {
            if (ch == m_comilla)
                m_comilla = 0;
        } else if (ch == '"' || ch == '\'') {
            m_comilla = ch;
        } else if (ch == '[') {
            ++m_corchetes;
        } else if (ch == ']') {
            --m_corchetes;
        } else if (ch == '>' && m_corchetes <= 0) {
            m_estado = Texto;
        }
    }

    enum Estado { Texto, Abre, Exclamacion, Comentario, Cdata, Instruccion, Declaracion, Cierre, Etiqueta };
    Estado m_estado = Texto;
    std::uint64_t m_ultimos = 0; // the last bytes read, the latest lowest
    int m_atributos = 0, m_leidos = 0, m_corchetes = 0;
    char m_comilla = 0;
    char m_inicio[7] = {}; // what follows "<!", until it tells the kind
};

// Each child element of the root is a row; its attributes and its child elements
// (by name) are the columns. The first row names the columns.
class LectorXml : public FuenteFilas {
public:
    LectorXml(const QString& archivo, const OpcionesLectura&)
        : FuenteFilas(archivo)
        , m_file(archivo)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            FallarArchivo(QStringLiteral("no se puede abrir (%1)").arg(m_file.errorString()));
        QStringList nombres;
        m_hayPrimera = leerFila(nombres, m_primera);
        if (!m_hayPrimera)
            FallarArchivo(QStringLiteral("no contiene filas"));
        FijarColumnas(nombres);
        m_nombresArchivo = nombres;
    }

    bool Siguiente(QStringList& valores) override
    {
        QStringList nombres, vals;
        if (m_hayPrimera) {
            m_hayPrimera = false;
            nombres = m_nombresArchivo;
            vals = std::move(m_primera);
        } else if (!leerFila(nombres, vals)) {
            return false;
        }
        ++m_fila;
        valores = QStringList(m_columnas.size());
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            const qsizetype c = m_nombresArchivo.indexOf(nombres[i]);
            if (c >= 0 && c < valores.size())
                valores[c] = vals[i];
        }
        return true;
    }

    double Avance() const override { return m_file.size() > 0 ? double(m_file.pos()) / double(m_file.size()) : 1.0; }

    // No header row: the user sees the row element's number.
    qint64 filaVisible() const override { return m_fila; }

private:
    // The next token. The file reaches the parser in blocks, and no token may take
    // more than a bound of them: the parser holds a whole text or tag until it ends,
    // so a text of a gigabyte would otherwise be held whole (several times over).
    void siguiente()
    {
        for (;;) {
            const auto t = m_xml.readNext();
            if (t != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                || m_finArchivo) {
                m_enToken = 0;
                return;
            }
            const QByteArray b = m_file.read(BloqueXml);
            if (b.isEmpty()) {
                if (m_file.error() != QFileDevice::NoError)
                    Fallar(m_file.errorString());
                m_finArchivo = true; // the parser's premature end then stands
                continue;
            }
            m_enToken += b.size();
            if (m_enToken > MaxBytesTokenXml)
                Fallar(QStringLiteral("un elemento o un valor pasa de %L1 bytes").arg(MaxBytesTokenXml));
            if (m_vigia.revisar(b) > 0)
                Fallar(QStringLiteral("una etiqueta tiene más de %1 atributos; una fila no puede tener más de %2 "
                                      "columnas")
                           .arg(MaxAtributosXml)
                           .arg(MaxColumnasFuente));
            m_xml.addData(b);
        }
    }

    void revisar()
    {
        if (m_xml.hasError())
            Fallar(QStringLiteral("no es XML válido (%1, línea %2)").arg(m_xml.errorString()).arg(m_xml.lineNumber()));
        // An entity the reader does not expand would leave its value empty without a
        // word: an external one (a file or an address) is never read, and is reported.
        if (m_xml.isDTD())
            for (const QXmlStreamEntityDeclaration& e : m_xml.entityDeclarations())
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty())
                    FallarArchivo(QStringLiteral("declara la entidad externa \"%1\" (%2), que no se lee")
                                      .arg(e.name().toString(),
                                          (e.systemId().isEmpty() ? e.publicId() : e.systemId()).toString()));
        if (m_xml.isEntityReference())
            Fallar(QStringLiteral("usa la entidad \"&%1;\", que no se puede leer (línea %2)")
                       .arg(m_xml.name().toString())
                       .arg(m_xml.lineNumber()));
    }

    // The next row element: its column names and texts in the order met.
    bool leerFila(QStringList& nombres, QStringList& valores)
    {
        nombres.clear();
        valores.clear();
        while (!m_xml.atEnd()) {
            siguiente();
            revisar();
            if (m_xml.isEndElement()) {
                --m_nivel;
                continue;
            }
            if (!m_xml.isStartElement())
                continue;
            ++m_nivel;
            if (m_nivel != 2)
                continue;
            // A row.
            for (const auto& a : m_xml.attributes()) {
                nombres << a.name().toString();
                valores << a.value().toString();
            }
            int nivel = 1;
            while (nivel > 0) {
                siguiente();
                revisar();
                if (m_xml.atEnd())
                    Fallar(QStringLiteral("el archivo termina dentro de una fila"));
                if (m_xml.isStartElement()) {
                    ++nivel;
                    if (nivel + 1 > MaxProfundidadXml)
                        Fallar(QStringLiteral("anidamiento de elementos demasiado profundo"));
                    if (nivel == 2) {
                        nombres << m_xml.name().toString();
                        valores << QString();
                    }
                } else if (m_xml.isEndElement()) {
                    --nivel;
                } else if (m_xml.isCharacters() && nivel == 2) {
                    valores.last() += m_xml.text();
                    if (valores.last().size() > MaxLargoFila)
                        Fallar(QStringLiteral("un valor pasa de %1 caracteres").arg(MaxLargoFila));
                }
            }
            --m_nivel;
            if (nombres.size() > MaxColumnasFuente)
                Fallar(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
            for (QString& v : valores)
                v = v.trimmed();
            return true;
        }
        revisar();
        return false;
    }

    static constexpr qint64 BloqueXml = 1 << 16;
    static constexpr qint64 MaxBytesTokenXml = 8 * MaxLargoFila;
    QFile m_file;
    QXmlStreamReader m_xml;
    VigiaEtiquetas m_vigia;
    qint64 m_enToken = 0; // bytes given to the parser since its last token
    bool m_finArchivo = false;
    int m_nivel = 0;
    bool m_hayPrimera = false;
    QStringList m_primera, m_nombresArchivo;
};

} // namespace

QStringList HojasXls(const QString& archivo)
{
    return NombresHojasXls(archivo);
}

std::unique_ptr<FuenteFilas> AbrirXls(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorXls>(archivo, opciones);
}

std::unique_ptr<FuenteFilas> AbrirDbf(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorDbf>(archivo, opciones);
}

std::unique_ptr<FuenteFilas> AbrirXml(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorXml>(archivo, opciones);
}

} // namespace peln::importar
