#pragma once
// The master-data windows over a test database: catalogues in use and unused,
// an operator's localities, a price list, and scripted answers.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "ModulosPrueba.h"
#include "data/Consulta.h"
#include "data/windows/BusquedaDatos.h"
#include "data/windows/UntUtilities.h"
#include "maintenance/DatosMaestros.h"
#include "maintenance/windows/VentanaMaestra.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace peln::prueba {

inline const char* const kPreguntaInsertar = "Desea insertar un registro?";
// The delete question, naming the record asked about.
inline QString PreguntaEliminar(const QString& registro)
{
    return QStringLiteral("Desea eliminar un registro?\n") + registro;
}
inline const char* const kDebeGuardar = "Debe guardar primero, antes de realizar esta operación";

// Opens one master-data window over the kit.
using Fabrica = std::function<VentanaMaestra*(UntUtilities&)>;

template <class T> Fabrica fabrica()
{
    return [](UntUtilities& k) -> VentanaMaestra* { return new T(k); };
}

// Operators: 1 and 2 serve localities, 3 has a project, 5 a scenario, 4 only adjoining
// rows, 6 nothing. Localities: 11001 and 05001 served by operator 1, 76001 by 2, 99999
// and 88888 with taxes; 99999 also managed for operator 4. Items: CAB priced and used by a chamber relation, LIBRE with
// an empty price list header. Measure 1, line L1 and supplier 10 are in use; 2, L2 and 11 are not.
struct EntornoMaestros : ModulosPrueba {
    UntUtilities kit{modulo};

    EntornoMaestros()
    {
        sql("INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
            "(1, 'V1', '2024-01-01', '2024-12-31'), (2, 'V2', '2025-01-01', '2025-12-31')");
        sql("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno'), (2, 'Dos'), (3, 'Tres O''Neil'), "
            "(4, 'Cuatro'), (5, 'Cinco'), (6, 'Seis')");
        sql("INSERT INTO Ciudades (CodCiudad, NombreCiudad, CodDep, z) VALUES ('05001', 'Medellín', '05', 1), "
            "('11001', 'Bogotá', '11', 1.2), ('76001', 'Cali', '76', 0.9), ('99999', 'Sin uso', '99', 1), "
            "('88888', 'Libre', '88', 1)");
        sql("INSERT INTO OperadorLocalidad (IdOperador, IdLocalidad) VALUES (1, '11001'), (1, '05001'), "
            "(2, '76001'), (2, 'XX001')");
        sql("INSERT INTO LocalidadesAdjuntas (IdOperador, IdLocalidad, IdLocalidadGestion) VALUES "
            "(1, '11001', '11001'), (4, '99999', '99999')");
        sql("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) VALUES "
            "(4, '2024-01-02', 'ana', 3, 'Con operador 3')");
        sql("INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre, IdVersion, IdOperador, IdLocalidad, "
            "TipoOrigen, Estado, Progreso) VALUES (4, 1, 'Base', 1, 5, '76001', 'I', FALSE, 0)");
        sql("INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, Nivel, EsUltimoNivel, IdLineaOrigen) VALUES "
            "('L1', 'Cable', 1, 0, NULL), ('L2', 'Sin uso', 2, 0, 'L1')");
        sql("INSERT INTO Medidas (IdMedida, Nombre, Simbolo) VALUES (1, 'Metro', 'm'), (2, 'Sin uso', 'x')");
        sql("INSERT INTO Monedas (idMoneda, Descripcion, Simbolo) VALUES (1, 'Peso', '$')");
        sql("INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (10, 'Usado'), (11, 'Libre')");
        sql("INSERT INTO EspecSDH (idProveedor, Capacidad, idItem) VALUES (10, 1, 'CAB')");
        sql("INSERT INTO Items (idItem, Nombre, idMedida, idLineaInsumo, UsaEscalas) VALUES "
            "('CAB', 'Cable', 1, 'L1', 0), ('LIBRE', 'Item libre', 1, 'L1', 1)");
        sql("INSERT INTO ListaPrec (IdVersion, IdItem) VALUES (1, 'CAB'), (2, 'LIBRE')");
        sql("INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) VALUES "
            "(1, 'CAB', 1, '11001', 0, 100)");
        sql("INSERT INTO Impuestos (CodCiudad, TarifaGravamenesIngreso, TarifaGravamenesInversion, "
            "TarifaContribuciones) VALUES ('99999', 0.1, 0.2, 0.3), ('05001', 0.01, 0.02, 0.03), ('88888', 0, 0, 0)");
        sql("INSERT INTO RelacCamaras (Escala, idItem, Minimo, Maximo) VALUES (1, 'CAB', 0, 10)");
        sql("INSERT INTO TiposElemento (TipoElemento, Descripcion) VALUES ('C', 'Caja'), ('S', 'Strip')");
        sql("INSERT INTO CapacidadElemento (TipoElemento, Capacidad) VALUES ('C', 10), ('C', 20)");
        modulo.UsuarioActual = QStringLiteral("ana");
        modulo.AbrirPreferencias();
    }

    DatosMaestros& datos() { return DatosMaestros::De(modulo); }
    void sql(const char* s) { Consulta::Ejecutar(bd.con(), QString::fromUtf8(s)); }
    int contar(const QString& s) { return Consulta::Valor(bd.con(), s).toInt(); }

    // Both switches of the entity ("New" and "Del" + entity).
    void interruptores(const QString& entidad, int valor)
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("UPDATE Preferencias SET New%1 = :v, Del%1 = :v WHERE IdUsuario = 'ana'").arg(entidad),
            {{QStringLiteral("v"), valor}});
        modulo.QryPreferencias.Refresh();
    }
};

inline void Mostrar(QWidget& w)
{
    w.resize(760, 560);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

inline QVariant Actual(DataSet& ds, const char* campo)
{
    return ds.Valor(ds.IndiceCampo(QString::fromLatin1(campo)));
}

// Types a key into the search field as the user does, and presses Enter.
inline void Teclear(QWidget* clave, const QString& texto)
{
    clave->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(clave))
        e->clear();
    QTest::keyClicks(clave, texto);
    QTest::keyClick(clave, Qt::Key_Return);
}

// A master window shown on the record of a key looked up with Enter, with the entity's
// "New" and "Del" switches set.
inline std::unique_ptr<VentanaMaestra> MostrarEn(
    EntornoMaestros& e, const Fabrica& crear, const char* entidad, int interruptor, const char* clave)
{
    e.interruptores(QString::fromLatin1(entidad), interruptor);
    std::unique_ptr<VentanaMaestra> w(crear(e.kit));
    Mostrar(*w);
    Teclear(w->dbeId, QString::fromLatin1(clave));
    EXPECT_EQ(w->PanelEstado()->text(), "Consulta");
    return w;
}

// A click as the user gives it: the widget takes the focus from the mouse.
inline void Clic(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QApplication::processEvents();
}

// Typed into a field over what it shows.
inline void Sobrescribir(QWidget* campo, const char* texto)
{
    Clic(campo);
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(campo, QString::fromUtf8(texto));
}

inline int columnaDe(const QAbstractItemModel* m, const QString& titulo)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == titulo)
            return c;
    return -1;
}

inline int filaCon(const QAbstractItemModel* m, const QString& titulo, const QString& valor)
{
    const int c = columnaDe(m, titulo);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, c).data(Qt::EditRole).toString() == valor)
            return r;
    return -1;
}

// The user selects the cell and types the text (the first key opens the cell's editor);
// Enter hands it over, or the cell is left open for the save to take along.
inline void teclearCelda(QAbstractItemView* g, int fila, const QString& titulo, const QString& texto, bool enter)
{
    QAbstractItemModel* m = g->model();
    g->setFocus();
    g->setCurrentIndex(m->index(fila, columnaDe(m, titulo)));
    QTest::keyClicks(g, texto.left(1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, g) << "typing opens the cell's editor";
    QTest::keyClicks(editor, texto.mid(1));
    if (enter) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its value over queued
    }
}

} // namespace peln::prueba
