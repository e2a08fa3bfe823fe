/*
 * Adds the distribution's missing input and hierarchy rows, checks its input tables for empty
 * tables and repeated keys, and hands out upgrade notices. Every comparison goes through `Clave`,
 * and multi-column keys are joined by `Unir`, so a code matches another that differs only in case
 * or surrounding blanks. `CompletarFilasDistribucion` reads the keys already present with `Claves`
 * and the catalogue and run rows with `Leer`. It collects the missing rows per table as `Agregado`
 * entries, then writes them all with `InsertarFaltantes` inside one transaction. `ClaveRepetida`
 * counts sorted keys per table, and `TomarAvisos` takes a notice only when its own delete removes
 * it.
 */
#include "FilasDistribucion.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/ConteoClaves.h"
#include "data/Transaccion.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <vector>

namespace peln::distribucion {

namespace {

using Fila = std::vector<QVariant>;

// Codes compare as the database compares them: without case, surrounding blanks ignored.
QString Clave(const QVariant& v)
{
    // Both " ab " and "AB" give "ab", so either form finds the other in a set or map.
    return v.toString().trimmed().toCaseFolded();
}

QString Unir(const QStringList& partes)
{
    // A control character separates the parts, so ("a", "bc") and ("ab", "c") give different keys
    // as long as no part holds that character.
    return partes.join(QChar(0x1f));
}

// A name cut to the width of its column.
QString Ancho(const QVariant& v, int ancho)
{
    // Trimmed before cutting, so blanks do not use up width: " ABCDEFG" at width 5 gives "ABCDE".
    return v.toString().trimmed().left(ancho);
}

// Loads the whole result into memory, each row holding its column values in the SELECT's order.
// The column count is read once from the query's record.
std::vector<Fila> Leer(Conexion& con, const QString& sql)
{
    Consulta q(con);
    q.Add(sql);
    q.Open();
    std::vector<Fila> filas;
    const int columnas = q.Record().count();
    while (q.Next()) {
        Fila f;
        for (int i = 0; i < columnas; ++i)
            f.push_back(q.Value(i));
        filas.push_back(std::move(f));
    }
    return filas;
}

// One normalised, joined key per row; rows equal under `Clave` collapse into one entry.
QSet<QString> Claves(Conexion& con, const QString& sql)
{
    QSet<QString> r;
    for (const Fila& f : Leer(con, sql)) {
        QStringList partes;
        for (const QVariant& v : f)
            partes << Clave(v);
        r.insert(Unir(partes));
    }
    return r;
}

// Rows added unless a row of their key is there already, as another session may have just added it;
// returns how many went in. Inside the caller's transaction, whose first statement this is: on SQLite
// it then begins as a writer and waits for the other session's add instead of failing.
int InsertarFaltantes(Conexion& con, const QString& tabla, const QStringList& columnas, const std::vector<Fila>& filas)
{
    // With no rows nothing is prepared or run, and the count is 0.
    if (filas.empty())
        return 0;
    QStringList marcas;
    // One named placeholder per column, ":v0", ":v1", …, bound by position in the row.
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral(":v%1").arg(i);
    Consulta ins(con);
    ins.Add(con.dialecto().InsertarOIgnorar(
        tabla, columnas, QStringLiteral("VALUES (%1)").arg(marcas.join(QStringLiteral(", ")))));
    ins.Prepare();
    int n = 0;
    for (const Fila& f : filas) {
        for (int i = 0; i < columnas.size(); ++i)
            ins.Bind(QStringLiteral("v%1").arg(i), f[std::size_t(i)]);
        // Exec's count is clamped at zero, so a negative result never lowers the total.
        n += std::max(0, ins.Exec());
    }
    return n;
}

bool EsCuentaInterconexion(const QString& codigo)
{
    // Trimmed and case-insensitive: " mant_cx_ix " matches.
    for (const char* c : {"MANT_CX_IX", "MANT_GE_IX", "NOM_OPE_IX", "NOM_ADM_IX"})
        if (codigo.trimmed().compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool EsSubcomponenteInterconexion(const QString& sub)
{
    // An exact match after trimming: "050" or "5" does not match.
    return sub.trimmed() == u"50" || sub.trimmed() == u"51";
}

} // namespace

const QStringList& TablasEntradaDistribucion()
{
    // Built once on first use; the order is the one `TablaEntradaVacia` follows.
    static const QStringList t = {QStringLiteral("InfoCADistr"), QStringLiteral("InfoOPEXDistr"),
        QStringLiteral("JerarquiaCostosInvDistr"), QStringLiteral("JerarquiaCostosAOMDistr")};
    return t;
}

// Runs one COUNT per table in list order and returns at the first zero, so later tables are not
// counted.
QString TablaEntradaVacia(Conexion& con)
{
    // The names come from the fixed list above.
    for (const QString& t : TablasEntradaDistribucion())
        if (Consulta::Valor(con, QStringLiteral("SELECT COUNT(*) FROM ") + t).toLongLong() == 0)
            return t;
    return {};
}

QString ClaveRepetida(Conexion& con)
{
    // `columnas` is used both for the SELECT and for the ORDER BY, and `que` holds a %1 for the
    // repeated key.
    struct Tabla {
        const char* nombre;
        const char* columnas;
        const char* que;
    };
    const Tabla tablas[] = {
        {"InfoCADistr", "idComponente, idSubcomponente, idLineaInsumo",
            "La línea %1 (componente / subcomponente / línea de insumo)"},
        {"InfoOPEXDistr", "ClaseCosto, Codigo", "La cuenta %1 (clase / código)"},
        {"JerarquiaCostosInvDistr", "idComponente, idSubcomponente, idLineaInsumo",
            "La línea %1 (componente / subcomponente / línea de insumo)"},
        {"JerarquiaCostosAOMDistr", "ClaseCosto, Codigo", "La cuenta %1 (clase / código)"},
    };
    for (const Tabla& t : tablas) {
        // The names come from the fixed list above.
        ConteoClaves veces;
        // Rows come sorted by the key columns and are counted by `ConteoClaves`. The first
        // repeated key and its count from `Repetidas` fill the message.
        for (const Fila& f : Leer(con,
                 QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                     .arg(QLatin1String(t.columnas), QLatin1String(t.nombre))))
            veces.Contar(f);
        const auto repetidas = veces.Repetidas();
        // The first table in the list with a repeat decides the message; later tables are not
        // read.
        if (!repetidas.empty())
            return QStringLiteral("%1 está %2 veces en la tabla %3: su costo se distribuiría más de una vez. "
                                  "Deje una sola fila de esa clave.")
                .arg(QString::fromUtf8(t.que).arg(repetidas.front().first), QString::number(repetidas.front().second),
                    QString::fromLatin1(t.nombre));
    }
    return {};
}

QStringList TomarAvisos(Conexion& con)
{
    QStringList r;
    // Notices come in IdAviso order, and that order is kept in the result.
    for (const Fila& f : Leer(con, QStringLiteral("SELECT IdAviso, Texto FROM AvisosDistr ORDER BY IdAviso"))) {
        // Another window may be taking the same notice: the one whose delete removes it shows it.
        if (Consulta::Ejecutar(
                con, QStringLiteral("DELETE FROM AvisosDistr WHERE IdAviso = :id"), {{QStringLiteral("id"), f[0]}})
            > 0)
            r << f[1].toString();
    }
    return r;
}

QString NombreClaseCosto(const QString& clase)
{
    // " a " gives "Administración"; any other class comes back trimmed and upper-cased, e.g. "x"
    // gives "X".
    const QString c = clase.trimmed().toUpper();
    if (c == u"A")
        return QStringLiteral("Administración");
    if (c == u"O")
        return QStringLiteral("Operación y mantenimiento");
    return c;
}

int CompletarFilasDistribucion(Conexion& con, const std::vector<LineaDistribucion>& propias,
    const std::map<QString, BanderasDistribucion>& cuentas)
{
    std::map<QString, BanderasDistribucion> banderasCuenta;
    // The caller's codes are normalised too, so the lookup below finds " mant " under "MANT".
    for (const auto& [codigo, b] : cuentas)
        banderasCuenta[Clave(codigo)] = b;
    // What is missing is read first, outside the transaction; the adds come after, all in one.
    struct Agregado {
        QString tabla;
        QStringList columnas;
        std::vector<Fila> filas;
    };
    // Filled in a fixed order: InfoOPEXDistr, JerarquiaCostosAOMDistr, InfoCADistr,
    // JerarquiaCostosInvDistr. The inserts follow that order.
    std::vector<Agregado> agregados;

    // Operating accounts: every account of the catalogue, by class and code.
    {
        const QSet<QString> entrada
            = Claves(con, QStringLiteral("SELECT ClaseCosto, Codigo FROM InfoOPEXDistr ORDER BY ClaseCosto, Codigo"));
        const QSet<QString> jerarquia = Claves(
            con, QStringLiteral("SELECT ClaseCosto, Codigo FROM JerarquiaCostosAOMDistr ORDER BY ClaseCosto, Codigo"));
        std::vector<Fila> nuevasEntrada, nuevasJerarquia;
        QSet<QString> vistas;
        for (const Fila& f : Leer(con,
                 QStringLiteral("SELECT idClase, Codigo, Descripcion, idComponente FROM Cuentas ORDER BY Codigo"))) {
            const QString codigo = f[1].toString().trimmed();
            // An account with a blank code gets no row.
            if (codigo.isEmpty())
                continue;
            const QString clase = f[0].toString().trimmed();
            const QString clave = Unir({Clave(clase), Clave(codigo)});
            // Catalogue rows equal under `Clave` yield one row, taken from the first in Codigo
            // order.
            if (vistas.contains(clave))
                continue;
            vistas.insert(clave);
            QString componente = f[3].toString().trimmed();
            // A missing component is written as "NA".
            if (componente.isEmpty())
                componente = QStringLiteral("NA");
            // Widths 5, 1, 30, 10 and 50 cut the values to their columns. The order matches the
            // column lists given with the table names below.
            const Fila base = {
                componente.left(5), clase.left(1), NombreClaseCosto(clase).left(30), codigo.left(10), Ancho(f[2], 50)};
            if (!entrada.contains(clave)) {
                Fila e = base;
                // New input rows start with both costs (with and without interconnection) at zero.
                e.insert(e.end(), {0.0, 0.0});
                nuevasEntrada.push_back(e);
            }
            if (!jerarquia.contains(clave)) {
                BanderasDistribucion b;
                // The interconnection default is set first. A flag set given for the code replaces
                // all three flags, so it can also clear exclusivoSA.
                b.exclusivoSA = EsCuentaInterconexion(codigo);
                if (const auto it = banderasCuenta.find(Clave(codigo)); it != banderasCuenta.end())
                    b = it->second;
                Fila j = base;
                j.insert(j.end(), {b.exclusivoSB, b.exclusivoSA, b.conjuntoSA});
                nuevasJerarquia.push_back(j);
            }
        }
        agregados.push_back({QStringLiteral("InfoOPEXDistr"),
            {QStringLiteral("idComponenteAsociado"), QStringLiteral("ClaseCosto"), QStringLiteral("DescripcionClase"),
                QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("CostoconIX"),
                QStringLiteral("CostosinIX")},
            std::move(nuevasEntrada)});
        agregados.push_back({QStringLiteral("JerarquiaCostosAOMDistr"),
            {QStringLiteral("idComponenteAsociado"), QStringLiteral("ClaseCosto"), QStringLiteral("DescripcionClase"),
                QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("ExclusivoServicioBasico"),
                QStringLiteral("ExclusivoServicioAdicional"), QStringLiteral("ConjuntoServicioAdicional")},
            std::move(nuevasJerarquia)});
    }

    // Capital lines: every component, subcomponent and input line a run has written.
    {
        const QSet<QString> entrada = Claves(con,
            QStringLiteral("SELECT idComponente, idSubcomponente, idLineaInsumo FROM InfoCADistr "
                           "ORDER BY idComponente, idSubcomponente, idLineaInsumo"));
        const QSet<QString> jerarquia = Claves(con,
            QStringLiteral("SELECT idComponente, idSubcomponente, idLineaInsumo FROM JerarquiaCostosInvDistr "
                           "ORDER BY idComponente, idSubcomponente, idLineaInsumo"));
        // Names keyed by normalised codes; a subcomponent is keyed by its component and its own
        // code together.
        std::map<QString, QString> componentes, subcomponentes, lineas;
        for (const Fila& f : Leer(con, QStringLiteral("SELECT IdComponente, Nombre FROM Componentes")))
            componentes[Clave(f[0])] = f[1].toString();
        for (const Fila& f :
            Leer(con, QStringLiteral("SELECT IdComponente, IdSubComponente, Nombre FROM Subcomponentes")))
            subcomponentes[Unir({Clave(f[0]), Clave(f[1])})] = f[2].toString();
        for (const Fila& f : Leer(con, QStringLiteral("SELECT IdLineaInsumo, Descripcion FROM LineasInsumos")))
            lineas[Clave(f[0])] = f[1].toString();
        auto nombre = [](const std::map<QString, QString>& m, const QString& k, const QString& codigo) {
            const auto it = m.find(k);
            // A missing or blank name falls back to the code: component "C1" with no name shows
            // "C1".
            return it == m.end() || it->second.trimmed().isEmpty() ? codigo : it->second.trimmed();
        };

        // One's own lines first, with their flags; then those the runs wrote.
        std::vector<LineaDistribucion> todas = propias;
        for (const Fila& f : Leer(con,
                 QStringLiteral("SELECT DISTINCT idComponente, idSubcomponente, idLineaInsumo FROM InfoCA "
                                "WHERE idComponente IS NOT NULL AND idSubcomponente IS NOT NULL "
                                "AND idLineaInsumo IS NOT NULL ORDER BY idComponente, idSubcomponente, "
                                "idLineaInsumo"))) {
            // Run lines get all-false flags except exclusivoSA for subcomponents "50" and "51".
            LineaDistribucion l{f[0].toString().trimmed(), f[1].toString().trimmed(), f[2].toString().trimmed(), {}};
            l.banderas.exclusivoSA = EsSubcomponenteInterconexion(l.subcomponente);
            todas.push_back(l);
        }
        std::vector<Fila> nuevasEntrada, nuevasJerarquia;
        QSet<QString> vistas;
        for (const LineaDistribucion& l : todas) {
            const QString comp = l.componente.trimmed(), sub = l.subcomponente.trimmed(), linea = l.linea.trimmed();
            // The query excludes NULLs only; blank parts are dropped here.
            if (comp.isEmpty() || sub.isEmpty() || linea.isEmpty())
                continue;
            const QString clave = Unir({Clave(comp), Clave(sub), Clave(linea)});
            if (vistas.contains(clave))
                continue;
            vistas.insert(clave);
            const Fila base = {comp.left(5), nombre(componentes, Clave(comp), comp).left(30), sub.left(5),
                nombre(subcomponentes, Unir({Clave(comp), Clave(sub)}), sub).left(30), linea.left(10),
                nombre(lineas, Clave(linea), linea).left(50)};
            if (!entrada.contains(clave)) {
                Fila e = base;
                e.insert(e.end(), {0.0, 0.0});
                nuevasEntrada.push_back(e);
            }
            if (!jerarquia.contains(clave)) {
                // CodigoTotal joins the trimmed codes without separator and cuts the result to 20:
                // "C1", "05", "L001" give "C105L001".
                Fila j = {(comp + sub + linea).left(20)};
                j.insert(j.end(), base.begin(), base.end());
                j.insert(j.end(), {l.banderas.exclusivoSB, l.banderas.exclusivoSA, l.banderas.conjuntoSA});
                nuevasJerarquia.push_back(j);
            }
        }
        agregados.push_back({QStringLiteral("InfoCADistr"),
            {QStringLiteral("idComponente"), QStringLiteral("nombreComponente"), QStringLiteral("idSubcomponente"),
                QStringLiteral("nombreSubComponente"), QStringLiteral("idLineaInsumo"),
                QStringLiteral("nombreLineaInsumo"), QStringLiteral("CostoconIX"), QStringLiteral("CostosinIX")},
            std::move(nuevasEntrada)});
        agregados.push_back({QStringLiteral("JerarquiaCostosInvDistr"),
            {QStringLiteral("CodigoTotal"), QStringLiteral("idComponente"), QStringLiteral("nombreComponente"),
                QStringLiteral("idSubcomponente"), QStringLiteral("nombreSubcomponente"),
                QStringLiteral("idLineaInsumo"), QStringLiteral("nombreLineaInsumo"),
                QStringLiteral("ExclusivoServicioBasico"), QStringLiteral("ExclusivoServicioAdicional"),
                QStringLiteral("ConjuntoServicioAdicional")},
            std::move(nuevasJerarquia)});
    }

    int agregadas = 0;
    // The transaction starts only after every read, and the four tables' inserts are committed
    // together.
    Transaccion tx(con);
    for (const Agregado& a : agregados)
        agregadas += InsertarFaltantes(con, a.tabla, a.columnas, a.filas);
    tx.Commit();
    // Input and hierarchy rows are counted apart: one new line with both rows missing adds 2.
    return agregadas;
}

} // namespace peln::distribucion
