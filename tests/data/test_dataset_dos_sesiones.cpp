// Two sessions editing one row through their data sets: a session saves its own values
// again and again; a save of a value that the other session changed since it was read is
// refused and the data set shows the stored row; values of every column type.

#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/Error.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;

namespace {

struct Caso {
    const char* nombre;
    const char* tabla;
    const char* select;
    const char* clave; // located by
    QVariant valorClave;
    const char* campo;
    QVariant propio1, propio2; // this session saves both, one after the other
    QVariant ajeno; // the other session, which read the row before them
};

void Grabar(DataSet& ds, const Caso& c, const QVariant& valor)
{
    ASSERT_TRUE(ds.Locate(QString::fromLatin1(c.clave), c.valorClave));
    ds.Edit();
    ds.FieldByName(QString::fromLatin1(c.campo)).SetValue(valor);
    ds.Post();
}

bool Igual(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    bool n1 = false, n2 = false;
    const double x = a.toDouble(&n1), y = b.toDouble(&n2);
    if (n1 && n2)
        return std::abs(x - y) < 1e-9;
    return a.toString() == b.toString();
}

} // namespace

TEST(DataSetDosSesiones, LaSegundaGrabacionDeUnValorCambiadoSeRechaza)
{
    const Caso casos[] = {
        {"texto", "Versiones", "Select * from Versiones order by IdVersion", "IdVersion", 1, "Nombre",
            QStringLiteral("Mía"), QStringLiteral("Mía de O'Brien"), QStringLiteral("Ajena")},
        {"texto que solo cambia de mayúsculas", "Versiones", "Select * from Versiones order by IdVersion", "IdVersion",
            1, "Nombre", QStringLiteral("BASE"), QStringLiteral("BASE"), QStringLiteral("Otra")},
        {"fecha", "Versiones", "Select * from Versiones order by IdVersion", "IdVersion", 1, "VigenciaDesde",
            QDate(2025, 2, 1), QDate(2025, 3, 1), QDate(2026, 1, 1)},
        {"dinero con más de cuatro decimales", "ListaPrecDet", "Select * from ListaPrecDet order by idItem", "idItem",
            QStringLiteral("CAB"), "Precio", 123.45678, 0.1, 99.5},
        {"real", "LineasInsumos", "Select * from LineasInsumos order by IdLineaInsumo", "IdLineaInsumo",
            QStringLiteral("L1"), "PorcValorSalvamento", 0.1 + 0.2, 1.0 / 3.0, 0.25},
        {"de nulo a un número", "LineasInsumos", "Select * from LineasInsumos order by IdLineaInsumo", "IdLineaInsumo",
            QStringLiteral("L1"), "VidaUtil", 5, 6, 7},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        for (const char* s : {"INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES "
                              "(1, 'Base', '2024-01-01', '2024-12-31')",
                 "INSERT INTO Monedas (idMoneda, Descripcion, Simbolo) VALUES (1, 'Peso', '$')",
                 "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11001', 'Bogotá')",
                 "INSERT INTO Items (idItem, Nombre) VALUES ('CAB', 'Cable')",
                 "INSERT INTO ListaPrec (IdVersion, IdItem) VALUES (1, 'CAB')",
                 "INSERT INTO ListaPrecDet (idVersion, idItem, idMoneda, idLocalidad, Escala, Precio) VALUES "
                 "(1, 'CAB', 1, '11001', 0, 100)",
                 "INSERT INTO LineasInsumos (IdLineaInsumo, Descripcion, PorcValorSalvamento) VALUES ('L1', 'Cable', "
                 "0.5)"})
            Consulta::Ejecutar(bd.con(), QString::fromUtf8(s));
        Conexion otra;
        otra.Abrir(bd.cadena());
        DataSet propio(bd.con(), QString::fromLatin1(c.tabla));
        DataSet ajeno(otra, QString::fromLatin1(c.tabla));
        for (DataSet* ds : {&propio, &ajeno}) {
            ds->SetSQL(QString::fromLatin1(c.select));
            ds->Open();
        }
        const QString leer
            = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k")
                  .arg(QString::fromLatin1(c.campo), QString::fromLatin1(c.tabla), QString::fromLatin1(c.clave));
        const auto guardado = [&] { return Consulta::Valor(bd.con(), leer, {{QStringLiteral("k"), c.valorClave}}); };

        // Saved twice by one session: its own values are never taken for another's.
        Grabar(propio, c, c.propio1);
        Grabar(propio, c, c.propio2);
        EXPECT_FALSE(propio.Editing());
        EXPECT_TRUE(Igual(guardado(), c.propio2)) << guardado().toString().toStdString();

        // The other session read the row before: its save is refused, and it shows the stored row.
        EXPECT_THROW(Grabar(ajeno, c, c.ajeno), ErrorUsuario);
        EXPECT_FALSE(ajeno.Editing());
        EXPECT_TRUE(Igual(guardado(), c.propio2));
        EXPECT_TRUE(Igual(ajeno.FieldByName(QString::fromLatin1(c.campo)).Value(), c.propio2))
            << ajeno.FieldByName(QString::fromLatin1(c.campo)).Value().toString().toStdString();
        // Having read it, its next save goes through.
        Grabar(ajeno, c, c.ajeno);
        EXPECT_TRUE(Igual(guardado(), c.ajeno));
    }
}

// A row another session deleted: the save says so and keeps the edit.
TEST(DataSetDosSesiones, UnaFilaBorradaPorOtraSesion)
{
    BaseDatosPrueba bd;
    Consulta::Ejecutar(bd.con(), QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')"));
    DataSet ds(bd.con(), QStringLiteral("Operadores"));
    ds.SetSQL(QStringLiteral("Select * from Operadores order by IdOperador"));
    ds.Open();
    Conexion otra;
    otra.Abrir(bd.cadena());
    Consulta::Ejecutar(otra, QStringLiteral("DELETE FROM Operadores WHERE IdOperador = 1"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("Otro"));
    try {
        ds.Post();
        ADD_FAILURE() << "saved a deleted row";
    } catch (const ErrorUsuario& e) {
        EXPECT_EQ(e.texto(), "El registro ya no existe en la tabla Operadores: otro usuario pudo haberlo borrado.");
    }
    EXPECT_TRUE(ds.Editing());
    EXPECT_EQ(Consulta::Valor(bd.con(), QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 0);
}
