// The other readers: .xls streamed row by row from the reading process, DBF
// through shapelib, and XML with one element per row.

#include "FuenteFilas.h"

#include "data/Error.h"
#include "data/MotivosSistema.h"
#include "libro/ArchivoLibro.h"
#include "libro/CodificacionTexto.h"
#include "libro/FlujoXls.h"
#include "libro/MotivosLectura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <shapefil.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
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

// shapelib reports through these hooks: that it failed is enough, its words are English.
thread_local bool g_errorDbf = false;

void ErrorDbf(const char*)
{
    g_errorDbf = true;
}

// shapelib names the file it opens after the one it is given, with ".dbf" (or ".DBF") in
// place of its extension, and looks for a ".cpg" beside it: the chosen file is opened
// whatever that name, and nothing else is.
thread_local const char* g_rutaDbf = nullptr;

SAFile AbrirSoloElElegido(const char* nombre, const char* modo)
{
    const qsizetype n = qstrlen(nombre);
    if (!g_rutaDbf || n < 4 || qstrnicmp(nombre + n - 4, ".dbf", 4) != 0)
        return nullptr;
    return reinterpret_cast<SAFile>(std::fopen(g_rutaDbf, modo));
}

// The memo file beside a DBF: memo fields hold the number of the block where their
// text starts. dBASE III (.dbt) ends a text at 0x1A; dBASE IV (.dbt) and FoxPro (.fpt)
// give its length in a block header of their own.
class ArchivoMemos {
public:
    // The memo file of `dbf` (.dbt or .fpt, any case), or none.
    static QString Buscar(const QString& dbf)
    {
        const QFileInfo info(dbf);
        const QDir dir = info.absoluteDir();
        for (const char* ext : {"dbt", "fpt"})
            for (const QString& n : dir.entryList({info.completeBaseName() + u'.' + QLatin1String(ext)}, QDir::Files))
                if (n.compare(info.completeBaseName() + u'.' + QLatin1String(ext), Qt::CaseInsensitive) == 0)
                    return dir.filePath(n);
        return {};
    }

    // False, with the reason, when it cannot be read.
    bool abrir(const QString& ruta, QString& motivo)
    {
        m_f.setFileName(ruta);
        if (!m_f.open(QIODevice::ReadOnly)) {
            motivo = MotivoArchivo(m_f);
            return false;
        }
        const QByteArray cab = m_f.read(512);
        if (cab.size() < 24) {
            motivo = QStringLiteral("el archivo de memos está dañado");
            return false;
        }
        const auto u8 = [&](int i) { return quint32(static_cast<unsigned char>(cab[i])); };
        m_foxpro = QFileInfo(ruta).suffix().compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0;
        m_bloque = m_foxpro ? (u8(6) << 8 | u8(7)) : (u8(20) | u8(21) << 8);
        // dBASE III leaves it 0: its blocks are 512 bytes.
        if (m_bloque == 0 || (!m_foxpro && m_bloque % 64 != 0))
            m_bloque = 512;
        return true;
    }

    // The bytes of the memo that starts at block `n`; false with the reason when the
    // block is not in the file or the text is longer than `maximo`.
    bool leer(quint32 n, qint64 maximo, QByteArray& texto, QString& motivo)
    {
        texto.clear();
        m_largo = false;
        const qint64 desde = qint64(n) * m_bloque;
        if (n == 0 || desde >= m_f.size() || !m_f.seek(desde)) {
            motivo = QStringLiteral("apunta al bloque %1, que no está en el archivo de memos").arg(n);
            return false;
        }
        const QByteArray cab = m_f.peek(8);
        const auto u8 = [&](int i) { return quint32(static_cast<unsigned char>(cab[i])); };
        qint64 largo = -1;
        if (m_foxpro && cab.size() == 8) {
            largo = u8(4) << 24 | u8(5) << 16 | u8(6) << 8 | u8(7);
            m_f.skip(8);
        } else if (cab.size() == 8 && cab.startsWith("\xFF\xFF\x08\x00")) {
            largo = qint64(u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24) - 8;
            m_f.skip(8);
        }
        if (largo >= 0) {
            if (largo > maximo || largo > m_f.size() - m_f.pos()) {
                m_largo = largo > maximo;
                motivo = largo > maximo ? QStringLiteral("pasa de %1 caracteres").arg(maximo)
                                        : QStringLiteral("declara más bytes de los que tiene el archivo de memos");
                return false;
            }
            texto = m_f.read(largo);
            return true;
        }
        // dBASE III: up to the end mark (or the end of the file).
        for (;;) {
            const QByteArray b = m_f.read(m_bloque);
            const qsizetype fin = b.indexOf('\x1A');
            texto += b.left(fin < 0 ? b.size() : fin);
            if (texto.size() > maximo) {
                m_largo = true;
                motivo = QStringLiteral("pasa de %1 caracteres").arg(maximo);
                return false;
            }
            if (fin >= 0 || b.size() < qsizetype(m_bloque))
                return true;
        }
    }

    // The last read failed for the memo's length.
    bool largo() const { return m_largo; }

private:
    QFile m_f;
    bool m_largo = false;
    quint32 m_bloque = 512;
    bool m_foxpro = false;
};

class LectorDbf : public FuenteFilas {
public:
    LectorDbf(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_sepDecimal(o.separadorDecimal)
        , m_utf8(o.codificacion == Codificacion::Utf8)
    {
        SASetupDefaultHooks(&m_hooks);
        m_hooks.Error = ErrorDbf;
        g_errorDbf = false;
        const QByteArray ruta = QFile::encodeName(archivo);
        // Check the header against the file before shapelib trusts it.
        QFile f(archivo);
        if (!f.open(QIODevice::ReadOnly))
            FallarArchivo(QStringLiteral("no se puede abrir: %1").arg(MotivoArchivo(f)));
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
        m_hooks.FOpen = AbrirSoloElElegido;
        g_rutaDbf = ruta.constData();
        m_dbf.reset(DBFOpenLL(ruta.constData(), "rb", &m_hooks));
        g_rutaDbf = nullptr;
        if (!m_dbf)
            FallarArchivo(QStringLiteral("no es un archivo DBF válido"));
        m_registros = DBFGetRecordCount(m_dbf.get());
        const int campos = DBFGetFieldCount(m_dbf.get());
        if (campos <= 0)
            FallarArchivo(QStringLiteral("no tiene campos"));
        // As for the other kinds: a file of more columns is refused, not cut.
        if (campos > MaxColumnasFuente)
            FallarArchivo(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
        QStringList nombres;
        bool conMemos = false;
        for (int i = 0; i < campos; ++i) {
            char nombre[XBASE_FLDNAME_LEN_READ + 1] = {};
            int ancho = 0, decimales = 0;
            m_tipos.push_back(DBFGetFieldInfo(m_dbf.get(), i, nombre, &ancho, &decimales));
            m_memo.push_back(DBFGetNativeFieldType(m_dbf.get(), i) == 'M');
            conMemos = conMemos || m_memo.back();
            nombres << decodificar(nombre, qstrnlen(nombre, sizeof nombre));
        }
        FijarColumnas(nombres);
        if (conMemos)
            abrirMemos();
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
            m_rechazo.clear();
            valores.clear();
            // The record's text is counted as each field arrives: many memo fields may name one long memo.
            qint64 texto = 0;
            const auto contar = [&] {
                texto += valores.last().size();
                if (texto > MaxLargoFila)
                    Fallar(QStringLiteral("el registro pasa de %1 caracteres").arg(MaxLargoFila));
            };
            for (qsizetype c = 0; c < m_columnas.size(); ++c) {
                if (m_memo[std::size_t(c)]) {
                    valores << memo(r, int(c), MaxLargoFila - texto);
                    contar();
                    continue;
                }
                g_errorDbf = false;
                const char* v = DBFReadStringAttribute(m_dbf.get(), r, static_cast<int>(c));
                if (!v) {
                    if (g_errorDbf)
                        Fallar(QStringLiteral("registro ilegible"));
                    valores << QString();
                    continue;
                }
                QString t = decodificar(v, qstrlen(v), true).trimmed();
                const DBFFieldType tipo = m_tipos[static_cast<std::size_t>(c)];
                // Numbers as the spreadsheets give them: "0.40" of an N(6,2) field is 0,4.
                // "nan" and "inf" are no numbers: they stay as written, for the posting to refuse.
                if ((tipo == FTDouble || tipo == FTInteger) && !t.isEmpty()) {
                    bool ok = false;
                    const double x = t.toDouble(&ok);
                    if (ok && std::isfinite(x))
                        t = TextoNumero(x, m_sepDecimal);
                }
                valores << t;
                contar();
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
    // The memo file, or the reason its fields cannot be read, given to each of them.
    void abrirMemos()
    {
        const QString ruta = ArchivoMemos::Buscar(m_archivo);
        QString motivo;
        if (ruta.isEmpty())
            motivo = QStringLiteral("es un campo memo y falta su archivo de memos (%1.dbt) junto al archivo")
                         .arg(QFileInfo(m_archivo).completeBaseName());
        else if (!m_memos.abrir(ruta, motivo))
            motivo = QStringLiteral("es un campo memo y su archivo de memos \"%1\" no se puede leer: %2")
                         .arg(QFileInfo(ruta).fileName(), motivo);
        if (motivo.isEmpty())
            return;
        m_sinMemos = true;
        m_rechazosColumna.resize(std::size_t(m_columnas.size()));
        for (std::size_t c = 0; c < m_memo.size(); ++c)
            if (m_memo[c])
                m_rechazosColumna[c] = motivo;
    }

    // The text of memo field `c` of record `r`: the block number the record holds, as
    // digits or (Visual FoxPro) as 4 binary bytes, read from the memo file. A memo
    // longer than `resto` (what the record may still hold) stops the read.
    QString memo(int r, int c, qint64 resto)
    {
        if (m_sinMemos)
            return {};
        const char* tupla = static_cast<const char*>(DBFReadTuple(m_dbf.get(), r));
        if (!tupla)
            Fallar(QStringLiteral("registro ilegible"));
        const char* campo = tupla + m_dbf->panFieldOffset[c];
        const int ancho = m_dbf->panFieldSize[c];
        quint32 bloque = 0;
        if (ancho == 4) {
            const auto b = [&](int i) { return quint32(static_cast<unsigned char>(campo[i])); };
            bloque = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
        } else {
            const QByteArray digitos = QByteArray(campo, ancho).trimmed();
            bool ok = digitos.isEmpty();
            if (!ok)
                bloque = digitos.toUInt(&ok);
            if (!ok) {
                rechazarMemo(
                    c, QStringLiteral("no tiene un número de bloque (\"%1\")").arg(QString::fromLatin1(digitos)));
                return {};
            }
        }
        if (bloque == 0)
            return {};
        QByteArray bytes;
        QString motivo;
        if (!m_memos.leer(bloque, resto, bytes, motivo)) {
            if (m_memos.largo() && resto < MaxLargoFila)
                Fallar(QStringLiteral("el registro pasa de %1 caracteres").arg(MaxLargoFila));
            rechazarMemo(c, motivo);
            return {};
        }
        return decodificar(bytes.constData(), bytes.size(), true).trimmed();
    }

    void rechazarMemo(int c, const QString& motivo)
    {
        if (m_rechazo.isEmpty())
            m_rechazo = QStringLiteral("el memo del campo %1 %2").arg(m_columnas[c], motivo);
    }

    // A value that is no UTF-8 in a UTF-8 table refuses its record (`enRegistro`), not the table.
    QString decodificar(const char* s, qsizetype n, bool enRegistro = false)
    {
        if (m_utf8) {
            QString t = QString::fromUtf8(s, n);
            if (t.contains(QChar(QChar::ReplacementCharacter))) {
                if (!enRegistro)
                    Fallar(QStringLiteral("el texto no es UTF-8 válido; elija la codificación Windows-1252"));
                if (m_rechazo.isEmpty())
                    m_rechazo = QStringLiteral("el texto del registro no es UTF-8 válido, como lo es el del resto de "
                                               "la tabla; si la tabla entera está en Windows-1252, elija esa "
                                               "codificación");
            }
            return t;
        }
        return DesdeWindows1252(s, n);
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
    std::vector<bool> m_memo; // by column: a memo field
    ArchivoMemos m_memos;
    bool m_sinMemos = false; // the memo file is missing or unreadable: the memo fields read empty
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
    // too many, -1 for a name longer than the parser takes, or 0.
    int revisar(const QByteArray& b)
    {
        for (const char ch : b) {
            // The characters of an element's or attribute's name, counted as they come:
            // the parser stops at a longer one as if the text were not well formed.
            if ((m_estado == Etiqueta || m_estado == Cierre) && !m_comilla) {
                const bool nombre = ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != '=' && ch != '>'
                    && ch != '/' && ch != '"' && ch != '\'';
                if (!nombre)
                    m_nombre = 0;
                else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80 && ++m_nombre > MaxNombreXml)
                    return -1;
            }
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
                m_nombre = m_estado == Etiqueta ? 1 : 0;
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
    int m_nombre = 0; // characters of the name being read in a tag
    char m_comilla = 0;
    char m_inicio[7] = {}; // what follows "<!", until it tells the kind
};

// One reading of an XML file from its start, token by token.
struct PasadaXml {
    explicit PasadaXml(const QString& archivo)
        : file(archivo)
    {
    }
    QFile file;
    QXmlStreamReader xml;
    VigiaEtiquetas vigia;
    qint64 enToken = 0; // bytes given to the parser since its last token
    bool finArchivo = false;
    int nivel = 0;
    qint64 filas = 0; // row elements read
};

// Each child element of the root is a row; its attributes and its child elements
// (by name) are the columns. The columns are those of every row, in the order they
// first appear: a first pass over the file collects them (keeping only their names),
// so that an element a row leaves out is no column lost for the rows that have it.
// An element named twice in a row is a column of its own, numbered as a repeated
// name is in the other kinds.
class LectorXml : public FuenteFilas {
public:
    LectorXml(const QString& archivo, const OpcionesLectura&)
        : FuenteFilas(archivo)
    {
        QStringList nombres;
        {
            PasadaXml columnas(archivo);
            abrir(columnas);
            QStringList enFila, sinValores;
            while (leerFila(columnas, enFila, sinValores, false)) {
                ocurrencias(enFila, m_claves, true);
                if (m_claves.size() > MaxColumnasFuente)
                    FallarArchivo(
                        QStringLiteral("sus filas tienen en total más de %1 columnas").arg(MaxColumnasFuente));
            }
            if (columnas.filas == 0)
                FallarArchivo(QStringLiteral("no contiene filas"));
            nombres.resize(m_claves.size());
            for (auto it = m_claves.cbegin(); it != m_claves.cend(); ++it)
                nombres[it.value()] = it.key().first;
        }
        FijarColumnas(nombres);
        m_datos = std::make_unique<PasadaXml>(archivo);
        abrir(*m_datos);
    }

    bool Siguiente(QStringList& valores) override
    {
        if (!leerFila(*m_datos, m_nombres, m_valores, true))
            return false;
        m_fila = m_datos->filas;
        m_rechazo.clear();
        valores = QStringList(m_columnas.size());
        const std::vector<int> lugares = ocurrencias(m_nombres, m_claves, false);
        for (qsizetype i = 0; i < m_nombres.size(); ++i) {
            const int c = lugares[std::size_t(i)];
            if (c >= 0)
                valores[c] = m_valores[i];
            else if (m_rechazo.isEmpty()) // the file changed since its columns were read
                m_rechazo = QStringLiteral("la fila tiene el elemento %1, que no es una de las columnas del archivo")
                                .arg(m_nombres[i]);
        }
        return true;
    }

    double Avance() const override
    {
        return m_datos->file.size() > 0 ? double(m_datos->file.pos()) / double(m_datos->file.size()) : 1.0;
    }

    // No header row: the user sees the row element's number.
    qint64 filaVisible() const override { return m_fila; }

protected:
    qint64 filaEnLectura() const override { return (m_datos ? m_datos->filas : m_filasPrimera) + 1; }

private:
    using Clave = std::pair<QString, int>; // a name and its occurrence in the row, from 1

    // The column of each name of a row (its n-th occurrence, the n-th column of that name);
    // with `agregar`, a key not met before becomes the next column. -1 for an unknown key.
    static std::vector<int> ocurrencias(const QStringList& nombres, QHash<Clave, int>& claves, bool agregar)
    {
        std::vector<int> lugares;
        QHash<QString, int> vistos;
        for (const QString& n : nombres) {
            const Clave k{n, ++vistos[n]};
            auto it = claves.constFind(k);
            if (it == claves.constEnd() && agregar)
                it = claves.insert(k, int(claves.size()));
            lugares.push_back(it == claves.constEnd() ? -1 : it.value());
        }
        return lugares;
    }

    void abrir(PasadaXml& p)
    {
        if (!p.file.open(QIODevice::ReadOnly))
            FallarArchivo(QStringLiteral("no se puede abrir: %1").arg(MotivoArchivo(p.file)));
    }

    // The next token. The file reaches the parser in blocks, and no token may take
    // more than a bound of them: the parser holds a whole text or tag until it ends,
    // so a text of a gigabyte would otherwise be held whole (several times over).
    void siguiente(PasadaXml& p)
    {
        for (;;) {
            const auto t = p.xml.readNext();
            if (t != QXmlStreamReader::Invalid || p.xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                || p.finArchivo) {
                p.enToken = 0;
                return;
            }
            const QByteArray b = p.file.read(BloqueXml);
            if (b.isEmpty()) {
                if (p.file.error() != QFileDevice::NoError)
                    Fallar(MotivoArchivo(p.file));
                p.finArchivo = true; // the parser's premature end then stands
                continue;
            }
            p.enToken += b.size();
            if (p.enToken > MaxBytesTokenXml)
                Fallar(QStringLiteral("un elemento o un valor pasa de %L1 bytes").arg(MaxBytesTokenXml));
            const int vigia = p.vigia.revisar(b);
            if (vigia < 0)
                Fallar(
                    QStringLiteral("un nombre de elemento o de atributo pasa de %L1 caracteres, el límite del lector "
                                   "de XML")
                        .arg(MaxNombreXml));
            if (vigia > 0)
                Fallar(QStringLiteral("una etiqueta tiene más de %1 atributos; una fila no puede tener más de %2 "
                                      "columnas")
                           .arg(MaxAtributosXml)
                           .arg(MaxColumnasFuente));
            p.xml.addData(b);
        }
    }

    void revisar(PasadaXml& p)
    {
        const QXmlStreamReader& x = p.xml;
        if (x.hasError() && EsLimiteXml(x))
            Fallar(MotivoXml(x));
        if (x.hasError())
            Fallar(QStringLiteral("no es XML válido (%1)").arg(MotivoXml(x)));
        // An entity the reader does not expand would leave its value empty without a
        // word: an external one (a file or an address) is never read, and is reported.
        if (x.isDTD())
            for (const QXmlStreamEntityDeclaration& e : x.entityDeclarations())
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty())
                    FallarArchivo(QStringLiteral("declara la entidad externa \"%1\" (%2), que no se lee")
                                      .arg(e.name().toString(),
                                          (e.systemId().isEmpty() ? e.publicId() : e.systemId()).toString()));
        if (x.isEntityReference())
            Fallar(QStringLiteral("usa la entidad \"&%1;\", que no se puede leer (línea %2)")
                       .arg(x.name().toString())
                       .arg(x.lineNumber()));
    }

    // The next row element: its column names and (with `conValores`) texts in the order met.
    bool leerFila(PasadaXml& p, QStringList& nombres, QStringList& valores, bool conValores)
    {
        nombres.clear();
        valores.clear();
        QXmlStreamReader& x = p.xml;
        if (!m_datos)
            m_filasPrimera = p.filas;
        while (!x.atEnd()) {
            siguiente(p);
            revisar(p);
            if (x.isEndElement()) {
                --p.nivel;
                continue;
            }
            if (!x.isStartElement())
                continue;
            ++p.nivel;
            if (p.nivel != 2)
                continue;
            // A row; its columns and its text are counted as they come, before they are kept (an
            // entity may expand a few bytes into thousands of characters, over every value of the row).
            const auto contarColumnas = [&] {
                if (nombres.size() > MaxColumnasFuente)
                    Fallar(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
            };
            qsizetype texto = 0;
            const auto contarTexto = [&](qsizetype n) {
                texto += n;
                if (texto > MaxLargoFila)
                    Fallar(QStringLiteral("la fila pasa de %1 caracteres").arg(MaxLargoFila));
            };
            for (const auto& a : x.attributes()) {
                contarTexto(a.value().size());
                nombres << a.name().toString();
                if (conValores)
                    valores << a.value().toString();
            }
            contarColumnas();
            int nivel = 1;
            while (nivel > 0) {
                siguiente(p);
                revisar(p);
                if (x.atEnd())
                    Fallar(QStringLiteral("el archivo termina dentro de una fila"));
                if (x.isStartElement()) {
                    ++nivel;
                    if (nivel + 1 > MaxProfundidadXml)
                        Fallar(QStringLiteral("anidamiento de elementos demasiado profundo"));
                    if (nivel == 2) {
                        nombres << x.name().toString();
                        contarColumnas();
                        if (conValores)
                            valores << QString();
                    }
                } else if (x.isEndElement()) {
                    --nivel;
                } else if (x.isCharacters()) {
                    contarTexto(x.text().size());
                    if (!conValores || nivel != 2)
                        continue;
                    valores.last() += x.text();
                    if (valores.last().size() > MaxLargoFila)
                        Fallar(QStringLiteral("un valor pasa de %1 caracteres").arg(MaxLargoFila));
                }
            }
            --p.nivel;
            for (QString& v : valores)
                v = v.trimmed();
            ++p.filas;
            if (!m_datos)
                m_filasPrimera = p.filas;
            return true;
        }
        revisar(p);
        return false;
    }

    static constexpr qint64 BloqueXml = 1 << 16;
    static constexpr qint64 MaxBytesTokenXml = 8 * MaxLargoFila;
    QHash<Clave, int> m_claves; // the file's columns by name and occurrence
    std::unique_ptr<PasadaXml> m_datos; // the pass that reads the rows
    qint64 m_filasPrimera = 0; // rows the first pass has read
    QStringList m_nombres, m_valores; // the row being read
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

Codificacion CodificacionDbf(const QString& archivo, qint64 maximo)
{
    // The bytes of its text fields, record after record, decide as a text file's do.
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return Codificacion::Utf8;
    const QByteArray cab = f.read(32);
    if (cab.size() < 32)
        return Codificacion::Utf8;
    const auto u8 = [](const QByteArray& b, int i) { return quint32(static_cast<unsigned char>(b[i])); };
    const quint32 largoCab = u8(cab, 8) | u8(cab, 9) << 8;
    const quint32 largoReg = u8(cab, 10) | u8(cab, 11) << 8;
    const QByteArray campos = f.read(qint64(largoCab) - 32);
    std::vector<std::pair<int, int>> textos; // offset and width of each C field
    int desde = 1; // the deletion mark
    for (qsizetype i = 0; i + 32 <= campos.size() && campos[i] != '\r'; i += 32) {
        const int ancho = int(u8(campos, int(i) + 16));
        if (campos[i + 11] == 'C')
            textos.emplace_back(desde, ancho);
        desde += ancho;
    }
    if (textos.empty() || largoReg == 0 || desde > int(largoReg) || !f.seek(largoCab))
        return Codificacion::Utf8;
    QByteArray bytes;
    while (bytes.size() < maximo) {
        const QByteArray r = f.read(largoReg);
        if (r.size() < qsizetype(largoReg))
            break;
        for (const auto& [o, n] : textos)
            bytes += r.mid(o, n) + '\n';
    }
    return FormaDe(bytes).codificacion == CodificacionTexto::Windows1252 ? Codificacion::Windows1252
                                                                         : Codificacion::Utf8;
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
