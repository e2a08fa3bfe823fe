#pragma once
// The one exception type of the program: it carries the text the user reads.
// Core code throws it; windows catch it at the action boundary and show it.

#include <QString>
#include <exception>
#include <string>

namespace peln {

// What the engine said a statement met, where a caller acts on it.
enum class CausaError {
    Otra,
    Ocupada, // another session kept writing for longer than the wait
    InstantaneaVieja, // another session wrote after this one read (SQLite WAL)
    ClaveRepetida, // a unique key met twice
    DatoInvalido, // a value the column or expression cannot take
    ReglaDeFila, // another rule of the table the row breaks: NOT NULL, CHECK, a foreign key, a trigger's refusal
    DiscoLleno, // no room left where the database keeps its files
    Disco, // the database's files could not be read or written (I/O error, damaged file, size limit)
    SinPermiso, // the user may not change these data, or the database can only be read
    SinConexion, // the session with the server was lost
    SinRecursos, // the server ran out of memory or reached another of its limits
    Cancelada, // the server cancelled the statement (its time limit, an administrator)
    EsperaDejada, // the user stopped waiting for another session's write: the transaction never began
};

class ErrorUsuario : public std::exception {
public:
    explicit ErrorUsuario(QString mensaje, QString detalle = QString(), CausaError causa = CausaError::Otra)
        : m_mensaje(std::move(mensaje))
        , m_detalle(std::move(detalle))
        , m_causa(causa)
        , m_utf8(texto().toStdString())
    {
    }

    // The message shown to the user, Spanish.
    const QString& mensaje() const { return m_mensaje; }
    // Technical detail (the engine's own text), shown below the message; never holds a password.
    const QString& detalle() const { return m_detalle; }
    CausaError causa() const { return m_causa; }
    QString texto() const { return m_detalle.isEmpty() ? m_mensaje : m_mensaje + QStringLiteral("\n") + m_detalle; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_mensaje;
    QString m_detalle;
    CausaError m_causa;
    std::string m_utf8;
};

} // namespace peln
