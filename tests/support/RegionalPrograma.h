#pragma once
// The regional setting the program sets at start, in force for the life of a test,
// whatever the machine's locale (the tests run under C). The previous setting returns after.

#include "data/Regional.h"

#include <QLocale>

namespace peln::prueba {

struct RegionalPrograma {
    RegionalPrograma() { FijarConfiguracionRegional(); }
    ~RegionalPrograma()
    {
        Regional::Establecer(m_anterior);
        QLocale::setDefault(m_locale);
    }
    RegionalPrograma(const RegionalPrograma&) = delete;
    RegionalPrograma& operator=(const RegionalPrograma&) = delete;

private:
    Regional m_anterior = Regional::Actual();
    QLocale m_locale = QLocale();
};

} // namespace peln::prueba
