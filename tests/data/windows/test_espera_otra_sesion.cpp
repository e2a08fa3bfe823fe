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
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace peln;
using namespace peln::prueba;

namespace {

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
    for (const bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "Cancelar" : "la otra termina");
        BaseDatosPrueba bd;
        Conexion otra;
        otra.Abrir(bd.cadena());
        std::optional<Transaccion> ajena(std::in_place, otra);
        Consulta::Ejecutar(otra, QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (1, 'de otra')"));

        DialogosMensaje dialogos;
        QString visto;
        bool modal = false;
        // What the user does once the box is up: reads it, then presses "Cancelar" or waits for the
        // other session to end.
        QTimer mirar;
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
                ajena->Commit();
            }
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
        EXPECT_TRUE(visto.startsWith(
            QStringLiteral("Otra sesión (otro usuario u otra ventana del programa) escribe en la base de datos: esta "
                           "operación espera su turno desde hace ")))
            << visto.toStdString();
        EXPECT_TRUE(visto.endsWith(QStringLiteral("Si la cancela, no se cambia nada."))) << visto.toStdString();
        EXPECT_TRUE(modal);
        EXPECT_EQ(CajaEspera(), nullptr) << "the box goes with the wait";
        ajena.reset();
        const QString monedas = QStringLiteral("SELECT COUNT(*) FROM Monedas WHERE idMoneda = 2");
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
