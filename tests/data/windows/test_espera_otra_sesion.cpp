// A long operation that meets another session's write on a shared embedded database: the user sees
// a box saying that it waits, with "Cancelar"; the box goes when the wait ends, either way.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/EsperaEscritura.h"
#include "data/Transaccion.h"
#include "data/windows/DialogosMensaje.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace peln;
using namespace peln::prueba;

namespace {

// Looks for the wait box among the top-level widgets by its object name. It gives nullptr when no
// box is open, which the tests use to check that the box went away with the wait.
QProgressDialog* CajaEspera()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->objectName() == u"dlgEsperaOtraSesion")
            return d;
    return nullptr;
}

} // namespace

TEST(EsperaOtraSesion, LaCajaDiceQueEsperaYCancelarNoCambiaNada)
{
    if (EnPostgres())
        GTEST_SKIP() << "PostgreSQL escribe junto a otras sesiones";
    // Runs twice, each time on a fresh database: once the user presses "Cancelar", once the other
    // session commits and frees the database.
    for (const bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "Cancelar" : "la otra termina");
        BaseDatosPrueba bd;
        Conexion otra;
        otra.Abrir(bd.cadena());
        // The other connection's open transaction with an insert holds the write lock that makes
        // this session wait. It is kept in an optional so it can be ended by reset() after the
        // checks, in either case.
        std::optional<Transaccion> ajena(std::in_place, otra);
        Consulta::Ejecutar(otra, QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (1, 'de otra')"));

        DialogosMensaje dialogos;
        QString visto;
        bool modal = false;
        // What the user does once the box is up: reads it, then presses "Cancelar" or waits for the
        // other session to end.
        QTimer mirar;
        // Polls every 50 ms while this session is blocked, so the test needs the wait to keep Qt's
        // event loop turning. Once "visto" is filled, the guard lets the lambda act only on the
        // first tick where the box is visible.
        QObject::connect(&mirar, &QTimer::timeout, [&] {
            QProgressDialog* caja = CajaEspera();
            if (!caja || !caja->isVisible() || !visto.isEmpty())
                return;
            visto = caja->labelText();
            modal = caja->isModal();
            if (cancelar) {
                QPushButton* boton = caja->findChild<QPushButton*>();
                ASSERT_NE(boton, nullptr);
                EXPECT_EQ(boton->text(), QStringLiteral("&Cancelar"));
                QTest::mouseClick(boton, Qt::LeftButton);
            } else {
                // Committing the other transaction releases its lock, so this session's insert can
                // finish.
                ajena->Commit();
            }
        });
        mirar.start(50);
        QString error;
        {
            // The wait object lives only in this block; once it is gone, the box must be gone as
            // well.
            EsperaOtraSesion espera(bd.con(), dialogos);
            try {
                Transaccion t(bd.con());
                Consulta::Ejecutar(
                    bd.con(), QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (2, 'de esta')"));
                t.Commit();
            } catch (const ErrorUsuario& e) {
                error = e.texto();
            }
        }
        mirar.stop();
        EXPECT_TRUE(visto.startsWith(
            QStringLiteral("Otra sesión (otro usuario u otra ventana del programa) escribe en la base de datos: esta "
                           "operación espera su turno desde hace ")))
            << visto.toStdString();
        EXPECT_TRUE(visto.endsWith(QStringLiteral("Si la cancela, no se cambia nada."))) << visto.toStdString();
        EXPECT_TRUE(modal);
        EXPECT_EQ(CajaEspera(), nullptr) << "the box goes with the wait";
        ajena.reset();
        const QString monedas = QStringLiteral("SELECT COUNT(*) FROM Monedas WHERE idMoneda = 2");
        // When cancelled, the error tells the user the wait was dropped, without the database's
        // raw "locked" text, and row 2 was never written. Otherwise no error comes and the row is
        // stored.
        if (cancelar) {
            EXPECT_TRUE(error.contains(QStringLiteral("se dejó de esperar"))) << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("locked"))) << error.toStdString();
            EXPECT_EQ(Consulta::Valor(bd.con(), monedas).toInt(), 0);
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(Consulta::Valor(bd.con(), monedas).toInt(), 1);
        }
    }
}

// The box opens whole inside the screen, even over a window near the screen's right edge, in front;
// "Cancelar" is the user's choice: the message that follows is a notice, not an error, and does not
// say the database is busy.
TEST(EsperaOtraSesion, LaCajaSeVeEnteraYCancelarSeInformaSinError)
{
    if (EnPostgres())
        GTEST_SKIP() << "PostgreSQL escribe junto a otras sesiones";
    BaseDatosPrueba bd;
    Conexion otra;
    otra.Abrir(bd.cadena());
    std::optional<Transaccion> ajena(std::in_place, otra);
    Consulta::Ejecutar(otra, QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (1, 'de otra')"));

    QWidget dueno;
    // The owner sits 300 px from the right edge of the free screen area and is 280 px wide, so a
    // box centred on it would pass the edge; the box must still fit whole.
    const QRect libre = dueno.screen()->availableGeometry();
    dueno.setGeometry(libre.right() - 300, libre.top() + 40, 280, 200);
    dueno.show();
    DialogosMensaje dialogos(&dueno);
    QRect caja;
    bool activa = false;
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, [&] {
        QProgressDialog* d = CajaEspera();
        if (!d || !d->isVisible() || caja.isValid())
            return;
        caja = d->frameGeometry();
        // Records whether the box is the active modal widget, that is, in front of the owner.
        activa = QApplication::activeModalWidget() == d;
        QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    mirar.start(50);
    QString error;
    {
        EsperaOtraSesion espera(bd.con(), dialogos);
        try {
            Transaccion t(bd.con());
            Consulta::Ejecutar(
                bd.con(), QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (2, 'de esta')"));
            t.Commit();
        } catch (const ErrorUsuario& e) {
            error = e.texto();
        }
    }
    mirar.stop();
    ASSERT_TRUE(caja.isValid());
    EXPECT_TRUE(libre.contains(caja)) << caja.x() << "," << caja.y() << " " << caja.width() << "x" << caja.height();
    EXPECT_TRUE(activa);

    // The window shows the message as it shows any error of the operation.
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QString texto;
    // A zero-delay shot runs inside the message box's own event loop: it reads the icon and text,
    // then accepts the box so Error() returns.
    QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icono = m->icon();
            texto = m->text();
            m->accept();
        }
    });
    dialogos.Error(error);
    // The cancel message is shown as information and starts with "Operación cancelada".
    EXPECT_EQ(icono, QMessageBox::Information);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Operación cancelada"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ocupada"))) << texto.toStdString();
}
