#pragma once
// The shared strings of an .xlsx workbook, read from their part a block at a time
// as it inflates: the workbook reader and the import's row reader both read them here.

#include <QByteArray>
#include <QString>
#include <functional>

namespace peln {

// Characters a text may escape as _xHHHH_ (and a literal "_x" as _x005F_x), given back.
QString DecodificarEscapesXlsx(QString t);

class CadenasXlsx {
public:
    enum Problema { Ninguno, Danada, Larga, TipoDocumento };

    // `cada` gets every <si> text in order: its <t> and runs, phonetic hints (rPh)
    // left out, escapes decoded. A text of more than `maxCaracteres` is a problem.
    CadenasXlsx(std::function<void(QString&&)> cada, qsizetype maxCaracteres);

    // The next bytes of the part; false, and problema() says why, when it cannot go on.
    bool agregar(const QByteArray& bloque);
    // The part ended: false when it ends inside a text or is not well formed.
    bool terminar();
    Problema problema() const { return m_problema; }

private:
    bool escanear(qsizetype hasta);

    std::function<void(QString&&)> m_cada;
    qsizetype m_max;
    QByteArray m_pendiente; // bytes after the last complete text
    QString m_actual;
    int m_fonetica = 0;
    Problema m_problema = Ninguno;
};

} // namespace peln
