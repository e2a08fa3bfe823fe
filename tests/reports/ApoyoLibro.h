#pragma once
// Helpers of the workbook tests: a fixed locale, file contents, and
// LibreOffice's headless conversion with a private profile.

#include "RegionalPrograma.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace peln::prueba {

inline QByteArray Contenido(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Escribir(const QString& archivo, const QByteArray& datos)
{
    QFile f(archivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(datos);
}

inline bool HaySoffice()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// LibreOffice's CSV filter: comma, double quote, UTF-8, from line 1, texts quoted
// only where needed, cells as shown, the sheet numbered `hoja`.
inline QString FiltroCsvSoffice(int hoja)
{
    return QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,%1").arg(hoja);
}

// Converts `archivo` with LibreOffice to `filtro` ("csv:Text - txt - csv (StarCalc):44,34,76,1", "xls")
// in `carpeta`; the path of the result, or empty on failure.
inline QString ConvertirConSoffice(
    const QString& archivo, const QString& filtro, const QString& extension, const QString& carpeta)
{
    QTemporaryDir perfil;
    QProcess p;
    p.start(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + perfil.path(), QStringLiteral("--headless"),
            QStringLiteral("--convert-to"), filtro, QStringLiteral("--outdir"), carpeta, archivo});
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    // With a sheet chosen, LibreOffice adds the sheet's name to the file's.
    const QString base = QFileInfo(archivo).completeBaseName();
    for (const QString& n : QDir(carpeta).entryList({base + QStringLiteral("*.") + extension}, QDir::Files))
        return QDir(carpeta).filePath(n);
    return {};
}

} // namespace peln::prueba
