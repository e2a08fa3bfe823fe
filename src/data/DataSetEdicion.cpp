// Editing a data set and writing the record back to its table.

#include "Conexion.h"
#include "Consulta.h"
#include "DataSet.h"
#include "Error.h"
#include "Transaccion.h"
#include "schema/Esquema.h"

#include <algorithm>
#include <cmath>

namespace peln {

namespace {

bool vacio(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Whether a stored value is still the one read: text exactly, numbers by value (reals
// within their last digits), money to the ten-thousandth, dates and flags by meaning.
bool mismoValor(const QVariant& leido, const QVariant& guardado, Tipo t)
{
    if (leido.isNull() || guardado.isNull())
        return leido.isNull() && guardado.isNull();
    switch (t) {
    case Tipo::Texto:
    case Tipo::Memo:
        return valores::ComoTexto(leido) == valores::ComoTexto(guardado);
    case Tipo::Entero:
    case Tipo::EnteroCorto:
    case Tipo::Autonumerico:
        return leido.toLongLong() == guardado.toLongLong();
    case Tipo::Real: {
        const double a = leido.toDouble(), b = guardado.toDouble();
        return std::abs(a - b) <= 1e-12 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    case Tipo::Moneda:
        return Currency::FromVariant(leido) == Currency::FromVariant(guardado);
    case Tipo::Logico:
        return valores::ComoLogico(leido) == valores::ComoLogico(guardado);
    case Tipo::Fecha:
        return valores::ComoFecha(leido) == valores::ComoFecha(guardado);
    case Tipo::FechaHora:
        return valores::ComoFechaHora(leido) == valores::ComoFechaHora(guardado);
    case Tipo::Blob:
        return leido.toByteArray() == guardado.toByteArray();
    }
    return leido == guardado;
}

// A write by the key condition touched `filas` rows: anything but one is refused (the
// statement runs inside the caller's transaction, which is then not committed).
void exigirUnaFila(int filas, const DataSet& ds, const QString& hecho)
{
    if (filas == 1)
        return;
    if (filas > 1) {
        QStringList campos;
        for (const QString& c : ds.Clave())
            campos << ds.Field(ds.IndiceCampo(c)).Etiqueta();
        throw ErrorUsuario(QStringLiteral("El registro no se distingue de otro igual de la tabla %1 (tienen los "
                                          "mismos valores en %2). No se %3.")
                               .arg(ds.TablaActualizacion(), campos.join(QStringLiteral(", ")), hecho));
    }
    throw ErrorUsuario(QStringLiteral("El registro ya no existe en la tabla %1: otro usuario pudo haberlo borrado.")
                           .arg(ds.TablaActualizacion()));
}

// A save or a delete of a row that another session changed since it was read.
ErrorUsuario errorCambiadaPorOtro(const QString& tabla, const QString& hecho)
{
    return ErrorUsuario(QStringLiteral("Otro usuario modificó este registro de la tabla %1 después de que usted lo "
                                       "leyó. No se %2; se muestran los valores guardados.")
                            .arg(tabla, hecho));
}

// Whether the database itself does not keep the key unique: the declared table has another
// primary key, or none (the key is then the data set's own).
bool claveSinRestriccion(const QString& tabla, const QStringList& clave)
{
    if (clave.isEmpty())
        return false;
    const Tabla* t = Esquema::Buscar(tabla);
    if (!t || t->clave.size() != clave.size())
        return true;
    for (int k = 0; k < clave.size(); ++k)
        if (t->clave[k].compare(clave[k], Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

} // namespace

bool DataSet::cambiaLaClave() const
{
    for (const QString& c : m_clave) {
        const int i = IndiceCampo(c);
        if (i >= 0 && i < m_camposDatos && m_cambiados[static_cast<std::size_t>(i)])
            return true;
    }
    return false;
}

void DataSet::numerar()
{
    const int i = IndiceCampo(m_numeracion);
    if (i < 0 || i >= m_camposDatos)
        throw ErrorUsuario(
            QStringLiteral("La consulta %1 no trae el campo numerado \"%2\".").arg(Nombre(), m_numeracion));
    const QVariant maximo = Consulta::Valor(
        m_con, QStringLiteral("SELECT MAX(%1) FROM %2").arg(Identificador(m_numeracion), Identificador(m_tabla)));
    m_buffer[static_cast<std::size_t>(i)] = maximo.isNull() ? 1 : maximo.toLongLong() + 1;
}

void DataSet::exigirClaveUnica()
{
    QStringList mostrados;
    for (const QString& c : m_clave) {
        const int i = IndiceCampo(c);
        if (i < 0 || i >= m_camposDatos)
            return; // a data set without its key fields writes no key to repeat
        mostrados << valores::ComoTexto(m_buffer[static_cast<std::size_t>(i)]);
    }
    // Checked before the write, which a unique index of the table would refuse with the engine's
    // error. A changed row must be the only one of its stored key, or the write would reach others.
    const bool cambiada = m_estado != EstadoDataSet::Insertando;
    bool propia = false; // the changed row keeps its key, up to case: it is among the rows counted
    if (cambiada) {
        Consulta o(m_con);
        const QString original = condicionClave(o);
        o.Add(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Identificador(m_tabla), original));
        exigirUnaFila(o.Escalar().toInt(), *this, QStringLiteral("grabó"));
        propia = true;
        const Fila& antes = m_filas[static_cast<std::size_t>(m_actual)];
        for (const QString& c : m_clave) {
            const auto i = static_cast<std::size_t>(IndiceCampo(c));
            if (antes[i].isNull() != m_buffer[i].isNull()
                || antes[i].toString().compare(m_buffer[i].toString(), Qt::CaseInsensitive) != 0)
                propia = false;
        }
    }
    Consulta q(m_con);
    const QString donde = condicionClave(q, m_buffer);
    q.Add(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Identificador(m_tabla), donde));
    const int filas = q.Escalar().toInt();
    if (filas > (propia ? 1 : 0))
        throw ErrorUsuario(QStringLiteral("Ya existe un registro con la clave %1 en la tabla %2. No se grabó.")
                               .arg(mostrados.join(QStringLiteral(" - ")), m_tabla));
}

void DataSet::exigirEscribible() const
{
    exigirActivo();
    if (SoloLectura())
        throw ErrorUsuario(QStringLiteral("La consulta %1 es de solo lectura.").arg(Nombre()));
}

void DataSet::Append()
{
    exigirEscribible();
    CheckBrowseMode();
    nuevoRegistro(RecordCount());
}

void DataSet::Insert()
{
    exigirEscribible();
    CheckBrowseMode();
    nuevoRegistro(m_actual < 0 ? 0 : m_actual);
}

void DataSet::nuevoRegistro(int pos)
{
    if (BeforeInsert)
        BeforeInsert(*this);
    m_filaAnterior = m_actual;
    emitir([&] { emit antesDeInsertarFila(pos); });
    m_filas.insert(m_filas.begin() + pos, Fila(static_cast<std::size_t>(m_camposDatos)));
    invalidarIndices();
    m_buffer.assign(static_cast<std::size_t>(m_camposDatos), QVariant());
    m_cambiados.assign(static_cast<std::size_t>(m_camposDatos), false);
    m_actual = pos;
    m_bof = m_eof = false;
    // The state changes with the row, so a view never sees one without the other.
    m_estado = EstadoDataSet::Insertando;
    emitir([&] {
        emit filaInsertada(pos);
        emit estadoCambiado(m_estado);
        emit registroCambiado(pos);
    });
    if (OnNewRecord) {
        try {
            OnNewRecord(*this);
        } catch (...) {
            quitarFilaInsertada();
            throw;
        }
    }
    // The defaults of a new record are not the user's changes.
    m_modificado = false;
}

void DataSet::Edit()
{
    exigirEscribible();
    if (Editing())
        return;
    if (m_filas.empty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    m_buffer = m_filas[static_cast<std::size_t>(m_actual)];
    m_cambiados.assign(static_cast<std::size_t>(m_camposDatos), false);
    m_modificado = false;
    ponerEstado(EstadoDataSet::Editando);
}

void DataSet::SetValor(int campo, const QVariant& v)
{
    exigirEdicion();
    if (campo < 0 || campo >= FieldCount())
        throw ErrorUsuario(QStringLiteral("El campo %1 no existe en la consulta %2.").arg(campo).arg(Nombre()));
    const DefinicionCampo& d = m_campos[static_cast<std::size_t>(campo)];
    if (campo >= m_camposDatos)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" no se puede modificar.").arg(d.Etiqueta()));
    if (d.soloLectura)
        throw ErrorUsuario(QStringLiteral("El campo \"%1\" es de solo lectura.").arg(d.Etiqueta()));
    m_buffer[static_cast<std::size_t>(campo)] = valores::ParaCampo(d, v);
    m_cambiados[static_cast<std::size_t>(campo)] = true;
    m_modificado = true;
    emitir([&] { emit campoCambiado(m_actual, campo); });
}

void DataSet::validarRegistro() const
{
    const bool numerado = m_estado == EstadoDataSet::Insertando && !m_numeracion.isEmpty();
    for (int i = 0; i < m_camposDatos; ++i) {
        const DefinicionCampo& d = m_campos[static_cast<std::size_t>(i)];
        const QVariant& v = m_buffer[static_cast<std::size_t>(i)];
        if (numerado && d.nombre.compare(m_numeracion, Qt::CaseInsensitive) == 0)
            continue; // numbered by the save
        if (d.requerido && !d.soloLectura && vacio(v))
            throw ErrorUsuario(QStringLiteral("El campo \"%1\" debe tener un valor.").arg(d.Etiqueta()));
        if (d.tipo == Tipo::Texto && d.tam > 0 && !v.isNull() && v.toString().size() > d.tam)
            throw ErrorUsuario(QStringLiteral("El campo \"%1\" admite como máximo %2 caracteres; el valor tiene %3.")
                                   .arg(d.Etiqueta())
                                   .arg(d.tam)
                                   .arg(v.toString().size()));
    }
}

QString DataSet::condicionClave(Consulta& q) const
{
    return condicionClave(q, m_filas[static_cast<std::size_t>(m_actual)]);
}

QString DataSet::condicionClave(Consulta& q, const Fila& original) const
{
    if (m_clave.isEmpty())
        throw ErrorUsuario(QStringLiteral("La tabla %1 no tiene clave: no se puede guardar el registro.").arg(m_tabla));
    QStringList partes;
    for (int k = 0; k < m_clave.size(); ++k) {
        const int i = IndiceCampo(m_clave[k]);
        if (i < 0 || i >= m_camposDatos)
            throw ErrorUsuario(
                QStringLiteral("La consulta %1 no trae el campo clave \"%2\".").arg(Nombre(), m_clave[k]));
        const QVariant v = original[static_cast<std::size_t>(i)];
        // A stored row whose key column is empty is still reached (to complete or delete it); the
        // writes that use this condition touch exactly one row or none.
        if (v.isNull()) {
            partes << QStringLiteral("%1 IS NULL").arg(Identificador(m_clave[k]));
            continue;
        }
        const QString p = QStringLiteral("k%1").arg(k);
        partes << QStringLiteral("%1 = :%2").arg(Identificador(m_clave[k]), p);
        q.Bind(p, valores::ParaColumna(v, m_campos[static_cast<std::size_t>(i)].tipo));
    }
    return partes.join(QStringLiteral(" AND "));
}

void DataSet::escribirInsercion()
{
    QStringList columnas, marcas, devueltas;
    Consulta q(m_con);
    for (int i = 0; i < m_camposDatos; ++i) {
        const DefinicionCampo& d = m_campos[static_cast<std::size_t>(i)];
        if (!m_deTabla[static_cast<std::size_t>(i)])
            continue;
        devueltas << Identificador(d.nombre);
        const QVariant& v = m_buffer[static_cast<std::size_t>(i)];
        // Null columns are left out so the table's defaults apply.
        if (!d.enActualizacion || d.soloLectura || v.isNull())
            continue;
        const QString p = QStringLiteral("v%1").arg(i);
        columnas << Identificador(d.nombre);
        marcas << QStringLiteral(":") + p;
        q.Bind(p, valores::ParaColumna(v, d.tipo));
    }
    QString sql = QStringLiteral("INSERT INTO %1").arg(Identificador(m_tabla));
    sql += columnas.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                              : QStringLiteral(" (%1) VALUES (%2)").arg(columnas.join(u", "), marcas.join(u", "));
    if (devueltas.isEmpty()) {
        q.Add(sql);
        q.ExecSQL();
        return;
    }
    // RETURNING reads back the numbered key and the defaults the table filled in.
    q.Add(sql + QStringLiteral(" RETURNING ") + devueltas.join(u", "));
    q.Open();
    if (!q.Next())
        throw ErrorUsuario(QStringLiteral("No se pudo insertar el registro en %1.").arg(m_tabla));
    int k = 0;
    for (int i = 0; i < m_camposDatos; ++i)
        if (m_deTabla[static_cast<std::size_t>(i)])
            m_buffer[static_cast<std::size_t>(i)] = q.Value(k++);
    q.Close();
}

std::optional<DataSet::Fila> DataSet::leerGuardada()
{
    QStringList columnas;
    QList<int> campos;
    for (int i = 0; i < m_camposDatos; ++i)
        if (m_deTabla[static_cast<std::size_t>(i)]) {
            columnas << Identificador(m_campos[static_cast<std::size_t>(i)].nombre);
            campos << i;
        }
    Consulta q(m_con);
    const QString donde = condicionClave(q);
    // On PostgreSQL the row stays locked until the save ends, so no other session writes it
    // between this reading and the update; SQLite lets one session write at a time.
    q.Add(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
              .arg(columnas.join(u", "), Identificador(m_tabla), donde,
                  m_con.dialecto().esPostgres() ? QStringLiteral(" FOR UPDATE") : QString()));
    q.Open();
    if (!q.Next())
        return std::nullopt;
    Fila fila = m_filas[static_cast<std::size_t>(m_actual)];
    for (int k = 0; k < campos.size(); ++k)
        fila[static_cast<std::size_t>(campos[k])] = q.Value(k);
    q.Close();
    return fila;
}

void DataSet::escribirActualizacion(std::optional<Fila>& cambiadaPorOtro)
{
    Consulta q(m_con);
    QStringList asignaciones;
    for (int i = 0; i < m_camposDatos; ++i) {
        const DefinicionCampo& d = m_campos[static_cast<std::size_t>(i)];
        if (!m_cambiados[static_cast<std::size_t>(i)] || !m_deTabla[static_cast<std::size_t>(i)] || !d.enActualizacion
            || d.soloLectura)
            continue;
        const QString p = QStringLiteral("v%1").arg(i);
        asignaciones << QStringLiteral("%1 = :%2").arg(Identificador(d.nombre), p);
        q.Bind(p, valores::ParaColumna(m_buffer[static_cast<std::size_t>(i)], d.tipo));
    }
    if (asignaciones.isEmpty())
        return;
    // A value this save writes that another session changed since the row was read is not
    // overwritten: the save is refused and the row shows what is stored.
    const std::optional<Fila> guardada = leerGuardada();
    if (!guardada)
        throw ErrorUsuario(
            QStringLiteral("El registro ya no existe en la tabla %1: otro usuario pudo haberlo borrado.").arg(m_tabla));
    const Fila& leida = m_filas[static_cast<std::size_t>(m_actual)];
    for (int i = 0; i < m_camposDatos; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_cambiados[k] && m_deTabla[k] && !mismoValor(leida[k], (*guardada)[k], m_campos[k].tipo)) {
            cambiadaPorOtro = guardada;
            throw errorCambiadaPorOtro(m_tabla, QStringLiteral("grabó"));
        }
    }
    const QString donde = condicionClave(q);
    q.Add(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(Identificador(m_tabla), asignaciones.join(u", "), donde));
    exigirUnaFila(q.ExecSQL(), *this, QStringLiteral("grabó"));
    // The columns this save leaves alone show what is stored, changes of others included.
    for (int i = 0; i < m_camposDatos; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_deTabla[k] && !m_cambiados[k])
            m_buffer[k] = (*guardada)[k];
    }
}

void DataSet::AntesDeGrabar(QObject* dueno, std::function<void()> escribirPendiente)
{
    for (auto& [d, f] : m_antesDeGrabar)
        if (d == dueno) {
            f = std::move(escribirPendiente);
            return;
        }
    m_antesDeGrabar.emplace_back(dueno, std::move(escribirPendiente));
}

void DataSet::EscribirPendientes()
{
    std::erase_if(m_antesDeGrabar, [](const auto& p) { return p.first.isNull(); });
    for (const auto copia = m_antesDeGrabar; const auto& [dueno, escribir] : copia)
        if (dueno && Editing())
            escribir();
}

bool DataSet::SinCambios() const
{
    if (m_estado != EstadoDataSet::Editando || m_actual < 0)
        return false;
    const Fila& leida = m_filas[static_cast<std::size_t>(m_actual)];
    for (int i = 0; i < m_camposDatos; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_cambiados[k] && !mismoValor(leida[k], m_buffer[k], m_campos[k].tipo))
            return false;
    }
    return true;
}

void DataSet::Post()
{
    exigirEdicion();
    // Values still held by controls reach the record first (no transaction is open yet).
    EscribirPendientes();
    exigirEdicion();
    if (BeforePost)
        BeforePost(*this);
    validarRegistro();
    const Fila copia = m_buffer;
    const bool insertando = m_estado == EstadoDataSet::Insertando;
    std::optional<Fila> cambiadaPorOtro;
    const bool numerar = insertando && !m_numeracion.isEmpty();
    const bool vigilarClave = claveSinRestriccion(m_tabla, m_clave) && (insertando || cambiaLaClave());
    try {
        Transaccion t(m_con);
        // The number and the key check see every other session's rows, and none is added meanwhile.
        if (numerar || vigilarClave || m_bloqueoAlGrabar)
            if (const QString b = m_con.dialecto().BloqueoEscrituras(m_tabla); !b.isEmpty())
                Consulta::Ejecutar(m_con, b);
        if (numerar)
            this->numerar();
        if (vigilarClave)
            exigirClaveUnica();
        if (insertando)
            escribirInsercion();
        else
            escribirActualizacion(cambiadaPorOtro);
        if (OnGrabar)
            OnGrabar(*this);
        t.Commit();
    } catch (...) {
        // Nothing was written: the record stays in edit with the user's values, unless
        // another session changed it; then the edit ends and the stored values show.
        m_buffer = copia;
        if (cambiadaPorOtro)
            mostrarGuardada(std::move(*cambiadaPorOtro));
        throw;
    }
    mostrarGuardada(std::move(m_buffer));
    if (AfterPost)
        AfterPost(*this);
}

void DataSet::mostrarGuardada(Fila fila)
{
    m_filas[static_cast<std::size_t>(m_actual)] = std::move(fila);
    m_buffer.clear();
    invalidarIndices();
    m_modificado = false;
    ponerEstado(EstadoDataSet::Navegando);
    emitir([&] { emit filaCambiada(m_actual); });
}

void DataSet::quitarFilaInsertada()
{
    const int fila = m_actual;
    emitir([&] { emit antesDeEliminarFila(fila); });
    m_filas.erase(m_filas.begin() + fila);
    invalidarIndices();
    m_buffer.clear();
    m_estado = EstadoDataSet::Navegando;
    m_actual = m_filas.empty() ? -1 : std::clamp(m_filaAnterior, 0, RecordCount() - 1);
    m_bof = m_eof = m_filas.empty();
    emitir([&] {
        emit filaEliminada(fila);
        emit estadoCambiado(m_estado);
        emit registroCambiado(m_actual);
    });
}

void DataSet::Cancel()
{
    if (!Editing())
        return;
    m_modificado = false;
    if (m_estado == EstadoDataSet::Insertando) {
        quitarFilaInsertada();
    } else {
        m_buffer.clear();
        ponerEstado(EstadoDataSet::Navegando);
        emitir([&] { emit filaCambiada(m_actual); });
    }
    if (AfterCancel)
        AfterCancel(*this);
}

void DataSet::CheckBrowseMode()
{
    if (Editing())
        Post();
}

void DataSet::Delete()
{
    exigirEscribible();
    if (m_estado == EstadoDataSet::Insertando) {
        Cancel();
        return;
    }
    Cancel();
    if (m_filas.empty())
        throw ErrorUsuario(QStringLiteral("No hay ningún registro que borrar en %1.").arg(Nombre()));
    if (BeforeDelete)
        BeforeDelete(*this);
    std::optional<Fila> otra;
    try {
        Transaccion t(m_con);
        // The row deleted is the one read: a row another session changed since is not deleted
        // unseen; the user is shown what is stored and decides again.
        otra = leerGuardada();
        if (!otra)
            exigirUnaFila(0, *this, QStringLiteral("borró"));
        const Fila& leida = m_filas[static_cast<std::size_t>(m_actual)];
        bool igual = true;
        for (std::size_t k = 0; k < static_cast<std::size_t>(m_camposDatos) && igual; ++k)
            igual = !m_deTabla[k] || mismoValor(leida[k], (*otra)[k], m_campos[k].tipo);
        if (!igual)
            throw errorCambiadaPorOtro(m_tabla, QStringLiteral("borró"));
        otra.reset();
        if (OnBorrar)
            OnBorrar(*this);
        Consulta q(m_con);
        const QString donde = condicionClave(q);
        q.Add(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Identificador(m_tabla), donde));
        exigirUnaFila(q.ExecSQL(), *this, QStringLiteral("borró"));
        t.Commit();
    } catch (...) {
        if (otra) {
            m_filas[static_cast<std::size_t>(m_actual)] = std::move(*otra);
            invalidarIndices();
            emitir([&] { emit filaCambiada(m_actual); });
        }
        throw;
    }
    const int fila = m_actual;
    emitir([&] { emit antesDeEliminarFila(fila); });
    m_filas.erase(m_filas.begin() + fila);
    invalidarIndices();
    m_actual = m_filas.empty() ? -1 : std::min(fila, RecordCount() - 1);
    m_bof = m_filas.empty();
    m_eof = m_filas.empty();
    emitir([&] {
        emit filaEliminada(fila);
        emit registroCambiado(m_actual);
    });
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

} // namespace peln
