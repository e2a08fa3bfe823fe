// Delimited text (.csv, .txt): separator and quote as chosen, UTF-8 or
// Windows-1252, any line end. Read in blocks; a row longer than MaxLargoFila is
// refused instead of growing the buffer without end.

#include "FuenteFilas.h"

#include "data/Error.h"
#include "data/MotivosSistema.h"
#include "libro/CodificacionTexto.h"

#include <QFile>

#include <deque>

namespace peln::importar {

namespace {

constexpr qint64 Bloque = 1 << 16;

class LectorTexto : public FuenteFilas {
public:
    LectorTexto(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_file(archivo)
        , m_sep(o.separador)
        , m_comillas(o.comillas)
        , m_decoder(o.codificacion == Codificacion::Utf8 ? CodificacionTexto::Utf8 : CodificacionTexto::Windows1252)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            FallarArchivo(QStringLiteral("no se puede abrir: %1").arg(MotivoArchivo(m_file)));
        // A mark says the encoding, whatever was chosen.
        if (const auto marca = CodificacionPorMarca(m_file))
            m_decoder = DecodificadorTexto(*marca);
        m_tamano = m_file.size();
        QStringList nombres;
        if (!registro(nombres))
            FallarArchivo(QStringLiteral("está vacío"));
        if (m_filaMal)
            FallarArchivo(QStringLiteral("la línea de los nombres de columna no es texto UTF-8 válido; elija la "
                                         "codificación en que está escrito el archivo"));
        FijarColumnas(nombres);
        m_fila = 1; // the names' row
    }

    bool Siguiente(QStringList& valores) override
    {
        // The fields go straight into the caller's strings, reused row after row.
        for (;;) {
            if (!registro(valores))
                return false;
            ++m_fila;
            // A blank line is no row.
            if (valores.size() == 1 && valores[0].isEmpty())
                continue;
            break;
        }
        // A short row may leave out its empty last cells. One that writes its empty
        // cells (an empty last field, past the one a closing separator leaves) and
        // still falls short misses a cell before them: its values would land in
        // other columns.
        m_rechazo.clear();
        // Bytes that are no UTF-8 in a UTF-8 file refuse their row only: the other rows
        // are not read in an encoding they were not written in.
        if (m_filaMal)
            m_rechazo = QStringLiteral("el texto de la fila no es UTF-8 válido, como lo es el del resto del archivo; "
                                       "si el archivo entero está en Windows-1252, elija esa codificación");
        const qsizetype k = valores.size() - (valores.size() > 1 && valores.back().isEmpty() ? 1 : 0);
        AjustarAncho(valores, k > 0 && valores[k - 1].isEmpty());
        return true;
    }

    double Avance() const override { return m_tamano > 0 ? double(m_file.pos()) / double(m_tamano) : 1.0; }

    qint64 filaVisible() const override { return m_lineaRegistro; }

protected:
    // The line where the record being read starts.
    qint64 filaEnLectura() const override { return m_lineaFallo > 0 ? m_lineaFallo : m_lineas + 1; }

public:
private:
    // Appends the next block of the file, decoded; false at the end of the file.
    bool leerBloque()
    {
        if (m_fin)
            return false;
        const QByteArray b = m_file.read(Bloque);
        if (b.isEmpty()) {
            m_fin = true;
            if (m_file.error() != QFileDevice::NoError)
                Fallar(MotivoArchivo(m_file));
            // A multi-byte sequence cut by the end of the file.
            const QString resto = m_decoder.terminar();
            if (m_decoder.error() && m_decoder.codificacion() != CodificacionTexto::Utf8)
                Fallar(textoInvalido());
            agregar(resto);
            return false;
        }
        const QString t = m_decoder(b);
        if (m_decoder.codificacion() == CodificacionTexto::Utf8) {
            agregar(t);
            return true;
        }
        if (m_decoder.error()) {
            // The line of the bad bytes: those still unread in the buffer, then the block's.
            m_lineaFallo = m_lineas + 1 + QStringView(m_buf).mid(m_pos).count(u'\n')
                + t.left(t.indexOf(QChar(QChar::ReplacementCharacter))).count(u'\n');
            Fallar(textoInvalido());
        }
        m_buf += t;
        return true;
    }

    // Decoded UTF-8 into the buffer, keeping where its bad bytes are.
    void agregar(const QString& t)
    {
        for (const qsizetype i : m_decoder.invalidos())
            m_malos.push_back(m_base + m_buf.size() + i);
        m_buf += t;
    }

    QString textoInvalido() const
    {
        if (m_decoder.codificacion() != CodificacionTexto::Utf8)
            return QStringLiteral("el texto no es UTF-16 válido");
        return QStringLiteral("el texto no es UTF-8 válido; elija la codificación Windows-1252");
    }

    // One record of fields from the buffer; false when the file has no more.
    bool registro(QStringList& campos)
    {
        for (;;) {
            if (m_pos < m_buf.size()) {
                const qsizetype inicio = m_pos;
                if (parsear(campos, m_fin) == Completo) {
                    contarLineas(inicio, m_pos);
                    m_filaMal = false;
                    while (!m_malos.empty() && m_malos.front() < m_base + m_pos) {
                        m_filaMal = true;
                        m_malos.pop_front();
                    }
                    return true;
                }
            } else if (m_fin) {
                return false;
            }
            if (m_buf.size() - m_pos > MaxLargoFila)
                Fallar(QStringLiteral("la fila pasa de %1 caracteres").arg(MaxLargoFila));
            // Keep the unfinished record only.
            m_buf.remove(0, m_pos);
            m_base += m_pos;
            m_pos = 0;
            leerBloque();
        }
    }

    // The record just read spans the buffer from `desde` to `hasta`: it starts on the
    // line after those read so far, and its line ends (inside quotes too) are counted.
    void contarLineas(qsizetype desde, qsizetype hasta)
    {
        m_lineaRegistro = m_lineas + 1;
        const QChar* s = m_buf.constData();
        for (qsizetype i = desde; i < hasta; ++i)
            if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= m_buf.size() || s[i + 1] != u'\n')))
                ++m_lineas;
    }

    enum ResultadoParseo { Completo, Incompleto, Vacio };

    // Parses one record starting at m_pos. Without `final`, a record that reaches
    // the end of the buffer is incomplete (m_pos unchanged).
    ResultadoParseo parsear(QStringList& campos, bool final = false)
    {
        const QChar* s = m_buf.constData();
        const qsizetype n = m_buf.size();
        qsizetype i = m_pos;
        if (i >= n)
            return Vacio;
        qsizetype k = 0; // fields of the record so far; campos keeps its strings for reuse
        QString& campo = m_campo;
        for (;;) {
            // One field.
            campo.resize(0);
            bool entreComillas = false;
            if (!m_comillas.isNull() && i < n && s[i] == m_comillas) {
                entreComillas = true;
                ++i;
                for (;;) {
                    if (i >= n) {
                        if (final)
                            Fallar(QStringLiteral("falta la comilla que cierra un campo"));
                        return Incompleto;
                    }
                    if (s[i] == m_comillas) {
                        if (i + 1 >= n && !final)
                            return Incompleto;
                        if (i + 1 < n && s[i + 1] == m_comillas) {
                            campo += m_comillas;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    const qsizetype desde = i;
                    while (i < n && s[i] != m_comillas)
                        ++i;
                    campo.append(s + desde, i - desde);
                }
                // Text after the closing quote belongs to the field.
                const qsizetype desde = i;
                while (i < n && s[i] != m_sep && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
                campo.append(s + desde, i - desde);
            }
            qsizetype desde = i;
            if (!entreComillas)
                while (i < n && s[i] != m_sep && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
            if (k >= MaxColumnasFuente)
                Fallar(QStringLiteral("tiene más de %1 columnas").arg(MaxColumnasFuente));
            if (k == campos.size())
                campos.emplace_back();
            if (entreComillas)
                CopiarTexto(campos[k], campo.constData(), campo.size());
            else
                CopiarTexto(campos[k], s + desde, i - desde);
            ++k;
            if (i >= n) {
                if (!final)
                    return Incompleto;
                campos.resize(k);
                m_pos = i;
                return Completo;
            }
            if (s[i] == m_sep) {
                ++i;
                continue;
            }
            // Line end: \n, \r\n or \r.
            if (s[i] == u'\r') {
                if (i + 1 >= n && !final)
                    return Incompleto;
                ++i;
                if (i < n && s[i] == u'\n')
                    ++i;
            } else {
                ++i;
            }
            campos.resize(k);
            m_pos = i;
            return Completo;
        }
    }

    QFile m_file;
    qint64 m_tamano = 0;
    QChar m_sep, m_comillas;
    DecodificadorTexto m_decoder; // as chosen, or as the file's mark says
    QString m_buf;
    QString m_campo; // a quoted field as it is read
    qsizetype m_pos = 0;
    qint64 m_lineas = 0; // line ends read
    qint64 m_lineaRegistro = 0; // line where the last record starts
    qint64 m_lineaFallo = 0; // line of undecodable bytes, when there are
    bool m_fin = false;
    qint64 m_base = 0; // characters dropped from the front of the buffer
    std::deque<qint64> m_malos; // where bytes that are no UTF-8 read, counted as m_base
    bool m_filaMal = false; // the last record holds some
};

} // namespace

std::unique_ptr<FuenteFilas> AbrirTexto(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorTexto>(archivo, opciones);
}

} // namespace peln::importar
