#pragma once
// Where the import wizard reads its rows from: one interface over every file
// kind it accepts, each reader streaming its file (a file is never held whole in
// memory; an .xls sheet comes row by row from the process that reads it).
// The first row of a file gives the column names; the data start at the second.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace peln {
class ErrorUsuario;
}

namespace peln::importar {

enum class TipoFuente { Texto, Xlsx, Xls, Dbf, Xml };
enum class Codificacion { Utf8, Windows1252 };

struct OpcionesLectura {
    TipoFuente tipo = TipoFuente::Texto;
    QChar separador = u','; // delimited text
    QChar comillas = u'"'; // delimited text; a null QChar: fields are never quoted
    Codificacion codificacion = Codificacion::Utf8; // delimited text and DBF
    // Numbers that the file stores as numbers (spreadsheets, DBF) are written with
    // this decimal separator, the one the program reads numbers with.
    QChar separadorDecimal = u',';
    // The sheet of a workbook (.xlsx, .xls) by its name; empty: the first sheet.
    QString hoja;
};

// The names of a workbook's sheets, in the workbook's order (.xlsx and .xls; empty
// for the other kinds). Throws ErrorUsuario when the file cannot be read.
QStringList HojasLibro(const QString& archivo, TipoFuente tipo);

class FuenteFilas {
public:
    virtual ~FuenteFilas() = default;

    // Column names, from the file's first row (or its field list).
    const QStringList& columnas() const { return m_columnas; }
    // The columns the first row names alike (the same letters and digits, case aside),
    // each group as columnas() gives them: a mapping by name cannot tell them apart.
    const std::vector<QStringList>& repetidas() const { return m_repetidas; }
    // The next data row, one text per column (missing cells empty; extra cells
    // dropped, and the row refused through rechazo() where that loses data); false
    // at the end of the file. Throws ErrorUsuario naming the file
    // and the row on damaged input.
    virtual bool Siguiente(QStringList& valores) = 0;
    // The last row read as the user sees it in the file: the line of a text file
    // where the row starts (the names' line being line 1), a sheet's own row number
    // (skipped rows included), the record number of a DBF, the row element of XML.
    virtual qint64 filaVisible() const { return m_fila; }
    qint64 fila() const { return filaVisible(); }
    // Why the last row read cannot be imported as it is (a text row whose fields do
    // not match the header, a formula cell without a stored result); empty when it can.
    const QString& rechazo() const { return m_rechazo; }
    // Why column `c` cannot be read (a DBF memo field without its memo file); empty when
    // it can. Its values then read empty: a load that maps it is refused before it starts.
    const QString& rechazoColumna(qsizetype c) const
    {
        static const QString ninguno;
        return c >= 0 && std::size_t(c) < m_rechazosColumna.size() ? m_rechazosColumna[std::size_t(c)] : ninguno;
    }
    // How much of the file has been read, 0 to 1.
    virtual double Avance() const = 0;
    const QString& archivo() const { return m_archivo; }

protected:
    explicit FuenteFilas(QString archivo)
        : m_archivo(std::move(archivo))
    {
    }
    // Names of the first row: blanks trimmed, empty ones as "Columna N", repeated ones numbered.
    void FijarColumnas(const QStringList& nombres);
    // Fits a row to the header's width where nothing is lost: empty cells past the
    // header are dropped and missing trailing cells are empty. The row is refused
    // (rechazo(), unless already refused) when a cell past the header holds a value,
    // or when `faltaEnMedio` says a cell other than the trailing ones is missing.
    void AjustarAncho(QStringList& valores, bool faltaEnMedio = false);
    // Names the row being read as the user sees it in the file.
    [[noreturn]] void Fallar(const QString& motivo) const;
    // That row: the one after the last read, unless the reader knows better.
    virtual qint64 filaEnLectura() const { return m_fila + 1; }
    [[noreturn]] void FallarArchivo(const QString& motivo) const;

    QString m_archivo;
    QStringList m_columnas;
    std::vector<QStringList> m_repetidas;
    qint64 m_fila = 0;
    QString m_rechazo;
    std::vector<QString> m_rechazosColumna; // by column, when one is refused
};

// The refusal of a load that maps a column the file cannot give (rechazoColumna).
QString MensajeColumnaRechazada(const FuenteFilas& fuente, qsizetype columna);

// Copies the characters into `destino`, reusing its buffer when nobody else holds
// it: the readers and the posting fill the same strings row after row.
inline void CopiarTexto(QString& destino, const QChar* desde, qsizetype n)
{
    // A buffer grown by one long value is let go rather than kept for short ones.
    if (destino.capacity() > 65536 && destino.capacity() > 4 * n)
        destino = QString();
    destino.resize(n);
    if (n > 0)
        std::copy(desde, desde + n, destino.data());
}

// For a catch (...) around the reading of a file: the exception being handled as a
// message for the user naming the file. An ErrorUsuario stays as it is; running out
// of memory (std::bad_alloc) or any other failure becomes "No se pudo leer el
// archivo ...", so that no read ends the program.
ErrorUsuario ErrorDeLectura(const QString& archivo);

// The kind by the file's extension (.csv and .txt text, .xlsx, .xls, .dbf, .xml);
// any other extension is read as delimited text.
TipoFuente TipoPorExtension(const QString& archivo);
// The kind the file's first bytes show: a zip (.xlsx), a compound document (.xls), a
// DBF header, an XML declaration or root, text (no control characters but line ends and
// tabs, or a UTF-16 mark); none when they show none of these or cannot be read.
std::optional<TipoFuente> TipoPorContenido(const QString& archivo);
// The kind by its content when it shows one, else by the extension.
TipoFuente TipoDeArchivo(const QString& archivo);
// The kind as the user chooses it ("un libro de Excel (.xlsx)").
QString NombreTipo(TipoFuente tipo);

// Opens the file as the options say. Throws ErrorUsuario when it cannot be read
// as that kind.
std::unique_ptr<FuenteFilas> AbrirFuente(const QString& archivo, const OpcionesLectura& opciones);

// The encoding the text fields of a DBF are written in, told from their bytes (the
// first `maximo` of them) as a text file's is.
Codificacion CodificacionDbf(const QString& archivo, qint64 maximo);

// Readers by kind.
std::unique_ptr<FuenteFilas> AbrirTexto(const QString& archivo, const OpcionesLectura& opciones);
std::unique_ptr<FuenteFilas> AbrirXlsx(const QString& archivo, const OpcionesLectura& opciones);
std::unique_ptr<FuenteFilas> AbrirXls(const QString& archivo, const OpcionesLectura& opciones);
std::unique_ptr<FuenteFilas> AbrirDbf(const QString& archivo, const OpcionesLectura& opciones);
std::unique_ptr<FuenteFilas> AbrirXml(const QString& archivo, const OpcionesLectura& opciones);

// A number stored as a number, as text with the given decimal separator (up to 15
// significant digits, no exponent for ordinary sizes): as the viewer shows it in General.
QString TextoNumero(double valor, QChar separadorDecimal);

// A spreadsheet date (serial days of the 1900 system) as the date it shows, in the
// regional setting's date pattern, with the time when it has one: as the viewer shows
// a date of a built-in format.
QString TextoFecha(double serial);

// Limits every reader keeps, whatever the file declares.
constexpr int MaxColumnasFuente = 1024;
constexpr qsizetype MaxLargoFila = 1 << 20; // characters of one row of text

} // namespace peln::importar
