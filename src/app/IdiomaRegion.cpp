#include "IdiomaRegion.h"

#include "data/Regional.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace peln {

bool AplicarIdiomaYRegion(QCoreApplication& aplicacion)
{
    FijarConfiguracionRegional();
    // Installed once: a second call finds its translator already in place.
    if (aplicacion.findChild<QTranslator*>(QStringLiteral("traduccionQt")))
        return true;
    auto* qt = new QTranslator(&aplicacion);
    qt->setObjectName(QStringLiteral("traduccionQt"));
    if (!qt->load(LocaleRegional(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace peln
