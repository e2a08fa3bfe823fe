#pragma once
// What the import window's life cycle asks of the format rules: the row
// normaliser before each row is posted, the validations after the wizard has
// imported, and the central identifiers when a load is accepted. The life
// cycle (window, wizard, readers) only calls these; the rules live behind them.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace peln {

class Conexion;
class Interaccion;

namespace importar {

// The columns of one load's rows, fixed before its first row: the table's columns as
// mapped, in the mapping's order, then those the normaliser fills that the mapping
// lacks. Names are looked up here, once per load; a row holds only its values.
class DisposicionFila {
public:
    DisposicionFila() = default;
    DisposicionFila(std::vector<QString> mapeadas, const std::vector<QString>& llenadas);

    // The column's place (names compared without case; the first of equal names), or -1.
    qsizetype Indice(const QString& nombre) const;
    const QString& nombre(std::size_t i) const { return m_nombres[i]; }
    std::size_t size() const { return m_nombres.size(); }
    // The mapped columns come first, the file's values; the normaliser fills the rest.
    std::size_t mapeadas() const { return m_mapeadas; }

private:
    std::vector<QString> m_nombres;
    std::size_t m_mapeadas = 0;
};

// A wizard row: its texts by the places of the load's DisposicionFila (empty when the
// file gives nothing). The normaliser rewrites them in place.
using FilaImportada = std::vector<QString>;

// What the running load knows: the table of the format (as the button names
// it, e.g. "BuclesPrim"), the user's default version and the preference
// LocalidadesAdjuntas (null reads as not 0).
struct ContextoCargue {
    QString tabla;
    int idVersion = 0;
    QVariant localidadesAdjuntas;
};

// Status text, progress maximum and progress step for the window; any may be empty.
struct Avance {
    std::function<void(const QString&)> estado;
    std::function<void(int)> maximo;
    std::function<void(int)> paso;
};

// Numbers of an imported file, read and written with the program's one regional
// setting (its decimal separator, no thousands separator), never the machine's: the
// normaliser writes numeric columns this way, and the staging table reads them back
// the same way when the row is posted.
double LeerNumero(const QString& texto, bool* ok);
QString EscribirNumero(double valor);
// Whether the text is already what EscribirNumero writes for its absolute value
// with that decimal separator (plain digits, no superfluous zero, at most 15
// significant digits, no exponent); the normaliser leaves such numbers as they are.
bool NumeroCanonico(const QString& texto, QChar decimal);

// The normaliser of one load: keeps the temporary-code counters and the
// adjoining localities read when the load starts (Activar).
class Normalizador {
public:
    Normalizador(Conexion& con, ContextoCargue contexto);
    ~Normalizador();
    Normalizador(const Normalizador&) = delete;
    Normalizador& operator=(const Normalizador&) = delete;

    // Fixes the columns of the load's rows before the first one: `columnas`, the
    // table's columns as mapped, and after them those the normaliser fills that
    // they lack (the temporary and error codes, the primary network's type, the
    // destination of an "I" route).
    const DisposicionFila& Disponer(const QStringList& columnas);

    // Normalises a row of that layout in place (the mapped values as the file gives
    // them; the others start empty); false when the row is refused (empty row:
    // neither posted nor logged). A non-empty numeric value that is not a number
    // under the decimal separator is left as it came, for the posting to refuse.
    bool Normalizar(FilaImportada& fila);
    // What the last row kept has a negative number: the normaliser stores it as its
    // absolute value (a traffic peak as it comes), and says so here (column, value and
    // what is stored; several in one row are counted). Empty when there is none.
    const QString& AvisoFila() const;
    // The decimal separator numbers are read and written with; the regional
    // setting's until the posting sets the one chosen for the file.
    void FijarSeparadorDecimal(QChar decimal);

    // The table's columns the normaliser fills whatever the mapping (temporary
    // and error central codes, the primary network's type, the destination of an
    // "I" route), as the table declares them; the posting stores them all.
    static QStringList ColumnasQueLlena(const QString& tabla);

    int CodigoTemporal() const;
    int CodigoTemporalSuperior() const;

private:
    struct Datos;
    Datos* d;
};

// The format's validations on the rows of the running load (Loaded = 1 of the
// context's version). Refused rows are copied into the table's log with the
// rule's message and deleted from the table. The hierarchy and route formats
// run their own steps here too. All or nothing: its own guard, a savepoint inside
// the caller's transaction; throws ErrorUsuario. Returns the route format's notices
// (a combination of the load without hierarchy), for the caller to show once its
// transaction has ended: no dialog waits while one is open.
QStringList AvisosValidarCargue(Conexion& con, const ContextoCargue& contexto, const Avance& avance);
// The same with no transaction open, the notices shown through interaccion.
void ValidarCargue(Conexion& con, const ContextoCargue& contexto, Interaccion& interaccion, const Avance& avance);

// Assigns the unique central identifiers of an accepted load by table name
// (CXH1, the loop and typification tables, TRH1, TXH1); nothing for the other
// tables. Runs inside the accept transaction, before Loaded is set to 0.
void AsignarIdentificadores(Conexion& con, const ContextoCargue& contexto, const Avance& avance);

} // namespace importar
} // namespace peln
