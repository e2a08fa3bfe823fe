#pragma once
// A data set: the rows of a SELECT held in memory, a current record, and the
// browse / edit / insert states through which windows and data rules read and
// change one record at a time. Changes are written back to one table by its key,
// with bound values, one statement (plus the hooks' own work) in one transaction.
//
//   DataSet ds(con, "Escenarios");
//   ds.SetSQL("SELECT * FROM Escenarios WHERE IdProyecto = :IdProyecto");
//   ds.SetParam("IdProyecto", 3);
//   ds.Open();
//   ds.Edit(); ds.FieldByName("Nombre").SetValue("Base"); ds.Post();

#include "Campo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QSqlRecord;

namespace peln {

class Conexion;
class Consulta;

enum class EstadoDataSet { Inactivo, Navegando, Editando, Insertando };

enum class OpcionLocate {
    Ninguna = 0,
    SinMayusculas = 1, // text compared without regard to case
    ClaveParcial = 2 // text fields match when they begin with the value
};
inline OpcionLocate operator|(OpcionLocate a, OpcionLocate b)
{
    return static_cast<OpcionLocate>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool operator&(OpcionLocate a, OpcionLocate b)
{
    return (static_cast<int>(a) & static_cast<int>(b)) != 0;
}

class DataSet : public QObject {
    Q_OBJECT
public:
    using Fila = std::vector<QVariant>; // one value per data field, in field order
    using Evento = std::function<void(DataSet&)>;

    // `tabla` is the declared table the rows are written back to (and whose
    // declaration gives the field definitions); empty = read-only data set, unless
    // SetTablaActualizacion names one later.
    explicit DataSet(Conexion& con, const QString& tabla = QString(), QObject* parent = nullptr);
    ~DataSet() override;

    Conexion& Connection() const { return m_con; }
    QString Nombre() const { return objectName(); }

    // ---- statement and parameters
    void SetSQL(const QString& sql); // closes the data set; :Nombre marks a parameter
    const QString& SQL() const { return m_sql; }
    // The pattern of a statement built at run time: clear, add lines, then Open or ExecSQL.
    // Values set with SetParam before ExecSQL/Open are bound, never spliced.
    void ClearSQL() { SetSQL(QString()); }
    void AddSQL(const QString& linea);
    int ExecSQL(); // a statement that returns no rows; the rows it touched
    QStringList Parametros() const { return m_nombresParam; }
    void SetParam(const QString& nombre, const QVariant& valor); // unknown name: ErrorUsuario
    QVariant Param(const QString& nombre) const;

    // ---- write-back target: table and key (from the declaration by default)
    void SetTablaActualizacion(const QString& tabla);
    const QString& TablaActualizacion() const { return m_tabla; }
    void SetClave(const QStringList& campos);
    const QStringList& Clave() const { return m_clave; }
    bool SoloLectura() const { return m_soloLectura || m_tabla.isEmpty(); }
    void SetSoloLectura(bool v) { m_soloLectura = v; }
    // A new record's `campo` is numbered when it is saved: one past the highest stored, taken
    // inside the save's transaction, so two sessions that start a record at once never get one
    // number. What the field holds until then (empty, or a number to show) is replaced.
    void SetNumeracion(const QString& campo) { m_numeracion = campo; }
    const QString& Numeracion() const { return m_numeracion; }
    // Each save first makes other sessions' saves of the table wait for its end, so that a rule
    // OnGrabar checks against the table sees every row that is there.
    void SetBloqueoAlGrabar(bool v) { m_bloqueoAlGrabar = v; }

    // ---- persistent field definitions (kept across Close/Open)
    // The definition of a data field, created (pre-filled from the declared table)
    // when missing, to be adjusted: ds.DefinirCampo("Nombre").etiqueta = "Nombre".
    DefinicionCampo& DefinirCampo(const QString& nombre);
    DefinicionCampo& DefinirBusqueda(const QString& nombre, const QStringList& camposClave, DataSet* origen,
        const QStringList& clavesOrigen, const QString& campoResultado);
    DefinicionCampo& DefinirCalculado(const QString& nombre, Tipo tipo, FuncionCalculo calculo);

    // ---- open / close
    void Open();
    void Close();
    void Refresh(); // reopens, keeping the current record by key when possible
    // Reads the rows again for a window that opens on them, under the windows that show them:
    // opens a closed data set, refreshes an open one on its current key, and leaves one in edit
    // or insert alone (that edit is its window's).
    void Releer();
    bool Active() const { return m_estado != EstadoDataSet::Inactivo; }
    void SetActive(bool v) { v ? Open() : Close(); }
    EstadoDataSet State() const { return m_estado; }
    bool Editing() const { return m_estado == EstadoDataSet::Editando || m_estado == EstadoDataSet::Insertando; }
    bool Modified() const { return m_modificado; }

    // ---- fields (active data set)
    int FieldCount() const { return static_cast<int>(m_campos.size()); }
    const DefinicionCampo& Field(int i) const { return m_campos.at(static_cast<std::size_t>(i)); }
    int IndiceCampo(const QString& nombre) const; // case-insensitive; -1 when missing
    std::optional<Campo> FindField(const QString& nombre);
    Campo FieldByName(const QString& nombre); // unknown name: ErrorUsuario naming it
    Campo operator[](const QString& nombre) { return FieldByName(nombre); }
    QStringList NombresCampos() const;

    // ---- navigation
    int RecordCount() const { return static_cast<int>(m_filas.size()); }
    int RecNo() const { return m_actual; } // 0-based; -1 when empty
    void SetRecNo(int fila);
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int n); // rows actually moved
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return m_filas.empty(); }

    // ---- reading any row (the item model, calculated fields, look-ups)
    QVariant Valor(int fila, int campo) const;
    QVariant Valor(int fila, const QString& campo) const;
    // Value of a field of the current record (the edit buffer while editing).
    QVariant Valor(int campo) const;
    const Fila& FilaEn(int fila) const { return m_filas.at(static_cast<std::size_t>(fila)); }

    // ---- search
    bool Locate(const QStringList& campos, const QVariantList& valores, OpcionLocate op = OpcionLocate::Ninguna);
    bool Locate(const QString& campo, const QVariant& valor, OpcionLocate op = OpcionLocate::Ninguna)
    {
        return Locate(QStringList{campo}, QVariantList{valor}, op);
    }
    // Row that matches, without moving; -1 when none.
    int Buscar(const QStringList& campos, const QVariantList& valores, OpcionLocate op = OpcionLocate::Ninguna) const;
    // Value of `resultado` in the first row whose key fields equal the values; null when none.
    QVariant Lookup(const QStringList& campos, const QVariantList& valores, const QString& resultado) const;

    // ---- editing
    void Append(); // new record at the end
    void Insert(); // new record before the current one
    void Edit();
    void Post();
    void Cancel();
    // Deletes the current record. A row another session changed or deleted since it was read
    // is not deleted: the user is told, and the record shows what is stored.
    void Delete();
    void CheckBrowseMode(); // posts a pending edit
    void SetValor(int campo, const QVariant& v); // into the edit buffer

    // Stops the change signals during bulk work; the last EnableControls resets views.
    void DisableControls() { ++m_controlesApagados; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlesApagados > 0; }

    // ---- hooks. A Before* hook refuses by throwing ErrorUsuario.
    Evento BeforeOpen, AfterOpen, AfterClose;
    Evento BeforeInsert, OnNewRecord, BeforeEdit;
    Evento BeforePost;
    // Inside the post's transaction, after the row is written (its key read back):
    // dependent rows that must be written with it or not at all.
    Evento OnGrabar;
    Evento AfterPost, AfterCancel;
    Evento BeforeDelete;
    // Inside the delete's transaction, before the row itself is deleted: dependent rows.
    Evento OnBorrar;
    Evento AfterDelete, AfterScroll;
    // Called first by Post, before BeforePost: a control holding a value typed but not yet
    // handed over (a grid's open cell editor) writes it into the record. Several controls
    // may register, each under its owner (dropped with it; registering again replaces the
    // owner's earlier call); one that throws stops the post.
    void AntesDeGrabar(QObject* dueno, std::function<void()> escribirPendiente);
    // Runs those calls now, as a save would first: what controls hold reaches the record, and a
    // text a control refuses throws its reason (the edit stays open). Nothing is written.
    void EscribirPendientes();
    // An edit (not a new record) whose values are all still the ones read: nothing to save.
    bool SinCambios() const;

signals:
    void estadoCambiado(peln::EstadoDataSet estado);
    void registroCambiado(int fila); // current record moved
    void campoCambiado(int fila, int campo); // a value of the edit buffer changed
    void filaCambiada(int fila); // a posted or cancelled row
    void filaInsertada(int fila);
    void filaEliminada(int fila);
    void reiniciado(); // opened, closed, refreshed or bulk change: views reset
    // Emitted just before the rows change, for item models (begin* calls).
    void antesDeReiniciar();
    void antesDeInsertarFila(int fila);
    void antesDeEliminarFila(int fila);

private:
    friend class Campo;
    void definirCamposAlAbrir(const QSqlRecord& rec);
    void ponerEstado(EstadoDataSet e);
    void moverA(int fila);
    void exigirActivo() const;
    void exigirEdicion() const;
    void ponerTabla(const QString& tabla);
    void exigirEscribible() const;
    void nuevoRegistro(int pos);
    void validarRegistro() const;
    QString condicionClave(Consulta& q) const; // WHERE on the original key, values bound
    QString condicionClave(Consulta& q, const Fila& fila) const; // on the key values of `fila`
    void escribirInsercion();
    void numerar(); // the numbered field of a new record, inside the save's transaction
    // Refuses a save that leaves the written row's key on another row too: neither could be
    // reached again by its key.
    void exigirClaveUnica();
    bool cambiaLaClave() const; // a key field set since Edit
    // The stored row by the original key (other columns as read); none when it is gone.
    std::optional<Fila> leerGuardada();
    // Sets the stored row when another session changed a value this save writes.
    void escribirActualizacion(std::optional<Fila>& cambiadaPorOtro);
    // Ends the edit and shows the stored row.
    void mostrarGuardada(Fila fila);
    QVariant valorBusqueda(const DefinicionCampo& d, int fila) const;
    int buscarEn(const QList<int>& campos, const QVariantList& valores, OpcionLocate op) const;
    int buscarPorClave(const QList<int>& campos, const QVariantList& valores) const;
    void invalidarIndices() { ++m_generacion; }
    void emitir(const std::function<void()>& f); // unless controls are disabled
    void quitarFilaInsertada();

    Conexion& m_con;
    QString m_sql;
    QStringList m_nombresParam;
    QHash<QString, QVariant> m_params; // by lower-case name
    QString m_tabla;
    bool m_tablaExplicita = false; // named by the owner, not taken from the statement
    QStringList m_clave;
    bool m_claveExplicita = false;
    bool m_soloLectura = false;
    QString m_numeracion;
    bool m_bloqueoAlGrabar = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_antesDeGrabar;

    std::vector<DefinicionCampo> m_persistentes; // kept across opens
    QSet<QString> m_tipoDesdeRegistro; // persistent fields the table does not declare
    std::vector<DefinicionCampo> m_campos; // active field list: data fields first
    QHash<QString, int> m_indiceCampo; // lower-case name -> field
    int m_camposDatos = 0; // how many fields are stored in a row
    std::vector<bool> m_deTabla; // data field is a column of the update table
    std::vector<bool> m_cambiados; // data field set since Edit/Insert

    std::vector<Fila> m_filas;
    Fila m_buffer; // the record being edited or inserted
    int m_actual = -1;
    bool m_bof = true;
    bool m_eof = true;
    EstadoDataSet m_estado = EstadoDataSet::Inactivo;
    bool m_modificado = false;
    int m_controlesApagados = 0;
    int m_filaAnterior = -1; // current row before an Insert/Append

    // Look-up index cache: key text -> row, rebuilt when the rows change.
    quint64 m_generacion = 0;
    struct IndiceBusqueda {
        quint64 generacion = ~0ull;
        QList<int> campos;
        QHash<QString, int> filas;
    };
    mutable std::vector<IndiceBusqueda> m_indices;
};

} // namespace peln

Q_DECLARE_METATYPE(peln::EstadoDataSet)
