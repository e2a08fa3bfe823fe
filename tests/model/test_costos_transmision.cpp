// Transmission costing: SDH rings and synchronisation, PDH routes, two rings
// that touch carrying traffic between them, and the signalling links.

#include "FixturaTransmision.h"
#include "data/Error.h"

using namespace peln;

namespace {

class CostosTX : public prueba::EscenarioTX {
protected:
    void Anillo(int id, const char* tipo, int e1, int nodos, int sup, int supEquiv)
    {
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO InfoAnillos (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdAnillo, "
            "idCentralSuperior, idCentralSuperiorEquiv, TipoAnillo, NumNodos, idProveedor, E1Anillo) "
            "VALUES (1, 1, 1, 1, '11001', :a, :s, :se, :t, :n, 1, :e)",
            {{"a", id}, {"s", sup}, {"se", supEquiv}, {"t", tipo}, {"n", nodos}, {"e", e1}});
    }
    void Segmento(int anillo, int seg, int origen, int origenEquiv, double largo)
    {
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO InfoAnillosDet (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdAnillo, "
            "Segmento, idCentralOrigen, idCentralOrigenEquiv, LongitudEnrutamiento) "
            "VALUES (1, 1, 1, 1, '11001', :a, :s, :o, :oe, :l)",
            {{"a", anillo}, {"s", seg}, {"o", origen}, {"oe", origenEquiv}, {"l", largo}});
    }
    void Equipo(const char* tabla, int proveedor, int capacidad, const char* item, double adic, int cantidad = 1)
    {
        Consulta::Ejecutar(bd.con(),
            QString("INSERT INTO %1 (idProveedor, Capacidad, CapacidadMax, Cantidad, idEquipo, idItem, "
                    "FactorInversionesAdic) VALUES (:p, :c, :c2, :n, :eq, :i, :f)")
                .arg(tabla),
            {{"p", proveedor}, {"c", capacidad}, {"c2", capacidad}, {"n", cantidad}, {"eq", QString(item) + "-EQ"},
                {"i", item}, {"f", adic}});
    }
    // (subcomponent, item, quantity, unit cost, total, utilisation) of the "03" lines, in a stable order.
    FilasMemoria Lineas(const QString& origen)
    {
        return Filas(QString("SELECT idSubcomponente, idItem, Cantidad, CostoUnit, CostoTotal, FactorUtilizacion, "
                             "idAnillo, idRuta FROM InfoINSUMOS WHERE idComponente = '03' AND idOrigen = '%1' "
                             "ORDER BY idSubcomponente, idAnillo, idRuta, IdInfoInsumos")
                         .arg(origen));
    }
    void EsperarLinea(const FilasMemoria& f, int i, const char* sub, const char* item, double cant, double unit,
        double total, double factor = 1.0)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.Valor(i, 0).toString(), sub);
        EXPECT_EQ(f.Valor(i, 1).toString(), item);
        EXPECT_NEAR(f.Valor(i, 2).toDouble(), cant, 1e-9);
        EXPECT_EQ(Currency::FromVariant(f.Valor(i, 3)), Currency::FromDouble(unit));
        EXPECT_EQ(Currency::FromVariant(f.Valor(i, 4)), Currency::FromDouble(total));
        EXPECT_NEAR(f.Valor(i, 5).toDouble(), factor, 1e-12);
    }
};

TEST_F(CostosTX, AnillosSDHYSincronizacion)
{
    Parametro("FactorUtilizacionCableTX", 50); // u = 0.5; canalization occupation empty: o = 1
    // Ring 1 "TS", 24 E1 on equipment of 63 priced 6300 with 10 % more: price per E1 100,
    // fu = 24/63, cost per E1 = 100 x 63/24 x 1.1 = 288.75, line 24 x 288.75 = 6930.
    Anillo(1, "TS", 24, 2, 3, 3);
    Segmento(1, 1, 3, 3, 10);
    Segmento(1, 2, 4, 4, 0);
    // Ring 2 hangs on the twin 10007 of exchange 7: its segment leaving the twin has no equipment.
    Anillo(2, "RSU", 24, 2, 10007, 7);
    Segmento(2, 1, 10007, 7, 10);
    Segmento(2, 2, 7, 7, 0);
    // One node whose superior stands for another exchange: not costed, equipment cleared.
    Anillo(3, "RSU", 24, 1, 10008, 8);
    Segmento(3, 1, 10008, 8, 5);
    Equipo("EspecSDH", 1, 16, "ADM16", 0);
    Equipo("EspecSDH", 1, 63, "ADM", 10);
    Precio("ADM", 6300);
    Precio("CAB", 2);
    Precio("INS", 3);
    Precio("DUCTO", 5);
    Precio("ZANJA", 4);
    EspecTX("23", "CAB", "INS", QVariant(), QVariant());
    EspecTX("22", "DUCTO", "ZANJA", 1, 50);
    // 5000 subscribers: size "MED"; the clock goes per equipment line (3 of them).
    InfoRED(5000);
    Consulta::Ejecutar(bd.con(), "INSERT INTO TamanosEmpr (CantAbonados, Tamano) VALUES (1000, 'PEQ'), (10000, 'MED')");
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO TipifSincro (Tamano, idItem, Cantidad, AplicaSegunMultiplexores) VALUES "
        "('MED', 'RELOJ', 1, TRUE), ('MED', 'GPS', 2, FALSE), ('PEQ', 'OTRO', 1, FALSE)");
    Precio("RELOJ", 100);
    Precio("GPS", 50);

    Datos().CostearSistemasTransmision(clave);
    datos.CostearSincronizacion(clave);

    const FilasMemoria tx = Lineas("TX");
    ASSERT_EQ(tx.Cantidad(), 11);
    // Canalization per 10 km: duct 1 x 10 x 50 % = 5 at 5 -> 25; trench 10 x 4 = 40.
    EsperarLinea(tx, 0, "21", "ADM", 24, 288.75, 6930);
    EsperarLinea(tx, 1, "21", "ADM", 24, 288.75, 6930);
    EsperarLinea(tx, 2, "21", "ADM", 24, 288.75, 6930);
    EsperarLinea(tx, 3, "22", "DUCTO", 5, 5, 25);
    EsperarLinea(tx, 4, "22", "ZANJA", 10, 4, 40);
    EsperarLinea(tx, 5, "22", "DUCTO", 5, 5, 25);
    EsperarLinea(tx, 6, "22", "ZANJA", 10, 4, 40);
    // Cable of a "TS" ring counts twice: 20 km, 10 x 2 x 2 / 0.5 = 80; installation 2 x 3 x 10 = 60.
    EsperarLinea(tx, 7, "23", "CAB", 20, 2, 80, 0.5);
    EsperarLinea(tx, 8, "23", "INS", 20, 3, 60);
    // Any other ring once: 10 x 2 / 0.5 = 40; 10 x 3 = 30.
    EsperarLinea(tx, 9, "23", "CAB", 10, 2, 40, 0.5);
    EsperarLinea(tx, 10, "23", "INS", 10, 3, 30);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM InfoINSUMOS WHERE idSubcomponente = '21' AND idAnillo = 2"), 1);

    // k = 2 / 0.5 + 3 = 7, T = 1 x 4 = 4: (7 + 4) / (63 x 24/63) = 0.4583 per E1 and km; x 10 km = 4.583.
    const FilasMemoria s = Filas("SELECT CostoPorE1PorKm, CostoPorE1Segmento FROM InfoAnillosDet "
                                 "WHERE IdAnillo = 1 AND Segmento = 1");
    EXPECT_EQ(Currency::FromVariant(s.Valor(0, 0)), Currency::FromDouble(0.4583));
    EXPECT_EQ(Currency::FromVariant(s.Valor(0, 1)), Currency::FromDouble(4.583));
    const FilasMemoria a = Filas("SELECT idItem, idEquipo, CantEquipos, CapacidadMaxE1, FactorUtilizacionEquipo, "
                                 "FactorInversionesAdic FROM InfoAnillos ORDER BY IdAnillo");
    EXPECT_EQ(a.Valor(0, 0).toString(), "ADM");
    EXPECT_EQ(a.Valor(0, 1).toString(), "ADM-EQ");
    EXPECT_EQ(a.Valor(0, 2).toInt(), 1);
    EXPECT_EQ(a.Valor(0, 3).toInt(), 63);
    EXPECT_NEAR(a.Valor(0, 4).toDouble(), 24.0 / 63.0, 1e-12);
    EXPECT_NEAR(a.Valor(0, 5).toDouble(), 0.1, 1e-12);
    EXPECT_TRUE(a.Valor(2, 0).isNull());
    EXPECT_EQ(a.Valor(2, 2).toInt(), 0);
    EXPECT_EQ(a.Valor(2, 3).toInt(), 0);

    // GPS 2 x 50 = 100; the clock 1 x 3 equipment lines = 3 x 100 = 300.
    const FilasMemoria sin = Lineas("TXSIN");
    ASSERT_EQ(sin.Cantidad(), 2);
    EsperarLinea(sin, 0, "27", "GPS", 2, 50, 100);
    EsperarLinea(sin, 1, "27", "RELOJ", 3, 100, 300);
}

// A cable utilisation of 0: k is 0 for every segment (the cable line costs 0), never a value left
// by another segment; the costs per E1 carry only the canalization T = 1 x 4 = 4 a kilometre.
TEST_F(CostosTX, FactorDeCableCeroDaKCeroEnCadaSegmento)
{
    Parametro("FactorUtilizacionCableTX", 0);
    Anillo(1, "RSU", 24, 2, 3, 3);
    Segmento(1, 1, 3, 3, 10);
    Segmento(1, 2, 4, 4, 5);
    Equipo("EspecSDH", 1, 63, "ADM", 10);
    Precio("ADM", 6300);
    Precio("CAB", 2);
    Precio("INS", 3);
    Precio("DUCTO", 5);
    Precio("ZANJA", 4);
    EspecTX("23", "CAB", "INS", QVariant(), QVariant());
    EspecTX("22", "DUCTO", "ZANJA", 1, 50);
    Datos().CostearSistemasTransmision(clave);

    // 4 / (63 x 24/63) = 0.1667 per E1 and km; x 10 km = 1.667, x 5 km = 0.8335.
    const FilasMemoria s = Filas("SELECT CostoPorE1PorKm, CostoPorE1Segmento FROM InfoAnillosDet "
                                 "WHERE IdAnillo = 1 ORDER BY Segmento");
    ASSERT_EQ(s.Cantidad(), 2);
    EXPECT_EQ(Currency::FromVariant(s.Valor(0, 0)), Currency::FromDouble(0.1667));
    EXPECT_EQ(Currency::FromVariant(s.Valor(0, 1)), Currency::FromDouble(1.667));
    EXPECT_EQ(Currency::FromVariant(s.Valor(1, 0)), Currency::FromDouble(0.1667));
    EXPECT_EQ(Currency::FromVariant(s.Valor(1, 1)), Currency::FromDouble(0.8335));
}

TEST_F(CostosTX, RutasPDHSinSincronizacion)
{
    Parametro("TipoTecnologiaTX", "PDH");
    // 3 E1 on a 4-E1 multiplexer priced 400: 100 per E1, fu = 3/4, 100 / 0.75 = 133.3333 per E1,
    // 3 x 133.3333 = 399.9999 per line, one line for each end.
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO InfoRUTA (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idOperadorOrigen, "
        "IdCentralOrigen, IdOperadorDestino, IdCentralDestino, TipoRuta, idRuta, idProveedor, E1ruta, "
        "LongitudEnrutamiento, CostoPorE1PorKm) VALUES (1, 1, 1, 1, '11001', 1, 11, 1, 5, 'T', 5, 1, 3, 0, 7), "
        "(1, 1, 1, 1, '11001', 1, 12, 1, 5, 'T', 6, 2, 1, 0, NULL)");
    // Two rows of one capacity, equipment and item: the one with the lower count and factor comes
    // first on both engines, whatever order they were written in.
    Equipo("EspecPDH", 1, 4, "MUX", 50, 2);
    Equipo("EspecPDH", 1, 4, "MUX", 0);
    Precio("MUX", 400);
    InfoRED(5000);
    Consulta::Ejecutar(bd.con(), "INSERT INTO TamanosEmpr (CantAbonados, Tamano) VALUES (10000, 'MED')");
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO TipifSincro (Tamano, idItem, Cantidad, AplicaSegunMultiplexores) VALUES ('MED', 'GPS', 1, FALSE)");

    Datos().CostearSistemasTransmision(clave);
    datos.CostearSincronizacion(clave);

    const FilasMemoria tx = Lineas("TX");
    ASSERT_EQ(tx.Cantidad(), 4);
    EsperarLinea(tx, 0, "21", "MUX", 3, 133.3333, 399.9999);
    EsperarLinea(tx, 1, "21", "MUX", 3, 133.3333, 399.9999);
    // A supplier without a fitting multiplexer still gets its two lines, empty and at 0.
    EsperarLinea(tx, 2, "21", "", 1, 0, 0);
    EsperarLinea(tx, 3, "21", "", 1, 0, 0);
    const FilasMemoria r = Filas("SELECT CantEquipos, CapacidadMaxE1, idItem, CostoPorE1PorKm FROM InfoRUTA "
                                 "ORDER BY idRuta");
    EXPECT_EQ(r.Valor(0, 0).toInt(), 2);
    EXPECT_EQ(r.Valor(0, 1).toInt(), 4);
    EXPECT_EQ(r.Valor(0, 2).toString(), "MUX");
    // Without a routed length the previous cost per E1 and km stays.
    EXPECT_EQ(Currency::FromVariant(r.Valor(0, 3)), Currency::FromDouble(7));
    EXPECT_EQ(r.Valor(1, 0).toInt(), 0);
    EXPECT_EQ(Lineas("TXSIN").Cantidad(), 0);
}

TEST_F(CostosTX, DosAnillosQueSeTocanConTraficoEntreEllos)
{
    // TS 3; LS 5 and 6 under it; RSU 11 and 12 under LS 5 (plane coordinates).
    InfoRED();
    Central(3, "TS", "0", "0");
    Central(5, "LS", "30", "10");
    Central(6, "LS", "60", "20");
    Central(11, "RSU", "33", "11");
    Central(12, "RSU", "36", "12");
    Relacion(3, QVariant());
    Relacion(5, 3);
    Relacion(6, 3);
    Relacion(11, 5);
    Relacion(12, 5);
    Parametro("idProveedorTX", 1);
    Parametro("ModoTrafico", 1);
    // A service is compared trimmed and without regard to case: " tpbcl " is basic traffic.
    const char* trafico[][4] = {{"11", "6", "15", "TPBCL"}, {"11", "12", "3.5", "TPBCL"}, {"12", "11", "0.5", ""},
        {"12", "3", "2", "TPBCL"}, {"6", "5", "1", " tpbcl "}, {"5", "5", "50", "TPBCL"}, {"11", "6", "100", "ISP"}};
    for (const auto& t : trafico)
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idOperadorOrigen, "
            "IdCentralOrigen, idOperadorDestino, IdCentralDestino, Servicio, CantTrafico) "
            "VALUES (1, 1, 1, 1, '11001', 1, :o, 1, :d, :s, :a)",
            {{"o", QString(t[0]).toInt()}, {"d", QString(t[1]).toInt()},
                {"s", QString(t[3]).isEmpty() ? QVariant() : QVariant(t[3])}, {"a", QString(t[2]).toDouble()}});
    Equipo("EspecSDH", 1, 63, "ADM", 10);
    Precio("ADM", 6300);

    TDatos& d = Datos();
    int contador = 0;
    d.CalcularDistancias(clave);
    d.CargarInfoTX(clave, contador);
    d.DisenarAnillos(clave, "RSU", "", contador);
    d.DisenarAnillos(clave, "LS", "TLS", contador);
    d.DisenarAnillos(clave, "TS", "", contador);
    // Without a traffic mode the ring traffic stops the step, as the traffic step does.
    Parametro("ModoTrafico", QVariant());
    try {
        Datos().ProcesarRelacionSDH(clave);
        ADD_FAILURE() << "sin ModoTrafico el paso debe detenerse";
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains("ModoTrafico")) << e.mensaje().toStdString();
    }
    Parametro("ModoTrafico", 1);
    Datos().ProcesarRelacionSDH(clave);
    d.CostearSistemasTransmision(clave);

    // Ring 1: RSUs under 5; ring 2: LS under 3; ring 3: TS 3 alone. 1 hangs on 2 at 5, 2 on 3 at 3.
    const FilasMemoria rel = Filas("SELECT UNO, DOS, idCentralSuperior, idCentralOrigen FROM infoRelacSDH "
                                   "ORDER BY UNO, DOS");
    ASSERT_EQ(rel.Cantidad(), 2);
    const int esperadas[2][4] = {{1, 2, 5, 5}, {2, 3, 3, 3}};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rel.Valor(i, c).toInt(), esperadas[i][c]) << i << "," << c;

    // 11->6 (15): rings 1, 2. 11->12 (3.5) and 12->11 (0.5, empty service is basic): ring 1 alone.
    // 12->3 (2): rings 1, 2, 3. 6->5 (1): ring 2. 5->5 and the ISP row do not count.
    // Ring 1: 21 E -> 31 circuits at 1 % (30 carry 20.34 E, 31 carry 21.19 E) -> 2 E1.
    // Ring 2: 18 E -> 28 circuits (27: 17.80 E, 28: 18.64 E) -> 1 E1. Ring 3: 2 E -> 7 circuits (6: 1.91 E) -> 1 E1.
    const FilasMemoria a = Filas("SELECT IdAnillo, idCentralSuperior, TipoAnillo, NumNodos, TrafTotal, "
                                 "CantCircuitos, E1Anillo FROM InfoAnillos ORDER BY IdAnillo");
    ASSERT_EQ(a.Cantidad(), 3);
    const QVariantList anillos[]
        = {{1, 5, "RSU", 2, 21.0, 31, 2}, {2, 3, "LS", 2, 18.0, 28, 1}, {3, 0, "TS", 1, 2.0, 7, 1}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(a.Valor(i, c).toString(), anillos[i][c].toString()) << i << "," << c;

    // One equipment line per segment (3, 3 and 1), each e x (6300 / 63) / (e / 63) x 1.1 = 6930:
    // ring 1 at 2 E1 costs 3465 per E1, rings 2 and 3 at 1 E1 cost 6930 per E1.
    const FilasMemoria l = Filas("SELECT idAnillo, COUNT(*), SUM(Cantidad), MIN(CostoUnit), SUM(CostoTotal) "
                                 "FROM InfoINSUMOS WHERE idComponente = '03' GROUP BY idAnillo ORDER BY idAnillo");
    ASSERT_EQ(l.Cantidad(), 3);
    const double lineas[3][5] = {{1, 3, 6, 3465, 20790}, {2, 3, 3, 6930, 20790}, {3, 1, 1, 6930, 6930}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR(l.Valor(i, c).toDouble(), lineas[i][c], 1e-4) << i << "," << c;
}

// A maximum signalling load of 0 reads as an empty one: links without E1s, and a warning in the log.
TEST_F(CostosTX, CargaMaximaDeSenalizacionCeroNoDivide)
{
    Central(1, "TS", "0", "0");
    Central(2, "TLS", "3", "1");
    Relacion(1, QVariant());
    Relacion(2, 1);
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO InfoTR (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, "
        "TrafSenalizacion) VALUES (1, 1, 1, 1, '11001', 2, 4.2)");
    for (const QVariant& carga : {QVariant(0), QVariant()}) {
        Parametro("CargaTraficoMaximaSenalizacion", carga);
        Consulta::Ejecutar(bd.con(), "DELETE FROM InfoSENAL");
        QStringList log;
        Datos().FijarLog([&](const QString& l) { log << l; });
        datos.ReiniciarAdvertencias();
        datos.CalcularDistancias(clave);
        datos.CalcularEnlacesSenalizacion(clave);
        EXPECT_EQ(Contar("SELECT COUNT(*) FROM InfoSENAL WHERE E1Senalizacion = 0"), 1) << carga.isNull();
        EXPECT_EQ(log.filter("CargaTraficoMaximaSenalizacion").size(), carga.isNull() ? 0 : 1) << carga.isNull();
    }
}

TEST_F(CostosTX, EnlacesDeSenalizacionYSuCosto)
{
    // TS 1; TLS 2 under it; TLS 3 without superior; LS 4 under TLS 2; RSU 5 under LS 4.
    Central(1, "TS", "0", "0");
    Central(2, "TLS", "3", "1");
    Central(3, "TLS", "6", "2");
    Central(4, "LS", "30", "10");
    Central(5, "RSU", "33", "11");
    Relacion(1, QVariant());
    Relacion(2, 1);
    Relacion(3, QVariant());
    Relacion(4, 2);
    Relacion(5, 4);
    const double senal[][2] = {{1, 4.0}, {2, 4.2}, {3, 0}, {4, 4.6}};
    for (const auto& s : senal)
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO InfoTR (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, IdCentral, "
            "TrafSenalizacion) VALUES (1, 1, 1, 1, '11001', :c, :t)",
            {{"c", int(s[0])}, {"t", s[1]}});
    Parametro("CargaTraficoMaximaSenalizacion", 1);
    Parametro("FactorUtilizacionCableTX", 0);
    Parametro("FactorOcupacCanalizTX", 50);
    Parametro("DistanciaMaximaEntreCentrales", 10);
    EspecTX("24", "CAB24", "INS24", QVariant(), QVariant());
    EspecTX("25", "DUC", "ZAN", 1, 100);
    EspecTX("25", "DUC2", QVariant(), QVariant(), QVariant());
    Precio("CAB24", 2);
    Precio("INS24", 3);
    Precio("DUC", 5);
    Precio("ZAN", 4);

    TDatos& d = Datos();
    d.CalcularDistancias(clave);
    d.CalcularEnlacesSenalizacion(clave);
    d.CostearEnlacesSenalizacion(clave);

    // Superior links 2->1 and 4->2; the mesh of {1, 2, 3} adds 1->3 and 2->3 (1-2 is joined already).
    // E1s = ceiling of the origin's traffic: 4.0 -> 4, 4.2 -> 5, 4.6 -> 5.
    // Lengths: 1->3 sqrt(40/10) = 2, 2->3 and 2->1: 1, 4->2: sqrt(810/10) = 9; routed x 1.4.
    const FilasMemoria s = Filas("SELECT IdCentralOrigen, IdCentralDestino, TrafSenalizacion, E1Senalizacion, "
                                 "LongitudEnrutamiento, TipoRuta FROM InfoSENAL ORDER BY IdCentralOrigen, "
                                 "IdCentralDestino");
    ASSERT_EQ(s.Cantidad(), 4);
    const double enlaces[4][5] = {{1, 3, 4.0, 4, 2.8}, {2, 1, 4.2, 5, 1.4}, {2, 3, 4.2, 5, 1.4}, {4, 2, 4.6, 5, 12.6}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR(s.Valor(i, c).toDouble(), enlaces[i][c], 1e-9) << i << "," << c;
        EXPECT_EQ(s.Valor(i, 5).toString(), "T");
    }

    // Cable q = E1 x 2 x d with d capped at 10: 22.4, 14, 14, 100 (4->2); its total is 0 with a
    // utilisation of 0. Installation q x 3: 67.2 + 42 + 42 + 300 = 451.2.
    // Canalization over d = 2.8 + 1.4 + 1.4 + 10 = 15.6: duct 0.5 x 5 x d -> 39, trench 4 x d -> 62.4,
    // and the line without quantity or percentage: 4 lines of 0.
    const FilasMemoria l = Filas("SELECT idSubcomponente, idItem, COUNT(*), SUM(Cantidad), SUM(CostoTotal) "
                                 "FROM InfoINSUMOS WHERE idOrigen = 'TXSEN' GROUP BY idSubcomponente, idItem "
                                 "ORDER BY idSubcomponente, idItem");
    ASSERT_EQ(l.Cantidad(), 5);
    const QVariantList esperadas[] = {{"24", "CAB24", 4, 150.4, 0.0}, {"24", "INS24", 4, 150.4, 451.2},
        {"25", "DUC", 4, 15.6, 39.0}, {"25", "DUC2", 4, 0.0, 0.0}, {"25", "ZAN", 4, 15.6, 62.4}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.Valor(i, 0).toString(), esperadas[i][0].toString());
        EXPECT_EQ(l.Valor(i, 1).toString(), esperadas[i][1].toString());
        for (int c = 2; c < 5; ++c)
            EXPECT_NEAR(l.Valor(i, c).toDouble(), esperadas[i][c].toDouble(), 1e-4) << i << "," << c;
    }

    // A second costing clears what an earlier one left on the links, an item or a count of any kind.
    Consulta::Ejecutar(bd.con(), "UPDATE InfoSENAL SET idItem = 'X' WHERE IdCentralOrigen = 1");
    Consulta::Ejecutar(bd.con(), "UPDATE InfoSENAL SET CantEquipos = NULL WHERE IdCentralOrigen = 2");
    Consulta::Ejecutar(bd.con(), "UPDATE InfoSENAL SET CantEquipos = 3 WHERE IdCentralOrigen = 4");
    d.CostearEnlacesSenalizacion(clave);
    EXPECT_EQ(Consulta::Valor(bd.con(),
                  "SELECT COUNT(*) FROM InfoSENAL WHERE idItem IS NULL AND CantEquipos IS NOT NULL AND CantEquipos = 0")
                  .toInt(),
        4);
}

} // namespace
