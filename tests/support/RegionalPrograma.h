#pragma once
// The regional setting the program sets at start, in force for the life of a test,
// whatever the machine's locale (the tests run under C). The previous default returns after.

#include "data/Regional.h"

#include <QLocale>

namespace peln::prueba {

struct RegionalPrograma {
    RegionalPrograma() { FijarConfiguracionRegional(); }
    ~RegionalPrograma() { QLocale::setDefault(m_anterior); }
    RegionalPrograma(const RegionalPrograma&) = delete;
    RegionalPrograma& operator=(const RegionalPrograma&) = delete;

private:
    QLocale m_anterior = QLocale();
};

} // namespace peln::prueba
