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
// Whether it stopped at a limit of its own (an entity that expands too far) in a text
// that may well be XML: the reason then names the limit.
bool EsLimiteXml(const QXmlStreamReader& x);
// The longest name of an element or attribute the XML reader takes, in characters.
constexpr int MaxNombreXml = 4096;

} // namespace peln
