#pragma once
// The reasons the zip and XML libraries give, in Spanish: their own texts ("No such
// file", "Premature end of document") would put English inside the program's messages.

#include <QString>

class QXmlStreamReader;

namespace peln {

// A libzip error (ZIP_ER_*), with the system's errno where the library gives one.
QString MotivoZip(int codigoZip, int codigoSistema = 0);
// Why the XML reader stopped, with the line and column.
QString MotivoXml(const QXmlStreamReader& x);

} // namespace peln
