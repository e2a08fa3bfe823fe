#!/usr/bin/env python3
"""Writes the small files the reader tests read: the same three rows in every
file kind. Run it from this folder; the .xls comes from the .xlsx through
LibreOffice (soffice --headless --convert-to xls), formulas.xls too (LibreOffice
stores the result of every formula)."""
import struct
import zipfile

COLUMNAS = ["OPERADOR", "LOCALIDAD", "CENTRAL", "NOMBRE", "CALIBRE"]
FILAS = [
    [1, "11001", "C1", "CENTRAL ÑUÑOA", 0.4],
    [1, "11001", "C2", "SAN JOSÉ, NORTE", 0.5],
    [2, "05001", "C3", "MEDELLÍN", 0.6],
]


def texto(v):
    return str(v)


def csv(nombre, sep, codificacion, fin):
    lineas = [sep.join(COLUMNAS)]
    for f in FILAS:
        campos = []
        for v in f:
            t = texto(v)
            if sep in t or '"' in t:
                t = '"' + t.replace('"', '""') + '"'
            campos.append(t)
        lineas.append(sep.join(campos))
    with open(nombre, "wb") as a:
        a.write(fin.join(lineas).encode(codificacion) + fin.encode())


def xlsx(nombre):
    compartidos = []

    def indice(t):
        if t not in compartidos:
            compartidos.append(t)
        return compartidos.index(t)

    filas = []
    for r, valores in enumerate([COLUMNAS] + FILAS, start=1):
        celdas = []
        for c, v in enumerate(valores):
            ref = "ABCDE"[c] + str(r)
            if isinstance(v, str):
                celdas.append(f'<c r="{ref}" t="s"><v>{indice(v)}</v></c>')
            else:
                celdas.append(f'<c r="{ref}"><v>{v}</v></c>')
        filas.append(f'<row r="{r}">' + "".join(celdas) + "</row>")
    hoja = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<dimension ref="A1:E4"/><sheetData>' + "".join(filas) + "</sheetData></worksheet>")
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
           + "".join(f"<si><t>{t}</t></si>" for t in compartidos) + "</sst>")
    partes = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": hoja,
        "xl/sharedStrings.xml": sst,
    }
    with zipfile.ZipFile(nombre, "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in partes.items():
            z.writestr(n, d.encode("utf-8"))


def formulas(nombre):
    """Formula cells with and without a stored result, and dates (a date format on a
    number) in a text column: a sheet as a script or another program may write it."""
    filas = [
        '<row r="1"><c r="A1" t="inlineStr"><is><t>TEXTO</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>NUMERO</t></is></c><c r="C1" t="inlineStr"><is><t>FECHA</t></is></c></row>',
        # a formula with its result stored
        '<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="B2"><f>1+1</f><v>2</v></c>'
        '<c r="C2" s="1"><v>45306</v></c></row>',
        # a formula without result
        '<row r="3"><c r="A3" t="inlineStr"><is><t>b</t></is></c><c r="B3"><f>2*3</f></c>'
        '<c r="C3" s="2"><v>45306.5</v></c></row>',
        # row 4 left out; a text formula with its result
        '<row r="5"><c r="A5" t="str"><f>"c"</f><v>c</v></c><c r="B5"><v>7.5</v></c>'
        '<c r="C5" t="inlineStr"><is><t>15/01/2024</t></is></c></row>',
    ]
    hoja = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + "".join(filas) + "</sheetData></worksheet>")
    estilos = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy hh:mm"/></numFmts>'
               '<fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>'
               '<cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>'
               '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/>'
               '<xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>')
    partes = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": hoja,
        "xl/styles.xml": estilos,
    }
    with zipfile.ZipFile(nombre, "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in partes.items():
            z.writestr(n, d.encode("utf-8"))


def dbf(nombre):
    campos = [("OPERADOR", "N", 3, 0), ("LOCALIDAD", "C", 5, 0), ("CENTRAL", "C", 10, 0),
              ("NOMBRE", "C", 30, 0), ("CALIBRE", "N", 6, 2)]
    largo = 1 + sum(c[2] for c in campos)
    cab = struct.pack("<BBBBIHH20x", 3, 126, 1, 1, len(FILAS) + 1, 32 + 32 * len(campos) + 1, largo)
    desc = b"".join(struct.pack("<11sc4xBB14x", n.encode(), t.encode(), l, d) for n, t, l, d in campos)
    registros = b""
    # A deleted record between the rows: the reader skips it.
    todas = FILAS[:1] + [None] + FILAS[1:]
    for f in todas:
        if f is None:
            registros += b"*" + b" " * (largo - 1)
            continue
        r = b" "
        for (n, t, l, d), v in zip(campos, f):
            if t == "N":
                r += (f"{v:.{d}f}" if d else str(v)).rjust(l).encode()
            else:
                r += str(v).encode("cp1252").ljust(l)
        registros += r
    cab = cab[:4] + struct.pack("<I", len(todas)) + cab[8:]
    with open(nombre, "wb") as a:
        a.write(cab + desc + b"\r" + registros + b"\x1a")


def xml(nombre):
    filas = []
    for f in FILAS:
        hijos = "".join(f"<{c}>{texto(v)}</{c}>" for c, v in zip(COLUMNAS[1:], f[1:]))
        filas.append(f'  <fila OPERADOR="{f[0]}">{hijos}</fila>')
    with open(nombre, "w", encoding="utf-8") as a:
        a.write('<?xml version="1.0" encoding="UTF-8"?>\n<centrales>\n' + "\n".join(filas) + "\n</centrales>\n")


csv("centrales.csv", ",", "utf-8", "\n")
csv("centrales_1252.txt", "\t", "cp1252", "\r\n")
xlsx("centrales.xlsx")
dbf("centrales.dbf")
xml("centrales.xml")
formulas("formulas.xlsx")
