// The outside-plant unload: the loops of a version, operator and locality are
// shared by every scenario bound to them, so PE is unloaded either for the
// current scenario alone (the loops stay) or for every scenario that uses them
// (the loops go), never for scenarios of another user's project.

#include "ModulosEscenario.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Interaccion.h"

namespace peln {

// Matches scenarios by the current scenario's operator, locality and version only, so scenarios of
// every project come back, other users' projects included. EstadoCargue >= 1 also takes a partly
// loaded PE, for example a state of 100 with only one loop table loaded.
QString ModulosEscenario::SqlEscenariosConBucles()
{
    // Outer joins for the names: a scenario whose locality or version row is missing still
    // uses the loops and must be listed, or it would keep its state after they are gone.
    return QStringLiteral(
        "SELECT m.IdProyecto, p.Nombre AS NombreProyecto, m.IdEscenario, m.EstadoCargue, e.IdOperador,"
        " e.IdLocalidad AS idlocalidad, c.NombreCiudad AS nombreciudad, e.IdVersion, v.Nombre AS nombre,"
        " m.IdModulo, m.EstadoCalculo, p.IdUsuario\n"
        "FROM EscenarioModulos m\n"
        " INNER JOIN Escenarios e ON e.IdProyecto = m.IdProyecto AND e.IdEscenario = m.IdEscenario\n"
        " LEFT JOIN Proyectos p ON p.IdProyecto = m.IdProyecto\n"
        " LEFT JOIN Ciudades c ON c.CodCiudad = e.IdLocalidad\n"
        " LEFT JOIN Versiones v ON v.IdVersion = e.IdVersion\n"
        "WHERE m.IdModulo = 'PE' AND m.EstadoCargue >= 1 AND e.IdOperador = :IdOperador"
        " AND e.IdLocalidad = :IdLocalidad AND e.IdVersion = :IdVersion\n"
        "ORDER BY m.IdProyecto, m.IdEscenario");
}

// Binds the three keys of the current scenario and turns each row into one entry, in the query's
// project and scenario order. Only some of the selected columns are read. An owner that is null,
// as when the LEFT JOIN finds no project row, comes back as an empty string, and UnloadAllPE does
// not count an empty owner as another user.
std::vector<EscenarioConBucles> ModulosEscenario::EscenariosConBucles() const
{
    std::vector<EscenarioConBucles> r;
    Consulta q(m_con);
    q.Add(SqlEscenariosConBucles());
    q.Bind(QStringLiteral("IdOperador"), m_esc.clave.IdOperador)
        .Bind(QStringLiteral("IdLocalidad"), m_esc.clave.IdLocalidad)
        .Bind(QStringLiteral("IdVersion"), m_esc.clave.IdVersion);
    q.Open();
    while (q.Next()) {
        EscenarioConBucles f;
        f.IdProyecto = q.Value(QStringLiteral("IdProyecto")).toInt();
        f.IdEscenario = q.Value(QStringLiteral("IdEscenario")).toInt();
        f.EstadoCargue = q.Value(QStringLiteral("EstadoCargue")).toInt();
        f.NombreProyecto = q.Value(QStringLiteral("NombreProyecto")).toString();
        f.IdUsuario = q.Value(QStringLiteral("IdUsuario")).toString();
        f.IdVersion = q.Value(QStringLiteral("IdVersion")).toInt();
        f.IdOperador = q.Value(QStringLiteral("IdOperador")).toInt();
        f.IdLocalidad = q.Value(QStringLiteral("idlocalidad")).toString();
        r.push_back(f);
    }
    q.Close();
    return r;
}

// Deletes the scenario's rows of the three PE working tables, then sets its PE load state to 0 and
// clears its computed state. The shared Bucles rows are not touched here. It opens no transaction
// of its own, so it runs inside the caller's unit.
void ModulosEscenario::descargarPE(int IdVersion, int IdProyecto, int IdEscenario)
{
    for (const char* t : {"CostoInalam", "TipifRed", "TipifCer"})
        Consulta::Ejecutar(m_con,
            QStringLiteral("DELETE FROM %1 WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e")
                .arg(QString::fromLatin1(t)),
            {{QStringLiteral("v"), IdVersion}, {QStringLiteral("p"), IdProyecto}, {QStringLiteral("e"), IdEscenario}});
    Consulta::Ejecutar(m_con,
        QStringLiteral("UPDATE EscenarioModulos SET EstadoCargue = 0 WHERE IdProyecto = :p AND IdEscenario = :e"
                       " AND IdModulo = 'PE'"),
        {{QStringLiteral("p"), IdProyecto}, {QStringLiteral("e"), IdEscenario}});
    InvalidarCalculoEscenario(IdProyecto, IdEscenario);
}

bool ModulosEscenario::UnloadPE()
{
    // Names the work for the scenario's lock before accion runs it.
    m_operacion = QStringLiteral("Descargar Bucles");
    return accion([&] {
        unidad([&] {
            esperar(true);
            const ClaveEscenario& c = m_esc.clave;
            descargarPE(c.IdVersion, c.IdProyecto, c.IdEscenario);
            esperar(false);
        });
        m_hechos << QStringLiteral("El Modulo de Planta Externa fué Descargado.");
    });
}

bool ModulosEscenario::UnloadAllPE()
{
    // The list is read once, before any unit, and the same list drives both the ownership check
    // and the unloads. Owners are compared without case, and an empty owner does not block. Each
    // blocking project is named once: two scenarios of project 7 owned by user X give a single "7
    // (X)".
    const std::vector<EscenarioConBucles> lista = EscenariosConBucles();
    QStringList ajenos;
    for (const EscenarioConBucles& f : lista)
        if (f.IdUsuario.compare(m_usuario, Qt::CaseInsensitive) != 0 && !f.IdUsuario.isEmpty()) {
            const QString p = QStringLiteral("%1 (%2)").arg(f.IdProyecto).arg(f.IdUsuario);
            if (!ajenos.contains(p))
                ajenos << p;
        }
    if (!ajenos.isEmpty()) {
        m_ui.Error(QStringLiteral("Imposible Descargar para Todos: los Bucles también los usan Escenarios de "
                                  "Proyectos de otros Usuarios.")
            + QStringLiteral("\r\n") + QStringLiteral("Proyectos: ") + ajenos.join(QStringLiteral(", "))
            + QStringLiteral("."));
        // Refused before any unit runs, so nothing is deleted.
        return false;
    }
    m_operacion = QStringLiteral("Descargar Bucles");
    return accion([&] {
        // One unit covers the loops and every listed scenario. The loops are deleted by the
        // version filter first, then each scenario's PE rows and state, so a failure part way
        // leaves none of them done.
        unidad([&] {
            esperar(true);
            Consulta::Ejecutar(m_con,
                QStringLiteral("DELETE FROM Bucles WHERE IdVersion = :v AND IdOperador = :o AND IdLocalidad = :l"),
                filtroVersion());
            for (const EscenarioConBucles& f : lista)
                descargarPE(f.IdVersion, f.IdProyecto, f.IdEscenario);
            esperar(false);
        });
        m_hechos << QStringLiteral("Los Bucles y el Modulo de Planta Externa de los Escenarios que los usan fueron "
                                   "Descargados.");
    });
}

} // namespace peln
