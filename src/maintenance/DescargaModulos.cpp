// The module unload: the two questions, the scenario's rows of the module's
// working tables, the load state back to 0 and the scenario marked not
// computed, all in one transaction. The outside plant goes through the loop
// unload dialog (DescargaBucles.cpp).

#include "ModulosEscenario.h"

#include "EstadoCalculo.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Dialecto.h"
#include "data/Interaccion.h"

namespace peln {

namespace {

// Line break that joins the lines of the questions and notices.
const QString kSalto = QStringLiteral("\r\n");

// Which load states count as something to unload; see acepta.
enum class Acepta { Uno, UnoOTres, MayorQueCero };

struct Descarga {
    const char* modulo;
    const char* nombre; // given to the questions
    Acepta acepta;
    const char* nada; // refusal
    // Working tables whose rows of the scenario are deleted. The list is empty for IX, which then
    // only has its state reset and its computed state cleared. It is also empty for PE, which goes
    // through the loop dialog instead.
    QStringList tablas;
};

// In the order the dispatcher compares the codes.
const Descarga kDescargas[] = {
    {"IX", "Interconexión", Acepta::Uno, "No hay nada para Descargar en el Modulo de Interconexión.", {}},
    {"PE", "Planta Externa", Acepta::MayorQueCero, "No hay nada para Descargar en el Modulo de Planta Externa.", {}},
    {"CP", "Capital", Acepta::MayorQueCero, "No hay nada para Descargar en el Modulo de Capital.",
        {"Facturacion", "Sig", "SistemasGestion"}},
    {"TR", "Tráfico", Acepta::MayorQueCero, "No hay nada para Descargar en el Modulo de Tráfico.",
        {"Trafico", "Enrutamiento"}},
    {"AL", "Algoritmos", Acepta::Uno, "No hay nada para Descargar en el Modulo de Algoritmos.", {"Algoritmos"}},
    {"PG", "Parametros Generales", Acepta::Uno, "No hay nada para Descargar en el Modulo de Parametros Generales.",
        {"Parametros"}},
    {"CX", "Conmutación", Acepta::Uno, "No hay nada para Descargar en el Modulo de Conmutación.", {"Centrales"}},
    {"TX", "Relación Centrales y Sistemas de Transmisión", Acepta::UnoOTres,
        "No hay nada para Descargar en el Modulo de Transmisión.", {"RelacCentrales"}},
    {"OP", "Opex", Acepta::Uno, "No hay nada para Descargar en el Modulo de Operación.", {"BandasInalam"}},
};

// For example, TX with state 3 is accepted and with state 2 refused. CP with state 5 is accepted,
// and a one-part module with state 3 is refused. The last return is reached only for a value
// outside the enum.
bool acepta(Acepta a, int estado)
{
    switch (a) {
    case Acepta::Uno:
        return estado == 1;
    case Acepta::UnoOTres:
        return estado == 1 || estado == 3;
    case Acepta::MayorQueCero:
        return estado > 0;
    }
    return false;
}

} // namespace

// Both questions must be answered Yes; a No to the first returns before the second is asked. The
// scenario reads as its name followed by the project id: a scenario named Base in project 12 gives
// "Base(12).".
bool ModulosEscenario::ConfirmarDescargue(const QString& nombre)
{
    const QString escenario
        = m_esc.Nombre + QStringLiteral("(") + QString::number(m_esc.clave.IdProyecto) + QStringLiteral(").");
    if (!m_ui.Preguntar(QStringLiteral("Desea Realizar el Descargue para el Modulo de ") + nombre + QStringLiteral(".?")
            + kSalto + QStringLiteral("Sí lo descarga, se perderan los datos Calculados asociados con el Escenario ")
            + escenario + kSalto + QStringLiteral("Realmente desea Hacerlo ?.")))
        return false;
    return m_ui.Preguntar(QStringLiteral("Realmente desea Hacerlo ?.") + kSalto
        + QStringLiteral("Sí Descarga el Modulo de ") + nombre
        + QStringLiteral(", se perderan los datos Calculados asociados con el Escenario ") + escenario);
}

void ModulosEscenario::InvalidarCalculoEscenario(int IdProyecto, int IdEscenario)
{
    HabilitarEscenario(m_con, IdProyecto, IdEscenario);
}

// Runs inside the caller's unit in this order: the rows first, then load state 0, then the
// computed state cleared.
void ModulosEscenario::descargarTablas(const QString& IdModulo, const QStringList& tablas)
{
    esperar(true);
    // By the scenario's key alone: cloned rows keep the origin's operator and locality.
    for (const QString& t : tablas)
        Consulta::Ejecutar(m_con,
            QStringLiteral("DELETE FROM %1 WHERE IdVersion = :v AND IdProyecto = :p AND IdEscenario = :e")
                .arg(Identificador(t)),
            claveSql());
    FijarEstadoCargue(IdModulo, 0);
    InvalidarCalculoEscenario(m_esc.clave.IdProyecto, m_esc.clave.IdEscenario);
    esperar(false);
}

void ModulosEscenario::DescargarModulo(const QString& IdModulo)
{
    // A code with no row in kDescargas falls out of the loop and does nothing, with no message.
    for (const Descarga& d : kDescargas) {
        if (IdModulo != QString::fromLatin1(d.modulo))
            continue;
        // Nothing to unload gives a notice, and the method returns without asking anything.
        if (!acepta(d.acepta, EstadoCargue(IdModulo))) {
            m_ui.Informar(QString::fromUtf8(d.nada));
            return;
        }
        if (!ConfirmarDescargue(QString::fromUtf8(d.nombre)))
            return;
        descargarConfirmado(IdModulo);
        return;
    }
}

void ModulosEscenario::descargarConfirmado(const QString& IdModulo)
{
    // PE only opens the loop dialog, and only when one is set; the dialog's own buttons do the
    // unload.
    if (IdModulo == u"PE") {
        if (DialogoDescargarBucles)
            DialogoDescargarBucles();
        return;
    }
    for (const Descarga& d : kDescargas)
        if (IdModulo == QString::fromLatin1(d.modulo)) {
            // Each module runs in its own unit, and the success text is recorded after the unit
            // returns.
            unidad([&] { descargarTablas(IdModulo, d.tablas); });
            m_hechos << QStringLiteral("El Modulo de ") + QString::fromUtf8(d.nombre)
                    + QStringLiteral(" fué Descargado.");
        }
}

bool ModulosEscenario::Descargar(const QString& IdModulo)
{
    m_operacion = QStringLiteral("Descargar Modulos");
    return accion([&] { DescargarModulo(IdModulo); });
}

bool ModulosEscenario::DescargarTodos()
{
    m_operacion = QStringLiteral("Descargar Modulos");
    const auto todos = [&] {
        // One checklist of the modules that have something to unload, headed by those that
        // have nothing; no transaction is open while it waits.
        QStringList encabezado, preguntas, elegibles;
        // Visits the modules in CodigosModulos order, and a code without a kDescargas row is
        // skipped silently. elegibles and preguntas grow together, so the i-th answer belongs to
        // the i-th eligible module.
        for (const QString& m : CodigosModulos())
            for (const Descarga& d : kDescargas) {
                if (m != QString::fromLatin1(d.modulo))
                    continue;
                if (!acepta(d.acepta, EstadoCargue(m))) {
                    encabezado << QString::fromUtf8(d.nada);
                    continue;
                }
                elegibles << m;
                preguntas << QStringLiteral("Descargar el Modulo de ") + QString::fromUtf8(d.nombre);
            }
        // When nothing is eligible, the refusals are shown as one notice and no question is asked.
        if (preguntas.isEmpty()) {
            if (!encabezado.isEmpty())
                m_ui.Informar(encabezado.join(kSalto));
            return;
        }
        encabezado << QStringLiteral("Sí los descarga, se perderan los datos Calculados asociados con el Escenario ")
                + m_esc.Nombre + QStringLiteral("(") + QString::number(m_esc.clave.IdProyecto) + QStringLiteral(").")
                   << QStringLiteral("Marque los Descargues que desea Realizar.");
        // The checklist shows the refusals first, then the warning with the scenario's name and
        // project, then the instruction. If the answer list is shorter than the module list, the
        // missing answers count as No.
        const std::vector<bool> respuestas
            = m_ui.PreguntarVarias(encabezado.join(kSalto), preguntas, QStringLiteral("Descargar Todos"));
        for (int i = 0; i < elegibles.size(); ++i)
            if (static_cast<size_t>(i) < respuestas.size() && respuestas[static_cast<size_t>(i)])
                descargarConfirmado(elegibles[i]);
    };
    // Exclusive mode, unlike the single-module buttons, which use the default Compartido.
    return accion(todos, BloqueoSesion::Modo::Exclusivo, QStringLiteral("Descargar Todos"));
}

} // namespace peln
