// The query export: generic layout, the 65535-row limit on the rows the
// statement returns, bound values, and nothing written on failure.

#include "ApoyoLibro.h"
#include "BaseDatosPrueba.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "reports/libro/ArchivoLibro.h"
#include "reports/libro/ExportarConsulta.h"

#include <gtest/gtest.h>

namespace peln {
namespace {

using prueba::Contenido;
using prueba::Escribir;

const QDateTime Fecha(QDate(2024, 5, 6), QTime(7, 8));
constexpr int FilaDatos = 5; // title, date, statement, blank, headers

class ExportarTest : public ::testing::Test {
protected:
    prueba::RegionalPrograma locale;
    prueba::BaseDatosPrueba bd;

    // A table of `filas` rows: id 1..filas, a name, a value and a date.
    void CrearTabla(int filas)
    {
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("CREATE TABLE expprueba (id INTEGER, nombre VARCHAR(40), valor REAL, fecha DATE)"));
        Consulta::Ejecutar(bd.con(),
            QStringLiteral("INSERT INTO expprueba (id, nombre, valor, fecha) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :max) "
                           "SELECT i, 'fila', i * 0.5, NULL FROM n"),
            {{QStringLiteral("max"), filas}});
    }
    QString ruta(const QString& n) const { return QDir(bd.carpeta()).filePath(n); }
};

TEST_F(ExportarTest, EscribeTituloFechaSentenciaEncabezadosYFilas)
{
    CrearTabla(3);
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE expprueba SET nombre = :n, fecha = :f WHERE id = 2"),
        {{QStringLiteral("n"), QStringLiteral("O'Higgins")}, {QStringLiteral("f"), QDate(2023, 12, 31)}});
    const QString sql = QStringLiteral("SELECT id, nombre, valor, fecha FROM expprueba ORDER BY id");
    const QString escrito
        = ExportarConsulta(bd.con(), sql, {}, QStringLiteral("expprueba"), ruta(QStringLiteral("e.xls")), Fecha);
    EXPECT_EQ(escrito, ruta(QStringLiteral("e.xlsx")));

    const Libro l = AbrirLibro(escrito);
    ASSERT_EQ(l.hojas.size(), 1u);
    const Hoja& h = l.hojas[0];
    EXPECT_EQ(h.celda(0, 0).valor(), QVariant(QStringLiteral("expprueba")));
    EXPECT_EQ(h.celda(1, 0).fecha(), Fecha);
    EXPECT_EQ(l.formatoDe(h.celda(1, 0).formato).formatoNumero, QStringLiteral("d/mmm/yyyy hh:mm"));
    EXPECT_EQ(h.celda(2, 0).valor(), QVariant(sql));
    const QStringList encabezados
        = {QStringLiteral("id"), QStringLiteral("nombre"), QStringLiteral("valor"), QStringLiteral("fecha")};
    for (int c = 0; c < encabezados.size(); ++c)
        EXPECT_EQ(h.celda(FilaDatos - 1, c).valor().toString().toLower(), encabezados[c]);
    EXPECT_EQ(h.filasUsadas(), FilaDatos + 3);
    EXPECT_EQ(h.celda(FilaDatos, 0).valor(), QVariant(1.0));
    EXPECT_EQ(h.celda(FilaDatos + 1, 1).valor(), QVariant(QStringLiteral("O'Higgins")));
    EXPECT_EQ(h.celda(FilaDatos + 2, 2).valor(), QVariant(1.5));
    EXPECT_EQ(h.celda(FilaDatos + 1, 3).tipo, TipoCelda::Fecha);
    EXPECT_EQ(h.celda(FilaDatos + 1, 3).fecha(), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_TRUE(h.celda(FilaDatos, 3).vacia()) << "a null stays empty";
}

TEST_F(ExportarTest, ElLimiteSeAplicaALasFilasQueDevuelveLaSentencia)
{
    CrearTabla(65535);
    struct Caso {
        const char* sql;
        bool exporta;
        int filas;
    };
    const std::vector<Caso> casos = {
        {"SELECT id, valor FROM expprueba WHERE id <= 65534 ORDER BY id", true, 65534},
        {"SELECT id, valor FROM expprueba ORDER BY id", false, 0},
        // A large table no longer blocks a small filtered export.
        {"SELECT id, valor FROM expprueba WHERE id <= 3 ORDER BY id;", true, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const QString destino = ruta(QStringLiteral("limite.xlsx"));
        Escribir(destino, "ANTERIOR");
        if (!c.exporta) {
            try {
                ExportarConsulta(bd.con(), QString::fromLatin1(c.sql), {}, QStringLiteral("expprueba"), destino, Fecha);
                ADD_FAILURE() << "se exportó";
            } catch (const ErrorUsuario& e) {
                EXPECT_EQ(e.mensaje(), QStringLiteral("Demasiados Registros para Mostrar (Max. 65535)."));
            }
            EXPECT_EQ(Contenido(destino), QByteArray("ANTERIOR"));
            continue;
        }
        ExportarConsulta(bd.con(), QString::fromLatin1(c.sql), {}, QStringLiteral("expprueba"), destino, Fecha);
        const Hoja h = AbrirLibro(destino).hojas[0];
        EXPECT_EQ(h.filasUsadas(), FilaDatos + c.filas);
        EXPECT_EQ(h.celda(FilaDatos + c.filas - 1, 0).valor(), QVariant(double(c.filas)));
    }
}

TEST_F(ExportarTest, LosValoresVanLigadosYUnaSentenciaFallidaNoEscribeNada)
{
    CrearTabla(4);
    Consulta::Ejecutar(bd.con(), QStringLiteral("UPDATE expprueba SET nombre = :n WHERE id = 3"),
        {{QStringLiteral("n"), QStringLiteral("1,5")}});
    const QString sql = QStringLiteral("SELECT id, nombre FROM expprueba WHERE nombre = :nombre OR nombre = :otro");
    EXPECT_EQ(ContarFilasConsulta(bd.con(), sql,
                  {{QStringLiteral("nombre"), QStringLiteral("1,5")},
                      {QStringLiteral("otro"), QStringLiteral("x' OR '1'='1")}}),
        1);
    const QString escrito = ExportarConsulta(bd.con(), sql,
        {{QStringLiteral("nombre"), QStringLiteral("1,5")}, {QStringLiteral("otro"), QStringLiteral("x' OR '1'='1")}},
        QStringLiteral("expprueba"), ruta(QStringLiteral("ligado.xlsx")), Fecha);
    const Hoja h = AbrirLibro(escrito).hojas[0];
    EXPECT_EQ(h.filasUsadas(), FilaDatos + 1);
    EXPECT_EQ(h.celda(FilaDatos, 1).valor(), QVariant(QStringLiteral("1,5"))) << "a text stays text";

    const QString destino = ruta(QStringLiteral("fallo.xlsx"));
    EXPECT_THROW(ExportarConsulta(bd.con(), QStringLiteral("SELECT * FROM noexiste"), {}, QStringLiteral("noexiste"),
                     destino, Fecha),
        ErrorUsuario);
    EXPECT_FALSE(QFile::exists(destino));
}

TEST_F(ExportarTest, LibreOfficeLeeLaExportacion)
{
    if (!prueba::HaySoffice())
        GTEST_SKIP() << "soffice no está instalado";
    CrearTabla(2);
    const QString escrito = ExportarConsulta(bd.con(), QStringLiteral("SELECT id, valor FROM expprueba ORDER BY id"),
        {}, QStringLiteral("expprueba"), ruta(QStringLiteral("lo.xlsx")), Fecha);
    QTemporaryDir salida;
    const QString csv
        = prueba::ConvertirConSoffice(escrito, prueba::FiltroCsvSoffice(1), QStringLiteral("csv"), salida.path());
    ASSERT_FALSE(csv.isEmpty());
    const QStringList lineas = QString::fromUtf8(Contenido(csv)).split(u'\n');
    ASSERT_GE(lineas.size(), 7);
    EXPECT_EQ(lineas[0].trimmed(), QStringLiteral("expprueba,"));
    // Day, month abbreviation (in LibreOffice's own language), year: the regional date format.
    EXPECT_EQ(lineas[1].trimmed(), QStringLiteral("6/May/2024 07:08,"));
    EXPECT_EQ(lineas[5].trimmed(), QStringLiteral("1,0.5"));
    EXPECT_EQ(lineas[6].trimmed(), QStringLiteral("2,1"));
}

} // namespace
} // namespace peln
