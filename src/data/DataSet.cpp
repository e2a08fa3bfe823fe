/*
 * Runs one SQL statement with named parameters and keeps all of its rows in memory as a navigable
 * record set. SetSQL records the parameter names and, unless a table was named, derives the
 * write-back table and key from a plain single-table SELECT. Open binds the parameters, reads
 * every row, and builds the field list from the record, the schema and the persistent definitions.
 * Look-up and calculated fields come after the stored columns and are computed on each read.
 * Searches either scan the rows or use cached indices per field list, rebuilt when the generation
 * changes. Signals are held back while controls are disabled.
 */
#include "DataSet.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Error.h"
#include "Transaccion.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace peln {

namespace {

QString clave(const QString& nombre)
{
    // Parameter and field maps are keyed by the lower-cased name, which makes their lookups
    // case-insensitive.
    return nombre.toLower();
}

// Named parameters of a statement, in order of first use; quoted text and "::" are skipped.
QStringList parametrosDe(const QString& sql)
{
    QStringList nombres;
    QChar comilla;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes, everything up to the matching quote is skipped, so ':x' in a literal is
        // not a parameter.
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            comilla = c;
            continue;
        }
        if (c != u':')
            continue;
        // A cast such as "c::int" is skipped as a whole.
        if (i + 1 < sql.size() && sql[i + 1] == u':') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
            ++j;
        // A name must not start with a digit, so ":1" is ignored. "a = :Id and b = :id" yields
        // ["Id"], keeping the first spelling.
        if (j > i + 1 && !sql[i + 1].isDigit()) {
            const QString n = sql.mid(i + 1, j - i - 1);
            if (!nombres.contains(n, Qt::CaseInsensitive))
                nombres << n;
        }
        // Resumes right after the name, because the loop adds one.
        i = j - 1;
    }
    return nombres;
}

// The table of a plain single-table SELECT (no join, grouping or expression in its
// column list): the update table when none is named, so a statement built at run
// time can still edit its rows.
QString tablaDeSql(const QString& sql)
{
    // "select * from versiones order by IdVersion" gives "versiones". "select count(*) from x"
    // fails on the parentheses and "from a, b" fails on the comma; both give an empty name.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+([^()]*?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*((where|order\\s+by)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression otras(
        QStringLiteral("\\b(join|group\\s+by|union|distinct|having)\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    // The second pattern also rejects join, group by, union, distinct and having anywhere in the
    // text, including inside a WHERE clause.
    if (!m.hasMatch() || sql.contains(otras))
        return {};
    return m.captured(2);
}

// A declared column as a field: required only when the table fills in no default.
DefinicionCampo definicionDe(const Columna& c)
{
    DefinicionCampo d;
    d.nombre = c.nombre;
    d.tipo = c.tipo;
    d.tam = c.tam;
    // A required column with a default value is not required here. An autonumber is never required
    // and never written back.
    d.requerido = c.requerido && c.porDefecto.isEmpty() && c.tipo != Tipo::Autonumerico;
    d.enActualizacion = c.tipo != Tipo::Autonumerico;
    return d;
}

bool esNumerico(Tipo t)
{
    return t == Tipo::Entero || t == Tipo::EnteroCorto || t == Tipo::Autonumerico || t == Tipo::Real
        || t == Tipo::Moneda;
}

// Text by which key values are compared: numbers by value, text without regard to case.
QString textoClave(const QVariant& v)
{
    // Null gets a control character of its own, so it differs from an empty text.
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Bool:
        // true gives "1", the same text as the number 1.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return valores::ComoFecha(v).toString(Qt::ISODate);
    // Text that parses as a number is compared by value, so "7.0" and 7 both give "7". Other text
    // is compared without regard to case.
    case QMetaType::QString: {
        bool ok = false;
        const double x = v.toString().toDouble(&ok);
        if (ok)
            return QString::number(x, 'g', 17);
        return v.toString().toLower();
    }
    default:
        return QString::number(v.toDouble(), 'g', 17);
    }
}

bool coincide(const QVariant& fila, const QVariant& buscado, Tipo t, OpcionLocate op)
{
    // Null matches only null.
    if (fila.isNull() || buscado.isNull())
        return fila.isNull() && buscado.isNull();
    if (t == Tipo::Texto || t == Tipo::Memo) {
        const auto cs = (op & OpcionLocate::SinMayusculas) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString a = fila.toString(), b = valores::ComoTexto(buscado);
        // With ClaveParcial, a prefix is enough: "ab" finds "abc".
        return (op & OpcionLocate::ClaveParcial) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    if (t == Tipo::Moneda)
        return Currency::FromVariant(fila) == Currency::FromVariant(buscado);
    if (esNumerico(t))
        return fila.toDouble() == buscado.toDouble();
    if (t == Tipo::Logico)
        return valores::ComoLogico(fila) == valores::ComoLogico(buscado);
    if (t == Tipo::Fecha)
        return valores::ComoFecha(fila) == valores::ComoFecha(buscado);
    if (t == Tipo::FechaHora)
        return valores::ComoFechaHora(fila) == valores::ComoFechaHora(buscado);
    return fila == buscado;
}

} // namespace

DataSet::DataSet(Conexion& con, const QString& tabla, QObject* parent)
    : QObject(parent)
    , m_con(con)
{
    // An empty name leaves the table to be derived from each statement.
    if (!tabla.isEmpty())
        SetTablaActualizacion(tabla);
}

DataSet::~DataSet() = default;

// ---- statement and parameters

void DataSet::SetSQL(const QString& sql)
{
    // Closes first, so rows read under the old text are dropped.
    Close();
    m_sql = sql;
    m_nombresParam = parametrosDe(sql);
    // Parameters declared before are replaced by those of the new text.
    for (auto it = m_params.begin(); it != m_params.end();)
        it = m_nombresParam.contains(it.key(), Qt::CaseInsensitive) ? std::next(it) : m_params.erase(it);
    if (!m_tablaExplicita) {
        const QString t = tablaDeSql(sql);
        // A derived name is kept only when the schema knows the table. Otherwise the target is
        // cleared, and so is the key unless SetClave fixed it.
        ponerTabla(Esquema::Buscar(t) ? t : QString());
    }
}

void DataSet::AddSQL(const QString& linea)
{
    // Keep the values already set for the parameters that the new text still names.
    const auto valores = m_params;
    // The new line is appended after a newline. Values set before for parameters that are still
    // named are then put back.
    SetSQL(m_sql.isEmpty() ? linea : m_sql + u'\n' + linea);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (m_nombresParam.contains(it.key(), Qt::CaseInsensitive))
            m_params.insert(it.key(), it.value());
}

int DataSet::ExecSQL()
{
    // Closes the data set, then binds every named parameter; a parameter never set is bound as a
    // null value.
    Close();
    Consulta q(m_con);
    q.Add(m_sql);
    for (const QString& n : m_nombresParam)
        q.Bind(n, m_params.value(clave(n)));
    return q.ExecSQL();
}

void DataSet::SetParam(const QString& nombre, const QVariant& valor)
{
    // Only names that appear in the current statement can be set; the value is stored under the
    // lower-cased name.
    if (!m_nombresParam.contains(nombre, Qt::CaseInsensitive))
        throw ErrorUsuario(QStringLiteral("El parámetro \"%1\" no existe en la consulta %2.").arg(nombre, Nombre()));
    m_params.insert(clave(nombre), valor);
}

QVariant DataSet::Param(const QString& nombre) const
{
    // Null for a parameter that was never set.
    return m_params.value(clave(nombre));
}

// ---- write-back target

void DataSet::SetTablaActualizacion(const QString& tabla)
{
    // An empty name clears the explicit flag, so the next SetSQL derives the table again.
    m_tablaExplicita = !tabla.isEmpty();
    ponerTabla(tabla);
}

void DataSet::ponerTabla(const QString& tabla)
{
    // When the schema knows the table, its spelling replaces the one given.
    m_tabla = tabla.isEmpty() ? QString() : Identificador(tabla);
    if (const Tabla* t = Esquema::Buscar(m_tabla)) {
        m_tabla = t->nombre;
        // The schema's key is taken unless SetClave fixed one; an unknown table clears any key
        // that was not fixed.
        if (!m_claveExplicita)
            m_clave = t->clave;
    } else if (!m_claveExplicita) {
        m_clave.clear();
    }
}

void DataSet::SetClave(const QStringList& campos)
{
    for (const QString& c : campos)
        Identificador(c);
    // From now on the key is fixed, and later table changes keep it.
    m_clave = campos;
    m_claveExplicita = true;
}

// ---- persistent field definitions

DefinicionCampo& DataSet::DefinirCampo(const QString& nombre)
{
    // Defining a name again returns the existing definition unchanged.
    for (auto& d : m_persistentes)
        if (d.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return d;
    DefinicionCampo d;
    d.nombre = nombre;
    const Tabla* t = Esquema::Buscar(m_tabla);
    // A schema column supplies the type, size and required flags. Any other name takes its type
    // from the record at each open.
    if (const Columna* c = t ? t->columna(nombre) : nullptr) {
        d = definicionDe(*c);
    } else {
        m_tipoDesdeRegistro.insert(clave(nombre));
    }
    m_persistentes.push_back(d);
    return m_persistentes.back();
}

DefinicionCampo& DataSet::DefinirBusqueda(const QString& nombre, const QStringList& camposClave, DataSet* origen,
    const QStringList& clavesOrigen, const QString& campoResultado)
{
    // Needs a source and one source key per key field; each call appends a new definition, even
    // for a name already defined.
    if (!origen || camposClave.isEmpty() || camposClave.size() != clavesOrigen.size())
        throw ErrorUsuario(QStringLiteral("El campo de búsqueda \"%1\" está mal definido.").arg(nombre));
    DefinicionCampo d;
    d.nombre = nombre;
    d.clase = ClaseCampo::Busqueda;
    d.soloLectura = true;
    d.camposClave = camposClave;
    d.origen = origen;
    d.clavesOrigen = clavesOrigen;
    d.campoResultado = campoResultado;
    m_persistentes.push_back(d);
    return m_persistentes.back();
}

DefinicionCampo& DataSet::DefinirCalculado(const QString& nombre, Tipo tipo, FuncionCalculo calculo)
{
    DefinicionCampo d;
    d.nombre = nombre;
    d.tipo = tipo;
    d.clase = ClaseCampo::Calculado;
    d.soloLectura = true;
    d.calculo = std::move(calculo);
    // Defined again (a window made anew over the same data set): the new definition replaces it.
    for (auto& p : m_persistentes)
        if (p.nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
            p = std::move(d);
            return p;
        }
    m_persistentes.push_back(d);
    return m_persistentes.back();
}

void DataSet::definirCamposAlAbrir(const QSqlRecord& rec)
{
    m_campos.clear();
    m_indiceCampo.clear();
    const Tabla* t = Esquema::Buscar(m_tabla);
    for (int i = 0; i < rec.count(); ++i) {
        const QString n = rec.fieldName(i);
        const DefinicionCampo* p = nullptr;
        // If several persistent data definitions match, the last one wins.
        for (const auto& d : m_persistentes)
            if (d.clase == ClaseCampo::Datos && d.nombre.compare(n, Qt::CaseInsensitive) == 0)
                p = &d;
        DefinicionCampo d;
        if (p) {
            d = *p;
            // For names not found in the schema, the record's type replaces the type of the
            // definition at every open.
            if (m_tipoDesdeRegistro.contains(clave(n)))
                d.tipo = valores::TipoDeMeta(rec.field(i).metaType());
        } else if (const Columna* c = t ? t->columna(n) : nullptr) {
            d = definicionDe(*c);
        } else {
            // A column of a join or an expression: shown, never written back.
            d.nombre = n;
            d.tipo = valores::TipoDeMeta(rec.field(i).metaType());
            // Marked read-only only when the data set has a schema table.
            d.soloLectura = t != nullptr;
        }
        m_campos.push_back(d);
    }
    // Stored columns come first, so positions below m_camposDatos address row values and positions
    // from it on are look-up or calculated fields.
    m_camposDatos = static_cast<int>(m_campos.size());
    for (const auto& d : m_persistentes)
        if (d.clase != ClaseCampo::Datos)
            m_campos.push_back(d);
    // A later field with the same lower-cased name replaces an earlier one in the index.
    for (int i = 0; i < FieldCount(); ++i)
        m_indiceCampo.insert(clave(m_campos[static_cast<std::size_t>(i)].nombre), i);
    // A column of the table that the statement renames is still a column of the table.
    m_deTabla.assign(static_cast<std::size_t>(m_camposDatos), false);
    for (int i = 0; i < m_camposDatos; ++i)
        m_deTabla[static_cast<std::size_t>(i)] = t && t->columna(m_campos[static_cast<std::size_t>(i)].nombre);
}

// ---- open / close

void DataSet::exigirActivo() const
{
    if (!Active())
        throw ErrorUsuario(QStringLiteral("La consulta %1 no está abierta.").arg(Nombre()));
}

void DataSet::exigirEdicion() const
{
    if (!Editing())
        throw ErrorUsuario(QStringLiteral("La consulta %1 no está en edición ni en inserción.").arg(Nombre()));
}

void DataSet::emitir(const std::function<void()>& f)
{
    // While controls are disabled, signals are dropped; EnableControls later replays them as one
    // full reset.
    if (m_controlesApagados == 0)
        f();
}

void DataSet::ponerEstado(EstadoDataSet e)
{
    // Only a real change of state is signalled.
    if (m_estado == e)
        return;
    m_estado = e;
    emitir([&] { emit estadoCambiado(e); });
}

void DataSet::Open()
{
    // Opening a data set that is already open does nothing; it is not read again.
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    Consulta q(m_con);
    q.Add(m_sql);
    for (const QString& n : m_nombresParam)
        q.Bind(n, m_params.value(clave(n)));
    q.Open();
    // Views are told to drop their rows before the field list changes.
    emitir([&] { emit antesDeReiniciar(); });
    definirCamposAlAbrir(q.Record());
    m_filas.clear();
    // Each row copies only the stored columns; look-up and calculated values are produced on read.
    const int n = m_camposDatos;
    while (q.Next()) {
        Fila f(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            f[static_cast<std::size_t>(i)] = q.Value(i);
        m_filas.push_back(std::move(f));
    }
    q.Close();
    invalidarIndices();
    // The first row becomes current, or -1 on an empty result, where BOF and EOF are both true.
    m_actual = m_filas.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_filas.empty();
    m_modificado = false;
    ponerEstado(EstadoDataSet::Navegando);
    emitir([&] {
        emit reiniciado();
        emit registroCambiado(m_actual);
    });
    // AfterOpen runs before AfterScroll.
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::Releer()
{
    // A closed data set is opened and a browsing one is re-read. While editing nothing happens, so
    // the edit buffer is kept.
    if (!Active())
        Open();
    else if (!Editing())
        Refresh();
}

void DataSet::Close()
{
    if (!Active())
        return;
    emitir([&] { emit antesDeReiniciar(); });
    m_filas.clear();
    // Any edit buffer is discarded along with the rows.
    m_buffer.clear();
    m_campos.clear();
    m_indiceCampo.clear();
    m_camposDatos = 0;
    m_actual = -1;
    m_bof = m_eof = true;
    m_modificado = false;
    invalidarIndices();
    ponerEstado(EstadoDataSet::Inactivo);
    emitir([&] { emit reiniciado(); });
    if (AfterClose)
        AfterClose(*this);
}

void DataSet::Refresh()
{
    exigirActivo();
    CheckBrowseMode();
    QList<int> campos;
    QVariantList valores;
    // Saves the current row's key values before the reopen. If any key field is missing, the
    // position is used instead.
    if (m_actual >= 0)
        for (const QString& c : m_clave) {
            const int i = IndiceCampo(c);
            if (i < 0) {
                campos.clear();
                break;
            }
            campos << i;
            valores << Valor(m_actual, i);
        }
    const int anterior = m_actual;
    DisableControls();
    // AfterScroll is held back during the reopen so that it runs once, on the restored row. It and
    // the controls are restored if the reopen throws.
    const auto afterScroll = std::move(AfterScroll);
    AfterScroll = nullptr;
    try {
        Close();
        Open();
    } catch (...) {
        AfterScroll = afterScroll;
        EnableControls();
        throw;
    }
    AfterScroll = afterScroll;
    // Example: row 5 is current with key 42. If the reopen puts key 42 at row 3, row 3 becomes
    // current; if no row has 42 and four rows remain, 5 is clamped to 3.
    int fila = campos.isEmpty() ? -1 : buscarPorClave(campos, valores);
    if (fila < 0 && !m_filas.empty())
        fila = std::clamp(anterior, 0, RecordCount() - 1);
    if (fila >= 0)
        m_actual = fila;
    // EOF is set only for an empty result.
    m_bof = m_actual <= 0;
    m_eof = m_filas.empty();
    EnableControls();
    emitir([&] { emit registroCambiado(m_actual); });
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::EnableControls()
{
    // Calls beyond those of DisableControls are ignored.
    if (m_controlesApagados == 0)
        return;
    // The disable count nests, and only the call that brings it to zero emits. It sends the full
    // set of signals directly, without going through emitir.
    if (--m_controlesApagados == 0) {
        emit antesDeReiniciar();
        emit reiniciado();
        emit estadoCambiado(m_estado);
        emit registroCambiado(m_actual);
    }
}

// ---- fields

int DataSet::IndiceCampo(const QString& nombre) const
{
    return m_indiceCampo.value(clave(nombre), -1);
}

std::optional<Campo> DataSet::FindField(const QString& nombre)
{
    const int i = IndiceCampo(nombre);
    // Unlike FieldByName, an unknown name gives an empty optional instead of throwing.
    if (i < 0)
        return std::nullopt;
    return Campo(this, i);
}

Campo DataSet::FieldByName(const QString& nombre)
{
    const int i = IndiceCampo(nombre);
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no existe en la consulta %2.").arg(nombre, Nombre()));
    return Campo(this, i);
}

QStringList DataSet::NombresCampos() const
{
    QStringList r;
    for (const auto& d : m_campos)
        r << d.nombre;
    return r;
}

// ---- reading

QVariant DataSet::valorBusqueda(const DefinicionCampo& d, int fila) const
{
    // Null when the source is closed, a key field is missing on either side, any key value is
    // null, or no source row matches.
    if (!d.origen || !d.origen->Active())
        return {};
    QList<int> camposOrigen;
    QVariantList valores;
    for (int k = 0; k < d.camposClave.size(); ++k) {
        const int aqui = IndiceCampo(d.camposClave[k]);
        const int alla = d.origen->IndiceCampo(d.clavesOrigen[k]);
        if (aqui < 0 || alla < 0)
            return {};
        const QVariant v = Valor(fila, aqui);
        if (v.isNull())
            return {};
        valores << v;
        camposOrigen << alla;
    }
    // Uses the source's key search, which is indexed when every key field is stored.
    const int encontrada = d.origen->buscarPorClave(camposOrigen, valores);
    if (encontrada < 0)
        return {};
    return d.origen->Valor(encontrada, d.campoResultado);
}

QVariant DataSet::Valor(int fila, int campo) const
{
    // A row or field out of range reads as null.
    if (fila < 0 || fila >= RecordCount() || campo < 0 || campo >= FieldCount())
        return {};
    if (campo < m_camposDatos) {
        // While the current row is being edited, its stored values come from the edit buffer.
        const Fila& f = (fila == m_actual && Editing()) ? m_buffer : m_filas[static_cast<std::size_t>(fila)];
        return f[static_cast<std::size_t>(campo)];
    }
    const DefinicionCampo& d = m_campos[static_cast<std::size_t>(campo)];
    // Look-up values are searched on every read and never stored.
    if (d.clase == ClaseCampo::Busqueda)
        return valorBusqueda(d, fila);
    // A calculated field without a function reads null.
    return d.calculo ? d.calculo(*this, fila) : QVariant();
}

QVariant DataSet::Valor(int fila, const QString& campo) const
{
    const int i = IndiceCampo(campo);
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no existe en la consulta %2.").arg(campo, Nombre()));
    return Valor(fila, i);
}

QVariant DataSet::Valor(int campo) const
{
    return Valor(m_actual, campo);
}

// ---- navigation

void DataSet::moverA(int fila)
{
    exigirActivo();
    CheckBrowseMode();
    if (m_filas.empty()) {
        m_actual = -1;
        m_bof = m_eof = true;
    } else {
        // The target is clamped, so asking for row 99 of 10 rows lands on row 9.
        m_actual = std::clamp(fila, 0, RecordCount() - 1);
    }
    // The signal and AfterScroll fire even when the row does not change.
    emitir([&] { emit registroCambiado(m_actual); });
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::SetRecNo(int fila)
{
    moverA(fila);
    // After a direct jump, neither BOF nor EOF holds unless there are no rows.
    m_bof = m_filas.empty();
    m_eof = m_filas.empty();
}

void DataSet::First()
{
    moverA(0);
    // BOF always holds after First; EOF holds only when there are no rows.
    m_bof = true;
    m_eof = m_filas.empty();
}

void DataSet::Last()
{
    moverA(RecordCount() - 1);
    m_eof = true;
    m_bof = m_filas.empty();
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int n)
{
    exigirActivo();
    CheckBrowseMode();
    if (m_filas.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // Example: three rows, current row 1, MoveBy(5). The destination is 2, so one row is moved,
    // fewer than asked, and EOF is set. MoveBy(0) clears both flags.
    const int destino = std::clamp(m_actual + n, 0, RecordCount() - 1);
    const int movidas = destino - m_actual;
    m_eof = n > 0 && movidas < n;
    m_bof = n < 0 && movidas > n;
    // No signal and no AfterScroll when the row stays the same.
    if (movidas != 0) {
        m_actual = destino;
        emitir([&] { emit registroCambiado(m_actual); });
        if (AfterScroll)
            AfterScroll(*this);
    }
    return movidas;
}

// ---- search

int DataSet::buscarEn(const QList<int>& campos, const QVariantList& valores, OpcionLocate op) const
{
    // Linear scan in which the first matching row wins; each comparison follows the field's type.
    for (int f = 0; f < RecordCount(); ++f) {
        bool ok = true;
        for (int k = 0; k < campos.size() && ok; ++k)
            ok = coincide(Valor(f, campos[k]), valores[k], m_campos[static_cast<std::size_t>(campos[k])].tipo, op);
        if (ok)
            return f;
    }
    return -1;
}

int DataSet::buscarPorClave(const QList<int>& campos, const QVariantList& valores) const
{
    for (int c : campos)
        if (c >= m_camposDatos) { // look-up or calculated key: nothing stored to index
            // Compares key texts by the same rules the index uses.
            for (int f = 0; f < RecordCount(); ++f) {
                bool ok = true;
                for (int k = 0; k < campos.size() && ok; ++k)
                    ok = textoClave(Valor(f, campos[k])) == textoClave(valores[k]);
                if (ok)
                    return f;
            }
            return -1;
        }
    // Keeps one cached index per exact list of field positions, retained across calls of this
    // const method.
    auto it
        = std::find_if(m_indices.begin(), m_indices.end(), [&](const IndiceBusqueda& i) { return i.campos == campos; });
    if (it == m_indices.end()) {
        m_indices.push_back({});
        it = std::prev(m_indices.end());
        it->campos = campos;
    }
    // Values are joined with the unit separator 0x1f, so ("ab", "c") and ("a", "bc") give
    // different keys.
    auto textoDe = [](const QVariantList& vs) {
        QString t;
        for (const QVariant& v : vs) {
            t += textoClave(v);
            t += QChar(0x1f);
        }
        return t;
    };
    // Rebuilt only when the data set's generation differs from the one the index was built at. It
    // reads stored rows, not the edit buffer.
    if (it->generacion != m_generacion) {
        it->filas.clear();
        it->filas.reserve(RecordCount());
        for (int f = 0; f < RecordCount(); ++f) {
            QVariantList vs;
            for (int c : campos)
                vs << m_filas[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)];
            const QString t = textoDe(vs);
            if (!it->filas.contains(t)) // the first row wins, as in a scan
                it->filas.insert(t, f);
        }
        it->generacion = m_generacion;
    }
    // -1 when no row has the key.
    return it->filas.value(textoDe(valores), -1);
}

int DataSet::Buscar(const QStringList& campos, const QVariantList& valores, OpcionLocate op) const
{
    exigirActivo();
    // Checks the counts and the field names before any scan; each mismatch throws.
    if (campos.size() != valores.size())
        throw ErrorUsuario(QStringLiteral("La búsqueda en %1 tiene %2 campos y %3 valores.")
                               .arg(Nombre())
                               .arg(campos.size())
                               .arg(valores.size()));
    QList<int> indices;
    for (const QString& c : campos) {
        const int i = IndiceCampo(c);
        if (i < 0)
            throw ErrorUsuario(QStringLiteral("El campo \"%1\" no existe en la consulta %2.").arg(c, Nombre()));
        indices << i;
    }
    return buscarEn(indices, valores, op);
}

bool DataSet::Locate(const QStringList& campos, const QVariantList& valores, OpcionLocate op)
{
    CheckBrowseMode();
    const int f = Buscar(campos, valores, op);
    if (f < 0)
        return false;
    // When a row is found it becomes current through SetRecNo; otherwise the current row stays.
    SetRecNo(f);
    return true;
}

QVariant DataSet::Lookup(const QStringList& campos, const QVariantList& valores, const QString& resultado) const
{
    // An exact, case-sensitive match; null when no row matches.
    const int f = Buscar(campos, valores, OpcionLocate::Ninguna);
    return f < 0 ? QVariant() : Valor(f, resultado);
}

} // namespace peln
