/*
 * Seeds a test database with the imported rows that the module loads read, and offers helpers to
 * insert rows by bound values, create a scenario with its module rows, set and read load states,
 * and read any query as text rows with numbers normalised. EntornoModulos ties these together.
 * Building it opens the test database and builds TDatos and ModulosEscenario on its connection and
 * the scripted user. It then loads the sources, creates project 4, scenario 1, and selects that
 * scenario for user "ana", so each test starts from scenario 1 with every module state at 0.
 */
#pragma once
// A version with imported rows for one operator (1) and locality ("05001"),
// with a few rows the loads must leave out (not accepted, another locality, no
// exchange code), a project of "ana" with scenario 1, and readers that give a
// table's rows as comparable texts.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "data/Consulta.h"
#include "maintenance/ModulosEscenario.h"
#include "model/Datos.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace peln::prueba {

// The locality of the scenarios and source rows unless a caller passes another; the rows of
// "11001" exist only to be left out.
const QString kLocalidad = QStringLiteral("05001");

// Rows bound as values, one prepared statement per table.
inline void Insertar(
    Conexion& con, const QString& tabla, const QStringList& columnas, const std::vector<std::vector<QVariant>>& filas)
{
    // Column i binds to the placeholder c<i>, so each row's values must follow the order of
    // columnas; for example, columns {"A","B"} give "INSERT INTO T (A,B) VALUES (:c0,:c1)".
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral(":c%1").arg(i);
    Consulta q(con);
    q.Add(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, columnas.join(u','), marcas.join(u',')));
    q.Prepare();
    // The statement is prepared once, and each row rebinds its values by position and executes it
    // again.
    for (const auto& f : filas) {
        for (int i = 0; i < int(f.size()); ++i)
            q.Bind(QStringLiteral("c%1").arg(i), f[std::size_t(i)]);
        q.Exec();
    }
}

// One value as the tests compare it: numbers without trailing zeros on both engines.
inline QString TextoValor(const QVariant& v)
{
    // A null becomes "-", which is why expected rows such as "A2|-|-" mark missing values that
    // way.
    if (v.isNull())
        return QStringLiteral("-");
    // Decimal text (digits, a dot, digits) is treated like a double, so one engine's "2500.50" and
    // another's 2500.5 both become "2500.5", and 100.0 becomes "100". Text without a dot, such as
    // "101" or "-75:34:00", stays as it is.
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
    // The 'g' format keeps 12 significant digits and may switch to an exponent, as in "2e+303".
    const int t = v.metaType().id();
    if (t == QMetaType::Double || t == QMetaType::Float
        || (t == QMetaType::QString && decimal.match(v.toString()).hasMatch()))
        return QString::number(v.toDouble(), 'g', 12);
    // A true Estado reads "1", so the scenario's flags compare as "1|100".
    if (t == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// The rows of a query, each as its values joined by "|".
inline QStringList Filas(Conexion& con, const QString& sql, const ParametrosSql& p = {})
{
    QStringList r;
    Consulta q(con);
    q.Add(sql);
    // Each named parameter is bound before Open; the names follow Consulta's binding convention.
    for (const auto& [n, v] : p)
        q.Bind(n, v);
    q.Open();
    while (q.Next()) {
        QStringList f;
        // Every column of the row is read in select order. An empty string yields two adjacent
        // separators, as in "1|102|1|101||20|0|0".
        for (int i = 0; i < q.Record().count(); ++i)
            f << TextoValor(q.Value(i));
        r << f.join(u'|');
    }
    q.Close();
    return r;
}

// Reads the first value of the query through Consulta::Valor; QVariant::toInt gives 0 for a null
// or non-numeric result.
inline int Contar(Conexion& con, const QString& sql, const ParametrosSql& p = {})
{
    return Consulta::Valor(con, sql, p).toInt();
}

// Writes one Escenarios row with Estado true and Progreso 100, storing a null nombre as NULL. It
// then writes one EscenarioModulos row with EstadoCargue 0 for each row of Modulos, so the states
// read later list exactly the modules in that table.
inline void CrearEscenarioModulos(Conexion& con, int proyecto, int escenario, const QString& nombre, int version = 1,
    int operador = 1, const QString& localidad = kLocalidad, const QVariant& tipoOrigen = QStringLiteral("I"),
    const QVariant& proyectoOrigen = QVariant(), const QVariant& escenarioOrigen = QVariant())
{
    Insertar(con, "Escenarios",
        {"IdProyecto", "IdEscenario", "Nombre", "IdVersion", "IdOperador", "IdLocalidad", "TipoOrigen",
            "IdProyectoOrigen", "IdEscenarioOrigen", "Estado", "Progreso"},
        {{proyecto, escenario, nombre.isNull() ? QVariant() : QVariant(nombre), version, operador, localidad,
            tipoOrigen, proyectoOrigen, escenarioOrigen, true, 100}});
    // The module ids come from Modulos itself; the scenario key is bound as :p and :e.
    Consulta::Ejecutar(con,
        "INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCargue) "
        "SELECT :p, :e, idmodulo, 0 FROM Modulos",
        {{"p", proyecto}, {"e", escenario}});
}

// Sets one module's load state directly; if the scenario has no row for that module, nothing
// changes.
inline void FijarEstado(Conexion& con, int proyecto, int escenario, const QString& modulo, int estado)
{
    Consulta::Ejecutar(con,
        "UPDATE EscenarioModulos SET EstadoCargue = :s WHERE IdProyecto = :p AND IdEscenario = :e AND IdModulo = :m",
        {{"s", estado}, {"p", proyecto}, {"e", escenario}, {"m", modulo}});
}

// Returns "module|state" texts sorted by IdModulo, for example "PE|111111", so the result can be
// compared with a fixed list.
inline QStringList Estados(Conexion& con, int proyecto, int escenario)
{
    return Filas(con,
        "SELECT IdModulo, EstadoCargue FROM EscenarioModulos WHERE IdProyecto = :p AND IdEscenario = :e "
        "ORDER BY IdModulo",
        {{"p", proyecto}, {"e", escenario}});
}

// Twelve months of four peaks; only month 1 carries values.
inline std::vector<QVariant> PicosMes1(double a, double b, double c, double d)
{
    // Holds 48 values, peak by peak with 12 months each: month m of peak p sits at index (p-1)*12
    // + (m-1), so peak 2, month 1 is index 12.
    std::vector<QVariant> v(48, 0.0);
    v[0] = a; // pico101
    v[12] = b; // pico201
    v[24] = c; // pico301
    v[36] = d; // pico401
    return v;
}

inline QStringList ColumnasPicos()
{
    QStringList c;
    // The peak is the outer loop and the zero-padded month the inner one, giving pico101..pico112,
    // then pico201, up to pico412, in the same order as PicosMes1.
    for (int pico = 1; pico <= 4; ++pico)
        for (int mes = 1; mes <= 12; ++mes)
            c << QString("pico%1%2").arg(pico).arg(mes, 2, 10, QChar('0'));
    return c;
}

// Inserts one TRH1 row for version 1 and operator 1, whose origin and destination both lie in
// localidad. picos must hold 48 values in ColumnasPicos order, because they are appended after the
// 14 fixed columns.
inline void FilaTRH1(Conexion& con, int loaded, int origen, const QString& central, const QVariant& codOrigen,
    int destino, const QString& centralDestino, const QVariant& codDestino, const QString& servicio, double trafico,
    const std::vector<QVariant>& picos, const QString& localidad = kLocalidad)
{
    QStringList cols = {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdLocalidadOrigen", "IdOperadorOrigen",
        "IdCentralOrigen", "CodCentralOrigen", "IdLocalidadDestino", "IdOperadorDestino", "IdCentralDestino",
        "CodCentralDestino", "Servicio", "CantTrafico"};
    // The first 14 values line up one-to-one with cols.
    std::vector<QVariant> f = {1, 1, localidad, loaded, localidad, origen, central, codOrigen, localidad, destino,
        centralDestino, codDestino, servicio, trafico};
    cols << ColumnasPicos();
    f.insert(f.end(), picos.begin(), picos.end());
    Insertar(con, "TRH1", cols, {f});
}

// The imported rows of version 1, operator 1, locality 05001.
inline void CargarFuentes(Conexion& con)
{
    const QString L = kLocalidad;
    Insertar(con, "Versiones", {"IdVersion", "Nombre", "VigenciaDesde", "VigenciaHasta"},
        {{1, "V1", QDate(2024, 1, 1), QDate(2024, 12, 31)}});
    Insertar(con, "Operadores", {"IdOperador", "Nombre"}, {{1, "Uno"}, {2, "Dos"}});
    Insertar(con, "Ciudades", {"CodCiudad", "NombreCiudad"}, {{L, "Medellín"}, {"11001", "Bogotá"}});
    // Projects 4 and 5 belong to "ana" with operator 1; project 8 belongs to another user and
    // operator.
    Insertar(con, "Proyectos", {"IdProyecto", "Fecha", "IdUsuario", "IdOperador", "Nombre"},
        {{4, QDateTime(QDate(2024, 1, 2), QTime(9, 0)), "ana", 1, "Base"},
            {5, QDateTime(QDate(2024, 1, 2), QTime(9, 0)), "ana", 1, "Otro"},
            {8, QDateTime(QDate(2024, 1, 2), QTime(9, 0)), "luis", 2, "De Luis"}});
    Insertar(con, "ParametrosOrg", {"ModoTrafico", "ProbabilidadPerdida", "TasaCambio", "MetodoImportacionTR"},
        {{1, 0.01, 2500.5, 2}});
    Insertar(con, "AlgoritmosOrg", {"IdAlgoritmo", "Descripcion", "Algoritmo"}, {{"1", "Uno", "a"}, {"2", "Dos", "b"}});
    Insertar(con, "Resistividades", {"calibre", "Resistividad"}, {{0.4, 2.0}});

    const QStringList prim = {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "TipoRed",
        "TipoElemento", "IdElemento", "Calibre", "Capacidad", "CapacidadSecundaria", "ValorBucle", "Distancia"};
    Insertar(con, "BuclesPrim", prim,
        {{1, 1, L, 0, "C1", 101, "P", "A", "A1", 0.4, 100.0, 50.0, 3.0, 0.0},
            {1, 1, L, 0, "C1", 101, "P", "A", "A2", 0.5, 200.5, 0.0, 4.0, QVariant()},
            {1, 1, L, 1, "C1", 101, "P", "A", "A3", 0.4, 1.0, 0.0, 1.0, 1.0}, // not accepted
            {1, 1, L, 0, "C9", QVariant(), "P", "A", "A4", 0.4, 1.0, 0.0, 1.0, 1.0}, // no exchange code
            {1, 1, "11001", 0, "C1", 101, "P", "A", "A5", 0.4, 1.0, 0.0, 1.0, 1.0}}); // another locality
    Insertar(con, "BuclesDir",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "TipoElemento", "IdElemento",
            "Calibre", "Capacidad", "ValorBucle", "Distancia"},
        {{1, 1, L, 0, "C2", 102, "C", "K1", 0.4, 10.0, 1.0, 250.0}});
    Insertar(con, "BuclesSec",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "IdDistrito", "TipoElemento",
            "IdElemento", "Calibre", "Capacidad", "ValorBucle", "Distancia"},
        {{1, 1, L, 0, "C1", 101, "D1", "C", "K2", 0.4, 20.0, 2.0, 0.0},
            {1, 1, L, 0, "C1", 101, "D2", "C", "K3", 0.4, 30.0, 2.0, 40.0}});
    Insertar(con, "InH1", {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "CostoLineaInalambrica"},
        {{1, 1, L, 0, 100.0}, {1, 1, L, 0, 200.5}, {1, 1, L, 1, 9999.0}});
    Insertar(con, "PEH4",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "PorCanalizacion", "RedMural",
            "NivelCeraunico"},
        {{1, 1, L, 0, "C1", 101, 0.6, 1.0, 3.0}, {1, 1, L, 0, "C2", 102, 0.7, 0.0, 2.5}});
    // The third row spells its exchange "c1" but carries the same code 101 as "C1", and the fourth
    // is not accepted.
    Insertar(con, "PEH5",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "IdDistrito",
            "PorCanalizacion"},
        {{1, 1, L, 0, "C1", 101, "D1", 0.5}, {1, 1, L, 0, "C1", 101, "D2", 0.4}, {1, 1, L, 0, "c1", 101, "D3", 0.3},
            {1, 1, L, 1, "C1", 101, "D4", 0.2}});
    Insertar(con, "CXH1",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "CodCentral", "NombreCentral", "IdProveedor",
            "VersionCentral", "ClaseCentral", "TiempoLlamada", "CoordX", "CoordY", "LineasEnEquipo", "AbonServicio",
            "TraficoTotalAbonado", "TecnologiaInAlambrica"},
        {{1, 1, L, 0, "C1", 101, "Centro", 7, "v2", "LS", 1.5, "6:15:00", "-75:34:00", 1200.0, 1000.5, 0.1, "CDMA"},
            {1, 1, L, 0, "C2", 102, "Norte", 7, "v2", "RSU", 1.5, "6:20:00", "-75:30:00", 300.0, 250.0, 0.1,
                QVariant()}});
    Insertar(con, "TXH1",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdCentral", "IdCentralSuperior", "CodCentral",
            "CodCentralSuperior"},
        {{1, 1, L, 0, "C2", "C1", 102, 101}});
    Insertar(con, "GH1",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "CantFacturasMes", "CantRegistrosHora",
            "CantRegistrosFactura", "CostoProcDatosHora", "CostoImpresionHoja", "CostoEntregaHoja"},
        {{1, 1, L, 0, 10.0, 20.0, 30.0, 1.2345, 2.5, 3.0}});
    Insertar(con, "GH2",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "CostoCartografia", "CostoInventarioRed",
            "CostoConversion", "CostoSoftware", "CostoInterfaces"},
        {{1, 1, L, 0, 1.0, 2.0, 3.0, 4.0, 5.0}});
    Insertar(con, "GH3",
        {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "CostoSistFacturacion", "CostoSistGeografico",
            "CostoGestionSS7", "CostoGestionAcceso", "CostoReclamosDanos", "CostoAtencionCliente"},
        {{1, 1, L, 0, 6.0, 7.0, 8.0, 9.0, 10.0, 77.5}});
    // The bands are inserted with Consecutivo 2 before 1, so any order the load output shows
    // cannot come from insertion order.
    Insertar(con, "InH2", {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "FInferior", "FSuperior", "Consecutivo"},
        {{1, 1, L, 0, 300.0, 400.0, 2}, {1, 1, L, 0, 100.0, 200.0, 1}});
    Insertar(con, "AOMIX", {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "MOCXIX"}, {{1, 1, L, 0, 1.0}});

    // A row of 48 zeros for every basic-traffic row, whose peaks play no part.
    const std::vector<QVariant> sinPicos(48, 0.0);
    FilaTRH1(con, 0, 1, "C1", 101, 1, "C2", 102, "TPBCL", 30, sinPicos);
    FilaTRH1(con, 0, 1, "C1", 101, 1, "C3", 103, "TPBCL", 10, sinPicos);
    FilaTRH1(con, 0, 1, "C2", 102, 1, "C1", 101, "", 20, sinPicos);
    // An origin exchange without a code: the row is still imported, and its traffic reaches the
    // scenario with a null origin exchange.
    FilaTRH1(con, 0, 1, "C9", QVariant(), 1, "C3", 103, "TPBCL", 7, sinPicos);
    // Two services of one interconnection route: month 1 only, so the projection is the second peak.
    FilaTRH1(con, 0, 1, "C1", 101, 2, "X9", 900, "IX", 5, PicosMes1(10, 8, 6, 4));
    FilaTRH1(con, 0, 1, "C1", 101, 2, "X9", 900, "ISP", 5, PicosMes1(20, 12, 3, 1));
    FilaTRH1(con, 1, 1, "C1", 101, 1, "C2", 102, "TPBCL", 99, sinPicos); // not accepted

    const QStringList h2 = {"IdVersion", "IdOperador", "IdLocalidad", "Loaded", "IdLocalidadOrigen", "IdOperadorOrigen",
        "IdCentralOrigen", "CodCentralOrigen", "IdLocalidadDestino", "IdOperadorDestino", "IdCentralDestino",
        "CodCentralDestino", "TipoRuta", "ClaseCentralOrigen", "ClaseCentralDestino", "Trafmin01in", "Trafmin02in"};
    // The first two rows repeat one route, the third is the interconnection route with only two
    // months filled, and the last has no destination exchange code.
    Insertar(con, "TRH2", h2,
        {{1, 1, L, 0, L, 1, "C1", 101, L, 1, "C2", 102, "D", "LS", "RSU", 0.0, 0.0},
            {1, 1, L, 0, L, 1, "C1", 101, L, 1, "C2", 102, "D", "LS", "RSU", 0.0, 0.0}, // identical: one route
            {1, 1, L, 0, L, 1, "C1", 101, L, 2, "X9", 900, "I", "LS", "TS", 100.0, 200.0},
            {1, 1, L, 0, L, 1, "C2", 102, L, 1, "C3", QVariant(), "D", "RSU", "LS", 0.0, 0.0}});
}

// The model and the scripted user around the modules of one scenario.
struct EntornoModulos {
    // Declared before datos and modulos because members are initialised in declaration order, and
    // both initialisers take bd.con().
    BaseDatosPrueba bd;
    InteraccionGuionada ui;
    TDatos datos{bd.con()};
    ModulosEscenario modulos{bd.con(), datos, ui};

    // The sources are loaded before the scenario is created, and the user is set before the
    // scenario is selected.
    EntornoModulos()
    {
        CargarFuentes(bd.con());
        CrearEscenarioModulos(bd.con(), 4, 1, QStringLiteral("Base"));
        ui.porDefecto = true;
        modulos.FijarUsuario(QStringLiteral("ana"));
        modulos.FijarEscenario(4, 1);
    }
    Conexion& con() { return bd.con(); }
    QStringList filas(const QString& sql, const ParametrosSql& p = {}) { return Filas(bd.con(), sql, p); }
    int contar(const QString& sql, const ParametrosSql& p = {}) { return Contar(bd.con(), sql, p); }
    // Empties the six recorded lists of the scripted user, so a later load in the same test is
    // checked only against its own messages; the database is left as it is.
    void limpiar()
    {
        ui.preguntas.clear();
        ui.avisos.clear();
        ui.errores.clear();
        ui.advertencias.clear();
        ui.listas.clear();
        ui.textosListas.clear();
    }
};

} // namespace peln::prueba
