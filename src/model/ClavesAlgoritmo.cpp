/*
 * Keeps each algorithm list free of two keys that read as the same number. NumeroAlgoritmo turns a
 * key into the number the run uses. ExigirAlgoritmoUnico reads every key of one list, either a
 * scenario's Algoritmos or AlgoritmosOrg, and throws when another row has that number.
 * AplicarReglaAlgoritmos adds a save lock to a data set and hooks the check into its save,
 * building the scenario key from the row being saved.
 */
#include "ClavesAlgoritmo.h"

#include "Datos.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"

namespace peln {

std::optional<int> NumeroAlgoritmo(const QVariant& clave)
{
    if (clave.isNull())
        return std::nullopt;
    bool ok = false;
    // The key is read as text, trimmed and parsed, so "021" and " 21" both give 21; text such as
    // "2a" fails the parse and gives no number.
    const int numero = valores::ComoTexto(clave).trimmed().toInt(&ok);
    return ok ? std::optional<int>(numero) : std::nullopt;
}

void ExigirAlgoritmoUnico(Conexion& con, const ClaveEscenario* escenario, const QVariant& clave)
{
    const std::optional<int> numero = NumeroAlgoritmo(clave);
    // A key that is not a number is never refused, so non-numeric keys can repeat freely.
    if (!numero)
        return;
    const QString propia = valores::ComoTexto(clave);
    Consulta q(con);
    if (escenario) {
        q.Add(QStringLiteral("SELECT IdAlgoritmo FROM Algoritmos WHERE IdVersion = :v AND IdProyecto = :p AND "
                             "IdEscenario = :e ORDER BY IdAlgoritmo"));
        q.Bind(QStringLiteral("v"), escenario->IdVersion)
            .Bind(QStringLiteral("p"), escenario->IdProyecto)
            .Bind(QStringLiteral("e"), escenario->IdEscenario);
    } else {
        q.Add(QStringLiteral("SELECT IdAlgoritmo FROM AlgoritmosOrg ORDER BY IdAlgoritmo"));
    }
    q.Open();
    while (q.Next()) {
        const QString otra = valores::ComoTexto(q.Value(0));
        // The row being saved is skipped by exact text. For example, saving "021" while "21"
        // exists gives the same number, 21, so the save is refused.
        if (otra != propia && NumeroAlgoritmo(otra) == numero)
            throw ErrorUsuario(QStringLiteral("Ya existe el algoritmo %1 con el número %2. No se grabó.")
                                   .arg(otra.trimmed())
                                   .arg(*numero));
    }
}

void AplicarReglaAlgoritmos(DataSet& ds, bool escenario)
{
    // The lock makes a save wait for other sessions' saves of the table, so two sessions cannot
    // both pass the check with the same number.
    ds.SetBloqueoAlGrabar(true);
    ds.OnGrabar = [escenario](DataSet& d) {
        const QVariant clave = d.Valor(d.IndiceCampo(QStringLiteral("IdAlgoritmo")));
        if (!escenario) {
            ExigirAlgoritmoUnico(d.Connection(), nullptr, clave);
            return;
        }
        // Reads a key column of the row being saved as an int, to check it against the scenario's
        // own list.
        const auto entero
            = [&d](const char* campo) { return d.Valor(d.IndiceCampo(QString::fromLatin1(campo))).toInt(); };
        ClaveEscenario c;
        c.IdVersion = entero("IdVersion");
        c.IdProyecto = entero("IdProyecto");
        c.IdEscenario = entero("IdEscenario");
        ExigirAlgoritmoUnico(d.Connection(), &c, clave);
    };
}

} // namespace peln
