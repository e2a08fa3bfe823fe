#pragma once
// The whole database schema, declared once as data. The DDL for each engine,
// the field definitions of the data sets, the list of tables keyed by scenario
// and the identifier check all come from these declarations.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace peln {

class Conexion;

enum class Tipo {
    Entero, // 32-bit integer
    EnteroCorto, // small quantities and flags only
    Texto, // string of `tam` characters, compared without regard to case
    Memo, // long text
    Real, // double precision
    Moneda, // money, NUMERIC(19,4), always written rounded to 4 decimals
    Fecha,
    FechaHora,
    Logico, // Boolean, bound as true/false
    Autonumerico, // integer numbered by the database; the table's sole key
    Blob,
};

enum class Clase {
    Catalogo,
    Ajustes,
    ProyectoEscenario,
    CopiaEscenario, // scenario working copy, filled by the module loads
    Importada, // operator data of a version
    LogImportacion, // <table>TmpLog
    Resultado, // written by the run
    Distribucion,
    Seguridad,
    Sistema,
};

struct Columna {
    QString nombre;
    Tipo tipo = Tipo::Entero;
    int tam = 0; // characters, for Texto
    bool requerido = false; // NOT NULL
    QString porDefecto; // SQL literal, portable ("0", "'I'", "FALSE"), empty = none
};

struct Indice {
    QStringList columnas;
    bool unico = false;
    // Its text columns ordered by their bytes: for codes the program writes itself, looked up with
    // Dialecto::PorBytes. Case-blind ordering made every insert of a large result table dearer.
    bool porBytes = false;
};

struct Tabla {
    QString nombre;
    Clase clase = Clase::Catalogo;
    std::vector<Columna> columnas;
    QStringList clave; // primary key; empty = none
    std::vector<Indice> indices; // on the columns that steps join or filter on
    // A large table always read and written by its key and rewritten in place by the load:
    // stored in key order on SQLite (a copy does half the work and a key range lies on adjacent
    // pages), with room in each page on PostgreSQL (see Dialecto::Almacenamiento).
    bool ordenadaPorClave = false;

    const Columna* columna(const QString& nombre) const; // case-insensitive
    bool tieneColumna(const QString& nombre) const { return columna(nombre) != nullptr; }
};

class Esquema {
public:
    // Current schema version. Raise it, and add a step in Esquema.cpp, when the schema changes.
    static int Version();

    static const std::vector<Tabla>& Tablas();
    // The declared table of that name (case-insensitive), or null.
    static const Tabla* Buscar(const QString& nombre);
    // Tables keyed by a scenario (IdProyecto and IdEscenario): what deleting a scenario clears.
    static QStringList TablasDeEscenario();

    // Creates every table, index and fixed catalogue row on an empty database, in one transaction.
    static void Crear(Conexion& con);
    // Version stored in the database; 0 when the database has no schema of this program.
    static int VersionEnBase(Conexion& con);
    // Brings a database made by an older build up to date, in one transaction.
    static void Migrar(Conexion& con);
    // Creates, migrates or refuses (a database of another program), as the connection needs.
    static void Preparar(Conexion& con);

    // CREATE TABLE text for one table on the connection's engine.
    static QStringList Ddl(const Tabla& t, const Conexion& con);
};

// Declarations by kind, one file each (TablasCatalogo.cpp, ...).
std::vector<Tabla> TablasCatalogo();
std::vector<Tabla> TablasProyectos();
std::vector<Tabla> TablasImportadas();
std::vector<Tabla> TablasCopiaEscenario();
std::vector<Tabla> TablasResultado();
std::vector<Tabla> TablasDistribucion();
std::vector<Tabla> TablasSistema();

// Fixed catalogue rows every database holds (Modulos, TipoOrigen, ModosTrafico, ...).
struct FilaFija {
    QString tabla;
    QStringList columnas;
    std::vector<std::vector<QVariant>> filas;
};
std::vector<FilaFija> FilasFijas();

} // namespace peln
