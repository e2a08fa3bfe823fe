/*
 * Holds the fixed validation messages, where a message's code is its position in the list, as the
 * numbers at the ends of the lines show.
 */
#include "import/Validacion.h"

namespace peln::importar {

// The list is a function-local static, built once on the first call; C++ makes that first
// construction thread-safe. Every call returns a const reference to the same object, which lasts
// until the program ends.
const QStringList& MensajesValidacion()
{
    // The list holds 122 texts, codes 0 to 121. Inserting or removing an entry shifts the code of
    // every later message, so a new message goes at the end. Some texts appear under more than one
    // code, such as 8 and 32 or 58 and 72. A text therefore does not identify a single code, and
    // looking one up by text returns the lower code.
    static const QStringList mensajes = {
        QStringLiteral("Ruta Suprimida"), // 0
        QStringLiteral("Codigo Localidad Inexistente"), // 1
        QStringLiteral("Codigo Localidad Origen Inexistente"), // 2
        QStringLiteral("Codigo Localidad Destino Inexistente"), // 3
        QStringLiteral("Llave Incompleta"), // 4
        QStringLiteral("Frecuencias Negativas Invalidas"), // 5
        QStringLiteral("Operador Inexistente"), // 6
        QStringLiteral("Operador Origen Inexistente"), // 7
        QStringLiteral("Falta Nombre de Central"), // 8
        QStringLiteral("Tipo Tecnologia Inexistente"), // 9
        QStringLiteral("Medio de Transmisión Invalido"), // 10
        QStringLiteral("Falta Valor para Bucle y Distancia"), // 11
        QStringLiteral("Falta Valor para Capacidad"), // 12
        QStringLiteral("Capacidad Primaria Invalida"), // 13
        QStringLiteral("Capacidad Secundaria Invalida"), // 14
        QStringLiteral("Falta Codigo Distrito"), // 15
        QStringLiteral("Falta Valor para Capacidad Secundaria"), // 16
        QStringLiteral("Tipo Elemento Desconocido"), // 17
        QStringLiteral("Tipo Elemento Invalido"), // 18
        QStringLiteral("Tipo Ruta Invalido"), // 19
        QStringLiteral("Valor Invalido para Calibre"), // 20
        QStringLiteral("Capacidad Invalida para Cajas"), // 21
        QStringLiteral("Capacidad Invalida para Strips"), // 22
        QStringLiteral("Valor Invalido para Bucle"), // 23
        QStringLiteral("Valor Invalido para Cantidad Armarios"), // 24
        QStringLiteral("Valor Invalido para Nivel Ceraunico"), // 25
        QStringLiteral("Valor Invalido para Porcentaje de Canalizacion"), // 26
        QStringLiteral("Valor Invalido para Distancia"), // 27
        QStringLiteral("Invalida Clase Central Superior"), // 28
        QStringLiteral("Central Superior Desechada. Max. Tomada"), // 29
        QStringLiteral("Sentido Transmision Inexistente"), // 30
        QStringLiteral("Falta Longitud de Enlace"), // 31
        QStringLiteral("Falta Nombre de Central"), // 32
        QStringLiteral("Central Inexistente en CXH1"), // 33
        QStringLiteral("Central Origen Inexistente en CXH1"), // 34
        QStringLiteral("Central Destino Inexistente en CXH1"), // 35
        QStringLiteral("Central Superior Inexistente en CXH1"), // 36
        QStringLiteral("Invalido Valor para Red Mural"), // 37
        QStringLiteral("Falta Operadore de Destino"), // 38
        QStringLiteral("Falta Nombre de Central Origen"), // 39
        QStringLiteral("Ruta Invalida Entre RSUs"), // 40
        QStringLiteral("Ruta Invalida, Central Origen y Destino Iguales"), // 41
        QStringLiteral("Ruta H Invalida"), // 42
        QStringLiteral("Ruta T Invalida"), // 43
        QStringLiteral("Ruta I Invalida"), // 44
        QStringLiteral("Ruta D Invalida"), // 45
        QStringLiteral("Ruta T No Existe en TXH1"), // 46
        QStringLiteral("Ruta T Invalida Entre Locales"), // 47
        QStringLiteral("Tipo Servicio Invalido"), // 48
        QStringLiteral("Falta Nombre de Central Destino"), // 49
        QStringLiteral("Proveedor Inexistente"), // 50
        QStringLiteral("Falta Versión Central"), // 51
        QStringLiteral("Clase Central Inexistente"), // 52
        QStringLiteral("Coordenada X Invalida"), // 53
        QStringLiteral("Coordenada Y Invalida"), // 54
        QStringLiteral("Coordenada X Excede Longitud (15 max)"), // 55
        QStringLiteral("Coordenada Y Excede Longitud (15 max)"), // 56
        QStringLiteral("Coordenada Invalida"), // 57
        QStringLiteral("Tecnologia Inalambrica Inexistente"), // 58
        QStringLiteral("Falta Lineas en Equipo"), // 59
        QStringLiteral("Falta Lineas Alambricas"), // 60
        QStringLiteral("Falta Lineas InAlambricas"), // 61
        QStringLiteral("Invalido valor para Tiempo de Llamada"), // 62
        QStringLiteral("Invalido valor para Tráfico Abonado Residencial"), // 63
        QStringLiteral("Invalido valor para Tráfico Abonado No Residencial"), // 64
        QStringLiteral("Invalido valor para Tráfico Total Abonado"), // 65
        QStringLiteral("No Corresponde LineasEnEquipo=LineasAlambrica+LineasInAlambrica"), // 66
        QStringLiteral("Incorrecta Relación Lineas en Equipo"), // 67
        QStringLiteral("I/R Abonados Alambricas"), // 68
        QStringLiteral("I/R Abonados InAlambricas"), // 69
        QStringLiteral("I/R Suma Total Abonados en Servicio con Lineas en Equipo"), // 70
        QStringLiteral("I/R Abon Servicio con Lineas Equipo"), // 71
        QStringLiteral("Tecnologia Inalambrica Inexistente"), // 72
        QStringLiteral("Falta Abonados en Servicio"), // 73
        QStringLiteral("Falta Lineas Abonados Alambricas Residenciales"), // 74
        QStringLiteral("Falta Lineas Abonados Alambricas No Residenciales"), // 75
        QStringLiteral("Falta Lineas Abonados Inalambricas Residenciales"), // 76
        QStringLiteral("Falta Lineas Abonados Inalambricas No Residenciales"), // 77
        QStringLiteral("Falta Factura Mes"), // 78
        QStringLiteral("Falta Registro Hora"), // 79
        QStringLiteral("Falta Registros Factura"), // 80
        QStringLiteral("Falta Costo Procesamiento Datos Hoja"), // 81
        QStringLiteral("Falta Costo Impresión Hoja"), // 82
        QStringLiteral("Falta Costo Entrega Hoja"), // 83
        QStringLiteral("Falta Costo Dias Fondeo"), // 84
        QStringLiteral("Falta Valor Cartografia"), // 85
        QStringLiteral("Falta Valor Inventario Red"), // 86
        QStringLiteral("Falta Valor Conversión"), // 87
        QStringLiteral("Falta Valor Costo Software"), // 88
        QStringLiteral("Falta Valor Interfaces"), // 89
        QStringLiteral("Falta Valor Tráfico"), // 90
        QStringLiteral("Falta Valor Costo Sis Facturación"), // 91
        QStringLiteral("Falta Valor Costo Sis Geográfico"), // 92
        QStringLiteral("Falta Valor Costo Gestión SS7"), // 93
        QStringLiteral("Falta Valor Costo Gestión Acceso"), // 94
        QStringLiteral("Falta Valor Costo Reclamos Daños"), // 95
        QStringLiteral("Falta Valor Costo Atencion Cliente"), // 96
        QStringLiteral("Falta Valor Costo Linea InAlambrica"), // 97
        QStringLiteral("Falta Valor Frecuencia Inferior"), // 98
        QStringLiteral("Falta Valor Frecuencia Superior"), // 99
        QStringLiteral("Frecuencia Superior Fuera de Rango"), // 100
        QStringLiteral("Frecuencia Inferior Fuera de Rango"), // 101
        QStringLiteral("Valor Invalido Frecuencia Superior"), // 102
        QStringLiteral("Valor Invalido Frecuencia Inferior"), // 103
        QStringLiteral("Frecuencia Inferior >= a Frecuencia Superior"), // 104
        QStringLiteral("Falta Valor Costo Shelf"), // 105
        QStringLiteral("Falta Valor Costo Tarjeta Energia"), // 106
        QStringLiteral("Falta Valor Costo Tarjeta Común"), // 107
        QStringLiteral("Falta Valor Costo Tarjeta Interfaz"), // 108
        QStringLiteral("Falta Valor Costo Tarjeta Antena"), // 109
        QStringLiteral("Falta Valor Costo Distribuidor"), // 110
        QStringLiteral("Falta Valor Costo Rack"), // 111
        QStringLiteral("Falta Valor Costo Gestión Local"), // 112
        QStringLiteral("Falta Valor Costo Terminal 1 Linea"), // 113
        QStringLiteral("Falta Valor Costo Terminal 2 Linea"), // 114
        QStringLiteral("Falta Valor Costo Terminal 4 Linea"), // 115
        QStringLiteral("Falta Valor Costo Gestión Central"), // 116
        QStringLiteral("Falta Valor Costo Respuesto"), // 117
        QStringLiteral("Falta Valor Costo Site Survey"), // 118
        QStringLiteral("Falta Valor Costo Entrenamiento"), // 119
        QStringLiteral("Falta Valor Costo Instalación"), // 120
        QStringLiteral("Relación redundante en TXH1"), // 121
    };
    // The same shared list is returned on every call, so callers do not need to keep a copy.
    return mensajes;
}

} // namespace peln::importar
