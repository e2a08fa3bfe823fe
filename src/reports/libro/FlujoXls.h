#pragma once
// The program's side of the .xls reading process: where the process is, and
// the reader of the stream it writes, which trusts nothing in it.

#include "Libro.h"

#include <QByteArray>
#include <QString>

namespace peln {

// The reading process: beside the program's executable, else where the build put it.
QString ProgramaLectorXls();

// Reads `archivo` through `programa` (a process that writes the stream of
// FormatoFlujoXls.h), killing it after `segundos`. Throws ErrorUsuario naming the file.
Libro LeerXlsCon(const QString& archivo, const QString& programa, int segundos);

// Builds a workbook from the stream as it arrives. Throws ErrorUsuario naming
// the file when the stream is malformed, reports an error or passes the caps.
class LectorFlujoXls {
public:
    explicit LectorFlujoXls(QString archivo);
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
    std::size_t m_elementos = 0;
    bool m_completo = false;
};

} // namespace peln
