#!/usr/bin/env python3
"""Writes a small hostile Excel 97-2003 workbook for bench_memoria_importar --xls:
one sheet whose cells all point at one shared string of 8,000 characters.
The file is about 1.9 MB; read whole, its text is some 1,000 million characters.

Usage: xls_hostil.py FILE [ROWS] [COLUMNS]   (65,000 rows of 2 columns by default)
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


def libro(filas, columnas):
    bof_libro = registro(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 6))
    codepage = registro(0x0042, struct.pack("<H", 1200))
    textos = sst(["IDOPERADOR", "IDLOCALIDAD", "x" * 8000])  # one record: no CONTINUE
    nombre = b"Hoja1"
    hoja_largo = len(registro(0x0085, struct.pack("<IHBB", 0, 0, len(nombre), 0) + nombre))
    eof = registro(0x000A, b"")
    inicio_hoja = len(bof_libro) + len(codepage) + hoja_largo + len(textos) + len(eof)
    boundsheet = registro(0x0085, struct.pack("<IHBB", inicio_hoja, 0, len(nombre), 0) + nombre)
    globales = bof_libro + codepage + boundsheet + textos + eof
    assert len(globales) == inicio_hoja
    celdas = bytearray()
    celdas += registro(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 6))
    celdas += registro(0x0200, struct.pack("<IIHHH", 0, filas, 0, columnas, 0))
    for c in range(columnas):
        celdas += registro(0x00FD, struct.pack("<HHHI", 0, c, 0, min(c, 1)))
    for f in range(1, filas):
        for c in range(columnas):
            celdas += registro(0x00FD, struct.pack("<HHHI", f, c, 0, 2))
    celdas += eof
    return globales + bytes(celdas)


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
    filas = int(sys.argv[2]) if len(sys.argv) > 2 else 65000
    columnas = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    with open(sys.argv[1], "wb") as a:
        a.write(compuesto(libro(filas, columnas)))
