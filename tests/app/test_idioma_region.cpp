// The regional setting and the language the program fixes at start, checked under the
// C locale the tests run in: nothing here depends on the machine's settings.

#include "app/IdiomaRegion.h"
#include "data/Regional.h"
#include "data/windows/Numerico.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace peln;

TEST(IdiomaRegion, ElProgramaFijaSuConfiguracionYLosDialogosDeQtEnEspanol)
{
    const QLocale anterior;
    ASSERT_TRUE(AplicarIdiomaYRegion(*QCoreApplication::instance()))
        << "faltan las traducciones de Qt (paquete qt6-translations-l10n)";

    EXPECT_EQ(QLocale().toString(1553182.66, 'f', 2), QStringLiteral("1.553.182,66"));
    EXPECT_EQ(QLocale().toString(0.08, 'f', 2), QStringLiteral("0,08"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), FormatoFecha()), QStringLiteral("14/dic/2026"));
    EXPECT_EQ(SeparadorLista(), QChar(u';'));
    EXPECT_EQ(SeparadorDecimal(), QChar(u','));

    QMessageBox caja;
    caja.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(caja.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));

    // A second call installs nothing more.
    EXPECT_TRUE(AplicarIdiomaYRegion(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);

    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(anterior);
}
