/*
 * Builds a test database seeded with catalogue rows, then lets a test add imported rows, run the
 * import validation and read the results back as text. Every helper goes through con() on the one
 * owned BaseDatosPrueba, so rows added with insertar or central are the ones validar checks and
 * filas or contar then see. validar hands over the public interaccion member, so a test scripts
 * its answers there before calling validar.
 */
#pragma once
// A model database with the catalogues the import rules look up: localities
// 05001, 05002 and 11001, operators 1 and 2, supplier 7, capacities of boxes
// (10, 20) and strips (30). Helpers insert imported rows by
// column name and read rows back as comparable texts.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "data/Consulta.h"
#include "import/ReglasImportacion.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <ostream>
#include <vector>

// Lets gtest print QString values in assertion failures as quoted readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace peln::prueba {

using Fila = std::vector<std::pair<QString, QVariant>>;

class EntornoImportacion {
public:
    EntornoImportacion()
    {
        // Seeded at construction, so every test starts from the same catalogue rows before adding
        // its own.
        for (const char* s : {"INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05001', 'Medellin')",
                 "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('05002', 'Abejorral')",
                 "INSERT INTO Ciudades (CodCiudad, NombreCiudad) VALUES ('11001', 'Bogota')",
                 "INSERT INTO Operadores (IdOperador, Nombre) VALUES (1, 'Uno')",
                 "INSERT INTO Operadores (IdOperador, Nombre) VALUES (2, 'Dos')",
                 "INSERT INTO Proveedores (IdProveedor, Nombre) VALUES (7, 'Siete')",
                 "INSERT INTO CapacidadElemento (TipoElemento, Capacidad) VALUES ('C', 10)",
                 "INSERT INTO CapacidadElemento (TipoElemento, Capacidad) VALUES ('C', 20)",
                 "INSERT INTO CapacidadElemento (TipoElemento, Capacidad) VALUES ('S', 30)"})
            sql(QString::fromUtf8(s));
    }

    Conexion& con() { return m_base.con(); }
    BaseDatosPrueba& base() { return m_base; }

    void sql(const QString& s, const Fila& p = {}) { Consulta::Ejecutar(con(), s, p); }

    // One row; the common columns default to version 1, operator 1, locality 05001, Loaded 1.
    void insertar(const QString& tabla, Fila fila)
    {
        // Matches case-insensitively, so a caller's "idversion" also suppresses the default
        // IdVersion.
        const auto tiene = [&](const char* c) {
            for (const auto& [n, v] : fila)
                if (n.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        if (!tiene("IdVersion"))
            fila.emplace_back(QStringLiteral("IdVersion"), 1);
        if (!tiene("IdOperador"))
            fila.emplace_back(QStringLiteral("IdOperador"), 1);
        if (!tiene("IdLocalidad"))
            fila.emplace_back(QStringLiteral("IdLocalidad"), QStringLiteral("05001"));
        if (!tiene("Loaded"))
            fila.emplace_back(QStringLiteral("Loaded"), 1);
        // Bind names follow position, not column names: three columns give placeholders
        // ":p0,:p1,:p2". Only the table and column names are spliced into the SQL text.
        QStringList cols, marcas;
        Fila p;
        for (const auto& [n, v] : fila) {
            cols << n;
            marcas << QStringLiteral(":p%1").arg(p.size());
            p.emplace_back(QStringLiteral("p%1").arg(p.size()), v);
        }
        sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, cols.join(u','), marcas.join(u',')), p);
    }

    // An accepted exchange of version 1 (or the given one) with its identifier.
    void central(const QString& localidad, const QString& codigo, const QString& clase, int identificador,
        const QString& x = QStringLiteral("6:15:00"), const QString& y = QStringLiteral("75:30:00"), int version = 1,
        int operador = 1)
    {
        // Loaded 0 is given explicitly, so the default of 1 from insertar does not apply to
        // exchanges.
        insertar(QStringLiteral("CXH1"),
            {{"IdVersion", version}, {"IdOperador", operador}, {"IdLocalidad", localidad}, {"Loaded", 0},
                {"IdCentral", codigo}, {"CodCentral", identificador}, {"ClaseCentral", clase}, {"CoordX", x},
                {"CoordY", y}});
        // The code row is added only for a new identifier. Calling central twice with identifier
        // 5, for versions 1 and 2, keeps the operator, locality and code of the first call.
        if (Consulta::Valor(con(), QStringLiteral("SELECT COUNT(*) FROM CodigosCentrales WHERE IDCentral = :i"),
                {{"i", identificador}})
                .toInt()
            == 0)
            sql(QStringLiteral("INSERT INTO CodigosCentrales (IDCentral, IdOperador, IdLocalidad, IdCentralStr) VALUES "
                               "(:i, :o, :l, :c)"),
                {{"i", identificador}, {"o", operador}, {"l", localidad}, {"c", codigo}});
    }

    // Rows of a query, each as its values joined by "|".
    QStringList filas(const QString& s, const Fila& p = {})
    {
        QStringList r;
        Consulta q(con());
        q.Add(s);
        for (const auto& [n, v] : p)
            q.Bind(n, v);
        q.Open();
        while (q.Next()) {
            QStringList f;
            // Each column goes through texto, so a NULL shows as "-" and numbers compare by value.
            for (int i = 0; i < q.Record().count(); ++i)
                f << texto(q.Value(i));
            r << f.join(u'|');
        }
        return r;
    }

    int contar(const QString& s, const Fila& p = {}) { return Consulta::Valor(con(), s, p).toInt(); }

    importar::ContextoCargue contexto(const QString& tabla, int version = 1)
    {
        importar::ContextoCargue c;
        c.tabla = tabla;
        c.idVersion = version;
        // Starts with no attached localities.
        c.localidadesAdjuntas = 0;
        return c;
    }

    void validar(const QString& tabla, int version = 1)
    {
        importar::ValidarCargue(con(), contexto(tabla, version), interaccion, {});
    }

    static QString texto(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("-");
        // Static so the pattern is compiled once across calls. Integers such as "10" do not match
        // it and are returned unchanged.
        static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
        const int t = v.metaType().id();
        // Doubles and decimal-looking strings are normalised to 12 significant digits: "2.50"
        // matches, converts to 2.5 and prints as "2.5", the same text the double 2.5 gives.
        if (t == QMetaType::Double || t == QMetaType::Float
            || (t == QMetaType::QString && decimal.match(v.toString()).hasMatch()))
            return QString::number(v.toDouble(), 'g', 12);
        return v.toString();
    }

    // Public so a test can script answers before validar runs and inspect them afterwards.
    InteraccionGuionada interaccion;

private:
    BaseDatosPrueba m_base;
};

} // namespace peln::prueba
