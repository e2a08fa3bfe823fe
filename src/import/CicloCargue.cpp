#include "CicloCargue.h"

#include "IndicesCargue.h"
#include "PosteoFilas.h"
#include "Validacion.h"
#include "data/BloqueoSesion.h"
#include "data/Campo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EsperaEscritura.h"
#include "data/Interaccion.h"
#include "data/Regional.h"
#include "data/Transaccion.h"

namespace peln::importar {

namespace {

QString FechaCorta(const QVariant& v)
{
    const QDate d = valores::ComoFecha(v);
    return TextoFecha(d);
}

// The cursor of the long formats comes back however the load ends.
class CursorEspera {
public:
    CursorEspera(const std::function<void(bool)>& espera, bool activo)
        : m_espera(activo ? espera : std::function<void(bool)>())
    {
        if (m_espera)
            m_espera(true);
    }
    ~CursorEspera()
    {
        if (m_espera)
            m_espera(false);
    }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

private:
    std::function<void(bool)> m_espera;
};

// One load of a format into a version at a time: Limpiar, accept and discard of one user must not
// meet another user's load. The version's own lock, shared with the other imports and the module
// loads, keeps an unload or a deletion of the version out. Both last the whole load, questions
// included, on every engine; a lock whose holder's program has ended is taken over.
class BloqueoCargue {
public:
    BloqueoCargue(Conexion& con, const QString& tabla, int idVersion, const QString& usuario)
        : m_formato(con, QStringLiteral("cargue:%1:%2").arg(tabla.toUpper()).arg(idVersion), usuario,
            QStringLiteral("Importar ") + tabla.toUpper())
    {
        if (m_formato.ocupado()) {
            TitularBloqueo quien = m_formato.titular();
            quien.operacion.clear(); // the message says it
            throw ErrorUsuario(QStringLiteral("Otro usuario está importando %1 en la versión %2: %3. Intente de nuevo "
                                              "cuando termine.")
                                   .arg(tabla.toUpper())
                                   .arg(idVersion)
                                   .arg(quien.Texto()));
        }
        m_version = BloquearVersion(
            con, idVersion, usuario, QStringLiteral("Importar ") + tabla.toUpper(), BloqueoSesion::Modo::Compartido);
    }

private:
    BloqueoSesion m_formato;
    std::unique_ptr<BloqueoSesion> m_version;
};

} // namespace

const std::vector<FormatoImportacion>& FormatosImportacion()
{
    static const std::vector<FormatoImportacion> f = {
        {QStringLiteral("CXH1"), QStringLiteral("Conmutación"), QStringLiteral("(CX-h1)"), QStringLiteral("CXH1")},
        {QStringLiteral("bbImportPrim"), QStringLiteral("Red &Primaria"), QStringLiteral("(PE-h1)"),
            QStringLiteral("BuclesPrim")},
        {QStringLiteral("bbImportarDir"), QStringLiteral("Red &Directa"), QStringLiteral("(PE-h2)"),
            QStringLiteral("BuclesDir")},
        {QStringLiteral("bbImportarSec"), QStringLiteral("Red &Secundaria"), QStringLiteral("(PE-h3)"),
            QStringLiteral("BuclesSec")},
        {QStringLiteral("bbTipifRedDirecta"), QStringLiteral("Tipif. Red Directa"), QStringLiteral("(PE-h4)"),
            QStringLiteral("PEH4")},
        {QStringLiteral("bbTipifRedSecundaria"), QStringLiteral("Tipif. Red Secundaria"), QStringLiteral("(PE-h5)"),
            QStringLiteral("PeH5")},
        {QStringLiteral("bbCostoLineaInAlambrica"), QStringLiteral("Costo Línea InAlambrica"),
            QStringLiteral("(In-h1)"), QStringLiteral("InH1")},
        {QStringLiteral("TXh1"), QStringLiteral("Relación Centrales"), QStringLiteral("(TX-h1)"),
            QStringLiteral("TXh1")},
        {QStringLiteral("bbFacturacion"), QStringLiteral("Facturación"), QStringLiteral("(G-h1)"),
            QStringLiteral("GH1")},
        {QStringLiteral("bbSig"), QStringLiteral("Sig"), QStringLiteral("(G-h2)"), QStringLiteral("GH2")},
        {QStringLiteral("bbPlataformasGestion"), QStringLiteral("Plataformas de Gestión"), QStringLiteral("(G-h3)"),
            QStringLiteral("GH3")},
        {QStringLiteral("bbFrecuencias"), QStringLiteral("Frecuencias"), QStringLiteral("(In-h2)"),
            QStringLiteral("InH2")},
        {QStringLiteral("bbTrafico"), QStringLiteral("Tráfico"), QStringLiteral("(TR-h1)"), QStringLiteral("TRH1")},
        {QStringLiteral("bbEnrutamiento"), QStringLiteral("Enrutamiento"), QStringLiteral("(TR-h2)"),
            QStringLiteral("TRH2")},
        {QStringLiteral("bbAOMIX"), QStringLiteral("AOM Interconexión"), QStringLiteral("(AOMIX)"),
            QStringLiteral("AOMIX")},
    };
    return f;
}

CicloCargue::CicloCargue(Conexion& con, Interaccion& interaccion)
    : m_con(con)
    , m_interaccion(interaccion)
{
}

void CicloCargue::estado(const QString& texto)
{
    if (avance.estado)
        avance.estado(texto);
}

QString CicloCargue::AvisoFormato(const QString& t)
{
    static const QStringList conCentrales
        = {QStringLiteral("BUCLESPRIM"), QStringLiteral("BUCLESDIR"), QStringLiteral("BUCLESSEC"),
            QStringLiteral("PEH4"), QStringLiteral("PEH5"), QStringLiteral("TRH1"), QStringLiteral("TXH1")};
    const bool rutas = t == u"TRH2";
    if (!rutas && !conCentrales.contains(t))
        return QString();
    QString s = QStringLiteral("Asegurese de Haber Importado el Formato CXH1 del Operador Correspondiente, antes de "
                               "Importar este Formato.\r\nDe no hacerlo, Podria perder información Relacionada con "
                               "las Centrales.\r\n\r\nVerifique este Procedimiento, si considerea que el(los) "
                               "siguiente(s) mensaje(s) de error, no deberia(n) Presentarse: \r\n");
    // Messages 33 to 36 of the validation messages.
    s += QStringLiteral("'Central Inexistente en CXH1'\r\n'Central Origen Inexistente en CXH1'\r\n"
                        "'Central Destino Inexistente en CXH1'\r\n'Central Superior Inexistente en CXH1'\r\n\r\n");
    if (rutas)
        s += QStringLiteral("Importante: Debera Tener Cargado, el formato TXH1, Con el fin de Validar las Rutas T y "
                            "D.\r\nDe no ser así, Podra PERDER Informacíon Referente a Dichas Rutas.\r\n");
    s += QStringLiteral("Sí No Esta seguro, Verifique la Opción Datos Cargados, en el formulario de Versiones.");
    return s;
}

QString CicloCargue::MensajeVersionPreferencias()
{
    return QStringLiteral("La Importación usa la Versión predeterminada en Ambiente > Preferencias, no la del "
                          "Escenario activo que muestra la barra de estado.");
}

bool CicloCargue::ShowVersion(QString& tabla, const PreferenciasCargue& p)
{
    tabla = tabla.toUpper();
    const QString aviso = AvisoFormato(tabla);
    if (!aviso.isEmpty())
        m_interaccion.Informar(aviso);
    if (p.idVersion.isNull() || !p.idVersion.isValid()) {
        // The status bar shows the current scenario's version, which is not this one: say where it is set.
        m_interaccion.Informar(QStringLiteral("Debe Predeterminar una Versión, para poder realizar la Importación.")
            + QStringLiteral("\r\n") + MensajeVersionPreferencias());
        return false;
    }
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT Nombre, VigenciaDesde, VigenciaHasta FROM Versiones WHERE IdVersion = :v"));
    q.Bind(QStringLiteral(":v"), p.idVersion.toInt());
    q.Open();
    if (!q.Next()) {
        m_interaccion.Informar(
            QStringLiteral("Debe Predeterminar una Versión Existente, para poder realizar la Importación.")
            + QStringLiteral("\r\n") + MensajeVersionPreferencias());
        return false;
    }
    const QString texto = QStringLiteral("La versión predeterminado es ") + QString::number(p.idVersion.toInt())
        + QStringLiteral(".\r\n") + QStringLiteral("Nombre:   ") + q.Value(0).toString() + QStringLiteral("\r\n")
        + QStringLiteral("Vigencia: ") + FechaCorta(q.Value(1)) + QStringLiteral("-") + FechaCorta(q.Value(2))
        + QStringLiteral("\r\n") + QStringLiteral("Desea Realizar cargue sobre esta versión.?");
    q.Close();
    if (!m_interaccion.Preguntar(texto))
        return false;
    if (!p.localidadesAdjuntas.isNull() && p.localidadesAdjuntas.toInt() == 1)
        return m_interaccion.Preguntar(QStringLiteral("Ha Seleccionado Localidades Adjuntas para el metodo de "
                                                      "Importación.\n\rDesea Importar bajo esta Condición. ?"));
    return true;
}

void CicloCargue::Limpiar(const QString& tabla, int idVersion)
{
    if (MostrarLog)
        MostrarLog(false);
    Transaccion t(m_con);
    Consulta::Ejecutar(m_con,
        QStringLiteral("DELETE FROM %1 WHERE (IdVersion = :v AND (Loaded = 1 OR Loaded IS NULL)) "
                       "OR IdVersion = -1 OR IdVersion IS NULL")
            .arg(Identificador(tabla)),
        {{QStringLiteral(":v"), idVersion}});
    Consulta::Ejecutar(m_con,
        QStringLiteral("DELETE FROM %1 WHERE IdVersion = :v OR IdVersion = -1 OR IdVersion IS NULL")
            .arg(Identificador(TablaLog(tabla))),
        {{QStringLiteral(":v"), idVersion}});
    t.Commit();
}

qint64 CicloCargue::FilasAceptadas(const QString& tabla, int idVersion)
{
    return Consulta::Valor(m_con,
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdVersion = :v AND Loaded = 0").arg(Identificador(tabla)),
        {{QStringLiteral(":v"), idVersion}})
        .toLongLong();
}

QString CicloCargue::PreguntaFilasAceptadas(const QString& tabla, int idVersion, qint64 filas)
{
    return QStringLiteral("La versión %1 ya tiene %2 fila(s) aceptada(s) de %3.\r\n"
                          "Este cargue agrega sus filas a ellas: un archivo ya cargado quedaría dos veces.\r\n"
                          "Para reemplazarlas, descargue antes esos datos en el formulario de Versiones.\r\n"
                          "Desea continuar con el cargue.?")
        .arg(idVersion)
        .arg(filas)
        .arg(tabla.toUpper());
}

qint64 CicloCargue::FilasCargue(const ContextoCargue& contexto)
{
    return Consulta::Valor(m_con,
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
            .arg(Identificador(contexto.tabla), CargueEnCurso(contexto.tabla)),
        {{QStringLiteral(":version"), contexto.idVersion}})
        .toLongLong();
}

qint64 CicloCargue::FilasLog(const QString& tabla, int idVersion)
{
    return Consulta::Valor(m_con,
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdVersion = :v").arg(Identificador(TablaLog(tabla))),
        {{QStringLiteral(":v"), idVersion}})
        .toLongLong();
}

QString CicloCargue::MensajeCarguePendiente(const QString& nombre, int idVersion, qint64 filas, const QString& que)
{
    return QStringLiteral("El cargue de %1 se detuvo sin %2: sus %3 fila(s) importadas quedan pendientes en la "
                          "versión %4, sin estar disponibles para Cargue, y el próximo cargue de %1 en esa versión "
                          "las borra. Nada más cambió.")
        .arg(nombre, que)
        .arg(filas)
        .arg(idVersion);
}

QString ResumenCargue::texto() const
{
    const QString resto
        = QStringLiteral("%1 rechazada(s) en el log, %2 con advertencia(s).").arg(rechazadas).arg(advertencias);
    if (aceptado)
        return QStringLiteral("Cargue de %1 aceptado: %2 fila(s) guardada(s), %3").arg(nombre).arg(filas).arg(resto);
    return QStringLiteral("Cargue de %1 descartado: no se guardó ninguna fila (%2 descartada(s)), %3")
        .arg(nombre)
        .arg(filas)
        .arg(resto);
}

void CicloCargue::Ejecutar(const FormatoImportacion& formato, const PreferenciasCargue& preferencias,
    const std::function<ResultadoAsistente(const ContextoCargue&)>& asistente)
{
    QString tablaActual = formato.tabla;
    if (!ShowVersion(tablaActual, preferencias))
        return;
    const ContextoCargue contexto{formato.tabla, preferencias.idVersion.toInt(), preferencias.localidadesAdjuntas};
    // On a shared embedded database every write of the load waits for the others' as long as the user lets it.
    EsperaOtraSesion esperaOtra(m_con, m_interaccion);
    BloqueoCargue bloqueo(m_con, formato.tabla, contexto.idVersion, usuario);
    // The version was asked for before the lock kept its deletion out.
    if (Consulta::Valor(m_con, QStringLiteral("SELECT COUNT(*) FROM Versiones WHERE IdVersion = :v"),
            {{QStringLiteral("v"), contexto.idVersion}})
            .toInt()
        == 0)
        throw ErrorUsuario(QStringLiteral("La versión %1 ya no existe: otro usuario la borró. No se importó nada.")
                               .arg(contexto.idVersion));
    // A load only adds rows: loading into a version that already holds accepted rows of
    // the format (the same file twice doubles every row) is the user's call, asked before
    // anything changes.
    const qint64 aceptadas = FilasAceptadas(formato.tabla, contexto.idVersion);
    if (aceptadas > 0 && !m_interaccion.Preguntar(PreguntaFilasAceptadas(tablaActual, contexto.idVersion, aceptadas)))
        return;
    static const QStringList conEspera
        = {QStringLiteral("BUCLESSEC"), QStringLiteral("PEH4"), QStringLiteral("PEH5"), QStringLiteral("AOMIX")};
    CursorEspera cursor(Espera, conEspera.contains(tablaActual));
    Limpiar(tablaActual, contexto.idVersion);
    const bool secundaria = tablaActual == u"BUCLESSEC";
    if (secundaria)
        estado(QStringLiteral("Iniciando Importacion"));
    const ResultadoAsistente resultado = asistente ? asistente(contexto) : ResultadoAsistente();
    const bool importado = resultado.importado;
    if (secundaria)
        estado(QStringLiteral("Terminando Importacion"));
    // The route format still asks its questions when nothing was imported.
    if (!importado && tablaActual != u"TRH2")
        return;
    // The route format's notices once the validations have committed. Stopped by another session's
    // write, the rows posted stay pending: said, not "nothing changed".
    if (importado) {
        try {
            ValidarCargue(m_con, contexto, m_interaccion, avance);
        } catch (const ErrorUsuario& e) {
            if (e.causa() != CausaError::Ocupada && e.causa() != CausaError::EsperaDejada)
                throw;
            throw ErrorUsuario(QStringLiteral("No se pudo validar el cargue: otra sesión (otro usuario u otra ventana "
                                              "del programa) escribe en la base de datos.\r\n")
                + MensajeCarguePendiente(
                    tablaActual, contexto.idVersion, FilasCargue(contexto), QStringLiteral("validar")));
        }
    }
    const QString nombre = tablaActual == u"INH2" ? QStringLiteral("InH2") : tablaActual;
    EndLoad(nombre, contexto, resultado.advertencias);
}

void CicloCargue::EndLoad(const QString& nombre, const ContextoCargue& contexto, qint64 advertencias)
{
    estado(QString());
    const qint64 errores = FilasLog(contexto.tabla, contexto.idVersion);
    ResumenCargue resumen{nombre, false, FilasCargue(contexto), errores, advertencias};
    if (errores > 0 && MostrarLog)
        MostrarLog(true);
    // A load without a good row has nothing to make available: it is not offered. The counts go on a
    // second line, as the delete question shows its record.
    const bool dejar = resumen.filas > 0
        && m_interaccion.Preguntar(QStringLiteral("Desea dejar esta información disponible para Cargue.?")
            + QStringLiteral("\nFilas importadas: %1. Filas con error: %2.").arg(resumen.filas).arg(errores));
    if (Repintar)
        Repintar();
    if (dejar) {
        if (errores > 0) {
            resumen.aceptado = m_interaccion.Preguntar(QStringLiteral("Existe(n) ") + QString::number(errores)
                + QStringLiteral(" Error(es) ") + QStringLiteral(" En el proceso de Importación.\r\n")
                + QStringLiteral(" Desea dejar esta información disponible para Cargue.?"));
        } else {
            resumen.aceptado = true;
        }
    }
    // Another session's write that keeps the accept or the discard from beginning (the user stopped
    // the wait, or it ran out) changes nothing: the answers stand, and the user may try again or leave
    // the load pending, told so.
    for (;;) {
        try {
            if (resumen.aceptado)
                FinalizarCargue(nombre, contexto);
            else
                DescartarCargue(contexto.tabla, contexto.idVersion);
            break;
        } catch (const ErrorUsuario& e) {
            if (e.causa() != CausaError::Ocupada && e.causa() != CausaError::EsperaDejada)
                throw;
            const QString que = resumen.aceptado ? QStringLiteral("aceptar") : QStringLiteral("descartar");
            if (m_interaccion.Preguntar(
                    QStringLiteral("No se pudo %1 el cargue de %2: otra sesión (otro usuario u otra ventana del "
                                   "programa) escribe en la base de datos.\r\nSus respuestas se conservan y las %3 "
                                   "fila(s) importadas siguen pendientes.\r\nDesea intentar de nuevo %1 el cargue.?")
                        .arg(que, nombre)
                        .arg(resumen.filas)))
                continue;
            throw ErrorUsuario(MensajeCarguePendiente(nombre, contexto.idVersion, resumen.filas, que));
        }
    }
    if (Terminado)
        Terminado(resumen);
    // The log is written only where and when the user says so.
    if (errores > 0 && Exportar
        && m_interaccion.Preguntar(QStringLiteral("Desea guardar el Log de Errores de %1?\nExiste(n) %2 Error(es).")
                                       .arg(nombre)
                                       .arg(errores))) {
        const QString log = nombre + QStringLiteral("TmpLog");
        Exportar({log, QStringLiteral("SELECT * FROM %1 WHERE IdVersion = :v").arg(Identificador(log)),
            {{QStringLiteral(":v"), contexto.idVersion}}, QStringLiteral("Log de Errores de ") + nombre});
    }
}

void CicloCargue::FinalizarCargue(const QString& nombre, const ContextoCargue& contexto)
{
    if (Repintar)
        Repintar();
    // The rows of this load as accepted, kept aside for the offer to save them: once
    // accepted they no longer differ from the version's earlier loads. No more rows than
    // a spreadsheet may take are kept (the export then refuses them with its message).
    const QString aceptado = QStringLiteral("CargueAceptadoTmp");
    const bool guardar = bool(Exportar);
    Consulta::Ejecutar(m_con, Dialecto::BorrarTablaSiExiste(aceptado));
    {
        MemoriaCargaMasiva cache(m_con);
        Transaccion t(m_con);
        AsignarIdentificadores(m_con, contexto, avance);
        if (guardar) {
            Consulta::Ejecutar(m_con,
                QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE 1 = 0")
                    .arg(aceptado, Identificador(contexto.tabla)));
            Consulta::Ejecutar(m_con,
                QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3 LIMIT %4")
                    .arg(aceptado, Identificador(contexto.tabla), CargueEnCurso(contexto.tabla))
                    .arg(MaxFilasExportacion),
                {{QStringLiteral(":version"), contexto.idVersion}});
            Consulta::Ejecutar(m_con, QStringLiteral("UPDATE %1 SET Loaded = 0").arg(aceptado));
        }
        // The running load is the version's rows with Loaded = 1: Limpiar removed the
        // version's null ones before it, and the posting stamps 1 on every row.
        Consulta::Ejecutar(m_con,
            QStringLiteral("UPDATE %1 SET Loaded = 0 WHERE %2")
                .arg(Identificador(contexto.tabla), CargueEnCurso(contexto.tabla)),
            {{QStringLiteral(":version"), contexto.idVersion}});
        t.Commit();
    }
    // The table goes however the export ends.
    struct Borrar {
        Conexion& con;
        QString tabla;
        ~Borrar()
        {
            try {
                Consulta::Ejecutar(con, Dialecto::BorrarTablaSiExiste(tabla));
            } catch (const ErrorUsuario&) {
                // A temporary table ends with the session anyway.
            }
        }
    } borrar{m_con, aceptado};
    if (m_interaccion.Preguntar(QStringLiteral("Desea guardar los datos importados?")) && guardar)
        Exportar({nombre, QStringLiteral("SELECT * FROM %1").arg(aceptado), {},
            QStringLiteral("Datos Importados de ") + nombre});
}

void CicloCargue::DescartarCargue(const QString& tabla, int idVersion)
{
    MemoriaCargaMasiva cache(m_con);
    Transaccion t(m_con);
    const QString cargue = CargueEnCurso(tabla);
    // Deleting a large load row by row from the indexes costs more than building them again.
    const qint64 filas = Consulta::Valor(m_con,
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Identificador(tabla), cargue),
        {{QStringLiteral(":version"),
            idVersion}}).toLongLong();
    IndicesDiferidos indices(m_con, tabla);
    indices.DiferirSiConviene(filas, filas);
    Consulta::Ejecutar(m_con, QStringLiteral("DELETE FROM %1 WHERE %2").arg(Identificador(tabla), cargue),
        {{QStringLiteral(":version"), idVersion}});
    indices.Reconstruir();
    t.Commit();
}

} // namespace peln::importar
