// The module load: the dispatcher, the protocol every sub-load follows (already
// loaded test, confirmation, row-count precheck, copy, load state, success text)
// and the load states of EscenarioModulos. The copy statements are in
// CargaModulosCopias.cpp, the side updates in CargaModulosActualizaciones.cpp.

#include "ModulosEscenario.h"

#include "data/BloqueoEscenario.h"
#include "data/BloqueoSesion.h"
#include "data/BloqueosOperacion.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/EsperaEscritura.h"
#include "data/FalloMotor.h"
#include "data/Interaccion.h"
#include "data/Transaccion.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace peln {

namespace {

const QString kSalto = QStringLiteral("\r\n");
const QString kSinDatos = QStringLiteral("No Existen Datos para Cargar.") + kSalto
    + QStringLiteral("Realice Primero Cargue de Fuentes Externas.");

// The already-loaded test of a sub-load: when it holds, the sub-load goes on.
enum class Prueba {
    NoEsUno, // state is not 1
    Digito, // decimal digit `argumento` is 0
    CeroODos, // state is 0 or 2
    UnoOMenos, // state is 1 or less
    Bit, // bit of weight `argumento` is clear
};

// Parameters first: the outside-plant and traffic side updates read them.
const QStringList kOrdenModulos = {"PG", "AL", "PE", "CX", "TX", "TR", "CP", "OP", "IX"};

} // namespace

struct ModulosEscenario::SubCarga {
    const char* modulo;
    const char* nombre; // the sub-load, as CargaModulosCopias.cpp knows it
    Prueba prueba;
    int argumento;
    const char* rechazo; // null: refused without a dialog
    const char* etiqueta; // for the confirmation
    const char* tabla; // of the precheck
    bool espera; // SQL-wait cursor while it copies
    const char* exito;
    bool fija; // the state is set to `valor` (else `valor` is added)
    int valor;
};

namespace {

// In the order the dispatcher runs them within each module.
const ModulosEscenario::SubCarga kSubCargas[] = {
    {"TX", "CargarRelacCentrales", Prueba::CeroODos, 0,
        "El Modulo de Conmutación (Relación Entre Centrales), ya fue Cargado.", "Relación Centrales", "TXH1", false,
        "El Modulo de Conmutación (Relación Entre Centrales) fué Satisfactoriamente Cargado.", false, 1},
    {"TR", "CargarTrafico", Prueba::CeroODos, 0, "El Modulo de Tráfico, ya fue Cargado.", "Tráfico", "TRH1", true,
        "El Modulo de Tráfico fué Satisfactoriamente Cargado.", false, 1},
    {"TR", "CargarEnrutamiento", Prueba::UnoOMenos, 0, "El Modulo de Tráfico (Enrutamiento), ya fue Cargado.",
        "Tráfico (Enrutamiento)", "TRH2", true, "El Modulo de Tráfico (Enrutamiento) fué Satisfactoriamente Cargado.",
        false, 2},
    {"AL", "CargarAlgoritmos", Prueba::NoEsUno, 0, "El Modulo de Algoritmos, ya fue Cargado.", "Algoritmos",
        "AlgoritmosOrg", true, "El Modulo de Algoritmos fué Satisfactoriamente Cargado.", true, 1},
    {"PG", "CargarParametros", Prueba::NoEsUno, 0, "El Modulo de Parametros Generales, ya fue Cargado.",
        "Parametros Generales", "ParametrosOrg", true,
        "El Modulo de Parametros Generales fué Satisfactoriamente Cargado.", true, 1},
    {"PE", "CargarBuclesPrim", Prueba::Digito, 1, "El Modulo de Planta Externa (Bucles Prim), ya fue Cargado.",
        "Planta Externa (Bucles Prim)", "BuclesPrim", true,
        "El Modulo de Planta Externa (Bucles Prim) fué Satisfactoriamente Cargado.", false, 1},
    {"PE", "CargarBuclesDir", Prueba::Digito, 2, "El Modulo de Planta Externa (Bucles Dir), ya fue Cargado.",
        "Planta Externa (Bucles Dir)", "BuclesDir", true,
        "El Modulo de Planta Externa (Bucles Dir) fué Satisfactoriamente Cargado.", false, 10},
    {"PE", "CargarBuclesSec", Prueba::Digito, 3, "El Modulo de Planta Externa (Bucles Sec), ya fue Cargado.",
        "Planta Externa", "BuclesSec", true, "El Modulo de Planta Externa (Bucles Sec) fué Satisfactoriamente Cargado.",
        false, 100},
    {"PE", "CargarCostoInalam", Prueba::Digito, 4, "El Modulo de Planta Externa (Costo Inalambrica), ya fue Cargado.",
        "Planta Externa (Costo Inalambrica)", "InH1", true,
        "El Modulo de Planta Externa (Costo Inalambrica) fué Satisfactoriamente Cargado.", false, 1000},
    {"PE", "CargarTipifRed", Prueba::Digito, 5, nullptr, "Planta Externa (Tipificación Red)", "PEH4", true,
        "El Modulo de Planta Externa (Tipificación Red) fué Satisfactoriamente Cargado.", false, 10000},
    {"PE", "CargarTipifCer", Prueba::Digito, 6, "El Modulo de Planta Externa (Tipificación Ceraunico), ya fue Cargado.",
        "Planta Externa (Nivel Ceraunico)", "PEH4", true,
        "El Modulo de Planta Externa (Tipificacion Ceraunico) fué Satisfactoriamente Cargado.", false, 100000},
    {"IX", "CargarIX", Prueba::NoEsUno, 0, "El Modulo de Interconexión, ya fue Cargado.", "Interconexión", "AOMIX",
        false, "El Modulo de Interconexión fué Satisfactoriamente Cargado.", true, 1},
    {"CX", "CargarCentrales", Prueba::NoEsUno, 0, "El Modulo de Conmutación, ya fue Cargado.", "Conmutación", "CXH1",
        false, "El Modulo de Conmutación fué Satisfactoriamente Cargado.", true, 1},
    {"OP", "CargarBandasInalam", Prueba::NoEsUno, 0, "El Modulo de Opex, ya fue Cargado.", "Opex", "InH2", true,
        "El Modulo de Opex fué Satisfactoriamente Cargado.", true, 1},
    {"CP", "CargarFacturacion", Prueba::Bit, 1, "El Modulo de Capex (Facturación), ya fue Cargado.",
        "Capex (Facturación))", "GH1", false, "El Modulo de Capex (Facturación) fué Satisfactoriamente Cargado.", false,
        1},
    {"CP", "CargarSig", Prueba::Bit, 2, "El Modulo de Capex (Sig), ya fue Cargado.", "Capex (Sig)", "GH2", false,
        "El Modulo de Capex (Sig) fué Satisfactoriamente Cargado.", false, 2},
    {"CP", "CargarSistemasGestion", Prueba::Bit, 4, "El Modulo de Capex (Sistema de Gestión), ya fue Cargado.",
        "Capex (Sistemas de Gestión)", "GH3", false,
        "El Modulo de Capex (Sistema de Gestión) fué Satisfactoriamente Cargado.", false, 4},
};

bool sigue(Prueba p, int argumento, int estado)
{
    switch (p) {
    case Prueba::NoEsUno:
        return estado != 1;
    case Prueba::Digito:
        return !ModulosEscenario::DigitoCargado(estado, argumento);
    case Prueba::CeroODos:
        return estado == 0 || estado == 2;
    case Prueba::UnoOMenos:
        return estado <= 1;
    case Prueba::Bit:
        return (estado & argumento) == 0;
    }
    return false;
}

QString texto(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ModulosEscenario::ModulosEscenario(Conexion& con, TDatos& datos, Interaccion& interaccion)
    : m_con(con)
    , m_datos(datos)
    , m_ui(interaccion)
{
}

bool ModulosEscenario::FijarEscenario(int IdProyecto, int IdEscenario)
{
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdVersion, IdOperador, IdLocalidad, Nombre, TipoOrigen, IdProyectoOrigen,"
                         " IdEscenarioOrigen FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e"));
    q.Bind(QStringLiteral("p"), IdProyecto).Bind(QStringLiteral("e"), IdEscenario);
    q.Open();
    m_esc = EscenarioModulos();
    if (!q.Next())
        return false;
    m_esc.clave = {q.Value(0).toInt(), IdProyecto, IdEscenario, q.Value(1).toInt(), q.Value(2).toString()};
    m_esc.conVersion = !q.Value(0).isNull();
    m_esc.Nombre = q.Value(3).isNull() ? QString() : q.Value(3).toString();
    m_esc.TipoOrigen = q.Value(4);
    m_esc.IdProyectoOrigen = q.Value(5);
    m_esc.IdEscenarioOrigen = q.Value(6);
    q.Close();
    return true;
}

ParametrosSql ModulosEscenario::claveSql() const
{
    const ClaveEscenario& c = m_esc.clave;
    return {
        {QStringLiteral("v"), c.IdVersion}, {QStringLiteral("p"), c.IdProyecto}, {QStringLiteral("e"), c.IdEscenario}};
}

ParametrosSql ModulosEscenario::filtroVersion() const
{
    const ClaveEscenario& c = m_esc.clave;
    return {
        {QStringLiteral("v"), c.IdVersion}, {QStringLiteral("o"), c.IdOperador}, {QStringLiteral("l"), c.IdLocalidad}};
}

void ModulosEscenario::esperar(bool si) const
{
    if (Espera)
        Espera(si);
}

void ModulosEscenario::avisarCambio() const
{
    if (AlCambiar)
        AlCambiar();
}

void ModulosEscenario::exito(const QString& t)
{
    m_pendientes.emplace_back(false, t);
    m_exitosUnidad << t;
}

void ModulosEscenario::avisar(const QString& t)
{
    if (m_profundidad > 0)
        m_pendientes.emplace_back(false, t);
    else
        m_ui.Informar(t);
}

void ModulosEscenario::advertir(const QString& t)
{
    if (m_profundidad > 0)
        m_pendientes.emplace_back(true, t);
    else
        m_ui.Advertir(t);
}

Bloqueo ModulosEscenario::bloqueo() const
{
    return {m_esc.clave.IdProyecto, m_esc.clave.IdEscenario, m_esc.Nombre,
        m_operacion.isEmpty() ? QStringLiteral("Cargar Modulos") : m_operacion, m_usuario};
}

void ModulosEscenario::nombrarEscenarioOcupado(const std::function<void()>& escritura) const
{
    try {
        escritura();
    } catch (const ErrorUsuario& e) {
        // A writer waits its turn as it begins: the scenario is named as when its lock is taken.
        if (e.causa() == CausaError::Ocupada)
            throw ErrorUsuario(MensajeEscenarioOcupado(bloqueo()), QString(), CausaError::Ocupada);
        throw;
    }
}

std::unique_ptr<BloqueoSesion> ModulosEscenario::bloquearVersion() const
{
    exigirVersion();
    std::unique_ptr<BloqueoSesion> b;
    nombrarEscenarioOcupado([&] {
        b = BloquearVersion(m_con, m_esc.clave.IdVersion, m_usuario,
            bloqueo().operacion + QStringLiteral(" del Escenario ") + m_esc.Nombre
                + QStringLiteral(" (Proyecto %1)").arg(m_esc.clave.IdProyecto),
            BloqueoSesion::Modo::Compartido);
    });
    return b;
}

void ModulosEscenario::unidad(const std::function<void()>& trabajo)
{
    const bool externa = m_profundidad == 0;
    ++m_profundidad;
    try {
        // The outermost unit holds the scenario from before its first read to its commit.
        const Bloqueo b = bloqueo();
        OperacionBloqueada tx(
            m_con, Bloqueos(b.operacion, b.usuario).Escenario(b.IdProyecto, b.IdEscenario, b.escenario));
        trabajo();
        tx.Commit();
    } catch (...) {
        --m_profundidad;
        if (externa) {
            m_pendientes.clear();
            m_exitosUnidad.clear();
        }
        esperar(false);
        throw;
    }
    --m_profundidad;
    if (!externa)
        return;
    m_hechos << std::exchange(m_exitosUnidad, {});
    const auto textos = std::exchange(m_pendientes, {});
    avisarCambio();
    for (const auto& [advertencia, t] : textos) {
        if (advertencia)
            m_ui.Advertir(t);
        else if (m_juntarAvisos)
            m_avisosJuntos << t;
        else
            m_ui.Informar(t);
    }
}

std::unique_ptr<BloqueoSesion> ModulosEscenario::tomarEscenario(BloqueoSesion::Modo modo, const QString& boton) const
{
    const ClaveEscenario& c = m_esc.clave;
    const QString operacion = boton.isEmpty() ? bloqueo().operacion : boton;
    std::unique_ptr<BloqueoSesion> b;
    nombrarEscenarioOcupado([&] {
        b = std::make_unique<BloqueoSesion>(m_con,
            QStringLiteral("escenario:%1:%2").arg(c.IdProyecto).arg(c.IdEscenario), m_usuario,
            operacion + QStringLiteral(" del Escenario ") + m_esc.Nombre
                + QStringLiteral(" (Proyecto %1)").arg(c.IdProyecto),
            modo);
    });
    if (b->ocupado())
        throw ErrorUsuario(QStringLiteral("No se puede %1: el Escenario \"%2\" (Proyecto %3) está en uso por %4. "
                                          "Intente de nuevo cuando termine; no se cambió nada.")
                               .arg(operacion, m_esc.Nombre)
                               .arg(c.IdProyecto)
                               .arg(b->titular().Texto()));
    return b;
}

QString ModulosEscenario::textoDetenido(const ErrorUsuario& e) const
{
    // What failed changed nothing of its own step; what committed before it stays.
    QString m = e.mensaje();
    m.replace(QStringLiteral("; no se cambió nada."), QStringLiteral("."));
    m.replace(QStringLiteral("no se cambió nada"), QStringLiteral("no se guardó nada de ese paso"));
    m += kSalto + QStringLiteral("Antes de detenerse, esta operación dejó hecho:") + kSalto + m_hechos.join(kSalto)
        + kSalto + QStringLiteral("Lo demás no se hizo.");
    return e.detalle().isEmpty() ? m : m + u'\n' + e.detalle();
}

bool ModulosEscenario::accion(const std::function<void()>& trabajo, BloqueoSesion::Modo modo, const QString& boton)
{
    // On a shared embedded database each unit waits for the others' writes as long as the user lets it.
    EsperaOtraSesion esperaOtra(m_con, m_ui);
    // Work started from within another's (the loop unload dialog of an unload) runs under its hold.
    const bool propia = !m_escenarioTomado;
    std::unique_ptr<BloqueoSesion> escenario;
    struct Soltar {
        bool& tomado;
        bool propia = false;
        ~Soltar()
        {
            if (propia)
                tomado = false;
        }
    } soltar{m_escenarioTomado};
    try {
        if (propia) {
            m_hechos.clear();
            m_exitosUnidad.clear();
            escenario = tomarEscenario(modo, boton);
            m_escenarioTomado = soltar.propia = true;
        }
        trabajo();
        return true;
    } catch (const ErrorUsuario& e) {
        m_ui.Error(propia && !m_hechos.isEmpty() ? textoDetenido(e) : e.texto());
    } catch (const std::exception& e) {
        m_ui.Error(QString::fromUtf8(e.what()));
    }
    avisarCambio();
    return false;
}

void ModulosEscenario::exigirVersion() const
{
    if (!m_esc.conVersion)
        throw ErrorUsuario(QStringLiteral("El Escenario no tiene una Versión asignada; asígnele una antes de Cargar "
                                          "sus Modulos."));
}

bool ModulosEscenario::DigitoCargado(int estado, int k)
{
    int potencia = 1;
    for (int i = 1; i < k; ++i)
        potencia *= 10;
    return estado % (potencia * 10) >= potencia;
}

int ModulosEscenario::EstadoCargue(const QString& IdModulo) const
{
    const QVariant v = Consulta::Valor(m_con,
        QStringLiteral("SELECT EstadoCargue FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e"
                       " AND IdModulo = :m"),
        {{QStringLiteral("p"), m_esc.clave.IdProyecto}, {QStringLiteral("e"), m_esc.clave.IdEscenario},
            {QStringLiteral("m"), IdModulo}});
    return v.isNull() ? 0 : v.toInt();
}

void ModulosEscenario::FijarEstadoCargue(const QString& IdModulo, int valor)
{
    const int n = Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE EscenarioModulos SET EstadoCargue = :s WHERE IdProyecto = :p AND IdEscenario = :e"
                       " AND IdModulo = :m"),
        {{QStringLiteral("s"), valor}, {QStringLiteral("p"), m_esc.clave.IdProyecto},
            {QStringLiteral("e"), m_esc.clave.IdEscenario}, {QStringLiteral("m"), IdModulo}});
    // A state that lands nowhere would report a load that no check can see.
    if (n < 1)
        throw ErrorUsuario(QStringLiteral("El Escenario no tiene el Modulo %1.").arg(IdModulo));
}

void ModulosEscenario::sumarEstado(const QString& IdModulo, int incremento)
{
    FijarEstadoCargue(IdModulo, EstadoCargue(IdModulo) + incremento);
}

QStringList ModulosEscenario::CodigosModulos() const
{
    QStringList r;
    Consulta q(m_con);
    q.Add(QStringLiteral("SELECT IdModulo FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e"
                         " ORDER BY IdModulo"));
    q.Bind(QStringLiteral("p"), m_esc.clave.IdProyecto).Bind(QStringLiteral("e"), m_esc.clave.IdEscenario);
    q.Open();
    while (q.Next())
        r << q.Value(0).toString();
    q.Close();
    const auto lugar = [](const QString& m) {
        const int i = kOrdenModulos.indexOf(m.trimmed().toUpper());
        return i < 0 ? kOrdenModulos.size() : i;
    };
    std::stable_sort(r.begin(), r.end(), [&](const QString& a, const QString& b) { return lugar(a) < lugar(b); });
    return r;
}

QString ModulosEscenario::textoConfirmacion(const QString& etiqueta) const
{
    return QStringLiteral("Desea Realizar el Cargue para el Modulo de ") + etiqueta + QStringLiteral(".?") + kSalto
        + m_esc.Nombre + QStringLiteral("(") + QString::number(m_esc.clave.IdProyecto) + QStringLiteral(").");
}

bool ModulosEscenario::ConfirmarCargue(const QString& etiqueta)
{
    return m_ui.Preguntar(textoConfirmacion(etiqueta));
}

bool ModulosEscenario::ExistenDatosParaCargar(const QString& tabla, const QString& IdModulo)
{
    if (hayDatosParaCargar(tabla, IdModulo))
        return true;
    m_ui.Informar(kSinDatos);
    return false;
}

bool ModulosEscenario::hayDatosParaCargar(const QString& tabla, const QString& IdModulo)
{
    Consulta q(m_con);
    // One row is enough: the tables are large, so ask whether a row exists, not how many.
    q.Add(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM ") + Identificador(tabla));
    // The default tables have no version; imported rows count once their load is accepted.
    if (IdModulo != u"AL" && IdModulo != u"PG") {
        q.Add(QStringLiteral("WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l"
                             " AND COALESCE(Loaded, 0) = 0"));
        for (const auto& [n, v] : filtroVersion())
            q.Bind(n, v);
    }
    q.Add(QStringLiteral(") THEN 1 ELSE 0 END"));
    return q.Escalar().toInt() >= 1;
}

bool ModulosEscenario::preguntarSubCarga(const SubCarga& s)
{
    const QString modulo = texto(s.modulo);
    if (!sigue(s.prueba, s.argumento, EstadoCargue(modulo))) {
        if (s.rechazo)
            m_ui.Informar(texto(s.rechazo));
        return false;
    }
    return ConfirmarCargue(texto(s.etiqueta)) && ExistenDatosParaCargar(texto(s.tabla), modulo);
}

void ModulosEscenario::ejecutarSubCarga(const SubCarga& s)
{
    const QString modulo = texto(s.modulo);
    // Again under the scenario's lock: another session may have loaded it while the user answered.
    if (!sigue(s.prueba, s.argumento, EstadoCargue(modulo))) {
        if (s.rechazo)
            avisar(texto(s.rechazo));
        return;
    }
    // And the source: a copy of nothing would mark the module loaded with no rows.
    if (!hayDatosParaCargar(texto(s.tabla), modulo)) {
        avisar(kSinDatos + kSalto + QStringLiteral("Sin Datos: ") + texto(s.etiqueta) + u'.');
        return;
    }
    esperar(s.espera);
    try {
        copiar(texto(s.nombre));
    } catch (const ErrorUsuario& e) {
        if (e.causa() != CausaError::ClaveRepetida)
            throw;
        // The version holds a row twice (its data imported twice): the module and the key, not the
        // engine's words.
        const QString exito = texto(s.exito);
        const QString clave = ClaveRepetidaDescrita(e.detalle());
        throw ErrorUsuario(QStringLiteral("%1 no se pudo Cargar: la Versión %2 trae dos veces una misma fila de %3; "
                                          "sus datos pueden haberse importado dos veces. Descargue de la Versión los "
                                          "datos repetidos y cargue el módulo de nuevo; este cargue no cambió nada.")
                               .arg(exito.left(exito.indexOf(QStringLiteral(" fué"))))
                               .arg(m_esc.clave.IdVersion)
                               .arg(clave.isEmpty() ? QStringLiteral("sus datos") : clave),
            QString(), CausaError::ClaveRepetida);
    }
    if (s.fija)
        FijarEstadoCargue(modulo, s.valor);
    else
        sumarEstado(modulo, s.valor);
    esperar(false);
    exito(texto(s.exito));
}

void ModulosEscenario::CargarModulo(const QString& IdModulo)
{
    bool conocido = false;
    for (const SubCarga& s : kSubCargas)
        conocido = conocido || IdModulo == texto(s.modulo);
    if (!conocido)
        return;
    // The version's imported data stay while the questions wait and the copies run.
    const auto version = bloquearVersion();
    // Every question first; then each chosen sub-load in its own transaction.
    std::vector<const SubCarga*> elegidas;
    for (const SubCarga& s : kSubCargas)
        if (IdModulo == texto(s.modulo) && preguntarSubCarga(s))
            elegidas.push_back(&s);
    cargarElegidas(IdModulo, elegidas);
}

void ModulosEscenario::cargarTodosLosModulos()
{
    QStringList modulos;
    for (const QString& m : CodigosModulos())
        for (const SubCarga& s : kSubCargas)
            if (m == texto(s.modulo) && !modulos.contains(m))
                modulos << m;
    if (modulos.isEmpty())
        return;
    // The version's imported data stay from the checklist to the last copy.
    const auto version = bloquearVersion();
    // What each sub-load would say or ask, gathered: the refusals and the sources without rows head
    // the one checklist of the confirmations (no transaction is open while it waits).
    QStringList encabezado, sinDatos, preguntas;
    std::vector<const SubCarga*> candidatas;
    for (const QString& m : modulos)
        for (const SubCarga& s : kSubCargas) {
            if (m != texto(s.modulo))
                continue;
            if (!sigue(s.prueba, s.argumento, EstadoCargue(m))) {
                if (s.rechazo)
                    encabezado << texto(s.rechazo);
                continue;
            }
            if (!hayDatosParaCargar(texto(s.tabla), m)) {
                sinDatos << texto(s.etiqueta);
                continue;
            }
            candidatas.push_back(&s);
            preguntas << textoConfirmacion(texto(s.etiqueta));
        }
    if (!sinDatos.isEmpty())
        encabezado << kSinDatos + kSalto + QStringLiteral("Sin Datos: ") + sinDatos.join(QStringLiteral("; ")) + u'.';
    std::vector<bool> respuestas;
    if (!preguntas.isEmpty()) {
        encabezado << QStringLiteral("Marque los Cargues que desea Realizar.");
        respuestas = m_ui.PreguntarVarias(encabezado.join(kSalto), preguntas, QStringLiteral("Cargar Todos"));
    } else if (!encabezado.isEmpty()) {
        m_ui.Informar(encabezado.join(kSalto));
    }
    // The success texts of every module, shown as one notice when the work ends, also on a failure.
    m_juntarAvisos = true;
    m_avisosJuntos.clear();
    const auto mostrarAvisos = [this] {
        m_juntarAvisos = false;
        const QStringList avisos = std::exchange(m_avisosJuntos, {});
        if (!avisos.isEmpty())
            m_ui.Informar(avisos.join(kSalto));
    };
    try {
        for (const QString& m : modulos) {
            std::vector<const SubCarga*> elegidas;
            for (size_t i = 0; i < candidatas.size(); ++i)
                if (m == texto(candidatas[i]->modulo) && i < respuestas.size() && respuestas[i])
                    elegidas.push_back(candidatas[i]);
            cargarElegidas(m, elegidas);
        }
    } catch (...) {
        // The error names what was loaded; the other notices stay.
        for (const QString& t : std::as_const(m_hechos))
            m_avisosJuntos.removeAll(t);
        mostrarAvisos();
        throw;
    }
    mostrarAvisos();
}

void ModulosEscenario::cargarElegidas(const QString& IdModulo, const std::vector<const SubCarga*>& elegidas)
{
    for (const SubCarga* s : elegidas)
        unidad([&] { ejecutarSubCarga(*s); });
    if (IdModulo == u"PE") {
        // They only recompute, so they run whatever the six sub-loads did.
        unidad([&] {
            ActualizarDistanciasBucles();
            // PostgreSQL plans with the row counts it had before the copy: without fresh ones it
            // walks the loops read next (here and in every run) in nested loops meant for a few rows.
            // The row count and the columns the loops are read by, from a small sample, are enough;
            // the other text columns would each cost a sort of the sample through the case-insensitive
            // collation.
            muestrear(QStringLiteral("Bucles"), {"IdVersion", "IdOperador", "IdLocalidad", "TipoRed", "IdCentral"});
            esperar(true);
            m_datos.GenerarParesMetro(m_esc.clave);
            esperar(false);
        });
    }
}

bool ModulosEscenario::Cargar(const QString& IdModulo)
{
    const QString tipo
        = m_esc.TipoOrigen.isNull() ? QStringLiteral("I") : m_esc.TipoOrigen.toString().left(1).toUpper();
    if (tipo == u"C") {
        m_ui.Informar(QStringLiteral("El Tipo de Origen del Escenario es Clonado.") + kSalto
            + QStringLiteral("Debe Cargar Todos Los Modulos."));
        return true;
    }
    if (tipo != u"I")
        return true;
    m_operacion = QStringLiteral("Cargar Modulos");
    return accion([&] { CargarModulo(IdModulo); });
}

bool ModulosEscenario::CargarTodos()
{
    const QString tipo = m_esc.TipoOrigen.toString().trimmed().toUpper();
    if (tipo == u"C" && (m_esc.IdProyectoOrigen.isNull() || m_esc.IdEscenarioOrigen.isNull())) {
        m_ui.Informar(QStringLiteral("El Escenario Clonado no tiene Escenario Origen: no hay nada que Clonar."));
        return true;
    }
    m_operacion = tipo == u"C" ? QStringLiteral("Clonar Modulos") : QStringLiteral("Cargar Modulos");
    const auto todos = [&] {
        if (tipo == u"I")
            cargarTodosLosModulos();
        else if (tipo == u"C")
            for (const QString& m : CodigosModulos())
                ClonarModulo(m);
    };
    return accion(todos, BloqueoSesion::Modo::Exclusivo, QStringLiteral("Cargar Todos"));
}

} // namespace peln
