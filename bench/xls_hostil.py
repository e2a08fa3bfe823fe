#!/usr/bin/env python3
"""Writes small hostile Excel 97-2003 workbooks for the memory measures:

  texto FILE [ROWS] [COLUMNS] [LENGTH]
      one sheet whose cells all point at one shared text of LENGTH characters
      (8,000 by default: about 1.9 MB for 65,000 rows of 2 columns, some 1,000
      million characters read whole). A text of more than 16,000 characters spans
      more than two records, which the .xls library gives up on: the reading
      process then reads the workbook itself.
  formatos FILE [ROWS] [COLUMNS]
      the same cells as numbers, each of a number format of 8,000 characters
      (a shared text of 20,000 characters sends the file to the reading
      process's own reader, as above).
  declarado FILE
      three sheets of a few cells that each declare 65,536 rows of 256 columns
      (some 5 KB); the .xls library makes room for every cell declared.

ROWS 65,000 and COLUMNS 2 by default.
"""
import struct
import sys


def registro(tipo, datos):
    return struct.pack("<HH", tipo, len(datos)) + datos


def sst(textos):
    """SST and its CONTINUE records; a text cut between records goes on after a flags byte."""
    registros = []
    actual = bytearray(struct.pack("<II", len(textos), len(textos)))
    for t in textos:
        b = t.encode("latin-1")
        cabeza = struct.pack("<HB", len(b), 0)
        if len(actual) + len(cabeza) + 1 > 8224:
            registros.append((0x00FC if not registros else 0x003C, bytes(actual)))
            actual = bytearray()
        actual += cabeza
        while b:
            cabe = 8224 - len(actual)
            actual += b[:cabe]
            b = b[cabe:]
            if b:
                registros.append((0x00FC if not registros else 0x003C, bytes(actual)))
                actual = bytearray(b"\x00")  # the rest keeps 8-bit characters
    registros.append((0x00FC if not registros else 0x003C, bytes(actual)))
    return b"".join(registro(t, d) for t, d in registros)


def texto_corto(t):
    b = t.encode("latin-1")
    return struct.pack("<HB", len(b), 0) + b


def bof(clase):
    return registro(0x0809, struct.pack("<HHHHII", 0x0600, clase, 0x0DBB, 0x07CC, 0, 6))


def dimension(filas, columnas):
    return registro(0x0200, struct.pack("<IIHHH", 0, filas, 0, columnas, 0))


def libro(globales, hojas):
    """The workbook stream: BOF, the globals, a BOUNDSHEET per sheet, EOF, then each sheet's
    records between a BOF and an EOF. `hojas` is a list of (name, records)."""
    eof = registro(0x000A, b"")

    def boundsheet(nombre, inicio):
        n = nombre.encode("latin-1")
        return registro(0x0085, struct.pack("<IHBB", inicio, 0, len(n), 0) + n)

    cabeza = bof(0x0005) + registro(0x0042, struct.pack("<H", 1200)) + globales
    inicio = len(cabeza) + sum(len(boundsheet(n, 0)) for n, _ in hojas) + len(eof)
    cuerpo = b""
    for nombre, registros in hojas:
        cabeza += boundsheet(nombre, inicio)
        sub = bof(0x0010) + registros + eof
        cuerpo += sub
        inicio += len(sub)
    return cabeza + eof + cuerpo


def celdas_texto(filas, columnas, largo):
    textos = sst(["IDOPERADOR", "IDLOCALIDAD", "x" * largo])
    hoja = bytearray(dimension(filas, columnas))
    for c in range(columnas):
        hoja += registro(0x00FD, struct.pack("<HHHI", 0, c, 0, min(c, 1)))
    for f in range(1, filas):
        for c in range(columnas):
            hoja += registro(0x00FD, struct.pack("<HHHI", f, c, 0, 2))
    return libro(textos, [("Hoja1", bytes(hoja))])


def celdas_formatos(filas, columnas):
    # A number format of 8,000 characters, no date, for every number cell (XF 1); a long shared
    # text sends the file to the reading process's own reader.
    globales = registro(0x041E, struct.pack("<H", 164) + texto_corto("0" * 8000))
    globales += registro(0x00E0, struct.pack("<HH", 0, 0) + b"\x00" * 16)
    globales += registro(0x00E0, struct.pack("<HH", 0, 164) + b"\x00" * 16)
    globales += sst(["IDOPERADOR", "IDLOCALIDAD", "x" * 20000])
    hoja = bytearray(dimension(filas, columnas))
    for c in range(columnas):
        hoja += registro(0x00FD, struct.pack("<HHHI", 0, c, 0, min(c, 1)))
    for f in range(1, filas):
        for c in range(columnas):
            hoja += registro(0x0203, struct.pack("<HHHd", f, c, 1, f + c / 10))
    return libro(globales, [("Hoja1", bytes(hoja))])


def declarado():
    textos = sst(["IDOPERADOR", "IDLOCALIDAD", "05001"])
    hojas = []
    for i in range(3):
        hoja = dimension(65536, 256)
        hoja += registro(0x00FD, struct.pack("<HHHI", 0, 0, 0, 0))
        hoja += registro(0x00FD, struct.pack("<HHHI", 0, 1, 0, 1))
        hoja += registro(0x0203, struct.pack("<HHHd", 1, 0, 0, 1))
        hoja += registro(0x00FD, struct.pack("<HHHI", 1, 1, 0, 2))
        hojas.append(("Hoja%d" % (i + 1), hoja))
    return libro(textos, hojas)


def compuesto(flujo):
    """The workbook stream in an OLE2 compound file (512-byte sectors, no mini stream)."""
    if len(flujo) < 4096:
        flujo += b"\x00" * (4096 - len(flujo))
    w = (len(flujo) + 511) // 512
    f = 1
    while (w + 1 + f + 127) // 128 > f:
        f += 1
    assert f <= 109, "too large for a header-only sector table"
    fin, libre, fat_sect = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    fat = [i + 1 for i in range(w - 1)] + [fin, fin] + [fat_sect] * f
    fat += [libre] * (f * 128 - len(fat))
    directorio_sect = w
    cabecera = bytearray(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\x00" * 16)
    cabecera += struct.pack("<HHHHH", 0x003E, 3, 0xFFFE, 9, 6) + b"\x00" * 6
    cabecera += struct.pack("<IIIIIIIII", 0, f, directorio_sect, 0, 4096, fin, 0, fin, 0)
    difat = [w + 1 + i for i in range(f)] + [libre] * (109 - f)
    cabecera += struct.pack("<109I", *difat)
    assert len(cabecera) == 512

    def entrada(nombre, tipo, hijo, inicio, tamano):
        n = (nombre + "\x00").encode("utf-16-le") if nombre else b""
        e = n + b"\x00" * (64 - len(n))
        e += struct.pack("<HBB", len(n), tipo, 1 if tipo else 0)
        e += struct.pack("<III", libre, libre, hijo)
        e += b"\x00" * 16 + struct.pack("<I", 0) + b"\x00" * 16
        e += struct.pack("<II", inicio, tamano) + b"\x00" * 4
        assert len(e) == 128, len(e)
        return e

    directorio = entrada("Root Entry", 5, 1, fin, 0) + entrada("Workbook", 2, libre, 0, len(flujo))
    directorio += entrada("", 0, libre, 0, 0) * 2
    cuerpo = flujo + b"\x00" * (w * 512 - len(flujo)) + directorio
    cuerpo += struct.pack("<%dI" % len(fat), *fat)
    return bytes(cabecera) + cuerpo


if __name__ == "__main__":
    clase, archivo = sys.argv[1], sys.argv[2]
    filas = int(sys.argv[3]) if len(sys.argv) > 3 else 65000
    columnas = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    if clase == "texto":
        flujo = celdas_texto(filas, columnas, int(sys.argv[5]) if len(sys.argv) > 5 else 8000)
    elif clase == "formatos":
        flujo = celdas_formatos(filas, columnas)
    elif clase == "declarado":
        flujo = declarado()
    else:
        sys.exit(__doc__)
    with open(archivo, "wb") as a:
        a.write(compuesto(flujo))
