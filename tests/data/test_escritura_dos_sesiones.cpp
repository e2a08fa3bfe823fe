// Two sessions saving on one database: session A's save is held open inside its transaction while
// session B saves through its own data set. B waits its turn and then saves, or is refused with the
// true reason; no message shows the statement's text.

#include "BaseDatosPrueba.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "data/Transaccion.h"

#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::EnPostgres;

namespace {

void SinSentencia(const QString& texto)
{
    for (const char* palabra : {"SELECT", "UPDATE", "INSERT", "DELETE", "BEGIN", "WHERE"})
        EXPECT_FALSE(texto.contains(QLatin1String(palabra), Qt::CaseInsensitive)) << texto.toStdString();
}

enum class Fin { Graba, Refusa };

struct Caso {
    const char* nombre;
    int filaB; // the row B saves (A saves row 1)
    const char* campoB; // the column B changes
    bool aTerminaAntes; // A commits while B waits; otherwise A holds until B is done
    Fin sqlite, postgres;
    const char* mensaje; // part of B's refusal
};

} // namespace

TEST(EscrituraDosSesiones, LaSegundaSesionEsperaSuTurno)
{
    const Caso casos[] = {
        {"otra fila, A termina mientras B espera", 2, "Descripcion", true, Fin::Graba, Fin::Graba, ""},
        {"la misma fila, otra columna", 1, "Simbolo", true, Fin::Graba, Fin::Graba, ""},
        {"la misma fila y columna", 1, "Descripcion", true, Fin::Refusa, Fin::Refusa,
            "Otro usuario modificó este registro de la tabla Monedas"},
        {"otra fila, A no termina", 2, "Descripcion", false, Fin::Refusa, Fin::Graba,
            "escribe en la base de datos desde hace más de 5 segundos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion, Simbolo) VALUES (1, 'Uno', '$'), "
                           "(2, 'Dos', '$')"));
        std::promise<void> leido, adelante;
        std::optional<QString> refusado;
        QString guardado;
        // B lives in its own thread: a session is used where it was opened.
        std::thread b([&] {
            Conexion con;
            con.Abrir(bd.cadena());
            DataSet ds(con, QStringLiteral("Monedas"));
            ds.SetSQL(QStringLiteral("Select * from Monedas order by idMoneda"));
            ds.Open();
            ds.Locate(QStringLiteral("idMoneda"), c.filaB);
            ds.Edit();
            ds.FieldByName(QString::fromLatin1(c.campoB)).SetValue(QStringLiteral("de B"));
            leido.set_value();
            adelante.get_future().wait();
            try {
                ds.Post();
            } catch (const ErrorUsuario& e) {
                refusado = e.texto();
            }
            guardado = Consulta::Valor(con,
                QStringLiteral("SELECT %1 FROM Monedas WHERE idMoneda = :k").arg(QString::fromLatin1(c.campoB)),
                {{QStringLiteral("k"), c.filaB}})
                           .toString();
        });
        leido.get_future().wait();
        {
            DataSet a(bd.con(), QStringLiteral("Monedas"));
            a.SetSQL(QStringLiteral("Select * from Monedas order by idMoneda"));
            a.Open();
            Transaccion t(bd.con());
            a.Locate(QStringLiteral("idMoneda"), 1);
            a.Edit();
            a.FieldByName(QStringLiteral("Descripcion")).SetValue(QStringLiteral("de A"));
            a.Post();
            adelante.set_value();
            if (c.aTerminaAntes) {
                QThread::msleep(500);
                t.Commit();
                b.join();
            } else {
                b.join();
                t.Commit();
            }
        }
        const Fin esperado = EnPostgres() ? c.postgres : c.sqlite;
        if (esperado == Fin::Graba) {
            EXPECT_FALSE(refusado) << refusado->toStdString();
            EXPECT_EQ(guardado, "de B");
        } else {
            ASSERT_TRUE(refusado);
            EXPECT_TRUE(refusado->contains(QString::fromUtf8(c.mensaje))) << refusado->toStdString();
            SinSentencia(*refusado);
            // The Spanish message alone: no engine text below it.
            EXPECT_FALSE(refusado->contains(QStringLiteral("locked"), Qt::CaseInsensitive)) << refusado->toStdString();
        }
        EXPECT_EQ(
            Consulta::Valor(bd.con(), QStringLiteral("SELECT Descripcion FROM Monedas WHERE idMoneda = 1")).toString(),
            c.filaB == 1 && QLatin1String(c.campoB) == QLatin1String("Descripcion") && esperado == Fin::Graba ? "de B"
                                                                                                              : "de A");
    }
}

// A session that began reading before another one wrote cannot write on what it read: the message
// says so, not that the database is busy.
TEST(EscrituraDosSesiones, UnaLecturaViejaTieneSuPropioMensaje)
{
    if (EnPostgres())
        GTEST_SKIP() << "SQLite WAL snapshots";
    BaseDatosPrueba bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Monedas (idMoneda, Descripcion) VALUES (1, 'Uno')"));
    Conexion otra;
    otra.Abrir(bd.cadena());
    Consulta::Ejecutar(otra, QStringLiteral("BEGIN"));
    EXPECT_EQ(Consulta::Valor(otra, QStringLiteral("SELECT COUNT(*) FROM Monedas")).toInt(), 1);
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE Monedas SET Descripcion = 'Otro' WHERE idMoneda = 1"));
    try {
        Consulta::Ejecutar(otra, QStringLiteral("UPDATE Monedas SET Descripcion = 'Mío' WHERE idMoneda = 1"));
        ADD_FAILURE() << "wrote on a stale view";
    } catch (const ErrorUsuario& e) {
        EXPECT_EQ(e.causa(), CausaError::InstantaneaVieja);
        EXPECT_TRUE(e.texto().contains(QStringLiteral("otra sesión la cambió después de que esta empezó a leerla")))
            << e.texto().toStdString();
        SinSentencia(e.texto());
    }
    Consulta::Ejecutar(otra, QStringLiteral("ROLLBACK"));
}
