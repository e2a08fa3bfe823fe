#pragma once
// A small model database for the list reports, the information spreadsheets and
// "Costo Linea": catalogues, user "ana" with project 32768 and its scenarios 3
// (computed) and 4 (not computed), capital and operating lines of scenario 3
// and a little of the other scenarios, so that filters can be seen working.

#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "reports/motor/Documento.h"

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace peln::prueba {

// Above the small-integer range the legacy parameters had.
constexpr int ProyectoNorte = 32768;

inline void Sql(Conexion& con, const char* sql, const std::vector<std::pair<QString, QVariant>>& v = {})
{
    Consulta::Ejecutar(con, QString::fromUtf8(sql), v);
}

inline void Catalogos(Conexion& con)
{
    Sql(con, "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, :n)", {{"n", "Operadora O'Higgins"}});
    Sql(con, "INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('11001', 'Bogotá', '11', 1)");
    const QDate desde(2024, 1, 1), hasta(2024, 12, 31);
    Sql(con,
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (1, 'Version Base', :d, :h)",
        {{"d", desde}, {"h", hasta}});
    Sql(con,
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (9, 'Version Nueve', :d, :h)",
        {{"d", desde}, {"h", hasta}});
    Sql(con, "INSERT INTO Monedas (idMoneda, Descripcion, Simbolo) VALUES (1, 'Peso', '$')");
    Sql(con, "INSERT INTO Medidas (IdMedida, Nombre, Simbolo) VALUES (4, 'Metro', 'm')");
    Sql(con, "INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (22768, 'Proveedor Grande')");
    Sql(con, "INSERT INTO CapacidadElemento (TipoElemento, Capacidad) VALUES ('C', 1200)");
    Sql(con, "INSERT INTO RelacCamaras (Escala, idItem, Minimo, Maximo) VALUES (3, 'CAMARA-A', 1, 8)");
    Sql(con,
        "INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, Nivel, EsUltimoNivel, EsSensibleAlTrafico,"
        " EsDepreciable, PorcValorSalvamento, VidaUtil, TarifaImpuestoInversion) VALUES"
        " ('L1', 'Cable primario', 2, 1, 1, 1, 10.5, 20, 0.16),"
        " ('L2', 'Ductos', 2, 1, 0, 1, 0, 30, 0.16),"
        " ('L3', 'Equipos de conmutación', 2, 1, 1, 1, 0, 10, 0.16)");
    // The fixture's own names in place of the fixed rows of the same codes.
    Sql(con, "DELETE FROM Subcomponentes WHERE IdComponente = '01' AND IdSubComponente IN ('01', '02')");
    Sql(con,
        "INSERT INTO Subcomponentes (IdComponente, IdSubComponente, Nombre) VALUES"
        " ('01', '01', 'Red Primaria'), ('01', '02', 'Red Secundaria'), ('02', '01', 'Equipos')");
    Sql(con,
        "INSERT INTO Items (idItem, Nombre, idMedida, idLineaInsumo, UsaEscalas) VALUES"
        " ('CAB-100', 'Cable 100 pares', 4, 'L1', 1)");
    Sql(con, "INSERT INTO ListaPrec (IdVersion, IdItem) VALUES (1, 'CAB-100')");
    Sql(con,
        "INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio)"
        " VALUES (1, 'CAB-100', 1, '11001', 100, 2500.5)");
    Sql(con,
        "INSERT INTO Impuestos (CodCiudad, TarifaGravamenesIngreso, TarifaGravamenesInversion,"
        " TarifaContribuciones) VALUES ('11001', 0.004, 0.01, 0.025)");
}

inline void ProyectoYEscenarios(Conexion& con)
{
    const QDateTime fecha(QDate(2024, 5, 2), QTime(9, 0));
    Sql(con,
        "INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES (:p, :f, 'ana', 1, "
        "'Proyecto Norte')",
        {{"p", ProyectoNorte}, {"f", fecha}});
    Sql(con,
        "INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES (5, :f, 'beto', 1, "
        "'Proyecto Ajeno')",
        {{"f", fecha}});
    // A computed scenario recorded the traffic mode of its run: 1.
    const char* escenario = "INSERT INTO Escenarios (IdEscenario, IdProyecto, Nombre, IdVersion, IdOperador,"
                            " IdLocalidad, TipoOrigen, Principal, Estado, Progreso, ModoTraficoCalculado)"
                            " VALUES (:e, :p, :n, 1, 1, '11001', 'I', 1, :c, 100, :m)";
    Sql(con, escenario, {{"e", 3}, {"p", ProyectoNorte}, {"n", "Escenario Tres"}, {"c", true}, {"m", 1}});
    Sql(con, escenario, {{"e", 4}, {"p", ProyectoNorte}, {"n", "Escenario Cuatro"}, {"c", false}, {"m", QVariant()}});
    Sql(con, escenario, {{"e", 3}, {"p", 5}, {"n", "Escenario Ajeno"}, {"c", true}, {"m", 1}});
    Sql(con,
        "INSERT INTO Algoritmos (IdVersion, IdProyecto, IdEscenario, IdAlgoritmo, Descripcion)"
        " VALUES (1, :p, 3, 'ALG10', 'Red aérea por algoritmo')",
        {{"p", ProyectoNorte}});
}

// Scenario 3's traffic modes: the one its last run recorded (null: none) and the parameters' one now.
inline void ModosEscenario3(Conexion& con, const QVariant& calculado, const QVariant& parametros)
{
    Sql(con, "UPDATE Escenarios SET ModoTraficoCalculado = :m WHERE IdProyecto = :p AND IdEscenario = 3",
        {{"m", calculado}, {"p", ProyectoNorte}});
    Sql(con, "UPDATE Parametros SET ModoTrafico = :m WHERE IdProyecto = :p AND IdEscenario = 3",
        {{"m", parametros}, {"p", ProyectoNorte}});
}

// Capital lines (investment, annual payment, cost per line) of scenario 3:
//   01/01 L1 1.000.000  150.000  15,00      01/01 L2   500.000   75.000   7,50
//   01/02 L1   200.000   30.000   3,00      02/01 L3 2.000.000  400.000  40,00
// and one line of scenario 4 that must not show. Operating accounts of scenario 3:
//   MANT_CX 100.000 / 10,00; MANT_GE 0 (not listed); NOM_ADM 45.000 / 4,50.
// Traffic of scenario 3: 5->3 2,0 and 4->4 0,5 count (origin >= destination), 3->5 7,0 does not.
inline void Resultados(Conexion& con, int escenario = 3)
{
    const char* ca = "INSERT INTO InfoCA (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad,"
                     " idComponente, idSubcomponente, idLineaInsumo, CostoTotal, EsSensibleAlTrafico, PagoAnual,"
                     " CostoPorLinea) VALUES (1, :p, :e, 1, '11001', :c, :s, :l, :t, :x, :a, :pl)";
    struct Linea {
        const char *c, *s, *l;
        double total;
        int sensible;
        double pago, porLinea;
    };
    const Linea lineas[] = {{"01", "01", "L1", 1000000, 0, 150000, 15}, {"01", "01", "L2", 500000, 1, 75000, 7.5},
        {"01", "02", "L1", 200000, 0, 30000, 3}, {"02", "01", "L3", 2000000, 1, 400000, 40}};
    for (const Linea& x : lineas)
        Sql(con, ca,
            {{"p", ProyectoNorte}, {"e", escenario}, {"c", x.c}, {"s", x.s}, {"l", x.l}, {"t", x.total},
                {"x", x.sensible}, {"a", x.pago}, {"pl", x.porLinea}});
    Sql(con, ca,
        {{"p", ProyectoNorte}, {"e", 4}, {"c", "01"}, {"s", "01"}, {"l", "L1"}, {"t", 7777777}, {"x", 0}, {"a", 888888},
            {"pl", 99}});

    const char* opex = "INSERT INTO InfoOPEX (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, Codigo,"
                       " ValorAnual, CostoPorLinea) VALUES (1, :p, :e, 1, '11001', :c, :v, :pl)";
    Sql(con, opex, {{"p", ProyectoNorte}, {"e", escenario}, {"c", "MANT_CX"}, {"v", 100000}, {"pl", 10}});
    Sql(con, opex, {{"p", ProyectoNorte}, {"e", escenario}, {"c", "MANT_GE"}, {"v", 0}, {"pl", 0}});
    Sql(con, opex, {{"p", ProyectoNorte}, {"e", escenario}, {"c", "NOM_ADM"}, {"v", 45000}, {"pl", 4.5}});
    Sql(con, opex, {{"p", ProyectoNorte}, {"e", 4}, {"c", "NOM_OPE"}, {"v", 123456}, {"pl", 1}});

    const char* trafico = "INSERT INTO Trafico (IdVersion, IdProyecto, IdEscenario, IdCentralOrigen,"
                          " IdCentralDestino, CantTrafico) VALUES (1, :p, :e, :o, :d, :t)";
    Sql(con, trafico, {{"p", ProyectoNorte}, {"e", escenario}, {"o", 5}, {"d", 3}, {"t", 2.0}});
    Sql(con, trafico, {{"p", ProyectoNorte}, {"e", escenario}, {"o", 3}, {"d", 5}, {"t", 7.0}});
    Sql(con, trafico, {{"p", ProyectoNorte}, {"e", escenario}, {"o", 4}, {"d", 4}, {"t", 0.5}});
    Sql(con, trafico, {{"p", ProyectoNorte}, {"e", 4}, {"o", 9}, {"d", 1}, {"t", 50.0}});
}

// The data modules with "ana" logged on; Escenario() makes a scenario of project 32768 current.
struct Modulos {
    explicit Modulos(Conexion& con)
        : main(con)
        , db(con)
        , modulo(db, main, ui)
    {
        modulo.UsuarioActual = QStringLiteral("ana");
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
    }
    void Escenario(int escenario)
    {
        db.qryProyectos.Close();
        db.qryProyectos.Open();
        db.qryProyectos.Locate(QStringLiteral("IdProyecto"), ProyectoNorte);
        modulo.LoadEscenarios();
        db.qryEscenarios.Locate(QStringLiteral("IdEscenario"), escenario);
    }

    InteraccionGuionada ui;
    TMainData main;
    TDBdata db;
    TModulo modulo;
};

// The whole fixture, with scenario 3 current.
class FixturaListas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Catalogos(bd.con());
        ProyectoYEscenarios(bd.con());
        Resultados(bd.con());
        m.Escenario(3);
    }

    BaseDatosPrueba bd;
    Modulos m{bd.con()};
};

// Every text of the document, page after page.
inline QStringList Textos(const informe::Documento& doc)
{
    QStringList t;
    for (int p = 0; p < doc.NumPaginas(); ++p)
        t << doc.Textos(p);
    return t;
}

// True when the texts hold `seguidos` one right after the other.
inline bool Seguidos(const QStringList& textos, const QStringList& seguidos)
{
    for (int i = 0; i + seguidos.size() <= textos.size(); ++i)
        if (textos.mid(i, seguidos.size()) == seguidos)
            return true;
    return false;
}

} // namespace peln::prueba
