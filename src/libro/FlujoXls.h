#pragma once
// The program's side of the .xls reading process: where the process is, and
// the reader of the stream it writes, which trusts nothing in it.

#include "ArchivoLibro.h"
#include "Libro.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace peln {

// The reading process: beside the program's executable, else where the build put it.
QString ProgramaLectorXls();

// The reading process of one file and the pipe it writes to. Whatever happens,
// an error thrown half-way included, the process (and whatever it started) is
// killed and reaped and the pipe closed when this goes.
class ProcesoXls {
public:
    // Starts `programa` on `archivo` with `argumentos`; throws ErrorUsuario naming the file.
    ProcesoXls(const QString& archivo, const QString& programa, const QStringList& argumentos);
    ~ProcesoXls();
    ProcesoXls(const ProcesoXls&) = delete;
    ProcesoXls& operator=(const ProcesoXls&) = delete;

    enum Lectura { Datos, Fin, Callado };
    // Waits up to `ms` for output and appends it to `buf`: Datos; Callado when
    // nothing came in time; Fin when the stream ended (the process then reaped).
    Lectura leer(QByteArray& buf, int ms);
    // After Fin: the process was killed by a signal, or ended with a code other than 0.
    bool caido() const { return m_caido; }
    bool conCodigo() const { return m_conCodigo; }

private:
    void terminar();

    int m_pid = -1, m_fd = -1;
    bool m_caido = false, m_conCodigo = false;
};

// Reads `archivo` through `programa` (a process that writes the stream of
// FormatoFlujoXls.h), killing it after `segundos`, within `limites`. Throws
// ErrorUsuario naming the file.
Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos);
Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos, const LimitesLectura& limites);

// Builds a workbook from the stream as it arrives. Throws ErrorUsuario naming
// the file when the stream is malformed, reports an error or passes the caps.
class LectorFlujoXls {
public:
    explicit LectorFlujoXls(QString archivo, const LimitesLectura& limites = LimitesLectura());
    void agregar(const QByteArray& datos);
    // True once the end record arrived.
    bool completo() const { return m_completo; }
    // The workbook; an error unless the stream is complete.
    Libro libro() &&;

private:
    [[noreturn]] void fallar(const QString& motivo) const;
    // Takes one record off the front of the buffer; false when it is not all there yet.
    bool registro();

    QString m_archivo;
    QByteArray m_pendiente;
    qsizetype m_pos = 0;
    Libro m_libro;
    std::uint32_t m_idFecha = 0, m_idFechaHora = 0, m_idHora = 0;
    LimitesLectura m_limites;
    std::size_t m_elementos = 0;
    std::uint64_t m_texto = 0; // characters of text held
    std::size_t m_memoria = 0; // bytes the cells take
    bool m_completo = false;
};

// One sheet of an .xls workbook read row by row from the reading process, which
// writes as it is read: memory holds one row, never the workbook. The text of the
// whole sheet is capped (MaxTextoHojaXls characters). Errors, a process that stops
// or a stream that goes silent for `segundos` throw ErrorUsuario naming the file.
class FilasXls {
public:
    // `hoja` from 0.
    FilasXls(const QString& archivo, int hoja, const QString& programa, int segundos);
    explicit FilasXls(const QString& archivo, int hoja = 0);
    ~FilasXls();
    FilasXls(const FilasXls&) = delete;
    FilasXls& operator=(const FilasXls&) = delete;

    const QString& nombreHoja() const { return m_nombre; }
    // With `hoja` -1: the names of every sheet, the whole stream read.
    QStringList nombres();
    // Rows the sheet declares (0 when unknown).
    std::uint32_t filasDeclaradas() const { return m_filas; }
    // The next row that has cells: its number (from 0) and its cells by column, up to
    // `maxColumnas` (empty cells Vacia; the row ends at its last cell). False at the end.
    bool siguiente(int& fila, std::vector<Celda>& celdas, int maxColumnas);

private:
    [[noreturn]] void fallar(const QString& motivo) const;
    bool leerMas(); // false at the end of the stream
    bool registro(); // one record off the buffer into m_celda; false when incomplete

    QString m_archivo;
    int m_segundos;
    std::unique_ptr<ProcesoXls> m_proceso;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_finFlujo = false, m_completo = false;
    QString m_nombre;
    QStringList m_nombres;
    std::uint32_t m_filas = 0;
    qint64 m_texto = 0;
    // The record read last that belongs to the next row.
    bool m_hayCelda = false;
    qint64 m_celdas = 0; // cells read so far
    std::uint32_t m_celdaFila = 0, m_celdaCol = 0;
    Celda m_celda;
};

// Characters of text one .xls sheet may hold in all.
constexpr qint64 MaxTextoHojaXls = qint64(1) << 28;

// The names of an .xls workbook's sheets, through the reading process.
QStringList NombresHojasXls(const QString& archivo);

} // namespace peln
