// The run reads an algorithm key as a number; every save into either list of algorithms keeps
// one row per number, whoever writes it: two data sets of one program, or two sessions.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"
#include "model/ClavesAlgoritmo.h"
#include "model/Datos.h"

#include <gtest/gtest.h>
#include <memory>

using namespace peln;
using peln::prueba::BaseDatosPrueba;

namespace {

// A data set over one list, with the rule, as any writer would set it up.
std::unique_ptr<DataSet> Lista(Conexion& con, bool escenario)
{
    auto ds
        = std::make_unique<DataSet>(con, escenario ? QStringLiteral("Algoritmos") : QStringLiteral("AlgoritmosOrg"));
    ds->SetSQL(escenario ? QStringLiteral("SELECT * FROM Algoritmos ORDER BY IdVersion, IdProyecto, IdEscenario, "
                                          "IdAlgoritmo")
                         : QStringLiteral("SELECT * FROM AlgoritmosOrg ORDER BY IdAlgoritmo"));
    AplicarReglaAlgoritmos(*ds, escenario);
    ds->Open();
    return ds;
}

void Agregar(DataSet& ds, const QString& clave, int escenario = 1)
{
    ds.Append();
    if (ds.IndiceCampo(QStringLiteral("IdEscenario")) >= 0) {
        ds.FieldByName(QStringLiteral("IdVersion")).SetValue(1);
        ds.FieldByName(QStringLiteral("IdProyecto")).SetValue(4);
        ds.FieldByName(QStringLiteral("IdEscenario")).SetValue(escenario);
    }
    ds.FieldByName(QStringLiteral("IdAlgoritmo")).SetValue(clave);
    ds.FieldByName(QStringLiteral("Descripcion")).SetValue(QStringLiteral("Algoritmo ") + clave);
    ds.Post();
}

} // namespace

TEST(ClavesAlgoritmo, ElNumeroQueLeeLaCorrida)
{
    const struct {
        QVariant clave;
        std::optional<int> numero;
    } casos[] = {
        {QStringLiteral("21"), 21},
        {QStringLiteral("021"), 21},
        {QStringLiteral(" 0021 "), 21},
        {QStringLiteral("2A"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave.toString().toStdString());
        EXPECT_EQ(NumeroAlgoritmo(c.clave), c.numero);
    }
}

// "021" after "21" (and the reverse, and through a second session) is refused in both lists,
// with nothing written; another scenario's list and a key that is no number are free.
TEST(ClavesAlgoritmo, UnSegundoAlgoritmoDelMismoNumeroSeRechaza)
{
    for (const bool escenario : {false, true}) {
        SCOPED_TRACE(escenario ? "escenario" : "por defecto");
        BaseDatosPrueba bd;
        const QString contar = escenario ? QStringLiteral("SELECT COUNT(*) FROM Algoritmos")
                                         : QStringLiteral("SELECT COUNT(*) FROM AlgoritmosOrg");
        const int antes = Consulta::Valor(bd.con(), contar).toInt();
        auto ds = Lista(bd.con(), escenario);
        Agregar(*ds, QStringLiteral("921"));
        Agregar(*ds, QStringLiteral("0930"));

        Conexion otra;
        otra.Abrir(bd.cadena());
        auto otraLista = Lista(otra, escenario);
        const struct {
            DataSet* ds;
            const char* clave;
            const char* mensaje;
        } rechazos[] = {
            {ds.get(), "0921", "Ya existe el algoritmo 921 con el número 921. No se grabó."},
            {ds.get(), " 930", "Ya existe el algoritmo 0930 con el número 930. No se grabó."},
            {otraLista.get(), "00921", "Ya existe el algoritmo 921 con el número 921. No se grabó."},
        };
        for (const auto& r : rechazos) {
            SCOPED_TRACE(r.clave);
            try {
                Agregar(*r.ds, QString::fromLatin1(r.clave));
                ADD_FAILURE() << "saved";
            } catch (const ErrorUsuario& e) {
                EXPECT_EQ(e.mensaje(), QString::fromUtf8(r.mensaje));
            }
            EXPECT_TRUE(r.ds->Editing()) << "the row stays as typed";
            r.ds->Cancel();
        }
        EXPECT_EQ(Consulta::Valor(bd.con(), contar).toInt(), antes + 2);

        // A key that is no number, and (in a scenario's list) the same number in another scenario.
        Agregar(*otraLista, QStringLiteral("X21"));
        if (escenario)
            Agregar(*otraLista, QStringLiteral("0921"), 2);
        EXPECT_EQ(Consulta::Valor(bd.con(), contar).toInt(), antes + (escenario ? 4 : 3));

        // An edit of a row's own key to the same number written otherwise is not a second row.
        ASSERT_TRUE(ds->Locate(QStringLiteral("IdAlgoritmo"), QStringLiteral("921")));
        ds->Edit();
        ds->FieldByName(QStringLiteral("IdAlgoritmo")).SetValue(QStringLiteral("0921"));
        EXPECT_NO_THROW(ds->Post());
    }
}

// The run switches one algorithm on for the number: what the rule keeps unique is what it reads.
TEST(ClavesAlgoritmo, LaCorridaLeeLaClaveComoNumero)
{
    BaseDatosPrueba bd;
    auto ds = Lista(bd.con(), true);
    Agregar(*ds, QStringLiteral("021"));
    Agregar(*ds, QStringLiteral("X"));
    TDatos datos(bd.con());
    ClaveEscenario clave;
    clave.IdVersion = 1;
    clave.IdProyecto = 4;
    clave.IdEscenario = 1;
    datos.CargarAlgoritmos(clave);
    EXPECT_TRUE(datos.AlgoritmoActivo(clave, 21));
    EXPECT_FALSE(datos.AlgoritmoActivo(clave, 2));
}
