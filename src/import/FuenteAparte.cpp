/*
 * Reads import rows through a separate reading process, and also holds that process's writing
 * side. In the parent, FuenteAparte opens a CanalLector with the arguments built by
 * ArgumentosFilas. Its constructor takes one Columnas frame, and each Siguiente then takes one
 * Fila frame until Fin. In the reading process, EnviarFilas writes those same frames, in the same
 * field order, from a source opened in place with options rebuilt by OpcionesDeArgumentos. Sheet
 * names travel the same way: HojasXlsxAparte asks with "hojas" and expects a Hojas frame and then
 * Fin, which EnviarHojasXlsx writes.
 */
#include "FuenteAparte.h"

#include "data/Error.h"
#include "libro/CanalLector.h"

#include <QDataStream>

namespace peln::importar {

namespace {

// The reading process may read a whole large file before its first row (the columns of an XML
// file are those of all its rows): its own processor-time limit bounds it; this, a file that
// never gives its bytes (a pipe).
constexpr int SegundosSilencio = 300;

// A text that may be empty, as an argument.
QString Argumento(const QString& t)
{
    // The leading '-' keeps an empty text a present argument: separator ';' gives "-;", and no
    // quote character gives "-", which DeArgumento turns back into "".
    return u'-' + t;
}

QString DeArgumento(const QString& a)
{
    return a.mid(1);
}

const char* NombreModo(TipoFuente t)
{
    switch (t) {
    case TipoFuente::Texto:
        return "texto";
    case TipoFuente::Xlsx:
        return "xlsx";
    case TipoFuente::Xls:
        return "xls";
    case TipoFuente::Dbf:
        return "dbf";
    case TipoFuente::Xml:
        return "xml";
    }
    // Reached by a value outside the listed cases, which is also sent as "texto".
    return "texto";
}

// Rows from the reading process, trusting nothing in them.
class FuenteAparte : public FuenteFilas {
public:
    // The first frame must be Columnas: column names, rejection texts, a group count and that many
    // lists of repeated columns. The count is checked against the column count before the groups
    // are read, so the loop runs at most MaxColumnasFuente times.
    FuenteAparte(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_canal(archivo, ArgumentosFilas(o), SegundosSilencio)
    {
        QByteArray datos;
        if (m_canal.siguiente(datos) != marco::Columnas)
            m_canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
        QDataStream s(datos);
        QStringList rechazos;
        s >> m_columnas >> rechazos;
        qint32 grupos = 0;
        s >> grupos;
        if (s.status() != QDataStream::Ok || m_columnas.size() > MaxColumnasFuente || grupos < 0
            || grupos > m_columnas.size() || rechazos.size() > m_columnas.size())
            m_canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
        for (qint32 i = 0; i < grupos; ++i) {
            QStringList g;
            s >> g;
            m_repetidas.push_back(g);
        }
        m_rechazosColumna.assign(rechazos.begin(), rechazos.end());
        // Checked again because the group lists are read after the first check.
        if (s.status() != QDataStream::Ok)
            m_canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
    }

    bool Siguiente(QStringList& valores) override
    {
        // Once Fin has been seen, the channel is not read again.
        if (m_terminado)
            return false;
        QByteArray datos;
        const char e = m_canal.siguiente(datos);
        if (e == marco::Fin) {
            m_terminado = true;
            // Progress is set to 1 at Fin, whatever the last row reported.
            m_avance = 1;
            return false;
        }
        if (e != marco::Fila)
            m_canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
        QDataStream s(datos);
        // Must match the order EnviarFilas writes: values, visible row, rejection, progress.
        s >> valores >> m_fila >> m_rechazo >> m_avance;
        if (s.status() != QDataStream::Ok || valores.size() > 16 * MaxColumnasFuente)
            m_canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
        return true;
    }

    double Avance() const override { return m_avance; }
    qint64 filaVisible() const override { return m_fila; }

private:
    CanalLector m_canal;
    double m_avance = 0;
    bool m_terminado = false;
};

} // namespace

// Gives "filas", the mode word, then separator, quote, encoding, decimal separator and sheet.
// OpcionesDeArgumentos reads the list from the mode word on, so there a[0] is the mode.
QStringList ArgumentosFilas(const OpcionesLectura& o)
{
    return {QStringLiteral("filas"), QString::fromLatin1(NombreModo(o.tipo)), Argumento(QString(o.separador)),
        Argumento(o.comillas.isNull() ? QString() : QString(o.comillas)),
        o.codificacion == Codificacion::Utf8 ? QStringLiteral("utf8") : QStringLiteral("cp1252"),
        Argumento(QString(o.separadorDecimal)), Argumento(o.hoja)};
}

// Returns false when there are fewer than six arguments, the mode word is unknown, the separator
// or decimal is not one character, or the quote is longer than one. By then `o` may already be
// partly written.
bool OpcionesDeArgumentos(const QStringList& a, OpcionesLectura& o)
{
    if (a.size() < 6)
        return false;
    const QString tipo = a[0];
    if (tipo == u"texto")
        o.tipo = TipoFuente::Texto;
    else if (tipo == u"xlsx")
        o.tipo = TipoFuente::Xlsx;
    else if (tipo == u"dbf")
        o.tipo = TipoFuente::Dbf;
    else if (tipo == u"xml")
        o.tipo = TipoFuente::Xml;
    else
        return false;
    const QString sep = DeArgumento(a[1]), comillas = DeArgumento(a[2]), decimal = DeArgumento(a[4]);
    if (sep.size() != 1 || comillas.size() > 1 || decimal.size() != 1)
        return false;
    o.separador = sep[0];
    // An empty quote becomes a null QChar, the case ArgumentosFilas sends as "-".
    o.comillas = comillas.isEmpty() ? QChar() : comillas[0];
    // Any encoding word other than "utf8" means Windows-1252.
    o.codificacion = a[3] == u"utf8" ? Codificacion::Utf8 : Codificacion::Windows1252;
    o.separadorDecimal = decimal[0];
    o.hoja = DeArgumento(a[5]);
    return true;
}

std::unique_ptr<FuenteFilas> AbrirAparte(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<FuenteAparte>(archivo, opciones);
}

QStringList HojasXlsxAparte(const QString& archivo)
{
    CanalLector canal(archivo, {QStringLiteral("hojas")}, SegundosSilencio);
    QByteArray datos;
    if (canal.siguiente(datos) != marco::Hojas)
        canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
    QStringList nombres;
    QDataStream s(datos);
    s >> nombres;
    if (s.status() != QDataStream::Ok || canal.siguiente(datos) != marco::Fin)
        canal.fallar(QStringLiteral("el lector de archivos envió datos que no entiende"));
    return nombres;
}

void EnviarFilas(const QString& archivo, const OpcionesLectura& opciones)
{
    // Runs in the reading process, reading the file in place.
    const std::unique_ptr<FuenteFilas> f = AbrirAqui(archivo, opciones);
    {
        QByteArray datos;
        QDataStream s(&datos, QIODevice::WriteOnly);
        QStringList rechazos;
        // One rejection per column index, so the list matches the column count that the parent
        // checks it against.
        for (qsizetype c = 0; c < f->columnas().size(); ++c)
            rechazos << f->rechazoColumna(c);
        s << f->columnas() << rechazos << qint32(f->repetidas().size());
        for (const QStringList& g : f->repetidas())
            s << g;
        EscribirMarco(marco::Columnas, datos);
    }
    QStringList valores;
    QByteArray datos;
    while (f->Siguiente(valores)) {
        // The buffer and the value list are reused, and each row gets a fresh frame.
        datos.clear();
        QDataStream s(&datos, QIODevice::WriteOnly);
        s << valores << f->filaVisible() << f->rechazo() << f->Avance();
        EscribirMarco(marco::Fila, datos);
    }
    // An empty Fin frame ends the stream; the parent's Siguiente then returns false from then on.
    EscribirMarco(marco::Fin, {});
}

QStringList HojasXlsx(const QString& archivo);

void EnviarHojasXlsx(const QString& archivo)
{
    QByteArray datos;
    QDataStream s(&datos, QIODevice::WriteOnly);
    // The sheet list and then Fin, the two frames HojasXlsxAparte expects in that order.
    s << HojasXlsx(archivo);
    EscribirMarco(marco::Hojas, datos);
    EscribirMarco(marco::Fin, {});
}

} // namespace peln::importar
