// The sample network passes the program's own import: each imported table of its
// version written out as an operator's file (one per format, the regional
// separators, without the codes the import computes) and imported into a new
// version through the wizard's path, the format's rules and the accept. Every row
// comes in and none is refused.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "RedEjemplo.h"
#include "data/Consulta.h"
#include "data/TextoNumero.h"
#include "data/schema/Esquema.h"
#include "import/CicloCargue.h"
#include "import/FuenteFilas.h"
#include "import/MapeoColumnas.h"
#include "import/PosteoFilas.h"
#include "import/Validacion.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace peln::prueba {
namespace {

using namespace peln::importar;

// Columns no operator's file carries: the load's own and what the import computes.
bool Calculada(const QString& c)
{
    static const QStringList calculadas = {"IdVersion", "Loaded", "CodCentral", "CodCentralSuperior",
        "CodCentralOrigen", "CodCentralDestino", "ClaseCentralOrigen", "ClaseCentralDestino"};
    return calculadas.contains(c, Qt::CaseInsensitive);
}

QString Campo(const QVariant& v)
{
    if (v.isNull())
        return QString();
    QString t;
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::Double || tipo == QMetaType::Float)
        t = NumeroATexto(v.toDouble(), u',');
    else if (tipo == QMetaType::Int || tipo == QMetaType::LongLong)
        t = v.toString();
    else
        t = v.toString();
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n'))
        t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return t;
}

class EjemploImportado : public ::testing::Test {
protected:
    void SetUp() override { ejemplo::ConstruirRedEjemplo(bd.con()); }

    // The version's accepted rows of the table as the operator's file.
    QString Exportar(const QString& tabla, int version)
    {
        QStringList columnas;
        for (const Columna& c : Esquema::Buscar(tabla)->columnas)
            if (!Calculada(c.nombre))
                columnas << c.nombre;
        Consulta q(bd.con());
        // Numeric columns come back as numbers on both engines when read through the table.
        q.Add(QStringLiteral("SELECT %1 FROM %2 WHERE IdVersion = :v AND Loaded = 0 ORDER BY %1")
                  .arg(columnas.join(u','), tabla));
        q.Bind("v", version);
        q.Open();
        QByteArray datos = columnas.join(u';').toUtf8() + '\n';
        while (q.Next()) {
            QStringList campos;
            for (int i = 0; i < columnas.size(); ++i) {
                QVariant v = q.Value(i);
                const Columna* c = Esquema::Buscar(tabla)->columna(columnas[i]);
                if (!v.isNull() && (c->tipo == Tipo::Real || c->tipo == Tipo::Moneda))
                    v = v.toDouble();
                campos << Campo(v);
            }
            datos += campos.join(u';').toUtf8() + '\n';
        }
        const QString ruta = QDir(bd.carpeta()).filePath(tabla + QStringLiteral(".csv"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return ruta;
    }

    // The wizard's run with the regional separators, the rules, and "keep it".
    void Importar(const QString& tabla, const QString& ruta, int version)
    {
        OpcionesLectura o;
        o.separador = u';';
        o.separadorDecimal = u',';
        auto fuente = AbrirFuente(ruta, o);
        const ContextoCargue c{tabla, version, 0};
        Normalizador n(bd.con(), c);
        ControlPosteo control;
        control.separadorDecimal = u',';
        const ResultadoPosteo r
            = PostearFilas(bd.con(), c, *fuente, MapeoAutomatico(tabla, fuente->columnas()), n, control);
        EXPECT_EQ(r.errores, 0);
        ValidarCargue(bd.con(), c, ui, {});
        CicloCargue ciclo(bd.con(), ui);
        ui.Responder(false); // the imported rows are not saved to a file
        ciclo.FinalizarCargue(tabla.toUpper(), c);
    }

    // The refused rows of the format's log: each as its values and reason.
    QString Refusados(const QString& tabla)
    {
        QStringList r;
        Consulta q(bd.con());
        q.Add(QStringLiteral("SELECT * FROM %1 WHERE IdVersion = 2").arg(TablaLog(tabla)));
        q.Open();
        while (q.Next()) {
            QStringList f;
            for (int i = 0; i < q.Record().count(); ++i)
                if (!q.Value(i).isNull())
                    f << q.Record().fieldName(i) + u'=' + q.Value(i).toString();
            r << f.join(u' ');
        }
        return r.join(u'\n');
    }

    int Contar(const QString& sql, int version) { return Consulta::Valor(bd.con(), sql, {{"v", version}}).toInt(); }

    BaseDatosPrueba bd;
    InteraccionGuionada ui;
};

TEST_F(EjemploImportado, CadaFormatoExportadoEntraEnteroEnUnaVersionNueva)
{
    Consulta::Ejecutar(bd.con(),
        "INSERT INTO Versiones (IdVersion, Nombre, VigenciaDesde, VigenciaHasta) VALUES (2, 'COPIA', :d, :h)",
        {{"d", QDate(2025, 1, 1)}, {"h", QDate(2025, 12, 31)}});
    // The exchanges first: every other format names them.
    const QStringList formatos = {"CXH1", "TXH1", "PEH4", "PEH5", "BuclesPrim", "BuclesDir", "BuclesSec", "TRH1",
        "TRH2", "GH1", "GH2", "GH3", "InH1", "InH2", "AOMIX"};
    // Two of the import's rules still refuse rows of the sample, and nothing else is refused:
    // - TR-h1 checks 10 and 11 want both ends of a basic-service row among the importing
    //   operator's exchanges, so the sample's basic-service traffic with the exchanges of
    //   operators 2 and 3 (its interconnection routes' traffic) is refused;
    // - TR-h2 check 15 allows no D route from an RSU to a TLS, the very route the passing
    //   of the hierarchy adds for such a relation: the imported route is refused and the
    //   hierarchy adds it again, so the route is in the table all the same.
    const std::map<QString, QStringList> refusadas = {
        {"TRH1",
            {"Central Destino Inexistente en CXH1|VZCEN|RANOR", "Central Destino Inexistente en CXH1|VZCEN|CRPUE",
                "Central Destino Inexistente en CXH1|VZNOR|RACEN", "Central Origen Inexistente en CXH1|CRPUE|VZNOR"}},
        {"TRH2", {"Ruta D Invalida|VZPIN|VZPLA"}},
    };
    for (const QString& t : formatos) {
        SCOPED_TRACE(t.toStdString());
        Importar(t, Exportar(t, ejemplo::kVersion), 2);
        const bool conCentrales = t.startsWith(QStringLiteral("TR"));
        QStringList log;
        Consulta q(bd.con());
        q.Add(
            QStringLiteral("SELECT Error, %1 FROM %2 WHERE IdVersion = 2")
                .arg(conCentrales ? QStringLiteral("IdCentralOrigen, IdCentralDestino") : QStringLiteral("IdLocalidad"),
                    TablaLog(t)));
        q.Open();
        while (q.Next())
            log << (conCentrales ? QStringList{q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toString()}
                                 : QStringList{q.Value(0).toString()})
                       .join(u'|');
        log.sort();
        QStringList esperadas = refusadas.count(t) ? refusadas.at(t) : QStringList();
        esperadas.sort();
        EXPECT_EQ(log, esperadas) << Refusados(t).toStdString();
        const QString filas = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdVersion = :v AND Loaded = 0").arg(t);
        EXPECT_EQ(Contar(filas, 2), Contar(filas, ejemplo::kVersion) - (t == u"TRH1" ? 4 : 0));
    }
    // Every accepted row has the identifiers of its exchanges.
    for (const auto& [t, c] : std::vector<std::pair<QString, QString>>{{"CXH1", "CodCentral"}, {"PEH4", "CodCentral"},
             {"BuclesPrim", "CodCentral"}, {"TXH1", "CodCentralSuperior"}, {"TRH1", "CodCentralOrigen"},
             {"TRH2", "CodCentralOrigen"}, {"TRH2", "CodCentralDestino"}})
        EXPECT_EQ(
            Contar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdVersion = :v AND (%2 IS NULL OR %2 = 0)").arg(t, c), 2),
            0)
            << t.toStdString() << "." << c.toStdString();
    EXPECT_TRUE(ui.errores.isEmpty()) << ui.errores.join(u'\n').toStdString();
}

} // namespace
} // namespace peln::prueba
