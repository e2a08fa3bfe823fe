// Pairs per metre: the work tables built from a scenario's loops, the ducted and typical
// shares, the cabinet blocks, the box counts, and what a rerun or a failure leaves.

#include "BaseDatosPrueba.h"
#include "FixturaPlantaExterna.h"
#include "data/Error.h"

#include <gtest/gtest.h>

using namespace peln;
using namespace peln::prueba;

namespace {

class ParesMetro : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrearProyecto(bd.con(), 1);
        CrearEscenario(bd.con(), 1, 1, 1, 1, "11001");
        FijarParametro(bd.con(), 1, 1, "idRedAereaPostesTipica", "RAP");
        FijarParametro(bd.con(), 1, 1, "idRedAereaMuralTipica", "RAM");
        InsertarTipificacion(bd.con(), "D", 50, 40);
        InsertarTipificacion(bd.con(), "D", 100, 90);
        InsertarTipificacion(bd.con(), "S", 30, 25);
        InsertarTipificacion(bd.con(), "S", 100, 60);
    }

    void bucle(const Bucle& b) { InsertarBucle(bd.con(), clave, b); }
    QHash<QString, QVariant> fila(const char* tabla, const QString& condicion, const QVariant& central,
        const std::vector<std::pair<QString, QVariant>>& mas = {})
    {
        auto valores = mas;
        valores.push_back({"c", central});
        return Fila(bd.con(), tabla, clave, "IdCentral = :c" + condicion, valores);
    }

    BaseDatosPrueba bd;
    TDatos datos{bd.con()};
    ClaveEscenario clave{1, 1, 1, 1, "11001"};
};

struct CasoArmario {
    const char* nombre;
    int capacidad;
    QVariant capSec;
    int bucles;
    int numBloques;
    QVariant tamano;
    const char* item;
};

TEST_F(ParesMetro, ArmariosCuentanBloquesConMitadesAPar)
{
    Consulta::Ejecutar(bd.con(), "INSERT INTO TamArmarios (capacidad, Tamano) VALUES (900, 'G'), (1000, 'M')");
    // NumBloques = Round(Round(Capacidad + CapacidadSecundaria + 1, 2) / 100), halves to even.
    const std::vector<CasoArmario> casos = {
        {"suma_1200", 900, 300, 1, 12, "G", "ARMARIO-G"}, // 1201 / 100 = 12.01 -> 12
        {"suma_1250", 1000, 250, 2, 13, "M", "ARMARIO-M"}, // 1251 / 100 = 12.51 -> 13
        {"suma_1249", 1000, 249, 1, 12, "M", "ARMARIO-M"}, // 1250 / 100 = 12.50 -> 12 (even)
        {"suma_1149", 1000, 149, 1, 12, "M", "ARMARIO-M"}, // 1150 / 100 = 11.50 -> 12 (even)
        // A null secondary capacity reads as 0: 1149 + 0 + 1 = 1150 -> 12; 1149 is not in TamArmarios.
        {"secundaria_nula_sin_tamano", 1149, QVariant(), 1, 12, QVariant(), "ARMARIO-"},
    };
    for (std::size_t i = 0; i < casos.size(); ++i)
        for (int n = 0; n < casos[i].bucles; ++n)
            bucle({int(i) + 1, "P", QString::number(i + 1), QString("A%1").arg(n), "A", 0.4, casos[i].capacidad,
                casos[i].capSec, 1000});
    QStringList log;
    datos.FijarLog([&](const QString& l) { log << l; });
    datos.GenerarParesMetro(clave);

    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nombre);
        const auto a = fila("CantArmarios", "", int(i) + 1);
        ASSERT_FALSE(a.isEmpty());
        EXPECT_EQ(N(a, "Capacidad"), casos[i].capacidad);
        EXPECT_EQ(N(a, "CapacidadSecundaria"), casos[i].capSec.isNull() ? 0 : casos[i].capSec.toInt());
        EXPECT_EQ(N(a, "NumBloques"), casos[i].numBloques);
        EXPECT_EQ(N(a, "Cantidad"), casos[i].bucles);
        EXPECT_EQ(a["tamano"].isNull(), casos[i].tamano.isNull());
        EXPECT_EQ(a["tamano"].toString(), casos[i].tamano.toString());
        EXPECT_EQ(a["iditemarmario"].toString(), casos[i].item);
        EXPECT_EQ(a["iditembloque"].toString(), "BLOQUE-100");
        EXPECT_EQ(a["iditemcamaraarm"].toString(), "CAMARA-ARM");
        EXPECT_EQ(a["iditemtierraarm"].toString(), "SIST-TIERRA-ARM");
    }
    // The missing cabinet size is told in the run log and counted.
    EXPECT_EQ(datos.Advertencias(), 1);
    EXPECT_TRUE(log.filter("Advertencia").filter("1149").size() == 1) << log.join("\n").toStdString();
}

struct CasoCalibre {
    const char* red;
    double calibre;
    const char* tabla;
    const char* item;
};

TEST_F(ParesMetro, CodigoDelCableLlevaElCalibrePorDiezSinDecimalesSobrantes)
{
    const std::vector<CasoCalibre> casos = {
        {"P", 0.4, "ParesMetroCalPrim", "CABLE-PROM-PD-1-4"},
        {"D", 0.5, "ParesMetroCalDir", "CABLE-PROM-PD-1-5"},
        {"S", 0.6, "CalcParesMetroCalSec", "CABLE-PROM-SEC-1-6"},
        {"P", 0.45, "ParesMetroCalPrim", "CABLE-PROM-PD-1-4.5"},
        {"D", 0.9, "ParesMetroCalDir", "CABLE-PROM-PD-1-9"},
    };
    for (std::size_t i = 0; i < casos.size(); ++i)
        bucle({int(i) + 1, casos[i].red, "X", "C1", "C", casos[i].calibre, 10, 0, 500});
    datos.GenerarParesMetro(clave);

    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].item);
        const auto f = fila(casos[i].tabla, "", int(i) + 1);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_EQ(f["iditem"].toString(), casos[i].item);
        EXPECT_DOUBLE_EQ(N(f, "Calibre"), casos[i].calibre);
        EXPECT_EQ(N(f, "Capacidad"), 10);
        EXPECT_EQ(N(f, "ParesMetro"), 500);
        if (QString(casos[i].red) != "P") { // the typical aerial networks of the parameters
            EXPECT_EQ(f["idredaereapostes"].toString(), "RAP");
            EXPECT_EQ(f["idredaereamural"].toString(), "RAM");
        }
    }
}

struct CasoDirecta {
    const char* nombre;
    QVariant porcCan; // null: the exchange has no direct typification
    QVariant paresMetroCan;
    int porcCanTipico;
    double paresMetroCanTipico;
    QVariant otroDistrito = {}; // a second direct row, district "Z": the first in key order ("-") counts
};

TEST_F(ParesMetro, DirectaTomaElPorcentajeCanalizadoYElTipico)
{
    // Each exchange: two direct loops, capacity 6 + 4 = 10 and pairs-metre 600 + 400 = 1000.
    const std::vector<CasoDirecta> casos = {
        {"tipificada_60", 60.0, 600.0, 90, 900}, // 1000*60/100; least scale >= 60 is 100 -> 90; 1000*0.9
        {"escala_exacta_50", 50.0, 500.0, 40, 400}, // scale 50 reaches 50 -> 40
        {"sin_tipificacion", QVariant(), QVariant(), 40, 400}, // null PorcCan; look-up at 0 -> 40
        {"sobre_toda_escala", 120.0, 1200.0, 0, 0}, // no scale reaches 120 -> 0
        {"dos_filas_directas", 60.0, 600.0, 90, 900, 10.0}, // "-" sorts before "Z": 60 as in the first case
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const int c = int(i) + 1;
        bucle({c, "D", "X", "C1", "C", 0.4, 6, 0, 600});
        bucle({c, "D", "X", "C2", "C", 0.4, 4, 0, 400});
        // Inserted first, so only the order by key puts it second.
        if (!casos[i].otroDistrito.isNull())
            InsertarTipifRed(bd.con(), clave, c, "D", "Z", casos[i].otroDistrito);
        if (!casos[i].porcCan.isNull())
            InsertarTipifRed(bd.con(), clave, c, "D", "-", casos[i].porcCan);
    }
    datos.GenerarParesMetro(clave);

    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nombre);
        const auto f = fila("ParesMetroDir", "", int(i) + 1);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_EQ(N(f, "Capacidad"), 10);
        EXPECT_EQ(N(f, "ParesMetro"), 1000);
        EXPECT_EQ(f["porccan"].isNull(), casos[i].porcCan.isNull());
        EXPECT_EQ(f["paresmetrocan"].isNull(), casos[i].paresMetroCan.isNull());
        if (!casos[i].porcCan.isNull()) {
            EXPECT_DOUBLE_EQ(N(f, "PorcCan"), casos[i].porcCan.toDouble());
            EXPECT_DOUBLE_EQ(N(f, "ParesMetroCan"), casos[i].paresMetroCan.toDouble());
        }
        EXPECT_EQ(N(f, "PorcCanTipico"), casos[i].porcCanTipico);
        EXPECT_DOUBLE_EQ(N(f, "ParesMetroCanTipico"), casos[i].paresMetroCanTipico);
    }
}

TEST_F(ParesMetro, SecundariaPromediaElCanalizadoDeSusDistritos)
{
    // Exchange 21: district "D'1" typified as "d'1" (case and apostrophe) at 50 %, district "D2" untyped.
    bucle({21, "S", "D'1", "C1", "C", 0.4, 100, 0, 3000});
    bucle({21, "S", "D'1", "C2", "C", 0.5, 50, 0, 1000});
    bucle({21, "S", "D2", "C3", "C", 0.4, 40, 0, 4000});
    InsertarTipifRed(bd.con(), clave, 21, "S", "d'1", 50.0);
    // Exchange 22: secondary pairs-metre 0.
    bucle({22, "S", "D3", "C4", "C", 0.4, 10, 0, 0});
    datos.GenerarParesMetro(clave);

    const auto d1 = fila("ParesMetroSec", " AND IdElementoOrig = :d", 21, {{"d", "D'1"}});
    EXPECT_EQ(d1["idelementoorig"].toString(), "D'1");
    EXPECT_EQ(N(d1, "Capacidad"), 150); // 100 + 50
    EXPECT_EQ(N(d1, "ParesMetro"), 4000); // 3000 + 1000
    EXPECT_EQ(N(d1, "PorcCan"), 50);
    EXPECT_EQ(N(d1, "ParesMetroCan"), 2000); // 4000 * 50 / 100
    const auto d2 = fila("ParesMetroSec", " AND IdElementoOrig = :d", 21, {{"d", "D2"}});
    EXPECT_TRUE(Nulo(d2, "PorcCan"));
    EXPECT_TRUE(Nulo(d2, "ParesMetroCan"));

    const auto c21 = fila("CalcParesMetroSec", "", 21);
    EXPECT_EQ(N(c21, "Capacidad"), 190); // 150 + 40
    EXPECT_EQ(N(c21, "ParesMetro"), 8000); // 4000 + 4000
    EXPECT_EQ(N(c21, "ParesMetroCan"), 2000); // 2000 + nothing from D2
    EXPECT_DOUBLE_EQ(N(c21, "PorcCanProm"), 25); // 100 * (2000 / 8000)
    EXPECT_EQ(N(c21, "PorcCanTipico"), 25); // least S scale >= 25 is 30 -> 25
    EXPECT_DOUBLE_EQ(N(c21, "ParesMetroCanTipico"), 2000); // 8000 * 0.25
    const auto c22 = fila("CalcParesMetroSec", "", 22);
    EXPECT_TRUE(Nulo(c22, "PorcCanProm"));
    EXPECT_EQ(N(c22, "PorcCanTipico"), 25); // look-up at 0 -> scale 30 -> 25
    EXPECT_EQ(N(c22, "ParesMetroCanTipico"), 0);

    EXPECT_EQ(Contar(bd.con(), "ParesMetroCalSec", clave), 4); // (21,D'1,.4) (21,D'1,.5) (21,D2,.4) (22,D3,.4)
    const auto s04 = fila("ParesMetroCalSec", " AND IdElementoOrig = :d AND Calibre = 0.5", 21, {{"d", "D'1"}});
    EXPECT_EQ(N(s04, "Capacidad"), 50);
    EXPECT_EQ(N(s04, "ParesMetro"), 1000);
    const auto k04 = fila("CalcParesMetroCalSec", " AND Calibre = 0.4", 21);
    EXPECT_EQ(N(k04, "Capacidad"), 140); // 100 + 40
    EXPECT_EQ(N(k04, "ParesMetro"), 7000); // 3000 + 4000
    EXPECT_EQ(k04["iditem"].toString(), "CABLE-PROM-SEC-1-4");
}

TEST_F(ParesMetro, CajasYArmariosSoloDeSusBucles)
{
    bucle({31, "P", "31", "A1", "A", 0.4, 400, 100, 4000});
    bucle({31, "P", "31", "X1", "X", 0.4, 300, 0, 3000}); // primary not ending at a cabinet
    bucle({31, "D", "31", "C1", "C", 0.4, 20, 0, 100});
    bucle({31, "D", "31", "C2", "c", 0.4, 20, 0, 100}); // same kind, other letter case
    bucle({31, "D", "31", "S1", "S", 0.4, 10, 0, 100});
    bucle({31, "D", "31", "R1", "R", 0.4, 30, 0, 100}); // ends at an R element
    bucle({31, "S", "A1", "C3", "C", 0.4, 20, 0, 100});
    bucle({31, "S", "A1", "R2", "R", 0.4, 30, 0, 100});
    datos.GenerarParesMetro(clave);

    EXPECT_EQ(Contar(bd.con(), "CantArmarios", clave), 1);
    const auto a = fila("CantArmarios", "", 31);
    EXPECT_EQ(N(a, "Capacidad"), 400);
    EXPECT_EQ(N(a, "NumBloques"), 5); // Round(501 / 100)
    EXPECT_EQ(N(a, "Cantidad"), 1);

    struct Caja {
        const char* red;
        const char* tipo;
        int capacidad;
        int cantidad;
    };
    const std::vector<Caja> cajas = {{"D", "C", 20, 2}, {"D", "S", 10, 1}, {"S", "C", 20, 1}};
    EXPECT_EQ(Contar(bd.con(), "CantCajas", clave), int(cajas.size()));
    for (const Caja& k : cajas) {
        const auto f = fila("CantCajas", " AND TipoRed = :r AND TipoElementoDest = :t AND Capacidad = :k", 31,
            {{"r", k.red}, {"t", k.tipo}, {"k", k.capacidad}});
        EXPECT_EQ(N(f, "CantidadTotal"), k.cantidad) << k.red << k.tipo << k.capacidad;
    }
    const auto p = fila("ParesMetroPrim", "", 31);
    EXPECT_EQ(N(p, "Capacidad"), 700);
    EXPECT_EQ(N(p, "ParesMetro"), 7000);
}

TEST_F(ParesMetro, EscenarioDeOtraVersionQuedaVacio)
{
    CrearEscenario(bd.con(), 1, 2, 2, 1, "11001"); // scenario 2 belongs to version 2
    const ClaveEscenario otra{1, 1, 2, 1, "11001"};
    bucle({1, "P", "1", "A1", "A", 0.4, 100, 0, 1000});
    bucle({1, "S", "A1", "C1", "C", 0.4, 100, 0, 1000});
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO ParesMetroPrim (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, "
        "Capacidad, ParesMetro) VALUES (1, 1, 2, 1, '11001', 9, 1, 1)");
    datos.GenerarParesMetro(1, 1, 2, 1, "11001");

    for (const char* t : {"ParesMetroPrim", "ParesMetroCalPrim", "ParesMetroSec", "CalcParesMetroSec",
             "ParesMetroCalSec", "CalcParesMetroCalSec", "CantArmarios", "CantCajas"})
        EXPECT_EQ(Contar(bd.con(), t, otra), 0) << t;
    EXPECT_EQ(datos.Contexto().IdEscenario, 2);
    EXPECT_EQ(datos.Contexto().IdVersion, 1);
}

TEST_F(ParesMetro, RepetirDejaUnJuegoYUnFalloConservaElAnterior)
{
    Consulta::Ejecutar(bd.con(), "INSERT INTO TamArmarios (capacidad, Tamano) VALUES (100, 'P')");
    bucle({1, "P", "1", "A1", "A", 0.4, 100, 0, 1000});
    bucle({1, "D", "1", "C1", "C", 0.4, 10, 0, 200});
    bucle({1, "S", "A1", "C2", "C", 0.4, 20, 0, 300});
    QStringList log;
    datos.FijarLog([&](const QString& l) { log << l; });
    datos.GenerarParesMetro(1, 1, 1, 1, "11001");
    EXPECT_EQ(log,
        QStringList({"   Procesando pares metro primaria...", "   Procesando pares metro directa...",
            "   Procesando pares metro secundaria...", "   Procesando armarios...", "   Procesando cajas..."}));
    datos.GenerarParesMetro(1, 1, 1, 1, "11001");
    for (const char* t : {"ParesMetroPrim", "ParesMetroCalPrim", "ParesMetroDir", "ParesMetroCalDir", "ParesMetroSec",
             "CalcParesMetroSec", "ParesMetroCalSec", "CalcParesMetroCalSec", "CantArmarios"})
        EXPECT_EQ(Contar(bd.con(), t, clave), 1) << t;
    EXPECT_EQ(Contar(bd.con(), "CantCajas", clave), 2);

    // A loop without gauge stops the generation with a message; the previous tables stay whole.
    bucle({2, "P", "2", "A9", "A", QVariant(), 500, 0, 9000});
    try {
        datos.GenerarParesMetro(clave);
        FAIL() << "se esperaba un error";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("central 2")) << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("Calibre")) << e.mensaje().toStdString();
    }
    EXPECT_EQ(Contar(bd.con(), "ParesMetroPrim", clave), 1);
    EXPECT_EQ(N(fila("ParesMetroPrim", "", 1), "Capacidad"), 100);
    EXPECT_EQ(Contar(bd.con(), "CantCajas", clave), 2);
}

// Every row of one table of a scenario, each value exactly as stored (texts with their letter
// case, numbers to the last digit, nulls apart from empty texts), the scenario column left out.
QStringList Contenido(Conexion& con, const QString& tabla, int escenario)
{
    Consulta q(con);
    q.Add(QStringLiteral("SELECT * FROM %1 WHERE IdEscenario = :e").arg(tabla));
    q.Bind("e", escenario);
    q.AbrirLectura();
    QStringList filas;
    while (q.Next()) {
        QStringList f;
        for (int i = 0; i < q.Record().count(); ++i) {
            if (q.Record().fieldName(i).compare("IdEscenario", Qt::CaseInsensitive) == 0)
                continue;
            const QVariant v = q.Value(i);
            if (v.isNull())
                f << "<nulo>";
            else if (v.typeId() == QMetaType::Double)
                f << QString::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::QString)
                f << "'" + v.toString() + "'";
            else
                f << QString::number(v.toLongLong());
        }
        filas << f.join(" | ");
    }
    filas.sort();
    return filas;
}

struct CambioEntreGeneraciones {
    const char* nombre;
    const char* sql; // run on the stored data of scenario 1 before it is generated again
};

// A generation over data already generated must leave what a generation into an empty scenario
// leaves, however small the change: the letter case of a district, the last digit of a figure, a
// null against a zero or an empty text, a row touched or repeated by hand.
TEST_F(ParesMetro, GenerarDeNuevoDejaLoMismoQueUnEscenarioVacio)
{
    CrearEscenario(bd.con(), 1, 2, 1, 1, "11001");
    FijarParametro(bd.con(), 1, 2, "idRedAereaPostesTipica", "RAP");
    FijarParametro(bd.con(), 1, 2, "idRedAereaMuralTipica", "RAM");
    const ClaveEscenario otro{1, 1, 2, 1, "11001"};
    Consulta::Ejecutar(bd.con(), "INSERT INTO TamArmarios (capacidad, Tamano) VALUES (400, 'M')");
    bucle({1, "P", "1", "A1", "A", 0.4, 400, 100, 4000});
    bucle({1, "P", "1", "A2", "A", 0.4, 400, 100, 3000}); // a second cabinet like the first
    bucle({1, "P", "1", "A3", "A", 0.5, 700, 0, 2000}); // 700 is not in TamArmarios: no size
    bucle({1, "D", "1", "C1", "C", 0.4, 20, 0, 100});
    bucle({1, "D", "1", "C2", "S", 0.5, 10, 0, 150});
    bucle({1, "S", "A1", "C3", "C", 0.4, 20, 0, 300});
    bucle({1, "S", "A1", "C4", "C", 0.5, 30, 0, 200});
    bucle({1, "S", "B7", "C5", "C", 0.4, 10, 0, 100}); // a district without typification
    bucle({2, "S", "A1", "C6", "R", 0.4, 50, 0, 700});
    for (const ClaveEscenario& c : {clave, otro}) {
        InsertarTipifRed(bd.con(), c, 1, "D", "-", 60.0);
        InsertarTipifRed(bd.con(), c, 1, "S", "A1", 50.0);
        InsertarTipifRed(bd.con(), c, 2, "S", "A1", 30.0);
    }
    const QStringList tablas = {"ParesMetroPrim", "ParesMetroCalPrim", "ParesMetroDir", "ParesMetroCalDir",
        "ParesMetroSec", "CalcParesMetroSec", "ParesMetroCalSec", "CalcParesMetroCalSec", "CantArmarios", "CantCajas"};
    datos.GenerarParesMetro(clave);

    const std::vector<CambioEntreGeneraciones> cambios = {
        {"sin_cambios", ""},
        {"mayusculas_de_un_distrito",
            "UPDATE Bucles SET IdElementoOrig = 'a1' WHERE TipoRed = 'S' AND IdCentral = 1 "
            "AND IdElementoOrig = 'A1'"},
        {"ultima_cifra", "UPDATE Bucles SET ParesMetro = 300.00000000000006 WHERE IdElementoDest = 'C3'"},
        {"un_bucle_menos", "DELETE FROM Bucles WHERE IdElementoDest = 'C2'"},
        {"valor_tocado_a_mano", "UPDATE ParesMetroCalSec SET Capacidad = 999 WHERE IdEscenario = 1"},
        {"fila_repetida_a_mano",
            "INSERT INTO CantArmarios SELECT * FROM CantArmarios WHERE IdEscenario = 1 AND Capacidad = 400"},
        {"cero_en_lugar_de_nulo", "UPDATE ParesMetroSec SET PorcCan = 0 WHERE IdEscenario = 1 AND PorcCan IS NULL"},
        {"texto_vacio_en_lugar_de_nulo",
            "UPDATE CantArmarios SET tamano = '' WHERE IdEscenario = 1 AND tamano IS NULL"},
        {"letra_en_minuscula",
            "UPDATE CantCajas SET TipoElementoDest = 'c' WHERE IdEscenario = 1 AND "
            "TipoElementoDest = 'C'"},
    };
    for (const CambioEntreGeneraciones& cambio : cambios) {
        SCOPED_TRACE(cambio.nombre);
        if (*cambio.sql != 0) {
            EXPECT_GT(Consulta::Ejecutar(bd.con(), cambio.sql), 0);
        }
        datos.GenerarParesMetro(clave);
        // The reference: the same loops generated into a scenario with nothing stored.
        for (const QString& t : tablas)
            datos.BorrarDeEscenario(t, otro);
        datos.GenerarParesMetro(otro);
        for (const QString& t : tablas) {
            const QStringList esperado = Contenido(bd.con(), t, 2);
            ASSERT_FALSE(esperado.isEmpty()) << t.toStdString();
            EXPECT_EQ(Contenido(bd.con(), t, 1), esperado) << t.toStdString();
        }
    }
    const QStringList sec = Contenido(bd.con(), "ParesMetroSec", 1);
    EXPECT_EQ(sec.filter("'a1'").size(), 1) << sec.join("\n").toStdString();
    EXPECT_EQ(sec.filter("'A1'").size(), 1) << sec.join("\n").toStdString(); // exchange 2 keeps its spelling
}

} // namespace
