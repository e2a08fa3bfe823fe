// The regional setting and the language the program fixes at start, checked under the
// C locale the tests run in: nothing here depends on the machine's settings.

#include "app/IdiomaRegion.h"
#include "data/Regional.h"
#include "data/windows/Numerico.h"
#include "import/ReglasImportacion.h"
#include "reports/motor/Formatear.h"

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

// One setting serves every part: put a setting with "." as decimal separator in force and the
// grids' locale, the numeric fields, the list separator, the report formatters and the import's
// number reading all follow it; a date reads alike in a grid and in a report.
TEST(IdiomaRegion, UnSoloAjusteRegionalGobiernaTodasLasPartes)
{
    const Regional antes = Regional::Actual();
    const QLocale anterior;
    FijarConfiguracionRegional();
    const QDate fecha(2026, 9, 14);
    EXPECT_EQ(QLocale().toString(fecha, FormatoFecha()),
        FormatearFecha(QStringLiteral("d/mmm/yyyy"), QDateTime(fecha, QTime(0, 0))));

    Regional punto = Regional::Espanol();
    punto.decimal = u'.';
    punto.miles = u',';
    punto.lista = Regional::ListaPara(punto.decimal);
    Regional::Establecer(punto);
    bool ok = false;
    EXPECT_EQ(QLocale().toString(0.5, 'f', 1), QStringLiteral("0.5"));
    EXPECT_EQ(SeparadorDecimal(), QChar(u'.'));
    EXPECT_EQ(SeparadorLista(), QChar(u','));
    EXPECT_EQ(NumeroATexto(2.25), QStringLiteral("2.25"));
    EXPECT_EQ(FormatearNumero(QStringLiteral("0.00"), 2.25), QStringLiteral("2.25"));
    EXPECT_DOUBLE_EQ(importar::LeerNumero(QStringLiteral("0.4"), &ok), 0.4);
    EXPECT_TRUE(ok);

    Regional::Establecer(antes);
    EXPECT_EQ(SeparadorDecimal(), QChar(u','));
    EXPECT_EQ(NumeroATexto(2.25), QStringLiteral("2,25"));
    QLocale::setDefault(anterior);
}
