/*
 * Builds the sample model database. CSV resources under ":/red_ejemplo/" are read into Csv values,
 * converted to typed column values through the declared schema, and inserted through TDatos.
 * ConstruirRedEjemplo chains masters, catalogues, items and prices, parameters, algorithms, the
 * project and scenarios, the distribution hierarchy and the generated city's import rows inside
 * one transaction, on a database with no versions only. Named sizes and command-line options
 * resolve to an Escala. PrepararEjemplo builds, optionally sets the transmission technology, loads
 * the modules of both scenarios, and moves the second scenario to plane coordinates.
 */
#include "RedEjemplo.h"

#include "RedEjemploInterno.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"
#include "model/Datos.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <cmath>
#include <map>

namespace peln::ejemplo {

using Filas = std::vector<std::vector<QVariant>>;

// ---- source files

Csv LeerCsv(const QString& nombre)
{
    // Files are read from the resource prefix; text mode turns line endings into plain newlines.
    QFile f(QStringLiteral(":/red_ejemplo/") + nombre);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ErrorUsuario(QStringLiteral("No se encuentra el archivo de la red de ejemplo \"%1\".").arg(nombre));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    Csv r;
    bool primera = true;
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        // Blank lines are skipped anywhere, and the first non-blank line is the header.
        if (linea.trimmed().isEmpty())
            continue;
        // Fields are split on every ';' with no quoting, so a value cannot contain ';'; each field
        // is trimmed.
        QStringList campos = linea.split(u';');
        for (QString& c : campos)
            c = c.trimmed();
        if (primera) {
            r.cabecera = campos;
            primera = false;
            continue;
        }
        // Every data row must have as many fields as the header, which keeps later column indexes
        // in range.
        if (campos.size() != r.cabecera.size())
            throw ErrorUsuario(QStringLiteral("La línea \"%1\" de \"%2\" no tiene %3 campos.")
                                   .arg(linea, nombre)
                                   .arg(r.cabecera.size()));
        r.filas.push_back(campos);
    }
    return r;
}

// Returns the first header position with exactly that name, or throws.
int Csv::Columna(const QString& nombre) const
{
    const int i = cabecera.indexOf(nombre);
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("Falta la columna \"%1\" en un archivo de la red de ejemplo.").arg(nombre));
    return i;
}

namespace {

// Throws when the schema does not declare the table, so a misnamed table fails with a message
// instead of a null reference.
const Tabla& Declarada(const QString& tabla)
{
    const Tabla* t = Esquema::Buscar(tabla);
    if (!t)
        throw ErrorUsuario(QStringLiteral("La tabla \"%1\" no existe en el esquema.").arg(tabla));
    return *t;
}

// A text of a source file as the value its column holds; an empty text is null.
QVariant Valor(const Columna& c, const QString& texto)
{
    // Integer types use toInt, so text that is not a number becomes 0. A logical value is false
    // only for "0", so "1" and "no" are both true.
    if (texto.isEmpty())
        return {};
    switch (c.tipo) {
    case Tipo::Entero:
    case Tipo::EnteroCorto:
    case Tipo::Autonumerico:
        return texto.toInt();
    case Tipo::Real:
    case Tipo::Moneda:
        return texto.toDouble();
    case Tipo::Logico:
        return texto != u"0";
    default:
        return texto;
    }
}

// Rows of a file whose header names columns of the table; the names are checked against the schema.
void InsertarCsv(TDatos& d, const QString& tabla, const Csv& csv, bool reemplazar = false)
{
    // Each header name must be a column of the table; the names inserted are the schema's own, and
    // each value is converted by its column's type.
    const Tabla& t = Declarada(tabla);
    std::vector<const Columna*> columnas;
    QStringList nombres;
    for (const QString& n : csv.cabecera) {
        const Columna* c = t.columna(n);
        if (!c)
            throw ErrorUsuario(QStringLiteral("La tabla %1 no tiene la columna \"%2\".").arg(tabla, n));
        columnas.push_back(c);
        nombres << c->nombre;
    }
    Filas filas;
    for (const QStringList& f : csv.filas) {
        std::vector<QVariant> v;
        for (std::size_t i = 0; i < columnas.size(); ++i)
            v.push_back(Valor(*columnas[i], f[static_cast<int>(i)]));
        // With reemplazar, each row's first column is the key, and the existing row with that key
        // is deleted at once; all file rows are inserted together at the end.
        if (reemplazar) // fixed catalogue rows of the same key are completed
            Consulta::Ejecutar(d.Connection(),
                QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(Identificador(t.nombre), Identificador(nombres[0])),
                {{QStringLiteral("k"), v[0]}});
        filas.push_back(std::move(v));
    }
    d.AgregarFilas(t.nombre, nombres, filas);
}

// The catalogue files, each named as its table; the equipment tables (Espec…) are in
// catalogos/equipos/ under the rest of their name.
const QStringList& Catalogos()
{
    // The list is built once, and catalogues are inserted in this order.
    static const QStringList c = {"Medidas", "Monedas", "Proveedores", "LineasInsumos", "Tipificaciones", "TamArmarios",
        "Resistividades", "TiposElemento", "CapacidadElemento", "Equivalencias", "NivelesCer", "Bastidores",
        "RelacDuctos", "RelacRepav", "RelacCamaras", "RedAerea", "RedAereaDet", "CentralEquiv", "EspecABO",
        "EspecTRONC", "EspecSELEC", "EspecPROC", "EspecCNTRL", "EspecSENAL", "EspecCentrales", "Rectificadores",
        "EspecTX", "EspecSDH", "EspecPDH", "TamanosEmpr", "TipifSincro", "EspecGESTION", "EspecSOPORTE"};
    return c;
}

// "EspecABO" maps to "catalogos/equipos/ABO.csv", and "Medidas" to "catalogos/Medidas.csv".
QString ArchivoCatalogo(const QString& tabla)
{
    const QString prefijo = QStringLiteral("Espec");
    return tabla.startsWith(prefijo)
        ? QStringLiteral("catalogos/equipos/") + tabla.mid(prefijo.size()) + QStringLiteral(".csv")
        : QStringLiteral("catalogos/") + tabla + QStringLiteral(".csv");
}

void InsertarCatalogos(TDatos& d)
{
    for (const QString& tabla : Catalogos())
        InsertarCsv(d, tabla, LeerCsv(ArchivoCatalogo(tabla)));
    // The fixed accounts are completed with their classes and size factors.
    InsertarCsv(d, QStringLiteral("Cuentas"), LeerCsv(QStringLiteral("catalogos/Cuentas.csv")), true);
}

// Items and the version 1 price list, one file row per item and scale.
void InsertarItemsYPrecios(TDatos& d)
{
    // items.csv holds one row per item and price scale. The first row of an item writes its Items
    // and ListaPrec rows, and every row adds a ListaPrecDet row.
    const Csv csv = LeerCsv(QStringLiteral("items.csv"));
    const int cItem = csv.Columna("idItem"), cNombre = csv.Columna("Nombre"), cMedida = csv.Columna("idMedida"),
              cLinea = csv.Columna("idLineaInsumo"), cCuenta = csv.Columna("Cuenta"), cMoneda = csv.Columna("idMoneda"),
              cEscala = csv.Columna("Escala"), cPrecio = csv.Columna("Precio");
    Filas items, lista, detalle;
    QHash<QString, bool> vistos;
    // Empty optional texts become null.
    const auto texto = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const QStringList& f : csv.filas) {
        const QString item = f[cItem];
        if (!vistos.contains(item)) {
            vistos.insert(item, true);
            // Any Items row already holding the id is deleted once, before the item's first row is
            // kept.
            Consulta::Ejecutar(
                d.Connection(), QStringLiteral("DELETE FROM Items WHERE idItem = :i"), {{QStringLiteral("i"), item}});
            items.push_back({item, f[cNombre], f[cMedida].toInt(), texto(f[cLinea]), texto(f[cCuenta]),
                f[cEscala].toDouble() < 1000000 ? 1 : 0});
            lista.push_back({kVersion, item});
        }
        detalle.push_back(
            {kVersion, item, f[cMoneda].toInt(), kLocalidad, f[cEscala].toDouble(), f[cPrecio].toDouble()});
    }
    d.AgregarFilas(
        QStringLiteral("Items"), {"idItem", "Nombre", "idMedida", "idLineaInsumo", "Cuenta", "UsaEscalas"}, items);
    d.AgregarFilas(QStringLiteral("ListaPrec"), {"IdVersion", "IdItem"}, lista);
    d.AgregarFilas(QStringLiteral("ListaPrecDet"),
        {"idVersion", "idItem", "idMoneda", "idLocalidad", "Escala", "Precio"}, detalle);
}

// The one row of default parameters, read from a file of column and value; every declared column must be there.
void InsertarParametrosOrg(TDatos& d)
{
    const Tabla& t = Declarada(QStringLiteral("ParametrosOrg"));
    const Csv csv = LeerCsv(QStringLiteral("parametros.csv"));
    QHash<QString, QString> valores;
    // Names are lower-cased so they match the schema regardless of case; a repeated name keeps its
    // last value.
    for (const QStringList& f : csv.filas)
        valores.insert(f[0].toLower(), f[1]);
    QStringList nombres;
    std::vector<QVariant> fila;
    for (const Columna& c : t.columnas) {
        if (!valores.contains(c.nombre.toLower()))
            throw ErrorUsuario(QStringLiteral("Falta el parámetro \"%1\" en parametros.csv.").arg(c.nombre));
        nombres << c.nombre;
        // take removes each name as it is used, so whatever is left afterwards names no column of
        // the table.
        fila.push_back(Valor(c, valores.take(c.nombre.toLower())));
    }
    if (!valores.isEmpty())
        throw ErrorUsuario(
            QStringLiteral("parametros.csv nombra columnas que no existen: %1.").arg(valores.keys().join(u',')));
    d.AgregarFilas(t.nombre, nombres, {fila});
}

void InsertarAlgoritmosOrg(TDatos& d)
{
    Filas filas;
    for (const QStringList& f : LeerCsv(QStringLiteral("algoritmos.csv")).filas)
        filas.push_back({f[0], f[1], QStringLiteral("{ Rutina incorporada del modelo: algoritmo %1. }").arg(f[0])});
    d.AgregarFilas(QStringLiteral("AlgoritmosOrg"), {"IdAlgoritmo", "Descripcion", "Algoritmo"}, filas);
}

void InsertarMaestros(TDatos& d)
{
    // The sample's single city and its tax rates, both under kLocalidad.
    d.AgregarFilas(QStringLiteral("Ciudades"), {"CodCiudad", "NombreCiudad", "CodDep", "z"},
        {{kLocalidad, QStringLiteral("VALDELUZ"), QStringLiteral("73"), 1.05}});
    d.AgregarFilas(QStringLiteral("Impuestos"),
        {"CodCiudad", "TarifaGravamenesIngreso", "TarifaGravamenesInversion", "TarifaContribuciones"},
        {{kLocalidad, 1.2, 0.5, 0.8}});
    Filas operadores, localidades;
    // Each operator of operadores.csv is also linked to kLocalidad.
    for (const QStringList& f : LeerCsv(QStringLiteral("operadores.csv")).filas) {
        operadores.push_back({f[0].toInt(), f[1]});
        localidades.push_back({f[0].toInt(), kLocalidad});
    }
    d.AgregarFilas(QStringLiteral("Operadores"), {"IdOperador", "Nombre"}, operadores);
    d.AgregarFilas(QStringLiteral("OperadorLocalidad"), {"IdOperador", "IdLocalidad"}, localidades);
}

// The version, the project and its two scenarios with one load-state row per module.
void InsertarProyecto(Conexion& con)
{
    Consulta::Ejecutar(con,
        "INSERT INTO Versiones (Nombre, VigenciaDesde, VigenciaHasta, Descripcion, Estado) "
        "VALUES (:n, :d, :h, :x, 0)",
        {{"n", QStringLiteral("Valdeluz 2024")}, {"d", QDate(2024, 1, 1)}, {"h", QDate(2024, 12, 31)},
            {"x", QStringLiteral("Datos del operador de la red de ejemplo, año 2024.")}});
    Consulta::Ejecutar(con,
        "INSERT INTO Proyectos (Fecha, IdUsuario, IdOperador, Observaciones, Estado, Nombre, IdMoneda) "
        "VALUES (:f, :u, :o, :x, 0, :n, 1)",
        {{"f", QDateTime(QDate(2024, 6, 3), QTime(8, 30))}, {"u", QStringLiteral("sa")}, {"o", kOperador},
            {"x", QStringLiteral("Proyecto de ejemplo: red urbana de Valdeluz.")},
            {"n", QStringLiteral("Valdeluz 2024")}});
    // The identifiers the two inserts received must equal kVersion and kProyecto, the constants
    // every other row of the sample uses.
    const int version = Consulta::Valor(con, "SELECT MAX(IdVersion) FROM Versiones").toInt();
    const int proyecto = Consulta::Valor(con, "SELECT MAX(IdProyecto) FROM Proyectos").toInt();
    // The price list is always read from version 1, so the sample must hold it.
    if (version != kVersion || proyecto != kProyecto)
        throw ErrorUsuario(QStringLiteral("La red de ejemplo se construye sólo en una base de datos nueva."));
    // Two scenarios of the project, of which only kEscenario is principal.
    const struct {
        int id;
        const char* nombre;
        int principal;
    } escenarios[] = {{kEscenario, "Base (coordenadas geográficas)", 1}, {kEscenarioPlano, "Coordenadas planas", 0}};
    for (const auto& e : escenarios) {
        Consulta::Ejecutar(con,
            "INSERT INTO Escenarios (IdEscenario, IdProyecto, Nombre, IdVersion, IdOperador, IdLocalidad, Principal, "
            "Descripcion, TipoOrigen, Estado, Progreso) VALUES (:e, :p, :n, :v, :o, :l, :pr, :d, 'I', :s, 0)",
            {{"e", e.id}, {"p", kProyecto}, {"n", QString::fromUtf8(e.nombre)}, {"v", kVersion}, {"o", kOperador},
                {"l", kLocalidad}, {"pr", e.principal}, {"d", QStringLiteral("Escenario de la red de ejemplo.")},
                {"s", false}});
        // One EscenarioModulos row per Modulos row, with calculation and load states 0; the casts
        // give the bound constants an integer type in the select.
        Consulta::Ejecutar(con,
            "INSERT INTO EscenarioModulos (IdProyecto, IdEscenario, IdModulo, EstadoCalculo, EstadoCargue) "
            "SELECT CAST(:p AS INTEGER), CAST(:e AS INTEGER), idmodulo, 0, 0 FROM Modulos",
            {{"p", kProyecto}, {"e", e.id}});
    }
}

} // namespace

// ---- the city

QStringList TamanosNombrados()
{
    // The order must match the escalas array in EscalaNombrada, which is indexed by position in
    // this list.
    return {QStringLiteral("ejemplo"), QStringLiteral("pequena"), QStringLiteral("mediana"), QStringLiteral("grande"),
        QStringLiteral("doble"), QStringLiteral("nacional")};
}

Escala EscalaNombrada(const QString& nombre)
{
    // The national loops' factor gives about 5,000,000 loops over 3,000 exchanges.
    constexpr double kBuclesNacional = 25.4;
    // By position: ejemplo 1.0, pequena 6.25, mediana 12.5, grande 25.0, doble 50 for exchanges
    // with loop scale 25, and nacional 250 with 25.4.
    const Escala escalas[] = {1.0, 6.25, 12.5, 25.0, {50.0, 25.0}, {250.0, kBuclesNacional}};
    // Matching trims and lower-cases, so " Grande " selects grande.
    const int i = TamanosNombrados().indexOf(nombre.trimmed().toLower());
    if (i < 0)
        throw ErrorUsuario(QStringLiteral("No hay un tamaño de la red de ejemplo llamado \"%1\"; los tamaños son: %2.")
                               .arg(nombre, TamanosNombrados().join(QStringLiteral(", "))));
    return escalas[i];
}

// Options apply in order: the default, then --tamano, then --factor for both scales, then
// --centrales and --bucles each for its own scale. "--tamano doble --bucles 3" gives {50, 3}, and
// each value given must parse and be greater than 0.
Escala EscalaDeArgumentos(const QStringList& args, Escala porDefecto)
{
    const auto valor = [&](const char* opcion) -> QString {
        // Only the first occurrence of an option counts, and an option in last place with no value
        // after it throws.
        const int i = args.indexOf(QString::fromLatin1(opcion));
        if (i < 0)
            return {};
        if (i + 1 >= args.size())
            throw ErrorUsuario(QStringLiteral("Falta el valor de %1.").arg(QString::fromLatin1(opcion)));
        return args[i + 1];
    };
    const auto numero = [&](const char* opcion, double siFalta) {
        const QString v = valor(opcion);
        // An empty value is treated as absent, so the previous scale stays.
        if (v.isEmpty())
            return siFalta;
        bool ok = false;
        const double n = v.toDouble(&ok);
        // !(n > 0.0) also rejects NaN.
        if (!ok || !(n > 0.0))
            throw ErrorUsuario(
                QStringLiteral("%1 debe ser un número mayor que 0, no \"%2\".").arg(QString::fromLatin1(opcion), v));
        return n;
    };
    Escala e = porDefecto;
    if (const QString nombre = valor("--tamano"); !nombre.isEmpty())
        e = EscalaNombrada(nombre);
    e = Escala(numero("--factor", e.centrales), numero("--factor", e.bucles));
    return {numero("--centrales", e.centrales), numero("--bucles", e.bucles)};
}

// Generates the city without writing it and counts its exchanges, loops, traffic rows and routes.
TamanoRed TamanoParaFactor(Escala escala)
{
    const Ciudad c = GenerarCiudad(escala);
    TamanoRed t;
    t.centrales = static_cast<int>(c.centrales.size());
    for (const CentralEjemplo& x : c.centrales)
        t.bucles += static_cast<int>(x.bucles.size());
    t.trafico = static_cast<int>(c.trafico.size());
    t.rutas = static_cast<int>(c.rutas.size());
    return t;
}

TamanoRed ConstruirRedEjemplo(Conexion& con, Escala escala)
{
    // The negated comparisons reject NaN as well as zero and negative scales.
    if (!(escala.centrales > 0.0) || !(escala.bucles > 0.0))
        throw ErrorUsuario(QStringLiteral("El factor de la red de ejemplo debe ser mayor que 0."));
    // Any existing version refuses the build before anything is written.
    if (Consulta::Valor(con, "SELECT COUNT(*) FROM Versiones").toInt() > 0)
        throw ErrorUsuario(QStringLiteral("La base de datos ya tiene versiones: la red de ejemplo se construye sólo "
                                          "en una base de datos nueva."));
    TDatos d(con);
    // All inserts below are committed together at the end.
    Transaccion tx(con);
    InsertarMaestros(d);
    InsertarCatalogos(d);
    InsertarItemsYPrecios(d);
    InsertarParametrosOrg(d);
    InsertarAlgoritmosOrg(d);
    InsertarProyecto(con);
    InsertarDistribucionEjemplo(con);
    const TamanoRed t = InsertarImportados(d, GenerarCiudad(escala));
    tx.Commit();
    return t;
}

// Rewrites one scenario's exchanges to plane coordinates. It regenerates the city for escala and
// matches its exchanges to the scenario's Centrales rows through their CodigosCentrales codes.
// Each match gets Unidades 'BCPM' and the city's planoV and planoH; rows whose code is not in the
// generated city keep their values.
void PasarACoordenadasPlanas(Conexion& con, int idProyecto, int idEscenario, Escala escala)
{
    const Ciudad ciudad = GenerarCiudad(escala);
    QHash<QString, const CentralEjemplo*> porCodigo;
    for (const CentralEjemplo& c : ciudad.centrales)
        porCodigo.insert(c.codigo, &c);
    Transaccion tx(con);
    Consulta lee(con);
    lee.Add("SELECT c.IdCentral, k.IdCentralStr FROM Centrales c INNER JOIN CodigosCentrales k "
            "ON k.IDCentral = c.IdCentral WHERE c.IdProyecto = :p AND c.IdEscenario = :e ORDER BY c.IdCentral");
    lee.Bind("p", idProyecto).Bind("e", idEscenario);
    lee.Open();
    std::vector<std::pair<int, const CentralEjemplo*>> cambios;
    while (lee.Next())
        if (const CentralEjemplo* c = porCodigo.value(lee.Value(1).toString()))
            cambios.emplace_back(lee.Value(0).toInt(), c);
    // All matches are collected and the read query is closed before any update runs.
    lee.Close();
    Consulta upd(con);
    upd.Add("UPDATE Centrales SET Unidades = 'BCPM', Latitud = :v, Longitud = :h "
            "WHERE IdProyecto = :p AND IdEscenario = :e AND IdCentral = :c");
    // Prepared once and rebound for each exchange.
    upd.Prepare();
    for (const auto& [id, c] : cambios) {
        upd.Bind("v", c->planoV).Bind("h", c->planoH).Bind("p", idProyecto).Bind("e", idEscenario).Bind("c", id);
        upd.Exec();
    }
    tx.Commit();
}

TamanoRed PrepararEjemplo(Conexion& con, Escala escala, const QString& tecnologiaTX)
{
    const TamanoRed t = ConstruirRedEjemplo(con, escala);
    // The UPDATE has no WHERE, so it sets the technology on every ParametrosOrg row; the build
    // writes one.
    if (!tecnologiaTX.isEmpty())
        Consulta::Ejecutar(con, QStringLiteral("UPDATE ParametrosOrg SET TipoTecnologiaTX = :t"),
            {{QStringLiteral("t"), tecnologiaTX}});
    // Both scenarios are loaded before the coordinate change, which touches only kEscenarioPlano.
    CargarModulos(con, kProyecto, kEscenario);
    CargarModulos(con, kProyecto, kEscenarioPlano);
    PasarACoordenadasPlanas(con, kProyecto, kEscenarioPlano, escala);
    return t;
}

} // namespace peln::ejemplo
