#pragma once
// The projects and scenarios windows over a test database: two users' projects,
// scenarios with their module rows and results, catalogues, and links that record
// what the windows ask of the rest of the program.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/RegistroVentanas.h"
#include "data/windows/UntUtilities.h"
#include "maintenance/windows/TfrmEscenarios.h"
#include "maintenance/windows/TfrmProyectos.h"
#include "model/Datos.h"

#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

namespace peln::prueba {

inline const char* const kAjeno = "El Proyecto \r\nIdProyecto:8\r\nNombre:Proyecto de O'Brien\r\n"
                                  "Ya Existe y Pertenece al Usuario luis.\r\n"
                                  "Por favor contáctelo para obtener mayor información acerca de este Proyecto,\r\n"
                                  "o genere un Proyecto con un IdProyecto diferente.";
inline const char* const kDebeGrabar = "Debe Grabar el Escenario, Antes de Continuar con esta Operación";
inline const char* const kSinEscenario = "Debe Tener al menos un Escenario, para realizar esta operación.";
inline const char* const kInsertar = "Desea insertar un registro?";
// The delete question, naming the record asked about.
inline QString Eliminar(const char* registro)
{
    return QStringLiteral("Desea eliminar un registro?\n") + QString::fromUtf8(registro);
}

// Projects of "ana": 4 with scenarios 1 (computed, imported) and 2 (cloned from 4/1),
// 5 without scenarios, 6 with scenario 5; project 8 of "luis" with scenario 1. Every
// scenario has its module rows (all loaded), its parameters and a result line.
struct EntornoEscenarios : peln::prueba::ModulosPrueba {
    UntUtilities kit{modulo};
    TDatos datos{bd.con()};
    QMdiArea area;
    RegistroVentanas registro{&area};
    QStringList pedidas; // classes asked of the other subsystems' hook
    bool hayVentanas = false; // whether the hook finds those windows
    QWidget otraVentana; // what the hook returns when it finds one
    QMap<int, QString> paneles; // main status bar
    QStringList pasos; // step methods the run called

    EntornoEscenarios()
    {
        sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
            "(1, 'V1', '2024-01-01', '2024-12-31'), (2, 'V2', '2025-01-01', '2025-12-31')");
        sql("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        sql("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín'), ('11001', 'Bogotá'), "
            "('76001', 'Cali')");
        sql("INSERT INTO OperadorLocalidad (IdOperador, IdLocalidad) VALUES (1, '11001'), (1, '05001'), (2, '76001')");
        sql("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES "
            "(4, '2024-01-02', 'ana', 1, 'Con escenarios'), (5, '2024-01-02', 'ana', 1, 'Sin escenarios'), "
            "(6, '2024-01-02', 'ana', 2, 'Origen'), (8, '2024-01-02', 'luis', 2, 'Proyecto de O''Brien')");
        escenario(4, 1, "Base", true, "I");
        escenario(4, 2, "Alterno", false, "C");
        escenario(6, 5, "De origen", false, "I");
        escenario(8, 1, "De luis", false, "I");
        Consulta::Ejecutar(bd.con(),
            "UPDATE Escenarios SET IdProyectoOrigen = 4, IdEscenarioOrigen = 1 "
            "WHERE IdProyecto = 4 AND IdEscenario = 2");
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
        db.qryProyectos.SetParam(QStringLiteral("IdUsuario"), modulo.UsuarioActual);
        db.qryProyectos.Open();
        modulo.LoadEscenarios();
        area.resize(1200, 900);
    }

    void sql(const char* s) { Consulta::Ejecutar(bd.con(), QString::fromUtf8(s)); }

    void escenario(int p, int e, const char* nombre, bool calculado, const char* origen)
    {
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre, IdVersion, IdOperador, IdLocalidad, TipoOrigen, "
            "Estado, Progreso) VALUES (:p, :e, :n, 1, 1, '11001', :t, :c, :g)",
            {{"p", p}, {"e", e}, {"n", nombre}, {"t", origen}, {"c", calculado}, {"g", calculado ? 100 : 30}});
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCargue) "
            "SELECT :p, :e, idmodulo, CASE idmodulo WHEN 'PE' THEN 111111 WHEN 'CP' THEN 7 WHEN 'TR' THEN 3 "
            "ELSE 1 END FROM Modulos",
            {{"p", p}, {"e", e}});
        Consulta::Ejecutar(bd.con(), "INSERT INTO Parametros (IdVersion, IdProyecto, IdEscenario) VALUES (1, :p, :e)",
            {{"p", p}, {"e", e}});
        Consulta::Ejecutar(bd.con(),
            "INSERT INTO InfoINSUMOS (IdVersion, IdProyecto, IdEscenario, IdOperador, IdLocalidad, idOrigen, idItem, "
            "Cantidad) VALUES (1, :p, :e, 1, '11001', 'PDI', 'X', 1)",
            {{"p", p}, {"e", e}});
    }

    // Both switches of the entity ("New" and "Del" + entity).
    void interruptores(const QString& entidad, int valor)
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("UPDATE Preferencias SET New%1 = :v, Del%1 = :v WHERE IdUsuario = 'ana'").arg(entidad),
            {{QStringLiteral("v"), valor}});
        modulo.QryPreferencias.Refresh();
    }

    EnlacesEscenarios enlaces()
    {
        EnlacesEscenarios e;
        e.corrida = AccesoCorrida{&registro, &datos, [this](Corrida& c) {
                                      for (const QString& m : Corrida::MetodosConocidos())
                                          c.Registrar(m, [this, m](TDatos&, ArgumentosPaso&) { pasos << m; });
                                  }};
        e.AbrirVentana = [this](const QString& clase) -> QWidget* {
            pedidas << clase;
            return hayVentanas ? &otraVentana : nullptr;
        };
        e.PanelPrincipal = [this](int i, const QString& t) { paneles[i] = t; };
        return e;
    }

    QVariant valor(const QString& sqlTexto) { return Consulta::Valor(bd.con(), sqlTexto); }
    int contar(const QString& tabla, int p, int e)
    {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdProyecto = :p AND IdEscenario = :e").arg(tabla),
            {{QStringLiteral("p"), p}, {QStringLiteral("e"), e}})
            .toInt();
    }
    QVariant escenarioDb(int p, int e, const char* columna)
    {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT %1 FROM Escenarios WHERE IdProyecto = :p AND IdEscenario = :e")
                .arg(QString::fromLatin1(columna)),
            {{QStringLiteral("p"), p}, {QStringLiteral("e"), e}});
    }
    QVariant preferencia(const char* columna)
    {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT %1 FROM Preferencias WHERE IdUsuario = 'ana'").arg(QString::fromLatin1(columna)));
    }
};

inline void Mostrar(QWidget& w)
{
    w.resize(700, 700);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Types a key into the key control and presses Enter, as the user looks a record up.
inline void Buscar(BusquedaDialogoDatos* clave, const QString& texto)
{
    clave->setFocus();
    clave->setText(texto);
    QTest::keyClick(clave, Qt::Key_Return);
}

inline QVariant Actual(DataSet& ds, const char* campo)
{
    return ds.Valor(ds.IndiceCampo(QString::fromLatin1(campo)));
}

} // namespace peln::prueba
