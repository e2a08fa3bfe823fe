#pragma once
// The wizard's run: every row of the file, mapped to the table's columns, passes
// the normaliser and is appended to the format's imported table with the
// running load's IdVersion and Loaded = 1, stamped here whatever the file says.
// A row that cannot be stored goes to the table's log with the reason, and the
// run goes on. Rows go in batches through one prepared insert, all in one
// transaction: a cancelled run or a damaged file leaves nothing behind.

#include "import/MapeoColumnas.h"
#include "import/ReglasImportacion.h"
#include "import/Validacion.h"

#include <QChar>
#include <functional>

namespace peln {

class Conexion;

namespace importar {

class FuenteFilas;

struct ControlPosteo {
    // Called every few hundred rows and at the end with the rows read and the
    // share of the file read (0 to 1); false cancels the run.
    std::function<bool(qint64 filas, double avance)> avance;
    // The file's decimal separator: numbers are read with it alone (the normaliser
    // writes them with it too); a value that does not read as a number is refused.
    QChar separadorDecimal = u',';
    // The file's text for a null value (any case): such a value reaches the
    // normaliser empty. Empty: no text means null.
    QString textoNulo = QStringLiteral("Null");
    // Told of every row that goes to the log: its row in the file as the user sees
    // it, the reason (in the log's Error after "Fila n: ") and
    // the row as the normaliser left it, with the load's columns (the wizard's error log).
    std::function<void(
        qint64 filaArchivo, const QString& motivo, const DisposicionFila& columnas, const FilaImportada& fila)>
        error;
    // Told of every row kept with a warning (a negative number stored as its absolute
    // value, a negative traffic peak): its row in the file and the warning.
    std::function<void(qint64 filaArchivo, const QString& aviso)> advertencia;
};

struct ResultadoPosteo {
    qint64 leidas = 0; // rows of the file
    qint64 posteadas = 0; // rows stored in the table
    qint64 rechazadas = 0; // refused by the normaliser (empty rows)
    qint64 errores = 0; // rows written to the log
    qint64 advertencias = 0; // rows kept with a warning
    bool cancelado = false;
};

// Why the text, as the normaliser leaves it, cannot be stored in the table's column
// when read with the decimal separator (no number, a fraction in a whole-number
// column, out of range, too long); empty when it can. What the posting refuses.
QString RechazoValor(const QString& tabla, const QString& columna, const QString& texto, QChar separadorDecimal);

// Throws ErrorUsuario (file or database) after rolling the run back.
ResultadoPosteo PostearFilas(Conexion& con, const ContextoCargue& contexto, FuenteFilas& fuente, const Mapeo& mapeo,
    Normalizador& normalizador, const ControlPosteo& control = {});

} // namespace importar
} // namespace peln
