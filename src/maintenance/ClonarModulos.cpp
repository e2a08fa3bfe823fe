// The clone of a cloned scenario's modules from its origin scenario: table by
// table, the origin's rows under the current scenario's version, project and
// scenario, then the module's load state. Nothing of the origin changes, and
// the shared loops are never copied.

#include "ModulosEscenario.h"

#include "costing/RepartoTrafico.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Interaccion.h"
#include "data/schema/Esquema.h"

namespace peln {

namespace {

// One table of a module's clone. estado is the load state written to the module once this table is
// copied or found already present; mensaje is shown only when this call copied the table.
struct TablaClon {
    const char* tabla;
    const char* nombre; // given to the row check
    const char* columnas; // copied after the three keys; null: every other column of the table
    int estado;
    const char* mensaje;
};

// completo is the load state that marks the module as fully cloned, and ClonarModulo stops early
// when the current state already equals it. In every entry with tables, the last table's estado
// equals completo, so the state reaches it only when the last table is done; CP, for example,
// writes 1, then 3, then 7.
struct ModuloClon {
    const char* modulo;
    int completo;
    std::vector<TablaClon> tablas;
};

// Looked up by modulo in ClonarModulo. The order of tablas matters: a table's state is written
// only while no earlier table of the same module lacked origin data, so the states climb in list
// order. An entry with no tables (IX) copies nothing and only mirrors the origin's state.
const ModuloClon kClones[] = {
    {"CX", 1,
        {{"Centrales", "Centrales",
            "IdCentral, Descripcion, IdProveedor, VersionCentral, ClaseCentral, idEquipo, Latitud, Longitud, Unidades, "
            "CantLineasEnEquipo, CantLineasAlambrica, CantLineasInalambrica, CantAbonadosEnServicio, "
            "CantAbonadosAlamRes, CantAbonadosAlamNoRes, CantAbonadosInalamRes, CantAbonadosInalamNoRes, "
            "TrafPromAbonadoRes, TrafPromAbonadoNoRes, TrafPromTotalAbonado, PorcTrafLocal, PorcTrafOtrasRedes, "
            "PorcTrafCentralesLocales, PorcTrafCentralSuperior, Tiempollamada, PorcAbonRes, PorcAbonNoRes, "
            "TecnologiaInalam, x, y",
            1, "El Modulo de Conmutación (Centrales)fué Satisfactoriamente Clonado."}}},
    {"AL", 1,
        {{"Algoritmos", "Algoritmos", "IdAlgoritmo, Descripcion, Algoritmo", 1,
            "El Modulo de Algoritmos fué Satisfactoriamente Clonado."}}},
    {"PG", 1,
        {{"Parametros", "Parametros", nullptr, 1,
            "El Modulo de Parametros Generales fué Satisfactoriamente Clonado."}}},
    {"PE", 111111,
        {{"TipifCer", "TipifCer", "idOperador, idLocalidad, idCentral, TipoRed, NivelCeramico", 1,
             "El Modulo de Planta Externa fué Satisfactoriamente Clonado."},
            {"TipifRed", "TipifRed", "idOperador, idLocalidad, idCentral, TipoRed, idDistrito, PorcCan, RedMural", 11,
                "El Modulo de Planta Externa fué Satisfactoriamente Cargado."},
            {"CostoInalam", "CostoInalam", "idOperador, idLocalidad, CostoLineaInalambrica", 111111,
                "El Modulo de Planta Externa fué Satisfactoriamente Cargado."}}},
    {"TX", 1,
        {{"RelacCentrales", "RelacCentrales",
            "IdOperador, IdLocalidad, IdCentral, Latitud, Longitud, Unidades, IdCentralSuperior, "
            "LatitudCentralSuperior, LongitudCentralSuperior, UnidadesCentralSuperior, LongitudLineaRecta, "
            "LongitudEnrutamiento, ClaseCentral, ClaseCentralSuperior",
            1, "El Modulo de Transmisión (Relacion Centrales) fué Satisfactoriamente Cargado."}}},
    {"CP", 7,
        {{"Facturacion", "Facturacion",
             "idOperador, idLocalidad, CantFacturasMes, CantRegistrosHora, CantRegistrosFactura, CostoProcDatosHora, "
             "CostoImpresionHoja, CostoEntregaHoja, DiasFondeo",
             1, "El Modulo de Capital (Facturación) fué Satisfactoriamente Clonado."},
            {"Sig", "SIG",
                "idOperador, idLocalidad, CostoCartografia, CostoInventarioRed, CostoConversion, CostoSoftware, "
                "CostoInterfaces",
                3, "El Modulo de Capital (Sig) fué Satisfactoriamente Clonado."},
            {"SistemasGestion", "SistemasGestion",
                "idOperador, idLocalidad, CostoSistFacturacion, CostoSistGeografico, CostoGestionSS7, "
                "CostoGestionAcceso, CostoReclamosDanos, CostoAtencionClientes",
                7, "El Modulo de Capital (Sistema Gestion) fué Satisfactoriamente Cargado."}}},
    {"TR", 3,
        {{"Trafico", "Trafico",
             "IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, idOperadorDestino, IdCentralDestino, "
             "Servicio, CantTrafico, ClaseCentralOrigen, ClaseCentralDestino",
             1, "El Modulo de Tráfico (Trafico) fué Satisfactoriamente Clonado."},
            {"Enrutamiento", "Enrutamiento",
                "IdOperador, IdLocalidad, idOperadorOrigen, IdCentralOrigen, IdOperadorDestino, IdCentralDestino, "
                "TipoRuta, ClaseCentralOrigen, ClaseCentralDestino",
                3, "El Modulo de Tráfico (Enrutamiento) fué Satisfactoriamente Clonado."}}},
    // Without these two a cloned scenario could never pass the run's load check.
    {"OP", 1,
        {{"BandasInalam", "BandasInalam",
            "IdOperador, IdLocalidad, FrecuenciaInferior, FrecuenciaSuperior, Consecutivo", 1,
            "El Modulo de Opex fué Satisfactoriamente Clonado."}}},
    {"IX", 1, {}},
};

// Every column of the table but the scenario's three keys.
QString otrasColumnas(const QString& tabla)
{
    // Names are quoted with Identificador and kept in schema order. clonarTabla uses the same list
    // for both the INSERT columns and the SELECT, so each value lines up with its column. Used
    // when a TablaClon gives no columnas (Parametros).
    QStringList r;
    for (const Columna& c : Esquema::Buscar(tabla)->columnas)
        if (c.nombre != u"IdVersion" && c.nombre != u"IdProyecto" && c.nombre != u"IdEscenario")
            r << Identificador(c.nombre);
    return r.join(QStringLiteral(", "));
}

// Outcome of one table in ClonarModulo: Copiada when this call copied it, Presente when the
// current scenario already had rows of it, SinDatos when the origin has none.
enum class Clon { Copiada, Presente, SinDatos };

} // namespace

bool ModulosEscenario::ExistenDatosParaClonar(const QString& tabla, int IdProyectoOrigen, int IdEscenarioOrigen)
{
    // IdVersion is not checked, so a row of any version of the origin counts. EXISTS stops at the
    // first match, so the value is 1 or 0 however many rows the origin holds.
    const int total = Consulta::Valor(m_con,
        QStringLiteral(
            "SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE IdProyecto = :p AND IdEscenario = :e) THEN 1 ELSE 0 END")
            .arg(Identificador(tabla)),
        {{QStringLiteral("p"), IdProyectoOrigen}, {QStringLiteral("e"), IdEscenarioOrigen}})
                          .toInt();
    // With no rows the user is warned with the name given, and the caller records SinDatos for
    // that table.
    if (total < 1) {
        avisar(QStringLiteral("No Existen Datos para Clonar en ") + tabla + QStringLiteral("."));
        return false;
    }
    return true;
}

bool ModulosEscenario::clonarTabla(const QString& tabla, const QString& columnas, const QString& select)
{
    Consulta q(m_con);
    q.Add(
        QStringLiteral("INSERT INTO %1 (IdVersion, IdProyecto, IdEscenario, %2)").arg(Identificador(tabla), columnas));
    // The three target keys come from claveSql() as :v, :p and :e, cast so the selected constants
    // have a type. The origin filter has no IdVersion, so every origin row of that project and
    // scenario is copied under the current version. columnas and select must list the same number
    // of values in the same order.
    q.Add(QStringLiteral("SELECT CAST(:v AS INTEGER), CAST(:p AS INTEGER), CAST(:e AS INTEGER), %1 FROM %2 "
                         "WHERE IdProyecto = :po AND IdEscenario = :eo")
              .arg(select, Identificador(tabla)));
    for (const auto& [n, v] : claveSql())
        q.Bind(n, v);
    q.Bind(QStringLiteral("po"), m_esc.IdProyectoOrigen.toInt())
        .Bind(QStringLiteral("eo"), m_esc.IdEscenarioOrigen.toInt());
    // Only the Centrales select names :o and :l, the current scenario's operator and locality, so
    // they are bound only when the text names them.
    if (select.contains(QStringLiteral(":o")))
        q.Bind(QStringLiteral("o"), m_esc.clave.IdOperador).Bind(QStringLiteral("l"), m_esc.clave.IdLocalidad);
    q.ExecSQL();
    contarFilas(tabla);
    return true;
}

void ModulosEscenario::ClonarModulo(const QString& IdModulo)
{
    // Linear search over kClones; the module codes there are distinct, so at most one entry
    // matches.
    const ModuloClon* m = nullptr;
    for (const ModuloClon& c : kClones)
        if (IdModulo == QLatin1String(c.modulo))
            m = &c;
    // An unknown module code copies nothing and only calls avisarCambio.
    if (!m) {
        avisarCambio();
        return;
    }
    // Every query below filters on both origin keys, so a scenario lacking either is told so and
    // left unchanged.
    if (m_esc.IdProyectoOrigen.isNull() || m_esc.IdEscenarioOrigen.isNull()) {
        m_ui.Informar(QStringLiteral("El Escenario Clonado no tiene Escenario Origen: no hay nada que Clonar."));
        return;
    }
    // A module already at completo is not copied again. A partial clone, such as PE at 11, passes
    // this check and reruns the loop, where tables already present are skipped.
    if (EstadoCargue(IdModulo) == m->completo) {
        m_ui.Informar(QStringLiteral("El Modulo ") + IdModulo + QStringLiteral(" ya fue Cargado."));
        return;
    }
    exigirVersion();
    const int po = m_esc.IdProyectoOrigen.toInt();
    const int eo = m_esc.IdEscenarioOrigen.toInt();
    if (m->tablas.empty()) {
        unidad([&] {
            // Interconnection copies nothing: it is loaded when the origin's is.
            const QVariant origen = Consulta::Valor(m_con,
                QStringLiteral("SELECT EstadoCargue FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e"
                               " AND IdModulo = :m"),
                {{QStringLiteral("p"), po}, {QStringLiteral("e"), eo}, {QStringLiteral("m"), IdModulo}});
            // A missing origin row gives a null QVariant, whose toInt() is 0, so it never equals
            // IX's completo of 1 and nothing is written.
            if (origen.toInt() != m->completo) {
                avisar(QStringLiteral("El Modulo ") + IdModulo
                    + QStringLiteral(" del Escenario Origen no ha sido Cargado."));
                return;
            }
            FijarEstadoCargue(IdModulo, m->completo);
            exito(QStringLiteral("El Modulo de Interconexión fué Satisfactoriamente Clonado."));
        });
        return;
    }
    // Each table (copy and state) in its own transaction. A table's state is
    // written only while every earlier table of the module is there.
    bool completo = true;
    // True once any table was copied in this call, not merely found present; only PE reads it.
    bool copiado = false;
    for (const TablaClon& t : m->tablas) {
        unidad([&] {
            const QString tabla = QString::fromLatin1(t.tabla);
            Clon r = Clon::Copiada;
            // Rows under the current version, project and scenario mean an earlier run already
            // cloned this table, so it is not copied again.
            const int propias = Consulta::Valor(m_con,
                QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE IdVersion = :v AND IdProyecto = :p "
                               "AND IdEscenario = :e) THEN 1 ELSE 0 END")
                    .arg(Identificador(tabla)),
                claveSql())
                                    .toInt();
            if (propias > 0) {
                r = Clon::Presente; // a partial clone copied it before
            } else if (!ExistenDatosParaClonar(QString::fromLatin1(t.nombre), po, eo)) {
                r = Clon::SinDatos;
            } else {
                esperar(true);
                // A null columnas means every non-key column, as the schema lists them.
                const QString columnas = t.columnas ? QString::fromLatin1(t.columnas) : otrasColumnas(tabla);
                QString select = columnas;
                // Centrales rows take the current scenario's operator and locality in place of the
                // origin's. The two casts lead the select, and IdOperador and IdLocalidad lead the
                // insert's columns so both lists still match.
                if (tabla == u"Centrales")
                    select = QStringLiteral("CAST(:o AS INTEGER), CAST(:l AS VARCHAR(5)), ") + columnas;
                clonarTabla(tabla,
                    tabla == u"Centrales" ? QStringLiteral("IdOperador, IdLocalidad, ") + columnas : columnas, select);
                // Traffic is split under the current scenario's key in the same unit of work as
                // its copy.
                if (tabla == u"Trafico")
                    RepartirTraficoIXISP(m_con, m_esc.clave);
                esperar(false);
                copiado = true;
            }
            // A table without origin data writes no state and shows no message.
            if (r == Clon::SinDatos) {
                completo = false;
                return;
            }
            // Tables found present also write their state, so a rerun after a partial clone moves
            // the state forward.
            if (completo)
                FijarEstadoCargue(IdModulo, t.estado);
            if (r == Clon::Copiada)
                exito(QString::fromUtf8(t.mensaje));
        });
    }
    // Runs in its own unit after every table's unit, and only when this call copied at least one
    // PE table.
    if (IdModulo == u"PE" && copiado)
        unidad([&] { m_datos.GenerarParesMetro(m_esc.clave); });
}

} // namespace peln
