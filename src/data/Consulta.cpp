#include "Consulta.h"

#include "Conexion.h"
#include "Error.h"
#include "EscrituraMasiva.h"
#include "FalloMotor.h"
#include "MotorDirecto.h"

#include <QSqlError>
#include <optional>

namespace peln {

Consulta::Consulta(Conexion& con)
    : m_con(con)
    , m_q(con.db())
{
    m_q.setForwardOnly(true);
}

Consulta::~Consulta()
{
    cerrarLectura();
    devolver(false);
}

// The prepared statement goes back to the connection for the next query of the same text.
void Consulta::devolver(bool reponer)
{
    if (m_textoPreparado.isEmpty())
        return;
    bool guardar = !m_posicional;
    // A statement whose own results still keep the session busy is dropped, its end freeing the session.
    if (guardar)
        guardar = liberarSesionPg();
    m_q.finish();
    if (guardar) {
        m_con.DevolverPreparada(
            m_textoPreparado, m_generacion, SentenciaPreparada{std::move(m_q), std::move(m_nombresPrevios)});
    }
    m_textoPreparado.clear();
    m_nombresPrevios.clear();
    m_nombresVistos = false;
    m_posicional = false;
    m_preparada = false;
    if (reponer) {
        m_q = QSqlQuery(m_con.db());
        m_q.setForwardOnly(true);
    }
}

// PostgreSQL sends the rows one by one, and Qt leaves the session busy until the end of the
// results is asked for, even once the last row is read: the few rows left of a look-up are read
// and its end taken, so the session is free for the bulk writers and the statement can be kept.
// Only a statement that was the last one sent is ended here: what the session holds after a later
// one is that one's, which may still be being read (and this one has nothing left there).
// False when this statement's own results keep the session busy (never on SQLite).
bool Consulta::liberarSesionPg()
{
    if (!directo::PostgresOcupada(m_con) || m_sentencia != m_con.UltimaSentencia())
        return true;
    if (m_q.isActive() && m_q.isSelect()) {
        for (int quedan = 64; m_q.next();)
            if (--quedan <= 0)
                return false;
        if (m_q.lastError().isValid())
            return false;
    }
    directo::TerminarPostgres(m_con);
    return true;
}

Consulta& Consulta::Clear()
{
    cerrarLectura();
    devolver();
    m_q.finish();
    m_lineas.clear();
    m_params.clear();
    m_preparada = false;
    return *this;
}

Consulta& Consulta::Add(const QString& linea)
{
    m_lineas << linea;
    m_preparada = false;
    return *this;
}

Consulta& Consulta::Bind(const std::vector<std::pair<QString, QVariant>>& valores)
{
    for (const auto& [nombre, valor] : valores)
        Bind(nombre, valor);
    return *this;
}

Consulta& Consulta::Bind(const QString& nombre, const QVariant& valor)
{
    const QString n = nombre.startsWith(u':') ? nombre : QStringLiteral(":") + nombre;
    for (auto& p : m_params)
        if (p.first == n) {
            p.second = valor;
            return *this;
        }
    m_params.emplace_back(n, valor);
    return *this;
}

Consulta& Consulta::BindPos(int posicion, const QVariant& valor)
{
    preparar();
    m_posicional = true;
    m_q.bindValue(posicion, valor);
    return *this;
}

void Consulta::preparar()
{
    if (m_preparada)
        return;
    devolver();
    const QString texto = Texto();
    if (std::optional<SentenciaPreparada> guardada = m_con.TomarPreparada(texto)) {
        m_q = std::move(guardada->q);
        m_nombresPrevios = std::move(guardada->nombres);
        m_nombresVistos = false;
    } else {
        m_q = QSqlQuery(m_con.db());
        m_q.setForwardOnly(true);
        if (!m_q.prepare(texto))
            fallar();
    }
    m_textoPreparado = texto;
    m_generacion = m_con.generacion();
    m_preparada = true;
}

void Consulta::vincular()
{
    if (!m_nombresVistos) {
        // A value left by the statement's earlier user would stand for a name this one leaves
        // unbound; the names bound go with the statement when it is given back.
        QSet<QString> propios;
        for (const auto& p : m_params)
            propios.insert(p.first);
        for (const QString& n : std::as_const(m_nombresPrevios))
            if (!propios.contains(n))
                m_q.bindValue(n, QVariant());
        m_nombresPrevios.unite(propios);
        m_nombresVistos = true;
    }
    for (const auto& p : m_params)
        m_q.bindValue(p.first, p.second);
}

void Consulta::fallar() const
{
    // SQLite waits 5 s for another session's write, then gives up: nothing of this work stays.
    LanzarFallo(FalloQt(m_con, m_q.lastError()));
}

int Consulta::ExecSQL()
{
    cerrarLectura();
    if (m_params.empty()) {
        // Without values there is nothing to bind; PostgreSQL cannot prepare DDL anyway.
        devolver();
        m_q = QSqlQuery(m_con.db());
        m_q.setForwardOnly(true);
        m_preparada = false;
        m_sentencia = m_con.NuevaSentencia();
        if (!m_q.exec(Texto()))
            fallar();
        return m_q.numRowsAffected();
    }
    preparar();
    return Exec();
}

void Consulta::Prepare()
{
    preparar();
}

int Consulta::Exec()
{
    if (!m_preparada)
        preparar();
    vincular();
    m_sentencia = m_con.NuevaSentencia();
    if (!m_q.exec())
        fallar();
    const int n = m_q.numRowsAffected();
    // A statement kept for reuse is not ended by Qt: its session stays busy until the end of what
    // it returned is read, and bulk writes need the session free.
    if (!m_q.isSelect())
        directo::TerminarPostgres(m_con);
    return n;
}

void Consulta::Open()
{
    // A query on SQLite is read by the engine itself, as a bulk read: Qt's row handling costs more
    // than a look-up of a few rows. Only plain queries with named values go so.
    if (!m_posicional && directo::Sqlite(m_con) != nullptr
        && Texto().trimmed().startsWith(u"SELECT", Qt::CaseInsensitive)) {
        AbrirLectura();
        return;
    }
    cerrarLectura();
    preparar();
    vincular();
    m_sentencia = m_con.NuevaSentencia();
    if (!m_q.exec())
        fallar();
}

void Consulta::Close()
{
    cerrarLectura();
    // The end of a PostgreSQL statement's results can be taken only before Qt lets go of them.
    if (!m_textoPreparado.isEmpty())
        liberarSesionPg();
    m_q.finish();
}

QVariant Consulta::Escalar()
{
    Open();
    QVariant v;
    if (Next())
        v = Value(0);
    Close();
    return v;
}

int Consulta::Ejecutar(Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    Consulta q(con);
    q.Add(sql);
    q.Bind(params);
    return q.ExecSQL();
}

QVariant Consulta::Valor(Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    Consulta q(con);
    q.Add(sql);
    q.Bind(params);
    return q.Escalar();
}

void Consulta::InsertarFilas(
    Conexion& con, const QString& tabla, const QStringList& columnas, const std::vector<std::vector<QVariant>>& filas)
{
    EscrituraMasiva::Insertar(con, tabla, columnas, filas);
}

} // namespace peln
