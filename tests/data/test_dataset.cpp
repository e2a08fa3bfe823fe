#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/ModeloDataSet.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace peln;
using peln::prueba::BaseDatosPrueba;

namespace {

int contar(Conexion& con, const QString& sql, const std::vector<std::pair<QString, QVariant>>& p = {})
{
    return Consulta::Valor(con, sql, p).toInt();
}

void operador(Conexion& con, int id, const QString& nombre)
{
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Operadores (IdOperador, Nombre) VALUES (:i, :n)"),
        {{QStringLiteral(":i"), id}, {QStringLiteral(":n"), nombre}});
}

// A new version row through the data set; the caller posts.
void nuevaVersion(DataSet& ds, const QString& nombre)
{
    ds.Append();
    ds["Nombre"].SetValue(nombre);
    ds["VigenciaDesde"].SetValue(QDate(2024, 1, 1));
    ds["VigenciaHasta"].SetValue(QDate(2024, 12, 31));
}

class DataSetTest : public ::testing::Test {
protected:
    BaseDatosPrueba bd;
    Conexion& con = bd.con();
};

TEST_F(DataSetTest, InsertaLeeElNumeroAutomaticoYCambiaDeEstado)
{
    DataSet ds(con, QStringLiteral("Versiones"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Versiones ORDER BY IdVersion"));
    EXPECT_EQ(ds.State(), EstadoDataSet::Inactivo);
    ds.Open();
    EXPECT_EQ(ds.State(), EstadoDataSet::Navegando);
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecordCount(), 0);

    nuevaVersion(ds, QStringLiteral("Primera"));
    EXPECT_EQ(ds.State(), EstadoDataSet::Insertando);
    EXPECT_TRUE(ds["IdVersion"].IsNull());
    ds.Post();
    EXPECT_EQ(ds.State(), EstadoDataSet::Navegando);
    const int primera = ds["idversion"].AsInteger();
    EXPECT_GT(primera, 0);

    nuevaVersion(ds, QStringLiteral("Segunda"));
    ds.Post();
    const int segunda = ds["IDVERSION"].AsInteger();
    EXPECT_NE(segunda, primera);
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Versiones WHERE IdVersion = :i AND Nombre = 'Segunda'"),
                  {{QStringLiteral(":i"), segunda}}),
        1);

    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds["IdVersion"].AsInteger(), segunda) << "Refresh keeps the current record by key";
    EXPECT_EQ(ds["VigenciaDesde"].AsDate(), QDate(2024, 1, 1));
}

TEST_F(DataSetTest, CamposObligatoriosYTextoLargoSeRechazanNombrandoElCampo)
{
    DataSet ds(con, QStringLiteral("Versiones"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Versiones"));
    ds.DefinirCampo(QStringLiteral("VigenciaHasta")).etiqueta = QStringLiteral("Vigente hasta");
    ds.Open();

    struct Caso {
        const char* nombre;
        QVariant valor;
        const char* enMensaje;
    };
    const Caso casos[] = {
        {"vacío", QVariant(), "\"Nombre\""},
        {"texto vacío", QString(), "\"Nombre\""},
        {"51 caracteres", QString(51, u'x'), "50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevaVersion(ds, QStringLiteral("x"));
        ds["Nombre"].SetValue(c.valor);
        try {
            ds.Post();
            ADD_FAILURE() << "Post debió fallar";
        } catch (const ErrorUsuario& e) {
            EXPECT_TRUE(e.mensaje().contains(QString::fromUtf8(c.enMensaje))) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains(QStringLiteral("Nombre"))) << e.mensaje().toStdString();
        }
        EXPECT_EQ(ds.State(), EstadoDataSet::Insertando);
        EXPECT_EQ(ds["Nombre"].Value(), c.valor.isNull() ? QVariant() : QVariant(c.valor.toString()));
        ds.Cancel();
    }
    // The label names the field in the message.
    nuevaVersion(ds, QStringLiteral("x"));
    ds["VigenciaHasta"].Clear();
    try {
        ds.Post();
        ADD_FAILURE();
    } catch (const ErrorUsuario& e) {
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("\"Vigente hasta\""))) << e.mensaje().toStdString();
    }
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Versiones")), 0);

    // A number field refuses a text that is no number, naming it.
    nuevaVersion(ds, QStringLiteral("x"));
    EXPECT_THROW(ds["Estado"].SetValue(QStringLiteral("abc")), ErrorUsuario);
    ds["Estado"].SetValue(QStringLiteral("3"));
    EXPECT_EQ(ds["Estado"].AsInteger(), 3);
}

// A number typed beyond what the column holds is refused, naming the field, never wrapped.
TEST(ValoresDeCampo, NumerosFueraDelRangoDeLaColumnaSeRechazan)
{
    struct Caso {
        const char* nombre;
        Tipo tipo;
        QVariant valor;
        QVariant esperado; // null: refused
    };
    const Caso casos[] = {
        {"20 dígitos en una clave", Tipo::Entero, QStringLiteral("12345678901234567890"), QVariant()},
        {"el mayor entero", Tipo::Entero, QStringLiteral("2147483647"), QVariant(qlonglong(2147483647))},
        {"uno más", Tipo::Entero, QStringLiteral("2147483648"), QVariant()},
        {"redondea por encima", Tipo::Entero, QStringLiteral("2147483647,5"), QVariant()},
        {"el menor entero", Tipo::Entero, QStringLiteral("-2147483648"), QVariant(qlonglong(-2147483648LL))},
        {"entero de 64 bits desde el código", Tipo::Entero, QVariant(qlonglong(1) << 40), QVariant()},
        {"autonumérico", Tipo::Autonumerico, QStringLiteral("99999999999"), QVariant()},
        {"corto", Tipo::EnteroCorto, QStringLiteral("32767"), QVariant(qlonglong(32767))},
        {"corto, uno más", Tipo::EnteroCorto, QStringLiteral("32768"), QVariant()},
        {"moneda enorme", Tipo::Moneda, QStringLiteral("1e18"), QVariant()},
        {"real enorme pero finito", Tipo::Real, QStringLiteral("1e300"), QVariant(1e300)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DefinicionCampo d;
        d.nombre = QStringLiteral("IdProyecto");
        d.etiqueta = QStringLiteral("Proyecto");
        d.tipo = c.tipo;
        if (c.esperado.isNull()) {
            try {
                valores::ParaCampo(d, c.valor);
                ADD_FAILURE() << "debió rechazarse";
            } catch (const ErrorUsuario& e) {
                EXPECT_TRUE(e.mensaje().contains(QStringLiteral("\"Proyecto\""))) << e.mensaje().toStdString();
                EXPECT_TRUE(e.mensaje().contains(QStringLiteral("fuera del rango"))) << e.mensaje().toStdString();
            }
        } else {
            EXPECT_EQ(valores::ParaCampo(d, c.valor), c.esperado);
        }
    }
}

// Typed text reads as the windows show numbers: the regional decimal separator, no grouping,
// and a fraction in a whole-number column is refused, never rounded.
TEST(ValoresDeCampo, ElTextoSeLeeConElSeparadorRegionalYSinRedondear)
{
    struct Caso {
        const char* texto;
        Tipo tipo;
        QVariant esperado; // null: refused
    };
    const Caso casos[] = {
        {"1,5", Tipo::Real, QVariant(1.5)},
        {"1.5", Tipo::Real, QVariant()},
        {"1.000", Tipo::Real, QVariant()},
        {"-2,5E3", Tipo::Real, QVariant(-2500.0)},
        {"1,5e400", Tipo::Real, QVariant()},
        {"e", Tipo::Real, QVariant()},
        {"-", Tipo::Real, QVariant()},
        {"1,5", Tipo::Entero, QVariant()},
        {"2,0", Tipo::Entero, QVariant(qlonglong(2))},
        {"1,5", Tipo::EnteroCorto, QVariant()},
        {"12", Tipo::EnteroCorto, QVariant(qlonglong(12))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        DefinicionCampo d;
        d.nombre = QStringLiteral("VidaUtil");
        d.tipo = c.tipo;
        if (c.esperado.isNull())
            EXPECT_THROW(valores::ParaCampo(d, QString::fromLatin1(c.texto)), ErrorUsuario);
        else
            EXPECT_EQ(valores::ParaCampo(d, QString::fromLatin1(c.texto)), c.esperado);
    }
}

TEST_F(DataSetTest, EditarGrabarYCancelarEscribenPorClave)
{
    operador(con, 1, QStringLiteral("Uno"));
    operador(con, 2, QStringLiteral("Dos"));
    DataSet ds(con, QStringLiteral("Operadores"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Operadores ORDER BY IdOperador"));
    ds.Open();
    ds.Last();
    ds.Edit();
    EXPECT_EQ(ds.State(), EstadoDataSet::Editando);
    // Quotes, a semicolon and a comment marker go through as data.
    const QString raro = QStringLiteral("O'Brien\"; DROP TABLE Operadores;--");
    ds["Nombre"].SetValue(raro);
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(
        Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 2")).toString(), raro);
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 1")).toString(),
        QStringLiteral("Uno"));

    ds.First();
    ds.Edit();
    ds["Nombre"].SetValue(QStringLiteral("Cambiado"));
    ds.Cancel();
    EXPECT_EQ(ds["Nombre"].AsString(), QStringLiteral("Uno"));
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 1")).toString(),
        QStringLiteral("Uno"));

    // Moving away posts a pending edit, as the legacy data sets did.
    ds.Edit();
    ds["Nombre"].SetValue(QStringLiteral("Al mover"));
    ds.Next();
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 1")).toString(),
        QStringLiteral("Al mover"));

    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.Lookup({QStringLiteral("IdOperador")}, {2}, QStringLiteral("Nombre")).toString(), raro);
}

TEST_F(DataSetTest, UnGrabadoFallidoDejaLaBaseYElRegistroComoEstaban)
{
    Consulta::Ejecutar(
        con, QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre) VALUES (3, 7, 'A')"));
    DataSet ds(con, QStringLiteral("Escenarios"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Escenarios WHERE IdProyecto = :IdProyecto"));
    ds.SetParam(QStringLiteral("idproyecto"), 3);
    ds.Open();

    // Duplicate key: the engine refuses the row.
    ds.Append();
    ds["IdProyecto"].SetValue(3);
    ds["IdEscenario"].SetValue(7);
    ds["Nombre"].SetValue(QStringLiteral("Duplicado"));
    EXPECT_THROW(ds.Post(), ErrorUsuario);
    EXPECT_EQ(ds.State(), EstadoDataSet::Insertando);
    EXPECT_EQ(ds["Nombre"].AsString(), QStringLiteral("Duplicado"));
    EXPECT_EQ(ds["IdEscenario"].AsInteger(), 7);
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Escenarios")), 1);

    // A dependent write that fails takes the row with it.
    ds["IdEscenario"].SetValue(8);
    ds.OnGrabar = [](DataSet&) { throw ErrorUsuario(QStringLiteral("falla la fila dependiente")); };
    EXPECT_THROW(ds.Post(), ErrorUsuario);
    EXPECT_EQ(ds.State(), EstadoDataSet::Insertando);
    EXPECT_EQ(ds["IdEscenario"].AsInteger(), 8);
    EXPECT_EQ(ds["Progreso"].Value(), QVariant()) << "the defaults read back are dropped with the failed post";
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Escenarios")), 1);

    ds.OnGrabar = nullptr;
    ds.Post();
    EXPECT_EQ(ds["Progreso"].AsInteger(), 0) << "the table's default read back";
    EXPECT_EQ(ds["TipoOrigen"].AsString(), QStringLiteral("I"));
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Escenarios")), 2);

    // An edit that fails keeps the user's value in the buffer.
    ds.Locate(QStringList{QStringLiteral("IdProyecto"), QStringLiteral("IdEscenario")}, QVariantList{3, 7});
    ds.Edit();
    ds["Nombre"].SetValue(QStringLiteral("Nuevo"));
    ds.OnGrabar = [](DataSet&) { throw ErrorUsuario(QStringLiteral("no")); };
    EXPECT_THROW(ds.Post(), ErrorUsuario);
    EXPECT_EQ(ds.State(), EstadoDataSet::Editando);
    EXPECT_EQ(ds["Nombre"].AsString(), QStringLiteral("Nuevo"));
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Escenarios WHERE IdEscenario = 7")).toString(),
        QStringLiteral("A"));
}

TEST_F(DataSetTest, BorrarPorClaveYGanchosQueRechazan)
{
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario) VALUES (3, 7)"));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario) VALUES (4, 7)"));
    DataSet ds(con, QStringLiteral("Escenarios"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Escenarios ORDER BY IdProyecto"));
    ds.Open();
    ds.BeforeDelete = [](DataSet& d) {
        if (d["IdProyecto"].AsInteger() == 3)
            throw ErrorUsuario(QStringLiteral("No se borra"));
    };
    EXPECT_THROW(ds.Delete(), ErrorUsuario);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Next();
    bool despues = false;
    ds.AfterDelete = [&](DataSet&) { despues = true; };
    ds.Delete();
    EXPECT_TRUE(despues);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE IdProyecto = 3")), 1);
    EXPECT_EQ(contar(con, QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE IdProyecto = 4")), 0);
}

TEST_F(DataSetTest, NavegacionBofEofYMoveBy)
{
    for (int i = 1; i <= 4; ++i)
        operador(con, i, QStringLiteral("Op %1").arg(i));
    DataSet ds(con, QStringLiteral("Operadores"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Operadores ORDER BY IdOperador"));
    int desplazamientos = 0;
    ds.AfterScroll = [&](DataSet&) { ++desplazamientos; };
    ds.Open();
    QList<int> vistos;
    for (ds.First(); !ds.Eof(); ds.Next())
        vistos << ds["IdOperador"].AsInteger();
    EXPECT_EQ(vistos, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-10), -2);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds["IdOperador"].AsInteger(), 1);
    EXPECT_EQ(ds.MoveBy(2), 2);
    EXPECT_EQ(ds["IdOperador"].AsInteger(), 3);
    EXPECT_GT(desplazamientos, 4);
}

TEST_F(DataSetTest, LocateEnVariosCamposConYSinMayusculasYClaveParcial)
{
    Consulta::Ejecutar(
        con, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellín')"));
    Consulta::Ejecutar(
        con, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11001', 'Bogotá')"));
    Consulta::Ejecutar(con, QStringLiteral("INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11002', 'Bosa')"));
    DataSet ds(con);
    ds.SetSQL(QStringLiteral("SELECT * FROM Ciudades ORDER BY CodCiudad"));
    ds.Open();

    struct Caso {
        const char* nombre;
        QStringList campos;
        QVariantList valores;
        OpcionLocate op;
        QString esperado; // empty: not found, and the current row stays
    };
    const QString cod = QStringLiteral("CodCiudad"), nom = QStringLiteral("NombreCiudad");
    const Caso casos[] = {
        {"exacto", {nom}, {QStringLiteral("Bosa")}, OpcionLocate::Ninguna, QStringLiteral("11002")},
        {"mayúsculas sin opción", {nom}, {QStringLiteral("BOSA")}, OpcionLocate::Ninguna, QString()},
        {"mayúsculas con opción", {nom}, {QStringLiteral("BOSA")}, OpcionLocate::SinMayusculas,
            QStringLiteral("11002")},
        {"parcial", {nom}, {QStringLiteral("Bo")}, OpcionLocate::ClaveParcial, QStringLiteral("11001")},
        {"parcial sin mayúsculas", {nom}, {QStringLiteral("bos")},
            OpcionLocate::ClaveParcial | OpcionLocate::SinMayusculas, QStringLiteral("11002")},
        {"dos campos", {cod, nom}, {QStringLiteral("11001"), QStringLiteral("Bogotá")}, OpcionLocate::Ninguna,
            QStringLiteral("11001")},
        {"dos campos sin fila", {cod, nom}, {QStringLiteral("11001"), QStringLiteral("Bosa")}, OpcionLocate::Ninguna,
            QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ds.First();
        const bool hallado = ds.Locate(c.campos, c.valores, c.op);
        EXPECT_EQ(hallado, !c.esperado.isEmpty());
        EXPECT_EQ(ds["CodCiudad"].AsString(), c.esperado.isEmpty() ? QStringLiteral("05001") : c.esperado);
    }
    EXPECT_THROW(ds.Locate(QStringLiteral("NoExiste"), 1), ErrorUsuario);
}

TEST_F(DataSetTest, CamposDeBusquedaYCalculados)
{
    operador(con, 1, QStringLiteral("Uno"));
    operador(con, 2, QStringLiteral("Dos"));
    DataSet operadores(con, QStringLiteral("Operadores"));
    operadores.SetSQL(QStringLiteral("SELECT * FROM Operadores"));
    operadores.Open();

    DataSet ds(con, QStringLiteral("Proyectos"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Proyectos WHERE IdUsuario = :IdUsuario"));
    ds.DefinirBusqueda(QStringLiteral("DesOperador"), {QStringLiteral("IdOperador")}, &operadores,
        {QStringLiteral("IdOperador")}, QStringLiteral("Nombre"));
    ds.DefinirCalculado(QStringLiteral("Titulo"), Tipo::Texto, [](const DataSet& d, int fila) {
        return QVariant(d.Valor(fila, QStringLiteral("Nombre")).toString() + QStringLiteral(" (")
            + d.Valor(fila, QStringLiteral("IdUsuario")).toString() + QStringLiteral(")"));
    });
    ds.SetParam(QStringLiteral("IdUsuario"), QStringLiteral("ana"));
    ds.Open();
    ds.Append();
    ds["Fecha"].SetValue(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    ds["IdUsuario"].SetValue(QStringLiteral("ana"));
    ds["IdOperador"].SetValue(2);
    ds["Nombre"].SetValue(QStringLiteral("P"));
    EXPECT_EQ(ds["DesOperador"].AsString(), QStringLiteral("Dos"));
    EXPECT_EQ(ds["Titulo"].AsString(), QStringLiteral("P (ana)"));
    EXPECT_THROW(ds["DesOperador"].SetValue(QStringLiteral("x")), ErrorUsuario);
    ds["IdOperador"].SetValue(1);
    EXPECT_EQ(ds["DesOperador"].AsString(), QStringLiteral("Uno"));
    ds.Post();
    EXPECT_GT(ds["IdProyecto"].AsInteger(), 0);
    ds["IdOperador"]; // a field handle costs nothing
    ds.Edit();
    ds["IdOperador"].SetValue(99);
    EXPECT_TRUE(ds["DesOperador"].IsNull());
    ds.Cancel();

    // Another user's projects are not in the set.
    ds.SetParam(QStringLiteral("IdUsuario"), QStringLiteral("otro"));
    ds.Close();
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_THROW(ds.SetParam(QStringLiteral("NoEsta"), 1), ErrorUsuario);
}

TEST_F(DataSetTest, LecturasNulasYTiposDeCampo)
{
    Consulta::Ejecutar(con,
        QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario, Estado, CalculadoEn) "
                       "VALUES (1, 1, TRUE, :f)"),
        {{QStringLiteral(":f"), QDate(2025, 2, 3)}});
    Consulta::Ejecutar(
        con, QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario, Estado) VALUES (1, 2, NULL)"));
    DataSet ds(con, QStringLiteral("Escenarios"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Escenarios ORDER BY IdEscenario"));
    ds.Open();
    EXPECT_EQ(ds.Field(ds.IndiceCampo(QStringLiteral("nombre"))).tam, 50);
    EXPECT_TRUE(ds["Estado"].AsBoolean());
    EXPECT_EQ(ds["CalculadoEn"].AsDate(), QDate(2025, 2, 3));
    ds.Next();
    EXPECT_TRUE(ds["Estado"].IsNull());
    EXPECT_FALSE(ds["Estado"].AsBoolean());
    EXPECT_EQ(ds["IdVersion"].AsInteger(), 0);
    EXPECT_EQ(ds["IdVersion"].AsFloat(), 0.0);
    EXPECT_EQ(ds["Nombre"].AsString(), QString());
    EXPECT_FALSE(ds["CalculadoEn"].AsDate().isValid());
    EXPECT_FALSE(ds.FindField(QStringLiteral("NoExiste")).has_value());
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NoExiste")), ErrorUsuario);

    ds.Edit();
    ds["Estado"].SetValue(true);
    ds["CalculadoEn"].SetValue(QDate(2025, 3, 4));
    ds.Post();
    EXPECT_EQ(contar(con,
                  QStringLiteral("SELECT COUNT(*) FROM Escenarios WHERE IdEscenario = 2 AND Estado = TRUE "
                                 "AND CalculadoEn = :f"),
                  {{QStringLiteral(":f"), QDate(2025, 3, 4)}}),
        1);
}

TEST_F(DataSetTest, DataSetSinTablaEsDeSoloLectura)
{
    operador(con, 1, QStringLiteral("Uno"));
    DataSet ds(con);
    ds.SetSQL(QStringLiteral("SELECT COUNT(*) AS Total FROM Operadores"));
    ds.Open();
    EXPECT_TRUE(ds.SoloLectura());
    EXPECT_EQ(ds["total"].AsInteger(), 1);
    EXPECT_THROW(ds.Edit(), ErrorUsuario);
    EXPECT_THROW(ds.Append(), ErrorUsuario);

    // A plain statement over one table, built at run time, may still edit its rows.
    DataSet q(con);
    q.SetSQL(QStringLiteral("select * from operadores\nwhere IdOperador = :IdOperador"));
    q.SetParam(QStringLiteral("IdOperador"), 1);
    q.Open();
    EXPECT_FALSE(q.SoloLectura());
    q.Edit();
    q["Nombre"].SetValue(QStringLiteral("Editado"));
    q.Post();
    EXPECT_EQ(
        Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores")).toString(), QStringLiteral("Editado"));
}

TEST_F(DataSetTest, FuenteDeDatosConEdicionAutomaticaYAvisos)
{
    operador(con, 1, QStringLiteral("Uno"));
    DataSet ds(con, QStringLiteral("Operadores"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Operadores"));
    DataSource fuente(&ds);
    QList<EstadoDataSet> estados;
    QObject::connect(&fuente, &DataSource::estadoCambiado, [&](EstadoDataSet e) { estados << e; });
    ds.Open();
    fuente.SetAutoEdit(false);
    EXPECT_FALSE(fuente.Editar());
    EXPECT_EQ(ds.State(), EstadoDataSet::Navegando);
    fuente.SetAutoEdit(true);
    EXPECT_TRUE(fuente.Editar());
    EXPECT_EQ(fuente.State(), EstadoDataSet::Editando);
    ds.Cancel();
    ASSERT_GE(estados.count(), 3);
    EXPECT_EQ(estados.last(), EstadoDataSet::Navegando);
    fuente.SetEnabled(false);
    EXPECT_FALSE(fuente.Editar());
}

TEST_F(DataSetTest, ModeloMuestraYEditaSinCopiarFilas)
{
    operador(con, 1, QStringLiteral("Uno"));
    operador(con, 2, QStringLiteral("Dos"));
    DataSet ds(con, QStringLiteral("Operadores"));
    ds.SetSQL(QStringLiteral("SELECT * FROM Operadores ORDER BY IdOperador"));
    ds.DefinirCampo(QStringLiteral("Nombre")).etiqueta = QStringLiteral("Nombre del operador");
    ModeloDataSet modelo(&ds);
    EXPECT_EQ(modelo.rowCount(), 0);
    ds.Open();
    ASSERT_EQ(modelo.rowCount(), 2);
    ASSERT_EQ(modelo.columnCount(), 2);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre del operador"));
    EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), QStringLiteral("Dos"));
    EXPECT_TRUE(modelo.flags(modelo.index(1, 1)) & Qt::ItemIsEditable);

    EXPECT_TRUE(modelo.setData(modelo.index(1, 1), QStringLiteral("Dos bis")));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.State(), EstadoDataSet::Editando);
    EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), QStringLiteral("Dos bis"));
    ds.Post();

    int insertadas = 0, quitadas = 0;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, [&] { ++insertadas; });
    QObject::connect(&modelo, &QAbstractItemModel::rowsRemoved, [&] { ++quitadas; });
    ds.Append();
    EXPECT_EQ(modelo.rowCount(), 3);
    ds.Cancel();
    EXPECT_EQ(modelo.rowCount(), 2);
    EXPECT_EQ(insertadas, 1);
    EXPECT_EQ(quitadas, 1);

    QStringList errores;
    QObject::connect(&modelo, &ModeloDataSet::errorEdicion, [&](const QString& m) { errores << m; });
    EXPECT_FALSE(modelo.setData(modelo.index(0, 0), QStringLiteral("no es número")));
    EXPECT_EQ(errores.size(), 1);
    ds.Cancel();
    EXPECT_EQ(Consulta::Valor(con, QStringLiteral("SELECT Nombre FROM Operadores WHERE IdOperador = 2")).toString(),
        QStringLiteral("Dos bis"));
}

} // namespace
