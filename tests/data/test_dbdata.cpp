/*
 * Checks the data rules that fire when the project, scenario and staging data sets post or delete
 * rows, reading the results straight from the database. The Modulos fixture seeds one operator,
 * version 5 and projects 3 and 4 owned by ana, and sets ana's default version to 5. It then leaves
 * scenario 7 saved under project 4 while project 3 is the current one, so every case starts from
 * nine module rows for (4, 7). Each entry of the rule table runs its action and then its checks on
 * a fresh fixture. Separate tests cover a scenario locked by a run on a second connection,
 * building secondary loops from BuclesSec, and the shared coordinate parsing and distance
 * routines.
 */
#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/BloqueosOperacion.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/MainData.h"
#include "data/Modulo.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;
using peln::prueba::InteraccionGuionada;

namespace {

// The three data modules on a fresh database, with user "ana", default version 5,
// project 3 of ana and the scenario 7 of another project (4) with its module rows.
struct Modulos : peln::prueba::ModulosPrueba {

    // Order matters here: the rows the projects and scenarios refer to are inserted first, then
    // the preferences, then the scenario data sets.
    Modulos()
    {
        Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Op')"));
        Consulta::Ejecutar(con,
            QStringLiteral("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta)"
                           " VALUES (5, 'V5', :d, :h)"),
            {{QStringLiteral("d"), QDate(2024, 1, 1)}, {QStringLiteral("h"), QDate(2024, 12, 31)}});
        for (int p : {3, 4})
            Consulta::Ejecutar(con,
                QStringLiteral("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre)"
                               " VALUES (:p, :f, 'ana', 1, :n)"),
                {{QStringLiteral("p"), p}, {QStringLiteral("f"), QDateTime(QDate(2024, 2, 1), QTime())},
                    {QStringLiteral("n"), QStringLiteral("P%1").arg(p)}});
        // The current user is set before the preferences are opened, and version 5 is posted as
        // the default. The staging rules below read that default version, and the last case clears
        // it to get the refusal.
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
        modulo.QryPreferencias.Edit();
        modulo.QryPreferencias[QStringLiteral("IdVersion")].SetValue(5);
        modulo.QryPreferencias.Post();

        // The projects data set only shows ana's projects, and both seeded projects belong to her.
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), QStringLiteral("ana"));
        db.qryProyectos.Open();
        // Scenarios are loaded for whichever project is current. Locating 4 and reloading before
        // nuevoEscenario is what puts scenario 7 under project 4, and the loop later asserts its 9
        // module rows.
        db.qryProyectos.Locate(QStringLiteral("IdProyecto"), 4);
        modulo.LoadEscenarios();
        nuevoEscenario(7, QStringLiteral("De otro proyecto"));
        // Project 3 becomes current again, so the cases append to its scenarios. Scenario 7 of
        // project 4 stays behind as the row that a delete in project 3 must leave alone.
        db.qryProyectos.Locate(QStringLiteral("IdProyecto"), 3);
        modulo.LoadEscenarios();
    }

    // Sets only id, name and version on a new row of the currently loaded scenarios and posts it.
    // The first rule case shows the posting rules filling in the project, the status fields and
    // one module row per module.
    void nuevoEscenario(int id, const QString& nombre)
    {
        db.qryEscenarios.Append();
        db.qryEscenarios[QStringLiteral("IdEscenario")].SetValue(id);
        db.qryEscenarios[QStringLiteral("Nombre")].SetValue(nombre);
        db.qryEscenarios[QStringLiteral("IdVersion")].SetValue(5);
        db.qryEscenarios.Post();
    }

    // Appends and posts one staging row with these text values.
    void anadir(DataSet& ds, std::initializer_list<std::pair<const char*, const char*>> valores)
    {
        // Open comes before Append so the method also works on a staging set that has not been
        // opened yet.
        ds.Open();
        ds.Append();
        for (const auto& [campo, valor] : valores)
            ds[QString::fromLatin1(campo)].SetValue(QString::fromLatin1(valor));
        ds.Post();
    }

    // Returns the query's value as an int. Each pair in p binds a named parameter, written without
    // its colon, as in the ":p" of modulosDe.
    int contar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& p = {})
    {
        return Consulta::Valor(con, sql, p).toInt();
    }
    int modulosDe(int proyecto, int escenario)
    {
        // Only rows with EstadoCargue = 0 are counted. The row that the failure case pre-inserts
        // with EstadoCargue 5 therefore never shows up here.
        return contar(QStringLiteral("SELECT COUNT(*) FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e"
                                     " AND EstadoCargue = 0"),
            {{QStringLiteral("p"), proyecto}, {QStringLiteral("e"), escenario}});
    }
};

// caso labels the failure trace; accion and comprobar run in that order on the same fixture.
struct Regla {
    const char* caso;
    std::function<void(Modulos&)> accion;
    std::function<void(Modulos&)> comprobar;
};

TEST(ReglasDeDatos, CasosDeProyectosEscenariosYCargas)
{
    const Regla reglas[] = {
        {"un escenario nuevo recibe una fila por módulo",
            [](Modulos& m) { m.nuevoEscenario(7, QStringLiteral("Base")); },
            [](Modulos& m) {
                EXPECT_EQ(m.modulosDe(3, 7), 9);
                // The join with Modulos shows that each of the 9 rows names a module that exists,
                // not just that 9 rows exist.
                EXPECT_EQ(
                    m.contar(QStringLiteral("SELECT COUNT(*) FROM EscenarioModulos e JOIN Modulos o"
                                            " ON o.idmodulo = e.IdModulo WHERE IdProyecto = 3 AND IdEscenario = 7")),
                    9);
                // None of these fields was set by nuevoEscenario. They come from the posting
                // rules: defaults for status, progress and origin, and the number and name (P3) of
                // the current project.
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("Estado")].AsBoolean(), false);
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("Progreso")].AsInteger(), 0);
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("TipoOrigen")].AsString(), QStringLiteral("I"));
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("IdProyecto")].AsInteger(), 3);
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("NomProyecto")].AsString(), QStringLiteral("P3"));
            }},
        {"editar un escenario no añade filas de módulos",
            [](Modulos& m) {
                m.nuevoEscenario(7, QStringLiteral("Base"));
                m.db.qryEscenarios.Edit();
                m.db.qryEscenarios[QStringLiteral("Nombre")].SetValue(QStringLiteral("Otro nombre"));
                m.db.qryEscenarios.Post();
            },
            [](Modulos& m) {
                EXPECT_EQ(m.modulosDe(3, 7), 9);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE Nombre = 'Otro nombre'")), 1);
            }},
        {"borrar un escenario quita solo lo suyo, también sus parámetros",
            [](Modulos& m) {
                m.nuevoEscenario(7, QStringLiteral("Base"));
                for (int p : {3, 4})
                    Consulta::Ejecutar(m.con,
                        QStringLiteral("INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario)"
                                       " VALUES (5, :p, 7)"),
                        {{QStringLiteral("p"), p}});
                // Deletes the current scenario row, which is 7 of project 3 since it was just
                // posted. The checks then expect its module rows and its Parametros row gone,
                // while project 4's scenario 7 keeps its 9 module rows and its parameter row.
                m.db.qryEscenarios.Delete();
            },
            [](Modulos& m) {
                EXPECT_EQ(m.modulosDe(3, 7), 0);
                EXPECT_EQ(m.modulosDe(4, 7), 9);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Parametros WHERE IdProyecto = 3")), 0);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Parametros WHERE IdProyecto = 4")), 1);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Escenarios")), 1);
            }},
        {"si las filas de módulos fallan, el escenario no queda grabado",
            [](Modulos& m) {
                // A module row for (3, 8) exists before scenario 8 is created, so writing that
                // scenario's module rows fails. The check expects no scenario 8, only this one
                // module row, and the data set still inserting with the typed name.
                Consulta::Ejecutar(m.con,
                    QStringLiteral("INSERT INTO EscenarioModulos (IdProyecto, IdEscenario,"
                                   " IdModulo, EstadoCargue) VALUES (3, 8, 'PG', 5)"));
                EXPECT_THROW(m.nuevoEscenario(8, QStringLiteral("Choca")), ErrorUsuario);
            },
            [](Modulos& m) {
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE IdEscenario = 8")), 0);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM EscenarioModulos WHERE IdEscenario = 8")), 1);
                EXPECT_EQ(m.db.qryEscenarios.State(), EstadoDataSet::Insertando);
                EXPECT_EQ(m.db.qryEscenarios[QStringLiteral("Nombre")].AsString(), QStringLiteral("Choca"));
            }},
        {"un proyecto nuevo lleva el usuario y la fecha, y ningún escenario queda actual",
            [](Modulos& m) {
                m.nuevoEscenario(7, QStringLiteral("Base"));
                // Append alone must fill user and date and close the scenarios.
                m.db.qryProyectos.Append();
            },
            [](Modulos& m) {
                EXPECT_EQ(m.db.qryProyectos[QStringLiteral("IdUsuario")].AsString(), QStringLiteral("ana"));
                EXPECT_EQ(m.db.qryProyectos[QStringLiteral("Fecha")].AsDate(), QDate::currentDate());
                EXPECT_FALSE(m.db.qryEscenarios.Active());
                m.db.qryProyectos[QStringLiteral("IdOperador")].SetValue(1);
                m.db.qryProyectos.Post();
                // 3 is projects 3 and 4 from the fixture plus the one just posted.
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Proyectos WHERE IdUsuario = 'ana'")), 3);
            }},
        {"una fila de TrH1 lleva la versión por defecto y los códigos en mayúsculas",
            [](Modulos& m) {
                // For TRH1 the version is taken from the preferences at each post and the central
                // codes are upper-cased. Example: "ab12" and "c3" are stored as AB12 and C3 with
                // version 5.
                DataSet& t = m.db.qryTrH1Tmp;
                t.Open();
                t.Append();
                t[QStringLiteral("IdOperador")].SetValue(1);
                t[QStringLiteral("IdCentralOrigen")].SetValue(QStringLiteral("ab12"));
                t[QStringLiteral("IdCentralDestino")].SetValue(QStringLiteral("c3"));
                t.Post();
                // The version is read at each post.
                m.modulo.QryPreferencias.Edit();
                m.modulo.QryPreferencias[QStringLiteral("IdVersion")].SetValue(6);
                m.modulo.QryPreferencias.Post();
                // The second row leaves IdCentralDestino unset, and the check expects it to stay
                // null rather than become an empty upper-cased string.
                t.Append();
                t[QStringLiteral("IdCentralOrigen")].SetValue(QStringLiteral("o'ñb"));
                t.Post();
            },
            [](Modulos& m) {
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM TRH1 WHERE IdCentralOrigen = 'AB12'"
                                                  " AND IdCentralDestino = 'C3' AND IdVersion = 5")),
                    1);
                // Only a to z are upper-cased; the quote goes through as data.
                EXPECT_EQ(Consulta::Valor(m.con, QStringLiteral("SELECT IdCentralOrigen FROM TRH1 WHERE IdVersion = 6"))
                              .toString(),
                    QStringLiteral("O'ñB"));
                EXPECT_TRUE(
                    Consulta::Valor(m.con, QStringLiteral("SELECT IdCentralDestino FROM TRH1 WHERE IdVersion = 6"))
                        .isNull());
            }},
        {"las demás reglas de carga",
            [](Modulos& m) {
                // TipoRed typed as "x" is expected in BuclesPrim as P with version 5. The TXH1 and
                // CXH1 codes are upper-cased and get the version, while the PEH4 row is stored
                // exactly as typed.
                m.anadir(m.db.qryBuclesPrimTmp, {{"TipoRed", "x"}});
                m.anadir(m.db.qryTXh1Tmp, {{"IdCentral", "a1"}, {"IdCentralSuperior", "b2"}});
                m.anadir(m.db.qryCXh1Tmp, {{"IdCentral", "cx"}});
                m.anadir(m.db.qryPeH4tmp, {{"IdCentral", "pe"}});
            },
            [](Modulos& m) {
                EXPECT_EQ(
                    m.contar(QStringLiteral("SELECT COUNT(*) FROM BuclesPrim WHERE TipoRed = 'P' AND IdVersion = 5")),
                    1);
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM TXH1 WHERE IdCentral = 'A1'"
                                                  " AND IdCentralSuperior = 'B2' AND IdVersion = 5")),
                    1);
                EXPECT_EQ(
                    m.contar(QStringLiteral("SELECT COUNT(*) FROM CXH1 WHERE IdCentral = 'CX' AND IdVersion = 5")), 1);
                // No rule on PEH4: neither version nor upper-casing.
                EXPECT_TRUE(Consulta::Valor(m.con, QStringLiteral("SELECT IdVersion FROM PEH4")).isNull());
                EXPECT_EQ(Consulta::Valor(m.con, QStringLiteral("SELECT IdCentral FROM PEH4")).toString(),
                    QStringLiteral("pe"));
            }},
        {"sin versión por defecto la fila no se graba y se dice por qué",
            [](Modulos& m) {
                // Clearing the preference leaves no default version, so the GH1 post must throw an
                // ErrorUsuario that names it. The check expects nothing in GH1 and the row still
                // being inserted.
                m.modulo.QryPreferencias.Edit();
                m.modulo.QryPreferencias[QStringLiteral("IdVersion")].Clear();
                m.modulo.QryPreferencias.Post();
                m.db.qryGh1Tmp.Open();
                m.db.qryGh1Tmp.Append();
                try {
                    m.db.qryGh1Tmp.Post();
                    ADD_FAILURE();
                } catch (const ErrorUsuario& e) {
                    EXPECT_TRUE(e.mensaje().contains(QStringLiteral("versión por defecto")));
                }
            },
            [](Modulos& m) {
                EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM GH1")), 0);
                EXPECT_EQ(m.db.qryGh1Tmp.State(), EstadoDataSet::Insertando);
            }},
    };
    // Each case gets its own fixture, so no action sees another's rows. An ASSERT failure here
    // returns from the whole test, which skips the remaining cases too.
    for (const Regla& r : reglas) {
        SCOPED_TRACE(r.caso);
        Modulos m;
        ASSERT_EQ(m.modulosDe(4, 7), 9);
        r.accion(m);
        r.comprobar(m);
    }
}

// Luis's session computes the scenario while Ana saves it: refused, saying it is being computed and,
// where the engine tells, by whom; never the engine's words.
TEST(ReglasDeDatos, UnEscenarioQueOtraSesionCalculaNoSeGuardaYSeDiceQuien)
{
    Modulos m;
    // Scenario 8 is created under project 3, the current project, with its name "Base" used by the
    // lock below.
    m.nuevoEscenario(8, QStringLiteral("Base"));
    Conexion otra;
    otra.Abrir(m.bd.cadena());
    QString mensaje;
    {
        // The run on the second connection holds the lock for Calcular by luis on scenario (3, 8)
        // until this block ends. It also updates that scenario's row, so Ana's post meets the
        // other session's pending change.
        OperacionBloqueada corrida(otra,
            Bloqueos(QStringLiteral("Calcular"), QStringLiteral("luis")).Escenario(3, 8, QStringLiteral("Base")),
            ModoTransaccion::Instantanea);
        Consulta::Ejecutar(otra,
            QStringLiteral("UPDATE Escenarios SET Progreso = 0 WHERE IdProyecto = 3 AND "
                           "IdEscenario = 8"));
        m.db.qryEscenarios.Edit();
        m.db.qryEscenarios[QStringLiteral("Nombre")].SetValue(QStringLiteral("Otro nombre"));
        try {
            m.db.qryEscenarios.Post();
        } catch (const ErrorUsuario& e) {
            mensaje = e.texto();
        }
        // A refused post leaves the data set editing. Cancel drops the edit so the save can be
        // tried again from scratch once the run has ended.
        m.db.qryEscenarios.Cancel();
    }
    // Only on PostgreSQL is the exact wording with operation and user expected. Other engines must
    // still say that another session is involved.
    if (peln::prueba::EnPostgres())
        EXPECT_TRUE(mensaje.startsWith(
            QStringLiteral("No se puede Guardar el Escenario 8 del Proyecto 3: se está calculando en otra "
                           "sesión (Calcular de luis).")))
            << mensaje.toStdString();
    else
        EXPECT_TRUE(mensaje.contains(QStringLiteral("otra sesión"))) << mensaje.toStdString();
    // On either engine the message must say that nothing was changed.
    EXPECT_TRUE(mensaje.contains(QStringLiteral("no se cambió nada"))) << mensaje.toStdString();
    // Once the run is over the save goes through.
    m.db.qryEscenarios.Edit();
    m.db.qryEscenarios[QStringLiteral("Nombre")].SetValue(QStringLiteral("Otro nombre"));
    m.db.qryEscenarios.Post();
    EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE Nombre = 'Otro nombre'")), 1);
}

TEST(ReglasDeDatos, BuclesSecundariosDeUnaVersionOperadorYLocalidad)
{
    Modulos m;
    // Only the first row qualifies: it has a central, Loaded 0 and locality 05001. The others are
    // skipped for the reasons noted, and the second 05001 row has no central at all.
    const char* filas[][4] = {
        // IdLocalidad, CodCentral, Loaded, IdDistrito
        {"05001", "11", "0", "D1"}, {"05001", "", "0", "D2"}, // no central: skipped
        {"05001", "12", "1", "D3"}, // not accepted: skipped
        {"11001", "13", "0", "D4"}, // another locality
    };
    for (const auto& f : filas)
        Consulta::Ejecutar(m.con,
            QStringLiteral("INSERT INTO BuclesSec (IdVersion, IdOperador, IdLocalidad, CodCentral, Loaded,"
                           " IdDistrito, TipoElemento, IdElemento, Calibre, Capacidad, ValorBucle,"
                           " Distancia) VALUES (5, 1, :l, :c, :x, :d, 'C', 'E1', 0.4, 20.0, 1.5, 300)"),
            {{QStringLiteral("l"), QString::fromLatin1(f[0])},
                {QStringLiteral("c"), *f[1] ? QVariant(QString::fromLatin1(f[1]).toInt()) : QVariant()},
                {QStringLiteral("x"), QString::fromLatin1(f[2]).toInt()},
                {QStringLiteral("d"), QString::fromLatin1(f[3])}});
    // Returns the number of loops inserted, here 1 for row D1.
    EXPECT_EQ(m.db.qryInsertBuclesSec(5, 1, QStringLiteral("05001")), 1);
    // The loop takes IdCentral from CodCentral and network type S. Its origin is the district
    // (type A, D1), its destination is the element (C, E1), capacity 20 is copied, and the
    // secondary capacity is 0.
    EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Bucles WHERE IdCentral = 11 AND TipoRed = 'S'"
                                      " AND TipoElementoOrig = 'A' AND IdElementoOrig = 'D1' AND TipoElementoDest = 'C'"
                                      " AND IdElementoDest = 'E1' AND Capacidad = 20 AND CapacidadSecundaria = 0")),
        1);
    EXPECT_EQ(m.contar(QStringLiteral("SELECT COUNT(*) FROM Bucles")), 1);
}

TEST(ReglasDeDatos, LasRutinasDeCoordenadasSonLasCompartidas)
{
    // The currency sign and thousands separator are dropped, so "$1,234.5" gives 1234.5.
    EXPECT_DOUBLE_EQ(TMainData::ParseNumber(QStringLiteral("$1,234.5")), 1234.5);
    // Degrees, minutes and seconds add up: 4 + 35/60 + 10/3600 is about 4.5861.
    EXPECT_DOUBLE_EQ(TMainData::ParseGrados(QStringLiteral("4:35:10")), 4 + 35 / 60.0 + 10 / 3600.0);
    // One degree of latitude apart on the same meridian must come out as 110.4, both from the text
    // form and from the numeric great-circle form.
    EXPECT_NEAR(TMainData::DistanciaGeografica(QStringLiteral("4:0:0"), QStringLiteral("74:0:0"),
                    QStringLiteral("5:0:0"), QStringLiteral("74:0:0")),
        110.4, 1e-9);
    EXPECT_NEAR(TMainData::DistanciaGranCirculo(4, 74, 5, 74), 110.4, 1e-9);
}

} // namespace
