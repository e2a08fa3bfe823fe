#pragma once
// The sample city in memory, before it is written: what the generator makes of
// the source files for a scale, and what the import tables receive.

#include "RedEjemplo.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace peln {

class TDatos;

namespace ejemplo {

// A ';'-separated file of examples/red_ejemplo/, compiled into the program.
struct Csv {
    QStringList cabecera;
    std::vector<QStringList> filas;
    int Columna(const QString& nombre) const;
};
Csv LeerCsv(const QString& nombre);

// The distribution's input and hierarchy rows of the sample and its traffic weights.
void InsertarDistribucionEjemplo(Conexion& con);

struct BucleEjemplo {
    QString red; // "P", "D", "S"
    QString distrito; // secondary loops: the cabinet they leave from
    QString tipoElemento; // "A", "C", "S"
    QString elemento;
    double calibre = 0;
    int capacidad = 0;
    int capacidadSecundaria = 0;
    double valorBucle = 0; // ohms
    double distancia = 0; // metres; 0 when the module load derives it from the gauge's resistivity
};

struct DistritoEjemplo {
    QString id;
    double porcCanalizacion = 0;
};

struct CentralEjemplo {
    QString codigo; // the operator's code (IdCentral of the imported tables)
    QString nombre;
    QString clase;
    int proveedor = 0;
    QString superior; // code of the superior exchange; empty for TS and TLS
    QString latitud, longitud; // degrees, minutes and seconds
    QString planoV, planoH; // plane coordinates
    QString tecnologia; // wireless technology, empty without wireless lines
    int copia = 0; // which copy of the base city
    double tiempoLlamada = 0;
    // Lines and subscribers, derived from the loops.
    int lineasEquipo = 0, lineasAlambrica = 0, lineasInalambrica = 0;
    int abonados = 0, alamRes = 0, alamNoRes = 0, inalamRes = 0, inalamNoRes = 0;
    double porcCanDirecta = 0;
    int redMural = 0;
    int nivelCeraunico = 0;
    std::vector<DistritoEjemplo> distritos;
    std::vector<BucleEjemplo> bucles;
};

struct OtraCentral {
    int operador = 0;
    QString codigo;
    QString nombre;
};

// One TRH1 row. An interconnection row (operators differ) carries its monthly peaks.
struct TraficoEjemplo {
    int operadorOrigen = 0;
    QString origen;
    int operadorDestino = 0;
    QString destino;
    QString servicio;
    double erlangs = 0;
    bool historia = false;
};

// One TRH2 row.
struct RutaEjemplo {
    int operadorOrigen = 0;
    QString origen;
    QString claseOrigen;
    int operadorDestino = 0;
    QString destino;
    QString claseDestino;
    QString tipo; // "T", "H", "D", "I"
    QString tipoTrafico;
    double e1Activos = 0;
    double erlangs = 0; // interconnection routes: what their minutes follow
    bool mesesVacios = false; // the last two months are missing, as operators often send them
};

struct Ciudad {
    std::vector<CentralEjemplo> centrales;
    std::vector<OtraCentral> otras;
    std::vector<TraficoEjemplo> trafico;
    std::vector<RutaEjemplo> rutas;
};

// Deterministic for a scale: the same city on every machine.
Ciudad GenerarCiudad(Escala escala);

// Central codes, loops, typification, exchanges, hierarchy, traffic, routes, billing,
// management, wireless and interconnection costs of version 1.
TamanoRed InsertarImportados(TDatos& d, const Ciudad& ciudad);

} // namespace ejemplo
} // namespace peln
