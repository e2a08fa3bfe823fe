// "&Pasar Localidades" pressed by two users at once: the second session's work waits for the
// first one's rows and adds only those still missing, without a repeated-key error.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "maintenance/DatosMaestros.h"

#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace peln;
using namespace peln::prueba;

namespace {

Conexion& Abierta(Conexion& con, const QString& cadena)
{
    con.Abrir(cadena);
    return con;
}

// A user's program on its own connection (built and used in one thread).
struct Sesion {
    explicit Sesion(const QString& cadena)
        : main(Abierta(con, cadena))
        , db(con)
        , modulo(db, main, ui)
    {
    }
    Conexion con;
    InteraccionGuionada ui;
    TMainData main;
    TDBdata db;
    TModulo modulo;
};

} // namespace

TEST(PasarLocalidades, DosSesionesALaVezNoChocanPorClaveRepetida)
{
    ModulosPrueba e;
    for (const char* s : {"INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')",
             "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín'), ('11001', 'Bogotá'), "
             "('76001', 'Cali')",
             "INSERT INTO OperadorLocalidad (IdOperador, IdLocalidad) VALUES (1, '05001'), (1, '11001'), "
             "(2, '76001')"})
        Consulta::Ejecutar(e.con, QString::fromUtf8(s));

    // Session B is in the middle of its own "Pasar Localidades": one row written, not yet committed.
    Conexion b;
    b.Abrir(e.bd.cadena());
    std::optional<Transaccion> enCurso(std::in_place, b);
    Consulta::Ejecutar(b,
        QStringLiteral("INSERT INTO LocalidadesAdjuntas (IdOperador, IdLocalidad, IdLocalidadGestion) "
                       "VALUES (1, '05001', '05001')"));

    // Session A presses the button meanwhile.
    const QString cadena = e.bd.cadena();
    std::optional<QString> error;
    int agregadas = -1;
    std::thread a([&] {
        try {
            Sesion s(cadena);
            agregadas = DatosMaestros::De(s.modulo).PasarLocalidades().agregadas;
        } catch (const ErrorUsuario& err) {
            error = err.texto();
        }
    });
    // A waits on B's row: on PostgreSQL the server shows it waiting for a lock; SQLite lets
    // one session write at a time, so A waits for B's commit in any case.
    if (EnPostgres()) {
        for (int i = 0; i < 500; ++i) {
            const int esperando = Consulta::Valor(e.con,
                QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                               "datname = current_database()"))
                                      .toInt();
            if (esperando > 0)
                break;
            QThread::msleep(20);
        }
    } else {
        QThread::msleep(200);
    }
    enCurso->Commit();
    enCurso.reset();
    a.join();

    EXPECT_FALSE(error.has_value()) << error.value_or(QString()).toStdString();
    EXPECT_EQ(agregadas, 2) << "the rows B had not added";
    EXPECT_EQ(Consulta::Valor(e.con, QStringLiteral("SELECT COUNT(*) FROM LocalidadesAdjuntas")).toInt(), 3);
    EXPECT_EQ(Consulta::Valor(e.con,
                  QStringLiteral("SELECT COUNT(*) FROM LocalidadesAdjuntas WHERE IdLocalidad = IdLocalidadGestion"))
                  .toInt(),
        3);
}
