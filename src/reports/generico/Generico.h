#pragma once
// "Informe Genérico": the fixed list of tables a user may export whole, and the
// check that lets a typed name reach SQL only when the list holds it.

#include <QString>
#include <optional>
#include <vector>

namespace peln {

struct TablaGenerica {
    QString descripcion;
    QString tabla; // empty on the list's last, empty row
};

// The list as the window shows it: 125 tables, then one empty row.
const std::vector<TablaGenerica>& TablasGenericas();

// The typed name, as typed, when it is one of the listed tables (without regard to
// case); nothing for an empty text or a name the list does not hold.
std::optional<QString> TablaGenericaAceptada(const QString& texto);

// "Select * from " + the table.
QString SentenciaGenerica(const QString& tabla);

inline constexpr int MaxFilasGenerico = 65535;
// "Demasiados Registros para Mostrar (Max. 65535)."
QString MensajeDemasiadosRegistros();

} // namespace peln
