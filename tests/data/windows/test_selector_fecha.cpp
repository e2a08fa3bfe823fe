// The date field: shows dates as the regional setting writes them, keeps what a user
// types (with the month as a number or a name), refuses a text that is no date, and
// opens its calendar on the field's date or on today's month.

#include "ModulosPrueba.h"
#include "RegionalPrograma.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Modulo.h"
#include "data/windows/ControlesDatos.h"

#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace peln;

namespace {

struct SelectorFechaTest : ::testing::Test, peln::prueba::ModulosPrueba {
    peln::prueba::RegionalPrograma regional;
    QWidget ventana;
    SelectorFecha* fecha = new SelectorFecha(&ventana);
    QLineEdit* otro = new QLineEdit(&ventana);
    QStringList errores;

    void SetUp() override
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
                           "(1, 'V1', '2024-06-03', '2024-12-31')"));
        db.qryVersiones.Open();
        fecha->SetDataField(QStringLiteral("VigenciaDesde"));
        fecha->SetDataSource(modulo.DS(QStringLiteral("DSVersiones")));
        fecha->AlError = [this](const QString& m) { errores << m; };
        ventana.show();
    }
    QVariant guardado() { return db.qryVersiones.Valor(db.qryVersiones.IndiceCampo(QStringLiteral("VigenciaDesde"))); }
    // Types into the emptied field and leaves it with Tab, as a user does.
    void teclear(const QString& texto)
    {
        fecha->setFocus();
        fecha->selectAll();
        QTest::keyClick(fecha, Qt::Key_Delete);
        QTest::keyClicks(fecha, texto);
        QTest::keyClick(fecha, Qt::Key_Return);
    }
};

TEST_F(SelectorFechaTest, MuestraEscribeYRechazaComoElUsuarioEspera)
{
    EXPECT_EQ(fecha->text(), QStringLiteral("3/jun/2024"));
    EXPECT_EQ(fecha->date(), QDate(2024, 6, 3));
    db.qryVersiones.Edit();

    const struct {
        const char* tecleado;
        QDate fecha;
        const char* mostrado;
    } casos[] = {
        {"15/12/2026", QDate(2026, 12, 15), "15/dic/2026"},
        {"1/ene/2025", QDate(2025, 1, 1), "1/ene/2025"},
        {"28-02-2027", QDate(2027, 2, 28), "28/feb/2027"},
        // Two digits of year: the century within fifty years of today, and the field says which.
        {"31/12/99", QDate(1999, 12, 31), "31/dic/1999"},
        {"28-02-27", QDate(2027, 2, 28), "28/feb/2027"},
    };
    for (const auto& c : casos) {
        teclear(QString::fromUtf8(c.tecleado));
        EXPECT_EQ(guardado().toDate(), c.fecha) << c.tecleado;
        EXPECT_EQ(fecha->text(), QString::fromUtf8(c.mostrado)) << c.tecleado;
    }
    EXPECT_TRUE(errores.isEmpty()) << errores.join(u'|').toStdString();

    // A text that is no date is refused and the stored date comes back.
    teclear(QStringLiteral("31/02/2027"));
    EXPECT_EQ(guardado().toDate(), QDate(2027, 2, 28));
    EXPECT_EQ(fecha->text(), QStringLiteral("28/feb/2027"));
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains(QStringLiteral("31/02/2027")));

    // Emptied, the date is null.
    teclear(QString());
    EXPECT_TRUE(guardado().isNull());
    EXPECT_TRUE(fecha->EsNula());

    // A save while the field still has the focus keeps what was typed.
    fecha->setFocus();
    QTest::keyClicks(fecha, QStringLiteral("2/3/2026"));
    db.qryVersiones.Post();
    EXPECT_EQ(
        Consulta::Valor(bd.con(), QStringLiteral("SELECT VigenciaDesde FROM Versiones WHERE IdVersion = 1")).toDate(),
        QDate(2026, 3, 2));
}

TEST_F(SelectorFechaTest, ElCalendarioAbreEnLaFechaOEnElMesDeHoy)
{
    db.qryVersiones.Edit();
    fecha->AbrirCalendario();
    EXPECT_TRUE(fecha->Calendario()->isVisible());
    EXPECT_EQ(fecha->Calendario()->yearShown(), 2024);
    EXPECT_EQ(fecha->Calendario()->monthShown(), 6);
    emit fecha->Calendario()->activated(QDate(2026, 12, 15));
    EXPECT_FALSE(fecha->Calendario()->isVisible());
    EXPECT_EQ(guardado().toDate(), QDate(2026, 12, 15));
    EXPECT_EQ(fecha->text(), QStringLiteral("15/dic/2026"));

    // An empty field opens on today's month, not on the first date the calendar knows.
    teclear(QString());
    fecha->AbrirCalendario();
    EXPECT_EQ(fecha->Calendario()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(fecha->Calendario()->monthShown(), QDate::currentDate().month());
    fecha->Calendario()->hide();
}

} // namespace
