#pragma once
// What a reader of a printed PDF sees of its figures: the text poppler's pdftotext takes out of it.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace peln::prueba {

inline bool HayPdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The PDF's text, each page's rows on their lines; a null string when pdftotext fails.
inline QString TextoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every figure in a text: a run of digits with their grouping and decimal marks and sign, or of
// fill marks "#".
inline QStringList Cifras(const QString& texto)
{
    static const QRegularExpression cifra(QStringLiteral("-?[0-9#][0-9.,#]*"));
    QStringList r;
    for (auto it = cifra.globalMatch(texto); it.hasNext();)
        r << it.next().captured(0);
    return r;
}

} // namespace peln::prueba
