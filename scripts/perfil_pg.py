#!/usr/bin/env python3
"""Splits a PostgreSQL server log of one bench_pg run by step.

    perfil_pg.py LOG [TOP]

The log is written with log_min_duration_statement = 0 and log_line_prefix '%m [%p] ', and the run
with PELN_MARCAS set (scripts/perfil_pg.sh does both). For each step it prints the statements the
run sent, the server's time on them and the client's time between them; then the TOP statements
by server time, and how much of the cost-line COPYs could run while the client computes if each
waited until the next read that does not touch its table had been answered.
"""
import collections
import datetime
import re
import sys

LINEA = re.compile(r'^(\S+ \S+) \S+ \[(\d+)\].*?duration: ([\d.]+) ms\s+'
                   r'(statement|execute [^:]*|bind [^:]*|parse [^:]*): (.*)$')
MARCA = re.compile(r"'marca (\w+)'")
LINEAS_COSTO = ('INFOINSUMOS', 'INFOOTROSOPEX')


def sentencias(ruta):
    """The run's statements in order: [start ms, end ms, server ms, step, text]."""
    filas = []
    for linea in open(ruta, encoding='utf-8', errors='replace'):
        m = LINEA.match(linea)
        if m:
            fin = datetime.datetime.strptime(m.group(1), '%Y-%m-%d %H:%M:%S.%f').timestamp() * 1000
            filas.append((m.group(2), fin, float(m.group(3)), m.group(4).split()[0], m.group(5)))
    pid = next((f[0] for f in filas if MARCA.search(f[4])), None)
    if pid is None:
        sys.exit('El registro no tiene marcas de pasos: corra con PELN_MARCAS.')
    propias = [f for f in filas if f[0] == pid]
    primera = next(i for i, f in enumerate(propias) if MARCA.search(f[4]))
    desde = next((i for i in range(primera - 1, -1, -1) if propias[i][4].startswith('BEGIN')), 0)
    salida, paso = [], 'preparar'
    inicio_viaje, ms_viaje = None, 0.0  # a parse and a bind go in one trip with the execute after them
    for _, fin, ms, clase, texto in propias[desde:]:
        if inicio_viaje is None:
            inicio_viaje = fin - ms
        ms_viaje += ms
        if clase in ('parse', 'bind'):
            continue
        inicio, ms = inicio_viaje, ms_viaje
        inicio_viaje, ms_viaje = None, 0.0
        m = MARCA.search(texto)
        if m:
            paso = m.group(1)
            continue
        salida.append([inicio, fin, ms, paso, texto])
        if texto.startswith('COMMIT'):
            break
    return salida


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cuantas = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    s = sentencias(sys.argv[1])
    pasos = collections.OrderedDict()
    for i, (inicio, fin, ms, paso, texto) in enumerate(s):
        p = pasos.setdefault(paso, [0, 0.0, 0.0])
        p[0] += 1
        p[1] += ms
        if i > 0 and s[i - 1][3] == paso:
            p[2] += max(0.0, inicio - s[i - 1][1])
    print(f"{'paso':10s} {'sentencias':>10s} {'servidor ms':>12s} {'cliente ms':>11s}")
    for paso, (n, servidor, cliente) in pasos.items():
        print(f'{paso:10s} {n:10d} {servidor:12.1f} {cliente:11.1f}')

    grupos = collections.defaultdict(lambda: [0, 0.0])
    for _, _, ms, paso, texto in s:
        g = grupos[(paso, re.sub(r'\s+', ' ', texto)[:100])]
        g[0] += 1
        g[1] += ms
    print(f'\nLas {cuantas} de más tiempo en el servidor (ms, veces, paso, texto):')
    for (paso, texto), (n, ms) in sorted(grupos.items(), key=lambda x: -x[1][1])[:cuantas]:
        print(f'{ms:8.1f} {n:4d} {paso:8s} {texto}')

    # A cost-line COPY held until the next read not touching its table has been answered runs while
    # the client computes up to its next statement.
    total, ganado, espera = 0.0, 0.0, 0.0
    for i, (inicio, fin, ms, paso, texto) in enumerate(s):
        arriba = texto.upper()
        if arriba.startswith('COPY') and any(t in arriba for t in LINEAS_COSTO):
            espera += ms
            total += ms
            continue
        if espera > 0:
            lectura = arriba.lstrip().startswith(('SELECT', 'WITH')) and not any(t in arriba for t in LINEAS_COSTO)
            if lectura and i + 1 < len(s):
                ganado += min(espera, max(0.0, s[i + 1][0] - fin))
            espera = 0.0
    print(f'\nCOPY de líneas de costo: {total:.1f} ms en el servidor; a lo sumo {ganado:.1f} ms '
          'podrían correr mientras el cliente calcula.')


if __name__ == '__main__':
    main()
