#pragma once
// What the program fixes at start, before any window exists: its one regional setting
// (numbers, dates, list separator; the machine's settings play no part) and Qt's own
// texts (file, print and message dialogs, their buttons) in Spanish.

class QCoreApplication;

namespace peln {

// False when Qt's Spanish translations are not installed: those dialogs then stay in English.
bool AplicarIdiomaYRegion(QCoreApplication& aplicacion);

} // namespace peln
