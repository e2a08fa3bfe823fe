#pragma once
// Excel 97-2003 workbooks written record by record, as a hostile or careless program may write
// them: the workbook stream of BIFF8 records in a compound file of 512-byte sectors.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <vector>

namespace peln::prueba::xls {

inline QByteArray U16(unsigned v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

inline QByteArray U32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray Registro(unsigned tipo, const QByteArray& datos)
{
    return U16(tipo) + U16(unsigned(datos.size())) + datos;
}

// A text of 8-bit characters as the cell and format records write it: length, flags, characters.
inline QByteArray Texto(const QByteArray& t)
{
    return U16(unsigned(t.size())) + QByteArray(1, '\0') + t;
}

inline QByteArray Bof(unsigned clase)
{
    return Registro(0x0809, U16(0x0600) + U16(clase) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6));
}

// DIMENSIONS: the rows and columns a sheet declares.
inline QByteArray Dimension(std::uint32_t filas, unsigned columnas)
{
    return Registro(0x0200, U32(0) + U32(filas) + U16(0) + U16(columnas) + U16(0));
}

inline QByteArray Numero(unsigned fila, unsigned col, unsigned xf, double v)
{
    QByteArray d(8, '\0');
    qToLittleEndian<double>(v, d.data());
    return Registro(0x0203, U16(fila) + U16(col) + U16(xf) + d);
}

inline QByteArray Etiqueta(unsigned fila, unsigned col, const QByteArray& t)
{
    return Registro(0x0204, U16(fila) + U16(col) + U16(0) + Texto(t));
}

inline QByteArray EtiquetaCompartida(unsigned fila, unsigned col, std::uint32_t texto)
{
    return Registro(0x00FD, U16(fila) + U16(col) + U16(0) + U32(texto));
}

// SST of short 8-bit texts, in one record.
inline QByteArray Compartidos(const std::vector<QByteArray>& textos)
{
    QByteArray d = U32(std::uint32_t(textos.size())) + U32(std::uint32_t(textos.size()));
    for (const QByteArray& t : textos)
        d += Texto(t);
    return Registro(0x00FC, d);
}

// FORMAT: a number format's code by its number.
inline QByteArray FormatoNumero(unsigned id, const QByteArray& codigo)
{
    return Registro(0x041E, U16(id) + Texto(codigo));
}

// XF of a cell, with its number format.
inline QByteArray Xf(unsigned formato)
{
    return Registro(0x00E0, U16(0) + U16(formato) + QByteArray(16, '\0'));
}

struct HojaXls {
    QByteArray nombre;
    QByteArray registros; // between its BOF and its EOF
};

// The workbook stream: the globals (`globales` after the BOF), one BOUNDSHEET per sheet, then
// each sheet's substream.
inline QByteArray FlujoLibro(const QByteArray& globales, const std::vector<HojaXls>& hojas)
{
    const QByteArray fin = Registro(0x000A, {});
    const auto hoja = [](const HojaXls& h, std::uint32_t inicio) {
        return Registro(
            0x0085, U32(inicio) + U16(0) + QByteArray(1, char(h.nombre.size())) + QByteArray(1, '\0') + h.nombre);
    };
    QByteArray cabeza = Bof(0x0005) + globales;
    qsizetype largoHojas = 0;
    for (const HojaXls& h : hojas)
        largoHojas += hoja(h, 0).size();
    std::uint32_t inicio = std::uint32_t(cabeza.size() + largoHojas + fin.size());
    QByteArray cuerpo;
    for (const HojaXls& h : hojas) {
        cabeza += hoja(h, inicio);
        const QByteArray sub = Bof(0x0010) + h.registros + fin;
        cuerpo += sub;
        inicio += std::uint32_t(sub.size());
    }
    return cabeza + fin + cuerpo;
}

// The stream as "Workbook" in a compound file (512-byte sectors, the allocation table in the header).
inline QByteArray Compuesto(QByteArray flujo)
{
    if (flujo.size() < 4096)
        flujo += QByteArray(4096 - flujo.size(), '\0');
    const std::uint32_t w = std::uint32_t((flujo.size() + 511) / 512);
    std::uint32_t f = 1;
    while ((w + 1 + f + 127) / 128 > f)
        ++f;
    constexpr std::uint32_t Fin = 0xFFFFFFFE, Libre = 0xFFFFFFFF, SectorFat = 0xFFFFFFFD;
    std::vector<std::uint32_t> fat;
    for (std::uint32_t i = 0; i + 1 < w; ++i)
        fat.push_back(i + 1);
    fat.push_back(Fin); // the stream's last sector
    fat.push_back(Fin); // the directory
    for (std::uint32_t i = 0; i < f; ++i)
        fat.push_back(SectorFat);
    fat.resize(std::size_t(f) * 128, Libre);
    QByteArray cabecera = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
    cabecera += U16(0x003E) + U16(3) + U16(0xFFFE) + U16(9) + U16(6) + QByteArray(6, '\0');
    cabecera += U32(0) + U32(f) + U32(w) + U32(0) + U32(4096) + U32(Fin) + U32(0) + U32(Fin) + U32(0);
    for (std::uint32_t i = 0; i < 109; ++i)
        cabecera += U32(i < f ? w + 1 + i : Libre);
    const auto entrada
        = [&](const QString& nombre, int tipo, std::uint32_t hijo, std::uint32_t inicio, std::uint32_t tamano) {
              QByteArray n;
              if (!nombre.isEmpty())
                  for (const QChar c : nombre + QChar(0))
                      n += U16(c.unicode());
              QByteArray e = n + QByteArray(64 - n.size(), '\0');
              e += U16(unsigned(n.size())) + QByteArray(1, char(tipo)) + QByteArray(1, char(tipo ? 1 : 0));
              e += U32(Libre) + U32(Libre) + U32(hijo) + QByteArray(16, '\0') + U32(0) + QByteArray(16, '\0');
              e += U32(inicio) + U32(tamano) + QByteArray(4, '\0');
              return e;
          };
    QByteArray directorio = entrada(QStringLiteral("Root Entry"), 5, 1, Fin, 0)
        + entrada(QStringLiteral("Workbook"), 2, Libre, 0, std::uint32_t(flujo.size()));
    directorio += entrada(QString(), 0, Libre, 0, 0) + entrada(QString(), 0, Libre, 0, 0);
    QByteArray cuerpo = flujo + QByteArray(qsizetype(w) * 512 - flujo.size(), '\0') + directorio;
    for (const std::uint32_t s : fat)
        cuerpo += U32(s);
    return cabecera + cuerpo;
}

} // namespace peln::prueba::xls
