#pragma once
// The program's side of the .xls reading process: where the process is, and
// the reader of the stream it writes, which trusts nothing in it.

#include "ArchivoLibro.h"
#include "Libro.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace peln {

// Where the stream comes from: the reading process, or bytes at hand.
class OrigenXls {
public:
    virtual ~OrigenXls() = default;
    enum Lectura { Datos, Fin, Callado };
    // Waits up to `ms` for output and appends it to `buf`: Datos; Callado when
    // nothing came in time; Fin when the stream ended.
    virtual Lectura leer(QByteArray& buf, int ms) = 0;
    // After Fin: the writer was killed by a signal, or ended with a code other than 0.
    virtual bool caido() const { return false; }
    virtual bool conCodigo() const { return false; }
};

// The reading process of one file and the pipe it writes to. Whatever happens,
// an error thrown half-way included, the process (and whatever it started) is
// killed and reaped and the pipe closed when this goes.
class ProcesoXls : public OrigenXls {
public:
    // Starts `programa` on `archivo` with `argumentos`: an .xls file (`xls`) by its whole path
    // before them, any other after them as given. Throws ErrorUsuario naming the file.
    ProcesoXls(const QString& archivo, const QString& programa, const QStringList& argumentos, bool xls = true);
    ~ProcesoXls() override;
    ProcesoXls(const ProcesoXls&) = delete;
    ProcesoXls& operator=(const ProcesoXls&) = delete;

    // On Fin the process is reaped.
    Lectura leer(QByteArray& buf, int ms) override;
    bool caido() const override { return m_caido; }
    bool conCodigo() const override { return m_conCodigo; }

private:
    void terminar();

    int m_pid = -1, m_fd = -1;
    bool m_caido = false, m_conCodigo = false;
};

// Reads `archivo` through `programa` (a process that writes the stream of
// FormatoFlujoXls.h), killing it after `segundos`, within `limites`: every sheet's
// rows as FilasXls gives them. Throws ErrorUsuario naming the file.
Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos);
Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos, const LimitesLectura& limites);
// The same from a stream of any origin.
Libro LeerXlsDe(const QString& archivo, std::unique_ptr<OrigenXls> origen, int segundos, const LimitesLectura& limites);

// An .xls workbook read row by row from the reading process, which writes as it
// reads: memory holds one row, never the workbook. One sheet, or every sheet one
// after the other. The text of what is read is capped (MaxTextoHojaXls characters).
// Errors, a process that stops or a stream that goes silent for `segundos` (or
// runs past its whole time) throw ErrorUsuario naming the file.
class FilasXls {
public:
    // `hoja` from 0; TodasLasHojas for every sheet, in order.
    static constexpr int TodasLasHojas = -2;
    FilasXls(const QString& archivo, int hoja, const QString& programa, int segundos);
    explicit FilasXls(const QString& archivo, int hoja = 0);
    // From a stream of any origin; `plazo` seconds for the whole read (0: no such limit).
    FilasXls(const QString& archivo, int hoja, std::unique_ptr<OrigenXls> origen, int segundos, int plazo);
    ~FilasXls();
    FilasXls(const FilasXls&) = delete;
    FilasXls& operator=(const FilasXls&) = delete;

    const QString& nombreHoja() const { return m_nombre; }
    // With `hoja` -1 or TodasLasHojas: the names of every sheet, the whole stream read.
    QStringList nombres();
    // The names of the sheets the stream has named so far.
    const QStringList& nombresLeidos() const { return m_nombres; }
    // Rows the sheet declares (0 when unknown).
    std::uint32_t filasDeclaradas() const { return m_filas; }
    // The next row that has cells: its number (from 0) and its cells by column, up to
    // `maxColumnas` (empty cells Vacia; the row ends at its last cell). False at the end.
    bool siguiente(int& fila, std::vector<Celda>& celdas, int maxColumnas);
    // The sheet (from 0, in the stream's order) of the row given last.
    int hojaDeFila() const { return m_hojaFila; }
    // After the last row: the stream must end there, nothing more in it.
    void terminar();

private:
    [[noreturn]] void fallar(const QString& motivo) const;
    bool leerMas(); // false at the end of the stream
    bool registro(); // one record off the buffer into m_celda; false when incomplete

    QString m_archivo;
    int m_hoja;
    int m_segundos;
    std::unique_ptr<OrigenXls> m_proceso;
    QElapsedTimer m_reloj;
    qint64 m_plazo = 0; // ms for the whole read; 0: none
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_finFlujo = false, m_completo = false;
    QString m_nombre;
    QStringList m_nombres;
    std::uint32_t m_filas = 0;
    qint64 m_texto = 0;
    // The record read last that belongs to the next row.
    bool m_hayCelda = false;
    qint64 m_celdas = 0; // cells read so far in the sheet
    std::uint32_t m_celdaFila = 0, m_celdaCol = 0;
    int m_celdaHoja = 0, m_hojaFila = 0;
    Celda m_celda;
};

// Characters of text one .xls sheet may hold in all.
constexpr qint64 MaxTextoHojaXls = qint64(1) << 28;

// The names of an .xls workbook's sheets, through the reading process.
QStringList NombresHojasXls(const QString& archivo);

} // namespace peln
